// Page metrics of a printout and the page boundaries drawn over a diagram.
#include "render/page_metrics.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/tests/canvas_support.h"

namespace zent {
namespace {

using test::FixedPitchMeasurer;
using test::font_metrics;

TextMetrics font(int height, int max_width) {
  TextMetrics m = font_metrics(height, 3, max_width);
  m.tmMaxCharWidth = max_width;
  return m;
}

struct MetricsCase {
  const char* name;
  int height, max_width, horzres, vertres, vertsize;
  bool header;
  PageMetrics want;  // page width, usable height, step x, step y, header, strip
};

TEST(PageMetrics, PageSizeOverlapAndStrips) {
  const MetricsCase cases[] = {
      // 300 dpi A4: 11.8 pixels per mm count as 11, so the strip is 22 pixels.
      {"A4 at 300 dpi with headers", 50, 40, 2400, 3300, 279, true, {2400, 3300 - 22 - 150, 2361, 3128 - 50 + 1, 150, 22}},
      {"without headers", 50, 40, 2400, 3300, 279, false, {2400, 3278, 2361, 3229, 0, 22}},
      // A device that reports no millimetres: no strip, and no division by zero.
      {"no size in millimetres", 10, 8, 800, 600, 0, false, {800, 600, 793, 591, 0, 0}},
      // A font as large as the page: the steps stay 1 so the grid still advances.
      {"font larger than the page", 700, 900, 800, 600, 200, true, {800, 600 - 6 - 2100, 1, 1, 2100, 6}},
      {"no device size", 10, 8, 0, 0, 0, false, {0, 0, 1, 1, 0, 0}},
  };
  for (const MetricsCase& c : cases) {
    PageMetrics m = compute_page_metrics(font(c.height, c.max_width), c.horzres, c.vertres, c.vertsize, c.header);
    EXPECT_EQ(m.page_width, c.want.page_width) << c.name;
    EXPECT_EQ(m.usable_height, c.want.usable_height) << c.name;
    EXPECT_EQ(m.step_x, c.want.step_x) << c.name;
    EXPECT_EQ(m.step_y, c.want.step_y) << c.name;
    EXPECT_EQ(m.header_height, c.want.header_height) << c.name;
    EXPECT_EQ(m.bottom_strip, c.want.bottom_strip) << c.name;
  }
}

TEST(PageMetrics, ReadFromTheDeviceAndItsFont) {
  FixedPitchMeasurer dc(font(20, 12));
  dc.caps = {{DEVCAP_HORZRES, 1000}, {DEVCAP_VERTRES, 1400}, {DEVCAP_VERTSIZE, 280}};
  PageMetrics m = compute_page_metrics(&dc, true);
  EXPECT_EQ(m.page_width, 1000);
  EXPECT_EQ(m.bottom_strip, 10);
  EXPECT_EQ(m.header_height, 60);
  EXPECT_EQ(m.usable_height, 1400 - 10 - 60);
  EXPECT_EQ(m.step_x, 1000 - 12 + 1);
  EXPECT_EQ(m.step_y, 1330 - 20 + 1);

  PageMetrics none = compute_page_metrics(nullptr, true);
  EXPECT_EQ(none.page_width, 0);
  EXPECT_EQ(none.step_x, 1);
  EXPECT_EQ(none.step_y, 1);
}

TEST(PageGrid, FirstLineAlwaysThenEveryStepWithinTheVisiblePart) {
  struct Case {
    const char* name;
    int first, step, visible;
    std::vector<std::int32_t> want;
  } cases[] = {
      {"2.5 pages across", 100, 97, 250, {100, 197}},
      {"a diagram smaller than a page", 100, 97, 60, {100}},
      {"exactly at the edge is not drawn", 100, 50, 200, {100, 150}},
      {"step below 1 advances by 1", 3, 0, 6, {3, 4, 5}},
      {"near the 32-bit limit", 2147483000, 400, 2147483647, {2147483000, 2147483400}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(page_grid_lines(c.first, c.step, c.visible), c.want) << c.name;
}

TEST(PrintJobDc, HoldsTheContextUntilCleared) {
  int context = 0;
  set_print_job_dc(&context);
  EXPECT_EQ(print_job_dc(), &context);
  set_print_job_dc(nullptr);
  EXPECT_EQ(print_job_dc(), nullptr);
}

}  // namespace
}  // namespace zent
