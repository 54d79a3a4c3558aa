// The Overview and Page preview windows: dialog 603 twice, their painting, the Overview's
// draggable rectangle, the Page preview's page grid and double click, and the helpers of
// every tool window.
#include "editor/overview_win.h"

#include <windowsx.h>

#include <algorithm>

#include "core/document/edition_hooks.h"
#include "core/settings/font_spec.h"
#include "editor/inplace_edit_win.h"
#include "editor/mouse_modes.h"
#include "editor/overview.h"
#include "editor/resources/overview_ids.h"
#include "editor/selection.h"
#include "editor/tool_windows.h"
#include "editor/view_commands.h"
#include "editor/view_host.h"
#include "editor/view_win.h"
#include "render/colors.h"
#include "render/drawing.h"
#include "render/fonts.h"
#include "render/gdi_canvas.h"
#include "render/layout.h"
#include "render/output_device.h"
#include "render/page_metrics.h"
#include "render/paint.h"
#include "render/position_query.h"

namespace zent {

namespace {

HWND as_hwnd(WindowRef w) { return static_cast<HWND>(w); }
HWND frame() { return as_hwnd(view_host().frame_window); }

UINT cancel_mouse_mode_message() {
  static const UINT message = RegisterWindowMessageA(kCancelMouseModeMessage);
  return message;
}

// One of the two windows.
struct Pane {
  ToolWindow kind;
  UINT command;
  std::uint16_t help_id;
  int highlight_mode;  // the output mode whose highlight the view keeps for it
  WindowRect start_rect;
  HWND window = nullptr;
  RECT client = {0, 0, 0, 0};
};

Pane overview_pane{TOOL_OVERVIEW, kOverviewCommand, kOverviewHelpId, OUTPUT_OVERVIEW, kOverviewStartRect};
Pane preview_pane{TOOL_PAGE_PREVIEW, kPagePreviewCommand, kPagePreviewHelpId, OUTPUT_PAGE_PREVIEW,
                  kPagePreviewStartRect};

OverviewRectState overview_state;
// The preview's printer went away while it was open: it paints the background only and
// ignores double clicks until the printer layout changes.
bool preview_printer_lost = false;

WindowRect& saved_rect(const Pane& pane) { return settings.tool_window_rects[pane.kind]; }

void check_item(const Pane& pane, bool on) {
  if (HMENU menu = frame() ? GetMenu(frame()) : nullptr)
    CheckMenuItem(menu, pane.command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

bool mouse_allowed(HWND window) { return !tool_windows_disabled && IsWindowEnabled(window); }

// The segment the current view shows, when there is a diagram.
Construct* shown_segment(ViewWindow* view) {
  if (!view || !diagram_root() || !view->shown_segment) return nullptr;
  return view->shown_segment->kind == KIND_SEGMENT ? view->shown_segment : nullptr;
}

Extent frame_of(Construct* segment, int device) {
  SegmentInfo* info = get_view_segment_info(segment);
  return info ? info->geometry[device].total : Extent{0, 0};
}

// Maps `dc` as the scaled windows paint: the whole frame onto the client area. False (the
// DC untouched) when either extent is zero.
// With `paint_state` the default drawing state and the pixel size of the current output
// mode are set too (painting, under the window's own output mode).
bool map_scaled_dc(HDC dc, const ScaledMapping& m, bool paint_state = true) {
  if (!mapping_usable(m)) return false;
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetWindowExtEx(dc, m.window_w, m.window_h, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetViewportExtEx(dc, m.viewport_w, m.viewport_h, nullptr);
  if (!paint_state) return true;
  GdiCanvas canvas(dc);
  set_default_dc_state(&canvas);
  update_pixel_size(&canvas);
  return true;
}


// --- The Overview ----------------------------------------------------------------------------

// The Overview's mapping for the current view (on its layout device), or false.
bool overview_mapping(ViewWindow* view, ScaledMapping* m, Extent* frame_extent) {
  Construct* segment = shown_segment(view);
  if (!segment || !is_layout_usable(segment, view_device(view))) return false;
  Extent extent = frame_of(segment, view_device(view));
  *m = scaled_mapping(extent, overview_pane.client.right, overview_pane.client.bottom);
  if (frame_extent) *frame_extent = extent;
  return mapping_usable(*m);
}

// Draws the rectangle `now` (diagram units) on a DC mapped for the Overview, erasing the
// outline of the one drawn before.
void draw_overview_rect(HWND window, HDC dc, const Rect& now) {
  const Rect old = overview_state.rect;
  overview_state.rect = now;
  if (is_rect_set(old) && !rects_equal(&old, &now)) {
    POINT corners[2] = {{old.left, old.top}, {old.right, old.bottom}};
    LPtoDP(dc, corners, 2);
    // A pixel more each way: the scaled outline may fall on either pixel of a rounding.
    RECT outline{corners[0].x - 1, corners[0].y - 1, corners[1].x + 2, corners[1].y + 2};
    const bool pending = GetUpdateRect(window, nullptr, FALSE) != FALSE;
    InvalidateRect(window, &outline, TRUE);
    if (!pending) {
      // Only the old outline is repainted, not the picture inside it.
      RECT inside{outline.left + 2, outline.top + 2, outline.right - 2, outline.bottom - 2};
      if (inside.right > inside.left && inside.bottom > inside.top) ValidateRect(window, &inside);
    }
  }
  const int saved = SaveDC(dc);
  ExcludeUpdateRgn(dc, window);
  GdiCanvas canvas(dc);
  select_output_object(&canvas, output_color_object(COLOR_CURRENT_VIEW));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  SetROP2(dc, R2_COPYPEN);
  Rectangle(dc, now.left, now.top, now.right, now.bottom);
  RestoreDC(dc, saved);
}

void paint_overview(HWND window, HDC dc) {
  ViewWindow* view = current_view;
  Construct* segment = shown_segment(view);
  if (!segment) return;
  OutputScope scope(static_cast<OutputDevice>(view_device(view)), OUTPUT_OVERVIEW);
  if (list_cut_active()) cut_list_after(nullptr, false);
  ScaledMapping m;
  Extent extent;
  if (!overview_mapping(view, &m, &extent)) return;  // background only
  const int saved = SaveDC(dc);
  map_scaled_dc(dc, m);
  GdiCanvas canvas(dc);
  if (paint_diagram(&canvas, segment, segment))
    show_range_highlight(&canvas, view, HIGHLIGHT_OVERVIEW);
  // The whole outline is in the painted area: drawn anew, nothing to erase.
  Rect now = overview_state.dragging ? overview_state.rect
                                     : overview_rect_of_view(view->window_org, view->window_ext, extent);
  overview_state.rect = kNoRect;
  draw_overview_rect(window, dc, now);
  RestoreDC(dc, saved);
}

// The Overview's DC, mapped; null when nothing is shown.
HDC open_overview_dc(ViewWindow* view, ScaledMapping* m, Extent* extent) {
  if (!overview_pane.window || !overview_mapping(view, m, extent)) return nullptr;
  HDC dc = GetDC(overview_pane.window);
  if (!dc) return nullptr;
  SaveDC(dc);
  map_scaled_dc(dc, *m, false);
  return dc;
}

void close_overview_dc(HDC dc) {
  RestoreDC(dc, -1);
  ReleaseDC(overview_pane.window, dc);
}

POINT client_point_of(LPARAM lparam) { return POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }

void move_dragged_rect(ViewWindow* view, POINT client) {
  ScaledMapping m;
  Extent extent;
  HDC dc = open_overview_dc(view, &m, &extent);
  if (!dc) return;
  Point corner = clamp_drag_corner(client_to_diagram(m, Point{client.x, client.y}),
                                   drag_limit(extent, view->window_ext));
  draw_overview_rect(overview_pane.window, dc, move_rect_to(overview_state.rect, corner));
  close_overview_dc(dc);
}

void end_drag(HWND window, ViewWindow* view, bool cancelled) {
  overview_state.dragging = false;
  ClipCursor(nullptr);
  ScaledMapping m;
  Extent extent;
  if (view && overview_mapping(view, &m, &extent)) {
    Point corner = diagram_to_client(m, Point{overview_state.rect.left, overview_state.rect.top});
    POINT screen{corner.x, corner.y};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x + overview_state.offset.x, screen.y + overview_state.offset.y);
  }
  enable_other_views(view, true);
  if (GetCapture() == window) ReleaseCapture();
  ShowCursor(TRUE);
  if (!view) return;
  if (!cancelled && is_rect_set(overview_state.rect)) {
    HWND diagram = as_hwnd(view->window);
    const std::int32_t dx = overview_state.rect.left - view->window_org.x;
    const std::int32_t dy = overview_state.rect.top - view->window_org.y;
    if (scroll_view_by(view->window, view, dx, dy)) {
      SetScrollPos(diagram, SB_HORZ, view->window_org.x, TRUE);
      SetScrollPos(diagram, SB_VERT, view->window_org.y, TRUE);
      SetFocus(diagram);
    }
  }
  // The rectangle shows what the view shows now: where it scrolled to, or where it was.
  update_overview_rectangle(nullptr, view);
}

void begin_drag(HWND window, ViewWindow* view) {
  ScaledMapping m;
  Extent extent;
  if (!overview_mapping(view, &m, &extent)) return;
  if (!is_rect_set(overview_state.rect))
    overview_state.rect = overview_rect_of_view(view->window_org, view->window_ext, extent);
  overview_state.dragging = true;
  SetCapture(window);
  enable_other_views(view, false);
  POINT pointer;
  GetCursorPos(&pointer);
  Point corner = diagram_to_client(m, Point{overview_state.rect.left, overview_state.rect.top});
  POINT corner_screen{corner.x, corner.y};
  ClientToScreen(window, &corner_screen);
  overview_state.offset = Point{pointer.x - corner_screen.x, pointer.y - corner_screen.y};
  ShowCursor(FALSE);
  SetCursorPos(corner_screen.x, corner_screen.y);
  // The pointer may reach every corner position the view can scroll to, the last included.
  Point limit = diagram_to_client(m, drag_limit(extent, view->window_ext));
  POINT clip[2] = {{0, 0}, {limit.x + 1, limit.y + 1}};
  ClientToScreen(window, &clip[0]);
  ClientToScreen(window, &clip[1]);
  RECT clip_rect{clip[0].x, clip[0].y, clip[1].x, clip[1].y};
  ClipCursor(&clip_rect);

  // What is already queued: moves count as their last, a release is kept for the end (at
  // the place it was let go: a move queued behind it came after the drag), the rest is
  // handled now.
  MSG last_move = {};
  MSG release = {};
  bool have_move = false, have_release = false;
  MSG message;
  while (PeekMessageA(&message, window, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    if (message.message == WM_MOUSEMOVE) {
      if (!have_release) last_move = message;
      have_move = have_move || !have_release;
    } else if (message.message == WM_LBUTTONUP) {
      if (!have_release) release = message;
      have_release = true;
    } else {
      DispatchMessageA(&message);
    }
  }
  if (have_release)
    PostMessageA(window, WM_LBUTTONUP, release.wParam, release.lParam);
  else if (have_move)
    PostMessageA(window, WM_MOUSEMOVE, last_move.wParam, last_move.lParam);
}

void overview_mouse(HWND window, UINT message, LPARAM lparam) {
  ViewWindow* view = current_view;
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!overview_state.dragging && shown_segment(view)) begin_drag(window, view);
      return;
    case WM_MOUSEMOVE:
      if (overview_state.dragging) move_dragged_rect(view, client_point_of(lparam));
      return;
    case WM_LBUTTONUP:
      if (!overview_state.dragging) return;
      move_dragged_rect(view, client_point_of(lparam));
      end_drag(window, view, false);
      return;
    default: return;
  }
}

void cancel_overview_drag(HWND window) {
  if (overview_state.dragging) end_drag(window, current_view, true);
}

// --- The Page preview ------------------------------------------------------------------------

// A printer information context with the printer font, made the print job's DC while the
// preview uses it. Null without a printer, or while a print job holds the job's DC.
class PreviewPrinter {
 public:
  PreviewPrinter() {
    if (print_job_dc()) return;  // a print job runs: its DC is left alone
    dc_ = static_cast<HDC>(open_font_device(kPrinterFontCommand, nullptr, frame(), nullptr));
    if (!dc_) return;
    saved_ = SaveDC(dc_);
    if (printer_font.font) SelectObject(dc_, static_cast<HFONT>(printer_font.font));
    set_print_job_dc(dc_);
  }
  ~PreviewPrinter() {
    if (!dc_) return;
    set_print_job_dc(nullptr);
    RestoreDC(dc_, saved_);
    close_font_device(kPrinterFontCommand, dc_);
  }
  PreviewPrinter(const PreviewPrinter&) = delete;
  PreviewPrinter& operator=(const PreviewPrinter&) = delete;
  HDC dc() const { return dc_; }

 private:
  HDC dc_ = nullptr;
  int saved_ = 0;
};

// Lays the segment out for the printer and answers the preview's mapping.
bool layout_for_preview(HDC printer, Construct* segment, ScaledMapping* m) {
  if (list_cut_active()) cut_list_after(nullptr, false);
  GdiMeasurer measurer(printer);
  layout_segment(&measurer, segment, segment);
  if (!is_layout_usable(segment, DEVICE_PRINTER)) return false;
  *m = scaled_mapping(frame_of(segment, DEVICE_PRINTER), preview_pane.client.right,
                      preview_pane.client.bottom);
  return mapping_usable(*m);
}

void draw_page_grid(HDC dc, HDC printer, const ScaledMapping& m) {
  GdiMeasurer measurer(printer);
  PageMetrics page = compute_page_metrics(&measurer, print_settings.PrtPageHeader != 0);
  POINT visible = {preview_pane.client.right, preview_pane.client.bottom};
  DPtoLP(dc, &visible, 1);
  const int saved = SaveDC(dc);
  GdiCanvas canvas(dc);
  select_output_object(&canvas, output_color_object(COLOR_PAGE_DELIMITERS));
  set_output_rop2(&canvas, ROP2_COPYPEN);
  for (std::int32_t x : page_grid_lines(page.page_width, page.step_x, std::max<LONG>(visible.x, m.window_w))) {
    MoveToEx(dc, x, 0, nullptr);
    LineTo(dc, x, visible.y);
  }
  for (std::int32_t y : page_grid_lines(page.usable_height, page.step_y, std::max<LONG>(visible.y, m.window_h))) {
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, visible.x, y);
  }
  RestoreDC(dc, saved);
}

void paint_preview(HDC dc) {
  ViewWindow* view = current_view;
  Construct* segment = shown_segment(view);
  if (!segment || preview_printer_lost || print_job_dc()) return;
  PreviewPrinter printer;
  if (!printer.dc()) {
    preview_printer_lost = true;
    return;
  }
  OutputScope scope(DEVICE_PRINTER, OUTPUT_PAGE_PREVIEW);
  ScaledMapping m;
  if (!layout_for_preview(printer.dc(), segment, &m)) return;
  const int saved = SaveDC(dc);
  map_scaled_dc(dc, m);
  GdiCanvas canvas(dc);
  if (paint_diagram(&canvas, segment, segment)) {
    draw_page_grid(dc, printer.dc(), m);
    show_range_highlight(&canvas, view, HIGHLIGHT_PAGE_PREVIEW);
  }
  RestoreDC(dc, saved);
}

void preview_double_click(HWND window, LPARAM lparam) {
  ViewWindow* view = current_view;
  Construct* segment = shown_segment(view);
  if (!segment || preview_printer_lost) return;
  Construct* found = nullptr;
  {
    PreviewPrinter printer;
    if (!printer.dc()) return;
    if (!end_inplace_edit()) return;
    OutputScope scope(DEVICE_PRINTER, OUTPUT_PAGE_PREVIEW);
    ScaledMapping m;
    if (!layout_for_preview(printer.dc(), segment, &m)) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    const int saved = SaveDC(dc);
    map_scaled_dc(dc, m);
    GdiCanvas canvas(dc);
    POINT click = client_point_of(lparam);
    Point at = client_to_diagram(m, Point{click.x, click.y});
    PositionQuery query{};
    query.dc = &canvas;
    query.stop = segment;
    query.point = at;
    hit_test_construct(segment, 0, 0, &query);
    found = query.result;
    RestoreDC(dc, saved);
    ReleaseDC(window, dc);
  }
  ViewWindow* previous = new_view(nullptr, view);
  if (found)
    set_view_selection(view, found, found);
  else
    clear_view_selection(view);
  refresh_view_after_jump(view_host().frame_window, view, previous);
  if (previous) free_view(previous);
  focus_current_view();
}

// --- Both windows ----------------------------------------------------------------------------

// Each window follows the diagram by repainting itself.
void refresh_pane(Pane& pane) {
  if (!pane.window) return;
  if (current_view) reset_highlight_rect(current_view, pane.highlight_mode);
  InvalidateRect(pane.window, nullptr, TRUE);
}
void refresh_overview(Construct*) { refresh_pane(overview_pane); }
void refresh_preview(Construct*) { refresh_pane(preview_pane); }

void note_window_rect(Pane& pane) { note_tool_window_rect(pane.window, pane.kind); }

void on_init(Pane& pane, HWND window) {
  pane.window = window;
  set_tool_window(pane.kind, window);
  set_tool_window_refresh(pane.kind, pane.kind == TOOL_OVERVIEW ? refresh_overview : refresh_preview);
  if (pane.kind == TOOL_OVERVIEW) overview_state = OverviewRectState();
  if (saved_rect(pane).left == saved_rect(pane).right) saved_rect(pane) = pane.start_rect;
  place_window_on_screen(window, saved_rect(pane));
  GetClientRect(window, &pane.client);
  take_frame_title(window);
  PostMessageA(window, end_initdialog_message(), 0, 0);
}

void on_size(Pane& pane) {
  note_window_rect(pane);
  if (current_view) reset_highlight_rect(current_view, pane.highlight_mode);
  GetClientRect(pane.window, &pane.client);
  InvalidateRect(pane.window, nullptr, TRUE);
}

void on_close(Pane& pane) {
  if (pane.kind == TOOL_OVERVIEW) cancel_overview_drag(pane.window);
  DestroyWindow(pane.window);
  check_item(pane, false);
}

void on_destroy(Pane& pane) {
  set_tool_window(pane.kind, nullptr);
  pane.window = nullptr;
}

void on_paint(Pane& pane) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(pane.window, &ps);
  if (dc) {
    if (pane.kind == TOOL_OVERVIEW)
      paint_overview(pane.window, dc);
    else
      paint_preview(dc);
  }
  EndPaint(pane.window, &ps);
}

INT_PTR answer(HWND window, LRESULT result) {
  SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR tool_dialog_proc(Pane& pane, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const ViewHost& host = view_host();
  if (host.window_message && host.window_message(window, message, wparam, lparam, pane.help_id))
    return TRUE;
  if (message == WM_INITDIALOG) {
    on_init(pane, window);
    return FALSE;
  }
  if (window != pane.window) return FALSE;
  if (tool_window_common_message(window, message, wparam)) return TRUE;
  if (message == cancel_mouse_mode_message()) {
    if (pane.kind == TOOL_OVERVIEW) cancel_overview_drag(window);
    return TRUE;
  }
  switch (message) {
    case WM_ERASEBKGND:
      return answer(window, fill_window_background(window, reinterpret_cast<HDC>(wparam)) ? 1 : 0);
    case WM_PAINT: on_paint(pane); return TRUE;
    case WM_CHAR:
      if (frame()) SendMessageA(frame(), WM_CHAR, wparam, lparam);
      return TRUE;
    case WM_MOVE: note_window_rect(pane); return TRUE;
    case WM_SIZE: on_size(pane); return TRUE;
    case WM_CLOSE: on_close(pane); return TRUE;
    case WM_DESTROY: on_destroy(pane); return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE)
        release_active_modeless_dialog(window);
      else
        set_active_modeless_dialog(window);
      return FALSE;
    case WM_COMMAND:
      // Esc reaches the dialog as Cancel: it ends a drag, and never closes the window.
      if (LOWORD(wparam) == IDCANCEL && pane.kind == TOOL_OVERVIEW) cancel_overview_drag(window);
      return TRUE;
    case WM_CAPTURECHANGED:
      if (pane.kind == TOOL_OVERVIEW && overview_state.dragging &&
          reinterpret_cast<HWND>(lparam) != window)
        cancel_overview_drag(window);
      return TRUE;
    case kCtl3dSubclassQuery: return answer(window, 0);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
      // A drag under way is always finished; a new one starts only while enabled.
      if (pane.kind == TOOL_OVERVIEW) {
        if (overview_state.dragging || mouse_allowed(window)) overview_mouse(window, message, lparam);
      } else if (message == WM_LBUTTONDBLCLK && mouse_allowed(window)) {
        preview_double_click(window, lparam);
      }
      return TRUE;
    default: return FALSE;
  }
}

int open_pane(Pane& pane, HWND frame_window, DLGPROC proc) {
  if (pane.window) {
    SendMessageA(pane.window, WM_CLOSE, 0, 0);
    return 1;
  }
  check_item(pane, true);
  HINSTANCE instance = static_cast<HINSTANCE>(view_host().instance);
  if (!instance) instance = GetModuleHandleA(nullptr);
  HWND made = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_OVERVIEW), frame_window, proc, 0);
  if (!made) {
    check_item(pane, false);
    return 0;
  }
  ShowWindow(made, SW_SHOWNA);
  return 1;
}

