// The Structure list in the real program: Ctrl+C opens it with its menu item checked, it
// lists the segments, classes and functions of a source read from file, a double click on
// a function row shows the function's segment with the function selected, with Ctrl held in
// a new window, the row of the segment already shown does nothing, and Ctrl+C inside it
// closes it again; with screenshots.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/tests/gui_support.h"
#include "editor/resources/structure_list_ids.h"
#include "render/tests/key_input_win.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_STRUCTURE_LIST = 7510;
constexpr unsigned CMD_VIEW_TOP = 6200;
constexpr unsigned CMD_DELETE = 2365;
constexpr unsigned CMD_SAVE_SETTINGS = 7600;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/structlist/" + name);
}

class StructureSession {
 public:
  // The program on the fixture source; `settings` go into [Settings] behind the usual keys.
  bool start(const char* settings = "LevellistType=0\r\n") {
    const std::wstring ini = dir_.at(L"ZENT.INI");
    gui::write_file(ini, std::string("[Settings]\r\nFtAvailable=no\r\nSegInSepWnd=no\r\n") + settings);
    const std::wstring path = dir_.at(L"STRUCT.CPP");
    if (!gui::copy_test_file(data_file("STRUCT.CPP"), path)) return false;
    return program_.start(L"-i=\"" + ini + L"\" \"" + path + L"\"", dir_.path());
  }
  ~StructureSession() {
    if (!program_.running()) return;
    for (HWND box : program_.open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program_.exit_or_kill();
  }
  Program& program() { return program_; }
  std::string setting(const char* key) const {
    return gui::profile_value(dir_.at(L"ZENT.INI"), "Settings", key);
  }
  // Save settings with the boxes as they come: the options reach the file.
  bool save_settings() {
    program_.post_command(CMD_SAVE_SETTINGS);
    HWND dialog = program_.wait_window(L"#32770", L"Save settings", 10000);
    if (!dialog) return false;
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    return gui::wait_until([&] { return !IsWindow(dialog); }, 10000) && program_.idle();
  }

  // The Structure list: a dialog of the program that holds list 161.
  HWND list_window() const {
    for (HWND w : gui::process_windows(program_.process_id(), L"#32770"))
      if (IsWindowVisible(w) && GetDlgItem(w, IDC_STRUCTURE_ROWS)) return w;
    return nullptr;
  }
  HWND rows() const { return list_window() ? GetDlgItem(list_window(), IDC_STRUCTURE_ROWS) : nullptr; }
  std::vector<std::string> row_texts() const {
    HWND list = rows();
    return list ? gui::list_box_lines(list) : std::vector<std::string>();
  }
  int row_of(const std::string& text) const {
    const std::vector<std::string> all = row_texts();
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i] == text) return static_cast<int>(i);
    return -1;
  }
  int current_row() const { return static_cast<int>(SendMessageA(rows(), LB_GETCURSEL, 0, 0)); }
  // Chooses a list type in the combo box as the mouse does: the selection, then the
  // notification to the dialog.
  void choose_type(int type) {
    HWND dialog = list_window();
    HWND box = GetDlgItem(dialog, IDC_STRUCTURE_TYPE);
    SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(type), 0);
    SendMessageTimeoutA(dialog, WM_COMMAND, MAKEWPARAM(IDC_STRUCTURE_TYPE, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(box), SMTO_NORMAL, 10000, nullptr);
    program_.idle();
  }
  // A double click on the row, at the row's place in the list box.
  void double_click_row(int row) {
    HWND list = rows();
    RECT item{}, client{};
    SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(row), 0);
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    GetClientRect(list, &client);
    gui::post_click(list, (item.left + item.right) / 2 - client.right / 2,
                    (item.top + item.bottom) / 2 - client.bottom / 2, false, true);
    program_.idle();
  }
  std::string diagram_title() const { return gui::narrow(gui::window_text(program_.active_diagram_window())); }

 private:
  TempFolder dir_{L"zent-structlist-"};
  Program program_;
};

class StructureListProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = new StructureSession;
    started_ = session_->start();
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(started_) << "the program did not start";
    Program& p = s().program();
    // Every case starts with one window at the top segment and the list open on segments.
    while (p.diagram_windows().size() > 1) {
      SendMessageTimeoutW(p.mdi_client(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(p.diagram_windows().back()), 0,
                          SMTO_NORMAL, 10000, nullptr);
      p.idle();
    }
    if (p.item_enabled(CMD_VIEW_TOP)) p.press_key(VK_HOME, {VK_MENU});
    if (!s().list_window()) p.press_key('C', {VK_CONTROL});
    ASSERT_TRUE(gui::wait_until([&] { return s().list_window() != nullptr; }, 10000));
    s().choose_type(0);
  }
  StructureSession& s() { return *session_; }

  static StructureSession* session_;
  static bool started_;
};

StructureSession* StructureListProgram::session_ = nullptr;
bool StructureListProgram::started_ = false;

