// The view ring: records, copies, links, closing a document's windows, installing a new
// tree and the ring's answers to the segment-body manager.
#include <gtest/gtest.h>

#include "core/formats/segment_bodies.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "editor/selection.h"
#include "editor/tests/view_support.h"
#include "editor/view_host.h"

namespace zent {
namespace {

using test::fake_window;
using test::make_segment;
using test::ViewState;

// prev and next agree all round the ring and it has `size` records.
void expect_consistent_ring(ViewWindow* start, int size) {
  // A fatal assertion in a helper leaves only the helper; the calling test runs on after it.
  ASSERT_NE(start, nullptr);
  int n = 0;
  ViewWindow* v = start;
  // The walk gives up after size + 1 records, so a ring that never leads back to start fails the
  // count instead of looping forever: with 3 expected, it stops at n = 4.
  do {
    EXPECT_EQ(v->next->prev, v);
    EXPECT_EQ(v->prev->next, v);
    v = v->next;
    ++n;
  } while (v != start && n <= size);
  EXPECT_EQ(n, size);
}

class RingTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test runs on a state that did not
  // come up.
  void SetUp() override { ASSERT_TRUE(state.ok()); }
  ViewState state;
};

TEST_F(RingTest, NewRecordsAreRingsOfOneAndInsertsComeBeforeTheMember) {
  ViewWindow* a = state.add_view(1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->next, a);
  EXPECT_EQ(a->prev, a);
  for (const Rect& r : a->highlight_rects) EXPECT_FALSE(is_rect_set(r));

  // Two fields with different fates: the scroll origin is taken over by a record made from a, the
  // pending refresh is not.
  a->window_org = {10, 20};
  a->needs_refresh = 1;
  ViewWindow* b = insert_new_view(fake_window(2), a, a);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->prev, b);
  EXPECT_EQ(b->next, a);
  EXPECT_EQ(b->window, fake_window(2));
  EXPECT_EQ(b->window_org.x, 10);
  EXPECT_EQ(b->needs_refresh, 0);
  // Inserting before a puts c at the end of the ring as seen from a, which now runs a, b, c. With
  // no record to copy from, only the links are checked.
  ViewWindow* c = insert_new_view(fake_window(3), a, nullptr);
  expect_consistent_ring(a, 3);
  EXPECT_EQ(b->next, c);

  EXPECT_EQ(find_view(a, nullptr, fake_window(3), nullptr), c);
  // Window 3 was found over the whole ring, but naming b as the second argument hides it: c lies
  // behind b.
  EXPECT_EQ(find_view(a, b, fake_window(3), nullptr), nullptr);
  EXPECT_EQ(find_view(a, nullptr, fake_window(9), nullptr), nullptr);

  // free_view answers with the record that followed the freed one, and with null once the ring is
  // empty, so a caller can go on from its result.
  EXPECT_EQ(free_view(b), c);
  expect_consistent_ring(a, 2);
  EXPECT_EQ(free_view(c), a);
  EXPECT_EQ(free_view(a), nullptr);
  EXPECT_EQ(view_ring(), nullptr);
  // The record is gone, and current_view outlives it; cleared, it cannot lead later code to freed
  // memory.
  current_view = nullptr;
}

TEST_F(RingTest, CopiesNeverShareARegionAndFreeingDeletesIt) {
  ViewWindow* a = state.add_view(1);
  a->text_region = state.system.make_region();
  ViewWindow* b = insert_new_view(fake_window(2), a, a);
  ASSERT_NE(b->text_region, nullptr);
  EXPECT_NE(b->text_region, a->text_region);
  EXPECT_EQ(state.system.live_regions, 2);
  // The count must stay at 2: one region deleted, one made. A leak of b's old region would give 3,
  // a shared region 1.
  copy_view_state(b, a);  // the copy's own region goes first
  EXPECT_EQ(state.system.live_regions, 2);
  // a->next is b, so copied links would have made b point at itself.
  EXPECT_EQ(b->next, a);  // links are not copied
  free_view(b);
  EXPECT_EQ(state.system.live_regions, 1);
}

TEST_F(RingTest, OtherSegmentIsFoundOnlyWhenAnotherWindowShowsOne) {
  Construct* inner = make_segment("inner", new_statement("x;"));
  Construct* top = make_segment("top", inner);
  ViewWindow* a = state.add_view(1, top);
  ViewWindow* b = state.add_view(2, top);
  EXPECT_EQ(find_view_of_other_segment(a), nullptr);
  set_view_segment(b, inner, 0);
  // The answer is the asking window's own segment, not the other window's: a shows top and gets
  // top, b shows inner and gets inner. Null, as above, means that no other window shows a
  // different one.
  EXPECT_EQ(find_view_of_other_segment(a), top);
  EXPECT_EQ(find_view_of_other_segment(b), inner);
  free_construct_list(nullptr, top);
}

