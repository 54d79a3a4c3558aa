// The Transfer and File transfer settings commands in the real program under Wine, with the real file-transfer library beside it: the question before a transfer, the export and save it runs, the transfer list it offers and sends through a stand-in DOS product, the settings dialog's OK that the closing question and the settings file follow, and a library of the wrong version that leaves both commands gray. Screenshots of the question, the list and the settings dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/tests/gui_probe.h"
#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_EXPORT_AS = 2255;
constexpr unsigned CMD_TRANSFER = 2260;
constexpr unsigned CMD_EXIT = 2280;
constexpr unsigned CMD_DELETE = 2365;
constexpr unsigned CMD_SAVE = 2210;
constexpr unsigned CMD_FILE_TRANSFER = 7530;
constexpr int kFileNameEdit = 1152;
// The library's transfer-list dialog: its list, Start and Close; the settings dialog's host.
constexpr int kListBox = 61;
constexpr int kStartList = 3;
constexpr int kCloseList = 2;
constexpr int kDefaultList = 9;
constexpr int kSettingsHost = 31;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/transfer/" + name);
}

std::wstring control_text(HWND dialog, int id) {
  wchar_t text[512] = L"";
  SendMessageTimeoutW(GetDlgItem(dialog, id), WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text),
                      SMTO_NORMAL, 5000, nullptr);
  return text;
}

std::vector<std::wstring> list_lines(HWND dialog) {
  std::vector<std::wstring> lines;
  HWND list = GetDlgItem(dialog, kListBox);
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t line[1024] = L"";
    if (SendMessageW(list, LB_GETTEXTLEN, i, 0) < 1024)
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
    lines.push_back(line);
  }
  return lines;
}

// An environment variable set for the test and the programs it starts, put back afterwards.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const wchar_t* name, const std::wstring& value) : name_(name) {
    wchar_t old[32768];
    const DWORD n = GetEnvironmentVariableW(name, old, 32768);
    had_ = n > 0 && n < 32768;
    if (had_) old_.assign(old, n);
    SetEnvironmentVariableW(name, value.c_str());
  }
  ~ScopedEnvironment() { SetEnvironmentVariableW(name_.c_str(), had_ ? old_.c_str() : nullptr); }
  const std::wstring& old_value() const { return old_; }

 private:
  std::wstring name_, old_;
  bool had_ = false;
};

class TransferInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::copy_test_file(data_file("PROG.CPP"), file()));
    CreateDirectoryW(dir_.at(L"hosts").c_str(), nullptr);
    CreateDirectoryW(dir_.at(L"hosts\\HOSTA").c_str(), nullptr);
    write_settings(L"HOSTA");
  }
  void TearDown() override { program_.exit_or_kill(); }

  // The product, a partner, the admission and overwriting, as the settings dialog stores them.
  void write_settings(const std::wstring& partner) {
    ASSERT_TRUE(gui::write_file(ini(), "[Settings]\r\nFileTransfer=DURMEX (KRV)\r\nFtPartnerName=" +
                                           gui::narrow(partner) +
                                           "\r\nFtTransferAdmission=U1,A1\r\nFtOverwrite=yes\r\n"));
  }
  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  std::wstring file() const { return dir_.at(L"PROG.CPP"); }
  void start() {
    ASSERT_TRUE(program_.start(L"\"-i=" + ini() + L"\" \"" + file() + L"\"", dir_.path()));
    ASSERT_TRUE(program_.open_boxes().empty()) << gui::narrow(gui::box_text(program_.open_boxes()[0]));
  }
  // A file dialog of the program: the name typed into its name field, then Ok.
  void choose(HWND dialog, const std::wstring& name) {
    SendMessageW(GetDlgItem(dialog, kFileNameEdit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  }
  void press(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
  // The document gets an export name through Export as, then one statement is deleted.
  void export_then_change() {
    program_.post_command(CMD_EXPORT_AS);
    HWND dialog = program_.wait_window(L"#32770", L"Export as", 10000);
    ASSERT_NE(dialog, nullptr) << "no Export as dialog";
    choose(dialog, exported());
    ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000)) << "the dialog stayed";
    program_.idle();
    ASSERT_TRUE(gui::file_exists(exported()));
    gui::post_click(program_.active_diagram_window(), 0, -15);
    program_.idle();
    ASSERT_TRUE(program_.item_enabled(CMD_DELETE)) << "the statement is not selected";
    ASSERT_TRUE(program_.send_command(CMD_DELETE));
    program_.idle();
    ASSERT_TRUE(program_.item_enabled(CMD_SAVE)) << "the document is not modified";
  }
  std::wstring exported() const { return dir_.at(L"PROG.WDX"); }
  // The list's "Default list" button, enabled only for a default list handed over, fills the
  // list with it.
  std::vector<std::wstring> show_default_list(HWND list) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(list, kDefaultList))) << "no default list was handed over";
    press(list, kDefaultList);
    std::vector<std::wstring> lines;
    gui::wait_until([&] { return !(lines = list_lines(list)).empty(); }, 5000);
    return lines;
  }
  // Close of the transfer list; a question about saving the list is answered No. True when
  // the list is gone.
  bool close_list(HWND list) {
    press(list, kCloseList);
    return gui::wait_until(
        [&] {
          for (HWND box : program_.open_boxes())
            if (box != list && IsWindowVisible(box)) PostMessageW(box, WM_COMMAND, IDNO, 0);
          return !IsWindow(list);
        },
        10000);
  }

  TempFolder dir_{L"zent-transfer-"};
  Program program_;
};

