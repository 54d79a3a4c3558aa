// Tests of painting: the text copy, colours of keywords, texts and prompts, the worksheet bound, the output modes, edges, conditions and clipped texts.
#include "render/paint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/settings/font_spec.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "render/colors.h"
#include "render/keywords.h"
#include "render/layout.h"
#include "render/output_device.h"
#include "render/position_query.h"
#include "render/tests/canvas_support.h"
#include "render/tests/sample_diagram_support.h"

namespace zent {
namespace {

using test::EditorBuffers;
using test::RecordingCanvas;
using test::RenderStateGuard;
using test::SampleDiagram;

// Text colours expected in the recorded calls: blue for keywords and punctuation, black for the
// diagram's own texts, purple for the two comment texts, green for prompts and red for a special
// line.
constexpr Color kBlue = rgb(0, 0, 255);
constexpr Color kGreen = rgb(0, 128, 0);
constexpr Color kBlack = rgb(0, 0, 0);
constexpr Color kPurple = rgb(128, 0, 128);
constexpr Color kRed = rgb(255, 0, 0);

// --- The copy of a text for drawing -------------------------------------------------------

TEST(CopyTextForDrawing, LineBreaksAndBounds) {
  // size is the length passed to the function, not the real one: the local buffer has 128 bytes,
  // so a row must keep size at or below that.
  struct Case {
    const char* name;
    const char* text;
    std::size_t size;
    const char* expected;
  } cases[] = {
      {"plain", "abc", 100, "abc"},
      {"CR LF stays", "a\r\nb", 100, "a\r\nb"},
      {"soft break becomes CR LF", "a\r\r\nb", 100, "a\r\nb"},
      // Each shortened break would shift a shared position by one more character.
      {"several soft breaks", "ab\r\r\ncd\r\r\nef\r\r\ngh", 100, "ab\r\ncd\r\nef\r\ngh"},
      {"soft and hard breaks mixed", "a\r\r\nb\r\nc\r\r\nd", 100, "a\r\nb\r\nc\r\nd"},
      {"lone LF becomes a blank", "a\nb", 100, "a b"},
      {"lone CR is dropped", "a\rb", 100, "ab"},
      {"soft break followed by CR", "a\r\r\n\rb", 100, "a\r\nb"},
      {"bounded by the buffer", "abcdefg", 5, "abcd"},
      {"a break is not cut in half", "ab\r\ncd", 4, "ab"},
      {"a soft break is not cut in half", "ab\r\r\ncd", 4, "ab"},
      {"null text", nullptr, 10, ""},
      {"one byte holds only the terminator", "abc", 1, ""},
  };
  for (const Case& c : cases) {
    char buffer[128];
    // Filling with x makes a terminator the function failed to write show up as extra characters,
    // instead of being hidden by a zero that happened to be there.
    std::memset(buffer, 'x', sizeof buffer);
    std::size_t n = copy_text_for_drawing(buffer, c.size, c.text);
    EXPECT_EQ(std::string(buffer), c.expected) << c.name;
    // The result counts the characters without the terminator, and a CR LF counts as two. With
    // size 5, "abcdefg" gives "abcd" and 4.
    EXPECT_EQ(n, std::strlen(c.expected)) << c.name;
  }
  EXPECT_EQ(copy_text_for_drawing(nullptr, 10, "a"), 0u);
}

TEST(CopyTextForDrawing, FillsTheWholeWorkBufferAndStops) {
  std::string text(40000, 'a');
  std::vector<char> buffer(30000, 'x');
  // Of 40000 characters, 29999 fit into 30000 bytes, because the last byte, index 29999, is kept
  // for the terminator.
  EXPECT_EQ(copy_text_for_drawing(buffer.data(), buffer.size(), text.c_str()), 29999u);
  EXPECT_EQ(buffer[29999], '\0');
}

// --- Painting the sample diagram --------------------------------------------------------------

class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(buffers.ok()); }
  // The hooks are global, so they are emptied after each test; otherwise the next one would still
  // call the special-line or in-place-edit function set here.
  void TearDown() override {
    set_paint_hooks(PaintHooks{});
    set_layout_hooks(LayoutHooks{});
  }

  // Lays the segment out for the current device and paints it whole.
  Construct* paint(Construct* segment) {
    // Layout has to come first, because painting works from the stored extents and draws nothing
    // without them. The clear in between leaves only the calls of the painting itself in the
    // recording.
    layout_segment(&dc, segment, segment);
    dc.clear();
    return paint_diagram(&dc, segment, segment);
  }

