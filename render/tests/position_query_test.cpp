// Tests of the positional queries: what is found is where it was painted, hit tests, the first visible construct, and refused layouts.
#include "render/position_query.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "render/colors.h"
#include "render/layout.h"
#include "render/layout_geometry.h"
#include "render/output_device.h"
#include "render/paint.h"
#include "render/tests/canvas_support.h"
#include "render/tests/sample_diagram_support.h"

namespace zent {
namespace {

using test::CanvasCall;
using test::EditorBuffers;
using test::RecordingCanvas;
using test::RenderStateGuard;
using test::SampleDiagram;

// A null construct means the query found nothing, and `at` carries a position only when a
// construct was found.
struct Found {
  Construct* construct;
  Point at;
};

// The members are built in the order guard, buffers, dc and destroyed in reverse, after TearDown.
// The guard is therefore the first to take hold of the render state and the last to let go, which
// matters because the tests change global switches without putting them back themselves.
class PositionQueryTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test lays out or paints without
  // usable buffers.
  void SetUp() override { ASSERT_TRUE(buffers.ok()); }
  // Hooks are global, so a hook set by one test would change the layouts of the next. TearDown
  // also runs after an ASSERT has ended the body early.
  void TearDown() override { set_layout_hooks(LayoutHooks{}); }

  // The three helpers below start from this query and add only what their own search needs. `stop`
  // is the top construct, and UnusableLayoutsAreRefused shows that a lookup without it finds
  // nothing.
  PositionQuery query(Construct* top) {
    PositionQuery q{};
    q.dc = &dc;
    q.stop = top;
    return q;
  }
  Found position_of(Construct* top, const Construct* target) {
    PositionQuery q = query(top);
    q.target = target;
    find_construct_position(top, 0, 0, &q);
    return Found{q.result, Point{q.result_x, q.result_y}};
  }
  Found hit(Construct* top, Point p) {
    PositionQuery q = query(top);
    q.point = p;
    hit_test_construct(top, 0, 0, &q);
    // The query must also hand back the point it was asked about, but only a hit promises that, so
    // a miss is not checked.
    if (q.result) {
      EXPECT_EQ(q.hit_point.x, p.x);
      EXPECT_EQ(q.hit_point.y, p.y);
    }
    return Found{q.result, Point{q.result_x, q.result_y}};
  }
  Found first_visible(Construct* top, FirstVisibleMode mode) {
    PositionQuery q = query(top);
    q.mode = mode;
    first_visible_construct(top, 0, 0, &q);
    return Found{q.result, Point{q.result_x, q.result_y}};
  }

  // Something that painting draws from the construct's top-left corner is there: its left
  // edge, its top line (from the corner or from behind a branch's bar), its fill, or a
  // text starting one inset in from its left edge inside its box.
  bool painted_at(Construct* top, const Construct* c, Point p) const {
    // Inset and bar width are taken for the current output device. `dc.calls` must hold the calls
    // of one painting only, which lay_out_and_paint sees to.
    int d = output_device;
    Rect r = construct_box_rect(top, c, p.x, p.y);
    std::int32_t inset = draw_metrics.text_inset[d].w, bw = draw_metrics.bar_width[d];
    for (const CanvasCall& call : dc.calls) {
      const Rect& k = call.rect;
      switch (call.op) {
        case CanvasCall::LINE:
          // For a LINE call the rectangle holds the two ends: left and top are the start, right
          // and bottom the end. The left edge is drawn upwards, from the bottom of the box to the
          // corner.
          if (k.left == p.x && k.top == r.bottom && k.right == p.x && k.bottom == p.y) return true;
          if ((k.left == p.x || k.left == p.x + bw) && k.top == p.y && k.right == r.right && k.bottom == p.y)
            return true;
          break;
        case CanvasCall::FILL:
          if (k.left == p.x && k.top == p.y && k.right == r.right && k.bottom == r.bottom) return true;
          break;
        case CanvasCall::TEXT:
          if (k.left == p.x + inset && k.top >= p.y && k.top < r.bottom) return true;
          break;
        default:
          break;
      }
    }
    return false;
  }

