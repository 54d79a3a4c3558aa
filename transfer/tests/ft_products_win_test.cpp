// Transfers with every product under Wine: the stand-in products checked on their own, then whole runs through the library's exported START_FILE_TRANSFER.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "render/tests/dialog_test_driver_win.h"
#include "transfer/tests/fake_products_support.h"
#include "transfer/transfer_dialog.h"
#include "transfer/transfer_list.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_records.h"

namespace zent {
namespace {

using fakes::BoxAnswers;
using fakes::SeenBox;
using fakes::FakeProducts;
using fakes::LogItem;
using fakes::file_exists;
using fakes::read_file;
using fakes::short_path;
using fakes::write_file;

// Shows the stand-ins' log when the test has failed.
struct LogOnFailure {
  const FakeProducts& fakes;
  explicit LogOnFailure(const FakeProducts& f) : fakes(f) {}
  // HasFailure looks at the whole test so far, not at this scope. In a test that loops over cases,
  // a failure in the first case therefore also prints the logs of the cases after it.
  ~LogOnFailure() {
    if (::testing::Test::HasFailure()) std::printf("stand-ins' log:\n%s\n", fakes.log_text().c_str());
  }
};

// --- The stand-ins on their own ---------------------------------------------------------------------

// One direct run of a stand-in: what is on the hosts and the PC before, the call, and what it
// must leave.
struct DirectCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must differ from the other cases.
  const char* name;
  const char* script;
  // Files before the run: "HOST\NAME" on a host, "NAME" in the local folder; contents fixed.
  std::vector<const char*> before;
  // The command line; "@" stands for the local folder.
  const char* command;
  // Fed to the program as its standard input; "@" is replaced here as in the command line.
  const char* stdin_text;
  // Compared as a signed int, so an exception code such as 0xC0000005 has to be cast and is then
  // negative.
  int exit_code;
  // Files after the run with their contents ("" = must be missing).
  std::vector<std::pair<const char*, const char*>> after;
  const char* program;          // whose log to check
  const char* logged_key;       // a log item the run must hold
  const char* logged_value;     // with "@" for the local folder
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DirectCase. Without it a failing case would be printed as a dump of its bytes.
void PrintTo(const DirectCase& c, std::ostream* out) { *out << c.name; }

// There is no escape for "@": with the local folder C:\T, "put @\PROG.C" becomes "put
// C:\T\PROG.C", and a case cannot hold a literal "@" in these texts.
std::string with_local(const std::string& text, const std::string& local) {
  std::string out;
  for (char c : text) out += c == '@' ? local : std::string(1, c);
  return out;
}

// Carries no state: each case builds its own FakeProducts in the test body, which is why run
// numbers in the log start at 1 for every case.
class FakeProductsDirect : public ::testing::TestWithParam<DirectCase> {};

TEST_P(FakeProductsDirect, TransfersAndLogsAsTheLibraryDrivesIt) {
  const DirectCase& c = GetParam();
  FakeProducts fakes;
  const LogOnFailure report(fakes);
  // Both hosts exist in all cases, also where a case uses just one. NOWHERE is not created, and
  // that is what makes the unknown-host case fail.
  fakes.host_folder("HOST");
  fakes.host_folder("OTHER");
  fakes.set_script(c.script);
  // The command files name local files by their 8.3 form (the folder holds a blank).
  const std::string local = short_path(fakes.local_folder());
  ASSERT_EQ(local.find(' '), std::string::npos) << local;
  for (const char* f : c.before) {
    const std::string name = f;
    // A backslash decides the side. "PROG.C" is written to the local folder as "local PROG.C",
    // "HOST\DATA" below the hosts' root as "host HOST\DATA". As the contents name their origin,
    // the check afterwards shows which file was copied and not just that one arrived.
    const std::size_t slash = name.find('\\');
    if (slash == std::string::npos) write_file(local + "\\" + name, "local " + name + "\r\n");
    else write_file(fakes.hosts_root() + "\\" + name, "host " + name + "\r\n");
  }
  EXPECT_EQ(fakes.run_fake(with_local(c.command, local), with_local(c.stdin_text, local)), c.exit_code);
  for (const auto& a : c.after) {
    const std::string name = a.first;
    const std::string path = name.find('\\') == std::string::npos ? local + "\\" + name
                                                                   : fakes.hosts_root() + "\\" + name;
    // Because the empty text stands for a missing file, a case cannot ask for a file that exists
    // but is empty.
    if (*a.second == '\0') {
      EXPECT_FALSE(file_exists(path)) << path;
    } else {
      EXPECT_EQ(read_file(path), a.second) << path;
    }
  }
  // The value goes through with_local too, since the log holds the real short path and not the "@"
  // of the table.
  EXPECT_TRUE(fakes.logged(c.program, 1, c.logged_key, with_local(c.logged_value, local)))
      << c.program << " " << c.logged_key << " " << with_local(c.logged_value, local);
  // Exactly one run: a program that started itself again, or was started twice, would still pass
  // the checks above.
  EXPECT_EQ(fakes.runs(c.program), 1);
}

// An "arg" item is the argument's position, counted from 1 without the program's name, then a
// blank and the argument. In "DOSXMV.EXE -to file HOST!PROG.SRC U1,A1,a%b&c" the user part is the
// fourth, hence "4 U1,A1,a%b&c". ASK ends with the character code of its answer: 110 is 'n', 121
// is 'y'. The crash is one value in two forms: 0xC0000005 is logged unsigned as 3221225477 and
// compared as a signed exit code.
const DirectCase kDirectCases[] = {
    {"DurmexSends", "", {"PROG.C"}, "DOSXMV.EXE -to @\\PROG.C HOST!PROG.SRC U1,A1,a%b&c", "", 0,
     {{"HOST\\PROG.SRC", "local PROG.C\r\n"}}, "DOSXMV", "arg", "4 U1,A1,a%b&c"},
    {"NcopyReceives", "", {"HOST\\DATA"}, "NCOPY.EXE -bo HOST!DATA @\\DATA.TXT U1,A1", "", 0,
     {{"DATA.TXT", "host HOST\\DATA\r\n"}}, "NCOPY", "receive", "HOST\\DATA -> @\\DATA.TXT"},
    {"DftKeepsAnExistingTargetWithoutOverwrite", "", {"PROG.C", "HOST\\PROG.SRC"},
     "DFT.EXE -tn @\\PROG.C HOST!PROG.SRC U1,A1", "", 2, {{"HOST\\PROG.SRC", "host HOST\\PROG.SRC\r\n"}}, "DFT",
     "failed", "target exists: @\\PROG.C -> HOST\\PROG.SRC"},
    {"UnknownHostFails", "", {"PROG.C"}, "DOSXMV.EXE -to @\\PROG.C NOWHERE!PROG.SRC U1,A1", "", 2,
     {{"NOWHERE\\PROG.SRC", ""}}, "DOSXMV", "failed", "unknown host: @\\PROG.C -> NOWHERE\\PROG.SRC"},
    {"ScriptedFailureCopiesNothing", "DOSXMV 1 fail\n", {"PROG.C"}, "DOSXMV.EXE -to @\\PROG.C HOST!PROG.SRC U1,A1",
     "", 2, {{"HOST\\PROG.SRC", ""}}, "DOSXMV", "exit", "2"},
    {"RdacPuts", "", {"PROG.C"}, "RDAC.EXE put @\\PROG.C HOST PROG.SRC o U1 PW #", "", 0,
     {{"HOST\\PROG.SRC", "local PROG.C\r\n"}}, "RDAC", "arg", "7 PW"},
    {"RdacGets", "", {"HOST\\DATA"}, "RDAC.EXE get @\\DATA.TXT HOST DATA n U1 #", "", 0,
     {{"DATA.TXT", "host HOST\\DATA\r\n"}}, "RDAC", "receive", "HOST\\DATA -> @\\DATA.TXT"},
    {"RdmainLogsOnly", "", {}, "RDMAIN.EXE s 1", "", 0, {}, "RDMAIN", "arg", "1 s"},
    {"FtpScriptOnStandardInput", "", {"PROG.C", "HOST\\DATA"}, "FTP.EXE",
     "open HOST\r\nuser U1 PW A1\r\nbinary\r\nput @\\PROG.C\r\nascii\r\nget DATA @\\DATA.TXT\r\nbye", 0,
     {{"HOST\\PROG.C", "local PROG.C\r\n"}, {"DATA.TXT", "host HOST\\DATA\r\n"}}, "FTP", "line", "user U1 PW A1"},
    {"FtpRefusesTransfersBeforeUser", "", {"PROG.C"}, "FTP.EXE", "open HOST\r\nbinary\r\nput @\\PROG.C X\r\nbye", 1,
     {{"HOST\\X", ""}}, "FTP", "refused", "not logged in: put @\\PROG.C"},
    {"FtpRefusesASecondOpenWithoutClose", "", {"PROG.C"}, "FTP.EXE",
     "open HOST\r\nuser U1 PW\r\nopen OTHER\r\nput @\\PROG.C X\r\nbye", 1,
     {{"HOST\\X", "local PROG.C\r\n"}, {"OTHER\\X", ""}}, "FTP", "refused",
     "already connected to HOST, use close first: open OTHER"},
    {"FtpOpensAnotherHostAfterClose", "", {"PROG.C"}, "FTP.EXE",
     "open HOST\r\nuser U1 PW\r\nclose\r\nopen OTHER\r\nuser U2\r\nput @\\PROG.C X\r\nbye", 0,
     {{"HOST\\X", ""}, {"OTHER\\X", "local PROG.C\r\n"}}, "FTP", "send", "@\\PROG.C -> OTHER\\X"},
    {"AskAnswersNoFromTheScript", "ASK 1 key=n\n", {}, "~ASK.COM \"Continue transfer with next file? (y/n)\"", "",
     110, {}, "ASK", "arg", "1 Continue transfer with next file? (y/n)"},
    {"AskAnswersYesByDefault", "", {}, "~ASK.COM \"Continue?\"", "", 121, {}, "ASK", "answer", "y"},
    {"CrashEndsWithTheExceptionCode", "WFT * crash\n", {"cmd"}, "WFT.EXE -dfl @\\cmd", "",
     static_cast<int>(0xC0000005u), {}, "WFT", "exit", "3221225477"},
};

INSTANTIATE_TEST_SUITE_P(Runs, FakeProductsDirect, ::testing::ValuesIn(kDirectCases),
                         [](const ::testing::TestParamInfo<DirectCase>& info) { return info.param.name; });

TEST(FakeProductsFiles, WftWorksItsCommandFileAndEndsWithTheScriptedCode) {
  FakeProducts fakes;
  const LogOnFailure report(fakes);
  fakes.host_folder("HOST");
  // Applies to the second WFT run only. That run still copies its file, so the exit code 51
  // checked below comes from the script and not from a failed copy.
  fakes.set_script("WFT 2 exit=51\n");
  const std::string local = short_path(fakes.local_folder());
  write_file(local + "\\PROG.C", "program\r\n");
  write_file(local + "\\send.cmd", "-loc " + local + "\\PROG.C\r\n-rem PROG.SRC\r\n-type char\r\n-adr HOST\r\n");
  // "-mode n" asks for no overwriting. The first receive works because BACK.C does not exist yet;
  // the same command file is used again below, once it does.
  write_file(local + "\\recv.cmd", "-dir from\r\n-loc " + local + "\\BACK.C\r\n-rem PROG.SRC\r\n-hpar HOST\r\n-mode n\r\n");
  EXPECT_EQ(fakes.run_fake("WFT.EXE -dfl \"" + local + "\\send.cmd\" -passwd PW"), 0);
  EXPECT_EQ(fakes.run_fake("WFT.EXE -dfl \"" + local + "\\recv.cmd\""), 51);
  EXPECT_EQ(read_file(local + "\\BACK.C"), "program\r\n");
  EXPECT_TRUE(fakes.logged("WFT", 1, "line", "-adr HOST"));
  EXPECT_TRUE(fakes.logged("WFT", 2, "line", "-dir from"));
  // Without overwriting an existing local target stays.
  write_file(local + "\\BACK.C", "kept");
  EXPECT_EQ(fakes.run_fake("WFT.EXE -dfl \"" + local + "\\recv.cmd\""), 2);
  EXPECT_EQ(read_file(local + "\\BACK.C"), "kept");
}

TEST(FakeProductsFiles, FtpTakeScriptComesLoggedInToThePartner) {
  FakeProducts fakes;
  const LogOnFailure report(fakes);
  fakes.host_folder("HOST");
  const std::string local = short_path(fakes.local_folder());
  write_file(local + "\\PROG.C", "program\r\n");
  // The script has neither "open" nor "user": host and login come from the command line. It sends
  // PROG.C and fetches it back under another name, so one run shows both directions.
  write_file(local + "\\ft.bat", "acct A1\r\nput " + local + "\\PROG.C PROG.SRC\r\nget PROG.SRC " + local +
                                      "\\BACK.C\r\nquit");
  EXPECT_EQ(fakes.run_fake("FTP.EXE -u U1 PW HOST take \"" + local + "\\ft.bat\""), 0);
  EXPECT_EQ(read_file(fakes.hosts_root() + "\\HOST\\PROG.SRC"), "program\r\n");
  EXPECT_EQ(read_file(local + "\\BACK.C"), "program\r\n");
  // An empty password (two double quotes on the command line) still logs in; no user ID does not.
  EXPECT_EQ(fakes.run_fake("FTP.EXE -u U1 \"\" HOST take \"" + local + "\\ft.bat\""), 0);
  // The arguments are "-u", "U1" and the empty password, so the third is logged as "3", a blank
  // and nothing more. This shows that the empty argument arrived and did not move the ones behind
  // it up.
  EXPECT_TRUE(fakes.logged("FTP", 2, "arg", "3 "));
  EXPECT_EQ(fakes.run_fake("FTP.EXE -u \"\" PW HOST take \"" + local + "\\ft.bat\""), 1);
  EXPECT_TRUE(fakes.logged("FTP", 3, "refused", "not logged in: acct A1"));
}

// Needs no handling of its own: the test takes the posted message straight from the queue with
// PeekMessageA and does not dispatch it.
LRESULT CALLBACK plain_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(window, message, wparam, lparam);
}

// A top-level window of the test thread: the owner of a run, and where FTD posts its end.
struct OwnerWindow {
  HWND window = nullptr;
  OwnerWindow() {
    WNDCLASSA cls{};
    cls.lpfnWndProc = plain_window_proc;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = "ZentFtProductsOwner";
    // The class stays registered for the life of the process. For a second OwnerWindow this call
    // fails because the name is taken, and CreateWindowA then uses the first registration, so the
    // result is not looked at.
    RegisterClassA(&cls);
    // Created without WS_VISIBLE and not shown afterwards, so the window stays hidden; it serves
    // as an owner and as an address for messages.
    window = CreateWindowA("ZentFtProductsOwner", "Transfer owner", WS_OVERLAPPEDWINDOW, 40, 40, 300, 200, nullptr,
                           nullptr, cls.hInstance, nullptr);
  }
  // Windows lets only the creating thread destroy a window, so an OwnerWindow must be created and
  // destroyed on the same thread.
  ~OwnerWindow() { DestroyWindow(window); }
};

TEST(FakeProductsFiles, FtdPostsTheScriptedResultToTheWindowItIsGiven) {
  FakeProducts fakes;
  const LogOnFailure report(fakes);
  fakes.host_folder("HOST");
  fakes.set_script("FTD 1 result=7\n");
  OwnerWindow owner;
  ASSERT_NE(owner.window, nullptr);
  // Registering the same text gives the same number in every process of the session, so a number
  // taken here is also valid in the program started below.
  const UINT message = RegisterWindowMessageA("FTOSTerm");
  const std::string local = short_path(fakes.local_folder());
  write_file(local + "\\PROG.C", "program\r\n");
  write_file(local + "\\ftd.cmd", "u=U1\r\na=A1\r\n");
  // The window and the message number go over as decimal text in "win=<window>,<message>". Cutting
  // the handle to 32 bits loses nothing, as window handles have only 32 significant bits. The "-f"
  // is followed by its path without a blank.
  const std::string line = "FTD.EXE put PROG.C HOST PROG.SRC -so p=PW -f" + local + "\\ftd.cmd win=" +
                           std::to_string(static_cast<unsigned>(reinterpret_cast<UINT_PTR>(owner.window))) + "," +
                           std::to_string(message);
  EXPECT_EQ(fakes.run_fake(line), 0);
  EXPECT_EQ(read_file(fakes.hosts_root() + "\\HOST\\PROG.SRC"), "program\r\n");
  MSG msg{};
  bool got = false;
  const DWORD start = GetTickCount();
  // Waits up to five seconds for the posted message. The unsigned subtraction stays right when the
  // tick count wraps round to 0 in between.
  while (!got && GetTickCount() - start < 5000) {
    // The message number is both ends of the filter, so other messages for the window stay in the
    // queue and cannot be mistaken for the result.
    if (PeekMessageA(&msg, owner.window, message, message, PM_REMOVE)) got = true; else Sleep(20);
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_TRUE(fakes.logged("FTD", 1, "line", "a=A1"));
}

TEST(FakeProductsFiles, LogftWorksEveryJobFileAndTakesThem) {
  FakeProducts fakes;
  const LogOnFailure report(fakes);
  fakes.host_folder("HOST");
  const std::string local = short_path(fakes.local_folder());
  const std::string jobs = fakes.folder() + "\\aws";
  // The job folder must exist before the job files are written into it; its path is quoted on the
  // command line below because the folder above it may hold a blank.
  CreateDirectoryA(jobs.c_str(), nullptr);
  write_file(local + "\\PROG.C", "program\r\n");
  write_file(fakes.hosts_root() + "\\HOST\\DATA", "data\r\n");
  // The two jobs cover both ways of naming the partner and both directions: this one sends over
  // "-rinet" with a port, the next receives over "-connect".
  write_file(jobs + "\\~ft0001.0", "-rinet HOST\r\n-rport 2000\r\n-ident \"U1,A1\"\r\n-remote PROG.SRC\r\n-local \"" +
                                       local + "\\PROG.C\"\r\n-trans S\r\n-data t\r\n-write r\r\n-compress n\r\n");
  write_file(jobs + "\\~ft0002.0", "-connect \"HOST\"\r\n-ident \"U1,A1\"\r\n-remote DATA\r\n-local \"" + local +
                                       "\\DATA.TXT\"\r\n-trans R\r\n-data b\r\n-write n\r\n-compress y\r\n");
  // Half a job under its temporary name is not taken.
  write_file(jobs + "\\~ft0003.TMP", "-rinet HOST\r\n");
  // One run has to work both jobs. The checks below look for both results, and for the first job's
  // port in the log of run 1.
  EXPECT_EQ(fakes.run_fake("LOGFT.EXE \"" + jobs + "\""), 0);
  EXPECT_EQ(read_file(fakes.hosts_root() + "\\HOST\\PROG.SRC"), "program\r\n");
  EXPECT_EQ(read_file(local + "\\DATA.TXT"), "data\r\n");
  EXPECT_FALSE(file_exists(jobs + "\\~ft0001.0"));
  EXPECT_FALSE(file_exists(jobs + "\\~ft0002.0"));
  EXPECT_TRUE(file_exists(jobs + "\\~ft0003.TMP"));
  EXPECT_TRUE(fakes.logged("LOGFT", 1, "line", "-rport 2000"));
}

TEST(FakeProductsFiles, JobLibraryLogsTheRecordAndTransfers) {
  FakeProducts fakes;
  const LogOnFailure report(fakes);
  fakes.host_folder("PARTNER1");
  const std::string local = fakes.local_folder();
  write_file(local + "\\PROG.C", "program\r\n");
  // The record is built byte by byte at fixed offsets. Zeroing it first matters twice: the texts
  // are copied without their terminator and end at the zeros behind them, and the check for
  // "reserved=zero" covers the bytes not set here.
  unsigned char job[1222] = {};
  job[0] = 1;
  std::memcpy(job + 2, "PARTNER1", 8);
  // 0x16 is 22, the value the log shows as "direction=22".
  job[11] = 0x16;
  // The 7 is the length of "\PROG.C". The field runs from byte 13 to the remote name at 273, so
  // the path with its terminating zero must fit into 260 bytes.
  std::memcpy(job + 13, (local + "\\PROG.C").c_str(), local.size() + 7);
  std::memcpy(job + 273, "PROG.SRC", 8);
  job[1098] = 17;
  job[1100] = 5;
  std::memcpy(job + 1102, "U1", 2);
  std::memcpy(job + 1120, "a%b&c", 5);
  job[1220] = 1;
  HMODULE library = LoadLibraryA(fakes.job_library_path().c_str());
  ASSERT_NE(library, nullptr);
  using JobProc = void(WINAPI*)(const void*);
  // The detour through void* keeps compilers from warning about a cast between unlike function
  // types. The function is looked up by its plain, undecorated name.
  auto send = reinterpret_cast<JobProc>(reinterpret_cast<void*>(GetProcAddress(library, "FiletransferJobToTorvanWin")));
  ASSERT_NE(send, nullptr);
  send(job);
  // The function pointer is dead from here on; no call through it may follow.
  FreeLibrary(library);
  EXPECT_EQ(read_file(fakes.hosts_root() + "\\PARTNER1\\PROG.SRC"), "program\r\n");
  for (const char* field : {"partner=PARTNER1", "direction=22", "remote=PROG.SRC", "password=a%b&c", "type=17",
                            "overwrite=5", "last=1", "reserved=zero", "compress=1"})
    EXPECT_TRUE(fakes.logged("ZENTCS", 1, "field", field)) << field;
  std::string hex;
  for (const LogItem& item : fakes.run_items("ZENTCS", 1))
    if (item.key == "record") hex = item.value;
  // The record is logged as hex, two digits a byte: 1222 bytes give 2444 digits. The check is
  // fatal so that substr below does not run on a missing or short record.
  ASSERT_EQ(hex.size(), 2444u);
  // Bytes 0 to 2 are 1, 0 and 'P' (0x50), which gives "010050".
  EXPECT_EQ(hex.substr(0, 6), "010050");
}

// --- Whole runs through the library ----------------------------------------------------------------

constexpr const char* kCaption = "Transfer products test";

using StartProc = WORD(WINAPI*)(HWND, HGLOBAL, HGLOBAL, const char*, TransferDialogContext*, WORD, const char*,
                                const char*);

// The library's texts in the language it answers this test program in (its RCDATA 1000).
std::string ftl_text(unsigned id) {
  struct Text {
    unsigned id;
    const char* english;
    const char* german;
  };
  // The table comes from the same definition list as the library's texts: each ZENT_FTL_TEXT entry
  // becomes one row, without its name. A text added to the list is found here with no further
  // change.
  static const Text texts[] = {
#define ZENT_FTL_TEXT(id, name, english, german) {id, english, german},
#include "transfer/resources/ftl_texts.def"
#undef ZENT_FTL_TEXT
  };
  // A null module means this test program, not the library copy, and resource type 10 is
  // RT_RCDATA. The program's own resource thus decides which language the tests expect.
  HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(1000), MAKEINTRESOURCEA(10));
  const auto* data = found ? static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found))) : nullptr;
  // 49 is the character '1': a resource that starts with it means German. Another first byte, or
  // no resource at all, means English.
  const bool german = data && data[0] == 49;
  for (const Text& t : texts)
    if (t.id == id) return german ? t.german : t.english;
  // Marks the test as failed but goes on with an empty text, so a comparison built from it fails
  // as well and does not end the program.
  ADD_FAILURE() << "no library text " << id;
  return std::string();
}

