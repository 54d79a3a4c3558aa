// The diagram windows on Win32: class "lumchild", its window procedure, opening and
// closing windows, device contexts, painting, caret and highlight.
#include <windows.h>
#include <windowsx.h>

#include "editor/view_win.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/model/work_buffers.h"
#include "core/settings/font_spec.h"
#include "editor/inplace_edit_win.h"
#include "editor/menu_state.h"
#include "editor/mouse_modes.h"
#include "editor/navigation_win.h"
#include "editor/overview_win.h"
#include "editor/selection.h"
#include "editor/view_host.h"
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

// Runs the MDI child windows that show a diagram, from class registration to the closing of the
// last one. Messages enter LUMMDICHILDWNDPROC, which asks the host's filter first and then hands
// them to the on_ handlers; these find their record through the pointer in window slot 0. Drawing
// outside WM_PAINT goes through device contexts that are saved, prepared with the view's origin
// and given back by a matching release. The handlers share current_view, the saved caret blink
// time and the last seen window tops. The host must be set, and install_view_system and
// register_view_class called, before the first window is opened.
bool tool_windows_disabled = false;

namespace {

// Window commands that scroll (the navigation keys while Scroll Lock is on).
constexpr UINT kFirstScrollCommand = 200;
// The range 200 to 211 has to match the twelve entries of the table in on_scroll_command, which is
// indexed with the id minus 200. Raising this bound alone would read past the table.
constexpr UINT kLastScrollCommand = 211;
constexpr UINT kEditInPlaceCommand = 2320;
constexpr UINT kUndoCommand = 2310;

HWND as_hwnd(WindowRef w) { return static_cast<HWND>(w); }
WindowRef as_ref(HWND w) { return static_cast<WindowRef>(w); }

// The host is read anew on each call, so a later set_view_host takes effect at once. Null means
// there is no such window, and callers test for it before they use the handle.
HWND frame() { return as_hwnd(view_host().frame_window); }
HWND mdi_client() { return as_hwnd(view_host().mdi_client); }

bool program_closing() {
  const ViewHost& host = view_host();
  return host.program_closing && host.program_closing();
}

// The caret blink time of the system, saved the first time a window takes the focus.
UINT saved_blink_time = 0;

// The top edge of each diagram window on the screen where it was last seen: dotted
// patterns follow the parity of screen coordinates, so an odd move repaints the window.
std::map<HWND, LONG> last_top;

// Sets the base that on_move compares with, at creation and again when a move from the system menu
// or the caption begins. When the rectangle cannot be read, the earlier entry stays.
void remember_top(HWND window) {
  RECT now;
  if (GetWindowRect(window, &now)) last_top[window] = now.top;
}

// --- The system side of the portable records -----------------------------------------------

class Win32ViewSystem : public ViewSystem {
 public:
  // The caller owns the open canvas until it hands it to close_canvas. SaveDC comes before
  // prepare_view_dc so that one RestoreDC takes back the whole preparation. Null is returned when
  // the view has no window or the system gives no DC.
  Canvas* open_canvas(ViewWindow* view) override {
    if (!view || !view->window) return nullptr;
    HDC dc = GetDC(as_hwnd(view->window));
    if (!dc) return nullptr;
    SaveDC(dc);
    prepare_view_dc(view, dc);
    auto* canvas = new GdiCanvas(dc);
    open_[canvas] = view->window;
    return canvas;
  }
  // A canvas that is not in the map, null included, is ignored. The DC is restored before its
  // release so that the shared font is no longer selected in it, and the window comes from the
  // map, not from the view, whose window may have changed since.
  void close_canvas(ViewWindow*, Canvas* canvas) override {
    auto it = open_.find(canvas);
    if (it == open_.end()) return;
    auto* gdi = static_cast<GdiCanvas*>(canvas);
    HDC dc = gdi->dc();
    RestoreDC(dc, -1);
    ReleaseDC(as_hwnd(it->second), dc);
    open_.erase(it);
    delete gdi;
  }
  void set_window_origin(Canvas* canvas, ViewPair origin) override {
    if (canvas) SetWindowOrgEx(static_cast<GdiCanvas*>(canvas)->dc(), origin.x, origin.y, nullptr);
  }
  // ViewPair holds 16-bit numbers, so larger sizes are cut: a client width of 40000 becomes 32767
  // instead of wrapping to a negative number. A null window gives 0 by 0.
  ViewPair client_size(WindowRef window) override {
    RECT r{0, 0, 0, 0};
    if (window) GetClientRect(as_hwnd(window), &r);
    return ViewPair{static_cast<std::int16_t>(std::min<LONG>(r.right, 32767)),
                    static_cast<std::int16_t>(std::min<LONG>(r.bottom, 32767))};
  }
  bool is_iconic(WindowRef window) override { return window && IsIconic(as_hwnd(window)); }
  void set_scroll_bar(WindowRef window, ScrollBar bar, int max, int position) override {
    int which = bar == SCROLL_VERTICAL ? SB_VERT : SB_HORZ;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE;
    info.nMin = 0;
    info.nMax = max;
    // The range quietly, then the position (or the bar's disappearance) visibly.
    SetScrollInfo(as_hwnd(window), which, &info, max == 0);
    // With max 0 the range 0 to 0 has already removed the bar, so no position is set. Otherwise
    // the position is forced into the range: position 130 with max 100 is shown as 100.
    if (max > 0) {
      info.fMask = SIF_POS;
      info.nPos = std::clamp(position, 0, max);
      SetScrollInfo(as_hwnd(window), which, &info, TRUE);
    }
  }
  void scroll_window(WindowRef window, int dx, int dy) override {
    ScrollWindow(as_hwnd(window), dx, dy, nullptr, nullptr);
  }
  void invalidate(WindowRef window) override { InvalidateRect(as_hwnd(window), nullptr, TRUE); }
  void update_window(WindowRef window) override { UpdateWindow(as_hwnd(window)); }
  void set_title(WindowRef window, const char* title) override { SetWindowTextA(as_hwnd(window), title); }
  // An MDI child has to be destroyed through its client, which keeps the list of children and
  // picks the next active one. The direct call serves only when there is no client.
  void destroy_window(WindowRef window) override {
    if (mdi_client())
      SendMessageA(mdi_client(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(as_hwnd(window)), 0);
    else
      DestroyWindow(as_hwnd(window));
  }
  RegionRef copy_region(RegionRef region) override {
    if (!region) return nullptr;
    // CombineRgn needs an existing region as its target, hence the empty one first. The copy
    // belongs to the caller, who frees it with delete_region.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    if (copy) CombineRgn(copy, static_cast<HRGN>(region), nullptr, RGN_COPY);
    return copy;
  }
  void delete_region(RegionRef region) override {
    if (region) DeleteObject(static_cast<HRGN>(region));
  }
  void stop_click_timer(WindowRef window) override {
    // The qualification is needed: without it the name would find this member again and the call
    // would recurse without end.
    if (window) zent::stop_click_timer(window);
  }
  // Rebuilds the caret so that its size follows the present font metrics. Only the window with the
  // focus may do this, because the caret is shared by the thread's windows. The shown flag is
  // cleared first, since a new caret starts hidden and update_text_caret calls ShowCaret only
  // while the flag is 0.
  void renew_caret(ViewWindow* view) override {
    if (!view || !view->window || GetFocus() != as_hwnd(view->window)) return;
    HWND window = as_hwnd(view->window);
    if (view->caret_shown) HideCaret(window);
    view->caret_shown = 0;
    DestroyCaret();
    create_text_caret(window);
    HDC dc = get_view_dc(window);
    if (dc) {
      update_text_caret(dc, view);
      release_view_dc(window, dc);
    }
  }

 private:
  std::map<Canvas*, WindowRef> open_;
};

Win32ViewSystem win32_system;

// This and the release below are the pair handed to the measuring contexts. Both look the window
// up in current_view, so current_view must stay the same between opening and releasing.
HDC open_current_window_dc() { return current_view ? get_view_dc(as_hwnd(current_view->window)) : nullptr; }
void release_current_window_dc(HDC dc) {
  if (current_view) release_view_dc(as_hwnd(current_view->window), dc);
}

GdiMeasureContextSource* measure_source = nullptr;

// --- Locking the lone window ---------------------------------------------------------------

// A window alone in its ring can be neither closed nor moved, sized or maximised by its
// system menu, and the frame's Close window is gray; the second window unlocks it.
void set_lone_window_locked(HWND window, bool locked) {
  UINT state = MF_BYCOMMAND | (locked ? MF_GRAYED : MF_ENABLED);
  // FALSE asks for this window's own copy of the system menu, so graying an item leaves the other
  // diagram windows alone.
  if (HMENU system_menu = GetSystemMenu(window, FALSE)) {
    EnableMenuItem(system_menu, SC_CLOSE, state);
    EnableMenuItem(system_menu, SC_MOVE, state);
    EnableMenuItem(system_menu, SC_SIZE, state);
    EnableMenuItem(system_menu, SC_MAXIMIZE, state);
    // Minimise stays enabled in both cases; only the items that would close, move or resize the
    // lone window follow the lock.
    EnableMenuItem(system_menu, SC_MINIMIZE, MF_BYCOMMAND | MF_ENABLED);
  }
  if (HMENU menu = frame() ? GetMenu(frame()) : nullptr) {
    EnableMenuItem(menu, kCloseWindowCommand, state);
    DrawMenuBar(frame());
  }
}

void maximise(HWND window) {
  if (mdi_client()) SendMessageA(mdi_client(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window), 0);
}

// --- Painting ------------------------------------------------------------------------------

// The region of the text selection of a construct drawn at (x, y); null without one.
HRGN make_text_selection_region(GdiCanvas* canvas, ViewWindow* view, Point at) {
  std::vector<Rect> rects = text_selection_rects(canvas, view, at.x, at.y);
  if (rects.empty()) return nullptr;
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  // The rectangles, one or more, are merged into a region that starts empty. CombineRgn copies its
  // sources, so each line region can be deleted at once, and only the union goes to the caller,
  // who owns it.
  for (const Rect& r : rects) {
    HRGN line = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    CombineRgn(region, region, line, RGN_OR);
    DeleteObject(line);
  }
  return region;
}

// Inverting the same region twice restores the pixels, so the region is kept in the view for a
// later call to erase the highlight. A region that is already there is reused without a new
// calculation; callers therefore drop it first when the selection or the layout may have changed.
// A search hit goes before the selection, and a position with both coordinates negative means
// there is nothing to mark.
void invert_text_selection(GdiCanvas* canvas, ViewWindow* view) {
  const Construct* c = view->search_hit ? view->search_hit : view->selection_first;
  if (!view->text_region) {
    Point at = get_construct_position(canvas, view->shown_segment, c);
    if (at.x < 0 && at.y < 0) return;
    view->text_region = make_text_selection_region(canvas, view, at);
  }
  if (view->text_region) InvertRgn(canvas->dc(), static_cast<HRGN>(view->text_region));
}


// Lays the segment out, then paints it, then puts the highlights, the caret and the frame of an
// in-place edit on top. The order matters: scroll bars and origin depend on the extent that the
// layout yields, and inverted areas would be painted over if they came earlier. A view or viewport
// extent of zero or less, as before the first sizing, paints nothing.
void paint_diagram_window(HWND window, HDC dc) {
  ViewWindow* view = view_of_window(window);
  if (!view || view->window_ext.x <= 0 || view->window_ext.y <= 0 || view->viewport_ext.x <= 0 ||
      view->viewport_ext.y <= 0)
    return;
  Construct* root = diagram_root();
  Construct* segment = view->shown_segment;
  if (segment && root && root->kind == KIND_SEGMENT && segment->kind == KIND_SEGMENT) {
    OutputScope scope(static_cast<OutputDevice>(view_device(view)), OUTPUT_WINDOW);
    if (list_cut_active()) cut_list_after(nullptr, false);
    // The saved level is kept and restored by number, so the DC comes back to this state even if a
    // drawing step left a save of its own open.
    int saved = SaveDC(dc);
    prepare_view_dc(view, dc);
    GdiCanvas canvas(dc);
    layout_segment(&canvas, segment, segment);
    update_scroll_bars(as_ref(window), &canvas, view);
    Extent extent = get_view_segment_info(segment)->geometry[view_device(view)].total;
    // The origin set on the canvas is also stored in the view, because the caret position and the
    // scroll thumbs are worked out from it.
    view->window_org = set_centred_window_org(&canvas, extent, view->window_ext, view->window_org);
    view->painted_segment = paint_diagram(&canvas, segment, segment);
    view->paint_pending = 0;
    if (view->painted_segment) {
      // The update region was painted anew: the highlight is drawn again inside it.
      if (view->text_region) {
        // The region is deleted without being inverted. Its pixels in the update region are new,
        // and the clip of the paint DC keeps the coming inversion away from the part outside,
        // which is still highlighted.
        view_system()->delete_region(view->text_region);
        view->text_region = nullptr;
      }
      show_range_highlight(&canvas, view, HIGHLIGHT_SCREEN);
      invert_text_selection(&canvas, view);
      update_text_caret(dc, view);
      paint_inplace_edit_frame(window, dc);
    }
    RestoreDC(dc, saved);
    update_overview_rectangle(nullptr, view);
  } else {
    // Without a diagram, or when root or segment is of another kind, the view lets go of its
    // segment and the scroll bars are adjusted without a canvas.
    view->shown_segment = nullptr;
    update_scroll_bars(as_ref(window), nullptr, view);
  }
}

// --- Messages ------------------------------------------------------------------------------

LRESULT on_create(HWND window, LPARAM lparam) {
  auto* create = reinterpret_cast<CREATESTRUCTA*>(lparam);
  auto* mdi = create ? static_cast<MDICREATESTRUCTA*>(create->lpCreateParams) : nullptr;
  // For an MDI child the creation parameter is the MDICREATESTRUCT, whose lParam is the record
  // that create_view_window passed. Without it the window takes current_view, so that must be set
  // before a window is created.
  ViewWindow* view = mdi && mdi->lParam ? reinterpret_cast<ViewWindow*>(mdi->lParam) : current_view;
  // From here on view_of_window finds the record; for messages that arrive before WM_CREATE it
  // answers null. The handle is stored in the view as well, so both links exist before the
  // creating call returns.
  SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(view));
  if (view) view->window = as_ref(window);
  remember_top(window);
  return 0;
}

void on_destroy(HWND window) {
  bool closing = program_closing();
  if (closing) DestroyCaret();
  ViewWindow* view = view_of_window(window);
  // The slot is cleared before the record is given up, so messages that still reach the window
  // find no view instead of a pointer to an ended one.
  SetWindowLongPtrA(window, 0, 0);
  last_top.erase(window);
  if (!view) return;
  ViewWindow* lone = view_window_destroyed(view);
  // A view returned here is the last one left: it is maximised and locked again. While the program
  // closes this is skipped, as that window is about to go too.
  if (closing || !lone || !lone->window) return;
  HWND remaining = as_hwnd(lone->window);
  maximise(remaining);
  set_lone_window_locked(remaining, true);
  request_command_states();
}

LRESULT on_close(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  ViewWindow* view = view_of_window(window);
  if (program_closing() || !view || view_ring_size(view) > 1) {
    // A copy closed under an in-place edit commits the text first, and stays open when
    // that fails (Ctrl+F4, the close box and the system menu bypass the frame's commands).
    if (!program_closing() && is_inplace_editing(window) && !end_inplace_edit()) return 0;
    return DefMDIChildProcA(window, message, wparam, lparam);
  }
  return 1;  // the lone window stays
}

void on_move(HWND window) {
  RECT now;
  if (!GetWindowRect(window, &now)) return;
  auto it = last_top.find(window);
  // Only the lowest bit of the difference counts, and it works in both directions: a top going
  // from 100 to 103 or to 99 repaints, from 100 to 104 does not.
  if (it != last_top.end() && ((now.top - it->second) & 1) != 0) InvalidateRect(window, nullptr, TRUE);
  last_top[window] = now.top;
}

void on_size(HWND window) {
  ViewWindow* view = view_of_window(window);
  if (!view) return;
  // Extents first, then the origin that must fit them, then the caret: get_view_dc takes the
  // origin from the view, so an earlier caret would be placed by the old one.
  update_view_extents(view);
  clamp_view_origin(view, nullptr);
  HDC dc = get_view_dc(window);
  if (dc) {
    update_text_caret(dc, view);
    release_view_dc(window, dc);
  }
  inplace_window_resized(window);
}

void on_set_focus(HWND window) {
  // Saved only while it is still 0. Reading it again while the doubled time is in force would take
  // that for the system's own: 530 would become 1060 and then 2120.
  if (!saved_blink_time) saved_blink_time = GetCaretBlinkTime();
  // While a text is edited in place the typing goes to its field.
  if (inplace_window_focused(window)) return;
  ViewWindow* view = view_of_window(window);
  if (view) create_text_caret(window);
  // After the caret exists: the system keeps the blink time with the caret.
  SetCaretBlinkTime(saved_blink_time * 2);
  if (!view) return;
  view->caret_shown = 0;
  HDC dc = get_view_dc(window);
  if (dc) {
    update_text_caret(dc, view);
    release_view_dc(window, dc);
  }
}

// The thread has one caret and the blink time also affects other windows, so both are given back
// as soon as the focus leaves. The caret is hidden before it is destroyed to keep caret_shown true
// to the screen.
void on_kill_focus(HWND window) {
  ViewWindow* view = view_of_window(window);
  if (view && view->caret_shown) {
    HideCaret(window);
    view->caret_shown = 0;
  }
  DestroyCaret();
  restore_caret_blink_time();
}

void on_paint(HWND window) {
  if (IsWindowVisible(window) && view_host().diagram_window_shown) view_host().diagram_window_shown();
  PAINTSTRUCT ps;
  // BeginPaint and EndPaint run even when nothing can be drawn, because they validate the update
  // region; without them Windows would keep sending WM_PAINT.
  HDC dc = BeginPaint(window, &ps);
  if (dc) paint_diagram_window(window, dc);
  EndPaint(window, &ps);
}

// The 32-bit thumb position of a scroll message (the message itself carries 16 bits).
std::int32_t thumb_position(HWND window, int bar, WPARAM wparam) {
  std::int32_t position = HIWORD(wparam);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_TRACKPOS;
  // The full position is taken only when its low word agrees with the message. A thumb at 70000
  // arrives as 4464, which matches, so 70000 is used; a message with a position of its own
  // choosing does not match and keeps its 16 bits.
  if (GetScrollInfo(window, bar, &info) && LOWORD(info.nTrackPos) == HIWORD(wparam))
    position = info.nTrackPos;
  return position;
}

void on_scroll(HWND window, bool vertical, WPARAM wparam) {
  ViewWindow* view = view_of_window(window);
  if (!view) return;
  int bar = vertical ? SB_VERT : SB_HORZ;
  int code = LOWORD(wparam);
  std::int32_t position = thumb_position(window, bar, wparam);
  bool moved = vertical ? scroll_view_vertically(as_ref(window), view, code, position)
                        : scroll_view_horizontally(as_ref(window), view, code, position);
  // The thumb is set from the view's origin, not from the message, so it shows where the scrolling
  // really ended, limits included.
  if (moved) SetScrollPos(window, bar, vertical ? view->window_org.y : view->window_org.x, TRUE);
}

void on_scroll_command(HWND window, UINT id) {
  static const struct {
    UINT message;
    int code;
  } commands[] = {
      {WM_HSCROLL, SB_TOP},    {WM_HSCROLL, SB_BOTTOM},   {WM_HSCROLL, SB_PAGEUP},
      {WM_HSCROLL, SB_PAGEDOWN}, {WM_VSCROLL, SB_TOP},    {WM_VSCROLL, SB_BOTTOM},
      {WM_VSCROLL, SB_PAGEUP}, {WM_VSCROLL, SB_PAGEDOWN}, {WM_VSCROLL, SB_LINEUP},
      {WM_VSCROLL, SB_LINEDOWN}, {WM_HSCROLL, SB_LINEUP}, {WM_HSCROLL, SB_LINEDOWN},
  };
  // Id 200 is entry 0; id 208, for example, is entry 8 and scrolls one line up. The caller must
  // have checked the range, as nothing here does.
  const auto& c = commands[id - kFirstScrollCommand];
  // Sending the message to the window itself takes the same path as a click on the scroll bar,
  // through the host's filter and on_scroll.
  SendMessageA(window, c.message, MAKEWPARAM(c.code, 0), 0);
  // The moved picture is painted now, before the mouse message below draws its feedback on it.
  UpdateWindow(window);
  // Insertion-point feedback follows the pointer over the moved picture.
  POINT p;
  if (GetCursorPos(&p)) {
    ScreenToClient(window, &p);
    RECT client;
    GetClientRect(window, &client);
    if (PtInRect(&client, p)) SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
  }
}

void on_char(HWND window, WPARAM wparam, LPARAM lparam) {
  if (!frame()) return;
  // The frame takes Enter and Ctrl+Enter; anything it leaves (-1) may start an edit.
  if (SendMessageA(frame(), WM_CHAR, wparam, lparam) != -1) return;
  ViewWindow* view = view_of_window(window);
  char ch = static_cast<char>(wparam);
  // Control characters and DEL do not start an edit: Tab (0x09) is refused, a space (0x20) is
  // accepted. The cast to unsigned keeps bytes from 0x80 up, such as accented letters, from
  // counting as negative.
  bool printable = IsCharAlphaA(ch) || (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F);
  if (view && can_edit_selection_text(view) && view->caret_shown && printable &&
      is_menu_item_enabled(GetMenu(frame()), kEditInPlaceCommand)) {
    // SendMessage returns only after the frame has handled the command, so the character is
    // forwarded when the edit has had its chance to open.
    SendMessageA(frame(), WM_COMMAND, MAKEWPARAM(kEditInPlaceCommand, 0), 0);
    // Typing starts the edit with the typed character.
    forward_char_to_inplace_edit(window, wparam, lparam);
  }
}

// Mouse messages go to the handler of the mouse mode; what it leaves goes on as usual.
bool on_mouse(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return dispatch_view_mouse(as_ref(window), message, wparam, lparam);
}

// The insertion cursor while a place is picked, else the arrow.
void on_set_cursor() {
  HCURSOR cursor = nullptr;
  if (current_mouse_mode == MOUSE_MODE_INSERTION_POINT) cursor = static_cast<HCURSOR>(current_cursor);
  SetCursor(cursor ? cursor : LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
}

void on_mdi_activate(HWND window, WPARAM wparam, LPARAM lparam) {
  // wparam: the window being deactivated, lparam: the one being activated.
  if (reinterpret_cast<HWND>(lparam) != window) {
    // Both windows receive this message. The one losing the activation only does its farewell
    // here; the rest below is for the one gaining it.
    if (reinterpret_cast<HWND>(wparam) == window) view_losing_activation(view_of_window(window));
    return;
  }
  // A text edited in place in the window losing the activation is committed first; when it
  // cannot be, that window gets the activation back.
  HWND losing = reinterpret_cast<HWND>(wparam);
  if (losing && is_inplace_editing(losing) && !end_inplace_edit()) {
    // Posted instead of sent, so the client handles it after the activation change now under way
    // has finished.
    if (mdi_client()) PostMessageA(mdi_client(), WM_MDIACTIVATE, wparam, 0);
    return;
  }
  SetFocus(window);
  ViewWindow* activated = view_of_window(window);
  ViewWindow* deactivated = view_of_window(reinterpret_cast<HWND>(wparam));
  // When open_new_view creates a window, current_view is already the new view, so activate_view is
  // skipped; it runs when the user switches between windows.
  if (activated && activated != current_view) current_view = activate_view(deactivated, activated);
  request_command_states();
}

}  // namespace


// --- Public entries ------------------------------------------------------------------------

ViewWindow* view_of_window(HWND window) {
  // The class is checked before slot 0 is read, because in a window of another class those bytes
  // mean something else. Class names ignore case, hence lstrcmpiA. The buffer holds 31 characters
  // and a terminator, so a longer class name would be cut and never match.
  if (!window || !IsWindow(window)) return nullptr;
  char name[32] = "";
  GetClassNameA(window, name, sizeof name);
  const char* ours = view_host().child_class_name ? view_host().child_class_name : "lumchild";
  if (lstrcmpiA(name, ours) != 0) return nullptr;
  return reinterpret_cast<ViewWindow*>(GetWindowLongPtrA(window, 0));
}

bool register_view_class(HINSTANCE instance, const char* class_name) {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = LUMMDICHILDWNDPROC;
  // Room for the view pointer at offset 0, where on_create stores it. It has to be the size of a
  // pointer, which is 8 bytes in a 64-bit program.
  wc.cbWndExtra = sizeof(void*);
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, "child");
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.lpszClassName = class_name;
  return RegisterClassA(&wc) != 0;
}

