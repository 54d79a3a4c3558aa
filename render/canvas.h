// Canvas interface: the drawing calls that painting of diagrams makes on an output device.
//
// Painting is written once for the diagram window, the printer, the page preview and the
// overview. It draws through a `Canvas`, which the Win32 build implements over a GDI
// device context (render/gdi_canvas.h) and the tests as a recording canvas
// (render/tests/canvas_support.h). A null `Canvas*` plays the part of "no DC".
//
// Colours, pens and brushes are not set on a canvas directly but through the drawing
// wrappers of render/drawing.h, which turn everything into black and white while
// printing in monochrome. Pens and brushes are named by their colour slot (`DrawObject`),
// not by handle, so that the substitution of render/colors.h works the same on every canvas.
#pragma once

#include <cstdint>

#include "render/measurer.h"  // also Rect: left, top, right, bottom; right and bottom lie outside

namespace zent {

// A colour as Windows keeps it (COLORREF): 0x00BBGGRR.
using Color = uint32_t;

constexpr Color rgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<Color>(r) | (static_cast<Color>(g) << 8) | (static_cast<Color>(b) << 16);
}

constexpr Color COLOR_BLACK_RGB = 0x000000;
constexpr Color COLOR_WHITE_RGB = 0xFFFFFF;

// Background modes (the GDI values).
constexpr int BK_TRANSPARENT = 1;
constexpr int BK_OPAQUE = 2;

// Raster operation that draws the pen as it is.
constexpr int ROP2_COPYPEN = 13;

// A pen, brush or font to select or fill with.
struct DrawObject {
  enum Kind : uint8_t {
    NONE,                // nothing: selecting or filling with it does nothing
    SLOT,                // the pen or brush of colour slot `slot` of the colour scheme
    MONO_PEN,            // the colour scheme's black dotted pen for monochrome printing
    STOCK_WHITE_BRUSH,   // the system's stock objects
    STOCK_LTGRAY_BRUSH,
    STOCK_BLACK_PEN,
    STOCK_NULL_PEN,
    STOCK_NULL_BRUSH,
    HANDLE,              // a GDI object made elsewhere (a font, a brush of its own), by handle value
  };

  Kind kind = NONE;
  int16_t slot = -1;     // for SLOT
  uintptr_t handle = 0;  // for HANDLE; 0 stands for no object

  static constexpr DrawObject none() { return DrawObject{}; }
  static constexpr DrawObject color_slot(int s) { return DrawObject{SLOT, static_cast<int16_t>(s), 0}; }
  static constexpr DrawObject stock(Kind k) { return DrawObject{k, -1, 0}; }
  static constexpr DrawObject from_handle(uintptr_t h) { return DrawObject{h ? HANDLE : NONE, -1, h}; }

  constexpr bool is_none() const { return kind == NONE; }
};

constexpr bool operator==(const DrawObject& a, const DrawObject& b) {
  return a.kind == b.kind && a.slot == b.slot && a.handle == b.handle;
}
constexpr bool operator!=(const DrawObject& a, const DrawObject& b) { return !(a == b); }

// An output device that painting draws into. It measures like the device it draws on,
// so painting can measure the texts it draws on the same canvas.
//
// Coordinates are logical units of the canvas's current mapping. The canvas keeps the
// state GDI keeps for a device context (selected pen, brush and font, colours, modes,
// current position) and the state is saved and restored as a whole.
class Canvas : public Measurer {
 public:
  // --- state ---

  // Saves the whole drawing state (SaveDC) and returns its level, a value above 0; 0
  // when it cannot be saved.
  virtual int save_state() = 0;

  // Restores the state saved as `level` and drops it and every later one (RestoreDC);
  // -1 restores the one saved last. Nothing for a level that is not saved.
  virtual void restore_state(int level) = 0;

  // Selects a pen, brush or font. Nothing for NONE or for an object that resolves to no
  // object (a slot whose pen or brush was never made).
  virtual void select_object(const DrawObject& object) = 0;

  // Resets a brush's origin before it is used (UnrealizeObject). Nothing for NONE.
  virtual void unrealize_object(const DrawObject& brush) = 0;

  // Each sets one value and returns the one it replaces.
  virtual int set_rop2(int mode) = 0;
  virtual Color set_text_color(Color color) = 0;
  virtual Color set_bk_color(Color color) = 0;
  virtual int set_bk_mode(int mode) = 0;
  virtual int get_bk_mode() = 0;

  // While on, text_out and text_extent take ANSI texts and turn them into the OEM
  // character set first, because the font in use is an OEM font. Layout measures with
  // this off; painting turns it on around construct texts only. Returns the previous
  // setting. It is part of the saved state.
  virtual bool set_oem_conversion(bool on) = 0;

  // --- drawing ---

  // Current position for line_to (MoveTo).
  virtual void move_to(int32_t x, int32_t y) = 0;

  // A line from the current position to (x, y) with the current pen and raster
  // operation, leaving out its last pixel; (x, y) becomes the current position.
  virtual void line_to(int32_t x, int32_t y) = 0;

  // Draws the first `length` characters of `text` (never null, length not negative)
  // with the top-left of their cell at (x, y), in the text colour, with the background
  // colour behind them when the background mode is BK_OPAQUE.
  virtual void text_out(int32_t x, int32_t y, const char* text, int length) = 0;

  // Fills `r` (right and bottom outside) with `brush` without touching the selected
  // objects (FillRect). Nothing for NONE.
  virtual void fill_rect(const Rect& r, const DrawObject& brush) = 0;

  // Outlines `r` with the current pen and fills it with the current brush (Rectangle).
  virtual void rectangle(const Rect& r) = 0;

  // As rectangle, with corners rounded by an ellipse of the given width and height
  // (RoundRect).
  virtual void round_rect(const Rect& r, int32_t ellipse_width, int32_t ellipse_height) = 0;

  // --- visibility ---

  // True when some part of `r` lies inside the clip region (RectVisible).
  virtual bool rect_visible(const Rect& r) = 0;

  // True when the point lies inside the clip region (PtVisible).
  virtual bool point_visible(int32_t x, int32_t y) = 0;

  // The smallest rectangle around the clip region (GetClipBox).
  virtual Rect clip_box() = 0;
};

}  // namespace zent
