// libFuzzer target: the source scanner, its marker and header readers and the marker escaping over any text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/fuzz/fuzz_support.h"
#include "core/platform/helpers.h"
#include "core/source/source_header.h"
#include "core/source/source_markers.h"
#include "core/source/source_scanner.h"

using namespace zent;

namespace {

// A broken invariant names itself before the fuzzer records the input.
#define check(condition)                                                        \
  do {                                                                          \
    if (!(condition)) {                                                         \
      std::fprintf(stderr, "invariant broken: %s (line %d)\n", #condition, __LINE__); \
      __builtin_trap();                                                         \
    }                                                                           \
  } while (0)

// Drives one Scanner from set_text to its end token and holds the offsets it hands out against the
// text length. Single bits of mode pick the options, so one byte reaches their combinations: 0x13
// gives the "Mark" words, java_mode and no_header_values.
void scan_all(const std::uint8_t* data, std::size_t size, std::uint8_t mode,
              const UserKeywords& keywords) {
  ScannerOptions o;
  o.words = make_marker_words(mode & 1 ? "Mark" : "Zentavir", "Alt_Word");
  o.java_mode = (mode & 2) != 0;
  o.preprocessor_column = (mode & 4) ? 1 : -1;
  o.inline_assembler = (mode & 8) ? "" : "asm";
  o.no_header_values = (mode & 16) != 0;
  o.new_segment_ids = (mode & 32) != 0;
  o.user_keywords = &keywords;
  SourceHeaderValues values;
  Scanner s(o, nullptr, &values);
  // A refused text is an allowed outcome, not a broken invariant.
  if (!s.set_text(reinterpret_cast<const char*>(data), size)) return;

  // Every token but the last moves on, so a text of n characters has at most n + 1.
  std::size_t tokens = 0;
  for (;;) {
    Token t = s.scan_token();
    check(t.start <= t.end && t.end <= s.length());
    check(t.line >= 1 && t.line == s.line_of(t.start));
    if (t.kind == TOKEN_END) break;
    // Tested after the end token has left the loop, because that one may be empty. An empty token
    // elsewhere could hold the scanner at one place for ever.
    check(t.end > t.start);
    check(++tokens <= s.length() + 1);
    if (t.text_end > t.text_start) {
      check(t.text_end <= s.length());
      std::string text = s.marker_text(t);
      // Lines come out with CR LF even where the text has LF alone.
      check(text.size() <= 2 * (t.text_end - t.text_start));
    }
    // Candidate offsets are checked only when present is set. The name must lie inside the header,
    // and construct_text gets the header range only after it has proved ordered and in bounds.
    if (t.kind == TOKEN_OPEN_BRACE) {
      const FunctionCandidate& f = s.function_candidate();
      if (f.present) {
        check(f.header_start <= f.header_end && f.header_end <= s.length());
        check(f.name_start <= f.name_end && f.name_end <= f.header_end);
        s.construct_text(f.header_start, f.header_end);
      }
      const ClassCandidate& c = s.class_candidate();
      if (c.present) check(c.keyword_end <= s.length() && c.name_end <= s.length());
    }
    // The result may equal t.end and does not move the scanner; the next scan_token goes on from
    // its own position.
    std::uint32_t after = s.end_of_line_comments(t.end);
    check(after >= t.end && after <= s.length());
  }
  // The strict comparison means that a comment within one line must not appear among the spans.
  for (const CommentSpan& span : s.comment_spans())
    check(span.first_line < span.last_line && span.end <= s.length());
  s.construct_text(0, s.length(), (mode & 64) != 0);
  values.release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The fuzzer calls this function many times in one process. The static initialiser installs the
  // host once, before the first scan.
  static bool ready = (fuzz::install_silent_host(), true);
  (void)ready;
  static UserKeywords keywords;
  // The size test keeps later inputs from adding the two keywords again.
  if (keywords.size() == 0) {
    keywords.add("BEGIN_BLOCK");
    keywords.add("TRACE(level)");
  }
  // The first byte is the mode, so an empty input has nothing to read.
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  ++data;
  --size;

  scan_all(data, size, mode, keywords);

  // The writer's side of the format on the same bytes, as a NUL-terminated text.
  std::string text(reinterpret_cast<const char*>(data), size);
  // Cuts the text at its first NUL, so that size() agrees with the strlen results below: the five
  // bytes a, b, NUL, c, d become "ab" with size 2.
  text = text.c_str();
  const MarkerWords words = make_marker_words(mode & 1 ? "Mark" : "Zentavir", "Alt_Word");
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  escape_marker_comments(buffer.data(), words);
  check(std::strlen(buffer.data()) == text.size());
  unsigned removed = 0, escaped = 0;
  strip_comment_delimiters(buffer.data(), words, &removed, &escaped);
  // Each counted removal takes two characters: with removed at 2 the buffer must be 4 shorter than
  // the text.
  check(std::strlen(buffer.data()) + 2 * removed == text.size());
  check(std::strstr(buffer.data(), "/*") == nullptr && std::strstr(buffer.data(), "*/") == nullptr);

  read_header_version(text.data(), text.size(), words);
  std::size_t offset = 0;
  // A length of 0 passes the check as long as the offset itself stays within the text.
  std::size_t n = find_function_name(text.c_str(), &offset);
  check(offset + n <= text.size());
  n = find_class_name(text.c_str(), &offset);
  check(offset + n <= text.size());

  // The Open dialog's preview through a stream.
  fuzz::InputStream input(data, size);
  if (input.stream) {
    char* info = nullptr;
    char* stamp = nullptr;
    read_source_header(input.stream, &info, &stamp);
    free_block(info);
    free_block(stamp);
  }
  return 0;
}
