// Special lines in a real diagram window under Wine: the named source line is painted in
// the special-lines colour and nothing else is; clearing the set paints it plainly again.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

#include "core/model/factory.h"
#include "editor/selection.h"
#include "editor/special_lines.h"
#include "editor/tests/line_search_on_file.h"
#include "editor/tests/navigation_test_trees.h"
#include "editor/tests/test_frame_win.h"
#include "editor/view_host.h"
#include "editor/view_win.h"
#include "render/colors.h"
#include "render/layout.h"
#include "render/paint.h"
#include "render/tests/canvas_support.h"
#include "render/tests/dialog_test_driver_win.h"
#include "render/tests/sample_diagram_support.h"
#include "render/tests/screen_capture_win.h"

namespace zent {
namespace {

constexpr char kFrameClass[] = "SpecialLinesTestFrame";
constexpr char kChildClass[] = "lumchild";

// Filled by frame_default at WM_CREATE, which runs inside create_test_frame, so SetUp can hand it
// to the view host right after the frame exists.
HWND g_mdi_client = nullptr;
// Read by the lambda in the view host, which captures nothing and so needs a global. It is true
// only while TearDown destroys the frame.
bool g_closing = false;

LRESULT CALLBACK frame_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return test::frame_default(window, message, wparam, lparam, &g_mdi_client);
}

// Rows (client coordinates of the diagram window) that hold pixels of the colour.
struct ColourRows {
  // With no match, top stays above bottom, so the two mean something only when pixels is not 0.
  // The first match sets both.
  int pixels = 0;
  int top = 1 << 30;
  int bottom = -1;
};

// Builds a three-line diagram in a real frame. SetUp replaces global hooks, the view host and the
// screen font, and TearDown puts them back, so a new global set in one needs its counterpart in
// the other.
class SpecialLinesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(buffers.ok());
    saved_layout = layout_hooks();
    saved_paint = paint_hooks();
    using test::stmt;
    // Kept as a member because special_box() asks for the position of this very construct; the 3
    // is the source line that the test names.
    special = stmt("special_line();", 3);
    tree = test::titled("main", 1, test::list({stmt("before = 1;", 2), special, stmt("after = 2;", 4)}));
    ASSERT_NE(tree, nullptr);
    set_back_links(tree, nullptr);
    frame = test::create_test_frame(frame_proc, kFrameClass, kChildClass, "Special lines test", CreateMenu());
    ASSERT_NE(frame, nullptr);
    set_view_host(test::test_view_host(frame, g_mdi_client, kChildClass, [] { return g_closing; }));
    install_view_hooks();
    install_view_system();
    install_special_line_hooks();
    // The colour objects are created for the frame, so this has to follow its creation; the font
    // is in place before the first view opens.
    screen.emplace(frame);
    view = open_first_view();
    ASSERT_NE(view, nullptr);
    set_diagram_tree(frame, tree);
    test::pump_messages();
  }

  void TearDown() override {
    clear_special_lines();
    // Set before DestroyWindow, so that the host already answers that the program is closing while
    // the windows handle their destruction messages.
    g_closing = true;
    if (frame) DestroyWindow(frame);
    test::pump_messages();
    g_closing = false;
    while (view_ring()) free_view(view_ring());
    current_view = nullptr;
    set_diagram_root(nullptr);
    // The tree goes only after the views are freed and the root is cleared, so neither still
    // refers to it.
    free_construct_list(nullptr, tree);
    screen.reset();
    remove_view_hooks();
    set_view_system(nullptr);
    set_measure_context_source(nullptr);
    set_view_host(ViewHost{});
    set_layout_hooks(saved_layout);
    set_paint_hooks(saved_paint);
    // Windows refuses to unregister a class that still has windows, so this comes after the frame
    // and its children are destroyed.
    UnregisterClassA(kChildClass, GetModuleHandleA(nullptr));
    UnregisterClassA(kFrameClass, GetModuleHandleA(nullptr));
    g_mdi_client = nullptr;
  }

  HWND window() const { return static_cast<HWND>(view->window); }

  void repaint() {
    InvalidateRect(window(), nullptr, TRUE);
    UpdateWindow(window());
    test::pump_messages();
  }

  // What the diagram window shows in `colour`.
  ColourRows rows_in(Color colour) {
    ColourRows rows;
    ScreenPicture picture;
    // A failed capture gives the same empty result as a window without the colour.
    if (!capture_window(window(), &picture)) return rows;
    RECT outer;
    GetWindowRect(window(), &outer);
    POINT origin{0, 0};
    ClientToScreen(window(), &origin);
    RECT client;
    GetClientRect(window(), &client);
    // The picture covers the whole window with its borders. If the window starts at screen x 20
    // and its client area at 24, dx is 4 and client column 0 is picture column 4.
    const int dx = origin.x - outer.left, dy = origin.y - outer.top;
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x) {
        // Pixels are three bytes, blue first. The exact comparison works because the test font is
        // not antialiased, so glyph pixels are not blended with the background.
        const std::uint8_t* p = &picture.bgr[static_cast<std::size_t>(y + dy) * picture.stride + (x + dx) * 3];
        if (RGB(p[2], p[1], p[0]) != colour) continue;
        ++rows.pixels;
        if (y < rows.top) rows.top = y;
        if (y > rows.bottom) rows.bottom = y;
      }
    return rows;
  }

  // The special construct's box in the window's client coordinates.
  RECT special_box() {
    HDC dc = GetDC(window());
    GdiCanvas canvas(dc);
    Point p = get_construct_position(&canvas, view->shown_segment, special);
    ReleaseDC(window(), dc);
    // The extent comes from the layout for the screen, so the window must have been laid out
    // before; the test repaints first. Right and bottom lie just outside the box.
    const Extent e = special->layout[DEVICE_SCREEN].extent;
    RECT r{p.x - view->window_org.x, p.y - view->window_org.y, 0, 0};
    r.right = r.left + e.w;
    r.bottom = r.top + e.h;
    return r;
  }

  test::RenderStateGuard guard;
  test::EditorBuffers buffers;
  LayoutHooks saved_layout;
  PaintHooks saved_paint;
  Construct* tree = nullptr;
  Construct* special = nullptr;
  HWND frame = nullptr;
  std::optional<test::TestScreenFont> screen;
  ViewWindow* view = nullptr;
};

