// Range edits as a user meets them: delete, insert onto a placeholder, move out of a switch
// case, enclose, a move onto its own place, each undone and redone.
#include <gtest/gtest.h>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "editor/edit_commands.h"
#include "editor/mouse_modes.h"
#include "editor/range_edit.h"
#include "editor/selection.h"
#include "editor/tests/edit_tree_support.h"
#include "editor/undo.h"

namespace zent {
namespace {

using test::EditWorld;

// top segment whose body is the given list.
Construct* top_with(Construct* body) {
  Construct* top = wrap_in_segment(body, true);
  // Passing a null body is allowed and gives an empty segment, which the tests for empty segments
  // rely on. The back links are set last, when the segment already holds its body, so one call on
  // the root covers the finished tree.
  set_segment_number(top, 1);
  set_back_links(top, nullptr);
  return top;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own EditWorld. The
// tests compare the serialised tree from before and after a command, which catches changes
// anywhere in the tree, and then check single pointers where the identity of a construct matters.
class RangeEditTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world.state.ok()); }
  std::string bytes() { return test::serialise_tree(world.top()); }
  // EXPECT rather than ASSERT, so a broken tree is reported with its dump and the remaining checks
  // of the test still run.
  void expect_sound() { EXPECT_EQ(test::check_tree(world.top()), "") << test::describe_tree(world.top()); }
  EditWorld world;
};

TEST_F(RangeEditTest, DeletingTheOnlyBodyConstructLeavesItsPlaceholderAndUndoTakesItAway) {
  Construct* w = create_construct(nullptr, FACTORY_WHILE);
  Construct* s = new_statement("x = 1;");
  Construct* ph = get_child(w, ROLE_BODY);
  // The while comes with a placeholder as its body, so the statement has to replace it rather than
  // be linked behind it. The last argument is false here, where no command group has been begun;
  // the call inside a begun group further down passes true and is then undone.
  ASSERT_TRUE(replace_range_with_list(ph, ph, s, false));
  world.show(top_with(w));
  const std::string before = bytes();

  ASSERT_TRUE(world.remove(s, s));
  Construct* body = get_child(w, ROLE_BODY);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->kind, KIND_PLACEHOLDER);
  EXPECT_EQ(body->next, nullptr);
  expect_sound();
  const std::string after = bytes();

  // Undo works as a toggle in these tests: the first call takes the deletion back, the second
  // takes back that undo. The bytes must therefore match the state before the command first and
  // the state after it second.
  ASSERT_TRUE(world.undo());
  // Compares pointers, not text: undo has to link the same construct back in, not an equal copy,
  // because other code may still hold its address.
  EXPECT_EQ(get_child(w, ROLE_BODY), s);
  EXPECT_EQ(s->next, nullptr);
  EXPECT_EQ(bytes(), before);
  ASSERT_TRUE(world.undo());  // redo
  EXPECT_EQ(bytes(), after);
  expect_sound();
}

TEST_F(RangeEditTest, DeletingOneOfTwoLeavesNoPlaceholder) {
  Construct* a = new_statement("a;");
  Construct* b = new_statement("b;");
  world.show(top_with(link_list({a, b})));
  ASSERT_TRUE(world.remove(b, b));
  EXPECT_EQ(segment_body(world.top()), a);
  EXPECT_EQ(a->next, nullptr);
  ASSERT_TRUE(world.remove(a, a));
  // An empty segment body needs nothing.
  EXPECT_EQ(segment_body(world.top()), nullptr);
  // Takes back the last deletion alone. The two removals were separate commands, so a returns
  // while b stays out of the tree.
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(segment_body(world.top()), a);
  expect_sound();
}

TEST_F(RangeEditTest, DeletingTheRootIsRefused) {
  world.show(top_with(new_statement("a;")));
  // The group is open so that the refusals come from the arguments: first the root, which sits in
  // no list it could be taken from, then a null view. Both return 0, and the abort closes the
  // group again.
  ASSERT_TRUE(world.begin(2365));
  EXPECT_EQ(delete_range(world.view, world.top(), nullptr), 0);
  EXPECT_EQ(delete_range(nullptr, segment_body(world.top()), nullptr), 0);
  abort_command_group(nullptr, world.view, current_undo_group);
}

