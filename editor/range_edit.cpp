// Range edit operations on the construct tree and the composite edits of insertion mode,
// each recorded as undo steps in the running command group.
#include "editor/range_edit.h"

#include "core/formats/segment_bodies.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "editor/drop_rules.h"
#include "editor/edit_commands.h"
#include "editor/mouse_modes.h"
#include "editor/undo.h"
#include "editor/view_host.h"
#include "render/layout.h"

namespace zent {

// Moves ranges of sibling constructs in and out of the diagram tree and records each change so
// that the running command group can be undone. The primitive operations only relink pointers and
// return the new root; the recorded ones reserve their undo steps first, then change the tree,
// then push the steps. The composite edits at the end build on both: they resolve the pending
// range and its target, replace placeholders, and roll back to a remembered step when a part
// fails. They share the pending insertion, the range being moved and the ownership flag, which
// must change together.
ConstructRange insert_target_range = {};
// A non-null `first` marks a Move in progress, whose constructs still hang in the tree.
ConstructRange move_source_range = {};
// True while the pending constructs belong to no tree and must be freed if they are dropped; a
// successful insertion clears it, as the tree then holds them.
bool pending_constructs_owned = false;

void set_pending_insert(Construct* first, Construct* last, bool owned) {
  // An owned list that is being replaced is freed here, unless the new range starts with the same
  // construct, which would free the list about to be kept.
  if (pending_constructs_owned && insert_target_range.first &&
      insert_target_range.first != first)
    free_construct_list(nullptr, insert_target_range.first);
  // A `last` that is missing or not reachable from `first` is replaced by the end of the list, so
  // the stored range is closed.
  if (first && (!last || !list_contains(last, first))) last = last_in_list(first);
  insert_target_range = {first, last, nullptr, 0};
  pending_constructs_owned = owned && first;
}

void clear_pending_ranges(WindowRef window) {
  // A Move's range is the selection itself and never the pending insertion's to free.
  if (pending_constructs_owned && !move_source_range.first && insert_target_range.first)
    free_construct_list(window, insert_target_range.first);
  pending_constructs_owned = false;
  insert_target_range = {};
  move_source_range = {};
}

// --- Primitive operations ---------------------------------------------------------------------

Construct* unlink_range_at(std::uint16_t role, Construct* anchor, Construct* last,
                           Construct* first, Construct* root) {
  if (!first) return root;
  // Here a missing `last` means the rest of the list, whereas the recorded remove, replace and
  // delete take it as `first` alone.
  if (!last || !list_contains(last, first)) last = last_in_list(first);
  // For siblings A, B, C, D with B to C unlinked, `after` is D: A's next becomes D and D's back
  // becomes A. When the range heads a child list, D becomes the anchor's child in that role
  // instead.
  Construct* after = last->next;
  if (role == ROLE_ROOT || first == root) {
    root = after;
    if (after) after->back = nullptr;
  } else if (anchor) {
    if (role == ROLE_NEXT) {
      anchor->next = after;
      if (after) after->back = anchor;
    } else {
      set_child(after, anchor, role);
    }
  }
  // Cutting both outer links makes the range a list of its own; its former place can no longer be
  // read from it, so callers take range_place beforehand.
  last->next = nullptr;
  first->back = nullptr;
  return root;
}

Construct* move_range_to(const ConstructRange& source, const ConstructRange& target,
                         Construct* root) {
  if (!root || !target.anchor || !source.first) return root;
  // A range already at its target is left alone, since unlinking it first would only rebuild the
  // same links.
  if (source.anchor == target.anchor && source.role == target.role) return root;
  Construct* last = source.last ? source.last : last_in_list(source.first);
  root = unlink_range_at(source.role, source.anchor, last, source.first, root);
  return insert_range_at(target.role, target.anchor, last, source.first, root);
}

Construct* join_lists_without_placeholders(Construct* owner, std::uint16_t role,
                                           Construct* list1, Construct* list2) {
  // A placeholder only fills an empty place, so it gives way to the other list. If the second list
  // is itself a placeholder it moves up to list1 and survives, and its place is then set for the
  // new owner and role.
  if (!list1 || list1->kind == KIND_PLACEHOLDER) {
    free_construct_list(nullptr, list1);
    list1 = list2;
    list2 = nullptr;
  }
  if (list2 && list2->kind == KIND_PLACEHOLDER) {
    free_construct_list(nullptr, list2);
    list2 = nullptr;
  }
  if (!list1) return create_placeholder(owner, role);
  if (list2) {
    Construct* end = last_in_list(list1);
    end->next = list2;
  }
  if (list1->kind == KIND_PLACEHOLDER && !list1->next)
    set_placeholder_place(list1, owner ? owner->kind : 0, role);
  return list1;
}

ConstructRange range_place(Construct* first, Construct* last) {
  // `back` points to the previous sibling or, for the head of a list, to the owner. The second of
  // two siblings therefore gets the first as anchor with ROLE_NEXT; a head gets its owner and the
  // child role.
  if (!first) return {};
  if (!last) last = first;
  return {first, last, first->back,
          first->back ? role_in_owner(first) : static_cast<std::uint16_t>(ROLE_ROOT)};
}

// --- Recorded operations ----------------------------------------------------------------------

namespace {

Construct* root_now() { return diagram_root(); }
void set_root(Construct* root) {
  if (root != diagram_root()) set_diagram_root(root);
}

// Whether first now hangs exactly at the place.
bool stands_at(const Construct* first, const ConstructRange& place) {
  if (!first) return false;
  if (place.role == ROLE_ROOT) return !first->back;
  return first->back == place.anchor && role_in_owner(first) == place.role;
}

// The steps an operation needs, all taken before the tree changes.
struct Reservation {
  UndoStep* steps[3] = {nullptr, nullptr, nullptr};
  int count = 0;
  bool take(UndoGroup* g, int n) {
    // Outside a command group nothing is recorded, so this succeeds with no steps and callers must
    // test the group before pushing.
    if (!g) return true;
    for (count = 0; count < n; ++count) {
      steps[count] = reserve_undo_step();
      if (!steps[count]) {
        release();
        return false;
      }
    }
    return true;
  }
  UndoStep* next() {
    for (UndoStep*& s : steps)
      if (s) {
        UndoStep* t = s;
        s = nullptr;
        return t;
      }
    return nullptr;
  }
  void release() {
    for (UndoStep*& s : steps) {
      unreserve_undo_step(s);
      s = nullptr;
    }
  }
  ~Reservation() { release(); }
};

// The range's anchor and role must describe the place in the tree at the moment of the operation,
// as the step keeps nothing else to find it by.
void push(UndoGroup* g, Reservation& r, const ConstructRange& range, std::int16_t op) {
  UndoPayload p{};
  p.range = range;
  g->steps = push_undo_step(g->steps, r.next(), p, op);
}

}  // namespace

int insert_range_recorded(const ConstructRange& target, Construct* first, Construct* last) {
  if (!first) return 0;
  if (!last || !list_contains(last, first)) last = last_in_list(first);
  if (target.role != ROLE_ROOT && !target.anchor) return 0;
  UndoGroup* g = running_undo_group();
  Reservation r;
  if (!r.take(g, 1)) return 0;
  set_root(insert_range_at(target.role, target.anchor, last, first, root_now()));
  // On failure no step is pushed and the constructs stay with the caller, which has to free or
  // keep them.
  if (!stands_at(first, target)) return 0;
  if (g) push(g, r, {first, last, target.anchor, target.role}, UNDO_INSERTED);
  return 1;
}

int remove_range_recorded(Construct* first, Construct* last) {
  if (!first) return 0;
  if (!last || !list_contains(last, first)) last = first;
  // The place is read before unlinking, because that clears first's back pointer. With a group the
  // step then holds the removed range; without one it is freed, so the caller must not use it
  // afterwards.
  ConstructRange place = range_place(first, last);
  UndoGroup* g = running_undo_group();
  Reservation r;
  if (!r.take(g, 1)) return 0;
  set_root(unlink_range_at(place.role, place.anchor, last, first, root_now()));
  if (g)
    push(g, r, place, UNDO_REMOVED);
  else
    free_construct_list(nullptr, first);
  return 1;
}

int replace_range_with_list(Construct* first, Construct* last, Construct* new_list, bool record) {
  if (!first || !new_list) return 0;
  if (!last || !list_contains(last, first)) last = first;
  ConstructRange place = range_place(first, last);
  // With `record` false the old range is freed for good, even when a group is running.
  UndoGroup* g = record ? running_undo_group() : nullptr;
  Reservation r;
  // One step for the removal and one for the insertion; pushing them in this order lets undo take
  // out the new list before the old one returns to the same place.
  if (!r.take(g, 2)) return 0;
  Construct* new_last = last_in_list(new_list);
  Construct* root = unlink_range_at(place.role, place.anchor, last, first, root_now());
  if (g)
    push(g, r, place, UNDO_REMOVED);
  else
    free_construct_list(nullptr, first);
  if (place.role == ROLE_ROOT) place.anchor = nullptr;
  root = insert_range_at(place.role, place.anchor, new_last, new_list, root);
  set_root(root);
  if (g) push(g, r, {new_list, new_last, place.anchor, place.role}, UNDO_INSERTED);
  return 1;
}

ConstructRange take_placeholder_target(Construct* root, const ConstructRange& target,
                                       std::uint16_t pending_command, int* ok) {
  (void)root;
  if (ok) *ok = 1;
  Construct* ph = target.anchor;
  // Just an insertion directly after a placeholder is redirected, and just when that placeholder
  // accepts the range. With siblings A, P, B and target "after P", P is removed and the target
  // becomes "after A"; if P heads a list, the target becomes its owner and role.
  if (!ph || ph->kind != KIND_PLACEHOLDER || target.role != ROLE_NEXT) return target;
  if (!can_insert_at_placeholder(target.first, target.last, ph, pending_command)) return target;
  ConstructRange place = range_place(ph, ph);
  if (!remove_range_recorded(ph, ph)) {
    if (ok) *ok = 0;
    return target;
  }
  return {target.first, target.last, place.anchor, place.role};
}

int clear_enclose_role(Construct* root, std::uint16_t enclose_role, const ConstructRange& target,
                       const ConstructRange& enclosed) {
  (void)root;
  if (!target.anchor || target.role == ROLE_NEXT || target.role == ROLE_ROOT) return 1;
  Construct* head = get_child(target.anchor, target.role);
  if (!head || head->kind != KIND_PLACEHOLDER) return 1;
  // Branches, or a condition receiving several constructs, lose the whole run of leading
  // placeholders; in other cases one is removed.
  bool whole = enclose_role == ROLE_BRANCHES ||
               (enclose_role == ROLE_CONDITION && enclosed.first && enclosed.first != enclosed.last);
  Construct* end = head;
  if (whole)
    while (end->next && end->next->kind == KIND_PLACEHOLDER) end = end->next;
  return remove_range_recorded(head, end);
}

int delete_range(ViewWindow* view, Construct* first, Construct* last) {
  // A construct without `back` is a root and cannot be deleted here.
  if (!view || !first || !first->back) return 0;
  if (!last || !list_contains(last, first)) last = first;
  ConstructRange place = range_place(first, last);
  UndoGroup* g = running_undo_group();
  Reservation r;
  if (!r.take(g, 2)) return 0;
  Construct* root = unlink_range_at(place.role, place.anchor, last, first, root_now());
  ConstructRange fill{};
  // The filler is worked out after unlinking, when the place shows what it lacks. The old range is
  // neither freed nor recorded until memory is known to have sufficed, so it can still be put
  // back.
  make_placeholder_range(place.anchor, place.role, &fill);
  if (out_of_memory()) {
    // The emptied place would lack what it needs: put the range back as it was.
    root = insert_range_at(place.role, place.anchor, last, first, root);
    set_root(root);
    return 0;
  }
  if (g)
    push(g, r, place, UNDO_REMOVED);
  else
    free_construct_list(nullptr, first);
  if (fill.first) root = insert_range_at(fill.role, fill.anchor, fill.last, fill.first, root);
  set_root(root);
  if (g) push(g, r, fill, UNDO_INSERTED);
  return 1;
}

int complete_move(ViewWindow* view) {
  UndoGroup* g = running_undo_group();
  ConstructRange source = move_source_range;
  // A Move works only inside a group, as its three steps are pushed without a further test.
  if (!view || !g || !source.first || source.first == source.anchor) return 0;
  if (!source.last) source.last = source.first;
  ConstructRange target{source.first, source.last, insert_target_range.anchor,
                        insert_target_range.role};
  if (!target.anchor) return 0;
  if (source.anchor == target.anchor && source.role == target.role) return 1;  // its own place
  Reservation r;
  if (!r.take(g, 3)) return 0;
  // The segment is looked up before the range leaves it; afterwards the same call would start from
  // the new place.
  Construct* source_segment = get_enclosing_segment(source.first);
  Construct* root = move_range_to(source, target, root_now());
  if (!stands_at(source.first, target)) {
    // The target could not take the range: it goes back where it was, as no step holds it.
    const bool still_there = source.role == ROLE_ROOT ? list_contains(source.first, root)
                                                      : stands_at(source.first, source);
    if (!still_there)
      root = insert_range_at(source.role, source.anchor, source.last, source.first, root);
    set_root(root);
    return 0;
  }
  ConstructRange fill{};
  make_placeholder_range(source.anchor, source.role, &fill);
  if (out_of_memory()) {
    // Swapping source and target sends the range back; no step has been pushed yet, so the
    // reservation simply returns all three.
    set_root(move_range_to(target, source, root));
    return 0;
  }
  if (fill.first) root = insert_range_at(fill.role, fill.anchor, fill.last, fill.first, root);
  set_root(root);
  invalidate_segment_layout(source_segment);
  // The source's segment changed even when the Move ends in another window's segment.
  if (source_segment) mark_segments_modified(source_segment, true);
  push(g, r, source, UNDO_MOVED_FROM);
  push(g, r, target, UNDO_MOVED_TO);
  push(g, r, fill, UNDO_INSERTED);
  return 1;
}

// --- Composite edits --------------------------------------------------------------------------

int insert_pending_range(WindowRef frame, std::uint16_t command, ViewWindow* view,
                         Construct* construct_under_pointer) {
  (void)construct_under_pointer;
  Construct* first = insert_target_range.first;
  if (!first) return 0;
  if (!insert_target_range.last || !list_contains(insert_target_range.last, first))
    insert_target_range.last = last_in_list(first);
  // An empty segment offers no construct to aim at, so the segment itself becomes the anchor and
  // the range its body.
  if (!insert_target_range.anchor && view && view->shown_segment &&
      !segment_has_body(view->shown_segment)) {
    insert_target_range.anchor = view->shown_segment;
    insert_target_range.role = ROLE_BODY;
  }
  int done = 0;
  if (can_drop_range_at(first, insert_target_range.last, insert_target_range.anchor,
                        insert_target_range.role)) {
    UndoGroup* g = running_undo_group();
    // Remembering the newest step lets a failed drop undo its own selection and placeholder
    // changes while earlier steps of the group remain.
    UndoStep* mark = g ? g->steps : nullptr;
    select_range_undoable(view, first, insert_target_range.last, nullptr, nullptr);
    int ok = 1;
    ConstructRange target = take_placeholder_target(root_now(), insert_target_range, command, &ok);
    if (ok) {
      // complete_move reads its target from this global range, so the place left by a removed
      // placeholder must be written back before it runs.
      insert_target_range.anchor = target.anchor;
      insert_target_range.role = target.role;
      if (command == EDIT_CMD_MOVE) {
        ok = complete_move(view);
      } else {
        ok = insert_range_recorded(target, first, insert_target_range.last);
        if (ok) pending_constructs_owned = false;
      }
    }
    if (ok) {
      end_command_group(frame, view);
      done = 1;
    } else {
      // Take back what this drop did, so the caller aborts a group that is as it was.
      rollback_undo_steps(g, mark);
    }
  }
  discard_clean_segments(root_now());
  return done;
}

void insert_pending_at_selection(ViewWindow* view, int insert_after) {
  if (!view) return;
  WindowRef frame = view_host().frame_window;
  UndoGroup* g = running_undo_group();
  std::uint16_t command = g ? g->command : 0;
  // The empty segment is handled first because the selection test below would reject it.
  if (view->shown_segment && !segment_has_body(view->shown_segment)) {
    insert_pending_into_empty_segment(insert_target_range.first, view, command, frame);
    return;
  }
  if (insert_after != 0 && insert_after != 1) return;
  const EditCommandPlatform& platform = edit_command_platform();
  if (!view->selection_first) {
    if (platform.beep) platform.beep();
    return;
  }
  std::uint16_t role = 0;
  Construct* anchor = target_for_element(view->shown_segment, view->selection_first,
                                         &insert_target_range, &role, insert_after != 0, command);
  insert_target_range.anchor = anchor;
  insert_target_range.role = role;
  if (insert_pending_range(frame, command, view, view->selection_first)) {
    current_mouse_mode = MOUSE_MODE_NORMAL;
    finish_command(frame, command);
  } else {
    // A refused place drops just the target; the pending constructs and the mouse mode stay, so
    // another place can be tried.
    insert_target_range.anchor = nullptr;
    insert_target_range.role = 0;
    if (platform.beep) platform.beep();
  }
}

void insert_pending_into_empty_segment(Construct* first, ViewWindow* view, std::uint16_t command,
                                       WindowRef frame) {
  if (!view || !first) return;
  insert_target_range.first = first;
  insert_target_range.last = last_in_list(first);
  insert_target_range.anchor = view->shown_segment;
  insert_target_range.role = ROLE_BODY;
  // Unlike a refused drop at a selection, failure here aborts the group, and the insertion mode
  // ends either way.
  if (!insert_pending_range(frame, command, view, nullptr))
    abort_command_group(frame, view, current_undo_group);
  current_mouse_mode = MOUSE_MODE_NORMAL;
  finish_command(frame, command);
}

ConstructRange enclose_target(Construct* new_construct, std::uint16_t role) {
  if (!new_construct) return {};
  if (role == ROLE_BRANCHES) {
    Construct* branch = get_child(new_construct, ROLE_BRANCHES);
    return {nullptr, nullptr, branch, ROLE_BRANCH_BODY};
  }
  // For these four kinds the last entry of the branch list serves as the otherwise part: with
  // branches b1, b2, b3 the target is the body of b3. Other kinds keep it as a child of its own.
  if (role == ROLE_OTHERWISE) {
    if (new_construct->kind == KIND_SWITCH || new_construct->kind == KIND_RIX_IF ||
        new_construct->kind == KIND_IF_CMD_ERROR || new_construct->kind == KIND_IF_BLOCK_ERROR)
      return {nullptr, nullptr, last_in_list(get_child(new_construct, ROLE_BRANCHES)),
              ROLE_BRANCH_BODY};
    return {nullptr, nullptr, get_child(new_construct, ROLE_OTHERWISE), ROLE_BRANCH_BODY};
  }
  return {nullptr, nullptr, new_construct, role};
}

Construct* enclose_selection(WindowRef frame, std::uint16_t insert_command, std::uint16_t role) {
  ViewWindow* view = current_view;
  UndoGroup* g = running_undo_group();
  if (!g || !view || !view->selection_first || !view->selection_first->back) return nullptr;
  Construct* sel_first = view->selection_first;
  Construct* sel_last = view->selection_last ? view->selection_last : sel_first;
  Construct* created = create_construct(frame, insert_command);
  if (!created) return nullptr;
  // Taken before the new construct goes in, so the rollback removes that insertion too.
  UndoStep* mark = g->steps;
  ConstructRange front = range_place(sel_first, sel_last);
  if (!insert_range_recorded(front, created, created)) {
    free_construct_list(frame, created);
    return nullptr;
  }
  // The new construct N went in at the selection's place, turning A, S, B into A, N, S, B. S now
  // follows N, which is the source the Move must record; moving S inside N leaves A, N, B.
  move_source_range = {sel_first, sel_last, created, ROLE_NEXT};
  ConstructRange target = enclose_target(created, role);
  target.first = sel_first;
  target.last = sel_last;
  bool ok = target.anchor != nullptr;
  // The new construct's own placeholder is cleared before the selection moves in, or it would
  // remain beside the enclosed constructs.
  if (ok) ok = clear_enclose_role(root_now(), role, target, {sel_first, sel_last, nullptr, 0}) != 0;
  if (ok) {
    select_range_undoable(view, created, created, nullptr, nullptr);
    int taken = 1;
    target = take_placeholder_target(root_now(), target, insert_command, &taken);
    ok = taken != 0;
  }
  if (ok) {
    insert_target_range = {sel_first, sel_last, target.anchor, target.role};
    // The selection comes from the tree, so it must not be freed as a pending insertion.
    pending_constructs_owned = false;
    ok = complete_move(view) != 0;
  }
  if (!ok) {
    rollback_undo_steps(g, mark);
    move_source_range = {};
    insert_target_range = {};
    return nullptr;
  }
  return created;
}

}  // namespace zent
