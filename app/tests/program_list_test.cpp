// The program list read from and written to real settings files, its sort and lookups, the
// Execute menu texts and the text rules (PIF names, trimming, '&', command lines).
#include "app/program_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/profile.h"

namespace zent {
namespace {

namespace fs = std::filesystem;

// A folder of its own per case, with a copy of the fixture settings file in it.
class ProgramListFile : public ::testing::Test {
 protected:
  // Each case works on its own copy of the fixture, so it can rewrite the file without changing
  // the fixture or disturbing another run. The blanks in the folder name also put a path with
  // spaces through the profile functions.
  void SetUp() override {
    std::random_device rd;
    std::ostringstream name;
    name << "zent programs " << std::hex << rd() << "-"
         << (std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFFFF);
    dir_ = fs::temp_directory_path() / name.str();
    fs::create_directories(dir_);
    file_ = (dir_ / "ZENT-CPP.INI").string();
    fs::copy_file(fs::path(ZENT_TEST_DATA_DIR) / "programs" / "programs.ini", file_);
  }
  void TearDown() override {
    // The loaded list is global and would otherwise carry over into the next case.
    release_program_list();
    // With an error code remove_all reports a failure instead of throwing, so a file that cannot
    // be deleted does not fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Replaces the whole settings file. Binary mode keeps the line ends as given, and the stream
  // closes on return, so a load right after it sees the full content.
  void write(const std::string& content) {
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    out << content;
  }
  std::string value(const std::string& section, const std::string& key) {
    char buffer[2048];
    // The default "(missing)" tells an absent key from one that is present with an empty value.
    profile_get_string(section.c_str(), key.c_str(), "(missing)", buffer, sizeof buffer,
                       file_.c_str());
    return buffer;
  }
  // The keys of a section in file order.
  std::vector<std::string> keys_of(const std::string& section) {
    // Reads the file directly, because looking up single keys would show neither their order nor
    // keys that nobody expected.
    std::ifstream in(file_, std::ios::binary);
    std::vector<std::string> keys;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] == '[') {
        // The header must match in full, case included. A section that is absent gives the same
        // empty result as one without keys.
        inside = line == "[" + section + "]";
        continue;
      }
      const auto equals = line.find('=');
      if (inside && equals != std::string::npos) keys.push_back(line.substr(0, equals));
    }
    return keys;
  }
  // Takes the name without '&'. The reference points into the global list, so it must not be used
  // after the next load or release.
  const ProgramEntry& entry(const char* name) {
    const int i = find_program_by_name(name, *program_list);
    EXPECT_LT(i, MAX_PROGRAMS) << name;
    // A failed lookup returns MAX_PROGRAMS, which is one past the last slot. The expectation above
    // records the failure, and entry 0 stands in so that the test can go on; this needs a loaded
    // list with at least one program.
    return *program_list->entries[i < MAX_PROGRAMS ? i : 0];
  }

  fs::path dir_;
  std::string file_;
};

