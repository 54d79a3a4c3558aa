// Keyboard navigation: the table of moves on small trees, the commands of the keys, the
// constructs passed over, and a move applied to a window record with its reveal.
#include <gtest/gtest.h>

#include <string>

#include "editor/navigation.h"
#include "editor/selection.h"
#include "editor/tests/navigation_test_trees.h"
#include "editor/tests/view_support.h"
#include "render/layout.h"
#include "render/output_device.h"

namespace zent {
namespace {

using namespace test;

// main: a; if (x) { b; while (y) { c } } else <placeholder>; switch (k) { case 1: d;
// case 2: e; default: f }; segment "sub" { g }; h
struct NavTree {
  // These pointers only name places in the tree and own nothing. The move tables refer to them
  // through pointers to members, so a row can name a construct without holding its address.
  Construct *a, *iff, *x, *b, *w, *y, *c, *pe, *sw, *k, *c1, *l1, *d, *c2, *l2, *e, *df, *f,
      *sub, *subt, *g, *h, *top, *title;
  // Frees the tree from the top down when the fixture goes away, so the pointers above are valid
  // only as long as this object lives.
  std::unique_ptr<TreeOwner> owner;

  // Builds the tree from the leaves up, because each node takes its children ready made. The back
  // links come last, when the owner receives the finished tree.
  NavTree() {
    a = statement("a");
    x = statement("x");
    b = statement("b");
    y = statement("y");
    c = statement("c");
    w = node(KIND_WHILE, {{ROLE_CONDITION, y}, {ROLE_BODY, c}});
    // The owner kind and role given here have to match the slot that the placeholder fills in the
    // next statement, the else list of an if.
    pe = placeholder(KIND_IF, ROLE_ELSE);
    iff = node(KIND_IF, {{ROLE_CONDITION, x}, {ROLE_THEN, list({b, w})}, {ROLE_ELSE, pe}});
    k = statement("k");
    l1 = statement("1");
    d = statement("d");
    // The label is a statement of its own in the header list. That is why Ctrl+Down can lead from
    // "1" to d, and Tab from d to "2".
    c1 = node(KIND_CASE, {{ROLE_HEADER, l1}, {ROLE_BRANCH_BODY, d}});
    l2 = statement("2");
    e = statement("e");
    c2 = node(KIND_CASE, {{ROLE_HEADER, l2}, {ROLE_BRANCH_BODY, e}});
    f = statement("f");
    // A default has no header, so document order goes straight from it to f, while case1 is
    // followed by its label first.
    df = node(KIND_DEFAULT, {{ROLE_BRANCH_BODY, f}});
    // The two cases and the default are siblings in one list, so End on case1 selects the default.
    sw = node(KIND_SWITCH, {{ROLE_HEADER, k}, {ROLE_BRANCHES, list({c1, c2, df})}});
    g = statement("g");
    // g is the body of a nested segment. It is in the tree to show that moves stop at the nested
    // title: Right goes from the subtitle to h and passes g.
    sub = segment("sub", g);
    subt = get_child(sub, ROLE_HEADER);
    h = statement("h");
    // This is the top-level list. Ctrl+Home and Ctrl+End end on its a and h, and extensions to the
    // segment's start or end are made of its elements.
    top = segment("main", list({a, iff, sw, sub, h}));
    title = get_child(top, ROLE_HEADER);
    // Has to follow the joining of the whole tree, since the owner's constructor sets the back
    // links for everything below the top.
    owner = std::make_unique<TreeOwner>(top);
  }
};

// Turns a construct into a label for failure messages and comparisons. Titles, structures and the
// placeholder are recognised by address before the text is asked for, so the outer title reads
// "title" and not "main".
std::string name_of(const NavTree& t, const Construct* c) {
  if (!c) return "-";
  if (c == t.title) return "title";
  if (c == t.subt) return "subtitle";
  if (c == t.iff) return "if";
  if (c == t.w) return "while";
  if (c == t.pe) return "else-placeholder";
  if (c == t.sw) return "switch";
  if (c == t.c1) return "case1";
  if (c == t.c2) return "case2";
  if (c == t.df) return "default";
  if (c == t.sub) return "sub";
  // Plain statements are named by their own text. The fixture gives each statement a different
  // text, so equal names mean the same construct.
  if (const char* text = get_construct_text(c)) return text;
  return "?";
}

// Each row is one key press: it puts a selection into a fresh state, maps the command to an
// action, plans the move and compares both ends and the direction. Nothing is carried from one row
// to the next.
TEST(NavigationMovesTest, EveryKeyMovesAsTheTableSays) {
  NavTree t;
  ASSERT_TRUE(t.h && t.top);
  struct Case {
    const char* what;
    // A member pointer is resolved against the fixture in the loop, so the table itself holds no
    // construct addresses.
    Construct* NavTree::*first;  // null member: nothing selected
    Construct* NavTree::*last;
    int direction;
    unsigned command;
    // When this is null the row expects a refusal, and the new last and new direction are not
    // looked at.
    Construct* NavTree::*new_first;  // null member: the selection stays
    Construct* NavTree::*new_last;
    // 0 stands for a selection that was not extended, including a whole list; 1 for a range whose
    // front end moves, 2 for one whose back end moves. Shift+Up on the while gives b..while with
    // 1, Shift+Down on a gives a..if with 2.
    int new_direction;
  };
  using T = NavTree;
  // Extensions from inside a structure start from its top-level ancestor. For Ctrl+Shift+End on c,
  // the chain is c, while, if; the if stands in the top-level list, so the range becomes if..h
  // with direction 2. Ctrl+Shift+Home on d likewise gives a..switch with direction 1.
  const Case cases[] = {
      // Along the list.
      {"Home", &T::w, &T::w, 0, CMD_SELECT_LIST_FIRST, &T::b, &T::b, 0},
      {"Home at the first", &T::b, &T::b, 0, CMD_SELECT_LIST_FIRST, nullptr, nullptr, 0},
      {"End", &T::b, &T::b, 0, CMD_SELECT_LIST_LAST, &T::w, &T::w, 0},
      {"End of the branches", &T::c1, &T::c1, 0, CMD_SELECT_LIST_LAST, &T::df, &T::df, 0},
      {"Ctrl+Home", &T::d, &T::d, 0, CMD_SELECT_SEGMENT_FIRST, &T::a, &T::a, 0},
      {"Ctrl+Home without selection", nullptr, nullptr, 0, CMD_SELECT_SEGMENT_FIRST, &T::a, &T::a, 0},
      {"Ctrl+End", &T::a, &T::a, 0, CMD_SELECT_SEGMENT_LAST, &T::h, &T::h, 0},
      {"Ctrl+End without selection", nullptr, nullptr, 0, CMD_SELECT_SEGMENT_LAST, &T::h, &T::h, 0},
      {"Up from the body's first: the title", &T::a, &T::a, 0, CMD_SELECT_PREVIOUS, &T::title, &T::title, 0},
      {"Up", &T::iff, &T::iff, 0, CMD_SELECT_PREVIOUS, &T::a, &T::a, 0},
      {"Up at a list's head", &T::b, &T::b, 0, CMD_SELECT_PREVIOUS, nullptr, nullptr, 0},
      {"Up from the title", &T::title, &T::title, 0, CMD_SELECT_PREVIOUS, nullptr, nullptr, 0},
      {"Down from the title: the body's first", &T::title, &T::title, 0, CMD_SELECT_NEXT, &T::a, &T::a, 0},
      {"Down", &T::a, &T::a, 0, CMD_SELECT_NEXT, &T::iff, &T::iff, 0},
      {"Down from a range: after its last", &T::a, &T::iff, 2, CMD_SELECT_NEXT, &T::sw, &T::sw, 0},
      {"Down at the end", &T::h, &T::h, 0, CMD_SELECT_NEXT, nullptr, nullptr, 0},
      {"Up without selection", nullptr, nullptr, 0, CMD_SELECT_PREVIOUS, nullptr, nullptr, 0},
      // Out to the owner and into the body.
      {"Ctrl+Left from a case body: the case", &T::d, &T::d, 0, CMD_SELECT_OWNER, &T::c1, &T::c1, 0},
      {"Ctrl+Left from a case: the switch", &T::c1, &T::c1, 0, CMD_SELECT_OWNER, &T::sw, &T::sw, 0},
      {"Ctrl+Left from a condition", &T::y, &T::y, 0, CMD_SELECT_OWNER, &T::w, &T::w, 0},
      {"Ctrl+Left at the top", &T::a, &T::a, 0, CMD_SELECT_OWNER, nullptr, nullptr, 0},
      {"Ctrl+Left from the title", &T::title, &T::title, 0, CMD_SELECT_OWNER, nullptr, nullptr, 0},
      {"Ctrl+Right passes the condition", &T::iff, &T::iff, 0, CMD_SELECT_FIRST_INNER, &T::b, &T::b, 0},
      {"Ctrl+Right passes the header", &T::sw, &T::sw, 0, CMD_SELECT_FIRST_INNER, &T::c1, &T::c1, 0},
      {"Ctrl+Right into a while", &T::w, &T::w, 0, CMD_SELECT_FIRST_INNER, &T::c, &T::c, 0},
      {"Ctrl+Right on a statement", &T::a, &T::a, 0, CMD_SELECT_FIRST_INNER, nullptr, nullptr, 0},
      {"Ctrl+Right never enters a nested body", &T::sub, &T::sub, 0, CMD_SELECT_FIRST_INNER, nullptr, nullptr, 0},
      // Branches of one owner.
      {"Ctrl+Down from the condition", &T::x, &T::x, 0, CMD_SELECT_NEXT_BRANCH, &T::b, &T::b, 0},
      {"Ctrl+Down from then to else", &T::w, &T::w, 0, CMD_SELECT_NEXT_BRANCH, &T::pe, &T::pe, 0},
      {"Ctrl+Down from the last list", &T::pe, &T::pe, 0, CMD_SELECT_NEXT_BRANCH, nullptr, nullptr, 0},
      {"Ctrl+Down from a case label", &T::l1, &T::l1, 0, CMD_SELECT_NEXT_BRANCH, &T::d, &T::d, 0},
      {"Ctrl+Down from the title", &T::title, &T::title, 0, CMD_SELECT_NEXT_BRANCH, &T::a, &T::a, 0},
      {"Ctrl+Up from else: then's last", &T::pe, &T::pe, 0, CMD_SELECT_PREVIOUS_BRANCH, &T::w, &T::w, 0},
      {"Ctrl+Up from then: the condition", &T::b, &T::b, 0, CMD_SELECT_PREVIOUS_BRANCH, &T::x, &T::x, 0},
      {"Ctrl+Up from the first list", &T::x, &T::x, 0, CMD_SELECT_PREVIOUS_BRANCH, nullptr, nullptr, 0},
      // Document order.
      {"Right into the condition", &T::iff, &T::iff, 0, CMD_SELECT_NEXT_IN_ORDER, &T::x, &T::x, 0},
      {"Right from the condition into then", &T::x, &T::x, 0, CMD_SELECT_NEXT_IN_ORDER, &T::b, &T::b, 0},
      {"Right out of a while into else", &T::c, &T::c, 0, CMD_SELECT_NEXT_IN_ORDER, &T::pe, &T::pe, 0},
      {"Right from the title", &T::title, &T::title, 0, CMD_SELECT_NEXT_IN_ORDER, &T::a, &T::a, 0},
      {"Right over a nested segment's title", &T::sub, &T::sub, 0, CMD_SELECT_NEXT_IN_ORDER, &T::subt, &T::subt, 0},
      {"Right from the nested title past its body", &T::subt, &T::subt, 0, CMD_SELECT_NEXT_IN_ORDER, &T::h, &T::h, 0},
      {"Right at the end", &T::h, &T::h, 0, CMD_SELECT_NEXT_IN_ORDER, nullptr, nullptr, 0},
      {"Left to the title", &T::a, &T::a, 0, CMD_SELECT_PREVIOUS_IN_ORDER, &T::title, &T::title, 0},
      {"Left from the title: never the segment", &T::title, &T::title, 0, CMD_SELECT_PREVIOUS_IN_ORDER, nullptr, nullptr, 0},
      {"Left out of then into the condition", &T::b, &T::b, 0, CMD_SELECT_PREVIOUS_IN_ORDER, &T::x, &T::x, 0},
      {"Tab to the next text", &T::d, &T::d, 0, CMD_SELECT_NEXT_TEXT, &T::l2, &T::l2, 0},
      {"Tab passes structures", &T::c, &T::c, 0, CMD_SELECT_NEXT_TEXT, &T::pe, &T::pe, 0},
      {"Tab from the last statement does nothing", &T::h, &T::h, 0, CMD_SELECT_NEXT_TEXT, nullptr, nullptr, 0},
      {"Shift+Tab", &T::b, &T::b, 0, CMD_SELECT_PREVIOUS_TEXT, &T::x, &T::x, 0},
      {"Shift+Tab over a switch", &T::l1, &T::l1, 0, CMD_SELECT_PREVIOUS_TEXT, &T::k, &T::k, 0},
      // Extending and shrinking.
      {"Shift+Up", &T::w, &T::w, 0, CMD_EXTEND_UP, &T::b, &T::w, 1},
      {"Shift+Up at the head", &T::b, &T::b, 0, CMD_EXTEND_UP, nullptr, nullptr, 0},
      {"Shift+Down", &T::a, &T::a, 0, CMD_EXTEND_DOWN, &T::a, &T::iff, 2},
      {"Shift+Down at the end", &T::h, &T::h, 0, CMD_EXTEND_DOWN, nullptr, nullptr, 0},
      {"Shift+Up shrinks a forward range", &T::a, &T::sw, 2, CMD_EXTEND_UP, &T::a, &T::iff, 2},
      {"Shift+Up shrinks to one", &T::a, &T::iff, 2, CMD_EXTEND_UP, &T::a, &T::a, 0},
      {"Shift+Down shrinks a backward range", &T::a, &T::sw, 1, CMD_EXTEND_DOWN, &T::iff, &T::sw, 1},
      {"Shift+Up grows a backward range", &T::iff, &T::sw, 1, CMD_EXTEND_UP, &T::a, &T::sw, 1},
      {"Shift+Home", &T::w, &T::w, 0, CMD_EXTEND_TO_LIST_FIRST, &T::b, &T::w, 1},
      {"Shift+End", &T::b, &T::b, 0, CMD_EXTEND_TO_LIST_LAST, &T::b, &T::w, 2},
      {"Shift+End at the end", &T::w, &T::w, 0, CMD_EXTEND_TO_LIST_LAST, nullptr, nullptr, 0},
      {"Ctrl+Shift+Home at the top", &T::sw, &T::sw, 0, CMD_EXTEND_TO_SEGMENT_START, &T::a, &T::sw, 1},
      {"Ctrl+Shift+Home keeps a top-level range's end", &T::iff, &T::sub, 2, CMD_EXTEND_TO_SEGMENT_START, &T::a, &T::sub, 1},
      {"Ctrl+Shift+Home from inside", &T::d, &T::d, 0, CMD_EXTEND_TO_SEGMENT_START, &T::a, &T::sw, 1},
      {"Ctrl+Shift+End at the top", &T::sw, &T::sw, 0, CMD_EXTEND_TO_SEGMENT_END, &T::sw, &T::h, 2},
      {"Ctrl+Shift+End from inside", &T::c, &T::c, 0, CMD_EXTEND_TO_SEGMENT_END, &T::iff, &T::h, 2},
      // Whole lists.
      {"Ctrl+Shift+Left: the owner's list", &T::d, &T::d, 0, CMD_SELECT_OWNER_LIST, &T::c1, &T::df, 0},
      {"Ctrl+Shift+Left at the top", &T::a, &T::a, 0, CMD_SELECT_OWNER_LIST, nullptr, nullptr, 0},
      {"Ctrl+Shift+Right: the inner list", &T::iff, &T::iff, 0, CMD_SELECT_INNER_LIST, &T::b, &T::w, 0},
      {"Ctrl+Shift+Down: the next list", &T::x, &T::x, 0, CMD_SELECT_NEXT_LIST, &T::b, &T::w, 0},
      {"Ctrl+Shift+Up: the previous list", &T::pe, &T::pe, 0, CMD_SELECT_PREVIOUS_LIST, &T::b, &T::w, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NavigationState state;
    state.shown_segment = t.top;
    // The test for null has to come first, because applying a null member pointer to an object is
    // undefined.
    state.first = c.first ? t.*c.first : nullptr;
    state.last = c.last ? t.*c.last : nullptr;
    state.direction = c.direction;
    // The direction is needed for the mapping as well as for the plan: Shift+Up shrinks a forward
    // range but extends anything else.
    NavigationStep step = navigation_step(c.command, c.direction);
    // Without this, a command that has no action could pass in the rows that expect the selection
    // to stay.
    ASSERT_NE(step.action, NAV_NONE);
    NavigationResult r = plan_navigation(state, step.action);
    if (!c.new_first) {
      EXPECT_FALSE(r.changed) << name_of(t, r.first) << ".." << name_of(t, r.last);
      // Skips the comparisons below, whose member pointers are null in such a row.
      continue;
    }
    ASSERT_TRUE(r.changed);
    // Names are compared instead of addresses so that a failure prints "if" against "while" and
    // not two pointers.
    EXPECT_EQ(name_of(t, r.first), name_of(t, t.*c.new_first));
    EXPECT_EQ(name_of(t, r.last), name_of(t, t.*c.new_last));
    EXPECT_EQ(r.direction, c.new_direction);
  }
}

// Runs the commands one after the other as the window would, each from the result before.
NavigationState run_keys(NavigationState state, std::initializer_list<unsigned> commands) {
  // Takes the state by value, so the caller's start can be used again for another sequence. A
  // refused command leaves the state alone and the next one runs from the same place.
  for (unsigned command : commands) {
    // The direction left by the previous result goes into the mapping. Without it Shift+Up after
    // Shift+Down would extend at the front instead of taking back the last step.
    NavigationResult r = plan_navigation(state, navigation_step(command, state.direction).action);
    if (!r.changed) continue;
    state.first = r.first;
    state.last = r.last;
    state.direction = r.direction;
  }
  return state;
}

TEST(NavigationMovesTest, ARangeShrinksAtTheEndThatMoved) {
  NavTree t;
  ASSERT_TRUE(t.top);
  NavigationState start;
  start.shown_segment = t.top;
  start.first = start.last = t.a;
  // The range goes a, a..if, a..switch and back to a..if: the front end stays at a because the
  // back end is the one that moved.
  NavigationState s = run_keys(start, {CMD_EXTEND_DOWN, CMD_EXTEND_DOWN, CMD_EXTEND_UP});
  EXPECT_EQ(s.first, t.a);
  EXPECT_EQ(s.last, t.iff);
  start.first = start.last = t.sw;
  // The mirror case: switch, if..switch, a..switch, then Shift+Down gives up a again and leaves
  // if..switch.
  s = run_keys(start, {CMD_EXTEND_UP, CMD_EXTEND_UP, CMD_EXTEND_DOWN});
  EXPECT_EQ(s.first, t.iff);
  EXPECT_EQ(s.last, t.sw);
  // Down from the title and Up again come back to the title.
  start.first = start.last = t.title;
  // The title is not in the body's list, so this pair of moves crosses from the header to the body
  // and back.
  s = run_keys(start, {CMD_SELECT_NEXT, CMD_SELECT_PREVIOUS});
  EXPECT_EQ(s.first, t.title);
  // Right walks the whole segment in document order and stops at its end.
  std::vector<std::string> walk;
  // The start is still the title, which is therefore not part of the recorded walk.
  s = start;
  // The limit lies well above the 21 expected steps and only keeps a walk that runs in a circle
  // from hanging the test.
  for (int i = 0; i < 40; ++i) {
    NavigationResult r = plan_navigation(s, NAV_NEXT_IN_ORDER);
    if (!r.changed) break;
    s.first = s.last = r.first;
    walk.push_back(name_of(t, r.first));
  }
  // A structure comes before its contents, and a header or condition before the body. g is absent:
  // "subtitle" is followed directly by "h".
  const std::vector<std::string> expected = {"a", "if", "x", "b", "while", "y", "c",
                                             "else-placeholder", "switch", "k", "case1", "1", "d",
                                             "case2", "2", "e", "default", "f", "sub", "subtitle", "h"};
  EXPECT_EQ(walk, expected);
}

// Every command from every construct and range of the tree: a move always ends on one run
// of one list, inside the shown segment but never inside a nested segment's body, and never
// on a construct that is passed over or on the shown segment itself.
TEST(NavigationMovesTest, EveryMoveFromEveryPlaceGivesASelectableRange) {
  NavTree t;
  ASSERT_TRUE(t.top);
  // All constructs of the fixture except the shown segment itself and g, the two places where a
  // selection is not meant to be.
  Construct* all[] = {t.title, t.a, t.iff, t.x, t.b, t.w, t.y, t.c, t.pe, t.sw, t.k, t.c1, t.l1,
                      t.d, t.c2, t.l2, t.e, t.df, t.f, t.sub, t.subt, t.h};
  int moves = 0;
  for (Construct* from : all) {
    // Following the next links gives every run that begins at this construct: from the switch
    // these are switch..switch, switch..sub and switch..h.
    for (Construct* to = from; to; to = to->next) {
      // Every direction is tried on every run, also pairs the keys do not produce in the table,
      // such as a single construct marked as extended.
      for (int direction : {SELECT_SINGLE, SELECT_EXTENDED_BACK, SELECT_EXTENDED_FORWARD}) {
        for (unsigned command = kFirstNavigationCommand; command <= kLastNavigationCommand; ++command) {
          SCOPED_TRACE(testing::Message() << name_of(t, from) << ".." << name_of(t, to) << " command "
                                          << command << " direction " << direction);
          NavigationState state;
          state.shown_segment = t.top;
          state.first = from;
          state.last = to;
          state.direction = direction;
          NavigationResult r = plan_navigation(state, navigation_step(command, direction).action);
          // A refusal is a valid answer from any place; only moves that are made have to meet the
          // rules below.
          if (!r.changed) continue;
          ++moves;
          // Stops the test here because the checks that follow look into the construct.
          ASSERT_NE(r.first, nullptr);
          EXPECT_NE(r.first, t.top);
          EXPECT_TRUE(list_contains(r.last, r.first));
          // The nested title remains a permitted place, as Right from sub ends there. The check
          // relies on get_enclosing_segment not answering sub for that title.
          EXPECT_NE(get_enclosing_segment(r.first), t.sub);
          EXPECT_FALSE(is_navigation_skipped(r.first));
          // A range that has shrunk to one construct must lose its direction, or the next Shift+Up
          // or Shift+Down could be mapped to shrinking when there is nothing left to shrink.
          if (r.first == r.last) {
            EXPECT_EQ(r.direction, SELECT_SINGLE);
          }
        }
      }
    }
  }
  // If every command were refused, the loops would pass without checking anything.
  EXPECT_GT(moves, 0);
}

TEST(NavigationMovesTest, TheFirstVisibleConstructOrTheTitleOfAnEmptyBody) {
  NavTree t;
  ASSERT_TRUE(t.top);
  NavigationState state;
  state.shown_segment = t.top;
  // The planner does not work out visibility itself; it takes the construct from the state.
  state.first_visible = t.sw;
  NavigationResult r = plan_navigation(state, NAV_FIRST_VISIBLE);
  ASSERT_TRUE(r.changed);
  EXPECT_EQ(r.first, t.sw);
  state.first_visible = nullptr;
  // The body has constructs but none is visible, so the move is refused. The fallback to the title
  // is kept for an empty body, as the next part shows.
  EXPECT_FALSE(plan_navigation(state, NAV_FIRST_VISIBLE).changed);

  TreeOwner empty(segment("empty", nullptr));
  NavigationState bare;
  bare.shown_segment = empty.top;
  r = plan_navigation(bare, NAV_FIRST_VISIBLE);
  ASSERT_TRUE(r.changed);
  EXPECT_EQ(r.first, get_child(empty.top, ROLE_HEADER));
  // Going to the segment's first construct has no such fallback: with an empty body it finds
  // nothing, although a title exists.
  EXPECT_FALSE(plan_navigation(bare, NAV_SEGMENT_FIRST).changed);
  // Without a shown segment nothing moves.
  NavigationState none;
  // The selection is set on purpose, so that the missing segment is the only reason for the
  // refusal.
  none.first = none.last = t.a;
  EXPECT_FALSE(plan_navigation(none, NAV_NEXT).changed);
}

// An on-condition whose second branch stands at the otherwise place, and a class whose
// trailing declarations begin with a placeholder.
TEST(NavigationSkipTest, OtherwiseBranchesAndHiddenSectionsArePassedOver) {
  Construct* q1 = statement("q1");
  Construct* z1 = statement("z1");
  Construct* q2 = statement("q2");
  Construct* z2 = statement("z2");
  Construct* br1 = node(KIND_ON_CONDITION_BRANCH, {{ROLE_CONDITION, q1}, {ROLE_BRANCH_BODY, z1}});
  Construct* br2 = node(KIND_ON_CONDITION_BRANCH, {{ROLE_CONDITION, q2}, {ROLE_BRANCH_BODY, z2}});
  // Both branches are of the same kind and differ only in the role they are attached under. The
  // skipping therefore depends on the place, not on the kind.
  Construct* oc = node(KIND_ON_CONDITION, {{ROLE_BRANCHES, br1}, {ROLE_OTHERWISE, br2}});
  Construct* trailing = placeholder(KIND_CLASS, ROLE_TRAILING_DECLARATIONS);
  Construct* member = statement("int n;");
  Construct* cls = node(KIND_CLASS, {{ROLE_HEADER, statement("class K")},
                                     {ROLE_BODY, member},
                                     {ROLE_TRAILING_DECLARATIONS, trailing}});
  Construct* after = statement("after");
  // Taking ownership sets the back links, by which a construct can be traced to its owner and
  // role; the checks below have to come after it.
  TreeOwner tree(segment("skip", list({oc, cls, after})));
  ASSERT_TRUE(tree.top && after);

  // The branch and its condition are passed over, but its body stays selectable, so z2 can still
  // be reached.
  EXPECT_TRUE(is_navigation_skipped(br2));
  EXPECT_TRUE(is_navigation_skipped(q2));
  EXPECT_FALSE(is_navigation_skipped(z2));
  EXPECT_FALSE(is_navigation_skipped(br1));
  EXPECT_FALSE(is_navigation_skipped(q1));

  // In plain document order br2 and q2 lie between z1 and z2. Both directions have to jump over
  // the two.
  EXPECT_EQ(find_next_in_order(tree.top, z1, false), z2);
  EXPECT_EQ(find_previous_in_order(tree.top, z2, false), z1);
  NavigationState s;
  s.shown_segment = tree.top;
  s.first = s.last = z2;
  NavigationResult r = plan_navigation(s, NAV_OWNER);
  ASSERT_TRUE(r.changed);
  EXPECT_EQ(r.first, oc);  // climbs over the passed-over branch

  // The hooks are shared by the whole program, so they are put back at the end. Only non-fatal
  // checks stand in between, which means a failing one does not prevent that.
  LayoutHooks saved = layout_hooks();
  // Works on a copy so that the other hooks keep their values while one is replaced.
  LayoutHooks hooks = saved;
  hooks.hide_empty_lists = [] { return true; };
  set_layout_hooks(hooks);
  EXPECT_TRUE(is_navigation_skipped(trailing));
  // With the placeholder hidden, the class has nothing left after its member, and the move leaves
  // the class for the next sibling.
  EXPECT_EQ(find_next_in_order(tree.top, member, false), after);
  hooks.hide_empty_lists = [] { return false; };
  set_layout_hooks(hooks);
  // The tree is unchanged and only the hook's answer differs, so the answer has to be asked for
  // anew at each call and not remembered with the construct.
  EXPECT_FALSE(is_navigation_skipped(trailing));
  EXPECT_EQ(find_next_in_order(tree.top, member, false), trailing);
  set_layout_hooks(saved);
}

// The reveal value follows the end that moves, not the key. Shift+Up on a forward range moves its
// back end and so has the same 0x242 as Shift+Down extending; Shift+Down on a backward range has
// 0x211 like Shift+Up. The ids 249 and 275 lie outside the command range and give no action.
TEST(NavigationCommandTest, KeysMapToActionsAndRevealModes) {
  struct Case {
    unsigned command;
    int direction;
    int action;
    std::uint16_t reveal;
  } cases[] = {
      {CMD_SELECT_LIST_FIRST, 0, NAV_LIST_FIRST, 0x211},
      {CMD_SELECT_LIST_LAST, 0, NAV_LIST_LAST, 0x242},
      {CMD_SELECT_VISIBLE, 0, NAV_FIRST_VISIBLE, 0x221},
      {CMD_SELECT_NEXT, 0, NAV_NEXT, 0x242},
      {CMD_EXTEND_UP, SELECT_SINGLE, NAV_EXTEND_UP, 0x211},
      {CMD_EXTEND_UP, SELECT_EXTENDED_BACK, NAV_EXTEND_UP, 0x211},
      {CMD_EXTEND_UP, SELECT_EXTENDED_FORWARD, NAV_SHRINK_AT_END, 0x242},
      {CMD_EXTEND_DOWN, SELECT_SINGLE, NAV_EXTEND_DOWN, 0x242},
      {CMD_EXTEND_DOWN, SELECT_EXTENDED_FORWARD, NAV_EXTEND_DOWN, 0x242},
      {CMD_EXTEND_DOWN, SELECT_EXTENDED_BACK, NAV_SHRINK_AT_FRONT, 0x211},
      {CMD_SELECT_OWNER_LIST, 0, NAV_OWNER_LIST, 8},
      {CMD_SELECT_PREVIOUS_LIST, 0, NAV_PREVIOUS_LIST, 0x242},
      {CMD_SELECT_NEXT_LIST, 0, NAV_NEXT_LIST, 0x211},
      {249, 0, NAV_NONE, REVEAL_NONE},
      {275, 0, NAV_NONE, REVEAL_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " dir " << c.direction);
    NavigationStep s = navigation_step(c.command, c.direction);
    EXPECT_EQ(s.action, c.action);
    // Where there is no action, only the action is compared.
    if (c.action != NAV_NONE) {
      EXPECT_EQ(s.reveal, c.reveal);
    }
  }
  // Every command of the range has its action.
  for (unsigned id = kFirstNavigationCommand; id <= kLastNavigationCommand; ++id)
    EXPECT_NE(navigation_step(id, 0).action, NAV_NONE) << id;
}

// In these rows a held mouse refuses every command, whatever the mode. Without it, selecting is
// allowed in modes 0 and 1 and refused in 2, while the two insert commands pass in mode 1 and are
// refused in 0 and 2.
TEST(NavigationCommandTest, RefusedWhileTheMouseIsHeldOrATextIsEdited) {
  struct Case {
    unsigned command;
    bool capture;
    int mode;
    bool refused;
  } cases[] = {
      {CMD_SELECT_NEXT, false, 0, false},
      {CMD_SELECT_NEXT, true, 0, true},
      {CMD_SELECT_NEXT, false, 1, false},
      {CMD_SELECT_NEXT, true, 1, true},
      {CMD_SELECT_NEXT, false, 2, true},
      {CMD_INSERT_AFTER_SELECTION, false, 1, false},
      {CMD_INSERT_BEFORE_SELECTION, false, 1, false},
      {CMD_INSERT_AFTER_SELECTION, false, 0, true},
      {CMD_INSERT_BEFORE_SELECTION, false, 2, true},
      {CMD_INSERT_AFTER_SELECTION, true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " capture " << c.capture << " mode " << c.mode);
    EXPECT_EQ(navigation_refused(c.command, c.capture, c.mode), c.refused);
  }
}

// A move on a window record: the selection is set, the direction kept, and a construct
// out of view is scrolled into it while a visible one is not.
TEST(NavigationWindowTest, AMoveSelectsAndRevealsOnlyWhenNeeded) {
  ViewState state;
  ASSERT_TRUE(state.ok());
  NavTree t;
  ASSERT_TRUE(t.top);
  set_diagram_root(t.top);
  ViewWindow* view = state.add_view(1, t.top);
  ASSERT_TRUE(view);
  // Equal window and viewport extents give a scale of one to one, so the 40 used in the checks
  // below is the window's height in layout units too.
  view->window_ext = view->viewport_ext = {400, 40};
  {
    // The layout has to be done before any move is revealed, since it fills in the extents that
    // positions are worked out from. The inner block ends the output scope before navigation
    // begins.
    OutputScope scope(DEVICE_SCREEN, OUTPUT_WINDOW);
    layout_segment(&state.system.canvas, t.top, t.top);
  }
  // Static storage lets the callback below use these without capturing anything.
  static int moves = 0;
  static bool last_scrolled = false;
  // Statics keep their values when the test is repeated in one process, so they are set again
  // here.
  moves = 0;
  // The display is shared state. It is saved here and put back at the end, so that later tests do
  // not call this test's callback.
  const NavigationDisplay saved_display = navigation_display();
  NavigationDisplay display;
  display.selection_moved = [](ViewWindow*, bool scrolled) {
    ++moves;
    last_scrolled = scrolled;
  };
  set_navigation_display(display);

  // In a window that shows the whole segment nothing scrolls.
  view->window_ext = view->viewport_ext = {2000, 2000};
  set_view_selection(view, t.a, t.a);
  view->window_org = {0, 0};
  EXPECT_TRUE(navigate_selection(view, NAV_NEXT, REVEAL_LAST_BOTTOM));
  EXPECT_EQ(view->selection_first, t.iff);
  EXPECT_EQ(moves, 1);
  EXPECT_FALSE(last_scrolled);

  // In a low window the end of the segment is scrolled into view, its bottom kept there.
  view->window_ext = view->viewport_ext = {400, 40};
  // Starting again from the origin makes any later offset the work of the move itself.
  view->window_org = {0, 0};
  EXPECT_TRUE(navigate_selection(view, NAV_SEGMENT_LAST, REVEAL_LAST_BOTTOM));
  EXPECT_EQ(view->selection_first, t.h);
  EXPECT_EQ(view->selection_direction, SELECT_SINGLE);
  EXPECT_EQ(moves, 2);
  EXPECT_TRUE(last_scrolled);
  EXPECT_GT(view->window_org.y, 0);
  {
    OutputScope scope(DEVICE_SCREEN, OUTPUT_WINDOW);
    Point at = get_construct_position(&state.system.canvas, t.top, t.h);
    Extent box = t.h->layout[DEVICE_SCREEN].extent;
    // The bottom edge of h has to fall within the window's height: with an origin at y = 500 it
    // must lie between 500 and 540.
    EXPECT_LE(at.y + box.h, view->window_org.y + 40);
    EXPECT_GE(at.y + box.h, view->window_org.y);
  }

  // Back to the body's start: it comes in at the top.
  EXPECT_TRUE(navigate_selection(view, NAV_SEGMENT_FIRST, REVEAL_FIRST_TOP));
  EXPECT_EQ(view->selection_first, t.a);
  EXPECT_TRUE(last_scrolled);
  // The fourth successful move, after those to the if, to h and back to a. It puts the selection
  // on h for the steps below.
  EXPECT_EQ(navigate_selection(view, NAV_SEGMENT_LAST, REVEAL_LAST_BOTTOM), true);

  // A move that finds nothing leaves the record and tells nobody.
  EXPECT_FALSE(navigate_selection(view, NAV_FIRST_INNER, REVEAL_FIRST_TOP));
  EXPECT_EQ(view->selection_first, t.h);
  EXPECT_EQ(moves, 4);

  // An extension keeps its direction on the record.
  EXPECT_TRUE(navigate_selection(view, NAV_EXTEND_UP, REVEAL_FIRST_TOP));
  EXPECT_EQ(view->selection_first, t.sub);
  EXPECT_EQ(view->selection_last, t.h);
  EXPECT_EQ(view->selection_direction, SELECT_EXTENDED_BACK);

  // Ctrl+Space: the first construct whose top-left corner the window shows.
  {
    OutputScope scope(DEVICE_SCREEN, OUTPUT_WINDOW);
    Point at = get_construct_position(&state.system.canvas, t.top, t.sw);
    // The clip rectangle stands for the visible part. It begins exactly at the switch's own top
    // edge, so a corner lying on the edge has to count as shown, while constructs that begin
    // higher up are passed.
    state.system.canvas.clip = Rect{0, at.y, 2000, at.y + 300};
  }
  EXPECT_TRUE(navigate_selection(view, NAV_FIRST_VISIBLE, REVEAL_FIRST_CENTRED));
  EXPECT_EQ(view->selection_first, t.sw);
  // The extended range sub..h from the step before is replaced by a single construct and not
  // stretched to the new place.
  EXPECT_EQ(view->selection_last, t.sw);
  set_navigation_display(saved_display);
}

}  // namespace
}  // namespace zent
