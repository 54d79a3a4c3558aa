// The Win32 side of printing diagrams: GDI print calls and page device, the page mapping, the
// page header, the abort procedure, the progress dialog 500 and the Print command.
#include "editor/print_job_win.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/document/document.h"
#include "core/formats/diagram_file.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/settings/font_spec.h"
#include "core/settings/settings.h"
#include "editor/list_print.h"
#include "editor/list_print_win.h"
#include "editor/print_dialog.h"
#include "editor/print_dialog_win.h"
#include "editor/print_job.h"
#include "editor/resources/print_progress_ids.h"
#include "editor/structure_list_win.h"
#include "editor/tool_windows.h"
#include "editor/view.h"
#include "editor/view_host.h"
#include "render/colors.h"
#include "render/drawing.h"
#include "render/fonts.h"
#include "render/gdi_canvas.h"
#include "render/output_device.h"
#include "render/paint.h"
#include "render/printer.h"
#include "render/printer_win.h"

// Carries out a print command on Windows by giving the portable job GDI versions of its spooler
// calls and its page device. A command first checks that nothing is already printing and that
// there is content and a printer, then settles the options and hands over to the list or diagram
// printing. For a diagram, the calls object owns the printer context and the page device draws on
// it, taking page origin, used height and strip sizes from the shared `print_job`. While the job
// runs, the abort procedure pumps messages so the progress dialog stays alive, and its Cancel sets
// `print_aborted`, which ends the pump and makes the procedure return FALSE.
HWND zent::abort_dialog_window = nullptr;

