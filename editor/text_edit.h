// How a construct's text is edited: the options record, tab stops, auto-indent, tab expansion
// at commit, the position display, overwrite typing, the editor chosen for a double click,
// and the commit and Split/Join of edited texts (the window-free half of the text editors).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"  // WindowRef
#include "editor/view.h"

namespace zent {

// --- Limits ------------------------------------------------------------------------------------
// Characters a construct text may hold (the edit-field limit), and bytes with its NUL.
constexpr int kEditTextLimit = 29988;
constexpr int kEditTextBytes = 29989;
// The text limit of a single-line editor that is not length-limited.
constexpr int kSingleLineTextLimit = 256;
// Most blanks auto-indent types after Enter.
constexpr int kMaxAutoIndent = 253;

// Dialog templates of the editor window.
constexpr std::uint16_t kMultiLineEditorTemplate = 529;
constexpr std::uint16_t kSingleLineEditorTemplate = 530;
// String 84: the (empty) caption of a program call's editor.
constexpr unsigned kProgramCallCaptionId = 84;

// --- Options -----------------------------------------------------------------------------------
struct TextEditOptions {
  std::int16_t column_base;        // number shown for the first column
  std::int16_t maximum_length;     // limit when length-limited; the editor's width in characters
  std::uint16_t editor_template;   // 529 multi-line, 530 single-line
  std::int16_t tab_mode;           // 0-4, see `tab_blank_count`
  char caption[80];                // editor window title; empty: the template's own
  std::int16_t offer_capitalize;   // the Capitalize choice is read back at commit
  std::int16_t offer_cobol;        // the COBOL character-set choice is read back at commit
  std::int16_t auto_indent;        // Enter repeats the current line's leading blanks
  std::int16_t fixed_font;         // the field uses the system fixed font
  std::int16_t length_limited;     // the text is cut to and limited to maximum_length
  std::int16_t multi_line;         // 1 exactly when the template is 529
};

// Fills `options` for `construct`: template 529, tab mode 1, auto-indent, fixed font, width 80,
// caption the plain placeholder prompt of its slot cut to 79 characters (a program call, kind
// 69: string 84). Null when either is null or the construct has no owner.
TextEditOptions* init_text_edit_options(const Construct* construct, TextEditOptions* options);

// The record as every construct of this edition is edited, with an empty caption (for an
// editor without a construct).
void default_text_edit_options(TextEditOptions* options);

// The text limit of an editor with these options: the maximum length when length-limited,
// 256 for an unlimited single-line editor, else 29988.
int text_limit_for_options(const TextEditOptions& options);

// --- Tab stops and auto-indent -------------------------------------------------------------------
// Blanks that Tab types at caret `column` (counted from 0) in tab `mode`: up to the smallest stop
// greater than the column. Mode 1: multiples of 8; 2: 1, 5, 5 + 8k; 3: 6, 7, 11, 11 + 8k;
// 4: 9, 15, 35, 71 and nothing at 71 or beyond; mode 0 (or unknown): 0.
int tab_blank_count(int mode, int column);

// Blanks Enter types on the new line: the leading blanks of `line` (`length` characters, the
// caret's line) that lie before `caret_column`, at most 253.
int auto_indent_count(const char* line, int length, int caret_column);

// --- Tab expansion at commit ---------------------------------------------------------------------
// The tab width for a text of `length` characters holding `tabs` tabs: 8, reduced so that the
// expanded text stays within 29989 bytes. 0 when nothing is to be expanded (no tabs, an empty
// text or one of 29988 characters or more).
int tab_expansion_width(int length, int tabs);
// A new pool string: `text` with every tab expanded to blanks up to the next multiple of the
// width above. Null when nothing is to be expanded or memory ran out (the text keeps its tabs).
// `caret` and `anchor` (either may be null), (column, line) positions in `text`, are moved to
// where they stand in the expanded text.
char* expand_text_tabs(const char* text, TextPosition* caret = nullptr, TextPosition* anchor = nullptr);

// --- Position display ----------------------------------------------------------------------------
// The caret of a selection (start, end): with start = end the tracker becomes start; the caret
// is the end when it lies beyond the tracker, else the start.
int caret_of_edit_selection(int start, int end, int* caret_tracker);
struct EditPositionNumbers {
  long line;         // 1-based
  long column;       // 1-based plus column base - 1
  long source_line;  // construct's source line + caret line (0-based); 0 without a source line
};
// The numbers shown for a caret at `caret_offset` on line `caret_line` (0-based) whose first
// character is at `line_offset`.
EditPositionNumbers edit_position_numbers(int caret_offset, int caret_line, int line_offset,
                                          int column_base, unsigned source_line);

// --- Overwrite typing ---------------------------------------------------------------------------
enum class OverwriteAction {
  pass,     // to the field unchanged (mode off, CR, backspace, ".", a selection)
  append,   // typed at the end of the line
  replace,  // replaces the character under the caret
};
OverwriteAction overwrite_action(bool overwrite_on, unsigned ch, bool has_selection,
                                 bool caret_at_line_end);

// The overwrite mode. The frame installs a pointer to its flag (AppState); without one the
// editor keeps a flag of its own. Null puts the own flag back.
void set_overwrite_mode_flag(std::uint16_t* flag);
bool overwrite_mode_on();
void set_overwrite_mode(bool on);
bool toggle_overwrite_mode();  // the new state

// Set while an in-place edit runs (from its start to its end), so that its commit converts
// OEM texts back; an editor window's commit finds it clear.
extern std::int16_t inplace_edit_flag;

// --- The editor of a double click ------------------------------------------------------------------
// `DefaultEditor`: 1 -> 2323, 2 -> 2325, anything else -> 2320.
std::uint16_t edit_command_for_mode(unsigned default_editor);
// Keys held (HeldKeyBits of editor/edit_commands.h): Alt alone 2325, Ctrl alone 2323, Shift
// alone 2320, none `edit_command_for_mode(default_editor)`, any other combination 0.
std::uint16_t edit_command_from_keys(unsigned keys, unsigned default_editor);

// --- Commit ----------------------------------------------------------------------------------------
enum EditCommitResult : int {
  EDIT_COMMIT_DONE = 0,
  EDIT_COMMIT_FAILED = 1,      // out of memory; the diagram is unchanged
  EDIT_COMMIT_LEFT_IN_BUFFER = 4,  // a program call's text left in the work buffer
  EDIT_COMMIT_UNCHANGED = 5,
};
// The edited `text` of `view`'s selection committed (the group open): unchanged on a single
// construct stores caret and anchor (columns not below 0) and answers 5; else
// `commit_edited_text` (0 done, 1 failed). With a text selection in the view the search
// state's text-confirmed flag is cleared whatever the result.
int commit_construct_text(ViewWindow* view, const char* text, TextPosition caret, TextPosition anchor);

// Joins the texts of first..last into `buffer` (kTextWorkBufferSize bytes) as the editors
// show them (`join_range_texts`); whether the joined text fits into 29988 characters. A
// longer one has been cut with an ellipsis and must not be edited as one: OK would write the
// cut text over the range.
bool join_edit_text(char* buffer, const Construct* first, const Construct* last);

// Split (split = true, at the view's text caret) or Join of the selection's joined texts; the
// running group is committed, or aborted when the text is empty or the commit failed.
// 1 when committed.
int split_or_join_text(WindowRef window, ViewWindow* view, bool split);

// --- Other editions' construct kinds ------------------------------------------------------------------
// Kinds 27 and 33: the options dialog (it accepts at once here) with an undo step holding the
// old record. 1 when the command is to be committed.
int edit_construct_options(WindowRef window, ViewWindow* view, Construct* construct);
// Kinds 69 and 70: the composition dialog gives no new list in this edition: 0.
int recompose_construct(WindowRef window, ViewWindow* view);

// --- Window placement arithmetic ---------------------------------------------------------------------
struct EditRect {
  int left, top, right, bottom;
};
// `window` moved onto `screen`: a top above the screen goes to its top, else a bottom below it
// comes up; then the same sideways; the size is kept.
EditRect rect_onto_screen(EditRect window, EditRect screen);
// A saved editor rectangle counts when left != right and top != bottom.
bool saved_editor_rect_valid(const EditRect& rect);

}  // namespace zent
