// The common Open and Save dialogs on template 535: the dialog run and the two hooks.
//
// The dialogs are the old-style ones (no OFN_EXPLORER), whose hooks see every message first.
// Not every system's old-style dialog asks before replacing a file, reports the Read only
// box or refuses a result longer than its buffer, so the hooks do all three themselves at
// the FILEOKSTRING notice, where the full path is known and the dialog can still stay open.
#include "app/file_dialogs_win.h"

#include <commdlg.h>

#include <cstring>
#include <string>

#include "app/dialog_helpers_win.h"
#include "app/help_status_win.h"
#include "app/resources/file_dialogs_ids.h"
#include "core/document/edition_hooks.h"
#include "core/formats/diagram_file.h"
#include "core/platform/codepage.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"
#include "editor/text_edit_win.h"

namespace zent {

namespace {

// The custom data of a dialog, all that any caller of the exported hooks passes: the
// writable result and the dialog type.
struct HookRecord {
  std::uint16_t writable;
  std::uint16_t type;
};

// What run_file_dialog adds for its own run. The hooks use it only for a dialog whose custom
// data is that run's record; a dialog of another caller gets the two words and no more.
struct RunState {
  HookRecord record;
  bool ask_replace;              // the caller asked for the replace question
  bool read_only_remembered;     // the Read only box's state while it is disabled
  bool read_only_checked;        // its state at OK
  char default_extension[4];
  char chosen[kPathBufferSize];  // the checked result
};

// The run shown now (the dialogs are modal: one at a time), or null.
RunState* g_run = nullptr;
// A pattern OK was pressed on, until it is listed.
char g_typed_pattern[kPathBufferSize] = "";

// A buffer larger than any path, so that a longer result arrives whole and is refused
// instead of being cut to something that names another file.
constexpr DWORD kResultBufferSize = 1024;
// The short information an edit field of the Save dialogs takes.
constexpr WPARAM kShortInfoLimit = 29988;
// Labels of the host editions' files (type 7), empty in this edition.
constexpr unsigned kHostLastModificationLabel = 981;
constexpr unsigned kHostShortInfoLabel = 982;

HookRecord* hook_record(HWND dialog) {
  return reinterpret_cast<HookRecord*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

RunState* run_state(HWND dialog) {
  HookRecord* record = hook_record(dialog);
  return record && g_run && record == &g_run->record ? g_run : nullptr;
}

// WM_INITDIALOG: the custom data is kept with the dialog.
HookRecord* keep_hook_record(HWND dialog, LPARAM lparam) {
  auto* ofn = reinterpret_cast<OPENFILENAMEA*>(lparam);
  auto* record = ofn ? reinterpret_cast<HookRecord*>(ofn->lCustData) : nullptr;
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(record));
  return record;
}

UINT file_ok_message() {
  static const UINT message = RegisterWindowMessageA(FILEOKSTRINGA);
  return message;
}

std::string control_text(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return "";
  int n = GetWindowTextLengthA(control);
  std::string s(static_cast<std::size_t>(n) + 1, '\0');
  GetWindowTextA(control, &s[0], n + 1);
  s.resize(std::strlen(s.c_str()));
  return s;
}

void hide_control(HWND dialog, int id, bool disable) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return;
  ShowWindow(control, SW_HIDE);
  if (disable) EnableWindow(control, FALSE);
}

// The selected file's full path: the dialog keeps the process in the directory it lists.
std::string selected_file_path(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
  LRESULT index = list ? SendMessageA(list, LB_GETCURSEL, 0, 0) : LB_ERR;
  if (index == LB_ERR) return "";
  LRESULT length = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR || length >= static_cast<LRESULT>(kPathBufferSize)) return "";
  char name[kPathBufferSize] = "";
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name));
  if (control_text(dialog, IDC_FILE_NAME) != name) SetDlgItemTextA(dialog, IDC_FILE_NAME, name);
  char directory[kPathBufferSize] = "";
  if (!get_current_dir(directory, sizeof directory)) return name;
  std::string path = directory;
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + name;
}

