// The rules of the Programs and Program Settings dialogs: enabling, the DOS/Windows switch,
// the checks of OK in their order, and the edits of the list copy.
#include "app/program_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/platform/texts.h"

namespace zent {
namespace {

// Gives a DOS entry whose name and command line are both filled, so OK is enabled and a test case
// can spoil or switch on one thing at a time.
ProgramEntry compiler() {
  ProgramEntry e;
  init_program_entry(e);
  std::strcpy(e.name, "&CC");
  std::strcpy(e.command_line, "cc.exe %FILE%");
  return e;
}

TEST(ProgramSettingsRules, EnablingFollowsTheValues) {
  // Each change runs on a fresh compiler() entry before the form is built. The flags follow in the
  // order of the EXPECT lines below, so a row such as "stdout on" reads: OK, the redirection
  // boxes, the stdout field and the PIF field are on, the rest off.
  struct Case {
    const char* what;
    void (*change)(ProgramEntry&);
    bool ok, show_file_name, boxes, stdin_field, stdout_field, pif, show_result, only_if;
  };
  // OK needs a command line that is not blank and a name with something besides blanks and '&' and
  // without ']', since names end up in section headers such as [Program-&CC]. A checked
  // redirection with no target leaves OK enabled, because that is reported only when OK is
  // pressed. In the "windows" row stdin is checked, yet its box and field stay disabled.
  const Case cases[] = {
      {"new program", [](ProgramEntry&) {}, true, false, true, false, false, false, false, false},
      {"empty name", [](ProgramEntry& e) { std::strcpy(e.name, "  "); }, false, false, true, false, false, false, false, false},
      {"name only '&'", [](ProgramEntry& e) { std::strcpy(e.name, "&"); }, false, false, true, false, false, false, false, false},
      {"name with ]", [](ProgramEntry& e) { std::strcpy(e.name, "a]b"); }, false, false, true, false, false, false, false, false},
      {"blank command", [](ProgramEntry& e) { std::strcpy(e.command_line, " \t"); }, false, false, true, false, false, false, false, false},
      {"show file", [](ProgramEntry& e) { e.show_file = 1; }, true, true, true, false, false, false, false, false},
      {"stdout on", [](ProgramEntry& e) { e.stdout_redirection = 1; }, true, false, true, false, true, true, false, false},
      {"windows", [](ProgramEntry& e) { e.program_type = PROGRAM_WINDOWS; e.stdin_redirection = 1; }, true, false, false, false, false, false, false, false},
      {"result file", [](ProgramEntry& e) { std::strcpy(e.result_file, "%STDOUT%"); }, true, false, true, false, false, false, true, false},
      {"result shown", [](ProgramEntry& e) { std::strcpy(e.result_file, "x.lst"); e.show_result_file = 1; }, true, false, true, false, false, false, true, true},
      {"shown, no file", [](ProgramEntry& e) { std::strcpy(e.result_file, " "); e.show_result_file = 1; }, true, false, true, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    ProgramEntry e = compiler();
    c.change(e);
    // The enabling is worked out from the form alone, so whatever a row sets has to survive the
    // conversion from entry to form.
    const ProgramSettingsEnabling got = program_settings_enabling(program_settings_form(e));
    EXPECT_EQ(got.ok, c.ok) << c.what;
    EXPECT_EQ(got.show_file_name, c.show_file_name) << c.what;
    EXPECT_EQ(got.redirection_box, c.boxes) << c.what;
    EXPECT_EQ(got.redirection_field[0], c.stdin_field) << c.what;
    EXPECT_EQ(got.redirection_field[1], c.stdout_field) << c.what;
    EXPECT_EQ(got.pif, c.pif) << c.what;
    EXPECT_EQ(got.show_result, c.show_result) << c.what;
    EXPECT_EQ(got.only_if_not_empty, c.only_if) << c.what;
  }
}

// Covers the round trip DOS, Windows, DOS: checked redirections without a target are unchecked for
// Windows and noted as bits in form.remembered, and the way back checks them again.
TEST(ProgramSettingsRules, WindowsSwitchRemembersEmptyRedirectionsForDos) {
  ProgramEntry e = compiler();
  e.stdin_redirection = 1;   // empty target: remembered
  e.stdout_redirection = 1;
  std::strcpy(e.stdout_target, "  out.txt ");
  e.stderr_redirection = 1;
  std::strcpy(e.stderr_target, "   ");  // blanks only: remembered
  ProgramSettingsForm form = program_settings_form(e);
  switch_program_type(form, PROGRAM_WINDOWS);
  EXPECT_EQ(form.values.program_type, PROGRAM_WINDOWS);
  // Only stdin and stderr lack a target, so only their bits are set. Stdout has one and stays
  // checked through the switch, which is why it needs no bit.
  EXPECT_EQ(form.remembered, REMEMBER_STDIN | REMEMBER_STDERR);
  EXPECT_EQ(form.values.stdin_redirection, 0);
  EXPECT_EQ(form.values.stdout_redirection, 1);
  EXPECT_STREQ(form.values.stdout_target, "out.txt");
  EXPECT_EQ(form.values.stderr_redirection, 0);
  EXPECT_FALSE(program_settings_enabling(form).pif);
  // Pressing Windows again forgets nothing.
  switch_program_type(form, PROGRAM_WINDOWS);
  // By now the two boxes are already unchecked, so working the bits out afresh on the second press
  // would give 0 and lose them.
  EXPECT_EQ(form.remembered, REMEMBER_STDIN | REMEMBER_STDERR);

  switch_program_type(form, PROGRAM_DOS);
  EXPECT_EQ(form.values.program_type, PROGRAM_DOS);
  // The bits are used up by the switch back, so a later switch to Windows starts from the boxes as
  // they are then.
  EXPECT_EQ(form.remembered, 0);
  // Each flag is 0 or 1, so a sum of 3 means all are checked: stdin and stderr restored from their
  // bits, stdout never cleared.
  EXPECT_EQ(form.values.stdin_redirection + form.values.stdout_redirection + form.values.stderr_redirection, 3);
  const ProgramSettingsEnabling on = program_settings_enabling(form);
  EXPECT_TRUE(on.pif);
  EXPECT_TRUE(on.redirection_field[0] && on.redirection_field[1] && on.redirection_field[2]);
}

// The dialog rule is run by result_file_changed on the form's current values: a file name leaves
// both boxes alone, while a single blank counts as no file and clears both.
TEST(ProgramSettingsRules, EmptyResultFileUnchecksItsDisplayBoxes) {
  ProgramEntry e = compiler();
  std::strcpy(e.result_file, "x.lst");
  e.show_result_file = 1;
  e.dont_show_result_if_empty = 1;
  ProgramSettingsForm form = program_settings_form(e);
  result_file_changed(form);
  EXPECT_EQ(form.values.show_result_file, 1);
  std::strcpy(form.values.result_file, " ");
  result_file_changed(form);
  EXPECT_EQ(form.values.show_result_file, 0);
  EXPECT_EQ(form.values.dont_show_result_if_empty, 0);
}

TEST(ProgramSettingsRules, OkChecksInOrderAndStoresNothingUntilAllPass) {
  // A refusal carries the message to show, the word naming the redirection in it (0 when there is
  // none) and the control that gets the focus: 71 for the name, 74 to 76 for stdin, stdout and
  // stderr, 77 for the PIF name.
  struct Case {
    const char* what;
    void (*change)(ProgramEntry&);
    unsigned message, word;
    int focus;
  };
  // Names are compared without '&' and case, so "LI&NT" clashes with "lint". With stdin and stdout
  // both lacking a target, stdin is reported, as it is checked first. The "stderr" row fills the
  // stdout target to show that another stream's file does not count. A name with ']' is refused
  // with message 0, so only the focus points to it.
  const Case cases[] = {
      {"same name other case", [](ProgramEntry& e) { std::strcpy(e.name, "LI&NT"); }, IDS_MSG_PROGRAM_NAME_NOT_UNIQUE, 0, 71},
      {"stdin before stdout", [](ProgramEntry& e) { e.stdout_redirection = e.stdin_redirection = 1; }, IDS_MSG_REDIRECTION_FILE_MISSING, IDS_REDIRECTION_STDIN, 74},
      {"stdout blank target", [](ProgramEntry& e) { e.stdout_redirection = 1; std::strcpy(e.stdout_target, "  "); }, IDS_MSG_REDIRECTION_FILE_MISSING, IDS_REDIRECTION_STDOUT, 75},
      {"stderr", [](ProgramEntry& e) { e.stderr_redirection = 1; std::strcpy(e.stdout_target, "x"); }, IDS_MSG_REDIRECTION_FILE_MISSING, IDS_REDIRECTION_STDERR, 76},
      {"no pif", [](ProgramEntry& e) { e.stdout_redirection = 1; std::strcpy(e.stdout_target, "%TEMP%"); std::strcpy(e.redirection_program, " "); }, IDS_MSG_PIF_NAME_MISSING, 0, 77},
      {"bad pif", [](ProgramEntry& e) { e.stdout_redirection = 1; std::strcpy(e.stdout_target, "%TEMP%"); std::strcpy(e.redirection_program, "ZENT-RE.PIF"); }, IDS_MSG_PIF_NAME_INVALID, 0, 77},
      {"name with ]", [](ProgramEntry& e) { std::strcpy(e.name, "a]"); }, 0, 0, 71},
  };
  const std::vector<std::string> others = {"lint", "Browser"};
  for (const Case& c : cases) {
    ProgramEntry typed = compiler();
    // No check looks at the working directory, so it reveals an early store: if any field were
    // copied before the last check passed, stored would hold C:\NEW.
    std::strcpy(typed.working_directory, "C:\\NEW");
    c.change(typed);
    ProgramEntry stored = compiler();
    std::strcpy(stored.working_directory, "C:\\OLD");
    const ProgramSettingsCheck got = take_program_settings(program_settings_form(typed), others, stored);
    EXPECT_FALSE(got.taken) << c.what;
    EXPECT_EQ(got.message, c.message) << c.what;
    EXPECT_EQ(got.word, c.word) << c.what;
    EXPECT_EQ(got.focus, c.focus) << c.what;
    EXPECT_STREQ(stored.working_directory, "C:\\OLD") << c.what;
    EXPECT_STREQ(stored.name, "&CC") << c.what;
  }
  // A Windows program is not asked for targets; what was typed in them is kept, so that
  // the program switched back to DOS shows each checked redirection with its file.
  struct WindowsCase {
    const char* what;
    // Works on the form rather than the entry, because switch_program_type acts on a form and
    // keeps its remembered bits there.
    void (*typed)(ProgramSettingsForm&);
    std::uint16_t stdout_redirection;
    const char* stdout_target;
    bool taken_as_dos;  // OK after switching the stored program back to DOS
  };
  // The first case sets the type directly and so skips the clearing of empty redirections: the
  // checked box without a file is stored, and OK refuses it once the program is DOS again. The
  // other two go through switch_program_type, which keeps "out.txt" checked and unchecks the empty
  // one, so both pass as DOS.
  const WindowsCase windows_cases[] = {
      {"no target asked", [](ProgramSettingsForm& f) { f.values.program_type = PROGRAM_WINDOWS; f.values.stdout_redirection = 1; }, 1, "", false},
      {"typed target, then Windows", [](ProgramSettingsForm& f) {
         f.values.stdout_redirection = 1;
         std::strcpy(f.values.stdout_target, "  out.txt ");
         switch_program_type(f, PROGRAM_WINDOWS);
       }, 1, "out.txt", true},
      {"empty target, then Windows", [](ProgramSettingsForm& f) {
         f.values.stdout_redirection = 1;
         switch_program_type(f, PROGRAM_WINDOWS);
       }, 0, "", true},
  };
  for (const WindowsCase& c : windows_cases) {
    ProgramEntry typed = compiler();
    std::strcpy(typed.name, "  New&Name ");
    std::strcpy(typed.working_directory, " C:\\NEW ");
    ProgramSettingsForm form = program_settings_form(typed);
    c.typed(form);
    ProgramEntry stored = compiler();
    // The typed entry has no patterns, so a size of 1 afterwards shows that taking the form did
    // not replace the list in stored.
    stored.patterns.push_back({"%f(%l)", ""});
    const ProgramSettingsCheck got = take_program_settings(form, others, stored);
    EXPECT_TRUE(got.taken) << c.what;
    EXPECT_STREQ(stored.name, "New&Name") << c.what;
    EXPECT_STREQ(stored.working_directory, "C:\\NEW") << c.what;
    EXPECT_EQ(stored.program_type, PROGRAM_WINDOWS) << c.what;
    EXPECT_EQ(stored.patterns.size(), 1u) << c.what;  // the entry's own lists stay
    EXPECT_EQ(stored.stdout_redirection, c.stdout_redirection) << c.what;
    EXPECT_STREQ(stored.stdout_target, c.stdout_target) << c.what;
    // Opened again and switched to DOS: a checked box with its file is taken as it is.
    ProgramSettingsForm again = program_settings_form(stored);
    // The form is built anew from the entry, so nothing is remembered from the first dialog: a
    // redirection stored as 0 stays unchecked here.
    switch_program_type(again, PROGRAM_DOS);
    ProgramEntry retaken = stored;
    EXPECT_EQ(take_program_settings(again, others, retaken).taken, c.taken_as_dos) << c.what;
  }
}

TEST(ProgramListDialogRules, ButtonsAndCopyEdits) {
  // Add needs room below 32 programs, edit exactly one selected program, remove at least one. The
  // counts 31 and 32 stand on either side of the limit.
  const struct {
    int count, selected;
    bool add, edit, remove;
  } cases[] = {{0, 0, true, false, false}, {3, 1, true, true, true}, {3, 2, true, false, true},
               {32, 1, false, true, true}, {31, 0, true, false, false}};
  for (const auto& c : cases) {
    const ProgramListButtons b = program_list_buttons(c.count, c.selected);
    EXPECT_EQ(b.add, c.add) << c.count << "/" << c.selected;
    EXPECT_EQ(b.edit, c.edit) << c.count << "/" << c.selected;
    EXPECT_EQ(b.remove, c.remove) << c.count << "/" << c.selected;
  }

  ProgramList list;
  ProgramList copy;
  for (const char* name : {"b&x", "a", "c"}) {
    auto* e = new ProgramEntry(compiler());
    std::strcpy(e->name, name);
    // A successful add hands the entry over to the copy, so it is not deleted here.
    ASSERT_TRUE(add_program_to_copy(copy, e));
  }
  // Names are given without '&', so "bx" removes "b&x".
  remove_programs_from_copy(copy, {"bx", "c"});
  ASSERT_EQ(copy.count, 1);
  EXPECT_STREQ(copy.entries[0]->name, "a");
  // The remaining entry moves to the front and the slots behind it are null again.
  EXPECT_EQ(copy.entries[1], nullptr);
  // One entry is left, so 31 more fill the list to 32. They all share one name, which add accepts,
  // since uniqueness is checked by the settings dialog.
  for (int i = 1; i < MAX_PROGRAMS; ++i) ASSERT_TRUE(add_program_to_copy(copy, new ProgramEntry(compiler())));
  auto* extra = new ProgramEntry(compiler());
  EXPECT_FALSE(add_program_to_copy(copy, extra));
  // A refused entry still belongs to the caller.
  delete extra;

  auto* old = new ProgramEntry(compiler());
  list.entries[list.count++] = old;
  take_program_list_copy(list, copy);
  // The copy replaces the list instead of joining it: the count is 32, not 33 with the old entry.
  // The entries move over, which leaves the copy empty and only the list to free.
  EXPECT_EQ(list.count, MAX_PROGRAMS);
  EXPECT_EQ(copy.count, 0);
  EXPECT_STREQ(list.entries[0]->name, "a");  // sorted: "a" before "&CC"
  free_program_list_copy(list);
}

}  // namespace
}  // namespace zent
