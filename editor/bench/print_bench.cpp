// Benchmark of counting the pages of a whole diagram, as the Print dialog's preview list does,
// over 1,000 to 100,000 segments nested up to eight deep, each one page or three pages wide.
// The walk visits each segment once and the grid of each is bounded, so the complexity fit
// should come out linear in the number of segments.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_set>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/settings/settings.h"
#include "editor/print_job.h"
#include "editor/view.h"
#include "render/output_device.h"

namespace {

using namespace zent;

// A device of 1000 x 1500 pixels with a font 7 wide and 16 high.
class FixedMeasurer : public Measurer {
 public:
  TextMetrics text_metrics() override {
    TextMetrics m{};
    m.tmHeight = 16;
    m.tmAveCharWidth = m.tmMaxCharWidth = 7;
    return m;
  }
  Extent text_extent(const char*, int length) override {
    return Extent{static_cast<std::uint16_t>(7 * length), 16};
  }
  int device_caps(DeviceCap cap) override {
    return cap == DEVCAP_HORZRES ? 1000 : cap == DEVCAP_VERTRES ? 1500 : 0;
  }
  Point device_to_logical(Point p) override { return p; }
};

// Segments in `wide` are three pages wide, the others one page.
class CountingDevice : public PrintPageDevice {
 public:
  explicit CountingDevice(const std::unordered_set<const Construct*>* wide) : wide_(wide) {}
  Measurer* measurer() override { return &measurer_; }
  Extent layout(Construct* segment, Construct*) override {
    return wide_->count(segment) ? Extent{2600, 400} : Extent{500, 400};
  }
  std::int32_t printer_font_height() override { return -16; }
  int printer_font_type() override { return 0; }
  std::int32_t points_to_pixels(std::int32_t points) override { return points * 4; }
  bool select_fitted_font(std::int32_t) override { return false; }
  void drop_fitted_font() override {}
  void draw_page(Construct*, Construct*, std::uint32_t) override {}
  void add_preview_entry(Construct*, int across, int down) override { entries += across * down; }
  int check_extent(Construct*, Extent) override { return 1; }
  long entries = 0;

 private:
  const std::unordered_set<const Construct*>* wide_;
  FixedMeasurer measurer_;
};

// `n` segments below a top segment, in chains of eight segments nested in each other, each
// with a statement before its inner segment; every third made goes into `wide`.
Construct* build_diagram(int n, std::unordered_set<const Construct*>* wide) {
  Construct* first = nullptr;
  Construct* last = nullptr;
  for (int made = 0; made < n;) {
    Construct* inner = nullptr;
    for (int depth = 0; depth < 8 && made < n; ++depth, ++made) {
      Construct* body = new_statement("x = 1;");
      body->next = inner;
      inner = wrap_in_segment(body, false);
      if (made % 3 == 0) wide->insert(inner);
    }
    if (!first)
      first = inner;
    else
      last->next = inner;
    last = inner;
  }
  Construct* top = wrap_in_segment(first, true);
  set_back_links(top, nullptr);
  return top;
}

void BM_CountPagesOfTheWholeDiagram(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  install_view_hooks();
  std::unordered_set<const Construct*> wide;
  Construct* top = build_diagram(n, &wide);
  set_diagram_root(top);
  ViewWindow* view = new_view(nullptr, nullptr);
  current_view = view;
  view->shown_segment = top;
  const PrintSettings saved = print_settings;
  print_settings.PrtArea = 4;
  print_settings.PrtPageHeader = 0;
  CountingDevice device(&wide);
  set_print_job_page(device.measurer(), false);
  long pages = 0;
  for (auto _ : state) {
    OutputScope scope(DEVICE_PRINTER, OUTPUT_COUNT_PAGES_DIALOG);
    pages = print_selected_area(&device);
    benchmark::DoNotOptimize(pages);
  }
  // One page for the top, three for every third segment, one for the others.
  const long want = 1 + n + 2 * static_cast<long>(wide.size());
  if (pages != want) state.SkipWithError(("counted " + std::to_string(pages)).c_str());
  state.SetComplexityN(n);
  state.counters["segments"] = n;
  print_settings = saved;
  current_view = nullptr;
  free_view(view);
  set_diagram_root(nullptr);
  free_construct_list(nullptr, top);
  remove_view_hooks();
}
BENCHMARK(BM_CountPagesOfTheWholeDiagram)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