  // Walks the tree from top with the origin at 0,0, so the result is in the coordinates of the
  // drawn calls. It needs a current layout for the active output device.
  Point position_of(Construct* top, const Construct* target) {
    PositionQuery q{};
    q.dc = &dc;
    q.stop = top;
    q.target = target;
    find_construct_position(top, 0, 0, &q);
    EXPECT_EQ(q.result, target);
    return Point{q.result_x, q.result_y};
  }

  // Returns the text calls that match exactly, in drawing order. Callers that index the result
  // rely on at least one match.
  std::vector<test::CanvasCall> texts(const std::string& text) const {
    std::vector<test::CanvasCall> out;
    for (const test::CanvasCall& c : dc.calls_of(test::CanvasCall::TEXT))
      if (c.text == text) out.push_back(c);
    return out;
  }

  // Compares the direction as well: left and top are the start of the line, right and bottom its
  // end. An edge drawn upwards therefore has to be given with the larger y in top.
  bool has_line(Rect r) const {
    for (const test::CanvasCall& c : dc.calls_of(test::CanvasCall::LINE))
      if (c.rect.left == r.left && c.rect.top == r.top && c.rect.right == r.right && c.rect.bottom == r.bottom)
        return true;
    return false;
  }

  int fills_with(const DrawObject& brush) const {
    int n = 0;
    for (const test::CanvasCall& c : dc.calls_of(test::CanvasCall::FILL)) n += c.object == brush;
    return n;
  }

  // Picks the layout of the current output device, so inside an OutputScope it must be read while
  // that scope is still alive.
  static const LayoutBox& box(const Construct* c) { return c->layout[output_device]; }

  // Declared first, so it is constructed before the buffers and the canvas and destroyed after
  // them. Tests set globals such as if_vertical and line_numbers_shown without putting them back
  // themselves.
  RenderStateGuard guard;
  EditorBuffers buffers;
  RecordingCanvas dc;
};

// A segment whose body is one statement with the text.
Construct* one_statement_segment(const char* text) {
  // The caller owns the returned tree and hands it to a TreeOwner. The back links are set last,
  // when the statement already hangs in the segment's body.
  Construct* s = create_construct(nullptr, FACTORY_SEGMENT);
  Construct* c = create_construct(nullptr, FACTORY_STATEMENT);
  set_construct_text(c, pool_strdup(text));
  set_child(c, s, ROLE_BODY);
  set_back_links(s, nullptr);
  return s;
}

// Frees the tree when the scope ends, which includes the early return of a failed ASSERT.
struct TreeOwner {
  explicit TreeOwner(Construct* t) : tree(t) {}
  ~TreeOwner() { free_construct_list(nullptr, tree); }
  Construct* tree;
};

TEST_F(PaintTest, SampleShowsKeywordsTextsAndPromptsInTheirColours) {
  struct Expect {
    const char* text;
    Color color;
  } expected[] = {
      {"if (", kBlue}, {"then", kBlue}, {"else", kBlue}, {"while (", kBlue}, {"for (", kBlue}, {"do", kBlue},
      {"switch (", kBlue}, {"case", kBlue}, {"default:", kBlue}, {"return", kBlue}, {"break;", kBlue},
      {"continue;", kBlue}, {"function", kBlue}, {"public:", kBlue}, {"private:", kBlue}, {"protected:", kBlue},
      {")", kBlue}, {");", kBlue}, {":", kBlue}, {";", kBlue}, {"/*", kBlue}, {"*/", kBlue},
      {"Sample diagram", kBlack}, {"int main(void)", kBlack}, {"int i = 0;", kBlack}, {"int n = 3;", kBlack},
      {"i < n", kBlack}, {"i++;", kBlack}, {"i > 0", kBlack}, {"i--;", kBlack}, {"i = 0; i < n; i++", kBlack},
      {"n--;", kBlack}, {"n", kBlack}, {"1", kBlack}, {"n = 2;", kBlack}, {"block title", kBlack},
      {"refined part", kBlack}, {"class Sample", kBlack}, {"int a;", kBlack},
      {"count down", kPurple}, {"to zero", kPurple},
      {"<expression>", kGreen}, {"<value>", kGreen}, {"<statement>", kGreen}, {"<declarations>", kGreen},
  };
  // Both forms of the if must show the same texts in the same colours, so the whole table is run
  // once for each.
  for (bool vertical : {false, true}) {
    if_vertical = vertical;
    SampleDiagram s;
    ASSERT_TRUE(s.top);
    ASSERT_EQ(paint(s.top), s.top);
    for (const Expect& e : expected) {
      std::vector<test::CanvasCall> found = texts(e.text);
      // Without this check a text that is not drawn at all would pass, since the loop over its
      // occurrences would have nothing to compare.
      ASSERT_FALSE(found.empty()) << e.text << (vertical ? " vertical" : " horizontal");
      for (const test::CanvasCall& c : found) {
        EXPECT_EQ(c.state.text_color, e.color) << e.text;
        // Transparent mode leaves the pixels between the strokes alone, so the background behind a
        // text has to come from a separate fill.
        EXPECT_EQ(c.state.bk_mode, BK_TRANSPARENT) << e.text;
      }
    }
    // The refinement's body belongs to a segment of its own; a body placeholder shows no prompt.
    EXPECT_TRUE(texts("n = 0;").empty());
    EXPECT_EQ(texts("<statement>").size(), 1u);
  }
}

