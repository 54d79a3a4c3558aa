// The toolbar drawing on the screen: each button state's look, the strips, the bar's border,
// the toolbox cells and a change of the system's button colours, checked pixel by pixel on
// what the screen shows (and saved as screenshots in the build folder).
#include "toolbar/toolbar_paint_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/tests/dialog_test_driver_win.h"
#include "render/tests/screen_capture_win.h"
#include "toolbar/toolbar_api.h"
#include "toolbar/toolbar_model.h"

namespace zent {
namespace {

constexpr std::uint16_t kStripA = 100;     // image 0: square, blocks; image 1: bar
constexpr std::uint16_t kStripB = 101;     // image 0: column
constexpr std::uint16_t kTwoColors = 110;  // biClrUsed 2: black middle, white sides
constexpr std::uint16_t kTruncated = 111;  // header claims more rows than there are

constexpr std::uint8_t E = BTNSTATE_ENABLED, C = BTNSTATE_CHECKED, P = BTNSTATE_PRESSED,
                       I = BTNSTATE_INDETERMINATE;

const char kClass[] = "ZentTbPaintTest";

// A window that paints its model the way the library's windows do, taking and giving back
// the shared drawing objects at creation and destruction.
LRESULT CALLBACK test_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* model = reinterpret_cast<ToolbarModel*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(
                                                   reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams));
      break;
    case WM_CREATE:
      if (!acquire_draw_objects()) return -1;
      if (!create_dither_brush(false)) {
        release_draw_objects();
        return -1;
      }
      return 0;
    case WM_PAINT:
      if (model) {
        paint_toolbar(window, *model);
        return 0;
      }
      break;
    case WM_DESTROY:
      if (model) delete_strip_bitmaps(*model);
      release_dither_brush();
      release_draw_objects();
      return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

void register_test_class() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = test_window_proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClass;
  registered = RegisterClassA(&wc) != 0;
}

struct WindowCloser {
  void operator()(HWND w) const {
    if (IsWindow(w)) DestroyWindow(w);
  }
};
using Window = std::unique_ptr<std::remove_pointer<HWND>::type, WindowCloser>;

Window open_window(ToolbarModel* model, int width, int height) {
  register_test_class();
  HWND w = CreateWindowExA(WS_EX_TOPMOST, kClass, "", WS_POPUP | WS_VISIBLE, 60, 60, width, height,
                           nullptr, nullptr, GetModuleHandleA(nullptr), model);
  if (w) UpdateWindow(w);
  return Window(w);
}

HINSTANCE self() { return GetModuleHandleA(nullptr); }

ToolbarButton button(int image, std::uint8_t state, std::uint8_t style = 0) {
  ToolbarButton b;
  b.image = static_cast<std::int16_t>(image);
  b.command = static_cast<std::uint16_t>(7000 + image);
  b.state = state;
  b.style = style;
  return b;
}

// What the screen shows of a window, read by client coordinates (the test windows have no
// frame, so the client is the whole window).
struct Shot {
  ScreenPicture picture;
  COLORREF at(int x, int y) const {
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return CLR_INVALID;
    const std::uint8_t* p = &picture.bgr[static_cast<std::size_t>(y) * picture.stride + 3 * x];
    return RGB(p[2], p[1], p[0]);
  }
};

Shot shoot(HWND window, const char* name) {
  Shot shot;
  EXPECT_TRUE(capture_window(window, &shot.picture));
  EXPECT_TRUE(dialog_test::save_dialog_screenshot(window, name)) << name;
  return shot;
}

std::string hex(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "%06lX", static_cast<unsigned long>(c));
  return text;
}

#define EXPECT_PIXEL(shot, x, y, color) \
  EXPECT_EQ(hex((shot).at(x, y)), hex(color)) << "pixel (" << (x) << ", " << (y) << ")"

// Whether the pixels from (x, y) along a row (dx 1) or column (dy 1) alternate between face
// and highlight, as the checkerboard of the checked look does.
bool dithered(const Shot& shot, int x, int y, int dx, int dy, int length) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT);
  COLORREF previous = shot.at(x, y);
  if (previous != face && previous != light) return false;
  for (int i = 1; i < length; ++i) {
    const COLORREF c = shot.at(x + i * dx, y + i * dy);
    if (c != (previous == face ? light : face)) return false;
    previous = c;
  }
  return true;
}

// System colours a test changes, put back however the test ends.
class SysColorChange {
 public:
  SysColorChange(std::initializer_list<std::pair<int, COLORREF>> changes) {
    for (const auto& c : changes) {
      elements_.push_back(c.first);
      old_.push_back(GetSysColor(c.first));
      wanted_.push_back(c.second);
    }
    changed_ = SetSysColors(static_cast<int>(elements_.size()), elements_.data(), wanted_.data()) != 0;
  }
  ~SysColorChange() {
    if (changed_) SetSysColors(static_cast<int>(elements_.size()), elements_.data(), old_.data());
  }
  bool changed() const { return changed_; }