// The Read only box follows the selected file: enabled with its remembered state while the
// file can be written, else disabled and clear. Without a run's state nothing is remembered.
void show_read_only_state(HWND dialog, RunState* run, bool writable) {
  HWND box = GetDlgItem(dialog, IDC_READ_ONLY);
  if (!box) return;
  const bool enabled = IsWindowEnabled(box) != 0;
  if (writable) {
    if (!enabled) {
      EnableWindow(box, TRUE);
      const bool remembered = run && run->read_only_remembered;
      CheckDlgButton(dialog, IDC_READ_ONLY, remembered ? BST_CHECKED : BST_UNCHECKED);
    }
  } else if (enabled) {
    if (run) run->read_only_remembered = IsDlgButtonChecked(dialog, IDC_READ_ONLY) == BST_CHECKED;
    CheckDlgButton(dialog, IDC_READ_ONLY, BST_UNCHECKED);
    EnableWindow(box, FALSE);
  }
}

// The preview of a file; a host edition's file (type 7) has the edition's own entry, which
// gives no texts in this edition.
FilePreview preview_of(const std::string& path, std::uint16_t type) {
  FilePreview preview;
  if (type != FILE_DIALOG_HOST_FILE) {
    read_file_preview(path.c_str(), &preview);
    return preview;
  }
  char info[kPathBufferSize] = "";
  char stamp[kPathBufferSize] = "";
  edition_file_preview(path.c_str(), info, stamp);
  preview.short_info = info;
  preview.last_modification = stamp;
  return preview;
}

// A result as long as a path or longer is refused: it names no file this program can keep.
bool refuse_long_result(const char* result) {
  if (!is_path_too_long(result)) return false;
  message_box(IDS_MSG_FILE_NAME_TOO_LONG, BOX_OK, 0, result);
  return true;
}

// --- Patterns typed into the name field ----------------------------------------------------

// Posted to the dialog after OK on a pattern, once the dialog has moved to the pattern's
// directory: the file list then shows what the pattern matches.
constexpr UINT kApplyPatternMessage = WM_APP + 0x35;

// OK on a name with '*' or '?': the dialog moves to its directory and stays; not every
// system's old-style dialog lists the files of a typed pattern, so the hook lists them.
void note_typed_pattern(HWND dialog) {
  const std::string name = control_text(dialog, IDC_FILE_NAME);
  if (!is_file_pattern(name.c_str())) return;
  std::size_t start = name.find_last_of("\\/:");
  copy_bounded(g_typed_pattern, start == std::string::npos ? name.c_str() : name.c_str() + start + 1,
               sizeof g_typed_pattern);
  PostMessageA(dialog, kApplyPatternMessage, 0, 0);
}

void apply_typed_pattern(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_FILE_LIST);
  if (!list || !g_typed_pattern[0]) return;
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  // Several patterns may be given, separated by ';'.
  for (char* part = std::strtok(g_typed_pattern, ";"); part; part = std::strtok(nullptr, ";"))
    SendMessageA(list, LB_DIR, DDL_READWRITE | DDL_READONLY | DDL_ARCHIVE,
                 reinterpret_cast<LPARAM>(part));
  g_typed_pattern[0] = '\0';
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

// --- The Open hook -------------------------------------------------------------------------

