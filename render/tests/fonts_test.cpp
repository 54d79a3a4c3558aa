// Font records: stored and text forms, settings, matching against a device's fonts, the
// realize and adopt steps, spooler errors and the test print's call order.
#include "render/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/message_box.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"

namespace zent {
namespace {

// --- Building records --------------------------------------------------------------------

// The text cut to the field, the rest of the field zero.
void set_text(char* field, std::size_t size, const char* text) {
  // Clearing the whole field supplies the terminator and makes records comparable byte by byte. At
  // most size - 1 characters follow, so 40 characters in a 32-byte field leave 31 and a zero.
  std::memset(field, 0, size);
  std::memcpy(field, text, std::min(std::strlen(text), size - 1));
}

// A record as the font dialog leaves it: the LOGFONT agrees with the chosen values.
FontSpec dialog_spec(const char* face, const char* style, int height, int width, int weight,
                     int italic, int type) {
  // Sizes and style are stored twice, as chosen values and inside the LOGFONT. Each chained
  // assignment narrows once and gives both places the same value.
  FontSpec s;
  set_text(s.face, sizeof s.face, face);
  set_text(s.logfont.lfFaceName, sizeof s.logfont.lfFaceName, face);
  set_text(s.style, sizeof s.style, style);
  s.height = s.logfont.lfHeight = static_cast<std::int16_t>(height);
  s.width = s.logfont.lfWidth = static_cast<std::int16_t>(width);
  s.weight = s.logfont.lfWeight = static_cast<std::int16_t>(weight);
  s.italic = s.logfont.lfItalic = static_cast<std::uint8_t>(italic);
  s.font_type = static_cast<std::int16_t>(type);
  // Tenths of a point, so this is 12 points. Tests that need another size or resolution change the
  // record afterwards.
  s.point_size = 120;
  s.log_pixels_x = 96;
  s.log_pixels_y = 96;
  return s;
}

// Lets tests compare whole records at once. The font handle is not part of the stored form, so a
// test that cares about it has to check it separately.
std::vector<std::uint8_t> bytes_of(const FontSpec& s) {
  std::vector<std::uint8_t> b(kFontSpecSize);
  write_font_spec_bytes(s, b.data());
  return b;
}

// --- A device with a fixed set of fonts --------------------------------------------------

struct InstalledFont {
  // What one enumeration callback receives: the LOGFONT, its metrics and the type bits.
  LogFont16 lf;
  TextMetrics tm;
  int type;
};

// A raster font of one cell height; `internal` is its internal leading.
InstalledFont raster(const char* face, int cell, int internal, int width, int weight, int italic,
                     int underline = 0) {
  // Zeroing everything first leaves escapement, character set and quality at 0. A cell of 13 with
  // internal leading 3 has a character height of 10, which the matching tests rely on.
  InstalledFont f{};
  set_text(f.lf.lfFaceName, sizeof f.lf.lfFaceName, face);
  f.lf.lfHeight = static_cast<std::int16_t>(cell);
  f.lf.lfWidth = static_cast<std::int16_t>(width);
  f.lf.lfWeight = static_cast<std::int16_t>(weight);
  f.lf.lfItalic = static_cast<std::uint8_t>(italic);
  f.lf.lfUnderline = static_cast<std::uint8_t>(underline);
  f.tm.tmHeight = cell;
  f.tm.tmInternalLeading = internal;
  f.type = kRasterFontType;
  return f;
}

// One style of a scalable font; `tag` (in lfQuality) tells the styles apart.
InstalledFont scalable(const char* face, int weight, int italic, int type, int tag) {
  // The size set here, a cell of 16 and width 7, is nominal. Matching is expected to put the
  // wanted size in its place, while the tag comes through in lfQuality and shows which style was
  // picked.
  InstalledFont f{};
  set_text(f.lf.lfFaceName, sizeof f.lf.lfFaceName, face);
  f.lf.lfHeight = 16;
  f.lf.lfWidth = 7;
  f.lf.lfWeight = static_cast<std::int16_t>(weight);
  f.lf.lfItalic = static_cast<std::uint8_t>(italic);
  f.lf.lfQuality = static_cast<std::uint8_t>(tag);
  f.tm.tmHeight = 16;
  f.tm.tmInternalLeading = 2;
  f.type = type;
  return f;
}

// Compares without regard to ASCII case. A shorter name ends the loop as a mismatch, because its
// zero differs from the other's next character; both zeros together mean equal.
bool same_face(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
    char y = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 32) : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

// Stands in for a printer or screen. It serves a fixed font list and records what the code under
// test enumerates, makes and deletes, so tests can check the steps as well as the resulting
// record.
class FakeFontDevice : public FontDevice {
 public:
  std::vector<InstalledFont> fonts;
  std::vector<std::int16_t> masks;  // font_match_mask at each enumeration
  TextMetrics current{};
  std::string current_face = "System";
  std::int16_t lpx = 96, lpy = 96;
  std::vector<LogFont16> made;
  std::vector<void*> deleted;

  // The mask is noted before any font is offered, so each attempt leaves one entry even when no
  // face fits. A null or empty face offers the whole list, and a callback result of 0 ends the
  // enumeration.
  void enumerate_fonts(const char* face, FontEnumProc proc, void* data) override {
    masks.push_back(font_match_mask);
    for (const InstalledFont& f : fonts) {
      if (face && *face && !same_face(face, f.lf.lfFaceName)) continue;
      if (!proc(f.lf, f.tm, f.type, data)) return;
    }
  }
  bool current_font(TextMetrics* tm, char* face, std::size_t size) override {
    *tm = current;
    // The name is cut to the caller's buffer and always terminated.
    set_text(face, size, current_face.c_str());
    return true;
  }
  std::int16_t log_pixels_x() override { return lpx; }
  std::int16_t log_pixels_y() override { return lpy; }
  void* create_font(const LogFont16& lf) override {
    made.push_back(lf);
    // The handle number is the count of fonts made so far, so the first is handle(1). Clearing the
    // list starts the numbering again.
    return handle(static_cast<int>(made.size()));
  }
  bool measure_font(void* font, TextMetrics* tm) override {
    *tm = TextMetrics{};
    // These numbers appear in no font of the list. A record showing a height of 17 must therefore
    // have been measured from a font that was made.
    tm->tmHeight = 17;
    tm->tmAveCharWidth = -7;  // stored as absolute values
    tm->tmMaxCharWidth = 15;
    return font != nullptr;
  }
  void delete_font(void* font) override { deleted.push_back(font); }

