// Refreshing diagram windows after the tree changed: layout, reveal, frame, the windows
// that share a segment, and a new screen font.
#include <gtest/gtest.h>

#include "core/document/edition_hooks.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "editor/selection.h"
#include "editor/tests/view_support.h"
#include "render/layout.h"
#include "render/output_device.h"

namespace zent {
namespace {

using test::fake_window;
using test::SampleDiagram;
using test::ViewState;

// One 400 by 300 window shows the sample diagram; a test calls refresh_view or
// refresh_diagram_views with flags and then reads what the fake system in `state` recorded:
// titles, scroll bars, invalidations, caret renewals. The diagram root is global, so TearDown
// clears it before the members, and with them the tree, are destroyed.
class RefreshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(state.ok());
    ASSERT_NE(sample.top, nullptr);
    set_segment_number(sample.top, 1);
    renumber_segment(sample.top);
    set_diagram_root(sample.top);
    view = state.add_view(1, sample.top);
    // Window and viewport extents are equal, so no scaling comes between them; the 300 is the
    // height that the scroll range and the reveal test are measured against.
    view->window_ext = view->viewport_ext = {400, 300};
  }
  void TearDown() override { set_diagram_root(nullptr); }

  ViewState state;
  SampleDiagram sample;
  ViewWindow* view = nullptr;
};

TEST_F(RefreshTest, LayoutAndFrameGiveTitleScrollBarsAndARepaint) {
  refresh_view(fake_window(1), view, REFRESH_LAYOUT | REFRESH_FRAME);
  EXPECT_TRUE(is_layout_current(sample.top, DEVICE_SCREEN));
  EXPECT_EQ(state.system.titles[fake_window(1)], "Top:Sample diagram");
  Extent total = segment_info(sample.top)->geometry[DEVICE_SCREEN].total;
  // The diagram must be taller than the window, or the expected maximum below would not be a
  // positive scroll range: a total of 500 would give 500 - 300 = 200.
  ASSERT_GT(total.h, 300);
  EXPECT_EQ(state.system.bars[SCROLL_VERTICAL][fake_window(1)].max, total.h - view->window_ext.y);
  // Layout and frame asked for together still cost a single repaint.
  EXPECT_EQ(state.system.invalidations[fake_window(1)], 1);
  EXPECT_EQ(state.system.open_canvases, 0);

  // A stale layout is made again and forgets the highlight on the screen.
  view->highlight_rects[HIGHLIGHT_SCREEN] = Rect{1, 2, 3, 4};
  // The region exists so that the refresh has something to drop: live_regions must be back at 0
  // afterwards.
  view->text_region = state.system.make_region();
  refresh_view(fake_window(1), view, REFRESH_LAYOUT_STALE);
  EXPECT_TRUE(is_layout_current(sample.top, DEVICE_SCREEN));
  EXPECT_FALSE(is_rect_set(view->highlight_rects[HIGHLIGHT_SCREEN]));
  EXPECT_EQ(state.system.live_regions, 0);

  // An iconic window has painted nothing and keeps its bars.
  state.system.iconic[fake_window(1)] = true;
  // Emptied first, so that a bar set by the next refresh would show up as a new entry.
  state.system.bars[SCROLL_VERTICAL].clear();
  view->painted_segment = sample.top;
  refresh_view(fake_window(1), view, REFRESH_FRAME);
  EXPECT_EQ(view->painted_segment, nullptr);
  EXPECT_TRUE(state.system.bars[SCROLL_VERTICAL].empty());
}

TEST_F(RefreshTest, RevealScrollsTheSelectionIntoTheWindow) {
  // The reveal needs positions, so the layout is made first; this call also accounts for the first
  // of the two invalidations expected at the end.
  refresh_view(fake_window(1), view, REFRESH_LAYOUT | REFRESH_FRAME);
  Construct* target = sample.return_construct;
  set_view_selection(view, target, target);
  refresh_view(fake_window(1), view, REFRESH_REVEAL);
  Point at = get_construct_position(&state.system.canvas, sample.top, target);
  Extent box = target->layout[DEVICE_SCREEN].extent;
  EXPECT_GT(view->window_org.y, 0);
  // The origin has moved down, and the box must lie wholly between the window's top and its top
  // plus 300, not merely touch it.
  EXPECT_GE(at.y, view->window_org.y);
  EXPECT_LE(at.y + box.h, view->window_org.y + view->window_ext.y);
  EXPECT_GE(state.system.invalidations[fake_window(1)], 2) << "the moved picture is drawn anew";
}

TEST_F(RefreshTest, NothingHappensWithoutASegment) {
  set_view_segment(view, nullptr, 0);
  refresh_view(fake_window(1), view, REFRESH_LAYOUT | REFRESH_FRAME | REFRESH_PAINT);
  EXPECT_TRUE(state.system.titles.empty());
  EXPECT_TRUE(state.system.invalidations.empty());
}