// The help contexts the library's message boxes set (flag 6: the box's own), in order.
std::vector<std::uint32_t>& help_contexts() {
  // The callbacks get no pointer to a run, so the ids are gathered in one list for the whole
  // process. ProductRun::start clears it before the call and copies it afterwards, which means
  // that two starts must not overlap.
  static std::vector<std::uint32_t> ids;
  return ids;
}
void record_help_context(std::uint32_t id, std::uint16_t flags) {
  if (flags == 6) help_contexts().push_back(id);
}
// Leaves the list alone, so the ids recorded for the boxes are still there when the call has
// returned.
void restore_help_context(std::uint16_t) {}

// One transfer of a test list.
struct Transfer {
  // The tests fill this struct by position, as in {true, host, local, remote, success, failure}.
  // Apart from the first, all members are strings, so a changed order would still compile and put
  // texts into the wrong fields.
  bool send = true;
  std::string host = "HOST";
  std::string local;   // full path
  std::string remote;  // as stored, may hold symbolic names
  std::string local_success, local_failure;
};

// A run with one product: the stand-ins set up, the options, a list and an owner window.
class ProductRun {
 public:
  explicit ProductRun(const char* product, bool blank_in_folder = true)
      : fakes_(blank_in_folder), options_(init_transfer_options()) {
    // Holds the options locked to the end of the constructor. The values are defaults for all
    // tests; a test changes single ones through options() before it calls start.
    LockedBlock<TransferOptions> o(options_);
    put_text(o->transfer_system, product);
    put_text(o->partner, "HOST");
    put_text(o->user_id, "U1");
    put_text(o->account, "A1");
    put_text(o->logon_password, "PW");
    put_text(o->processor_name, "PROC");
    put_text(o->aws_directory, aws_folder().c_str());
    o->text = 1;
    o->overwrite = 1;
    // No pause between FTOS runs, so the tests stay quick; only the test of the wait itself sets
    // another value.
    o->ftos_wait_ms = 0;
    CreateDirectoryA(aws_folder().c_str(), nullptr);
    fakes_.host_folder("HOST");
  }
  ~ProductRun() {
    free_list(first_);
    global_free(options_);
  }

