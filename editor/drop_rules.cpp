// Which places accept which constructs: the legality of a drop and the place the pointer
// picks next to a construct.
#include "editor/drop_rules.h"

#include "core/formats/segment_bodies.h"

namespace zent {

namespace {

// Calls f(c) for each construct of first..last (to the end of the list when last does not
// follow first); stops when f returns false. False when it stopped.
template <typename F>
bool each_in_range(const Construct* first, const Construct* last, F&& f) {
  for (const Construct* c = first; c; c = c->next) {
    if (!f(c)) return false;
    if (c == last) break;
  }
  return true;
}

bool in_range(const Construct* first, const Construct* last, const Construct* x) {
  bool found = false;
  each_in_range(first, last, [&](const Construct* c) {
    found = c == x;
    return !found;
  });
  return found;
}

bool is_case_or_default(const Construct* c) {
  return c && (c->kind == KIND_CASE || c->kind == KIND_DEFAULT);
}

bool is_and_or_xor(const Construct* c) {
  return c && (c->kind == KIND_AND || c->kind == KIND_OR || c->kind == KIND_XOR);
}

bool is_condition_kind(std::uint16_t kind) {
  return kind == KIND_AND || kind == KIND_OR || kind == KIND_NOT || kind == KIND_LUM_COND ||
         kind == KIND_XOR;
}

// Elements that already fill a condition list.
bool fills_condition(const Construct* c) {
  return is_condition_kind(c->kind) || c->kind == KIND_STATEMENT || c->kind == KIND_FREE_FORMAT ||
         c->kind == KIND_SEGMENT;
}

int count_in_range(const Construct* first, const Construct* last, bool (*pred)(const Construct*)) {
  int n = 0;
  each_in_range(first, last, [&](const Construct* c) {
    if (pred(c)) ++n;
    return true;
  });
  return n;
}

bool is_default(const Construct* c) { return c->kind == KIND_DEFAULT; }
bool is_text_construct(const Construct* c) {
  return c->kind == KIND_STATEMENT || c->kind == KIND_FREE_FORMAT;
}

bool has_text(const Construct* c) {
  const char* t = get_construct_text(c);
  return t && t[0];
}

// The receiving place and what the rules need to know of it.
struct Place {
  Construct* owner;         // the owner of the receiving list
  std::uint16_t role;       // that list's role
  Construct* list;          // the list as it stands (may hold the range itself)
  Construct* eff_owner;     // the owner seen from above segment bodies; null: top level
  std::uint16_t eff_role;
  bool below_condition;     // at or under a list of ROLE_CONDITION
};

Place make_place(Construct* owner, std::uint16_t role) {
  Place p{owner, role, get_child(owner, role), owner, role, false};
  if (p.list) {
    p.eff_owner = get_owner_across_segments(p.list, &p.eff_role);
  } else if (owner && owner->kind == KIND_SEGMENT && role == ROLE_BODY) {
    p.eff_owner = get_owner_across_segments(owner, &p.eff_role);
  }
  p.below_condition = p.eff_role == ROLE_CONDITION ||
                      (p.eff_owner && find_ancestor(p.eff_owner, 0, ROLE_CONDITION)) ||
                      (owner && (role == ROLE_CONDITION || find_ancestor(owner, 0, ROLE_CONDITION)));
  return p;
}

// The elements of the receiving list that stay there (those of the range leave it).
template <typename F>
bool any_staying(const Place& p, const Construct* first, const Construct* last, F&& pred) {
  for (const Construct* c = p.list; c; c = c->next)
    if (!in_range(first, last, c) && pred(c)) return true;
  return false;
}

bool general_rule(const Place& p) {
  return p.eff_role != ROLE_OTHERWISE && !is_text_role(p.eff_role) &&
         p.eff_role != ROLE_CONDITION && !p.below_condition &&
         p.eff_role != ROLE_INTERNAL_PROCEDURES;
}

bool owner_is(const Place& p, std::uint16_t kind, std::uint16_t role) {
  return p.eff_owner && p.eff_owner->kind == kind && p.eff_role == role;
}

// The other defaults of the switch that owns the place (those of the range not counted).
int staying_defaults(const Place& p, const Construct* first, const Construct* last) {
  int n = 0;
  for (const Construct* c = get_child(p.eff_owner, ROLE_BRANCHES); c; c = c->next)
    if (c->kind == KIND_DEFAULT && !in_range(first, last, c)) ++n;
  return n;
}

struct RangeCounts {
  int conditions_seen = 0;  // condition constructs of the range before the current one
};

bool construct_allowed(const Place& p, const Construct* c, const Construct* first,
                       const Construct* last, RangeCounts* counts) {
  switch (c->kind) {
    case KIND_VARIANT:
    case KIND_VARIABLE:
      return false;
    case KIND_PLACEHOLDER:
      return placeholder_role(c) == ROLE_CONDITION && is_and_or_xor(p.eff_owner);
    case KIND_WHEN_EXIT:
      return owner_is(p, KIND_CYCLE, ROLE_BODY) || owner_is(p, KIND_ASM_CYCLE, ROLE_BODY);
    case KIND_ON_CONDITION_BRANCH:
      return owner_is(p, KIND_ON_CONDITION, ROLE_BRANCHES);
    case KIND_ON_SELECTOR_BRANCH:
      return owner_is(p, KIND_ON_SELECTOR, ROLE_BRANCHES);
    case KIND_AND:
    case KIND_OR:
    case KIND_NOT:
    case KIND_LUM_COND:
    case KIND_XOR: {
      bool first_condition = counts->conditions_seen++ == 0;
      if (p.eff_role != ROLE_CONDITION && !p.below_condition) return false;
      if (is_and_or_xor(p.eff_owner)) return true;
      if (!first_condition) return false;
      // The list may hold nothing that fills a condition but this construct itself.
      return !any_staying(p, first, last, fills_condition);
    }
    case KIND_SEGMENT: {
      if (p.eff_role == ROLE_BRANCHES || p.eff_role == ROLE_OTHERWISE || is_text_role(p.eff_role))
        return false;
      if (p.eff_owner && p.eff_owner->kind == KIND_VARIABLE) return false;
      // The body decides too, read from the segment file for the check when it is not in
      // memory; a body that cannot be read is not judged. The body stays: a drag asks again
      // at every move of the mouse, and the end of the pick or command lets the clean bodies
      // that no window shows go.
      Construct* segment = const_cast<Construct*>(c);
      if (!(segment_flags(segment) & SEGMENT_BODY_LOADED) && !load_segment_body(segment))
        return true;
      Construct* body = segment_body(segment);
      return body ? can_insert_at(p.owner, p.role, body, last_in_list(body)) : !p.below_condition;
    }
    case KIND_STATEMENT:
    case KIND_FREE_FORMAT: {
      bool restricted = is_text_role(p.eff_role) || p.eff_role == ROLE_CONDITION || p.below_condition;
      if (!restricted) return true;
      if (!is_and_or_xor(p.eff_owner)) {
        if (count_in_range(first, last, is_text_construct) > 1) return false;
        if (any_staying(p, first, last,
                        [](const Construct* x) { return x->kind != KIND_PLACEHOLDER; }))
          return false;
      }
      if (!has_text(c)) return false;
      if (c->kind == KIND_STATEMENT) return p.eff_role != ROLE_RIX_FOR_HEADER;
      return p.eff_role != ROLE_HEADER;
    }
    case KIND_LUM_PROC:
      return true;
    case KIND_CASE:
      return owner_is(p, KIND_SWITCH, ROLE_BRANCHES);
    case KIND_DEFAULT:
      return owner_is(p, KIND_SWITCH, ROLE_BRANCHES) &&
             staying_defaults(p, first, last) + count_in_range(first, last, is_default) <= 1;
    case KIND_FUNCTION:
      if (p.eff_owner && !owner_is(p, KIND_CLASS, ROLE_BODY)) return false;
      return general_rule(p);
    case KIND_PRIVATE:
    case KIND_PUBLIC:
    case KIND_PROTECTED:
      return owner_is(p, KIND_CLASS, ROLE_BODY);
    default:
      return general_rule(p);
  }
}

// The order of a switch's branch list: ordinary constructs before the first case or
// default, cases and defaults after it.
bool switch_order_allows(Construct* owner, Construct* anchor, std::uint16_t role,
                         const Construct* first, const Construct* last) {
  Construct* after_place = role == ROLE_NEXT ? anchor->next : get_child(owner, ROLE_BRANCHES);
  if (!all_case_or_default(first, last) && role == ROLE_NEXT) {
    // The anchor and its predecessors in the list stand before the place.
    for (const Construct* c = anchor; c;) {
      if (!in_range(first, last, c) && is_case_or_default(c)) return false;
      c = c->back && c->back->next == c ? c->back : nullptr;
    }
  }
  if (find_case_or_default(first, last)) {
    for (const Construct* c = after_place; c; c = c->next)
      if (!in_range(first, last, c) && !is_case_or_default(c)) return false;
  }
  return true;
}

}  // namespace

bool all_case_or_default(const Construct* first, const Construct* last) {
  return each_in_range(first, last, [](const Construct* c) { return is_case_or_default(c); });
}

Construct* find_case_or_default(const Construct* first, const Construct* last) {
  const Construct* found = nullptr;
  each_in_range(first, last, [&](const Construct* c) {
    if (is_case_or_default(c)) found = c;
    return !found;
  });
  return const_cast<Construct*>(found);
}

bool is_range_at_target(Construct* first, Construct* last, Construct* anchor, std::uint16_t role) {
  if (!first || !anchor) return false;
  if (!last) last = first;
  ContainsQuery query{last, anchor, CONTAINS_LOADED_BODIES};
  bool inside = range_contains_construct(first, &query);
  if (inside) return true;
  return anchor == first->back && role == role_in_owner(first);
}

bool can_insert_at(Construct* owner, std::uint16_t role, Construct* first, Construct* last) {
  if (!owner || !first || role == ROLE_NEXT || role == ROLE_ROOT) return false;
  if (!last) last = first;
  Place place = make_place(owner, role);
  RangeCounts counts;
  return each_in_range(first, last, [&](const Construct* c) {
    return construct_allowed(place, c, first, last, &counts);
  });
}

bool can_drop_range_at(Construct* first, Construct* last, Construct* anchor, std::uint16_t role) {
  if (!last) last = first;
  if (!anchor || !first || is_range_at_target(first, last, anchor, role)) return false;
  Construct* owner = anchor;
  std::uint16_t owner_role = role;
  if (role == ROLE_NEXT) owner = get_owner(anchor, &owner_role);
  if (!owner || is_fixed_construct(owner, owner_role)) return false;
  if (owner->kind == KIND_SWITCH && owner_role == ROLE_BRANCHES &&
      !switch_order_allows(owner, anchor, role, first, last))
    return false;
  return can_insert_at(owner, owner_role, first, last);
}

Construct* target_for_element(const Construct* segment, Construct* construct,
                              const ConstructRange* pending, std::uint16_t* role,
                              bool insert_after, std::uint16_t pending_command) {
  if (role) *role = 0;
  if (!construct || !segment) return nullptr;
  if (insert_after || target_replaces_placeholder(pending, construct, ROLE_NEXT, pending_command)) {
    if (role) *role = ROLE_NEXT;
    return construct;
  }
  if (role) *role = role_in_owner(construct);
  return construct->back;
}

bool target_replaces_placeholder(const ConstructRange* pending, const Construct* anchor,
                                 std::uint16_t role, std::uint16_t pending_command) {
  return pending && anchor && role == ROLE_NEXT && anchor->kind == KIND_PLACEHOLDER &&
         can_insert_at_placeholder(pending->first, pending->last, anchor, pending_command);
}

}  // namespace zent
