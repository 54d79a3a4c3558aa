// The View commands in the real program: Down, Up and Top by Alt+PgDn, Alt+PgUp and Alt+Home
// with Up and Top gray at the top, the Line dialog with its OK gray while the number is not
// one of the diagram's lines, going to a line, the message of a diagram without line
// numbers, and a double click on a call showing its function; with screenshots.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tests/diagram_fixture_win.h"
#include "app/tests/gui_support.h"
#include "render/tests/screen_capture_win.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_NEW = 2200;
constexpr unsigned CMD_VIEW_DOWN = 6000;
constexpr unsigned CMD_VIEW_UP = 6100;
constexpr unsigned CMD_VIEW_TOP = 6200;
constexpr unsigned CMD_VIEW_LINE = 6300;
// Window commands of Ctrl+Home and Down (sent to the diagram window).
constexpr unsigned NAV_SEGMENT_FIRST = 252;
constexpr unsigned NAV_NEXT = 256;
constexpr int kLineField = 71;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/viewcmd/" + name);
}

// A statement construct in place of the placeholder at `role`.
void put_header(Construct* c, const char* text) {
  Construct* old = get_child(c, ROLE_HEADER);
  set_child(new_statement(text), c, ROLE_HEADER);
  free_construct_list(nullptr, old);
}

// A diagram file with a call of "helper" in the top segment and the function "helper" in a
// segment of its own below: top { call helper(1);, segment { function helper (int x) } }.
bool write_call_diagram(const std::wstring& path) {
  Construct* call = create_construct(nullptr, 3730);
  Construct* function = create_construct(nullptr, 3740);
  if (!call || !function) return false;
  put_header(call, "helper(1);");
  put_header(function, "helper (int x)");
  Construct* inner = wrap_in_segment(function, false);
  call->next = inner;
  Construct* top = wrap_in_segment(call, true);
  if (!inner || !top) return false;
  return gui::write_diagram_fixture(path, top);
}

// A client point of what turned much darker between two pictures of the frame (a
// selection's highlight): just inside its top left corner, where a construct's own frame
// lies and not a text inside it; (-1, -1) when nothing did.
POINT changed_to_dark(HWND frame, HWND diagram, const ScreenPicture& before, const ScreenPicture& after) {
  RECT frame_rect;
  GetWindowRect(frame, &frame_rect);
  POINT origin{0, 0};
  ClientToScreen(diagram, &origin);
  RECT client;
  GetClientRect(diagram, &client);
  const int ox = origin.x - frame_rect.left, oy = origin.y - frame_rect.top;
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  auto brightness = [](const ScreenPicture& p, int x, int y) {
    const std::uint8_t* px = &p.bgr[static_cast<std::size_t>(y) * p.stride + 3 * x];
    return px[0] + px[1] + px[2];
  };
  for (int y = oy; y < oy + client.bottom && y < after.height && y < before.height; ++y)
    for (int x = ox; x < ox + client.right && x < after.width && x < before.width; ++x)
      if (brightness(before, x, y) - brightness(after, x, y) > 300) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return POINT{-1, -1};
  return POINT{left + 2 - ox, top + 3 - oy};
}

class ViewSession {
 public:
  // The program on a copy of `name` (a fixture, or a file made by `make`).
  bool start(const wchar_t* name, bool (*make)(const std::wstring&) = nullptr) {
    const std::wstring ini = dir_.at(L"ZENT.INI");
    gui::write_file(ini, "[Settings]\r\nFtAvailable=no\r\nSegInSepWnd=no\r\n");
    const std::wstring path = dir_.at(name);
    if (make) {
      if (!make(path)) return false;
    } else {
      if (!gui::copy_test_file(data_file(gui::narrow(name).c_str()), path)) return false;
    }
    return program_.start(L"-i=\"" + ini + L"\" \"" + path + L"\"", dir_.path());
  }
  ~ViewSession() {
    if (!program_.running()) return;
    for (HWND box : program_.open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program_.exit_or_kill();
  }

  Program& program() { return program_; }
  HWND diagram() const { return program_.active_diagram_window(); }
  std::string title() const { return gui::narrow(gui::window_text(diagram())); }
  bool enabled(unsigned id) const {
    return program_.item_enabled(id);
  }
  void key(WORD vk, std::initializer_list<WORD> modifiers = {}) {
    program_.press_key(vk, modifiers);
    program_.idle();
  }
  void navigate(unsigned id) {
    SendMessageTimeoutW(diagram(), WM_COMMAND, MAKEWPARAM(id, 1), 0, SMTO_NORMAL, 10000, nullptr);
    program_.idle();
  }
  void screenshot(const wchar_t* name) {
    gui::expect_screenshot(program_.frame(), name);
  }
  // The Line dialog opened by Alt+#, as the keyboard gives it.
  HWND open_line_dialog() {
    program_.post_command(CMD_VIEW_LINE);
    return program_.wait_window(L"#32770", L"View", 10000);
  }
  // What the text of a field is set to, and the dialog told, as typing does.
  static void type_into(HWND dialog, const char* text) {
    HWND field = GetDlgItem(dialog, kLineField);
    SendMessageTimeoutA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, nullptr);
  }
  static bool ok_enabled(HWND dialog) { return IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE; }

