// Find in the real program: Ctrl+H opens the Search/Replace dialog (with nothing selected only
// Current segment and Entire structure diagram are offered, and the lower-segments box follows
// the whole-diagram areas), a search over the whole diagram shows its hits in the segments
// they lie in with the Search bar, Continue steps through them and ends the bar after the
// last, a text found nowhere says so, and F3 after Cancel goes on behind the hit; with
// screenshots.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_SEARCH = 2330;
constexpr unsigned CMD_CONTINUE_SEARCH = 2335;
constexpr unsigned CMD_VIEW_TOP = 6200;
constexpr int kSearchField = 71;
constexpr int kReplaceBox = 51;
constexpr int kReplacement = 72;
constexpr int kMatchCase = 53;
constexpr int kCapitalize = 54;
constexpr int kLowerSegments = 52;
constexpr int kAreaSegment = 31;
constexpr int kAreaSelection = 32;
constexpr int kAreaDiagram = 33;
constexpr int kAreaToSegmentEnd = 34;
constexpr int kAreaToDiagramEnd = 35;
constexpr int kBarContinue = 4;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/find/" + name);
}

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

class FindSession {
 public:
  bool start() {
    const std::wstring ini = dir_.at(L"ZENT.INI");
    gui::write_file(ini, "[Settings]\r\nFtAvailable=no\r\nSegInSepWnd=no\r\n");
    const std::wstring path = dir_.at(L"FIND.CPP");
    if (!gui::copy_test_file(data_file("FIND.CPP"), path)) return false;
    return program_.start(L"-i=\"" + ini + L"\" \"" + path + L"\"", dir_.path());
  }
  ~FindSession() {
    if (!program_.running()) return;
    close_boxes();
    program_.exit_or_kill();
  }
  void close_boxes() {
    for (int round = 0; round < 5; ++round) {
      std::vector<HWND> boxes = program_.open_boxes();
      if (boxes.empty()) return;
      for (HWND box : boxes) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
      program_.idle();
    }
  }

  Program& program() { return program_; }
  std::string title() const { return gui::narrow(gui::window_text(program_.active_diagram_window())); }

  // The top segment with nothing selected: a click on the empty space above the diagram.
  void at_top_without_selection() {
    close_boxes();
    if (program_.item_enabled(CMD_VIEW_TOP)) {
      program_.press_key(VK_HOME, {VK_MENU});
    }
    HWND diagram = program_.active_diagram_window();
    RECT client;
    GetClientRect(diagram, &client);
    const LPARAM empty = MAKELPARAM(client.right / 2, 4);
    PostMessageW(diagram, WM_LBUTTONDOWN, MK_LBUTTON, empty);
    PostMessageW(diagram, WM_LBUTTONUP, 0, empty);
    program_.idle();
  }

  // A key typed once the frame is active again after a bar or a box.
  void press(WORD key, std::initializer_list<WORD> modifiers = {}) {
    program_.idle();
    Sleep(200);
    program_.press_key(key, modifiers);
  }
  // Ctrl+H, as the user opens the dialog.
  HWND open_dialog() {
    press('H', {VK_CONTROL});
    return program_.wait_window(L"#32770", L"Search/Replace", 10000);
  }
  // A button of a dialog pressed as a click does it. Sent, so that the dialog has taken it
  // when this returns: OK ends the dialog at once and the search runs after it.
  void click(HWND dialog, int id) {
    SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)), SMTO_NORMAL, 10000, nullptr);
    program_.idle();
  }
  // Types the search text, chooses the area and presses OK; the Search bar that opens, or null.
  HWND search(const char* text, int area_radio) {
    HWND dialog = open_dialog();
    if (!dialog) return nullptr;
    SendMessageTimeoutA(GetDlgItem(dialog, kSearchField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text),
                        SMTO_NORMAL, 5000, nullptr);
    click(dialog, area_radio);
    click(dialog, IDOK);
    return bar();
  }
  // A window of the program saved as a screenshot once its frame and caption are drawn.
  void screenshot(HWND window, const wchar_t* name) {
    program_.idle();
    Sleep(500);
    gui::save_screenshot(window, gui::screenshot_folder() + name);
  }
  void frame_screenshot(const wchar_t* name) {
    program_.idle();
    Sleep(500);
    gui::expect_screenshot(program_.frame(), name);
  }
  // The message box that says `text`, once it is shown; null when none comes.
  HWND box_saying(const wchar_t* text) {
    HWND found = nullptr;
    gui::wait_until(
        [&] {
          for (HWND box : program_.open_boxes())
            if (gui::box_text(box).find(text) != std::wstring::npos) {
              found = box;
              return true;
            }
          return false;
        },
        10000);
    return found;
  }
  // The Search bar (567) when it is open.
  HWND bar() { return program_.wait_window(L"#32770", L"Search", 5000); }

 private:
  TempFolder dir_{L"zent-find-"};
  Program program_;
};

class FindProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = new FindSession;
    started_ = session_->start();
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(started_) << "the program did not start";
    s().at_top_without_selection();
  }
  void TearDown() override { s().close_boxes(); }
  FindSession& s() { return *session_; }

  static FindSession* session_;
  static bool started_;
};

FindSession* FindProgram::session_ = nullptr;
bool FindProgram::started_ = false;

TEST_F(FindProgram, WithNothingSelectedTheDialogOffersTheSegmentAndTheWholeDiagram) {
  HWND dialog = s().open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(enabled(dialog, kAreaSegment));
  EXPECT_TRUE(enabled(dialog, kAreaDiagram));
  EXPECT_FALSE(enabled(dialog, kAreaSelection));
  EXPECT_FALSE(enabled(dialog, kAreaToSegmentEnd));
  EXPECT_FALSE(enabled(dialog, kAreaToDiagramEnd));
  EXPECT_FALSE(checked(dialog, kReplaceBox));
  // The stored area, or the whole diagram in its place, with its lower segments.
  if (checked(dialog, kAreaDiagram)) EXPECT_TRUE(checked(dialog, kLowerSegments));
  s().click(dialog, kAreaDiagram);
  EXPECT_TRUE(checked(dialog, kAreaDiagram));
  EXPECT_TRUE(checked(dialog, kLowerSegments));
  s().screenshot(dialog, L"find_dialog.png");
  // Without lower segments the whole diagram is not searched: the segment is chosen instead.
  s().click(dialog, kLowerSegments);
  EXPECT_FALSE(checked(dialog, kLowerSegments));
  EXPECT_TRUE(checked(dialog, kAreaSegment));
  EXPECT_FALSE(checked(dialog, kAreaDiagram));
  s().click(dialog, kAreaDiagram);
  EXPECT_TRUE(checked(dialog, kLowerSegments));
  // OK is gray while the search field is empty.
  SendMessageTimeoutA(GetDlgItem(dialog, kSearchField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""),
                      SMTO_NORMAL, 5000, nullptr);
  EXPECT_FALSE(enabled(dialog, IDOK));
  SendMessageTimeoutA(GetDlgItem(dialog, kSearchField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x"),
                      SMTO_NORMAL, 5000, nullptr);
  EXPECT_TRUE(enabled(dialog, IDOK));
  // Typing a replacement checks Replace with; Capitalize makes the replacement's field take
  // capitals; Replace with checked again puts the focus into that field.
  HWND replacement = GetDlgItem(dialog, kReplacement);
  SendMessageTimeoutA(replacement, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("put"), SMTO_NORMAL, 5000, nullptr);
  EXPECT_TRUE(checked(dialog, kReplaceBox));
  s().click(dialog, kReplaceBox);
  EXPECT_FALSE(checked(dialog, kReplaceBox));
  s().click(dialog, kReplaceBox);
  EXPECT_TRUE(checked(dialog, kReplaceBox));
  GUITHREADINFO gui_info{sizeof gui_info};
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &gui_info));
  EXPECT_EQ(gui_info.hwndFocus, replacement);
  const bool upper_before = (GetWindowLongPtrW(replacement, GWL_STYLE) & ES_UPPERCASE) != 0;
  s().click(dialog, kCapitalize);
  EXPECT_NE((GetWindowLongPtrW(replacement, GWL_STYLE) & ES_UPPERCASE) != 0, upper_before);
  EXPECT_NE(checked(dialog, kCapitalize), upper_before);
  s().click(dialog, kCapitalize);
  s().click(dialog, kMatchCase);
  EXPECT_TRUE(checked(dialog, kMatchCase));
  // Cancel keeps none of it: the dialog opens again as before.
  s().click(dialog, IDCANCEL);
  EXPECT_FALSE(IsWindow(dialog));
  dialog = s().open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(checked(dialog, kReplaceBox));
  EXPECT_FALSE(checked(dialog, kMatchCase));
  EXPECT_EQ(gui::window_text(GetDlgItem(dialog, kReplacement)), L"");
  s().click(dialog, IDCANCEL);
}

TEST_F(FindProgram, AWholeDiagramSearchShowsEachHitInItsSegmentUntilTheLast) {
  const std::string top = s().title();
  HWND bar = s().search("needle", kAreaDiagram);
  ASSERT_NE(bar, nullptr) << "no Search bar";
  // The first hit lies in main's body: the window shows that segment.
  const std::string first = s().title();
  EXPECT_NE(first, top);
  s().program().idle();
  s().frame_screenshot(L"find_first_hit");
  s().screenshot(bar, L"find_search_bar.png");
  // Continue: the second hit, in the same segment; the bar stays.
  s().click(bar, kBarContinue);
  EXPECT_TRUE(IsWindow(bar));
  EXPECT_EQ(s().title(), first);
  s().frame_screenshot(L"find_second_hit");
  // Continue after the last hit ends the bar without a message.
  s().click(bar, kBarContinue);
  EXPECT_TRUE(gui::wait_until([&] { return !IsWindow(bar); }, 5000));
  EXPECT_TRUE(s().program().open_boxes().empty());
  // The last hit stays selected: Continue search is offered.
  EXPECT_TRUE(s().program().item_enabled(CMD_CONTINUE_SEARCH));
}

