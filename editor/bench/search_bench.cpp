// Benchmark of Find and Replace all over the diagrams of generated C++ sources of about 1, 10
// and 50 MB whose segment bodies lie on file, as a loaded document leaves them. A text found
// nowhere loads no body (each stored record is scanned once, straight from the segment file);
// a text only in the last function loads only the bodies on its path and leaves nothing else
// resident; Replace all of a text in every function walks every body once. The counters say
// how many bytes were scanned and bodies loaded per search, so the growth stays linear in the
// source.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/formats/segment_bodies.h"
#include "core/model/tree_fixup.h"
#include "editor/bench/generated_diagram.h"
#include "editor/replace.h"
#include "editor/search.h"
#include "editor/selection.h"
#include "editor/undo.h"
#include "editor/view.h"
#include "editor/view_commands.h"

namespace {

using namespace zent;

// A function behind the generated ones, the only place of its call's name.
const char kLastFunction[] = "\nint last_function_only(int a) {\n  return needle_last(a);\n}\n";
constexpr char kLastOnly[] = "needle_last";
// The declaration that opens every generated function and method, once each.
constexpr char kInEveryFunction[] = "n = a, sum = 0;";
constexpr char kInEveryFunctionReplaced[] = "n = a, sum = 1;";

int resident_bodies(Construct* list) {
  int n = 0;
  for (Construct* c = list; c; c = c->next) {
    if (c->kind != KIND_SEGMENT) continue;
    if (segment_flags(c) & SEGMENT_BODY_LOADED) ++n;
    if (segment_flags(c) & (SEGMENT_BODY_LOADED | SEGMENT_SKELETON)) n += resident_bodies(segment_body(c));
  }
  return n;
}

class SearchWorld {
 public:
  explicit SearchWorld(int megabytes) : diagram(megabytes, kLastFunction) {
    if (!search_state) {
      search_state = &state_;
      own_state_ = true;
    }
    init_search_state(search_state);
    install_view_hooks();
    root = diagram.root();
    if (!root) return;
    set_diagram_root(root);
    view = new_view(nullptr, nullptr);
    current_view = view;
    set_view_segment(view, root, VIEW_SEGMENT_CLEAR_SELECTION);
  }
  ~SearchWorld() {
    clear_undo_history(nullptr);
    test::free_shown_diagram();
    current_view = nullptr;
    if (view) free_view(view);
    remove_view_hooks();
    if (own_state_) search_state = nullptr;
  }
  // One search as the command starts it: a working copy at the top, the whole diagram.
  int find(const char* text) {
    std::snprintf(search_state->search_text, kSearchTextSize, "%s", text);
    search_walk = SearchWalk{};
    search_walk.working_view = new_view(nullptr, view);
    set_search_area(&search_walk, search_walk.working_view, root, SEARCH_DIAGRAM);
    return find_next_match(&search_walk);
  }
  void end_search() {
    if (search_walk.working_view) free_view(search_walk.working_view);
    search_walk.working_view = nullptr;
  }

  bench::GeneratedDiagram diagram;
  Construct* root = nullptr;
  ViewWindow* view = nullptr;

 private:
  SearchState state_{};
  bool own_state_ = false;
};

void report(benchmark::State& state, const SearchWorld& world, double searches) {
  state.counters["source_bytes"] = static_cast<double>(world.diagram.source_bytes());
  state.counters["bytes_scanned"] = searches ? search_scan_counters.bytes_scanned / searches : 0;
  state.counters["bodies_loaded"] = searches ? search_scan_counters.bodies_loaded / searches : 0;
  state.SetComplexityN(static_cast<std::int64_t>(world.diagram.source_bytes()));
}

void BM_FindNowhere(benchmark::State& state) {
  SearchWorld world(static_cast<int>(state.range(0)));
  if (!world.root) {
    state.SkipWithError("the diagram could not be made");
    return;
  }
  reset_search_scan_counters();
  double searches = 0;
  for (auto _ : state) {
    if (world.find("zz_nowhere")) state.SkipWithError("found a text that is nowhere");
    world.end_search();
    ++searches;
  }
  if (resident_bodies(segment_body(world.root)) != 0) state.SkipWithError("a body stayed resident");
  report(state, world, searches);
}
BENCHMARK(BM_FindNowhere)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Complexity();

void BM_FindInTheLastSegmentOnly(benchmark::State& state) {
  SearchWorld world(static_cast<int>(state.range(0)));
  if (!world.root) {
    state.SkipWithError("the diagram could not be made");
    return;
  }
  reset_search_scan_counters();
  double searches = 0;
  int resident = 0;
  int path = -1;
  for (auto _ : state) {
    if (!world.find(kLastOnly)) {
      state.SkipWithError("the text was not found");
      break;
    }
    // Only the bodies on the path to the hit: the segments around it below the top.
    path = 0;
    for (Construct* s = get_enclosing_segment(search_walk.working_view->search_hit); s && s != world.root;
         s = get_enclosing_segment(s))
      ++path;
    resident = resident_bodies(segment_body(world.root));
    world.end_search();
    discard_clean_segments(world.root);
    ++searches;
  }
  if (resident != path) state.SkipWithError("bodies beyond the hit's path stayed resident");
  report(state, world, searches);
}
BENCHMARK(BM_FindInTheLastSegmentOnly)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Complexity();

// Replace all of a text once in every function body as the bar runs it: the first hit is
// shown in the window, then every further one replaced as one command.
void BM_ReplaceAllInEverySegment(benchmark::State& state) {
  SearchWorld world(static_cast<int>(state.range(0)));
  if (!world.root) {
    state.SkipWithError("the diagram could not be made");
    return;
  }
  reset_search_scan_counters();
  std::int32_t replaced = 0;
  double runs = 0;
  for (auto _ : state) {
    // Each run puts back what the one before replaced, so that every run replaces as much.
    const bool even = static_cast<long>(runs) % 2 == 0;
    std::snprintf(search_state->replacement, kSearchTextSize, "%s",
                  even ? kInEveryFunctionReplaced : kInEveryFunction);
    search_state->replace = 1;
    if (!world.find(even ? kInEveryFunction : kInEveryFunctionReplaced)) {
      state.SkipWithError("no first hit");
      break;
    }
    copy_view_state(world.view, search_walk.working_view);
    search_walk.replace_enabled = search_walk.replace_all_enabled = 1;
    run_replace_all(nullptr, &search_walk);
    replaced = search_walk.replacement_count;
    world.end_search();
    clear_undo_history(nullptr);
    ++runs;
  }
  if (replaced != static_cast<std::int32_t>(world.diagram.functions()))
    state.SkipWithError("not every function was replaced in");
  state.counters["replaced"] = replaced;
  report(state, world, runs);
}
BENCHMARK(BM_ReplaceAllInEverySegment)->Arg(1)->Arg(10)->Arg(50)->Iterations(2)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
