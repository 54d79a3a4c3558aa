// Screen and printer fonts on Windows: font devices over GDI contexts, realizing and
// adopting fonts, the font dialogs with their hook and the printer font's test print.
#include "render/fonts.h"

#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "core/platform/message_box.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"

namespace zent {

using font_internal::clamp16;

// Connects the portable font code to GDI. A device context is opened for the screen or printer,
// wrapped in a FontDevice, used to realize, adopt or measure a font, and then released by the
// routine that matches its command. The font dialog edits a copy of the stored choice at display
// resolution; its hook lays out the dialog and turns the Apply button into a test print. Callers
// set the printer source and dialog host beforehand, since both start without routines, and
// printer work ends early when no context can be had.
UINT_PTR CALLBACK FONTCHANGEHOOKPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
BOOL CALLBACK TESTPRINTABORTPROC(HDC dc, int code);

namespace {

PrinterContextSource printer_source;
FontDialogHost dialog_host;

constexpr int kFontDialogTemplateId = 536;
constexpr unsigned kScreenFontHelpContext = 560;
constexpr unsigned kPrinterFontHelpContext = 553;

// Controls of the font dialog.
constexpr int kApplyButton = 1026;
constexpr int kFontLabel = 1088;
constexpr int kStyleLabel = 1089;
constexpr int kSizeLabel = 1090;
constexpr int kFontDescription = 1093;
constexpr int kSampleGroup = 1073;
constexpr int kFaceList = 1136;
constexpr int kStyleList = 1137;
constexpr int kSizeList = 1138;

// GDI's wider size fields pass through clamp16 because LogFont16 stores narrower ones. The
// byte-sized fields are copied unchanged.
LogFont16 from_win(const LOGFONTA& w) {
  LogFont16 lf;
  lf.lfHeight = clamp16(w.lfHeight);
  lf.lfWidth = clamp16(w.lfWidth);
  lf.lfEscapement = clamp16(w.lfEscapement);
  lf.lfOrientation = clamp16(w.lfOrientation);
  lf.lfWeight = clamp16(w.lfWeight);
  lf.lfItalic = w.lfItalic;
  lf.lfUnderline = w.lfUnderline;
  lf.lfStrikeOut = w.lfStrikeOut;
  lf.lfCharSet = w.lfCharSet;
  lf.lfOutPrecision = w.lfOutPrecision;
  lf.lfClipPrecision = w.lfClipPrecision;
  lf.lfQuality = w.lfQuality;
  lf.lfPitchAndFamily = w.lfPitchAndFamily;
  std::memcpy(lf.lfFaceName, w.lfFaceName, sizeof lf.lfFaceName);
  // The face name is copied as a whole field, so its last byte is forced to zero. A name that
  // fills the field is cut by one character rather than left without an end.
  lf.lfFaceName[sizeof lf.lfFaceName - 1] = '\0';
  return lf;
}

LOGFONTA to_win(const LogFont16& lf) {
  LOGFONTA w{};
  w.lfHeight = lf.lfHeight;
  w.lfWidth = lf.lfWidth;
  w.lfEscapement = lf.lfEscapement;
  w.lfOrientation = lf.lfOrientation;
  w.lfWeight = lf.lfWeight;
  w.lfItalic = lf.lfItalic;
  w.lfUnderline = lf.lfUnderline;
  w.lfStrikeOut = lf.lfStrikeOut;
  w.lfCharSet = lf.lfCharSet;
  w.lfOutPrecision = lf.lfOutPrecision;
  w.lfClipPrecision = lf.lfClipPrecision;
  w.lfQuality = lf.lfQuality;
  w.lfPitchAndFamily = lf.lfPitchAndFamily;
  std::memcpy(w.lfFaceName, lf.lfFaceName, sizeof w.lfFaceName);
  w.lfFaceName[LF_FACESIZE - 1] = '\0';
  return w;
}

TextMetrics metrics_from_win(const TEXTMETRICA& t) {
  TextMetrics m{};
  m.tmHeight = t.tmHeight;
  m.tmAscent = t.tmAscent;
  m.tmDescent = t.tmDescent;
  m.tmInternalLeading = t.tmInternalLeading;
  m.tmExternalLeading = t.tmExternalLeading;
  m.tmAveCharWidth = t.tmAveCharWidth;
  m.tmMaxCharWidth = t.tmMaxCharWidth;
  m.tmWeight = t.tmWeight;
  m.tmOverhang = t.tmOverhang;
  m.tmDigitizedAspectX = t.tmDigitizedAspectX;
  m.tmDigitizedAspectY = t.tmDigitizedAspectY;
  m.tmFirstChar = static_cast<std::uint8_t>(t.tmFirstChar);
  m.tmLastChar = static_cast<std::uint8_t>(t.tmLastChar);
  m.tmDefaultChar = static_cast<std::uint8_t>(t.tmDefaultChar);
  m.tmBreakChar = static_cast<std::uint8_t>(t.tmBreakChar);
  m.tmItalic = t.tmItalic;
  m.tmUnderlined = t.tmUnderlined;
  m.tmStruckOut = t.tmStruckOut;
  m.tmPitchAndFamily = t.tmPitchAndFamily;
  m.tmCharSet = t.tmCharSet;
  return m;
}

// A GDI device context as the font code sees it.
class DcFontDevice : public FontDevice {
 public:
  explicit DcFontDevice(HDC dc) : dc_(dc) {}

