// Help on selected text in the real program: Alt+F1 looks the word at the caret up in the one
// configured help file, the in-place edit's selection goes without its blanks, two help files
// open a popup at the mouse cursor whose items choose the file, a refusing help engine gives
// its message, and popup commands without an entry do nothing; with screenshots.
//
// The help engine is reached as the system reaches it: WinHelp finds the top-level window of
// class "MS_WINHELP" and sends it WM_COPYDATA with the command, the help file and the key.
// This test process owns such a window, which records each call and answers 1 (shown) or 0
// (refused, which WinHelp hands back as its failure).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/tests/gui_support.h"
#include "app/tests/help_viewer_support.h"

namespace zent {
namespace {

using gui::HelpCall;
using gui::HelpViewer;
using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_EDIT_IN_PLACE = 2320;
constexpr unsigned CMD_INPLACE_HELP = 2383;
constexpr unsigned CMD_HELP_ON_TEXT = 8150;
constexpr unsigned NAV_SEGMENT_FIRST = 252;
constexpr int kFieldId = 71;
std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/helptext/" + name);
}

// The program on a copy of HELPTEXT.CPP (its first statement begins "int a = __init__ +
// count;") with the help-file entries `entries` ("HelpFile1=..." lines).
class HelpSession {
 public:
  bool start(const std::string& entries) {
    const std::wstring ini = dir_.at(L"ZENT.INI");
    gui::write_file(ini, "[Settings]\r\nFtAvailable=no\r\nDefaultEditor=0\r\n[HelpFileList]\r\n" + entries);
    const std::wstring source = dir_.at(L"HELPTEXT.CPP");
    if (!gui::copy_test_file(data_file("HELPTEXT.CPP"), source)) return false;
    return program_.start(L"-i=\"" + ini + L"\" \"" + source + L"\"", dir_.path());
  }
  ~HelpSession() {
    if (!program_.running()) return;
    close_boxes();
    if (field()) program_.press_key(VK_ESCAPE);
    program_.exit_or_kill();
  }

  Program& program() { return program_; }
  HWND diagram() const { return program_.active_diagram_window(); }
  HWND field() const {
    HWND d = diagram();
    HWND f = d ? GetDlgItem(d, kFieldId) : nullptr;
    return f && IsWindowVisible(f) ? f : nullptr;
  }
  // The first construct, the statement, selected afresh (Esc first lets go of a selection
  // and its caret): its caret stands before its first character.
  void select_statement() {
    program_.press_key(VK_ESCAPE);
    SendMessageTimeoutW(diagram(), WM_COMMAND, MAKEWPARAM(NAV_SEGMENT_FIRST, 1), 0, SMTO_NORMAL, 10000, nullptr);
    program_.idle();
  }
  // The statement edited in place with the field's selection from..to.
  bool edit_in_place(int from, int to) {
    select_statement();
    if (!program_.send_command(CMD_EDIT_IN_PLACE)) return false;
    program_.idle();
    HWND f = field();
    if (!f) return false;
    SendMessageTimeoutW(f, EM_SETSEL, from, to, SMTO_NORMAL, 5000, nullptr);
    return true;
  }
  // The program's popup menu while one is shown (null: none).
  HWND popup() const {
    for (HWND w : gui::process_windows(program_.process_id(), L"#32768"))
      if (IsWindowVisible(w)) return w;
    return nullptr;
  }
  void close_boxes() {
    for (HWND box : program_.open_boxes()) PostMessageW(box, WM_COMMAND, IDOK, 0);
    program_.idle();
  }
  // What the help viewer received once the program is idle again.
  std::vector<HelpCall> calls_after(HelpViewer& viewer, std::size_t at_least) {
    gui::wait_until([&] { return viewer.key_calls().size() >= at_least; }, 5000);
    program_.idle();
    return viewer.key_calls();
  }