  FakeProducts& fakes() { return fakes_; }
  // Gives the long form of the path, blank and all. Finding the 8.3 form for the command lines is
  // left to the library, which is part of what is tested.
  std::string local(const char* name) const { return fakes_.local_folder() + "\\" + name; }
  std::string on_host(const char* name) const { return fakes_.hosts_root() + "\\HOST\\" + name; }
  std::string aws_folder() const { return fakes_.folder() + "\\aws"; }
  HWND owner() const { return owner_.window; }

  template <typename Change>
  void options(Change change) {
    LockedBlock<TransferOptions> o(options_);
    change(*o.get());
  }

  void add(const Transfer& t) {
    GlobalHandle entry = new_transfer_entry();
    {
      // The inner block ends the lock before the entry is handed to append_transfers.
      LockedBlock<TransferEntry> e(entry);
      put_text(e->host, t.host.c_str());
      put_text(e->vnx_command, t.host.c_str());
      put_text(e->user_id, "U1");
      put_text(e->account, "A1");
      put_text(e->local_file, t.local.c_str());
      put_text(e->remote_file, t.remote.c_str());
      // Only the pair of commands for the transfer's own direction is filled; the other pair stays
      // as new_transfer_entry left it.
      if (t.send) {
        put_text(e->local_success_send, t.local_success.c_str());
        put_text(e->local_failure_send, t.local_failure.c_str());
      } else {
        put_text(e->local_success_receive, t.local_success.c_str());
        put_text(e->local_failure_receive, t.local_failure.c_str());
      }
      e->send = t.send ? 1 : 0;
      e->text = 1;
      e->overwrite = 1;
      e->selected = 1;
    }
    // The call returns the head of the list, which has to be kept: on the first add first_ is
    // still null and the new entry becomes the head.
    first_ = append_transfers(first_, entry);
  }

