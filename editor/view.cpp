// The view records and their ring, scroll arithmetic, titles and the refresh of the
// diagram windows, written against the ViewSystem so that no window is needed here.
#include "editor/view.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/document/edition_hooks.h"
#include "core/formats/segment_bodies.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "core/platform/texts.h"
#include "editor/inplace_edit.h"
#include "editor/menu_state.h"
#include "editor/mouse_modes.h"
#include "editor/search.h"
#include "editor/selection.h"
#include "editor/undo.h"
#include "editor/view_host.h"
#include "render/layout.h"
#include "render/output_device.h"

namespace zent {

// Keeps one record for each diagram window in a circular doubly linked ring and derives scroll
// origins, scroll bars, layout refreshes and titles from those records. Window work goes through
// g_system, so most functions here test it for null before use. A new tree comes in through
// show_tree_in_views, which points the records at it and then refreshes them; close_diagram_views
// lets go of the old tree before freeing it. After an edit, revalidate_views drops windows whose
// segment has gone, renumbers and lays out again. The hooks near the middle let lower layers ask
// whether a window or an undo step still needs a construct.
ViewWindow* current_view = nullptr;

namespace {

// Not owned here, and may be null: record and scroll arithmetic still work then, while region,
// canvas and window calls are skipped.
ViewSystem* g_system = nullptr;
Construct* g_root = nullptr;
// Any record of the ring (the program has one document, so one ring); null: no window.
ViewWindow* g_ring = nullptr;

// Origins are stored in 16 bits while sums are made in 32, so a value is pinned to the range
// instead of wrapping: 40000 becomes 32767, not a negative origin.
std::int16_t saturate16(std::int32_t v) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767));
}

// Meant for a fresh block: it does not release a text region, so a record that still owned one
// would lose the handle.
void clear_record(ViewWindow* view) {
  std::memset(view, 0, sizeof *view);
  for (Rect& r : view->highlight_rects) r = kNoRect;
}

// The handle is set to null even when there is no system to delete it, so a second call on the
// same record does nothing.
void delete_region(ViewWindow* view) {
  if (view->text_region && g_system) g_system->delete_region(view->text_region);
  view->text_region = nullptr;
}

// Forgets everything a record holds of the tree but its shown segment.
void forget_selection_state(ViewWindow* view) {
  view->selection_first = nullptr;
  view->selection_last = nullptr;
  view->selection_direction = 0;
  view->anchor = {0, 0};
  view->caret = {0, 0};
  view->search_hit = nullptr;
  view->search_hit_offset = 0;
  view->search_hit_rect = Rect{0, 0, 0, 0};
  delete_region(view);
  for (Rect& r : view->highlight_rects) r = kNoRect;
}

// The size the layout gave the shown segment on this view's device; without a view or a segment it
// is 0 by 0, which callers treat as a picture that fits.
Extent shown_extent(const ViewWindow* view) {
  if (!view || !view->shown_segment) return Extent{0, 0};
  return get_view_segment_info(view->shown_segment)->geometry[view_device(view)].total;
}

// The records of the ring from `start` on, collected before anything is done to them.
std::vector<ViewWindow*> ring_records(ViewWindow* start) {
  // Callers free, unlink or retarget records while they loop, so they walk this copy and not the
  // live links. The order is that of the ring, with start first; a null start gives an empty list.
  std::vector<ViewWindow*> out;
  if (!start) return out;
  ViewWindow* v = start;
  do {
    out.push_back(v);
    v = v->next;
  } while (v && v != start);
  return out;
}

// Destroys the windows collected during a walk; a record without window is freed here.
void destroy_views(const std::vector<ViewWindow*>& doomed) {
  // A record that has a window but no system to destroy it is freed directly as well, so no doomed
  // record stays in the ring.
  for (ViewWindow* v : doomed) {
    if (v->window && g_system)
      g_system->destroy_window(v->window);
    else
      view_window_destroyed(v);
  }
}

}  // namespace

Construct* diagram_root() { return g_root; }
void set_diagram_root(Construct* root) { g_root = root; }

void set_view_system(ViewSystem* system) { g_system = system; }
ViewSystem* view_system() { return g_system; }

ViewWindow* view_ring() { return g_ring; }

// --- Ring and records ----------------------------------------------------------------------

void copy_view_state(ViewWindow* dest, const ViewWindow* source) {
  // Copying a record onto itself must stop here, because the next step deletes the destination's
  // region, which would then also be the source's.
  if (!dest || !source || dest == source) return;
  delete_region(dest);
  // The links are the destination's own place in the ring. Taking the source's links over in the
  // assignment would leave a record its neighbours do not point to.
  ViewWindow* prev = dest->prev;
  ViewWindow* next = dest->next;
  *dest = *source;
  dest->prev = prev;
  dest->next = next;
  // The assignment copied the source's handle. It is replaced by a duplicate, or by null, because
  // each record deletes its own region and a shared handle would be deleted twice.
  dest->text_region =
      source->text_region && g_system ? g_system->copy_region(source->text_region) : nullptr;
}

// Makes a record that forms a ring by itself, optionally starting from the state of another
// record. It becomes the known ring only when there was none; returns null when the block cannot
// be allocated.
ViewWindow* new_view(WindowRef window, const ViewWindow* source) {
  auto* view = static_cast<ViewWindow*>(alloc_block(sizeof(ViewWindow)));
  if (!view) return nullptr;
  clear_record(view);
  if (source) copy_view_state(view, source);
  // Set after the copy, which brings the source's window along with the rest of the state.
  view->window = window;
  view->prev = view;
  view->next = view;
  if (!g_ring) g_ring = view;
  return view;
}

// Links the new record just before ring_member, which makes it the last one in a walk that starts
// there: with A and B in the ring, inserting C at A gives A, B, C. Without a ring member the
// record becomes a ring of its own through new_view.
ViewWindow* insert_new_view(WindowRef window, ViewWindow* ring_member, const ViewWindow* source) {
  if (!ring_member) return new_view(window, source);
  auto* view = static_cast<ViewWindow*>(alloc_block(sizeof(ViewWindow)));
  if (!view) return nullptr;
  clear_record(view);
  if (source) copy_view_state(view, source);
  view->window = window;
  // A refresh pending for the source does not carry over to the copy.
  view->needs_refresh = 0;
  view->next = ring_member;
  view->prev = ring_member->prev;
  ring_member->prev->next = view;
  ring_member->prev = view;
  return view;
}

