// The Edit, Insert and Enclose commands over the range edits and undo, insertion mode
// around them, the commit of edited texts, double clicks and Copy/Cut to the clipboard.
#include "editor/edit_commands.h"

#include <cstring>

#include "core/formats/clipboard_block.h"
#include "core/formats/segment_bodies.h"
#include "core/formats/text_stream.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/platform/helpers.h"
#include "core/settings/settings.h"
#include "editor/drop_rules.h"
#include "editor/menu_state.h"
#include "editor/mouse_modes.h"
#include "editor/range_edit.h"
#include "editor/segment_title.h"
#include "editor/text_edit.h"
#include "editor/selection.h"
#include "editor/undo.h"
#include "editor/view_commands.h"
#include "editor/view_host.h"
#include "render/colors.h"

namespace zent {

namespace {

EditCommandPlatform g_platform;

// Commands of the edit menu that need no selection of their own here.
constexpr std::uint16_t kSegmentCommand = FACTORY_SEGMENT;
constexpr std::uint16_t kStatementCommand = FACTORY_STATEMENT;
constexpr std::uint16_t kFreeFormatCommand = 5400;

void post(WindowRef frame, std::uint16_t id) {
  if (g_platform.post_command) g_platform.post_command(frame, id);
}
void send(WindowRef frame, std::uint16_t id) {
  if (g_platform.send_command) g_platform.send_command(frame, id);
}
bool enabled(WindowRef frame, std::uint16_t id) {
  return !g_platform.command_enabled || g_platform.command_enabled(frame, id);
}
unsigned held() { return g_platform.held_keys ? g_platform.held_keys() : 0; }
void cursor(EditCursor which, const char* resource = nullptr) {
  if (which == EditCursor::arrow) current_cursor = nullptr;
  if (g_platform.show_cursor) g_platform.show_cursor(which, resource);
}
void mode_prompt(unsigned id) {
  if (g_platform.set_mode_prompt) g_platform.set_mode_prompt(id);
}
void toolbox(std::uint16_t command) {
  if (g_platform.toolbox_button) g_platform.toolbox_button(command);
}

// The end of a command that waited for a place, without a repeat: no prompt, the arrow, the
// toolbox's "quit insert mode" button.
void leave_insertion_look() {
  mode_prompt(0);
  cursor(EditCursor::arrow);
  toolbox(EDIT_CMD_QUIT_INSERT_MODE);
}

void commit(WindowRef frame, ViewWindow* view) { end_command_group(command_group_window(frame, view), view); }
int abort_group(WindowRef frame, ViewWindow* view) {
  abort_command_group(command_group_window(frame, view), view, current_undo_group);
  return 0;
}

// Whether the construct lies (at any depth, across segment bodies) inside a condition list.
bool lies_below_condition(const Construct* c) {
  for (const Construct* p = c; p && p->back; p = p->back) {
    if (p->back->next != p && role_in_owner(p) == ROLE_CONDITION) return true;
  }
  return false;
}

// The first construct of the list at (anchor, role) of a place.
Construct* head_at(Construct* anchor, std::uint16_t role) {
  if (!anchor) return nullptr;
  if (role == ROLE_NEXT) return anchor->next;
  if (anchor->kind == KIND_SEGMENT && role == ROLE_BODY) return segment_body(anchor);
  return get_child(anchor, role);
}

// A copy of first..last with their lists and every segment body, lines kept; null when
// memory ran out or a body could not be read.
Construct* copy_selection(Construct* first, Construct* last) {
  cursor(EditCursor::busy);
  Construct* copy = copy_construct_list(nullptr, first, last,
                                        COPY_RANGE | COPY_SEGMENT_BODIES | COPY_KEEP_LINES);
  return copy;
}

// Constructs that leave the tree stay with their undo step, perhaps across a save, which
// writes the work file anew: the bodies of their segments that lie only on file are read in
// first and no longer refer to their old records, so that Undo brings them back whole.
// False when a body cannot be read (nothing is removed then).
bool hold_bodies(Construct* first, const Construct* last) {
  for (Construct* c = first; c; c = c->next) {
    if (c->kind == KIND_SEGMENT) {
      if (!load_segment_body(c)) return false;
      mark_segments_modified(c, true);
    }
    const int held = for_each_child_list(0, c, [](Construct* list) {
      return hold_bodies(list, nullptr) ? 1 : 0;
    });
    if (!held) return false;
    if (c == last) break;
  }
  return true;
}

// delete_range over bodies held in memory.
int delete_holding_bodies(ViewWindow* view, Construct* first, Construct* last) {
  if (!hold_bodies(first, last ? last : first)) return 0;
  return delete_range(view, first, last);
}

// --- Pull up ----------------------------------------------------------------------------------

struct PullUp {
  ViewWindow* view;
  bool dissolved = false;
  bool failed = false;
};

bool dissolve_segment(PullUp* p, Construct* segment);

// The segments of the list from `c` up to (not including) `end`, and those inside the lists
// of its other constructs, are dissolved; the bodies moved out are not entered.
void pull_up_list(PullUp* p, Construct* c, const Construct* end) {
  while (c && c != end && !p->failed) {
    Construct* next = c->next;
    if (c->kind == KIND_SEGMENT) {
      if (!dissolve_segment(p, c)) p->failed = true;
    } else {
      KindSlots slots = kind_child_roles(c->kind);
      for (int i = 0; i < slots.count && !p->failed; ++i)
        pull_up_list(p, get_child(c, slots.roles[i]), nullptr);
    }
    c = next;
  }
}

// Moves the segment's body (without its leading placeholders) right behind it and deletes
// the segment. False when its body cannot be read or a step cannot be had.
bool dissolve_segment(PullUp* p, Construct* segment) {
  if (!load_segment_body(segment)) return false;
  Construct* body = segment_body(segment);
  while (body && body->kind == KIND_PLACEHOLDER) body = body->next;
  if (body) {
    Construct* last = last_in_list(body);
    set_pending_insert(body, last, false);
    move_source_range = range_place(body, last);
    insert_target_range.anchor = segment;
    insert_target_range.role = ROLE_NEXT;
    const int moved = complete_move(p->view);
    move_source_range = ConstructRange{};
    insert_target_range = ConstructRange{};
    if (!moved) return false;
  }
  if (!delete_holding_bodies(p->view, segment, segment)) return false;
  p->dissolved = true;
  return true;
}

int pull_up(WindowRef frame, ViewWindow* view, Construct* first, Construct* last) {
  ConstructRange place = range_place(first, last);
  Construct* after = last->next;
  PullUp p;
  p.view = view;
  pull_up_list(&p, first, after);
  if (p.failed || !p.dissolved) return abort_group(frame, view);
  // The selection covers what now stands between the old place and the construct that
  // followed the selection.
  Construct* start = place.anchor ? head_at(place.anchor, place.role) : nullptr;
  if (!start || start == after) {
    select_range_undoable(view, nullptr, nullptr, nullptr, nullptr);
  } else {
    Construct* end = start;
    while (end->next && end->next != after) end = end->next;
    select_range_undoable(view, start, end, nullptr, nullptr);
  }
  commit(frame, view);
  return 1;
}

// --- Extract ------------------------------------------------------------------------------------

int extract(WindowRef frame, ViewWindow* view, Construct* owner, std::uint16_t role,
            Construct* first, Construct* last) {
  if (!can_extract(view->shown_segment, owner, role, first, last)) return abort_group(frame, view);
  Construct* target = extract_target(owner, role, first);
  if (!target) return abort_group(frame, view);
  const bool in_body = owner && owner->kind == KIND_SEGMENT && role == ROLE_BODY;
  int deleted = 0;
  if (target == first) {
    // The selection starts the segment body: what follows it goes.
    if (last->next) deleted = delete_holding_bodies(view, last->next, last_in_list(last->next));
  } else {
    set_pending_insert(first, last, false);
    move_source_range = range_place(first, last);
    insert_target_range.anchor = target->back;
    insert_target_range.role = role_in_owner(target);
    if (!complete_move(view)) return abort_group(frame, view);
    // In a segment body the target is the list's former first construct: from it to the
    // end of the list, which the moved selection now stands in front of.
    deleted = delete_holding_bodies(view, target, in_body ? last_in_list(target) : target);
  }
  if (!deleted) return abort_group(frame, view);
  commit(frame, view);
  return 1;
}

// --- Refine -------------------------------------------------------------------------------------

int refine(WindowRef frame, ViewWindow* view, Construct* first) {
  const unsigned keys = held();
  const bool below_condition = lies_below_condition(first);
  Construct* old_segment = view->shown_segment;
  Construct* segment = enclose_selection(frame, kSegmentCommand, ROLE_HEADER);
  if (!segment) return abort_group(frame, view);
  if (below_condition && !segment_body(segment)) {
    Construct* placeholder = create_placeholder(segment, ROLE_CONDITION);
    if (!placeholder) return abort_group(frame, view);
    ConstructRange at = {placeholder, placeholder, segment, ROLE_BODY};
    if (!insert_range_recorded(at, placeholder, placeholder)) {
      free_construct_list(frame, placeholder);
      return abort_group(frame, view);
    }
  }
  // A record of its own tries the new segment first, so that the window is changed only
  // when the segment can be shown.
  ViewWindow* trial = new_view(view->window, view);
  if (!trial) return abort_group(frame, view);
  set_view_segment(trial, segment, VIEW_SEGMENT_CLEAR_SELECTION);
  bool shown = trial->shown_segment == segment;
  ViewWindow* target = view;
  if (shown && use_separate_window(keys, segment_in_separate_window) && g_platform.open_new_view) {
    ViewWindow* made = g_platform.open_new_view(trial);
    if (made) target = made;
    else shown = false;
  } else if (shown) {
    // The view's region is its own: copy_view_state duplicates the trial's.
    copy_view_state(view, trial);
  }
  trial->window = nullptr;
  free_view(trial);
  if (shown) {
    record_shown_segment(target, old_segment, segment);
    // The window's title and picture follow; Undo replays it for the segment shown again.
    refresh_view(target->window, target,
                 REFRESH_LAYOUT | REFRESH_REVEAL | REFRESH_FRAME | REFRESH_UNDOABLE);
  }
  commit(frame, target);
  return 1;
}

int push_down(WindowRef frame, ViewWindow* view) {
  Construct* segment = enclose_selection(frame, kSegmentCommand, ROLE_BODY);
  if (!segment) return abort_group(frame, view);
  title_segment_from_content(frame, segment, true);
  commit(frame, view);
  return 1;
}

// --- Text commands ----------------------------------------------------------------------------

int text_command(WindowRef frame, ViewWindow* view, std::uint16_t command, Construct* first,
                 Construct* last) {
  if (!is_single_text_construct(first, last)) return abort_group(frame, view);
  switch (first->kind) {
    case KIND_PLACEHOLDER:
    case KIND_STATEMENT:
    case KIND_FREE_FORMAT:
      break;
    case KIND_LUM_COND:
      if (lum_cond_subkind(first) == 7) break;
      {
        // Its edition editor reports a change: the edited copy takes the construct's place.
        Construct* copy = copy_construct_list(nullptr, first, first, COPY_RANGE | COPY_KEEP_LINES);
        if (!copy) return abort_group(frame, view);
        if (!replace_range_with_list(first, first, copy, true)) {
          free_construct_list(frame, copy);
          return abort_group(frame, view);
        }
        select_range_undoable(view, copy, copy, nullptr, nullptr);
        commit(frame, view);
        return 1;
      }
    default:
      // The edition dialogs of the other kinds report no change in this edition.
      return abort_group(frame, view);
  }
  // The text editors commit or abort the group themselves.
  if (g_platform.edit_text && g_platform.edit_text(frame, view, command)) return 1;
  return abort_group(frame, view);
}

int split_command(WindowRef frame, ViewWindow* view, Construct* first, Construct* last,
                  std::uint16_t role) {
  if (!can_split_selection(first, last, role, view->caret)) return abort_group(frame, view);
  return split_or_join_text(command_group_window(frame, view), view, true);
}

int join_command(WindowRef frame, ViewWindow* view, Construct* first, Construct* last) {
  if (!can_join_selection(first, last)) return abort_group(frame, view);
  return split_or_join_text(command_group_window(frame, view), view, false);
}

}  // namespace

WindowRef command_group_window(WindowRef frame, ViewWindow* view) {
  return view && view->window ? view->window : frame;
}

void set_edit_command_platform(const EditCommandPlatform& platform) { g_platform = platform; }
const EditCommandPlatform& edit_command_platform() { return g_platform; }

// --- Edit -----------------------------------------------------------------------------------------

int edit_command(WindowRef frame, std::uint16_t command, std::intptr_t) {
  ViewWindow* view = current_view;
  if (!view) return 0;
  if (command == EDIT_CMD_UNDO) return undo_command(frame, view);
  if (!view->shown_segment || !view->selection_first) return 0;
  if (!begin_command_group(frame, view, current_undo_group, command)) return 0;
  Construct* first = view->selection_first;
  Construct* last = view->selection_last ? view->selection_last : first;
  std::uint16_t role = 0;
  Construct* owner = get_owner(first, &role);
  if (is_segment_title(first) && current_undo_group) current_undo_group->selected_title_segment = owner;

  switch (command) {
    case EDIT_CMD_TEXT:
    case EDIT_CMD_WINDOW:
    case EDIT_CMD_EXTERNAL:
      return text_command(frame, view, command, first, last);
    case EDIT_CMD_SPLIT:
      return split_command(frame, view, first, last, role);
    case EDIT_CMD_JOIN:
      return join_command(frame, view, first, last);
    case EDIT_CMD_COPY: {
      if (!may_copy_move_delete(first)) {
        cursor(EditCursor::arrow);
        return abort_group(frame, view);
      }
      Construct* copy = copy_selection(first, last);
      if (!copy) {
        // Nothing waits for a place yet: the group is aborted here, not by leaving a mode
        // that was never entered.
        cursor(EditCursor::arrow);
        return abort_group(frame, view);
      }
      set_pending_insert(copy, nullptr, true);
      enter_insertion_mode(frame, command, view, copy);
      return 1;
    }
    case EDIT_CMD_DUPLICATE: {
      Construct* copy = copy_selection(first, last);
      int done = 0;
      if (copy) {
        set_pending_insert(copy, nullptr, true);
        insert_target_range.anchor = last;
        insert_target_range.role = ROLE_NEXT;
        done = insert_pending_range(frame, command, view, nullptr);
      }
      cursor(EditCursor::arrow);
      if (!done) return abort_group(frame, view);
      return 1;
    }
    case EDIT_CMD_MOVE:
      if (!may_copy_move_delete(first)) return abort_group(frame, view);
      set_pending_insert(first, last, false);
      move_source_range = range_place(first, last);
      enter_insertion_mode(frame, command, view, first);
      return 1;
    case EDIT_CMD_DELETE:
      if (!may_copy_move_delete(first) || !delete_holding_bodies(view, first, last))
        return abort_group(frame, view);
      select_range_undoable(view, nullptr, nullptr, nullptr, nullptr);
      commit(frame, view);
      return 1;
    case EDIT_CMD_EXTRACT:
      return extract(frame, view, owner, role, first, last);
    case EDIT_CMD_HEADER_TEXT:
      if (first != last || !has_header_text(first)) return abort_group(frame, view);
      if (g_platform.edit_text && g_platform.edit_text(frame, view, command)) return 1;
      return abort_group(frame, view);
    case EDIT_CMD_REFINE:
      return refine(frame, view, first);
    case EDIT_CMD_PUSH_DOWN:
      return push_down(frame, view);
    case EDIT_CMD_PULL_UP:
      return pull_up(frame, view, first, last);
    default:
      return abort_group(frame, view);
  }
}

// --- Insert and enclose ----------------------------------------------------------------------

int insert_command(WindowRef frame, std::uint16_t command, std::intptr_t) {
  ViewWindow* view = current_view;
  if (!view || !view->shown_segment) return 0;
  if (!begin_command_group(frame, view, current_undo_group, command)) return 0;
  int failed = 0;
  Construct* content = create_insert_content(frame, command, &failed);
  if (content) {
    set_pending_insert(content, nullptr, true);
    enter_insertion_mode(frame, command, view, content);
    return 1;
  }
  abort_group(frame, view);
  if (failed) leave_insertion_look();
  else finish_command(frame, command);
  return 0;
}

int enclose_command(WindowRef frame, std::uint16_t command) {
  ViewWindow* view = current_view;
  if (!view) return 0;
  if (!begin_command_group(frame, view, current_undo_group, command)) return 0;
  Construct* first = view->selection_first;
  Construct* last = view->selection_last ? view->selection_last : first;
  std::uint16_t insert = 0, role = 0;
  if (!segment_has_body(view->shown_segment) || !first ||
      !enclose_command_target(command, first, last, &insert, &role))
    return abort_group(frame, view);
  std::uint16_t list_role = 0;
  Construct* owner = get_owner(first, &list_role);
  if (!may_enclose_selection(view->shown_segment, first, last, owner, list_role))
    return abort_group(frame, view);
  if (!enclose_selection(frame, insert, role)) return abort_group(frame, view);
  commit(frame, view);
  return 1;
}

// --- Clipboard ----------------------------------------------------------------------------------

int clipboard_command(WindowRef frame, std::uint16_t command) {
  ViewWindow* view = current_view;
  if (!view || !view->shown_segment) return 0;
  Construct* first = view->selection_first;
  Construct* last = first ? (view->selection_last ? view->selection_last : first) : nullptr;
  if (command == EDIT_CMD_CUT && !may_copy_move_delete(first)) return 0;
  if (!first) {
    // Nothing selected: the shown segment's whole body.
    if (!load_segment_body(view->shown_segment)) return 0;
    first = segment_body(view->shown_segment);
    if (!first) return 0;
  }
  // The block's root list is one segment whose body is the part.
  Construct* copy = copy_selection(first, last);
  Construct* wrapper = copy ? wrap_in_segment(copy, false) : nullptr;
  if (!wrapper) free_construct_list(frame, copy);
  GlobalHandle block = wrapper ? render_clipboard_diagram(frame, wrapper, wrapper) : nullptr;
  free_construct_list(frame, wrapper);
  cursor(EditCursor::arrow);
  const bool copied = block && g_platform.put_clipboard_block &&
                      g_platform.put_clipboard_block(frame, block);
  if (block && !g_platform.put_clipboard_block) global_free(block);
  // Cut deletes only what the clipboard holds, and nothing when memory or a disk ran out.
  if (command == EDIT_CMD_CUT && copied && !out_of_memory() && !full_disk_drive)
    post(frame, EDIT_CMD_DELETE);
  return copied ? 1 : 0;
}

// --- Insertion mode -----------------------------------------------------------------------------

void enter_insertion_mode(WindowRef frame, std::uint16_t command, ViewWindow* view, Construct* first) {
  if (!first || !view) return;
  const ViewHost& host = view_host();
  const bool structure_list_open = host.tool_window && host.tool_window(TOOL_STRUCTURE_LIST);
  Construct* root = diagram_root();
  const bool nested = root && segment_body_in_memory(root) &&
                      find_kind_in_skeleton(segment_body(root), nullptr, KIND_SEGMENT);
  if (!segment_has_body(view->shown_segment) && !find_view_of_other_segment(view) &&
      (!structure_list_open || !nested) && !view_capture_active) {
    // There is no other place to choose.
    insert_pending_into_empty_segment(first, view, command, frame);
    return;
  }
  char name[32];
  insertion_cursor_resource(name, sizeof name, command, 0);
  cursor(EditCursor::insertion, name);
  mode_prompt(kInsertionModePromptId);
  current_mouse_mode = MOUSE_MODE_INSERTION_POINT;
  const std::uint16_t button =
      command >= 8400 && command <= 8408 ? std::uint16_t{FACTORY_INSERT_FILE} : command;
  toolbox(button);
}

void cancel_insertion_mode(WindowRef frame) {
  if (current_mouse_mode != MOUSE_MODE_INSERTION_POINT) return;
  current_mouse_mode = MOUSE_MODE_NORMAL;
  if (running_undo_group())
    abort_command_group(command_group_window(frame, current_view), current_view, current_undo_group);
  else clear_pending_ranges(frame);
  if (g_platform.update_caret && current_view) g_platform.update_caret(current_view);
  cursor(EditCursor::arrow);
  mode_prompt(0);
  toolbox(EDIT_CMD_QUIT_INSERT_MODE);
}

int finish_command(WindowRef window, std::uint16_t command) {
  if (settings.repeat_commands && command != EDIT_CMD_MOVE && !out_of_memory()) {
    if (g_platform.update_windows) g_platform.update_windows(window);
    if (current_view && enabled(view_host().frame_window, command)) {
      post(view_host().frame_window, command);
      return 1;
    }
  }
  leave_insertion_look();
  return 0;
}

// --- Edited texts ---------------------------------------------------------------------------

int commit_edited_text(ViewWindow* view, const char* text, int split_offset, TextPosition anchor,
                       TextPosition caret) {
  if (!view || !view->selection_first) return 1;
  Construct* first = view->selection_first;
  if (has_header_text(first)) {
    char* copy = text && *text ? pool_strdup(text) : nullptr;
    if (text && *text && !copy) return 1;
    if (!replace_header_text_recorded(first, copy)) {
      free_block(copy);
      return 1;
    }
    return 0;
  }
  if (first->kind == KIND_PROGRAM_CALL) return 1;
  TextParts parts;
  if (!split_edited_text(text, split_offset, &parts)) return 1;
  const int failed = replace_selection_with_statements(view, &parts, anchor, caret);
  free_text_parts(&parts);
  return failed;
}

int replace_selection_with_statements(ViewWindow* view, TextParts* parts, TextPosition anchor,
                                      TextPosition caret) {
  if (!parts) return 1;
  return replace_selection_with_statements(view, parts->part, parts->count, anchor, caret);
}

int replace_selection_with_statements(ViewWindow* view, char** parts, int count, TextPosition anchor,
                                      TextPosition caret) {
  if (!view || !view->selection_first || !parts || count < 1) return 1;
  Construct* first = view->selection_first;
  Construct* last = view->selection_last ? view->selection_last : first;
  bool all_empty = true;
  for (int i = 0; i < count; ++i)
    if (parts[i] && parts[i][0]) all_empty = false;
  if (all_empty) {
    Construct* replacement = replace_with_placeholder(first, last);
    if (!replacement) return 1;
    select_range_undoable(view, replacement, replacement, nullptr, nullptr);
    return 0;
  }
  const std::uint16_t command = first->kind == KIND_FREE_FORMAT ? kFreeFormatCommand : kStatementCommand;
  Construct* list = nullptr;
  Construct* tail = nullptr;
  for (int i = 0; i < count; ++i) {
    Construct* c = create_construct(nullptr, command);
    if (!c) {
      free_construct_list(nullptr, list);
      return 1;
    }
    set_construct_text(c, parts[i]);
    parts[i] = nullptr;
    if (tail) {
      tail->next = c;
      c->back = tail;
    } else {
      list = c;
    }
    tail = c;
  }
  const std::uint16_t line = first->line;
  if (!replace_range_with_list(first, last, list, true)) {
    free_construct_list(nullptr, list);
    return 1;
  }
  list->line = line;
  if (list == tail) select_range_undoable(view, list, list, &anchor, &caret);
  else select_range_undoable(view, tail, tail, nullptr, nullptr);
  return 0;
}

Construct* replace_with_placeholder(Construct* first, Construct* last) {
  if (!first) return nullptr;
  std::uint16_t role = 0;
  Construct* owner = get_owner(first, &role);
  Construct* replacement =
      owner && (is_text_role(role) || role == ROLE_CONDITION)
          ? create_placeholder(owner, role)
          : create_construct(nullptr, first->kind == KIND_FREE_FORMAT ? kFreeFormatCommand
                                                                      : kStatementCommand);
  if (!replacement) return nullptr;
  if (!replace_range_with_list(first, last ? last : first, replacement, true)) {
    free_construct_list(nullptr, replacement);
    return nullptr;
  }
  return replacement;
}

// --- Saving with an undo history -------------------------------------------------------------

bool hold_bodies_of_undo_steps() {
  bool held = true;
  Construct* root = diagram_root();
  for (UndoGroup* group : {current_undo_group, previous_undo_group}) {
    for (UndoGroup* g = group; g; g = g->older) {
      for (UndoStep* step = g->steps; step; step = step->older) {
        if (step->op < UNDO_INSERTED || step->op > UNDO_MOVED_FROM) continue;
        const ConstructRange& r = step->payload.range;
        if (r.first && !diagram_contains(root, r.first) && !hold_bodies(r.first, r.last))
          held = false;
      }
    }
  }
  return held;
}

// --- Double click ---------------------------------------------------------------------------

bool run_double_click_command(WindowRef frame, const Construct* first, const Construct* last) {
  const std::uint16_t command = get_double_click_command(first, last, held());
  if (!command || !enabled(frame, command)) return false;
  send(frame, command);
  return true;
}

void handle_double_click(WindowRef window, ViewWindow* view, Construct* hit) {
  (void)window;
  if (!view || current_mouse_mode == MOUSE_MODE_INSERTION_POINT) return;
  WindowRef frame = view_host().frame_window;
  Construct* first = view->selection_first;
  if (first) {
    if (hit && (hit == first || hit->back == first))
      run_double_click_command(frame, first, view->selection_last ? view->selection_last : first);
    return;
  }
  const std::uint16_t command = (held() & HELD_KEY_ALT) ? EDIT_CMD_VIEW_TOP : EDIT_CMD_VIEW_UP;
  if (enabled(frame, command)) send(frame, command);
}

}  // namespace zent
