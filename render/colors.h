// Colour scheme of the diagram: 22 colour slots with their settings, the objects painting uses, and the display settings of the Representation dialog.
//
// Every line, fill and text colour of a diagram comes from one slot of `color_scheme`.
// Painting never names a pen or brush itself: it asks `output_color_object` for a slot's
// object, which while printing in black and white gives stock black and white objects
// instead. The pens and brushes themselves are made on the Win32 side
// (render/colors_win.cpp, declared in render/gdi_canvas.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/profile.h"
#include "render/canvas.h"

namespace zent {

struct Construct;

// The system headers name a system colour COLOR_BACKGROUND; here it is the diagram's
// background slot. Win32 files include <windows.h> before this header.
#ifdef COLOR_BACKGROUND
#undef COLOR_BACKGROUND
#endif

enum ColorSlot : int {
  COLOR_BACKGROUND = 0,
  COLOR_LINES = 1,
  COLOR_CONDITION_LINES = 2,
  COLOR_SEGMENTS = 3,
  COLOR_LINE_NUMBERS = 4,
  COLOR_SEGMENT_NUMBERS = 6,
  COLOR_KEYWORDS = 7,
  COLOR_HEADER_TEXT = 8,
  COLOR_TEXT = 9,
  COLOR_META_STRINGS = 16,
  COLOR_EDIT_FRAME = 17,
  COLOR_CURRENT_VIEW = 18,
  COLOR_PAGE_DELIMITERS = 19,
  COLOR_CRITICAL_CONSTRUCTS = 20,
  COLOR_SPECIAL_LINES = 21,
};
constexpr int COLOR_SLOT_COUNT = 22;
constexpr int CUSTOM_COLOR_COUNT = 16;

// The colour record. Object handles are opaque here; only the Win32 side makes them.
struct ColorScheme {
  uintptr_t objects[COLOR_SLOT_COUNT];    // the pen or brush of each slot; 0 for slots without one
  Color colors[COLOR_SLOT_COUNT];
  Color custom_colors[CUSTOM_COLOR_COUNT];  // of the colour dialog
  int16_t print_mono;                     // print in black and white
  uintptr_t mono_pen;                     // black dotted pen for condition frames in black and white
};

extern ColorScheme color_scheme;

// Display settings kept beside the colours (edited by the same dialog).
extern bool if_vertical;                 // ifs drawn vertically instead of as a triangle
extern bool line_numbers_shown;
extern bool segment_numbers_shown;
extern bool file_in_separate_window;     // setting FileInSepWnd, read by the window code
extern bool segment_in_separate_window;  // setting SegInSepWnd

// The settings key of a slot (string 16001 + slot) and its name in the dialog (16101 +
// slot). A slot whose strings are missing has neither and always keeps its default.
constexpr unsigned color_key_id(int slot) { return 16001u + static_cast<unsigned>(slot); }
constexpr unsigned color_name_id(int slot) { return 16101u + static_cast<unsigned>(slot); }

// The defaults of the 22 slots.
void set_default_colors(Color colors[COLOR_SLOT_COUNT]);

// Pen styles (the GDI values).
constexpr int PEN_STYLE_SOLID = 0;
constexpr int PEN_STYLE_DOT = 2;

// What object a slot gets.
struct SlotObjectStyle {
  enum Type : uint8_t { NONE, BRUSH, PEN };
  Type type;
  int pen_style;  // for PEN: PEN_STYLE_SOLID or PEN_STYLE_DOT; pens are one device pixel wide
};

// The object of `slot` on a display reporting `display_colors` colours (NUMCOLORS): the
// current-view and page-delimiter pens are dotted only on a display with fewer than 3
// colours; a display reporting -1 (more colours than a colour table holds) has many.
SlotObjectStyle slot_object_style(int slot, int display_colors);

// The slot's pen or brush; none for a slot without one or out of range.
DrawObject color_object(int slot);

// True while printing (OUTPUT_PRINTING) with PrintMono on.
bool printing_in_mono();

// The object to use for the current output: while printing in black and white the stock
// white brush for the background, the stock black pen for lines, numbers, keywords,
// texts and symbolic names, the black dotted pen for condition frames, the stock
// light-grey brush for refinements and none for every other slot; otherwise
// color_object.
DrawObject output_color_object(int slot);

// The slot of a construct's text colour: COLOR_TEXT for any construct, 0 for none.
int text_color_slot(const Construct* construct);

// --- Settings -------------------------------------------------------------------------

// The settings live in section `Settings` (IDS_SECTION_SETTINGS) under the keys
// IDS_KEY_IF, IDS_KEY_LINE_NUMBERS, IDS_KEY_LEVEL_NUMBERS, IDS_KEY_FILE_IN_SEP_WND,
// IDS_KEY_SEG_IN_SEP_WND, IDS_KEY_PRINT_MONO, the colour keys and IDS_KEY_CUSTOM_COLORS.

// Reads If ("vertical", case-sensitive, else horizontal), LineNumbers, LevelNumbers,
// FileInSepWnd, SegInSepWnd, PrintMono (all off by default), the colours (from the
// defaults, each present key replacing its slot) and the custom colours (white where the
// list has no colour).
void read_display_settings(const char* settings_file = settings_file_name);

// Writes all of them back: the flags as "yes"/"no", If as "vertical"/"horizontal", the
// colours, and the custom colours up to the last one that is not white (the key is
// removed when all are white). False when a write failed.
bool write_display_settings(const char* settings_file = settings_file_name);

// Each present colour key with a number replaces its slot; slots without key or with an
// empty value keep what they hold.
void read_color_list(Color colors[COLOR_SLOT_COUNT], const char* settings_file);
// Writes the colours as signed decimal numbers; slots without key are skipped. False when a write failed.
bool write_color_list(const Color colors[COLOR_SLOT_COUNT], const char* settings_file);

// The custom colours of a `CustomColors` value: the i-th comma-separated number goes to
// position i (black included); positions without a number stay white.
void parse_custom_colors(const char* text, Color custom[CUSTOM_COLOR_COUNT]);

// --- Representation dialog ---------------------------------------------------------------
//
// The dialog (525, command 7300) runs on a working copy. Its window side lives with the
// frame; the steps it takes are these:
//   RepresentationChoice c = representation_begin();
//   run dialog 525 on c (representation_defaults for its Default button);
//   on OK: RepresentationOutcome o = representation_apply(c); remake the objects of
//   o.changed_slots (remake_color_objects), set settings_changed when o.settings_changed,
//   refresh the diagram windows as o says; the command's result is o.changed.

struct RepresentationChoice {
  bool line_numbers;
  bool segment_numbers;
  bool if_vertical;
  bool file_in_separate_window;
  bool segment_in_separate_window;
  Color colors[COLOR_SLOT_COUNT];  // the working copy `edited_colors`
};

struct RepresentationOutcome {
  bool changed;            // something changed (the command's result)
  bool settings_changed;   // the settings-changed flag is to be set
  uint32_t changed_slots;  // bit per slot whose colour changed; its object is to be made anew
  bool refresh_frame;      // diagram windows to be refreshed with REFRESH_FRAME
  bool layout_stale;       // ... and with REFRESH_LAYOUT_STALE
};

// The current settings and colours as the dialog starts with them.
RepresentationChoice representation_begin();

// The Default button: default colours, every check box cleared, the if horizontal.
void representation_defaults(RepresentationChoice* choice);

// Takes an accepted choice over into the settings and the colour scheme.
RepresentationOutcome representation_apply(const RepresentationChoice& choice);

// One entry of the dialog's colour list.
struct ColorListEntry {
  std::string name;
  int slot;
};

// The colour list: every slot with a display name, in slot order; the special-lines
// entry is shown only while an add-in is attached, under the add-in's label.
std::vector<ColorListEntry> representation_color_entries(bool addin_attached,
                                                         const char* addin_special_lines_label);

// The colour sample inside the sample button's client rectangle: inset by 8, or while
// pressed by 9 at the top and left and 7 at the bottom and right.
Rect color_sample_rect(const Rect& client, bool pressed);

}  // namespace zent
