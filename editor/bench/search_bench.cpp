// Benchmark of Find and Replace all over generated diagrams of about 1, 10 and 50 MB whose
// segment bodies lie on file, as a loaded document leaves them. A text found nowhere loads no
// body (each stored record is scanned once, straight from the segment file); a text only in
// the last segment loads only the bodies on its path and leaves nothing else resident; Replace
// all of a text in every segment walks every body once. The counters say how many bytes were
// scanned and bodies loaded per search, so the growth stays linear in the diagram.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/formats/segment_bodies.h"
#include "core/model/factory.h"
#include "core/model/tree_fixup.h"
#include "editor/replace.h"
#include "editor/search.h"
#include "editor/selection.h"
#include "editor/tests/line_search_on_file.h"
#include "editor/undo.h"
#include "editor/view.h"
#include "editor/view_commands.h"

namespace {

using namespace zent;

constexpr int kOuterSegments = 40;
constexpr int kInnerSegments = 10;

// A top body of 40 segments, each with 10 nested segments of `statements` statements; every
// nested body holds "tick" once, the very last one also "needle_last".
Construct* build_diagram(int statements) {
  Construct* outer_first = nullptr;
  Construct* outer_end = nullptr;
  for (int o = 0; o < kOuterSegments; ++o) {
    Construct* inner_first = nullptr;
    Construct* inner_end = nullptr;
    for (int i = 0; i < kInnerSegments; ++i) {
      Construct* first = nullptr;
      Construct* end = nullptr;
      for (int s = 0; s < statements; ++s) {
        char text[96];
        const bool last = o == kOuterSegments - 1 && i == kInnerSegments - 1 && s == statements - 1;
        if (s == statements / 2)
          std::snprintf(text, sizeof text, "counter_%02d_%02d = counter_%02d_%02d + tick;", o, i, o, i);
        else if (last)
          std::snprintf(text, sizeof text, "result = needle_last(value_%06d);", s);
        else
          std::snprintf(text, sizeof text, "value_%06d = value_%06d * 3 + offset_%02d;", s, s + 1, i);
        Construct* c = new_statement(text);
        if (!c) return nullptr;
        if (!first) first = c; else end->next = c;
        end = c;
      }
      Construct* inner = wrap_in_segment(first, false);
      if (!inner) return nullptr;
      char title[32];
      std::snprintf(title, sizeof title, "inner %d.%d", o, i);
      set_child(new_statement(title), inner, ROLE_HEADER);
      if (!inner_first) inner_first = inner; else inner_end->next = inner;
      inner_end = inner;
    }
    Construct* outer = wrap_in_segment(inner_first, false);
    if (!outer) return nullptr;
    char title[32];
    std::snprintf(title, sizeof title, "outer %d", o);
    set_child(new_statement(title), outer, ROLE_HEADER);
    if (!outer_first) outer_first = outer; else outer_end->next = outer;
    outer_end = outer;
  }
  Construct* top = wrap_in_segment(outer_first, true);
  if (top) {
    set_child(new_statement("top"), top, ROLE_HEADER);
    set_back_links(top, nullptr);
  }
  return top;
}

// Statements per nested body for about `megabytes` of stored records (about 50 bytes each).
int statements_for(int megabytes) {
  return megabytes * 1024 * 1024 / 50 / (kOuterSegments * kInnerSegments);
}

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
  explicit SearchWorld(int megabytes) {
    if (!search_state) {
      search_state = &state_;
      own_state_ = true;
    }
    init_search_state(search_state);
    install_view_hooks();
    Construct* tree = build_diagram(statements_for(megabytes));
    if (!tree) return;
    file = std::make_unique<test::OnFileDiagram>(tree);
    root = file->root();
    if (!root) return;
    set_diagram_root(root);
    view = new_view(nullptr, nullptr);
    current_view = view;
    set_view_segment(view, root, VIEW_SEGMENT_CLEAR_SELECTION);
    statements = static_cast<std::int64_t>(statements_for(megabytes)) * kOuterSegments * kInnerSegments;
  }
  ~SearchWorld() {
    clear_undo_history(nullptr);
    test::free_shown_diagram();
    current_view = nullptr;
    if (view) free_view(view);
    file.reset();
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

  std::unique_ptr<test::OnFileDiagram> file;
  Construct* root = nullptr;
  ViewWindow* view = nullptr;
  std::int64_t statements = 0;

 private:
  SearchState state_{};
  bool own_state_ = false;
};

void report(benchmark::State& state, const SearchWorld& world, double searches) {
  state.counters["statements"] = static_cast<double>(world.statements);
  state.counters["bytes_scanned"] = searches ? search_scan_counters.bytes_scanned / searches : 0;
  state.counters["bodies_loaded"] = searches ? search_scan_counters.bodies_loaded / searches : 0;
  state.SetComplexityN(world.statements);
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
  for (auto _ : state) {
    if (!world.find("needle_last")) state.SkipWithError("the text was not found");
    // Only the bodies on the path to the hit: the outer segment and the nested one.
    resident = resident_bodies(segment_body(world.root));
    world.end_search();
    discard_clean_segments(world.root);
    ++searches;
  }
  if (resident != 2) state.SkipWithError("bodies beyond the hit's path stayed resident");
  report(state, world, searches);
}
BENCHMARK(BM_FindInTheLastSegmentOnly)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Complexity();

// Replace all of "tick" (once in every nested body) as the bar runs it: the first hit is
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
    std::snprintf(search_state->replacement, kSearchTextSize, "%s", even ? "tock" : "tick");
    search_state->replace = 1;
    if (!world.find(even ? "tick" : "tock")) {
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
  if (replaced != kOuterSegments * kInnerSegments) state.SkipWithError("not every segment was replaced in");
  state.counters["replaced"] = replaced;
  report(state, world, runs);
}
BENCHMARK(BM_ReplaceAllInEverySegment)->Arg(1)->Arg(10)->Arg(50)->Iterations(2)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
