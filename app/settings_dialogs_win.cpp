// The Save settings and Source attributes dialogs: their procedures move values between
// the controls and the records of app/settings_dialogs.h; the commands run them through
// the help manager and take an accepted record over.
#include "app/settings_dialogs_win.h"

#include "app/dialog_helpers_win.h"
#include "app/help_status.h"
#include "app/help_status_win.h"
#include "app/resources/settings_dialogs_ids.h"
#include "app/settings_dialogs.h"

#include "core/platform/directory_chooser_win.h"
#include "core/platform/message_box.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"

#include <cstring>
#include <string>

namespace zent {

namespace {

// The notification a directory field sends its dialog on a double click.
constexpr WORD kFieldDoubleClick = 0x1000;
// The typed text, its directory and pattern parts and the rebuilt text share this size in
// browse_directory_field, so neither part can be longer than its buffer.
constexpr int kBrowseTextSize = 518;
const char kFieldProcProperty[] = "ZentFieldProc";

HINSTANCE program_instance() { return GetModuleHandleA(nullptr); }

void set_check(HWND dialog, int id, bool on) {
  CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

// A box that the dialog lacks reads as unchecked, since the system then returns 0.
bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void enable(HWND dialog, int id, bool on) {
  if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, on ? TRUE : FALSE);
}

// `size` counts the terminating NUL, so the default gives at most 299 characters. The string is
// cut to the count copied; a missing control or empty text gives an empty string.
std::string item_text(HWND dialog, int id, int size = 300) {
  std::string s(static_cast<size_t>(size), '\0');
  int n = GetDlgItemTextA(dialog, id, &s[0], size);
  s.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return s;
}

void copy_item_text(HWND dialog, int id, char* out, int size) {
  // Emptied first, so that a missing control leaves a valid empty string; `size` must be at least
  // 1.
  out[0] = '\0';
  GetDlgItemTextA(dialog, id, out, size);
}

// A check box's text as a list entry: without its accelerator mark and closing colon.
std::string entry_label(HWND dialog, int box) {
  std::string s = item_text(dialog, box);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // The mark is skipped and the character after it is taken unseen: "&Text:" ends as "Text", and
    // "A && B" as "A & B". A single '&' at the very end is kept.
    if (s[i] == '&' && i + 1 < s.size()) ++i;
    out += s[i];
  }
  while (!out.empty() && (out.back() == ':' || out.back() == ' ')) out.pop_back();
  return out;
}

// The directory fields report a double click to their dialog, which then browses.
LRESULT CALLBACK directory_field_proc(HWND field, UINT message, WPARAM wparam, LPARAM lparam) {
  // Fetched before anything else, because the WM_NCDESTROY branch removes the property while the
  // call at the end still needs the procedure.
  WNDPROC previous = reinterpret_cast<WNDPROC>(GetPropA(field, kFieldProcProperty));
  if (message == WM_LBUTTONDBLCLK) {
    // Posted, not sent: the field's procedure returns before the dialog opens the modal chooser.
    PostMessageA(GetParent(field), WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(field)), kFieldDoubleClick),
                 reinterpret_cast<LPARAM>(field));
    // The edit control never sees the double click, so its own word selection does not happen.
    return 0;
  }
  // This is the last message a window gets. The original procedure goes back in and the property
  // is removed here, as properties must be gone before the window is.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    RemovePropA(field, kFieldProcProperty);
  }
  // Messages that arrive while the property is not set, as between the two steps of
  // report_double_clicks, fall back to the default procedure.
  return previous ? CallWindowProcA(previous, field, message, wparam, lparam)
                  : DefWindowProcA(field, message, wparam, lparam);
}

void report_double_clicks(HWND dialog, int field_id) {
  HWND field = GetDlgItem(dialog, field_id);
  // A second call must do nothing: it would store directory_field_proc as its own predecessor, and
  // every message would then call itself without end.
  if (!field || GetPropA(field, kFieldProcProperty)) return;
  LONG_PTR previous = SetWindowLongPtrA(field, GWLP_WNDPROC,
                                        reinterpret_cast<LONG_PTR>(directory_field_proc));
  SetPropA(field, kFieldProcProperty, reinterpret_cast<HANDLE>(previous));
}

// --- Save settings -----------------------------------------------------------------------------

