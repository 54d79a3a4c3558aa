// The hand-written file of every construct kind of the Java edition, as the editor exports it, imported for "JAV" and for an unknown edition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importlib/tests/import_support.h"

namespace zent {
namespace {

using test::describe;
using test::Event;
using test::ImportOptions;
using test::ImportRun;
using test::read_test_file;
using test::run_import;

TEST(ImportFixture, EveryKindOfTheJavaEditionImportsWithoutAMessage) {
  const ImportRun run = run_import(read_test_file("all_kinds.wdx"));
  EXPECT_EQ(run.result, PARSE_OK);
  EXPECT_EQ(run.errors, 0);
  EXPECT_EQ(run.warnings, 0);
  EXPECT_EQ(describe(run.events), test::all_kinds_order());
  // The level callbacks get their position back and the title's text number.
  std::vector<Event> levels;
  for (const Event& e : run.events)
    if (e.kind == Event::LEVEL_START) levels.push_back(e);
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].p2, 1);
  EXPECT_EQ(levels[2].p2, 0);
}

TEST(ImportFixture, TheSameFileWithLineFeedsOnlyImportsAlike) {
  std::string text = read_test_file("all_kinds.wdx");
  std::string lf;
  for (char c : text)
    if (c != '\r') lf += c;
  EXPECT_EQ(describe(run_import(lf).events), test::all_kinds_order());
}

TEST(ImportFixture, AnUnknownEditionRefusesEveryKeywordAndDeliversNoConstruct) {
  std::string text = read_test_file("all_kinds.wdx");
  text.replace(text.find("JAV"), 3, "XYZ");
  ImportOptions options;
  options.edition = "XYZ";
  const ImportRun run = run_import(text, options);
  EXPECT_EQ(run.result, PARSE_ERRORS);
  const std::vector<std::string> messages = run.messages();
  ASSERT_FALSE(messages.empty());
  // Every keyword read after the options is refused, the first Level included: 121 lines,
  // three of them joined to the line before (a second Line or Label line).
  const std::size_t keyword_lines = 134 - 13 - 3;
  ASSERT_EQ(messages.size(), keyword_lines + 1);
  EXPECT_EQ(messages.front(), "Line 14: Error: Keyword Level cannot be imported by Zentavir(XYZ).");
  EXPECT_EQ(messages[1], "Line 15: Error: Keyword Text cannot be imported by Zentavir(XYZ).");
  EXPECT_EQ(messages.back(), "Line 135: Error: Unexpected end of file.");
  EXPECT_EQ(run.errors, keyword_lines + 1);
  for (const Event& e : run.events) {
    EXPECT_NE(e.kind, Event::LEVEL_START);
    if (e.kind == Event::ELEMENT) {
      EXPECT_GE(e.type, 1000);
    }
  }
}

TEST(ImportFixture, KindsOfOtherEditionsAreStillRefusedForJava) {
  const ImportRun run = run_import(test::wdx_file(
      "Level=1\r\nDummy;\r\nLevelBody;\r\nFreeFormat:3\r\nLine=MOVE A TO B\r\nEndFreeFormat;\r\n"
      "Text;\r\nLine=kept\r\nEndText;\r\nEndLevel;\r\n"));
  EXPECT_EQ(run.result, PARSE_ERRORS);
  EXPECT_EQ(run.messages(),
            (std::vector<std::string>{"Line 9: Error: Keyword FreeFormat cannot be imported by Zentavir(JAV).",
                                      "Line 11: Error: Keyword EndFreeFormat cannot be imported by Zentavir(JAV)."}));
  bool kept = false;
  for (const Event& e : run.elements()) kept |= e.type == 15 && e.text == "kept";
  EXPECT_TRUE(kept);
}

}  // namespace
}  // namespace zent
