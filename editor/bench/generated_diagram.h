// Diagrams of generated C++ sources for the editor's benchmarks: the source of about the
// size asked for is parsed as opening it parses it (every function and class pushed down
// into a segment of its own), then written as a segment file into memory and its top list
// read back, so that every body lies on file as a loaded document leaves it.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "core/bench/source_generator.h"
#include "core/formats/text_stream.h"
#include "core/model/tree_fixup.h"
#include "core/platform/global_memory.h"
#include "core/source/source_header.h"
#include "core/source/source_parser.h"
#include "core/source/source_scanner.h"
#include "editor/tests/line_search_on_file.h"

namespace zent {
namespace bench {

// The tree of a source text, or null when it has errors or memory ran out.
inline Construct* parse_source_text(const std::string& text) {
  GlobalHandle block = global_alloc(GLOBAL_MOVEABLE, static_cast<std::uint32_t>(text.size() + 1));
  if (!block) return nullptr;
  std::memcpy(global_lock(block), text.data(), text.size());
  global_unlock(block);
  TextStream* stream = stream_open_memory(block, static_cast<std::uint32_t>(text.size()),
                                          MEMORY_STREAM_RAW, source_stream_flags());
  Construct* tree = nullptr;
  if (stream) {
    SourceHeaderValues header;
    Scanner scanner(scanner_options_from_settings(), nullptr, &header);
    if (scanner.load(stream)) {
      ParseResult result;
      parse_driver(scanner, 0, ParseSettings(), 0, &result);
      if (result.ok()) tree = load_parse_result(nullptr, result, 0);
    }
    header.release();
    stream_close(stream);
  }
  global_free(block);
  return tree;
}

// A generated C++ source of at least `bytes` bytes with many functions and classes, and
// behind it `tail` (more source text).
inline GeneratedSource generated_source_of_size(std::size_t bytes, const std::string& tail) {
  GeneratedSourceOptions options;
  options.language = GeneratedLanguage::CPP;
  options.shape = GeneratedShape::MANY_FUNCTIONS;
  options.crlf = false;  // as a file written on this system; the reader makes CR LF
  // The generator's lines are of a steady mean length: a sample gives the number needed.
  options.lines = 4000;
  const GeneratedSource sample = generate_source(options);
  const double per_line = static_cast<double>(sample.text.size()) / static_cast<double>(sample.lines);
  options.lines = static_cast<std::size_t>(static_cast<double>(bytes) / per_line) + 1;
  GeneratedSource source = generate_source(options);
  source.text += tail;
  return source;
}

// The diagram of a generated source of about `megabytes` MB, bodies on file.
class GeneratedDiagram {
 public:
  GeneratedDiagram(int megabytes, const std::string& tail) {
    const GeneratedSource source =
        generated_source_of_size(static_cast<std::size_t>(megabytes) * 1024 * 1024, tail);
    bytes_ = source.text.size();
    functions_ = source.functions;
    Construct* tree = parse_source_text(source.text);
    if (!tree) return;
    set_back_links(tree, nullptr);
    file_ = std::make_unique<test::OnFileDiagram>(tree);
  }
  GeneratedDiagram(const GeneratedDiagram&) = delete;
  GeneratedDiagram& operator=(const GeneratedDiagram&) = delete;

  // The top segment (null when the source could not be parsed or written); the caller frees
  // it while this lives, since its segment file is this one's.
  Construct* root() const { return file_ ? file_->root() : nullptr; }
  std::size_t source_bytes() const { return bytes_; }
  // Function and method definitions of the source (the tail not counted).
  std::size_t functions() const { return functions_; }

 private:
  std::size_t bytes_ = 0;
  std::size_t functions_ = 0;
  std::unique_ptr<test::OnFileDiagram> file_;
};

}  // namespace bench
}  // namespace zent
