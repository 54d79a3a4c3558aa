// libFuzzer target: the source parser over any text, the diagram it loads, and the text written back from it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
