// The document's files: their descriptors, the kind of a file, loading by kind, open, insert and standard files, the save with its backup copy and the copy without markers, and the work file.
//
// A document is the user's file. Opening reads it into a construct tree and leaves a private
// work file from which the segment bodies are paged; the user's own file is never the
// segment file. Saving writes the whole new source into a temporary file beside the target
// and only then puts it in place (old file to its backup name, new file to the target's
// name), so that a failure at any step leaves the user's file as it was.
//
// Everything that belongs to the windows, the status line, the file dialogs, the sharing
// rules and the recent lists is reached through `DocumentHost`; the frame installs it.
// Until then each member falls back to what its comment says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"
#include "core/formats/diagram_file.h"
#include "core/platform/global_memory.h"
#include "core/platform/message_box.h"

namespace zent {

struct FactorySources;
struct SourceParseHost;
struct TextStream;

// --- Purposes and flags --------------------------------------------------------------------------

enum LoadPurpose : std::uint16_t {
  LOAD_INSERT = 0,
  LOAD_STANDARD_FILE = 1,
  LOAD_CLIPBOARD = 2,
  LOAD_OPEN = 3,
  LOAD_EMBEDDED = 4,
};

// Flags of open_document.
enum OpenDocumentFlags : std::uint16_t {
  OPEN_READ_ONLY = 0x01,
  OPEN_AS_EXPORT_FILE = 0x02,    // an interchange file named like the export target
  OPEN_KEEP_VIEWS = 0x04,        // the other diagram windows stay
  OPEN_CLOSE_AFTER_LOAD = 0x10,  // the file is never kept open
};
// Options of open_document.
enum OpenDocumentOptions : std::uint16_t {
  OPEN_REMEMBER_DIRECTORY = 0x01,  // the Open dialog's directory becomes the save directory
};

// Read flags of the loads that take a whole tree into memory (insert, standard files,
// clipboard): all bodies at once, header values not taken, new segment ids.
constexpr std::uint16_t kReadForInsertFlags = 0x1402;
// Added for a host-edition binary file: converted, all bodies at once, new segment ids.
constexpr std::uint16_t kReadConvertFlags = 0x1102;

// Text ids this module names.
constexpr unsigned kStandardNewFileId = 900;      // "stdnew"
constexpr unsigned kOpeningStatusId = 10111;      // "Structure diagram is being opened..."
constexpr unsigned kLoadingFileStatusId = 10131;  // "Loading file..."
constexpr unsigned kLoadingStandardStatusId = 10132;
constexpr std::uint16_t kLineCommand = 6300;  // Line..., valid only while lines match the file
constexpr std::uint16_t kGenerateCommand = 2235;  // and 2240, its sibling
// The commands during which a standard file that is one top segment is inserted as its body.
constexpr std::uint16_t kActionBlockCommand = 5000;
constexpr std::uint16_t kStandardBlockCommand = 3805;

// --- The descriptors -----------------------------------------------------------------------------

// The document, the generate target, the work file and the export (interchange) file: four
// records in one block made by alloc_document_files. Null until then.
extern DocumentFile* current_file;
extern DocumentFile* generate_file;
extern DocumentFile* work_file;
extern DocumentFile* export_file;

// The host-edition diagram last opened with conversion (the document itself stays untitled).
extern char converted_file_name[260];
// Whether the last write of the Generate commands succeeded (they write nothing here).
extern std::uint16_t last_write_ok;

// The block of four descriptors, all fields 0; `segment_file` points to the work file.
// 1, or 0 when memory ran out. A second call keeps the block.
int alloc_document_files();
// Closes the work file (deleting it) and every open descriptor stream, frees the block.
void free_document_files();

// Installs the documents' side of the segment-body reader (open and close of the segment
// file, completion of a body with its structural-error message). Start-up and tests.
void install_document_hooks();

// Fills the members of the factory's sources that documents provide: the standard file
// and the Insert file commands. Start-up fills the others and installs the whole.
void fill_document_factory_sources(FactorySources* sources);

// Fills the members of the source parser's host that documents provide: temporary names,
// the load of the parsed file as the work file, its removal after a failed load, and the
// running command. Start-up fills the others and installs the whole.
void fill_document_parse_host(SourceParseHost* host);

// --- What lies outside ---------------------------------------------------------------------------
// Each member may be null; the fallback is said at it.
struct DocumentHost {
  // The open document's tree (the diagram windows' root). Fallback: the tree that the last
  // load of this module made the document's.
  Construct* (*document_tree)() = nullptr;

