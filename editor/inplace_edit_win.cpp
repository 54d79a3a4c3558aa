// The in-place editor on Win32: field 71 over the selected construct, its handler, growth
// on device 3, the hatched frame, the mouse while it runs and the text-edit commands.
#include <windows.h>

#include "editor/inplace_edit_win.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/model/pool.h"
#include "core/model/work_buffers.h"
#include "core/platform/codepage.h"
#include "core/platform/message_box.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/settings/font_spec.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/edit_positions_win.h"
#include "editor/mouse_modes.h"
#include "editor/selected_text_win.h"
#include "editor/selection.h"
#include "editor/text_edit.h"
#include "editor/text_edit_win.h"
#include "editor/undo.h"
#include "editor/view_host.h"
#include "editor/view_win.h"
#include "render/colors.h"
#include "render/gdi_canvas.h"
#include "render/layout.h"
#include "render/output_device.h"

namespace zent {

namespace {

// Commands the handler understands besides those of the field.
constexpr WORD kCommit = IDOK;
constexpr WORD kCancel = IDCANCEL;
constexpr WORD kCapitalizeChanged = 52;
// The empty prompt of the status line while a text is edited in place.
constexpr unsigned kEditPromptId = 10142;
constexpr unsigned kPositionPromptId = 10143;            // "Line: %s, Column: %s"
constexpr unsigned kPositionWithSourcePromptId = 10144;  // "..., Source line: %s"

HWND as_hwnd(WindowRef w) { return static_cast<HWND>(w); }
WindowRef as_ref(HWND w) { return static_cast<WindowRef>(w); }

// The running edit. At most one exists.
struct InplaceState {
  HWND field = nullptr;
  HWND window = nullptr;        // the diagram window holding the field
  ViewWindow* view = nullptr;
  TextEditOptions options{};
  int text_limit = kEditTextLimit;
  std::int32_t text_offset = 0;
  std::int32_t width_reserve = 8;
  std::int32_t height_reserve = 1;
  OutputDevice saved_device = DEVICE_SCREEN;
  int caret_tracker = -1;
  unsigned source_line = 0;
  bool initialising = false;
  bool ended = false;
  ViewPair saved_origin{0, 0};  // the scroll position before the edit, for Cancel
};

InplaceState g_edit;
// The COBOL character-set option: starts on and is not stored.
std::uint16_t g_cobol_option = 1;
ExternalEditorHook g_external_editor = nullptr;
InplaceEditHost g_host;
// Allocations the next commit may still make before one fails (tests); negative: none.
int g_commit_failure_after = -1;

int default_editor() { return editor_settings ? editor_settings->default_editor : 0; }

Construct* edited_first() { return g_edit.view ? g_edit.view->selection_first : nullptr; }
Construct* edited_range_last(const ViewWindow* view) {
  if (!view) return nullptr;
  return view->selection_last ? view->selection_last : view->selection_first;
}
Construct* edited_last() { return edited_range_last(g_edit.view); }

OutputDevice layout_device() {
  return static_cast<OutputDevice>(inplace_device_for_window(as_ref(g_edit.window)));
}

// The rectangle of the edited range in diagram coordinates on the device it is laid out
// for; kNoRect when it cannot be found.
Rect edited_rect(HDC dc) {
  ViewWindow* view = g_edit.view;
  if (!view || !view->shown_segment || !edited_first()) return kNoRect;
  OutputScope scope(layout_device(), OUTPUT_WINDOW);
  GdiCanvas canvas(dc);
  Point at = get_construct_position(&canvas, view->shown_segment, edited_first());
  if (at.x < 0 && at.y < 0) return kNoRect;
  return set_range_rect(view->shown_segment, edited_first(), edited_last(), at.x, at.y);
}

// The same in client coordinates of the diagram window.
Rect edited_client_rect() {
  ViewWindow* view = g_edit.view;
  if (!view || !g_edit.window) return kNoRect;
  HDC dc = get_view_dc(g_edit.window);
  if (!dc) return kNoRect;
  Rect r = edited_rect(dc);
  release_view_dc(g_edit.window, dc);
  if (!is_rect_set(r)) return r;
  r.left -= view->window_org.x;
  r.right -= view->window_org.x;
  r.top -= view->window_org.y;
  r.bottom -= view->window_org.y;
  return r;
}

// The field's rectangle: the edit extent at the construct's place, its top-left corner moved
// in by one pixel each way.
RECT field_rect(const Rect& client) {
  const Extent e = get_inplace_edit_extent();
  RECT r{client.left + 1, client.top + 1, client.left + e.w, client.top + e.h};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

RECT widened(const Rect& r) {
  return RECT{r.left - GetSystemMetrics(SM_CXFRAME), r.top - GetSystemMetrics(SM_CYFRAME),
              r.right + GetSystemMetrics(SM_CXFRAME), r.bottom + GetSystemMetrics(SM_CYFRAME)};
}

// The hatched bands around `inner` (any coordinates the DC maps).
void draw_edit_frame(HDC dc, const Rect& inner) {
  if (!is_rect_set(inner)) return;
  const RECT outer = widened(inner);
  HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, RGB(255, 255, 255));
  if (!hatch) return;
  const Color back = color_scheme.colors[COLOR_EDIT_FRAME];
  COLORREF old_back = SetBkColor(dc, RGB(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF));
  int old_mode = SetBkMode(dc, OPAQUE);
  const RECT bands[] = {
      {outer.left, outer.top, outer.right, inner.top},
      {outer.left, inner.bottom, outer.right, outer.bottom},
      {outer.left, inner.top, inner.left, inner.bottom},
      {inner.right, inner.top, outer.right, inner.bottom},
  };
  for (const RECT& band : bands)
    if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, hatch);
  SetBkMode(dc, old_mode);
  SetBkColor(dc, old_back);
  DeleteObject(hatch);
}

void erase_edit_frame() {
  Rect r = edited_client_rect();
  if (!is_rect_set(r)) return;
  RECT outer = widened(r);
  InvalidateRect(g_edit.window, &outer, TRUE);
}

void show_status(const char* text) {
  if (g_host.show_status_text) g_host.show_status_text(text);
}

// --- Field helpers ---------------------------------------------------------------------------

int field_text_length() {
  return g_edit.field ? static_cast<int>(GetWindowTextLengthA(g_edit.field)) : 0;
}

bool clipboard_has_text() {
  return IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_OEMTEXT);
}