// The display standing in for the printer's information context in test runs; it may be
// taken away and given back by the test's message while the program runs.
bool test_printer_installed = false;
bool test_printer_present = false;

void* display_as_printer_ic(void*) {
  return test_printer_present ? CreateDCA("DISPLAY", nullptr, nullptr, nullptr) : nullptr;
}
void release_display(void* dc) {
  if (dc) DeleteDC(static_cast<HDC>(dc));
}

}  // namespace

HWND overview_window() { return overview_pane.window; }
HWND page_preview_window() { return preview_pane.window; }

int open_overview_window(HWND frame_window) { return open_pane(overview_pane, frame_window, OVERVIEWDLGPROC); }

int open_page_preview(HWND frame_window) {
  if (!preview_pane.window) {
    // Only with a printer: its information context is made as a test and released at once.
    void* printer = open_font_device(kPrinterFontCommand, nullptr, frame_window, nullptr);
    if (!printer) return 0;
    close_font_device(kPrinterFontCommand, printer);
    preview_printer_lost = false;
  }
  return open_pane(preview_pane, frame_window, PRINTGRIDDLGPROC);
}

int overview_command(HWND frame_window, unsigned id) {
  if (id == kOverviewCommand) return open_overview_window(frame_window);
  if (id == kPagePreviewCommand) return open_page_preview(frame_window);
  return 0;
}

