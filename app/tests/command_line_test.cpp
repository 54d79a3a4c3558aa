// The command line: words, the registration word, the options, the file argument and the
// batch target names.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"

namespace zent {
namespace {

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(saved_settings_file_, settings_file_name, sizeof saved_settings_file_);
    ASSERT_EQ(allocate_global_blocks(), 1);
  }
  void TearDown() override {
    free_command_words(words_);
    free_global_blocks();
    std::memcpy(settings_file_name, saved_settings_file_, sizeof saved_settings_file_);
  }
  const CommandWords& split(const char* line) {
    free_command_words(words_);
    words_ = split_command_line(line);
    EXPECT_NE(words_, nullptr);
    return *words_;
  }
  void scan(const char* line, AddInWindowCheck check = nullptr) {
    scan_command_options(split(line), check);
  }
  void set_start_directory(const char* dir) {
    free_block(app_state->start_directory);
    app_state->start_directory = pool_strdup(dir);
  }

  CommandWords* words_ = nullptr;
  char saved_settings_file_[260];
};

TEST_F(CommandLineTest, WordsAreSeparatedByWhiteSpaceAndQuotesKeepBlanks) {
  const CommandWords& w = split("  -p\tA.CPP\r\n\"C:\\My Files\\B.CPP\" -i=\"C:\\a b\\x.ini\" ");
  ASSERT_EQ(w.count, 4);
  EXPECT_STREQ(w.words[0], "-p");
  EXPECT_STREQ(w.words[1], "A.CPP");
  EXPECT_STREQ(w.words[2], "C:\\My Files\\B.CPP");
  EXPECT_STREQ(w.words[3], "-i=C:\\a b\\x.ini");
  EXPECT_EQ(w.words[4], nullptr);
  EXPECT_EQ(split("").count, 0);
  EXPECT_EQ(split(nullptr).count, 0);
}

TEST_F(CommandLineTest, AtMostSixtyFourWordsAreTaken) {
  std::string line;
  for (int i = 0; i < 70; ++i) line += "w" + std::to_string(i) + " ";
  const CommandWords& w = split(line.c_str());
  EXPECT_EQ(w.count, kMaxCommandWords);
  EXPECT_STREQ(w.words[63], "w63");
}

TEST(InitializeWord, AloneItRegistersFollowedByAFileItStartsNormally) {
  EXPECT_TRUE(is_initialize_command("initialize"));
  EXPECT_TRUE(is_initialize_command("INITIALIZE"));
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
  EXPECT_FALSE(match_option("-print=1", "print", OptionValue::none));
  EXPECT_TRUE(match_option("-ps", "ps", OptionValue::optional));
  EXPECT_TRUE(match_option("-PS=1", "ps", OptionValue::optional));
  EXPECT_FALSE(match_option("-psx", "ps", OptionValue::optional));
  EXPECT_FALSE(match_option("-l", "l", OptionValue::required));
  EXPECT_TRUE(match_option("-l=12", "l", OptionValue::required));
  EXPECT_FALSE(match_option("p", "p", OptionValue::none));
  EXPECT_STREQ(option_value("-s=A=B"), "A=B");
  EXPECT_EQ(option_value("-s"), nullptr);
}

TEST_F(CommandLineTest, TheSettingsFileComesFromTheFirstIOption) {
  EXPECT_EQ(read_inifile_option(split("-i A.CPP")), 0);
  EXPECT_EQ(read_inifile_option(split("A.CPP /inifile=C:\\MY.INI -i=OTHER.INI")), 1);
  EXPECT_STREQ(settings_file_name, "C:\\MY.INI");
}

TEST_F(CommandLineTest, ThePrintOptionsHideTheFrameAndChooseWhatIsPrinted) {
  struct Case {
    const char* line;
    std::uint16_t print;
    std::uint16_t mode;
  };
  const Case cases[] = {
      {"-P A.CPP", 1, 7},           // PrintFileStandard defaults to yes
      {"-print=1 A.CPP", 0, 0},     // no print option in that form
      {"-ps A.CPP", 1, 6},
      {"-ps=7 A.CPP", 1, 0},        // there is no text 107
      {"-l=10 -p A.CPP", 0, 0},     // the line option ends the scan
  };
  for (const Case& c : cases) {
    app_state->show_command = 1;
    app_state->print_structure_mode = 0;
    scan(c.line);
    EXPECT_EQ(app_state->batch_print, c.print) << c.line;
    EXPECT_EQ(app_state->print_structure_mode, c.mode) << c.line;
    EXPECT_EQ(app_state->show_command, c.print ? 0 : 1) << c.line;
  }
  EXPECT_EQ(app_state->start_line, 10);
}

TEST_F(CommandLineTest, SaveAndExportTakeTheirValueAndCountAsBatchRuns) {
  scan("-s=OUT.CPP A.CPP");
  EXPECT_EQ(app_state->batch_save, 1);
  EXPECT_STREQ(app_state->batch_target, "OUT.CPP");
  EXPECT_TRUE(is_batch_run());
  EXPECT_TRUE(is_unattended_run());
  free_block(app_state->batch_target);
  app_state->batch_target = nullptr;
  scan("-e A.CPP");
  EXPECT_EQ(app_state->batch_save, 0);
  EXPECT_EQ(app_state->batch_export, 1);
  EXPECT_EQ(app_state->batch_target, nullptr);
  scan("-ro A.CPP");
  EXPECT_FALSE(is_batch_run());
  EXPECT_TRUE(is_unattended_run());
  EXPECT_EQ(app_state->read_only_start, 1);
  scan("A.CPP");
  EXPECT_FALSE(is_unattended_run());
}