namespace zent {

namespace {

// Null until `install_print_job_platform` runs; `frame_window` then falls back to the view host's
// frame.
HWND g_frame = nullptr;
// The hooks may be unset, so each one is tested before it is called.
PrintStatusHooks g_status;

HINSTANCE instance() {
  return view_host().instance ? static_cast<HINSTANCE>(view_host().instance)
                              : GetModuleHandleA(nullptr);
}

// The frame and the tool windows go off for the job's time and come back after it.
void enable_tool_windows(bool enable) {
  for (int i = 0; i < TOOL_WINDOW_COUNT; ++i) {
    // A tool window may not exist or may be destroyed already, so the handle is checked before
    // use.
    HWND w = static_cast<HWND>(tool_window_of(static_cast<ToolWindow>(i)));
    if (w && IsWindow(w)) EnableWindow(w, enable);
  }
}

// --- The page device -------------------------------------------------------------------------

// Selects the mapping of the current page: the page origin at the top-left corner below the
// header strip, moved down by what an open page holds already.
void set_page_mapping(HDC dc, HFONT font) {
  SetMapMode(dc, MM_TEXT);
  // Window and viewport origins together put diagram point (origin_x, origin_y) at device row
  // used_height + header_height. With origin_y 1000, header 100 and used height 700, the window
  // origin is 900 and diagram row 1000 lands on device row 800.
  SetWindowOrgEx(dc, print_job.origin_x, print_job.origin_y - print_job.page.header_height, nullptr);
  SetViewportOrgEx(dc, 0, print_job.used_height, nullptr);
  if (font) SelectObject(dc, font);
  GdiCanvas canvas(dc);
  set_default_dc_state(&canvas);
}

// The same for the header: page coordinates, black on white whatever the colours.
void set_header_mapping(HDC dc, HFONT font) {
  SetMapMode(dc, MM_TEXT);
  // Row 0 is the top of this segment's part of the page, not of the paper: on an open page the
  // viewport origin moves the header down below what is already there.
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, 0, print_job.used_height, nullptr);
  if (font) SelectObject(dc, font);
  // The colour scheme is shared with the rest of the program, so monochrome is forced just while
  // the default state is set and the user's value is put back at once.
  const std::int16_t mono = color_scheme.print_mono;
  color_scheme.print_mono = 1;
  GdiCanvas canvas(dc);
  set_default_dc_state(&canvas);
  color_scheme.print_mono = mono;
}

// Measures with the font selected in `dc` at that moment, so the header font has to be selected
// first. The zeroed size makes a failed call count as width 0.
int text_width(HDC dc, const std::string& s) {
  SIZE size{};
  GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
  return size.cx;
}

// The two header lines above a segment's page: the title, date and page number (only at the
// top of a page), then the document path and the segment's label.
void print_page_header(HDC dc, Construct* segment, std::int32_t width, std::uint32_t page) {
  if (!print_settings.PrtPageHeader) return;
  HFONT font = static_cast<HFONT>(printer_font.font);
  set_header_mapping(dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  // A segment placed below another on an open page skips the first line, so title, date and page
  // number appear once per sheet. Its second line still goes one text height down, leaving the
  // first row blank.
  if (print_job.used_height == 0) {
    const std::string title = text(IDS_PROGRAM_TITLE) + "-V" + text(IDS_SOURCE_FORMAT_VERSION) +
                              text(IDS_VERSION_LETTER) + "  ";
    const std::string date = print_job.print_date;
    const std::string page_text = text(IDS_HEADER_PAGE) + std::to_string(page);
    const int tw = text_width(dc, title), dw = text_width(dc, date), pw = text_width(dc, page_text);
    switch (choose_header_line(width, tw, dw, pw)) {
      case HEADER_TITLE_DATE_PAGE: {
        const std::string right = date + page_text;
        TextOutA(dc, 0, 0, title.c_str(), static_cast<int>(title.size()));
        // Text is left-aligned, so right alignment is done by subtracting the measured width. Date
        // and page text are measured as one string: with a page 2000 wide and 500 for both,
        // drawing starts at 1500.
        TextOutA(dc, width - text_width(dc, right), 0, right.c_str(), static_cast<int>(right.size()));
        break;
      }
      case HEADER_TITLE_PAGE:
        TextOutA(dc, 0, 0, title.c_str(), static_cast<int>(title.size()));
        TextOutA(dc, width - pw, 0, page_text.c_str(), static_cast<int>(page_text.size()));
        break;
      default:
        TextOutA(dc, width - pw, 0, page_text.c_str(), static_cast<int>(page_text.size()));
        break;
    }
  }
  char label[256] = "";
  get_segment_label(label, false, segment);
  const char* path = document_path();
  std::string line = (path ? std::string(path) : text(IDS_UNTITLED)) + " " + label + " ";
  // Converted before measuring, so that the width compared with the page is that of the bytes
  // really drawn. The conversion can work in place because the length stays the same.
  if (is_oem_font(&printer_font)) CharToOemBuffA(line.c_str(), &line[0], static_cast<DWORD>(line.size()));
  if (text_width(dc, line) > width) line = header_line_tail(line.c_str());
  TextOutA(dc, 0, tm.tmHeight, line.c_str(), static_cast<int>(line.size()));
}

// Draws and measures on a context it does not own; the context must outlive the device, because
// the destructor still selects and restores on it. The one GDI object it owns is the fitted font,
// which replaces the printer font while a segment is shrunk to the page.
class GdiPageDevice : public PrintPageDevice {
 public:
  // With `select_font` (a context made elsewhere) the printer font is selected for the
  // device's time, so that every count measures with the font the job prints with.
  GdiPageDevice(HDC dc, bool select_font) : dc_(dc), measurer_(dc) {
    // The job's own context already got the printer font in `GdiPrintCalls::create_dc`, so nothing
    // is saved or selected for it here.
    if (!select_font) return;
    saved_ = SaveDC(dc_);
    if (printer_font.font) SelectObject(dc_, static_cast<HFONT>(printer_font.font));
  }
  ~GdiPageDevice() override {
    // The fitted font goes first: dropping it selects the printer font again, so it is no longer
    // in use when deleted. After that the state saved by the constructor can be restored.
    drop_fitted_font();
    if (saved_) RestoreDC(dc_, saved_);
  }

  Measurer* measurer() override { return &measurer_; }
  std::int32_t printer_font_height() override { return printer_font.logfont.lfHeight; }
  int printer_font_type() override { return printer_font.font_type; }
  std::int32_t points_to_pixels(std::int32_t points) override {
    // A point is 1/72 inch, so at 600 dots per inch 9 points give 9 * 600 / 72 = 75 pixels. MulDiv
    // rounds and keeps the product in 64 bits.
    return MulDiv(points, GetDeviceCaps(dc_, LOGPIXELSY), 72);
  }
  bool select_fitted_font(std::int32_t height) override {
    LOGFONTA lf{};
    GetObjectA(static_cast<HFONT>(printer_font.font), sizeof lf, &lf);
    if (!printer_font.font) return false;
    lf.lfHeight = height;
    // Width 0 lets the font mapper choose the width that suits the new height; keeping the old one
    // would shrink the letters in height only.
    lf.lfWidth = 0;
    HFONT made = CreateFontIndirectA(&lf);
    if (!made) return false;
    // The font must be selected before the face check, since GDI reports the face it really chose
    // for the selected font. This also takes an earlier fitted font out of the context, so it can
    // be deleted below.
    SelectObject(dc_, made);
    // The face must still be the printer font's: a substitute is no fit of it.
    char face[LF_FACESIZE] = "";
    GetTextFaceA(dc_, sizeof face, face);
    if (lstrcmpiA(face, lf.lfFaceName) != 0) {
      // The font that was in use comes back before the rejected one is deleted, because a GDI
      // object must not be deleted while selected. `fitted_` is left as it was, so the caller can
      // go on with the previous size.
      SelectObject(dc_, fitted_ ? fitted_ : static_cast<HFONT>(printer_font.font));
      DeleteObject(made);
      return false;
    }
    if (fitted_) DeleteObject(fitted_);
    fitted_ = made;
    return true;
  }
  void drop_fitted_font() override {
    // Without a fitted font this does nothing, so it may be called repeatedly and again from the
    // destructor.
    if (!fitted_) return;
    if (printer_font.font) SelectObject(dc_, static_cast<HFONT>(printer_font.font));
    DeleteObject(fitted_);
    fitted_ = nullptr;
  }
  void draw_page(Construct* segment, Construct* list, std::uint32_t page) override {
    HFONT font = fitted_ ? fitted_ : static_cast<HFONT>(printer_font.font);
    set_page_mapping(dc_, font);
    // Saved after the mapping is set: the restore below drops the clipping and whatever painting
    // changed, but keeps the page mapping that the strip rectangles rely on.
    const int saved = SaveDC(dc_);
    // The strips are in diagram coordinates. With origin_y 1000, header 100, usable height 3000
    // and bottom strip 50, the header covers 900 to 1000, the diagram 1000 to 4000 and the bottom
    // strip 4000 to 4050.
    const std::int32_t top = print_job.origin_y - print_job.page.header_height;
    const std::int32_t strip_top = print_job.origin_y + print_job.page.usable_height;
    const std::int32_t left = print_job.origin_x, right = left + print_job.page.page_width;
    // The diagram stays off the header strip above it and the strip at the bottom.
    ExcludeClipRect(dc_, left, top, right, print_job.origin_y);
    ExcludeClipRect(dc_, left, strip_top, right, strip_top + print_job.page.bottom_strip);
    GdiCanvas canvas(dc_);
    paint_diagram(&canvas, segment, list);
    RestoreDC(dc_, saved);
    RECT header{left, top, right, print_job.origin_y};
    RECT bottom{left, strip_top, right, strip_top + print_job.page.bottom_strip};
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // Filling has to wait for the restore, as the clipping would keep the brush off these very
    // strips. It also has to come before the header text, which it would otherwise erase.
    if (print_job.page.header_height > 0) FillRect(dc_, &header, white);
    if (print_job.page.bottom_strip > 0) FillRect(dc_, &bottom, white);
    print_page_header(dc_, segment, print_job.page.page_width, page);
    // The next page's mapping starts from the segment's font again.
    set_page_mapping(dc_, font);
  }
  void show_page_status(Construct* segment, std::uint32_t page) override {
    if (!g_status.show_text) return;
    char label[256] = "";
    get_segment_label(label, true, segment);
    char line[400];
    // The resource text serves as the format, so it has to take an unsigned number first and then
    // a string. A result longer than the buffer is cut.
    std::snprintf(line, sizeof line, text(IDS_STATUS_PRINTING_DIAGRAM).c_str(), static_cast<unsigned>(page), label);
    g_status.show_text(line);
  }
  void add_preview_entry(Construct* segment, int across, int down) override {
    add_preview_list_entry(segment, across, down);
  }

 private:
  HDC dc_;
  GdiMeasurer measurer_;
  HFONT fitted_ = nullptr;
  // Zero means that no state was saved, as SaveDC returns a nonzero number on success.
  int saved_ = 0;
};

// --- The platform -------------------------------------------------------------------------

HWND frame_window() {
  return g_frame ? g_frame : static_cast<HWND>(view_host().frame_window);
}

PrintCalls* open_gdi_calls() { return new GdiPrintCalls(frame_window()); }
void close_gdi_calls(PrintCalls* calls) { delete calls; }
PrintPageDevice* open_gdi_device(PrintCalls* calls) {
  HDC dc = calls ? static_cast<HDC>(calls->dc()) : nullptr;
  // The caller owns the device and gives it back through `close_gdi_device`. Null tells it that
  // `create_dc` has not succeeded or was not called.
  return dc ? new GdiPageDevice(dc, false) : nullptr;
}
PrintPageDevice* gdi_device_for_dc(void* dc) {
  return dc ? new GdiPageDevice(static_cast<HDC>(dc), true) : nullptr;
}
void close_gdi_device(PrintPageDevice* device) { delete device; }

// --- The progress dialog ------------------------------------------------------------------

void replace_in_control_text(HWND dialog, int control, const char* token, const char* value) {
  char buffer[257] = "";
  GetDlgItemTextA(dialog, control, buffer, sizeof buffer);
  // The control is written again only when the token was found; its text is handled up to 256
  // characters.
  if (replace_token_bounded(buffer, sizeof buffer, token, value))
    SetDlgItemTextA(dialog, control, buffer);
}

void init_progress_dialog(HWND dialog, int kind) {
  SetWindowTextA(dialog, text(IDS_PROGRAM_TITLE).c_str());
  const char* path = document_path();
  const std::string name = path ? path_file_name(path) : text(IDS_UNTITLED);
  char printer[160] = "";
  if (!printer_display_name(printer, sizeof printer))
    lstrcpynA(printer, text(IDS_THE_PRINTER).c_str(), sizeof printer);
  // A nonzero `kind` is a diagram job, zero a list job. The last two lines use the same texts for
  // both.
  const unsigned ids[4] = {kind ? IDS_PROGRESS_DIAGRAM_LINE1 : IDS_PROGRESS_LIST_LINE1,
                           kind ? IDS_PROGRESS_DIAGRAM_LINE2 : IDS_PROGRESS_LIST_LINE2,
                           IDS_PROGRESS_DIAGRAM_LINE3, IDS_PROGRESS_DIAGRAM_LINE4};
  for (int i = 0; i < 4; ++i) {
    const int control = IDC_PROGRESS_LINE1 + i;
    SetDlgItemTextA(dialog, control, text(ids[i]).c_str());
    replace_in_control_text(dialog, control, "%N%", name.c_str());
    replace_in_control_text(dialog, control, "%P%", printer);
  }

  // Widened to the longest line, with the lines and Cancel centred in it.
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  HDC dc = GetDC(dialog);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
  // A fresh context holds the system font, so the dialog's own font is selected to get the widths
  // the controls will really need.
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  int widest = 0;
  for (int i = 0; i < 4; ++i) {
    char line[257] = "";
    GetDlgItemTextA(dialog, IDC_PROGRESS_LINE1 + i, line, sizeof line);
    SIZE size{};
    GetTextExtentPoint32A(dc, line, lstrlenA(line), &size);
    if (size.cx > widest) widest = size.cx;
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  // Three horizontal dialog units become pixels and serve as the margin on either side, so the
  // distance follows the dialog font.
  RECT units{0, 0, 3, 0};
  MapDialogRect(dialog, &units);
  const int need = widest + 2 * units.right;
  RECT client, window;
  GetClientRect(dialog, &client);
  GetWindowRect(dialog, &window);
  int width = window.right - window.left, height = window.bottom - window.top;
  // The dialog is only ever widened. With a widest line of 300 and margins of 5, 310 is needed; a
  // client width of 250 adds 60 to the outer width, which leaves the borders as they are.
  if (client.right < need) {
    width += need - client.right;
    client.right = need;
  }
  RECT line_rect;
  GetWindowRect(GetDlgItem(dialog, IDC_PROGRESS_LINE1), &line_rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&line_rect), 2);
  const int line_height = line_rect.bottom - line_rect.top;
  for (int i = 0; i < 4; ++i) {
    HWND line = GetDlgItem(dialog, IDC_PROGRESS_LINE1 + i);
    RECT r;
    GetWindowRect(line, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    MoveWindow(line, units.right, r.top, client.right - 2 * units.right, line_height, FALSE);
  }
  // Empty last lines go: Cancel moves up and the dialog shrinks.
  int dropped = 0;
  // Goes from the bottom up and stops at the first line with text, so an empty line between filled
  // ones keeps its place and the first line is never hidden. With lines of 16 pixels and the last
  // two empty, `dropped` is 32.
  for (int i = 3; i >= 1; --i) {
    char line[4] = "";
    GetDlgItemTextA(dialog, IDC_PROGRESS_LINE1 + i, line, sizeof line);
    if (line[0]) break;
    ShowWindow(GetDlgItem(dialog, IDC_PROGRESS_LINE1 + i), SW_HIDE);
    dropped += line_height;
  }
  RECT button;
  GetWindowRect(cancel, &button);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&button), 2);
  const int bw = button.right - button.left, bh = button.bottom - button.top;
  MoveWindow(cancel, (client.right - bw) / 2, button.top - dropped, bw, bh, FALSE);
  SetWindowPos(dialog, nullptr, 0, 0, width, height - dropped, SWP_NOMOVE | SWP_NOZORDER);
  center_window_on_parent(dialog);
  SetFocus(cancel);
}

}  // namespace

