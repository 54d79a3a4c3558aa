// The colour scheme's pens and brushes as GDI objects, the display's colour count, and the window background.
#include <windows.h>

#include "render/colors.h"
#include "render/gdi_canvas.h"

namespace zent {

// Makes, replaces and deletes the GDI pens and brushes whose handles the shared color_scheme
// keeps, and paints a window's background with one of them. Making a single slot and making the
// whole scheme both end in make_slot_object, which deletes the old handle before it stores the new
// one, so color_scheme owns what it holds. No handle may still be selected into a device context
// when its slot is remade or deleted.
static_assert(COLOR_BACKGROUND == 0, "the slot, not the system colour");

namespace {

HGDIOBJ& slot_object(int slot) { return reinterpret_cast<HGDIOBJ&>(color_scheme.objects[slot]); }

void delete_slot_object(int slot) {
  if (color_scheme.objects[slot]) DeleteObject(reinterpret_cast<HGDIOBJ>(color_scheme.objects[slot]));
  color_scheme.objects[slot] = 0;
}

void make_slot_object(int slot, Color color, int display_colors) {
  delete_slot_object(slot);
  SlotObjectStyle style = slot_object_style(slot, display_colors);
  HGDIOBJ object = nullptr;
  if (style.type == SlotObjectStyle::BRUSH) object = CreateSolidBrush(color);
  if (style.type == SlotObjectStyle::PEN) object = CreatePen(style.pen_style, 0, color);
  slot_object(slot) = object;
}

}  // namespace

int display_color_count(HWND window) {
  HDC dc = GetDC(window);
  // Without a device context the count is -1, which slot_object_style takes as a display with many
  // colours.
  if (!dc) return -1;
  int colors = GetDeviceCaps(dc, NUMCOLORS);
  ReleaseDC(window, dc);
  return colors;
}

void create_color_objects(HWND window, const Color colors[COLOR_SLOT_COUNT], int slot) {
  if (!colors) return;
  // Slot -1 stands for the whole scheme and is the only value that also remakes the monochrome
  // pen; 0 to 21 remake one slot, and anything else changes nothing.
  if (slot >= COLOR_SLOT_COUNT || slot < -1) return;
  int display_colors = display_color_count(window);
  if (slot >= 0) {
    make_slot_object(slot, colors[slot], display_colors);
    return;
  }
  for (int s = 0; s < COLOR_SLOT_COUNT; ++s) make_slot_object(s, colors[s], display_colors);
  if (color_scheme.mono_pen) DeleteObject(reinterpret_cast<HGDIOBJ>(color_scheme.mono_pen));
  color_scheme.mono_pen = reinterpret_cast<uintptr_t>(CreatePen(PS_DOT, 0, COLOR_BLACK_RGB));
}

void remake_color_objects(HWND window, uint32_t slot_mask) {
  for (int slot = 0; slot < COLOR_SLOT_COUNT; ++slot)
    if (slot_mask & (1u << slot)) create_color_objects(window, color_scheme.colors, slot);
}

void delete_color_objects() {
  for (int slot = 0; slot < COLOR_SLOT_COUNT; ++slot) delete_slot_object(slot);
  if (color_scheme.mono_pen) DeleteObject(reinterpret_cast<HGDIOBJ>(color_scheme.mono_pen));
  color_scheme.mono_pen = 0;
}

int fill_window_background(HWND window, HDC dc) {
  HBRUSH brush = reinterpret_cast<HBRUSH>(color_scheme.objects[COLOR_BACKGROUND]);
  if (!window || !dc || !brush) return 0;
  RECT client;
  GetClientRect(window, &client);
  UnrealizeObject(brush);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ old_brush = SelectObject(dc, brush);
  // A null pen leaves out the right and bottom edges of a rectangle, hence the extra pixel.
  Rectangle(dc, client.left, client.top, client.right + 1, client.bottom + 1);
  // The old brush goes back in so that color_scheme's brush is free to be deleted later.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  return 1;
}

}  // namespace zent
