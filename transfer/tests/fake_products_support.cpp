// The set-up of transfer runs with the stand-in products under Wine: private hosts, log and script, the fakes on PATH, the job library in WIN.INI and a copy of the library beside the answering ~ASK.COM.
#ifdef _WIN32

#include "transfer/tests/fake_products_support.h"

#include "render/tests/dialog_test_driver_win.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace zent::fakes {
namespace {

constexpr const char* kJobSection = "TORVAN-WIN 481x";
constexpr const char* kJobKey = "Zentavir";

std::string program_folder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.find_last_of('\\'));
}

std::string environment_value(const char* name, bool* present) {
  char value[32768];
  // If the buffer is too small the call returns the size needed, so a result of 32768 or more
  // means no value was stored. An empty variable counts as not present.
  const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  *present = n > 0 && n < sizeof value;
  return *present ? std::string(value, n) : std::string();
}

void remove_tree(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = found.cFileName;
      // These entries must be skipped, or the deletion would go round in circles or climb into the
      // parent folder.
      if (name == "." || name == "..") continue;
      const std::string path = folder + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        remove_tree(path);
      } else {
        // DeleteFile fails on a read-only file, so the attributes are reset first.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &found));
    // The search is closed before the folder is removed, because an open search handle can keep it
    // in use.
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

// A line is a program, a run number and a key, each ended by one blank, then the value with its
// own blanks kept. "ftp 2 arg a b" gives program "ftp", run 2, key "arg" and value "a b". Missing
// parts stay empty, and a missing number becomes 0.
LogItem parse_item(const std::string& line) {
  LogItem item;
  std::size_t at = 0;
  std::string parts[3];
  for (int i = 0; i < 3; ++i) {
    const std::size_t blank = line.find(' ', at);
    parts[i] = line.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
    // Without a further blank, the position moves to the line's end, where substr is still valid
    // and returns "".
    at = blank == std::string::npos ? line.size() : blank + 1;
  }
  item.program = parts[0];
  item.run = std::atoi(parts[1].c_str());
  item.key = parts[2];
  item.value = line.substr(at);
  return item;
}

}  // namespace

