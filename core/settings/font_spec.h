// The font record of the program with its stored form (binary diagram files) and its
// text form (settings, source-file options): what the formats need of a font without a device.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zent {

// Font commands of the Font menu; they also name the device a font is meant for.
constexpr int kScreenFontCommand = 7400;
constexpr int kPrinterFontCommand = 7450;

// Font type bits as font enumeration and the font dialog report them.
constexpr std::int16_t kRasterFontType = 0x0001;
constexpr std::int16_t kDeviceFontType = 0x0002;
constexpr std::int16_t kTrueTypeFontType = 0x0004;
constexpr std::int16_t kAnyFontType = -1;
// Bits compared when two font types must agree: the device bit says where a font lives,
// not what it looks like.
constexpr std::int16_t kFontTypeCompareMask = 0x00FD;

// Bits of `font_match_mask`: what may differ between a wanted and an installed font.
constexpr std::int16_t kMatchItalic = 1;
constexpr std::int16_t kMatchWeight = 2;
constexpr std::int16_t kMatchWidth = 16;
constexpr std::int16_t kMatchHeight = 32;

constexpr std::uint8_t kOemCharset = 255;

// The LOGFONT as the stored forms hold it: 16-bit numbers, 32-byte face.
struct LogFont16 {
  std::int16_t lfHeight = 0;
  std::int16_t lfWidth = 0;
  std::int16_t lfEscapement = 0;
  std::int16_t lfOrientation = 0;
  std::int16_t lfWeight = 0;
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};

constexpr std::size_t kLogFont16Size = 50;

// One font of the program, with what is needed to find it again on another machine.
struct FontSpec {
  LogFont16 logfont;
  void* font = nullptr;          // the font made from `logfont`; never stored
  char face[32] = {};
  char style[32] = {};           // "Bold", "Italic" ...; may be empty
  std::int16_t point_size = 0;   // tenths of a point
  std::int16_t font_type = 0;    // kRasterFontType ... or kAnyFontType
  std::int16_t height = 0;       // as chosen; negative = character height
  std::int16_t width = 0;        // as chosen; 0 = default
  std::int16_t weight = 0;
  std::uint8_t italic = 0;
  std::int16_t tm_height = 0;    // metrics of the made font, absolute values
  std::int16_t tm_ave_char_width = 0;
  std::int16_t tm_max_char_width = 0;
  std::int16_t log_pixels_x = 0; // resolution of the device the font was made for
  std::int16_t log_pixels_y = 0;
};

// Size of the stored form (binary diagram files); the older form holds the first 133.
constexpr std::size_t kFontSpecSize = 137;
constexpr std::size_t kFontSpecOldSize = 133;

// The text form needs this much room; shorter buffers get an empty text.
constexpr std::size_t kFontSpecTextSize = 256;

extern FontSpec screen_font;
extern FontSpec printer_font;
// Fonts read from the header of a source or interchange file, adopted after the load.
extern FontSpec file_screen_font;
extern FontSpec file_printer_font;

// --- Stored forms -------------------------------------------------------------------

void write_logfont16(const LogFont16& lf, std::uint8_t out[kLogFont16Size]);
void read_logfont16(const std::uint8_t in[kLogFont16Size], LogFont16* lf);

// The 137-byte little-endian form; the font handle word is always written as 0.
void write_font_spec_bytes(const FontSpec& spec, std::uint8_t out[kFontSpecSize]);
// Reads `size` bytes (at most 137; the older 133-byte form leaves the rest 0) into a
// cleared record. The font handle is 0 afterwards.
void read_font_spec_bytes(const std::uint8_t* in, std::size_t size, FontSpec* spec);

// --- Text form (19 fields separated by ",") -------------------------------------------

// Writes the text; an empty text when `size` is below kFontSpecTextSize or the record's
// face and style leave too little room for the numbers.
void font_to_text(const FontSpec* spec, char* buffer, std::size_t size);
// Reads a text; 0 (record unchanged) when one of the first 17 fields is missing, else the
// LOGPIXELSY read (0 when absent). A numeric field of 0 keeps the previous value.
std::int16_t font_from_text(FontSpec* spec, const char* text);

// Settings: section `Settings`, key by string id (IDS_KEY_SCREEN_FONT,
// IDS_KEY_PRINTER_FONT), in the given settings file.
void write_font_setting(const FontSpec* spec, unsigned key_id, const char* settings_file);
void read_font_setting(FontSpec* spec, unsigned key_id, const char* settings_file);

// --- Comparing and converting ---------------------------------------------------------

bool font_specs_equal(const FontSpec* a, const FontSpec* b);
// An OEM font whose texts are converted to OEM before drawing.
bool is_oem_font(const FontSpec* spec);
// Removes every "&" in place, keeping the character after it ("&&" becomes "&").
void strip_accelerator_marks(char* text);
// MulDiv(|n|, 72, dpi) and MulDiv(|n|, dpi, 72); 0 for 0 or an unknown resolution.
std::int16_t pixels_to_points_at(int n, int log_pixels_y);
std::int16_t points_to_pixels_at(int n, int log_pixels_y);
// Rounded a * b / c as the system's MulDiv gives it; -1 when c is 0.
int mul_div(int a, int b, int c);

// --- Internal: small helpers of the font code (core and render), not for other callers ---
namespace font_internal {

// Copies at most size - 1 characters of a possibly unterminated field and zero-fills the
// rest of dst (size > 0).
void copy_field(char* dst, std::size_t size, const char* src, std::size_t src_len);
// The length of s, counting at most max characters.
std::size_t bounded_length(const char* s, std::size_t max);
// Equal under the system's ANSI upper-casing.
bool equal_ignoring_case(const char* a, const char* b);
// The value limited to the 16-bit range.
std::int16_t clamp16(long v);
int abs16(int v);

}  // namespace font_internal

}  // namespace zent