TEST_F(ProgramListFile, LoadReadsEverySectionSortedByNameWithoutAmpersand) {
  ASSERT_EQ(load_program_list(nullptr, file_.c_str()), 1);
  ASSERT_NE(program_list, nullptr);
  ASSERT_EQ(program_list->count, 4);
  // Sorted without regard to '&' and case.
  EXPECT_STREQ(program_list->entries[0]->name, "Browser");
  // Compared as "CC", so it comes after "Browser" and before "lint"; with the '&' counted it would
  // stand first.
  EXPECT_STREQ(program_list->entries[1]->name, "&CC");
  EXPECT_STREQ(program_list->entries[2]->name, "lint");
  EXPECT_STREQ(program_list->entries[3]->name, "Old tool");
  EXPECT_STREQ(program_list->result_file, "C:\\WORK\\LAST.LST");
  EXPECT_EQ(program_list->pattern_matching, 1);

  const ProgramEntry& cc = entry("CC");
  EXPECT_EQ(cc.program_type, PROGRAM_DOS);
  EXPECT_STREQ(cc.command_line, "\"C:\\TOOLS\\CC.EXE\" -c \"%FILE%\"");
  EXPECT_STREQ(cc.working_directory, "%OPENPATH%");
  EXPECT_EQ(cc.save_file, 1);
  EXPECT_EQ(cc.stdout_redirection, 1);
  EXPECT_EQ(cc.stderr_redirection, 0);
  EXPECT_STREQ(cc.stdout_target, "%TEMP%");
  EXPECT_STREQ(cc.result_file, "%STDOUT%");
  EXPECT_EQ(cc.show_result_file, 1);
  // One redirection is enough: only stdout is on here.
  EXPECT_TRUE(cc.uses_redirection());
  // Pattern pairs up to the first missing number; the extension pairs up to the first value
  // that is not "a,b".
  ASSERT_EQ(cc.patterns.size(), 2u);
  EXPECT_EQ(cc.patterns[0].parse, "%f(%l): error");
  EXPECT_EQ(cc.patterns[0].out, "%f:%l");
  EXPECT_EQ(cc.patterns[1].parse, "%f:%l: warning");
  EXPECT_EQ(cc.patterns[1].out, "");
  ASSERT_EQ(cc.extensions.size(), 1u);
  EXPECT_EQ(cc.extensions[0].first, "c");
  EXPECT_EQ(cc.extensions[0].second, "obj");

  // "windows" in lower case is a Windows program; "Win" is not.
  const ProgramEntry& lint = entry("lint");
  EXPECT_EQ(lint.program_type, PROGRAM_WINDOWS);
  EXPECT_EQ(lint.run_minimized, 1);
  EXPECT_EQ(lint.termination_message, 1);
  const ProgramEntry& browser = entry("Browser");
  EXPECT_EQ(browser.program_type, PROGRAM_DOS);
  EXPECT_EQ(browser.show_file, 1);
  EXPECT_STREQ(browser.show_file_name, "C:\\WORK\\OUT.TXT");
  EXPECT_EQ(browser.result_is_ansi, 1);
  EXPECT_EQ(browser.dont_show_result_if_empty, 1);
  EXPECT_EQ(browser.export_file, 1);

  // A program without a section: every flag off, SaveFile too (unlike a new program).
  const ProgramEntry& old = entry("Old tool");
  EXPECT_EQ(old.save_file, 0);
  EXPECT_STREQ(old.redirection_program, "");
  ProgramEntry fresh;
  init_program_entry(fresh);
  EXPECT_EQ(fresh.save_file, 1);
  EXPECT_EQ(fresh.program_type, PROGRAM_DOS);
  EXPECT_STREQ(fresh.redirection_program, "ZENT-RE");
  // The flags are 0 or 1, so a sum of 0 means each of the three is off.
  EXPECT_EQ(fresh.export_file + fresh.stdout_redirection + fresh.show_file, 0);
}

TEST_F(ProgramListFile, ReadsAtMost32ProgramsAndCutsLongValues) {
  std::string ini = "[Programs]\n";
  // Writes one program more than the list holds. The names P101 to P133 have equal length, so
  // sorting by text keeps their number order, and P133 is the one left out.
  for (int n = 1; n <= 33; ++n) ini += "Program" + std::to_string(n) + "=P" + std::to_string(100 + n) + "\n";
  const std::string long_name(40, 'N');
  const std::string long_value(2000, 'x');
  ini += "[Program-P101]\nCommandLine=" + long_value + "\nWorkingDirectory=" + long_value +
         "\nParsePattern1=" + long_value + "\n";
  write(ini);
  ASSERT_EQ(load_program_list(nullptr, file_.c_str()), 1);
  EXPECT_EQ(program_list->count, 32);
  EXPECT_EQ(find_program_by_name("P133", *program_list), MAX_PROGRAMS);
  EXPECT_LT(find_program_by_name("P132", *program_list), MAX_PROGRAMS);
  const ProgramEntry& first = entry("P101");
  // Each field has its own limit: of the 2000 characters 128 stay in the command line, 259 in the
  // working directory and 1023 in a pattern.
  EXPECT_EQ(std::string(first.command_line), std::string(128, 'x'));
  EXPECT_EQ(std::string(first.working_directory), std::string(259, 'x'));
  ASSERT_EQ(first.patterns.size(), 1u);
  EXPECT_EQ(first.patterns[0].parse, std::string(1023, 'x'));

  // A name is cut to 31 characters; the list stops at the first empty Program<n>.
  write("[Programs]\nProgram1=" + long_name + "\nProgram2=\nProgram3=Never\n");
  ASSERT_EQ(load_program_list(nullptr, file_.c_str()), 1);
  // The second load replaces the 32 programs of the first. Program2 is empty and ends the reading,
  // so Program3 is not reached.
  ASSERT_EQ(program_list->count, 1);
  EXPECT_EQ(std::string(program_list->entries[0]->name), std::string(31, 'N'));
}

