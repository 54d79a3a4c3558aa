// Batch runs of the real program under Wine, as a batch caller meets them: started by
// CreateProcess in a folder with blanks, waited for with a time-out, judged by the exit
// code, by the files written and by no window ever appearing. A run that cannot do its
// work ends by itself with a non-zero code and leaves every file as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/tests/gui_support.h"
#include "app/tests/print_output.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr DWORD kBatchTimeout = 30000;

std::string names(const std::map<std::wstring, std::string>& files) {
  std::string list;
  for (const auto& f : files) list += gui::narrow(f.first) + " ";
  return list;
}

// How a batch run ended.
struct BatchEnd {
  bool ended = false;         // by itself within the time-out
  DWORD code = 99;            // its exit code
  bool window_shown = false;  // any window of it was visible meanwhile
  std::wstring shown;         // the title, class and text of the first one seen
  bool only_progress = true;  // every window seen was the print job's progress dialog
};

// The print job's modeless progress dialog, which a batch print shows centred on the screen.
bool is_print_progress(HWND window) {
  return gui::class_name(window) == L"#32770" &&
         gui::box_text(window).find(L"is sent to") != std::wstring::npos;
}

class BatchRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateDirectoryW(work().c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(exports().c_str(), nullptr));
    const std::string settings = "[Settings]\r\nFtAvailable=no\r\nExportPath=" +
                                 gui::narrow(exports()) + "*.WDX\r\n";
    ASSERT_TRUE(gui::write_file(ini(), settings));
    ASSERT_TRUE(gui::copy_test_file(gui::batch_data_file("A.JAV"), work() + L"A.JAV"));
  }

  std::wstring ini() const { return dir_.at(L"ZENT.INI"); }
  // The caller's folder, where the sources lie and the batch runs start.
  std::wstring work() const { return dir_.at(L"work dir\\"); }
  std::wstring exports() const { return dir_.at(L"export dir\\"); }

  // Starts ZENT-CPP.EXE with its settings file and `arguments` in the work folder and waits
  // for its end; a run still going after the time-out is ended and fails the test.
  BatchEnd run(const std::wstring& arguments) {
    BatchEnd end;
    Program program;
    if (!program.launch(L"-i=\"" + ini() + L"\" " + arguments, work())) {
      ADD_FAILURE() << "ZENT-CPP.EXE did not start";
      return end;
    }
    const DWORD id = program.process_id();
    end.ended = gui::wait_until(
        [&] {
          for (HWND w : gui::process_windows(id)) {
            if (!IsWindowVisible(w)) continue;
            if (!is_print_progress(w)) end.only_progress = false;
            if (end.window_shown) continue;
            end.window_shown = true;
            end.shown = gui::window_text(w) + L" (" + gui::class_name(w) + L"): " + gui::box_text(w);
          }
          return !program.running();
        },
        kBatchTimeout);
    if (!end.ended) {
      ADD_FAILURE() << "the batch run did not end by itself: " << gui::narrow(arguments);
      program.kill();
      return end;
    }
    program.wait_exit(0, &end.code);
    return end;
  }

  // Ended by itself with 0 and showed nothing (a print only its progress dialog).
  void expect_done(const BatchEnd& end, bool printing = false) {
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.code, 0u);
    if (printing) {
      EXPECT_TRUE(end.only_progress) << gui::narrow(end.shown);
    } else {
      EXPECT_FALSE(end.window_shown) << gui::narrow(end.shown);
    }
  }

  // Opens a file for reading as another program holding it would, sharing only `share`.
  static HANDLE hold(const std::wstring& path, DWORD share) {
    return CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  TempFolder dir_{L"zent batch "};
};

