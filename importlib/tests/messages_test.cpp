// Message lines in the host's language, the keyword pool, and the grammar table the library carries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/platform/texts.h"
#include "importlib/grammar.h"
#include "importlib/import_session.h"
#include "importlib/import_texts.h"
#include "importlib/tests/import_support.h"

namespace zent {
namespace {

using test::ImportOptions;
using test::ImportRun;
using test::run_import;
using test::wdx_file;

// An invalid keyword on line 7 and a stopping end of file on line 8.
const std::string kTwoErrors = wdx_file("Level=1\r\nBad:\r\n");

// One host setup and the lines it must give. The parsed text is the same for the whole table, so
// only the host decides the wording.
struct LanguageCase {
  const char* name;
  bool no_host;
  bool has_language_resource;
  std::uint16_t code;
  std::vector<std::string> lines;
};

// German needs both the language resource and code 49. Code 49 without the resource falls back to
// English, and so does code 50 with it.
TEST(ImportMessages, LinesComeInTheHostsLanguage) {
  const std::vector<std::string> english = {"Line 7: Error: Invalid keyword.", "Line 8: Error: Unexpected end of file."};
  const std::vector<LanguageCase> cases = {
      {"German host", false, true, 49, {"Zeile 7: Fehler: Schluesselwort fehlerhaft.", "Zeile 8: Fehler: Unerwartetes Dateiende."}},
      {"English host", false, true, 44, english},
      {"host without a language resource", false, false, 49, english},
      {"host with another code", false, true, 50, english},
  };
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.name);
    ImportOptions options;
    options.no_host = c.no_host;
    options.module.has_language_resource = c.has_language_resource;
    options.module.language_code = c.code;
    const ImportRun run = run_import(kTwoErrors, options);
    EXPECT_EQ(run.messages(), c.lines);
    // The stopping end of file counts as an error like the invalid keyword before it, whatever the
    // language.
    EXPECT_EQ(run.errors, 2);
  }
}

TEST(ImportMessages, AStoppingErrorIsTheLastLine) {
  const ImportRun run = run_import(wdx_file("Level=1\r\nDummy;\r\n") + "Text;\r\nLine=x\r\n");
  // This must be an ASSERT, because back() on an empty vector is undefined.
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.events.back().kind, test::Event::MESSAGE);
  // In a message event, type holds the continue flag; zero means that the parse ends with this
  // message.
  EXPECT_EQ(run.events.back().type, 0);
  EXPECT_EQ(run.messages().back(), "Line 10: Error: Unexpected end of file.");
}

TEST(ImportMessages, WarningsAreCountedApart) {
  // EndText takes no entry, so the 200 letters cause the warning. The message names the keyword
  // only and never quotes the entry.
  const std::string long_keyword = "EndText;" + std::string(200, 'z');
  const ImportRun run = run_import(wdx_file("Level=1\r\nDummy;\r\nLevelBody;\r\nText;\r\nLine=a\r\n" + long_keyword +
                                            "\r\nEndLevel;\r\n"));
  EXPECT_EQ(run.result, PARSE_WARNINGS);
  EXPECT_EQ(run.warnings, 1);
  EXPECT_EQ(run.messages(), (std::vector<std::string>{"Line 11: Warning: Entry for keyword EndText is not empty."}));
}

// Each row of the .def file expands to two checks: the row's id plus 44 must give the English
// text, plus 49 the German one. The macro has to be defined before the include.
TEST(ImportMessages, EveryTextHasBothLanguages) {
#define ZENT_IMP_TEXT(id, name, english, german) \
  EXPECT_STREQ(import_text_resource(id + 44), english); \
  EXPECT_STREQ(import_text_resource(id + 49), german);
#include "importlib/importlib_texts.def"
#undef ZENT_IMP_TEXT
  // An id without a text gives null, not a neighbouring text.
  EXPECT_EQ(import_text_resource(10045), nullptr);
}

