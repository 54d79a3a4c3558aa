// The construct parser: the grammar's edge cases, missing and stray keywords, placeholders, options and the header.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "importlib/tests/import_support.h"

namespace zent {
namespace {

using test::describe;
using test::ImportOptions;
using test::ImportRun;
using test::run_import;
using test::wdx_file;

// The events after the file's header data, from the first list on.
std::vector<std::string> body_events(const ImportRun& run) {
  std::vector<std::string> all = describe(run.events);
  // Short info and options arrive as elements 1000 to 1006, so their lines begin with "E 10". The
  // first line of another kind ends the skipping, usually "T+ 14 4", so later elements are kept
  // whatever their type.
  std::size_t i = 0;
  while (i < all.size() && all[i].rfind("E 10", 0) == 0) ++i;
  return std::vector<std::string>(all.begin() + static_cast<long>(i), all.end());
}

struct GrammarCase {
  const char* name;
  // Used for the file's header as well as for the host, so the edition check passes and the body
  // is reached.
  const char* edition;
  std::string body;  // the top-level list
  std::vector<std::string> events;
};

TEST(ImportParser, EdgeCasesOfTheGrammar) {
  const std::vector<GrammarCase> cases = {
      {"statement with number and text", "CPP", "Text:12\r\nLine=a = 1;\r\nEndText;\r\n",
       {"T+ 14 4", "E 15 #12 'a = 1;' 0 0", "M Line 9: Error: Unexpected end of file. [stop]"}},
      {"if with a label and an empty condition", "JAV",
       "If:3\r\nLabel=loop\r\nThen;\r\nDummy;\r\nElse;\r\nDummy;\r\nEndIf;\r\nEndLevel;\r\n",
       {"T+ 14 4", "E 3 #3 'loop' 0 0", "T+ 3 8", "M Line 8: Warning: Element is incomplete.", "E 1 #0 3 8",
        "T-", "T+ 3 2", "E 1 #0 3 2", "T-", "T+ 3 3", "E 1 #0 3 3", "T-", "T-"}},
      {"if without else", "JAV", "If;\r\nDummy;\r\nThen;\r\nDummy;\r\nEndIf;\r\nEndLevel;\r\n",
       {"T+ 14 4", "E 3 #0 0 0", "T+ 3 8", "E 1 #0 3 8", "T-", "T+ 3 2", "E 1 #0 3 2", "T-",
        "M Line 10: Warning: Keyword Else expected.", "T+ 3 3", "E 1 #0 3 3", "T-", "T-"}},
      {"dummy after a statement, statement after a dummy", "JAV",
       "If;\r\nDummy;\r\nThen;\r\nText;\r\nEndText;\r\nDummy;\r\nElse;\r\nDummy;\r\nText;\r\nEndText;\r\n"
       "EndIf;\r\nEndLevel;\r\n",
       {"T+ 14 4", "E 3 #0 0 0", "T+ 3 8", "E 1 #0 3 8", "T-", "T+ 3 2", "E 15 #0 0 0",
        "M Line 11: Warning: Element is invalid.", "T-", "T+ 3 3", "E 1 #0 3 3",
        "M Line 15: Error: Element is invalid.", "T-", "T-"}},
      {"end of a loop inside a then-list", "JAV",
       "If;\r\nDummy;\r\nThen;\r\nEndWhile;\r\nText;\r\nEndText;\r\nElse;\r\nDummy;\r\nEndIf;\r\nEndLevel;\r\n",
       {"T+ 14 4", "E 3 #0 0 0", "T+ 3 8", "E 1 #0 3 8", "T-", "T+ 3 2",
        "M Line 9: Error: Unexpected keyword EndWhile.", "E 15 #0 0 0", "T-", "T+ 3 3", "E 1 #0 3 3", "T-",
        "T-"}},
      {"class in a C host", "C", "Class;\r\nEndLevel;\r\n",
       {"T+ 14 4", "M Line 6: Error: Keyword Class cannot be imported by Zentavir(C).", "T-"}},
      {"the display form of CPP", "CPP", "Thru;\r\nEndLevel;\r\n",
       {"T+ 14 4", "M Line 6: Error: Keyword Thru cannot be imported by Zentavir(C++).", "T-"}},
      {"a stray end of a level ends the top list", "JAV", "EndLevel;\r\nText;\r\nEndText;\r\n", {"T+ 14 4", "T-"}},
      {"lines after the top level are not read", "JAV",
       "Level=5\r\nDummy;\r\nLevelBody;\r\nEndLevel;\r\nBogus;\r\nIf;\r\n",
       {"T+ 14 4", "L+ 5:0", "T+ 14 4", "T-", "L-", "T-"}},
      {"case outside a switch", "JAV",
       "CCaseBranch;\r\nDummy;\r\nCCaseBranchBody;\r\nDummy;\r\nEndCCaseBranch;\r\nEndLevel;\r\n",
       {"T+ 14 4", "M Line 6: Error: Unexpected keyword CCaseBranch.", "E 30 #0 0 0", "T+ 30 9", "E 1 #0 30 9",
        "T-", "T+ 30 7", "E 1 #0 30 7", "T-", "T-"}},
      {"a level after a placeholder is dropped with its body", "JAV",
       "Block;\r\nDummy;\r\nBlockBody;\r\nDummy;\r\nLevel=9\r\nDummy;\r\nLevelBody;\r\nText;\r\nEndText;\r\n"
       "EndLevel;\r\nEndBlock;\r\nEndLevel;\r\n",
       {"T+ 14 4", "E 13 #0 0 0", "T+ 13 9", "E 1 #0 13 9", "T-", "T+ 13 4", "E 1 #0 13 4",
        "M Line 10: Error: Element is invalid.", "T-", "T-"}},
      {"a missing middle keyword of a loop", "JAV", "While;\r\nDummy;\r\nEndWhile;\r\nEndLevel;\r\n",
       {"T+ 14 4", "E 4 #0 0 0", "T+ 4 8", "E 1 #0 4 8", "M Line 8: Error: Unexpected keyword EndWhile.", "T-",
        "M Line 8: Error: Keyword WhileBody expected.",
        "T+ 4 4", "E 1 #0 4 4", "T-", "T-"}},
  };
  // The whole event list is compared, so a surplus callback or a changed order fails as well as a
  // missing one.
  for (const GrammarCase& c : cases) {
    SCOPED_TRACE(c.name);
    ImportOptions options;
    options.edition = c.edition;
    const ImportRun run = run_import(wdx_file(c.body, c.edition), options);
    EXPECT_EQ(body_events(run), c.events);
  }
}

// Each option line gives one element. LineNumbers and ConstructNumbers both arrive as type 1003;
// the values true and 1 give 1, while Yes gives 0. LastLevelId is passed on as the text '12', not
// as a number.
TEST(ImportParser, OptionsAreDeliveredByTheirRules) {
  // Written out in full because the options themselves are under test.
  const std::string file =
      "Zentavir=JAV V6.0\r\nShortInfo;\r\nLine=one\r\nLine=two\r\nEndShortInfo;\r\nOptions;\r\n"
      "IfLayout=Vertical\r\nLevelNumbers=true\r\nLineNumbers=1\r\nConstructNumbers=Yes\r\n"
      "ScreenFont=a,b\r\nLastLevelId=12\r\nEndOptions;\r\nEndLevel;\r\n";
  const ImportRun run = run_import(file);
  // The two Line entries of the short info arrive as one text joined by a line break.
  EXPECT_EQ(describe(run.events),
            (std::vector<std::string>{"E 1000 #0 'one\r\ntwo' 0 0", "E 1001 #0 0 0", "E 1002 #0 1 0", "E 1003 #0 1 0",
                                      "E 1003 #0 0 0", "E 1004 #0 'a,b' 0 0", "E 1006 #0 '12' 0 0", "T+ 14 4",
                                      "T-"}));
  EXPECT_EQ(run.result, PARSE_OK);
}

// Here the file is given whole, since its fixed parts are what varies.
struct HeaderCase {
  const char* name;
  std::string file;
  // The host's edition only; the file names its own in the first line, so the two can differ.
  const char* edition;
  std::vector<std::string> events;
  std::uint16_t result;
};

TEST(ImportParser, TheFixedPartsStopTheParseWhenWrong) {
  const std::vector<HeaderCase> cases = {
      {"first line not the header", "ShortInfo;\r\n", "JAV",
       {"M Line 1: Error: Keyword Zentavir expected. [stop]"}, PARSE_ERRORS},
      {"first line no keyword line", "#include <stdio.h>\r\nShortInfo;\r\nEndShortInfo;\r\nOptions;\r\nEndOptions;\r\n",
       "JAV", {"M Line 1: Error: Invalid keyword.", "M Line 1: Error: Keyword Zentavir expected. [stop]"}, PARSE_ERRORS},
      {"file of another edition", "Zentavir=CPP V6.0\r\n", "JAV",
       {"M Line 1: Error: Zentavir(C++) WDX files cannot be imported by Zentavir(JAV). [stop]"}, PARSE_ERRORS},
      {"a C++ host", "Zentavir=JAV V6.0\r\n", "CPP",
       {"M Line 1: Error: Zentavir(JAV) WDX files cannot be imported by Zentavir(C++). [stop]"}, PARSE_ERRORS},
      {"a VRX host takes C++ files", "Zentavir=CPP V6.0\r\nShortInfo;\r\nEndShortInfo;\r\nOptions;\r\nEndOptions;\r\n",
       "VRX", {"E 1000 #0 0 0", "T+ 14 4", "M Line 6: Error: Unexpected end of file. [stop]"}, PARSE_ERRORS},
      {"short info missing", "Zentavir=JAV\r\nOptions;\r\nEndShortInfo;\r\nOptions;\r\n", "JAV",
       {"M Line 2: Error: Keyword ShortInfo expected.", "E 1000 #0 0 0"}, PARSE_ERRORS},
      {"a stray line in the options", "Zentavir=JAV\r\nShortInfo;\r\nEndShortInfo;\r\nOptions;\r\nText;\r\nEndOptions;\r\n",
       "JAV", {"E 1000 #0 0 0", "M Line 5: Error: Keyword EndOptions expected. [stop]"}, PARSE_ERRORS},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    ImportOptions options;
    options.edition = c.edition;
    const ImportRun run = run_import(c.file, options);
    // All events are compared, not body_events(), because the header's own elements and messages
    // matter here.
    EXPECT_EQ(describe(run.events), c.events);
    // The result is checked apart from the events, since an error without [stop] must also end in
    // PARSE_ERRORS.
    EXPECT_EQ(run.result, c.result);
  }
}

}  // namespace
}  // namespace zent