 private:
  std::vector<int> elements_;
  std::vector<COLORREF> old_, wanted_;
  bool changed_ = false;
};

// The drawing tests run in a scheme whose colours differ from each other and from the six
// standard colours of the strips, so that each pixel tells which colour it was drawn in and
// an image pixel that was not mapped shows; the user's scheme comes back after each test.
class ToolbarPaint : public ::testing::Test {
 protected:
  SysColorChange scheme_{{COLOR_BTNFACE, RGB(200, 190, 170)},   {COLOR_BTNSHADOW, RGB(100, 90, 80)},
                         {COLOR_BTNHIGHLIGHT, RGB(250, 245, 235)}, {COLOR_WINDOWFRAME, RGB(10, 20, 30)},
                         {COLOR_BTNTEXT, RGB(40, 0, 60)},        {COLOR_HIGHLIGHT, RGB(0, 0, 128)},
                         {COLOR_WINDOW, RGB(255, 255, 225)}};
  void SetUp() override {
    ASSERT_TRUE(scheme_.changed());
    ASSERT_EQ(GetSysColor(COLOR_BTNTEXT), RGB(40, 0, 60));
  }
};

// The bar of the state test: buttons 0-5 of strip A's image 0 in the six states, a
// separator, then one button each of strip B, the two-colour strip and the truncated one.
struct StateBar {
  ToolbarModel model;
  StateBar() {
    EXPECT_EQ(model.add_strip(2, self(), kStripA, nullptr), 0);
    EXPECT_EQ(model.add_strip(2, self(), kStripB, nullptr), 2);
    EXPECT_EQ(model.add_strip(1, self(), kTwoColors, nullptr), 4);
    EXPECT_EQ(model.add_strip(1, self(), kTruncated, nullptr), 5);
    const ToolbarButton buttons[] = {
        button(0, E),     button(0, E | P), button(0, E | C),
        button(0, 0),     button(0, E | I), button(0, C),
        button(0, 0, BTNSTYLE_SEPARATOR),  // 8 wide
        button(2, E),     button(4, E),     button(5, E),
    };
    EXPECT_TRUE(model.add_buttons(buttons, static_cast<int>(std::size(buttons))));
  }
  // Left edge of button k (0-5 before the separator, 6-8 after it).
  static int left(int k) { return 8 + 23 * k + (k >= 6 ? 8 : 0); }
};

constexpr int kTop = 3;  // (29 - 22) / 2

