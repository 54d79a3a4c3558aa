// Lines related to a source line of the current document, as an add-in asks for them.
#pragma once

#include <cstdint>

namespace zent {

// The source line of the construct in relation `relation` to the construct of `line`:
//   1 that construct, 2 the next one of its list, 3 the next one in keyboard navigation,
//   4 the previous one of its list, 5 the previous one in navigation (not the shown segment),
//   6 its owner (past owners navigation passes over), 7 like 6 and also past owners that
//   start on the same line.
// Placeholders are skipped. 0 when there is none or the relation is unknown. Bodies read
// for the search that are clean and not shown are discarded again.
std::uint32_t find_related_line(int relation, std::uint32_t line);

}  // namespace zent
