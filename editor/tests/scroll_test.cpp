// Scroll arithmetic of the diagram windows: codes, clamping, centring, even origins, the
// screen moving by the movement made, and the scroll bars.
#include <gtest/gtest.h>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "editor/tests/view_support.h"
#include "editor/selection.h"
#include "render/layout.h"
#include "render/output_device.h"

namespace zent {
namespace {

using test::fake_window;
using test::make_segment;
using test::ViewState;

TEST(ScrollCodeTest, EachCodeGivesItsTarget) {
  struct Case {
    int code;
    std::int32_t expected;
  } cases[] = {
      {SCROLL_LINE_UP, 100 - 24},  {SCROLL_LINE_DOWN, 124},  {SCROLL_PAGE_UP, 100 - 300},
      {SCROLL_PAGE_DOWN, 400},     {SCROLL_THUMB_POSITION, 777}, {SCROLL_THUMB_TRACK, 100},
      {SCROLL_TOP, 0},             {SCROLL_BOTTOM, 1000 - 300},  {SCROLL_END, 100},
  };
  // With the origin at 100, a line of 24, a window of 300, an extent of 1000 and the thumb at 777,
  // page up must give 100 - 300 = -200. The target is thus returned unclamped, and bringing it
  // into range is left to the caller. Thumb tracking and the end code return the origin passed in.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(scroll_origin_for_code(c.code, 100, 24, 300, 1000, 777), c.expected);
  }
}

TEST(ScrollCodeTest, ASmallerSegmentIsCentredWithANegativeOrigin) {
  struct Case {
    Extent extent;
    ViewPair window;
    ViewPair origin;
    ViewPair expected;
  } cases[] = {
      {{100, 50}, {400, 300}, {7, 9}, {-150, -125}},
      {{400, 300}, {400, 300}, {7, 9}, {7, 9}},
      {{1000, 50}, {400, 300}, {7, 9}, {7, -125}},
      {{101, 51}, {400, 300}, {0, 0}, {-149, -124}},
  };
  // Each axis is decided on its own: an extent smaller than the window gives half the negative
  // difference, and any other keeps the origin passed in. The last case fixes the rounding: (101 -
  // 400) / 2 is -149.5 and must become -149, towards zero, where an arithmetic shift would give
  // -150.
  for (const Case& c : cases) {
    ViewPair o = set_centred_window_org(nullptr, c.extent, c.window, c.origin);
    EXPECT_EQ(o.x, c.expected.x);
    EXPECT_EQ(o.y, c.expected.y);
  }
}

// A window of 400 x 300 on a segment whose laid-out extent the test sets.
class ScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(state.ok());
    top = make_segment("top", new_statement("x;"));
    set_diagram_root(top);
    view = state.add_view(1, top);
    view->window_ext = view->viewport_ext = {400, 300};
    // An odd row height makes the rounding visible: a line step must come out as 24, not 23.
    draw_metrics.row_height[DEVICE_SCREEN] = 23;
  }
  void TearDown() override { free_construct_list(nullptr, top); }
  void set_extent(std::uint16_t w, std::uint16_t h) {
    segment_info(top)->geometry[DEVICE_SCREEN].total = Extent{w, h};
  }

  ViewState state;
  Construct* top = nullptr;
  ViewWindow* view = nullptr;
};

TEST_F(ScrollTest, OriginsStayInsideTheSegmentAndEven) {
  set_extent(1001, 901);
  // The cases form a chain, since the origin is not reset between them. From 0, a step of 5 lands
  // on 4; from 4, -100 stops at 0, so the screen moves by 4 and not by 100. The limits are 1001 -
  // 400 = 601 and 901 - 300 = 601.
  struct Case {
    std::int32_t dx, dy;
    ViewPair expected;
    std::pair<int, int> screen;  // what ScrollWindow moves
  } cases[] = {
      {5, 5, {4, 4}, {-4, -4}},
      {-100, -100, {0, 0}, {4, 4}},       // clamped at 0: the screen moves back by 4 only
      {2000, 2000, {600, 600}, {-600, -600}},  // limit 601 rounded to even 600
      {1, 1, {600, 600}, {0, 0}},          // nothing moved: no scroll
  };
  for (const Case& c : cases) {
    state.system.scrolls.clear();
    bool moved = scroll_view_by(fake_window(1), view, c.dx, c.dy);
    EXPECT_EQ(view->window_org.x, c.expected.x);
    EXPECT_EQ(view->window_org.y, c.expected.y);
    EXPECT_EQ(view->window_org.x % 2, 0);
    // The recorded scroll has the opposite sign of the origin's movement, because the contents
    // move up when the origin moves down.
    if (c.screen.first || c.screen.second) {
      ASSERT_TRUE(moved);
      ASSERT_EQ(state.system.scrolls.size(), 1u);
      EXPECT_EQ(state.system.scrolls[0], c.screen);
    } else {
      EXPECT_FALSE(moved);
      EXPECT_TRUE(state.system.scrolls.empty());
    }
  }
}