  // The Enumeration record lives on the stack. That is enough because EnumFontFamiliesA makes all
  // its callbacks before it returns. A null or empty face becomes null, which asks GDI for one
  // font of each family instead of the styles of one family.
  void enumerate_fonts(const char* face, FontEnumProc proc, void* data) override {
    Enumeration e{proc, data};
    EnumFontFamiliesA(dc_, face && *face ? face : nullptr, enum_proc, reinterpret_cast<LPARAM>(&e));
  }

  // Fills tm only on success, so a failed call leaves the caller's metrics as they were. The face
  // is emptied first, so it reads as an empty string if GetTextFaceA writes nothing.
  bool current_font(TextMetrics* tm, char* face, std::size_t face_size) override {
    TEXTMETRICA t{};
    if (!GetTextMetricsA(dc_, &t)) return false;
    *tm = metrics_from_win(t);
    if (face && face_size) {
      face[0] = '\0';
      GetTextFaceA(dc_, static_cast<int>(face_size), face);
    }
    return true;
  }

  std::int16_t log_pixels_x() override { return clamp16(GetDeviceCaps(dc_, LOGPIXELSX)); }
  std::int16_t log_pixels_y() override { return clamp16(GetDeviceCaps(dc_, LOGPIXELSY)); }

  void* create_font(const LogFont16& lf) override {
    LOGFONTA w = to_win(lf);
    return CreateFontIndirectA(&w);
  }

  // Measures in MM_TEXT so that the metrics come out in device pixels whatever mapping the context
  // had. SaveDC and RestoreDC put back both the mapping mode and the previously selected font,
  // which also leaves the measured font unselected and therefore deletable.
  bool measure_font(void* font, TextMetrics* tm) override {
    int saved = SaveDC(dc_);
    SetMapMode(dc_, MM_TEXT);
    SelectObject(dc_, static_cast<HFONT>(font));
    TEXTMETRICA t{};
    BOOL ok = GetTextMetricsA(dc_, &t);
    if (saved) RestoreDC(dc_, saved);
    if (!ok) return false;
    *tm = metrics_from_win(t);
    return true;
  }

  void delete_font(void* font) override {
    if (font) DeleteObject(static_cast<HFONT>(font));
  }

 private:
  // Carries the caller's callback and its data through the single LPARAM that GDI hands on.
  struct Enumeration {
    FontEnumProc proc;
    void* data;
  };

  static int CALLBACK enum_proc(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD font_type,
                                LPARAM param) {
    Enumeration* e = reinterpret_cast<Enumeration*>(param);
    // A nonzero return keeps the enumeration going, so an entry without data is skipped instead of
    // ending the list.
    if (!lf || !tm) return 1;
    return e->proc(from_win(*lf), metrics_from_win(*tm), static_cast<int>(font_type), e->data);
  }

