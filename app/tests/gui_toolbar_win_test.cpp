// The toolbar and the toolbox in the real program: the toolbar above the MDI client and its
// toggle, the toolbox's first place beside the frame, its close by the system menu (also
// during a print job) and its reopening where it was, a held button's prompt on the status
// line, a toolbox click that starts an insertion, the bars' settings saved and read at the
// next start, and a start without the toolbar library; with screenshots.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/gui_support.h"
#include "app/tests/print_output.h"
#include "editor/resources/print_progress_ids.h"
#include "toolbar/toolbar_api.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_NEW = 2200;
constexpr unsigned CMD_PRINT = 2225;
constexpr unsigned CMD_INSERT_STATEMENT = 3000;
constexpr unsigned CMD_DELETE = 2365;
constexpr unsigned CMD_CUT = 2610;
constexpr unsigned CMD_COPY = 2620;
constexpr unsigned CMD_EDIT_IN_PLACE = 2320;
constexpr unsigned CMD_INPLACE_OK = 2375;
constexpr unsigned CMD_INPLACE_CANCEL = 2376;
constexpr unsigned CMD_INPLACE_OVERWRITE = 2380;
constexpr unsigned CMD_STATUS_BAR = 7520;
constexpr unsigned CMD_PAGE_NUMBERS = 7525;
constexpr unsigned CMD_TOOLBAR = 7701;
constexpr unsigned CMD_TOOLBOX = 7702;
constexpr unsigned CMD_SAVE_SETTINGS = 7600;
constexpr unsigned CMD_QUIT_INSERT_MODE = 8600;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/toolbar/" + name);
}

