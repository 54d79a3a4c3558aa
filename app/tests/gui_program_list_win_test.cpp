// Program linking in the real program: programs added and edited through the Programs and
// Program Settings dialogs, their checks at OK, the Execute submenu with its keys, and the
// list written by Save settings without losing hand-written keys.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/resources/programs_ids.h"
#include "app/resources/result_window_ids.h"
#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_EXIT = 2280;
constexpr unsigned CMD_SAVE_SETTINGS = 7600;
constexpr unsigned CMD_PROGRAM_LINKING = 7650;
constexpr unsigned CMD_PROGRAM_FIRST = 9000;

// A settings file with one hand-written program whose name has a mnemonic and whose
// section holds keys the program never writes.
const char kSettings[] =
    "[Settings]\r\nFtAvailable=no\r\n"
    "[Programs]\r\nProgram1=&CC\r\n"
    "[Program-&CC]\r\nProgramType=DOS\r\nCommandLine=cc.exe -c %FILE%\r\nSaveFile=yes\r\n"
    "ParsePattern1=%f(%l): error\r\nOutPattern1=%f:%l\r\n";

class ProgramLinking : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::write_file(ini(), kSettings));
    ASSERT_TRUE(program_.start(L"-i=\"" + ini() + L"\""));
  }
  void TearDown() override {
    if (!program_.running()) return;
    program_.exit_or_kill();
    DWORD code = 99;
    EXPECT_TRUE(program_.wait_exit(5000, &code));
  }

  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  std::string value(const char* section, const char* key) const {
    return gui::profile_value(ini(), section, key);
  }
  HWND wait_dialog(const wchar_t* title) {
    HWND dialog = program_.wait_window(L"#32770", title, 10000);
    EXPECT_NE(dialog, nullptr) << gui::narrow(title);
    return dialog;
  }
  HWND open_programs() {
    program_.post_command(CMD_PROGRAM_LINKING);
    return wait_dialog(L"Programs");
  }
  // Presses `button` of `dialog` and waits until the dialog is gone.
  void close_with(HWND dialog, int button) {
    gui::press_button(dialog, button);
    EXPECT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000)) << "the dialog stays";
    EXPECT_TRUE(program_.idle());
  }
  void click(HWND dialog, int id) {
    SendMessageTimeoutW(GetDlgItem(dialog, id), BM_CLICK, 0, 0, SMTO_NORMAL, 5000, nullptr);
  }
  bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
  // Remove in the Programs dialog, confirmed.
  void remove_selected(HWND list) {
    gui::press_button(list, IDC_PROGRAMS_REMOVE);
    HWND box = program_.wait_box(L"Remove program(s) from program list?");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(program_.answer(box, IDOK));
  }
  // Save settings with every box checked.
  void save_settings() {
    program_.post_command(CMD_SAVE_SETTINGS);
    HWND dialog = wait_dialog(L"Save settings");
    if (dialog) close_with(dialog, IDOK);
  }

  TempFolder dir_{L"zent gui programs "};
  Program program_;
};

