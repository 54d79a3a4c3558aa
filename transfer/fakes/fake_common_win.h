// What every stand-in product shares: its environment, the common log, the script of its runs, the hosts and the copy of a transfer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zent::fakes {

// What the script says one run does.
struct RunPlan {
  bool fail = false;   // transfer nothing
  bool crash = false;  // end as a crashed program ends
  bool has_exit = false;
  DWORD exit_code = 0;
  std::uint32_t result = 0;  // FTD's posted result
  char key = 'y';            // ~ASK.COM's answer
  DWORD delay_ms = 0;
};

// One run of a stand-in: its number in the log, its plan, and the log lines it adds.
class FakeRun {
 public:
  // Counts the program's earlier runs in the log and logs the start of this one.
  explicit FakeRun(const char* program);

  const RunPlan& plan() const { return plan_; }
  int number() const { return number_; }

  void log(const char* key, const std::string& value) const;
  // The command line, current directory and arguments (split as the C runtime would).
  void log_invocation() const;
  // The lines of a file it read (ANSI), or of text it got on standard input.
  void log_file(const std::string& path, const std::string& bytes) const;

  // Copies the local file to the host (send) or back (receive); false (with a "failed" line)
  // when the host folder or the source is missing or the target exists while overwriting is off.
  bool transfer(bool send, const std::string& local, const std::string& host, const std::string& remote,
                bool overwrite) const;

  // Waits the planned delay; crashes when planned.
  void before_transfer() const;
  // Logs the end and gives the exit code: the script's, else 0 or 2 after a failure.
  DWORD finish(bool transferred) const;
  // The same with the program's own code instead of 0 or 2.
  DWORD end(DWORD own_code) const;

 private:
  std::string program_;
  int number_ = 0;
  RunPlan plan_;
};

std::string environment(const char* name);
std::string utf8(const std::wstring& text);
std::wstring wide(const std::string& ansi);
// The arguments of the command line, the program's name first.
std::vector<std::string> arguments();
// A file's bytes; false when it cannot be read.
bool read_bytes(const std::string& path, std::string* bytes);
// Standard input to its end.
std::string read_stdin();
// The lines of a text (CR LF or LF), the last one kept when it has no line end.
std::vector<std::string> split_lines(const std::string& bytes);
// "HOST!PORT" -> "HOST"
std::string host_name(const std::string& host);
// The words of a line split at blanks; a word in double quotes keeps its blanks (quotes removed).
std::vector<std::string> split_words(const std::string& line);

}  // namespace zent::fakes
