// Questions before a document or the settings would be lost, the modified state, and the
// answers and the log of a run without a person.
#include "app/file_prompts.h"

#include <cstdio>
#include <ctime>

#include "app/app_state.h"
#include "app/command_line.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"

namespace zent {

namespace {

// Decides whether a modified document or changed settings may be lost, by asking the user or by
// fixed rules when nobody can be asked. The questions reach the windows and the save commands
// through the callbacks of the installed host, while the modified state itself lives in app_state.
// close_query chains both questions and sets the closing flag once both allow it. For batch runs,
// unattended_answer picks a button, log_batch_message records the message with that button, and a
// process-wide exit code keeps the first failure.
FilePromptHost prompt_host;
bool closing = false;
int exit_code = EXIT_DONE;

bool in_sent_request() { return prompt_host.in_sent_request && prompt_host.in_sent_request(); }

}  // namespace

void set_file_prompt_host(const FilePromptHost& host) { prompt_host = host; }
const FilePromptHost& file_prompt_host() { return prompt_host; }

std::uint16_t set_document_modified(std::uint16_t value, std::uint16_t flag) {
  if (!app_state) return 0;
  std::uint16_t previous = app_state->document_modified;
  app_state->document_modified = value;
  // With a zero flag the document becomes modified while its generated and exported marks stay as
  // they are.
  if (value && flag) {
    app_state->not_generated = 1;
    app_state->not_exported = 1;
  }
  // The new value is already stored, so the callback sees it when it reads the state. Storing the
  // same value again notifies nobody.
  if (previous != value && prompt_host.document_state_changed) prompt_host.document_state_changed();
  return previous;
}

int ask_save_changes(WindowRef frame) {
  // Comes before the modified state is read, so that a change made by committing the edit still
  // counts below.
  if (prompt_host.end_inplace_edit && !prompt_host.end_inplace_edit()) return 0;
  if (!app_state || !app_state->document_modified) return 1;
  if (app_state->embedded_start) return 1;
  // An add-in's request cannot be asked about: changes nobody confirmed losing are kept.
  if (in_sent_request()) return 0;
  if (is_batch_run()) return 1;
  std::string name = prompt_host.document_name ? prompt_host.document_name() : text(IDS_UNTITLED);
  int answer = message_box(IDS_SAVE_CHANGES, BOX_YES_NO_CANCEL | BOX_ICON_QUESTION, 0, name.c_str());
  // A result of 0 counts as Cancel: without a button pressed, the document is kept.
  if (answer == BUTTON_CANCEL || answer == 0) return 0;
  // Yes with a failed save, or with no save callback, returns 0, so the caller must not discard
  // the document.
  if (answer == BUTTON_YES)
    return prompt_host.save_document && prompt_host.save_document(frame) ? 1 : 0;
  return 1;
}

int ask_save_settings(WindowRef frame) {
  if (!settings.settings_changed) return 1;
  // Tested before the batch run, so an add-in's request saves the settings even there.
  if (in_sent_request())
    return prompt_host.save_settings && prompt_host.save_settings(frame) ? 1 : 0;
  if (is_batch_run()) return 1;
  int answer = message_box(IDS_SAVE_SETTINGS_QUESTION, BOX_YES_NO_CANCEL | BOX_ICON_QUESTION, 0);
  if (answer == BUTTON_CANCEL || answer == 0) return 0;
  if (answer == BUTTON_YES)
    return prompt_host.save_settings && prompt_host.save_settings(frame) ? 1 : 0;
  return 1;
}

int close_query(WindowRef frame) {
  // A refused document question skips the settings question. If only the settings are refused, the
  // document may already have been saved, and the closing flag stays untouched.
  if (!ask_save_changes(frame) || !ask_save_settings(frame)) return 0;
  closing = true;
  return 1;
}

int may_replace_document(WindowRef frame) {
  if (app_state && app_state->embedded_start) return 1;
  return ask_save_changes(frame);
}

bool program_closing() { return closing; }
void mark_program_closing() { closing = true; }
void reset_program_closing() { closing = false; }

int unattended_answer(std::uint16_t style, std::uint16_t id) {
  struct NamedAnswer {
    std::uint16_t id;
    int button;
  };
  // Only the answers that differ from their box's default are named: "create the missing
  // file?" and "save without a backup copy?" are Yes/No boxes that get No, and "overwrite
  // another program's change?" a Yes/No/Cancel box that gets Cancel, by the rule below.
  static const NamedAnswer named[] = {
      {IDS_SAVE_SETTINGS_QUESTION, BUTTON_NO},
      {IDS_FILE_IN_USE_OPEN_PROTECTED, BUTTON_YES},
  };
  // A plain notice skips the table, so its answer is OK whatever its id.
  if (style & BOX_BUTTON_MASK) {
    for (const NamedAnswer& n : named)
      if (n.id == id) return n.button;
  }
  switch (style & BOX_BUTTON_MASK) {
    case BOX_OK:
      return BUTTON_OK;
    case BOX_ABORT_RETRY_IGNORE:
      return BUTTON_ABORT;
    case BOX_YES_NO:
      return BUTTON_NO;
    default:  // OK/Cancel, Yes/No/Cancel, Retry/Cancel
      return BUTTON_CANCEL;
  }
}

std::string batch_log_path(const char* settings_file, const std::string& profile_dir) {
  std::string path = settings_file && *settings_file ? settings_file : "ZENT-CPP.INI";
  std::size_t name_start = path.find_last_of("\\/:");
  // A bare name goes into the profile directory: "A.INI" with "C:\WIN" becomes "C:\WIN\A.INI" and
  // finally "C:\WIN\A.LOG".
  if (name_start == std::string::npos) {
    std::string dir = profile_dir;
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
    path = dir + path;
    name_start = path.find_last_of("\\/:");
  }
  std::size_t dot = path.rfind('.');
  // A dot inside a folder name is no extension: in "C:\A.B\ZENT" the dot at 4 lies before the
  // separator at 6, so .LOG is appended to the whole path.
  if (dot == std::string::npos || (name_start != std::string::npos && dot < name_start))
    dot = path.size();
  return path.substr(0, dot) + ".LOG";
}

bool log_batch_message(const std::string& log_path, const char* caption, const char* text,
                       std::uint16_t style, std::uint16_t id) {
  char stamp[32] = "";
  std::time_t now = std::time(nullptr);
  if (const std::tm* local = std::localtime(&now))
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", local);
  std::string line = std::string(stamp) + " " + (caption ? caption : "") + ": ";
  for (const char* p = text ? text : ""; *p; ++p) {
    // A message is one line of the log: its own line breaks become blanks.
    line += (*p == '\r' || *p == '\n') ? ' ' : *p;
  }
  if (style & BOX_BUTTON_MASK) {
    line += " [answered ";
    switch (unattended_answer(style, id)) {
      case BUTTON_YES: line += "Yes"; break;
      case BUTTON_NO: line += "No"; break;
      case BUTTON_ABORT: line += "Abort"; break;
      default: line += "Cancel"; break;
    }
    line += "]";
  }
  line += "\n";
  std::fputs(line.c_str(), stderr);
  std::FILE* log = std::fopen(log_path.c_str(), "ab");
  if (!log) return false;
  bool written = std::fputs(line.c_str(), log) >= 0;
  // fclose comes first in the condition so that the file is closed even after a failed write. Its
  // result matters because buffered text may reach the disk only here.
  return std::fclose(log) == 0 && written;
}

int batch_exit_code() { return exit_code; }
void note_batch_failure(int code) {
  // Later failures are ignored: code 2 followed by 3 leaves 2.
  if (exit_code == EXIT_DONE) exit_code = code;
}
void reset_batch_exit_code() { exit_code = EXIT_DONE; }

}  // namespace zent
