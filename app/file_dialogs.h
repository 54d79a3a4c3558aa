// The file dialogs' rules without a window: dialog types, filter lists, initial patterns,
// proposed names, forbidden extensions, the checks made at OK and the preview of a file.
//
// The Open, Insert, Save as, Generate as and Export as dialogs (app/file_dialogs_win.h) ask
// these functions for everything they decide, so the rules are tested natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/platform/helpers.h"

namespace zent {

// --- Dialog types ------------------------------------------------------------------------

enum FileDialogType : std::uint16_t {
  FILE_DIALOG_OPEN = 0,
  FILE_DIALOG_SAVE_AS = 1,
  FILE_DIALOG_GENERATE_AS = 2,
  FILE_DIALOG_INSERT = 3,
  FILE_DIALOG_EXPORT_AS = 5,
  FILE_DIALOG_PROGRAM = 6,    // a program or editor to run
  FILE_DIALOG_HOST_FILE = 7,  // a file of a host edition (no dialog of this edition opens it)
};

// What a dialog run is given and what it gives back. The caller fills the inputs, calls
// run_file_dialog (app/file_dialogs_win.h) and reads the outputs.
struct FileDialogRun {
  FileDialogType type;
  // In: the proposed name (may be empty, may hold a pattern). Out on OK: the chosen full
  // path, upper-cased for the save dialogs; always shorter than 260 characters.
  char path[260];
  // In: the pattern the filter list is built with (build_file_filter).
  char pattern[13];
  // In: the initial directory (empty: the current one). Out: the dialog's directory when it
  // ended (the old-style dialogs change the current directory as the user moves).
  char directory[260];
  // In: OFN_* flags as Windows has them (OFN_READONLY is taken from read_only_checked,
  // OFN_ENABLEHOOK and OFN_ENABLETEMPLATE are always added; OFN_OVERWRITEPROMPT makes the
  // hook ask the replace question itself and is not passed on).
  std::uint16_t flags;
  // In: the Read only box's state at the start. Out on OK: its state at OK.
  bool read_only_checked;
  // Out on OK: whether the chosen file may be written (the preview's verdict; save
  // dialogs: 1).
  bool writable;
  // In: the 1-based filter entry shown first; 0 selects the entry of `index_pattern`
  // (find_filter_index). Out: the entry shown when the dialog ended.
  int filter_index;
  // In: the pattern whose entry is shown first when filter_index is 0; empty: `pattern`.
  char index_pattern[13];
  // In: the default extension without its dot; empty: the default extension of the
  // settings (without its dot).
  char default_extension[4];
  // In: the help context of the dialog (542 Open, 548 Save as, ...); 0 none.
  std::uint32_t help_id;
};

// The OFN_* flags the runs pass, as Windows numbers them.
constexpr std::uint16_t kOfnOverwritePrompt = 0x0002;
constexpr std::uint16_t kOfnHideReadOnly = 0x0004;
constexpr std::uint16_t kOfnPathMustExist = 0x0800;
constexpr std::uint16_t kOfnNoReadOnlyReturn = 0x8000;
// Those of the save dialogs (Save as, Export as): a writable name in an existing directory,
// asked about before an existing file is replaced.
constexpr std::uint16_t kSaveDialogFlags =
    kOfnNoReadOnlyReturn | kOfnPathMustExist | kOfnOverwritePrompt | kOfnHideReadOnly;

// A run of `type` proposing `proposed` (null: nothing) in `directory`, its filter list made
// of `pattern` and showing that pattern's entry first, with `flags` and the help context.
inline FileDialogRun file_dialog_run(FileDialogType type, const char* proposed, const char* pattern,
                                     const char* directory, std::uint16_t flags, std::uint32_t help_id) {
  FileDialogRun run = {};
  run.type = type;
  if (proposed) copy_bounded(run.path, proposed, sizeof run.path);
  copy_bounded(run.pattern, pattern, sizeof run.pattern);
  copy_bounded(run.index_pattern, pattern, sizeof run.index_pattern);
  copy_bounded(run.directory, directory, sizeof run.directory);
  run.flags = flags;
  run.help_id = help_id;
  return run;
}

// --- Extensions ----------------------------------------------------------------------------

// The extension of a name: from the last '.' of its last path component (after the last
// '\', '/' or ':'); null when that component has no '.'. "A.B.EXE" and "C:\X.D\A.EXE" have
// ".EXE"; "C:\X.D\A" has none.
const char* file_name_extension(const char* name);

// Refused (0) are names whose extension (file_name_extension) is ".ERR", ".EXE", ".DLL",
// ".JOB", ".JER" or "." with the clean-copy extension ("JCP" in Java mode, else "CCP"), in
// any case; a name with '*' or '?' always passes, so does one without an extension. A
// refused name with `show_message` shows message 20038 naming the extension without its dot.
int is_allowed_extension(const char* name, int show_message);

// Appends "." and `extension` (given with or without its dot) to a name whose last path
// component has no '.'; a name with its own extension is kept. 1 when the name was changed;
// 0 when it was kept or the result would not fit into `size` bytes (the name is then as it
// was).
int add_default_extension(char* name, std::size_t size, const char* extension);

// The name field's text completed for the save dialogs: ".*" appended when its last path
// component has no '.', unless it would not fit.
void complete_file_pattern(char* text, std::size_t size);

// Whether a name holds '*' or '?' (then the dialog applies it as a filter).
bool is_file_pattern(const char* name);

// --- Filter lists and patterns -------------------------------------------------------------

// The filter list of a dialog of `type` for `pattern` (pairs of description and pattern,
// each NUL-terminated, the list ended by one more NUL). An entry that does not fit into
// `size` bytes is left out whole, with every later one; the list is always ended. Returns
// the length in bytes, the final NUL included (0 when size is below 2).
std::size_t build_file_filter(char* buffer, std::size_t size, FileDialogType type,
                              const char* pattern);

// The configured pattern of a dialog type, upper-cased: from SavePath (types 0 and 1,
// OpenPath when it is empty), SourcePath (2), FilePath (3) or ExportPath (5) of the
// settings file; empty for other types. At most size - 1 characters.
void initial_dialog_pattern(char* buffer, std::size_t size, FileDialogType type);

// The 1-based index of the entry whose pattern equals `pattern` (without regard to case)
// in a filter list; 1 when none does.
int find_filter_index(const char* filter_list, const char* pattern);

// Save as (kind 1), Generate as (2), Export as (5): the name proposed for the target, from
// the documents' names (current_file, generate_file, export_file, converted_file_name)
// shortened against `base_directory`, else from `pattern`. At most size - 1 characters.
char* propose_target_name(char* buffer, std::size_t size, int kind, const char* pattern,
                          const char* base_directory);

// A pattern taken from a chosen name ("*." and its extension, upper-cased) into a 13-byte
// pattern field: 1 when it fits and was stored, 0 when the field keeps its old pattern.
int take_pattern_from_name(char* pattern_field, std::size_t field_size, const char* name);

// --- The checks of the save dialogs at OK ---------------------------------------------------

// What happens to the chosen name at OK of Save as, Generate as and Export as.
enum class SaveTargetCheck {
  ok,                // the dialog may end
  bad_extension,     // 20038 was shown; the dialog stays
  current_source,    // 20091 was shown; the dialog stays
  write_protected,   // the 20031 box was shown; the dialog stays
  too_long,          // the name does not fit a path; the dialog stays
};

// What the write probe found out about an existing target.
enum class WriteProbe {
  missing,            // the file does not exist
  writable,           // it exists and opens for writing
  sharing_violation,  // it exists, and another program holds it: the save reports it later
  write_protected,    // it opens for reading, not for writing
  unreadable,         // it exists but does not even open for reading
};

// Probes the file without creating, emptying or changing it: opens it for reading, then for
// reading and writing (no create flag, nothing written), closing every handle it opened.
WriteProbe probe_target_file(const char* path);

// The checks of OK in their order, on `name` (changed in place: upper-cased, the default
// extension added when it has no '.'): the extension, the current source file for Generate
// as and Export as (and when `no_custom_data`), the write probe. Each refusal shows its
// message. `probe` null: probe_target_file. `probed`, when given, receives what the probe
// found, so that the replace question needs no second probe (missing when the checks
// stopped before it).
SaveTargetCheck check_save_target(char* name, std::size_t size, FileDialogType type,
                                  bool no_custom_data, const char* default_extension,
                                  WriteProbe (*probe)(const char* path) = nullptr,
                                  WriteProbe* probed = nullptr);

// Whether a result is too long to be a path (260 characters or more).
bool is_path_too_long(const char* name);

// The rules every save target meets however it was named (a dialog, a batch run's option):
// its extension is one the program writes (20038 otherwise), and when `not_the_source` (a
// generated or exported file) it is not the source being edited (20091). Each refusal shows
// its message; ok, bad_extension or current_source.
SaveTargetCheck check_target_rules(const char* name, bool not_the_source);

// --- The preview ---------------------------------------------------------------------------

// What the Open dialog shows of a selected file.
struct FilePreview {
  std::string short_info;         // empty when none
  std::string last_modification;  // empty when none
  bool writable = true;
};

// Reads only the headers of `path`: a binary diagram's short information and last
// modification (its old layout below version 3.0, its KINF and DATE chunks from 3.0 on), a
// source file's header. A name with a refused extension is not read and not writable; a
// host-edition diagram is not writable; a file that cannot be opened or locked leaves both
// texts empty. The file is closed on every path; the program-wide header values stay as
// they were.
void read_file_preview(const char* path, FilePreview* preview);

}  // namespace zent
