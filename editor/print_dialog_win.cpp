// The Print dialog on Win32: dialog 527, its preview list of page counts, and opening a
// listed segment. The procedure moves values between the controls and a PrintDialogValues;
// the rules are those of editor/print_dialog.cpp.
#include <windows.h>

#include "editor/print_dialog_win.h"

#include <string>

#include "core/formats/segment_bodies.h"
#include "core/platform/message_box.h"
#include "core/platform/texts.h"
#include "core/settings/font_spec.h"
#include "core/settings/settings.h"
#include "editor/overview_win.h"
#include "editor/print_dialog.h"
#include "editor/print_job.h"
#include "editor/resources/print_dialog_ids.h"
#include "editor/resources/structure_list_ids.h"
#include "editor/structure_list.h"
#include "editor/structure_list_win.h"
#include "editor/view.h"
#include "editor/view_commands.h"
#include "editor/view_commands_win.h"
#include "editor/view_host.h"
#include "editor/view_win.h"
#include "render/layout.h"
#include "render/output_device.h"
#include "render/printer_win.h"
#include "render/representation_dialog_win.h"

namespace zent {

namespace {

// What the running dialog keeps besides its controls.
struct DialogState {
  HWND dialog = nullptr;
  RECT narrow{};              // the window rectangle at WM_INITDIALOG
  std::string view_row;       // the row text View asked to open after the dialog
  bool view_requested = false;
  bool initialising = false;  // the fields' notifications while WM_INITDIALOG fills them
};
DialogState g_state;

constexpr int kAreaRadios[] = {IDC_PRINT_AREA_CURRENT, IDC_PRINT_AREA_SELECTED, IDC_PRINT_AREA_DIAGRAM,
                               IDC_PRINT_AREA_LIST};
constexpr int kPreviewControls[] = {IDC_PRINT_LIST_LABEL, IDC_PRINT_FILTER_LABEL, IDC_PRINT_LIST,
                                    IDC_PRINT_FILTER};

HWND frame_window() { return static_cast<HWND>(view_host().frame_window); }
bool frame_visible() { return frame_window() && IsWindowVisible(frame_window()); }
int printer_font_tenths() { return printer_font.point_size; }
HWND item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
bool is_checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void set_checked(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

std::string field_text(HWND dialog, int id) {
  char buffer[32] = {};
  GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
  return buffer;
}

// --- Controls and the record ---------------------------------------------------------------

PrintDialogValues read_controls(HWND dialog) {
  PrintDialogValues v;
  for (int radio : kAreaRadios)
    if (is_checked(dialog, radio)) v.area = radio;
  v.lower_segments = is_checked(dialog, IDC_PRINT_LOWER_SEGMENTS);
  v.page_header = is_checked(dialog, IDC_PRINT_PAGE_HEADER);
  v.fit_into_page = is_checked(dialog, IDC_PRINT_FIT_INTO_PAGE);
  v.save_space = is_checked(dialog, IDC_PRINT_SAVE_SPACE);
  v.start_page = field_text(dialog, IDC_PRINT_START_PAGE);
  v.min_font = field_text(dialog, IDC_PRINT_MIN_FONT);
  v.max_depth = field_text(dialog, IDC_PRINT_MAX_DEPTH);
  const LRESULT filter = SendDlgItemMessageA(dialog, IDC_PRINT_FILTER, CB_GETCURSEL, 0, 0);
  v.filter = filter == CB_ERR ? -1 : static_cast<int>(filter);
  return v;
}

void write_checks(HWND dialog, const PrintDialogValues& v) {
  for (int radio : kAreaRadios) set_checked(dialog, radio, v.area == radio);
  set_checked(dialog, IDC_PRINT_LOWER_SEGMENTS, v.lower_segments);
  set_checked(dialog, IDC_PRINT_PAGE_HEADER, v.page_header);
  set_checked(dialog, IDC_PRINT_FIT_INTO_PAGE, v.fit_into_page);
  set_checked(dialog, IDC_PRINT_SAVE_SPACE, v.save_space);
}

void enable(HWND dialog, int id, bool on) {
  HWND control = item(dialog, id);
  if (control && (IsWindowEnabled(control) != FALSE) != on) EnableWindow(control, on ? TRUE : FALSE);
}

// The control of the dialog that has the focus, or 0.
int focused_control(HWND dialog) {
  HWND focus = GetFocus();
  return focus && IsChild(dialog, focus) ? GetDlgCtrlID(focus) : 0;
}

// --- The facts of the program -------------------------------------------------------------

bool has_lower_segments() {
  Construct* root = diagram_root();
  Construct* body = root ? segment_body(root) : nullptr;
  return body && find_kind_in_segment(body, nullptr, KIND_SEGMENT) != 0;
}

// The Structure list's rows, made hidden when the list is not open.
bool structure_list_empty() {
  HWND list = structure_list_window();
  if (!list) list = create_hidden_structure_list(frame_window());
  if (!list) return true;
  return SendDlgItemMessageA(list, IDC_STRUCTURE_ROWS, LB_GETCOUNT, 0, 0) <= 0;
}

// No shown segment, or one 0x7FFF or more wide or high laid out for the printer.
bool shown_segment_too_large(void*) {
  Construct* shown = current_view ? current_view->shown_segment : nullptr;
  if (!shown) return true;
  // The layout opens a printer measurer itself only when the printer layout is stale,
  // so a keystroke in the dialog costs no printer context once the segment is laid out.
  OutputScope scope(DEVICE_PRINTER);
  layout_segment(nullptr, shown, shown);
  const SegmentInfo* info = segment_info(shown);
  if (!info) return true;
  const Extent total = info->geometry[DEVICE_PRINTER].total;
  return total.w >= kWorksheetLimit || total.h >= kWorksheetLimit;
}

// --- The rules applied ----------------------------------------------------------------------

void update_dialog(HWND dialog) {
  PrintDialogValues v = read_controls(dialog);
  PrintDialogFacts facts;
  facts.has_selection = current_view && current_view->selection_first;
  facts.list_type = settings.levellist_type;
  if (facts.list_type != LEVELLIST_SEGMENTS) facts.structure_list_empty = structure_list_empty();
  facts.has_lower_segments = has_lower_segments();
  facts.segment_too_large = shown_segment_too_large;
  facts.preview_visible = IsWindowVisible(item(dialog, IDC_PRINT_LIST)) != FALSE;
  const PrintDialogEnabling e = update_print_dialog(&v, facts, printer_font_tenths());
  write_checks(dialog, v);
  enable(dialog, IDC_PRINT_AREA_CURRENT, e.area_current);
  enable(dialog, IDC_PRINT_AREA_SELECTED, e.area_selected);
  enable(dialog, IDC_PRINT_AREA_DIAGRAM, true);
  enable(dialog, IDC_PRINT_AREA_LIST, e.area_list);
  enable(dialog, IDC_PRINT_LOWER_SEGMENTS, e.lower_segments);
  enable(dialog, IDC_PRINT_PAGE_HEADER, true);
  enable(dialog, IDC_PRINT_FIT_INTO_PAGE, e.fit_into_page);
  enable(dialog, IDC_PRINT_SAVE_SPACE, e.save_space);
  enable(dialog, IDC_PRINT_PREVIEW, e.preview);
  enable(dialog, IDC_PRINT_START_PAGE_LABEL, e.start_page);
  enable(dialog, IDC_PRINT_START_PAGE, e.start_page);
  enable(dialog, IDC_PRINT_MIN_FONT_LABEL, e.min_font);
  enable(dialog, IDC_PRINT_MIN_FONT, e.min_font);
  enable(dialog, IDC_PRINT_MAX_DEPTH_LABEL, e.max_depth);
  enable(dialog, IDC_PRINT_MAX_DEPTH, e.max_depth);
  if (e.focus) SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(dialog, e.focus)), TRUE);
  // Ok follows the number fields in use; enabling it again keeps the focus where it is.
  const int focus = focused_control(dialog);
  enable_dialog_control(dialog, IDOK, focus ? focus : IDOK, e.ok);
}

// --- The preview list ----------------------------------------------------------------------

void fill_list(HWND dialog) {
  HWND list = item(dialog, IDC_PRINT_LIST);
  if (!list || !IsWindowVisible(list)) return;
  // The count runs with the dialog's values in place of the settings.
  const PrintSettings saved = print_settings;
  const PrintDialogValues values = read_controls(dialog);
  read_print_dialog(values, &print_settings, false, printer_font_tenths());
  {
    OutputScope scope(DEVICE_PRINTER, OUTPUT_COUNT_PAGES_DIALOG);
    HDC ic = create_printer_ic(frame_window() ? frame_window() : dialog);
    if (ic) {
      HCURSOR previous = SetCursor(static_cast<HCURSOR>(busy_cursor()));
      ListBoxRows rows(list);
      PreviewListTarget target;
      target.rows = &rows;
      target.filter = values.filter;
      rows.set_redraw(false);
      set_preview_list_target(&target);
      print_selected_area(static_cast<void*>(ic));
      set_preview_list_target(nullptr);
      end_preview_count(&target);
      rows.set_redraw(true);
      if (target.changed) {
        fit_listbox_extent(list, 0);
        InvalidateRect(list, nullptr, TRUE);
        UpdateWindow(list);
      }
      release_printer_dc(ic);
      SetCursor(previous);
    }
  }
  print_settings = saved;
  // Button 4 follows the selection, which the refill may have dropped.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PRINT_LIST, LBN_SELCANCEL), reinterpret_cast<LPARAM>(list));
}

void refill(HWND dialog) {
  fill_print_preview_list(dialog);
  update_dialog(dialog);
}

// --- Messages --------------------------------------------------------------------------------

BOOL on_init_dialog(HWND dialog) {
  g_state.dialog = dialog;
  g_state.view_requested = false;
  g_state.view_row.clear();
  g_state.initialising = true;
  show_print_preview_list(dialog, false, true);
  const PrintDialogValues v = initial_print_dialog_values(&print_settings, printer_font_tenths());
  SetDlgItemTextA(dialog, IDC_PRINT_START_PAGE, v.start_page.c_str());
  SendDlgItemMessageA(dialog, IDC_PRINT_START_PAGE, EM_LIMITTEXT, kStartPageLimit, 0);
  SetDlgItemTextA(dialog, IDC_PRINT_MIN_FONT, v.min_font.c_str());
  SendDlgItemMessageA(dialog, IDC_PRINT_MIN_FONT, EM_LIMITTEXT, kMinFontLimit, 0);
  SetDlgItemTextA(dialog, IDC_PRINT_MAX_DEPTH, v.max_depth.c_str());
  SendDlgItemMessageA(dialog, IDC_PRINT_MAX_DEPTH, EM_LIMITTEXT, kMaxDepthLimit, 0);
  write_checks(dialog, v);
  g_state.initialising = false;
  if (const int focus = initial_print_dialog_focus(v)) SetFocus(item(dialog, focus));
  update_dialog(dialog);
  return FALSE;  // the focus was set here
}

void toggle(HWND dialog, int id) { set_checked(dialog, id, !is_checked(dialog, id)); }

void check_radio(HWND dialog, int id) {
  CheckRadioButton(dialog, IDC_PRINT_AREA_CURRENT, IDC_PRINT_AREA_LIST, id);
}

// The Page preview and the page count with the page header as `header` for one immediate
// repaint; the setting is put back afterwards.
void repaint_preview_with_header(bool header) {
  HWND preview = page_preview_window();
  if (!preview) return;
  const std::int16_t stored = print_settings.PrtPageHeader;
  print_settings.PrtPageHeader = header ? 1 : 0;
  const ViewHost& host = view_host();
  if (host.invalidate_tool_windows) host.invalidate_tool_windows(diagram_root());
  else InvalidateRect(preview, nullptr, TRUE);
  UpdateWindow(preview);
  print_settings.PrtPageHeader = stored;
}

void on_ok(HWND dialog) {
  const PrintDialogValues v = read_controls(dialog);
  // The enabled fields are the ones checked: the user cannot mend a disabled one.
  PrintDialogEnabling e;
  e.start_page = IsWindowEnabled(item(dialog, IDC_PRINT_START_PAGE)) != FALSE;
  e.min_font = IsWindowEnabled(item(dialog, IDC_PRINT_MIN_FONT)) != FALSE;
  e.max_depth = IsWindowEnabled(item(dialog, IDC_PRINT_MAX_DEPTH)) != FALSE;
  // Every value is checked before any is stored, so a refused field changes nothing.
  PrintSettings edited = print_settings;
  const PrintDialogRead r = read_print_dialog(v, &edited, true, printer_font_tenths(), &e);
  if (!r.ok) {
    MessageBeep(0);
    HWND field = item(dialog, r.invalid_control);
    SendMessageA(field, EM_SETSEL, 0, -1);
    SetFocus(field);
    return;
  }
  print_settings = edited;
  EndDialog(dialog, 1);
}

void on_cancel(HWND dialog) {
  // The preview shown with the header check box changed is painted again as it is stored.
  if (is_checked(dialog, IDC_PRINT_PAGE_HEADER) != (print_settings.PrtPageHeader != 0)) {
    HWND preview = page_preview_window();
    const ViewHost& host = view_host();
    if (host.invalidate_tool_windows) host.invalidate_tool_windows(diagram_root());
    else if (preview) InvalidateRect(preview, nullptr, TRUE);
  }
  EndDialog(dialog, 0);
}

void on_preview(HWND dialog) {
  show_print_preview_list(dialog, true, false);
  const int filter = print_settings.PrtPreviewList >= 0 && print_settings.PrtPreviewList <= 2
                         ? print_settings.PrtPreviewList
                         : 0;
  HWND combo = item(dialog, IDC_PRINT_FILTER);
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(filter), 0);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PRINT_FILTER, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  PostMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(dialog, IDOK)), TRUE);
  update_dialog(dialog);
}

