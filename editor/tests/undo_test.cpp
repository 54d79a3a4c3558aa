// Undo: the Undo item's text, step lists, the group life cycle (keep, commit, abort), window
// identities and incomplete groups.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/model/work_buffers.h"
#include "core/platform/helpers.h"
#include "editor/range_edit.h"
#include "editor/selection.h"
#include "editor/tests/edit_tree_support.h"
#include "editor/mouse_modes.h"
#include "editor/undo.h"
#include "editor/undo_platform.h"

namespace zent {
namespace {

using test::EditWorld;

// --- The Undo item's text ------------------------------------------------------------------

std::string compose(const char* item, const char* plain) {
  // An exact-size heap buffer, so that a write past it is caught.
  std::unique_ptr<char[]> buffer(new char[kUndoTextBufferSize]);
  compose_undo_text(buffer.get(), item, plain);
  // The characters are copied into the returned string before the unique_ptr frees the buffer.
  return buffer.get();
}

// Walks compose_undo_text through its rules. For "Searc&h/Replace...\tCtrl+H" the shortcut behind
// the TAB goes, then the dots and the ampersand, and "Search/Replace" lands between "U&ndo " and
// the plain text's own "\tAlt+Bksp". The ampersand of the plain text stays, because it marks the
// Undo item's own access key.
TEST(UndoTextTest, ComposesThePlainTextWithTheCommandsName) {
  struct Case {
    const char* item;
    const char* plain;
    std::string expected;
  } cases[] = {
      {"&Move\tCtrl+M", "U&ndo\tAlt+Bksp", "U&ndo Move\tAlt+Bksp"},
      {"&Insert", "U&ndo\tAlt+Bksp", "U&ndo Insert\tAlt+Bksp"},
      {"Searc&h/Replace...\tCtrl+H", "U&ndo\tAlt+Bksp", "U&ndo Search/Replace\tAlt+Bksp"},
      // Blanks and dots before the TAB go; a plain text without TAB keeps no tail.
      {"D&elete", "&Undo ..\tAlt+Backspace", "&Undo Delete\tAlt+Backspace"},
      {"D&elete", "&Undo", "&Undo Delete"},
      // No item text: the plain text alone.
      {nullptr, "U&ndo\tAlt+Bksp", "U&ndo\tAlt+Bksp"},
      {"", "U&ndo\tAlt+Bksp", "U&ndo\tAlt+Bksp"},
  };
  for (const Case& c : cases) {
    // A null item gets a printable label here, since the trace message is built from a C string.
    SCOPED_TRACE(c.item ? c.item : "(null)");
    EXPECT_EQ(compose(c.item, c.plain), c.expected);
  }
}

// Pins the length limit from both sides. The sum of the two inputs as passed in decides, not the
// length of the result.
TEST(UndoTextTest, EightyCharactersComposeAndEightyOneKeepThePlainText) {
  const std::string plain = "U&ndo\tAlt+Bksp";  // 14 characters
  // Item and plain text together exactly 80: composed, one character longer than both
  // (the blank), and it fits its buffer.
  std::string item80(80 - plain.size(), 'x');
  // 66 x's and 14 plain characters make 80, so this composes. The added blank brings the result to
  // 81.
  std::string composed = compose(item80.c_str(), plain.c_str());
  EXPECT_EQ(composed, "U&ndo " + item80 + "\tAlt+Bksp");
  EXPECT_EQ(composed.size(), 81u);
  // Strictly less, because the terminating zero needs a byte too: 81 characters take 82 bytes.
  EXPECT_LT(composed.size(), kUndoTextBufferSize);
  // 81: the plain text unchanged.
  std::string item81(81 - plain.size(), 'x');
  // 67 x's and 14 plain characters make 81, one too many, so the item is left out entirely instead
  // of being cut short.
  EXPECT_EQ(compose(item81.c_str(), plain.c_str()), plain);
  // A plain text of the longest kind with a long item.
  std::string long_plain(78, 'p');
  // The ampersand counts towards the limit although it is dropped from the result: 78 + 2 for "&A"
  // is 80 and composes, while 78 + 3 for "&AB" is 81 and falls back to the plain text.
  EXPECT_EQ(compose("&A", long_plain.c_str()), long_plain + " A");
  EXPECT_EQ(compose("&AB", long_plain.c_str()), long_plain);
}

// Checks where the name of a command comes from: its own menu item, another item (2335 borrows the
// text of 2330), the title of the popup that holds it, or nowhere. Command 0, meaning no command
// to name, gives the plain text.
TEST(UndoTextTest, SourcesByCommand) {
  struct Case {
    std::uint16_t command;
    UndoTextSourceKind kind;
    int id;
  } cases[] = {
      {2360, UNDO_TEXT_ITEM, 2360},      {2365, UNDO_TEXT_ITEM, 2365},
      {2335, UNDO_TEXT_ITEM, 2330},      {2461, UNDO_TEXT_POPUP, UNDO_POPUP_ENCLOSE},
      {2504, UNDO_TEXT_POPUP, UNDO_POPUP_ENCLOSE}, {2528, UNDO_TEXT_PLAIN, 0},
      {3000, UNDO_TEXT_POPUP, UNDO_POPUP_INSERT},  {5500, UNDO_TEXT_POPUP, UNDO_POPUP_INSERT},
      {2310, UNDO_TEXT_PLAIN, 0},        {0, UNDO_TEXT_PLAIN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    UndoTextSource s = undo_text_source(c.command);
    EXPECT_EQ(s.kind, c.kind);
    // For a plain source only the kind is compared; the zero in those rows is just a filler.
    if (c.kind != UNDO_TEXT_PLAIN) {
      EXPECT_EQ(s.id, c.id);
    }
  }
}

// --- Step lists ---------------------------------------------------------------------------

TEST(UndoStepTest, TakeKeepsTheListHeadRight) {
  // The out-of-memory switch is global, so a setting left on by an earlier test could make the
  // appends below fail.
  clear_out_of_memory();
  // The list pointer refers to the newest step, and append_undo_step returns the new head. After
  // the three appends the order from the head is VIEW_STATE, ACTIVE_VIEW, VIEW_REFRESH.
  UndoStep* list = nullptr;
  UndoPayload p{};
  list = append_undo_step(list, p, UNDO_VIEW_REFRESH);
  list = append_undo_step(list, p, UNDO_ACTIVE_VIEW);
  list = append_undo_step(list, p, UNDO_VIEW_STATE);
  ASSERT_EQ(undo_list_length(list), 3);
  // The head itself.
  UndoStep* taken = take_undo_step(&list, UNDO_VIEW_STATE);
  // Taking the head must move the caller's pointer to the next older step and cut the links on
  // both sides; otherwise the list would still lead to a step that is freed below.
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->older, nullptr);
  EXPECT_EQ(list->op, UNDO_ACTIVE_VIEW);
  EXPECT_EQ(list->newer, nullptr);
  // A taken step belongs to the caller, as free_undo_list can no longer reach it.
  free_undo_step(taken);
  // The oldest.
  taken = take_undo_step(&list, UNDO_VIEW_REFRESH);
  // Now the other end goes: the remaining step must lose its older link, while the head stays
  // where it is.
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(list->older, nullptr);
  EXPECT_EQ(undo_list_length(list), 1);
  free_undo_step(taken);
  // With no step of the wanted kind the result is null, so callers have to check it.
  EXPECT_EQ(take_undo_step(&list, UNDO_TEXT), nullptr);
  // The return value replaces the head, which keeps the caller from holding a pointer to freed
  // steps.
  list = free_undo_list(list);
  EXPECT_EQ(list, nullptr);
}

// --- Groups --------------------------------------------------------------------------------

Construct* two_statement_top(Construct** a, Construct** b) {
  *a = new_statement("a;");
  *b = new_statement("b;");
  Construct* top = wrap_in_segment(link_list({*a, *b}), true);
  // The root has no parent, hence the null. The back links are what code climbs to get from a
  // construct to its enclosing segment.
  set_back_links(top, nullptr);
  return top;
}

// Answers for the menu, so that the group tests run without a window. A source it does not know
// gives null, which compose_undo_text turns into the plain text.
const char* menu_texts(const UndoTextSource& s) {
  if (s.kind == UNDO_TEXT_ITEM && s.id == 2360) return "&Move\tCtrl+M";
  if (s.kind == UNDO_TEXT_ITEM && s.id == 2365) return "D&elete\tDel";
  if (s.kind == UNDO_TEXT_POPUP && s.id == UNDO_POPUP_INSERT) return "&Insert";
  return nullptr;
}

// Each test starts with a top segment holding a and then b, shown in one window. The undo groups,
// the pending range and the Undo text are globals, so the fixture puts back the text and the
// lookup it replaced.
class UndoGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.state.ok());
    set_undo_menu_text_lookup(menu_texts);
    // The text buffer may be absent; the test that compares item texts then skips itself, and the
    // others run without it.
    if (undo_menu_text) {
      saved_ = undo_menu_text;
      std::strcpy(undo_menu_text, "U&ndo\tAlt+Bksp");
    }
    world.show(two_statement_top(&a, &b));
  }
  void TearDown() override {
    set_undo_menu_text_lookup(nullptr);
    if (undo_menu_text) std::strcpy(undo_menu_text, saved_.c_str());
  }
  // Comparing serialised trees checks the whole content and order at once. Where identity matters,
  // the tests compare pointers as well.
  std::string bytes() { return test::serialise_tree(world.top()); }
  EditWorld world;
  Construct* a = nullptr;
  Construct* b = nullptr;
  std::string saved_;
};

