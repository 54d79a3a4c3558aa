// The recent-file menus' item texts, the choice of a second instance, which runs record a
// pushed file, and which entry an Insert-list command names.
#include "app/recent_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/file_commands.h"
#include "app/frame_state.h"
#include "core/settings/settings.h"
#include "render/colors.h"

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
  // The ampersand before the number makes the digit the menu's access key, so ampersands in the
  // path must be doubled to show as text: A&&B.JAV comes out as A&&&&B.JAV. The base is taken off
  // only when the file lies directly in it; C:\WORK\SUB\B.JAV keeps its whole path against
  // C:\WORK.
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

// The list is a ring: reading starts at slot newest and goes upwards, wrapping at the capacity.
// With newest 2 and capacity 4 the slots are read as 2, 3, 0, which gives B, A, C; slot 1 is null
// and ends the walk. Emptying slot 3 then leaves only B, although slot 0 still holds C.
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
  // Slots 2 and 0 are still filled here, so it is the capacity alone that turns the list off.
  list.capacity = 0;
  EXPECT_TRUE(recent_menu_items(&list, "C:\\WORK").empty());
  RecentList empty;
  empty.capacity = 4;
  EXPECT_TRUE(recent_menu_items(&empty, "C:\\WORK").empty()) << "an empty list: no separator";
}

// The program's run as the recent lists see it: the global blocks, an Open list of four slots,
// and the settings and window state a case sets, all given back afterwards.
class RecentListsInARun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(allocate_global_blocks(), 1);
    saved_list_ = open_recent_list;
    // The old entries are not freed, because the saved copy still holds their pointers.
    open_recent_list = RecentList();
    open_recent_list.capacity = 4;
    saved_shown_ = window_shown;
    saved_separate_ = file_in_separate_window;
  }
  void TearDown() override {
    // This must come before the saved list is put back: it releases what the test pushed, while in
    // the other order it would free the program's own entries and leave the restored list empty.
    free_recent_list(&open_recent_list);
    open_recent_list = saved_list_;
    window_shown = saved_shown_;
    file_in_separate_window = saved_separate_;
    free_global_blocks();
  }
  RecentList saved_list_;
  std::uint16_t saved_shown_ = 0;
  bool saved_separate_ = false;
};

// A chosen entry takes the File commands' decision, with the keys held at the command.
TEST_F(RecentListsInARun, SecondInstanceForCtrlOrTheSeparateWindowSettingOnAShownDocument) {
  struct Case {
    std::uint16_t held;
    bool setting;
    bool empty;
    bool separate;
  };
  // Ctrl decides alone, even with Shift held or an empty document. Without Ctrl the setting counts
  // only if the document is not empty and Shift is up: {0, true, true} stays in this instance
  // because there is nothing to keep, and {HELD_SHIFT, true, false} because Shift overrides the
  // setting.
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
  for (const Case& c : cases) {
    file_in_separate_window = c.setting;
    // An untitled document without content is empty until it is changed.
    app_state->document_modified = c.empty ? 0 : 1;
    EXPECT_EQ(wants_separate_instance(c.held), c.separate)
        << "keys " << c.held << " setting " << c.setting << " empty " << c.empty;
  }
}

// The push the frame's documents make: a run that nobody sees leaves the list as it was;
// any run someone sees (or saw) records the file.
TEST_F(RecentListsInARun, PushesOfAnUnattendedRunNobodySeesAreDropped) {
  struct Case {
    const char* what;
    void (*make_run)(AppState&);
    bool frame_visible;
    std::uint16_t diagram_shown;
    bool pushed;
  };
  // A push is dropped only when two things meet: the run is a batch or embedded one, and neither
  // the frame nor the diagram window has been shown. The second row has no window either but is an
  // ordinary run, so it records; the last row is embedded, but diagram_shown 1 is enough to
  // record.
  const Case cases[] = {
      {"an ordinary run", [](AppState&) {}, true, 1, true},
      {"an ordinary run before its frame shows", [](AppState&) {}, false, 0, true},
      {"a hidden batch save", [](AppState& s) { s.batch_save = 1; }, false, 0, false},
      {"a hidden batch export", [](AppState& s) { s.batch_export = 1; }, false, 0, false},
      {"a hidden batch print", [](AppState& s) { s.batch_print = 1; }, false, 0, false},
      {"a hidden embedded start", [](AppState& s) { s.embedded_start = 1; }, false, 0, false},
      {"a read-only start with its frame shown", [](AppState& s) { s.read_only_start = 1; },
       true, 0, true},
      {"a start at a line with its frame shown", [](AppState& s) { s.start_line = 10; }, true,
       0, true},
      {"an embedded start whose diagram window was shown",
       [](AppState& s) { s.embedded_start = 1; }, false, 1, true},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty list, so a count of 1 can only come from its own push. The
    // capacity of four from SetUp has to outlast this call, or no later case could record
    // anything.
    free_recent_list(&open_recent_list);
    *app_state = AppState();
    c.make_run(*app_state);
    window_shown = c.diagram_shown;
    // A true result means the lists stay as they are, hence the negation against pushed.
    EXPECT_EQ(recent_lists_kept(c.frame_visible), !c.pushed) << c.what;
    EXPECT_EQ(push_recent_entry(RECENT_OPEN, "C:\\WORK\\A.JAV", c.frame_visible),
              c.pushed ? 1 : 0)
        << c.what;
    EXPECT_EQ(recent_entry_count(&open_recent_list), c.pushed ? 1 : 0) << c.what;
    if (c.pushed) {
      // Entries are numbered from 1 here, like the menu items, while insert_recent_path below
      // counts from 0.
      EXPECT_STREQ(recent_entry(&open_recent_list, 1), "C:\\WORK\\A.JAV") << c.what;
    }
  }
}

class InsertRecentPath : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = insert_recent_list; }
  // Nothing is freed, since the test fills the slots with static arrays that the list does not
  // own.
  void TearDown() override { insert_recent_list = saved_; }
  RecentList saved_;
};

TEST_F(InsertRecentPath, CommandNamesTheEntryOrNothing) {
  static char a[] = "C:\\INS\\A.JAV", b[] = "C:\\INS\\B.JAV";
  insert_recent_list = RecentList();
  insert_recent_list.capacity = 4;
  // Starting at the last slot makes the second entry wrap: command 0 reads slot 3, command 1 reads
  // slot (3 + 1) % 4 = 0, and command 2 meets the empty slot 1.
  insert_recent_list.newest = 3;
  insert_recent_list.entries[3] = a;
  insert_recent_list.entries[0] = b;
  char buffer[260] = "";
  ASSERT_TRUE(insert_recent_path(0, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, a);
  ASSERT_TRUE(insert_recent_path(1, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, b);
  EXPECT_FALSE(insert_recent_path(2, buffer, sizeof buffer)) << "beyond the entries present";
  // The index has to be checked before it is wrapped: (3 + 5) % 4 is 0, which would wrongly name
  // B.
  EXPECT_FALSE(insert_recent_path(5, buffer, sizeof buffer)) << "beyond the capacity";
  EXPECT_FALSE(insert_recent_path(-1, buffer, sizeof buffer));
  char small[8] = "";
  // The path has 12 characters and needs 13 bytes with its terminator, so 8 bytes give a refusal
  // instead of a shortened name that could point to another file.
  EXPECT_FALSE(insert_recent_path(0, small, sizeof small)) << "a path is never cut";
  insert_recent_list.capacity = 0;
  EXPECT_FALSE(insert_recent_path(0, buffer, sizeof buffer)) << "list off";
}

}  // namespace
}  // namespace zent