UINT_PTR open_init(HWND dialog, LPARAM lparam) {
  auto* ofn = reinterpret_cast<OPENFILENAMEA*>(lparam);
  HookRecord* record = keep_hook_record(dialog, lparam);
  fit_combo_list(dialog, IDC_FILE_TYPES);
  // Not every system's old-style dialog checks the box for OFN_READONLY.
  if (ofn && (ofn->Flags & OFN_READONLY)) CheckDlgButton(dialog, IDC_READ_ONLY, BST_CHECKED);
  if (RunState* run = run_state(dialog))
    run->read_only_remembered = IsDlgButtonChecked(dialog, IDC_READ_ONLY) == BST_CHECKED;
  if (record) {
    record->writable = 1;
    if (record->type == FILE_DIALOG_HOST_FILE) {
      SetDlgItemTextA(dialog, IDC_LAST_MODIFICATION_LABEL, text(kHostLastModificationLabel).c_str());
      SetDlgItemTextA(dialog, IDC_SHORT_INFO_LABEL, text(kHostShortInfoLabel).c_str());
    }
  }
  hide_control(dialog, IDC_FILE_OPTIONS, true);
  hide_control(dialog, IDC_INCLUDE_SAVE, true);
  hide_control(dialog, IDC_SHORT_INFO_EDIT, true);
  if (HWND name = GetDlgItem(dialog, IDC_FILE_NAME)) subclass_edit_field(name);
  return TRUE;
}

void open_selection_changed(HWND dialog) {
  HookRecord* record = hook_record(dialog);
  const std::string path = selected_file_path(dialog);
  if (path.empty() || !record) return;
  HCURSOR previous = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  const FilePreview preview = preview_of(path, record->type);
  SetCursor(previous);
  SetDlgItemTextA(dialog, IDC_SHORT_INFO_SHOWN, preview.short_info.c_str());
  SetDlgItemTextA(dialog, IDC_LAST_MODIFICATION, preview.last_modification.c_str());
  show_read_only_state(dialog, run_state(dialog), preview.writable);
}

// OK with the full path: 1 keeps the dialog open.
UINT_PTR open_ok(HWND dialog, LPARAM lparam) {
  HookRecord* record = hook_record(dialog);
  auto* ofn = reinterpret_cast<OPENFILENAMEA*>(lparam);
  if (!record || !ofn || !ofn->lpstrFile) return 0;
  if (refuse_long_result(ofn->lpstrFile)) return 1;
  // A program chosen to run (type 6) is meant to be an .EXE: only documents are checked.
  if (record->type != FILE_DIALOG_PROGRAM && !is_allowed_extension(ofn->lpstrFile, 1)) return 1;
  if (record->type != FILE_DIALOG_HOST_FILE)
    record->writable = preview_of(ofn->lpstrFile, record->type).writable ? 1 : 0;
  if (RunState* run = run_state(dialog)) {
    run->read_only_checked = IsDlgButtonChecked(dialog, IDC_READ_ONLY) == BST_CHECKED;
    copy_bounded(run->chosen, ofn->lpstrFile, sizeof run->chosen);
  }
  return 0;
}

void open_command(HWND dialog, WPARAM wparam) {
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  if (id == IDOK) note_typed_pattern(dialog);
  if (id == IDC_FILE_LIST && code == LBN_SELCHANGE) open_selection_changed(dialog);
  if (id == IDC_READ_ONLY && code == BN_CLICKED)
    if (RunState* run = run_state(dialog))
      run->read_only_remembered = IsDlgButtonChecked(dialog, IDC_READ_ONLY) == BST_CHECKED;
}

// --- The Save hook -------------------------------------------------------------------------

