// Running a program of the program list: expanding its texts (placeholders, prompts), the
// safety check of what values bring into a command line, the run plan with the runner's
// parameter file, and what happens when a watched program has ended. Everything that
// touches the system goes through `ProgramRunHost`, so that a whole run is tested natively.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "app/program_list.h"

namespace zent {

// Room of the expanded texts: paths, a directly started command line, a redirected one (the
// runner's line limit).
constexpr std::size_t RUN_PATH_SIZE = 260;           // 259 characters
constexpr std::size_t RUN_DIRECT_COMMAND_SIZE = 516; // 515 characters

// A text with the origin of each character: 't' from the template, 'v' from a value
// (selected text, a path, an answer). `origin` always has the length of `text`.
struct TrackedText {
  std::string text;
  std::string origin;

  static TrackedText from_template(const std::string& t) { return {t, std::string(t.size(), 't')}; }
  void append(const std::string& t, char from) {
    text += t;
    origin.append(t.size(), from);
  }
};

// What a prompt asks (dialog 580): the program's name without '&' as title, the question,
// whether the browse button is offered, and the longest answer that still fits (never 0).
struct PromptRequest {
  std::string title;
  std::string question;
  bool browse = false;
  std::size_t limit = 1;
};

// The system as a run sees it. Unset members count as "nothing there" / failure. Messages
// go through message_box; starting and polling programs through the child-process seam.
struct ProgramRunHost {
  // Selected text (or word at the caret) of the current view; empty without a view.
  std::function<std::string()> selected_text;
  std::function<std::string()> document_path;   // full path of the current document
  std::function<std::string()> export_path;     // the export file's path
  std::function<std::string()> open_save_dir;   // directory of the Open/Save dialogs
  std::function<std::string()> insert_file_dir; // directory of the Insert-file dialog
  std::function<std::string()> export_dir;      // directory of the Export dialog
  // The command interpreter the system names (%COMSPEC%); empty when none is named.
  std::function<std::string()> command_interpreter;
  // Asks a prompt; false when the user cancelled.
  std::function<bool(const PromptRequest&, std::string& answer)> prompt;
  // Sends Save (2210) or Export (2250) to the frame; true when the write succeeded.
  std::function<bool(unsigned command)> save_or_export;
  // A new temporary file name; false when none can be made.
  std::function<bool(std::string& name)> temp_file_name;
  // Writes the bytes to the file (binary); false on any failure.
  std::function<bool(const std::string& path, const std::string& bytes)> write_file;
  std::function<void(const std::string& path)> delete_file;
  std::function<std::string()> current_directory;
  // Makes the path's drive and directory current (change_directory); false when it did not.
  std::function<bool(const std::string& path)> change_directory;
  // The path made full (make_full_path); the path itself when that is not possible.
  std::function<std::string(const std::string& path)> full_path;
  // Timer 1 with the program menus grayed (on) or stopped with the menus enabled (off).
  std::function<void(bool on)> watch;

  // The end of a watched run.
  std::function<bool()> result_window_open;
  std::function<void()> reload_result_window;
  // Shows the Result file window on the run's result file.
  std::function<void()> show_result_window;
  // First byte of the file, or -1 when the file cannot be opened or is empty.
  std::function<int(const std::string& path)> first_byte;
  // Opens the show file (document or second instance: the frame decides) or, for an empty
  // name, starts the Open dialog for the program.
  std::function<void(const std::string& show_file)> open_show_file;
  // Posts the changed-on-disk check (8620) or marks it pending.
  std::function<void()> check_changed_files;
};

// Whole runs call these; tests install their own host. Returns the previous one.
void set_program_run_host(const ProgramRunHost& host);
const ProgramRunHost& program_run_host();

// Expands %PROMPT..% of `templ` into `output`, asking each prompt through the host and
// keeping the answers in `list.prompt_answers`. The result may be at most size - 1
// characters. 0 on a cancelled prompt, an invalid prompt (message 20645 shown) or a text
// that does not fit; else 1. Answers are marked as values in the origin.
int expand_prompts(TrackedText& output, std::size_t size, const std::string& templ,
                   const ProgramEntry& entry, ProgramList& list);

// Expands %SELTEXT%, the file, export-file and directory placeholders and the %PROMPTVAL
// references in place (an empty text gives the Open/Save directory). Nothing is cut: 0 when
// the result does not fit size - 1 characters (or a %PROMPTVAL reference is invalid:
// message 20645), else 1.
int expand_placeholders(TrackedText& text, std::size_t size, const ProgramList& list);

// Replaces %PROMPTVAL% and %PROMPTVAL1%..%PROMPTVAL9% by the slots' answers. An invalid
// reference shows 20645 and fails; a reference without closing '%' is kept with the rest.
// 0 when the result does not fit size - 1 characters.
int expand_prompt_values(TrackedText& text, std::size_t size, const ProgramList& list);

// Whether a command line is safe to hand on: false when a value brought a control character
// or a double quote, or, where the command interpreter reads the line (`interpreted`), a '%'
// anywhere or one of & | < > ^ outside double quotes.
bool command_values_are_safe(const TrackedText& command, bool interpreted);

// Whether a program started directly is read by the command interpreter: a .BAT or .CMD
// file, or the interpreter itself ("cmd", "cmd.exe" or the file `interpreter` names, the
// names compared without case, directory and extension).
bool is_interpreted_program(const std::string& program, const std::string& interpreter);

// Runs program `index` of `list` (the frame's run_program without the frame): save or
// export, prompts, expansion, the parameter file, the start through the child-process
// seam, watching. 1 when a program was started.
int run_program(int index, ProgramList& list);

// Timer 1: when the watched program has ended, does what the program's settings ask
// (message 20406, show file, result file) and ends the watch. Also forgets unwatched runs
// that have ended, deleting their files.
void poll_program_end(ProgramList& list);

// Whether a started program is being watched (the program commands wait meanwhile).
bool program_is_watched();

// Deletes the run's files (parameter, status, a temporary result file, files of ended
// unwatched runs) and closes the handles; files of runs still going are left alone.
void delete_run_files(ProgramList& list);

// At exit: deletes the run's files (delete_run_files) and writes the name of the result
// file as `ResultFile` of section Settings of `settings_file`, so that the next start shows
// it again; a temporary result file is gone by then and the name written is empty. A null
// `settings_file` writes nothing (a run that leaves the settings file alone). 0 when the
// setting could not be written.
int close_program_runs(ProgramList& list, const char* settings_file);

}  // namespace zent
