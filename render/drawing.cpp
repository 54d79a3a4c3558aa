// Drawing wrappers over a canvas, with the substitutions of black-and-white printing.
#include "render/drawing.h"

#include <cstring>

#include "render/colors.h"
#include "render/output_device.h"

namespace zent {

namespace {

// The number of characters that are measured: `length` cut to the text's end.
int measured_length(const char* text, int length) {
  if (length < -1) return 0;
  if (length == -1) return static_cast<int>(std::strlen(text));
  // The search stops at the end of the text or after `length` characters, whichever comes first:
  // for "abc" a length of 10 gives 3, and a length of 2 finds no end and gives 2.
  const void* end = std::memchr(text, '\0', static_cast<size_t>(length));
  return end ? static_cast<int>(static_cast<const char*>(end) - text) : length;
}

}  // namespace

Extent output_text_extent(Measurer* dc, const char* text, int length) {
  if (!dc || !text || !*text) return Extent{0, 0};
  int n = measured_length(text, length);
  MeasureContextSource* source = measure_context_source();

  if (output_mode == OUTPUT_PAGE_PREVIEW) {
    if (!source) return Extent{0, 0};
    // The job's measurer belongs to the open print job and is not closed here, unlike the one
    // opened below for this call alone.
    if (Measurer* job = source->print_job_measurer()) return job->text_extent(text, n);
    Measurer* ic = source->open_printer_measurer();
    if (!ic) return Extent{0, 0};
    Extent e = ic->text_extent(text, n);
    source->close_measurer(ic);
    return e;
  }
  // Unlike the preview, the overview falls through to `dc` when it has no source or no window.
  if (output_mode == OUTPUT_OVERVIEW && source) {
    if (Measurer* window = source->open_window_measurer()) {
      Extent e = window->text_extent(text, n);
      source->close_measurer(window);
      return e;
    }
  }
  return dc->text_extent(text, n);
}

void fill_output_rect(Canvas* dc, const DrawObject& brush, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (!dc || brush.is_none()) return;
  // Stock brushes, which black-and-white printing uses, must not be unrealized.
  if (!printing_in_mono()) dc->unrealize_object(brush);
  dc->fill_rect(Rect{x, y, x + w, y + h}, brush);
}

// For pens and fonts, which are never unrealized; brushes go through select_output_brush.
void select_output_object(Canvas* dc, const DrawObject& object) {
  if (!dc || object.is_none()) return;
  dc->select_object(object);
}

void select_output_brush(Canvas* dc, const DrawObject& brush) {
  if (!dc || brush.is_none()) return;
  // Unrealizing has to come before the selection, while the brush is not yet in use by this call.
  if (!printing_in_mono()) dc->unrealize_object(brush);
  dc->select_object(brush);
}

int set_output_rop2(Canvas* dc, int mode) { return dc ? dc->set_rop2(mode) : 0; }

// The override also applies when a caller puts a saved colour back: in monochrome any colour
// passed in ends as black.
Color set_output_text_color(Canvas* dc, Color color) {
  if (!dc) return 0;
  return dc->set_text_color(printing_in_mono() ? COLOR_BLACK_RGB : color);
}

Color set_output_bk_color(Canvas* dc, Color color) {
  if (!dc) return 0;
  return dc->set_bk_color(printing_in_mono() ? COLOR_WHITE_RGB : color);
}

int get_output_bk_mode(Canvas* dc) { return dc ? dc->get_bk_mode() : 0; }

int set_output_bk_mode(Canvas* dc, int mode) {
  if (!dc) return 0;
  if (mode == -1) return dc->get_bk_mode();
  return dc->set_bk_mode(mode);
}

// Passes the scheme's own colours and leaves the black-and-white substitution to the wrappers and
// output_color_object. The replaced values are dropped, so a caller that needs the earlier state
// must save it first.
void set_default_dc_state(Canvas* dc) {
  if (!dc) return;
  set_output_bk_mode(dc, BK_OPAQUE);
  select_output_object(dc, output_color_object(COLOR_LINES));
  select_output_brush(dc, output_color_object(COLOR_BACKGROUND));
  set_output_bk_color(dc, color_scheme.colors[COLOR_BACKGROUND]);
  set_output_text_color(dc, color_scheme.colors[COLOR_TEXT]);
  set_output_rop2(dc, ROP2_COPYPEN);
}

}  // namespace zent