TEST_F(PaintTest, TextsAreDrawnOverTheirOwnBackground) {
  SampleDiagram s;
  ASSERT_EQ(paint(s.top), s.top);
  const std::vector<test::CanvasCall>& calls = dc.calls;
  // Looks for the first "i++;" and returns after checking it; the failure at the end is reached
  // only if that text was never drawn.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].op != test::CanvasCall::TEXT || calls[i].text != "i++;") continue;
    // The fill of the text's extent comes right before it, with the background brush.
    bool filled = false;
    // Searches backwards and stops at the nearest fill or at the previous text, so a fill that
    // belongs to an earlier text cannot count. The test j-- > 0 also ends the search at the first
    // call.
    for (std::size_t j = i; j-- > 0 && calls[j].op != test::CanvasCall::TEXT;)
      if (calls[j].op == test::CanvasCall::FILL) {
        // The right edge is exact because the canvas measures with a fixed pitch: four characters
        // of 7 pixels make a fill 28 pixels wide.
        filled = calls[j].object == DrawObject::color_slot(COLOR_BACKGROUND) &&
                 calls[j].rect.left == calls[i].rect.left && calls[j].rect.top == calls[i].rect.top &&
                 calls[j].rect.right == calls[i].rect.left + 4 * 7;
        break;
      }
    EXPECT_TRUE(filled);
    return;
  }
  FAIL() << "i++; not drawn";
}

TEST_F(PaintTest, RefinementIsAGreyBoxWithItsTitleInAWhiteArea) {
  SampleDiagram s;
  ASSERT_EQ(paint(s.top), s.top);
  Point p = position_of(s.top, s.refinement);
  const LayoutBox& b = box(s.refinement);
  bool grey = false, white = false;
  // Other parts of the diagram are filled with the same brushes, so one fill with the right
  // rectangle is enough and the rest are ignored.
  for (const test::CanvasCall& c : dc.calls_of(test::CanvasCall::FILL)) {
    if (c.object == DrawObject::color_slot(COLOR_SEGMENTS))
      grey = grey || (c.rect.left == p.x && c.rect.top == p.y && c.rect.right == p.x + b.extent.w &&
                      c.rect.bottom == p.y + b.extent.h);
    // The white area is part_b wide and centred in the box. In a box 100 wide with a part_b of 60,
    // it has to start (100 - 60) / 2 = 20 pixels from the left.
    if (c.object == DrawObject::color_slot(COLOR_BACKGROUND))
      white = white || (c.rect.left == p.x + (b.extent.w - b.part_b.w) / 2 && c.rect.right - c.rect.left == b.part_b.w);
  }
  EXPECT_TRUE(grey);
  EXPECT_TRUE(white);
  // Its top and left edges come over the fill.
  EXPECT_TRUE(has_line(Rect{p.x, p.y + b.extent.h, p.x, p.y}));
}

