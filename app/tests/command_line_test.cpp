// The command line: words, the registration word, the options, the file argument and the
// batch target names.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/file_prompts.h"
#include "core/document/document.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"

namespace zent {
namespace {

// Feeds literal command lines to the parsing functions and checks their return values and the
// globals they fill. A line is first split into words that the fixture owns, and those words then
// go to the option scan, the settings file reader, the embedding search or the file argument
// search. Results land in app_state, addin_connection and settings_file_name, so the fixture makes
// the global blocks for each test and puts the settings file name back afterwards. A derived
// fixture adds document files and a message box host that records, for the checks of batch targets
// and of unattended answers.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name is a global array that several tests overwrite. The copy takes all 260 bytes
    // whatever the text length, so the array must be at least that large.
    std::memcpy(saved_settings_file_, settings_file_name, sizeof saved_settings_file_);
    // A fatal failure here keeps the test body from running, but TearDown still follows.
    ASSERT_EQ(allocate_global_blocks(), 1);
  }
  void TearDown() override {
    // Tests that never call split arrive here with words_ still null, so null goes to
    // free_command_words as well.
    free_command_words(words_);
    free_global_blocks();
    std::memcpy(settings_file_name, saved_settings_file_, sizeof saved_settings_file_);
  }
  // Keeps one result alive at a time: each call frees the words of the call before, so a reference
  // from an earlier split dangles once split or scan is called again.
  const CommandWords& split(const char* line) {
    free_command_words(words_);
    words_ = split_command_line(line);
    EXPECT_NE(words_, nullptr);
    return *words_;
  }
  void scan(const char* line, AddInWindowCheck check = nullptr) {
    scan_command_options(split(line), check);
  }
  // The field owns a pool block. The literal is copied because the next call hands the old pointer
  // to free_block, which a string constant must not reach.
  void set_start_directory(const char* dir) {
    free_block(app_state->start_directory);
    app_state->start_directory = pool_strdup(dir);
  }

  CommandWords* words_ = nullptr;
  char saved_settings_file_[260];
};

TEST_F(CommandLineTest, WordsAreSeparatedByWhiteSpaceAndQuotesKeepBlanks) {
  // The line has blanks at both ends and a tab and a CR LF between words, and none of them makes
  // an empty word. Quotes are dropped even in the middle of a word: -i="C:\a b\x.ini" becomes
  // -i=C:\a b\x.ini, one word with its blank kept.
  const CommandWords& w = split("  -p\tA.CPP\r\n\"C:\\My Files\\B.CPP\" -i=\"C:\\a b\\x.ini\" ");
  ASSERT_EQ(w.count, 4);
  EXPECT_STREQ(w.words[0], "-p");
  EXPECT_STREQ(w.words[1], "A.CPP");
  EXPECT_STREQ(w.words[2], "C:\\My Files\\B.CPP");
  EXPECT_STREQ(w.words[3], "-i=C:\\a b\\x.ini");
  // The entry behind the last word is null, so the list can also be walked without its count.
  EXPECT_EQ(w.words[4], nullptr);
  // These calls free the words behind w, so w must not be read from here on. An empty line and a
  // null line both give an object with no words rather than a null result.
  EXPECT_EQ(split("").count, 0);
  EXPECT_EQ(split(nullptr).count, 0);
}

TEST_F(CommandLineTest, AtMostSixtyFourWordsAreTaken) {
  std::string line;
  // Makes w0 to w69. The first 64, w0 to w63, are kept; the last six are dropped and do not raise
  // the count.
  for (int i = 0; i < 70; ++i) line += "w" + std::to_string(i) + " ";
  const CommandWords& w = split(line.c_str());
  EXPECT_EQ(w.count, kMaxCommandWords);
  EXPECT_STREQ(w.words[63], "w63");
}