TEST_F(RingTest, ClosingTheDocumentClearsEveryRecordAndDestroysTheOthersAfterTheWalk) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "keep windows" : "destroy windows");
    Construct* statement = new_statement("x;");
    Construct* top = make_segment("top", statement);
    set_diagram_root(top);
    ViewWindow* current = state.add_view(1, top);
    ViewWindow* other1 = state.add_view(2, top);
    ViewWindow* other2 = state.add_view(3, top);
    for (ViewWindow* v : {current, other1, other2}) {
      // Each record gets something of every kind that closing has to let go: pointers into the
      // tree, a region and a set rectangle.
      set_view_selection(v, statement, statement);
      v->search_hit = statement;
      v->text_region = state.system.make_region();
      v->highlight_rects[HIGHLIGHT_SCREEN] = Rect{1, 2, 3, 4};
    }
    std::uint32_t id = current->segment_id;
    ASSERT_NE(id, 0u);
    // The list of destroyed windows grows across the passes; the two from the first pass would
    // otherwise fail the check for none in the keep pass.
    state.system.destroyed.clear();

    close_diagram_views(top, keep);

    EXPECT_EQ(diagram_root(), nullptr);
    EXPECT_EQ(state.system.live_regions, 0);
    EXPECT_EQ(current_view, current);
    EXPECT_EQ(current->selection_first, nullptr);
    EXPECT_EQ(current->search_hit, nullptr);
    EXPECT_EQ(current->text_region, nullptr);
    EXPECT_FALSE(is_rect_set(current->highlight_rects[HIGHLIGHT_SCREEN]));
    EXPECT_EQ(current->shown_segment, nullptr);
    EXPECT_EQ(current->painted_segment, nullptr);
    // A kept window loses its segment pointer but not the id, by which a later tree can find the
    // matching segment again.
    EXPECT_EQ(current->segment_id, keep ? id : 0u);
    EXPECT_GE(state.system.invalidations[fake_window(1)], 1);
    if (keep) {
      expect_consistent_ring(current, 3);
      EXPECT_TRUE(state.system.destroyed.empty());
      EXPECT_EQ(other1->shown_segment, nullptr);
      EXPECT_EQ(other2->selection_first, nullptr);
      // The kept records are freed by hand so that both branches arrive below with a ring of one.
      free_view(other1);
      free_view(other2);
    } else {
      // other1 and other2 have left the ring in this branch, so their records are not read any
      // more.
      EXPECT_EQ(state.system.destroyed.size(), 2u);
      expect_consistent_ring(current, 1);
    }
    ASSERT_EQ(view_ring_size(current), 1);
    free_view(current);
    // The next pass expects its own first record to be the current one, so the freed one must not
    // stay there.
    current_view = nullptr;
  }
}

TEST_F(RingTest, ANewTreeKeepsTheSegmentOfTheSameIdElseShowsTheTop) {
  Construct* seven = make_segment("seven", new_statement("a;"));
  Construct* nine = make_segment("nine", new_statement("b;"));
  Construct* old_top = make_segment("old", link_list({seven, nine}));
  set_diagram_root(old_top);
  ViewWindow* a = state.add_view(1, seven);
  ViewWindow* b = state.add_view(2, nine);
  // Read before the close, while the old tree is still there to ask.
  std::uint32_t seven_id = segment_info(seven)->segment_id;

  // The new tree has a segment with seven's id only.
  Construct* copy = make_segment("seven again", new_statement("c;"));
  // Only a's remembered id now has a match in the new tree; b's, from nine, has none and falls
  // back to the top.
  segment_info(copy)->segment_id = seven_id;
  Construct* new_top = make_segment("new", copy);
  close_diagram_views(old_top, true);  // both windows stay and remember their ids
  EXPECT_EQ(a->segment_id, seven_id);
  // Numbering comes before showing because the window titles checked below carry the segment
  // number.
  set_segment_number(new_top, 1);
  renumber_segment(new_top);
  show_tree_in_views(new_top);

  EXPECT_EQ(diagram_root(), new_top);
  EXPECT_EQ(a->shown_segment, copy);
  EXPECT_EQ(b->shown_segment, new_top);
  EXPECT_EQ(state.system.titles[fake_window(2)], "Top:new");
  EXPECT_EQ(state.system.titles[fake_window(1)], "Segment 1:seven again");
  free_construct_list(nullptr, new_top);
}

