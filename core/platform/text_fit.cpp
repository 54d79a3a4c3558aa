// Shortening texts and paths to a column's width; browsable words.
#include "core/platform/text_fit.h"

#include <cstring>
#include <new>

#include "core/platform/helpers.h"
#include "core/platform/path_parts.h"

namespace zent {
namespace {

// Shortens texts from the end and paths from the middle until a caller-supplied width function
// says they fit. Both fits build a candidate, measure it whole and drop a little more after each
// miss; they give the empty text when nothing is left to drop. The forms with a char buffer run
// the same fits through fit_into, which handles null arguments, truncation and lack of memory.
const char kEllipsis[] = "...";

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Index just behind the first separator at or after `from`, or npos.
std::size_t behind_separator(const std::string& path, std::size_t from) {
  const std::size_t at = path.find_first_of("\\/", from);
  return at == std::string::npos ? at : at + 1;
}

// Length of the part of a path kept in front of "...\" when it is shortened.
std::size_t path_head_length(const std::string& path) {
  const std::string drive = split_path(path).drive;
  if (!drive.empty()) return drive.size();
  if (is_unc_path(path.c_str())) {
    // The search starts behind the leading pair of separators: in \\srv\share it finds index 5, so
    // the head is the 6 characters \\srv\.
    const std::size_t server_end = behind_separator(path, 2);
    if (server_end != std::string::npos) return server_end;
  }
  const std::size_t end = behind_separator(path, 0);
  return end == std::string::npos ? 0 : end;
}

void fit_into(std::string (*fit)(const TextWidth&, const std::string&, int),
              const TextWidth& width_of, const char* text, int width, char* output,
              std::size_t output_size) {
  if (!output || output_size == 0) return;
  output[0] = '\0';
  if (!text) return;
  try {
    copy_bounded(output, fit(width_of, text, width).c_str(), output_size);
  } catch (const std::bad_alloc&) {
    output[0] = '\0';
  }
}

}  // namespace

std::string fit_text(const TextWidth& width_of, const std::string& text, int width) {
  if (width_of(text) <= width) return text;
  std::string shortened = text + kEllipsis;
  std::size_t kept = text.size();
  while (width_of(shortened) > width) {
    if (kept == 0) return std::string();
    // Takes away the last kept byte in front of the dots: "abcd..." becomes "abc...", then
    // "ab...".
    shortened.erase(--kept, 1);
  }
  return shortened;
}

std::string fit_path(const TextWidth& width_of, const std::string& path, int width) {
  if (width_of(path) <= width) return path;
  const std::size_t head = path_head_length(path);
  std::size_t rest = head;
  // "...\" brings its own separator: the one behind a drive ("C:\") is not doubled.
  if (rest < path.size() && is_separator(path[rest])) ++rest;
  const std::string front = path.substr(0, head) + kEllipsis + "\\";
  for (;;) {
    // The first candidate still holds every component behind the head; each miss moves rest behind
    // the next separator and so drops the leftmost one.
    std::string candidate = front + path.substr(rest);
    if (width_of(candidate) <= width) return candidate;
    const std::size_t next = behind_separator(path, rest);
    if (next == std::string::npos) return std::string();
    rest = next;
  }
}

void fit_text_with_ellipsis(const TextWidth& width_of, const char* text, int width,
                            char* output, std::size_t output_size) {
  fit_into(fit_text, width_of, text, width, output, output_size);
}

void fit_path_with_ellipsis(const TextWidth& width_of, const char* path, int width,
                            char* output, std::size_t output_size) {
  fit_into(fit_path, width_of, path, width, output, output_size);
}

bool is_unc_path(const char* path) {
  // The second character is read only when the first is a separator, so an empty text is not read
  // beyond its terminator. A mixed pair such as \/ does not count.
  return path && ((path[0] == '\\' && path[1] == '\\') || (path[0] == '/' && path[1] == '/'));
}

bool is_browsable_word(const char* text) {
  if (!text || !*text) return false;
  bool letter = false;
  for (const char* p = text; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // Plain ASCII ranges instead of isalpha keep the answer independent of the locale; bytes from
    // 0x80 up are refused.
    const bool is_letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!is_letter && !(c >= '0' && c <= '9') && c != '_' && c != '.') return false;
    letter = letter || is_letter;
  }
  return letter;
}

}  // namespace zent
