// The Overview and the Page preview in the real program: Ctrl+V opens the Overview with the
// visible part marked, dragging the mark scrolls the diagram window, Esc during a drag puts
// it back; the Page preview opens only with a printer (the display stands in), draws the page
// boundaries at the page width and every page step, selects with a double click and follows
// a new printer font; with screenshots.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/tests/gui_support.h"
#include "render/tests/screen_capture_win.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_OVERVIEW = 7500;
constexpr unsigned CMD_PAGE_PREVIEW = 7505;
constexpr unsigned CMD_PRINTER_FONT = 7450;
constexpr unsigned CMD_SCREEN_FONT = 7400;
constexpr unsigned CMD_DELETE = 2365;
constexpr unsigned CMD_EXIT = 2280;
constexpr int kFontSizeBox = 1138;
// The diagram window's command of Ctrl+Home: the first construct of the segment is selected.
constexpr unsigned kSelectFirstConstruct = 252;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/overview/" + name);
}

// The pixels of a picture in client coordinates of `window`, which the picture shows whole.
struct ClientPixels {
  const ScreenPicture* picture;
  int ox, oy, width, height;

  ClientPixels(HWND window, const ScreenPicture& p) : picture(&p) {
    RECT w;
    GetWindowRect(window, &w);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT client;
    GetClientRect(window, &client);
    ox = origin.x - w.left;
    oy = origin.y - w.top;
    width = client.right;
    height = client.bottom;
  }
  // The pixel's blue, green and red; null outside the picture.
  const std::uint8_t* at(int x, int y) const {
    if (x + ox >= picture->width || y + oy >= picture->height) return nullptr;
    return &picture->bgr[static_cast<std::size_t>(y + oy) * picture->stride + 3 * (x + ox)];
  }
  bool is(int x, int y, int r, int g, int b) const {
    const std::uint8_t* px = at(x, y);
    return px && px[2] == r && px[1] == g && px[0] == b;
  }
  // How many pixels of the client area `test` holds for.
  template <class Test>
  int count(Test test) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (const std::uint8_t* px = at(x, y); px && test(px)) ++n;
    return n;
  }
};

// The tool window above the frame it belongs to, as the screen shows it to the user (Wine's
// desktop may leave the frame above it once the frame was activated).
bool capture_tool(HWND window, ScreenPicture* picture) {
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return capture_window(window, picture);
}

// The bounding box of the pixels of one colour in the client area; left -1 when none.
RECT colour_box(HWND window, int r, int g, int b) {
  ScreenPicture picture;
  RECT box{-1, -1, -1, -1};
  if (!capture_tool(window, &picture)) return box;
  ClientPixels px(window, picture);
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x)
      if (px.is(x, y, r, g, b)) {
        if (box.left < 0 || x < box.left) box.left = x;
        if (box.top < 0 || y < box.top) box.top = y;
        box.right = std::max<LONG>(box.right, x);
        box.bottom = std::max<LONG>(box.bottom, y);
      }
  return box;
}

// The Overview's mark once it is drawn (the window may still be painting after a drag).
RECT current_mark(HWND overview) {
  RECT mark{-1, -1, -1, -1};
  gui::wait_until([&] { return (mark = colour_box(overview, 255, 0, 0)).left >= 0; }, 3000);
  return mark;
}

int differing_pixels(const ScreenPicture& a, const ScreenPicture& b) {
  if (a.width != b.width || a.height != b.height) return a.width * a.height;
  int n = 0;
  for (std::size_t i = 0; i + 2 < a.bgr.size(); i += 3)
    if (a.bgr[i] != b.bgr[i] || a.bgr[i + 1] != b.bgr[i + 1] || a.bgr[i + 2] != b.bgr[i + 2]) ++n;
  return n;
}

