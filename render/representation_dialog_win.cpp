// The Representation dialog: the procedure that moves the working copy of the colours and
// display settings (render/colors.h) to and from its controls, the colour sample button,
// the pictures of the two forms of an if, and the command that applies an accepted copy.
#include <windows.h>
#include <commdlg.h>

#include "render/representation_dialog_win.h"

#include "render/colors.h"
#include "render/gdi_canvas.h"
#include "render/resources/display_dialogs_ids.h"

#include "core/settings/settings.h"

#include <string>
#include <vector>

namespace zent {

namespace {

// Runs a modal dialog over a RepresentationChoice that lives on the stack of
// representation_command and is applied only when the dialog ends with 1. DARSTELLUNG_PROC keeps
// its address in DWLP_USER, where the other routines find it through choice_of. Colours change in
// that copy as soon as they are picked, while check boxes and radio buttons are read back at OK.
// The sample button and the two pictures are subclassed, each keeping its former procedure in a
// window property. The hooks in g_host are optional: a null one is replaced by the plain Windows
// call or skipped.
RenderDialogHost g_host;

// Reaches only the host's choose_color hook; plain ChooseColorA is called without it.
constexpr DWORD kColorDialogHelpContext = 588;
const char kSampleProcProperty[] = "ZentSampleProc";
const char kPictureProcProperty[] = "ZentPictureProc";

void draw_if_pictures(HWND dialog);

// Null until WM_INITDIALOG has stored the pointer, and for a dialog started with a zero parameter,
// so callers test it.
RepresentationChoice* choice_of(HWND dialog) {
  return reinterpret_cast<RepresentationChoice*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void set_check(HWND dialog, int id, bool on) {
  CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED);
}

// A control that does not exist reads as false, the same as an unchecked one.
bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The slot of the entry selected in the colour list; -1 when none.
int selected_slot(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_COLOR_LIST);
  LRESULT index = list ? SendMessageA(list, CB_GETCURSEL, 0, 0) : CB_ERR;
  if (index == CB_ERR) return -1;
  LRESULT slot = SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
  // The item data is the slot, so the order of the list need not follow the slot numbers. The
  // range check also turns CB_ERR (-1) into "none" and keeps the result usable as an index into
  // colors.
  return slot >= 0 && slot < COLOR_SLOT_COUNT ? static_cast<int>(slot) : -1;
}

// Only marks the button as stale; COLORBUTTONPROC paints it later from the copy and the list
// selection as they are then.
void repaint_sample(HWND dialog) {
  if (HWND sample = GetDlgItem(dialog, IDC_COLOR_SAMPLE)) InvalidateRect(sample, nullptr, TRUE);
}

void select_if_form(HWND dialog, bool vertical) {
  // CheckRadioButton clears every button whose id lies from the first to the last, so the
  // horizontal id must stay the lower one and no unrelated button may get an id between them.
  CheckRadioButton(dialog, IDC_IF_HORIZONTAL, IDC_IF_VERTICAL,
                   vertical ? IDC_IF_VERTICAL : IDC_IF_HORIZONTAL);
}

struct CheckBox {
  int id;
  bool RepresentationChoice::*flag;
};
// Used for showing only. take_representation reads the same controls one by one, so a new check
// box needs an entry here and a line there.
const CheckBox kCheckBoxes[] = {
    {IDC_LINE_NUMBERS, &RepresentationChoice::line_numbers},
    {IDC_SEGMENT_NUMBERS, &RepresentationChoice::segment_numbers},
    {IDC_FILE_IN_SEPARATE_WINDOW, &RepresentationChoice::file_in_separate_window},
    {IDC_SEGMENT_IN_SEPARATE_WINDOW, &RepresentationChoice::segment_in_separate_window},
};

void show_choice(HWND dialog, const RepresentationChoice& c) {
  for (const CheckBox& b : kCheckBoxes) set_check(dialog, b.id, c.*b.flag);
  select_if_form(dialog, c.if_vertical);
  repaint_sample(dialog);
}

void init_representation(HWND dialog, RepresentationChoice* c) {
  HWND sample = GetDlgItem(dialog, IDC_COLOR_SAMPLE);
  // Subclassing twice would store COLORBUTTONPROC as its own previous procedure and make it call
  // itself without end; the property marks a button already done.
  if (sample && !GetPropA(sample, kSampleProcProperty)) {
    LONG_PTR previous = SetWindowLongPtrA(sample, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(COLORBUTTONPROC));
    SetPropA(sample, kSampleProcProperty, reinterpret_cast<HANDLE>(previous));
  }
  draw_if_pictures(dialog);
  show_choice(dialog, *c);

  HWND list = GetDlgItem(dialog, IDC_COLOR_LIST);
  if (list && g_host.subclass_3d_control) g_host.subclass_3d_control(list);
  bool attached = g_host.addin_attached && g_host.addin_attached();
  const char* label = g_host.addin_special_lines_label ? g_host.addin_special_lines_label() : nullptr;
  // The host's label may be null here, when there is no hook for it.
  for (const ColorListEntry& e : representation_color_entries(attached, label)) {
    LRESULT index = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name.c_str()));
    // Uses the index that CB_ADDSTRING returned rather than a counter, because a sorted list may
    // insert the entry elsewhere.
    if (index >= 0) SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(index), e.slot);
  }
  // Starting on the first entry gives the sample a slot to paint; without a selection paint_sample
  // draws nothing.
  SendMessageA(list, CB_SETCURSEL, 0, 0);

  HWND radio = GetDlgItem(dialog, c->if_vertical ? IDC_IF_VERTICAL : IDC_IF_HORIZONTAL);
  SetFocus(radio ? radio : GetDlgItem(dialog, IDC_SEGMENT_NUMBERS));
}

