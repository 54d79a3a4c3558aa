// The DOS start of a transfer list as the library runs it under Windows: the command files in a private temporary folder, the messages of a refused field, a failed write and a failed start (answered as a user would, photographed), and ~ASK.COM answering from its input.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/tests/dialog_test_driver_win.h"
#include "transfer/ft_start_win.h"
#include "transfer/langres.h"
#include "transfer/langres_win.h"
#include "transfer/tests/fake_products_support.h"
#include "transfer/transfer_dialog.h"
#include "transfer/transfer_list.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_options_win.h"

namespace zent {
namespace {

using namespace dialog_test;

constexpr const char* kCaption = "Transfer start test";

std::string env_value(const char* name, bool* present) {
  char buffer[32768] = "";
  const DWORD n = GetEnvironmentVariableA(name, buffer, sizeof buffer);
  *present = n > 0 && n < sizeof buffer;
  return *present ? buffer : "";
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the seams saw.
int g_starts = 0;
std::string g_started_line;
int g_writes = 0;

HANDLE recording_starter(const char* command_line) {
  ++g_starts;
  g_started_line = command_line;
  // Any real handle stands for the started interpreter: the driver only closes it.
  HANDLE self = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  return self;
}
HANDLE failing_starter(const char* command_line) {
  ++g_starts;
  g_started_line = command_line;
  return nullptr;
}
// Writes a part of the file, then fails as a full disk would.
bool failing_writer(HANDLE file, const char* data, std::size_t size) {
  ++g_writes;
  DWORD written = 0;
  WriteFile(file, data, static_cast<DWORD>(size / 2), &written, nullptr);
  return false;
}

// Runs `open` while the shared answerer answers the message box it shows (OK) after reading
// its text and, when named, photographing it.
template <typename Open>
auto answering_box(std::string* text, const char* screenshot, Open open) {
  fakes::BoxAnswers boxes({}, screenshot);
  auto result = open();
  const std::vector<fakes::SeenBox> seen = boxes.seen();
  *text = seen.empty() ? std::string() : seen.front().text;
  EXPECT_LE(seen.size(), 1u);
  if (!seen.empty()) EXPECT_EQ(seen.front().title, kCaption);
  return result;
}

// The library's start in a private temporary folder whose path holds a blank, with the
// library's own strings (English) and folder, and a list of transfers of files there.
class DosStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_tmp_ = env_value("TMP", &had_tmp_);
    saved_temp_ = env_value("TEMP", &had_temp_);
    saved_comspec_ = env_value("COMSPEC", &had_comspec_);
    char base[MAX_PATH] = "";
    GetTempPathA(sizeof base, base);
    // A blank, '&' and parentheses: the interpreter's /C line and the batch lines must keep
    // such a temporary folder whole.
    folder_ = std::string(base) + "ft start R&D (" + std::to_string(GetCurrentProcessId()) + ")\\";
    CreateDirectoryA(folder_.c_str(), nullptr);
    files_ = std::string(base) + "ft_start_files_" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(files_.c_str(), nullptr);
    SetEnvironmentVariableA("TMP", folder_.c_str());
    SetEnvironmentVariableA("TEMP", folder_.c_str());
    library_ = LoadLibraryA((executable_folder() + "ZENT-FTL.DLL").c_str());
    ASSERT_NE(library_, nullptr);
    // This program's copy of the start code takes the library's strings, folder and
    // temporary folder; no main program: English texts.
    init_transfer_library(library_);
    set_language_main_program(nullptr);
    ASSERT_EQ(std::string(ft_bat_path()), upper(folder_ + "~FT.BAT"));
    options_ = init_transfer_options();
    g_starts = g_writes = 0;
    g_started_line.clear();
  }

  void TearDown() override {
    set_command_file_writer(nullptr);
    set_interpreter_starter(nullptr);
    free_list_of_transfers(list_);
    global_free(options_);
    DeleteFileA(ft_bat_path());
    DeleteFileA(ft1_bat_path());
    for (const std::string& f : made_) DeleteFileA(f.c_str());
    for (const std::string& f : folders_) RemoveDirectoryA(f.c_str());
    SetEnvironmentVariableA("ZENT_FAKE_HOSTS", nullptr);
    SetEnvironmentVariableA("ZENT_FAKE_LOG", nullptr);
    RemoveDirectoryA(folder_.c_str());
    RemoveDirectoryA(files_.c_str());
    SetEnvironmentVariableA("TMP", had_tmp_ ? saved_tmp_.c_str() : nullptr);
    SetEnvironmentVariableA("TEMP", had_temp_ ? saved_temp_.c_str() : nullptr);
    SetEnvironmentVariableA("COMSPEC", had_comspec_ ? saved_comspec_.c_str() : nullptr);
    set_language_library_instance(nullptr);
    if (library_) FreeLibrary(library_);
  }

