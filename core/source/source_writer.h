// Source file writer: the construct tree as C, C++ or Java text with marker comments, the work file's element stream in the same pass, or the copy without markers.
//
// Saving writes the source with markers (header, options block, segment, block, function,
// class, separator, empty-statement and raw markers) and, element by element while it
// goes, the document's new work file, so that every construct there carries the line at
// which its text now stands. The copy without markers is the same walk with every marker
// left out (core/source/source_copy.h). Texts that could not be read back as they stand are kept
// verbatim between raw markers; marker-like comments in the users' texts are escaped.
//
// The writer is not re-entered: one write runs at a time and owns the writer state below.
// It changes the model's texts in place (trailing blanks cut, marker words escaped,
// delimiters removed from titles and the short information, empty titles turned into
// placeholders). Failures are the sticky flags of the tree writer: `write_ok`, the streams'
// error state, `full_disk_drive` and the out-of-memory flag.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"
#include "core/source/source_markers.h"

namespace zent {

struct TextStream;

// --- Flags of a write ---------------------------------------------------------------------

enum SourceWriteFlags : std::uint16_t {
  SOURCE_WRITE_WORK_FILE = 0x01,  // also write every construct's element to the work file
  SOURCE_WRITE_MARKERS = 0x02,    // header, options block and all marker comments
  SOURCE_WRITE_REPORT = 0x04,     // show the replaced-word and removed-delimiter counts
};
// What a save passes: work file, markers and the report.
constexpr std::uint16_t kSaveSourceFlags =
    SOURCE_WRITE_WORK_FILE | SOURCE_WRITE_MARKERS | SOURCE_WRITE_REPORT;

// The copy flags (used only without markers) are the `CopyOption` bits of core/settings/settings.h:
// last-modification text, short information, segment titles, block titles.

// The command "Generate all": while it runs the counts are not reported.
constexpr std::uint16_t kGenerateAllCommand = 2245;

// --- What the writer reads from outside the model ------------------------------------------
// The display options belong to the layout and the running command to the frame; they
// install these at start-up. Without them the options are those the document's file
// carried (`display_option` of core/formats/diagram_file.h) and no command runs.
struct SourceWriterHost {
  // Whether a display option (`DisplayOption` of core/formats/diagram_file.h) is on; asked once
  // per write with markers, for the options block.
  bool (*display_option)(int option) = nullptr;
  // The id of the command being run, 0 when none; asked before the counts are reported.
  std::uint16_t (*current_command)() = nullptr;
};
void set_source_writer_host(const SourceWriterHost& host);

// --- The write -------------------------------------------------------------------------------

// Writes the whole source of the root list into `out`. With SOURCE_WRITE_WORK_FILE the
// element stream goes into `work` in the same pass: the diagram file header without
// chunks, then one TREE chunk holding the root list, every element with the line at which
// its text now starts; segments written there become loaded and clean with their record
// at the new position (a body loaded for the write is discarded again). The document
// values come from their owners: short information and last-modification text
// (core/formats/diagram_file.h), fonts (core/settings/font_spec.h), the segment-id counter
// (core/model/factory.h), display options (SourceWriterHost); the layout settings and marker
// words from the settings. `copy_flags` counts only without markers. A segment body that
// cannot be made resident clears `write_ok` (also for the copy, which would otherwise be
// incomplete); a failed stream or exhausted memory stops the write, the stream's drive
// is left in `full_disk_drive` and `write_ok` is cleared.
void write_source_file(WindowRef window, Construct* root, TextStream* out, std::uint16_t flags,
                       std::uint16_t copy_flags, TextStream* work = nullptr);

// --- Results of the last write ---------------------------------------------------------------

// The line being written (from 1): after a write, the number of lines written + 1.
std::uint32_t source_writer_line();
// Marker-like forms escaped, and comment delimiters removed from titles and the short
// information, by the last write (the counts messages 20401 and 20402 report).
unsigned source_replaced_word_count();
unsigned source_removed_delimiter_count();

// --- Pieces with their own rules -------------------------------------------------------------

// Writes `count` characters of `text` (-1: up to its NUL) and counts one line for every
// CR directly followed by LF in what it wrote (a pair split between two calls counts too).
void write_source_text(TextStream* stream, const char* text, int count);

// Writes the short information in lines of at most 79 characters: a longer line is broken
// with a backslash; CR CR LF (a soft line break) is dropped; each line ended costs its
// length + 2 of a budget of 29,989 characters, and where the budget would run out writing
// stops with message 20631. The last line has no line end unless it holds 78 or more
// characters (then a backslash and CR LF, so that the comment end stands on its own line).
void write_short_info(TextStream* stream, const char* text, std::size_t length);

// Whether the line (`length` characters, no line end) starts a preprocessor line; lines
// that continue one (the state says the previous line ended with a backslash) are not
// starts. The state becomes whether the next line continues the preprocessor line.
bool is_preprocessor_line(const char* line, std::size_t length, bool* continues);

// --- Whether a text can stand as plain code ---------------------------------------------------

// The tests by the place of a text. The first four are those of `needs_raw_markers`.
enum SourceTextTest : int {
  TEXT_TEST_STATEMENT = 1,
  TEXT_TEST_CLASS_HEADER = 2,
  TEXT_TEST_CLASS_TAIL = 3,
  TEXT_TEST_FUNCTION_HEADER = 4,
  TEXT_TEST_CONDITION = 5,   // if, while, do-while, switch
  TEXT_TEST_FOR_HEADER = 6,  // the condition test with semicolons allowed
  TEXT_TEST_CASE_LABEL = 7,
  TEXT_TEST_RETURN = 8,
};

struct SourceTextVerdict {
  bool raw = false;        // keep verbatim between raw markers
  bool new_line = false;   // start on a line of its own (a preprocessor line comes first)
  bool ends_open = false;  // ends in a "//" comment or a preprocessor line: what closes it
                           // must go onto the next line
  bool quoted_brace = false;  // a "{" or "}" in a literal, a comment or a directive
  bool ends_in_label = false; // a statement whose code ends in a single ":" (a label)
};

// Tests a text for the place it is written at. Marker-like comments in it are escaped in
// place first (counted in *escaped, which may be null); string and character literals and
// "//" comments are never changed. A raw verdict also sets the other two.
SourceTextVerdict test_source_text(char* text, SourceTextTest test, bool java_mode,
                                   const MarkerWords& words, unsigned* escaped);

// The statement, class-header, class-tail and function-header tests (which 1 to 4).
bool needs_raw_markers(char* text, int which, bool java_mode, const MarkerWords& words,
                       unsigned* escaped);

}  // namespace zent
