// Saving a document: the new source and work file written whole beside the target, the backup copy, the copy without markers, and the end of every tree write.
//
// The user's file is touched only by renames, and only once the new content is complete on
// disk: first the old file goes to its backup name (or, when the user saves without a
// backup, to a temporary name), then the new file takes the target's name. Any failure up
// to the last rename gives the old file its name back, so it is never lost or cut short.
#include <cerrno>
#include <cstring>
#include <ctime>

#include "core/model/construct.h"
#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/document/document.h"
#include "core/document/document_internal.h"
#include "core/platform/dos_file.h"
#include "core/formats/element_stream.h"
#include "core/platform/helpers.h"
#include "core/platform/path_helpers.h"
#include "core/model/pool.h"
#include "core/formats/segment_bodies.h"
#include "core/settings/settings.h"
#include "core/source/source_copy.h"
#include "core/source/source_writer.h"
#include "core/formats/text_stream.h"
#include "core/platform/texts.h"

namespace zent {

using namespace document_detail;

namespace {

bool write_failed() { return !write_ok || out_of_memory() || full_disk_drive != 0; }

// The new file's content no longer matches the lines the diagram remembers.
void lines_no_longer_valid(Construct* root) {
  invalidate_line_numbers(root);
  enable_command(kLineCommand, false);
}

// A file for writing beside `target`: its stream (with the stream flags) in the record.
// Reports like a refused target: 20027 when the folder's file is in use, else 20046.
bool create_sibling(DocumentFile* record, const char* target, char* temp, std::uint16_t flags) {
  if (!make_sibling_name(target, temp)) {
    message_box(IDS_UNABLE_TO_CREATE_FILE, 0, 0, shown_path(target));
    return false;
  }
  unsigned previous = suppress_critical_error_boxes();
  record->stream = stream_open(temp, nullptr,
                               DOS_OPEN_CREATE | DOS_OPEN_READWRITE | DOS_SHARE_DENY_WRITE, flags);
  restore_critical_error_boxes(previous);
  if (!record->stream) {
    std::uint16_t id = last_stream_error == DOS_ERROR_SHARING_VIOLATION ? IDS_FILE_IN_USE
                                                                        : IDS_UNABLE_TO_CREATE_FILE;
    delete_path(temp);
    message_box(id, 0, 0, shown_path(target));
    temp[0] = '\0';
    return false;
  }
  return true;
}

// Closes the written file; a close that fails means its last bytes may be missing.
bool close_written(DocumentFile* record) {
  if (close_stream(record) == 0) return true;
  if (!full_disk_drive) full_disk_drive = last_closed_drive ? last_closed_drive : 'C';
  return false;
}

// Puts `temp` in place of `target`, which is replaced: an existing target is first moved
// aside to a temporary name and deleted once the new file has its name. False (the target
// as it was, `temp` still there) when a rename failed.
bool replace_with(const char* temp, const char* target) {
  char aside[260] = "";
  if (file_exists(target)) {
    if (!make_sibling_name(target, aside) || rename_path(target, aside) != 0) return false;
  }
  if (rename_path(temp, target) != 0) {
    if (aside[0]) rename_path(aside, target);
    return false;
  }
  if (aside[0]) delete_path(aside);
  return true;
}

// Writes the copy without markers beside the document, through a file of its own.
int save_clean_copy(WindowRef window, const char* document_path, std::uint16_t flags) {
  char copy[260] = "";
  const unsigned extension =
      settings.java_mode ? IDS_JAVA_CLEAN_COPY_EXTENSION : IDS_CLEAN_COPY_EXTENSION;
  if (!replace_extension(copy, document_path, text(extension).c_str(), sizeof copy)) {
    message_box(IDS_UNABLE_TO_CREATE_FILE, 0, 0, shown_path(document_path));
    return 0;
  }
  // A document that itself carries the copy's extension is never written over by its copy.
  if (is_same_file(copy, document_path)) return 1;

  DocumentFile* record = new_descriptor();
  if (!record) return 0;
  char temp[260] = "";
  if (!create_sibling(record, copy, temp, flags)) {
    free_descriptor(record);
    return 0;
  }
  int ok = write_clean_copy(window, record, settings.copy_options);
  if (!close_written(record)) ok = 0;
  if (ok && !replace_with(temp, copy)) {
    message_box(IDS_UNABLE_TO_SAVE, 0, 0);
    ok = 0;
  }
  if (!ok)
    delete_path(temp);
  else
    set_file_modification_time(copy, last_modification_time);
  free_descriptor(record);
  return ok;
}

}  // namespace

// --- Writing -------------------------------------------------------------------------------------

void invalidate_line_numbers(Construct* list) {
  for (Construct* c = list; c; c = c->next) {
    c->line = 0;
    if (c->kind == KIND_SEGMENT) set_segment_flags(c, segment_flags(c) | SEGMENT_LINES_INVALID);
    for_each_child_list(1, c, [](Construct* child) {
      invalidate_line_numbers(child);
      return 0;
    });
  }
}

void finish_tree_write(Construct* tree) {
  busy(false);
  if (write_failed()) {
    rollback_segment_offsets(tree);
    return;
  }
  commit_segment_offsets(tree);
  discard_clean_segments(tree);
  copy_bounded(file_version, "6.0", sizeof file_version);
  file_format_subversion = kTreeFormatSubversion;
}

int write_work_file(WindowRef window, Construct* tree, std::uint8_t writer_flags) {
  write_ok = 1;
  char name[260] = "";
  TextStream* stream = nullptr;
  if (make_temp_file_name(name))
    stream = stream_open(name, nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE, 0);
  if (!stream) {
    if (name[0]) delete_path(name);
    message_box(IDS_UNABLE_TO_OPEN, 0, 0, name);
    write_ok = 0;
    return 0;
  }
  busy(true);
  write_diagram_header(stream, writer_flags, text(IDS_EDITION_CODE).c_str());
  write_tree_chunk(window, tree, nullptr, stream, writer_flags);
  if (stream_failed(stream) && !full_disk_drive) full_disk_drive = stream_drive(stream);
  // The file is read back only through the segment file's own read-only open.
  if (stream_close(stream) != 0 && !full_disk_drive)
    full_disk_drive = last_closed_drive ? last_closed_drive : 'C';
  const bool ok = !write_failed();
  if (ok)
    set_work_file(name, text(IDS_EDITION_CODE).c_str(), "6.0", kTreeFormatSubversion);
  else
    delete_path(name);
  finish_tree_write(tree);
  return ok ? 1 : 0;
}

int write_document_files(WindowRef window, DocumentFile* file) {
  if (!file || !file->stream) return 0;
  char work[260] = "";
  TextStream* work_stream = nullptr;
  if (make_temp_file_name(work))
    work_stream = stream_open(work, nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE, 0);
  if (!work_stream) {
    if (work[0]) delete_path(work);
    message_box(IDS_UNABLE_TO_SAVE, 0, 0);
    return 0;
  }
  Construct* root = document_root();
  write_ok = 1;
  stream_truncate(file->stream);
  busy(true);
  write_source_file(window, root, file->stream, kSaveSourceFlags, 0, work_stream);
  if (stream_flush(file->stream, true) != 0 && !full_disk_drive)
    full_disk_drive = stream_drive(file->stream);
  if (stream_close(work_stream) != 0 && !full_disk_drive)
    full_disk_drive = last_closed_drive ? last_closed_drive : 'C';

  const bool ok = !write_failed() && !stream_failed(file->stream);
  if (!ok) {
    lines_no_longer_valid(root);
    delete_path(work);
  } else {
    set_work_file(work, text(IDS_EDITION_CODE).c_str(), "6.0", kTreeFormatSubversion);
    enable_command(kLineCommand, segment_has_content(root));
  }
  refresh_views(window);
  finish_tree_write(root);
  if (!write_ok) message_box(IDS_UNABLE_TO_SAVE, 0, 0);
  return ok ? 1 : 0;
}

int write_clean_copy(WindowRef window, DocumentFile* file, std::uint16_t copy_options) {
  if (!file || !file->stream) return 0;
  busy(true);
  Construct* root = document_root();
  stream_flush(file->stream, true);
  stream_truncate(file->stream);
  int ok = write_source_copy(window, root, file->stream, copy_options);
  if (!write_ok) message_box(IDS_UNABLE_TO_SAVE, 0, 0);
  finish_tree_write(root);
  return ok && !write_failed() ? 1 : 0;
}

// --- Backup copy ---------------------------------------------------------------------------------

int make_backup_copy(const char* path, int* made) {
  int local = 0;
  int* result = made ? made : &local;
  *result = 0;
  if (file_access(path, 0) != 0 && errno == ENOENT) return 1;

  close_files_of_path(path);
  unsigned previous = suppress_critical_error_boxes();
  DosFileInfo info = {};
  int handle = dos_open(path, &info, DOS_OPEN_READWRITE | DOS_SHARE_DENY_WRITE);
  restore_critical_error_boxes(previous);
  if (handle < 0) {
    std::uint16_t id = info.error_code == DOS_ERROR_SHARING_VIOLATION ? IDS_FILE_IN_USE
                                                                      : IDS_UNABLE_TO_CREATE_FILE;
    message_box(id, 0, 0, shown_path(path));
    reopen_closed_files();
    return 0;
  }
  dos_close(handle);

  char backup[260] = "";
  if (replace_extension(backup, path, nullptr, sizeof backup) && !is_same_file(backup, path)) {
    close_files_of_path(backup);
    if (file_exists(backup)) delete_path(backup);
    if (!file_exists(backup) && rename_path(path, backup) == 0) *result = 1;
  }
  if (*result) return 1;

  int answer = message_box(IDS_NO_BACKUP_COPY, BOX_YES_NO | BOX_ICON_QUESTION, 0,
                           shown_path(backup[0] ? backup : path));
  if (answer == BUTTON_YES) return 1;
  reopen_closed_files();
  return 0;
}

void restore_backup_copy(const char* path, int made) {
  if (made) {
    char backup[260] = "";
    if (replace_extension(backup, path, nullptr, sizeof backup)) {
      // Only the backup holds the old content; a file under the target's name is what the
      // failed save left there.
      if (file_exists(backup)) {
        if (file_exists(path)) delete_path(path);
        rename_path(backup, path);
      }
    }
  }
  reopen_closed_files();
}

// --- Save ----------------------------------------------------------------------------------------

int save_document(WindowRef window, const char* path, bool keep_stamp) {
  if (!path || !*path || !current_file) return 0;
  DocumentFile* record = new_descriptor();
  if (!record) return 0;
  const std::uint16_t flags = source_write_flags();
  char temp[260] = "";
  if (!create_sibling(record, path, temp, flags)) {
    free_descriptor(record);
    return 0;
  }

  if (!keep_stamp) {
    last_modification_time = static_cast<std::uint32_t>(std::time(nullptr));
    char* stamp = format_time_stamp(last_modification_time);
    free_block(last_modification);
    last_modification = stamp;
  }

  Construct* root = document_root();
  bool ok = write_document_files(window, record) != 0;
  if (!close_written(record) && ok) {
    ok = false;
    lines_no_longer_valid(root);
  }

  if (ok) {
    int made = 0;
    if (!make_backup_copy(path, &made)) {
      ok = false;
    } else if (made) {
      if (rename_path(temp, path) != 0) {
        restore_backup_copy(path, made);
        message_box(IDS_UNABLE_TO_SAVE, 0, 0);
        ok = false;
      }
    } else if (!replace_with(temp, path)) {
      reopen_closed_files();
      message_box(IDS_UNABLE_TO_SAVE, 0, 0);
      ok = false;
    }
    if (!ok) lines_no_longer_valid(root);
  }
  if (!ok) {
    delete_path(temp);
    reopen_closed_files();
    free_descriptor(record);
    return 0;
  }

  // The new file is in place.
  resolve_full_path(path, record->path);
  record->write_protected = 0;
  set_file_modification_time(record->path, last_modification_time);
  forget_closed_files();
  close_stream(current_file);
  *current_file = *record;
  record->stream = nullptr;
  free_descriptor(record);
  if (is_lock_required(current_file->path)) reopen_document_file(0, current_file);
  current_file->time_stamp = file_modification_time(current_file->path);

  if (!settings.copy_without_comment) return 1;
  return save_clean_copy(window, current_file->path, flags);
}

}  // namespace zent