  // A made-up address that is only compared, never followed. The offset keeps handles apart from
  // null for the small numbers used here.
  static void* handle(int n) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x1000 + n)); }
};

// ======================================================================================
// Stored form

TEST(FontSpecStoredForm, FieldsSitAtTheirOffsetsLittleEndian) {
  // Nearly every field gets a value of its own, so swapped fields or bytes show up. Negative
  // numbers are stored in two's complement: -16 becomes F0 FF and -900 becomes 7C FC.
  FontSpec s = dialog_spec("Courier New", "Bold", -16, 9, 700, 1, 0x2004);
  s.logfont.lfEscapement = -900;
  s.logfont.lfOrientation = 0x0102;
  s.logfont.lfUnderline = 1;
  s.logfont.lfStrikeOut = 2;
  s.logfont.lfCharSet = 255;
  s.logfont.lfOutPrecision = 3;
  s.logfont.lfClipPrecision = 4;
  s.logfont.lfQuality = 5;
  s.logfont.lfPitchAndFamily = 0x31;
  // Set so that the read below can show that a handle does not survive storing.
  s.font = FakeFontDevice::handle(7);
  s.point_size = 123;
  s.tm_height = 0x0203;
  s.tm_ave_char_width = 0x0405;
  s.tm_max_char_width = 0x0607;
  s.log_pixels_x = 300;
  s.log_pixels_y = 600;
  std::vector<std::uint8_t> b = bytes_of(s);

  struct Field {
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
  };
  // The layout has no padding: the one-byte italic flag at 126 pushes the following 16-bit fields
  // to odd offsets. The names take 32 bytes each, at 18, 52 and 84. The height appears at 0 in the
  // LOGFONT and again at 120 as the chosen value.
  const Field fields[] = {
      {0, {0xF0, 0xFF}},   {2, {9, 0}},        {4, {0x7C, 0xFC}},  {6, {0x02, 0x01}},
      {8, {0xBC, 0x02}},   {10, {1, 1, 2, 255, 3, 4, 5, 0x31}},   {18, {'C', 'o', 'u'}},
      {50, {0, 0}},        {52, {'C', 'o', 'u'}}, {84, {'B', 'o', 'l', 'd', 0}},
      {116, {123, 0}},     {118, {0x04, 0x20}}, {120, {0xF0, 0xFF}}, {122, {9, 0}},
      {124, {0xBC, 0x02}}, {126, {1}},          {127, {0x03, 0x02}}, {129, {0x05, 0x04}},
      {131, {0x07, 0x06}}, {133, {0x2C, 0x01}}, {135, {0x58, 0x02}},
  };
  for (const Field& f : fields)
    for (std::size_t i = 0; i < f.bytes.size(); ++i)
      EXPECT_EQ(b[f.offset + i], f.bytes[i]) << "offset " << f.offset + i;

  // Reading and writing again must give the same bytes, which also covers the offsets not listed
  // in the table.
  FontSpec back;
  read_font_spec_bytes(b.data(), b.size(), &back);
  EXPECT_EQ(back.font, nullptr);
  EXPECT_EQ(bytes_of(back), b);
}

TEST(FontSpecStoredForm, ShortRecordsAndUnterminatedNamesReadSafely) {
  FontSpec s = dialog_spec("Arial", "Italic", -13, 0, 400, 1, 4);
  s.log_pixels_x = 96;
  s.log_pixels_y = 120;
  std::vector<std::uint8_t> b = bytes_of(s);

  // The older form ends before the resolutions.
  FontSpec old;
  // A value other than 0 shows that reading a short record clears the resolutions and does not
  // just leave them alone.
  old.log_pixels_x = 5;
  read_font_spec_bytes(b.data(), kFontSpecOldSize, &old);
  EXPECT_EQ(old.height, -13);
  EXPECT_EQ(old.log_pixels_x, 0);
  EXPECT_EQ(old.log_pixels_y, 0);

  // Names that fill their fields are cut so that they end inside them.
  std::memset(b.data() + 18, 'X', 32);
  std::memset(b.data() + 52, 'Y', 32);
  std::memset(b.data() + 84, 'Z', 32);
  FontSpec full;
  read_font_spec_bytes(b.data(), b.size(), &full);
  // The fields hold 32 characters without a zero, so the last one gives way to the terminator and
  // 31 remain.
  EXPECT_EQ(std::string(full.logfont.lfFaceName), std::string(31, 'X'));
  EXPECT_EQ(std::string(full.face), std::string(31, 'Y'));
  EXPECT_EQ(std::string(full.style), std::string(31, 'Z'));
}

// ======================================================================================
// Text form

TEST(FontSpecText, StoredFormSurvivesTheTextUnchanged) {
  // The third record goes to the limits: both names fill their fields with 31 characters and a
  // terminator, and the numbers include the ends of the 16-bit range.
  FontSpec specs[] = {
      dialog_spec("Courier New", "Bold Italic", -16, 0, 700, 1, 0x2004),
      dialog_spec("Terminal", "", -12, 8, 400, 0, 0x4003),
      dialog_spec("A face of thirty-one characters", "A style of thirty-one character", -32768,
                  32767, 1000, 255, -1),
  };
  // Byte values above 127, such as 255, must come back as the same byte and not as a negative
  // number.
  specs[1].logfont.lfCharSet = 255;
  specs[1].logfont.lfPitchAndFamily = 0x31;
  specs[1].logfont.lfOutPrecision = 3;
  specs[1].logfont.lfClipPrecision = 2;
  specs[1].logfont.lfQuality = 1;
  specs[2].logfont.lfEscapement = -900;
  specs[2].logfont.lfOrientation = 2700;
  specs[2].logfont.lfUnderline = 1;
  specs[2].logfont.lfStrikeOut = 1;
  specs[2].log_pixels_x = 300;
  specs[2].log_pixels_y = 600;
  for (const FontSpec& original : specs) {
    std::vector<std::uint8_t> stored = bytes_of(original);
    // Going through the stored form first shows that a record from disk, not just one built in
    // memory, survives the text.
    FontSpec loaded;
    read_font_spec_bytes(stored.data(), stored.size(), &loaded);
    char text[kFontSpecTextSize];
    font_to_text(&loaded, text, sizeof text);
    // The record must be a new one: a zero in the text keeps what the record already held, so
    // leftovers would show up in place of zeros.
    FontSpec parsed;
    // The result is the vertical resolution that was read, 96 for the first two records and 600
    // for the third.
    EXPECT_EQ(font_from_text(&parsed, text), loaded.log_pixels_y) << text;
    EXPECT_EQ(bytes_of(parsed), stored) << text;
  }
}

