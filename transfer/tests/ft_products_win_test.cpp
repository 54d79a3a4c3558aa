// Transfers with every product under Wine: the stand-in products checked on their own, then whole runs through the library's exported START_FILE_TRANSFER.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "transfer/tests/fake_products_support.h"
#include "transfer/transfer_dialog.h"
#include "transfer/transfer_list.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_records.h"

namespace zent {
namespace {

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
  ~LogOnFailure() {
    if (::testing::Test::HasFailure()) std::printf("stand-ins' log:\n%s\n", fakes.log_text().c_str());
  }
};

// --- The stand-ins on their own ---------------------------------------------------------------------

// One direct run of a stand-in: what is on the hosts and the PC before, the call, and what it
// must leave.
struct DirectCase {
  const char* name;
  const char* script;
  // Files before the run: "HOST\NAME" on a host, "NAME" in the local folder; contents fixed.
  std::vector<const char*> before;
  // The command line; "@" stands for the local folder.
  const char* command;
  const char* stdin_text;
  int exit_code;
  // Files after the run with their contents ("" = must be missing).
  std::vector<std::pair<const char*, const char*>> after;
  const char* program;          // whose log to check
  const char* logged_key;       // a log item the run must hold
  const char* logged_value;     // with "@" for the local folder
};

std::string with_local(const std::string& text, const std::string& local) {
  std::string out;
  for (char c : text) out += c == '@' ? local : std::string(1, c);
  return out;
}

class FakeProductsDirect : public ::testing::TestWithParam<DirectCase> {};

TEST_P(FakeProductsDirect, TransfersAndLogsAsTheLibraryDrivesIt) {
  const DirectCase& c = GetParam();
  FakeProducts fakes;
  const LogOnFailure report(fakes);
  fakes.host_folder("HOST");
  fakes.host_folder("OTHER");
  fakes.set_script(c.script);
  // The command files name local files by their 8.3 form (the folder holds a blank).
  const std::string local = short_path(fakes.local_folder());
  ASSERT_EQ(local.find(' '), std::string::npos) << local;
  for (const char* f : c.before) {
    const std::string name = f;
    const std::size_t slash = name.find('\\');
    if (slash == std::string::npos) write_file(local + "\\" + name, "local " + name + "\r\n");
    else write_file(fakes.hosts_root() + "\\" + name, "host " + name + "\r\n");
  }
  EXPECT_EQ(fakes.run_fake(with_local(c.command, local), with_local(c.stdin_text, local)), c.exit_code);
  for (const auto& a : c.after) {
    const std::string name = a.first;
    const std::string path = name.find('\\') == std::string::npos ? local + "\\" + name
                                                                   : fakes.hosts_root() + "\\" + name;
    if (*a.second == '\0') {
      EXPECT_FALSE(file_exists(path)) << path;
    } else {
      EXPECT_EQ(read_file(path), a.second) << path;
    }
  }
  EXPECT_TRUE(fakes.logged(c.program, 1, c.logged_key, with_local(c.logged_value, local)))
      << c.program << " " << c.logged_key << " " << with_local(c.logged_value, local);
  EXPECT_EQ(fakes.runs(c.program), 1);
}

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
  fakes.set_script("WFT 2 exit=51\n");
  const std::string local = short_path(fakes.local_folder());
  write_file(local + "\\PROG.C", "program\r\n");
  write_file(local + "\\send.cmd", "-loc " + local + "\\PROG.C\r\n-rem PROG.SRC\r\n-type char\r\n-adr HOST\r\n");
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
  write_file(local + "\\ft.bat", "acct A1\r\nput " + local + "\\PROG.C PROG.SRC\r\nget PROG.SRC " + local +
                                      "\\BACK.C\r\nquit");
  EXPECT_EQ(fakes.run_fake("FTP.EXE -u U1 PW HOST take \"" + local + "\\ft.bat\""), 0);
  EXPECT_EQ(read_file(fakes.hosts_root() + "\\HOST\\PROG.SRC"), "program\r\n");
  EXPECT_EQ(read_file(local + "\\BACK.C"), "program\r\n");
  // An empty password (two double quotes on the command line) still logs in; no user ID does not.
  EXPECT_EQ(fakes.run_fake("FTP.EXE -u U1 \"\" HOST take \"" + local + "\\ft.bat\""), 0);
  EXPECT_TRUE(fakes.logged("FTP", 2, "arg", "3 "));
  EXPECT_EQ(fakes.run_fake("FTP.EXE -u \"\" PW HOST take \"" + local + "\\ft.bat\""), 1);
  EXPECT_TRUE(fakes.logged("FTP", 3, "refused", "not logged in: acct A1"));
}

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
    RegisterClassA(&cls);
    window = CreateWindowA("ZentFtProductsOwner", "Transfer owner", WS_OVERLAPPEDWINDOW, 40, 40, 300, 200, nullptr,
                           nullptr, cls.hInstance, nullptr);
  }
  ~OwnerWindow() { DestroyWindow(window); }
};