// Called only for OK. The colours are absent here because choose_slot_color has already put them
// in the copy.
void take_representation(HWND dialog, RepresentationChoice* c) {
  // A form without its control keeps its value.
  if (GetDlgItem(dialog, IDC_LINE_NUMBERS)) c->line_numbers = checked(dialog, IDC_LINE_NUMBERS);
  if (GetDlgItem(dialog, IDC_SEGMENT_NUMBERS)) c->segment_numbers = checked(dialog, IDC_SEGMENT_NUMBERS);
  if (GetDlgItem(dialog, IDC_IF_VERTICAL)) c->if_vertical = checked(dialog, IDC_IF_VERTICAL);
  c->file_in_separate_window = checked(dialog, IDC_FILE_IN_SEPARATE_WINDOW);
  c->segment_in_separate_window = checked(dialog, IDC_SEGMENT_IN_SEPARATE_WINDOW);
}

void on_representation_command(HWND dialog, WORD id, WORD code) {
  RepresentationChoice* c = choice_of(dialog);
  switch (id) {
    case IDOK:
      if (c) take_representation(dialog, c);
      // The 1 is what representation_command waits for; any other result drops the copy, including
      // colours already picked.
      EndDialog(dialog, 1);
      break;
    case IDCANCEL:
      EndDialog(dialog, 0);
      break;
    case IDC_COLOR_LIST:
      if (code == CBN_SELCHANGE) repaint_sample(dialog);
      break;
    case IDC_COLOR_SAMPLE:
      if (code == BN_CLICKED) {
        int slot = selected_slot(dialog);
        if (slot >= 0) choose_slot_color(dialog, slot);
      }
      break;
    case IDC_DEFAULT:
      if (c) {
        // Resets the working copy at once, and show_choice then overwrites ticks the user has set
        // but not yet confirmed. Cancel still discards the reset.
        representation_defaults(c);
        show_choice(dialog, *c);
      }
      break;
    case IDC_IF_HORIZONTAL:
    case IDC_IF_VERTICAL:
      select_if_form(dialog, id == IDC_IF_VERTICAL);
      break;
    default:
      break;  // the check boxes check themselves
  }
}