  static bool in_otherwise_slot(const Construct* c) {
    std::uint16_t role = 0;
    get_owner(c, &role);
    return role == ROLE_OTHERWISE;
  }
  // A list that its owner does not show: a branch in an otherwise slot shows neither its
  // condition nor its value, a kind without a picture shows none of its lists.
  bool in_hidden_list(Construct* top, const Construct* c) {
    // Climbs from the construct to the root and asks at each owner whether the list with this role
    // is among its shown places. One hidden list on the way is enough to hide everything below it,
    // however deep. The places are computed at 0, 0 because only their roles are read.
    for (const Construct* a = c; a;) {
      std::uint16_t role = 0;
      Construct* owner = get_owner(a, &role);
      if (!owner) return false;
      ChildListPlaces places = child_list_places(&dc, top, owner, 0, 0);
      bool shown = false;
      for (int i = 0; i < places.count; ++i) shown = shown || places.places[i].role == role;
      if (!shown) return true;
      a = owner;
    }
    return false;
  }

  static bool inside(const Construct* c, const Construct* owner) {
    // The climb starts at `c` itself, so a construct counts as inside itself.
    for (const Construct* a = c; a; a = get_owner(a, nullptr))
      if (a == owner) return true;
    return false;
  }

  // For every construct of the shown segment: the lookup finds it, painting drew it
  // there, and a hit one pixel inside its corner lands on it or on something inside it
  // with the same corner. Constructs in lists that are not shown (the bodies of
  // refinements among them) are not found.
  void check_found_where_painted(Construct* top) {
    for (Construct* c : test::constructs_in_document_order(top)) {
      if (c == top) continue;
      // The trace adds kind and line number to each failure in this pass, as one call checks a
      // whole diagram.
      SCOPED_TRACE(std::string(construct_kind_name(c->kind)) + " at line " + std::to_string(c->line));
      Found f = position_of(top, c);
      Construct* segment = get_enclosing_segment(c);
      // A construct without an enclosing segment is judged by its lists alone. One that belongs to
      // another segment is not part of this picture, even if its own owner would show it.
      if ((segment && segment != top) || in_hidden_list(top, c)) {
        EXPECT_EQ(f.construct, nullptr);
        continue;
      }
      // A fatal failure returns from this helper only, so the remaining constructs go unchecked,
      // but the calling test carries on.
      ASSERT_EQ(f.construct, c);
      EXPECT_TRUE(painted_at(top, c, f.at));
      Rect r = construct_box_rect(top, c, f.at.x, f.at.y);
      // The hit below goes one pixel in from the corner. In a box 1 pixel wide that is x + 1 ==
      // right, already outside, so such boxes are checked for lookup and painting only.
      if (r.right - r.left < 2 || r.bottom - r.top < 2) continue;
      // Hit tests pass over these branches in an otherwise slot and answer with an owner instead,
      // as WhatNavigationPassesOverIsNotHit shows. They are still checked for lookup and painting
      // above.
      bool passed_over = (c->kind == KIND_ON_CONDITION_BRANCH || c->kind == KIND_ON_SELECTOR_BRANCH) &&
                         in_otherwise_slot(c);
      if (passed_over) continue;
      Found h = hit(top, Point{f.at.x + 1, f.at.y + 1});
      ASSERT_NE(h.construct, nullptr);
      // A child may begin at the same corner as its owner, and then the hit lands on the child.
      // The two position checks after this keep that allowance narrow: a child that starts
      // elsewhere fails.
      EXPECT_TRUE(inside(h.construct, c)) << construct_kind_name(h.construct->kind);
      EXPECT_EQ(h.at.x, f.at.x);
      EXPECT_EQ(h.at.y, f.at.y);
    }
  }

