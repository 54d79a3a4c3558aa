// Diagram windows under Wine: an MDI frame of the test's own with windows on the sample
// diagram, scrolled, clicked, opened and closed, with a screenshot left in the build folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/model/work_buffers.h"
#include "core/settings/font_spec.h"
#include "editor/selection.h"
#include "editor/tests/test_frame_win.h"
#include "editor/view_host.h"
#include "editor/view_win.h"
#include "render/colors.h"
#include "render/gdi_canvas.h"
#include "render/output_device.h"
#include "render/tests/canvas_support.h"
#include "render/tests/sample_diagram_support.h"

namespace zent {
namespace {

// Drives real diagram windows in an MDI frame by sending them Windows messages, then checks the
// view records, the menus and the pixels. The fixture builds menus, frame, host, hooks and screen
// font for each test and takes them down after it. Tests open a first window with open_on_sample
// and add others with open_new_view; pump lets waiting messages and paints run before the checks.
// The frame procedure shares globals with the tests: the answer it gives to WM_CHAR and the
// commands that reached it. Several tests also save a picture of the frame beside the executable.
constexpr char kFrameClass[] = "ViewsTestFrame";
constexpr char kChildClass[] = "lumchild";

// Filled through the pointer that test_frame_proc passes to frame_default, so it is valid only
// once the frame has been created. TearDown sets it back to null.
HWND test_mdi_client = nullptr;
// Read by the closing query given to the view host. TearDown raises it while the frame is
// destroyed and lowers it again for the next test.
bool test_closing = false;
int command_state_updates = 0;

// What the test frame answers to a character its diagram window passes on (-1: not
// taken), and the commands it was sent.
LRESULT frame_char_answer = 0;
// Command ids in the order of arrival. A command is recorded and still goes on to frame_default,
// whereas WM_CHAR is answered at once and never gets there.
std::vector<UINT> frame_commands;

LRESULT CALLBACK test_frame_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CHAR) return frame_char_answer;
  if (message == WM_COMMAND) frame_commands.push_back(LOWORD(wparam));
  return test::frame_default(window, message, wparam, lparam, &test_mdi_client);
}

// Cuts the executable's path at its last slash or backslash, so C:\out\t.exe gives C:\out. A path
// with neither gives a single dot, the current folder.
std::string build_folder() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n);
  std::size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}

// The window's picture as a 24-bit BMP file.
bool save_window_picture(HWND window, const std::string& path) {
  RECT r;
  GetWindowRect(window, &r);
  int w = r.right - r.left;
  int h = r.bottom - r.top;
  // The pixels are taken from the screen at the window's rectangle, so the title bar and menu are
  // in the picture, and so is whatever covers the window at that moment.
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;  // bottom-up, as the file keeps it
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // GDI may batch its drawing calls; the flush makes sure the copy has reached the bitmap memory
  // before bits is read directly.
  GdiFlush();
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3
  // gives 16.
  DWORD image = static_cast<DWORD>(((w * 3 + 3) & ~3) * h);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  // The pixels follow the two headers directly, at 14 + 40 = 54 bytes, because a 24-bit image
  // needs no colour table.
  file.bfOffBits = sizeof file + sizeof bi.bmiHeader;
  file.bfSize = file.bfOffBits + image;
  bool ok = false;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    ok = std::fwrite(&file, sizeof file, 1, f) == 1 && std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f) == 1 &&
         std::fwrite(bits, 1, image, f) == image;
    // fclose stands first in the condition so that the file is closed even after a failed write. A
    // failing close also makes the result false, since buffered data may be lost there.
    ok = std::fclose(f) == 0 && ok;
  }
  // A bitmap must not be deleted while it is selected into a device context, so the old one goes
  // back in first.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

void pump() { test::pump_messages(); }

bool menu_item_gray(HMENU menu, UINT id) {
  UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
  // GetMenuState gives -1 for an id that is not in the menu. That value has every bit set,
  // MF_GRAYED too, so without the first test a missing item would pass as gray.
  return state != static_cast<UINT>(-1) && (state & MF_GRAYED) != 0;
}

