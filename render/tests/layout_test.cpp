// Tests of the measure pass, the layout entry and its currency rule, the worksheet bound and the child-list origins.
#include "render/layout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/model/copy_free.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/model/work_buffers.h"
#include "render/colors.h"
#include "render/keywords.h"
#include "render/layout_geometry.h"
#include "render/output_device.h"
#include "render/tests/canvas_support.h"
#include "render/tests/layout_support.h"

namespace zent {
namespace {

using test::FakeMeasureContextSource;
using test::FixedPitchMeasurer;
using test::RenderStateGuard;
using test::node;
using test::ph;
using test::same;
using test::segment;
using test::stmt;
using test::StringLists;

// --- Trees --------------------------------------------------------------------------------
// Built with the program's allocator; back links are set once the whole tree stands.

Construct* chain(std::initializer_list<Construct*> elements) {
  // Links the elements through next in the order given and returns the first. Null elements are
  // skipped, and a list of nothing but nulls gives null.
  Construct* first = nullptr;
  Construct* prev = nullptr;
  for (Construct* e : elements) {
    if (!e) continue;
    if (prev) prev->next = e; else first = e;
    prev = e;
  }
  return first;
}

// A 16-pixel font, 3 descent, 7 wide, on square pixels: row height 24, bar width 24,
// text inset (7, 5), empty size (56, 56); a keyword of n letters is 7n + 8 wide.
class LayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_keyword_support();
    // The row height, bar width and keyword extents that the passes read come from here, so this
    // has to run before a tree is laid out.
    compute_device_metrics(&dc);
  }
  void TearDown() override {
    free_keyword_extents();
    // The fixture owns tree. A test that builds a second one must free the first itself, as the
    // cost test does on each turn.
    free_construct_list(nullptr, tree);
    // Clears the hooks so that functions installed by one test are not called during the next.
    set_layout_hooks(LayoutHooks{});
  }
  // Lays the body out in a new segment titled "t" and keeps it for freeing.
  Construct* laid_out(Construct* body) {
    // Runs the whole layout, so the boxes are those after distribution: a construct has the width
    // of its column, not its own natural width.
    tree = segment(stmt("t"), body);
    layout_segment(&dc, tree, tree);
    return tree;
  }
  Construct* measured(Construct* body) {
    tree = segment(stmt("t"), body);
    // Runs the measure pass alone, so the boxes keep their natural sizes. The cases in the table
    // below rely on this.
    measure_construct_list(&dc, tree, tree);
    return tree;
  }
  static Extent ext(const Construct* c) { return c->layout[output_device].extent; }

  RenderStateGuard guard;
  StringLists lists;
  FixedPitchMeasurer dc;
  // Null until a test builds a tree, and TearDown frees it in either case.
  Construct* tree = nullptr;
};

std::string show(Extent e) { return "(" + std::to_string(e.w) + ", " + std::to_string(e.h) + ")"; }

// --- Measure: the box each kind gets ----------------------------------------------------------

struct MeasureCase {
  // Also becomes the name of the test, with other characters than letters and digits turned into
  // underscores, so two names must still differ after that.
  const char* name;
  // A function instead of a ready tree: the table is set up before the tests run, while the tree
  // is made inside the test that uses it.
  Construct* (*build)();
  Extent extent, part_a, part_b;
  // These two are copied to the global settings before measuring. Left out, they mean a horizontal
  // if and no line numbers.
  bool vertical_if = false;
  bool line_numbers = false;
};

