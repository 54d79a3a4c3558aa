// The mouse modes' rules without a window: coordinates, the sibling search of a drag on the
// laid-out sample diagram, drag thresholds, the picking buttons, cursor names and prompts,
// auto-scroll arithmetic and the selection a press leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "editor/drop_rules.h"
#include "editor/edit_commands.h"
#include "editor/mouse_modes.h"
#include "editor/selection.h"
#include "editor/tests/view_support.h"
#include "editor/view_host.h"
#include "render/layout.h"
#include "render/output_device.h"

namespace zent {
namespace {

using test::ViewState;

// Everything but the four mapping pairs is zero or null from the `{}`, so a view built here suits
// only calls that read the mapping and need no window or segment.
ViewWindow mapped_view(ViewPair window_org, ViewPair window_ext, ViewPair viewport_org,
                       ViewPair viewport_ext) {
  ViewWindow v{};
  v.window_org = window_org;
  v.window_ext = window_ext;
  v.viewport_org = viewport_org;
  v.viewport_ext = viewport_ext;
  return v;
}

// The conversion each row expects is diagram = (client - viewport_org) * window_ext / viewport_ext
// + window_org, per axis. For twice the logical size, x is 10 * 800 / 400 = 20; for the moved
// viewport, x is (5 - 5) * 400 / 400 + 100 = 100.
TEST(MouseCoordinatesTest, ClientAndDiagramPointsConvertByTheMapping) {
  struct Case {
    const char* name;
    ViewWindow view;
    Point client;
    Point diagram;
  } cases[] = {
      {"identity", mapped_view({0, 0}, {400, 300}, {0, 0}, {400, 300}), {10, 20}, {10, 20}},
      {"scrolled", mapped_view({120, 64}, {400, 300}, {0, 0}, {400, 300}), {10, 20}, {130, 84}},
      {"negative origin of a centred segment", mapped_view({-50, -8}, {400, 300}, {0, 0}, {400, 300}),
       {0, 0}, {-50, -8}},
      {"twice the logical size", mapped_view({0, 0}, {800, 600}, {0, 0}, {400, 300}), {10, 15}, {20, 30}},
      {"moved viewport", mapped_view({100, 0}, {400, 300}, {5, 7}, {400, 300}), {5, 7}, {100, 0}},
  };
  // Each row is checked both ways, so its numbers must convert without a rounding loss, or the way
  // back would miss the client point.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Point d = client_to_diagram(&c.view, c.client);
    EXPECT_EQ(d.x, c.diagram.x);
    EXPECT_EQ(d.y, c.diagram.y);
    Point back = diagram_to_client(&c.view, c.diagram);
    EXPECT_EQ(back.x, c.client.x);
    EXPECT_EQ(back.y, c.client.y);
  }
  // The window extent is the divisor on the way back to client coordinates, and here its x part is
  // 0. Both directions must then give {0, 0} for the whole point, although the y extent is usable
  // and the origin is 30.
  ViewWindow empty = mapped_view({30, 30}, {0, 300}, {0, 0}, {400, 300});
  Point none = client_to_diagram(&empty, Point{5, 5});
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
  none = diagram_to_client(&empty, Point{5, 5});
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
  // A null view is accepted and gives the same zero result.
  EXPECT_EQ(client_to_diagram(nullptr, Point{5, 5}).x, 0);
}

// The sample diagram laid out on the recording canvas of a view state.
class LaidOutSample : public ::testing::Test {
 protected:
  // The order matters: the construct positions that record() and inside() ask for exist only after
  // layout_segment has run, and the last assertion stops a test from working on stale ones. Equal
  // window and viewport extents give the view a scale of 1.
  void SetUp() override {
    ASSERT_TRUE(state.ok());
    ASSERT_NE(sample.top, nullptr);
    set_diagram_root(sample.top);
    view = state.add_view(1, sample.top);
    view->window_ext = view->viewport_ext = {400, 300};
    layout_segment(dc(), sample.top, sample.top);
    ASSERT_TRUE(is_layout_current(sample.top, DEVICE_SCREEN));
  }
  // The diagram root is global and points into `sample`, which is destroyed after TearDown, so it
  // must be cleared here or it would dangle into the next test.
  void TearDown() override { set_diagram_root(nullptr); }

