// The questions asked before a document or the program's settings would be lost, the
// document's modified state, and what a run without a person answers and does with the
// messages it would have shown.
#pragma once

#include <cstdint>
#include <string>

#include "core/platform/message_box.h"

namespace zent {

// What the prompts need of the windows and the file commands; the frame installs it. A
// null member falls back to what its comment says.
struct FilePromptHost {
  // Commits a construct text edited in place; false when it cannot be. Null: nothing is
  // being edited.
  bool (*end_inplace_edit)() = nullptr;
  // Whether an attached add-in sent the request being served (no question is shown then).
  // Null: none did.
  bool (*in_sent_request)() = nullptr;
  // Saves the document under its current name (the Save as dialog when it has none);
  // true on success. Null: the save fails.
  bool (*save_document)(WindowRef frame) = nullptr;
  // Command 7600; true when the settings were written. Null: they are not.
  bool (*save_settings)(WindowRef frame) = nullptr;
  // The document's name as messages show it. Null: "(Untitled)".
  std::string (*document_name)() = nullptr;
  // The Save command and the window titles follow the modified state. Null: nothing.
  void (*document_state_changed)() = nullptr;
};
void set_file_prompt_host(const FilePromptHost& host);
const FilePromptHost& file_prompt_host();

// Stores the modified state (a non-zero value with a non-zero flag also marks the document
// not generated and not exported) and returns the state it had. Installed as the
// documents' handler at start-up.
std::uint16_t set_document_modified(std::uint16_t value, std::uint16_t flag);

// 1 when the document may go: it is unchanged, the run serves an embedded object, or the
// user answered No to 20232, or Yes and the save succeeded. A batch run answers No without
// asking: nothing is written that nobody asked for. An add-in's sent request refuses while
// the document is modified: neither written nor thrown away unasked.
int ask_save_changes(WindowRef frame);
// 1 when the settings may go unsaved: unchanged, or No to 20233, or Yes and they were
// written. An add-in's request answers Yes, a batch run No (its settings file is left as
// it was).
int ask_save_settings(WindowRef frame);
// Both questions; when both allow, the program counts as closing.
int close_query(WindowRef frame);
// Whether a new document may replace the current one.
int may_replace_document(WindowRef frame);
// Set once close_query allowed the end of the program.
bool program_closing();
// The program ends without questions (a batch run, the end of the Windows session).
void mark_program_closing();
void reset_program_closing();

// --- Runs without a person --------------------------------------------------------------

// The button a box of `style` (message `id`) gets when nobody can answer it: OK for a
// notice, and for a question the answer that writes and discards nothing on disk. Most
// questions get the one that goes no further (Cancel, No, Abort), so that nothing is
// overwritten, deleted or saved that nobody confirmed; a few are named by id: "create the
// missing file?" No, "save without a backup copy?" No, "overwrite another program's
// change?" Cancel, "save the settings?" No, and "open the file in use write-protected?" Yes
// (reading it protected changes nothing).
int unattended_answer(std::uint16_t style, std::uint16_t id = 0);

// Where a run without a person writes its messages: the settings file's name with the
// extension .LOG, in the settings file's folder (a settings file without a folder lives
// in `profile_dir`).
std::string batch_log_path(const char* settings_file, const std::string& profile_dir);

// Appends one message to the log file (creating it) and to the error output. False when
// the file could not be written.
bool log_batch_message(const std::string& log_path, const char* caption, const char* text,
                       std::uint16_t style, std::uint16_t id = 0);

// The exit codes of a run: 0 done, or why it ended without doing its work.
enum BatchExitCode : int {
  EXIT_DONE = 0,
  EXIT_START_FAILED = 1,
  EXIT_FILE_NOT_OPENED = 2,
  EXIT_COMMAND_FAILED = 3,
};
// The code the process ends with once the loop has ended; the first failure counts.
int batch_exit_code();
void note_batch_failure(int code);
void reset_batch_exit_code();

}  // namespace zent