TEST(FontSpecText, WritesNineteenFieldsWithBytesAsUnsigned) {
  FontSpec s = dialog_spec("Courier New", "Bold Italic", -16, 0, 700, 1, 0x2004);
  s.logfont.lfCharSet = 255;
  s.logfont.lfPitchAndFamily = 0x31;
  s.logfont.lfEscapement = -900;
  char text[kFontSpecTextSize];
  font_to_text(&s, text, sizeof text);
  // Type 0x2004 is written as 8196 and pitch 0x31 as 49. The character set appears as 255, not -1.
  // The vertical resolution is the nineteenth and last field.
  EXPECT_STREQ(text, "Courier New,Bold Italic,120,8196,-16,0,700,1,-900,0,0,0,255,0,0,0,49,96,96");

  // One byte less than the full size is refused outright, although this text has just 74
  // characters and would fit. The "x" shows that the buffer is emptied and not left as it was.
  char small[kFontSpecTextSize - 1] = "x";
  font_to_text(&s, small, sizeof small);
  EXPECT_STREQ(small, "");

  // With no terminator in the face field there is no valid name to write, so the whole text comes
  // out empty.
  FontSpec unterminated = s;
  std::memset(unterminated.face, 'F', sizeof unterminated.face);
  font_to_text(&unterminated, text, sizeof text);
  EXPECT_STREQ(text, "");
}

TEST(FontSpecText, ReadingFollowsTheFieldRules) {
  // What the record held before each text was read.
  FontSpec prior = dialog_spec("Old", "OldStyle", -13, 6, 400, 1, 4);
  // No text below contains a resolution of 72, so finding it afterwards means the record was not
  // touched.
  prior.log_pixels_x = 72;
  prior.log_pixels_y = 72;
  prior.font = FakeFontDevice::handle(3);

  // The result is what font_from_text returns. A row marked unchanged is checked against the prior
  // record, and its remaining columns are not looked at.
  struct Case {
    const char* name;
    std::string text;
    std::int16_t result;
    bool unchanged;
    const char* face = "";
    const char* style = "";
    std::int16_t height = 0, width = 0, weight = 0, point_size = 0, lpx = 0, lpy = 0;
  };
  const std::string forty(40, 's');
  // Seventeen fields are the least that is accepted. Empty or zero numbers keep the old value, so
  // height -13 and point size 120 survive, but an empty style really empties the style. Numbers
  // skip leading blanks and stop at the first character that does not fit: " 150x" reads as 150
  // and "-20junk" as -20. Anything after the nineteenth field is ignored.
  const Case cases[] = {
      {"sixteen fields leave the record", "Arial,Bold,100,4,-20,0,700,0,0,0,0,0,0,0,0,0", 0, true},
      {"seventeen fields clear the resolutions",
       "Arial,Bold,100,4,-20,8,700,0,0,0,0,0,0,0,0,0,0", 0, false, "Arial", "Bold", -20, 8, 700,
       100, 0, 0},
      {"eighteen fields give LOGPIXELSX only",
       "Arial,Bold,100,4,-20,8,700,0,0,0,0,0,0,0,0,0,0,120", 0, false, "Arial", "Bold", -20, 8,
       700, 100, 120, 0},
      {"nineteen fields give LOGPIXELSY back",
       "Arial,,100,4,-20,8,700,0,0,0,0,0,0,0,0,0,0,120,144,extra", 144, false, "Arial", "", -20,
       8, 700, 100, 120, 144},
      {"zero and empty numbers keep what was there", "New,,0,,0,0,,0,0,0,0,0,0,0,0,0,0,96,96", 96,
       false, "New", "", -13, 6, 400, 120, 96, 96},
      {"long names are cut to 31 characters",
       forty + "," + forty + ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,1", 1, false,
       "sssssssssssssssssssssssssssssss", "sssssssssssssssssssssssssssssss", -13, 6, 400, 120, 1,
       1},
      {"platform conversion of numbers", "A,B, 150x,4,-20junk,0,700,0,0,0,0,0,0,0,0,0,0,96,96", 96,
       false, "A", "B", -20, 6, 700, 150, 96, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a new copy, because values kept from an earlier row would falsify the
    // next.
    FontSpec s = prior;
    EXPECT_EQ(font_from_text(&s, c.text.c_str()), c.result);
    if (c.unchanged) {
      EXPECT_EQ(bytes_of(s), bytes_of(prior));
      // The handle is not among the compared bytes. A rejected text has to leave it in place,
      // whereas an accepted one resets it to null.
      EXPECT_EQ(s.font, prior.font);
      continue;
    }
    // Every accepted value must reach both the chosen field and its LOGFONT twin, or the two
    // halves of the record would describe different fonts.
    EXPECT_STREQ(s.face, c.face);
    EXPECT_STREQ(s.logfont.lfFaceName, c.face);
    EXPECT_STREQ(s.style, c.style);
    EXPECT_EQ(s.height, c.height);
    EXPECT_EQ(s.logfont.lfHeight, c.height);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.logfont.lfWidth, c.width);
    EXPECT_EQ(s.weight, c.weight);
    EXPECT_EQ(s.logfont.lfWeight, c.weight);
    EXPECT_EQ(s.point_size, c.point_size);
    EXPECT_EQ(s.log_pixels_x, c.lpx);
    EXPECT_EQ(s.log_pixels_y, c.lpy);
    EXPECT_EQ(s.font, nullptr);
  }
}

// ======================================================================================
// Settings

class FontSettings : public ::testing::Test {
 protected:
  // The fixture's address in the directory name keeps fixtures alive at the same time apart. The
  // settings file itself is not created here, so a test's first read finds no key.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zent-fonts-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "FONTS.INI").string();
  }
  void TearDown() override {
    // Passing an error code keeps a failed removal from throwing out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
  std::string file_;
};

