// Tests that reading and writing a source costs in proportion to its size: what each step
// produces per byte stays flat from 1,000 to 100,000 lines, and 100,000 lines take well
// under 40 times as long as 10,000 (a step quadratic in the size would take about 100
// times as long; the margin is for a loaded machine).
//
// Counts (tokens, element-stream bytes, pool chunks, written bytes) show that no step
// produces more than the file holds. Time is the only witness of work that leaves nothing
// behind (a search repeated per line, a text copied again per piece), so it is compared as
// well: the fastest of a few runs at each size, and a factor far above the tenfold that
// linear cost gives, so that a loaded machine does not fail the test while a quadratic step
// (a hundredfold) does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bench/source_generator.h"
#include "core/model/copy_free.h"
#include "core/formats/element_stream.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/settings/settings.h"
#include "core/source/source_header.h"
#include "core/source/source_parser.h"
#include "core/source/source_scanner.h"
#include "core/source/source_writer.h"
#include "core/formats/text_stream.h"

namespace zent {
namespace {

// Ten times the input may take at most this many times as long.
constexpr double kTimeFactor = 40;


using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What one pass over a text produced, and how long it took.
struct Pass {
  bool ok = false;
  double bytes = 0;
  double stream_bytes = 0;  // element stream of the parse
  double pool_chunks = 0;   // pool chunks and blocks held by the loaded tree
  double written = 0;       // bytes of the file written back with markers
  double seconds = 0;       // parse, load, write and free
};

// The settings that reading and writing use are put back after each test.
class ScalingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = settings;
    set_marker_words("", "");
  }
  void TearDown() override {
    settings = saved_;
    write_ok = 1;
  }

  static std::size_t count_tokens(const std::string& text) {
    SourceHeaderValues header;
    Scanner scanner(scanner_options_from_settings(), nullptr, &header);
    std::size_t tokens = 0;
    if (scanner.set_text(text.data(), text.size()))
      while (scanner.scan_token().kind != TOKEN_END) ++tokens;
    header.release();
    return tokens;
  }

  // Parses the text into a tree, writes it back (markers and work file, as a save does,
  // into streams that only count) and frees it.
  static Pass run(const std::string& text) {
    Pass p;
    p.bytes = static_cast<double>(text.size());
    const int chunks_before = pool_live_allocations();
    const Clock::time_point start = Clock::now();
    SourceHeaderValues header;
    Scanner scanner(scanner_options_from_settings(), nullptr, &header);
    if (!scanner.set_text(text.data(), text.size())) return p;
    ParseResult result;
    parse_driver(scanner, 0, ParseSettings(), 0, &result);
    header.release();
    Construct* tree = result.ok() ? load_parse_result(nullptr, result, 0) : nullptr;
    if (!tree) return p;
    p.pool_chunks = static_cast<double>(pool_live_allocations() - chunks_before);
    TextStream* out = stream_open_memory(nullptr, 0, MEMORY_STREAM_NEW | MEMORY_STREAM_RAW, 0);
    TextStream* work = stream_open_memory(nullptr, 0, MEMORY_STREAM_NEW | MEMORY_STREAM_RAW, 0);
    write_ok = 1;
    write_source_file(nullptr, tree, out, SOURCE_WRITE_MARKERS | SOURCE_WRITE_WORK_FILE, 0, work);
    stream_flush(out, true);
    p.written = static_cast<double>(out->used);
    const bool written = write_ok != 0 && !stream_failed(out) && !stream_failed(work);
    stream_close(out);
    stream_close(work);
    free_construct_list(nullptr, tree);
    p.seconds = seconds_since(start);
    p.stream_bytes = static_cast<double>(result.tree.size());
    p.ok = written;
    return p;
  }

  // The fastest of `runs` passes (counts are the same each time).
  static Pass best_of(const std::string& text, int runs) {
    Pass best = run(text);
    for (int i = 1; i < runs && best.ok; ++i) {
      Pass p = run(text);
      if (!p.ok) return p;
      best.seconds = std::min(best.seconds, p.seconds);
    }
    return best;
  }

  Settings saved_;
};

struct Family {
  GeneratedLanguage language;
  GeneratedShape shape;
};

std::string family_name(const Family& f) {
  return std::string(generated_language_name(f.language)) + " " + generated_shape_name(f.shape);
}

std::string generate(const Family& f, std::size_t lines) {
  GeneratedSourceOptions options;
  options.language = f.language;
  options.shape = f.shape;
  options.lines = lines;
  return generate_source(options).text;
}

