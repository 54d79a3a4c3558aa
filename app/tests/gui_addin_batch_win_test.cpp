// The real program attached to a stand-in add-in under Wine: what the add-in is told at the
// start and the end of a run, and the batch requests that anyone may send to the frame
// (print, generate, save or export, then end).
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/resources/frame_ids.h"
#include "app/tests/addin_standin_support.h"
#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::AddInMessage;
using gui::TestAddIn;

// What a saved source holds that the plain source did not: the program's header line and the
// comments that carry the diagram's structure.
void expect_saved_with_diagram_comments(const std::string& saved) {
  EXPECT_EQ(saved.rfind("/* Zentavir V6.0 ", 0), 0u) << saved.substr(0, 80);
  EXPECT_TRUE(gui::contains(saved, "/* Zentavir ( ")) << saved;
  EXPECT_TRUE(gui::contains(saved, "int charge(int amount)")) << saved;
}

class AddInRuns : public gui::AddInTest {
 protected:
  AddInRuns() : AddInTest(L"zent addin ") {}
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(prepare("[Settings]\r\nFtAvailable=no\r\n")); }

  // Starts the program attached to the add-in on the source, shown, and waits for it; the
  // add-in keeps what it got so far.
  void start(const std::wstring& more = L"") { ASSERT_NO_FATAL_FAILURE(attach(more, false)); }
  // Posts a batch request to the frame, as any batch caller does.
  void request(const char* name) {
    ASSERT_TRUE(PostMessageW(frame_, TestAddIn::message_id(name), 0, 0)) << name;
  }
  // The program ended by itself within the time-out; its exit code.
  DWORD exit_code() {
    DWORD code = 99;
    if (!addin_.program().wait_exit(30000, &code)) {
      std::wstring shown;
      for (HWND w : gui::process_windows(addin_.program().process_id()))
        if (IsWindowVisible(w))
          shown += gui::window_text(w) + L" (" + gui::class_name(w) + L"): " +
                   gui::box_text(w) + L"; ";
      ADD_FAILURE() << "the program did not end by itself; it shows " << gui::narrow(shown);
      addin_.program().kill();
    }
    return code;
  }
};

// The add-in learns the frame (in both parameters, the handle whole) before the program
// waits for input, and the end of the run when it ends.
TEST_F(AddInRuns, TheAddInIsToldTheFrameAtTheStartAndTheEndAtExit) {
  ASSERT_TRUE(addin_.start(ini(), source(), L"", work()));
  AddInMessage start;
  ASSERT_TRUE(addin_.wait_for("ZentAppStart", 10000, &start));
  HWND frame = addin_.program().frame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(reinterpret_cast<HWND>(start.wparam), frame);
  EXPECT_EQ(reinterpret_cast<HWND>(start.lparam), frame);
  EXPECT_TRUE(addin_.received("ZentAppTerm").empty());
  gui::expect_screenshot(frame, L"addin-attached-frame");

  addin_.program().exit_or_kill();
  AddInMessage term;
  EXPECT_TRUE(addin_.wait_for("ZentAppTerm", 10000, &term));
  // The frame is gone by then: its handle or 0, never anything else.
  EXPECT_TRUE(term.wparam == 0 || term.wparam == start.wparam) << term.wparam;
  EXPECT_EQ(term.lparam, 0);
}

// "Speichern&Beenden" to a program that is shown: the document is saved onto its file, now
// with the diagram's comments, the program ends with 0 and the live add-in is told.
TEST_F(AddInRuns, SaveRequestSavesWithTheDiagramCommentsAndEndsWithZero) {
  start();
  request("Speichern&Beenden");
  EXPECT_EQ(exit_code(), 0u);
  expect_saved_with_diagram_comments(gui::read_file(source()));
  EXPECT_TRUE(addin_.wait_for("ZentAppTerm", 5000)) << "the add-in was not told of the end";
}

