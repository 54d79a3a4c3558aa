// Tests of the distribute pass: shares of spare height, column widths, the slack mark and the branch splits of an if.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/model/copy_free.h"
#include "core/platform/helpers.h"
#include "core/model/work_buffers.h"
#include "render/colors.h"
#include "render/keywords.h"
#include "render/layout.h"
#include "render/output_device.h"
#include "render/tests/canvas_support.h"
#include "render/tests/layout_support.h"

namespace zent {
namespace {

using test::FixedPitchMeasurer;
using test::RenderStateGuard;
using test::node;
using test::same;
using test::segment;
using test::stmt;

// Sets a measured box by hand: extent, part A, part B.
void box(Construct* c, Extent extent, Extent a, Extent b) {
  LayoutBox& lb = c->layout[DEVICE_SCREEN];
  lb.extent = extent;
  lb.part_a = a;
  lb.part_b = b;
}

// A statement as the measure pass leaves it: its text box of the given size.
Construct* text_box(std::uint16_t w, std::uint16_t h) {
  Construct* c = stmt("s");
  box(c, {w, h}, {w, h}, {w, h});
  return c;
}

std::string show(Extent e) { return "(" + std::to_string(e.w) + ", " + std::to_string(e.h) + ")"; }

// Row height 24, bar width 24, average width 7; keywords 7n + 8 wide. The keyword list
// comes from the program's texts.
class DistributeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_keywords_ = keyword_table;
    keyword_table = load_string_list(kFirstKeywordId, kKeywordCount);
    install_keyword_support();
    compute_device_metrics(&dc);
  }
  void TearDown() override {
    free_keyword_extents();
    free_construct_list(nullptr, tree);
    free_string_list(keyword_table, kKeywordCount);
    keyword_table = saved_keywords_;
  }
  // The list becomes the body of a segment (for back links and freeing).
  Construct* hold(Construct* list) {
    tree = segment(nullptr, list);
    return list;
  }

  RenderStateGuard guard;
  FixedPitchMeasurer dc;
  Construct* tree = nullptr;
  char** saved_keywords_ = nullptr;
};

TEST_F(DistributeTest, SpareHeightIsSharedInProportion) {
  struct Case {
    std::vector<std::uint16_t> heights;
    std::uint16_t target;
    std::vector<std::uint16_t> expected;
  } cases[] = {
      {{10, 20, 30}, 66, {11, 22, 33}},  // 1, 2, 3 of the 6, rounded up, the last takes the rest
      {{10, 20, 30}, 60, {10, 20, 30}},  // nothing to share
      {{24, 24}, 40, {24, 24}},          // a column lower than its contents shrinks nothing
      {{0, 30}, 40, {0, 40}},
      {{30, 0, 0}, 40, {40, 0, 0}},      // nothing left to share among constructs of height 0
      {{7, 7, 7}, 31, {11, 10, 10}},
  };
  for (const Case& c : cases) {
    free_construct_list(nullptr, tree);
    Construct* first = nullptr;
    Construct* last = nullptr;
    for (std::uint16_t h : c.heights) {
      Construct* s = text_box(35, h);
      if (last) last->next = s; else first = s;
      last = s;
    }
    hold(first);
    distribute_layout(&dc, tree, first, 35, c.target);
    std::vector<std::uint16_t> got;
    for (Construct* s = first; s; s = s->next) {
      got.push_back(s->layout[DEVICE_SCREEN].extent.h);
      EXPECT_EQ(s->layout[DEVICE_SCREEN].extent.w, 35);
    }
    EXPECT_EQ(got, c.expected) << "into " << c.target;
  }
}

TEST_F(DistributeTest, ListOfHeightZeroIsLeftAlone) {
  Construct* a = hold(text_box(35, 0));
  a->next = text_box(20, 0);
  distribute_layout(&dc, tree, a, 100, 50);
  EXPECT_TRUE(same(a->layout[DEVICE_SCREEN].extent, Extent{35, 0}));
  EXPECT_TRUE(same(a->next->layout[DEVICE_SCREEN].extent, Extent{20, 0}));
}

TEST_F(DistributeTest, SlackMarkIsAddedOnce) {
  // A statement that sets the width of its column keeps part A = part B; a narrower one
  // gets one more in part A and nothing in part B.
  struct Case {
    std::uint16_t column;
    Extent part_a;
  } cases[] = {{35, {35, 24}}, {60, {36, 24}}};
  for (const Case& c : cases) {
    free_construct_list(nullptr, tree);
    Construct* s = hold(text_box(35, 24));
    distribute_layout(&dc, tree, s, c.column, 24);
    EXPECT_TRUE(same(s->layout[DEVICE_SCREEN].part_a, c.part_a)) << show(s->layout[DEVICE_SCREEN].part_a);
    EXPECT_TRUE(same(s->layout[DEVICE_SCREEN].part_b, Extent{35, 24}));
  }

  // A loop in a wider column: the mark goes on its head part and into its condition once.
  free_construct_list(nullptr, tree);
  Construct* cond = text_box(21, 24);
  Construct* body = text_box(35, 24);
  Construct* loop = hold(node(KIND_WHILE, {{ROLE_CONDITION, cond}, {ROLE_BODY, body}}));
  set_back_links(tree, nullptr);
  box(loop, {92, 48}, {35, 24}, {21, 24});
  distribute_layout(&dc, tree, loop, 100, 48);
  EXPECT_TRUE(same(loop->layout[DEVICE_SCREEN].part_b, Extent{22, 24})) << show(loop->layout[DEVICE_SCREEN].part_b);
  EXPECT_TRUE(same(loop->layout[DEVICE_SCREEN].part_a, Extent{76, 24}));
  EXPECT_TRUE(same(cond->layout[DEVICE_SCREEN].extent, Extent{22, 24}));
  EXPECT_TRUE(same(body->layout[DEVICE_SCREEN].extent, Extent{76, 24}));
}

