// In-place editing without the window: the commands that pass a running edit, the growth
// of the edited construct while its text grows, the field's formatting rectangle, the
// edited range the layout reads on device 3, and the toolbar record the edit swaps.
//
// A construct's text is edited in an EDIT child (id 71) laid over the construct in its
// diagram window (editor/inplace_edit_win.cpp). The arithmetic that decides how the
// construct grows, and the states of the toolbar buttons while the edit runs, live here so
// that they are table-tested natively; the Win32 side measures, moves the field and
// mirrors the record on a toolbar when one exists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"  // WindowRef
#include "editor/text_edit.h"           // EditRect

namespace zent {

// --- Command ids ---------------------------------------------------------------------------
enum InplaceCommandId : std::uint16_t {
  INPLACE_CMD_DELETE = 2370,
  INPLACE_CMD_CUT = 2371,
  INPLACE_CMD_COPY = 2372,
  INPLACE_CMD_PASTE = 2373,
  INPLACE_CMD_UNDO = 2374,
  INPLACE_CMD_OK = 2375,
  INPLACE_CMD_CANCEL = 2376,
  INPLACE_CMD_CAPITALIZE = 2377,
  INPLACE_CMD_SYNTAX_CHECK = 2378,
  INPLACE_CMD_COBOL = 2379,
  INPLACE_CMD_OVERWRITE = 2380,
  INPLACE_CMD_SELECT_ALL = 2381,
  INPLACE_CMD_HELP = 2382,
  INPLACE_CMD_HELP_ON_TEXT = 2383,
};

// The id of the edit field in its diagram window.
constexpr std::uint16_t kInplaceFieldId = 71;
// The largest edit extent in either half: the edit never asks the layout for more.
constexpr std::uint16_t kInplaceExtentLimit = 0x7FFF;

// The commands the frame runs while a text is edited in place without ending the edit:
// scrolling 200-211, the edit's own 2370-2383, the help files 8450-8458, Esc 8600, the
// toolbox and toolbar notifications 8605/8606, the changed-on-disk check 8620 and the
// context menus 9901-9904. Every other command commits the edit first.
bool is_command_allowed_while_editing(unsigned id);

// --- Growth while typing -------------------------------------------------------------------

// `EditRedimX` / `EditRedimY` as the growth uses them: values below 1 count as 1.
std::int16_t edit_reserve_from_setting(int value);

struct InplaceGrowthInput {
  Extent needed;            // widest line + twice the text inset x; height of the lines
  Extent edit;              // the edit extent so far
  std::int32_t text_offset; // free space above the text inside the box, not used up yet
  Extent construct;         // the construct's current extent on the edit device
  std::int32_t average_char_width;
  std::int32_t char_height;
  std::int32_t width_reserve;   // edit_reserve_from_setting(EditRedimX)
  std::int32_t height_reserve;  // edit_reserve_from_setting(EditRedimY)
  bool first_call;              // the growth at the start adds no reserve
};

enum class InplaceGrowthAction {
  none,        // nothing changes
  caret_only,  // the text moved into the offset: repaint around the caret, new rectangle
  relayout,    // the construct is laid out anew with the new edit extent
};

struct InplaceGrowth {
  InplaceGrowthAction action;
  Extent edit;               // the new edit extent (each half at most kInplaceExtentLimit)
  std::int32_t text_offset;  // the new text offset
};

// How the construct grows for the measured text: sideways by the overflow plus
// (width reserve - 1) average widths, downwards first into the text offset and then by
// the overflow plus (height reserve - 1) lines; the first call adds no reserve. The
// extent saturates at kInplaceExtentLimit.
InplaceGrowth compute_inplace_growth(const InplaceGrowthInput& in);

// --- The formatting rectangle --------------------------------------------------------------

// The field's formatting rectangle: from the device's text inset (less one pixel, the
// offset of the text below the box's top added) to 32767 less the field's screen
// position, so that lines never wrap and long lines make the construct grow instead.
EditRect inplace_format_rect(Extent text_inset, std::int32_t text_offset,
                             std::int32_t field_screen_left, std::int32_t field_screen_top);

// --- The edited range and the edit device ---------------------------------------------------

// The in-place edit's state that the layout and the diagram windows read: which window
// hosts it, the edited range and its extent, and whether the layout uses device 3.
struct InplaceEditTarget {
  WindowRef window = nullptr;       // the diagram window holding the field; null: no edit
  Construct* first = nullptr;       // the edited range
  Construct* last = nullptr;
  Extent extent = {0, 0};           // the edit extent
  bool layout_changed = false;      // laid out with the edit extent on device 3
};

// Starts, changes and ends the edit's target. Starting keeps layout_changed false.
void set_inplace_edit_target(WindowRef window, Construct* first, Construct* last, Extent extent);
void set_inplace_edit_extent(Extent extent);
void set_inplace_layout_changed(bool changed);
void clear_inplace_edit_target();
const InplaceEditTarget& inplace_edit_target();

// The edit extent (width, height); (0, 0) when no edit runs.
Extent get_inplace_edit_extent();

// The layout hook `in_place_edit` (render/layout.h): the edited range and its extent while
// an edit runs; false otherwise.
bool inplace_edit_layout_range(Construct** first, Construct** last, Extent* control_extent);

// The device a diagram window lays out and paints with: 3 (DEVICE_SCREEN_EDITING) when it
// hosts the in-place edit and its layout uses the edit extent, else 0.
int inplace_device_for_window(WindowRef window);

// --- The toolbar while editing ---------------------------------------------------------------

// The buttons the edit hides while it runs (shown again at its end), and those it shows
// while it runs (hidden at its end). The text-edit buttons 2320/2323/2325 follow
// enable_edit_text_buttons.
const std::uint16_t* buttons_hidden_while_editing(std::size_t* count);
const std::uint16_t* buttons_shown_while_editing(std::size_t* count);

// A toolbar that mirrors the record (none exists yet); a null member is skipped.
struct InplaceToolbarSink {
  void (*hide)(std::uint16_t command, bool hidden) = nullptr;
  void (*enable)(std::uint16_t command, bool enabled) = nullptr;
  void (*check)(std::uint16_t command, bool checked) = nullptr;
};
void set_inplace_toolbar_sink(const InplaceToolbarSink& sink);

// One button's state in the record.
struct ToolbarButtonState {
  std::uint16_t command;
  bool hidden;
  bool enabled;
  bool checked;
};

// The record's state of a button; null for a button the record does not hold.
const ToolbarButtonState* toolbar_button_state(std::uint16_t command);
bool is_toolbar_button_checked(std::uint16_t command);
void set_toolbar_button_checked(std::uint16_t command, bool checked);
// Inverts a button's checked state (2377, 2378, 2379 when the frame toggles them).
void toggle_toolbar_button(std::uint16_t command);
// Resets every button: shown buttons of the edit hidden, the others shown, none checked.
void reset_inplace_toolbar();

// Swaps the buttons for an edit (end false) or back (end true). `default_editor` is the
// setting `DefaultEditor` (0 in place, 1 editor window, 2 external editor).
void set_toolbar_for_inplace_edit(bool end, int default_editor);
// Hides 2320, 2323 and 2325 (hide true), or shows only the button of the command that
// `default_editor` selects.
void enable_edit_text_buttons(bool hide, int default_editor);

// The checked states an edit starts with: Capitalize as `capitalize_text` (the field gets
// ES_UPPERCASE to match), COBOL as the COBOL option, Overwrite as the overwrite mode.
void begin_inplace_toolbar_choices(bool capitalize, bool cobol, bool overwrite);
// At commit: the offered choices are read back from the record into the options; a
// choice not offered keeps its value.
void read_inplace_commit_choices(bool offer_capitalize, bool offer_cobol,
                                 std::uint16_t* capitalize, std::uint16_t* cobol);

// What update_edit_control_buttons looks at after every change of the field.
struct EditButtonsInput {
  bool clipboard_has_text;    // CF_TEXT or CF_OEMTEXT
  std::int32_t text_length;
  std::int32_t selection_start;
  std::int32_t selection_end;
  bool caret_in_word;
  bool help_files_configured;
  bool can_undo;
};
// Sets the enabled states of 2370-2383 in the record.
void update_edit_control_buttons(const EditButtonsInput& in);

}  // namespace zent