struct DirectoryField {
  int box;
  int edit;
  int button;
};
// Each row ties a check box to the edit field and browse button it enables. The same rows place
// the buttons and tell which field a pressed button belongs to.
const DirectoryField kDirectoryFields[] = {
    {IDC_SAVE_SOURCE_PATH, IDC_SOURCE_PATH_EDIT, IDC_SOURCE_PATH_BROWSE},
    {IDC_SAVE_EXPORT_PATH, IDC_EXPORT_PATH_EDIT, IDC_EXPORT_PATH_BROWSE},
    {IDC_SAVE_INSERT_PATH, IDC_INSERT_PATH_EDIT, IDC_INSERT_PATH_BROWSE},
};

struct MaskBox {
  int box;
  unsigned mask;
};
// Used in both directions: init_save_settings sets the boxes from the mask and checked_mask builds
// the mask from them. A click refreshes the dialog only for a box listed here.
const MaskBox kMaskBoxes[] = {
    {IDC_SAVE_OPTIONS, SAVE_OPTIONS},         {IDC_SAVE_SOURCE_PATH, SAVE_SOURCE_PATH},
    {IDC_SAVE_INSERT_PATH, SAVE_INSERT_PATH}, {IDC_SAVE_EDITING_WINDOWS, SAVE_EDITING_WINDOWS},
    {IDC_SAVE_EXPORT_PATH, SAVE_EXPORT_PATH}, {IDC_SAVE_OPEN_TYPE, SAVE_OPEN_TYPE},
};

unsigned checked_mask(HWND dialog) {
  unsigned mask = 0;
  for (const MaskBox& b : kMaskBoxes)
    if (checked(dialog, b.box)) mask |= b.mask;
  return mask;
}

// Recomputes every dependent control from the boxes alone, so it can run at any time once they are
// set. With no box checked the mask is 0 and Ok is disabled.
void update_save_controls(HWND dialog) {
  enable(dialog, IDOK, checked_mask(dialog) != 0);
  for (const DirectoryField& f : kDirectoryFields) {
    bool on = checked(dialog, f.box);
    enable(dialog, f.edit, on);
    enable(dialog, f.button, on);
  }
  enable(dialog, IDC_OPEN_TYPE_COMBO, checked(dialog, IDC_SAVE_OPEN_TYPE));
}

// Handed to open_type_entries together with the dialog as its context, hence the untyped pointer.
bool dialog_has_box(int box, void* dialog) { return GetDlgItem(static_cast<HWND>(dialog), box) != nullptr; }

void init_save_settings(HWND dialog, const SaveSettingsChoice& choice) {
  for (const MaskBox& b : kMaskBoxes) set_check(dialog, b.box, (choice.mask & b.mask) != 0);
  const struct {
    int edit;
    const char* text;
  } fields[] = {{IDC_SOURCE_PATH_EDIT, choice.source_text},
                {IDC_EXPORT_PATH_EDIT, choice.export_text},
                {IDC_INSERT_PATH_EDIT, choice.insert_text}};
  for (const auto& f : fields) {
    // The limit holds for what the user types; text set by the program, as in the next step, is
    // not cut by it.
    SendDlgItemMessageA(dialog, f.edit, EM_LIMITTEXT, kDirectoryFieldLimit, 0);
    SetDlgItemTextA(dialog, f.edit, f.text);
    report_double_clicks(dialog, f.edit);
  }

  HWND combo = GetDlgItem(dialog, IDC_OPEN_TYPE_COMBO);
  std::vector<OpenTypeEntry> entries = open_type_entries(dialog_has_box, dialog);
  for (const OpenTypeEntry& e : entries) {
    // The temporary label lives until the end of this statement, which is long enough because
    // SendMessageA returns only after the combo box has handled the string.
    LRESULT index = SendMessageA(combo, CB_ADDSTRING, 0,
                                 reinterpret_cast<LPARAM>(entry_label(dialog, e.check_box).c_str()));
    // The type travels as item data at the index the combo box reported, so take_save_settings
    // needs no knowledge of the entry order. A negative index means the string was not added.
    if (index >= 0) SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), e.type);
  }
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(initial_open_type_index(entries)), 0);
  fit_combo_list(dialog, IDC_OPEN_TYPE_COMBO);

  for (const DirectoryField& f : kDirectoryFields) place_browse_button(dialog, f.edit, f.button);
  // Must follow the setting of the boxes, since it reads their state from the controls.
  update_save_controls(dialog);
  SetFocus(GetDlgItem(dialog, IDC_SAVE_OPTIONS));
}

