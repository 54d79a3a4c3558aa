// Screen and printer fonts: matching a font record (core/settings/font_spec.h) against the
// installed fonts of a device, realizing and adopting it, and the font commands.
//
// The portable part works on a `FontDevice`, the few things the font code asks of a
// device context; the Windows side (render/fonts_win.cpp) gives one over an HDC. Window,
// device-context and font handles are passed as opaque pointers so that the portable code
// never sees the system's headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/settings/font_spec.h"
#include "render/measurer.h"

namespace zent {

// What may differ while a match runs (kMatch... bits); read by ENUMDESIREDFONT.
extern std::int16_t font_match_mask;

// --- Devices and matching ---------------------------------------------------------

// Called for each enumerated font; a result of 0 stops the enumeration.
using FontEnumProc = int (*)(const LogFont16& lf, const TextMetrics& tm, int font_type,
                             void* data);

// A device context as the font code sees it.
class FontDevice {
 public:
  virtual ~FontDevice() = default;
  // Calls `proc` for every installed font of the family `face` until it returns 0.
  virtual void enumerate_fonts(const char* face, FontEnumProc proc, void* data) = 0;
  // Metrics and face name of the font currently selected; false when unknown.
  virtual bool current_font(TextMetrics* tm, char* face, std::size_t face_size) = 0;
  virtual std::int16_t log_pixels_x() = 0;
  virtual std::int16_t log_pixels_y() = 0;
  // Makes a font; null when that fails.
  virtual void* create_font(const LogFont16& lf) = 0;
  // Metrics of `font` selected into the device in text mapping; false when unknown.
  virtual bool measure_font(void* font, TextMetrics* tm) = 0;
  virtual void delete_font(void* font) = 0;
};

// Sets `font_match_mask`, enumerates the family and restores the mask.
void enum_fonts_with_mask(FontDevice& device, const char* face, FontEnumProc callback,
                          void* data, std::int16_t mask);
// The callbacks of the enumeration; `data` is the candidate FontSpec.
int ENUMDESIREDFONT(const LogFont16& lf, const TextMetrics& tm, int font_type, void* data);
int ENUMDESIREDFACE(const LogFont16& lf, const TextMetrics& tm, int font_type, void* data);
// Whether an enumerated font (height already a character height) fits the candidate
// under `mask`.
bool font_fits_spec(const LogFont16& lf, int font_type, const FontSpec& candidate,
                    std::int16_t mask);

// The masks tried by `match_installed_font`, in order: the closest fit first.
extern const std::int16_t kFontMatchMasks[12];

// Looks the record up among the installed fonts under the masks in order; on a find the
// record's LOGFONT becomes the found font's and the result is true.
bool match_installed_font(FontDevice* device, FontSpec* spec);
// Replaces the record by the device's current font (the font of the old record is not
// deleted here).
void font_spec_from_dc(FontDevice* device, FontSpec* spec);
// Makes the record's font and notes the device's resolution and the font's metrics.
bool create_spec_font(FontDevice* device, FontSpec* spec);
void measure_spec_font(FontDevice* device, FontSpec* spec);
std::int16_t pixels_to_points(int n, FontDevice* device);
std::int16_t points_to_pixels(int n, FontDevice* device);

// A copy of the record with its chosen width and height rescaled from the resolution it was
// stored for to `log_pixels_x` / `log_pixels_y` (only when both are known and differ).
FontSpec rescaled_font_spec(const FontSpec& spec, int log_pixels_x, int log_pixels_y);

// The device-independent steps of `realize_font_spec` and `adopt_font_spec`, given an
// open device and the record as rescaled for it (see render/fonts_win.cpp).
std::int16_t realize_font_spec_on(FontDevice* device, const FontSpec& rescaled, FontSpec* spec,
                                  int flags);
std::int16_t adopt_font_spec_on(FontDevice* device, const FontSpec& rescaled_stored,
                                FontSpec* current);

// Flags of `realize_font_spec`.
constexpr int kRealizeMatch = 1;   // keep the record's font while it is installed
constexpr int kRealizeCreate = 2;  // and make it

// --- Printing errors and the test print ---------------------------------------------

// Spooler result codes.
constexpr int kSpoolerNotReported = 0x4000;
constexpr int kSpoolerError = -1;
constexpr int kSpoolerAppAbort = -2;
constexpr int kSpoolerUserAbort = -3;
constexpr int kSpoolerOutOfDisk = -4;
constexpr int kSpoolerOutOfMemory = -5;

// Text id describing a spooler result, or 0 when the result is not to be reported.
unsigned print_error_text_id(int result);
// Shows message 20600 for a result that is still unreported; 1 when a message was shown.
std::int16_t report_print_error(void* window, int result);

// The longest wait the test print makes after its page, in seconds.
constexpr int kMaxPrintDelaySeconds = 600;
// `PrintDelay` seconds as milliseconds, kept within 0 .. kMaxPrintDelaySeconds.
std::uint32_t print_delay_ms(long seconds);

// The printer calls of the test print, so that their order can be checked without one.
class TestPrintCalls {
 public:
  virtual ~TestPrintCalls() = default;
  virtual int set_abort_proc() = 0;
  virtual int start_doc(const char* document_name) = 0;
  virtual int start_page() = 0;
  virtual void print_sample() = 0;
  // Ends the page (the new-frame escape).
  virtual int new_frame() = 0;
  virtual int end_doc() = 0;
  virtual void abort_doc() = 0;
  virtual std::uint32_t tick_count() = 0;
  // Handles waiting messages and yields for a short while.
  virtual void handle_messages() = 0;
  // True when the program is ending and the wait should not go on.
  virtual bool stop_waiting() { return false; }
  // Reports a failed call (report_print_error); 1 when a message was shown.
  virtual std::int16_t report_error(int result) = 0;
};

// Runs the test print's printer calls: any failed call is reported and ends it; a
// failure after the document was started abandons that document. True when the page
// was printed and the document ended.
bool run_test_print(TestPrintCalls& calls, const char* document_name, std::uint32_t delay_ms);

// Document name of the test print: program title, ":" and the button text without "&".
void test_print_document_name(char* buffer, std::size_t size);

// --- The Windows side (render/fonts_win.cpp) ------------------------------------------

// A font device over a GDI device context (HDC); the context stays the caller's.
std::unique_ptr<FontDevice> make_dc_font_device(void* dc);

// Opens an information context for the font command's device (7400 the display, 7450
// the printer); `rescaled` receives the record rescaled to that device. Null without one.
void* open_font_device(int command, const FontSpec* spec, void* window, FontSpec* rescaled);
void close_font_device(int command, void* dc);

// Makes the record usable on its device (kRealize... flags). With kRealizeMatch a font that
// is still installed is kept (0) or, with kRealizeCreate or when it has no font yet, made
// anew (1); otherwise, or when it is gone, the record becomes the device's own font (1).
// Without a device only the font is dropped; the choice stays for a later device (0).
std::int16_t realize_font_spec(int command, FontSpec* spec, int flags, void* window);
// Takes a font read from a file in place of `current` when it differs, is installed on
// the device and can be made: then 1 (the caller resets the device's metrics), else 0.
std::int16_t adopt_font_spec(int command, void* window, FontSpec* current, const FontSpec* stored);
// Deletes the record's font and clears its handle.
void delete_spec_font(FontSpec* spec);

// Commands 7400 and 7450: the font dialog; 1 when the font changed.
std::int16_t choose_font_command(void* window, int command);

// Printer contexts come from printer set-up; until it installs its routines the printer
// font has no device.
struct PrinterContextSource {
  void* (*create_printer_dc)(void* window) = nullptr;
  void* (*create_printer_ic)(void* window) = nullptr;
  void (*release_printer_dc)(void* dc) = nullptr;
};
void set_printer_context_source(const PrinterContextSource& source);

// What a font change means to the rest of the program; each step is skipped while unset.
struct FontDialogHost {
  // Runs the font dialog with the help context (ChooseFont's result).
  int (*run_font_dialog)(void* choose_font, unsigned help_context) = nullptr;
  // A new screen font: the in-place editor and the diagram windows take it.
  void (*screen_font_changed)() = nullptr;
  // A new printer font: printer layouts are stale.
  void (*printer_font_changed)() = nullptr;
};
void set_font_dialog_host(const FontDialogHost& host);

}  // namespace zent