// Transfer on a modified document with an export name: "Export/Save current changes?", Yes
// writes both files, the list offers both, and Start sends both through DURMEX's command file
// to the stand-in host.
TEST_F(TransferInTheProgram, YesExportsAndSavesAndStartSendsBothFiles) {
  const std::wstring fakes = gui::bin_folder() + L"fakes";
  ASSERT_TRUE(gui::file_exists(fakes + L"\\DOSXMV.EXE")) << "the stand-in products are not built";
  ScopedEnvironment path(L"PATH", L"");
  SetEnvironmentVariableW(L"PATH", (fakes + L";" + path.old_value()).c_str());
  ScopedEnvironment hosts(L"ZENT_FAKE_HOSTS", dir_.at(L"hosts"));
  ScopedEnvironment log(L"ZENT_FAKE_LOG", dir_.at(L"fake.log"));
  ScopedEnvironment script(L"ZENT_FAKE_SCRIPT", dir_.at(L"fake.script"));

  start();
  const std::string original = gui::read_file(file());
  export_then_change();
  const std::string export_before = gui::read_file(exported());

  program_.post_command(CMD_TRANSFER);
  HWND question = program_.wait_box(L"current changes?");
  ASSERT_NE(question, nullptr) << "Transfer asked nothing";
  EXPECT_NE(gui::box_text(question).find(L"Export/Save current changes?"), std::wstring::npos)
      << gui::narrow(gui::box_text(question));
  gui::expect_screenshot(question, L"transfer-question");
  PostMessageW(question, WM_COMMAND, IDYES, 0);

  HWND list = program_.wait_window(L"#32770", L"Transfer list", 20000);
  ASSERT_NE(list, nullptr) << "no transfer list after Yes";
  // Both files were written before the list came.
  const std::string saved = gui::read_file(file());
  EXPECT_NE(saved, original);
  EXPECT_EQ(saved.find("int a = 1;"), std::string::npos) << saved;
  const std::string export_after = gui::read_file(exported());
  EXPECT_NE(export_after, export_before);
  EXPECT_EQ(export_after.find("int a = 1;"), std::string::npos) << export_after;

  const std::vector<std::wstring> lines = show_default_list(list);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(L"PROG.CPP"), std::wstring::npos) << gui::narrow(lines[0]);
  EXPECT_NE(lines[1].find(L"PROG.WDX"), std::wstring::npos) << gui::narrow(lines[1]);
  gui::expect_screenshot(list, L"transfer-list");

  press(list, kStartList);
  const std::wstring host = dir_.at(L"hosts\\HOSTA\\");
  const bool sent = gui::wait_until(
      [&] {
        for (HWND box : program_.open_boxes())
          if (box != list && IsWindowVisible(box)) return true;  // a message: stop waiting
        return gui::read_file(host + L"PROG.CPP") == saved &&
               gui::read_file(host + L"PROG.WDX") == export_after;
      },
      30000);
  std::string said;
  for (HWND box : program_.open_boxes())
    if (box != list) said += gui::narrow(gui::box_text(box)) + "\n";
  EXPECT_TRUE(sent) << "the files did not reach the host\n" << said << gui::read_file(dir_.at(L"fake.log"));
  EXPECT_EQ(gui::read_file(host + L"PROG.CPP"), saved);
  EXPECT_EQ(gui::read_file(host + L"PROG.WDX"), export_after);
  const std::string logged = gui::read_file(dir_.at(L"fake.log"));
  EXPECT_TRUE(gui::contains(logged, "DOSXMV 1 send ")) << logged;
  EXPECT_TRUE(gui::contains(logged, "DOSXMV 2 send ")) << logged;
  EXPECT_TRUE(gui::contains(logged, "U1,A1")) << logged;
  gui::expect_screenshot(list, L"transfer-list-sent");
  EXPECT_TRUE(close_list(list));
}

