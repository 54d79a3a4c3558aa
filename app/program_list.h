// The list of outside programs (compilers, checkers, any tool) the user attaches to the editor:
// entries, the run state of the last run, reading and writing the settings file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zent {

constexpr int MAX_PROGRAMS = 32;
constexpr std::size_t PROGRAM_NAME_SIZE = 32;       // 31 characters
constexpr std::size_t PROGRAM_COMMAND_SIZE = 129;   // the template: 128 characters
constexpr std::size_t PROGRAM_TEXT_SIZE = 260;      // every other text: 259 characters
constexpr int PROMPT_SLOTS = 10;

// ParsePattern<n> with the OutPattern<n> of the same number (empty: no OutPattern key).
// Read, copied and released with the entry; nothing else uses them.
struct ResultPattern {
  std::string parse;
  std::string out;
};

// An ExtensionExchange<n> value "ext1,ext2". Read, copied and released; nothing uses them.
struct ExtensionPair {
  std::string first;
  std::string second;
};

enum : std::uint16_t { PROGRAM_DOS = 0, PROGRAM_WINDOWS = 1 };

// One program: section "Program-<name>". Flags are 0/1.
struct ProgramEntry {
  char name[PROGRAM_NAME_SIZE] = "";  // '&' marks the menu mnemonic
  std::uint16_t program_type = PROGRAM_DOS;
  std::uint16_t save_file = 0;
  std::uint16_t export_file = 0;
  std::uint16_t stdout_redirection = 0;
  std::uint16_t stderr_redirection = 0;
  std::uint16_t stdin_redirection = 0;
  std::uint16_t parse_result_file = 0;
  std::uint16_t termination_message = 0;
  std::uint16_t run_minimized = 0;
  std::uint16_t show_result_file = 0;
  std::uint16_t result_is_ansi = 0;
  std::uint16_t dont_show_result_if_empty = 0;
  std::uint16_t show_file = 0;
  char show_file_name[PROGRAM_TEXT_SIZE] = "";
  char stdout_target[PROGRAM_TEXT_SIZE] = "";
  char stderr_target[PROGRAM_TEXT_SIZE] = "";
  char stdin_target[PROGRAM_TEXT_SIZE] = "";
  char result_file[PROGRAM_TEXT_SIZE] = "";
  char working_directory[PROGRAM_TEXT_SIZE] = "";
  char redirection_program[PROGRAM_TEXT_SIZE] = "";
  char command_line[PROGRAM_COMMAND_SIZE] = "";
  std::vector<ResultPattern> patterns;
  std::vector<ExtensionPair> extensions;

  bool uses_redirection() const {
    return program_type == PROGRAM_DOS &&
           (stdout_redirection || stderr_redirection || stdin_redirection);
  }
};

// Bits of ProgramList::result_stream_flags (the text stream's own value).
enum : std::uint16_t { RESULT_STREAM_OEM = 0x100 };

// The program list and the state of the last run. One for the process (`program_list`).
struct ProgramList {
  ProgramEntry* entries[MAX_PROGRAMS] = {};
  std::uint16_t count = 0;
  std::uint16_t pattern_matching = 0;  // setting PatternMatching: read, not used

  // Run state.
  std::uint16_t last_program = 0;
  char result_file[PROGRAM_TEXT_SIZE] = "";      // shown in the Result file window
  char run_result_file[PROGRAM_TEXT_SIZE] = "";  // of the run in progress
  std::uint16_t result_stream_flags = RESULT_STREAM_OEM;
  std::uint16_t result_is_temporary = 0;
  std::uint16_t run_result_is_temporary = 0;
  std::uint16_t result_line = 0;    // Result file window's caret, kept while it is closed
  std::uint16_t result_column = 0;
  char status_file[PROGRAM_TEXT_SIZE] = "";
  char parameter_file[PROGRAM_TEXT_SIZE] = "";
  char show_file[PROGRAM_TEXT_SIZE] = "";
  void* program_process = nullptr;  // the started program (a ChildProcess handle), or null
  std::uint16_t watching = 0;       // timer 1 runs

  // Started programs that were not watched, kept until they have ended so that no file
  // of a run still going is deleted (with the files to delete once they have).
  struct UnwatchedRun {
    void* process = nullptr;
    std::vector<std::string> files;
  };
  std::vector<UnwatchedRun> unwatched;

  // Prompt answers of the current run, slots 0-9.
  std::string prompt_answers[PROMPT_SLOTS];
};

// The process's list; null before start-up loads it and after it is freed.
extern ProgramList* program_list;

// Defaults of a new program: DOS, SaveFile on, every other flag off, texts empty,
// RedirectionProgram "ZENT-RE", no pattern or extension lists.
void init_program_entry(ProgramEntry& entry);

// Reads the list from `file` (sections Programs and Program-<name>, the Settings keys
// ResultFile and PatternMatching) into a new `program_list`. 0 only when no list could be
// made.
int load_program_list(void* ignored, const char* file);

// Writes section Programs and every program's section back to `file`; the section of a
// program no longer in the list is deleted. 1 when every write succeeded.
int write_program_list(const char* file);

// Releases every entry, the list and the prompt answers (`program_list` becomes null).
// Deleting the run's temporary files is the caller's business (free_program_list of the
// Win32 side does it first).
void release_program_list();

void sort_program_list(ProgramList& list);
// Index of the first entry whose name without '&' equals `name` exactly, else MAX_PROGRAMS.
int find_program_by_name(const char* name, const ProgramList& list);
// Removes leading and trailing blanks in place; 0 (and an empty text) when only blanks remain.
int trim_blanks(char* text);
// Copies at most size - 1 characters of `text`, dropping each '&' ("&&" gives one '&').
void copy_without_ampersands(char* buffer, const char* text, std::size_t size);
bool is_valid_pif_name(const char* name);


// The Execute menu item of program `index` (0-based) named `name`: the name, a tab and its
// key: CTRL+ with SHIFT+ for 10-19, ALT+ for 20-29, SHIFT+ALT+ for 30-31, and the digit
// (index + 1) mod 10.
std::string program_menu_text(const char* name, int index);

// Deep copy of a list's entries (for the dialogs) and its release.
bool copy_program_list(const ProgramList& from, ProgramList& to);
void free_program_list_copy(ProgramList& copy);

}  // namespace zent
