// Selection rules, text positions, the column search and the highlight rectangles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "editor/selection.h"
#include "editor/tests/view_support.h"
#include "render/layout.h"
#include "render/output_device.h"

namespace zent {
namespace {

using test::FixedPitchMeasurer;
using test::font_metrics;
using test::make_segment;
using test::ViewState;

TEST(TextPositionTest, LineBreaksAreCountedWithinTheLength) {
  struct Case {
    const char* text;
    int length;
    TextPosition expected;
  } cases[] = {
      {"abc", -1, {3, 0}},       {"ab\r\ncd", -1, {2, 1}}, {"ab\r\ncd", 3, {3, 0}},
      {"ab\r\n", -1, {0, 1}},     {"", -1, {0, 0}},         {nullptr, -1, {-1, -1}},
      {"a\r\n\r\nb", 5, {0, 2}},
  };
  for (const Case& c : cases) {
    // The null case needs a name of its own, since its text cannot be streamed as a string.
    SCOPED_TRACE(c.text ? c.text : "null");
    TextPosition p = count_line_breaks(c.text, c.length);
    EXPECT_EQ(p.column, c.expected.column);
    EXPECT_EQ(p.line, c.expected.line);
  }
}

TEST(TextPositionTest, OffsetsRefuseNegativePartsAndClampLines) {
  const char* text = "first\r\nsecond\r\nlast";
  struct Case {
    TextPosition position;
    int extra;
    int expected;
  } cases[] = {
      {{0, 0}, 0, 0},   {{3, 1}, 0, 10},  {{2, 2}, 0, 17},
      {{99, 2}, 0, 19},                // beyond the text: its length
      {{1, 7}, 0, 16},                 // a line beyond the text counts as the last line
      {{-1, 1}, 0, 0},  {{1, -1}, 0, 0}, {{-1, -1}, 0, 0},  // any negative part: refused
      {{0, 1}, 3, 10},  {{0, 0}, 40, 5},  // extra is limited to the line's length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position.column << "," << c.position.line);
    EXPECT_EQ(text_offset_of_position(text, c.position, c.extra), c.expected);
  }
  EXPECT_EQ(text_offset_of_position(nullptr, {1, 1}, 0), 0);
}

// A statement laid out on a fixed-pitch test device with characters of different widths.
class TextGeometryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(state.ok());
    dc.measurer.metrics = font_metrics(16, 3, 7);
    // The common width goes in before the three exceptions, so that it cannot replace them.
    // Unequal widths keep a search that merely divides x by an average width from passing.
    dc.measurer.set_char_width(7);
    dc.measurer.widths[static_cast<unsigned char>('i')] = 2;
    dc.measurer.widths[static_cast<unsigned char>('W')] = 15;
    dc.measurer.widths[static_cast<unsigned char>('m')] = 11;
    statement = new_statement("iWmiiWWm a\r\nsecond line\r\n");
    top = make_segment("top", statement);
    set_diagram_root(top);
    view = state.add_view(1, top);
    // Comes after the widths and the tree are complete, because the layout is measured on this
    // device.
    layout_segment(&dc, top, top);
  }
  // The statement hangs below top and goes with it, so it must not be freed separately. This runs
  // before the fixture's members are destroyed, so the view state outlives the tree.
  void TearDown() override { free_construct_list(nullptr, top); }

  ViewState state;
  test::RecordingCanvas dc;
  Construct* statement = nullptr;
  Construct* top = nullptr;
  ViewWindow* view = nullptr;
};

TEST_F(TextGeometryTest, ColumnSearchGivesTheNearestBoundaryWithinTheLine) {
  for (int line = 0; line < 2; ++line) {
    int start = 0, length = 0;
    text_line_span(get_construct_text(statement), line, &start, &length);
    const std::int32_t inset = draw_metrics.text_inset[DEVICE_SCREEN].w;
    // Column -1 asks for the end of the line.
    const std::int32_t end = get_column_x(&dc, statement, line, -1);
    // Runs 20 past the end, so that positions to the right of the text are tried as well.
    for (std::int32_t x = 0; x <= end + 20; ++x) {
      SCOPED_TRACE(testing::Message() << "line " << line << " x " << x);
      int column = column_at_x(&dc, statement, line, x);
      // The bounds are asserted rather than expected, because the column is passed back to
      // get_column_x below.
      ASSERT_GE(column, 0);
      ASSERT_LE(column, length);
      if (x <= inset) {
        EXPECT_EQ(column, 0);
        continue;
      }
      if (x >= end) {
        EXPECT_EQ(column, length);
        continue;
      }
      // No other boundary lies nearer to x than the one found.
      std::int32_t found = std::abs(get_column_x(&dc, statement, line, column) - x);
      // Distances are compared, not columns, so either neighbour is accepted when x lies exactly
      // halfway between two boundaries.
      for (int other = 0; other <= length; ++other)
        EXPECT_LE(found, std::abs(get_column_x(&dc, statement, line, other) - x)) << other;
    }
  }
}