namespace {
// A pick handed over by the deactivated window under the held button, until the activated
// window's activate_view takes it.
struct HandedOverPick {
  // Only compared with other records, and reset by free_view when that record goes away, so that
  // it cannot match a later record at the same address.
  ViewWindow* from = nullptr;
  // Owned here until activate_view passes it to record_view_switch or drop_handed_over_pick frees
  // it.
  UndoStep* earlier_switch = nullptr;
};
HandedOverPick g_handed_over;

// True while an insertion point is being picked for a command whose undo group is still open; only
// then does a window switch become part of that command.
bool picking_in_group() {
  return current_mouse_mode == MOUSE_MODE_INSERTION_POINT && running_undo_group() != nullptr;
}

void drop_handed_over_pick() {
  if (g_handed_over.earlier_switch) free_undo_step(g_handed_over.earlier_switch);
  g_handed_over = HandedOverPick{};
}
}  // namespace

// Takes the record out of the ring and frees it, without touching its window. Returns the record
// after it, or null when it was the last. It does not reset current_view; view_window_destroyed
// does that first.
ViewWindow* free_view(ViewWindow* view) {
  if (!view) return nullptr;
  if (g_handed_over.from == view) drop_handed_over_pick();
  ViewWindow* next = view->next == view ? nullptr : view->next;
  if (next) {
    view->prev->next = view->next;
    view->next->prev = view->prev;
  }
  // The ring entry point must move off the freed record; when that was the only one, next is null
  // and the ring counts as empty.
  if (g_ring == view) g_ring = next;
  forget_view_ref(view);
  // Has to come before the record is zeroed, or the region handle would be lost without being
  // deleted.
  delete_region(view);
  std::memset(view, 0, sizeof *view);
  free_block(view);
  return next;
}

// Null criteria match any record, and those given must hold together. With only a window given it
// finds that window's record; with none given it returns start itself.
ViewWindow* find_view(ViewWindow* start, const ViewWindow* view, WindowRef window,
                      const Construct* segment) {
  for (ViewWindow* v : ring_records(start)) {
    if (view && v != view) continue;
    if (window && v->window != window) continue;
    if (segment && v->shown_segment != segment) continue;
    return v;
  }
  return nullptr;
}

Construct* find_view_of_other_segment(const ViewWindow* view) {
  if (!view) return nullptr;
  for (ViewWindow* v : ring_records(view->next))
    if (v != view && v->shown_segment != view->shown_segment) return view->shown_segment;
  return nullptr;
}

int view_ring_size(const ViewWindow* view) {
  return static_cast<int>(ring_records(const_cast<ViewWindow*>(view)).size());
}

// Drops a record whose window is gone and tells the caller when a single one remains: with two
// windows, closing one returns the other, while with three it returns null.
ViewWindow* view_window_destroyed(ViewWindow* view) {
  if (!view) return nullptr;
  // Cleared before the record is freed, so that current_view does not point to released memory.
  if (view == current_view) current_view = nullptr;
  ViewWindow* next = free_view(view);
  ViewWindow* left = current_view ? current_view : next;
  return left && left->next == left ? left : nullptr;
}

// Lets the records go of the old tree and then frees it. The current record survives in either
// mode; the others are emptied when keep_windows is set and destroyed when it is not.
void close_diagram_views(Construct* old_root, bool keep_windows) {
  ViewWindow* current = current_view ? current_view : g_ring;
  std::vector<ViewWindow*> doomed;
  for (ViewWindow* v : ring_records(current)) {
    forget_selection_state(v);
    if (v == current) continue;
    if (keep_windows) {
      v->shown_segment = nullptr;
      v->painted_segment = nullptr;
    } else {
      doomed.push_back(v);
    }
  }
  // Their records hold pointers into the old tree until their windows are gone.
  destroy_views(doomed);
  if (current) {
    // When the windows stay, segment ids stay too, and show_tree_in_views uses them to find the
    // same segments in the next tree. With id 0 the window comes up on the top segment.
    if (!keep_windows) current->segment_id = 0;
    current->shown_segment = nullptr;
    current->painted_segment = nullptr;
  }
  // Done before the free so that g_root does not name released constructs. A list that is not the
  // root leaves g_root as it is.
  if (old_root == g_root) g_root = nullptr;
  free_construct_list(current ? current->window : nullptr, old_root);
  const ViewHost& host = view_host();
  if (host.invalidate_tool_windows) host.invalidate_tool_windows(nullptr);
  if (current && current->window && g_system) g_system->invalidate(current->window);
}


// Called for the window that loses activation, before activate_view names the new one. A leftover
// pick is dropped first; a new one is handed over only if a pick is under way in an open undo
// group with the mouse captured.
void view_losing_activation(ViewWindow* deactivated) {
  drop_handed_over_pick();
  if (!deactivated || !picking_in_group() || !view_capture_active) return;
  // The step of an earlier switch must not be undone with what the window recorded.
  g_handed_over.from = deactivated;
  // The step is taken out of the undo records before the window gives up its pick and is kept
  // aside for record_view_switch.
  g_handed_over.earlier_switch = take_view_switch_step();
  picking_window_switch(deactivated->window, false);
}

