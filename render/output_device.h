// Output devices and modes that steer layout and painting, and the font-derived draw metrics per device.
//
// Every layout and painting routine serves four devices and several purposes. Two
// program-wide selectors say which: `output_device` picks the layout box of each
// construct, the font metrics and the keyword extents; `output_mode` says what the
// drawing is for (where texts are measured, whether texts are drawn, whether colours
// become black and white). A pass that draws or measures for another purpose than the
// diagram window saves both, sets its own pair and restores both on every path out
// (`OutputScope` does that).
#pragma once

#include <cstdint>

#include "render/measurer.h"

namespace zent {

enum OutputDevice : uint16_t {
  DEVICE_SCREEN = 0,          // diagram windows and the overview, screen font
  DEVICE_PRINTER = 1,         // printing, page preview, page counting: printer font on a printer context
  DEVICE_PRINTER_FITTED = 2,  // printing fitted to one page: the printer font shrunk until the segment fits
  DEVICE_SCREEN_EDITING = 3,  // a diagram window while a construct text is edited in place
};
constexpr int DEVICE_COUNT = 4;

enum OutputMode : uint16_t {
  OUTPUT_WINDOW = 0,              // painting a diagram window
  OUTPUT_PRINTING = 1,            // a print job
  OUTPUT_PAGE_PREVIEW = 6,        // the page preview window and its highlight
  OUTPUT_COUNT_PAGES_DIALOG = 7,  // counting pages per segment for the Print dialog's list
  OUTPUT_COUNT_PAGES_STATUS = 8,  // counting the pages of the current segment for the status line
  OUTPUT_OVERVIEW = 9,            // the overview window, its mouse handling and highlight
};
constexpr int OUTPUT_MODE_COUNT = 10;  // the pixel-size table is indexed by the mode's number

// Both start as screen and window.
extern OutputDevice output_device;
extern OutputMode output_mode;

// Saves both selectors, sets a pair and puts the saved pair back when it goes out of scope.
class OutputScope {
 public:
  OutputScope(OutputDevice device, OutputMode mode)
      : saved_device_(output_device), saved_mode_(output_mode) {
    output_device = device;
    output_mode = mode;
  }
  // Keeps the mode as it is and sets only the device.
  explicit OutputScope(OutputDevice device) : OutputScope(device, output_mode) {}
  ~OutputScope() {
    output_device = saved_device_;
    output_mode = saved_mode_;
  }
  OutputScope(const OutputScope&) = delete;
  OutputScope& operator=(const OutputScope&) = delete;

 private:
  OutputDevice saved_device_;
  OutputMode saved_mode_;
};

// The per-device table of keyword extents; its layout belongs to the keyword code.
struct KeywordExtents;

// Font-derived measures per device; the arrays of four are indexed by OutputDevice.
struct DrawMetrics {
  TextMetrics text_metrics[DEVICE_COUNT];  // the device's font as selected at the last computation
  int16_t row_height[DEVICE_COUNT];        // tmHeight + 2 * tmDescent + 2: one keyword row, the unit of vertical spacing
  int16_t bar_width[DEVICE_COUNT];         // the row height as the same physical length across; 0 = metrics are stale
  Extent empty_size[DEVICE_COUNT];         // box of an empty statement or prompt
  Extent pixel_size[OUTPUT_MODE_COUNT];    // logical size of one device pixel, by OutputMode
  Extent text_inset[DEVICE_COUNT];         // margins between a text and its box
  KeywordExtents* keyword_extents[DEVICE_COUNT];  // made at the first computation and kept
  Extent zero_extent;                      // always (0, 0): the "nothing" extent of layout
  uint16_t font_generation[DEVICE_COUNT];  // a layout is current only while its stored number equals this
};

// The one record, zero from the start of the program to its end.
extern DrawMetrics draw_metrics;

// Fills every entry of the current output_device from the font selected in `dc`:
// text metrics, pixel size of the current mode, text inset, row height, bar width,
// empty size and, last, the keyword extents. Nothing when `dc` is null.
void compute_device_metrics(Measurer* dc);

// After a font was taken from a file: 7450 (the printer font command) marks the printer
// metrics stale; any other command (7400, the screen font) those of the screen and of
// in-place editing. The fitted printer device is not touched.
void reset_device_metrics(int font_command);

// The vertical length `v` converted to the same physical length in horizontal units of
// `dc`, so bars on a device with non-square pixels look as wide as a row is high.
// `v` itself when `dc` is null or reports no vertical resolution or no width.
int16_t vertical_to_horizontal_length(Measurer* dc, int16_t v);

// Sets the pixel size of the current output_mode: the device point (1, 1) in logical
// coordinates for the scaled views (page preview, overview), else (1, 1). Nothing for a
// null `dc`.
void update_pixel_size(Measurer* dc);

// Declares every layout made for `device` stale: adds 1 to its font generation, never
// giving 0, so that 0 always means "never laid out". Nothing for a device out of range.
void bump_font_generation(OutputDevice device);

// Measures the keyword texts into a device's table (allocating it when `table` is null)
// and returns the table. The keyword code installs it; until then the tables stay as they are.
using KeywordExtentsBuilder = KeywordExtents* (*)(Measurer* dc, KeywordExtents* table);
void set_keyword_extents_builder(KeywordExtentsBuilder builder);

}  // namespace zent
