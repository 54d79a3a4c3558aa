// Language resources through the system: the main program's code from its RCDATA 1000, localized strings with the English fallback, the task test and the current directory.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "transfer/langres_win.h"

namespace zent {
namespace {

// The test program is the library and, with its RCDATA 1000 of 49, a German main program.
struct LanguageSetup {
  // This executable plays both parts, so the lookups find its own string table and its own RCDATA.
  LanguageSetup() {
    set_language_library_instance(GetModuleHandleW(nullptr));
    set_language_main_program(GetModuleHandleW(nullptr));
  }
  // Both settings outlive the test, so they are set back to null here, or the next test would
  // start with this one's modules.
  ~LanguageSetup() {
    set_language_main_program(nullptr);
    set_language_library_instance(nullptr);
  }
};

// The buffer starts as "x", so an empty result shows that the loader wrote the empty string and
// did not merely leave the buffer alone, as for id 500.
std::string localized(unsigned id) {
  char buf[64] = "x";
  load_localized_string(GetModuleHandleW(nullptr), id, buf, sizeof buf);
  return buf;
}

TEST(LanguageResourceWin, GermanProgramGetsGermanTextsAndEnglishWhereThereIsNoGerman) {
  LanguageSetup setup;
  EXPECT_EQ(get_language_code(), kLanguageGerman);
  EXPECT_EQ(localized(300), "Fehler beim Oeffnen von ");
  EXPECT_EQ(localized(400), "Only English");
  EXPECT_EQ(localized(500), "");
}

TEST(LanguageResourceWin, WithoutAMainProgramOrItsResourceTheTextsAreEnglish) {
  LanguageSetup setup;
  set_language_main_program(nullptr);
  EXPECT_EQ(get_language_code(), 0);
  EXPECT_EQ(localized(300), "Unable to open ");
  // A module without RCDATA 1000: the system's own library.
  set_language_main_program(GetModuleHandleW(L"kernel32.dll"));
  EXPECT_EQ(get_language_code(), kLanguageEnglish);
  EXPECT_EQ(localized(300), "Unable to open ");
}

TEST(LanguageResourceWin, OtherModulesStringsAreLoadedAsAsked) {
  LanguageSetup setup;
  // With no library instance set, the id is used as it stands: 344 names directly the text that
  // 300 gives in English. The count of 15 is without the terminator.
  set_language_library_instance(nullptr);
  char buf[64] = "x";
  EXPECT_EQ(load_localized_string(GetModuleHandleW(nullptr), 344, buf, sizeof buf), 15);
  EXPECT_STREQ(buf, "Unable to open ");
}

TEST(LanguageResourceWin, TaskRunsUntilItsProcessEnds) {
  EXPECT_EQ(is_task_running(GetCurrentProcess()), 1);
  EXPECT_EQ(is_task_running(nullptr), 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command line, so this has to be an array and not a pointer
  // to a literal.
  wchar_t command[] = L"cmd.exe /c exit 3";
  ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                             &startup, &process));
  WaitForSingleObject(process.hProcess, 30000);
  EXPECT_EQ(is_task_running(process.hProcess), 0);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

TEST(LanguageResourceWin, CurrentDirectoryAsTheSystemGivesIt) {
  char before[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, before);
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  ASSERT_TRUE(SetCurrentDirectoryA(temp));
  char buf[MAX_PATH];
  char expected[MAX_PATH];
  // The expected value is read back from the system, because GetTempPathA ends its path with a
  // backslash that the current directory normally lacks.
  GetCurrentDirectoryA(MAX_PATH, expected);
  EXPECT_STREQ(get_current_directory(buf, sizeof buf), expected);
  // Three bytes cannot hold even a root such as "C:\" with its terminator, so the result must be
  // emptied, not cut.
  char tiny[3] = "xy";
  EXPECT_STREQ(get_current_directory(tiny, sizeof tiny), "");
  SetCurrentDirectoryA(before);
}

}  // namespace
}  // namespace zent
