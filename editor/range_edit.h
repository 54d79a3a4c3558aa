// Range edit operations: every structural change of the construct tree as operations on a
// `ConstructRange`, the pending ranges of insertion mode, and the composite edits (insert a
// pending range at the picked place, move, enclose the selection, delete) that record their
// changes as undo steps in the running command group (editor/undo.h).
//
// Recorded operations allocate every step they need before they touch the tree: when a step
// cannot be had they change nothing and answer 0, so a command can never be left half done
// and half recorded. Constructs cut out are owned by their `UNDO_REMOVED` step until the
// group is freed.
#pragma once

#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"  // WindowRef
#include "editor/view.h"

namespace zent {

// --- The pending ranges -------------------------------------------------------------------

// What is being inserted (first, last) and where (anchor, role); anchor null = no place
// chosen yet. Lives from the command that starts an insertion until its group is committed
// or aborted, which clear it.
extern ConstructRange insert_target_range;
// For a Move: the range's present place; first null = no Move pending.
extern ConstructRange move_source_range;
// Whether the constructs of insert_target_range belong to nobody but the pending insertion
// (a new construct, a copy, the clipboard's content): an abort frees them then. Cleared as
// soon as they are linked into the tree, and never set for a Move (its range is the
// selection itself).
extern bool pending_constructs_owned;

// Makes first..last (null last: to the end of first's list) the pending insertion without a
// place; `owned` as pending_constructs_owned. A former owned pending range is freed first.
void set_pending_insert(Construct* first, Construct* last, bool owned);
// Frees owned pending constructs (never those of a Move) and clears both ranges.
void clear_pending_ranges(WindowRef window);

// --- Primitive operations (no undo steps) -------------------------------------------------
// `insert_range_at` is core/model/factory.h's.

// Cuts first..last out of the place (role, anchor) and returns the root: with role 0, or
// when first is the root, the element after last becomes the new root (its back link null);
// otherwise the anchor's child at the role (ROLE_NEXT: its next) becomes the element after
// last (its back link the anchor). Last's next and first's back link become null. A null
// first changes nothing.
Construct* unlink_range_at(std::uint16_t role, Construct* anchor, Construct* last,
                           Construct* first, Construct* root);

// When the root exists, the target has an anchor, the source a first construct and the two
// places differ (other anchor or other role): unlink at the source, insert at the target.
// Otherwise nothing. Returns the root.
Construct* move_range_to(const ConstructRange& source, const ConstructRange& target,
                         Construct* root);

// The diagram reader's join of two lists of one role: a null or placeholder list1 is freed
// and list2 takes its place; a placeholder list2 is freed; when nothing remains a new
// placeholder for (owner, role) is made; otherwise list2 follows list1's last element (only
// that next link is set), and a list that is a single placeholder gets the owner's kind and
// the role recorded. Returns the list (null only when memory ran out).
Construct* join_lists_without_placeholders(Construct* owner, std::uint16_t role,
                                           Construct* list1, Construct* list2);

// The place a construct hangs at: {c, last, its back link, its role in its owner}; with
// last null, last = c. All null for null.
ConstructRange range_place(Construct* first, Construct* last);

// --- Recorded operations --------------------------------------------------------------------
// Each appends its steps to the running group's main list (current_undo_group) and answers
// 1 when done, 0 when refused or when a step could not be allocated (the tree then is as it
// was and the group is marked incomplete, see editor/undo.h). Without a running group they
// work unrecorded, and what they cut out is freed.

// Links first..last (null last: to the end of first's list) in at (target.anchor,
// target.role) and records UNDO_INSERTED.
int insert_range_recorded(const ConstructRange& target, Construct* first, Construct* last);
// Cuts first..last out of its place and records UNDO_REMOVED (the step owns the range).
int remove_range_recorded(Construct* first, Construct* last);

// Replaces first..last by new_list (to its end) at the same place: UNDO_REMOVED and
// UNDO_INSERTED when `record` and a group runs; otherwise the old range is freed. 0 when the
// new list or first is null (nothing changes), or when a step could not be had (nothing
// changes; new_list stays the caller's).
int replace_range_with_list(Construct* first, Construct* last, Construct* new_list, bool record);

// When the target's anchor is a placeholder that the pending range may replace
// (`can_insert_at_placeholder` with the pending command): the placeholder is cut out
// (recorded UNDO_REMOVED) and the target becomes (its back link, its role). Otherwise, or
// when the step cannot be had (`*ok` := 0 then), the target unchanged. `ok` may be null.
ConstructRange take_placeholder_target(Construct* root, const ConstructRange& target,
                                       std::uint16_t pending_command, int* ok = nullptr);

// Removes the placeholders at the target list (target.anchor, target.role: the place the
// enclosed range will be moved to) that the enclosed range replaces: the whole placeholder
// run when the enclose role is ROLE_BRANCHES, or ROLE_CONDITION with more than one enclosed
// construct; otherwise only the first placeholder. Recorded UNDO_REMOVED. 1 when done (also
// when there is nothing to remove).
int clear_enclose_role(Construct* root, std::uint16_t enclose_role, const ConstructRange& target,
                       const ConstructRange& enclosed);

// Deletes first..last (null last = first): refused (0) for a null view or first and for the
// root. The range is cut out (UNDO_REMOVED) and the placeholders the emptied place needs
// (`make_placeholder_range`) are put there (UNDO_INSERTED, possibly empty). 1 when done; 0
// with the tree as before when a placeholder or a step could not be had.
int delete_range(ViewWindow* view, Construct* first, Construct* last);

// Moves the range of move_source_range to insert_target_range and records UNDO_MOVED_FROM,
// UNDO_MOVED_TO and UNDO_INSERTED (the placeholders its emptied place needs, possibly none),
// in this order. Nothing (0) without view or running group, when the source's first is its
// anchor, or when the steps or placeholders cannot be had (the tree is then as before). The
// source segment's layout is marked invalid.
int complete_move(ViewWindow* view);

// --- Composite edits of insertion mode -------------------------------------------------------

// Inserts the pending range at insert_target_range (a missing last = the end of first's
// list; no anchor and an empty shown segment: the segment's body): refused (0) when
// `can_drop_range_at` refuses. Allowed: the range becomes the window's selection
// (`select_range_undoable`), the target passes through `take_placeholder_target`, Move (2360)
// runs `complete_move`, others `insert_range_recorded`, and the group is committed
// (`end_command_group`). Clean bodies no window shows are discarded in both cases. 1 when
// inserted; 0 when refused or a step could not be had (the tree as before; the caller aborts).
int insert_pending_range(WindowRef frame, std::uint16_t command, ViewWindow* view,
                         Construct* construct_under_pointer);

// Enter (insert_after 1, command 298) and Shift+Enter (0, command 297) in insertion mode: an
// empty shown segment takes the range at once; otherwise next to the first selected
// construct (`target_for_element`). Success ends insertion mode (`finish_command`); refusal
// beeps and insertion mode goes on; no selection beeps.
void insert_pending_at_selection(ViewWindow* view, int insert_after);

// Inserts `first` (to the end of its list) into the empty body of the view's shown segment;
// when that is refused the group is aborted. Mouse mode 0 and `finish_command` afterwards.
// Nothing for a null view or first.
void insert_pending_into_empty_segment(Construct* first, ViewWindow* view, std::uint16_t command,
                                       WindowRef frame);

// Encloses the view's selection (current_view) in a new construct of `insert_command` at
// `role` (ROLE_BRANCHES: the first branch's body; ROLE_OTHERWISE: the last branch's body for
// a switch, else the otherwise list's body). Returns the new construct, or null when it
// could not be made or a step could not be had; the caller aborts the group then.
Construct* enclose_selection(WindowRef frame, std::uint16_t insert_command, std::uint16_t role);

// Where enclose_selection moves the selection to inside `new_construct` for `role`.
ConstructRange enclose_target(Construct* new_construct, std::uint16_t role);

}  // namespace zent
