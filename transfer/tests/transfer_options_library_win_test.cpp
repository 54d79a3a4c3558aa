// Tests of the built ZENT-FTL.DLL as the program meets it: loaded by name, version 17, every export under both spellings, options and lists through the exports, and the message for a refused list file.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "transfer/langres.h"
#include "transfer/langres_win.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_options_win.h"
#include "transfer/transfer_records.h"

namespace zent {
namespace {

// The cast through void* avoids compiler warnings about unrelated function types. Nothing checks
// that Proc matches the export, so a wrong signature or calling convention only shows at the call.
// A missing export gives null, which the tests check before calling.
template <typename Proc>
Proc proc(HMODULE module, const char* name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The library as the program loads it: by name, so from the folder of the running program.
struct Library {
  // Null when the load fails, so each test asserts it first. Function pointers taken from the
  // module must not be called after this object is destroyed, since that gives the library up.
  HMODULE module = LoadLibraryA("ZENT-FTL.DLL");
  ~Library() {
    if (module) FreeLibrary(module);
  }
};

// The process id keeps test programs that run at the same time apart. The blanks in the name also
// make the exports handle paths with spaces. GetTempPathA returns the directory with its final
// backslash, so none is added.
std::string temp_path(const char* name) {
  char dir[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + "zent ftl test " + std::to_string(GetCurrentProcessId()) + " " + name;
}

// A file that cannot be opened and an empty file both give an empty string. The end of the file is
// a successful read of zero bytes, which is why the loop tests n as well as the result.
std::string read_file(const std::string& path) {
  std::string bytes;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return bytes;
  char buf[4096];
  DWORD n = 0;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n) bytes.append(buf, n);
  CloseHandle(h);
  return bytes;
}

void write_file(const std::string& path, const std::string& bytes) {
  // CREATE_ALWAYS empties an existing file, so nothing of an earlier content remains. The bytes go
  // out unchanged, and callers must write their line ends as \r\n themselves.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(h);
}

using InitProc = HGLOBAL(WINAPI*)(HWND, const char*, const char*);
using LoadOptionsProc = HGLOBAL(WINAPI*)(HWND, HGLOBAL, const char*, const char*, WORD, HINSTANCE);
using SaveOptionsProc = WORD(WINAPI*)(HWND, HGLOBAL, const char*, const char*);
using CreateListProc = HGLOBAL(WINAPI*)(HGLOBAL, const TransferFileNode*, const char*);
using CreateNewProc = HGLOBAL(WINAPI*)(HGLOBAL, const char*, const char*);
using FreeListProc = HGLOBAL(WINAPI*)(HGLOBAL);
using StoreProc = WORD(WINAPI*)(HWND, HGLOBAL, const char*, const char*, const char*, const char*);
using LoadProc = HGLOBAL(WINAPI*)(HWND, const char*, const TransferContext*, const char*, char*,
                                  char*, WORD);

TEST(FileTransferLibrary, LoadsByNameAnswers17AndExportsBothSpellings) {
  Library library;
  ASSERT_NE(library.module, nullptr) << GetLastError();
  using VersionProc = int(WINAPI*)();
  auto version = proc<VersionProc>(library.module, "GetFtDllVersion");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version(), 17);

  // The second name is the other spelling of the same export. Null means that only the upper-case
  // name is looked up.
  const std::pair<const char*, const char*> names[] = {
      {"GETFTDLLVERSION", "GetFtDllVersion"},
      {"INIT_FILETRANSFER", "init_filetransfer"},
      {"PROCESS_LOAD_TRANSFER_OPTIONS", "process_load_transfer_options"},
      {"PROCESS_SAVE_TRANSFER_OPTIONS", "process_save_transfer_options"},
      {"CREATE_LIST_OF_TRANSFERS", "create_list_of_transfers"},
      {"CREATE_NEW_TRANSFER", "create_new_transfer"},
      {"FREE_LIST_OF_TRANSFERS", nullptr},
      {"STORE_TRANSFERLIST", nullptr},
      {"LOAD_TRANSFERLIST", nullptr},
      {"WEP", nullptr},
  };
  for (const auto& [upper, bound] : names) {
    SCOPED_TRACE(upper);
    FARPROC a = GetProcAddress(library.module, upper);
    EXPECT_NE(a, nullptr);
    if (bound) {
      // Equal addresses show that both spellings lead to one function and not to two that could
      // drift apart.
      EXPECT_EQ(GetProcAddress(library.module, bound), a) << bound;
    }
    // Names are exported undecorated only.
    EXPECT_EQ(GetProcAddress(library.module, (std::string("_") + upper).c_str()), nullptr);
    // On 32-bit Windows a WINAPI function is decorated with a leading underscore and an @ followed
    // by the byte count of its arguments. The two lookups try each of these parts on its own.
    EXPECT_EQ(GetProcAddress(library.module, (std::string(upper) + "@0").c_str()), nullptr);
  }
  // The lookup is case-sensitive: the program binds exactly these spellings.
  EXPECT_EQ(GetProcAddress(library.module, "getftdllversion"), nullptr);
}

TEST(FileTransferLibrary, OptionsLiveInAGlobalBlockTheCallerFrees) {
  Library library;
  ASSERT_NE(library.module, nullptr);
  auto init = proc<InitProc>(library.module, "init_filetransfer");
  auto load = proc<LoadOptionsProc>(library.module, "process_load_transfer_options");
  auto save = proc<SaveOptionsProc>(library.module, "process_save_transfer_options");
  ASSERT_TRUE(init && load && save);
  HGLOBAL options = init(nullptr, "zuzared", "ZENT-CPP.INI");
  ASSERT_NE(options, nullptr);
  // GlobalAlloc may round a block up, so its size is compared as a minimum.
  EXPECT_GE(GlobalSize(options), sizeof(TransferOptions));
  {
    auto* o = static_cast<TransferOptions*>(GlobalLock(options));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->text, 1);
    EXPECT_EQ(o->send, 1);
    EXPECT_EQ(o->overwrite, 1);
    EXPECT_EQ(o->compress, 1);
    GlobalUnlock(options);
  }
  const std::string ini = temp_path("SETTINGS.INI");
  // FtRemoteSuccessProcessing is the older key without a direction. It is there to show that
  // loading fills the newer fields from it and that saving replaces it.
  write_file(ini, "[Settings]\r\nFileTransfer=FTOS (CCOM)\r\nFtTransferAdmission=MEIER,4711\r\n"
                  "FtRemoteSuccessProcessing=notify\r\nFtFTOSWaitTime=3\r\n");
  // The address of this variable is passed in place of a library instance. The load only has to
  // store it, and the check on ctl3d_library compares the value.
  int ctl3d_marker = 0;
  EXPECT_EQ(load(nullptr, options, "Settings", ini.c_str(), 1, reinterpret_cast<HINSTANCE>(&ctl3d_marker)),
            options);
  {
    auto* o = static_cast<TransferOptions*>(GlobalLock(options));
    EXPECT_STREQ(o->transfer_system, "FTOS (CCOM)");
    EXPECT_STREQ(o->user_id, "MEIER");
    EXPECT_STREQ(o->account, "4711");
    EXPECT_STREQ(o->remote_success_receive, "notify");
    // The file gives the wait in seconds and the options hold milliseconds: 3 becomes 3000.
    EXPECT_EQ(o->ftos_wait_ms, 3000u);
    EXPECT_EQ(o->ctl3d_library, &ctl3d_marker);
    // Set after the load, so that the save below has a password in the block that it must leave
    // out of the file.
    std::strcpy(o->logon_password, "Secret-42");
    GlobalUnlock(options);
  }
  EXPECT_NE(save(nullptr, options, "Settings", ini.c_str()), 0);
  const std::string saved = read_file(ini);
  EXPECT_NE(saved.find("FtRemoteSuccessProcessingSend='notify'"), std::string::npos) << saved;
  // The equals sign belongs to the search: without it the text would also be found inside
  // FtRemoteSuccessProcessingSend.
  EXPECT_EQ(saved.find("FtRemoteSuccessProcessing="), std::string::npos) << saved;
  EXPECT_EQ(saved.find("Secret-42"), std::string::npos) << saved;
  // GlobalFree returns null on success. The block comes from the global heap, so the caller can
  // free it although the library allocated it.
  EXPECT_EQ(GlobalFree(options), nullptr);
  DeleteFileA(ini.c_str());
}

TEST(FileTransferLibrary, ListsAreMadeStoredAndLoadedThroughTheExports) {
  Library library;
  ASSERT_NE(library.module, nullptr);
  auto init = proc<InitProc>(library.module, "INIT_FILETRANSFER");
  auto create_list = proc<CreateListProc>(library.module, "create_list_of_transfers");
  auto create_new = proc<CreateNewProc>(library.module, "create_new_transfer");
  auto free_list = proc<FreeListProc>(library.module, "FREE_LIST_OF_TRANSFERS");
  auto store = proc<StoreProc>(library.module, "STORE_TRANSFERLIST");
  auto load = proc<LoadProc>(library.module, "LOAD_TRANSFERLIST");
  ASSERT_TRUE(init && create_list && create_new && free_list && store && load);
  // The window and both texts may be null; the options block is still made.
  HGLOBAL options = init(nullptr, nullptr, nullptr);

  // The program passes an empty chain and appends entries made one by one.
  TransferFileNode none{};
  // A zeroed node has include 0 and no successor, so there is nothing to list.
  EXPECT_EQ(create_list(options, &none, "C:\\SRC\\"), nullptr);
  HGLOBAL first = create_new(options, "C:\\SRC\\A.CPP", "A.CPP");
  HGLOBAL second = create_new(options, "C:\\SRC\\A.WDX", "A.WDX");
  ASSERT_TRUE(first && second);
  {
    auto* e = static_cast<TransferEntry*>(GlobalLock(first));
    // Linking by handle makes one list of the two entries. From here on a single free_list(first)
    // releases both, and second must not be freed separately.
    e->next = second;
    std::strcpy(e->logon_password, "pw of A");
    GlobalUnlock(first);
  }
  const std::string path = temp_path("A.FT");
  EXPECT_EQ(store(nullptr, first, path.c_str(), nullptr, "pre", "post"), 1);
  // The password must not stand in the file as readable text, yet the load below has to return it,
  // so it is stored in a changed form.
  EXPECT_EQ(read_file(path).find("pw of A"), std::string::npos);
  EXPECT_EQ(free_list(first), nullptr);

  char pre[129] = "", post[129] = "";
  // A single size is passed for both text buffers, so pre and post must have the same length.
  HGLOBAL back = load(nullptr, path.c_str(), nullptr, "Test", pre, post, sizeof pre);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(pre, "pre");
  EXPECT_STREQ(post, "post");
  {
    auto* e = static_cast<TransferEntry*>(GlobalLock(back));
    EXPECT_STREQ(e->local_file, "C:\\SRC\\A.CPP");
    EXPECT_STREQ(e->logon_password, "pw of A");
    // The next field holds a handle and not a pointer, so the second entry needs a lock of its
    // own.
    auto* n = static_cast<TransferEntry*>(GlobalLock(e->next));
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(n->remote_file, "A.WDX");
    EXPECT_EQ(n->next, nullptr);
    // Released before the first entry, because e->next is read through the lock on that entry.
    GlobalUnlock(e->next);
    GlobalUnlock(back);
  }
  EXPECT_EQ(free_list(back), nullptr);
  // A file that is not there gives no list and no message.
  EXPECT_EQ(load(nullptr, temp_path("MISSING.FT").c_str(), nullptr, "Test", pre, post, sizeof pre),
            nullptr);
  DeleteFileA(path.c_str());
  GlobalFree(options);
}

// The temporary files whose names the system made with the prefix FT.
int ft_temp_files() {
  char dir[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, dir);
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((std::string(dir) + "FT*.TMP").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  int n = 0;
  // FindFirstFileA has already delivered the first match, so it is counted before the next one is
  // asked for.
  do ++n;
  while (FindNextFileA(h, &found));
  FindClose(h);
  return n;
}

TEST(FileTransferLibrary, StartUpKeepsTheCommandFilesInTheTemporaryDirectory) {
  // Other programs may have such files in the same directory, so the test compares counts before
  // and after and does not expect zero.
  const int before = ft_temp_files();
  // The start-up code is called directly in this program, so the program's own module handle takes
  // the place of the library's.
  HINSTANCE self = GetModuleHandleA(nullptr);
  EXPECT_EQ(init_transfer_library(self), 1);
  EXPECT_EQ(transfer_library_instance(), self);
  EXPECT_EQ(language_library_instance(), self);
  // Registering the same text again returns the same number within a session, which allows this
  // comparison. Zero would mean failure on both sides, so it is ruled out separately.
  EXPECT_EQ(ft_app_term_message(), RegisterWindowMessageA("FtAppTermMsg"));
  EXPECT_NE(ft_app_term_message(), 0u);
  char dir[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, dir);
  // The stored paths are in upper case, so the expected directory is converted before the file
  // names are added.
  CharUpperA(dir);
  EXPECT_EQ(std::string(ft_bat_path()), std::string(dir) + "~FT.BAT");
  EXPECT_EQ(std::string(ft1_bat_path()), std::string(dir) + "~FT1.BAT");
  // The name the system made for the purpose is not left behind.
  EXPECT_EQ(ft_temp_files(), before);
  // These instances are state of the whole process. They are reset so that later tests do not
  // start with the ones set here.
  set_language_main_program(nullptr);
  set_language_library_instance(nullptr);
}

// Global because the callbacks are plain function pointers and can carry no state. Restores are
// recorded with id 0, so sets and restores appear in one sequence whose order can be checked.
std::vector<std::pair<std::uint32_t, int>> g_help_calls;
void record_set(std::uint32_t id, std::uint16_t flags) { g_help_calls.push_back({id, flags}); }
void record_restore(std::uint16_t flags) { g_help_calls.push_back({0, flags}); }

TEST(FileTransferLibrary, ARefusedListFileIsReportedWithItsNameAndHelpContext) {
  Library library;
  ASSERT_NE(library.module, nullptr);
  auto load = proc<LoadProc>(library.module, "LOAD_TRANSFERLIST");
  ASSERT_NE(load, nullptr);
  const std::string path = temp_path("NOT A LIST.FT");
  write_file(path, "this is no list");
  g_help_calls.clear();
  TransferContext context;
  context.set_help_context = record_set;
  context.restore_help_context = record_restore;

  // A helper answers the box as a user would, after reading it.
  const char* caption = "Refused list test";
  // Set by the test thread and read by the helper, hence atomic. The two strings need no lock
  // because the test thread reads them only after join().
  std::atomic<bool> done{false};
  std::string said;
  // Taken before the helper starts, since it must search the windows of the thread that shows the
  // box and not its own.
  const DWORD thread = GetCurrentThreadId();
  std::string box_caption;
  // The load does not return while its message box is open, so the box has to be answered from a
  // second thread.
  std::thread answer([&] {
    // Up to 400 rounds of 50 ms give the box about 20 seconds to appear.
    for (int i = 0; i < 400 && !done; ++i) {
      HWND box = nullptr;
      EnumThreadWindows(
          thread,
          [](HWND w, LPARAM found) {
            char name[32] = "";
            GetClassNameA(w, name, sizeof name);
            // #32770 is the window class of dialogs and message boxes. TRUE goes on to the next
            // window; a box that is not yet visible is passed over and found in a later round.
            if (std::strcmp(name, "#32770") != 0 || !IsWindowVisible(w)) return TRUE;
            *reinterpret_cast<HWND*>(found) = w;
            return FALSE;
          },
          reinterpret_cast<LPARAM>(&box));
      if (box) {
        char title[128] = "";
        GetWindowTextA(box, title, sizeof title);
        box_caption = title;
        // The icon of a message box may be a Static control as well as its text, so the texts of
        // all of them are joined.
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
          char name[32] = "", text[1024] = "";
          GetClassNameA(c, name, sizeof name);
          if (lstrcmpiA(name, "Static") != 0) continue;
          GetWindowTextA(c, text, sizeof text);
          said += text;
        }
        // Posted and not sent, so the helper does not wait for the box to handle it. IDOK has the
        // effect of pressing OK, which lets the load return.
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return;
      }
      Sleep(50);
    }
  });
  char pre[129] = "", post[129] = "";
  HGLOBAL list = load(nullptr, path.c_str(), &context, caption, pre, post, sizeof pre);
  // Ends the helper's search if no box came up. The join must follow in any case, because
  // destroying a joinable std::thread ends the program.
  done = true;
  answer.join();
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(box_caption, caption);
  EXPECT_NE(said.find("NOT A LIST.FT"), std::string::npos) << said;
  // This test program's LanguageResource asks for German (49).
  EXPECT_NE(said.find("kein FT-Format"), std::string::npos) << said;
  // Two contexts are set and then two restored. The restores come in the order of the sets, first
  // 6 and then 1, and not in reverse.
  const std::vector<std::pair<std::uint32_t, int>> want = {{10408, 6}, {10104, 1}, {0, 6}, {0, 1}};
  EXPECT_EQ(g_help_calls, want);
  DeleteFileA(path.c_str());
}

}  // namespace
}  // namespace zent