// May be called again: the same system object and callbacks are set and the first measure source
// is reused, not replaced.
void install_view_system() {
  set_view_system(&win32_system);
  static GdiMeasureContexts contexts;
  contexts.open_window_dc = open_current_window_dc;
  contexts.release_window_dc = release_current_window_dc;
  // The Page preview and a print job lay the printer's texts out on their context.
  contexts.print_job_dc = [] { return static_cast<HDC>(print_job_dc()); };
  if (!measure_source) measure_source = new GdiMeasureContextSource(contexts);
  set_measure_context_source(measure_source);
}

HWND create_view_window(ViewWindow* view) {
  if (!view || !mdi_client()) return nullptr;
  char title[kTitleSize];
  format_view_title(view->shown_segment, title);
  MDICREATESTRUCTA mdi{};
  mdi.szClass = view_host().child_class_name ? view_host().child_class_name : "lumchild";
  mdi.szTitle = title;
  mdi.hOwner = static_cast<HINSTANCE>(view_host().instance);
  mdi.x = mdi.y = mdi.cx = mdi.cy = CW_USEDEFAULT;
  mdi.style = 0;
  mdi.lParam = reinterpret_cast<LPARAM>(view);
  // The views form a ring, so a view that is its own next is the only one.
  bool alone = view->next == view;
  // As MDI does on Windows: while the active window is maximised a new one comes maximised
  // (Wine would otherwise shrink the maximised one to an icon).
  HWND active = reinterpret_cast<HWND>(SendMessageA(mdi_client(), WM_MDIGETACTIVE, 0, 0));
  if (!alone && active && IsZoomed(active)) mdi.style = WS_MAXIMIZE;
  if (alone) {
    RECT client;
    GetClientRect(mdi_client(), &client);
    // This size matters only after a restore, since a lone window is maximised right after its
    // creation. A client 800 wide with a frame of 4 gives 796.
    mdi.cx = client.right - GetSystemMetrics(SM_CXFRAME);
    mdi.cy = client.bottom;
  }
  auto window = reinterpret_cast<HWND>(
      SendMessageA(mdi_client(), WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi)));
  if (window && alone) maximise(window);
  return window;
}

