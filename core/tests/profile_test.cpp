// Settings-file access: the profile semantics and the readers and writers by string id.
// The same cases run natively and under Wine against the system's profile functions.
#include "core/platform/profile.h"

#include "core/tests/profile_support.h"
#include "core/platform/texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zent {
namespace {

using testing_support::TempSettingsDir;

// Checks how settings files are read and written, first by literal names through the profile_
// functions, then by text ids through the readers and writers built for them. The fixture gives
// each test its own temporary directory; a test puts raw bytes or single keys into a file there
// and reads them back, often through `get`. Many by-id tests reuse the key Repeat, so one case
// overwrites the last. The final test needs no file and derives a file name from a module path.
constexpr unsigned S = IDS_SECTION_SETTINGS;
constexpr unsigned kNoText = 65000;  // an id without a text

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if !defined(_WIN32)
    // Bare file names are looked up in this directory, so outside Windows they land in the
    // temporary one; on Windows the system's own directory applies.
    set_profile_directory(dir.dir());
#endif
  }
  void TearDown() override {
#if !defined(_WIN32)
    // `dir` is deleted after TearDown, so the setting must not go on pointing at it.
    set_profile_directory(".");
#endif
  }

  std::string get(const std::string& file, const char* section, const char* key,
                  const char* def = "", int size = 256) {
    // Filled with 'x' so that the zero found by strlen was written by the call. The returned count
    // excludes that zero, also when the value was cut.
    std::vector<char> buf(static_cast<size_t>(size) + 1, 'x');
    int n = profile_get_string(section, key, def, buf.data(), size, file.c_str());
    EXPECT_EQ(n, static_cast<int>(std::strlen(buf.data()))) << section << "/" << key;
    return buf.data();
  }

  TempSettingsDir dir;
};

