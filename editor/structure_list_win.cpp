// The Structure list window on Win32: dialog 601, its grey bar, the type combo box and the
// list box of rows, opened and closed by command 7510.
#include <windows.h>

#include "editor/structure_list_win.h"

#include <initializer_list>
#include <vector>

#include "core/settings/settings.h"
#include "editor/overview_win.h"  // the helpers of every tool window
#include "editor/resources/structure_list_ids.h"
#include "editor/structure_list.h"
#include "editor/tool_windows.h"
#include "editor/view.h"
#include "editor/view_commands.h"
#include "editor/view_host.h"
#include "editor/view_win.h"

namespace zent {

namespace {

constexpr std::uint16_t kStructureListHelpId = 10121;  // "Press F1 for Structure list window help"
constexpr UINT kStructureListCommand = 7510;

struct ListWindow {
  HWND window = nullptr;
  HBRUSH bar_brush = nullptr;
  WNDPROC bar_previous = nullptr;
  bool sizing = false;  // WM_SIZE resizes the window itself: that WM_SIZE only lays out
};
ListWindow g_list;

HWND frame_window() { return static_cast<HWND>(view_host().frame_window); }
HWND rows_of(HWND dialog) { return GetDlgItem(dialog, IDC_STRUCTURE_ROWS); }

std::uint16_t listed_kind() { return levellist_kind(settings.levellist_type); }

void update_states() {
  const ViewHost& host = view_host();
  if (host.update_command_states) host.update_command_states(host.frame_window);
}

void check_command(bool checked) {
  HMENU menu = frame_window() ? GetMenu(frame_window()) : nullptr;
  if (menu) CheckMenuItem(menu, kStructureListCommand, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void note_window_rect(HWND dialog) { note_tool_window_rect(dialog, TOOL_STRUCTURE_LIST); }

// Dialog base units in pixels: x one horizontal, y one vertical unit.
POINT base_units(HWND dialog) {
  RECT r{0, 0, 4, 8};
  MapDialogRect(dialog, &r);
  return POINT{r.right > 0 ? r.right : 1, r.bottom > 0 ? r.bottom : 1};
}

// The combo box on the bar, one horizontal base unit in from each end, dropping down one
// vertical base unit per item.
void place_type_box(HWND dialog) {
  HWND bar = GetDlgItem(dialog, IDC_STRUCTURE_BAR);
  HWND box = GetDlgItem(dialog, IDC_STRUCTURE_TYPE);
  if (!bar || !box) return;
  RECT bar_rect{}, closed{};
  GetClientRect(bar, &bar_rect);
  GetWindowRect(box, &closed);
  const POINT unit = base_units(dialog);
  const int items = static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0));
  const int closed_height = closed.bottom - closed.top;
  const int y = (bar_rect.bottom - closed_height) / 2;
  MoveWindow(box, unit.x, y > 0 ? y : 0, bar_rect.right - 2 * unit.x,
             closed_height + unit.y * (items > 0 ? items : 1), TRUE);
}

// The window's client area ends where the list does.
void fit_window_to_list(HWND dialog, HWND list) {
  RECT client{}, list_rect{}, window{};
  GetClientRect(dialog, &client);
  GetWindowRect(list, &list_rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&list_rect), 2);
  if (list_rect.bottom == client.bottom) return;
  GetWindowRect(dialog, &window);
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left,
               window.bottom - window.top + (list_rect.bottom - client.bottom),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int row_height(HWND list) {
  const LRESULT h = SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  return h > 0 && h != LB_ERR ? static_cast<int>(h) : 1;
}

// The list's frame and scroll bar: its window height less its client height.
int list_frame_height(HWND list) {
  RECT window{}, client{};
  GetWindowRect(list, &window);
  GetClientRect(list, &client);
  return (window.bottom - window.top) - client.bottom;
}

int shown_rows(HWND list) {
  RECT client{};
  GetClientRect(list, &client);
  return client.bottom / row_height(list);
}

// Bar across the top, the list below it with a whole number of rows (`rows`, or as many as
// the window's height holds nearest), and the window ending where the list does. Guarded:
// the window's own resize comes back here.
void lay_out(HWND dialog, int rows) {
  if (g_list.sizing || IsIconic(dialog)) return;
  g_list.sizing = true;
  HWND bar = GetDlgItem(dialog, IDC_STRUCTURE_BAR);
  HWND list = rows_of(dialog);
  RECT client{}, bar_rect{};
  GetClientRect(dialog, &client);
  GetWindowRect(bar, &bar_rect);
  const int bar_height = bar_rect.bottom - bar_rect.top;
  MoveWindow(bar, 0, 0, client.right, bar_height, TRUE);
  RECT before{};
  GetWindowRect(list, &before);
  const int item = row_height(list);
  if (rows <= 0) {
    const int room = client.bottom - bar_height - list_frame_height(list);
    rows = (room + item / 2) / item;
  }
  if (rows < 1) rows = 1;
  MoveWindow(list, 0, bar_height, client.right, list_frame_height(list) + rows * item, TRUE);
  // A horizontal scroll bar shown or hidden changes the list's frame: the rows stay.
  const int frame_before = list_frame_height(list);
  fit_listbox_extent(list, 0);
  if (list_frame_height(list) != frame_before)
    MoveWindow(list, 0, bar_height, client.right, list_frame_height(list) + rows * item, TRUE);
  fit_window_to_list(dialog, list);
  RECT after{};
  GetWindowRect(list, &after);
  if (!EqualRect(&before, &after)) InvalidateRect(dialog, nullptr, TRUE);
  place_type_box(dialog);
  g_list.sizing = false;
}

void fill_type_box(HWND dialog) {
  HWND box = GetDlgItem(dialog, IDC_STRUCTURE_TYPE);
  SendMessageA(box, CB_RESETCONTENT, 0, 0);
  char type_text[kStructureRowSize];
  for (int type = 0; type < kMaxLevellistTypes; ++type) {
    if (!levellist_type_text(type, settings.java_mode != 0, type_text, sizeof type_text)) break;
    SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type_text));
  }
  const int count = static_cast<int>(SendMessageA(box, CB_GETCOUNT, 0, 0));
  if (settings.levellist_type >= count) settings.levellist_type = 0;
  SendMessageA(box, CB_SETCURSEL, settings.levellist_type, 0);
}

