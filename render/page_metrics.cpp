// Page arithmetic of a printout and the print job's device context.
#include "render/page_metrics.h"

#include <algorithm>

namespace zent {

namespace {

void* job_dc = nullptr;

}  // namespace

PageMetrics compute_page_metrics(const TextMetrics& font, std::int32_t horzres,
                                 std::int32_t vertres, std::int32_t vertsize, bool page_header) {
  PageMetrics m;
  m.page_width = std::max<std::int32_t>(horzres, 0);
  m.usable_height = std::max<std::int32_t>(vertres, 0);
  // Pixels per millimetre first, as whole pixels, then two millimetres of them.
  m.bottom_strip = vertsize > 0 ? (m.usable_height / vertsize) * 2 : 0;
  m.usable_height -= m.bottom_strip;
  m.header_height = page_header ? 3 * font.tmHeight : 0;
  m.usable_height -= m.header_height;
  // A font as wide or as high as the page would give no step, and the grid would never end.
  m.step_x = std::max<std::int32_t>(m.page_width - font.tmMaxCharWidth + 1, 1);
  m.step_y = std::max<std::int32_t>(m.usable_height - font.tmHeight + 1, 1);
  return m;
}

PageMetrics compute_page_metrics(Measurer* dc, bool page_header) {
  if (!dc) return PageMetrics();
  return compute_page_metrics(dc->text_metrics(), dc->device_caps(DEVCAP_HORZRES),
                              dc->device_caps(DEVCAP_VERTRES), dc->device_caps(DEVCAP_VERTSIZE),
                              page_header);
}

std::vector<std::int32_t> page_grid_lines(std::int32_t first, std::int32_t step,
                                          std::int32_t visible) {
  std::vector<std::int32_t> lines{first};
  if (step < 1) step = 1;
  // 64-bit so that a line near the 32-bit limit cannot wrap round and start again.
  for (std::int64_t at = static_cast<std::int64_t>(first) + step; at < visible; at += step)
    lines.push_back(static_cast<std::int32_t>(at));
  return lines;
}

void* print_job_dc() { return job_dc; }
void set_print_job_dc(void* dc) { job_dc = dc; }

}  // namespace zent