 private:
  TempFolder dir_{L"zent-helptext-"};
  Program program_;
};

// One help file: HelpFile1 "Library,C:\HELP\LIB.HLP".
class HelpOneFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    viewer_ = new HelpViewer;
    session_ = new HelpSession;
    started_ = viewer_->exists() && session_->start("HelpFile1=Library,C:\\HELP\\LIB.HLP\r\n");
  }
  static void TearDownTestSuite() {
    delete session_;
    delete viewer_;
    session_ = nullptr;
    viewer_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(started_) << "the program or the help viewer did not start";
    viewer_->set_answer(1);
    viewer_->clear();
  }
  void TearDown() override {
    viewer_->set_answer(1);
    if (s().field()) s().program().press_key(VK_ESCAPE);
    s().close_boxes();
  }
  HelpSession& s() { return *session_; }
  HelpViewer& viewer() { return *viewer_; }

  static HelpViewer* viewer_;
  static HelpSession* session_;
  static bool started_;
};
HelpViewer* HelpOneFile::viewer_ = nullptr;
HelpSession* HelpOneFile::session_ = nullptr;
bool HelpOneFile::started_ = false;

TEST_F(HelpOneFile, AltF1LooksTheCaretWordUpInTheHelpFile) {
  // The caret between "in" and "it" of __init__ (offset 12), left there by an in-place edit
  // that Alt+Enter ends without a change.
  ASSERT_TRUE(s().edit_in_place(12, 12));
  s().program().press_key(VK_RETURN, {VK_MENU});
  ASSERT_EQ(s().field(), nullptr) << "Alt+Enter did not end the edit";
  ASSERT_TRUE(s().program().item_enabled(CMD_HELP_ON_TEXT)) << "8150 gray with a word at the caret";
  s().program().press_key(VK_F1, {VK_MENU});
  std::vector<HelpCall> calls = s().calls_after(viewer(), 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, "C:\\HELP\\LIB.HLP");
  EXPECT_EQ(calls[0].key, "init");
  EXPECT_TRUE(s().program().open_boxes().empty()) << "a message came with a working help engine";
}

TEST_F(HelpOneFile, AltF1InTheInplaceFieldLooksItsCaretWordUp) {
  // The field's caret inside "count" (offset 20): the edit's button 2383 is enabled, and
  // Alt+F1 in the field uses it; the edit goes on.
  ASSERT_TRUE(s().edit_in_place(20, 20));
  s().program().press_key(VK_F1, {VK_MENU});
  std::vector<HelpCall> calls = s().calls_after(viewer(), 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].key, "count");
  EXPECT_NE(s().field(), nullptr) << "looking the word up ended the edit";
  s().program().press_key(VK_ESCAPE);
}

TEST_F(HelpOneFile, TheInplaceSelectionGoesWithoutItsBlanks) {
  // " foo " typed over the field's text and selected whole; the edit's own button 2383.
  ASSERT_TRUE(s().edit_in_place(0, 0));
  gui::set_control_text(s().diagram(), kFieldId, L" foo ");
  SendMessageTimeoutW(s().field(), EM_SETSEL, 0, -1, SMTO_NORMAL, 5000, nullptr);
  s().program().post_command(CMD_INPLACE_HELP);
  std::vector<HelpCall> calls = s().calls_after(viewer(), 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].key, "foo");
  EXPECT_EQ(calls[0].file, "C:\\HELP\\LIB.HLP");
  EXPECT_NE(s().field(), nullptr) << "looking the text up ended the edit";
  gui::expect_screenshot(s().program().frame(), L"helptext_inplace_selection");
  s().program().press_key(VK_ESCAPE);
}

TEST_F(HelpOneFile, ARefusingHelpEngineGivesItsMessage) {
  viewer().set_answer(0);
  s().select_statement();  // the word at the caret: "int"
  s().program().post_command(CMD_HELP_ON_TEXT);
  HWND box = s().program().wait_box(L"Unable to load Help Manager.");
  ASSERT_NE(box, nullptr) << "no message for the refused call";
  gui::expect_screenshot(box, L"helptext_engine_failed");
  std::vector<HelpCall> calls = viewer().key_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].key, "int");
  EXPECT_TRUE(s().program().answer(box, IDOK));
}