TEST_F(PaintTest, WorksheetBoundAndEmptyExtents) {
  struct Case {
    const char* name;
    // A width of 0 leaves the laid out value in place, so a height of 0 needs a mark of its own:
    // the table writes it as 0xFFFF.
    std::uint16_t w, h;  // 0 keeps the width laid out
    bool painted;
  } cases[] = {
      {"just inside", 0x7FFE, 0x7FFE, true},
      {"height at the bound", 0, kWorksheetLimit, false},
      {"width at the bound", kWorksheetLimit, 100, false},
      {"overflow mark", kExtentOverflow, kExtentOverflow, false},
      {"no height", 0, 0xFFFF, false},
  };
  for (const Case& c : cases) {
    SampleDiagram s;
    layout_segment(&dc, s.top, s.top);
    // The total is overwritten after the layout, which reaches the bounds without building a
    // diagram of that size. Painting must judge by this stored total.
    SegmentGeometry& g = segment_info(s.top)->geometry[output_device];
    if (c.w) g.total.w = c.w;
    g.total.h = c.h == 0xFFFF ? 0 : c.h;
    dc.clear();
    Construct* result = paint_diagram(&dc, s.top, s.top);
    EXPECT_EQ(result != nullptr, c.painted) << c.name;
    // A refused diagram must leave no call at all, not even the background fill.
    EXPECT_EQ(dc.log().empty(), !c.painted) << c.name;
    if (c.painted) {
      // rfind with position 0 tests for a prefix: the very first call must fill the whole
      // worksheet, 0x7FFE = 32766 in both directions, with the brush of slot 0.
      EXPECT_EQ(dc.log().rfind("fill 0,0 32766,32766 brush=slot0", 0), 0u) << c.name;
    }
  }
}

TEST_F(PaintTest, OverflowingOrStaleLayoutPaintsNothing) {
  std::string long_text;
  // 2100 lines of 16 pixels are 33600 pixels high, more than the 32766 that the bound test still
  // sees painted, so here the layout itself has to report the overflow.
  for (int i = 0; i < 2100; ++i) long_text += "line\r\n";
  TreeOwner overflow(one_statement_segment(long_text.c_str()));
  EXPECT_EQ(paint(overflow.tree), nullptr);
  EXPECT_TRUE(dc.log().empty());

  SampleDiagram s;
  // Painting has to succeed once first, so that the null result further down can only come from
  // the invalidated layout.
  ASSERT_EQ(paint(s.top), s.top);
  invalidate_segment_layout(s.top);
  dc.clear();
  EXPECT_EQ(paint_diagram(&dc, s.top, s.top), nullptr);
  EXPECT_TRUE(dc.log().empty());

  SampleDiagram never_laid_out;
  EXPECT_EQ(paint_diagram(&dc, never_laid_out.top, never_laid_out.top), nullptr);
  EXPECT_EQ(paint_diagram(nullptr, s.top, s.top), nullptr);
}

TEST_F(PaintTest, LineBreaksOfStatementTexts) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\nb", {"a b"}},
      {"x\ry", {"xy"}},
      {"p\r\nq", {"p", "q"}},
      {"a\r\r\nb\r\r\nc", {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    TreeOwner s(one_statement_segment(c.text));
    ASSERT_EQ(paint(s.tree), s.tree);
    std::vector<test::CanvasCall> drawn;
    // The segment has no title, so the prompt "<header>" is drawn too and must be left out before
    // the lines are counted.
    for (const test::CanvasCall& t : dc.calls_of(test::CanvasCall::TEXT))
      if (t.text != "<header>") drawn.push_back(t);
    // This has to stop the test on a mismatch, because the loop below uses the same index for the
    // drawn and the expected lines.
    ASSERT_EQ(drawn.size(), c.lines.size()) << c.text;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].text, c.lines[i]) << c.text;
      // Lines stand 16 pixels apart, measured from the first one, so the third line of "a, b, c"
      // must be 32 pixels below it.
      EXPECT_EQ(drawn[i].rect.top, drawn[0].rect.top + static_cast<int>(i) * 16) << c.text;
    }
  }
}

