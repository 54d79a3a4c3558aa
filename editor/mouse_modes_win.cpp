// The mouse in the diagram windows on Win32: selecting by click and drag (mode 0), picking
// the place of a pending insertion with feedback and insertion cursors (mode 1), handing
// the mouse to the in-place editor (mode 2); the delayed highlight and automatic scrolling.
//
// The capture: every press that the window answers takes the mouse, and the flag
// view_capture_active goes whenever the window loses it (WM_CAPTURECHANGED, WM_CANCELMODE,
// focus loss), so a button-up that never arrives cannot leave the program locked.
#include <windows.h>
#include <windowsx.h>

#include "editor/mouse_modes.h"

#include <algorithm>

#include "core/formats/segment_bodies.h"
#include "editor/drop_rules.h"
#include "editor/edit_commands.h"
#include "editor/menu_state.h"
#include "editor/range_edit.h"
#include "editor/selection.h"
#include "editor/undo.h"
#include "editor/view_host.h"
#include "editor/view_win.h"
#include "render/gdi_canvas.h"
#include "render/layout.h"
#include "render/output_device.h"
#include "render/position_query.h"

namespace zent {

namespace {

// Pseudo messages of a window switch while picking (the ids of the MDI messages that
// cause them): the window lost its role, the window took it over.
constexpr UINT kPickingWindowLost = 548;
constexpr UINT kPickingWindowTaken = 546;

HWND as_hwnd(WindowRef w) { return static_cast<HWND>(w); }
WindowRef as_ref(HWND w) { return static_cast<WindowRef>(w); }
HWND frame() { return as_hwnd(view_host().frame_window); }

UINT cancel_message() {
  static UINT id = RegisterWindowMessageA(kCancelMouseModeMessage);
  return id;
}

bool command_enabled(std::uint16_t id) {
  HWND f = frame();
  return f && is_menu_item_enabled(GetMenu(f), id);
}

// The command whose constructs wait for a place.
std::uint16_t picking_command() {
  if (UndoGroup* group = running_undo_group()) return group->command;
  const ViewHost& host = view_host();
  return host.current_command ? host.current_command() : 0;
}

Point message_point(LPARAM lparam) { return Point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}; }

// The keys held now, as the edit commands see them.
unsigned held_keys() {
  const EditCommandPlatform& platform = edit_command_platform();
  return platform.held_keys ? platform.held_keys() : 0;
}

// A prepared DC of the window with the output device of its view, given back at the end of
// the scope.
class ViewDc {
 public:
  ViewDc(HWND window, ViewWindow* view)
      : window_(window),
        scope_(static_cast<OutputDevice>(view_device(view)), OUTPUT_WINDOW),
        dc_(get_view_dc(window)),
        canvas_(dc_) {}
  ~ViewDc() { release_view_dc(window_, dc_); }
  ViewDc(const ViewDc&) = delete;
  ViewDc& operator=(const ViewDc&) = delete;
  HDC dc() const { return dc_; }
  GdiCanvas* canvas() { return &canvas_; }