// Columns (or rows) of the client area that are mostly of one colour: the page boundaries.
std::vector<int> colour_lines(HWND window, int r, int g, int b, bool vertical) {
  ScreenPicture picture;
  std::vector<int> lines;
  if (!capture_tool(window, &picture)) return lines;
  ClientPixels px(window, picture);
  const int across = vertical ? px.width : px.height;
  const int along = vertical ? px.height : px.width;
  for (int i = 0; i < across; ++i) {
    int hits = 0;
    for (int j = 0; j < along; ++j)
      if (vertical ? px.is(i, j, r, g, b) : px.is(j, i, r, g, b)) ++hits;
    if (hits > along / 2) lines.push_back(i);
  }
  return lines;
}

class ToolSession {
 public:
  bool start(bool display_printer, const std::string& more_settings = "") {
    const std::wstring ini = dir_.at(L"ZENT.INI");
    std::string settings = "[Settings]\r\nFtAvailable=no\r\nSegInSepWnd=no\r\n" + more_settings;
    if (display_printer) settings += "[Test]\r\nDisplayPrinter=yes\r\n";
    gui::write_file(ini, settings);
    const std::wstring path = dir_.at(L"OVERVIEW.CPP");
    if (!gui::copy_test_file(data_file("OVERVIEW.CPP"), path)) return false;
    return program_.start(L"-i=\"" + ini + L"\" \"" + path + L"\"", dir_.path());
  }
  // Exit. A printer or font change marks the diagram changed, so the program asks whether
  // to save it: No; any other box is cancelled.
  ~ToolSession() {
    if (!program_.running()) return;
    for (HWND box : program_.open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program_.exit_or_kill();
  }

  Program& program() { return program_; }
  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  HWND diagram() const { return program_.active_diagram_window(); }
  // The tool window (a dialog titled as the frame), or null.
  HWND tool_window() const {
    const std::wstring title = gui::window_text(program_.frame());
    for (HWND w : program_.open_boxes())
      if (IsWindowVisible(w) && gui::window_text(w) == title) return w;
    return nullptr;
  }
  HWND open_tool(unsigned command) {
    program_.post_command(command);
    program_.idle();
    HWND found = nullptr;
    gui::wait_until([&] { return (found = tool_window()) != nullptr; }, 10000);
    program_.idle();
    return found;
  }
  bool checked(unsigned id) const { return (program_.menu_state(id) & MF_CHECKED) != 0; }
  // Presses the button at one client point of `window`, moves to another and lets go
  // there; the pointer itself stands where the button went down, as a user's would.
  void drag(HWND window, int x0, int y0, int x1, int y1) {
    POINT at{x0, y0};
    ClientToScreen(window, &at);
    SetCursorPos(at.x, at.y);
    program_.idle();
    post(window, WM_LBUTTONDOWN, MK_LBUTTON, x0, y0);
    post(window, WM_MOUSEMOVE, MK_LBUTTON, x1, y1);
    post(window, WM_LBUTTONUP, 0, x1, y1);
    program_.idle();
  }
  void post(HWND window, UINT message, WPARAM wparam, int x, int y) {
    PostMessageW(window, message, wparam, MAKELPARAM(x, y));
  }

 private:
  TempFolder dir_{L"zent-overview-"};
  Program program_;
};

// --- The Overview ----------------------------------------------------------------------------

class OverviewProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    session_ = new ToolSession;
    started_ = session_->start(false);
  }
  static void TearDownTestSuite() {
    delete session_;
    session_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(started_) << "the program did not start";
    // Every case starts with the Overview open and the diagram window at its top left.
    if (!s().tool_window()) s().open_tool(CMD_OVERVIEW);
    SendMessageTimeoutW(s().diagram(), WM_HSCROLL, SB_TOP, 0, SMTO_NORMAL, 5000, nullptr);
    SendMessageTimeoutW(s().diagram(), WM_VSCROLL, SB_TOP, 0, SMTO_NORMAL, 5000, nullptr);
    s().program().idle();
  }
  ToolSession& s() { return *session_; }

  static ToolSession* session_;
  static bool started_;
};