// A frame with a Window menu holding New window and Close window, the diagram-window
// class, the hooks, the fonts and colours, and the sample diagram. Everything is taken
// down again at the end.
class ViewWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(buffers.ok());
    ASSERT_NE(sample.top, nullptr);
    HMENU window_menu = CreatePopupMenu();
    AppendMenuA(window_menu, MF_STRING, kNewWindowCommand, "&New window");
    AppendMenuA(window_menu, MF_STRING, kCloseWindowCommand, "Close &window");
    HMENU edit_menu = CreatePopupMenu();
    // The label matters: the display objects test expects undo_menu_text to equal it, tab and
    // shortcut included. The id 2320 below is the command the typing test waits for.
    AppendMenuA(edit_menu, MF_STRING, 2310, "&Undo\tAlt+Backspace");
    AppendMenuA(edit_menu, MF_STRING, 2320, "&Edit text");
    menu = CreateMenu();
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(edit_menu), "&Edit");
    AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(window_menu), "&Window");
    // These globals outlive a test, so what an earlier one left in them is reset before the frame
    // exists.
    frame_char_answer = 0;
    frame_commands.clear();
    frame = test::create_test_frame(test_frame_proc, kFrameClass, kChildClass, "Views test", menu);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(test_mdi_client, nullptr);

    ViewHost host = test::test_view_host(frame, test_mdi_client, kChildClass, [] { return test_closing; });
    host.update_command_states = [](WindowRef) { ++command_state_updates; };
    set_view_host(host);
    install_view_hooks();
    install_view_system();

    screen.emplace(frame);
    // The blink time is a system setting, not one of this window, and gaining the focus changes
    // it. The value kept here is the measure for the blink test and what TearDown sets back.
    original_blink = GetCaretBlinkTime();
  }

  void TearDown() override {
    // Raised before DestroyWindow so that the view host reports closing while the diagram windows
    // go down with their frame. It stays up through pump, which handles the messages still
    // waiting.
    test_closing = true;
    if (frame) DestroyWindow(frame);
    pump();
    test_closing = false;
    restore_caret_blink_time();
    // Set again from the fixture's own copy, so the system gets its value back even if a test
    // stopped halfway with the time doubled.
    SetCaretBlinkTime(original_blink);
    while (view_ring()) free_view(view_ring());
    current_view = nullptr;
    set_diagram_root(nullptr);
    screen.reset();
    remove_view_hooks();
    set_view_system(nullptr);
    set_measure_context_source(nullptr);
    set_view_host(ViewHost{});
    // A class cannot be unregistered while a window of it exists, which is why the frame and its
    // children are destroyed first.
    UnregisterClassA(kChildClass, GetModuleHandleA(nullptr));
    UnregisterClassA(kFrameClass, GetModuleHandleA(nullptr));
    test_mdi_client = nullptr;
  }

  // The first window on the sample diagram, painted.
  ViewWindow* open_on_sample() {
    ViewWindow* view = open_first_view();
    if (!view) return nullptr;
    // The tree is set once the window exists, and pump then lets it paint. Tests that read
    // painted_segment, pixels or scroll ranges rely on both steps being done.
    set_diagram_tree(frame, sample.top);
    pump();
    return view;
  }

  HWND child(const ViewWindow* v) const { return static_cast<HWND>(v->window); }

  test::RenderStateGuard guard;
  test::EditorBuffers buffers;
  test::SampleDiagram sample;
  HWND frame = nullptr;
  HMENU menu = nullptr;
  std::optional<test::TestScreenFont> screen;
  UINT original_blink = 0;
};