TEST_F(FontSettings, LongestTextReadsBackWhole) {
  // Every field has its longest form: two names of 31 characters, nine numbers of six characters,
  // eight bytes of three digits and 18 commas. That makes 62 + 54 + 24 + 18 = 158 characters.
  FontSpec s = dialog_spec("A face of thirty-one characters", "A style of thirty-one character",
                           -32768, -32768, -32768, 255, -32768);
  s.logfont.lfEscapement = s.logfont.lfOrientation = -32768;
  s.logfont.lfUnderline = s.logfont.lfStrikeOut = s.logfont.lfCharSet = 255;
  s.logfont.lfOutPrecision = s.logfont.lfClipPrecision = s.logfont.lfQuality = 255;
  s.logfont.lfPitchAndFamily = 255;
  s.point_size = s.log_pixels_x = s.log_pixels_y = -32768;
  write_font_setting(&s, IDS_KEY_SCREEN_FONT, file_.c_str());

  // Reads the value past the font code, so a text cut while writing can be told from one cut while
  // reading.
  char raw[kFontSpecTextSize] = {};
  profile_get_string("Settings", "ScreenFont", "", raw, sizeof raw, file_.c_str());
  EXPECT_GT(std::strlen(raw), 79u);  // well beyond a short read buffer

  // Filled with other values and a handle, all of which the read has to replace.
  FontSpec back = dialog_spec("Other", "", -1, 1, 1, 0, 1);
  back.font = FakeFontDevice::handle(1);
  read_font_setting(&back, IDS_KEY_SCREEN_FONT, file_.c_str());
  EXPECT_EQ(bytes_of(back), bytes_of(s));
  EXPECT_EQ(back.font, nullptr);
}

TEST_F(FontSettings, MissingKeyClearsAndEmptyFontWritesNothing) {
  // Starts filled, so the comparison with a new record proves that a key not found clears every
  // stored field and does not keep the old font.
  FontSpec s = dialog_spec("Arial", "Bold", -16, 0, 700, 0, 4);
  read_font_setting(&s, IDS_KEY_PRINTER_FONT, file_.c_str());
  EXPECT_EQ(bytes_of(s), bytes_of(FontSpec()));

  // A 17-field value: the record is cleared first, so the resolutions stay 0.
  profile_put_string("Settings", "PrinterFont", "Arial,Bold,100,4,-20,0,700,0,0,0,0,0,0,0,0,0,0",
                     file_.c_str());
  FontSpec p = dialog_spec("x", "y", -5, 5, 5, 1, 1);
  read_font_setting(&p, IDS_KEY_PRINTER_FONT, file_.c_str());
  EXPECT_STREQ(p.face, "Arial");
  // The text gives 0 for width and italic, and zeros keep what a record held. They end as 0 and
  // not as 5 and 1 just because the record was cleared before parsing.
  EXPECT_EQ(p.width, 0);
  EXPECT_EQ(p.italic, 0);
  EXPECT_EQ(p.log_pixels_x, 0);
  EXPECT_EQ(p.log_pixels_y, 0);

  // An unterminated record yields no text, so the stored value stays.
  FontSpec bad;
  std::memset(bad.face, 'F', sizeof bad.face);
  write_font_setting(&bad, IDS_KEY_PRINTER_FONT, file_.c_str());
  char raw[kFontSpecTextSize] = {};
  profile_get_string("Settings", "PrinterFont", "", raw, sizeof raw, file_.c_str());
  EXPECT_STREQ(raw, "Arial,Bold,100,4,-20,0,700,0,0,0,0,0,0,0,0,0,0");
}

// ======================================================================================
// Comparing and converting

TEST(FontSpecsEqual, ComparesWhatIdentifiesAFont) {
  // The width is 0, meaning unset, and everything else is set. The rows below rely on that.
  const FontSpec base = dialog_spec("Arial", "Bold", -16, 0, 700, 0, 0x2004);
  // Each row alters one property of a copy of the base and says whether the two still count as the
  // same font.
  struct Case {
    const char* name;
    void (*change)(FontSpec*);
    bool equal;
  };
  // Faces compare with case, styles without. An empty style, a width of 0 or a resolution of 0
  // agrees with anything. Heights compare by size alone, so -16 equals 16. Of the type, 0x2004 and
  // 0x4004 agree because both carry the TrueType bit, while 0x2001 is raster.
  const Case cases[] = {
      {"same", [](FontSpec*) {}, true},
      {"face case", [](FontSpec* s) { set_text(s->face, 32, "ARIAL"); }, false},
      {"style case", [](FontSpec* s) { set_text(s->style, 32, "BOLD"); }, true},
      {"style unset", [](FontSpec* s) { s->style[0] = 0; }, true},
      {"other style", [](FontSpec* s) { set_text(s->style, 32, "Italic"); }, false},
      {"device bit", [](FontSpec* s) { s->font_type |= kDeviceFontType; }, true},
      {"dialog bits", [](FontSpec* s) { s->font_type = 0x4004; }, true},
      {"raster", [](FontSpec* s) { s->font_type = 0x2001; }, false},
      {"cell sign", [](FontSpec* s) { s->height = 16; }, true},
      {"height", [](FontSpec* s) { s->height = -17; }, false},
      {"width one unset", [](FontSpec* s) { s->width = 8; }, true},
      {"weight", [](FontSpec* s) { s->weight = 400; }, false},
      {"italic", [](FontSpec* s) { s->italic = 1; }, false},
      {"resolution unset", [](FontSpec* s) { s->log_pixels_y = 0; }, true},
      {"resolution", [](FontSpec* s) { s->log_pixels_x = 120; }, false},
      {"lf ignored", [](FontSpec* s) { s->logfont.lfQuality = 3; }, true},
  };
  for (const Case& c : cases) {
    FontSpec other = base;
    c.change(&other);
    EXPECT_EQ(font_specs_equal(&base, &other), c.equal) << c.name;
    // Asked both ways round, since an unset value must be accepted on either side.
    EXPECT_EQ(font_specs_equal(&other, &base), c.equal) << c.name;
  }
  // The base has no width, so two differing widths can be tested just with two changed copies.
  FontSpec w1 = base, w2 = base;
  w1.width = 7;
  w2.width = 8;
  EXPECT_FALSE(font_specs_equal(&w1, &w2));
  EXPECT_FALSE(font_specs_equal(&base, nullptr));
}

