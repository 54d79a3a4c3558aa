// The frame as a user meets it: its menu after start-up, the status-bar toggle, and what a
// batch run that cannot do its work leaves behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/resources/frame_ids.h"
#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr UINT kAbsent = 0xFFFFFFFFu;

// The text of a message box: its static controls.
std::wstring box_text(HWND box) {
  std::wstring text;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (gui::class_name(c) == L"Static") text += gui::window_text(c);
  return text;
}

class FrameProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::write_file(ini(), "[Settings]\r\nFtAvailable=no\r\n"));
  }
  std::wstring ini() const { return dir_.at(L"FRAME.INI"); }
  std::wstring arguments(const std::wstring& rest) const {
    return L"-i=\"" + ini() + L"\" " + rest;
  }
  void exit_program() {
    program_.post_command(CMD_EXIT);
    DWORD code = 99;
    ASSERT_TRUE(program_.wait_exit(20000, &code));
    EXPECT_EQ(code, 0u);
  }
  TempFolder dir_{L"zent-frame-"};
  Program program_;
};

TEST_F(FrameProgram, TheMenuShowsWhatThisEditionAndThisRunHave) {
  ASSERT_TRUE(program_.start(arguments(L"")));
  // Removed at start-up: Generate all always, the browser's commands with the browser off.
  EXPECT_EQ(program_.menu_state(CMD_GENERATE_ALL), kAbsent);
  EXPECT_EQ(program_.menu_state(CMD_VIEW_DEFINITION), kAbsent);
  EXPECT_EQ(program_.menu_state(CMD_VIEW_REFERENCES), kAbsent);
  EXPECT_EQ(program_.menu_state(CMD_PROJECT), kAbsent);
  // The toolbar library lies beside the program: both bars can be turned on.
  EXPECT_FALSE(program_.menu_state(CMD_TOOLBAR) & MF_GRAYED);
  EXPECT_FALSE(program_.menu_state(CMD_TOOLBOX) & MF_GRAYED);
  // The add-in popup waits for an add-in.
  EXPECT_TRUE(program_.menu_state(CMD_ADDIN_EMPTY) & MF_GRAYED);
  // This edition shows "Class" for Class/Interface.
  EXPECT_EQ(program_.menu_text(CMD_INSERT_CLASS), L"Cla&ss");
  EXPECT_EQ(program_.menu_text(CMD_ENCLOSE_CLASS), L"Cla&ss");
  // Commands the program has are enabled; the status bar is on and checked.
  EXPECT_FALSE(program_.menu_state(CMD_EXIT) & MF_GRAYED);
  EXPECT_FALSE(program_.menu_state(CMD_SAVE_SETTINGS) & MF_GRAYED);
  EXPECT_TRUE(program_.menu_state(CMD_STATUS_BAR) & MF_CHECKED);
  exit_program();
}

// The Java mode has no access-specifier, break and continue inserts; a browser command
// that is asked for stays in the menu, gray while the browser cannot be bound.
TEST_F(FrameProgram, SettingsDecideWhichEditionAndBrowserItemsStay) {
  ASSERT_TRUE(gui::write_file(
      ini(), "[Settings]\r\nFtAvailable=no\r\nJavaMode=yes\r\nBrowserSupportDef=yes\r\n"));
  ASSERT_TRUE(program_.start(arguments(L"")));
  for (UINT id : {CMD_INSERT_PRIVATE, CMD_INSERT_PUBLIC, CMD_INSERT_PROTECTED, CMD_INSERT_BREAK,
                  CMD_INSERT_CONTINUE})
    EXPECT_EQ(program_.menu_state(id), kAbsent) << id;
  EXPECT_EQ(program_.menu_text(CMD_INSERT_CLASS), L"Cla&ss/Interface");
  EXPECT_TRUE(program_.menu_state(CMD_VIEW_DEFINITION) & MF_GRAYED);
  EXPECT_EQ(program_.menu_state(CMD_VIEW_REFERENCES), kAbsent);
  EXPECT_TRUE(program_.menu_state(CMD_PROJECT) & MF_GRAYED);
  exit_program();
}

