// Context menus and the hook keys in the real program, driven through the system's input
// queue (SendInput), as the hooks see only what a user types and clicks: a right click in a
// diagram window, a held right button, insertion mode, Shift+F10 over the MDI background, a
// stray 9901 command, and Insert with and without a menu open.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/gui_support.h"
#include "render/tests/key_input_win.h"

namespace zent {
namespace {

using gui::mouse_button;
using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_EDIT_TEXT = 2320;
constexpr unsigned CMD_EDIT_WINDOW = 2323;
constexpr unsigned CMD_INSERT_STATEMENT = 3000;
constexpr unsigned CMD_CLOSE_WINDOW = 6403;
constexpr unsigned CMD_OVERVIEW = 7500;
constexpr int kEditField = 71;
constexpr int kOverwriteBox = 61;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/context/" + name);
}

// The program on a copy of CONTEXT.CPP: three declarations in one statement and main's
// segment below them, centred in the diagram window.
class ContextMenus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    run_ = new gui::SuiteRun(L"zent-context-", "[Settings]\r\nFtAvailable=no\r\n",
                             data_file("CONTEXT.CPP"), L"CONTEXT.CPP");
    program_ = &run_->program;
    dir_ = &run_->dir;
    started_ = run_->started;
  }
  static void TearDownTestSuite() {
    delete run_;
    run_ = nullptr;
    program_ = nullptr;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(started_) << "the program did not start";
    SetForegroundWindow(program_->frame());
    program_->idle();
  }
  void TearDown() override {
    close_menu();
    for (HWND box : program_->open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program_->idle();
    // A pending insertion or an in-place edit ends with Esc.
    program_->press_key(VK_ESCAPE);
  }

  HWND diagram() const { return program_->active_diagram_window(); }

  // The context menu on the screen now (a visible menu window of the program), or null.
  HWND open_menu() const {
    for (HWND w : gui::process_windows(program_->process_id(), L"#32768"))
      if (IsWindowVisible(w)) return w;
    return nullptr;
  }
  HWND wait_menu(DWORD timeout_ms = 3000) const {
    HWND menu = nullptr;
    gui::wait_until([&] { return (menu = open_menu()) != nullptr; }, timeout_ms);
    // The menu's loop takes the keys once it runs: it answers the probe then.
    if (menu) {
      Sleep(150);
      program_->idle();
    }
    return menu;
  }
  void close_menu() {
    for (int i = 0; i < 3 && open_menu(); ++i) {
      test::send_key_chord({}, VK_ESCAPE);
      gui::wait_until([&] { return open_menu() == nullptr; }, 2000);
    }
    program_->idle();
  }
  // Keys typed while a menu is open go to the menu: the frame is not brought forward.
  void menu_key(WORD key) {
    test::send_key_chord({}, key);
    Sleep(100);
    program_->idle();
  }

  // The screen point at an offset from the centre of the diagram window's client area.
  POINT diagram_point(int dx, int dy) const {
    RECT r;
    GetClientRect(diagram(), &r);
    POINT p{r.right / 2 + dx, r.bottom / 2 + dy};
    ClientToScreen(diagram(), &p);
    return p;
  }
  // A right click of the user's at `at`: press, then release after `hold_ms`.
  void right_click(POINT at, DWORD hold_ms = 0) {
    gui::move_mouse(*program_, at);
    mouse_button(at, MOUSEEVENTF_RIGHTDOWN);
    if (hold_ms) Sleep(hold_ms);
    mouse_button(at, MOUSEEVENTF_RIGHTUP);
  }
  void select_statement() {
    gui::post_click(diagram(), 0, -250);  // nothing selected first
    gui::post_click(diagram(), 0, -15);   // the declarations' statement
    program_->idle();
  }
  // The Edit window on the statement; null when it did not open.
  HWND open_editor() {
    select_statement();
    program_->post_command(CMD_EDIT_WINDOW);
    HWND dialog = nullptr;
    gui::wait_until(
        [&] {
          for (HWND box : program_->open_boxes())
            if (GetDlgItem(box, kEditField)) dialog = box;
          return dialog != nullptr;
        },
        10000);
    return dialog;
  }
  // Whether the editor's Overwrite box is checked.
  static bool overwrite_shown(HWND dialog) {
    DWORD_PTR state = 0;
    SendMessageTimeoutW(GetDlgItem(dialog, kOverwriteBox), BM_GETCHECK, 0, 0, SMTO_NORMAL, 5000, &state);
    return state == BST_CHECKED;
  }
  void close_editor(HWND dialog) {
    gui::press_button(dialog, IDCANCEL);
    gui::wait_until([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000);
    program_->idle();
  }
  // The right end of the status line, where the OVR pane stands, as the screen shows it;
  // empty without a status bar.
  std::vector<COLORREF> key_pane_pixels() const {
    std::vector<COLORREF> pixels;
    HWND bar = FindWindowExW(program_->frame(), nullptr, L"HpmStatus", nullptr);
    RECT r;
    if (!bar || !IsWindowVisible(bar) || !GetWindowRect(bar, &r)) return pixels;
    HDC screen = GetDC(nullptr);
    for (int y = r.top + 3; y < r.bottom - 3; ++y)
      for (int x = r.right - 40; x < r.right - 3; ++x) pixels.push_back(GetPixel(screen, x, y));
    ReleaseDC(nullptr, screen);
    return pixels;
  }
  // Typed keys are taken from the program's queue after whatever was posted to it, so a
  // posted command can overtake them: the test waits until the OVR pane has shown the key.
  bool key_pane_changed_from(const std::vector<COLORREF>& before) const {
    return gui::wait_until([&] { return key_pane_pixels() != before; }, 5000);
  }
  // The overwrite mode as a new Edit window shows it; `opened` says whether one came.
  bool overwrite_mode(bool* opened) {
    HWND dialog = open_editor();
    *opened = dialog != nullptr;
    if (!dialog) return false;
    const bool on = overwrite_shown(dialog);
    close_editor(dialog);
    return on;
  }

  static gui::SuiteRun* run_;
  static TempFolder* dir_;
  static Program* program_;
  static bool started_;
};
gui::SuiteRun* ContextMenus::run_ = nullptr;
TempFolder* ContextMenus::dir_ = nullptr;
Program* ContextMenus::program_ = nullptr;
bool ContextMenus::started_ = false;

TEST_F(ContextMenus, RightClickInADiagramWindowOpensItsMenuThatAQuickReleaseKeepsOpen) {
  select_statement();
  const POINT at = diagram_point(0, -15);
  right_click(at);
  HWND menu = wait_menu();
  ASSERT_NE(menu, nullptr) << "no context menu";
  // Released before the menu came: it stands at the point and stays open.
  Sleep(600);
  ASSERT_TRUE(IsWindowVisible(menu)) << "the release closed the menu";
  RECT r;
  GetWindowRect(menu, &r);
  EXPECT_EQ(r.left, at.x);
  EXPECT_EQ(r.top, at.y);
  gui::expect_screenshot(program_->frame(), L"context_menu_diagram");
  EXPECT_TRUE(IsWindowVisible(menu));
  // Its first item is Edit text (2320): chosen by the keyboard, the text is edited in place.
  menu_key(VK_DOWN);
  menu_key(VK_RETURN);
  EXPECT_TRUE(gui::wait_until([&] { return open_menu() == nullptr; }, 3000));
  EXPECT_TRUE(gui::wait_until([&] {
    HWND field = FindWindowExW(diagram(), nullptr, L"Edit", nullptr);
    return field && IsWindowVisible(field);
  }, 5000)) << "the menu's first item did not start the in-place edit";
}

TEST_F(ContextMenus, AHeldRightButtonOpensTheMenuBesideThePointAndItsReleaseKeepsIt) {
  select_statement();
  const POINT at = diagram_point(0, -15);
  gui::move_mouse(*program_, at);
  mouse_button(at, MOUSEEVENTF_RIGHTDOWN);
  HWND menu = wait_menu();
  if (!menu) mouse_button(at, MOUSEEVENTF_RIGHTUP);
  ASSERT_NE(menu, nullptr) << "no context menu while the button is held";
  RECT r;
  GetWindowRect(menu, &r);
  EXPECT_EQ(r.left, at.x + 1);
  EXPECT_EQ(r.top, at.y + 1);
  mouse_button(at, MOUSEEVENTF_RIGHTUP);
  Sleep(500);
  program_->idle();
  EXPECT_TRUE(IsWindowVisible(menu)) << "letting go beside the menu closed it";
}

TEST_F(ContextMenus, InInsertionModeARightClickOpensNoMenu) {
  select_statement();
  program_->post_command(CMD_INSERT_STATEMENT);
  program_->idle();
  right_click(diagram_point(0, 40));
  Sleep(800);
  program_->idle();
  EXPECT_EQ(open_menu(), nullptr);
  // The insertion still waits for its place: Esc ends it, and a right click has its menu
  // again.
  program_->press_key(VK_ESCAPE);
  right_click(diagram_point(0, -15));
  EXPECT_NE(wait_menu(), nullptr) << "no menu after the insertion ended";
}

TEST_F(ContextMenus, ShiftF10OverTheMdiBackgroundOpensTheWindowCommandsAtTheMouseCursor) {
  HWND child = diagram();
  ASSERT_NE(child, nullptr);
  HWND client = program_->mdi_client();
  const bool maximized = IsZoomed(child) != 0;
  // The diagram window minimized: the background is free and keeps the focus it gets.
  SendMessageTimeoutW(child, WM_SYSCOMMAND, SC_MINIMIZE, 0, SMTO_NORMAL, 5000, nullptr);
  program_->idle();
  RECT area;
  GetClientRect(client, &area);
  POINT background{area.right / 2, area.bottom / 3};
  ClientToScreen(client, &background);
  // A right click on the background opens its menu and gives the background the focus.
  right_click(background);
  ASSERT_NE(wait_menu(), nullptr) << "no menu on the MDI background";
  close_menu();
  // Shift+F10 with the mouse elsewhere on the background: the menu comes at the cursor.
  const POINT cursor{background.x - 150, background.y + 40};
  gui::move_mouse(*program_, cursor);
  test::send_key_chord({VK_SHIFT}, VK_F10);
  HWND menu = wait_menu();
  ASSERT_NE(menu, nullptr) << "Shift+F10 opened no menu";
  RECT r;
  GetWindowRect(menu, &r);
  EXPECT_EQ(r.left, cursor.x);
  EXPECT_EQ(r.top, cursor.y);
  gui::expect_screenshot(program_->frame(), L"context_menu_mdi_background");
  // Its first item is New window (6400).
  const std::size_t windows = program_->diagram_windows().size();
  menu_key(VK_DOWN);
  menu_key(VK_RETURN);
  EXPECT_TRUE(gui::wait_until([&] { return program_->diagram_windows().size() == windows + 1; }, 5000));
  if (program_->diagram_windows().size() > windows) program_->send_command(CMD_CLOSE_WINDOW);
  program_->idle();
  // The diagram window as it was.
  child = diagram();
  SendMessageTimeoutW(client, maximized ? WM_MDIMAXIMIZE : WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0,
                      SMTO_NORMAL, 5000, nullptr);
  program_->idle();
}

TEST_F(ContextMenus, InTheInplaceFieldAltKeysStayAndARightClickOpensTheEditorsOwnMenu) {
  select_statement();
  program_->post_command(CMD_EDIT_TEXT);
  HWND field = nullptr;
  ASSERT_TRUE(gui::wait_until([&] {
    field = FindWindowExW(diagram(), nullptr, L"Edit", nullptr);
    return field && IsWindowVisible(field);
  }, 5000)) << "no in-place edit";
  program_->idle();
  // Alt+letter while typing in place opens no menu of the menu bar.
  SetForegroundWindow(program_->frame());
  test::send_key_chord({VK_MENU}, 'E');
  Sleep(300);
  program_->idle();
  EXPECT_EQ(open_menu(), nullptr) << "Alt+E opened the Edit menu during the edit";
  close_menu();
  EXPECT_TRUE(IsWindowVisible(field));
  RECT r;
  GetWindowRect(field, &r);
  right_click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  HWND menu = wait_menu();
  ASSERT_NE(menu, nullptr) << "no menu in the in-place field";
  gui::expect_screenshot(program_->frame(), L"context_menu_inplace");
  // Its first item is Ok (2375): the edit ends.
  menu_key(VK_DOWN);
  menu_key(VK_RETURN);
  EXPECT_TRUE(gui::wait_until([&] { return !IsWindow(field) || !IsWindowVisible(field); }, 5000))
      << "Ok from the menu did not end the edit";
}

TEST_F(ContextMenus, RightClickOnTheToolbarOpensTheToggleMenu) {
  HWND bar = FindWindowExW(program_->frame(), nullptr, L"ZentTb", nullptr);
  if (!bar || !IsWindowVisible(bar)) GTEST_SKIP() << "the program runs without its toolbar";
  RECT r;
  GetWindowRect(bar, &r);
  // Beside the last button: the bar itself.
  right_click(POINT{r.right - 20, (r.top + r.bottom) / 2});
  HWND menu = wait_menu();
  ASSERT_NE(menu, nullptr) << "no menu on the toolbar";
  // Its first item is Overview (7500).
  menu_key(VK_DOWN);
  menu_key(VK_RETURN);
  // The Overview: a dialog titled as the frame.
  const std::wstring title = gui::window_text(program_->frame());
  HWND overview = nullptr;
  EXPECT_TRUE(gui::wait_until([&] {
    for (HWND w : program_->open_boxes())
      if (IsWindowVisible(w) && gui::window_text(w) == title) overview = w;
    return overview != nullptr;
  }, 5000)) << "Overview from the toolbar's menu did not open";
  // Closed again by its command, and the frame active as before.
  if (overview) program_->send_command(CMD_OVERVIEW);
  EXPECT_TRUE(gui::wait_until([&] { return !overview || !IsWindow(overview) || !IsWindowVisible(overview); }, 5000));
  SetForegroundWindow(program_->frame());
  program_->idle();
}

TEST_F(ContextMenus, AContextMenuCommandFromElsewhereDoesNothing) {
  for (unsigned id = 9901; id <= 9904; ++id)
    PostMessageW(program_->frame(), WM_COMMAND, id, static_cast<LPARAM>(0x5A5A5A5A));
  PostMessageW(program_->frame(), WM_COMMAND, 9901, static_cast<LPARAM>(-1));
  Sleep(300);
  ASSERT_TRUE(program_->idle()) << "the program stopped answering";
  EXPECT_TRUE(program_->running());
  EXPECT_EQ(open_menu(), nullptr);
  // The hooks still make requests: nothing was left pending.
  select_statement();
  right_click(diagram_point(0, -15));
  EXPECT_NE(wait_menu(), nullptr);
}

TEST_F(ContextMenus, InsertTogglesTheOverwriteModeOnceAlsoWithAMenuOpen) {
  bool opened = false;
  const bool before = overwrite_mode(&opened);
  ASSERT_TRUE(opened) << "no editor window";
  // Insert typed in the diagram window: the status line's OVR pane follows.
  const std::vector<COLORREF> pane = key_pane_pixels();
  ASSERT_FALSE(pane.empty()) << "no status line";
  program_->press_key(VK_INSERT);
  EXPECT_TRUE(key_pane_changed_from(pane)) << "the OVR pane did not change";
  EXPECT_EQ(overwrite_mode(&opened), !before);
  ASSERT_TRUE(opened);
  // Insert while a context menu is open: the menu's loop looks at the key before it takes
  // it, and still the mode changes once.
  const std::vector<COLORREF> toggled = key_pane_pixels();
  select_statement();
  right_click(diagram_point(0, -15));
  ASSERT_NE(wait_menu(), nullptr);
  menu_key(VK_INSERT);
  close_menu();
  EXPECT_TRUE(key_pane_changed_from(toggled)) << "the OVR pane did not change";
  EXPECT_EQ(overwrite_mode(&opened), before);
  // Insert in the editor's own field: its box follows at once, one change per press.
  HWND dialog = open_editor();
  ASSERT_NE(dialog, nullptr);
  for (bool expected : {!before, before}) {
    SetForegroundWindow(dialog);
    test::send_key_chord({}, VK_INSERT);
    // The box is asked by a sent message, which the program answers before it takes the key.
    EXPECT_TRUE(gui::wait_until([&] { return overwrite_shown(dialog) == expected; }, 5000))
        << "the Overwrite box did not follow Insert";
    Sleep(200);
    program_->idle();
    EXPECT_EQ(overwrite_shown(dialog), expected) << "one press changed the box more than once";
  }
  close_editor(dialog);
}

}  // namespace
}  // namespace zent
