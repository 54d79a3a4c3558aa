// The documents' outside world: the installed host, the fallback of each of its members, and the file-name helpers of the document code.
#include "core/document/document_internal.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/document/file_sharing.h"
#include "core/platform/codepage.h"
#include "core/model/copy_free.h"
#include "core/platform/dos_file.h"
#include "core/platform/dos_file_system.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "core/platform/path_helpers.h"
#include "core/model/pool.h"
#include "core/settings/settings.h"
#include "core/formats/text_stream.h"
#include "core/platform/texts.h"

namespace zent {

namespace {

// Routes what the document code needs from outside through one installed table of function
// pointers. Each wrapper looks at its member when called, so a newly installed host takes effect
// at the next call, and a null member leads to the built-in fallback or to nothing. Without a host
// tree, the root is kept here and has to be updated whenever a load replaces it. The remaining
// helpers build temporary, full and displayed file names and the text of time stamps.
DocumentHost g_host;
// The tree that the last load made the document's, for a host without windows.
Construct* g_tree = nullptr;

}  // namespace

// The whole table is replaced by a copy: members left null return to their fallbacks. To change
// one member, copy document_host() first and install the altered copy.
void set_document_host(const DocumentHost& host) { g_host = host; }
const DocumentHost& document_host() { return g_host; }

namespace document_detail {

DocumentFile* new_descriptor() {
  return static_cast<DocumentFile*>(alloc_block(sizeof(DocumentFile)));
}

// The pointer is cleared even when the close fails, so a second call returns 0; the first result
// is the one chance to notice the failure.
int close_stream(DocumentFile* file) {
  if (!file || !file->stream) return 0;
  int result = stream_close(file->stream);
  file->stream = nullptr;
  return result;
}

void free_descriptor(DocumentFile* file) {
  if (!file) return;
  close_stream(file);
  // Done before the block is freed, so that a segment file pointing to this descriptor is switched
  // to the work file.
  if (segment_file == file) segment_file = work_file;
  free_block(file);
}

// An installed document_tree decides alone: even its null result is returned without looking at
// the remembered tree.
Construct* document_root() {
  if (g_host.document_tree) return g_host.document_tree();
  return g_tree;
}

// Only the pointer is stored; the tree remembered before is not freed here.
void remember_document_tree(Construct* tree) { g_tree = tree; }

void show_status(unsigned text_id) {
  if (g_host.show_status) g_host.show_status(text_id);
}

void restore_status() {
  if (g_host.restore_status) g_host.restore_status();
}

void busy(bool on) {
  if (g_host.busy_cursor) g_host.busy_cursor(on);
}

void refresh_views(WindowRef window) {
  if (g_host.refresh_views) g_host.refresh_views(window);
}

void document_changed(WindowRef window) {
  if (g_host.document_changed) g_host.document_changed(window);
}

void enable_command(std::uint16_t command, bool enable) {
  if (g_host.enable_command) g_host.enable_command(command, enable);
}

std::uint16_t running_command() { return g_host.current_command ? g_host.current_command() : 0; }

bool serving_sent_request() {
  if (g_host.serving_sent_request) return g_host.serving_sent_request();
  MessageBoxHost* host = message_box_host();
  return host && host->load_request_served();
}

// Without a reporter the out-of-memory flag is left alone, so a caller can still test it.
void report_memory() {
  if (out_of_memory() && g_host.report_out_of_memory) g_host.report_out_of_memory();
}

void discard_document(WindowRef window, bool keep_views) {
  if (g_host.discard_document) {
    g_host.discard_document(window, keep_views);
    return;
  }
  // The stream is closed first because clearing the record loses its pointer. The record itself
  // stays allocated, so current_file remains valid for the next open.
  if (current_file) {
    close_stream(current_file);
    std::memset(current_file, 0, sizeof *current_file);
  }
  close_work_file();
  // The remembered tree is freed only when the host supplies no root of its own; clearing the
  // pointer keeps document_root from returning freed memory.
  if (!g_host.document_tree) {
    free_construct_list(window, g_tree);
    g_tree = nullptr;
  }
}

void new_document(WindowRef window) {
  if (g_host.new_document) {
    g_host.new_document(window, nullptr);
    return;
  }
  Construct* tree = load_standard_file(window, nullptr, kStandardNewFileId);
  // Even when the standard file cannot be loaded the document gets a tree, one bare segment.
  if (!tree) tree = wrap_in_segment(nullptr, true);
  remember_document_tree(set_diagram_tree(window, tree));
  refresh_views(window);
}

bool make_temp_file_name(char* buffer) {
  if (!buffer) return false;
  buffer[0] = '\0';
  if (g_host.make_temp_file_name) {
    // The host's function returns nothing, so the buffer emptied above serves as the result: still
    // empty means failure.
    g_host.make_temp_file_name(buffer);
    return buffer[0] != '\0';
  }
  char dir[260];
  if (!temporary_directory(dir, sizeof dir)) return false;
  // A name in the directory, not the directory itself: the sibling rule looks at the folder.
  char probe[260];
  copy_bounded(probe, dir, sizeof probe);
  append_bounded(probe, "X", sizeof probe);
  return make_sibling_name(probe, buffer);
}

char* format_time_stamp(std::uint32_t time) {
  if (g_host.format_time_stamp) return g_host.format_time_stamp(time);
  return default_time_stamp_text(time);
}

// The sharing rules are those of core/document/file_sharing.cpp unless the host puts others.
int open_document_file(WindowRef window, DocumentFile* record, const char* path, int read_only) {
  if (g_host.open_document_file) return g_host.open_document_file(window, record, path, read_only);
  return ::zent::open_document_file(window, record, path, read_only);
}

int reopen_document_file(std::uint32_t stamp, DocumentFile* record) {
  if (g_host.reopen_document_file) return g_host.reopen_document_file(stamp, record);
  return ::zent::reopen_document_file(stamp, record);
}

// The fallback needs its ::zent:: prefix: the bare name would find this wrapper again and recurse
// without end.
void close_files_of_path(const char* path) {
  if (g_host.close_files_of_path)
    g_host.close_files_of_path(path);
  else
    ::zent::close_files_of_path(path);
}

void reopen_closed_files() {
  if (g_host.reopen_closed_files)
    g_host.reopen_closed_files();
  else
    ::zent::reopen_closed_files();
}

void forget_closed_files() {
  if (g_host.forget_closed_files)
    g_host.forget_closed_files();
  else
    ::zent::forget_closed_files();
}

int is_lock_required(const char* path) {
  return g_host.is_lock_required ? g_host.is_lock_required(path) : ::zent::is_lock_required(path);
}

void push_recent_file(int list, const char* path) {
  if (g_host.push_recent_file) g_host.push_recent_file(list, path);
}

// The system's critical-error boxes are off only during the call, and the previous state returns
// whether or not the rename succeeded; the caller has to act on the result.
int rename_path(const char* old_path, const char* new_path) {
  unsigned previous = suppress_critical_error_boxes();
  int result =
      g_host.rename_file ? g_host.rename_file(old_path, new_path) : rename_file(old_path, new_path);
  restore_critical_error_boxes(previous);
  return result;
}

int delete_path(const char* path) {
  unsigned previous = suppress_critical_error_boxes();
  int result = g_host.delete_file ? g_host.delete_file(path) : delete_file(path);
  restore_critical_error_boxes(previous);
  return result;
}

// Null and empty paths count as missing; mode 0 asks for existence only, not for read or write
// permission.
bool file_exists(const char* path) { return path && *path && file_access(path, 0) == 0; }

bool is_separator(char c) {
#ifdef _WIN32
  // The colon counts too, so that "C:NAME" splits into "C:" and "NAME".
  return c == '\\' || c == '/' || c == ':';
#else
  return c == '\\' || c == '/';
#endif
}

// The length includes the last separator: "C:\DOC\A.TXT" gives 7, and a bare file name gives 0.
std::size_t directory_length(const char* path) {
  if (!path) return 0;
  std::size_t n = std::strlen(path);
  while (n > 0 && !is_separator(path[n - 1])) --n;
  return n;
}

// Only a name is produced, no file is created, so the name is not reserved. `out` must hold
// kPathBufferSize bytes and is empty on failure.
bool make_sibling_name(const char* path, char* out) {
  if (!path || !out) return false;
  out[0] = '\0';
  std::size_t dir = directory_length(path);
  // The generated name takes 11 characters and a terminator; a directory part that leaves no room
  // for them is refused rather than cut.
  if (dir + 13 >= kPathBufferSize) return false;
  // A short name that the system's own files never take; the counter keeps two calls of
  // one save apart, the clock two runs of the program.
  static unsigned counter = static_cast<unsigned>(std::time(nullptr));
  for (int tries = 0; tries < 4096; ++tries) {
    // Twenty bits are exactly five hex digits, which keeps the name's length fixed: 0x12345678
    // becomes 0x45678 and gives "~Z45678.TMP".
    unsigned n = (counter++) & 0xFFFFF;
    std::memcpy(out, path, dir);
    std::snprintf(out + dir, kPathBufferSize - dir, "~Z%05X.TMP", n);
    // Only ENOENT shows that the name is free; a check failing for another reason, such as denied
    // access, moves on to the next number.
    if (file_access(out, 0) != 0 && errno == ENOENT) return true;
  }
  out[0] = '\0';
  return false;
}

// A path that cannot be resolved is copied as given, cut to the buffer if necessary; a null or
// empty path leaves `out` empty.
void resolve_full_path(const char* path, char* out) {
  if (!out) return;
  out[0] = '\0';
  if (!path || !*path) return;
  // The system's own resolution, not an open: nothing is opened and no open is counted.
  if (dos_system::full_path(path, out, kPathBufferSize) == 0 && out[0]) return;
  copy_bounded(out, path, kPathBufferSize);
}

// The two settings are independent, so both flags may be set together; they are read anew at each
// call.
std::uint16_t source_write_flags() {
  std::uint16_t flags = 0;
  if (settings.source_oem) flags |= STREAM_OEM;
  if (settings.unix_line_ends) flags |= STREAM_UNIX_LINE_ENDS;
  return flags;
}

}  // namespace document_detail

const char* shown_path(const char* path) {
  return path_relative_to(path ? path : "", file_paths ? file_paths->open_dir : nullptr);
}

char* default_time_stamp_text(std::uint32_t time) {
  std::time_t t = static_cast<std::time_t>(time);
  std::tm* tm = std::localtime(&t);
  char text[64] = "";
  // The month counts from 0 and the year from 1900: tm_mon 0 and tm_year 105 print as "01.2005".
  // If the conversion fails, the result is an empty pool string.
  if (tm)
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", tm->tm_mday, tm->tm_mon + 1,
                  tm->tm_year + 1900, tm->tm_hour, tm->tm_min);
  return pool_strdup(text);
}

}  // namespace zent