// Undo is its own reverse: the first call takes the Move back, the second does it again. The item
// names the command only before the first Undo.
TEST_F(UndoGroupTest, MoveUndoUndoEndsAtTheTargetWithTheItemTexts) {
  if (!undo_menu_text) GTEST_SKIP() << "no editor buffers";
  const std::string before = bytes();
  // Puts the range a..a behind b, so the body goes from a, b to b, a.
  ASSERT_TRUE(world.move(a, a, b, ROLE_NEXT));
  EXPECT_STREQ(last_undo_item_text(), "U&ndo Move\tAlt+Bksp");
  EXPECT_TRUE(undo_available(world.view));
  const std::string moved = bytes();
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(bytes(), before);
  EXPECT_STREQ(last_undo_item_text(), "U&ndo\tAlt+Bksp");
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(bytes(), moved);
  // The very same constructs are linked again, not copies, so pointers held elsewhere stay valid
  // across Undo and redo.
  EXPECT_EQ(b->next, a);
  // The redo re-executes the same records: no step was made or lost on the way.
  EXPECT_EQ(undo_list_length(current_undo_group->steps), 4);
}

// Undo has to work when memory has run out, so whatever it needs must already be in the recorded
// steps. The tree check at the end catches links left half changed.
TEST_F(UndoGroupTest, UndoAllocatesNothing) {
  ASSERT_TRUE(world.move(a, a, b, ROLE_NEXT));
  const std::string moved = bytes();
  set_out_of_memory();  // every allocation fails from here
  ASSERT_TRUE(world.undo());
  ASSERT_TRUE(world.undo());
  // Switched back before the checks, and so that the failure mode does not leak into later tests.
  clear_out_of_memory();
  EXPECT_EQ(bytes(), moved);
  EXPECT_EQ(test::check_tree(world.top()), "");
}

