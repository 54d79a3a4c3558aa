// Source parser: reads C, C++ and Java text, with or without marker comments, into the element stream of a temporary diagram file and loads it.
//
// The parser builds no constructs in memory. It walks the scanner's tokens and writes the
// element stream (core/formats/element_stream.h) of the diagram the text describes: statements,
// if, while, for, do-while, switch with its branches, break, continue, return, blocks,
// functions, classes with their access specifiers, and segments. The marker comments
// give the structure back exactly as it was written (segments, block titles, function
// and class bounds, separated statements, raw texts); a plain file gets it from the
// language alone, with every function and class pushed down into a segment of its own
// when the settings ask for it. Everything that is not a recognised construct stays as
// statement text, comments and preprocessor lines included, so that writing the diagram
// back reproduces the source.
//
// One parse at a time runs through `parse_source_file`: the element stream goes into a
// temporary diagram file (header and one TREE chunk), which the documents then load as
// the work file. Errors and warnings go to the document's error file, one line each; any
// error, an abort or exhausted memory gives no tree, and no file but the temporary one
// and the error file is touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/construct.h"
#include "core/platform/message_box.h"

namespace zent {

class Scanner;
struct DocumentFile;
struct SourceHeaderValues;
struct TextStream;

// --- Limits ------------------------------------------------------------------------------------

// The text buffer in which every text is assembled before it is written; a text that does
// not fit a tree string (core/model/tree_fixup.h kMaxTreeTextLength) gives error 431 and stops
// all further output.
constexpr std::size_t kParseTextBufferSize = 30000;
// A statement text longer than this is split at the end of the line that crossed it.
constexpr std::size_t kStatementSplitLength = 15999;
// Lists open at once (constructs inside constructs); deeper text gives error 426.
constexpr int kMaxParseNesting = 256;

// --- Settings of a parse ------------------------------------------------------------------------

struct ParseSettings {
  bool push_down_functions = true;  // `PushDownFunctions` (string 922)
  bool push_down_classes = true;    // `PushDownClasses` (string 920)
};

// Both settings from the program's settings file (section Settings, default on).
ParseSettings parse_settings_from_profile();

// --- One parse ------------------------------------------------------------------------------------

struct ParseResult {
  std::vector<std::uint8_t> tree;  // the root list as an element stream, ended by LIST_END
  bool unwrap = false;             // the lone top segment is to be unwrapped (inserted file)
  bool aborted = false;            // the parse could not run (memory, a work table)
  bool stopped = false;            // a fatal error stopped the output (431, 426)
  unsigned errors = 0;
  unsigned warnings = 0;
  std::uint32_t first_error_line = 0;  // line of the first message; 0 when there is none
  std::uint32_t last_level_id = 0;     // the segment-id counter after the parse
  bool ok() const { return !aborted && !stopped && errors == 0; }
};

// The parse driver: parses the whole text of the scanner (whose options carry the read
// flags' header rules) into result->tree. `read_flags` honours READ_NO_HEADER_VALUES (no
// wrapping; the unwrap flag for a file with a header) and READ_NEW_SEGMENT_IDS (every
// segment written with id 0). The segment-id counter starts at `first_level_id` and
// follows the file's options block and segment markers. Messages are reported through the
// scanner (its error file, when it has one) and counted in the result. Never throws.
void parse_driver(Scanner& scanner, std::uint16_t read_flags, const ParseSettings& settings,
                  std::uint32_t first_level_id, ParseResult* result);

// Writes the result as a diagram file: the header without chunks and one TREE chunk of
// version 14 holding the element stream. False when the stream failed.
bool write_parse_result(TextStream* stream, const ParseResult& result);

// The tree of a result that has no errors, read back from a memory image of its diagram
// file with every segment body at once and completed as after any load (with
// `read_flags` added to READ_BODIES_NOW); null when the result has errors or the read
// failed (nothing is left allocated then).
Construct* load_parse_result(WindowRef window, const ParseResult& result, std::uint16_t read_flags);

// --- What the parse needs from the documents -----------------------------------------------------
// The documents install these. Without them (and for a null member) the parse falls back
// to what is said at each member, which is enough for a program that only reads and
// writes files (tests, command-line tools).
struct SourceParseHost {
  // A new temporary file name (at most size - 1 characters). Fallback: a name in the
  // system's temporary directory that no file has yet.
  bool (*make_temp_file_name)(char* buffer, std::size_t size) = nullptr;
  // Loads the temporary diagram file as the document's work file and answers its tree,
  // null when the load failed. Fallback: reads the file with every body at once,
  // completes the tree and deletes the file.
  Construct* (*load_work_file)(WindowRef window, const char* path, std::uint16_t read_flags) =
      nullptr;
  // Closes and deletes the work file after a load that failed and forgets its name.
  // Fallback: deletes the file by its name.
  void (*close_work_file)(const char* path) = nullptr;
  // Unless READ_NO_HEADER_VALUES: the header values of the file the document takes once
  // the load has succeeded: display options and fonts (the short information and the
  // last-modification text the parse takes itself). Fallback: the fonts are taken where
  // no font has been made from the current record, the options are left alone.
  void (*adopt_header_values)(WindowRef window, const SourceHeaderValues& values) = nullptr;
  // The import report (errors and warnings, the error file). Fallback: nothing.
  void (*report_import_result)(std::uint16_t purpose, std::uint32_t first_error_line,
                               unsigned warnings, unsigned errors, const char* error_file,
                               DocumentFile* document, WindowRef window) = nullptr;
  // The command being run, 0 when none (Generate all, 2245, gets no report). Fallback: 0.
  std::uint16_t (*current_command)() = nullptr;
};
void set_source_parse_host(const SourceParseHost& host);

// --- The parse of a document's file ---------------------------------------------------------------

// Parses the open source file of `document` (from its start, with the source stream flags)
// and loads the result as the work file: the loaded tree, or null. `purpose` is the
// document's load purpose, handed on to the import report. Of the read flags,
// READ_NO_HEADER_VALUES and READ_NEW_SEGMENT_IDS are honoured here, and all go on to the
// load of the work file. The error file is the document's path with the extension
// ".ERR"; when there were messages it is closed and reported.
Construct* parse_source_file(std::uint16_t purpose, std::uint16_t read_flags,
                             DocumentFile* document, WindowRef window);

// The counts and the error file of the last `parse_source_file` (for callers that report
// themselves, and for tests).
struct LastParseReport {
  unsigned errors = 0;
  unsigned warnings = 0;
  std::uint32_t first_error_line = 0;
  bool error_file_written = false;
  std::string error_file;
};
const LastParseReport& last_parse_report();

}  // namespace zent