// All three texts are taken, also those whose box is unchecked and whose field is disabled; the
// mask tells which boxes were checked.
void take_save_settings(HWND dialog, SaveSettingsChoice* choice) {
  choice->mask = checked_mask(dialog);
  copy_item_text(dialog, IDC_SOURCE_PATH_EDIT, choice->source_text, sizeof choice->source_text);
  copy_item_text(dialog, IDC_INSERT_PATH_EDIT, choice->insert_text, sizeof choice->insert_text);
  copy_item_text(dialog, IDC_EXPORT_PATH_EDIT, choice->export_text, sizeof choice->export_text);
  HWND combo = GetDlgItem(dialog, IDC_OPEN_TYPE_COMBO);
  LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  LRESULT type = index >= 0 ? SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0) : 0;
  // Only 1 and 3 pass through. No selection, an error value of -1 and other item data all become
  // 0.
  choice->open_type = type == 1 || type == 3 ? static_cast<int>(type) : 0;
}

// Returns 0 for an id that is no browse button, which the command handler uses as its test; an
// edit field must therefore never have the id 0.
int edit_of_browse_button(int button) {
  for (const DirectoryField& f : kDirectoryFields)
    if (f.button == button) return f.edit;
  return 0;
}

// Reached from a browse button, or from a double click with `button` 0. The typed text is split so
// that its directory starts the chooser and its pattern is joined to the directory chosen. On
// Cancel the field keeps its text.
void browse_directory_field(HWND dialog, int edit, int button) {
  char typed[kBrowseTextSize];
  copy_item_text(dialog, edit, typed, sizeof typed);
  char dir[kBrowseTextSize], pattern[kBrowseTextSize];
  split_browse_text(typed, dir, sizeof dir, pattern, sizeof pattern);
  char chosen[MAX_PATH];
  // The help context is computed from the field's id by a fixed offset, so renumbering an edit
  // field also moves its help context.
  if (choose_directory(dialog, dir, browse_title_id(edit), static_cast<unsigned>(edit + 499),
                       chosen, sizeof chosen)) {
    char result[kBrowseTextSize];
    browse_result_text(chosen, pattern, result, sizeof result);
    SetDlgItemTextA(dialog, edit, result);
  }
  // After a double click no button was pressed, so there is no default style to put back.
  if (button) {
    // The browse button took the default style when it was pressed; Ok gets it back.
    SendDlgItemMessageA(dialog, button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    SendMessageA(dialog, DM_SETDEFID, IDOK, 0);
  }
  // Done after Cancel too, so the user returns to the field in either case.
  select_control_text(dialog, edit);
}

void on_save_settings_command(HWND dialog, WORD id, WORD code) {
  switch (id) {
    case IDOK: {
      if (!checked_mask(dialog)) return;  // Ok stands for at least one box
      // Null when the dialog was started without a record: it then still ends with 1, but the
      // values go nowhere.
      auto* choice = reinterpret_cast<SaveSettingsChoice*>(GetWindowLongPtrA(dialog, DWLP_USER));
      if (choice) take_save_settings(dialog, choice);
      EndDialog(dialog, 1);
      return;
    }
    case IDCANCEL:
      EndDialog(dialog, 0);
      return;
    case IDC_SOURCE_PATH_EDIT:
    case IDC_INSERT_PATH_EDIT:
    case IDC_EXPORT_PATH_EDIT:
      // The edit control's own notifications, such as EN_CHANGE, arrive under the same id with
      // other codes and are dropped here.
      if (code == kFieldDoubleClick && IsWindowEnabled(GetDlgItem(dialog, id)))
        browse_directory_field(dialog, id, 0);
      return;
    default:
      break;
  }
  if (int edit = edit_of_browse_button(id)) {
    browse_directory_field(dialog, edit, id);
    return;
  }
  // A click on one box refreshes all controls, because the state of Ok depends on the boxes
  // together.
  for (const MaskBox& b : kMaskBoxes)
    if (b.box == id && code == BN_CLICKED) update_save_controls(dialog);
}

// --- Source attributes ----------------------------------------------------------------------------

// The controls of the save options that count only for the copy without comments.
const int kCopyControls[] = {IDC_COPY_WITH_LABEL,       IDC_COPY_LAST_MODIFICATION,
                             IDC_COPY_SHORT_INFORMATION, IDC_COPY_SEGMENT_HEADER,
                             IDC_COPY_BLOCK_COMMENT,     IDC_COPY_AS_LABEL};

struct CopyBox {
  int box;
  std::uint16_t bit;
};
// The with-label and as-label entries of kCopyControls have no row here: they are enabled and
// disabled with the others but carry no bit in copy_options.
const CopyBox kCopyBoxes[] = {
    {IDC_COPY_LAST_MODIFICATION, COPY_LAST_MODIFICATION},
    {IDC_COPY_SHORT_INFORMATION, COPY_SHORT_INFORMATION},
    {IDC_COPY_SEGMENT_HEADER, COPY_SEGMENT_HEADER},
    {IDC_COPY_BLOCK_COMMENT, COPY_BLOCK_COMMENT},
};

// Disabling leaves the check marks alone, and read_source_attributes reads them regardless, so the
// options survive while the copy is switched off.
void update_copy_controls(HWND dialog) {
  bool on = checked(dialog, IDC_COPY_WITHOUT_COMMENT);
  for (int id : kCopyControls) enable(dialog, id, on);
}

// A window's rectangle comes in screen coordinates, while moving a child needs the dialog's client
// coordinates. The count 2 maps both corners of the rectangle.
RECT child_rect(HWND dialog, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Java mode has no choice of extension: the file-names group goes, everything below moves
// up into its place, and the dialog ends below its buttons.
void drop_file_names_group(HWND dialog) {
  HWND group = GetDlgItem(dialog, IDC_FILE_NAMES_GROUP);
  HWND next = GetDlgItem(dialog, IDC_CHARACTER_SET_GROUP);
  if (!group || !next) return;
  // Measured from top to top, so the gap between the groups closes as well: with tops at 10 and 60
  // the shift is 50, and the next group lands exactly where the first one stood.
  int shift = child_rect(dialog, next).top - child_rect(dialog, group).top;
  for (int id : {IDC_FILE_NAMES_GROUP, IDC_EXTENSION_LABEL, IDC_EXTENSION_COMBO}) {
    if (HWND c = GetDlgItem(dialog, id)) {
      ShowWindow(c, SW_HIDE);
      // Hiding alone would leave the controls' accelerator keys working; disabling stops that too.
      EnableWindow(c, FALSE);
    }
  }
  int lowest = 0;
  // The walk follows the Z order, and SWP_NOZORDER keeps that order while the children move, so
  // none is skipped or moved twice.
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    int id = GetDlgCtrlID(c);
    if (id == IDC_FILE_NAMES_GROUP || id == IDC_EXTENSION_LABEL || id == IDC_EXTENSION_COMBO) continue;
    RECT r = child_rect(dialog, c);
    SetWindowPos(c, nullptr, r.left, r.top - shift, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Only the two buttons decide the new height. A button whose bottom was at 200 counts as 150
    // after a shift of 50.
    if ((id == IDOK || id == IDCANCEL) && r.bottom - shift > lowest) lowest = r.bottom - shift;
  }
  RECT margin = {0, 0, 0, 6};  // three quarters of the dialog's base height
  MapDialogRect(dialog, &margin);
  RECT window, client;
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  // SetWindowPos takes the outer height, so caption and borders are added to the client height.
  // With a window of 300 and a client area of 270 the frame is 30; a lowest edge of 150 and a
  // margin of 9 then give 189.
  int frame = (window.bottom - window.top) - (client.bottom - client.top);
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, lowest + margin.bottom + frame,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void init_source_attributes(HWND dialog, const SourceAttributes& a) {
  bool java = settings.java_mode != 0;
  if (java) {
    drop_file_names_group(dialog);
  } else {
    HWND combo = GetDlgItem(dialog, IDC_EXTENSION_COMBO);
    SendMessageA(combo, CB_LIMITTEXT, 3, 0);
    for (unsigned id : {IDS_DEFAULT_EXTENSION, IDS_CXX_EXTENSION, IDS_C_EXTENSION, IDS_H_EXTENSION})
      SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text(id).c_str()));
    fit_combo_list(dialog, IDC_EXTENSION_COMBO);
    // Set as text, not selected from the list, so an extension that is not among the entries shows
    // as well.
    SetWindowTextA(combo, a.extension);
  }
  CheckRadioButton(dialog, IDC_CHARSET_OEM, IDC_CHARSET_ANSI,
                   a.oem ? IDC_CHARSET_OEM : IDC_CHARSET_ANSI);
  HWND line_breaks = GetDlgItem(dialog, IDC_LINE_BREAKS_COMBO);
  for (unsigned id : {IDS_WORD_DOS, IDS_WORD_UNIX})
    SendMessageA(line_breaks, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text(id).c_str()));
  // The index follows the order in which the two words were added, DOS 0 and Unix 1.
  // read_source_attributes relies on the same order.
  SendMessageA(line_breaks, CB_SETCURSEL, a.unix_line_ends ? 1 : 0, 0);
  SendDlgItemMessageA(dialog, IDC_INDENT_EDIT, EM_LIMITTEXT, 2, 0);
  SetDlgItemTextA(dialog, IDC_INDENT_EDIT, a.indent);
  SendDlgItemMessageA(dialog, IDC_INDENT_EDIT, EM_SETSEL, 0, -1);
  set_check(dialog, IDC_CURLY_BRACKET_INDENT, a.curly_bracket_indent != 0);
  set_check(dialog, IDC_COPY_WITHOUT_COMMENT, a.copy_without_comment != 0);
  for (const CopyBox& b : kCopyBoxes) set_check(dialog, b.box, (a.copy_options & b.bit) != 0);
  // Comes after the boxes are set, because it reads the copy box from the dialog.
  update_copy_controls(dialog);
  // In Java mode the extension combo is hidden, so the checked character set button takes the
  // focus instead.
  int focus = java ? (a.oem ? IDC_CHARSET_OEM : IDC_CHARSET_ANSI) : IDC_EXTENSION_COMBO;
  SetFocus(GetDlgItem(dialog, focus));
}

