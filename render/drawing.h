// Drawing wrappers: the one place where painting measures texts and sets colours, pens and brushes.
//
// Painting sets every colour, pen, brush and raster operation through these wrappers,
// so that printing in black and white (PrintMono) can override them here: while
// printing in monochrome every text is black on white, and brushes, which are then stock
// objects, are not unrealized. The objects themselves come from `output_color_object`
// (render/colors.h). Every wrapper does nothing (and returns 0) for a null canvas or an
// object that is none.
#pragma once

#include <cstdint>

#include "render/canvas.h"
#include "render/measurer.h"

namespace zent {

// Extent of the first `length` characters of `text` (-1: all of it; below -1: none).
// (0, 0) for a null `dc` or a null or empty text. Where the text is measured depends on
// output_mode: in the page preview on the open print job's printer DC, or without one on
// a printer information context made for this call and released after it ((0, 0)
// without a printer); in the overview on a DC of the current diagram window (on `dc`
// itself when there is none); otherwise on `dc`. The preview is thus laid out with
// printer metrics and the overview with its window's, whatever scaled DC they paint into.
Extent output_text_extent(Measurer* dc, const char* text, int length);

// Fills the rectangle from (x, y) to (x + w, y + h) with the brush.
void fill_output_rect(Canvas* dc, const DrawObject& brush, int32_t x, int32_t y, int32_t w, int32_t h);

// Selects a pen or font.
void select_output_object(Canvas* dc, const DrawObject& object);

// Selects a brush.
void select_output_brush(Canvas* dc, const DrawObject& brush);

// Each returns the value it replaces.
int set_output_rop2(Canvas* dc, int mode);
Color set_output_text_color(Canvas* dc, Color color);
Color set_output_bk_color(Canvas* dc, Color color);

int get_output_bk_mode(Canvas* dc);
// Sets the background mode and returns the previous one; -1 asks without changing.
int set_output_bk_mode(Canvas* dc, int mode);

// The state every diagram drawing starts from: background mode opaque, the construct-line
// pen and the background brush selected, background colour of COLOR_BACKGROUND, text
// colour of COLOR_TEXT, raster operation ROP2_COPYPEN.
void set_default_dc_state(Canvas* dc);

}  // namespace zent