void on_number_field(HWND dialog, int id, int code) {
  // Ok follows the fields as they are typed; update_dialog applies it.
  if (code == EN_KILLFOCUS) {
    if (id == IDC_PRINT_MIN_FONT) {
      refill(dialog);
      return;
    }
    if (id == IDC_PRINT_MAX_DEPTH)
      PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PRINT_FILTER, CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(item(dialog, IDC_PRINT_FILTER)));
  }
  update_dialog(dialog);
}

BOOL on_list(HWND dialog, int code) {
  if ((code == LBN_SELCHANGE || code == LBN_SELCANCEL) && frame_visible()) {
    const bool selected = SendDlgItemMessageA(dialog, IDC_PRINT_LIST, LB_GETCURSEL, 0, 0) != LB_ERR;
    enable(dialog, IDC_PRINT_VIEW, selected);
    return TRUE;
  }
  if (code == LBN_DBLCLK) {
    capture_modifier_keys(false);
    view_listed_segment(dialog, IDC_PRINT_LIST);
  }
  update_dialog(dialog);
  return TRUE;
}

BOOL on_command(HWND dialog, WPARAM wparam) {
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  // Filling the fields reports their changes: the rules run once everything is set.
  if (g_state.initialising) return TRUE;
  switch (id) {
    case IDOK:
      on_ok(dialog);
      return TRUE;
    case IDCANCEL:
      on_cancel(dialog);
      return FALSE;
    case IDC_PRINT_PREVIEW:
      on_preview(dialog);
      return TRUE;
    case IDC_PRINT_VIEW:
      capture_modifier_keys(false);
      view_listed_segment(dialog, IDC_PRINT_LIST);
      update_dialog(dialog);
      return TRUE;
    case IDC_PRINT_AREA_CURRENT:
    case IDC_PRINT_AREA_SELECTED:
      check_radio(dialog, id);
      refill(dialog);
      return TRUE;
    case IDC_PRINT_AREA_DIAGRAM:
      check_radio(dialog, id);
      set_checked(dialog, IDC_PRINT_LOWER_SEGMENTS, true);
      refill(dialog);
      return TRUE;
    case IDC_PRINT_AREA_LIST:
      check_radio(dialog, id);
      show_print_preview_list(dialog, false, false);
      update_dialog(dialog);
      return TRUE;
    case IDC_PRINT_LOWER_SEGMENTS:
      toggle(dialog, id);
      // The entire diagram needs its lower segments: without them the current segment.
      if (!is_checked(dialog, id) && is_checked(dialog, IDC_PRINT_AREA_DIAGRAM))
        check_radio(dialog, IDC_PRINT_AREA_CURRENT);
      refill(dialog);
      return TRUE;
    case IDC_PRINT_PAGE_HEADER:
      toggle(dialog, id);
      repaint_preview_with_header(is_checked(dialog, id));
      refill(dialog);
      return TRUE;
    case IDC_PRINT_FIT_INTO_PAGE:
      toggle(dialog, id);
      refill(dialog);
      return TRUE;
    case IDC_PRINT_SAVE_SPACE:
      toggle(dialog, id);
      update_dialog(dialog);
      return TRUE;
    case IDC_PRINT_START_PAGE:
    case IDC_PRINT_MIN_FONT:
    case IDC_PRINT_MAX_DEPTH:
      on_number_field(dialog, id, code);
      return TRUE;
    case IDC_PRINT_FILTER:
      if (code == CBN_SELCHANGE) refill(dialog);
      else update_dialog(dialog);
      return TRUE;
    case IDC_PRINT_LIST:
      return on_list(dialog, code);
    default:
      return FALSE;
  }
}

}  // namespace

