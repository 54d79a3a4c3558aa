// Undo: step and group records, the command-group life cycle, execution and replay, the
// identities by which steps remember windows, and the Undo item's text.
#include "editor/undo.h"

#include <cstring>
#include <vector>

#include "core/formats/segment_bodies.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/model/work_buffers.h"
#include "core/platform/helpers.h"
#include "editor/edit_commands.h"
#include "editor/menu_state.h"
#include "editor/range_edit.h"
#include "editor/selection.h"
#include "editor/undo_platform.h"
#include "editor/view_host.h"
#include "render/layout.h"

namespace zent {

// Records what a command changes as lists of steps, takes the changes back, and turns the executed
// steps into their inverses. begin_command_group opens a group and the recording helpers append to
// it while it is open; end_command_group then closes it, or abort_command_group plays it back and
// frees it. undo_command runs the committed group, whose rebuilt list serves as the redo, so one
// group alternates between both directions. Steps name windows by slot and generation, and
// undo_replace_construct keeps their construct pointers current.
UndoGroup* current_undo_group = nullptr;
// The group displaced by the one now open. An abort makes it current again, a commit frees it.
UndoGroup* previous_undo_group = nullptr;

// --- Window identities ------------------------------------------------------------------------

namespace {

// Slot i + 1 of a ViewRef is entry i. A freed record's slot is given its next generation, so
// an identity kept by a step never matches a later window in the same record.
struct IdentitySlot {
  // Null marks a free slot. The generation stays behind for the next window that takes the slot.
  const ViewWindow* record;
  std::uint32_t generation;
};
std::vector<IdentitySlot>& identity_slots() {
  static std::vector<IdentitySlot> slots;
  return slots;
}

bool record_in_ring(const ViewWindow* view) {
  ViewWindow* ring = view_ring();
  if (!ring || !view) return false;
  return find_view(ring, view, nullptr, nullptr) != nullptr;
}

}  // namespace

// Returns the window's existing identity or gives it the first free slot with a raised generation.
// Example: the first window gets {1, 1}; after forget_view_ref the next one reuses the slot as {1,
// 2}, so a step still holding {1, 1} resolves to null. Slot 0 is never handed out.
ViewRef view_ref_of(const ViewWindow* view) {
  if (!view) return kNoViewRef;
  std::vector<IdentitySlot>& slots = identity_slots();
  std::size_t free_slot = slots.size();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].record == view) return {static_cast<std::uint32_t>(i + 1), slots[i].generation};
    if (!slots[i].record && free_slot == slots.size()) free_slot = i;
  }
  if (free_slot == slots.size()) slots.push_back({nullptr, 0});
  IdentitySlot& slot = slots[free_slot];
  slot.record = view;
  ++slot.generation;
  return {static_cast<std::uint32_t>(free_slot + 1), slot.generation};
}

// Null means the window is gone: the slot is out of range, freed, or reused under another
// generation. The ring is checked as well, because a slot can still name a record that is no
// longer linked there.
ViewWindow* view_of_ref(ViewRef ref) {
  const std::vector<IdentitySlot>& slots = identity_slots();
  if (ref.slot == 0 || ref.slot > slots.size()) return nullptr;
  const IdentitySlot& slot = slots[ref.slot - 1];
  if (!slot.record || slot.generation != ref.generation) return nullptr;
  if (!record_in_ring(slot.record)) return nullptr;
  return const_cast<ViewWindow*>(slot.record);
}

// Needed before the record's memory is reused. Otherwise view_ref_of would find a new window at
// the same address in the old slot and give it the old identity.
void forget_view_ref(const ViewWindow* view) {
  if (!view) return;
  for (IdentitySlot& slot : identity_slots())
    if (slot.record == view) slot.record = nullptr;  // the generation moves on at reuse
}

// --- Steps ------------------------------------------------------------------------------------

void release_undo_payload(std::int16_t op, UndoPayload* payload) {
  if (!payload) return;
  switch (op) {
    // A step owns its constructs only while they are out of the tree, which is what this op means.
    // Inserted and moved ranges belong to the diagram, so they fall to the default case and are
    // not freed.
    case UNDO_REMOVED:
      free_construct_list(nullptr, payload->range.first);
      payload->range.first = payload->range.last = nullptr;
      break;
    // The text that is not in the construct at the moment belongs to the step, whichever direction
    // the step now has.
    case UNDO_TEXT:
    case UNDO_HEADER_TEXT:
      free_block(payload->swap.old_value);
      payload->swap.old_value = nullptr;
      break;
    case UNDO_FIELD_27:
      free_lum_proc_payload(static_cast<LumProcOptions*>(payload->swap.old_value));
      payload->swap.old_value = nullptr;
      break;
    case UNDO_FIELD_33:
      free_variable_payload(static_cast<VariableRecord*>(payload->swap.old_value));
      payload->swap.old_value = nullptr;
      break;
    default:
      break;
  }
}

// Lets a caller get the memory before it changes anything, so that a failure can still be reported
// with the construct untouched.
UndoStep* reserve_undo_step() {
  return static_cast<UndoStep*>(alloc_block(sizeof(UndoStep)));
}

void unreserve_undo_step(UndoStep* step) {
  if (step) free_block(step);
}

// Makes the step the new head, that is the newest one. With a null step the payload is not taken
// over and the list comes back as it was.
UndoStep* push_undo_step(UndoStep* list, UndoStep* step, const UndoPayload& payload,
                         std::int16_t op) {
  if (!step) return list;
  step->op = op;
  step->payload = payload;
  step->newer = nullptr;
  step->older = list;
  if (list) list->newer = step;
  return step;
}