// Starting a command moves the last finished group aside instead of freeing it. Only this makes it
// possible for an abort to give the user back the Undo they had before.
TEST_F(UndoGroupTest, AnAbortedCommandLeavesThePreviousGroupForUndo) {
  ASSERT_TRUE(world.remove(b, b));
  const std::string deleted = bytes();
  UndoGroup* kept = current_undo_group;
  // Insert, then Esc while picking: the insert's group is aborted.
  ASSERT_TRUE(world.begin(3000));
  EXPECT_EQ(previous_undo_group, kept);
  // The new statement is not in the tree yet, so the pending range is its only holder and the
  // abort must free it. The Move test below passes false for a range that the tree still holds.
  set_pending_insert(new_statement("new;"), nullptr, true);
  abort_command_group(nullptr, world.view, current_undo_group);
  EXPECT_EQ(current_undo_group, kept);
  EXPECT_EQ(previous_undo_group, nullptr);
  EXPECT_EQ(insert_target_range.first, nullptr);  // the pending statement was freed
  EXPECT_EQ(bytes(), deleted);
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(a->next, b);
}

// Counterpart of the abort: once a new command is committed, the group kept aside is dropped, so
// there is one level of Undo and the surviving group has no neighbours.
TEST_F(UndoGroupTest, ACommitFreesTheKeptGroup) {
  ASSERT_TRUE(world.remove(b, b));
  ASSERT_TRUE(world.begin(2365));
  ASSERT_NE(previous_undo_group, nullptr);
  ASSERT_TRUE(delete_range(world.view, a, a));
  end_command_group(nullptr, world.view);
  EXPECT_EQ(previous_undo_group, nullptr);
  EXPECT_EQ(current_undo_group->older, nullptr);
  EXPECT_EQ(current_undo_group->newer, nullptr);
}