TEST(InitializeWord, AloneItRegistersFollowedByAFileItStartsNormally) {
  EXPECT_TRUE(is_initialize_command("initialize"));
  EXPECT_TRUE(is_initialize_command("INITIALIZE"));
  // Leading '-' and '/' are skipped in any mix, as is white space on both sides, and case does not
  // matter. What remains must be the whole word, so neither "init" nor "initializer" passes.
  EXPECT_TRUE(is_initialize_command("  -/Initialize  "));
  EXPECT_TRUE(is_initialize_command("/initialize\r\n"));
  EXPECT_FALSE(is_initialize_command("initialize A.CPP"));
  EXPECT_FALSE(is_initialize_command("initializer"));
  EXPECT_FALSE(is_initialize_command("init"));
  EXPECT_FALSE(is_initialize_command(""));
  EXPECT_FALSE(is_initialize_command(nullptr));
}

TEST(MatchOption, FormsByHowTheOptionTakesItsValue) {
  EXPECT_TRUE(match_option("-P", "p", OptionValue::none));
  EXPECT_TRUE(match_option("/print", "print", OptionValue::none));
  // An option without a value does not match once '=' follows. An optional value allows both
  // forms, and a required one needs the '='.
  EXPECT_FALSE(match_option("-print=1", "print", OptionValue::none));
  EXPECT_TRUE(match_option("-ps", "ps", OptionValue::optional));
  EXPECT_TRUE(match_option("-PS=1", "ps", OptionValue::optional));
  // After the name only the end of the word or '=' may follow, which keeps "-ps" from matching the
  // start of a longer word.
  EXPECT_FALSE(match_option("-psx", "ps", OptionValue::optional));
  EXPECT_FALSE(match_option("-l", "l", OptionValue::required));
  EXPECT_TRUE(match_option("-l=12", "l", OptionValue::required));
  EXPECT_FALSE(match_option("p", "p", OptionValue::none));
  // The value starts behind the first '=', so later ones belong to it: "-s=A=B" gives "A=B".
  // Without any '=' the result is null.
  EXPECT_STREQ(option_value("-s=A=B"), "A=B");
  EXPECT_EQ(option_value("-s"), nullptr);
}

TEST_F(CommandLineTest, TheSettingsFileComesFromTheFirstIOption) {
  // A bare "-i" has no value and does not count, so 0 is returned.
  EXPECT_EQ(read_inifile_option(split("-i A.CPP")), 0);
  // Both spellings are accepted, also behind a file name, and the first one wins: OTHER.INI is
  // ignored.
  EXPECT_EQ(read_inifile_option(split("A.CPP /inifile=C:\\MY.INI -i=OTHER.INI")), 1);
  EXPECT_STREQ(settings_file_name, "C:\\MY.INI");
}

TEST_F(CommandLineTest, ThePrintOptionsHideTheFrameAndChooseWhatIsPrinted) {
  struct Case {
    const char* line;
    std::uint16_t print;
    std::uint16_t mode;
  };
  // Each row gives the line, then the expected batch_print and print_structure_mode. A bare "-ps"
  // gives 6, while a number is kept only when a text exists for it: 1 finds text 101 and stays 1,
  // 7 finds none and becomes 0.
  const Case cases[] = {
      {"-P A.CPP", 1, 7},           // PrintFileStandard defaults to yes
      {"-print=1 A.CPP", 0, 0},     // no print option in that form
      {"-ps A.CPP", 1, 6},
      {"-ps=1 A.CPP", 1, 1},        // text 101, Classes/Interfaces
      {"-ps=x A.CPP", 1, 0},        // no number: type 0
      {"-ps=7 A.CPP", 1, 0},        // there is no text 107
      {"-l=10 -p A.CPP", 0, 0},     // the line option ends the scan
  };
  for (const Case& c : cases) {
    // Starts from a shown frame, so that a 0 afterwards can only come from the scan.
    app_state->show_command = 1;
    app_state->print_structure_mode = 0;
    scan(c.line);
    // batch_print is not reset by the test: the second row expects 0 right after the first row
    // left 1, so the scan itself must clear the flag.
    EXPECT_EQ(app_state->batch_print, c.print) << c.line;
    EXPECT_EQ(app_state->print_structure_mode, c.mode) << c.line;
    EXPECT_EQ(app_state->show_command, c.print ? 0 : 1) << c.line;
  }
  // Left by the last row: "-l=10" was read although it kept the "-p" behind it from counting.
  EXPECT_EQ(app_state->start_line, 10);
}