// No goes on to the list without writing either file; Cancel ends the command there.
TEST_F(TransferInTheProgram, NoWritesNothingAndCancelShowsNoList) {
  start();
  export_then_change();
  const std::string source = gui::read_file(file());
  const std::string exported_bytes = gui::read_file(exported());

  program_.post_command(CMD_TRANSFER);
  HWND question = program_.wait_box(L"Export/Save current changes?");
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(program_.answer(question, IDCANCEL));
  EXPECT_EQ(program_.wait_window(L"#32770", L"Transfer list", 1500), nullptr);
  EXPECT_TRUE(program_.open_boxes().empty());

  program_.post_command(CMD_TRANSFER);
  question = program_.wait_box(L"Export/Save current changes?");
  ASSERT_NE(question, nullptr);
  PostMessageW(question, WM_COMMAND, IDNO, 0);
  HWND list = program_.wait_window(L"#32770", L"Transfer list", 20000);
  ASSERT_NE(list, nullptr) << "No did not go on to the list";
  EXPECT_EQ(show_default_list(list).size(), 2u);
  EXPECT_EQ(gui::read_file(file()), source);
  EXPECT_EQ(gui::read_file(exported()), exported_bytes);
  ASSERT_TRUE(close_list(list));
  // The document is still modified: nothing saved it.
  EXPECT_TRUE(program_.item_enabled(CMD_SAVE));
}

// An untitled diagram has no file to write or send: Transfer asks nothing and hands over no
// default list (its button stays disabled).
TEST_F(TransferInTheProgram, AnUntitledDiagramGetsTheListWithoutQuestionOrDefaultList) {
  ASSERT_TRUE(program_.start(L"\"-i=" + ini() + L"\"", dir_.path()));
  ASSERT_NE(gui::window_text(program_.frame()).find(L"(Untitled)"), std::wstring::npos);
  program_.post_command(CMD_TRANSFER);
  HWND list = program_.wait_window(L"#32770", L"Transfer list", 20000);
  ASSERT_NE(list, nullptr) << "no transfer list";
  for (HWND box : program_.open_boxes())
    EXPECT_TRUE(box == list) << gui::narrow(gui::box_text(box));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(list, kDefaultList)));
  EXPECT_TRUE(list_lines(list).empty());
  ASSERT_TRUE(close_list(list));
}

