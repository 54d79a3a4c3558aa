// The Program linking command: the Programs dialog on a copy of the program list and the
// settings dialog of one program. The procedures move values between the controls and the
// records of app/program_dialogs.h, which decide what is enabled and what OK takes.
#include "app/program_dialogs_win.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/dialog_helpers_win.h"
#include "app/file_dialogs.h"
#include "app/frame_helpers.h"
#include "app/help_status_win.h"
#include "app/program_dialogs.h"
#include "app/program_list.h"
#include "app/program_list_win.h"
#include "app/resources/programs_ids.h"
#include "app/settings_dialogs_win.h"
#include "app/startup_win.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/platform/texts.h"
#include "editor/text_edit_win.h"
#include "editor/view_win.h"

namespace zent {

namespace {

constexpr unsigned kProgramBrowseHelp = 578;
constexpr unsigned kDirectoryBrowseHelp = 574;
constexpr int kFileTypeList = 1136;  // cmb1 of the system's Open dialog

// An ID without a control in the dialog is passed over.
void enable(HWND dialog, int id, bool on) {
  if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, on ? TRUE : FALSE);
}
bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void set_check(HWND dialog, int id, bool on) {
  CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}
// The field is emptied first, so a control that can't be read gives an empty text. size counts the
// terminating zero.
void read_field(HWND dialog, int id, char* field, int size) {
  field[0] = '\0';
  GetDlgItemTextA(dialog, id, field, size);
}

// The list box of the Programs dialog and the name shown in its item `index`.
HWND program_box(HWND dialog) { return GetDlgItem(dialog, IDC_PROGRAMS_LIST); }

std::string item_name(HWND dialog, int index) {
  HWND list = program_box(dialog);
  const LRESULT length = SendMessageA(list, LB_GETTEXTLEN, index, 0);
  // LB_ERR is negative: an index without an item gives an empty name.
  if (length < 0) return {};
  // LB_GETTEXTLEN leaves out the terminating zero but LB_GETTEXT writes it, so the buffer is one
  // character longer and is cut back afterwards.
  std::string name(static_cast<std::size_t>(length) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(&name[0]));
  name.resize(static_cast<std::size_t>(length));
  return name;
}

// The current drive and directory, given back when the browse dialogs have moved them.
class KeepCurrentDirectory {
 public:
  // When the directory can't be read the buffer stays empty, and the destructor then leaves the
  // current directory alone.
  KeepCurrentDirectory() {
    if (!GetCurrentDirectoryA(sizeof directory_, directory_)) directory_[0] = '\0';
  }
  ~KeepCurrentDirectory() {
    if (directory_[0]) SetCurrentDirectoryA(directory_);
  }

