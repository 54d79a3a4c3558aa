// The file dialogs in the real program under Wine: the Open dialog's preview of diagram and
// source files and its Read only box, and the checks of Save as (a pattern filters, a
// forbidden extension, a write-protected target, the replace question). The dialogs are
// driven from outside by their control ids, with a screenshot of each state.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_OPEN = 2205;
constexpr unsigned CMD_SAVE_AS = 2220;
constexpr unsigned CMD_EXIT = 2280;
// Controls of template 535.
constexpr int kFileName = gui::kFileNameEdit;
constexpr int kFileList = 1120;
constexpr int kFileTypes = 1136;
constexpr int kReadOnly = 1040;
constexpr int kShortInfoShown = 71;
constexpr int kShortInfoEdit = 70;
constexpr int kLastModification = 102;

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/filedlg/" + name);
}

using gui::control_text;

// The index of a name in the dialog's file list (without regard to case); -1 when absent.
int list_index(HWND dialog, const wchar_t* name) {
  DWORD_PTR index = static_cast<DWORD_PTR>(LB_ERR);
  SendMessageTimeoutW(GetDlgItem(dialog, kFileList), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                      reinterpret_cast<LPARAM>(name), SMTO_NORMAL, 5000, &index);
  return static_cast<int>(static_cast<LRESULT>(index));
}

class FileDialogsInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::write_file(ini(), "[Settings]\r\nFtAvailable=no\r\n"));
    for (const char* name : {"DOC.CPP", "PAYROLL.JAV", "LEDGER.CPP", "HOSTED.VRX"})
      ASSERT_TRUE(gui::copy_test_file(data_file(name), dir_.at(gui::widen(name)))) << name;
    ASSERT_TRUE(program_.start(L"-i=\"" + ini() + L"\" \"" + dir_.at(L"DOC.CPP") + L"\"",
                               dir_.path()));
    ASSERT_TRUE(program_.open_boxes().empty());
  }
  void TearDown() override {
    // A read-only fixture would stay behind in the temporary folder.
    SetFileAttributesW(dir_.at(L"RO.CPP").c_str(), FILE_ATTRIBUTE_NORMAL);
    // An open file dialog is cancelled first: the exit then answers No to what it asks.
    if (program_.running())
      for (HWND box : program_.open_boxes()) PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    program_.exit_or_kill();
  }

  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }

  HWND open_dialog(unsigned command, const wchar_t* title) {
    program_.post_command(command);
    HWND dialog = program_.wait_window(L"#32770", title, 10000);
    EXPECT_NE(dialog, nullptr) << gui::narrow(title);
    return dialog;
  }
  // Types a name into the name field and presses OK.
  void choose(HWND dialog, const std::wstring& name) {
    gui::choose_file_name(dialog, name);
    program_.idle();
  }
  // Shows the files of every type: the last entry of the types list, All files.
  void list_folder(HWND dialog) {
    HWND types = GetDlgItem(dialog, kFileTypes);
    DWORD_PTR count = 0;
    SendMessageTimeoutW(types, CB_GETCOUNT, 0, 0, SMTO_NORMAL, 5000, &count);
    ASSERT_GT(count, 0u);
    SendMessageTimeoutW(types, CB_SETCURSEL, count - 1, 0, SMTO_NORMAL, 5000, nullptr);
    SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(kFileTypes, CBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(types), SMTO_NORMAL, 5000, nullptr);
    program_.idle();
    ASSERT_TRUE(gui::wait_until([&] { return list_index(dialog, L"payroll.jav") >= 0; }, 10000))
        << "the dialog does not list the folder";
  }
  // Selects a file of the list as a click would: the selection, then its notice.
  void select(HWND dialog, const wchar_t* name) {
    const int index = list_index(dialog, name);
    ASSERT_GE(index, 0) << gui::narrow(name);
    HWND list = GetDlgItem(dialog, kFileList);
    SendMessageTimeoutW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0, SMTO_NORMAL, 5000, nullptr);
    SendMessageTimeoutW(dialog, WM_COMMAND, MAKEWPARAM(kFileList, LBN_SELCHANGE),
                        reinterpret_cast<LPARAM>(list), SMTO_NORMAL, 5000, nullptr);
    program_.idle();
  }
  // The box whose text holds `part`, waiting for it; null when none came.
  HWND wait_box(const std::wstring& part, DWORD timeout_ms = 10000) {
    return program_.wait_box(part, timeout_ms);
  }
  void answer(HWND box, int button) {
    EXPECT_TRUE(program_.answer(box, button)) << "button " << button << " did not close the box";
  }
  // The dialog is still open after the program has handled everything.
  void expect_stays(HWND dialog) {
    program_.idle();
    EXPECT_TRUE(IsWindow(dialog)) << "the dialog ended";
  }
  void expect_ends(HWND dialog) {
    EXPECT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000)) << "the dialog stays";
    program_.idle();
  }

  TempFolder dir_{L"zent gui file dialogs "};
  Program program_;
};

