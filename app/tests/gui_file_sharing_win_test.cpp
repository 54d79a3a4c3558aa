// Document files shared with another program, in the real program under Wine: a file held deny-write opens only write-protected after asking, a save over a file held for writing is refused with the file intact, and under LockDrives the open document cannot be written by anyone else. The other program is this test process; the program's boxes are answered from outside, with screenshots.
#include <windows.h>

#include <gtest/gtest.h>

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

std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/sharing/" + name);
}

// The file opened as another program would; INVALID_HANDLE_VALUE with the error when refused.
HANDLE open_elsewhere(const std::wstring& path, DWORD access, DWORD share, DWORD* error) {
  HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
  *error = h == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  return h;
}

class SharedFilesInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::copy_test_file(data_file("SHARED.CPP"), file()));
    original_ = gui::read_file(file());
  }
  void TearDown() override {
    release();
    // Whatever is left is answered so that nothing is written.
    program_.exit_or_kill();
  }

  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  std::wstring file() const { return dir_.at(L"SHARED.CPP"); }
  void start(const std::string& network_section, bool with_file) {
    ASSERT_TRUE(gui::write_file(ini(), "[Settings]\r\nFtAvailable=no\r\n" + network_section));
    std::wstring arguments = L"-i=\"" + ini() + L"\"";
    if (with_file) arguments += L" \"" + file() + L"\"";
    ASSERT_TRUE(program_.start(arguments, dir_.path()));
    ASSERT_TRUE(program_.open_boxes().empty());
  }
  // The statement of the three declarations is selected and deleted: the document is
  // modified.
  void change_document() { gui::change_document(program_); }
  // The box whose text holds `part`, waiting for it; null when none came.
  HWND wait_box(const std::wstring& part, DWORD timeout_ms = 10000) {
    return program_.wait_box(part, timeout_ms);
  }
  // Presses a box's button and waits until the box is gone.
  void answer(HWND box, int button) {
    EXPECT_TRUE(program_.answer(box, button)) << "button " << button << " did not close the box";
  }
  // File > Open on the fixture, through the real dialog.
  void open_through_dialog() {
    program_.post_command(CMD_OPEN);
    HWND open = program_.wait_window(L"#32770", L"Open", 10000);
    ASSERT_NE(open, nullptr);
    gui::choose_file_name(open, file());
    ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(open); }, 10000)) << "the Open dialog stays";
  }
  void hold(DWORD access, DWORD share) {
    DWORD error = 0;
    held_ = open_elsewhere(file(), access, share, &error);
    ASSERT_NE(held_, INVALID_HANDLE_VALUE) << "the test cannot hold the file: " << error;
  }
  void release() {
    if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
    held_ = INVALID_HANDLE_VALUE;
  }
  // The texts of the boxes shown now, for a failure's message.
  std::string shown_boxes() const {
    std::string texts;
    for (HWND box : program_.open_boxes())
      texts += "[" + gui::narrow(gui::window_text(box)) + ": " + gui::narrow(gui::box_text(box)) + "] ";
    return texts;
  }
  bool title_names_the_file() const {
    return gui::window_text(program_.frame()).find(L"SHARED.CPP") != std::wstring::npos;
  }

  TempFolder dir_{L"zent gui sharing "};
  Program program_;
  std::string original_;
  HANDLE held_ = INVALID_HANDLE_VALUE;
};

TEST_F(SharedFilesInTheProgram, AFileHeldDenyWriteOpensWriteProtectedOnlyOnYes) {
  start("", false);
  // Another program reads the file and lets nobody write it.
  hold(GENERIC_READ, FILE_SHARE_READ);

  open_through_dialog();
  HWND box = wait_box(L"SHARED.CPP in use. Open file with write protection?");
  ASSERT_NE(box, nullptr);
  gui::expect_screenshot(box, L"sharing-open-held-question");
  answer(box, IDNO);
  EXPECT_FALSE(title_names_the_file()) << "No opened the file";

  open_through_dialog();
  box = wait_box(L"Open file with write protection?");
  ASSERT_NE(box, nullptr);
  answer(box, IDYES);
  ASSERT_TRUE(title_names_the_file()) << gui::narrow(gui::window_text(program_.frame()));
  EXPECT_NE(gui::window_text(program_.frame()).find(L"(Read only)"), std::wstring::npos)
      << gui::narrow(gui::window_text(program_.frame()));
  gui::expect_screenshot(program_.frame(), L"sharing-opened-write-protected");

  // Saved under its name only after the protection's message, and then under another name.
  change_document();
  program_.post_command(CMD_SAVE);
  box = wait_box(L"opened with write protection. Please save under a different name.");
  ASSERT_NE(box, nullptr);
  answer(box, IDOK);
  HWND save_as = program_.wait_window(L"#32770", L"Save as", 10000);
  ASSERT_NE(save_as, nullptr) << "Save as does not follow";
  gui::press_button(save_as, IDCANCEL);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(save_as); }, 10000));
  program_.idle();
  release();
  EXPECT_EQ(gui::read_file(file()), original_);
  EXPECT_TRUE(program_.item_enabled(CMD_SAVE)) << "the changes are kept";
}