  // Calls START_FILE_TRANSFER for every entry with the answers given to its message boxes.
  WORD start(std::vector<int> answers = {}, const char* screenshot = nullptr) {
    auto proc = reinterpret_cast<StartProc>(reinterpret_cast<void*>(fakes_.library_entry("START_FILE_TRANSFER")));
    if (!proc) {
      // The 0 returned next is also what a refused start gives, so the failure is recorded here to
      // tell the two apart.
      ADD_FAILURE() << "START_FILE_TRANSFER missing in the library copy";
      return 0;
    }
    TransferDialogContext context{};
    context.set_help_context = record_help_context;
    context.restore_help_context = restore_help_context;
    help_contexts().clear();
    // Must exist before the call: a message box holds START_FILE_TRANSFER up until it is answered,
    // so nothing after the call could answer it.
    BoxAnswers boxes(std::move(answers), screenshot);
    const WORD result = proc(owner_.window, static_cast<HGLOBAL>(first_), static_cast<HGLOBAL>(options_), kCaption,
                             &context, 1, "", "");
    // The boxes and help contexts are copied into the run because the next start clears the shared
    // list and BoxAnswers ends with this function.
    boxes_ = boxes.seen();
    helps_ = help_contexts();
    for (const SeenBox& box : boxes_) EXPECT_EQ(box.title, kCaption) << box.text;
    return result;
  }
  const std::vector<SeenBox>& boxes() const { return boxes_; }
  // The help context of each box of the last start.
  const std::vector<std::uint32_t>& box_help() const { return helps_; }