TEST_F(CommandLineTest, SaveAndExportTakeTheirValueAndCountAsBatchRuns) {
  scan("-s=OUT.CPP A.CPP");
  EXPECT_EQ(app_state->batch_save, 1);
  EXPECT_STREQ(app_state->batch_target, "OUT.CPP");
  EXPECT_TRUE(is_batch_run());
  EXPECT_TRUE(is_unattended_run());
  // The test releases the target itself and clears the pointer, so that the null check after "-e"
  // speaks for that scan and not for the value left by "-s".
  free_block(app_state->batch_target);
  app_state->batch_target = nullptr;
  scan("-e A.CPP");
  // The save flag of the scan before is gone: a scan starts its flags afresh instead of adding to
  // them.
  EXPECT_EQ(app_state->batch_save, 0);
  EXPECT_EQ(app_state->batch_export, 1);
  EXPECT_EQ(app_state->batch_target, nullptr);
  scan("-ro A.CPP");
  // Read-only makes a run unattended without making it a batch run, so the two questions are not
  // interchangeable.
  EXPECT_FALSE(is_batch_run());
  EXPECT_TRUE(is_unattended_run());
  EXPECT_EQ(app_state->read_only_start, 1);
  scan("A.CPP");
  EXPECT_FALSE(is_unattended_run());
}

// Refuses every handle and leaves both outputs untouched, so that the scan has to clear the
// connection without help from the check.
bool no_window(std::uintptr_t, std::uint32_t*, void**) { return false; }
// Native handles are never closed: any non-null value stands for one.
bool any_window(std::uintptr_t, std::uint32_t* process_id, void** process) {
  *process_id = 77;
  *process = reinterpret_cast<void*>(0x400000);
  return true;
}

TEST_F(CommandLineTest, AnAddInHandleThatIsNoWindowAttachesNothingAndTheScanGoesOn) {
  // A refused handle does not stop the scan, so the "-p" behind it still takes effect.
  scan("-ai=1234 -p A.CPP", no_window);
  EXPECT_EQ(addin_connection->attached, 0);
  EXPECT_EQ(addin_connection->requested, 0);
  EXPECT_EQ(app_state->batch_print, 1);
  // An accepted handle ends the scan: the same "-p" is no longer read and batch_print is 0. The
  // value is taken as decimal, so the window is 1234.
  scan("-ai=1234 -p A.CPP", any_window);
  EXPECT_EQ(addin_connection->attached, 1);
  EXPECT_EQ(addin_connection->window, reinterpret_cast<void*>(1234));
  EXPECT_EQ(addin_connection->process_id, 77u);
  EXPECT_EQ(app_state->batch_print, 0);
  EXPECT_TRUE(is_unattended_run());
  // A later scan that refuses the handle forgets the process taken before.
  scan("-ai=1234", no_window);
  EXPECT_EQ(addin_connection->attached, 0);
  EXPECT_EQ(addin_connection->process_id, 0u);
  EXPECT_EQ(addin_connection->process, nullptr);
}

TEST_F(CommandLineTest, ProjectAndReadOnlyAreReadFromEveryWord) {
  // "-l=3" ends the scan for other options, as with "-l=10 -p" in the print test, yet the project
  // and read-only words still count behind it and behind the file name.
  scan("-l=3 A.CPP -prj=C:\\P\\X.PVX -ro");
  EXPECT_EQ(app_state->read_only_start, 1);
  EXPECT_EQ(app_state->project_given, 1);
  EXPECT_STREQ(app_state->project_name, "C:\\P\\X.PVX");
}

TEST_F(CommandLineTest, EmbeddingIsTheFirstWordOrTheOneBehindAnActionOption) {
  EXPECT_TRUE(find_embedding_word(split("-Embedding")));
  // The word may carry '-', '/' or nothing, and may stand second when an option such as "-p" or
  // "-i=X.INI" comes first.
  EXPECT_TRUE(find_embedding_word(split("-p /Embedding A.CPP")));
  EXPECT_TRUE(find_embedding_word(split("-i=X.INI Embedding")));
  // Unlike the registration word, this one is compared with case. A file name in front also hides
  // it, as the next line shows.
  EXPECT_FALSE(find_embedding_word(split("-embedding")));
  EXPECT_FALSE(find_embedding_word(split("A.CPP -Embedding")));
  EXPECT_FALSE(find_embedding_word(split("")));
}