bool no_window(std::uintptr_t, void**) { return false; }
bool any_window(std::uintptr_t, void** instance) {
  *instance = reinterpret_cast<void*>(0x400000);
  return true;
}

TEST_F(CommandLineTest, AnAddInHandleThatIsNoWindowAttachesNothingAndTheScanGoesOn) {
  scan("-ai=1234 -p A.CPP", no_window);
  EXPECT_EQ(addin_connection->attached, 0);
  EXPECT_EQ(addin_connection->requested, 0);
  EXPECT_EQ(app_state->batch_print, 1);
  scan("-ai=1234 -p A.CPP", any_window);
  EXPECT_EQ(addin_connection->attached, 1);
  EXPECT_EQ(addin_connection->window, reinterpret_cast<void*>(1234));
  EXPECT_EQ(app_state->batch_print, 0);
  EXPECT_TRUE(is_unattended_run());
}

TEST_F(CommandLineTest, ProjectAndReadOnlyAreReadFromEveryWord) {
  scan("-l=3 A.CPP -prj=C:\\P\\X.PVX -ro");
  EXPECT_EQ(app_state->read_only_start, 1);
  EXPECT_EQ(app_state->project_given, 1);
  EXPECT_STREQ(app_state->project_name, "C:\\P\\X.PVX");
}

TEST_F(CommandLineTest, EmbeddingIsTheFirstWordOrTheOneBehindAnActionOption) {
  EXPECT_TRUE(find_embedding_word(split("-Embedding")));
  EXPECT_TRUE(find_embedding_word(split("-p /Embedding A.CPP")));
  EXPECT_TRUE(find_embedding_word(split("-i=X.INI Embedding")));
  EXPECT_FALSE(find_embedding_word(split("-embedding")));
  EXPECT_FALSE(find_embedding_word(split("A.CPP -Embedding")));
  EXPECT_FALSE(find_embedding_word(split("")));
}

TEST_F(CommandLineTest, TheFileIsTheFirstWordThatIsNoOption) {
  EXPECT_STREQ(first_file_argument(split("-p -i=X.INI A.CPP B.CPP")), "A.CPP");
  EXPECT_EQ(first_file_argument(split("-p /ro")), nullptr);
  EXPECT_STREQ(first_file_argument(split("initialize A.CPP")), "A.CPP");
  EXPECT_STREQ(first_file_argument(split("-Initialize -ro A.CPP")), "A.CPP");
  EXPECT_STREQ(first_file_argument(split("A.CPP initialize")), "A.CPP");
  EXPECT_STREQ(first_file_argument(split("-i=X.INI initialize A.CPP")), "A.CPP");
  EXPECT_EQ(first_file_argument(split("initialize")), nullptr);
  EXPECT_STREQ(first_file_argument(split("/ro /work/samples/A.CPP")), "/work/samples/A.CPP");
  EXPECT_EQ(first_file_argument(split("/i=C:/dir/X.INI /prj=a/b")), nullptr);
}

TEST_F(CommandLineTest, BatchTargetNamesAreMadeFromTheStartDirectory) {
  struct Case {
    const char* target;
    const char* expected;
  };
  const Case cases[] = {
      {"OUT.CPP", "C:\\WORK\\OUT.CPP"},
      {"c:out.cpp", "C:\\WORK\\OUT.CPP"},
      {"D:\\DIR\\Out.cpp", "D:\\DIR\\OUT.CPP"},
  };
  for (const Case& c : cases) {
    set_start_directory("C:\\WORK");
    free_block(app_state->batch_target);
    app_state->batch_target = pool_strdup(c.target);
    char path[260];
    ASSERT_EQ(make_batch_target_name(path, sizeof path, "IGNORED.CPP", "C:\\SAVE"), 1) << c.target;
    EXPECT_STREQ(path, c.expected) << c.target;
  }
  free_block(app_state->batch_target);
  app_state->batch_target = nullptr;
  char path[260];
  ASSERT_EQ(make_batch_target_name(path, sizeof path, "prop.cpp", "C:\\SAVE\\"), 1);
  EXPECT_STREQ(path, "C:\\SAVE\\PROP.CPP");
  ASSERT_EQ(make_batch_target_name(path, sizeof path, "E:\\X\\A.CPP", "C:\\SAVE"), 1);
  EXPECT_STREQ(path, "E:\\X\\A.CPP");
  EXPECT_EQ(make_batch_target_name(path, sizeof path, "", "C:\\SAVE"), 0);
  EXPECT_STREQ(path, "");
  // A name that does not fit is refused, never cut.
  app_state->batch_target = pool_strdup(std::string(300, 'A').c_str());
  EXPECT_EQ(make_batch_target_name(path, sizeof path, nullptr, nullptr), 0);
}

}  // namespace
}  // namespace zent
