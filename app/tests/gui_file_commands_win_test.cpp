// The File commands in the real program under Wine: closing with changes, a file another
// program rewrites or holds, a write-protected document saved under another name, and the
// About box. The program runs on a copy of a fixture in a folder of its own; its boxes and
// dialogs are answered from outside by their button ids, with screenshots of each.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

// Menu command ids, which must equal those the program handles. The tests post a command when a
// box or dialog is to follow and then wait for that window; the same ids ask through
// item_enabled() whether a command is offered, which shows the document's modified and undo state.
constexpr unsigned CMD_OPEN = 2205;
constexpr unsigned CMD_SAVE = 2210;
constexpr unsigned CMD_SAVE_AS = 2220;
constexpr unsigned CMD_INSERT_FILE = 5500;
constexpr unsigned CMD_EXIT = 2280;
constexpr unsigned CMD_UNDO = 2310;
constexpr unsigned CMD_ABOUT = 8160;
// Controls of the file dialogs' template and of the About box.
constexpr int kReadOnlyBox = 1040;
constexpr int kAboutFreeMemory = 101;
constexpr int kAboutVersion = 102;

// Full path of a fixture in the source tree's filecmd folder. The tests only copy from there; what
// the program writes goes to the temporary folder.
std::wstring data_file(const char* name) {
  return gui::widen(std::string(ZENT_TEST_DATA_DIR) + "/filecmd/" + name);
}

using gui::control_text;

// Each test gets a fresh object, so a folder and a program of its own. SetUp() prepares the files
// but does not start the program: a test can add more files first and then calls start() itself.
class FileCommandsInTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::write_file(ini(), "[Settings]\r\nFtAvailable=no\r\n"));
    ASSERT_TRUE(gui::copy_test_file(data_file("CHANGED.CPP"), file()));
    // Read from the copy before the program starts: the bytes against which the tests prove that
    // the file was left alone.
    original_ = gui::read_file(file());
  }
  // Whatever is left is answered so that nothing is written: No, else Cancel.
  void TearDown() override { program_.exit_or_kill(); }

  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  std::wstring file() const { return dir_.at(L"CHANGED.CPP"); }
  void start() {
    // The quotes are needed because the temporary folder's name contains spaces. The folder is
    // also the working directory, on which the relative name in the failed save's report depends.
    ASSERT_TRUE(program_.start(L"-i=\"" + ini() + L"\" \"" + file() + L"\"", dir_.path()));
    // A box left over from the start would be in the way of the tests that expect no open box or
    // collect all of them.
    ASSERT_TRUE(program_.open_boxes().empty());
  }
  // The statement of the three declarations is selected and deleted: the document is
  // modified.
  void change_document() { gui::change_document(program_); }
  // Finds a box by a part of its text and gives null when none came in time, so callers check the
  // handle before they answer.
  HWND wait_box(const std::wstring& part, DWORD timeout_ms = 10000) {
    return program_.wait_box(part, timeout_ms);
  }
  // Presses a box's button and waits until the box is gone.
  void answer(HWND box, int button) {
    EXPECT_TRUE(program_.answer(box, button)) << "no button " << button << " or the box stayed";
  }
  void screenshot(HWND window, const wchar_t* name) { gui::expect_screenshot(window, name); }
  // Another program writes the file: new content, a modification time one minute later.
  void rewrite_elsewhere(const std::string& bytes) {
    ASSERT_TRUE(gui::write_file(file(), bytes));
    // The right to write attributes is all SetFileTime needs, and the wide sharing lets the file
    // be open elsewhere at the same time.
    HANDLE h = CreateFileW(file().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // A FILETIME counts units of 100 ns in two 32-bit halves. They are joined to 64 bits so that a
    // carry out of the low half reaches the high one: 60 * 10000000 = 600000000 units are one
    // minute. The step makes the new time differ from the old one however fast the test runs.
    ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
    t.QuadPart += 60ull * 10000000ull;
    FILETIME later{t.LowPart, t.HighPart};
    SetFileTime(h, nullptr, nullptr, &later);
    CloseHandle(h);
  }
  // The frame is activated, as when the user comes back from the other program.
  void activate() {
    // Sent straight to the frame, so the test does not depend on which window the desktop
    // activates. The limit of 5 seconds keeps a handler that sits in a question box from blocking
    // the test, which has to answer that box.
    SendMessageTimeoutW(program_.frame(), WM_ACTIVATEAPP, TRUE, 0, SMTO_NORMAL, 5000, nullptr);
  }

  // Members are destroyed in reverse order, so the folder outlives the program that works in it.
  TempFolder dir_{L"zent gui file commands "};
  Program program_;
  std::string original_;
};

