// The shared side of the stand-in products: environment, log records under a mutex, the script, arguments and the host copy.
#include "transfer/fakes/fake_common_win.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zent::fakes {
namespace {

// Holds the log's mutex, so that the lines of one item and the run count stay whole while
// several stand-ins run at once.
class LogLock {
 public:
  // The mutex is created unowned and then waited for, so the first process and later ones take it
  // in the same way. The fixed name is what makes separate processes in a session share it.
  LogLock() : mutex_(CreateMutexA(nullptr, FALSE, "Local\\ZentFakeProductsLog")) {
    if (mutex_) WaitForSingleObject(mutex_, 10000);
  }
  ~LogLock() {
    if (mutex_) {
      ReleaseMutex(mutex_);
      CloseHandle(mutex_);
    }
  }
  // A copy would release and close the same handle a second time.
  LogLock(const LogLock&) = delete;
  LogLock& operator=(const LogLock&) = delete;

 private:
  HANDLE mutex_;
};

// Takes no lock itself; callers hold a LogLock. Without ZENT_FAKE_LOG nothing is logged.
void append_log(const std::string& text) {
  const std::string path = environment("ZENT_FAKE_LOG");
  if (path.empty()) return;
  // Append access alone puts each write at the end of the file, wherever other processes have
  // moved that end.
  HANDLE file = CreateFileW(wide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// The caller must hold the LogLock until its own start line is written. Without a readable log the
// count is 0, so every run is then number 1.
int count_starts(const std::string& program) {
  std::string bytes;
  if (!read_bytes(environment("ZENT_FAKE_LOG"), &bytes)) return 0;
  int starts = 0;
  for (const std::string& line : split_lines(bytes)) {
    // Cuts off the first three fields at single blanks and ignores the rest: "FT 2 start 51234"
    // gives "FT", "2" and "start". A program name with a blank in it would shift the fields and
    // not be counted.
    const std::vector<std::string> parts = [&] {
      std::vector<std::string> p;
      std::size_t at = 0;
      for (int i = 0; i < 3; ++i) {
        const std::size_t blank = line.find(' ', at);
        p.push_back(line.substr(at, blank == std::string::npos ? std::string::npos : blank - at));
        if (blank == std::string::npos) return p;
        at = blank + 1;
      }
      return p;
    }();
    if (parts.size() >= 3 && parts[0] == program && parts[2] == "start") ++starts;
  }
  return starts;
}

// Base 0 accepts C notation: "0x10" is 16 and "010" is 8. The whole text must be a number, so "5s"
// is refused.
bool parse_number(const std::string& text, unsigned long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtoul(text.c_str(), &end, 0);
  return end && *end == '\0';
}

// The first script line for this program and run, parsed into a plan.
RunPlan read_plan(const std::string& program, int number) {
  RunPlan plan;
  std::string bytes;
  // With no script the default plan stands.
  if (!read_bytes(environment("ZENT_FAKE_SCRIPT"), &bytes)) return plan;
  for (std::string line : split_lines(bytes)) {
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    const std::vector<std::string> words = split_words(line);
    // The program name is compared without regard to case here, whereas count_starts compares it
    // exactly.
    if (words.size() < 2 || _stricmp(words[0].c_str(), program.c_str()) != 0) continue;
    unsigned long run = 0;
    // A "*" matches every run. The line "ft 2 exit=3 delay=500" applies only to the second run of
    // ft, delays it by 500 ms and makes it end with 3.
    if (words[1] != "*" && !(parse_number(words[1], &run) && run == static_cast<unsigned long>(number))) continue;
    for (std::size_t i = 2; i < words.size(); ++i) {
      const std::string& w = words[i];
      const std::size_t eq = w.find('=');
      const std::string name = w.substr(0, eq);
      const std::string value = eq == std::string::npos ? std::string() : w.substr(eq + 1);
      unsigned long n = 0;
      // Unknown words, and words whose number cannot be parsed, match no branch and are skipped
      // without a message.
      if (name == "fail") {
        plan.fail = true;
      } else if (name == "crash") {
        plan.crash = true;
      } else if (name == "exit" && parse_number(value, &n)) {
        plan.has_exit = true;
        plan.exit_code = static_cast<DWORD>(n);
      } else if (name == "result" && parse_number(value, &n)) {
        plan.result = static_cast<std::uint32_t>(n);
      } else if (name == "key" && !value.empty()) {
        plan.key = value[0];
      } else if (name == "delay" && parse_number(value, &n)) {
        plan.delay_ms = static_cast<DWORD>(n);
      }
    }
    // The first matching line wins and lines are not merged, so a line for one run must stand
    // above a "*" line for the same program.
    return plan;
  }
  return plan;
}

// Goes by way of UTF-16, since Windows has no direct conversion. It is used for log values held in
// the ANSI code page, so that they reach the log as UTF-8.
std::string ansi_to_utf8(const std::string& bytes) {
  if (bytes.empty()) return bytes;
  const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
  return utf8(w);
}

}  // namespace

std::string environment(const char* name) {
  char value[32768];
  const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  // For a value too long for the buffer, the call returns the size needed, which is not below
  // sizeof value. Such a value, an empty one and a missing one all come back as an empty string.
  return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

std::string utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  // The first call only measures. As the length is passed explicitly, no terminating zero is
  // counted or written.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring wide(const std::string& ansi) {
  if (ansi.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), w.data(), n);
  return w;
}

// The first element is the program itself. The arguments are turned into the ANSI code page, so
// characters outside it are replaced; log_invocation logs the wide command line as well, which
// keeps them.
std::vector<std::string> arguments() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!list) return args;
  for (int i = 0; i < count; ++i) {
    const std::wstring w = list[i];
    const int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string a(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), a.data(), n, nullptr, nullptr);
    args.push_back(a);
  }
  // The list and its strings are one block, freed by this single call.
  LocalFree(list);
  return args;
}