 private:
  TempFolder dir_{L"zent-view-"};
  Program program_;
};

// --- Segments and lines: one program on the fixture source -------------------------------------

class ViewCommandsProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = new ViewSession;
    started_ = session_->start(L"VIEW.CPP");
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(started_) << "the program did not start";
    // Every case begins at the top segment.
    if (s().enabled(CMD_VIEW_TOP)) s().key(VK_HOME, {VK_MENU});
  }
  ViewSession& s() { return *session_; }

  static ViewSession* session_;
  static bool started_;
};

ViewSession* ViewCommandsProgram::session_ = nullptr;
bool ViewCommandsProgram::started_ = false;

TEST_F(ViewCommandsProgram, DownUpAndTopMoveTheWindowAndUpAndTopAreGrayAtTheTop) {
  const std::string top = s().title();
  EXPECT_FALSE(s().enabled(CMD_VIEW_UP));
  EXPECT_FALSE(s().enabled(CMD_VIEW_TOP));
  // Select main's segment (the second construct of the body) and go down into it.
  s().navigate(NAV_SEGMENT_FIRST);
  s().navigate(NAV_NEXT);
  EXPECT_TRUE(s().enabled(CMD_VIEW_DOWN));
  s().key(VK_NEXT, {VK_MENU});
  const std::string inner = s().title();
  EXPECT_NE(inner, top);
  EXPECT_TRUE(s().enabled(CMD_VIEW_UP));
  EXPECT_TRUE(s().enabled(CMD_VIEW_TOP));
  s().screenshot(L"view_down");
  s().key(VK_PRIOR, {VK_MENU});
  EXPECT_EQ(s().title(), top);
  EXPECT_FALSE(s().enabled(CMD_VIEW_UP));
  // The segment left is the one selected, so Down goes back in.
  EXPECT_TRUE(s().enabled(CMD_VIEW_DOWN));
  s().key(VK_NEXT, {VK_MENU});
  EXPECT_EQ(s().title(), inner);
  s().key(VK_HOME, {VK_MENU});
  EXPECT_EQ(s().title(), top);
  EXPECT_FALSE(s().enabled(CMD_VIEW_TOP));
}

TEST_F(ViewCommandsProgram, TheLineDialogKeepsOkGrayWhileTheNumberIsNoLineOfTheDiagram) {
  HWND dialog = s().open_line_dialog();
  ASSERT_NE(dialog, nullptr);
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"0", false}, {"32768", false}, {"99999", false}, {"7a", false}, {"abc", false},
               {"", false},  {"7", true},      {"32767", true}};
  for (const Case& c : cases) {
    ViewSession::type_into(dialog, c.text);
    EXPECT_EQ(ViewSession::ok_enabled(dialog), c.ok) << c.text;
  }
  ViewSession::type_into(dialog, "7");
  gui::save_screenshot(dialog, gui::screenshot_folder() + L"view_line_dialog.png");
  // OK goes to line 7, which lies in main: the window shows main's segment.
  const std::string top = s().title();
  SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                      reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)), SMTO_NORMAL, 10000, nullptr);
  s().program().idle();
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_NE(s().title(), top);
  EXPECT_TRUE(s().enabled(CMD_VIEW_UP));
  s().screenshot(L"view_go_to_line");
  // Next time the dialog opens with the number typed last, and Cancel changes nothing.
  const std::string inner = s().title();
  dialog = s().open_line_dialog();
  ASSERT_NE(dialog, nullptr);
  char text[16] = "";
  GetDlgItemTextA(dialog, kLineField, text, sizeof text);
  EXPECT_STREQ(text, "7");
  SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0, SMTO_NORMAL, 10000, nullptr);
  s().program().idle();
  EXPECT_EQ(s().title(), inner);
}

