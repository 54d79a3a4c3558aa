// The Result file window in the real program: reopened at start-up where the settings file
// left it, showing the result file it names; typing changes nothing; Enter or a double click
// on a line number goes to that source line of the open diagram; closing and reopening puts
// the caret back; 2270 toggles it with its menu item checked; a modal dialog disables it; a
// result file longer than the window holds shows 20630; with screenshots.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/resources/result_window_ids.h"
#include "app/tests/gui_support.h"
#include "render/tests/key_input_win.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_RESULT_FILE = 2270;
constexpr unsigned CMD_VIEW_TOP = 6200;
constexpr unsigned CMD_VIEW_LINE = 6300;
constexpr unsigned CMD_SAVE_SETTINGS = 7600;
constexpr unsigned CMD_RELOAD = 1000;  // what the end of a program run sends the window

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/resultwin/" + name);
}

const char kListing[] =
    "RESULT.CPP(3): warning: c is never used\r\n"
    "RESULT.CPP(12): error: d is never used\r\n"
    "2 messages\r\n";

// Whether the user sees `window` at its middle (nothing of the program lies over it there).
bool seen_at_middle(HWND window) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return false;
  HWND hit = WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  return hit && GetAncestor(hit, GA_ROOT) == window;
}

// The window's rectangle on the screen as the settings file writes it.
std::string window_rect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

