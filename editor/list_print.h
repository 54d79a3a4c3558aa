// The list printer: prints a list of text entries (the Structure list's rows) as a print job
// of its own, with a bold underlined title, entries wrapped at the right margin with a
// hanging indent, lazily started pages and a page header made from a template; and
// `format_intl_date_time`, the user's short-date and time format for print dates and file
// time stamps.
//
// The engine is portable: the spooler and device-context calls go through `PrintCalls`
// (editor/print_calls.h) and the drawing on the printer's context through a
// `ListPrintSurface`, both set with `set_list_print_backend`. The Win32 side
// (editor/list_print_win.h) gives the GDI ones and installs the engine into the Structure
// list (`set_list_print_engine`) at start-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/platform/message_box.h"  // WindowRef
#include "core/settings/font_spec.h"    // LogFont16

namespace zent {

class PrintCalls;

// --- Dates and times --------------------------------------------------------------------

// Flags of format_intl_date_time.
constexpr int kIntlTime = 1;
constexpr int kIntlDate = 2;
// Smaller buffers get an empty text.
constexpr std::size_t kIntlDateTimeMinSize = 30;
// The longest `sShortDate` and `sTime` read from WIN.INI [intl].
constexpr std::size_t kShortDatePatternLength = 18;
constexpr std::size_t kTimeSeparatorLength = 3;

// Local calendar fields as the formatter uses them (struct tm's meaning: years since 1900,
// months 0-11).
struct IntlDateFields {
  int year_since_1900 = 0;
  int month0 = 0;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Formats `time` (seconds since 1970, UTC; converted to local time) into `out` (size
// bytes): with kIntlDate the WIN.INI [intl] `sShortDate` pattern with its day, month and
// year filled in, with kIntlTime hours, minutes and seconds separated by `sTime` (":" when
// empty), a blank between both. A buffer below kIntlDateTimeMinSize becomes empty; a text
// that would not fit is cut, never written past `size`. Returns out.
char* format_intl_date_time(int flags, std::size_t size, char* out, std::uint32_t time);
// The same from given fields and patterns (pattern cut to kShortDatePatternLength,
// separator to kTimeSeparatorLength). The first run of "d" becomes the day ("%02d"), of "M"
// the month, and "yy" or "yyyy" (five or more cut to four) the four-digit year; a year of
// one or three "y" stays as it is. Other characters stay.
char* format_intl_fields(int flags, std::size_t size, char* out, const IntlDateFields& when,
                         const char* short_date, const char* time_separator);

// --- Template texts ----------------------------------------------------------------------

// The first place at which `token` occurs in `text`, compared without regard to case over
// exactly the token's length (never past the end of the text); null when it does not occur
// or either is null or empty.
const char* find_text_ci(const char* text, const char* token);
// Replaces every occurrence of `token` (any case) in `text` (a buffer of `size` bytes) by
// `value`; a value that would make the text reach `size` is left out there (the token just
// disappears). Returns the number of tokens replaced.
int replace_text_ci(char* text, const char* token, const char* value, std::size_t size);
// The same with the token loaded from the string table.
int replace_placeholder(char* text, unsigned token_id, const char* value, std::size_t size);
// Copies `template_text` into out (at most size - 1 characters) and replaces the
// placeholders of version, program, file name, path, save date and time (empty) and the
// print date and time of the running request (the current time when none runs).
void expand_print_placeholders(char* out, std::size_t size, const char* template_text);

// Where a header line's parts go: the left part (before the first "%->%", any case) at the
// text left edge, clipped at the right edge; the right part right-aligned but not left of
// where the left part ended. Filled by split_header_line.
struct HeaderLineParts {
  std::string left;
  std::string right;  // empty: nothing right-aligned
};
// The page number put in for "%##%", then the split at "%->%" (the line cut to 255
// characters first).
HeaderLineParts split_header_line(const char* template_text, unsigned page);

// --- Wrapping ----------------------------------------------------------------------------

// Printed width of the first n characters of a text.
using TextWidthFunction = int (*)(const char* text, std::size_t n, void* data);
// How many of the first n characters of `text` go on a line of width `w1`, when a line of
// its own would be `w2` wide: whole words while they fit (the blanks behind the last one
// stay on the line); a word that does not fit even on a line of its own, or a line that
// fits no word and begins with one, is broken so that the line is filled (at least one
// character). `extent` receives the printed width of the count. 0 for n = 0.
std::size_t wrap_text_to_width(const char* text, std::size_t n, int w1, int w2, int* extent,
                               TextWidthFunction width, void* data);

// --- The printer's surface ---------------------------------------------------------------

// The printer's resolution and borders (GetDeviceCaps HORZRES, VERTRES, HORZSIZE,
// VERTSIZE, PHYSICALOFFSETX/Y, PHYSICALWIDTH/HEIGHT).
struct ListPageGeometry {
  int horzres = 0, vertres = 0;
  int horzsize_mm = 0, vertsize_mm = 0;
  int offset_x = 0, offset_y = 0;
  int physical_width = 0, physical_height = 0;
};

// Metrics of the selected font.
struct ListFontMetrics {
  int height = 0;            // tmHeight
  int external_leading = 0;  // tmExternalLeading
  int average_width = 0;     // tmAveCharWidth
};

// Font indexes of the list printer.
constexpr int kListFontNormal = 0;
constexpr int kListFontTitle = 1;  // bold underlined
constexpr int kListFontBold = 2;

// What the list printer draws with on the printer's context (made by PrintCalls::create_dc).
class ListPrintSurface {
 public:
  virtual ~ListPrintSurface() = default;
  virtual ListPageGeometry geometry() = 0;
  // Makes fonts 0-2: 0 the printer font (or a default font), 1 and 2 bold copies of its
  // LOGFONT. The printer font itself stays as it is.
  virtual void create_fonts() = 0;
  // Deletes the fonts made by create_fonts (never the shared printer font).
  virtual void delete_fonts() = 0;
  virtual bool has_font(int index) = 0;
  virtual void select_font(int index) = 0;
  virtual ListFontMetrics font_metrics() = 0;
  // Whether the printer font is an OEM font (texts are converted for the call).
  virtual bool oem_font() = 0;
  virtual int text_width(const char* text, std::size_t n) = 0;
  // Draws n characters at (x, y); clipped to (x, y, right, bottom) when `clipped`.
  virtual void text_out(int x, int y, int right, int bottom, const char* text, std::size_t n,
                        bool clipped) = 0;
  // A black rule from left to right at y, `thickness` device units thick.
  virtual void rule(int left, int right, int y, int thickness) = 0;
  // MM_TEXT, origins (0, 0), the current font selected, text alignment left top.
  virtual void reset_dc(int font_index) = 0;
  // The status line's text while the job runs.
  virtual void show_status(const char* text) = 0;
  // The arrow cursor.
  virtual void arrow_cursor() {}
  // The clock of the request: seconds since 1970.
  virtual std::uint32_t now();
  // "Out of memory. Job cancelled." (20066).
  virtual void report_out_of_memory(WindowRef owner);
};

// Sets the calls and the surface every list print uses (null: printing fails at once).
void set_list_print_backend(PrintCalls* calls, ListPrintSurface* surface);

// The LOGFONTs of the bold fonts, made from a copy of the base (the printer font's, or an
// all-zero one), which stays as it is: weight 700, or 900 when it is already 700 or more;
// the title's is also underlined.
void list_bold_logfonts(const LogFont16& base, LogFont16* bold, LogFont16* title);

// --- The engine --------------------------------------------------------------------------

// Margins in tenths of a millimetre from the paper edges (with header or footer / without).
constexpr int kListMarginTopPlain = 150, kListMarginTopHeader = 125;
constexpr int kListMarginBottomPlain = 170, kListMarginBottomFooter = 125;
constexpr int kListMarginLeft = 200, kListMarginRight = 150;
constexpr int kListHeaderBand = 60, kListFooterBand = 40;
constexpr int kListRuleThickness = 3, kListRuleDistance = 10;
constexpr std::size_t kListTemplateSize = 256;

// How far a job was set up; the clean-up undoes exactly that.
enum ListPrintStage : int {
  LIST_STAGE_NONE = 0,
  LIST_STAGE_DC = 1,          // printer DC created
  LIST_STAGE_FONTS = 2,       // fonts, metrics and margins done
  LIST_STAGE_DIALOG = 3,      // progress dialog and abort procedure set
  LIST_STAGE_DOCUMENT = 4,    // document started
  LIST_STAGE_FRAME_OFF = 5,   // frame and tool windows disabled
};

// One print run (global `list_print_request` while it exists).
struct ListPrintRequest {
  WindowRef owner = nullptr;
  std::uint32_t print_time = 0;  // value of the print date and time placeholders
};

// The job's device side (from start_list_print_job to end_list_print_job).
struct ListPrintDevice {
  int saved_dc = 0;
  bool error = false;       // a spooler call failed: no further page is ended, the job is aborted
  bool page_empty = false;  // the page has no output yet, so no StartPage either
  int stage = LIST_STAGE_NONE;
  std::uint32_t start_tick = 0;  // tick count before the document was started
};

// The list printer (global `list_printer` from begin_list_print to end_list_print).
struct ListPrinter {
  int x = 0, y = 0;                                  // print position (device units)
  int left = 0, top = 0, right = 0, bottom = 0;      // printable area minus the margins
  int text_left = 0, text_top = 0, text_right = 0, text_bottom = 0;  // area for list lines
  int line_height = 0;
  int external_leading = 0;
  int average_char_width = 0;
  int current_font = kListFontNormal;
  char header_template[kListTemplateSize] = {};
  char footer_template[kListTemplateSize] = {};
  bool has_header = false;
  bool has_footer = false;
  unsigned page_counter = 0;  // number of the current page; printed for %##%
  ListPrintDevice* device = nullptr;
  WindowRef owner = nullptr;
};

extern ListPrintRequest* list_print_request;
extern ListPrinter* list_printer;

// The header of the next run: `list_header_template` (at most 255 characters) when
// `list_header_enabled`.
extern bool list_header_enabled;
extern char list_header_template[kListTemplateSize];

// For callers, in this order. Each answers 1 for success, 0 for failure.
// Creates the request and opens the printer (job set up, first page started).
int begin_list_print(WindowRef owner);
// The text in the bold underlined font at the text left edge, wrapped, then a new line.
int print_list_title(const char* text);
// CR LF separated lines from x (or the current position when right of it), wrapped at the
// text right edge; continuation portions start at x + hanging_indent.
int print_wrapped_text(const char* text, int x, int hanging_indent);
int list_new_line();
int list_new_page();
// Printed width of the first n characters on the printer's context (0 without a job).
int list_text_width(const char* text, std::size_t n);
// Finishes the last page, ends the job (or aborts it after an error or Cancel), frees all.
// 1 only when the document was ended; 0 after a failure or Cancel.
int end_list_print();

// Internal steps, callable for tests.
int open_list_printer(WindowRef owner, const char* header, const char* footer);
int close_list_printer();
int start_list_print_job();
// Undoes the set-up from its highest stage; 1 when the document was ended (EndDoc).
int end_list_print_job();
int start_list_page();
int finish_list_page();
void print_list_header_footer();
void print_header_line(const char* template_text);
// Flags of print_list_text.
constexpr int kListTextMove = 1;  // the position moves behind the text
constexpr int kListTextClip = 2;  // clipped at `right` (and the move limited to it)
int print_list_text(const char* text, int x, int right, int flags);
void set_list_position(int x, int y);
int select_list_font(int index, int* previous);
void reset_list_dc();
// Tenths of a millimetre to device units on a page of the given geometry.
void tenths_mm_to_device(const ListPageGeometry& page, int y, int x, int* out_x, int* out_y);
// Enables or disables the frame and the tool windows.
void enable_frame_windows(bool enable);

// The Structure list's calls (editor/structure_list.h) over this engine.
struct ListPrintEngine;
void fill_list_print_engine(ListPrintEngine* engine);

// The StartDoc name: string 378 with the program name and the document's path (or
// "(Untitled)").
std::string list_document_name();

}  // namespace zent
