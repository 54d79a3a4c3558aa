// Test devices for layout and painting: fixed-pitch measurer, recording canvas, fake measuring contexts.
#include "render/tests/canvas_support.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace zent {
namespace test {

// Gives layout and painting tests devices whose answers can be worked out by hand. Measuring adds
// up a width table, drawing becomes a list of calls that each carry a copy of the state they were
// made in, and measuring contexts come from three preset measurers while opens and closes are
// counted. The canvas changes its own state as drawing goes on, and log() turns the list into text
// to compare. Installed and RenderStateGuard replace globals in their constructors and put them
// back in their destructors, so nested ones have to end in reverse order.
TextMetrics font_metrics(int height, int descent, int ave_char_width) {
  TextMetrics m{};
  m.tmHeight = height;
  m.tmAscent = height - descent;
  m.tmDescent = descent;
  m.tmAveCharWidth = ave_char_width;
  m.tmMaxCharWidth = ave_char_width;
  m.tmWeight = 400;
  m.tmLastChar = 255;
  m.tmDefaultChar = '?';
  m.tmBreakChar = ' ';
  return m;
}

// 640 pixels over 160 mm and 480 over 120 mm are both 4 pixels per mm, so horizontal and vertical
// scaling agree. The 4 bits on 1 plane match the 16 colours.
std::map<int, int> square_display_caps() {
  return {{DEVCAP_HORZSIZE, 160}, {DEVCAP_VERTSIZE, 120}, {DEVCAP_HORZRES, 640},
          {DEVCAP_VERTRES, 480},  {DEVCAP_NUMCOLORS, 16}, {DEVCAP_LOGPIXELSX, 96},
          {DEVCAP_LOGPIXELSY, 96}, {DEVCAP_BITSPIXEL, 4},  {DEVCAP_PLANES, 1}};
}

// --- FixedPitchMeasurer -------------------------------------------------------------

FixedPitchMeasurer::FixedPitchMeasurer(TextMetrics m) : metrics(m), caps(square_display_caps()) {
  // widths has no initializer of its own, so this call is what gives all 256 entries a value
  // before the first text_extent.
  set_char_width(m.tmAveCharWidth);
}

void FixedPitchMeasurer::set_char_width(int w) {
  for (int& x : widths) x = w;
}

TextMetrics FixedPitchMeasurer::text_metrics() { return metrics; }

Extent FixedPitchMeasurer::text_extent(const char* text, int length) {
  ++extent_calls;
  // length alone sets the end, so text needs no closing zero; a negative length must not be
  // passed.
  last_text.assign(text, static_cast<size_t>(length));
  long w = 0;
  // Without the cast a byte from 0x80 up would be a negative index where char is signed.
  for (int i = 0; i < length; ++i) w += widths[static_cast<unsigned char>(text[i])];
  // Extent holds 16-bit values, so a sum above 0x7FFF becomes 0x8000 instead of wrapping to a
  // small width. At width 7, 4681 characters give 32767 and are kept, while 4682 give 32774 and
  // become 0x8000.
  auto fit = [](long v) { return static_cast<uint16_t>(v > 0x7FFF ? 0x8000 : v); };
  return Extent{fit(w), fit(metrics.tmHeight)};
}

int FixedPitchMeasurer::device_caps(DeviceCap cap) {
  // find, not the index operator, so that asking for an absent capability does not add it to the
  // test's map.
  auto it = caps.find(cap);
  return it == caps.end() ? 0 : it->second;
}

Point FixedPitchMeasurer::device_to_logical(Point p) {
  return Point{p.x * logical_per_pixel.x, p.y * logical_per_pixel.y};
}

// --- RecordingCanvas ---------------------------------------------------------------

RecordingCanvas::RecordingCanvas(TextMetrics m) : measurer(m) {}

// The state is copied before the caller changes it, so an entry shows what was in force when the
// call came in. The reference points into calls and holds only until the next record, because
// push_back can move the entries.
CanvasCall& RecordingCanvas::record(CanvasCall::Op op) {
  CanvasCall c;
  c.op = op;
  c.state = state;
  calls.push_back(c);
  return calls.back();
}

std::vector<CanvasCall> RecordingCanvas::calls_of(CanvasCall::Op op) const {
  std::vector<CanvasCall> out;
  for (const CanvasCall& c : calls)
    if (c.op == op) out.push_back(c);
  return out;
}

int RecordingCanvas::count(CanvasCall::Op op) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [op](const CanvasCall& c) { return c.op == op; }));
}