TEST_F(RangeEditTest, InsertingOntoAPlaceholderReplacesItAndUndoBringsItBack) {
  Construct* w = create_construct(nullptr, FACTORY_WHILE);
  world.show(top_with(w));
  Construct* ph = get_child(w, ROLE_BODY);
  ASSERT_EQ(ph->kind, KIND_PLACEHOLDER);
  const std::string before = bytes();
  Construct* s = new_statement("y;");
  // The pointer on the placeholder: the place is (placeholder, ROLE_NEXT), which replaces it.
  ASSERT_TRUE(world.drop(FACTORY_STATEMENT, s, s, ph, ROLE_NEXT, true));
  EXPECT_EQ(get_child(w, ROLE_BODY), s);
  EXPECT_EQ(s->next, nullptr);
  EXPECT_EQ(world.view->selection_first, s);
  // Once s is linked in, the tree owns it. If the pending state still claimed it, a later clean-up
  // of that state could free a construct that is in use.
  EXPECT_FALSE(pending_constructs_owned);
  expect_sound();
  const std::string after = bytes();
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(bytes(), before);
  // The very same placeholder must come back, so the replaced construct has to stay alive for as
  // long as undo may need it.
  EXPECT_EQ(get_child(w, ROLE_BODY), ph);
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(bytes(), after);
}

TEST_F(RangeEditTest, MovingOutOfASwitchCaseLeavesItsPlaceholderAndUndoMovesItBack) {
  Construct* sw = create_construct(nullptr, FACTORY_SWITCH);
  Construct* after = new_statement("after;");
  world.show(top_with(link_list({sw, after})));
  // The branches of a switch form a list, and each branch has its own body list below it. Two
  // steps down are needed to reach a statement: ROLE_BRANCHES gives the first case,
  // ROLE_BRANCH_BODY the first construct inside it.
  Construct* first_case = get_child(sw, ROLE_BRANCHES);
  Construct* case_body = get_child(first_case, ROLE_BRANCH_BODY);  // its break
  ASSERT_NE(case_body, nullptr);
  const std::string before = bytes();

  // The target place is the link directly behind the given statement. The case body held just its
  // break, so taking that away empties the list and a placeholder has to fill it.
  ASSERT_TRUE(world.move(case_body, case_body, after, ROLE_NEXT));
  EXPECT_EQ(after->next, case_body);
  Construct* left = get_child(first_case, ROLE_BRANCH_BODY);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->kind, KIND_PLACEHOLDER);
  expect_sound();
  const std::string moved = bytes();

  ASSERT_TRUE(world.undo());
  EXPECT_EQ(get_child(first_case, ROLE_BRANCH_BODY), case_body);
  EXPECT_EQ(after->next, nullptr);
  EXPECT_EQ(bytes(), before);
  expect_sound();
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(bytes(), moved);
  EXPECT_EQ(after->next, case_body);
}

TEST_F(RangeEditTest, AMoveOntoItsOwnPlaceDoesNothing) {
  Construct* a = new_statement("a;");
  Construct* b = new_statement("b;");
  world.show(top_with(link_list({a, b})));
  const std::string before = bytes();
  // In front of itself and behind itself: refused, the tree as it was, Undo keeps nothing.
  EXPECT_FALSE(world.move(b, b, a, ROLE_NEXT));
  EXPECT_FALSE(world.move(a, a, a, ROLE_NEXT));
  EXPECT_EQ(bytes(), before);
  EXPECT_FALSE(undo_available(world.view));
  // The operation itself: same place, nothing moves.
  ASSERT_TRUE(world.begin(2360));
  // range_place gives the place where b stands now, which is behind a. That equals the target on
  // the next line, so complete_move reports success with 1 while recording no undo step.
  move_source_range = range_place(b, b);
  insert_target_range = {b, b, a, ROLE_NEXT};
  EXPECT_EQ(complete_move(world.view), 1);
  EXPECT_EQ(current_undo_group->steps, nullptr);
  abort_command_group(nullptr, world.view, current_undo_group);
  EXPECT_EQ(bytes(), before);
}

