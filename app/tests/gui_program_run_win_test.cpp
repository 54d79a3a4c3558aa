// Program runs in the real program: Ctrl+1 runs a stand-in compiler through ZENT-RE.EXE with
// its output in a temporary file that the Result file window shows; the temporary result
// goes after the next run and at exit; a start that fails leaves the current directory.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/resources/result_window_ids.h"
#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_PROGRAM_FIRST = 9000;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/programrun/" + name);
}

// A folder below `root` whose path is longer than `min_length` characters, with blanks in
// its names, as a deep checkout gives.
std::wstring deep_folder(const std::wstring& root, std::size_t min_length) {
  std::wstring folder = root;
  for (int level = 1; folder.size() <= min_length; ++level) {
    folder += L"deep folder " + std::to_wstring(level) + L" of the checkout\\";
    CreateDirectoryW(folder.c_str(), nullptr);
  }
  return folder;
}

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    deep_ = deep_folder(dir_.path(), 200);
    other_ = dir_.at(L"other\\");
    CreateDirectoryW(other_.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW((gui::bin_folder() + L"std_probe.exe").c_str(), (deep_ + L"probe.exe").c_str(), FALSE));
    ASSERT_TRUE(gui::copy_test_file(data_file("MAIN.CPP"), deep_ + L"MAIN.CPP"));
    const std::string deep = gui::narrow(deep_);
    const std::string settings =
        "[Settings]\r\nFtAvailable=no\r\nSegInSepWnd=no\r\n"
        "[Programs]\r\nProgram1=&Compile\r\nProgram2=&Dead runner\r\nProgram3=&Here\r\n"
        // The stand-in compiler, found in the working directory by the command interpreter.
        "[Program-&Compile]\r\nProgramType=DOS\r\nSaveFile=no\r\n"
        "CommandLine=probe.exe --error=%NAME%.cpp:12 \"%FILE%\"\r\n"
        "WorkingDirectory=" + deep.substr(0, deep.size() - 1) + "\r\n"
        "StdOutRedirection=yes\r\nStdOutRedirTarget=%TEMP%\r\nResultFile=%STDOUT%\r\n"
        "ShowResultFile=yes\r\nRedirectionProgram=ZENT-RE\r\n"
        // A runner that does not exist: the start fails in another working directory.
        "[Program-&Dead runner]\r\nProgramType=DOS\r\nSaveFile=no\r\nCommandLine=probe.exe\r\n"
        "WorkingDirectory=" + gui::narrow(other_) + "\r\n"
        "StdOutRedirection=yes\r\nStdOutRedirTarget=%TEMP%\r\nResultFile=%STDOUT%\r\n"
        "RedirectionProgram=NOSUCHRE\r\n"
        // Started in the editor's current directory, which a working directory without a
        // drive leaves as it is.
        "[Program-&Here]\r\nProgramType=Windows\r\nSaveFile=no\r\n"
        "CommandLine=probe.exe --touch=here.txt\r\nWorkingDirectory=nodrive\r\n";
    ASSERT_TRUE(gui::write_file(ini(), settings));
    ASSERT_TRUE(program_.start(L"-i=\"" + ini() + L"\" \"" + deep_ + L"MAIN.CPP\"", deep_));
  }
  void TearDown() override {
    if (!program_.running()) return;
    for (HWND box : program_.open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program_.exit_or_kill();
  }

  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }

  // The Result file window: a dialog of the program that holds edit 71 and no OK button.
  HWND result_window() const {
    for (HWND w : gui::process_windows(program_.process_id(), L"#32770"))
      if (IsWindowVisible(w) && GetDlgItem(w, IDC_RESULT_TEXT) && !GetDlgItem(w, IDOK)) return w;
    return nullptr;
  }
  std::string shown() const {
    HWND window = result_window();
    HWND edit = window ? GetDlgItem(window, IDC_RESULT_TEXT) : nullptr;
    if (!edit) return std::string();
    // Asked by message: GetWindowText reads only a caption across processes.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return std::string();
    std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutA(edit, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&buffer[0]), SMTO_ABORTIFHUNG,
                        5000, &got);
    buffer.resize(static_cast<std::size_t>(got));
    return buffer;
  }
  // The result file named in the window's title ("<program> - <file>").
  std::wstring shown_file() const {
    HWND window = result_window();
    if (!window) return std::wstring();
    const std::wstring title = gui::window_text(window);
    const std::size_t dash = title.rfind(L" - ");
    return dash == std::wstring::npos ? std::wstring() : title.substr(dash + 3);
  }
  void press_ctrl(char digit) {
    SetForegroundWindow(program_.frame());
    program_.press_key(static_cast<WORD>(digit), {VK_CONTROL});
  }

  TempFolder dir_{L"zent gui program run "};
  std::wstring deep_, other_;
  Program program_;
};

TEST_F(ProgramRun, CtrlDigitRunsTheCompilerThroughTheRunnerAndShowsItsListing) {
  EXPECT_EQ(program_.menu_text(CMD_PROGRAM_FIRST), L"&Compile\tCTRL+1");
  press_ctrl('1');
  ASSERT_TRUE(gui::wait_until([&] { return gui::contains(shown(), "MAIN.cpp(12): error"); }, 20000))
      << "shown: " << shown();
  EXPECT_TRUE(gui::contains(shown(), "MAIN.CPP]")) << shown();  // the file argument, echoed
  gui::expect_screenshot(result_window(), L"program_run_result");
  const std::wstring first = shown_file();
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(gui::file_exists(first));
  // Nothing is watched any more: the program menus are back.
  EXPECT_TRUE(gui::wait_until([&] { return program_.item_enabled(7650); }, 5000));

  // The next run's result replaces the first, whose temporary file goes.
  press_ctrl('1');
  ASSERT_TRUE(gui::wait_until([&] { return !shown_file().empty() && shown_file() != first; }, 20000));
  EXPECT_TRUE(gui::wait_until([&] { return !gui::file_exists(first); }, 5000)) << gui::narrow(first);
  const std::wstring second = shown_file();
  EXPECT_TRUE(gui::contains(shown(), "MAIN.cpp(12): error"));

  // At exit the temporary result goes too.
  program_.exit_or_kill();
  DWORD code = 99;
  EXPECT_TRUE(program_.wait_exit(10000, &code));
  EXPECT_FALSE(gui::file_exists(second)) << gui::narrow(second);
}

TEST_F(ProgramRun, FailedStartKeepsTheCurrentDirectory) {
  press_ctrl('2');
  HWND box = program_.wait_box(L"Unable to execute program", 15000);
  ASSERT_NE(box, nullptr);
  gui::expect_screenshot(box, L"program_run_failed_start");
  EXPECT_TRUE(program_.answer(box, IDOK));
  EXPECT_TRUE(program_.item_enabled(CMD_PROGRAM_FIRST + 2));

  // The third program starts in the editor's current directory: still the start folder.
  press_ctrl('3');
  EXPECT_TRUE(gui::wait_until([&] { return gui::file_exists(deep_ + L"here.txt"); }, 15000))
      << "the run did not start in the start folder";
  EXPECT_FALSE(gui::file_exists(other_ + L"here.txt"));
}

}  // namespace
}  // namespace zent