  static std::string upper(std::string s) {
    CharUpperBuffA(&s[0], static_cast<DWORD>(s.size()));
    return s;
  }

  void product(const char* name) {
    LockedBlock<TransferOptions> o(options_);
    put_text(o->transfer_system, name);
    put_text(o->partner, "HOST");
  }

  // Appends a send of a local file made in the private folder of files.
  void add(const char* name) {
    const std::string local = files_ + name;
    made_.push_back(local);
    std::ofstream(local, std::ios::binary) << "data";
    GlobalHandle h = new_transfer_entry();
    list_ = append_transfers(list_, h);
    auto* e = static_cast<TransferEntry*>(global_lock(h));
    put_text(e->local_file, local.c_str());
    put_text(e->remote_file, "%LOCFILE%");
    put_text(e->user_id, "U1");
    put_text(e->account, "A1");
    e->send = 1;
    e->text = 1;
    global_unlock(h);
  }
  TransferEntry* entry(std::size_t index) {
    return static_cast<TransferEntry*>(global_lock(transfer_at(list_, index)));
  }
  void release(std::size_t index) { global_unlock(transfer_at(list_, index)); }

  // Runs the start while a helper answers the message box that it shows (its text).
  std::uint16_t start_answering(std::string* text, const char* screenshot) {
    return answering_box(text, screenshot,
                         [&] { return start_dos_transfer(nullptr, list_, options_, kCaption, nullptr, 1, "", ""); });
  }

  std::string folder_;  // the temporary folder, with a blank, '&' and parentheses
  std::string files_;   // the local files' folder
  HMODULE library_ = nullptr;
  GlobalHandle options_ = nullptr;
  GlobalHandle list_ = nullptr;
  std::vector<std::string> made_;     // files removed at the end
  std::vector<std::string> folders_;  // then these folders, inner ones first