UndoStep* append_undo_step(UndoStep* list, const UndoPayload& payload, std::int16_t op) {
  UndoStep* step = reserve_undo_step();
  if (!step) {
    // The change has already been made and its payload was handed over, so it is released here as
    // a step would have done. The group is marked incomplete because this change can no longer be
    // undone.
    UndoPayload owned = payload;
    release_undo_payload(op, &owned);
    mark_undo_incomplete();
    return list;
  }
  return push_undo_step(list, step, payload, op);
}

// Meant for the head of a list, whose older neighbour it returns as the new head. It cuts the
// links on both sides without joining them, so a step from the middle has to be unlinked with
// take_undo_step first.
UndoStep* free_undo_step(UndoStep* step) {
  if (!step) return nullptr;
  UndoStep* older = step->older;
  if (older) older->newer = nullptr;
  if (step->newer) step->newer->older = nullptr;
  release_undo_payload(step->op, &step->payload);
  free_block(step);
  return older;
}

UndoStep* free_undo_list(UndoStep* list) {
  while (list) list = free_undo_step(list);
  return nullptr;
}

// Unlinks the newest step with this op and joins its neighbours. The caller owns the step
// afterwards, payload included, and has to free it or push it again.
UndoStep* take_undo_step(UndoStep** list, std::int16_t op) {
  if (!list) return nullptr;
  for (UndoStep* s = *list; s; s = s->older) {
    if (s->op != op) continue;
    if (s->newer) s->newer->older = s->older;
    if (s->older) s->older->newer = s->newer;
    if (*list == s) *list = s->older;
    s->older = s->newer = nullptr;
    return s;
  }
  return nullptr;
}

int undo_list_length(const UndoStep* list) {
  int n = 0;
  for (; list; list = list->older) ++n;
  return n;
}

// --- Groups -----------------------------------------------------------------------------------

namespace {

std::uint16_t host_command() {
  const ViewHost& host = view_host();
  return host.current_command ? host.current_command() : 0;
}

// The command whose name the Undo item shows (the one committed last).
std::uint16_t g_text_command = 0;

}  // namespace

// Null once the group is committed or while it is being executed, which is how the recording
// helpers know to record nothing.
UndoGroup* running_undo_group() {
  return current_undo_group && (current_undo_group->state & UNDO_GROUP_OPEN) ? current_undo_group
                                                                              : nullptr;
}

void mark_undo_incomplete() {
  if (UndoGroup* g = running_undo_group()) g->state |= UNDO_GROUP_INCOMPLETE;
}

// Links the group in front of `older`. It is not open yet: begin_command_group sets the state and
// makes it current.
UndoGroup* new_undo_group(UndoGroup* older, ViewWindow* view, std::uint16_t command) {
  auto* group = static_cast<UndoGroup*>(alloc_block(sizeof(UndoGroup)));
  if (!group) return nullptr;
  group->segment = view ? view->shown_segment : nullptr;
  group->command = command;
  group->older = older;
  if (older) older->newer = group;
  return group;
}

void free_undo_group_lists(UndoGroup* group) {
  if (!group) return;
  group->steps = free_undo_list(group->steps);
  group->refresh_list = free_undo_list(group->refresh_list);
  group->window_state_list = free_undo_list(group->window_state_list);
}

UndoGroup* free_undo_group(UndoGroup* group) {
  if (!group) return nullptr;
  free_undo_group_lists(group);
  UndoGroup* older = group->older;
  if (older) older->newer = nullptr;
  if (group->newer) group->newer->older = nullptr;
  // Neither global may keep pointing at the freed group; abort_command_group therefore sets the
  // current group anew afterwards.
  if (previous_undo_group == group) previous_undo_group = nullptr;
  if (current_undo_group == group) current_undo_group = nullptr;
  free_block(group);
  return older;
}

UndoGroup* begin_command_group(WindowRef window, ViewWindow* view, UndoGroup* group,
                               std::uint16_t command) {
  cancel_insertion_mode(window);
  // A group left open by a command that neither committed nor aborted is undone first, so
  // that two commands never record into one group.
  if (running_undo_group()) abort_command_group(window, view, current_undo_group);
  // Read again, because the abort above may have brought another group back as the current one.
  group = current_undo_group;
  if (!command) command = host_command();
  UndoGroup* fresh = new_undo_group(group ? group->older : nullptr, view, command);
  if (!fresh) return nullptr;  // memory ran out: the flag is set, the dispatcher reports it
  // The new group has taken over the link to the older groups, so the displaced one stands alone
  // until an abort restores it or the commit frees it.
  if (group) {
    group->older = nullptr;
    group->newer = nullptr;
  }
  previous_undo_group = group;
  fresh->state = UNDO_GROUP_OPEN;
  current_undo_group = fresh;
  return fresh;
}

