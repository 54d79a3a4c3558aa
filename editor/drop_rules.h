// Where constructs may go: the legality of dropping a pending range at a place, and the
// place next to a construct that the pointer picks.
//
// A place is an (anchor, role) pair as in `ConstructRange`: with ROLE_NEXT the constructs
// follow the anchor in its list, with another role they become the head of the anchor's
// child list at that role. Every function takes null arguments and then refuses (false,
// null). A null `last` means the range of `first` alone. Nothing here changes the tree.
#pragma once

#include <cstdint>

#include "core/model/construct.h"

namespace zent {

// Whether first..last may be dropped at (anchor, role): not onto or into itself, not into
// a list the owner keeps fixed, the case/default order of a switch's branch list kept, and
// every construct of the range accepted by can_insert_at at the receiving list.
// Called by the insertion-point picking for every candidate place and by
// `insert_pending_range` before it inserts.
bool can_drop_range_at(Construct* first, Construct* last, Construct* anchor, std::uint16_t role);

// Whether every construct of first..last is allowed in the list at (owner, role) (owner is
// the construct that owns the list, never ROLE_NEXT): the rules per kind, with conditions,
// statements and defaults counted over the whole range. An owner inside a segment body
// counts from above the segment (an empty body counts as the segment's own place).
bool can_insert_at(Construct* owner, std::uint16_t role, Construct* first, Construct* last);

// True when the anchor lies inside first..last (bodies of loaded segments searched too),
// or when the range already stands exactly at (anchor, role).
bool is_range_at_target(Construct* first, Construct* last, Construct* anchor, std::uint16_t role);

// Every construct of first..last is a case or a default (true for an empty range).
bool all_case_or_default(const Construct* first, const Construct* last);
// The first case or default of first..last, else null.
Construct* find_case_or_default(const Construct* first, const Construct* last);

// The place next to `construct` the pointer picks: with insert_after, or when the construct
// is a placeholder the pending range may replace, the construct itself with ROLE_NEXT;
// otherwise the place in front of it (its back link with its role in its owner). Null and
// role 0 without construct or segment. `pending_command` is the command waiting for the
// place (Duplicate may replace any placeholder).
Construct* target_for_element(const Construct* segment, Construct* construct,
                              const ConstructRange* pending, std::uint16_t* role,
                              bool insert_after, std::uint16_t pending_command);

// Whether the place (anchor, role) means "replace the placeholder `anchor`": the anchor is
// a placeholder the range may replace and role is ROLE_NEXT. Picks the replace cursor.
bool target_replaces_placeholder(const ConstructRange* pending, const Construct* anchor,
                                 std::uint16_t role, std::uint16_t pending_command);

}  // namespace zent