// The program on a copy of TOOLS.CPP (three declarations in one statement, main below) with
// a private settings file; `settings` is added to its [Settings] section.
class ToolbarSession {
 public:
  bool start(const std::string& settings = "", const std::wstring& program = L"") {
    if (!gui::file_exists(ini())) write_settings(settings);
    if (!gui::copy_test_file(data_file("TOOLS.CPP"), dir_.at(L"TOOLS.CPP"))) return false;
    if (!program.empty()) program_.set_program_path(program);
    return program_.start(L"-i=\"" + ini() + L"\" \"" + dir_.at(L"TOOLS.CPP") + L"\"", dir_.path());
  }
  void write_settings(const std::string& settings) {
    gui::write_file(ini(), "[Settings]\r\nFtAvailable=no\r\n" + settings);
  }
  ~ToolbarSession() { stop(); }
  void stop() {
    if (!program_.running()) return;
    for (HWND box : program_.open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program_.exit_or_kill();
  }

  Program& program() { return program_; }
  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  const TempFolder& dir() const { return dir_; }

  HWND toolbar() const { return FindWindowExW(program_.frame(), nullptr, L"ZentTb", nullptr); }
  HWND toolbox() const {
    const std::vector<HWND> boxes = gui::process_windows(program_.process_id(), L"ZentTb");
    for (HWND w : boxes)
      if (IsWindowVisible(w)) return w;
    return nullptr;
  }
  // A child's rectangle in the frame's client area.
  RECT in_frame(HWND child) const {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, program_.frame(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  int mdi_top() const { return in_frame(program_.mdi_client()).top; }
  HWND status_bar() const { return FindWindowExW(program_.frame(), nullptr, L"HpmStatus", nullptr); }
  bool checked(unsigned id) const { return (program_.menu_state(id) & MF_CHECKED) != 0; }
  bool grayed(unsigned id) const { return (program_.menu_state(id) & MF_GRAYED) != 0; }
  void command(unsigned id) {
    program_.post_command(id);
    program_.idle();
  }
  // The state byte of the bar's button for `command` (-1: none).
  static int state(HWND bar, unsigned command) {
    DWORD_PTR result = static_cast<DWORD_PTR>(-1);
    if (!SendMessageTimeoutW(bar, TBM_GET_STATE, command, 0, SMTO_NORMAL, 5000, &result)) return -2;
    return static_cast<int>(static_cast<LRESULT>(result));
  }
  // A mouse message posted to a bar at a client point.
  void mouse(HWND bar, UINT message, int x, int y) {
    PostMessageW(bar, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    program_.idle();
  }
  std::wstring status_text() const {
    HWND bar = status_bar();
    wchar_t text[256] = L"";
    if (bar) SendMessageTimeoutW(bar, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, nullptr);
    return text;
  }
  // Save settings with the boxes as they come (the options among them).
  bool save_settings() {
    program_.post_command(CMD_SAVE_SETTINGS);
    HWND dialog = program_.wait_window(L"#32770", L"Save settings", 10000);
    if (!dialog) return false;
    gui::press_button(dialog, IDOK);
    return gui::wait_until([&] { return !IsWindow(dialog); }, 10000) && program_.idle();
  }
  HWND open_toolbox() {
    command(CMD_TOOLBOX);
    HWND box = nullptr;
    gui::wait_until([&] { return (box = toolbox()) != nullptr; }, 10000);
    return box;
  }
  static RECT rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
  }

 private:
  TempFolder dir_{L"zent-toolbar-"};
  Program program_;
};

TEST(GuiToolbar, TheToolbarStandsAboveTheMdiClientAndItsToggleMovesIt) {
  ToolbarSession s;
  ASSERT_TRUE(s.start());
  HWND bar = s.toolbar();
  ASSERT_NE(bar, nullptr) << "no toolbar";
  EXPECT_TRUE(IsWindowVisible(bar));
  EXPECT_TRUE(s.checked(CMD_TOOLBAR));
  RECT bar_rect, client;
  GetClientRect(bar, &bar_rect);
  GetClientRect(s.program().frame(), &client);
  EXPECT_EQ(bar_rect.bottom, 29);
  EXPECT_EQ(bar_rect.right, client.right) << "as wide as the frame";
  EXPECT_EQ(s.mdi_top(), 29);
  gui::expect_screenshot(s.program().frame(), L"toolbar_shown");

  s.command(CMD_TOOLBAR);
  EXPECT_FALSE(IsWindowVisible(bar));
  EXPECT_FALSE(s.checked(CMD_TOOLBAR));
  EXPECT_EQ(s.mdi_top(), 0) << "the MDI client moves up by the toolbar's 29 pixels";
  gui::expect_screenshot(s.program().frame(), L"toolbar_hidden");

  s.command(CMD_TOOLBAR);
  EXPECT_TRUE(IsWindowVisible(bar));
  EXPECT_TRUE(s.checked(CMD_TOOLBAR));
  EXPECT_EQ(s.mdi_top(), 29);
}

TEST(GuiToolbar, TheStatusBarToggleGraysPageNumbersAndTheMdiClientFillsWhatIsLeft) {
  ToolbarSession s;
  ASSERT_TRUE(s.start());
  HWND bar = s.status_bar();
  ASSERT_NE(bar, nullptr);
  HWND frame = s.program().frame();
  ShowWindow(frame, SW_RESTORE);
  SetWindowPos(frame, nullptr, 10, 10, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
  s.program().idle();
  RECT client;
  GetClientRect(frame, &client);
  EXPECT_TRUE(s.checked(CMD_STATUS_BAR));
  EXPECT_TRUE(s.checked(CMD_PAGE_NUMBERS));
  RECT mdi = s.in_frame(s.program().mdi_client());
  EXPECT_EQ(mdi.top, 29);
  EXPECT_EQ(mdi.bottom, s.in_frame(bar).top) << "the MDI client ends where the status bar begins";

  s.command(CMD_STATUS_BAR);
  EXPECT_FALSE(IsWindowVisible(bar));
  EXPECT_FALSE(s.checked(CMD_STATUS_BAR));
  EXPECT_TRUE(s.grayed(CMD_PAGE_NUMBERS));
  EXPECT_FALSE(s.checked(CMD_PAGE_NUMBERS));
  mdi = s.in_frame(s.program().mdi_client());
  EXPECT_EQ(mdi.top, 29);
  EXPECT_EQ(mdi.bottom, client.bottom);

  s.command(CMD_STATUS_BAR);
  EXPECT_TRUE(IsWindowVisible(bar));
  EXPECT_FALSE(s.grayed(CMD_PAGE_NUMBERS));
  EXPECT_TRUE(s.checked(CMD_PAGE_NUMBERS)) << "page numbers were on";
  EXPECT_EQ(s.in_frame(s.program().mdi_client()).bottom, s.in_frame(bar).top);
  s.command(CMD_PAGE_NUMBERS);
  EXPECT_FALSE(s.checked(CMD_PAGE_NUMBERS));
  s.command(CMD_PAGE_NUMBERS);
  EXPECT_TRUE(s.checked(CMD_PAGE_NUMBERS));

  // A frame lower than the toolbar and the status bar leaves the MDI client no height.
  SetWindowPos(frame, nullptr, 0, 0, 400, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  s.program().idle();
  GetClientRect(frame, &client);
  const RECT status = s.in_frame(bar);
  ASSERT_LT(client.bottom, 29 + (status.bottom - status.top)) << "the frame did not get low enough";
  mdi = s.in_frame(s.program().mdi_client());
  EXPECT_EQ(mdi.bottom - mdi.top, 0) << "client height " << client.bottom;
}

TEST(GuiToolbar, TheButtonsFollowTheMenuAndTheInPlaceEdit) {
  ToolbarSession s;
  ASSERT_TRUE(s.start());
  HWND bar = s.toolbar();
  ASSERT_NE(bar, nullptr);
  auto enabled = [&](unsigned id) { return (ToolbarSession::state(bar, id) & BTNSTATE_ENABLED) != 0; };
  auto hidden = [&](unsigned id) { return (ToolbarSession::state(bar, id) & BTNSTATE_HIDDEN) != 0; };
  const unsigned followers[] = {CMD_DELETE, CMD_CUT, CMD_COPY, CMD_EDIT_IN_PLACE};
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      // The statement of the declarations selected: the editing commands come alive.
      gui::post_click(s.program().active_diagram_window(), 0, -15);
      s.program().idle();
      ASSERT_TRUE(s.program().item_enabled(CMD_DELETE)) << "the statement is not selected";
    }
    for (unsigned id : followers) EXPECT_EQ(enabled(id), s.program().item_enabled(id)) << id << " pass " << pass;
  }
  // Outside an edit the edit's own buttons are hidden.
  EXPECT_TRUE(hidden(CMD_INPLACE_OK));
  EXPECT_FALSE(hidden(CMD_NEW));

  s.command(CMD_EDIT_IN_PLACE);
  HWND field = GetDlgItem(s.program().active_diagram_window(), 71);
  ASSERT_TRUE(field && IsWindowVisible(field)) << "no in-place field";
  EXPECT_FALSE(hidden(CMD_INPLACE_OK));
  EXPECT_FALSE(hidden(CMD_INPLACE_CANCEL));
  EXPECT_TRUE(hidden(CMD_NEW));
  EXPECT_TRUE(hidden(CMD_DELETE));
  s.command(CMD_INPLACE_OVERWRITE);
  EXPECT_EQ(ToolbarSession::state(bar, CMD_INPLACE_OVERWRITE) & BTNSTATE_CHECKED, BTNSTATE_CHECKED);
  gui::expect_screenshot(s.program().frame(), L"toolbar_inplace_edit");
  s.command(CMD_INPLACE_OVERWRITE);
  EXPECT_EQ(ToolbarSession::state(bar, CMD_INPLACE_OVERWRITE) & BTNSTATE_CHECKED, 0);

  s.command(CMD_INPLACE_CANCEL);
  EXPECT_FALSE(IsWindowVisible(field));
  EXPECT_TRUE(hidden(CMD_INPLACE_OK));
  EXPECT_FALSE(hidden(CMD_NEW));
  EXPECT_FALSE(hidden(CMD_DELETE));
}

TEST(GuiToolbar, TheToolboxOpensBesideTheFrameAndReopensWhereItWasClosed) {
  ToolbarSession s;
  ASSERT_TRUE(s.start());
  EXPECT_FALSE(s.checked(CMD_TOOLBOX));
  HWND box = s.open_toolbox();
  ASSERT_NE(box, nullptr) << "no toolbox";
  EXPECT_TRUE(s.checked(CMD_TOOLBOX));
  const RECT frame = ToolbarSession::rect(s.program().frame());
  RECT r = ToolbarSession::rect(box);
  EXPECT_EQ(r.left, frame.left + 5);
  EXPECT_EQ(r.top, frame.top + 100);
  // 19 buttons in two columns: ten rows of 21 pixels, columns 23 apart.
  RECT client;
  GetClientRect(box, &client);
  EXPECT_EQ(client.right, 2 * 23 + 5);
  EXPECT_EQ(client.bottom, 10 * 21 + 5);
  EXPECT_EQ(ToolbarSession::state(box, CMD_QUIT_INSERT_MODE) & BTNSTATE_CHECKED, BTNSTATE_CHECKED)
      << "nothing chosen for insertion";
  gui::expect_screenshot(s.program().frame(), L"toolbar_and_toolbox");
  gui::expect_screenshot(box, L"toolbox");

  // The status line speaks of the toolbox while it is active and while its system menu is open.
  PostMessageW(box, WM_ACTIVATE, WA_ACTIVE, 0);
  s.program().idle();
  EXPECT_EQ(s.status_text(), L"Press F1 for Toolbox help");
  PostMessageW(box, WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP | MF_SYSMENU), 1);
  s.program().idle();
  EXPECT_EQ(s.status_text(), L"Move or close Toolbox");
  PostMessageW(box, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  s.program().idle();
  EXPECT_EQ(s.status_text(), L"Press F1 for Toolbox help") << "the closed menu gives the status line back";

  // Moved, then closed by its system menu.
  SetWindowPos(box, nullptr, 300, 250, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  s.program().idle();
  PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(box); }, 10000)) << "the toolbox stayed";
  s.program().idle();
  EXPECT_FALSE(s.checked(CMD_TOOLBOX));

  box = s.open_toolbox();
  ASSERT_NE(box, nullptr) << "not reopened";
  r = ToolbarSession::rect(box);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 250);
  EXPECT_TRUE(s.checked(CMD_TOOLBOX));
  // 7702 while it is open closes it.
  s.command(CMD_TOOLBOX);
  EXPECT_TRUE(gui::wait_until([&] { return !IsWindow(box); }, 10000));
  EXPECT_FALSE(s.checked(CMD_TOOLBOX));
}

