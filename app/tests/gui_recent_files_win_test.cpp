// The recent-file lists in the real program under Wine: opened files appear numbered at the
// end of the File menu, choosing one opens it and moves it to the front, the lists are in the
// settings file after Exit, commands beyond the entries (or with the list off) do nothing,
// and an Insert-list item inserts its file. Screenshots of the open File menu.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_OPEN = 2205;
constexpr unsigned CMD_SAVE = 2210;
constexpr unsigned CMD_EXIT = 2280;
constexpr unsigned CMD_INSERT_FILE = 5500;
constexpr unsigned kOpenRecentFirst = 8300;
constexpr unsigned kInsertRecentFirst = 8400;
constexpr unsigned CMD_SAVE_SETTINGS = 7600;
constexpr int kInsertPathEdit = 72;  // field of the Save settings dialog

std::wstring data_file(const wchar_t* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/recent/") + name;
}

std::wstring upper(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
  return text;
}

bool ends_with_nocase(const std::wstring& text, const std::wstring& end) {
  return text.size() >= end.size() && upper(text.substr(text.size() - end.size())) == upper(end);
}

bool same_path(const std::string& a, const std::wstring& b) {
  return upper(gui::widen(a)) == upper(b);
}

class RecentFilesInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* name : {L"ALPHA.CPP", L"BETA.CPP", L"GAMMA.CPP", L"PIECE.CPP"})
      ASSERT_TRUE(gui::copy_test_file(data_file(name), dir_.at(name))) << gui::narrow(name);
  }
  void TearDown() override { program_.exit_or_kill(); }

  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  void write_ini(const std::string& recent_section) {
    ASSERT_TRUE(gui::write_file(ini(), "[Settings]\r\nFtAvailable=no\r\n" + recent_section));
  }
  void start(const wchar_t* file) {
    ASSERT_TRUE(program_.start(L"-i=\"" + ini() + L"\" \"" + dir_.at(file) + L"\"", dir_.path()));
    ASSERT_TRUE(program_.open_boxes().empty());
  }
  std::wstring title() const { return gui::window_text(program_.frame()); }
  bool shows(const wchar_t* file) const { return upper(title()).find(upper(file)) != std::wstring::npos; }

  // The dialog of `command` titled `title`: `text` typed into its field `edit`, then the
  // button pressed; returns when the dialog is gone and the program idle.
  void fill_dialog(unsigned command, const wchar_t* title, int edit, const std::wstring& text,
                   int button) {
    program_.post_command(command);
    HWND dialog = program_.wait_window(L"#32770", title, 10000);
    ASSERT_NE(dialog, nullptr) << gui::narrow(title);
    gui::set_control_text(dialog, edit, text);
    gui::press_button(dialog, button);
    ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(dialog); }, 10000));
    program_.idle();
  }
  // File > Open with the name typed into the dialog.
  void open_by_dialog(const wchar_t* file) {
    fill_dialog(CMD_OPEN, L"Open", gui::kFileNameEdit, dir_.at(file), IDOK);
    ASSERT_TRUE(shows(file)) << gui::narrow(title());
  }

  // The list's items (ids from `first`) in the order of the menu.
  std::vector<gui::MenuItem> list_items(unsigned first) const {
    std::vector<gui::MenuItem> items;
    for (const gui::MenuItem& item : program_.menu())
      if (item.id >= static_cast<int>(first) && item.id <= static_cast<int>(first) + 8)
        items.push_back(item);
    return items;
  }
  // The list's items must be these files, "&1 " onwards, and nothing more.
  void expect_items(unsigned first, const std::vector<std::wstring>& files) {
    const std::vector<gui::MenuItem> items = list_items(first);
    ASSERT_EQ(items.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(items[i].id, static_cast<int>(first + i));
      const std::wstring prefix = L"&" + std::to_wstring(i + 1) + L" ";
      EXPECT_EQ(items[i].text.substr(0, prefix.size()), prefix) << gui::narrow(items[i].text);
      EXPECT_TRUE(ends_with_nocase(items[i].text, files[i])) << gui::narrow(items[i].text);
      EXPECT_EQ(items[i].state & (MF_GRAYED | MF_DISABLED), 0u) << gui::narrow(items[i].text);
    }
  }
  // Exit; the settings file is then read.
  void exit_program() {
    program_.post_command(CMD_EXIT);
    DWORD code = 1;
    ASSERT_TRUE(program_.wait_exit(20000, &code));
    EXPECT_EQ(code, 0u);
  }
  std::string stored(const char* key) const { return gui::profile_value(ini(), "RecentFileList", key); }
  // A menu of the menu bar opened from the keyboard (Alt and its letter), as the user sees it.
  void screenshot_menu(WORD letter, const wchar_t* name) {
    program_.press_key(letter, {VK_MENU});
    const bool open = gui::wait_until(
        [&] { return !gui::process_windows(program_.process_id(), L"#32768").empty(); }, 5000);
    EXPECT_TRUE(open) << "the menu did not open";
    gui::expect_screenshot(program_.frame(), name);
    program_.press_key(VK_ESCAPE);
    program_.press_key(VK_ESCAPE);
    program_.idle();
  }

  TempFolder dir_{L"zent gui recent "};
  Program program_;
};