 private:
  HWND window_;
  OutputScope scope_;
  HDC dc_;
  GdiCanvas canvas_;
};

// --- State of the two handlers -----------------------------------------------------------

struct PressState {
  Point press_client{0, 0};
  Point press{0, 0};
  bool inside_selection = false;
  bool double_click = false;
  bool dragged = false;  // a press inside the selection turned into Move or Copy
  HitRecord anchor{};
  HitRecord end{};
};
PressState press;

struct PickState {
  PickButtons buttons{1, PICK_LEFT, 0};
  HitRecord feedback{};     // the construct that shows the feedback highlight
  Construct* anchor = nullptr;
  std::uint16_t role = 0;
};
PickState pick;

struct ClickTimer {
  HWND window = nullptr;
  Construct* construct = nullptr;
};
ClickTimer click_timer;

// Set while the capture is given up and taken again on purpose (auto scrolling, picking
// handed to another window).
bool recapturing = false;
// The diagram window whose press or picking holds the mouse; a loss reported by another
// window is none of ours.
HWND capture_window = nullptr;
// The mouse mode whose handler set view_capture_active.
std::int16_t capture_mode = MOUSE_MODE_NORMAL;

void take_capture(HWND window) {
  capture_window = window;
  if (GetCapture() != window) SetCapture(window);
}

void give_up_capture(HWND window) {
  if (capture_window == window) capture_window = nullptr;
  if (GetCapture() == window) ReleaseCapture();
}

// --- Hit tests -------------------------------------------------------------------------------

HitRecord hit_test_view(GdiCanvas* canvas, Point point, ViewWindow* view) {
  HitRecord none{nullptr, Point{0, 0}, point};
  Construct* segment = view ? view->shown_segment : nullptr;
  if (!segment || !is_layout_usable(segment, view_device(view))) return none;
  PositionQuery q{};
  q.dc = canvas;
  q.stop = segment;
  q.point = point;
  hit_test_construct(segment, 0, 0, &q);
  if (!q.result) return none;
  return HitRecord{q.result, Point{q.result_x, q.result_y}, point};
}

HitRecord record_of(GdiCanvas* canvas, ViewWindow* view, Construct* c, Point hit) {
  if (!c || !view->shown_segment) return HitRecord{nullptr, Point{0, 0}, hit};
  Point at = get_construct_position(canvas, view->shown_segment, c);
  return HitRecord{c, at, hit};
}

// --- Feedback of picking ---------------------------------------------------------------------

// The screen highlight moves onto the record's construct (null: removed); a text-selection
// region is inverted back first.
void show_insertion_feedback(HWND window, GdiCanvas* canvas, ViewWindow* view, const HitRecord& record) {
  HDC dc = canvas->dc();
  if (view->text_region) {
    InvertRgn(dc, static_cast<HRGN>(view->text_region));
    DeleteObject(static_cast<HRGN>(view->text_region));
    view->text_region = nullptr;
  }
  Rect& screen = view->highlight_rects[HIGHLIGHT_SCREEN];
  Rect now = record.construct
                 ? get_range_rect(canvas, view->shown_segment, record.construct, record.construct)
                 : kNoRect;
  int saved = SaveDC(dc);
  ExcludeUpdateRgn(dc, window);
  for (const Rect& r : highlight_change_rects(screen, now)) {
    RECT w{r.left, r.top, r.right, r.bottom};
    InvertRect(dc, &w);
  }
  RestoreDC(dc, saved);
  screen = now;
  pick.feedback = record;
}

void remove_insertion_feedback(HWND window, ViewWindow* view) {
  if (!pick.feedback.construct) return;
  ViewDc dc(window, view);
  if (dc.dc()) show_insertion_feedback(window, dc.canvas(), view, HitRecord{});
  pick.feedback = HitRecord{};
}

// --- Automatic scrolling -----------------------------------------------------------------

bool auto_scroll_while_dragging(HWND window, GdiCanvas* canvas, ViewWindow* view, Point point,
                                const HitRecord& record, const Construct* construct) {
  if (!view || !view->shown_segment) return false;
  int device = view_device(view);
  AutoScrollInput in{};
  in.origin = Point{view->window_org.x, view->window_org.y};
  in.window = Point{view->window_ext.x, view->window_ext.y};
  in.segment = get_view_segment_info(view->shown_segment)->geometry[device].total;
  in.point = point;
  in.bar_width = draw_metrics.bar_width[device];
  in.row_height = draw_metrics.row_height[device];
  in.picking = current_mouse_mode == MOUSE_MODE_INSERTION_POINT;
  in.band_x = GetSystemMetrics(SM_CXVSCROLL);
  in.band_y = GetSystemMetrics(SM_CYHSCROLL);
  in.to_construct = construct && record.construct == construct;
  in.construct_top = record.position.y;
  in.construct_bottom = record.position.y + get_construct_extent(record.construct).h;
  Point to = auto_scroll_origin(in);
  if (to.x == in.origin.x && to.y == in.origin.y) return false;
  if (!scroll_view_by(as_ref(window), view, to.x - in.origin.x, to.y - in.origin.y)) return false;
  SetWindowOrgEx(canvas->dc(), view->window_org.x, view->window_org.y, nullptr);
  SetScrollPos(window, SB_HORZ, view->window_org.x, TRUE);
  SetScrollPos(window, SB_VERT, view->window_org.y, TRUE);
  UpdateWindow(window);
  // The feedback follows the picture: the last pending move again, or one at the pointer.
  recapturing = true;
  give_up_capture(window);
  MSG msg;
  MSG last{};
  bool removed = false;
  while (PeekMessageA(&msg, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
    last = msg;
    removed = true;
  }
  if (removed) {
    PostMessageA(window, WM_MOUSEMOVE, last.wParam, last.lParam);
  } else {
    POINT p;
    RECT client;
    if (GetCursorPos(&p) && ScreenToClient(window, &p) && GetClientRect(window, &client)) {
      bool over = PtInRect(&client, p) != 0;
      if (in.picking || over) {
        p.x = std::clamp<LONG>(p.x, 0, std::max<LONG>(0, client.right - 1));
        p.y = std::clamp<LONG>(p.y, 0, std::max<LONG>(0, client.bottom - 1));
        WPARAM buttons = (GetKeyState(VK_LBUTTON) < 0 ? MK_LBUTTON : 0) |
                         (GetKeyState(VK_RBUTTON) < 0 ? MK_RBUTTON : 0);
        PostMessageA(window, WM_MOUSEMOVE, buttons, MAKELPARAM(p.x, p.y));
      }
    }
  }
  take_capture(window);
  recapturing = false;
  return true;
}

// --- Mode 0 ----------------------------------------------------------------------------------

void select_on_press(HWND window, ViewDc& dc, ViewWindow* view, WPARAM keys) {
  Construct* hit = press.anchor.construct;
  if (!hit) {
    extend_selection_to(as_ref(window), dc.dc(), HitRecord{}, HitRecord{}, false);
    return;
  }
  bool shift = (keys & MK_SHIFT) != 0;
  bool ctrl = (keys & MK_CONTROL) != 0;
  if (press.double_click || shift == ctrl) {
    extend_selection_to(as_ref(window), dc.dc(), press.anchor, press.anchor, true);
    return;
  }
  if (shift) {
    Construct* first = view->selection_first;
    Construct* last = view->selection_last;
    if (!first || !last || first_in_list(first) != first_in_list(hit)) return;
    Construct* fixed = view->selection_direction == SELECT_EXTENDED_BACK ? last : first;
    // The fixed end's position from the hit construct's and the heights between them.
    HitRecord anchor{fixed, press.anchor.position, press.anchor.hit};
    if (list_contains(fixed, hit)) {
      for (Construct* c = hit; c && c != fixed; c = c->next) anchor.position.y += get_construct_extent(c).h;
    } else {
      for (Construct* c = fixed; c && c != hit; c = c->next) anchor.position.y -= get_construct_extent(c).h;
    }
    press.end = press.anchor;
    press.anchor = anchor;
    extend_selection_to(as_ref(window), dc.dc(), press.anchor, press.end, false);
    return;
  }
  // Ctrl alone: the whole list, and the press ends here.
  Construct* first = first_in_list(hit);
  press.anchor = record_of(dc.canvas(), view, first, press.press);
  press.end = record_of(dc.canvas(), view, last_in_list(hit), press.press);
  extend_selection_to(as_ref(window), dc.dc(), press.anchor, press.end, false);
  finish_selection(as_ref(window), dc.dc(), press.anchor, press.end);
}

void mode0_button_down(HWND window, ViewWindow* view, WPARAM wparam, LPARAM lparam, bool true_press) {
  if (view_capture_active) return;
  if (true_press) stop_click_timer(as_ref(window));
  if (GetFocus() != window) SetFocus(window);
  ViewDc dc(window, view);
  if (!dc.dc()) return;
  view_capture_active = 1;
  capture_mode = MOUSE_MODE_NORMAL;
  press.press_client = message_point(lparam);
  press.press = client_to_diagram(view, press.press_client);
  press.inside_selection = false;
  press.dragged = false;
  press.anchor = press.end = HitRecord{nullptr, Point{0, 0}, press.press};
  if ((command_enabled(kCopyCommand) || command_enabled(kMoveCommand)) && view->selection_first &&
      rect_holds_point(get_range_rect(dc.canvas(), view->shown_segment, view->selection_first,
                                      view->selection_last),
                       press.press)) {
    press.inside_selection = true;
    take_capture(window);
    return;
  }
  enable_other_views(view, false);
  take_capture(window);
  press.anchor = press.end = hit_test_view(dc.canvas(), press.press, view);
  select_on_press(window, dc, view, wparam);
}

void mode0_double_click(HWND window, ViewWindow* view, WPARAM wparam, LPARAM lparam) {
  const ViewHost& host = view_host();
  if (host.add_in_double_click && host.add_in_double_click(held_keys())) return;
  Point p = message_point(lparam);
  Rect around = double_click_rect(press.press_client, GetSystemMetrics(SM_CXDOUBLECLK),
                                  GetSystemMetrics(SM_CYDOUBLECLK));
  press.double_click = rect_holds_point(around, p);
  mode0_button_down(window, view, wparam, lparam, true);
}

// Hands a drag of the selection to Move or Copy; true when picking took over.
bool start_drag_command(HWND window, WPARAM wparam, LPARAM lparam) {
  std::uint16_t command =
      drag_command((wparam & MK_CONTROL) != 0, command_enabled(kCopyCommand), command_enabled(kMoveCommand));
  if (!command || !frame()) return false;
  press.dragged = true;
  SendMessageA(frame(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
  if (current_mouse_mode != MOUSE_MODE_INSERTION_POINT) return false;
  view_capture_active = 0;
  dispatch_view_mouse(as_ref(window), WM_LBUTTONDOWN, MK_LBUTTON, lparam);
  dispatch_view_mouse(as_ref(window), WM_MOUSEMOVE, wparam, lparam);
  return true;
}

void mode0_mouse_move(HWND window, ViewWindow* view, WPARAM wparam, LPARAM lparam) {
  Point client = message_point(lparam);
  Rect around = double_click_rect(press.press_client, GetSystemMetrics(SM_CXDOUBLECLK),
                                  GetSystemMetrics(SM_CYDOUBLECLK));
  if (!rect_holds_point(around, client)) {
    press.double_click = false;
    stop_click_timer(as_ref(window));
  }
  if (!view_capture_active) return;
  if (press.inside_selection) {
    if (press.double_click || press.dragged) return;
    const TextMetrics& tm = draw_metrics.text_metrics[DEVICE_SCREEN];
    DragThresholds t = drag_thresholds(GetSystemMetrics(SM_CXDOUBLECLK), GetSystemMetrics(SM_CYDOUBLECLK),
                                       draw_metrics.row_height[DEVICE_SCREEN],
                                       tm.tmAveCharWidth);
    if (drag_started(t, press.press_client, client)) start_drag_command(window, wparam, lparam);
    return;
  }
  ViewDc dc(window, view);
  if (!dc.dc() || !press.anchor.construct) return;
  Point p = client_to_diagram(view, client);
  if (rect_holds_point(visible_diagram_rect(view), p)) {
    HitRecord r = find_sibling_at(dc.canvas(), view->shown_segment, press.end, p);
    if (r.construct) {
      press.end = r;
      extend_selection_to(as_ref(window), dc.dc(), press.anchor, press.end, false);
    }
  }
  if (rect_holds_point(sibling_list_rect(dc.canvas(), view->shown_segment, press.anchor.construct), p))
    auto_scroll_while_dragging(window, dc.canvas(), view, p, press.end, press.end.construct);
}

void mode0_button_up(HWND window, ViewWindow* view, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!view_capture_active) return;
  ViewDc dc(window, view);
  Point p = client_to_diagram(view, message_point(lparam));
  bool finished = false;
  bool clicked_inside = false;
  if (message == WM_LBUTTONUP && press.inside_selection && !press.dragged && dc.dc()) {
    // A click into a selection selects the construct under the pointer, and the caret goes
    // where the click went.
    press.press = p;
    press.anchor = press.end = hit_test_view(dc.canvas(), p, view);
    select_on_press(window, dc, view, wparam);
    clicked_inside = true;
    finished = !view_capture_active;
  }
  if (!finished) {
    // The cancel message carries no point: it ends the press and keeps the selection.
    if (press.inside_selection && !clicked_inside) press.anchor = press.end = HitRecord{};
    finish_selection(as_ref(window), dc.dc(), press.anchor, press.end);
  }
  if (message == WM_LBUTTONUP && press.double_click && dc.dc()) {
    press.double_click = false;
    handle_double_click(as_ref(window), view, hit_test_view(dc.canvas(), p, view).construct);
  }
  press.double_click = false;
}

bool handle_diagram_mouse(HWND window, ViewWindow* view, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDBLCLK: mode0_double_click(window, view, wparam, lparam); return true;
    case WM_LBUTTONDOWN: mode0_button_down(window, view, wparam, lparam, true); return true;
    case WM_MOUSEMOVE: mode0_mouse_move(window, view, wparam, lparam); return true;
    case WM_LBUTTONUP: mode0_button_up(window, view, message, wparam, lparam); return true;
    default:
      if (message == cancel_message()) {
        mode0_button_up(window, view, message, wparam, lparam);
        return true;
      }
      return false;
  }
}

// --- Mode 1 ----------------------------------------------------------------------------------

void pick_target_at(HWND window, ViewWindow* view, Point client) {
  ViewDc dc(window, view);
  if (!dc.dc()) return;
  Point p = client_to_diagram(view, client);
  HitRecord hit = hit_test_view(dc.canvas(), p, view);
  std::uint16_t command = picking_command();
  const ConstructRange* pending = &insert_target_range;
  pick.anchor = nullptr;
  pick.role = 0;
  HitRecord shown{};
  for (Construct* c = hit.construct; c;) {
    std::uint16_t role = 0;
    Construct* anchor = target_for_element(view->shown_segment, c, pending, &role,
                                           pick.buttons.insert_after != 0, command);
    if (anchor && can_drop_range_at(pending->first, pending->last, anchor, role)) {
      pick.anchor = anchor;
      pick.role = role;
      shown = c == pick.feedback.construct ? pick.feedback : record_of(dc.canvas(), view, c, p);
      break;
    }
    if (is_range_at_target(pending->first, pending->last, anchor, role)) break;
    Construct* owner = get_owner(c, nullptr);
    if (!owner || owner == view->shown_segment) break;
    c = owner;
  }
  if (shown.construct != pick.feedback.construct) show_insertion_feedback(window, dc.canvas(), view, shown);
  set_insertion_cursor(pending, pick.anchor, pick.role, pick.buttons.insert_after != 0);
  bool scrolled = auto_scroll_while_dragging(window, dc.canvas(), view, p, pick.feedback,
                                             pick.feedback.construct);
  if (scrolled) return;
  // Over another diagram window of the ring: it takes over the picking.
  POINT screen{client.x, client.y};
  ClientToScreen(window, &screen);
  HWND under = WindowFromPoint(screen);
  ViewWindow* other = under && under != window ? view_of_window(under) : nullptr;
  if (other && other != view && view_host().mdi_client &&
      find_view(view, other, nullptr, nullptr) == other)
    SendMessageA(as_hwnd(view_host().mdi_client), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(under), 0);
}

// The start of picking (and the window that takes it over): the selection recorded and
// cleared, the cursor for no target, the mouse taken.
void begin_picking(HWND window, ViewWindow* view, bool capture) {
  pick.anchor = nullptr;
  pick.role = 0;
  pick.feedback = HitRecord{};
  set_insertion_cursor(&insert_target_range, nullptr, 0, pick.buttons.insert_after != 0);
  if (capture) take_capture(window);
  if (view->selection_first) {
    if (running_undo_group())
      clear_selection_undoable(view);
    else
      clear_view_selection(view);
  }
  update_selection_highlight(window, nullptr, view);
  request_command_states();
}

void end_picking_by_drop(HWND window, ViewWindow* view) {
  std::uint16_t command = picking_command();
  Construct* under = pick.feedback.construct;
  remove_insertion_feedback(window, view);
  current_mouse_mode = MOUSE_MODE_NORMAL;
  view_capture_active = 0;
  give_up_capture(window);
  insert_target_range.anchor = pick.anchor;
  insert_target_range.role = pick.role;
  pick.anchor = nullptr;
  WindowRef f = view_host().frame_window;
  if (!insert_pending_range(f, command, view, under))
    abort_command_group(as_ref(window), view, running_undo_group());
  finish_command(as_ref(window), command);
}

void cancel_picking(HWND window, ViewWindow* view) {
  view_capture_active = 0;
  give_up_capture(window);
  remove_insertion_feedback(window, view);
  cancel_insertion_mode(view_host().frame_window);
  discard_clean_segments(diagram_root());
}

bool handle_insertion_point_mouse(HWND window, ViewWindow* view, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      PickButton button = message == WM_LBUTTONDOWN ? PICK_LEFT : PICK_RIGHT;
      if (view_capture_active) {
        pick_button_down(&pick.buttons, button, true);
        return true;
      }
      pick_button_down(&pick.buttons, button, false);
      view_capture_active = 1;
      capture_mode = MOUSE_MODE_INSERTION_POINT;
      begin_picking(window, view, true);
      pick_target_at(window, view, message_point(lparam));
      return true;
    }
    case WM_MOUSEMOVE:
      if (view_capture_active) pick_target_at(window, view, message_point(lparam));
      return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      if (view_capture_active &&
          pick_button_up(&pick.buttons, message == WM_LBUTTONUP ? PICK_LEFT : PICK_RIGHT))
        end_picking_by_drop(window, view);
      else if (view_capture_active)
        pick_target_at(window, view, message_point(lparam));
      return true;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      return true;  // double clicks mean nothing while a place is picked
    case kPickingWindowLost:
      // The capture flag stays: the window taking over goes on under the held button.
      recapturing = true;
      give_up_capture(window);
      recapturing = false;
      remove_insertion_feedback(window, view);
      undo_group_now(as_ref(window), view, running_undo_group());
      discard_clean_segments(diagram_root());
      return true;
    case kPickingWindowTaken:
      begin_picking(window, view, view_capture_active != 0);
      if (view_capture_active) {
        POINT p;
        if (GetCursorPos(&p) && ScreenToClient(window, &p)) pick_target_at(window, view, Point{p.x, p.y});
      }
      return true;
    default:
      if (message == cancel_message()) {
        cancel_picking(window, view);
        return true;
      }
      return false;
  }
}

