// The job-file, job-library and program drivers under Wine: job files in a real folder, the job library's messages, WFT and FTD runs with the stand-in programs, their follow-up commands, waits and questions.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "render/tests/dialog_test_driver_win.h"
#include "transfer/ft_jobs.h"
#include "transfer/ft_driver_win.h"
#include "transfer/ft_jobs_win.h"
#include "transfer/ft_process_win.h"
#include "transfer/langres_win.h"
#include "transfer/tests/fake_products_support.h"
#include "transfer/transfer_list.h"

namespace zent {
namespace {

using fakes::BoxAnswers;
using fakes::FakeProducts;
using fakes::file_exists;
using fakes::files_in;
using fakes::read_file;
using fakes::write_file;

constexpr const char kCaption[] = "Job driver test";

// The library's strings come from the built ZENT-FTL.DLL beside the test program.
class LibraryStrings {
 public:
  // A failed load leaves a null module, which is still handed over. A test can check loaded()
  // first, so that a missing library is not mistaken for wrong message texts.
  LibraryStrings() : module_(LoadLibraryA("ZENT-FTL.DLL")) { set_language_library_instance(module_); }
  ~LibraryStrings() {
    // The instance is withdrawn before the module is freed, so that no string is looked up in an
    // unloaded library.
    set_language_library_instance(nullptr);
    if (module_) FreeLibrary(module_);
  }
  bool loaded() const { return module_ != nullptr; }

 private:
  HMODULE module_;
};

// A list of transfers made from plain records; freed at the end.
class TestList {
 public:
  explicit TestList(const std::vector<TransferEntry>& entries) {
    GlobalHandle last = nullptr;
    for (const TransferEntry& e : entries) {
      GlobalHandle h = new_transfer_entry();
      {
        // The assignment overwrites the whole record, link included, so next has to be cleared
        // after it. The braces unlock the block before the following step.
        LockedBlock<TransferEntry> block(h);
        *block.get() = e;
        block->next = nullptr;
      }
      if (last) {
        // The link is set in the entry made one round earlier, which keeps the list in the order
        // of the vector. The tests rely on that order for file numbers and for "Transfer 2" in
        // messages.
        LockedBlock<TransferEntry> previous(last);
        previous->next = h;
      } else {
        first_ = h;
      }
      last = h;
    }
  }
  ~TestList() { free_list_of_transfers(first_); }
  GlobalHandle first() const { return first_; }

 private:
  GlobalHandle first_ = nullptr;
};

class TestOptions {
 public:
  TestOptions() : handle_(init_transfer_options()) {}
  ~TestOptions() { global_free(handle_); }
  // Each use takes another lock and does not release it, which lets a test write options->field
  // directly. The locks are given back together in handle().
  TransferOptions* operator->() { return static_cast<TransferOptions*>(global_lock(handle_)); }
  GlobalHandle handle() {
    // Unlocks until global_unlock reports no lock left, so the driver gets the block unlocked. A
    // pointer taken earlier through the arrow must not be used after this; take a new one.
    while (global_unlock(handle_)) {
    }
    return handle_;
  }