SourceAttributes read_source_attributes(HWND dialog) {
  // Zeroed at the start, since the loop below only adds bits to copy_options.
  SourceAttributes a{};
  copy_item_text(dialog, IDC_EXTENSION_COMBO, a.extension, sizeof a.extension);
  copy_item_text(dialog, IDC_INDENT_EDIT, a.indent, sizeof a.indent);
  a.oem = checked(dialog, IDC_CHARSET_OEM) ? 1 : 0;
  // No selection gives -1 and so counts as DOS line ends.
  a.unix_line_ends =
      SendDlgItemMessageA(dialog, IDC_LINE_BREAKS_COMBO, CB_GETCURSEL, 0, 0) == 1 ? 1 : 0;
  a.curly_bracket_indent = checked(dialog, IDC_CURLY_BRACKET_INDENT) ? 1 : 0;
  a.copy_without_comment = checked(dialog, IDC_COPY_WITHOUT_COMMENT) ? 1 : 0;
  for (const CopyBox& b : kCopyBoxes)
    if (checked(dialog, b.box)) a.copy_options |= b.bit;
  return a;
}

// The caller's record is written only after the check passes. On a refused value the function
// returns before EndDialog, so the dialog stays open with the focus on the field concerned.
void on_source_attributes_ok(HWND dialog) {
  SourceAttributes typed = read_source_attributes(dialog);
  // The checked indent and extension are dropped here; source_attributes_command obtains them
  // again from the accepted record.
  std::uint16_t indent = 0;
  char extension[16];
  switch (check_source_attributes(typed, settings.java_mode != 0, &indent, extension,
                                  sizeof extension)) {
    case SourceAttributesCheck::bad_indent:
      MessageBeep(0);
      select_control_text(dialog, IDC_INDENT_EDIT);
      return;
    case SourceAttributesCheck::bad_extension:
      SetFocus(GetDlgItem(dialog, IDC_EXTENSION_COMBO));
      return;
    case SourceAttributesCheck::ok:
      break;
  }
  if (auto* a = reinterpret_cast<SourceAttributes*>(GetWindowLongPtrA(dialog, DWLP_USER))) *a = typed;
  EndDialog(dialog, 1);
}