TEST_F(ViewWindowsTest, TheFirstWindowShowsTheDiagramMaximisedAndCannotBeClosed) {
  ViewWindow* view = open_on_sample();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(current_view, view);
  EXPECT_EQ(view->shown_segment, sample.top);
  EXPECT_TRUE(IsZoomed(child(view)));
  EXPECT_EQ(view->painted_segment, sample.top);
  // FALSE asks for the system menu the window is using now; TRUE would reset it to the default and
  // lose the gray state under test.
  EXPECT_TRUE(menu_item_gray(GetSystemMenu(child(view), FALSE), SC_CLOSE));
  EXPECT_TRUE(menu_item_gray(menu, kCloseWindowCommand));
  char title[200] = "";
  GetWindowTextA(child(view), title, sizeof title);
  EXPECT_STREQ(title, "Top:Sample diagram");

  // WM_CLOSE is refused while the window is alone.
  SendMessageA(child(view), WM_CLOSE, 0, 0);
  pump();
  EXPECT_TRUE(IsWindow(child(view)));
  EXPECT_TRUE(save_window_picture(frame, build_folder() + "\\views_first_window.bmp"));
}

TEST_F(ViewWindowsTest, ScrollMessagesMoveTheOriginByEvenSteps) {
  ViewWindow* view = open_on_sample();
  ASSERT_NE(view, nullptr);
  Extent total = segment_info(sample.top)->geometry[DEVICE_SCREEN].total;
  // With a shorter diagram there would be nothing to scroll, and the checks on the step and on the
  // bottom position would say nothing.
  ASSERT_GT(total.h, view->window_ext.y) << "the sample must be taller than the window";
  SendMessageA(child(view), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  std::int16_t step = view->window_org.y;
  EXPECT_GT(step, 0);
  EXPECT_EQ(step % 2, 0);
  // Dragging the thumb leaves the origin alone; only dropping it, as SB_THUMBPOSITION does below,
  // moves the view. The high word of wparam carries the position.
  SendMessageA(child(view), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100), 0);
  EXPECT_EQ(view->window_org.y, step);
  // An odd position is rounded down to an even one: 101 gives 100.
  SendMessageA(child(view), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 101), 0);
  EXPECT_EQ(view->window_org.y, 100);
  SendMessageA(child(view), WM_COMMAND, MAKEWPARAM(205, 0), 0);  // vertical bottom
  // The last origin that still fills the window, made even by clearing the lowest bit: 701 - 300 =
  // 401 would become 400.
  EXPECT_EQ(view->window_org.y, (total.h - view->window_ext.y) & ~1);
  EXPECT_EQ(GetScrollPos(child(view), SB_VERT), view->window_org.y);
  SendMessageA(child(view), WM_COMMAND, MAKEWPARAM(204, 0), 0);  // vertical top
  EXPECT_EQ(view->window_org.y, 0);
  pump();
  EXPECT_TRUE(save_window_picture(frame, build_folder() + "\\views_scrolled.bmp"));
}

