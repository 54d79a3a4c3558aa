// Interchange (WDX) writer: a whole diagram as keyword lines and text lines, read back by the interchange import library.
//
// Every construct becomes a keyword line that opens it, the keyword lines and texts of its
// parts, and a closing keyword line. The keywords are the numbered texts 1900 to 2150
// (keyword i is text 1900 + i), loaded into a table for the time of one export.
//
// Failures are the sticky flags of the tree writer: `write_ok` (core/formats/element_stream.h)
// is cleared when a segment body cannot be made resident or the export is stopped by
// `export_aborted`; the stream's own error state and `full_disk_drive` say that a write
// failed, and the out-of-memory flag that memory ran out. `write_wdx_file` answers all of
// them at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zent {

struct Construct;
struct TextStream;

// --- The keyword table ------------------------------------------------------------------------

constexpr unsigned kWdxFirstKeywordId = 1900;
constexpr int kWdxKeywordCount = 251;

// Indices into the table of the keywords the writer uses (keyword i is text 1900 + i).
enum WdxKeyword : int {
  WDX_ZENTAVIR = 0,
  WDX_LINE = 1,
  WDX_SHORT_INFO = 2,
  WDX_END_SHORT_INFO = 3,
  WDX_OPTIONS = 4,
  WDX_IF_LAYOUT = 5,
  WDX_LEVEL_NUMBERS = 6,
  WDX_LINE_NUMBERS = 7,
  WDX_SCREEN_FONT = 9,
  WDX_PRINTER_FONT = 10,
  WDX_LAST_LEVEL_ID = 11,
  WDX_END_OPTIONS = 12,
  WDX_DUMMY = 13,
  WDX_LABEL = 14,
  WDX_LEVEL = 61,
  WDX_LEVEL_BODY = 63,
  WDX_END_LEVEL = 64,
  WDX_TEXT = 65,
  WDX_END_TEXT = 67,
};

// Loads the 251 keywords, one pool string per non-empty keyword, for one export. True when
// the table is there; false after message 20066 (system modal warning) when it could not
// be allocated. A second load keeps the table.
bool load_wdx_keywords();
// Frees the table and its strings; nothing without a table.
void free_wdx_keywords();
// Whether the table is loaded now.
bool wdx_keywords_loaded();
// Keyword `index` of the loaded table; "" for an empty keyword, an index out of range or no
// table.
const char* wdx_keyword(int index);

// --- The abort flag ---------------------------------------------------------------------------

// Set by whoever wants the running export stopped; the writer stops at the next construct
// and clears `write_ok`. The export command clears it before it writes.
extern bool export_aborted;

// --- Writing ----------------------------------------------------------------------------------

// Writes the whole interchange file of `tree` (the root list, may be null) into `stream`:
// the header line of keyword "Zentavir" with the edition, version and the time stamp of
// `now` (seconds as the system clock counts them; the document's last-modification text and
// time become that stamp), the short information, the options and the constructs. Loads and
// frees the keyword table itself when none is loaded. True when everything was written:
// table loaded, `write_ok` still set, the stream not failed, memory not exhausted.
bool write_wdx_file(TextStream* stream, Construct* tree, std::uint32_t now);
// The same at the current time.
bool write_wdx_file(TextStream* stream, Construct* tree);

// The options block: Options;, the option text lines (written even when empty) and
// EndOptions;. The keyword table must be loaded.
void write_wdx_options(TextStream* stream);

// The constructs of `list` and of every list below, in order; segment bodies are made
// resident for the write (and offered back afterwards when they were not before). The
// keyword table must be loaded.
void write_wdx_elements(TextStream* stream, Construct* list);

// --- Line forms (the keyword table must be loaded) --------------------------------------------

// "keyword:n", or "keyword;" for line 0, and CR LF. The line is written unsigned.
void write_wdx_keyword_line(TextStream* stream, int keyword, std::uint16_t line);
// One "keyword=" line per line of the text. A line ends at CR LF, CR CR LF (a soft break),
// a lone CR or a lone LF, and every written line ends in CR LF, so no line break is ever
// left inside a written line; a text ending in a line end gives a last empty line. An empty
// or null text writes "keyword=" alone when `when_empty`, else nothing.
void write_wdx_text_lines(TextStream* stream, int keyword, const char* text, bool when_empty);

// --- The stream -------------------------------------------------------------------------------

// The stream flags of an interchange file: OEM conversion when the setting WdxFileFormat is
// "OEM" (its default), else none. Line ends are written as the writer gives them.
std::uint16_t wdx_stream_flags();
// Opens (creates or empties) an interchange file for writing; null when it cannot be opened.
TextStream* open_wdx_stream(const char* path);

}  // namespace zent