// A group remembers the segment it changed, and Undo is offered only in a window showing that
// segment. Otherwise the user would change something out of sight.
TEST_F(UndoGroupTest, UndoIsOnlyForTheSegmentTheCommandChanged) {
  Construct* inner = wrap_in_segment(new_statement("inner;"), true);
  ASSERT_TRUE(world.drop(3010, inner, inner, b, ROLE_NEXT, true));
  ASSERT_TRUE(undo_available(world.view));
  // Changes the window directly without recording a step, so the group still belongs to the top
  // segment.
  set_view_segment(world.view, inner, VIEW_SEGMENT_CLEAR_SELECTION);
  EXPECT_FALSE(undo_available(world.view));
  EXPECT_FALSE(world.undo());
  set_view_segment(world.view, world.top(), VIEW_SEGMENT_CLEAR_SELECTION);
  EXPECT_TRUE(world.undo());
  EXPECT_EQ(b->next, nullptr);
}

// Steps name their window by a ViewRef and not by its address, because a new window may be given
// the memory of a closed one.
TEST_F(UndoGroupTest, StepsApplyOnlyToTheWindowTheyWereRecordedFor) {
  ViewWindow* second = world.state.add_view(2, world.top());
  ASSERT_TRUE(world.begin(2365));
  // This selection step is recorded for the second window, while the delete below works in the
  // first. The group thus holds steps for two windows.
  select_range_undoable(second, a, a, nullptr, nullptr);
  ASSERT_TRUE(delete_range(world.view, b, b));
  end_command_group(nullptr, world.view);
  // The second window goes away and a new one takes its place (maybe its very record).
  ViewRef old_ref = view_ref_of(second);
  // The window lets go of the tree before it is destroyed.
  second->shown_segment = nullptr;
  clear_view_selection(second);
  view_window_destroyed(second);
  ViewWindow* third = world.state.add_view(3, world.top());
  set_view_selection(third, a, a);
  EXPECT_NE(view_ref_of(third), old_ref);
  EXPECT_EQ(view_of_ref(old_ref), nullptr);
  Construct* third_selection = third->selection_first;
  // The step of the vanished window is passed over, and the rest of the group still brings b back.
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(third->selection_first, third_selection);  // untouched by the old window's step
  EXPECT_EQ(a->next, b);
}