ToolSession* OverviewProgram::session_ = nullptr;
bool OverviewProgram::started_ = false;

TEST_F(OverviewProgram, CtrlVOpensItWithTheVisiblePartMarkedAndClosesItAgain) {
  HWND overview = s().tool_window();
  ASSERT_NE(overview, nullptr);
  EXPECT_TRUE(s().checked(CMD_OVERVIEW));
  // The diagram window shows the top-left part of a larger segment: the mark starts at the
  // Overview's top left and covers less than the whole window.
  RECT mark = current_mark(overview);
  RECT client;
  GetClientRect(overview, &client);
  ASSERT_GE(mark.left, 0) << "no rectangle drawn";
  EXPECT_LE(mark.left, 1);
  EXPECT_LE(mark.top, 1);
  EXPECT_LT(mark.right, client.right - 5);
  EXPECT_LT(mark.bottom, client.bottom - 5);
  gui::expect_screenshot(overview, L"overview_open");

  // Ctrl+V again closes it; the keys come from the diagram window, where the focus went back.
  SetForegroundWindow(s().program().frame());
  s().program().press_key('V', {VK_CONTROL});
  s().program().idle();
  EXPECT_TRUE(gui::wait_until([&] { return !IsWindow(overview); }, 5000));
  EXPECT_FALSE(s().checked(CMD_OVERVIEW));
  s().program().press_key('V', {VK_CONTROL});
  s().program().idle();
  EXPECT_TRUE(gui::wait_until([&] { return s().tool_window() != nullptr; }, 5000));
  EXPECT_TRUE(s().checked(CMD_OVERVIEW));
}

TEST_F(OverviewProgram, DraggingTheMarkScrollsTheDiagramWindow) {
  HWND overview = s().tool_window();
  ASSERT_NE(overview, nullptr);
  ScreenPicture before;
  ASSERT_TRUE(capture_window(s().diagram(), &before));
  RECT client;
  GetClientRect(overview, &client);
  const int x = client.right / 3, y = client.bottom / 3;
  s().drag(overview, 2, 2, x, y);
  // The mark now starts where it was let go and shows what the window shows: the window's
  // origin moved there, and its picture with it.
  RECT mark = current_mark(overview);
  EXPECT_NEAR(mark.left, x, 2);
  EXPECT_NEAR(mark.top, y, 2);
  ScreenPicture after;
  ASSERT_TRUE(capture_window(s().diagram(), &after));
  EXPECT_GT(differing_pixels(before, after), 1000);
  gui::expect_screenshot(s().program().frame(), L"overview_dragged");

  // Dragged beyond the bottom right, the window stops at the end of the segment: the mark
  // touches the Overview's far edges and stays inside.
  s().drag(overview, x + 1, y + 1, client.right + 50, client.bottom + 50);
  mark = current_mark(overview);
  EXPECT_GE(mark.right, client.right - 4);
  EXPECT_GE(mark.bottom, client.bottom - 4);
  EXPECT_GT(mark.left, x + 2);
  EXPECT_GT(mark.top, y + 2);
  gui::expect_screenshot(overview, L"overview_at_end");
}

