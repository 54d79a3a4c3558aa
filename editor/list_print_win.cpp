// The list printer on GDI: fonts, texts and rules on the printer's device context, the
// engine's installation, and printing the Structure list's rows.
#include "editor/list_print_win.h"

#include <memory>

#include "core/settings/font_spec.h"
#include "core/settings/settings.h"
#include "editor/list_print.h"
#include "editor/print_job_win.h"
#include "editor/structure_list.h"
#include "editor/structure_list_win.h"
#include "render/fonts.h"

namespace zent {
namespace {

// Draws list pages on whatever device context the current print job has. The context is asked of
// `calls_` on each call, so nothing of it is kept here, and without one the methods draw nothing
// and return zero or default values. Measuring and text output use the font last chosen by
// select_font, so create_fonts and select_font come before them.
class GdiListSurface : public ListPrintSurface {
 public:
  GdiListSurface(PrintCalls* calls, void (*show_status)(const char*))
      : calls_(calls), show_status_(show_status) {}

  ListPageGeometry geometry() override {
    ListPageGeometry page;
    HDC dc = this->dc();
    if (!dc) return page;
    page.horzres = GetDeviceCaps(dc, HORZRES);
    page.vertres = GetDeviceCaps(dc, VERTRES);
    page.horzsize_mm = GetDeviceCaps(dc, HORZSIZE);
    page.vertsize_mm = GetDeviceCaps(dc, VERTSIZE);
    page.offset_x = GetDeviceCaps(dc, PHYSICALOFFSETX);
    page.offset_y = GetDeviceCaps(dc, PHYSICALOFFSETY);
    page.physical_width = GetDeviceCaps(dc, PHYSICALWIDTH);
    page.physical_height = GetDeviceCaps(dc, PHYSICALHEIGHT);
    // A device without physical sizes (a display standing in) has no border.
    if (page.physical_width <= 0) page.physical_width = page.horzres + 2 * page.offset_x;
    // With vertres 6600 and offset_y 0 the sheet becomes 6600 high, exactly the printable area.
    if (page.physical_height <= 0) page.physical_height = page.vertres + 2 * page.offset_y;
    return page;
  }

  void create_fonts() override {
    // Fonts of an earlier call go first, so repeated calls do not leave GDI fonts behind.
    delete_fonts();
    HDC dc = this->dc();
    if (!dc) return;
    std::unique_ptr<FontDevice> device = make_dc_font_device(dc);
    // The printer font is shared with layout and the Page preview: it is used as it is, and
    // the bold fonts are made from a copy of its LOGFONT.
    LogFont16 base;
    if (printer_font.font) {
      base = printer_font.logfont;
      fonts_[kListFontNormal] = printer_font.font;
      own_normal_ = false;
    } else {
      // Without a printer font the normal font comes from a default LogFont16. It is marked as
      // owned only if creation succeeded, and that mark is what lets delete_fonts destroy it.
      fonts_[kListFontNormal] = device->create_font(base);
      own_normal_ = fonts_[kListFontNormal] != nullptr;
    }
    LogFont16 bold, title;
    list_bold_logfonts(base, &bold, &title);
    fonts_[kListFontTitle] = device->create_font(title);
    fonts_[kListFontBold] = device->create_font(bold);
  }

  void delete_fonts() override {
    HDC dc = this->dc();
    // A font still selected would not be deleted.
    if (dc) SelectObject(dc, GetStockObject(DEVICE_DEFAULT_FONT));
    for (int i = 0; i <= kListFontBold; ++i) {
      // Only the normal font can be borrowed from `printer_font`; deleting it then would take it
      // from its other users. The slots are cleared either way, so a second call finds nothing to
      // delete.
      if (fonts_[i] && (i != kListFontNormal || own_normal_)) DeleteObject(static_cast<HFONT>(fonts_[i]));
      fonts_[i] = nullptr;
    }
    own_normal_ = false;
  }

