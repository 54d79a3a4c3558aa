// Keyboard navigation: the moves of the navigation keys through the construct tree, and
// their application to a window record.
#include "editor/navigation.h"

#include <algorithm>
#include <vector>

#include "editor/selection.h"
#include "editor/view_commands.h"
#include "render/keywords.h"
#include "render/layout.h"
#include "render/output_device.h"
#include "render/position_query.h"

namespace zent {

namespace {

// Starts with a null selection_moved, so navigate_selection tests the pointer before calling it,
// and moves work with nothing installed.
NavigationDisplay g_display;

// --- Document order ---------------------------------------------------------------------------

// A construct, then its child lists in slot order, then its successor. The walk's own
// segment is entered through title and body, a nested segment only through its title.
void collect_list(Construct* list, const Construct* segment, std::vector<Construct*>* order);

// Recurses with collect_list: this function goes one level down, collect_list runs along the
// siblings in a loop, so the call depth follows the nesting of the tree and not the length of its
// lists. With a null `segment` even the outermost segment counts as nested, which find_first_inner
// relies on.
void collect_children(Construct* c, const Construct* segment, std::vector<Construct*>* order) {
  if (c->kind == KIND_SEGMENT && c != segment) {
    collect_list(get_child(c, ROLE_HEADER), segment, order);
    return;
  }
  for_each_child_slot(0, c, [&](Construct* list, ChildRole) {
    collect_list(list, segment, order);
    return 1;
  });
}

void collect_list(Construct* list, const Construct* segment, std::vector<Construct*>* order) {
  for (Construct* c = list; c; c = c->next) {
    order->push_back(c);
    collect_children(c, segment, order);
  }
}

// The segment itself is not in the result, only what lies below it. A walk that starts from the
// segment therefore finds no starting position in find_in_order.
std::vector<Construct*> document_order(Construct* segment) {
  std::vector<Construct*> order;
  if (segment) collect_children(segment, segment, &order);
  return order;
}

// The role of the list `c` belongs to.
std::uint16_t list_role(const Construct* c) {
  std::uint16_t role = 0;
  get_owner(c, &role);
  return role;
}

bool at_otherwise(const Construct* c) { return list_role(c) == ROLE_OTHERWISE; }

// The owner of c's list, climbing over owners that navigation passes over; its role in *role.
Construct* visible_owner(const Construct* c, std::uint16_t* role) {
  std::uint16_t r = 0;
  Construct* owner = get_owner(c, &r);
  while (owner && is_navigation_skipped(owner)) owner = get_owner(owner, &r);
  if (role) *role = r;
  return owner;
}

// The last construct of a list that is not passed over.
Construct* last_not_skipped(Construct* list) {
  Construct* found = nullptr;
  for (Construct* c = list; c; c = c->next)
    if (!is_navigation_skipped(c)) found = c;
  return found;
}

// The first not-skipped construct in document order inside the list (its subtrees too).
Construct* first_not_skipped_in(Construct* list, Construct* segment) {
  std::vector<Construct*> order;
  collect_list(list, segment, &order);
  for (Construct* c : order)
    if (!is_navigation_skipped(c)) return c;
  return nullptr;
}

// The slot index of `role` in the owner's kind; -1 when none.
int slot_of(const Construct* owner, std::uint16_t role) {
  KindSlots slots = kind_child_roles(owner->kind);
  for (int i = 0; i < slots.count; ++i)
    if (slots.roles[i] == role) return i;
  return -1;
}

// The owner's list at slot `index` (a segment's body only when it is in memory).
Construct* list_at_slot(const Construct* owner, int index) {
  KindSlots slots = kind_child_roles(owner->kind);
  ChildRole role = slots.roles[index];
  if (owner->kind == KIND_SEGMENT && role == ROLE_BODY && !segment_body_in_memory(owner))
    return nullptr;
  return get_child(owner, role);
}

// The ancestor of `c` whose list hangs directly from a segment.
Construct* top_level_ancestor(Construct* c) {
  Construct* t = c;
  for (;;) {
    Construct* owner = get_owner(t, nullptr);
    if (!owner || owner->kind == KIND_SEGMENT) return t;
    t = owner;
  }
}

bool is_title_of(const Construct* c, const Construct* segment) {
  return c && segment && get_child(segment, ROLE_HEADER) == c;
}

}  // namespace

// --- Commands ----------------------------------------------------------------------------------

NavigationStep navigation_step(unsigned command, int direction) {
  NavigationStep s;
  auto set = [&s](int action, std::uint16_t reveal) {
    s.action = action;
    s.reveal = reveal;
  };
  switch (command) {
    case CMD_SELECT_LIST_FIRST: set(NAV_LIST_FIRST, REVEAL_FIRST_TOP); break;
    case CMD_SELECT_LIST_LAST: set(NAV_LIST_LAST, REVEAL_LAST_BOTTOM); break;
    case CMD_SELECT_SEGMENT_FIRST: set(NAV_SEGMENT_FIRST, REVEAL_FIRST_TOP); break;
    case CMD_SELECT_SEGMENT_LAST: set(NAV_SEGMENT_LAST, REVEAL_LAST_BOTTOM); break;
    case CMD_SELECT_VISIBLE: set(NAV_FIRST_VISIBLE, REVEAL_FIRST_CENTRED); break;
    case CMD_SELECT_PREVIOUS: set(NAV_PREVIOUS, REVEAL_FIRST_TOP); break;
    case CMD_SELECT_NEXT: set(NAV_NEXT, REVEAL_LAST_BOTTOM); break;
    case CMD_SELECT_OWNER: set(NAV_OWNER, REVEAL_FIRST_TOP); break;
    case CMD_SELECT_FIRST_INNER: set(NAV_FIRST_INNER, REVEAL_FIRST_TOP); break;
    case CMD_SELECT_NEXT_BRANCH: set(NAV_NEXT_BRANCH, REVEAL_FIRST_TOP); break;
    case CMD_SELECT_PREVIOUS_BRANCH: set(NAV_PREVIOUS_BRANCH, REVEAL_FIRST_TOP); break;
    case CMD_SELECT_NEXT_IN_ORDER: set(NAV_NEXT_IN_ORDER, REVEAL_FIRST_TOP); break;
    case CMD_SELECT_PREVIOUS_IN_ORDER: set(NAV_PREVIOUS_IN_ORDER, REVEAL_FIRST_TOP); break;
    case CMD_SELECT_NEXT_TEXT: set(NAV_NEXT_TEXT, REVEAL_FIRST_TOP); break;
    case CMD_SELECT_PREVIOUS_TEXT: set(NAV_PREVIOUS_TEXT, REVEAL_FIRST_TOP); break;
    // The direction decides which end moves. In a list A, B, C with B selected, Shift+Down gives
    // B..C grown forward; Shift+Up then takes C off again and leaves B as a single selection. The
    // next Shift+Up finds no forward direction and extends to A..B.
    case CMD_EXTEND_UP:
      if (direction == SELECT_EXTENDED_FORWARD)
        set(NAV_SHRINK_AT_END, REVEAL_LAST_BOTTOM);
      else
        set(NAV_EXTEND_UP, REVEAL_FIRST_TOP);
      break;
    case CMD_EXTEND_DOWN:
      if (direction == SELECT_EXTENDED_BACK)
        set(NAV_SHRINK_AT_FRONT, REVEAL_FIRST_TOP);
      else
        set(NAV_EXTEND_DOWN, REVEAL_LAST_BOTTOM);
      break;
    case CMD_EXTEND_TO_LIST_FIRST: set(NAV_EXTEND_TO_LIST_FIRST, REVEAL_FIRST_TOP); break;
    case CMD_EXTEND_TO_LIST_LAST: set(NAV_EXTEND_TO_LIST_LAST, REVEAL_LAST_BOTTOM); break;
    case CMD_EXTEND_TO_SEGMENT_START: set(NAV_EXTEND_TO_SEGMENT_START, REVEAL_FIRST_TOP); break;
    case CMD_EXTEND_TO_SEGMENT_END: set(NAV_EXTEND_TO_SEGMENT_END, REVEAL_LAST_BOTTOM); break;
    case CMD_SELECT_OWNER_LIST: set(NAV_OWNER_LIST, REVEAL_NONE); break;
    case CMD_SELECT_INNER_LIST: set(NAV_INNER_LIST, REVEAL_FIRST_TOP); break;
    case CMD_SELECT_PREVIOUS_LIST: set(NAV_PREVIOUS_LIST, REVEAL_LAST_BOTTOM); break;
    case CMD_SELECT_NEXT_LIST: set(NAV_NEXT_LIST, REVEAL_FIRST_TOP); break;
    default: break;
  }
  return s;
}

// Capture and mode 2 are tested first, so they also refuse the insert commands. In mode 1 the
// other navigation commands still pass.
bool navigation_refused(unsigned command, bool capture_active, int mouse_mode) {
  if (capture_active || mouse_mode == 2) return true;
  if (command == CMD_INSERT_BEFORE_SELECTION || command == CMD_INSERT_AFTER_SELECTION)
    return mouse_mode != 1;
  return false;
}

// --- Skipped constructs and walks --------------------------------------------------------------

bool is_navigation_skipped(const Construct* c) {
  if (!c) return false;
  std::uint16_t role = 0;
  const Construct* owner = get_owner(c, &role);
  // Tested before the list-head check below, so such a branch is skipped at any position in its
  // list.
  if ((c->kind == KIND_ON_CONDITION_BRANCH || c->kind == KIND_ON_SELECTOR_BRANCH) &&
      role == ROLE_OTHERWISE)
    return true;
  // From here on only the head of a list can be skipped; later members of the same condition,
  // header or trailing declaration list stay selectable.
  if (!owner || get_child(owner, role) != c) return false;
  if (role == ROLE_CONDITION && owner->kind == KIND_ON_CONDITION_BRANCH) return at_otherwise(owner);
  if (role == ROLE_HEADER && owner->kind == KIND_ON_SELECTOR_BRANCH) return at_otherwise(owner);
  if (role == ROLE_TRAILING_DECLARATIONS && owner->kind == KIND_CLASS)
    return !shows_class_sections(owner);
  return false;
}

// The role tested is that of the list each construct sits in directly. Passing over a construct at
// a text role or in a condition does not pass over what lies below it, since the walk has already
// collected the whole subtree.
Construct* find_first_inner(Construct* c) {
  if (!c) return nullptr;
  std::vector<Construct*> order;
  // Below a nested segment lies only its title, which is a text list: nothing is found.
  collect_children(c, c->kind == KIND_SEGMENT ? nullptr : c, &order);
  for (Construct* inner : order) {
    if (is_navigation_skipped(inner)) continue;
    std::uint16_t role = list_role(inner);
    if (is_text_role(role) || role == ROLE_CONDITION) continue;
    return inner;
  }
  return nullptr;
}

// Empty lists, and lists where everything is skipped, do not end the search. With the start in
// slot 0 of three and slot 1 empty, the loop moves on and returns the first selectable construct
// of slot 2. Leaving the title of a nested segment finds nothing: the count is 1 there and the
// loop starts at 1 or higher.
Construct* find_next_branch(Construct* segment, Construct* start) {
  if (!start) return nullptr;
  std::uint16_t role = 0;
  Construct* owner = visible_owner(start, &role);
  if (!owner) return nullptr;
  int slot = slot_of(owner, role);
  if (slot < 0) return nullptr;
  // A nested segment's body is never walked into.
  const int count = owner->kind == KIND_SEGMENT && owner != segment ? 1 : kind_child_roles(owner->kind).count;
  for (int i = slot + 1; i < count; ++i)
    if (Construct* found = first_not_skipped_in(list_at_slot(owner, i), segment)) return found;
  return nullptr;
}

// Uses the direct owner of `list_head` without climbing over skipped ones. The caller must have
// done that already, as plan_navigation does by passing the head of the list found through
// visible_owner. An unknown role gives slot -1, the loop starts at -2 and null is returned.
Construct* find_previous_branch(Construct* segment, Construct* list_head) {
  (void)segment;
  if (!list_head) return nullptr;
  std::uint16_t role = 0;
  Construct* owner = get_owner(list_head, &role);
  if (!owner) return nullptr;
  int slot = slot_of(owner, role);
  for (int i = slot - 1; i >= 0; --i)
    if (Construct* found = last_not_skipped(list_at_slot(owner, i))) return found;
  return nullptr;
}

namespace {

// The nearest construct after (step +1) or before (step -1) `start` in document order that
// is not passed over (and is a text construct with `text_only`).
Construct* find_in_order(Construct* segment, Construct* start, bool text_only, int step) {
  if (!segment || !start) return nullptr;
  std::vector<Construct*> order = document_order(segment);
  auto at = std::find(order.begin(), order.end(), start);
  if (at == order.end()) return nullptr;
  // The index is signed because a backward step from position 0 gives -1, which must end the loop
  // instead of wrapping round to a huge unsigned value.
  for (std::ptrdiff_t i = (at - order.begin()) + step;
       i >= 0 && i < static_cast<std::ptrdiff_t>(order.size()); i += step) {
    Construct* c = order[static_cast<std::size_t>(i)];
    if (is_navigation_skipped(c) || (text_only && !is_text_construct(c))) continue;
    return c;
  }
  return nullptr;
}

}  // namespace

Construct* find_next_in_order(Construct* segment, Construct* start, bool text_only) {
  return find_in_order(segment, start, text_only, 1);
}

Construct* find_previous_in_order(Construct* segment, Construct* start, bool text_only) {
  return find_in_order(segment, start, text_only, -1);
}

// --- The moves ---------------------------------------------------------------------------------

NavigationResult plan_navigation(const NavigationState& state, int action) {
  NavigationResult r;
  Construct* segment = state.shown_segment;
  if (!segment) return r;
  Construct* first = state.first;
  // A selection with only its first end set is treated as a single construct.
  Construct* last = state.last ? state.last : first;
  if (!first && action != NAV_SEGMENT_FIRST && action != NAV_SEGMENT_LAST &&
      action != NAV_FIRST_VISIBLE)
    return r;
  // Null when the body is not in memory. Moves into the body then find nothing, and
  // NAV_FIRST_VISIBLE falls back to the title.
  Construct* body = segment_body_in_memory(segment) ? segment_body(segment) : nullptr;
  Construct* title = get_child(segment, ROLE_HEADER);
  Construct* a = nullptr;  // the new range
  Construct* b = nullptr;
  int direction = SELECT_SINGLE;
  // The range begins at the construct found, not at the head of its list, so skipped constructs
  // before it stay outside.
  auto whole_list_from = [&](Construct* from) {
    a = from;
    b = from ? last_in_list(from) : nullptr;
  };
  switch (action) {
    case NAV_LIST_FIRST: a = b = first_in_list(first); break;
    case NAV_LIST_LAST: a = b = last_in_list(first); break;
    case NAV_SEGMENT_FIRST: a = b = body; break;
    case NAV_SEGMENT_LAST: a = b = last_in_list(body); break;
    case NAV_FIRST_VISIBLE: a = b = body ? state.first_visible : title; break;
    case NAV_PREVIOUS:
      if (first == body)
        a = b = title;
      else if (first_in_list(first) != first)
        a = b = first->back;
      break;
    case NAV_NEXT:
      if (is_title_of(first, segment))
        a = b = body;
      else
        a = b = last->next;
      break;
    case NAV_OWNER:
    case NAV_OWNER_LIST: {
      Construct* owner = visible_owner(first, nullptr);
      // Leaves the range empty at the top level, so the shown segment never becomes the selection
      // this way.
      if (!owner || owner == segment) break;
      if (action == NAV_OWNER) {
        a = b = owner;
      } else {
        a = first_in_list(owner);
        b = last_in_list(owner);
      }
      break;
    }
    case NAV_FIRST_INNER: a = b = find_first_inner(first); break;
    case NAV_INNER_LIST: whole_list_from(find_first_inner(first)); break;
    case NAV_NEXT_BRANCH: a = b = find_next_branch(segment, first); break;
    case NAV_NEXT_LIST: whole_list_from(find_next_branch(segment, first)); break;
    case NAV_PREVIOUS_BRANCH:
    case NAV_PREVIOUS_LIST: {
      std::uint16_t role = 0;
      Construct* owner = visible_owner(first, &role);
      // Goes from the role back to the head of the list, because find_previous_branch must start
      // from a construct directly below the visible owner and `first` may lie deeper, inside a
      // skipped branch.
      Construct* head = owner ? get_child(owner, role) : nullptr;
      Construct* found = find_previous_branch(segment, head);
      if (!found) break;
      if (action == NAV_PREVIOUS_BRANCH) {
        a = b = found;
      } else {
        a = first_in_list(found);
        // Ends at the construct found, so skipped constructs at the tail of that list are left
        // out.
        b = found;
      }
      break;
    }
    case NAV_NEXT_IN_ORDER:
    case NAV_NEXT_TEXT:
      a = b = find_next_in_order(segment, first, action == NAV_NEXT_TEXT);
      break;
    case NAV_PREVIOUS_IN_ORDER:
    case NAV_PREVIOUS_TEXT:
      a = b = find_previous_in_order(segment, first, action == NAV_PREVIOUS_TEXT);
      break;
    case NAV_EXTEND_UP:
      // Same guard as in NAV_PREVIOUS: the head of a list has no previous sibling to join.
      if (first_in_list(first) != first) {
        a = first->back;
        b = last;
        direction = SELECT_EXTENDED_BACK;
      }
      break;
    case NAV_EXTEND_DOWN:
      if (last->next) {
        a = first;
        b = last->next;
        direction = SELECT_EXTENDED_FORWARD;
      }
      break;
    case NAV_EXTEND_TO_LIST_FIRST:
      a = first_in_list(first);
      b = last;
      direction = SELECT_EXTENDED_BACK;
      break;
    case NAV_EXTEND_TO_LIST_LAST:
      a = first;
      b = last_in_list(first);
      direction = SELECT_EXTENDED_FORWARD;
      break;
    case NAV_EXTEND_TO_SEGMENT_START: {
      // A range cannot span two levels, so a nested selection is replaced by its ancestor at the
      // top level. With a body A, B, C and the selection somewhere inside B, the result is A..B.
      // If B..C itself is selected, `t` equals `first`, the old end is kept and the result is
      // A..C.
      Construct* t = top_level_ancestor(first);
      a = first_in_list(t);
      b = t == first ? last : t;
      direction = SELECT_EXTENDED_BACK;
      break;
    }
    case NAV_EXTEND_TO_SEGMENT_END: {
      // Mirror image of the case above: a selection inside B gives B..C, and a selected A..B
      // becomes A..C.
      Construct* t = top_level_ancestor(last);
      a = t == last ? first : t;
      b = last_in_list(t);
      direction = SELECT_EXTENDED_FORWARD;
      break;
    }
    case NAV_SHRINK_AT_END:
      // A single construct cannot shrink, so the selection never becomes empty. A..C becomes A..B.
      if (first != last) {
        a = first;
        b = last->back;
        direction = SELECT_EXTENDED_FORWARD;
      }
      break;
    case NAV_SHRINK_AT_FRONT:
      if (first != last) {
        a = first->next;
        b = last;
        direction = SELECT_EXTENDED_BACK;
      }
      break;
    default: break;
  }
  if (!a || !b || a == segment) return r;
  // An identical range counts as no change, so the caller neither scrolls nor notifies the
  // display, and the stored direction stays as it was.
  if (a == first && b == last) return r;
  r.changed = true;
  r.first = a;
  r.last = b;
  // A range reduced to one construct loses its direction, so the next Shift+Up or Shift+Down
  // extends it again.
  r.direction = a == b ? SELECT_SINGLE : direction;
  return r;
}

// --- On a window record ------------------------------------------------------------------------

namespace {

// The construct under the window whose top-left corner, else whose top row, is visible;
// else the construct under the middle of the window's top edge.
Construct* first_visible_in_view(Canvas* dc, ViewWindow* view) {
  Construct* segment = view->shown_segment;
  PositionQuery q{};
  q.dc = dc;
  q.stop = segment;
  for (std::int16_t mode : {FIRST_VISIBLE_PIXEL, FIRST_VISIBLE_ROW}) {
    q.mode = mode;
    first_visible_construct(segment, 0, 0, &q);
    if (q.result) return q.result;
  }
  q.point = Point{view->window_org.x + view->window_ext.x / 2, view->window_org.y};
  hit_test_construct(segment, 0, 0, &q);
  return q.result;
}

}  // namespace

bool navigate_selection(ViewWindow* view, int action, std::uint16_t reveal) {
  if (!view || !view->shown_segment) return false;
  ViewSystem* system = view_system();
  Canvas* dc = system ? system->open_canvas(view) : nullptr;
  OutputScope scope(static_cast<OutputDevice>(view_device(view)), OUTPUT_WINDOW);
  // Without a canvas or a usable layout the selection can still move; only the search for the
  // first visible construct and the scrolling are left out.
  const bool readable = dc && is_layout_usable(view->shown_segment, view_device(view));
  NavigationState state;
  state.shown_segment = view->shown_segment;
  state.first = view->selection_first;
  state.last = view->selection_last;
  state.direction = view->selection_direction;
  if (action == NAV_FIRST_VISIBLE && readable) state.first_visible = first_visible_in_view(dc, view);
  NavigationResult r = plan_navigation(state, action);
  bool scrolled = false;
  if (r.changed) {
    set_view_selection(view, r.first, r.last);
    // Kept in the record because the next Shift+Up or Shift+Down needs it to choose between
    // shrinking and extending.
    view->selection_direction = static_cast<std::int16_t>(r.direction);
    // This end of the range alone decides whether scrolling is needed, but scroll_to_element is
    // given the whole range.
    Construct* shown = (reveal & SCROLL_TO_LAST) ? r.last : r.first;
    if (readable && reveal != REVEAL_NONE && !construct_needs_no_scroll(dc, view, shown, reveal)) {
      ViewPair before = view->window_org;
      scroll_to_element(dc, view, r.first, r.last, nullptr, reveal);
      // Compares the origin before and after, so a scroll request that moved nothing is reported
      // as not scrolled.
      scrolled = before.x != view->window_org.x || before.y != view->window_org.y;
    }
  }
  // A non-null `dc` implies a non-null `system`, since the canvas came from it.
  if (dc) system->close_canvas(view, dc);
  // Called last, when the record holds the new selection, direction and origin and the canvas is
  // closed again. It runs for every change, scrolled or not.
  if (r.changed && g_display.selection_moved) g_display.selection_moved(view, scrolled);
  return r.changed;
}

// Stores a copy, so the caller's struct need not outlive the call. Passing a default
// NavigationDisplay removes the callback.
void set_navigation_display(const NavigationDisplay& display) { g_display = display; }
const NavigationDisplay& navigation_display() { return g_display; }

}  // namespace zent
