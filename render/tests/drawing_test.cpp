// Drawing wrappers: colours, pens and brushes as painting sets them, and black-and-white printing.
#include "render/drawing.h"

#include <gtest/gtest.h>

#include "render/colors.h"
#include "render/output_device.h"
#include "render/tests/canvas_support.h"

namespace zent {
namespace {

using test::CanvasCall;
using test::describe;
using test::RecordingCanvas;
using test::RenderStateGuard;

// One row of the table. The last flag holds the expected outcome, true just when mono is on and
// the mode is printing. The name also ends up in the test's own name, so two rows must not share
// one.
struct MonoCase {
  const char* name;
  OutputMode mode;
  bool print_mono;
  bool black_on_white;  // colours replaced and brushes left as they are
};

// The second row shows that printing alone does not turn colours black and white; the rows after
// it show that the PrintMono setting alone does not either.
const MonoCase kMonoCases[] = {
    {"printing in black and white", OUTPUT_PRINTING, true, true},
    {"printing in colour", OUTPUT_PRINTING, false, false},
    {"window with PrintMono on", OUTPUT_WINDOW, true, false},
    {"page preview with PrintMono on", OUTPUT_PAGE_PREVIEW, true, false},
    {"page count with PrintMono on", OUTPUT_COUNT_PAGES_STATUS, true, false},
    {"overview with PrintMono on", OUTPUT_OVERVIEW, true, false},
};

class MonoPrinting : public ::testing::TestWithParam<MonoCase> {
 protected:
  // As a fixture member the guard exists before the test body runs and is destroyed after it, so
  // it outlives the OutputScope that the body creates.
  RenderStateGuard guard;
};

TEST_P(MonoPrinting, TextsAreBlackOnWhiteOnlyWhilePrintingInMono) {
  const MonoCase& c = GetParam();
  color_scheme.print_mono = c.print_mono;
  // The device is the printer in every row, so a differing result can come just from the mode or
  // the mono setting.
  OutputScope scope(DEVICE_PRINTER, c.mode);
  RecordingCanvas dc;

  // Blue and light grey are neither black nor white, so a replaced colour cannot be mistaken for
  // one passed through.
  set_output_text_color(&dc, rgb(0, 0, 255));
  set_output_bk_color(&dc, rgb(192, 192, 192));
  EXPECT_EQ(dc.state.text_color, c.black_on_white ? COLOR_BLACK_RGB : rgb(0, 0, 255));
  EXPECT_EQ(dc.state.bk_color, c.black_on_white ? COLOR_WHITE_RGB : rgb(192, 192, 192));

  // Brushes are unrealized before use, except the stock ones of black-and-white printing.
  DrawObject brush = output_color_object(COLOR_SEGMENTS);
  // The last two numbers are width and height: 10+30 and 20+40 give the corner 40,60 in the log.
  // In the unreplaced case the fill and the selection unrealize the brush once each, which makes
  // the count of 2.
  fill_output_rect(&dc, brush, 10, 20, 30, 40);
  select_output_brush(&dc, brush);
  EXPECT_EQ(dc.count(CanvasCall::UNREALIZE), c.black_on_white ? 0 : 2);
  EXPECT_EQ(describe(dc.state.brush), c.black_on_white ? "ltgray-brush" : "slot3");
  // The log holds just the fill. The two colour changes and the brush selection leave no line in
  // it.
  EXPECT_EQ(dc.log(), "fill 10,20 40,60 brush=" + describe(brush) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Modes, MonoPrinting, ::testing::ValuesIn(kMonoCases),
                         [](const ::testing::TestParamInfo<MonoCase>& i) {
                           // Test names may hold just letters, digits and underscores, so
                           // "printing in colour" becomes "printing_in_colour".
                           std::string n = i.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           // Names must still differ after the replacement, since the framework
                           // rejects duplicates.
                           return n;
                         });

TEST(DefaultDcState, ColourSchemeOnScreen) {
  RenderStateGuard guard;
  color_scheme.colors[COLOR_BACKGROUND] = rgb(1, 2, 3);
  color_scheme.colors[COLOR_TEXT] = rgb(4, 5, 6);
  RecordingCanvas dc;
  // Both start values differ from the defaults expected below, so the checks fail if
  // set_default_dc_state leaves either one alone.
  dc.state.bk_mode = BK_TRANSPARENT;
  dc.state.rop2 = 7;
  set_default_dc_state(&dc);
  EXPECT_EQ(dc.state.bk_mode, BK_OPAQUE);
  EXPECT_EQ(describe(dc.state.pen), "slot1");
  EXPECT_EQ(describe(dc.state.brush), "slot0");
  EXPECT_EQ(dc.state.bk_color, rgb(1, 2, 3));
  EXPECT_EQ(dc.state.text_color, rgb(4, 5, 6));
  EXPECT_EQ(dc.state.rop2, ROP2_COPYPEN);
  // Just the background brush is unrealized; the pen is selected without it. The ASSERT guards the
  // index 0 in the next check.
  ASSERT_EQ(dc.count(CanvasCall::UNREALIZE), 1);
  EXPECT_EQ(describe(dc.calls_of(CanvasCall::UNREALIZE)[0].object), "slot0");
}

TEST(DefaultDcState, BlackAndWhiteWhilePrintingInMono) {
  RenderStateGuard guard;
  color_scheme.print_mono = 1;
  // Yellow and blue make it visible that the scheme's own colours are ignored here.
  color_scheme.colors[COLOR_BACKGROUND] = rgb(255, 255, 0);
  color_scheme.colors[COLOR_TEXT] = rgb(0, 0, 255);
  OutputScope scope(DEVICE_PRINTER, OUTPUT_PRINTING);
  RecordingCanvas dc;
  set_default_dc_state(&dc);
  EXPECT_EQ(describe(dc.state.pen), "black-pen");
  EXPECT_EQ(describe(dc.state.brush), "white-brush");
  EXPECT_EQ(dc.state.bk_color, COLOR_WHITE_RGB);
  EXPECT_EQ(dc.state.text_color, COLOR_BLACK_RGB);
  // Pen and brush are stock objects here, so even the background brush is not unrealized.
  EXPECT_EQ(dc.count(CanvasCall::UNREALIZE), 0);
}

TEST(Wrappers, NothingHappensWithoutCanvasOrObject) {
  RenderStateGuard guard;
  // No canvas: no crash and 0 results.
  fill_output_rect(nullptr, DrawObject::color_slot(COLOR_BACKGROUND), 0, 0, 5, 5);
  select_output_object(nullptr, DrawObject::color_slot(COLOR_LINES));
  select_output_brush(nullptr, DrawObject::color_slot(COLOR_BACKGROUND));
  set_default_dc_state(nullptr);
  EXPECT_EQ(set_output_rop2(nullptr, 13), 0);
  EXPECT_EQ(set_output_text_color(nullptr, 5), 0u);
  EXPECT_EQ(set_output_bk_color(nullptr, 5), 0u);
  EXPECT_EQ(get_output_bk_mode(nullptr), 0);
  EXPECT_EQ(set_output_bk_mode(nullptr, BK_OPAQUE), 0);

  // A slot without object (none) is neither selected nor filled with.
  RecordingCanvas dc;
  // This colour has no drawing object. The ASSERT stops the test if that changes, because the
  // calls after it would then prove nothing.
  DrawObject none = color_object(COLOR_HEADER_TEXT);
  ASSERT_TRUE(none.is_none());
  fill_output_rect(&dc, none, 0, 0, 5, 5);
  select_output_brush(&dc, none);
  select_output_object(&dc, none);
  EXPECT_TRUE(dc.calls.empty());
}

TEST(Wrappers, ModesAndColoursReturnWhatTheyReplace) {
  RenderStateGuard guard;
  RecordingCanvas dc;
  // These expectations rest on how a new RecordingCanvas starts: opaque background, copy pen,
  // black text on white.
  EXPECT_EQ(set_output_bk_mode(&dc, BK_TRANSPARENT), BK_OPAQUE);
  // -1 asks without changing.
  EXPECT_EQ(set_output_bk_mode(&dc, -1), BK_TRANSPARENT);
  EXPECT_EQ(dc.state.bk_mode, BK_TRANSPARENT);
  // The count is still 1 after two calls, so asking with -1 never reaches the canvas as a change.
  EXPECT_EQ(dc.count(CanvasCall::SET_BK_MODE), 1);
  EXPECT_EQ(get_output_bk_mode(&dc), BK_TRANSPARENT);
  EXPECT_EQ(set_output_rop2(&dc, 6), ROP2_COPYPEN);
  EXPECT_EQ(set_output_text_color(&dc, rgb(9, 9, 9)), COLOR_BLACK_RGB);
  EXPECT_EQ(set_output_text_color(&dc, rgb(1, 1, 1)), rgb(9, 9, 9));
  EXPECT_EQ(set_output_bk_color(&dc, rgb(2, 2, 2)), COLOR_WHITE_RGB);
}

TEST(Wrappers, FontsAndPensAreSelectedAsGiven) {
  RenderStateGuard guard;
  RecordingCanvas dc;
  // The canvas files a bare handle as a font and the colour object as a pen. Neither is
  // unrealized, unlike a brush passed to select_output_brush.
  select_output_object(&dc, DrawObject::from_handle(0x1234));
  select_output_object(&dc, output_color_object(COLOR_KEYWORDS));
  EXPECT_EQ(describe(dc.state.font), "handle0x1234");
  EXPECT_EQ(describe(dc.state.pen), "slot7");
  EXPECT_EQ(dc.count(CanvasCall::UNREALIZE), 0);
  // A handle of 0 is no object.
  EXPECT_TRUE(DrawObject::from_handle(0).is_none());
}

}  // namespace
}  // namespace zent