// Writes an unchanged list back over its own file, then looks at the raw keys and at a second
// load.
TEST_F(ProgramListFile, WriteKeepsHandWrittenKeysOfAProgramWithAmpersand) {
  ASSERT_EQ(load_program_list(nullptr, file_.c_str()), 1);
  ASSERT_EQ(write_program_list(file_.c_str()), 1);
  // The section of "&CC" is the same program: its hand-written keys stay.
  EXPECT_EQ(value("Program-&CC", "ParsePattern1"), "%f(%l): error");
  EXPECT_EQ(value("Program-&CC", "ExtensionExchange1"), "c,obj");
  // The written keys come in their order, ParsePattern and the others after them as they were.
  const std::vector<std::string> written = {
      "ProgramType", "CommandLine", "WorkingDirectory", "RunMinimized", "SaveFile", "ExportFile",
      "TerminationMessage", "RedirectionProgram", "StdInRedirection", "StdOutRedirection",
      "StdErrRedirection", "StdInRedirTarget", "StdOutRedirTarget", "StdErrRedirTarget",
      "ResultFile", "ShowResultFile", "ResultIsANSI", "ShowFile", "ShowFileName",
      "DontShowResultIfEmpty"};
  // This program had no section before, so its new one holds exactly the keys the writer puts
  // there, in the writer's order.
  EXPECT_EQ(keys_of("Program-Old tool"), written);
  // Flags that are off are written too, as "no". Here that matters on reading back, because the
  // program was loaded with SaveFile off while a new program starts with it on.
  EXPECT_EQ(value("Program-Old tool", "SaveFile"), "no");
  // The type is written from the loaded value, not copied from the old text: "windows" in the file
  // becomes "Windows".
  EXPECT_EQ(value("Program-lint", "ProgramType"), "Windows");
  EXPECT_EQ(value("Program-Browser", "ProgramType"), "DOS");
  EXPECT_EQ(value("Program-Browser", "ShowFile"), "yes");
  // Programs in list order.
  EXPECT_EQ(value("Programs", "Program1"), "Browser");
  EXPECT_EQ(value("Programs", "Program2"), "&CC");
  EXPECT_EQ(value("Programs", "Program4"), "Old tool");
  // Reading back gives the same list.
  release_program_list();
  // The list was released first, so the checks that follow see what the file holds and not what
  // was still in memory.
  ASSERT_EQ(load_program_list(nullptr, file_.c_str()), 1);
  EXPECT_EQ(program_list->count, 4);
  EXPECT_EQ(entry("CC").patterns.size(), 2u);
  // A command line in quotes from end to end comes back with its quotes.
  EXPECT_STREQ(entry("CC").command_line, "\"C:\\TOOLS\\CC.EXE\" -c \"%FILE%\"");
  EXPECT_EQ(entry("lint").program_type, PROGRAM_WINDOWS);
}