 private:
  char directory_[MAX_PATH];
};

// --- Program Settings ------------------------------------------------------------------------

struct SettingsDialog {
  // The caller's record, not owned here. It is read when the dialog opens and written only by
  // take_program_settings when all checks pass.
  ProgramEntry* entry = nullptr;
  ProgramSettingsForm form;
  bool filling = false;  // the controls are being set: their notifications are not edits
};

struct RedirectionControls {
  int box;
  int field;
  std::uint16_t ProgramEntry::*flag;
  char (ProgramEntry::*target)[PROGRAM_TEXT_SIZE];
};
// The rows must stay in the order stdin, stdout, stderr, because apply_enabling pairs them by
// index with redirection_field.
const RedirectionControls kRedirections[3] = {
    {IDC_PROGRAM_STDIN, IDC_PROGRAM_STDIN_TARGET, &ProgramEntry::stdin_redirection, &ProgramEntry::stdin_target},
    {IDC_PROGRAM_STDOUT, IDC_PROGRAM_STDOUT_TARGET, &ProgramEntry::stdout_redirection, &ProgramEntry::stdout_target},
    {IDC_PROGRAM_STDERR, IDC_PROGRAM_STDERR_TARGET, &ProgramEntry::stderr_redirection, &ProgramEntry::stderr_target},
};

struct FlagBox {
  int box;
  std::uint16_t ProgramEntry::*flag;
};
const FlagBox kFlagBoxes[] = {
    {IDC_PROGRAM_SAVE_FILE, &ProgramEntry::save_file},
    {IDC_PROGRAM_RUN_MINIMIZED, &ProgramEntry::run_minimized},
    {IDC_PROGRAM_EXPORT_FILE, &ProgramEntry::export_file},
    {IDC_PROGRAM_TERMINATION_MESSAGE, &ProgramEntry::termination_message},
    {IDC_PROGRAM_SHOW_FILE, &ProgramEntry::show_file},
    {IDC_PROGRAM_SHOW_RESULT, &ProgramEntry::show_result_file},
    {IDC_PROGRAM_ONLY_IF_NOT_EMPTY, &ProgramEntry::dont_show_result_if_empty},
};

// One row ties an edit control to its text in the entry. The arrays differ in size and so in type,
// so a function returning char* takes the place of a member pointer. limit is the longest text
// without its terminating zero.
struct TextField {
  int field;
  char* (*of)(ProgramEntry&);
  int limit;
};
const TextField kTextFields[] = {
    {IDC_PROGRAM_NAME, [](ProgramEntry& e) { return e.name; }, PROGRAM_NAME_SIZE - 1},
    {IDC_PROGRAM_COMMAND_LINE, [](ProgramEntry& e) { return e.command_line; }, PROGRAM_COMMAND_SIZE - 1},
    {IDC_PROGRAM_WORKING_DIRECTORY, [](ProgramEntry& e) { return e.working_directory; }, PROGRAM_TEXT_SIZE - 1},
    {IDC_PROGRAM_SHOW_FILE_NAME, [](ProgramEntry& e) { return e.show_file_name; }, PROGRAM_TEXT_SIZE - 1},
    {IDC_PROGRAM_STDIN_TARGET, [](ProgramEntry& e) { return e.stdin_target; }, PROGRAM_TEXT_SIZE - 1},
    {IDC_PROGRAM_STDOUT_TARGET, [](ProgramEntry& e) { return e.stdout_target; }, PROGRAM_TEXT_SIZE - 1},
    {IDC_PROGRAM_STDERR_TARGET, [](ProgramEntry& e) { return e.stderr_target; }, PROGRAM_TEXT_SIZE - 1},
    {IDC_PROGRAM_PIF_NAME, [](ProgramEntry& e) { return e.redirection_program; }, PROGRAM_TEXT_SIZE - 1},
    {IDC_PROGRAM_RESULT_FILE, [](ProgramEntry& e) { return e.result_file; }, PROGRAM_TEXT_SIZE - 1},
};

// Null until WM_INITDIALOG has stored the state and again after WM_DESTROY, so callers that may
// run then must check it.
SettingsDialog* settings_dialog(HWND dialog) {
  return reinterpret_cast<SettingsDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// Every control into the form; the program type is the form's own (the switch keeps it).
void read_form(HWND dialog, ProgramSettingsForm& form) {
  ProgramEntry& v = form.values;
  // limit + 1 gives back the full size of the array, room for the terminating zero included.
  for (const TextField& t : kTextFields) read_field(dialog, t.field, t.of(v), t.limit + 1);
  for (const FlagBox& f : kFlagBoxes) v.*(f.flag) = checked(dialog, f.box) ? 1 : 0;
  for (const RedirectionControls& r : kRedirections) v.*(r.flag) = checked(dialog, r.box) ? 1 : 0;
  v.result_is_ansi = checked(dialog, IDC_PROGRAM_ANSI) ? 1 : 0;
}

void show_form(HWND dialog, SettingsDialog& state) {
  // SetDlgItemTextA makes an edit control send EN_CHANGE at once. Without this mark
  // settings_command would read the half-filled controls back into the form and lose values not
  // shown yet.
  state.filling = true;
  ProgramEntry& v = state.form.values;
  for (const TextField& t : kTextFields) SetDlgItemTextA(dialog, t.field, t.of(v));
  for (const FlagBox& f : kFlagBoxes) set_check(dialog, f.box, v.*(f.flag) != 0);
  for (const RedirectionControls& r : kRedirections) set_check(dialog, r.box, v.*(r.flag) != 0);
  CheckRadioButton(dialog, IDC_PROGRAM_DOS, IDC_PROGRAM_WINDOWS,
                   v.program_type == PROGRAM_WINDOWS ? IDC_PROGRAM_WINDOWS : IDC_PROGRAM_DOS);
  CheckRadioButton(dialog, IDC_PROGRAM_OEM, IDC_PROGRAM_ANSI,
                   v.result_is_ansi ? IDC_PROGRAM_ANSI : IDC_PROGRAM_OEM);
  state.filling = false;
}

// Expects a form that matches the controls: callers run read_form or show_form first. It changes
// only what is enabled, never a text or a check.
void apply_enabling(HWND dialog, const ProgramSettingsForm& form) {
  const ProgramSettingsEnabling e = program_settings_enabling(form);
  enable(dialog, IDOK, e.ok);
  enable(dialog, IDC_PROGRAM_SHOW_FILE_NAME, e.show_file_name);
  for (int i = 0; i < 3; ++i) {
    enable(dialog, kRedirections[i].box, e.redirection_box);
    enable(dialog, kRedirections[i].field, e.redirection_field[i]);
  }
  for (int id : {IDC_PROGRAM_PIF_NAME, IDC_PROGRAM_PIF_LABEL, IDC_PROGRAM_PIF_EXTENSION})
    enable(dialog, id, e.pif);
  for (int id : {IDC_PROGRAM_SHOW_RESULT, IDC_PROGRAM_OEM, IDC_PROGRAM_ANSI})
    enable(dialog, id, e.show_result);
  enable(dialog, IDC_PROGRAM_ONLY_IF_NOT_EMPTY, e.only_if_not_empty);
}

// The names of the other programs in the Programs dialog's list box (the dialog's owner):
// every item but the one of the program being edited.
std::vector<std::string> other_listed_names(HWND dialog, const ProgramEntry& entry) {
  std::vector<std::string> names;
  HWND owner = GetParent(dialog);
  HWND list = program_box(owner);
  // Without a list box in the owner there is nothing to compare with, and the name counts as
  // unique.
  if (!list) return names;
  char own[PROGRAM_NAME_SIZE];
  copy_without_ampersands(own, entry.name, sizeof own);
  // A program that has no name yet, as one being added, has no item of its own, so no item is
  // skipped.
  bool own_skipped = !own[0];
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const std::string name = item_name(owner, static_cast<int>(i));
    // Only the first item with the entry's stored name is left out. A second item of the same name
    // stays in the result and still counts as a duplicate.
    if (!own_skipped && name == own) {
      own_skipped = true;
      continue;
    }
    names.push_back(name);
  }
  return names;
}

// Runs once from WM_INITDIALOG. The state is stored before the controls are filled, because
// filling them already sends notifications that look it up.
void settings_init(HWND dialog, SettingsDialog* state) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  // The edit controls then accept no more typing than the entry's arrays can hold, so read_form
  // cuts nothing off what was typed.
  for (const TextField& t : kTextFields)
    SendDlgItemMessageA(dialog, t.field, EM_LIMITTEXT, static_cast<WPARAM>(t.limit), 0);
  show_form(dialog, *state);
  place_browse_button(dialog, IDC_PROGRAM_COMMAND_LINE, IDC_PROGRAM_BROWSE_COMMAND);
  place_browse_button(dialog, IDC_PROGRAM_WORKING_DIRECTORY, IDC_PROGRAM_BROWSE_DIRECTORY);
  // A double click in these fields browses, as their "..." buttons do.
  subclass_double_click_field(GetDlgItem(dialog, IDC_PROGRAM_COMMAND_LINE));
  subclass_double_click_field(GetDlgItem(dialog, IDC_PROGRAM_WORKING_DIRECTORY));
  // Needed here because show_form suppresses the notifications that would otherwise bring the
  // enabling up to date.
  apply_enabling(dialog, state->form);
  SetFocus(GetDlgItem(dialog, IDC_PROGRAM_NAME));
}

