// The Export commands: the Export as dialog, the backup of the previous file, the write and what success and failure leave behind.
#include "app/export_command.h"

#include <cstring>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/file_commands.h"
#include "app/file_dialogs.h"
#include "core/document/document.h"
#include "core/formats/element_stream.h"
#include "core/formats/text_stream.h"
#include "core/formats/wdx_writer.h"
#include "core/model/pool.h"
#include "core/platform/helpers.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"
#include "editor/view.h"

namespace zent {

namespace {

// The name message 20045 gives: relative to the current directory.
void report_unable_to_open(const char* path) {
  char current[kPathBufferSize] = "";
  const char* shown = get_current_dir(current, sizeof current) ? path_relative_to(path, current) : path;
  message_box(IDS_UNABLE_TO_OPEN, BOX_ICON_EXCLAMATION, 0, shown);
}

// After a failed export: the previous file back under its name; a file that was not there
// before the export is not left behind half written.
void undo_failed_export(const char* path, int backup_made, bool existed) {
  restore_backup_copy(path, backup_made);
  if (!existed && document_detail::file_exists(path)) document_detail::delete_path(path);
}

}  // namespace

int choose_export_file(WindowRef owner, char* path, std::size_t size) {
  if (!path || size == 0) return 0;
  path[0] = '\0';
  // Nobody could answer the dialog of a run without a person.
  if (!file_paths || is_batch_run()) return 0;
  const FileCommandHost& host = file_command_host();
  if (!host.run_file_dialog) return 0;
  FilePaths& p = *file_paths;
  char proposed[260] = "";
  propose_target_name(proposed, sizeof proposed, 5, p.export_pattern, p.export_dir);
  FileDialogRun run = file_dialog_run(FILE_DIALOG_EXPORT_AS, proposed, p.export_pattern, p.export_dir,
                                      kSaveDialogFlags, kExportAsDialogHelpContext);
  free_emergency_reserve();
  const int chosen = host.run_file_dialog(owner, IDS_EXPORT_AS_DIALOG_TITLE, &run);
  alloc_emergency_reserve();
  if (!chosen || !run.path[0] || std::strlen(run.path) >= size) return 0;
  // The dialog upper-cases the name where the file system ignores case.
  copy_bounded(path, run.path, size);
  normalize_path_case(path);
  return 1;
}

int export_command(WindowRef owner, Construct* tree, unsigned command_id) {
  if (!export_file) return 0;
  char path[kPathBufferSize] = "";
  if (command_id == kExportAsCommand || !export_file->path[0]) {
    if (!choose_export_file(owner, path, sizeof path)) return 0;
  } else {
    copy_bounded(path, export_file->path, sizeof path);
  }

  const bool existed = document_detail::file_exists(path);
  int backup_made = 0;
  if (!make_backup_copy(path, &backup_made)) return 0;

  TextStream* stream = open_wdx_stream(path);
  if (!stream) {
    report_unable_to_open(path);
    // The old file must not stay behind under its backup name only.
    undo_failed_export(path, backup_made, existed);
    return 0;
  }

  full_disk_drive = 0;
  write_ok = 1;
  export_aborted = false;
  document_detail::show_status(IDS_STATUS_EXPORTING);
  document_detail::busy(true);
  bool written = write_wdx_file(stream, tree);
  document_detail::busy(false);
  document_detail::restore_status();
  if (stream_close(stream) != 0) {
    if (!full_disk_drive) full_disk_drive = last_closed_drive;
    written = false;
  }

  if (!written || full_disk_drive || !write_ok || export_aborted || out_of_memory()) {
    undo_failed_export(path, backup_made, existed);
    return 0;
  }

  // The files closed for the backup hold the file under the name again: a document kept
  // open on it gets its lock back now, not at some later reopen.
  document_detail::reopen_closed_files();
  // The name is remembered for the next 2250.
  copy_bounded(export_file->path, path, sizeof export_file->path);
  export_file->kind = FILE_KIND_WDX;
  const FileCommandHost& commands = file_command_host();
  if (commands.renew_titles) commands.renew_titles();
  const DocumentHost& documents = document_host();
  if (documents.push_recent_file) documents.push_recent_file(0, path);
  if (app_state) app_state->not_exported = 0;
  return 1;
}

int run_export(WindowRef owner, unsigned command_id) {
  const int result = export_command(owner, diagram_root(), command_id);
  last_write_ok = static_cast<std::uint16_t>(result);
  return result;
}

}  // namespace zent