// --- Mode 2 ----------------------------------------------------------------------------------

bool handle_inplace_edit_mouse(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  InplaceEditMouseHook hook = inplace_edit_mouse_hook();
  if (!hook) return false;
  hook(as_ref(window), message, wparam, lparam);
  return true;
}

// The mode changed under a held button (a command from the keyboard entered or left
// insertion mode): the press or picking of the former mode ends without effect, so that the
// new mode starts from its rest state and no window stays disabled or holding the mouse.
void end_stale_capture(HWND window, ViewWindow* view) {
  if (capture_mode == MOUSE_MODE_NORMAL) {
    ViewDc dc(window, view);
    finish_selection(as_ref(window), dc.dc(), HitRecord{}, HitRecord{});
    press.double_click = false;
    return;
  }
  view_capture_active = 0;
  give_up_capture(window);
  // What the screen highlight shows now is not known (the command may have redrawn it):
  // the window is painted anew from the records.
  if (pick.feedback.construct) {
    reset_highlight_rect(view, OUTPUT_WINDOW);
    InvalidateRect(window, nullptr, TRUE);
  }
  pick.feedback = HitRecord{};
  pick.anchor = nullptr;
  pick.role = 0;
}

bool is_capture_loss(UINT message) {
  return message == WM_CAPTURECHANGED || message == WM_CANCELMODE || message == WM_KILLFOCUS;
}

}  // namespace