void browse_command_line(HWND dialog) {
  char line[PROGRAM_COMMAND_SIZE];
  read_field(dialog, IDC_PROGRAM_COMMAND_LINE, line, sizeof line);
  // Setting the text sends EN_CHANGE with filling off, so settings_command reads the form again
  // and OK can become enabled. When browsing gives nothing the field stays as it is.
  if (browse_for_program(dialog, line, sizeof line, IDS_BROWSE_PROGRAM_TITLE, kProgramBrowseHelp))
    SetDlgItemTextA(dialog, IDC_PROGRAM_COMMAND_LINE, line);
  end_browse(dialog, IDC_PROGRAM_COMMAND_LINE, IDC_PROGRAM_BROWSE_COMMAND);
}

// The working directory through the directory chooser.
void browse_working_directory(HWND dialog) {
  // Lives until the function returns, so the current directory is put back whether or not a
  // directory was chosen.
  KeepCurrentDirectory keep;
  char start[PROGRAM_TEXT_SIZE];
  read_field(dialog, IDC_PROGRAM_WORKING_DIRECTORY, start, sizeof start);
  trim_blanks(start);
  char chosen[PROGRAM_TEXT_SIZE];
  if (choose_directory(dialog, start, IDS_BROWSE_WORKING_DIRECTORY_TITLE, kDirectoryBrowseHelp, chosen, sizeof chosen))
    SetDlgItemTextA(dialog, IDC_PROGRAM_WORKING_DIRECTORY, chosen);
  end_browse(dialog, IDC_PROGRAM_WORKING_DIRECTORY, IDC_PROGRAM_BROWSE_DIRECTORY);
}

