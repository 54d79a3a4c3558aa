// Benchmark of going to a source line in generated diagrams of about 10^4 to 10^6 constructs
// whose segment bodies lie on file, as a loaded document leaves them. Each search reads only
// the bodies on the way to the line (counted: "bodies" per search equals the depth of the
// line's segment) and walks each of them once, so its time grows with those bodies, never
// with the square of the diagram; after each search the bodies go back to the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "core/formats/segment_bodies.h"
#include "editor/line_search.h"
#include "editor/selection.h"
#include "editor/tests/line_search_on_file.h"
#include "editor/view.h"

namespace {

using namespace zent;

// The diagram of one size, written and read back with its bodies on file, shown in one record.
class OnFileWorld {
 public:
  explicit OnFileWorld(int depth) {
    // Bodies of 120 statements with four nested segments: 4^depth segments at the deepest
    // level. Lines stay below 32767 by putting several statements on one line.
    const int per_line = depth <= 3 ? 1 : depth == 4 ? 4 : depth == 5 ? 16 : 64;
    test::LineDiagramGenerator generator(120, 4, depth, per_line);
    Construct* tree = generator.build();
    constructs = generator.constructs();
    for (const test::LineProbe& p : generator.probes())
      if (p.depth == depth) deepest.push_back(p);
    install_view_hooks();
    file = std::make_unique<test::OnFileDiagram>(tree);
    root = file->root();
    set_diagram_root(root);
    view = new_view(nullptr, nullptr);
    current_view = view;
    set_view_segment(view, root, VIEW_SEGMENT_CLEAR_SELECTION);
  }
  ~OnFileWorld() {
    test::free_shown_diagram();
    current_view = nullptr;
    free_view(view);
    file.reset();
    remove_view_hooks();
  }
  long constructs = 0;
  std::vector<test::LineProbe> deepest;
  std::unique_ptr<test::OnFileDiagram> file;
  Construct* root = nullptr;
  ViewWindow* view = nullptr;
};

void BM_GoToLineWithBodiesOnFile(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  OnFileWorld world(depth);
  if (!world.root || world.deepest.empty()) {
    state.SkipWithError("the diagram could not be made");
    return;
  }
  std::size_t next = 0;
  unsigned long loaded = 0, searches = 0, misses = 0;
  for (auto _ : state) {
    const test::LineProbe& p = world.deepest[next++ % world.deepest.size()];
    LineQuery query;
    find_line_element(p.line, &query, false);
    if (!query.exact) ++misses;
    set_caret_to_line(p.line, &query);
    loaded += query.bodies_loaded;
    ++searches;
    free_line_query(&query);
    discard_clean_segments(world.root);
  }
  if (misses) state.SkipWithError("a line was not found");
  state.counters["constructs"] = static_cast<double>(world.constructs);
  state.counters["bodies"] = searches ? static_cast<double>(loaded) / searches : 0;
  state.SetComplexityN(world.constructs);
}
BENCHMARK(BM_GoToLineWithBodiesOnFile)->DenseRange(3, 6)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