TEST_F(CommandLineTest, TheFileIsTheFirstWordThatIsNoOption) {
  EXPECT_STREQ(first_file_argument(split("-p -i=X.INI A.CPP B.CPP")), "A.CPP");
  EXPECT_EQ(first_file_argument(split("-p /ro")), nullptr);
  // "initialize" is passed over when it comes before the file, with or without a dash and also
  // behind an option. Alone it gives no file at all.
  EXPECT_STREQ(first_file_argument(split("initialize A.CPP")), "A.CPP");
  EXPECT_STREQ(first_file_argument(split("-Initialize -ro A.CPP")), "A.CPP");
  EXPECT_STREQ(first_file_argument(split("A.CPP initialize")), "A.CPP");
  EXPECT_STREQ(first_file_argument(split("-i=X.INI initialize A.CPP")), "A.CPP");
  EXPECT_EQ(first_file_argument(split("initialize")), nullptr);
  // A leading '/' does not make a word an option by itself: this one is a path. Slashes inside an
  // option's value, as in the last line, do not turn that option into a path either.
  EXPECT_STREQ(first_file_argument(split("/ro /work/samples/A.CPP")), "/work/samples/A.CPP");
  EXPECT_EQ(first_file_argument(split("/i=C:/dir/X.INI /prj=a/b")), nullptr);
}

TEST_F(CommandLineTest, BatchTargetNamesAreMadeFromTheStartDirectory) {
  // Where drive D has a current directory (under Windows), D:OUT.CPP goes there; without
  // one (natively) nothing is made rather than a name in the wrong place.
  char d_directory[260] = "";
  // A result of 0 means drive D has no known directory, and the table then expects a refusal for
  // D:OUT.CPP.
  const bool d_known = drive_current_directory('D', d_directory, sizeof d_directory) != 0;
  std::string d_expected = d_directory;
  if (!d_expected.empty() && d_expected.back() != '\\') d_expected += '\\';
  d_expected += "OUT.CPP";
  for (char& c : d_expected) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* start;
    const char* target;  // null: no value given
    const char* proposed;
    const char* expected;  // null: refused
  };
  // A bare name, or one with the start directory's own drive letter, goes into the start
  // directory; a full path keeps its place. Without a target the proposed name goes into C:\SAVE
  // unless it brings its own directory, and an empty proposal is refused.
  const Case cases[] = {
      {"C:\\WORK", "OUT.CPP", "IGNORED.CPP", "C:\\WORK\\OUT.CPP"},
      {"C:\\WORK", "C:OUT.CPP", "IGNORED.CPP", "C:\\WORK\\OUT.CPP"},
      {"C:\\WORK", "c:out.cpp", "IGNORED.CPP", "C:\\WORK\\OUT.CPP"},
      {"C:\\WORK", "D:OUT.CPP", "IGNORED.CPP", d_known ? d_expected.c_str() : nullptr},
      {"C:\\WORK", "D:\\DIR\\Out.cpp", "IGNORED.CPP", "D:\\DIR\\OUT.CPP"},
      {"C:\\WORK\\", "my out.cpp", "IGNORED.CPP", "C:\\WORK\\MY OUT.CPP"},
      {"C:\\MY WORK", "OUT.CPP", "IGNORED.CPP", "C:\\MY WORK\\OUT.CPP"},
      {"C:\\MY WORK", "c:my out.cpp", "IGNORED.CPP", "C:\\MY WORK\\MY OUT.CPP"},
      {"C:\\WORK", nullptr, "prop.cpp", "C:\\SAVE\\PROP.CPP"},
      {"C:\\WORK", nullptr, "E:\\X\\A.CPP", "E:\\X\\A.CPP"},
      {"C:\\WORK", nullptr, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target ? c.target : "(none)") + " / " + c.proposed);
    set_start_directory(c.start);
    free_block(app_state->batch_target);
    app_state->batch_target = c.target ? pool_strdup(c.target) : nullptr;
    // The old text shows that a refusal empties the buffer instead of leaving it as it was.
    char path[260] = "stale";
    EXPECT_EQ(make_batch_target_name(path, sizeof path, c.proposed, "C:\\SAVE"), c.expected ? 1 : 0);
    EXPECT_STREQ(path, c.expected ? c.expected : "");
  }
}