bool read_bytes(const std::string& path, std::string* bytes) {
  if (path.empty()) return false;
  HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bytes->clear();
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes->append(buffer, got);
  CloseHandle(file);
  return true;
}

std::string read_stdin() {
  std::string bytes;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  char buffer[4096];
  DWORD got = 0;
  // The loop ends at the end of a file and also when ReadFile fails, as it does once the writing
  // end of a pipe is closed.
  while (in && in != INVALID_HANDLE_VALUE && ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0)
    bytes.append(buffer, got);
  return bytes;
}

// Accepts both line ends: "a\r\n\nb" gives "a", "" and "b". A line end at the very end of the text
// adds no empty line.
std::vector<std::string> split_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

// Keeps what stands before the first "!", as in "HOSTA!X" to "HOSTA"; without a "!" the whole name
// stays.
std::string host_name(const std::string& host) { return host.substr(0, host.find('!')); }

// Quotes are dropped but hold blanks together, even inside a word: key="a b" becomes the one word
// key=a b. An unclosed quote runs to the end of the line, and "" gives an empty word.
std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string word;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '"') {
        quoted = !quoted;
      } else {
        word += line[i];
      }
      ++i;
    }
    words.push_back(word);
  }
  return words;
}

// Counting and writing the start line happen under one lock; otherwise two programs starting
// together could take the same number. The plan is looked up by that number, so it comes last.
FakeRun::FakeRun(const char* program) : program_(program) {
  {
    LogLock lock;
    number_ = count_starts(program_) + 1;
    append_log(program_ + " " + std::to_string(number_) + " start " + std::to_string(GetTickCount()) + "\r\n");
  }
  plan_ = read_plan(program_, number_);
}

