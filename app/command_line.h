// The command line of ZENT-CPP: its words, the registration word, the options that fill
// the batch and open fields of AppState, the file to open and the batch target names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zent {

struct DocumentFile;

constexpr int kMaxCommandWords = 64;

// The words of a command line: a pool copy of the line cut in place (a NUL after each
// word) and up to 64 pointers into it; unused entries are null. `quoted` tells which
// words began with a double quote.
struct CommandWords {
  char* text = nullptr;
  char* words[kMaxCommandWords] = {};
  bool quoted[kMaxCommandWords] = {};
  int count = 0;
};

// Blanks, tabs, carriage returns and line feeds separate words. A double quote starts or
// ends a quoted stretch in which blanks belong to the word (the quotes are dropped), so
// that a path with blanks is one word. At most 64 words are taken. Returns null when
// memory runs out; free the result with free_command_words.
//
// A word that began with a quote is a name, never an option, even when it starts with '-'
// (the shell's "%1", a file called "-p" or "-s=X.JAV"). An option whose value holds blanks
// quotes the value only: -i="C:\My Files\Z.INI".
CommandWords* split_command_line(const char* command_line);
void free_command_words(CommandWords* words);

// Whether the command line is the registration start: after leading blanks, '-' and '/',
// the rest (trailing blanks aside) is text 40 "initialize", in any case. The word followed
// by anything else (a file name) is a normal start.
int is_initialize_command(const char* command_line);

// How an option takes a value.
enum class OptionValue { none, optional, required };

// Whether the word is the option `name`: it starts with '-' or '/', and the rest equals the
// name (any case), or, unless the option takes no value, starts with the name followed by
// '='. An option with a required value matches only in its '=' form.
int match_option(const char* word, const char* name, OptionValue value);

// The text after the first '=' of a word; null when it has none.
const char* option_value(const char* word);

// The first word that is an i/inifile option with '=' sets the settings file name to the
// text after '=', unchanged. Returns 1 when it did.
int read_inifile_option(const CommandWords& words);

// Checks an add-in's window handle given on the command line: true when it is a window of
// a running program, with that program's id in *process_id and in *process a handle of it
// that can be waited on (the caller closes it with release_addin_process).
using AddInWindowCheck = bool (*)(std::uintptr_t handle, std::uint32_t* process_id,
                                  void** process);

// The program's check (Win32 side): the handle is a window (IsWindow) whose process still
// runs; *process is that process opened for SYNCHRONIZE. The native build has no such
// windows.
bool addin_window_check(std::uintptr_t handle, std::uint32_t* process_id, void** process);
// Closes a process handle the check gave; null is allowed.
void release_addin_process(void* process);

// The action options (p, ps, s, e, l, o, ai), then the open options (ro, prj), into
// AppState and AddInConnection; `check` decides about an add-in window (null: none is
// taken). The first action option ends the scan of the action options.
void scan_command_options(const CommandWords& words, AddInWindowCheck check);
void read_action_options(const CommandWords& words, AddInWindowCheck check);
void read_open_options(const CommandWords& words);

// Whether the first word (or the second, behind a leading action or i option) is the word
// "Embedding" (text 1805, exact case) after one leading '-' or '/'.
int find_embedding_word(const CommandWords& words);

// The first word that does not begin with '-' or '/', or null; the registration word
// ("initialize A.CPP", "-i=X.INI initialize A.CPP") is no file. A word of the form of an
// absolute Unix path ("/home/me/A.CPP", a further '/' before any '=') is a file: Wine
// opens such a name on the current drive.
const char* first_file_argument(const CommandWords& words);

// Whether a batch action was asked for (print, generate, save, export): the program then
// runs without a window and ends by itself.
int is_batch_run();

// The target path of a batch save (kind 1) or export (kind 5) into `path` (260 bytes),
// upper-cased: batch_target with a '\' as it is; a bare name in start_directory; a drive
// and name in start_directory when the drive is that of start_directory, else against the
// current directory of its drive. Without a batch target `proposed` (the name the command
// would propose) in `directory` unless it names a directory itself. 0 when no name results,
// or when it would not fit (message 20098: the name is refused, never cut to another).
int make_batch_target_name(char* path, std::size_t size, const char* proposed,
                           const char* directory);

// Whether a batch save (kind 1) or export (kind 5) may write `path`: its extension must be
// one the program writes (is_allowed_extension, message 20038 otherwise), and an export
// never goes over the source being edited (message 20091), as the Save as and Export as
// dialogs refuse them. 1 allowed, 0 refused (the message was shown).
int check_batch_target(const char* path, int kind);

// The command line of a second instance: the program path, "/i=" and the settings file,
// "/ro" when read-only is asked, "/l=" and the line when it is not 0, "/prj=" and the
// project when one is given (non-empty), then the file when one is given. Every value is
// quoted (/i="C:\MY DIR\MY.INI", "A B.CPP"), so a name with blanks or one that reads like
// an option ("X /s=Y") stays one word of the new instance. A file whose name starts with
// '-' gets ".\" in front, one starting with '/' has that '/' turned into '\', so that no
// name reads as an option. The line has no length limit of its own. Empty when a value
// holds a double quote (it cannot be passed whole).
std::string second_instance_command_line(const char* program, const char* settings_file,
                                         const char* file, std::uint32_t line, bool read_only,
                                         const char* project);

// Starts a second ZENT-CPP with this run's settings file on `file` (null: none), at `line`
// (0: none), read-only when asked, and the project when the project browser is loaded.
// True when the process was started; on failure message 20044 is shown and false returned.
bool start_new_instance(const char* file /*null: none*/, std::uint32_t line, bool read_only);

// The program's own file (Win32 side), however long its path is; empty when the system
// does not give it.
std::string own_program_path();

}  // namespace zent
