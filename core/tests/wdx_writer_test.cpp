// Tests of the interchange writer: the header, short information and options, every construct kind's lines, line ends inside texts, segment levels, and the failures that make an export fail.
#include "core/formats/wdx_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/document/document.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/formats/text_stream.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "core/platform/texts.h"
#include "core/settings/font_spec.h"
#include "core/settings/settings.h"
#include "core/tests/message_box_support.h"
#include "core/tests/stream_support.h"
#include "core/tests/tree_support.h"

namespace zent {
namespace {

using Lines = std::vector<std::string>;
using tree::chain;
using tree::make;
using tree::placeholder;
using tree::statement;

// The file split at CR LF. A CR or LF anywhere else is a fault of the writer: the import
// would read the rest of such a line as a keyword.
Lines split_lines(const std::string& text) {
  // Each CR LF closes one line, so "a\r\n\r\n" gives "a" and an empty line, and an empty text
  // gives no lines at all.
  Lines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "the file does not end in CR LF";
    // An unfinished tail is dropped after the failed expectation. Going on would add 2 to npos,
    // which wraps `start` round to 1 and could repeat the loop without end.
    if (end == std::string::npos) break;
    std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "line break inside: " << line;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

// The lines from the first line starting with `from` up to the end.
Lines lines_from(const Lines& lines, const std::string& from) {
  // `rfind(from, 0)` can match at position 0 alone, which makes it a test for a prefix. Without a
  // match the result is empty, so callers that index into it check the size first.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(from, 0) == 0) return Lines(lines.begin() + static_cast<long>(i), lines.end());
  return {};
}

std::string joined(const Lines& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The host hook returns this stamp for whatever time it is given, so the expected header does not
// depend on the clock or the time zone.
const char kStamp[] = "07.03.1996 14:05";

// The writer works on global state: display options, fonts, short information, the last
// modification and the failure flags. The fixture saves what belongs to the program, starts each
// test from known values and puts everything back, so that tests can run in any order.
class WdxWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_options_[0] = display_option(OPTION_IF_VERTICAL);
    saved_options_[1] = display_option(OPTION_SEGMENT_NUMBERS);
    saved_options_[2] = display_option(OPTION_LINE_NUMBERS);
    saved_screen_ = screen_font;
    saved_printer_ = printer_font;
    DocumentHost host;
    // The stamp has to be a pool block, because the writer keeps it as `last_modification`, which
    // TearDown releases with `free_block`.
    host.format_time_stamp = [](std::uint32_t) { return pool_strdup(kStamp); };
    set_document_host(host);
    short_info = nullptr;
    last_modification = nullptr;
    write_ok = 1;
    export_aborted = false;
    full_disk_drive = 0;
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so what is freed here is gone when
    // `balance_` makes its comparison.
    free_block(short_info);
    free_block(last_modification);
    short_info = nullptr;
    last_modification = nullptr;
    // `write_list` leaves the keyword table loaded, while `write_wdx_file` has already dropped its
    // own. This call therefore meets both states.
    free_wdx_keywords();
    set_document_host({});
    set_display_option(OPTION_IF_VERTICAL, saved_options_[0]);
    set_display_option(OPTION_SEGMENT_NUMBERS, saved_options_[1]);
    set_display_option(OPTION_LINE_NUMBERS, saved_options_[2]);
    screen_font = saved_screen_;
    printer_font = saved_printer_;
    export_aborted = false;
    write_ok = 0;
    full_disk_drive = 0;
    dos_file_clear_failures();
    clear_out_of_memory();
  }

  // The whole file of the tree, split into lines; `ok` receives the writer's answer.
  Lines write_file(Construct* root, bool* ok = nullptr) {
    // Goes through the complete writer, which loads and frees the keyword table itself. The fixed
    // time is the one HeaderStampBecomesTheLastModification expects to find afterwards.
    ByteSink sink;
    const bool result = write_wdx_file(sink.stream, root, 826207500u);
    if (ok) *ok = result;
    return split_lines(sink.text());
  }

  // The construct lines of one list, written alone.
  Lines write_list(Construct* list) {
    // `write_wdx_elements` is entered below the level that loads the keywords, so the table has to
    // be loaded first. Tests call this helper repeatedly, so loading also happens while the table
    // is already there.
    EXPECT_TRUE(load_wdx_keywords());
    ByteSink sink;
    write_wdx_elements(sink.stream, list);
    return split_lines(sink.text());
  }

  // Declared first, so it counts before the other members exist and compares after they are gone.
  tree::PoolBalance balance_;
  SavedWriterSettings saved_writer_;
  SavedFileFormat saved_format_;
  bool saved_options_[3] = {};
  FontSpec saved_screen_;
  FontSpec saved_printer_;
};

// --- Header, short information, options -----------------------------------------------------

TEST_F(WdxWriter, EmptyDocumentWritesHeaderShortInfoAndOptionsOnly) {
  // Neighbouring options get opposite values, so two options written in each other's place would
  // show. OptionsFollowTheDisplayOptions uses the reverse of all three.
  set_display_option(OPTION_IF_VERTICAL, true);
  set_display_option(OPTION_SEGMENT_NUMBERS, false);
  set_display_option(OPTION_LINE_NUMBERS, true);
  last_level_id = 70001;  // above 16 bits: the import reads it as 32 bits
  bool ok = false;
  Lines lines = write_file(nullptr, &ok);
  EXPECT_TRUE(ok);
  // One header line, two for the empty short information and eight for the options with their
  // opening and closing lines make eleven.
  ASSERT_EQ(lines.size(), 11u) << joined(lines);
  EXPECT_EQ(lines[0], std::string("Zentavir=JAV V6.0 ") + kStamp);
  EXPECT_EQ(lines[1], "ShortInfo;");
  EXPECT_EQ(lines[2], "EndShortInfo;");
  EXPECT_EQ(lines[3], "Options;");
  EXPECT_EQ(lines[4], "IfLayout=vertical");
  EXPECT_EQ(lines[5], "LevelNumbers=no");
  EXPECT_EQ(lines[6], "LineNumbers=yes");
  // The values depend on the fonts in force, so the prefix is all that is compared here;
  // FontLinesReadBackAsTheFonts checks the contents.
  EXPECT_EQ(lines[7].rfind("ScreenFont=", 0), 0u);
  EXPECT_EQ(lines[8].rfind("PrinterFont=", 0), 0u);
  EXPECT_EQ(lines[9], "LastLevelId=70001");
  EXPECT_EQ(lines[10], "EndOptions;");
  // ConstructNumbers is not written.
  EXPECT_EQ(joined(lines).find("ConstructNumbers"), std::string::npos);
  // The keyword table was loaded for this write only.
  EXPECT_FALSE(wdx_keywords_loaded());
}

TEST_F(WdxWriter, OptionsFollowTheDisplayOptions) {
  set_display_option(OPTION_IF_VERTICAL, false);
  set_display_option(OPTION_SEGMENT_NUMBERS, true);
  set_display_option(OPTION_LINE_NUMBERS, false);
  last_level_id = 0;
  Lines lines = write_file(nullptr);
  Lines options = lines_from(lines, "Options;");
  // Position 0 is "Options;", 1 to 3 are the switches, 4 and 5 the fonts, 6 the level id and 7
  // "EndOptions;". The ASSERT stops the test before a short result is indexed out of range.
  ASSERT_GE(options.size(), 8u);
  EXPECT_EQ(options[1], "IfLayout=horizontal");
  EXPECT_EQ(options[2], "LevelNumbers=yes");
  EXPECT_EQ(options[3], "LineNumbers=no");
  EXPECT_EQ(options[6], "LastLevelId=0");
}

TEST_F(WdxWriter, FontLinesReadBackAsTheFonts) {
  FontSpec screen;
  std::strcpy(screen.face, "Courier New");
  std::strcpy(screen.style, "Bold");
  std::strcpy(screen.logfont.lfFaceName, "Courier New");
  screen.logfont.lfHeight = -13;
  screen.logfont.lfWeight = 700;
  screen.point_size = 100;
  screen.font_type = kTrueTypeFontType;
  screen.height = -13;
  screen.weight = 700;
  screen.log_pixels_x = screen.log_pixels_y = 96;
  screen_font = screen;
  // The printer font starts as a copy and then differs in face, style, size and resolution, so
  // writing one font into both lines would be noticed. Its empty style also checks that an empty
  // field survives the round trip.
  FontSpec printer = screen;
  std::strcpy(printer.face, "Arial");
  std::strcpy(printer.logfont.lfFaceName, "Arial");
  printer.style[0] = '\0';
  printer.point_size = 120;
  printer.log_pixels_x = printer.log_pixels_y = 600;
  printer_font = printer;

  Lines lines = write_file(nullptr);
  Lines options = lines_from(lines, "Options;");
  ASSERT_GE(options.size(), 6u);
  const std::string prefixes[] = {"ScreenFont=", "PrinterFont="};
  const FontSpec* wanted[] = {&screen, &printer};
  for (int i = 0; i < 2; ++i) {
    // The two font lines follow the three switches, so the screen font is at index 4 and the
    // printer font at 5.
    const std::string& line = options[4 + i];
    ASSERT_EQ(line.rfind(prefixes[i], 0), 0u) << line;
    FontSpec read;
    // The reader gets the text behind the "=" and answers nonzero on success.
    EXPECT_NE(font_from_text(&read, line.c_str() + prefixes[i].size()), 0) << line;
    EXPECT_STREQ(read.face, wanted[i]->face);
    EXPECT_STREQ(read.style, wanted[i]->style);
    EXPECT_EQ(read.point_size, wanted[i]->point_size);
    EXPECT_EQ(read.log_pixels_y, wanted[i]->log_pixels_y);
  }
}

TEST_F(WdxWriter, HeaderStampBecomesTheLastModification) {
  // The old stamp is a pool block because the writer replaces it. If the write did not release it,
  // `balance_` would report the block at the end.
  last_modification = pool_strdup("01.01.1990 00:00");
  last_modification_time = 1;
  write_file(nullptr);
  ASSERT_NE(last_modification, nullptr);
  EXPECT_STREQ(last_modification, kStamp);
  EXPECT_EQ(last_modification_time, 826207500u);
}

TEST_F(WdxWriter, ShortInformationBecomesLineLines) {
  // Line ends separate lines rather than close them, so a text with two of them gives three lines,
  // the last one empty. That keeps a final CR LF distinguishable from a text without one.
  short_info = pool_strdup("First line\r\nsecond\r\n");
  Lines lines = write_file(nullptr);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[1], "ShortInfo;");
  EXPECT_EQ(lines[2], "Line=First line");
  EXPECT_EQ(lines[3], "Line=second");
  EXPECT_EQ(lines[4], "Line=");
  EXPECT_EQ(lines[5], "EndShortInfo;");
}

// --- Texts ----------------------------------------------------------------------------------

TEST_F(WdxWriter, EveryKindOfLineEndEndsAWrittenLine) {
  // A text with n line ends gives n + 1 "Line=" lines, except that an empty text gives none. CR CR
  // LF counts as a single end, while LF CR counts as two: "a\n\rb" becomes "a", an empty line and
  // "b".
  struct Case {
    const char* name;
    const char* text;
    Lines lines;
  } cases[] = {
      {"one line", "x = 1;", {"Line=x = 1;"}},
      {"three lines", "a;\r\nb;\r\nc;", {"Line=a;", "Line=b;", "Line=c;"}},
      {"ends in CR LF", "a;\r\nb;\r\n", {"Line=a;", "Line=b;", "Line="}},
      {"soft break", "long\r\r\nrest", {"Line=long", "Line=rest"}},
      {"lone CR", "a\rb", {"Line=a", "Line=b"}},
      {"lone LF", "a\nb", {"Line=a", "Line=b"}},
      {"empty lines kept", "a\r\n\r\nb", {"Line=a", "Line=", "Line=b"}},
      {"only a line end", "\r\n", {"Line=", "Line="}},
      {"LF then CR are two ends", "a\n\rb", {"Line=a", "Line=", "Line=b"}},
      {"leading blanks kept", "  indented\r\n\tTab", {"Line=  indented", "Line=\tTab"}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    tree::TreeGuard guard(statement(c.text));
    // A nonzero line number makes the opening "Text:7"; with 0 it would be "Text;".
    guard.root->line = 7;
    Lines expected = {"Text:7"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.push_back("EndText;");
    EXPECT_EQ(write_list(guard.root), expected) << c.name;
  }
}

TEST_F(WdxWriter, TextOfAlmostThirtyThousandCharactersStaysOneLine) {
  std::string text(29988, 'x');
  // Every 97th character is replaced by a letter that depends on its position, such as 'a' at 0
  // and 't' at 97, so a lost or shifted stretch changes the comparison even where the length is
  // right.
  for (std::size_t i = 0; i < text.size(); i += 97) text[i] = static_cast<char>('a' + i % 26);
  tree::TreeGuard guard(statement(text.c_str()));
  Lines lines = write_list(guard.root);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "Line=" + text);
}

TEST_F(WdxWriter, EmptyTextsWriteNothingOrAnEmptyLineWhenAsked) {
  // These lines are written without `write_wdx_file`, so the test loads the table itself;
  // `wdx_keyword` answers with an empty string while it is not loaded.
  ASSERT_TRUE(load_wdx_keywords());
  ByteSink sink;
  // The last argument decides what an empty text becomes: false writes nothing, true writes the
  // keyword with nothing behind the "=". Null and "" are treated alike, so four calls leave two
  // lines.
  write_wdx_text_lines(sink.stream, WDX_LINE, nullptr, false);
  write_wdx_text_lines(sink.stream, WDX_LINE, "", false);
  write_wdx_text_lines(sink.stream, WDX_IF_LAYOUT, nullptr, true);
  write_wdx_text_lines(sink.stream, WDX_LABEL, "", true);
  EXPECT_EQ(split_lines(sink.text()), (Lines{"IfLayout=", "Label="}));
}

// --- Constructs -----------------------------------------------------------------------------

TEST_F(WdxWriter, LineNumbersAreWrittenUnsignedAndLineZeroWithSemicolon) {
  struct Case {
    std::uint16_t line;
    const char* opening;
  } cases[] = {{0, "Break;"}, {1, "Break:1"}, {32767, "Break:32767"}, {32768, "Break:32768"}, {65535, "Break:65535"}};
  for (const Case& c : cases) {
    tree::TreeGuard guard(make(KIND_BREAK));
    guard.root->line = c.line;
    EXPECT_EQ(write_list(guard.root), Lines{c.opening}) << c.line;
  }
}

// Each kind of this edition: the lines of one construct with small lists.
TEST_F(WdxWriter, EachKindWritesItsKeywordLines) {
  auto st = [](const char* t, std::uint16_t line) {
    Construct* s = statement(t);
    s->line = line;
    return s;
  };
  // Returns the construct it was given, so a line number can be set in the middle of a nested
  // `make` expression.
  auto at_line = [](Construct* c, std::uint16_t line) {
    c->line = line;
    return c;
  };
  struct Case {
    const char* name;
    // A function instead of a finished tree, so each tree is built when its turn comes and the
    // guard in the loop frees it before the next one.
    std::function<Construct*()> build;
    Lines lines;
  } cases[] = {
      {"placeholder", [] { return placeholder(KIND_SEGMENT, ROLE_BODY); }, {"Dummy;"}},
      {"if",
       [&] {
         return at_line(make(KIND_IF, {st("a > b", 3), st("max = a;", 4), placeholder(KIND_IF, ROLE_ELSE)}), 3);
       },
       {"If:3", "Text:3", "Line=a > b", "EndText;", "Then;", "Text:4", "Line=max = a;", "EndText;", "Else;",
        "Dummy;", "EndIf;"}},
      {"if with a label",
       [&] {
         // Null lists add no lines of their own, but "Then;" and "Else;" still appear because they
         // mark where each list begins. The label comes directly after the opening line.
         return at_line(tree::make_with_header_text(KIND_IF, "check", {st("c", 0), nullptr, nullptr}), 2);
       },
       {"If:2", "Label=check", "Text;", "Line=c", "EndText;", "Then;", "Else;", "EndIf;"}},
      {"while", [&] { return at_line(make(KIND_WHILE, {st("i < n", 5), st("i++;", 6)}), 5); },
       {"While:5", "Text:5", "Line=i < n", "EndText;", "WhileBody;", "Text:6", "Line=i++;", "EndText;",
        "EndWhile;"}},
      {"block", [&] { return at_line(make(KIND_BLOCK, {st("setup", 0), st("x = 0;", 9)}), 8); },
       {"Block:8", "Text;", "Line=setup", "EndText;", "BlockBody;", "Text:9", "Line=x = 0;", "EndText;",
        "EndBlock;"}},
      {"for", [&] { return at_line(make(KIND_FOR, {st("int i = 0; i < 3; i++", 1), make(KIND_CONTINUE)}), 1); },
       {"For:1", "Text:1", "Line=int i = 0; i < 3; i++", "EndText;", "ForBody;", "Continue;", "EndFor;"}},
      {"do-while", [&] { return at_line(make(KIND_DO_WHILE, {make(KIND_BREAK), st("again", 12)}), 10); },
       {"DoWhile:10", "Break;", "Until;", "Text:12", "Line=again", "EndText;", "EndDoWhile;"}},
      {"switch with a case and a default",
       [&] {
         // The case and the default are constructs of their own, chained in the body of the
         // switch, so each writes its own closing line before "EndCSwitch;".
         Construct* one = at_line(make(KIND_CASE, {st("1", 0), make(KIND_BREAK)}), 21);
         Construct* other = at_line(make(KIND_DEFAULT, {st("f();", 23)}), 22);
         return at_line(make(KIND_SWITCH, {st("k", 20), chain({one, other})}), 20);
       },
       {"CSwitch:20", "Text:20", "Line=k", "EndText;", "CSwitchBody;", "CCaseBranch:21", "Text;", "Line=1",
        "EndText;", "CCaseBranchBody;", "Break;", "EndCCaseBranch;", "Default:22", "Text:23", "Line=f();",
        "EndText;", "EndDefault;", "EndCSwitch;"}},
      {"return", [&] { return at_line(make(KIND_RETURN, {st("0", 30)}), 30); },
       {"Return:30", "Text:30", "Line=0", "EndText;", "EndReturn;"}},
      {"function", [&] { return at_line(make(KIND_FUNCTION, {st("int main()", 40), placeholder(KIND_FUNCTION, ROLE_BODY)}), 40); },
       {"Function:40", "Text:40", "Line=int main()", "EndText;", "FunctionBody;", "Dummy;", "EndFunction;"}},
      {"class with access sections",
       [&] {
         // The access sections are plain siblings of the members and have no closing line. The
         // class has a third list behind its body, which is why "EndClassBody;" precedes it and
         // "EndClass;" comes last.
         Construct* body = chain({at_line(make(KIND_PUBLIC), 51), at_line(make(KIND_PRIVATE), 52),
                                  make(KIND_PROTECTED), st("int x;", 53)});
         return at_line(make(KIND_CLASS, {st("class A", 50), body, st("a;", 54)}), 50);
       },
       {"Class:50", "Text:50", "Line=class A", "EndText;", "ClassBody;", "Public:51", "Private:52", "Protected;",
        "Text:53", "Line=int x;", "EndText;", "EndClassBody;", "Text:54", "Line=a;", "EndText;", "EndClass;"}},
  };
  for (const Case& c : cases) {
    tree::TreeGuard guard(c.build());
    // The message writes the list a second time to show the actual lines; gtest evaluates it when
    // the comparison fails.
    EXPECT_EQ(write_list(guard.root), c.lines) << c.name << "\n" << joined(write_list(guard.root));
  }
}

TEST_F(WdxWriter, SegmentsWriteTheirIdUnsignedTitleAndBody) {
  Construct* inner = tree::segment(2, statement("inner part"), statement("work();"), SEGMENT_BODY_LOADED, 70000);
  inner->line = 40000;
  Construct* top = tree::segment(1, placeholder(KIND_SEGMENT, ROLE_HEADER), chain({statement("start();"), inner}),
                                 SEGMENT_BODY_LOADED, 3);
  tree::TreeGuard guard(top);
  Lines lines = write_list(top);
  EXPECT_EQ(lines, (Lines{"Level=3", "Dummy;", "LevelBody;", "Text;", "Line=start();", "EndText;",
                          "Level=70000:40000", "Text;", "Line=inner part", "EndText;", "LevelBody;", "Text;",
                          "Line=work();", "EndText;", "EndLevel;", "EndLevel;"}))
      << joined(lines);
}

TEST_F(WdxWriter, WholeFileEndsWithTheRootList) {
  tree::TreeGuard guard(tree::segment(1, statement("Top"), statement("go();"), SEGMENT_BODY_LOADED, 1));
  bool ok = false;
  Lines lines = write_file(guard.root, &ok);
  EXPECT_TRUE(ok);
  // `lines_from` returns everything to the end of the file, so a missing root list and stray lines
  // after it would both fail the comparison.
  EXPECT_EQ(lines_from(lines, "EndOptions;"),
            (Lines{"EndOptions;", "Level=1", "Text;", "Line=Top", "EndText;", "LevelBody;", "Text;", "Line=go();",
                   "EndText;", "EndLevel;"}));
}

// --- Failures -------------------------------------------------------------------------------

TEST_F(WdxWriter, BodyThatCannotBeLoadedFailsTheWrite) {
  // On file at a record no segment file holds: the body cannot be made resident.
  Construct* lost = tree::segment(2, statement("lost"), nullptr, SEGMENT_BODY_ON_FILE, 9);
  // The title is in memory and can be written; the body is what has to be fetched from this
  // record.
  segment_info(lost)->record_offset = 1234;
  tree::TreeGuard guard(tree::segment(1, statement("Top"), chain({statement("a;"), lost}), SEGMENT_BODY_LOADED, 1));
  bool ok = true;
  Lines lines = write_file(guard.root, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(write_ok, 0);
  // "LevelBody;" is missing for the lost segment, yet both segments are closed: the first
  // "EndLevel;" belongs to level 9, the second to level 1. The output stays properly nested
  // although the write reports failure.
  EXPECT_EQ(lines_from(lines, "Level=9"), (Lines{"Level=9", "Text;", "Line=lost", "EndText;", "EndLevel;",
                                                 "EndLevel;"}));
}

TEST_F(WdxWriter, AbortFlagStopsAtTheNextConstructAndFails) {
  tree::TreeGuard guard(tree::segment(1, statement("Top"), statement("a;"), SEGMENT_BODY_LOADED, 1));
  // Set before the write begins, so the header and the options are still written and the first
  // construct is where the writer stops.
  export_aborted = true;
  bool ok = true;
  Lines lines = write_file(guard.root, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(write_ok, 0);
  EXPECT_EQ(lines.back(), "EndOptions;");
}

TEST_F(WdxWriter, FailedStreamFailsTheWriteAndRecordsItsDrive) {
  namespace fs = std::filesystem;
  const fs::path path = fs::temp_directory_path() /
                        ("zent wdx writer " + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".WDX");
  tree::TreeGuard guard(tree::segment(1, statement("Top"), statement("a;"), SEGMENT_BODY_LOADED, 1));
  // A real file is needed here, since the test is about a disk write failing and the drive being
  // recorded; `ByteSink` in `write_file` would not go through the disk.
  TextStream* stream = open_wdx_stream(path.string().c_str());
  ASSERT_NE(stream, nullptr);
  dos_file_fail_at(DOS_OP_WRITE, 1, DOS_ERROR_DISK_FULL, true);
  // A text longer than the stream's buffer makes the writer reach the disk.
  std::string big(3 * STREAM_BUFFER_SIZE, 'y');
  short_info = pool_strdup(big.c_str());
  const bool ok = write_wdx_file(stream, guard.root, 1);
  EXPECT_FALSE(ok);
  // SetUp cleared this to 0, so a nonzero value comes from this write.
  EXPECT_NE(full_disk_drive, 0);
  // The writer leaves the stream open even when it fails; closing it is up to whoever opened it.
  stream_close(stream);
  dos_file_clear_failures();
  std::error_code ignored;
  // The overload with an error code does not throw, so a file that cannot be removed does not fail
  // the test.
  fs::remove(path, ignored);
}

TEST_F(WdxWriter, OutOfMemoryWhenTheTableIsMadeShowsTheMessage) {
  ScopedRecordingHost boxes;
  ByteSink sink;
  // Set after the fixture and the recording host are ready, so the keyword table is what runs out
  // of memory. The null root spares the test from building a tree in that state.
  set_out_of_memory();
  EXPECT_FALSE(write_wdx_file(sink.stream, nullptr, 1));
  EXPECT_FALSE(wdx_keywords_loaded());
  ASSERT_EQ(boxes.host.boxes.size(), 1u);
  EXPECT_EQ(boxes.host.boxes[0].text, text(IDS_OUT_OF_MEMORY));
  // The table is loaded before any output, so a failure there leaves the stream empty.
  EXPECT_EQ(sink.text(), "");
  clear_out_of_memory();
}

// --- The keyword table and the stream -------------------------------------------------------

TEST_F(WdxWriter, KeywordTableHoldsTheNumberedKeywords) {
  // A lookup without a table, past the end or below zero gives an empty string, not a null
  // pointer.
  EXPECT_STREQ(wdx_keyword(0), "");
  ASSERT_TRUE(load_wdx_keywords());
  EXPECT_STREQ(wdx_keyword(WDX_ZENTAVIR), "Zentavir");
  EXPECT_STREQ(wdx_keyword(WDX_LEVEL), "Level");
  EXPECT_STREQ(wdx_keyword(WDX_END_LEVEL), "EndLevel");
  EXPECT_STREQ(wdx_keyword(kWdxKeywordCount - 1), "EndRixCond");
  EXPECT_STREQ(wdx_keyword(kWdxKeywordCount), "");
  EXPECT_STREQ(wdx_keyword(-1), "");
  // Keyword i is the program text with the id `kWdxFirstKeywordId + i`. The constants and the
  // texts must keep the same order, or every keyword behind a misplaced entry would be off.
  for (int i = 0; i < kWdxKeywordCount; ++i)
    EXPECT_STREQ(wdx_keyword(i), text(kWdxFirstKeywordId + static_cast<unsigned>(i)).c_str()) << i;
  free_wdx_keywords();
  EXPECT_FALSE(wdx_keywords_loaded());
  EXPECT_STREQ(wdx_keyword(WDX_LEVEL), "");
}

TEST_F(WdxWriter, OemSettingConvertsTheFile) {
  namespace fs = std::filesystem;
  const fs::path path = fs::temp_directory_path() /
                        ("zent wdx oem " + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".WDX");
  struct Case {
    std::uint16_t oem;
    // The same two letters, u umlaut and sharp s, are 0xFC 0xDF in the Windows character set and
    // 0x81 0xE1 in the OEM one. The literal is split before "e" because e is a hex digit and would
    // be read as part of the escape.
    std::string expected;
  } cases[] = {{1, "Line=Gr\x81\xE1" "e"}, {0, "Line=Gr\xFC\xDF" "e"}};
  for (const Case& c : cases) {
    settings.wdx_oem = c.oem;
    short_info = pool_strdup("Gr\xFC\xDF" "e");
    // Both rounds use the same path, so the second check relies on opening the stream to start the
    // file afresh.
    TextStream* stream = open_wdx_stream(path.string().c_str());
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(write_wdx_file(stream, nullptr, 1));
    // Closing comes before reading, so that what is still in the buffer reaches the file.
    EXPECT_EQ(stream_close(stream), 0);
    // Binary mode keeps CR LF as it stands in the file, which `split_lines` depends on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    Lines lines = split_lines(bytes.str());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], c.expected) << "oem " << c.oem;
    // The next round assigns a new text, so this one is released first; the null afterwards keeps
    // TearDown from freeing the last one twice.
    free_block(short_info);
    short_info = nullptr;
  }
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace
}  // namespace zent