TEST_F(ProgramListFile, RenameAndRemovalDeleteTheOldSections) {
  ASSERT_EQ(load_program_list(nullptr, file_.c_str()), 1);
  // The reference is to the entry itself, not to its slot, so it stays good while the slots are
  // shifted and sorted below.
  ProgramEntry& cc = *program_list->entries[find_program_by_name("CC", *program_list)];
  // Without '&' the name changes from "CC" to "CC++", which makes it another program for the
  // writer; a change of '&' alone would not.
  std::strcpy(cc.name, "C&C++");
  // "lint" goes: the list closes up.
  const int lint = find_program_by_name("lint", *program_list);
  // The list owns its entries, so the entry is deleted before its slot is overwritten. "lint" is
  // at index 2 of 4: "Old tool" moves from 3 to 2, the count drops to 3 and slot 3 becomes null.
  delete program_list->entries[lint];
  for (int i = lint; i + 1 < program_list->count; ++i)
    program_list->entries[i] = program_list->entries[i + 1];
  program_list->entries[--program_list->count] = nullptr;
  // The rename may have changed the order, and the file numbers the programs in list order.
  sort_program_list(*program_list);

  ASSERT_EQ(write_program_list(file_.c_str()), 1);
  EXPECT_TRUE(keys_of("Program-&CC").empty());
  EXPECT_EQ(value("Program-&CC", "ParsePattern1"), "(missing)");
  EXPECT_TRUE(keys_of("Program-lint").empty());
  // The command line comes from the entry in memory, so it follows the program to its new section.
  EXPECT_EQ(value("Program-C&C++", "CommandLine"), "\"C:\\TOOLS\\CC.EXE\" -c \"%FILE%\"");
  // The renamed section holds only what is written.
  EXPECT_EQ(value("Program-C&C++", "ParsePattern1"), "(missing)");
  EXPECT_EQ(value("Programs", "Program1"), "Browser");
  EXPECT_EQ(value("Programs", "Program2"), "C&C++");
  EXPECT_EQ(value("Programs", "Program3"), "Old tool");
  // The leftover number has to go as well: the loader reads on until the first empty Program<n>,
  // so an old Program4 would bring a program back.
  EXPECT_EQ(value("Programs", "Program4"), "(missing)");
}

TEST(ProgramMenuText, NamesTheKeyOfEachPosition) {
  // Positions count from 0 and go in groups of ten: CTRL, CTRL+SHIFT, CTRL+ALT, then all three for
  // 30 and 31. The digit is the last one of index + 1, so index 19 gives 20 and thus CTRL+SHIFT+0.
  // The cases are the ends of each group.
  const struct {
    int index;
    const char* text;
  } cases[] = {
      {0, "&CC\tCTRL+1"},           {8, "&CC\tCTRL+9"},
      {9, "&CC\tCTRL+0"},           {10, "&CC\tCTRL+SHIFT+1"},
      {19, "&CC\tCTRL+SHIFT+0"},    {20, "&CC\tCTRL+ALT+1"},
      {29, "&CC\tCTRL+ALT+0"},      {30, "&CC\tCTRL+SHIFT+ALT+1"},
      {31, "&CC\tCTRL+SHIFT+ALT+2"},
  };
  for (const auto& c : cases) EXPECT_EQ(program_menu_text("&CC", c.index), c.text) << c.index;
}

TEST(PifName, AcceptsNamesThatCanBecomeAProgramFile) {
  // The last part must be a plain name without dot, blank or '/', so "C:\PIF\" and "C:" fail for
  // having none. A colon may stand only after a drive letter, and doubled backslashes are refused.
  // Text between two '%' is not examined, hence "%A.B%X" passes despite its dot, while an unclosed
  // '%' fails. An empty name is valid here; the settings dialog reports it with a message of its
  // own.
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"ZENT-RE", true},        {"C:ZENT-RE", true},     {"C:\\PIF\\ZENT-RE", true},
      {"%DIR%ZENT-RE", true},   {"%DIR%\\%NAME%", true}, {"", true},
      {"\\PIF\\ZENT-RE", true}, {"ZENT-RE.PIF", false},  {"MY PIF", false},
      {"\\\\SERVER\\X", false}, {"%DIR", false},         {"C:\\PIF\\", false},
      {"C:", false},            {":ZENT", false},        {"C:\\A:B", false},
      {"C:\\A\\\\B", false},    {"A/B", false},          {"%A.B%X", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_pif_name(c.name), c.valid) << c.name;
}