class ResultSession {
 public:
  bool start() {
    const std::wstring ini = dir_.at(L"ZENT.INI");
    const std::wstring source = dir_.at(L"RESULT.CPP");
    if (!gui::copy_test_file(data_file("RESULT.CPP"), source)) return false;
    // The listing as the compiler left it: LF line ends.
    if (!gui::copy_test_file(data_file("RESULT.LST"), listing())) return false;
    gui::write_file(ini, "[Settings]\r\nFtAvailable=no\r\nSegInSepWnd=no\r\nResultFile=" + gui::narrow(listing()) +
                             "\r\nResult=yes,560,470,1020,750\r\n");
    return program_.start(L"-i=\"" + ini + L"\" \"" + source + L"\"", dir_.path());
  }
  ~ResultSession() {
    if (!program_.running()) return;
    for (HWND box : program_.open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program_.exit_or_kill();
  }
  Program& program() { return program_; }
  std::wstring listing() const { return dir_.at(L"RESULT.LST"); }

  // The Result file window: a dialog of the program that holds edit 71 and no OK button.
  HWND window() const {
    for (HWND w : gui::process_windows(program_.process_id(), L"#32770"))
      if (IsWindowVisible(w) && GetDlgItem(w, IDC_RESULT_TEXT) && !GetDlgItem(w, IDOK)) return w;
    return nullptr;
  }
  HWND text() const { return window() ? GetDlgItem(window(), IDC_RESULT_TEXT) : nullptr; }
  // The text as the control holds it (asked by message: another process's edit control).
  std::string shown() const {
    return window() ? gui::narrow(gui::control_text(window(), IDC_RESULT_TEXT)) : std::string();
  }
  bool toggle() {
    const bool was_open = window() != nullptr;
    program_.post_command(CMD_RESULT_FILE);
    return gui::wait_until([&] { return (window() != nullptr) != was_open; }, 10000) && program_.idle();
  }
  // The caret (an empty selection) at `column` of `line`, as a click there leaves it.
  void put_caret(int line, int column) {
    HWND edit = text();
    const LRESULT start = SendMessageA(edit, EM_LINEINDEX, line, 0);
    SendMessageA(edit, EM_SETSEL, start + column, start + column);
  }
  DWORD caret() const {
    DWORD start = 0, end = 0;
    SendMessageA(text(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return start;
  }
  // The window active with its text focused, as a click into it leaves it, then the key.
  void type_into_window(std::initializer_list<WORD> modifiers, WORD key) {
    HWND w = window();
    SetForegroundWindow(w);
    gui::wait_until([&] { return GetForegroundWindow() == w; }, 5000);
    test::send_key_chord(modifiers, key);
    program_.idle();
  }
  std::string diagram_title() const { return gui::narrow(gui::window_text(program_.active_diagram_window())); }
  // The text edited in place in the diagram window (its field 71), "" when none is.
  std::string edited_text() const {
    HWND diagram = program_.active_diagram_window();
    HWND field = diagram ? GetDlgItem(diagram, 71) : nullptr;
    return field && IsWindowVisible(field) ? gui::narrow(gui::control_text(diagram, 71)) : std::string();
  }
  // Back at the top segment with nothing edited, and the window open. The frame is brought
  // forward last, as a click on it does: true when the window is seen over it afterwards.
  bool reset() {
    for (HWND box : program_.open_boxes())
      if (box != window()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program_.idle();
    SetForegroundWindow(program_.frame());
    program_.press_key(VK_ESCAPE);
    program_.idle();
    while (program_.diagram_windows().size() > 1) {
      SendMessageTimeoutW(program_.mdi_client(), WM_MDIDESTROY,
                          reinterpret_cast<WPARAM>(program_.diagram_windows().back()), 0, SMTO_NORMAL, 10000,
                          nullptr);
      program_.idle();
    }
    if (program_.item_enabled(CMD_VIEW_TOP)) program_.press_key(VK_HOME, {VK_MENU});
    if (!window()) toggle();
    return raise_frame_and_see_window();
  }
  // The frame brought forward from outside (it may be active already, then no activation
  // comes): the window is put back above it.
  bool raise_frame_and_see_window() {
    SetForegroundWindow(program_.frame());
    program_.idle();
    return gui::wait_until([&] { return seen_at_middle(window()); }, 2000);
  }

 private:
  TempFolder dir_{L"zent-result-"};
  Program program_;
};

class ResultWindowProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = new ResultSession;
    started_ = session_->start();
    if (started_) {
      // The window comes up from the settings' Result key after start-up.
      gui::wait_until([] { return session_->window() != nullptr; }, 10000);
      session_->program().idle();
      // It stands over the frame once the frame has come up, and the diagram window keeps the
      // keyboard.
      seen_at_start_ = gui::wait_until([] { return seen_at_middle(session_->window()); }, 3000);
      foreground_at_start_ = GetForegroundWindow() == session_->window();
    }
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(started_) << "the program did not start";
    const bool seen = s().reset();
    ASSERT_NE(s().window(), nullptr);
    EXPECT_TRUE(seen) << "hidden behind the frame after the frame was brought forward";
  }
  ResultSession& s() { return *session_; }

  static ResultSession* session_;
  static bool started_;
  static bool seen_at_start_;
  static bool foreground_at_start_;
};

ResultSession* ResultWindowProgram::session_ = nullptr;
bool ResultWindowProgram::started_ = false;
bool ResultWindowProgram::seen_at_start_ = false;
bool ResultWindowProgram::foreground_at_start_ = true;

TEST_F(ResultWindowProgram, ComesUpAtStartWhereItWasWithTheResultFile) {
  Program& p = s().program();
  HWND w = s().window();
  EXPECT_EQ(window_rect(w), "560,470,1020,750");
  EXPECT_EQ(gui::narrow(gui::window_text(w)), "zuzared - " + gui::narrow(s().listing()));
  EXPECT_EQ(s().shown(), kListing) << "LF line ends come out as lines";
  EXPECT_TRUE(p.menu_state(CMD_RESULT_FILE) & MF_CHECKED);
  // The edit control fills the window.
  RECT client{}, edit{};
  GetClientRect(w, &client);
  GetWindowRect(s().text(), &edit);
  EXPECT_EQ(edit.right - edit.left, client.right);
  EXPECT_EQ(edit.bottom - edit.top, client.bottom);
  EXPECT_FALSE(foreground_at_start_);
  EXPECT_TRUE(seen_at_start_) << "hidden behind the frame after start-up";
  gui::expect_screenshot(p.frame(), L"result_window_at_start");
  gui::expect_screenshot(w, L"result_window_alone");
}

TEST_F(ResultWindowProgram, TypingChangesNothing) {
  s().put_caret(1, 5);
  // Letters, Backspace, Delete, Enter on a line without a number in the diagram's range,
  // and pasting over a selection.
  const char clip[] = "pasted";
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof clip);
    if (block) {
      memcpy(GlobalLock(block), clip, sizeof clip);
      GlobalUnlock(block);
      SetClipboardData(CF_TEXT, block);
    }
    CloseClipboard();
  }
  s().type_into_window({}, 'X');
  s().type_into_window({VK_SHIFT}, 'Y');
  s().type_into_window({}, VK_BACK);
  s().type_into_window({}, VK_DELETE);
  s().type_into_window({VK_CONTROL}, 'V');
  s().type_into_window({VK_SHIFT}, VK_INSERT);
  s().type_into_window({VK_CONTROL}, 'X');
  EXPECT_EQ(s().shown(), kListing);
  // The keys did reach the text: End moves the caret to the end of its line.
  s().type_into_window({}, VK_END);
  HWND edit = s().text();
  EXPECT_EQ(s().caret(), static_cast<DWORD>(SendMessageA(edit, EM_LINEINDEX, 1, 0) +
                                            SendMessageA(edit, EM_LINELENGTH, SendMessageA(edit, EM_LINEINDEX, 1, 0), 0)));
  // A line can be copied out of the listing.
  const LRESULT third = SendMessageA(edit, EM_LINEINDEX, 2, 0);
  SendMessageA(edit, EM_SETSEL, third, third + 10);
  s().type_into_window({VK_CONTROL}, 'C');
  std::string copied;
  if (OpenClipboard(nullptr)) {
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
      if (const char* text = static_cast<const char*>(GlobalLock(data))) copied = text;
      GlobalUnlock(data);
    }
    CloseClipboard();
  }
  EXPECT_EQ(copied, "2 messages") << "Ctrl+C copies the selection";
}

