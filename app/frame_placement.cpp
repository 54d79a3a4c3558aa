// Frame placement: reading, checking, cascading and writing the stored frame rectangle.
#include "app/frame_placement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/platform/profile.h"
#include "core/platform/texts.h"

namespace zent {

namespace {

// The value as the settings file gives it: at most 99 characters are looked at.
constexpr int kCoordinatesSize = 100;

bool is_separator(char c) { return c == ',' || c == ' ' || c == '\t'; }

// Moves the rectangle by `steps` caption heights along the diagonal (right and down for a
// positive count). The arithmetic is wide: coordinates are bounded, steps are not.
PlacementRect moved(const PlacementRect& r, std::int64_t steps, int caption) {
  const std::int64_t d = steps * caption;
  auto at = [d](std::int32_t v) { return static_cast<std::int32_t>(v + d); };
  return PlacementRect{at(r.left), at(r.top), at(r.right), at(r.bottom)};
}

bool centre_off_screen(const PlacementRect& p, const ScreenMetrics& m) {
  const std::int64_t cx = (static_cast<std::int64_t>(p.left) + p.right) / 2;
  const std::int64_t cy = (static_cast<std::int64_t>(p.top) + p.bottom) / 2;
  return cx > m.full_screen_width || cy > m.full_screen_height;
}

}  // namespace

bool operator==(const PlacementRect& a, const PlacementRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool parse_window_coordinates(const char* text, PlacementRect* rect) {
  if (!text || !rect) return false;
  std::int32_t values[4] = {0, 0, 0, 0};
  int count = 0;
  const char* p = text;
  bool any = false;
  for (;;) {
    while (is_separator(*p)) ++p;
    if (!*p) break;
    if (count == 4) return false;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    std::int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
      v = v * 10 + (*p++ - '0');
      if (v > kPlacementCoordinateLimit) return false;
    }
    if (*p && !is_separator(*p)) return false;
    values[count++] = static_cast<std::int32_t>(negative ? -v : v);
    any = true;
  }
  if (!any) return false;
  *rect = PlacementRect{values[0], values[1], values[2], values[3]};
  return true;
}

bool is_usable_placement(const PlacementRect& r, const ScreenMetrics& m) {
  const std::int64_t c = m.caption_height;
  const std::int64_t height = static_cast<std::int64_t>(r.bottom) - r.top;
  const std::int64_t width = static_cast<std::int64_t>(r.right) - r.left;
  return height >= c && width >= c && r.bottom >= c && r.right >= c &&
         static_cast<std::int64_t>(m.screen_height) - r.top >= c &&
         static_cast<std::int64_t>(m.screen_width) - r.left >= c;
}

PlacementRect cascade_placement(const PlacementRect& stored, const ScreenMetrics& m,
                                OtherFrameCheck other_frame, void* context) {
  const int c = m.caption_height;
  if (!other_frame || c <= 0) return stored;
  // The way back up the diagonal: never below the stored rectangle's own step count of 0,
  // so a rectangle left of or above the screen's corner does not jump down and right.
  const std::int64_t back = std::max<std::int64_t>(0, std::min(stored.left / c, stored.top / c));
  // Every distinct candidate lies on the diagonal between the top-left jump and the
  // full-screen edge: more steps than that only repeat candidates already refused.
  const std::int64_t span = std::max(m.full_screen_width, m.full_screen_height);
  const std::int64_t bound = back + std::max<std::int64_t>(0, span) / c + 2;
  PlacementRect p = stored;
  for (std::int64_t step = 0; step < bound; ++step) {
    if (!other_frame(p, context)) return p;
    p = moved(p, 1, c);
    if (p == stored) return p;
    if (centre_off_screen(p, m)) {
      p = moved(stored, -back, c);
      if (p == stored) return p;
    }
  }
  return p;
}

int stored_show_command(const char* settings_file) {
  char style[kCoordinatesSize] = "";
  read_profile_string(IDS_SECTION_SETTINGS, IDS_KEY_WINDOW_STYLE, "", style, sizeof style,
                      settings_file);
  return text(IDS_WORD_MAXIMIZED) == style ? kShowMaximized : kShowNormal;
}

bool read_stored_placement(const char* settings_file, PlacementRect* rect) {
  char value[kCoordinatesSize] = "";
  read_profile_string(IDS_SECTION_SETTINGS, IDS_KEY_WINDOW_COORDINATES, "", value,
                      sizeof value, settings_file);
  return parse_window_coordinates(value, rect);
}

bool placement_at_start(const char* settings_file, const ScreenMetrics& metrics,
                        OtherFrameCheck other_frame, void* context, PlacementRect* rect) {
  PlacementRect stored;
  if (!rect || !read_stored_placement(settings_file, &stored)) return false;
  if (!is_usable_placement(stored, metrics)) return false;
  *rect = stored_show_command(settings_file) == kShowMaximized
              ? stored
              : cascade_placement(stored, metrics, other_frame, context);
  return true;
}

int write_window_placement(FrameShowState state, const PlacementRect& r,
                           const char* settings_file) {
  switch (state) {
    case FrameShowState::minimized:
      return 1;
    case FrameShowState::maximized:
      return write_profile_value_id(IDS_SECTION_SETTINGS, IDS_KEY_WINDOW_STYLE,
                                    IDS_WORD_MAXIMIZED, settings_file);
    case FrameShowState::normal:
      break;
  }
  char value[64] = "";
  std::snprintf(value, sizeof value, "%d,%d,%d,%d", static_cast<int>(r.left),
                static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom));
  const int coordinates = write_profile_string(IDS_SECTION_SETTINGS, IDS_KEY_WINDOW_COORDINATES,
                                               value, settings_file);
  const int style = write_profile_value_id(IDS_SECTION_SETTINGS, IDS_KEY_WINDOW_STYLE,
                                           IDS_WORD_NORMAL, settings_file);
  return coordinates && style ? 1 : 0;
}

}  // namespace zent