TEST_F(OverviewProgram, TheMarkFollowsTheDiagramWindowAndItsSelection) {
  HWND overview = s().tool_window();
  ASSERT_NE(overview, nullptr);
  const RECT top = current_mark(overview);

  // The first construct selected in the diagram window (shown already: nothing scrolls) is
  // highlighted in the Overview too, and only there: the mark stays.
  ScreenPicture before;
  ASSERT_TRUE(capture_tool(overview, &before));
  SendMessageTimeoutW(s().diagram(), WM_COMMAND, MAKEWPARAM(kSelectFirstConstruct, 1), 0, SMTO_NORMAL, 5000, nullptr);
  s().program().idle();
  EXPECT_TRUE(s().program().item_enabled(CMD_DELETE));
  ScreenPicture after;
  gui::wait_until([&] { return capture_tool(overview, &after) && differing_pixels(before, after) > 20; }, 3000);
  EXPECT_GT(differing_pixels(before, after), 20);
  const RECT same = current_mark(overview);
  EXPECT_EQ(same.left, top.left);
  EXPECT_EQ(same.top, top.top);
  gui::expect_screenshot(overview, L"overview_selection");
  SetForegroundWindow(s().program().frame());
  s().program().press_key(VK_ESCAPE);
  s().program().idle();

  // Scrolled a page down by its scroll bar, the window's mark moves down with it.
  SendMessageTimeoutW(s().diagram(), WM_VSCROLL, SB_PAGEDOWN, 0, SMTO_NORMAL, 5000, nullptr);
  s().program().idle();
  RECT moved{-1, -1, -1, -1};
  gui::wait_until([&] { return (moved = current_mark(overview)).top > top.top; }, 3000);
  EXPECT_GT(moved.top, top.top);
  EXPECT_EQ(moved.left, top.left);
  EXPECT_NEAR(moved.bottom - moved.top, top.bottom - top.top, 1);
}

TEST_F(OverviewProgram, EscDuringADragPutsTheMarkBackWithoutScrolling) {
  HWND overview = s().tool_window();
  ASSERT_NE(overview, nullptr);
  const RECT mark_before = current_mark(overview);
  ScreenPicture before;
  ASSERT_TRUE(capture_window(s().diagram(), &before));
  RECT client;
  GetClientRect(overview, &client);
  POINT at{3, 3};
  ClientToScreen(overview, &at);
  SetCursorPos(at.x, at.y);
  s().program().idle();
  s().post(overview, WM_LBUTTONDOWN, MK_LBUTTON, 3, 3);
  s().post(overview, WM_MOUSEMOVE, MK_LBUTTON, client.right / 2, client.bottom / 2);
  s().program().idle();
  s().program().press_key(VK_ESCAPE);
  s().program().idle();
  // The button let go after Esc belongs to no drag any more.
  s().post(overview, WM_LBUTTONUP, 0, client.right / 2, client.bottom / 2);
  s().program().idle();
  const RECT mark_after = current_mark(overview);
  EXPECT_EQ(mark_after.left, mark_before.left);
  EXPECT_EQ(mark_after.top, mark_before.top);
  EXPECT_EQ(mark_after.right, mark_before.right);
  EXPECT_EQ(mark_after.bottom, mark_before.bottom);
  ScreenPicture after;
  ASSERT_TRUE(capture_window(s().diagram(), &after));
  EXPECT_LT(differing_pixels(before, after), 50) << "the diagram window scrolled";
  // The mouse is free again.
  EXPECT_EQ(GetCapture(), nullptr);
  // A drag started afterwards works as before.
  s().drag(overview, 3, 3, client.right / 3, client.bottom / 3);
  EXPECT_NEAR(current_mark(overview).left, client.right / 3, 2);
}

TEST_F(OverviewProgram, WhileAModalDialogIsOpenTheMarkCannotBeDragged) {
  HWND overview = s().tool_window();
  ASSERT_NE(overview, nullptr);
  const RECT mark_before = current_mark(overview);
  // The screen font's dialog: modal, through the help manager, which disables tool windows.
  s().program().post_command(CMD_SCREEN_FONT);
  HWND dialog = nullptr;
  gui::wait_until(
      [&] {
        for (HWND box : s().program().open_boxes())
          if (GetDlgItem(box, kFontSizeBox)) dialog = box;
        return dialog != nullptr;
      },
      10000);
  ASSERT_NE(dialog, nullptr) << "no font dialog";
  EXPECT_FALSE(IsWindowEnabled(overview));
  RECT client;
  GetClientRect(overview, &client);
  s().drag(overview, 2, 2, client.right / 2, client.bottom / 2);
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000));
  s().program().idle();
  EXPECT_TRUE(IsWindowEnabled(overview));
  const RECT mark_after = current_mark(overview);
  EXPECT_EQ(mark_after.left, mark_before.left);
  EXPECT_EQ(mark_after.top, mark_before.top);
}