// Takes the deactivated window's pick over to the activated one, or just refreshes the tool
// windows when no pick is running. Switching to the same window changes nothing. It sets
// current_view only on the picking path; on the plain path that is left to the caller.
ViewWindow* activate_view(ViewWindow* deactivated, ViewWindow* activated) {
  if (!activated || activated == deactivated) return activated;
  const ViewHost& host = view_host();
  if (picking_in_group() && deactivated) {
    // The pending command goes on in the activated window; a window that was not told of
    // its deactivation (a direct call) hands the pick over now.
    if (g_handed_over.from != deactivated) view_losing_activation(deactivated);
    // Still false when view_losing_activation found no mouse capture; the switch is then recorded,
    // but the new window does not resume a held pick.
    const bool held = g_handed_over.from == deactivated;
    UndoStep* earlier = g_handed_over.earlier_switch;
    // Reset without freeing, because the step now lives in the local variable and goes on to
    // record_view_switch. Calling drop_handed_over_pick here would free it first.
    g_handed_over = HandedOverPick{};
    record_view_switch(deactivated, activated, earlier);
    current_view = activated;
    if (host.invalidate_tool_windows) host.invalidate_tool_windows(g_root);
    if (held) picking_window_switch(activated->window, true);
    return activated;
  }
  drop_handed_over_pick();
  if (host.invalidate_tool_windows) host.invalidate_tool_windows(g_root);
  return activated;
}

// Returns 0 and leaves the record untouched when there is no view or the body cannot be read, so
// the caller must choose something else to show. A failed load of a body that is neither on file
// nor a skeleton is no obstacle: that segment is shown as it is.
int set_view_segment(ViewWindow* view, Construct* segment, std::uint16_t flags) {
  if (!view) return 0;
  // A shown body is laid out and painted: it must be resident in full.
  // A body that lies on file and cannot be read is not shown.
  if (segment && segment->kind == KIND_SEGMENT && !(segment_flags(segment) & SEGMENT_BODY_LOADED) &&
      !load_segment_body(segment) && (segment_flags(segment) & (SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON)))
    return 0;
  view->shown_segment = segment;
  SegmentInfo* info = segment_info(segment);
  view->segment_id = info ? info->segment_id : 0;
  view->window_org = {0, 0};
  // What was painted belonged to the earlier segment, so nothing counts as painted until the next
  // paint.
  view->painted_segment = nullptr;
  if (flags & VIEW_SEGMENT_CLEAR_SELECTION) forget_selection_state(view);
  return 1;
}

// Makes top the root and moves the windows to it. A record finds its segment again by the id it
// kept; with id 0, or an id the new tree lacks, it shows the top segment.
void show_tree_in_views(Construct* top) {
  g_root = top;
  ViewWindow* start = current_view ? current_view : g_ring;
  for (ViewWindow* v : ring_records(start)) {
    Construct* shown = top;
    if (v->segment_id) {
      SegmentLookup lookup{v->segment_id, nullptr, 1, 1, 0};
      if (locate_segment_by_id(top, &lookup) == SEARCH_FOUND && lookup.result)
        shown = lookup.result;
    }
    // Whatever the record selected belonged to the tree that was replaced; a body that
    // cannot be read leaves the window on the top segment rather than on the old tree.
    if (!set_view_segment(v, shown, VIEW_SEGMENT_CLEAR_SELECTION))
      set_view_segment(v, top, VIEW_SEGMENT_CLEAR_SELECTION);
  }
  // A second pass, so that refreshing one window, with the callbacks this runs, cannot meet a
  // record that still points into the replaced tree.
  for (ViewWindow* v : ring_records(start))
    refresh_view(v->window, v, REFRESH_LAYOUT | REFRESH_FRAME);
}

// --- Hooks into the lower layers -------------------------------------------------------------

namespace {

int ring_view_count() { return view_ring_size(g_ring); }

// Index 0 is the record g_ring points to, and the others follow in ring order; an index outside
// the ring gives null.
Construct* ring_shown_segment(int index) {
  std::vector<ViewWindow*> all = ring_records(g_ring);
  return index >= 0 && index < static_cast<int>(all.size()) ? all[index]->shown_segment : nullptr;
}

// The segment around a construct of an undo step (the anchor may be the segment itself).
bool step_needs_segment(const Construct* c, bool itself, const Construct* segment, bool or_nested) {
  // With itself set, a segment counts as its own surroundings; otherwise the segment enclosing the
  // construct is taken. With or_nested the tested segment may also lie further out.
  const Construct* around = itself && c && c->kind == KIND_SEGMENT ? c : get_enclosing_segment(c);
  if (!around) return false;
  return or_nested ? segment_encloses(segment, around) : around == segment;
}

// The segments around the constructs that undo steps take away or bring back stay in
// memory: a body discarded after a save would cut those constructs off their steps.
bool ring_keeps_segment(const Construct* segment, bool or_nested) {
  // Both the current and the previous history are followed through their older links, since steps
  // of either can still name constructs in the segment.
  for (UndoGroup* kept : {current_undo_group, previous_undo_group})
    for (UndoGroup* g = kept; g; g = g->older)
      for (UndoStep* step = g->steps; step; step = step->older) {
        // Only ops up to UNDO_MOVED_FROM have their payload read as a range here, so the order of
        // the op values matters: a new range op placed after it would be passed over.
        if (step->op > UNDO_MOVED_FROM) continue;
        if (step_needs_segment(step->payload.range.first, false, segment, or_nested) ||
            step_needs_segment(step->payload.range.anchor, true, segment, or_nested))
          return true;
      }
  return false;
}

// Tells the lower layers whether a record or an undo step still points to the construct. A new
// construct pointer added to the record needs a test here and a case in ring_replace.
bool ring_holds(const Construct* c) {
  if (!c) return false;
  for (ViewWindow* v : ring_records(g_ring))
    if (v->shown_segment == c || v->painted_segment == c || v->selection_first == c ||
        v->selection_last == c || v->search_hit == c)
      return true;
  return undo_holds_construct(c);
}

// Redirects pointers from a construct that is about to go to its replacement, or drops them when
// replacement is null. The old construct must still be linked into the tree, because its enclosing
// segment may be looked up.
void ring_replace(const Construct* old, Construct* replacement) {
  if (!old) return;
  for (ViewWindow* v : ring_records(g_ring)) {
    if (v->shown_segment == old) {
      Construct* shown = replacement;
      if (!shown) shown = get_enclosing_segment(old);
      // The fallbacks run from the replacement to the enclosing segment and then the root; when
      // the root is itself the old construct, the window is left with no segment.
      if (!shown || shown == old) shown = g_root != old ? g_root : nullptr;
      v->shown_segment = shown;
      if (!replacement) forget_selection_state(v);
    }
    if (v->painted_segment == old) v->painted_segment = replacement;
    if (v->selection_first == old || v->selection_last == old) {
      // A selection of one construct moves to the replacement. A longer range is dropped, because
      // with one end exchanged the two ends need no longer bound a run in the same list.
      if (replacement && v->selection_first == v->selection_last)
        v->selection_first = v->selection_last = replacement;
      else
        forget_selection_state(v);
    }
    if (v->search_hit == old) {
      v->search_hit = replacement;
      // The offset counts within the hit's text, so it is kept for a replacement and reset when
      // there is none.
      if (!replacement) v->search_hit_offset = 0;
    }
  }
  undo_replace_construct(old, replacement);
}

// The window is not looked at: there is one ring for the one document, so any record at all
// answers yes.
bool ring_has_window(WindowRef) { return g_ring != nullptr; }

void hook_clear_undo() {
  if (view_host().clear_undo_history) view_host().clear_undo_history();
}

void hook_show_tree(WindowRef, Construct* top) { show_tree_in_views(top); }

void hook_update_commands(WindowRef) { request_command_states(); }

std::uint16_t geometry_device() { return output_device; }
Construct* geometry_shown_segment() { return current_view ? current_view->shown_segment : nullptr; }

}  // namespace