void set_print_status_hooks(const PrintStatusHooks& hooks) { g_status = hooks; }

// --- GdiPrintCalls ------------------------------------------------------------------------

GdiPrintCalls::~GdiPrintCalls() {
  if (dc_) release_dc();
}

// 'I' asks for an information context, which can measure but not print; other kinds give a real
// printer context. A second call keeps the existing context and reports success.
int GdiPrintCalls::create_dc(char kind) {
  if (dc_) return 1;
  dc_ = kind == 'I' ? create_printer_ic(frame_) : create_printer_dc(frame_);
  if (!dc_) return 0;
  // Saved before the printer font is selected, so that `release_dc` can take the shared font out
  // again before the context goes.
  saved_ = SaveDC(dc_);
  if (!printer_font.font) realize_font_spec(kPrinterFontCommand, &printer_font, kRealizeMatch, frame_);
  if (printer_font.font) SelectObject(dc_, static_cast<HFONT>(printer_font.font));
  // Stamped once per context, so all pages of a job carry the same date and time even when
  // printing takes minutes.
  format_intl_date_time(kIntlDate | kIntlTime, sizeof print_job.print_date, print_job.print_date,
                        static_cast<std::uint32_t>(std::time(nullptr)));
  return 1;
}

void GdiPrintCalls::release_dc() {
  if (!dc_) return;
  RestoreDC(dc_, saved_);
  release_printer_dc(dc_);
  dc_ = nullptr;
}