// The progress dialog of the program's running print job, or null.
HWND print_progress(const Program& program) {
  for (HWND w : gui::process_windows(program.process_id(), L"#32770"))
    if (IsWindowVisible(w) && GetDlgItem(w, IDC_PROGRESS_LINE3)) return w;
  return nullptr;
}

TEST(GuiToolbar, TheToolboxClosedDuringAPrintJobIsClosedForTheFrameToo) {
  if (!gui::expect_test_printer("GuiToolbar.TheToolboxClosedDuringAPrintJobIsClosedForTheFrameToo")) return;
  ToolbarSession s;
  // The job's document stays open for four seconds after its last page.
  ASSERT_TRUE(s.start("PrintDelay=4\r\n"));
  HWND box = s.open_toolbox();
  ASSERT_NE(box, nullptr);
  SetWindowPos(box, nullptr, 280, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  s.program().idle();
  const std::vector<std::wstring> before = gui::print_job_files();
  s.program().post_command(CMD_PRINT);
  HWND dialog = s.program().wait_window(L"#32770", L"Print", 10000);
  ASSERT_NE(dialog, nullptr) << "no Print dialog";
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  ASSERT_TRUE(gui::wait_until([&] { return print_progress(s.program()) != nullptr; }, 15000)) << "no job runs";

  // The frame and the tool windows are off while the job runs, so the user cannot close the
  // toolbox; a WM_CLOSE from outside (another program, the system) still does, and the library
  // destroys it whatever the frame makes of the close.
  EXPECT_FALSE(IsWindowEnabled(box)) << "the toolbox stayed usable during the job";
  PostMessageW(box, WM_CLOSE, 0, 0);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(box); }, 10000)) << "the toolbox stayed";
  Sleep(300);
  ASSERT_NE(print_progress(s.program()), nullptr) << "the job ended before the close was seen";
  EXPECT_FALSE(s.checked(CMD_TOOLBOX)) << "the close was lost: 7702 still says open";
  gui::expect_screenshot(s.program().frame(), L"toolbox_closed_during_print");

  ASSERT_FALSE(gui::wait_print_job(before, "TOOLS.CPP", 30000).empty()) << "the job did not come";
  ASSERT_TRUE(gui::wait_until([&] { return print_progress(s.program()) == nullptr; }, 15000));
  s.program().idle();
  // 7702 opens it again, where it was closed.
  box = s.open_toolbox();
  ASSERT_NE(box, nullptr) << "the toolbox cannot be opened again";
  const RECT r = ToolbarSession::rect(box);
  EXPECT_EQ(r.left, 280);
  EXPECT_EQ(r.top, 260);
  EXPECT_TRUE(s.checked(CMD_TOOLBOX));
}

