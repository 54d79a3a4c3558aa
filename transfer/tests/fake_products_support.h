// Test stand-ins for the outside transfer products (transfer/fakes/) and the support that sets up a run with them under Wine.
//
// The stand-ins are console programs (and one job library) of our own, built into
// <bin>/fakes/. They are on PATH only when a test puts them there.
//
// Programs (file names as the library's command files name them):
//   DOSXMV.EXE, NCOPY.EXE, DFT.EXE   CMD -<flags> <from> <to> <ident> [-p=pw | -p pw] [-rs="c"] [-rf="c"]
//                                    ["-sc"] ["-fc"]; one side is HOST!REMOTE: send when <to> holds it,
//                                    receive when <from> does. Flags: "o" overwrite, "n" do not.
//   RDAC.EXE                         RDAC put|get <local> <host> <remote> o|n <user> [pw] #
//   RDMAIN.EXE                       logs only
//   FTP.EXE                          FTP -u <user> <pw> <partner> take <script>   (acct/put/get/quit)
//                                    FTP < <script> (open/user/ascii/binary/put/get/close/bye): "open"
//                                    while connected is refused; put/get before "user" is refused
//                                    ("not logged in"); each refused line makes the exit code 1.
//   WFT.EXE                          WFT.EXE -dfl <command file> [-user p | -passwd pw]; the host is
//                                    the file's -adr or -hpar, "-dir from" receives, "-mode n" keeps.
//   FTD.EXE                          FTD put|get <local> <host> <remote> -s[o] [u=p | p=pw] -f<file>
//                                    win=<window>,<message>: posts <message> to <window> with
//                                    wParam = the scripted result (default 0 after the transfer,
//                                    2 after a failed one), lParam 0, then ends.
//   LOGFT.EXE                        LOGFT <job folder>: works every ~ft????.0 job file there in name
//                                    order (-rinet/-connect host, -remote, -local, -trans S|R,
//                                    -write r|n) and deletes each one it took.
//   ZENTCS.DLL                       FiletransferJobToTorvanWin(const void* job): logs the 1222-byte
//                                    record and does its transfer (partner, direction 0x16 send /
//                                    0x17 receive, local file, remote file, overwrite 5 / 7).
//   ~ASK.COM                         ~ASK.COM <question>: logs the question and exits with the
//                                    character code of the scripted key (default "y").
//
// Environment (read by every stand-in; all paths are Windows paths):
//   ZENT_FAKE_HOSTS    the hosts root. A host is the folder <root>\<HOST> (host up to a '!').
//                      Send copies the local file to <root>\<HOST>\<remote>, receive copies it
//                      back. A missing host folder or source file, or an existing target when
//                      overwriting is off, fails the transfer (exit code 2) and copies nothing.
//   ZENT_FAKE_LOG      the log file all stand-ins append to (a named mutex keeps records whole).
//   ZENT_FAKE_SCRIPT   the script file (optional).
//
// Log: UTF-8 text, one item a line, "<PROGRAM> <n> <key> <value>" where PROGRAM is the upper-case
// name without extension (DOSXMV, NCOPY, DFT, RDAC, RDMAIN, FTP, WFT, FTD, LOGFT, ZENTCS, ASK) and
// n counts that program's runs (calls, for ZENTCS) from 1 in this log. Keys, in this order:
//   start    <tick count>                    the run begins (GetTickCount, milliseconds)
//   cmdline  <GetCommandLineW>
//   cwd      <current directory>
//   arg      <i> <argument>                  the arguments as the program split them, i from 1
//   file     <path>                          a command file, script or job file it read
//   line     <text>                          each line of that file (stdin for "FTP <"), CR LF cut
//   record   <2444 hex digits>               ZENTCS: the whole job record
//   field    <name>=<value>                  ZENTCS: the record's fields (partner, direction, ...)
//   refused  <reason>                        a script line or call it refused
//   send     <local> -> <host>\<remote>      a transfer done (receive: "receive <host>\<remote> -> <local>")
//   failed   <reason>                        a transfer that failed
//   post     <window> <message> <wparam>     FTD: the message it posted
//   answer   <key>                           ~ASK.COM: the key it answered
//   exit     <code>                          the run ends with this code
//
// Script: text lines "<PROGRAM> <n|*> <action>..." ('#' starts a comment); the first line that
// matches a run's program and number (or "*") gives its actions:
//   exit=N     end with exit code N (the transfer is still done unless "fail" is given)
//   fail       do not transfer; exit code 2 unless exit=N is given
//   crash      end as an access violation ends a program (exit code 0xC0000005, logged as its
//              "exit") after logging the start and the arguments; no transfer
//   result=N   FTD: the wParam of the posted message
//   key=C      ~ASK.COM: the key answered (exit code = its character code)
//   delay=MS   wait this long before transferring
// A run that no line matches transfers and ends with 0.
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zent::fakes {

// One line of the log, split at its first three blanks.
struct LogItem {
  std::string program;  // DOSXMV, FTP, ...
  int run = 0;          // 1, 2, ... per program
  std::string key;      // start, cmdline, ...
  std::string value;    // the rest of the line
};

// A private set-up for one test: a temporary folder holding the hosts root, the log, the script
// and a copy of ZENT-FTL.DLL with the stand-in ~ASK.COM beside it; the fakes' folder first on
// PATH; the job library named in WIN.INI. The destructor puts PATH, the environment and WIN.INI
// back and removes the folder.
class FakeProducts {
 public:
  // `blank_in_folder`: the test's folder name holds a blank (as a profile or clone path may),
  // so local paths need their 8.3 form in command lines.
  explicit FakeProducts(bool blank_in_folder = true);
  ~FakeProducts();
  FakeProducts(const FakeProducts&) = delete;
  FakeProducts& operator=(const FakeProducts&) = delete;

  const std::string& folder() const { return folder_; }       // the test's own folder (no trailing '\')
  const std::string& hosts_root() const { return hosts_; }
  const std::string& fakes_folder() const { return fakes_; }  // <bin>\fakes
  std::string host_folder(const std::string& host) const;     // creates it
  std::string local_folder() const;                           // <folder>\local, for the PC's files

  // Writes the script (replacing an earlier one).
  void set_script(const std::string& text);

  // The job library's name in WIN.INI ([TORVAN-WIN 481x] Zentavir): the stand-in by full path,
  // a name that does not exist, or nothing (the key removed).
  void name_job_library(const char* name);
  std::string job_library_path() const;  // the stand-in ZENTCS.DLL

  // The copy of the library, loaded on first use, and one of its exports.
  HMODULE library();
  FARPROC library_entry(const char* name);

  // The log as items, and the items of one program's run.
  std::vector<LogItem> log() const;
  std::string log_text() const;  // the whole log, for a failure's report
  std::vector<LogItem> run_items(const std::string& program, int run) const;
  int runs(const std::string& program) const;  // how many runs of the program the log holds
  bool logged(const std::string& program, int run, const std::string& key, const std::string& value) const;

  // Waits until the log holds `count` ends ("exit") of `program`, or the time-out.
  bool wait_for_exits(const std::string& program, int count, DWORD timeout_ms) const;

  // Runs a stand-in directly (by its name in the fakes' folder) and returns its exit code,
  // -1 when it could not start or did not end within the time-out.
  int run_fake(const std::string& command_line, const std::string& stdin_text = std::string(),
               DWORD timeout_ms = 20000) const;

 private:
  std::string folder_, hosts_, fakes_, log_, script_, library_copy_;
  std::string saved_path_;
  bool had_path_ = false;
  std::string saved_job_library_;
  bool had_job_library_ = false;
  HMODULE library_ = nullptr;
};

// File helpers of the tests.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
// The files of a folder matching a pattern such as "~FT*.BAT".
std::vector<std::string> files_in(const std::string& folder, const char* pattern);
// The 8.3 form of an existing path (the path itself when the system gives none).
std::string short_path(const std::string& path);
// The temporary folder as the library sees it (GetTempPathA, no trailing '\').
std::string temp_folder();

// A message box the library showed and how it was answered.
struct SeenBox {
  std::string text;
  int answer;  // the button pressed (IDOK, IDYES, IDNO, ...)
  std::string title;
};

// Answers the message boxes of the thread that makes it from a helper thread, in order, and
// keeps what they said. A box beyond the given answers gets No where it has one, else OK, so
// a test never hangs on a box it did not expect (any dialog of the thread counts, whatever its
// title: a wrong title fails the test's check instead of hanging it). With `screenshot` the
// first box is saved under that name in the build folder's screenshots before it is answered.
class BoxAnswers {
 public:
  explicit BoxAnswers(std::vector<int> answers = {}, const char* screenshot = nullptr);
  ~BoxAnswers();
  BoxAnswers(const BoxAnswers&) = delete;
  BoxAnswers& operator=(const BoxAnswers&) = delete;

  std::vector<SeenBox> seen() const;
  std::vector<std::string> texts() const;  // the boxes' texts only
  bool screenshot_saved() const { return saved_; }

 private:
  void work();

  std::vector<int> answers_;
  std::string screenshot_;
  DWORD thread_id_;
  mutable std::mutex mutex_;
  std::vector<SeenBox> seen_;
  std::atomic<bool> saved_{false};
  std::atomic<bool> stop_{false};
  std::thread helper_;
};

}  // namespace zent::fakes

#endif  // _WIN32
