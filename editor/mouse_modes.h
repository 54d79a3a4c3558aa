// Mouse input of the diagram windows: the three mouse modes (selecting, picking an
// insertion point, in-place editing), the arithmetic they share, and the entries the
// diagram window procedure and the editing commands call.
//
// The portable part (this header's first half, editor/mouse_modes.cpp) holds the mode and
// capture flags, coordinate conversion, the sibling search of a drag, the drag thresholds,
// the picking buttons, cursor names, prompts and the auto-scroll arithmetic, so that they are
// tested without a window. The entries of the second half take window, DC and message values
// as opaque numbers; they are defined by editor/mouse_modes_win.cpp (and by stand-ins in
// editor/mouse_modes_native.cpp that keep the records right without a screen).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"  // WindowRef
#include "editor/view.h"
#include "render/canvas.h"
#include "render/measurer.h"

namespace zent {

enum MouseMode : std::int16_t {
  MOUSE_MODE_NORMAL = 0,           // click and drag select, drag the selection to Move/Copy
  MOUSE_MODE_INSERTION_POINT = 1,  // a pending Insert, Copy, Move or Paste waits for a place
  MOUSE_MODE_INPLACE_EDIT = 2,     // a text is edited in place
};

// The mode in force (MouseMode). Set to 1 by the commands entering insertion mode, back to 0
// by a drop or by cancel_insertion_mode, to 2 while an in-place edit runs.
extern std::int16_t current_mouse_mode;
// 1 while a diagram window holds the mouse (a button held in mode 0, a place being picked
// in mode 1). Keyboard navigation is refused meanwhile. Cleared whenever the window loses
// the capture, so the program can never stay locked in it.
extern std::int16_t view_capture_active;
// The cursor the diagram windows show (an HCURSOR, opaque here); null: the arrow. Set by the
// insertion-mode commands and by set_insertion_cursor; the arrow again when a mode ends.
extern void* current_cursor;

// The registered message that ends a mouse mode ("Mausmodus abbrechen"), from the frame and
// from the windows' own tests.
constexpr const char* kCancelMouseModeMessage = "Mausmodus abbrechen";

// Timer 4 of a diagram window: the delayed highlight that leaves room for a double click.
constexpr unsigned kClickTimerId = 4;

// Commands the mouse starts from a drag of the selection.
constexpr std::uint16_t kCopyCommand = 2340;
constexpr std::uint16_t kMoveCommand = 2360;
// The double-click command that never delays the highlight.
constexpr std::uint16_t kNoDelayDoubleClickCommand = 2660;

// Status prompts of picking.
constexpr std::uint16_t kPromptKeepButtonPressed = 10107;
constexpr std::uint16_t kPromptInsertAfter = 10113;
constexpr std::uint16_t kPromptInsertBefore = 10114;
constexpr std::uint16_t kPromptReplace = 10115;

// A construct under the pointer: the construct (null: none), its top-left in the laid-out
// segment and the point that was hit, both logical.
struct HitRecord {
  Construct* construct;
  Point position;
  Point hit;
};

// --- Coordinates -----------------------------------------------------------------------------

// Client pixels to the view's logical (diagram) coordinates and back, by the mapping the
// window's DC gets (window and viewport origins and extents). (0, 0) when an extent is 0.
Point client_to_diagram(const ViewWindow* view, Point client);
Point diagram_to_client(const ViewWindow* view, Point diagram);
// The logical rectangle the window shows (right and bottom outside).
Rect visible_diagram_rect(const ViewWindow* view);
bool rect_holds_point(const Rect& r, Point p);

// --- The selection a press makes (the records only; the window side draws) ----------------

// The selection becomes anchor..end in list order (the end before the anchor gives first =
// end, last = anchor; constructs of different lists: nothing changes); a null anchor clears
// it. The text caret becomes (-1, -1) and the search-hit offset 0. False when nothing
// could be selected.
bool select_press_range(ViewWindow* view, Construct* anchor, Construct* end);
// The end of a press: a single construct with a text gets the caret under the clicked point
// (line and column at the click relative to the construct's top-left, on `dc`), one without
// text (0, 0), direction SELECT_SINGLE; a range gets (0, 0) and SELECT_EXTENDED_FORWARD when
// the end follows the anchor, else SELECT_EXTENDED_BACK. The text anchor equals the caret.
void finish_press_selection(ViewWindow* view, Measurer* dc, const HitRecord& anchor,
                            const HitRecord& end);

// --- Drag-selecting ------------------------------------------------------------------------

// The construct of the same sibling list as `from` whose row holds the point: `from` itself
// when its box holds it; else its successors downwards (the column below the list's end
// counts as the last construct's); else its predecessors upwards (only those of the list,
// never the owner). A null construct when none. Positions come from the laid-out segment
// on the current output device (`from.position` is from's top-left).
HitRecord find_sibling_at(Canvas* dc, Construct* segment, const HitRecord& from, Point point);

// The rectangle of the whole list that holds `c`, from its first construct to its end
// (kNoRect when it cannot be found in the laid-out segment).
Rect sibling_list_rect(Canvas* dc, Construct* segment, Construct* c);

// How far the pointer may move from the press before a press inside the selection becomes
// a drag (Move or Copy): max(double-click width / 2, row height) across and
// max(double-click height / 2, average character width) down.
struct DragThresholds {
  std::int32_t dx;
  std::int32_t dy;
};
DragThresholds drag_thresholds(int double_click_cx, int double_click_cy, int row_height,
                               int average_char_width);
// Whether `now` lies beyond the thresholds from `press` (strictly more, on either axis).
bool drag_started(const DragThresholds& t, Point press, Point now);
// The double-click rectangle of size cx x cy centred on the press point (right/bottom out).
Rect double_click_rect(Point press, int cx, int cy);

// The command a drag of the selection sends: Copy with Ctrl held while Copy is enabled,
// else Move while Move is enabled, else 0 (no drag).
std::uint16_t drag_command(bool ctrl_held, bool copy_enabled, bool move_enabled);

// --- Picking an insertion point ----------------------------------------------------------

enum PickButton : std::int16_t { PICK_LEFT = 0, PICK_RIGHT = 1 };

// Which button started the picking and whether the other one is held.
struct PickButtons {
  std::int16_t insert_after;   // 1: after the construct under the pointer (left), 0: before
  std::int16_t starting;       // PickButton that started (or took over) the picking
  std::int16_t other_down;     // the other button is held
};
// A button went down: while not picking it starts (left: after, right: before); while
// picking it only notes that the other button is held.
void pick_button_down(PickButtons* b, PickButton button, bool picking);
// A button went up; true when the picking ends (the starting button released while the
// other is up). The starting button released while the other is held hands the picking to
// the other button and switches `insert_after` to its meaning.
bool pick_button_up(PickButtons* b, PickButton button);

// The status prompt and the cursor resource name for a candidate: a replaceable
// placeholder: 10115, base + "_cur"; else 10113 (after), base + "a_cur", or 10114 (before),
// base + "b_cur". Without a target the prompt is 10107 and the name keeps the suffix of
// `insert_after`. The name is cut to fit `size` bytes; returns the prompt id.
std::uint16_t insertion_cursor_choice(const char* base, bool has_target, bool replaces,
                                      bool insert_after, char* name, std::size_t size);

// The last cursor name and prompt that set_insertion_cursor chose (the cursor is loaded by
// that name; a missing resource leaves the one in use). For the windows' tests.
void remember_insertion_cursor(const char* name, std::uint16_t prompt);
const char* last_insertion_cursor_name();
std::uint16_t last_insertion_prompt();

// --- Automatic scrolling -------------------------------------------------------------------

// What the auto-scroll arithmetic needs of the window and the pointer, logical units.
struct AutoScrollInput {
  Point origin;          // window origin
  Point window;          // window size
  Extent segment;        // laid-out extent of the segment
  Point point;           // the pointer
  std::int32_t bar_width;
  std::int32_t row_height;
  bool picking;          // mode 1: only within the bar band beyond the edge
  std::int32_t band_x;   // SM_CXVSCROLL, SM_CYHSCROLL in logical units (mode 1)
  std::int32_t band_y;
  bool to_construct;     // the construct given is the record's: scroll to its edge
  std::int32_t construct_top;
  std::int32_t construct_bottom;
};
// The new window origin (parity kept, clamped into the segment); equal to the old one when
// nothing scrolls.
Point auto_scroll_origin(const AutoScrollInput& in);

// --- Hooks ---------------------------------------------------------------------------------

// Mouse messages while a text is edited in place (mode 2) go to this hook, which the
// in-place editor installs; without one they are dropped. Returns the message's result.
using InplaceEditMouseHook = std::intptr_t (*)(WindowRef window, unsigned message,
                                               std::uintptr_t wparam, std::intptr_t lparam);
void set_inplace_edit_mouse_hook(InplaceEditMouseHook hook);
InplaceEditMouseHook inplace_edit_mouse_hook();

// --- Window entries (editor/mouse_modes_win.cpp) -------------------------------------------

// Every mouse message of a diagram window (buttons, moves, the registered cancel message)
// and the messages of losing the mouse (WM_CAPTURECHANGED, WM_CANCELMODE, WM_KILLFOCUS,
// WM_DESTROY, which are always looked at and then left to the window procedure). Mouse
// messages only for current_view's window once it has painted the segment it shows, handed
// to the handler of current_mouse_mode (mode 2: the in-place edit hook). True when handled.
bool dispatch_view_mouse(WindowRef window, unsigned message, std::uintptr_t wparam,
                         std::intptr_t lparam);

// The window that holds the mouse lost it (WM_CAPTURECHANGED, WM_CANCELMODE, focus loss):
// the capture flag is cleared and the mouse released, a held press ends as if the button
// came up where it went down, and picking stops without a drop (insertion mode stays, so a
// new press picks again and Esc still cancels). Nothing waits for a button-up that never
// comes. Losses reported by other windows are ignored.
void view_capture_lost(WindowRef window);

// Picking moves to another diagram window (the MDI activation while mode 1 runs): the window
// that loses it gives up the mouse and its feedback, and the steps recorded so far are
// undone at once (`taken` false); the window that takes it records and clears its selection
// and takes the mouse while a button is held (`taken` true).
void picking_window_switch(WindowRef window, bool taken);

// Sets the prompt and the cursor for the pending range at the target (anchor null: none)
// by the running command's cursor base name (`get_insertion_cursor_name`).
void set_insertion_cursor(const ConstructRange* pending, Construct* anchor, std::uint16_t role,
                          bool insert_after);

// The selection becomes anchor..end in list order (null anchor: none); the text caret is
// dropped. The highlight is redrawn at once unless the click timer takes it over.
// `dc` is the window's prepared DC (an HDC; null: one is taken).
void extend_selection_to(WindowRef window, void* dc, const HitRecord& anchor,
                         const HitRecord& end, bool clicked);
// Ends a press: the caret at the clicked point of a single text construct, the direction,
// the other windows enabled, capture flag cleared and capture released, Edit menu state.
void finish_selection(WindowRef window, void* dc, const HitRecord& anchor, const HitRecord& end);

// The delayed highlight of a clicked construct that has a double-click command; false when
// the highlight is to be drawn now. stop_click_timer draws it and forgets the timer (only for
// the window that owns it; null: whichever owns it).
bool start_click_timer(WindowRef window, void* dc, ViewWindow* view, Construct* construct);
void stop_click_timer(WindowRef window);

}  // namespace zent