TEST_F(PaintTest, OnlyTheLinesInTheClipBoxAreDrawn) {
  std::string text;
  // The last line gets no break, so the text has exactly the 40 lines L0 to L39 and no empty one
  // behind them.
  for (int i = 0; i < 40; ++i) text += "L" + std::to_string(i) + (i < 39 ? "\r\n" : "");
  TreeOwner s(one_statement_segment(text.c_str()));
  ASSERT_EQ(paint(s.tree), s.tree);
  std::vector<test::CanvasCall> all = texts("L0");
  ASSERT_EQ(all.size(), 1u);
  // Taken from a painting without this clip box; the clip rectangle below is placed relative to
  // it.
  const std::int32_t text_top = all[0].rect.top;

  // The box runs from 163 to 200 pixels below the text's top. L10 covers 160 to 175 and L12 192 to
  // 207, so both are cut by its edges and still drawn; L13, starting at 208, is expected as one
  // line more.
  dc.clip = Rect{0, text_top + 10 * 16 + 3, 1000, text_top + 12 * 16 + 8};
  // Clearing drops the recorded calls but has to leave the clip box set, or the next painting
  // would draw all 40 lines.
  dc.clear();
  ASSERT_EQ(paint_diagram(&dc, s.tree, s.tree), s.tree);
  std::vector<std::string> drawn;
  for (const test::CanvasCall& t : dc.calls_of(test::CanvasCall::TEXT)) drawn.push_back(t.text);
  EXPECT_EQ(drawn, (std::vector<std::string>{"L10", "L11", "L12", "L13"}));
  ASSERT_EQ(texts("L10").size(), 1u);
  // Skipping lines must not move the others: L10 keeps its place 160 pixels below the text's top,
  // although it is now the first one drawn.
  EXPECT_EQ(texts("L10")[0].rect.top, text_top + 10 * 16);
}

// One output mode and what it must show. The texts flag also covers the rounded number boxes,
// which appear and vanish together with the texts.
struct ModeCase {
  const char* name;
  OutputDevice device;
  OutputMode mode;
  bool mono;
  bool texts;
  DrawObject refinement_fill;
  bool critical_fills;
};

TEST_F(PaintTest, OutputModes) {
  const ModeCase cases[] = {
      {"window", DEVICE_SCREEN, OUTPUT_WINDOW, false, true, DrawObject::color_slot(COLOR_SEGMENTS), false},
      {"printing", DEVICE_PRINTER, OUTPUT_PRINTING, false, true, DrawObject::color_slot(COLOR_SEGMENTS), false},
      {"printing in black and white", DEVICE_PRINTER, OUTPUT_PRINTING, true, true,
       DrawObject::stock(DrawObject::STOCK_LTGRAY_BRUSH), false},
      {"page preview", DEVICE_PRINTER, OUTPUT_PAGE_PREVIEW, false, false, DrawObject::color_slot(COLOR_SEGMENTS),
       true},
      {"overview", DEVICE_SCREEN, OUTPUT_OVERVIEW, false, false, DrawObject::color_slot(COLOR_SEGMENTS), false},
  };
  test::FakeMeasureContextSource source;
  test::FakeMeasureContextSource::Installed installed(&source);
  // With line numbers off, the modes that show texts could have no rounded boxes for the check
  // below to find.
  line_numbers_shown = true;
  for (const ModeCase& c : cases) {
    // The scope is opened before the sample is built and laid out, so layout and painting both use
    // this row's device and mode.
    OutputScope scope(c.device, c.mode);
    // Set for every row, because the value 1 of the black and white row would otherwise carry over
    // into the page preview, which expects the coloured brush.
    color_scheme.print_mono = c.mono ? 1 : 0;
    SampleDiagram s;
    ASSERT_EQ(paint(s.top), s.top) << c.name;
    EXPECT_EQ(dc.count(test::CanvasCall::TEXT) > 0, c.texts) << c.name;
    EXPECT_EQ(dc.count(test::CanvasCall::ROUND_RECT) > 0, c.texts) << c.name;
    EXPECT_GE(fills_with(c.refinement_fill), 1) << c.name;
    // The critical fill belongs to the page preview alone; the overview also hides the texts but
    // must not have it.
    EXPECT_EQ(fills_with(DrawObject::color_slot(COLOR_CRITICAL_CONSTRUCTS)) > 0, c.critical_fills) << c.name;
    if (c.mono) {
      for (const test::CanvasCall& t : dc.calls_of(test::CanvasCall::TEXT)) EXPECT_EQ(t.state.text_color, kBlack);
    }
  }
}

// The special-line hook marks one point; only the text line over it turns red.
Point g_special_point;
std::uint32_t g_special_segment = 0;
// Records the segment id it was called with, then tests the point. Left and top are inside, right
// and bottom outside, so a point on the border of two adjoining lines marks just one of them.
bool special_line_at_point(std::uint32_t segment_id, const Rect* r) {
  g_special_segment = segment_id;
  return g_special_point.x >= r->left && g_special_point.x < r->right && g_special_point.y >= r->top &&
         g_special_point.y < r->bottom;
}