namespace {

// Shows the message at most once per group. The TOLD bit is set before the box opens, so a second
// call made while it is up returns at once.
void tell_incomplete(UndoGroup* group) {
  if (!group || !(group->state & UNDO_GROUP_INCOMPLETE) || (group->state & UNDO_GROUP_TOLD))
    return;
  group->state |= UNDO_GROUP_TOLD;
  message_box(kUndoIncompleteMessage, BOX_OK | BOX_ICON_EXCLAMATION, 0);
}

// Serves both a finished command and a finished Undo. An Undo keeps the group with its inverted
// steps as the redo, and neither clears the pending ranges nor records new refreshes.
void commit_group(WindowRef window, ViewWindow* view, std::uint16_t command) {
  if (!view) return;
  UndoGroup* group = current_undo_group;
  // Single-level undo: only the committed group remains.
  if (previous_undo_group && previous_undo_group != group) free_undo_group(previous_undo_group);
  previous_undo_group = nullptr;
  g_text_command = command;
  if (command == kUndoCommand) {
    if (group) {
      // The executed steps changed segments whose layout was computed before. Both the segment
      // recorded with the refresh and the one its window shows now are invalidated, as the Undo
      // may have switched the window.
      for (UndoStep* s = group->refresh_list; s; s = s->older) {
        if (s->op != UNDO_VIEW_REFRESH) continue;
        invalidate_segment_layout(s->payload.refresh.segment);
        if (ViewWindow* v = view_of_ref(s->payload.refresh.view))
          invalidate_segment_layout(v->shown_segment);
      }
    }
    revalidate_views(window, view, 0);
  } else {
    // Has to be read before the pending ranges are cleared on the next line, because it comes from
    // the insertion target.
    if (group && insert_target_range.first && is_segment_title(insert_target_range.first))
      group->title_segment = insert_target_range.first->back;
    clear_pending_ranges(window);
    if (Construct* root = diagram_root()) set_back_links(root, nullptr);
    mark_segments_modified(view->shown_segment, true);
    revalidate_views(window, view, REFRESH_UNDOABLE);
  }
  // Closed only after revalidate_views, since record_view_refresh ignores refreshes once the group
  // is not open. It has to come before the menu update, because undo_available refuses an open
  // group.
  if (group) group->state &= static_cast<std::uint16_t>(~UNDO_GROUP_OPEN);
  update_undo_menu_text(view_host().frame_window);
  tell_incomplete(group);
  request_command_states();
}

}  // namespace

void end_command_group(WindowRef window, ViewWindow* view) {
  UndoGroup* group = running_undo_group();
  // Without an open group the host's current command still names the Undo item.
  commit_group(window, view, group ? group->command : host_command());
}

// Takes back what the open group has done so far and drops it. The `group` argument gives way to
// the running group whenever the two differ, so passing null or a committed group is allowed.
// Returns the group that is current afterwards.
UndoGroup* abort_command_group(WindowRef window, ViewWindow* view, UndoGroup* group) {
  // Only a group that is still open is undone: a committed one is the user's last command.
  if (group != running_undo_group()) group = running_undo_group();
  if (group) {
    undo_group_now(window, view, group);
    UndoGroup* older = group->older;
    group->older = nullptr;
    free_undo_group(group);
    // The displaced group becomes the current one again and gets back the older link that
    // begin_command_group moved to the aborted group, so the last committed command can still be
    // undone.
    if (previous_undo_group) {
      current_undo_group = previous_undo_group;
      current_undo_group->older = older;
      if (older) older->newer = current_undo_group;
      previous_undo_group = nullptr;
    } else {
      current_undo_group = older;
    }
  }
  clear_pending_ranges(window);
  request_command_states();
  return current_undo_group;
}

// --- Execution ----------------------------------------------------------------------------------