int GdiPrintCalls::set_abort_proc() { return dc_ ? SetAbortProc(dc_, ABORTPROC) : 0; }

int GdiPrintCalls::start_doc(const char* name) {
  if (!dc_) return 0;
  DOCINFOA info{};
  info.cbSize = sizeof info;
  info.lpszDocName = name;
  return StartDocA(dc_, &info);
}

int GdiPrintCalls::start_page() { return dc_ ? StartPage(dc_) : 0; }
int GdiPrintCalls::end_page() { return dc_ ? EndPage(dc_) : 0; }
int GdiPrintCalls::end_doc() { return dc_ ? EndDoc(dc_) : 0; }
int GdiPrintCalls::abort_doc() { return dc_ ? AbortDoc(dc_) : 0; }
// Runs the abort procedure directly, so pending messages, among them a click on Cancel, are
// handled between spooler calls. 1 means go on, 0 that the job was cancelled.
int GdiPrintCalls::query_abort() { return ABORTPROC(dc_, 0) ? 1 : 0; }
std::uint32_t GdiPrintCalls::tick_count() { return GetTickCount(); }

void GdiPrintCalls::wait_messages(std::uint32_t ms) {
  // No handles are waited for: the call returns after `ms` or as soon as a message arrives, so the
  // caller can pump it instead of sleeping through a Cancel.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
}