TEST_F(PaintTest, SpecialLinesAreRedOnScreenAndOnPaper) {
  for (OutputMode mode : {OUTPUT_WINDOW, OUTPUT_PRINTING}) {
    OutputScope scope(mode == OUTPUT_WINDOW ? DEVICE_SCREEN : DEVICE_PRINTER, mode);
    SampleDiagram s;
    layout_segment(&dc, s.top, s.top);
    // The then branch holds "i++;". The point is put 10 pixels in and at half its height, so it
    // lies in that text line and not in the else branch's "i--;", which has to stay black.
    Construct* then_statement = get_child(s.if_construct, ROLE_THEN);
    Point p = position_of(s.top, then_statement);
    g_special_point = Point{p.x + 10, p.y + box(then_statement).extent.h / 2};
    set_paint_hooks(PaintHooks{special_line_at_point, nullptr});
    dc.clear();
    // Starts each pass from 0, so that a value left by the window pass cannot disturb the 0
    // expected when printing.
    special_lines_segment_id = 0;
    ASSERT_EQ(paint_diagram(&dc, s.top, s.top), s.top);
    ASSERT_EQ(texts("i++;").size(), 1u);
    EXPECT_EQ(texts("i++;")[0].state.text_color, kRed);
    EXPECT_EQ(texts("i--;")[0].state.text_color, kBlack);
    // Only the diagram window says which segment's special lines are shown.
    std::uint32_t id = segment_info(s.top)->segment_id;
    EXPECT_EQ(g_special_segment, mode == OUTPUT_WINDOW ? id : 0u);
  }
}

TEST_F(PaintTest, EmptyThenBranchIsClosedAtTheTriangleBase) {
  // A then branch can be empty in two ways: it still holds the placeholder made by the factory, or
  // it has no child at all. Both must get the closing line.
  for (bool keep_placeholder : {true, false}) {
    Construct* top = create_construct(nullptr, FACTORY_SEGMENT);
    Construct* c = create_construct(nullptr, FACTORY_IF);
    Construct* e = create_construct(nullptr, FACTORY_STATEMENT);
    set_construct_text(e, pool_strdup("else part"));
    // The factory has already filled the branch, so its content is freed before another construct
    // takes the place.
    free_construct_list(nullptr, get_child(c, ROLE_ELSE));
    set_child(e, c, ROLE_ELSE);
    if (!keep_placeholder) {
      free_construct_list(nullptr, get_child(c, ROLE_THEN));
      set_child(nullptr, c, ROLE_THEN);
    }
    set_child(c, top, ROLE_BODY);
    set_back_links(top, nullptr);
    TreeOwner owner(top);
    ASSERT_EQ(paint(top), top);
    Point p = position_of(top, c);
    const LayoutBox& b = box(c);
    // part_a.h is the height of the branches below the triangle. With a box 100 high and a
    // part_a.h of 60, the base lies 40 pixels below the top.
    std::int32_t base = p.y + b.extent.h - b.part_a.h;
    EXPECT_TRUE(has_line(Rect{p.x, base, p.x + b.part_a.w, base})) << keep_placeholder;
    // The triangle and the divider.
    EXPECT_TRUE(has_line(Rect{p.x, p.y, p.x + b.part_a.w, base}));
    // part_a.w is the width of the then side. Both slanted sides end at that x on the base, and
    // the divider runs from there to the bottom.
    EXPECT_TRUE(has_line(Rect{p.x + b.part_a.w, base, p.x + b.extent.w, p.y}));
    EXPECT_TRUE(has_line(Rect{p.x + b.part_a.w, base, p.x + b.part_a.w, p.y + b.extent.h}));
  }
}