  bool has_font(int index) override {
    return index >= 0 && index <= kListFontBold && fonts_[index] != nullptr;
  }
  void select_font(int index) override {
    HDC dc = this->dc();
    if (dc && has_font(index)) SelectObject(dc, static_cast<HFONT>(fonts_[index]));
  }
  ListFontMetrics font_metrics() override {
    ListFontMetrics metrics;
    TEXTMETRICA tm;
    HDC dc = this->dc();
    // The metrics describe the font selected at this moment. If the query fails, the defaults of
    // ListFontMetrics are returned.
    if (dc && GetTextMetricsA(dc, &tm)) {
      metrics.height = tm.tmHeight;
      metrics.external_leading = tm.tmExternalLeading;
      metrics.average_width = tm.tmAveCharWidth;
    }
    return metrics;
  }
  bool oem_font() override { return printer_font.font && is_oem_font(&printer_font); }
  int text_width(const char* text, std::size_t n) override {
    SIZE size{0, 0};
    HDC dc = this->dc();
    if (!dc || !text || n == 0) return 0;
    // `size` starts at zero, so a failed measurement gives width 0.
    GetTextExtentPoint32A(dc, text, static_cast<int>(n), &size);
    return size.cx;
  }
  void text_out(int x, int y, int right, int bottom, const char* text, std::size_t n,
                bool clipped) override {
    HDC dc = this->dc();
    if (!dc) return;
    RECT box = {x, y, right, bottom};
    // GDI looks at `box` only when ETO_CLIPPED is set; otherwise the text may run past `right` and
    // `bottom`.
    ExtTextOutA(dc, x, y, clipped ? ETO_CLIPPED : 0, &box, text, static_cast<UINT>(n), nullptr);
  }
  void rule(int left, int right, int y, int thickness) override {
    HDC dc = this->dc();
    if (!dc) return;
    HPEN pen = CreatePen(PS_SOLID, thickness, RGB(0, 0, 0));
    HGDIOBJ previous = pen ? SelectObject(dc, pen) : nullptr;
    MoveToEx(dc, left, y, nullptr);
    LineTo(dc, right, y);
    // The pen has to leave the context before DeleteObject, as GDI does not delete a selected pen.
    // If CreatePen failed, the line was drawn with the pen already there and nothing needs
    // restoring.
    if (previous) SelectObject(dc, previous);
    if (pen) DeleteObject(pen);
  }
  void reset_dc(int font_index) override {
    HDC dc = this->dc();
    if (!dc) return;
    // MM_TEXT with both origins at zero makes one unit one device pixel, counted from the top left
    // of the printable area. With the alignment below, x and y in text_out are a text's top left
    // corner.
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    select_font(font_index);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
  }
  void show_status(const char* text) override {
    if (show_status_) show_status_(text);
  }
  void arrow_cursor() override { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }

 private:
  HDC dc() const { return static_cast<HDC>(calls_->dc()); }

  PrintCalls* calls_;
  void (*show_status_)(const char*);
  void* fonts_[3] = {};
  bool own_normal_ = false;
};

// The surface holds a plain pointer to the calls. Declared in this order, the surface is destroyed
// first at program end.
std::unique_ptr<GdiPrintCalls> g_calls;
std::unique_ptr<GdiListSurface> g_surface;

}  // namespace

void install_list_printer(HWND frame, void (*show_status)(const char* text)) {
  // The backend is detached before the old objects are replaced, so it does not point at destroyed
  // ones in between. The calls must exist before the surface that is built on them.
  set_list_print_backend(nullptr, nullptr);
  g_calls = std::make_unique<GdiPrintCalls>(frame);
  g_surface = std::make_unique<GdiListSurface>(g_calls.get(), show_status);
  set_list_print_backend(g_calls.get(), g_surface.get());
  ListPrintEngine engine;
  fill_list_print_engine(&engine);
  set_list_print_engine(engine);
}

int print_structure_list_window(HWND window) {
  // The rows come from the Structure list's window: one made here for the job stays hidden
  // and print_command closes it afterwards, with any the Print dialog made.
  create_hidden_structure_list(window);
  return print_structure_list(window, print_settings.PrtPageHeader != 0,
                              print_settings.PrtStartPageNum);
}

}  // namespace zent
