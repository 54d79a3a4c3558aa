// The rules of the Programs and Program Settings dialogs: enabling, the DOS/Windows switch,
// the checks at OK and the edits of the list copy.
#include "app/program_dialogs.h"

#include <cstring>

#include "core/platform/helpers.h"
#include "core/platform/texts.h"

namespace zent {

namespace {

// The three redirections in the order the checks take them: flag, target, control of the
// target, the word of message 20076 and the bit remembered at the switch to Windows.
struct Redirection {
  std::uint16_t ProgramEntry::*flag;
  char (ProgramEntry::*target)[PROGRAM_TEXT_SIZE];
  int field;
  unsigned word;
  std::uint16_t bit;
};

constexpr int kNameField = 71;
constexpr int kPifField = 77;

// The order is fixed: program_settings_enabling puts row i into redirection_field[i], and the
// window code reads that array by the same index for stdin, stdout and stderr.
const Redirection kRedirections[3] = {
    {&ProgramEntry::stdin_redirection, &ProgramEntry::stdin_target, 74, IDS_REDIRECTION_STDIN,
     REMEMBER_STDIN},
    {&ProgramEntry::stdout_redirection, &ProgramEntry::stdout_target, 75, IDS_REDIRECTION_STDOUT,
     REMEMBER_STDOUT},
    {&ProgramEntry::stderr_redirection, &ProgramEntry::stderr_target, 76, IDS_REDIRECTION_STDERR,
     REMEMBER_STDERR},
};

// trim_blanks changes its argument, so the test runs on a copy and the form keeps the text as
// typed.
bool has_text(const char* value) {
  char copy[PROGRAM_TEXT_SIZE];
  copy_bounded(copy, value, sizeof copy);
  return trim_blanks(copy) != 0;
}

std::string plain_name(const char* name) {
  char plain[PROGRAM_NAME_SIZE];
  copy_without_ampersands(plain, name, sizeof plain);
  return plain;
}

}  // namespace

// remembered starts at 0, so a program opened as a Windows program gets no redirection checked by
// a first switch to DOS.
ProgramSettingsForm program_settings_form(const ProgramEntry& entry) {
  ProgramSettingsForm form;
  form.values = entry;
  return form;
}

bool program_name_acceptable(const char* name) {
  char trimmed[PROGRAM_NAME_SIZE];
  copy_bounded(trimmed, name, sizeof trimmed);
  trim_blanks(trimmed);
  return !plain_name(trimmed).empty() && !std::strchr(trimmed, ']');
}

// Works from the form's values alone and changes nothing, so it can run after every edit.
ProgramSettingsEnabling program_settings_enabling(const ProgramSettingsForm& form) {
  const ProgramEntry& v = form.values;
  ProgramSettingsEnabling e;
  e.ok = program_name_acceptable(v.name) && has_text(v.command_line);
  e.show_file_name = v.show_file != 0;
  const bool dos = v.program_type != PROGRAM_WINDOWS;
  e.redirection_box = dos;
  bool any = false;
  for (int i = 0; i < 3; ++i) {
    const bool on = v.*(kRedirections[i].flag) != 0;
    e.redirection_field[i] = dos && on;
    // any counts checked boxes even for a Windows program, which is why pif is combined with dos
    // below. A Windows program with stdin checked gets redirection_field[0] and pif both false.
    any = any || on;
  }
  e.pif = dos && any;
  e.show_result = has_text(v.result_file);
  e.only_if_not_empty = e.show_result && v.show_result_file != 0;
  return e;
}

// The flags are only cleared here. Typing a file name again does not bring the earlier checks
// back.
void result_file_changed(ProgramSettingsForm& form) {
  if (has_text(form.values.result_file)) return;
  form.values.show_result_file = 0;
  form.values.dont_show_result_if_empty = 0;
}

void switch_program_type(ProgramSettingsForm& form, std::uint16_t type) {
  ProgramEntry& v = form.values;
  if (type == PROGRAM_WINDOWS) {
    // A second click on Windows does nothing more: the redirections are looked at only on the way
    // from another type.
    if (v.program_type != PROGRAM_WINDOWS) {
      for (const Redirection& r : kRedirections) {
        trim_blanks(v.*(r.target));
        // With stdin checked and its target blank, the flag becomes 0 and remembered gains bit 1;
        // the switch back to DOS sets the flag to 1 again. A redirection that has a target keeps
        // its flag while the type is Windows.
        if (v.*(r.flag) && !(v.*(r.target))[0]) {
          v.*(r.flag) = 0;
          form.remembered |= r.bit;
        }
      }
    }
    v.program_type = PROGRAM_WINDOWS;
    return;
  }
  for (const Redirection& r : kRedirections)
    if (form.remembered & r.bit) v.*(r.flag) = 1;
  form.remembered = 0;
  v.program_type = PROGRAM_DOS;
}

ProgramSettingsCheck take_program_settings(const ProgramSettingsForm& form,
                                           const std::vector<std::string>& other_names,
                                           ProgramEntry& entry) {
  ProgramSettingsCheck check;
  // All trimming and clearing happens on this copy, so a failed check leaves both the form and the
  // entry as they were.
  ProgramEntry typed = form.values;
  trim_blanks(typed.name);
  trim_blanks(typed.command_line);
  // This outcome has a focus but no message, so the caller moves the focus without showing a box.
  if (!program_name_acceptable(typed.name) || !typed.command_line[0]) {
    check.focus = kNameField;
    return check;
  }
  const std::string name = plain_name(typed.name);
  // '&' is removed from the typed name only, so the caller must pass other_names already without
  // it.
  for (const std::string& other : other_names)
    if (same_text_nocase(other.c_str(), name.c_str())) {
      check.message = IDS_MSG_PROGRAM_NAME_NOT_UNIQUE;
      check.focus = kNameField;
      return check;
    }
  trim_blanks(typed.show_file_name);
  trim_blanks(typed.redirection_program);
  // The targets are kept for a Windows program too, so that switching it back to DOS shows
  // each checked redirection with the file typed for it.
  for (const Redirection& r : kRedirections) trim_blanks(typed.*(r.target));
  if (typed.program_type != PROGRAM_WINDOWS) {
    bool any = false;
    for (const Redirection& r : kRedirections) {
      // An unchecked redirection may have an empty target and does not call for a PIF name.
      if (!(typed.*(r.flag))) continue;
      any = true;
      if (!(typed.*(r.target))[0]) {
        check.message = IDS_MSG_REDIRECTION_FILE_MISSING;
        check.word = r.word;
        check.focus = r.field;
        return check;
      }
    }
    if (any && !typed.redirection_program[0]) {
      check.message = IDS_MSG_PIF_NAME_MISSING;
      check.focus = kPifField;
      return check;
    }
    if (any && !is_valid_pif_name(typed.redirection_program)) {
      check.message = IDS_MSG_PIF_NAME_INVALID;
      check.focus = kPifField;
      return check;
    }
  }
  trim_blanks(typed.working_directory);
  trim_blanks(typed.result_file);
  // The same rule as in result_file_changed, repeated so that the stored entry never has these
  // flags without a result file.
  if (!typed.result_file[0]) {
    typed.show_result_file = 0;
    typed.dont_show_result_if_empty = 0;
  }
  // The lists are not edited here: the entry keeps its own.
  typed.patterns = entry.patterns;
  typed.extensions = entry.extensions;
  entry = typed;
  check.taken = true;
  return check;
}

ProgramListButtons program_list_buttons(int count, int selected) {
  ProgramListButtons b;
  b.add = count < MAX_PROGRAMS;
  b.edit = selected == 1;
  b.remove = selected >= 1;
  return b;
}

bool add_program_to_copy(ProgramList& copy, ProgramEntry* entry) {
  if (!entry || copy.count >= MAX_PROGRAMS) return false;
  copy.entries[copy.count++] = entry;
  return true;
}

void remove_programs_from_copy(ProgramList& copy, const std::vector<std::string>& names) {
  int kept = 0;
  // Entries that stay move down over the removed ones: A, B, C without B becomes A, C, null with a
  // count of 2. kept never passes i, so no unread slot is overwritten. Names are compared exactly,
  // case included.
  for (int i = 0; i < copy.count; ++i) {
    ProgramEntry* entry = copy.entries[i];
    bool removed = false;
    for (const std::string& name : names)
      if (plain_name(entry->name) == name) removed = true;
    if (removed) {
      delete entry;
    } else {
      copy.entries[kept++] = entry;
    }
  }
  // The slots past the new count still hold pointers that were moved down or deleted, so they must
  // be cleared to keep one owner for each entry.
  for (int i = kept; i < copy.count; ++i) copy.entries[i] = nullptr;
  copy.count = static_cast<std::uint16_t>(kept);
}

void take_program_list_copy(ProgramList& list, ProgramList& copy) {
  // All slots are exchanged, not just those in use, so each entry stays in exactly one list.
  // Afterwards the copy holds the old entries, and freeing it releases them; pointers into the old
  // list are invalid from then on.
  for (int i = 0; i < MAX_PROGRAMS; ++i) {
    ProgramEntry* old = list.entries[i];
    list.entries[i] = copy.entries[i];
    copy.entries[i] = old;
  }
  const std::uint16_t count = list.count;
  list.count = copy.count;
  copy.count = count;
  free_program_list_copy(copy);
  sort_program_list(list);
}

}  // namespace zent