void update_overview_rectangle(HDC, ViewWindow* view) {
  if (!overview_pane.window || !view || view != current_view || !shown_segment(view)) return;
  if (overview_state.dragging) return;  // the drag owns the rectangle until it ends
  OutputScope scope(static_cast<OutputDevice>(view_device(view)), OUTPUT_OVERVIEW);
  ScaledMapping m;
  Extent extent;
  HDC dc = open_overview_dc(view, &m, &extent);
  if (!dc) return;
  draw_overview_rect(overview_pane.window, dc, overview_rect_of_view(view->window_org, view->window_ext, extent));
  close_overview_dc(dc);
}

namespace {

// move_range_highlight on a DC of the scaled `window` mapped by `m`; the Overview's outline
// is drawn again over what was inverted.
bool move_scaled_highlight(HWND window, const ScaledMapping& m, ViewWindow* view, HighlightPlace place) {
  HDC dc = GetDC(window);
  if (!dc) return false;
  const int saved = SaveDC(dc);
  map_scaled_dc(dc, m);
  ExcludeUpdateRgn(dc, window);
  GdiCanvas canvas(dc);
  move_range_highlight(&canvas, view, place);
  if (place == HIGHLIGHT_OVERVIEW && is_rect_set(overview_state.rect))
    draw_overview_rect(window, dc, overview_state.rect);
  RestoreDC(dc, saved);
  ReleaseDC(window, dc);
  return true;
}

// The selection's highlight in the Overview moved: only the difference is inverted, and the
// outline drawn again over it. False when nothing is shown there (the next paint decides).
bool move_overview_highlight(ViewWindow* view) {
  OutputScope scope(static_cast<OutputDevice>(view_device(view)), OUTPUT_OVERVIEW);
  ScaledMapping m;
  if (!overview_mapping(view, &m, nullptr)) return false;
  return move_scaled_highlight(overview_pane.window, m, view, HIGHLIGHT_OVERVIEW);
}

// The same in the Page preview, on the printer's layout as it stands: the selection alone
// never lays the segment out again. False when that layout is not usable.
bool move_preview_highlight(ViewWindow* view) {
  Construct* segment = shown_segment(view);
  if (!segment || preview_printer_lost || print_job_dc()) return true;  // nothing is painted
  if (!is_layout_usable(segment, DEVICE_PRINTER)) return false;
  PreviewPrinter printer;
  if (!printer.dc()) return false;
  OutputScope scope(DEVICE_PRINTER, OUTPUT_PAGE_PREVIEW);
  ScaledMapping m = scaled_mapping(frame_of(segment, DEVICE_PRINTER), preview_pane.client.right,
                                   preview_pane.client.bottom);
  if (!mapping_usable(m)) return true;  // background only
  return move_scaled_highlight(preview_pane.window, m, view, HIGHLIGHT_PAGE_PREVIEW);
}

}  // namespace