void refresh_registered(Construct* root) {
  if (g_list.window) refresh_structure_list(g_list.window, root, false);
}

// --- Messages --------------------------------------------------------------------------------

BOOL on_init_dialog(HWND dialog) {
  g_list.window = dialog;
  HWND bar = GetDlgItem(dialog, IDC_STRUCTURE_BAR);
  g_list.bar_brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  g_list.bar_previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LEVELLISTGRAYBARPROC)));
  set_tool_window(TOOL_STRUCTURE_LIST, dialog);
  set_tool_window_refresh(TOOL_STRUCTURE_LIST, refresh_registered);
  place_window_on_screen(dialog, settings.tool_window_rects[TOOL_STRUCTURE_LIST]);
  lay_out(dialog, 0);
  fill_type_box(dialog);
  refresh_structure_list(dialog, diagram_root(), false);
  take_frame_title(dialog);
  place_type_box(dialog);
  // No focus is set here: that would activate the window while it is still hidden, in the
  // middle of the frame's command. The posted message gives the focus back to the diagram
  // window; the list takes it when the user activates the window.
  PostMessageA(dialog, end_initdialog_message(), 0, 0);
  return FALSE;
}

// A double click or Enter on a row: its segment (with its class or function) is shown.
void open_current_row(HWND dialog) {
  capture_modifier_keys(false);
  HWND list = rows_of(dialog);
  const int row = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
  if (row < 0) return;
  ListBoxRows rows(list);
  char text[kStructureRowSize];
  rows.text(row, text, sizeof text);
  const std::uint16_t kind = listed_kind();
  if (structure_row_is_shown(text, kind, current_view)) return;
  // The jump's refresh moves the highlight to the window that now shows the row.
  open_structure_list_item(view_host().frame_window, text, row, kind, true);
  focus_current_view();
}

void on_type_change(HWND dialog) {
  const int type = static_cast<int>(SendDlgItemMessageA(dialog, IDC_STRUCTURE_TYPE, CB_GETCURSEL, 0, 0));
  if (type < 0 || type == settings.levellist_type) return;
  settings.levellist_type = static_cast<std::uint16_t>(type);
  SendMessageA(rows_of(dialog), LB_RESETCONTENT, 0, 0);
  refresh_structure_list(dialog, diagram_root(), false);
}