// --- Interface -------------------------------------------------------------------------------

void show_print_preview_list(HWND dialog, bool show, bool init) {
  enable(dialog, IDC_PRINT_PREVIEW, !show);
  if (init) GetWindowRect(dialog, &g_state.narrow);
  for (int id : kPreviewControls) {
    ShowWindow(item(dialog, id), show ? SW_SHOW : SW_HIDE);
    enable(dialog, id, show);
  }
  ShowWindow(item(dialog, IDC_PRINT_VIEW), show && frame_visible() ? SW_SHOW : SW_HIDE);
  enable(dialog, IDC_PRINT_VIEW, false);
  if (!(init && !show)) {
    const RECT& n = g_state.narrow;
    int width = n.right - n.left;
    if (show) {
      // The client area reaches the marker; the frame's right border goes beyond it.
      RECT marker{}, window{}, client{};
      GetWindowRect(item(dialog, IDC_PRINT_WIDE_MARKER), &marker);
      GetWindowRect(dialog, &window);
      GetClientRect(dialog, &client);
      MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
      width = marker.right - window.left + (window.right - client.right);
    }
    MoveWindow(dialog, n.left, n.top, width, n.bottom - n.top, TRUE);
  }
  if (init) {
    HWND combo = item(dialog, IDC_PRINT_FILTER);
    for (unsigned id : {TEXT_PREVIEW_TOO_WIDE, TEXT_PREVIEW_TOO_HIGH, TEXT_PREVIEW_TOO_WIDE_OR_HIGH})
      SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text(id).c_str()));
  }
}