void highlight_in_overview(ViewWindow* view) {
  if (!view || view != current_view) return;
  if (overview_pane.window && !move_overview_highlight(view)) refresh_pane(overview_pane);
  if (preview_pane.window && !move_preview_highlight(view)) refresh_pane(preview_pane);
}

void show_range_highlight(GdiCanvas* canvas, ViewWindow* view, HighlightPlace place) {
  Rect& saved = view->highlight_rects[place];
  if (!is_rect_set(saved))
    saved = get_range_rect(canvas, view->shown_segment, view->selection_first, view->selection_last);
  if (!is_rect_set(saved)) return;
  RECT r{saved.left, saved.top, saved.right, saved.bottom};
  InvertRect(canvas->dc(), &r);
}

UINT end_initdialog_message() {
  static const UINT message = RegisterWindowMessageA("Beende INITDIALOG");
  return message;
}

void note_tool_window_rect(HWND window, ToolWindow which) {
  RECT r;
  if (!window || IsIconic(window) || !GetWindowRect(window, &r)) return;
  settings.tool_window_rects[which] = WindowRect{r.left, r.top, r.right, r.bottom};
}

void take_frame_title(HWND window) {
  char title[kTitleSize] = "";
  if (frame()) GetWindowTextA(frame(), title, sizeof title);
  SetWindowTextA(window, title);
}

