// GDI canvas and measurer: drawing into a memory bitmap, pixels checked; colour objects; measuring contexts.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/platform/codepage.h"
#include "render/colors.h"
#include "render/drawing.h"
#include "render/gdi_canvas.h"
#include "render/output_device.h"
#include "render/tests/canvas_support.h"

namespace zent {
namespace {

using test::RenderStateGuard;

// A memory DC with a 24-bit bitmap of its own, filled black.
class Bitmap {
 public:
  Bitmap(int w, int h) : w_(w), h_(h) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, so the first value in bits_ is the top left
    // pixel and pixels() runs in reading order.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    // With 32 bits a pixel is exactly one uint32_t and rows need no padding, so pixels() can read
    // w_ * h_ values in one run.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
    ReleaseDC(nullptr, screen);
    // The bitmap that was selected before is kept, because the destructor must put it back.
    old_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, w, h};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  ~Bitmap() {
    // The order matters: a bitmap cannot be deleted properly while it is selected into a context,
    // so the old one goes back first, then the bitmap is deleted and last the context.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF pixel(int x, int y) const { return GetPixel(dc_, x, y); }
  std::vector<uint32_t> pixels() const {
    // GDI may hold drawing calls back in a batch. Without the flush the memory behind bits_ could
    // still lack the latest drawing when it is read directly.
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits_);
    return std::vector<uint32_t>(p, p + w_ * h_);
  }
  int lit_pixels() const {
    int n = 0;
    // The mask leaves out the top byte, which is not part of the colour. What remains is zero for
    // the black the bitmap starts with, so this counts the pixels drawn in another colour.
    for (uint32_t v : pixels()) n += (v & 0xFFFFFF) != 0;
    return n;
  }

 private:
  int w_, h_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  void* bits_ = nullptr;
};

// The colour scheme's objects for one test, deleted at its end.
class ColorObjects {
 public:
  // Makes the objects from the colours as they are now, so a test sets color_scheme.colors before
  // declaring one. Declared after RenderStateGuard, it is destroyed first, while the scheme still
  // holds the handles to delete.
  ColorObjects() { create_color_objects(nullptr, color_scheme.colors, -1); }
  ~ColorObjects() { delete_color_objects(); }
};

struct PaintCase {
  const char* name;
  OutputMode mode;
  bool print_mono;
  // The colours expected on the bitmap, which differ from the scheme's own when print_mono takes
  // effect.
  COLORREF background, keyword_line, segment_fill, condition_line;
};

TEST(GdiCanvasPixels, SlotsAndBlackAndWhitePrinting) {
  // The first case has print_mono on but draws to a window, which shows that the setting matters
  // only while printing. In the third the background turns white, the lines black and the segment
  // fill light grey.
  const PaintCase cases[] = {
      {"window", OUTPUT_WINDOW, true, RGB(255, 255, 240), RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 0, 192)},
      {"printing in colour", OUTPUT_PRINTING, false, RGB(255, 255, 240), RGB(0, 0, 255), RGB(255, 0, 0),
       RGB(0, 0, 192)},
      {"printing in black and white", OUTPUT_PRINTING, true, RGB(255, 255, 255), RGB(0, 0, 0), RGB(192, 192, 192),
       RGB(0, 0, 0)},
  };
  for (const PaintCase& c : cases) {
    SCOPED_TRACE(c.name);
    RenderStateGuard guard;
    color_scheme.colors[COLOR_BACKGROUND] = RGB(255, 255, 240);
    color_scheme.colors[COLOR_SEGMENTS] = RGB(255, 0, 0);
    color_scheme.print_mono = c.print_mono;
    ColorObjects objects;
    // The output mode is global and output_color_object takes no mode, so the scope must be open
    // before the objects are looked up.
    OutputScope scope(DEVICE_PRINTER, c.mode);
    Bitmap bmp(64, 64);
    GdiCanvas canvas(bmp.dc());

    set_default_dc_state(&canvas);
    fill_output_rect(&canvas, output_color_object(COLOR_BACKGROUND), 0, 0, 64, 64);
    EXPECT_EQ(bmp.pixel(0, 0), c.background);
    EXPECT_EQ(bmp.pixel(63, 63), c.background);

    // A line leaves out its last pixel.
    select_output_object(&canvas, output_color_object(COLOR_KEYWORDS));
    canvas.move_to(5, 5);
    canvas.line_to(20, 5);
    EXPECT_EQ(bmp.pixel(5, 5), c.keyword_line);
    EXPECT_EQ(bmp.pixel(19, 5), c.keyword_line);
    EXPECT_EQ(bmp.pixel(20, 5), c.background);

    // A fill covers x .. x + w - 1.
    fill_output_rect(&canvas, output_color_object(COLOR_SEGMENTS), 10, 10, 10, 10);
    EXPECT_EQ(bmp.pixel(10, 10), c.segment_fill);
    EXPECT_EQ(bmp.pixel(19, 19), c.segment_fill);
    // The fill starts at 10 and is 10 wide and high, so 19 is its last pixel and 20 still shows
    // the background.
    EXPECT_EQ(bmp.pixel(20, 20), c.background);

    // Condition frames: dotted, so the first pixel is drawn and a later one is not.
    select_output_object(&canvas, output_color_object(COLOR_CONDITION_LINES));
    canvas.move_to(0, 40);
    canvas.line_to(60, 40);
    EXPECT_EQ(bmp.pixel(0, 40), c.condition_line);
    int gaps = 0;
    // Counts the background pixels along the line. Asking for more than 5 of 60 proves that it is
    // broken without fixing the exact pattern.
    for (int x = 0; x < 60; ++x) gaps += bmp.pixel(x, 40) == c.background;
    EXPECT_GT(gaps, 5);
  }
}

