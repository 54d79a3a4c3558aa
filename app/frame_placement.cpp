// Frame placement: reading, checking, cascading and writing the stored frame rectangle.
#include "app/frame_placement.h"

#include <algorithm>

#include "core/platform/profile.h"
#include "core/platform/texts.h"

namespace zent {

namespace {

// The value as the settings file gives it: at most 99 characters are looked at.
constexpr int kCoordinatesSize = 100;

// Moves the rectangle by `steps` caption heights along the diagonal (right and down for a
// positive count). The arithmetic is wide: coordinates are bounded, steps are not.
WindowRect moved(const WindowRect& r, std::int64_t steps, int caption) {
  const std::int64_t d = steps * caption;
  auto at = [d](std::int32_t v) { return static_cast<std::int32_t>(v + d); };
  return WindowRect{at(r.left), at(r.top), at(r.right), at(r.bottom)};
}

bool centre_off_screen(const WindowRect& p, const ScreenMetrics& m) {
  const std::int64_t cx = (static_cast<std::int64_t>(p.left) + p.right) / 2;
  const std::int64_t cy = (static_cast<std::int64_t>(p.top) + p.bottom) / 2;
  return cx > m.full_screen_width || cy > m.full_screen_height;
}

}  // namespace

bool is_usable_placement(const WindowRect& r, const ScreenMetrics& m) {
  const std::int64_t c = m.caption_height;
  const std::int64_t height = static_cast<std::int64_t>(r.bottom) - r.top;
  const std::int64_t width = static_cast<std::int64_t>(r.right) - r.left;
  return height >= c && width >= c && r.bottom >= c && r.right >= c &&
         static_cast<std::int64_t>(m.screen_height) - r.top >= c &&
         static_cast<std::int64_t>(m.screen_width) - r.left >= c;
}

WindowRect cascade_placement(const WindowRect& stored, const ScreenMetrics& m,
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
  WindowRect p = stored;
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

bool read_stored_placement(const char* settings_file, WindowRect* rect) {
  char value[kCoordinatesSize] = "";
  read_profile_string(IDS_SECTION_SETTINGS, IDS_KEY_WINDOW_COORDINATES, "", value,
                      sizeof value, settings_file);
  return parse_rect(value, RectSyntax::commas_or_blanks, rect);
}

bool placement_at_start(const char* settings_file, const ScreenMetrics& metrics,
                        OtherFrameCheck other_frame, void* context, WindowRect* rect) {
  WindowRect stored;
  if (!rect || !read_stored_placement(settings_file, &stored)) return false;
  if (!is_usable_placement(stored, metrics)) return false;
  *rect = stored_show_command(settings_file) == kShowMaximized
              ? stored
              : cascade_placement(stored, metrics, other_frame, context);
  return true;
}

int write_window_placement(FrameShowState state, const WindowRect& r,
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
  const int coordinates = write_profile_string(IDS_SECTION_SETTINGS, IDS_KEY_WINDOW_COORDINATES,
                                               rect_text(r).c_str(), settings_file);
  const int style = write_profile_value_id(IDS_SECTION_SETTINGS, IDS_KEY_WINDOW_STYLE,
                                           IDS_WORD_NORMAL, settings_file);
  return coordinates && style ? 1 : 0;
}

}  // namespace zent