// -s writes the diagram under the target given; that file opens again to the same diagram:
// its own batch save writes the same source, and the program shows it without a message.
TEST_F(BatchRuns, SaveWritesTheTargetWhichReopensToTheSameDiagram) {
  const std::string source = gui::read_file(work() + L"A.JAV");
  expect_done(run(L"-s=OUT.JAV A.JAV"));
  bool exists = false;
  const std::string out = gui::read_file(work() + L"OUT.JAV", &exists);
  ASSERT_TRUE(exists) << "nothing saved; the folder holds " << names(gui::folder_files(work()));
  EXPECT_TRUE(gui::contains(out, "int charge(int amount)")) << out;
  EXPECT_TRUE(gui::contains(out, "class Account")) << out;
  EXPECT_EQ(gui::read_file(work() + L"A.JAV"), source) << "the source was changed";

  expect_done(run(L"-s=\"" + work() + L"OUT 2.JAV\" \"" + work() + L"OUT.JAV\""));
  const std::string again = gui::read_file(work() + L"OUT 2.JAV", &exists);
  ASSERT_TRUE(exists);
  EXPECT_EQ(gui::without_save_stamp(again), gui::without_save_stamp(out));

  Program shown;
  ASSERT_TRUE(shown.start(L"-i=\"" + ini() + L"\" \"" + work() + L"OUT.JAV\"", work()));
  EXPECT_TRUE(shown.open_boxes().empty()) << "the saved file opened with a message";
  ASSERT_NE(shown.active_diagram_window(), nullptr);
  EXPECT_NE(gui::window_text(shown.frame()).find(L"OUT.JAV"), std::wstring::npos)
      << gui::narrow(gui::window_text(shown.frame()));
  gui::expect_screenshot(shown.frame(), L"batch-saved-diagram-reopened");
  shown.exit_or_kill();
  EXPECT_EQ(gui::without_save_stamp(gui::read_file(work() + L"OUT.JAV")), gui::without_save_stamp(out));
}

// -e without a value writes the interchange file under the proposed name into the Export
// directory of the settings.
TEST_F(BatchRuns, ExportWritesTheInterchangeFileIntoTheExportDirectory) {
  const auto before = gui::folder_files(work());
  expect_done(run(L"-e A.JAV"));
  bool exists = false;
  const std::string wdx = gui::read_file(exports() + L"A.WDX", &exists);
  ASSERT_TRUE(exists) << "the export folder holds " << names(gui::folder_files(exports()))
                      << "; the work folder " << names(gui::folder_files(work()));
  EXPECT_EQ(wdx.rfind("Zentavir=JAV V6.0 ", 0), 0u) << wdx.substr(0, 80);
  EXPECT_TRUE(gui::contains(wdx, "int charge(int amount)")) << wdx;
  EXPECT_EQ(gui::folder_files(work()), before) << "the export changed the work folder";
}

// A source another program holds open is read write-protected (the question about it is
// answered Yes, reading changes nothing), so the export of it is still done.
TEST_F(BatchRuns, ASourceHeldByAnotherProgramIsReadProtectedAndExported) {
  const std::string source = gui::read_file(work() + L"A.JAV");
  HANDLE held = hold(work() + L"A.JAV", FILE_SHARE_READ);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const BatchEnd end = run(L"-e A.JAV");
  CloseHandle(held);
  expect_done(end);
  bool exists = false;
  const std::string wdx = gui::read_file(exports() + L"A.WDX", &exists);
  ASSERT_TRUE(exists) << "nothing exported; the log says: " << gui::read_file(dir_.at(L"ZENT.LOG"));
  EXPECT_TRUE(gui::contains(wdx, "int charge(int amount)"));
  EXPECT_EQ(gui::read_file(work() + L"A.JAV"), source);
}

