// The Transfer and File transfer settings commands in the real program under Wine, with the real file-transfer library beside it: the question before a transfer, the export and save it runs, the transfer list it offers and sends through a stand-in DOS product, the settings dialog's OK that the closing question and the settings file follow, and a library of the wrong version that leaves both commands gray. Screenshots of the question, the list and the settings dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tests/gui_support.h"
#include "transfer/tests/fake_products_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_EXPORT_AS = 2255;
constexpr unsigned CMD_TRANSFER = 2260;
constexpr unsigned CMD_EXIT = 2280;
constexpr unsigned CMD_SAVE = 2210;
constexpr unsigned CMD_FILE_TRANSFER = 7530;
// The library's transfer-list dialog: its list, Start and Close; the settings dialog's host.
constexpr int kListBox = 61;
constexpr int kStartList = 3;
constexpr int kCloseList = 2;
constexpr int kDefaultList = 9;
constexpr int kSettingsHost = 31;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/transfer/" + name);
}

// The lines of the transfer list dialog's list.
std::vector<std::string> list_lines(HWND dialog) { return gui::list_box_lines(GetDlgItem(dialog, kListBox)); }

class TransferInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::copy_test_file(data_file("PROG.CPP"), file()));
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
    ASSERT_TRUE(program_.start(L"-i=\"" + ini() + L"\" \"" + file() + L"\"", dir_.path()));
    ASSERT_TRUE(program_.open_boxes().empty()) << gui::narrow(gui::box_text(program_.open_boxes()[0]));
  }
  // The document gets an export name through Export as, then one statement is deleted.
  void export_then_change() {
    program_.post_command(CMD_EXPORT_AS);
    HWND dialog = program_.wait_window(L"#32770", L"Export as", 10000);
    ASSERT_NE(dialog, nullptr) << "no Export as dialog";
    gui::choose_file_name(dialog, exported());
    ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000)) << "the dialog stayed";
    program_.idle();
    ASSERT_TRUE(gui::file_exists(exported()));
    gui::change_document(program_);
  }
  std::wstring exported() const { return dir_.at(L"PROG.WDX"); }
  // The list's "Default list" button, enabled only for a default list handed over, fills the
  // list with it.
  std::vector<std::string> show_default_list(HWND list) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(list, kDefaultList))) << "no default list was handed over";
    gui::press_button(list, kDefaultList);
    std::vector<std::string> lines;
    gui::wait_until([&] { return !(lines = list_lines(list)).empty(); }, 5000);
    return lines;
  }
  // Close of the transfer list; a question about saving the list is answered No. True when
  // the list is gone.
  bool close_list(HWND list) {
    gui::press_button(list, kCloseList);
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
  // The stand-in products first on PATH, with their hosts and log (put back afterwards).
  fakes::FakeProducts products;
  ASSERT_TRUE(gui::file_exists(gui::widen(products.fakes_folder() + "\\DOSXMV.EXE")))
      << "the stand-in products are not built";
  const std::wstring host = gui::widen(products.host_folder("HOSTA") + "\\");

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

  const std::vector<std::string> lines = show_default_list(list);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(gui::contains(lines[0], "PROG.CPP")) << lines[0];
  EXPECT_TRUE(gui::contains(lines[1], "PROG.WDX")) << lines[1];
  gui::expect_screenshot(list, L"transfer-list");

  gui::press_button(list, kStartList);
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
  EXPECT_TRUE(sent) << "the files did not reach the host\n" << said << products.log_text();
  EXPECT_EQ(gui::read_file(host + L"PROG.CPP"), saved);
  EXPECT_EQ(gui::read_file(host + L"PROG.WDX"), export_after);
  // One DOSXMV run per file, each sending it under its name with the admission.
  ASSERT_EQ(products.runs("DOSXMV"), 2) << products.log_text();
  const char* names[] = {"PROG.CPP", "PROG.WDX"};
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(names[run - 1]);
    std::string sends, args;
    for (const fakes::LogItem& item : products.run_items("DOSXMV", run)) {
      if (item.key == "send") sends += item.value + "\n";
      if (item.key == "arg") args += item.value + "\n";
    }
    EXPECT_TRUE(gui::contains(sends, (std::string("HOSTA\\") + names[run - 1]).c_str())) << sends;
    EXPECT_TRUE(gui::contains(args, "U1,A1")) << args;
    EXPECT_TRUE(products.logged("DOSXMV", run, "exit", "0")) << products.log_text();
  }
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
  ASSERT_TRUE(program_.start(L"-i=\"" + ini() + L"\"", dir_.path()));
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
  EXPECT_EQ(gui::control_text(dialog, kSettingsHost), L"HOSTA");
  SendMessageW(GetDlgItem(dialog, kSettingsHost), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"HOSTB"));
  gui::expect_screenshot(dialog, L"transfer-settings");
  gui::press_button(dialog, IDOK);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000)) << "OK did not close the dialog";
  program_.idle();

  program_.post_command(CMD_EXIT);
  HWND box = program_.wait_box(L"Save settings?");
  ASSERT_NE(box, nullptr) << "closing did not ask to save the changed settings";
  PostMessageW(box, WM_COMMAND, IDYES, 0);
  HWND save = program_.wait_window(L"#32770", L"Save settings", 10000);
  ASSERT_NE(save, nullptr);
  gui::press_button(save, IDOK);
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
  gui::press_button(dialog, IDCANCEL);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000));
  program_.idle();
  program_.post_command(CMD_EXIT);
  DWORD code = 99;
  ASSERT_TRUE(program_.wait_exit(20000, &code)) << "closing asked something";
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(gui::profile_value(ini(), "Settings", "FtPartnerName"), "HOSTA");
}

