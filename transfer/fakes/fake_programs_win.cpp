// The stand-in transfer programs: each reads its command line (and command file, script or job files) as the library writes them and does the transfer on the fake hosts.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "transfer/fakes/fake_common_win.h"
#include "transfer/fakes/fake_programs_win.h"

namespace zent::fakes {
namespace {

// An empty or short text is no error: compare takes only what is there, so "-" against "-f" is
// simply unequal.
bool starts_with(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// "HOST!REMOTE" -> host and remote; false without '!'.
bool split_host_remote(const std::string& word, std::string* host, std::string* remote) {
  // The first '!' splits, so any later one stays in the remote name. Without a '!' both outputs
  // keep their old values, which lets dos_copy try one word after the other.
  const std::size_t bang = word.find('!');
  if (bang == std::string::npos) return false;
  *host = word.substr(0, bang);
  *remote = word.substr(bang + 1);
  return true;
}

// The name part of a path, after its last ':' or '\'.
std::string name_part(const std::string& path) {
  // "C:\DATA\A.TXT" and "C:A.TXT" both give "A.TXT". A '/' does not separate, and a path that ends
  // in '\' gives an empty name.
  const std::size_t at = path.find_last_of(":\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// DOSXMV, NCOPY, DFT: CMD -<flags> <from> <to> <ident> [options]
int dos_copy(const char* program) {
  FakeRun run(program);
  run.log_invocation();
  // The delay or crash comes before the arguments are checked, so it also happens with a command
  // line that would be refused. The invocation is logged first and is thus in the log even when
  // the run crashes here.
  run.before_transfer();
  const std::vector<std::string> args = arguments();
  // The count is tested first because the later tests and the transfer index up to args[3]. The
  // flag word needs '-' and at least two more characters.
  if (args.size() < 5 || !starts_with(args[1], "-") || args[1].size() < 3) {
    run.log("refused", "usage: " + std::string(program) + " -<flags> <from> <to> <ident>");
    return static_cast<int>(run.finish(false));
  }
  // Only the last flag character counts: "-xo" overwrites, "-ox" does not.
  const bool overwrite = args[1].back() == 'o';
  std::string host, remote;
  bool ok = false;
  // The place of the HOST!REMOTE word gives the direction: as <to> it means send, as <from>
  // receive. <to> is tried first, so with a '!' in both words the run sends and args[2] is taken
  // whole as the local file.
  if (split_host_remote(args[3], &host, &remote)) {
    ok = run.transfer(true, args[2], host, remote, overwrite);
  } else if (split_host_remote(args[2], &host, &remote)) {
    ok = run.transfer(false, args[3], host, remote, overwrite);
  } else {
    run.log("refused", "no HOST!REMOTE word");
  }
  return static_cast<int>(run.finish(ok));
}

// RDAC put|get <local> <host> <remote> o|n <user> [pw] #
int rdac() {
  FakeRun run("RDAC");
  run.log_invocation();
  run.before_transfer();
  const std::vector<std::string> args = arguments();
  // Eight words are the form without a password (program, verb, local, host, remote, o|n, user,
  // #); a password makes nine. The closing "#" is therefore looked for at the end and not at a
  // fixed index.
  if (args.size() < 8 || (args[1] != "put" && args[1] != "get") || args.back() != "#" ||
      (args[5] != "o" && args[5] != "n")) {
    run.log("refused", "usage: RDAC put|get <local> <host> <remote> o|n <user> [pw] #");
    return static_cast<int>(run.finish(false));
  }
  const bool ok = run.transfer(args[1] == "put", args[2], args[3], args[4], args[5] == "o");
  return static_cast<int>(run.finish(ok));
}

// Moves no file and checks no argument: after the planned delay it reports success, unless the
// script sets another exit code.
int rdmain() {
  FakeRun run("RDMAIN");
  run.log_invocation();
  run.before_transfer();
  return static_cast<int>(run.finish(true));
}

// The session of one ftp run: connection, login, and whether any line was refused.
struct FtpSession {
  explicit FtpSession(const FakeRun& r) : run(r) {}
  // Held by reference, so the FakeRun must outlive the session; ftp() declares it first.
  const FakeRun& run;
  std::string host;
  bool logged_in = false;
  bool refused = false;

  // Only marks the session and logs the reason; the caller decides whether the script goes on. The
  // mark is never taken back, so one refused line makes the whole run end with 1.
  void refuse(const std::string& why) {
    run.log("refused", why);
    refused = true;
  }
  void put(const std::string& local, const std::string& remote) {
    if (host.empty() || !logged_in) return refuse("not logged in: put " + local);
    // An ftp put or get replaces an existing target, hence the fixed true for overwrite. A failed
    // transfer sets the mark directly instead of calling refuse(), as transfer() logs its own
    // "failed" line.
    if (!run.transfer(true, local, host, remote, true)) refused = true;
  }
  void get(const std::string& remote, const std::string& local) {
    if (host.empty() || !logged_in) return refuse("not logged in: get " + remote);
    if (!run.transfer(false, local, host, remote, true)) refused = true;
  }
};

// The commands of an ftp script; "take" scripts come logged in, "<" scripts open and log in.
void run_ftp_script(FtpSession& session, const std::string& script) {
  for (const std::string& line : split_lines(script)) {
    // Unlike other refused lines, a control character stops the script at once; the lines before
    // it have already been carried out. The cast keeps characters from 0x80 up from counting as
    // negative and thus as control characters.
    for (char c : line)
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return session.refuse("control character in script");
    const std::vector<std::string> w = split_words(line);
    if (w.empty()) continue;
    const std::string& command = w[0];
    if (command == "open") {
      if (w.size() != 2) {
        session.refuse("usage: open <host>");
      } else if (!session.host.empty()) {
        // A "take" script starts with its host set, so an "open" in it ends up here too unless a
        // "close" comes first.
        session.refuse("already connected to " + session.host + ", use close first: " + line);
      } else {
        // A host exists when a folder with its name, less any "!PORT", stands under
        // ZENT_FAKE_HOSTS. A plain file of that name does not count.
        const std::string dir = environment("ZENT_FAKE_HOSTS") + "\\" + host_name(w[1]);
        const DWORD attributes = GetFileAttributesW(wide(dir).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
          session.refuse("unknown host " + w[1]);
        } else {
          session.host = w[1];
          // A new connection starts without a login, so "put" and "get" are refused until a "user"
          // line follows.
          session.logged_in = false;
        }
      }
    } else if (command == "user") {
      if (session.host.empty()) {
        session.refuse("not connected: " + line);
      } else if (w.size() < 2) {
        session.refuse("usage: user <id> [password] [account]");
      } else {
        // Any ID is accepted, and neither password nor account is compared with anything.
        session.logged_in = true;
      }
    } else if (command == "close") {
      session.host.clear();
      session.logged_in = false;
    } else if (command == "put") {
      // Without a remote name the file keeps its local one: "put C:\DATA\A.TXT" stores "A.TXT".
      if (w.size() == 2) session.put(w[1], name_part(w[1]));
      else if (w.size() == 3) session.put(w[1], w[2]);
      else session.refuse("usage: put <local> [remote]");
    } else if (command == "get") {
      if (w.size() == 3) session.get(w[1], w[2]);
      else session.refuse("usage: get <remote> <local>");
    } else if (command == "bye" || command == "quit") {
      // Lines after this one are not read, so mistakes in them do not change the exit code.
      return;
    } else if (command == "ascii" || command == "binary" || command == "acct") {
      // These change nothing in the session; they are only checked for coming after the login.
      if (session.host.empty() || !session.logged_in) session.refuse("not logged in: " + line);
    } else {
      session.refuse("unknown command: " + line);
    }
  }
}

// FTP -u <user> <pw> <partner> take <script>  |  FTP < <script>
int ftp() {
  FakeRun run("FTP");
  run.log_invocation();
  run.before_transfer();
  const std::vector<std::string> args = arguments();
  FtpSession session(run);
  // The shell takes "< <script>" off the command line, so this form shows up as the program's name
  // alone.
  if (args.size() == 1) {
    const std::string script = read_stdin();
    run.log_file("<stdin>", script);
    run_ftp_script(session, script);
  } else if (args.size() == 7 && args[1] == "-u" && args[5] == "take") {
    std::string script;
    if (!read_bytes(args[6], &script)) {
      session.refuse("cannot read " + args[6]);
    } else {
      run.log_file(args[6], script);
      // The partner is not looked up here as "open" does it; a missing host folder shows only when
      // a transfer fails.
      session.host = args[4];
      session.logged_in = !args[2].empty();  // a user ID logs in; the password may be empty
      run_ftp_script(session, script);
    }
  } else {
    session.refuse("usage: FTP -u <user> <password> <partner> take <script> | FTP < <script>");
  }
  // Like ftp itself, a failed line does not end the script; it only shows in the exit code.
  return static_cast<int>(run.end(session.refused ? 1 : 0));
}

// The value of "-key value" lines of a command file.
struct CommandFile {
  std::vector<std::pair<std::string, std::string>> items;
  // The first line with the key wins. A missing key and a key without a value both give an empty
  // text; has() tells them apart.
  std::string value(const char* key) const {
    for (const auto& item : items)
      if (item.first == key) return item.second;
    return std::string();
  }
  bool has(const char* key) const {
    for (const auto& item : items)
      if (item.first == key) return true;
    return false;
  }
};

CommandFile parse_options(const std::string& bytes) {
  CommandFile file;
  for (const std::string& line : split_lines(bytes)) {
    if (line.empty()) continue;
    const std::size_t blank = line.find(' ');
    // Only the first blank splits, so values keep theirs: "-loc C:\MY DIR\A.TXT" gives "-loc" and
    // "C:\MY DIR\A.TXT". A line without a blank is a key with an empty value.
    file.items.emplace_back(line.substr(0, blank), blank == std::string::npos ? std::string() : line.substr(blank + 1));
  }
  return file;
}

// WFT.EXE -dfl <command file> [-user p | -passwd pw]
int wft() {
  FakeRun run("WFT");
  run.log_invocation();
  const std::vector<std::string> args = arguments();
  std::string bytes;
  // The order matters: args[2] is read only once the count shows that it exists. The file is read
  // before the planned delay or crash, so its lines are in the log either way.
  if (args.size() < 3 || args[1] != "-dfl" || !read_bytes(args[2], &bytes)) {
    run.log("refused", "usage: WFT.EXE -dfl <command file>");
    return static_cast<int>(run.finish(false));
  }
  run.log_file(args[2], bytes);
  run.before_transfer();
  const CommandFile file = parse_options(bytes);
  // "-adr" goes before "-hpar" as soon as it is present, even with an empty value.
  const std::string host = file.has("-adr") ? file.value("-adr") : file.value("-hpar");
  // Missing keys have a meaning here: without "-dir" the run sends, and without "-mode" it
  // overwrites.
  const bool ok = run.transfer(file.value("-dir") != "from", file.value("-loc"), host, file.value("-rem"),
                               file.value("-mode") != "n");
  return static_cast<int>(run.finish(ok));
}

// FTD put|get <local> <host> <remote> -s[o] [u=p | p=pw] -f<file> win=<window>,<message>
int ftd() {
  FakeRun run("FTD");
  run.log_invocation();
  const std::vector<std::string> args = arguments();
  std::string command_file, window_word;
  bool overwrite = false;
  // The options may stand in any order after the four fixed words; when one is repeated, the last
  // counts.
  for (std::size_t i = 5; i < args.size(); ++i) {
    if (starts_with(args[i], "-f")) command_file = args[i].substr(2);
    if (starts_with(args[i], "win=")) window_word = args[i].substr(4);
    if (args[i] == "-so") overwrite = true;
  }
  unsigned long window = 0, message = 0;
  // Both decimal numbers must be there: "win=1234,1025" gives 2 and passes, "win=1234" gives 1 and
  // is refused.
  const bool has_window = std::sscanf(window_word.c_str(), "%lu,%lu", &window, &message) == 2;
  std::string bytes;
  if (args.size() < 6 || (args[1] != "put" && args[1] != "get") || !has_window ||
      !read_bytes(command_file, &bytes)) {
    run.log("refused", "usage: FTD put|get <local> <host> <remote> -s[o] -f<file> win=<window>,<message>");
    return static_cast<int>(run.finish(false));
  }
  run.log_file(command_file, bytes);
  run.before_transfer();
  const bool ok = run.transfer(args[1] == "put", args[2], args[3], args[4], overwrite);
  // A scripted result other than 0 wins even after a good transfer. A scripted 0 is the same as
  // none, so it cannot hide a failure: that still posts 2.
  const std::uint32_t result = run.plan().result ? run.plan().result : ok ? 0u : 2u;
  HWND target = reinterpret_cast<HWND>(static_cast<UINT_PTR>(window));
  run.log("post", std::to_string(window) + " " + std::to_string(message) + " " + std::to_string(result));
  // The result travels as wParam. Posting does not wait for the window to handle it, so the
  // message can arrive while this process is still running. A refused command line returns earlier
  // and posts nothing.
  PostMessageW(target, static_cast<UINT>(message), result, 0);
  return static_cast<int>(run.finish(ok));
}

// LOGFT <job folder>: works the job files there in name order.
int logft() {
  FakeRun run("LOGFT");
  run.log_invocation();
  run.before_transfer();
  const std::vector<std::string> args = arguments();
  if (args.size() != 2) {
    run.log("refused", "usage: LOGFT <job folder>");
    return static_cast<int>(run.finish(false));
  }
  std::vector<std::string> jobs;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((args[1] + "\\~ft????.0").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    // FindFirstFileA has already delivered the first name, hence the test at the end of the loop.
    // The names come without their folder.
    do jobs.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
  }
  // The search promises no order; sorting puts "~ft0002.0" before "~ft0010.0".
  std::sort(jobs.begin(), jobs.end());
  // A folder without jobs counts as a failure.
  bool all = !jobs.empty();
  for (const std::string& name : jobs) {
    const std::string path = args[1] + "\\" + name;
    std::string bytes;
    if (!read_bytes(path, &bytes)) {
      // An unreadable job stays in the folder and fails the run, but the jobs after it are still
      // worked.
      all = false;
      continue;
    }
    run.log_file(path, bytes);
    const CommandFile job = parse_options(bytes);
    const std::vector<std::string> connect = split_words(job.value("-connect"));
    const std::vector<std::string> local_words = split_words(job.value("-local"));
    // "-rinet" names the host when present; otherwise it is the first word of "-connect".
    const std::string host = job.has("-rinet") ? job.value("-rinet") : connect.empty() ? "" : connect[0];
    const std::string local = local_words.empty() ? "" : local_words[0];
    if (!run.transfer(job.value("-trans") == "S", local, host, job.value("-remote"), job.value("-write") == "r"))
      all = false;
    // The job file goes whether its transfer worked or not, so the next run does not repeat it.
    DeleteFileA(path.c_str());
  }
  return static_cast<int>(run.finish(all));
}

// ~ASK.COM <question>: answers with the scripted key.
int ask() {
  FakeRun run("ASK");
  run.log_invocation();
  const std::vector<std::string> args = arguments();
  std::string question;
  for (std::size_t i = 1; i < args.size(); ++i) question += (i > 1 ? " " : "") + args[i];
  std::printf("%s %c\n", question.c_str(), run.plan().key);
  run.log("answer", std::string(1, run.plan().key));
  // The exit code is the key itself: 'y' gives 121. finish() and end() are not used, so a scripted
  // exit code has no effect here, nor has a planned delay or crash, as before_transfer() is not
  // called.
  const DWORD code = static_cast<unsigned char>(run.plan().key);
  run.log("exit", std::to_string(code));
  return static_cast<int>(code);
}

}  // namespace

// Names must match exactly, case included. An unknown one gives 255 before any FakeRun exists, so
// the log shows nothing of it.
int run_fake_program(const char* name) {
  if (std::strcmp(name, "DOSXMV") == 0 || std::strcmp(name, "NCOPY") == 0 || std::strcmp(name, "DFT") == 0)
    return dos_copy(name);
  if (std::strcmp(name, "RDAC") == 0) return rdac();
  if (std::strcmp(name, "RDMAIN") == 0) return rdmain();
  if (std::strcmp(name, "FTP") == 0) return ftp();
  if (std::strcmp(name, "WFT") == 0) return wft();
  if (std::strcmp(name, "FTD") == 0) return ftd();
  if (std::strcmp(name, "LOGFT") == 0) return logft();
  if (std::strcmp(name, "ASK") == 0) return ask();
  return 255;
}

}  // namespace zent::fakes
