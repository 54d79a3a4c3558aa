// Helpers that the program's dialogs share: combo-box list height, selecting a field's
// text, placing a browse button beside its field and the dialog's state after browsing.
#include "app/dialog_helpers_win.h"

#include "app/frame_helpers.h"

namespace zent {

// The count enters the height, so the call must come after the combo box has been filled. A
// missing control or a CB_ERR answer leaves the window as it is.
void fit_combo_list(HWND dialog, int combo_id) {
  HWND combo = GetDlgItem(dialog, combo_id);
  if (!combo) return;
  LRESULT item = SendMessageA(combo, CB_GETITEMHEIGHT, 0, 0);
  LRESULT field = SendMessageA(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  if (item == CB_ERR || field == CB_ERR || count == CB_ERR) return;
  // With 8 items of 16 pixels, a field of 18 and a 1-pixel border, this is 128 + 8 + 18 + 2 = 156.
  int height = static_cast<int>(item * count + item / 2 + field) + 2 * GetSystemMetrics(SM_CYBORDER);
  RECT r;
  GetWindowRect(combo, &r);
  SetWindowPos(combo, nullptr, 0, 0, r.right - r.left, height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void select_control_text(HWND dialog, int control_id) {
  HWND control = GetDlgItem(dialog, control_id);
  if (!control) return;
  SetFocus(control);
  SendMessageA(control, EM_SETSEL, 0, -1);
}

void place_browse_button(HWND dialog, int edit_id, int button_id) {
  if (!ctl3d_enabled || !ctl3d_library) return;
  HWND edit = GetDlgItem(dialog, edit_id);
  HWND button = GetDlgItem(dialog, button_id);
  if (!edit || !button) return;
  RECT r;
  GetWindowRect(edit, &r);
  // GetWindowRect answers in screen coordinates, while SetWindowPos places a child in its parent's
  // client area. The count of 2 converts both corners of the rectangle.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  // A field from y 100 to 120 gives height 22 and a button from y 99 to 121.
  int height = r.bottom - r.top + 2;
  SetWindowPos(button, nullptr, r.right + 2, r.top - 1, height, height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void end_browse(HWND dialog, int field_id, int button_id) {
  SendDlgItemMessageA(dialog, button_id, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  // Resetting the default ID does not by itself guarantee that the browse button loses its default
  // border, hence the style message before it.
  SendMessageA(dialog, DM_SETDEFID, IDOK, 0);
  select_control_text(dialog, field_id);
}

}  // namespace zent