TEST_F(HelpOneFile, PopupCommandsWithoutAnEntryDoNothing) {
  s().select_statement();
  for (unsigned command : {8458u, 8451u}) {
    SCOPED_TRACE(command);
    s().program().post_command(command);
    s().program().idle();
    EXPECT_TRUE(viewer().key_calls().empty());
    EXPECT_TRUE(s().program().open_boxes().empty());
  }
  // The one entry's own command looks up as 8150 does.
  s().program().post_command(8450);
  std::vector<HelpCall> calls = s().calls_after(viewer(), 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].key, "int");
}

// Two help files and one without a file: a popup with the two titles at the mouse cursor.
TEST(HelpTwoFiles, APopupAtTheCursorChoosesTheFile) {
  HelpViewer viewer;
  ASSERT_TRUE(viewer.exists());
  HelpSession s;
  ASSERT_TRUE(s.start("HelpFile1=Library,C:\\HELP\\LIB.HLP\r\nHelpFile2=Interface,C:\\HELP\\API.HLP\r\n"
                      "HelpFile3=Notes,\r\n"));
  s.select_statement();
  RECT frame_rect;
  GetWindowRect(s.program().frame(), &frame_rect);
  const POINT cursor{frame_rect.left + 200, frame_rect.top + 150};
  // The mouse moved there as a user moves it, and kept there until the command comes.
  ASSERT_TRUE(gui::move_mouse(s.program(), cursor));
  s.program().post_command(CMD_HELP_ON_TEXT);
  HWND popup = nullptr;
  ASSERT_TRUE(gui::wait_until([&] { return (popup = s.popup()) != nullptr; }, 10000)) << "no popup";
  RECT popup_rect;
  GetWindowRect(popup, &popup_rect);
  EXPECT_NEAR(popup_rect.left, cursor.x, 2);
  EXPECT_NEAR(popup_rect.top, cursor.y, 2);
  // A small popup, a few items high.
  const int item_height = GetSystemMetrics(SM_CYMENU);
  EXPECT_LT(popup_rect.bottom - popup_rect.top, 3 * item_height + 8);
  gui::expect_screenshot(s.program().frame(), L"helptext_popup");
  EXPECT_TRUE(viewer.key_calls().empty()) << "the popup looked up before a choice";
  // Two items, the entry without a file having none: with no item highlighted, Up
  // highlights the last one, which is Interface. An item for "Notes," would come last and
  // look nothing up.
  s.program().press_key(VK_UP);
  s.program().press_key(VK_RETURN);
  std::vector<HelpCall> calls = s.calls_after(viewer, 1);
  ASSERT_EQ(calls.size(), 1u) << "the last item is not the second file's";
  EXPECT_EQ(calls[0].file, "C:\\HELP\\API.HLP");
  EXPECT_EQ(calls[0].key, "int");

  // From the in-place field (caret inside "count"): the popup's menu leaves the edit running,
  // and the choice looks the field's word up.
  viewer.clear();
  ASSERT_TRUE(s.edit_in_place(20, 20));
  s.program().press_key(VK_F1, {VK_MENU});
  ASSERT_TRUE(gui::wait_until([&] { return s.popup() != nullptr; }, 10000)) << "no popup from the field";
  EXPECT_NE(s.field(), nullptr) << "the popup ended the edit";
  s.program().press_key(VK_DOWN);
  s.program().press_key(VK_DOWN);
  s.program().press_key(VK_RETURN);
  calls = s.calls_after(viewer, 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].file, "C:\\HELP\\API.HLP");
  EXPECT_EQ(calls[0].key, "count");
  EXPECT_NE(s.field(), nullptr) << "the choice ended the edit";
}

// Without entries 8150 stays gray, and posted it does nothing.
TEST(HelpNoFiles, TheCommandIsGrayAndDoesNothing) {
  HelpViewer viewer;
  ASSERT_TRUE(viewer.exists());
  HelpSession s;
  ASSERT_TRUE(s.start(""));
  s.select_statement();
  EXPECT_FALSE(s.program().item_enabled(CMD_HELP_ON_TEXT));
  s.program().post_command(CMD_HELP_ON_TEXT);
  s.program().idle();
  EXPECT_TRUE(viewer.key_calls().empty());
  EXPECT_EQ(s.popup(), nullptr);
  EXPECT_TRUE(s.program().open_boxes().empty());
}

}  // namespace
}  // namespace zent
