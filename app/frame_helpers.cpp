// Portable side of the frame's small helpers: text replacement, construct lines, the
// out-of-disk-space report and the search rules for the system's libraries and programs.
#include "app/frame_helpers.h"

#include <cstring>

#include "core/model/construct.h"
#include "core/platform/message_box.h"
#include "core/model/pool.h"
#include "core/platform/texts.h"

namespace zent {

namespace {

// Helps the frame with text replacement, the out-of-memory and disk space reports, and the choice
// of which library or program file to use. The two plan functions load or start nothing: they
// return candidates in the order to try, or a refusal when there is none, and look at the disk
// only through the caller's `exists` callback. Directories are joined to names without adding a
// separator, so they must already end with one. The installation directory and the memory report
// callback are kept here for the whole process.
char g_installation_directory[kMaxPath] = "";
OutOfMemoryReport g_out_of_memory_report = nullptr;

// The system's own libraries, by file name. The toolbar and import libraries are also
// named by texts 180 and 2199; they are the same files.
const char* const kOwnLibraries[] = {"ZENT-TB", "ZENT-FTL", "ZENT-IMP", "ZENT-PV"};

char upper_ascii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Reads n characters of both strings without looking for a terminator, so callers check the
// lengths first.
bool equal_nocase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
  return true;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

const char* base_name(const char* path) {
  const char* base = path;
  // A colon also ends the folder part, so "C:ZENT-TB.DLL" yields "ZENT-TB.DLL".
  for (const char* p = path; *p; ++p)
    if (is_separator(*p) || *p == ':') base = p + 1;
  return base;
}

bool empty(const char* text) { return !text || !*text; }

}  // namespace

std::uint16_t ctl3d_enabled = 0;
void* ctl3d_library = nullptr;

const char* installation_directory() { return g_installation_directory; }

int set_installation_directory(const char* directory) {
  if (!directory) directory = "";
  std::size_t n = std::strlen(directory);
  // The terminator needs the last byte. A directory that is too long leaves the previous one in
  // place.
  if (n >= kMaxPath) return 0;
  std::memcpy(g_installation_directory, directory, n + 1);
  return 1;
}

void set_out_of_memory_report(OutOfMemoryReport report) { g_out_of_memory_report = report; }

void note_out_of_memory() {
  // The state is set before the callback runs, and also when no callback is installed.
  set_out_of_memory();
  if (g_out_of_memory_report) g_out_of_memory_report();
}

int replace_all_occurrences(char* text, const char* search, const char* replacement,
                            std::size_t size) {
  if (!text || !search || !replacement || !*search || size == 0) return 0;
  const void* end = std::memchr(text, '\0', size);
  if (!end) return -1;  // not terminated inside its buffer
  const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - text);
  const std::size_t search_length = std::strlen(search);
  const std::size_t replacement_length = std::strlen(replacement);

  // Count first, so that a result that does not fit changes nothing: dropping the
  // occurrences that no longer fit would silently lose what they stood for.
  std::size_t count = 0;
  for (const char* p = std::strstr(text, search); p; p = std::strstr(p + search_length, search))
    ++count;
  if (count == 0) return 0;
  // Dividing the free room avoids an overflow in growth times count. Replacing "-" by "--" in
  // "a-b-c" grows by 1 twice: with size 8 the room is (8-1-5)/2 = 1 and it fits, with size 7 it is
  // 0 and the call returns -1.
  if (replacement_length > search_length &&
      (replacement_length - search_length) > (size - 1 - length) / count)
    return -1;

  // Every intermediate length lies between the old and the final one, so each step fits.
  std::size_t current_length = length;
  char* p = std::strstr(text, search);
  while (p) {
    char* tail = p + search_length;
    // The extra byte moves the terminator along with the tail. Source and target may overlap,
    // hence memmove.
    std::size_t tail_size = current_length - static_cast<std::size_t>(tail - text) + 1;
    std::memmove(p + replacement_length, tail, tail_size);
    std::memcpy(p, replacement, replacement_length);
    current_length = current_length - search_length + replacement_length;
    // The search resumes behind the inserted text, so a replacement that contains the search text,
    // such as "a" by "aa", is not replaced again and the loop ends.
    p = std::strstr(p + replacement_length, search);
  }
  return static_cast<int>(count);
}

std::uint16_t construct_line(const Construct* construct) { return construct ? construct->line : 0; }