void move_range_highlight(GdiCanvas* canvas, ViewWindow* view, HighlightPlace place) {
  Rect& saved = view->highlight_rects[place];
  const Rect now = get_range_rect(canvas, view->shown_segment, view->selection_first, view->selection_last);
  for (const Rect& r : highlight_change_rects(saved, now)) {
    RECT band{r.left, r.top, r.right, r.bottom};
    InvertRect(canvas->dc(), &band);
  }
  saved = now;
}

void place_window_on_screen(HWND window, const WindowRect& saved) {
  if (!window) return;
  WindowRect placed;
  if (!placed_window_rect(saved, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                          GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME), &placed))
    return;
  MoveWindow(window, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top, TRUE);
}

void focus_current_view() {
  // The frame is activated first, explicitly: a focus set into another top-level window
  // activates it only on the side.
  if (frame() && GetActiveWindow() != frame()) SetActiveWindow(frame());
  HWND view = current_view ? as_hwnd(current_view->window) : nullptr;
  if (view && IsWindow(view) && !IsIconic(view))
    SetFocus(view);
  else if (frame())
    SetFocus(frame());
}

void keep_tool_windows_above_frame() {
  for (int which = 0; which < TOOL_WINDOW_COUNT; ++which)
    if (HWND tool = as_hwnd(tool_window_of(static_cast<ToolWindow>(which))))
      SetTimer(tool, kKeepAboveTimer, 1, nullptr);
}

