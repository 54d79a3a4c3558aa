// Help on selected text without windows: the help-file list read from a real settings file,
// the entries' titles and files, the popup's items, the entry of a popup command, and the
// text that goes to the keyword search.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/help_text.h"
#include "core/model/pool.h"
#include "core/platform/helpers.h"

namespace zent {
namespace {

// A list made by hand: each text a pool copy, null for an empty slot.
struct List {
  RecentList list;
  List(std::initializer_list<const char*> entries, int capacity = kHelpFileListCapacity,
       int newest = 0) {
    list.capacity = static_cast<std::int16_t>(capacity);
    list.newest = static_cast<std::uint16_t>(newest);
    int i = 0;
    for (const char* e : entries) list.entries[i++] = e ? pool_strdup(e) : nullptr;
  }
  ~List() { free_recent_list(&list); }
};

TEST(HelpFileEntryTest, TitleAndFileOfAnEntry) {
  struct Case {
    const char* entry;
    const char* title;
    const char* file;
  } cases[] = {
      {"Library,C:\\HELP\\LIB.HLP", "Library", "C:\\HELP\\LIB.HLP"},
      {"C:\\HELP\\LIB.HLP", "C:\\HELP\\LIB.HLP", "C:\\HELP\\LIB.HLP"},  // no ',': both
      {",C:\\HELP\\API.HLP", "C:\\HELP\\API.HLP", "C:\\HELP\\API.HLP"},  // leading ','
      {"Title,", "Title", ""},                                          // no file
      {"A,B,C", "A", "B,C"},                                            // the first ','
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    HelpFileEntry e = split_help_file_entry(c.entry);
    EXPECT_EQ(e.title, c.title);
    EXPECT_EQ(e.file, c.file);
  }
  EXPECT_EQ(split_help_file_entry(nullptr).file, "");
}

TEST(HelpFilePopupTest, ItemsSkipEntriesWithoutFileAndEndAtAnEmptySlot) {
  List l({"Library,lib.hlp", "Notes,", ",api.hlp", "plain.hlp", nullptr, "After,after.hlp"});
  std::vector<HelpPopupItem> items = help_popup_items(l.list);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].title, "Library");
  EXPECT_EQ(items[0].command, 8450u);
  EXPECT_EQ(items[1].title, "api.hlp");
  EXPECT_EQ(items[1].command, 8452u);  // the entry's own index: Notes keeps 8451 unused
  EXPECT_EQ(items[2].title, "plain.hlp");
  EXPECT_EQ(items[2].command, 8453u);
  List off({"Library,lib.hlp"}, 0);
  EXPECT_TRUE(help_popup_items(off.list).empty());
}