ViewWindow* open_first_view() {
  ViewWindow* view = new_view(nullptr, nullptr);
  if (!view) return nullptr;
  // Must be set before the window exists: creation already sends messages whose handlers use
  // current_view. If creation fails it is reset and the record freed.
  current_view = view;
  HWND window = create_view_window(view);
  if (!window) {
    current_view = nullptr;
    free_view(view);
    return nullptr;
  }
  set_lone_window_locked(window, true);
  update_view_extents(view);
  return view;
}

// Adds a view to the ring and opens its window. Null is returned only when no view is open; if the
// record or the window cannot be made, the view that was current is returned, is current again and
// gets its lock back if it was alone.
ViewWindow* open_new_view(ViewWindow* source) {
  ViewWindow* current = current_view;
  if (!current) return nullptr;
  bool was_alone = current->next == current;
  ViewWindow* view = insert_new_view(nullptr, current, source);
  // Without a record the lone window stays as it is, its Close gray.
  if (!view) return current;
  if (was_alone && current->window) set_lone_window_locked(as_hwnd(current->window), false);
  current_view = view;
  HWND window = create_view_window(view);
  if (!window) {
    current_view = current;
    free_view(view);
    if (was_alone && current->window) set_lone_window_locked(as_hwnd(current->window), true);
    return current;
  }
  // Set once more, because the activation messages sent during creation can assign current_view.
  current_view = view;
  update_view_extents(view);
  clamp_view_origin(view, nullptr);
  // Nothing is highlighted in the new window yet, and the record has to say so; a leftover region
  // would be inverted as if it had to be erased.
  view->highlight_rects[HIGHLIGHT_SCREEN] = kNoRect;
  view->text_region = nullptr;
  refresh_view(view->window, view, REFRESH_LAYOUT | REFRESH_FRAME);
  request_command_states();
  return view;
}

