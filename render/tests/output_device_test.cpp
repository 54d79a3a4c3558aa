// Output selectors, draw metrics per device, and where texts are measured for each output mode.
#include "render/output_device.h"

#include <gtest/gtest.h>

#include "render/drawing.h"
#include "render/tests/canvas_support.h"

namespace zent {
namespace {

using test::FakeMeasureContextSource;
using test::FixedPitchMeasurer;
using test::font_metrics;
using test::RenderStateGuard;

// Turning an Extent into a pair lets one check compare both dimensions and lets gtest print both
// numbers when it fails.
std::pair<int, int> xy(Extent e) { return {e.w, e.h}; }

// Input font and device figures, then the results they must give. In every row of the table
// inset_x equals ave_width, inset_y is descent + 2, row is height + descent + inset_y, empty_w is
// 8 * ave_width and empty_h is 2 * height + row. For "tall printer pixels" that makes 8 + 2 = 10,
// 40 + 8 + 10 = 58, 8 * 20 = 160 and 80 + 58 = 138. A new row has to keep these relations; only
// bar depends on the four device sizes as well.
struct MetricsCase {
  const char* name;
  int height, descent, ave_width;
  int horzsize, vertsize, horzres, vertres;
  int row, bar, inset_x, inset_y, empty_w, empty_h;
};

const MetricsCase kMetricsCases[] = {
    // 96 dpi display with square pixels: the bar is as wide as the row is high.
    {"square display", 16, 3, 7, 160, 120, 640, 480, 24, 24, 7, 5, 56, 56},
    // A device that reports no width or no vertical resolution keeps the row height.
    {"no horizontal size", 16, 3, 7, 0, 120, 640, 480, 24, 24, 7, 5, 56, 56},
    {"no vertical resolution", 16, 3, 7, 160, 120, 640, 0, 24, 24, 7, 5, 56, 56},
    // Printer pixels twice as high as wide: 12 pixels per mm across, 6 down.
    {"tall printer pixels", 40, 8, 20, 200, 200, 2400, 1200, 58, 116, 20, 10, 160, 138},
    // 3.2 pixels per mm across, 4.8 down: 30 * 3.2 / 4.8 = 20.
    {"wide display pixels", 20, 4, 8, 200, 100, 640, 480, 30, 20, 8, 6, 64, 70},
    // Truncating: 25 * (1000 * 7) / 999 / 3 = 58.39...
    {"odd resolution", 19, 2, 6, 3, 7, 1000, 999, 25, 58, 6, 4, 48, 63},
};

class DeviceMetrics : public ::testing::TestWithParam<MetricsCase> {
 protected:
  // gtest builds a new fixture for each parameter, so the guard spans exactly one case and the
  // global render state one case changes does not reach the next.
  RenderStateGuard guard;
};

TEST_P(DeviceMetrics, FollowTheFontAndTheDevice) {
  const MetricsCase& c = GetParam();
  FixedPitchMeasurer dc(font_metrics(c.height, c.descent, c.ave_width));
  dc.caps[DEVCAP_HORZSIZE] = c.horzsize;
  dc.caps[DEVCAP_VERTSIZE] = c.vertsize;
  dc.caps[DEVCAP_HORZRES] = c.horzres;
  dc.caps[DEVCAP_VERTRES] = c.vertres;

  // One set of inputs runs for four devices with the same expected numbers, so the results may
  // depend on the font and the device sizes but not on which slot is being filled.
  for (OutputDevice device : {DEVICE_SCREEN, DEVICE_PRINTER, DEVICE_PRINTER_FITTED, DEVICE_SCREEN_EDITING}) {
    SCOPED_TRACE(device);
    // Cleared on each pass because the loop over the other devices expects zeros; without this the
    // screen's values from the first pass would fail the printer's pass.
    draw_metrics = DrawMetrics{};
    // compute_device_metrics takes no device argument. The scope's selectors decide which slot it
    // fills, so the scope must be in place before the call.
    OutputScope scope(device, OUTPUT_WINDOW);
    compute_device_metrics(&dc);
    EXPECT_EQ(draw_metrics.row_height[device], c.row);
    EXPECT_EQ(draw_metrics.bar_width[device], c.bar);
    EXPECT_EQ(xy(draw_metrics.text_inset[device]), std::make_pair(c.inset_x, c.inset_y));
    EXPECT_EQ(xy(draw_metrics.empty_size[device]), std::make_pair(c.empty_w, c.empty_h));
    EXPECT_EQ(draw_metrics.text_metrics[device].tmHeight, c.height);
    EXPECT_EQ(draw_metrics.text_metrics[device].tmDescent, c.descent);
    // The struct was zeroed above, so a 1 by 1 pixel shows that computing the device metrics also
    // sets the pixel size of the current output mode.
    EXPECT_EQ(xy(draw_metrics.pixel_size[OUTPUT_WINDOW]), std::make_pair(1, 1));
    // The other devices keep their metrics.
    for (int other = 0; other < DEVICE_COUNT; ++other) {
      if (other == device) continue;
      EXPECT_EQ(draw_metrics.row_height[other], 0) << other;
      EXPECT_EQ(draw_metrics.bar_width[other], 0) << other;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, DeviceMetrics, ::testing::ValuesIn(kMetricsCases),
                         [](const ::testing::TestParamInfo<MetricsCase>& i) {
                           // gtest does not accept spaces in parameter names, so "no horizontal
                           // size" becomes no_horizontal_size. Names must also stay unique after
                           // the replacement: "a b" and "a-b" would collide.
                           std::string n = i.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// The seeds are nonzero and differ from one another, so a stray computation or a reset to zero
// would both show. With no device to ask about its pixel shape, a length comes back unconverted:
// 24 stays 24.
TEST(DeviceMetricsNoDc, NullDcChangesNothing) {
  RenderStateGuard guard;
  draw_metrics.row_height[DEVICE_SCREEN] = 11;
  draw_metrics.bar_width[DEVICE_SCREEN] = 12;
  draw_metrics.pixel_size[OUTPUT_WINDOW] = Extent{3, 4};
  compute_device_metrics(nullptr);
  update_pixel_size(nullptr);
  EXPECT_EQ(draw_metrics.row_height[DEVICE_SCREEN], 11);
  EXPECT_EQ(draw_metrics.bar_width[DEVICE_SCREEN], 12);
  EXPECT_EQ(xy(draw_metrics.pixel_size[OUTPUT_WINDOW]), std::make_pair(3, 4));
  EXPECT_EQ(vertical_to_horizontal_length(nullptr, 24), 24);
}

TEST(DeviceMetricsLength, WrapsLikeThirtyTwoBitArithmetic) {
  // A product beyond 32 bits wraps instead of being undefined: 30000 * (70000 * 1100)
  // = 2.31e12, kept modulo 2^32 as a signed number.
  FixedPitchMeasurer dc;
  // Both divisors, the horizontal size and the vertical resolution, are 1, so the wrapped product
  // reaches the result undivided.
  dc.caps = {{DEVCAP_HORZSIZE, 1}, {DEVCAP_VERTSIZE, 1100}, {DEVCAP_HORZRES, 70000}, {DEVCAP_VERTRES, 1}};
  // The multiplication is done in 64 bits so that the test itself does not overflow.
  // 2,310,000,000,000 modulo 2^32 is 3,602,562,048, which as a signed number is -692,405,248.
  int32_t product = static_cast<int32_t>(static_cast<uint32_t>(int64_t{30000} * 77000000));
  // The result is narrowed once more, to 16 bits: the low half of the product is 48,128, which
  // reads as -17,408.
  EXPECT_EQ(vertical_to_horizontal_length(&dc, 30000), static_cast<int16_t>(static_cast<uint16_t>(product)));
}

struct PixelCase {
  OutputMode mode;
  int expected_x, expected_y;
};

TEST(PixelSize, ScaledViewsAskTheMappingOthersUseOnePixel) {
  const PixelCase cases[] = {
      {OUTPUT_WINDOW, 1, 1},           {OUTPUT_PRINTING, 1, 1},
      {OUTPUT_PAGE_PREVIEW, 3, 5},     {OUTPUT_COUNT_PAGES_DIALOG, 1, 1},
      {OUTPUT_COUNT_PAGES_STATUS, 1, 1}, {OUTPUT_OVERVIEW, 3, 5},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.mode);
    // Made inside the loop because the check on the other modes expects zeros; the 3 by 5 left by
    // the preview case would otherwise fail the cases after it.
    RenderStateGuard guard;
    FixedPitchMeasurer dc;
    // Unequal values, both different from 1, tell an answer taken from the mapping apart from the
    // fixed single pixel and would expose swapped axes.
    dc.logical_per_pixel = Point{3, 5};
    OutputScope scope(DEVICE_PRINTER, c.mode);
    update_pixel_size(&dc);
    EXPECT_EQ(xy(draw_metrics.pixel_size[c.mode]), std::make_pair(c.expected_x, c.expected_y));
    for (int m = 0; m < OUTPUT_MODE_COUNT; ++m)
      if (m != c.mode) {
        EXPECT_EQ(xy(draw_metrics.pixel_size[m]), std::make_pair(0, 0)) << m;
      }
  }
}

// A bar width of 0 is what counts as stale here. Command 7450 clears only the printer's slot,
// while 7400 and 0 both clear the screen and screen editing slots and leave the two printer slots
// alone.
TEST(ResetDeviceMetrics, FontCommandMarksItsDevicesStale) {
  struct Case {
    int command;
    bool screen, printer, fitted, editing;  // still valid afterwards
  };
  const Case cases[] = {
      {7450, true, false, true, true},
      {7400, false, true, true, false},
      {0, false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    RenderStateGuard guard;
    // Each slot starts nonzero, from 10 upwards, so a zero afterwards can only come from the
    // reset.
    for (int d = 0; d < DEVICE_COUNT; ++d) draw_metrics.bar_width[d] = static_cast<int16_t>(10 + d);
    reset_device_metrics(c.command);
    EXPECT_EQ(draw_metrics.bar_width[DEVICE_SCREEN] != 0, c.screen);
    EXPECT_EQ(draw_metrics.bar_width[DEVICE_PRINTER] != 0, c.printer);
    EXPECT_EQ(draw_metrics.bar_width[DEVICE_PRINTER_FITTED] != 0, c.fitted);
    EXPECT_EQ(draw_metrics.bar_width[DEVICE_SCREEN_EDITING] != 0, c.editing);
  }
}

// The counter has 16 bits, so a plain increment of 0xFFFF would give 0; the expected successor is
// 1 instead. The neighbouring printer counter must stay at 0 throughout.
TEST(FontGeneration, GrowsAndNeverBecomesZero) {
  const std::pair<uint16_t, uint16_t> cases[] = {{0, 1}, {1, 2}, {0xFFFE, 0xFFFF}, {0xFFFF, 1}};
  for (auto [before, after] : cases) {
    RenderStateGuard guard;
    draw_metrics.font_generation[DEVICE_PRINTER_FITTED] = before;
    bump_font_generation(DEVICE_PRINTER_FITTED);
    EXPECT_EQ(draw_metrics.font_generation[DEVICE_PRINTER_FITTED], after) << before;
    EXPECT_EQ(draw_metrics.font_generation[DEVICE_PRINTER], 0);
  }
  bump_font_generation(static_cast<OutputDevice>(7));  // out of range: nothing
}

TEST(OutputScopeTest, RestoresBothSelectorsWhenNested) {
  RenderStateGuard guard;
  {
    OutputScope printing(DEVICE_PRINTER, OUTPUT_PRINTING);
    {
      // With only a device given, the scope leaves the mode as it was, so OUTPUT_PRINTING from the
      // enclosing scope still holds.
      OutputScope fitted(DEVICE_PRINTER_FITTED);
      EXPECT_EQ(output_device, DEVICE_PRINTER_FITTED);
      EXPECT_EQ(output_mode, OUTPUT_PRINTING);
    }
    EXPECT_EQ(output_device, DEVICE_PRINTER);
    // This scope shares a block with the printing scope and is destroyed first, which puts the
    // printer selectors back before the printing scope restores the screen and window ones. The
    // final checks depend on that reverse order.
    OutputScope overview(DEVICE_SCREEN_EDITING, OUTPUT_OVERVIEW);
    EXPECT_EQ(output_mode, OUTPUT_OVERVIEW);
  }
  EXPECT_EQ(output_device, DEVICE_SCREEN);
  EXPECT_EQ(output_mode, OUTPUT_WINDOW);
}

// The keyword code measures last, with the row height of the device already in place,
// and gets its own table back on every later computation. The table's layout is the
// keyword code's; here only its address matters.
alignas(8) unsigned char g_table_storage[8];
KeywordExtents* const g_table = reinterpret_cast<KeywordExtents*>(g_table_storage);
// fake_builder has no object to keep state in, so it reports through these globals; the test has
// to reset them before registering it.
int g_builder_calls = 0;
KeywordExtents* g_builder_got = nullptr;
int16_t g_row_height_seen = 0;

// Reads the row height at the moment of the call, which is how the test can tell that it was
// stored before the builder ran. Returning the table it was given, or g_table when given none,
// imitates a builder that allocates once and refills later.
KeywordExtents* fake_builder(Measurer*, KeywordExtents* table) {
  ++g_builder_calls;
  g_builder_got = table;
  g_row_height_seen = draw_metrics.row_height[output_device];
  return table ? table : g_table;
}

// The first computation finds no table in the printer's slot, passes null and stores what comes
// back; the second passes that same pointer in again. The screen's slot stays null because each
// device has its own table.
TEST(KeywordExtentsHook, MadeOnceThenRefilled) {
  RenderStateGuard guard;
  g_builder_calls = 0;
  g_builder_got = nullptr;
  g_row_height_seen = 0;
  set_keyword_extents_builder(fake_builder);
  FixedPitchMeasurer dc;
  OutputScope scope(DEVICE_PRINTER, OUTPUT_PRINTING);
  compute_device_metrics(&dc);
  EXPECT_EQ(g_builder_got, nullptr);
  EXPECT_EQ(draw_metrics.keyword_extents[DEVICE_PRINTER], g_table);
  EXPECT_EQ(g_row_height_seen, 24);
  compute_device_metrics(&dc);
  EXPECT_EQ(g_builder_got, g_table);
  EXPECT_EQ(g_builder_calls, 2);
  EXPECT_EQ(draw_metrics.keyword_extents[DEVICE_SCREEN], nullptr);
  // Once the builder is removed, a further computation must leave the call count at 2. It also
  // keeps fake_builder from being called by later tests.
  set_keyword_extents_builder(nullptr);
  compute_device_metrics(&dc);
  EXPECT_EQ(g_builder_calls, 2);
}

// --- Where texts are measured -------------------------------------------------------------

enum Where { GIVEN, JOB, PRINTER, WINDOW, NOWHERE };

// Which contexts exist, which one must do the measuring, and how many contexts a single call has
// to open for it.
struct MeasureCase {
  const char* name;
  OutputMode mode;
  bool has_job, has_printer, has_window;
  Where where;
  int opens;
};

// Preview tries the print job, then a printer it opens itself, and otherwise measures nothing: it
// does not fall back to the caller's context. Overview opens a window and does fall back to the
// caller's context when there is none, ignoring job and printer. The other four modes use the
// caller's context even where alternatives exist.
const MeasureCase kMeasureCases[] = {
    {"window", OUTPUT_WINDOW, true, true, true, GIVEN, 0},
    {"printing", OUTPUT_PRINTING, true, true, true, GIVEN, 0},
    {"counting for the dialog", OUTPUT_COUNT_PAGES_DIALOG, false, true, true, GIVEN, 0},
    {"counting for the status", OUTPUT_COUNT_PAGES_STATUS, false, true, true, GIVEN, 0},
    {"preview with a print job", OUTPUT_PAGE_PREVIEW, true, true, true, JOB, 0},
    {"preview without a job", OUTPUT_PAGE_PREVIEW, false, true, true, PRINTER, 1},
    {"preview without a printer", OUTPUT_PAGE_PREVIEW, false, false, true, NOWHERE, 0},
    {"overview", OUTPUT_OVERVIEW, true, true, true, WINDOW, 1},
    {"overview without a window", OUTPUT_OVERVIEW, true, true, false, GIVEN, 0},
};

class TextMeasuring : public ::testing::TestWithParam<MeasureCase> {
 protected:
  RenderStateGuard guard;
};

TEST_P(TextMeasuring, PicksTheDeviceByMode) {
  const MeasureCase& c = GetParam();
  FakeMeasureContextSource source;
  source.has_job = c.has_job;
  source.has_printer = c.has_printer;
  source.has_window = c.has_window;
  // Each source gets its own character width, so the measured width alone reveals who measured.
  // "while (" has 7 characters, giving 7 * 11 = 77 for the job, 91 for the printer, 35 for the
  // window and 49 for the given context.
  source.job.set_char_width(11);
  source.printer.set_char_width(13);
  source.window.set_char_width(5);
  FakeMeasureContextSource::Installed installed(&source);
  FixedPitchMeasurer given;  // 7 wide, 16 high

  OutputScope scope(DEVICE_PRINTER, c.mode);
  // Each call measures anew, so a context made for a call is made for every call.
  for (int call = 1; call <= 2; ++call) {
    Extent e = output_text_extent(&given, "while (", -1);
    std::pair<int, int> expected;
    switch (c.where) {
      case GIVEN: expected = {49, 16}; break;
      case JOB: expected = {77, 40}; break;
      case PRINTER: expected = {91, 40}; break;
      case WINDOW: expected = {35, 16}; break;
      case NOWHERE: expected = {0, 0}; break;
    }
    EXPECT_EQ(xy(e), expected);
    // The counters run on across both calls, so a mode that opens one context must show 1 after
    // the first call and 2 after the second. A cached context would stay at 1.
    EXPECT_EQ(source.printer_opens + source.window_opens, c.opens * call);
    // Whatever a call opened must be closed again by the time it returns.
    EXPECT_EQ(source.open_now, 0);
  }
  // The caller's context must not be consulted at all when another source is chosen, nor when
  // preview finds no printer and yields 0 by 0.
  EXPECT_EQ(given.extent_calls, c.where == GIVEN ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, TextMeasuring, ::testing::ValuesIn(kMeasureCases),
                         [](const ::testing::TestParamInfo<MeasureCase>& i) {
                           std::string n = i.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST(TextMeasuringNoSource, PreviewHasNoPrinterOverviewUsesTheGivenDc) {
  RenderStateGuard guard;
  // The expectations below hold only with no source registered, so the test stops here if an
  // earlier one left its source installed.
  ASSERT_EQ(measure_context_source(), nullptr);
  FixedPitchMeasurer given;
  {
    OutputScope scope(DEVICE_PRINTER, OUTPUT_PAGE_PREVIEW);
    EXPECT_EQ(xy(output_text_extent(&given, "do", -1)), std::make_pair(0, 0));
  }
  OutputScope scope(DEVICE_SCREEN, OUTPUT_OVERVIEW);
  EXPECT_EQ(xy(output_text_extent(&given, "do", -1)), std::make_pair(14, 16));
}

// Length 0 on a real text still measures an empty string and yields the line height, 0 by 16. An
// empty or null text is not measured and yields 0 by 0. Clamping keeps 50 at the 6 characters of
// "return", 6 * 7 = 42, while 3 gives 21.
TEST(TextMeasuringLength, CountsCharactersUpToTheText) {
  RenderStateGuard guard;
  struct Case {
    const char* text;
    int length;
    const char* measured;  // null: nothing measured
    int w, h;
  };
  const Case cases[] = {
      {"return", -1, "return", 42, 16},
      {"return", 3, "ret", 21, 16},
      {"return", 0, "", 0, 16},
      {"return", -2, "", 0, 16},      // below -1 counts as 0
      {"return", 50, "return", 42, 16},  // never beyond the text's end
      {"", -1, nullptr, 0, 0},
      {nullptr, 5, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    SCOPED_TRACE(c.length);
    FixedPitchMeasurer dc;
    EXPECT_EQ(xy(output_text_extent(&dc, c.text, c.length)), std::make_pair(c.w, c.h));
    EXPECT_EQ(dc.extent_calls, c.measured ? 1 : 0);
    if (c.measured) {
      EXPECT_EQ(dc.last_text, c.measured);
    }
  }
  // Without a context to measure with, even a normal text gives an empty extent.
  EXPECT_EQ(xy(output_text_extent(nullptr, "return", -1)), std::make_pair(0, 0));
}

}  // namespace
}  // namespace zent