TEST(ProgramListOrder, SortsWithoutCaseAndFindsExactly) {
  ProgramList list;
  // Given out of order, with '&' at the front and inside and with mixed case. The sort compares
  // alpha, alpha2, bar, beta and zeta.
  for (const char* name : {"zeta", "&Beta", "alpha", "B&ar", "ALPHA2"}) {
    auto* e = new ProgramEntry();
    std::strcpy(e->name, name);
    list.entries[list.count++] = e;
  }
  sort_program_list(list);
  std::vector<std::string> order;
  for (int i = 0; i < list.count; ++i) order.push_back(list.entries[i]->name);
  EXPECT_EQ(order, (std::vector<std::string>{"alpha", "ALPHA2", "B&ar", "&Beta", "zeta"}));
  // Lookup ignores the '&' in the stored name but not case, unlike the sort. The name asked for is
  // taken as it is, so one given with '&' finds nothing.
  EXPECT_EQ(find_program_by_name("Beta", list), 3);
  EXPECT_EQ(find_program_by_name("beta", list), MAX_PROGRAMS);  // exact
  EXPECT_EQ(find_program_by_name("&Beta", list), MAX_PROGRAMS);  // given without '&'
  EXPECT_EQ(find_program_by_name("Bar", list), 2);

  // The deep copy owns its entries.
  ProgramList copy;
  // Gives the entry a pattern so that the copy has a nested list to duplicate, not just plain
  // fields.
  list.entries[0]->patterns.push_back({"p", "o"});
  ASSERT_TRUE(copy_program_list(list, copy));
  ASSERT_EQ(copy.count, 5);
  EXPECT_NE(copy.entries[0], list.entries[0]);
  // Changing the name and the pattern in the copy must leave the original alone; with shared
  // entries or patterns both checks below would fail.
  std::strcpy(copy.entries[0]->name, "changed");
  copy.entries[0]->patterns[0].parse = "q";
  EXPECT_STREQ(list.entries[0]->name, "alpha");
  EXPECT_EQ(list.entries[0]->patterns[0].parse, "p");
  free_program_list_copy(copy);
  EXPECT_EQ(copy.count, 0);
  // Both lists own separate entries, so each is freed once.
  free_program_list_copy(list);
}

TEST(ProgramTexts, TrimAndAmpersandsAndCommandLines) {
  // Trimming works in place and returns 1 when text is left, 0 when nothing is. Blanks and tabs go
  // at both ends, while the blank inside "cc x" stays.
  const struct {
    const char* in;
    const char* out;
    int result;
  } trims[] = {{"  cc  ", "cc", 1}, {"\tcc x\t", "cc x", 1}, {"   ", "", 0}, {"", "", 0}, {"a", "a", 1}};
  for (const auto& t : trims) {
    char buffer[32];
    std::strcpy(buffer, t.in);
    EXPECT_EQ(trim_blanks(buffer), t.result) << t.in;
    EXPECT_STREQ(buffer, t.out) << t.in;
  }

  // A single '&' is dropped and a pair gives one, so "&&&x" becomes "&x". The size counts the
  // closing zero and applies to the output: with 4, "ab&cd" gives the three letters "abc", and
  // with 1 only the zero fits.
  const struct {
    const char* in;
    std::size_t size;
    const char* out;
  } copies[] = {{"&CC", 32, "CC"},   {"A&&B", 32, "A&B"}, {"&&&x", 32, "&x"},
                {"ab&cd", 4, "abc"}, {"&", 32, ""},       {"abc", 1, ""}};
  for (const auto& c : copies) {
    // Filled beforehand, so that a call that wrote nothing would fail the cases that expect an
    // empty text.
    char buffer[32] = "junk";
    copy_without_ampersands(buffer, c.in, c.size);
    EXPECT_STREQ(buffer, c.out) << c.in << " " << c.size;
  }
}

}  // namespace
}  // namespace zent