  Canvas* dc() { return &state.system.canvas; }
  // Pairs a construct with its laid-out position, as a mouse hit would. The hit point stays {0, 0}
  // where a test depends on the construct and its position alone.
  HitRecord record(Construct* c, Point hit = {0, 0}) {
    return HitRecord{c, get_construct_position(dc(), sample.top, c), hit};
  }
  // A point inside the construct's box, `dy` below its top.
  Point inside(Construct* c, std::int32_t dy = 2) {
    // The 3 to the right keeps the point off the box's left edge. `dy` is not limited to the box:
    // the drag test passes height + 5 to get a point below it.
    Point at = get_construct_position(dc(), sample.top, c);
    return Point{at.x + 3, at.y + dy};
  }

  // Members are destroyed in reverse order, so the diagram goes before the view state whose canvas
  // it was laid out on.
  ViewState state;
  test::SampleDiagram sample;
  ViewWindow* view = nullptr;
};

// find_sibling_at takes the construct where the drag began and a diagram point, and answers with a
// construct of that same list, chosen by vertical position. A point in a nested list therefore
// yields the outer construct that spans the row, and a point above the list yields null.
TEST_F(LaidOutSample, DragSelectingFindsTheSiblingInTheRowUnderThePointer) {
  Construct* body_last = last_in_list(sample.two_lines);
  Point below_body = inside(body_last, get_construct_extent(body_last).h + 5);
  // The x is pushed 2000 to the right while y stays in the while's row, to show that the column
  // plays no part.
  Point far_right_of_while = inside(sample.while_construct);
  far_right_of_while.x += 2000;
  struct Case {
    const char* name;
    Construct* from;
    Point point;
    Construct* expected;
  } cases[] = {
      {"inside the construct itself", sample.two_lines, inside(sample.two_lines), sample.two_lines},
      {"a successor's row", sample.two_lines, inside(sample.while_construct), sample.while_construct},
      {"the row counts, not the column", sample.two_lines, far_right_of_while, sample.while_construct},
      {"below the end of the list: the last", sample.two_lines, below_body, body_last},
      {"a predecessor's row", sample.block, inside(sample.if_construct), sample.if_construct},
      {"a row inside a nested list still belongs to the outer construct", sample.two_lines,
       inside(sample.while_body), sample.while_construct},
      {"above the list: the owner is not a sibling", sample.two_lines,
       Point{inside(sample.two_lines).x, get_construct_position(dc(), sample.top, sample.two_lines).y - 3},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HitRecord r = find_sibling_at(dc(), sample.top, record(c.from), c.point);
    EXPECT_EQ(r.construct, c.expected);
    // The position is compared only when a sibling is expected; a null result has no construct to
    // ask for.
    if (c.expected) {
      Point at = get_construct_position(dc(), sample.top, c.expected);
      EXPECT_EQ(r.position.y, at.y) << "the position of the found construct";
    }
  }
  // An empty record names no starting construct, so there is no list to search and the result is
  // null.
  EXPECT_EQ(find_sibling_at(dc(), sample.top, HitRecord{}, Point{1, 1}).construct, nullptr);
}

TEST_F(LaidOutSample, ThePickedPlaceOnTheLaidOutDiagramTakesOnlyWhatFits) {
  // A case picked over the if's then statement: the if's list refuses it, as do its owners;
  // over the switch's first case it goes after it.
  Construct* new_case = create_construct(nullptr, FACTORY_CASE);
  ASSERT_NE(new_case, nullptr);
  // First and last are the same construct, which makes a range of one.
  ConstructRange pending{new_case, new_case, nullptr, 0};
  struct Case {
    const char* name;
    Construct* under;
    bool after;
    bool accepted;
  } cases[] = {
      {"after the first case", sample.first_case, true, true},
      {"before the first case", sample.first_case, false, true},
      {"after the then statement of the if", get_child(sample.if_construct, ROLE_THEN), true, false},
      {"after the while", sample.while_construct, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint16_t role = 0;
    // The placing works in two steps: target_for_element turns the construct under the pointer and
    // the before/after choice into an anchor and a role, then can_drop_range_at judges that pair.
    // `role` is an output, reset for each row so that none sees the value of the row before.
    Construct* anchor = target_for_element(sample.top, c.under, &pending, &role, c.after, 4500);
    EXPECT_EQ(can_drop_range_at(new_case, new_case, anchor, role), c.accepted);
  }
  // The new case was only asked about and never linked into the sample, so the test still owns it
  // and must free it.
  free_construct_list(nullptr, new_case);
}

// Covers the two steps of a press: select_press_range orders the range and stores it, then
// finish_press_selection sets the direction, caret and anchor. In both, the first construct is
// where the press began and the second is where it ended.
TEST_F(LaidOutSample, APressSelectsInListOrderAndPutsTheCaretAtTheClick) {
  // The end before the anchor: first = end.
  EXPECT_TRUE(select_press_range(view, sample.for_construct, sample.while_construct));
  EXPECT_EQ(view->selection_first, sample.while_construct);
  EXPECT_EQ(view->selection_last, sample.for_construct);
  EXPECT_EQ(view->caret.line, -1);
  // Constructs of different lists change nothing.
  EXPECT_FALSE(select_press_range(view, sample.while_body, sample.for_construct));
  // A refused range must leave the earlier selection as it was, not half replaced.
  EXPECT_EQ(view->selection_first, sample.while_construct);
  // The direction of a range follows where the end lies.
  finish_press_selection(view, dc(), record(sample.for_construct), record(sample.while_construct));
  EXPECT_EQ(view->selection_direction, SELECT_EXTENDED_BACK);
  EXPECT_EQ(view->caret.line, 0);
  finish_press_selection(view, dc(), record(sample.while_construct), record(sample.for_construct));
  EXPECT_EQ(view->selection_direction, SELECT_EXTENDED_FORWARD);

  // A click on the second line of a two-line statement, after its fourth character.
  ASSERT_TRUE(select_press_range(view, sample.two_lines, sample.two_lines));
  Point at = get_construct_position(dc(), sample.top, sample.two_lines);
  Point click{at.x + get_column_x(dc(), sample.two_lines, 1, 4) + 1,
              at.y + get_line_y(dc(), sample.two_lines, 1, sample.top) + 2};
  HitRecord hit{sample.two_lines, at, click};
  finish_press_selection(view, dc(), hit, hit);
  // The same record serves as start and end, so the selection is single and the anchor falls
  // together with the caret.
  EXPECT_EQ(view->selection_direction, SELECT_SINGLE);
  EXPECT_EQ(view->caret.line, 1);
  EXPECT_EQ(view->caret.column, 4);
  EXPECT_EQ(view->anchor.line, 1);
  EXPECT_EQ(view->anchor.column, 4);
  // Far below the text: its last line.
  hit.hit.y = at.y + 500;
  // A y beyond the text is limited to the last line, here 1, so the caret cannot point past the
  // statement.
  finish_press_selection(view, dc(), hit, hit);
  EXPECT_EQ(view->caret.line, 1);

  // Nothing hit clears the selection.
  EXPECT_FALSE(select_press_range(view, nullptr, nullptr));
  // Unlike a range across two lists, a null range returns false and also drops the selection.
  EXPECT_EQ(view->selection_first, nullptr);
}

// Each threshold is the larger of half the double-click box and a text measure: across max(4 / 2,
// 16) = 16, down max(4 / 2, 7) = 7. With a 40 x 30 box the halves win, giving 20 and 15.
TEST(DragThresholdTest, APressInsideTheSelectionDragsOnlyBeyondTheThresholds) {
  // Double-click box 4 x 4, rows 16 high, characters 7 wide: 16 across, 7 down.
  DragThresholds t = drag_thresholds(4, 4, 16, 7);
  EXPECT_EQ(t.dx, 16);
  EXPECT_EQ(t.dy, 7);
  EXPECT_EQ(drag_thresholds(40, 30, 16, 7).dx, 20);
  EXPECT_EQ(drag_thresholds(40, 30, 16, 7).dy, 15);
  Point press{100, 100};
  struct Case {
    Point now;
    bool started;
  } cases[] = {
      {{102, 100}, false}, {{100, 102}, false}, {{98, 98}, false},
      {{116, 100}, false}, {{117, 100}, true},  {{83, 100}, true},
      {{100, 107}, false}, {{100, 108}, true},  {{100, 92}, true},
  };
  // The move must exceed the threshold, in either direction and on either axis alone: 116 is
  // exactly 16 away and does not start a drag, 117 does, and so does 83 on the other side.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.now.x << "," << c.now.y);
    EXPECT_EQ(drag_started(t, press, c.now), c.started);
  }
  struct CommandCase {
    bool ctrl, copy, move;
    std::uint16_t command;
  } commands[] = {
      {false, true, true, kMoveCommand}, {true, true, true, kCopyCommand},
      {true, false, true, kMoveCommand}, {false, true, false, 0},
      {true, false, false, 0},
  };
  // Ctrl asks for a copy, but where copying is not allowed the drag falls back to a move. Without
  // Ctrl a drag is never turned into a copy, so with moving disallowed the command is 0.
  for (const CommandCase& c : commands) EXPECT_EQ(drag_command(c.ctrl, c.copy, c.move), c.command);
  // The box is centred on the point: 4 x 6 around {50, 60} spans x 48 to 52 and y 57 to 63. The
  // left and top edges belong to it and the right edge does not, so {48, 57} is inside and {52,
  // 60} outside.
  Rect around = double_click_rect(Point{50, 60}, 4, 6);
  EXPECT_TRUE(rect_holds_point(around, Point{48, 57}));
  EXPECT_FALSE(rect_holds_point(around, Point{52, 60}));
}

// Each row replays presses and releases in order. With left first and right added, releasing left
// does not end picking but turns insert_after from 1 to 0, and the release of right then ends it.
// Releasing right first leaves insert_after at 1, and left still ends the picking.
TEST(PickButtonsTest, TheStartingButtonEndsPickingUnlessTheOtherIsHeld) {
  enum Op { DOWN, UP };
  struct Step {
    Op op;
    PickButton button;
    bool ends;          // for UP
    int insert_after;   // after the step
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"left picks after", {{DOWN, PICK_LEFT, false, 1}, {UP, PICK_LEFT, true, 1}}},
      {"right picks before", {{DOWN, PICK_RIGHT, false, 0}, {UP, PICK_RIGHT, true, 0}}},
      {"left released while right is held switches to before",
       {{DOWN, PICK_LEFT, false, 1}, {DOWN, PICK_RIGHT, false, 1}, {UP, PICK_LEFT, false, 0},
        {UP, PICK_RIGHT, true, 0}}},
      {"the other button released first only notes it",
       {{DOWN, PICK_LEFT, false, 1}, {DOWN, PICK_RIGHT, false, 1}, {UP, PICK_RIGHT, false, 1},
        {UP, PICK_LEFT, true, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickButtons b{1, PICK_LEFT, 0};
    // False only for the first press of a row, which tells pick_button_down that this button
    // starts the picking; later presses join one already under way.
    bool picking = false;
    for (const Step& s : c.steps) {
      if (s.op == DOWN) {
        pick_button_down(&b, s.button, picking);
        picking = true;
      } else {
        EXPECT_EQ(pick_button_up(&b, s.button), s.ends);
      }
      EXPECT_EQ(b.insert_after, s.insert_after);
    }
  }
}

// The name is the base, then "a" for after or "b" for before, then "_cur". The letter is left out
// only when a target is to be replaced; without a target `replaces` has no effect, so "move" still
// becomes "moveb_cur".
TEST(InsertionCursorTest, NameAndPromptFollowTheTarget) {
  struct Case {
    const char* base;
    bool has_target, replaces, after;
    const char* name;
    std::uint16_t prompt;
  } cases[] = {
      {"rect", true, false, true, "recta_cur", kPromptInsertAfter},
      {"rect", true, false, false, "rectb_cur", kPromptInsertBefore},
      {"case_br", true, true, false, "case_br_cur", kPromptReplace},
      {"move", false, false, true, "movea_cur", kPromptKeepButtonPressed},
      {"move", false, true, false, "moveb_cur", kPromptKeepButtonPressed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char name[32];
    EXPECT_EQ(insertion_cursor_choice(c.base, c.has_target, c.replaces, c.after, name, sizeof name), c.prompt);
    EXPECT_STREQ(name, c.name);
  }
  // Six bytes hold five characters and the terminator, so "whilea_cur" is cut to "while".
  char small[6];
  insertion_cursor_choice("while", true, false, true, small, sizeof small);
  EXPECT_STREQ(small, "while");  // cut to fit, terminated
}

// Points and origins are in diagram coordinates: with origin {100, 200} and a 400 x 300 window,
// the edges lie at x 100 and 500 and y 200 and 500. A quarter of the height is 75, taken as 74 to
// stay even, so y goes from 200 to 274 or 126. The last valid y origin is 3000 - 300 = 2700, which
// cuts 2680 + 74 back to 2700. While picking, a pointer 5 below the window scrolls but one 60
// below does not.
TEST(AutoScrollTest, ThePointerBeyondAnEdgeScrollsByAQuarterKeepingParity) {
  AutoScrollInput base{};
  base.origin = {100, 200};
  base.window = {400, 300};
  base.segment = {2000, 3000};
  base.bar_width = 16;
  base.row_height = 20;
  base.band_x = 16;
  base.band_y = 16;
  struct Case {
    const char* name;
    Point point;
    bool picking;
    Point origin;
    Point expected;
  } cases[] = {
      {"inside: nothing", {300, 300}, false, {100, 200}, {100, 200}},
      {"below the bottom edge: a quarter down", {300, 498}, false, {100, 200}, {100, 274}},
      {"above the top edge: a quarter up", {300, 202}, false, {100, 200}, {100, 126}},
      {"right of the right edge", {498, 300}, false, {100, 200}, {200, 200}},
      {"left of the left edge", {102, 300}, false, {100, 200}, {0, 200}},
      {"picking far below the window: nothing", {300, 560}, true, {100, 200}, {100, 200}},
      {"picking just below the window", {300, 505}, true, {100, 200}, {100, 274}},
      {"at the end of the segment", {300, 2999}, false, {100, 2700}, {100, 2700}},
      {"near the top origin 1: nothing", {300, 2}, false, {100, 1}, {100, 1}},
      {"odd origin keeps its parity", {300, 498}, false, {100, 201}, {100, 275}},
      {"clamped at the end", {300, 2980}, false, {100, 2680}, {100, 2700}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AutoScrollInput in = base;
    in.point = c.point;
    in.picking = c.picking;
    in.origin = c.origin;
    Point o = auto_scroll_origin(in);
    EXPECT_EQ(o.x, c.expected.x);
    EXPECT_EQ(o.y, c.expected.y);
    // The origin may move only by even amounts, clamped moves included. That is why an origin of 1
    // stays put near the top: going to 0 would be an odd step.
    EXPECT_EQ((o.x - c.origin.x) % 2, 0);
    EXPECT_EQ((o.y - c.origin.y) % 2, 0);
  }
  // Scrolling to the dragged construct's edge.
  AutoScrollInput in = base;
  // With to_construct set, the scroll stops once the construct's bottom edge and one more row fit
  // in the window: 540 + 20 - 300 = 260, short of the 274 a full quarter would reach.
  in.point = {300, 498};
  in.to_construct = true;
  in.construct_top = 480;
  in.construct_bottom = 540;
  EXPECT_EQ(auto_scroll_origin(in).y, 540 + 20 - 300);
}

// The native side of the prompt: set_insertion_cursor shows the prompt through the edit
// commands' platform and names the cursor by the running command.
std::vector<unsigned> prompts;

// Runs set_insertion_cursor against a recording platform and checks its two results, the cursor
// name and the prompt id, for a placeholder, a real construct and no target.
TEST_F(LaidOutSample, TheInsertionPromptTellsWhatADropWouldDo) {
  EditCommandPlatform platform;
  platform.set_mode_prompt = [](unsigned id) { prompts.push_back(id); };
  set_edit_command_platform(platform);
  ViewHost host;
  // The running command decides the base of the cursor name; with 2340 the names below start with
  // "copy".
  host.current_command = [] { return static_cast<std::uint16_t>(2340); };
  set_view_host(host);
  // The vector is global and outlives a test run, so a repeated run would otherwise still hold the
  // earlier ids.
  prompts.clear();
  Construct* statement = new_statement("x = 1;");
  ConstructRange pending{statement, statement, nullptr, 0};
  // A placeholder is replaced by the drop, so the name carries no before/after letter although
  // `after` is false.
  set_insertion_cursor(&pending, sample.else_placeholder, ROLE_NEXT, false);
  EXPECT_STREQ(last_insertion_cursor_name(), "copy_cur");
  set_insertion_cursor(&pending, sample.while_construct, ROLE_NEXT, true);
  EXPECT_STREQ(last_insertion_cursor_name(), "copya_cur");
  // With no target the letter still follows the `after` flag, while the prompt changes to keeping
  // the button pressed.
  set_insertion_cursor(&pending, nullptr, 0, false);
  EXPECT_STREQ(last_insertion_cursor_name(), "copyb_cur");
  EXPECT_EQ(prompts, (std::vector<unsigned>{kPromptReplace, kPromptInsertAfter, kPromptKeepButtonPressed}));
  // The statement was never dropped into the diagram, so it is freed here.
  free_construct_list(nullptr, statement);
  // Both the platform and the host are global; empty ones are put back so that later tests do not
  // run with these callbacks.
  set_edit_command_platform(EditCommandPlatform{});
  set_view_host(ViewHost{});
}

}  // namespace
}  // namespace zent