TEST_F(RecentFilesInTheProgram, OpenedFilesAreNumberedAndChoosingOneMovesItToTheFront) {
  write_ini("");
  start(L"ALPHA.CPP");
  open_by_dialog(L"BETA.CPP");
  open_by_dialog(L"GAMMA.CPP");
  expect_items(kOpenRecentFirst, {L"GAMMA.CPP", L"BETA.CPP", L"ALPHA.CPP"});
  // The items stand at the end of the File menu, behind Exit and a separator.
  const std::vector<gui::MenuItem> menu = program_.menu();
  std::size_t exit_at = menu.size();
  for (std::size_t i = 0; i < menu.size(); ++i)
    if (menu[i].id == static_cast<int>(CMD_EXIT)) exit_at = i;
  ASSERT_LT(exit_at + 2, menu.size());
  EXPECT_EQ(menu[exit_at + 1].id, 0) << "a separator follows Exit";
  EXPECT_EQ(menu[exit_at + 2].id, static_cast<int>(kOpenRecentFirst));
  screenshot_menu('F', L"recent-file-menu-three");

  // &3 is ALPHA: it opens and becomes &1.
  ASSERT_TRUE(program_.send_command(kOpenRecentFirst + 2));
  program_.idle();
  EXPECT_TRUE(shows(L"ALPHA.CPP")) << gui::narrow(title());
  expect_items(kOpenRecentFirst, {L"ALPHA.CPP", L"GAMMA.CPP", L"BETA.CPP"});
  screenshot_menu('F', L"recent-file-menu-third-first");

  exit_program();
  EXPECT_TRUE(same_path(stored("OpenFile1"), dir_.at(L"ALPHA.CPP"))) << stored("OpenFile1");
  EXPECT_TRUE(same_path(stored("OpenFile2"), dir_.at(L"GAMMA.CPP"))) << stored("OpenFile2");
  EXPECT_TRUE(same_path(stored("OpenFile3"), dir_.at(L"BETA.CPP"))) << stored("OpenFile3");
  EXPECT_EQ(stored("OpenFile4"), "");
}

// Three entries in four slots: 8303 lands on the empty slot, 8305 and 8308 beyond the
// capacity (taken modulo it, 8305 would name the second entry).
TEST_F(RecentFilesInTheProgram, CommandsBeyondTheEntriesDoNothing) {
  write_ini("[RecentFileList]\r\nOpenFile1=" + gui::narrow(dir_.at(L"ALPHA.CPP")) +
            "\r\nOpenFile2=" + gui::narrow(dir_.at(L"BETA.CPP")) + "\r\n");
  start(L"GAMMA.CPP");
  expect_items(kOpenRecentFirst, {L"GAMMA.CPP", L"ALPHA.CPP", L"BETA.CPP"});
  for (unsigned command : {kOpenRecentFirst + 3, kOpenRecentFirst + 5, kOpenRecentFirst + 8}) {
    ASSERT_TRUE(program_.send_command(command));
    program_.idle();
    EXPECT_TRUE(shows(L"GAMMA.CPP")) << command << ": " << gui::narrow(title());
    EXPECT_TRUE(program_.open_boxes().empty()) << command;
    EXPECT_TRUE(program_.running());
  }
  expect_items(kOpenRecentFirst, {L"GAMMA.CPP", L"ALPHA.CPP", L"BETA.CPP"});
}