// A picture was clicked: it stands for its radio button.
void on_picture_clicked(HWND dialog, HWND picture) {
  int radio = 0;
  // The null test matters: GetDlgItem gives null for a missing picture, and a null handle would
  // otherwise match it.
  if (picture && picture == GetDlgItem(dialog, IDC_IF_PICTURE_HORIZONTAL)) radio = IDC_IF_HORIZONTAL;
  if (picture && picture == GetDlgItem(dialog, IDC_IF_PICTURE_VERTICAL)) radio = IDC_IF_VERTICAL;
  if (!radio) return;
  select_if_form(dialog, radio == IDC_IF_VERTICAL);
  SetFocus(GetDlgItem(dialog, radio));
}

// --- The colour sample ---------------------------------------------------------------------

WNDPROC sample_previous_proc(HWND button) {
  return reinterpret_cast<WNDPROC>(GetPropA(button, kSampleProcProperty));
}

// Draws before the button handles the same WM_PAINT. GetDC is used because BeginPaint would
// validate the whole button and leave it nothing to paint around the sample. On an early return
// nothing is validated, so the button paints itself entirely.
void paint_sample(HWND button) {
  HWND dialog = GetParent(button);
  RepresentationChoice* c = choice_of(dialog);
  int slot = selected_slot(dialog);
  if (!c || slot < 0) return;
  bool pressed = (SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
  RECT client;
  GetClientRect(button, &client);
  Rect r = color_sample_rect(Rect{client.left, client.top, client.right, client.bottom}, pressed);
  RECT inner = {static_cast<LONG>(r.left), static_cast<LONG>(r.top), static_cast<LONG>(r.right),
                static_cast<LONG>(r.bottom)};
  if (inner.right <= inner.left || inner.bottom <= inner.top) return;
  HDC dc = GetDC(button);
  if (!dc) return;
  RECT painted = inner;
  if (GetFocus() == button) {
    // The ring is cleared before the focus frame is drawn, since DrawFocusRect inverts pixels and
    // a second call over the old frame would erase it. The frame lies 2 pixels outside the sample:
    // 3 out, then 1 back in. Without the focus the ring is not validated, so the button's own
    // painting covers an old frame.
    InflateRect(&painted, 3, 3);
    FillRect(dc, &painted, GetSysColorBrush(COLOR_BTNFACE));
    RECT focus = painted;
    InflateRect(&focus, -1, -1);
    DrawFocusRect(dc, &focus);
  }
  HBRUSH brush = CreateSolidBrush(c->colors[slot]);
  FillRect(dc, &inner, brush);
  DeleteObject(brush);
  FrameRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(button, dc);
  // The button paints only around the sample.
  ValidateRect(button, &painted);
}

// --- The if pictures -----------------------------------------------------------------------

void draw_line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// A small diagram of an if in the form the picture stands for.
void paint_if_picture(HWND picture, HDC dc) {
  // For a 54 by 44 client area the frame is 2,2 to 52,42, so w is 50 and h is 40. The vertical
  // form then has lines at y 12 and 27 and an indent of 10; the horizontal form has its triangle's
  // tip at 27,18.
  RECT r;
  GetClientRect(picture, &r);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  InflateRect(&r, -2, -2);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  int w = r.right - r.left;
  int h = r.bottom - r.top;
  if (GetDlgCtrlID(picture) == IDC_IF_PICTURE_VERTICAL) {
    // Condition on top, then the then branch and the else branch, each indented.
    int indent = w / 5;
    int y1 = r.top + h / 4;
    int y2 = r.top + (h * 5) / 8;
    draw_line(dc, r.left, y1, r.right, y1);
    draw_line(dc, r.left + indent, y1, r.left + indent, r.bottom);
    draw_line(dc, r.left, y2, r.right, y2);
  } else {
    // The triangle over the two branches side by side.
    int mid = r.left + w / 2;
    int t = r.top + (h * 2) / 5;
    draw_line(dc, r.left, r.top, mid, t);
    // Rectangle leaves out its right edge, so the border's last column is r.right - 1, and the
    // slanted line aims at that corner.
    draw_line(dc, mid, t, r.right - 1, r.top);
    draw_line(dc, r.left, t, r.right, t);
    draw_line(dc, mid, t, mid, r.bottom);
  }
  // The stock pen and brush need no deleting, but the DC must get its former objects back before
  // EndPaint.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
}

// The pictures are controls of the frame's class "RBdbl", which only reports clicks; the
// dialog draws them itself.
LRESULT CALLBACK if_picture_paint_proc(HWND picture, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC previous = reinterpret_cast<WNDPROC>(GetPropA(picture, kPictureProcProperty));
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(picture, &ps);
      paint_if_picture(picture, dc);
      EndPaint(picture, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      // `previous` was read before the property goes, so the call below can still pass
      // WM_NCDESTROY on.
      SetWindowLongPtrA(picture, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
      RemovePropA(picture, kPictureProcProperty);
      break;
    default:
      break;
  }
  return previous ? CallWindowProcA(previous, picture, message, wparam, lparam)
                  : DefWindowProcA(picture, message, wparam, lparam);
}

void draw_if_pictures(HWND dialog) {
  for (int id : {IDC_IF_PICTURE_HORIZONTAL, IDC_IF_PICTURE_VERTICAL}) {
    HWND picture = GetDlgItem(dialog, id);
    // The property marks a picture already subclassed; a second pass would make the procedure its
    // own predecessor and recurse without end.
    if (!picture || GetPropA(picture, kPictureProcProperty)) continue;
    LONG_PTR previous = SetWindowLongPtrA(picture, GWLP_WNDPROC,
                                          reinterpret_cast<LONG_PTR>(if_picture_paint_proc));
    SetPropA(picture, kPictureProcProperty, reinterpret_cast<HANDLE>(previous));
  }
}

// Stands in for the frame's picture class where the frame has not registered it (the
// dialog alone, in tests): a click reaches the parent as its own message naming the control.
LRESULT CALLBACK picture_class_proc(HWND picture, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      // Puts the control's handle in wparam, where an ordinary WM_LBUTTONDOWN has key flags;
      // DARSTELLUNG_PROC reads it as the picture clicked.
      PostMessageA(GetParent(picture), WM_LBUTTONDOWN, reinterpret_cast<WPARAM>(picture), lparam);
      return 0;
    case WM_LBUTTONDBLCLK:
      PostMessageA(GetParent(picture), WM_LBUTTONDBLCLK, reinterpret_cast<WPARAM>(picture), 0);
      return 0;
    default:
      return DefWindowProcA(picture, message, wparam, lparam);
  }
}

}  // namespace