TEST_F(RingTest, SetDiagramTreeReachesTheWindowsThroughTheFactory) {
  ViewWindow* a = state.add_view(1);
  Construct* tree = link_list({new_statement("a;"), new_statement("b;")});
  // A bare list gets a segment put around it, so the caller has to go on with the returned top and
  // free that, not tree.
  Construct* top = set_diagram_tree(fake_window(0), tree);
  ASSERT_NE(top, tree);
  EXPECT_EQ(top->kind, KIND_SEGMENT);
  EXPECT_EQ(a->shown_segment, top);
  EXPECT_EQ(diagram_root(), top);
  free_construct_list(nullptr, top);
}

TEST_F(RingTest, TheBodyManagerSeesWhatTheWindowsHold) {
  Construct* statement = new_statement("x;");
  Construct* inner = make_segment("inner", statement);
  Construct* top = make_segment("top", inner);
  set_diagram_root(top);
  ViewWindow* a = state.add_view(1, inner);
  set_view_selection(a, statement, statement);
  // The question covers everything below the construct asked about: top itself is not shown, but
  // inner inside it is.
  EXPECT_EQ(find_held_construct(top), inner);
  EXPECT_EQ(find_held_construct(statement), statement);
  clear_view_selection(a);
  EXPECT_EQ(find_held_construct(statement), nullptr);
  set_view_segment(a, top, 0);
  // Holding does not work downwards: a window showing top does not hold the inner segment within
  // it.
  EXPECT_EQ(find_held_construct(inner), nullptr);
  EXPECT_EQ(find_held_construct(top), top);
  free_construct_list(nullptr, top);
}

TEST_F(RingTest, ABodyReducedToItsSkeletonTakesTheSelectionAlong) {
  Construct* statement = new_statement("x;");
  Construct* inner = make_segment("inner", new_statement("y;"));
  Construct* top = make_segment("top", link_list({statement, inner}));
  set_diagram_root(top);
  ViewWindow* a = state.add_view(1, top);
  set_view_selection(a, statement, statement);
  a->search_hit = statement;
  // The statement is freed with the body's texts; the window lets go of it first.
  set_child(reduce_to_skeleton(segment_body(top), top), top, ROLE_BODY);
  EXPECT_EQ(a->selection_first, nullptr);
  EXPECT_EQ(a->search_hit, nullptr);
  // Only the body is replaced; the segment itself lives on, so the window may keep showing it.
  EXPECT_EQ(a->shown_segment, top);
  EXPECT_EQ(find_held_construct(top), top);
  free_construct_list(nullptr, top);
}

// The cut is made in the list itself, by setting the next link of one construct to null, so a walk
// along the list ends there until the link is mended.
TEST(ListCutTest, ThePrintedAreaEndsAfterItsLastConstructUntilPutBack) {
  Construct* a = new_statement("a;");
  Construct* b = new_statement("b;");
  Construct* c = new_statement("c;");
  Construct* list = link_list({a, b, c});
  cut_list_after(b, true);
  EXPECT_TRUE(list_cut_active());
  EXPECT_EQ(b->next, nullptr);
  cut_list_after(nullptr, true);  // a cut in force stays as it is
  cut_list_after(nullptr, false);  // back, and b stays remembered
  EXPECT_EQ(b->next, c);
  EXPECT_FALSE(list_cut_active());
  // Null with true relies on the remembered construct: it cuts after b again without b being
  // named.
  cut_list_after(nullptr, true);  // the same place again
  EXPECT_EQ(b->next, nullptr);
  cut_list_after(b, false);  // back, and forgotten
  EXPECT_EQ(b->next, c);
  // With nothing remembered, the same call has no place to cut and does nothing.
  cut_list_after(nullptr, true);
  EXPECT_FALSE(list_cut_active());
  cut_list_after(c, true);  // nothing after the last construct
  EXPECT_FALSE(list_cut_active());
  cut_list_after(c, false);
  cut_list_after(a, true);
  cut_list_after(b, false);  // naming another construct still mends a's link
  EXPECT_EQ(a->next, b);
  // The links must be whole by now: with the cut after a still in force, freeing along next would
  // end at a and leave b and c behind.
  free_construct_list(nullptr, list);
}

}  // namespace
}  // namespace zent