TEST_F(ProgramLinking, AddedProgramIsCheckedListedInExecuteAndSaved) {
  EXPECT_EQ(program_.menu_text(CMD_PROGRAM_FIRST), L"&CC\tCTRL+1");
  HWND list = open_programs();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(gui::list_box_lines(GetDlgItem(list, IDC_PROGRAMS_LIST)), (std::vector<std::string>{"CC"}));
  EXPECT_TRUE(enabled(list, IDC_PROGRAMS_EDIT));
  gui::expect_screenshot(list, L"program-list");

  gui::press_button(list, IDC_PROGRAMS_ADD);
  HWND settings = wait_dialog(L"Program Settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_FALSE(enabled(settings, IDOK));  // no name, no command line yet
  EXPECT_FALSE(enabled(settings, IDC_PROGRAM_PIF_NAME));
  // A ']' would end the settings file's section name: OK stays gray.
  gui::set_control_text(settings, IDC_PROGRAM_NAME, L"Pro]be");
  gui::set_control_text(settings, IDC_PROGRAM_COMMAND_LINE, L"probe.exe --touch=x");
  EXPECT_FALSE(enabled(settings, IDOK));
  // A name that differs from one listed only in case and '&' is refused.
  gui::set_control_text(settings, IDC_PROGRAM_NAME, L"c&c");
  ASSERT_TRUE(enabled(settings, IDOK));
  gui::press_button(settings, IDOK);
  HWND box = program_.wait_box(L"Program name is not unique.");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(program_.answer(box, IDOK));
  ASSERT_TRUE(IsWindow(settings));

  // A redirection without its file is refused; the PIF controls come with the redirection.
  gui::set_control_text(settings, IDC_PROGRAM_NAME, L"&Probe");
  click(settings, IDC_PROGRAM_STDOUT);
  EXPECT_TRUE(enabled(settings, IDC_PROGRAM_PIF_NAME));
  EXPECT_TRUE(enabled(settings, IDC_PROGRAM_STDOUT_TARGET));
  gui::press_button(settings, IDOK);
  box = program_.wait_box(L"Filename for STDOUT redirection is missing.");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(program_.answer(box, IDOK));
  gui::set_control_text(settings, IDC_PROGRAM_STDOUT_TARGET, L"%TEMP%");
  gui::set_control_text(settings, IDC_PROGRAM_RESULT_FILE, L"%STDOUT%");
  click(settings, IDC_PROGRAM_SHOW_RESULT);
  EXPECT_TRUE(enabled(settings, IDC_PROGRAM_ONLY_IF_NOT_EMPTY));
  gui::expect_screenshot(settings, L"program-settings");
  close_with(settings, IDOK);

  EXPECT_EQ(gui::list_box_lines(GetDlgItem(list, IDC_PROGRAMS_LIST)),
            (std::vector<std::string>{"CC", "Probe"}));
  close_with(list, IDOK);

  // The Execute submenu in name order, with the keys of their places.
  EXPECT_EQ(program_.menu_text(CMD_PROGRAM_FIRST), L"&CC\tCTRL+1");
  EXPECT_EQ(program_.menu_text(CMD_PROGRAM_FIRST + 1), L"&Probe\tCTRL+2");
  EXPECT_TRUE(program_.item_enabled(CMD_PROGRAM_FIRST + 1));

  save_settings();
  EXPECT_EQ(value("Programs", "Program1"), "&CC");
  EXPECT_EQ(value("Programs", "Program2"), "&Probe");
  EXPECT_EQ(value("Program-&Probe", "CommandLine"), "probe.exe --touch=x");
  EXPECT_EQ(value("Program-&Probe", "StdOutRedirection"), "yes");
  EXPECT_EQ(value("Program-&Probe", "StdOutRedirTarget"), "%TEMP%");
  EXPECT_EQ(value("Program-&Probe", "RedirectionProgram"), "ZENT-RE");
  EXPECT_EQ(value("Program-&Probe", "SaveFile"), "yes");
  EXPECT_EQ(value("Program-&Probe", "ShowResultFile"), "yes");
  // The hand-written program keeps the keys the program does not write.
  EXPECT_EQ(value("Program-&CC", "ParsePattern1"), "%f(%l): error");
  EXPECT_EQ(value("Program-&CC", "OutPattern1"), "%f:%l");
}

TEST_F(ProgramLinking, RenameDeletesTheOldSectionAndCancelKeepsTheList) {
  HWND list = open_programs();
  ASSERT_NE(list, nullptr);
  // A double click on the one selected program edits it.
  HWND box_list = GetDlgItem(list, IDC_PROGRAMS_LIST);
  RECT client = {};
  GetClientRect(box_list, &client);
  gui::post_click(box_list, 0, 5 - client.bottom / 2, false, true);
  HWND settings = wait_dialog(L"Program Settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(gui::control_text(settings, IDC_PROGRAM_COMMAND_LINE), L"cc.exe -c %FILE%");
  // Its own name is no clash.
  gui::set_control_text(settings, IDC_PROGRAM_NAME, L"Cee");
  close_with(settings, IDOK);
  EXPECT_EQ(gui::list_box_lines(GetDlgItem(list, IDC_PROGRAMS_LIST)), (std::vector<std::string>{"Cee"}));
  close_with(list, IDOK);
  EXPECT_EQ(program_.menu_text(CMD_PROGRAM_FIRST), L"Cee\tCTRL+1");

  // Removing it and cancelling changes nothing.
  list = open_programs();
  ASSERT_NE(list, nullptr);
  remove_selected(list);
  EXPECT_TRUE(gui::list_box_lines(GetDlgItem(list, IDC_PROGRAMS_LIST)).empty());
  EXPECT_FALSE(enabled(list, IDC_PROGRAMS_EDIT));
  EXPECT_FALSE(enabled(list, IDC_PROGRAMS_REMOVE));
  close_with(list, IDCANCEL);
  EXPECT_EQ(program_.menu_text(CMD_PROGRAM_FIRST), L"Cee\tCTRL+1");

  save_settings();
  EXPECT_EQ(value("Programs", "Program1"), "Cee");
  EXPECT_EQ(value("Program-Cee", "CommandLine"), "cc.exe -c %FILE%");
  EXPECT_EQ(value("Program-&CC", "ParsePattern1"), "");
  EXPECT_EQ(value("Program-&CC", "CommandLine"), "");
}

TEST_F(ProgramLinking, RemovingEveryProgramGraysExecute) {
  HWND list = open_programs();
  ASSERT_NE(list, nullptr);
  remove_selected(list);
  EXPECT_TRUE(enabled(list, IDC_PROGRAMS_ADD));
  close_with(list, IDOK);

  EXPECT_EQ(program_.menu_text(CMD_PROGRAM_FIRST), L"Compiler");
  bool found = false;
  for (const gui::MenuItem& item : program_.menu())
    if (item.id == -1 && item.text == L"Exe&cute") {
      found = true;
      EXPECT_TRUE(item.state & MF_GRAYED) << "the Execute popup stays enabled";
    }
  EXPECT_TRUE(found) << "no Execute popup";

  save_settings();
  EXPECT_EQ(value("Programs", "Program1"), "");
  EXPECT_EQ(value("Program-&CC", "ParsePattern1"), "");
}

TEST_F(ProgramLinking, ThirtyTwoProgramsFillTheKeysAndGrayAdd) {
  program_.exit_or_kill();
  std::string ini = "[Settings]\r\nFtAvailable=no\r\n[Programs]\r\n";
  for (int n = 1; n <= 33; ++n) ini += "Program" + std::to_string(n) + "=P" + std::to_string(100 + n) + "\r\n";
  ASSERT_TRUE(gui::write_file(this->ini(), ini));
  ASSERT_TRUE(program_.start(L"-i=\"" + this->ini() + L"\""));

  // The 33rd is not read; the keys of the places that have one.
  EXPECT_EQ(program_.menu_text(CMD_PROGRAM_FIRST + 9), L"P110\tCTRL+0");
  EXPECT_EQ(program_.menu_text(CMD_PROGRAM_FIRST + 10), L"P111\tCTRL+SHIFT+1");
  EXPECT_EQ(program_.menu_text(CMD_PROGRAM_FIRST + 20), L"P121\tCTRL+ALT+1");
  EXPECT_EQ(program_.menu_text(CMD_PROGRAM_FIRST + 31), L"P132\tCTRL+SHIFT+ALT+2");
  EXPECT_EQ(program_.menu_state(CMD_PROGRAM_FIRST + 32), 0xFFFFFFFFu);
  HWND list = open_programs();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(gui::list_box_lines(GetDlgItem(list, IDC_PROGRAMS_LIST)).size(), 32u);
  EXPECT_FALSE(enabled(list, IDC_PROGRAMS_ADD));
  // Room for one again after a removal.
  remove_selected(list);
  EXPECT_TRUE(enabled(list, IDC_PROGRAMS_ADD));
  close_with(list, IDCANCEL);
}

TEST_F(ProgramLinking, BrowsedProgramInAFolderWithBlanksGoesInQuoted) {
  const std::wstring tool = dir_.at(L"tool.exe");
  ASSERT_TRUE(gui::write_file(tool, "MZ"));
  HWND list = open_programs();
  ASSERT_NE(list, nullptr);
  gui::press_button(list, IDC_PROGRAMS_EDIT);
  HWND settings = wait_dialog(L"Program Settings");
  ASSERT_NE(settings, nullptr);
  // A double click in the command line browses as its "..." button does.
  gui::post_click(GetDlgItem(settings, IDC_PROGRAM_COMMAND_LINE), 0, 0, false, true);
  HWND browse = wait_dialog(L"Execute program");
  ASSERT_NE(browse, nullptr);
  EXPECT_EQ(gui::control_text(browse, IDOK), L"&Ok");
  EXPECT_EQ(gui::control_text(browse, IDCANCEL), L"&Cancel");
  gui::choose_file_name(browse, tool);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(browse); }, 10000));
  EXPECT_TRUE(program_.idle());
  // The old arguments stay behind the chosen path.
  EXPECT_EQ(gui::control_text(settings, IDC_PROGRAM_COMMAND_LINE), L"\"" + tool + L"\" -c %FILE%");

  // The directory chooser starts in the field's directory and gives it back without a
  // file name or a closing backslash.
  const std::wstring folder = dir_.path().substr(0, dir_.path().size() - 1);
  gui::set_control_text(settings, IDC_PROGRAM_WORKING_DIRECTORY, folder);
  gui::press_button(settings, IDC_PROGRAM_BROWSE_DIRECTORY);
  HWND chooser = wait_dialog(L"Working directory");
  ASSERT_NE(chooser, nullptr);
  gui::press_button(chooser, IDOK);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(chooser); }, 10000));
  EXPECT_TRUE(program_.idle());
  auto upper = [](std::wstring text) {
    CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
  };
  EXPECT_EQ(upper(gui::control_text(settings, IDC_PROGRAM_WORKING_DIRECTORY)), upper(folder));
  close_with(settings, IDCANCEL);
  close_with(list, IDCANCEL);
}