  // Status line: a text while a load runs, then the mode's text again. Fallback: nothing.
  void (*show_status)(unsigned text_id) = nullptr;
  void (*restore_status)() = nullptr;
  // The mode prompt (0 removes it). Fallback: nothing.
  void (*set_mode_prompt)(unsigned text_id) = nullptr;
  // Busy cursor on, or the arrow (or the mode's cursor) back. Fallback: nothing.
  void (*busy_cursor)(bool busy) = nullptr;
  // All diagram windows: layout stale, frames repainted. Fallback: nothing.
  void (*refresh_views)(WindowRef window) = nullptr;
  // The Save command's state and the window titles follow the document. Fallback: nothing.
  void (*document_changed)(WindowRef window) = nullptr;
  // Enables or disables command 6300 (Line...). Fallback: nothing.
  void (*enable_command)(std::uint16_t command, bool enable) = nullptr;
  // The command being run, and the one Generate makes current. Fallback: none (0).
  std::uint16_t (*current_command)() = nullptr;
  void (*set_current_command)(std::uint16_t command) = nullptr;
  // An attached add-in is inside a request sent from another task: no questions. Fallback:
  // the message-box host's load_request_served.
  bool (*serving_sent_request)() = nullptr;
  // The out-of-memory report after a load. Fallback: nothing (the flag stays set).
  void (*report_out_of_memory)() = nullptr;

  // The file commands: discard the document (the tree, the other windows unless kept, the
  // document's files) and make a new one from a standard file. Fallback for discard: the
  // document's stream is closed and its record cleared, the work file closed; for new: the
  // standard file (name, or "stdnew") or one bare segment becomes the document's tree.
  void (*discard_document)(WindowRef window, bool keep_views) = nullptr;
  void (*new_document)(WindowRef window, const char* standard_name) = nullptr;
  // A new temporary file name (260 bytes). Fallback: a free name in the system's
  // temporary directory.
  void (*make_temp_file_name)(char* buffer) = nullptr;
  // The text of a time stamp as a pool string. Fallback: "dd.mm.yyyy hh:mm" local time.
  char* (*format_time_stamp)(std::uint32_t time) = nullptr;
  // The program's own directory with its trailing separator (for standard files).
  // Fallback: none.
  bool (*program_directory)(char* buffer, std::size_t size) = nullptr;

  // Sharing rules of document files. Fallback for each: the function of the same name in
  // core/document/file_sharing.h (tests put others here).
  int (*open_document_file)(WindowRef window, DocumentFile* record, const char* path,
                            int read_only) = nullptr;
  int (*reopen_document_file)(std::uint32_t stamp, DocumentFile* record) = nullptr;
  void (*close_files_of_path)(const char* path) = nullptr;
  void (*reopen_closed_files)() = nullptr;
  void (*forget_closed_files)() = nullptr;
  int (*is_lock_required)(const char* path) = nullptr;

  // Recent lists: list 0 is Open (8300-8308), 1 is Insert (8400-8408). Fallback: nothing,
  // and no entry for insert_recent_path.
  void (*push_recent_file)(int list, const char* path) = nullptr;
  void (*rebuild_insert_recent_menu)() = nullptr;
  bool (*insert_recent_path)(int index, char* buffer, std::size_t size) = nullptr;
  // The Insert file dialog: 1 with the chosen path (260 bytes), 0 when cancelled. It keeps
  // insert_dir itself. Fallback: cancelled.
  int (*insert_file_dialog)(WindowRef window, char* path) = nullptr;

  // The interchange import of a file. Fallback: the file cannot be imported (load fails).
  Construct* (*read_interchange_file)(std::uint16_t purpose, WindowRef window, std::uint16_t flags,
                                      DocumentFile* file) = nullptr;