// Registers the functions above with the layers that own the tree, the document and the geometry,
// which can then ask about windows without depending on them.
void install_view_hooks() {
  ViewRing ring;
  ring.view_count = ring_view_count;
  ring.shown_segment = ring_shown_segment;
  ring.keeps_segment = ring_keeps_segment;
  ring.holds_construct = ring_holds;
  ring.replace_construct = ring_replace;
  set_view_ring(ring);
  DiagramWindowHooks hooks{};
  hooks.has_diagram_window = ring_has_window;
  hooks.clear_undo_history = hook_clear_undo;
  hooks.show_tree_in_views = hook_show_tree;
  hooks.update_command_states = hook_update_commands;
  set_diagram_window_hooks(hooks);
  GeometryContext geometry{};
  geometry.output_device = geometry_device;
  geometry.shown_segment = geometry_shown_segment;
  set_geometry_context(geometry);
}

// Puts empty tables in place, so the lower layers no longer call into the ring.
void remove_view_hooks() {
  set_view_ring(ViewRing{});
  set_diagram_window_hooks(DiagramWindowHooks{});
  set_geometry_context(GeometryContext{});
}

// --- Scroll arithmetic ---------------------------------------------------------------------

int view_device(const ViewWindow* view) {
  return view ? inplace_device_for_window(view->window) : DEVICE_SCREEN;
}

// Centres an axis on which the picture is smaller than the window by giving it a negative origin:
// a width of 300 in a window of 500 gives (300 - 500) / 2 = -100, so the picture starts 100 units
// in. An axis that does not fit keeps the origin passed in.
ViewPair set_centred_window_org(Canvas* dc, Extent extent, ViewPair window_size, ViewPair origin) {
  ViewPair out = origin;
  if (window_size.x > 0 && extent.w < static_cast<std::uint16_t>(window_size.x))
    out.x = static_cast<std::int16_t>((static_cast<int>(extent.w) - window_size.x) / 2);
  if (window_size.y > 0 && extent.h < static_cast<std::uint16_t>(window_size.y))
    out.y = static_cast<std::int16_t>((static_cast<int>(extent.h) - window_size.y) / 2);
  if (dc && g_system) g_system->set_window_origin(dc, out);
  return out;
}

// Brings the origin back into the picture, then centres an axis that fits. Call it whenever the
// origin, the window size or the layout has changed.
void clamp_view_origin(ViewWindow* view, Canvas* dc) {
  if (!view) return;
  if (!view->shown_segment) {
    view->window_org = {0, 0};
  } else {
    Extent e = shown_extent(view);
    // Compared without sign: a segment smaller than the window is not clamped here.
    auto clamp_axis = [](std::int16_t origin, std::uint16_t size, std::int16_t window) {
      std::int32_t o = origin < 0 ? 0 : origin;
      // For 1000 in a window of 400 the limit is 600, so an origin of 700 becomes 600. For 300 in
      // a window of 500 the subtraction wraps to 65336, which no origin exceeds, and the centring
      // below decides instead.
      auto limit = static_cast<std::uint16_t>(size - static_cast<std::uint16_t>(window));
      if (static_cast<std::uint16_t>(o) > limit) o = static_cast<std::int16_t>(limit);
      return saturate16(o);
    };
    ViewPair o{clamp_axis(view->window_org.x, e.w, view->window_ext.x),
               clamp_axis(view->window_org.y, e.h, view->window_ext.y)};
    // No canvas is passed, because the one place below sets the origin on it for both branches.
    view->window_org = set_centred_window_org(nullptr, e, view->window_ext, o);
  }
  if (dc && g_system) g_system->set_window_origin(dc, view->window_org);
}

// Gives the origin a scroll code asks for, not yet limited: line up at 0 returns a negative value,
// which scroll_view_by clamps. Bottom in a picture of 1000 with a window of 400 gives 600. An
// unknown code returns the old origin, so nothing moves.
std::int32_t scroll_origin_for_code(int code, std::int32_t origin, std::int32_t step,
                                    std::int32_t window_size, std::int32_t extent,
                                    std::int32_t thumb_position) {
  switch (code) {
    case SCROLL_LINE_UP: return origin - step;
    case SCROLL_LINE_DOWN: return origin + step;
    case SCROLL_PAGE_UP: return origin - window_size;
    case SCROLL_PAGE_DOWN: return origin + window_size;
    case SCROLL_THUMB_POSITION: return thumb_position;
    case SCROLL_TOP: return 0;
    case SCROLL_BOTTOM: return extent - window_size;
    default: return origin;
  }
}