TEST_F(DistributeTest, HorizontalIfSplitsItsWidthByTheBranches) {
  Construct* then_s = text_box(40, 24);
  Construct* else_s = text_box(60, 24);
  Construct* decision =
      hold(node(KIND_IF, {{ROLE_CONDITION, text_box(21, 24)}, {ROLE_THEN, then_s}, {ROLE_ELSE, else_s}}));
  set_back_links(tree, nullptr);
  box(decision, {200, 72}, {40, 24}, {21, 24});
  distribute_layout(&dc, tree, decision, 200, 72);
  // 40 + 100 * 40 / 100 for the then branch, the rest for the else branch.
  EXPECT_EQ(then_s->layout[DEVICE_SCREEN].extent.w, 80);
  EXPECT_EQ(else_s->layout[DEVICE_SCREEN].extent.w, 120);
  EXPECT_TRUE(same(decision->layout[DEVICE_SCREEN].part_a, Extent{80, 24}));
}

TEST_F(DistributeTest, VerticalIfSharesExtraHeightBetweenItsBranches) {
  if_vertical = true;
  struct Case {
    bool branches;
    std::uint16_t natural, target;
    std::uint16_t then_h, else_h;
  } cases[] = {
      // then 24, else 48: the else gets 48 * 30 / 72, then the then 24 * 30 / (24 + 68).
      {true, 144, 174, 31, 68},
      {true, 144, 144, 24, 48},
      // Both branches absent, both of height 0: nothing to share and nothing to divide by.
      {false, 72, 100, 0, 0},
  };
  for (const Case& c : cases) {
    free_construct_list(nullptr, tree);
    Construct* then_s = c.branches ? text_box(35, 24) : nullptr;
    Construct* else_s = c.branches ? text_box(35, 48) : nullptr;
    Construct* decision =
        hold(node(KIND_IF, {{ROLE_CONDITION, text_box(21, 24)}, {ROLE_THEN, then_s}, {ROLE_ELSE, else_s}}));
    set_back_links(tree, nullptr);
    box(decision, {80, c.natural}, {56, c.branches ? std::uint16_t{24} : std::uint16_t{0}}, {21, 24});
    distribute_layout(&dc, tree, decision, 80, c.target);
    EXPECT_TRUE(same(decision->layout[DEVICE_SCREEN].extent, Extent{80, c.target}));
    EXPECT_EQ(decision->layout[DEVICE_SCREEN].part_a.h, c.then_h);
    if (then_s) {
      EXPECT_TRUE(same(then_s->layout[DEVICE_SCREEN].extent, Extent{56, c.then_h}));
    }
    if (else_s) {
      EXPECT_TRUE(same(else_s->layout[DEVICE_SCREEN].extent, Extent{56, c.else_h}));
    }
  }
}

TEST_F(DistributeTest, WholeSegmentFillsItsColumns) {
  // Measured and distributed by layout: every construct of a list gets the list's width,
  // the loop's body its column, and the narrower statements are marked.
  Construct* narrow = stmt("a");
  Construct* wide = stmt("abcdefghijkl");
  Construct* inner = stmt("b");
  Construct* loop = node(KIND_WHILE, {{ROLE_CONDITION, stmt("x")}, {ROLE_BODY, inner}});
  narrow->next = wide;
  wide->next = loop;
  tree = segment(stmt("t"), narrow);
  layout_segment(&dc, tree, tree);
  // "abcdefghijkl" is 84 + 14 wide and sets the column.
  for (Construct* c = narrow; c; c = c->next) EXPECT_EQ(c->layout[DEVICE_SCREEN].extent.w, 98);
  EXPECT_TRUE(same(wide->layout[DEVICE_SCREEN].part_a, wide->layout[DEVICE_SCREEN].part_b));
  EXPECT_EQ(narrow->layout[DEVICE_SCREEN].part_a.w, narrow->layout[DEVICE_SCREEN].part_b.w + 1);
  EXPECT_TRUE(same(inner->layout[DEVICE_SCREEN].extent, Extent{74, 24}));
  EXPECT_EQ(max_list_width(narrow, 0), 98);
  EXPECT_EQ(max_list_width(narrow, 200), 200);
  EXPECT_EQ(max_list_width(nullptr, 7), 7);
}

TEST_F(DistributeTest, SwitchCasesShareTheColumn) {
  Construct* case1 = node(KIND_CASE, {{ROLE_HEADER, stmt("1")}, {ROLE_BRANCH_BODY, node(KIND_BREAK)}});
  Construct* dflt = node(KIND_DEFAULT, {{ROLE_BRANCH_BODY, stmt("abcdefghijklmnop")}});
  case1->next = dflt;
  Construct* sw = node(KIND_SWITCH, {{ROLE_HEADER, stmt("v")}, {ROLE_BRANCHES, case1}});
  tree = segment(stmt("t"), sw);
  layout_segment(&dc, tree, tree);
  // The default's body (112 + 14 wide) sets the width of the case column: 24 + 126.
  EXPECT_EQ(sw->layout[DEVICE_SCREEN].extent.w, 174);
  EXPECT_EQ(case1->layout[DEVICE_SCREEN].extent.w, 150);
  EXPECT_EQ(dflt->layout[DEVICE_SCREEN].extent.w, 150);
  EXPECT_EQ(get_child(case1, ROLE_BRANCH_BODY)->layout[DEVICE_SCREEN].extent.w, 126);
  EXPECT_TRUE(same(dflt->layout[DEVICE_SCREEN].part_b, Extent{64, 24})) << "a default's head gets no mark";
}

}  // namespace
}  // namespace zent
