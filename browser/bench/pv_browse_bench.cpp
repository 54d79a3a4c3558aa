// Benchmark of reference searches: a symbol referred to 1,000 to 100,000 times, every referring object twice, so that listing and de-duplicating the rows is measured; the time per reference stays flat while the search is linear.
//
//   pv_browse_bench [benchmark options]
//
// Each case writes one project file, then times whole reference searches (open, search,
// rows listed, project closed) and reads every row back once, as the list dialog does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "browser/pv_kit.h"
#include "browser/pv_library.h"
#include "browser/tests/pv_library_support.h"

namespace zent {
namespace {

// `references` references to the object "target": from references / 2 objects, each twice
// (the second gives no row), one in sixteen at line 0.
std::string referenced_project(std::size_t references) {
  std::string text = "V2.50\r\nO\tF\t0\t0\t0\t0\ttarget\tSRC\\TARGET.C\t1\r\n";
  const std::size_t objects = references / 2;
  char line[128];
  for (std::size_t i = 1; i <= objects; ++i) {
    std::snprintf(line, sizeof line, "O\tF\t%zu\t0\t0\t0\tcaller%zu\tSRC\\C%zu.C\t%zu\r\n", i, i, i % 97, i);
    text += line;
  }
  for (std::size_t n = 0; n < references; ++n) {
    std::size_t from = n % objects + 1;
    std::snprintf(line, sizeof line, "R\t0\t%zu\tSRC\\C%zu.C\t%zu\t1\r\n", from, from % 97, from % 16 ? from + 10 : 0);
    text += line;
  }
  return text;
}

void BM_ReferenceSearch(benchmark::State& state) {
  const std::size_t references = std::size_t(state.range(0));
  test::ProjectFolder folder;
  std::string project = folder.write("BIG.PVX", referenced_project(references));
  test::RecordingHost host;
  host.add_window(test::handle(1), test::handle(100));
  PvLibrary library(host);
  char path[kPvPathMax];
  std::strcpy(path, project.c_str());
  std::size_t rows = 0;
  for (auto _ : state) {
    BrowseRequest request;
    request.window = test::handle(1);
    request.lpszBrowser = path;
    request.size = kPvPathMax;
    request.symbol = "target";
    request.eDefRef = search_ref;
    if (library.browse(request) != PTK_OK) {
      state.SkipWithError("the reference search failed");
      break;
    }
    char kind[50], file[kPvPathMax];
    std::uint32_t line = 0;
    rows = 0;
    for (std::uint16_t r = library.get_row(RowStep::First, test::handle(1), kind, 50, file, kPvPathMax, &line);
         r == PTK_OK; r = library.get_row(RowStep::Next, test::handle(1), kind, 50, file, kPvPathMax, &line))
      ++rows;
    benchmark::DoNotOptimize(rows);
    library.close(test::handle(1));
  }
  state.counters["rows"] = double(rows);
  state.counters["per_reference"] =
      benchmark::Counter(double(references), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetComplexityN(std::int64_t(references));
}
BENCHMARK(BM_ReferenceSearch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
}  // namespace zent

BENCHMARK_MAIN();