  // The renames and deletions of a save. Fallback: rename_file and delete_file of
  // core/platform/helpers.h (tests put failing ones here).
  int (*rename_file)(const char* old_path, const char* new_path) = nullptr;
  int (*delete_file)(const char* path) = nullptr;
};
void set_document_host(const DocumentHost& host);
const DocumentHost& document_host();

// The name messages give a document file: relative to the Open directory.
const char* shown_path(const char* path);
// A time stamp as "dd.mm.yyyy hh:mm" in local time, a pool string (the caller frees it): the
// text when the host formats none.
char* default_time_stamp_text(std::uint32_t time);

// Some of the host's members with their fallbacks, for the commands outside this module that
// replace a file as Save does (the export): status text, busy cursor, time stamp, the files
// closed for a backup opened again, the existence and deletion of a file.
namespace document_detail {
void show_status(unsigned text_id);
void restore_status();
void busy(bool on);
char* format_time_stamp(std::uint32_t time);
void reopen_closed_files();
bool file_exists(const char* path);
int delete_path(const char* path);
}  // namespace document_detail

// --- Kind of a file and the load dispatcher ------------------------------------------------------

// The kind of the stream's content from its first bytes: the 4-byte edition code of this
// edition (NUL included) gives a binary diagram, those of the host editions (and the
// version-first header of their old files) a host-edition binary; the interchange keyword
// followed by '=', ':' or ';' an interchange file; another edition code a binary diagram;
// anything else (and no stream) source. The stream is left at its start.
FileKind detect_file_kind(TextStream* stream);

// The conversion question of a host-edition or interchange file (Ok/Cancel), unless its
// setting suppresses it or an add-in's sent request runs. 1 to go on.
int confirm_conversion(DocumentFile* file, std::uint16_t purpose);

// The tree of the descriptor's stream, read by its kind; null with load_ok clear on failure.
Construct* load_by_file_kind(WindowRef window, DocumentFile* file, std::uint16_t flags,
                             std::uint16_t purpose);

// A binary diagram read and completed.
Construct* read_binary_diagram(WindowRef window, DocumentFile* file, std::uint16_t flags);

// Completes a read list (as the segment's body when a segment is given) or, after a failed
// read, frees it and shows the structural-error message of the file's source (unless a
// format message was shown or memory ran out).
Construct* finish_diagram_load(DocumentFile* file, Construct* segment, Construct* list,
                               WindowRef window);

// A tree read from a file without making it the document.
Construct* load_file_tree(WindowRef window, const char* path, std::uint16_t flags,
                          std::uint16_t purpose);

// The tree of a temporary diagram file written by the parser or the import. With
// READ_BODIES_NOW the file is deleted afterwards; otherwise it becomes the work file.
Construct* load_work_file(WindowRef window, const char* path, std::uint16_t flags);

// --- Open, embedded load, insert, standard files -------------------------------------------------

// 1 when the file became the document; otherwise a new document from "stdnew" and 0.
int open_document(WindowRef window, const char* path, std::uint16_t options, std::uint16_t flags);

// 1 when the block's diagram (a memory stream with its header) became the untitled document.
int load_embedded_diagram(WindowRef window, GlobalHandle block, bool drop_title);

// The Insert file command: the tree of the chosen file; null when cancelled or not loaded.
Construct* insert_file_command(WindowRef window);
Construct* insert_file(WindowRef window, const char* path);

// The tree of a standard file: `name`, or text `string_id` with the default extension;
// looked for in insert_dir, the FilePath setting's directory or the current directory, then
// beside the program. Null when it cannot be opened.
Construct* load_standard_file(WindowRef window, const char* name, unsigned string_id);

// --- The work file -------------------------------------------------------------------------------

// `segment_file` with its stream open (opened := true when opened here), or null.
TextStream* open_segment_file(bool* opened);
// Closes the segment file's stream; false when the close failed.
bool close_segment_file();

// The freshly written file becomes the work file (the previous one is closed and deleted).
void set_work_file(const char* path, const char* edition, const char* version,
                   std::uint16_t format_subversion);
// Closes and deletes the work file and clears its record; segment_file points to it.
void close_work_file();

// Writes the tree into a new temporary work file, which becomes the work file. 1 on success.
int write_work_file(WindowRef window, Construct* tree, std::uint8_t writer_flags);

// Ends every tree write: offsets rolled back after a failure, committed (and clean bodies
// discarded) after success.
void finish_tree_write(Construct* tree);

// --- Save ----------------------------------------------------------------------------------------

// Saves the document under `path` (with the backup copy and, when configured, the copy
// without markers). 1 when saved and, when configured, the copy written.
int save_document(WindowRef window, const char* path, bool keep_stamp);

// The source with markers into the descriptor's stream and a new work file. 1 on success.
int write_document_files(WindowRef window, DocumentFile* file);

// The copy without markers into the descriptor's stream. 1 on success.
int write_clean_copy(WindowRef window, DocumentFile* file, std::uint16_t copy_options);

// Moves an existing target to its backup name ('~' and the first two letters of its
// extension), replacing an old backup; asks 20022 when that fails. `made` := 1 when the
// backup was made. 1 to go on; 0 (files closed for it reopened) when the target is in use or
// the user declined.
int make_backup_copy(const char* path, int* made);
// After a failed save: the backup gets the target's name back (when made), and the files
// closed for the save are reopened.
void restore_backup_copy(const char* path, int made);

// All lines of the list in memory 0, every segment SEGMENT_LINES_INVALID.
void invalidate_line_numbers(Construct* list);

// --- Small helpers -------------------------------------------------------------------------------

// The destination (260 bytes) becomes: drive and directory of `directory`, the file name of
// the destination, the extension of `pattern`.
void make_export_file_name(char* destination, const char* directory, const char* pattern);

// Generate (2235) and Generate all (2240): the command becomes current, last_write_ok 0, the
// mode prompt goes. Nothing is written; the result is 0.
int generate_command(WindowRef window, std::uint16_t command_id);

// 1 when both paths name the same file: their full paths compared without regard to case.
int is_same_file(const char* path1, const char* path2);

// --- Platform side -------------------------------------------------------------------------------

// The file's modification time in seconds (as the C clock counts), 0 when unreadable.
std::uint32_t file_modification_time(const char* path);
// Sets it; 0 on success, -1 on failure.
int set_file_modification_time(const char* path, std::uint32_t time);
// The system's directory for temporary files, with its trailing separator.
bool temporary_directory(char* buffer, std::size_t size);
// Paths are compared and kept in upper case where the file system ignores case.
void normalize_path_case(char* path);

}  // namespace zent