// --- Saving ------------------------------------------------------------------------------------

HCURSOR g_cursor_before_saving = nullptr;

// Called with nonzero before saving and with 0 after it. The calls must come in pairs and not
// nest, as there is one place for the old cursor and one status context to pop.
void saving_progress(int begin) {
  if (begin) {
    g_cursor_before_saving = SetCursor(static_cast<HCURSOR>(busy_cursor()));
    push_context(IDS_STATUS_SAVING_OPTIONS, CONTEXT_STATUS);
  } else {
    SetCursor(g_cursor_before_saving);
    pop_context(CONTEXT_STATUS);
  }
}

}  // namespace

// --- Dialog procedures --------------------------------------------------------------------------

INT_PTR CALLBACK SAVE_OPTIONS_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dialog, DWLP_USER, lparam);
      // The controls are filled from a copy, so the caller's record stays as it was until OK.
      // Without a record the current settings are shown.
      SaveSettingsChoice start = lparam ? *reinterpret_cast<SaveSettingsChoice*>(lparam)
                                        : save_settings_begin();
      init_save_settings(dialog, start);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      on_save_settings_command(dialog, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK GENSAVEOPT_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dialog, DWLP_USER, lparam);
      SourceAttributes start = lparam ? *reinterpret_cast<SourceAttributes*>(lparam)
                                      : source_attributes_begin();
      init_source_attributes(dialog, start);
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          on_source_attributes_ok(dialog);
          break;
        case IDCANCEL:
          EndDialog(dialog, 0);
          break;
        case IDC_COPY_WITHOUT_COMMENT:
          // Other notifications of the box are ignored; a click alone changes which copy options
          // can be used.
          if (HIWORD(wparam) == BN_CLICKED) update_copy_controls(dialog);
          break;
        default:
          break;
      }
      return TRUE;
    default:
      return FALSE;
  }
}

