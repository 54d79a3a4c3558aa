// Benchmark of the interchange export: diagrams of generated sources from about 1,000 to 100,000 constructs written as interchange files, into a stream that only counts and into a real file.
//
//   wdx_bench [benchmark options]
//
// The diagram is made once per size (the source parsed as opening a file does) and is not
// timed; each iteration writes the whole file. Every case reports the constructs written,
// the bytes of the file, bytes_per_second and the time per construct, which stays flat
// while the cost grows linearly; the library also fits the complexity over the sizes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "core/bench/source_generator.h"
#include "core/formats/element_stream.h"
#include "core/formats/text_stream.h"
#include "core/formats/wdx_writer.h"
#include "core/model/copy_free.h"
#include "core/model/construct.h"
#include "core/platform/global_memory.h"
#include "core/settings/settings.h"
#include "core/source/source_header.h"
#include "core/source/source_parser.h"
#include "core/source/source_scanner.h"

namespace zent {
namespace {

// A global memory block holding the text and a stream reading it as a source file is read.
struct TextReader {
  explicit TextReader(const std::string& text) {
    block = global_alloc(GLOBAL_MOVEABLE, static_cast<std::uint32_t>(text.size() + 1));
    if (!block) return;
    std::memcpy(global_lock(block), text.data(), text.size());
    global_unlock(block);
    stream = stream_open_memory(block, static_cast<std::uint32_t>(text.size()), MEMORY_STREAM_RAW,
                                source_stream_flags());
  }
  ~TextReader() {
    if (stream) stream_close(stream);
    global_free(block);
  }
  GlobalHandle block = nullptr;
  TextStream* stream = nullptr;
};

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "wdx_bench: %s\n", why.c_str());
  std::exit(2);
}

Construct* parse_to_tree(const std::string& text) {
  SourceHeaderValues header;
  Scanner scanner(scanner_options_from_settings(), nullptr, &header);
  TextReader reader(text);
  ParseResult result;
  Construct* tree = nullptr;
  if (scanner.load(reader.stream)) {
    parse_driver(scanner, 0, ParseSettings(), 0, &result);
    if (result.ok()) tree = load_parse_result(nullptr, result, 0);
  }
  header.release();
  return tree;
}

std::size_t count_constructs(const Construct* list) {
  std::size_t n = 0;
  for (const Construct* c = list; c; c = c->next) {
    ++n;
    for_each_child_list(0, const_cast<Construct*>(c), [&](Construct* child) {
      n += count_constructs(child);
      return 1;
    });
  }
  return n;
}

// One diagram per wanted size, kept for the whole run.
struct Diagram {
  Construct* tree = nullptr;
  std::size_t constructs = 0;
};

const Diagram& diagram_of(std::int64_t wanted) {
  static std::map<std::int64_t, Diagram> made;
  auto it = made.find(wanted);
  if (it != made.end()) return it->second;
  // About one construct per generated line of C++: grow the source until it is reached.
  GeneratedSourceOptions options;
  options.language = GeneratedLanguage::CPP;
  options.lines = static_cast<std::size_t>(wanted);
  Diagram d;
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (d.tree) free_construct_list(nullptr, d.tree);
    d.tree = parse_to_tree(generate_source(options).text);
    if (!d.tree) fail("the generated source of " + std::to_string(options.lines) + " lines did not parse");
    d.constructs = count_constructs(d.tree);
    if (static_cast<std::int64_t>(d.constructs) >= wanted) break;
    options.lines = options.lines * 3 / 2;
  }
  return made.emplace(wanted, d).first->second;
}

void report(benchmark::State& state, const Diagram& d, std::uint32_t bytes) {
  state.SetComplexityN(static_cast<std::int64_t>(d.constructs));
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
  state.counters["constructs"] = static_cast<double>(d.constructs);
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.counters["per_construct"] = benchmark::Counter(
      static_cast<double>(d.constructs) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void export_counting(benchmark::State& state) {
  const Diagram& d = diagram_of(state.range(0));
  std::uint32_t bytes = 0;
  for (auto _ : state) {
    TextStream* stream = stream_open_memory(nullptr, 0, MEMORY_STREAM_NEW | MEMORY_STREAM_RAW, 0);
    write_ok = 1;
    if (!write_wdx_file(stream, d.tree, 1)) fail("the export failed");
    stream_flush(stream, true);
    bytes = stream->used;
    stream_close(stream);
  }
  report(state, d, bytes);
}

void export_into_file(benchmark::State& state) {
  const Diagram& d = diagram_of(state.range(0));
  char path[] = "/tmp/wdx_bench.XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) fail("no temporary file");
  close(fd);
  std::uint32_t bytes = 0;
  for (auto _ : state) {
    TextStream* stream = open_wdx_stream(path);
    if (!stream) fail("the file cannot be opened");
    write_ok = 1;
    if (!write_wdx_file(stream, d.tree, 1)) fail("the export failed");
    bytes = static_cast<std::uint32_t>(stream_tell(stream));
    if (stream_close(stream) != 0) fail("the file cannot be closed");
  }
  unlink(path);
  report(state, d, bytes);
}

BENCHMARK(export_counting)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(export_into_file)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zent

BENCHMARK_MAIN();