// File transfer settings: the dialog shows what the settings file holds, OK marks the settings
// changed (closing asks 20233 and saving writes the new partner); Cancel leaves them alone.
TEST_F(TransferInTheProgram, SettingsOkIsAskedAboutAtExitAndSaved) {
  start();
  program_.post_command(CMD_FILE_TRANSFER);
  HWND dialog = program_.wait_window(L"#32770", L"File transfer settings", 10000);
  ASSERT_NE(dialog, nullptr) << "7530 showed no settings dialog";
  EXPECT_EQ(control_text(dialog, kSettingsHost), L"HOSTA");
  SendMessageW(GetDlgItem(dialog, kSettingsHost), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"HOSTB"));
  gui::expect_screenshot(dialog, L"transfer-settings");
  press(dialog, IDOK);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000)) << "OK did not close the dialog";
  program_.idle();

  program_.post_command(CMD_EXIT);
  HWND box = program_.wait_box(L"Save settings?");
  ASSERT_NE(box, nullptr) << "closing did not ask to save the changed settings";
  PostMessageW(box, WM_COMMAND, IDYES, 0);
  HWND save = program_.wait_window(L"#32770", L"Save settings", 10000);
  ASSERT_NE(save, nullptr);
  press(save, IDOK);
  DWORD code = 99;
  ASSERT_TRUE(program_.wait_exit(20000, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(gui::profile_value(ini(), "Settings", "FtPartnerName"), "HOSTB");
  EXPECT_EQ(gui::profile_value(ini(), "Settings", "FileTransfer"), "DURMEX (KRV)");
}

TEST_F(TransferInTheProgram, SettingsCancelChangesNothing) {
  start();
  program_.post_command(CMD_FILE_TRANSFER);
  HWND dialog = program_.wait_window(L"#32770", L"File transfer settings", 10000);
  ASSERT_NE(dialog, nullptr);
  SendMessageW(GetDlgItem(dialog, kSettingsHost), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"HOSTB"));
  press(dialog, IDCANCEL);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000));
  program_.idle();
  program_.post_command(CMD_EXIT);
  DWORD code = 99;
  ASSERT_TRUE(program_.wait_exit(20000, &code)) << "closing asked something";
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(gui::profile_value(ini(), "Settings", "FtPartnerName"), "HOSTA");
}

// A key going down or up, for SendInput.
INPUT key(WORD code, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = code;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

// The frame's menu of a program this test did not start through Program, read by the probe
// library hooked into its thread (see app/tests/gui_probe.h).
class MenuProbe {
 public:
  explicit MenuProbe(DWORD process) : process_(process) {
    const std::wstring name = gui::kProbeBlockPrefix + std::to_wstring(process);
    map_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(gui::ProbeBlock),
                              name.c_str());
    if (map_) block_ = static_cast<gui::ProbeBlock*>(MapViewOfFile(map_, FILE_MAP_WRITE, 0, 0, sizeof(gui::ProbeBlock)));
    library_ = LoadLibraryW((gui::bin_folder() + L"zent_gui_probe.dll").c_str());
  }
  ~MenuProbe() {
    if (hook_) UnhookWindowsHookEx(hook_);
    if (block_) UnmapViewOfFile(block_);
    if (map_) CloseHandle(map_);
    if (library_) FreeLibrary(library_);
  }
  // The state of item `id` of the frame's menu (0xFFFFFFFF when absent or unreadable).
  UINT state(HWND frame, unsigned id) {
    if (!block_ || !library_) return 0xFFFFFFFFu;
    if (!hook_) {
      auto proc = reinterpret_cast<HOOKPROC>(GetProcAddress(library_, "zent_gui_probe_hook"));
      if (proc) hook_ = SetWindowsHookExW(WH_GETMESSAGE, proc, library_, GetWindowThreadProcessId(frame, nullptr));
      if (!hook_) return 0xFFFFFFFFu;
    }
    const LONG serial = InterlockedIncrement(&block_->serial);
    PostMessageW(frame, RegisterWindowMessageW(gui::kProbeMessage), gui::PROBE_MENU, reinterpret_cast<LPARAM>(frame));
    if (!gui::wait_until([&] { return block_->answered == serial; }, 10000)) return 0xFFFFFFFFu;
    std::wistringstream lines(std::wstring(block_->text));
    std::wstring line;
    while (std::getline(lines, line)) {
      std::wistringstream fields(line);
      std::wstring depth, item, value;
      std::getline(fields, depth, L'\t');
      std::getline(fields, item, L'\t');
      std::getline(fields, value, L'\t');
      if (std::stoi(item) == static_cast<int>(id)) return static_cast<UINT>(std::stoul(value, nullptr, 16));
    }
    return 0xFFFFFFFFu;
  }

 private:
  DWORD process_;
  HANDLE map_ = nullptr;
  gui::ProbeBlock* block_ = nullptr;
  HMODULE library_ = nullptr;
  HHOOK hook_ = nullptr;
};

