// Page arithmetic of a printout: the size of a page, the overlap of neighbouring pages and
// the page boundaries drawn over a diagram, and the device context of the running print job.
//
// Printing, the page counts and the Page preview all work from the same numbers: the
// printer's resolution and the metrics of the printer font selected into its context.
#pragma once

#include <cstdint>
#include <vector>

#include "render/measurer.h"

namespace zent {

struct PageMetrics {
  std::int32_t page_width = 0;     // HORZRES
  std::int32_t usable_height = 0;  // VERTRES less the bottom strip and the header
  std::int32_t step_x = 1;         // distance between the left edges of neighbouring pages
  std::int32_t step_y = 1;         // distance between their top edges
  std::int32_t header_height = 0;  // three text lines when page headers are printed, else 0
  std::int32_t bottom_strip = 0;   // unprinted strip at the bottom of a page: 2 mm
};

// The page of a printer with `horzres` x `vertres` pixels on `vertsize` millimetres, printed
// with a font of `font`'s metrics. Pages overlap by one widest character across and one
// text line down; a step never falls below 1, so walking the page grid always advances, and
// a device that reports no height in millimetres gets no bottom strip.
PageMetrics compute_page_metrics(const TextMetrics& font, std::int32_t horzres,
                                 std::int32_t vertres, std::int32_t vertsize, bool page_header);
// The same from a device: its resolution and the metrics of the font selected into it.
// All zero (steps 1) for a null device.
PageMetrics compute_page_metrics(Measurer* dc, bool page_header);

// Where the page boundaries of one direction lie within `visible` diagram units: the first
// at `first` (always, even when it lies outside), then every `step` while below `visible`.
std::vector<std::int32_t> page_grid_lines(std::int32_t first, std::int32_t step,
                                          std::int32_t visible);

// The device context (an HDC) that the running print job, or a Page preview pass, measures
// and draws on; null while none runs. Layout measures the printer's texts on it.
void* print_job_dc();
void set_print_job_dc(void* dc);

}  // namespace zent