// A copy of the program beside a library that answers 16: message 20037, then both commands
// stay gray, and the commands sent anyway do nothing.
TEST_F(TransferInTheProgram, ALibraryOfVersion16GraysBothCommands) {
  TempFolder install(L"zent-transfer-install-");
  // The copy ends before its folder goes, whatever way the test ends.
  struct EndFirst {
    Program& program;
    ~EndFirst() { program.exit_or_kill(); }
  } end_first{program_};
  const std::wstring exe = install.at(L"ZENT-CPP.EXE");
  ASSERT_TRUE(CopyFileW(gui::program_path().c_str(), exe.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW((gui::bin_folder() + L"zent-ftl-16.dll").c_str(), install.at(L"ZENT-FTL.DLL").c_str(), FALSE));
  program_.set_program_path(exe);
  ASSERT_TRUE(program_.launch(L"-i=\"" + ini() + L"\" \"" + file() + L"\"", install.path()));
  HWND box = program_.wait_box(L"wrong version", 30000);
  ASSERT_NE(box, nullptr) << "the start showed no message";
  EXPECT_NE(gui::box_text(box).find(L"Dynamic Link Library ZENT-FTL.DLL has a wrong version. File transfer not available."),
            std::wstring::npos)
      << gui::narrow(gui::box_text(box));
  ASSERT_TRUE(program_.answer(box, IDOK));
  ASSERT_TRUE(gui::wait_until(
      [&] {
        HWND frame = program_.frame();
        return frame && IsWindowVisible(frame) && IsWindowEnabled(frame) && program_.open_boxes().empty();
      },
      20000));
  ASSERT_TRUE(program_.idle());
  HWND frame = program_.frame();

  const UINT transfer = program_.menu_state(CMD_TRANSFER);
  const UINT settings = program_.menu_state(CMD_FILE_TRANSFER);
  EXPECT_NE(transfer, 0xFFFFFFFFu) << "Transfer is not in the menu";
  EXPECT_NE(settings, 0xFFFFFFFFu) << "File transfer is not in the menu";
  EXPECT_TRUE(transfer & MF_GRAYED);
  EXPECT_TRUE(settings & MF_GRAYED);
  // Sent anyway, neither command shows anything.
  EXPECT_TRUE(program_.send_command(CMD_TRANSFER));
  EXPECT_TRUE(program_.send_command(CMD_FILE_TRANSFER));
  EXPECT_TRUE(program_.open_boxes().empty());
  gui::expect_screenshot(frame, L"transfer-wrong-version");
  // The File and Options menus as the user opens them, with their gray items.
  auto screenshot_menu = [&](WORD letter, const wchar_t* name) {
    SetForegroundWindow(frame);
    program_.press_key(letter, {VK_MENU});
    EXPECT_TRUE(gui::wait_until([&] { return !gui::process_windows(program_.process_id(), L"#32768").empty(); },
                                5000))
        << "the menu did not open";
    gui::expect_screenshot(frame, name);
    program_.press_key(VK_ESCAPE);
    program_.press_key(VK_ESCAPE);
    gui::wait_until([&] { return gui::process_windows(program_.process_id(), L"#32768").empty(); }, 5000);
  };
  screenshot_menu('F', L"transfer-wrong-version-file-menu");
  screenshot_menu('O', L"transfer-wrong-version-options-menu");
  // Read again, the items are still gray after both commands.
  EXPECT_TRUE(program_.menu_state(CMD_TRANSFER) & MF_GRAYED);
  program_.post_command(CMD_EXIT);
  DWORD code = 99;
  EXPECT_TRUE(program_.wait_exit(20000, &code)) << "the program did not end";
  EXPECT_EQ(code, 0u);
}

}  // namespace
}  // namespace zent
