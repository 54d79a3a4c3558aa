// The Print dialog's rules without its window: the dialog's values as a plain record, the
// number fields, which controls are enabled, how the values are stored into the print
// settings, and the rows of the page-count preview list.
//
// The dialog procedure (editor/print_dialog_win.cpp) only moves values between the controls
// and a `PrintDialogValues`; everything it decides goes through the functions here, so the
// rules run and are tested without a window.
#pragma once

#include <cstdint>
#include <string>

#include "core/model/construct.h"
#include "core/settings/settings.h"  // PrintSettings
#include "editor/structure_list.h"   // StructureRows

namespace zent {

// Control ids of dialog 527 that the rules speak of.
enum PrintDialogControl : int {
  PD_OK = 1,
  PD_CANCEL = 2,
  PD_PREVIEW = 3,
  PD_VIEW = 4,
  PD_AREA_CURRENT = 31,   // PrtArea 1
  PD_AREA_SELECTED = 32,  // PrtArea 3
  PD_AREA_DIAGRAM = 33,   // PrtArea 4
  PD_AREA_LIST = 34,      // PrtArea 6
  PD_LOWER_SEGMENTS = 51,
  PD_PAGE_HEADER = 52,
  PD_FIT_INTO_PAGE = 53,
  PD_SAVE_SPACE = 54,
  PD_START_PAGE = 71,
  PD_MIN_FONT = 72,
  PD_MAX_DEPTH = 73,
  PD_START_PAGE_LABEL = 101,
  PD_LIST_LABEL = 102,
  PD_FILTER_LABEL = 103,
  PD_WIDE_MARKER = 104,
  PD_MIN_FONT_LABEL = 105,
  PD_POINTS_LABEL = 106,
  PD_MAX_DEPTH_LABEL = 107,
  PD_FILTER = 141,
  PD_LIST = 161,
};

// Texts of the filter combo box, at positions 0, 1, 2 (`PrtPreviewList`).
enum : unsigned {
  TEXT_PREVIEW_TOO_WIDE = 141,
  TEXT_PREVIEW_TOO_HIGH = 142,
  TEXT_PREVIEW_TOO_WIDE_OR_HIGH = 143,
};

// The edit limits of the number fields.
constexpr int kStartPageLimit = 5;
constexpr int kMinFontLimit = 3;
constexpr int kMaxDepthLimit = 5;

// What the dialog's controls hold.
struct PrintDialogValues {
  int area = 0;                 // the checked radio: 31, 32, 33, 34, or 0 for none
  bool lower_segments = false;  // 51
  bool page_header = false;     // 52
  bool fit_into_page = false;   // 53
  bool save_space = false;      // 54
  std::string start_page;       // 71
  std::string min_font;         // 72, whole points
  std::string max_depth;        // 73, empty = unlimited
  int filter = -1;              // selection of combo 141; -1 none
};

// A number field's text as a number: its first 5 characters read as an unsigned whole
// number from 1 to 65535 (leading blanks allowed); 0 when it is not one.
unsigned read_dialog_number(const std::string& text);
// An optional number field: empty or only blanks gives 0xFFFF (stored as -1, "unlimited")
// and `valid`; otherwise as `read_dialog_number`, with `valid` clear when that gives 0.
unsigned read_optional_number(const std::string& text, bool* valid);

// Which number fields are in use; a field whose label and edit are disabled is not checked.
struct PrintNumberFields {
  bool start_page = true;
  bool min_font = true;
  bool max_depth = true;
};

// The numbers the dialog can store: the start page valid, the minimal font size valid and at
// most the printer font's size in whole points (`printer_font_tenths` / 10), the maximum
// depth empty or valid; only the fields in `in_use` are looked at.
bool validate_print_numbers(const PrintDialogValues& values, int printer_font_tenths,
                            const PrintNumberFields& in_use = PrintNumberFields());

// The controls as WM_INITDIALOG sets them from the settings: the radio of `PrtArea` (an area
// 4 also sets `PrtLowerSegments` in `job`), the four check boxes, the start page, the
// minimal font size (at most the printer font's size) and the depth (empty for -1).
PrintDialogValues initial_print_dialog_values(PrintSettings* job, int printer_font_tenths);
// The control that gets the focus at WM_INITDIALOG: the checked radio, or 0 for none.
int initial_print_dialog_focus(const PrintDialogValues& values);

// What `update_print_dialog` needs to know of the program besides the controls.
struct PrintDialogFacts {
  bool has_selection = false;       // the current diagram window has a selection
  int list_type = 0;                // `LevellistType`
  bool structure_list_empty = false;  // the Structure list has no rows (asked for type != 0)
  bool has_lower_segments = false;  // the top segment's body holds a segment
  // Whether there is no shown segment or it is 0x7FFF or more wide or high at printer
  // size. Asked only when needed, since it lays the segment out for the printer.
  bool (*segment_too_large)(void* context) = nullptr;
  void* context = nullptr;
  bool preview_visible = false;     // the preview list is shown
};

// The enabled states the dialog applies; 33 and 52 are always enabled.
struct PrintDialogEnabling {
  bool area_current = true;    // 31
  bool area_selected = true;   // 32
  bool area_list = true;       // 34
  bool lower_segments = true;  // 51
  bool fit_into_page = true;   // 53
  bool save_space = true;      // 54
  bool preview = true;         // 3
  bool start_page = true;      // 101 and 71
  bool min_font = true;        // 105 and 72
  bool max_depth = true;       // 107 and 73
  bool ok = true;              // 1: the numbers of the enabled fields are valid
  int focus = 0;               // a control that must get the focus (the radio checked
                               // instead of a disabled one), 0 none
};

// Applies the enabling rules to `values` (a radio or 53 may be checked instead) and answers
// the enabled states.
PrintDialogEnabling update_print_dialog(PrintDialogValues* values, const PrintDialogFacts& facts,
                                        int printer_font_tenths);

// The number fields in use by the enabled states.
PrintNumberFields number_fields_in_use(const PrintDialogEnabling& enabling);

// Result of `read_print_dialog`.
struct PrintDialogRead {
  bool ok = true;
  int invalid_control = 0;  // with validate: the field to reject (beep, select, focus)
};

// Stores the values into `job` in the dialog's order: area, lower segments and depth,
// filter, page header and start page, fit into page and minimal font size, save space.
// With `validate` it stops at the first invalid number field in use and names it (the
// fields before it stay stored); without, an invalid field is skipped and `ok` is false.
// `enabling` (may be null: all enabled) tells which number fields are in use: a field that
// is disabled is never rejected, since the user cannot reach it.
PrintDialogRead read_print_dialog(const PrintDialogValues& values, PrintSettings* job,
                                  bool validate, int printer_font_tenths,
                                  const PrintDialogEnabling* enabling = nullptr);

// --- The preview list ---------------------------------------------------------------------

// The prefix of a listed segment's row: "3 x 1  ", or "? x ?  " for a count that was not
// possible (-1, -1).
std::string preview_row_prefix(int across, int down);
// Whether a segment of that many pages is listed under the filter (0 too wide, 1 too high,
// 2 either; another value lists nothing); one that could not be counted always is.
bool preview_lists_segment(int filter, int across, int down);
// The row text after its prefix (item data = the prefix's length; 0 or out of range: the
// whole text).
const char* row_text_after_prefix(const char* row, std::intptr_t prefix_length);

// The list being filled while the dialog counts pages; set by the dialog around its count.
struct PreviewListTarget {
  StructureRows* rows = nullptr;
  int filter = -1;     // the combo's selection at the count
  int row_count = 0;   // rows written by the running count
  bool changed = false;
};
// Installs the target (null: no dialog counts).
void set_preview_list_target(PreviewListTarget* target);
PreviewListTarget* preview_list_target();
// Ends a count into the target: the rows after the last one the count wrote are deleted
// (a segment no longer listed leaves no stale row), which marks the list changed.
void end_preview_count(PreviewListTarget* target);

// Called by the page count for every segment it counted for the dialog: with the dialog's
// list being filled, a segment the filter lets through is written at the row count (a row
// that differs replaces it and the rows after it) and the count grows. Nothing without the
// dialog.
void add_preview_list_entry(Construct* segment, int across, int down);

}  // namespace zent