TEST_F(FileDialogsInTheProgram, OpenShowsTheHeadersOfTheSelectedFile) {
  HWND dialog = open_dialog(CMD_OPEN, L"Open");
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kShortInfoEdit)));
  list_folder(dialog);

  select(dialog, L"payroll.jav");
  EXPECT_EQ(control_text(dialog, kShortInfoShown), L"Payroll run\r\nmonthly, all staff");
  EXPECT_EQ(control_text(dialog, kLastModification), L"27.12.2026 09:30 Anna");
  EXPECT_EQ(_wcsicmp(control_text(dialog, kFileName).c_str(), L"payroll.jav"), 0);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kReadOnly)));
  gui::expect_screenshot(dialog, L"filedlg-open-diagram");

  select(dialog, L"ledger.cpp");
  EXPECT_EQ(control_text(dialog, kShortInfoShown), L"Ledger totals\r\nper account");
  EXPECT_EQ(control_text(dialog, kLastModification), L"12.11.2026 16:45 Ben");
  gui::expect_screenshot(dialog, L"filedlg-open-source");

  // A host edition's diagram is shown but never written: Read only is off and disabled, and
  // its state comes back with the next writable file.
  SendMessageTimeoutW(GetDlgItem(dialog, kReadOnly), BM_CLICK, 0, 0, SMTO_NORMAL, 5000, nullptr);
  select(dialog, L"hosted.vrx");
  EXPECT_EQ(control_text(dialog, kShortInfoShown), L"Host edition diagram");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kReadOnly)));
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, kReadOnly), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  gui::expect_screenshot(dialog, L"filedlg-open-host-file");
  select(dialog, L"doc.cpp");
  EXPECT_EQ(control_text(dialog, kShortInfoShown), L"");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kReadOnly)));
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, kReadOnly), BM_GETCHECK, 0, 0), BST_CHECKED);

  gui::press_button(dialog, IDCANCEL);
  expect_ends(dialog);
  EXPECT_NE(gui::window_text(program_.frame()).find(L"DOC.CPP"), std::wstring::npos);
}

TEST_F(FileDialogsInTheProgram, OpenRefusesAForbiddenExtension) {
  ASSERT_TRUE(gui::copy_test_file(data_file("PAYROLL.JAV"), dir_.at(L"PAYROLL.EXE")));
  HWND dialog = open_dialog(CMD_OPEN, L"Open");
  ASSERT_NE(dialog, nullptr);
  list_folder(dialog);
  select(dialog, L"payroll.exe");
  EXPECT_EQ(control_text(dialog, kShortInfoShown), L"");  // not even read
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kReadOnly)));
  choose(dialog, L"payroll.exe");
  HWND box = wait_box(L"Extension EXE not allowed.");
  ASSERT_NE(box, nullptr);
  gui::expect_screenshot(box, L"filedlg-open-exe-refused");
  answer(box, IDOK);
  expect_stays(dialog);
  EXPECT_NE(gui::window_text(program_.frame()).find(L"DOC.CPP"), std::wstring::npos);
}