TEST_F(ToolbarPaint, EachButtonStateHasItsLookOnTheScreen) {
  StateBar bar;
  Window window = open_window(&bar.model, 260, kToolbarHeight);
  ASSERT_TRUE(window);
  const Shot shot = shoot(window.get(), "toolbar-paint-states.bmp");
  const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_BTNSHADOW),
                 light = GetSysColor(COLOR_BTNHIGHLIGHT), frame = GetSysColor(COLOR_WINDOWFRAME),
                 text = GetSysColor(COLOR_BTNTEXT), selection = GetSysColor(COLOR_HIGHLIGHT),
                 paper = GetSysColor(COLOR_WINDOW);
  const int y = kTop;
  {
    SCOPED_TRACE("normal: raised, image at (3, 3) in the mapped colours");
    const int x = StateBar::left(0);
    EXPECT_PIXEL(shot, x + 1, y, frame);
    EXPECT_PIXEL(shot, x, y + 1, frame);
    EXPECT_PIXEL(shot, x + 1, y + 1, light);
    EXPECT_PIXEL(shot, x + 22, y + 5, shadow);
    EXPECT_PIXEL(shot, x + 21, y + 5, shadow);
    EXPECT_PIXEL(shot, x + 5, y + 20, shadow);
    EXPECT_PIXEL(shot, x + 7, y + 6, text);     // the square's top left corner
    EXPECT_PIXEL(shot, x + 14, y + 13, text);   // and its bottom right one
    EXPECT_PIXEL(shot, x + 6, y + 6, face);
    EXPECT_PIXEL(shot, x + 16, y + 4, shadow);  // dark grey block
    EXPECT_PIXEL(shot, x + 4, y + 4, light);    // white block
    EXPECT_PIXEL(shot, x + 4, y + 15, selection);
    EXPECT_PIXEL(shot, x + 16, y + 15, paper);  // magenta block
    EXPECT_PIXEL(shot, x + 19, y + 10, face);   // plain face beside the image
  }
  {
    SCOPED_TRACE("pressed: sunken on the plain face, image one pixel lower right");
    const int x = StateBar::left(1);
    EXPECT_PIXEL(shot, x + 1, y + 1, shadow);
    EXPECT_PIXEL(shot, x + 1, y + 10, shadow);
    EXPECT_PIXEL(shot, x + 22, y + 10, face);   // no shadow on the right
    EXPECT_PIXEL(shot, x + 7, y + 6, face);
    EXPECT_PIXEL(shot, x + 8, y + 7, text);
    EXPECT_PIXEL(shot, x + 15, y + 14, text);
    EXPECT_PIXEL(shot, x + 17, y + 16, paper);
    EXPECT_PIXEL(shot, x + 20, y + 10, face);
    EXPECT_PIXEL(shot, x + 21, y + 10, face);
  }
  {
    SCOPED_TRACE("checked: sunken on the dither of face and highlight");
    const int x = StateBar::left(2);
    EXPECT_PIXEL(shot, x + 1, y + 1, shadow);
    EXPECT_PIXEL(shot, x + 8, y + 7, text);
    EXPECT_PIXEL(shot, x + 15, y + 14, text);
    EXPECT_TRUE(dithered(shot, x + 20, y + 3, 0, 1, 16));  // beside the image
    EXPECT_TRUE(dithered(shot, x + 2, y + 19, 1, 0, 20));  // below it
    EXPECT_TRUE(dithered(shot, x + 4, y + 9, 0, 1, 3));    // the image's own face
  }
  {
    SCOPED_TRACE("disabled: raised, engraved in shadow with the highlight lower right");
    const int x = StateBar::left(3);
    EXPECT_PIXEL(shot, x + 1, y + 1, light);
    EXPECT_PIXEL(shot, x + 7, y + 6, shadow);
    EXPECT_PIXEL(shot, x + 14, y + 13, shadow);
    EXPECT_PIXEL(shot, x + 10, y + 9, shadow);  // no black anywhere
    EXPECT_PIXEL(shot, x + 15, y + 10, light);
    EXPECT_PIXEL(shot, x + 10, y + 14, light);
    EXPECT_PIXEL(shot, x + 15, y + 14, light);
    EXPECT_PIXEL(shot, x + 16, y + 4, shadow);  // dark grey engraved as well
    EXPECT_PIXEL(shot, x + 18, y + 5, light);
    EXPECT_PIXEL(shot, x + 16, y + 15, shadow); // and the window colour
    EXPECT_PIXEL(shot, x + 4, y + 4, face);     // the highlight block leaves no mark
    EXPECT_PIXEL(shot, x + 4, y + 15, shadow);  // the selection colour's block engraved too
    EXPECT_PIXEL(shot, x + 20, y + 10, face);   // no dither
  }
  {
    SCOPED_TRACE("indeterminate: raised, engraved without highlight on the dither");
    const int x = StateBar::left(4);
    EXPECT_PIXEL(shot, x + 1, y + 1, light);
    EXPECT_PIXEL(shot, x + 7, y + 6, shadow);
    EXPECT_PIXEL(shot, x + 14, y + 13, shadow);
    EXPECT_TRUE(dithered(shot, x + 15, y + 7, 0, 1, 7));  // where the highlight copy would be
    EXPECT_TRUE(dithered(shot, x + 19, y + 3, 0, 1, 15));
  }
  {
    SCOPED_TRACE("checked and disabled: sunken, engraved, the highlight kept off the dither");
    const int x = StateBar::left(5);
    EXPECT_PIXEL(shot, x + 1, y + 1, shadow);
    EXPECT_PIXEL(shot, x + 8, y + 7, shadow);
    EXPECT_PIXEL(shot, x + 15, y + 14, shadow);
    for (int dy = 8; dy <= 15; ++dy) EXPECT_PIXEL(shot, x + 16, y + dy, light);
    for (int dx = 9; dx <= 16; ++dx) EXPECT_PIXEL(shot, x + dx, y + 15, light);
    EXPECT_TRUE(dithered(shot, x + 21, y + 3, 0, 1, 16));
  }
  {
    SCOPED_TRACE("image 2 is image 0 of the second strip");
    const int x = StateBar::left(6);
    EXPECT_PIXEL(shot, x + 10, y + 4, text);
    EXPECT_PIXEL(shot, x + 11, y + 16, text);
    EXPECT_PIXEL(shot, x + 7, y + 6, face);
    EXPECT_PIXEL(shot, x + 14, y + 13, face);
  }
  {
    SCOPED_TRACE("a strip of two colours is mapped by its own table");
    const int x = StateBar::left(7);
    EXPECT_PIXEL(shot, x + 3 + 4, y + 3 + 5, text);
    EXPECT_PIXEL(shot, x + 3 + 1, y + 3 + 5, light);
    EXPECT_PIXEL(shot, x + 3 + 15, y + 3 + 14, light);
  }
  {
    SCOPED_TRACE("a strip that cannot be loaded leaves its button a frame");
    const int x = StateBar::left(8);
    EXPECT_PIXEL(shot, x + 1, y, frame);
    EXPECT_PIXEL(shot, x + 1, y + 1, light);
    for (int dx = 3; dx < 19; ++dx) EXPECT_PIXEL(shot, x + dx, y + 8, face);
  }
  {
    SCOPED_TRACE("the bar's border lines");
    EXPECT_PIXEL(shot, 0, 0, light);
    EXPECT_PIXEL(shot, 258, 0, light);
    EXPECT_PIXEL(shot, 0, 26, light);
    EXPECT_PIXEL(shot, 1, 27, shadow);
    EXPECT_PIXEL(shot, 259, 27, shadow);
    EXPECT_PIXEL(shot, 259, 10, shadow);  // the right end: the buttons end before it
    EXPECT_PIXEL(shot, 0, 28, frame);
    EXPECT_PIXEL(shot, 259, 28, frame);
    EXPECT_PIXEL(shot, 4, 10, face);
  }
}