TEST(FakeProductsFiles, FtdPostsTheScriptedResultToTheWindowItIsGiven) {
  FakeProducts fakes;
  const LogOnFailure report(fakes);
  fakes.host_folder("HOST");
  fakes.set_script("FTD 1 result=7\n");
  OwnerWindow owner;
  ASSERT_NE(owner.window, nullptr);
  const UINT message = RegisterWindowMessageA("FTOSTerm");
  const std::string local = short_path(fakes.local_folder());
  write_file(local + "\\PROG.C", "program\r\n");
  write_file(local + "\\ftd.cmd", "u=U1\r\na=A1\r\n");
  const std::string line = "FTD.EXE put PROG.C HOST PROG.SRC -so p=PW -f" + local + "\\ftd.cmd win=" +
                           std::to_string(static_cast<unsigned>(reinterpret_cast<UINT_PTR>(owner.window))) + "," +
                           std::to_string(message);
  EXPECT_EQ(fakes.run_fake(line), 0);
  EXPECT_EQ(read_file(fakes.hosts_root() + "\\HOST\\PROG.SRC"), "program\r\n");
  MSG msg{};
  bool got = false;
  const DWORD start = GetTickCount();
  while (!got && GetTickCount() - start < 5000) {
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
  CreateDirectoryA(jobs.c_str(), nullptr);
  write_file(local + "\\PROG.C", "program\r\n");
  write_file(fakes.hosts_root() + "\\HOST\\DATA", "data\r\n");
  write_file(jobs + "\\~ft0001.0", "-rinet HOST\r\n-rport 2000\r\n-ident \"U1,A1\"\r\n-remote PROG.SRC\r\n-local \"" +
                                       local + "\\PROG.C\"\r\n-trans S\r\n-data t\r\n-write r\r\n-compress n\r\n");
  write_file(jobs + "\\~ft0002.0", "-connect \"HOST\"\r\n-ident \"U1,A1\"\r\n-remote DATA\r\n-local \"" + local +
                                       "\\DATA.TXT\"\r\n-trans R\r\n-data b\r\n-write n\r\n-compress y\r\n");
  // Half a job under its temporary name is not taken.
  write_file(jobs + "\\~ft0003.TMP", "-rinet HOST\r\n");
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
  unsigned char job[1222] = {};
  job[0] = 1;
  std::memcpy(job + 2, "PARTNER1", 8);
  job[11] = 0x16;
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
  auto send = reinterpret_cast<JobProc>(reinterpret_cast<void*>(GetProcAddress(library, "FiletransferJobToTorvanWin")));
  ASSERT_NE(send, nullptr);
  send(job);
  FreeLibrary(library);
  EXPECT_EQ(read_file(fakes.hosts_root() + "\\PARTNER1\\PROG.SRC"), "program\r\n");
  for (const char* field : {"partner=PARTNER1", "direction=22", "remote=PROG.SRC", "password=a%b&c", "type=17",
                            "overwrite=5", "last=1", "reserved=zero", "compress=1"})
    EXPECT_TRUE(fakes.logged("ZENTCS", 1, "field", field)) << field;
  std::string hex;
  for (const LogItem& item : fakes.run_items("ZENTCS", 1))
    if (item.key == "record") hex = item.value;
  ASSERT_EQ(hex.size(), 2444u);
  EXPECT_EQ(hex.substr(0, 6), "010050");
}

}  // namespace
}  // namespace zent
