// Benchmark of segment layout: the cost of laying out segments of 1,000 to 100,000 constructs, and of the skipped layout of a current segment.
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <utility>

#include "core/model/copy_free.h"
#include "core/platform/helpers.h"
#include "core/model/work_buffers.h"
#include "render/keywords.h"
#include "render/layout.h"
#include "render/measurer.h"
#include "render/output_device.h"

namespace zent {
namespace {

// A font one pixel high and one pixel wide on square pixels: rows are 3 pixels high, so
// that segments of 100,000 constructs stay inside the worksheet.
class TinyFont : public Measurer {
 public:
  TextMetrics text_metrics() override {
    TextMetrics m{};
    m.tmHeight = 1;
    m.tmAveCharWidth = 1;
    m.tmMaxCharWidth = 1;
    return m;
  }
  Extent text_extent(const char*, int length) override {
    // Same limit as extent_half in the GDI measurer: a length of 32767 is returned as it is, 32768
    // or more becomes the too-large mark 0x8000.
    return Extent{static_cast<std::uint16_t>(length > 0x7FFF ? 0x8000 : length), 1};
  }
  int device_caps(DeviceCap cap) override {
    // Both axes come to 4 pixels per millimetre (640 / 160 and 480 / 120), which is what makes the
    // pixels square.
    switch (cap) {
      case DEVCAP_HORZSIZE: return 160;
      case DEVCAP_VERTSIZE: return 120;
      case DEVCAP_HORZRES: return 640;
      case DEVCAP_VERTRES: return 480;
      default: return 0;
    }
  }
  Point device_to_logical(Point p) override { return p; }
};

Construct* stmt(const char* text) {
  Construct* c = alloc_construct(KIND_STATEMENT);
  set_construct_text(c, pool_strdup(text));
  return c;
}

Construct* node(std::uint16_t kind, std::initializer_list<std::pair<std::uint16_t, Construct*>> lists) {
  Construct* c = alloc_construct(kind);
  for (const auto& [role, list] : lists) set_child(list, c, role);
  return c;
}

// About n constructs: columns of `rows` statements with a loop now and then, side by
// side in the branches of horizontal ifs.
Construct* column_of(int n, int* made) {
  Construct* first = nullptr;
  Construct* last = nullptr;
  for (int i = 0; i < n;) {
    Construct* c;
    // A loop stands for three constructs: the while, its condition and its body. It may overshoot
    // n by up to two: n = 10 gives nine statements and a loop, 12 in all, so the true number is
    // added to *made.
    if (i % 10 == 9) {
      c = node(KIND_WHILE, {{ROLE_CONDITION, stmt("i < n")}, {ROLE_BODY, stmt("i++;")}});
      i += 3;
    } else {
      c = stmt("x = x + 1;");
      i += 1;
    }
    *made += c->kind == KIND_WHILE ? 3 : 1;
    if (last) last->next = c; else first = c;
    last = c;
  }
  return first;
}

Construct* wide_body(int n, int rows, int* made) {
  if (n <= rows) return column_of(n, made);
  Construct* then_list = column_of(rows, made);
  // The 2 stands for the if and its condition. With 4000 rows, n = 10000 leaves 5998 for the else
  // branch, which splits again into 4000 and 1996; n = 100000 nests 24 ifs.
  Construct* else_list = wide_body(n - rows - 2, rows, made);
  *made += 2;
  return node(KIND_IF, {{ROLE_CONDITION, stmt("k")}, {ROLE_THEN, then_list}, {ROLE_ELSE, else_list}});
}

Construct* make_segment(int n, int* made) {
  Construct* s = alloc_construct(KIND_SEGMENT);
  set_segment_info(s, static_cast<SegmentInfo*>(alloc_block(sizeof(SegmentInfo))));
  set_segment_flags(s, SEGMENT_BODY_LOADED);
  set_child(stmt("title"), s, ROLE_HEADER);
  set_child(wide_body(n, 4000, made), s, ROLE_BODY);
  // Runs last, when header and body both hang on the segment. The segment and its title are not
  // counted in *made.
  set_back_links(s, nullptr);
  return s;
}

// The constructor of the global g_setup runs before main, so keywords and the screen font
// generation are set up before a benchmark builds its first segment.
struct Setup {
  Setup() {
    keyword_table = load_string_list(kFirstKeywordId, kKeywordCount);
    install_keyword_support();
    bump_font_generation(DEVICE_SCREEN);
  }
} g_setup;

void BM_LayoutSegment(benchmark::State& state) {
  TinyFont dc;
  int made = 0;
  Construct* segment = make_segment(static_cast<int>(state.range(0)), &made);
  for (auto _ : state) {
    // Without this the layout would still be current after the first round, and the rest would
    // time the skip that BM_CurrentLayoutIsSkipped measures.
    invalidate_segment_layout(segment);
    layout_segment(&dc, segment, segment);
    benchmark::DoNotOptimize(segment_info(segment)->geometry[DEVICE_SCREEN].total);
  }
  if (!is_layout_usable(segment, DEVICE_SCREEN)) state.SkipWithError("the segment exceeds the worksheet");
  // The fit uses the number of constructs really built, not the argument, because column_of can
  // overshoot.
  state.SetComplexityN(made);
  state.counters["constructs"] = made;
  free_construct_list(nullptr, segment);
}
BENCHMARK(BM_LayoutSegment)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);

void BM_CurrentLayoutIsSkipped(benchmark::State& state) {
  TinyFont dc;
  int made = 0;
  Construct* segment = make_segment(static_cast<int>(state.range(0)), &made);
  // This first layout is done outside the timed loop. The loop never invalidates it, so its rounds
  // find a current layout.
  layout_segment(&dc, segment, segment);
  for (auto _ : state) layout_segment(&dc, segment, segment);
  free_construct_list(nullptr, segment);
}
BENCHMARK(BM_CurrentLayoutIsSkipped)->Arg(1000)->Arg(100000);

}  // namespace
}  // namespace zent

BENCHMARK_MAIN();