  // Borrowed: the class has no destructor that releases it, so whoever opened the context closes
  // it after the last use of the device.
  HDC dc_;
};

HDC display_ic() {
  HDC dc = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  // The saved state is the one release_display_ic pops. Restoring it deselects any font chosen in
  // between, which must happen before that font can be deleted.
  if (dc) SaveDC(dc);
  return dc;
}

void release_display_ic(HDC dc) {
  if (!dc) return;
  RestoreDC(dc, -1);
  DeleteDC(dc);
}

HDC printer_ic(void* window) {
  return printer_source.create_printer_ic
             ? static_cast<HDC>(printer_source.create_printer_ic(window))
             : nullptr;
}

HDC printer_dc(void* window) {
  return printer_source.create_printer_dc
             ? static_cast<HDC>(printer_source.create_printer_dc(window))
             : nullptr;
}

// The source's own routine takes precedence, so a context goes back to the code that created it.
// Without one, the context is restored by one saved level and deleted here.
void release_printer(HDC dc) {
  if (!dc) return;
  if (printer_source.release_printer_dc) {
    printer_source.release_printer_dc(dc);
  } else {
    RestoreDC(dc, -1);
    DeleteDC(dc);
  }
}

// Gives 0 for a missing context; convert_logfont takes that as an unknown resolution and leaves
// the size alone.
int caps(HDC dc, int index) { return dc ? GetDeviceCaps(dc, index) : 0; }

// Converts the size of a LOGFONT between two resolutions, as MulDiv does.
void convert_logfont(LOGFONTA* lf, int from_x, int from_y, int to_x, int to_y) {
  // The sign survives the scaling, which matters because a negative lfHeight means character
  // height and a positive one cell height. From 96 to 600 dots per inch, -16 becomes MulDiv(-16,
  // 600, 96) = -100. Each axis is converted on its own, and a zero width stays zero, so GDI still
  // picks the width.
  if (from_y > 0 && to_y > 0) lf->lfHeight = MulDiv(lf->lfHeight, to_y, from_y);
  if (from_x > 0 && to_x > 0) lf->lfWidth = MulDiv(lf->lfWidth, to_x, from_x);
}

// The 16-bit spooler reported its errors as codes marked "not yet reported"; the system
// now says why through the last error. Gives the code a user would have been told.
int spooler_result(int result) {
  if (result > 0) return result;
  // The last error belongs to the thread and is overwritten by later calls, so this has to run
  // before any other Win32 call that could replace the reason of the failure.
  switch (GetLastError()) {
    case ERROR_CANCELLED:
    case ERROR_PRINT_CANCELLED:
      return kSpoolerUserAbort;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kSpoolerOutOfMemory;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return kSpoolerOutOfDisk;
    default:
      // A negative result is already a spooler code and is passed on. Zero carries no reason, so
      // it becomes the general error.
      return result < 0 ? result : kSpoolerError;
  }
}

std::string control_text(HWND dialog, int id) {
  char buf[256] = {};
  GetDlgItemTextA(dialog, id, buf, sizeof buf);
  return buf;
}

// The test print is running; the dialog it belongs to must not start another.
bool test_print_running = false;

// The printer calls of the test print on a real printer.
class GdiTestPrint : public TestPrintCalls {
 public:
  // Takes copies of the LOGFONT and both lines, but only borrows the dialog and the printer
  // context. The context must outlive this object and is released by run_font_test_print.
  GdiTestPrint(HWND dialog, HDC dc, const LOGFONTA& display_logfont, std::string line1,
               std::string line2)
      : dialog_(dialog), dc_(dc), logfont_(display_logfont), line1_(std::move(line1)),
        line2_(std::move(line2)) {}

  int set_abort_proc() override { return SetAbortProc(dc_, TESTPRINTABORTPROC); }

  int start_doc(const char* document_name) override {
    // The other members stay zero, so no output file is named and the job goes to the printer
    // itself.
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = document_name;
    return StartDocA(dc_, &info);
  }

  int start_page() override { return StartPage(dc_); }

