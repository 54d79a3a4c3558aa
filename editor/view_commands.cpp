// The View commands and the view operations every jump rests on: a window record shows a
// segment, goes up, is shown in the current or a new window, and reveals its selection.
#include "editor/view_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/formats/segment_bodies.h"
#include "editor/edit_commands.h"
#include "editor/menu_state.h"
#include "editor/mouse_modes.h"
#include "editor/selection.h"
#include "editor/undo.h"
#include "editor/view_host.h"
#include "render/colors.h"
#include "render/layout.h"
#include "render/output_device.h"
#include "render/position_query.h"

namespace zent {

namespace {

ViewCommandHooks g_hooks;
std::uint16_t g_captured_keys = 0;

const EditCommandPlatform& platform() { return edit_command_platform(); }

void update_states(WindowRef frame) {
  const ViewHost& host = view_host();
  if (host.update_command_states) host.update_command_states(frame ? frame : host.frame_window);
}

// A working copy of a window record, on the same window.
ViewWindow* working_copy(const ViewWindow* view) {
  return new_view(view ? view->window : nullptr, view);
}

void free_working_copy(ViewWindow* copy) {
  if (!copy) return;
  copy->window = nullptr;  // the window is the original's
  free_view(copy);
}

void clear_hit_fields(ViewWindow* view) {
  view->search_hit = nullptr;
  view->search_hit_offset = 0;
  view->search_hit_rect = Rect{0, 0, 0, 0};
}

}  // namespace

void set_view_command_hooks(const ViewCommandHooks& hooks) { g_hooks = hooks; }

// --- Held keys -------------------------------------------------------------------------------

void capture_modifier_keys(bool ignore) {
  g_captured_keys = 0;
  if (ignore || !platform().held_keys) return;
  g_captured_keys = static_cast<std::uint16_t>(platform().held_keys() & (HELD_KEY_SHIFT | HELD_KEY_CTRL));
}

std::uint16_t captured_modifier_keys() { return g_captured_keys; }

bool use_separate_window(unsigned keys, bool default_choice) {
  const bool ctrl = (keys & HELD_KEY_CTRL) != 0, shift = (keys & HELD_KEY_SHIFT) != 0;
  if (ctrl && !shift) return true;
  if (shift && !ctrl) return false;
  return default_choice;
}

bool use_separate_window_for_segments() {
  return use_separate_window(g_captured_keys, segment_in_separate_window);
}

// --- View operations -------------------------------------------------------------------------

namespace {

// The body of a segment a window left is given up when clean and no longer shown.
void discard_left_segment(Construct* left) {
  if (!discard_segment_body(left)) return;
  // Windows that painted the discarded body must not paint from it again.
  ViewWindow* ring = view_ring();
  for (ViewWindow* v = ring; v;) {
    if (v->painted_segment == left) v->paint_pending = 1;
    v = v->next == ring ? nullptr : v->next;
  }
}

}  // namespace

ViewWindow* view_enclosing_segment(ViewWindow* view, std::uint16_t flags) {
  if (!view || !view->shown_segment) return view;
  return view_segment_above(view, get_enclosing_segment(view->shown_segment), flags);
}

ViewWindow* view_segment_above(ViewWindow* view, Construct* up, std::uint16_t flags) {
  if (!view || !view->shown_segment) return view;
  Construct* left = view->shown_segment;
  if (!up || up == left) return view;
  if (flags & VIEW_UP_SELECT) {
    set_view_selection(view, left, left);
    view->anchor = view->caret = kNoTextPosition;
  }
  // Not set_view_segment: the window still paints the left segment until it is refreshed,
  // and refresh_view_after_jump decides by that.
  view->shown_segment = up;
  SegmentInfo* info = segment_info(up);
  view->segment_id = info ? info->segment_id : 0;
  view->window_org = {0, 0};
  clear_hit_fields(view);
  if (flags & VIEW_UP_DISCARD) discard_left_segment(left);
  return view;
}

ViewWindow* view_top_segment(ViewWindow* view, Construct* root, std::uint16_t flags) {
  // Each step must move: a segment without an enclosing one, or one that gives itself, ends
  // the climb where it is.
  while (view && view->shown_segment && view->shown_segment != root) {
    Construct* before = view->shown_segment;
    view_enclosing_segment(view, flags);
    if (view->shown_segment == before) break;
  }
  return view;
}

namespace {

// The prepared record in a new window when `separate` and one can be made, else in the
// current window, which takes its state. The window's record, null when there is none.
ViewWindow* take_prepared_view(ViewWindow* prepared, bool separate) {
  if (separate && platform().open_new_view)
    if (ViewWindow* made = platform().open_new_view(prepared)) return made;
  if (!current_view) return nullptr;
  copy_view_state(current_view, prepared);
  return current_view;
}

void refresh_shown_view(WindowRef frame, ViewWindow* target) {
  update_states(frame);
  refresh_view(target->window, target, REFRESH_LAYOUT | REFRESH_REVEAL | REFRESH_FRAME | REFRESH_UNDOABLE);
  if (ViewSystem* system = view_system()) system->update_window(target->window);
}

// Shows the prepared record as show_segment_view does; the bodies of `left` and of the
// segments enclosing it below `stop` are given up when clean and no window shows them any
// more (the window that went up has taken the record's state by then).
ViewWindow* show_climbed_view(WindowRef frame, ViewWindow* prepared, bool separate, Construct* left,
                              const Construct* stop) {
  ViewWindow* target = take_prepared_view(prepared, separate);
  if (!target) return nullptr;
  for (Construct* s = left; s && s != stop;) {
    Construct* up = get_enclosing_segment(s);
    discard_left_segment(s);
    s = up == s ? nullptr : up;
  }
  refresh_shown_view(frame, target);
  return target;
}

}  // namespace

ViewWindow* show_segment_view(WindowRef frame, ViewWindow* prepared, bool separate) {
  if (!prepared) return nullptr;
  return show_climbed_view(frame, prepared, separate, nullptr, nullptr);
}

void refresh_view_after_jump(WindowRef frame, ViewWindow* view, const ViewWindow* previous) {
  if (!view) return;
  if (previous && !view->paint_pending && view->shown_segment &&
      view->painted_segment == view->shown_segment) {
    view->window_org = previous->window_org;
    reveal_selection(view, previous, REVEAL_AFTER_JUMP);
    update_states(frame);  // the selection changed: the menus and the Structure list follow
    return;
  }
  update_states(frame);
  refresh_view(view->window, view, REFRESH_LAYOUT | REFRESH_REVEAL | REFRESH_FRAME | REFRESH_UNDOABLE);
}

bool rect_needs_no_scroll(Rect r, ViewPair origin, ViewPair size, std::uint16_t flags) {
  const std::int32_t half_h = size.y / 2, half_w = size.x / 2;
  if (r.bottom - r.top > size.y) {
    if (flags & REVEAL_BOTTOM_PART) r.top = r.bottom - half_h;
    else r.bottom = r.top + half_h;
  }
  if (r.right - r.left > size.x) {
    if (flags & REVEAL_RIGHT_PART) r.left = r.right - half_w;
    else r.right = r.left + half_w;
  }
  return r.left >= origin.x && r.top >= origin.y && r.right <= origin.x + size.x &&
         r.bottom <= origin.y + size.y;
}

bool construct_needs_no_scroll(Canvas* dc, const ViewWindow* view, Construct* c, std::uint16_t flags) {
  if (!dc || !view || !c || !view->shown_segment) return false;
  // A construct without a place in the layout is scrolled to, which places it.
  const Point p = get_construct_position(dc, view->shown_segment, c);
  if (p.x < 0 && p.y < 0) return false;
  const Rect r = set_range_rect(view->shown_segment, c, c, p.x, p.y);
  return rect_needs_no_scroll(r, view->window_org, view->window_ext, flags);
}

void reveal_selection(ViewWindow* view, const ViewWindow* previous, std::uint16_t flags) {
  if (!view) return;
  update_states(nullptr);
  auto redraw_highlight = [&] {
    if (g_hooks.redraw_selection) g_hooks.redraw_selection(view);
  };
  if (!view->selection_first) {
    redraw_highlight();
    return;
  }
  bool scroll = false;
  ViewSystem* system = view_system();
  if (!(flags & REVEAL_NEVER_SCROLL) && system && view->shown_segment) {
    const int device = view_device(view);
    OutputScope scope(static_cast<OutputDevice>(device), OUTPUT_WINDOW);
    Canvas* dc = system->open_canvas(view);
    if (dc && is_layout_usable(view->shown_segment, device)) {
      Construct* c = (flags & SCROLL_TO_LAST) ? view->selection_last : view->selection_first;
      if (!construct_needs_no_scroll(dc, view, c, flags)) {
        scroll_to_element(dc, view, view->selection_first, view->selection_last, &view->caret, flags);
        scroll = true;
      }
    }
    if (dc) system->close_canvas(view, dc);
  }
  if (scroll) {
    reset_highlight_rect(view, OUTPUT_WINDOW);
    refresh_view(view->window, view, REFRESH_PAINT);
    return;
  }
  const bool same = previous && previous->selection_first == view->selection_first &&
                    previous->selection_last == view->selection_last &&
                    previous->caret.column == view->caret.column && previous->caret.line == view->caret.line &&
                    previous->anchor.column == view->anchor.column && previous->anchor.line == view->anchor.line;
  if (!same) redraw_highlight();
}

// --- Down, Up, Top -----------------------------------------------------------------------------

int view_down(WindowRef frame, ViewWindow* view, bool separate) {
  if (!view || !view->selection_first || view->selection_first != view->selection_last) return 0;
  Construct* segment = view->selection_first;
  if (segment->kind != KIND_SEGMENT) return 0;
  ViewWindow* copy = working_copy(view);
  if (!copy) return 0;
  int done = 0;
  if (set_view_segment(copy, segment, VIEW_SEGMENT_CLEAR_SELECTION))
    done = show_segment_view(frame, copy, separate) ? 1 : 0;
  free_working_copy(copy);
  return done;
}

// Up and Top climb a working copy; the bodies the window leaves are given up once the
// window (not only the copy) has left them, which discarding from the copy never sees.
namespace {

int show_enclosing(WindowRef frame, ViewWindow* view, Construct* root, bool separate) {
  ViewWindow* copy = working_copy(view);
  if (!copy) return 0;
  Construct* left = view->shown_segment;
  if (root) view_top_segment(copy, root, VIEW_UP_SELECT);
  else view_enclosing_segment(copy, VIEW_UP_SELECT);
  const int done = copy->shown_segment != left &&
                   show_climbed_view(frame, copy, separate, left, copy->shown_segment) != nullptr;
  free_working_copy(copy);
  return done;
}

}  // namespace

int view_up(WindowRef frame, ViewWindow* view, bool separate) {
  if (!view || !view->shown_segment || !get_enclosing_segment(view->shown_segment)) return 0;
  return show_enclosing(frame, view, nullptr, separate);
}

int view_top(WindowRef frame, ViewWindow* view, bool separate) {
  Construct* root = diagram_root();
  if (!view || !view->shown_segment || view->shown_segment == root) return 0;
  return show_enclosing(frame, view, root, separate);
}

// --- Go to a line ----------------------------------------------------------------------------------

namespace {

bool ask_question(unsigned line, bool preceding) {
  char number[16];
  std::snprintf(number, sizeof number, "%u", line);
  const std::uint16_t id = preceding ? TEXT_LINE_NOT_FOUND_BEFORE : TEXT_LINE_NOT_FOUND_AFTER;
  return message_box(id, BOX_YES_NO | BOX_ICON_QUESTION, 0, number) == BUTTON_YES;
}

bool add_in_asks_from_other_task() {
  return g_hooks.add_in_attached && g_hooks.add_in_attached() && g_hooks.in_send_message &&
         g_hooks.in_send_message();
}

// The construct of the line in the query's working view, asking between constructs when
// `ask`; null when nothing is to be shown.
Construct* choose_line_construct(unsigned line, bool ask, LineQuery* query) {
  Construct* root = diagram_root();
  if (query->exact && query->exact != root) {
    set_caret_to_line(line, query);
    return query->exact;
  }
  if (ask && add_in_asks_from_other_task()) return nullptr;
  const bool before = query->preceding && query->preceding != root;
  if (ask && !ask_question(line, before)) return nullptr;
  if (before) {
    if (!select_preceding_match(query)) return nullptr;
    set_caret_to_last_line(query);
  } else {
    select_top_title(query);
  }
  return query->view->selection_first;
}

// show_source_line and go_to_line; `numbers_checked`: the caller has found line numbers in
// the diagram already, which may have meant reading bodies from file.
Construct* show_line(WindowRef frame, unsigned line, bool ask, bool new_window, bool numbers_checked) {
  LineQuery query;
  query.line_numbers_checked = numbers_checked;
  Construct* found = nullptr;
  if (current_view && find_line_element(line, &query, false) && query.view)
    found = choose_line_construct(line, ask, &query);
  if (found) {
    ViewWindow* previous = working_copy(current_view);
    ViewWindow* target = take_prepared_view(query.view, ask && new_window);
    refresh_view_after_jump(frame, target, previous);
    free_working_copy(previous);
  }
  free_line_query(&query);
  // The search read bodies from file on its way; those no window shows are given up on
  // every way out.
  discard_clean_segments(diagram_root());
  return found;
}

int go_to_checked_line(WindowRef frame, unsigned line, bool edit, bool ask, bool new_window,
                       bool numbers_checked) {
  auto beep = [] {
    if (platform().beep) platform().beep();
  };
  if (g_hooks.frame_enabled && !g_hooks.frame_enabled(frame)) {
    beep();
    return 0;
  }
  Construct* root = diagram_root();
  if (!root || !(numbers_checked ? is_valid_line_range(root, line) : is_valid_line_number(root, line))) {
    if (line != 0) beep();
    return 0;
  }
  if (g_hooks.init_menu) g_hooks.init_menu(frame);
  if (!show_line(frame, line, ask, new_window, true)) return 0;
  const bool enabled = !platform().command_enabled || platform().command_enabled(frame, EDIT_CMD_TEXT);
  if (edit && enabled && platform().send_command) platform().send_command(frame, EDIT_CMD_TEXT);
  return 1;
}

}  // namespace

Construct* show_source_line(WindowRef frame, unsigned line, bool ask, bool new_window) {
  return show_line(frame, line, ask, new_window, false);
}

int go_to_line(WindowRef frame, unsigned line, bool edit, bool ask, bool new_window) {
  return go_to_checked_line(frame, line, edit, ask, new_window, false);
}

// --- Called function ---------------------------------------------------------------------------------

const char* call_text(const Construct* call) {
  return call ? get_construct_text(get_child(call, ROLE_HEADER)) : nullptr;
}

namespace {

// The first function named `name` from `list` on, through skeletons of unloaded bodies.
// `within_segment_only`: nested segments are not entered.
Construct* find_function_in(Construct* list, const char* name, bool within_segment_only) {
  for (Construct* c = list; c; c = c->next) {
    if (c->kind == KIND_FUNCTION && compare_identifiers(call_text(c), name) == 0) return c;
    Construct* found = nullptr;
    if (c->kind == KIND_SEGMENT) {
      found = find_function_in(get_child(c, ROLE_HEADER), name, within_segment_only);
      if (!found && !within_segment_only && load_segment_skeleton(c))
        found = find_function_in(segment_body(c), name, false);
    } else {
      for_each_child_list(1, c, [&](Construct* child) {
        found = find_function_in(child, name, within_segment_only);
        return found ? 1 : 0;
      });
    }
    if (found) return found;
  }
  return nullptr;
}

// The n-th segment (1-based) met in the list, into child lists of non-segments; `*seen`
// counts those met so far.
Construct* nth_segment_in(Construct* list, int n, int* seen) {
  for (Construct* c = list; c; c = c->next) {
    if (c->kind == KIND_SEGMENT) {
      if (++*seen == n) return c;
      continue;
    }
    Construct* found = nullptr;
    for_each_child_list(1, c, [&](Construct* child) {
      found = nth_segment_in(child, n, seen);
      return found ? 1 : 0;
    });
    if (found) return found;
  }
  return nullptr;
}

}  // namespace

Construct* find_function_named(Construct* root, const char* name, char* dotted) {
  if (dotted) dotted[0] = '\0';
  if (!root || !name) return nullptr;
  Construct* found = nullptr;
  if (root->kind == KIND_SEGMENT) {
    found = find_function_in(get_child(root, ROLE_HEADER), name, false);
    if (!found && load_segment_skeleton(root)) found = find_function_in(segment_body(root), name, false);
  } else {
    found = find_function_in(root, name, false);
  }
  if (found && dotted) format_segment_number(dotted, get_enclosing_segment(found));
  return found;
}

bool locate_segment_by_number(ViewWindow* working, const char* dotted) {
  if (!working || !working->shown_segment) return false;
  if (!dotted || !*dotted || std::strcmp(dotted, "Top") == 0) return true;
  const char* p = dotted;
  while (*p) {
    char* end = nullptr;
    const long n = std::strtol(p, &end, 10);
    if (end == p || n <= 0) return false;
    int seen = 0;
    Construct* next = nth_segment_in(segment_body(working->shown_segment), static_cast<int>(n), &seen);
    if (!next || !set_view_segment(working, next, VIEW_SEGMENT_CLEAR_SELECTION)) return false;
    p = *end == '.' ? end + 1 : end;
    if (*end && *end != '.') return false;
  }
  return true;
}

namespace {

// The current window takes the working record's segment. While a Move waits for its place
// the change is part of the Move's group: its old segment counts as modified, the
// selection is cleared and the new segment recorded.
void show_in_current_view(ViewWindow* working) {
  ViewWindow* view = current_view;
  Construct* old_segment = view->shown_segment;
  UndoGroup* group = running_undo_group();
  const bool inserting = current_mouse_mode == MOUSE_MODE_INSERTION_POINT && group;
  if (inserting && group->command == kMoveCommandId) {
    mark_segments_modified(old_segment, true);
    clear_selection_undoable(view);
    record_shown_segment(view, old_segment, working->shown_segment);
    refresh_view(view->window, view, REFRESH_UNDOABLE);
  }
  if (inserting) group->segment = working->shown_segment;
  copy_view_state(view, working);
}

}  // namespace

int jump_to_segment(WindowRef frame, const char* dotted, bool separate, const JumpSelection& select) {
  Construct* root = diagram_root();
  if (!root || !current_view) return 0;
  ViewWindow* working = working_copy(current_view);
  if (!working) return 0;
  view_top_segment(working, root, 0);
  int done = 0;
  if (working->shown_segment == root && locate_segment_by_number(working, dotted ? dotted : "")) {
    ViewWindow* previous = working_copy(current_view);
    ViewWindow* target = nullptr;
    if (separate && platform().open_new_view) target = platform().open_new_view(working);
    if (!target) {
      show_in_current_view(working);
      target = current_view;
    }
    if (select)
      if (Construct* chosen = select(target)) {
        set_view_selection(target, chosen, chosen);
        target->anchor = target->caret = kNoTextPosition;
      }
    refresh_view_after_jump(frame, target, previous);
    free_working_copy(previous);
    done = 1;
  }
  free_working_copy(working);
  discard_clean_segments(root);
  return done;
}

int go_to_called_function(WindowRef frame, Construct* call) {
  const char* name = call_text(call);
  if (!name || !*name) return 0;
  Construct* root = diagram_root();
  char dotted[kSegmentNameSize];
  if (!find_function_named(root, name, dotted)) {
    // The message names what was looked for: the menu item's text where the menu has one,
    // else the call's own text.
    char item[kSegmentNameSize];
    const char* what = name;
    if (g_hooks.menu_item_text && g_hooks.menu_item_text(frame, VIEW_CMD_CALLED_FUNCTION, item, sizeof item))
      what = strip_menu_text(item);
    message_box(TEXT_NAME_NOT_FOUND, 0, 0, what);
    return 0;
  }
  return jump_to_segment(frame, dotted, use_separate_window_for_segments(), [name](ViewWindow* target) {
    return find_function_in(segment_body(target->shown_segment), name, true);
  });
}

// --- The commands --------------------------------------------------------------------------------------

int view_command(WindowRef frame, std::uint16_t command, unsigned code) {
  capture_modifier_keys(code == 1);
  if (platform().show_cursor) platform().show_cursor(EditCursor::busy, nullptr);
  ViewWindow* view = current_view;
  const bool separate = use_separate_window_for_segments();
  int done = 0;
  switch (command) {
    case VIEW_CMD_DOWN:
      done = view_down(frame, view, separate);
      break;
    case VIEW_CMD_UP:
      done = view_up(frame, view, separate);
      break;
    case VIEW_CMD_TOP:
      done = view_top(frame, view, separate);
      break;
    case VIEW_CMD_LINE: {
      Construct* root = diagram_root();
      if (!root || has_line_numbers(root) != 1) {
        message_box(TEXT_NO_LINE_NUMBERS, 0, 0);
        break;
      }
      LineNumberDialogValues values = line_number_dialog_start();
      if (g_hooks.run_line_number_dialog && g_hooks.run_line_number_dialog(frame, &values) == 1)
        done = go_to_checked_line(frame, values.line, false, true, separate, true);
      break;
    }
    case VIEW_CMD_CALLED_FUNCTION:
      if (view && view->selection_first && view->selection_first == view->selection_last &&
          view->selection_first->kind == KIND_CALL)
        done = go_to_called_function(frame, view->selection_first);
      break;
    default:
      break;
  }
  if (platform().show_cursor) platform().show_cursor(EditCursor::arrow, nullptr);
  if (platform().set_mode_prompt) platform().set_mode_prompt(0);
  return done;
}

}  // namespace zent