// A text line is 7 per character plus 14 wide and n lines are 16n + 8 high, so "abc" is (35, 24).
// The numbered statement is 33 for the label "12" plus 42 for "cdef", 75 in all, against 56 for
// its text alone. The while is 57 for the keyword, 21 for the condition and 14 more, 92; its body
// needs just 24 + 35 = 59. With the expression prompt as condition it grows to 57 + 98 + 14 = 169.
const MeasureCase kMeasureCases[] = {
    {"statement", [] { return stmt("abc"); }, {35, 24}, {35, 24}, {35, 24}},
    {"statement of three lines with a line number is at least label plus its first two lines",
     [] { return stmt("ab\r\ncdef\r\nxyzxyz", 12); }, {75, 56}, {56, 56}, {56, 56}, false, true},
    {"statement without text shows its prompt", [] { return stmt(nullptr); }, {91, 24}, {91, 24}, {91, 24}},
    {"placeholder of a body is an empty statement's box",
     [] { return node(KIND_WHILE, {{ROLE_CONDITION, stmt("x")}, {ROLE_BODY, ph(KIND_WHILE, ROLE_BODY)}}); },
     {92, 80}, {56, 56}, {21, 24}},
    {"placeholder of a condition shows its prompt",
     [] { return node(KIND_WHILE, {{ROLE_CONDITION, ph(KIND_WHILE, ROLE_CONDITION)}, {ROLE_BODY, stmt("abc")}}); },
     {169, 48}, {35, 24}, {98, 24}},
    {"while", [] { return node(KIND_WHILE, {{ROLE_CONDITION, stmt("x")}, {ROLE_BODY, stmt("abc")}}); },
     {92, 48}, {35, 24}, {21, 24}},
    {"for", [] { return node(KIND_FOR, {{ROLE_HEADER, stmt("i")}, {ROLE_BODY, stmt("abc")}}); },
     {78, 48}, {35, 24}, {21, 24}},
    {"vertical if with an empty else one row high",
     [] {
       // The else placeholder counts 56 wide but one row high, not the (56, 56) of an empty body.
       // Its width sets part A, and 24 + 56 = 80 is the whole box. The height is five rows of 24.
       return node(KIND_IF, {{ROLE_CONDITION, stmt("x")}, {ROLE_THEN, stmt("abc")}, {ROLE_ELSE, ph(KIND_IF, ROLE_ELSE)}});
     },
     {80, 120}, {56, 24}, {21, 24}, true},
    {"horizontal if",
     [] {
       // The same children as in the vertical case, but the branches stand side by side, so the
       // height is three rows instead of five.
       return node(KIND_IF, {{ROLE_CONDITION, stmt("x")}, {ROLE_THEN, stmt("abc")}, {ROLE_ELSE, ph(KIND_IF, ROLE_ELSE)}});
     },
     {99, 72}, {36, 24}, {21, 24}},
    {"horizontal if without condition uses the keyword in its place",
     [] { return node(KIND_IF, {{ROLE_THEN, stmt("abc")}}); }, {78, 72}, {36, 24}, {0, 0}},
    {"do-while", [] { return node(KIND_DO_WHILE, {{ROLE_BODY, stmt("abc")}, {ROLE_CONDITION, stmt("x")}}); },
     {99, 48}, {35, 24}, {21, 24}},
    {"switch with case and default",
     [] {
       // Each branch holds a break of 24 + 50 = 74, and the case bar makes that 98. Two branches
       // of 48 give the column (98, 96) in part A.
       Construct* cases = chain({node(KIND_CASE, {{ROLE_HEADER, stmt("1")}, {ROLE_BRANCH_BODY, node(KIND_BREAK)}}),
                                 node(KIND_DEFAULT, {{ROLE_BRANCH_BODY, node(KIND_BREAK)}})});
       // Around the case column come another bar of 24 and the head row: 24 + 98 = 122 wide and 24
       // + 96 = 120 high.
       return node(KIND_SWITCH, {{ROLE_HEADER, stmt("v")}, {ROLE_BRANCHES, cases}});
     },
     {122, 120}, {98, 96}, {21, 24}},
    {"case", [] { return node(KIND_CASE, {{ROLE_HEADER, stmt("1")}, {ROLE_BRANCH_BODY, node(KIND_BREAK)}}); },
     {98, 48}, {74, 24}, {21, 24}},
    {"default", [] { return node(KIND_DEFAULT, {{ROLE_BRANCH_BODY, stmt("abc")}}); }, {64, 48}, {35, 24}, {64, 24}},
    {"return", [] { return node(KIND_RETURN, {{ROLE_HEADER, stmt("r")}}); }, {109, 24}, {21, 24}, {21, 24}},
    {"break", [] { return node(KIND_BREAK); }, {74, 24}, {0, 0}, {74, 24}},
    {"continue", [] { return node(KIND_CONTINUE); }, {95, 24}, {0, 0}, {95, 24}},
    {"private", [] { return node(KIND_PRIVATE); }, {64, 24}, {0, 0}, {64, 24}},
    {"block", [] { return node(KIND_BLOCK, {{ROLE_HEADER, stmt("c")}, {ROLE_BODY, stmt("abc")}}); },
     {94, 72}, {35, 24}, {21, 24}},
    {"function", [] { return node(KIND_FUNCTION, {{ROLE_HEADER, stmt("f()")}, {ROLE_BODY, stmt("abc")}}); },
     {99, 72}, {35, 24}, {35, 24}},
    {"class with its declarations shown",
     [] {
       // The declarations add a third row below the head and the body, hence 72.
       return node(KIND_CLASS, {{ROLE_HEADER, stmt("C")},
                                {ROLE_BODY, stmt("abc")},
                                {ROLE_TRAILING_DECLARATIONS, ph(KIND_CLASS, ROLE_TRAILING_DECLARATIONS)}});
     },
     {112, 72}, {35, 24}, {21, 24}},
    {"refinement", [] { return segment(stmt("s"), stmt("hidden")); }, {77, 48}, {0, 0}, {21, 24}},
    // Kinds of other editions.
    {"cycle", [] { return node(KIND_CYCLE, {{ROLE_BODY, stmt("abc")}}); }, {59, 48}, {35, 24}, {0, 0}},
    {"and: the keyword column is as wide as the widest of and, or, not",
     [] { return node(KIND_AND, {{ROLE_CONDITION, chain({stmt("a"), stmt("b")})}}); }, {50, 48}, {21, 48}, {29, 24}},
    {"xor without keyword text", [] { return node(KIND_XOR, {{ROLE_CONDITION, chain({stmt("a"), stmt("b")})}}); },
     {49, 48}, {21, 48}, {28, 24}},
    {"jump to restart point", [] { return node(KIND_JUMP_RESTART); }, {179, 24}, {0, 0}, {179, 24}},
};

class MeasureKinds : public LayoutTest, public ::testing::WithParamInterface<MeasureCase> {};