TEST(FontHelpers, AcceleratorsOemFontsAndUnits) {
  struct Strip {
    const char* in;
    const char* out;
  };
  // A doubled mark stands for one real ampersand and a single one is dropped, even at the end.
  // "&&&x" is read as a pair and a single mark, which leaves "&x".
  for (const Strip& c : {Strip{"&Font:", "Font:"}, Strip{"a&&b", "a&b"}, Strip{"end&", "end"},
                         Strip{"&&&x", "&x"}, Strip{"", ""}, Strip{"plain", "plain"}}) {
    // The marks are removed in place, so each literal is first copied into a writable buffer.
    char buf[32];
    std::strcpy(buf, c.in);
    strip_accelerator_marks(buf);
    EXPECT_STREQ(buf, c.out) << c.in;
  }

  struct Oem {
    int charset, type;
    bool oem;
  };
  // The rows that count have character set 255 together with type bit 1 or 4. The device bit alone
  // or a dialog bit alone is not enough, and -1 qualifies because it has all bits set.
  for (const Oem& c : {Oem{255, 1, true}, Oem{255, 4, true}, Oem{255, 2, false},
                       Oem{0, 1, false}, Oem{255, -1, true}, Oem{255, 0x2000, false}}) {
    FontSpec s;
    s.logfont.lfCharSet = static_cast<std::uint8_t>(c.charset);
    s.font_type = static_cast<std::int16_t>(c.type);
    EXPECT_EQ(is_oem_font(&s), c.oem) << c.charset << "/" << c.type;
  }
  EXPECT_FALSE(is_oem_font(nullptr));

  struct Units {
    int n, dpi, points, pixels;
  };
  // The sign is dropped and results are rounded: 13 pixels at 96 per inch are 13*72/96 = 9.75, so
  // 10 points, and 13 points are 13*96/72 = 17.33, so 17 pixels. A resolution of 0 gives 0 and not
  // the -1 of mul_div.
  for (const Units& c : {Units{16, 96, 12, 21}, Units{-16, 96, 12, 21}, Units{13, 96, 10, 17},
                         Units{0, 96, 0, 0}, Units{12, 0, 0, 0}, Units{50, 300, 12, 208}}) {
    EXPECT_EQ(pixels_to_points_at(c.n, c.dpi), c.points) << c.n << "@" << c.dpi;
    EXPECT_EQ(points_to_pixels_at(c.n, c.dpi), c.pixels) << c.n << "@" << c.dpi;
  }
  // Halves round away from zero in both directions, 2.5 to 3 and -2.5 to -3. A divisor of 0 gives
  // -1.
  EXPECT_EQ(mul_div(5, 1, 2), 3);
  EXPECT_EQ(mul_div(-5, 1, 2), -3);
  EXPECT_EQ(mul_div(7, 3, 0), -1);
}

TEST(FontRescale, RescalesACopyOnlyBetweenKnownResolutions) {
  struct Case {
    const char* name;
    int stored_x, stored_y, width, height, device_x, device_y, want_width, want_height;
  };
  // Width follows the horizontal and height the vertical resolution: 8*300/96 = 25 and -16*600/96
  // = -100. If either side's resolution is unknown nothing is scaled, and a width of 0 stays 0
  // because it leaves the choice to the font mapper.
  const Case cases[] = {
      {"screen to printer", 96, 96, 8, -16, 300, 300, 25, -50},
      {"axes apart", 96, 96, 8, -16, 300, 600, 25, -100},
      {"no stored resolution", 0, 0, 8, -16, 300, 300, 8, -16},
      {"same resolution", 300, 300, 8, -16, 300, 300, 8, -16},
      {"default width stays", 96, 96, 0, -16, 192, 192, 0, -32},
      {"unknown device", 96, 96, 8, -16, 0, 0, 8, -16},
  };
  for (const Case& c : cases) {
    FontSpec s = dialog_spec("Arial", "", c.height, c.width, 400, 0, 4);
    s.log_pixels_x = static_cast<std::int16_t>(c.stored_x);
    s.log_pixels_y = static_cast<std::int16_t>(c.stored_y);
    const std::vector<std::uint8_t> before = bytes_of(s);
    FontSpec r = rescaled_font_spec(s, c.device_x, c.device_y);
    EXPECT_EQ(r.width, c.want_width) << c.name;
    EXPECT_EQ(r.height, c.want_height) << c.name;
    // The record must keep its own size together with its own resolution. If -50 were written back
    // while 96 stayed, the next opening would scale again and reach -156.
    EXPECT_EQ(bytes_of(s), before) << c.name;
    // Rescaling again from the record gives the same, however often the device is opened.
    EXPECT_EQ(bytes_of(rescaled_font_spec(s, c.device_x, c.device_y)), bytes_of(r)) << c.name;
  }
}

// ======================================================================================
// Matching