// Saving a source another program holds open writes only the other name given: the source
// is read write-protected and stays as it was. Saved onto itself, the run is refused and ends
// non-zero with every file as it was.
TEST_F(BatchRuns, ASourceHeldByAnotherProgramIsSavedUnderAnotherNameOnly) {
  const std::string source = gui::read_file(work() + L"A.JAV");
  HANDLE held = hold(work() + L"A.JAV", FILE_SHARE_READ);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const BatchEnd saved = run(L"-s=OUT.JAV A.JAV");
  const auto before = gui::folder_files(work());
  const BatchEnd onto_itself = run(L"-s=A.JAV A.JAV");
  const auto after = gui::folder_files(work());
  CloseHandle(held);

  expect_done(saved);
  bool exists = false;
  const std::string out = gui::read_file(work() + L"OUT.JAV", &exists);
  ASSERT_TRUE(exists) << "nothing saved; the log says: " << gui::read_file(dir_.at(L"ZENT.LOG"));
  EXPECT_TRUE(gui::contains(out, "int charge(int amount)")) << out;
  EXPECT_EQ(gui::read_file(work() + L"A.JAV"), source) << "the held source was changed";

  EXPECT_TRUE(onto_itself.ended);
  EXPECT_NE(onto_itself.code, 0u) << "a save onto the held source ended as done";
  EXPECT_FALSE(onto_itself.window_shown) << gui::narrow(onto_itself.shown);
  EXPECT_EQ(after, before) << "before: " << names(before) << "after: " << names(after);
}

// Every run that cannot do its work ends by itself, non-zero, without a window, and every
// file of the folders stays byte for byte as it was: nothing written, cut or half done.
TEST_F(BatchRuns, RefusedOrFailedRunsEndNonZeroAndLeaveEveryFileAsItWas) {
  ASSERT_TRUE(gui::write_file(work() + L"HELD.JAV", "// held open by the test\r\n"));
  ASSERT_TRUE(gui::write_file(work() + L"OUT.EXE", "MZ not to be replaced"));
  const std::wstring long_name(300, L'N');
  struct Case {
    const wchar_t* what;
    std::wstring arguments;
  };
  const Case cases[] = {
      {L"a file that does not exist", L"-s=OUT.JAV MISSING.JAV"},
      {L"a program's extension", L"-s=OUT.EXE A.JAV"},
      {L"a library's extension, by a full path", L"-s=\"" + work() + L"NEW.DLL\" A.JAV"},
      {L"a target longer than a path", L"-s=" + long_name + L".JAV A.JAV"},
      {L"an export onto the open source", L"-e=\"" + work() + L"a.jav\" A.JAV"},
      {L"a target the test holds open", L"-s=HELD.JAV A.JAV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(gui::narrow(c.what));
    const auto before = gui::folder_files(work());
    const auto exported_before = gui::folder_files(exports());
    HANDLE held = hold(work() + L"HELD.JAV", 0);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const BatchEnd end = run(c.arguments);
    CloseHandle(held);
    EXPECT_TRUE(end.ended);
    EXPECT_NE(end.code, 0u) << "a run that did not do its work ended as done";
    EXPECT_FALSE(end.window_shown) << gui::narrow(end.shown);
    EXPECT_EQ(gui::folder_files(work()), before)
        << "before: " << names(before) << "after: " << names(gui::folder_files(work()));
    EXPECT_EQ(gui::folder_files(exports()), exported_before);
  }
}

// -p prints the diagram once on the test printer and ends; no frame and no message box
// appear, only the job's progress dialog while it prints.
TEST_F(BatchRuns, PrintSendsOneJobAndEnds) {
  if (!gui::expect_test_printer("BatchRuns.PrintSendsOneJobAndEnds")) return;
  const std::vector<std::wstring> before = gui::print_job_files();
  expect_done(run(L"-p A.JAV"), true);
  const std::wstring job = gui::wait_print_job(before, "A.JAV", 20000);
  ASSERT_FALSE(job.empty()) << "the batch print sent no job";
  EXPECT_GE(gui::job_page_count(gui::read_file(job)), 1);
  int jobs = 0;
  for (const std::wstring& name : gui::print_job_files()) {
    bool old = false;
    for (const std::wstring& b : before) old = old || b == name;
    if (!old && gui::contains(gui::job_title(gui::read_file(gui::print_jobs_folder() + name)), "A.JAV")) ++jobs;
  }
  EXPECT_EQ(jobs, 1);
}

}  // namespace
}  // namespace zent