// A place whose construct has no list of that role cannot take the range: the Move is
// refused and the range stays where it was, in the tree.
TEST_F(RangeEditTest, AMoveToAPlaceThatCannotTakeTheRangeLeavesItWhereItWas) {
  Construct* a = new_statement("a;");
  Construct* b = new_statement("b;");
  world.show(top_with(link_list({a, b})));
  const std::string before = bytes();
  ASSERT_TRUE(world.begin(2360));
  move_source_range = range_place(b, b);
  insert_target_range = {b, b, a, ROLE_BODY};  // a statement has no body
  // A refusal returns 0, unlike the move onto its own place, which returns 1. The place has to be
  // judged before b is lost from its list, so both directions of the link between a and b are
  // checked.
  EXPECT_EQ(complete_move(world.view), 0);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->back, a);
  abort_command_group(nullptr, world.view, current_undo_group);
  EXPECT_EQ(bytes(), before);
  expect_sound();
}

// One way to enclose a range: the command that makes the new construct, and the role that says
// which of its lists receives the range. The same command can appear with different roles, as with
// the two branches of an if.
struct EncloseCase {
  const char* name;
  std::uint16_t insert_command;
  std::uint16_t role;
};

// The fixture already derives from testing::Test, so adding WithParamInterface is enough to make
// it parameterised while keeping its helpers.
class EncloseTest : public RangeEditTest, public ::testing::WithParamInterface<EncloseCase> {};

// Two statements enclosed: both land in the receiving list, whose placeholder is gone; undo
// restores the tree exactly.
TEST_P(EncloseTest, PutsBothStatementsIntoTheReceivingList) {
  const EncloseCase& c = GetParam();
  Construct* a = new_statement("a;");
  Construct* b = new_statement("b;");
  Construct* z = new_statement("z;");
  world.show(top_with(link_list({a, b, z})));
  const std::string before = bytes();
  Construct* made = world.enclose(a, b, c.insert_command, c.role);
  ASSERT_NE(made, nullptr);
  // The new construct takes the place of the range: a, b, z becomes made, z, with a and b one
  // level down.
  EXPECT_EQ(segment_body(world.top()), made);
  EXPECT_EQ(made->next, z);
  // The role alone does not always name the receiving list. For a switch with ROLE_BRANCHES the
  // child is the case itself, while the statements go into the body of that case. enclose_target
  // gives the construct and role where they really end up.
  ConstructRange target = enclose_target(made, c.role);
  Construct* list = get_child(target.anchor, target.role);
  EXPECT_EQ(list, a);
  EXPECT_EQ(a->next, b);
  // A switch branch keeps its break behind what it receives; other lists hold just the two.
  if (b->next) {
    EXPECT_EQ(b->next->kind, KIND_BREAK);
  }
  if (made->kind != KIND_SWITCH) {
    EXPECT_EQ(b->next, nullptr);
  }
  EXPECT_EQ(world.view->selection_first, made);
  expect_sound();
  const std::string after = bytes();
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(segment_body(world.top()), a);
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(bytes(), after);
}

// GoogleTest builds test names from the lambda's result, so each name must be unique and made of
// letters, digits and underscores. A new case here runs through the whole enclose, undo and redo
// check.
INSTANTIATE_TEST_SUITE_P(
    Commands, EncloseTest,
    ::testing::Values(EncloseCase{"if_then", FACTORY_IF, ROLE_THEN},
                      EncloseCase{"if_else", FACTORY_IF, ROLE_ELSE},
                      EncloseCase{"switch_case", FACTORY_SWITCH, ROLE_BRANCHES},
                      EncloseCase{"switch_default", FACTORY_SWITCH, ROLE_OTHERWISE},
                      EncloseCase{"while", FACTORY_WHILE, ROLE_BODY},
                      EncloseCase{"block", FACTORY_BLOCK, ROLE_BODY},
                      EncloseCase{"push_down", FACTORY_SEGMENT, ROLE_BODY},
                      EncloseCase{"refine", FACTORY_SEGMENT, ROLE_HEADER}),
    [](const ::testing::TestParamInfo<EncloseCase>& info) { return std::string(info.param.name); });

