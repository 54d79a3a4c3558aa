// The Overview and Page preview windows without the windows: the rectangle of the visible
// part, the scaled mapping both windows paint with, dragging the rectangle, placing a tool
// window on the screen and what a printer change makes stale.
//
// Both windows stretch the whole shown segment into their client area, independently in x
// and y. Everything here is arithmetic on that mapping, kept apart from the dialog
// procedures (editor/overview_win.cpp) so that it is tested without a window.
#pragma once

#include <cstdint>

#include "core/model/construct.h"
#include "core/settings/settings.h"  // WindowRect
#include "editor/view.h"
#include "render/measurer.h"  // Point
#include "render/output_device.h"

namespace zent {

// Where the two windows stand before the settings say otherwise (screen pixels).
constexpr WindowRect kOverviewStartRect = {520, 225, 620, 380};
constexpr WindowRect kPagePreviewStartRect = {400, 225, 500, 380};

// The rectangle of the Overview and how it is being dragged.
struct OverviewRectState {
  Rect rect = kNoRect;         // diagram coordinates of the shown segment; kNoRect: none drawn
  bool dragging = false;
  Point offset = {0, 0};       // the pointer's offset from the rectangle's corner at the drag's start (screen)
};

// The part of a segment of extent `frame` that a view with this origin and extent shows:
// from the origin (at least 0) as wide as the window or the segment, whichever is smaller.
Rect overview_rect_of_view(ViewPair window_org, ViewPair window_ext, Extent frame);

// The mapping of a scaled window: the segment's frame onto the client area less one pixel
// each way (client right - 1, client bottom - 1).
struct ScaledMapping {
  std::int32_t window_w = 0, window_h = 0;      // diagram units (the segment's frame)
  std::int32_t viewport_w = 0, viewport_h = 0;  // pixels
};
ScaledMapping scaled_mapping(Extent frame, std::int32_t client_right, std::int32_t client_bottom);
// A mapping with a zero side paints the background only and finds nothing under a point.
bool mapping_usable(const ScaledMapping& m);
// A client point in diagram units, rounded to the nearest so that a reduced view reaches its
// last diagram unit. (-1, -1) for an unusable mapping.
Point client_to_diagram(const ScaledMapping& m, Point client);
// A diagram point in client pixels, rounded up so that the point converted back is not
// short of the diagram point. (0, 0) for an unusable mapping.
Point diagram_to_client(const ScaledMapping& m, Point diagram);

// The furthest the rectangle's corner may go: (frame - view extent) each way, at least 0.
Point drag_limit(Extent frame, ViewPair window_ext);
// A dragged corner kept within 0 .. limit.
Point clamp_drag_corner(Point corner, Point limit);
// The rectangle moved so that its top-left corner lies at `corner`, its size kept.
Rect move_rect_to(const Rect& r, Point corner);

// Where a tool window saved at `saved` goes on a screen of `screen_w` x `screen_h`, given the
// dialog frame's width and height: false (the window stays where it is) for a rectangle with
// left = right. A rectangle whose left edge lies beyond the screen width less the frame
// width is shifted left until its right edge is the screen's right edge; likewise down.
// One lying wholly left of or above the screen is shifted right or down onto it. One only
// partly off the screen stays where it was.
bool placed_window_rect(const WindowRect& saved, std::int32_t screen_w, std::int32_t screen_h,
                        std::int32_t frame_w, std::int32_t frame_h, WindowRect* placed);

// What a new printer or printer font makes stale: the printer's font generation goes up by
// one (after 0xFFFF it starts again at 1), that of the fitted printer becomes the printer's
// + 1 (never 0, which means "never laid out") and the printer's bar width 0, so that its
// draw metrics are computed again. On `draw_metrics`.
void advance_printer_layout_generation();

}  // namespace zent