TEST(HelpFilePopupTest, ACommandNamesItsEntryOnlyWithinTheRange) {
  List l({"Library,lib.hlp", "Notes,", "plain.hlp"});
  struct Case {
    unsigned command;
    const char* file;
  } cases[] = {
      {8450, "lib.hlp"}, {8451, ""},  // an entry without a file
      {8452, "plain.hlp"}, {8453, ""},  // an empty slot
      {8458, ""},        {8449, ""},  {8459, ""}, {0, ""}, {0xFFFFFFFFu, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(help_file_for_command(l.list, c.command), c.file);
  }
  // The slot counts from the newest entry, round the ring; a command past the entries
  // names none, and does not wrap round to an earlier one.
  List rotated({"first.hlp", "second.hlp", "third.hlp"}, 3, 2);
  EXPECT_EQ(help_file_for_command(rotated.list, 8450), "third.hlp");
  EXPECT_EQ(help_file_for_command(rotated.list, 8451), "first.hlp");
  EXPECT_EQ(help_file_for_command(rotated.list, 8452), "second.hlp");
  EXPECT_EQ(help_file_for_command(rotated.list, 8453), "");
  EXPECT_EQ(help_file_for_command(rotated.list, 8455), "");
  // The entries end at the first empty slot, as the popup's items do: the one after the gap
  // has neither an item nor a command.
  List gap({"a.hlp", nullptr, "c.hlp"});
  EXPECT_EQ(help_popup_items(gap.list).size(), 1u);
  EXPECT_EQ(help_file_for_command(gap.list, 8450), "a.hlp");
  EXPECT_EQ(help_file_for_command(gap.list, 8452), "");
  // A list that is off names nothing; a capacity beyond the slots is read as the nine slots,
  // for the popup and the commands alike.
  List off({"lib.hlp"}, 0);
  EXPECT_EQ(help_file_for_command(off.list, 8450), "");
  List broken({"lib.hlp", "api.hlp"}, 40);
  ASSERT_EQ(help_popup_items(broken.list).size(), 2u);
  EXPECT_EQ(help_file_for_command(broken.list, 8451), "api.hlp");
  EXPECT_EQ(help_file_for_command(broken.list, 8452), "");
}

TEST(HelpFileChoiceTest, NoneOneOrSeveralEntries) {
  std::string file = "unchanged";
  List none({});
  EXPECT_EQ(choose_help_file(none.list, &file), HelpFileChoice::none);
  EXPECT_EQ(file, "unchanged");
  List one({"Library,C:\\HELP\\LIB.HLP"});
  EXPECT_EQ(choose_help_file(one.list, &file), HelpFileChoice::use_file);
  EXPECT_EQ(file, "C:\\HELP\\LIB.HLP");
  List bare({"C:\\HELP\\BARE.HLP"});
  EXPECT_EQ(choose_help_file(bare.list, &file), HelpFileChoice::use_file);
  EXPECT_EQ(file, "C:\\HELP\\BARE.HLP");
  List no_file({"Title,"});
  EXPECT_EQ(choose_help_file(no_file.list, &file), HelpFileChoice::use_file);
  EXPECT_EQ(file, "");
  List two({"A,a.hlp", "B,b.hlp"});
  EXPECT_EQ(choose_help_file(two.list, &file), HelpFileChoice::show_popup);
}

TEST(HelpLookupTextTest, BlanksAroundTheTextAreDropped) {
  struct Case {
    const char* text;
    const char* key;
  } cases[] = {
      {" foo ", "foo"}, {"foo", "foo"},   {"   ", ""}, {"", ""},
      {"a b", "a b"},   {"\tx\r\n", "x"}, {"  printf(", "printf("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(help_lookup_text(c.text), c.key);
  }
  EXPECT_EQ(help_lookup_text(nullptr), "");
}

// The list as start-up reads it from the settings file.
class HelpFileListFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = (std::filesystem::temp_directory_path() /
            ("zent-help-list-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".ini"))
               .string();
  }
  void TearDown() override {
    free_recent_list(&list);
    std::remove(path.c_str());
  }
  void write(const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> found;
    for (int n = 1; recent_entry(&list, n); ++n) found.push_back(recent_entry(&list, n));
    return found;
  }

  std::string path;
  RecentList list;
};

TEST_F(HelpFileListFileTest, ReadsNineKeysSkippingEmptyOnes) {
  write("[HelpFileList]\r\nHelpFile1=Library,C:\\HELP\\LIB.HLP\r\nHelpFile2=\r\n"
        "HelpFile3=C:\\HELP\\API.HLP\r\nHelpFile9=Last,last.hlp\r\nHelpFile10=Beyond,b.hlp\r\n"
        "[Other]\r\nHelpFile4=elsewhere.hlp\r\n");
  ASSERT_TRUE(load_help_file_list(&list, path.c_str()));
  EXPECT_EQ(list.capacity, 9);
  EXPECT_EQ(list.newest, 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"Library,C:\\HELP\\LIB.HLP", "C:\\HELP\\API.HLP",
                                                  "Last,last.hlp"}));
  // A second load starts afresh: nothing of the first stays behind.
  const std::vector<const char*> first_load(list.entries, list.entries + 3);
  write("[HelpFileList]\r\nHelpFile2=Only,only.hlp\r\n");
  ASSERT_TRUE(load_help_file_list(&list, path.c_str()));
  EXPECT_EQ(entries(), (std::vector<std::string>{"Only,only.hlp"}));
  for (const char* old : first_load)
    if (old != list.entries[0]) EXPECT_EQ(pool_chunk_of(old), nullptr) << "still in use: " << old;
  EXPECT_FALSE(load_help_file_list(nullptr, path.c_str()));
}

TEST_F(HelpFileListFileTest, AMissingSectionGivesAnEmptyList) {
  write("[Other]\r\nKey=1\r\n");
  ASSERT_TRUE(load_help_file_list(&list, path.c_str()));
  EXPECT_TRUE(entries().empty());
  EXPECT_EQ(choose_help_file(list, nullptr), HelpFileChoice::none);
}

}  // namespace
}  // namespace zent