TEST_F(SpecialLinesWindowTest, TheNamedLineIsPaintedInTheSpecialColourOnly) {
  const Color red = color_scheme.colors[COLOR_SPECIAL_LINES];
  repaint();
  // The baseline: nothing else in the window uses this colour, so later matches come from the
  // special line.
  EXPECT_EQ(rows_in(red).pixels, 0);

  const std::uint32_t lines[] = {3};
  ASSERT_TRUE(set_special_lines(1, lines));
  repaint();
  const ColourRows marked = rows_in(red);
  const RECT box = special_box();
  // Only a lower bound, as the exact number of pixels depends on how the glyphs are drawn.
  EXPECT_GT(marked.pixels, 20);
  EXPECT_GE(marked.top, box.top);
  EXPECT_LT(marked.bottom, box.bottom);
  EXPECT_TRUE(dialog_test::save_dialog_screenshot(frame, "special_lines_window.bmp"));

  // A line that is no construct's paints nothing red; an empty set clears the mark.
  const std::uint32_t elsewhere[] = {40};
  ASSERT_TRUE(set_special_lines(1, elsewhere));
  repaint();
  EXPECT_EQ(rows_in(red).pixels, 0);
  ASSERT_TRUE(set_special_lines(1, lines));
  ASSERT_TRUE(set_special_lines(0, nullptr));
  repaint();
  EXPECT_EQ(rows_in(red).pixels, 0);
}

}  // namespace
}  // namespace zent