// The pool holds 8196 bytes, handed out front to back. A request that does not fit fails, and from
// then on even one byte is refused until a size of -1 empties the pool and clears the failure.
TEST(ImportMessages, ThePoolHandsOutItsBytesOnceAndFailsForGood) {
  static imp::Session session;
  ParserInterface record;
  imp::reset_session(session, &record, memory_import_host());
  char* first = static_cast<char*>(imp::keyword_pool_alloc(session, 8000));
  ASSERT_NE(first, nullptr);
  // The second block starts right behind the first, with no header or padding between; 8000 + 196
  // uses the pool up.
  EXPECT_EQ(static_cast<char*>(imp::keyword_pool_alloc(session, 196)), first + 8000);
  EXPECT_EQ(imp::keyword_pool_alloc(session, 1), nullptr);
  imp::keyword_pool_alloc(session, -1);
  EXPECT_NE(imp::keyword_pool_alloc(session, 8196), nullptr);
  imp::keyword_pool_alloc(session, -1);
  EXPECT_EQ(imp::keyword_pool_alloc(session, 8197), nullptr);
  // The pool is empty here, so one byte would fit; null shows that the failure of the line before
  // sticks.
  EXPECT_EQ(imp::keyword_pool_alloc(session, 1), nullptr);
  imp::keyword_pool_alloc(session, -1);
}

TEST(ImportGrammar, TheResourceImageHoldsEveryRecordInOrder) {
  unsigned char image[kGrammarResourceSize];
  grammar_resource_image(image);
  EXPECT_EQ(kGrammarResourceSize, 2016u);
  for (std::uint16_t i = 0; i < kKeywordCount; ++i) {
    // Records are 8 bytes long and begin with two 16-bit words, low byte first. Putting them
    // together from bytes keeps the check independent of the machine's byte order and alignment.
    const unsigned char* r = image + 8 * i;
    EXPECT_EQ(r[0] | (r[1] << 8), i);
    EXPECT_EQ(r[2] | (r[3] << 8), kGrammarRecords[i].mask);
  }
  // The end record must follow the last keyword directly.
  const unsigned char end[8] = {0xFD, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(image + 8 * kKeywordCount, end, 8), 0);
}

TEST(ImportGrammar, KeywordsAreTheProgramsTexts) {
  for (std::uint16_t i = 0; i < kKeywordCount; ++i) EXPECT_EQ(text(kKeywordTextBase + i), keyword_spelling(i)) << i;
  EXPECT_EQ(text(10011), "JAV");
  // The table and the texts fit the keyword pool.
  std::size_t texts = 0;
  // The extra byte per keyword is the terminating NUL. If the sum outgrew the pool,
  // keyword_pool_alloc would return null for part of the table.
  for (std::uint16_t i = 0; i < kKeywordCount; ++i) texts += std::strlen(keyword_spelling(i)) + 1;
  EXPECT_LE(sizeof(KeywordEntry) * kKeywordCount + texts, imp::kKeywordPoolSize);
}

// The loop only compares two bits of each mask with each other. The literal masks below also catch
// a change that alters both bits alike.
TEST(ImportGrammar, TheJavaEditionHoldsExactlyTheCppKeywords) {
  for (const GrammarRecord& r : kGrammarRecords) {
    EXPECT_EQ((r.mask & EDITION_CPP) != 0, (r.mask & EDITION_JAV) != 0) << keyword_spelling(r.keyword);
  }
  EXPECT_EQ(kGrammarRecords[KW_For].mask, 0x0573);
  EXPECT_EQ(kGrammarRecords[KW_DoWhile].mask, 0x0533);
  EXPECT_EQ(kGrammarRecords[KW_Continue].mask, 0x054F);
  EXPECT_EQ(kGrammarRecords[KW_CSwitch].mask, 0x0501);
  EXPECT_EQ(kGrammarRecords[KW_Default].mask, 0x0581);
  EXPECT_EQ(kGrammarRecords[KW_Protected].mask, 0x0500);
  EXPECT_EQ(kGrammarRecords[KW_If].mask, 0xFF7F);
  EXPECT_EQ(kGrammarRecords[KW_FreeFormat].mask, 0x0048);
}

}  // namespace
}  // namespace zent