TEST(FontMatching, TriesTheRelaxationsInOrder) {
  // The third font is the trap: its character height is 20 - 3 = 17 and its width 9, so just the
  // underline keeps it from fitting some of the requests below.
  const std::vector<InstalledFont> courier = {
      raster("Courier", 13, 3, 8, 400, 0),
      raster("Courier", 16, 3, 8, 400, 0),
      raster("Courier", 20, 3, 9, 400, 0, /*underline=*/1),
  };
  // The four styles share one face and size, so the tag alone tells which was taken.
  const std::vector<InstalledFont> arial = {
      scalable("Arial", 400, 0, kTrueTypeFontType | kDeviceFontType, 1),
      scalable("Arial", 700, 0, kTrueTypeFontType | kDeviceFontType, 2),
      scalable("Arial", 400, 1, kTrueTypeFontType | kDeviceFontType, 3),
      scalable("Arial", 700, 1, kTrueTypeFontType | kDeviceFontType, 4),
  };
  // A search that fails is expected to have gone through this whole list, in order.
  const std::vector<std::int16_t> all(std::begin(kFontMatchMasks), std::end(kFontMatchMasks));
  // The expected masks list every attempt up to the one that succeeded. The remaining columns
  // describe the LOGFONT afterwards.
  struct Case {
    const char* name;
    std::vector<InstalledFont> fonts;
    FontSpec wanted;
    bool found;
    std::vector<std::int16_t> masks;
    std::int16_t height = 0, width = 0, weight = 0;
    std::uint8_t italic = 0, tag = 0;
    const char* face = "";
  };
  // The mask bits say what may differ: 1 italic, 2 weight, 16 width and 32 height, so 48 ignores
  // both sizes. A request for weight 700 fails under 0 and 1 and succeeds under 2. The result
  // still carries the requested values, for example weight 700 on a font installed with 400. A
  // requested width of 0 takes the raster font's own width, here 8.
  const Case cases[] = {
      {"exact raster size", courier, dialog_spec("Courier", "", -13, 8, 400, 0, 1), true, {0},
       -13, 8, 400, 0, 0, "Courier"},
      {"cell height as character height", courier, dialog_spec("Courier", "", 10, 0, 400, 0, 1),
       true, {0}, -10, 8, 400, 0, 0, "Courier"},
      {"italic relaxed first", courier, dialog_spec("Courier", "", -13, 8, 400, 1, 1), true,
       {0, 1}, -13, 8, 400, 1, 0, "Courier"},
      {"then weight", courier, dialog_spec("Courier", "", -13, 8, 700, 0, 1), true, {0, 1, 2},
       -13, 8, 700, 0, 0, "Courier"},
      {"then both", courier, dialog_spec("Courier", "", -13, 8, 700, 1, 1), true, {0, 1, 2, 3},
       -13, 8, 700, 1, 0, "Courier"},
      {"then width", courier, dialog_spec("Courier", "", -13, 9, 400, 0, 1), true,
       {0, 1, 2, 3, 16}, -13, 9, 400, 0, 0, "Courier"},
      {"height last", courier, dialog_spec("Courier", "", -17, 9, 700, 1, 1), true,
       {0, 1, 2, 3, 16, 17, 18, 19, 48, 49, 50, 51}, -17, 9, 700, 1, 0, "Courier"},
      {"underlined fonts never match", courier, dialog_spec("Courier", "", -17, 9, 400, 0, 1),
       true, {0, 1, 2, 3, 16, 17, 18, 19, 48}, -17, 9, 400, 0, 0, "Courier"},
      {"installed spelling wins", courier, dialog_spec("COURIER", "", -13, 8, 400, 0, 1), true,
       {0}, -13, 8, 400, 0, 0, "Courier"},
      {"face not installed", courier, dialog_spec("Nowhere", "", -13, 8, 400, 0, 1), false, all},
      {"font type must agree", courier, dialog_spec("Courier", "", -13, 8, 400, 0, 4), false, all},
      {"any font type", courier, dialog_spec("Courier", "", -13, 8, 400, 0, -1), true, {0}, -13,
       8, 400, 0, 0, "Courier"},
      {"scalable style, wanted size", arial, dialog_spec("Arial", "", -27, 11, 700, 1, 0x2004),
       true, {0}, -27, 11, 700, 1, 4, "Arial"},
      {"scalable weight relaxed", arial, dialog_spec("Arial", "", -27, 0, 900, 0, 4), true,
       {0, 1, 2}, -27, 0, 900, 0, 1, "Arial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new device for each row, so the recorded masks belong to this search alone.
    FakeFontDevice dev;
    dev.fonts = c.fonts;
    FontSpec spec = c.wanted;
    const std::vector<std::uint8_t> before = bytes_of(spec);
    EXPECT_EQ(match_installed_font(&dev, &spec), c.found);
    EXPECT_EQ(dev.masks, c.masks);
    // The mask is shared global state and has to be back at 0 after a failed search as well as a
    // successful one.
    EXPECT_EQ(font_match_mask, 0);
    if (!c.found) {
      // A failed search must not leave a half-changed LOGFONT behind.
      EXPECT_EQ(bytes_of(spec), before);
      continue;
    }
    EXPECT_EQ(spec.logfont.lfHeight, c.height);
    EXPECT_EQ(spec.logfont.lfWidth, c.width);
    EXPECT_EQ(spec.logfont.lfWeight, c.weight);
    EXPECT_EQ(spec.logfont.lfItalic, c.italic);
    // The tag cannot come from the request, whose quality is 0, so it proves which installed style
    // supplied the LOGFONT.
    EXPECT_EQ(spec.logfont.lfQuality, c.tag);
    EXPECT_STREQ(spec.logfont.lfFaceName, c.face);
    // Only the LOGFONT is taken; what was asked for stays.
    EXPECT_EQ(spec.height, c.wanted.height);
    EXPECT_STREQ(spec.face, c.wanted.face);
  }
  // A record without a face is turned down before any enumeration. This device would answer an
  // empty face with its whole list, and some unrelated font could match.
  FakeFontDevice dev;
  FontSpec no_face;
  EXPECT_FALSE(match_installed_font(&dev, &no_face));
  EXPECT_FALSE(match_installed_font(nullptr, &no_face));
  EXPECT_TRUE(dev.masks.empty());
}

// ======================================================================================
// The device's current font, realize and adopt

class FontDeviceSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    // System has a cell of 16 and a leading of 3, which gives the character height 13 seen in the
    // checks as -13.
    dev_.fonts = {raster("System", 16, 3, 7, 700, 0), raster("Courier", 13, 3, 8, 400, 0)};
    dev_.current.tmHeight = 16;
    dev_.current.tmInternalLeading = 3;
    dev_.current.tmWeight = 700;
    // The two resolutions differ so that mixing up the axes would be noticed.
    dev_.lpx = 120;
    dev_.lpy = 96;
  }
  // The device's font as font_spec_from_dc should describe it.
  void expect_device_font(const FontSpec& s) {
    EXPECT_STREQ(s.face, "System");
    EXPECT_STREQ(s.style, "");
    EXPECT_EQ(s.height, -13);
    EXPECT_EQ(s.logfont.lfHeight, -13);
    EXPECT_EQ(s.weight, 700);
    EXPECT_EQ(s.point_size, 100);  // 13 pixels at 96 per inch: 10 points
    EXPECT_EQ(s.log_pixels_x, 120);
    EXPECT_EQ(s.log_pixels_y, 96);
    // 17 comes from measuring the font that was made; the device's own metrics say 16. The average
    // width is reported as -7 and stored as 7.
    EXPECT_EQ(s.tm_height, 17);
    EXPECT_EQ(s.tm_ave_char_width, 7);
    EXPECT_NE(s.font, nullptr);
  }
  FakeFontDevice dev_;
};

TEST_F(FontDeviceSteps, DeviceFontIsDescribedFromItsMetrics) {
  // Every value here differs from the device's font, so anything left over from the old record
  // fails the checks.
  FontSpec s = dialog_spec("Old", "Bold", -40, 9, 400, 1, 4);
  font_spec_from_dc(&dev_, &s);
  expect_device_font(s);
  EXPECT_EQ(s.font_type, kRasterFontType);
  EXPECT_EQ(s.width, 0);

  // No style fits the metrics: the first font of the face is taken.
  dev_.current.tmWeight = 400;
  FontSpec f;
  font_spec_from_dc(&dev_, &f);
  // System is installed in weight 700 alone. The LOGFONT therefore carries 700, while the record's
  // own weight keeps the 400 of the metrics, and the type is left open because no installed style
  // was confirmed.
  EXPECT_EQ(f.logfont.lfHeight, -13);
  EXPECT_EQ(f.logfont.lfWeight, 700);
  EXPECT_EQ(f.font_type, kAnyFontType);
  EXPECT_EQ(f.weight, 400);
}