TEST_F(FindProgram, ATextFoundNowhereSaysSo) {
  HWND dialog = s().open_dialog();
  ASSERT_NE(dialog, nullptr);
  SendMessageTimeoutA(GetDlgItem(dialog, kSearchField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("nowhere"),
                      SMTO_NORMAL, 5000, nullptr);
  s().click(dialog, kAreaDiagram);
  s().click(dialog, IDOK);
  HWND box = s().box_saying(L"Search text not found.");
  ASSERT_NE(box, nullptr) << "no not-found message";
  s().screenshot(box, L"find_not_found.png");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  s().program().idle();
}

TEST_F(FindProgram, F3AfterCancelGoesOnBehindTheHit) {
  const std::string top = s().title();
  HWND bar = s().search("total", kAreaDiagram);
  ASSERT_NE(bar, nullptr);
  // "int total = 0;" of the top body.
  EXPECT_EQ(s().title(), top);
  s().click(bar, IDCANCEL);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(bar); }, 5000));
  EXPECT_TRUE(s().program().item_enabled(CMD_CONTINUE_SEARCH));
  // F3: the next hit lies in add's body.
  s().press(VK_F3);
  bar = s().bar();
  ASSERT_NE(bar, nullptr);
  const std::string in_add = s().title();
  EXPECT_NE(in_add, top);
  s().frame_screenshot(L"find_continue_after_cancel");
  s().click(bar, IDCANCEL);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(bar); }, 5000));
  // And again: the second "total" of the same text, then "return total;", both in add.
  for (int step = 0; step < 2; ++step) {
    s().press(VK_F3);
    bar = s().bar();
    ASSERT_NE(bar, nullptr) << step;
    EXPECT_EQ(s().title(), in_add);
    s().click(bar, IDCANCEL);
    ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(bar); }, 5000));
  }
  // Nothing further: F3 says so.
  s().press(VK_F3);
  HWND box = s().box_saying(L"Search text not found.");
  ASSERT_NE(box, nullptr) << "no not-found message";
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  s().program().idle();
}

TEST_F(FindProgram, WithTheCaretInAHitTheAreasStartAtTheCaret) {
  const std::string top = s().title();
  HWND bar = s().search("total", kAreaDiagram);
  ASSERT_NE(bar, nullptr);
  s().click(bar, IDCANCEL);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(bar); }, 5000));
  // The cancelled hit keeps its text selected with the caret behind it: every area is
  // offered, the two that start at the selection start at the caret.
  HWND dialog = s().open_dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(enabled(dialog, kAreaSelection));
  EXPECT_TRUE(enabled(dialog, kAreaToSegmentEnd));
  EXPECT_TRUE(enabled(dialog, kAreaToDiagramEnd));
  EXPECT_EQ(gui::window_text(GetDlgItem(dialog, kAreaToSegmentEnd)), L"&From Caret to");
  EXPECT_EQ(gui::window_text(GetDlgItem(dialog, kAreaToDiagramEnd)), L"From Caret &to");
  s().screenshot(dialog, L"find_dialog_from_caret.png");
  // To the end of the top segment, without the segments below it: the top holds no
  // further "total" (add's body is not searched, only its title).
  s().click(dialog, kAreaToSegmentEnd);
  s().click(dialog, kLowerSegments);
  EXPECT_TRUE(checked(dialog, kAreaToSegmentEnd));
  EXPECT_FALSE(checked(dialog, kLowerSegments));
  s().click(dialog, IDOK);
  HWND box = s().box_saying(L"Search text not found.");
  ASSERT_NE(box, nullptr) << "no not-found message";
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  s().program().idle();
  EXPECT_EQ(s().title(), top);
  // To the end of the diagram: the next one, in add's body.
  dialog = s().open_dialog();
  ASSERT_NE(dialog, nullptr);
  s().click(dialog, kAreaToDiagramEnd);
  EXPECT_TRUE(checked(dialog, kLowerSegments));
  s().click(dialog, IDOK);
  bar = s().bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(s().title(), top);
}

TEST(FindNewProgram, ContinueIsGrayUntilATextIsStored) {
  FindSession s;
  ASSERT_TRUE(s.start());
  EXPECT_TRUE(s.program().item_enabled(CMD_SEARCH));
  EXPECT_FALSE(s.program().item_enabled(CMD_CONTINUE_SEARCH));
  // Cancel stores nothing.
  HWND dialog = s.open_dialog();
  ASSERT_NE(dialog, nullptr);
  SendMessageTimeoutA(GetDlgItem(dialog, kSearchField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("needle"),
                      SMTO_NORMAL, 5000, nullptr);
  s.click(dialog, IDCANCEL);
  EXPECT_FALSE(s.program().item_enabled(CMD_CONTINUE_SEARCH));
}

}  // namespace
}  // namespace zent