void GdiPrintCalls::enable_frame(bool enable) {
  if (frame_) EnableWindow(frame_, enable);
  enable_tool_windows(enable);
}

int GdiPrintCalls::create_progress_dialog(int kind) {
  return create_abort_dialog(frame_, kind) ? 1 : 0;
}

void GdiPrintCalls::destroy_progress_dialog() {
  if (abort_dialog_window) DestroyWindow(abort_dialog_window);
  // Cleared because `create_abort_dialog` returns any handle it finds here, and the next job would
  // otherwise get the destroyed window.
  abort_dialog_window = nullptr;
}

void GdiPrintCalls::report_error(int result) { report_print_error(frame_, result); }

// --- Dialog and procedures ----------------------------------------------------------------

HWND create_abort_dialog(HWND owner, int kind) {
  // There is one progress dialog at a time; while it exists, `kind` is ignored and the texts stay
  // as they are.
  if (abort_dialog_window) return abort_dialog_window;
  abort_dialog_window = CreateDialogParamA(instance(), MAKEINTRESOURCEA(IDD_PRINT_PROGRESS), owner,
                                           ABORTDIALOGPROC, static_cast<LPARAM>(kind));
  return abort_dialog_window;
}

void center_window_on_parent(HWND window) {
  if (!window) return;
  RECT r, area;
  GetWindowRect(window, &r);
  HWND parent = GetWindow(window, GW_OWNER);
  if (!parent) parent = GetParent(window);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  RECT around = area;
  // A hidden or minimized parent has no useful position, so the work area is used for centring
  // instead.
  if (parent && IsWindowVisible(parent) && !IsIconic(parent)) GetWindowRect(parent, &around);
  const int w = r.right - r.left, h = r.bottom - r.top;
  int x = around.left + (around.right - around.left - w) / 2;
  int y = around.top + (around.bottom - around.top - h) / 2;
  // Right and bottom are corrected before left and top, so that a window larger than the work area
  // keeps its top-left corner visible. For an area from 0 to 1000 and a width of 1200, x first
  // becomes -200 and then 0.
  if (x + w > area.right) x = area.right - w;
  if (y + h > area.bottom) y = area.bottom - h;
  if (x < area.left) x = area.left;
  if (y < area.top) y = area.top;
  SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int print_diagram_job(HWND window) {
  // Lives on the stack for the whole job, so its destructor releases a context that is still held
  // on return.
  GdiPrintCalls calls(window);
  const char* path = document_path();
  std::string name = path ? path : text(IDS_UNTITLED);
  // Read at each job, so that a changed file takes effect without a restart.
  const std::uint32_t delay = print_delay_ms(
      read_profile_int(IDS_SECTION_SETTINGS, IDS_KEY_PRINT_DELAY, 0, settings_file_name));
  return run_diagram_print_job(&calls, name.c_str(), delay);
}

int print_command(HWND window) {
  // A command that reached us while a job pumps its messages waits for the job's end.
  if (print_job_running()) return 0;
  ViewWindow* view = current_view;
  // Without a view, a shown segment or any content there is nothing to print, and the command ends
  // before the printer is touched.
  if (!view || !view->shown_segment || !segment_has_content(diagram_root())) return 0;
  {
    // No printer: nothing (the information context reports it once).
    HDC ic = create_printer_ic(window);
    if (!ic) return 0;
    release_printer_dc(ic);
  }
  // Without the hook the default request stands for an ordinary interactive print.
  const BatchPrintRequest batch = g_status.batch_request ? g_status.batch_request() : BatchPrintRequest{};
  const int list_type = apply_command_line_print_options(batch, &print_settings);
  if (list_type >= 0 && g_status.set_structure_list_type) g_status.set_structure_list_type(list_type);
  // A batch print asks nothing, but for the mode that lets the user choose.
  if (!(batch.batch_print && batch.mode != 8) && !run_print_dialog(window)) return 0;
  HCURSOR cursor = SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
  if (g_status.begin) g_status.begin();
  int result = 0;
  // Area 6 is the Structure list, which has its own print routine; the other areas go through the
  // diagram job.
  if (print_settings.PrtArea == 6)
    result = print_structure_list_window(window);
  else
    result = print_diagram_job(window);
  if (g_status.end) g_status.end();
  SetCursor(cursor);
  // A Structure list made only for printing goes again.
  close_hidden_structure_list();
  return result;
}

void install_print_job_platform(HWND frame) {
  g_frame = frame;
  PrintJobPlatform platform;
  platform.open_calls = open_gdi_calls;
  platform.close_calls = close_gdi_calls;
  platform.open_device = open_gdi_device;
  platform.device_for_dc = gdi_device_for_dc;
  platform.close_device = close_gdi_device;
  set_print_job_platform(platform);
}

// Called by GDI while it spools and by `query_abort` between calls. The flag is tested before each
// message, so after a Cancel the rest stay in the queue for the normal message loop.
extern "C" BOOL CALLBACK ABORTPROC(HDC, int) {
  MSG message;
  while (!print_aborted && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Gives the dialog its keyboard handling, such as Enter or Escape for Cancel; a message it has
    // used must not be dispatched a second time.
    if (abort_dialog_window && IsDialogMessageA(abort_dialog_window, &message)) continue;
    // What the pump starts runs for the screen; the job's selectors come back after it.
    OutputScope screen(DEVICE_SCREEN, OUTPUT_WINDOW);
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return print_aborted ? FALSE : TRUE;
}

extern "C" INT_PTR CALLBACK ABORTDIALOGPROC(HWND dialog, UINT message, WPARAM, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      init_progress_dialog(dialog, static_cast<int>(lparam));
      return FALSE;  // the focus is on Cancel
    case WM_COMMAND:
      // Any command from the dialog counts as Cancel. Only the flag is set here: the window stays
      // until `destroy_progress_dialog`, because the job is still running further up the call
      // stack.
      print_aborted = true;
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace zent