// Quotes keep a name with blanks one word; a quoted word is a name even when it starts
// with '-' or spells a whole option: an option with blanks quotes its value only.
TEST_F(CommandLineTest, AQuotedWordIsAlwaysANameAndAnOptionQuotesOnlyItsValue) {
  struct Case {
    const char* line;
    const char* file;  // the file argument (null: none)
    std::uint16_t print;
    std::uint16_t save;
    std::uint16_t read_only;
    const char* target;  // batch_target (null: none)
  };
  // What counts is whether the word begins with a quote. "-p" in quotes is the file -p and prints
  // nothing, while -s="C:\MY DIR\OUT.JAV" begins with the dash, so it stays an option and only its
  // value is quoted.
  const Case cases[] = {
      {"\"-p\" A.CPP", "-p", 0, 0, 0, nullptr},
      {"-p \"-ro\"", "-ro", 1, 0, 0, nullptr},
      {"\"-s=C:\\MY DIR\\OUT.JAV\" \"C:\\MY DIR\\A.JAV\"", "-s=C:\\MY DIR\\OUT.JAV", 0, 0, 0,
       nullptr},
      {"-s=\"C:\\MY DIR\\OUT.JAV\" A.JAV", "A.JAV", 0, 1, 0, "C:\\MY DIR\\OUT.JAV"},
      {"\"C:\\A /s=X.JAV\"", "C:\\A /s=X.JAV", 0, 0, 0, nullptr},
      {"\"initialize\" -ro", "initialize", 0, 0, 1, nullptr},
      {"/ro \"/home/me/my files/A.CPP\"", "/home/me/my files/A.CPP", 0, 0, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    free_block(app_state->batch_target);
    app_state->batch_target = nullptr;
    const CommandWords& w = split(c.line);
    // The scan and the file search get the same w. The word texts have lost their quotes, so
    // whether a word was quoted has to travel in CommandWords beside them.
    scan_command_options(w, nullptr);
    const char* file = first_file_argument(w);
    if (c.file) {
      EXPECT_STREQ(file, c.file);
    } else {
      EXPECT_EQ(file, nullptr);
    }
    EXPECT_EQ(app_state->batch_print, c.print);
    EXPECT_EQ(app_state->batch_save, c.save);
    EXPECT_EQ(app_state->read_only_start, c.read_only);
    if (c.target) {
      EXPECT_STREQ(app_state->batch_target, c.target);
    } else {
      EXPECT_EQ(app_state->batch_target, nullptr);
    }
  }
  // The first word is quoted and therefore a file name, so the settings file comes from the
  // second.
  EXPECT_EQ(read_inifile_option(split("\"-i=C:\\OTHER.INI\" -i=\"C:\\MY DIR\\Z.INI\"")), 1);
  EXPECT_STREQ(settings_file_name, "C:\\MY DIR\\Z.INI");
  EXPECT_FALSE(find_embedding_word(split("\"-Embedding\"")));
  EXPECT_FALSE(find_embedding_word(split("-p \"Embedding\"")));
  EXPECT_TRUE(find_embedding_word(split("-s=\"X Y.JAV\" Embedding")));
  // The quoted first word is a file name here, not an action option, so "Embedding" behind it does
  // not count.
  EXPECT_FALSE(find_embedding_word(split("\"-s=X.JAV\" Embedding")));
}

// The second instance's command line, and what the new instance reads from it.
TEST_F(CommandLineTest, ASecondInstanceGetsEveryValueQuotedAndReadsThemBackWhole) {
  struct Case {
    const char* program;
    const char* settings;
    const char* file;
    std::uint32_t line;
    bool read_only;
    const char* project;
    const char* expected;
    // Differs from the given file when that starts with '-' or '/': "-s=X.JAV" is passed as
    // ".\-s=X.JAV" and "/ro" as "\ro", which still name a file but no longer begin like an option.
    const char* file_read;  // what the new instance takes as its file
  };
  const Case cases[] = {
      {"C:\\ZENT\\ZENT-CPP.EXE", "MY.INI", "A.CPP", 12, true, nullptr,
       "\"C:\\ZENT\\ZENT-CPP.EXE\" /i=\"MY.INI\" /ro /l=12 \"A.CPP\"", "A.CPP"},
      {"C:\\Program Files\\Zent\\ZENT-CPP.EXE", "C:\\My Settings\\MY.INI", "C:\\My Files\\A B.CPP",
       0, false, "C:\\P Q\\X.PVX",
       "\"C:\\Program Files\\Zent\\ZENT-CPP.EXE\" /i=\"C:\\My Settings\\MY.INI\" "
       "/prj=\"C:\\P Q\\X.PVX\" \"C:\\My Files\\A B.CPP\"",
       "C:\\My Files\\A B.CPP"},
      // A name that reads like an option stays the one file, and saves nothing.
      {"Z.EXE", "Z.INI", "C:\\A /s=X.JAV", 0, false, "", "\"Z.EXE\" /i=\"Z.INI\" \"C:\\A /s=X.JAV\"",
       "C:\\A /s=X.JAV"},
      {"Z.EXE", "Z.INI", "-s=X.JAV", 3, false, nullptr,
       "\"Z.EXE\" /i=\"Z.INI\" /l=3 \".\\-s=X.JAV\"", ".\\-s=X.JAV"},
      // Rooted by '/': the same file with '\' in its place, neither the save nor read-only.
      {"Z.EXE", "Z.INI", "/s=X.JAV", 0, false, nullptr, "\"Z.EXE\" /i=\"Z.INI\" \"\\s=X.JAV\"",
       "\\s=X.JAV"},
      {"Z.EXE", "Z.INI", "/home/me/A B.CPP", 0, false, nullptr,
       "\"Z.EXE\" /i=\"Z.INI\" \"\\home/me/A B.CPP\"", "\\home/me/A B.CPP"},
      {"Z.EXE", "Z.INI", "/ro", 0, false, nullptr, "\"Z.EXE\" /i=\"Z.INI\" \"\\ro\"", "\\ro"},
      {"Z.EXE", "Z.INI", nullptr, 0, true, nullptr, "\"Z.EXE\" /i=\"Z.INI\" /ro", nullptr},
      // A quote cannot be passed inside a quoted value: no line at all.
      {"Z.EXE", "Z.INI", "A\".CPP", 0, false, nullptr, "", nullptr},
  };
  // 3 + 1100 + 4 = 1107 characters, far more than a path buffer of 260 holds.
  const std::string long_name = "C:\\" + std::string(1100, 'N') + ".CPP";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const std::string command =
        second_instance_command_line(c.program, c.settings, c.file, c.line, c.read_only, c.project);
    EXPECT_EQ(command, c.expected);
    // An empty line is the refusal itself, so there is nothing to read back.
    if (command.empty()) continue;
    // The new instance's WinMain gets the line after the program.
    const std::string rest = command.substr(std::strlen(c.program) + 2);
    const CommandWords& w = split(rest.c_str());
    ASSERT_EQ(read_inifile_option(w), 1);
    EXPECT_STREQ(settings_file_name, c.settings);
    free_block(app_state->batch_target);
    app_state->batch_target = nullptr;
    scan_command_options(w, nullptr);
    // Guards the rows whose file name looks like a save option: none of them may start a save,
    // print or export in the new instance.
    EXPECT_FALSE(is_batch_run());
    EXPECT_EQ(app_state->read_only_start, c.read_only ? 1 : 0);
    EXPECT_EQ(app_state->start_line, c.line);
    // An empty project name is treated like null: no /prj= is written, and none is seen on reading
    // back.
    EXPECT_EQ(app_state->project_given, c.project && *c.project ? 1 : 0);
    if (c.project && *c.project) {
      EXPECT_STREQ(app_state->project_name, c.project);
    }
    const char* file = first_file_argument(w);
    if (c.file_read) {
      EXPECT_STREQ(file, c.file_read);
    } else {
      EXPECT_EQ(file, nullptr);
    }
  }
  // No fixed buffer: a name beyond a thousand characters is passed whole.
  const std::string command = second_instance_command_line("Z.EXE", "Z.INI", long_name.c_str(), 0, false, nullptr);
  EXPECT_EQ(command, "\"Z.EXE\" /i=\"Z.INI\" \"" + long_name + "\"");
}

