// Repair of a freshly read tree: back links, missing placeholders, and statement lists
// normalised so that a text place holds one statement (or a placeholder) where it can.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"

namespace zent {

// The longest text a construct may hold: the tree string of the diagram stream stores at
// most this many characters (and the edit fields take no more).
constexpr std::size_t kMaxTreeTextLength = 29988;

// Walks the tree and inserts into every list that needs it what `make_placeholder_range`
// gives for that list (with `insert_range_at`, root `root`). The top call is
// (root, root, null, 0): nothing is added to the root list itself. Segment bodies are
// entered only when in memory. Returns the root.
Construct* add_missing_placeholders(Construct* root, Construct* list, Construct* owner,
                                    std::uint16_t role);

// Normalises the list and everything below it:
//   - a short condition list of and, or or xor gets its missing placeholder behind the
//     element it holds;
//   - a statement that is the first element of a list at a text role takes the texts of the
//     text elements that follow it (statements, free formats, placeholders), CR LF between
//     two texts, and those elements are freed. A text never grows beyond
//     kMaxTreeTextLength: where the next text would not fit, the join stops and the next
//     statement starts a new join, so no text is cut. An element of another kind ends the
//     join and is kept. The operand lists of and, or and xor are not joined;
//   - a statement without text in a list at a text role (seen through segment bodies)
//     becomes a placeholder of that place;
//   - every placeholder records the owner kind and role of its place (seen through
//     segment bodies).
// Returns the root.
Construct* normalize_loaded_list(Construct* list, Construct* root);

// The fix-up after every read. With a segment the list becomes its body (and an empty body
// gets what it needs inside a condition). Then back links are set with the segment (or
// null) as owner, missing placeholders are added and the lists are normalised. Returns the
// list as it now stands (with a segment: its body).
Construct* complete_loaded_tree(WindowRef window, Construct* segment, Construct* list);

}  // namespace zent
