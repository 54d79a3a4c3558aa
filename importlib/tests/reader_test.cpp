// Reader and lexer: keyword spelling, joined lines, line ends, block boundaries with exact line numbers, over-long entries, OEM conversion, NUL bytes and decimal entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importlib/import_session.h"
#include "importlib/tests/import_support.h"

namespace zent {
namespace {

using test::describe;
using test::Event;
using test::ImportOptions;
using test::ImportRun;
using test::run_import;
using test::wdx_file;

// A file with one level whose body is `body`.
std::string level_file(const std::string& body) {
  return wdx_file("Level=1\r\nDummy;\r\nLevelBody;\r\n" + body + "EndLevel;\r\n");
}

// The statement texts delivered, in order.
std::vector<std::string> statements(const ImportRun& run) {
  std::vector<std::string> out;
  for (const Event& e : run.elements())
    if (e.type == 15) out.push_back(e.has_text ? e.text : "<none>");
  return out;
}

// A level body with the statement texts and messages it must give; both are checked, so text lost
// without a message shows up too.
struct ReaderCase {
  const char* name;
  std::string body;
  std::vector<std::string> texts;
  std::vector<std::string> messages;
};

TEST(ImportReader, KeywordLinesAsTheyAreWritten) {
  const std::vector<ReaderCase> cases = {
      {"blank before the colon", "Text :3\r\nLine=a\r\nEndText;\r\n", {},
       {"Line 9: Error: Invalid keyword.", "Line 11: Error: Unexpected keyword EndText."}},
      {"keyword in other case", "if:3\r\nText;\r\nLine=b\r\nEndText;\r\n", {"b"},
       {"Line 9: Error: Invalid keyword."}},
      {"three Line lines join", "Text:1\r\nLine=a\r\nLine=b\r\nLine=c\r\nEndText;\r\n", {"a\r\nb\r\nc"}, {}},
      {"separators alike", "Text=1\r\nLine;a\r\nEndText:\r\n", {"a"}, {}},
      {"leading white space", "   \t Text;\r\n\r\n\r\n\tLine=x y \r\nEndText;\r\n", {"x y "}, {}},
      {"line feeds alone", "Text;\nLine=a\nLine=b\nEndText;\n", {"a\r\nb"}, {}},
      {"carriage returns alone", "Text;\rLine=a\rLine=b\rEndText;\r", {"a\r\nb"}, {}},
      {"empty text", "Text;\r\nEndText;\r\n", {"<none>"}, {}},
      {"entry of an empty keyword", "Text;\r\nLine=a\r\nEndText;x\r\n", {"a"},
       {"Line 11: Warning: Entry for keyword EndText is not empty."}},
      {"NUL bytes end entries and lines", std::string("Text;\r\nLine=a\0b\r\n\0\r\nEndText;\r\n", 30), {"a"},
       {"Line 10: Error: Invalid keyword.", "Line 10: Error: Keyword EndText expected.",
        "Line 11: Error: Invalid keyword.", "Line 12: Error: Unexpected keyword EndText."}},
      {"a word of 34 letters", std::string(34, 'A') + ";\r\nText;\r\nLine=c\r\nEndText;\r\n", {"c"},
       {"Line 9: Error: Invalid keyword."}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportRun run = run_import(level_file(c.body));
    EXPECT_EQ(statements(run), c.texts);
    EXPECT_EQ(run.messages(), c.messages);
  }
}

// The three entries are joined by line breaks, and the empty third one still counts: it leaves the
// break at the end of the text.
TEST(ImportReader, ConsecutiveLabelLinesFormOneHeaderText) {
  const ImportRun run = run_import(level_file(
      "If:4\r\nLabel=a > 0\r\nLabel=&& b > 0\r\nLabel=\r\nDummy;\r\nThen;\r\nDummy;\r\nElse;\r\nDummy;\r\nEndIf;\r\n"));
  EXPECT_EQ(run.result, PARSE_OK);
  ASSERT_GE(run.elements().size(), 2u);
  // Element 0 comes from the file's fixed parts, so the If is element 1.
  EXPECT_EQ(run.elements()[1].type, 3);
  EXPECT_EQ(run.elements()[1].text, "a > 0\r\n&& b > 0\r\n");
}

// A file of exactly `size` bytes: statements, with an invalid keyword line every so often, the
// last statement padded to the size. Returns the lines of the invalid keywords.
std::string sized_file(std::size_t size, std::vector<unsigned>& bad_lines) {
  std::string head = wdx_file("Level=1\r\nDummy;\r\nLevelBody;\r\n");
  const std::string tail = "EndText;\r\nEndLevel;\r\n";
  std::string body;
  // Stops within 200 bytes of the size, which leaves room for the last statement and the tail.
  // Every seventh round, from i = 3 on, writes an invalid keyword instead of a statement.
  for (unsigned i = 0; head.size() + body.size() + 200 < size; ++i) {
    if (i % 7 == 3) {
      body += "Bogus:" + std::to_string(i) + "\r\n";
    } else {
      body += "Text:" + std::to_string(i) + "\r\nLine=statement number " + std::to_string(i) + "\r\nEndText;\r\n";
    }
  }
  std::string file = head + body + "Text;\r\nLine=";
  // The padding is what remains after the text so far, the tail and the two bytes of the line end.
  // The size must be well above the length of the head, or this unsigned subtraction wraps.
  file += std::string(size - file.size() - tail.size() - 2, 'x') + "\r\n" + tail;
  unsigned line = 1;
  // Lines are counted over the finished file, independently of the reader. The number goes up only
  // after the test, so a hit gets the number of its own line. Hits are appended, so the caller
  // passes an empty vector.
  for (std::size_t at = 0; at < file.size(); ++at) {
    if (file.compare(at, 6, "Bogus:") == 0 && (at == 0 || file[at - 1] == '\n')) bad_lines.push_back(line);
    if (file[at] == '\n') ++line;
  }
  return file;
}

// A line torn or counted twice where two blocks meet would shift the number in every later
// message, or add messages of its own.
TEST(ImportReader, BlockBoundariesKeepLineNumbersExact) {
  for (std::size_t size : {15000u, 30000u, 45001u}) {
    SCOPED_TRACE(size);
    std::vector<unsigned> bad_lines;
    const std::string file = sized_file(size, bad_lines);
    ASSERT_EQ(file.size(), size);
    const ImportRun run = run_import(file);
    std::vector<std::string> expected;
    for (unsigned line : bad_lines) expected.push_back("Line " + std::to_string(line) + ": Error: Invalid keyword.");
    EXPECT_EQ(run.messages(), expected);
    // No read asks for more than kInputHalf, and at least one reaches it.
    EXPECT_EQ(run.source.largest_read, imp::kInputHalf);
    EXPECT_EQ(run.result, PARSE_ERRORS);
    ASSERT_FALSE(statements(run).empty());
    // The padded last statement must hold nothing but its x's; a stray byte from another block
    // would be found here.
    EXPECT_EQ(statements(run).back().find_first_not_of('x'), std::string::npos);
  }
}

TEST(ImportReader, AnOverlongEntryIsCutOnceAndTheNextLineReads) {
  const std::string body = "Text;\r\nLine=" + std::string(30000, 'q') + "\r\nEndText;\r\nText;\r\nLine=next\r\nEndText;\r\n";
  const ImportRun run = run_import(level_file(body));
  EXPECT_EQ(run.messages(), (std::vector<std::string>{"Line 10: Error: Entry exceeds maximum length."}));
  const std::vector<std::string> texts = statements(run);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], std::string(kTreeTextMaxLength, 'q'));
  EXPECT_EQ(texts[1], "next");
}

TEST(ImportReader, AnEntryOfTheModelsTextLimitReadsWhole) {
  // Two characters short, because the empty second Line adds a line break and brings the text
  // exactly to the limit.
  const std::string text(kTreeTextMaxLength - 2, 'w');
  const ImportRun run = run_import(level_file("Text;\r\nLine=" + text + "\r\nLine=\r\nEndText;\r\n"));
  EXPECT_EQ(run.result, PARSE_OK);
  ASSERT_EQ(statements(run).size(), 1u);
  EXPECT_EQ(statements(run)[0], text + "\r\n");
}

// Conversion happens when the flag is set or the interface version is 2; version 3 without the
// flag already leaves the bytes alone.
TEST(ImportReader, OemTextIsConvertedByFlagOrForOldInterfaces) {
  // OEM 0x81 is the ANSI 0xFC (u with diaeresis).
  const std::string file = level_file("Text;\r\nLine=gr\x81n\r\nEndText;\r\n");
  struct Case {
    std::uint16_t version, oem_flag;
    const char* text;
  };
  for (const Case& c : {Case{6, 0, "gr\x81n"}, Case{6, 1, "gr\xFCn"}, Case{2, 0, "gr\xFCn"}, Case{3, 0, "gr\x81n"}}) {
    // Gives each row its own number in a failure: version 6 with flag 1 shows as 61.
    SCOPED_TRACE(c.version * 10 + c.oem_flag);
    ImportOptions options;
    options.version = c.version;
    options.oem_flag = c.oem_flag;
    const ImportRun run = run_import(file, options);
    ASSERT_EQ(statements(run).size(), 1u);
    EXPECT_EQ(statements(run)[0], c.text);
  }
}

// The value is kept modulo 2^32 and entry_int gives its low 16 bits as a signed number: 40000 -
// 65536 = -25536, and 70000 - 65536 = 4464. Reading ends at the first character that is no digit,
// so "70000:3" counts as 70000.
TEST(ImportReader, DecimalEntriesWrapWithoutOverflow) {
  struct Case {
    const char* text;
    std::int16_t as_int;
    std::int32_t as_long;
  };
  // These two strings mark the limit: a digit after 127 blanks is still read, one after 128 is
  // not. They are named variables because the table keeps only pointers to their characters.
  const std::string long_blank = std::string(127, ' ') + "5";
  const std::string too_far = std::string(128, ' ') + "5";
  const std::vector<Case> cases = {
      {"12", 12, 12},
      {"  -5", -5, -5},
      {"\t+7x", 7, 7},
      {"40000", -25536, 40000},
      {"-25536", -25536, -25536},
      {"65536", 0, 65536},
      {"70000:3", 4464, 70000},
      {"4294967297", 1, 1},
      {"99999999999999999999", -1, 1661992959},
      {"-2147483648", 0, INT32_MIN},
      {"", 0, 0},
      {"x1", 0, 0},
      {long_blank.c_str(), 5, 5},
      {too_far.c_str(), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(imp::entry_int(c.text), c.as_int);
    EXPECT_EQ(imp::entry_long(c.text), c.as_long);
  }
}

}  // namespace
}  // namespace zent
