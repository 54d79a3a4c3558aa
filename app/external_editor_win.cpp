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

// --- The Editors dialog ------------------------------------------------------------------------

void init_editors_dialog(HWND dialog, const EditorSettings& choice) {
  for (const EditorsField& f : editors_fields) {
    place_browse_button(dialog, f.field, f.button);
    HWND field = GetDlgItem(dialog, f.field);
    // A double click in a field browses like its button.
    subclass_double_click_field(field);
    // The limit leaves one byte for the terminating null: a 520-byte setting takes 519 typed
    // characters, which `on_editors_ok` then reads back whole with the full size.
    SendMessageA(field, EM_LIMITTEXT, f.size - 1, 0);
    SetWindowTextA(field, f.text(choice));
  }
  fill_list_from_strings(dialog, IDC_EDITORS_DEFAULT_COMBO, IDS_DEFAULT_EDITOR_DIRECT);
  // A default editor the list does not have shows as direct editing.
  const WPARAM shown = choice.default_editor <= 2 ? choice.default_editor : 0;
  // The list index is the stored value itself, so the strings must be in the list before this
  // selects one. A stored 7 is shown as entry 0, and OK then saves 0.
  SendDlgItemMessageA(dialog, IDC_EDITORS_DEFAULT_COMBO, CB_SETCURSEL, shown, 0);
  fit_combo_list(dialog, IDC_EDITORS_DEFAULT_COMBO);
  SetFocus(GetDlgItem(dialog, IDC_EDITORS_EXTERNAL_FIELD));
}

// OK: every control is read into a copy and checked before the caller's record is touched.
void on_editors_ok(HWND dialog) {
  // The pointer put there by WM_INITDIALOG leads to the `choice` local of `editors_command`, which
  // outlives the modal dialog.
  auto* record = reinterpret_cast<EditorSettings*>(GetWindowLongPtrA(dialog, DWLP_USER));
  // Starting from the record keeps whatever settings the dialog has no control for.
  EditorSettings typed = *record;
  for (const EditorsField& f : editors_fields)
    GetDlgItemTextA(dialog, f.field, f.text(typed), static_cast<int>(f.size));
  const LRESULT selected = SendDlgItemMessageA(dialog, IDC_EDITORS_DEFAULT_COMBO, CB_GETCURSEL, 0, 0);
  // Without a selection (CB_ERR) the default editor stays as it was; casting -1 would store 65535.
  if (selected != CB_ERR) typed.default_editor = static_cast<std::uint16_t>(selected);
  const EditorsCheck check = check_editors_choice(typed);
  if (check.field) {
    message_box(static_cast<std::uint16_t>(check.message), BOX_OK | BOX_ICON_EXCLAMATION, 0,
                check.argument.c_str());
    if (check.field == IDC_EDITORS_DEFAULT_COMBO) SetFocus(GetDlgItem(dialog, check.field));
    else select_control_text(dialog, check.field);
    // Leaving without EndDialog keeps the dialog open with everything the user typed, and the
    // record is still unchanged.
    return;
  }
  *record = typed;
  EndDialog(dialog, 1);
}

// Works on the control's text only; the setting follows at OK. The field is rewritten only when a
// program was chosen, while `end_browse` runs in both cases.
void on_editors_browse(HWND dialog, const EditorsField& f) {
  std::string buffer(f.size, '\0');
  GetDlgItemTextA(dialog, f.field, &buffer[0], static_cast<int>(f.size));
  if (browse_for_program(dialog, &buffer[0], static_cast<int>(f.size), IDS_BROWSE_EDITOR_TITLE,
                         kBrowseEditorHelpId))
    SetDlgItemTextA(dialog, f.field, buffer.c_str());
  end_browse(dialog, f.field, f.button);
}

// Fields also send other notifications, such as EN_CHANGE when their text is set, so a matching id
// is not enough: field 72 browses only on the double-click code, button 4 only on BN_CLICKED.
void on_editors_command(HWND dialog, int id, int code) {
  if (id == IDOK) {
    on_editors_ok(dialog);
    return;
  }
  if (id == IDCANCEL) {
    EndDialog(dialog, 0);
    return;
  }
  const EditorsField* f = find_editors_field(id);
  if (!f) return;
  // The button is clicked, or the field double-clicked.
  if ((id == f->button && code == BN_CLICKED) || (id == f->field && code == kEditDoubleClickCode))
    on_editors_browse(dialog, *f);
}