// Reads the controls once more, lets the rules check them and closes the dialog only when the
// entry was stored. After a failed check the dialog stays open with the typed values.
void settings_ok(HWND dialog, SettingsDialog& state) {
  read_form(dialog, state.form);
  // Enter reaches OK even while it is gray: it stands for nothing then.
  if (!program_settings_enabling(state.form).ok) return;
  // The other names are collected before the call, while the entry still has its old name; its own
  // list item is recognised by that name.
  const ProgramSettingsCheck check =
      take_program_settings(state.form, other_listed_names(dialog, *state.entry), *state.entry);
  if (check.taken) {
    // The result 1 tells list_add and list_edit that the entry holds new values.
    EndDialog(dialog, 1);
    return;
  }
  if (check.message) {
    // Only a missing redirection target sets a word for the message; the other messages get an
    // empty string.
    const std::string word = check.word ? text(check.word) : std::string();
    message_box(static_cast<std::uint16_t>(check.message), 0, 0, word.c_str());
  }
  if (check.focus) select_control_text(dialog, check.focus);
}

// Buttons are dealt with in the switch; what falls through is a change in another control. That
// part reads the form, applies the result file rule and then the enabling, in this order, so the
// enabling sees the cleared flags.
void settings_command(HWND dialog, WORD id, WORD code) {
  SettingsDialog* state = settings_dialog(dialog);
  if (!state) return;
  switch (id) {
    case IDOK:
      settings_ok(dialog, *state);
      return;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return;
    case IDC_PROGRAM_BROWSE_COMMAND:
      if (code == BN_CLICKED) browse_command_line(dialog);
      return;
    case IDC_PROGRAM_BROWSE_DIRECTORY:
      if (code == BN_CLICKED) browse_working_directory(dialog);
      return;
    case IDC_PROGRAM_DOS:
    case IDC_PROGRAM_WINDOWS:
      if (code != BN_CLICKED) return;
      // read_form leaves program_type alone, so switch_program_type still sees the old type
      // although the radio button has already changed. Edits made before the click are taken
      // along.
      read_form(dialog, state->form);
      switch_program_type(state->form, id == IDC_PROGRAM_WINDOWS ? PROGRAM_WINDOWS : PROGRAM_DOS);
      // The switch may have changed redirection checks and trimmed targets, so the controls are
      // filled again from the form.
      show_form(dialog, *state);
      apply_enabling(dialog, state->form);
      return;
    default:
      break;
  }
  // Notifications caused by show_form end here; the form is then the source of the values, not the
  // controls.
  if (state->filling) return;
  if ((id == IDC_PROGRAM_COMMAND_LINE || id == IDC_PROGRAM_WORKING_DIRECTORY) &&
      code == kEditDoubleClickCode) {
    if (id == IDC_PROGRAM_COMMAND_LINE) browse_command_line(dialog);
    else browse_working_directory(dialog);
    return;
  }
  // Other codes, such as those for focus changes, alter no value.
  if (code != EN_CHANGE && code != BN_CLICKED) return;
  read_form(dialog, state->form);
  if (id == IDC_PROGRAM_RESULT_FILE) {
    result_file_changed(state->form);
    // Just these two boxes are set again. Filling the whole form would also replace the text being
    // typed and move its caret to the start.
    set_check(dialog, IDC_PROGRAM_SHOW_RESULT, state->form.values.show_result_file != 0);
    set_check(dialog, IDC_PROGRAM_ONLY_IF_NOT_EMPTY, state->form.values.dont_show_result_if_empty != 0);
  }
  apply_enabling(dialog, state->form);
}

