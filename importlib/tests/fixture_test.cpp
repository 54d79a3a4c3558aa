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

// Multi-line texts and header texts, nested segments (one in an if's condition), source lines
// above 32,767 (written signed) and segment ids above 65,535.
const std::vector<std::string> kAllKindsOrder = {
    "E 1000 #0 'Every construct of the Java edition\r\nin one file' 0 0",
    "E 1001 #0 1 0",
    "E 1002 #0 1 0",
    "E 1003 #0 0 0",
    "E 1004 #0 '-13,0,0,0,400,0,0,0,0,1,2,1,49,Courier New,0,0,0,0,0' 0 0",
    "E 1005 #0 '-10,0,0,0,400,0,0,0,0,3,2,1,49,Courier New,0,0,0,0,0' 0 0",
    "E 1006 #0 '70001' 0 0",
    "T+ 14 4", "L+ 1:1 'class Sample'", "T+ 14 4",
    "E 65 #2 0 0", "T+ 65 9", "E 15 #2 'public class Sample\r\n    extends Base' 0 0", "T-",
    "T+ 65 4", "E 66 #3 0 0", "E 15 #4 'int count;' 0 0", "E 67 #5 0 0",
    "E 48 #6 0 0", "T+ 48 9", "E 15 #6 'void run(int n)' 0 0", "T-",
    "T+ 48 4", "E 15 #7 'count = 0;\r\ntotal = 0;' 0 0",
    "E 3 #8 'n > 0\r\n&& count < 10' 0 0", "T+ 3 8", "E 1 #0 3 8", "T-",
    "T+ 3 2", "E 4 #9 'count < n' 0 0", "T+ 4 8", "E 1 #0 4 8", "T-",
    "T+ 4 4", "E 15 #10 'count++;' 0 0", "E 23 #11 0 0", "T-", "T-",
    "T+ 3 3", "E 1 #0 3 3", "T-",
    "E 18 #12 0 0", "T+ 18 9", "E 15 #12 'int i = 0; i < n; i++' 0 0", "T-",
    "T+ 18 4", "E 22 #13 0 0", "T-",
    "E 19 #14 0 0", "T+ 19 4", "E 15 #15 'n--;' 0 0", "T-", "T+ 19 8", "E 15 #16 'n > 0' 0 0", "T-",
    "E 29 #17 0 0", "T+ 29 9", "E 15 #17 'n' 0 0", "T-",
    "T+ 29 5", "E 30 #18 0 0", "T+ 30 9", "E 15 #18 '1' 0 0", "T-",
    "T+ 30 7", "E 15 #19 'count = 1;' 0 0", "E 22 #20 0 0", "T-",
    "E 31 #21 0 0", "T+ 31 7", "E 32 #22 0 0", "T+ 32 9", "E 15 #22 'count' 0 0", "T-", "T-", "T-",
    "E 13 #23 'cleanup' 0 0", "T+ 13 9", "E 15 #23 '// release' 0 0", "T-",
    "T+ 13 4", "L+ 70000:24 'Release everything'", "T+ 14 4", "E 15 #25 'close();' 0 0", "T-", "L-", "T-",
    "E 3 #40000 'ready()' 0 0", "T+ 3 8",
    "L+ 70001:40001 'Check ready'", "T+ 14 4", "E 32 #40002 0 0", "T+ 32 9", "E 1 #0 32 9", "T-", "T-", "L-",
    "T-",
    "T+ 3 2", "E 1 #0 3 2", "T-", "T+ 3 3", "E 15 #40003 'wait();' 0 0", "T-",
    "T-",
    "E 68 #30 0 0", "T-",
    "T+ 65 18", "E 1 #0 65 18", "T-",
    "T-", "L-", "T-",
};

TEST(ImportFixture, EveryKindOfTheJavaEditionImportsWithoutAMessage) {
  const ImportRun run = run_import(read_test_file("all_kinds.wdx"));
  EXPECT_EQ(run.result, PARSE_OK);
  EXPECT_EQ(run.errors, 0);
  EXPECT_EQ(run.warnings, 0);
  EXPECT_EQ(describe(run.events), kAllKindsOrder);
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
  EXPECT_EQ(describe(run_import(lf).events), kAllKindsOrder);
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