// Replaying a group with a missing step would restore only part of what the command changed, so
// such a group is marked and refused as a whole.
TEST_F(UndoGroupTest, AStepThatCannotBeRecordedMakesTheGroupIncompleteAndTellsTheUser) {
  ASSERT_TRUE(world.begin(2365));
  ASSERT_TRUE(delete_range(world.view, b, b));
  // Failure is switched on for the selection step alone; the delete before it is recorded in full.
  set_out_of_memory();
  select_range_undoable(world.view, a, a, nullptr, nullptr);  // its step is lost
  clear_out_of_memory();
  end_command_group(nullptr, world.view);
  EXPECT_TRUE(current_undo_group->state & UNDO_GROUP_INCOMPLETE);
  EXPECT_FALSE(undo_available(world.view));
  EXPECT_TRUE(undo_group_state().incomplete);
  // One message for the command, not one for each refused Undo: this count is taken before the
  // Undo below.
  ASSERT_EQ(world.messages.size(), 1u);
  EXPECT_FALSE(world.undo());
  EXPECT_EQ(a->next, nullptr);  // the command stays done
}

// Both group pointers are set at this point, the finished delete as the previous group and the
// open insert as the current one, and a statement is pending. Clearing has to release the three of
// them.
TEST_F(UndoGroupTest, ClearingTheHistoryFreesEverything) {
  ASSERT_TRUE(world.remove(b, b));
  ASSERT_TRUE(world.begin(3000));
  set_pending_insert(new_statement("pending;"), nullptr, true);
  clear_undo_history(nullptr);
  EXPECT_EQ(current_undo_group, nullptr);
  EXPECT_EQ(previous_undo_group, nullptr);
  EXPECT_EQ(insert_target_range.first, nullptr);
  EXPECT_FALSE(undo_available(world.view));
  // Command 0 is the value that undo_text_source maps to the plain text.
  EXPECT_EQ(undo_text_command(), 0);
}

// REFRESH_UNDOABLE makes refresh_view record its work in two separate lists, one for the refresh
// and one for the window's state, besides the tree steps.
TEST_F(UndoGroupTest, ARefreshInAGroupIsRecordedTwiceAndReplayed) {
  ASSERT_TRUE(world.begin(2365));
  ASSERT_TRUE(delete_range(world.view, b, b));
  refresh_view(world.view->window, world.view, REFRESH_LAYOUT | REFRESH_UNDOABLE);
  EXPECT_EQ(undo_list_length(current_undo_group->refresh_list), 1);
  EXPECT_EQ(undo_list_length(current_undo_group->window_state_list), 1);
  end_command_group(nullptr, world.view);
  // The commit's own revalidation of the window is recorded as well.
  EXPECT_GE(undo_list_length(current_undo_group->refresh_list), 2);
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(a->next, b);
}

TEST_F(UndoGroupTest, AMovePickedAcrossWindowsUndoesIntoTheWindowWhereItStarted) {
  // A nested segment shown in two more windows; the Move starts in the first window (top),
  // the pointer passes the second and the drop happens in the third.
  Construct* inner = wrap_in_segment(new_statement("inner;"), true);
  ASSERT_TRUE(world.drop(3010, inner, inner, b, ROLE_NEXT, true));
  ViewWindow* start = world.view;
  ViewWindow* passed = world.state.add_view(2, inner);
  ViewWindow* target = world.state.add_view(3, inner);
  const std::string before = bytes();
  ASSERT_TRUE(world.begin(2360));
  move_source_range = range_place(a, a);
  // The statement stays in the tree until the drop, so the pending range does not own it.
  set_pending_insert(a, a, false);
  // The pointer carries the pick through the windows with the button held.
  current_mouse_mode = MOUSE_MODE_INSERTION_POINT;
  view_capture_active = 1;
  current_view = start;
  EXPECT_EQ(activate_view(start, passed), passed);
  EXPECT_EQ(current_view, passed);
  EXPECT_EQ(activate_view(passed, target), target);  // the chain keeps the starting window
  EXPECT_EQ(current_view, target);
  current_mouse_mode = MOUSE_MODE_NORMAL;
  view_capture_active = 0;
  // Passing through two windows leaves a single step, which still names the window where the pick
  // began.
  EXPECT_EQ(undo_list_length(current_undo_group->steps), 1);
  // The group's segment follows the window just entered, since that is where the drop will happen
  // and where Undo is then offered.
  EXPECT_EQ(current_undo_group->segment, inner);
  // The place is behind the first statement of the nested segment, so a ends up as its second.
  insert_target_range.anchor = segment_body(inner);
  insert_target_range.role = ROLE_NEXT;
  ASSERT_TRUE(insert_pending_range(nullptr, 2360, target, nullptr));
  EXPECT_EQ(segment_body(inner)->next, a);
  // Undo in the window of the drop: the tree comes back and the starting window is current.
  EXPECT_FALSE(undo_available(start));
  ASSERT_EQ(undo_command(nullptr, target), 1);
  EXPECT_EQ(current_view, start);
  EXPECT_EQ(bytes(), before);
  // The group now belongs to the segment of the starting window, so a redo is offered where the
  // user has been taken.
  EXPECT_EQ(current_undo_group->segment, world.top());
  current_view = start;
}