TEST_F(PaintTest, SingleConditionIsPlainTextSeveralAreFramedDotted) {
  for (int conditions : {1, 2}) {
    Construct* top = create_construct(nullptr, FACTORY_SEGMENT);
    Construct* w = create_construct(nullptr, FACTORY_WHILE);
    free_construct_list(nullptr, get_child(w, ROLE_CONDITION));
    Construct* first = create_construct(nullptr, FACTORY_STATEMENT);
    set_construct_text(first, pool_strdup("a"));
    if (conditions == 2) {
      Construct* second = create_construct(nullptr, FACTORY_STATEMENT);
      set_construct_text(second, pool_strdup("b"));
      first->next = second;
    }
    // Only the head is handed over; a second condition comes along through its next link.
    set_child(first, w, ROLE_CONDITION);
    set_child(w, top, ROLE_BODY);
    set_back_links(top, nullptr);
    TreeOwner owner(top);
    ASSERT_EQ(paint(top), top);
    Point p = position_of(top, first);
    const LayoutBox& b = box(w);
    // The first condition's position is the corner of the whole list, and part_b is the list's
    // size. The right edge is given from bottom to top, the direction in which it is drawn.
    Rect bottom{p.x, p.y + b.part_b.h, p.x + b.part_b.w, p.y + b.part_b.h};
    Rect right{p.x + b.part_b.w, p.y + b.part_b.h, p.x + b.part_b.w, p.y};
    bool framed = false;
    // The pen is compared too, so an ordinary edge of the while at the same place does not pass
    // for the condition frame.
    for (const test::CanvasCall& c : dc.calls_of(test::CanvasCall::LINE))
      framed = framed || (c.rect.left == right.left && c.rect.top == right.top && c.rect.bottom == right.bottom &&
                          c.state.pen == DrawObject::color_slot(COLOR_CONDITION_LINES));
    EXPECT_EQ(framed, conditions == 2);
    EXPECT_EQ(has_line(bottom), conditions == 2);
    EXPECT_EQ(texts("a").size(), 1u);
  }
}

// The in-place edit of the test: the while up to the for.
Construct* g_edit_first = nullptr;
Construct* g_edit_last = nullptr;
// Reports a running edit each time it is asked, with a fixed extent of 120 by 40 for the edit
// control, whatever the edited constructs would need themselves.
bool editing_range(Construct** first, Construct** last, Extent* extent) {
  *first = g_edit_first;
  *last = g_edit_last;
  *extent = Extent{120, 40};
  return true;
}

TEST_F(PaintTest, InPlaceEditLeavesTheEditedRangeToTheEditControl) {
  SampleDiagram s;
  g_edit_first = s.while_construct;
  g_edit_last = s.for_construct;
  LayoutHooks hooks{};
  hooks.in_place_edit = editing_range;
  // Has to be set before paint, because paint also does the layout, and that must already reserve
  // the edit control's extent.
  set_layout_hooks(hooks);
  OutputScope scope(DEVICE_SCREEN_EDITING, OUTPUT_WINDOW);
  ASSERT_EQ(paint(s.top), s.top);
  EXPECT_TRUE(texts("count down").empty());
  EXPECT_TRUE(texts("i > 0").empty());
  EXPECT_TRUE(texts("for (").empty());
  // The while's body goes with it: a construct inside the edited range is hidden together with its
  // contents, while the "do" after the range stays.
  EXPECT_TRUE(texts("i--;").empty());
  EXPECT_FALSE(texts("do").empty());
  Point p = position_of(s.top, s.while_construct);
  // The left edge is 40 pixels high, the height the hook returned, which shows that the layout
  // took the edit control's size for the range.
  EXPECT_TRUE(has_line(Rect{p.x, p.y + 40, p.x, p.y}));
}

TEST_F(PaintTest, NumberBoxesUseTheirSlots) {
  line_numbers_shown = true;
  segment_numbers_shown = true;
  SampleDiagram s;
  ASSERT_EQ(paint(s.top), s.top);
  int line_boxes = 0, segment_boxes = 0;
  // The two kinds of number box differ only in their pen, so the pen's slot tells them apart for
  // counting; both are filled with the background brush.
  for (const test::CanvasCall& c : dc.calls_of(test::CanvasCall::ROUND_RECT)) {
    line_boxes += c.state.pen == DrawObject::color_slot(COLOR_LINE_NUMBERS);
    segment_boxes += c.state.pen == DrawObject::color_slot(COLOR_SEGMENT_NUMBERS);
    EXPECT_EQ(c.state.brush, DrawObject::color_slot(COLOR_BACKGROUND));
    EXPECT_EQ(c.value, 24);
  }
  EXPECT_GT(line_boxes, 20);
  EXPECT_EQ(segment_boxes, 2);  // the top segment and the refinement
  EXPECT_EQ(texts("Top").size(), 1u);
  EXPECT_EQ(texts("2").size(), 1u);  // the line of the title
}

