// Benchmark of the Structure list's refill over the diagrams of generated C++ sources of about
// 1, 10 and 50 MB whose segment bodies lie on file. The first refill reads the skeleton of
// every segment (each timed run starts from the top list just read, every body on file);
// a refill again over unchanged rows compares them and appends nothing; the count alone
// (the incremental refill) walks the skeletons without making a row text. The
// counters give the rows, the skeletons read and the rows appended per refill, so that the
// growth stays linear in the source.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/formats/segment_bodies.h"
#include "core/formats/text_stream.h"
#include "core/model/tree_fixup.h"
#include "editor/bench/generated_diagram.h"
#include "editor/structure_list.h"
#include "editor/view.h"

namespace {

using namespace zent;

// The list box as a vector of rows.
class Rows : public StructureRows {
 public:
  std::vector<std::string> rows;
  long appended = 0;
  int selected = -1;

  int count() const override { return static_cast<int>(rows.size()); }
  void text(int index, char* buffer, std::size_t size) const override {
    const std::string& row = index >= 0 && index < count() ? rows[index] : empty_;
    const std::size_t n = std::min(row.size(), size - 1);
    std::memcpy(buffer, row.data(), n);
    buffer[n] = '\0';
  }
  void delete_from(int index) override { rows.resize(static_cast<std::size_t>(index)); }
  void append(const char* text) override {
    rows.emplace_back(text);
    ++appended;
  }
  int current() const override { return selected; }
  void set_current(int index) override { selected = index; }

 private:
  std::string empty_;
};

// Segments below the list whose skeleton (or more) is resident.
long resident_segments(Construct* list) {
  long n = 0;
  for (Construct* c = list; c; c = c->next) {
    if (c->kind == KIND_SEGMENT) {
      if (segment_flags(c) & (SEGMENT_SKELETON | SEGMENT_BODY_LOADED)) n += 1 + resident_segments(segment_body(c));
      continue;
    }
    for_each_child_list(1, c, [&n](Construct* child) {
      n += resident_segments(child);
      return 0;
    });
  }
  return n;
}

class ListWorld {
 public:
  explicit ListWorld(int megabytes) : diagram_(megabytes, std::string()) {
    install_view_hooks();
    root = diagram_.root();
  }
  ~ListWorld() {
    free_top();
    remove_view_hooks();
  }
  ListWorld(const ListWorld&) = delete;
  ListWorld& operator=(const ListWorld&) = delete;

  // Every body back on file: the top list read again from the segment file, as a document
  // load leaves it.
  bool read_top_again() {
    free_top();
    TextStream* stream = segment_file ? segment_file->stream : nullptr;
    if (!stream || stream_seek(stream, 8) != 8) return false;
    load_ok = 1;
    Construct* list = read_construct_list(nullptr, stream, READ_KEEP_LINES);
    if (load_ok != 1 || !list) {
      free_construct_list(nullptr, list);
      return false;
    }
    root = complete_loaded_tree(nullptr, nullptr, list);
    return root != nullptr;
  }

  std::size_t source_bytes() const { return diagram_.source_bytes(); }

  Construct* root = nullptr;

 private:
  void free_top() {
    free_construct_list(nullptr, root);
    root = nullptr;
  }

  bench::GeneratedDiagram diagram_;
};

void report(benchmark::State& state, const ListWorld& world, const Rows& rows, long skeletons,
            double runs) {
  state.counters["source_bytes"] = static_cast<double>(world.source_bytes());
  state.counters["rows"] = static_cast<double>(rows.rows.size());
  state.counters["skeletons_read"] = static_cast<double>(skeletons);
  state.counters["rows_appended"] = runs ? static_cast<double>(rows.appended) / runs : 0;
  state.SetComplexityN(static_cast<std::int64_t>(world.source_bytes()));
}

bool made(benchmark::State& state, const ListWorld& world) {
  if (!world.root) state.SkipWithError("the diagram could not be made");
  return world.root != nullptr;
}

void BM_StructureListFirstRefill(benchmark::State& state, int type) {
  const std::uint16_t kind = levellist_kind(type);
  ListWorld world(static_cast<int>(state.range(0)));
  if (!made(state, world)) return;
  Rows rows;
  long skeletons = 0;
  double runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rows.rows.clear();
    const bool ready = world.read_top_again();
    state.ResumeTiming();
    if (!ready) {
      state.SkipWithError("the top list could not be read again");
      break;
    }
    const StructureRefill refill = refill_structure_rows(&rows, world.root, kind, nullptr, false);
    benchmark::DoNotOptimize(refill);
    ++runs;
    state.PauseTiming();
    skeletons = resident_segments(segment_body(world.root));
    if (refill.counted != static_cast<int>(rows.rows.size())) state.SkipWithError("rows and count differ");
    state.ResumeTiming();
  }
  if (rows.rows.empty()) state.SkipWithError("nothing was listed");
  report(state, world, rows, skeletons, runs);
}

// The refill again over rows that hold the list already (the skeletons resident): in full,
// each row compared, or `incremental`, only counted.
void BM_StructureListRefillAgain(benchmark::State& state, int type, bool incremental) {
  const std::uint16_t kind = levellist_kind(type);
  ListWorld world(static_cast<int>(state.range(0)));
  if (!made(state, world)) return;
  Rows rows;
  refill_structure_rows(&rows, world.root, kind, nullptr, false);
  const long skeletons = resident_segments(segment_body(world.root));
  rows.appended = 0;
  double runs = 0;
  for (auto _ : state) {
    const StructureRefill refill = refill_structure_rows(&rows, world.root, kind, nullptr, incremental);
    if (refill.changed) state.SkipWithError("unchanged rows were rebuilt");
    if (refill.counted != static_cast<int>(rows.rows.size())) state.SkipWithError("the count differs from the rows");
    ++runs;
  }
  report(state, world, rows, skeletons, runs);
}

// Each list type is a family of its own, fitted over its sizes.
#define LIST_BENCHMARK(name, label, ...)                                                   \
  BENCHMARK_CAPTURE(name, label, __VA_ARGS__)                                             \
      ->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Complexity()

LIST_BENCHMARK(BM_StructureListFirstRefill, segments, LEVELLIST_SEGMENTS);
LIST_BENCHMARK(BM_StructureListFirstRefill, functions, LEVELLIST_FUNCTIONS);
LIST_BENCHMARK(BM_StructureListRefillAgain, segments_compared, LEVELLIST_SEGMENTS, false);
LIST_BENCHMARK(BM_StructureListRefillAgain, functions_compared, LEVELLIST_FUNCTIONS, false);
LIST_BENCHMARK(BM_StructureListRefillAgain, segments_counted, LEVELLIST_SEGMENTS, true);
LIST_BENCHMARK(BM_StructureListRefillAgain, functions_counted, LEVELLIST_FUNCTIONS, true);

}  // namespace

BENCHMARK_MAIN();