namespace {

void apply_selection(ViewWindow* v, const UndoSelection& s) {
  v->selection_first = s.first;
  v->selection_last = s.last;
  v->anchor = s.anchor;
  v->caret = s.caret;
  v->selection_direction = s.direction;
  // The rectangles belong to the selection being replaced and must not be taken for those of the
  // restored one.
  for (Rect& r : v->highlight_rects) r = kNoRect;
}

UndoSelection selection_of(const ViewWindow* v) {
  return {v->selection_first, v->selection_last, v->anchor, v->caret, v->selection_direction};
}

// Prefers the recorded window, but only while it shows `segment` (a null segment accepts it as it
// is). Otherwise another window showing that segment will do, and the result is null when there is
// none.
ViewWindow* find_view_for(ViewRef ref, Construct* segment) {
  if (ViewWindow* v = view_of_ref(ref))
    if (!segment || v->shown_segment == segment) return v;
  ViewWindow* ring = view_ring();
  return ring && segment ? find_view(ring, nullptr, nullptr, segment) : nullptr;
}

// Executes one step (the pair of a move counts as one, `partner` is consumed); the step's op
// and payload become the inverse. Returns the view to go on with.
ViewWindow* execute_step(UndoGroup* group, UndoStep* step, UndoStep* partner, ViewWindow* view) {
  Construct* root = diagram_root();
  UndoPayload& p = step->payload;
  switch (step->op) {
    case UNDO_INSERTED:
      if (p.range.first)
        root = unlink_range_at(p.range.role, p.range.anchor, p.range.last, p.range.first, root);
      // Flipping the op also moves ownership: the range is now out of the tree, so freeing the
      // step frees its constructs.
      step->op = UNDO_REMOVED;
      break;
    case UNDO_REMOVED:
      if (p.range.first)
        root = insert_range_at(p.range.role, p.range.anchor, p.range.last, p.range.first, root);
      // The constructs are back in the tree, so the step must no longer free them.
      step->op = UNDO_INSERTED;
      break;
    case UNDO_MOVED_TO:
      // The step holds the place the range was moved to and the partner the place it came from;
      // both are needed to move it back. A step without its partner changes nothing.
      if (partner) {
        ConstructRange here = p.range;
        ConstructRange there = partner->payload.range;
        root = move_range_to(here, there, root);
        invalidate_segment_layout(get_enclosing_segment(here.first));
        // The redo pair: the target place becomes the source and the other way round.
        partner->payload.range = here;
        partner->op = UNDO_MOVED_FROM;
        p.range = there;
        step->op = UNDO_MOVED_TO;
      }
      break;
    case UNDO_SHOWN_SEGMENT: {
      ViewWindow* v = view_of_ref(p.shown.view);
      // The recorded window may be closed by now; the view the Undo runs in then shows the segment
      // instead.
      if (!v) v = view;
      if (v && p.shown.old_segment) {
        set_view_segment(v, p.shown.old_segment, VIEW_SEGMENT_CLEAR_SELECTION);
        if (group) group->segment = p.shown.old_segment;
      }
      // Example: a step recorded for A to B has old A and new B. After showing A it holds old B
      // and new A, so the next run shows B.
      std::swap(p.shown.old_segment, p.shown.new_segment);
      break;
    }
    case UNDO_TEXT: {
      TextSwap out{};
      swap_construct_text(static_cast<char*>(p.swap.old_value), p.swap.construct, &out);
      // The text just taken out is kept for the next run and is now owned by the step.
      p.swap.old_value = out.previous;
      break;
    }
    case UNDO_HEADER_TEXT: {
      char* present = get_header_text(p.swap.construct);
      set_header_text(p.swap.construct, static_cast<char*>(p.swap.old_value));
      p.swap.old_value = present;
      break;
    }
    case UNDO_FIELD_27:
    case UNDO_FIELD_33: {
      PayloadSwap out{};
      swap_construct_payload(p.swap.old_value, p.swap.construct, &out);
      p.swap.old_value = out.previous;
      break;
    }
    case UNDO_ACTIVE_VIEW: {
      // When neither the recorded window nor another one with the segment is open, the active
      // window stays. The fields are swapped all the same, so that the step remains its own
      // inverse.
      ViewWindow* v = find_view_for(p.active.old_view, p.active.segment);
      if (v && v != current_view) {
        activate_diagram_window(v->window);
        current_view = activate_view(current_view, v);
        view = v;
      }
      if (group) std::swap(group->segment, p.active.segment);
      std::swap(p.active.old_view, p.active.new_view);
      break;
    }
    case UNDO_VIEW_STATE: {
      if (ViewWindow* v = view_of_ref(p.state.view)) {
        // Keeps the selection as it is now, not the recorded new state, so a redo returns to what
        // the user had when choosing Undo.
        UndoSelection present = selection_of(v);
        apply_selection(v, p.state.old_state);
        p.state.new_state = p.state.old_state;
        p.state.old_state = present;
      }
      break;
    }
    case UNDO_HIGHLIGHT:
      if (ViewWindow* v = view_of_ref(p.state.view)) redraw_selection_highlight(v);
      break;
    default:
      break;
  }
  // Inserting or removing at the top of the diagram can change its root, and the following steps
  // start from diagram_root().
  if (root != diagram_root()) set_diagram_root(root);
  return view;
}

// Runs the list from its head down to (not including) `stop`, relinking each executed step
// into a new list in which the first executed step is the oldest. Allocates nothing.
UndoStep* execute_list(UndoGroup* group, UndoStep* list, UndoStep* stop, ViewWindow** view,
                       UndoStep** rest) {
  // Example: with C newest, then B and A, the steps run in the order C, B, A, and the result has A
  // as its head, followed by B and C. The next run therefore starts with A and repeats the changes
  // in their original order.
  UndoStep* done = nullptr;
  UndoStep* s = list;
  while (s && s != stop) {
    UndoStep* older = s->older;
    UndoStep* partner = nullptr;
    // A move was recorded as source step, then target step, so the target comes up first here. A
    // partner that is the stop step is left alone, as it belongs to the part that must not run.
    if (s->op == UNDO_MOVED_TO && older && older->op == UNDO_MOVED_FROM && older != stop) {
      partner = older;
      older = partner->older;
    }
    if (older) older->newer = nullptr;
    *view = execute_step(group, s, partner, *view);
    // Relink: the pair goes in as the table says (the source step first, then the target).
    if (partner) {
      partner->older = done;
      partner->newer = nullptr;
      if (done) done->newer = partner;
      done = partner;
    }
    s->older = done;
    s->newer = nullptr;
    if (done) done->newer = s;
    done = s;
    s = older;
  }
  if (rest) *rest = s;
  return done;
}

}  // namespace

ViewWindow* execute_undo_group(UndoGroup* group, ViewWindow* view) {
  if (!group) return view;
  // Search and replace can be undone from a window that shows another segment, so the window first
  // goes to the segment of the group.
  if ((group->command == kSearchReplaceCommand || group->command == kContinueSearchCommand) &&
      view && group->segment && view->shown_segment != group->segment)
    set_view_segment(view, group->segment, VIEW_SEGMENT_CLEAR_SELECTION);
  // Nothing that runs meanwhile may record into the list being rebuilt.
  const std::uint16_t state = group->state;
  group->state &= static_cast<std::uint16_t>(~UNDO_GROUP_OPEN);
  group->steps = execute_list(group, group->steps, nullptr, &view, nullptr);
  // Restores the open bit as it was, but keeps an incomplete mark set meanwhile: cut_list_at can
  // put it on a group that is not open.
  group->state = static_cast<std::uint16_t>(state | (group->state & UNDO_GROUP_INCOMPLETE));
  return view;
}

