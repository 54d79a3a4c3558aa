// Small helpers of the frame that other modules share: text replacement, the line of a
// construct, the out-of-disk-space report, and the portable rules behind loading
// libraries and starting programs (the system side is app/frame_helpers_win.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zent {

struct Construct;

// --- Process-wide state that start-up fills -----------------------------------------------

// The installation directory, with its trailing backslash (empty until start-up sets it).
// Libraries and programs of the system are looked for here first.
const char* installation_directory();
// Copies `directory` (null = empty); a text of 260 characters or more is refused and the
// previous directory kept. Returns 1 when stored.
int set_installation_directory(const char* directory);

// The 3-D controls library as start-up loaded it (null = none) and whether it is enabled.
extern std::uint16_t ctl3d_enabled;
extern void* ctl3d_library;

// Called after a library or program could not be loaded for lack of memory, once the
// out-of-memory flag is set; start-up installs the frame's out-of-memory report. Without
// one, the flag stays set for the command dispatcher to report. Null removes it.
using OutOfMemoryReport = void (*)();
void set_out_of_memory_report(OutOfMemoryReport report);
// Sets the out-of-memory flag and runs the installed report.
void note_out_of_memory();

// --- Texts -------------------------------------------------------------------------------

// Replaces every occurrence of `search` (exact case) in the NUL-terminated `text`, which
// lives in a buffer of `size` bytes, by `replacement`, left to right; the search goes on
// behind each inserted replacement. Returns the number of occurrences replaced (0 when
// there is none). Returns 0 and does nothing when a pointer is null or `search` is empty.
// When the result would not fit into the buffer (size - 1 characters and the NUL), or
// the text is not terminated within the buffer, returns -1 and leaves the text as it was.
int replace_all_occurrences(char* text, const char* search, const char* replacement,
                            std::size_t size);

// The source line kept in the construct; 0 for null.
std::uint16_t construct_line(const Construct* construct);

// Argument of the out-of-disk-space message for drive byte `drive`: the text " : " with
// its first character replaced by the letter ("C: "). Returns 0 (and an empty text) for
// a byte that is not a letter; such a drive is not reported.
int disk_space_argument(unsigned char drive, char out[4]);

// Message 20067 "Out of disk space (drive %s). Job cancelled.", system-modal with the
// exclamation icon, for a drive byte that is a letter; any other byte, 0 included, shows
// nothing. The dispatcher calls it after every command with the drive that ran full.
void report_out_of_disk_space(unsigned char drive);

// --- Libraries ---------------------------------------------------------------------------

constexpr std::size_t kMaxPath = 260;  // a path holds at most 259 characters

// Whether `name` (with or without a directory, with or without the extension .DLL; any
// case) names one of the system's own libraries: the toolbar, file-transfer, import and
// project-browser libraries. Those are loaded from the installation directory only, so
// that a same-named file elsewhere on the search path is never taken instead.
int is_own_library(const char* name);

// Whether `path` is fully qualified (drive, colon and separator, or a UNC path), so that
// loading it involves no search.
int is_qualified_path(const char* path);

// Where a library is looked for, in order; the first that loads is taken.
enum class LoadRefusal {
  none,
  no_name,                          // no name at all
  name_too_long,                    // the name, or a directory and the name, need 260 or more
  not_in_installation_directory,    // an own library that the installation directory lacks
};
struct LibraryLoadPlan {
  std::vector<std::string> candidates;
  LoadRefusal refusal = LoadRefusal::none;  // set when `candidates` is empty
};
using FileExists = bool (*)(const char* path);

// With a non-empty `directory`: that directory followed directly by the name, nothing
// else. Without one: the copy in the installation directory when it exists; then, unless
// the name is an own library, the bare name for the system's search. A fully qualified
// name is loaded from where it says.
LibraryLoadPlan plan_library_load(const char* name, const char* directory,
                                  const char* install_directory, FileExists exists);

// --- Programs ----------------------------------------------------------------------------

constexpr std::size_t kMaxCommandLine = 515;

// `program`, quoted when it holds a blank or a tab (unless it is quoted already), then a
// blank and `arguments` when there are any. Returns 0 and leaves `out` empty when the line
// would be longer than kMaxCommandLine: a cut line would start something else.
int build_command_line(const char* program, const char* arguments, std::string& out);

// The other way round: a leading double-quoted path is the program (without the quotes;
// an unclosed quote runs to the end), else the text up to the first blank or tab; the
// arguments are what follows the blanks after the program.
void split_program_and_arguments(const char* command, std::string& program,
                                 std::string& arguments);

enum class StartRefusal {
  none,
  no_program,
  name_too_long,      // the program text needs 260 characters or more
  line_too_long,      // the command line would exceed kMaxCommandLine
};
struct ProgramStartPlan {
  std::vector<std::string> command_lines;  // tried in order; the first that starts is taken
  StartRefusal refusal = StartRefusal::none;
};

// With a non-empty `directory`: directory and program, then the arguments; nothing else.
// Without one: the copy in the installation directory when it exists, then the program
// text through the system's search.
ProgramStartPlan plan_program_start(const char* program, const char* arguments,
                                    const char* directory, const char* install_directory,
                                    FileExists exists);

}  // namespace zent