BOOL on_command(HWND dialog, WPARAM wparam) {
  const UINT id = LOWORD(wparam), code = HIWORD(wparam);
  switch (id) {
    case IDC_STRUCTURE_TYPE:
      if (code == CBN_SELCHANGE) on_type_change(dialog);
      return TRUE;
    case IDC_STRUCTURE_ROWS:
      if (code == LBN_DBLCLK) open_current_row(dialog);
      else if (code == LBN_SETFOCUS && SendMessageA(rows_of(dialog), LB_GETCOUNT, 0, 0) == 0)
        SetFocus(GetDlgItem(dialog, IDC_STRUCTURE_TYPE));
      return TRUE;
    case IDOK:
      open_current_row(dialog);
      return TRUE;
    case IDCANCEL:
      focus_current_view();
      return TRUE;
    default:
      return FALSE;
  }
}

void on_activate(HWND dialog, WPARAM wparam) {
  if (LOWORD(wparam) == WA_INACTIVE) {
    release_active_modeless_dialog(dialog);
    return;
  }
  set_active_modeless_dialog(dialog);
}

void on_destroy(HWND dialog) {
  HWND bar = GetDlgItem(dialog, IDC_STRUCTURE_BAR);
  if (bar && g_list.bar_previous)
    SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_list.bar_previous));
  g_list.bar_previous = nullptr;
  if (g_list.bar_brush) DeleteObject(g_list.bar_brush);
  g_list.bar_brush = nullptr;
  set_tool_window(TOOL_STRUCTURE_LIST, nullptr);
  g_list.window = nullptr;
}

// --- The grey bar --------------------------------------------------------------------------

// The combo box's rectangle in the bar's client coordinates.
RECT type_box_rect(HWND bar) {
  RECT r{};
  HWND box = GetDlgItem(GetParent(bar), IDC_STRUCTURE_TYPE);
  if (!box) return r;
  GetWindowRect(box, &r);
  MapWindowPoints(nullptr, bar, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

LRESULT erase_bar(HWND bar, HDC dc) {
  RECT client{};
  GetClientRect(bar, &client);
  const RECT box = type_box_rect(bar);
  const int saved = SaveDC(dc);
  ExcludeClipRect(dc, box.left, box.top, box.right, box.bottom);
  HGDIOBJ old_brush = SelectObject(dc, g_list.bar_brush ? static_cast<HGDIOBJ>(g_list.bar_brush)
                                                        : GetSysColorBrush(COLOR_BTNFACE));
  Rectangle(dc, client.left, client.top, client.right, client.bottom);
  SelectObject(dc, old_brush);
  RestoreDC(dc, saved);
  return 1;
}

void line(HDC dc, COLORREF colour, std::initializer_list<POINT> points) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  bool first = true;
  for (const POINT& p : points) {
    if (first) MoveToEx(dc, p.x, p.y, nullptr);
    else LineTo(dc, p.x, p.y);
    first = false;
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

LRESULT paint_bar(HWND bar) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(bar, &ps);
  RECT r{};
  GetClientRect(bar, &r);
  // A raised edge: light at the left and top, shadow at the right and above the frame line.
  line(dc, GetSysColor(COLOR_BTNHIGHLIGHT), {{r.left, r.bottom - 2}, {r.left, r.top}, {r.right - 1, r.top}});
  line(dc, GetSysColor(COLOR_BTNSHADOW),
       {{r.left, r.bottom - 2}, {r.right - 1, r.bottom - 2}, {r.right - 1, r.top - 1}});
  line(dc, GetSysColor(COLOR_WINDOWFRAME), {{r.left, r.bottom - 1}, {r.right + 1, r.bottom - 1}});
  // The combo box lies on the bar: what the bar painted over it is painted again by it.
  const RECT box = type_box_rect(bar);
  RECT overlap{};
  if (IntersectRect(&overlap, &ps.rcPaint, &box)) {
    HWND combo = GetDlgItem(GetParent(bar), IDC_STRUCTURE_TYPE);
    MapWindowPoints(bar, combo, reinterpret_cast<POINT*>(&overlap), 2);
    InvalidateRect(combo, &overlap, FALSE);
  }
  EndPaint(bar, &ps);
  return 0;
}

}  // namespace

// --- Interface -------------------------------------------------------------------------------

HWND open_structure_list(HWND frame) {
  if (g_list.window) return g_list.window;
  HINSTANCE instance = static_cast<HINSTANCE>(view_host().instance);
  if (!instance) instance = GetModuleHandleA(nullptr);
  check_command(true);
  HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_STRUCTURE_LIST), frame,
                                   LEVELLISTDLGPROC, 0);
  if (!dialog) {
    check_command(false);
    return nullptr;
  }
  ShowWindow(dialog, SW_SHOWNA);
  update_states();
  return dialog;
}