// Undoes only the steps newer than `mark`, which is the list head the caller saved earlier; null
// undoes them all. Example: with D, C, B and mark B, D and C run and B stays as the head.
void rollback_undo_steps(UndoGroup* group, UndoStep* mark) {
  if (!group) return;
  ViewWindow* view = current_view;
  UndoStep* rest = nullptr;
  const std::uint16_t state = group->state;
  group->state &= static_cast<std::uint16_t>(~UNDO_GROUP_OPEN);
  UndoStep* executed = execute_list(group, group->steps, mark, &view, &rest);
  group->state = static_cast<std::uint16_t>(state | (group->state & UNDO_GROUP_INCOMPLETE));
  group->steps = rest;
  if (rest) rest->newer = nullptr;
  // Nothing will redo these steps. Undone insertions are now removed ranges, so their constructs
  // are freed here too.
  free_undo_list(executed);
}

void replay_window_states(UndoGroup* group, ViewWindow* view) {
  (void)view;
  if (!group || !group->window_state_list) return;
  // Oldest first, as the refreshes happened: down the older links, then back up the newer
  // ones (nothing is allocated while Undo runs).
  UndoStep* oldest = group->window_state_list;
  while (oldest->older) oldest = oldest->older;
  // The undoable flag is taken off the refreshes, as a replay must not be treated as part of a new
  // command.
  for (UndoStep* s = oldest; s; s = s->newer) {
    if (s->op == UNDO_VIEW_REFRESH) {
      ViewWindow* v = view_of_ref(s->payload.refresh.view);
      if (v && v->shown_segment)
        refresh_view(v->window, v,
                     static_cast<std::uint16_t>(s->payload.refresh.flags & ~REFRESH_UNDOABLE));
    } else if (s->op == UNDO_HIGHLIGHT) {
      ViewWindow* v = view_of_ref(s->payload.state.view);
      if (!v) continue;
      bool repainted = false;
      // Looks through the whole list, since a frame refresh of the same window paints the
      // highlight anyway, whether it comes before or after this step.
      for (UndoStep* r = group->window_state_list; r && !repainted; r = r->older)
        repainted = r->op == UNDO_VIEW_REFRESH && r->payload.refresh.view == s->payload.state.view &&
                    (r->payload.refresh.flags & REFRESH_FRAME);
      if (!repainted) redraw_selection_highlight(v);
    }
  }
}

// Undo without a redo: the inverted steps are freed together with the constructs they took out.
// The group record itself stays for the caller to free.
ViewWindow* undo_group_now(WindowRef window, ViewWindow* view, UndoGroup* group) {
  (void)window;
  if (!group) return view;
  view = execute_undo_group(group, view);
  replay_window_states(group, view);
  free_undo_group_lists(group);
  return view;
}

UndoGroupState undo_group_state() {
  UndoGroupState s;
  UndoGroup* g = current_undo_group;
  // While a command is running its own group is not what the user could undo, so the displaced
  // group is described. With neither, the result keeps its default values.
  if (!g || (g->state & UNDO_GROUP_OPEN)) g = previous_undo_group;
  if (!g) return s;
  s.exists = g->steps != nullptr;
  s.incomplete = (g->state & UNDO_GROUP_INCOMPLETE) != 0;
  s.search_replace = g->command == kSearchReplaceCommand || g->command == kContinueSearchCommand;
  s.segment = g->segment;
  return s;
}

// An incomplete group is refused as a whole, since running only part of its steps would leave the
// diagram in a state it never had. Apart from search and replace, the window must show the segment
// the group belongs to.
bool undo_available(const ViewWindow* view) {
  UndoGroup* g = current_undo_group;
  if (!g || (g->state & (UNDO_GROUP_OPEN | UNDO_GROUP_INCOMPLETE)) || !g->steps) return false;
  if (g->command == kSearchReplaceCommand || g->command == kContinueSearchCommand) return true;
  return view && view->shown_segment && view->shown_segment == g->segment;
}

// Returns 1 when the group was executed, else 0. The same call serves as the redo, because
// execution has left the inverse steps in the current group, and its refresh lists are kept for
// the next run.
int undo_command(WindowRef frame, ViewWindow* view) {
  UndoGroup* g = current_undo_group;
  if (!view) view = current_view;
  if (!undo_available(view)) {
    if (g && (g->state & UNDO_GROUP_INCOMPLETE)) tell_incomplete(g);
    return 0;
  }
  current_view = execute_undo_group(g, view);
  replay_window_states(g, current_view);
  commit_group(frame, current_view, kUndoCommand);
  return 1;
}

void clear_undo_history(WindowRef window) {
  clear_pending_ranges(window);
  while (current_undo_group) {
    UndoGroup* g = current_undo_group;
    current_undo_group = g->older;
    g->older = nullptr;
    free_undo_group(g);
  }
  while (previous_undo_group) {
    UndoGroup* g = previous_undo_group;
    previous_undo_group = g->older;
    g->older = nullptr;
    free_undo_group(g);
  }
  // Command 0 has no entry in undo_text_source, so the item goes back to its plain text.
  g_text_command = 0;
  update_undo_menu_text(view_host().frame_window);
}

std::uint16_t undo_text_command() { return g_text_command; }

// --- Recording helpers ----------------------------------------------------------------------------

namespace {

void record_main(const UndoPayload& payload, std::int16_t op) {
  if (UndoGroup* g = running_undo_group()) g->steps = append_undo_step(g->steps, payload, op);
}

}  // namespace