// A program added through the dialogs, left a DOS program with its standard output in a
// temporary file shown on termination, runs on its key through the runner, and the Result
// file window shows what it printed.
TEST_F(ProgramLinking, AddedProgramRunsOnCtrl1) {
  const std::wstring probe = gui::bin_folder() + L"std_probe.exe";
  ASSERT_TRUE(gui::file_exists(probe));
  ASSERT_TRUE(gui::file_exists(gui::bin_folder() + L"ZENT-RE.EXE"));
  const std::wstring folder = dir_.path().substr(0, dir_.path().size() - 1);
  const std::wstring touched = dir_.at(L"touched.txt");
  HWND list = open_programs();
  ASSERT_NE(list, nullptr);
  // The hand-written program goes, so that the new one is the first.
  remove_selected(list);
  gui::press_button(list, IDC_PROGRAMS_ADD);
  HWND settings = wait_dialog(L"Program Settings");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(IsDlgButtonChecked(settings, IDC_PROGRAM_DOS), BST_CHECKED);
  gui::set_control_text(settings, IDC_PROGRAM_NAME, L"Probe");
  const std::wstring command = L"\"" + probe + L"\" --error=probe.c:7 --touch=touched.txt";
  ASSERT_LT(command.size(), 129u) << "the command line field takes 128 characters";
  gui::set_control_text(settings, IDC_PROGRAM_COMMAND_LINE, command);
  gui::set_control_text(settings, IDC_PROGRAM_WORKING_DIRECTORY, folder);
  click(settings, IDC_PROGRAM_SAVE_FILE);  // nothing to save first
  click(settings, IDC_PROGRAM_STDOUT);
  gui::set_control_text(settings, IDC_PROGRAM_STDOUT_TARGET, L"%TEMP%");
  gui::set_control_text(settings, IDC_PROGRAM_RESULT_FILE, L"%STDOUT%");
  click(settings, IDC_PROGRAM_SHOW_RESULT);
  EXPECT_EQ(IsDlgButtonChecked(settings, IDC_PROGRAM_SHOW_RESULT), BST_CHECKED);
  EXPECT_EQ(gui::control_text(settings, IDC_PROGRAM_PIF_NAME), L"ZENT-RE");
  close_with(settings, IDOK);
  close_with(list, IDOK);
  EXPECT_EQ(program_.menu_text(CMD_PROGRAM_FIRST), L"Probe\tCTRL+1");

  SetForegroundWindow(program_.frame());
  program_.press_key('1', {VK_CONTROL});
  // The Result file window: a dialog of the program with the result's edit and no OK.
  HWND result = nullptr;
  gui::wait_until(
      [&] {
        for (HWND w : gui::process_windows(program_.process_id(), L"#32770"))
          if (IsWindowVisible(w) && GetDlgItem(w, IDC_RESULT_TEXT) && !GetDlgItem(w, IDOK)) result = w;
        return result != nullptr;
      },
      20000);
  if (!result) {
    std::string seen;
    for (HWND w : gui::process_windows(program_.process_id(), L"#32770"))
      seen += " [" + gui::narrow(gui::window_text(w)) + ": " + gui::narrow(gui::box_text(w)) + "]";
    FAIL() << "no Result file window after Ctrl+1; dialogs:" << seen
           << (gui::file_exists(touched) ? " (the program ran)" : " (the program did not run)");
  }
  EXPECT_TRUE(gui::wait_until(
      [&] { return gui::contains(gui::narrow(gui::control_text(result, IDC_RESULT_TEXT)), "probe.c(7): error"); },
      15000))
      << "shown: " << gui::narrow(gui::control_text(result, IDC_RESULT_TEXT));
  EXPECT_TRUE(gui::file_exists(touched)) << "the program did not run in its working directory";
  gui::expect_screenshot(result, L"program-added-run-result");
}

