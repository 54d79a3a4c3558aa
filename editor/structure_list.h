// The Structure list without its window: the list types, the row texts of segments, classes
// and functions, the refill that keeps unchanged leading rows, finding the construct of a
// row, opening a row in a diagram window and printing the rows as a text list.
//
// The rows live in a `StructureRows` (the list box of dialog 601 on Win32, a vector in the
// tests). Printing goes through a `ListPrintEngine` that the printing code installs; until
// one is installed printing the rows does nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"  // WindowRef
#include "editor/view.h"

namespace zent {

// The list types of combo box 141; the chosen one is the setting `LevellistType`.
enum LevellistType : int {
  LEVELLIST_SEGMENTS = 0,
  LEVELLIST_CLASSES = 1,
  LEVELLIST_FUNCTIONS = 2,
};
// The types' texts are strings 100, 101, ... up to the first empty one, at most this many.
constexpr int kMaxLevellistTypes = 10;
constexpr unsigned kFirstLevellistTypeText = 100;

// A row holds at most 256 characters.
constexpr std::size_t kStructureRowLength = 256;
constexpr std::size_t kStructureRowSize = kStructureRowLength + 1;

// The kind a type lists: 1 classes (65), 2 functions (48), every other segments (14).
std::uint16_t levellist_kind(int type);
// The text of a type (string 100 + type) into `buffer`, cut at its '/' without Java mode
// ("Classes/Interfaces" becomes "Classes"). False when the type has no text.
bool levellist_type_text(int type, bool java_mode, char* buffer, std::size_t size);

// The row text of a listed construct into a buffer of kStructureRowSize bytes:
// a segment its dotted number, a blank and its title's first line ("Top" for the top
// segment); a class its keyword, a blank and its name; a function its name; both with the
// names of their enclosing classes in front ("A::B::m", "A::...::C::m"). A header without
// text shows its placeholder's "<...>" form; CR LF in a header becomes one blank. Returns
// the buffer.
char* format_structure_row(const Construct* c, char* buffer);

// The rows of the list.
class StructureRows {
 public:
  virtual ~StructureRows() = default;
  virtual int count() const = 0;
  // The text of row `index` into buffer (size bytes); "" for a row that does not exist.
  virtual void text(int index, char* buffer, std::size_t size) const = 0;
  // Deletes every row from `index` on.
  virtual void delete_from(int index) = 0;
  virtual void append(const char* text) = 0;
  // The highlighted row (-1: none), and setting it.
  virtual int current() const = 0;
  virtual void set_current(int index) = 0;
  // Redrawing of the list off (false) and on again during a refill.
  virtual void set_redraw(bool) {}
  // The number kept with a row (the Print dialog keeps its prefix's length there); 0 when
  // none was set.
  virtual std::intptr_t item_data(int) const { return 0; }
  virtual void set_item_data(int, std::intptr_t) {}
};

// What a refill found.
struct StructureRefill {
  bool changed = false;   // rows were deleted or appended
  int select_row = -1;    // the row of the shown segment or selected class/function; -1 none
  int counted = 0;        // constructs of the listed kind met
};

// Refills the rows for the diagram `root` (null: the list becomes empty) with the rows of
// `kind`, the highlighted row following `view` (may be null): for segments the one the view
// shows, for classes and functions the one selected or the nearest of that kind above the
// selection. Incremental: rows are only counted, not rebuilt. Unchanged leading rows stay;
// from the first row that differs everything is deleted and appended anew.
StructureRefill refill_structure_rows(StructureRows* rows, Construct* root, std::uint16_t kind,
                                      const ViewWindow* view, bool incremental);

// Writes the row of `segment` at `index` with `prefix` (null: none) in front of its text,
// cut to kStructureRowLength, and keeps the prefix's length as the row's item data: a row
// there with the same text stays; otherwise it and every row after it are replaced by the
// new one (beyond the end it is appended). True when rows were deleted or appended.
bool add_segment_list_row(StructureRows* rows, int index, const Construct* segment,
                          const char* prefix);

// The construct counted by a row: the index-th (0-based) of `kind` in the refill's walk
// order, segment skeletons made resident on the way. Null when there is none.
Construct* find_listed_construct(Construct* root, std::uint16_t kind, int index);

// Whether opening the row would change nothing: segments are listed and the row names the
// segment that `view` shows.
bool structure_row_is_shown(const char* row_text, std::uint16_t kind, const ViewWindow* view);

// Shows the row's segment in the current diagram window or, with `allow_new_window` and
// the keys captured at the command's start (`capture_modifier_keys`) and `SegInSepWnd`
// asking for it, in a new one; a class or function row also selects its construct. An
// in-place edit is ended first (nothing happens when it cannot end). While a Move waits for
// its place the change of segment is recorded as an undoable step of its group. 1 when
// shown.
int open_structure_list_item(WindowRef frame, const char* row_text, int row, std::uint16_t kind,
                             bool allow_new_window);

// --- Printing the rows ---------------------------------------------------------------------

// The list printer's calls, in the order the rows are printed. The printing code fills it;
// every call answers 1 for success and 0 for failure. Units are the printer's.
struct ListPrintEngine {
  // The page header for the next job: enabled with `header_template` (at most 255
  // characters), or none.
  void (*set_page_header)(bool enabled, const char* header_template) = nullptr;
  int (*begin_list_print)(WindowRef owner) = nullptr;
  // The page counter of the job (after the first page was started).
  void (*set_page_counter)(unsigned page) = nullptr;
  int (*print_list_title)(const char* text) = nullptr;
  int (*print_wrapped_text)(const char* text, int x, int hanging_indent) = nullptr;
  int (*list_new_line)() = nullptr;
  int (*end_list_print)() = nullptr;
  // The printed width of the text's first `length` characters.
  int (*text_width)(const char* text, std::size_t length) = nullptr;
  // The text area's left and right edges and the average character width.
  int (*text_left)() = nullptr;
  int (*text_right)() = nullptr;
  int (*average_char_width)() = nullptr;
};
// Installs the engine (a copy); a default record takes it out.
void set_list_print_engine(const ListPrintEngine& engine);
// Whether an engine with every call is installed.
bool list_print_engine_ready();

// Prints the rows as a list: nothing for an empty list or without an engine. The title is
// "Structure - " and the type's text (`type`, cut as in the combo box); each row wraps with a
// hanging indent (a segment row's up to and including its first blank, others 4 average
// character widths, never more than half the text width). The page header is strings 71
// and 72 when `with_header`. 1 when the job ran to its end.
int print_structure_list_rows(WindowRef owner, const StructureRows* rows, bool with_header,
                              unsigned start_page, int type);

}  // namespace zent
