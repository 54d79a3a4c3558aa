// Lines related to a source line: each relation on a small tree with an if whose then-list is
// a placeholder, an on-condition with an otherwise branch, a loop whose condition shares its
// line, and a nested segment; and the bodies read for the question going back to the file.
#include "editor/related_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/formats/segment_bodies.h"
#include "editor/selection.h"
#include "editor/tests/edit_tree_support.h"
#include "editor/tests/line_search_on_file.h"
#include "editor/tests/navigation_test_trees.h"
#include "editor/tests/view_support.h"

namespace zent {
namespace {

using test::at;
using test::list;
using test::node;
using test::placeholder;
using test::stmt;
using test::titled;

// top (1): a 2; if 3 (x 3 | then: placeholder | else: e 5); on 6 (branch 7: q1 7, z1 8;
// otherwise 9: q2 9, z2 10); while 11 (y 11 | c 12); segment sub 13 (g 14, g2 15); h 16.
Construct* related_tree() {
  Construct* iff = at(node(KIND_IF, {{ROLE_CONDITION, stmt("x", 3)},
                                      {ROLE_THEN, placeholder(KIND_IF, ROLE_THEN)},
                                      {ROLE_ELSE, stmt("e", 5)}}),
                      3);
  Construct* br1 = at(node(KIND_ON_CONDITION_BRANCH, {{ROLE_CONDITION, stmt("q1", 7)}, {ROLE_BRANCH_BODY, stmt("z1", 8)}}), 7);
  Construct* br2 = at(node(KIND_ON_CONDITION_BRANCH, {{ROLE_CONDITION, stmt("q2", 9)}, {ROLE_BRANCH_BODY, stmt("z2", 10)}}), 9);
  Construct* oc = at(node(KIND_ON_CONDITION, {{ROLE_BRANCHES, br1}, {ROLE_OTHERWISE, br2}}), 6);
  Construct* loop = at(node(KIND_WHILE, {{ROLE_CONDITION, stmt("y", 11)}, {ROLE_BODY, stmt("c", 12)}}), 11);
  Construct* sub = titled("sub", 13, list({stmt("g", 14), stmt("g2", 15)}));
  Construct* top = titled("top", 1, list({stmt("a", 2), iff, oc, loop, sub, stmt("h", 16)}));
  if (top) set_back_links(top, nullptr);
  return top;
}

class RelatedLineTest : public ::testing::Test {
 protected:
  ~RelatedLineTest() override {
    test::free_shown_diagram();
    file.reset();
  }
  void show(Construct* top) {
    set_diagram_root(top);
    view = state.add_view(1, top);
  }
  // Nested segments whose body is in memory.
  long loaded_segments() {
    const std::vector<Construct*> all = test::all_constructs(diagram_root());
    return std::count_if(all.begin(), all.end(), [](const Construct* c) {
      return c->kind == KIND_SEGMENT && c != diagram_root() && (segment_flags(c) & SEGMENT_BODY_LOADED);
    });
  }

  test::ViewState state;
  std::unique_ptr<test::OnFileDiagram> file;
  ViewWindow* view = nullptr;
};

TEST_F(RelatedLineTest, EveryRelationFindsItsConstruct) {
  show(related_tree());
  ASSERT_TRUE(view);
  struct Case {
    int relation;
    std::uint32_t line;
    std::uint32_t expected;
  } cases[] = {
      // 1: the construct of the line; a line between constructs takes the one before it.
      {1, 2, 2}, {1, 12, 12}, {1, 4, 3}, {1, 14, 14},
      // 2: the next of its list; none at a list's end (line 11 is the loop's condition).
      {2, 2, 3}, {2, 3, 0}, {2, 11, 0}, {2, 14, 15}, {2, 16, 0},
      // 3: on in navigation order: past the then-placeholder, past the otherwise branch and
      // its condition; none at the segment's end.
      {3, 3, 5}, {3, 8, 10}, {3, 5, 6}, {3, 16, 0},
      // 4: the previous of its list; none for the first of a list.
      {4, 3, 0}, {4, 2, 0}, {4, 6, 3}, {4, 16, 13}, {4, 15, 14}, {4, 14, 0},
      // 5: back in navigation order, the placeholder and the passed-over branch skipped.
      {5, 5, 3}, {5, 10, 8}, {5, 6, 5},
      // 6: the owner, climbing past the otherwise branch.
      {6, 10, 6}, {6, 8, 7}, {6, 12, 11}, {6, 11, 11}, {6, 5, 3}, {6, 14, 13},
      // 7: also past owners on the construct's own line.
      {7, 11, 1}, {7, 12, 11}, {7, 3, 1}, {7, 10, 6}, {7, 8, 7},
      // Unknown relations and lines outside the diagram.
      {0, 2, 0}, {8, 2, 0}, {-1, 2, 0}, {1, 0, 0}, {1, 40000, 0},
  };
  for (const Case& k : cases)
    EXPECT_EQ(find_related_line(k.relation, k.line), k.expected) << k.relation << " of line " << k.line;
}

TEST_F(RelatedLineTest, TheWindowKeepsItsSelectionAndNoRecordIsLeftOver) {
  show(related_tree());
  ASSERT_TRUE(view);
  Construct* a = segment_body(diagram_root());
  set_view_selection(view, a, a);
  view->caret = view->anchor = TextPosition{1, 0};
  EXPECT_EQ(find_related_line(6, 14), 13u);
  EXPECT_EQ(current_view, view);
  EXPECT_EQ(view_ring_size(view), 1);
  EXPECT_EQ(view->shown_segment, diagram_root());
  EXPECT_EQ(view->selection_first, a);
  EXPECT_EQ(view->caret.column, 1);
  EXPECT_EQ(find_related_line(1, 2), 2u);
  ViewWindow* saved = current_view;
  current_view = nullptr;
  EXPECT_EQ(find_related_line(1, 2), 0u);  // no window, no document to ask
  current_view = saved;
}

TEST_F(RelatedLineTest, BodiesReadForTheQuestionGoBackToTheFile) {
  file = std::make_unique<test::OnFileDiagram>(related_tree());
  ASSERT_NE(file->root(), nullptr);
  show(file->root());
  ASSERT_TRUE(view);
  EXPECT_EQ(loaded_segments(), 0);
  EXPECT_EQ(find_related_line(2, 14), 15u);
  EXPECT_EQ(loaded_segments(), 0);
  EXPECT_EQ(find_related_line(6, 15), 13u);
  EXPECT_EQ(loaded_segments(), 0);
  EXPECT_EQ(view->shown_segment, diagram_root());
  // A body the window shows stays.
  Construct* sub = nullptr;
  for (Construct* c : test::all_constructs(diagram_root()))
    if (c->kind == KIND_SEGMENT && c != diagram_root()) sub = c;
  ASSERT_TRUE(sub);
  ASSERT_EQ(set_view_segment(view, sub, VIEW_SEGMENT_CLEAR_SELECTION), 1);
  EXPECT_EQ(find_related_line(3, 2), 3u);
  EXPECT_TRUE(segment_flags(sub) & SEGMENT_BODY_LOADED);
}

}  // namespace
}  // namespace zent