  // Layout has to come before painting, and the recorded calls are cleared in between so that
  // painted_at sees what painting drew and nothing from measuring. The result is `top` when the
  // diagram was painted and null when its layout was refused.
  Construct* lay_out_and_paint(Construct* top) {
    layout_segment(&dc, top, top);
    dc.clear();
    return paint_diagram(&dc, top, top);
  }

  RenderStateGuard guard;
  EditorBuffers buffers;
  RecordingCanvas dc;
};

TEST_F(PositionQueryTest, EveryConstructIsFoundWherePaintingDrewIt) {
  struct Config {
    const char* name;
    bool vertical, line_numbers, segment_numbers;
  } configs[] = {
      {"horizontal if", false, false, false},
      {"vertical if", true, false, false},
      {"horizontal if with numbers", false, true, true},
      {"vertical if with numbers", true, true, true},
  };
  for (const Config& config : configs) {
    SCOPED_TRACE(config.name);
    // The switches are set before the diagram is laid out, so that layout, painting and the
    // queries all run under the same values.
    if_vertical = config.vertical;
    line_numbers_shown = config.line_numbers;
    segment_numbers_shown = config.segment_numbers;
    SampleDiagram s;
    ASSERT_EQ(lay_out_and_paint(s.top), s.top);
    check_found_where_painted(s.top);
  }
}

TEST_F(PositionQueryTest, KindsOfOtherEditionsAreFoundWherePainted) {
  // These numbers go to create_construct one by one, and the assertion names the number if no
  // construct comes back.
  const std::uint16_t commands[] = {3150, 3300, 3500, 3600, 3700, 3730, 3733, 3735, 3737, 3745, 3750,
                                    3770, 3775, 3880, 4320, 4330, 4340, 4350, 4930, 4940, 5000, 5300, 5400};
  for (bool vertical : {false, true}) {
    if_vertical = vertical;
    line_numbers_shown = true;
    Construct* top = create_construct(nullptr, FACTORY_SEGMENT);
    Construct* first = nullptr;
    Construct* last = nullptr;
    for (std::uint16_t command : commands) {
      Construct* c = create_construct(nullptr, command);
      ASSERT_NE(c, nullptr) << command;
      // Builds one sibling list through `next`, with `first` kept as the head that becomes the
      // body of the segment.
      if (last)
        last->next = c;
      else
        first = c;
      last = c;
    }
    set_child(first, top, ROLE_BODY);
    // The checks climb from constructs to their owners, so the back links are set once the list is
    // complete and attached, before anything is laid out.
    set_back_links(top, nullptr);
    std::uint16_t line = 0;
    // Numbers the constructs from 1 in document order, which gives each one its own line in the
    // failure trace.
    for (Construct* c : test::constructs_in_document_order(top)) c->line = ++line;
    ASSERT_EQ(lay_out_and_paint(top), top);
    check_found_where_painted(top);
    free_construct_list(nullptr, top);
  }
}

TEST_F(PositionQueryTest, HitTests) {
  SampleDiagram s;
  ASSERT_EQ(lay_out_and_paint(s.top), s.top);
  const std::int32_t bw = draw_metrics.bar_width[output_device];
  Point loop = position_of(s.top, s.while_construct).at;
  Point body = position_of(s.top, s.while_body).at;
  Point condition = position_of(s.top, s.if_condition).at;
  // The header text takes 40 pixels, so this point lies 43 below the top of the loop, 3 pixels
  // into the keyword row.
  Point header_row{loop.x + 3, loop.y + 40 + 3};  // on "while (" below the two-line header text
  Extent total = segment_info(s.top)->geometry[output_device].total;
  // A null `expected` stands for a miss. The bar case pairs an x halfway across the bar with a y
  // taken from the body, so it lies beside the body and must give the while, not the statement
  // next to it.
  struct Case {
    const char* name;
    Point point;
    Construct* expected;
  } cases[] = {
      {"a statement in the body of a while", Point{body.x + 2, body.y + 2}, s.while_body},
      {"the while's keyword row", header_row, s.while_construct},
      {"the bar left of the loop body", Point{loop.x + bw / 2, body.y + 2}, s.while_construct},
      {"the condition of an if", Point{condition.x + 2, condition.y + 2}, s.if_condition},
      {"the margin", Point{1, 1}, nullptr},
      {"right of the diagram", Point{total.w + 5, 20}, nullptr},
      {"below the diagram", Point{20, total.h + 5}, nullptr},
  };
  for (const Case& c : cases) {
    Found f = hit(s.top, c.point);
    EXPECT_EQ(f.construct, c.expected) << c.name;
  }
}

TEST_F(PositionQueryTest, FirstVisibleConstruct) {
  SampleDiagram s;
  ASSERT_EQ(lay_out_and_paint(s.top), s.top);
  Point loop = position_of(s.top, s.while_construct).at;
  Rect whole = construct_box_rect(s.top, s.while_construct, loop.x, loop.y);
  // The modes differ in what must meet the clip. With the clip starting at loop.x + 5 and one
  // pixel high, the top row of the while still crosses it, but its corner pixel at loop.x does
  // not, so ROW finds the while and PIXEL finds nothing. With BOX the enclosing function wins, as
  // its box reaches into the clip although its top is scrolled away.
  struct Case {
    const char* name;
    Rect clip;
    FirstVisibleMode mode;
    Construct* expected;
  } cases[] = {
      {"everything visible: the title comes first", Rect{0, 0, 5000, 5000}, FIRST_VISIBLE_PIXEL, s.title},
      {"scrolled to the while, its whole box", Rect{0, loop.y, 5000, 5000}, FIRST_VISIBLE_BOX, s.function},
      {"scrolled to the while, its top row", Rect{0, loop.y, 5000, 5000}, FIRST_VISIBLE_ROW, s.while_construct},
      {"one pixel row at the while's top, right of its corner", Rect{loop.x + 5, loop.y, 5000, loop.y + 1},
       FIRST_VISIBLE_ROW, s.while_construct},
      {"the same row by its corner pixel", Rect{loop.x + 5, loop.y, 5000, loop.y + 1}, FIRST_VISIBLE_PIXEL,
       nullptr},
      {"scrolled one pixel below the while's top", Rect{0, loop.y + 1, 5000, 5000}, FIRST_VISIBLE_BOX,
       s.function},
      {"a clip inside the while's body", Rect{whole.left + 1, whole.bottom - 2, whole.left + 2, whole.bottom - 1},
       FIRST_VISIBLE_BOX, s.function},
      {"nothing visible", Rect{-100, -100, -50, -50}, FIRST_VISIBLE_BOX, nullptr},
  };
  for (const Case& c : cases) {
    dc.clip = c.clip;
    Found f = first_visible(s.top, c.mode);
    EXPECT_EQ(f.construct, c.expected) << c.name;
    // The position reported with the construct must agree with a separate lookup of the same
    // construct.
    if (f.construct) {
      Found at = position_of(s.top, f.construct);
      EXPECT_EQ(f.at.x, at.at.x) << c.name;
      EXPECT_EQ(f.at.y, at.at.y) << c.name;
    }
  }
}

TEST_F(PositionQueryTest, UnusableLayoutsAreRefused) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, as the lambdas capture nothing and get the diagram as
    // their argument.
    void (*spoil)(Construct* top);
  } cases[] = {
      {"layout declared stale", [](Construct* top) { invalidate_segment_layout(top); }},
      {"font changed since", [](Construct*) { bump_font_generation(DEVICE_SCREEN); }},
      {"total at the worksheet bound",
       [](Construct* top) { segment_info(top)->geometry[DEVICE_SCREEN].total.h = kWorksheetLimit; }},
      {"overflowed width",
       [](Construct* top) { segment_info(top)->geometry[DEVICE_SCREEN].total.w = kExtentOverflow; }},
  };
  for (const Case& c : cases) {
    // Each case damages its layout, so each gets a new diagram that is laid out after the previous
    // damage, including the raised font generation.
    SampleDiagram s;
    ASSERT_EQ(lay_out_and_paint(s.top), s.top);
    Point p = position_of(s.top, s.while_body).at;
    // Shows that the hit works before the layout is spoiled, so the nulls below can only come from
    // the spoiling. The point is also taken beforehand, because a lookup afterwards gives no
    // position.
    ASSERT_NE(hit(s.top, Point{p.x + 2, p.y + 2}).construct, nullptr);
    c.spoil(s.top);
    EXPECT_EQ(position_of(s.top, s.while_body).construct, nullptr) << c.name;
    EXPECT_EQ(hit(s.top, Point{p.x + 2, p.y + 2}).construct, nullptr) << c.name;
    EXPECT_EQ(first_visible(s.top, FIRST_VISIBLE_BOX).construct, nullptr) << c.name;
    EXPECT_EQ(paint_diagram(&dc, s.top, s.top), nullptr) << c.name;
  }
  SampleDiagram s;
  ASSERT_EQ(lay_out_and_paint(s.top), s.top);
  PositionQuery q = query(nullptr);
  q.target = s.while_body;
  find_construct_position(s.top, 0, 0, &q);
  EXPECT_EQ(q.result, nullptr);
  // A null query has no result to check. The call only has to return.
  hit_test_construct(s.top, 0, 0, nullptr);
}