TEST_F(ToolbarPaint, AChangeOfTheButtonFaceColourShowsAtTheNextPaint) {
  StateBar bar;
  Window window = open_window(&bar.model, 260, kToolbarHeight);
  ASSERT_TRUE(window);
  // A second window of the same strip, painted after the first once the colours changed.
  ToolbarModel box;
  box.make_toolbox(1, 0, 1);
  ASSERT_EQ(box.add_strip(2, self(), kStripA, nullptr), 0);
  const ToolbarButton box_button = button(0, E);
  ASSERT_TRUE(box.add_buttons(&box_button, 1));
  const ToolboxSize box_size = box.layout();
  Window second = open_window(&box, box_size.width, box_size.height);
  ASSERT_TRUE(second);
  SetWindowPos(second.get(), nullptr, 60, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  shoot(window.get(), "toolbar-paint-before-colour-change.bmp");
  const COLORREF old_face = GetSysColor(COLOR_BTNFACE);
  const COLORREF new_face = old_face == RGB(150, 200, 230) ? RGB(210, 160, 120) : RGB(150, 200, 230);
  SysColorChange change({{COLOR_BTNFACE, new_face}});
  ASSERT_TRUE(change.changed());
  ASSERT_EQ(GetSysColor(COLOR_BTNFACE), new_face);
  RedrawWindow(window.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  const Shot shot = shoot(window.get(), "toolbar-paint-after-colour-change.bmp");
  const int y = kTop;
  int x = StateBar::left(0);
  EXPECT_PIXEL(shot, x + 19, y + 10, new_face);  // the button face
  EXPECT_PIXEL(shot, x + 6, y + 6, new_face);    // the image's grey, mapped again
  EXPECT_PIXEL(shot, x + 7, y + 6, GetSysColor(COLOR_BTNTEXT));
  x = StateBar::left(2);
  EXPECT_TRUE(dithered(shot, x + 20, y + 3, 0, 1, 16));  // the brush in the new colours
  x = StateBar::left(3);
  EXPECT_PIXEL(shot, x + 4, y + 4, new_face);  // the mask follows the new face
  EXPECT_PIXEL(shot, x + 15, y + 10, GetSysColor(COLOR_BTNHIGHLIGHT));
  // The other window's strip is loaded again too, though the first paint saw the change.
  RedrawWindow(second.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  const Shot other = shoot(second.get(), "toolbox-paint-after-colour-change.bmp");
  EXPECT_PIXEL(other, 2 + 3 + 0, 2 + 3 + 0, new_face);
  EXPECT_PIXEL(other, 2 + 3 + 4, 2 + 3 + 3, GetSysColor(COLOR_BTNTEXT));

  // The shadow and frame colours reach the engraved look and the bar's border lines.
  const COLORREF new_shadow = RGB(20, 110, 40), new_frame = RGB(90, 0, 0);
  SysColorChange lines({{COLOR_BTNSHADOW, new_shadow}, {COLOR_WINDOWFRAME, new_frame}});
  ASSERT_TRUE(lines.changed());
  RedrawWindow(window.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  const Shot relined = shoot(window.get(), "toolbar-paint-after-shadow-change.bmp");
  x = StateBar::left(3);
  EXPECT_PIXEL(relined, x + 7, y + 6, new_shadow);   // engraved
  EXPECT_PIXEL(relined, x + 16, y + 4, new_shadow);  // the image's dark grey, mapped again
  EXPECT_PIXEL(relined, x + 1, y, new_frame);
  EXPECT_PIXEL(relined, 1, 27, new_shadow);
  EXPECT_PIXEL(relined, 259, 10, new_shadow);
  EXPECT_PIXEL(relined, 0, 28, new_frame);
}

// Buttons are drawn at the rectangles the model's hit test uses, past hidden buttons and
// separators of every width, in a bar and in a box.
TEST_F(ToolbarPaint, ButtonsAreDrawnWhereTheModelHitsThem) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE), frame = GetSysColor(COLOR_WINDOWFRAME),
                 text = GetSysColor(COLOR_BTNTEXT);
  const ToolbarButton entries[] = {
      button(0, E),
      button(0, E | BTNSTATE_HIDDEN),
      button(0, 0, BTNSTYLE_SEPARATOR),   // 0: 8 wide
      button(13, 0, BTNSTYLE_SEPARATOR),  // 13 wide
      button(0, E),
      button(-1, 0, BTNSTYLE_SEPARATOR),  // -1: 8 wide
      button(0, E),
  };
  for (const bool box : {false, true}) {
    SCOPED_TRACE(box ? "toolbox" : "toolbar");
    ToolbarModel model;
    if (box) model.make_toolbox(1, 0, 2);
    ASSERT_EQ(model.add_strip(2, self(), kStripA, nullptr), 0);
    ASSERT_TRUE(model.add_buttons(entries, static_cast<int>(std::size(entries))));
    int width = 200, height = kToolbarHeight;
    if (box) {
      const ToolboxSize size = model.layout();
      width = size.width;
      height = size.height;
    }
    Window window = open_window(&model, width, height);
    ASSERT_TRUE(window);
    const Shot shot = shoot(window.get(), box ? "toolbox-paint-positions.bmp"
                                              : "toolbar-paint-positions.bmp");
    for (int i = 0; i < model.button_count(); ++i) {
      SCOPED_TRACE(i);
      ToolbarRect r;
      if (!model.button_rect(i, r)) continue;  // hidden
      if (model.buttons[i].style & BTNSTYLE_SEPARATOR) {
        // Nothing is drawn in a separator's room (in a bar: between the neighbours' frames).
        const int gap_x = box ? r.left + 10 : r.left + 3;
        EXPECT_PIXEL(shot, gap_x, r.top + 10, face);
        continue;
      }
      EXPECT_PIXEL(shot, r.left + 1, r.top, frame);
      EXPECT_PIXEL(shot, r.left, r.top + 1, frame);
      EXPECT_PIXEL(shot, r.left + 7, r.top + 6, text);  // the square's corner
      EXPECT_EQ(model.hit_test(r.left + 7, r.top + 6), i);
    }
  }
}

// The bar's right shadow line is drawn only when the buttons end before it.
TEST_F(ToolbarPaint, TheRightBorderLineStandsOnlyPastTheButtons) {
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), frame = GetSysColor(COLOR_WINDOWFRAME);
  const ToolbarButton two[] = {button(0, E), button(1, E)};
  ToolbarModel model;
  ASSERT_EQ(model.add_strip(2, self(), kStripA, nullptr), 0);
  ASSERT_TRUE(model.add_buttons(two, 2));
  const int end = 8 + 2 * 23;  // the second button's right frame column
  const struct {
    int width;
    COLORREF at_end;     // pixel (end, 10)
    COLORREF past_end;   // pixel (end + 1, 10), CLR_INVALID outside the window
  } cases[] = {
      {end + 1, frame, CLR_INVALID},  // the last column is the button's frame
      {end + 2, frame, shadow},       // one column more: the border line
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    Window window = open_window(&model, c.width, kToolbarHeight);
    ASSERT_TRUE(window);
    const Shot shot = shoot(window.get(), "toolbar-paint-right-end.bmp");
    ASSERT_EQ(shot.picture.width, c.width);
    EXPECT_PIXEL(shot, end, 10, c.at_end);
    EXPECT_PIXEL(shot, end + 1, 10, c.past_end);
  }
}

TEST_F(ToolbarPaint, ToolboxCellsFillColumnByColumn) {
  ToolbarModel model;
  model.make_toolbox(1, 0, 2);
  ASSERT_EQ(model.add_strip(2, self(), kStripA, nullptr), 0);
  const ToolbarButton buttons[] = {button(0, E), button(1, E | C), button(1, E)};
  ASSERT_TRUE(model.add_buttons(buttons, 3));
  const ToolboxSize size = model.layout();
  ASSERT_EQ(model.rows, 2);
  Window window = open_window(&model, size.width, size.height);
  ASSERT_TRUE(window);
  const Shot shot = shoot(window.get(), "toolbox-paint-cells.bmp");
  const COLORREF text = GetSysColor(COLOR_BTNTEXT), frame = GetSysColor(COLOR_WINDOWFRAME);
  EXPECT_PIXEL(shot, 3, 2, frame);           // cell (2, 2)
  EXPECT_PIXEL(shot, 2 + 7, 2 + 6, text);    // its square
  EXPECT_PIXEL(shot, 3, 23, frame);          // the second below it, 21 lower
  EXPECT_PIXEL(shot, 2 + 4 + 2, 23 + 4 + 7, text);  // the bar, sunken: checked
  EXPECT_PIXEL(shot, 26, 2, frame);          // the third starts the next column, 23 right
  EXPECT_PIXEL(shot, 25 + 3 + 2, 2 + 3 + 7, text);
}

TEST_F(ToolbarPaint, ABitmapGivenByHandleStaysTheCallers) {
  HDC screen = GetDC(nullptr);
  HBITMAP given = CreateCompatibleBitmap(screen, 32, 15);
  ReleaseDC(nullptr, screen);
  ASSERT_TRUE(given);
  {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, given);
    const RECT left = {0, 0, 16, 15}, right = {16, 0, 32, 15};
    HBRUSH green = CreateSolidBrush(RGB(0, 128, 0)), red = CreateSolidBrush(RGB(200, 0, 0));
    FillRect(dc, &left, green);
    FillRect(dc, &right, red);
    DeleteObject(green);
    DeleteObject(red);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  {
    ToolbarModel model;
    ASSERT_EQ(model.add_strip(2, self(), kStripA, nullptr), 0);
    ASSERT_EQ(model.add_strip(2, nullptr, 0, given), 2);
    const ToolbarButton buttons[] = {button(0, E), button(3, E), button(2, E)};
    ASSERT_TRUE(model.add_buttons(buttons, 3));
    Window window = open_window(&model, 120, kToolbarHeight);
    ASSERT_TRUE(window);
    Shot shot = shoot(window.get(), "toolbar-paint-given-bitmap.bmp");
    EXPECT_PIXEL(shot, StateBar::left(1) + 10, kTop + 10, RGB(200, 0, 0));
    EXPECT_PIXEL(shot, StateBar::left(2) + 10, kTop + 10, RGB(0, 128, 0));
    // A colour change reloads the resource strips, never the caller's bitmap.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    SysColorChange change({{COLOR_BTNFACE, face == RGB(180, 170, 160) ? RGB(170, 180, 190)
                                                                      : RGB(180, 170, 160)}});
    ASSERT_TRUE(change.changed());
    RedrawWindow(window.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    shot = shoot(window.get(), "toolbar-paint-given-bitmap-recoloured.bmp");
    EXPECT_PIXEL(shot, StateBar::left(1) + 10, kTop + 10, RGB(200, 0, 0));
    EXPECT_PIXEL(shot, StateBar::left(0) + 6, kTop + 6, GetSysColor(COLOR_BTNFACE));
    // While the caller holds its bitmap in a DC of its own, the strip cannot be selected:
    // its buttons keep their frames and the bitmap stays the caller's.
    HDC holder = CreateCompatibleDC(nullptr);
    HGDIOBJ held = SelectObject(holder, given);
    ASSERT_TRUE(held);
    RedrawWindow(window.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    shot = shoot(window.get(), "toolbar-paint-given-bitmap-held.bmp");
    EXPECT_PIXEL(shot, StateBar::left(1) + 10, kTop + 10, GetSysColor(COLOR_BTNFACE));
    EXPECT_PIXEL(shot, StateBar::left(0) + 7, kTop + 6, GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(GetPixel(holder, 20, 5), RGB(200, 0, 0));
    SelectObject(holder, held);
    DeleteDC(holder);
    RedrawWindow(window.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    shot = shoot(window.get(), "toolbar-paint-given-bitmap-back.bmp");
    EXPECT_PIXEL(shot, StateBar::left(1) + 10, kTop + 10, RGB(200, 0, 0));
  }
  // The window is gone, its strips deleted: the caller's bitmap is still there and whole.
  BITMAP info = {};
  ASSERT_EQ(GetObjectA(given, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 32);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, given);
  EXPECT_NE(old, nullptr);
  EXPECT_EQ(GetPixel(dc, 20, 5), RGB(200, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(given));
}

TEST_F(ToolbarPaint, SharedObjectsLastWhileAnyWindowUsesThem) {
  ASSERT_EQ(shared_draw_objects().users, 0);
  ASSERT_EQ(shared_draw_objects().dither_users, 0);
  StateBar first, second;
  Window one = open_window(&first.model, 260, kToolbarHeight);
  Window two = open_window(&second.model, 260, kToolbarHeight);
  ASSERT_TRUE(one && two);
  const SharedDrawObjects made = shared_draw_objects();
  EXPECT_EQ(made.users, 2);
  EXPECT_EQ(made.dither_users, 2);
  const std::pair<const char*, HGDIOBJ> objects[] = {
      {"image DC", made.image_dc},          {"mask DC", made.mask_dc},
      {"mask bitmap", made.mask_bitmap},    {"highlight brush", made.highlight_brush},
      {"shadow brush", made.shadow_brush},  {"highlight pen", made.highlight_pen},
      {"shadow pen", made.shadow_pen},      {"frame pen", made.frame_pen},
      {"dither brush", made.dither},
  };
  for (const auto& o : objects) EXPECT_NE(GetObjectType(o.second), 0u) << o.first;

  one.reset();  // gives back its uses of the DCs, the mask and the brushes
  const SharedDrawObjects kept = shared_draw_objects();
  EXPECT_EQ(kept.users, 1);
  EXPECT_EQ(kept.dither_users, 1);
  EXPECT_EQ(kept.image_dc, made.image_dc);
  EXPECT_EQ(kept.dither, made.dither);
  for (const auto& o : objects) EXPECT_NE(GetObjectType(o.second), 0u) << o.first;
  const Shot shot = shoot(two.get(), "toolbar-paint-second-window.bmp");
  EXPECT_PIXEL(shot, StateBar::left(0) + 7, kTop + 6, GetSysColor(COLOR_BTNTEXT));
  EXPECT_TRUE(dithered(shot, StateBar::left(2) + 20, kTop + 3, 0, 1, 16));
  EXPECT_PIXEL(shot, StateBar::left(3) + 15, kTop + 10, GetSysColor(COLOR_BTNHIGHLIGHT));

  two.reset();
  // The last window made them go: every object is deleted, none is left behind.
  const SharedDrawObjects gone = shared_draw_objects();
  EXPECT_EQ(gone.users, 0);
  EXPECT_EQ(gone.dither_users, 0);
  EXPECT_EQ(gone.image_dc, nullptr);
  EXPECT_EQ(gone.dither, nullptr);
  EXPECT_EQ(gone.frame_pen, nullptr);
  for (const auto& o : objects) EXPECT_EQ(GetObjectType(o.second), 0u) << o.first;
  // The next window makes them anew.
  StateBar third;
  Window three = open_window(&third.model, 260, kToolbarHeight);
  ASSERT_TRUE(three);
  const Shot again = shoot(three.get(), "toolbar-paint-after-last-window.bmp");
  EXPECT_TRUE(dithered(again, StateBar::left(2) + 20, kTop + 3, 0, 1, 16));
  EXPECT_PIXEL(again, StateBar::left(3) + 7, kTop + 6, GetSysColor(COLOR_BTNSHADOW));
}

// The library beside the test program, unloaded at the end of the test.
struct Library {
  HMODULE module = nullptr;
  Library() {
    char path[MAX_PATH] = "";
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    folder.erase(folder.find_last_of("\\/") + 1);
    module = LoadLibraryA((folder + "ZENT-TB.DLL").c_str());
  }
  ~Library() {
    if (module) FreeLibrary(module);
  }
};

TEST_F(ToolbarPaint, TheLibrarysBarPaintsItsStatesAndRedrawsAChangedButton) {
  Library library;
  ASSERT_TRUE(library.module);
  auto create = reinterpret_cast<CreateToolbarProc>(
      reinterpret_cast<void*>(GetProcAddress(library.module, kTbExportCreateToolbar)));
  ASSERT_TRUE(create);
  register_test_class();
  Window parent(CreateWindowExA(WS_EX_TOPMOST, kClass, "", WS_POPUP | WS_VISIBLE, 60, 60, 300, 60,
                                nullptr, nullptr, self(), nullptr));
  ASSERT_TRUE(parent);
  const ToolbarButton buttons[] = {button(0, E),     button(1, E | P), button(0, E | C),
                                   button(0, 0),     button(0, E | I), button(0, C)};
  HWND bar = create(parent.get(), WS_VISIBLE, 1, 2, self(), kStripA, buttons, 6);
  ASSERT_TRUE(bar);
  SendMessageA(bar, TBM_AUTO_SIZE, 0, 0);
  // A second strip by message, and a button of it at the end.
  BitmapStrip strip = {self(), kStripB, 2, nullptr};
  ASSERT_EQ(SendMessageA(bar, TBM_ADD_BITMAP, 2, reinterpret_cast<LPARAM>(&strip)), 2);
  const ToolbarButton column = button(2, E);
  ASSERT_TRUE(SendMessageA(bar, TBM_INSERT_BUTTON, 6, reinterpret_cast<LPARAM>(&column)));
  Shot shot = shoot(bar, "toolbar-library-states.bmp");
  ASSERT_EQ(shot.picture.width, 300);
  ASSERT_EQ(shot.picture.height, kToolbarHeight);
  const COLORREF text = GetSysColor(COLOR_BTNTEXT), shadow = GetSysColor(COLOR_BTNSHADOW),
                 light = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_BTNFACE);
  const int y = kTop;
  EXPECT_PIXEL(shot, StateBar::left(0) + 7, y + 6, text);
  EXPECT_PIXEL(shot, StateBar::left(1) + 1, y + 1, shadow);  // pressed: sunken
  EXPECT_PIXEL(shot, StateBar::left(1) + 4 + 2, y + 4 + 7, text);
  EXPECT_TRUE(dithered(shot, StateBar::left(2) + 20, y + 3, 0, 1, 16));
  EXPECT_PIXEL(shot, StateBar::left(3) + 7, y + 6, shadow);  // engraved
  EXPECT_PIXEL(shot, StateBar::left(3) + 15, y + 10, light);
  EXPECT_TRUE(dithered(shot, StateBar::left(4) + 19, y + 3, 0, 1, 15));
  EXPECT_PIXEL(shot, StateBar::left(5) + 16, y + 10, light);
  EXPECT_PIXEL(shot, 8 + 23 * 6 + 10, y + 4, text);          // strip B's column
  EXPECT_PIXEL(shot, 8 + 23 * 6 + 7, y + 6, face);

  // Checking the first button by message shows it sunken on the dither; disabling it then
  // shows it engraved, with the highlight kept off the dither.
  ASSERT_EQ(SendMessageA(bar, TBM_CHECK_BUTTON, buttons[0].command, 1), 1);
  UpdateWindow(bar);
  shot = shoot(bar, "toolbar-library-checked.bmp");
  EXPECT_PIXEL(shot, StateBar::left(0) + 1, y + 1, shadow);
  EXPECT_PIXEL(shot, StateBar::left(0) + 8, y + 7, text);
  EXPECT_TRUE(dithered(shot, StateBar::left(0) + 20, y + 3, 0, 1, 16));
  ASSERT_EQ(SendMessageA(bar, TBM_ENABLE_BUTTON, buttons[0].command, 0), 1);
  shot = shoot(bar, "toolbar-library-checked-disabled.bmp");
  EXPECT_PIXEL(shot, StateBar::left(0) + 8, y + 7, shadow);
  EXPECT_PIXEL(shot, StateBar::left(0) + 16, y + 10, light);
}

TEST_F(ToolbarPaint, StripBitmapsLoadFromACopyOfTheirResource) {
  HRSRC found = FindResourceA(self(), MAKEINTRESOURCEA(kStripA), reinterpret_cast<LPCSTR>(RT_BITMAP));
  ASSERT_TRUE(found);
  const auto* resource = static_cast<const std::uint8_t*>(LockResource(LoadResource(self(), found)));
  ASSERT_TRUE(resource);
  const std::string before(reinterpret_cast<const char*>(resource), SizeofResource(self(), found));

  HBITMAP bitmap = load_remapped_bitmap(self(), kStripA);
  ASSERT_TRUE(bitmap);
  BITMAP info = {};
  ASSERT_TRUE(GetObjectA(bitmap, sizeof info, &info));
  EXPECT_EQ(info.bmWidth, 32);
  EXPECT_EQ(info.bmHeight, 15);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // Each of the six standard colours shows as its own system colour.
  const struct {
    int x, y;
    int element;
  } mapped[] = {
      {0, 0, COLOR_BTNFACE},       {4, 3, COLOR_BTNTEXT},  {13, 1, COLOR_BTNSHADOW},
      {1, 1, COLOR_BTNHIGHLIGHT},  {1, 12, COLOR_HIGHLIGHT}, {13, 12, COLOR_WINDOW},
      {16 + 5, 7, COLOR_BTNTEXT},  // image 1's bar
  };
  for (const auto& m : mapped)
    EXPECT_EQ(hex(GetPixel(dc, m.x, m.y)), hex(GetSysColor(m.element))) << m.x << ", " << m.y;
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  // The resource itself still holds the standard colours.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(resource), before.size()), before);
  EXPECT_EQ(resource[40 + 4 * 8 + 0], 192);  // light grey, entry 8
  EXPECT_EQ(resource[40 + 4 * 13 + 1], 0);   // magenta, entry 13

  EXPECT_EQ(load_remapped_bitmap(self(), kTruncated), nullptr);
  EXPECT_EQ(load_remapped_bitmap(self(), 999), nullptr);
}

}  // namespace
}  // namespace zent