// Changes the DC without saving it, so the caller must have called SaveDC. With MM_TEXT one unit
// is one pixel and the origins only shift the picture: with a window origin of 100 and a viewport
// origin of 0, diagram x 150 lands on pixel 50. The origin is clamped only when the layout is
// current, since otherwise the extent it is measured against may be out of date.
void prepare_view_dc(ViewWindow* view, HDC dc) {
  if (!view || !dc) return;
  SetMapMode(dc, MM_TEXT);
  if (view->shown_segment && is_layout_current(view->shown_segment, view_device(view)))
    clamp_view_origin(view, nullptr);
  SetWindowOrgEx(dc, view->window_org.x, view->window_org.y, nullptr);
  SetViewportOrgEx(dc, view->viewport_org.x, view->viewport_org.y, nullptr);
  GdiCanvas canvas(dc);
  set_default_dc_state(&canvas);
  if (screen_font.font) SelectObject(dc, static_cast<HFONT>(screen_font.font));
}

HDC get_view_dc(HWND window) {
  HDC dc = GetDC(window);
  if (!dc) return nullptr;
  SaveDC(dc);
  ViewWindow* view = view_of_window(window);
  // A window without a view of its own is prepared like the current view. Each DC from here must
  // go back through release_view_dc.
  prepare_view_dc(view ? view : current_view, dc);
  return dc;
}