// --- Running the editor ---------------------------------------------------------------------------

void show_editor_cursor(bool busy) {
  SetCursor(busy ? static_cast<HCURSOR>(zent::busy_cursor()) : LoadCursorA(nullptr, IDC_ARROW));
}

}  // namespace

int editors_command(HWND frame) {
  if (!editor_settings) return 0;
  EditorSettings choice = *editor_settings;
  const INT_PTR result =
      hpm_dialog_box_param(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EDITORS), frame,
                           DLGEXTEDTCONFIG, reinterpret_cast<LPARAM>(&choice), kEditorsHelpId);
  // Anything but the 1 from `on_editors_ok` leaves the settings alone, including Cancel's 0 and
  // the failure values of a dialog that could not be created.
  if (result != 1) return 0;
  if (store_editors_choice(choice, *editor_settings))
    enable_edit_text_buttons(false, editor_settings->default_editor);
  return 1;
}

int run_external_editor(HWND window, Construct* construct, TextPosition caret) {
  ViewWindow* view = view_of_window(window);
  if (!view) view = current_view;
  if (!view || !construct || !editor_settings || !app_state || !text_work_buffer) return 0;
  ExternalEdit edit;
  edit.command_template = editor_settings->external_editor;
  edit.temp_file = app_state->temp_file_name;
  // The string holds its own copy, so later changes to the work buffer do not reach the text being
  // edited.
  edit.text = text_work_buffer;  // the selection's text, joined by the Edit command
  edit.caret = caret;
  std::uint16_t role = 0;
  get_owner(construct, &role);
  // A condition or another text place holds one statement.
  edit.may_split = !is_text_role(role);

  // The top-level window is taken because disabling it also blocks input to its child windows.
  // With neither a window nor an active one, `owner` is null and the host skips it.
  const HWND owner = GetAncestor(window ? window : GetActiveWindow(), GA_ROOT);
  // Filled when the windows are disabled and read when they are enabled again. The lambda refers
  // to it by reference, which holds because `run_external_edit` returns before this local ends.
  ToolWindowStates tool_states{};
  ExternalEditorHost host;
  host.busy_cursor = show_editor_cursor;
  host.enable_windows = [owner, &tool_states](bool enable) {
    if (!enable) {
      enable_tool_windows(false, &tool_states);
      if (owner) EnableWindow(owner, FALSE);
      return;
    }
    // Enabled before it is activated below, since a disabled window takes no keyboard or mouse
    // input.
    if (owner) EnableWindow(owner, TRUE);
    enable_tool_windows(true, &tool_states);
    if (owner) SetActiveWindow(owner);
  };
  host.replace_selection = [view](std::vector<char*>& parts) {
    const TextPosition start = {0, 0};
    // The call reports success as 0, which becomes the true the host expects. The same position
    // serves as caret and anchor, so no text is left selected.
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
  // The template is compared only after the options were filled successfully; on failure the
  // answer is false.
  return init_text_edit_options(current_view->selection_first, &options) &&
         options.editor_template == kMultiLineEditorTemplate;
}

bool external_editor_configured() {
  // Only the first character is tested, so a command of blanks counts as configured, just as it
  // counts as a command in the dialog's checks.
  return external_editor_available() && editor_settings && editor_settings->external_editor[0] != '\0';
}

}  // namespace zent

INT_PTR CALLBACK DLGEXTEDTCONFIG(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      // Stored before any control is filled, so that the record is in place for every later
      // WM_COMMAND that reads it.
      SetWindowLongPtrA(dialog, DWLP_USER, lparam);
      zent::init_editors_dialog(dialog, *reinterpret_cast<const zent::EditorSettings*>(lparam));
      return FALSE;  // the focus is set
    case WM_COMMAND:
      zent::on_editors_command(dialog, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    default:
      return FALSE;
  }
}