std::string describe(const DrawObject& o) {
  switch (o.kind) {
    case DrawObject::NONE: return "none";
    case DrawObject::SLOT: return "slot" + std::to_string(o.slot);
    case DrawObject::MONO_PEN: return "mono-pen";
    case DrawObject::STOCK_WHITE_BRUSH: return "white-brush";
    case DrawObject::STOCK_LTGRAY_BRUSH: return "ltgray-brush";
    case DrawObject::STOCK_BLACK_PEN: return "black-pen";
    case DrawObject::STOCK_NULL_PEN: return "null-pen";
    case DrawObject::STOCK_NULL_BRUSH: return "null-brush";
    case DrawObject::HANDLE: {
      char buf[32];
      // The cast makes the argument fit %llx whatever the width of the handle type.
      std::snprintf(buf, sizeof buf, "handle0x%llx", static_cast<unsigned long long>(o.handle));
      return buf;
    }
  }
  return "?";
}

// Lines, rectangles and rounded rectangles name the pen and brush from the state copied with the
// call. A fill names the brush it was given, as filling does not use the selected one.
std::string RecordingCanvas::log() const {
  std::string out;
  char buf[160];
  for (const CanvasCall& c : calls) {
    const Rect& r = c.rect;
    switch (c.op) {
      case CanvasCall::LINE:
        std::snprintf(buf, sizeof buf, "line %d,%d %d,%d pen=%s rop=%d\n", r.left, r.top, r.right, r.bottom,
                      describe(c.state.pen).c_str(), c.state.rop2);
        break;
      case CanvasCall::TEXT:
        std::snprintf(buf, sizeof buf, "text %d,%d \"%s\" fg=0x%06x bg=0x%06x bk=%d oem=%d\n", r.left, r.top,
                      c.text.c_str(), c.state.text_color, c.state.bk_color, c.state.bk_mode, c.state.oem ? 1 : 0);
        break;
      case CanvasCall::FILL:
        std::snprintf(buf, sizeof buf, "fill %d,%d %d,%d brush=%s\n", r.left, r.top, r.right, r.bottom,
                      describe(c.object).c_str());
        break;
      case CanvasCall::RECTANGLE:
        std::snprintf(buf, sizeof buf, "rectangle %d,%d %d,%d pen=%s brush=%s\n", r.left, r.top, r.right, r.bottom,
                      describe(c.state.pen).c_str(), describe(c.state.brush).c_str());
        break;
      case CanvasCall::ROUND_RECT:
        std::snprintf(buf, sizeof buf, "roundrect %d,%d %d,%d %d,%d pen=%s brush=%s\n", r.left, r.top, r.right,
                      r.bottom, c.value, c.value2, describe(c.state.pen).c_str(), describe(c.state.brush).c_str());
        break;
      default:
        // Has to skip the append below: buf still holds the line of an earlier call, which would
        // otherwise be added again.
        continue;
    }
    out += buf;
  }
  return out;
}

TextMetrics RecordingCanvas::text_metrics() { return measurer.text_metrics(); }
Extent RecordingCanvas::text_extent(const char* text, int length) { return measurer.text_extent(text, length); }
int RecordingCanvas::device_caps(DeviceCap cap) { return measurer.device_caps(cap); }
Point RecordingCanvas::device_to_logical(Point p) { return measurer.device_to_logical(p); }

int RecordingCanvas::save_state() {
  record(CanvasCall::SAVE);
  saved_.push_back(state);
  // Levels count from 1, as with SaveDC: the first save returns 1, and its state lies at index 0.
  return static_cast<int>(saved_.size());
}