TEST_F(FileCommandsInTheProgram, AboutTellsTheVersionAndTheFreeMemory) {
  start();
  program_.post_command(CMD_ABOUT);
  HWND about = program_.wait_window(L"#32770", L"About", 10000);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(control_text(about, kAboutVersion), L"Version 6.0E");
  const std::string memory = gui::narrow(control_text(about, kAboutFreeMemory));
  // regex_match needs the whole text to fit, and the first digit may not be 0: "Free memory: 5120
  // KB" passes, "Free memory: 0 KB" does not.
  EXPECT_TRUE(std::regex_match(memory, std::regex("Free memory: [1-9][0-9]* KB"))) << memory;
  screenshot(about, L"filecmd-about");
  answer(about, IDOK);
  EXPECT_TRUE(program_.running());
}

// Runs the program once for each answer within one test. A row of the table tells the button,
// whether the program must end and whether the file must be written.
TEST_F(FileCommandsInTheProgram, ClosingWithChangesDoesWhatTheAnswerSays) {
  struct Case {
    int button;
    bool ends;
    bool written;
    const wchar_t* shot;
  };
  const Case cases[] = {
      {IDYES, true, true, L"filecmd-close-yes"},
      {IDNO, true, false, L"filecmd-close-no"},
      {IDCANCEL, false, false, L"filecmd-close-cancel"},
  };
  for (const Case& c : cases) {
    // The Yes round has written the file, so each round starts from a new copy; original_ stays
    // valid because the copy comes from the same fixture.
    ASSERT_TRUE(gui::copy_test_file(data_file("CHANGED.CPP"), file()));
    start();
    change_document();
    program_.post_command(CMD_EXIT);
    HWND box = wait_box(L"Save changes in ");
    ASSERT_NE(box, nullptr) << c.button;
    EXPECT_NE(gui::box_text(box).find(L"CHANGED.CPP?"), std::wstring::npos)
        << gui::narrow(gui::box_text(box));
    screenshot(box, c.shot);
    answer(box, c.button);
    DWORD code = 99;
    // An expected end may take 20 seconds. For Cancel the wait has to run out: after 1 second
    // without an exit the result is false, which equals c.ends.
    EXPECT_EQ(program_.wait_exit(c.ends ? 20000 : 1000, &code), c.ends) << c.button;
    const std::string now = gui::read_file(file());
    if (c.written) {
      EXPECT_NE(now, original_);
      // The deleted declaration must be gone and the untouched return statement still there, so
      // neither an unchanged nor an emptied file passes.
      EXPECT_FALSE(gui::contains(now, "int a = 1;")) << now;
      EXPECT_TRUE(gui::contains(now, "return a + b + c;")) << now;
    } else {
      EXPECT_EQ(now, original_) << c.button;
    }
    if (!c.ends) {
      EXPECT_TRUE(program_.item_enabled(CMD_SAVE)) << "the changes are kept";
      // After Cancel the program still runs and is ended here, before another round could start
      // it. The framework calls TearDown() once more at the end, when there is nothing left to
      // stop.
      TearDown();
    }
  }
}

