// The recent-file ring over a real settings file: what a load finds, what a push does to the
// order, which menu command names which entry, and what a save leaves in the file.
#include "core/settings/recent_list.h"

#include "core/model/pool.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/tests/profile_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zent {
namespace {

using testing_support::TempSettingsDir;
using Names = std::vector<std::string>;

// The two ids are handed to load and save, while section() and key_value() spell the resulting
// names out as "OpenFile" and "OpenFileListLength"; both sides must agree, or the tests write keys
// that the list does not look for.
constexpr unsigned kOpenPrefix = IDS_KEY_OPEN_FILE;
constexpr unsigned kOpenLength = IDS_KEY_OPEN_FILE_LIST_LENGTH;

// The entries newest first, as the menu shows them.
Names entries_of(const RecentList& list) {
  Names names;
  // recent_entry counts from 1 and returns null at the first place without an entry, which ends
  // the loop, so no null reaches the string constructor.
  for (int n = 1; recent_entry(&list, n); ++n) names.push_back(recent_entry(&list, n));
  return names;
}

std::string key_value(const std::string& file, int i) {
  // The buffer is far larger than the longest path used here, so a value read back for comparison
  // is not cut short.
  char value[4096] = "";
  const std::string key = "OpenFile" + std::to_string(i);
  profile_get_string("RecentFileList", key.c_str(), "<none>", value, sizeof value, file.c_str());
  return value;
}

// The values of OpenFile1-9 as the file holds them; "<none>" for a missing key.
Names stored_keys(const std::string& file) {
  Names values;
  // All nine keys are read whatever length the list has, so leftovers behind a shortened list show
  // up in the comparison.
  for (int i = 1; i <= 9; ++i) values.push_back(key_value(file, i));
  return values;
}

// A name's position fixes its key number, and an empty text leaves a gap instead of moving the
// rest up: {"", "C:\\B.JAV"} writes only OpenFile2. `length_line` is either empty or a whole line
// with its own line end.
std::string section(const std::string& length_line, const Names& keys) {
  std::string s = "[RecentFileList]\r\n" + length_line;
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (!keys[i].empty()) s += "OpenFile" + std::to_string(i + 1) + "=" + keys[i] + "\r\n";
  return s;
}

// The fixture keeps one list for the whole test. load() makes no call to free it, so a test that
// loads repeatedly calls free_recent_list first, which therefore also has to accept a list that
// was never loaded or is already empty.
class RecentListTest : public ::testing::Test {
 protected:
  void TearDown() override { free_recent_list(&list); }

  // A list loaded from a file with `length_line` and the keys (an empty text: no key).
  int load(const std::string& length_line, const Names& keys) {
    // The path stays in `file`, so a later save and key_value() work on the same file that the
    // list was loaded from.
    file = dir.fresh_path();
    dir.write(file, section(length_line, keys));
    return load_recent_list(kOpenPrefix, kOpenLength, &list, file.c_str());
  }