namespace {

bool scroll_axis(WindowRef window, ViewWindow* view, int code, std::int32_t position, bool vertical) {
  if (!view || !view->shown_segment) return false;
  Extent e = shown_extent(view);
  std::int32_t extent = vertical ? e.h : e.w;
  std::int32_t size = vertical ? view->window_ext.y : view->window_ext.x;
  // An axis that fits is centred by a negative origin and has nowhere to scroll to.
  if (extent <= size) return false;
  std::int32_t step = draw_metrics.row_height[view_device(view)];
  // Rounded up to an even number, 17 to 18 for example, because scroll_view_by cuts odd movements
  // down to even ones and repeated line steps would drift from the row height.
  step = (step + 1) & ~1;
  std::int32_t origin = vertical ? view->window_org.y : view->window_org.x;
  std::int32_t target = scroll_origin_for_code(code, origin, step, size, extent, position);
  return vertical ? scroll_view_by(window, view, 0, target - origin)
                  : scroll_view_by(window, view, target - origin, 0);
}

}  // namespace

bool scroll_view_horizontally(WindowRef window, ViewWindow* view, int code, std::int32_t position) {
  return scroll_axis(window, view, code, position, false);
}

bool scroll_view_vertically(WindowRef window, ViewWindow* view, int code, std::int32_t position) {
  return scroll_axis(window, view, code, position, true);
}

// Moves the origin by as much as the picture allows and scrolls the window to match. Returns false
// when nothing moved, for instance at the edge of the picture.
bool scroll_view_by(WindowRef window, ViewWindow* view, std::int32_t dx, std::int32_t dy) {
  if (!view) return false;
  if ((dx || dy) && g_system) g_system->stop_click_timer(window);
  ViewPair old = view->window_org;
  view->window_org = {saturate16(old.x + dx), saturate16(old.y + dy)};
  clamp_view_origin(view, nullptr);
  std::int32_t mx = view->window_org.x - old.x;
  std::int32_t my = view->window_org.y - old.y;
  // Movements are kept even by rounding toward zero: 7 becomes 6, -7 becomes -6 and 1 becomes 0.
  // The origin may therefore stop one unit short of its limit.
  mx -= mx % 2;
  my -= my % 2;
  view->window_org = {saturate16(old.x + mx), saturate16(old.y + my)};
  if (!mx && !my) return false;
  // The picture moves by what the origin really moved, so that it matches the new origin.
  if (g_system && window) {
    // The signs are reversed because a larger origin shows a later part of the picture, so what is
    // on screen moves up or left.
    g_system->scroll_window(window, -mx, -my);
    g_system->update_window(window);
  }
  return true;
}

// The range is what lies outside the window, 600 for an extent of 1000 in a window of 400, and 0
// when it fits. The client size is read again afterwards, since a bar that appears or goes away
// changes it.
ViewPair set_view_scroll_bar(WindowRef window, ScrollBar bar, std::int16_t position,
                             std::int16_t window_size, std::uint16_t extent) {
  if (!g_system) return ViewPair{window_size, window_size};
  if (static_cast<std::uint16_t>(window_size) < extent)
    g_system->set_scroll_bar(window, bar, extent - static_cast<std::uint16_t>(window_size),
                             position);
  else
    g_system->set_scroll_bar(window, bar, 0, 0);
  return g_system->client_size(window);
}

// Sets both bars and stores the client size that is left. Each bar takes room from the other axis:
// a picture 390 wide and 1000 high fits a width of 400 until the vertical bar narrows the window,
// so the horizontal range is set a second time.
ViewPair update_scroll_bars(WindowRef window, Canvas* dc, ViewWindow* view) {
  if (!view) return ViewPair{0, 0};
  if (!g_system) return view->window_ext;
  Extent e = shown_extent(view);
  ViewPair s = set_view_scroll_bar(window, SCROLL_HORIZONTAL, view->window_org.x,
                                   view->window_ext.x, e.w);
  std::int16_t height = s.y;
  s = set_view_scroll_bar(window, SCROLL_VERTICAL, view->window_org.y, height, e.h);
  s = set_view_scroll_bar(window, SCROLL_HORIZONTAL, view->window_org.x, s.x, e.w);
  // The horizontal bar that appeared last took height: the vertical range follows it.
  if (s.y != height) s = set_view_scroll_bar(window, SCROLL_VERTICAL, view->window_org.y, s.y, e.h);
  // Kept at 1 or more, because scroll_to_element gives up on an extent of 0.
  s.x = std::max<std::int16_t>(s.x, 1);
  s.y = std::max<std::int16_t>(s.y, 1);
  view->window_ext = s;
  view->viewport_ext = s;
  if (dc) g_system->set_window_origin(dc, view->window_org);
  return s;
}

// A minimised window keeps the extents it had, because its client size then says nothing about the
// view.
void update_view_extents(ViewWindow* view) {
  if (!view || !g_system || !view->window || g_system->is_iconic(view->window)) return;
  ViewPair s = g_system->client_size(view->window);
  s.x = std::max<std::int16_t>(s.x, 1);
  s.y = std::max<std::int16_t>(s.y, 1);
  view->viewport_ext = s;
  view->window_ext = s;
}