TEST_F(ViewCommandsProgram, ALineOfTheTopBodySelectsItThere) {
  // Line 2 is the second line of the statement at line 1: the window stays at the top and
  // Split is offered at the caret the line put there.
  HWND dialog = s().open_line_dialog();
  ASSERT_NE(dialog, nullptr);
  ViewSession::type_into(dialog, "2");
  const std::string top = s().title();
  SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                      reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)), SMTO_NORMAL, 10000, nullptr);
  s().program().idle();
  EXPECT_EQ(s().title(), top);
  EXPECT_TRUE(s().enabled(2320));  // a text is selected
}

TEST_F(ViewCommandsProgram, ADoubleClickOnASegmentShowsIt) {
  const std::string top = s().title();
  // Nothing selected (a click on empty space above the diagram), then the segment: what
  // darkens is its highlight.
  RECT client;
  GetClientRect(s().diagram(), &client);
  const LPARAM empty = MAKELPARAM(client.right / 2, 4);
  PostMessageW(s().diagram(), WM_LBUTTONDOWN, MK_LBUTTON, empty);
  PostMessageW(s().diagram(), WM_LBUTTONUP, 0, empty);
  s().program().idle();
  ScreenPicture before, after;
  ASSERT_TRUE(capture_window(s().program().frame(), &before));
  s().navigate(NAV_SEGMENT_FIRST);
  s().navigate(NAV_NEXT);
  ASSERT_TRUE(capture_window(s().program().frame(), &after));
  const POINT segment = changed_to_dark(s().program().frame(), s().diagram(), before, after);
  ASSERT_GE(segment.x, 0) << "the segment's highlight was not found";
  const LPARAM at = MAKELPARAM(segment.x, segment.y);
  PostMessageW(s().diagram(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(s().diagram(), WM_LBUTTONUP, 0, at);
  PostMessageW(s().diagram(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(s().diagram(), WM_LBUTTONUP, 0, at);
  s().program().idle();
  EXPECT_NE(s().title(), top);
  EXPECT_TRUE(s().enabled(CMD_VIEW_UP));
}

// --- A diagram without line numbers ---------------------------------------------------------------

TEST(ViewCommandsNewDiagram, LineSaysThatNoLineNumbersAreAssigned) {
  ViewSession s;
  ASSERT_TRUE(s.start(L"VIEW.CPP"));
  s.program().send_command(CMD_NEW);
  s.program().idle();
  s.program().post_command(CMD_VIEW_LINE);
  HWND box = s.program().wait_window(L"#32770", L"", 10000);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(gui::box_text(box).find(L"No line numbers assigned."), std::wstring::npos)
      << gui::narrow(gui::box_text(box));
  gui::save_screenshot(box, gui::screenshot_folder() + L"view_no_line_numbers.png");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  s.program().idle();
}

// --- A call ------------------------------------------------------------------------------------------

TEST(ViewCommandsCall, ADoubleClickOnACallShowsItsFunction) {
  ViewSession s;
  ASSERT_TRUE(s.start(L"CALL.JAV", write_call_diagram));
  const std::string top = s.title();
  // The call is the first construct of the top body: selected by Ctrl+Home, it is where
  // the highlight appears, and the double click goes there.
  ScreenPicture before, after;
  ASSERT_TRUE(capture_window(s.program().frame(), &before));
  s.navigate(NAV_SEGMENT_FIRST);
  ASSERT_TRUE(capture_window(s.program().frame(), &after));
  const POINT call = changed_to_dark(s.program().frame(), s.diagram(), before, after);
  ASSERT_GE(call.x, 0) << "the call's highlight was not found";
  const LPARAM at = MAKELPARAM(call.x, call.y);
  PostMessageW(s.diagram(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(s.diagram(), WM_LBUTTONUP, 0, at);
  PostMessageW(s.diagram(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(s.diagram(), WM_LBUTTONUP, 0, at);
  s.program().idle();
  EXPECT_TRUE(s.program().open_boxes().empty());
  EXPECT_NE(s.title(), top);
  EXPECT_TRUE(s.enabled(CMD_VIEW_UP));
  // The function is the selection: Down is not offered (it is no segment), Delete is.
  EXPECT_FALSE(s.enabled(CMD_VIEW_DOWN));
  EXPECT_TRUE(s.enabled(2365));
  s.screenshot(L"view_called_function");
}

}  // namespace
}  // namespace zent
