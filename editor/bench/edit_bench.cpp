// Benchmark of the range edits on one segment of 1,000 to 100,000 statements: a statement
// inserted at the end, a large range (half the body) moved, and the Undo of that move, each
// as a whole command with its commit. The complexity fit over the sizes should come out
// linear (the commit walks the tree once); nothing may grow with the square of the segment.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "editor/range_edit.h"
#include "editor/undo.h"
#include "editor/view.h"

namespace {

using namespace zent;

// A diagram of one top segment whose body holds `n` statements, shown in one window record.
class Diagram {
 public:
  explicit Diagram(int n) {
    Construct* first = nullptr;
    Construct* end = nullptr;
    char text[32];
    for (int i = 0; i < n; ++i) {
      std::snprintf(text, sizeof text, "x%d = %d;", i, i);
      Construct* s = new_statement(text);
      if (!first) first = s; else end->next = s;
      end = s;
    }
    Construct* top = wrap_in_segment(first, true);
    set_back_links(top, nullptr);
    set_diagram_root(top);
    view = new_view(nullptr, nullptr);
    current_view = view;
    set_view_segment(view, top, VIEW_SEGMENT_CLEAR_SELECTION);
  }
  ~Diagram() {
    clear_undo_history(nullptr);
    Construct* root = diagram_root();
    view->shown_segment = nullptr;
    view->selection_first = view->selection_last = nullptr;
    current_view = nullptr;
    free_view(view);
    set_diagram_root(nullptr);
    free_construct_list(nullptr, root);
  }
  Construct* body() const { return segment_body(diagram_root()); }
  ViewWindow* view;
};

void BM_InsertAtEnd(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Diagram d(n);
  Construct* end = last_in_list(d.body());
  for (auto _ : state) {
    begin_command_group(nullptr, d.view, current_undo_group, FACTORY_STATEMENT);
    Construct* s = new_statement("added;");
    set_pending_insert(s, s, true);
    insert_target_range.anchor = end;
    insert_target_range.role = ROLE_NEXT;
    if (!insert_pending_range(nullptr, FACTORY_STATEMENT, d.view, nullptr)) {
      state.SkipWithError("insert refused");
      break;
    }
    end = s;
  }
  state.SetComplexityN(n);
}

void BM_MoveHalf(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Diagram d(n);
  for (auto _ : state) {
    // The second half of the body goes to the front, behind the first statement, and back
    // again with the next iteration's move.
    Construct* first = d.body();
    Construct* half = first;
    for (int i = 0; i < n / 2; ++i) half = half->next;
    Construct* last = last_in_list(half);
    begin_command_group(nullptr, d.view, current_undo_group, 2360);
    move_source_range = {half, last, half->back, ROLE_NEXT};
    set_pending_insert(half, last, false);
    insert_target_range.anchor = first;
    insert_target_range.role = ROLE_NEXT;
    if (!insert_pending_range(nullptr, 2360, d.view, nullptr)) {
      state.SkipWithError("move refused");
      break;
    }
  }
  state.SetComplexityN(n);
}

void BM_UndoMove(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Diagram d(n);
  Construct* first = d.body();
  Construct* half = first;
  for (int i = 0; i < n / 2; ++i) half = half->next;
  begin_command_group(nullptr, d.view, current_undo_group, 2360);
  move_source_range = {half, last_in_list(half), half->back, ROLE_NEXT};
  set_pending_insert(half, move_source_range.last, false);
  insert_target_range.anchor = first;
  insert_target_range.role = ROLE_NEXT;
  insert_pending_range(nullptr, 2360, d.view, nullptr);
  for (auto _ : state) {
    // Undo and redo in turn: both run the same two-step list.
    if (!undo_command(nullptr, d.view)) {
      state.SkipWithError("nothing to undo");
      break;
    }
  }
  state.SetComplexityN(n);
}

BENCHMARK(BM_InsertAtEnd)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_MoveHalf)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);
BENCHMARK(BM_UndoMove)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
