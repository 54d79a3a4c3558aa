// Interchange (WDX) import: the driver that runs the import library over a document's file, the seven callbacks that write what it delivers into a temporary diagram file, the debug log and the report of the messages.
//
// One import runs at a time. `read_interchange_file` opens a temporary file, writes the
// diagram header and a TREE chunk into it, hands the library a ParserInterface whose
// callbacks write the library's elements, levels and lists as the element stream, and
// loads the file as the work file when the import succeeded. The library is reached
// through `ParserLibraryHost`: the program loads ZENT-IMP.DLL on Windows, the native build
// and the tests install the portable entry or a fake of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/document/document.h"
#include "core/settings/font_spec.h"

namespace zent {

struct TextStream;
// The library's record and entry (core/formats/parser_interface.h, which is not included
// here: its ParseResult names the library's results, not the source parser's record).
struct ParserInterface;
using ZentParseProc = std::uint16_t (*)(ParserInterface* record);

// Element types above the construct kinds: the file's header data.
enum ImportElementType : std::uint16_t {
  IMPORT_SHORT_INFO = 1000,
  IMPORT_IF_LAYOUT = 1001,
  IMPORT_LEVEL_NUMBERS = 1002,
  IMPORT_LINE_NUMBERS = 1003,
  IMPORT_SCREEN_FONT = 1004,
  IMPORT_PRINTER_FONT = 1005,
  IMPORT_LAST_LEVEL_ID = 1006,
  IMPORT_PRIVILEGES = 1007,
};

// --- The library ---------------------------------------------------------------------------------
// Each member may be null; the fallback is said at it.
struct ParserLibraryHost {
  // Loads the library at `path` for one import; null when it cannot be loaded, which the
  // loader has reported itself (message 20036, or the out-of-memory state). Fallback:
  // nothing loads, message 20036 with the path and -1.
  void* (*load_library)(const char* path, WindowRef owner) = nullptr;
  // The library's entry, bound by its exported spelling "ZENT_PARSE"; null when the
  // library has none. Fallback: none.
  ZentParseProc (*bind_entry)(void* library) = nullptr;
  // Frees what load_library loaded. Fallback: nothing.
  void (*free_library)(void* library) = nullptr;
  // What the record's `file_handle` carries for the document's DOS handle, which is sought
  // to the file's start: the system's handle on Windows. Fallback: the DOS handle itself as
  // a pointer-sized number (what the portable entry reads through dos_read).
  void* (*file_handle)(int dos_handle) = nullptr;
  // The program's string 39 and installation directory for the record are taken from the
  // texts and from `DocumentHost::program_directory`.
};
void set_parser_library_host(const ParserLibraryHost& host);

// --- What the import and its report need from above ----------------------------------------------
// Each member may be null; the fallback is said at it.
struct InterchangeImportHost {
  // Starts an editor's finished command line (shown in its normal state) through the
  // program's starter; false when it did not start, which the starter has reported
  // itself (message 20042). Fallback: nothing starts, message 20042 with the command.
  bool (*start_command)(const char* command) = nullptr;
  // A font of the imported file for the command's device (7400 screen, 7450 printer), taken
  // once the import has loaded: the font code matches it against the device's fonts and
  // resets the device's metrics when it changed. Fallback: the record replaces the current
  // one when no font has been made from that yet.
  void (*adopt_font)(int command, const FontSpec& stored) = nullptr;
};
void set_interchange_import_host(const InterchangeImportHost& host);

// --- The import ----------------------------------------------------------------------------------

// Imports the open interchange file of `document` (its stream is closed and cleared
// afterwards). `purpose` is the document's LoadPurpose, `flags` the read flags (of them
// READ_NO_HEADER_VALUES and READ_NEW_SEGMENT_IDS are honoured here; all go on to the load
// of the work file). Returns the loaded tree, or null when the import failed: then no
// work file is made and the document's tree, options, fonts and segment counter are as
// they were. Installed as DocumentHost::read_interchange_file.
Construct* read_interchange_file(std::uint16_t purpose, WindowRef window, std::uint16_t flags,
                                 DocumentFile* document);

// Runs the library over the DOS handle (positioned at the file's start) with `output` as
// the callbacks' stream: loads it (text 2199 in the installation directory), binds its
// entry, fills the record, calls it, frees the library. Returns the library's result, 0
// when the record could not be made; marks the import failed for every result but 0 and 1
// (10: message 20619; 11: message 20086; 18: the out-of-memory flag), for a missing
// library or entry (message 20036 with the path and -1), and when a callback answered -1.
std::uint16_t run_parser_library(int dos_handle, TextStream* output, WindowRef owner);

// The report of an import or source parse with messages (nothing without errors and
// warnings): the question or information that ErrFileEditor and SourceFileEditor choose,
// LockSourceOnWarnings for a document opened with warnings only, then the chosen editors'
// commands with their placeholders replaced. Installed as
// SourceParseHost::report_import_result.
void report_import_result(std::uint16_t purpose, std::uint32_t first_error_line, unsigned warnings,
                          unsigned errors, const char* error_file, DocumentFile* document,
                          WindowRef window);

// The editor commands that a report runs, in order: the error-file editor first. Pure:
// the settings' command texts, the names and the line go in; an empty text for an editor
// that does not run. Paths holding blanks are quoted unless the template quotes them.
struct EditorCommands {
  std::string error_file_editor;
  std::string source_file_editor;
};
EditorCommands make_editor_commands(const char* error_editor_template,
                                    const char* source_editor_template, const char* shown_file,
                                    const char* error_file, std::uint32_t first_error_line);

// What one import keeps between the callbacks. The file's header values are kept here and
// become the document's only once the work file has loaded, so that a failed import leaves
// the document's short information, options, fonts and segment counter as they were. It
// stays as the import left it (its streams closed, its short information given away or
// freed) until the next import starts.
struct ImportState {
  TextStream* output = nullptr;
  std::uint16_t read_flags = 0;
  std::uint16_t result = 0;  // the library's result (0 when it did not run)
  bool failed = false;       // no tree
  bool callback_failed = false;