  // A DOS product's run goes on in its own console: it has ended when its command files are gone.
  bool wait_for_command_files_gone(DWORD timeout_ms = 60000) const {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeout_ms) {
      // Also true at once when no command file was ever written, so callers must first know that a
      // run was started.
      if (command_files_left().empty()) return true;
      Sleep(100);
    }
    return false;
  }
  // Command files of the library left in the temporary folder.
  static std::vector<std::string> command_files_left() {
    // Searches the temporary folder by pattern and knows nothing of runs: a matching file left by
    // an earlier run counts too, and would make the wait above last to its timeout.
    std::vector<std::string> left;
    for (const char* pattern : {"~FT.BAT", "~FT1.BAT", "~ASK.COM", "WFT*.TMP"})
      for (const std::string& name : fakes::files_in(fakes::temp_folder(), pattern)) left.push_back(name);
    return left;
  }

 private:
  static void free_list(GlobalHandle first) {
    while (first) {
      GlobalHandle next = nullptr;
      {
        LockedBlock<TransferEntry> e(first);
        // The link has to be read while the entry is locked and before it is freed. If the entry
        // cannot be locked, next stays null and the walk ends after this entry.
        next = e ? e->next : nullptr;
      }
      global_free(first);
      first = next;
    }
  }

  FakeProducts fakes_;
  OwnerWindow owner_;
  GlobalHandle options_;
  GlobalHandle first_ = nullptr;
  std::vector<SeenBox> boxes_;
  std::vector<std::uint32_t> helps_;
};

// Tells how the end of a run is seen. With dos, the start returns while a console works on. With
// job_files, the library only leaves jobs and the test runs the product. With job_library and
// program, the work is done when the start returns.
enum class Drive { dos, job_files, job_library, program };

struct ProductCase {
  const char* name;
  const char* product;
  const char* program;  // whose runs the log holds
  Drive drive;
  // A number after "!" is the port: "HOST!2000" must reach the product as "-rport 2000".
  const char* host;     // of the entries
  const char* logged;   // a line of the program's first run ("line ..." or "arg ..."), "" for none
};

// Where two products share a program, the expected line tells them apart: "-connect" or "-rport"
// for LOGFT, "-adr" or "-hpar" for WFT, and for FTP a "take" script on the command line or an
// "open" line in the script.
const ProductCase kProducts[] = {
    {"Durmex", "DURMEX (KRV)", "DOSXMV", Drive::dos, "HOST", "arg 4 U1,A1,PW"},
    {"LogFtQlt", "LOG-FT QLT/KRX4 (LOGICS)", "LOGFT", Drive::job_files, "HOST", "line -connect \"HOST\""},
    {"LogFtTcpIp", "LOG-FT TCP/IP (LOGICS)", "LOGFT", Drive::job_files, "HOST!2000", "line -rport 2000"},
    {"Dft", "DFT (INTRA-SYS)", "DFT", Drive::dos, "HOST", "arg 1 -to"},
    {"WftQlt", "WFT QLT (INTRA-SYS)", "WFT", Drive::program, "HOST", "line -adr HOST"},
    {"WftTcpIp", "WFT TCP/IP (INTRA-SYS)", "WFT", Drive::program, "HOST", "line -hpar HOST"},
    {"TorvanWin", "TORVAN-WIN 481x (CO&KOM)", "ZENTCS", Drive::job_library, "HOST", "field partner=HOST"},
    {"KovaFtDos", "KOVA-FT-DOS (COMPUTER-KONTOR)", "NCOPY", Drive::dos, "HOST", "arg 1 -to"},
    {"Rdac", "RDAC (CONWARE)", "RDAC", Drive::dos, "HOST", "arg 1 put"},
    {"LanSchneiderKoch", "LAN (Schneider&Koch)", "FTP", Drive::dos, "HOST", "arg 5 take"},
    {"LanExcelan", "LAN (EXCELAN)", "FTP", Drive::dos, "HOST", "line open HOST"},
    {"Ftos", "FTOS (CCOM)", "FTD", Drive::program, "HOST", "line u=U1"},
};

bool has_line(const FakeProducts& fakes, const std::string& program, int run, const std::string& key_value) {
  // Splits at the first blank only: "arg 4 U1,A1,PW" gives the key "arg" and the value "4
  // U1,A1,PW". The text must hold a blank; without one, npos + 1 wraps to 0 and the whole text is
  // taken as both key and value.
  const std::size_t blank = key_value.find(' ');
  return fakes.logged(program, run, key_value.substr(0, blank), key_value.substr(blank + 1));
}

// The run's programs (and the LOG-FT product on the job folder) have ended.
void wait_for_product(ProductRun& run, const ProductCase& c, int runs, WORD result) {
  switch (c.drive) {
    case Drive::dos:
      // Without this the wait for exits would run its full 30 seconds for programs that were not
      // started.
      if (result != 1) break;  // nothing was started
      // Both waits are needed: the vanished command files show that the console's script is
      // through, the exits that the expected number of programs ended and their results can be
      // read.
      EXPECT_TRUE(run.wait_for_command_files_gone()) << "command files still there";
      EXPECT_TRUE(run.fakes().wait_for_exits(c.program, runs, 30000));
      break;
    case Drive::job_files:
      // The library only writes the job files, so the product's part is played here. Before this
      // call no file has been transferred.
      EXPECT_EQ(run.fakes().run_fake("LOGFT.EXE \"" + run.aws_folder() + "\""), 0);
      break;
    case Drive::job_library:
    case Drive::program:
      break;
  }
}