TEST_F(RangeEditTest, EnclosingInASwitchCaseKeepsTheOtherBranches) {
  Construct* a = new_statement("a;");
  world.show(top_with(a));
  Construct* sw = world.enclose(a, a, FACTORY_SWITCH, ROLE_BRANCHES);
  ASSERT_NE(sw, nullptr);
  Construct* first_case = get_child(sw, ROLE_BRANCHES);
  ASSERT_NE(first_case, nullptr);
  EXPECT_EQ(first_case->kind, KIND_CASE);
  EXPECT_EQ(list_length(first_case), 3);  // case, case, default are all still there
  EXPECT_EQ(get_child(first_case, ROLE_BRANCH_BODY), a);
  // The case's own break was no placeholder and stays behind the enclosed statement.
  ASSERT_NE(a->next, nullptr);
  EXPECT_EQ(a->next->kind, KIND_BREAK);
}

TEST_F(RangeEditTest, ReplaceRangeWithListKeepsThePlaceAndRecords) {
  Construct* a = new_statement("a;");
  Construct* b = new_statement("b;");
  Construct* c = new_statement("c;");
  world.show(top_with(link_list({a, b, c})));
  const std::string before = bytes();
  ASSERT_TRUE(world.begin(2320));
  Construct* n = link_list({new_statement("n1;"), new_statement("n2;")});
  // Replaces the middle of the list: a, b, c becomes a, n1, n2, c. The neighbours on both sides
  // have to be relinked, since the new list is longer than the range it replaces.
  ASSERT_EQ(replace_range_with_list(b, b, n, true), 1);
  EXPECT_EQ(a->next, n);
  EXPECT_EQ(n->next->next, c);
  // A null range and a null list are both refused with 0. A null list in particular is not taken
  // as a request to delete the range.
  EXPECT_EQ(replace_range_with_list(nullptr, nullptr, n, true), 0);
  EXPECT_EQ(replace_range_with_list(a, a, nullptr, true), 0);
  // Ended rather than aborted, so that the replacement stays in the tree and is there for undo to
  // take back.
  end_command_group(nullptr, world.view);
  expect_sound();
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(bytes(), before);
}

TEST_F(RangeEditTest, JoinListsWithoutPlaceholders) {
  Construct* owner = create_construct(nullptr, FACTORY_WHILE);
  // Null and placeholder inputs add nothing to the expected length. A placeholder joined with one
  // statement gives length 1, and two statements give 2. When neither side has a real construct,
  // the result is one placeholder, also for two nulls, so the joined list is never null.
  struct Case {
    bool first_placeholder, first_null, second_placeholder, second_null;
    int expected_length;
    bool expect_placeholder;
  } cases[] = {
      {false, false, false, false, 2, false}, {true, false, false, false, 1, false},
      {false, false, true, false, 1, false},  {true, false, true, false, 1, true},
      {false, true, false, true, 1, true},    {false, true, false, false, 1, false},
  };
  for (const Case& c : cases) {
    Construct* l1 = c.first_null ? nullptr
                                 : (c.first_placeholder ? create_placeholder(owner, ROLE_BODY)
                                                        : new_statement("1;"));
    Construct* l2 = c.second_null ? nullptr
                                  : (c.second_placeholder ? create_placeholder(owner, ROLE_BODY)
                                                          : new_statement("2;"));
    Construct* joined = join_lists_without_placeholders(owner, ROLE_BODY, l1, l2);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(list_length(joined), c.expected_length);
    EXPECT_EQ(joined->kind == KIND_PLACEHOLDER, c.expect_placeholder);
    if (c.expect_placeholder) {
      // The placeholder in the result has to fit its place, so it must carry the kind of the owner
      // and the role that were passed in.
      EXPECT_EQ(placeholder_owner_kind(joined), KIND_WHILE);
      EXPECT_EQ(placeholder_role(joined), ROLE_BODY);
    }
    // Freeing the joined list is all that is done for the inputs: the join takes over both lists,
    // including a placeholder it leaves out.
    free_construct_list(nullptr, joined);
  }
  free_construct_list(nullptr, owner);
}