TEST(GuiToolbar, AHeldButtonShowsItsPromptUntilItIsLetGo) {
  ToolbarSession s;
  ASSERT_TRUE(s.start());
  HWND bar = s.toolbar();
  ASSERT_NE(bar, nullptr);
  const std::wstring before = s.status_text();
  // New is the first button, 8 pixels from the bar's left edge.
  const int x = 8 + 11, y = 14;
  s.mouse(bar, WM_LBUTTONDOWN, x, y);
  EXPECT_EQ(s.status_text(), L"Create a new structure diagram");
  EXPECT_EQ(ToolbarSession::state(bar, CMD_NEW) & BTNSTATE_PRESSED, BTNSTATE_PRESSED);
  gui::expect_screenshot(s.program().frame(), L"toolbar_held_button");
  // Dragged off below the buttons and let go there: no click, the status line comes back.
  s.mouse(bar, WM_MOUSEMOVE, x, 27);
  s.mouse(bar, WM_LBUTTONUP, x, 27);
  EXPECT_EQ(s.status_text(), before);
  EXPECT_EQ(ToolbarSession::state(bar, CMD_NEW) & BTNSTATE_PRESSED, 0);
  EXPECT_TRUE(s.program().open_boxes().empty()) << "New did not run";
}

TEST(GuiToolbar, AToolboxClickChoosesTheConstructToInsert) {
  ToolbarSession s;
  ASSERT_TRUE(s.start());
  HWND box = s.open_toolbox();
  ASSERT_NE(box, nullptr);
  // The statement of the declarations is selected, 15 pixels above the window's centre.
  gui::post_click(s.program().active_diagram_window(), 0, -15);
  s.program().idle();
  // Insert statement is the second button of the first column: cell (2, 23)-(26, 47).
  s.mouse(box, WM_LBUTTONDOWN, 13, 34);
  EXPECT_EQ(s.status_text(), L"Insert statement") << "the held button's prompt";
  s.mouse(box, WM_LBUTTONUP, 13, 34);
  EXPECT_EQ(ToolbarSession::state(box, CMD_INSERT_STATEMENT) & BTNSTATE_CHECKED, BTNSTATE_CHECKED);
  EXPECT_EQ(ToolbarSession::state(box, CMD_QUIT_INSERT_MODE) & BTNSTATE_CHECKED, 0);
  EXPECT_NE(s.status_text().find(L"insertion point"), std::wstring::npos) << gui::narrow(s.status_text());
  gui::expect_screenshot(s.program().frame(), L"toolbox_insertion");
  // Esc ends the insertion: "quit insert mode" is the chosen button again.
  s.command(CMD_QUIT_INSERT_MODE);
  EXPECT_EQ(s.status_text().find(L"insertion point"), std::wstring::npos);
  EXPECT_EQ(ToolbarSession::state(box, CMD_QUIT_INSERT_MODE) & BTNSTATE_CHECKED, BTNSTATE_CHECKED);
  EXPECT_EQ(ToolbarSession::state(box, CMD_INSERT_STATEMENT) & BTNSTATE_CHECKED, 0);

  // Any mouse button pressed on the toolbar, even beside its buttons, ends an insertion.
  s.mouse(box, WM_LBUTTONDOWN, 13, 34);
  s.mouse(box, WM_LBUTTONUP, 13, 34);
  ASSERT_NE(s.status_text().find(L"insertion point"), std::wstring::npos);
  RECT bar;
  GetClientRect(s.toolbar(), &bar);
  PostMessageW(s.toolbar(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(bar.right - 4, 14));
  PostMessageW(s.toolbar(), WM_RBUTTONUP, 0, MAKELPARAM(bar.right - 4, 14));
  s.program().idle();
  EXPECT_EQ(s.status_text().find(L"insertion point"), std::wstring::npos) << gui::narrow(s.status_text());
  EXPECT_EQ(ToolbarSession::state(box, CMD_QUIT_INSERT_MODE) & BTNSTATE_CHECKED, BTNSTATE_CHECKED);
}

TEST(GuiToolbar, TheBarsAreSavedWithTheSettingsAndComeBackAtTheNextStart) {
  ToolbarSession s;
  ASSERT_TRUE(s.start());
  HWND box = s.open_toolbox();
  ASSERT_NE(box, nullptr);
  SetWindowPos(box, nullptr, 320, 240, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  s.program().idle();
  const RECT placed = ToolbarSession::rect(box);
  s.command(CMD_TOOLBAR);
  ASSERT_TRUE(s.save_settings());
  EXPECT_EQ(gui::profile_value(s.ini(), "Settings", "ToolBar"), "no");
  const std::string expected = "yes," + std::to_string(placed.left) + "," + std::to_string(placed.top) + "," +
                               std::to_string(placed.right) + "," + std::to_string(placed.bottom);
  EXPECT_EQ(gui::profile_value(s.ini(), "Settings", "ToolBox"), expected);
  s.stop();

  ToolbarSession again;
  again.write_settings("ToolBar=no\r\nToolBox=" + expected + "\r\n");
  ASSERT_TRUE(again.start());
  ASSERT_TRUE(gui::wait_until([&] { return again.toolbox() != nullptr; }, 10000)) << "the toolbox was not reopened";
  const RECT r = ToolbarSession::rect(again.toolbox());
  EXPECT_EQ(r.left, 320);
  EXPECT_EQ(r.top, 240);
  EXPECT_TRUE(again.checked(CMD_TOOLBOX));
  ASSERT_NE(again.toolbar(), nullptr);
  EXPECT_FALSE(IsWindowVisible(again.toolbar()));
  EXPECT_FALSE(again.checked(CMD_TOOLBAR));
  EXPECT_EQ(again.mdi_top(), 0);
}

TEST(GuiToolbar, WithoutTheLibraryTheProgramRunsWithMenusOnly) {
  TempFolder install(L"zent-notb-");
  const std::wstring exe = install.at(L"ZENT-CPP.EXE");
  ASSERT_TRUE(CopyFileW(gui::program_path().c_str(), exe.c_str(), FALSE));
  CopyFileW((gui::bin_folder() + L"stdnew.JAV").c_str(), install.at(L"stdnew.JAV").c_str(), FALSE);
  ASSERT_FALSE(gui::file_exists(install.at(L"ZENT-TB.DLL")));
  ToolbarSession s;
  ASSERT_TRUE(s.start("", exe));
  EXPECT_TRUE(s.program().open_boxes().empty()) << "the missing library is no error";
  EXPECT_EQ(s.toolbar(), nullptr);
  EXPECT_TRUE(s.grayed(CMD_TOOLBAR));
  EXPECT_TRUE(s.grayed(CMD_TOOLBOX));
  EXPECT_EQ(s.mdi_top(), 0);
  s.command(CMD_TOOLBOX);
  EXPECT_EQ(s.toolbox(), nullptr);
  gui::expect_screenshot(s.program().frame(), L"toolbar_library_missing");
}

}  // namespace
}  // namespace zent