 private:
  GlobalHandle handle_;
};

template <std::size_t N>
void set(char (&field)[N], const std::string& text) {
  ASSERT_LT(text.size(), N);
  std::strcpy(field, text.c_str());
}

// Defaults to a text send that overwrites, with user and account but no password, profile or
// follow-up command. Tests add what they need to the returned copy.
TransferEntry entry(const std::string& local, const char* host, const char* remote, bool send = true) {
  TransferEntry e{};
  set(e.local_file, local);
  set(e.host, host);
  set(e.remote_file, remote);
  set(e.user_id, "U1");
  set(e.account, "A1");
  e.send = send ? 1 : 0;
  e.text = 1;
  e.overwrite = 1;
  return e;
}

// A private folder (with a blank in its name), removed with what it holds.
class TempFolder {
 public:
  explicit TempFolder(const char* name) {
    char dir[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, dir);
    // The process id keeps test programs running side by side apart, and the name keeps the
    // folders within one process apart. GetTempPathA ends its result with a backslash, so none is
    // added.
    path_ = std::string(dir) + "zent fj " + std::to_string(GetCurrentProcessId()) + " " + name;
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~TempFolder() {
    for (const std::string& f : files_in(path_, "*")) {
      const std::string full = path_ + "\\" + f;
      // Attributes are reset first because DeleteFileA refuses a read-only file, and
      // RemoveDirectoryA needs an empty folder. Subfolders are not handled, so a test should put
      // plain files here only.
      SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(full.c_str());
    }
    RemoveDirectoryA(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// --- LOG-FT job files -------------------------------------------------------------------------

TEST(LogFtJobFilesWin, TwoTransfersTakeTheNextFreeNumbersAndAreWrittenWhole) {
  LibraryStrings strings;
  ASSERT_TRUE(strings.loaded());
  TempFolder aws("aws");
  write_file(aws.path() + "\\~ft0001.0", "older job");
  write_file(aws.path() + "\\~ft0002.TMP", "a job being written");
  // A hidden file still occupies its number. The search has to see it, otherwise the first new job
  // would take 2 and not 3.
  SetFileAttributesA((aws.path() + "\\~ft0002.TMP").c_str(), FILE_ATTRIBUTE_HIDDEN);
  TestOptions options;
  set(options->aws_directory, aws.path());
  TransferEntry a = entry("C:\\SRC\\A.C", "HOST!2000", "%LOCNAME%.SRC");
  TransferEntry skipped = entry("C:\\SRC\\SKIPPED.C", "HOST", "S");
  TransferEntry b = entry("C:\\SRC\\B.C", "HOST", "B", false);
  // The middle entry stays unselected, and the 0 passed to the driver below means selected entries
  // alone. It must not use up a number either: the jobs become 3 and 4, without a gap.
  a.selected = b.selected = 1;
  TestList list({a, skipped, b});
  BoxAnswers boxes({}, "ftjobs-logft-job-files-created.bmp");
  // The result is 0 although both files are written, while the refusals in the next test return 1.
  // It is therefore no sign of success; that shows in the files and the message box.
  EXPECT_EQ(write_logft_job_files(list.first(), options.handle(), kCaption, nullptr, 0, false), 0);
  EXPECT_TRUE(boxes.screenshot_saved());
  // The expected contents come from logft_job_text, whose exact output has its own tests. What is
  // checked here is the numbering, the complete writing and that older files stay untouched.
  std::string expected_a, expected_b;
  ASSERT_TRUE(logft_job_text(a, *options.operator->(), false, &expected_a, nullptr));
  ASSERT_TRUE(logft_job_text(b, *options.operator->(), false, &expected_b, nullptr));
  EXPECT_EQ(read_file(aws.path() + "\\~ft0003.0"), expected_a);
  EXPECT_EQ(read_file(aws.path() + "\\~ft0004.0"), expected_b);
  EXPECT_EQ(read_file(aws.path() + "\\~ft0001.0"), "older job");
  EXPECT_EQ(read_file(aws.path() + "\\~ft0002.TMP"), "a job being written");
  // Only the four files: no temporary one of this run is left.
  EXPECT_EQ(files_in(aws.path(), "*").size(), 4u);
  // Makes sure the expected text is itself the TCP form with a port, so that the comparison above
  // means something.
  EXPECT_NE(expected_a.find("-rinet HOST\r\n-rport 2000\r\n"), std::string::npos);
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_EQ(boxes.texts()[0], "Instruction file(s) for transfer list created.");
}

TEST(LogFtJobFilesWin, RefusalsAndFailuresWriteNothing) {
  LibraryStrings strings;
  TempFolder aws("refusals");
  TestOptions options;
  TransferEntry good = entry("C:\\SRC\\A.C", "HOST", "A");
  TransferEntry bad = entry("C:\\SRC\\B.C", "HOST", "B\r\n-local \"C:\\OTHER\"");
  {
    TestList list({good});
    BoxAnswers boxes;
    // The options still have no AWS directory at this point, which is reported before any transfer
    // is looked at.
    EXPECT_EQ(write_logft_job_files(list.first(), options.handle(), kCaption, nullptr, 1, true), 1);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "AWS directory not specified.");
  }
  set(options->aws_directory, aws.path());
  {
    // A line break in the second transfer would add a line: the whole run is refused.
    TestList list({good, bad});
    // The good transfer comes first on purpose. An empty folder afterwards shows that all
    // transfers are checked before the first file is created.
    BoxAnswers boxes;
    EXPECT_EQ(write_logft_job_files(list.first(), options.handle(), kCaption, nullptr, 1, true), 1);
    ASSERT_EQ(boxes.texts().size(), 1u);
    // rfind with position 0 is a "starts with" test. Transfers are counted from 1 in the message,
    // and the reason that follows is left open.
    EXPECT_EQ(boxes.texts()[0].rfind("Transfer 2 (C:\\SRC\\B.C):", 0), 0u) << boxes.texts()[0];
    EXPECT_TRUE(files_in(aws.path(), "*").empty());
  }
  set(options->aws_directory, aws.path() + "\\missing");
  {
    TestList list({good});
    BoxAnswers boxes;
    EXPECT_EQ(write_logft_job_files(list.first(), options.handle(), kCaption, nullptr, 1, true), 1);
    ASSERT_EQ(boxes.texts().size(), 1u);
    // No number can be in use in a folder that does not exist, so the search yields 1. The message
    // gives the job's final name, whatever name is used while writing.
    EXPECT_EQ(boxes.texts()[0], "File " + aws.path() + "\\missing\\~ft0001.0:\r\nUnable to create file.");
  }
}

// --- The job library --------------------------------------------------------------------------

TEST(TorvanJobsWin, EveryRunTransferReachesTheLibraryAsOneRecord) {
  LibraryStrings strings;
  FakeProducts fakes;
  fakes.name_job_library(fakes.job_library_path().c_str());
  const std::string local = fakes.local_folder() + "\\A.C";
  write_file(local, "source text");
  fakes.host_folder("PARTNER1");
  TestOptions options;
  // The partner has ten characters on purpose: the record carries eight, so this transfer and the
  // second one both arrive at PARTNER1.
  const TransferEntry first = entry(local, "PARTNER123", "%LOCNAME%.SRC");
  TestList list({first, entry(local, "PARTNER1", "SECOND")});
  BoxAnswers boxes;
  EXPECT_EQ(send_torvan_jobs(list.first(), options.handle(), kCaption, nullptr, 1), 1);
  EXPECT_TRUE(boxes.texts().empty());
  EXPECT_EQ(fakes.runs("ZENTCS"), 2) << fakes.log_text();
  // The library got exactly the record's 1222 bytes.
  TorvanJob job;
  ASSERT_TRUE(fill_torvan_job(first, *options.operator->(), &job, nullptr));
  std::string hex;
  for (std::size_t i = 0; i < sizeof job; ++i) {
    char two[3];
    // Going through unsigned char keeps the output at two digits per byte; a negative char would
    // be widened and print as eight. The third element of the buffer is for the terminator.
    std::snprintf(two, sizeof two, "%02x", reinterpret_cast<const unsigned char*>(&job)[i]);
    hex += two;
  }
  EXPECT_TRUE(fakes.logged("ZENTCS", 1, "record", hex)) << fakes.log_text();
  EXPECT_TRUE(fakes.logged("ZENTCS", 1, "field", "partner=PARTNER1")) << fakes.log_text();
  // The file's arrival under A.SRC shows that %LOCNAME% was expanded before the record was handed
  // over.
  EXPECT_EQ(read_file(fakes.host_folder("PARTNER1") + "\\A.SRC"), "source text");
  EXPECT_EQ(read_file(fakes.host_folder("PARTNER1") + "\\SECOND"), "source text");
}

// --- Program runs -----------------------------------------------------------------------------

// A window of this thread for the runs to disable (and FTD to post to).
class OwnerWindow {
 public:
  // STATIC is a predefined window class, so nothing has to be registered, and without WS_VISIBLE
  // the window stays hidden. Windows lets only the creating thread destroy it, so the object must
  // live and end on one thread.
  OwnerWindow() : window_(CreateWindowA("STATIC", "owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                        nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)) {}
  ~OwnerWindow() { DestroyWindow(window_); }
  HWND get() const { return window_; }

 private:
  HWND window_;
};

// The temporary folder may already hold such files from elsewhere, so tests compare this count
// before and after a run and do not expect zero.
std::size_t command_files_left() { return files_in(fakes::temp_folder(), "WFT*.TMP").size(); }

// One program product's run with the stand-ins: the host HOST, the local file PROG.C and options
// naming the product with the stand-ins' folder as its program directory.
struct ProgramRunSetup {
  FakeProducts fakes;
  std::string local;
  TestOptions options;
  OwnerWindow owner;
  ProgramRunSetup(const char* product, const std::string& script, const char* content = "x")
      : local(fakes.local_folder() + "\\PROG.C") {
    fakes.set_script(script);
    fakes.host_folder("HOST");
    write_file(local, content);
    set(options->transfer_system, product);
    set(options->product_directory, fakes.fakes_folder());
  }
  std::uint16_t run(const TestList& list, const char* pre = "", const char* post = "") {
    // The same driver serves WFT and FTOS; the transfer_system option set in the constructor
    // selects the product. The 1 runs all entries, selected or not. Pre and post are the commands
    // around the whole run.
    return run_wft_transfers(owner.get(), list.first(), options.handle(), kCaption, nullptr, 1, pre, post);
  }
};

// When the condition a test sets holds, the owner's timer posts the quit (once) and notes
// the time; the timer runs in whatever wait the driver is in.
bool (*g_quit_condition)(const FakeProducts&) = nullptr;
// A timer procedure receives no context of its own, so the condition and its object are passed
// through globals. The condition is the guard: while it is null, this pointer is not used.
const FakeProducts* g_quit_fakes = nullptr;
DWORD g_quit_posted_at = 0;

void CALLBACK quit_when_ready(HWND window, UINT, UINT_PTR id, DWORD) {
  if (!g_quit_condition || !g_quit_condition(*g_quit_fakes)) return;
  // Stopping the timer before posting makes sure that one quit is sent, however long the driver
  // takes to return.
  KillTimer(window, id);
  g_quit_posted_at = GetTickCount();
  PostQuitMessage(17);
}

TEST(ProgramRunsWin, QuitDuringAWaitStopsTheRunAndStaysQueued) {
  LibraryStrings strings;
  const struct {
    const char* product;
    const char* script;
    const char* program;
    DWORD ftos_wait_ms;
    int follow_ups;  // success commands run before the quit came
    bool (*ready)(const FakeProducts&);
  } cases[] = {
      // The quit comes while the first program runs.
      {"WFT TCP/IP (INTRA-SYS)", "WFT * delay=4000\n", "WFT", 0, 0,
       [](const FakeProducts& f) { return f.runs("WFT") >= 1; }},
      // The first FTD run and its success command have ended; the quit comes during the
      // pause before the second run, however slowly the programs started.
      {"FTOS (CCOM)", "", "FTD", 6000, 1,
       [](const FakeProducts& f) { return f.wait_for_exits("RDMAIN", 1, 0); }},
  };
  for (const auto& c : cases) {
    ProgramRunSetup setup(c.product, c.script);
    const FakeProducts& fakes = setup.fakes;
    // The pause of 6000 ms, like the WFT delay of 4000 ms, is well above the 2500 ms allowed
    // below. A driver that sat out its wait would therefore miss the limit.
    setup.options->ftos_wait_ms = c.ftos_wait_ms;
    TransferEntry e = entry(setup.local, "HOST", "A");
    set(e.local_success_send, "RDMAIN success");
    // The same transfer twice, so that a driver which carried on after the quit would show up as a
    // second program run.
    TestList list({e, e});
    g_quit_condition = c.ready;
    g_quit_fakes = &fakes;
    g_quit_posted_at = 0;
    SetTimer(setup.owner.get(), 1, 50, quit_when_ready);
    EXPECT_EQ(setup.run(list, "", "RDMAIN post"), 1) << c.product;
    const DWORD ended = GetTickCount();
    KillTimer(setup.owner.get(), 1);
    // The globals are reset before the first ASSERT, since a failing one leaves the test at once
    // and the setup they point to goes with it.
    g_quit_condition = nullptr;
    ASSERT_NE(g_quit_posted_at, 0u) << c.product << ": the run ended before the quit\n" << fakes.log_text();
    EXPECT_LT(ended - g_quit_posted_at, 2500u) << c.product << ": the run did not end at the quit";
    MSG m;
    // The driver has to leave the quit in the queue for the program's main loop, with its exit
    // code. Removing it here also keeps it from ending the next case straight away.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << c.product;
    EXPECT_EQ(m.wParam, 17u);
    EXPECT_TRUE(IsWindowEnabled(setup.owner.get()));
    // The delayed WFT program is still running when the driver returns. Waiting for its end makes
    // the counts final and shows that its success command is not started afterwards.
    fakes.wait_for_exits(c.program, 1, 10000);
    EXPECT_EQ(fakes.runs(c.program), 1) << fakes.log_text();
    // Nothing more is started: the post-processing would have ended within this time.
    fakes.wait_for_exits("RDMAIN", c.follow_ups + 1, 2000);
    EXPECT_EQ(fakes.runs("RDMAIN"), c.follow_ups)
        << c.product << ": no follow-up and no post-processing after the quit\n" << fakes.log_text();
  }
}

// Fails the first command file written (as a full disk would), writes the others.
int g_command_file_writes = 0;
bool first_write_fails(HANDLE file, const char* data, std::size_t size) {
  DWORD written = 0;
  if (++g_command_file_writes == 1) {
    // Half the data really reaches the file, so the driver has a partial command file to remove,
    // not merely an empty one.
    WriteFile(file, data, static_cast<DWORD>(size / 2), &written, nullptr);
    return false;
  }
  return WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

// A command file that cannot be written is reported, leaves nothing behind, and the run
// goes on with the next transfer.
TEST(ProgramRunsWin, ACommandFileThatCannotBeWrittenIsReportedAndTheNextTransferRuns) {
  LibraryStrings strings;
  for (const char* product : {"WFT QLT (INTRA-SYS)", "FTOS (CCOM)"}) {
    ProgramRunSetup setup(product, "");
    const FakeProducts& fakes = setup.fakes;
    setup.options->ftos_wait_ms = 0;
    TestList list({entry(setup.local, "HOST", "ONE"), entry(setup.local, "HOST", "TWO")});
    const std::size_t before = command_files_left();
    // The counter is global and has to start again for each product, otherwise the second product
    // would see no failure.
    g_command_file_writes = 0;
    set_command_file_writer(first_write_fails);
    BoxAnswers boxes;
    const std::uint16_t result = setup.run(list);
    // The normal writer is restored directly after the run, ahead of the first ASSERT, so that an
    // early exit cannot leave the failing one in place for later tests.
    set_command_file_writer(nullptr);
    // The run still counts as done because the second transfer went through, as the single program
    // run and the file TWO confirm.
    EXPECT_EQ(result, 1) << product;
    ASSERT_EQ(boxes.texts().size(), 1u) << product;
    EXPECT_EQ(boxes.texts()[0], std::strcmp(product, "FTOS (CCOM)") == 0 ? "Unable to run FTD.EXE." : "Unable to run WFT.EXE.");
    EXPECT_EQ(command_files_left(), before) << product << ": a command file was left";
    const char* program = std::strcmp(product, "FTOS (CCOM)") == 0 ? "FTD" : "WFT";
    EXPECT_TRUE(fakes.wait_for_exits(program, 1, 10000)) << fakes.log_text();
    EXPECT_EQ(fakes.runs(program), 1) << fakes.log_text();
    EXPECT_EQ(read_file(fakes.host_folder("HOST") + "\\TWO"), "x") << fakes.log_text();
    EXPECT_FALSE(file_exists(fakes.host_folder("HOST") + "\\ONE"));
  }
}

TEST(ProgramRunsWin, RefusedTransferStartsNothingAndMissingProgramIsReported) {
  LibraryStrings strings;
  ProgramRunSetup setup("WFT QLT (INTRA-SYS)", "");
  const FakeProducts& fakes = setup.fakes;
  TransferEntry bad = entry("C:\\SRC\\A.C", "HOST", "A");
  set(bad.logon_password, "pw\r\nx");
  {
    TestList list({entry("C:\\SRC\\B.C", "HOST", "B"), bad});
    BoxAnswers boxes;
    // The faulty transfer is second, yet neither WFT nor the pre-processing command is started.
    // The whole list is checked before anything runs, and the refusal gives 0.
    EXPECT_EQ(setup.run(list, "RDMAIN pre"), 0);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0].rfind("Transfer 2 (C:\\SRC\\A.C):", 0), 0u) << boxes.texts()[0];
    EXPECT_EQ(fakes.runs("WFT"), 0);
    EXPECT_EQ(fakes.runs("RDMAIN"), 0);
  }
  set(setup.options->product_directory, fakes.folder() + "\\no programs here");
  {
    TestList list({entry("C:\\SRC\\B.C", "HOST", "B")});
    const std::size_t before = command_files_left();
    BoxAnswers boxes;
    // With the program missing the command file is already written when the start fails. It has to
    // be removed again and the owner window enabled, or the user could not go on working.
    EXPECT_EQ(setup.run(list), 0);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Unable to run WFT.EXE.");
    EXPECT_TRUE(IsWindowEnabled(setup.owner.get()));
    EXPECT_EQ(command_files_left(), before);
  }
}

TEST(ProcessWin, RunAndWaitAndTheEnvironment) {
  FakeProducts fakes;
  const DWORD start = GetTickCount();
  fakes.set_script("RDMAIN * delay=700\n");
  EXPECT_GE(run_and_wait("RDMAIN waited"), 32);
  EXPECT_GE(GetTickCount() - start, 700u);
  EXPECT_EQ(fakes.runs("RDMAIN"), 1);
  EXPECT_LT(run_and_wait("ZENT-NO-SUCH-PROGRAM.EXE"), 32);
  char value[8];
  SetEnvironmentVariableA("ZENT_FJ_VALUE", "1234567");
  // The buffer of 8 holds the 7 characters and the terminator exactly. The result is 1 for found,
  // not the length.
  EXPECT_EQ(get_environment_value("ZENT_FJ_VALUE", value, sizeof value), 1);
  EXPECT_STREQ(value, "1234567");
  // With 7 bytes there is no room for the terminator, and the value is reported as not available
  // rather than cut.
  EXPECT_EQ(get_environment_value("ZENT_FJ_VALUE", value, 7), 0) << "a value as long as the buffer";
  // A null value deletes the variable, which sets up the last check and cleans the environment for
  // other tests.
  SetEnvironmentVariableA("ZENT_FJ_VALUE", nullptr);
  EXPECT_EQ(get_environment_value("ZENT_FJ_VALUE", value, sizeof value), 0);
}

}  // namespace
}  // namespace zent