void refresh_edit_buttons() {
  if (!g_edit.field) return;
  DWORD start = 0, end = 0;
  SendMessageA(g_edit.field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EditButtonsInput in{};
  in.clipboard_has_text = clipboard_has_text();
  in.text_length = field_text_length();
  in.selection_start = static_cast<std::int32_t>(start);
  in.selection_end = static_cast<std::int32_t>(end);
  in.caret_in_word = is_in_word_at(g_edit.field, static_cast<int>(end));
  in.help_files_configured = g_host.help_files_configured && g_host.help_files_configured();
  in.can_undo = SendMessageA(g_edit.field, EM_CANUNDO, 0, 0) != 0;
  update_edit_control_buttons(in);
}

void set_format_rect() {
  if (!g_edit.field) return;
  RECT screen{0, 0, 0, 0};
  GetWindowRect(g_edit.field, &screen);
  OutputScope scope(layout_device(), OUTPUT_WINDOW);
  EditRect r = inplace_format_rect(draw_metrics.text_inset[output_device], g_edit.text_offset,
                                   screen.left, screen.top);
  RECT format{r.left, r.top, r.right, r.bottom};
  SendMessageA(g_edit.field, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
}

// Moves the field onto the edited construct as it is laid out now.
void place_field() {
  if (!g_edit.field) return;
  Rect client = edited_client_rect();
  if (!is_rect_set(client)) return;
  RECT r = field_rect(client);
  MoveWindow(g_edit.field, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  set_format_rect();
}

// The caret of the field in the diagram window's client area.
POINT field_caret_point() {
  POINT p{0, 0};
  DWORD start = 0, end = 0;
  SendMessageA(g_edit.field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const int caret = caret_of_edit_selection(static_cast<int>(start), static_cast<int>(end),
                                            &g_edit.caret_tracker);
  LRESULT at = SendMessageA(g_edit.field, EM_POSFROMCHAR, static_cast<WPARAM>(caret), 0);
  if (at != -1) {
    p.x = static_cast<short>(LOWORD(at));
    p.y = static_cast<short>(HIWORD(at));
  } else if (caret > 0) {
    // At the very end EDIT answers -1: the point behind the last character.
    at = SendMessageA(g_edit.field, EM_POSFROMCHAR, static_cast<WPARAM>(caret - 1), 0);
    if (at != -1) {
      p.x = static_cast<short>(LOWORD(at)) + draw_metrics.text_metrics[DEVICE_SCREEN].tmAveCharWidth;
      p.y = static_cast<short>(HIWORD(at));
    }
  }
  MapWindowPoints(g_edit.field, g_edit.window, &p, 1);
  return p;
}

// Scrolls the diagram window so that the field's caret stays visible.
void keep_caret_visible() {
  if (!g_edit.field || !g_edit.view) return;
  POINT p = field_caret_point();
  RECT client{0, 0, 0, 0};
  GetClientRect(g_edit.window, &client);
  const int ave = std::max<int>(draw_metrics.text_metrics[DEVICE_SCREEN].tmAveCharWidth, 1);
  const int line = std::max<int>(draw_metrics.text_metrics[DEVICE_SCREEN].tmHeight, 1);
  std::int32_t dx = 0, dy = 0;
  if (p.x < 0) dx = p.x - ave;
  else if (p.x + ave > client.right) dx = p.x + 2 * ave - client.right;
  if (p.y < 0) dy = p.y - line;
  else if (p.y + line > client.bottom) dy = p.y + 2 * line - client.bottom;
  if (!dx && !dy) return;
  if (scroll_view_by(as_ref(g_edit.window), g_edit.view, dx, dy)) {
    SetScrollPos(g_edit.window, SB_HORZ, g_edit.view->window_org.x, TRUE);
    SetScrollPos(g_edit.window, SB_VERT, g_edit.view->window_org.y, TRUE);
    place_field();
  }
}

void show_position() {
  if (!g_edit.field || GetFocus() != g_edit.field || !edit_position_display_on()) return;
  const EditPositionNumbers n =
      edit_field_position(g_edit.field, &g_edit.caret_tracker, g_edit.options.column_base, g_edit.source_line);
  char numbers[3][16];
  std::snprintf(numbers[0], sizeof numbers[0], "%ld", n.line);
  std::snprintf(numbers[1], sizeof numbers[1], "%ld", n.column);
  std::snprintf(numbers[2], sizeof numbers[2], "%ld", n.source_line);
  const std::string format = text(g_edit.source_line ? kPositionWithSourcePromptId : kPositionPromptId);
  char out[160];
  std::snprintf(out, sizeof out, format.c_str(), numbers[0], numbers[1], numbers[2]);
  show_status(out);
}

// --- Growth ------------------------------------------------------------------------------------

Extent measure_field_text(HWND field, OutputDevice device) {
  const int lines = std::max<int>(static_cast<int>(SendMessageA(field, EM_GETLINECOUNT, 0, 0)), 1);
  HDC dc = GetDC(field);
  HGDIOBJ old = nullptr;
  if (auto font = reinterpret_cast<HFONT>(SendMessageA(field, WM_GETFONT, 0, 0)))
    old = SelectObject(dc, font);
  LONG widest = 0;
  for (int i = 0; i < lines; ++i) {
    int n = get_edit_line(field, i, text_work_buffer, static_cast<int>(kTextWorkBufferSize));
    SIZE size{0, 0};
    if (n > 0 && GetTextExtentPoint32A(dc, text_work_buffer, n, &size)) widest = std::max(widest, size.cx);
  }
  text_work_buffer[0] = '\0';
  if (old) SelectObject(dc, old);
  ReleaseDC(field, dc);
  OutputScope scope(device, OUTPUT_WINDOW);
  const std::int32_t width = widest + 2 * static_cast<std::int32_t>(draw_metrics.text_inset[device].w);
  const std::int32_t height = static_cast<std::uint16_t>(text_lines_height(lines));
  return Extent{static_cast<std::uint16_t>(std::min<std::int32_t>(width, kInplaceExtentLimit)),
                static_cast<std::uint16_t>(std::min<std::int32_t>(height, kInplaceExtentLimit))};
}

// Makes sure the edit device has its metrics (it shares the screen font).
void prepare_edit_device() {
  if (draw_metrics.bar_width[DEVICE_SCREEN_EDITING]) return;
  HDC dc = get_view_dc(g_edit.window);
  if (!dc) return;
  {
    OutputScope scope(DEVICE_SCREEN_EDITING, OUTPUT_WINDOW);
    GdiCanvas canvas(dc);
    compute_device_metrics(&canvas);
  }
  release_view_dc(g_edit.window, dc);
}

// --- The handler's parts -------------------------------------------------------------------------

void on_init(HWND window) {
  ViewWindow* view = g_edit.view;
  Construct* first = edited_first();
  inplace_edit_flag = 1;
  set_inplace_layout_changed(false);
  g_edit.text_offset = first ? get_text_y_offset(first, view->shown_segment) : 0;
  g_edit.saved_device = output_device;
  {
    HDC dc = get_view_dc(window);
    if (dc) {
      draw_edit_frame(dc, edited_rect(dc));
      release_view_dc(window, dc);
    }
  }
  set_toolbar_for_inplace_edit(false, default_editor());
  g_edit.initialising = true;
  g_edit.ended = false;
  if (!init_text_edit_options(first, &g_edit.options)) default_text_edit_options(&g_edit.options);
  if (screen_font.font) SendMessageA(g_edit.field, WM_SETFONT, reinterpret_cast<WPARAM>(screen_font.font), FALSE);
  // The font gave the field margins of its own: the text stands at the inset, where the
  // diagram draws it.
  SendMessageA(g_edit.field, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
  g_edit.text_limit = text_limit_for_options(g_edit.options);
  text_work_buffer[0] = '\0';
  if (first) join_range_texts(text_work_buffer, first, edited_last());
  const bool has_text = text_work_buffer[0] != '\0';
  if (has_text && is_oem_font(&screen_font)) ansi_to_oem(text_work_buffer, text_work_buffer);
  g_edit.width_reserve =
      edit_reserve_from_setting(read_profile_int_keyname(IDS_SECTION_SETTINGS, "EditRedimX", 8, settings_file_name));
  g_edit.height_reserve =
      edit_reserve_from_setting(read_profile_int_keyname(IDS_SECTION_SETTINGS, "EditRedimY", 1, settings_file_name));
  set_format_rect();
  SetWindowTextA(g_edit.field, text_work_buffer);
  text_work_buffer[0] = '\0';
  SendMessageA(g_edit.field, EM_LIMITTEXT, static_cast<WPARAM>(g_edit.text_limit), 0);
  // The choices start as the settings hold them; the field's case follows Capitalize.
  begin_inplace_toolbar_choices(settings.capitalize_text != 0, g_cobol_option != 0, overwrite_mode_on());
  show_overwrite_state(window);
  g_edit.source_line = first ? first->line : 0;
  if (g_host.push_prompt) g_host.push_prompt(kEditPromptId);
  subclass_editor_control(window, kInplaceFieldId, &g_edit.options);
  if (has_text && view)
    g_edit.caret_tracker = select_in_edit_control(view->caret, view->anchor, 0, kInplaceFieldId, window);
  g_edit.initialising = false;
  grow_inplace_edit(g_edit.field, true);
  SetFocus(g_edit.field);
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(kInplaceFieldId, EN_CHANGE), reinterpret_cast<LPARAM>(g_edit.field));
}

void on_close(HWND window) {
  if (g_edit.field) SendMessageA(g_edit.field, WM_SETFONT, 0, FALSE);
  restore_editor_control(window, kInplaceFieldId);
  set_toolbar_for_inplace_edit(true, default_editor());
  inplace_edit_flag = 0;
  g_edit.ended = true;
  ViewWindow* view = g_edit.view;
  if (view && view->shown_segment)
    if (SegmentInfo* info = segment_info(view->shown_segment)) info->font_ids[DEVICE_SCREEN_EDITING] = 0;
  if (inplace_edit_target().layout_changed) output_device = g_edit.saved_device;
  current_mouse_mode = MOUSE_MODE_NORMAL;
}

void on_destroy(HWND window) {
  if (g_host.pop_prompt) g_host.pop_prompt();
  HWND field = g_edit.field;
  if (field && GetFocus() == field) SetFocus(window);
  g_edit.field = nullptr;
  if (field) DestroyWindow(field);
  clear_inplace_edit_target();
  g_edit.view = nullptr;
  g_edit.window = nullptr;
}

void on_cancel(HWND window) {
  ViewWindow* view = g_edit.view;
  text_work_buffer[0] = '\0';
  abort_command_group(as_ref(window), view, current_undo_group);
  const bool grown = inplace_edit_target().layout_changed;
  on_close(window);
  if (grown) {
    set_inplace_layout_changed(false);
    if (view) {
      // The picture goes back to where it stood before the construct grew.
      view->window_org = g_edit.saved_origin;
      clamp_view_origin(view, nullptr);
      reset_highlight_rect(view, OUTPUT_WINDOW);
      reset_highlight_rect(view, OUTPUT_OVERVIEW);
      refresh_view(as_ref(window), view, REFRESH_FRAME);
    }
  } else {
    erase_edit_frame();
  }
  on_destroy(window);
}

// 0 committed, 1 failed (the field stays), 4 left to the caller, 5 unchanged.
int on_commit(HWND window) {
  if (!g_edit.field) return 0;
  read_inplace_commit_choices(g_edit.options.offer_capitalize != 0, g_edit.options.offer_cobol != 0,
                              &settings.capitalize_text, &g_cobol_option);
  ViewWindow* view = g_edit.view;
  if (g_commit_failure_after >= 0) {
    pool_fail_after(g_commit_failure_after);
    g_commit_failure_after = -1;
  }
  const int result = commit_edit_dialog_text(window, &g_edit.options, &g_edit.caret_tracker, g_edit.text_limit);
  pool_fail_after(-1);
  switch (result) {
    case EDIT_COMMIT_DONE:
      // The field goes before the windows are revalidated, so that they lay out for the
      // screen with the committed text.
      erase_edit_frame();
      on_close(window);
      set_inplace_layout_changed(false);
      on_destroy(window);
      end_command_group(as_ref(window), view);
      break;
    case EDIT_COMMIT_FAILED:
      // Memory ran out: the field keeps its text and the group stays open, so that nothing
      // typed is lost; the command that wanted the edit ended is dropped.
      break;
    case EDIT_COMMIT_LEFT_IN_BUFFER:
      g_edit.ended = true;
      break;
    default:
      on_cancel(window);
      if (view) reset_highlight_rect(view, OUTPUT_WINDOW);
      break;
  }
  return result;
}

void on_field_notification(HWND window, WORD code) {
  if (g_edit.ended || !g_edit.field) return;
  if (code == EN_CHANGE) {
    stop_click_timer(as_ref(window));
    refresh_edit_buttons();
    grow_inplace_edit(g_edit.field, false);
    keep_caret_visible();
  }
  if (code == EN_CHANGE || code == EN_SETFOCUS) show_position();
}

void on_select_all() {
  if (!g_edit.field) return;
  SendMessageA(g_edit.field, EM_SETSEL, 0, -1);
  g_edit.caret_tracker = 0;
  refresh_edit_buttons();
}

void on_capitalize_changed() {
  if (!g_edit.field) return;
  LONG_PTR style = GetWindowLongPtrA(g_edit.field, GWL_STYLE);
  if (is_toolbar_button_checked(INPLACE_CMD_CAPITALIZE))
    style |= ES_UPPERCASE;
  else
    style &= ~static_cast<LONG_PTR>(ES_UPPERCASE);
  SetWindowLongPtrA(g_edit.field, GWL_STYLE, style);
}

// --- Hooks -----------------------------------------------------------------------------------

// Mode 2: a press outside the field ends the edit with commit and is then replayed to the
// window in its normal mode.
std::intptr_t inplace_mouse(WindowRef window_ref, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  HWND window = as_hwnd(window_ref);
  if (message != WM_LBUTTONDOWN || GetCapture() == window) return 0;
  if (!end_inplace_edit()) return 0;
  if (ViewWindow* view = view_of_window(window)) {
    clear_view_selection(view);
    update_selection_highlight(window, nullptr, view);
  }
  SendMessageA(window, WM_LBUTTONDOWN, wparam, lparam);
  if (GetKeyState(VK_LBUTTON) >= 0) SendMessageA(window, WM_LBUTTONUP, wparam & ~MK_LBUTTON, lparam);
  return 0;
}

void field_resized(HWND field) {
  if (field == g_edit.field && !g_edit.initialising) set_format_rect();
}

void overwrite_shown(bool on) { set_toolbar_button_checked(INPLACE_CMD_OVERWRITE, on); }

// A field destroyed with its window (the window closed under the edit) leaves no edit
// behind: its state is dropped and the mode left, so that nothing sends to a dead field.
void forget_vanished_field() {
  if (!g_edit.field || IsWindow(g_edit.field)) return;
  if (g_host.pop_prompt) g_host.pop_prompt();
  if (inplace_edit_target().layout_changed) output_device = g_edit.saved_device;
  inplace_edit_flag = 0;
  g_edit = InplaceState{};
  clear_inplace_edit_target();
  set_toolbar_for_inplace_edit(true, default_editor());
  if (current_mouse_mode == MOUSE_MODE_INPLACE_EDIT) current_mouse_mode = MOUSE_MODE_NORMAL;
}

}  // namespace

// --- Entries -----------------------------------------------------------------------------------

HWND inplace_edit_window() {
  forget_vanished_field();
  return g_edit.field;
}

void set_inplace_edit_host(const InplaceEditHost& host) { g_host = host; }

void set_external_editor_hook(ExternalEditorHook hook) { g_external_editor = hook; }
bool external_editor_available() { return g_external_editor != nullptr; }

bool is_inplace_editing(HWND window) {
  return current_mouse_mode == MOUSE_MODE_INPLACE_EDIT && g_edit.field && IsWindow(g_edit.field) &&
         window && GetParent(g_edit.field) == window;
}

int grow_inplace_edit(HWND field, bool first_call) {
  if (!field || field != g_edit.field || !g_edit.view || !edited_first()) return 0;
  ViewWindow* view = g_edit.view;
  prepare_edit_device();
  const OutputDevice device = layout_device();
  InplaceGrowthInput in{};
  in.needed = measure_field_text(field, DEVICE_SCREEN_EDITING);
  in.edit = get_inplace_edit_extent();
  in.text_offset = g_edit.text_offset;
  in.construct = get_construct_extent_for(edited_first(), device, view->shown_segment);
  in.average_char_width = draw_metrics.text_metrics[DEVICE_SCREEN_EDITING].tmAveCharWidth;
  in.char_height = draw_metrics.text_metrics[DEVICE_SCREEN_EDITING].tmHeight;
  in.width_reserve = g_edit.width_reserve;
  in.height_reserve = g_edit.height_reserve;
  in.first_call = first_call;
  InplaceGrowth g = compute_inplace_growth(in);
  if (g.action == InplaceGrowthAction::none) return 0;
  g_edit.text_offset = g.text_offset;
  if (g.action == InplaceGrowthAction::caret_only) {
    set_format_rect();
    InvalidateRect(field, nullptr, TRUE);
    return 0;
  }
  set_inplace_edit_extent(g.edit);
  set_inplace_layout_changed(true);
  output_device = DEVICE_SCREEN_EDITING;
  refresh_view(as_ref(g_edit.window), view, REFRESH_LAYOUT_STALE | REFRESH_REVEAL | REFRESH_FRAME);
  // The layout may have given the construct more (its column's width): that is the
  // extent from now on.
  Extent laid = get_construct_extent_for(edited_first(), DEVICE_SCREEN_EDITING, view->shown_segment);
  if (laid.w && laid.h && laid.w < kExtentOverflow && laid.h < kExtentOverflow)
    set_inplace_edit_extent(Extent{std::max(laid.w, g.edit.w), std::max(laid.h, g.edit.h)});
  place_field();
  InvalidateRect(field, nullptr, TRUE);
  return 1;
}

void paint_inplace_edit_frame(HWND window, HDC dc) {
  if (!is_inplace_editing(window) || !dc) return;
  draw_edit_frame(dc, edited_rect(dc));
}

void inplace_window_resized(HWND window) {
  if (!is_inplace_editing(window)) return;
  place_field();
  keep_caret_visible();
}

bool inplace_window_focused(HWND window) {
  if (!is_inplace_editing(window)) return false;
  SetFocus(g_edit.field);
  return true;
}

void forward_char_to_inplace_edit(HWND window, WPARAM ch, LPARAM lparam) {
  if (is_inplace_editing(window)) SendMessageA(g_edit.field, WM_CHAR, ch, lparam);
}

LRESULT inplace_edit_proc(HWND window, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: on_init(window); return TRUE;
    case WM_COMMAND:
      if (!g_edit.field || window != g_edit.window) return 0;
      switch (LOWORD(wparam)) {
        case kInplaceFieldId: on_field_notification(window, HIWORD(wparam)); return 0;
        case kCommit: return on_commit(window);
        case kCancel: on_cancel(window); return 0;
        case kCapitalizeChanged: on_capitalize_changed(); return 0;
        case INPLACE_CMD_SELECT_ALL: on_select_all(); return 0;
        default: return 0;
      }
    default: return 0;
  }
}

bool end_inplace_edit() {
  forget_vanished_field();
  if (!g_edit.field) {
    if (current_mouse_mode == MOUSE_MODE_INPLACE_EDIT) current_mouse_mode = MOUSE_MODE_NORMAL;
    return true;
  }
  if (g_edit.ended) return true;
  inplace_edit_proc(g_edit.window, WM_COMMAND, MAKEWPARAM(kCommit, 0), 0);
  if (!g_edit.field || g_edit.ended) return true;
  // The field and its text stay; the user learns why whichever way the edit was to end.
  if (g_host.report_out_of_memory) g_host.report_out_of_memory();
  return false;
}

int begin_text_edit(HWND owner, ViewWindow* view, bool in_place) {
  if (!view || !view->selection_first) return 0;
  forget_vanished_field();
  if (!in_place || g_edit.field || !view->window) return run_text_editor_window(owner, view);
  HWND window = as_hwnd(view->window);
  g_edit = InplaceState{};
  g_edit.view = view;
  g_edit.window = window;
  g_edit.saved_origin = view->window_org;
  current_mouse_mode = MOUSE_MODE_INPLACE_EDIT;
  if (view->caret_shown) {
    HideCaret(window);
    view->caret_shown = 0;
  }
  // The edit extent: the first construct's width by the range's height, as laid out now.
  Rect rect = kNoRect;
  if (HDC dc = get_view_dc(window)) {
    OutputScope scope(DEVICE_SCREEN, OUTPUT_WINDOW);
    GdiCanvas canvas(dc);
    Point at = get_construct_position(&canvas, view->shown_segment, view->selection_first);
    if (at.x >= 0 || at.y >= 0)
      rect = set_range_rect(view->shown_segment, view->selection_first, edited_last(), at.x, at.y);
    release_view_dc(window, dc);
  }
  if (!is_rect_set(rect)) {
    current_mouse_mode = MOUSE_MODE_NORMAL;
    g_edit = InplaceState{};
    return run_text_editor_window(owner, view);
  }
  set_inplace_edit_target(as_ref(window), view->selection_first, edited_last(),
                          Extent{static_cast<std::uint16_t>(std::clamp<std::int32_t>(rect.right - rect.left, 0, kInplaceExtentLimit)),
                                 static_cast<std::uint16_t>(std::clamp<std::int32_t>(rect.bottom - rect.top, 0, kInplaceExtentLimit))});
  Rect client{rect.left - view->window_org.x, rect.top - view->window_org.y,
              rect.right - view->window_org.x, rect.bottom - view->window_org.y};
  RECT r = field_rect(client);
  DWORD style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | ES_WANTRETURN;
  if (settings.capitalize_text) style |= ES_UPPERCASE;
  HWND field = CreateWindowExA(0, "EDIT", "", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kInplaceFieldId)),
                               static_cast<HINSTANCE>(view_host().instance), nullptr);
  if (!field) {
    current_mouse_mode = MOUSE_MODE_NORMAL;
    clear_inplace_edit_target();
    g_edit = InplaceState{};
    return run_text_editor_window(owner, view);
  }
  g_edit.field = field;
  inplace_edit_proc(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(field), 0);
  ShowWindow(g_edit.field, SW_SHOW);
  return 1;
}