  TempSettingsDir dir;
  std::string file;
  RecentList list;
};

// 3 characters of drive, 252 of name and 4 of extension make 259, which with the terminating null
// fills a 260-byte path buffer; the next constant is one character too long.
const std::string kLong259 = "C:\\" + std::string(252, 'D') + ".JAV";  // 259 characters
const std::string kLong260 = "C:\\" + std::string(253, 'D') + ".JAV";  // 260 characters

TEST_F(RecentListTest, LoadFindsTheCapacityAndTheEntriesOfTheFile) {
  struct Case {
    const char* what;
    std::string length_line;
    Names keys;
    int loaded;
    int capacity;
    Names entries;
  };
  // There are ten names here: the tenth is written as OpenFile10, so the case with length 12 shows
  // that nothing past the ninth key is taken.
  const Names nine = {"C:\\1.JAV", "C:\\2.JAV", "C:\\3.JAV", "C:\\4.JAV", "C:\\5.JAV",
                      "C:\\6.JAV", "C:\\7.JAV", "C:\\8.JAV", "C:\\9.JAV", "C:\\10.JAV"};
  // Skipped keys leave no hole in the list: with key 1 missing or too long, the next usable key
  // becomes entry 1. A length of 0 or less gives capacity 0 and the result 0, even though the file
  // has a key.
  const Case cases[] = {
      {"no length: four slots", "", {"C:\\A.JAV", "C:\\B.JAV"}, 1, 4, {"C:\\A.JAV", "C:\\B.JAV"}},
      {"length 0: switched off", "OpenFileListLength=0\r\n", {"C:\\A.JAV"}, 0, 0, {}},
      {"negative length: switched off", "OpenFileListLength=-3\r\n", {"C:\\A.JAV"}, 0, 0, {}},
      {"length 12: nine slots", "OpenFileListLength=12\r\n", nine, 1, 9,
       Names(nine.begin(), nine.begin() + 9)},
      {"length 2 reads two keys only", "OpenFileListLength=2\r\n", {"C:\\A", "C:\\B", "C:\\C"},
       1, 2, {"C:\\A", "C:\\B"}},
      {"key 1 empty, key 2 set: one entry", "", {"", "C:\\B.JAV"}, 1, 4, {"C:\\B.JAV"}},
      {"an entry too long for a path is skipped", "",
       {kLong260, kLong259, "C:\\C.JAV"}, 1, 4, {kLong259, "C:\\C.JAV"}},
  };
  for (const Case& c : cases) {
    free_recent_list(&list);
    EXPECT_EQ(load(c.length_line, c.keys), c.loaded) << c.what;
    EXPECT_EQ(list.capacity, c.capacity) << c.what;
    EXPECT_EQ(list.newest, 0) << c.what;
    EXPECT_EQ(entries_of(list), c.entries) << c.what;
    // number_read counts the entries kept, not the keys present: three keys of which one is too
    // long give 2.
    EXPECT_EQ(list.number_read, static_cast<int>(c.entries.size())) << c.what;
  }
}

TEST_F(RecentListTest, SaveWritesNewestFirstAndDeletesTheRest) {
  struct Case {
    const char* what;
    std::string length_line;
    Names keys;
    Names pushes;
    Names stored;  // OpenFile1-9 after the save
  };
  const std::string none = "<none>";
  // In the last case only keys 1 and 2 are loaded. Pushing C:\N drops C:\2, and the save must
  // still delete keys 3 and 4, which the list never held.
  const Case cases[] = {
      {"switched off: all nine keys go", "OpenFileListLength=0\r\n",
       {"C:\\1", "C:\\2", "C:\\3", "C:\\4", "C:\\5", "C:\\6", "C:\\7", "C:\\8", "C:\\9"},
       {"C:\\X.JAV"},
       {none, none, none, none, none, none, none, none, none}},
      {"key 1 empty, key 2 set: written back under key 1", "", {"", "C:\\B.JAV"}, {},
       {"C:\\B.JAV", none, none, none, none, none, none, none, none}},
      {"three pushes onto an empty list", "", {}, {"C:\\A.JAV", "C:\\B.JAV", "C:\\C.JAV"},
       {"C:\\C.JAV", "C:\\B.JAV", "C:\\A.JAV", none, none, none, none, none, none}},
      {"keys behind a shortened list are deleted", "OpenFileListLength=2\r\n",
       {"C:\\1", "C:\\2", "C:\\3", "C:\\4"}, {"C:\\N"},
       {"C:\\N", "C:\\1", none, none, none, none, none, none, none}},
  };
  for (const Case& c : cases) {
    free_recent_list(&list);
    load(c.length_line, c.keys);
    for (const std::string& p : c.pushes) push_recent_path(&list, p.c_str(), false);
    // Saving reports 1 even for a switched-off list, where it only deletes keys.
    EXPECT_EQ(save_recent_list(kOpenPrefix, kOpenLength, &list, file.c_str()), 1) << c.what;
    EXPECT_EQ(stored_keys(file), c.stored) << c.what;
    // A save also empties the list, so it has to be loaded again before further use.
    for (char* entry : list.entries) EXPECT_EQ(entry, nullptr) << c.what;
  }
}

TEST_F(RecentListTest, PushMovesAndReplacesEntries) {
  struct Case {
    const char* what;
    Names start;   // newest first, loaded from the file
    std::string path;
    bool hidden_run;
    int result;
    Names after;
  };
  const Names four = {"C:\\A.JAV", "C:\\B.JAV", "C:\\C.JAV", "C:\\D.JAV"};
  // A match keeps the stored spelling: pushing c:\work\b.jav moves C:\WORK\B.JAV to the front
  // unchanged. The result is 1 even if the entry was already first, and 0 when the push is
  // refused, which leaves the order as it was.
  const Case cases[] = {
      {"third becomes first", {"C:\\A.JAV", "C:\\B.JAV", "C:\\C.JAV"}, "C:\\C.JAV", false, 1,
       {"C:\\C.JAV", "C:\\A.JAV", "C:\\B.JAV"}},
      {"first stays first", {"C:\\A.JAV", "C:\\B.JAV"}, "C:\\A.JAV", false, 1,
       {"C:\\A.JAV", "C:\\B.JAV"}},
      {"a fifth file replaces the oldest", four, "C:\\E.JAV", false, 1,
       {"C:\\E.JAV", "C:\\A.JAV", "C:\\B.JAV", "C:\\C.JAV"}},
      {"a name differing only in case is the same entry", {"C:\\A.JAV", "C:\\WORK\\B.JAV"},
       "c:\\work\\b.jav", false, 1, {"C:\\WORK\\B.JAV", "C:\\A.JAV"}},
      {"nothing changes in a hidden batch run", {"C:\\A.JAV"}, "C:\\B.JAV", true, 0,
       {"C:\\A.JAV"}},
      {"a name through \\..\\ is the entry it leads to", {"C:\\A.JAV", "C:\\B.JAV"},
       "C:\\WORK\\..\\B.JAV", false, 1, {"C:\\B.JAV", "C:\\A.JAV"}},
      {"forward slashes name the same entry", {"C:\\A.JAV", "C:\\WORK\\B.JAV"},
       "C:/work/B.JAV", false, 1, {"C:\\WORK\\B.JAV", "C:\\A.JAV"}},
      {"a new name is kept in the system's spelling", {"C:\\A.JAV"}, "C:/WORK/./N.JAV", false,
       1, {"C:\\WORK\\N.JAV", "C:\\A.JAV"}},
      {"a share's name through \\..\\", {"\\\\SERVER\\SHARE\\A.JAV", "C:\\B.JAV"},
       "\\\\SERVER\\SHARE\\SUB\\..\\A.JAV", false, 1,
       {"\\\\SERVER\\SHARE\\A.JAV", "C:\\B.JAV"}},
      {"an empty path is no entry", {"C:\\A.JAV"}, "", false, 0, {"C:\\A.JAV"}},
      {"259 characters fit", {"C:\\A.JAV"}, kLong259, false, 1, {kLong259, "C:\\A.JAV"}},
      {"260 characters do not fit", {"C:\\A.JAV"}, kLong260, false, 0, {"C:\\A.JAV"}},
  };
  for (const Case& c : cases) {
    free_recent_list(&list);
    // Without a length line the capacity is 4, so `four` fills the list and a fifth name pushes
    // out C:\D.JAV.
    load("", c.start);
    EXPECT_EQ(push_recent_path(&list, c.path.c_str(), c.hidden_run), c.result) << c.what;
    EXPECT_EQ(entries_of(list), c.after) << c.what;
  }
}

TEST_F(RecentListTest, ManyPushesKeepTheRingInOrder) {
  // Around the ring more than once, moving entries from every place to the front.
  load("OpenFileListLength=3\r\n", {});
  // Each step is the path pushed and the list expected afterwards, joined by spaces. The fourth
  // push moves A from last place to first in a full ring; the fifth, D, drops B, then the oldest.
  const char* steps[][2] = {
      {"C:\\A", "C:\\A"},           {"C:\\B", "C:\\B C:\\A"},
      {"C:\\C", "C:\\C C:\\B C:\\A"}, {"C:\\A", "C:\\A C:\\C C:\\B"},
      {"C:\\D", "C:\\D C:\\A C:\\C"}, {"C:\\C", "C:\\C C:\\D C:\\A"},
      {"C:\\D", "C:\\D C:\\C C:\\A"}, {"C:\\E", "C:\\E C:\\D C:\\C"},
      {"C:\\F", "C:\\F C:\\E C:\\D"}, {"C:\\D", "C:\\D C:\\F C:\\E"},
  };
  for (const auto& step : steps) {
    push_recent_path(&list, step[0], false);
    std::string shown;
    for (const std::string& e : entries_of(list)) shown += (shown.empty() ? "" : " ") + e;
    EXPECT_EQ(shown, step[1]) << "after " << step[0];
  }
  // By now the newest entry has moved around the ring, yet key 1 must get the newest one and not
  // whatever lies in slot 0.
  EXPECT_EQ(save_recent_list(kOpenPrefix, kOpenLength, &list, file.c_str()), 1);
  EXPECT_EQ(key_value(file, 1), "C:\\D");
  EXPECT_EQ(key_value(file, 2), "C:\\F");
  EXPECT_EQ(key_value(file, 3), "C:\\E");
  EXPECT_EQ(key_value(file, 4), "<none>");
}

TEST_F(RecentListTest, RelativeNameIsCompletedToAFullPath) {
  load("", {});
  // This must be an ASSERT: without an entry, the next line would build a string from null.
  ASSERT_EQ(push_recent_path(&list, "REL.JAV", false), 1);
  const std::string entry = recent_entry(&list, 1);
  EXPECT_NE(entry, "REL.JAV");
  // The size is checked first because the subtractions below are unsigned and would wrap around
  // for a shorter text.
  ASSERT_GT(entry.size(), 8u);
  EXPECT_EQ(entry.substr(entry.size() - 7), "REL.JAV");
  // "REL.JAV" has 7 characters, so the eighth from the end is the separator before it.
  const char separator = entry[entry.size() - 8];
  EXPECT_TRUE(separator == '\\' || separator == '/') << entry;
  // Pushed again under the same relative name: still one entry.
  push_recent_path(&list, "REL.JAV", false);
  // One entry shows that the name is completed before it is compared; the bare relative name would
  // not match the stored full path.
  EXPECT_EQ(recent_entry_count(&list), 1);
}

TEST_F(RecentListTest, CommandsBeyondTheEntriesNameNothing) {
  struct Case {
    const char* what;
    std::string length_line;
    Names keys;
    unsigned command;
    const char* entry;  // null: the command does nothing
  };
  const Names three = {"C:\\A.JAV", "C:\\B.JAV", "C:\\C.JAV"};
  // The entry number is the command minus 8300 plus 1, so 8302 names the third. 8308 lies within a
  // capacity of nine but beyond the three entries, and 8309 is outside both.
  const Case cases[] = {
      {"first item", "", three, 8300, "C:\\A.JAV"},
      {"third item", "", three, 8302, "C:\\C.JAV"},
      {"fourth slot is empty", "", three, 8303, nullptr},
      {"beyond the capacity", "", three, 8305, nullptr},
      {"last command of the range", "OpenFileListLength=9\r\n", three, 8308, nullptr},
      {"below the range", "", three, 8299, nullptr},
      {"beyond the range", "OpenFileListLength=9\r\n", three, 8309, nullptr},
      {"list switched off", "OpenFileListLength=0\r\n", three, 8300, nullptr},
  };
  for (const Case& c : cases) {
    free_recent_list(&list);
    load(c.length_line, c.keys);
    const char* entry = recent_command_entry(&list, c.command, 8300);
    if (c.entry)
      EXPECT_STREQ(entry, c.entry) << c.what;
    else
      EXPECT_EQ(entry, nullptr) << c.what;
  }
  // After pushes the newest slot is no longer 0: commands follow the ring, not the slots.
  free_recent_list(&list);
  load("", three);
  push_recent_path(&list, "C:\\D.JAV", false);
  push_recent_path(&list, "C:\\E.JAV", false);
  // The two pushes turn A, B, C into E, D, A, B, as C is dropped from the four places. So 8303
  // names B, and 8304 would be a fifth entry.
  EXPECT_STREQ(recent_command_entry(&list, 8300, 8300), "C:\\E.JAV");
  EXPECT_STREQ(recent_command_entry(&list, 8303, 8300), "C:\\B.JAV");
  EXPECT_EQ(recent_command_entry(&list, 8304, 8300), nullptr);
}

TEST_F(RecentListTest, FindIgnoresCaseAndAnOutOfMemoryPushChangesNothing) {
  load("", {"C:\\A.JAV", "C:\\WORK\\B.JAV"});
  // The result is an index from 0, or -1 for no match, unlike recent_entry, which counts from 1.
  // The whole name must match: "B.JA" does not find "B.JAV".
  EXPECT_EQ(find_recent_file(&list, "c:\\a.jav"), 0);
  EXPECT_EQ(find_recent_file(&list, "C:\\work\\B.jav"), 1);
  EXPECT_EQ(find_recent_file(&list, "C:\\WORK\\B.JA"), -1);
  EXPECT_EQ(find_recent_file(&list, nullptr), -1);

  set_out_of_memory();
  // EXPECT lets the test go on after a mismatch, so the simulated shortage is always cleared again
  // on the next line.
  EXPECT_EQ(push_recent_path(&list, "C:\\NEW.JAV", false), 0);
  clear_out_of_memory();
  EXPECT_EQ(entries_of(list), (Names{"C:\\A.JAV", "C:\\WORK\\B.JAV"}));
  // The result is 9 although only two entries are held, so it is not the number of entries freed.
  EXPECT_EQ(free_recent_list(&list), 9);
}

}  // namespace
}  // namespace zent