// The file is held with read sharing only, so opening it for writing fails while reading still
// works. The handle must be in place before the exit command is posted and stay open until the
// last report is answered.
TEST_F(FileCommandsInTheProgram, AFailedSaveOnCloseKeepsProgramAndChanges) {
  start();
  change_document();
  // Another program holds the file open and lets nobody write it.
  HANDLE held = CreateFileW(file().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  program_.post_command(CMD_EXIT);
  HWND box = wait_box(L"Save changes in");
  ASSERT_NE(box, nullptr);
  answer(box, IDYES);
  // The save reports why it cannot write; each report is answered (once) so that nothing
  // goes on, until no box is left.
  std::vector<std::wstring> reports;
  // A box can still be open at the next poll after its answer was posted. Without this list it
  // would be reported and answered twice.
  std::vector<HWND> answered;
  gui::wait_until(
      [&] {
        const std::vector<HWND> boxes = program_.open_boxes();
        for (HWND b : boxes) {
          if (std::find(answered.begin(), answered.end(), b) != answered.end()) continue;
          answered.push_back(b);
          reports.push_back(gui::box_text(b));
          if (reports.size() == 1) gui::save_screenshot(b, gui::screenshot_folder() + L"filecmd-save-held.png");
          // Posted, so the poll does not wait for the box to close. No is taken where the box has
          // that button, otherwise OK.
          PostMessageW(b, WM_COMMAND, GetDlgItem(b, IDNO) ? IDNO : IDOK, 0);
        }
        // No open box alone is not enough: that is also so before the first report appears.
        return boxes.empty() && !reports.empty();
      },
      10000);
  // Released before the checks, since a failing ASSERT leaves the test at once and would keep the
  // file locked.
  CloseHandle(held);
  ASSERT_FALSE(reports.empty()) << "the failed save says nothing";
  // The file is named relative to the folder the program started in.
  EXPECT_NE(reports[0].find(L"File CHANGED.CPP "), std::wstring::npos) << gui::narrow(reports[0]);
  DWORD code = 0;
  EXPECT_FALSE(program_.wait_exit(500, &code)) << "the program ended with its changes unsaved";
  EXPECT_TRUE(program_.item_enabled(CMD_SAVE)) << "the document is no longer marked modified";
  EXPECT_TRUE(program_.item_enabled(CMD_UNDO)) << "a failed save lost the undo history";
  EXPECT_EQ(gui::read_file(file()), original_);
}

TEST_F(FileCommandsInTheProgram, AFileChangedByAnotherProgramIsReloadedOnYes) {
  start();
  const std::string theirs = "int theirs()\n{\n  return 42;\n}\n";
  rewrite_elsewhere(theirs);
  activate();
  HWND box = wait_box(L"CHANGED.CPP has been changed. Reload file?");
  ASSERT_NE(box, nullptr);
  screenshot(box, L"filecmd-reload-question");
  answer(box, IDYES);
  screenshot(program_.frame(), L"filecmd-reloaded");
  EXPECT_EQ(gui::read_file(file()), theirs) << "a reload never writes";
  // Asked once: coming back again asks nothing.
  activate();
  // Lets the program finish with the activation first, so that a second question would already be
  // open when the boxes are counted.
  program_.idle();
  EXPECT_TRUE(program_.open_boxes().empty());
  // The diagram is the other program's now: saved, it writes that function.
  EXPECT_FALSE(program_.item_enabled(CMD_SAVE)) << "a reloaded document is unchanged";
  // The command is sent directly, although its menu item has just been found disabled.
  ASSERT_TRUE(program_.send_command(CMD_SAVE));
  program_.idle();
  const std::string saved = gui::read_file(file());
  EXPECT_TRUE(gui::contains(saved, "int theirs()")) << saved;
  EXPECT_TRUE(gui::contains(saved, "return 42;")) << saved;
  EXPECT_FALSE(gui::contains(saved, "int a = 1;")) << saved;
}

TEST_F(FileCommandsInTheProgram, AModifiedDocumentKeepsItsChangesOnNo) {
  start();
  change_document();
  rewrite_elsewhere("int theirs;\n");
  activate();
  HWND box = wait_box(L"has been changed. Discard current changes and reload file?");
  ASSERT_NE(box, nullptr);
  screenshot(box, L"filecmd-reload-discard-question");
  answer(box, IDNO);
  EXPECT_TRUE(program_.item_enabled(CMD_SAVE)) << "the changes are kept";
  EXPECT_EQ(gui::read_file(file()), "int theirs;\n");
}

// Neither No nor Cancel may count as consent: the next save has to ask again. The frame is not
// activated here, so it is the save itself that must notice the foreign change.
TEST_F(FileCommandsInTheProgram, SaveOverAnotherProgramsChangeAsksEveryTimeUntilYes) {
  start();
  change_document();
  const std::string theirs = "int theirs;\n";
  rewrite_elsewhere(theirs);
  for (int button : {IDNO, IDCANCEL}) {
    ASSERT_TRUE(program_.item_enabled(CMD_UNDO)) << button;
    program_.post_command(CMD_SAVE);
    HWND box = wait_box(L"has been changed by another application. Overwrite anyway?");
    ASSERT_NE(box, nullptr) << button;
    if (button == IDNO) screenshot(box, L"filecmd-overwrite-question");
    answer(box, button);
    EXPECT_EQ(gui::read_file(file()), theirs) << button;
    EXPECT_TRUE(program_.item_enabled(CMD_SAVE)) << button;
  }
  program_.post_command(CMD_SAVE);
  HWND box = wait_box(L"Overwrite anyway?");
  ASSERT_NE(box, nullptr);
  answer(box, IDYES);
  const std::string now = gui::read_file(file());
  EXPECT_TRUE(gui::contains(now, "return a + b + c;")) << now;
  EXPECT_FALSE(program_.item_enabled(CMD_SAVE));
  EXPECT_FALSE(program_.item_enabled(CMD_UNDO)) << "the saved document still offers Undo";
}

// Opens the same file again with Read only ticked. The document can still be edited, but Save must
// lead through a notice to the Save as dialog, and the first file keeps its bytes.
TEST_F(FileCommandsInTheProgram, AReadOnlyDocumentIsSavedUnderAnotherName) {
  start();
  program_.post_command(CMD_OPEN);
  HWND open = program_.wait_window(L"#32770", L"Open", 10000);
  ASSERT_NE(open, nullptr);
  SendMessageW(GetDlgItem(open, kReadOnlyBox), BM_CLICK, 0, 0);
  gui::choose_file_name(open, file());
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(open); }, 10000)) << "the Open dialog stays";
  // The dialog's window is gone before the file need be loaded; the edit has to wait for that.
  program_.idle();
  change_document();
  program_.post_command(CMD_SAVE);
  HWND box = wait_box(L"opened with write protection. Please save under a different name.");
  ASSERT_NE(box, nullptr);
  screenshot(box, L"filecmd-write-protected");
  answer(box, IDOK);
  HWND save_as = program_.wait_window(L"#32770", L"Save as", 10000);
  ASSERT_NE(save_as, nullptr) << "Save as does not follow";
  screenshot(save_as, L"filecmd-save-as");
  gui::choose_file_name(save_as, dir_.at(L"COPY.CPP"));
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(save_as); }, 10000));
  program_.idle();
  EXPECT_EQ(gui::read_file(file()), original_);
  const std::string copy = gui::read_file(dir_.at(L"COPY.CPP"));
  EXPECT_TRUE(gui::contains(copy, "return a + b + c;")) << copy;
  EXPECT_NE(gui::window_text(program_.frame()).find(L"COPY.CPP"), std::wstring::npos);
}

