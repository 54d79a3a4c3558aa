// The Edit, Insert and Enclose commands on small trees: each command's effect, Undo and Redo
// of it, the enclose and cursor tables, the edited-text split, double clicks, the clipboard
// block and the failures the commands must survive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/formats/clipboard_block.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/mouse_modes.h"
#include "editor/range_edit.h"
#include "editor/selection.h"
#include "editor/tests/view_support.h"
#include "editor/undo.h"
#include "editor/view_host.h"
#include "render/colors.h"

namespace zent {
namespace {

using test::fake_window;
using test::make_segment;

// --- A readable form of a tree: kinds, texts and child lists by role ---------------------------

std::string dump(const Construct* list);

// A statement with the text a gives STATEMENT'a'. A construct without text gets no quotes, and
// each filled child slot adds its role number and list in braces, so two equal dumps mean the same
// kinds, texts and places.
std::string dump_one(const Construct* c) {
  std::string out = construct_kind_name(c->kind) + 5;  // without "KIND_"
  if (const char* t = get_construct_text(c)) out += "'" + std::string(t) + "'";
  // The cast is there for the walker's signature; the callback only reads. Empty slots are left
  // out of the text.
  for_each_child_slot(0, const_cast<Construct*>(c), [&out](Construct* head, std::uint16_t role) {
    if (head) out += "{" + std::to_string(role) + ":" + dump(head) + "}";
    return 1;
  });
  return out;
}

// Siblings are parted by one blank and a null list gives an empty string. With dump_one it
// recurses through the whole tree.
std::string dump(const Construct* list) {
  std::string out;
  for (const Construct* c = list; c; c = c->next) {
    if (!out.empty()) out += ' ';
    out += dump_one(c);
  }
  return out;
}

// --- The platform the commands see -------------------------------------------------------------

struct Recorded {
  std::vector<std::uint16_t> posted;
  std::vector<std::uint16_t> sent;
  std::vector<std::uint16_t> disabled;  // menu items that count as grayed
  unsigned keys = 0;
  std::vector<std::string> cursors;
  std::vector<unsigned> prompts;
  // Set to false, this makes the platform refuse the block, as a clipboard that cannot be opened
  // would.
  bool clipboard_accepts = true;
  // The record owns this block. A newer block replaces and frees it, and TearDown frees the last
  // one.
  GlobalHandle clipboard = nullptr;
  int editor_starts = 0;
};
// The platform's callbacks capture nothing and reach the running test's record through this
// pointer. It must be set while the recording platform is installed.
Recorded* g_rec = nullptr;

// Nothing here carries a command out: posted and sent commands are only noted. A test that expects
// a follow-up command looks for its number in the record and finds the tree unchanged.
EditCommandPlatform recording_platform() {
  EditCommandPlatform p;
  p.post_command = [](WindowRef, std::uint16_t id) { g_rec->posted.push_back(id); };
  p.send_command = [](WindowRef, std::uint16_t id) { g_rec->sent.push_back(id); };
  p.command_enabled = [](WindowRef, std::uint16_t id) {
    for (std::uint16_t d : g_rec->disabled)
      if (d == id) return false;
    return true;
  };
  p.held_keys = [] { return g_rec->keys; };
  // The arrow and busy cursors are noted by those words, others by their resource name, such as
  // copy_cur. A null name becomes a question mark, because a string cannot be built from null.
  p.show_cursor = [](EditCursor c, const char* name) {
    g_rec->cursors.push_back(c == EditCursor::arrow ? "arrow"
                             : c == EditCursor::busy ? "busy"
                                                     : std::string(name ? name : "?"));
  };
  p.set_mode_prompt = [](unsigned id) { g_rec->prompts.push_back(id); };
  // The callback takes over the block in both cases: refused, it is freed here; accepted, it stays
  // in the record. The caller must not free it afterwards.
  p.put_clipboard_block = [](WindowRef, GlobalHandle block) {
    if (!g_rec->clipboard_accepts) {
      global_free(block);
      return false;
    }
    if (g_rec->clipboard) global_free(g_rec->clipboard);
    g_rec->clipboard = block;
    return true;
  };
  // Returning false tells the command that no editor was started, while the counter shows that it
  // did ask for one.
  p.edit_text = [](WindowRef, ViewWindow*, std::uint16_t) {
    ++g_rec->editor_starts;
    return false;
  };
  return p;
}

// One diagram window on a top segment whose body the test gives; the command platform
// records; undo history, pending ranges, modes and settings are put back at the end.
class EditFixture : public ::testing::Test {
 protected:
  test::ViewState state;
  Recorded rec;
  Construct* top = nullptr;
  ViewWindow* view = nullptr;
  WindowRef frame = fake_window(99);

  // No tree or window exists after this. Each test builds its own body and calls show() or
  // show_statements() before it selects or edits.
  void SetUp() override {
    ASSERT_TRUE(state.ok());
    // The record comes before the platform, whose callbacks use the pointer without checking it.
    g_rec = &rec;
    set_edit_command_platform(recording_platform());
    ViewHost host;
    host.frame_window = frame;
    set_view_host(host);
    // With repeat off, a finished insertion does not post its command again. The tests of the
    // repeat switch it on themselves.
    settings.repeat_commands = 0;
    current_mouse_mode = MOUSE_MODE_NORMAL;
  }

  void TearDown() override {
    // The history is cleared first, while the constructs of the tree are still there.
    clear_undo_history(nullptr);
    current_mouse_mode = MOUSE_MODE_NORMAL;
    view_capture_active = 0;
    settings.repeat_commands = 0;
    if (rec.clipboard) global_free(rec.clipboard);
    // The recording platform is taken out before g_rec becomes null, so no callback can run
    // without a record.
    set_edit_command_platform(EditCommandPlatform{});
    g_rec = nullptr;
    // The root is taken from the global, which is then unset before the list is freed. In a test
    // that never called show(), this relies on the global being null.
    Construct* root = diagram_root();
    set_diagram_root(nullptr);
    free_construct_list(nullptr, root);
    // Some tests make allocations fail on purpose, and the flag must not carry over into the next
    // test.
    clear_out_of_memory();
  }