// Text steps exchange the recorded text with the one in the construct. After each Undo the record
// therefore holds the other version and serves for the next one.
TEST_F(UndoGroupTest, TextAndHeaderTextChangesSwapBackAndForth) {
  Construct* w = create_construct(nullptr, FACTORY_WHILE);
  ASSERT_TRUE(world.drop(3200, w, w, b, ROLE_NEXT, true));
  ASSERT_TRUE(world.begin(2320));
  ASSERT_EQ(replace_text_recorded(a, pool_strdup("changed;")), 1);
  ASSERT_EQ(replace_header_text_recorded(w, pool_strdup("loop head")), 1);
  // Without a construct the call reports 0 and the group goes on normally.
  EXPECT_EQ(replace_text_recorded(nullptr, nullptr), 0);
  end_command_group(nullptr, world.view);
  EXPECT_STREQ(get_construct_text(a), "changed;");
  EXPECT_STREQ(get_header_text(w), "loop head");
  ASSERT_TRUE(world.undo());
  EXPECT_STREQ(get_construct_text(a), "a;");
  // The header had no text before, and it must come back as null, not as an empty text.
  EXPECT_EQ(get_header_text(w), nullptr);
  ASSERT_TRUE(world.undo());
  EXPECT_STREQ(get_construct_text(a), "changed;");
  EXPECT_STREQ(get_header_text(w), "loop head");
}

TEST_F(UndoGroupTest, AShownSegmentChangeIsUndoneInItsWindow) {
  Construct* inner = wrap_in_segment(new_statement("inner;"), true);
  ASSERT_TRUE(world.drop(3010, inner, inner, b, ROLE_NEXT, true));
  ASSERT_TRUE(world.begin(2670));
  Construct* top = world.top();
  set_view_segment(world.view, inner, VIEW_SEGMENT_CLEAR_SELECTION);
  // set_view_segment does not record by itself here, so the change from top to inner is recorded
  // in a separate call. That also moves the group to inner, the segment the window now shows.
  record_shown_segment(world.view, top, inner);
  EXPECT_EQ(current_undo_group->segment, inner);
  end_command_group(nullptr, world.view);
  ASSERT_TRUE(undo_available(world.view));
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(world.view->shown_segment, top);
  EXPECT_EQ(current_undo_group->segment, top);
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(world.view->shown_segment, inner);
}

// Undoes a group that is still open, before any commit.
TEST_F(UndoGroupTest, PickingWindowLosingItsRoleUndoesWhatWasRecorded) {
  set_view_selection(world.view, b, b);
  ASSERT_TRUE(world.begin(2360));
  clear_selection_undoable(world.view);
  EXPECT_EQ(world.view->selection_first, nullptr);
  undo_group_now(nullptr, world.view, current_undo_group);
  EXPECT_EQ(world.view->selection_first, b);
  // The steps are used up, so the abort that follows finds nothing to replay and only removes the
  // group.
  EXPECT_EQ(current_undo_group->steps, nullptr);
  abort_command_group(nullptr, world.view, current_undo_group);
}

}  // namespace
}  // namespace zent