TEST_F(StructureListProgram, CtrlCOpensTheListOfSegmentsAndClosesItFromInside) {
  Program& p = s().program();
  HWND list = s().list_window();
  EXPECT_TRUE(p.menu_state(CMD_STRUCTURE_LIST) & MF_CHECKED);
  EXPECT_EQ(gui::window_text(list), gui::window_text(p.frame())) << "the frame's title";
  // The source's classes and functions each got a segment of their own, titled by name.
  EXPECT_EQ(s().row_texts(), (std::vector<std::string>{"Top", "1 A", "1.1 B", "1.1.1 m", "2 C", "2.1 D",
                                                       "2.1.1 E", "2.1.1.1 g", "3 f"}));
  EXPECT_EQ(s().current_row(), 0) << "the window shows the top";
  // The client area ends with the list, whose height is whole rows.
  RECT client{}, list_rect{};
  GetClientRect(list, &client);
  GetWindowRect(s().rows(), &list_rect);
  MapWindowPoints(nullptr, list, reinterpret_cast<POINT*>(&list_rect), 2);
  EXPECT_EQ(list_rect.bottom, client.bottom);
  gui::expect_screenshot(list, L"structure_list_segments");

  // Ctrl+C typed in the list closes it as the menu does.
  SetForegroundWindow(list);
  SetFocus(s().rows());
  test::send_key_chord({VK_CONTROL}, 'C');
  EXPECT_TRUE(gui::wait_until([&] { return !IsWindow(list); }, 10000));
  p.idle();
  EXPECT_FALSE(p.menu_state(CMD_STRUCTURE_LIST) & MF_CHECKED);
}

// The window that the user sees at the middle of `window`: `window` itself or one of its
// controls when nothing lies over it.
HWND seen_at_middle(HWND window) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return nullptr;
  HWND hit = WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  return hit ? GetAncestor(hit, GA_ROOT) : nullptr;
}
::testing::AssertionResult seen_on_top(HWND window) {
  HWND seen = seen_at_middle(window);
  if (seen == window) return ::testing::AssertionSuccess();
  wchar_t name[64] = L"", text[64] = L"";
  if (seen) {
    GetClassNameW(seen, name, 64);
    GetWindowTextW(seen, text, 64);
  }
  return ::testing::AssertionFailure() << "seen instead: " << gui::narrow(name) << " \"" << gui::narrow(text)
                                       << "\"";
}