TEST_F(SharedFilesInTheProgram, AFileHeldExclusivelyIsRefusedWithItsReason) {
  start("", false);
  // Another program has the file open and lets nobody read or write it.
  hold(GENERIC_READ, 0);
  open_through_dialog();
  HWND box = wait_box(
      L"SHARED.CPP is already in use.\r\nUse a new filename or close the file in use by another "
      L"application.");
  ASSERT_NE(box, nullptr) << shown_boxes();
  gui::expect_screenshot(box, L"sharing-open-held-exclusively");
  answer(box, IDOK);
  // The Open dialog comes back for another choice; it is cancelled.
  HWND open = program_.wait_window(L"#32770", L"Open", 5000);
  ASSERT_NE(open, nullptr) << shown_boxes();
  gui::press_button(open, IDCANCEL);
  EXPECT_TRUE(gui::wait_until([&] { return !IsWindow(open); }, 10000));
  program_.idle();
  EXPECT_TRUE(program_.open_boxes().empty()) << shown_boxes();
  EXPECT_FALSE(title_names_the_file()) << gui::narrow(gui::window_text(program_.frame()));
  release();
  EXPECT_EQ(gui::read_file(file()), original_);
}

TEST_F(SharedFilesInTheProgram, SaveOverAFileHeldForWritingIsRefusedAndTheFileStaysIntact) {
  start("", true);
  change_document();
  // Another program writes the file now (nobody has it locked: the drive is not listed).
  hold(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);

  program_.post_command(CMD_SAVE);
  HWND box = wait_box(L"SHARED.CPP in use.");
  ASSERT_NE(box, nullptr) << shown_boxes();
  gui::expect_screenshot(box, L"sharing-save-held-for-writing");
  answer(box, IDOK);
  // Nothing else is asked or reported, and nothing is written.
  program_.idle();
  EXPECT_TRUE(program_.open_boxes().empty());
  release();
  EXPECT_EQ(gui::read_file(file()), original_);
  EXPECT_FALSE(gui::file_exists(dir_.at(L"SHARED.~CP"))) << "the held file was moved aside";
  EXPECT_TRUE(program_.item_enabled(CMD_SAVE)) << "the changes are kept";
}

TEST_F(SharedFilesInTheProgram, UnderLockDrivesNoOtherProgramCanWriteTheOpenDocument) {
  const std::string drive(1, static_cast<char>(dir_.path()[0]));
  start("[Network]\r\nLockDrives=" + drive + "\r\n", true);

  DWORD error = 0;
  HANDLE writer = open_elsewhere(file(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &error);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "another program could write the open document";
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  HANDLE reader = open_elsewhere(file(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &error);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "others may still read it: " << error;
  if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);

  // The program's own save goes through, and the saved file is kept protected again.
  change_document();
  ASSERT_TRUE(program_.send_command(CMD_SAVE));
  program_.idle();
  EXPECT_TRUE(program_.open_boxes().empty());
  gui::expect_screenshot(program_.frame(), L"sharing-locked-document-saved");
  const std::string saved = gui::read_file(file());
  EXPECT_FALSE(gui::contains(saved, "int shared = 1;")) << saved;
  EXPECT_TRUE(gui::contains(saved, "return shared + kept + held;")) << saved;
  writer = open_elsewhere(file(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &error);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "the saved document is open to other writers";
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);

  // Once the program has ended, the file is free again.
  program_.exit_or_kill();
  writer = open_elsewhere(file(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &error);
  EXPECT_NE(writer, INVALID_HANDLE_VALUE) << error;
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
}

}  // namespace
}  // namespace zent