TEST_F(RangeEditTest, PrimitiveUnlinkAndMoveKeepTheRootRight) {
  Construct* a = new_statement("a;");
  Construct* b = new_statement("b;");
  Construct* c = new_statement("c;");
  Construct* root = link_list({a, b, c});
  set_back_links(root, nullptr);
  // These calls return the root because the first construct of the list may change. Taking a out
  // of a, b, c makes b the root, and keeping the old pointer would leave the caller with a
  // detached construct.
  root = unlink_range_at(ROLE_ROOT, nullptr, a, a, root);
  EXPECT_EQ(root, b);
  EXPECT_EQ(b->back, nullptr);
  EXPECT_EQ(a->next, nullptr);
  root = insert_range_at(ROLE_NEXT, c, a, a, root);
  EXPECT_EQ(c->next, a);
  EXPECT_TRUE(back_links_consistent(root, nullptr));
  // Same place: nothing.
  EXPECT_EQ(move_range_to({a, a, c, ROLE_NEXT}, {a, a, c, ROLE_NEXT}, root), root);
  EXPECT_EQ(c->next, a);
  // The list is b, c, a at this point. Moving a behind b gives b, a, c, so the old and the new
  // neighbours all change their links while the root stays b.
  root = move_range_to({a, a, c, ROLE_NEXT}, {a, a, b, ROLE_NEXT}, root);
  EXPECT_EQ(b->next, a);
  EXPECT_EQ(a->next, c);
  EXPECT_TRUE(back_links_consistent(root, nullptr));
  free_construct_list(nullptr, root);
}


// Enter and Shift+Enter in insertion mode, with a platform that counts the beeps.
class PickAtSelectionTest : public RangeEditTest {
 protected:
  // Static so that the beep lambda can reach it without a capture. It outlives a single test,
  // which is why SetUp sets it back to zero.
  static int beeps;
  void SetUp() override {
    RangeEditTest::SetUp();
    saved_ = edit_command_platform();
    EditCommandPlatform platform;
    platform.beep = [] { ++beeps; };
    set_edit_command_platform(platform);
    beeps = 0;
  }
  void TearDown() override {
    // The mouse mode and the platform are global and outlive the fixture. Without this reset, a
    // test that ends in insertion mode would pass that on to the next one.
    current_mouse_mode = MOUSE_MODE_NORMAL;
    set_edit_command_platform(saved_);
  }
  // Insert command 3000 waiting for a place with a new statement.
  Construct* pending_statement(const char* text) {
    // GoogleTest's ASSERT macros return without a value and so cannot be used in a function that
    // returns a pointer. The group is begun before the range is made pending, since the later
    // insert and its undo belong to it.
    EXPECT_NE(world.begin(FACTORY_STATEMENT), nullptr);
    Construct* s = new_statement(text);
    set_pending_insert(s, s, true);
    current_mouse_mode = MOUSE_MODE_INSERTION_POINT;
    return s;
  }
  EditCommandPlatform saved_;
};
int PickAtSelectionTest::beeps = 0;

TEST_F(PickAtSelectionTest, EnterInsertsAfterAndShiftEnterBeforeTheSelection) {
  Construct* a = new_statement("a;");
  Construct* b = new_statement("b;");
  world.show(top_with(link_list({a, b})));
  // Inserting after a and inserting before b meet at the same link, so both rounds share the same
  // checks. Each round ends with an undo, which puts a, b back for the next one.
  struct Case {
    int insert_after;
    Construct** neighbour;
  } cases[] = {{1, &a}, {0, &b}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insert_after);
    set_view_selection(world.view, *c.neighbour, *c.neighbour);
    Construct* s = pending_statement("s;");
    insert_pending_at_selection(world.view, c.insert_after);
    EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
    EXPECT_EQ(a->next, s);  // after a, or before b: the same place here
    EXPECT_EQ(s->next, b);
    EXPECT_EQ(beeps, 0);
    ASSERT_TRUE(world.undo());
    EXPECT_EQ(a->next, b);
  }
}