TEST(OverviewPlacement, AWindowSavedBeyondTheRightEdgeReopensFlushRight) {
  ToolSession s;
  // Saved on a larger screen: its left edge lies beyond this screen's right edge.
  ASSERT_TRUE(s.start(false, "Overview=yes,3000,200,3120,380\r\n"));
  HWND overview = nullptr;
  gui::wait_until([&] { return (overview = s.tool_window()) != nullptr; }, 10000);
  ASSERT_NE(overview, nullptr) << "the Overview did not reopen";
  EXPECT_TRUE(s.checked(CMD_OVERVIEW));
  RECT r;
  GetWindowRect(overview, &r);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.right - r.left, 120);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.bottom, 380);
}

TEST(OverviewPlacement, ReopenedAtStartItStandsOverTheFrame) {
  ToolSession s;
  ASSERT_TRUE(s.start(false, "Overview=yes,500,400,700,600\r\n"));
  HWND overview = nullptr;
  gui::wait_until([&] { return (overview = s.tool_window()) != nullptr; }, 10000);
  ASSERT_NE(overview, nullptr) << "the Overview did not reopen";
  s.program().idle();
  // The frame lies under the window's middle, so it could hide it.
  RECT frame{};
  GetWindowRect(s.program().frame(), &frame);
  const POINT middle{600, 500};
  ASSERT_TRUE(PtInRect(&frame, middle));
  auto seen = [&] {
    HWND hit = WindowFromPoint(middle);
    return hit && GetAncestor(hit, GA_ROOT) == overview;
  };
  EXPECT_TRUE(gui::wait_until(seen, 3000)) << "hidden behind the frame after start-up";
  EXPECT_NE(GetForegroundWindow(), overview) << "the diagram window keeps the keyboard";
  gui::expect_screenshot(s.program().frame(), L"overview_reopened_at_start");
}

// --- The Page preview ------------------------------------------------------------------------

TEST(PagePreviewProgram, WithoutAPrinterNothingOpensAndTheItemStaysUnchecked) {
  ToolSession s;
  // The test run has printers: the stand-in printer is taken away.
  ASSERT_TRUE(s.start(true));
  const UINT printer_present = RegisterWindowMessageW(L"ZentTestPrinterPresent");
  DWORD_PTR taken = 0;
  ASSERT_TRUE(SendMessageTimeoutW(s.program().frame(), printer_present, 0, 0, SMTO_NORMAL, 10000,
                                  &taken));
  s.program().post_command(CMD_PAGE_PREVIEW);
  s.program().idle();
  Sleep(300);
  EXPECT_EQ(s.tool_window(), nullptr);
  EXPECT_FALSE(s.checked(CMD_PAGE_PREVIEW));
  EXPECT_TRUE(s.program().running());
}