TEST_F(RefreshTest, WindowsOfTheSameSegmentOrAllFromTheFrame) {
  ViewWindow* same = state.add_view(2, sample.top);
  ViewWindow* other = state.add_view(3, sample.refinement);
  for (ViewWindow* v : {same, other}) v->window_ext = v->viewport_ext = {400, 300};

  // Called from window 1, the refresh reaches window 2, which shows the same segment, but not
  // window 3 on the refinement.
  refresh_diagram_views(fake_window(1), REFRESH_FRAME);
  EXPECT_EQ(state.system.invalidations.count(fake_window(1)), 1u);
  EXPECT_EQ(state.system.invalidations.count(fake_window(2)), 1u);
  EXPECT_EQ(state.system.invalidations.count(fake_window(3)), 0u);

  std::uint16_t generation = draw_metrics.font_generation[DEVICE_PRINTER];
  state.system.invalidations.clear();
  // Handle 99 belongs to none of the three views, which makes the call count as coming from the
  // frame: all three windows are refreshed. The stale layout also moves the printer's font
  // generation, not just the screen's picture.
  refresh_diagram_views(fake_window(99), REFRESH_FRAME | REFRESH_LAYOUT_STALE);  // the frame
  EXPECT_EQ(state.system.invalidations.size(), 3u);
  EXPECT_EQ(state.system.titles[fake_window(3)], "Segment 1:refined part");
  EXPECT_NE(draw_metrics.font_generation[DEVICE_PRINTER], generation);
}

TEST_F(RefreshTest, ANewScreenFontRemeasuresAndRenewsTheCaret) {
  refresh_view(fake_window(1), view, REFRESH_LAYOUT);
  // Taken after the first layout, so the later difference can come only from the font change; the
  // layout must then be current for the new generation.
  std::uint16_t generation = draw_metrics.font_generation[DEVICE_SCREEN];
  refresh_diagram_views(fake_window(1), REFRESH_SCREEN_FONT | REFRESH_FRAME);
  EXPECT_NE(draw_metrics.font_generation[DEVICE_SCREEN], generation);
  EXPECT_TRUE(is_layout_current(sample.top, DEVICE_SCREEN));
  EXPECT_NE(draw_metrics.bar_width[DEVICE_SCREEN], 0);
  EXPECT_EQ(state.system.caret_renewals, 1);
}

}  // namespace
}  // namespace zent

namespace zent {
namespace {

// At file level because the handler is a plain function without a context; the test empties it
// before installing the handler.
std::vector<std::uint32_t> modified_calls;
std::uint16_t record_modified(std::uint16_t value, std::uint16_t) {
  modified_calls.push_back(value);
  return 0;
}

TEST(RenumberTest, SegmentsCountPerLevelAndChangedLabelsLoseTheirLayout) {
  test::EditorBuffers buffers;
  ASSERT_TRUE(buffers.ok());
  using test::make_segment;
  Construct* a = make_segment("a", new_statement("x;"));
  Construct* b = make_segment("b", nullptr);
  Construct* inner = make_segment("inner", new_statement("y;"));
  Construct* c = make_segment("c", inner);
  Construct* loop = create_construct(nullptr, FACTORY_WHILE);
  ASSERT_NE(loop, nullptr);
  set_child(c, loop, ROLE_BODY);
  Construct* top = make_segment("top", link_list({a, b, loop}));
  // The tree was joined by hand from the leaves up, so the back links are set once it is complete.
  set_back_links(top, nullptr);

  modified_calls.clear();
  set_document_modified_handler(record_modified);
  EXPECT_EQ(renumber_segments(top, 0), 1);
  char buffer[kSegmentNameSize];
  EXPECT_STREQ(get_segment_label(buffer, true, a), "Segment 1");
  EXPECT_STREQ(get_segment_label(buffer, true, c), "Segment 3");  // inside the loop: same level
  EXPECT_STREQ(get_segment_label(buffer, true, inner), "Segment 3.1");
  EXPECT_EQ(modified_calls.size(), 5u) << "no printer layout: every segment tells the document";

  // Numbers that stay keep their layout; a segment whose label changed is laid out anew.
  for (Construct* s : {a, b, c}) segment_info(s)->font_ids[DEVICE_SCREEN] = 5;
  // Taking out the first segment moves b from 2 to 1 and c from 3 to 2. The 5 set above marks an
  // existing layout, and both must fall to 0.
  set_child(unlink_range(segment_body(top), a, a), top, ROLE_BODY);
  ASSERT_EQ(segment_body(top), b);
  renumber_segments(top, 0);
  EXPECT_STREQ(get_segment_label(buffer, true, b), "Segment 1");
  EXPECT_EQ(segment_info(b)->font_ids[DEVICE_SCREEN], 0);
  EXPECT_EQ(segment_info(c)->font_ids[DEVICE_SCREEN], 0);
  // Marked once more: a second renumbering leaves b at 1, so the mark has to survive.
  segment_info(b)->font_ids[DEVICE_SCREEN] = 5;
  renumber_segments(top, 0);
  EXPECT_EQ(segment_info(b)->font_ids[DEVICE_SCREEN], 5);
  set_document_modified_handler(nullptr);
  // This segment was taken out of the tree, so freeing the top does not reach it.
  free_construct_list(nullptr, a);
  free_construct_list(nullptr, top);
}

}  // namespace
}  // namespace zent
