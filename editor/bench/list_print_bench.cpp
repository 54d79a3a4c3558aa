// Benchmark of the list printer's wrapping over 1,000 to 100,000 rows, one text of as many
// words and one word of as many characters, printed on a recording printer whose characters
// are all of one width. The complexity fits should come out linear: a line measures a bounded
// prefix, however long the rest of its text or word is.
#include <benchmark/benchmark.h>

#include <string>

#include "core/platform/profile.h"
#include "editor/list_print.h"
#include "editor/tests/list_print_support.h"

namespace {

using namespace zent;

// A recording printer installed for one run; its record is dropped as it grows.
class Printer {
 public:
  Printer() { set_list_print_backend(&calls, &surface); }
  ~Printer() { set_list_print_backend(nullptr, nullptr); }
  void forget() {
    calls.calls.clear();
    surface.drawn.clear();
    surface.statuses.clear();
  }
  testing_support::RecordingPrintCalls calls;
  test::FixedWidthSurface surface{&calls};
};

void BM_WrapRows(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Printer printer;
  std::vector<std::string> rows;
  for (int i = 0; i < n; ++i)
    rows.push_back(std::to_string(i) + " segment " + std::to_string(i) +
                   (i % 4 == 0 ? std::string(" with a title that runs on ") + std::string(180, 'x') : ""));
  for (auto _ : state) {
    if (!begin_list_print(nullptr)) {
      // The loop goes on after SkipWithError: without a job there is no printer to use.
      state.SkipWithError("no job");
      break;
    }
    for (const std::string& row : rows) {
      print_wrapped_text(row.c_str(), list_printer->text_left, 40);
      list_new_line();
    }
    end_list_print();
    printer.forget();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_WrapRows)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// One text of n words, or one word of n characters, wrapped over as many lines as it takes.
void wrap_one_text(benchmark::State& state, const std::string& text) {
  Printer printer;
  for (auto _ : state) {
    if (!begin_list_print(nullptr)) {
      // The loop goes on after SkipWithError: without a job there is no printer to use.
      state.SkipWithError("no job");
      break;
    }
    print_wrapped_text(text.c_str(), list_printer->text_left, 40);
    end_list_print();
    printer.forget();
  }
  state.SetComplexityN(static_cast<int64_t>(text.size()));
}

void BM_WrapLongText(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < state.range(0); ++i) text += "word" + std::to_string(i % 100) + " ";
  wrap_one_text(state, text);
}
BENCHMARK(BM_WrapLongText)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_WrapLongWord(benchmark::State& state) {
  wrap_one_text(state, std::string(static_cast<std::size_t>(state.range(0)), 'w'));
}
BENCHMARK(BM_WrapLongWord)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