// Records the messages a run without a person answers.
struct AnsweringHost : FramelessMessageBoxHost {
  // Notes the id, then returns what the program's own rule gives, so the tests check that rule and
  // not a canned answer. The rule takes style before id, the reverse of the order here.
  int answer_unattended(std::uint16_t id, const char*, const char*, std::uint16_t style) override {
    ids.push_back(id);
    return unattended_answer(style, id);
  }
  int show_box(const char*, const char*, std::uint16_t) override {
    // Reached only if a box would really be shown. The question test expects this to stay false.
    shown = true;
    return BUTTON_OK;
  }
  std::vector<std::uint16_t> ids;
  bool shown = false;
};

// Adds what the target checks touch: a current document, the settings and the message box host. It
// saves the globals it changes and builds on the blocks made by the base fixture.
class BatchTargetTest : public CommandLineTest {
 protected:
  void SetUp() override {
    CommandLineTest::SetUp();
    saved_settings_ = settings;
    saved_queue_ = startup_queue_active;
    // With the start-up queue on, messages could be held back. It is switched off so that the
    // recorded ids are complete when a check returns.
    startup_queue_active = 0;
    set_message_box_host(&host_);
    ASSERT_EQ(alloc_document_files(), 1);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the documents go while the global blocks still exist, and the host
    // is unset before host_ is destroyed with the fixture, or the global pointer would dangle.
    free_document_files();
    set_message_box_host(nullptr);
    startup_queue_active = saved_queue_;
    settings = saved_settings_;
    CommandLineTest::TearDown();
  }
  AnsweringHost host_;
  Settings saved_settings_;
  std::uint16_t saved_queue_ = 0;
};