void scroll_to_element(Canvas* dc, ViewWindow* view, Construct* first, Construct* last,
                       const TextPosition* caret, std::uint16_t flags) {
  if (!view || !first || !last || !view->shown_segment) return;
  // Without a real window size there is nothing to centre in, so the origin stays as it was.
  if (view->window_ext.x <= 0 || view->window_ext.y <= 0 || view->viewport_ext.x <= 0 ||
      view->viewport_ext.y <= 0)
    return;
  const int device = view_device(view);
  const TextMetrics& tm = draw_metrics.text_metrics[device];
  const std::int32_t row = draw_metrics.row_height[device];
  const std::int32_t ww = view->window_ext.x;
  const std::int32_t wh = view->window_ext.y;
  std::int32_t ox = view->window_org.x;
  std::int32_t oy = view->window_org.y;
  // The caret only counts for a single construct that has text; a range, or a caret with a
  // negative line or column, is placed by its box instead.
  if (first == last && caret && caret->column >= 0 && caret->line >= 0 &&
      get_construct_text(first)) {
    Point p = get_construct_position(dc, view->shown_segment, first);
    // A negative x is taken to mean that the construct has no position in the shown segment, and
    // the origin is left alone.
    if (p.x < 0) return;
    std::int32_t x = p.x + get_column_x(dc, first, caret->line, caret->column);
    std::int32_t y = p.y + get_text_y_offset(first, view->shown_segment) +
                     draw_metrics.text_inset[device].h + caret->line * tm.tmHeight;
    // Puts the caret in the middle of the window: at x 900 with a width of 400 the origin becomes
    // 700. The clamp at the end pulls it back near the edges.
    ox = x - ww / 2;
    oy = y - wh / 2;
  } else {
    Construct* reference = (flags & SCROLL_TO_LAST) ? last : first;
    Point p = get_construct_position(dc, view->shown_segment, reference);
    if (p.x < 0) return;
    Extent box = get_construct_extent_for(reference, device, view->shown_segment);
    std::int32_t height;
    if (flags & SCROLL_TO_FIRST_HEIGHT)
      height = get_construct_extent_for(first, device, view->shown_segment).h;
    else if (flags & SCROLL_TO_LAST)
      height = get_construct_extent_for(last, device, view->shown_segment).h;
    else
      height = static_cast<std::int32_t>(std::min<std::uint32_t>(range_height(first, last), 0x7FFF));
    // Without a side flag the box is centred, but its left edge stays in sight: at x 100 and 1000
    // wide in a window of 400 the centre would give 400, so 100 is used. With both flags set, left
    // wins. The vertical axis below follows the same pattern with a row as margin.
    if (flags & SCROLL_TO_LEFT)
      ox = p.x - tm.tmAveCharWidth;
    else if (flags & SCROLL_TO_RIGHT)
      ox = p.x + box.w + tm.tmAveCharWidth - ww;
    else
      ox = std::min<std::int32_t>(p.x + box.w / 2 - ww / 2, p.x);
    if (flags & SCROLL_TO_TOP)
      oy = p.y - row;
    else if (flags & SCROLL_TO_BOTTOM)
      oy = p.y + height + row - wh;
    else
      oy = std::min<std::int32_t>(p.y + height / 2 - wh / 2, p.y);
  }
  view->window_org = {saturate16(ox), saturate16(oy)};
  clamp_view_origin(view, dc);
}

// --- Refresh -------------------------------------------------------------------------------

void refresh_view(WindowRef window, ViewWindow* view, std::uint16_t flags) {
  // Lays out if needed, then reveals, records for undo, updates the frame and paints, in that
  // order, since each stage uses the layout and origin the earlier ones settled. A record without
  // a segment or window is skipped.
  if (!view || !view->shown_segment || !window || !g_system) return;
  const int device = view_device(view);
  // Holds for the rest of the function, so that layout and measuring use this view's device.
  OutputScope scope(static_cast<OutputDevice>(device));
  Canvas* dc = g_system->open_canvas(view);
  if (!dc) return;
  Construct* segment = view->shown_segment;
  SegmentInfo* info = segment_info(segment);
  // A font id of 0 marks the layout for this device as out of date; revalidate_views looks for the
  // same mark.
  if ((flags & REFRESH_LAYOUT_STALE) && info) info->font_ids[device] = 0;
  if ((flags & (REFRESH_LAYOUT | REFRESH_LAYOUT_STALE)) || !is_layout_current(segment, device)) {
    layout_segment(dc, segment, segment);
    // The remembered highlight rectangles belong to the old layout and no longer match where the
    // selection now lies.
    reset_highlight_rect(view, OUTPUT_WINDOW);
    reset_highlight_rect(view, OUTPUT_OVERVIEW);
    reset_highlight_rect(view, OUTPUT_PAGE_PREVIEW);
    // The new layout may be smaller, which could leave the old origin beyond its end.
    clamp_view_origin(view, dc);
  }
  if (flags & REFRESH_REVEAL) {
    ViewPair before = view->window_org;
    if (view->search_hit) {
      // A hit is centred by its text, which may lie far inside a long construct.
      view->search_hit_rect = search_hit_area(dc, view);
      // An empty area means the hit's text could not be placed, and the whole construct is
      // scrolled to instead.
      if (view->search_hit_rect.right > view->search_hit_rect.left)
        centre_view_on_area(dc, view, view->search_hit_rect);
      else
        scroll_to_element(dc, view, view->search_hit, view->search_hit, nullptr, 0);
    } else {
      scroll_to_element(dc, view, view->selection_first, view->selection_last, &view->caret, 0);
      view->search_hit_rect = Rect{0, 0, 0, 0};
    }
    // A picture drawn at the old origin would not match the new one.
    if ((before.x != view->window_org.x || before.y != view->window_org.y) &&
        !(flags & REFRESH_FRAME))
      g_system->invalidate(window);
  }
  if (flags & REFRESH_UNDOABLE) record_view_refresh(view, flags);
  if (flags & REFRESH_FRAME) {
    const ViewHost& host = view_host();
    if (view == current_view && host.invalidate_tool_windows) host.invalidate_tool_windows(g_root);
    if (g_system->is_iconic(window)) {
      // A minimised window gets no scroll bars or repaint here; forgetting the painted segment
      // keeps the record from claiming a current picture.
      view->painted_segment = nullptr;
    } else {
      update_scroll_bars(window, dc, view);
      g_system->invalidate(window);
    }
    char title[kTitleSize];
    g_system->set_title(window, format_view_title(segment, title));
    if (is_layout_current(segment, device))
      check_worksheet_extent(segment, get_view_segment_info(segment)->geometry[device].total);
  }
  if (flags & REFRESH_PAINT) {
    g_system->invalidate(window);
    g_system->update_window(window);
  }
  // The canvas opened above must be given back on the way out, so a new early return between the
  // two would leak it.
  g_system->close_canvas(view, dc);
}