void RecordingCanvas::restore_state(int level) {
  // The entry keeps the level as the caller gave it, before a negative one is converted.
  record(CanvasCall::RESTORE).value = level;
  int n = static_cast<int>(saved_.size());
  // A negative level counts back from the latest save. With three saved states, -1 becomes 3 and
  // -3 becomes 1, while -4 becomes 0 and is refused by the next check.
  if (level < 0) level = n + 1 + level;
  if (level < 1 || level > n) return;
  state = saved_[static_cast<size_t>(level - 1)];
  // Drops the restored level and those above it: going back to level 2 of 3 leaves one saved
  // state. The list of calls is not shortened.
  saved_.resize(static_cast<size_t>(level - 1));
}

void RecordingCanvas::select_object(const DrawObject& object) {
  record(CanvasCall::SELECT).object = object;
  switch (object.kind) {
    case DrawObject::NONE:
      // The selection is recorded, but pen, brush and font stay as they were.
      return;
    case DrawObject::SLOT: {
      // Only the type is used, to tell whether the slot replaces the pen or the brush. A slot that
      // is neither changes nothing.
      SlotObjectStyle style = slot_object_style(object.slot, 16);
      if (style.type == SlotObjectStyle::BRUSH) state.brush = object;
      if (style.type == SlotObjectStyle::PEN) state.pen = object;
      return;
    }
    case DrawObject::MONO_PEN:
    case DrawObject::STOCK_BLACK_PEN:
    case DrawObject::STOCK_NULL_PEN:
      state.pen = object;
      return;
    case DrawObject::STOCK_WHITE_BRUSH:
    case DrawObject::STOCK_LTGRAY_BRUSH:
    case DrawObject::STOCK_NULL_BRUSH:
      state.brush = object;
      return;
    case DrawObject::HANDLE:
      state.font = object;  // handles stand for fonts in these tests
      return;
  }
}

void RecordingCanvas::unrealize_object(const DrawObject& brush) { record(CanvasCall::UNREALIZE).object = brush; }

int RecordingCanvas::set_rop2(int mode) {
  record(CanvasCall::SET_ROP2).value = mode;
  // Returns the mode in force until now, as SetROP2 does, so the caller can put it back later. The
  // colour, background mode and OEM setters work the same way.
  return std::exchange(state.rop2, mode);
}

Color RecordingCanvas::set_text_color(Color color) {
  record(CanvasCall::SET_TEXT_COLOR).color = color;
  return std::exchange(state.text_color, color);
}

Color RecordingCanvas::set_bk_color(Color color) {
  record(CanvasCall::SET_BK_COLOR).color = color;
  return std::exchange(state.bk_color, color);
}

int RecordingCanvas::set_bk_mode(int mode) {
  record(CanvasCall::SET_BK_MODE).value = mode;
  return std::exchange(state.bk_mode, mode);
}

// Unlike the visibility and clip box queries, this leaves no entry in calls.
int RecordingCanvas::get_bk_mode() { return state.bk_mode; }

bool RecordingCanvas::set_oem_conversion(bool on) {
  record(CanvasCall::SET_OEM).value = on ? 1 : 0;
  return std::exchange(state.oem, on);
}

void RecordingCanvas::move_to(int32_t x, int32_t y) {
  CanvasCall& c = record(CanvasCall::MOVE_TO);
  c.rect = Rect{x, y, x, y};
  state.position = Point{x, y};
}

void RecordingCanvas::line_to(int32_t x, int32_t y) {
  CanvasCall& c = record(CanvasCall::LINE);
  // The start has to be read before the position moves on. After move_to(10, 20), line_to(30, 20)
  // records 10,20 to 30,20, and the next line starts at 30,20.
  c.rect = Rect{state.position.x, state.position.y, x, y};
  state.position = Point{x, y};
}

void RecordingCanvas::text_out(int32_t x, int32_t y, const char* text, int length) {
  CanvasCall& c = record(CanvasCall::TEXT);
  // Only the given point is stored. No width is measured, so extent_calls does not change, and the
  // current position stays where it was.
  c.rect = Rect{x, y, x, y};
  c.text.assign(text, static_cast<size_t>(length));
}

void RecordingCanvas::fill_rect(const Rect& r, const DrawObject& brush) {
  CanvasCall& c = record(CanvasCall::FILL);
  c.rect = r;
  c.object = brush;
}

void RecordingCanvas::rectangle(const Rect& r) { record(CanvasCall::RECTANGLE).rect = r; }

