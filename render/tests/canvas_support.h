// Test devices for layout and painting: a fixed-pitch measurer, a recording canvas and a fake source of measuring contexts.
//
// Layout and painting never see a real device in the portable tests. They get:
//
//   FixedPitchMeasurer  a font where every character is `char_width` wide (per-character
//                       widths can be changed) and every extent is `metrics.tmHeight`
//                       high, with device capabilities set by the test. Counts its
//                       text_extent calls and keeps the last text, so a test can tell on
//                       which device a text was measured.
//
//   RecordingCanvas     a Canvas that measures like a FixedPitchMeasurer (its `measurer`
//                       member), keeps the drawing state as a device context would
//                       (selected pen, brush and font, colours, modes, saved states,
//                       current position, clip box) and records every call with the
//                       state it was made in. `log()` gives the calls as text lines,
//                       which makes painting tests readable:
//                         "line 10,20 30,20 pen=slot1 rop=13"
//                         "text 5,7 \"if (\" fg=0xff0000 bg=0xffffff bk=1 oem=0"
//                         "fill 0,0 100,50 brush=slot0"
//
//   FakeMeasureContextSource
//                       a MeasureContextSource with three FixedPitchMeasurers (print
//                       job, printer information context, diagram window), each
//                       available or not, that counts how often contexts were opened
//                       and closed. `Installed` puts it in force for one test.
//
// Every output_device / output_mode / draw_metrics / color_scheme change a test makes is
// global; `RenderStateGuard` saves and restores them around a test.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "render/canvas.h"
#include "render/colors.h"
#include "render/measurer.h"
#include "render/output_device.h"

namespace zent {
namespace test {

// Metrics of a font with the given height, descent and average width (ascent = height -
// descent, maximum width = average width, weight 400).
TextMetrics font_metrics(int height, int descent, int ave_char_width);

// A display of 640 x 480 pixels and 160 x 120 mm (square pixels), 96 dpi, 16 colours.
std::map<int, int> square_display_caps();

class FixedPitchMeasurer : public Measurer {
 public:
  explicit FixedPitchMeasurer(TextMetrics m = font_metrics(16, 3, 7));

  TextMetrics metrics;
  int widths[256];                 // width of each character (unsigned byte), all `char_width` at first
  std::map<int, int> caps;         // device_caps answers; missing ones give 0
  Point logical_per_pixel{1, 1};   // device_to_logical multiplies by these
  int extent_calls = 0;            // text_extent calls so far
  std::string last_text;           // the characters measured last

  // Sets every character's width.
  void set_char_width(int w);

  TextMetrics text_metrics() override;
  Extent text_extent(const char* text, int length) override;
  int device_caps(DeviceCap cap) override;
  Point device_to_logical(Point p) override;
};

// Drawing state of a RecordingCanvas, as a device context holds it.
struct CanvasState {
  DrawObject pen = DrawObject::stock(DrawObject::STOCK_BLACK_PEN);
  DrawObject brush = DrawObject::stock(DrawObject::STOCK_WHITE_BRUSH);
  DrawObject font;
  Color text_color = COLOR_BLACK_RGB;
  Color bk_color = COLOR_WHITE_RGB;
  int bk_mode = BK_OPAQUE;
  int rop2 = ROP2_COPYPEN;
  bool oem = false;
  Point position{0, 0};
};

// One recorded call.
struct CanvasCall {
  enum Op {
    SAVE, RESTORE, SELECT, UNREALIZE, SET_ROP2, SET_TEXT_COLOR, SET_BK_COLOR, SET_BK_MODE,
    SET_OEM, MOVE_TO, LINE, TEXT, FILL, RECTANGLE, ROUND_RECT, RECT_VISIBLE, POINT_VISIBLE,
    CLIP_BOX,
  };
  Op op;
  Rect rect{0, 0, 0, 0};  // LINE: from (left, top) to (right, bottom); TEXT, MOVE_TO, POINT_VISIBLE: left, top
  DrawObject object;       // SELECT, UNREALIZE, FILL
  int value = 0;           // SET_ROP2, SET_BK_MODE, SET_OEM, RESTORE: the value given; ROUND_RECT: ellipse width
  int value2 = 0;          // ROUND_RECT: ellipse height
  Color color = 0;         // SET_TEXT_COLOR, SET_BK_COLOR
  std::string text;        // TEXT: the characters drawn, as given (before any OEM conversion)
  CanvasState state;       // the state when the call was made
};

class RecordingCanvas : public Canvas {
 public:
  explicit RecordingCanvas(TextMetrics m = font_metrics(16, 3, 7));

