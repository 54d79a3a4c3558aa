// The View commands on Win32: dialog 552 and the system's hooks of the View commands.
#include <windows.h>

#include "editor/view_commands_win.h"

#include "editor/resources/view_dialogs_ids.h"
#include "editor/text_edit_win.h"
#include "editor/view_host.h"
#include "editor/view_win.h"
#include "render/representation_dialog_win.h"

namespace zent {

namespace {

// Help context of the Line dialog: the help manager's default for dialogs.
constexpr DWORD kLineDialogHelpId = 0;

LineNumberDialogValues* values_of(HWND dialog) {
  return reinterpret_cast<LineNumberDialogValues*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

// The field's text, cut to what a valid number could hold and one more, so that a longer
// text stays invalid.
void field_text(HWND dialog, char* buffer, int size) {
  buffer[0] = '\0';
  GetDlgItemTextA(dialog, IDC_LINE_NUMBER_FIELD, buffer, size);
}

BOOL on_init_dialog(HWND dialog, LPARAM init) {
  SetWindowLongPtrA(dialog, DWLP_USER, init);
  auto* values = reinterpret_cast<LineNumberDialogValues*>(init);
  HWND field = GetDlgItem(dialog, IDC_LINE_NUMBER_FIELD);
  SendMessageA(field, EM_LIMITTEXT, kLineNumberDigits, 0);
  SetWindowTextA(field, values ? values->text : "");
  SendMessageA(field, EM_SETSEL, 0, -1);
  EnableWindow(GetDlgItem(dialog, IDOK),
               values && parse_line_number_text(values->text, diagram_root(), nullptr));
  SetFocus(field);
  return FALSE;  // the focus is set
}

void on_field_changed(HWND dialog) {
  char text[kLineNumberDigits + 2];
  field_text(dialog, text, sizeof text);
  enable_dialog_control(dialog, IDOK, IDC_LINE_NUMBER_FIELD,
                        parse_line_number_text(text, diagram_root(), nullptr));
}

void on_ok(HWND dialog) {
  char text[kLineNumberDigits + 2];
  field_text(dialog, text, sizeof text);
  LineNumberDialogValues* values = values_of(dialog);
  if (values && accept_line_number_text(text, diagram_root(), values)) {
    EndDialog(dialog, 1);
    return;
  }
  MessageBeep(0);
  HWND field = GetDlgItem(dialog, IDC_LINE_NUMBER_FIELD);
  SendMessageA(field, EM_SETSEL, 0, -1);
  SetFocus(field);
}

INT_PTR on_command(HWND dialog, WPARAM wparam) {
  switch (LOWORD(wparam)) {
    case IDC_LINE_NUMBER_FIELD:
      if (HIWORD(wparam) == EN_CHANGE) on_field_changed(dialog);
      return TRUE;
    case IDOK:
      on_ok(dialog);
      return TRUE;
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

bool frame_enabled(WindowRef frame) { return !frame || IsWindowEnabled(static_cast<HWND>(frame)); }

void init_menu(WindowRef frame) {
  HWND window = static_cast<HWND>(frame);
  if (window) SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(window)), 0);
}

bool in_send_message() { return InSendMessage() != FALSE; }

bool menu_item_text(WindowRef frame, std::uint16_t id, char* buffer, std::size_t size) {
  HMENU menu = frame ? GetMenu(static_cast<HWND>(frame)) : nullptr;
  if (!menu || size == 0) return false;
  return GetMenuStringA(menu, id, buffer, static_cast<int>(size), MF_BYCOMMAND) > 0;
}

int run_dialog(WindowRef frame, LineNumberDialogValues* values) {
  return run_line_number_dialog(static_cast<HWND>(frame), values);
}

void redraw_selection(ViewWindow* view) {
  HWND window = view ? static_cast<HWND>(view->window) : nullptr;
  if (window) update_selection_highlight(window, nullptr, view);
}

}  // namespace

INT_PTR CALLBACK POS_NUM_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return on_init_dialog(dialog, lparam);
    case WM_COMMAND:
      return on_command(dialog, wparam);
    default:
      return FALSE;
  }
}

int run_line_number_dialog(HWND owner, LineNumberDialogValues* values) {
  if (!values) return 0;
  // The field is of the program's edit class: registered at start-up, or here when this
  // runs before that (registering twice keeps the first).
  register_edit_superclass(GetModuleHandleA(nullptr));
  // The dialog fills a copy, so that Cancel leaves the caller's values as they were.
  LineNumberDialogValues edited = *values;
  const INT_PTR result = run_render_dialog(owner, IDD_LINE_NUMBER, POS_NUM_PROC,
                                           reinterpret_cast<LPARAM>(&edited), kLineDialogHelpId);
  if (result != 1) return 0;
  *values = edited;
  return 1;
}

void enable_dialog_control(HWND dialog, int control, int focus_control, bool enable) {
  HWND item = GetDlgItem(dialog, control);
  if (!item || (IsWindowEnabled(item) != FALSE) == enable) return;
  EnableWindow(item, enable ? TRUE : FALSE);
  if (enable) {
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), TRUE);
    SetFocus(GetDlgItem(dialog, focus_control));
  }
}

ViewCommandHooks system_view_command_hooks() {
  ViewCommandHooks h;
  h.run_line_number_dialog = run_dialog;
  h.frame_enabled = frame_enabled;
  h.init_menu = init_menu;
  h.in_send_message = in_send_message;
  h.menu_item_text = menu_item_text;
  h.redraw_selection = redraw_selection;
  return h;
}

}  // namespace zent