void RecordingCanvas::round_rect(const Rect& r, int32_t ellipse_width, int32_t ellipse_height) {
  CanvasCall& c = record(CanvasCall::ROUND_RECT);
  c.rect = r;
  c.value = ellipse_width;
  c.value2 = ellipse_height;
}

bool RecordingCanvas::rect_visible(const Rect& r) {
  record(CanvasCall::RECT_VISIBLE).rect = r;
  // Rectangles that only share an edge do not overlap. With a clip box of 0,0 to 100,50, one whose
  // left is 100 is not visible, while one ending at right 101 and starting at 99 is, if its rows
  // overlap too.
  return r.left < clip.right && clip.left < r.right && r.top < clip.bottom && clip.top < r.bottom;
}

bool RecordingCanvas::point_visible(int32_t x, int32_t y) {
  record(CanvasCall::POINT_VISIBLE).rect = Rect{x, y, x, y};
  // The left and top edges belong to the clip box, the right and bottom ones do not: in 0,0 to
  // 100,50 the point 0,0 is visible and 100,0 is not.
  return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
}

Rect RecordingCanvas::clip_box() {
  record(CanvasCall::CLIP_BOX);
  return clip;
}

// --- FakeMeasureContextSource ----------------------------------------------------------

FakeMeasureContextSource::FakeMeasureContextSource()
    : job(font_metrics(40, 8, 20)), printer(font_metrics(40, 8, 20)), window(font_metrics(16, 3, 7)) {}

// The job's measurer is lent, not opened, so no counter moves. Handing it to close_measurer would
// put open_now out of step.
Measurer* FakeMeasureContextSource::print_job_measurer() { return has_job ? &job : nullptr; }

Measurer* FakeMeasureContextSource::open_printer_measurer() {
  if (!has_printer) return nullptr;
  ++printer_opens;
  ++open_now;
  // The same object comes back on each open, so metrics set by a test stay and extent_calls adds
  // up over several opens.
  return &printer;
}

Measurer* FakeMeasureContextSource::open_window_measurer() {
  if (!has_window) return nullptr;
  ++window_opens;
  ++open_now;
  return &window;
}

void FakeMeasureContextSource::close_measurer(Measurer* measurer) {
  // Null, the result of an open that failed, is not counted. After balanced use open_now is 0 and
  // closes equals printer_opens plus window_opens.
  if (!measurer) return;
  ++closes;
  --open_now;
}

FakeMeasureContextSource::Installed::Installed(FakeMeasureContextSource* source)
    : previous_(measure_context_source()) {
  // previous_ was read in the initializer list, before the replacement here. The source has to
  // outlive this object.
  set_measure_context_source(source);
}

FakeMeasureContextSource::Installed::~Installed() { set_measure_context_source(previous_); }

// --- RenderStateGuard ------------------------------------------------------------------

RenderStateGuard::RenderStateGuard()
    : device_(output_device), mode_(output_mode), metrics_(draw_metrics), scheme_(color_scheme),
      flags_{if_vertical, line_numbers_shown, segment_numbers_shown, file_in_separate_window,
             segment_in_separate_window} {
  // The initializer list has already copied the old values, so the globals can be overwritten from
  // here on.
  output_device = DEVICE_SCREEN;
  output_mode = OUTPUT_WINDOW;
  draw_metrics = DrawMetrics{};
  color_scheme = ColorScheme{};
  // Has to come after the assignment of the empty scheme, which would wipe the default colours and
  // the white custom colours again.
  set_default_colors(color_scheme.colors);
  for (Color& c : color_scheme.custom_colors) c = COLOR_WHITE_RGB;
  if_vertical = line_numbers_shown = segment_numbers_shown = false;
  file_in_separate_window = segment_in_separate_window = false;
}

RenderStateGuard::~RenderStateGuard() {
  output_device = device_;
  output_mode = mode_;
  draw_metrics = metrics_;
  color_scheme = scheme_;
  // The indexes follow the order in which the constructor filled flags_; a new flag has to be
  // added in both places.
  if_vertical = flags_[0];
  line_numbers_shown = flags_[1];
  segment_numbers_shown = flags_[2];
  file_in_separate_window = flags_[3];
  segment_in_separate_window = flags_[4];
}

}  // namespace test
}  // namespace zent
