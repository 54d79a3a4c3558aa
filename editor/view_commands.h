// The View commands of a diagram window (Down, Up, Top, Line, called function) and the small
// view operations every jump of the program rests on: showing a segment in a window record,
// going up one level, showing a prepared record in the current or a new window, and
// scrolling just enough to show the new selection.
//
// What the commands need of the frame beyond `EditCommandPlatform` (the Line dialog, the
// frame's enabled state, WM_INITMENU, the add-in facts, a menu item's text) goes through
// `ViewCommandHooks`; editor/view_commands_win.cpp fills the system's, the native tests a
// recording fake. Without hooks the dialog is never shown and no add-in is attached.
#pragma once

#include <functional>

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"  // WindowRef
#include "editor/line_search.h"
#include "editor/view.h"

namespace zent {

enum ViewCommandId : std::uint16_t {
  VIEW_CMD_DOWN = 6000,             // "Do&wn\tAlt+PgDn"
  VIEW_CMD_UP = 6100,               // "&Up\tAlt+PgUp"
  VIEW_CMD_TOP = 6200,              // "&Top\tAlt+Home"
  VIEW_CMD_LINE = 6300,             // "&Line...\tAlt+#"
  VIEW_CMD_CALLED_FUNCTION = 6350,  // no menu item; a double click on a call
};

// Texts of the View commands.
enum : std::uint16_t {
  TEXT_NO_LINE_NUMBERS = 20055,      // "No line numbers assigned."
  TEXT_LINE_NOT_FOUND_BEFORE = 20229,  // "Line %s not found. View preceding line?"
  TEXT_LINE_NOT_FOUND_AFTER = 20230,   // "Line %s not found. View succeeding line?"
  TEXT_NAME_NOT_FOUND = 20403,       // "%s not found."
};

// --- What the commands need of the frame ----------------------------------------------------------
struct ViewCommandHooks {
  // Dialog 552 modal over the frame, opened with `values` and filled by OK: 1 for OK, 0 for
  // Cancel or when it could not be shown.
  int (*run_line_number_dialog)(WindowRef frame, LineNumberDialogValues* values) = nullptr;
  // Whether the frame window is enabled (a disabled frame takes no jump); null: enabled.
  bool (*frame_enabled)(WindowRef frame) = nullptr;
  // WM_INITMENU to the frame: it ends an in-place edit, a click timer and insertion mode.
  void (*init_menu)(WindowRef frame) = nullptr;
  // Whether an add-in is attached (its connection's attached flag).
  bool (*add_in_attached)() = nullptr;
  // Whether the message being handled was sent by another task (InSendMessage).
  bool (*in_send_message)() = nullptr;
  // The text of the frame menu's item `id` into `buffer` (size bytes); false when the menu
  // has no such item.
  bool (*menu_item_text)(WindowRef frame, std::uint16_t id, char* buffer, std::size_t size) = nullptr;
  // The window's selection highlight (and caret) redrawn where the selection is now, without
  // scrolling.
  void (*redraw_selection)(ViewWindow* view) = nullptr;
};
void set_view_command_hooks(const ViewCommandHooks& hooks);

// --- Held keys and the choice of window ------------------------------------------------------------

// At the start of a command: the captured keys are cleared, then, unless `ignore` (the
// command came from an accelerator), Shift and Ctrl held now are noted (as HELD_KEY_SHIFT
// and HELD_KEY_CTRL of editor/edit_commands.h).
void capture_modifier_keys(bool ignore);
std::uint16_t captured_modifier_keys();
// `keys` as HELD_KEY_* bits: Ctrl alone held gives a new window, Shift alone the current
// one, none or both `default_choice`.
bool use_separate_window(unsigned keys, bool default_choice);
// The same for the keys captured at the command's start and the setting for segments in
// separate windows.
bool use_separate_window_for_segments();

// --- View operations ---------------------------------------------------------------------------------

// Flags of view_enclosing_segment.
enum ViewUpFlags : std::uint16_t {
  VIEW_UP_DISCARD = 0x01,  // the left body is discarded when clean and no longer shown
  VIEW_UP_SELECT = 0x02,   // the left segment is selected in its parent
};
// The record goes up one level: (flag 2) the shown segment is selected first, then the
// enclosing segment is shown (its id, origin 0, hit fields cleared); (flag 1) the left body is
// discarded when clean and not shown, and every record that last painted it repaints in full.
// Nothing at the top (no enclosing segment). Returns the record.
ViewWindow* view_enclosing_segment(ViewWindow* view, std::uint16_t flags);
// The same when the caller's walk knows the segment enclosing the shown one (`up`, what
// get_enclosing_segment gives for it), so that nothing walks back over its siblings.
ViewWindow* view_segment_above(ViewWindow* view, Construct* up, std::uint16_t flags);
// Up level by level until the record shows `root` (or can go no higher). Returns the record.
ViewWindow* view_top_segment(ViewWindow* view, Construct* root, std::uint16_t flags);

// A prepared record is shown: in a new diagram window when `separate`, else (also when no
// new window can be made) the current window takes its state. Then the menus follow and that window is
// refreshed with layout, reveal, frame and undoable (0x2D) and updated at once. The window's
// record, or null when nothing was shown.
ViewWindow* show_segment_view(WindowRef frame, ViewWindow* prepared, bool separate);

// Picks the construct to select in the window that now shows the segment, or null. Loading
// the segment on the way replaced its skeleton constructs: it looks in the tree as it is now.
using JumpSelection = std::function<Construct*(ViewWindow* target)>;

// Shows segment `dotted` ("2.1", counted from the top; "" the top) in a new window when
// `separate` and one can be made, else in the current window, and selects what `select`
// answers (when set). While a Move waits for its place a change of segment in the current
// window is recorded in the Move's group, so that Undo shows the old segment again. The
// window is refreshed as after a jump; clean segment bodies no window shows are given up.
// 1 when shown, 0 when there is no such segment or no window.
int jump_to_segment(WindowRef frame, const char* dotted, bool separate, const JumpSelection& select);

// After a jump in `view` (previous = a copy of it before the jump): a window that is not
// marked for a full repaint and still paints the segment it shows gets the previous origin
// back and reveal_selection (0x220); otherwise it is refreshed (0x2D). The menus follow
// either way.
void refresh_view_after_jump(WindowRef frame, ViewWindow* view, const ViewWindow* previous);

// Flags of reveal_selection (scroll_to_element's with these).
enum RevealFlags : std::uint16_t {
  REVEAL_AFTER_JUMP = 0x220,  // what a jump within the painted segment reveals with
  REVEAL_NEVER_SCROLL = 0x08,
  REVEAL_BOTTOM_PART = 0x40,  // of a construct higher than the window, its bottom half-window
  REVEAL_RIGHT_PART = 0x80,   // of one wider than the window, its right half-window
};
// Scrolls only as far as needed to show the selection; without scrolling only the highlight
// is redrawn, and not even that when selection, caret and anchor equal the previous copy's.
void reveal_selection(ViewWindow* view, const ViewWindow* previous, std::uint16_t flags);

// Whether a rectangle of the shown segment is wholly inside the window: its corners are
// checked after cutting a construct higher (wider) than the window to half a window height
// (width), keeping its bottom (right) part with REVEAL_BOTTOM_PART (REVEAL_RIGHT_PART), else
// its top (left) part. Origin and size are the window's, in logical units.
bool rect_needs_no_scroll(Rect r, ViewPair origin, ViewPair size, std::uint16_t flags);
// The same for construct `c` of the window's shown segment, its rectangle found on `dc`
// (laid out for the window's device); false when the layout has no place for it. The
// keyboard navigation decides by it too.
bool construct_needs_no_scroll(Canvas* dc, const ViewWindow* view, Construct* c, std::uint16_t flags);

// --- Commands ------------------------------------------------------------------------------------

// The View commands 6000-6350 for the current window: modifier keys captured (ignored when
// the notification code is 1, an accelerator), busy cursor, the command, the cursor back and
// the mode prompt removed. 1 when the command did its work.
int view_command(WindowRef frame, std::uint16_t command, unsigned code);

// Down: when exactly `first` is selected and it is a segment, a copy of the view shows it
// (flag 2) and is shown. Up / Top: a copy goes up one level / to the top (flags 1 and 2).
int view_down(WindowRef frame, ViewWindow* view, bool separate);
int view_up(WindowRef frame, ViewWindow* view, bool separate);
int view_top(WindowRef frame, ViewWindow* view, bool separate);

// Shows the construct of a source line in the current window (or, with `ask` and
// `new_window`, in a new one); the construct shown, or null. Between constructs it asks
// 20229/20230 when `ask` (never for an add-in's request from another task).
Construct* show_source_line(WindowRef frame, unsigned line, bool ask, bool new_window);
// Go to a source line: refused (beep) while the frame is disabled or for an invalid line
// (no beep for 0); WM_INITMENU to the frame; show_source_line; with `edit` and 2320 enabled
// the found text is edited in place. 1 when a construct was found.
int go_to_line(WindowRef frame, unsigned line, bool edit, bool ask, bool new_window);

// The text of a call construct: its header list's (role 9) first text; null when missing.
const char* call_text(const Construct* call);
// The first function (kind 48, in walk order: child lists of every construct, segment
// bodies through their skeletons, functions inside functions too) whose header text names the
// same identifier as `name` (compare_identifiers); null when none. Its enclosing segment's
// dotted number goes into `dotted` (kSegmentNameSize bytes, may be null).
Construct* find_function_named(Construct* root, const char* name, char* dotted);
// The working record (at the top) moves down to the segment with that dotted number ("" or
// "Top": the top itself): at each level the n-th segment met in list order, into child lists
// of non-segments. False when a number has no segment or a segment cannot be shown.
bool locate_segment_by_number(ViewWindow* working, const char* dotted);
// Follows a call to its function: found, the function's segment is shown (new window as the
// keys and setting say) with the function selected; not found, 20403 names the call's text
// (or the text of menu item 6350 when the menu has one). 1 when shown.
int go_to_called_function(WindowRef frame, Construct* call);

}  // namespace zent