TEST_F(ResultWindowProgram, EnterOnALineNumberGoesToThatLineOfTheDiagram) {
  const std::string top = s().diagram_title();
  // Just after the digits of "RESULT.CPP(12)": line 12 lies in main.
  s().put_caret(1, 13);
  s().type_into_window({}, VK_RETURN);
  EXPECT_NE(s().diagram_title(), top) << "main's segment is shown";
  EXPECT_EQ(s().edited_text(), "int d = 4;") << "line 12's statement is edited in place";
  EXPECT_TRUE(s().program().item_enabled(CMD_VIEW_TOP));
  EXPECT_EQ(s().shown(), kListing) << "Enter puts no line end into the text";
  // The frame took the activation: the window stays over it for the next line.
  EXPECT_TRUE(gui::wait_until([&] { return seen_at_middle(s().window()); }, 3000));
  gui::expect_screenshot(s().program().frame(), L"result_window_enter_line_12");
}

TEST_F(ResultWindowProgram, StaysAboveTheActiveFrameBroughtForward) {
  Program& p = s().program();
  ASSERT_EQ(GetForegroundWindow(), p.frame());
  // As a click on the frame's caption brings it forward: already active, it gets no activation.
  SetWindowPos(p.frame(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  p.idle();
  EXPECT_TRUE(gui::wait_until([&] { return seen_at_middle(s().window()); }, 2000));
  EXPECT_EQ(GetForegroundWindow(), p.frame()) << "the window does not take the activation";
  gui::expect_screenshot(p.frame(), L"result_window_over_frame_brought_forward");
}

// A double click at character `index` of the window's text, as the mouse gives it.
void double_click_at(ResultSession& session, LRESULT index) {
  HWND edit = session.text();
  const LRESULT point = SendMessageA(edit, EM_POSFROMCHAR, index, 0);
  const LPARAM at = MAKELPARAM(LOWORD(point) + 2, HIWORD(point) + 4);
  PostMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(edit, WM_LBUTTONUP, 0, at);
  PostMessageW(edit, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(edit, WM_LBUTTONUP, 0, at);
  session.program().idle();
}

TEST_F(ResultWindowProgram, ADoubleClickOnALineNumberGoesThereAndWordsGoNowhere) {
  const std::string top = s().diagram_title();
  // A double click on "error" of the second line: no digits there, the window stays.
  HWND edit = s().text();
  const LRESULT error_at = SendMessageA(edit, EM_LINEINDEX, 1, 0) + 17;
  const LRESULT digits_at = SendMessageA(edit, EM_LINEINDEX, 1, 0) + 12;
  auto double_click = [&](LRESULT index) { double_click_at(s(), index); };
  double_click(error_at);
  EXPECT_EQ(s().diagram_title(), top);
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, end) << "the double click selects no word";
  double_click(digits_at);
  EXPECT_NE(s().diagram_title(), top);
}

TEST_F(ResultWindowProgram, CtrlHeldOpensTheLineInANewWindow) {
  Program& p = s().program();
  const std::string top = s().diagram_title();
  HWND edit = s().text();
  const LRESULT digits_at = SendMessageA(edit, EM_LINEINDEX, 1, 0) + 12;
  // Ctrl goes down as the user presses it, the double click comes while it is held.
  SetForegroundWindow(s().window());
  gui::wait_until([&] { return GetForegroundWindow() == s().window(); }, 5000);
  INPUT key = {};
  key.type = INPUT_KEYBOARD;
  key.ki.wVk = VK_CONTROL;
  SendInput(1, &key, sizeof key);
  p.idle();
  double_click_at(s(), digits_at);
  key.ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(1, &key, sizeof key);
  p.idle();
  ASSERT_EQ(p.diagram_windows().size(), 2u) << "SegInSepWnd=no: Ctrl alone asks for a new window";
  EXPECT_NE(s().diagram_title(), top);
}

TEST_F(ResultWindowProgram, CloseAndReopenKeepTheCaretAnd2270TogglesTheCheckedItem) {
  Program& p = s().program();
  s().put_caret(1, 7);
  const DWORD caret = s().caret();
  ASSERT_TRUE(s().toggle());
  EXPECT_EQ(s().window(), nullptr);
  EXPECT_FALSE(p.menu_state(CMD_RESULT_FILE) & MF_CHECKED);
  ASSERT_TRUE(s().toggle());
  ASSERT_NE(s().window(), nullptr);
  EXPECT_TRUE(p.menu_state(CMD_RESULT_FILE) & MF_CHECKED);
  EXPECT_EQ(s().caret(), caret);
  EXPECT_TRUE(seen_at_middle(s().window()));
  // Ctrl+E inside the window closes it as the menu does.
  s().type_into_window({VK_CONTROL}, 'E');
  EXPECT_TRUE(gui::wait_until([&] { return s().window() == nullptr; }, 10000));
  p.idle();
  EXPECT_FALSE(p.menu_state(CMD_RESULT_FILE) & MF_CHECKED);
}

TEST_F(ResultWindowProgram, AModalDialogDisablesItUntilItIsClosed) {
  Program& p = s().program();
  p.post_command(CMD_VIEW_LINE);
  HWND dialog = p.wait_window(L"#32770", L"View", 10000);
  ASSERT_NE(dialog, nullptr);
  p.idle();
  EXPECT_FALSE(IsWindowEnabled(s().window()));
  // Moved over the window, the dialog stays over it: the keeping above the frame leaves a
  // disabled window where it is.
  RECT r{};
  GetWindowRect(s().window(), &r);
  SetWindowPos(dialog, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  p.idle();
  Sleep(1000);
  EXPECT_TRUE(seen_at_middle(dialog)) << "the window came over the modal dialog";
  SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0, SMTO_NORMAL, 10000, nullptr);
  p.idle();
  EXPECT_TRUE(IsWindowEnabled(s().window()));
}

TEST_F(ResultWindowProgram, ANewRunsResultStartsAtTheTopAndOneTooLongShows20630) {
  Program& p = s().program();
  s().put_caret(2, 3);
  // The run's end: the file anew, then the reload it sends the window.
  std::string longer;
  for (int i = 0; i < 1100; ++i) longer += "RESULT.CPP(12): error: d is never\n";  // 38 400 bytes
  ASSERT_TRUE(gui::write_file(s().listing(), longer));
  PostMessageW(s().window(), WM_COMMAND, CMD_RELOAD, 0);
  HWND box = p.wait_box(L"cannot be displayed completly");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(gui::box_text(box).find(s().listing()), std::wstring::npos) << "the box names the file";
  // The window holds its text in a buffer of its own: while the box is up it shows (and
  // repaints) the new text.
  EXPECT_EQ(s().shown().size(), 29998u);
  gui::expect_screenshot(p.frame(), L"result_window_too_long");
  EXPECT_TRUE(p.answer(box, IDOK));
  const std::string text = s().shown();
  EXPECT_EQ(text.size(), 29998u);
  EXPECT_EQ(text.compare(0, 35, "RESULT.CPP(12): error: d is never\r\n"), 0);
  EXPECT_EQ(s().caret(), 0u) << "a new result starts at the top";
  // The listing of the suite's start again, reloaded without a message.
  ASSERT_TRUE(gui::copy_test_file(data_file("RESULT.LST"), s().listing()));
  SendMessageTimeoutW(s().window(), WM_COMMAND, CMD_RELOAD, 0, SMTO_NORMAL, 10000, nullptr);
  p.idle();
  EXPECT_EQ(p.wait_box(L"cannot be displayed completly", 500), nullptr);
  EXPECT_EQ(s().shown(), kListing);
}

}  // namespace
}  // namespace zent

