// The project-browser client's decisions: what each answer of the library leads to, where a
// chosen result opens, the rows behind a sorted list, the row texts and the list's sizes.
#include "app/browser_client.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/pv_library.h"
#include "core/platform/texts.h"

namespace zent {
namespace {

TEST(BrowseReaction, EachAnswerOfTheLibraryLeadsToItsListMessageOrNothing) {
  struct Case {
    unsigned result;
    bool references;
    bool list;
    std::uint16_t message;
    bool symbol, project;
  } cases[] = {
      {0, false, true, BROWSER_MSG_NONE, false, false},
      {0, true, true, BROWSER_MSG_NONE, false, false},
      {1, false, false, BROWSER_MSG_NONE, false, false},
      {2, false, false, BROWSER_MSG_NO_DEFINITION, true, false},
      {2, true, false, BROWSER_MSG_NO_REFERENCES, true, false},
      {3, true, false, BROWSER_MSG_NONE, false, false},  // not an answer of PTK_Browse: as cancelled
      {4, false, false, BROWSER_MSG_OUT_OF_MEMORY, false, false},
      {5, true, false, BROWSER_MSG_UNABLE_TO_OPEN, false, true},
      {0xFFFF, false, false, BROWSER_MSG_NONE, false, false},
  };
  for (const Case& c : cases) {
    const BrowseReaction r = browse_reaction(c.result, c.references);
    EXPECT_EQ(r.show_list, c.list) << c.result;
    EXPECT_EQ(r.message, c.message) << c.result;
    EXPECT_EQ(r.message_takes_symbol, c.symbol) << c.result;
    EXPECT_EQ(r.message_takes_project, c.project) << c.result;
  }
  EXPECT_EQ(browse_list_dialog(false), 586u);
  EXPECT_EQ(browse_list_dialog(true), 587u);
  // The messages' texts take what the client hands them.
  EXPECT_EQ(text(BROWSER_MSG_NO_DEFINITION), "No definition found for '%s'.");
  EXPECT_EQ(text(BROWSER_MSG_NO_REFERENCES), "No references found for '%s'.");
  EXPECT_EQ(text(BROWSER_MSG_UNABLE_TO_OPEN), "Unable to open %s.");
  EXPECT_EQ(text(BROWSER_MSG_OUT_OF_MEMORY), "Out of memory.");
}

TEST(BrowseTarget, TheCurrentFileInAnyCaseStaysAndAnotherOpensAsTheKeysSay) {
  struct Case {
    const char* chosen;
    const char* current;
    bool new_window;
    BrowseTarget target;
  } cases[] = {
      {"C:\\PRJ\\MAIN.C", "C:\\PRJ\\MAIN.C", false, BrowseTarget::current_document},
      {"c:\\prj\\main.c", "C:\\PRJ\\MAIN.C", true, BrowseTarget::current_document},
      {"C:\\PRJ\\UTIL.C", "C:\\PRJ\\MAIN.C", true, BrowseTarget::new_instance},
      {"C:\\PRJ\\UTIL.C", "C:\\PRJ\\MAIN.C", false, BrowseTarget::replace_document},
      {"C:\\PRJ\\MAIN.C", "C:\\PRJ\\MAIN.CPP", false, BrowseTarget::replace_document},
      // An untitled document has no file: a result never counts as it.
      {"C:\\PRJ\\MAIN.C", "", false, BrowseTarget::replace_document},
      // A result without a source file opens nothing: the document stays, no instance starts.
      {"", "C:\\PRJ\\MAIN.C", false, BrowseTarget::nothing},
      {"", "", true, BrowseTarget::nothing},
      {nullptr, "C:\\PRJ\\MAIN.C", false, BrowseTarget::nothing},
      {"C:\\PRJ\\MAIN.C", nullptr, true, BrowseTarget::new_instance},
  };
  for (const Case& c : cases)
    EXPECT_EQ(browse_target(c.chosen, c.current, c.new_window), c.target)
        << (c.chosen ? c.chosen : "(none)") << " / " << (c.current ? c.current : "(none)") << " / " << c.new_window;
}

// The list box sorts the rows by their text and keeps each row's number as item data: the
// number leads back to the row's own file and line, and no other value leads anywhere.
TEST(BrowseRows, NumbersLeadBackToTheirRowsAndNothingElseDoes) {
  BrowseRows rows;
  EXPECT_EQ(rows.add("C:\\PRJ\\ZETA.C", 30), 1u);
  EXPECT_EQ(rows.add("C:\\PRJ\\ALPHA.C", 7), 2u);
  EXPECT_EQ(rows.add(nullptr, 0), 3u);
  ASSERT_NE(rows.find(2), nullptr);
  EXPECT_EQ(rows.find(2)->file, "C:\\PRJ\\ALPHA.C");
  EXPECT_EQ(rows.find(2)->line, 7u);
  EXPECT_EQ(rows.find(1)->file, "C:\\PRJ\\ZETA.C");
  EXPECT_EQ(rows.find(3)->file, "");
  for (unsigned bad : {0u, 4u, static_cast<unsigned>(-1)}) EXPECT_EQ(rows.find(bad), nullptr) << bad;
  rows.clear();
  EXPECT_EQ(rows.find(1), nullptr);
}

TEST(BrowseChoice, TheChosenFileIsKeptWithinItsBufferWithItsLine) {
  BrowseChoice choice;
  set_browse_choice(choice, "C:\\PRJ\\MAIN.C", 12);
  EXPECT_STREQ(choice.file, "C:\\PRJ\\MAIN.C");
  EXPECT_EQ(choice.line, 12u);
  const std::string long_path = "C:\\" + std::string(400, 'd') + "\\F.C";
  set_browse_choice(choice, long_path.c_str(), 3);
  EXPECT_EQ(std::string(choice.file), long_path.substr(0, 259));
  set_browse_choice(choice, nullptr, 0);
  EXPECT_STREQ(choice.file, "");
}

// Rows of the list as the client formats them with its text 1010 within 250 bytes.
TEST(BrowseRowText, KindFileAndLineFormattedWithinTheRowAndNoLineColumnForLineZero) {
  char format[50] = "";
  load_text(IDS_BROWSE_ROW_FORMAT, format, sizeof format);
  struct Case {
    const char* kind;
    const char* file;
    std::uint32_t line;
    std::string row;
  } cases[] = {
      {"Subroutine", "...\\main.c", 12, "Subroutine\t...\\main.c\tline: 12"},
      {"Class", "C:...\\shape.h", 0, "Class\tC:...\\shape.h"},
      {"Macro", "", 4294967295u, "Macro\t\tline: 4294967295"},
  };
  for (const Case& c : cases) {
    char row[kBrowseRowSize];
    format_definition_row(format, c.kind, c.file, c.line, row, sizeof row);
    EXPECT_EQ(std::string(row), c.row);
  }
  // A file name longer than the row is cut at the row's end, never past it.
  const std::string long_file(400, 'f');
  char row[kBrowseRowSize + 8];
  std::memset(row, 'x', sizeof row);
  format_definition_row(format, "Subroutine", long_file.c_str(), 1, row, kBrowseRowSize);
  EXPECT_EQ(std::strlen(row), kBrowseRowSize - 1);
  EXPECT_EQ(row[kBrowseRowSize], 'x');
}

TEST(BrowseListSizes, ATallerDialogGrowsOnlyTheListAndItStaysWithinItsLimits) {
  // A dialog 460 x 170 whose list runs from 22 to 100 and whose Cancel ends at 126.
  const BrowseListLimits limits = browse_list_limits(460, 170, 22, 78, 126, 1024);
  EXPECT_EQ(limits.min_width, 460);
  EXPECT_EQ(limits.max_width, 460);
  EXPECT_EQ(limits.min_height, 170 - 78 + (126 - 22));
  EXPECT_EQ(limits.max_height, 1024);
  // A screen lower than the smallest dialog does not make the limits cross.
  EXPECT_EQ(browse_list_limits(460, 170, 22, 78, 126, 100).max_height, limits.min_height);

  struct Case {
    int list, old_client, new_client, result;
  } cases[] = {{78, 140, 240, 178}, {78, 140, 120, 58}, {78, 140, 140, 78}, {10, 140, 20, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(browse_list_height(c.list, c.old_client, c.new_client), c.result)
        << c.old_client << " -> " << c.new_client;
}

}  // namespace
}  // namespace zent
