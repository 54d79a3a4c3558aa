// Construct tree model: owners, enclosing segments, back links, unlinking,
// containment and the one-list helpers.
#include "core/model/construct.h"

namespace zent {
namespace {

// `back` leads to the predecessor, or from the first element of a list to its owner. Only a
// predecessor has `next` pointing at c, which tells the two apart.
bool comes_from_predecessor(const Construct* c) { return c->back && c->back->next == c; }

// first..last inclusive; `last` null or not in the list: to the end of the list.
template <typename F>
Construct* find_in(const Construct* first, const Construct* last, F&& matches) {
  for (const Construct* e = first; e; e = e->next) {
    if (matches(e)) return const_cast<Construct*>(e);
    if (e == last) break;
  }
  return nullptr;
}

// Searches depth first. `end` limits only the outermost list; nested lists are searched whole.
bool contains_in_list(const Construct* list, const Construct* end, ContainsQuery* q) {
  for (const Construct* e = list; e; e = e->next) {
    if (e == q->target) return true;
    bool found = false;
    for_each_child_slot(1, const_cast<Construct*>(e), [&](Construct* child, ChildRole role) {
      if (e->kind == KIND_SEGMENT && role == ROLE_BODY) {
        if ((q->flags & (CONTAINS_LOADED_BODIES | CONTAINS_FIRST_BODY)) == 0) return 0;
        // The query is shared by the whole recursion, so clearing the flag here, before
        // descending, lets just one body be entered. Bodies nested in it are skipped unless
        // CONTAINS_LOADED_BODIES is set.
        q->flags &= static_cast<std::uint16_t>(~CONTAINS_FIRST_BODY);
      }
      found = contains_in_list(child, nullptr, q);
      return found ? 1 : 0;
    });
    if (found) return true;
    if (e == end) break;
  }
  return false;
}

}  // namespace

// Only the first element of a list links to the owner, so the walk goes there first. Without an
// owner the result is null and the role 0.
Construct* get_owner(const Construct* c, std::uint16_t* role) {
  if (role) *role = 0;
  if (!c) return nullptr;
  const Construct* first = first_in_list(c);
  if (!first->back) return nullptr;
  if (role) *role = role_in_owner(first);
  return first->back;
}

// Steps over each segment that is reached through its body and goes on with that segment's own
// owner, so the result can lie several segments further out.
Construct* get_owner_across_segments(const Construct* c, std::uint16_t* role) {
  std::uint16_t r = 0;
  Construct* owner = get_owner(c, &r);
  while (owner && owner->kind == KIND_SEGMENT && r == ROLE_BODY) owner = get_owner(owner, &r);
  if (role) *role = r;
  return owner;
}

Construct* find_owner_of_kind(const Construct* c, std::uint16_t kind) {
  for (Construct* owner = get_owner(c, nullptr); owner; owner = get_owner(owner, nullptr))
    if (owner->kind == kind) return owner;
  return nullptr;
}

// `start_role` is the role at which c itself is considered, so c can be the answer. The climb
// follows the raw back links and therefore passes predecessors as well as owners.
Construct* find_owner_of_kind_at_role(Construct* c, std::uint16_t start_role, std::uint16_t kind,
                                      std::uint16_t role) {
  if (!c) return nullptr;
  if (c->kind == kind && start_role == role) return c;
  for (const Construct* from = c; from->back; from = from->back) {
    Construct* up = from->back;
    if (up->kind == kind && role_in_owner(from) == role) return up;
  }
  return nullptr;
}

// A zero kind or role matches anything; with both zero this is the direct owner.
Construct* find_ancestor(const Construct* c, std::uint16_t kind, std::uint16_t role) {
  std::uint16_t r = 0;
  for (Construct* owner = get_owner(c, &r); owner; owner = get_owner(owner, &r))
    if ((role == 0 || r == role) && (kind == 0 || owner->kind == kind)) return owner;
  return nullptr;
}

Construct* get_enclosing_segment(const Construct* c) {
  if (!c) return nullptr;
  for (const Construct* left = c; left->back; left = left->back) {
    Construct* s = left->back;
    // A segment found through a back link may also be a mere predecessor or be reached from its
    // header. Both are ruled out, so header constructs belong to the segment further out.
    if (s->kind == KIND_SEGMENT && s->next != left && get_child(s, ROLE_HEADER) != left) return s;
  }
  return nullptr;
}

// A segment encloses itself, as the walk starts with c.
bool segment_encloses(const Construct* segment, const Construct* c) {
  if (!segment || !c) return false;
  for (const Construct* s = c; s; s = get_enclosing_segment(s))
    if (s == segment) return true;
  return false;
}

// Gives 0 for c equal to `segment` and 1 for a construct directly in its body. If `segment` is not
// met, or is null, the result is the number of segments around c.
int count_segment_levels(const Construct* segment, const Construct* c) {
  int levels = 0;
  for (const Construct* s = c; s && s != segment; ++levels) {
    s = get_enclosing_segment(s);
    if (!s) break;
  }
  return levels;
}

Construct* find_condition_child(const Construct* c, std::uint16_t role) {
  return find_in(get_child(c, role), nullptr, [](const Construct* e) {
    switch (e->kind) {
      case KIND_AND: case KIND_OR: case KIND_NOT: case KIND_LUM_COND:
      case KIND_SEGMENT: case KIND_STATEMENT: case KIND_XOR: return true;
      default: return false;
    }
  });
}

// Returns the root to use from now on: the element after the range if the range began at the root,
// otherwise the old one. Nothing is freed; the range becomes a separate list that the caller
// holds.
Construct* unlink_range(Construct* root, Construct* first, Construct* last) {
  if (!first) return root;
  // A `last` that does not follow `first` would cut the list in the wrong place, so only the one
  // element is then taken out.
  if (!last || !list_contains(last, first)) last = first;
  Construct* after = last->next;
  if (first->back) {
    // Read before any link changes, because the role is derived from the link to the owner.
    std::uint16_t role = role_in_owner(first);
    if (!set_child(after, first->back, role) && after) after->back = nullptr;
  } else if (after) {
    after->back = nullptr;
  }
  first->back = nullptr;
  last->next = nullptr;
  return first == root ? after : root;
}

// Rebuilds the links from the `next` and child pointers alone, so the old back links may hold
// anything. The first element gets the owner, each later one its predecessor.
int set_back_links(Construct* list, Construct* owner) {
  Construct* back = owner;
  for (Construct* e = list; e; back = e, e = e->next) {
    e->back = back;
    for_each_child_list(0, e, [e](Construct* child) { return set_back_links(child, e); });
  }
  return 1;
}

// Checks the same rule that set_back_links establishes, without changing anything, and returns 0
// at the first wrong link.
int back_links_consistent(const Construct* list, const Construct* owner) {
  const Construct* back = owner;
  for (const Construct* e = list; e; back = e, e = e->next) {
    if (e->back != back) return 0;
    int ok = for_each_child_list(0, const_cast<Construct*>(e),
                                 [e](Construct* child) { return back_links_consistent(child, e); });
    if (!ok) return 0;
  }
  return 1;
}

// The search may clear CONTAINS_FIRST_BODY in the query, so set the flags again before using it a
// second time.
bool range_contains_construct(const Construct* list, ContainsQuery* query) {
  if (!list || !query || !query->target) return false;
  return contains_in_list(list, query->end, query);
}

int list_length(const Construct* list) {
  int n = 0;
  for (const Construct* e = list; e; e = e->next) ++n;
  return n;
}

// Walks forward from `start` only; an element that lies before it is not found.
bool list_contains(const Construct* element, const Construct* start) {
  if (!element) return false;
  for (const Construct* e = start; e; e = e->next)
    if (e == element) return true;
  return false;
}

Construct* last_in_list(const Construct* list) {
  if (!list) return nullptr;
  while (list->next) list = list->next;
  return const_cast<Construct*>(list);
}

Construct* first_in_list(const Construct* c) {
  if (!c) return nullptr;
  while (comes_from_predecessor(c)) c = c->back;
  return const_cast<Construct*>(c);
}

Construct* find_kind_in_range(const Construct* first, const Construct* last, std::uint16_t kind) {
  return find_in(first, last, [kind](const Construct* e) { return e->kind == kind; });
}

Construct* find_in_range(const Construct* first, const Construct* last, ConstructPredicate pred) {
  if (!pred) return nullptr;
  return find_in(first, last, pred);
}

// Searches for the first element of a different kind; finding one means the range is mixed. Mixed
// and empty ranges both give 0.
std::uint16_t common_kind(const Construct* first, const Construct* last) {
  if (!first) return 0;
  std::uint16_t kind = first->kind;
  return find_in(first, last, [kind](const Construct* e) { return e->kind != kind; }) ? 0 : kind;
}

std::uint32_t range_height(const Construct* first, const Construct* last) {
  std::uint32_t height = 0;
  // The predicate never matches, so find_in visits the whole range and serves as the loop for the
  // sum.
  find_in(first, last, [&height](const Construct* e) {
    height += get_construct_extent(e).h;
    return false;
  });
  return height;
}

}  // namespace zent
