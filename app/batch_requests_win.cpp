#include "app/batch_requests_win.h"

#include <string>

#include "app/addin_messages_win.h"
#include "app/app_state.h"
#include "app/batch_requests.h"
#include "app/command_line.h"
#include "app/file_dialogs.h"
#include "app/file_prompts.h"
#include "app/frame_host_win.h"
#include "app/frame_win.h"
#include "app/resources/frame_ids.h"
#include "core/document/document.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"

namespace zent {

namespace {

constexpr UINT_PTR kBatchTimer = 0x4254;  // the frame's timer for requests that wait
constexpr UINT kBatchTimerMs = 350;

BatchRequestQueue waiting_requests;
bool request_running = false;

BatchRequest request_of(UINT message) {
  const RegisteredMessages& m = registered_messages;
  if (message == 0) return BatchRequest::none;
  if (message == m.print_and_exit) return BatchRequest::print;
  if (message == m.generate_and_exit) return BatchRequest::generate;
  if (message == m.generate_all_and_exit) return BatchRequest::generate_all;
  if (message == m.save_and_exit) return BatchRequest::save;
  if (message == m.export_and_exit) return BatchRequest::export_file;
  return BatchRequest::none;
}

// Runs the command of a request and then ends the program: by Exit when it did its work;
// after a failure with a non-zero exit code, without questions unless the user's edits
// would be dropped by that.
void run_batch_command(HWND frame, BatchRequest request) {
  const unsigned id = batch_request_command(request);
  const int result = dispatch_command(frame, id, 0, 0);
  const bool done =
      (result != 0 || !batch_result_counts(request)) && batch_exit_code() == EXIT_DONE;
  if (!done) {
    note_batch_failure(EXIT_COMMAND_FAILED);
    if (is_batch_run()) {
      // The log says which command of the run did not do its work.
      std::string line = "Command " + std::to_string(id) + " did not complete; the run ends.";
      log_batch_message(batch_log_path(settings_file_name, profile_directory()),
                        text(IDS_PROGRAM_TITLE).c_str(), line.c_str(), 0);
    }
  }
  const bool edits = app_state && app_state->document_modified;
  switch (batch_ending(done, is_batch_run(), edits)) {
    case BatchEnding::exit:
      PostMessageA(frame, WM_COMMAND, CMD_EXIT, 0);
      break;
    case BatchEnding::end_unattended:
      end_batch_run(frame);
      break;
    case BatchEnding::close_with_prompts:
      PostMessageA(frame, WM_CLOSE, 0, 0);
      break;
  }
}

// The target of a batch save (kind 1) or export (kind 5), made of `name` in `directory`,
// becomes the record's name. Without a record or a name, with a target too long for a path,
// one of a refused extension or an export onto the open source, the run ends as failed
// (false) with nothing written.
bool take_batch_target(HWND frame, DocumentFile* record, int kind, const char* name,
                       const char* directory) {
  char target[260] = "";
  if (!record || !name || !directory ||
      !make_batch_target_name(target, sizeof target, name, directory) ||
      !check_batch_target(target, kind)) {
    note_batch_failure(EXIT_COMMAND_FAILED);
    end_batch_run(frame);
    return false;
  }
  copy_bounded(record->path, target, sizeof record->path);
  return true;
}

void batch_save(HWND frame) {
  char opened[260] = "";
  if (current_file) copy_bounded(opened, current_file->path, sizeof opened);
  if (!take_batch_target(frame, current_file, 1, current_file ? current_file->path : nullptr,
                         file_paths ? file_paths->save_dir : nullptr))
    return;
  // A source opened write-protected (another program holds it) stays unwritten: saved under
  // another name, as Save as allows, the protection belonged to the opened file, not to the
  // target. Onto itself the save's own check refuses it.
  if (current_file->write_protected && !is_same_file(opened, current_file->path))
    current_file->write_protected = 0;
  current_file->time_stamp = 0;
  run_batch_command(frame, BatchRequest::save);
}

// The export target of a batch run becomes the remembered export name, which 2250 writes.
void batch_export(HWND frame) {
  char proposed[260] = "";
  const bool named = export_file && file_paths;
  if (named)
    propose_target_name(proposed, sizeof proposed, 5, file_paths->export_pattern,
                        file_paths->export_dir);
  if (!take_batch_target(frame, export_file, 5, named ? proposed : nullptr,
                         named ? file_paths->export_dir : nullptr))
    return;
  run_batch_command(frame, BatchRequest::export_file);
}

void run_request(HWND frame, BatchRequest request) {
  request_running = true;
  if (request == BatchRequest::save) batch_save(frame);
  else if (request == BatchRequest::export_file) batch_export(frame);
  else run_batch_command(frame, request);
  request_running = false;
}

// A request may run while the program is idle and no other request's command is under way
// (its dialogs and the print job pump messages).
bool may_run() { return !request_running && addin_program_idle(); }

void CALLBACK batch_timer(HWND frame, UINT, UINT_PTR, DWORD) {
  const BatchRequest request = waiting_requests.next(may_run());
  if (!waiting_requests.waiting()) KillTimer(frame, kBatchTimer);
  if (request != BatchRequest::none) run_request(frame, request);
}

}  // namespace

bool batch_request_message(HWND frame, UINT message, LRESULT* result) {
  const BatchRequest request = request_of(message);
  if (request == BatchRequest::none) return false;
  *result = 0;
  switch (waiting_requests.arrive(request, may_run())) {
    case BatchArrival::run:
      run_request(frame, request);
      break;
    case BatchArrival::kept:
      if (!SetTimer(frame, kBatchTimer, kBatchTimerMs, batch_timer)) {
        // Without a timer nothing would ever run it: the request fails as a command would.
        waiting_requests.clear();
        note_batch_failure(EXIT_COMMAND_FAILED);
      }
      break;
    case BatchArrival::dropped:
      break;
  }
  return true;
}

}  // namespace zent