TEST_F(FontDeviceSteps, RealizeKeepsMakesOrFallsBack) {
  // A number well away from the handles the device gives out, so the old font cannot be confused
  // with a new one.
  void* const old_font = FakeFontDevice::handle(99);
  // The result is 1 when the record received a new font and 0 when it was kept.
  struct Case {
    const char* name;
    const char* face;
    int flags;
    bool has_font;
    std::int16_t result;
    enum { KEPT, MADE, DEVICE } outcome;
  };
  // Flag bit 1 asks for a search among the installed fonts, and bit 2, set at start-up, has the
  // font made even if the record already holds one. Without bit 1, or when the search fails, the
  // record takes over the device's current font.
  const Case cases[] = {
      {"start-up: installed font is made", "Courier", 3, true, 1, Case::MADE},
      {"still installed: kept as it is", "Courier", 1, true, 0, Case::KEPT},
      {"still installed but never made", "Courier", 1, false, 1, Case::MADE},
      {"gone: the device's font", "Vanished", 1, true, 1, Case::DEVICE},
      {"no match asked: the device's font", "Courier", 0, true, 1, Case::DEVICE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one device. Emptying the list also restarts the handle numbers, so the first
    // font made in each row is handle(1).
    dev_.made.clear();
    dev_.deleted.clear();
    FontSpec spec = dialog_spec(c.face, "", -13, 8, 400, 0, 1);
    spec.font = c.has_font ? old_font : nullptr;
    const std::vector<std::uint8_t> before = bytes_of(spec);
    // As opened for a device of twice the resolution.
    FontSpec rescaled = rescaled_font_spec(spec, 192, 192);
    // Going from 96 to 192 had turned the height into -26 and the width into 16. The height is put
    // back here; the width stays at 16.
    rescaled.height = -13;  // the installed size
    EXPECT_EQ(realize_font_spec_on(&dev_, rescaled, &spec, c.flags), c.result);
    switch (c.outcome) {
      case Case::KEPT:
        // The rescaled copy serves for the search alone. When the font is kept, none of its sizes
        // may leak into the record.
        EXPECT_EQ(bytes_of(spec), before);
        EXPECT_EQ(spec.font, old_font);
        EXPECT_TRUE(dev_.made.empty());
        EXPECT_TRUE(dev_.deleted.empty());
        break;
      case Case::MADE:
        ASSERT_EQ(dev_.made.size(), 1u);
        EXPECT_STREQ(dev_.made[0].lfFaceName, "Courier");
        EXPECT_EQ(spec.font, FakeFontDevice::handle(1));
        // The resolution becomes the device's own, and the metrics are measured from the new font.
        EXPECT_EQ(spec.log_pixels_x, 120);
        EXPECT_EQ(spec.tm_height, 17);
        // The replaced font is deleted exactly once, and a record that held none causes no
        // deletion at all.
        EXPECT_EQ(dev_.deleted, c.has_font ? std::vector<void*>{old_font} : std::vector<void*>{});
        break;
      case Case::DEVICE:
        expect_device_font(spec);
        // Falling back also replaces the record's font, so the old handle must be released here
        // too.
        EXPECT_EQ(dev_.deleted, std::vector<void*>{old_font});
        break;
    }
  }
}

TEST_F(FontDeviceSteps, AdoptReplacesOnlyAFontThatCanBeMade) {
  void* const old_font = FakeFontDevice::handle(99);
  FontSpec current = dialog_spec("System", "", -13, 0, 700, 0, 1);
  current.font = old_font;
  const std::vector<std::uint8_t> before = bytes_of(current);

  FontSpec missing = dialog_spec("Vanished", "", -13, 8, 400, 0, 1);
  // Unlike realizing, adopting has no fallback: a font that is not installed gives 0, and the
  // current font stays in use with its handle undeleted.
  EXPECT_EQ(adopt_font_spec_on(&dev_, missing, &current), 0);
  EXPECT_EQ(bytes_of(current), before);
  EXPECT_EQ(current.font, old_font);
  EXPECT_TRUE(dev_.deleted.empty());

  // The lower-case name is found regardless of case, and the LOGFONT then takes the installed
  // spelling.
  FontSpec stored = dialog_spec("courier", "", -13, 8, 400, 0, 1);
  EXPECT_EQ(adopt_font_spec_on(&dev_, stored, &current), 1);
  EXPECT_STREQ(current.logfont.lfFaceName, "Courier");
  EXPECT_EQ(current.height, -13);
  EXPECT_EQ(current.font, FakeFontDevice::handle(1));
  EXPECT_EQ(current.log_pixels_x, 120);
  // The old font is given up just in this successful case, and just once.
  EXPECT_EQ(dev_.deleted, std::vector<void*>{old_font});
}

// ======================================================================================
// Spooler errors

class RecordingBoxHost : public FramelessMessageBoxHost {
 public:
  std::vector<std::string> texts;
  std::vector<std::uint16_t> styles;
  int answer = BUTTON_OK;
  bool frame_exists() override { return true; }
  bool frame_enabled() override { return true; }
  int show_box(const char* text, const char*, std::uint16_t style) override {
    texts.push_back(text);
    styles.push_back(style);
    return answer;
  }
};

class PrintErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    // The queue flag is a global, so its value is saved here and put back in TearDown for the
    // tests that follow.
    saved_queue_ = startup_queue_active;
    startup_queue_active = 0;
    set_message_box_host(&host_);
  }
  void TearDown() override {
    // The host is a member of the fixture and is destroyed after TearDown, so the global pointer
    // to it has to be withdrawn first.
    set_message_box_host(nullptr);
    startup_queue_active = saved_queue_;
  }
  RecordingBoxHost host_;
  std::uint16_t saved_queue_ = 0;
};

TEST_F(PrintErrors, UnreportedResultsAreShownWithTheirReason) {
  struct Case {
    int result;
    const char* message;  // null: nothing shown
  };
  // A result is shown when it is negative and still has bit 0x4000, which marks it as not yet
  // reported. Clearing that bit in -4 leaves -16388, still negative, so the sign alone cannot
  // decide. Codes without a text of their own, such as -7, get the general one.
  const Case cases[] = {
      {-5, "Error while printing - Out of memory."},
      {-4, "Error while printing - Out of disk space."},
      {-3, "Error while printing - Job cancelled."},
      {-2, "Error while printing - Job cancelled."},
      {-1, "Error while printing - (unidentifiable)"},
      {-7, "Error while printing - (unidentifiable)"},
      {-4 & ~0x4000, nullptr},  // the spooler has told the user already
      {0, nullptr},
      {1, nullptr},
  };
  for (const Case& c : cases) {
    // Emptied for each row, so the count of 1 below means one box for this error.
    host_.texts.clear();
    std::int16_t shown = report_print_error(nullptr, c.result);
    if (!c.message) {
      EXPECT_EQ(shown, 0) << c.result;
      EXPECT_TRUE(host_.texts.empty()) << c.result;
      continue;
    }
    EXPECT_EQ(shown, 1) << c.result;
    ASSERT_EQ(host_.texts.size(), 1u) << c.result;
    EXPECT_EQ(host_.texts[0], c.message);
    // Just these two style bits are compared; others, such as the choice of buttons, are left
    // open.
    EXPECT_EQ(host_.styles[0] & (BOX_TASK_MODAL | BOX_ICON_EXCLAMATION),
              BOX_TASK_MODAL | BOX_ICON_EXCLAMATION);
  }
  host_.answer = 0;  // the box could not be shown
  EXPECT_EQ(report_print_error(nullptr, -5), 0);
}