TEST_F(ViewWindowsTest, AClickSelectsTheConstructAndPutsTheCaretInItsText) {
  ViewWindow* view = open_on_sample();
  ASSERT_NE(view, nullptr);
  SetFocus(child(view));
  HDC dc = get_view_dc(child(view));
  GdiCanvas canvas(dc);
  Point at = get_construct_position(&canvas, sample.top, sample.two_lines);
  release_view_dc(child(view), dc);
  ASSERT_GE(at.x, 0);
  // The position is measured in the diagram, while mouse messages count from the client area's
  // corner, so the scroll origin is taken off. The extra 4 pixels move the click inside the box.
  int x = at.x - view->window_org.x + 4;
  int y = at.y - view->window_org.y + 4;
  COLORREF before = GetPixel(GetDC(child(view)), x + 6, y + 1);
  SendMessageA(child(view), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(child(view), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  // A statement has a double-click command: its highlight waits for the click timer.
  SendMessageA(child(view), WM_TIMER, 4, 0);
  EXPECT_EQ(view->selection_first, sample.two_lines);
  EXPECT_EQ(view->selection_last, sample.two_lines);
  EXPECT_TRUE(is_rect_set(view->highlight_rects[HIGHLIGHT_SCREEN]));
  EXPECT_EQ(view->caret.line, 0);
  EXPECT_TRUE(has_text_caret(view));
  EXPECT_EQ(view->caret_shown, 1);
  HDC window_dc = GetDC(child(view));
  COLORREF after = GetPixel(window_dc, x + 6, y + 1);
  ReleaseDC(child(view), window_dc);
  EXPECT_NE(before, after) << "the selected box is shown inverted";

  // A click on the second line puts the caret at the boundary nearest to it.
  dc = get_view_dc(child(view));
  GdiCanvas again(dc);
  int line_y = at.y + get_line_y(&again, sample.two_lines, 1, sample.top) + 2 - view->window_org.y;
  // One pixel to the right of the boundary at column 4, so the click is not exact and the caret
  // has to settle on the nearest boundary.
  int column_x = at.x + get_column_x(&again, sample.two_lines, 1, 4) + 1 - view->window_org.x;
  release_view_dc(child(view), dc);
  SendMessageA(child(view), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(column_x, line_y));
  SendMessageA(child(view), WM_LBUTTONUP, 0, MAKELPARAM(column_x, line_y));
  EXPECT_EQ(view->selection_first, sample.two_lines);
  EXPECT_EQ(view->caret.line, 1);
  EXPECT_EQ(view->caret.column, 4);
  pump();
  EXPECT_TRUE(save_window_picture(frame, build_folder() + "\\views_selected.bmp"));
}

TEST_F(ViewWindowsTest, ASecondWindowUnlocksCloseAndClosingItLocksTheFirstAgain) {
  ViewWindow* first = open_on_sample();
  ASSERT_NE(first, nullptr);
  ViewWindow* second = open_new_view(first);
  ASSERT_NE(second, first);
  pump();
  EXPECT_EQ(current_view, second);
  EXPECT_EQ(view_ring_size(first), 2);
  EXPECT_EQ(second->shown_segment, sample.top);
  EXPECT_TRUE(IsZoomed(child(second))) << "a new window follows the maximised one";
  EXPECT_FALSE(IsIconic(child(first)));
  EXPECT_FALSE(menu_item_gray(menu, kCloseWindowCommand));
  // The second window unlocks closing for the first one too, not just for itself.
  EXPECT_FALSE(menu_item_gray(GetSystemMenu(child(first), FALSE), SC_CLOSE));
  EXPECT_TRUE(save_window_picture(frame, build_folder() + "\\views_two_windows.bmp"));

  // The same message is refused in the lone window test; with two records in the ring it closes
  // the window, and the first becomes current again.
  SendMessageA(child(second), WM_CLOSE, 0, 0);
  pump();
  EXPECT_EQ(view_ring_size(first), 1);
  EXPECT_EQ(view_ring(), first);
  EXPECT_EQ(current_view, first);
  EXPECT_TRUE(IsZoomed(child(first)));
  EXPECT_TRUE(menu_item_gray(menu, kCloseWindowCommand));
  EXPECT_TRUE(menu_item_gray(GetSystemMenu(child(first), FALSE), SC_CLOSE));
}

TEST_F(ViewWindowsTest, MovingByAnOddNumberOfPixelsRepaintsTheWholeWindow) {
  ViewWindow* first = open_on_sample();
  ASSERT_NE(first, nullptr);
  ViewWindow* second = open_new_view(first);
  ASSERT_NE(second, first);
  HWND window = child(second);
  // The new window opens maximised like the first, so it is restored before it is given a small
  // size and moved.
  ShowWindow(window, SW_RESTORE);
  MoveWindow(window, 10, 10, 300, 200, TRUE);
  pump();
  RECT client;
  GetClientRect(window, &client);
  // Steps are relative: y runs 10, 12, 13, 17, 14. The parity of the step decides, not that of the
  // position, as the step of 4 from 13 to 17 shows: both are odd, yet no full repaint follows.
  struct Case {
    int dy;
    bool whole;
  } cases[] = {{2, false}, {1, true}, {4, false}, {-3, true}};
  int y = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dy);
    UpdateWindow(window);
    // Empties the update region so that GetUpdateRect reports only what the next move causes.
    // SWP_NOREDRAW keeps Windows from invalidating by itself, so a full update rectangle has to
    // come from the view's own handling of the move.
    ValidateRect(window, nullptr);
    y += c.dy;
    SetWindowPos(window, nullptr, 10, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    RECT update{0, 0, 0, 0};
    GetUpdateRect(window, &update, FALSE);
    EXPECT_EQ(EqualRect(&update, &client) != 0, c.whole);
  }
}

TEST_F(ViewWindowsTest, WithoutMemoryForARecordTheLoneWindowStaysLocked) {
  ViewWindow* first = open_on_sample();
  ASSERT_NE(first, nullptr);
  // Raised around this single call only, so that the checks and TearDown run with memory available
  // again.
  set_out_of_memory();
  ViewWindow* got = open_new_view(first);
  clear_out_of_memory();
  // On failure open_new_view hands back the view it was given, not null. That is why the other
  // tests compare the second view with the first instead of testing for null.
  EXPECT_EQ(got, first);
  EXPECT_EQ(view_ring_size(first), 1);
  EXPECT_TRUE(menu_item_gray(menu, kCloseWindowCommand));
  EXPECT_TRUE(menu_item_gray(GetSystemMenu(child(first), FALSE), SC_CLOSE));
}

TEST_F(ViewWindowsTest, ClosingTheDocumentDestroysTheOtherWindows) {
  ViewWindow* first = open_on_sample();
  ASSERT_NE(first, nullptr);
  ViewWindow* second = open_new_view(first);
  ViewWindow* third = open_new_view(second);
  ASSERT_EQ(view_ring_size(first), 3);
  ASSERT_EQ(current_view, third);
  // The handle is copied now because the first view's record leaves the ring when its window is
  // closed, and must not be read after that.
  HWND first_window = child(first);
  pump();
  // The document goes; the tree is the sample's, freed by the sample itself.
  close_diagram_views(nullptr, false);
  pump();
  EXPECT_EQ(view_ring_size(view_ring()), 1);
  // The survivor is the current window, here the third, not the oldest one. It stays open but
  // shows no segment and has no selection.
  EXPECT_EQ(current_view, third);
  EXPECT_TRUE(IsWindow(child(third)));
  EXPECT_FALSE(IsWindow(first_window));
  EXPECT_EQ(current_view->shown_segment, nullptr);
  EXPECT_EQ(current_view->selection_first, nullptr);
}

TEST_F(ViewWindowsTest, TheBlinkTimeDoublesOnceWhileAWindowHasTheFocus) {
  ViewWindow* view = open_on_sample();
  ASSERT_NE(view, nullptr);
  // The frame hands its focus on to the active diagram window; an edit field keeps it.
  HWND other = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, frame, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  SetFocus(other);
  EXPECT_EQ(GetCaretBlinkTime(), original_blink);
  SetFocus(child(view));
  EXPECT_EQ(GetCaretBlinkTime(), original_blink * 2);
  // Doubling at every gain would turn 530 into 1060 and then 2120; the second gain has to leave
  // 1060.
  SendMessageA(child(view), WM_SETFOCUS, 0, 0);  // a second gain without a loss
  EXPECT_EQ(GetCaretBlinkTime(), original_blink * 2);
  SetFocus(other);
  EXPECT_EQ(GetCaretBlinkTime(), original_blink);
  SetFocus(child(view));
  // Called while the view still has the focus, so the original time must come back without a loss
  // of focus before it.
  restore_caret_blink_time();  // at exit
  EXPECT_EQ(GetCaretBlinkTime(), original_blink);
  DestroyWindow(other);
}

TEST_F(ViewWindowsTest, TypingOnASelectedStatementAsksForTheInPlaceEditor) {
  ViewWindow* view = open_on_sample();
  ASSERT_NE(view, nullptr);
  SetFocus(child(view));
  frame_char_answer = -1;
  SendMessageA(child(view), WM_CHAR, 'a', 0);  // nothing selected: nothing happens
  EXPECT_TRUE(frame_commands.empty());

  set_view_selection(view, sample.two_lines, sample.two_lines);
  // Setting the selection is not enough: this call brings the highlight and caret up to date, and
  // the typing checks below need the caret shown.
  update_selection_highlight(child(view), nullptr, view);
  ASSERT_EQ(view->caret_shown, 1);
  frame_char_answer = 0;  // the frame took the character itself
  SendMessageA(child(view), WM_CHAR, 'a', 0);
  EXPECT_TRUE(frame_commands.empty());
  frame_char_answer = -1;
  // Now a statement is selected and the frame declines the character, so the view sends command
  // 2320. Both conditions are needed, as the two attempts above left the list empty.
  SendMessageA(child(view), WM_CHAR, 'a', 0);
  ASSERT_EQ(frame_commands.size(), 1u);
  EXPECT_EQ(frame_commands[0], 2320u);
  // With the menu item gray the next character must not send the command, so the count stays at 1.
  EnableMenuItem(menu, 2320, MF_BYCOMMAND | MF_GRAYED);
  SendMessageA(child(view), WM_CHAR, 'b', 0);
  EXPECT_EQ(frame_commands.size(), 1u);
}

TEST_F(ViewWindowsTest, DisplayObjectsAreMadeForTheFrameAndReleased) {
  FontSpec saved_screen = screen_font;
  FontSpec saved_printer = printer_font;
  // The empty specs make init_display_objects create fonts of its own. They also keep the
  // fixture's fonts out of reach of release_gdi_objects, which would otherwise release them; the
  // saved copies still hold the handles.
  screen_font = FontSpec{};
  printer_font = FontSpec{};
  delete_color_objects();
  // A marker value that shows whether init_display_objects really resets the width to 0.
  draw_metrics.bar_width[DEVICE_SCREEN] = 7;
  init_display_objects(frame);
  EXPECT_EQ(draw_metrics.bar_width[DEVICE_SCREEN], 0);
  EXPECT_NE(screen_font.font, nullptr);
  EXPECT_NE(color_scheme.objects[COLOR_LINES], 0u);
  ASSERT_NE(undo_menu_text, nullptr);
  EXPECT_STREQ(undo_menu_text, "&Undo\tAlt+Backspace");
  release_gdi_objects();
  EXPECT_EQ(screen_font.font, nullptr);
  EXPECT_EQ(printer_font.font, nullptr);
  EXPECT_EQ(color_scheme.objects[COLOR_LINES], 0u);
  screen_font = saved_screen;
  printer_font = saved_printer;
  // The release above cleared the colour objects, so they are made again from the colours still
  // held in color_scheme.
  create_color_objects(frame, color_scheme.colors, -1);
}

// At namespace scope so that the host's tool_window callback can reach it without a capture. Slots
// for which the test makes no window stay null, as TOOL_PAGE_PREVIEW does.
HWND tool_windows[kToolWindowCount] = {};

TEST_F(ViewWindowsTest, ToolWindowsKeepTheirStateAroundADialogAndShareTheTitle) {
  for (int i : {TOOL_OVERVIEW, TOOL_STRUCTURE_LIST, TOOL_TOOLBOX})
    tool_windows[i] = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, frame, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  // Disabled beforehand, so that enabling the tool windows again has to follow the recorded
  // states: this one must stay disabled.
  EnableWindow(tool_windows[TOOL_TOOLBOX], FALSE);
  ViewHost host = view_host();
  host.tool_window = [](int which) -> WindowRef { return tool_windows[which]; };
  set_view_host(host);

  ToolWindowStates states{};
  // The call with false fills states before disabling; the later call with true reads them. The
  // same object must therefore go to both, in this order. A missing window is recorded as not
  // enabled.
  enable_tool_windows(false, &states);
  EXPECT_TRUE(tool_windows_disabled);
  EXPECT_TRUE(states.enabled[TOOL_OVERVIEW]);
  EXPECT_FALSE(states.enabled[TOOL_TOOLBOX]);
  EXPECT_FALSE(states.enabled[TOOL_PAGE_PREVIEW]);
  EXPECT_FALSE(IsWindowEnabled(tool_windows[TOOL_OVERVIEW]));
  enable_tool_windows(true, &states);
  EXPECT_FALSE(tool_windows_disabled);
  EXPECT_TRUE(IsWindowEnabled(tool_windows[TOOL_OVERVIEW]));
  EXPECT_TRUE(IsWindowEnabled(tool_windows[TOOL_STRUCTURE_LIST]));
  EXPECT_FALSE(IsWindowEnabled(tool_windows[TOOL_TOOLBOX]));

  set_window_titles("Zentavir(JAV) - A.CPP");
  char text[64] = "";
  GetWindowTextA(frame, text, sizeof text);
  EXPECT_STREQ(text, "Zentavir(JAV) - A.CPP");
  GetWindowTextA(tool_windows[TOOL_STRUCTURE_LIST], text, sizeof text);
  EXPECT_STREQ(text, "Zentavir(JAV) - A.CPP");
  GetWindowTextA(tool_windows[TOOL_TOOLBOX], text, sizeof text);
  // The buffer still held the title from the line before, so the empty string is the toolbox's own
  // text: it does not get the shared title.
  EXPECT_STREQ(text, "");

  // While one window holds the mouse the others are disabled.
  ViewWindow* first = open_on_sample();
  ViewWindow* second = open_new_view(first);
  enable_other_views(second, false);
  EXPECT_FALSE(IsWindowEnabled(child(first)));
  EXPECT_TRUE(IsWindowEnabled(child(second)));
  enable_other_views(second, true);
  EXPECT_TRUE(IsWindowEnabled(child(first)));
  // By reference, so that the slots are cleared as well and the array keeps no handle of a
  // destroyed window.
  for (HWND& w : tool_windows) {
    if (w) DestroyWindow(w);
    w = nullptr;
  }
}

TEST_F(ViewWindowsTest, EditLinesEndAfterTheCharactersTheControlGave) {
  HWND edit = CreateWindowExA(0, "EDIT", "first\r\nsecond line", WS_CHILD | ES_MULTILINE, 0, 0, 200, 100, frame,
                              nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  char buffer[64];
  // The fill leaves no zero in the buffer, so the string comparisons hold only if get_edit_line
  // writes the end mark itself.
  std::memset(buffer, 'X', sizeof buffer);
  EXPECT_EQ(get_edit_line(edit, 1, buffer, sizeof buffer), 11);
  EXPECT_STREQ(buffer, "second line");
  std::memset(buffer, 'X', sizeof buffer);
  // The size counts the closing zero: 5 bytes hold 4 characters, and the size of 1 below leaves
  // room for none.
  EXPECT_EQ(get_edit_line(edit, 1, buffer, 5), 4);
  EXPECT_STREQ(buffer, "seco");
  EXPECT_EQ(get_edit_line(edit, 0, buffer, 1), 0);
  EXPECT_STREQ(buffer, "");
  DestroyWindow(edit);
}

TEST_F(ViewWindowsTest, ListBoxExtentFollowsTheWidestItem) {
  HWND list = CreateWindowExA(0, "LISTBOX", nullptr, WS_CHILD | WS_HSCROLL, 0, 0, 100, 100, frame, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(list, nullptr);
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("short"));
  SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a much longer item of the list"));
  // The first call changes the extent and returns true; the second finds the same items and the
  // same extent, and returns false.
  EXPECT_TRUE(fit_listbox_extent(list, 0));
  LRESULT extent = SendMessageA(list, LB_GETHORIZONTALEXTENT, 0, 0);
  EXPECT_GT(extent, 100);
  EXPECT_FALSE(fit_listbox_extent(list, 0));
  EXPECT_TRUE(is_menu_item_enabled(menu, kNewWindowCommand));
  // An id that is in no menu has to count as not enabled.
  EXPECT_FALSE(is_menu_item_enabled(menu, 4242));
  DestroyWindow(list);
}

}  // namespace
}  // namespace zent