HWND create_hidden_structure_list(HWND frame) {
  if (g_list.window) return g_list.window;
  HINSTANCE instance = static_cast<HINSTANCE>(view_host().instance);
  if (!instance) instance = GetModuleHandleA(nullptr);
  // Not shown, so the menu item stays unchecked: the user did not open it.
  return CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_STRUCTURE_LIST), frame,
                            LEVELLISTDLGPROC, 0);
}

void close_hidden_structure_list() {
  if (g_list.window && !IsWindowVisible(g_list.window)) close_structure_list();
}

HWND structure_list_window() { return g_list.window; }

void close_structure_list() {
  if (!g_list.window) return;
  DestroyWindow(g_list.window);
  check_command(false);
  update_states();
}

int structure_list_command(HWND frame) {
  if (g_list.window) {
    close_structure_list();
    return 1;
  }
  return open_structure_list(frame) ? 1 : 0;
}

void refresh_structure_list(HWND dialog, Construct* root, bool incremental) {
  HWND list = dialog ? rows_of(dialog) : nullptr;
  if (!list) return;
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  ListBoxRows rows(list);
  const StructureRefill refill = refill_structure_rows(&rows, root, listed_kind(), current_view, incremental);
  if (refill.changed) lay_out(dialog, shown_rows(list));
  SetCursor(previous);
  if (refill.changed) {
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
  }
}

int print_structure_list(HWND owner, bool with_header, unsigned start_page) {
  if (!g_list.window) return 0;
  ListBoxRows rows(rows_of(g_list.window));
  return print_structure_list_rows(owner, &rows, with_header, start_page, settings.levellist_type);
}

void refresh_structure_list_selection() {
  if (!g_list.window || settings.levellist_type == LEVELLIST_SEGMENTS) return;
  refresh_structure_list(g_list.window, diagram_root(), true);
}

}  // namespace zent

extern "C" INT_PTR CALLBACK LEVELLISTDLGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  using namespace zent;
  const ViewHost& host = view_host();
  if (host.window_message)
    if (std::intptr_t answer = host.window_message(dialog, message, wparam, lparam, kStructureListHelpId))
      return static_cast<INT_PTR>(answer);
  // A list made hidden for printing leaves the focus where it is (in the Print dialog).
  if (tool_window_common_message(dialog, message, wparam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      return on_init_dialog(dialog);
    case kCtl3dSubclassQuery:
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
      return TRUE;
    case WM_SIZE:
      lay_out(dialog, 0);
      note_window_rect(dialog);
      return TRUE;
    case WM_MOVE:
      note_window_rect(dialog);
      return TRUE;
    case WM_COMMAND:
      return on_command(dialog, wparam);
    case WM_ACTIVATE:
      // The dialog manager goes on with it: it gives the focus to the list (WM_SETFOCUS).
      on_activate(dialog, wparam);
      return FALSE;
    case WM_SETFOCUS:
      SetFocus(rows_of(dialog));
      return TRUE;
    case WM_CLOSE:
      close_structure_list();
      return TRUE;
    case WM_DESTROY:
      on_destroy(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

extern "C" LRESULT CALLBACK LEVELLISTGRAYBARPROC(HWND bar, UINT message, WPARAM wparam, LPARAM lparam) {
  using namespace zent;
  switch (message) {
    case WM_ERASEBKGND:
      return erase_bar(bar, reinterpret_cast<HDC>(wparam));
    case WM_PAINT:
      return paint_bar(bar);
    case WM_ENABLE:
      return 0;
    default:
      return g_list.bar_previous ? CallWindowProcA(g_list.bar_previous, bar, message, wparam, lparam)
                                 : DefWindowProcA(bar, message, wparam, lparam);
  }
}
