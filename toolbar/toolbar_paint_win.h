// Drawing of the "ZentTb" windows: the library-wide GDI objects, the button looks, the
// strip bitmaps with their colours mapped to the system's button colours, and WM_PAINT.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zent {

struct ToolbarModel;

// --- Library-wide objects (one set for every window of the class in this process) --------

// Takes a use of the image DC, the mask DC with its 48 x 22 monochrome bitmap and the brushes
// and pens of the engraved look and the bar's border; the first user makes them. False
// (nothing taken) when they cannot be made.
bool acquire_draw_objects();
// Gives back a use taken by acquire_draw_objects; the last user deletes what the first made.
void release_draw_objects();
// rebuild false: takes a use of the checkerboard brush of the checked look (the first user
// makes it). rebuild true: remakes the brush in the current colours while it has users, and
// keeps the old one when the new one cannot be made. False when no brush could be had.
bool create_dither_brush(bool rebuild);
// Gives back a use of the dither brush; the last user deletes it.
void release_dither_brush();

// The library-wide objects as they stand: their users and handles (null when not made).
struct SharedDrawObjects {
  int users = 0;
  HDC image_dc = nullptr;
  HDC mask_dc = nullptr;
  HBITMAP mask_bitmap = nullptr;
  HBRUSH highlight_brush = nullptr;
  HBRUSH shadow_brush = nullptr;
  HPEN highlight_pen = nullptr;
  HPEN shadow_pen = nullptr;
  HPEN frame_pen = nullptr;
  int dither_users = 0;
  HBRUSH dither = nullptr;
};
SharedDrawObjects shared_draw_objects();

// --- Painting -------------------------------------------------------------------------------

// WM_PAINT of a bar or box window: refreshes the colours (a change rebuilds the brushes and
// pens and reloads the strips from their resources as they are drawn), draws the buttons
// in the update region at the model's button rectangles and, for a bar, its border lines.
// Does BeginPaint/EndPaint itself.
void paint_toolbar(HWND window, ToolbarModel& model);
// One button of `model` (24 x 22 in both kinds of window) at (x, y) on `dc`, in the look its
// state gives (raised, sunken, checked on the dither, engraved when disabled, indeterminate),
// in the colours the current paint read. Needs a use of the shared objects.
void draw_button(HDC dc, int x, int y, int width, int height, ToolbarModel& model,
                 int button_index);
// Selects into the image DC the bitmap of the strip that holds `image_index`, loading it
// when it has none, and sets the DC's origin so that image n lies at x = 16 n. False when no
// strip holds the index or its bitmap cannot be had. A bitmap given by handle is never
// deleted here: it belongs to the caller.
bool select_strip_bitmap(HDC image_dc, ToolbarModel& model, int image_index);
// Deletes the bitmaps loaded for the strips from their resources; bitmaps given by handle
// are left to their owner. Used at WM_DESTROY.
void delete_strip_bitmaps(ToolbarModel& model);
// Loads the 16-colour RT_BITMAP `id` of `instance` with black, greys, white, blue and
// magenta of its colour table replaced by the system's button colours. The resource itself
// is never written: a checked copy is. Null when the resource is missing or malformed.
HBITMAP load_remapped_bitmap(HINSTANCE instance, std::uint16_t id);

}  // namespace zent