UINT_PTR CALLBACK HOOK_DIR_PROC(HWND dialog, UINT message, WPARAM, LPARAM) {
  return directory_chooser_hook(dialog, message);
}

// Uses a file Open dialog to pick a directory: the user confirms a dummy file name, and
// chosen_directory fills the result from the path returned.
int choose_directory(HWND owner, const char* start_dir, unsigned title_id, unsigned help_id,
                     char* chosen, int size) {
  if (!chosen || size <= 0) return 0;
  chosen[0] = '\0';
  char file[MAX_PATH] = "Junk";
  // Kept in a local variable because the structure holds only a pointer to the characters until
  // the dialog closes.
  std::string title = text(title_id);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = program_instance();
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = start_dir && *start_dir ? start_dir : nullptr;
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  // The path must exist but the file need not, as OFN_FILEMUSTEXIST is absent; otherwise the dummy
  // name would be refused.
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_HIDEREADONLY;
  ofn.lpfnHook = HOOK_DIR_PROC;
  ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_WORKING_DIRECTORY);
  if (!hpm_get_open_file_name(&ofn, help_id)) return 0;
  chosen_directory(file, chosen, size);
  // An empty directory counts as no choice, so callers can rely on a nonempty text when the result
  // is 1.
  return chosen[0] ? 1 : 0;
}

// --- Commands -------------------------------------------------------------------------------------

int save_settings_command(HWND frame) {
  if (!file_paths) return 0;
  // A copy, not a reference, because the setting itself may have changed by the time it is
  // compared below.
  std::string open_dir_before = file_paths->open_dir;
  SaveSettingsChoice choice = save_settings_begin();
  INT_PTR result = hpm_dialog_box_param(program_instance(), MAKEINTRESOURCEA(IDD_SAVE_SETTINGS),
                                        frame, SAVE_OPTIONS_PROC,
                                        reinterpret_cast<LPARAM>(&choice), 0);
  const SettingsDialogHost& host = settings_dialog_host();
  // Any result other than 1 counts as cancelled, including the values that report a dialog that
  // could not be opened.
  if (result == 1) {
    save_settings_take(choice);
    if (host.rebuild_recent_menus) host.rebuild_recent_menus();
  }
  // Stands outside the test for OK, so a directory that changed while the dialog ran refreshes the
  // titles after Cancel too.
  if (open_dir_before != file_paths->open_dir && host.window_titles_changed)
    host.window_titles_changed();
  if (result != 1) return 0;
  // The choice was already taken over above, so a failed write leaves the new values in force for
  // the running program.
  return save_settings_write(frame, choice.mask, saving_progress);
}

int source_attributes_command(HWND frame) {
  SourceAttributes typed = source_attributes_begin();
  INT_PTR result = hpm_dialog_box_param(program_instance(), MAKEINTRESOURCEA(IDD_SOURCE_ATTRIBUTES),
                                        frame, GENSAVEOPT_PROC,
                                        reinterpret_cast<LPARAM>(&typed), 0);
  if (result != 1) return 0;
  bool java = settings.java_mode != 0;
  // The second check is there for its outputs: the indent as a number and the extension, which
  // apply_source_attributes needs.
  std::uint16_t indent = 0;
  char extension[16];
  // The dialog let OK through only for a record that passes; asked again, it passes silently.
  if (check_source_attributes(typed, java, &indent, extension, sizeof extension) !=
      SourceAttributesCheck::ok)
    return 0;
  return apply_source_attributes(typed, java, indent, extension);
}

}  // namespace zent