namespace zent {
namespace {

// --- A start without a result file ---------------------------------------------------------------

// "Result=yes" without a rectangle and no ResultFile: the window opens at its own place with an
// empty text and the caption of its resource; where it is moved to, Save settings writes.
TEST(ResultWindowWithoutFile, OpensEmptyAtItsOwnPlaceAndSaveSettingsKeepsWhereItWasMoved) {
  TempFolder dir(L"zent-result-empty-");
  const std::wstring ini = dir.at(L"ZENT.INI");
  const std::wstring source = dir.at(L"RESULT.CPP");
  ASSERT_TRUE(gui::copy_test_file(data_file("RESULT.CPP"), source));
  gui::write_file(ini, "[Settings]\r\nFtAvailable=no\r\nSegInSepWnd=no\r\nResult=yes\r\n");
  Program p;
  ASSERT_TRUE(p.start(L"-i=\"" + ini + L"\" \"" + source + L"\"", dir.path()));
  HWND w = p.wait_window(L"#32770", L"Result file", 10000);
  ASSERT_NE(w, nullptr);
  p.idle();
  EXPECT_EQ(gui::narrow(gui::window_text(w)), "Result file");
  EXPECT_EQ(gui::control_text(w, IDC_RESULT_TEXT), L"");
  EXPECT_EQ(window_rect(w), "250,192,640,410");

  SetWindowPos(w, nullptr, 100, 120, 500, 300, SWP_NOZORDER | SWP_NOACTIVATE);
  p.idle();
  p.post_command(CMD_SAVE_SETTINGS);
  HWND dialog = p.wait_window(L"#32770", L"Save settings", 10000);
  ASSERT_NE(dialog, nullptr);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000));
  p.idle();
  EXPECT_EQ(gui::profile_value(ini, "Settings", "Result"), "yes,100,120,600,420");
  p.exit_or_kill();
}

}  // namespace
}  // namespace zent
