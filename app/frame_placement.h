// Frame placement: the stored rectangle and maximized state of the frame window, the
// cascade past other frames of the program, and what shut-down writes back.
#pragma once

#include <cstdint>

#include "core/settings/settings.h"

namespace zent {

// The screen as the placements of the frame and the toolbox see it: caption height
// (SM_CYCAPTION), the screen (SM_CXSCREEN, SM_CYSCREEN), the full-screen area of a window's
// client (SM_CXFULLSCREEN, SM_CYFULLSCREEN), a border (SM_CXBORDER, SM_CYBORDER) and a
// caption button's width (SM_CXSIZE).
struct ScreenMetrics {
  int caption_height = 0;
  int screen_width = 0;
  int screen_height = 0;
  int full_screen_width = 0;
  int full_screen_height = 0;
  int border_width = 0;
  int border_height = 0;
  int size_width = 0;
};

// Whether the rectangle can hold the frame: height and width at least a caption height, its
// right and bottom edge at least a caption height into the screen, and its left and top
// edge at least a caption height before the screen's right and bottom end.
bool is_usable_placement(const WindowRect& rect, const ScreenMetrics& metrics);

// Whether another visible, normal frame of the program stands exactly on the rectangle.
using OtherFrameCheck = bool (*)(const WindowRect& rect, void* context);

// Where a new frame goes when the stored rectangle is usable: the stored rectangle, or,
// while another frame stands on the candidate, the candidate moved a caption height right
// and down. A candidate whose centre leaves the full-screen area jumps back up the diagonal
// through the stored rectangle to the top-left (k = min(left, top) / caption steps, never
// fewer than 0) and the search goes on from there; it ends when it reaches the stored
// rectangle again, and after at most as many steps as fit on the screen, so a stored
// rectangle far off screen cannot keep it going.
WindowRect cascade_placement(const WindowRect& stored, const ScreenMetrics& metrics,
                                OtherFrameCheck other_frame, void* context);

// SW_SHOWMAXIMIZED (3) when `WindowStyle` (section Settings) is exactly "MAXIMIZED"
// (text 911; "maximized" counts as normal), else SW_SHOWNORMAL (1).
constexpr int kShowNormal = 1;
constexpr int kShowMaximized = 3;
int stored_show_command(const char* settings_file);

// The stored rectangle of `WindowCoordinates` (at most 99 characters read, numbers separated
// by commas or blanks); false when there is none or it cannot be read.
bool read_stored_placement(const char* settings_file, WindowRect* rect);

// Where the frame goes at start-up: false when nothing is stored or the stored rectangle is
// unusable (the frame stays where it was made); else the stored rectangle, cascaded unless
// the frame is shown maximized.
bool placement_at_start(const char* settings_file, const ScreenMetrics& metrics,
                        OtherFrameCheck other_frame, void* context, WindowRect* rect);

enum class FrameShowState { normal, minimized, maximized };

// What shut-down writes: nothing for a minimized frame; only `WindowStyle` "MAXIMIZED" for a
// maximized one (the stored rectangle stays the last normal one); else `WindowCoordinates`
// as "%d,%d,%d,%d" and `WindowStyle` "NORMAL" (text 912). Returns 0 when a write failed.
int write_window_placement(FrameShowState state, const WindowRect& rect,
                           const char* settings_file);

}  // namespace zent