// Each measure per source byte at `big` lies within a factor of two of that at `small`.
void expect_flat(const Pass& small, const Pass& big, const char* what) {
  SCOPED_TRACE(what);
  struct Measure {
    const char* name;
    double small, big;
  };
  const Measure measures[] = {
      {"element-stream bytes", small.stream_bytes, big.stream_bytes},
      {"pool chunks", small.pool_chunks, big.pool_chunks},
      {"written bytes", small.written, big.written},
  };
  for (const Measure& m : measures) {
    // A handful of chunks is mostly the fixed part; their count says nothing yet.
    if (m.small < 50) continue;
    const double per_small = m.small / small.bytes;
    const double per_big = m.big / big.bytes;
    EXPECT_GT(per_big, per_small * 0.5) << m.name;
    EXPECT_LT(per_big, per_small * 2.0) << m.name;
  }
}

TEST_F(ScalingTest, GeneratedFilesCostInProportionToTheirLength) {
  // Functions pushed down into segments; methods in a class body in Java mode; and a header,
  // whose text outside any construct is one statement the reader splits into pieces. (The
  // benchmark runs the other shapes; each 100,000-line pass costs here as well.)
  const Family families[] = {
      {GeneratedLanguage::C, GeneratedShape::MANY_FUNCTIONS},
      {GeneratedLanguage::JAVA, GeneratedShape::ONE_CLASS},
      {GeneratedLanguage::C, GeneratedShape::DEFINITIONS},
  };
  for (const Family& f : families) {
    SCOPED_TRACE(family_name(f));
    settings.java_mode = f.language == GeneratedLanguage::JAVA ? 1 : 0;
    const std::string small = generate(f, 1000);
    const std::string medium = generate(f, 10000);
    const std::string large = generate(f, 100000);

    // The scanner: tokens per byte are a property of the text, not of its length.
    const double tokens_small = static_cast<double>(count_tokens(small)) / static_cast<double>(small.size());
    const double tokens_large = static_cast<double>(count_tokens(large)) / static_cast<double>(large.size());
    EXPECT_GT(tokens_large, tokens_small * 0.5);
    EXPECT_LT(tokens_large, tokens_small * 2.0);

    const Pass p1 = run(small);
    Pass p10 = best_of(medium, 3);
    Pass p100 = run(large);
    ASSERT_TRUE(p1.ok && p10.ok && p100.ok) << "a generated file did not read and write back";
    expect_flat(p1, p10, "1,000 to 10,000 lines");
    expect_flat(p10, p100, "10,000 to 100,000 lines");
    // One slow pass may be the machine; a second look decides.
    if (p100.seconds >= kTimeFactor * p10.seconds) {
      p10.seconds = std::min(p10.seconds, best_of(medium, 3).seconds);
      p100.seconds = std::min(p100.seconds, run(large).seconds);
    }
    EXPECT_LT(p100.seconds, kTimeFactor * p10.seconds)
        << "10,000 lines: " << p10.seconds * 1e3 << " ms, 100,000 lines: " << p100.seconds * 1e3 << " ms";
  }
}

// A loaded tree holds one construct per element, so the allocator must hand out a slot in
// constant time however many chunks are already full.
TEST_F(ScalingTest, AllocatingManyConstructsTakesTimeInProportionToTheirNumber) {
  auto allocate = [](std::size_t count) {
    std::vector<Construct*> held;
    held.reserve(count);
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < count; ++i) {
      Construct* c = alloc_construct(KIND_STATEMENT);
      if (!c) {
        clear_out_of_memory();  // the tests after this one still need memory
        break;
      }
      held.push_back(c);
    }
    const double seconds = seconds_since(start);
    const bool all = held.size() == count;
    for (Construct* c : held) free_block(c);
    return all ? seconds : -1.0;
  };
  // 800 and 8,000 full chunks of constructs; a loaded tree of 100,000 lines holds about 4,600
  // chunks of all sizes.
  const std::size_t small = 800 * static_cast<std::size_t>(kPoolSlotsPerChunk);
  double t_small = 1e9, t_large = 1e9;
  for (int i = 0; i < 3; ++i) {
    t_small = std::min(t_small, allocate(small));
    t_large = std::min(t_large, allocate(10 * small));
  }
  ASSERT_GT(t_small, 0.0) << "memory ran out";
  ASSERT_GT(t_large, 0.0) << "memory ran out";
  EXPECT_LT(t_large, kTimeFactor * t_small) << small << " constructs: " << t_small * 1e3 << " ms, " << 10 * small
                                   << " constructs: " << t_large * 1e3 << " ms";
}

}  // namespace
}  // namespace zent