TEST_F(PaintTest, OuterEdgesOfSegmentsAndSubLists) {
  struct Case {
    const char* name;
    // A pointer to a member of the sample, so the table can name a list before the sample of that
    // row exists.
    Construct* SampleDiagram::*head;  // null: the whole segment
    bool left_edges;
    bool right_edges;
  } cases[] = {
      {"whole segment", nullptr, false, true},
      {"case list", &SampleDiagram::first_case, true, true},
      {"statements", &SampleDiagram::two_lines, false, true},
      {"condition", &SampleDiagram::if_condition, false, false},
  };
  for (const Case& c : cases) {
    SampleDiagram s;
    Construct* head = c.head ? s.*c.head : s.top;
    // The sub-list is laid out as a head of its own, and painting must be given the same head; for
    // the whole segment, the head is the segment itself.
    layout_segment(&dc, s.top, head);
    dc.clear();
    ASSERT_EQ(paint_diagram(&dc, s.top, head), head) << c.name;
    const SegmentGeometry& g = segment_info(s.top)->geometry[output_device];
    // This extent includes the margins on both sides, so the outer edges run at mx and W - mx, and
    // at my and H - my.
    Extent e = segment_list_extent(s.top, head);
    std::int32_t W = e.w, H = e.h, mx = g.margins.w, my = g.margins.h;
    EXPECT_EQ(has_line(Rect{mx, H - my, mx, my}) && has_line(Rect{mx, my, W - mx, my}), c.left_edges) << c.name;
    EXPECT_EQ(has_line(Rect{W - mx, H - my, mx, H - my}), c.right_edges) << c.name;
    if (!c.head) {
      // The right edge of a whole segment starts below the title. With a margin of 5 and a title
      // frame 20 high, it would begin at y = 25.
      std::int32_t top = my + measure_construct_frame(&dc, s.top, s.top, g.title).h;
      EXPECT_TRUE(has_line(Rect{W - mx, top, W - mx, H - my}));
    }
  }
}

TEST_F(PaintTest, ConstructTextsGoThroughTheOemConversionOfAnOemFont) {
  struct Case {
    const char* name;
    OutputDevice device;
    OutputMode mode;
    bool screen_oem, printer_oem, expected;
  } cases[] = {
      {"window, OEM screen font", DEVICE_SCREEN, OUTPUT_WINDOW, true, false, true},
      {"window, ANSI screen font", DEVICE_SCREEN, OUTPUT_WINDOW, false, true, false},
      {"printing, OEM printer font", DEVICE_PRINTER, OUTPUT_PRINTING, false, true, true},
      {"printing, ANSI printer font", DEVICE_PRINTER, OUTPUT_PRINTING, true, false, false},
  };
  // The fonts are globals that the loop overwrites, so both are copied here and put back after it.
  const FontSpec saved_screen = screen_font, saved_printer = printer_font;
  for (const Case& c : cases) {
    OutputScope scope(c.device, c.mode);
    // The font of the other device gets the opposite setting in each row, so using the wrong one
    // would give the wrong result.
    screen_font.logfont.lfCharSet = c.screen_oem ? kOemCharset : 0;
    printer_font.logfont.lfCharSet = c.printer_oem ? kOemCharset : 0;
    screen_font.font_type = printer_font.font_type = kTrueTypeFontType;
    SampleDiagram s;
    ASSERT_EQ(paint(s.top), s.top) << c.name;
    EXPECT_EQ(texts("i++;")[0].state.oem, c.expected) << c.name;
    EXPECT_EQ(texts("<statement>")[0].state.oem, c.expected) << c.name;
    // Keywords are not construct texts; the conversion is off again behind each text.
    EXPECT_FALSE(texts("while (")[0].state.oem) << c.name;
    // After the painting the conversion must be off, or whatever is drawn next on the same context
    // would be converted as well.
    EXPECT_FALSE(dc.state.oem) << c.name;
  }
  screen_font = saved_screen;
  printer_font = saved_printer;
}

TEST_F(PaintTest, EmptySegmentShowsOnlyItsTitle) {
  Construct* top = create_construct(nullptr, FACTORY_SEGMENT);
  TreeOwner owner(top);
  ASSERT_EQ(paint(top), top);
  EXPECT_EQ(texts("<header>").size(), 1u);
  // Without a body there is nothing to frame, so not even the segment's outer edges are drawn.
  EXPECT_EQ(dc.count(test::CanvasCall::LINE), 0);
}

}  // namespace
}  // namespace zent