  FixedPitchMeasurer measurer;                       // measures for the canvas; set it up freely
  Rect clip{-1000000, -1000000, 1000000, 1000000};   // the clip box for the visibility queries
  CanvasState state;                                 // current state
  std::vector<CanvasCall> calls;                     // everything done so far

  // Calls of one kind, in order.
  std::vector<CanvasCall> calls_of(CanvasCall::Op op) const;
  int count(CanvasCall::Op op) const;
  // The drawing calls (lines, texts, fills, rectangles) as text, one per line; state
  // changes and queries are left out.
  std::string log() const;
  void clear() { calls.clear(); }

  TextMetrics text_metrics() override;
  Extent text_extent(const char* text, int length) override;
  int device_caps(DeviceCap cap) override;
  Point device_to_logical(Point p) override;

  int save_state() override;
  void restore_state(int level) override;
  void select_object(const DrawObject& object) override;
  void unrealize_object(const DrawObject& brush) override;
  int set_rop2(int mode) override;
  Color set_text_color(Color color) override;
  Color set_bk_color(Color color) override;
  int set_bk_mode(int mode) override;
  int get_bk_mode() override;
  bool set_oem_conversion(bool on) override;
  void move_to(int32_t x, int32_t y) override;
  void line_to(int32_t x, int32_t y) override;
  void text_out(int32_t x, int32_t y, const char* text, int length) override;
  void fill_rect(const Rect& r, const DrawObject& brush) override;
  void rectangle(const Rect& r) override;
  void round_rect(const Rect& r, int32_t ellipse_width, int32_t ellipse_height) override;
  bool rect_visible(const Rect& r) override;
  bool point_visible(int32_t x, int32_t y) override;
  Rect clip_box() override;

 private:
  CanvasCall& record(CanvasCall::Op op);
  std::vector<CanvasState> saved_;
};

// "none", "slot3", "mono-pen", "white-brush", "ltgray-brush", "black-pen", "null-pen",
// "null-brush" or "handle0x...".
std::string describe(const DrawObject& object);

class FakeMeasureContextSource : public MeasureContextSource {
 public:
  FakeMeasureContextSource();

  FixedPitchMeasurer job;      // the print job's printer DC
  FixedPitchMeasurer printer;  // a printer information context
  FixedPitchMeasurer window;   // the current diagram window's DC
  bool has_job = false;
  bool has_printer = true;
  bool has_window = true;
  int printer_opens = 0;
  int window_opens = 0;
  int closes = 0;
  int open_now = 0;  // contexts opened and not yet closed

  Measurer* print_job_measurer() override;
  Measurer* open_printer_measurer() override;
  Measurer* open_window_measurer() override;
  void close_measurer(Measurer* measurer) override;

  // Puts the source in force for its lifetime.
  class Installed {
   public:
    explicit Installed(FakeMeasureContextSource* source);
    ~Installed();

   private:
    MeasureContextSource* previous_;
  };
};

// Saves the selectors, the draw metrics, the colour scheme and the display settings and
// puts them back at its end; starts from zeroed metrics, default colours, window mode on
// the screen, PrintMono off and all display flags off.
class RenderStateGuard {
 public:
  RenderStateGuard();
  ~RenderStateGuard();

 private:
  OutputDevice device_;
  OutputMode mode_;
  DrawMetrics metrics_;
  ColorScheme scheme_;
  bool flags_[5];
};

}  // namespace test
}  // namespace zent