void raise_above_owner(HWND tool) {
  if (!IsWindowVisible(tool) || !IsWindowEnabled(tool)) return;
  HWND owner = GetWindow(tool, GW_OWNER);
  if (!owner) return;
  bool owner_above = false;
  for (HWND w = GetWindow(tool, GW_HWNDPREV); w && !owner_above; w = GetWindow(w, GW_HWNDPREV))
    owner_above = w == owner;
  if (!owner_above) return;
  HWND above_owner = GetWindow(owner, GW_HWNDPREV);
  SetWindowPos(tool, above_owner ? above_owner : HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

bool tool_window_common_message(HWND tool, UINT message, WPARAM wparam) {
  if (message == end_initdialog_message() && message != 0) {
    if (IsWindowVisible(tool)) focus_current_view();
    SetTimer(tool, kKeepAbovePoll, kKeepAbovePollInterval, nullptr);
    return true;
  }
  if (message == WM_TIMER && (wparam == kKeepAboveTimer || wparam == kKeepAbovePoll)) {
    if (wparam == kKeepAboveTimer) KillTimer(tool, wparam);
    raise_above_owner(tool);
    return true;
  }
  return false;
}

void printer_layout_changed() {
  advance_printer_layout_generation();
  preview_printer_lost = false;
  for (ViewWindow* v = current_view; v;) {
    reset_highlight_rect(v, OUTPUT_PAGE_PREVIEW);
    v = v->next == current_view ? nullptr : v->next;
  }
  // The tool windows and the status line's page count follow.
  const ViewHost& host = view_host();
  if (host.invalidate_tool_windows) host.invalidate_tool_windows(diagram_root());
  notify_layout_changed();
}

bool install_test_printer_if_configured(const char* settings_file) {
  if (test_printer_installed || !settings_file || !settings_file[0]) return test_printer_installed;
  char value[8] = "";
  GetPrivateProfileStringA("Test", "DisplayPrinter", "", value, sizeof value, settings_file);
  if (lstrcmpiA(value, "yes") != 0 && lstrcmpiA(value, "1") != 0) return false;
  // Information contexts only: a print job never gets the display.
  PrinterContextSource source;
  source.create_printer_ic = display_as_printer_ic;
  source.release_printer_dc = release_display;
  set_printer_context_source(source);
  test_printer_installed = test_printer_present = true;
  return true;
}

bool handle_preview_test_message(UINT message, WPARAM wparam, LRESULT* result) {
  static const UINT test_message = RegisterWindowMessageA("ZentTestPrinterPresent");
  static HDC job_dc = nullptr;
  if (!test_message || message != test_message || !test_printer_installed) return false;
  LRESULT answer = 1;
  switch (wparam) {
    case 0:
    case 1:
      test_printer_present = wparam != 0;
      break;
    case 2:  // a print job starts: its DC is the display's
      if (!job_dc && !print_job_dc()) job_dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
      if (job_dc) set_print_job_dc(job_dc);
      answer = job_dc ? 1 : 0;
      break;
    case 3:  // the job ends: 1 when its DC was left to it, 2 when something took it
      answer = job_dc && print_job_dc() == job_dc ? 1 : 2;
      if (print_job_dc() == job_dc) set_print_job_dc(nullptr);
      if (job_dc) DeleteDC(job_dc);
      job_dc = nullptr;
      break;
    default:
      answer = 0;
  }
  if (result) *result = answer;
  return true;
}

}  // namespace zent

extern "C" INT_PTR CALLBACK OVERVIEWDLGPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return zent::tool_dialog_proc(zent::overview_pane, window, message, wparam, lparam);
}

extern "C" INT_PTR CALLBACK PRINTGRIDDLGPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return zent::tool_dialog_proc(zent::preview_pane, window, message, wparam, lparam);
}
