// Undo: the step and group records, the command-group life cycle (begin, commit, abort),
// execution of a group backwards (which turns it into the group that redoes it), the replay
// of window states afterwards, and the text of the Undo menu item.
//
// Only the last committed group is kept. While a command runs, the group committed before
// it is kept aside and comes back when the command is aborted. Steps refer to diagram
// windows by a `ViewRef` (a slot and a generation), never by a window handle or record
// pointer that a later window could reuse: a step whose window is gone is skipped.
//
// Executing a group relinks its existing step records; it allocates nothing, so an Undo
// cannot fail half way for want of memory. A step that could not be recorded marks its
// group incomplete: the command stays done, the user is told once, and Undo is not offered
// for that group (`undo_available`).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"  // WindowRef
#include "editor/menu_state.h"  // UndoGroupState
#include "editor/view.h"

namespace zent {

// --- Window identities ------------------------------------------------------------------------

// A diagram window as steps remember it. {0, 0} is no window.
struct ViewRef {
  std::uint32_t slot;
  std::uint32_t generation;
};
constexpr ViewRef kNoViewRef = {0, 0};
inline bool operator==(ViewRef a, ViewRef b) {
  return a.slot == b.slot && a.generation == b.generation;
}
inline bool operator!=(ViewRef a, ViewRef b) { return !(a == b); }

// The identity of a record (given on first use); kNoViewRef for null.
ViewRef view_ref_of(const ViewWindow* view);
// The record of an identity while its window exists (in the ring); else null.
ViewWindow* view_of_ref(ViewRef ref);
// The record is being freed (free_view): its identity is never handed out again.
void forget_view_ref(const ViewWindow* view);

// --- Steps ------------------------------------------------------------------------------------

enum UndoOp : std::int16_t {
  UNDO_INSERTED = 0,       // range: inserted constructs      -> unlink      -> UNDO_REMOVED
  UNDO_REMOVED = 1,        // range: removed constructs (owned) -> insert again -> UNDO_INSERTED
  UNDO_MOVED_TO = 2,       // range at the move's target; its older step is the UNDO_MOVED_FROM
  UNDO_MOVED_FROM = 3,     // range at the move's source (only as the partner of UNDO_MOVED_TO)
  UNDO_SHOWN_SEGMENT = 4,  // shown: a window's old and new segment
  UNDO_TEXT = 5,           // swap: construct and its old text (owned)
  UNDO_FIELD_33 = 6,       // swap: construct and its old side record (other editions)
  UNDO_FIELD_27 = 7,
  UNDO_ACTIVE_VIEW = 8,    // active: segment, old window, new window
  UNDO_VIEW_REFRESH = 9,   // refresh: segment, window, RefreshFlags; replayed after execution
  UNDO_VIEW_STATE = 10,    // state: a window's old and new selection, anchor, caret, direction
  UNDO_HIGHLIGHT = 11,     // state: the selection highlight is redrawn
  UNDO_HEADER_TEXT = 12,   // swap: construct and its old header text (owned)
};

// Selection state of a window, as UNDO_VIEW_STATE and UNDO_HIGHLIGHT keep it.
struct UndoSelection {
  Construct* first;
  Construct* last;
  TextPosition anchor;
  TextPosition caret;
  std::int16_t direction;
};

struct UndoViewStatePayload {
  ViewRef view;
  UndoSelection old_state;
  UndoSelection new_state;
};
struct UndoShownSegmentPayload {
  ViewRef view;
  Construct* old_segment;
  Construct* new_segment;
};
struct UndoSwapPayload {
  Construct* construct;
  void* old_value;  // char* for the texts, the side record for 6 and 7
};
struct UndoActiveViewPayload {
  Construct* segment;
  ViewRef old_view;
  ViewRef new_view;
};
struct UndoRefreshPayload {
  Construct* segment;
  ViewRef view;
  std::uint16_t flags;
};

union UndoPayload {
  ConstructRange range;
  UndoShownSegmentPayload shown;
  UndoSwapPayload swap;
  UndoActiveViewPayload active;
  UndoRefreshPayload refresh;
  UndoViewStatePayload state;
};

// One elementary change, pool-allocated. A list is referenced by its newest step.
struct UndoStep {
  std::int16_t op;      // UndoOp
  UndoPayload payload;
  UndoStep* older;      // toward the oldest
  UndoStep* newer;      // toward the newest (null for the head)
};

// Releases what the payload of a step of that op owns (removed constructs, old texts).
void release_undo_payload(std::int16_t op, UndoPayload* payload);

// A new step in front of the list; returns the new head. When it cannot be allocated, what
// the payload owns is released, the running group is marked incomplete and the old head is
// returned.
UndoStep* append_undo_step(UndoStep* list, const UndoPayload& payload, std::int16_t op);
// A step record that is not linked anywhere yet (null when memory ran out; nothing else
// happens). Operations that must not change the tree without their steps take them first.
UndoStep* reserve_undo_step();
// Fills a reserved step and links it in front of the list; returns the new head.
UndoStep* push_undo_step(UndoStep* list, UndoStep* step, const UndoPayload& payload,
                         std::int16_t op);
// Gives an unused reserved step back (null-safe).
void unreserve_undo_step(UndoStep* step);

// Frees the step and what it owns; returns the older step (whose newer link is cleared).
UndoStep* free_undo_step(UndoStep* step);
// Frees a whole list from its head; null.
UndoStep* free_undo_list(UndoStep* list);
// The newest step of `op` at or behind `*list`, unlinked from its neighbours; the list head
// follows when the head itself was taken. Null when none.
UndoStep* take_undo_step(UndoStep** list, std::int16_t op);
// Number of steps of a list (tests, diagnostics).
int undo_list_length(const UndoStep* list);

// --- Groups -----------------------------------------------------------------------------------

enum UndoGroupFlags : std::uint16_t {
  UNDO_GROUP_OPEN = 0x01,        // begun and not yet committed or aborted
  UNDO_GROUP_INCOMPLETE = 0x02,  // a step could not be recorded: Undo is not offered
  UNDO_GROUP_TOLD = 0x04,        // the user was told that it is incomplete
};

struct UndoGroup {
  UndoStep* steps;              // newest step of the main list
  UndoStep* refresh_list;       // UNDO_VIEW_REFRESH steps of the command
  UndoStep* window_state_list;  // UNDO_VIEW_REFRESH and UNDO_HIGHLIGHT steps, replayed after
  Construct* segment;           // shown by the command's window when it began
  Construct* title_segment;     // whose title the command inserted
  Construct* selected_title_segment;  // whose title was selected when it began
  std::uint16_t command;
  std::uint16_t state;          // UndoGroupFlags
  UndoGroup* older;
  UndoGroup* newer;
};

// The running or last committed group, and the committed group kept while a new one runs.
extern UndoGroup* current_undo_group;
extern UndoGroup* previous_undo_group;

// Commands with a group of their own behaviour.
constexpr std::uint16_t kUndoCommand = 2310;
constexpr std::uint16_t kSearchReplaceCommand = 2330;
constexpr std::uint16_t kContinueSearchCommand = 2335;
constexpr std::uint16_t kMoveCommandId = 2360;

// The group that records steps now: current_undo_group while it is open, else null.
UndoGroup* running_undo_group();
// Marks the running group incomplete (a step could not be recorded).
void mark_undo_incomplete();

// A zeroed group with the view's shown segment, `command` and the older group; null when
// memory ran out.
UndoGroup* new_undo_group(UndoGroup* older, ViewWindow* view, std::uint16_t command);
// Frees the group's lists and the group; returns its older group (newer link cleared). When
// it is previous_undo_group or current_undo_group, that global is cleared.
UndoGroup* free_undo_group(UndoGroup* group);
void free_undo_group_lists(UndoGroup* group);

// Opens a group for `command` (the view host's current command when 0): insertion mode is
// cancelled first, the current group is kept as previous_undo_group, and the new group
// becomes current_undo_group (which is also returned). Null when memory ran out (the command
// must not run then; the user is told).
UndoGroup* begin_command_group(WindowRef window, ViewWindow* view, UndoGroup* group,
                               std::uint16_t command = 0);
// Commits the running group: the kept group is freed, the Undo text updated, the tree fixed
// up and the windows revalidated, the menu state updated. Nothing for a null view.
void end_command_group(WindowRef window, ViewWindow* view);
// Undoes the group's steps at once, frees it and makes the kept group current again; owned
// pending constructs are freed and both pending ranges cleared. Returns the current group.
UndoGroup* abort_command_group(WindowRef window, ViewWindow* view, UndoGroup* group);

// Executes the main list newest first, each step turned into its inverse and relinked into
// the new main list; returns the view to continue with.
ViewWindow* execute_undo_group(UndoGroup* group, ViewWindow* view);
// Replays the window-state list: refreshes (without REFRESH_UNDOABLE) and highlights.
void replay_window_states(UndoGroup* group, ViewWindow* view);
// Execute, replay, free the lists: the picking window lost its role, or an abort.
ViewWindow* undo_group_now(WindowRef window, ViewWindow* view, UndoGroup* group);
// Undoes and frees the steps of the group's main list that are newer than `mark` (a former
// head, null: all): a composite edit that cannot finish takes back what it did.
void rollback_undo_steps(UndoGroup* group, UndoStep* mark);

// The current group as the menu-state calculator sees it (its `undo_state` source).
UndoGroupState undo_group_state();
// Whether Undo is offered in the view: a committed, complete group exists and it was made in
// the segment the view shows, or it is a search/replace group.
bool undo_available(const ViewWindow* view);
// The Undo command (2310): executes the current group in the view and commits it again, so
// that a second Undo redoes. Nothing when `undo_available` is false. 1 when executed.
int undo_command(WindowRef frame, ViewWindow* view);

// A new or opened document: pending constructs freed (not a Move's), both ranges cleared,
// every group freed, the Undo item gets its plain text and is grayed.
void clear_undo_history(WindowRef window);

// --- Recording helpers for the other editing code ----------------------------------------------

// select_range_undoable: the view's selection becomes first..last (null last = first) with
// the given anchor and caret ((0, 0) when null), and an UNDO_VIEW_STATE step with the old
// and new state is recorded in the running group.
void select_range_undoable(ViewWindow* view, Construct* first, Construct* last,
                           const TextPosition* anchor, const TextPosition* caret);
// The start of picking: UNDO_HIGHLIGHT (window-state list) and UNDO_VIEW_STATE (main list)
// holding the old selection and an empty new one; then the selection is cleared.
void clear_selection_undoable(ViewWindow* view);
// refresh_view with REFRESH_UNDOABLE: one UNDO_VIEW_REFRESH step in the refresh list and one
// in the window-state list of the running group.
void record_view_refresh(ViewWindow* view, std::uint16_t flags);
// A window switch while a place is picked (activate_view in mouse mode 1 with a running
// group). With the mouse held, the step of an earlier switch is first taken out of the group
// (`take_view_switch_step`), before the window that loses its role undoes what the group
// recorded so far; `record_view_switch` then keeps that step's old window, so a chain of
// switches undoes to the window where the Move started. For a Move the old window's segment
// is marked modified, an UNDO_ACTIVE_VIEW step {old's segment, old, new} appended and the old
// window refreshed with REFRESH_UNDOABLE; the group's segment becomes the new window's.
// `earlier` (may be null) is consumed.
UndoStep* take_view_switch_step();
void record_view_switch(ViewWindow* old_view, ViewWindow* new_view, UndoStep* earlier);
// The view now shows new_segment instead of old_segment (Refine, segment navigation in a
// Move): UNDO_SHOWN_SEGMENT; the group's segment becomes the new one.
void record_shown_segment(ViewWindow* view, Construct* old_segment, Construct* new_segment);
// The construct's text (UNDO_TEXT) or header text (UNDO_HEADER_TEXT) is about to be replaced
// by `new_text`: the step takes the old text and the construct the new one. 0 when the step
// cannot be had (nothing changes; new_text stays the caller's).
int replace_text_recorded(Construct* construct, char* new_text);
int replace_header_text_recorded(Construct* construct, char* new_text);

// For the segment-body manager's view ring: whether a step holds the construct, and the
// construct is about to be freed (replacement null: the steps that refer to it are dropped
// with the older ones, and the group is marked incomplete).
bool undo_holds_construct(const Construct* c);
void undo_replace_construct(const Construct* old, Construct* replacement);

// --- The Undo menu item -------------------------------------------------------------------------

// Message shown once for a committed group that lacks a step (the command stays done).
constexpr std::uint16_t kUndoIncompleteMessage = 20700;
// The command whose name the Undo item carries: the one committed last (2310 after an Undo,
// 0 after clear_undo_history).
std::uint16_t undo_text_command();

// Size of the composed text's buffer: 81 characters and the terminator.
constexpr std::size_t kUndoTextBufferSize = 82;

// Where the name of the last command comes from for the Undo item.
enum UndoTextSourceKind : int {
  UNDO_TEXT_PLAIN = 0,  // the plain text alone
  UNDO_TEXT_ITEM = 1,   // the text of menu item `id`
  UNDO_TEXT_POPUP = 2,  // the text of a popup: `id` is its place (UNDO_POPUP_...)
};
enum UndoPopupPlace : int {
  UNDO_POPUP_ENCLOSE = 1,  // position 13 of the Edit popup
  UNDO_POPUP_INSERT = 2,   // the Insert popup (two after the File popup)
};
struct UndoTextSource {
  UndoTextSourceKind kind;
  int id;
};
UndoTextSource undo_text_source(std::uint16_t command);

// Combines the plain Undo text (undo_menu_text when null) with a menu item text into
// `result` (kUndoTextBufferSize bytes): with item and plain text together 81 characters or
// more, or no item text, the plain text unchanged; otherwise the plain text up to its TAB
// without trailing blanks and dots, one blank, the item text without '&' up to its first TAB
// or '.', and the plain text's TAB with what follows. Returns result.
char* compose_undo_text(char* result, const char* item_text, const char* plain_text = nullptr);

// Win32 (undo_win.cpp): sets menu item 2310 of the frame's menu to the composed text for
// the group's command and enables it when undo_available; the native build keeps the text in
// last_undo_item_text.
void update_undo_menu_text(WindowRef frame);
// The text update_undo_menu_text last set (both builds; tests).
const char* last_undo_item_text();

}  // namespace zent
