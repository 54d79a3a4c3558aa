// Program runs in the real program: Ctrl+1 runs a stand-in compiler through ZENT-RE.EXE with
// its output in a temporary file that the Result file window shows; the temporary result
// goes after the next run and at exit, and the settings file then names no result file; a
// start that fails leaves the current directory.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/resources/result_window_ids.h"
#include "app/tests/gui_support.h"
#include "helpers/tests/program_launch_win.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_PROGRAM_FIRST = 9000;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/programrun/" + name);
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
        // The result file of an earlier session, written back at exit.
        "[Settings]\r\nFtAvailable=no\r\nSegInSepWnd=no\r\nResultFile=" + deep + "OLD.LST\r\n"
        "[Programs]\r\nProgram1=&Compile\r\nProgram2=&Dead runner\r\nProgram3=&Here\r\nProgram4=&Inject\r\nProgram5=&Options\r\nProgram6=&Wait\r\n"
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
        "CommandLine=probe.exe --touch=here.txt\r\nWorkingDirectory=nodrive\r\n"
        // The selected text goes into the command line.
        "[Program-&Inject]\r\nProgramType=DOS\r\nSaveFile=no\r\n"
        "CommandLine=probe.exe %SELTEXT%\r\nWorkingDirectory=" + deep.substr(0, deep.size() - 1) + "\r\n"
        "StdOutRedirection=yes\r\nStdOutRedirTarget=%TEMP%\r\nResultFile=%STDOUT%\r\n"
        "ShowResultFile=yes\r\n"
        // Asks for the file that the stand-in makes.
        "[Program-&Options]\r\nProgramType=Windows\r\nSaveFile=no\r\n"
        "CommandLine=probe.exe --touch=%PROMPTFILE1:File to make%\r\nWorkingDirectory=%PROMPTVAL1%nodrive\r\n"
        // Watched until it ends, which it does once go.txt exists.
        "[Program-&Wait]\r\nProgramType=Windows\r\nSaveFile=no\r\nTerminationMessage=yes\r\n"
        "CommandLine=probe.exe --wait-for=go.txt\r\nWorkingDirectory=nodrive\r\n";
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
  // The program's temporary files (the parameter, status and result files of runs).
  static std::vector<std::wstring> temporary_files() {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((std::wstring(folder) + L"ZEN*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }
  // Search/Replace (Ctrl+H) over the whole diagram for `text`; the hit stays selected once
  // the Search bar is closed.
  bool select_by_search(const char* text) {
    SetForegroundWindow(program_.frame());
    program_.press_key('H', {VK_CONTROL});
    HWND dialog = program_.wait_window(L"#32770", L"Search/Replace", 10000);
    if (!dialog) return false;
    SendMessageTimeoutA(GetDlgItem(dialog, 71), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                        5000, nullptr);
    for (int id : {33, IDOK})
      SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                          reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)), SMTO_NORMAL, 10000, nullptr);
    program_.idle();
    HWND bar = program_.wait_window(L"#32770", L"Search", 5000);
    if (!bar) return false;
    SendMessageTimeoutW(bar, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(bar, IDCANCEL)), SMTO_NORMAL, 10000, nullptr);
    return gui::wait_until([&] { return !IsWindow(bar); }, 5000) && program_.idle();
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
  // The settings file no longer names a result file: the one shown last is gone.
  EXPECT_EQ(gui::profile_value(ini(), "Settings", "ResultFile"), "");
  EXPECT_TRUE(gui::contains(gui::read_file(ini()), "\nResultFile=\r\n"));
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

// A selected text that would add a second command to the interpreter's line refuses the run:
// nothing is started, no parameter file written.
TEST_F(ProgramRun, SelectedTextCannotAddACommand) {
  ASSERT_TRUE(select_by_search("& \"probe.exe\" --touch=injected.txt"));
  const std::vector<std::wstring> before = temporary_files();
  press_ctrl('4');
  HWND box = program_.wait_box(L"Unable to execute program Inject.", 15000);
  ASSERT_NE(box, nullptr);
  gui::expect_screenshot(box, L"program_run_refused_selection");
  EXPECT_TRUE(program_.answer(box, IDOK));
  Sleep(1000);
  EXPECT_FALSE(gui::file_exists(deep_ + L"injected.txt"));
  EXPECT_EQ(temporary_files(), before);
  EXPECT_EQ(result_window(), nullptr);
}

// The prompt of a program's command line is asked in dialog 580 before the run; Cancel runs
// nothing, OK runs it with the answer.
TEST_F(ProgramRun, PromptIsAskedBeforeTheRun) {
  press_ctrl('5');
  HWND dialog = program_.wait_window(L"#32770", L"Options", 10000);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(gui::window_text(GetDlgItem(dialog, 101)), L"File to make");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 3))) << "a file prompt offers the browse button";
  EXPECT_TRUE(program_.answer(dialog, IDCANCEL));
  Sleep(500);
  EXPECT_FALSE(gui::file_exists(deep_ + L"answered.txt"));

  press_ctrl('5');
  dialog = program_.wait_window(L"#32770", L"Options", 10000);
  ASSERT_NE(dialog, nullptr);
  SendMessageTimeoutA(GetDlgItem(dialog, 71), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("answered.txt"),
                      SMTO_NORMAL, 5000, nullptr);
  gui::expect_screenshot(dialog, L"program_run_prompt");
  EXPECT_TRUE(program_.answer(dialog, IDOK));
  EXPECT_TRUE(gui::wait_until([&] { return gui::file_exists(deep_ + L"answered.txt"); }, 15000))
      << "the answer did not reach the command line";
}

// While a started program is watched the program menus are gray and its keys do nothing;
// its end is reported and the menus come back.
TEST_F(ProgramRun, WatchedProgramGraysTheMenusUntilItsEndIsReported) {
  press_ctrl('6');
  ASSERT_TRUE(gui::wait_until([&] { return !program_.item_enabled(7650); }, 10000)) << "7650 stays enabled";
  // Another program's key is refused meanwhile.
  press_ctrl('3');
  Sleep(1000);
  EXPECT_FALSE(gui::file_exists(deep_ + L"here.txt"));
  ASSERT_TRUE(gui::write_file(deep_ + L"go.txt", "go"));
  HWND box = program_.wait_box(L"Program Wait terminated.", 15000);
  ASSERT_NE(box, nullptr);
  gui::expect_screenshot(box, L"program_run_terminated");
  EXPECT_TRUE(program_.answer(box, IDOK));
  EXPECT_TRUE(gui::wait_until([&] { return program_.item_enabled(7650); }, 5000));
  press_ctrl('3');
  EXPECT_TRUE(gui::wait_until([&] { return gui::file_exists(deep_ + L"here.txt"); }, 15000));
}

}  // namespace
}  // namespace zent