void refresh_diagram_views(WindowRef window, std::uint16_t flags) {
  if (!window) return;
  if (flags & REFRESH_LAYOUT_STALE)
    for (int d = 0; d < DEVICE_COUNT; ++d) bump_font_generation(static_cast<OutputDevice>(d));
  if (flags & REFRESH_SCREEN_FONT) {
    bump_font_generation(DEVICE_SCREEN);
    bump_font_generation(DEVICE_SCREEN_EDITING);
    draw_metrics.bar_width[DEVICE_SCREEN] = 0;
    draw_metrics.bar_width[DEVICE_SCREEN_EDITING] = 0;
  }
  // A window that belongs to no record, such as the frame, means all views. A diagram window
  // limits the refresh to the records that show the same segment.
  ViewWindow* start = find_view(g_ring, nullptr, window, nullptr);
  const bool all = start == nullptr;
  if (!start) start = current_view ? current_view : g_ring;
  if (start) {
    // Starting one past it makes the start record the last to be refreshed.
    std::vector<ViewWindow*> records = ring_records(start->next);  // ends with start
    for (ViewWindow* v : records)
      if (all || v->shown_segment == start->shown_segment) refresh_view(v->window, v, flags);
  }
  if ((flags & REFRESH_SCREEN_FONT) && start && g_system) {
    const int device = view_device(start);
    if (draw_metrics.bar_width[device]) {
      OutputScope scope(static_cast<OutputDevice>(device));
      if (Canvas* dc = g_system->open_canvas(start)) {
        compute_device_metrics(dc);
        g_system->close_canvas(start, dc);
      }
      g_system->renew_caret(start);
    }
  }
  if (flags & REFRESH_LAYOUT_STALE) notify_layout_changed();
}

bool diagram_contains(const Construct* list, const Construct* target) {
  if (!list || !target) return false;
  // The query covers only bodies that are in memory, so a target inside an unloaded body is not
  // found.
  ContainsQuery query{nullptr, target, CONTAINS_LOADED_BODIES};
  return range_contains_construct(list, &query);
}

// Brings the windows in line with the tree after a command. Windows whose segment has left the
// tree are destroyed, invalid selections are cleared, numbers are updated, stale windows are laid
// out again, and the given view comes last.
void revalidate_views(WindowRef window, ViewWindow* view, std::uint16_t flags) {
  if (!view) return;
  invalidate_segment_layout(view->shown_segment);
  std::vector<ViewWindow*> doomed;
  for (ViewWindow* v : ring_records(view->next)) {
    if (v == view) continue;
    if (v->shown_segment && !diagram_contains(g_root, v->shown_segment)) {
      doomed.push_back(v);
    } else if (v->selection_first && !selection_still_valid(v)) {
      // Undo gives the window its selection back together with the tree.
      select_range_undoable(v, nullptr, nullptr, nullptr, nullptr);
      invalidate_segment_layout(v->shown_segment);
    }
  }
  // Done before renumbering and before the ring is read again, so that the second walk meets only
  // surviving records.
  destroy_views(doomed);
  // Renumbering also invalidates the layout of segments whose number or title changed, and the
  // walk below finds them by their font id of 0.
  renumber_segments(g_root, 0);
  // Collected before the first refresh: when two windows show one segment, laying it out for the
  // first could clear the mark by which the second is recognised.
  std::vector<ViewWindow*> stale;
  for (ViewWindow* v : ring_records(view->next)) {
    if (v == view) continue;
    SegmentInfo* info = segment_info(v->shown_segment);
    if (info && info->font_ids[view_device(v)] == 0) {
      v->needs_refresh = 1;
      stale.push_back(v);
    }
  }
  for (ViewWindow* v : stale) {
    v->needs_refresh = 0;
    refresh_view(v->window, v, flags | REFRESH_LAYOUT | REFRESH_REVEAL | REFRESH_FRAME);
  }
  refresh_view(window ? window : view->window, view, flags);
}

namespace {

// Whether the segment's label may show a title that the command changed: it is, or
// directly encloses, a segment whose title the command inserted or had selected.
bool shows_changed_title(const Construct* segment) {
  // Without an open undo group no command can have changed a title, so the answer is no.
  const UndoGroup* g = current_undo_group;
  if (!g) return false;
  for (const Construct* titled : {g->title_segment, g->selected_title_segment}) {
    if (!titled) continue;
    if (titled == segment || get_enclosing_segment(titled) == segment) return true;
  }
  return false;
}

// `enclosing_number`: the dotted number of the segment around `list`, carried down so that
// no number walks back over the constructs before it (null when no segment encloses it).
std::uint16_t renumber_list(Construct* list, std::uint16_t counter, const char* enclosing_number) {
  // Numbers segments in list order. The count runs on through the child lists of other constructs
  // but starts again inside a segment's body: a segment, a construct holding one, and another
  // segment get 1, 2 and 3, while the segments inside the second start again at 1.
  for (Construct* c = list; c; c = c->next) {
    if (c->kind == KIND_SEGMENT) {
      ++counter;
      // Must come before the number text is updated and before the body is entered, since both
      // build on this number.
      set_segment_number(c, counter);
      const bool number_changed = update_segment_number_text_below(c, enclosing_number);
      if (number_changed || shows_changed_title(c)) invalidate_segment_layout(c);
      char number[kSegmentNameSize];
      if (segment_body_in_memory(c))
        renumber_list(segment_body(c), 0, format_segment_number_below(number, c, enclosing_number));
      SegmentInfo* info = segment_info(c);
      // A printer font id of 0 means the layout is out of date, whether from this call or earlier,
      // so the listeners are told the number text.
      if (info && info->font_ids[DEVICE_PRINTER] == 0)
        notify_segment_numbers_changed(info->segment_id, info->number_text, 1);
    } else {
      for_each_child_list(1, c, [&counter, enclosing_number](Construct* child) {
        // The count comes back from each child list so that the next list and the constructs after
        // it go on from there; returning 0 keeps the walk going.
        counter = renumber_list(child, counter, enclosing_number);
        return 0;
      });
    }
  }
  return counter;
}

}  // namespace