TEST(GdiCanvasPixels, RectanglesUseThePenAndBrush) {
  RenderStateGuard guard;
  ColorObjects objects;
  Bitmap bmp(40, 40);
  GdiCanvas canvas(bmp.dc());
  fill_output_rect(&canvas, output_color_object(COLOR_BACKGROUND), 0, 0, 40, 40);
  // The outline comes from the pen of one slot and the inside from the brush of another, so a
  // mix-up of the two would show in the pixels below.
  select_output_object(&canvas, output_color_object(COLOR_LINE_NUMBERS));
  select_output_brush(&canvas, output_color_object(COLOR_SEGMENTS));
  // GDI leaves out the right and bottom edge: from 2 to 12 the outline lies on pixels 2 and 11,
  // and 12 is still background.
  canvas.rectangle(Rect{2, 2, 12, 12});
  EXPECT_EQ(bmp.pixel(2, 2), RGB(0, 0, 0));
  EXPECT_EQ(bmp.pixel(11, 11), RGB(0, 0, 0));
  EXPECT_EQ(bmp.pixel(6, 6), RGB(192, 192, 192));
  EXPECT_EQ(bmp.pixel(12, 12), RGB(255, 255, 255));
  canvas.round_rect(Rect{20, 20, 38, 38}, 8, 8);
  EXPECT_EQ(bmp.pixel(29, 20), RGB(0, 0, 0));          // the top edge
  EXPECT_EQ(bmp.pixel(29, 29), RGB(192, 192, 192));    // the inside
  EXPECT_EQ(bmp.pixel(20, 20), RGB(255, 255, 255));    // the rounded corner leaves the corner out
}