// The list is owned by the frame: it stays above it when it gives the focus back to the
// diagram window and whenever the frame is activated afterwards.
TEST_F(StructureListProgram, TheListStaysAboveTheFrameItBelongsTo) {
  Program& p = s().program();
  p.post_command(CMD_STRUCTURE_LIST);
  ASSERT_TRUE(gui::wait_until([&] { return s().list_window() == nullptr; }, 10000));
  p.press_key('C', {VK_CONTROL});
  ASSERT_TRUE(gui::wait_until([&] { return s().list_window() != nullptr; }, 10000));
  p.idle();
  HWND list = s().list_window();
  // Over the middle of the frame, so that the frame could hide it.
  RECT frame{}, own{};
  GetWindowRect(p.frame(), &frame);
  GetWindowRect(list, &own);
  const int x = (frame.left + frame.right) / 2 - (own.right - own.left) / 2;
  const int y = (frame.top + frame.bottom) / 2 - (own.bottom - own.top) / 2;
  SetWindowPos(list, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  p.idle();
  EXPECT_TRUE(seen_on_top(list)) << "after the focus went back to the diagram window";
  EXPECT_NE(GetForegroundWindow(), list) << "the list does not keep the activation";
  HWND view = p.active_diagram_window();
  ASSERT_NE(view, nullptr);

  SetForegroundWindow(p.frame());
  p.idle();
  EXPECT_TRUE(seen_on_top(list)) << "after the frame was activated";
  // Activated by hand and left again: the frame comes forward, the list stays over it.
  SetForegroundWindow(list);
  p.idle();
  EXPECT_TRUE(seen_on_top(list));
  SetForegroundWindow(p.frame());
  p.idle();
  // The list is put back above the frame right after the activation, on a timer of its own.
  gui::wait_until([&] { return seen_at_middle(list) == list; }, 2000);
  EXPECT_TRUE(seen_on_top(list)) << "after the frame was activated from the list";
  gui::expect_screenshot(p.frame(), L"structure_list_above_frame");
}

TEST_F(StructureListProgram, ASegmentRowOpensThatSegmentAndTheShownRowDoesNothing) {
  const std::string top = s().diagram_title();
  ASSERT_GE(s().row_texts().size(), 2u);
  s().double_click_row(0);
  EXPECT_EQ(s().diagram_title(), top) << "the top is shown already";
  s().double_click_row(1);
  EXPECT_NE(s().diagram_title(), top);
  EXPECT_EQ(s().current_row(), 1) << "the highlight follows the window";
  EXPECT_TRUE(s().program().item_enabled(CMD_VIEW_TOP));
  const std::string first = s().diagram_title();
  // Back at the top, the same row opens its segment again: what counts is the segment the
  // window shows, not the row opened last.
  s().program().press_key(VK_HOME, {VK_MENU});
  EXPECT_EQ(s().diagram_title(), top);
  s().double_click_row(1);
  EXPECT_EQ(s().diagram_title(), first);
}

TEST_F(StructureListProgram, AFunctionRowShowsItsSegmentWithTheFunctionSelected) {
  Program& p = s().program();
  s().choose_type(2);
  const std::vector<std::string> rows = s().row_texts();
  const int g = s().row_of("C::...::E::g");
  const int m = s().row_of("A::B::m");
  ASSERT_GE(g, 0) << "functions listed: " << rows.size();
  ASSERT_GE(m, 0);
  EXPECT_GE(s().row_of("f"), 0);
  gui::expect_screenshot(s().list_window(), L"structure_list_functions");

  const std::string top = s().diagram_title();
  s().double_click_row(g);
  EXPECT_NE(s().diagram_title(), top) << "g's segment is shown";
  EXPECT_EQ(p.diagram_windows().size(), 1u);
  EXPECT_EQ(s().current_row(), g) << "the selected function's row";
  EXPECT_TRUE(p.item_enabled(CMD_DELETE)) << "the function is selected";
  gui::expect_screenshot(p.frame(), L"structure_list_function_opened");

  // With Ctrl held the row opens in a new window: Ctrl+Enter on m's row.
  SendMessageW(s().rows(), LB_SETCURSEL, static_cast<WPARAM>(m), 0);
  SetForegroundWindow(s().list_window());
  p.idle();
  test::send_key_chord({VK_CONTROL}, VK_RETURN);
  Sleep(100);
  p.idle();
  EXPECT_EQ(p.diagram_windows().size(), 2u) << "a new window for m";
}

TEST_F(StructureListProgram, ClassesAreListedWithTheirEnclosingClasses) {
  // Changing the type back and forth keeps the window's size: the rows it shows stay.
  RECT before{}, after{};
  GetWindowRect(s().list_window(), &before);
  for (int type : {2, 1, 0, 2, 0, 1, 0}) s().choose_type(type);
  GetWindowRect(s().list_window(), &after);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  s().choose_type(1);
  const std::vector<std::string> rows = s().row_texts();
  std::string all;
  for (const std::string& r : rows) all += r + "|";
  EXPECT_GE(s().row_of("class A"), 0) << all;
  EXPECT_GE(s().row_of("A::class B"), 0) << all;
  EXPECT_GE(s().row_of("C::D::class E"), 0) << all;
  // The combo box shows the type without "/Interfaces" outside Java mode.
  HWND box = GetDlgItem(s().list_window(), IDC_STRUCTURE_TYPE);
  wchar_t text[64] = L"";
  SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(SendMessageW(box, CB_GETCURSEL, 0, 0)),
               reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(gui::narrow(text), "Classes");
}

// A list open at the last exit opens again at start-up, where it stood, with its type.
TEST(StructureListStartUp, TheListOpenAtTheLastExitOpensAgainWhereItStood) {
  StructureSession session;
  ASSERT_TRUE(session.start("LevellistType=1\r\nLevellist=yes,300,200,560,420\r\n"));
  Program& p = session.program();
  ASSERT_TRUE(gui::wait_until([&] { return session.list_window() != nullptr; }, 10000));
  p.idle();
  HWND list = session.list_window();
  EXPECT_TRUE(p.menu_state(CMD_STRUCTURE_LIST) & MF_CHECKED);
  RECT r{};
  GetWindowRect(list, &r);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.right, 560);
  EXPECT_NEAR(r.bottom, 420, 10) << "the nearest height of whole rows";
  EXPECT_EQ(session.row_of("C::D::class E"), 4) << "classes are listed";
  // The focus went back to the diagram window.
  EXPECT_NE(GetForegroundWindow(), list);
  gui::expect_screenshot(list, L"structure_list_reopened");

  // Moved and set to functions, the list is saved as it stands now; closed, as closed.
  SetWindowPos(list, nullptr, 320, 240, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  session.choose_type(2);
  GetWindowRect(list, &r);
  ASSERT_TRUE(session.save_settings());
  char expected[64];
  std::snprintf(expected, sizeof expected, "yes,320,240,%ld,%ld", r.right, r.bottom);
  EXPECT_EQ(session.setting("Levellist"), expected);
  EXPECT_EQ(session.setting("LevellistType"), "2");
  p.post_command(CMD_STRUCTURE_LIST);
  EXPECT_TRUE(gui::wait_until([&] { return !IsWindow(list); }, 10000));
  ASSERT_TRUE(session.save_settings());
  EXPECT_EQ(session.setting("Levellist"), "no");
}

}  // namespace
}  // namespace zent