TEST_F(ProfileTest, ReadsValuesWithTheSystemsRules) {
  const std::string file = dir.fresh_path();
  dir.write(file,
            "; a comment before any section\r\n"
            "[Settings]\r\n"
            "Alpha=one\r\n"
            "  Beta  =   two words   \r\n"
            "Quoted=\" padded \"\r\n"
            "Single='x'\r\n"
            "Lonely=\"\r\n"
            "Empty=\r\n"
            "Dup=first\r\n"
            "Dup=second\r\n"
            "; Gamma=commented\r\n"
            "\r\n"
            "[Other]\n"
            "Alpha=other\n");
  // "d" is not a value in the file, so getting it back means the lookup found nothing. A null
  // default reads as an empty string.
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    const char* expected;
  } cases[] = {
      {"Settings", "Alpha", "d", "one"},
      {"SETTINGS", "alpha", "d", "one"},         // names without regard to case
      {"settings", "BETA", "d", "two words"},    // blanks around name and value go
      {"Settings", "Quoted", "d", " padded "},   // enclosing quotes go, the blanks stay
      {"Settings", "Single", "d", "x"},
      {"Settings", "Lonely", "d", "\""},         // one quote alone is kept
      {"Settings", "Empty", "d", ""},            // present but empty: not the default
      {"Settings", "Dup", "d", "first"},
      {"Settings", "Gamma", "dflt  ", "dflt"},   // default without its trailing blanks
      {"Other", "Alpha", "d", "other"},          // LF-only lines read as well
      {"Missing", "Alpha", "d", "d"},
      {"Settings", "Missing", nullptr, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(get(file, c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;
}

TEST_F(ProfileTest, CutsValuesToTheBuffer) {
  const std::string file = dir.fresh_path();
  dir.write(file, "[S]\r\nK=two words\r\n");
  // The size includes the terminating zero: 4 leaves room for "two" and 1 for no character at all.
  // A default is cut the same way.
  EXPECT_EQ(get(file, "S", "K", "", 4), "two");
  EXPECT_EQ(get(file, "S", "K", "", 1), "");
  EXPECT_EQ(get(file, "S", "Missing", "default", 4), "def");
}

TEST_F(ProfileTest, ReadsNumbers) {
  const std::string file = dir.fresh_path();
  dir.write(file,
            "[N]\r\nPlain=42\r\nNeg= -7\r\nPlus=+5\r\nJunk=abc\r\nLead=12abc\r\nEmpty=\r\n"
            "Quoted=\"17\"\r\n");
  // Digits are read up to the first other character, so "12abc" gives 12 and "abc" gives 0. The
  // default 9 is for a missing or empty value, not for a malformed one.
  struct Case {
    const char* key;
    int expected;
  } cases[] = {{"Plain", 42}, {"Neg", -7},   {"Plus", 5},    {"Junk", 0},
               {"Lead", 12},  {"Empty", 9},  {"Missing", 9}, {"Quoted", 17}};
  for (const Case& c : cases)
    EXPECT_EQ(profile_get_int("N", c.key, 9, file.c_str()), c.expected) << c.key;
}

TEST_F(ProfileTest, WritesKeysAndSectionsInPlace) {
  const std::string file = dir.fresh_path();
  dir.write(file, "[Settings]\r\n; note\r\nKeep=1\r\nChange=old\r\n\r\n[Tail]\r\nT=1\r\n");
  const char* f = file.c_str();
  EXPECT_TRUE(profile_put_string("SETTINGS", "change", "new", f));
  // Stored without quotes, the leading blanks are lost on reading; the quoted value below keeps
  // them.
  EXPECT_TRUE(profile_put_string("settings", "Added", "  lead", f));
  EXPECT_TRUE(profile_put_string("Settings", "Quoted", "'  lead'", f));
  EXPECT_TRUE(profile_put_string("New", "K", "v", f));
  // A null value deletes the key, and deleting one that is not there still succeeds; a null key
  // deletes the whole section.
  EXPECT_TRUE(profile_put_string("Settings", "Keep", nullptr, f));
  EXPECT_TRUE(profile_put_string("Settings", "NeverThere", nullptr, f));
  EXPECT_TRUE(profile_put_string("Tail", nullptr, nullptr, f));

  EXPECT_EQ(get(file, "Settings", "Change"), "new");
  EXPECT_EQ(get(file, "Settings", "Added"), "lead");
  EXPECT_EQ(get(file, "Settings", "Quoted"), "  lead");
  EXPECT_EQ(get(file, "New", "K"), "v");
  EXPECT_EQ(get(file, "Settings", "Keep", "gone"), "gone");
  EXPECT_EQ(get(file, "Tail", "T", "gone"), "gone");

  // One section of each name, the existing one kept with its spelling and its comment.
  const std::string content = TempSettingsDir::read(file);
  EXPECT_NE(content.find("[Settings]"), std::string::npos);
  EXPECT_EQ(content.find("[SETTINGS]"), std::string::npos);
  EXPECT_EQ(content.find("[settings]"), std::string::npos);
  EXPECT_NE(content.find("; note"), std::string::npos);
  EXPECT_EQ(content.find("[Tail]"), std::string::npos);
}

TEST_F(ProfileTest, CreatesTheFileAndFailsWhereItCannotBeWritten) {
  const std::string file = dir.path("created.ini");
  EXPECT_TRUE(profile_put_string("S", "K", "v", file.c_str()));
  EXPECT_TRUE(TempSettingsDir::exists(file));
  EXPECT_EQ(get(file, "S", "K"), "v");

  const std::string bad = dir.path("no-such-dir") + "/x.ini";
  EXPECT_FALSE(profile_put_string("S", "K", "v", bad.c_str()));
  EXPECT_FALSE(TempSettingsDir::exists(bad));
}

TEST_F(ProfileTest, BareNamesLiveInTheWindowsDirectoryAndEmptyMeansWinIni) {
  // The fixture's address gives a name unlikely to clash with a file already in the Windows
  // directory, where the file lies outside the temporary one and has to be removed by hand.
  const std::string bare = "zent-bare-" + std::to_string(reinterpret_cast<uintptr_t>(this) & 0xFFFFF) + ".ini";
  ASSERT_TRUE(profile_put_string("S", "K", "bare", bare.c_str()));
  const std::string full = profile_directory() + "/" + bare;
  EXPECT_TRUE(TempSettingsDir::exists(full)) << full;
  EXPECT_EQ(get(bare, "S", "K"), "bare");
  std::remove(full.c_str());

  const char* section = "ZentSettingsTest";
  // Written through a null file name and read through an empty one, so both must mean the same
  // file. The section is removed again because on Windows that is the real win.ini.
  ASSERT_TRUE(profile_put_string(section, "Key", "win", nullptr));
  EXPECT_EQ(get("", section, "Key"), "win");
  EXPECT_TRUE(profile_put_string(section, nullptr, nullptr, ""));
  EXPECT_EQ(get("", section, "Key", "gone"), "gone");
}

// Readers and writers by id, on the settings file of one case.
class ProfileByIdTest : public ProfileTest {
 protected:
  void set(const char* value) {
    ASSERT_TRUE(profile_put_string("Settings", "Repeat", value, file.c_str()) || !value);
  }
  std::string file = dir.path("byid.ini");
};

TEST_F(ProfileByIdTest, BooleansAndTheirWords) {
  // Quotes are removed before the comparison, which takes the whole value without regard to case.
  // Other text, such as "01" or "yes please", gives the default, as do an empty value and a
  // missing key.
  struct Case {
    const char* value;  // null: key missing
    int def;
    int expected;
  } cases[] = {
      {"yes", 0, 1},   {"YES", 0, 1},  {"True", 0, 1},     {"1", 0, 1},
      {"'yes'", 0, 1}, {"no", 1, 0},   {"FALSE", 1, 0},    {"0", 1, 0},
      {"", 1, 1},      {"", 0, 0},     {"maybe", 1, 1},    {"yes please", 0, 0},
      {"01", 1, 1},    {nullptr, 1, 1}, {nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    set(c.value);
    EXPECT_EQ(read_profile_bool(IDS_KEY_REPEAT, S, file.c_str(), c.def), c.expected)
        << (c.value ? c.value : "(missing)") << " default " << c.def;
    EXPECT_EQ(read_profile_bool_in(IDS_KEY_REPEAT, "settings", file.c_str(), c.def), c.expected);
  }
}

TEST_F(ProfileByIdTest, ThreeValuedAndTwoWordSettings) {
  // The default 7 is not the result of a known word, so it marks a value the reader does not know.
  // The 24-letter value begins with "OEM" but must not match by its start.
  struct Case {
    const char* value;
    int bool3, ansi_oem, dos_unix;
  } cases[] = {
      {"ask", 2, 7, 7},  {"ASK", 2, 7, 7},  {"yes", 1, 7, 7},  {"no", 0, 7, 7},
      {"oem", 7, 1, 7},  {"ANSI", 7, 0, 7}, {"unix", 7, 7, 1}, {"Dos", 7, 7, 0},
      {"", 7, 7, 7},     {"OEMOEMOEMOEMOEMOEMOEMOEM", 7, 7, 7},
  };
  for (const Case& c : cases) {
    set(c.value);
    const char* f = file.c_str();
    EXPECT_EQ(read_profile_bool3(IDS_KEY_REPEAT, S, f, IDS_WORD_ASK, 0, 0, 7), c.bool3) << c.value;
    EXPECT_EQ(read_profile_bool3_in(IDS_KEY_REPEAT, "Settings", f, IDS_WORD_ASK, 0, 0, 7), c.bool3);
    EXPECT_EQ(read_profile_ansi_oem(IDS_KEY_REPEAT, "Settings", f, 7), c.ansi_oem) << c.value;
    EXPECT_EQ(read_profile_dos_unix(IDS_KEY_REPEAT, "Settings", f, 7), c.dos_unix) << c.value;
  }
}

TEST_F(ProfileByIdTest, NumberLists) {
  set("5, 0,7 12x,,9 abc 4294967295 99999999999");
  // Zeros, empty items and words are left out, "12x" gives 12, and 99999999999 is held at the
  // 32-bit maximum, which makes six numbers. The two places left over take the default 0xABCD.
  std::uint32_t values[8];
  EXPECT_EQ(read_profile_long_list(S, IDS_KEY_REPEAT, values, 8, 0xABCD, file.c_str()), 6);
  const std::uint32_t expected[8] = {5, 7, 12, 9, 4294967295u, 4294967295u, 0xABCD, 0xABCD};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(values[i], expected[i]) << i;

  EXPECT_EQ(read_profile_long_list(S, IDS_KEY_REPEAT, values, 2, 0, file.c_str()), 2);
  EXPECT_EQ(values[1], 7u);

  const std::uint32_t written[3] = {1, 0, 4294967295u};
  ASSERT_TRUE(write_profile_long_list(S, IDS_KEY_REPEAT, written, 3, file.c_str()));
  EXPECT_EQ(get(file, "Settings", "Repeat"), "1,0,4294967295");
  // The written 0 is skipped on reading, so three numbers come back as two and the third place
  // takes the default 8.
  EXPECT_EQ(read_profile_long_list(S, IDS_KEY_REPEAT, values, 3, 8, file.c_str()), 2);
  EXPECT_EQ(values[0], 1u);
  EXPECT_EQ(values[1], 4294967295u);
  EXPECT_EQ(values[2], 8u);
}

TEST_F(ProfileByIdTest, WritersByIdRoundTrip) {
  const char* f = file.c_str();
  ASSERT_TRUE(write_profile_uint(S, IDS_KEY_INDENT, 65535, f));
  EXPECT_EQ(read_profile_int(S, IDS_KEY_INDENT, 3, f), 65535);
  ASSERT_TRUE(write_profile_value_id(S, IDS_KEY_REPEAT, IDS_WORD_YES, f));
  EXPECT_EQ(get(file, "Settings", "Repeat"), "yes");
  EXPECT_FALSE(write_profile_value_id(S, IDS_KEY_REPEAT, kNoText, f));
  EXPECT_EQ(get(file, "Settings", "Repeat"), "yes");
  ASSERT_TRUE(write_profile_string_keyname(S, "Keyword1", "'  padded'", f));
  char buf[32];
  // Without the quotes two blanks and "padded" remain, 8 characters; read as a number the same
  // text gives 0, not the default 4.
  EXPECT_EQ(read_profile_string_keyname(S, "keyword1", "", buf, sizeof buf, f), 8);
  EXPECT_STREQ(buf, "  padded");
  EXPECT_EQ(read_profile_int_keyname(S, "Keyword1", 4, f), 0);
  ASSERT_TRUE(write_profile_string(S, IDS_KEY_REPEAT, nullptr, f));
  EXPECT_EQ(read_profile_bool(IDS_KEY_REPEAT, S, f, 1), 1);
  // The key was not written to this file, so the text of the default id is copied: ".JAV", length
  // 4.
  EXPECT_EQ(read_profile_string_def_id(S, IDS_KEY_DEFAULT_EXTENSION, IDS_DEFAULT_EXTENSION, buf,
                                       sizeof buf, f),
            4);
  EXPECT_STREQ(buf, ".JAV");
}

TEST_F(ProfileByIdTest, NumberedListsEndAtTheFirstEmptyValue) {
  dir.write(file, "[Settings]\r\nItem1=a\r\nItem2=b\r\nItem3=\r\nItem4=d\r\n");
  std::vector<std::string> items;
  for (unsigned i = 1; i < 10; ++i) {
    char key[16], buf[16];
    std::snprintf(key, sizeof key, "Item%u", i);
    // An empty value has length 0, as a missing key would with this default, so Item3 ends the
    // loop and Item4 is not reached.
    if (!read_profile_string_keyname(S, key, "", buf, sizeof buf, file.c_str())) break;
    items.push_back(buf);
  }
  EXPECT_EQ(items, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ProfileByIdTest, NamesWithoutTextDoNothing) {
  dir.write(file, "[Settings]\r\nRepeat=yes\r\n");
  const std::string before = TempSettingsDir::read(file);
  const char* f = file.c_str();
  char buf[16] = "untouched";
  // A section or key id without a text gives 0 and leaves the buffer unwritten, so callers cannot
  // count on finding the default in it.
  EXPECT_EQ(read_profile_string(kNoText, IDS_KEY_REPEAT, "d", buf, sizeof buf, f), 0);
  EXPECT_EQ(read_profile_string(S, kNoText, "d", buf, sizeof buf, f), 0);
  EXPECT_STREQ(buf, "untouched");
  EXPECT_EQ(read_profile_int(kNoText, IDS_KEY_REPEAT, 5, f), 5);
  EXPECT_EQ(read_profile_bool(IDS_KEY_REPEAT, kNoText, f, 0), 0);
  EXPECT_EQ(read_profile_bool(kNoText, S, f, 0), 0);
  EXPECT_EQ(read_profile_ansi_oem(kNoText, "Settings", f, 4), 4);
  std::uint32_t v[2];
  // The list reader differs: it counts 0 but still fills the places with the default.
  EXPECT_EQ(read_profile_long_list(S, kNoText, v, 2, 3, f), 0);
  EXPECT_EQ(v[0], 3u);
  EXPECT_FALSE(write_profile_string(kNoText, IDS_KEY_REPEAT, "x", f));
  EXPECT_FALSE(write_profile_string(S, kNoText, "x", f));
  EXPECT_FALSE(write_profile_uint(S, kNoText, 1, f));
  EXPECT_EQ(TempSettingsDir::read(file), before);
}

TEST_F(ProfileByIdTest, ValuesKeepToOneLineAndTheSectionBufferEnds) {
  const char* f = file.c_str();
  // The value is cut at the line break; otherwise the rest would be read as a section and key of
  // their own.
  ASSERT_TRUE(write_profile_string(S, IDS_KEY_PROJECT, "a.prj\r\n[Evil]\r\nx=y", f));
  EXPECT_EQ(get(file, "Settings", "Project"), "a.prj");
  EXPECT_EQ(get(file, "Evil", "x", "none"), "none");
  // A key with '=' is refused, since it would read back as key "a".
  EXPECT_FALSE(write_profile_string_keyname(S, "a=b", "v", f));
  EXPECT_EQ(get(file, "Settings", "a", "none"), "none");

  ASSERT_TRUE(write_profile_string(S, IDS_KEY_PROJECT, "abcdef", f));
  char buf[5];
  std::memset(buf, 'x', sizeof buf);
  EXPECT_STREQ(read_profile_string_in(IDS_KEY_PROJECT, "Settings", f, buf, 4), "abc");
  EXPECT_EQ(buf[3], '\0');
  EXPECT_STREQ(read_profile_string_in(IDS_KEY_PROJECT, "", f, buf, 4), "");
}

TEST(SettingsFileName, IsTheProgramNameWithExtensionIni) {
  // The directory ends at the last backslash, slash or colon, and only a dot after it starts an
  // extension, so "C:\A.B\NODOT" keeps its whole name.
  struct Case {
    const char* module;
    const char* expected;
  } cases[] = {{"C:\\ZENT\\ZENT-CPP.EXE", "ZENT-CPP.INI"},
               {"D:PROG.EXE", "PROG.INI"},
               {"C:\\A.B\\NODOT", "NODOT.INI"},
               {"/opt/zent/zent", "zent.INI"}};
  for (const Case& c : cases) {
    char out[260];
    EXPECT_EQ(make_settings_file_name(c.module, out, sizeof out),
              static_cast<int>(std::strlen(c.expected)));
    EXPECT_STREQ(out, c.expected);
  }
  char small[6];
  // Six bytes hold five characters and the zero, so the cut takes the extension too.
  make_settings_file_name("C:\\LONGNAME.EXE", small, sizeof small);
  EXPECT_STREQ(small, "LONGN");
}

}  // namespace
}  // namespace zent