// An OEM font gets its texts in OEM: drawing the ANSI text with conversion on gives the
// same pixels as drawing the OEM bytes themselves.
TEST(GdiCanvasPixels, OemConversionTurnsAnsiTextIntoOem) {
  RenderStateGuard guard;
  // The negative height asks for characters of 24 pixels, which leaves room for both letters in
  // the bitmap of 80 by 40.
  HFONT font = CreateFontA(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
  ASSERT_NE(font, nullptr);
  auto draw = [&](const char* text, bool oem, Extent* extent) {
    // Held by pointer so that the handles keep a single owner when the bitmap is handed back; a
    // copied Bitmap would delete them twice.
    auto bmp = std::make_unique<Bitmap>(80, 40);
    GdiCanvas canvas(bmp->dc());
    HGDIOBJ old = SelectObject(bmp->dc(), font);
    canvas.set_text_color(RGB(255, 255, 255));
    // Without a filled text background just the strokes of the letters are lit, so lit_pixels()
    // counts the text and nothing else.
    canvas.set_bk_mode(BK_TRANSPARENT);
    canvas.set_oem_conversion(oem);
    canvas.text_out(4, 4, text, 2);
    *extent = canvas.text_extent(text, 2);
    // The font is taken out again before the bitmap goes back to the caller, so it is not in use
    // when it is deleted at the end of the test.
    SelectObject(bmp->dc(), old);
    return bmp;
  };
  Extent converted{}, oem_bytes{}, unconverted{};
  auto a = draw("\xC4\xE9", true, &converted);      // "Äé" in ANSI
  auto b = draw("\x8E\x82", false, &oem_bytes);     // the same letters in code page 437
  auto c = draw("\xC4\xE9", false, &unconverted);
  // Two empty bitmaps would also be equal, so first make sure that something was drawn.
  EXPECT_GT(a->lit_pixels(), 0);
  EXPECT_EQ(a->pixels(), b->pixels());
  // The same bytes without conversion must look different; otherwise the equality above would hold
  // even if the setting did nothing.
  EXPECT_NE(a->pixels(), c->pixels());
  // Measuring has to convert as drawing does, or text would be laid out at the width of other
  // letters.
  EXPECT_EQ(converted.w, oem_bytes.w);

  // Box drawing has no ANSI letter: a source in OEM keeps it at the code the file pair
  // gave it, and the OEM font shows it as the line it was.
  char box_ansi[3] = "";
  // Converts exactly two bytes. The third element of box_ansi stays zero from its initializer and
  // ends the string.
  file_oem_to_ansi_buff("\xC4\xB3", box_ansi, 2);  // horizontal and vertical line
  Extent box{}, box_oem{};
  auto d = draw(box_ansi, true, &box);
  auto e = draw("\xC4\xB3", false, &box_oem);
  EXPECT_EQ(d->pixels(), e->pixels());
  DeleteObject(font);
}

TEST(GdiMeasurerTest, MetricsExtentsAndScaledPixels) {
  RenderStateGuard guard;
  Bitmap bmp(10, 10);
  HFONT font = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
  HGDIOBJ old = SelectObject(bmp.dc(), font);
  GdiMeasurer m(bmp.dc());
  TEXTMETRICA tm;
  // GDI's own answers for the same context serve as the reference, so the test does not depend on
  // the exact sizes of the installed font.
  ASSERT_TRUE(GetTextMetricsA(bmp.dc(), &tm));
  TextMetrics got = m.text_metrics();
  EXPECT_EQ(got.tmHeight, tm.tmHeight);
  EXPECT_EQ(got.tmDescent, tm.tmDescent);
  EXPECT_EQ(got.tmAveCharWidth, tm.tmAveCharWidth);
  SIZE size;
  GetTextExtentPoint32A(bmp.dc(), "while (", 7, &size);
  Extent e = m.text_extent("while (", 7);
  EXPECT_EQ(e.w, size.cx);
  EXPECT_EQ(e.h, size.cy);
  EXPECT_EQ(m.device_caps(DEVCAP_HORZRES), GetDeviceCaps(bmp.dc(), HORZRES));

  compute_device_metrics(&m);
  // For example, a text height of 24 with a descent of 4 gives rows of 24 + 2 * 4 + 2 = 34 pixels.
  EXPECT_EQ(draw_metrics.row_height[DEVICE_SCREEN], tm.tmHeight + 2 * tm.tmDescent + 2);
  EXPECT_EQ(draw_metrics.text_inset[DEVICE_SCREEN].w, tm.tmAveCharWidth);
  EXPECT_GT(draw_metrics.bar_width[DEVICE_SCREEN], 0);

  // The overview paints into a scaled mapping: one device pixel is 3 by 2 logical units.
  SetMapMode(bmp.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(bmp.dc(), 300, 200, nullptr);
  SetViewportExtEx(bmp.dc(), 100, 100, nullptr);
  OutputScope scope(DEVICE_SCREEN, OUTPUT_OVERVIEW);
  update_pixel_size(&m);
  EXPECT_EQ(draw_metrics.pixel_size[OUTPUT_OVERVIEW].w, 3);
  EXPECT_EQ(draw_metrics.pixel_size[OUTPUT_OVERVIEW].h, 2);
  // The font is deselected before it is deleted, and before the bitmap's own context goes.
  SelectObject(bmp.dc(), old);
  DeleteObject(font);
}

TEST(GdiCanvasState, SaveRestoreAndClip) {
  RenderStateGuard guard;
  Bitmap bmp(40, 40);
  GdiCanvas canvas(bmp.dc());
  // The conversion flag belongs to the canvas and the text colour to the device context. Setting
  // both before the save shows that they are saved and restored together.
  canvas.set_oem_conversion(true);
  canvas.set_text_color(RGB(1, 2, 3));
  int level = canvas.save_state();
  ASSERT_GT(level, 0);
  canvas.set_oem_conversion(false);
  canvas.set_text_color(RGB(9, 9, 9));
  canvas.save_state();
  canvas.set_oem_conversion(true);
  // Two states are saved by now. Going back to the first also discards the second, so the later
  // restore finds nothing left.
  canvas.restore_state(level);  // drops the later level too
  EXPECT_EQ(GetTextColor(bmp.dc()), RGB(1, 2, 3));
  // The setter returns the previous value, so true here means that the flag set before the first
  // save came back.
  EXPECT_TRUE(canvas.set_oem_conversion(false));
  canvas.restore_state(-1);  // nothing saved any more: nothing happens
  EXPECT_EQ(GetTextColor(bmp.dc()), RGB(1, 2, 3));

  IntersectClipRect(bmp.dc(), 10, 10, 20, 20);
  EXPECT_FALSE(canvas.rect_visible(Rect{0, 0, 5, 5}));
  // This rectangle reaches past the clip area, which ends at 20; a partial overlap is enough to
  // count as visible.
  EXPECT_TRUE(canvas.rect_visible(Rect{15, 15, 30, 30}));
  EXPECT_TRUE(canvas.point_visible(12, 12));
  EXPECT_FALSE(canvas.point_visible(25, 25));
  Rect clip = canvas.clip_box();
  // Put into vectors so that one check compares all four edges and prints them together when it
  // fails.
  EXPECT_EQ((std::vector<int>{clip.left, clip.top, clip.right, clip.bottom}), (std::vector<int>{10, 10, 20, 20}));
}

TEST(ColorObjectsWin, MadePerSlotAndDeleted) {
  RenderStateGuard guard;
  int display_colors = display_color_count(nullptr);
  {
    ColorObjects objects;
    for (int slot = 0; slot < COLOR_SLOT_COUNT; ++slot) {
      SCOPED_TRACE(slot);
      // The expected style depends on how many colours the display has, so the count is asked for
      // in the same way, with a null argument.
      SlotObjectStyle style = slot_object_style(slot, display_colors);
      HGDIOBJ h = reinterpret_cast<HGDIOBJ>(color_scheme.objects[slot]);
      if (style.type == SlotObjectStyle::NONE) {
        // Some slots have no object of their own; their handle must be null rather than left over.
        EXPECT_EQ(h, nullptr);
        continue;
      }
      ASSERT_NE(h, nullptr);
      if (style.type == SlotObjectStyle::PEN) {
        LOGPEN lp{};
        ASSERT_EQ(GetObjectType(h), static_cast<DWORD>(OBJ_PEN));
        GetObjectA(h, sizeof lp, &lp);
        EXPECT_EQ(static_cast<int>(lp.lopnStyle), style.pen_style);
        // A width of 0 makes a pen that stays one pixel wide under any scaling of the context.
        EXPECT_EQ(lp.lopnWidth.x, 0);
        EXPECT_EQ(lp.lopnColor, color_scheme.colors[slot]);
      } else {
        LOGBRUSH lb{};
        ASSERT_EQ(GetObjectType(h), static_cast<DWORD>(OBJ_BRUSH));
        GetObjectA(h, sizeof lb, &lb);
        EXPECT_EQ(lb.lbColor, color_scheme.colors[slot]);
      }
    }
    ASSERT_NE(color_scheme.mono_pen, 0u);

    // One slot made anew takes the new colour; the others stay.
    uintptr_t lines = color_scheme.objects[COLOR_LINES];
    color_scheme.colors[COLOR_KEYWORDS] = RGB(10, 20, 30);
    // The second argument has one bit per slot, so 1 shifted by the slot number remakes that slot
    // alone.
    remake_color_objects(nullptr, 1u << COLOR_KEYWORDS);
    LOGPEN lp{};
    GetObjectA(reinterpret_cast<HGDIOBJ>(color_scheme.objects[COLOR_KEYWORDS]), sizeof lp, &lp);
    EXPECT_EQ(lp.lopnColor, RGB(10, 20, 30));
    // The same handle as before proves that the object was left alone and not merely made again
    // with an equal colour.
    EXPECT_EQ(color_scheme.objects[COLOR_LINES], lines);
  }
  // The block above has ended, so ColorObjects has deleted everything. The handles must also be
  // zero, or a later deletion would use stale ones.
  for (uintptr_t h : color_scheme.objects) EXPECT_EQ(h, 0u);
  EXPECT_EQ(color_scheme.mono_pen, 0u);
}

TEST(ColorObjectsWin, WindowBackgroundFillsTheClientArea) {
  RenderStateGuard guard;
  color_scheme.colors[COLOR_BACKGROUND] = RGB(10, 200, 30);
  ColorObjects objects;
  HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 30, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  RECT client;
  GetClientRect(window, &client);
  // Larger than the client area on purpose: the pixel just past its corner must still be the black
  // the bitmap started with.
  Bitmap bmp(64, 64);
  EXPECT_EQ(fill_window_background(window, bmp.dc()), 1);
  EXPECT_EQ(bmp.pixel(0, 0), RGB(10, 200, 30));
  EXPECT_EQ(bmp.pixel(client.right - 1, client.bottom - 1), RGB(10, 200, 30));
  EXPECT_EQ(bmp.pixel(client.right, client.bottom), RGB(0, 0, 0));
  EXPECT_EQ(fill_window_background(nullptr, bmp.dc()), 0);
  EXPECT_EQ(fill_window_background(window, nullptr), 0);
  DestroyWindow(window);
}

// --- Measuring contexts over device contexts ---------------------------------------------

struct FakeDcs {
  // The callbacks below capture nothing, so they reach the bitmaps and the counters through one
  // global. A null job means that no print job is open.
  Bitmap* printer = nullptr;
  Bitmap* window = nullptr;
  HDC job = nullptr;
  int printer_releases = 0;
  int window_releases = 0;
};
FakeDcs g_dcs;

TEST(GdiMeasureContexts, PreviewMeasuresOnThePrinterOverviewOnTheWindow) {
  RenderStateGuard guard;
  Bitmap given(10, 10), printer(10, 10), window(10, 10);
  // The two fonts differ greatly in size, so the width of a text tells which context it was
  // measured on.
  HFONT big = CreateFontA(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
  HFONT small = CreateFontA(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
  HGDIOBJ old_printer = SelectObject(printer.dc(), big);
  HGDIOBJ old_window = SelectObject(window.dc(), small);
  // Starts the counters at zero and points to this test's bitmaps, which live on its stack and
  // must not be used through g_dcs afterwards.
  g_dcs = FakeDcs{&printer, &window, nullptr, 0, 0};

  GdiMeasureContexts contexts;
  contexts.print_job_dc = [] { return g_dcs.job; };
  contexts.open_printer_ic = [] { return g_dcs.printer->dc(); };
  contexts.release_printer_ic = [](HDC) { ++g_dcs.printer_releases; };
  contexts.open_window_dc = [] { return g_dcs.window->dc(); };
  contexts.release_window_dc = [](HDC) { ++g_dcs.window_releases; };
  GdiMeasureContextSource source(contexts);
  set_measure_context_source(&source);

  auto width_on = [](HDC dc) {
    SIZE s;
    GetTextExtentPoint32A(dc, "switch (", 8, &s);
    return static_cast<int>(s.cx);
  };
  GdiMeasurer given_measurer(given.dc());
  {
    OutputScope scope(DEVICE_PRINTER, OUTPUT_PAGE_PREVIEW);
    // The length -1 stands for the whole string: the result must equal the width of all 8
    // characters measured directly on the printer context, not on the one given.
    EXPECT_EQ(output_text_extent(&given_measurer, "switch (", -1).w, width_on(printer.dc()));
    // The printer context is opened for the one measurement and released straight after it.
    EXPECT_EQ(g_dcs.printer_releases, 1);
    // With a print job open, its DC is used and nothing is made or released.
    g_dcs.job = window.dc();
    EXPECT_EQ(output_text_extent(&given_measurer, "switch (", -1).w, width_on(window.dc()));
    EXPECT_EQ(g_dcs.printer_releases, 1);
    // Cleared again so that the printer measurers opened further down get a context that must be
    // released.
    g_dcs.job = nullptr;
  }
  {
    OutputScope scope(DEVICE_SCREEN, OUTPUT_OVERVIEW);
    EXPECT_EQ(output_text_extent(&given_measurer, "switch (", -1).w, width_on(window.dc()));
    EXPECT_EQ(g_dcs.window_releases, 1);
  }
  // Contexts may be open side by side; a measurer not made here is left alone.
  Measurer* a = source.open_printer_measurer();
  Measurer* b = source.open_printer_measurer();
  source.close_measurer(&given_measurer);
  source.close_measurer(b);
  source.close_measurer(a);
  // One release comes from the preview above and two from closing a and b. Closing given_measurer
  // adds none, since the source did not make it.
  EXPECT_EQ(g_dcs.printer_releases, 3);

  // The source is a local object, so it is unregistered before it goes out of scope; the global
  // pointer would dangle otherwise.
  set_measure_context_source(nullptr);
  SelectObject(printer.dc(), old_printer);
  SelectObject(window.dc(), old_window);
  DeleteObject(big);
  DeleteObject(small);
}

}  // namespace
}  // namespace zent