void set_render_dialog_host(const RenderDialogHost& host) { g_host = host; }
const RenderDialogHost& render_dialog_host() { return g_host; }

// Gives the value passed to EndDialog, or 0 or -1 when DialogBoxParamA cannot create the dialog.
// `help_id` is used only by the host's hook.
INT_PTR run_render_dialog(HWND owner, int template_id, DLGPROC procedure, LPARAM init, DWORD help_id) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  LPCSTR name = MAKEINTRESOURCEA(template_id);
  if (g_host.dialog_box_param) return g_host.dialog_box_param(instance, name, owner, procedure, init, help_id);
  return DialogBoxParamA(instance, name, owner, procedure, init);
}

// Must run before the dialog is created, since a template control of an unknown class normally
// makes creation fail. A class already registered, such as the frame's, is kept and counts as
// success.
bool register_if_picture_class(HINSTANCE instance) {
  WNDCLASSA existing;
  if (GetClassInfoA(instance, IF_PICTURE_CLASS, &existing)) return true;
  WNDCLASSA wc{};
  // Without CS_DBLCLKS the window would never receive WM_LBUTTONDBLCLK.
  wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = picture_class_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = IF_PICTURE_CLASS;
  return RegisterClassA(&wc) != 0;
}

// Returns 1 when the user accepted a colour, even an unchanged one, and 0 for Cancel or a slot out
// of range.
int choose_slot_color(HWND dialog, int slot) {
  RepresentationChoice* c = choice_of(dialog);
  if (!c || slot < 0 || slot >= COLOR_SLOT_COUNT) return 0;
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = dialog;
  cc.rgbResult = c->colors[slot];
  static_assert(sizeof(Color) == sizeof(COLORREF), "the scheme holds COLORREFs");
  // The custom colours are edited directly in the shared color_scheme, not in the working copy, so
  // cancelling the Representation dialog does not undo them.
  cc.lpCustColors = reinterpret_cast<COLORREF*>(color_scheme.custom_colors);
  // CC_RGBINIT makes the dialog open on the slot's present colour.
  cc.Flags = CC_RGBINIT;
  BOOL chosen = g_host.choose_color ? g_host.choose_color(&cc, kColorDialogHelpContext)
                                    : ChooseColorA(&cc);
  if (!chosen) return 0;
  c->colors[slot] = cc.rgbResult;
  repaint_sample(dialog);
  return 1;
}