std::string read_file(const std::string& path) {
  std::string bytes;
  // The sharing flags allow reading the log while a program still has it open for writing. A file
  // that cannot be opened reads as empty.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

// An existing file is replaced. Failure is silent, so a test notices it only by its effects.
void write_file(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

bool file_exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The result holds bare names without the folder, in the order the file system gives them;
// subfolders are left out.
std::vector<std::string> files_in(const std::string& folder, const char* pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\" + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

std::string short_path(const std::string& path) {
  char out[MAX_PATH] = "";
  // The path must exist to have a short form. A result of MAX_PATH or more is the size needed, not
  // a length, so the given path is returned then too.
  const DWORD n = GetShortPathNameA(path.c_str(), out, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::string(out, n) : path;
}

std::string temp_folder() {
  char path[MAX_PATH] = "";
  GetTempPathA(MAX_PATH, path);
  std::string folder = path;
  // GetTempPath ends its result with a backslash, while callers here add their own.
  if (!folder.empty() && folder.back() == '\\') folder.pop_back();
  return folder;
}

FakeProducts::FakeProducts(bool blank_in_folder) {
  static std::atomic<int> serial{0};
  // The process id separates test programs running side by side, and the serial separates objects
  // within one: process 1234 first gets "zent-fakes-1234-1". The other form has blanks in the
  // name, for testing paths that need quotes.
  folder_ = temp_folder() + (blank_in_folder ? "\\zent fakes " : "\\zent-fakes-") +
            std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
  // Process ids are reused, so a folder left by an earlier run may be in the way.
  remove_tree(folder_);
  CreateDirectoryA(folder_.c_str(), nullptr);
  hosts_ = folder_ + "\\hosts";
  CreateDirectoryA(hosts_.c_str(), nullptr);
  CreateDirectoryA(local_folder().c_str(), nullptr);
  log_ = folder_ + "\\fake.log";
  script_ = folder_ + "\\script.txt";
  fakes_ = program_folder() + "\\fakes";

  const std::string library_folder = folder_ + "\\library";
  CreateDirectoryA(library_folder.c_str(), nullptr);
  library_copy_ = library_folder + "\\ZENT-FTL.DLL";
  CopyFileA((program_folder() + "\\ZENT-FTL.DLL").c_str(), library_copy_.c_str(), FALSE);
  // The program lies in the same folder as the library copy, so the library under test finds this
  // one beside itself.
  CopyFileA((fakes_ + "\\~ASK.COM").c_str(), (library_folder + "\\~ASK.COM").c_str(), FALSE);

  saved_path_ = environment_value("PATH", &had_path_);
  // The fakes folder comes first, so its programs win over others of the same name further along
  // PATH.
  SetEnvironmentVariableA("PATH", (fakes_ + (had_path_ ? ";" + saved_path_ : std::string())).c_str());
  SetEnvironmentVariableA("ZENT_FAKE_HOSTS", hosts_.c_str());
  SetEnvironmentVariableA("ZENT_FAKE_LOG", log_.c_str());
  SetEnvironmentVariableA("ZENT_FAKE_SCRIPT", script_.c_str());

  char value[MAX_PATH] = "";
  // The default "\x01" tells a missing entry from an empty one. The destructor then either deletes
  // the entry or writes the old text back.
  GetProfileStringA(kJobSection, kJobKey, "\x01", value, sizeof value);
  had_job_library_ = std::strcmp(value, "\x01") != 0;
  saved_job_library_ = had_job_library_ ? value : "";
  name_job_library(job_library_path().c_str());
}

FakeProducts::~FakeProducts() {
  // A loaded DLL cannot be deleted, so it is released before the folder is removed. Pointers from
  // library_entry are invalid from here on.
  if (library_) FreeLibrary(library_);
  // A null value deletes the variable.
  SetEnvironmentVariableA("PATH", had_path_ ? saved_path_.c_str() : nullptr);
  SetEnvironmentVariableA("ZENT_FAKE_HOSTS", nullptr);
  SetEnvironmentVariableA("ZENT_FAKE_LOG", nullptr);
  SetEnvironmentVariableA("ZENT_FAKE_SCRIPT", nullptr);
  WriteProfileStringA(kJobSection, kJobKey, had_job_library_ ? saved_job_library_.c_str() : nullptr);
  remove_tree(folder_);
}

std::string FakeProducts::host_folder(const std::string& host) const {
  // The folder is created on first use; for a later call the creation fails harmlessly.
  const std::string folder = hosts_ + "\\" + host;
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder;
}

std::string FakeProducts::local_folder() const { return folder_ + "\\local"; }

void FakeProducts::set_script(const std::string& text) { write_file(script_, text); }

void FakeProducts::name_job_library(const char* name) { WriteProfileStringA(kJobSection, kJobKey, name); }

std::string FakeProducts::job_library_path() const { return fakes_ + "\\ZENTCS.DLL"; }

HMODULE FakeProducts::library() {
  // The copy is loaded on first use and kept for the object's life. After a failed load the next
  // call tries again.
  if (!library_) library_ = LoadLibraryA(library_copy_.c_str());
  return library_;
}

FARPROC FakeProducts::library_entry(const char* name) {
  HMODULE module = library();
  return module ? GetProcAddress(module, name) : nullptr;
}

std::string FakeProducts::log_text() const { return read_file(log_); }

std::vector<LogItem> FakeProducts::log() const {
  std::vector<LogItem> items;
  const std::string bytes = read_file(log_);
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    // The text is split at '\n', so the '\r' of a Windows line end must be removed or it would end
    // up in the value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) items.push_back(parse_item(line));
    // A last line without a line end has been taken already.
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return items;
}

std::vector<LogItem> FakeProducts::run_items(const std::string& program, int run) const {
  std::vector<LogItem> items;
  for (const LogItem& item : log())
    if (item.program == program && item.run == run) items.push_back(item);
  return items;
}

int FakeProducts::runs(const std::string& program) const {
  int n = 0;
  for (const LogItem& item : log())
    if (item.program == program && item.key == "start") ++n;
  return n;
}

bool FakeProducts::logged(const std::string& program, int run, const std::string& key,
                          const std::string& value) const {
  for (const LogItem& item : run_items(program, run))
    if (item.key == key && item.value == value) return true;
  return false;
}

// All runs of the program count, including those that ended before the call, so `count` is a total
// since the log began. The log is read at least once, even with a timeout of 0.
bool FakeProducts::wait_for_exits(const std::string& program, int count, DWORD timeout_ms) const {
  const DWORD start = GetTickCount();
  for (;;) {
    int exits = 0;
    for (const LogItem& item : log())
      if (item.program == program && item.key == "exit") ++exits;
    if (exits >= count) return true;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
    // 32 ms.
    if (GetTickCount() - start > timeout_ms) return false;
    Sleep(50);
  }
}

int FakeProducts::run_fake(const std::string& command_line, const std::string& stdin_text, DWORD timeout_ms) const {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return -1;
  // The child must not inherit the writing end. It would hold its own input open and never see the
  // end of it.
  SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = read_end;
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // The first word names a program in the fakes folder and is quoted with its full path; the rest
  // follows with its leading blank. "~ASK.COM a b" becomes the quoted path followed by " a b", so
  // the program's name itself cannot contain a blank.
  std::string line = "\"" + fakes_ + "\\" + command_line.substr(0, command_line.find(' ')) + "\"" +
                     (command_line.find(' ') == std::string::npos ? "" : command_line.substr(command_line.find(' ')));
  const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      local_folder().c_str(), &startup, &process);
  // The child has its own copy of the reading end. With this one closed, a write fails once the
  // child has ended, instead of waiting for a reader.
  CloseHandle(read_end);
  if (started) {
    DWORD written = 0;
    if (!stdin_text.empty()) WriteFile(write_end, stdin_text.data(), static_cast<DWORD>(stdin_text.size()), &written, nullptr);
  }
  // Closing the last writing end gives the child its end of input.
  CloseHandle(write_end);
  if (!started) return -1;
  DWORD code = static_cast<DWORD>(-1);
  if (WaitForSingleObject(process.hProcess, timeout_ms) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &code);
  } else {
    // A program that exceeds the time is ended and reported as -1, the same result as a failed
    // start.
    TerminateProcess(process.hProcess, 1);
    code = static_cast<DWORD>(-1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

// --- Message boxes ----------------------------------------------------------------------------

namespace {

// A visible dialog of the thread.
BOOL CALLBACK find_thread_box(HWND window, LPARAM data) {
  char cls[32] = "";
  GetClassNameA(window, cls, sizeof cls);
  // "#32770" is the system's class for dialogs, message boxes included. FALSE stops the search at
  // the first match.
  if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(data) = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

// The helper starts during construction, so whatever work() uses must be declared before helper_,
// since members are initialized in declaration order. The thread id is taken here, on the creating
// thread, and boxes of other threads are not seen.
BoxAnswers::BoxAnswers(std::vector<int> answers, const char* screenshot)
    : answers_(std::move(answers)),
      screenshot_(screenshot ? screenshot : ""),
      thread_id_(GetCurrentThreadId()),
      helper_([this] { work(); }) {}

BoxAnswers::~BoxAnswers() {
  // The helper looks at the flag between boxes only, so the join can take as long as the box in
  // hand.
  stop_ = true;
  helper_.join();
}

std::vector<SeenBox> BoxAnswers::seen() const {
  // The helper may be adding a box at this moment, so the list is copied under the lock.
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

std::vector<std::string> BoxAnswers::texts() const {
  std::vector<std::string> out;
  for (const SeenBox& box : seen()) out.push_back(box.text);
  return out;
}

void BoxAnswers::work() {
  while (!stop_) {
    HWND box = nullptr;
    EnumThreadWindows(thread_id_, find_thread_box, reinterpret_cast<LPARAM>(&box));
    if (!box) {
      Sleep(30);
      continue;
    }
    char text[1024] = "";
    // 0xFFFF is the control number of a message box's text.
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    // The title is read without a message: the box's thread may be between two messages.
    wchar_t wide_title[256] = L"";
    InternalGetWindowText(box, wide_title, 256);
    char title[256] = "";
    WideCharToMultiByte(CP_ACP, 0, wide_title, -1, title, sizeof title, nullptr, nullptr);
    if (!screenshot_.empty()) {
      Sleep(300);  // drawn
      saved_ = dialog_test::save_dialog_screenshot(box, screenshot_.c_str());
      // Emptying the name limits the picture to the first box.
      screenshot_.clear();
    }
    int answer = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The number of boxes seen so far is the index of the next answer. When the answers run out,
      // a box with a No button gets No and any other gets OK.
      answer = seen_.size() < answers_.size() ? answers_[seen_.size()] : GetDlgItem(box, IDNO) ? IDNO : IDOK;
      // The box is recorded before it is answered, so seen() includes it by the time the message
      // box call returns.
      seen_.push_back({text, answer, title});
    }
    HWND button = GetDlgItem(box, answer);
    // The click is posted and not sent, so the helper does not wait inside the box's own handling.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    // Waiting up to 5 seconds (250 times 20 ms) for the box to vanish keeps the next round from
    // finding it again and using up a second answer.
    for (int i = 0; i < 250 && IsWindow(box); ++i) Sleep(20);
  }
}

}  // namespace zent::fakes

#endif  // _WIN32