// The old selection is read before the change and the new one after it. The selection is set even
// when no group is open; only the record is left out. A null anchor or caret becomes position 0,
// 0.
void select_range_undoable(ViewWindow* view, Construct* first, Construct* last,
                           const TextPosition* anchor, const TextPosition* caret) {
  if (!view) return;
  UndoPayload p{};
  p.state.view = view_ref_of(view);
  p.state.old_state = selection_of(view);
  set_view_selection(view, first, last);
  view->caret = caret ? *caret : TextPosition{0, 0};
  view->anchor = anchor ? *anchor : TextPosition{0, 0};
  p.state.new_state = selection_of(view);
  record_main(p, UNDO_VIEW_STATE);
}

void clear_selection_undoable(ViewWindow* view) {
  if (!view) return;
  UndoPayload p{};
  p.state.view = view_ref_of(view);
  p.state.old_state = selection_of(view);
  p.state.new_state = {nullptr, nullptr, kNoTextPosition, kNoTextPosition, SELECT_SINGLE};
  // Two lists on purpose: the step in `steps` restores the selection, and the one in the window
  // list makes the replay redraw the highlight afterwards. Both need the old selection and so come
  // before the clearing.
  if (UndoGroup* g = running_undo_group()) {
    g->window_state_list = append_undo_step(g->window_state_list, p, UNDO_HIGHLIGHT);
    g->steps = append_undo_step(g->steps, p, UNDO_VIEW_STATE);
  }
  clear_view_selection(view);
}

void record_view_refresh(ViewWindow* view, std::uint16_t flags) {
  UndoGroup* g = running_undo_group();
  if (!g || !view) return;
  UndoPayload p{};
  p.refresh.segment = view->shown_segment;
  p.refresh.view = view_ref_of(view);
  p.refresh.flags = flags;
  // The same payload goes into two lists with different readers: commit_group takes from
  // refresh_list the segments to lay out again after an Undo, and replay_window_states repeats the
  // refreshes from the other.
  g->refresh_list = append_undo_step(g->refresh_list, p, UNDO_VIEW_REFRESH);
  g->window_state_list = append_undo_step(g->window_state_list, p, UNDO_VIEW_REFRESH);
}

// Taken out so that record_view_switch can merge it with the next switch. That function frees it
// on every path, so the caller must not.
UndoStep* take_view_switch_step() {
  UndoGroup* g = running_undo_group();
  return g ? take_undo_step(&g->steps, UNDO_ACTIVE_VIEW) : nullptr;
}

// Joins consecutive window switches into one step. Example: after A to B, a switch from B to C
// passes the first step as `earlier`, and the new step reads A to C. Only a Move records the step;
// for other commands just the segment of the group changes.
void record_view_switch(ViewWindow* old_view, ViewWindow* new_view, UndoStep* earlier) {
  UndoGroup* g = running_undo_group();
  if (!g || !old_view || !new_view) {
    if (earlier) free_undo_step(earlier);
    return;
  }
  UndoPayload p{};
  p.active.segment = old_view->shown_segment;
  p.active.old_view = view_ref_of(old_view);
  if (earlier) {
    // A chain of switches undoes to the window where the Move started.
    p.active.segment = earlier->payload.active.segment;
    p.active.old_view = earlier->payload.active.old_view;
    free_undo_step(earlier);
  }
  if (g->command == kMoveCommandId) {
    // The Move may leave the old window's segment: it must not count as clean any more.
    mark_segments_modified(old_view->shown_segment, true);
    p.active.new_view = view_ref_of(new_view);
    g->steps = append_undo_step(g->steps, p, UNDO_ACTIVE_VIEW);
    refresh_view(old_view->window, old_view, REFRESH_UNDOABLE);
  }
  // undo_available compares this with the segment on screen, so the group has to follow the user
  // to the new window.
  g->segment = new_view->shown_segment;
}

void record_shown_segment(ViewWindow* view, Construct* old_segment, Construct* new_segment) {
  UndoGroup* g = running_undo_group();
  if (!g) return;
  UndoPayload p{};
  p.shown.view = view_ref_of(view);
  p.shown.old_segment = old_segment;
  p.shown.new_segment = new_segment;
  g->steps = append_undo_step(g->steps, p, UNDO_SHOWN_SEGMENT);
  // The group now belongs to the segment being shown; undoing the step sets it back to the old
  // one.
  g->segment = new_segment;
}

namespace {

int replace_recorded(Construct* construct, char* new_text, std::int16_t op) {
  if (!construct) return 0;
  UndoGroup* g = running_undo_group();
  // Reserved before the text changes. On a 0 return the construct still has its old text and
  // `new_text` has not been passed on.
  UndoStep* step = g ? reserve_undo_step() : nullptr;
  if (g && !step) return 0;
  char* old = op == UNDO_HEADER_TEXT ? get_header_text(construct) : get_construct_text(construct);
  if (op == UNDO_HEADER_TEXT)
    set_header_text(construct, new_text);
  else
    set_construct_text(construct, new_text);
  // With no group open nothing could bring the old text back, so it is freed instead of being kept
  // in a step.
  if (!g) {
    free_block(old);
    return 1;
  }
  UndoPayload p{};
  p.swap.construct = construct;
  p.swap.old_value = old;
  g->steps = push_undo_step(g->steps, step, p, op);
  return 1;
}

}  // namespace

int replace_text_recorded(Construct* construct, char* new_text) {
  return replace_recorded(construct, new_text, UNDO_TEXT);
}

int replace_header_text_recorded(Construct* construct, char* new_text) {
  return replace_recorded(construct, new_text, UNDO_HEADER_TEXT);
}