// --- Entries ---------------------------------------------------------------------------------

bool dispatch_view_mouse(WindowRef window_ref, unsigned message, std::uintptr_t wparam,
                         std::intptr_t lparam) {
  HWND window = as_hwnd(window_ref);
  if (message == WM_DESTROY) {
    // A closing window takes its pending click and its hold on the mouse with it.
    if (click_timer.window == window) {
      KillTimer(window, kClickTimerId);
      click_timer = ClickTimer{};
    }
    if (capture_window == window) {
      view_capture_active = 0;
      capture_window = nullptr;
    }
    return false;
  }
  if (is_capture_loss(message)) {
    // Our own hand-over of the capture (taken again at once) is no loss.
    if (message == WM_CAPTURECHANGED && (recapturing || reinterpret_cast<HWND>(lparam) == window))
      return false;
    view_capture_lost(window_ref);
    return false;  // the window procedure goes on with its own handling
  }
  ViewWindow* view = view_of_window(window);
  // Only the active window, and only once it has painted what it shows: before that its
  // layout and highlight are not what the user sees.
  if (!view || view != current_view || !view->shown_segment ||
      view->painted_segment != view->shown_segment || view->paint_pending)
    return false;
  if (view_capture_active && capture_mode != current_mouse_mode) end_stale_capture(window, view);
  switch (current_mouse_mode) {
    case MOUSE_MODE_NORMAL: return handle_diagram_mouse(window, view, message, wparam, lparam);
    case MOUSE_MODE_INSERTION_POINT:
      return handle_insertion_point_mouse(window, view, message, wparam, lparam);
    case MOUSE_MODE_INPLACE_EDIT: return handle_inplace_edit_mouse(window, message, wparam, lparam);
    default: return false;
  }
}

