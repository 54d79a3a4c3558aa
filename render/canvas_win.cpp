// GDI measurer and canvas over a device context, and the GDI source of measuring contexts.
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "core/platform/codepage.h"
#include "render/gdi_canvas.h"

namespace zent {

namespace {

TextMetrics metrics_of(HDC dc) {
  TextMetrics m{};
  TEXTMETRICA tm;
  // Without a DC, or when GDI fails, the caller gets metrics that are all zero.
  if (!dc || !GetTextMetricsA(dc, &tm)) return m;
  m.tmHeight = tm.tmHeight;
  m.tmAscent = tm.tmAscent;
  m.tmDescent = tm.tmDescent;
  m.tmInternalLeading = tm.tmInternalLeading;
  m.tmExternalLeading = tm.tmExternalLeading;
  m.tmAveCharWidth = tm.tmAveCharWidth;
  m.tmMaxCharWidth = tm.tmMaxCharWidth;
  m.tmWeight = tm.tmWeight;
  m.tmOverhang = tm.tmOverhang;
  m.tmDigitizedAspectX = tm.tmDigitizedAspectX;
  m.tmDigitizedAspectY = tm.tmDigitizedAspectY;
  m.tmFirstChar = static_cast<uint8_t>(tm.tmFirstChar);
  m.tmLastChar = static_cast<uint8_t>(tm.tmLastChar);
  m.tmDefaultChar = static_cast<uint8_t>(tm.tmDefaultChar);
  m.tmBreakChar = static_cast<uint8_t>(tm.tmBreakChar);
  m.tmItalic = tm.tmItalic;
  m.tmUnderlined = tm.tmUnderlined;
  m.tmStruckOut = tm.tmStruckOut;
  m.tmPitchAndFamily = tm.tmPitchAndFamily;
  m.tmCharSet = tm.tmCharSet;
  return m;
}

// A half that does not fit 15 bits is the mark of a part too large to lay out.
uint16_t extent_half(LONG v) {
  // Works on the magnitude, so -5 gives 5. 32767 still fits; 32768 and everything above it become
  // 0x8000.
  v = std::labs(v);
  return static_cast<uint16_t>(v > 0x7FFF ? 0x8000 : v);
}

Extent extent_of(HDC dc, const char* text, int length) {
  SIZE size{0, 0};
  // Bad arguments and a failed call give an extent of 0 by 0, which a caller cannot tell from that
  // of an empty text.
  if (!dc || !text || length < 0 || !GetTextExtentPoint32A(dc, text, length, &size)) return Extent{0, 0};
  return Extent{extent_half(size.cx), extent_half(size.cy)};
}

// The value goes to GetDeviceCaps unchanged, so the DeviceCap constants must equal the GDI
// indexes.
int caps_of(HDC dc, DeviceCap cap) { return dc ? GetDeviceCaps(dc, cap) : 0; }

Point logical_of(HDC dc, Point p) {
  POINT pt{p.x, p.y};
  // Converts with the mapping the DC has at this moment; without a DC the point comes back
  // unchanged.
  if (dc) DPtoLP(dc, &pt, 1);
  return Point{pt.x, pt.y};
}

RECT to_rect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// A measurer made for one caller, given back through close_measurer.
class OpenedMeasurer : public GdiMeasurer {
 public:
  OpenedMeasurer(HDC dc, void (*release)(HDC)) : GdiMeasurer(dc), release_(release) {}
  // Gives the DC back through the function paired with the one that opened it. It does not clear
  // anything, so it must run once, just before the delete; deleting the object does not call it.
  void release() {
    if (release_) release_(dc());
  }