int edit_text_command(HWND frame, ViewWindow* view, std::uint16_t command) {
  HWND window = view && view->window ? as_hwnd(view->window) : frame;
  int started = 0;
  Construct* first = view ? view->selection_first : nullptr;
  if (!first) {
    // Nothing to edit.
  } else if (first->kind != KIND_PROGRAM_CALL && text_work_buffer &&
             !join_edit_text(text_work_buffer, first, edited_range_last(view))) {
    // Every editor would get the text cut, and its end would write the cut text over the
    // range. A program call's text is in the work buffer already.
    message_box(IDS_EDIT_TEXT_TOO_LONG, BOX_OK | BOX_ICON_EXCLAMATION, 0);
  } else if (command == EDIT_CMD_EXTERNAL) {
    // The outside editor takes the joined text from the work buffer.
    started = g_external_editor ? g_external_editor(window, first, view->caret) : 0;
    if (started) end_command_group(as_ref(window), view);
  } else {
    // The other editions' special and choice-list editors accept no construct in this one.
    started = begin_text_edit(frame, view, command == EDIT_CMD_TEXT);
  }
  // The one place the group ends when no editor took it (nothing to edit, the editor
  // window cancelled or left unchanged, a commit that failed).
  if (!started) abort_command_group(as_ref(window), view, current_undo_group);
  return started;
}