// ======================================================================================
// The test print

class FakeTestPrint : public TestPrintCalls {
 public:
  // An empty name matches no call, so by default everything succeeds.
  std::string fail;      // the call that fails
  int fail_result = -1;
  std::string log;
  std::uint32_t tick = 0;
  std::uint32_t tick_step = 100;
  int waits = 0;
  int stop_after_waits = -1;

  // Success is 1 and the chosen call returns fail_result, which may also be 0. The name is logged
  // either way, so the failing call is visible in the order.
  int call(const char* name) {
    log += log.empty() ? "" : ",";
    log += name;
    return fail == name ? fail_result : 1;
  }
  int set_abort_proc() override { return call("abortproc"); }
  int start_doc(const char* name) override {
    doc_name = name;
    return call("startdoc");
  }
  int start_page() override { return call("startpage"); }
  void print_sample() override { call("sample"); }
  int new_frame() override { return call("newframe"); }
  int end_doc() override { return call("enddoc"); }
  void abort_doc() override { call("abortdoc"); }
  // Each reading moves the clock on by one step before returning it. The counter is unsigned and
  // wraps to 0 without harm.
  std::uint32_t tick_count() override { return tick += tick_step; }
  void handle_messages() override { ++waits; }
  // A limit of -1 means never stop; otherwise the wait ends once that many rounds of messages have
  // been handled.
  bool stop_waiting() override { return stop_after_waits >= 0 && waits >= stop_after_waits; }
  std::int16_t report_error(int result) override {
    // The result is made part of the logged name, as in "report-4", so the log shows which value
    // was passed on.
    call(("report" + std::to_string(result)).c_str());
    return reported;
  }
  std::int16_t reported = 1;
  std::string doc_name;
};

TEST(TestPrint, AnyFailedCallEndsTheRun) {
  struct Case {
    const char* fail;
    int result;
    std::int16_t reported;
    bool printed;
    const char* log;
  };
  // After abort_proc or start_doc fails there is no document to abort. A failed start_page or
  // new_frame is reported first and then aborted, while a failed end_doc is just reported. A
  // result of 0 from new_frame counts as a failure too. The run returns false whether or not the
  // error could be shown.
  const Case cases[] = {
      {"", 0, 1, true, "abortproc,startdoc,startpage,sample,newframe,enddoc"},
      {"abortproc", -1, 1, false, "abortproc,report-1"},
      {"startdoc", -4, 1, false, "abortproc,startdoc,report-4"},
      {"startdoc", -1, 0, false, "abortproc,startdoc,report-1"},
      {"startpage", -1, 0, false, "abortproc,startdoc,startpage,report-1,abortdoc"},
      {"newframe", -5, 1, false, "abortproc,startdoc,startpage,sample,newframe,report-5,abortdoc"},
      {"newframe", 0, 0, false, "abortproc,startdoc,startpage,sample,newframe,report0,abortdoc"},
      {"enddoc", -1, 0, false, "abortproc,startdoc,startpage,sample,newframe,enddoc,report-1"},
  };
  for (const Case& c : cases) {
    FakeTestPrint calls;
    calls.fail = c.fail;
    calls.fail_result = c.result;
    calls.reported = c.reported;
    EXPECT_EQ(run_test_print(calls, "Doc", 0), c.printed) << c.fail;
    EXPECT_EQ(calls.log, c.log) << c.fail;
  }
}

TEST(TestPrint, WaitsThePrintDelayWhileHandlingMessages) {
  struct Case {
    const char* name;
    std::uint32_t start_tick;
    std::uint32_t delay;
    int stop_after;
    int waits;
  };
  // The clock moves 100 per reading. If the start is read at 100, the later readings of 200 to
  // 1000 are each followed by a wait, and 1100 ends it: nine waits for 1000 ms. Starting at
  // 0xFFFFFF00 the counter passes 0 on the third reading, and the unsigned difference still gives
  // the right elapsed time.
  const Case cases[] = {
      {"no delay", 0, 0, -1, 0},
      {"one second", 0, 1000, -1, 9},
      {"across the tick counter's wrap", 0xFFFFFF00u, 1000, -1, 9},
      {"the program ends meanwhile", 0, 1000, 3, 3},
  };
  for (const Case& c : cases) {
    FakeTestPrint calls;
    calls.tick = c.start_tick;
    calls.stop_after_waits = c.stop_after;
    // Being told to stop waiting is not a failure: the run still counts as printed, just after
    // fewer waits.
    EXPECT_TRUE(run_test_print(calls, "Doc", c.delay)) << c.name;
    EXPECT_EQ(calls.waits, c.waits) << c.name;
  }

  struct Delay {
    long seconds;
    std::uint32_t ms;
  };
  // Negative delays become 0 and long ones are held at the maximum. The limit has to apply before
  // the conversion to milliseconds, since 2147483647 * 1000 does not fit in 32 bits.
  for (const Delay& d : {Delay{-5, 0}, Delay{0, 0}, Delay{40, 40000},
                         Delay{kMaxPrintDelaySeconds, kMaxPrintDelaySeconds * 1000u},
                         Delay{100000, kMaxPrintDelaySeconds * 1000u},
                         Delay{2147483647L, kMaxPrintDelaySeconds * 1000u}})
    EXPECT_EQ(print_delay_ms(d.seconds), d.ms) << d.seconds;
}

TEST(TestPrint, DocumentIsNamedAfterProgramAndButton) {
  char name[64];
  test_print_document_name(name, sizeof name);
  EXPECT_STREQ(name, "Zentavir(JAV):Test print");
  // Room for eight characters and the terminator: a name that is too long is cut to fit and still
  // ends inside the buffer.
  char small[9];
  test_print_document_name(small, sizeof small);
  EXPECT_STREQ(small, "Zentavir");
}

}  // namespace
}  // namespace zent