TEST_F(FrameProgram, TheStatusBarCommandHidesAndShowsTheBar) {
  ASSERT_TRUE(program_.start(arguments(L"")));
  HWND bar = FindWindowExW(program_.frame(), nullptr, L"HpmStatus", nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(IsWindowVisible(bar));
  RECT with_bar;
  GetWindowRect(program_.mdi_client(), &with_bar);

  ASSERT_TRUE(program_.send_command(CMD_STATUS_BAR));
  EXPECT_FALSE(IsWindowVisible(bar));
  EXPECT_FALSE(program_.menu_state(CMD_STATUS_BAR) & MF_CHECKED);
  EXPECT_TRUE(program_.menu_state(CMD_PAGE_NUMBERS) & MF_GRAYED);
  RECT without_bar;
  GetWindowRect(program_.mdi_client(), &without_bar);
  EXPECT_GT(without_bar.bottom, with_bar.bottom) << "the MDI client takes the bar's room";

  ASSERT_TRUE(program_.send_command(CMD_STATUS_BAR));
  EXPECT_TRUE(IsWindowVisible(bar));
  EXPECT_TRUE(program_.menu_state(CMD_STATUS_BAR) & MF_CHECKED);
  exit_program();
}

// With Scroll Lock on, Down scrolls the diagram window a line (the navigation filter turns
// the key into the window's scroll command); with it off, the same key does not scroll.
// Scroll positions live in the program's process, so the window's picture tells.
TEST_F(FrameProgram, ScrollLockTurnsTheArrowKeysIntoScrolling) {
  std::string source;
  for (int i = 0; i < 300; ++i)
    source += "int value" + std::to_string(i) + " = " + std::to_string(i) + ";\r\n";
  const std::wstring file = dir_.at(L"TALL.CPP");
  ASSERT_TRUE(gui::write_file(file, source));
  ASSERT_TRUE(program_.start(arguments(L"\"" + file + L"\"")));
  HWND view = program_.active_diagram_window();
  ASSERT_NE(view, nullptr);
  SetForegroundWindow(program_.frame());
  ASSERT_TRUE(program_.idle());
  auto picture = [&](const wchar_t* name) {
    const std::wstring path = gui::screenshot_folder() + name;
    EXPECT_TRUE(gui::save_screenshot(view, path));
    return gui::read_file(path);
  };
  // The toggle state of Scroll Lock belongs to the display, and this process does not see
  // it change: one Down is pressed in each state, and exactly one of the two must scroll.
  const std::string top = picture(L"scroll_lock_top.png");
  program_.press_key(VK_DOWN);
  ASSERT_TRUE(program_.idle());
  const std::string first = picture(L"scroll_lock_first_down.png");
  const bool first_scrolled = first != top;
  program_.press_key(VK_SCROLL);
  program_.press_key(VK_DOWN);
  ASSERT_TRUE(program_.idle());
  const bool second_scrolled = picture(L"scroll_lock_second_down.png") != first;
  program_.press_key(VK_SCROLL);  // Scroll Lock as it was
  EXPECT_NE(first_scrolled, second_scrolled)
      << "Down scrolls a line with Scroll Lock on and does not scroll with it off";
  exit_program();
}

// Close window sent while the document has one window (by another program, say) leaves it.
TEST_F(FrameProgram, TheLastDiagramWindowStaysWhateverAsksItToClose) {
  ASSERT_TRUE(program_.start(arguments(L"")));
  ASSERT_EQ(program_.diagram_windows().size(), 1u);
  ASSERT_TRUE(program_.send_command(CMD_CLOSE_WINDOW));
  ASSERT_TRUE(program_.idle());
  EXPECT_EQ(program_.diagram_windows().size(), 1u);
  exit_program();
}

// A batch save of a file that does not open: the run ends by itself with a non-zero code,
// its message is in the log beside the settings file, and the target is not written.
TEST_F(FrameProgram, AFailedBatchRunLogsItsMessageAndEndsNonZero) {
  const std::wstring missing = dir_.at(L"NOTHERE.CPP");
  const std::wstring out = dir_.at(L"OUT.CPP");
  ASSERT_TRUE(program_.launch(arguments(L"-s=\"" + out + L"\" \"" + missing + L"\"")));
  DWORD code = 0;
  ASSERT_TRUE(program_.wait_exit(30000, &code)) << "the batch run waits for a person";
  EXPECT_EQ(code, 2u);
  EXPECT_FALSE(gui::file_exists(out));
  bool logged = false;
  const std::string log = gui::read_file(dir_.at(L"FRAME.LOG"), &logged);
  ASSERT_TRUE(logged);
  EXPECT_NE(log.find("NOTHERE.CPP"), std::string::npos) << log;
}

// A file name too long for a document is refused whole: a cut name would be another file.
TEST_F(FrameProgram, AnOverlongFileNameIsRefusedNotCut) {
  const std::wstring long_name = dir_.at(std::wstring(300 - dir_.path().size(), L'A') + L".CPP");
  ASSERT_TRUE(program_.launch(arguments(L"-s=\"" + dir_.at(L"OUT.CPP") + L"\" \"" + long_name + L"\"")));
  DWORD code = 0;
  ASSERT_TRUE(program_.wait_exit(30000, &code));
  EXPECT_EQ(code, 2u);
  EXPECT_FALSE(gui::file_exists(dir_.at(L"OUT.CPP")));
}

// A batch print: printing is not part of the program yet, so the run ends non-zero and
// its log names the command that did not complete.
TEST_F(FrameProgram, ABatchCommandThatCannotRunEndsTheRunNonZero) {
  // A print on a printer that the system does not know.
  ASSERT_TRUE(gui::write_file(
      ini(), "[Settings]\r\nFtAvailable=no\r\ndevice=NoSuchPrinter,wineps.drv,NUL:\r\n"));
  const std::wstring source = dir_.at(L"PRINT.CPP");
  ASSERT_TRUE(gui::write_file(source, "int f();\r\n"));
  ASSERT_TRUE(program_.launch(arguments(L"-p \"" + source + L"\"")));
  DWORD code = 0;
  ASSERT_TRUE(program_.wait_exit(30000, &code));
  EXPECT_EQ(code, 3u);
  const std::string log = gui::read_file(dir_.at(L"FRAME.LOG"));
  EXPECT_NE(log.find("Command 2225 did not complete"), std::string::npos) << log;
}

// A batch save that works writes the target under the name of the s option and ends 0.
TEST_F(FrameProgram, ABatchSaveWritesTheTargetAndEndsWithZero) {
  const std::wstring source = dir_.at(L"IN.CPP");
  ASSERT_TRUE(gui::write_file(source, "int main()\r\n{\r\n  return 0;\r\n}\r\n"));
  const std::wstring out = dir_.at(L"OUT.CPP");
  ASSERT_TRUE(program_.launch(arguments(L"-s=\"" + out + L"\" \"" + source + L"\"")));
  DWORD code = 99;
  ASSERT_TRUE(program_.wait_exit(30000, &code));
  EXPECT_EQ(code, 0u);
  bool written = false;
  const std::string saved = gui::read_file(out, &written);
  ASSERT_TRUE(written);
  EXPECT_NE(saved.find("return 0;"), std::string::npos) << saved;
}

// A file named on the command line that is not there: the program asks whether to create
// it; Yes saves a new diagram under the name, No leaves an untitled one and no file.
TEST_F(FrameProgram, AMissingFileIsCreatedOnlyWhenTheUserSaysYes) {
  for (int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
    const std::wstring file = dir_.at(answer == IDYES ? L"NEWYES.CPP" : L"NEWNO.CPP");
    ASSERT_TRUE(program_.launch(arguments(L"\"" + file + L"\"")));
    HWND box = program_.wait_window(L"#32770", L"", 20000);
    ASSERT_NE(box, nullptr);
    const std::wstring said = box_text(box);
    EXPECT_NE(said.find(L"does not exist"), std::wstring::npos) << gui::narrow(said);
    PostMessageW(box, WM_COMMAND, answer, 0);
    ASSERT_TRUE(gui::wait_until([&] {
      HWND f = program_.frame();
      return f && IsWindowEnabled(f) && IsWindowVisible(f);
    }, 20000));
    ASSERT_TRUE(program_.idle());
    const std::wstring title = gui::window_text(program_.frame());
    if (answer == IDYES) {
      EXPECT_TRUE(gui::file_exists(file));
      EXPECT_NE(title.find(L"NEWYES.CPP"), std::wstring::npos) << gui::narrow(title);
    } else {
      EXPECT_FALSE(gui::file_exists(file));
      EXPECT_NE(title.find(L"(Untitled)"), std::wstring::npos) << gui::narrow(title);
    }
    exit_program();
  }
}

// A copy of the program in a folder of its own with a file-transfer library that answers
// the wrong version: the program says so once (message 20037 naming ZENT-FTL.DLL) and runs
// on without transfers.
TEST_F(FrameProgram, ATransferLibraryOfTheWrongVersionIsReportedAndLeftAlone) {
  TempFolder install(L"zent-install-");
  const std::wstring exe = install.at(L"ZENT-CPP.EXE");
  ASSERT_TRUE(CopyFileW(gui::program_path().c_str(), exe.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW((gui::bin_folder() + L"zent-ftl-16.dll").c_str(),
                        install.at(L"ZENT-FTL.DLL").c_str(), FALSE));
  ASSERT_TRUE(gui::write_file(ini(), "[Settings]\r\n"));  // transfers on by default
  std::wstring line = L"\"" + exe + L"\" " + arguments(L"");
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                             install.path().c_str(), &startup, &process));
  std::wstring said;
  const bool asked = gui::wait_until([&] {
    for (HWND box : gui::process_windows(process.dwProcessId, L"#32770")) {
      if (!IsWindowVisible(box)) continue;
      said += box_text(box);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      return true;
    }
    return false;
  }, 30000);
  EXPECT_TRUE(asked);
  EXPECT_NE(said.find(L"wrong version"), std::wstring::npos) << gui::narrow(said);
  EXPECT_NE(said.find(L"ZENT-FTL.DLL"), std::wstring::npos) << gui::narrow(said);
  HWND frame = nullptr;
  EXPECT_TRUE(gui::wait_until([&] {
    std::vector<HWND> frames = gui::process_windows(process.dwProcessId, L"zuzared");
    frame = frames.empty() ? nullptr : frames[0];
    return frame && IsWindowEnabled(frame);
  }, 20000));
  if (frame) PostMessageW(frame, WM_COMMAND, CMD_EXIT, 0);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(process.hProcess, &code);
  EXPECT_EQ(code, 0u);
  if (code == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// The files "ZEN*.TMP" in the system's temporary folder.
std::vector<std::wstring> temp_files() {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((std::wstring(dir) + L"ZEN*.TMP").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

// Each run removes its own temporary file at the end, and only its own: a file of the
// name another run would use stays.
TEST_F(FrameProgram, ARunRemovesItsOwnTemporaryFileAndNoOther) {
  const std::wstring shared = L"C:\\zuzared.ftp";
  ASSERT_TRUE(gui::write_file(shared, "another run's file"));
  const std::vector<std::wstring> before = temp_files();
  ASSERT_TRUE(program_.start(arguments(L"")));
  EXPECT_GT(temp_files().size(), before.size()) << "the run has a temporary file";
  exit_program();
  EXPECT_EQ(temp_files(), before);
  EXPECT_TRUE(gui::file_exists(shared));
  DeleteFileW(shared.c_str());
}

// A second program started while the first runs comes up like the first, without a
// message, and both end normally.
TEST_F(FrameProgram, ASecondInstanceStartsBesideTheFirst) {
  ASSERT_TRUE(program_.start(arguments(L"")));
  Program second;
  ASSERT_TRUE(second.start(arguments(L"")));
  EXPECT_NE(second.frame(), program_.frame());
  EXPECT_EQ(second.diagram_windows().size(), 1u);
  for (HWND w : gui::process_windows(second.process_id(), L"#32770"))
    EXPECT_FALSE(IsWindowVisible(w)) << gui::narrow(gui::window_text(w));
  second.post_command(CMD_EXIT);
  DWORD code = 99;
  ASSERT_TRUE(second.wait_exit(20000, &code));
  EXPECT_EQ(code, 0u);
  exit_program();
}

// The program's window procedures and the callbacks the libraries are given are exported
// under their names.
TEST(ProgramExports, TheFrameAndHelpCallbacksAreExportedByName) {
  HMODULE program = LoadLibraryExW(gui::program_path().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(program, nullptr) << GetLastError();
  for (const char* name : {"LUM_WINDOW_PROC", "LUMMDICHILDWNDPROC", "FWHPMSTATUS", "FHHPMFILTER",
                           "HPMENUM", "EXHPMSETCONTEXT", "EXHPMRESTORECONTEXT",
                           "EXENABLEMODELESSWINDOWS", "EXVRKNOTIFY"})
    EXPECT_NE(GetProcAddress(program, name), nullptr) << name;
  FreeLibrary(program);
}

}  // namespace
}  // namespace zent
