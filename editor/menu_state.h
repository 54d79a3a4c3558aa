// Menu state: which commands of the Edit, Insert and View menus (and their toolbar buttons)
// are enabled for the current window, selection, clipboard, undo group and mode.
//
// Everything the rules look at is gathered into one plain `MenuStateInput`; the calculator
// `compute_menu_states` turns it into one state per command and changes nothing (neither the
// tree nor the record). The Win32 side (editor/menu_state_win.h) gathers the input from the
// running program, applies the result to the frame's menu and hands each change to the
// toolbar seam. The selection predicates below are shared with the edit commands, so that a
// command and its menu item always agree.
#pragma once

#include <cstdint>

#include "core/model/construct.h"
#include "editor/view.h"  // TextPosition

namespace zent {

// --- Input ---------------------------------------------------------------------------------

// The last command group as the undo history has it.
struct UndoGroupState {
  bool exists = false;            // there is a group to undo
  bool incomplete = false;        // a step could not be recorded: it cannot be undone
  bool search_replace = false;    // a replace group: undoable from any window
  const Construct* segment = nullptr;  // the segment the group was recorded in
};

struct MenuStateInput {
  // The current diagram window; without one every rule of a window is off.
  bool has_window = false;
  Construct* root = nullptr;           // the document's top segment
  Construct* shown_segment = nullptr;  // the segment the window shows (null: none)
  Construct* first = nullptr;          // the selection (null: none); last in first's list
  Construct* last = nullptr;
  TextPosition caret = kNoTextPosition;  // the text caret in the selected construct
  bool has_text_or_word = false;       // a selected text or a word at the caret
  bool browsable_word = false;         // that text is a word the project browser may look up
  // Clipboard formats present.
  bool clipboard_has_diagram = false;  // the program's private diagram format
  bool clipboard_has_text = false;     // CF_TEXT
  UndoGroupState undo;
  // Mouse mode (0 normal, 1 picking a place, 2 text edited in place) and the command that
  // waits for a place in mode 1 (0: none).
  int mouse_mode = 0;
  std::uint16_t pending_command = 0;
  // Windows and options.
  bool other_segment_shown = false;    // another window of the ring shows another segment
  bool structure_list_open = false;
  bool external_editor_configured = false;
  bool text_editor_is_dialog = false;  // texts are edited in the multi-line dialog
  bool search_text_set = false;
  bool help_on_text_option = false;
  bool browser_loaded = false;
  bool definition_support = false;
  bool references_support = false;
  bool repeat_commands = false;        // the Repeat option (checked mark of 7100)
};

// --- Output --------------------------------------------------------------------------------

enum CommandStateFlags : std::uint8_t {
  COMMAND_ENABLED = 0x01,  // else grayed
  COMMAND_CHECKED = 0x02,
};
struct CommandState {
  std::uint16_t id;
  std::uint8_t flags;  // CommandStateFlags
};

constexpr int kMaxMenuStates = 96;
struct MenuStates {
  CommandState items[kMaxMenuStates];
  int count = 0;
  // The Enclose submenu's items follow `may_enclose_selection` and the refinements of the
  // submenu (the same as `update_enclose_menu` gives when it opens).
  bool enclose_enabled = false;
  // Whether any item of the Insert popup is enabled (the popup itself stays enabled).
  bool insert_any_enabled = false;
};

// The state of every command that the rules decide. Nothing without a window or a shown
// segment: then every command of a window is grayed. Changes nothing in the tree.
void compute_menu_states(const MenuStateInput& input, MenuStates* out);
// The edit-menu part only (what refresh_edit_menu brings up to date).
void compute_edit_menu_states(const MenuStateInput& input, MenuStates* out);
// The state of a command in the result; null when the rules do not decide it.
const CommandState* find_command_state(const MenuStates& states, unsigned id);
bool is_command_enabled(const MenuStates& states, unsigned id);

// The Enclose items for a selection (`update_enclose_menu`): below a condition only the
// condition items; with a when-exit only 2484; with an access specifier or a function only
// Class; Function only at top level or in a class. Fills the states of the Enclose
// commands of this edition and of the condition enclosers 2490-2493.
void compute_enclose_states(const MenuStateInput& input, MenuStates* out);

// --- Insertable kinds ---------------------------------------------------------------------

// The table `insertable_kinds` (core/model/work_buffers.h, 78 flags by ConstructKind) is
// filled by compute_menu_states for the shown segment when it is allocated; the rules
// themselves work on a table of their own, so that they need no buffers.

// --- Selection predicates (shared with the edit commands) ----------------------------------

// first equals last and is a text construct.
bool is_single_text_construct(const Construct* first, const Construct* last);
// Join: statements or free formats of one kind, not in a condition list, more than one,
// at least two with a text, joined (CR LF between them) shorter than 29989 characters.
// The lengths are summed in 32 bits, so no number of long texts wraps around.
bool can_join_selection(const Construct* first, const Construct* last);
// Split: a single statement or free format with a text, not at ROLE_CONDITION or a text
// role, with a caret.
bool can_split_selection(const Construct* first, const Construct* last, std::uint16_t role,
                         TextPosition caret);
// Kinds 1, 15, 28.
bool is_caret_kind(const Construct* c);
// Whether the selection starting at `first` may be copied, moved or deleted (Copy, Move,
// Delete, Cut and their menu items decide by this one predicate): a selection exists, it
// does not begin with a placeholder (not even a condition placeholder: the list must keep
// its place holder), it is not at ROLE_OTHERWISE and its place is not fixed.
bool may_copy_move_delete(const Construct* first);
// Enclose: a selection, an owner, role neither ROLE_OTHERWISE nor ROLE_CONDITION, the
// range can be enclosed, and the shown segment does not lie below a condition.
bool may_enclose_selection(const Construct* shown_segment, const Construct* first,
                           const Construct* last, const Construct* owner, std::uint16_t role);
// The construct Extract replaces: the owner, or for a branch of a multi-way construct the
// multi-way construct, or in a segment body the list's first construct.
Construct* extract_target(Construct* owner, std::uint16_t role, Construct* first);
// Extract: whether the selection may take the place of its extract target. Decided on the
// tree as it is, with the target cut out only for the time of the test and put back
// exactly (no allocation, nothing renumbered, nothing marked modified).
bool can_extract(Construct* segment, Construct* owner, std::uint16_t role, Construct* first,
                 Construct* last);
// Another window shows another segment, or the Structure list is open and the top body
// holds a segment.
bool has_other_place_to_show(const MenuStateInput& input);

// --- Keeping the menu in step ---------------------------------------------------------------

// Asks the frame to bring the menu (and toolbar) state in line: the view host's
// update_command_states. For the portable editing code after a change.
void request_command_states();

// Commands the program has no handler for stay grayed whatever the rules say: the frame
// installs its test (null: every command counts as built).
void set_command_built_filter(bool (*is_built)(unsigned id));
bool command_passes_filter(unsigned id);

}  // namespace zent