 private:
  std::string saved_tmp_, saved_temp_, saved_comspec_;
  bool had_tmp_ = false, had_temp_ = false, had_comspec_ = false;
};

TEST_F(DosStartTest, AFailedWriteShowsTheFileAndLeavesNoCommandFileAndStartsNothing) {
  product("DURMEX (KRV)");
  add("PROG.C");
  // A runner left behind by a run that was broken off goes as well: it may hold a password.
  std::ofstream(ft1_bat_path(), std::ios::binary) << "FTP -u U secret HOST take ~FT.BAT";
  set_command_file_writer(failing_writer);
  set_interpreter_starter(recording_starter);
  std::string text;
  EXPECT_EQ(start_answering(&text, "ft_start_write_failure.bmp"), 0);
  EXPECT_FALSE(exists(ft1_bat_path()));
  EXPECT_EQ(g_writes, 1);
  EXPECT_EQ(text, "File " + std::string(ft_bat_path()) + ":\r\nUnable to create file.");
  EXPECT_FALSE(exists(ft_bat_path()));
  EXPECT_EQ(g_starts, 0);
}

// The command file of a run still going on is neither overwritten nor deleted.
TEST_F(DosStartTest, ACommandFileOfAnotherRunStaysAsItIs) {
  product("KOVA-FT-DOS (COMPUTER-KONTOR)");
  add("A.C");
  std::ofstream(ft_bat_path(), std::ios::binary) << "@echo off\r\nrem another run";
  set_interpreter_starter(recording_starter);
  std::string text;
  EXPECT_EQ(start_answering(&text, nullptr), 0);
  EXPECT_EQ(text, "Unable to start further file transfer while command file " + std::string(ft_bat_path()) +
                      " exists.");
  EXPECT_EQ(read_all(ft_bat_path()), "@echo off\r\nrem another run");
  EXPECT_EQ(g_starts, 0);
}

TEST_F(DosStartTest, TheInterpreterRunsTheQuotedRunnerOfALanProduct) {
  product("LAN (EXCELAN)");
  // A local path with a blank goes as its short form, followed by the file's own name.
  const std::string blank_folder = files_ + "MY FILES";
  CreateDirectoryA(blank_folder.c_str(), nullptr);
  folders_.push_back(blank_folder);
  add("MY FILES\\LONGNAME1.C");
  add("R&D.C");
  SetEnvironmentVariableA("COMSPEC", "C:\\windows\\system32\\cmd.exe");
  set_interpreter_starter(recording_starter);
  EXPECT_EQ(start_dos_transfer(nullptr, list_, options_, kCaption, nullptr, 1, "", ""), 1);
  EXPECT_EQ(g_started_line, "\"C:\\windows\\system32\\cmd.exe\" /C \"\"" + std::string(ft1_bat_path()) + "\"\"");
  const std::string script = read_all(ft_bat_path());
  char short_form[MAX_PATH] = "";
  GetShortPathNameA((files_ + "MY FILES\\LONGNAME1.C").c_str(), short_form, sizeof short_form);
  ASSERT_EQ(std::strchr(short_form, ' '), nullptr) << short_form;
  EXPECT_NE(script.find("open HOST\r\nuser U1 A1\r\nascii\r\nput " + std::string(short_form) + " LONGNAME1.C\r\n"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("put " + files_ + "R&D.C\r\nbye"), std::string::npos) << script;
  // The runner names the script in quotes: the temporary folder holds a blank.
  const std::string runner = read_all(ft1_bat_path());
  EXPECT_NE(runner.find("FTP < \"" + std::string(ft_bat_path()) + "\"\r\n"), std::string::npos) << runner;
  EXPECT_EQ(runner.substr(runner.size() - std::strlen(ft1_bat_path()) - 6),
            "del \"" + std::string(ft1_bat_path()) + "\"");
}

TEST_F(DosStartTest, AFailedStartDeletesBothCommandFilesAndSaysSo) {
  product("LAN (Schneider&Koch)");
  add("A.C");
  put_text(LockedBlock<TransferOptions>(options_)->logon_password, "secret");
  SetEnvironmentVariableA("COMSPEC", "C:\\windows\\system32\\cmd.exe");
  set_interpreter_starter(failing_starter);
  std::string text;
  EXPECT_EQ(start_answering(&text, "ft_start_failed_start.bmp"), 0);
  EXPECT_EQ(g_starts, 1);
  EXPECT_EQ(text, "Unable to load C:\\windows\\system32\\cmd.exe.");
  EXPECT_FALSE(exists(ft_bat_path()));
  EXPECT_FALSE(exists(ft1_bat_path()));
}

TEST_F(DosStartTest, AMissingInterpreterIsNamedAndNothingStays) {
  product("RDAC (CONWARE)");
  add("A.C");
  SetEnvironmentVariableA("COMSPEC", (folder_ + "NOSUCH.EXE").c_str());
  set_interpreter_starter(recording_starter);
  std::string text;
  EXPECT_EQ(start_answering(&text, nullptr), 0);
  EXPECT_EQ(text, "File " + folder_ + "NOSUCH.EXE not found.");
  EXPECT_FALSE(exists(ft_bat_path()));
  EXPECT_EQ(g_starts, 0);
}

// The interpreter runs the written command file from the temporary folder whose name holds
// '&' and parentheses (its /C line keeps the path whole): a transfer program (the test
// stand-in of the DOS product, named as the options' own command) gets a file name and a
// password holding the interpreter's special characters unchanged, and the command files
// delete themselves at the end.
TEST_F(DosStartTest, TheInterpreterRunsTheCommandFileAndItDeletesItself) {
  product("DURMEX (KRV)");
  add("R&D.C");
  put_text(entry(0)->logon_password, "a%b&c");
  release(0);
  const std::string program = executable_folder() + "fakes\\DOSXMV.EXE";
  ASSERT_TRUE(exists(program));
  put_text(LockedBlock<TransferOptions>(options_)->dos_command, ("\"" + program + "\"").c_str());
  const std::string hosts = files_ + "hosts";
  CreateDirectoryA(hosts.c_str(), nullptr);
  CreateDirectoryA((hosts + "\\HOST").c_str(), nullptr);
  const std::string log = files_ + "fake.log";
  made_.insert(made_.end(), {hosts + "\\HOST\\R&D.C", log});
  folders_.insert(folders_.end(), {hosts + "\\HOST", hosts});
  SetEnvironmentVariableA("ZENT_FAKE_HOSTS", hosts.c_str());
  SetEnvironmentVariableA("ZENT_FAKE_LOG", log.c_str());
  EXPECT_EQ(start_dos_transfer(nullptr, list_, options_, kCaption, nullptr, 1, "", ""), 1);
  EXPECT_TRUE(wait_for([&] { return !exists(ft_bat_path()); }, 30000)) << read_all(ft_bat_path());
  EXPECT_TRUE(wait_for([&] { return exists(hosts + "\\HOST\\R&D.C"); }, 5000));
  EXPECT_EQ(read_all(hosts + "\\HOST\\R&D.C"), "data");
  const std::string logged = read_all(log);
  const std::size_t arg = logged.find(" arg 4 U1,A1,a%b&c");
  ASSERT_NE(arg, std::string::npos) << logged;
  EXPECT_TRUE(logged[arg + 18] == '\r' || logged[arg + 18] == '\n') << logged;
  EXPECT_FALSE(exists(folder_ + "~ASK.COM"));
}

std::uint16_t recording_driver(void*, GlobalHandle, GlobalHandle, const char*, TransferDialogContext*, std::uint16_t,
                               const char*, const char*) {
  ++g_starts;
  return 7;
}

// The library runs transfers with its own driver from its load on; a test's driver replaces
// it until the test hands back null.
TEST_F(DosStartTest, TheLibrarysExportRunsItsOwnDriverAgainAfterATestDriver) {
  using StartProc = WORD(WINAPI*)(HWND, HGLOBAL, HGLOBAL, const char*, TransferDialogContext*, WORD, const char*,
                                  const char*);
  using SetDriverProc = void(WINAPI*)(StartFileTransferProc);
  auto start = reinterpret_cast<StartProc>(reinterpret_cast<void*>(GetProcAddress(library_, "START_FILE_TRANSFER")));
  auto set_driver = reinterpret_cast<SetDriverProc>(
      reinterpret_cast<void*>(GetProcAddress(library_, "SET_START_FILE_TRANSFER_DRIVER")));
  ASSERT_NE(start, nullptr);
  ASSERT_NE(set_driver, nullptr);
  add("A.C");  // no product chosen
  set_driver(recording_driver);
  EXPECT_EQ(start(nullptr, static_cast<HGLOBAL>(list_), static_cast<HGLOBAL>(options_), kCaption, nullptr, 1, "", ""),
            7);
  EXPECT_EQ(g_starts, 1);
  set_driver(nullptr);
  std::string text;
  EXPECT_EQ(answering_box(&text, nullptr,
                          [&] {
                            return start(nullptr, static_cast<HGLOBAL>(list_), static_cast<HGLOBAL>(options_),
                                         kCaption, nullptr, 1, "", "");
                          }),
            0);
  EXPECT_EQ(g_starts, 1);
  // The library speaks the language of this program: its LanguageResource (langres_test.rc)
  // says German, so the English text would be the wrong one.
  char english[256] = "", german[256] = "";
  LoadStringA(library_, 3700 + kLanguageEnglish, english, sizeof english);
  LoadStringA(library_, 3700 + kLanguageGerman, german, sizeof german);
  ASSERT_STRNE(german, "");
  ASSERT_STRNE(german, english);
  EXPECT_EQ(text, german);
}

// --- ~ASK.COM -----------------------------------------------------------------------------------

// Runs ~ASK.COM of the bin folder with `input` through a pipe as its standard input; its exit
// code and what it wrote.
int run_ask(const std::string& input, std::string* output) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;
  if (!CreatePipe(&in_read, &in_write, &inherit, 0)) return -1;
  if (!CreatePipe(&out_read, &out_write, &inherit, 0)) return -1;
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  DWORD written = 0;
  if (!input.empty()) WriteFile(in_write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
  CloseHandle(in_write);  // the program sees the end of its input after it
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in_read;
  si.hStdOutput = out_write;
  si.hStdError = out_write;
  PROCESS_INFORMATION pi{};
  std::string command = "\"" + executable_folder() + "~ASK.COM\" \"Continue transfer with next file? (y/n)\"";
  int code = -1;
  const bool started =
      CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
  CloseHandle(in_read);
  CloseHandle(out_write);
  if (started) {
    if (WaitForSingleObject(pi.hProcess, 20000) == WAIT_OBJECT_0) {
      DWORD exit_code = 0;
      GetExitCodeProcess(pi.hProcess, &exit_code);
      code = static_cast<int>(exit_code);
    } else {
      TerminateProcess(pi.hProcess, 1);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  output->clear();
  char buffer[512];
  DWORD n = 0;
  while (ReadFile(out_read, buffer, sizeof buffer, &n, nullptr) && n > 0) output->append(buffer, n);
  CloseHandle(out_read);
  return code;
}

TEST(AskProgram, AnswersWithTheCodeOfTheKeyReadFromItsInput) {
  const struct {
    const char* input;
    int code;
  } cases[] = {
      {"y\r\n", 'y'},
      {"n", 'n'},
      {"N", 'n'},  // a capital stops the run as well
      {"j", 'j'},
      {"", 'n'},   // nobody answers: the run stops
  };
  for (const auto& c : cases) {
    std::string output;
    EXPECT_EQ(run_ask(c.input, &output), c.code) << "input \"" << c.input << "\"";
    EXPECT_EQ(output.rfind("Continue transfer with next file? (y/n) ", 0), 0u) << output;
  }
}

}  // namespace
}  // namespace zent
