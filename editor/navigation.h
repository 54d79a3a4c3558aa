// Keyboard navigation of a diagram window: the window commands of the navigation keys, the
// moves they make through the construct tree, and the selection they leave behind.
//
// The message loop turns the navigation keys into window commands 250-274 (and Enter /
// Shift+Enter into 298 / 297 while a place is picked); the diagram window hands them to
// `view_navigation_command`. The moves themselves are portable: `plan_navigation` gives the
// new selection for a tree, a selection and an action without touching anything, and
// `navigate_selection` applies it to a window record and reveals it.
#pragma once

#include <cstdint>

#include "core/model/construct.h"
#include "editor/view.h"

namespace zent {

// Commands sent to a diagram window (WM_COMMAND) by the navigation keys.
enum ViewCommand : std::uint16_t {
  CMD_SELECT_LIST_FIRST = 250,         // Home
  CMD_SELECT_LIST_LAST = 251,          // End
  CMD_SELECT_SEGMENT_FIRST = 252,      // Ctrl+Home
  CMD_SELECT_SEGMENT_LAST = 253,       // Ctrl+End
  CMD_SELECT_VISIBLE = 254,            // Ctrl+Space
  CMD_SELECT_PREVIOUS = 255,           // Up
  CMD_SELECT_NEXT = 256,               // Down
  CMD_SELECT_OWNER = 257,              // Ctrl+Left
  CMD_SELECT_FIRST_INNER = 258,        // Ctrl+Right
  CMD_SELECT_NEXT_BRANCH = 259,        // Ctrl+Down
  CMD_SELECT_PREVIOUS_BRANCH = 260,    // Ctrl+Up
  CMD_SELECT_NEXT_IN_ORDER = 261,      // Right
  CMD_SELECT_PREVIOUS_IN_ORDER = 262,  // Left
  CMD_SELECT_NEXT_TEXT = 263,          // Tab
  CMD_SELECT_PREVIOUS_TEXT = 264,      // Shift+Tab
  CMD_EXTEND_UP = 265,                 // Shift+Up
  CMD_EXTEND_DOWN = 266,               // Shift+Down
  CMD_EXTEND_TO_LIST_FIRST = 267,      // Shift+Home
  CMD_EXTEND_TO_LIST_LAST = 268,       // Shift+End
  CMD_EXTEND_TO_SEGMENT_START = 269,   // Ctrl+Shift+Home
  CMD_EXTEND_TO_SEGMENT_END = 270,     // Ctrl+Shift+End
  CMD_SELECT_OWNER_LIST = 271,         // Ctrl+Shift+Left
  CMD_SELECT_INNER_LIST = 272,         // Ctrl+Shift+Right
  CMD_SELECT_PREVIOUS_LIST = 273,      // Ctrl+Shift+Up
  CMD_SELECT_NEXT_LIST = 274,          // Ctrl+Shift+Down
  CMD_INSERT_BEFORE_SELECTION = 297,   // Shift+Enter while a place is picked
  CMD_INSERT_AFTER_SELECTION = 298,    // Enter while a place is picked
};
constexpr unsigned kFirstNavigationCommand = 250;
constexpr unsigned kLastNavigationCommand = 274;

// What a navigation command does to the selection.
enum NavAction : int {
  NAV_NONE = 0,
  NAV_LIST_FIRST = 1,           // first construct of the selection's list
  NAV_LIST_LAST = 2,            // last construct of that list
  NAV_SEGMENT_FIRST = 3,        // first construct of the shown segment's body
  NAV_SEGMENT_LAST = 4,         // last construct of the body
  NAV_FIRST_VISIBLE = 5,        // first construct visible in the window
  NAV_PREVIOUS = 6,             // previous sibling (from the body's first: the title)
  NAV_NEXT = 7,                 // next sibling (from the title: the body's first)
  NAV_OWNER = 8,                // the enclosing construct
  NAV_FIRST_INNER = 9,          // the first inner construct
  NAV_NEXT_BRANCH = 10,         // first construct of the owner's next child list
  NAV_PREVIOUS_BRANCH = 11,     // last construct of the owner's previous child list
  NAV_NEXT_IN_ORDER = 12,       // next construct in document order
  NAV_PREVIOUS_IN_ORDER = 13,   // previous construct in document order
  NAV_NEXT_TEXT = 14,           // next text construct in document order
  NAV_PREVIOUS_TEXT = 15,       // previous text construct in document order
  NAV_EXTEND_UP = 16,           // the previous sibling joins at the front
  NAV_EXTEND_DOWN = 17,         // the successor joins at the end
  NAV_EXTEND_TO_LIST_FIRST = 18,
  NAV_EXTEND_TO_LIST_LAST = 19,
  NAV_EXTEND_TO_SEGMENT_START = 20,
  NAV_EXTEND_TO_SEGMENT_END = 21,
  NAV_SHRINK_AT_END = 22,       // the last construct leaves the range
  NAV_SHRINK_AT_FRONT = 23,     // the first construct leaves the range
  NAV_OWNER_LIST = 24,          // the whole list holding the enclosing construct
  NAV_INNER_LIST = 25,          // the whole first inner list
  NAV_NEXT_LIST = 26,           // the whole next child list of the owner
  NAV_PREVIOUS_LIST = 27,       // the whole previous child list of the owner
  NAV_NOTHING = 28,
};

// How the new selection is revealed: the flag words of `scroll_to_element` (editor/view.h).
enum RevealMode : std::uint16_t {
  REVEAL_FIRST_TOP = 0x211,      // the first construct, top-aligned with one row margin
  REVEAL_LAST_BOTTOM = 0x242,    // the last construct, bottom-aligned
  REVEAL_FIRST_CENTRED = 0x221,  // the first construct
  REVEAL_NONE = 8,               // no scrolling
};

struct NavigationStep {
  int action = NAV_NONE;          // NavAction; NAV_NONE: not a navigation command
  std::uint16_t reveal = REVEAL_NONE;
};
// The action and reveal mode of a window command for a selection made in `direction`
// (SelectionDirection: Shift+Up shrinks a range grown forward, Shift+Down one grown back).
NavigationStep navigation_step(unsigned command, int direction);

// Whether the window refuses a navigation command: every one while the mouse is captured
// or a text is edited in place (mouse mode 2); 297/298 except while a place is picked
// (mouse mode 1).
bool navigation_refused(unsigned command, bool capture_active, int mouse_mode);

// --- The moves, without a window ----------------------------------------------------------

struct NavigationState {
  Construct* shown_segment = nullptr;
  Construct* first = nullptr;  // the selection; null: none
  Construct* last = nullptr;
  int direction = 0;           // SelectionDirection
  // For NAV_FIRST_VISIBLE: the construct the window finds first visible (null: none).
  Construct* first_visible = nullptr;
};
struct NavigationResult {
  bool changed = false;        // false: the selection stays as it is
  Construct* first = nullptr;
  Construct* last = nullptr;
  int direction = 0;           // SELECT_SINGLE for a single construct
};
// The new selection for an action: nothing without a shown segment, and without a
// selection only actions 3, 4 and 5 move. Unchanged when the move finds nothing, would
// select the shown segment itself or gives the present selection. Bodies of nested segments
// are never entered (only their titles); nothing in the tree changes.
NavigationResult plan_navigation(const NavigationState& state, int action);

// Constructs the user cannot usefully select alone: an on-condition (8) or on-selector (17)
// branch at ROLE_OTHERWISE and the first construct of its condition (8) / header (9) list;
// the first of a class's trailing declarations while the class does not show them.
bool is_navigation_skipped(const Construct* c);

// The tree walks over `segment` (the shown segment: its title, then its body) in document
// order: a construct, its child lists in slot order, then its successor; nested segments
// are entered through their title only. Skipped constructs are never found.
// The first construct below `c` that is neither at a text role nor at ROLE_CONDITION.
Construct* find_first_inner(Construct* c);
// After `start`'s list is left, the first construct of the owner's following child lists.
Construct* find_next_branch(Construct* segment, Construct* start);
// The last construct of the owner's child list just before the list headed by `list_head`.
Construct* find_previous_branch(Construct* segment, Construct* list_head);
// The next / previous construct after / before `start` (text constructs only with
// `text_only`); null at the segment's end / start.
Construct* find_next_in_order(Construct* segment, Construct* start, bool text_only);
Construct* find_previous_in_order(Construct* segment, Construct* start, bool text_only);

// --- On a window record ---------------------------------------------------------------------

// Applies the action to the view: the first visible construct is asked of the window's
// canvas (action 5), the selection is set, then revealed with `reveal` (scrolled only when
// the construct to reveal is not visible enough, else the highlight is redrawn) and the
// menus are brought in line. True when the selection changed.
bool navigate_selection(ViewWindow* view, int action, std::uint16_t reveal);

// A window command 250-274, 297 or 298 for the view: refused as `navigation_refused` says
// (the capture flag and mouse mode of editor/mouse_modes.h); 297/298 insert the pending
// constructs before / after the selection (`insert_pending_at_selection`, editor/range_edit.h);
// the others go to navigate_selection. True when the command was one of these (handled or
// refused); false for other commands.
bool view_navigation_command(unsigned command, ViewWindow* view);

// How the selection is shown after a move; the Win32 side installs one that redraws the
// highlight and the caret. Without one only the record changes.
struct NavigationDisplay {
  // The selection of `view` changed and the window origin may have moved (`scrolled`).
  void (*selection_moved)(ViewWindow* view, bool scrolled) = nullptr;
};
void set_navigation_display(const NavigationDisplay& display);
const NavigationDisplay& navigation_display();

}  // namespace zent