// --- Programs ------------------------------------------------------------------------------

struct ListDialog {
  // The copy owns its entries. Add, Edit and Remove work on them, and the program list changes
  // only when OK hands the copy over.
  ProgramList copy;
};

ListDialog* list_dialog(HWND dialog) {
  return reinterpret_cast<ListDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

int selected_count(HWND dialog) {
  const LRESULT n = SendMessageA(program_box(dialog), LB_GETSELCOUNT, 0, 0);
  // LB_GETSELCOUNT fails on a list box with single selection; that counts as nothing selected.
  return n == LB_ERR ? 0 : static_cast<int>(n);
}

std::vector<int> selected_items(HWND dialog) {
  // The vector is sized from the selection count, since LB_GETSELITEMS needs room for the indexes
  // beforehand. It is then cut to the number really delivered, or to none on an error.
  std::vector<int> items(static_cast<std::size_t>(selected_count(dialog)));
  if (items.empty()) return items;
  const LRESULT got = SendMessageA(program_box(dialog), LB_GETSELITEMS, items.size(),
                                   reinterpret_cast<LPARAM>(items.data()));
  items.resize(got == LB_ERR ? 0 : static_cast<std::size_t>(got));
  return items;
}

// Must be called after each selection made in code: LB_SETSEL sends no LBN_SELCHANGE that would do
// it.
void update_list_buttons(HWND dialog, const ListDialog& state) {
  const ProgramListButtons b = program_list_buttons(state.copy.count, selected_count(dialog));
  enable(dialog, IDC_PROGRAMS_ADD, b.add);
  enable(dialog, IDC_PROGRAMS_EDIT, b.edit);
  enable(dialog, IDC_PROGRAMS_REMOVE, b.remove);
}

void select_only(HWND dialog, int index) {
  // An index of -1 addresses all items, so this clears the selection before the one item is
  // selected.
  SendMessageA(program_box(dialog), LB_SETSEL, FALSE, -1);
  SendMessageA(program_box(dialog), LB_SETSEL, TRUE, index);
}

// The program's name (without '&') into the sorted list box; the index it got.
int insert_list_item(HWND dialog, const ProgramEntry& entry) {
  char plain[PROGRAM_NAME_SIZE];
  copy_without_ampersands(plain, entry.name, sizeof plain);
  return static_cast<int>(
      SendMessageA(program_box(dialog), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(plain)));
}

// One name added (Add, Edit): the list box's scroll width follows it.
int add_list_item(HWND dialog, const ProgramEntry& entry) {
  const int index = insert_list_item(dialog, entry);
  fit_listbox_extent(program_box(dialog), 0);
  return index;
}

// Opens the settings dialog on the entry itself. 1 means that its values were stored; callers
// compare with 1, so a cancelled or failed dialog counts as no change.
INT_PTR edit_entry(HWND dialog, ProgramEntry* entry) {
  return hpm_dialog_box_param(app_instance, MAKEINTRESOURCEA(IDD_PROGRAM_SETTINGS), dialog,
                              DLGPROGCONFIG, reinterpret_cast<LPARAM>(entry), 0);
}

// WM_NEXTDLGCTL with TRUE takes a window handle. Unlike a plain SetFocus it also keeps the
// dialog's default button in step with the focus.
void focus_control(HWND dialog, int id) {
  SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
}

// The new entry belongs to this function until add_program_to_copy takes it; from then on the copy
// releases it.
void list_add(HWND dialog, ListDialog& state) {
  if (state.copy.count >= MAX_PROGRAMS) return;
  ProgramEntry* entry = new (std::nothrow) ProgramEntry();
  if (!entry) {
    message_box(IDS_MSG_PRINTER_OUT_OF_MEMORY, 0, 0);
    return;
  }
  init_program_entry(*entry);
  // The order of the tests matters: the entry is added only after the settings dialog has stored
  // it. Whichever test fails, the entry is still owned here and is deleted.
  if (edit_entry(dialog, entry) != 1 || !add_program_to_copy(state.copy, entry)) {
    delete entry;
    return;
  }
  select_only(dialog, add_list_item(dialog, *entry));
  update_list_buttons(dialog, state);
  // The thirty-second program has just disabled Add, which would otherwise keep the focus on a
  // disabled button.
  if (state.copy.count >= MAX_PROGRAMS) focus_control(dialog, IDOK);
}

// Edits the entry inside the copy directly, so a cancelled settings dialog leaves it unchanged and
// a cancelled Programs dialog drops the edit with the copy.
void list_edit(HWND dialog, ListDialog& state) {
  const std::vector<int> items = selected_items(dialog);
  if (items.size() != 1) return;
  const std::string name = item_name(dialog, items[0]);
  // The sorted list box and the copy may differ in order, so the entry is looked up by name and
  // not by item index. An index of MAX_PROGRAMS or more is treated as not found.
  const int index = find_program_by_name(name.c_str(), state.copy);
  if (index >= MAX_PROGRAMS) return;
  ProgramEntry* entry = state.copy.entries[index];
  if (edit_entry(dialog, entry) != 1) return;
  char plain[PROGRAM_NAME_SIZE];
  copy_without_ampersands(plain, entry->name, sizeof plain);
  // The item shows the name without '&', so changing "Edit" to "&Edit" needs no new item. For
  // another name the item is deleted and added again, which sorts it into its new place and
  // requires selecting it again.
  if (name != plain) {
    SendMessageA(program_box(dialog), LB_DELETESTRING, items[0], 0);
    select_only(dialog, add_list_item(dialog, *entry));
  }
  update_list_buttons(dialog, state);
}

void list_remove(HWND dialog, ListDialog& state) {
  const std::vector<int> items = selected_items(dialog);
  if (items.empty()) return;
  if (message_box(IDS_MSG_REMOVE_PROGRAMS, BOX_OK_CANCEL | BOX_ICON_QUESTION, 0) != BUTTON_OK) return;
  std::vector<std::string> names;
  // The names must be read before any item is deleted, as the indexes are valid only for the
  // unchanged list box.
  for (int item : items) names.push_back(item_name(dialog, item));
  remove_programs_from_copy(state.copy, names);
  // Deleting runs from the last index to the first. With items 1 and 3 selected, deleting 1 first
  // would move item 3 to index 2 and the next deletion would hit the wrong one.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    SendMessageA(program_box(dialog), LB_DELETESTRING, *it, 0);
  fit_listbox_extent(program_box(dialog), 0);
  // The states are known without asking: at least one place is free again and no item is selected
  // any more.
  enable(dialog, IDC_PROGRAMS_ADD, true);
  enable(dialog, IDC_PROGRAMS_EDIT, false);
  enable(dialog, IDC_PROGRAMS_REMOVE, false);
  // The Remove button has just been disabled, so the focus may not stay on it.
  focus_control(dialog, IDOK);
}

// FALSE when the focus was set here.
BOOL list_init(HWND dialog) {
  ListDialog* state = new (std::nothrow) ListDialog();
  // The state is stored in the window only after the copy has succeeded. On this path list_destroy
  // therefore finds null and does not release it a second time.
  if (!state || !program_list || !copy_program_list(*program_list, state->copy)) {
    delete state;
    message_box(IDS_MSG_PRINTER_OUT_OF_MEMORY, 0, 0);
    EndDialog(dialog, 0);
    return TRUE;
  }
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  // Every name first, then the scroll width measured once over all of them.
  for (int i = 0; i < state->copy.count; ++i) insert_list_item(dialog, *state->copy.entries[i]);
  fit_listbox_extent(program_box(dialog), 0);
  if (state->copy.count) {
    // With programs in the list the first one starts out selected, and returning TRUE leaves the
    // initial focus to the system.
    SendMessageA(program_box(dialog), LB_SETSEL, TRUE, 0);
    update_list_buttons(dialog, *state);
    return TRUE;
  }
  update_list_buttons(dialog, *state);
  // In an empty list Add is the only useful step, so it becomes the default button and gets the
  // focus. Setting the default ID may leave the heavy border on OK, hence the style reset that
  // follows.
  SendMessageA(dialog, DM_SETDEFID, IDC_PROGRAMS_ADD, 0);
  SendDlgItemMessageA(dialog, IDOK, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SetFocus(GetDlgItem(dialog, IDC_PROGRAMS_ADD));
  return FALSE;
}

void list_command(HWND dialog, WORD id, WORD code) {
  ListDialog* state = list_dialog(dialog);
  if (!state) return;
  switch (id) {
    case IDOK:
      // Afterwards the copy is empty, so list_destroy finds no entries to release; the program
      // list owns them now.
      take_program_list_copy(*program_list, state->copy);
      EndDialog(dialog, 1);
      return;
    case IDCANCEL:
      // Nothing is undone here: the edits exist only in the copy, which list_destroy releases.
      EndDialog(dialog, 0);
      return;
    case IDC_PROGRAMS_ADD:
      list_add(dialog, *state);
      return;
    case IDC_PROGRAMS_EDIT:
      list_edit(dialog, *state);
      return;
    case IDC_PROGRAMS_REMOVE:
      list_remove(dialog, *state);
      return;
    case IDC_PROGRAMS_LIST:
      if (code == LBN_SELCHANGE) update_list_buttons(dialog, *state);
      // A double click edits only while exactly one item is selected, the same condition that
      // enables the Edit button.
      if (code == LBN_DBLCLK && selected_count(dialog) == 1) list_edit(dialog, *state);
      return;
    default:
      return;
  }
}

void list_destroy(HWND dialog) {
  ListDialog* state = list_dialog(dialog);
  // The pointer is removed before the state is released, so a later message finds null instead of
  // freed memory.
  SetWindowLongPtrA(dialog, DWLP_USER, 0);
  if (!state) return;
  free_program_list_copy(state->copy);
  delete state;
}

}  // namespace

// edit_entry passes the entry as lparam. The procedure creates the state around it, sends commands
// to settings_command and deletes the state, but not the entry, at WM_DESTROY.
INT_PTR CALLBACK DLGPROGCONFIG(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* entry = reinterpret_cast<ProgramEntry*>(lparam);
      SettingsDialog* state = entry ? new (std::nothrow) SettingsDialog() : nullptr;
      if (!state) {
        message_box(IDS_MSG_PRINTER_OUT_OF_MEMORY, 0, 0);
        EndDialog(dialog, 0);
        return TRUE;
      }
      state->entry = entry;
      state->form = program_settings_form(*entry);
      settings_init(dialog, state);
      // FALSE because settings_init has already put the focus on the name field; TRUE would let
      // the system choose the control.
      return FALSE;
    }
    case WM_COMMAND:
      settings_command(dialog, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_DESTROY:
      // After a failed start the stored pointer is null, and deleting null does nothing.
      delete settings_dialog(dialog);
      SetWindowLongPtrA(dialog, DWLP_USER, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK DLGPROGLIST(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return list_init(dialog);
    case WM_COMMAND:
      list_command(dialog, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_DESTROY:
      list_destroy(dialog);
      return FALSE;
    default:
      return FALSE;
  }
}

// Without OFN_EXPLORER the hook gets the Open dialog itself and not a child of it, so the buttons
// and the file type list can be reached directly by their IDs.
UINT_PTR CALLBACK HOOK_PROGRAM_PROC(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  SetDlgItemTextA(dialog, IDOK, text(IDS_BROWSE_OK).c_str());
  SetDlgItemTextA(dialog, IDCANCEL, text(IDS_BROWSE_CANCEL).c_str());
  fit_combo_list(dialog, kFileTypeList);
  return TRUE;
}

// Replaces the program in a command line and keeps its arguments: the line is split, the Open
// dialog starts at the old program, and the chosen file is joined with the old arguments. Returns
// 1 when command_line was rewritten; on 0 it is unchanged.
int browse_for_program(HWND owner, char* command_line, int size, unsigned title_id,
                       unsigned help_id) {
  if (!command_line || size <= 0) return 0;
  KeepCurrentDirectory keep;
  std::string program;
  std::string arguments;
  split_program_and_arguments(command_line, program, arguments);
  // The program's directory (a '\' after the drive colon kept) and its file name.
  std::string directory;
  std::string name = program;
  const std::size_t slash = program.find_last_of('\\');
  if (slash != std::string::npos) {
    // In "C:\EDIT.EXE" the last '\' is at index 2, so three characters are kept and the directory
    // is "C:\"; "C:" alone would mean the current directory of that drive. In "C:\TOOLS\EDIT.EXE"
    // it is at 8 and the directory is "C:\TOOLS".
    directory = program.substr(0, slash == 2 && program[1] == ':' ? 3 : slash);
    name = program.substr(slash + 1);
  }
  // Serves both ways: it offers the old file name when the dialog opens and receives the full path
  // of the chosen file.
  char file[MAX_PATH] = "";
  copy_bounded(file, name.c_str(), sizeof file);
  char filter[512];
  build_file_filter(filter, sizeof filter, FILE_DIALOG_PROGRAM, "");
  const std::string title = text(title_id);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = app_instance;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  // The structure only points at these texts, so the strings must live until the dialog has
  // returned. Null leaves the directory or the title to the system.
  ofn.lpstrInitialDir = directory.empty() ? nullptr : directory.c_str();
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_LONGNAMES;
  ofn.lpfnHook = HOOK_PROGRAM_PROC;
  if (!hpm_get_open_file_name(&ofn, help_id)) return 0;
  std::string result;
  if (!build_command_line(file, arguments.c_str(), result)) return 0;
  // A length equal to size is refused too, as the terminating zero needs a place: a buffer of 128
  // takes at most 127 characters. A line that is too long is dropped, not cut.
  if (result.size() >= static_cast<std::size_t>(size)) return 0;
  copy_bounded(command_line, result.c_str(), static_cast<std::size_t>(size));
  return 1;
}

// Returns 1 only when OK has replaced the list. The menu is then rebuilt from the new entries;
// after Cancel or a failed start it still fits the list and stays.
int program_list_command(HWND frame) {
  // A program still being watched keeps the list as its run found it.
  if (!program_list || program_list->watching) return 0;
  const INT_PTR result = hpm_dialog_box_param(app_instance, MAKEINTRESOURCEA(IDD_PROGRAM_LIST),
                                              frame, DLGPROGLIST, 0, 0);
  if (result != 1) return 0;
  build_compiler_menu(frame);
  return 1;
}

}  // namespace zent
