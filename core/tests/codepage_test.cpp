// ANSI/OEM conversion, casing and collation: one table of expectations, met by the native
// tables and by the system's own functions alike.
#include "core/platform/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zent {
namespace {

unsigned char to_oem(unsigned char c) {
  char s = static_cast<char>(c), d = 0;
  ansi_to_oem_buff(&s, &d, 1);
  return static_cast<unsigned char>(d);
}

unsigned char to_ansi(unsigned char c) {
  char s = static_cast<char>(c), d = 0;
  oem_to_ansi_buff(&s, &d, 1);
  return static_cast<unsigned char>(d);
}

// Characters that matter to users: letters of the Western languages keep their identity
// in both directions; what has no OEM form gets the system's best-fit replacement.
struct Conversion {
  unsigned char ansi;
  unsigned char oem;
  bool round_trip;  // also OEM -> ANSI gives the ANSI character back
  const char* what;
};

const Conversion kConversions[] = {
    {'A', 'A', true, "ASCII stays"},
    {'~', '~', true, "ASCII stays"},
    {0x7F, 0x7F, true, "DEL stays"},
    {'\r', '\r', true, "CR stays"},
    {0xE9, 0x82, true, "e acute"},
    {0xFC, 0x81, true, "u diaeresis"},
    {0xC4, 0x8E, true, "A diaeresis"},
    {0xD6, 0x99, true, "O diaeresis"},
    {0xDC, 0x9A, true, "U diaeresis"},
    {0xE4, 0x84, true, "a diaeresis"},
    {0xF6, 0x94, true, "o diaeresis"},
    {0xDF, 0xE1, true, "sharp s"},
    {0xC7, 0x80, true, "C cedilla"},
    {0xF1, 0xA4, true, "n tilde"},
    {0xA3, 0x9C, true, "pound"},
    {0xA5, 0x9D, true, "yen"},
    {0xB0, 0xF8, true, "degree"},
    {0xB1, 0xF1, true, "plus-minus"},
    {0xB5, 0xE6, true, "micro"},
    {0xA0, 0xFF, true, "no-break space"},
    {0x83, 0x9F, true, "florin"},
    {0xC0, 'A', false, "A grave has no OEM form"},
    {0xC8, 'E', false, "E grave has no OEM form"},
    {0xE3, 'a', false, "a tilde has no OEM form"},
    {0xF8, 'o', false, "o slash has no OEM form"},
    {0xA9, 'c', false, "copyright"},
    {0xAE, 'r', false, "registered"},
    {0x80, '?', false, "euro"},
    {0x81, '?', false, "unassigned"},
    {0x93, '"', false, "left double quote"},
    {0x92, '\'', false, "right single quote"},
    {0x96, '-', false, "en dash"},
    {0x95, 0x07, false, "bullet"},
    {0x87, 0xD8, false, "double dagger"},
    {0xA7, 0x15, false, "section sign"},
    {0xB6, 0x14, false, "pilcrow"},
};

TEST(Codepage, ConvertsCharactersBothWays) {
  for (const Conversion& c : kConversions) {
    EXPECT_EQ(to_oem(c.ansi), c.oem) << c.what;
    if (c.round_trip) {
      EXPECT_EQ(to_ansi(c.oem), c.ansi) << c.what;
    }
  }
  struct OemOnly {
    unsigned char oem;
    unsigned char ansi;
    const char* what;
  } const oem_only[] = {
      {0xC4, '-', "horizontal line"},   {0xB3, 0xA6, "vertical line"},
      {0xDA, '+', "corner"},            {0xC5, '+', "cross"},
      {0xB0, 0xA6, "light shade"},      {0xDC, '_', "lower half block"},
      {0xE0, 'a', "alpha"},             {0xE3, 'p', "pi"},
      {0x9E, 'P', "peseta"},            {0x01, 0x01, "control characters stay"},
      {0x1A, 0x1A, "control characters stay"},
  };
  for (const OemOnly& c : oem_only) EXPECT_EQ(to_ansi(c.oem), c.ansi) << c.what;
}

// The whole maps, as recorded from the system's conversion (ANSI 1252, OEM 437).
const unsigned char kExpectedAnsiToOem[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0x3F, 0x3F, 0x2C, 0x9F, 0x2C, 0x2E, 0x2B, 0xD8, 0x5E, 0x25, 0x53, 0x3C, 0x4F, 0x3F, 0x5A, 0x3F,
    0x3F, 0x60, 0x27, 0x22, 0x22, 0x07, 0x2D, 0x2D, 0x7E, 0x54, 0x73, 0x3E, 0x6F, 0x3F, 0x7A, 0x59,
    0xFF, 0xAD, 0x9B, 0x9C, 0x0F, 0x9D, 0xDD, 0x15, 0x22, 0x63, 0xA6, 0xAE, 0xAA, 0x2D, 0x72, 0x5F,
    0xF8, 0xF1, 0xFD, 0x33, 0x27, 0xE6, 0x14, 0xFA, 0x2C, 0x31, 0xA7, 0xAF, 0xAC, 0xAB, 0x5F, 0xA8,
    0x41, 0x41, 0x41, 0x41, 0x8E, 0x8F, 0x92, 0x80, 0x45, 0x90, 0x45, 0x45, 0x49, 0x49, 0x49, 0x49,
    0x44, 0xA5, 0x4F, 0x4F, 0x4F, 0x4F, 0x99, 0x78, 0x4F, 0x55, 0x55, 0x55, 0x9A, 0x59, 0x5F, 0xE1,
    0x85, 0xA0, 0x83, 0x61, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,
    0x64, 0xA4, 0x95, 0xA2, 0x93, 0x6F, 0x94, 0xF6, 0x6F, 0x97, 0xA3, 0x96, 0x81, 0x79, 0x5F, 0x98,
};

const unsigned char kExpectedOemToAnsi[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    0xC7, 0xFC, 0xE9, 0xE2, 0xE4, 0xE0, 0xE5, 0xE7, 0xEA, 0xEB, 0xE8, 0xEF, 0xEE, 0xEC, 0xC4, 0xC5,
    0xC9, 0xE6, 0xC6, 0xF4, 0xF6, 0xF2, 0xFB, 0xF9, 0xFF, 0xD6, 0xDC, 0xA2, 0xA3, 0xA5, 0x50, 0x83,
    0xE1, 0xED, 0xF3, 0xFA, 0xF1, 0xD1, 0xAA, 0xBA, 0xBF, 0xAC, 0xAC, 0xBD, 0xBC, 0xA1, 0xAB, 0xBB,
    0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0xA6, 0x2B, 0x2B, 0xA6, 0xA6, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B,
    0x2B, 0x2D, 0x2D, 0x2B, 0x2D, 0x2B, 0xA6, 0xA6, 0x2B, 0x2B, 0x2D, 0x2D, 0xA6, 0x2D, 0x2B, 0x2D,
    0x2D, 0x2D, 0x2D, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0xA6, 0x5F, 0xA6, 0xA6, 0xAF,
    0x61, 0xDF, 0x47, 0x70, 0x53, 0x73, 0xB5, 0x74, 0x46, 0x54, 0x4F, 0x64, 0x38, 0x66, 0x65, 0x6E,
    0x3D, 0xB1, 0x3D, 0x3D, 0x28, 0x29, 0xF7, 0x98, 0xB0, 0xB7, 0xB7, 0x76, 0x6E, 0xB2, 0xA6, 0xA0,
};

TEST(Codepage, WholeMapsMatchTheSystem) {
  char all[256], out[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
  ansi_to_oem_buff(all, out, sizeof out);
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(static_cast<unsigned char>(out[i]), kExpectedAnsiToOem[i]) << "ANSI byte " << i;
  oem_to_ansi_buff(all, out, sizeof out);
  for (int i = 0; i < 256; ++i)
    EXPECT_EQ(static_cast<unsigned char>(out[i]), kExpectedOemToAnsi[i]) << "OEM byte " << i;
}

TEST(Codepage, BuffersAndTextsKeepTheirBounds) {
  // A buffer converts exactly n bytes, NUL bytes included, and may be converted in place.
  char buf[] = "\xE9\0\xFC|\xE9";
  ansi_to_oem_buff(buf, buf, 3);
  EXPECT_EQ(std::string(buf, 5), std::string("\x82\0\x81|\xE9", 5));
  oem_to_ansi_buff(buf, buf, 3);
  EXPECT_EQ(std::string(buf, 5), std::string("\xE9\0\xFC|\xE9", 5));

  // A text stops at its terminator; what lies behind it is left alone.
  char text[] = "d\xE9j\xE0\0\xE9";
  char dst[7];
  std::memset(dst, '#', sizeof dst);
  ansi_to_oem(text, dst);
  EXPECT_EQ(std::string(dst, 6), std::string("d\x82j\x85\0#", 6));
  oem_to_ansi(dst, dst);
  EXPECT_STREQ(dst, "d\xE9j\xE0");

  ansi_to_oem(text, text);
  EXPECT_STREQ(text, "d\x82j\x85");
  EXPECT_EQ(text[5], '\xE9');

  // Nothing happens with null pointers or zero lengths.
  ansi_to_oem_buff(nullptr, dst, 4);
  oem_to_ansi_buff(text, nullptr, 4);
  ansi_to_oem(nullptr, dst);
  oem_to_ansi(text, nullptr);
  char untouched[] = "\xE9";
  ansi_to_oem_buff(untouched, untouched, 0);
  EXPECT_STREQ(untouched, "\xE9");
}

TEST(Codepage, CasesLettersAsTheSystemDoes) {
  // Every pair of lower- and upper-case letters of code page 1252; every other byte keeps
  // its case in both directions.
  bool in_pair[256] = {};
  auto check_pair = [&](unsigned char lower, unsigned char upper) {
    EXPECT_EQ(static_cast<unsigned char>(ansi_upper_char(static_cast<char>(lower))), upper)
        << "upper of " << int(lower);
    EXPECT_EQ(static_cast<unsigned char>(ansi_lower_char(static_cast<char>(upper))), lower)
        << "lower of " << int(upper);
    EXPECT_EQ(static_cast<unsigned char>(ansi_upper_char(static_cast<char>(upper))), upper);
    EXPECT_EQ(static_cast<unsigned char>(ansi_lower_char(static_cast<char>(lower))), lower);
    in_pair[lower] = in_pair[upper] = true;
  };
  for (int c = 'a'; c <= 'z'; ++c) check_pair(c, c - 0x20);
  for (int c = 0xE0; c <= 0xFE; ++c)
    if (c != 0xF7) check_pair(c, c - 0x20);
  check_pair(0x9A, 0x8A);  // s caron
  check_pair(0x9C, 0x8C);  // oe
  check_pair(0x9E, 0x8E);  // z caron
  check_pair(0xFF, 0x9F);  // y diaeresis
  for (int c = 1; c < 256; ++c) {
    if (in_pair[c]) continue;
    EXPECT_EQ(static_cast<unsigned char>(ansi_upper_char(static_cast<char>(c))), c) << c;
    EXPECT_EQ(static_cast<unsigned char>(ansi_lower_char(static_cast<char>(c))), c) << c;
  }

  char text[] = "Stra\xDF" "e \xB5 \xFF \xE9t\xE9 x\xF7y";
  ansi_upper(text);
  EXPECT_STREQ(text, "STRA\xDF" "E \xB5 \x9F \xC9T\xC9 X\xF7Y");
  ansi_lower(text);
  EXPECT_STREQ(text, "stra\xDF" "e \xB5 \xFF \xE9t\xE9 x\xF7y");
  ansi_upper(nullptr);
  ansi_lower(nullptr);
}

TEST(Codepage, ComparesInCollationOrder) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } const cases[] = {
      {"abc", "abc", 0},   {"abc", "abd", -1},  {"abc", "ab", 1},     {"", "a", -1},
      {"a", "B", -1},      {"B", "a", 1},       {"Z", "a", 1},        {"a", "A", -1},
      {"A", "a", 1},       {"ab", "aB", -1},    {"Ab", "aB", 1},      {"a1", "aa", -1},
      {"9", "A", -1},      {"a b", "ab", -1},   {"x!", "x1", -1},     {"a_b", "ab", -1},
      {"co-op", "coop", 1}, {"e\xE9", "ef", -1}, {"\xE9", "e", 1},    {"A.CPP", "A.C", 1},
      {nullptr, "", 0},    {nullptr, "a", -1},
  };
  for (const Case& c : cases) {
    int r = ansi_compare(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "(null)") << " vs " << c.b;
  }
}

