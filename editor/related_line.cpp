// Lines related to a source line, found on a working copy of the current view.
#include "editor/related_line.h"

#include "core/formats/segment_bodies.h"
#include "editor/line_search.h"
#include "editor/navigation.h"
#include "editor/view.h"

namespace zent {

namespace {

bool is_placeholder(const Construct* c) { return c && c->kind == KIND_PLACEHOLDER; }

Construct* next_in_list(Construct* c) {
  Construct* n = c->next;
  while (is_placeholder(n)) n = n->next;
  return n;
}

// The previous construct of c's list: none for the head of the list.
Construct* previous_in_list(Construct* c) {
  Construct* p = c;
  do {
    if (role_in_owner(p) != ROLE_NEXT) return nullptr;
    p = p->back;
  } while (is_placeholder(p));
  return p;
}

Construct* next_in_order(Construct* segment, Construct* c) {
  Construct* n = find_next_in_order(segment, c, false);
  while (is_placeholder(n)) n = find_next_in_order(segment, n, false);
  return n;
}

Construct* previous_in_order(Construct* segment, Construct* c) {
  Construct* p = find_previous_in_order(segment, c, false);
  while (is_placeholder(p)) p = find_previous_in_order(segment, p, false);
  return p == segment ? nullptr : p;
}

// The owner of c, climbing past owners navigation passes over (and, with `same_line`, past
// owners that start on c's line).
Construct* owner_of(Construct* c, bool same_line) {
  Construct* owner = get_owner(c, nullptr);
  while (owner && (is_navigation_skipped(owner) || (same_line && owner->line == c->line)))
    owner = get_owner(owner, nullptr);
  return owner;
}

Construct* related(int relation, Construct* c, Construct* segment) {
  switch (relation) {
    case 1: return c;
    case 2: return next_in_list(c);
    case 3: return next_in_order(segment, c);
    case 4: return previous_in_list(c);
    case 5: return previous_in_order(segment, c);
    case 6: return owner_of(c, false);
    case 7: return owner_of(c, true);
    default: return nullptr;
  }
}

}  // namespace

std::uint32_t find_related_line(int relation, std::uint32_t line) {
  if (relation < 1 || relation > 7 || line > kMaxSourceLine || !current_view) return 0;
  std::uint32_t result = 0;
  LineQuery query;
  if (find_line_element(static_cast<unsigned>(line), &query, false) && query.view &&
      (query.exact || select_preceding_match(&query))) {
    Construct* found = related(relation, query.exact, query.view->shown_segment);
    if (found) result = found->line;
  }
  free_line_query(&query);
  // Bodies the search read and no window shows go back to the file.
  discard_clean_segments(diagram_root());
  return result;
}

}  // namespace zent
