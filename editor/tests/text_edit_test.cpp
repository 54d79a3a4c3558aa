// The window-free rules of the text editors: tab stops, auto-indent, tab expansion near the
// text limit, the position display, overwrite typing, the editor a double click picks, the
// options record, and the commit, Split and Join of edited texts on small trees.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/model/work_buffers.h"
#include "core/platform/helpers.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/search_state.h"
#include "editor/selection.h"
#include "editor/tests/edit_tree_support.h"
#include "editor/tests/text_edit_support.h"
#include "editor/text_edit.h"
#include "editor/undo.h"
#include "render/keywords.h"

namespace zent {
namespace {

// --- Tab stops ----------------------------------------------------------------------------------

TEST(TabStops, EachModeReachesItsNextStop) {
  struct Case {
    // `column` is the 0-based caret column and `blanks` the distance to the next stop. In mode 1,
    // column 3 needs 5 blanks to reach 8, while column 8 already stands on a stop and needs a full
    // 8 to reach 16.
    int mode, column, blanks;
  };
  const Case cases[] = {
      // every multiple of 8
      {1, 0, 8}, {1, 3, 5}, {1, 7, 1}, {1, 8, 8}, {1, 70, 2},
      // 1, 5, then 5 + 8k
      {2, 0, 1}, {2, 1, 4}, {2, 4, 1}, {2, 5, 8}, {2, 12, 1}, {2, 13, 8},
      // 6, 7, 11, then 11 + 8k
      {3, 0, 6}, {3, 6, 1}, {3, 7, 4}, {3, 11, 8}, {3, 18, 1}, {3, 19, 8},
      // 9, 15, 35, 71 and nothing beyond
      {4, 0, 9}, {4, 9, 6}, {4, 15, 20}, {4, 35, 36}, {4, 70, 1}, {4, 71, 0}, {4, 100, 0},
      // no tab stops
      {0, 0, 0}, {0, 12, 0}, {5, 3, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tab_blank_count(c.mode, c.column), c.blanks) << "mode " << c.mode << " column " << c.column;
}

// The expected count is the run of leading blanks, cut at the caret and capped at 253. Four
// leading blanks give 4 with the caret in column 10 but 2 with the caret in column 2.
TEST(AutoIndent, TheNewLineRepeatsTheBlanksBeforeTheCaret) {
  // The table keeps just the pointer from c_str(), so this string has to stay alive and unchanged
  // until the loop ends. Its 300 blanks are more than the largest count expected, 253.
  const std::string many(300, ' ');
  struct Case {
    const char* line;
    int caret;
    int blanks;
  };
  const Case cases[] = {
      {"    x = 1;", 4, 4},   // Enter after the 4 blanks
      {"    x = 1;", 2, 2},   // caret in column 2
      {"    x = 1;", 10, 4},  // at the end of the line
      {"x = 1;", 6, 0},
      {"", 0, 0},
      {"  ", 5, 2},  // caret past a line of blanks only
      {many.c_str(), 300, 253},
  };
  for (const Case& c : cases)
    EXPECT_EQ(auto_indent_count(c.line, static_cast<int>(std::strlen(c.line)), c.caret), c.blanks)
        << '"' << c.line << "\" caret " << c.caret;
  EXPECT_EQ(auto_indent_count(nullptr, 0, 3), 0);
}

// --- Tab expansion -----------------------------------------------------------------------------------

TEST(TabExpansion, TabsBecomeBlanksToTheNextMultipleOfEightPerLine) {
  // The first tab stands in column 1 and becomes 7 blanks, which puts b in column 8. Behind the CR
  // LF counting restarts: the leading tab gives 8 blanks, c takes column 8, and the next two tabs
  // fill columns 9 to 15 and 16 to 23, so d lands in column 24.
  char* out = expand_text_tabs("a\tb\r\n\tc\t\td");
  ASSERT_NE(out, nullptr);
  EXPECT_STREQ(out, "a       b\r\n        c               d");
  // An expanded text is a new block that belongs to the caller, who releases it with free_block.
  free_block(out);
  // Null means that no new text was made, so the caller goes on with its own text and has nothing
  // to free.
  EXPECT_EQ(expand_text_tabs("no tabs"), nullptr);
  EXPECT_EQ(expand_text_tabs(""), nullptr);
  EXPECT_EQ(expand_text_tabs(nullptr), nullptr);
}

TEST(TabExpansion, CaretAndAnchorMoveToWhereTheyStandInTheExpandedText) {
  struct Case {
    const char* text;
    TextPosition before, after;  // (column, line)
  };
  const Case cases[] = {
      {"a\tb", {2, 0}, {8, 0}},              // right behind the tab
      {"a\tb", {3, 0}, {9, 0}},              // behind the character after it
      {"a\tb", {1, 0}, {1, 0}},              // before the tab: unchanged
      {"a\tb", {0, 0}, {0, 0}},
      {"x\r\n\tc\t\td", {4, 1}, {24, 1}},  // the second line counts from its own start
      {"\t\r\nab", {2, 1}, {2, 1}},         // a line without tabs keeps its columns
      {"a\tb", {-1, -1}, {-1, -1}},          // no position stays none
  };
  for (const Case& c : cases) {
    // The positions are rewritten in place, so each row works on copies. Both start at the same
    // spot to check that caret and anchor are converted alike.
    TextPosition caret = c.before, anchor = c.before;
    char* out = expand_text_tabs(c.text, &caret, &anchor);
    ASSERT_NE(out, nullptr) << c.text;
    EXPECT_EQ(caret.column, c.after.column) << '"' << c.text << "\" column " << c.before.column;
    EXPECT_EQ(caret.line, c.after.line) << c.text;
    EXPECT_EQ(anchor.column, c.after.column) << c.text;
    free_block(out);
  }
  // Caret and anchor on either side of a tab move apart by its blanks.
  TextPosition caret{0, 0}, anchor{3, 0};
  // The anchor starts behind the b, in column 3. The tab in front of it grows from 1 column to 8,
  // so the anchor moves by 7 to column 10, while the caret before the tab stays in column 0.
  char* out = expand_text_tabs("\tab", &caret, &anchor);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(caret.column, 0);
  EXPECT_EQ(anchor.column, 10);
  free_block(out);
}

// Each tab already takes one byte, so the width is the free space plus the number of tabs, divided
// by that number and capped at 8. With 29000 characters and 100 tabs this is 1087 / 100 = 10, cut
// to 8. With 29980 and 2 it is 9 / 2 = 4: each tab grows by 3 and the text ends at 29986. A width
// of 0 means no expansion.
TEST(TabExpansion, NearTheLimitTheWidthShrinksSoTheTextStaysWithinItsBytes) {
  struct Case {
    int length, tabs, width;
  };
  const Case cases[] = {
      {10, 1, 8},
      {29000, 100, 8},     // 29000 + 700 + 2 bytes still fit
      {29980, 2, 4},       // (29988 - 29981 + 2) / 2
      {29900, 300, 1},     // (29988 - 29901 + 300) / 300
      {29987, 1, 1},
      {29988, 5, 0},       // a text at the limit keeps its tabs
      {30500, 5, 0},
      {100, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tab_expansion_width(c.length, c.tabs), c.width) << c.length << " chars, " << c.tabs << " tabs";

  // Texts with many tabs just below the limit, expanded for real: never past 29989 bytes.
  for (int tabs : {1, 7, 300, 2000}) {
    for (int length : {29000, 29900, 29987}) {
      std::string text(length, 'x');
      // 7919 is a prime that divides none of the three lengths, so different values of i hit
      // different positions and the text really gets `tabs` tabs. For length 29000 the first five
      // land at 0, 7919, 15838, 23757 and 2676.
      for (int i = 0; i < tabs; ++i) text[(static_cast<std::size_t>(i) * 7919) % length] = '\t';
      int counted = 0;
      for (char ch : text) counted += ch == '\t';
      char* out = expand_text_tabs(text.c_str());
      ASSERT_NE(out, nullptr) << length << " " << tabs;
      // The added 1 is the terminating zero, which has to fit into kEditTextBytes together with
      // the characters.
      EXPECT_LE(std::strlen(out) + 1, static_cast<std::size_t>(kEditTextBytes)) << length << " " << counted;
      EXPECT_EQ(std::strchr(out, '\t'), nullptr);
      free_block(out);
    }
  }
  // A text that is full gives null although it holds a tab, so a null result does not prove that a
  // text is free of tabs.
  std::string at_limit(kEditTextLimit, 'y');
  at_limit[3] = '\t';
  EXPECT_EQ(expand_text_tabs(at_limit.c_str()), nullptr);
}

// --- Position display ---------------------------------------------------------------------------------

TEST(PositionDisplay, TheCaretFollowsTheMovingEndOfTheSelection) {
  // The tracker carries the fixed end of the selection from call to call, so the order of the
  // calls below matters. The first one sets it to 5. In 5..9 the fixed end is the start, so the
  // caret is 9; in 2..5 it is the end, so the caret is 2.
  int tracker = 0;
  EXPECT_EQ(caret_of_edit_selection(5, 5, &tracker), 5);  // a plain caret sets the tracker
  EXPECT_EQ(tracker, 5);
  EXPECT_EQ(caret_of_edit_selection(5, 9, &tracker), 9);  // extended to the right
  EXPECT_EQ(caret_of_edit_selection(2, 5, &tracker), 2);  // extended to the left
  EXPECT_EQ(tracker, 5);

  struct Case {
    // The shown line is `line` + 1 and the shown column is offset - line_offset + base, as in 7 -
    // 5 + 1 = 3. The source line is source + line, 120 + 1 = 121, but a source of 0 stands for
    // none and stays 0 on whichever line the caret is.
    int offset, line, line_offset, base;
    unsigned source;
    long shown_line, column, source_line;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 0, 1, 1, 0},
      {7, 1, 5, 1, 0, 2, 3, 0},
      {7, 1, 5, 1, 120, 2, 3, 121},
      {12, 2, 12, 7, 40, 3, 7, 42},  // a column base of 7 shows the first column as 7
  };
  for (const Case& c : cases) {
    const EditPositionNumbers n = edit_position_numbers(c.offset, c.line, c.line_offset, c.base, c.source);
    EXPECT_EQ(n.line, c.shown_line);
    EXPECT_EQ(n.column, c.column);
    EXPECT_EQ(n.source_line, c.source_line);
  }
}

// --- Overwrite ------------------------------------------------------------------------------------

TEST(Overwrite, OnlyPlainCharactersInsideALineReplace) {
  // The second row is the one that replaces, and each other row differs from it in a single input.
  // This shows that a selection, a control character or a full stop is enough by itself to turn
  // replacing off.
  struct Case {
    bool on;
    unsigned ch;
    bool selection, at_end;
    OverwriteAction action;
  };
  const Case cases[] = {
      {false, 'a', false, false, OverwriteAction::pass},
      {true, 'a', false, false, OverwriteAction::replace},
      {true, '.', false, false, OverwriteAction::pass},   // a full stop is inserted
      {true, '\r', false, false, OverwriteAction::pass},
      {true, '\b', false, false, OverwriteAction::pass},
      {true, 'a', true, false, OverwriteAction::pass},    // typed over the selection
      {true, 'a', false, true, OverwriteAction::append},  // at the end of the line
  };
  for (const Case& c : cases)
    EXPECT_EQ(overwrite_action(c.on, c.ch, c.selection, c.at_end), c.action) << c.ch;
}

TEST(Overwrite, TheModeLivesInTheFlagTheFrameInstalls) {
  std::uint16_t frame_flag = 0;
  // From here the mode is read and written through a pointer to a local variable. The null
  // installed further down has to come before the test returns, or later tests would use a dead
  // address.
  set_overwrite_mode_flag(&frame_flag);
  EXPECT_FALSE(overwrite_mode_on());
  EXPECT_TRUE(toggle_overwrite_mode());
  EXPECT_EQ(frame_flag, 1);
  // Clearing the variable directly, without a call, shows that the mode is read through the
  // pointer each time and not from a remembered copy.
  frame_flag = 0;
  EXPECT_FALSE(overwrite_mode_on());
  set_overwrite_mode_flag(nullptr);  // the editor's own flag again, untouched by the above
  EXPECT_FALSE(overwrite_mode_on());
  // With the editor's own flag back in use, switching the mode on must no longer reach frame_flag.
  set_overwrite_mode(true);
  EXPECT_EQ(frame_flag, 0);
  // The mode outlives this test, so it is switched off again for the tests that follow.
  set_overwrite_mode(false);
}

// --- The editor of a double click -------------------------------------------------------------------

TEST(DoubleClickEditor, KeysAndTheDefaultEditorPickTheCommand) {
  // One held key alone decides the command whatever the mode: Shift gives 2320 even in mode 1.
  // Without a key the mode decides, and a value outside 0 to 2, such as 7, falls back to 2320. Two
  // or more held keys give 0, no command.
  struct Case {
    unsigned keys, mode;
    std::uint16_t command;
  };
  const Case cases[] = {
      {HELD_KEY_ALT, 0, 2325},
      {HELD_KEY_CTRL, 0, 2323},
      {HELD_KEY_SHIFT, 1, 2320},
      {0, 0, 2320},
      {0, 1, 2323},
      {0, 2, 2325},
      {0, 7, 2320},
      {HELD_KEY_CTRL | HELD_KEY_SHIFT, 0, 0},  // Ctrl+Shift starts no editor
      {HELD_KEY_ALT | HELD_KEY_CTRL, 1, 0},
      {HELD_KEY_ALT | HELD_KEY_SHIFT | HELD_KEY_CTRL, 2, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(edit_command_from_keys(c.keys, c.mode), c.command) << c.keys << " " << c.mode;
}

TEST(DoubleClickEditor, ADoubleClickOnATextUsesTheDefaultEditorSetting) {
  EditorSettings local{};
  EditorSettings* saved = editor_settings;
  // The settings pointer may be null in this test program. The local record then takes its place,
  // so that the default editor can be changed below.
  if (!editor_settings) editor_settings = &local;
  const std::uint16_t saved_mode = editor_settings->default_editor;
  Construct* a = create_construct(nullptr, FACTORY_STATEMENT);
  ASSERT_NE(a, nullptr);
  editor_settings->default_editor = 1;
  EXPECT_EQ(get_double_click_command(a, a, 0), EDIT_CMD_WINDOW);
  EXPECT_EQ(get_double_click_command(a, a, HELD_KEY_SHIFT), EDIT_CMD_TEXT);
  EXPECT_EQ(get_double_click_command(a, a, HELD_KEY_CTRL | HELD_KEY_SHIFT), 0);
  editor_settings->default_editor = 2;
  EXPECT_EQ(get_double_click_command(a, a, 0), EDIT_CMD_EXTERNAL);
  // The mode is put back while the pointer still leads to the record it was read from. After the
  // next line the pointer may be null again, and `local` is no longer in use when it goes out of
  // scope.
  editor_settings->default_editor = saved_mode;
  editor_settings = saved;
  free_construct_list(nullptr, a);
}

// --- Placement ---------------------------------------------------------------------------------------

TEST(EditorPlacement, AWindowIsMovedOntoTheScreenKeepingItsSize) {
  // Rectangles are left, top, right, bottom. A window is shifted by the part that sticks out: a
  // bottom of 1100 is 76 below 1024, so top and bottom both move up by 76, and a right edge of
  // 1350 moves left by 70.
  const EditRect screen = {0, 0, 1280, 1024};
  struct Case {
    EditRect in, out;
  };
  const Case cases[] = {
      {{10, 20, 110, 220}, {10, 20, 110, 220}},
      {{10, -50, 110, 150}, {10, 0, 110, 200}},          // top above the screen
      {{10, 1000, 110, 1100}, {10, 924, 110, 1024}},     // bottom below it
      {{-30, 10, 70, 110}, {0, 10, 100, 110}},           // left edge
      {{1250, 1000, 1350, 1100}, {1180, 924, 1280, 1024}},  // both ways
  };
  for (const Case& c : cases) {
    const EditRect r = rect_onto_screen(c.in, screen);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
  // A saved rectangle without any width or without any height is refused; the two rows test one of
  // these each.
  EXPECT_FALSE(saved_editor_rect_valid({5, 5, 5, 100}));
  EXPECT_FALSE(saved_editor_rect_valid({5, 7, 90, 7}));
  EXPECT_TRUE(saved_editor_rect_valid({5, 7, 90, 100}));
}

// --- Options, commit, Split and Join on a tree ------------------------------------------------------

class TextEditTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.state.ok());
    saved_search_ = search_state;
    // The fixture gives the commits a search record of its own and fills it before publishing it.
    // Commits clear a flag in this record, so the tests can look at it without disturbing the one
    // that was installed before.
    init_search_state(&search_);
    search_state = &search_;
  }
  // search_ dies with the fixture, so the global pointer has to leave it here.
  void TearDown() override { search_state = saved_search_; }

  Construct* statement(const char* text) { return test::StatementWorld::statement(text); }
  void show(std::initializer_list<const char*> texts) { world.show_statements(texts); }
  Construct* nth(int n) { return world.nth(n); }
  void select(Construct* first, Construct* last = nullptr) { world.select(first, last); }
  // Counts the steps of the current undo group and gives 0 when there is no group at all.
  int undo_steps() { return current_undo_group ? undo_list_length(current_undo_group->steps) : 0; }

  test::StatementWorld world;
  SearchState search_{};
  SearchState* saved_search_ = nullptr;
};

TEST_F(TextEditTree, OptionsAreFilledOnlyForAConstructWithAnOwner) {
  show({"a"});
  TextEditOptions options;
  EXPECT_EQ(init_text_edit_options(nullptr, &options), nullptr);
  EXPECT_EQ(init_text_edit_options(nth(0), nullptr), nullptr);
  // This statement is in no tree and so has no owner, which is the reason for the refusal. For the
  // same reason the test has to free it itself.
  Construct* loose = statement("loose");
  EXPECT_EQ(init_text_edit_options(loose, &options), nullptr);
  free_construct_list(nullptr, loose);

  ASSERT_EQ(init_text_edit_options(nth(0), &options), &options);
  EXPECT_EQ(options.editor_template, kMultiLineEditorTemplate);
  EXPECT_EQ(options.multi_line, 1);
  EXPECT_EQ(options.tab_mode, 1);
  EXPECT_EQ(options.auto_indent, 1);
  EXPECT_EQ(options.fixed_font, 1);
  EXPECT_EQ(options.maximum_length, 80);
  EXPECT_EQ(options.column_base, 1);
  EXPECT_EQ(options.length_limited, 0);
  EXPECT_EQ(options.offer_capitalize, 1);
  EXPECT_EQ(options.offer_cobol, 0);
  EXPECT_EQ(text_limit_for_options(options), kEditTextLimit);
  EXPECT_STREQ(options.caption, placeholder_text(nth(0), 1));
  EXPECT_NE(options.caption[0], '\0');
  EXPECT_EQ(std::strchr(options.caption, '<'), nullptr);  // the plain prompt, not the "<...>" form
}

TEST_F(TextEditTree, TheCaptionIsCutTo79Characters) {
  show({"a"});
  const int index = placeholder_prompt_index(nth(0));
  ASSERT_GE(index, 0);
  ASSERT_NE(placeholder_texts, nullptr);
  // The prompt table is shared by the whole program. Its entry is exchanged for a 120-character
  // string that lives only in this test, so the old pointer has to be back before the test can
  // end.
  char* saved = placeholder_texts[index];
  const std::string long_prompt(120, 'p');
  placeholder_texts[index] = const_cast<char*>(long_prompt.c_str());
  TextEditOptions options;
  // The outcome is kept in a bool and asserted only after the table is restored. An assertion that
  // failed right here would leave the test with the table pointing to a string that is gone.
  const bool filled = init_text_edit_options(nth(0), &options) != nullptr;
  placeholder_texts[index] = saved;
  ASSERT_TRUE(filled);
  EXPECT_EQ(std::string(options.caption), std::string(79, 'p'));
}

TEST_F(TextEditTree, TheLimitFollowsLengthAndLines) {
  TextEditOptions options{};
  options.multi_line = 1;
  EXPECT_EQ(text_limit_for_options(options), kEditTextLimit);
  options.multi_line = 0;
  EXPECT_EQ(text_limit_for_options(options), kSingleLineTextLimit);
  // A length limit takes the place of the single-line limit, so 72 comes back instead of
  // kSingleLineTextLimit.
  options.length_limited = 1;
  options.maximum_length = 72;
  EXPECT_EQ(text_limit_for_options(options), 72);
}

TEST_F(TextEditTree, AChangedTextIsCommittedAndOneUndoRestoresTheTree) {
  show({"a = 1;", "b = 2;"});
  const std::string before = test::serialise_tree(world.top());
  // The commit takes its target from the view's selection, so the selection has to be made before
  // the group begins.
  select(nth(0));
  ASSERT_NE(world.begin(EDIT_CMD_WINDOW), nullptr);
  EXPECT_EQ(commit_construct_text(world.view, "a = 10;\r\nc = 3;", TextPosition{2, 1}, TextPosition{0, 1}),
            EDIT_COMMIT_DONE);
  // A successful commit leaves the group open. The caller closes it, and the single undo below
  // then takes back the whole command.
  end_command_group(nullptr, world.view);
  EXPECT_STREQ(get_construct_text(nth(0)), "a = 10;\r\nc = 3;");
  EXPECT_EQ(world.view->selection_first, nth(0));
  EXPECT_EQ(world.view->caret.column, 2);
  EXPECT_EQ(world.view->caret.line, 1);
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(test::serialise_tree(world.top()), before);
}

TEST_F(TextEditTree, AnUnchangedTextKeepsTheUndoListAndStoresCaretAndAnchor) {
  show({"same"});
  select(nth(0));
  ASSERT_NE(world.begin(EDIT_CMD_WINDOW), nullptr);
  UndoGroup* group = current_undo_group;
  const int steps = undo_steps();
  // An anchor column of -4 is stored as 0. The caret and anchor are stored even though the text is
  // the same and no undo step is made.
  EXPECT_EQ(commit_construct_text(world.view, "same", TextPosition{3, 0}, TextPosition{-4, 0}),
            EDIT_COMMIT_UNCHANGED);
  EXPECT_EQ(current_undo_group, group);
  EXPECT_EQ(undo_steps(), steps);
  EXPECT_EQ(world.view->caret.column, 3);
  EXPECT_EQ(world.view->anchor.column, 0);  // columns never below 0
  // After an unchanged commit the group is still open and has gained no step, so the caller gives
  // it up.
  abort_command_group(nullptr, world.view, current_undo_group);
  EXPECT_STREQ(get_construct_text(nth(0)), "same");
}

TEST_F(TextEditTree, ACommitWithATextSelectionAsksTheSearchDialogToPrefillAgain) {
  show({"alpha beta"});
  // Without a text selection the confirmed search text stays.
  select(nth(0));
  // The flag is set by hand so that a clearing can be seen. Caret and anchor then stand at the
  // same place, which counts as no selection.
  search_.text_confirmed = 1;
  ASSERT_NE(world.begin(EDIT_CMD_WINDOW), nullptr);
  EXPECT_EQ(commit_construct_text(world.view, "alpha beta", TextPosition{2, 0}, TextPosition{2, 0}),
            EDIT_COMMIT_UNCHANGED);
  abort_command_group(nullptr, world.view, current_undo_group);
  EXPECT_EQ(search_.text_confirmed, 1);
  // With a run selected, whatever the result, the flag is cleared.
  ASSERT_NE(world.begin(EDIT_CMD_WINDOW), nullptr);
  // Caret 5 and anchor 0 select "alpha". The text itself is unchanged, so it is the selection
  // alone that clears the flag.
  EXPECT_EQ(commit_construct_text(world.view, "alpha beta", TextPosition{5, 0}, TextPosition{0, 0}),
            EDIT_COMMIT_UNCHANGED);
  abort_command_group(nullptr, world.view, current_undo_group);
  EXPECT_EQ(search_.text_confirmed, 0);
}

TEST_F(TextEditTree, AFailedCommitLeavesTheTree) {
  show({"keep"});
  const std::string before = test::serialise_tree(world.top());
  select(nth(0));
  ASSERT_NE(world.begin(EDIT_CMD_WINDOW), nullptr);
  set_out_of_memory();  // every allocation fails from here on
  const int result = commit_construct_text(world.view, "changed", TextPosition{0, 0}, TextPosition{0, 0});
  // Memory is given back before the abort and the second snapshot, so that the commit is the only
  // step that meets the failure.
  clear_out_of_memory();
  EXPECT_EQ(result, EDIT_COMMIT_FAILED);
  abort_command_group(nullptr, world.view, current_undo_group);
  EXPECT_EQ(test::serialise_tree(world.top()), before);
}

TEST_F(TextEditTree, SplitAtTheCaretAndJoinBackAreOneUndoStepEach) {
  show({"x = 1;\r\ny = 2;", "z = 3;"});
  const std::string before = test::serialise_tree(world.top());
  select(nth(0));
  world.view->caret = TextPosition{0, 1};
  ASSERT_NE(world.begin(EDIT_CMD_SPLIT), nullptr);
  ASSERT_EQ(split_or_join_text(nullptr, world.view, true), 1);
  EXPECT_STREQ(get_construct_text(nth(0)), "x = 1;\r\n");
  EXPECT_STREQ(get_construct_text(nth(1)), "y = 2;");
  EXPECT_STREQ(get_construct_text(nth(2)), "z = 3;");
  const std::string split = test::serialise_tree(world.top());

  // The first of these two texts does not end in a line break, so the join puts a CR LF between
  // them.
  select(nth(1), nth(2));
  ASSERT_NE(world.begin(EDIT_CMD_JOIN), nullptr);
  ASSERT_EQ(split_or_join_text(nullptr, world.view, false), 1);
  EXPECT_STREQ(get_construct_text(nth(1)), "y = 2;\r\nz = 3;");
  // The undo takes back the join alone, so the tree is compared with the state after the split and
  // not with the one at the start.
  ASSERT_TRUE(world.undo());
  EXPECT_EQ(test::serialise_tree(world.top()), split);
  EXPECT_NE(split, before);
}

TEST_F(TextEditTree, JoiningOnlyEmptyTextsAbortsTheCommand) {
  show({"", ""});
  const std::string before = test::serialise_tree(world.top());
  select(nth(0), nth(1));
  ASSERT_NE(world.begin(EDIT_CMD_JOIN), nullptr);
  // A 0 comes with the group already given up: running_undo_group() is null afterwards, so the
  // caller has nothing left to end or abort.
  EXPECT_EQ(split_or_join_text(nullptr, world.view, false), 0);
  EXPECT_EQ(running_undo_group(), nullptr);
  EXPECT_EQ(test::serialise_tree(world.top()), before);
}

TEST_F(TextEditTree, ASelectionTooLongToJoinIsRecognised) {
  const std::string half(15000, 'h');
  const std::string most(14990, 'm');
  const std::string with_break = std::string(14990, 'b') + "\r\n";
  // 29987 characters: with the CR LF that follows an empty first text, 29989.
  const std::string after_empty(kEditTextLimit - 1, 'e');
  // The cases name these statements by index, 0 to 7, so inserting a text here shifts them. The
  // lengths are 15000, 15000, 14990, 14992, 0, 1, 0 and 29987.
  show({half.c_str(), half.c_str(), most.c_str(), with_break.c_str(), "", "x", "", after_empty.c_str()});
  struct Case {
    int first, last;
    bool fits;
    std::size_t joined;  // characters the buffer holds afterwards; 0: more than the limit
  };
  // A CR LF goes between two texts unless the text so far already ends in one. Statements 1 and 2
  // give 15000 + 2 + 14990 = 29992, too many. Statements 3 to 5 give 14992 + 0 + 1 = 14993,
  // because the break at the end of statement 3 still closes the buffer when the x is added.
  const Case cases[] = {
      {0, 1, false, 0},  // 30002 characters joined, cut with an ellipsis
      {0, 0, true, 15000},
      // 14990 + 2 + 14992: fits; the text ending in CR LF takes no separator before the next one.
      {2, 3, true, 29984},
      {3, 5, true, 14993},
      {1, 2, false, 0},
      {6, 7, false, kEditTextLimit + 1},  // the empty text is followed by a CR LF
      {7, 7, true, kEditTextLimit - 1},
  };
  std::string buffer(kTextWorkBufferSize, '\0');
  for (const Case& c : cases) {
    EXPECT_EQ(join_edit_text(&buffer[0], nth(c.first), nth(c.last)), c.fits) << c.first << ".." << c.last;
    // The join writes a zero-terminated text into the buffer, whose std::string size stays the
    // same, so the length is counted up to the zero.
    const std::size_t joined = std::strlen(buffer.c_str());
    if (c.joined) {
      EXPECT_EQ(joined, c.joined) << c.first << ".." << c.last;
    } else {
      EXPECT_GT(joined, static_cast<std::size_t>(kEditTextLimit)) << c.first << ".." << c.last;
    }
  }
  EXPECT_FALSE(join_edit_text(nullptr, nth(0), nth(0)));
}

TEST_F(TextEditTree, AnotherEditionsOptionsAreKeptForUndoAndOtherKindsRefused) {
  show({"a"});
  VariableRecord local{7, nullptr, nullptr};
  Construct* variable = alloc_construct(KIND_VARIABLE);
  ASSERT_NE(variable, nullptr);
  // The construct gets a copy of the record, not the address of the local one, because its record
  // is released with the construct.
  set_variable_record(variable, copy_variable_payload(&local));
  ASSERT_NE(variable_record(variable), nullptr);
  ASSERT_NE(world.begin(EDIT_CMD_TEXT), nullptr);
  EXPECT_EQ(edit_construct_options(nullptr, world.view, nth(0)), 0);  // a statement has none
  EXPECT_EQ(undo_steps(), 0);
  EXPECT_EQ(edit_construct_options(nullptr, world.view, variable), 1);
  // The refused statement added no step, so this one step belongs to the variable. It is what lets
  // the abort below bring the record back.
  ASSERT_EQ(undo_steps(), 1);
  EXPECT_EQ(current_undo_group->steps->op, UNDO_FIELD_33);
  EXPECT_EQ(recompose_construct(nullptr, world.view), 0);
  abort_command_group(nullptr, world.view, current_undo_group);
  // The record is fetched again after the abort, since undoing the step may have put another block
  // in its place.
  ASSERT_NE(variable_record(variable), nullptr);
  EXPECT_EQ(variable_record(variable)->value, 7);
  free_construct_list(nullptr, variable);
}

// --- Search state ---------------------------------------------------------------------------------------

TEST(SearchStateRecord, TheBufferSetMakesItWithItsDefaultsAndFreesIt) {
  // The record is made while the buffer set is allocated. If the set already existed, the
  // allocation below would not show that.
  ASSERT_EQ(text_work_buffer, nullptr) << "the buffer set is already allocated";
  SearchState* saved = search_state;
  search_state = nullptr;
  ASSERT_TRUE(install_search_state());
  ASSERT_TRUE(install_search_state());  // once only
  ASSERT_EQ(alloc_editor_buffers(), 1);
  ASSERT_NE(search_state, nullptr);
  EXPECT_STREQ(search_state->search_text, "");
  EXPECT_STREQ(search_state->replacement, "");
  EXPECT_EQ(search_state->match_case, 0);
  EXPECT_EQ(search_state->replace, 0);
  EXPECT_EQ(search_state->area, SEARCH_DIAGRAM);
  EXPECT_EQ(search_state->lower_segments, 1);
  EXPECT_EQ(search_state->text_confirmed, 0);
  search_state->text_confirmed = 1;
  clear_search_text_confirmed();
  EXPECT_EQ(search_state->text_confirmed, 0);
  free_editor_buffers();
  EXPECT_EQ(search_state, nullptr);
  // The client is taken out again, so that later tests that allocate the buffers do not get a
  // search record made by this one.
  remove_editor_buffer_client(search_state_client());
  clear_search_text_confirmed();  // harmless without a record
  search_state = saved;
}

}  // namespace
}  // namespace zent