void inplace_frame_command(HWND, std::uint16_t id, std::uint16_t code) {
  HWND field = g_edit.field;
  HWND window = g_edit.window;
  switch (id) {
    case INPLACE_CMD_DELETE:
    case INPLACE_CMD_CUT:
    case INPLACE_CMD_COPY:
    case INPLACE_CMD_PASTE: {
      static const UINT messages[] = {WM_CLEAR, WM_CUT, WM_COPY, WM_PASTE};
      if (field) SendMessageA(field, messages[id - INPLACE_CMD_DELETE], 0, 0);
      refresh_edit_buttons();
      return;
    }
    case INPLACE_CMD_UNDO:
      if (field) SendMessageA(field, EM_UNDO, 0, 0);
      refresh_edit_buttons();
      return;
    case INPLACE_CMD_OK: end_inplace_edit(); return;
    case INPLACE_CMD_CANCEL:
      if (current_mouse_mode == MOUSE_MODE_INPLACE_EDIT && field)
        inplace_edit_proc(window, WM_COMMAND, MAKEWPARAM(kCancel, 0), 0);
      return;
    case INPLACE_CMD_CAPITALIZE:
      // The record holds the choice; a toolbar only mirrors it, so the record changes
      // whichever way the command came.
      toggle_toolbar_button(id);
      if (field) inplace_edit_proc(window, WM_COMMAND, MAKEWPARAM(kCapitalizeChanged, 0), 0);
      return;
    case INPLACE_CMD_SYNTAX_CHECK:
    case INPLACE_CMD_COBOL:
      // The record holds the choice, which the commit reads; the field shows nothing of it.
      toggle_toolbar_button(id);
      return;
    case INPLACE_CMD_OVERWRITE:
      // The frame has toggled the mode (without a keyboard hook the command is what toggles
      // it); the edit shows it.
      if (code != 1 && code != 0xFFFF) {
        if (window && field) show_overwrite_state(window);
        else set_toolbar_button_checked(INPLACE_CMD_OVERWRITE, overwrite_mode_on());
      }
      return;
    case INPLACE_CMD_SELECT_ALL:
      if (field) inplace_edit_proc(window, WM_COMMAND, MAKEWPARAM(INPLACE_CMD_SELECT_ALL, 0), 0);
      return;
    default: return;
  }
}

bool handle_inplace_test_message(UINT message, WPARAM wparam, LRESULT* result) {
  static const UINT test_message = RegisterWindowMessageA("ZentTestInplaceCommitFailure");
  if (!test_message || message != test_message) return false;
  // Only a test's own settings file lets another program inject failures.
  char value[8] = "";
  GetPrivateProfileStringA("Test", "FailureInjection", "", value, sizeof value, settings_file_name);
  if (lstrcmpiA(value, "yes") != 0 && lstrcmpiA(value, "1") != 0) return false;
  g_commit_failure_after = static_cast<int>(std::min<WPARAM>(wparam, 0x7FFF));
  if (result) *result = 1;
  return true;
}

void install_inplace_editing() {
  LayoutHooks hooks = layout_hooks();
  hooks.in_place_edit = inplace_edit_layout_range;
  set_layout_hooks(hooks);
  set_inplace_edit_mouse_hook(inplace_mouse);
  EditFieldInplaceHooks field_hooks{};
  field_hooks.end_inplace_edit = end_inplace_edit;
  field_hooks.field_resized = field_resized;
  field_hooks.overwrite_shown = overwrite_shown;
  set_edit_field_inplace_hooks(field_hooks);
}

}  // namespace zent