// Numbers the list and what lies below it, and returns the last number used at this level. The
// counter is the number before the first segment, so 0 makes the first one 1. When the list lies
// inside a segment, that segment's dotted number is the prefix.
std::uint16_t renumber_segments(Construct* list, std::uint16_t counter) {
  const LayoutHooks& hooks = layout_hooks();
  CursorRef previous = hooks.set_cursor ? hooks.set_cursor(busy_cursor()) : nullptr;
  const Construct* enclosing = list ? get_enclosing_segment(list) : nullptr;
  char number[kSegmentNameSize];
  if (enclosing) format_segment_number(number, enclosing);
  counter = renumber_list(list, counter, enclosing ? number : nullptr);
  // Puts back the cursor that was in force before the walk.
  if (hooks.set_cursor) hooks.set_cursor(previous);
  return counter;
}

// --- The list cut of a printed area --------------------------------------------------------

namespace {
Construct* g_cut_construct = nullptr;  // the place remembered for the next cut
Construct* g_cut_at = nullptr;         // the construct whose link is cut now
Construct* g_cut_saved_next = nullptr;
}  // namespace

// Ends the list after a construct for a while, and joins it again when cut is false. While the cut
// lasts, the tail hangs only on g_cut_saved_next, so the list must be joined before it is edited
// or freed.
void cut_list_after(Construct* construct, bool cut) {
  if (cut) {
    if (construct) g_cut_construct = construct;
    // Only one cut can be open at a time, and a construct at the end of its list has nothing to
    // cut off.
    if (g_cut_at || !g_cut_construct || !g_cut_construct->next) return;
    g_cut_at = g_cut_construct;
    g_cut_saved_next = g_cut_at->next;
    g_cut_at->next = nullptr;
    return;
  }
  // The link goes back where it was cut, whatever construct is named now.
  if (g_cut_at) {
    g_cut_at->next = g_cut_saved_next;
    g_cut_at = nullptr;
    g_cut_saved_next = nullptr;
  }
  // Joining with a null construct keeps the remembered place, so a later cut with null cuts there
  // again; naming a construct when joining forgets it.
  if (construct) g_cut_construct = nullptr;
}

bool list_cut_active() { return g_cut_at != nullptr; }

// --- Titles --------------------------------------------------------------------------------

namespace {

// Adds at most what still fits and keeps the text terminated. The buffer must hold kTitleSize
// bytes and already contain a terminated string, because the end is found with strlen.
void append_title_part(char* buffer, const char* part, std::size_t length) {
  std::size_t used = std::strlen(buffer);
  if (used >= kTitleSize - 1) return;
  std::size_t n = std::min(length, kTitleSize - 1 - used);
  std::memcpy(buffer + used, part, n);
  buffer[used + n] = '\0';
}

void append_title_text(char* buffer, const char* part) {
  append_title_part(buffer, part, std::strlen(part));
}

// The path relative to the directory when it lies inside it (letters compared without case).
const char* relative_path(const char* path, const char* directory) {
  if (!directory || !*directory) return path;
  std::size_t n = std::strlen(directory);
  while (n && (directory[n - 1] == '\\' || directory[n - 1] == '/')) --n;
  // A path no longer than the directory cannot lie inside it. The check also keeps the comparison
  // and the separator test below within the path.
  if (std::strlen(path) <= n) return path;
  for (std::size_t i = 0; i < n; ++i) {
    // Read as unsigned because tolower is undefined for negative values, which letters beyond
    // ASCII would give with a signed char.
    int a = static_cast<unsigned char>(path[i]);
    int b = static_cast<unsigned char>(directory[i]);
    if (a == '/') a = '\\';
    if (b == '/') b = '\\';
    if (std::tolower(a) != std::tolower(b)) return path;
  }
  // The directory must end at a separator: C:\Work is not the directory of C:\Workshop\a, though
  // the letters match. For C:\Work\a the result is a, a pointer into the path and not a copy.
  if (path[n] != '\\' && path[n] != '/') return path;
  return path + n + 1;
}

}  // namespace

// Builds the program name, a dash, then the path or the untitled text. The read-only suffix
// appears only with a path. The buffer must hold kTitleSize bytes; a long path is cut at the end.
char* format_frame_title(char* buffer, const char* path, const char* open_directory,
                         bool read_only) {
  char program[16];
  load_text(IDS_PROGRAM_TITLE, program, sizeof program);
  buffer[0] = '\0';
  append_title_text(buffer, program);
  append_title_text(buffer, " - ");
  if (path && *path) {
    append_title_text(buffer, relative_path(path, open_directory));
    if (read_only) append_title_text(buffer, text(IDS_READ_ONLY_SUFFIX).c_str());
  } else {
    append_title_text(buffer, text(IDS_UNTITLED).c_str());
  }
  return buffer;
}

// Joins the segment's label and the first line of its header statement: label 2.1 and the text
// Read input give 2.1:Read input. Without a header text only the label is shown. The buffer must
// hold kTitleSize bytes.
char* format_view_title(Construct* segment, char* buffer) {
  char label[kSegmentNameSize];
  label[0] = '\0';
  if (segment) get_segment_label(label, true, segment);
  buffer[0] = '\0';
  append_title_text(buffer, label);
  Construct* title = get_child(segment, ROLE_HEADER);
  const char* title_text = title && title->kind == KIND_STATEMENT ? get_construct_text(title) : nullptr;
  if (title_text && *title_text && std::strlen(label) < kSegmentNameSize) {
    append_title_text(buffer, ":");
    append_title_part(buffer, title_text, std::strcspn(title_text, "\r\n"));
  }
  return buffer;
}

// Turns a menu text into a plain name in place by dropping each & and cutting at the tab before
// the shortcut: &Undo, a tab and Ctrl+Z become Undo. The write position never passes the read
// position, so no second buffer is needed. A doubled & disappears altogether.
char* strip_menu_text(char* buffer) {
  if (!buffer) return buffer;
  char* out = buffer;
  for (const char* in = buffer; *in && *in != '\t'; ++in)
    if (*in != '&') *out++ = *in;
  *out = '\0';
  return buffer;
}

}  // namespace zent