// Unlike get_view_dc this applies the current view's origin whichever window is given, even one
// that has another view.
HDC get_current_view_dc(HWND window) {
  HDC dc = GetDC(window);
  if (!dc) return nullptr;
  SaveDC(dc);
  prepare_view_dc(current_view, dc);
  return dc;
}

void release_view_dc(HWND window, HDC dc) {
  if (!dc) return;
  // Takes back the latest save only, so a caller that saved the DC itself must restore that before
  // the release.
  RestoreDC(dc, -1);
  ReleaseDC(window, dc);
}

void set_window_titles(const char* text) {
  if (frame()) SetWindowTextA(frame(), text);
  const ViewHost& host = view_host();
  if (!host.tool_window) return;
  for (int which : {TOOL_OVERVIEW, TOOL_PAGE_PREVIEW, TOOL_STRUCTURE_LIST})
    if (HWND w = as_hwnd(host.tool_window(which))) SetWindowTextA(w, text);
}

// Used in pairs with the same states: the first call, with restore false, records and disables,
// the second gives each window the state it had. A window that was already disabled before the
// pair thus stays disabled.
void enable_tool_windows(bool restore, ToolWindowStates* states) {
  const ViewHost& host = view_host();
  for (int i = 0; i < kToolWindowCount; ++i) {
    HWND w = host.tool_window ? as_hwnd(host.tool_window(i)) : nullptr;
    if (!restore) {
      if (states) states->enabled[i] = w && IsWindowEnabled(w);
      if (w) EnableWindow(w, FALSE);
    } else if (w && states) {
      EnableWindow(w, states->enabled[i]);
    }
  }
  tool_windows_disabled = !restore;
}