TEST_F(FileDialogsInTheProgram, SaveAsChecksTheNameBeforeItEnds) {
  const std::string ledger = gui::read_file(dir_.at(L"LEDGER.CPP"));
  ASSERT_TRUE(gui::write_file(dir_.at(L"RO.CPP"), "int kept;\r\n"));
  ASSERT_TRUE(SetFileAttributesW(dir_.at(L"RO.CPP").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(gui::copy_test_file(data_file("LEDGER.CPP"), dir_.at(L"OTHER.CPP")));

  HWND dialog = open_dialog(CMD_SAVE_AS, L"Save as");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kShortInfoEdit)));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kShortInfoShown)));
  gui::expect_screenshot(dialog, L"filedlg-save-as");

  // A pattern filters the list and the dialog stays.
  choose(dialog, L"*.CPP");
  ASSERT_TRUE(gui::wait_until([&] { return list_index(dialog, L"ledger.cpp") >= 0; }, 10000));
  EXPECT_LT(list_index(dialog, L"payroll.jav"), 0);
  expect_stays(dialog);
  gui::expect_screenshot(dialog, L"filedlg-save-as-pattern");

  choose(dialog, L"OUT.EXE");
  HWND box = wait_box(L"Extension EXE not allowed.");
  ASSERT_NE(box, nullptr);
  answer(box, IDOK);
  expect_stays(dialog);
  EXPECT_FALSE(gui::file_exists(dir_.at(L"OUT.EXE")));

  choose(dialog, L"RO.CPP");
  box = wait_box(L"is write protected.");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(gui::window_text(box), L"Save as");
  EXPECT_NE(gui::box_text(box).find(L"ro.cpp\r\nis write protected."), std::wstring::npos)
      << gui::narrow(gui::box_text(box));
  gui::expect_screenshot(box, L"filedlg-save-as-write-protected");
  answer(box, IDOK);
  expect_stays(dialog);
  EXPECT_EQ(gui::read_file(dir_.at(L"RO.CPP")), "int kept;\r\n");

  // Over another file: No writes nothing and the dialog stays; Yes replaces it.
  choose(dialog, L"OTHER.CPP");
  box = wait_box(L"already exists.");
  ASSERT_NE(box, nullptr);
  gui::expect_screenshot(box, L"filedlg-save-as-replace");
  answer(box, IDNO);
  expect_stays(dialog);
  EXPECT_EQ(gui::read_file(dir_.at(L"OTHER.CPP")), ledger);
  choose(dialog, L"OTHER.CPP");
  box = wait_box(L"already exists.");
  ASSERT_NE(box, nullptr);
  answer(box, IDYES);
  expect_ends(dialog);
  EXPECT_TRUE(program_.open_boxes().empty());
  const std::string saved = gui::read_file(dir_.at(L"OTHER.CPP"));
  EXPECT_TRUE(gui::contains(saved, "return a - b;")) << saved;
  EXPECT_EQ(gui::read_file(dir_.at(L"OTHER.~CP")), ledger);  // the old file as its backup
  EXPECT_NE(gui::window_text(program_.frame()).find(L"OTHER.CPP"), std::wstring::npos);

  // Opened again, the saved file is the same diagram: saved once more it reads the same.
  HWND open = open_dialog(CMD_OPEN, L"Open");
  ASSERT_NE(open, nullptr);
  choose(open, dir_.at(L"OTHER.CPP"));
  expect_ends(open);
  HWND again = open_dialog(CMD_SAVE_AS, L"Save as");
  ASSERT_NE(again, nullptr);
  choose(again, dir_.at(L"THIRD.CPP"));
  expect_ends(again);
  EXPECT_EQ(gui::without_save_stamp(gui::read_file(dir_.at(L"THIRD.CPP"))),
            gui::without_save_stamp(saved));
}

// The hooks are exported under their names, as the dialogs' users look them up.
TEST(FileDialogExports, BothHooksAreExportedByName) {
  HMODULE program = LoadLibraryExW(gui::program_path().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(program, nullptr) << GetLastError();
  for (const char* name : {"HOOK_OPEN_BAUST_PROC", "HOOK_SAVE_GEN_PROC"})
    EXPECT_NE(GetProcAddress(program, name), nullptr) << name;
  FreeLibrary(program);
}

}  // namespace
}  // namespace zent
