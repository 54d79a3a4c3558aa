// The add-in's special lines: source lines an attached add-in names, marked in the diagram
// in their own colour. The set keeps, for each line, the segment it was found in and the
// drawing position of its text line on the screen (both -1 while the line is not in the
// segment shown), and follows every screen layout of a segment.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"

namespace zent {

// Replaces the set with `count` lines (`lines` may be null only for 0) and computes their
// positions for the current view on the screen; the view's caret stays where it was. False
// when memory runs out: the set is then cleared.
bool set_special_lines(std::uint32_t count, const std::uint32_t* lines);
// Forgets the whole set.
void clear_special_lines();
std::size_t special_line_count();

// Recomputes the positions of the lines of `segment` and of those not placed yet (every line
// when `segment` is null), when a set exists and output goes to the screen; the plain screen
// layout and the one of a text edited in place keep their positions apart. Returns the
// number of lines in the set.
int update_special_line_positions(Construct* segment);

// Whether some line of the segment with id `segment_id` is placed inside `rect` (window mode
// only; false for a null rect or without a set).
bool rect_has_special_line(std::uint32_t segment_id, const Rect* rect);

// Puts both functions into the layout and paint hooks.
void install_special_line_hooks();

}  // namespace zent
