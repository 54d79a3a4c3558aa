// Benchmark of the editor's interchange import: diagrams of 1,000 to 100,000 constructs, exported once, imported back through the library, the callbacks and the load of the work file.
//
// The cost gets a complexity fit over the sizes, which should come out linear; the counter
// gives the constructs per second. The export's own cost is measured by the writer's
// benchmark in core.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "core/document/document.h"
#include "core/formats/element_stream.h"
#include "core/model/copy_free.h"
#include "importlib/tests/wdx_roundtrip_support.h"

namespace {

using namespace zent;

// One environment for the whole run: the documents, the library, a folder of its own.
test::ImportEnvironment& environment() {
  static test::ImportEnvironment* env = [] {
    auto* e = new test::ImportEnvironment;
    if (!e->set_up()) std::abort();
    return e;
  }();
  return *env;
}

void BM_Import(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  test::ImportEnvironment& env = environment();
  Construct* tree = test::sized_diagram(n);
  const std::string path = env.dir().path("bench-import.WDX");
  if (!env.export_file(path, tree)) state.SkipWithError("export failed");
  free_construct_list(nullptr, tree);
  for (auto _ : state) {
    Construct* imported = env.import_file(path, LOAD_OPEN, READ_KEEP_LINES);
    if (!imported) state.SkipWithError("import failed");
    state.PauseTiming();
    free_construct_list(nullptr, imported);
    close_work_file();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
  state.counters["constructs_per_second"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Import)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oAuto)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