void view_capture_lost(WindowRef window_ref) {
  HWND window = as_hwnd(window_ref);
  if (!view_capture_active || window != capture_window) return;
  ViewWindow* view = view_of_window(window);
  if (!view) {
    view_capture_active = 0;
    capture_window = nullptr;
    return;
  }
  if (current_mouse_mode == MOUSE_MODE_INSERTION_POINT) {
    // Picking stops without a drop; the mode stays, so the user can press again or quit.
    view_capture_active = 0;
    give_up_capture(window);
    remove_insertion_feedback(window, view);
    pick.anchor = nullptr;
    pick.role = 0;
    set_insertion_cursor(&insert_target_range, nullptr, 0, pick.buttons.insert_after != 0);
    return;
  }
  // A press ends as if the button had come up where it went down.
  if (press.inside_selection) press.anchor = press.end = HitRecord{};
  ViewDc dc(window, view);
  finish_selection(window_ref, dc.dc(), press.anchor, press.end);
  press.double_click = false;
}

void picking_window_switch(WindowRef window, bool taken) {
  if (current_mouse_mode != MOUSE_MODE_INSERTION_POINT) return;
  HWND w = as_hwnd(window);
  ViewWindow* view = view_of_window(w);
  if (!view) return;
  handle_insertion_point_mouse(w, view, taken ? kPickingWindowTaken : kPickingWindowLost, 0, 0);
}

