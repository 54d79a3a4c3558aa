// The recent-file menus' item texts, the choice of a second instance, and which entry an
// Insert-list command names.
#include "app/recent_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "core/settings/settings.h"

namespace zent {
namespace {

TEST(RecentFileItems, TextIsTheNumberAndTheNameShownAgainstTheBase) {
  struct Case {
    const char* what;
    int n;
    const char* path;
    const char* base;
    const char* text;
  };
  const Case cases[] = {
      {"in the base directory", 1, "C:\\WORK\\A.JAV", "C:\\WORK", "&1 A.JAV"},
      {"in a subdirectory of the base: shown whole", 2, "C:\\WORK\\SUB\\B.JAV", "C:\\WORK",
       "&2 C:\\WORK\\SUB\\B.JAV"},
      {"on another drive", 3, "D:\\WORK\\A.JAV", "C:\\WORK", "&3 D:\\WORK\\A.JAV"},
      {"no base", 4, "C:\\WORK\\A.JAV", "", "&4 C:\\WORK\\A.JAV"},
      {"an ampersand shows as itself", 5, "C:\\R&D\\P&L.JAV", "C:\\WORK",
       "&5 C:\\R&&D\\P&&L.JAV"},
      {"two ampersands in a row", 6, "C:\\WORK\\A&&B.JAV", "C:\\WORK", "&6 A&&&&B.JAV"},
      {"a blank in the name", 9, "C:\\MY FILES\\A B.JAV", "C:\\MY FILES", "&9 A B.JAV"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(recent_menu_item_text(c.n, c.path, c.base), c.text) << c.what;
}

TEST(RecentFileItems, ItemsAreTheEntriesNewestFirstUpToTheFirstEmptySlot) {
  static char a[] = "C:\\WORK\\A.JAV", b[] = "C:\\WORK\\B.JAV", c[] = "C:\\OTHER\\C.JAV";
  RecentList list;
  list.capacity = 4;
  list.newest = 2;
  list.entries[2] = b;
  list.entries[3] = a;
  list.entries[0] = c;
  EXPECT_EQ(recent_menu_items(&list, "C:\\WORK"),
            (std::vector<std::string>{"&1 B.JAV", "&2 A.JAV", "&3 C:\\OTHER\\C.JAV"}));
  list.entries[3] = nullptr;  // a gap ends the items, whatever follows it
  EXPECT_EQ(recent_menu_items(&list, "C:\\WORK"), std::vector<std::string>{"&1 B.JAV"});
  list.capacity = 0;
  EXPECT_TRUE(recent_menu_items(&list, "C:\\WORK").empty());
  RecentList empty;
  empty.capacity = 4;
  EXPECT_TRUE(recent_menu_items(&empty, "C:\\WORK").empty()) << "an empty list: no separator";
}

TEST(RecentFileItems, SecondInstanceForCtrlOrTheSeparateWindowSettingOnAShownDocument) {
  struct Case {
    std::uint16_t held;
    bool setting;
    bool empty;
    bool separate;
  };
  const Case cases[] = {
      {0, false, false, false},
      {HELD_CTRL, false, false, true},
      {HELD_CTRL, false, true, true},
      {HELD_CTRL | HELD_SHIFT, false, false, true},
      {0, true, false, true},
      {0, true, true, false},
      {HELD_SHIFT, true, false, false},
      {HELD_SHIFT, false, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(recent_opens_separately(c.held, c.setting, c.empty), c.separate)
        << "keys " << c.held << " setting " << c.setting << " empty " << c.empty;
}

class InsertRecentPath : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = insert_recent_list; }
  void TearDown() override { insert_recent_list = saved_; }
  RecentList saved_;
};

TEST_F(InsertRecentPath, CommandNamesTheEntryOrNothing) {
  static char a[] = "C:\\INS\\A.JAV", b[] = "C:\\INS\\B.JAV";
  insert_recent_list = RecentList();
  insert_recent_list.capacity = 4;
  insert_recent_list.newest = 3;
  insert_recent_list.entries[3] = a;
  insert_recent_list.entries[0] = b;
  char buffer[260] = "";
  ASSERT_TRUE(insert_recent_path(0, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, a);
  ASSERT_TRUE(insert_recent_path(1, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, b);
  EXPECT_FALSE(insert_recent_path(2, buffer, sizeof buffer)) << "beyond the entries present";
  EXPECT_FALSE(insert_recent_path(5, buffer, sizeof buffer)) << "beyond the capacity";
  EXPECT_FALSE(insert_recent_path(-1, buffer, sizeof buffer));
  char small[8] = "";
  EXPECT_FALSE(insert_recent_path(0, small, sizeof small)) << "a path is never cut";
  insert_recent_list.capacity = 0;
  EXPECT_FALSE(insert_recent_path(0, buffer, sizeof buffer)) << "list off";
}

}  // namespace
}  // namespace zent