// Generate as has no short information: the dialog ends 3/4 of a dialog base unit height
// below the drives box.
void shorten_below_drives(HWND dialog) {
  HWND drives = GetDlgItem(dialog, IDC_DRIVES);
  if (!drives) return;
  RECT box;
  GetWindowRect(drives, &box);
  POINT bottom = {box.left, box.bottom};
  ScreenToClient(dialog, &bottom);
  RECT window, client;
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  const int frame = (window.bottom - window.top) - (client.bottom - client.top);
  const int client_height = bottom.y + MulDiv(3, HIWORD(GetDialogBaseUnits()), 4);
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left, client_height + frame,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

UINT_PTR save_init(HWND dialog, LPARAM lparam) {
  HookRecord* record = keep_hook_record(dialog, lparam);
  fit_combo_list(dialog, IDC_FILE_TYPES);
  char name[kPathBufferSize] = "";
  GetDlgItemTextA(dialog, IDC_FILE_NAME, name, sizeof name);
  complete_file_pattern(name, sizeof name);
  SetDlgItemTextA(dialog, IDC_FILE_NAME, name);
  // A pattern is applied at once, as if the user had pressed OK on it.
  if (is_file_pattern(name))
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  hide_control(dialog, IDC_FILE_OPTIONS, false);
  if (record && record->type == FILE_DIALOG_GENERATE_AS) {
    hide_control(dialog, IDC_SHORT_INFO_EDIT, false);
    hide_control(dialog, IDC_SHORT_INFO_SHOWN, false);
    hide_control(dialog, IDC_SHORT_INFO_LABEL, false);
    shorten_below_drives(dialog);
  }
  hide_control(dialog, IDC_INCLUDE_SAVE, false);
  hide_control(dialog, IDC_LAST_MODIFICATION_LABEL, false);
  hide_control(dialog, IDC_SHORT_INFO_SHOWN, false);
  HWND info = GetDlgItem(dialog, IDC_SHORT_INFO_EDIT);
  HWND name_field = GetDlgItem(dialog, IDC_FILE_NAME);
  if (info) subclass_edit_field(info);
  // The name field keeps the subclass only over the same procedure as the short information
  // field: a field the system subclassed itself gets its own procedure back.
  if (name_field && subclass_edit_field(name_field) &&
      previous_edit_procedure(name_field) != previous_edit_procedure(info))
    restore_editor_control(dialog, IDC_FILE_NAME);
  if (info) {
    SendMessageA(info, EM_LIMITTEXT, kShortInfoLimit, 0);
    SetWindowTextA(info, short_info ? short_info : "");
  }
  return TRUE;
}

UINT_PTR save_ok(HWND dialog, LPARAM lparam) {
  HookRecord* record = hook_record(dialog);
  RunState* run = run_state(dialog);
  auto* ofn = reinterpret_cast<OPENFILENAMEA*>(lparam);
  if (!ofn || !ofn->lpstrFile) return 0;
  if (refuse_long_result(ofn->lpstrFile)) return 1;
  char name[kPathBufferSize + 8];
  copy_bounded(name, ofn->lpstrFile, sizeof name);
  const FileDialogType type = record ? static_cast<FileDialogType>(record->type) : FILE_DIALOG_SAVE_AS;
  WriteProbe found = WriteProbe::missing;
  if (check_save_target(name, sizeof name, type, record == nullptr,
                        run ? run->default_extension : "", nullptr, &found) != SaveTargetCheck::ok)
    return 1;
  if (run && run->ask_replace && found != WriteProbe::missing &&
      message_box(IDS_MSG_REPLACE_EXISTING_FILE, BOX_YES_NO | BOX_ICON_EXCLAMATION, 0, name) !=
          BUTTON_YES)
    return 1;
  const std::string info = control_text(dialog, IDC_SHORT_INFO_EDIT);
  if (!info.empty() && IsWindowVisible(GetDlgItem(dialog, IDC_SHORT_INFO_EDIT))) {
    if (char* copy = pool_strdup(info.c_str())) {
      free_block(short_info);
      short_info = copy;
    }
  }
  if (record) record->writable = 1;
  if (run) copy_bounded(run->chosen, name, sizeof run->chosen);
  return 0;
}

void restore_fields(HWND dialog) {
  restore_editor_control(dialog, IDC_FILE_NAME);
  restore_editor_control(dialog, IDC_SHORT_INFO_EDIT);
}

// What both hooks do alike: a typed pattern listed, the checks at OK, the fields' own
// procedures put back.
UINT_PTR common_hook_message(HWND dialog, UINT message, LPARAM lparam,
                             UINT_PTR (*ok)(HWND dialog, LPARAM lparam)) {
  if (message == kApplyPatternMessage) {
    apply_typed_pattern(dialog);
    return TRUE;
  }
  if (message == WM_DESTROY) restore_fields(dialog);
  if (message == file_ok_message()) return ok(dialog, lparam);
  return FALSE;
}

bool is_save_type(FileDialogType type) {
  return type == FILE_DIALOG_SAVE_AS || type == FILE_DIALOG_GENERATE_AS ||
         type == FILE_DIALOG_EXPORT_AS;
}

}  // namespace