int disk_space_argument(unsigned char drive, char out[4]) {
  out[0] = '\0';
  bool letter = (drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z');
  if (!letter) return 0;
  // Copies three characters and the terminator, then the letter takes the place of the first
  // blank: drive 'C' gives "C: ".
  std::memcpy(out, " : ", 4);
  out[0] = static_cast<char>(drive);
  return 1;
}

void report_out_of_disk_space(unsigned char drive) {
  char argument[4];
  if (!disk_space_argument(drive, argument)) return;
  message_box(IDS_OUT_OF_DISK_SPACE, BOX_SYSTEM_MODAL | BOX_ICON_EXCLAMATION, 0, argument);
}

int is_own_library(const char* name) {
  if (empty(name)) return 0;
  const char* base = base_name(name);
  std::size_t n = std::strlen(base);
  // Only a .DLL extension is dropped: "zent-tb.dll" shrinks from 11 to 7 characters and matches
  // "ZENT-TB", while another extension stays and prevents a match.
  if (n >= 4 && equal_nocase(base + n - 4, ".DLL", 4)) n -= 4;
  for (const char* own : kOwnLibraries)
    if (std::strlen(own) == n && equal_nocase(base, own, n)) return 1;
  return 0;
}

int is_qualified_path(const char* path) {
  if (empty(path)) return 0;
  if (is_separator(path[0]) && is_separator(path[1])) return 1;
  bool drive = (upper_ascii(path[0]) >= 'A' && upper_ascii(path[0]) <= 'Z') && path[1] == ':';
  // "C:NAME" depends on the drive's current folder and "\NAME" on the current drive, so neither
  // counts as qualified.
  return drive && is_separator(path[2]);
}

LibraryLoadPlan plan_library_load(const char* name, const char* directory,
                                  const char* install_directory, FileExists exists) {
  LibraryLoadPlan plan;
  if (empty(name)) {
    plan.refusal = LoadRefusal::no_name;
    return plan;
  }
  std::string bare = name;
  if (bare.size() >= kMaxPath) {
    plan.refusal = LoadRefusal::name_too_long;
    return plan;
  }
  // A given directory is binding: its path is the sole candidate, with no fallback to the
  // installation directory or the system's search.
  if (!empty(directory)) {
    std::string path = std::string(directory) + bare;
    if (path.size() >= kMaxPath)
      plan.refusal = LoadRefusal::name_too_long;
    else
      plan.candidates.push_back(path);
    return plan;
  }
  if (is_qualified_path(name)) {
    plan.candidates.push_back(bare);
    return plan;
  }
  const bool own = is_own_library(name);
  std::string installed = std::string(install_directory ? install_directory : "") + bare;
  const bool installed_fits = !empty(install_directory) && installed.size() < kMaxPath;
  // The installed copy goes first, so it is preferred to one that the bare name would find.
  if (installed_fits && exists && exists(installed.c_str())) plan.candidates.push_back(installed);
  // One of the system's own libraries never gets the bare name as a candidate, so a file of the
  // same name elsewhere on the search path is not loaded in its place.
  if (!own)
    plan.candidates.push_back(bare);
  else if (plan.candidates.empty())
    plan.refusal = installed_fits || empty(install_directory)
                       ? LoadRefusal::not_in_installation_directory
                       : LoadRefusal::name_too_long;
  return plan;
}

// Splits at the first blank outside a leading pair of quotes: "C:\My Tools\ED.EXE" in quotes
// followed by /x A.TXT gives the program without its quotes and the arguments "/x A.TXT".
void split_program_and_arguments(const char* command, std::string& program,
                                 std::string& arguments) {
  const std::string line = command ? command : "";
  std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) start = line.size();
  std::size_t end;
  if (start < line.size() && line[start] == '"') {
    const std::size_t close = line.find('"', start + 1);
    // Without a closing quote the rest of the line is the program and the arguments are empty.
    end = close == std::string::npos ? line.size() : close;
    program = line.substr(start + 1, end - start - 1);
    if (end < line.size()) ++end;
  } else {
    end = line.find_first_of(" \t", start);
    if (end == std::string::npos) end = line.size();
    program = line.substr(start, end - start);
  }
  const std::size_t rest = line.find_first_not_of(" \t", end);
  arguments = rest == std::string::npos ? std::string() : line.substr(rest);
}

int build_command_line(const char* program, const char* arguments, std::string& out) {
  out.clear();
  std::string line;
  const std::string path = program ? program : "";
  // Blanks would otherwise split the path when the line is parsed. A path that already starts with
  // a quote is left as it is.
  const bool quote = path.find_first_of(" \t") != std::string::npos && path[0] != '"';
  if (quote)
    line = "\"" + path + "\"";
  else
    line = path;
  if (!empty(arguments)) {
    line += ' ';
    line += arguments;
  }
  // `out` was cleared at the start, so a line that is too long leaves it empty rather than cut
  // off.
  if (line.size() > kMaxCommandLine) return 0;
  out = line;
  return 1;
}

ProgramStartPlan plan_program_start(const char* program, const char* arguments,
                                    const char* directory, const char* install_directory,
                                    FileExists exists) {
  ProgramStartPlan plan;
  if (empty(program)) {
    plan.refusal = StartRefusal::no_program;
    return plan;
  }
  const std::string text = program;
  if (text.size() >= kMaxPath) {
    plan.refusal = StartRefusal::name_too_long;
    return plan;
  }
  std::string line;
  if (!empty(directory)) {
    const std::string path = std::string(directory) + text;
    if (path.size() >= kMaxPath)
      plan.refusal = StartRefusal::name_too_long;
    else if (!build_command_line(path.c_str(), arguments, line))
      plan.refusal = StartRefusal::line_too_long;
    else
      plan.command_lines.push_back(line);
    return plan;
  }
  // A qualified path already names one file, so it goes straight to the last step.
  if (!empty(install_directory) && !is_qualified_path(program)) {
    const std::string installed = std::string(install_directory) + text;
    if (installed.size() < kMaxPath && exists && exists(installed.c_str())) {
      // The copy found here is the one meant; a line too long for it must not quietly
      // start another copy from the search path instead.
      if (!build_command_line(installed.c_str(), arguments, line)) {
        plan.refusal = StartRefusal::line_too_long;
        return plan;
      }
      plan.command_lines.push_back(line);
    }
  }
  // The name as given follows the installed copy as a fallback, or stands alone when none was
  // found.
  if (build_command_line(program, arguments, line))
    plan.command_lines.push_back(line);
  else if (plan.command_lines.empty())
    plan.refusal = StartRefusal::line_too_long;
  return plan;
}

}  // namespace zent