 private:
  void (*release_)(HDC);
};

}  // namespace

// --- GdiMeasurer -----------------------------------------------------------------------

TextMetrics GdiMeasurer::text_metrics() { return metrics_of(dc_); }
// Measures the bytes as passed; only GdiCanvas applies the OEM conversion.
Extent GdiMeasurer::text_extent(const char* text, int length) { return extent_of(dc_, text, length); }
int GdiMeasurer::device_caps(DeviceCap cap) { return caps_of(dc_, cap); }
Point GdiMeasurer::device_to_logical(Point p) { return logical_of(dc_, p); }

// --- GdiCanvas ---------------------------------------------------------------------------

HGDIOBJ resolve_draw_object(const DrawObject& o) {
  switch (o.kind) {
    case DrawObject::NONE:
      return nullptr;
    case DrawObject::SLOT:
      // The range check comes before the table access because a DrawObject can carry any slot
      // number, and its default is -1.
      if (o.slot < 0 || o.slot >= COLOR_SLOT_COUNT) return nullptr;
      return reinterpret_cast<HGDIOBJ>(color_scheme.objects[o.slot]);
    case DrawObject::MONO_PEN:
      return reinterpret_cast<HGDIOBJ>(color_scheme.mono_pen);
    case DrawObject::STOCK_WHITE_BRUSH:
      return GetStockObject(WHITE_BRUSH);
    case DrawObject::STOCK_LTGRAY_BRUSH:
      return GetStockObject(LTGRAY_BRUSH);
    case DrawObject::STOCK_BLACK_PEN:
      return GetStockObject(BLACK_PEN);
    case DrawObject::STOCK_NULL_PEN:
      return GetStockObject(NULL_PEN);
    case DrawObject::STOCK_NULL_BRUSH:
      return GetStockObject(NULL_BRUSH);
    case DrawObject::HANDLE:
      return reinterpret_cast<HGDIOBJ>(o.handle);
  }
  return nullptr;
}

// Returns either the caller's own pointer or oem_buffer_, whose content lasts only until the next
// call. The text needs no terminating zero, since just `length` bytes are copied, and callers pass
// the same length on to GDI afterwards.
const char* GdiCanvas::device_text(const char* text, int length) {
  if (!oem_) return text;
  oem_buffer_.assign(text, static_cast<size_t>(length));
  // The pair that read the file, so that every character of an OEM source shows as itself.
  file_ansi_to_oem_buff(oem_buffer_.data(), oem_buffer_.data(), oem_buffer_.size());
  return oem_buffer_.data();
}

TextMetrics GdiCanvas::text_metrics() { return metrics_of(dc_); }

Extent GdiCanvas::text_extent(const char* text, int length) {
  // Must be checked before device_text: with conversion on, that would copy from a null pointer or
  // take a negative length as a huge size.
  if (!text || length < 0) return Extent{0, 0};
  return extent_of(dc_, device_text(text, length), length);
}

int GdiCanvas::device_caps(DeviceCap cap) { return caps_of(dc_, cap); }
Point GdiCanvas::device_to_logical(Point p) { return logical_of(dc_, p); }

int GdiCanvas::save_state() {
  int level = dc_ ? SaveDC(dc_) : 0;
  // GDI does not know the OEM flag, so it is kept here beside the level that SaveDC returned. A
  // failed save adds no entry.
  if (level > 0) saved_oem_.emplace_back(level, oem_);
  return level > 0 ? level : 0;
}

void GdiCanvas::restore_state(int level) {
  if (!dc_ || saved_oem_.empty()) return;
  // The default, for level -1, is the entry saved last. Its real level is passed to RestoreDC
  // below, so that GDI and saved_oem_ drop the same states.
  auto it = saved_oem_.end() - 1;
  if (level != -1) {
    it = std::find_if(saved_oem_.begin(), saved_oem_.end(), [level](const auto& s) { return s.first == level; });
    if (it == saved_oem_.end()) return;
  }
  // The flag and the list change only after GDI has restored. With levels 1, 2 and 3 saved,
  // restoring 2 takes the flag kept for 2 and drops entries 2 and 3, leaving 1.
  if (!RestoreDC(dc_, it->first)) return;
  oem_ = it->second;
  saved_oem_.erase(it, saved_oem_.end());
}

void GdiCanvas::select_object(const DrawObject& object) {
  HGDIOBJ h = resolve_draw_object(object);
  // The object replaced is not reported; a caller gets it back by bracketing the selection with
  // save_state and restore_state.
  if (dc_ && h) SelectObject(dc_, h);
}

void GdiCanvas::unrealize_object(const DrawObject& brush) {
  HGDIOBJ h = resolve_draw_object(brush);
  if (h) UnrealizeObject(h);
}

int GdiCanvas::set_rop2(int mode) { return dc_ ? SetROP2(dc_, mode) : 0; }
// Without a DC the result is 0, which is also the value of black.
Color GdiCanvas::set_text_color(Color color) { return dc_ ? SetTextColor(dc_, color) : 0; }
Color GdiCanvas::set_bk_color(Color color) { return dc_ ? SetBkColor(dc_, color) : 0; }
int GdiCanvas::set_bk_mode(int mode) { return dc_ ? SetBkMode(dc_, mode) : 0; }
int GdiCanvas::get_bk_mode() { return dc_ ? GetBkMode(dc_) : 0; }

bool GdiCanvas::set_oem_conversion(bool on) {
  bool previous = oem_;
  oem_ = on;
  return previous;
}

void GdiCanvas::move_to(int32_t x, int32_t y) {
  if (dc_) MoveToEx(dc_, x, y, nullptr);
}

void GdiCanvas::line_to(int32_t x, int32_t y) {
  if (dc_) LineTo(dc_, x, y);
}

void GdiCanvas::text_out(int32_t x, int32_t y, const char* text, int length) {
  if (!dc_ || !text || length <= 0) return;
  TextOutA(dc_, x, y, device_text(text, length), length);
}

void GdiCanvas::fill_rect(const Rect& r, const DrawObject& brush) {
  HGDIOBJ h = resolve_draw_object(brush);
  if (!dc_ || !h) return;
  RECT rc = to_rect(r);
  FillRect(dc_, &rc, static_cast<HBRUSH>(h));
}

void GdiCanvas::rectangle(const Rect& r) {
  if (dc_) Rectangle(dc_, r.left, r.top, r.right, r.bottom);
}

void GdiCanvas::round_rect(const Rect& r, int32_t ellipse_width, int32_t ellipse_height) {
  if (dc_) RoundRect(dc_, r.left, r.top, r.right, r.bottom, ellipse_width, ellipse_height);
}

bool GdiCanvas::rect_visible(const Rect& r) {
  // Without a DC nothing counts as visible.
  if (!dc_) return false;
  RECT rc = to_rect(r);
  return RectVisible(dc_, &rc) != FALSE;
}

bool GdiCanvas::point_visible(int32_t x, int32_t y) { return dc_ && PtVisible(dc_, x, y) != FALSE; }

Rect GdiCanvas::clip_box() {
  RECT rc{0, 0, 0, 0};
  // Without a DC the rectangle stays empty at 0, 0.
  if (dc_) GetClipBox(dc_, &rc);
  return Rect{rc.left, rc.top, rc.right, rc.bottom};
}

// --- GdiMeasureContextSource -------------------------------------------------------------

GdiMeasureContextSource::~GdiMeasureContextSource() {
  // Gives back what callers never closed. The cast holds because both open functions below put
  // only OpenedMeasurer objects into open_.
  for (Measurer* m : open_) {
    auto* opened = static_cast<OpenedMeasurer*>(m);
    opened->release();
    delete opened;
  }
}

Measurer* GdiMeasureContextSource::print_job_measurer() {
  HDC dc = contexts_.print_job_dc ? contexts_.print_job_dc() : nullptr;
  if (!dc) return nullptr;
  // The measurer lives in the member job_, so each call replaces what an earlier returned pointer
  // shows. It is not entered in open_: close_measurer ignores it, and the job's DC is not released
  // from here.
  job_ = GdiMeasurer(dc);
  return &job_;
}

Measurer* GdiMeasureContextSource::open_printer_measurer() {
  HDC dc = contexts_.open_printer_ic ? contexts_.open_printer_ic() : nullptr;
  if (!dc) return nullptr;
  // The source owns the measurer until close_measurer or the destructor deletes it, and the
  // release function must match the opener used above.
  auto* m = new OpenedMeasurer(dc, contexts_.release_printer_ic);
  open_.push_back(m);
  return m;
}

Measurer* GdiMeasureContextSource::open_window_measurer() {
  HDC dc = contexts_.open_window_dc ? contexts_.open_window_dc() : nullptr;
  if (!dc) return nullptr;
  auto* m = new OpenedMeasurer(dc, contexts_.release_window_dc);
  open_.push_back(m);
  return m;
}

void GdiMeasureContextSource::close_measurer(Measurer* measurer) {
  auto it = std::find(open_.begin(), open_.end(), measurer);
  if (it == open_.end()) return;  // not one of ours: nothing to release
  // Taken out of the list before the delete, so that the destructor does not release it again and
  // a second close with the same pointer finds nothing.
  open_.erase(it);
  auto* opened = static_cast<OpenedMeasurer*>(measurer);
  opened->release();
  delete opened;
}

}  // namespace zent
