// The Overview's rectangle and drag, the scaled mapping, placing tool windows on the screen
// and the printer layouts made stale.
#include "editor/overview.h"

#include <gtest/gtest.h>

namespace zent {
namespace {

// Each edge is the view's origin or origin plus extent, cut to 0..frame. Scrolled to (100, 40)
// with a 300 x 200 window, the right edge is 400 and the bottom 240. In the centred case -90 + 300
// = 210 is cut to 120 and the left edge -90 is raised to 0.
TEST(OverviewRect, TheVisiblePartOfTheSegment) {
  struct Case {
    const char* name;
    ViewPair org, ext;
    Extent frame;
    Rect want;
  } cases[] = {
      {"scrolled into a large segment", {100, 40}, {300, 200}, {1000, 800}, {100, 40, 400, 240}},
      {"a segment smaller than the window covers it all", {0, 0}, {300, 200}, {120, 90}, {0, 0, 120, 90}},
      {"a centred small segment has a negative origin", {-90, -55}, {300, 200}, {120, 90}, {0, 0, 120, 90}},
      {"narrower than wide", {0, 500}, {300, 200}, {200, 800}, {0, 500, 200, 700}},
  };
  for (const auto& c : cases) {
    const Rect got = overview_rect_of_view(c.org, c.ext, c.frame);
    EXPECT_TRUE(rects_equal(&got, &c.want)) << c.name;
  }
}

// The viewport is the client size less one, so the last pixel and not the one after it stands for
// the segment's far edge: pixel 100 of 101 maps to 1000, at 1000 / 100 = 10 units a pixel.
TEST(ScaledMapping, ConvertsBothWaysAndReachesTheLastUnit) {
  // A segment of 1000 x 600 in a client area of 101 x 61: viewport 100 x 60, reduced 10 times.
  ScaledMapping m = scaled_mapping(Extent{1000, 600}, 101, 61);
  // An unusable mapping answers (-1, -1) to every conversion, so the checks below mean something
  // only when this one holds.
  ASSERT_TRUE(mapping_usable(m));
  EXPECT_EQ(m.viewport_w, 100);
  EXPECT_EQ(m.viewport_h, 60);
  struct Case {
    Point client, diagram;
  } cases[] = {{{0, 0}, {0, 0}}, {{50, 30}, {500, 300}}, {{100, 60}, {1000, 600}}, {{7, 4}, {70, 40}}};
  for (const auto& c : cases) {
    Point d = client_to_diagram(m, c.client);
    EXPECT_EQ(d.x, c.diagram.x);
    EXPECT_EQ(d.y, c.diagram.y);
  }
  // A diagram point that lies between pixels goes to the pixel beyond, so that converted
  // back it is not short of where it was.
  ScaledMapping odd = scaled_mapping(Extent{1000, 700}, 301, 201);
  // Across, a pixel covers 1000 / 300, about 3.33 units. For x = 1 the exact pixel is 0.3, which
  // goes up to 1 and comes back as about 3, so it is not below 1.
  for (std::int32_t x : {0, 1, 333, 700, 999, 1000}) {
    Point c = diagram_to_client(odd, Point{x, x * 7 / 10});
    Point back = client_to_diagram(odd, c);
    EXPECT_GE(back.x, x) << x;
    EXPECT_GE(back.y, x * 7 / 10) << x;
    // Rounding up adds less than one pixel, about 3.33 units here, so a gap above 4 would mean
    // that a whole pixel too many was taken.
    EXPECT_LE(back.x - x, 4) << x;
  }
}

// One zero side is enough to make the mapping unusable. A client one pixel wide counts as such,
// because its viewport is 1 - 1 = 0 wide.
TEST(ScaledMapping, AZeroExtentPaintsNothingAndHitsNothing) {
  const struct {
    const char* name;
    Extent frame;
    int right, bottom;
  } cases[] = {
      {"empty segment", {0, 0}, 100, 100},
      {"zero width", {0, 50}, 100, 100},
      {"client one pixel wide", {500, 500}, 1, 100},
      {"client without height", {500, 500}, 100, 0},
  };
  for (const auto& c : cases) {
    ScaledMapping m = scaled_mapping(c.frame, c.right, c.bottom);
    EXPECT_FALSE(mapping_usable(m)) << c.name;
    Point d = client_to_diagram(m, Point{10, 10});
    // Points of a segment start at 0, so -1 cannot be mistaken for a hit.
    EXPECT_EQ(d.x, -1) << c.name;
    EXPECT_EQ(d.y, -1) << c.name;
  }
}

// The limit is frame less window extent, never below 0: 1000 - 300 = 700 and 800 - 200 = 600, so
// (900, 790) becomes (700, 600). For the small segment 120 - 300 is negative, so the limit and the
// corner are 0.
TEST(OverviewDrag, TheCornerIsClampedInTheLogicItself) {
  struct Case {
    const char* name;
    Extent frame;
    ViewPair ext;
    Point corner, want;
  } cases[] = {
      {"inside", {1000, 800}, {300, 200}, {200, 100}, {200, 100}},
      {"beyond the right and bottom", {1000, 800}, {300, 200}, {900, 790}, {700, 600}},
      {"left of and above the segment", {1000, 800}, {300, 200}, {-40, -1}, {0, 0}},
      // A segment smaller than the window: the rectangle cannot move at all.
      {"segment smaller than the window", {120, 90}, {300, 200}, {50, 30}, {0, 0}},
  };
  for (const auto& c : cases) {
    Point p = clamp_drag_corner(c.corner, drag_limit(c.frame, c.ext));
    EXPECT_EQ(p.x, c.want.x) << c.name;
    EXPECT_EQ(p.y, c.want.y) << c.name;
  }
  // Moving sets the top left corner and keeps the size: 300 x 200 at (10, 20) ends at (310, 220).
  const Rect moved = move_rect_to(Rect{100, 40, 400, 240}, Point{10, 20});
  const Rect want{10, 20, 310, 220};
  EXPECT_TRUE(rects_equal(&moved, &want));
}

// A rectangle is moved only on an axis where it is wholly off the screen, and it keeps its size.
// With the left edge at 1200 and a width of 100 it goes to 1024 - 100 = 924; a height of 150 below
// the bottom goes to 768 - 150 = 618.
TEST(PlaceWindowOnScreen, OffScreenRectanglesComeBack) {
  const int sw = 1024, sh = 768, fx = 4, fy = 4;
  struct Case {
    const char* name;
    WindowRect saved;
    bool placed;
    WindowRect want;
  } cases[] = {
      {"on the screen stays", {520, 225, 620, 380}, true, {520, 225, 620, 380}},
      {"left edge beyond the right edge (a smaller screen)", {1200, 100, 1300, 250}, true, {924, 100, 1024, 250}},
      {"below the bottom", {100, 800, 200, 950}, true, {100, 618, 200, 768}},
      {"both", {1500, 900, 1600, 1000}, true, {924, 668, 1024, 768}},
      {"only partly off the right stays", {1000, 100, 1100, 250}, true, {1000, 100, 1100, 250}},
      {"wholly left of the screen", {-300, 100, -200, 250}, true, {0, 100, 100, 250}},
      {"wholly above the screen", {100, -400, 200, -250}, true, {100, 0, 200, 150}},
      {"partly left stays", {-50, 100, 50, 250}, true, {-50, 100, 50, 250}},
      {"no rectangle is ignored", {0, 0, 0, 0}, false, {}},
      {"left = right is ignored", {300, 10, 300, 80}, false, {}},
  };
  for (const auto& c : cases) {
    WindowRect got{};
    ASSERT_EQ(placed_window_rect(c.saved, sw, sh, fx, fy, &got), c.placed) << c.name;
    // A refused rectangle has no position to compare.
    if (!c.placed) continue;
    EXPECT_EQ(got.left, c.want.left) << c.name;
    EXPECT_EQ(got.top, c.want.top) << c.name;
    EXPECT_EQ(got.right, c.want.right) << c.name;
    EXPECT_EQ(got.bottom, c.want.bottom) << c.name;
  }
}

// The fitted printer's generation is the printer's new one plus one, and both step over 0 when 16
// bits wrap: after 0xFFFF the printer goes to 1 and the fitted one to 2.
TEST(PrinterLayoutChanged, GenerationsAdvanceAndNeverBecomeZero) {
  struct Case {
    std::uint16_t printer_before, printer_after, fitted_after;
  } cases[] = {
      {0, 1, 2},
      {7, 8, 9},
      {0xFFFE, 0xFFFF, 1},  // the fitted printer skips 0
      {0xFFFF, 1, 2},       // the printer starts again at 1
  };
  // The metrics are global, so they are put back at the end. The checks in between are EXPECTs,
  // since a failing ASSERT would return before the restore.
  const DrawMetrics saved = draw_metrics;
  for (const auto& c : cases) {
    DrawMetrics& m = draw_metrics;
    m = DrawMetrics{};
    m.font_generation[DEVICE_PRINTER] = c.printer_before;
    m.font_generation[DEVICE_SCREEN] = 5;
    // Both widths start nonzero, so the printer's can be seen to be cleared and the screen's to be
    // left alone.
    m.bar_width[DEVICE_PRINTER] = 12;
    m.bar_width[DEVICE_SCREEN] = 9;
    advance_printer_layout_generation();
    EXPECT_EQ(m.font_generation[DEVICE_PRINTER], c.printer_after) << c.printer_before;
    EXPECT_EQ(m.font_generation[DEVICE_PRINTER_FITTED], c.fitted_after) << c.printer_before;
    EXPECT_EQ(m.bar_width[DEVICE_PRINTER], 0);
    EXPECT_EQ(m.font_generation[DEVICE_SCREEN], 5);  // the screen's layouts stay
    EXPECT_EQ(m.bar_width[DEVICE_SCREEN], 9);
  }
  draw_metrics = saved;
}

}  // namespace
}  // namespace zent