void set_insertion_cursor(const ConstructRange* pending, Construct* anchor, std::uint16_t role,
                          bool insert_after) {
  std::uint16_t command = picking_command();
  const char* base = get_insertion_cursor_name(command);
  bool replaces = target_replaces_placeholder(pending, anchor, role, command);
  char name[32];
  std::uint16_t prompt = insertion_cursor_choice(base, anchor != nullptr, replaces, insert_after,
                                                 name, sizeof name);
  const EditCommandPlatform& platform = edit_command_platform();
  if (platform.set_mode_prompt) platform.set_mode_prompt(prompt);
  remember_insertion_cursor(name, prompt);
  HCURSOR cursor = LoadCursorA(static_cast<HINSTANCE>(view_host().instance), name);
  if (!cursor) return;  // a missing cursor leaves the one in use
  current_cursor = cursor;
  SetCursor(cursor);
}

void extend_selection_to(WindowRef window, void* dc, const HitRecord& anchor, const HitRecord& end,
                         bool clicked) {
  ViewWindow* view = view_of_window(as_hwnd(window));
  if (!view) return;
  select_press_range(view, anchor.construct, end.construct);
  if (clicked && start_click_timer(window, dc, view, anchor.construct)) return;
  update_selection_highlight(as_hwnd(window), static_cast<HDC>(dc), view);
}

