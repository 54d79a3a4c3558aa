// The rules of the Programs and Program Settings dialogs without a window: which controls
// are enabled, the DOS/Windows switch, the checks made at OK and the changes of the list
// copy the Programs dialog edits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/program_list.h"

namespace zent {

// --- Program Settings (dialog 555) ---------------------------------------------------------

// Bits of the redirections remembered while a program is switched to Windows.
enum : std::uint16_t { REMEMBER_STDIN = 1, REMEMBER_STDOUT = 2, REMEMBER_STDERR = 4 };

// What the dialog shows: the values of its controls (texts as typed, flags as checked) and
// the redirections unchecked by the switch to Windows.
struct ProgramSettingsForm {
  ProgramEntry values;
  std::uint16_t remembered = 0;
};

// The form of `entry` as the dialog opens.
ProgramSettingsForm program_settings_form(const ProgramEntry& entry);

// Which controls are enabled for the form's values.
struct ProgramSettingsEnabling {
  bool ok = false;              // a name (without '&', no ']') and a command line
  bool show_file_name = false;  // 79: Open after Program Call checked
  bool redirection_box = false;                // 54-56: a DOS program
  bool redirection_field[3] = {false, false, false};  // 74-76 (stdin, stdout, stderr)
  bool pif = false;             // 77, 105, 106: a DOS program with a redirection
  bool show_result = false;     // 57, 202, 203: a result file
  bool only_if_not_empty = false;  // 60: a result file shown on termination
};
ProgramSettingsEnabling program_settings_enabling(const ProgramSettingsForm& form);

// Whether the name typed (blanks round it ignored) may name a program: not empty without
// its '&' and without ']' (the settings file's section name ends there).
bool program_name_acceptable(const char* name);

// The result file field changed: when it is empty (but for blanks), Display on termination
// and Display only if not empty are unchecked.
void result_file_changed(ProgramSettingsForm& form);

// "&Windows": each checked redirection whose target is empty (but for blanks) is unchecked
// and remembered. "&DOS": the remembered redirections are checked again.
void switch_program_type(ProgramSettingsForm& form, std::uint16_t type);

// The outcome of OK: taken when the values were stored; else the message to show (20075,
// 20076 with its word 20077-20079, 20080, 20081; 0 for a name OK does not stand for) and
// the control that gets the focus.
struct ProgramSettingsCheck {
  bool taken = false;
  unsigned message = 0;
  unsigned word = 0;  // the %s of 20076
  int focus = 0;
};

// OK: checks the form's values in order (a name unique among `other_names` without regard
// to case and '&'; for a DOS program the redirection targets, then the PIF name) with every
// text trimmed, and only when all pass copies them into `entry`. `entry` is not touched
// otherwise.
ProgramSettingsCheck take_program_settings(const ProgramSettingsForm& form,
                                           const std::vector<std::string>& other_names,
                                           ProgramEntry& entry);

// --- Programs (dialog 556) -----------------------------------------------------------------

struct ProgramListButtons {
  bool add = false;     // below 32 programs
  bool edit = false;    // exactly one selected
  bool remove = false;  // at least one selected
};
ProgramListButtons program_list_buttons(int count, int selected);

// Appends `entry` (taken over) to the copy; false (entry not taken) at 32 programs.
bool add_program_to_copy(ProgramList& copy, ProgramEntry* entry);
// Removes the programs whose names (without '&') are given, closing the gaps.
void remove_programs_from_copy(ProgramList& copy, const std::vector<std::string>& names);

// OK of the Programs dialog: the copy's entries replace the list's (the old ones are
// released), the list is sorted and the copy left empty.
void take_program_list_copy(ProgramList& list, ProgramList& copy);

}  // namespace zent
