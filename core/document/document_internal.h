// What the document sources share among themselves: the host's members with their fallbacks, descriptor records and file-name helpers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/document/document.h"

namespace zent {
namespace document_detail {

// A zeroed descriptor from the pool, or null when memory ran out.
DocumentFile* new_descriptor();
// Closes its stream (when open) and gives the record back; null is fine.
void free_descriptor(DocumentFile* file);
// Closes the record's stream (when open); -1 when the close failed.
int close_stream(DocumentFile* file);

// The host's members, each with its fallback (those that commands outside this module use
// are declared in document.h).
Construct* document_root();
void remember_document_tree(Construct* tree);
void refresh_views(WindowRef window);
void document_changed(WindowRef window);
void enable_command(std::uint16_t command, bool enable);
std::uint16_t running_command();
bool serving_sent_request();
void report_memory();
void discard_document(WindowRef window, bool keep_views);
void new_document(WindowRef window);
bool make_temp_file_name(char* buffer);
int open_document_file(WindowRef window, DocumentFile* record, const char* path, int read_only);
int reopen_document_file(std::uint32_t stamp, DocumentFile* record);
void close_files_of_path(const char* path);
void forget_closed_files();
int is_lock_required(const char* path);
void push_recent_file(int list, const char* path);
int rename_path(const char* old_path, const char* new_path);

// The path shown in messages: relative to the Open directory (the one of document.h).
using ::zent::shown_path;
// Whether the character separates directories in a path.
bool is_separator(char c);
// Length of the drive and directory part of the path, its last separator included.
std::size_t directory_length(const char* path);
// A name that no file has yet, in the directory of `path` (260 bytes). False when none fits.
bool make_sibling_name(const char* path, char* out);
// The full path as the file system resolves it (ANSI), into 260 bytes; the path itself
// when it cannot be resolved.
void resolve_full_path(const char* path, char* out);
// The stream flags of written sources: OEM and UNIX line ends by the settings.
std::uint16_t source_write_flags();

}  // namespace document_detail
}  // namespace zent
