// Printing diagrams without the platform: page arithmetic, the grid walk, save space, fitting,
// the walks over segments, the page counts and the stages of a job over PrintCalls.
#include "editor/print_job.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/document/document.h"
#include "core/formats/segment_bodies.h"
#include "core/model/pool.h"
#include "core/platform/message_box.h"
#include "core/platform/texts.h"
#include "editor/print_calls.h"
#include "editor/view.h"
#include "render/layout.h"
#include "render/output_device.h"

namespace zent {

// One record is shared by the job, the page walk and the counts. run_diagram_print_job resets the
// flags before it prints, print_segment_pages and visit_page update them page by page, and the
// drawing code finds the current page's origin here. A count writes its own fields into the same
// record, so it must not run in the middle of a job.
PrintJob print_job;
// Kept apart from print_job.cancelled: poll_abort and the wait at the end of a job turn this
// request into the cancelled flag, which then decides between ending the document and taking it
// back.
bool print_aborted = false;

namespace {

// Counts nested PrintJobRunning guards, so only the outermost one ending calls the hook.
int g_running = 0;
void (*g_end_hook)() = nullptr;
// True just while print_selected_area walks a selection with the list cut after its last
// construct; print_page then puts the cut in force before drawing.
bool g_printing_selection = false;
PrintJobPlatform g_platform;
// The status line's last count, shown again while a job holds the printer.
int g_status_across = 0;
int g_status_down = 0;

// Page origins after the first stay below this in both directions: walk_page_grid ends the row or
// column rather than step to it.
constexpr std::int32_t kOriginLimit = 32767;

bool printing() { return output_mode == OUTPUT_PRINTING; }

std::uint16_t max_depth() {
  // A stored 0 means unlimited as -1 does; compared unsigned, so -1 is never exceeded.
  const std::int16_t d = print_settings.PrtMaxDepth;
  // Example: -1 becomes 65535, so a level of 3 passes, while a stored 2 stops the walk at level 3.
  return d == 0 ? 0xFFFF : static_cast<std::uint16_t>(d);
}

// Ends the page being drawn: a page ended sets page emitted, a failure the error flag.
void end_current_page() {
  // Calls are set only for the length of a job, so this does nothing during a count.
  PrintCalls* calls = print_job.calls;
  if (!calls) return;
  if (!print_job.page_started) {
    // Nothing was drawn on it: there is no page to end.
    return;
  }
  const int r = calls->end_page();
  // Cleared whatever the result, so a page whose end failed is not ended a second time.
  print_job.page_started = false;
  if (r > 0) {
    print_job.page_emitted = true;
  } else {
    print_job.error = true;
    calls->report_error(r);
  }
}

// Calls the abort procedure; a cancel sets the cancelled flag. False when the job is to stop.
bool poll_abort() {
  PrintCalls* calls = print_job.calls;
  if (!calls) return true;
  // Both sources count as a cancel: the answer of the abort query and the flag raised elsewhere.
  if (calls->query_abort() <= 0 || print_aborted) {
    print_job.cancelled = true;
    return false;
  }
  return true;
}

// Carries one segment through the grid walk. The page number is advanced by visit_page, so after
// the walk it holds the number for the page that follows.
struct PageVisit {
  PrintPageDevice* device;
  Construct* segment;
  Construct* list;
  std::uint32_t page;
  std::int32_t height;  // the segment's height, for the used height of an open page
};

// One page of a segment while printing: its content drawn and the page ended unless it
// stays open for the next segment.
void print_page(PageVisit& v) {
  PrintCalls* calls = print_job.calls;
  v.device->show_page_status(v.segment, v.page);
  // With save space the page may already be started by an earlier segment; this content then goes
  // on the same sheet.
  if (!print_job.page_started) {
    const int r = calls ? calls->start_page() : 1;
    if (r <= 0) {
      print_job.error = true;
      if (calls) calls->report_error(r);
      return;
    }
    print_job.page_started = true;
  }
  // The cut must be in force while drawing, or constructs after the selection would be printed
  // too.
  if (g_printing_selection) cut_list_after(nullptr, true);
  v.device->draw_page(v.segment, v.list, v.page);
  // The poll comes after the content is drawn. On a cancel the page stays started but complete,
  // and run_diagram_print_job decides whether to end it or drop the document.
  if (!poll_abort()) return;
  // An open page waits for the next segment; print_segment_pages or the end of print_selected_area
  // ends it.
  if (print_job.page_open) return;
  end_current_page();
}

bool visit_page(const GridPage& page, void* context) {
  PageVisit& v = *static_cast<PageVisit*>(context);
  // The origin is stored before the page is drawn because draw_page is given only the page number,
  // not the position in the diagram.
  print_job.origin_x = page.origin_x;
  print_job.origin_y = page.origin_y;
  if (printing()) {
    print_page(v);
    // Example: with a header of 50 and a segment 300 high, an open page goes from 0 to 350 used,
    // and a second segment of 200 brings it to 600.
    if (print_job.page_open)
      print_job.used_height += print_job.page.header_height + v.height;
    else
      print_job.used_height = 0;
  }
  ++v.page;
  // Printing stops at the first failure or cancel; counting goes on.
  return !(printing() && (print_job.error || print_job.cancelled || print_aborted));
}

}  // namespace

// --- The guard ------------------------------------------------------------------------------

bool print_job_running() { return g_running > 0; }
PrintJobRunning::PrintJobRunning() { ++g_running; }
PrintJobRunning::~PrintJobRunning() {
  // In run_diagram_print_job the guard is the first local, so the hook runs last, after the
  // printer context is released and the job's fields are cleared.
  if (--g_running == 0 && g_end_hook) g_end_hook();
}
void set_print_job_end_hook(void (*hook)()) { g_end_hook = hook; }

// --- Platform -------------------------------------------------------------------------------

void set_print_job_platform(const PrintJobPlatform& platform) { g_platform = platform; }
const PrintJobPlatform& print_job_platform() { return g_platform; }

Extent PrintPageDevice::layout(Construct* segment, Construct* list) {
  return layout_for_printer(measurer(), segment, list);
}

int PrintPageDevice::check_extent(Construct* segment, Extent extent) {
  return check_worksheet_extent(segment, extent);
}

// --- Page arithmetic -----------------------------------------------------------------------

void set_print_job_page(Measurer* dc, bool page_header) {
  // The metrics are taken from the measurer's current font, so they are computed again after the
  // fitted font is selected or dropped.
  print_job.page = compute_page_metrics(dc, page_header);
}

PageOrigin centred_page_origin(Extent extent, std::int32_t page_width, std::int32_t usable_height,
                               bool centre_down) {
  PageOrigin o{0, 0};
  const std::int32_t w = extent.w, h = extent.h;
  // A negative origin starts the page left of the diagram, which moves the diagram towards the
  // middle: 600 wide on a page of 1000 gives -200. A diagram as wide as the page or wider keeps 0,
  // so its first page starts at its edge.
  if (w < page_width) o.x = (w - page_width) / 2;
  if (centre_down && h < usable_height) o.y = (h - usable_height) / 2;
  return o;
}

PageGrid walk_page_grid(const GridWalk& g, GridVisitor visit, void* context) {
  PageGrid result;
  // A step below one would never move the walk forward, so such a grid has no pages.
  if (g.step_x < 1 || g.step_y < 1) return result;
  // 64-bit sums: an origin near the limit plus a wide font must not wrap round.
  std::int64_t x = g.start.x;
  int column = 0;
  // A further column needs room for one character and the margin inside the diagram, so that no
  // page holds just a sliver of margin. With step 1000, character 20 and margin 10, a width of
  // 2500 gives origins 0, 1000 and 2000; a width of 2020 stops after 1000, because 2030 is beyond
  // it.
  while (x + g.char_width + g.margin_x <= g.w) {
    ++result.columns;
    std::int64_t y = g.start.y;
    int row = 0;
    // Rows start again at the same y in each column, so pages run down a column before going
    // across, and a walk that is not stopped has equally long columns.
    while (y + g.line_height + g.margin_y <= g.h) {
      GridPage page{column, row, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
      ++result.pages;
      // A stopped walk still counts the page it stopped on and its unfinished column.
      if (visit && !visit(page, context)) return result;
      ++row;
      if (y + g.step_y >= kOriginLimit) break;
      y += g.step_y;
    }
    ++column;
    if (x + g.step_x >= kOriginLimit) break;
    x += g.step_x;
  }
  return result;
}

SaveSpaceDecision decide_save_space(bool page_open, std::int32_t u, std::int32_t w, std::int32_t h,
                                    std::int32_t page_width, std::int32_t usable_height,
                                    std::int32_t header_height) {
  // Example with usable height 1000, header 50 and 300 already used: a height of 600 ends at 900,
  // below 950, and the page stays open; 680 ends at 980, which fits but leaves no room for another
  // header, so it is the last on the page; 720 ends at 1020 and needs a new page.
  const std::int64_t below = static_cast<std::int64_t>(u) + h;
  const bool fits_across = w <= page_width;
  if (below < usable_height - header_height && fits_across)
    return {SAVE_SPACE_BELOW, true, u > 0};
  if (page_open && u > 0 && below < usable_height && fits_across)
    return {SAVE_SPACE_LAST_ON_PAGE, false, true};
  // The new page is kept open only when the segment leaves room on it; a segment of several pages
  // is never kept open.
  return {SAVE_SPACE_NEW_PAGE, h < usable_height - header_height && fits_across, false};
}

std::int32_t next_fit_font_height(std::int32_t h, std::int32_t w_diagram, std::int32_t h_diagram,
                                  std::int32_t page_width, std::int32_t usable_height,
                                  int font_type, std::int32_t one_point_pixels,
                                  std::int32_t min_pixels) {
  // The work is done on the size without its sign, and the sign is put back at the end, since a
  // negative font height on Windows selects by character height rather than cell height.
  const std::int32_t ah = std::abs(h);
  // A diagram without width or height has nothing to scale by: no ratio limits it.
  double r = 1.0;
  bool have = false;
  if (w_diagram > 0) {
    r = static_cast<double>(page_width) / w_diagram;
    have = true;
  }
  if (h_diagram > 0) {
    const double rh = static_cast<double>(usable_height) / h_diagram;
    r = have ? std::min(r, rh) : rh;
  }
  if (r < 0) r = 0;
  // Example: height -40, diagram 2000 wide on a page of 1000 and no limit from the height: the
  // ratio is 0.5, 40 * 0.5 + 1 gives 21, and the result is -21.
  std::int64_t x = static_cast<std::int64_t>(std::trunc(ah * r + 1.0));
  // With bit 0 of the font type set, the size goes down by at least one point's pixels, otherwise
  // by at least one pixel.
  const std::int32_t step = (font_type & 1) ? std::max<std::int32_t>(one_point_pixels, 1) : 1;
  // The order of the bounds matters. First a real decrease is forced, even when rounding gives the
  // old size back; then the minimum raises the value; last it is held at the old size. A font
  // already at or below the minimum therefore comes back unchanged, which ends the caller's loop.
  if (x > ah - step) x = ah - step;
  if (x < min_pixels) x = min_pixels;
  if (x > ah) x = ah;
  if (x < 0) x = 0;
  return h < 0 ? -static_cast<std::int32_t>(x) : static_cast<std::int32_t>(x);
}

// Returns 1 when at least one smaller font was selected, even if the diagram is still larger than
// the page at the minimum size; it is then spread over several pages in that font.
int fit_font_to_page(PrintPageDevice* device, Construct* segment, Construct* list, Extent* extent) {
  if (!device || !extent) return 0;
  int shrunk = 0;
  std::int32_t height = device->printer_font_height();
  // The setting is in tenths of a point, and the division drops the fraction: 85 gives 8 points.
  const std::int32_t min_pixels = device->points_to_pixels(print_settings.PrtMinFontSize / 10);
  const std::int32_t one_point = device->points_to_pixels(1);
  while (extent->w > print_job.page.page_width || extent->h > print_job.page.usable_height) {
    const std::int32_t next =
        next_fit_font_height(height, extent->w, extent->h, print_job.page.page_width,
                             print_job.page.usable_height, device->printer_font_type(), one_point,
                             min_pixels);
    // Each turn must make the font strictly smaller, which is what guarantees that the loop ends.
    if (std::abs(next) >= std::abs(height)) break;
    height = next;
    if (!device->select_fitted_font(height)) break;
    shrunk = 1;
    // The order is needed: the page metrics and the font generation must belong to the new font
    // before the layout runs, or the loop would compare a stale extent with a stale page.
    set_print_job_page(device->measurer(), print_settings.PrtPageHeader != 0);
    bump_font_generation(DEVICE_PRINTER_FITTED);
    draw_metrics.bar_width[DEVICE_PRINTER_FITTED] = 0;
    *extent = device->layout(segment, list);
  }
  return shrunk;
}

Extent layout_for_printer(Measurer* dc, Construct* segment, Construct* list) {
  if (!segment || !list) return Extent{0, 0};
  // The layout sees the whole list; the cut of a printed selection goes back after it.
  const bool cut = list_cut_active();
  if (cut) cut_list_after(nullptr, false);
  layout_segment(dc, segment, list);
  // The cut is back before the heights are added up below, so a selection's extent ends with its
  // last construct.
  if (cut) cut_list_after(nullptr, true);
  const int d = output_device;
  SegmentInfo* info = segment_info(segment);
  if (!info || d < 0 || d >= DEVICE_COUNT) return Extent{0, 0};
  // For a whole segment the layout's own total serves; for a selection the extent is built from
  // the first construct's width, the sum of the heights and the margins on both sides.
  if (list == segment) return info->geometry[d].total;
  std::uint32_t h = 0;
  for (Construct* c = list; c; c = c->next) h += c->layout[d].extent.h;
  const Extent m = info->geometry[d].margins;
  // The sums are made in 32 bits and held at 65535 instead of wrapping: 65000 plus two margins of
  // 300 gives 65535, not 64, so an oversized selection still looks oversized.
  auto sat = [](std::uint32_t v) {
    return static_cast<std::uint16_t>(v > 0xFFFF ? 0xFFFF : v);
  };
  return Extent{sat(list->layout[d].extent.w + 2u * m.w), sat(h + 2u * m.h)};
}

bool printing_selection() { return g_printing_selection; }

// --- The walks -------------------------------------------------------------------------------

std::uint32_t print_segment_pages(PrintPageDevice* device, Construct* segment, Construct* list,
                                  std::uint32_t n) {
  // Returns the number for the page after this segment; without a device, segment or list the
  // number comes back unchanged.
  if (!device || !segment || !list) return n;
  // Fitting switches the output device, so the caller's is put back before returning.
  const OutputDevice saved_device = output_device;
  Extent e = device->layout(segment, list);

  // Fitting: a segment beyond the page gets a smaller copy of the printer font.
  bool fitted = false;
  bool loaded_here = false;
  // The status count is left out of fitting: it reports the pages the segment takes in the normal
  // printer font.
  if (print_settings.PrtFitIntoPage &&
      (output_mode == OUTPUT_PRINTING || output_mode == OUTPUT_COUNT_PAGES_DIALOG) &&
      (e.w > print_job.page.page_width || e.h > print_job.page.usable_height)) {
    output_device = DEVICE_PRINTER_FITTED;
    bool ok = true;
    // Fitting lays the segment out again at each size, which needs its body. A body loaded here is
    // discarded here; one that was already loaded is left alone.
    if (!(segment_flags(segment) & SEGMENT_BODY_LOADED)) {
      ok = load_segment_body(segment) != 0;
      loaded_here = ok;
    }
    fitted = ok && fit_font_to_page(device, segment, list, &e);
    if (!fitted) {
      output_device = DEVICE_PRINTER;
      device->drop_fitted_font();
    }
  }

  const std::int32_t W = e.w, H = e.h;
  const std::int32_t U = print_job.page.usable_height, Hd = print_job.page.header_height;
  const std::int32_t pw = print_job.page.page_width;

  // Sharing pages applies only while printing, so the counts treat each segment as starting on its
  // own page.
  if (print_settings.PrtSaveSpace && printing()) {
    const SaveSpaceDecision d =
        decide_save_space(print_job.page_open, print_job.used_height, W, H, pw, U, Hd);
    if (d.place == SAVE_SPACE_NEW_PAGE) {
      if (print_job.page_open) end_current_page();
      print_job.used_height = 0;
    }
    print_job.page_open = d.keep_open;
    // visit_page has already moved on from the shared page. If the first segment was page 5, n is
    // 6 here; it goes back to 5 for the second segment and the walk returns 6.
    if (d.same_number && n > 0) --n;
  } else {
    print_job.page_open = false;
    print_job.used_height = 0;
  }

  bool skip = false;
  if (printing() && !poll_abort()) skip = true;
  // Ending the previous open page just above may have failed, so the error is looked at before new
  // pages are started.
  if (printing() && print_job.error) skip = true;
  // A page without room, or a diagram beyond the worksheet, gives no grid. Nor does a font
  // wider or higher than the page: its step would be below one, and walking a grid of
  // one-pixel steps would give a page for each pixel.
  const TextMetrics tm = device->measurer() ? device->measurer()->text_metrics() : TextMetrics{};
  if (!skip && (U <= 0 || pw <= 0 || pw < tm.tmMaxCharWidth || U < tm.tmHeight)) skip = true;
  if (!skip && !device->check_extent(segment, e)) skip = true;

  if (skip) {
    // An entry of -1 by -1 marks a segment that has no page grid, as distinct from a real count.
    if (output_mode == OUTPUT_COUNT_PAGES_DIALOG) device->add_preview_entry(segment, -1, -1);
    if (output_mode == OUTPUT_COUNT_PAGES_STATUS) {
      print_job.pages_across = -1;
      print_job.pages_down = -1;
    }
  } else {
    // Segments that share a page are stacked from its top, so save space centres across only.
    const bool centre_down = !(print_settings.PrtSaveSpace && printing());
    Extent margins{0, 0};
    if (SegmentInfo* info = segment_info(segment)) {
      const int dv = output_device;
      if (dv >= 0 && dv < DEVICE_COUNT) margins = info->geometry[dv].margins;
    }
    GridWalk walk{W, H, centred_page_origin(e, pw, U, centre_down), print_job.page.step_x,
                  print_job.page.step_y, tm.tmMaxCharWidth, tm.tmHeight, margins.w, margins.h};
    PageVisit visit{device, segment, list, n, H};
    const PageGrid grid = walk_page_grid(walk, visit_page, &visit);
    n = visit.page;
    if (grid.columns > 0) {
      // The division is exact, since only printing stops a walk early and the result is used only
      // by the counts.
      const int down = grid.pages / grid.columns;
      if (output_mode == OUTPUT_COUNT_PAGES_DIALOG)
        device->add_preview_entry(segment, grid.columns, down);
      if (output_mode == OUTPUT_COUNT_PAGES_STATUS) {
        print_job.pages_across = grid.columns;
        print_job.pages_down = down;
      }
    }
  }

  if (fitted) {
    device->drop_fitted_font();
    // The metrics still belong to the fitted font; the next segment must start from those of the
    // normal one.
    set_print_job_page(device->measurer(), print_settings.PrtPageHeader != 0);
  }
  output_device = saved_device;
  if (loaded_here) discard_segment_body(segment);
  return n;
}

namespace {

// The walk below `print_lower_segments` with the segment level of `list` below the root
// carried down, so that no list looks back up the tree (which would walk back over every
// earlier sibling of each enclosing segment).
int print_lower_segments_at(PrintPageDevice* device, Construct* list, int levels,
                            std::uint32_t* page) {
  // Going too deep is no failure: 1 lets the walk go on with the other branches, and 0 is kept for
  // running out of memory, which stops everything.
  if (static_cast<unsigned>(levels) > max_depth()) return 1;
  for (Construct* c = list; c; c = c->next) {
    if (printing() && (print_aborted || print_job.error || print_job.cancelled)) return 1;
    if (c->kind == KIND_SEGMENT) {
      const std::uint8_t flags = segment_flags(c);
      SegmentInfo* info = segment_info(c);
      // A count can use a segment whose body is not loaded if its skeleton was laid out with the
      // present printer font, which saves loading it. Printing needs the body itself.
      const bool current_skeleton =
          !printing() && (flags & SEGMENT_SKELETON) && info &&
          output_device == DEVICE_PRINTER &&
          info->font_ids[DEVICE_PRINTER] == draw_metrics.font_generation[DEVICE_PRINTER];
      if ((flags & SEGMENT_BODY_LOADED) || current_skeleton) {
        *page = print_segment_pages(device, c, c, *page);
        if (!print_lower_segments_at(device, segment_body(c), levels + 1, page)) return 0;
      } else if (load_segment_body(c)) {
        *page = print_segment_pages(device, c, c, *page);
        const int r = print_lower_segments_at(device, segment_body(c), levels + 1, page);
        // The body goes only after the walk below it, because the nested segments belong to it,
        // and before the result is tested, so that it is released on failure too.
        discard_segment_body(c);
        if (!r) return 0;
      } else if (out_of_memory()) {
        return 0;
      }
      continue;
    }
    // Lists inside an ordinary construct are in the same segment, so the level does not rise.
    const int r = for_each_child_list(0, c, [&](Construct* child) {
      return print_lower_segments_at(device, child, levels, page);
    });
    if (r == 0) return 0;
  }
  return 1;
}

}  // namespace

int print_lower_segments(PrintPageDevice* device, Construct* list, Construct* root,
                         std::uint32_t* page) {
  if (!device || !list || !page) return 1;
  // The level is counted once here and then carried down by the recursion.
  return print_lower_segments_at(device, list, count_segment_levels(root, list), page);
}

int print_selected_area(PrintPageDevice* device) {
  ViewWindow* view = current_view;
  if (!device || !view || !view->shown_segment) return 0;
  Construct* shown = view->shown_segment;
  // The start page number counts only when a header is printed. The result is the number of pages,
  // not the last page number: starting at 5 and ending with n at 8 gives 3.
  const std::uint32_t start =
      print_settings.PrtPageHeader ? static_cast<std::uint32_t>(print_settings.PrtStartPageNum) : 1;
  std::uint32_t n = start;
  switch (print_settings.PrtArea) {
    case 3: {
      Construct* first = view->selection_first;
      Construct* last = view->selection_last;
      if (!first || !last) {
        // Nothing is selected: the segment is what there is to print.
        n = print_segment_pages(device, shown, shown, n);
        if (print_settings.PrtLowerSegments)
          print_lower_segments(device, segment_body(shown), shown, &n);
        break;
      }
      // The list is cut before the walk so that both the selection's own pages and the search for
      // lower segments stop at its last construct.
      cut_list_after(last, true);
      g_printing_selection = true;
      n = print_segment_pages(device, shown, first, n);
      if (print_settings.PrtLowerSegments) print_lower_segments(device, first, shown, &n);
      // The cut always goes back, whatever stopped the walk.
      g_printing_selection = false;
      cut_list_after(last, false);
      break;
    }
    case 4: {
      Construct* top = diagram_root();
      if (!top) top = shown;
      // The top is passed as the list as well, so a top segment is printed itself before those
      // below it. The lower segments setting is not asked here.
      print_lower_segments(device, top, top, &n);
      break;
    }
    default:
      n = print_segment_pages(device, shown, shown, n);
      if (print_settings.PrtLowerSegments)
        print_lower_segments(device, segment_body(shown), shown, &n);
      break;
  }
  // With save space the last page may still be waiting for a segment that will not come.
  if (printing() && print_job.page_open && print_job.used_height > 0) {
    print_job.page_open = false;
    end_current_page();
  }
  // The difference is unsigned, so an n below the start gives 0 instead of a huge number.
  return n >= start ? static_cast<int>(n - start) : 0;
}

// Wraps the caller's context in a device for one walk and closes the device afterwards. The output
// mode must already be set by the caller, as it decides whether this prints or counts.
int print_selected_area(void* dc) {
  if (!dc || !g_platform.device_for_dc) return 0;
  PrintPageDevice* device = g_platform.device_for_dc(dc);
  if (!device) return 0;
  set_print_job_page(device->measurer(), print_settings.PrtPageHeader != 0);
  const int pages = print_selected_area(device);
  if (g_platform.close_device) g_platform.close_device(device);
  return pages;
}

void count_pages_for_status(int* across, int* down) {
  int a = 0, d = 0;
  ViewWindow* view = current_view;
  if (print_job_running()) {
    // The job's context and page fields belong to it: the last count stays shown.
    a = g_status_across;
    d = g_status_down;
  } else if (view && view->shown_segment && segment_has_content(diagram_root())) {
    // -1 stays as the result when no calls, context or device can be had; 0 is for a view with
    // nothing to count.
    a = d = -1;
    PrintCalls* calls = g_platform.open_calls ? g_platform.open_calls() : nullptr;
    if (calls && calls->create_dc('I') > 0) {
      PrintPageDevice* device = g_platform.open_device ? g_platform.open_device(calls) : nullptr;
      if (device) {
        // The job context is a shared setting, so the present one is put back after the count.
        void* saved_job_dc = print_job_dc();
        set_print_job_dc(calls->dc());
        set_print_job_page(device->measurer(), print_settings.PrtPageHeader != 0);
        // Reset first, so that a walk without columns does not leave the numbers of an earlier
        // count.
        print_job.pages_across = print_job.pages_down = -1;
        {
          OutputScope scope(DEVICE_PRINTER, OUTPUT_COUNT_PAGES_STATUS);
          print_segment_pages(device, view->shown_segment, view->shown_segment, 1);
        }
        a = print_job.pages_across;
        d = print_job.pages_down;
        set_print_job_dc(saved_job_dc);
        if (g_platform.close_device) g_platform.close_device(device);
      }
      calls->release_dc();
    }
    if (calls && g_platform.close_calls) g_platform.close_calls(calls);
    // Remembered for the branch above, which shows them while a job runs.
    g_status_across = a;
    g_status_down = d;
  } else {
    g_status_across = g_status_down = 0;
  }
  if (across) *across = a;
  if (down) *down = d;
}

// --- The job -------------------------------------------------------------------------------

int run_diagram_print_job(PrintCalls* calls, const char* document, std::uint32_t delay_ms) {
  if (!calls) return 0;
  // The guard is taken before the context is created, so a status repaint during the job shows the
  // last count and leaves print_job alone.
  PrintJobRunning running;
  if (calls->create_dc('D') <= 0) return 0;
  PrintJob& job = print_job;
  job.calls = calls;
  // An earlier job may have left its flags set, and a leftover error or cancel would stop this one
  // at its first page.
  job.used_height = job.origin_x = job.origin_y = 0;
  job.page_emitted = job.error = job.cancelled = job.page_open = job.page_started = false;
  print_aborted = false;
  void* saved_job_dc = print_job_dc();
  set_print_job_dc(calls->dc());

  PrintPageDevice* device = g_platform.open_device ? g_platform.open_device(calls) : nullptr;
  int ended = 0;
  bool frame_off = false, dialog = false;
  if (device) {
    set_print_job_page(device->measurer(), print_settings.PrtPageHeader != 0);
    calls->enable_frame(false);
    frame_off = true;
    int r = calls->set_abort_proc();
    // The clock starts before the document does, so the time spent printing counts towards the
    // delay.
    std::uint32_t started = calls->tick_count();
    if (r > 0) r = calls->start_doc(document ? document : "");
    if (r <= 0) {
      message_box(IDS_MSG_UNABLE_TO_PRINT, BOX_TASK_MODAL | BOX_ICON_EXCLAMATION, 0);
    } else {
      dialog = calls->create_progress_dialog(1) > 0;
      // Without its dialog the job could not be cancelled: nothing is printed.
      if (!dialog) {
        // The document is already started, so the error flag is needed to have it taken back
        // below.
        job.error = true;
        message_box(IDS_MSG_UNABLE_TO_PRINT, BOX_TASK_MODAL | BOX_ICON_EXCLAMATION, 0);
      } else {
        OutputScope scope(DEVICE_PRINTER, OUTPUT_PRINTING);
        print_selected_area(device);
      }
      if (!job.error && !print_aborted && !job.cancelled) {
        // Some printers need the document held open a while; the dialog stays served.
        for (;;) {
          // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
          // gives 32.
          const std::uint32_t elapsed = calls->tick_count() - started;
          if (elapsed >= delay_ms || print_aborted) break;
          calls->wait_messages(delay_ms - elapsed);
          if (calls->query_abort() <= 0) print_aborted = true;
        }
      }
      if (print_aborted) job.cancelled = true;
      if (!job.error && job.cancelled && job.page_emitted && job.page_started) {
        // The cancel came after a page's content, with pages ended before it. No call drops
        // that one page (AbortDoc drops the ended pages with it, EndDoc over a started page
        // makes the driver end it anyway), so it is ended here, complete as it is drawn
        // before each poll, as the document's last page.
        end_current_page();
      }
      if (job.error || (job.cancelled && !job.page_emitted)) {
        // A failed call or a cancel before any page: the document is taken back.
        calls->abort_doc();
      } else {
        // A job cancelled after at least one page was ended also comes here: those pages are kept
        // and the result is 1.
        r = calls->end_doc();
        if (r > 0)
          ended = 1;
        else
          calls->report_error(r);
      }
    }
  }
  // The frame is enabled before the progress dialog goes: on Windows, closing a dialog whose owner
  // is still disabled lets another program's window become active.
  if (frame_off) calls->enable_frame(true);
  if (dialog) calls->destroy_progress_dialog();
  // The device works on the calls' context, so it is closed before that context is released.
  if (device && g_platform.close_device) g_platform.close_device(device);
  calls->release_dc();
  set_print_job_dc(saved_job_dc);
  // Without calls, poll_abort and end_current_page do nothing, so later counts cannot reach the
  // finished job.
  job.calls = nullptr;
  job.page_open = job.page_started = false;
  job.used_height = 0;
  return ended;
}

// Returns the list type to print, or -1 for none. Mode 3, for example, sets area 6 and returns 3;
// mode 6 sets area 6 and returns -1.
int apply_command_line_print_options(const BatchPrintRequest& request, PrintSettings* settings) {
  if (!settings || !request.batch_print) return -1;
  int list_type = -1;
  if (request.mode == 7 || request.mode == 8) {
    // Without a start line, modes 7 and 8 keep the area from the settings.
    if (request.has_start_line) {
      settings->PrtArea = 1;
      settings->PrtLowerSegments = 1;
    }
  } else {
    settings->PrtArea = 6;
    if (request.mode != 6) list_type = request.mode;
  }
  // Area 3 prints a selection; mode 7 replaces it with area 4, the diagram from its root.
  if (settings->PrtArea == 3 && request.mode == 7) settings->PrtArea = 4;
  return list_type;
}

// --- Texts ----------------------------------------------------------------------------------

const char* document_path() {
  return current_file && current_file->path[0] ? current_file->path : nullptr;
}

// Returns a pointer into the path, so it lives no longer than the path. "C:plan" gives "plan", and
// a path ending in a backslash gives an empty name.
const char* path_file_name(const char* path) {
  if (!path) return "";
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == ':' || *p == '\\') name = p + 1;
  return name;
}

// Replaces the first occurrence only and reports true even when the result had to be cut; a null
// value removes the token.
bool replace_token_bounded(char* text, std::size_t size, const char* token, const char* value) {
  if (!text || size == 0 || !token || !*token) return false;
  // The buffer must really have `size` bytes: its last one is set to zero first, so the search
  // cannot run past the end.
  text[size - 1] = '\0';
  char* at = std::strstr(text, token);
  if (!at) return false;
  const std::size_t head = static_cast<std::size_t>(at - text);
  const std::size_t token_len = std::strlen(token);
  const std::string rest(at + token_len);
  // The result is built apart from the buffer, because a longer value would overwrite the rest
  // before it is moved.
  std::string out(text, head);
  out += value ? value : "";
  out += rest;
  // Example: "ab%1cd" in 8 bytes with "12345" for "%1" would be "ab12345cd" and is cut to the 7
  // characters "ab12345".
  const std::size_t n = std::min(out.size(), size - 1);
  std::memcpy(text, out.data(), n);
  text[n] = '\0';
  return true;
}

HeaderLineChoice choose_header_line(std::int32_t width, std::int32_t title, std::int32_t date,
                                    std::int32_t page) {
  // Example for a width of 1000: title 600, date 300 and page 200 make 1100, so the date is
  // dropped and 800 fits. The page number alone is the last choice, even if it is wider than the
  // line.
  const std::int64_t all = static_cast<std::int64_t>(title) + date + page;
  if (all <= width) return HEADER_TITLE_DATE_PAGE;
  if (static_cast<std::int64_t>(title) + page <= width) return HEADER_TITLE_PAGE;
  return HEADER_PAGE_ONLY;
}

// A line without a backslash is returned whole; null gives an empty text, so the result can be
// used without a test.
const char* header_line_tail(const char* line) {
  if (!line) return "";
  const char* slash = std::strrchr(line, '\\');
  return slash ? slash + 1 : line;
}

}  // namespace zent