  void print_sample() override {
    SetMapMode(dc_, MM_TEXT);
    LOGFONTA lf = logfont_;
    HDC display = display_ic();
    // The LOGFONT from the dialog is sized for the display, so it is scaled to the printer first.
    // Unscaled, a 16-pixel font would come out at about a sixth of its size on a 600 dots per inch
    // printer.
    convert_logfont(&lf, caps(display, LOGPIXELSX), caps(display, LOGPIXELSY),
                    caps(dc_, LOGPIXELSX), caps(dc_, LOGPIXELSY));
    release_display_ic(display);
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = font ? SelectObject(dc_, font) : nullptr;
    TEXTMETRICA tm{};
    GetTextMetricsA(dc_, &tm);
    std::string line1 = line1_;
    std::string line2 = line2_;
    // TrueType fonts may carry the vector bit too, so the bit marks a plain vector font only when
    // the TrueType bit is clear. Such fonts keep the ANSI text even when they report the OEM
    // character set.
    bool vector_only = (tm.tmPitchAndFamily & TMPF_VECTOR) && !(tm.tmPitchAndFamily & TMPF_TRUETYPE);
    if (tm.tmCharSet == OEM_CHARSET && !vector_only) {
      // The conversion works in place because the ANSI version maps byte to byte and keeps the
      // length.
      CharToOemA(&line1[0], &line1[0]);
      CharToOemA(&line2[0], &line2[0]);
    }
    SIZE extent{};
    GetTextExtentPoint32A(dc_, line2.c_str(), static_cast<int>(line2.size()), &extent);
    long h = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
    // The second line starts one and a half line heights down, using the larger of the font height
    // and the measured height. With lfHeight -50 and a measured height of 60, y is 60 * 3 / 2 =
    // 90.
    long y = ((h > extent.cy ? h : extent.cy) * 3) / 2;
    TextOutA(dc_, 0, 0, line1.c_str(), static_cast<int>(line1.size()));
    TextOutA(dc_, 0, y, line2.c_str(), static_cast<int>(line2.size()));
    // GDI does not delete a font that is still selected, so the old one goes back first.
    if (old) SelectObject(dc_, old);
    if (font) DeleteObject(font);
  }

  int new_frame() override { return EndPage(dc_); }
  int end_doc() override { return EndDoc(dc_); }
  void abort_doc() override { AbortDoc(dc_); }
  std::uint32_t tick_count() override { return GetTickCount(); }

