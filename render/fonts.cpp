// Screen and printer fonts: matching font records against the installed fonts of a
// device, realizing and adopting them, printing errors and the test print.
#include "render/fonts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/platform/codepage.h"
#include "core/platform/message_box.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"

namespace zent {

using namespace font_internal;

// Finds an installed font for a font record, makes it on a device and puts it in the record in
// use; the rest turns spooler results into messages and runs the test print. Matching enumerates a
// family once per mask, from strict to loose, while the callback reads the current mask from this
// shared variable and writes its find into a candidate record. Realizing and adopting both match
// first, then create, and delete the old font only once its replacement has been dealt with. The
// device and the printer calls come in through interfaces, so nothing here calls the system
// directly.
std::int16_t font_match_mask = 0;

// Closest fit first: italic, then weight, then both may differ; then the width as well;
// last the height.
const std::int16_t kFontMatchMasks[12] = {0, 1, 2, 3, 16, 17, 18, 19, 48, 49, 50, 51};

namespace {

// Compares the serialized bytes rather than the struct's memory, so padding cannot make an empty
// record look filled.
bool logfont_is_zero(const LogFont16& lf) {
  std::uint8_t bytes[kLogFont16Size];
  write_logfont16(lf, bytes);
  for (std::uint8_t b : bytes)
    if (b) return false;
  return true;
}

// Applies the end of a fit: the candidate takes the font, and what the mask let differ
// (and, for a scalable font, its size and style) is set back to what was wanted, so the
// font made from it looks as asked.
void take_fitting_font(FontSpec* cand, const LogFont16& lf, int font_type, std::int16_t mask) {
  cand->logfont = lf;
  cand->font_type = static_cast<std::int16_t>(font_type);
  LogFont16& out = cand->logfont;
  // A scalable font is enumerated at some size of its own. If it reports -32 and the record wants
  // -13, the font is made at -13.
  if (!(font_type & kRasterFontType)) {
    out.lfHeight = cand->height;
    out.lfWidth = cand->width;
    out.lfWeight = cand->weight;
    out.lfItalic = cand->italic;
  }
  // For a raster font only the fields the mask let differ are set back; the others already fit.
  if (mask & kMatchItalic) out.lfItalic = cand->italic;
  if (mask & kMatchWeight) out.lfWeight = cand->weight;
  if (mask & kMatchWidth) out.lfWidth = cand->width;
  if (mask & kMatchHeight) out.lfHeight = cand->height;
}

// An enumerated font as matching sees it; false for fonts that never match (underlined).
bool normalized_font(const LogFont16& lf, const TextMetrics& tm, LogFont16* out) {
  if (lf.lfUnderline) return false;
  *out = lf;
  // Enumeration reports cell heights; records hold character heights.
  if (out->lfHeight > 0) out->lfHeight = clamp16(tm.tmInternalLeading - tm.tmHeight);
  return true;
}

}  // namespace

// --- Devices and matching ---------------------------------------------------------

void enum_fonts_with_mask(FontDevice& device, const char* face, FontEnumProc callback,
                          void* data, std::int16_t mask) {
  // The callback receives only the candidate as its data, so the mask travels through the global.
  // Restoring it keeps one enumeration from loosening a later one.
  std::int16_t saved = font_match_mask;
  font_match_mask = mask;
  device.enumerate_fonts(face, callback, data);
  font_match_mask = saved;
}

bool font_fits_spec(const LogFont16& lf, int font_type, const FontSpec& candidate,
                    std::int16_t mask) {
  // Scalable fonts come in every size, so only raster fonts are held to the size.
  if (font_type & kRasterFontType) {
    // Only magnitudes count, because the sign of a LOGFONT height merely tells character height
    // from cell height.
    if (!(mask & kMatchHeight) && abs16(lf.lfHeight) != abs16(candidate.height)) return false;
    // A width of 0 on either side means no particular width and fits anything.
    if (!(mask & kMatchWidth) && lf.lfWidth && candidate.width && lf.lfWidth != candidate.width)
      return false;
  }
  if (!(mask & kMatchWeight) && lf.lfWeight != candidate.weight) return false;
  // Italic is compared as yes or no, since any nonzero byte means italic: 1 and 255 agree.
  if (!(mask & kMatchItalic) && (lf.lfItalic != 0) != (candidate.italic != 0)) return false;
  if (candidate.font_type != kAnyFontType &&
      ((font_type ^ candidate.font_type) & kFontTypeCompareMask))
    return false;
  return true;
}

int ENUMDESIREDFONT(const LogFont16& lf, const TextMetrics& tm, int font_type, void* data) {
  FontSpec* cand = static_cast<FontSpec*>(data);
  if (!cand) return 0;
  LogFont16 font;
  if (!normalized_font(lf, tm, &font)) return 1;
  if (!equal_ignoring_case(font.lfFaceName, cand->face)) return 1;
  // The installed spelling wins.
  if (std::strcmp(font.lfFaceName, cand->face) != 0)
    copy_field(cand->face, sizeof cand->face, font.lfFaceName,
               bounded_length(font.lfFaceName, sizeof font.lfFaceName));
  // A misfit leaves the candidate's logfont untouched, so match_installed_font still sees it as
  // empty; returning 1 goes on to the next font.
  if (!font_fits_spec(font, font_type, *cand, font_match_mask)) return 1;
  take_fitting_font(cand, font, font_type, font_match_mask);
  return 0;
}

// Takes the first font that is not underlined, whatever its size, weight or type. It serves
// font_spec_from_dc as the fallback when the exact match finds nothing.
int ENUMDESIREDFACE(const LogFont16& lf, const TextMetrics& tm, int font_type, void* data) {
  FontSpec* cand = static_cast<FontSpec*>(data);
  if (!cand) return 0;
  LogFont16 font;
  if (!normalized_font(lf, tm, &font)) return 1;
  cand->logfont = font;
  return 0;
}

bool match_installed_font(FontDevice* device, FontSpec* spec) {
  if (!device || !spec || !spec->face[0]) return false;
  // The fields are copied one by one and logfont is left out on purpose: an empty logfont is how
  // the loop below knows that nothing was found. Carrying over the old one would count as a find
  // on the first pass.
  FontSpec cand;
  std::memcpy(cand.face, spec->face, sizeof cand.face);
  cand.face[sizeof cand.face - 1] = '\0';
  std::memcpy(cand.style, spec->style, sizeof cand.style);
  cand.point_size = spec->point_size;
  cand.font_type = spec->font_type;
  cand.height = spec->height;
  cand.width = spec->width;
  cand.weight = spec->weight;
  cand.italic = spec->italic;
  // If weight 700 is wanted and the family has only 400, the passes that hold the weight fail, and
  // the first one that frees it succeeds. take_fitting_font then puts 700 back into the logfont.
  for (std::int16_t mask : kFontMatchMasks) {
    enum_fonts_with_mask(*device, cand.face, ENUMDESIREDFONT, &cand, mask);
    if (!logfont_is_zero(cand.logfont)) {
      // Only the logfont goes back to the caller; the wanted height, weight and face stay as they
      // were chosen.
      spec->logfont = cand.logfont;
      return true;
    }
  }
  return false;
}

void measure_spec_font(FontDevice* device, FontSpec* spec) {
  if (!device || !spec || !spec->font) return;
  TextMetrics tm{};
  // On failure the earlier metrics stay in the record.
  if (!device->measure_font(spec->font, &tm)) return;
  spec->tm_height = clamp16(tm.tmHeight < 0 ? -static_cast<long>(tm.tmHeight) : tm.tmHeight);
  spec->tm_ave_char_width =
      clamp16(tm.tmAveCharWidth < 0 ? -static_cast<long>(tm.tmAveCharWidth) : tm.tmAveCharWidth);
  spec->tm_max_char_width =
      clamp16(tm.tmMaxCharWidth < 0 ? -static_cast<long>(tm.tmMaxCharWidth) : tm.tmMaxCharWidth);
}

// Overwrites the font handle without deleting the old one, so callers must save or clear it first.
// When creation fails the record is unchanged.
bool create_spec_font(FontDevice* device, FontSpec* spec) {
  if (!device || !spec) return false;
  void* font = device->create_font(spec->logfont);
  if (!font) return false;
  spec->font = font;
  // The resolution is kept so that rescaled_font_spec can later convert the sizes for another
  // device.
  spec->log_pixels_x = device->log_pixels_x();
  spec->log_pixels_y = device->log_pixels_y();
  measure_spec_font(device, spec);
  return true;
}

std::int16_t pixels_to_points(int n, FontDevice* device) {
  return device ? pixels_to_points_at(n, device->log_pixels_y()) : 0;
}

std::int16_t points_to_pixels(int n, FontDevice* device) {
  return device ? points_to_pixels_at(n, device->log_pixels_y()) : 0;
}

void font_spec_from_dc(FontDevice* device, FontSpec* spec) {
  if (!device || !spec) return;
  TextMetrics tm{};
  char face[32] = {};
  // When the device cannot name its font, empty metrics and an empty face stand in, and the record
  // is still rebuilt.
  if (!device->current_font(&tm, face, sizeof face)) {
    tm = TextMetrics{};
    face[0] = '\0';
  }
  face[sizeof face - 1] = '\0';
  *spec = FontSpec();
  std::memcpy(spec->face, face, sizeof face);
  spec->font_type = kAnyFontType;
  // Character height as a negative number: a cell of 16 with an internal leading of 3 gives -13.
  spec->height = clamp16(static_cast<long>(tm.tmInternalLeading) - tm.tmHeight);
  spec->weight = clamp16(tm.tmWeight);
  spec->italic = tm.tmItalic;
  enum_fonts_with_mask(*device, face, ENUMDESIREDFONT, spec, 0);
  // A height still at 0 means that the strict pass took nothing, so any font of the family will
  // do.
  if (spec->logfont.lfHeight == 0) enum_fonts_with_mask(*device, face, ENUMDESIREDFACE, spec, 0);
  create_spec_font(device, spec);
  // Point sizes are held in tenths, 10 points being 100. The long factor keeps the product from
  // overflowing before it is clamped.
  spec->point_size = clamp16(pixels_to_points(spec->logfont.lfHeight, device) * 10L);
}

FontSpec rescaled_font_spec(const FontSpec& spec, int log_pixels_x, int log_pixels_y) {
  FontSpec r = spec;
  if (r.width && r.log_pixels_x > 0 && log_pixels_x > 0 && r.log_pixels_x != log_pixels_x)
    r.width = clamp16(mul_div(r.width, log_pixels_x, r.log_pixels_x));
  if (r.height && r.log_pixels_y > 0 && log_pixels_y > 0 && r.log_pixels_y != log_pixels_y)
    r.height = clamp16(mul_div(r.height, log_pixels_y, r.log_pixels_y));
  // The copy still carries the old resolution until create_spec_font notes the new one, so
  // rescaling it a second time would scale twice. A height of -16 stored at 96 becomes -50 at 300.
  return r;
}

std::int16_t realize_font_spec_on(FontDevice* device, const FontSpec& rescaled, FontSpec* spec,
                                  int flags) {
  if (!device || !spec) return 0;
  FontSpec work = rescaled;
  if ((flags & kRealizeMatch) && match_installed_font(device, &work)) {
    // The font is still installed: keep the one in use, unless there is none to keep.
    if (!(flags & kRealizeCreate) && spec->font) return 0;
    // The copy shares its handle with the record in use; clearing it leaves `spec` as the only
    // holder of the old font.
    work.font = nullptr;
    if (create_spec_font(device, &work)) {
      // The old font goes only after the new one exists, so a failed creation still leaves it in
      // place for the fallback below.
      if (spec->font) device->delete_font(spec->font);
      *spec = work;
      return 1;
    }
  }
  // Reached when no match was asked for or found, or when the matched font could not be made. The
  // handle is saved because font_spec_from_dc resets the whole record.
  void* old = spec->font;
  font_spec_from_dc(device, spec);
  if (old && old != spec->font) device->delete_font(old);
  return 1;
}

std::int16_t adopt_font_spec_on(FontDevice* device, const FontSpec& rescaled_stored,
                                FontSpec* current) {
  // Unlike realize_font_spec_on there is no fallback to the device's own font: any failure returns
  // 0 with `current` and its font untouched.
  if (!device || !current) return 0;
  FontSpec work = rescaled_stored;
  work.font = nullptr;
  if (!match_installed_font(device, &work)) return 0;
  if (!create_spec_font(device, &work)) return 0;
  if (current->font) device->delete_font(current->font);
  *current = work;
  return 1;
}

// --- Printing errors and the test print ---------------------------------------------

unsigned print_error_text_id(int result) {
  // The small negative error codes have this bit set in two's complement, so they are reported.
  // Success codes without the bit, and errors whose bit has been cleared, give 0.
  if (!(result & kSpoolerNotReported)) return 0;
  // Narrowing to 16 bits restores the sign of a code that arrives as an unsigned word: 0xFFFC
  // becomes -4, out of disk.
  switch (static_cast<std::int16_t>(result)) {
    case kSpoolerOutOfMemory: return IDS_PRINT_ERROR_OUT_OF_MEMORY;
    case kSpoolerOutOfDisk: return IDS_PRINT_ERROR_OUT_OF_DISK;
    case kSpoolerUserAbort:
    case kSpoolerAppAbort: return IDS_PRINT_ERROR_JOB_CANCELLED;
    default: return IDS_PRINT_ERROR_UNIDENTIFIABLE;
  }
}

std::int16_t report_print_error(void* window, int result) {
  unsigned id = print_error_text_id(result);
  if (!id) return 0;
  std::string reason = text(id);
  int answer = message_box(IDS_MSG_PRINT_ERROR, BOX_TASK_MODAL | BOX_ICON_EXCLAMATION,
                           static_cast<std::uint16_t>(id), reason.c_str());
  return answer == BUTTON_OK ? 1 : 0;
}

std::uint32_t print_delay_ms(long seconds) {
  if (seconds <= 0) return 0;
  // Clamping before the multiplication keeps the product in range: the longest wait is 600000 ms.
  if (seconds > kMaxPrintDelaySeconds) seconds = kMaxPrintDelaySeconds;
  return static_cast<std::uint32_t>(seconds) * 1000u;
}

bool run_test_print(TestPrintCalls& calls, const char* document_name, std::uint32_t delay_ms) {
  int r = calls.set_abort_proc();
  // A result of 0 counts as a failure too, here and after each later printer call. No document
  // exists yet, so there is nothing to abandon.
  if (r <= 0) {
    calls.report_error(r);
    return false;
  }
  // Taken before the document starts, so the time spent printing the page counts towards the
  // delay. The unsigned difference in the wait stays right when the tick counter wraps: from
  // 0xFFFFFF00 to 0x100 is 512 ms.
  std::uint32_t started = calls.tick_count();
  r = calls.start_doc(document_name ? document_name : "");
  if (r <= 0) {
    calls.report_error(r);
    return false;
  }
  // From here on a failure leaves a started document behind, which is abandoned.
  r = calls.start_page();
  if (r <= 0) {
    calls.report_error(r);
    calls.abort_doc();
    return false;
  }
  calls.print_sample();
  r = calls.new_frame();
  if (r <= 0) {
    calls.report_error(r);
    calls.abort_doc();
    return false;
  }
  // Some printers need the document held open a while; the dialog stays responsive.
  while (static_cast<std::uint32_t>(calls.tick_count() - started) < delay_ms &&
         !calls.stop_waiting())
    calls.handle_messages();
  // Also reached when stop_waiting cuts the wait short: the page is finished by then, so the
  // document is ended normally.
  r = calls.end_doc();
  if (r <= 0) {
    calls.report_error(r);
    return false;
  }
  return true;
}

void test_print_document_name(char* buffer, std::size_t size) {
  if (!buffer || size == 0) return;
  std::string button = text(IDS_TEST_PRINT_BUTTON);
  // Works in place on the string's own buffer; the c_str() below then reads up to the new end.
  strip_accelerator_marks(&button[0]);
  std::snprintf(buffer, size, "%s:%s", text(IDS_PROGRAM_TITLE).c_str(), button.c_str());
}

}  // namespace zent
