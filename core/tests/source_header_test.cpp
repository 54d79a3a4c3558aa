// Header version, last modification, short information and options of source files, and the Open preview.
#include "core/source/source_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/platform/dos_file.h"
#include "core/settings/font_spec.h"
#include "core/platform/helpers.h"
#include "core/settings/settings.h"
#include "core/source/source_scanner.h"
#include "core/tests/profile_support.h"
#include "core/formats/text_stream.h"
#include "core/platform/texts.h"

namespace zent {
namespace {

using testing_support::TempSettingsDir;

// Feeds small header and options comments to the version, key, number and scanner functions and
// compares what they extract with tables of expected values. Scanner tests pass a
// SourceHeaderValues that the scanner fills while it reads the marker token, then scan one more
// token to prove that the comment was consumed to its end. The options test also checks the global
// font records, and the preview test reads real files through a stream. Both change program
// globals and put them back or reset them at their end.
std::string or_none(const char* text) { return text ? text : "(none)"; }

TEST(SourceHeaderTest, VersionsCompareAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Digits after the dot weigh as decimal places, not as a whole number: 3.6 is above 3.50 because
  // .60 is above .50, while 3.5 equals 3.50. A missing part counts as zero, so 6 equals 6.0. The
  // twenty nines do not fit in 64 bits and must still compare as larger.
  const Case cases[] = {
      {"6.0", "6.0", 0},   {"6", "6.0", 0},     {"10.0", "6.0", 1}, {"6.01", "6.0", 1},
      {"3.5", "3.50", 0},  {"3.6", "3.50", 1},  {"3.10", "3.50", -1}, {"2.9", "3.0", -1},
      {"", "3.0", -1},     {"6.0.1", "6.0", 1}, {"06.0", "6.0", 0},  {"99999999999999999999.0", "6.0", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(compare_versions(c.a, c.b), c.expected);
    // Swapping the arguments must flip the sign, which also covers the opposite outcome of each
    // row without a second table.
    EXPECT_EQ(compare_versions(c.b, c.a), -c.expected);
  }
}

TEST(SourceHeaderTest, HeaderPrefixesAndVersions) {
  const MarkerWords words = make_marker_words("Mark", "Older");
  struct Case {
    std::string text;
    std::string version;
  };
  const Case cases[] = {
      {"/* Zentavir(C++) V6.0 */", "6.0"},
      {"/* Zentavir(CPP) V 5.1 x */", "5.1"},
      {"/* Zentavir(C) V3.50\r\n", "3.50"},
      {"/* Mark V6.0 */", "6.0"},
      {"/* Older V4.2 */", "4.2"},
      {"/* Zentavir V6.0 */", "6.0"},  // written with the built-in word
      {"/* Zentavir(JAVA) V6.0 */", ""},
      {"/* ordinary comment */", ""},
      {" /* Mark V6.0 */", ""},        // the header must start the file
      {"/* Mark V */", ""},
      {"/* MarkV6.0 */", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(read_header_version(c.text.data(), c.text.size(), words), c.version);
  }
  EXPECT_EQ(header_prefix_length("/* Mark V6.0", 12, words), 9u);
  EXPECT_EQ(header_prefix_length("/* Mark V6.0", 8, words), 0u);
}

// Runs a scanner over the text with the given options and returns what the header said.
struct HeaderResult {
  std::string last_modification;
  std::string short_info;
  bool header_read;
  unsigned warnings;
  bool old_file;
  std::string next;  // the first token after the header
};

// Expects the header marker as the first token and keeps the second one as text, with "$" standing
// for the end. With no_header_values set, the texts come back as "(none)" if the scanner leaves
// them null.
HeaderResult scan_header(const std::string& text, bool no_header_values = false) {
  ScannerOptions o;
  o.words = make_marker_words("Zentavir", "Zentavir");
  o.no_header_values = no_header_values;
  SourceHeaderValues values;
  Scanner s(o, nullptr, &values);
  EXPECT_TRUE(s.set_text(text.data(), text.size()));
  Token t = s.scan_token();
  EXPECT_EQ(t.kind, TOKEN_MARKER_HEADER);
  Token next = s.scan_token();
  HeaderResult r{or_none(values.last_modification), or_none(values.short_info), values.header_read,
                 s.warning_count(), s.old_file(),
                 next.kind == TOKEN_END ? "$" : std::string(s.data() + next.start, next.end - next.start)};
  // The result already holds its own string copies, so the texts in values can be released here;
  // doing it before r is built would leave or_none reading freed memory.
  values.release();
  return r;
}

TEST(SourceHeaderTest, LastModificationAndShortInformation) {
  const std::string long_line(200, 'i');
  // The 200 characters are cut into pieces of 79, 79 and 42, the first two ending in a backslash
  // and a line end. Reading must drop those joints and give back the 200 characters unbroken.
  const std::string written_long =
      long_line.substr(0, 79) + "\\\r\n" + long_line.substr(79, 79) + "\\\r\n" + long_line.substr(158);
  const std::string line78(78, 'e');
  struct Case {
    const char* name;
    std::string text;
    std::string last_modification;
    std::string short_info;
  };
  // The rest of the version line is the last modification and the following lines are the short
  // information. Line ends and leading blanks inside the information survive, as the two blanks
  // before "second line" show, while the blank before the closing delimiter is dropped. Either
  // text may be absent, which gives null and not an empty string.
  const Case cases[] = {
      {"comment ends right after the version", "/* Zentavir V6.0 */\r\nx;", "(none)", "(none)"},
      {"comment ends without a blank", "/* Zentavir V6.0*/\r\nx;", "(none)", "(none)"},
      {"last modification only", "/* Zentavir V6.0 12.03.2024 10:15 Ann */\r\nx;",
       "12.03.2024 10:15 Ann", "(none)"},
      {"short information on the following lines",
       "/* Zentavir V6.0 mod\r\nFirst line\r\n  second line */\r\nx;", "mod",
       "First line\r\n  second line"},
      {"short information without last modification", "/* Zentavir V6.0 \r\nInfo */\r\nx;",
       "(none)", "Info"},
      {"a long line written in pieces is one line again",
       "/* Zentavir V6.0 m\r\n" + written_long + " */\r\nx;", "m", long_line},
      {"a last line of 78 characters with its own line end",
       "/* Zentavir V6.0 m\r\n" + line78 + "\\\r\n */\r\nx;", "m", line78},
      {"edition form of the built-in word", "/* Zentavir(C++) V6.0 stamp */\r\nx;", "stamp",
       "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeaderResult r = scan_header(c.text);
    // The flag says that a header was taken, not that it carried texts: it is true even where both
    // are "(none)".
    EXPECT_TRUE(r.header_read);
    EXPECT_EQ(r.last_modification, c.last_modification);
    EXPECT_EQ(r.short_info, c.short_info);
    EXPECT_EQ(r.warnings, 0u);
    EXPECT_EQ(r.next, "x");
  }
}

TEST(SourceHeaderTest, VersionRules) {
  struct Case {
    std::string text;
    bool no_header_values;
    unsigned warnings;
    bool old_file;
    bool header_read;
  };
  // Versions 3.0 and 6.0 pass silently, and 7.1 warns without counting as old. Version 2.4 both
  // warns and marks the file as old, and a header without a number is treated the same way.
  const Case cases[] = {
      {"/* Zentavir V6.0 m */", false, 0, false, true},
      {"/* Zentavir V3.0 m */", false, 0, false, true},
      {"/* Zentavir V7.1 m */", false, 1, false, true},
      {"/* Zentavir V2.4 m */", false, 1, true, true},
      {"/* Zentavir V m */", false, 1, true, true},
      {"/* Zentavir V7.1 m */", true, 1, false, false},  // checked, but nothing taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HeaderResult r = scan_header(c.text, c.no_header_values);
    EXPECT_EQ(r.warnings, c.warnings);
    EXPECT_EQ(r.old_file, c.old_file);
    EXPECT_EQ(r.header_read, c.header_read);
    EXPECT_EQ(r.next, "$");
  }
}

TEST(SourceHeaderTest, FindsKeysAtLineStarts) {
  // Blanks before a key and before the equals sign are skipped, but those after it belong to the
  // value, hence " yes". A key counts only as the first word of its line, so notLineNumbers and
  // the PrinterFont behind an x are passed over. Quotes around a value are removed.
  const std::string options =
      "\r\nIf=vertical\r\n  LevelNumbers \t= yes\r\nnotLineNumbers=yes\r\nLineNumbers=no\r\n"
      "ScreenFont='Arial, 10'\r\nx PrinterFont=nope\r\nLastLevelId=";
  struct Case {
    unsigned key;
    int found;
    std::string value;
  };
  const Case cases[] = {
      {IDS_KEY_IF, 1, "vertical"},
      {IDS_KEY_LEVEL_NUMBERS, 1, " yes"},
      {IDS_KEY_LINE_NUMBERS, 1, "no"},
      {IDS_KEY_SCREEN_FONT, 1, "Arial, 10"},
      {IDS_KEY_PRINTER_FONT, 0, ""},
      {IDS_KEY_LAST_LEVEL_ID, 1, ""},
      {0, 0, ""},  // no key text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The junk shows that a failed search empties the buffer too. A key with an empty value still
    // returns 1, so the return value is what tells the two cases apart.
    char out[64] = "junk";
    EXPECT_EQ(find_header_value(options.c_str(), c.key, out, sizeof out), c.found);
    EXPECT_EQ(std::string(out), c.value);
  }
  // Five bytes hold four characters and the terminator, so "vertical" is cut to "vert".
  char small[5];
  find_header_value(options.c_str(), IDS_KEY_IF, small, sizeof small);
  EXPECT_EQ(std::string(small), "vert");
}

TEST(SourceHeaderTest, OptionsBlock) {
  FontSpec courier;
  std::strcpy(courier.logfont.lfFaceName, "Courier New");
  std::strcpy(courier.face, "Courier New");
  // Height, weight and face name are kept twice, inside logfont and beside it, so both places are
  // filled with the same values.
  courier.logfont.lfHeight = -13;
  courier.logfont.lfWeight = 400;
  courier.point_size = 100;
  courier.font_type = kTrueTypeFontType;
  courier.height = -13;
  courier.weight = 400;
  char font_text[kFontSpecTextSize];
  font_to_text(&courier, font_text, sizeof font_text);
  const std::string font = font_text;
  // An empty font text would turn the ScreenFont lines below into the form that clears a font, so
  // the test stops here instead.
  ASSERT_FALSE(font.empty());

  struct Case {
    const char* name;
    std::string block;
    bool no_header_values;
    bool new_segment_ids;
    int if_vertical, level_numbers, line_numbers;
    std::string screen_face, printer_face;  // of the file font records afterwards
    bool id_read;
    std::uint32_t id;
    unsigned errors;
  };
  // For the three switches, 1 means the expected word was found, 0 another value, and -1 that the
  // key was missing or empty. "If = vertical" gives 0, because the value keeps its leading blank
  // and no longer equals "vertical". A block without LastLevelId still counts as read, with id 0.
  // The value 99999999999 exceeds 4294967295, so it raises an error and the id is not taken.
  const Case cases[] = {
      {"as the writer writes it",
       "If=vertical\r\nLevelNumbers=yes\r\nLineNumbers=no\r\nScreenFont=" + font +
           "\r\nPrinterFont=" + font + "\r\nLastLevelId=42 */",
       false, false, 1, 1, 0, "Courier New", "Courier New", true, 42, 0},
      {"blanks around the equals sign", "If = vertical\r\n LevelNumbers = yes\r\nLastLevelId= 7 */",
       false, false, 0, 0, -1, "", "", true, 7, 0},
      {"empty values keep the settings and clear the fonts",
       "If=\r\nLevelNumbers=\r\nScreenFont=\r\nPrinterFont=" + font + "\r\n */", false, false,
       -1, -1, -1, "", "Courier New", true, 0, 0},
      {"values compare with case", "If=Vertical\r\nLineNumbers=YES */", false, false, 0, -1, 0, "",
       "", true, 0, 0},
      {"inserted file: nothing taken", "If=vertical\r\nLastLevelId=9 */", true, false, -1, -1, -1,
       "Stale", "Stale", false, 0, 0},
      {"new segment ids: the counter is not taken", "If=vertical\r\nLastLevelId=9 */", false, true,
       1, -1, -1, "", "", false, 0, 0},
      {"counter beyond 32 bits", "LastLevelId=99999999999 */", false, false, -1, -1, -1, "", "",
       false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The font records are globals that outlast a case. Seeding them tells a record the scanner
    // cleared, which ends up empty, from one it did not touch, which still says "Stale".
    std::strcpy(file_screen_font.face, "Stale");
    std::strcpy(file_printer_font.face, "Stale");
    // The blocks bring their own closing delimiter, so the x that follows is the first token after
    // the comment.
    const std::string text = "/* Zentavir O\r\n" + c.block + "\r\nx;";
    ScannerOptions o;
    o.words = make_marker_words("Zentavir", "Zentavir");
    o.no_header_values = c.no_header_values;
    o.new_segment_ids = c.new_segment_ids;
    SourceHeaderValues values;
    Scanner s(o, nullptr, &values);
    ASSERT_TRUE(s.set_text(text.data(), text.size()));
    EXPECT_EQ(s.scan_token().kind, TOKEN_MARKER_OPTIONS);
    Token next = s.scan_token();
    EXPECT_EQ(std::string(s.data() + next.start, next.end - next.start), "x");
    EXPECT_EQ(values.if_vertical, c.if_vertical);
    EXPECT_EQ(values.level_numbers, c.level_numbers);
    EXPECT_EQ(values.line_numbers, c.line_numbers);
    EXPECT_EQ(std::string(file_screen_font.face), c.screen_face);
    EXPECT_EQ(std::string(file_printer_font.face), c.printer_face);
    EXPECT_EQ(values.last_level_id_read, c.id_read);
    EXPECT_EQ(values.last_level_id, c.id);
    EXPECT_EQ(s.error_count(), c.errors);
  }
  file_screen_font = FontSpec();
  file_printer_font = FontSpec();
}

TEST(SourceHeaderTest, OpenDialogPreview) {
  TempSettingsDir dir;
  const Settings saved = settings;
  set_marker_words("", "");
  settings.source_oem = 0;
  struct Case {
    const char* name;
    std::string file;
    int found;
    std::string short_info;
    std::string last_modification;
  };
  // The preview expands the tab before "info" to eight blanks, and it accepts a bare LF as a line
  // end.
  const Case cases[] = {
      {"header with both texts", "/* Zentavir V6.0 01.02.2023\r\nA short\r\n\tinfo */\r\nx;", 1,
       "A short\r\n        info", "01.02.2023"},
      {"LF line ends", "/* Zentavir V6.0 stamp\nInfo */\n", 1, "Info", "stamp"},
      {"ordinary comment first", "/* just a comment */\r\nx;", 0, "(none)", "(none)"},
      {"empty file", "", 0, "(none)", "(none)"},
      {"header only", "/* Zentavir(C) V6.0 */", 1, "(none)", "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.fresh_path() + ".cpp";
    // The filler follows the text of each case, so even the one with no text of its own gives the
    // reader ordinary code to turn down.
    dir.write(path, c.file + "\r\nint filler;\r\n");
    TextStream* stream = stream_open(path.c_str(), nullptr, DOS_OPEN_READ, 0);
    ASSERT_NE(stream, nullptr);
    char one;
    // Moving the stream to position 1 first forces the reader to go back to the start by itself
    // and to restore the position afterwards.
    ASSERT_EQ(stream_read(stream, &one, 1), 1);
    // The pointers start as non-null junk, so "(none)" proves that the call stored null, also when
    // it found no header. Without that, or_none and free_block would be handed an invalid address.
    char* info = reinterpret_cast<char*>(1);
    char* stamp = reinterpret_cast<char*>(1);
    EXPECT_EQ(read_source_header(stream, &info, &stamp), c.found);
    EXPECT_EQ(or_none(info), c.short_info);
    EXPECT_EQ(or_none(stamp), c.last_modification);
    // Both texts belong to the caller, which frees them; in some cases they are null.
    free_block(info);
    free_block(stamp);
    // Position and flags are as they were.
    EXPECT_EQ(stream_tell(stream), 1);
    EXPECT_EQ(stream->flags, 0);
    stream_close(stream);
  }
  settings = saved;
}

TEST(SourceHeaderTest, NumbersAndContinuations) {
  struct NumberCase {
    std::string text;
    int digits;
    std::uint32_t value;
  };
  // The result is the number of digits read, and text after them is ignored. 4294967295 is the
  // largest value that fits in 32 bits; one more gives -1 and stores 0. In the long case the 5
  // lies beyond the part looked at, so the value stays 0.
  const NumberCase numbers[] = {
      {"123 title", 3, 123},       {"4294967295", 10, 4294967295u}, {"4294967296", -1, 0},
      {"x12", 0, 0},               {"", 0, 0},                      {"007", 3, 7},
      {std::string(140, '0') + "5", 129, 0},  // only 129 characters are looked at
  };
  for (const NumberCase& c : numbers) {
    SCOPED_TRACE(c.text);
    // The preset 77 shows that the value is written even when there are no digits or the number
    // overflows.
    std::uint32_t value = 77;
    EXPECT_EQ(text_to_int(c.text.data(), c.text.size(), &value), c.digits);
    EXPECT_EQ(value, c.value);
  }

  char out[16];
  // Only a backslash directly before a line end is removed together with it. The one before x
  // stays, and so does the plain line end, leaving 4 + 2 + 2 + 1 = 9 characters.
  EXPECT_EQ(copy_without_continuations("ab\\\r\ncd\\x\r\ne", out, sizeof out), 9u);
  EXPECT_EQ(std::string(out), "abcd\\x\r\ne");
  // With room for 4 bytes, three characters and the terminator are stored; the result counts what
  // was copied, not the 8 characters of the source.
  EXPECT_EQ(copy_without_continuations("abcdefgh", out, 4), 3u);
  EXPECT_EQ(std::string(out), "abc");
}

}  // namespace
}  // namespace zent