TEST(PagePreviewProgram, PageBoundariesDoubleClickAndANewPrinterFont) {
  ToolSession s;
  ASSERT_TRUE(s.start(true));
  HWND preview = s.open_tool(CMD_PAGE_PREVIEW);
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(s.checked(CMD_PAGE_PREVIEW));
  // A larger window shows the grid better.
  SetWindowPos(preview, nullptr, 40, 40, 520, 420, SWP_NOZORDER | SWP_NOACTIVATE);
  s.program().idle();

  // The display stands in for the printer: pages are as wide as the screen. The first
  // boundary lies at the page width, the next one a page step (a little less) further.
  const std::vector<int> across = colour_lines(preview, 0, 255, 0, true);
  const std::vector<int> down = colour_lines(preview, 0, 255, 0, false);
  ASSERT_GE(across.size(), 2u) << "vertical page boundaries";
  ASSERT_GE(down.size(), 2u) << "horizontal page boundaries";
  // Neighbouring pages overlap by one widest character and one text line: a step is a
  // little shorter than a page.
  EXPECT_LE(across[1] - across[0], across[0] + 1);
  EXPECT_GE(across[1] - across[0], across[0] * 9 / 10);
  EXPECT_LE(down[1] - down[0], down[0] + 1);
  EXPECT_GE(down[1] - down[0], down[0] * 8 / 10);
  gui::expect_screenshot(preview, L"page_preview");

  // A double click on a statement selects it in the diagram window.
  SetForegroundWindow(s.program().frame());
  s.program().press_key(VK_ESCAPE);
  s.program().idle();
  EXPECT_FALSE(s.program().item_enabled(CMD_DELETE));
  ScreenPicture before;
  ASSERT_TRUE(capture_tool(preview, &before));
  RECT client;
  GetClientRect(preview, &client);
  s.post(preview, WM_LBUTTONDBLCLK, MK_LBUTTON, client.right / 4, client.bottom / 3);
  s.post(preview, WM_LBUTTONUP, 0, client.right / 4, client.bottom / 3);
  s.program().idle();
  EXPECT_TRUE(s.program().item_enabled(CMD_DELETE));
  // The selection is highlighted in the preview as well.
  ScreenPicture after;
  gui::wait_until([&] { return capture_tool(preview, &after) && differing_pixels(before, after) > 20; }, 3000);
  EXPECT_GT(differing_pixels(before, after), 20);
  gui::expect_screenshot(s.program().frame(), L"page_preview_selected");

  // A larger printer font: the diagram grows for the printer, so the page boundaries move
  // closer together in the preview.
  s.program().post_command(CMD_PRINTER_FONT);
  HWND font_dialog = nullptr;
  gui::wait_until(
      [&] {
        for (HWND box : s.program().open_boxes())
          if (GetDlgItem(box, kFontSizeBox)) font_dialog = box;
        return font_dialog != nullptr;
      },
      10000);
  ASSERT_NE(font_dialog, nullptr) << "no font dialog";
  HWND size_box = GetDlgItem(font_dialog, kFontSizeBox);
  SendMessageTimeoutW(size_box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"36"), SMTO_NORMAL, 5000, nullptr);
  PostMessageW(font_dialog, WM_COMMAND, IDOK, 0);
  s.program().idle();
  EXPECT_TRUE(gui::wait_until([&] { return !IsWindow(font_dialog); }, 10000));
  s.program().idle();
  gui::expect_screenshot(preview, L"page_preview_big_font");
  const std::vector<int> across_big = colour_lines(preview, 0, 255, 0, true);
  ASSERT_FALSE(across_big.empty());
  EXPECT_LT(across_big[0], across[0]);
}

// The count of dark pixels in the client area: what is drawn of the diagram.
int dark_pixels(HWND window) {
  ScreenPicture picture;
  if (!capture_tool(window, &picture)) return -1;
  return ClientPixels(window, picture).count([](const std::uint8_t* px) { return px[0] + px[1] + px[2] < 200; });
}

