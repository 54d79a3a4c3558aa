// Win32 side of the external editor: the Editors dialog and the editing of a construct's text
// in the outside editor, with the frame and the tool windows disabled while it runs.
#include "app/external_editor_win.h"

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/dialog_helpers_win.h"
#include "app/external_editor.h"
#include "app/help_status_win.h"
#include "app/program_dialogs_win.h"
#include "app/resources/editors_ids.h"
#include "core/model/construct.h"
#include "core/model/work_buffers.h"
#include "core/platform/message_box.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/inplace_edit.h"
#include "editor/inplace_edit_win.h"
#include "editor/text_edit.h"
#include "editor/text_edit_win.h"
#include "editor/view_win.h"

namespace zent {

namespace {

// Help context of the editor's browse dialog.
constexpr DWORD kBrowseEditorHelpId = 579;
constexpr DWORD kEditorsHelpId = 568;

const int kFields[] = {EDITORS_EXTERNAL_FIELD, EDITORS_SOURCE_FIELD, EDITORS_ERROR_FIELD};
const int kBrowseButtons[] = {EDITORS_EXTERNAL_BROWSE, EDITORS_SOURCE_BROWSE, EDITORS_ERROR_BROWSE};

char* field_buffer(EditorsChoice& choice, int field) {
  switch (field) {
    case EDITORS_EXTERNAL_FIELD: return choice.external_editor;
    case EDITORS_SOURCE_FIELD: return choice.source_file_editor;
    case EDITORS_ERROR_FIELD: return choice.error_file_editor;
    default: return nullptr;
  }
}

// --- The Editors dialog ------------------------------------------------------------------------

void init_editors_dialog(HWND dialog, EditorsChoice& choice) {
  for (int i = 0; i < 3; ++i) {
    place_browse_button(dialog, kFields[i], kBrowseButtons[i]);
    HWND field = GetDlgItem(dialog, kFields[i]);
    // A double click in a field browses like its button.
    subclass_double_click_field(field);
    SendMessageA(field, EM_LIMITTEXT, editors_field_size(kFields[i]) - 1, 0);
    SetWindowTextA(field, field_buffer(choice, kFields[i]));
  }
  fill_list_from_strings(dialog, EDITORS_DEFAULT_COMBO, IDS_DEFAULT_EDITOR_DIRECT);
  SendDlgItemMessageA(dialog, EDITORS_DEFAULT_COMBO, CB_SETCURSEL,
                      static_cast<WPARAM>(choice.default_editor), 0);
  fit_combo_list(dialog, EDITORS_DEFAULT_COMBO);
  SetFocus(GetDlgItem(dialog, EDITORS_EXTERNAL_FIELD));
}

// OK: every control is read and checked before the caller's record is touched.
void on_editors_ok(HWND dialog) {
  EditorsChoice typed;
  for (int field : kFields)
    GetDlgItemTextA(dialog, field, field_buffer(typed, field), static_cast<int>(editors_field_size(field)));
  const LRESULT selected = SendDlgItemMessageA(dialog, EDITORS_DEFAULT_COMBO, CB_GETCURSEL, 0, 0);
  typed.default_editor = selected == CB_ERR ? -1 : static_cast<int>(selected);
  const EditorsCheck check = check_editors_choice(typed);
  if (check.field) {
    message_box(static_cast<std::uint16_t>(check.message), BOX_OK | BOX_ICON_EXCLAMATION, 0,
                check.argument.c_str());
    if (check.field == EDITORS_DEFAULT_COMBO) SetFocus(GetDlgItem(dialog, check.field));
    else select_control_text(dialog, check.field);
    return;
  }
  auto* record = reinterpret_cast<EditorsChoice*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (record) *record = typed;
  EndDialog(dialog, 1);
}

void on_editors_browse(HWND dialog, int control) {
  const int field = editors_browse_field(control);
  const std::size_t size = editors_field_size(field);
  std::string buffer(size, '\0');
  GetDlgItemTextA(dialog, field, &buffer[0], static_cast<int>(size));
  if (browse_for_program(dialog, &buffer[0], static_cast<int>(size), IDS_BROWSE_EDITOR_TITLE,
                         kBrowseEditorHelpId))
    SetDlgItemTextA(dialog, field, buffer.c_str());
  // The button that was pressed is not left the default one.
  const int button = kBrowseButtons[field - EDITORS_EXTERNAL_FIELD];
  SendDlgItemMessageA(dialog, button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SendMessageA(dialog, DM_SETDEFID, IDOK, 0);
  select_control_text(dialog, field);
}

void on_editors_command(HWND dialog, int id, int code) {
  switch (id) {
    case IDOK:
      on_editors_ok(dialog);
      return;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return;
    case EDITORS_EXTERNAL_BROWSE:
    case EDITORS_SOURCE_BROWSE:
    case EDITORS_ERROR_BROWSE:
      if (code == BN_CLICKED) on_editors_browse(dialog, id);
      return;
    case EDITORS_EXTERNAL_FIELD:
    case EDITORS_SOURCE_FIELD:
    case EDITORS_ERROR_FIELD:
      if (code == kEditDoubleClickCode) on_editors_browse(dialog, id);
      return;
    default:
      return;
  }
}

// --- Running the editor ---------------------------------------------------------------------------

struct EditorWindows {
  HWND owner = nullptr;
  ToolWindowStates tool_states{};
};
EditorWindows g_windows;

void enable_editor_owner(bool enable) {
  if (!enable) {
    enable_tool_windows(false, &g_windows.tool_states);
    if (g_windows.owner) EnableWindow(g_windows.owner, FALSE);
    return;
  }
  if (g_windows.owner) EnableWindow(g_windows.owner, TRUE);
  enable_tool_windows(true, &g_windows.tool_states);
  if (g_windows.owner) SetActiveWindow(g_windows.owner);
}

void show_editor_cursor(bool busy) {
  SetCursor(busy ? static_cast<HCURSOR>(zent::busy_cursor()) : LoadCursorA(nullptr, IDC_ARROW));
}

}  // namespace

int editors_command(HWND frame) {
  if (!editor_settings) return 0;
  EditorsChoice choice = editors_choice_from(*editor_settings);
  const INT_PTR result =
      hpm_dialog_box_param(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EDITORS), frame,
                           DLGEXTEDTCONFIG, reinterpret_cast<LPARAM>(&choice), kEditorsHelpId);
  if (result != 1) return 0;
  if (apply_editors_choice(choice, *editor_settings)) enable_edit_text_buttons(false, editor_settings->default_editor);
  return 1;
}

int run_external_editor(HWND window, Construct* construct, TextPosition caret) {
  ViewWindow* view = view_of_window(window);
  if (!view) view = current_view;
  if (!view || !construct || !editor_settings || !app_state || !text_work_buffer) return 0;
  Construct* last = view->selection_last ? view->selection_last : construct;
  // A program call's text is already in the work buffer; other texts are joined there. A
  // joined text that had to be cut is not edited: the cut text would come back in its place.
  if (construct->kind != KIND_PROGRAM_CALL && !join_edit_text(text_work_buffer, construct, last)) {
    message_box(IDS_EDIT_TEXT_TOO_LONG, BOX_OK | BOX_ICON_EXCLAMATION, 0);
    return 0;
  }
  ExternalEdit edit;
  edit.command_template = editor_settings->external_editor;
  edit.temp_file = app_state->temp_file_name;
  edit.text = text_work_buffer;
  edit.caret = caret;
  std::uint16_t role = 0;
  get_owner(construct, &role);
  // A condition or another text place holds one statement.
  edit.may_split = !is_text_role(role);

  HWND owner = GetAncestor(window ? window : GetActiveWindow(), GA_ROOT);
  g_windows = EditorWindows{};
  g_windows.owner = owner;
  ExternalEditorHost host;
  host.busy_cursor = show_editor_cursor;
  host.enable_windows = enable_editor_owner;
  host.replace_selection = [view](std::vector<char*>& parts) {
    const TextPosition start = {0, 0};
    return replace_selection_with_statements(view, parts.data(), static_cast<int>(parts.size()), start,
                                             start) == 0;
  };
  return run_external_edit(edit, host);
}

void install_external_editor() {
  set_external_editor_hook(run_external_editor);
}

bool selection_edited_in_dialog() {
  if (!current_view || !current_view->selection_first) return false;
  TextEditOptions options{};
  return init_text_edit_options(current_view->selection_first, &options) &&
         options.editor_template == kMultiLineEditorTemplate;
}

bool external_editor_configured() {
  return external_editor_available() && editor_settings && editor_settings->external_editor[0] != '\0';
}

}  // namespace zent

using zent::EditorsChoice;

INT_PTR CALLBACK DLGEXTEDTCONFIG(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(dialog, DWLP_USER, lparam);
      EditorsChoice start = lparam ? *reinterpret_cast<EditorsChoice*>(lparam)
                                   : zent::editor_settings ? zent::editors_choice_from(*zent::editor_settings)
                                                           : EditorsChoice{};
      zent::init_editors_dialog(dialog, start);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      zent::on_editors_command(dialog, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    default:
      return FALSE;
  }
}