TEST_F(RecentFilesInTheProgram, EntryOfAFileThatIsGoneAsksAndStays) {
  const std::wstring gone = dir_.at(L"GONE.CPP");
  write_ini("[RecentFileList]\r\nOpenFile1=" + gui::narrow(gone) + "\r\n");
  start(L"ALPHA.CPP");
  expect_items(kOpenRecentFirst, {L"ALPHA.CPP", L"GONE.CPP"});
  program_.post_command(kOpenRecentFirst + 1);
  HWND box = program_.wait_box(L"does not exist");
  ASSERT_NE(box, nullptr) << "no question whether to create the missing file";
  gui::expect_screenshot(box, L"recent-file-gone");
  ASSERT_TRUE(program_.answer(box, IDNO));
  EXPECT_TRUE(shows(L"ALPHA.CPP")) << gui::narrow(title());
  EXPECT_FALSE(gui::file_exists(gone));
  expect_items(kOpenRecentFirst, {L"ALPHA.CPP", L"GONE.CPP"});
}

TEST_F(RecentFilesInTheProgram, ListSwitchedOffShowsNothingAndItsKeysGoAtExit) {
  write_ini("[RecentFileList]\r\nOpenFileListLength=0\r\nOpenFile1=" +
            gui::narrow(dir_.at(L"ALPHA.CPP")) + "\r\nOpenFile2=" +
            gui::narrow(dir_.at(L"BETA.CPP")) + "\r\n");
  start(L"GAMMA.CPP");
  EXPECT_TRUE(list_items(kOpenRecentFirst).empty());
  ASSERT_TRUE(program_.send_command(kOpenRecentFirst));
  program_.idle();
  EXPECT_TRUE(program_.running());
  EXPECT_TRUE(shows(L"GAMMA.CPP")) << gui::narrow(title());
  EXPECT_TRUE(program_.open_boxes().empty());
  screenshot_menu('F', L"recent-file-menu-off");
  exit_program();
  EXPECT_EQ(stored("OpenFile1"), "");
  EXPECT_EQ(stored("OpenFile2"), "");
  EXPECT_EQ(stored("OpenFileListLength"), "0");
}

TEST_F(RecentFilesInTheProgram, InsertListItemInsertsItsFile) {
  write_ini("[RecentFileList]\r\nInsertFile1=" + gui::narrow(dir_.at(L"PIECE.CPP")) +
            "\r\nInsertFile2=" + gui::narrow(dir_.at(L"BETA.CPP")) + "\r\n");
  start(L"ALPHA.CPP");
  expect_items(kInsertRecentFirst, {L"PIECE.CPP", L"BETA.CPP"});
  screenshot_menu('I', L"recent-insert-menu");
  // The statement in the middle of the window is selected: the place to insert at.
  gui::post_click(program_.active_diagram_window(), 0, 0);
  program_.idle();
  program_.post_command(kInsertRecentFirst);
  program_.idle();
  ASSERT_NO_FATAL_FAILURE(gui::save_insertion(program_));
  const std::string now = gui::read_file(dir_.at(L"ALPHA.CPP"));
  EXPECT_TRUE(gui::contains(now, "inserted")) << now;
  EXPECT_TRUE(gui::contains(now, "alpha")) << now;
  // Commands beyond the two entries insert nothing (taken modulo the four slots, 8404 would
  // insert the first entry again).
  const std::string before = now;
  for (unsigned command : {kInsertRecentFirst + 2, kInsertRecentFirst + 4}) {
    program_.post_command(command);
    program_.idle();
    EXPECT_TRUE(program_.open_boxes().empty()) << command;
    // Return would place what an insertion mode waits with; Esc ends anything else.
    program_.press_key(VK_RETURN);
    program_.idle();
    program_.press_key(VK_ESCAPE);
    program_.idle();
    EXPECT_FALSE(program_.item_enabled(CMD_SAVE)) << "something was inserted by " << command;
  }
  exit_program();
  EXPECT_TRUE(same_path(stored("InsertFile1"), dir_.at(L"PIECE.CPP"))) << stored("InsertFile1");
  EXPECT_TRUE(same_path(stored("InsertFile2"), dir_.at(L"BETA.CPP"))) << stored("InsertFile2");
  EXPECT_EQ(gui::read_file(dir_.at(L"ALPHA.CPP")), before);
}