TEST_F(FileCommandsInTheProgram, SaveAsOverAnotherFileAsksAndKeepsItsBackup) {
  ASSERT_TRUE(gui::copy_test_file(data_file("OTHER.CPP"), dir_.at(L"OTHER.CPP")));
  const std::string other = gui::read_file(dir_.at(L"OTHER.CPP"));
  start();
  change_document();
  program_.post_command(CMD_SAVE_AS);
  HWND save_as = program_.wait_window(L"#32770", L"Save as", 10000);
  ASSERT_NE(save_as, nullptr);
  // No to the replace question writes nothing and the dialog stays.
  gui::choose_file_name(save_as, dir_.at(L"OTHER.CPP"));
  HWND box = wait_box(L"already exists");
  ASSERT_NE(box, nullptr);
  screenshot(box, L"filecmd-replace-question");
  answer(box, IDNO);
  EXPECT_TRUE(IsWindow(save_as)) << "the dialog ended after No";
  EXPECT_EQ(gui::read_file(dir_.at(L"OTHER.CPP")), other);
  // Yes writes it, the old file kept as its backup.
  gui::choose_file_name(save_as, dir_.at(L"OTHER.CPP"));
  box = wait_box(L"already exists");
  ASSERT_NE(box, nullptr);
  answer(box, IDYES);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(save_as); }, 10000));
  program_.idle();
  const std::string saved = gui::read_file(dir_.at(L"OTHER.CPP"));
  EXPECT_TRUE(gui::contains(saved, "return a + b + c;")) << saved;
  EXPECT_FALSE(gui::contains(saved, "int a = 1;")) << saved;
  // The backup's extension is the old one with a tilde in front and its last letter dropped: CPP
  // becomes ~CP.
  EXPECT_EQ(gui::read_file(dir_.at(L"OTHER.~CP")), other);
  EXPECT_EQ(gui::read_file(file()), original_) << "the document's first file stays";
  EXPECT_NE(gui::window_text(program_.frame()).find(L"OTHER.CPP"), std::wstring::npos);
  EXPECT_FALSE(program_.item_enabled(CMD_SAVE));

  // Opened again, it is the same diagram: saved under a third name it writes the same.
  program_.post_command(CMD_OPEN);
  HWND open = program_.wait_window(L"#32770", L"Open", 10000);
  ASSERT_NE(open, nullptr);
  gui::choose_file_name(open, dir_.at(L"OTHER.CPP"));
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(open); }, 10000));
  program_.idle();
  EXPECT_TRUE(program_.open_boxes().empty());
  program_.post_command(CMD_SAVE_AS);
  save_as = program_.wait_window(L"#32770", L"Save as", 10000);
  ASSERT_NE(save_as, nullptr);
  gui::choose_file_name(save_as, dir_.at(L"THIRD.CPP"));
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(save_as); }, 10000));
  program_.idle();
  // The save stamp is taken out of both texts, as two saves of one diagram may differ in it.
  EXPECT_EQ(gui::without_save_stamp(gui::read_file(dir_.at(L"THIRD.CPP"))),
            gui::without_save_stamp(saved));
}

