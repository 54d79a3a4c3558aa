// libFuzzer target: the source parser over any text, the diagram it loads, and the text written back from it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/formats/element_stream.h"
#include "core/fuzz/fuzz_support.h"
#include "core/settings/settings.h"
#include "core/source/source_header.h"
#include "core/source/source_markers.h"
#include "core/source/source_parser.h"
#include "core/source/source_scanner.h"
#include "core/source/source_writer.h"
#include "core/formats/text_stream.h"

using namespace zent;

namespace {

#define check(condition)                                                              \
  do {                                                                                \
    if (!(condition)) {                                                               \
      std::fprintf(stderr, "invariant broken: %s (line %d)\n", #condition, __LINE__); \
      __builtin_trap();                                                               \
    }                                                                                 \
  } while (0)

struct Parse {
  ParseResult result;
  Construct* tree = nullptr;
};

Parse parse(const std::string& text, std::uint8_t mode, const UserKeywords& keywords) {
  ScannerOptions o;
  o.words = make_marker_words("Zentavir", "Alt");
  o.java_mode = (mode & 1) != 0;
  o.user_keywords = (mode & 2) ? &keywords : nullptr;
  const std::uint16_t flags = (mode & 4) ? (READ_NO_HEADER_VALUES | READ_NEW_SEGMENT_IDS) : 0;
  o.no_header_values = (flags & READ_NO_HEADER_VALUES) != 0;
  o.new_segment_ids = o.no_header_values;
  ParseSettings settings;
  settings.push_down_functions = (mode & 8) == 0;
  settings.push_down_classes = (mode & 16) == 0;
  SourceHeaderValues header;
  Scanner scanner(o, nullptr, &header);
  Parse p;
  // Through a stream with the source flags, as a file is read: tabs expanded, every line
  // end CR LF.
  fuzz::InputStream input(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (!input.stream) return p;
  stream_set_flags(input.stream, STREAM_EXPAND_TABS | STREAM_NORMALIZE_LINE_ENDS);
  if (!scanner.load(input.stream)) return p;
  parse_driver(scanner, flags, settings, 0, &p.result);
  header.release();
  check(p.result.tree.empty() || p.result.tree.back() == LIST_END);
  if (p.result.ok()) {
    p.tree = load_parse_result(nullptr, p.result, READ_KEEP_LINES);
    // What the parser writes without errors always loads (an empty text is an empty list).
    check(p.tree || out_of_memory() || p.result.tree.size() == 1);
  }
  return p;
}

// The text as the scanner reads it: line ends made CR LF by the stream, tabs outside
// literals expanded, up to the first byte 0 or end-of-file character.
std::string as_read(const std::string& text, bool java) {
  fuzz::InputStream input(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (!input.stream) return std::string();
  stream_set_flags(input.stream, STREAM_NORMALIZE_LINE_ENDS);
  std::string all;
  char chunk[4096];
  for (int n; (n = stream_read(input.stream, chunk, sizeof chunk)) > 0;) all.append(chunk, static_cast<std::size_t>(n));
  const std::size_t end = all.find_first_of(std::string("\0\x1A", 2));
  if (end != std::string::npos) all.resize(end);
  return expand_tabs_outside_literals(all.data(), all.size(), java);
}

// The texts of a source that are the user's data, sorted: each closed string or character
// literal whole, and each comment with its runs of blanks and line ends taken as one blank
// and none at its end (saving indents a comment's lines anew). Marker comments and comments that hold a marker
// word (which saving escapes) are left out.
std::vector<std::string> user_texts(const std::string& t, bool java, const MarkerWords& words) {
  std::vector<std::uint8_t> flags;
  scan_literals(t.data(), t.size(), java, &flags);
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < t.size();) {
    if (flags[i] & LITERAL_BYTE) {
      std::size_t e = i;
      while (e < t.size() && (flags[e] & LITERAL_BYTE)) ++e;
      // Closed when the quote that opened it follows it.
      if (i > 0 && e < t.size() && t[e] == t[i - 1] && (t[e] == '"' || t[e] == '\''))
        texts.push_back("L" + t.substr(i - 1, e - i + 2));
      i = e;
    } else if (flags[i] & LITERAL_COMMENT) {
      std::size_t e = i;
      while (e < t.size() && (flags[e] & LITERAL_COMMENT)) ++e;
      // A block comment ends at its "*/", where another comment may begin at once; one
      // that does not end (inline assembler text may hold it) is no comment to compare.
      bool closed = true;
      if (t.compare(i, 2, "/*") == 0) {
        const std::size_t close = t.find("*/", i + 2);
        closed = close != std::string::npos;
        if (closed && close + 2 < e) e = close + 2;
      }
      const std::string comment = t.substr(i, e - i);
      if (closed && !match_marker_comment(t.data(), t.size(), i, words).found &&
          comment.find(kBuiltInMarkerWord) == std::string::npos && comment.find(words.word) == std::string::npos &&
          comment.find(words.alt_word) == std::string::npos) {
        std::string squeezed = "C";
        for (char c : comment) {
          const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n';
          if (!space)
            squeezed += c;
          else if (squeezed.back() != ' ')
            squeezed += ' ';
        }
        // A line comment's blanks at the end of a text are cut with the text's.
        while (squeezed.back() == ' ') squeezed.pop_back();
        texts.push_back(squeezed);
      }
      i = e;
    } else {
      ++i;
    }
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

std::string write_text(Construct* tree) {
  fuzz::OutputStream out;
  if (!out.stream) return std::string();
  write_ok = 1;
  write_source_file(nullptr, tree, out.stream, SOURCE_WRITE_MARKERS, 0);
  if (!write_ok) return std::string();
  std::vector<std::uint8_t> bytes = out.bytes();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool ready = (fuzz::install_silent_host(), true);
  (void)ready;
  static UserKeywords keywords;
  if (keywords.size() == 0) {
    keywords.add("TRACE(level)");
    keywords.add("BEGIN_BLOCK");
  }
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz::reset_program_state();
  settings.java_mode = mode & 1;

  Parse first = parse(text, mode, keywords);
  // Inputs with mode bit 32: the text written from the diagram of any text that opens reads
  // back without errors, and saving what it reads gives the same bytes (users' marker-like
  // comments included). On a failure both saves are left beside the reproducer
  // (roundtrip-save1.txt, roundtrip-save2.txt).
  if (first.tree && (mode & 32)) {
    const std::string saved1 = write_text(first.tree);
    // Saving changes none of the user's literals and comments (a text long enough to be
    // split has its comments closed and opened again at the split, so it is not compared).
    if (!saved1.empty() && !out_of_memory()) {
      const bool java = (mode & 1) != 0;
      const MarkerWords words = make_marker_words("Zentavir", "Alt");
      const std::string input = as_read(text, java);
      if (input.size() <= kStatementSplitLength) {
        // Compared for sources without marker comments, as users bring them: in a diagram's
        // source the markers decide where a comment or a raw text ends (a raw text's line
        // comment stops at the raw end marker), which a reader of literals and comments
        // alone cannot follow.
        // Inline assembler text is neither code nor comment to the scanner (a "/*" in it opens
        // nothing), which this reader of literals and comments does not follow either.
        const bool plain = input.find(kBuiltInMarkerWord) == std::string::npos &&
                           input.find(words.alt_word) == std::string::npos &&
                           input.find("asm") == std::string::npos;
        const std::vector<std::string> before = plain ? user_texts(input, java, words) : std::vector<std::string>();
        const std::vector<std::string> after = plain ? user_texts(saved1, java, words) : std::vector<std::string>();
        const bool same = before == after;
        if (!same) {
          // What only one side holds, for the reproducer's report.
          std::vector<std::string> lost, gained;
          std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost));
          std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(gained));
          for (const std::string& t : lost) std::fprintf(stderr, "lost by the save: [%s]\n", t.c_str());
          for (const std::string& t : gained) std::fprintf(stderr, "new in the save: [%s]\n", t.c_str());
          if (std::FILE* f = std::fopen("roundtrip-save1.txt", "wb")) {
            std::fwrite(saved1.data(), 1, saved1.size(), f);
            std::fclose(f);
          }
        }
        check(same);
      }
    }
    if (!saved1.empty()) {
      Parse second = parse(saved1, mode & ~4, keywords);
      if (!second.result.ok() && !out_of_memory() && !second.result.stopped) {
        if (std::FILE* f = std::fopen("roundtrip-save1.txt", "wb")) {
          std::fwrite(saved1.data(), 1, saved1.size(), f);
          std::fclose(f);
        }
      }
      check(second.result.ok() || out_of_memory() || second.result.stopped);
      if (second.tree && !out_of_memory()) {
        const std::string saved2 = write_text(second.tree);
        if (!(saved2.empty() || out_of_memory() || saved2 == saved1)) {
          // Both saves beside the reproducer, to compare.
          if (std::FILE* f = std::fopen("roundtrip-save1.txt", "wb")) {
            std::fwrite(saved1.data(), 1, saved1.size(), f);
            std::fclose(f);
          }
          if (std::FILE* f = std::fopen("roundtrip-save2.txt", "wb")) {
            std::fwrite(saved2.data(), 1, saved2.size(), f);
            std::fclose(f);
          }
        }
        check(saved2.empty() || out_of_memory() || saved2 == saved1);
      }
      free_construct_list(nullptr, second.tree);
    }
  }
  free_construct_list(nullptr, first.tree);
  fuzz::reset_program_state();
  return 0;
}