// With the separate-window setting and a document shown, an entry opens in a second
// instance; this one keeps its document.
TEST_F(RecentFilesInTheProgram, SeparateWindowSettingOpensTheEntryInASecondInstance) {
  ASSERT_TRUE(gui::write_file(ini(), "[Settings]\r\nFtAvailable=no\r\nFileInSepWnd=yes\r\n"
                                     "[RecentFileList]\r\nOpenFile1=" +
                                         gui::narrow(dir_.at(L"BETA.CPP")) + "\r\n"));
  start(L"ALPHA.CPP");
  expect_items(kOpenRecentFirst, {L"ALPHA.CPP", L"BETA.CPP"});
  program_.post_command(kOpenRecentFirst + 1);
  HWND second = gui::other_frame_showing(L"BETA.CPP", program_.process_id(), 30000);
  EXPECT_NE(second, nullptr) << "no second instance shows BETA.CPP";
  program_.idle();
  EXPECT_TRUE(shows(L"ALPHA.CPP")) << gui::narrow(title());
  if (second) gui::expect_screenshot(GetDesktopWindow(), L"recent-file-second-instance");
  gui::end_process_of(second);
}

// A hidden batch run opens and saves, and leaves the lists and the settings file as they were.
TEST_F(RecentFilesInTheProgram, HiddenBatchRunLeavesTheListsAlone) {
  write_ini("[RecentFileList]\r\nOpenFile1=" + gui::narrow(dir_.at(L"BETA.CPP")) + "\r\n");
  const std::string settings_before = gui::read_file(ini());
  const std::wstring out = dir_.at(L"OUT.CPP");
  ASSERT_TRUE(program_.launch(L"-i=\"" + ini() + L"\" -s=\"" + out + L"\" \"" +
                                  dir_.at(L"ALPHA.CPP") + L"\"",
                              dir_.path()));
  DWORD code = 99;
  bool shown = true;
  ASSERT_TRUE(program_.wait_batch_end(30000, &code, &shown)) << "the batch run waits";
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(shown);
  EXPECT_TRUE(gui::file_exists(out)) << "the batch run did not save";
  EXPECT_EQ(gui::read_file(ini()), settings_before);
}

// An embedded start keeps its frame hidden and waits for its caller: unattended, but no batch
// run. The file it opens is not recorded, and its end leaves the settings file as it was.
TEST_F(RecentFilesInTheProgram, HiddenEmbeddedStartRecordsNoFile) {
  write_ini("[RecentFileList]\r\nOpenFile1=" + gui::narrow(dir_.at(L"BETA.CPP")) + "\r\n");
  const std::string settings_before = gui::read_file(ini());
  ASSERT_TRUE(program_.launch(L"-i=\"" + ini() + L"\" -Embedding \"" + dir_.at(L"ALPHA.CPP") +
                                  L"\"",
                              dir_.path()));
  // The start-up ends with the frame enabled, hidden here.
  ASSERT_TRUE(gui::wait_until(
      [&] {
        HWND frame = program_.frame();
        return !program_.running() || (frame && IsWindowEnabled(frame));
      },
      30000));
  ASSERT_TRUE(program_.running());
  ASSERT_TRUE(program_.idle());
  EXPECT_FALSE(IsWindowVisible(program_.frame()));
  ASSERT_TRUE(shows(L"ALPHA.CPP")) << "the file did not open: " << gui::narrow(title());
  expect_items(kOpenRecentFirst, {L"BETA.CPP"});
  exit_program();
  EXPECT_EQ(gui::read_file(ini()), settings_before);
}

// The names are shown against the Insert directory: Save settings' Ok with another one
// builds the menu again, Cancel leaves it.
TEST_F(RecentFilesInTheProgram, SaveSettingsOkShowsTheNamesAgainstTheNewDirectory) {
  const std::wstring folder = upper(dir_.path());
  ASSERT_TRUE(gui::write_file(ini(), "[Settings]\r\nFtAvailable=no\r\nFilePath=C:\\*.CPP\r\n"
                                     "[RecentFileList]\r\nInsertFile1=" +
                                         gui::narrow(folder) + "PIECE.CPP\r\n"));
  start(L"ALPHA.CPP");
  ASSERT_EQ(list_items(kInsertRecentFirst).size(), 1u);
  EXPECT_EQ(list_items(kInsertRecentFirst)[0].text, L"&1 " + folder + L"PIECE.CPP");
  for (int button : {IDCANCEL, IDOK}) {
    fill_dialog(CMD_SAVE_SETTINGS, L"Save settings", kInsertPathEdit, folder + L"*.CPP", button);
    const std::vector<gui::MenuItem> items = list_items(kInsertRecentFirst);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text, button == IDOK ? L"&1 PIECE.CPP" : L"&1 " + folder + L"PIECE.CPP")
        << (button == IDOK ? "after Ok" : "after Cancel");
  }
  screenshot_menu('I', L"recent-insert-menu-new-directory");
}

}  // namespace
}  // namespace zent