// The lock covers a single record, so records of parallel runs may alternate. The program and run
// number at the start of each line tell them apart.
void FakeRun::log(const char* key, const std::string& value) const {
  LogLock lock;
  append_log(program_ + " " + std::to_string(number_) + " " + key + " " + value + "\r\n");
}

void FakeRun::log_invocation() const {
  log("cmdline", utf8(GetCommandLineW()));
  wchar_t dir[MAX_PATH] = L"";
  GetCurrentDirectoryW(MAX_PATH, dir);
  log("cwd", utf8(dir));
  const std::vector<std::string> args = arguments();
  for (std::size_t i = 1; i < args.size(); ++i) log("arg", std::to_string(i) + " " + ansi_to_utf8(args[i]));
}

void FakeRun::log_file(const std::string& path, const std::string& bytes) const {
  log("file", ansi_to_utf8(path));
  for (const std::string& line : split_lines(bytes)) log("line", ansi_to_utf8(line));
}

// A host is a directory under ZENT_FAKE_HOSTS: sending to "HOSTA!X" with the remote name "A.SRC"
// writes HOSTA\A.SRC there. The first check that fails is logged with its reason and ends the
// transfer before anything is copied.
bool FakeRun::transfer(bool send, const std::string& local, const std::string& host, const std::string& remote,
                       bool overwrite) const {
  const std::string root = environment("ZENT_FAKE_HOSTS");
  const std::string host_dir = root + "\\" + host_name(host);
  const std::string remote_path = host_dir + "\\" + remote;
  const std::string from = send ? local : remote_path;
  const std::string to = send ? remote_path : local;
  const std::string what = send ? local + " -> " + host_name(host) + "\\" + remote
                                : host_name(host) + "\\" + remote + " -> " + local;
  auto failed = [&](const char* why) {
    log("failed", std::string(why) + ": " + ansi_to_utf8(what));
    return false;
  };
  if (plan_.fail) return failed("scripted failure");
  const DWORD host_attributes = GetFileAttributesW(wide(host_dir).c_str());
  // An empty root needs its own test, because host_dir would then be a path from the root of the
  // current drive.
  if (root.empty() || host.empty() || host_attributes == INVALID_FILE_ATTRIBUTES ||
      !(host_attributes & FILE_ATTRIBUTE_DIRECTORY))
    return failed("unknown host");
  if (remote.empty() || local.empty()) return failed("no file name");
  if (GetFileAttributesW(wide(from).c_str()) == INVALID_FILE_ATTRIBUTES) return failed("no source");
  if (!overwrite && GetFileAttributesW(wide(to).c_str()) != INVALID_FILE_ATTRIBUTES) return failed("target exists");
  // FALSE lets the copy replace an existing target; the check above has already refused that case
  // when overwrite is off.
  if (!CopyFileW(wide(from).c_str(), wide(to).c_str(), FALSE)) return failed("copy failed");
  log(send ? "send" : "receive", ansi_to_utf8(what));
  return true;
}

// The delay comes first, so a run can be scripted to wait and then crash. The exit record must be
// written here, since a terminated process never gets to end(); it reads 3221225477, the code in
// decimal.
void FakeRun::before_transfer() const {
  if (plan_.delay_ms) Sleep(plan_.delay_ms);
  if (plan_.crash) {
    log("exit", std::to_string(0xC0000005ul));
    // The code an access violation ends a program with, without the system's crash report.
    TerminateProcess(GetCurrentProcess(), 0xC0000005u);
  }
}

DWORD FakeRun::finish(bool transferred) const { return end(transferred ? 0 : 2); }

// A scripted exit code replaces the program's own even after a successful transfer: with exit=5
// the run copies the file and still reports 5. The code is only logged and returned, so the caller
// must end the program with it.
DWORD FakeRun::end(DWORD own_code) const {
  const DWORD code = plan_.has_exit ? plan_.exit_code : own_code;
  log("exit", std::to_string(code));
  return code;
}

}  // namespace zent::fakes
