// The arithmetic and the records of the mouse modes, without a window: conversions, the
// sibling search of a drag, thresholds, picking buttons, cursor names and auto scrolling.
#include "editor/mouse_modes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editor/selection.h"

namespace zent {

// Works out what a press, a drag or a pick means in diagram coordinates, with numbers and records
// alone; drawing and capture are left to the callers. Pointer positions are converted from client
// pixels, matched against the rows of constructs, and the result is written into the view's
// selection fields. select_press_range drops the caret and finish_press_selection sets it again,
// so the finish has to come last. Picking keeps its state in a PickButtons record the caller owns,
// and auto-scrolling returns a new origin without applying it.
std::int16_t current_mouse_mode = MOUSE_MODE_NORMAL;
std::int16_t view_capture_active = 0;
void* current_cursor = nullptr;

namespace {

InplaceEditMouseHook inplace_hook = nullptr;
// Holds 31 characters and the terminator.
char insertion_cursor_name[32] = "";
std::uint16_t insertion_prompt = 0;

// Multiplies before dividing to keep precision, so the product must fit 32 bits and den must not
// be 0. With v 50, from_org 10, num 200, den 100 and to_org 5 the result is 40 * 200 / 100 + 5 =
// 85.
std::int32_t scale(std::int32_t v, std::int32_t from_org, std::int32_t num, std::int32_t den,
                   std::int32_t to_org) {
  return (v - from_org) * num / den + to_org;
}

// The lower edge is left out so that adjoining rows do not both claim it: top 20 and height 10
// hold 20 to 29.
bool row_holds(std::int32_t top, std::int32_t height, std::int32_t y) {
  return y >= top && y < top + height;
}

HitRecord hit_at(Construct* c, std::int32_t x, std::int32_t y, Point p) {
  return HitRecord{c, Point{x, y}, p};
}

}  // namespace

// --- Coordinates -----------------------------------------------------------------------------

Point client_to_diagram(const ViewWindow* view, Point client) {
  // Guards the division in scale. The caller cannot tell this (0, 0) from a real conversion to the
  // origin.
  if (!view || !view->viewport_ext.x || !view->viewport_ext.y || !view->window_ext.x ||
      !view->window_ext.y)
    return Point{0, 0};
  return Point{scale(client.x, view->viewport_org.x, view->window_ext.x, view->viewport_ext.x,
                     view->window_org.x),
               scale(client.y, view->viewport_org.y, view->window_ext.y, view->viewport_ext.y,
                     view->window_org.y)};
}

Point diagram_to_client(const ViewWindow* view, Point diagram) {
  if (!view || !view->viewport_ext.x || !view->viewport_ext.y || !view->window_ext.x ||
      !view->window_ext.y)
    return Point{0, 0};
  // The inverse of client_to_diagram with the extents swapped, but integer division makes the
  // round trip inexact: with window extent 400, viewport extent 200 and origins 0, diagram 101
  // gives client 50, which converts back to 100.
  return Point{scale(diagram.x, view->window_org.x, view->viewport_ext.x, view->window_ext.x,
                     view->viewport_org.x),
               scale(diagram.y, view->window_org.y, view->viewport_ext.y, view->window_ext.y,
                     view->viewport_org.y)};
}

Rect visible_diagram_rect(const ViewWindow* view) {
  if (!view) return kNoRect;
  return Rect{view->window_org.x, view->window_org.y, view->window_org.x + view->window_ext.x,
              view->window_org.y + view->window_ext.y};
}

bool rect_holds_point(const Rect& r, Point p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// --- The selection of a press ----------------------------------------------------------------

bool select_press_range(ViewWindow* view, Construct* anchor, Construct* end) {
  if (!view) return false;
  // This false comes with a cleared selection, unlike the one for constructs of different lists,
  // which leaves the old selection in place.
  if (!anchor) {
    clear_view_selection(view);
    view->caret = kNoTextPosition;
    view->search_hit_offset = 0;
    return false;
  }
  Construct* first = anchor;
  Construct* last = anchor;
  // Returns before a field is written. A null end, or one equal to the anchor, selects the anchor
  // alone.
  if (end && end != anchor && !order_sibling_range(anchor, end, &first, &last)) return false;
  view->selection_first = first;
  view->selection_last = last;
  view->caret = kNoTextPosition;
  view->search_hit_offset = 0;
  return true;
}

void finish_press_selection(ViewWindow* view, Measurer* dc, const HitRecord& anchor,
                            const HitRecord& end) {
  if (!view) return;
  Construct* a = anchor.construct;
  // A press that ends over no construct counts as ending on its anchor.
  Construct* e = end.construct ? end.construct : a;
  TextPosition caret{0, 0};
  std::int16_t direction = SELECT_SINGLE;
  if (a && e != a) {
    direction = list_contains(e, a) ? SELECT_EXTENDED_FORWARD : SELECT_EXTENDED_BACK;
  } else if (a && dc && is_caret_text_kind(a)) {
    if (const char* text = get_construct_text(a)) {
      // Line and column are measured from the construct's top-left, so its position is subtracted
      // from the hit point.
      int line = line_at_y(dc, a, anchor.hit.y - anchor.position.y, view->shown_segment);
      line = std::min<int>(line, std::max<int>(0, count_line_breaks(text, -1).line));
      int column = column_at_x(dc, a, line, anchor.hit.x - anchor.position.x);
      caret = TextPosition{static_cast<std::int16_t>(column), static_cast<std::int16_t>(line)};
    }
  }
  // Without an anchor the view's caret and direction stay as they were.
  if (a) {
    view->caret = caret;
    view->anchor = caret;
    view->selection_direction = direction;
  }
}

// --- Drag-selecting ------------------------------------------------------------------------

HitRecord find_sibling_at(Canvas* dc, Construct* segment, const HitRecord& from, Point point) {
  (void)dc;
  Construct* c = from.construct;
  if (!c) return HitRecord{nullptr, Point{0, 0}, point};
  std::int32_t x = from.position.x;
  std::int32_t y = from.position.y;
  // Only this test looks at x. The searches below go by y alone, so the pointer may stray sideways
  // during a drag.
  if (rect_holds_point(construct_box_rect(segment, c, x, y), point)) return hit_at(c, x, y, point);
  // Downwards; the column below the end of the list belongs to the last construct.
  std::int32_t top = y;
  // Walks down adding up heights. From y 100 with heights 20 and 30, the second construct covers
  // 120 to 149; y 135 finds it, and so does y 200 if it is the last.
  for (Construct* s = c; s; s = s->next) {
    std::int32_t h = get_construct_extent(s).h;
    if (s != c && row_holds(top, h, point.y)) return hit_at(s, x, top, point);
    if (!s->next && point.y >= top + h) return hit_at(s, x, top, point);
    top += h;
  }
  // Upwards, only through predecessors of the same list.
  top = y;
  // A back link counts as a predecessor only if that construct's next leads here again; otherwise
  // the walk has reached the start of the list.
  for (Construct* s = c; s->back && s->back->next == s;) {
    s = s->back;
    // The predecessor's own height is taken off before its row is tested, so top is that row's
    // upper edge.
    top -= get_construct_extent(s).h;
    if (row_holds(top, get_construct_extent(s).h, point.y)) return hit_at(s, x, top, point);
  }
  return HitRecord{nullptr, Point{0, 0}, point};
}

Rect sibling_list_rect(Canvas* dc, Construct* segment, Construct* c) {
  Construct* first = first_in_list(c);
  if (!first || !segment) return kNoRect;
  Point at = get_construct_position(dc, segment, first);
  // A position negative on both axes is taken as not found in the layout.
  if (at.x < 0 && at.y < 0) return kNoRect;
  return set_range_rect(segment, first, last_in_list(first), at.x, at.y);
}

DragThresholds drag_thresholds(int double_click_cx, int double_click_cy, int row_height,
                               int average_char_width) {
  // With a 4 by 4 double-click size, row height 16 and character width 7 the thresholds are 16
  // across and 7 down.
  return DragThresholds{std::max(double_click_cx / 2, row_height),
                        std::max(double_click_cy / 2, average_char_width)};
}

bool drag_started(const DragThresholds& t, Point press, Point now) {
  std::int32_t dx = now.x > press.x ? now.x - press.x : press.x - now.x;
  std::int32_t dy = now.y > press.y ? now.y - press.y : press.y - now.y;
  // With a threshold of 16, a move of 16 is still a click and 17 starts the drag.
  return dx > t.dx || dy > t.dy;
}

Rect double_click_rect(Point press, int cx, int cy) {
  // Right and bottom are built from left and top plus the full size, so odd sizes lose nothing:
  // press 100 with cx 5 gives 98 to 103.
  return Rect{press.x - cx / 2, press.y - cy / 2, press.x - cx / 2 + cx, press.y - cy / 2 + cy};
}

std::uint16_t drag_command(bool ctrl_held, bool copy_enabled, bool move_enabled) {
  if (ctrl_held && copy_enabled) return kCopyCommand;
  if (move_enabled) return kMoveCommand;
  return 0;
}

// --- Picking -------------------------------------------------------------------------------

void pick_button_down(PickButtons* b, PickButton button, bool picking) {
  if (!b) return;
  if (!picking) {
    // The first button down sets all three fields, so nothing is carried over from an earlier
    // pick.
    b->insert_after = button == PICK_LEFT ? 1 : 0;
    b->starting = button;
    b->other_down = 0;
  } else if (button != b->starting) {
    b->other_down = 1;
  }
}

bool pick_button_up(PickButtons* b, PickButton button) {
  if (!b) return true;
  // Releasing the second button leaves the starting one in charge and the picking running.
  if (button != b->starting) {
    b->other_down = 0;
    return false;
  }
  if (!b->other_down) return true;
  // The held button takes over with its own meaning.
  b->starting = button == PICK_LEFT ? PICK_RIGHT : PICK_LEFT;
  // Reads the new starting button, so it must follow the swap. Left down, right down, left up
  // gives starting right and insert_after 0; the right button's release then ends the picking.
  b->insert_after = b->starting == PICK_LEFT ? 1 : 0;
  b->other_down = 0;
  return false;
}

std::uint16_t insertion_cursor_choice(const char* base, bool has_target, bool replaces,
                                      bool insert_after, char* name, std::size_t size) {
  const char* suffix = insert_after ? "a_cur" : "b_cur";
  std::uint16_t prompt = insert_after ? kPromptInsertAfter : kPromptInsertBefore;
  // Replacing counts only with a target; without one the before or after suffix stays and the
  // prompt is overridden below.
  if (has_target && replaces) {
    suffix = "_cur";
    prompt = kPromptReplace;
  }
  if (!has_target) prompt = kPromptKeepButtonPressed;
  // A null base is named like rect, so inserting after gives recta_cur.
  if (name && size) std::snprintf(name, size, "%s%s", base ? base : "rect", suffix);
  return prompt;
}

void remember_insertion_cursor(const char* name, std::uint16_t prompt) {
  // The text is copied, so the caller's buffer may be reused afterwards.
  std::snprintf(insertion_cursor_name, sizeof insertion_cursor_name, "%s", name ? name : "");
  insertion_prompt = prompt;
}
// Points to the shared buffer, whose contents change with the next remember_insertion_cursor.
const char* last_insertion_cursor_name() { return insertion_cursor_name; }
std::uint16_t last_insertion_prompt() { return insertion_prompt; }

// --- Automatic scrolling -------------------------------------------------------------------

Point auto_scroll_origin(const AutoScrollInput& in) {
  // Scrolling starts a little inside the edge, a quarter of the bar width or row height, but at
  // least 1.
  std::int32_t mx = std::max(1, in.bar_width / 4);
  std::int32_t my = std::max(1, in.row_height / 4);
  std::int32_t left = in.origin.x + mx;
  std::int32_t right = in.origin.x + in.window.x - mx;
  std::int32_t top = in.origin.y + my;
  std::int32_t bottom = in.origin.y + in.window.y - my;
  const Point& p = in.point;
  Point o = in.origin;
  // Vertical scrolling needs the pointer between the side margins and horizontal scrolling needs
  // it outside them, so one call moves at most one axis.
  bool between_sides = p.x >= left && p.x <= right;
  if (between_sides && p.y > bottom && (!in.picking || p.y <= in.origin.y + in.window.y + in.band_y)) {
    if (in.origin.y + in.window.y < static_cast<std::int32_t>(in.segment.h) - 1) {
      // With origin 100, window height 200 and a segment height of 1000, a pointer just below the
      // bottom margin moves the origin to 150.
      o.y = in.origin.y + in.window.y / 4;
      // To the construct's edge, when that lies further on.
      std::int32_t edge = in.construct_bottom + in.row_height - in.window.y;
      // The edge is the origin that shows the construct's bottom plus one row. It is compared with
      // the old origin, not the quarter step, so it can also shorten the step.
      if (in.to_construct && edge > in.origin.y) o.y = edge;
    }
  } else if (between_sides && p.y < top && (!in.picking || p.y >= in.origin.y - in.band_y)) {
    if (in.origin.y >= 2) {
      o.y = in.origin.y - in.window.y / 4;
      std::int32_t edge = in.construct_top - in.row_height;
      if (in.to_construct && edge < in.origin.y) o.y = edge;
    }
  }
  // While picking, a pointer beyond the bar band does not scroll; in the other case distance does
  // not matter.
  if (p.x > right && (!in.picking || p.x <= in.origin.x + in.window.x + in.band_x)) {
    if (in.origin.x + in.window.x < static_cast<std::int32_t>(in.segment.w) - 1)
      o.x = in.origin.x + in.window.x / 4;
  } else if (p.x < left && (!in.picking || p.x >= in.origin.x - in.band_x)) {
    if (in.origin.x > 1) o.x = in.origin.x - in.window.x / 4;
  }
  // Dotted patterns follow the parity of the origin: it is kept, then clamped.
  auto settle = [](std::int32_t now, std::int32_t old, std::int32_t max) {
    // An axis that did not scroll is returned as it is, without clamping.
    if (now == old) return now;
    // An odd step is shortened by one toward the old origin: from 100, 151 becomes 150.
    if (((now - old) & 1) != 0) now += now > old ? -1 : 1;
    max = std::max(0, max);
    // The limit itself may have the wrong parity: with old 100 and max 135 the result is 134. For
    // max 0 and an odd old origin this gives -1, which the next line turns into 1.
    if (now > max) now = max - ((max - old) & 1);
    if (now < 0) now = (old & 1);
    return now;
  };
  o.x = settle(o.x, in.origin.x, static_cast<std::int32_t>(in.segment.w) - in.window.x);
  o.y = settle(o.y, in.origin.y, static_cast<std::int32_t>(in.segment.h) - in.window.y);
  return o;
}

// --- Hooks ---------------------------------------------------------------------------------

void set_inplace_edit_mouse_hook(InplaceEditMouseHook hook) { inplace_hook = hook; }
// The hook is only handed out, not called here, so the caller has to test for null.
InplaceEditMouseHook inplace_edit_mouse_hook() { return inplace_hook; }

}  // namespace zent