LRESULT CALLBACK COLORBUTTONPROC(HWND button, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC previous = sample_previous_proc(button);
  if (message == WM_PAINT) paint_sample(button);
  // The button acts first, so that the pressed state and focus are already new when the repaint
  // requested below reads them.
  LRESULT result = previous ? CallWindowProcA(previous, button, message, wparam, lparam)
                            : DefWindowProcA(button, message, wparam, lparam);
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case BM_SETSTATE:
      // The sample moves with the pressed state and shows the focus: paint it anew.
      InvalidateRect(button, nullptr, FALSE);
      break;
    case WM_MOUSEMOVE:
      // While the left button is held, pressed follows whether the cursor is inside.
      if (GetCapture() == button) InvalidateRect(button, nullptr, FALSE);
      break;
    case WM_NCDESTROY:
      if (previous) SetWindowLongPtrA(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
      RemovePropA(button, kSampleProcProperty);
      break;
    default:
      break;
  }
  return message == WM_PAINT ? 0 : result;
}

INT_PTR CALLBACK DARSTELLUNG_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      // Stored before init_representation, because messages sent while the controls are filled may
      // already need choice_of.
      SetWindowLongPtrA(dialog, DWLP_USER, lparam);
      if (lparam) init_representation(dialog, reinterpret_cast<RepresentationChoice*>(lparam));
      return FALSE;  // the focus is set
    case WM_LBUTTONDOWN:
      on_picture_clicked(dialog, reinterpret_cast<HWND>(wparam));
      return TRUE;
    case WM_COMMAND:
      on_representation_command(dialog, LOWORD(wparam), HIWORD(wparam));
      return TRUE;
    case WM_DESTROY:
      // The dialog gets WM_DESTROY while its children still exist, so the button's procedure can
      // be put back here. The WM_NCDESTROY case in COLORBUTTONPROC covers a button destroyed on
      // its own.
      if (HWND sample = GetDlgItem(dialog, IDC_COLOR_SAMPLE)) {
        if (WNDPROC previous = sample_previous_proc(sample)) {
          SetWindowLongPtrA(sample, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
          RemovePropA(sample, kSampleProcProperty);
        }
      }
      return FALSE;
    default:
      return FALSE;
  }
}

int representation_command(HWND window) {
  register_if_picture_class(GetModuleHandleA(nullptr));
  RepresentationChoice choice = representation_begin();
  // A dialog that could not be created gives -1 or 0 and is treated like Cancel.
  if (run_render_dialog(window, IDD_REPRESENTATION, DARSTELLUNG_PROC,
                        reinterpret_cast<LPARAM>(&choice), 0) != 1)
    return 0;
  RepresentationOutcome o = representation_apply(choice);
  // The colour objects are remade before the windows are refreshed, so that the refresh finds the
  // new ones.
  if (o.changed_slots) remake_color_objects(window, o.changed_slots);
  // Every change is one the user may want to keep: the question at exit must come.
  if (o.changed || o.settings_changed) settings.settings_changed = 1;
  if (o.refresh_frame && g_host.refresh_diagram_windows) g_host.refresh_diagram_windows(o.layout_stale);
  // A change reported only in settings_changed still marks the settings above, but returns 0 here.
  return o.changed ? 1 : 0;
}

}  // namespace zent