class ProductTransfers : public ::testing::TestWithParam<ProductCase> {};

void PrintTo(const ProductCase& c, std::ostream* out) { *out << c.name; }

// A send and a receive of one product; `blank_in_folder`: the local files lie in a folder
// whose name holds a blank.
void send_and_receive(const ProductCase& c, bool blank_in_folder) {
  ProductRun run(c.product, blank_in_folder);
  const LogOnFailure report(run.fakes());
  // Ends with 0x1A, the DOS end-of-file character: a copy in text mode would drop it or stop
  // there, and the comparison below would show it.
  const std::string sent = "program text\r\nwith two lines\r\n\x1a";
  // The line of 300 characters would show a copy that cuts or wraps long lines.
  const std::string received = std::string("host data\r\n") + std::string(300, 'x') + "\r\n";
  write_file(run.local("PROG.C"), sent);
  write_file(run.on_host("DATA"), received);
  // %LOCNAME% is the local name without folder and extension, so PROG.C arrives as PROG.SRC.
  run.add({true, c.host, run.local("PROG.C"), "%LOCNAME%.SRC"});
  run.add({false, c.host, run.local("DATA.TXT"), "DATA"});

  const WORD result = run.start();
  // The DOS products start their program once for each transfer, so two runs are awaited; FTP
  // works both transfers in one script and runs once. For the other drives the number is not used.
  wait_for_product(run, c, c.drive == Drive::dos && std::strcmp(c.program, "FTP") != 0 ? 2 : 1, result);

  EXPECT_EQ(read_file(run.on_host("PROG.SRC")), sent);
  EXPECT_EQ(read_file(run.local("DATA.TXT")), received);
  if (*c.logged) EXPECT_TRUE(has_line(run.fakes(), c.program, 1, c.logged)) << c.logged;
  EXPECT_TRUE(ProductRun::command_files_left().empty());
  // No job may be left over, be it finished or still under its temporary name, as the pattern
  // takes every file.
  EXPECT_TRUE(fakes::files_in(run.aws_folder(), "*").empty());
  switch (c.drive) {
    case Drive::job_files:
      EXPECT_EQ(result, 0);  // the job-file driver answers 0 for done
      ASSERT_EQ(run.boxes().size(), 1u);
      EXPECT_EQ(run.boxes()[0].text, ftl_text(4100));
      EXPECT_EQ(run.box_help(), std::vector<std::uint32_t>{10420});
      break;
    case Drive::job_library:
      EXPECT_EQ(run.fakes().runs("ZENTCS"), 2);
      EXPECT_EQ(result, 1);
      EXPECT_TRUE(run.boxes().empty());
      break;
    default:
      EXPECT_EQ(result, 1);
      // Reading the first box is no risk with an empty list: GoogleTest evaluates the streamed
      // part only when the check has failed, and then there is a box.
      EXPECT_TRUE(run.boxes().empty()) << run.boxes()[0].text;
      break;
  }
}

TEST_P(ProductTransfers, SendAndReceiveArriveByteForByte) { send_and_receive(GetParam(), false); }