TEST_F(TextGeometryTest, LinesUnderOffsetsAndOffsetsOfLines) {
  const std::int32_t height = dc.measurer.metrics.tmHeight;
  std::int32_t first = get_line_y(&dc, statement, 0, top);
  EXPECT_EQ(get_line_y(&dc, statement, 1, top), first + height);
  EXPECT_EQ(get_line_y(&dc, statement, -1, top), first + 2 * height);  // the last line
  // A line number past the end must still give an offset inside the statement's box.
  EXPECT_LE(get_line_y(&dc, statement, 50, top), statement->layout[DEVICE_SCREEN].extent.h);
  EXPECT_EQ(line_at_y(&dc, statement, -5, top), 0);
  EXPECT_EQ(line_at_y(&dc, statement, first + 1, top), 0);
  EXPECT_EQ(line_at_y(&dc, statement, first + height + 1, top), 1);
  EXPECT_EQ(line_at_y(&dc, statement, 10000, top), 2);
}

TEST_F(TextGeometryTest, CaretBehindTheFinalBreakStandsAtTheEndOfTheLineBefore) {
  // Selecting a single construct afresh puts the caret at its start; a pending search hit would
  // keep the old position, as the selection test below shows.
  set_view_selection(view, statement, statement);
  EXPECT_EQ(view->caret.column, 0);
  EXPECT_EQ(view->caret.line, 0);
  EXPECT_TRUE(has_text_caret(view));
  Point start = get_caret_point(&dc, view);
  Point box = get_construct_position(&dc, top, statement);
  EXPECT_EQ(start.x, box.x + draw_metrics.text_inset[DEVICE_SCREEN].w);

  view->caret = {0, 2};  // behind "\r\n" at the very end
  Point behind = get_caret_point(&dc, view);
  // "second line" has 11 characters, so column 11 is the boundary in front of its break.
  view->caret = {11, 1};  // end of "second line"
  Point end_of_second = get_caret_point(&dc, view);
  EXPECT_EQ(behind.x, end_of_second.x);
  EXPECT_EQ(behind.y, end_of_second.y);
}

TEST_F(TextGeometryTest, ATextSelectionIsOneRectanglePerLine) {
  set_view_selection(view, statement, statement);
  // The anchor is set behind the caret, as when selecting backwards. get_text_selection must
  // return the ends in text order: start {3, 0}, end {2, 1}.
  view->anchor = {2, 1};
  view->caret = {3, 0};
  TextPosition s, e;
  ASSERT_TRUE(get_text_selection(view, &s, &e));
  EXPECT_EQ(s.line, 0);
  EXPECT_EQ(e.column, 2);
  std::vector<Rect> rects = text_selection_rects(&dc, view, 100, 200);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].left, 100 + get_column_x(&dc, statement, 0, 3));
  EXPECT_EQ(rects[0].right, 100 + get_column_x(&dc, statement, 0, -1));
  EXPECT_EQ(rects[1].left, 100 + get_column_x(&dc, statement, 1, 0));
  EXPECT_EQ(rects[1].right, 100 + get_column_x(&dc, statement, 1, 2));
  // The rectangles meet without gap or overlap; an overlap would be inverted twice and so look
  // unselected.
  EXPECT_EQ(rects[0].bottom, rects[1].top);

  view->anchor = view->caret;  // an empty text selection draws nothing
  EXPECT_TRUE(text_selection_rects(&dc, view, 0, 0).empty());
}

TEST(SelectionTest, RangesAreOfOneListAndOnlyASingleTextHasACaret) {
  ViewState state;
  ASSERT_TRUE(state.ok());
  Construct* a = new_statement("a;");
  Construct* b = new_statement("b;");
  Construct* c = new_statement("c;");
  Construct* inner = make_segment("inner", new_statement("d;"));
  Construct* top = make_segment("top", link_list({a, b, c, inner}));
  set_diagram_root(top);
  ViewWindow* view = state.add_view(1, top);

  Construct *first, *last;
  // The ends are passed in reverse, and the answer comes back in list order.
  EXPECT_TRUE(order_sibling_range(c, a, &first, &last));
  EXPECT_EQ(first, a);
  EXPECT_EQ(last, c);
  // The two constructs lie in different lists, so there is no range, and the output is reset to
  // null instead of keeping a from the call before.
  EXPECT_FALSE(order_sibling_range(a, segment_body(inner), &first, &last));
  EXPECT_EQ(first, nullptr);

  set_view_selection(view, a, c);
  EXPECT_FALSE(has_text_caret(view));
  EXPECT_FALSE(get_text_selection(view, nullptr, nullptr));
  EXPECT_TRUE(selection_still_valid(view));
  // A null second end selects just the one construct, so first and last are both b.
  set_view_selection(view, b, nullptr);
  EXPECT_EQ(view->selection_last, b);
  EXPECT_TRUE(has_text_caret(view));
  EXPECT_EQ(view->selection_direction, SELECT_SINGLE);

  // A construct of a nested segment's body is not part of the shown segment.
  set_view_selection(view, segment_body(inner), nullptr);
  EXPECT_FALSE(selection_still_valid(view));
  // Last before first in the list.
  view->selection_first = c;
  // The fields are written directly, so that the reversed pair reaches the validity check as it
  // stands.
  view->selection_last = a;
  EXPECT_FALSE(selection_still_valid(view));

  // A search hit keeps the text positions.
  view->search_hit = b;
  view->caret = {1, 0};
  // With search_hit set, a new selection leaves the caret at column 1 instead of moving it to the
  // start.
  set_view_selection(view, a, nullptr);
  EXPECT_EQ(view->caret.column, 1);
  view->search_hit = nullptr;
  free_construct_list(nullptr, top);
}

