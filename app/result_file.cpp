// The result file as the Result file window shows it: reading, line ends, caret and line jump.
#include "app/result_file.h"

#include <climits>
#include <vector>

#include "core/formats/text_stream.h"

namespace zent {

namespace {

// Plain range comparison works for negative char values too and does not depend on the locale.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Every CR is dropped and every LF written as CR LF, so "a\nb\r\n" becomes "a\r\nb\r\n" and a lone
// CR vanishes. Input of exactly RESULT_KEEP_SIZE bytes already counts as too long.
ResultText make_result_text(const char* data, std::size_t count) {
  ResultText result;
  if (!data) count = 0;
  if (count >= RESULT_KEEP_SIZE) {
    result.too_long = true;
    count = RESULT_KEEP_SIZE;
  }
  // The extra eighth is room for the added CRs; text with many short lines simply grows further.
  result.text.reserve(count + count / 8);
  for (std::size_t i = 0; i < count; ++i) {
    const char c = data[i];
    if (c == '\r') continue;
    if (c == '\n') {
      // A line end goes in whole or not at all, so the text never ends in a lone CR.
      if (result.text.size() + 2 > RESULT_TEXT_LIMIT) {
        result.too_long = true;
        break;
      }
      result.text += "\r\n";
      continue;
    }
    if (result.text.size() + 1 > RESULT_TEXT_LIMIT) {
      result.too_long = true;
      break;
    }
    // A zero byte would end the text early wherever it is used as a C string.
    result.text += c == '\0' ? ' ' : c;
  }
  return result;
}

// The output is emptied before the stream is checked, so a failed read leaves no old text behind.
// An empty file is a success with empty text.
bool read_result_text(TextStream* stream, ResultText* out) {
  if (!out) return false;
  *out = ResultText();
  if (!stream) return false;
  std::vector<char> buffer(RESULT_READ_SIZE);
  const int count = stream_read(stream, buffer.data(), static_cast<int>(buffer.size()));
  if (count < 0) return false;
  *out = make_result_text(buffer.data(), static_cast<std::size_t>(count));
  return true;
}

TextStream* open_result_file(const char* path, std::uint16_t stream_flags) {
  if (!path || !*path) return nullptr;
  return stream_open(path, nullptr, DOS_OPEN_READ | DOS_SHARE_DENY_NONE, stream_flags);
}

ResultCaret result_caret_position(const std::string& text, unsigned line, unsigned column) {
  ResultCaret caret;
  std::size_t start = 0;
  unsigned at = 0;
  while (at < line) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;  // past the last line: the last one
    start = end + 2;
    ++at;
  }
  std::size_t line_end = text.find("\r\n", start);
  if (line_end == std::string::npos) line_end = text.size();
  const std::size_t length = line_end - start;
  caret.line = at;
  caret.column = column < length ? column : static_cast<unsigned>(length);
  caret.index = start + caret.column;
  return caret;
}

// With start equal to end, the caret may stand inside or right after a number: in "foo.c 123"
// position 8 moves back to 6 and gives 123. A selection from 7 to 9 is read as it stands and gives
// 23. The result is 0 when no digit is found.
unsigned pick_line_number(const char* line, int count, int start, int end) {
  if (!line || count <= 0) return 0;
  const int used = count < static_cast<int>(RESULT_LINE_BUFFER) - 1
                       ? count
                       : static_cast<int>(RESULT_LINE_BUFFER) - 1;
  if (start < 0) start = 0;
  if (end < 0) end = 0;
  if (start > used) start = used;
  int pos = start;
  int stop;
  if (start != end) {
    while (pos < used && pos < end && is_blank(line[pos])) ++pos;
    stop = end < used ? end : used;
  } else {
    while (pos > 0 && is_digit(line[pos - 1])) --pos;
    const int limit = static_cast<int>(RESULT_LINE_BUFFER) - 2;
    stop = used < limit ? used : limit;
  }
  unsigned value = 0;
  for (; pos < stop && is_digit(line[pos]); ++pos) {
    const unsigned digit = static_cast<unsigned>(line[pos] - '0');
    // Tested before the multiplication, because unsigned overflow would wrap to a wrong line: with
    // 32 bits 4294967295 passes and 4294967296 gives 0.
    if (value > (UINT_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

std::string result_window_title(const char* program_name, const char* result_file) {
  if (!result_file || !*result_file) return std::string();
  return std::string(program_name ? program_name : "") + " - " + result_file;
}

}  // namespace zent
