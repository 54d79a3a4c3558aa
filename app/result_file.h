// The result file as the Result file window shows it: reading it with its limit, its line
// ends, where the caret goes back to, and the source line number under the caret.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zent {

struct TextStream;

constexpr std::size_t RESULT_READ_SIZE = 30000;   // bytes read from the file at most
constexpr std::size_t RESULT_KEEP_SIZE = 29999;   // of them shown at most
constexpr std::size_t RESULT_TEXT_LIMIT = 29998;  // characters once every line ends in CR LF
constexpr std::size_t RESULT_LINE_BUFFER = 1024;  // a line as the jump reads it (1023 used)

// The text the window shows.
struct ResultText {
  std::string text;       // every LF preceded by a CR, every other CR dropped
  bool too_long = false;  // the text lacks part of the file: message 20630
};

// The shown text of the `count` bytes read from the result file. 29999 bytes or more are
// too long (only the first 29999 are used); when making the line ends CR LF would pass 29998
// characters the text ends there (a CR LF goes in whole) and is too long too. A NUL
// byte is shown as a blank, so the text after it is not lost to the control.
ResultText make_result_text(const char* data, std::size_t count);

// Reads at most 30000 bytes from `stream` and makes the shown text. False when the read
// failed (`out` is then emptied).
bool read_result_text(TextStream* stream, ResultText* out);

// Opens the result file for reading, sharing allowed, with the stream flags the run left
// (with STREAM_OEM the text comes in as ANSI). Null when it cannot be had.
TextStream* open_result_file(const char* path, std::uint16_t stream_flags);

// Where the caret goes back to in `text` for a saved line and column: the line clamped to the
// last line, the column to that line's length.
struct ResultCaret {
  std::size_t index = 0;  // character index into text
  unsigned line = 0;
  unsigned column = 0;
};
ResultCaret result_caret_position(const std::string& text, unsigned line, unsigned column);

// The source line number under the caret in `line`, of which `count` characters are valid
// (EM_GETLINE's count; at most 1023 are looked at). `start` and `end` are the selection's
// columns in that line. Without a selection (start == end) the digits around the caret
// count: from the caret left over the digits before it, then the digits from there. With a
// selection, blanks at its start are skipped and the digits that follow up to its end count.
// No digits, or a number too large for an unsigned value, give 0.
unsigned pick_line_number(const char* line, int count, int start, int end);

// The window's title "<program> - <result file>"; empty (the title stays) without a result
// file.
std::string result_window_title(const char* program_name, const char* result_file);

}  // namespace zent