// A copy of the program beside a library that answers 16: message 20037, then both commands
// stay gray, and the commands sent anyway do nothing.
TEST_F(TransferInTheProgram, ALibraryOfVersion16GraysBothCommands) {
  TempFolder install(L"zent-transfer-install-");
  const std::wstring exe = install.at(L"ZENT-CPP.EXE");
  ASSERT_TRUE(CopyFileW(gui::program_path().c_str(), exe.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW((gui::bin_folder() + L"zent-ftl-16.dll").c_str(), install.at(L"ZENT-FTL.DLL").c_str(), FALSE));
  std::wstring line = L"\"" + exe + L"\" \"-i=" + ini() + L"\" \"" + file() + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, install.path().c_str(),
                             &startup, &process));
  std::wstring said;
  EXPECT_TRUE(gui::wait_until(
      [&] {
        for (HWND box : gui::process_windows(process.dwProcessId, L"#32770")) {
          if (!IsWindowVisible(box)) continue;
          said += gui::box_text(box);
          PostMessageW(box, WM_COMMAND, IDOK, 0);
          return true;
        }
        return false;
      },
      30000));
  EXPECT_NE(said.find(L"Dynamic Link Library ZENT-FTL.DLL has a wrong version. File transfer not available."),
            std::wstring::npos)
      << gui::narrow(said);
  HWND frame = nullptr;
  EXPECT_TRUE(gui::wait_until(
      [&] {
        const std::vector<HWND> frames = gui::process_windows(process.dwProcessId, L"zuzared");
        frame = frames.empty() ? nullptr : frames[0];
        return frame && IsWindowEnabled(frame) && gui::process_windows(process.dwProcessId, L"#32770").empty();
      },
      20000));
  if (frame) {
    MenuProbe probe(process.dwProcessId);
    const UINT transfer = probe.state(frame, CMD_TRANSFER);
    const UINT settings = probe.state(frame, CMD_FILE_TRANSFER);
    EXPECT_NE(transfer, 0xFFFFFFFFu) << "Transfer is not in the menu";
    EXPECT_NE(settings, 0xFFFFFFFFu) << "File transfer is not in the menu";
    EXPECT_TRUE(transfer & MF_GRAYED);
    EXPECT_TRUE(settings & MF_GRAYED);
    // Sent anyway, neither command shows anything.
    SendMessageTimeoutW(frame, WM_COMMAND, CMD_TRANSFER, 0, SMTO_NORMAL, 10000, nullptr);
    SendMessageTimeoutW(frame, WM_COMMAND, CMD_FILE_TRANSFER, 0, SMTO_NORMAL, 10000, nullptr);
    EXPECT_TRUE(gui::process_windows(process.dwProcessId, L"#32770").empty());
    gui::expect_screenshot(frame, L"transfer-wrong-version");
    // The File and Options menus as the user opens them, with their gray items.
    auto screenshot_menu = [&](WORD letter, const wchar_t* name) {
      SetForegroundWindow(frame);
      const INPUT keys[] = {key(VK_MENU, false), key(letter, false), key(letter, true), key(VK_MENU, true)};
      SendInput(4, const_cast<INPUT*>(keys), sizeof(INPUT));
      EXPECT_TRUE(gui::wait_until(
          [&] { return !gui::process_windows(process.dwProcessId, L"#32768").empty(); }, 5000))
          << "the menu did not open";
      gui::expect_screenshot(frame, name);
      const INPUT escape[] = {key(VK_ESCAPE, false), key(VK_ESCAPE, true), key(VK_ESCAPE, false),
                              key(VK_ESCAPE, true)};
      SendInput(4, const_cast<INPUT*>(escape), sizeof(INPUT));
      gui::wait_until([&] { return gui::process_windows(process.dwProcessId, L"#32768").empty(); }, 5000);
    };
    screenshot_menu('F', L"transfer-wrong-version-file-menu");
    screenshot_menu('O', L"transfer-wrong-version-options-menu");
    // The second probe read shows the state after both commands.
    EXPECT_TRUE(probe.state(frame, CMD_TRANSFER) & MF_GRAYED);
    PostMessageW(frame, WM_COMMAND, CMD_EXIT, 0);
  }
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 20000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(process.hProcess, &code);
  if (code == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
  EXPECT_EQ(code, 0u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace
}  // namespace zent