  std::string document_path;
  std::string error_file;
  TextStream* error_stream = nullptr;
  bool error_file_tried = false;
  bool error_file_failed = false;  // it could not be made or written (or names the document)
  std::uint32_t first_error_line = 0;
  std::uint16_t errors = 0;
  std::uint16_t warnings = 0;

  TextStream* debug_log = nullptr;
  unsigned levels = 0;  // WRITE_LEVEL_START_V2 calls
  unsigned lists = 0;   // WRITE_TREE_START calls

  bool short_info_given = false;
  char* short_info = nullptr;  // pool string
  bool if_vertical = false;
  bool level_numbers = false;
  bool line_numbers = false;
  bool screen_font_given = false;
  bool printer_font_given = false;
  std::uint32_t level_id = 0;  // the file's segment counter as the import advances it

  // The error file was made and holds the messages.
  bool error_file_written() const { return error_file_tried && !error_file_failed; }
};
// The current import's state, or the last one's once it has ended.
const ImportState& last_import();

// --- The callbacks -------------------------------------------------------------------------------
// Called by the library during run_parser_library; `user` is the output stream. The
// program exports them under these names. The five stream callbacks answer -1 once the
// output has failed (which stops the library and fails the import), WRITE_ELEMENT_V2 also
// for an element type it cannot write (a segment, 14, or an unknown code).

int WRITE_ELEMENT_V2(void* user, std::uint16_t line, std::uint16_t type, std::uint16_t reserved1,
                     std::uint16_t wdx_line, const char* text, std::uint32_t reserved2,
                     const void* reserved3, std::uint32_t reserved4, const void* reserved5,
                     std::uint16_t param1, std::uint16_t param2);
int WRITE_LEVEL_START_V2(void* user, std::uint16_t level_line, std::uint16_t offset,
                         std::uint16_t title_line, const char* title, std::uint32_t* position,
                         std::uint32_t level_id, std::uint32_t reserved, const char* entry_name);
int WRITE_LEVEL_END(void* user, std::uint32_t position, std::uint32_t source_position,
                    std::uint32_t source_length, std::uint16_t lines);
int WRITE_TREE_START(void* user, std::uint16_t owner_kind, std::uint16_t role);
int WRITE_TREE_END(void* user);
int PARSE_ERROR_V2(std::uint16_t line, const char* text, std::uint16_t continues);
int WRITE_DEBUG(const char* text);

}  // namespace zent