  // The top segment holding the body; the window shows it.
  void show(Construct* body) {
    top = make_segment("top", body);
    ASSERT_NE(top, nullptr);
    set_diagram_root(top);
    view = state.add_view(1, top);
    ASSERT_NE(view, nullptr);
  }
  // The statements are chained by next only, in the order given, and handed to show(). An empty
  // list shows an empty body.
  void show_statements(std::initializer_list<const char*> texts) {
    Construct* list = nullptr;
    Construct* tail = nullptr;
    for (const char* t : texts) {
      Construct* s = new_statement(t);
      if (tail) tail->next = s;
      else list = s;
      tail = s;
    }
    show(list);
  }
  // This follows the window, not top. After a command that changes the shown segment, body() and
  // nth() look into the new one.
  Construct* body() { return segment_body(view->shown_segment); }
  std::string body_text() { return dump(body()); }
  // The n-th construct (0-based) of the shown body.
  Construct* nth(int n) {
    // The result is null when the body has n constructs or fewer.
    Construct* c = body();
    while (c && n-- > 0) c = c->next;
    return c;
  }
  // With one argument the range is that single construct. Otherwise first and last must be
  // siblings in that order.
  void select(Construct* first, Construct* last = nullptr) {
    set_view_selection(view, first, last ? last : first);
  }
  int edit(std::uint16_t command) { return edit_command(frame, command, 0); }
  int undo() { return undo_command(frame, view); }
  // The command ran, Undo gives back `before` and Redo (a second Undo) the result again.
  void expect_undo_redo(const std::string& before) {
    // Call this right after the command, since the tree as it stands now is taken for the result.
    // The second Undo puts that result back, so a test can go on from the changed tree.
    const std::string after = dump(diagram_root());
    ASSERT_EQ(undo(), 1);
    EXPECT_EQ(dump(diagram_root()), before);
    ASSERT_EQ(undo(), 1);
    EXPECT_EQ(dump(diagram_root()), after);
    // The dump follows only the forward links and child slots, so the back links need a check of
    // their own.
    EXPECT_EQ(back_links_consistent(diagram_root(), nullptr), 1);
  }
};

// --- Tables ------------------------------------------------------------------------------------

TEST(EncloseTable, EachEncloseCommandOfTheMenuFindsItsInsertCommandAndRole) {
  // Each row holds the enclose command, the construct it must insert and the child slot that must
  // receive the selection. Thus 2461 and 2462 both insert 3100 and differ only in the branch.
  struct Case {
    std::uint16_t command, insert, role;
  };
  const Case cases[] = {
      {2461, 3100, ROLE_THEN},     {2462, 3100, ROLE_ELSE},      {2481, 3200, ROLE_BODY},
      {2482, 3720, ROLE_BODY},     {2483, 3710, ROLE_BODY},      {2487, 4400, ROLE_BRANCHES},
      {2488, 4400, ROLE_OTHERWISE}, {2494, 3650, ROLE_BODY},     {2496, 3740, ROLE_BODY},
      {2504, 4710, ROLE_BODY},     {2490, 4320, ROLE_CONDITION}, {2527, 3870, ROLE_BODY},
  };
  for (const Case& c : cases) {
    // Both results start at 0 for each row, so a value from the row before cannot pass for an
    // answer.
    std::uint16_t insert = 0, role = 0;
    ASSERT_TRUE(enclose_command_target(c.command, nullptr, nullptr, &insert, &role)) << c.command;
    EXPECT_EQ(insert, c.insert) << c.command;
    EXPECT_EQ(role, c.role) << c.command;
  }
  // Numbers between and around the entries must be refused, and so must 3100, which the table
  // knows only as an insert command. The result pointers are null here, so a refusal must not
  // write through them.
  for (std::uint16_t none : {2460, 2492, 2528, 2600, 3100})
    EXPECT_FALSE(enclose_command_target(none, nullptr, nullptr, nullptr, nullptr)) << none;
}

TEST(CursorNames, CommandsShowTheCursorOfTheirConstruct) {
  struct Case {
    std::uint16_t command;
    bool vertical;
    const char* name;
  };
  // The flag matters for some commands only: 3100 gives if or altif by it, while 5000 gives altif
  // with the flag off.
  const Case cases[] = {
      {2340, false, "copy"},   {2360, false, "move"},     {2630, false, "clip"},
      {2640, true, "clip"},    {3000, false, "rect"},     {4720, false, "rect"},
      {5400, false, "rect"},   {9999, false, "rect"},     {3100, false, "if"},
      {3100, true, "altif"},   {3150, true, "altif"},     {5000, false, "altif"},
      {3200, false, "while"},  {3710, false, "while"},    {3720, false, "repeat"},
      {4400, false, "case"},   {4500, false, "case_br"},  {4600, false, "case_br"},
      {3650, false, "block"},  {3740, false, "block"},    {4710, false, "block"},
      {3780, false, "leave"},  {3790, false, "leave"},    {4700, false, "leave"},
      {4320, false, "and"},    {4330, false, "or"},       {4340, false, "xor"},
      {4350, false, "not"},    {4900, false, "except"},   {4900, true, "aexcept"},
      {5500, false, "bst"},    {8404, false, "bst"},      {3500, false, "cycle"},
      {3600, false, "cycle_ex"}, {3730, false, "call"},   {4310, false, "frage"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(insertion_cursor_base_name(c.command, c.vertical), c.name) << c.command;

  // if_vertical is a global that outlives the test, so its value is kept and put back at the end.
  const bool saved = if_vertical;
  if_vertical = false;
  char buffer[32];
  // The last argument picks the variant: 0 adds _cur to the base name, 1 adds a_cur and 2 adds
  // b_cur.
  EXPECT_STREQ(insertion_cursor_resource(buffer, sizeof buffer, 3100, 0), "if_cur");
  EXPECT_STREQ(insertion_cursor_resource(buffer, sizeof buffer, 3200, 1), "whilea_cur");
  EXPECT_STREQ(insertion_cursor_resource(buffer, sizeof buffer, 2630, 2), "clipb_cur");
  // Five bytes hold four characters and the end mark, so whilea_cur is cut to whil instead of
  // running over the buffer.
  char tiny[5];
  EXPECT_STREQ(insertion_cursor_resource(tiny, sizeof tiny, 3200, 1), "whil");
  if_vertical = true;
  // Unlike the calls above, this one gets no flag or variant and takes the direction from
  // if_vertical.
  EXPECT_STREQ(get_insertion_cursor_name(3100), "altif");
  if_vertical = saved;
}

TEST(EditedText, SplitKeepsLineEndsWithTheFirstPartAndTheColumnOfTheSecond) {
  // The offset counts characters from the start of the text, CR and LF included; -1 asks for no
  // split.
  struct Case {
    const char* text;
    int offset;
    const char* first;   // null: none
    const char* second;  // null: none
  };
  // In the two-line example the second line starts at offset 8, so offset 10 is column 2. The
  // first part ends after the y and its blank, and the second gets two blanks in front of its =
  // sign to stay in that column.
  const Case cases[] = {
      {"abc", -1, "abc", nullptr},
      {"", -1, "", nullptr},
      {"ab\r\ncd", 2, "ab\r\n", "cd"},          // at the end of a line: its CR LF stays
      {"abcd\r\nef", 2, "ab", "  cd\r\nef"},    // in a line: the second keeps the column
      {"x = 1;\r\ny = 2;", 10, "x = 1;\r\ny ", "  = 2;"},
      {"abc", 0, nullptr, "abc"},
      {"abc", 3, "abc", nullptr},
      {"abc", 50, "abc", nullptr},
  };
  for (const Case& c : cases) {
    TextParts parts;
    ASSERT_TRUE(split_edited_text(c.text, c.offset, &parts)) << c.text;
    // The count follows from the request, not from what was found. At offset 0 or at the end of
    // the text it is still 2, although one of the parts is null.
    EXPECT_EQ(parts.count, c.offset < 0 ? 1 : 2);
    // Null is turned into a word of its own, because an empty part and no part are different
    // results: the empty text without a split must give an empty first part.
    EXPECT_EQ(parts.part[0] ? std::string(parts.part[0]) : "(none)",
              c.first ? std::string(c.first) : "(none)") << c.text << " @" << c.offset;
    EXPECT_EQ(parts.part[1] ? std::string(parts.part[1]) : "(none)",
              c.second ? std::string(c.second) : "(none)") << c.text << " @" << c.offset;
    // The parts belong to the caller and are freed for each row.
    free_text_parts(&parts);
  }
}

TEST(DoubleClick, TheCommandFollowsTheSelectionAndTheKeys) {
  test::EditorBuffers buffers;
  Construct* a = new_statement("a");
  Construct* b = new_statement("b");
  // No tree is built here, so the two statements are linked by hand in both directions to form a
  // range.
  a->next = b;
  b->back = a;
  Construct* segment = create_construct(nullptr, FACTORY_SEGMENT);
  Construct* empty = new_statement(nullptr);
  EXPECT_EQ(get_double_click_command(segment, segment, 0), EDIT_CMD_VIEW_DOWN);
  EXPECT_EQ(get_double_click_command(a, b, 0), EDIT_CMD_JOIN);
  // Shift turns the join of a range off, but on a single statement, as below, it changes nothing.
  EXPECT_EQ(get_double_click_command(a, b, HELD_KEY_SHIFT), 0);
  EXPECT_EQ(get_double_click_command(a, a, 0), EDIT_CMD_TEXT);
  EXPECT_EQ(get_double_click_command(a, a, HELD_KEY_SHIFT), EDIT_CMD_TEXT);
  EXPECT_EQ(get_double_click_command(a, a, HELD_KEY_CTRL), EDIT_CMD_WINDOW);
  EXPECT_EQ(get_double_click_command(a, a, HELD_KEY_ALT), EDIT_CMD_EXTERNAL);
  // A statement without text still opens the text command, so an empty one can be filled by a
  // double click.
  EXPECT_EQ(get_double_click_command(empty, empty, 0), EDIT_CMD_TEXT);
  EXPECT_EQ(get_double_click_command(nullptr, nullptr, 0), 0);
  // b hangs on a as its next construct and goes with this list, so it is not freed again.
  free_construct_list(nullptr, a);
  free_construct_list(nullptr, segment);
  free_construct_list(nullptr, empty);
}

// --- Edit commands ------------------------------------------------------------------------------

TEST_F(EditFixture, DeleteRemovesTheSelectionAndLeavesThePlaceholderAnEmptiedBodyNeeds) {
  show_statements({"a", "b", "c"});
  const std::string before = dump(top);
  select(nth(1));
  ASSERT_EQ(edit(EDIT_CMD_DELETE), 1);
  EXPECT_EQ(body_text(), "STATEMENT'a' STATEMENT'c'");
  // The removed statement must not stay selected, or the next command would work on a construct
  // outside the tree.
  EXPECT_EQ(view->selection_first, nullptr);
  expect_undo_redo(before);
}

TEST_F(EditFixture, DeleteOfTheOnlyConstructOfABranchLeavesItsPlaceholder) {
  Construct* if_construct = create_construct(nullptr, FACTORY_IF);
  show(if_construct);
  Construct* then_placeholder = get_child(if_construct, ROLE_THEN);
  Construct* x = new_statement("x");
  // The branch is filled directly, with no command running, so the delete is the one step that
  // Undo has to take back.
  replace_range_with_list(then_placeholder, then_placeholder, x, false);
  const std::string before = dump(top);
  select(x);
  ASSERT_EQ(edit(EDIT_CMD_DELETE), 1);
  // An IF's branch may not be left without a construct, so the placeholder comes back once x is
  // gone.
  EXPECT_EQ(get_child(if_construct, ROLE_THEN)->kind, KIND_PLACEHOLDER);
  expect_undo_redo(before);
}

TEST_F(EditFixture, ADeletedSegmentKeepsItsBodyAndNoLongerReliesOnItsRecord) {
  Construct* inner = make_segment("inner", new_statement("x"));
  Construct* a = new_statement("a");
  a->next = inner;
  show(a);
  // As a save leaves it: clean, its body in memory and on file at a record.
  set_segment_flags(inner, SEGMENT_BODY_LOADED | SEGMENT_BODY_ON_FILE | SEGMENT_CLEAN);
  // Any value other than zero will do; it only has to show that the delete resets it.
  segment_info(inner)->record_offset = 1234;
  const std::string before = dump(top);
  select(inner);
  ASSERT_EQ(edit(EDIT_CMD_DELETE), 1);
  // The deleted segment lives on in the undo step, while a later save may write the file anew. So
  // it drops its record and its clean mark and has to keep its body in memory for Undo.
  EXPECT_EQ(segment_info(inner)->record_offset, 0u);
  EXPECT_FALSE(segment_flags(inner) & SEGMENT_CLEAN);
  EXPECT_TRUE(hold_bodies_of_undo_steps());
  expect_undo_redo(before);
}

TEST_F(EditFixture, ASegmentWhoseBodyCannotBeReadIsNotDeleted) {
  Construct* lost = make_segment(nullptr, nullptr);
  Construct* a = new_statement("a");
  a->next = lost;
  show(a);
  // The flag claims a body on file, but no file stands behind it, so every attempt to load the
  // body fails.
  set_segment_flags(lost, SEGMENT_BODY_ON_FILE);
  const std::string before = dump(top);
  select(lost);
  EXPECT_EQ(edit(EDIT_CMD_DELETE), 0);
  // The refusal must also close the command's group, or the next command would run inside it.
  EXPECT_EQ(running_undo_group(), nullptr);
  EXPECT_EQ(dump(top), before);
  // The segment counts as loaded again before TearDown frees it, so nothing tries to read the
  // missing body.
  set_segment_flags(lost, SEGMENT_BODY_LOADED);
}

TEST_F(EditFixture, PlaceholdersAreNeitherCopiedMovedNorDeleted) {
  Construct* if_construct = create_construct(nullptr, FACTORY_IF);
  show(if_construct);
  const std::string before = dump(top);
  // A fresh IF has placeholders in both slots. One is a condition and the other a branch, so the
  // refusal does not depend on the role.
  for (std::uint16_t role : {ROLE_CONDITION, ROLE_THEN}) {
    select(get_child(if_construct, role));
    for (std::uint16_t command : {EDIT_CMD_COPY, EDIT_CMD_MOVE, EDIT_CMD_DELETE}) {
      EXPECT_EQ(edit(command), 0) << command << " at role " << role;
      EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
      EXPECT_EQ(running_undo_group(), nullptr);
    }
  }
  EXPECT_EQ(dump(top), before);
}

TEST_F(EditFixture, DuplicateOfTwoStatementsPutsTheCopiesBehindTheSecondAndSelectsThem) {
  show_statements({"a", "b", "c"});
  const std::string before = dump(top);
  select(nth(0), nth(1));
  ASSERT_EQ(edit(EDIT_CMD_DUPLICATE), 1);
  EXPECT_EQ(body_text(), "STATEMENT'a' STATEMENT'b' STATEMENT'a' STATEMENT'b' STATEMENT'c'");
  // The copies stand at 2 and 3, directly behind the selected a and b, and the selection moves on
  // to them.
  EXPECT_EQ(view->selection_first, nth(2));
  EXPECT_EQ(view->selection_last, nth(3));
  expect_undo_redo(before);
}

TEST_F(EditFixture, CopyWaitsForAPlaceAndEnterPutsTheCopyThere) {
  show_statements({"a", "b", "c"});
  const std::string before = dump(top);
  select(nth(0));
  // The result 1 means the command has started. The tree stays as it is until a place is picked,
  // which the unchanged body below confirms.
  ASSERT_EQ(edit(EDIT_CMD_COPY), 1);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_INSERTION_POINT);
  ASSERT_FALSE(rec.prompts.empty());
  EXPECT_EQ(rec.prompts.back(), kInsertionModePromptId);
  EXPECT_EQ(rec.cursors.back(), "copy_cur");
  EXPECT_EQ(body_text(), "STATEMENT'a' STATEMENT'b' STATEMENT'c'");
  select(nth(2));
  // This finishes the waiting copy: 1 puts it behind the selected c. Only then is there a change
  // for Undo to take back.
  insert_pending_at_selection(view, 1);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
  EXPECT_EQ(body_text(), "STATEMENT'a' STATEMENT'b' STATEMENT'c' STATEMENT'a'");
  expect_undo_redo(before);
}

TEST_F(EditFixture, ACopyThatRunsOutOfMemoryAbortsItsGroupAndKeepsTheLastCommandUndoable) {
  // The copy takes segment bodies along; one that cannot be read fails it.
  Construct* lost = make_segment(nullptr, nullptr);
  Construct* a = new_statement("a");
  a->next = lost;
  lost->next = new_statement("b");
  // The body is now a, lost, b, c. Deleting c first leaves one finished command in the history,
  // which the failed copy must not disturb.
  lost->next->next = new_statement("c");
  show(a);
  set_segment_flags(lost, SEGMENT_BODY_ON_FILE);
  select(nth(3));
  ASSERT_EQ(edit(EDIT_CMD_DELETE), 1);
  UndoGroup* committed = current_undo_group;
  const std::string after_delete = dump(top);
  // The range joins a, which can be copied, with lost, which cannot, so the command as a whole
  // must fail.
  select(nth(0), nth(1));
  EXPECT_EQ(edit(EDIT_CMD_COPY), 0);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
  EXPECT_EQ(running_undo_group(), nullptr);
  // Starting the copy opened a new group. After the failure the history must point at the delete
  // again, and the Undo below shows this by bringing c back as the fourth construct.
  EXPECT_EQ(current_undo_group, committed);
  // No range may stay pending, or a later insertion would still find it.
  EXPECT_EQ(insert_target_range.first, nullptr);
  EXPECT_EQ(dump(top), after_delete);
  ASSERT_EQ(undo(), 1);
  EXPECT_EQ(dump(nth(3)), "STATEMENT'c'");
  set_segment_flags(lost, SEGMENT_BODY_LOADED);
}

TEST_F(EditFixture, MoveTakesTheSelectionToThePickedPlace) {
  show_statements({"a", "b", "c"});
  const std::string before = dump(top);
  // The pointer is kept to tell a moved construct from an equal copy.
  Construct* a = nth(0);
  select(a);
  ASSERT_EQ(edit(EDIT_CMD_MOVE), 1);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_INSERTION_POINT);
  EXPECT_EQ(rec.cursors.back(), "move_cur");
  select(nth(2));
  insert_pending_at_selection(view, 1);
  EXPECT_EQ(body_text(), "STATEMENT'b' STATEMENT'c' STATEMENT'a'");
  EXPECT_EQ(nth(2), a);  // the same construct, not a copy
  expect_undo_redo(before);
}

TEST_F(EditFixture, ExtractOfTheThenBranchReplacesTheWholeIf) {
  Construct* if_construct = create_construct(nullptr, FACTORY_IF);
  Construct* tail = new_statement("z");
  if_construct->next = tail;
  show(if_construct);
  Construct* then_placeholder = get_child(if_construct, ROLE_THEN);
  Construct* x = new_statement("x");
  Construct* y = new_statement("y");
  x->next = y;
  replace_range_with_list(then_placeholder, then_placeholder, x, false);
  // x and y were joined by next alone, so the back links are set again for the whole tree before a
  // command relies on them.
  set_back_links(top, nullptr);
  const std::string before = dump(top);
  select(x, y);
  ASSERT_EQ(edit(EDIT_CMD_EXTRACT), 1);
  // The condition, the ELSE branch and the IF itself go, and x and y take its place in the list,
  // with z still behind them.
  EXPECT_EQ(body_text(), "STATEMENT'x' STATEMENT'y' STATEMENT'z'");
  expect_undo_redo(before);
}

TEST_F(EditFixture, ExtractInASegmentBodyKeepsTheSelectionAndDeletesTheRest) {
  show_statements({"a", "b", "c"});
  const std::string before = dump(top);
  Construct* b = nth(1);
  select(b);
  ASSERT_EQ(edit(EDIT_CMD_EXTRACT), 1);
  // Here the selection lies directly in the shown body. The segment around it stays, and the
  // statements before and behind the selection are deleted.
  EXPECT_EQ(body_text(), "STATEMENT'b'");
  EXPECT_EQ(body(), b);
  expect_undo_redo(before);
}

TEST_F(EditFixture, ExtractOfTheBodysStartDeletesWhatFollowsIt) {
  show_statements({"a", "b", "c"});
  const std::string before = dump(top);
  // Nothing stands before this selection, so there is only one part to delete, the c behind it.
  select(nth(0), nth(1));
  ASSERT_EQ(edit(EDIT_CMD_EXTRACT), 1);
  EXPECT_EQ(body_text(), "STATEMENT'a' STATEMENT'b'");
  expect_undo_redo(before);
}

TEST_F(EditFixture, PushDownPutsTheSelectionIntoANewSegmentAndPullUpDissolvesIt) {
  show_statements({"a", "b", "c"});
  const std::string before = dump(top);
  select(nth(0), nth(1));
  ASSERT_EQ(edit(EDIT_CMD_PUSH_DOWN), 1);
  ASSERT_EQ(nth(0)->kind, KIND_SEGMENT);
  EXPECT_EQ(dump(segment_body(nth(0))), "STATEMENT'a' STATEMENT'b'");
  EXPECT_EQ(nth(1)->kind, KIND_STATEMENT);
  // The check ends with the push down in force again, and the pull up below starts from there.
  expect_undo_redo(before);

  const std::string pushed = dump(top);
  select(nth(0));
  ASSERT_EQ(edit(EDIT_CMD_PULL_UP), 1);
  EXPECT_EQ(body_text(), "STATEMENT'a' STATEMENT'b' STATEMENT'c'");
  // Both pulled-up statements are selected, so the same range could be pushed down again at once.
  EXPECT_EQ(view->selection_first, nth(0));
  EXPECT_EQ(view->selection_last, nth(1));
  expect_undo_redo(pushed);
}

TEST_F(EditFixture, PullUpSkipsLeadingPlaceholdersOfABody) {
  Construct* placeholder = create_placeholder(nullptr, ROLE_BODY);
  Construct* x = new_statement("x");
  placeholder->next = x;
  // The first body is a placeholder followed by x; the second holds nothing but a placeholder.
  // Pulling both up must give just x.
  Construct* inner = make_segment(nullptr, placeholder);
  Construct* a = new_statement("a");
  a->next = inner;
  Construct* empty_inner = make_segment(nullptr, create_placeholder(nullptr, ROLE_BODY));
  inner->next = empty_inner;
  show(a);
  const std::string before = dump(top);
  select(nth(1), nth(2));
  ASSERT_EQ(edit(EDIT_CMD_PULL_UP), 1);
  // The placeholders go with their segments; x is pulled up, nothing of the second body.
  EXPECT_EQ(body_text(), "STATEMENT'a' STATEMENT'x'");
  EXPECT_EQ(view->selection_first, nth(1));
  // The selection ends at x too, because the second segment added nothing.
  EXPECT_EQ(view->selection_last, nth(1));
  expect_undo_redo(before);
}

TEST_F(EditFixture, PullUpOfASegmentWhoseBodyCannotBeReadChangesNothing) {
  Construct* inner = make_segment(nullptr, new_statement("x"));
  Construct* a = new_statement("a");
  Construct* lost = make_segment(nullptr, nullptr);
  a->next = inner;
  inner->next = lost;
  show(a);
  // The second segment's body is said to lie on a file that is not there.
  set_segment_flags(lost, SEGMENT_BODY_ON_FILE);
  const std::string before = dump(top);
  // The first segment could be pulled up, the second could not. The command must not stop halfway
  // with x already in the outer body.
  select(nth(1), nth(2));
  EXPECT_EQ(edit(EDIT_CMD_PULL_UP), 0);
  EXPECT_EQ(running_undo_group(), nullptr);
  EXPECT_EQ(dump(top), before);
  set_segment_flags(lost, SEGMENT_BODY_LOADED);
}

TEST_F(EditFixture, RefineMakesTheStatementTheTitleOfANewSegmentShownInTheWindow) {
  show_statements({"a", "b"});
  const std::string before = dump(top);
  Construct* a = nth(0);
  select(a);
  ASSERT_EQ(edit(EDIT_CMD_REFINE), 1);
  // The segment is reached through top, because the window now shows the new segment and nth(0)
  // would look inside it.
  Construct* segment = segment_body(top);
  ASSERT_EQ(segment->kind, KIND_SEGMENT);
  // The statement itself becomes the header, not a copy of its text.
  EXPECT_EQ(get_child(segment, ROLE_HEADER), a);
  EXPECT_EQ(view->shown_segment, segment);
  EXPECT_EQ(view->window, fake_window(1));
  // Undo is called directly here, since the window must go back to the old segment as well, and
  // expect_undo_redo() compares only trees.
  ASSERT_EQ(undo(), 1);
  EXPECT_EQ(view->shown_segment, top);
  EXPECT_EQ(dump(top), before);
}

TEST_F(EditFixture, EncloseIfThenTakesBothStatementsIntoTheThenBranch) {
  show_statements({"a", "b", "c"});
  const std::string before = dump(top);
  select(nth(0), nth(1));
  ASSERT_EQ(enclose_command(frame, 2461), 1);
  Construct* if_construct = nth(0);
  ASSERT_EQ(if_construct->kind, KIND_IF);
  EXPECT_EQ(dump(get_child(if_construct, ROLE_THEN)), "STATEMENT'a' STATEMENT'b'");
  // Only the chosen branch takes the statements; the other keeps the placeholder it was created
  // with.
  EXPECT_EQ(get_child(if_construct, ROLE_ELSE)->kind, KIND_PLACEHOLDER);
  EXPECT_EQ(nth(1)->kind, KIND_STATEMENT);
  expect_undo_redo(before);
}

TEST_F(EditFixture, EncloseSwitchCasePutsTheSelectionIntoTheFirstCasesBody) {
  show_statements({"a"});
  const std::string before = dump(top);
  select(nth(0));
  ASSERT_EQ(enclose_command(frame, 2487), 1);
  Construct* branch = get_child(nth(0), ROLE_BRANCHES);
  ASSERT_NE(branch, nullptr);
  // The case's break stays behind the enclosed statement.
  EXPECT_EQ(dump(get_child(branch, ROLE_BRANCH_BODY)), "STATEMENT'a' BREAK");
  expect_undo_redo(before);
}

TEST_F(EditFixture, AnEncloseCommandWithoutSelectionOrEntryChangesNothing) {
  show_statements({"a"});
  const std::string before = dump(top);
  // Two different reasons to refuse: first a valid command with nothing selected, then a selection
  // with a number that has no entry in the enclose table.
  EXPECT_EQ(enclose_command(frame, 2461), 0);
  select(nth(0));
  EXPECT_EQ(enclose_command(frame, 2460), 0);
  EXPECT_EQ(running_undo_group(), nullptr);
  EXPECT_EQ(dump(top), before);
}

TEST_F(EditFixture, SplitAndJoinDivideAndUniteStatements) {
  show_statements({"x = 1;\r\ny = 2;"});
  const std::string before = dump(top);
  select(nth(0));
  view->caret = TextPosition{0, 1};  // the start of the second line
  ASSERT_EQ(edit(EDIT_CMD_SPLIT), 1);
  EXPECT_EQ(body_text(), "STATEMENT'x = 1;\r\n' STATEMENT'y = 2;'");
  // The selection goes to the second part, where the caret stood.
  EXPECT_EQ(view->selection_first, nth(1));
  expect_undo_redo(before);

  const std::string split = dump(top);
  select(nth(0), nth(1));
  ASSERT_EQ(edit(EDIT_CMD_JOIN), 1);
  // The first text still ends in its CR LF, so the joined text is the original one, with no second
  // line end between the parts.
  EXPECT_EQ(body_text(), "STATEMENT'x = 1;\r\ny = 2;'");
  expect_undo_redo(split);
}

TEST_F(EditFixture, TheTextCommandsStartTheEditorAndAbortWithoutOne) {
  show_statements({"a"});
  select(nth(0));
  // The recording platform reports that no editor started, so the command returns 0 and must drop
  // the group it had opened.
  EXPECT_EQ(edit(EDIT_CMD_TEXT), 0);
  EXPECT_EQ(rec.editor_starts, 1);
  EXPECT_EQ(running_undo_group(), nullptr);
}

// --- Edited texts ---------------------------------------------------------------------------

TEST_F(EditFixture, AnEditedTextReplacesTheStatementAndAnEmptyOneLeavesWhatItsPlaceNeeds) {
  Construct* if_construct = create_construct(nullptr, FACTORY_IF);
  Construct* s = new_statement("s");
  if_construct->next = s;
  show(if_construct);
  Construct* condition = new_statement("c");
  Construct* placeholder = get_child(if_construct, ROLE_CONDITION);
  replace_range_with_list(placeholder, placeholder, condition, false);
  const std::string before = dump(top);

  // Each case runs as its own group and is undone afterwards.
  auto run = [&](Construct* target, const char* text, int split) {
    select(target);
    EXPECT_NE(begin_command_group(frame, view, current_undo_group, 2320), nullptr);
    const int failed = commit_edited_text(view, text, split, TextPosition{1, 0}, TextPosition{1, 0});
    end_command_group(frame, view);
    return failed;
  };
  ASSERT_EQ(run(s, "t", -1), 0);
  EXPECT_EQ(dump(nth(1)), "STATEMENT't'");
  EXPECT_EQ(view->selection_first, nth(1));
  EXPECT_EQ(view->caret.column, 1);
  ASSERT_EQ(undo(), 1);
  EXPECT_EQ(dump(top), before);

  ASSERT_EQ(run(nth(1), "", -1), 0);
  EXPECT_EQ(nth(1)->kind, KIND_STATEMENT);  // an empty statement in a body
  // The emptied statement has no text at all, not an empty one.
  EXPECT_EQ(get_construct_text(nth(1)), nullptr);
  ASSERT_EQ(undo(), 1);

  // The same empty text gives another result here: a condition slot falls back to its placeholder,
  // while a body keeps an empty statement.
  ASSERT_EQ(run(condition, "", -1), 0);  // in a condition: its placeholder
  EXPECT_EQ(get_child(if_construct, ROLE_CONDITION)->kind, KIND_PLACEHOLDER);
  ASSERT_EQ(undo(), 1);
  EXPECT_EQ(dump(top), before);
}

TEST_F(EditFixture, AnEditedHeaderTextReplacesTheHeaderAndUndoGivesTheOldBack) {
  Construct* while_construct = create_construct(nullptr, FACTORY_WHILE);
  show(while_construct);
  if (!has_header_text(while_construct)) GTEST_SKIP() << "while has no header text";
  set_header_text(while_construct, pool_strdup("i < n"));
  const std::string before = dump(top);
  select(while_construct);
  ASSERT_NE(begin_command_group(frame, view, current_undo_group, 2660), nullptr);
  // A header is selected through its construct, so the while stays in place and only its text
  // changes. No split is asked for and no caret position is given.
  ASSERT_EQ(commit_edited_text(view, "j < m", -1, kNoTextPosition, kNoTextPosition), 0);
  end_command_group(frame, view);
  EXPECT_STREQ(get_header_text(while_construct), "j < m");
  expect_undo_redo(before);
}

// --- Insert and insertion mode ------------------------------------------------------------------

TEST_F(EditFixture, InsertWaitsForAPlaceThenRepeatStartsTheCommandAgain) {
  show_statements({"a"});
  const std::string before = dump(top);
  settings.repeat_commands = 1;
  select(nth(0));
  // The body is not empty, so the command has to wait until a place is picked.
  ASSERT_EQ(insert_command(frame, FACTORY_IF, 0), 1);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_INSERTION_POINT);
  if_vertical = false;
  EXPECT_EQ(rec.cursors.back(), "if_cur");
  insert_pending_at_selection(view, 1);
  EXPECT_EQ(nth(1)->kind, KIND_IF);
  // The command is posted once, after the insertion is done. The recorder does not run it, so the
  // history holds a single insertion for the check below.
  ASSERT_EQ(rec.posted.size(), 1u);
  EXPECT_EQ(rec.posted[0], FACTORY_IF);
  expect_undo_redo(before);
}

TEST_F(EditFixture, RepeatNeverStartsAMoveAgainNorAGrayedCommand) {
  show_statements({"a", "b"});
  settings.repeat_commands = 1;
  // The repeat is on here, so the move is refused for what it is. FACTORY_WHILE is refused because
  // its menu item is disabled, and FACTORY_IF further down because the repeat is off.
  EXPECT_EQ(finish_command(frame, EDIT_CMD_MOVE), 0);
  rec.disabled.push_back(FACTORY_WHILE);
  EXPECT_EQ(finish_command(frame, FACTORY_WHILE), 0);
  EXPECT_TRUE(rec.posted.empty());
  settings.repeat_commands = 0;
  EXPECT_EQ(finish_command(frame, FACTORY_IF), 0);
  EXPECT_TRUE(rec.posted.empty());
  ASSERT_FALSE(rec.prompts.empty());
  // Even without a repeat, finishing a command takes the prompt away, with id 0, and brings the
  // arrow back.
  EXPECT_EQ(rec.prompts.back(), 0u);
  EXPECT_EQ(rec.cursors.back(), "arrow");
}

TEST_F(EditFixture, AnEmptyShownBodyTakesTheInsertAtOnce) {
  // With no construct in the body there is no place to choose between, so the insert does not
  // enter insertion mode.
  show(nullptr);
  const std::string before = dump(top);
  ASSERT_EQ(insert_command(frame, FACTORY_STATEMENT, 0), 1);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
  // The new statement has no text yet, so its dump is the bare kind.
  EXPECT_EQ(body_text(), "STATEMENT");
  expect_undo_redo(before);
}

TEST_F(EditFixture, CancellingAnInsertionKeepsThePreviousCommandUndoable) {
  show_statements({"a", "b"});
  select(nth(1));
  ASSERT_EQ(edit(EDIT_CMD_DELETE), 1);
  // Kept to show that the cancelled insert leaves the history where the delete had put it.
  UndoGroup* committed = current_undo_group;
  select(nth(0));
  ASSERT_EQ(insert_command(frame, FACTORY_WHILE, 0), 1);
  ASSERT_EQ(current_mouse_mode, MOUSE_MODE_INSERTION_POINT);
  cancel_insertion_mode(frame);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
  EXPECT_EQ(insert_target_range.first, nullptr);
  // The insert had begun a group of its own. Cancelling drops it and makes the delete the current
  // step again, so the Undo below brings b back.
  EXPECT_EQ(current_undo_group, committed);
  EXPECT_EQ(rec.prompts.back(), 0u);
  ASSERT_EQ(undo(), 1);
  EXPECT_EQ(body_text(), "STATEMENT'a' STATEMENT'b'");
  // Outside insertion mode cancelling does nothing.
  cancel_insertion_mode(frame);
  EXPECT_EQ(current_undo_group, committed);
}

TEST_F(EditFixture, APasteWithoutClipboardContentLeavesNoModeBehind) {
  show_statements({"a"});
  // Without sources the paste has nothing to build its constructs from, so it fails before it can
  // wait for a place.
  set_factory_sources(FactorySources{});
  select(nth(0));
  EXPECT_EQ(insert_command(frame, EDIT_CMD_PASTE, 0), 0);
  EXPECT_EQ(current_mouse_mode, MOUSE_MODE_NORMAL);
  EXPECT_EQ(running_undo_group(), nullptr);
  EXPECT_EQ(rec.cursors.back(), "arrow");
}

// --- Double click -------------------------------------------------------------------------------

TEST_F(EditFixture, ADoubleClickRunsTheSelectionsCommandOrGoesUp) {
  show_statements({"a"});
  select(nth(0));
  // The last argument is the construct that was hit. Since it lies in the selection, the
  // selection's own command is sent.
  handle_double_click(fake_window(1), view, nth(0));
  ASSERT_EQ(rec.sent.size(), 1u);
  EXPECT_EQ(rec.sent[0], EDIT_CMD_TEXT);
  handle_double_click(fake_window(1), view, nullptr);  // beside the selection: nothing
  EXPECT_EQ(rec.sent.size(), 1u);

  clear_view_selection(view);
  // With nothing selected, the three calls that follow try the way up: plain, with Alt, and plain
  // again with VIEW_UP disabled. Only the first two send something, so the count goes from 1 to 3.
  handle_double_click(fake_window(1), view, nullptr);
  rec.keys = HELD_KEY_ALT;
  handle_double_click(fake_window(1), view, nullptr);
  rec.disabled.push_back(EDIT_CMD_VIEW_UP);
  rec.keys = 0;
  handle_double_click(fake_window(1), view, nullptr);
  ASSERT_EQ(rec.sent.size(), 3u);
  EXPECT_EQ(rec.sent[1], EDIT_CMD_VIEW_UP);
  EXPECT_EQ(rec.sent[2], EDIT_CMD_VIEW_TOP);

  // In insertion mode a double click sends nothing, even though VIEW_UP is enabled again.
  current_mouse_mode = MOUSE_MODE_INSERTION_POINT;
  rec.disabled.clear();
  handle_double_click(fake_window(1), view, nullptr);
  EXPECT_EQ(rec.sent.size(), 3u);
}

// --- Clipboard ----------------------------------------------------------------------------------

TEST_F(EditFixture, CopyToClipboardPutsTheSelectionInABlockThatReadsBack) {
  show_statements({"a", "b", "c"});
  select(nth(0), nth(1));
  ASSERT_EQ(clipboard_command(frame, EDIT_CMD_COPY_CLIPBOARD), 1);
  ASSERT_NE(rec.clipboard, nullptr);
  // The block is read back as a diagram and its contents are taken out of it. The resulting list
  // belongs to the test, which frees it.
  Construct* part = take_clipboard_part(frame, load_clipboard_diagram(frame, rec.clipboard));
  EXPECT_EQ(dump(part), "STATEMENT'a' STATEMENT'b'");
  free_construct_list(nullptr, part);
  // A copy must not post the delete that a cut posts.
  EXPECT_TRUE(rec.posted.empty());
  EXPECT_EQ(body_text(), "STATEMENT'a' STATEMENT'b' STATEMENT'c'");
}

TEST_F(EditFixture, CutDeletesOnlyWhatReachedTheClipboard) {
  show_statements({"a", "b"});
  select(nth(1));
  ASSERT_EQ(clipboard_command(frame, EDIT_CMD_CUT), 1);
  ASSERT_EQ(rec.posted.size(), 1u);
  // The cut leaves the deletion to a posted command. The recorder only notes it, so b is still in
  // the body at the end of this test.
  EXPECT_EQ(rec.posted[0], EDIT_CMD_DELETE);

  rec.posted.clear();
  // The block is built but refused. Without a copy on the clipboard, deleting the selection would
  // lose it, so nothing may be posted.
  rec.clipboard_accepts = false;
  EXPECT_EQ(clipboard_command(frame, EDIT_CMD_CUT), 0);
  EXPECT_TRUE(rec.posted.empty());

  rec.clipboard_accepts = true;
  // Now the block cannot even be built, because pool allocations fail from the first one on. The
  // failure is switched off again with -1 before the flag is cleared and the tree is dumped.
  pool_fail_after(0);
  EXPECT_EQ(clipboard_command(frame, EDIT_CMD_CUT), 0);
  pool_fail_after(-1);
  clear_out_of_memory();
  EXPECT_TRUE(rec.posted.empty());
  EXPECT_EQ(body_text(), "STATEMENT'a' STATEMENT'b'");
}

TEST_F(EditFixture, CopyToClipboardWithNothingSelectedTakesTheWholeBody) {
  show_statements({"a", "b"});
  // Nothing was selected since the window was made, so the range is the whole shown body, from a
  // to b.
  ASSERT_EQ(clipboard_command(frame, EDIT_CMD_COPY_CLIPBOARD), 1);
  Construct* part = take_clipboard_part(frame, load_clipboard_diagram(frame, rec.clipboard));
  EXPECT_EQ(dump(part), "STATEMENT'a' STATEMENT'b'");
  free_construct_list(nullptr, part);
}

}  // namespace
}  // namespace zent