// Rectangles that overlap in the same column leave their common part alone: going from 10-40 to
// 20-60 inverts 10-20 and 40-60, while 20-40 stays highlighted. Where an edge is shared, its empty
// band is left out. Without overlap both rectangles are inverted whole, and with kNoRect on one
// side only the other remains.
TEST(HighlightTest, MovingAlongAColumnInvertsOnlyTheBands) {
  struct Case {
    Rect old_rect, new_rect;
    std::vector<Rect> expected;
  } cases[] = {
      {kNoRect, {0, 10, 50, 30}, {{0, 10, 50, 30}}},
      {{0, 10, 50, 30}, kNoRect, {{0, 10, 50, 30}}},
      {{0, 10, 50, 30}, {0, 30, 50, 60}, {{0, 10, 50, 30}, {0, 30, 50, 60}}},  // touching
      {{0, 10, 50, 40}, {0, 20, 50, 60}, {{0, 10, 50, 20}, {0, 40, 50, 60}}},
      {{0, 10, 50, 40}, {0, 10, 50, 60}, {{0, 40, 50, 60}}},
      {{0, 10, 50, 30}, {60, 10, 90, 30}, {{0, 10, 50, 30}, {60, 10, 90, 30}}},  // other column
      {{0, 10, 50, 30}, {0, 40, 50, 60}, {{0, 10, 50, 30}, {0, 40, 50, 60}}},    // apart
  };
  for (const Case& c : cases) {
    std::vector<Rect> got = highlight_change_rects(c.old_rect, c.new_rect);
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(rects_equal(&got[i], &c.expected[i])) << i;
  }
}

TEST(RevalidateTest, AWindowWhoseSegmentWasDeletedClosesAndAMovedSelectionIsDropped) {
  ViewState state;
  ASSERT_TRUE(state.ok());
  Construct* a = new_statement("a;");
  Construct* b = new_statement("b;");
  Construct* inner = make_segment("inner", link_list({a, b}));
  Construct* other = make_segment("other", new_statement("o;"));
  Construct* top = make_segment("top", link_list({inner, other}));
  set_diagram_root(top);
  ViewWindow* current = state.add_view(1, top);
  ViewWindow* on_inner = state.add_view(2, inner);
  ViewWindow* on_other = state.add_view(3, other);
  set_view_selection(on_other, segment_body(other), nullptr);
  set_view_selection(on_inner, a, b);

  // A command in the current window deleted "other" and moved b before a.
  ASSERT_EQ(unlink_range(segment_body(top), other, other), inner);
  // From here to set_back_links the body of inner is rebuilt by hand as b, a. The back links come
  // last because they are derived from the finished next pointers.
  unlink_range(segment_body(inner), b, b);
  b->next = nullptr;
  set_child(b, inner, ROLE_BODY);
  b->next = a;
  a->next = nullptr;
  set_back_links(top, nullptr);

  // Only the window on "other" has lost its segment and is destroyed. The one on inner stays open,
  // but its selection from a to b now runs against the list order and is dropped.
  revalidate_views(test::fake_window(1), current, 0);
  ASSERT_EQ(state.system.destroyed.size(), 1u);
  EXPECT_EQ(state.system.destroyed[0], test::fake_window(3));
  EXPECT_EQ(view_ring_size(current), 2);
  EXPECT_EQ(on_inner->selection_first, nullptr);
  EXPECT_EQ(on_inner->shown_segment, inner);
  EXPECT_EQ(state.system.titles[test::fake_window(2)], "Segment 1:inner");
  // Unlinked from top above, so it needs a free of its own.
  free_construct_list(nullptr, other);
  free_construct_list(nullptr, top);
}

}  // namespace
}  // namespace zent
