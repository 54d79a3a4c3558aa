// The Edit, Insert and Enclose commands of a diagram window, insertion mode around them,
// the commit of an edited construct text, double clicks, and Copy/Cut/Paste.
//
// Each command runs as one command group (editor/undo.h) over the current window's
// selection, using the range operations of editor/range_edit.h. Insert, Copy, Move and
// Paste keep their group open in insertion mode (mouse mode 1, editor/mouse_modes.h) until
// the constructs are dropped (the group is committed, then `finish_command`) or the mode is
// cancelled (`cancel_insertion_mode`, which aborts the group).
//
// What the commands need of the screen and the frame (posting a command, the state of a
// menu item, the keys held, cursors, the mode prompt, the clipboard) goes through an
// `EditCommandPlatform`; editor/edit_commands_win.cpp installs the system's, the native
// tests a recording fake. Without one nothing is posted, every menu item counts as enabled,
// no key is held and the clipboard is empty.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/global_memory.h"
#include "core/platform/message_box.h"  // WindowRef
#include "editor/view.h"

namespace zent {

// --- Command ids ---------------------------------------------------------------------------
enum EditCommandId : std::uint16_t {
  EDIT_CMD_UNDO = 2310,
  EDIT_CMD_TEXT = 2320,
  EDIT_CMD_WINDOW = 2323,
  EDIT_CMD_EXTERNAL = 2325,
  EDIT_CMD_SPLIT = 2328,
  EDIT_CMD_JOIN = 2329,
  EDIT_CMD_COPY = 2340,
  EDIT_CMD_DUPLICATE = 2350,
  EDIT_CMD_MOVE = 2360,
  EDIT_CMD_DELETE = 2365,
  EDIT_CMD_EXTRACT = 2600,
  EDIT_CMD_CUT = 2610,
  EDIT_CMD_COPY_CLIPBOARD = 2620,
  EDIT_CMD_PASTE = 2630,
  EDIT_CMD_PASTE_FREE_FORMAT = 2640,
  EDIT_CMD_HEADER_TEXT = 2660,
  EDIT_CMD_REFINE = 2670,
  EDIT_CMD_PUSH_DOWN = 2680,
  EDIT_CMD_PULL_UP = 2690,
  EDIT_CMD_VIEW_DOWN = 6000,
  EDIT_CMD_VIEW_UP = 6100,
  EDIT_CMD_VIEW_TOP = 6200,
  EDIT_CMD_VIEW_CALLED_FUNCTION = 6350,
  EDIT_CMD_REPEAT_OPTION = 7100,
  EDIT_CMD_QUIT_INSERT_MODE = 8600,
};

// Status prompt shown while a place is picked ("Set valid insertion point ...").
constexpr unsigned kInsertionModePromptId = 10106;

// --- The platform seam -----------------------------------------------------------------------

// Bits of `held_keys`.
enum HeldKeyBits : unsigned {
  HELD_KEY_SHIFT = 0x01,
  HELD_KEY_CTRL = 0x02,
  HELD_KEY_ALT = 0x04,
};

// The cursors the commands show (`show_cursor`): the arrow, the busy cursor, or the
// insertion cursor of a command (resource named by `insertion_cursor_resource`).
enum class EditCursor { arrow, busy, insertion };

struct EditCommandPlatform {
  // WM_COMMAND with the id posted (post) or sent (send) to the frame window.
  void (*post_command)(WindowRef frame, std::uint16_t id) = nullptr;
  void (*send_command)(WindowRef frame, std::uint16_t id) = nullptr;
  // Whether the frame's menu item of the command is enabled (true when it has none).
  bool (*command_enabled)(WindowRef frame, std::uint16_t id) = nullptr;
  // HeldKeyBits of the keys held now.
  unsigned (*held_keys)() = nullptr;
  // The cursor; for EditCursor::insertion `resource` names the cursor resource (base name and
  // "_cur"). The cursor is set at once when the pointer is over a diagram window.
  void (*show_cursor)(EditCursor cursor, const char* resource) = nullptr;
  // The status line's mode prompt (0: removed).
  void (*set_mode_prompt)(unsigned text_id) = nullptr;
  // The toolbox: the command's button shows as active (8600: the "quit insert mode" button).
  void (*toolbox_button)(std::uint16_t command) = nullptr;
  // MessageBeep(0).
  void (*beep)() = nullptr;
  // Updates (UpdateWindow) the diagram window and the tool windows before a repeated
  // command starts.
  void (*update_windows)(WindowRef window) = nullptr;
  // Empties the clipboard and gives it the private block (which the clipboard owns from
  // then on, also when this fails: it is freed then). True when the block is on the
  // clipboard.
  bool (*put_clipboard_block)(WindowRef frame, GlobalHandle block) = nullptr;
  // A new diagram window showing what `source` shows (Refine in a separate window); its
  // record, or null when none could be made.
  ViewWindow* (*open_new_view)(ViewWindow* source) = nullptr;
  // The text caret of the view put in line with its selection.
  void (*update_caret)(ViewWindow* view) = nullptr;
  // Starts the text editor of the selected construct for 2320, 2323, 2325 or 2660 (in place,
  // editor window, external editor, header text); the editor commits or aborts the running
  // group. False when no editor could start (the command aborts then).
  bool (*edit_text)(WindowRef frame, ViewWindow* view, std::uint16_t command) = nullptr;
  // Ends a running in-place edit; false when it cannot be ended.
  bool (*end_inplace_edit)() = nullptr;
};
void set_edit_command_platform(const EditCommandPlatform& platform);
const EditCommandPlatform& edit_command_platform();
// The system's members (Windows build, editor/edit_commands_win.cpp): commands by
// WM_COMMAND, the frame menu's states, the keys by GetKeyState, cursors, the beep, window
// updates, the clipboard, new windows and the caret. The frame adds the mode prompt, the
// toolbox and the text editors, then installs it.
EditCommandPlatform system_edit_command_platform();

// --- Entry points of the dispatcher ------------------------------------------------------------
// Each returns 1 when the command did its work (a change committed, or insertion mode entered),
// 0 when it was refused or aborted. `frame` is the frame window; the current window is
// `current_view`.

// Edit menu: 2310 Undo, 2320-2329 text commands, 2340 Copy, 2350 Duplicate, 2360 Move,
// 2365 Delete, 2600 Extract, 2660 header text, 2670 Refine, 2680 Push down, 2690 Pull up.
int edit_command(WindowRef frame, std::uint16_t command, std::intptr_t lparam);
// Insert menu 3000-5400, Paste 2630/2640, insert file 5500 and 8400-8408: the content is
// made (`create_insert_content`) and picked a place for.
int insert_command(WindowRef frame, std::uint16_t command, std::intptr_t lparam);
// The Enclose submenu: the selection enclosed in the construct of the table's insert command.
int enclose_command(WindowRef frame, std::uint16_t command);
// 2620 Copy to clipboard and 2610 Cut: the selection (or, with nothing selected, the shown
// segment's body) as a private block on the clipboard; Cut then posts Delete (2365) when the
// block reached the clipboard and no memory or disk ran out.
int clipboard_command(WindowRef frame, std::uint16_t command);

// --- The enclose table ---------------------------------------------------------------------------
struct EncloseEntry {
  std::uint16_t enclose;  // the Enclose command
  std::uint16_t insert;   // the insert command whose construct encloses
  std::uint16_t role;     // ChildRole receiving the selection (5/6: first/last branch's body)
};
// The entry of an Enclose command, or null when it has none.
const EncloseEntry* find_enclose_entry(std::uint16_t command);
// The (insert command, role) an Enclose command uses for first..last: the table's, except
// that 2527 takes role 22 when the range holds an internal procedure (76, looked for
// through segment skeletons too). False for a command without entry.
bool enclose_command_target(std::uint16_t command, const Construct* first, const Construct* last,
                            std::uint16_t* insert, std::uint16_t* role);

// --- Insertion mode ----------------------------------------------------------------------------------

// Base name of the insertion cursor of a command ("rect", "if", "case_br", ...); `if_vertical`
// chooses "altif"/"aexcept" for the if commands and 4900.
const char* insertion_cursor_base_name(std::uint16_t command, bool if_vertical);
// The same with the If setting in force (render/colors.h `if_vertical`).
const char* get_insertion_cursor_name(std::uint16_t command);
// The resource name of a cursor: base name + "_cur" (`variant` 0), + "a_cur" (1: insert
// after) or + "b_cur" (2: insert before), into `buffer` of `size` bytes (cut to fit).
char* insertion_cursor_resource(char* buffer, std::size_t size, std::uint16_t command, int variant);

// The pending range of `command` (already in `insert_target_range`) waits for a place: into
// an empty shown body at once when there is no other place to choose, else mouse mode 1
// with the command's cursor and the mode prompt. Nothing without `first`.
void enter_insertion_mode(WindowRef frame, std::uint16_t command, ViewWindow* view, Construct* first);
// Leaves insertion mode: nothing unless in mode 1; mode 0, the running group aborted, the
// caret updated, the arrow cursor, the mode prompt removed, the toolbox's 8600 button.
// Called by Esc (8600), by "Mausmodus abbrechen", by the dispatcher before a new insert
// command and by `begin_command_group`.
void cancel_insertion_mode(WindowRef frame);
// After a drop: with Repeat on (for every command but Move, while memory lasts) the windows
// are updated and the command is posted again when its menu item is enabled (returns 1);
// otherwise the mode prompt goes, the arrow cursor, the toolbox's 8600 button (returns 0).
int finish_command(WindowRef window, std::uint16_t command);
// WM_INITMENU of the frame (Windows build): the pending click forgotten; nothing more while a diagram
// window has the mouse or an in-place edit cannot end; else insertion mode cancelled.
// True when a diagram window exists.
bool end_modes_for_menu(WindowRef frame);

// --- Edited texts ------------------------------------------------------------------------------------

// The window a command's group is committed and aborted for: the view's diagram window, which
// the windows' refresh then addresses, else `frame`.
WindowRef command_group_window(WindowRef frame, ViewWindow* view);

// The parts an edited text is divided into (pool strings, either may be null). Without a
// split offset (negative) the first part is a copy of the whole text. With an offset: a CR LF
// at the offset stays with the first part; the second part is the text from the start of the
// offset's line with the characters before the offset on that line blanked (it keeps its
// column), or null at the end; the first part is the text before the offset, null at 0.
struct TextParts {
  char* part[2];
  int count;  // 1 without split, 2 with
};
// False when memory ran out (nothing allocated then).
bool split_edited_text(const char* text, int split_offset, TextParts* out);
void free_text_parts(TextParts* parts);

// The text editors' commit of the selected construct's edited text (group open): a header
// text is replaced (recorded); otherwise the text (split at `split_offset` when it is not
// negative) replaces the selection as statements (`replace_selection_with_statements`).
// 0 when done, non-zero on failure (memory). The caller commits or aborts the group.
int commit_edited_text(ViewWindow* view, const char* text, int split_offset, TextPosition anchor,
                       TextPosition caret);
// One new statement per part (free format when the selected construct is one) replacing the
// selection (recorded); all parts empty: `replace_with_placeholder`. A single new statement
// is selected with anchor and caret, else the last new one. Takes over the parts it uses
// (their pointers are cleared). Non-zero on failure.
int replace_selection_with_statements(ViewWindow* view, TextParts* parts, TextPosition anchor,
                                      TextPosition caret);
// The same with `count` parts (at least one), as the external editor reads an edited text back.
int replace_selection_with_statements(ViewWindow* view, char** parts, int count, TextPosition anchor,
                                      TextPosition caret);
// first..last replaced (recorded) by the placeholder of its place (text list or condition)
// or by an empty statement (free format for a free-format construct). The replacement, or
// null when memory ran out.
Construct* replace_with_placeholder(Construct* first, Construct* last);

// --- Saving with an undo history -------------------------------------------------------------

// Before the work file is written anew (Save): constructs that undo steps hold outside the
// tree get the bodies of their segments read in and no longer refer to their records, which
// the new work file will not have. False when a body could not be read.
bool hold_bodies_of_undo_steps();

// --- Double click ----------------------------------------------------------------------------------

// The command of a double click on first..last with the keys held (HeldKeyBits): a segment
// 6000, a call 6350, a joinable range without keys 2329 (Join), a single text construct the
// edit command of the keys (`edit_command_from_keys`, editor/text_edit.h: Alt 2325, Ctrl 2323,
// Shift 2320, none as `DefaultEditor` says, other combinations none), else 0.
std::uint16_t get_double_click_command(const Construct* first, const Construct* last, unsigned keys);
// Sends the double-click command of first..last to the frame when it is non-zero and its
// menu item is enabled; true when sent.
bool run_double_click_command(WindowRef frame, const Construct* first, const Construct* last);
// The second click's button-up at `hit` (the construct under the point, null for empty
// space) in `view`'s window; ignored in insertion mode. With the hit construct the first
// selected one or hanging directly from it: its command; with nothing selected View Up
// (Alt: Top) when enabled.
void handle_double_click(WindowRef window, ViewWindow* view, Construct* hit);

}  // namespace zent
