// Sharing rules of document files: the opens for reading and for writing, keeping files open between commands, write-protected targets and which paths are kept locked.
#include "core/document/file_sharing.h"

#include <cstring>

#include "core/document/document.h"
#include "core/document/document_internal.h"
#include "core/formats/text_stream.h"
#include "core/platform/codepage.h"
#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/platform/path_helpers.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"

namespace zent {

namespace {

constexpr std::uint16_t kReadShared = DOS_OPEN_READ | DOS_SHARE_DENY_NONE;           // 64
constexpr std::uint16_t kReadDenyWrite = DOS_OPEN_READ | DOS_SHARE_DENY_WRITE;       // 32
constexpr std::uint16_t kReadWriteDenyWrite = DOS_OPEN_READWRITE | DOS_SHARE_DENY_WRITE;  // 34
constexpr std::uint16_t kCreateDenyWrite = DOS_OPEN_CREATE | kReadWriteDenyWrite;    // 4130

unsigned (*g_drive_type_source)(char letter) = nullptr;

// The records that may hold a document file open: the document, the generate target and
// the interchange file.
template <typename Visit>
void for_each_shared_record(Visit visit) {
  DocumentFile* records[] = {current_file, generate_file, export_file};
  for (DocumentFile* record : records)
    if (record) visit(record);
}

// A message about one file, shown with the path relative to the Open directory.
int file_message(std::uint16_t id, const char* path, std::uint16_t style = 0) {
  return message_box(id, style, 0, document_detail::shown_path(path));
}

// Whether the frame window is there and visible: only then does a read-only fallback say so
// (a batch run keeps its frame hidden and must not stop at a box).
bool frame_is_visible() {
  MessageBoxHost* host = message_box_host();
  return host && host->frame_exists() && host->frame_visible();
}

bool is_missing_file_error(std::uint8_t error) {
  return error == DOS_ERROR_FILE_NOT_FOUND || error == DOS_ERROR_PATH_NOT_FOUND;
}

// The whole file locked, waiting for another user's lock to go. A system without file
// locking refuses the call as invalid (22): the file is then used without the lock.
bool lock_whole_file(TextStream* stream) {
  return stream_lock(stream, STREAM_LOCK) == 0 || last_stream_error == DOS_ERROR_INVALID_CALL;
}

// The path as the open resolved it (OEM), in ANSI. Its case stays as the caller gave it (the
// file commands hand over upper-cased names): every comparison of document paths ignores
// case, and messages shorten it against the Open directory as it was written there.
void take_resolved_path(DocumentFile* record, const DosFileInfo& info) {
  char ansi[DOS_PATH_SIZE];
  oem_to_ansi_buff(info.path, ansi, sizeof ansi);
  ansi[sizeof ansi - 1] = '\0';
  copy_bounded(record->path, ansi, sizeof record->path);
}

// A record that a refused write open leaves behind: no stream and no path.
void clear_write_record(DocumentFile* record) {
  record->stream = nullptr;
  record->path[0] = '\0';
}

bool starts_unc(const char* path) { return path[0] == '\\' && path[1] == '\\'; }

bool listed(const char* drives, char c) { return c != '\0' && std::strchr(drives, c) != nullptr; }

}  // namespace

int open_document_file(WindowRef, DocumentFile* record, const char* path, int read_only) {
  if (!record || !path || !*path) return 0;
  DosFileInfo info = {};
  bool protect = read_only != 0;
  TextStream* stream = stream_open(path, &info, protect ? kReadShared : kReadWriteDenyWrite, 0);
  if (!stream) {
    const std::uint8_t first_error = last_stream_error;
    if (is_missing_file_error(first_error)) {
      file_message(IDS_UNABLE_TO_OPEN, path);
      return 0;
    }
    if (!protect) {
      stream = stream_open(path, &info, kReadShared, 0);
      protect = true;
    }
    if (!stream) {
      const bool in_use = first_error == DOS_ERROR_SHARING_VIOLATION ||
                          first_error == DOS_ERROR_ACCESS_DENIED;
      file_message(in_use ? IDS_FILE_ALREADY_IN_USE : IDS_UNABLE_TO_OPEN, path);
      return 0;
    }
    if (first_error == DOS_ERROR_SHARING_VIOLATION) {
      // During an add-in's sent request nobody can answer: the file opens protected.
      if (!document_detail::serving_sent_request() &&
          file_message(IDS_FILE_IN_USE_OPEN_PROTECTED, path, BOX_YES_NO | BOX_ICON_QUESTION) !=
              BUTTON_YES) {
        stream_close(stream);
        return 0;
      }
    } else if (frame_is_visible()) {
      file_message(IDS_FILE_WRITE_PROTECTED, path);
    }
  }
  if (!lock_whole_file(stream)) {
    stream_close(stream);
    file_message(IDS_FILE_IN_USE_CANNOT_OPEN, path);
    return 0;
  }
  take_resolved_path(record, info);
  record->stream = stream;
  record->write_protected = protect ? 1 : 0;
  return 1;
}

int reopen_document_file(std::uint32_t stamp, DocumentFile* record) {
  if (!record) return 0;
  if (document_detail::close_stream(record) == 0 && stamp > 0)
    set_file_modification_time(record->path, stamp);
  record->stream = record->path[0] ? stream_open(record->path, nullptr, kReadDenyWrite, 0) : nullptr;
  if (!record->stream) {
    file_message(IDS_FILE_LOST_TO_OTHER_USER, record->path);
    record->write_protected = 1;
    return 0;
  }
  return 1;
}

int open_file_for_writing(DocumentFile* record, const char* path, std::uint16_t stream_flags) {
  if (!record) return 0;
  if (!path || !*path) {
    clear_write_record(record);
    file_message(IDS_UNABLE_TO_CREATE_FILE, "");
    return 0;
  }
  // An existing file is opened as it is and emptied only once it is ours alone: creating it
  // would cut short a file that another program holds, before its sharing refused us.
  DosFileInfo info = {};
  unsigned previous = suppress_critical_error_boxes();
  TextStream* stream = stream_open(path, &info, kReadWriteDenyWrite, stream_flags);
  if (!stream && last_stream_error == DOS_ERROR_FILE_NOT_FOUND)
    stream = stream_open(path, &info, kCreateDenyWrite, stream_flags);
  restore_critical_error_boxes(previous);
  if (!stream) {
    const bool in_use = last_stream_error == DOS_ERROR_SHARING_VIOLATION;
    clear_write_record(record);
    file_message(in_use ? IDS_FILE_IN_USE : IDS_UNABLE_TO_CREATE_FILE, path);
    return 0;
  }
  if (!lock_whole_file(stream)) {
    stream_close(stream);
    clear_write_record(record);
    file_message(IDS_FILE_IN_USE_CANNOT_WRITE, path);
    return 0;
  }
  if (stream_truncate(stream) != 0) {
    stream_close(stream);
    clear_write_record(record);
    file_message(IDS_UNABLE_TO_CREATE_FILE, path);
    return 0;
  }
  take_resolved_path(record, info);
  record->stream = stream;
  record->write_protected = 0;
  return 1;
}

void close_files_of_path(const char* path) {
  if (!path || !*path) return;
  for_each_shared_record([path](DocumentFile* record) {
    if (!record->stream || !record->path[0] || !is_same_file(record->path, path)) return;
    record->saved_stream_flags = record->stream->flags;
    record->closed_for_now = 1;
    document_detail::close_stream(record);
  });
}

void reopen_closed_files() {
  for_each_shared_record([](DocumentFile* record) {
    if (!record->closed_for_now || record->stream || !record->path[0]) return;
    record->closed_for_now = 0;
    // The read-write open proves that nobody started writing the file meanwhile; the
    // record then keeps it with deny-write sharing for reading.
    unsigned previous = suppress_critical_error_boxes();
    record->stream = stream_open(record->path, nullptr, kReadWriteDenyWrite, record->saved_stream_flags);
    restore_critical_error_boxes(previous);
    if (!record->stream) {
      file_message(IDS_FILE_LOST_TO_OTHER_USER, record->path);
      record->write_protected = 1;
      return;
    }
    if (reopen_document_file(0, record)) stream_set_flags(record->stream, record->saved_stream_flags);
  });
}

void forget_closed_files() {
  for_each_shared_record([](DocumentFile* record) {
    if (!record->closed_for_now) return;
    record->path[0] = '\0';
    record->closed_for_now = 0;
  });
}

int check_write_protected_target(WindowRef, const char* path) {
  if (!path || !*path) return 1;
  int allowed = 1;
  for_each_shared_record([&](DocumentFile* record) {
    if (allowed && record->write_protected && record->path[0] && is_same_file(record->path, path))
      allowed = 0;
  });
  if (!allowed) file_message(IDS_FILE_OPENED_WRITE_PROTECTED, path);
  return allowed;
}

int is_lock_required(const char* path) {
  if (!path || !*path) return 0;
  const char first = ansi_upper_char(path[0]);
  const bool drive_letter = first >= 'A' && first <= 'Z' && path[1] == ':';
  const bool network =
      starts_unc(path) || (drive_letter && drive_type_of(first) == DRIVE_TYPE_REMOTE);
  char unlock[sizeof settings.unlock_drives];
  char lock[sizeof settings.lock_drives];
  copy_bounded(unlock, settings.unlock_drives, sizeof unlock);
  copy_bounded(lock, settings.lock_drives, sizeof lock);
  ansi_upper(unlock);
  ansi_upper(lock);
  if (network) return listed(unlock, first) ? 0 : 1;
  return listed(lock, first) ? 1 : 0;
}

unsigned drive_type_of(char letter) {
  if (g_drive_type_source) return g_drive_type_source(letter);
  return system_drive_type(letter);
}

void set_drive_type_source(unsigned (*source)(char letter)) { g_drive_type_source = source; }

}  // namespace zent
