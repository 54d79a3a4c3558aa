// Printing diagrams: the print job's record, the page grid of a segment, centring, save space,
// fitting a segment into a page, the page header's choice of texts, the page counts of the
// Print dialog and the status line, and the job's stages from opening the printer to ending
// the document.
//
// Everything here is portable. The spooler calls go through `PrintCalls` (editor/print_calls.h)
// and the drawing on the printer's context through a `PrintPageDevice`; the Win32 build makes
// both over GDI (editor/print_job_win.cpp) and installs them with `set_print_job_platform`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/model/construct.h"
#include "core/settings/settings.h"  // PrintSettings: PrtArea ... PrtSaveSpace
#include "render/measurer.h"
#include "render/page_metrics.h"

namespace zent {

class PrintCalls;

// The state of the running print job or page count. The user's choices (`PrtArea`,
// `PrtLowerSegments`, `PrtMaxDepth`, `PrtPageHeader`, `PrtStartPageNum`, `PrtFitIntoPage`,
// `PrtMinFontSize`, `PrtPreviewList`, `PrtSaveSpace`) are the program's `print_settings`.
struct PrintJob {
  PageMetrics page;                   // the page of the job's or count's printer and font
  std::int32_t pages_across = 0;      // the status line's count; -1 when not countable
  std::int32_t pages_down = 0;
  bool page_emitted = false;          // a page was ended successfully
  bool error = false;                 // a spooler call failed
  bool cancelled = false;             // the user cancelled
  char print_date[81] = {};           // date and time of the job in the user's short format
  bool page_open = false;             // the last page stays open for the next segment
  bool page_started = false;          // StartPage was called for the page being drawn
  std::int32_t used_height = 0;       // where the next segment goes on an open page
  std::int32_t origin_x = 0;          // diagram point at the top-left corner of the page
  std::int32_t origin_y = 0;
  PrintCalls* calls = nullptr;        // the running job's spooler calls (null while counting)
};

extern PrintJob print_job;

// Set by the progress dialog's Cancel; read by the abort procedure and every loop of a job.
extern bool print_aborted;

// --- The job-running guard -----------------------------------------------------------------

// True while any print job (diagram or list) runs. The abort procedure pumps the message
// queue during a job; what that pump could start on the job's context or tree (the status
// line's page count, the Page preview, commands, add-in requests) checks this first and
// waits for the job's end instead.
bool print_job_running();

// Called once the last running job has ended (null: nothing). The frame uses it to take up
// what it held back while the job ran: a changed printer, add-in and batch requests.
void set_print_job_end_hook(void (*hook)());

// Marks a job as running for its lifetime; nests. The end hook runs when the outermost ends.
class PrintJobRunning {
 public:
  PrintJobRunning();
  ~PrintJobRunning();
  PrintJobRunning(const PrintJobRunning&) = delete;
  PrintJobRunning& operator=(const PrintJobRunning&) = delete;
};

// --- What the page walk draws and measures with ------------------------------------------

// The printer's context as the page walk uses it. The Win32 side implements it over the
// job's HDC; the tests over a fixed-pitch stand-in.
class PrintPageDevice {
 public:
  virtual ~PrintPageDevice() = default;
  // The context as a measuring device (its resolution and the font selected in it).
  virtual Measurer* measurer() = 0;
  // The segment (or the list from `list` on) laid out on the printer device; its extent
  // with the segment margins.
  virtual Extent layout(Construct* segment, Construct* list);
  // Height (LOGFONT lfHeight, signed) of the printer font and its type bits (bit 0 raster).
  virtual std::int32_t printer_font_height() = 0;
  virtual int printer_font_type() = 0;
  // Pixels of `points` points on the device vertically.
  virtual std::int32_t points_to_pixels(std::int32_t points) = 0;
  // Makes and selects a copy of the printer font with height `height` for the fitted
  // device (dropping an earlier fitted font, never the printer font); false when no
  // installed font matches or it cannot be made.
  virtual bool select_fitted_font(std::int32_t height) = 0;
  // Selects the printer font again and deletes a fitted font.
  virtual void drop_fitted_font() = 0;
  // Draws one page: the page mapping for the page origin and used height of `print_job`,
  // the diagram clipped off the header and bottom strips, both strips white, the header.
  virtual void draw_page(Construct* segment, Construct* list, std::uint32_t page) = 0;
  // The status line's text while page `page` of `segment` prints (10112).
  virtual void show_page_status(Construct* segment, std::uint32_t page) { (void)segment; (void)page; }
  // Enters a counted segment into the Print dialog's preview list (-1, -1: not countable).
  virtual void add_preview_entry(Construct* segment, int across, int down) {
    (void)segment; (void)across; (void)down;
  }
  // 1 when the extent fits the worksheet, else reported (20057 while printing) and 0.
  virtual int check_extent(Construct* segment, Extent extent);
};

// What the printing routines need from the program: installed by the Win32 start-up, by
// the tests with their stand-ins. A missing member: that part is not available (no printer).
struct PrintJobPlatform {
  // Spooler calls for a job or count (create_dc not yet called); null: no printer.
  PrintCalls* (*open_calls)() = nullptr;
  void (*close_calls)(PrintCalls* calls) = nullptr;
  // A page device over the context of `calls` (after create_dc); null on failure.
  PrintPageDevice* (*open_device)(PrintCalls* calls) = nullptr;
  PrintPageDevice* (*device_for_dc)(void* dc) = nullptr;  // over a context made elsewhere
  void (*close_device)(PrintPageDevice* device) = nullptr;
};
void set_print_job_platform(const PrintJobPlatform& platform);
const PrintJobPlatform& print_job_platform();

// --- Page arithmetic ----------------------------------------------------------------------

// Fills the page fields of `print_job` (page width, usable height, steps, header, bottom
// strip) from the device's resolution and font, with or without page headers.
void set_print_job_page(Measurer* dc, bool page_header);

// Where a diagram of `extent` goes on a page: the page origin that centres a diagram
// smaller than the page; only across when `centre_down` is off.
struct PageOrigin {
  std::int32_t x;
  std::int32_t y;
};
PageOrigin centred_page_origin(Extent extent, std::int32_t page_width, std::int32_t usable_height,
                               bool centre_down);

// One page of a segment's grid: its column and row and the page origin.
struct GridPage {
  int column;
  int row;
  std::int32_t origin_x;
  std::int32_t origin_y;
};
// The grid of pages over a diagram of (w, h) from `start`: in columns from left to right,
// pages from top to bottom within a column. A column starts while its origin + `char_width`
// + `margin_x` ≤ w, a page while its origin + `line_height` + `margin_y` ≤ h. The walk ends
// when a step is below 1 or the origin cannot advance below 32767, or when `visit` (may be
// null) returns false. `columns` and `pages` count what was visited.
struct PageGrid {
  int columns = 0;
  int pages = 0;
};
struct GridWalk {
  std::int32_t w, h;
  PageOrigin start;
  std::int32_t step_x, step_y;
  std::int32_t char_width, line_height;
  std::int32_t margin_x, margin_y;
};
using GridVisitor = bool (*)(const GridPage& page, void* context);
PageGrid walk_page_grid(const GridWalk& walk, GridVisitor visit, void* context);

// The extent of `segment` (list head `list`: the segment, or the first construct of a
// selection whose list is cut after its last) laid out on the current printer device
// with `dc`: the segment's total, or the first construct's width and the list's summed
// heights, plus the segment margins.
Extent layout_for_printer(Measurer* dc, Construct* segment, Construct* list);
// True while a selected area is printed (its list cut is applied for each page).
bool printing_selection();

// Where a segment of height `h` and width `w` goes with save space: on the open page below
// what is there, on it without room for a repeated header (closing it after), or on a new
// page that may stay open for the next segment.
enum SaveSpacePlace : int {
  SAVE_SPACE_BELOW = 0,        // stays open, shares the page number when something is there
  SAVE_SPACE_LAST_ON_PAGE = 1, // goes on this page, the page is closed after it
  SAVE_SPACE_NEW_PAGE = 2,     // the open page (if any) is ended first
};
struct SaveSpaceDecision {
  SaveSpacePlace place;
  bool keep_open;    // the page stays open after this segment
  bool same_number;  // the segment shares the page number of the one before (n - 1)
};
SaveSpaceDecision decide_save_space(bool page_open, std::int32_t used_height, std::int32_t w,
                                    std::int32_t h, std::int32_t page_width,
                                    std::int32_t usable_height, std::int32_t header_height);

// The next font height when fitting a segment of (w, h) into the page (signed like h):
// scaled by the smaller of the page's ratios, at least one point (raster fonts, `font_type`
// bit 0) or one pixel smaller, not below `min_pixels`, not above |h|.
std::int32_t next_fit_font_height(std::int32_t h, std::int32_t w_diagram, std::int32_t h_diagram,
                                  std::int32_t page_width, std::int32_t usable_height,
                                  int font_type, std::int32_t one_point_pixels,
                                  std::int32_t min_pixels);

// Shrinks the font of a segment that exceeds the page until it fits or cannot shrink;
// `extent` in and out. 1 when the font was shrunk.
int fit_font_to_page(PrintPageDevice* device, Construct* segment, Construct* list, Extent* extent);

// --- The walks -------------------------------------------------------------------------------

// Prints (or counts, by `output_mode`) the pages of one segment from page number `page` on;
// the next page number. `list` is the segment itself or the first construct of a selection.
std::uint32_t print_segment_pages(PrintPageDevice* device, Construct* segment, Construct* list,
                                  std::uint32_t page);

// Prints each segment of `list` and those below it, down to `PrtMaxDepth` levels below
// `root`, page numbers going on from `*page`; 0 when memory ran out loading a body, else 1.
int print_lower_segments(PrintPageDevice* device, Construct* list, Construct* root,
                         std::uint32_t* page);

// Prints (or counts) the area of `PrtArea` of the current diagram window on `device`; the
// number of pages. The context-taking form makes its device with the platform's
// `device_for_dc` (the Print dialog counts on an information context).
int print_selected_area(PrintPageDevice* device);
int print_selected_area(void* dc);

// The pages across and down of the current segment for the status line: (-1, -1) when they
// cannot be counted (no printer, a segment beyond the worksheet), (0, 0) without a diagram
// window, segment or content, or while a job runs.
void count_pages_for_status(int* across, int* down);

// --- The job -------------------------------------------------------------------------------

// Runs a diagram job: opens the context, prints the area, ends or abandons the document and
// undoes every stage that was reached, whatever failed. `document` is the StartDoc name,
// `delay_ms` how long the document is held open after its last page (PrintDelay). 1 when the
// document was ended.
int run_diagram_print_job(PrintCalls* calls, const char* document, std::uint32_t delay_ms);

// Adapts the print settings to a batch print of `mode` (`print_structure_mode`): returns the
// structure list type to use, or -1 to keep it.
struct BatchPrintRequest {
  bool batch_print = false;
  int mode = 0;               // print_structure_mode
  bool has_start_line = false;
};
int apply_command_line_print_options(const BatchPrintRequest& request, PrintSettings* settings);

// --- Texts --------------------------------------------------------------------------------

// The part of `path` after its last ':' and last '\'; "" for null.
const char* path_file_name(const char* path);

// The open document's path; null while the document is untitled (or none is open).
const char* document_path();

// `text` (at most `size` - 1 characters kept) with the first `token` replaced by `value`,
// cut to fit; false when the token is not there.
bool replace_token_bounded(char* text, std::size_t size, const char* token, const char* value);

// Which texts of the header's first line fit into `width`.
enum HeaderLineChoice : int {
  HEADER_TITLE_DATE_PAGE = 0,  // title left, date and page text right
  HEADER_TITLE_PAGE = 1,       // title left, page text right
  HEADER_PAGE_ONLY = 2,        // page text right
};
HeaderLineChoice choose_header_line(std::int32_t width, std::int32_t title, std::int32_t date,
                                    std::int32_t page);
// The second line's text when it is wider than the page: the part after the last '\'
// (the whole text without one).
const char* header_line_tail(const char* line);

}  // namespace zent