TEST_F(PickAtSelectionTest, NoSelectionOrARefusedPlaceBeepsAndPickingGoesOn) {
  Construct* w = create_construct(nullptr, FACTORY_WHILE);
  world.show(top_with(w));
  const std::string before = bytes();
  clear_view_selection(world.view);
  ASSERT_TRUE(world.begin(FACTORY_CASE));
  Construct* c = create_construct(nullptr, FACTORY_CASE);  // a case fits no while body
  set_pending_insert(c, c, true);
  current_mouse_mode = MOUSE_MODE_INSERTION_POINT;
  // Nothing is selected, so there is no place to insert at: one beep. The second call has a
  // selection, the placeholder in the while body, but a case may not go there, which makes the
  // second beep.
  insert_pending_at_selection(world.view, 1);
  EXPECT_EQ(beeps, 1);
  set_view_selection(world.view, get_child(w, ROLE_BODY), nullptr);
  insert_pending_at_selection(world.view, 1);
  EXPECT_EQ(beeps, 2);
  // A refusal must not end the picking. The mode, the running group and the pending range all
  // survive, so the user can choose another place or cancel.
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_INSERTION_POINT);
  EXPECT_NE(running_undo_group(), nullptr);
  EXPECT_EQ(insert_target_range.first, c);
  EXPECT_EQ(bytes(), before);
  cancel_insertion_mode(nullptr);  // Esc: the group goes, the case is freed
  EXPECT_EQ(running_undo_group(), nullptr);
  EXPECT_EQ(insert_target_range.first, nullptr);
}

TEST_F(PickAtSelectionTest, AnEmptySegmentTakesThePendingRangeAtOnce) {
  world.show(top_with(nullptr));
  Construct* s = pending_statement("only;");
  // No selection is made here, yet the insert goes through: an empty body has no neighbour to
  // select, and so the segment itself is the place.
  insert_pending_at_selection(world.view, 1);
  EXPECT_EQ(segment_body(world.top()), s);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(segment_body(world.top()), nullptr);
}

TEST_F(PickAtSelectionTest, ARefusedInsertIntoAnEmptySegmentAbortsTheGroup) {
  world.show(top_with(nullptr));
  ASSERT_TRUE(world.begin(FACTORY_CASE));
  Construct* c = create_construct(nullptr, FACTORY_CASE);
  set_pending_insert(c, c, true);
  // Here a refusal ends the command instead of letting the picking go on. The group is no longer
  // running, the pending range is cleared and the segment is still empty.
  insert_pending_into_empty_segment(c, world.view, FACTORY_CASE, nullptr);
  EXPECT_EQ(segment_body(world.top()), nullptr);
  EXPECT_EQ(running_undo_group(), nullptr);
  EXPECT_EQ(insert_target_range.first, nullptr);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
}

TEST_F(RangeEditTest, AnEncloseThatCannotMakeItsConstructChangesNothing) {
  Construct* a = new_statement("a;");
  world.show(top_with(a));
  const std::string before = bytes();
  ASSERT_TRUE(world.begin(2461));
  set_view_selection(world.view, a, a);
  // The group and the selection are in place first, so a failed creation is what stops the
  // enclose. The failure is switched off again before the abort, so that the clean-up and the
  // comparison run under normal conditions.
  set_out_of_memory();
  EXPECT_EQ(enclose_selection(nullptr, FACTORY_IF, ROLE_THEN), nullptr);
  clear_out_of_memory();
  abort_command_group(nullptr, world.view, current_undo_group);
  EXPECT_EQ(bytes(), before);
  // No command group: refused as well.
  EXPECT_EQ(enclose_selection(nullptr, FACTORY_IF, ROLE_THEN), nullptr);
  EXPECT_EQ(bytes(), before);
}

}  // namespace
}  // namespace zent