void fill_print_preview_list(HWND dialog) { fill_list(dialog); }

void view_listed_segment(HWND dialog, int list_id) {
  if (!frame_visible()) return;
  HWND list = item(dialog, list_id);
  const LRESULT row = SendMessageA(list, LB_GETCURSEL, 0, 0);
  if (row == LB_ERR) return;
  ListBoxRows rows(list);
  char row_text[kStructureRowSize];
  rows.text(static_cast<int>(row), row_text, sizeof row_text);
  // The dialog's values become the print settings, checked or not.
  read_print_dialog(read_controls(dialog), &print_settings, false, printer_font_tenths());
  g_state.view_row = row_text_after_prefix(row_text, rows.item_data(static_cast<int>(row)));
  g_state.view_requested = true;
  EndDialog(dialog, 0);
}

int run_print_dialog(HWND owner) {
  const INT_PTR result = run_render_dialog(owner, IDD_PRINT_DIALOG, PRINT_PROC, 0, 0);
  g_state.dialog = nullptr;
  set_preview_list_target(nullptr);
  if (result == 1) return 1;
  // A Structure list made only for the dialog goes with it; printing closes it after the job.
  close_hidden_structure_list();
  if (g_state.view_requested) {
    g_state.view_requested = false;
    // Opened once the dialog is gone, so the new window is not made under a modal dialog.
    open_structure_list_item(view_host().frame_window, g_state.view_row.c_str(), 0, KIND_SEGMENT, true);
  }
  return 0;
}

}  // namespace zent

extern "C" INT_PTR CALLBACK PRINT_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  using namespace zent;
  switch (message) {
    case WM_INITDIALOG:
      return on_init_dialog(dialog);
    case WM_COMMAND:
      return on_command(dialog, wparam);
    default:
      return FALSE;
  }
}