extern "C" UINT_PTR CALLBACK HOOK_OPEN_BAUST_PROC(HWND dialog, UINT message, WPARAM wparam,
                                                  LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return open_init(dialog, lparam);
    case WM_COMMAND:
      open_command(dialog, wparam);
      return FALSE;
    default:
      return common_hook_message(dialog, message, lparam, open_ok);
  }
}

extern "C" UINT_PTR CALLBACK HOOK_SAVE_GEN_PROC(HWND dialog, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return save_init(dialog, lparam);
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) note_typed_pattern(dialog);
      return FALSE;
    default:
      return common_hook_message(dialog, message, lparam, save_ok);
  }
}

int run_file_dialog(HWND owner, unsigned title_id, FileDialogRun* run) {
  if (!run || !file_paths) return 0;
  const bool save = is_save_type(run->type);
  build_file_filter(file_paths->filter_list, sizeof file_paths->filter_list, run->type, run->pattern);
  int index = run->filter_index;
  if (index <= 0)
    index = find_filter_index(file_paths->filter_list,
                              run->index_pattern[0] ? run->index_pattern : run->pattern);

  RunState state{};
  state.record.type = static_cast<std::uint16_t>(run->type);
  state.ask_replace = (run->flags & OFN_OVERWRITEPROMPT) != 0;
  const char* extension = run->default_extension[0] ? run->default_extension : settings.default_extension;
  if (*extension == '.') ++extension;
  copy_bounded(state.default_extension, extension, sizeof state.default_extension);

  char file[kResultBufferSize] = "";
  copy_bounded(file, run->path, sizeof file);
  const std::string title = text(title_id);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = GetModuleHandleA(nullptr);
  ofn.lpstrFilter = file_paths->filter_list;
  ofn.lpstrCustomFilter = file_paths->custom_filter;
  ofn.nMaxCustFilter = sizeof file_paths->custom_filter;
  ofn.nFilterIndex = static_cast<DWORD>(index);
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = run->directory[0] ? run->directory : nullptr;
  ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
  // The hook asks the replace question itself, so the system must not ask it a second time.
  ofn.Flags = (run->flags & ~static_cast<DWORD>(OFN_OVERWRITEPROMPT | OFN_READONLY | OFN_EXPLORER)) |
              OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_LONGNAMES |
              (run->read_only_checked ? OFN_READONLY : 0);
  ofn.lpstrDefExt = state.default_extension[0] ? state.default_extension : nullptr;
  ofn.lCustData = reinterpret_cast<LPARAM>(&state.record);
  ofn.lpfnHook = save ? HOOK_SAVE_GEN_PROC : HOOK_OPEN_BAUST_PROC;
  ofn.lpTemplateName = MAKEINTRESOURCEA(IDD_FILE_DIALOG);

  RunState* outer = g_run;
  g_run = &state;
  const BOOL ok = save ? hpm_get_save_file_name(&ofn, run->help_id)
                       : hpm_get_open_file_name(&ofn, run->help_id);
  g_run = outer;
  char directory[kPathBufferSize] = "";
  if (get_current_dir(directory, sizeof directory))
    copy_bounded(run->directory, directory, sizeof run->directory);
  run->filter_index = static_cast<int>(ofn.nFilterIndex);
  if (!ok || !state.chosen[0]) return 0;
  copy_bounded(run->path, state.chosen, sizeof run->path);
  run->writable = state.record.writable != 0;
  run->read_only_checked = state.read_only_checked;
  return 1;
}

}  // namespace zent
