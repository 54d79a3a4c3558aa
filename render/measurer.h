// Measuring interface: what layout needs from an output device (font metrics, text extents, a few capabilities).
//
// Layout is written once for every output device. It never talks to a device context
// directly: it measures through a `Measurer`, which the Win32 build implements over a
// GDI device context (render/gdi_canvas.h) and the tests over a fixed-pitch font
// (render/tests/canvas_support.h). A null `Measurer*` plays the part of "no DC".
//
// Which device a text is measured on depends on `output_mode` (the page preview measures
// on the printer, the overview on its diagram window); `MeasureContextSource` supplies
// those other devices and `output_text_extent` (render/drawing.h) makes the choice.
#pragma once

#include <cstdint>

#include "core/model/construct.h"  // Extent, Rect

namespace zent {

struct Point {
  int32_t x;
  int32_t y;
};

// The metrics of the font selected in a device, field for field those of the Windows
// TEXTMETRIC record, so that the GDI side copies them without interpretation.
struct TextMetrics {
  int32_t tmHeight;
  int32_t tmAscent;
  int32_t tmDescent;
  int32_t tmInternalLeading;
  int32_t tmExternalLeading;
  int32_t tmAveCharWidth;
  int32_t tmMaxCharWidth;
  int32_t tmWeight;
  int32_t tmOverhang;
  int32_t tmDigitizedAspectX;
  int32_t tmDigitizedAspectY;
  uint8_t tmFirstChar;
  uint8_t tmLastChar;
  uint8_t tmDefaultChar;
  uint8_t tmBreakChar;
  uint8_t tmItalic;
  uint8_t tmUnderlined;
  uint8_t tmStruckOut;
  uint8_t tmPitchAndFamily;
  uint8_t tmCharSet;
};

// Device capabilities that layout and the colour scheme ask for. The values are the
// GetDeviceCaps indices, so the GDI side passes them through unchanged.
enum DeviceCap : int {
  DEVCAP_HORZSIZE = 4,    // width of the display surface in millimetres
  DEVCAP_VERTSIZE = 6,    // height in millimetres
  DEVCAP_HORZRES = 8,     // width in pixels
  DEVCAP_VERTRES = 10,    // height in pixels
  DEVCAP_BITSPIXEL = 12,  // colour bits per pixel
  DEVCAP_PLANES = 14,     // colour planes
  DEVCAP_NUMCOLORS = 24,  // entries of the device's colour table; -1 for a device with more colours than a table holds
  DEVCAP_LOGPIXELSX = 88, // pixels per logical inch, horizontally
  DEVCAP_LOGPIXELSY = 90, // pixels per logical inch, vertically
};

// A device that texts can be measured on.
class Measurer {
 public:
  virtual ~Measurer() = default;

  // Metrics of the font currently selected in the device. A device that cannot tell
  // gives a record of zeros.
  virtual TextMetrics text_metrics() = 0;

  // Extent of the first `length` characters of `text` (ANSI) in the current font and
  // mapping, as GetTextExtentPoint gives it: the height is the font's height even for
  // 0 characters. `text` is never null here and `length` is never negative or beyond
  // the text's terminating NUL (output_text_extent sees to that). A width or height
  // that does not fit 15 bits comes back as 0x8000, the mark of a part too large to lay out.
  virtual Extent text_extent(const char* text, int length) = 0;

  // GetDeviceCaps of the device; 0 for a capability the device does not report.
  virtual int device_caps(DeviceCap cap) = 0;

  // The device point `p` in logical coordinates of the current mapping (DPtoLP).
  virtual Point device_to_logical(Point p) = 0;
};

// Supplies the devices that texts are measured on when it is not the one being drawn
// into. The Win32 build installs one at start-up (render/gdi_canvas.h); with none
// installed there is no printer and no diagram window to measure on.
class MeasureContextSource {
 public:
  virtual ~MeasureContextSource() = default;

  // The printer DC of the print job that is open now, or null when no job is open.
  // It belongs to the print job: the caller neither keeps nor closes it.
  virtual Measurer* print_job_measurer() = 0;

  // A printer information context with the printer font selected, made for the caller;
  // null when no printer is available. Give it back with close_measurer.
  virtual Measurer* open_printer_measurer() = 0;

  // A DC of the current diagram window prepared with that window's mapping and screen
  // font; null when there is no diagram window. Give it back with close_measurer.
  virtual Measurer* open_window_measurer() = 0;

  // Releases a measurer from open_printer_measurer or open_window_measurer; nothing for null.
  virtual void close_measurer(Measurer* measurer) = 0;
};

// The source in force (null: none). The source is not owned; whoever installs it keeps
// it alive until it installs null or another one.
void set_measure_context_source(MeasureContextSource* source);
MeasureContextSource* measure_context_source();

}  // namespace zent