  // Keeps the dialog and the rest of the program responsive during the print by emptying the
  // message queue. It then waits at most 50 milliseconds for new input, so a caller that polls in
  // a loop does not take the whole processor.
  void handle_messages() override {
    MSG msg;
    while (!quit_ && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // The program is ending: leave the quit message for the main loop.
        PostQuitMessage(static_cast<int>(msg.wParam));
        // Once set, this keeps later calls from fetching the reposted WM_QUIT again, and
        // stop_waiting reports it to the print loop.
        quit_ = true;
        break;
      }
      // The dialog may have been destroyed by a message dispatched earlier in this loop, so the
      // handle is checked each time. Messages that IsDialogMessageA handles, such as Tab, must not
      // be translated and dispatched a second time.
      if (!IsWindow(dialog_) || !IsDialogMessageA(dialog_, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
    if (!quit_) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }

  bool stop_waiting() override { return quit_; }

  std::int16_t report_error(int result) override {
    return report_print_error(dialog_, spooler_result(result));
  }

 private:
  HWND dialog_;
  HDC dc_;
  // Sized for the display; print_sample scales a copy and leaves this one alone.
  LOGFONTA logfont_;
  std::string line1_;
  std::string line2_;
  bool quit_ = false;
};

void run_font_test_print(HWND dialog) {
  // handle_messages dispatches the dialog's messages while a print runs, so another press of the
  // button can arrive here before the first call has returned. The flag makes that nested call do
  // nothing.
  if (test_print_running) return;
  test_print_running = true;
  HCURSOR old_cursor = SetCursor(static_cast<HCURSOR>(busy_cursor()));
  HDC dc = printer_dc(dialog);
  if (dc) {
    LOGFONTA lf{};
    // Asks the dialog for its current selection, which may not have been confirmed with OK yet.
    SendMessageA(dialog, WM_CHOOSEFONT_GETLOGFONT, 0, reinterpret_cast<LPARAM>(&lf));
    std::string line1 = control_text(dialog, kFontLabel) + " " + control_text(dialog, kFaceList) +
                        ", " + control_text(dialog, kStyleLabel) + " " +
                        control_text(dialog, kStyleList) + ", " + control_text(dialog, kSizeLabel) +
                        " " + control_text(dialog, kSizeList);
    strip_accelerator_marks(&line1[0]);
    // The marks are removed inside the buffer, so the string object still has its old length.
    // Cutting it at the new terminator keeps stray characters out of the measured and printed
    // text.
    line1.resize(std::strlen(line1.c_str()));
    char name[128];
    test_print_document_name(name, sizeof name);
    long delay = read_profile_int(IDS_SECTION_SETTINGS, IDS_KEY_PRINT_DELAY, 0, settings_file_name);
    GdiTestPrint calls(dialog, dc, lf, line1, text(IDS_TEST_PRINT_SAMPLE));
    run_test_print(calls, name, print_delay_ms(delay));
    // calls still holds this context but does not use it again after run_test_print has returned.
    release_printer(dc);
  }
  SetCursor(old_cursor);
  test_print_running = false;
}

// Widens a button to `width` when it is narrower, keeping its right edge.
void widen_button(HWND dialog, int id, int width) {
  HWND button = GetDlgItem(dialog, id);
  if (!button) return;
  RECT r;
  GetWindowRect(button, &r);
  // Turns both corners from screen to dialog coordinates, which SetWindowPos expects for a child
  // window.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  if (r.right - r.left >= width) return;
  // The left edge moves instead of the right. A button from 100 to 150 that must be 70 wide ends
  // up from 80 to 150.
  SetWindowPos(button, nullptr, r.right - width, r.top, width, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

int text_width(HWND control, const char* s) {
  HDC dc = GetDC(control);
  if (!dc) return 0;
  // A new context starts with the system font, so the control's own font is selected to get the
  // width the text has on the button.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, s, static_cast<int>(std::strlen(s)), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

void init_font_dialog(HWND dialog, int command) {
  if (command == kPrinterFontCommand) {
    SetWindowTextA(dialog, text(IDS_PRINTER_FONT_CAPTION).c_str());
    HWND apply = GetDlgItem(dialog, kApplyButton);
    if (apply) {
      std::string label = text(IDS_TEST_PRINT_BUTTON);
      SetWindowTextA(apply, label.c_str());
      std::string shown = label;
      strip_accelerator_marks(&shown[0]);
      // The accelerator mark is not drawn as a character, so it is stripped before measuring.
      // Eight pixels are added as a margin around the text.
      int width = text_width(apply, shown.c_str()) + 8;
      widen_button(dialog, kApplyButton, width);
      RECT r;
      // Read again after widening, because the button may already have been wider than the text
      // needs. OK and Cancel then become at least as wide as this button.
      GetWindowRect(apply, &r);
      widen_button(dialog, IDOK, r.right - r.left);
      widen_button(dialog, IDCANCEL, r.right - r.left);
    }
  } else {
    SetWindowTextA(dialog, text(IDS_SCREEN_FONT_CAPTION).c_str());
  }
  if (HWND description = GetDlgItem(dialog, kFontDescription)) ShowWindow(description, SW_HIDE);
  if (HWND sample = GetDlgItem(dialog, kSampleGroup)) {
    RECT group;
    GetWindowRect(sample, &group);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&group), 2);
    RECT unit = {0, 0, 0, 6};  // three quarters of the vertical base unit
    MapDialogRect(dialog, &unit);
    RECT window, client;
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    // SetWindowPos takes the outer height, while the group's position is relative to the client
    // area, so caption and borders are added back. A group ending at 200 with a gap of 12 and a
    // frame of 30 gives a window height of 242.
    int frame = (window.bottom - window.top) - (client.bottom - client.top);
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left,
                 group.bottom + unit.bottom + frame, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (HWND faces = GetDlgItem(dialog, kFaceList)) SetFocus(faces);
}

bool has_dialog_template(HINSTANCE module, int id) {
  return FindResourceA(module, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_DIALOG)) != nullptr;
}

}  // namespace

// --- Devices --------------------------------------------------------------------------

std::unique_ptr<FontDevice> make_dc_font_device(void* dc) {
  return std::make_unique<DcFontDevice>(static_cast<HDC>(dc));
}

void set_printer_context_source(const PrinterContextSource& source) { printer_source = source; }
void set_font_dialog_host(const FontDialogHost& host) { dialog_host = host; }

// Returns null for an unknown command or a missing device, and rescaled is then left unwritten. A
// context returned here must go to close_font_device with the same command, since the command
// selects how it is released.
void* open_font_device(int command, const FontSpec* spec, void* window, FontSpec* rescaled) {
  HDC dc = nullptr;
  if (command == kScreenFontCommand)
    dc = display_ic();
  else if (command == kPrinterFontCommand)
    dc = printer_ic(window);
  if (!dc) return nullptr;
  if (rescaled && spec)
    *rescaled = rescaled_font_spec(*spec, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
  return dc;
}

void close_font_device(int command, void* dc) {
  if (!dc) return;
  if (command == kPrinterFontCommand)
    release_printer(static_cast<HDC>(dc));
  else
    release_display_ic(static_cast<HDC>(dc));
}

void delete_spec_font(FontSpec* spec) {
  if (!spec || !spec->font) return;
  DeleteObject(static_cast<HFONT>(spec->font));
  // Cleared so that a second call does nothing and nobody selects a deleted handle.
  spec->font = nullptr;
}

std::int16_t realize_font_spec(int command, FontSpec* spec, int flags, void* window) {
  if (!spec) return 0;
  FontSpec rescaled;
  void* dc = open_font_device(command, spec, window, &rescaled);
  if (!dc) {
    // Without a device the font cannot be used, but the choice stays for the next time.
    delete_spec_font(spec);
    return 0;
  }
  DcFontDevice device(static_cast<HDC>(dc));
  // The rescaled copy describes the font for the device just opened, while spec is the caller's
  // own record. The context stays open until this call is done, since the device only borrows it.
  std::int16_t result = realize_font_spec_on(&device, rescaled, spec, flags);
  close_font_device(command, dc);
  return result;
}

std::int16_t adopt_font_spec(int command, void* window, FontSpec* current, const FontSpec* stored) {
  // Equal specs return before any device is opened, which spares creating a printer context when
  // nothing has changed.
  if (!current || !stored || font_specs_equal(stored, current)) return 0;
  FontSpec rescaled;
  void* dc = open_font_device(command, stored, window, &rescaled);
  if (!dc) return 0;
  DcFontDevice device(static_cast<HDC>(dc));
  std::int16_t result = adopt_font_spec_on(&device, rescaled, current);
  close_font_device(command, dc);
  return result;
}

// --- Font dialogs ---------------------------------------------------------------------

UINT_PTR CALLBACK FONTCHANGEHOOKPROC(HWND dialog, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      // For a ChooseFont hook, lparam of WM_INITDIALOG points to the CHOOSEFONT structure, and
      // lCustData in it holds the command that choose_font_command stored.
      const CHOOSEFONTA* cf = reinterpret_cast<const CHOOSEFONTA*>(lparam);
      init_font_dialog(dialog, cf ? static_cast<int>(cf->lCustData) : 0);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wparam) == kApplyButton) {
        run_font_test_print(dialog);
        // A nonzero result keeps the dialog from processing the Apply button itself.
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

// The test print goes on whatever happens; its page is short.
BOOL CALLBACK TESTPRINTABORTPROC(HDC, int) { return TRUE; }

// Returns 1 only when a font was chosen and created. Cancelling, a missing printer or a failed
// font creation gives 0 and leaves the stored spec and its font untouched, because the dialog
// works on local copies.
std::int16_t choose_font_command(void* window, int command) {
  if (command != kScreenFontCommand && command != kPrinterFontCommand) return 0;
  bool printer = command == kPrinterFontCommand;
  FontSpec* spec = printer ? &printer_font : &screen_font;

  // The printer dialog needs the display as well, since sizes are converted from printer to
  // display resolution before it opens and back afterwards.
  HDC display = display_ic();
  HDC device = display;
  if (printer) {
    device = printer_ic(window);
    if (!device) {
      release_display_ic(display);
      return 0;
    }
  }

  LOGFONTA lf = to_win(spec->logfont);
  char style[LF_FACESIZE] = {};
  std::memcpy(style, spec->style, sizeof style);
  style[LF_FACESIZE - 1] = '\0';

  HINSTANCE module = GetModuleHandleA(nullptr);
  CHOOSEFONTA cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = static_cast<HWND>(window);
  cf.lpLogFont = &lf;
  cf.Flags = CF_ENABLEHOOK | CF_FORCEFONTEXIST;
  // The program's own template shortens the common one; the controls are the same.
  if (has_dialog_template(module, kFontDialogTemplateId)) {
    cf.Flags |= CF_ENABLETEMPLATE;
    cf.hInstance = module;
    cf.lpTemplateName = MAKEINTRESOURCEA(kFontDialogTemplateId);
  }
  cf.lpfnHook = FONTCHANGEHOOKPROC;
  cf.lCustData = command;
  cf.lpszStyle = style;
  unsigned help;
  if (printer) {
    cf.Flags |= CF_PRINTERFONTS | CF_APPLY;
    cf.hDC = device;
    cf.nFontType = PRINTER_FONTTYPE;
    help = kPrinterFontHelpContext;
    // The dialog shows sizes at display resolution.
    convert_logfont(&lf, caps(device, LOGPIXELSX), caps(device, LOGPIXELSY),
                    caps(display, LOGPIXELSX), caps(display, LOGPIXELSY));
  } else {
    cf.Flags |= CF_SCREENFONTS;
    cf.nFontType = SCREEN_FONTTYPE;
    help = kScreenFontHelpContext;
  }
  // The dialog starts from the LOGFONT only when it holds both a face and a height; a spec that
  // was never chosen opens with the dialog's defaults.
  if (lf.lfFaceName[0] && lf.lfHeight) cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  if (style[0]) cf.Flags |= CF_USESTYLE;

  BOOL chosen = dialog_host.run_font_dialog ? dialog_host.run_font_dialog(&cf, help) != 0
                                            : ChooseFontA(&cf);
  std::int16_t result = 0;
  // ChooseFont gives the chosen size as a negative character height, so any other value is treated
  // as no choice.
  if (chosen && lf.lfHeight < 0) {
    if (printer)
      convert_logfont(&lf, caps(display, LOGPIXELSX), caps(display, LOGPIXELSY),
                      caps(device, LOGPIXELSX), caps(device, LOGPIXELSY));
    HFONT font = CreateFontIndirectA(&lf);
    if (font) {
      // The old font is deleted only now that its replacement exists, so a failed creation never
      // leaves the spec without a font.
      delete_spec_font(spec);
      spec->logfont = from_win(lf);
      spec->font = font;
      std::memcpy(spec->face, spec->logfont.lfFaceName, sizeof spec->face);
      std::memcpy(spec->style, style, sizeof spec->style);
      spec->style[sizeof spec->style - 1] = '\0';
      spec->point_size = clamp16(cf.iPointSize);
      spec->font_type = static_cast<std::int16_t>(cf.nFontType);
      spec->height = spec->logfont.lfHeight;
      spec->width = spec->logfont.lfWidth;
      spec->weight = spec->logfont.lfWeight;
      spec->italic = spec->logfont.lfItalic;
      // The stored height and width are in pixels of this device, so its resolution is kept with
      // them.
      spec->log_pixels_x = clamp16(caps(device, LOGPIXELSX));
      spec->log_pixels_y = clamp16(caps(device, LOGPIXELSY));
      DcFontDevice measure(device);
      measure_spec_font(&measure, spec);
      result = 1;
    }
  }
  // For the screen, device is the same handle as display and must be released just once.
  if (printer) release_printer(device);
  release_display_ic(display);

  if (result) {
    // The host is told last, when the spec is complete and both contexts have been released.
    if (printer && dialog_host.printer_font_changed) dialog_host.printer_font_changed();
    if (!printer && dialog_host.screen_font_changed) dialog_host.screen_font_changed();
  }
  return result;
}

}  // namespace zent
