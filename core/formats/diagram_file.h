// The binary diagram file: 8-byte header naming edition and version, then tagged chunks with the header values, display options and the construct tree.
//
// The same format is the work file from which segment bodies are paged, the intermediate
// file of the source parser and the interchange import, a diagram file opened as a document
// and the private clipboard block. All numbers are little-endian; every field is written and
// read one by one. The tree inside the TREE chunk is the element stream
// (core/formats/element_stream.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/model/construct.h"
#include "core/settings/font_spec.h"
#include "core/platform/message_box.h"

namespace zent {

struct TextStream;

// --- The descriptor of a file that holds a document ---------------------------------------
// Its operations (open, save, the work file) live with the documents; the readers here fill
// in the edition, version and format sub-version of the file read.

enum FileKind : std::uint16_t {
  FILE_KIND_BINARY = 0,      // binary diagram file of this or a compatible edition
  FILE_KIND_SOURCE = 1,
  FILE_KIND_VRX_BINARY = 2,  // binary diagram file of the host editions, converted while read
  FILE_KIND_WDX = 3,         // interchange file
};

// Where a load comes from; it chooses the wording of the load messages.
enum DocSource : std::uint16_t {
  DOC_SOURCE_FILE = 0,
  DOC_SOURCE_CLIPBOARD = 1,
  DOC_SOURCE_EMBEDDED = 2,
};

struct DocumentFile {
  char path[260];                   // full path; empty for an untitled document
  TextStream* stream;               // open stream, null while closed
  std::uint16_t write_protected;
  std::uint16_t closed_for_now;     // closed around a rename
  std::uint16_t saved_stream_flags; // stream flags to reopen with
  std::uint16_t released_to_editor;
  std::uint16_t kind;               // FileKind
  std::uint32_t time_stamp;         // modification time when opened or saved
  char edition[4];                  // edition code of the header, blank-padded, NUL
  char version[4];                  // version of the header, NUL-terminated
  std::uint16_t format_subversion;  // tree format sub-version
  std::uint16_t source;             // DocSource
};

// The descriptor from which segment bodies are read (the work file, or a temporary one
// during a load); null while there is none. Owned by the documents.
extern DocumentFile* segment_file;

// --- Header ---------------------------------------------------------------------------------

constexpr std::size_t kDiagramHeaderSize = 8;
constexpr std::size_t kChunkHeaderSize = 10;

// Edition codes, by index: string 10000 + index, blank-padded to three characters.
enum EditionIndex : int {
  EDITION_C = 0,
  EDITION_COB = 1,
  EDITION_COL = 2,
  EDITION_LUM = 3,
  EDITION_VR = 4,
  EDITION_VRX = 5,
  EDITION_RIX = 6,
  EDITION_DS = 7,
  EDITION_CPP = 8,
  EDITION_ASM = 9,
  EDITION_CXX = 10,
};
constexpr int kEditionCodeCount = 11;

// Flags of write_diagram_header.
enum DiagramHeaderFlags : std::uint8_t {
  HEADER_ONLY = 0x02,  // the 8-byte header without the header chunks
};

// --- Program-wide values that the header chunks carry --------------------------------------

extern char* short_info;                      // pool string or null
extern char* last_modification;               // pool string or null
extern std::uint32_t last_modification_time;  // seconds, as the system clock gives them

// The file being read: edition code (three characters, NUL), version (three characters,
// NUL) and tree format sub-version.
extern char file_edition[4];
extern char file_version[4];
extern std::uint16_t file_format_subversion;

// Set by every format message of a load, so that a load shows at most one.
extern std::uint16_t format_error_reported;

// Keeps the description of the file being read (edition, version, sub-version) for the
// scope's life: a read nested in another (a body read on demand, a file's preview) puts back
// what the outer read found.
struct FormatScope {
  char edition[4];
  char version[4];
  std::uint16_t subversion;
  FormatScope() : subversion(file_format_subversion) {
    std::memcpy(edition, file_edition, sizeof edition);
    std::memcpy(version, file_version, sizeof version);
  }
  ~FormatScope() {
    std::memcpy(file_edition, edition, sizeof edition);
    std::memcpy(file_version, version, sizeof version);
    file_format_subversion = subversion;
  }
  FormatScope(const FormatScope&) = delete;
  FormatScope& operator=(const FormatScope&) = delete;
};

// --- Display options and fonts -----------------------------------------------------------------
// The FOPT chunk carries three display options and the screen and printer fonts
// (`screen_font`, `printer_font`, core/settings/font_spec.h). The layout and font code install a host
// at start-up; until then, and for every null member, the options are kept here and a font
// read from a file is taken as it stands while its record has no font made from it yet.

enum DisplayOption : int {
  OPTION_IF_VERTICAL = 0,      // ifs drawn vertically (IFDA)
  OPTION_SEGMENT_NUMBERS = 1,  // segment numbers shown (LEVN)
  OPTION_LINE_NUMBERS = 2,     // line numbers shown (LINN)
};

// The stored form of a font record; the older form holds its first 133 bytes.
constexpr std::size_t kFontRecordSize = 137;
constexpr std::size_t kFontRecordOldSize = 133;
// The commands that name the two fonts.
constexpr int kScreenFontCommandId = 7400;
constexpr int kPrinterFontCommandId = 7450;

struct DiagramFileHost {
  bool (*get_option)(int option) = nullptr;
  void (*set_option)(int option, bool on) = nullptr;
  // A font read from a file for the command's device (7400 screen, 7450 printer): the font
  // code adopts it (matches it against the device's fonts) and resets the device metrics
  // when the font changed. The record has been checked: its names end within their fields
  // and its numbers lie in the ranges a font can have.
  void (*adopt_font)(int command, const FontSpec& stored) = nullptr;
  // Busy cursor on (true) and back (false) around a read.
  void (*show_busy_cursor)(bool busy) = nullptr;
};
void set_diagram_file_host(const DiagramFileHost& host);

// The display options of the document, through the host when it has them, else kept here:
// read from a file's option chunks or options block, and written back by every save.
bool display_option(int option);
void set_display_option(int option, bool on);

// Shows the busy cursor (true) or gives the previous one back (false) through the host.
void diagram_busy_cursor(bool busy);

// Whether a stored font record (133 or 137 bytes) is one a font can have: names terminated
// within their fields, weights, sizes and resolutions in range. Only such records are adopted.
bool font_record_plausible(const std::uint8_t* record, std::size_t size);

// --- Writing --------------------------------------------------------------------------------

// The header with the edition code (blank-padded) and version "6.0"; unless HEADER_ONLY, then
// the chunks KINF, DATE, PVER, ENDI, FOPT and OLEL.
void write_diagram_header(TextStream* stream, std::uint8_t flags, const char* edition_code);

// The TREE chunk (version 14) with first..last (all when last is null), with these
// tree_writer_flags.
void write_tree_chunk(WindowRef window, Construct* first, Construct* last, TextStream* stream,
                      std::uint8_t writer_flags);

// A chunk header with length 0; answers its position (-1 when the stream failed).
std::int32_t begin_chunk(TextStream* stream, const char* tag, std::uint16_t version);
// Patches the length (current position - header position - 10) and returns to the end.
void end_chunk(TextStream* stream, std::int32_t header_position);

void write_flag_chunk(TextStream* stream, const char* tag, bool value);
void write_font_chunk(TextStream* stream, const char* tag, int command);
void write_format_options(TextStream* stream);
void write_last_level_id(TextStream* stream);

// --- Reading --------------------------------------------------------------------------------

// 1 when the header is of an accepted edition and a supported version; else 0 with load_ok
// cleared and, when reporting, the format message (by source) shown. Fills file_edition and
// file_version.
int read_diagram_header(TextStream* stream, const DocumentFile* document, bool report,
                        std::uint16_t source);

// The tree of the document file's stream, or null; load_ok as the element reader leaves it
// (cleared also when no TREE chunk could be read). The file's edition, version and format
// sub-version go into the descriptor.
Construct* read_diagram_file(WindowRef window, DocumentFile* document, std::uint16_t flags);

// 0 with the header read, 1 at the end of the stream, 2 when the stream failed or ended
// inside the header.
int read_chunk_header(TextStream* stream, char tag[4], std::uint16_t* version,
                      std::uint32_t* length);
// Seeks to body start + length; 2 when that fails, else 0.
int skip_chunk(TextStream* stream, std::int32_t body_start, std::uint32_t length);

// The FOPT body of `length` bytes at the current position.
void read_format_options(TextStream* stream, std::uint32_t length);
// A font sub-chunk body of `length` bytes (version 2: 133-byte form, 3: 137-byte form); a
// chunk shorter than its form is ignored.
void read_font_chunk(TextStream* stream, std::uint16_t version, std::uint32_t length,
                     int command);
// The OLEL body: last_level_id := its value.
void read_last_level_id(TextStream* stream, std::uint32_t length);

// 0 when the code's three characters equal edition `index` blank-padded; else non-zero.
int compare_edition_code(const char* code, int index);
// Whether the code is any of the eleven edition codes.
bool is_edition_code(const char* code);

// Message 20001 (file, with its name shortened against the Open directory), 20002
// (clipboard) or 20003 (embedded object) with the edition code without trailing blanks and
// the format text; sets format_error_reported.
void report_unsupported_format(std::uint16_t source, const DocumentFile* document,
                               const char* format_text, const char* edition);

}  // namespace zent
