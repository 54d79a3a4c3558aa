// The menu-state calculator: each command's state in the typical situations, the shared
// selection predicates, the Insert menu's context rules and the Extract test that must
// leave the tree as it was.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/model/work_buffers.h"
#include "editor/menu_state.h"
#include "editor/tests/navigation_test_trees.h"

namespace zent {
namespace {

using namespace test;

// main: a; b; if (<condition>) { t } else <placeholder>; switch (k) { case 1: d; default: f };
// segment "sub" { g }
struct MenuTree {
  // Borrowed pointers into the one tree that owner holds. They are named so that a case can select
  // a construct directly, and they stay valid as long as this MenuTree does.
  Construct *a, *b, *cond, *iff, *t, *pe, *sw, *c1, *d, *df, *f, *sub, *g, *top, *title;
  std::unique_ptr<TreeOwner> owner;
  // Children are built before the node that takes them, so the construction runs from the leaves
  // up to top.
  MenuTree() {
    a = statement("a");
    b = statement("b");
    cond = placeholder(KIND_IF, ROLE_CONDITION);
    t = statement("t");
    pe = placeholder(KIND_IF, ROLE_ELSE);
    // The condition and the else place hold placeholders while the then branch holds a real
    // statement, so this one if offers both sorts of selection.
    iff = node(KIND_IF, {{ROLE_CONDITION, cond}, {ROLE_THEN, t}, {ROLE_ELSE, pe}});
    d = statement("d");
    c1 = node(KIND_CASE, {{ROLE_HEADER, statement("1")}, {ROLE_BRANCH_BODY, d}});
    f = statement("f");
    df = node(KIND_DEFAULT, {{ROLE_BRANCH_BODY, f}});
    sw = node(KIND_SWITCH, {{ROLE_HEADER, statement("k")}, {ROLE_BRANCHES, list({c1, df})}});
    g = statement("g");
    // sub is the last construct in top's body and also a segment with a body of its own. Cases can
    // therefore select it as a construct or use it as the shown segment.
    sub = segment("sub", g);
    top = segment("main", list({a, b, iff, sw, sub}));
    // The title is not passed in as a construct. It is fetched from the header place of the
    // finished segment so that cases can select it too.
    title = get_child(top, ROLE_HEADER);
    owner = std::make_unique<TreeOwner>(top);
  }
  // Describes a selection with top both as root and as shown segment. Leaving out last selects the
  // single construct first, and input(nullptr) leaves both ends null, which is the state without a
  // selection. Cases then change single fields of the result.
  MenuStateInput input(Construct* first, Construct* last = nullptr) const {
    MenuStateInput in;
    in.has_window = true;
    in.root = top;
    in.shown_segment = top;
    in.first = first;
    in.last = last ? last : first;
    return in;
  }
};

// The commands a case looks at: 1 enabled, 0 grayed.
struct Expect {
  unsigned id;
  bool enabled;
};

// Computes the states afresh for one input and compares the listed commands. Commands not listed
// are not looked at. A failed ASSERT leaves this function but not the calling test, so the
// caller's later cases still run.
void check(const MenuStateInput& in, const std::vector<Expect>& expected) {
  MenuStates states;
  compute_menu_states(in, &states);
  for (const Expect& e : expected) {
    SCOPED_TRACE(testing::Message() << "command " << e.id);
    // The entry has to exist before its state is compared, so a missing command fails even where
    // the case expects it to be grayed.
    ASSERT_NE(find_command_state(states, e.id), nullptr);
    EXPECT_EQ(is_command_enabled(states, e.id), e.enabled);
  }
}

// The work buffers (the tree searches use their kind filter) and the tree of most cases.
class MenuStateOnTree : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests can use the buffers and the
  // tree without checking them again.
  void SetUp() override {
    ASSERT_TRUE(buffers.ok());
    ASSERT_TRUE(m.top);
  }
  // Declared before the tree, so the buffers are constructed first and destroyed last. Each test
  // gets a new fixture object and with it a fresh tree.
  EditorBuffers buffers;
  MenuTree m;
};

// Runs a table of selections through check. Neighbouring rows often differ in one respect, which
// shows what a command depends on: 2350 is enabled for the case c1, but grayed for the default and
// for the range from c1 to df.
TEST_F(MenuStateOnTree, CommandsFollowTheWindowAndTheSelection) {
  struct Case {
    const char* what;
    MenuStateInput in;
    std::vector<Expect> expected;
  };
  // Same null selection and same tree as the "no selection" row, without the window. Commands such
  // as 2620, 2330, 3000 and 5500 are enabled there and grayed here, so the window flag alone
  // decides between the two rows.
  MenuStateInput none = m.input(nullptr);
  none.has_window = false;
  MenuStateInput caret = m.input(m.a);
  caret.caret = {1, 0};
  // Differs from caret just in the text position: 2328 goes from enabled to grayed while 2320
  // stays enabled.
  MenuStateInput no_caret = m.input(m.a);
  no_caret.caret = kNoTextPosition;
  // The root stays top while the shown segment is sub, which lies inside it. That difference
  // enables 6100 and 6200, which the "no selection" row at the top expects grayed.
  MenuStateInput in_sub = m.input(m.g);
  in_sub.shown_segment = m.sub;
  const Case cases[] = {
      {"no window", none,
       {{2320, 0}, {2365, 0}, {2340, 0}, {2620, 0}, {2310, 0}, {2330, 0}, {3000, 0}, {5500, 0}, {2630, 0},
        {6100, 0}}},
      {"no selection", m.input(nullptr),
       {{2320, 0}, {2365, 0}, {2340, 0}, {2360, 0}, {2350, 0}, {2329, 0}, {2600, 0}, {2680, 0},
        {2620, 1}, {2610, 0}, {2330, 1}, {2335, 0}, {6300, 1}, {3000, 1}, {5500, 1}, {2225, 1},
        {6100, 0}, {6200, 0}, {6000, 0}, {2461, 0}, {2494, 0}}},
      {"a single statement", caret,
       {{2320, 1}, {2323, 1}, {2365, 1}, {2340, 1}, {2360, 1}, {2610, 1}, {2620, 1}, {2350, 1},
        {2670, 1}, {2680, 1}, {2690, 0}, {2328, 1}, {2329, 0}, {2600, 1}, {2494, 1}, {2461, 1},
        {2504, 1}, {2496, 1}, {2490, 0}, {2335, 0}}},
      {"split needs the caret", no_caret, {{2328, 0}, {2320, 1}}},
      {"a range of statements", m.input(m.a, m.b),
       {{2320, 0}, {2329, 1}, {2328, 0}, {2365, 1}, {2340, 1}, {2350, 1}, {2670, 0}, {2680, 1}}},
      {"a range with a structure", m.input(m.b, m.iff), {{2329, 0}, {2365, 1}, {2320, 0}}},
      {"the condition placeholder", m.input(m.cond),
       {{2320, 1}, {2365, 0}, {2340, 0}, {2360, 0}, {2610, 0}, {2620, 0}, {2350, 0}, {2461, 0},
        {2494, 0}, {2680, 0}, {2670, 0}}},
      {"an else placeholder", m.input(m.pe), {{2320, 1}, {2365, 0}, {2340, 0}, {2350, 0}, {2620, 0}}},
      {"a statement in a then branch", m.input(m.t), {{2600, 1}, {2496, 0}, {2494, 1}, {2670, 1}}},
      {"a case", m.input(m.c1), {{2600, 0}, {2350, 1}, {2670, 0}, {2320, 0}}},
      {"the default", m.input(m.df), {{2350, 0}, {2365, 1}}},
      {"a case and the default", m.input(m.c1, m.df), {{2350, 0}}},
      {"a statement in a case", m.input(m.d), {{2600, 1}, {2670, 1}}},
      {"the segment title", m.input(m.title),
       {{2320, 1}, {2365, 1}, {2600, 0}, {2680, 0}, {2350, 0}}},
      {"a nested segment", m.input(m.sub), {{6000, 1}, {2690, 1}, {2320, 0}, {2680, 1}}},
      {"a range holding a segment", m.input(m.sw, m.sub), {{2690, 1}, {6000, 0}}},
      {"shown below the top", in_sub,
       {{6100, 1}, {6200, 1}, {2360, 0}, {2365, 1}, {2600, 0}, {3740, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    check(c.in, c.expected);
  }
}

// Covers commands that depend on state outside the selection: the clipboard, the undo group, the
// mouse mode and the option flags.
TEST_F(MenuStateOnTree, ClipboardUndoAndModes) {
  MenuStateInput in = m.input(m.a);
  // Neither clipboard flag is set yet, so this is the baseline for 2630. Below, text alone enables
  // it, and then a diagram alone does after the text flag has been cleared.
  check(in, {{2630, 0}, {2310, 0}});
  in.clipboard_has_text = true;
  check(in, {{2630, 1}});
  in.clipboard_has_text = false;
  in.clipboard_has_diagram = true;
  check(in, {{2630, 1}});
  // While a text is edited in place its own Paste decides: the menu's is left alone.
  in.mouse_mode = 2;
  MenuStates states;
  compute_menu_states(in, &states);
  // The command must have no entry at all, which differs from a grayed one. check cannot be used
  // for this because it insists that the entry exists.
  EXPECT_EQ(find_command_state(states, 2630), nullptr);
  in.mouse_mode = 0;

  // The rows start from an enabled undo and change one thing at a time. In the undo value the
  // first flag is false for "no group", the second true for an incomplete group, the third true
  // for a replace group, and the last member is the segment where the group was made. That segment
  // must be the shown one unless it is a replace group. Mode 1 blocks undo when a command is
  // pending, as with 3000, but not with 0.
  struct Case {
    const char* what;
    UndoGroupState undo;
    Construct* shown;
    int mode;
    std::uint16_t pending;
    bool enabled;
  } cases[] = {
      {"made in the shown segment", {true, false, false, m.top}, m.top, 0, 0, true},
      {"made in another segment", {true, false, false, m.sub}, m.top, 0, 0, false},
      {"a replace group from anywhere", {true, false, true, m.sub}, m.top, 0, 0, true},
      {"an incomplete group", {true, true, false, m.top}, m.top, 0, 0, false},
      {"no group", {false, false, false, m.top}, m.top, 0, 0, false},
      {"while a place is picked", {true, false, false, m.top}, m.top, 1, 3000, false},
      {"mode 1 without a pending command", {true, false, false, m.top}, m.top, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Nothing is selected, so the result for 2310 rests on the four fields copied from the row.
    MenuStateInput u = m.input(nullptr);
    u.undo = c.undo;
    u.shown_segment = c.shown;
    u.mouse_mode = c.mode;
    u.pending_command = c.pending;
    check(u, {{2310, c.enabled}});
  }

  // Options.
  MenuStateInput o = m.input(m.a);
  // Baseline before the flags are set: the same selection, with each of these commands grayed.
  check(o, {{2325, 0}, {8150, 0}, {6320, 0}, {2335, 0}});
  // The flags are switched on together, with browsable_word held back. The next check therefore
  // shows 6320 still grayed although the browser is loaded and has definition support.
  o.external_editor_configured = true;
  o.text_editor_is_dialog = true;
  o.has_text_or_word = true;
  o.help_on_text_option = true;
  o.browser_loaded = true;
  o.definition_support = true;
  o.search_text_set = true;
  // Definition waits for a word the browser may look up (not "9", "a*b", ...).
  check(o, {{2325, 1}, {8150, 1}, {6320, 0}, {6330, 0}, {2335, 1}});
  // This one flag moves 6320 from 0 to 1, while the other expectations stay the same, including
  // 6330, which remains grayed.
  o.browsable_word = true;
  check(o, {{2325, 1}, {8150, 1}, {6320, 1}, {6330, 0}, {2335, 1}});
  o.repeat_commands = true;
  compute_menu_states(o, &states);
  // Must be fatal, because the next line dereferences the entry.
  ASSERT_NE(find_command_state(states, 7100), nullptr);
  EXPECT_TRUE(find_command_state(states, 7100)->flags & COMMAND_CHECKED);
}

// The title starts with null text and its place is then filled with a placeholder. The contrast is
// the title "main" in the selection table, where 2365 is enabled: the placeholder keeps 2320 but
// loses 2365 and 2340.
TEST(MenuStateTest, ThePlaceholderOfATitleIsEditedButNotDeleted) {
  EditorBuffers buffers;
  ASSERT_TRUE(buffers.ok());
  Construct* s = statement("s");
  TreeOwner tree(segment(static_cast<const char*>(nullptr), s));
  ASSERT_TRUE(tree.top);
  Construct* title = placeholder(KIND_SEGMENT, ROLE_HEADER);
  // Puts the placeholder into the header place of the finished segment, so the selection below is
  // a construct that really belongs to the tree.
  set_child(title, tree.top, ROLE_HEADER);
  MenuStateInput in;
  in.has_window = true;
  in.root = in.shown_segment = tree.top;
  in.first = in.last = title;
  check(in, {{2320, 1}, {2365, 0}, {2340, 0}, {2620, 0}});
  // The whole body of the only segment shown moves only as a statement into that title.
  in.first = in.last = s;
  check(in, {{2360, 1}, {2365, 1}});
}

// g is the whole body of sub, so moving it with 2360 needs somewhere else to put it. Another shown
// segment or an open structure list is each enough by itself, and with neither the command is
// grayed. 2340 is enabled from the start, so the selection itself is not what blocks the move.
TEST_F(MenuStateOnTree, TheWholeBodyMovesOnlyWhereItCanGo) {
  MenuStateInput in = m.input(m.g);
  in.shown_segment = m.sub;
  check(in, {{2360, 0}, {2340, 1}});
  in.other_segment_shown = true;
  check(in, {{2360, 1}});
  // Cleared again so that the next check proves the structure list is enough without the other
  // segment.
  in.other_segment_shown = false;
  in.structure_list_open = true;  // and the top body holds a segment
  check(in, {{2360, 1}});
}

// The Insert menu follows what the shown segment holds.
TEST(MenuStateTest, InsertItemsFollowTheSegmentsContent) {
  EditorBuffers buffers;
  ASSERT_TRUE(buffers.ok());
  // The ids are looked up by kind instead of being written out. The two asserts below pin the
  // lookup for case and default to 4500 and 4600 before the cases rely on it.
  const std::uint16_t kCase = insert_command_for_kind(KIND_CASE, 1);
  const std::uint16_t kDefault = insert_command_for_kind(KIND_DEFAULT, 1);
  const std::uint16_t kFunction = insert_command_for_kind(KIND_FUNCTION, 1);
  const std::uint16_t kPrivate = insert_command_for_kind(KIND_PRIVATE, 1);
  ASSERT_EQ(kCase, 4500);
  ASSERT_EQ(kDefault, 4600);

  // Leaves first and last unset, so the states depend on the tree and the shown segment, not on a
  // selection. The root is passed separately because the place where the shown segment hangs in
  // the tree matters as well as its content.
  auto states_for = [](Construct* root, Construct* shown) {
    MenuStateInput in;
    in.has_window = true;
    in.root = root;
    in.shown_segment = shown;
    MenuStates s;
    compute_menu_states(in, &s);
    return s;
  };
  {
    // Only a switch with its default: case yes, default no; no class: no access specifiers.
    Construct* sw = node(KIND_SWITCH, {{ROLE_HEADER, statement("k")},
                                       {ROLE_BRANCHES, list({node(KIND_CASE, {{ROLE_BRANCH_BODY, statement("x")}}),
                                                             node(KIND_DEFAULT, {{ROLE_BRANCH_BODY, statement("y")}})})}});
    // The one switch already has its default, so a second one is refused, while further cases
    // remain possible.
    TreeOwner tree(segment("top", sw));
    MenuStates s = states_for(tree.top, tree.top);
    EXPECT_TRUE(is_command_enabled(s, kCase));
    EXPECT_FALSE(is_command_enabled(s, kDefault));
    EXPECT_FALSE(is_command_enabled(s, kPrivate));
    EXPECT_TRUE(is_command_enabled(s, kFunction));  // top level
    EXPECT_TRUE(is_command_enabled(s, 3000));
    // insertable_kinds lies outside the returned states and is indexed by kind. It is read right
    // after the calculation it belongs to, before another call to states_for.
    ASSERT_TRUE(insertable_kinds);
    EXPECT_EQ(insertable_kinds[KIND_CASE], 1);
    EXPECT_EQ(insertable_kinds[KIND_DEFAULT], 0);
  }
  {
    // A second switch without default somewhere below makes default insertable.
    Construct* inner = node(KIND_SWITCH, {{ROLE_HEADER, statement("m")},
                                          {ROLE_BRANCHES, node(KIND_CASE, {{ROLE_BRANCH_BODY, statement("x")}})}});
    // The inner switch sits in a loop body beside the complete switch, not directly in the
    // segment's body. Finding it takes a search that goes down into nested constructs and does not
    // stop at the first switch, which has a default.
    Construct* w = node(KIND_WHILE, {{ROLE_CONDITION, statement("c")}, {ROLE_BODY, inner}});
    Construct* sw = node(KIND_SWITCH, {{ROLE_HEADER, statement("k")},
                                       {ROLE_BRANCHES, node(KIND_DEFAULT, {{ROLE_BRANCH_BODY, statement("y")}})}});
    TreeOwner tree(segment("top", list({sw, w})));
    MenuStates s = states_for(tree.top, tree.top);
    EXPECT_TRUE(is_command_enabled(s, kDefault));
  }
  {
    // No switch: neither case nor default. A segment inside an if's branch takes no
    // function; a class in it makes functions and access specifiers insertable.
    Construct* inner = segment("inner", statement("z"));
    Construct* iff = node(KIND_IF, {{ROLE_CONDITION, statement("c")}, {ROLE_THEN, inner},
                                    {ROLE_ELSE, placeholder(KIND_IF, ROLE_ELSE)}});
    TreeOwner tree(segment("top", iff));
    // Shows the inner segment while the root stays the outer one. Its place in a then branch is
    // what rules out a function here; the top-level segment in the first block takes one.
    MenuStates s = states_for(tree.top, inner);
    EXPECT_FALSE(is_command_enabled(s, kCase));
    EXPECT_FALSE(is_command_enabled(s, kDefault));
    EXPECT_FALSE(is_command_enabled(s, kFunction));
    EXPECT_FALSE(is_command_enabled(s, kPrivate));
    EXPECT_TRUE(is_command_enabled(s, 3100));
    EXPECT_TRUE(is_command_enabled(s, 5500));
    // Nothing is selected here. In the selection table 6000 is enabled when a nested segment
    // itself is selected.
    EXPECT_FALSE(is_command_enabled(s, 6000));
  }
  {
    // A segment in a class body takes functions.
    Construct* inner = segment("methods", statement("int n;"));
    Construct* cls = node(KIND_CLASS, {{ROLE_HEADER, statement("class K")}, {ROLE_BODY, inner}});
    TreeOwner tree(segment("top", cls));
    // The same tree is asked twice. Shown from inside the class, the segment takes a function
    // because of where it hangs, but no access specifier, since it holds no class itself. Shown
    // from the top, the class lies within the content, so the access specifier becomes insertable.
    MenuStates s = states_for(tree.top, inner);
    EXPECT_TRUE(is_command_enabled(s, kFunction));
    EXPECT_FALSE(is_command_enabled(s, kPrivate));
    MenuStates top_states = states_for(tree.top, tree.top);
    EXPECT_TRUE(is_command_enabled(top_states, kPrivate));
  }
  {
    // Below a condition only conditions may be inserted; this edition's menu has none.
    Construct* inner = segment("cond", placeholder(KIND_SEGMENT, ROLE_CONDITION));
    Construct* w = node(KIND_WHILE, {{ROLE_CONDITION, inner}, {ROLE_BODY, statement("s")}});
    TreeOwner tree(segment("top", w));
    // The shown segment stands at the condition place of the while, so the ordinary insert
    // commands 3000 and 3100 are grayed while 5500 stays enabled.
    MenuStates s = states_for(tree.top, inner);
    EXPECT_FALSE(is_command_enabled(s, 3000));
    EXPECT_FALSE(is_command_enabled(s, 3100));
    EXPECT_TRUE(is_command_enabled(s, 5500));
    ASSERT_TRUE(insertable_kinds);
    // The table still tells the kinds apart where the menu cannot: a condition kind such as
    // KIND_AND is marked 1 and a plain statement 0.
    EXPECT_EQ(insertable_kinds[KIND_AND], 1);
    EXPECT_EQ(insertable_kinds[KIND_STATEMENT], 0);
  }
}

// The joined length counts the line breaks between the texts: 14993 + 14993 + 2 is 29988 and still
// joins, one character more does not. Five texts of 13108 make 65540 before any line break,
// already more than 16 bits hold, so the sum needs a wider type. Statements without text are
// passed over, but at least two texts must remain.
TEST(MenuStatePredicateTest, JoinLengthsAreSummedWithoutWrapping) {
  struct Case {
    std::vector<int> lengths;  // -1: a statement without text
    bool joinable;
  } cases[] = {
      {{1, 1}, true},
      {{14990, 14990}, true},    // 29982 with the CR LF
      {{14993, 14993}, true},    // 29988: the last length below the limit
      {{14994, 14993}, false},   // 29989
      {{15000, 15000}, false},
      {{13108, 13108, 13108, 13108, 13108}, false},  // 65550: wraps to 14 in 16 bits
      {{-1, 5}, false},          // only one text
      {{-1, 5, -1, 5}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lengths.size() << " texts, first " << c.lengths[0]);
    std::vector<Construct*> items;
    // A negative length passes a null pointer, not an empty string. The temporary string lives
    // until the end of the full expression, so its characters are valid during the call to
    // statement.
    for (int length : c.lengths)
      items.push_back(statement(length < 0 ? nullptr : std::string(static_cast<std::size_t>(length), 'x').c_str()));
    Construct* head = items[0];
    // The number of items varies by row, so the siblings are chained by hand. Both directions have
    // to be set to make a proper list before the segment takes its head.
    for (std::size_t i = 1; i < items.size(); ++i) {
      items[i - 1]->next = items[i];
      items[i]->back = items[i - 1];
    }
    // Takes over the chain for this one row. The join is then asked for from the head to the last
    // item, so each text in the row counts.
    TreeOwner tree(segment("join", head));
    EXPECT_EQ(can_join_selection(head, items.back()), c.joinable);
  }
  // A free format does not join with a statement, nor a single construct with itself.
  Construct* s = statement("s");
  Construct* ff = free_format("f");
  TreeOwner tree(segment("mixed", list({s, ff})));
  EXPECT_FALSE(can_join_selection(s, ff));
  EXPECT_FALSE(can_join_selection(s, s));
}

// The one predicate the edit commands and their menu items share.
TEST(MenuStatePredicateTest, PlaceholdersAreNeverCopiedMovedOrDeleted) {
  MenuTree m;
  ASSERT_TRUE(m.top);
  EXPECT_FALSE(may_copy_move_delete(nullptr));
  EXPECT_FALSE(may_copy_move_delete(m.cond));  // at the condition place as well
  EXPECT_FALSE(may_copy_move_delete(m.pe));
  EXPECT_TRUE(may_copy_move_delete(m.a));
  EXPECT_TRUE(may_copy_move_delete(m.iff));
  EXPECT_TRUE(may_copy_move_delete(m.df));
}

// A picture of the tree: every construct with its kind, links, text and segment state.
using Shape = std::vector<std::tuple<const Construct*, int, const Construct*, const Construct*, const char*, int>>;
// Appends each construct, then what lies below it, then its next sibling, so equal trees give
// equal sequences. Constructs and texts are compared by address: a copy that looks the same, or a
// text that was allocated anew, counts as a change.
void picture(const Construct* list, Shape* out) {
  for (const Construct* c = list; c; c = c->next) {
    out->emplace_back(c, c->kind, c->next, c->back, get_construct_text(c),
                      c->kind == KIND_SEGMENT ? segment_flags(c) * 65536 + segment_number(c) : 0);
    // The callback receives the head of each child list, and the recursive call walks that list's
    // siblings itself. The cast is needed because the iteration takes a non-const construct;
    // nothing is written through it.
    for_each_child_list(0, const_cast<Construct*>(c), [out](Construct* child) {
      picture(child, out);
      return 1;
    });
  }
}

// Each row asks whether a selection can be extracted and then takes a new picture, which must
// equal the one from the start. A change left behind shows up at the row that made it. Extraction
// fails when nothing would be dropped: a to sub is the whole body of top, and g is the whole body
// of its segment.
TEST_F(MenuStateOnTree, TheExtractTestLeavesTheTreeAsItWas) {
  Shape before;
  picture(m.top, &before);
  struct Case {
    const char* what;
    Construct* first;
    Construct* last;
    Construct* shown;
    bool extractable;
  } cases[] = {
      {"the then branch's content replaces the if", m.t, m.t, m.top, true},
      {"a case body's content replaces the switch", m.d, m.d, m.top, true},
      {"a case cannot stand where the switch stood", m.c1, m.c1, m.top, false},
      {"the start of the body with something after it", m.a, m.a, m.top, true},
      {"the start of the body with nothing after it", m.a, m.sub, m.top, false},
      {"in a body, everything else goes", m.b, m.iff, m.top, true},
      {"the title", m.title, m.title, m.top, false},
      {"the only construct of a nested body", m.g, m.g, m.sub, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // get_owner returns the owning construct and writes the place into role. For t that is iff
    // with ROLE_THEN, the same pair that extract_target is given below.
    std::uint16_t role = 0;
    Construct* owner = get_owner(c.first, &role);
    EXPECT_EQ(can_extract(c.shown, owner, role, c.first, c.last), c.extractable);
    Shape after;
    picture(m.top, &after);
    EXPECT_TRUE(after == before);
    EXPECT_TRUE(back_links_consistent(m.top, nullptr));
  }
  // The target is the construct the selection takes the place of. From a case body it is the whole
  // switch, not the case, and from a then branch it is the if. For b in a segment's body it is a,
  // the first construct there.
  EXPECT_EQ(extract_target(m.c1, ROLE_BRANCH_BODY, m.d), m.sw);
  EXPECT_EQ(extract_target(m.iff, ROLE_THEN, m.t), m.iff);
  EXPECT_EQ(extract_target(m.top, ROLE_BODY, m.b), m.a);
}

// The calculator from every construct and range of the tree, with every option on: the
// tree stays as it was, back links and all.
TEST_F(MenuStateOnTree, NoSelectionChangesTheTree) {
  Shape before;
  picture(m.top, &before);
  std::vector<Construct*> all;
  // The first picture doubles as the list of constructs, so the title and the placeholders are
  // selected too. The cast undoes the const that Shape added.
  for (const auto& entry : before) all.push_back(const_cast<Construct*>(std::get<0>(entry)));
  for (Construct* from : all) {
    for (Construct* to = from; to; to = to->next) {
      // Both segments are tried with each range, including pairs where the selection lies outside
      // the shown segment. The calculator has to cope with those as well.
      for (Construct* shown : {m.top, m.sub}) {
        MenuStateInput in = m.input(from, to);
        in.shown_segment = shown;
        in.other_segment_shown = in.structure_list_open = true;
        in.clipboard_has_diagram = in.search_text_set = true;
        // The results are discarded on purpose; what counts is the tree afterwards.
        MenuStates states;
        compute_menu_states(in, &states);
      }
    }
  }
  Shape after;
  picture(m.top, &after);
  EXPECT_TRUE(after == before);
  EXPECT_TRUE(back_links_consistent(m.top, nullptr));
}

// Checks which enclosing commands a range allows. A function in the range grays 2494 and 2461 but
// leaves 2504, and an access specifier grays 2481 but also leaves 2504.
TEST(MenuStatePredicateTest, EncloseItemsFollowWhatTheRangeHolds) {
  EditorBuffers buffers;
  ASSERT_TRUE(buffers.ok());
  Construct* fn = node(KIND_FUNCTION, {{ROLE_HEADER, statement("void f()")}, {ROLE_BODY, statement("x")}});
  Construct* s = statement("s");
  Construct* pub = node(KIND_PUBLIC);
  Construct* member = statement("int n;");
  Construct* cls = node(KIND_CLASS, {{ROLE_HEADER, statement("class K")}, {ROLE_BODY, list({pub, member})}});
  TreeOwner tree(segment("top", list({fn, s, cls})));
  ASSERT_TRUE(tree.top);
  // The shown segment is top even when the range lies inside the class, so any difference between
  // the results comes from the range and its place.
  auto states = [&](Construct* first, Construct* last) {
    MenuStateInput in;
    in.has_window = true;
    in.root = in.shown_segment = tree.top;
    in.first = first;
    in.last = last;
    MenuStates out;
    compute_menu_states(in, &out);
    return out;
  };
  MenuStates with_function = states(fn, s);
  EXPECT_TRUE(is_command_enabled(with_function, 2504));
  EXPECT_FALSE(is_command_enabled(with_function, 2494));
  EXPECT_FALSE(is_command_enabled(with_function, 2461));
  MenuStates plain = states(s, s);
  EXPECT_TRUE(is_command_enabled(plain, 2494));
  EXPECT_TRUE(is_command_enabled(plain, 2496));  // top level takes a function
  EXPECT_FALSE(is_command_enabled(plain, 2490));
  MenuStates access = states(pub, member);
  EXPECT_TRUE(is_command_enabled(access, 2504));
  EXPECT_FALSE(is_command_enabled(access, 2481));
  // A statement directly in a class body gets 2496, just as one at top level does. The selection
  // table expects it grayed for the statement in a then branch.
  MenuStates in_class = states(member, member);
  EXPECT_TRUE(is_command_enabled(in_class, 2496));  // in a class body
}

// The states are calculated once and then queried under different filters. The answer for 2365
// goes from enabled to grayed and back without a new calculation, so the filter is applied when a
// state is asked for.
TEST(MenuStateFilterTest, CommandsWithoutHandlerStayGray) {
  MenuTree m;
  ASSERT_TRUE(m.top);
  MenuStates states;
  compute_menu_states(m.input(m.a), &states);
  EXPECT_TRUE(is_command_enabled(states, 2365));
  // Rejects one id and accepts the rest; 2340 shows that other commands keep their state.
  set_command_built_filter([](unsigned id) { return id != 2365; });
  EXPECT_FALSE(is_command_enabled(states, 2365));
  EXPECT_TRUE(is_command_enabled(states, 2340));
  // The filter is set globally, so it has to be removed here or it would stay in force for tests
  // that run later in the same process. The checks before it are non-fatal, so a failure there
  // still reaches this line.
  set_command_built_filter(nullptr);
  EXPECT_TRUE(is_command_enabled(states, 2365));
}

}  // namespace
}  // namespace zent