// The save target (the document's own file) held open by another program without sharing
// cannot be written: the shown program tells the user so, then ends with a non-zero code
// (no Exit as after a done save) and the source is as it was, byte for byte.
TEST_F(AddInRuns, SaveRequestOntoAHeldTargetEndsNonZeroWithTheSourceAsItWas) {
  const std::string original = gui::read_file(source());
  start();
  HANDLE held = CreateFileW(source().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE) << "the program keeps its source open";
  request("Speichern&Beenden");
  HWND box = addin_.program().wait_box(L"in use");
  if (box) {
    gui::expect_screenshot(box, L"addin-batch-save-target-held");
    gui::press_button(box, IDOK);
  } else {
    ADD_FAILURE() << "the failed save said nothing";
  }
  const DWORD code = exit_code();
  CloseHandle(held);
  EXPECT_NE(code, 0u) << "a save that could not be written was reported as done";
  EXPECT_EQ(gui::read_file(source()), original);
  EXPECT_TRUE(addin_.wait_for("ZentAppTerm", 5000));
}

// A save request that fails while the user has changed the document does not end without
// asking: the close asks about the changes, and Cancel keeps the program with them.
TEST_F(AddInRuns, AFailedSaveRequestNeverDropsTheUsersChanges) {
  const std::string original = gui::read_file(source());
  start();
  const gui::Program& program = addin_.program();
  gui::change_document(program);
  HANDLE held = CreateFileW(source().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  request("Speichern&Beenden");
  HWND failed = program.wait_box(L"in use");
  ASSERT_NE(failed, nullptr) << "the failed save said nothing";
  gui::press_button(failed, IDOK);
  HWND question = program.wait_box(L"Save changes");
  ASSERT_NE(question, nullptr) << "the program ended without asking about the changes";
  gui::expect_screenshot(question, L"addin-batch-failed-save-asks");
  ASSERT_TRUE(program.answer(question, IDCANCEL));
  CloseHandle(held);
  EXPECT_TRUE(program.running());
  EXPECT_TRUE(program.item_enabled(CMD_SAVE)) << "the changes are gone";
  EXPECT_EQ(gui::read_file(source()), original);
}

// "Generieren&Beenden": Generate writes nothing in this edition; the program ends with 0 and
// the folder is as it was.
TEST_F(AddInRuns, GenerateRequestEndsWithZeroAndWritesNothing) {
  const auto before = gui::folder_files(work());
  start();
  request("Generieren&Beenden");
  EXPECT_EQ(exit_code(), 0u);
  EXPECT_EQ(gui::folder_files(work()), before);
}

// A request that comes while the program is busy waits: while a modal dialog is open or a
// menu is pulled down nothing is saved and the program runs on; once the user is done with
// it the request runs by itself.
TEST_F(AddInRuns, ARequestWhileTheProgramIsBusyRunsOnceItIsIdle) {
  struct Busy {
    const wchar_t* name;
    bool menu;  // else a modal dialog
  };
  const Busy cases[] = {{L"addin-batch-waits-for-dialog", false},
                        {L"addin-batch-waits-for-menu", true}};
  const std::string original = gui::read_file(source());
  for (const Busy& c : cases) {
    SCOPED_TRACE(gui::narrow(c.name));
    ASSERT_TRUE(gui::write_file(source(), original));
    start();
    const gui::Program& program = addin_.program();
    HWND shown = frame_;  // what the screenshot shows: the frame with its menu, the dialog
    if (c.menu) {
      SetForegroundWindow(frame_);
      program.press_key('F', {VK_MENU});
      ASSERT_TRUE(gui::wait_until(
          [&] { return !gui::process_windows(program.process_id(), L"#32768").empty(); }, 5000))
          << "the File menu did not open";
    } else {
      program.post_command(CMD_ABOUT);
      shown = program.wait_window(L"#32770", L"About", 10000);
      ASSERT_NE(shown, nullptr);
    }
    request("Speichern&Beenden");
    Sleep(1500);  // several turns of the program's wait for idleness
    EXPECT_TRUE(addin_.program().running()) << "the request ran while the program was busy";
    EXPECT_EQ(gui::read_file(source()), original) << "saved while the program was busy";
    gui::expect_screenshot(shown, c.name);
    if (c.menu) {
      program.press_key(VK_ESCAPE);
      program.press_key(VK_ESCAPE);
    } else {
      HWND about = program.wait_window(L"#32770", L"About", 1000);
      ASSERT_NE(about, nullptr);
      gui::press_button(about, IDOK);
    }
    EXPECT_EQ(exit_code(), 0u);
    expect_saved_with_diagram_comments(gui::read_file(source()));
    addin_.clear();
  }
}

}  // namespace
}  // namespace zent