TEST_F(BatchTargetTest, ABatchTargetTooLongForAPathIsRefusedNeverCut) {
  // 243 characters in all. A backslash and a 15-letter name bring the path to 259, which with the
  // closing zero just fills the 260 bytes; one letter more is refused.
  const std::string directory = "C:\\" + std::string(240, 'D');
  struct Case {
    std::string start;
    std::string target;
    bool fits;
  };
  const Case cases[] = {
      {"C:\\WORK", "C:\\" + std::string(255, 'A'), true},    // 258 characters
      {"C:\\WORK", "C:\\" + std::string(256, 'A'), true},    // 259: the longest path
      {"C:\\WORK", "C:\\" + std::string(257, 'A'), false},   // 260
      {directory, std::string(15, 'N'), true},               // 240 + 3 + 1 + 15 = 259
      {directory, std::string(16, 'N'), false},
      {directory, "C:" + std::string(16, 'N'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.size());
    set_start_directory(c.start.c_str());
    free_block(app_state->batch_target);
    app_state->batch_target = pool_strdup(c.target.c_str());
    char path[260] = "stale";
    host_.ids.clear();
    // No proposed name or directory is needed, because each row gives a target.
    ASSERT_EQ(make_batch_target_name(path, sizeof path, nullptr, nullptr), c.fits ? 1 : 0);
    if (c.fits) {
      EXPECT_LT(std::strlen(path), 260u);
      EXPECT_TRUE(host_.ids.empty());
    } else {
      EXPECT_STREQ(path, "");
      // Exactly one message is expected, and the buffer is left empty rather than holding a
      // shortened name that would point to another file.
      EXPECT_EQ(host_.ids, std::vector<std::uint16_t>{IDS_MSG_FILE_NAME_TOO_LONG});
    }
  }
}

TEST_F(BatchTargetTest, TargetsOfARefusedExtensionOrTheOpenSourceAreRefused) {
  // Makes A.JAV the open source that the targets are compared with.
  copy_bounded(current_file->path, "C:\\WORK\\A.JAV", sizeof current_file->path);
  struct Case {
    const char* path;
    int kind;
    int allowed;
    std::uint16_t message;  // 0: none
  };
  // The same path is judged by kind: the source's own name passes with 1 and is refused with 5,
  // even when written in lower case. A.WDX shares only the base name and passes. An empty path is
  // refused without a message.
  const Case cases[] = {
      {"C:\\WORK\\OUT.JAV", 1, 1, 0},
      {"C:\\WORK\\OUT.EXE", 1, 0, IDS_MSG_EXTENSION_NOT_ALLOWED},
      {"C:\\WORK\\OUT.DLL", 5, 0, IDS_MSG_EXTENSION_NOT_ALLOWED},
      {"C:\\WORK\\A.WDX", 5, 1, 0},
      {"C:\\WORK\\A.JAV", 1, 1, 0},   // a save under the source's own name is a Save
      {"c:\\work\\a.jav", 5, 0, IDS_MSG_CURRENT_SOURCE_TARGET},
      {"", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    host_.ids.clear();
    EXPECT_EQ(check_batch_target(c.path, c.kind), c.allowed);
    if (c.message) {
      EXPECT_EQ(host_.ids, std::vector<std::uint16_t>{c.message});
    } else {
      EXPECT_TRUE(host_.ids.empty());
    }
  }
}

// Each question a batch run meets gets the answer that writes and discards nothing.
TEST_F(BatchTargetTest, QuestionsOfARunWithoutAPersonGetTheAnswerThatChangesNothing) {
  struct Case {
    std::uint16_t id;
    std::uint16_t style;
    int answer;
  };
  // Id and style decide together: the file-in-use question is answered with Yes, but the same id
  // with only an OK button gives OK. An id without a rule of its own gets No, or Cancel where the
  // box offers no No.
  const Case cases[] = {
      {IDS_FILE_DOES_NOT_EXIST, BOX_YES_NO | BOX_ICON_QUESTION, BUTTON_NO},
      {IDS_NO_BACKUP_COPY, BOX_YES_NO | BOX_ICON_QUESTION, BUTTON_NO},
      {IDS_FILE_CHANGED_OVERWRITE, BOX_YES_NO_CANCEL | BOX_ICON_QUESTION, BUTTON_CANCEL},
      {IDS_SAVE_SETTINGS_QUESTION, BOX_YES_NO_CANCEL | BOX_ICON_QUESTION, BUTTON_NO},
      {IDS_FILE_IN_USE_OPEN_PROTECTED, BOX_YES_NO | BOX_ICON_QUESTION, BUTTON_YES},
      {IDS_UNTITLED, BOX_YES_NO, BUTTON_NO},            // any other question goes no further
      {IDS_UNTITLED, BOX_OK_CANCEL, BUTTON_CANCEL},
      {IDS_FILE_IN_USE_OPEN_PROTECTED, BOX_OK, BUTTON_OK},  // a notice is only acknowledged
  };
  // Taken before the loop, so that messages already waiting do not disturb the comparison at the
  // end.
  const int queued_before = message_queue.count;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(unattended_answer(c.style, c.id), c.answer);
    // Through message_box, also while the start-up queue holds messages back.
    for (std::uint16_t queue : {0, 1}) {
      // With 1 a message would normally wait in the queue. The answer and the single recorded id
      // must be the same in both rounds.
      startup_queue_active = queue;
      host_.ids.clear();
      EXPECT_EQ(message_box(c.id, c.style, 0, "A.JAV"), c.answer);
      EXPECT_EQ(host_.ids, std::vector<std::uint16_t>{c.id});
    }
    // Switches the queue off again, as the last round left it on.
    startup_queue_active = 0;
  }
  EXPECT_FALSE(host_.shown) << "a box was shown to nobody";
  EXPECT_EQ(message_queue.count, queued_before) << "an answered message was queued as well";
}

}  // namespace
}  // namespace zent