// While a started program is watched for its end, Program linking does nothing, so that the
// run's entry stays as it was started.
TEST_F(ProgramLinking, NoProgramLinkingWhileARunIsWatched) {
  program_.exit_or_kill();
  const std::wstring editor = gui::bin_folder() + L"editor_standin.exe";
  ASSERT_TRUE(gui::file_exists(editor));
  ASSERT_TRUE(gui::write_file(dir_.at(L"dummy.txt"), "x"));
  const std::string ini = "[Settings]\r\nFtAvailable=no\r\n[Programs]\r\nProgram1=Waiter\r\n"
                          "[Program-Waiter]\r\nProgramType=Windows\r\nSaveFile=no\r\n"
                          "TerminationMessage=yes\r\nCommandLine=\"\"" + gui::narrow(editor) +
                          "\" --sleep=4000 \"" + gui::narrow(dir_.at(L"dummy.txt")) + "\"\"\r\n";
  ASSERT_TRUE(gui::write_file(this->ini(), ini));
  ASSERT_TRUE(program_.start(L"-i=\"" + this->ini() + L"\""));

  program_.post_command(CMD_PROGRAM_FIRST);
  EXPECT_TRUE(program_.idle());
  program_.post_command(CMD_PROGRAM_LINKING);
  EXPECT_EQ(program_.wait_window(L"#32770", L"Programs", 1500), nullptr) << "opened during the run";
  HWND box = program_.wait_box(L"Program Waiter terminated.", 15000);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(program_.answer(box, IDOK));
  HWND list = open_programs();
  ASSERT_NE(list, nullptr);
  close_with(list, IDCANCEL);
}

}  // namespace
}  // namespace zent
