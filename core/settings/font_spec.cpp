// The font record's stored and text forms, and its settings.
#include "core/settings/font_spec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/platform/codepage.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"

namespace zent {

// Converts font records between the structure, a fixed byte layout and a comma-separated line in
// the settings file, and compares fonts and converts their sizes. write_font_setting and
// read_font_setting pass through font_to_text and font_from_text, whose field orders must agree,
// as must the offsets of the byte writers and readers. The text reader keeps old values where it
// finds a zero, so read_font_setting resets the record first.
FontSpec screen_font;
FontSpec printer_font;
FontSpec file_screen_font;
FontSpec file_printer_font;

namespace {

// Stores the low byte first on any machine: -2 becomes FE FF.
void put16(std::uint8_t* p, std::int16_t v) {
  std::uint16_t u = static_cast<std::uint16_t>(v);
  p[0] = static_cast<std::uint8_t>(u & 0xFF);
  p[1] = static_cast<std::uint8_t>(u >> 8);
}

std::int16_t get16(const std::uint8_t* p) {
  // The bytes are joined as a non-negative number and the last cast restores the sign: FE FF gives
  // 0xFFFE, then -2.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace

// --- Helpers shared by the font code ---------------------------------------------------

namespace font_internal {

// Copies at most size - 1 characters of a possibly unterminated field and terminates.
void copy_field(char* dst, std::size_t size, const char* src, std::size_t src_len) {
  // The size must be at least 1, or size - 1 would wrap.
  std::size_t n = src_len < size - 1 ? src_len : size - 1;
  std::memcpy(dst, src, n);
  // Zeroing the whole remainder terminates the text and removes what a longer earlier name left in
  // the field.
  std::memset(dst + n, 0, size - n);
}

// A result equal to max means that no terminator was found; font_to_text relies on this to refuse
// such a field.
std::size_t bounded_length(const char* s, std::size_t max) {
  std::size_t n = 0;
  while (n < max && s[n]) ++n;
  return n;
}

bool equal_ignoring_case(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Texts of different length part here, where the terminator of the shorter one meets a
    // character of the longer.
    if (ansi_upper_char(*a) != ansi_upper_char(*b)) return false;
    if (!*a) return true;
  }
}

std::int16_t clamp16(long v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<std::int16_t>(v);
}

int abs16(int v) { return v < 0 ? -v : v; }

}  // namespace font_internal

using namespace font_internal;

// --- Stored forms -------------------------------------------------------------------

void write_logfont16(const LogFont16& lf, std::uint8_t out[kLogFont16Size]) {
  // Five 16-bit values fill bytes 0 to 9, eight single bytes 10 to 17 and the face name 18 to 49.
  // read_logfont16 uses the same offsets, so change both together.
  put16(out + 0, lf.lfHeight);
  put16(out + 2, lf.lfWidth);
  put16(out + 4, lf.lfEscapement);
  put16(out + 6, lf.lfOrientation);
  put16(out + 8, lf.lfWeight);
  out[10] = lf.lfItalic;
  out[11] = lf.lfUnderline;
  out[12] = lf.lfStrikeOut;
  out[13] = lf.lfCharSet;
  out[14] = lf.lfOutPrecision;
  out[15] = lf.lfClipPrecision;
  out[16] = lf.lfQuality;
  out[17] = lf.lfPitchAndFamily;
  std::memcpy(out + 18, lf.lfFaceName, 32);
}

void read_logfont16(const std::uint8_t in[kLogFont16Size], LogFont16* lf) {
  if (!lf) return;
  lf->lfHeight = get16(in + 0);
  lf->lfWidth = get16(in + 2);
  lf->lfEscapement = get16(in + 4);
  lf->lfOrientation = get16(in + 6);
  lf->lfWeight = get16(in + 8);
  lf->lfItalic = in[10];
  lf->lfUnderline = in[11];
  lf->lfStrikeOut = in[12];
  lf->lfCharSet = in[13];
  lf->lfOutPrecision = in[14];
  lf->lfClipPrecision = in[15];
  lf->lfQuality = in[16];
  lf->lfPitchAndFamily = in[17];
  std::memcpy(lf->lfFaceName, in + 18, 32);
}

void write_font_spec_bytes(const FontSpec& spec, std::uint8_t out[kFontSpecSize]) {
  write_logfont16(spec.logfont, out);
  // These two bytes are written as zero, and the reader skips them and sets font to null, so no
  // font handle passes through the stored form.
  put16(out + 50, 0);
  std::memcpy(out + 52, spec.face, 32);
  std::memcpy(out + 84, spec.style, 32);
  put16(out + 116, spec.point_size);
  put16(out + 118, spec.font_type);
  put16(out + 120, spec.height);
  put16(out + 122, spec.width);
  put16(out + 124, spec.weight);
  out[126] = spec.italic;
  // The single italic byte puts the values from here on at odd offsets, which is fine because
  // put16 and get16 work byte by byte. The last value ends at byte 137.
  put16(out + 127, spec.tm_height);
  put16(out + 129, spec.tm_ave_char_width);
  put16(out + 131, spec.tm_max_char_width);
  put16(out + 133, spec.log_pixels_x);
  put16(out + 135, spec.log_pixels_y);
}

void read_font_spec_bytes(const std::uint8_t* in, std::size_t size, FontSpec* spec) {
  if (!spec) return;
  *spec = FontSpec();
  if (!in) return;
  std::uint8_t bytes[kFontSpecSize] = {};
  // A shorter record is completed with zeros and a longer one is cut, so the offsets below can be
  // read whatever size was given.
  std::memcpy(bytes, in, size < kFontSpecSize ? size : kFontSpecSize);
  read_logfont16(bytes, &spec->logfont);
  spec->font = nullptr;
  std::memcpy(spec->face, bytes + 52, 32);
  std::memcpy(spec->style, bytes + 84, 32);
  // A record from a file is outside input: its names must end within their fields.
  spec->face[31] = '\0';
  spec->style[31] = '\0';
  spec->logfont.lfFaceName[31] = '\0';
  spec->point_size = get16(bytes + 116);
  spec->font_type = get16(bytes + 118);
  spec->height = get16(bytes + 120);
  spec->width = get16(bytes + 122);
  spec->weight = get16(bytes + 124);
  spec->italic = bytes[126];
  spec->tm_height = get16(bytes + 127);
  spec->tm_ave_char_width = get16(bytes + 129);
  spec->tm_max_char_width = get16(bytes + 131);
  spec->log_pixels_x = get16(bytes + 133);
  spec->log_pixels_y = get16(bytes + 135);
}

// --- Text form ------------------------------------------------------------------------

void font_to_text(const FontSpec* spec, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return;
  buffer[0] = '\0';
  // Any buffer below kFontSpecTextSize is refused, even if this font's text would fit. The empty
  // text is the only sign of failure.
  if (!spec || size < kFontSpecTextSize) return;
  std::size_t face_len = bounded_length(spec->face, sizeof spec->face);
  std::size_t style_len = bounded_length(spec->style, sizeof spec->style);
  // Face and style must end within their fields, and the 17 numbers need up to 120 bytes.
  if (face_len >= sizeof spec->face || style_len >= sizeof spec->style) return;
  if (size < face_len + style_len + 2 + 120) return;
  const LogFont16& lf = spec->logfont;
  // Height, width, weight and italic come from the record's own fields, not from logfont;
  // font_from_text puts each of them back into both places.
  std::snprintf(buffer, size, "%s,%s,%d,%d,%d,%d,%d,%u,%d,%d,%u,%u,%u,%u,%u,%u,%u,%d,%d",
                spec->face, spec->style, spec->point_size, spec->font_type, spec->height,
                spec->width, spec->weight, static_cast<unsigned>(spec->italic), lf.lfEscapement,
                lf.lfOrientation, static_cast<unsigned>(lf.lfUnderline),
                static_cast<unsigned>(lf.lfStrikeOut), static_cast<unsigned>(lf.lfCharSet),
                static_cast<unsigned>(lf.lfOutPrecision),
                static_cast<unsigned>(lf.lfClipPrecision), static_cast<unsigned>(lf.lfQuality),
                static_cast<unsigned>(lf.lfPitchAndFamily), spec->log_pixels_x,
                spec->log_pixels_y);
}

// Returns the vertical resolution, so 0 can mean a refused text or just a missing or zero last
// field. A refused text leaves the record untouched.
std::int16_t font_from_text(FontSpec* spec, const char* text) {
  if (!spec || !text) return 0;
  // Field starts and lengths; fields beyond the 19th are ignored.
  const char* start[19];
  std::size_t len[19];
  int count = 0;
  const char* p = text;
  while (count < 19) {
    const char* comma = std::strchr(p, ',');
    start[count] = p;
    len[count] = comma ? static_cast<std::size_t>(comma - p) : std::strlen(p);
    ++count;
    if (!comma) break;
    p = comma + 1;
  }
  // Only the two resolution fields at the end may be absent.
  if (count < 17) return 0;

  auto number = [&](int i) -> long {
    char field[32];
    // The copy ends the number at its own field. An empty field becomes "" and so 0, which the
    // setters below take as no change.
    copy_field(field, sizeof field, start[i], len[i]);
    return std::strtol(field, nullptr, 10);
  };
  // A zero leaves the value the record had.
  auto set16 = [](std::int16_t* dst, long v) {
    // The test for zero comes after narrowing, so 65536 also leaves the old value.
    std::int16_t n = static_cast<std::int16_t>(v);
    if (n) *dst = n;
  };
  auto set8 = [](std::uint8_t* dst, long v) {
    std::uint8_t n = static_cast<std::uint8_t>(v);
    if (n) *dst = n;
  };

  LogFont16& lf = spec->logfont;
  copy_field(spec->face, sizeof spec->face, start[0], len[0]);
  copy_field(lf.lfFaceName, sizeof lf.lfFaceName, start[0], len[0]);
  copy_field(spec->style, sizeof spec->style, start[1], len[1]);
  set16(&spec->point_size, number(2));
  set16(&spec->font_type, number(3));
  long v = number(4);
  set16(&lf.lfHeight, v);
  set16(&spec->height, v);
  v = number(5);
  set16(&lf.lfWidth, v);
  set16(&spec->width, v);
  v = number(6);
  set16(&lf.lfWeight, v);
  set16(&spec->weight, v);
  v = number(7);
  set8(&lf.lfItalic, v);
  set8(&spec->italic, v);
  set16(&lf.lfEscapement, number(8));
  set16(&lf.lfOrientation, number(9));
  set8(&lf.lfUnderline, number(10));
  set8(&lf.lfStrikeOut, number(11));
  set8(&lf.lfCharSet, number(12));
  set8(&lf.lfOutPrecision, number(13));
  set8(&lf.lfClipPrecision, number(14));
  set8(&lf.lfQuality, number(15));
  set8(&lf.lfPitchAndFamily, number(16));
  // Unlike the fields above, the resolutions are overwritten even by zero; a missing field
  // therefore clears the old value.
  spec->log_pixels_x = count > 17 ? static_cast<std::int16_t>(number(17)) : 0;
  spec->log_pixels_y = count > 18 ? static_cast<std::int16_t>(number(18)) : 0;
  // The member is only set to null and nothing is released here; a caller that still needs the old
  // value must save it first.
  spec->font = nullptr;
  return spec->log_pixels_y;
}

void write_font_setting(const FontSpec* spec, unsigned key_id, const char* settings_file) {
  char value[kFontSpecTextSize];
  font_to_text(spec, value, sizeof value);
  // An empty text means that font_to_text refused the font; the setting already in the file then
  // stays as it is.
  if (!value[0]) return;
  write_profile_string(IDS_SECTION_SETTINGS, key_id, value, settings_file);
}

void read_font_setting(FontSpec* spec, unsigned key_id, const char* settings_file) {
  if (!spec) return;
  *spec = FontSpec();
  // Room for the longest text the writer makes, so that a stored font reads back whole.
  char value[kFontSpecTextSize] = {};
  read_profile_string(IDS_SECTION_SETTINGS, key_id, "", value, sizeof value, settings_file);
  // A missing key reads as the empty default, and the record keeps its initial state.
  if (value[0]) font_from_text(spec, value);
}

// --- Comparing and converting ---------------------------------------------------------

bool font_specs_equal(const FontSpec* a, const FontSpec* b) {
  if (!a || !b) return false;
  if (std::strcmp(a->face, b->face) != 0) return false;
  if (a->style[0] && b->style[0] && !equal_ignoring_case(a->style, b->style)) return false;
  // The exclusive or leaves the bits in which the types differ, and the mask picks those that
  // matter.
  if ((a->font_type ^ b->font_type) & kFontTypeCompareMask) return false;
  // The sign of the height is ignored: -16 and 16 count as equal.
  if (abs16(a->height) != abs16(b->height)) return false;
  if (a->width && b->width && a->width != b->width) return false;
  if (a->weight != b->weight || a->italic != b->italic) return false;
  if (a->log_pixels_x && b->log_pixels_x && a->log_pixels_x != b->log_pixels_x) return false;
  if (a->log_pixels_y && b->log_pixels_y && a->log_pixels_y != b->log_pixels_y) return false;
  return true;
}

bool is_oem_font(const FontSpec* spec) {
  return spec && spec->logfont.lfCharSet == kOemCharset &&
         (spec->font_type & (kRasterFontType | kTrueTypeFontType)) != 0;
}

void strip_accelerator_marks(char* text) {
  if (!text) return;
  char* out = text;
  for (char* in = text; *in; ++in) {
    if (*in == '&') {
      // Skips the mark and copies the character behind it unseen, so "&File" becomes "File" and
      // "A&&B" becomes "A&B"; a mark at the very end is dropped. Writing in place works because
      // out never overtakes in.
      ++in;
      if (!*in) break;
    }
    *out++ = *in;
  }
  *out = '\0';
}

// Gives a * b / c rounded to the nearest integer, halves away from zero: 5 * 1 / 2 gives 3 and -5
// * 1 / 2 gives -3. The -1 for a zero divisor or an overflow can also be a regular result.
int mul_div(int a, int b, int c) {
  if (c == 0) return -1;
  // The product of two 32-bit values fits in 64 bits, so only the quotient needs a range check.
  long long p = static_cast<long long>(a) * b;
  bool negative = (p < 0) != (c < 0);
  unsigned long long up = p < 0 ? static_cast<unsigned long long>(-p) : static_cast<unsigned long long>(p);
  // Widened before the negation, because the smallest int has no positive counterpart in int.
  unsigned long long uc = c < 0 ? static_cast<unsigned long long>(-static_cast<long long>(c))
                                : static_cast<unsigned long long>(c);
  // Adding half the divisor rounds the truncating division: for 16 * 72 / 96 it is (1152 + 48) /
  // 96, which gives 12.
  unsigned long long q = (up + uc / 2) / uc;
  if (q > 0x7FFFFFFFull) return -1;
  return negative ? -static_cast<int>(q) : static_cast<int>(q);
}

std::int16_t pixels_to_points_at(int n, int log_pixels_y) {
  if (n == 0 || log_pixels_y <= 0) return 0;
  // The sign of n is dropped, so heights of -16 and 16 pixels both give 12 points at 96 pixels per
  // inch.
  return clamp16(mul_div(abs16(n), 72, log_pixels_y));
}

std::int16_t points_to_pixels_at(int n, int log_pixels_y) {
  if (n == 0 || log_pixels_y <= 0) return 0;
  // The inverse, with rounding of its own: 10 points at 96 pixels per inch are 13.33 pixels and
  // give 13.
  return clamp16(mul_div(abs16(n), log_pixels_y, 72));
}

}  // namespace zent