// While a print job runs the preview paints nothing and takes no double click, and the job
// keeps its DC: the preview neither makes the printer's its own nor lets it go.
TEST(PagePreviewProgram, WhileAPrintJobRunsThePreviewLeavesTheJobsDcAlone) {
  ToolSession s;
  ASSERT_TRUE(s.start(true));
  HWND preview = s.open_tool(CMD_PAGE_PREVIEW);
  ASSERT_NE(preview, nullptr);
  ASSERT_GT(dark_pixels(preview), 1000);
  SetForegroundWindow(s.program().frame());
  s.program().press_key(VK_ESCAPE);
  s.program().idle();
  ASSERT_FALSE(s.program().item_enabled(CMD_DELETE));

  const UINT printer_test = RegisterWindowMessageW(L"ZentTestPrinterPresent");
  auto job = [&](WPARAM step) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(s.program().frame(), printer_test, step, 0, SMTO_NORMAL, 10000, &answer);
    return answer;
  };
  ASSERT_EQ(job(2), 1u) << "a print job starts";
  InvalidateRect(preview, nullptr, TRUE);
  s.program().idle();
  EXPECT_LT(dark_pixels(preview), 50) << "nothing painted during the job";
  EXPECT_TRUE(colour_lines(preview, 0, 255, 0, true).empty());
  RECT client;
  GetClientRect(preview, &client);
  s.post(preview, WM_LBUTTONDBLCLK, MK_LBUTTON, client.right / 4, client.bottom / 3);
  s.post(preview, WM_LBUTTONUP, 0, client.right / 4, client.bottom / 3);
  s.program().idle();
  EXPECT_FALSE(s.program().item_enabled(CMD_DELETE)) << "no double click during the job";
  gui::expect_screenshot(preview, L"page_preview_during_print_job");
  EXPECT_EQ(job(3), 1u) << "the job's DC was its own throughout";

  // The job over, the preview paints again.
  InvalidateRect(preview, nullptr, TRUE);
  s.program().idle();
  EXPECT_GT(dark_pixels(preview), 1000);
}

TEST(PagePreviewProgram, APreviewWhosePrinterWentAwayShowsNothingUntilThePrinterChanges) {
  ToolSession s;
  ASSERT_TRUE(s.start(true));
  HWND preview = s.open_tool(CMD_PAGE_PREVIEW);
  ASSERT_NE(preview, nullptr);
  ASSERT_FALSE(colour_lines(preview, 0, 255, 0, true).empty());
  const int drawn = dark_pixels(preview);
  EXPECT_GT(drawn, 1000);

  // The printer goes: the preview paints its background only and takes no double click.
  const UINT printer_present = RegisterWindowMessageW(L"ZentTestPrinterPresent");
  DWORD_PTR taken = 0;
  SendMessageTimeoutW(s.program().frame(), printer_present, 0, 0, SMTO_NORMAL, 10000, &taken);
  ASSERT_EQ(taken, 1u) << "the test printer is the program's";
  InvalidateRect(preview, nullptr, TRUE);
  s.program().idle();
  EXPECT_TRUE(colour_lines(preview, 0, 255, 0, true).empty());
  EXPECT_LT(dark_pixels(preview), 50);
  SetForegroundWindow(s.program().frame());
  s.program().press_key(VK_ESCAPE);
  s.program().idle();
  RECT client;
  GetClientRect(preview, &client);
  s.post(preview, WM_LBUTTONDBLCLK, MK_LBUTTON, client.right / 4, client.bottom / 3);
  s.post(preview, WM_LBUTTONUP, 0, client.right / 4, client.bottom / 3);
  s.program().idle();
  EXPECT_FALSE(s.program().item_enabled(CMD_DELETE));
  gui::expect_screenshot(preview, L"page_preview_no_printer");

  // It is back, but the preview waits for the news of a changed printer.
  SendMessageTimeoutW(s.program().frame(), printer_present, 1, 0, SMTO_NORMAL, 10000, &taken);
  InvalidateRect(preview, nullptr, TRUE);
  s.program().idle();
  EXPECT_LT(dark_pixels(preview), 50);
  // What the system tells every window when a printer's settings change (a message that is
  // sent, never posted: it carries the device's name).
  SendMessageTimeoutW(s.program().frame(), WM_DEVMODECHANGE, 0, reinterpret_cast<LPARAM>(L"DISPLAY"),
                      SMTO_NORMAL, 10000, nullptr);
  s.program().idle();
  EXPECT_FALSE(colour_lines(preview, 0, 255, 0, true).empty());
  EXPECT_GT(dark_pixels(preview), 1000);
}

}  // namespace
}  // namespace zent