// --- The segment-body manager's rule ---------------------------------------------------------------

namespace {

template <typename F>
void for_each_construct_field(UndoStep* s, F&& f) {
  // Passes each field by reference, so the same walk serves for searching and for replacing. An op
  // that stores constructs needs a case here, or its pointers go stale when a construct is
  // replaced; only the payload member that belongs to the op may be read.
  UndoPayload& p = s->payload;
  switch (s->op) {
    case UNDO_INSERTED:
    case UNDO_REMOVED:
    case UNDO_MOVED_TO:
    case UNDO_MOVED_FROM:
      f(p.range.first);
      f(p.range.last);
      f(p.range.anchor);
      break;
    case UNDO_SHOWN_SEGMENT:
      f(p.shown.old_segment);
      f(p.shown.new_segment);
      break;
    case UNDO_TEXT:
    case UNDO_HEADER_TEXT:
    case UNDO_FIELD_27:
    case UNDO_FIELD_33:
      f(p.swap.construct);
      break;
    case UNDO_ACTIVE_VIEW:
      f(p.active.segment);
      break;
    case UNDO_VIEW_REFRESH:
      f(p.refresh.segment);
      break;
    case UNDO_VIEW_STATE:
    case UNDO_HIGHLIGHT:
      f(p.state.old_state.first);
      f(p.state.old_state.last);
      f(p.state.new_state.first);
      f(p.state.new_state.last);
      break;
    default:
      break;
  }
}

// Compares the recorded pointers only. A construct in the middle of a recorded range, being
// neither its first, last nor anchor, is not found.
bool list_holds(UndoStep* list, const Construct* c) {
  for (UndoStep* s = list; s; s = s->older) {
    bool found = false;
    for_each_construct_field(s, [&](Construct*& field) { found = found || field == c; });
    if (found) return true;
  }
  return false;
}

bool range_holds(const ConstructRange& r, const Construct* c) {
  return r.first == c || r.last == c || r.anchor == c;
}

// Drops the newest step that refers to `old` and every older one.
UndoStep* cut_list_at(UndoGroup* g, UndoStep* list, const Construct* old) {
  // Steps run newest first, so those above the cut can still run, while the older ones would have
  // to go through the missing step. Example: with D, C, B, A and C referring to `old`, D stays and
  // C, B and A are freed.
  for (UndoStep* s = list; s; s = s->older) {
    bool found = false;
    for_each_construct_field(s, [&](Construct*& field) { found = found || field == old; });
    if (!found) continue;
    // When the head itself refers to `old`, nothing newer remains and the list becomes empty.
    UndoStep* head = s->newer ? list : nullptr;
    if (s->newer) s->newer->older = nullptr;
    s->newer = nullptr;
    // Removed constructs of the dropped steps go with them.
    free_undo_list(s);
    // Set for a cut in any of the three lists, even one that only holds refreshes; undo_available
    // then refuses the group.
    g->state |= UNDO_GROUP_INCOMPLETE;
    return head;
  }
  return list;
}

void replace_in_group(UndoGroup* g, const Construct* old, Construct* replacement) {
  if (!g) return;
  UndoStep** lists[] = {&g->steps, &g->refresh_list, &g->window_state_list};
  for (UndoStep** list : lists) {
    if (replacement) {
      for (UndoStep* s = *list; s; s = s->older)
        for_each_construct_field(s, [&](Construct*& field) {
          if (field == old) field = replacement;
        });
    } else {
      *list = cut_list_at(g, *list, old);
    }
  }
  // Without a replacement these become null, and a null segment matches no window in
  // undo_available.
  if (g->segment == old) g->segment = replacement;
  if (g->title_segment == old) g->title_segment = replacement;
  if (g->selected_title_segment == old) g->selected_title_segment = replacement;
}

}  // namespace

// Besides the steps, the two pending ranges and the segment fields of both groups count as holding
// a construct. Both groups are asked because the displaced one may come back after an abort.
bool undo_holds_construct(const Construct* c) {
  if (!c) return false;
  if (range_holds(insert_target_range, c) || range_holds(move_source_range, c)) return true;
  for (UndoGroup* g : {current_undo_group, previous_undo_group}) {
    if (!g) continue;
    if (list_holds(g->steps, c) || list_holds(g->refresh_list, c) ||
        list_holds(g->window_state_list, c))
      return true;
    if (g->segment == c || g->title_segment == c || g->selected_title_segment == c) return true;
  }
  return false;
}

// With a replacement every recorded reference to `old` is redirected. With null the references are
// dropped, which cancels pending ranges and cuts the lists, so the affected group can no longer be
// undone.
void undo_replace_construct(const Construct* old, Construct* replacement) {
  if (!old) return;
  for (ConstructRange* r : {&insert_target_range, &move_source_range}) {
    if (!range_holds(*r, old)) continue;
    if (replacement) {
      if (r->first == old) r->first = replacement;
      if (r->last == old) r->last = replacement;
      if (r->anchor == old) r->anchor = replacement;
    } else {
      // A pending range whose constructs go away is cancelled; a range that is not in the
      // tree is never held by a body, so nothing owned is lost here.
      *r = ConstructRange{};
      if (r == &insert_target_range) pending_constructs_owned = false;
    }
  }
  replace_in_group(current_undo_group, old, replacement);
  // The same group must not be walked twice when both globals name it.
  if (previous_undo_group != current_undo_group)
    replace_in_group(previous_undo_group, old, replacement);
}

// --- The Undo menu item -------------------------------------------------------------------------