void enable_other_views(ViewWindow* view, bool enable) {
  if (!view) return;
  // Walks the ring from the next view until it is back at the given one, which is left as it is; a
  // lone view changes nothing.
  for (ViewWindow* v = view->next; v && v != view; v = v->next)
    if (v->window) EnableWindow(as_hwnd(v->window), enable);
}

bool is_menu_item_enabled(HMENU menu, UINT id) {
  if (!menu) return false;
  UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
  // An item that the menu does not contain answers -1 and counts as disabled, and so does a null
  // menu.
  return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

// Measures the items in the list box's own font and sets the horizontal extent to the widest. True
// means that the extent changed; a failure and an extent that already fits both give false.
bool fit_listbox_extent(HWND list_box, int tab_stop) {
  if (!list_box) return false;
  HDC dc = GetDC(list_box);
  if (!dc) return false;
  HGDIOBJ old_font = nullptr;
  if (auto font = reinterpret_cast<HFONT>(SendMessageA(list_box, WM_GETFONT, 0, 0)))
    old_font = SelectObject(dc, font);
  LRESULT count = SendMessageA(list_box, LB_GETCOUNT, 0, 0);
  int widest = 0;
  std::vector<char> text;
  for (LRESULT i = 0; i < count; ++i) {
    LRESULT length = SendMessageA(list_box, LB_GETTEXTLEN, i, 0);
    if (length < 0) continue;
    text.assign(static_cast<std::size_t>(length) + 1, '\0');
    LRESULT got = SendMessageA(list_box, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    if (got < 0) continue;
    // The reported length may be larger than the text that is then copied, so the smaller of the
    // two is measured.
    int n = static_cast<int>(std::min<LRESULT>(got, length));
    text[n] = '\0';
    int width;
    if (tab_stop) {
      int stops[1] = {tab_stop};
      width = LOWORD(GetTabbedTextExtentA(dc, text.data(), n, 1, stops));
    } else {
      SIZE size{0, 0};
      GetTextExtentPoint32A(dc, text.data(), n, &size);
      width = size.cx;
    }
    widest = std::max(widest, width);
  }
  if (old_font) SelectObject(dc, old_font);
  ReleaseDC(list_box, dc);
  // Four units are added to the widest item: 200 gives 204, and an empty list gives 4.
  int extent = widest + 4;
  if (SendMessageA(list_box, LB_GETHORIZONTALEXTENT, 0, 0) == extent) return false;
  SendMessageA(list_box, LB_SETHORIZONTALEXTENT, extent, 0);
  RECT client;
  GetClientRect(list_box, &client);
  // The size is unchanged; the message makes the list box arrange itself again for the new extent.
  SendMessageA(list_box, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  return true;
}

void create_text_caret(HWND window) {
  int height = draw_metrics.text_metrics[DEVICE_SCREEN].tmHeight;
  // Before the screen font has been measured the height can be 0, which would not give a usable
  // caret.
  if (height <= 0) height = 16;
  CreateCaret(window, nullptr, 2 * GetSystemMetrics(SM_CXBORDER),
              GetSystemMetrics(SM_CYBORDER) * height);
}

bool update_text_caret(HDC dc, ViewWindow* view) {
  if (!view || !view->window) return false;
  HWND window = as_hwnd(view->window);
  if (dc && has_text_caret(view) && GetFocus() == window) {
    GdiCanvas canvas(dc);
    Point p = get_caret_point(&canvas, view);
    // Only a point with both coordinates negative means that the caret has no place; then control
    // falls through and the caret is hidden.
    if (p.x >= 0 || p.y >= 0) {
      // The caret is placed in client coordinates, so the origin is taken off: diagram x 150 with
      // origin 100 gives 50.
      SetCaretPos(p.x - view->window_org.x, p.y - view->window_org.y);
      // Windows counts the calls of HideCaret, and each needs its own ShowCaret. The flag keeps
      // the two in balance when this runs many times in a row.
      if (!view->caret_shown) {
        ShowCaret(window);
        view->caret_shown = 1;
      }
      return true;
    }
  }
  if (view->caret_shown) {
    HideCaret(window);
    view->caret_shown = 0;
  }
  return false;
}

void restore_caret_blink_time() {
  if (saved_blink_time) SetCaretBlinkTime(saved_blink_time);
}

void update_selection_highlight(HWND window, HDC given, ViewWindow* view) {
  if (!view) return;
  // A given DC is used as it is, so it must already be prepared for this view; saving it lets the
  // clip that is narrowed below be undone. Without one a DC is opened and released here.
  HDC dc = given;
  int saved = 0;
  if (dc) {
    saved = SaveDC(dc);
  } else {
    dc = get_view_dc(window);
    if (!dc) return;
  }
  OutputScope scope(static_cast<OutputDevice>(view_device(view)), OUTPUT_WINDOW);
  if (view->text_region) {
    // Inverting the old region a second time erases it. It is then dropped, so that
    // invert_text_selection works out a new one from the present selection.
    InvertRgn(dc, static_cast<HRGN>(view->text_region));
    DeleteObject(static_cast<HRGN>(view->text_region));
    view->text_region = nullptr;
  }
  // Areas about to be repainted get their highlight from the paint.
  ExcludeUpdateRgn(dc, window);
  GdiCanvas canvas(dc);
  if (view->shown_segment && is_layout_usable(view->shown_segment, view_device(view))) {
    move_range_highlight(&canvas, view, HIGHLIGHT_SCREEN);
    invert_text_selection(&canvas, view);
  }
  if (view == current_view) update_text_caret(dc, view);
  highlight_in_overview(view);
  if (given)
    RestoreDC(dc, saved);
  else
    release_view_dc(window, dc);
}

int get_edit_line(HWND control, int line, char* buffer, int size) {
  // The control needs the first two bytes for the count word, so a smaller buffer cannot be used;
  // it gets an empty string if it has one byte.
  if (!buffer || size < 2) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  // The first word tells the control the room it has; it writes no terminator.
  int room = std::min(size - 1, 0xFFFF);
  *reinterpret_cast<WORD*>(buffer) = static_cast<WORD>(room);
  LRESULT got = SendMessageA(control, EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer));
  // The result is kept within the room, which leaves a byte for the terminator: a size of 81 gives
  // at most 80 characters, with the terminator at index 80.
  int n = static_cast<int>(std::clamp<LRESULT>(got, 0, room));
  buffer[n] = '\0';
  return n;
}

void init_display_objects(HWND frame_window) {
  for (int d = 0; d < DEVICE_COUNT; ++d) draw_metrics.bar_width[d] = 0;
  if (!frame_window) return;
  create_color_objects(frame_window, color_scheme.colors, -1);
  if (undo_menu_text) {
    // Emptied first, so a missing menu or item leaves an empty text. The buffer must hold at least
    // 80 bytes, because the last of them is written below.
    undo_menu_text[0] = '\0';
    if (HMENU menu = GetMenu(frame_window))
      GetMenuStringA(menu, kUndoCommand, undo_menu_text, 80, MF_BYCOMMAND);
    undo_menu_text[79] = '\0';
  }
  realize_font_spec(kScreenFontCommand, &screen_font, kRealizeMatch | kRealizeCreate, frame_window);
  realize_font_spec(kPrinterFontCommand, &printer_font, kRealizeMatch | kRealizeCreate, frame_window);
}

// Undoes init_display_objects. The DCs that have one of these fonts selected must be released
// before, since GDI objects must not be deleted while they are selected.
void release_gdi_objects() {
  delete_color_objects();
  delete_spec_font(&screen_font);
  delete_spec_font(&printer_font);
}

}  // namespace zent

// Handles the messages of each diagram window. A non-zero answer of the host's filter ends the
// matter. After that a case that returns is finished, while one that breaks goes on to
// DefMDIChildProcA, which has to see WM_MOVE, WM_SIZE and WM_SYSCOMMAND to keep the MDI behaviour
// working.
extern "C" LRESULT CALLBACK LUMMDICHILDWNDPROC(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam) {
  using namespace zent;
  const ViewHost& host = view_host();
  if (host.window_message) {
    std::intptr_t answer = host.window_message(window, message, wparam, lparam, kViewWindowHelpId);
    if (answer) return answer;
  }
  switch (message) {
    case WM_CREATE: return on_create(window, lparam);
    case WM_DESTROY:
      // The mouse handler ends its work first, while the window still has its view; on_destroy
      // cuts that link.
      on_mouse(window, message, wparam, lparam);
      on_destroy(window);
      return 0;
    case WM_CLOSE: return on_close(window, message, wparam, lparam);
    case WM_SYSCOMMAND:
      // Windows uses the low four bits itself, so they are masked off: dragging the caption
      // arrives as 0xF012 and becomes 0xF010, which is SC_MOVE.
      if ((wparam & 0xFFF0) == SC_MOVE) remember_top(window);
      break;
    case WM_MOVE: on_move(window); break;
    case WM_SIZE: on_size(window); break;
    case WM_SETFOCUS: on_set_focus(window); return 0;
    case WM_KILLFOCUS:
      on_mouse(window, message, wparam, lparam);
      on_kill_focus(window);
      return 0;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE: on_mouse(window, message, wparam, lparam); break;
    case WM_PAINT: on_paint(window); return 0;
    case WM_ERASEBKGND:
      if (fill_window_background(window, reinterpret_cast<HDC>(wparam))) return 1;
      break;
    case WM_SETCURSOR:
      // Over the borders and the caption the default procedure goes on to choose the cursor, such
      // as the sizing arrows.
      if (LOWORD(lparam) == HTCLIENT) {
        on_set_cursor();
        return 1;
      }
      break;
    case WM_CHAR: on_char(window, wparam, lparam); return 0;
    case WM_COMMAND:
      // Navigation gets the first chance; what it refuses is a scroll command if it lies in the
      // range, and otherwise goes to the in-place edit.
      if (handle_navigation_command(window, LOWORD(wparam))) return 0;
      if (LOWORD(wparam) >= kFirstScrollCommand && LOWORD(wparam) <= kLastScrollCommand)
        on_scroll_command(window, LOWORD(wparam));
      else
        inplace_edit_proc(window, message, wparam, lparam);  // the field's and the edit's commands
      return 0;
    case WM_TIMER:
      // The timer is stopped at its first tick, so it serves as a single delay.
      if (wparam == kClickTimerId) stop_click_timer(as_ref(window));
      return 0;
    case WM_HSCROLL: on_scroll(window, false, wparam); return 0;
    case WM_VSCROLL: on_scroll(window, true, wparam); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
      if (on_mouse(window, message, wparam, lparam)) return 0;
      break;
    case WM_RBUTTONDBLCLK: on_mouse(window, message, wparam, lparam); return 0;
    case WM_MDIACTIVATE: on_mdi_activate(window, wparam, lparam); break;
    default:
      // Messages from 0xC000 up are registered by name at run time, so they cannot be case labels;
      // the mouse handler decides whether one is its own.
      if (message >= 0xC000 && on_mouse(window, message, wparam, lparam)) return 0;
      break;
  }
  return DefMDIChildProcA(window, message, wparam, lparam);
}