// The same from and into a folder with a blank in its name: command lines name the files by
// their 8.3 form, also a received file that does not exist yet (its folder's form and its name).
TEST_P(ProductTransfers, SendAndReceiveInAFolderWithABlank) { send_and_receive(GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(EveryProduct, ProductTransfers, ::testing::ValuesIn(kProducts),
                         [](const ::testing::TestParamInfo<ProductCase>& info) { return info.param.name; });

// --- Failures and their answers ---------------------------------------------------------------------

TEST(ProductFailures, JobLibraryMissingOrWithoutItsFunctionIsReported) {
  struct Case {
    const char* library;  // named in WIN.INI
    const char* named;    // in the message
  };
  // The two cases fail at different steps. The first library cannot be loaded, and the message
  // gives the configured name. kernel32.dll loads but lacks the function, and the message then
  // names ZENTCS.DLL.
  const Case cases[] = {{"NOSUCHLIB.DLL", "NOSUCHLIB.DLL"}, {"kernel32.dll", "ZENTCS.DLL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    ProductRun run("TORVAN-WIN 481x (CO&KOM)");
    write_file(run.local("PROG.C"), "program\r\n");
    run.add({true, "HOST", run.local("PROG.C"), "PROG.SRC"});
    run.fakes().name_job_library(c.library);
    // Compares addresses, not texts: c refers to an element of cases, so this is true just for the
    // first case, which alone takes a screenshot.
    EXPECT_EQ(run.start({}, c.library == cases[0].library ? "ftl-job-library-missing.bmp" : nullptr), 0);
    ASSERT_EQ(run.boxes().size(), 1u);
    EXPECT_EQ(run.boxes()[0].text, ftl_text(2800) + c.named + ftl_text(2900));
    EXPECT_EQ(run.box_help(), std::vector<std::uint32_t>{10405});
    EXPECT_FALSE(file_exists(run.on_host("PROG.SRC")));
    EXPECT_EQ(run.fakes().runs("ZENTCS"), 0);
  }
}

TEST(ProductFailures, DosFailureAsksAndNoStopsTheList) {
  struct Case {
    char key;
    int runs;          // of DOSXMV
    bool third_sent;
  };
  // The second of three transfers fails. "n" ends the list after two runs; "y" goes on, so there
  // are three runs and the third file arrives, while the second stays missing either way.
  for (const Case& c : {Case{'n', 2, false}, Case{'y', 3, true}}) {
    SCOPED_TRACE(std::string("answer ") + c.key);
    ProductRun run("DURMEX (KRV)");
    const LogOnFailure report(run.fakes());
    run.fakes().set_script(std::string("DOSXMV 2 fail\nASK 1 key=") + c.key + "\n");
    for (const char* name : {"ONE.C", "TWO.C", "THREE.C"}) {
      write_file(run.local(name), name);
      run.add({true, "HOST", run.local(name), "%LOCFILE%"});
    }
    // Answers 1 although a transfer fails later: the call only starts the console and returns
    // before the failure happens.
    EXPECT_EQ(run.start(), 1);
    EXPECT_TRUE(run.wait_for_command_files_gone());
    EXPECT_TRUE(run.fakes().wait_for_exits("ASK", 1, 30000));
    EXPECT_TRUE(run.fakes().wait_for_exits("DOSXMV", c.runs, 30000));
    Sleep(300);  // a third run would have started by now
    EXPECT_EQ(run.fakes().runs("DOSXMV"), c.runs);
    EXPECT_EQ(run.fakes().runs("ASK"), 1);
    // The stored text has two characters before the question and one after it that do not reach
    // ASK as part of its argument. Of a text of 10 characters, substr(2, 7) keeps those at
    // positions 2 to 8.
    EXPECT_TRUE(has_line(run.fakes(), "ASK", 1, "arg 1 " + ftl_text(3400).substr(2, ftl_text(3400).size() - 3)));
    EXPECT_EQ(read_file(run.on_host("ONE.C")), "ONE.C");
    EXPECT_FALSE(file_exists(run.on_host("TWO.C")));
    EXPECT_EQ(file_exists(run.on_host("THREE.C")), c.third_sent);
  }
}

// What each WFT exit code of the first of two transfers leads to: which follow-up commands run
// (the stand-in RDMAIN is the command) and whether the second transfer runs.
TEST(ProductFailures, WftExitCodesRunTheFollowUpCommandsTheyName) {
  struct Case {
    const char* script;
    std::vector<std::string> follow_ups;  // RDMAIN's arguments, in order
    bool second_runs;
  };
  // The code of the first run decides. 0 runs the success command. 3 runs no command and the list
  // goes on. 51 and 65535 run none and end the list. 7 runs the failure command and goes on. A
  // crash runs neither command, yet the second transfer still takes place.
  const Case cases[] = {
      {"WFT 1 exit=0", {"success ONE", "success TWO"}, true},
      {"WFT 1 exit=3", {"success TWO"}, true},
      {"WFT 1 exit=51", {}, false},
      {"WFT 1 exit=65535", {}, false},
      {"WFT 1 exit=7", {"failure ONE", "success TWO"}, true},
      {"WFT 1 crash", {"success TWO"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ProductRun run("WFT QLT (INTRA-SYS)");
    const LogOnFailure report(run.fakes());
    run.fakes().set_script(std::string(c.script) + "\n");
    run.options([](TransferOptions& o) { put_text(o.logon_password, "a%b&c"); });
    for (const char* name : {"ONE.C", "TWO.C"}) {
      write_file(run.local(name), name);
      run.add({true, "HOST", run.local(name), "%LOCFILE%", "RDMAIN success %LOCNAME%", "RDMAIN failure %LOCNAME%"});
    }
    EXPECT_EQ(run.start(), 1);
    EXPECT_TRUE(run.boxes().empty());
    EXPECT_TRUE(has_line(run.fakes(), "WFT", 1, "line -rem ONE.C"));
    // The arguments are "-dfl", the command file, "-passwd" and the password, which is therefore
    // the fourth.
    EXPECT_TRUE(has_line(run.fakes(), "WFT", 1, "arg 4 a%b&c")) << "the password arrives unchanged";
    std::vector<std::string> follow_ups;
    for (int i = 1; i <= run.fakes().runs("RDMAIN"); ++i) {
      std::string args;
      // Joins the arguments of one run without their positions: the items "1 success" and "2 ONE"
      // become "success ONE".
      for (const LogItem& item : run.fakes().run_items("RDMAIN", i))
        if (item.key == "arg") args += (args.empty() ? "" : " ") + item.value.substr(item.value.find(' ') + 1);
      follow_ups.push_back(args);
    }
    EXPECT_EQ(follow_ups, c.follow_ups);
    EXPECT_EQ(run.fakes().runs("WFT"), c.second_runs ? 2 : 1);
    EXPECT_EQ(file_exists(run.on_host("TWO.C")), c.second_runs);
    EXPECT_TRUE(ProductRun::command_files_left().empty());
  }
}

TEST(ProductFailures, FtosErrorAsksWhileTransfersAreLeft) {
  struct Case {
    int transfers;
    int answer;  // to the box
    bool yes_no;
    int runs;    // of FTD
  };
  // The first run fails in all cases. With a transfer left, the box asks: No ends after one FTD
  // run, Yes leads to a second. With a single transfer there is nothing to ask, so the box has
  // only OK.
  const Case cases[] = {{2, IDNO, true, 1}, {2, IDYES, true, 2}, {1, IDOK, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.transfers << " transfers, answer " << c.answer);
    ProductRun run("FTOS (CCOM)");
    const LogOnFailure report(run.fakes());
    run.fakes().set_script("FTD 1 result=5\n");
    const char* names[] = {"ONE.C", "TWO.C"};
    for (int i = 0; i < c.transfers; ++i) {
      write_file(run.local(names[i]), names[i]);
      run.add({true, "HOST", run.local(names[i]), "%LOCFILE%", "", "RDMAIN failure %LOCNAME%"});
    }
    EXPECT_EQ(run.start({c.answer}, c.yes_no ? "ftl-ftos-error-continue.bmp" : "ftl-ftos-error.bmp"), 1);
    ASSERT_EQ(run.boxes().size(), 1u);
    // The "5" is the result set by the script. The question text is added only when a transfer is
    // left.
    EXPECT_EQ(run.boxes()[0].text, ftl_text(3660) + "5" + (c.yes_no ? ftl_text(3670) : std::string()));
    EXPECT_EQ(run.box_help(), std::vector<std::uint32_t>{c.yes_no ? 10417u : 10416u});
    EXPECT_EQ(run.fakes().runs("FTD"), c.runs);
    // The failure command runs after the answer, also after No.
    EXPECT_TRUE(has_line(run.fakes(), "RDMAIN", 1, "arg 2 ONE"));
    EXPECT_TRUE(ProductRun::command_files_left().empty());
  }
}

TEST(ProductFailures, FtosRunsStartAtLeastTheWaitApart) {
  ProductRun run("FTOS (CCOM)");
  const LogOnFailure report(run.fakes());
  constexpr DWORD kWait = 1500;
  // The lambda needs no capture, as kWait is a constant whose value alone is used.
  run.options([](TransferOptions& o) { o.ftos_wait_ms = kWait; });
  for (const char* name : {"ONE.C", "TWO.C"}) {
    write_file(run.local(name), name);
    run.add({true, "HOST", run.local(name), "%LOCFILE%"});
  }
  EXPECT_EQ(run.start(), 1);
  // Has to be fatal: if the second run were missing, second would stay 0 and the unsigned
  // difference below would be a huge number that passes the check.
  ASSERT_EQ(run.fakes().runs("FTD"), 2);
  DWORD first = 0, second = 0;
  for (const LogItem& item : run.fakes().log()) {
    if (item.program == "FTD" && item.key == "start")
      (item.run == 1 ? first : second) = static_cast<DWORD>(std::stoul(item.value));
  }
  // Both values are DWORDs, so the difference in milliseconds also holds when the tick count wraps
  // between the two starts.
  EXPECT_GE(second - first, kWait);
  EXPECT_EQ(read_file(run.on_host("TWO.C")), "TWO.C");
}

// Passwords and file names with the batch language's special characters reach the product as
// typed, through each kind of DOS command file.
TEST(ProductFailures, SpecialCharactersArriveUnchanged) {
  struct Case {
    const char* product;
    const char* program;
    const char* password_line;  // the log line that shows the password
  };
  // In a batch file "%" starts a variable and "&" separates commands, so an unprotected a%b&c
  // would arrive changed or cut. The position differs by product: RDAC gets put, local file, host,
  // remote file, mode and user first, which makes the password the seventh argument.
  const Case cases[] = {{"DURMEX (KRV)", "DOSXMV", "arg 4 U1,A1,a%b&c"},
                        {"RDAC (CONWARE)", "RDAC", "arg 7 a%b&c"},
                        {"LAN (Schneider&Koch)", "FTP", "arg 3 a%b&c"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    ProductRun run(c.product);
    const LogOnFailure report(run.fakes());
    run.options([](TransferOptions& o) { put_text(o.logon_password, "a%b&c"); });
    write_file(run.local("R&D.C"), "research\r\n");
    run.add({true, "HOST", run.local("R&D.C"), "%LOCFILE%"});
    EXPECT_EQ(run.start(), 1);
    EXPECT_TRUE(run.wait_for_command_files_gone());
    EXPECT_TRUE(run.fakes().wait_for_exits(c.program, 1, 30000));
    EXPECT_TRUE(has_line(run.fakes(), c.program, 1, c.password_line)) << c.password_line;
    EXPECT_EQ(read_file(run.on_host("R&D.C")), "research\r\n");
  }
}

// A field that the interpreter or ftp would read differently starts nothing; the message
// names the transfer (or the settings) that holds it and why.
TEST(ProductFailures, AFieldThatWouldChangeTheRunStartsNothing) {
  struct Case {
    const char* product;
    // A line break here would add a line of its own to the command file, and a blank would split
    // the name into two arguments.
    const char* remote;                   // of transfer 2
    const char* options_password;         // null: as set up
    unsigned where, why;                  // the strings naming the place and the cause
    const char* screenshot;
  } cases[] = {
      {"DURMEX (KRV)", "PROG.SRC\r\ndel x", nullptr, 4200, 4300, "ft_start_refused_field.bmp"},
      {"DFT (INTRA-SYS)", "TWO SRC", nullptr, 4200, 4700, nullptr},
      {"LAN (Schneider&Koch)", "TWO.SRC", "p w", 4800, 4700, "ft_start_refused_settings.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    ProductRun run(c.product);
    const LogOnFailure report(run.fakes());
    // A null password keeps the one set in ProductRun's constructor.
    if (c.options_password) run.options([&](TransferOptions& o) { put_text(o.logon_password, c.options_password); });
    write_file(run.local("ONE.C"), "one\r\n");
    write_file(run.local("TWO.C"), "two\r\n");
    run.add({true, "HOST", run.local("ONE.C"), "ONE.SRC"});
    run.add({true, "HOST", run.local("TWO.C"), c.remote});
    EXPECT_EQ(run.start({}, c.screenshot), 0);
    ASSERT_EQ(run.boxes().size(), 1u);
    // For a transfer the message gives its number in the list, counted from 1, and its local path:
    // "2 (...\TWO.C)". For the settings the place is a fixed text.
    const std::string place = c.where == 4200 ? ftl_text(4200) + "2 (" + run.local("TWO.C") + ")" : ftl_text(c.where);
    EXPECT_EQ(run.boxes()[0].text, place + ftl_text(c.why));
    // A DOS product works on in its own console after the call, so a run started against
    // expectation gets a second to show up. Checked at once, an empty log would prove little.
    Sleep(1000);
    EXPECT_TRUE(ProductRun::command_files_left().empty());
    EXPECT_TRUE(run.fakes().log().empty());
    // The first transfer is in order, yet it must not have run either: the whole list is checked
    // before anything starts.
    EXPECT_FALSE(file_exists(run.on_host("ONE.SRC")));
  }
}

TEST(ProductFailures, NoProductShowsItsMessageAndWritesNothing) {
  ProductRun run("");
  write_file(run.local("PROG.C"), "program\r\n");
  run.add({true, "HOST", run.local("PROG.C"), "PROG.SRC"});
  EXPECT_EQ(run.start(), 0);
  ASSERT_EQ(run.boxes().size(), 1u);
  EXPECT_EQ(run.boxes()[0].text, ftl_text(3700));
  EXPECT_EQ(run.box_help(), std::vector<std::uint32_t>{10414});
  EXPECT_TRUE(ProductRun::command_files_left().empty());
  EXPECT_TRUE(run.fakes().log().empty());
}

// Files for two hosts in one EXCELAN script each reach their own host: the second host is
// opened after a close and logged in to.
TEST(ProductFailures, ExcelanSendsToEachHostOfTheList) {
  ProductRun run("LAN (EXCELAN)", false);
  const LogOnFailure report(run.fakes());
  run.fakes().host_folder("OTHER");
  for (const char* name : {"ONE.C", "TWO.C", "THREE.C"}) write_file(run.local(name), name);
  // HOST comes first and last with OTHER between, so the one script has to open HOST a second time
  // and cannot simply stay connected.
  run.add({true, "HOST", run.local("ONE.C"), "%LOCFILE%"});
  run.add({true, "OTHER", run.local("TWO.C"), "%LOCFILE%"});
  run.add({true, "HOST", run.local("THREE.C"), "%LOCFILE%"});
  EXPECT_EQ(run.start(), 1);
  EXPECT_TRUE(run.wait_for_command_files_gone());
  EXPECT_TRUE(run.fakes().wait_for_exits("FTP", 1, 30000));
  EXPECT_EQ(read_file(run.on_host("ONE.C")), "ONE.C");
  EXPECT_EQ(read_file(run.fakes().hosts_root() + "\\OTHER\\TWO.C"), "TWO.C");
  EXPECT_EQ(read_file(run.on_host("THREE.C")), "THREE.C");
  EXPECT_FALSE(file_exists(run.on_host("TWO.C")));
  // A second "open" without "close", or a transfer before the login, would be logged as refused;
  // this names the cause where the file checks show only the effect.
  for (const LogItem& item : run.fakes().run_items("FTP", 1)) EXPECT_NE(item.key, "refused") << item.value;
}

// The job record's partner holds eight characters: a longer host name reaches the host of its
// first eight.
TEST(ProductFailures, JobLibraryPartnerIsCutToEight) {
  ProductRun run("TORVAN-WIN 481x (CO&KOM)", false);
  const LogOnFailure report(run.fakes());
  // Only the host with the shortened name gets a folder. If all ten characters of PARTNER123 were
  // passed on, the host would be unknown and the file would not arrive.
  run.fakes().host_folder("PARTNER1");
  write_file(run.local("PROG.C"), "program\r\n");
  run.add({true, "PARTNER123", run.local("PROG.C"), "%LOCNAME%.SRC"});
  EXPECT_EQ(run.start(), 1);
  EXPECT_TRUE(run.fakes().logged("ZENTCS", 1, "field", "partner=PARTNER1"));
  EXPECT_EQ(read_file(run.fakes().hosts_root() + "\\PARTNER1\\PROG.SRC"), "program\r\n");
}

// A WM_QUIT while the library waits for a program stops the run, and the quit is there again
// for the caller's own loop.
}  // namespace
}  // namespace zent