void finish_selection(WindowRef window_ref, void* dc_ref, const HitRecord& anchor, const HitRecord& end) {
  HWND window = as_hwnd(window_ref);
  ViewWindow* view = view_of_window(window);
  view_capture_active = 0;
  if (view) {
    HDC dc = static_cast<HDC>(dc_ref);
    if (dc && anchor.construct) {
      GdiCanvas canvas(dc);
      finish_press_selection(view, &canvas, anchor, end);
    }
    if (dc) update_text_caret(dc, view);
    enable_other_views(view, true);
  }
  give_up_capture(window);
  request_command_states();
}

bool start_click_timer(WindowRef window_ref, void* dc, ViewWindow* view, Construct* construct) {
  (void)dc;
  HWND window = as_hwnd(window_ref);
  if (!construct || !window) return false;
  if (click_timer.window && click_timer.window != window) return false;
  std::uint16_t command = get_double_click_command(construct, construct, held_keys());
  if (!command || command == kNoDelayDoubleClickCommand) return false;
  if (click_timer.window == window) {
    if (click_timer.construct == construct) return true;
    stop_click_timer(window_ref);
  }
  if (!SetTimer(window, kClickTimerId, GetDoubleClickTime() + 200, nullptr)) return false;
  click_timer.window = window;
  click_timer.construct = construct;
  (void)view;
  return true;
}

void stop_click_timer(WindowRef window_ref) {
  HWND window = as_hwnd(window_ref);
  if (!click_timer.window || (window && window != click_timer.window)) return;
  HWND owner = click_timer.window;
  KillTimer(owner, kClickTimerId);
  click_timer = ClickTimer{};
  if (ViewWindow* view = view_of_window(owner)) update_selection_highlight(owner, nullptr, view);
}

}  // namespace zent
