// Win32 drawing: the GDI measurer and canvas over a device context, the GDI source of measuring contexts, and the colour scheme's pens and brushes.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "render/canvas.h"
#include "render/colors.h"
#include "render/measurer.h"

namespace zent {

// Measures on a device context. The DC stays the caller's.
class GdiMeasurer : public Measurer {
 public:
  explicit GdiMeasurer(HDC dc) : dc_(dc) {}
  HDC dc() const { return dc_; }

  TextMetrics text_metrics() override;
  Extent text_extent(const char* text, int length) override;
  int device_caps(DeviceCap cap) override;
  Point device_to_logical(Point p) override;

 private:
  HDC dc_;
};

// Draws on a device context. Pens and brushes named by colour slot are those of
// `color_scheme` (made by create_color_objects); stock objects come from the system.
// With OEM conversion on, texts are turned into OEM before they are measured or drawn.
// The DC stays the caller's; the canvas leaves its state as painting left it.
class GdiCanvas : public Canvas {
 public:
  explicit GdiCanvas(HDC dc) : dc_(dc) {}
  HDC dc() const { return dc_; }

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
  // The text as it goes to the device: converted into oem_buffer_ while conversion is on.
  const char* device_text(const char* text, int length);

  HDC dc_;
  bool oem_ = false;
  std::vector<std::pair<int, bool>> saved_oem_;  // (SaveDC level, OEM conversion then)
  std::string oem_buffer_;
};

// The GDI object a DrawObject stands for; null for none or a slot whose object was never made.
HGDIOBJ resolve_draw_object(const DrawObject& object);

// Where the devices of a MeasureContextSource come from. Each routine may be left
// unset; then that device is not available.
struct GdiMeasureContexts {
  HDC (*print_job_dc)() = nullptr;          // the open print job's printer DC, or null
  HDC (*open_printer_ic)() = nullptr;       // a printer information context with the printer font selected
  void (*release_printer_ic)(HDC) = nullptr;
  HDC (*open_window_dc)() = nullptr;        // a DC of the current diagram window with its mapping and screen font
  void (*release_window_dc)(HDC) = nullptr;
};

// A MeasureContextSource over device contexts. Contexts may be opened while others are
// open (a layout on a printer information context that measures a text in the page
// preview opens a second one).
class GdiMeasureContextSource : public MeasureContextSource {
 public:
  explicit GdiMeasureContextSource(const GdiMeasureContexts& contexts) : contexts_(contexts), job_(nullptr) {}
  ~GdiMeasureContextSource() override;

  Measurer* print_job_measurer() override;
  Measurer* open_printer_measurer() override;
  Measurer* open_window_measurer() override;
  void close_measurer(Measurer* measurer) override;

 private:
  GdiMeasureContexts contexts_;
  GdiMeasurer job_;
  std::vector<Measurer*> open_;
};

// --- The colour scheme's GDI objects ---------------------------------------------------

// NUMCOLORS of the display, asked on a DC of `window` (of the screen when null).
int display_color_count(HWND window);

// Makes the pen or brush of `slot` from colors[slot], replacing the one it had; with
// slot -1 those of all slots and then the black dotted pen for monochrome printing.
void create_color_objects(HWND window, const Color colors[COLOR_SLOT_COUNT], int slot);

// Makes anew the objects of the slots whose bits are set (after the Representation
// dialog changed their colours).
void remake_color_objects(HWND window, uint32_t slot_mask);

// Deletes the objects of all slots and the monochrome pen.
void delete_color_objects();

// Fills the window's client area with the background brush; 1 when done, 0 without
// window, DC or brush.
int fill_window_background(HWND window, HDC dc);

}  // namespace zent