TEST_F(ScrollTest, LinesArEvenRowsThumbTrackWaitsAndSmallSegmentsStay) {
  set_extent(1000, 1000);
  EXPECT_TRUE(scroll_view_vertically(fake_window(1), view, SCROLL_LINE_DOWN, 0));
  EXPECT_EQ(view->window_org.y, 24);
  EXPECT_FALSE(scroll_view_vertically(fake_window(1), view, SCROLL_THUMB_TRACK, 500));
  EXPECT_EQ(view->window_org.y, 24);
  EXPECT_TRUE(scroll_view_vertically(fake_window(1), view, SCROLL_THUMB_POSITION, 501));
  EXPECT_EQ(view->window_org.y, 500);
  EXPECT_TRUE(scroll_view_horizontally(fake_window(1), view, SCROLL_BOTTOM, 0));
  EXPECT_EQ(view->window_org.x, 600);
  // Three of the calls above moved the view, so at least three timer stops must have been
  // recorded.
  EXPECT_GE(state.system.click_timer_stops, 3);

  // Now the segment is smaller than the window on both axes: (200 - 400) / 2 and (100 - 300) / 2
  // both give -100. Clamping must centre it, and scrolling must then leave the origin alone.
  set_extent(200, 100);
  clamp_view_origin(view, nullptr);
  EXPECT_EQ(view->window_org.x, -100);
  EXPECT_EQ(view->window_org.y, -100);
  EXPECT_FALSE(scroll_view_vertically(fake_window(1), view, SCROLL_PAGE_DOWN, 0));
  EXPECT_FALSE(scroll_view_horizontally(fake_window(1), view, SCROLL_LINE_DOWN, 0));
  EXPECT_EQ(view->window_org.y, -100);
}

TEST_F(ScrollTest, ScrollBarsFollowEachOtherAndGiveTheWindowExtent) {
  // A bar takes 16 units from the other axis, and a maximum is the extent less what is left of the
  // window. In the third case 390 fits into 400, but the height of 1000 needs a vertical bar,
  // which leaves 384; now 390 - 384 = 6 calls for a horizontal bar too, and the height drops to
  // 284.
  struct Case {
    Extent extent;
    int h_max, v_max;
    ViewPair ext;
  } cases[] = {
      {{300, 200}, 0, 0, {400, 300}},
      {{1000, 200}, 600, 0, {400, 284}},
      {{390, 1000}, 6, 716, {384, 284}},  // the vertical bar makes the width too small
      {{1000, 1000}, 616, 716, {384, 284}},
  };
  for (const Case& c : cases) {
    state.system.bars[0].clear();
    state.system.bars[1].clear();
    // The update writes the reduced extent back to the view, so each case has to start from the
    // full window again.
    view->window_ext = {400, 300};
    view->window_org = {0, 0};
    set_extent(c.extent.w, c.extent.h);
    ViewPair s = update_scroll_bars(fake_window(1), nullptr, view);
    EXPECT_EQ(state.system.bars[SCROLL_HORIZONTAL][fake_window(1)].max, c.h_max);
    EXPECT_EQ(state.system.bars[SCROLL_VERTICAL][fake_window(1)].max, c.v_max);
    EXPECT_EQ(s.x, c.ext.x);
    EXPECT_EQ(s.y, c.ext.y);
    EXPECT_EQ(view->window_ext.x, c.ext.x);
    EXPECT_EQ(view->viewport_ext.y, c.ext.y);
  }
}

TEST(ScrollToTest, TheRangeOrTheCaretComesIntoTheWindow) {
  ViewState state;
  ASSERT_TRUE(state.ok());
  test::SampleDiagram sample;
  set_diagram_root(sample.top);
  ViewWindow* view = state.add_view(1, sample.top);
  view->window_ext = view->viewport_ext = {200, 120};
  // Positions and extents are read from the layout, so the segment must be laid out before the
  // expected values are worked out.
  layout_segment(&state.system.canvas, sample.top, sample.top);
  Canvas* dc = &state.system.canvas;
  Construct* target = sample.return_construct;
  Point at = get_construct_position(dc, sample.top, target);
  Extent box = target->layout[DEVICE_SCREEN].extent;
  const std::int32_t row = draw_metrics.row_height[DEVICE_SCREEN];
  const std::int32_t ave = draw_metrics.text_metrics[DEVICE_SCREEN].tmAveCharWidth;
  // Edge flags leave a margin of one average character or one row. Without flags the element is
  // centred, but its start must stay visible: at a width of 300, centring gives at.x + 50, so the
  // smaller value at.x is expected.
  struct Case {
    std::uint16_t flags;
    std::int32_t x, y;
  } cases[] = {
      {SCROLL_TO_TOP | SCROLL_TO_LEFT, at.x - ave, at.y - row},
      {SCROLL_TO_BOTTOM | SCROLL_TO_RIGHT, at.x + box.w + ave - 200, at.y + box.h + row - 120},
      {0, std::min<std::int32_t>(at.x + box.w / 2 - 100, at.x), std::min<std::int32_t>(at.y + box.h / 2 - 60, at.y)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    view->window_org = {0, 0};
    scroll_to_element(dc, view, target, target, nullptr, c.flags);
    EXPECT_EQ(view->window_org.x, std::max<std::int32_t>(c.x, 0));
    EXPECT_EQ(view->window_org.y, std::max<std::int32_t>(c.y, 0));
  }
  // A caret is centred in the window.
  view->window_org = {0, 0};
  TextPosition caret{4, 1};
  scroll_to_element(dc, view, sample.two_lines, sample.two_lines, &caret, 0);
  Point text = get_construct_position(dc, sample.top, sample.two_lines);
  std::int32_t caret_x = text.x + get_column_x(dc, sample.two_lines, 1, 4);
  EXPECT_EQ(view->window_org.x, std::max<std::int32_t>(caret_x - 100, 0));
  // Nothing without extents.
  view->window_ext = {0, 0};
  view->window_org = {6, 6};
  scroll_to_element(dc, view, target, target, nullptr, 0);
  EXPECT_EQ(view->window_org.x, 6);
}

}  // namespace
}  // namespace zent