UndoTextSource undo_text_source(std::uint16_t command) {
  // These commands show the text of their own menu item, so 2325 yields item 2325. The enclose and
  // insert commands tested further down share the name of their popup, and whatever matches
  // nothing gets the plain text.
  static const std::uint16_t kEditItems[] = {2320, 2323, 2325, 2328, 2329, 2330, 2340, 2350, 2360,
                                             2365, 2600, 2630, 2640, 2660, 2670, 2680, 2690};
  for (std::uint16_t id : kEditItems)
    if (command == id) return {UNDO_TEXT_ITEM, id};
  if (command == kContinueSearchCommand) return {UNDO_TEXT_ITEM, kSearchReplaceCommand};
  if (command == 2461 || command == 2462 || (command >= 2481 && command <= 2505) ||
      (command >= 2519 && command <= 2527) || (command >= 2529 && command <= 2535))
    return {UNDO_TEXT_POPUP, UNDO_POPUP_ENCLOSE};
  static const std::uint16_t kInsertItems[] = {
      3000, 3100, 3150, 3200, 3300, 3400, 3500, 3600, 3650, 3700, 3710, 3720, 3730, 3733, 3735,
      3737, 3740, 3745, 3750, 3760, 3770, 3775, 3780, 3790, 3800, 3805, 3806, 3807, 3810, 3820,
      3830, 3840, 3850, 3860, 3870, 3875, 3880, 3890, 3895, 3900, 3905, 4210, 4220, 4230, 4240,
      4310, 4320, 4330, 4340, 4350, 4400, 4500, 4600, 4700, 4710, 4720, 4730, 4740, 4800, 4810,
      4815, 4820, 4830, 4840, 4850, 4860, 4870, 4880, 4890, 4900, 4910, 4920, 4930, 4940, 4950,
      5000, 5100, 5200, 5300, 5350, 5400, 5500};
  for (std::uint16_t id : kInsertItems)
    if (command == id) return {UNDO_TEXT_POPUP, UNDO_POPUP_INSERT};
  return {UNDO_TEXT_PLAIN, 0};
}

char* compose_undo_text(char* result, const char* item_text, const char* plain_text) {
  if (!result) return nullptr;
  // `result` must have room for kUndoTextBufferSize bytes; longer text is cut and always
  // terminated.
  if (!plain_text) plain_text = undo_menu_text ? undo_menu_text : "";
  const std::size_t room = kUndoTextBufferSize - 1;
  const std::size_t plain_length = std::strlen(plain_text);
  // The limit is checked on the raw lengths, before ampersands, dots and shortcuts are dropped. A
  // long item can therefore fall back to the plain text although the composed one would be
  // shorter.
  if (!item_text || !*item_text || plain_length + std::strlen(item_text) >= 81) {
    std::size_t n = plain_length < room ? plain_length : room;
    std::memcpy(result, plain_text, n);
    result[n] = '\0';
    return result;
  }
  std::size_t out = 0;
  auto put = [&](char c) {
    if (out < room) result[out++] = c;
  };
  // The name goes between the words and the shortcut of the plain text. Example: "Undo\tCtrl+Z"
  // with "&Delete...\tDel" gives "Undo Delete\tCtrl+Z": the ampersand is skipped, the name ends at
  // its first dot, and the part from the tab on is added again.
  const char* tab = std::strchr(plain_text, '\t');
  std::size_t head = tab ? static_cast<std::size_t>(tab - plain_text) : plain_length;
  while (head > 0 && (plain_text[head - 1] == ' ' || plain_text[head - 1] == '.')) --head;
  for (std::size_t i = 0; i < head; ++i) put(plain_text[i]);
  put(' ');
  for (const char* c = item_text; *c && *c != '\t' && *c != '.'; ++c)
    if (*c != '&') put(*c);
  if (tab)
    for (const char* c = tab; *c; ++c) put(*c);
  result[out] = '\0';
  return result;
}

namespace {
char g_item_text[kUndoTextBufferSize] = "";
UndoMenuTextLookup g_lookup = nullptr;
}  // namespace

void set_undo_menu_text_lookup(UndoMenuTextLookup lookup) { g_lookup = lookup; }

// The result says whether a lookup is installed, not whether it had a text; `found` tells that. A
// null or empty buffer leaves `found` false.
bool undo_lookup_text(const UndoTextSource& source, char* buffer, std::size_t size,
                      bool* found) {
  if (found) *found = false;
  if (!g_lookup) return false;
  if (buffer && size) buffer[0] = '\0';
  const char* text = g_lookup(source);
  if (text && buffer && size) {
    std::strncpy(buffer, text, size - 1);
    // strncpy writes no terminator when the text fills the space. With a buffer of 96 bytes, at
    // most 95 characters are kept.
    buffer[size - 1] = '\0';
    if (found) *found = true;
  }
  return true;
}

void update_undo_menu_text(WindowRef frame) {
  UndoTextSource source = undo_text_source(g_text_command);
  char item[96] = "";
  // Stays null when the source has no text, and compose_undo_text then uses the plain one.
  const char* item_text = nullptr;
  if (source.kind != UNDO_TEXT_PLAIN && undo_menu_source_text(frame, source, item, sizeof item))
    item_text = item;
  compose_undo_text(g_item_text, item_text);
  // The enabled state is worked out for the current window, so the item has to be updated after
  // the group is closed and the window is set.
  set_undo_menu_item(frame, g_item_text, undo_available(current_view));
}

const char* last_undo_item_text() { return g_item_text; }

}  // namespace zent