TEST_F(FileCommandsInTheProgram, OpeningAMissingFileCreatesItOnlyOnYes) {
  start();
  const std::wstring missing = dir_.at(L"MADE.CPP");
  program_.post_command(CMD_OPEN);
  HWND open = program_.wait_window(L"#32770", L"Open", 10000);
  ASSERT_NE(open, nullptr);
  gui::choose_file_name(open, missing);
  HWND box = wait_box(L"does not exist.");
  ASSERT_NE(box, nullptr);
  screenshot(box, L"filecmd-create-question");
  answer(box, IDNO);
  EXPECT_FALSE(gui::file_exists(missing));
  // No: the Open dialog is shown again.
  open = program_.wait_window(L"#32770", L"Open", 10000);
  ASSERT_NE(open, nullptr) << "the Open dialog does not come back";
  gui::choose_file_name(open, missing);
  box = wait_box(L"does not exist.");
  ASSERT_NE(box, nullptr);
  answer(box, IDYES);
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(open); }, 10000));
  program_.idle();
  EXPECT_TRUE(gui::file_exists(missing));
  EXPECT_NE(gui::window_text(program_.frame()).find(L"MADE.CPP"), std::wstring::npos)
      << gui::narrow(gui::window_text(program_.frame()));
  EXPECT_FALSE(program_.item_enabled(CMD_SAVE)) << "the new file is saved";
  EXPECT_EQ(gui::read_file(file()), original_);
}

TEST_F(FileCommandsInTheProgram, InsertFileTakesTheChosenFilesDiagram) {
  ASSERT_TRUE(gui::copy_test_file(data_file("OTHER.CPP"), dir_.at(L"OTHER.CPP")));
  start();
  gui::post_click(program_.active_diagram_window(), 0, -15);
  program_.idle();
  program_.post_command(CMD_INSERT_FILE);
  // Two courses are accepted: the dialog comes at once, or only after Return has confirmed the
  // place. The first wait is shorter because running out is no failure yet.
  HWND insert = program_.wait_window(L"#32770", L"Insert", 5000);
  if (!insert) {
    // The place is asked for first.
    program_.press_key(VK_RETURN);
    insert = program_.wait_window(L"#32770", L"Insert", 10000);
  }
  ASSERT_NE(insert, nullptr);
  screenshot(insert, L"filecmd-insert-file");
  gui::choose_file_name(insert, dir_.at(L"OTHER.CPP"));
  ASSERT_TRUE(gui::wait_until([&] { return !IsWindow(insert); }, 10000));
  program_.idle();
  // An ASSERT inside a helper leaves only that helper; this macro makes its failure end the test
  // too.
  ASSERT_NO_FATAL_FAILURE(gui::save_insertion(program_));
  const std::string now = gui::read_file(file());
  EXPECT_TRUE(gui::contains(now, "second")) << now;
  // The document's own statement must still be there beside the inserted part: inserting adds to
  // the diagram and does not replace it.
  EXPECT_TRUE(gui::contains(now, "int a = 1;")) << now;
}

}  // namespace
}  // namespace zent