TEST_P(MeasureKinds, GivesTheBoxAFixedPitchFontPredicts) {
  const MeasureCase& c = GetParam();
  // The settings are read while measuring, so they must be in place before measured builds and
  // measures the tree.
  if_vertical = c.vertical_if;
  line_numbers_shown = c.line_numbers;
  Construct* s = measured(c.build());
  // The case's construct is the only one in the body, so the body pointer is the construct under
  // test.
  const LayoutBox& box = segment_body(s)->layout[DEVICE_SCREEN];
  EXPECT_TRUE(same(box.extent, c.extent)) << show(box.extent);
  EXPECT_TRUE(same(box.part_a, c.part_a)) << show(box.part_a);
  EXPECT_TRUE(same(box.part_b, c.part_b)) << show(box.part_b);
  // The measure pass leaves part C at 0 for all of these kinds.
  EXPECT_EQ(box.part_c, 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MeasureKinds, ::testing::ValuesIn(kMeasureCases),
                         [](const ::testing::TestParamInfo<MeasureCase>& info) {
                           // The test framework accepts only letters, digits and underscores in
                           // such names, so spaces, colons and dashes are replaced. The cast
                           // matters because isalnum is undefined for negative char values.
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST_F(LayoutTest, SegmentAddsItsTitleFrameAndMargins) {
  Construct* s = laid_out(node(KIND_WHILE, {{ROLE_CONDITION, stmt("x")}, {ROLE_BODY, stmt("abc")}}));
  // The segment keeps its geometry per device, apart from the layout box that the other constructs
  // use.
  const SegmentGeometry& g = segment_info(s)->geometry[DEVICE_SCREEN];
  // Title "t" (21, 24) in a frame one row taller; the while below it; margins (12, 12).
  EXPECT_TRUE(same(g.title, Extent{21, 24})) << show(g.title);
  EXPECT_TRUE(same(g.margins, Extent{12, 12})) << show(g.margins);
  // Width 92 of the while plus 2 * 12 is 116. Height is 48 for the title frame, 48 for the while
  // and 2 * 12 for the margins, 120.
  EXPECT_TRUE(same(g.total, Extent{116, 120})) << show(g.total);
  EXPECT_TRUE(same(s->layout[DEVICE_SCREEN].extent, Extent{0, 0})) << "the segment's own box stays untouched";
}

TEST_F(LayoutTest, SegmentNumberLabelWidensTheTitleFrame) {
  // Set before the layout, since the label takes part in the size of the title frame.
  segment_numbers_shown = true;
  Construct* s = laid_out(stmt("abc"));
  // "Top" (21 + 14 + 5 = 40 wide) beside the title, the title row below it.
  EXPECT_TRUE(same(measure_number_label(&dc, s), Extent{40, 24}));
  // The label is now the widest part, wider than "abc" with 35 and the title with 21, so the total
  // is 40 + 24 = 64. It also takes a row of its own: 24 + 48 + 24 + 24 = 120.
  EXPECT_TRUE(same(segment_info(s)->geometry[DEVICE_SCREEN].total, Extent{64, 120}))
      << show(segment_info(s)->geometry[DEVICE_SCREEN].total);
}

TEST_F(LayoutTest, EmptyTextsBelowAConditionShowTheExpressionPrompt) {
  // "<statement>" is 77 + 14 wide, "<expression>" 84 + 14.
  Construct* deep = stmt(nullptr);
  // Stands beside the if, not below its condition, so it must keep the statement prompt and with
  // it the smaller width.
  Construct* plain = stmt(nullptr);
  // Puts a whole block between the condition and the empty statement, so the rule is tried at
  // depth and not just for a direct child.
  Construct* block = node(KIND_BLOCK, {{ROLE_HEADER, stmt("b")}, {ROLE_BODY, deep}});
  measured(chain({node(KIND_IF, {{ROLE_CONDITION, block}}), plain}));
  EXPECT_EQ(deep->layout[DEVICE_SCREEN].part_b.w, 98);
  EXPECT_EQ(plain->layout[DEVICE_SCREEN].part_b.w, 91);

  // A segment that itself stands in a condition, laid out on its own.
  Construct* inner = stmt(nullptr);
  Construct* refinement = segment(stmt("r"), inner);
  Construct* outer = segment(stmt("t"), node(KIND_WHILE, {{ROLE_CONDITION, refinement}}));
  set_back_links(outer, nullptr);
  // Only the inner segment is laid out, so the pass never goes through the condition. That the
  // prompt still changes shows that the place is found from the links upward.
  layout_segment(&dc, refinement, refinement);
  EXPECT_EQ(inner->layout[DEVICE_SCREEN].part_b.w, 98);
  // outer was not stored in tree, so it is freed here, and the refinement inside goes with it.
  free_construct_list(nullptr, outer);
}

// --- Texts and labels ------------------------------------------------------------------------

TEST_F(LayoutTest, TextLinesSplitOnlyAtCrLf) {
  struct Case {
    const char* text;
    int max_lines;
    Extent expected;
  } cases[] = {
      {"", -1, {0, 0}},
      {"abc", -1, {35, 24}},
      {"abc\r\n", -1, {35, 24}},            // a CR LF at the end starts no further line
      {"a\r\n\r\nabcd", -1, {42, 56}},      // empty lines count for the height only
      {"a\rb\nc", -1, {49, 24}},            // lone CR and LF do not split
      {"abcdef\r\nab\r\nabc", 2, {56, 40}},  // at most two lines taken
  };
  // A limit of -1 takes all lines. The width comes from the longest line taken: four characters in
  // "abcd" give 28 + 14 = 42. In the case with lone CR and LF all five characters count as one
  // line, 35 + 14 = 49. Empty text has no size at all, not even the inset.
  for (const Case& c : cases)
    EXPECT_TRUE(same(measure_text_lines(&dc, c.text, c.max_lines), c.expected))
        << c.text << " -> " << show(measure_text_lines(&dc, c.text, c.max_lines));
  EXPECT_TRUE(same(measure_text_lines(&dc, nullptr, -1), Extent{0, 0}));
  // n lines take 16n + 8: the spacing of 8 is added once and not per line.
  EXPECT_EQ(text_lines_height(1), 24);
  EXPECT_EQ(text_lines_height(3), 56);
  // The last argument limits the characters, and here only one inset of 7 is added: 3 * 7 + 7 =
  // 28. The next call allows 10 but stops at the CR LF, with the same result.
  EXPECT_TRUE(same(measure_text_line(&dc, "abcdef\r\nxy", 3), Extent{28, 24}));
  EXPECT_TRUE(same(measure_text_line(&dc, "abc\r\nxy", 10), Extent{28, 24}));
  // A line that ends at once has no extent, not even the inset.
  EXPECT_TRUE(same(measure_text_line(&dc, "\r\nxy", 10), Extent{0, 0}));
}

TEST_F(LayoutTest, NumberLabelsFollowTheirSettings) {
  char buffer[kNumberLabelSize];
  tree = segment(stmt("t"), stmt("abc", 42));
  Construct* body = segment_body(tree);
  // With both settings off there is no label, although the statement has a line number.
  EXPECT_EQ(number_label_text(buffer, body), nullptr);
  line_numbers_shown = true;
  ASSERT_NE(number_label_text(buffer, body), nullptr);
  EXPECT_STREQ(buffer, "42");
  // Two digits at 7 plus 14 plus 5 make 33.
  EXPECT_TRUE(same(measure_number_label(&dc, body), Extent{33, 24}));
  body->line = 0;
  EXPECT_EQ(number_label_text(buffer, body), nullptr);
  EXPECT_EQ(number_label_text(buffer, tree), nullptr) << "a segment shows segment numbers only";
  segment_numbers_shown = true;
  // The outermost segment is labelled "Top" instead of with a number.
  ASSERT_NE(number_label_text(buffer, tree), nullptr);
  EXPECT_STREQ(buffer, "Top");
}

// --- The entry and its currency rule -----------------------------------------------------------

TEST_F(LayoutTest, SecondLayoutMeasuresNothingUntilInvalidated) {
  Construct* s = laid_out(chain({stmt("a"), node(KIND_WHILE, {{ROLE_CONDITION, stmt("x")}, {ROLE_BODY, stmt("b")}})}));
  EXPECT_TRUE(is_layout_current(s, DEVICE_SCREEN));
  // Both counters keep running, so the test compares with values taken after the first layout.
  int calls = dc.extent_calls;
  std::uint64_t measured = measured_construct_count();

  layout_segment(&dc, s, s);
  // Unchanged counts prove that the second call returned early; the current flag alone would also
  // hold after a repeated measurement.
  EXPECT_EQ(dc.extent_calls, calls);
  EXPECT_EQ(measured_construct_count(), measured);

  // Makes the segment stale without touching its contents, so the next layout has to measure
  // again.
  invalidate_segment_layout(s);
  EXPECT_FALSE(is_layout_current(s, DEVICE_SCREEN));
  layout_segment(&dc, s, s);
  EXPECT_GT(dc.extent_calls, calls);
  EXPECT_TRUE(is_layout_current(s, DEVICE_SCREEN));

  calls = dc.extent_calls;
  // The segment itself is not changed here. It goes stale because the font generation it was laid
  // out with no longer matches that of the device.
  bump_font_generation(DEVICE_SCREEN);
  EXPECT_FALSE(is_layout_current(s, DEVICE_SCREEN));
  layout_segment(&dc, s, s);
  EXPECT_GT(dc.extent_calls, calls);

  segment_info(s)->layout_valid = 0;  // as when the body was discarded and loaded again
  EXPECT_FALSE(is_layout_current(s, DEVICE_SCREEN));
}

TEST_F(LayoutTest, EachDeviceHasItsOwnValidBit) {
  Construct* s = laid_out(stmt("a"));
  // The screen owns bit 0x01 of the mask, and the other devices must not have set theirs yet.
  EXPECT_EQ(segment_info(s)->layout_valid, 0x01);
  {
    // Switches the output device for this block only; the scope's end brings the screen back.
    OutputScope fitted(DEVICE_PRINTER_FITTED, OUTPUT_PRINTING);
    // SetUp computed the metrics while the screen was current, so the new device needs its own
    // before the layout.
    compute_device_metrics(&dc);
    layout_segment(&dc, s, s);
    EXPECT_TRUE(is_layout_current(s, DEVICE_PRINTER_FITTED));
  }
  // The second layout adds its bit 0x08 and leaves the screen's bit alone, so switching between
  // the two devices costs no new measurement.
  EXPECT_EQ(segment_info(s)->layout_valid, 0x01 | 0x08);
  EXPECT_FALSE(is_layout_current(s, DEVICE_PRINTER));
  EXPECT_FALSE(is_layout_current(s, DEVICE_SCREEN_EDITING));
  {
    // While counting pages for the Print dialog the printer devices count their font id only.
    OutputScope counting(DEVICE_PRINTER, OUTPUT_COUNT_PAGES_DIALOG);
    EXPECT_TRUE(is_layout_current(s, DEVICE_PRINTER_FITTED));
    EXPECT_FALSE(is_layout_current(s, DEVICE_PRINTER)) << "never laid out: font id 0";
  }
  EXPECT_FALSE(is_layout_current(nullptr, DEVICE_SCREEN));
}

TEST_F(LayoutTest, WithoutDeviceContextNothingIsMarkedCurrent) {
  tree = segment(stmt("t"), stmt("abc"));
  // Without a device nothing can be measured, so the segment must stay stale; otherwise the zero
  // boxes would pass for a finished layout.
  layout_segment(nullptr, tree, tree);
  EXPECT_FALSE(is_layout_current(tree, DEVICE_SCREEN));
  EXPECT_TRUE(same(segment_body(tree)->layout[DEVICE_SCREEN].extent, Extent{0, 0}));

  // The printer without a DC is measured on an information context made for the call...
  FakeMeasureContextSource source;
  FakeMeasureContextSource::Installed installed(&source);
  // Stays in force to the end of the test, so the remaining layouts are all for the printer.
  OutputScope printer(DEVICE_PRINTER, OUTPUT_PRINTING);
  source.has_printer = false;
  layout_segment(nullptr, tree, tree);
  EXPECT_FALSE(is_layout_current(tree, DEVICE_PRINTER)) << "no printer: nothing measured";
  source.has_printer = true;
  layout_segment(nullptr, tree, tree);
  EXPECT_TRUE(is_layout_current(tree, DEVICE_PRINTER));
  // One open in all: the attempt without a printer did not count as one.
  EXPECT_EQ(source.printer_opens, 1);
  EXPECT_EQ(source.open_now, 0) << "and released after it";
  // Printer font 40 high, 20 wide: "abc" is 60 + 2 * 20 wide.
  EXPECT_EQ(segment_body(tree)->layout[DEVICE_PRINTER].part_b.w, 100);
}

TEST_F(LayoutTest, SubListLayoutLeavesTheSegmentStale) {
  Construct* s = laid_out(chain({stmt("a"), stmt("abcdefgh")}));
  ASSERT_TRUE(is_layout_current(s, DEVICE_SCREEN));
  Construct* first = segment_body(s);
  // Passing a construct other than the segment lays out the list that starts there, here only the
  // last statement.
  layout_segment(&dc, s, first->next);
  // The sub-list's size has replaced the segment's total, so the stored geometry no longer
  // describes the whole and has to be computed again.
  EXPECT_FALSE(is_layout_current(s, DEVICE_SCREEN));
  // The eight letters give 56 + 14 = 70, and neither title frame nor margins are added.
  EXPECT_TRUE(same(segment_info(s)->geometry[DEVICE_SCREEN].total, Extent{70, 24}))
      << "a sub-list gets no margins";
  layout_segment(&dc, s, s);
  EXPECT_TRUE(is_layout_current(s, DEVICE_SCREEN));
}

TEST_F(LayoutTest, GenerationZeroStillInvalidates) {
  // A device that was never refreshed still tells a cleared font id from a current one.
  draw_metrics.font_generation[DEVICE_SCREEN] = 0;
  // With a generation of 0, a cleared font id of 0 could look current. The test holds only if a
  // finished layout can be told from a cleared one.
  Construct* s = laid_out(stmt("a"));
  EXPECT_TRUE(is_layout_current(s, DEVICE_SCREEN));
  invalidate_segment_layout(s);
  EXPECT_FALSE(is_layout_current(s, DEVICE_SCREEN));
}

TEST_F(LayoutTest, HooksSeeTheLayout) {
  // The hooks are plain function pointers, so the lambdas cannot capture and count in statics
  // instead.
  static int special_lines_calls;
  static int cursor_calls;
  // Statics outlive a run of the test, so they are reset for the case that it is repeated in one
  // process.
  special_lines_calls = cursor_calls = 0;
  LayoutHooks hooks{};
  hooks.update_special_line_positions = [](Construct*) { ++special_lines_calls; };
  hooks.set_cursor = [](CursorRef c) -> CursorRef {
    ++cursor_calls;
    return c;
  };
  set_layout_hooks(hooks);
  Construct* s = laid_out(stmt("a"));
  // The segment is current by now, so this call must not call the hooks again; the counts below
  // cover both layouts.
  layout_segment(&dc, s, s);
  EXPECT_EQ(special_lines_calls, 1);
  EXPECT_EQ(cursor_calls, 2) << "busy cursor, then the previous one";
}

TEST_F(LayoutTest, InPlaceEditReplacesTheEditedRange) {
  // Static for the same reason as above: the hook has to reach them without a capture.
  static Construct* first;
  static Construct* last;
  Construct* body = chain({stmt("a"), stmt("b"), stmt("c"), stmt("d")});
  // The edited range is the middle two statements, so there is an unedited one on each side to
  // check.
  first = body->next;
  last = body->next->next;
  LayoutHooks hooks{};
  // Returns true to report an edit in progress and fills in its first and last construct and the
  // size of the editor.
  hooks.in_place_edit = [](Construct** f, Construct** l, Extent* e) {
    *f = first;
    *l = last;
    *e = Extent{200, 60};
    return true;
  };
  set_layout_hooks(hooks);
  OutputScope editing(DEVICE_SCREEN_EDITING, OUTPUT_WINDOW);
  // The editing device has its own metrics, which SetUp did not compute.
  compute_device_metrics(&dc);
  Construct* s = laid_out(body);
  EXPECT_TRUE(same(first->layout[DEVICE_SCREEN_EDITING].extent, Extent{200, 60}));
  EXPECT_TRUE(same(first->layout[DEVICE_SCREEN_EDITING].part_b, Extent{200, 60}));
  // The first construct of the range takes the editor's whole height and the rest of the range
  // gets none, so the 60 is counted once.
  EXPECT_EQ(last->layout[DEVICE_SCREEN_EDITING].extent.h, 0);
  EXPECT_EQ(last->next->layout[DEVICE_SCREEN_EDITING].extent.h, 24);
  // Title frame 48 + 24 + 60 + 0 + 24, margins 24.
  EXPECT_TRUE(same(segment_info(s)->geometry[DEVICE_SCREEN_EDITING].total, Extent{224, 180}))
      << show(segment_info(s)->geometry[DEVICE_SCREEN_EDITING].total);
}

// --- The worksheet bound -----------------------------------------------------------------------

std::string many_lines(int n) {
  // Joins n lines with CR LF and puts none at the end.
  std::string text;
  for (int i = 0; i < n; ++i) text += i ? "\r\na" : "a";
  return text;
}

TEST_F(LayoutTest, OverflowingSegmentSkipsDistributionAndIsNotUsable) {
  // 33608 is past the bound of 32767 but still fits an unsigned 16-bit value, so the height itself
  // does not wrap.
  std::string text = many_lines(2100);  // 2100 * 16 + 8 high: past 0x7FFF
  Construct* s = laid_out(chain({stmt("a"), stmt(text.c_str())}));
  const SegmentGeometry& g = segment_info(s)->geometry[DEVICE_SCREEN];
  // Only the height is too large, but both sides get the overflow mark, so a check of either one
  // finds it.
  EXPECT_EQ(g.total.w, kExtentOverflow);
  EXPECT_EQ(g.total.h, kExtentOverflow);
  EXPECT_TRUE(is_layout_current(s, DEVICE_SCREEN)) << "an overflowing layout is not measured again";
  // Current only says that measuring again is pointless. Code that needs positions has to ask for
  // usable.
  EXPECT_FALSE(is_layout_usable(s, DEVICE_SCREEN));
  EXPECT_EQ(segment_body(s)->layout[DEVICE_SCREEN].extent.w, 21) << "no distribute pass";
}

TEST(WorksheetBound, OneBoundForEveryUse) {
  struct Case {
    Extent e;
    bool fits;
  } cases[] = {{{0, 0}, true}, {{0x7FFE, 0x7FFE}, true}, {{0x7FFF, 10}, false}, {{10, 0x7FFF}, false},
               {{0x8000, 0x8000}, false}};
  // The largest extent that fits is 0x7FFE, and one side past it is enough to fail.
  for (const Case& c : cases) EXPECT_EQ(worksheet_extent_fits(c.e), c.fits) << show(c.e);
  // The sum 0x7FFF is returned as it is, though it no longer fits; anything past it becomes
  // kExtentOverflow. Adding 0 to 0x8000 gives the mark too, so a value once too large stays so.
  EXPECT_EQ(add_extent_saturated(0x7FFE, 1), 0x7FFF);
  EXPECT_EQ(add_extent_saturated(0x7FFF, 1), kExtentOverflow);
  EXPECT_EQ(add_extent_saturated(0x8000, 0), kExtentOverflow);
  // Read as a signed 16-bit number 0x8000 would be negative and lose against 5.
  EXPECT_EQ(max_unsigned(0x8000, 5), 0x8000);
}

class WorksheetMessages : public LayoutTest {
 protected:
  void TearDown() override {
    // Empties the queue so that no message is left for the next test.
    discard_queued_messages();
    LayoutTest::TearDown();
  }
  // Messages are queued while no frame can show them; the queue tells what was reported.
  std::string reported() { return message_queue.count ? message_queue.entries[0].text : ""; }
};

TEST_F(WorksheetMessages, ReportedOnScreenAndWhenPrintingOnly) {
  tree = segment(stmt("t"), stmt("a"));
  std::uint16_t saved = startup_queue_active;
  // Turns queueing on, so that reports land where the test can read them. The discard after it
  // drops whatever was queued before.
  startup_queue_active = 1;
  discard_queued_messages();
  struct Case {
    OutputDevice device;
    OutputMode mode;
    const char* message;
  } cases[] = {
      {DEVICE_SCREEN, OUTPUT_WINDOW, "Structure diagram (Top) exceeds worksheet area."},
      {DEVICE_SCREEN_EDITING, OUTPUT_WINDOW, "Structure diagram (Top) exceeds worksheet area."},
      {DEVICE_PRINTER, OUTPUT_PRINTING, "Structure diagram (Top) exceeds worksheet area when printed."},
      {DEVICE_PRINTER_FITTED, OUTPUT_PRINTING, "Structure diagram (Top) exceeds worksheet area when printed."},
      {DEVICE_PRINTER, OUTPUT_PAGE_PREVIEW, ""},
      {DEVICE_PRINTER, OUTPUT_COUNT_PAGES_STATUS, ""},
  };
  for (const Case& c : cases) {
    OutputScope scope(c.device, c.mode);
    // The result is 0 in every mode. Only whether a message comes with it depends on the mode:
    // preview and page counting stay silent.
    EXPECT_EQ(check_worksheet_extent(tree, Extent{100, 0x7FFF}), 0);
    EXPECT_EQ(reported(), c.message) << c.device << "/" << c.mode;
    // Needed after each case, since reported looks only at the first entry of the queue.
    discard_queued_messages();
    // One pixel less fits, so the result is 1 and nothing is queued.
    EXPECT_EQ(check_worksheet_extent(tree, Extent{100, 0x7FFE}), 1);
    EXPECT_EQ(message_queue.count, 0);
  }
  // Put back by hand. The loop uses only EXPECT checks, which do not leave the test, so this line
  // is reached after a failure too.
  startup_queue_active = saved;
}

// --- Where child lists start -----------------------------------------------------------------

TEST_F(LayoutTest, ChildListPlacesOfTheShownSegmentAndAWhile) {
  Construct* s = laid_out(node(KIND_WHILE, {{ROLE_CONDITION, stmt("x")}, {ROLE_BODY, stmt("abc")}}));
  // Asked for the segment itself, the call gives the places of its title and its body.
  ChildListPlaces p = child_list_places(&dc, s, s, 0, 0);
  ASSERT_EQ(p.count, 2);
  EXPECT_EQ(p.places[0].role, ROLE_HEADER);
  EXPECT_EQ(p.places[0].x, (116 - 21) / 2);
  // Margin 12 plus half of the frame's spare height of 24: the title stands at 24, centred in the
  // 48 of its frame.
  EXPECT_EQ(p.places[0].y, 12 + 48 - 24 - 12);
  EXPECT_EQ(p.places[1].role, ROLE_BODY);
  EXPECT_EQ(p.places[1].x, 12);
  // The top margin of 12 plus the title frame of 48.
  EXPECT_EQ(p.places[1].y, 60);

  Construct* loop = segment_body(s);
  // The origin passed in is where the body starts, as found above, and the results are offset by
  // it.
  p = child_list_places(&dc, s, loop, 12, 60);
  ASSERT_EQ(p.count, 2);
  EXPECT_EQ(p.places[0].list, get_child(loop, ROLE_CONDITION));
  // 57 is the width of the while keyword, 7 * 7 + 8; the condition follows it in the same row.
  EXPECT_EQ(p.places[0].x, 12 + 57);
  EXPECT_EQ(p.places[0].y, 60);
  // The body stands to the right of the bar of 24 and one row below the head.
  EXPECT_EQ(p.places[1].x, 12 + 24);
  EXPECT_EQ(p.places[1].y, 60 + 24);
  // A statement has no child lists, so there is nothing to place.
  EXPECT_EQ(child_list_places(&dc, s, get_child(loop, ROLE_BODY), 0, 0).count, 0);
}

struct PlaceCase {
  const char* name;
  Construct* (*build)();
  bool vertical_if;
  int count;
  // Only the first count pairs are compared; the rest of the array is zero.
  int places[3][2];  // x, y of each list
};

// Each construct is the only one of its segment's body; its box after distribution is
// the column of the segment.
const PlaceCase kPlaceCases[] = {
    {"vertical if",
     [] { return node(KIND_IF, {{ROLE_CONDITION, stmt("x")}, {ROLE_THEN, stmt("abc")}, {ROLE_ELSE, stmt("d")}}); },
     true, 3, {{36, 0}, {24, 48}, {24, 96}}},
    {"horizontal if",
     [] { return node(KIND_IF, {{ROLE_CONDITION, stmt("x")}, {ROLE_THEN, stmt("abc")}, {ROLE_ELSE, stmt("d")}}); },
     false, 3, {{39, 0}, {0, 48}, {49, 48}}},
    {"do-while", [] { return node(KIND_DO_WHILE, {{ROLE_BODY, stmt("abc")}, {ROLE_CONDITION, stmt("x")}}); }, false,
     2, {{24, 0}, {57, 24}}},
    {"case", [] { return node(KIND_CASE, {{ROLE_HEADER, stmt("1")}, {ROLE_BRANCH_BODY, node(KIND_BREAK)}}); }, false,
     2, {{36, 0}, {24, 24}}},
    {"return", [] { return node(KIND_RETURN, {{ROLE_HEADER, stmt("r")}}); }, false, 1, {{74, 0}}},
    {"block", [] { return node(KIND_BLOCK, {{ROLE_HEADER, stmt("c")}, {ROLE_BODY, stmt("abc")}}); }, false, 2,
     {{45, 0}, {24, 24}}},
    {"class with its declarations",
     [] {
       // The three rows of the box are the head at y 0, the body at 24 behind the bar, and the
       // declarations at 48, back at the left edge.
       return node(KIND_CLASS, {{ROLE_HEADER, stmt("C")},
                                {ROLE_BODY, stmt("abc")},
                                {ROLE_TRAILING_DECLARATIONS, ph(KIND_CLASS, ROLE_TRAILING_DECLARATIONS)}});
     },
     false, 3, {{0, 0}, {24, 24}, {0, 48}}},
};

class ChildPlaces : public LayoutTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ChildPlaces, AreWherePaintingDrawsTheLists) {
  const PlaceCase& c = GetParam();
  if_vertical = c.vertical_if;
  // In the vertical if the condition follows the 36 of "if (", and the else list starts at 48 + 24
  // + 24 = 96. In the horizontal one the box is 99 wide and split at 49, so the condition of 21
  // stands at 78 * 49 / 99, which comes out as 39.
  Construct* s = laid_out(c.build());
  // Places are computed from the stored boxes, so they mean something only if the layout did not
  // overflow.
  ASSERT_TRUE(is_layout_usable(s, DEVICE_SCREEN));
  ChildListPlaces p = child_list_places(&dc, s, segment_body(s), 0, 0);
  // Ends the test on a wrong count, as the loop below reads that many places.
  ASSERT_EQ(p.count, c.count);
  for (int i = 0; i < c.count; ++i) {
    EXPECT_EQ(p.places[i].x, c.places[i][0]) << "list " << i;
    EXPECT_EQ(p.places[i].y, c.places[i][1]) << "list " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChildPlaces, ::testing::ValuesIn(kPlaceCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

// --- Cost grows linearly -----------------------------------------------------------------------

// A body of about n constructs that fits the worksheet: columns of `rows` constructs
// (statements with a loop now and then) side by side in the branches of horizontal ifs.
Construct* column_of(int n) {
  Construct* first = nullptr;
  Construct* last = nullptr;
  // There is no step in the head: i counts constructs and not list elements, so each branch adds
  // what it made.
  for (int i = 0; i < n;) {
    Construct* c;
    // A loop counts as three: itself, its condition and its body. It is made at i = 9, 19, 29 and
    // so on, and may overshoot n by up to 2: for n = 4000 the last one starts at 3999 and ends at
    // 4002. That is why made is counted from the finished list.
    if (i % 10 == 9) {
      c = node(KIND_WHILE, {{ROLE_CONDITION, stmt("i < n")}, {ROLE_BODY, stmt("i++;")}});
      i += 3;
    } else {
      c = stmt("x = x + 1;");
      i += 1;
    }
    if (last) last->next = c; else first = c;
    last = c;
  }
  return first;
}

Construct* wide_body(int n, int rows, int* made) {
  // Ends the recursion: what is left fits a single column.
  if (n <= rows) {
    Construct* column = column_of(n);
    for (Construct* c = column; c; c = c->next) *made += c->kind == KIND_WHILE ? 3 : 1;
    return column;
  }
  Construct* then_list = wide_body(rows, rows, made);
  // The if and its condition use up two of n. For n = 10000 and rows = 4000 the else side gets
  // 5998, then 1996, which is a plain column. For 100000 this nests 24 ifs.
  Construct* else_list = wide_body(n - rows - 2, rows, made);
  *made += 2;  // the if and its condition
  return node(KIND_IF, {{ROLE_CONDITION, stmt("k")}, {ROLE_THEN, then_list}, {ROLE_ELSE, else_list}});
}

TEST_F(LayoutTest, WorkPerConstructDoesNotGrowWithTheSegment) {
  // A font one pixel high and wide: rows of 3 pixels, so that 100,000 constructs fit.
  FixedPitchMeasurer small(test::font_metrics(1, 0, 1));
  // Without a bar width the loops add no indentation, which helps the nested columns to stay
  // within the bound.
  draw_metrics.bar_width[DEVICE_SCREEN] = 0;
  double per_construct[3];
  const int sizes[3] = {1000, 10000, 100000};
  for (int i = 0; i < 3; ++i) {
    // Frees the tree of the turn before; on the first turn it is null.
    free_construct_list(nullptr, tree);
    int made = 0;
    tree = segment(stmt("t"), wide_body(sizes[i], 4000, &made));
    int calls = small.extent_calls;
    std::uint64_t measured = measured_construct_count();
    layout_segment(&small, tree, tree);
    // An overflowing layout skips the distribute pass, so its count of calls would not be
    // comparable.
    ASSERT_TRUE(is_layout_usable(tree, DEVICE_SCREEN)) << sizes[i];
    EXPECT_EQ(measured_construct_count() - measured, static_cast<std::uint64_t>(made) + 1)
        << "every construct measured once, the title too";
    // Only calls made by this layout count, spread over the constructs built, so the three sizes
    // can be compared directly.
    per_construct[i] = static_cast<double>(small.extent_calls - calls) / made;
  }
  // If the cost grew with the square of the size, this figure would be about ten times larger at
  // each step instead of within 0.05.
  EXPECT_NEAR(per_construct[1], per_construct[0], 0.05);
  EXPECT_NEAR(per_construct[2], per_construct[0], 0.05);
}

}  // namespace
}  // namespace zent
