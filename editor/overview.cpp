// Overview rectangle, scaled mapping, dragging, tool-window placement and printer staleness.
#include "editor/overview.h"

#include <algorithm>

#include "core/settings/font_spec.h"  // kPrinterFontCommand

namespace zent {

// A negative origin or extent counts as 0, so the result never has its right edge left of its left
// edge or its bottom above its top.
Rect overview_rect_of_view(ViewPair window_org, ViewPair window_ext, Extent frame) {
  const std::int32_t left = std::max<std::int32_t>(window_org.x, 0);
  const std::int32_t top = std::max<std::int32_t>(window_org.y, 0);
  const std::int32_t width = std::min<std::int32_t>(std::max<std::int32_t>(window_ext.x, 0), frame.w);
  const std::int32_t height = std::min<std::int32_t>(std::max<std::int32_t>(window_ext.y, 0), frame.h);
  return Rect{left, top, left + width, top + height};
}

// A client area 0 or 1 pixel wide or high leaves a viewport side of 0, which mapping_usable then
// rejects.
ScaledMapping scaled_mapping(Extent frame, std::int32_t client_right, std::int32_t client_bottom) {
  ScaledMapping m;
  m.window_w = frame.w;
  m.window_h = frame.h;
  m.viewport_w = std::max<std::int32_t>(client_right - 1, 0);
  m.viewport_h = std::max<std::int32_t>(client_bottom - 1, 0);
  return m;
}

// The two conversions below divide by these sides, so they check this first.
bool mapping_usable(const ScaledMapping& m) {
  return m.window_w > 0 && m.window_h > 0 && m.viewport_w > 0 && m.viewport_h > 0;
}

namespace {

// The product is formed in 64 bits so that it cannot overflow. Division truncates toward zero, so
// a negative value is rounded by its magnitude: 5 scaled from 300 to 1000 gives 5150 / 300 = 17,
// and -5 gives -17.
std::int32_t scale_nearest(std::int32_t v, std::int32_t to, std::int32_t from) {
  const std::int64_t n = static_cast<std::int64_t>(v) * to;
  const std::int64_t half = from / 2;
  return static_cast<std::int32_t>(n >= 0 ? (n + half) / from : -((-n + half) / from));
}

// Adding from - 1 rounds a positive quotient up: 17 scaled from 1000 to 300 gives 6099 / 1000 = 6.
// A negative one needs no addition, since truncation already goes up: -17 gives -5.
std::int32_t scale_up(std::int32_t v, std::int32_t to, std::int32_t from) {
  const std::int64_t n = static_cast<std::int64_t>(v) * to;
  return static_cast<std::int32_t>(n >= 0 ? (n + from - 1) / from : -((-n) / from));
}

}  // namespace

Point client_to_diagram(const ScaledMapping& m, Point client) {
  if (!mapping_usable(m)) return Point{-1, -1};
  return Point{scale_nearest(client.x, m.window_w, m.viewport_w),
               scale_nearest(client.y, m.window_h, m.viewport_h)};
}

Point diagram_to_client(const ScaledMapping& m, Point diagram) {
  if (!mapping_usable(m)) return Point{0, 0};
  return Point{scale_up(diagram.x, m.viewport_w, m.window_w),
               scale_up(diagram.y, m.viewport_h, m.window_h)};
}

// A view larger than the segment gives 0, which pins the corner to that edge.
Point drag_limit(Extent frame, ViewPair window_ext) {
  return Point{std::max<std::int32_t>(frame.w - window_ext.x, 0),
               std::max<std::int32_t>(frame.h - window_ext.y, 0)};
}

// The limit is raised to 0 first because std::clamp is undefined when its upper bound is below its
// lower one.
Point clamp_drag_corner(Point corner, Point limit) {
  return Point{std::clamp<std::int32_t>(corner.x, 0, std::max<std::int32_t>(limit.x, 0)),
               std::clamp<std::int32_t>(corner.y, 0, std::max<std::int32_t>(limit.y, 0))};
}

Rect move_rect_to(const Rect& r, Point corner) {
  return Rect{corner.x, corner.y, corner.x + (r.right - r.left), corner.y + (r.bottom - r.top)};
}

bool placed_window_rect(const WindowRect& saved, std::int32_t screen_w, std::int32_t screen_h,
                        std::int32_t frame_w, std::int32_t frame_h, WindowRect* placed) {
  if (saved.left == saved.right) return false;
  WindowRect r = saved;
  std::int32_t dx = 0, dy = 0;
  // With a screen 1024 wide and a frame of 4, a window at 1022..1122 passes 1020 and moves by -98
  // to 924..1024.
  if (r.left > screen_w - frame_w) dx = screen_w - r.right;
  else if (r.right <= 0) dx = -r.left;  // wholly left of the screen: back onto it
  if (r.top > screen_h - frame_h) dy = screen_h - r.bottom;
  else if (r.bottom <= 0) dy = -r.top;  // wholly above it
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  if (placed) *placed = r;
  return true;
}

void advance_printer_layout_generation() {
  bump_font_generation(DEVICE_PRINTER);
  reset_device_metrics(kPrinterFontCommand);
  // Read after the bump above, so it follows the new printer generation. The 16-bit cast turns
  // 0xFFFF + 1 into 0, which the next line replaces with 1.
  std::uint16_t fitted = static_cast<std::uint16_t>(draw_metrics.font_generation[DEVICE_PRINTER] + 1);
  draw_metrics.font_generation[DEVICE_PRINTER_FITTED] = fitted == 0 ? 1 : fitted;
}

}  // namespace zent