TEST_F(PositionQueryTest, HeaderTextOffsetIsItsMeasuredHeight) {
  SampleDiagram s;
  ASSERT_EQ(lay_out_and_paint(s.top), s.top);
  Point loop = position_of(s.top, s.while_construct).at;
  // The condition starts right under the header text, so its distance from the top of the while is
  // the height of that text.
  Found condition = position_of(s.top, get_child(s.while_construct, ROLE_CONDITION));
  // Two lines of header text: 2 * 16 + 3 + 5, more than one row of 24.
  EXPECT_EQ(condition.at.y, loop.y + 40);
}

TEST_F(PositionQueryTest, WhatNavigationPassesOverIsNotHit) {
  // A selector construct of another edition: its otherwise branch is passed over.
  Construct* top = create_construct(nullptr, FACTORY_SEGMENT);
  Construct* selector = create_construct(nullptr, 3750);
  set_child(selector, top, ROLE_BODY);
  set_back_links(top, nullptr);
  ASSERT_EQ(lay_out_and_paint(top), top);
  Construct* otherwise = get_child(selector, ROLE_OTHERWISE);
  Found f = position_of(top, otherwise);
  // The lookup does find the branch, which shows that it has a place in the picture. Only the hit
  // test passes over it and answers with the selector.
  ASSERT_EQ(f.construct, otherwise);
  EXPECT_EQ(hit(top, Point{f.at.x + 1, f.at.y + 1}).construct, selector);
  free_construct_list(nullptr, top);

  // A class that hides its empty trailing declarations: they are neither found nor hit.
  LayoutHooks hooks{};
  hooks.hide_empty_lists = [] { return true; };
  // The hooks must be in place before the layout below, since they decide which lists it leaves
  // out.
  set_layout_hooks(hooks);
  SampleDiagram s;
  ASSERT_EQ(lay_out_and_paint(s.top), s.top);
  Construct* trailing = get_child(s.class_construct, ROLE_TRAILING_DECLARATIONS);
  // The list exists in the tree, so the null from the lookup means hidden and not missing.
  ASSERT_NE(trailing, nullptr);
  EXPECT_EQ(position_of(s.top, trailing).construct, nullptr);
  Point c = position_of(s.top, s.class_construct).at;
  const LayoutBox& b = s.class_construct->layout[output_device];
  // Two pixels above the lower edge of the class box, near where its last list would have been.
  // With that list hidden the class itself is hit.
  Found bottom = hit(s.top, Point{c.x + 2, c.y + b.extent.h - 2});
  EXPECT_EQ(bottom.construct, s.class_construct);
}

}  // namespace
}  // namespace zent