// The pair for users' files: every byte survives OEM -> ANSI -> OEM and ANSI -> OEM -> ANSI;
// an OEM character that the system gives back unchanged (a letter with its twin in ANSI)
// reads as the system reads it, so that texts read as they did; the others take the free ANSI codes in order. Both builds
// use the same tables, which the system's conversion checks under Windows.
TEST(Codepage, FilePairRoundTripsEveryByte) {
  char all[256], ansi[256], back[256];
  for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
  file_oem_to_ansi_buff(all, ansi, sizeof all);
  file_ansi_to_oem_buff(ansi, back, sizeof ansi);
  EXPECT_EQ(std::string(back, 256), std::string(all, 256));
  file_ansi_to_oem_buff(all, ansi, sizeof all);
  file_oem_to_ansi_buff(ansi, back, sizeof ansi);
  EXPECT_EQ(std::string(back, 256), std::string(all, 256));
  for (int i = 0; i < 0x80; ++i) {
    char c = static_cast<char>(i), d = 0;
    file_oem_to_ansi_buff(&c, &d, 1);
    EXPECT_EQ(d, c) << "ASCII stays: " << i;
  }

  bool ansi_taken[256] = {};
  int twins = 0;
  for (int oem = 0x80; oem < 0x100; ++oem) {
    const unsigned char system = to_ansi(static_cast<unsigned char>(oem));
    if (to_oem(system) == oem) {
      char c = static_cast<char>(oem), d = 0;
      file_oem_to_ansi_buff(&c, &d, 1);
      EXPECT_EQ(static_cast<unsigned char>(d), system) << "OEM twin " << oem;
      ansi_taken[system] = true;
      ++twins;
    }
  }
  EXPECT_EQ(twins, 55);
  // The rest in order: the n-th OEM character without a twin takes the n-th free ANSI code.
  int next_free = 0x80;
  for (int oem = 0x80; oem < 0x100; ++oem) {
    if (to_oem(to_ansi(static_cast<unsigned char>(oem))) == oem) continue;
    while (ansi_taken[next_free]) ++next_free;
    char c = static_cast<char>(oem), d = 0;
    file_oem_to_ansi_buff(&c, &d, 1);
    EXPECT_EQ(static_cast<unsigned char>(d), next_free) << "OEM " << oem;
    ++next_free;
  }

  // What users see: cp437 umlauts and accents show as the ANSI letters.
  const char umlauts_oem[] = "\x84\x94\x81\x8E\x99\x9A\xE1\x82\x85\xE6";
  char shown[sizeof umlauts_oem];
  file_oem_to_ansi_buff(umlauts_oem, shown, sizeof umlauts_oem);
  EXPECT_STREQ(shown, "\xE4\xF6\xFC\xC4\xD6\xDC\xDF\xE9\xE0\xB5");

  file_oem_to_ansi_buff(nullptr, shown, 4);
  file_ansi_to_oem_buff(umlauts_oem, nullptr, 4);
}

}  // namespace
}  // namespace zent
