// Positional queries on a laid-out segment: which construct lies under a point, where a construct is drawn, and the first construct visible in a canvas.
//
// The walkers read the same geometry that painting draws (render/paint.h): the LayoutBox
// of the current output_device and the child-list origins of `child_list_places`
// (render/layout_geometry.h). The coordinates are those in which the segment is painted:
// a whole segment with the top-left corner of its total extent at (0, 0), a sub-list
// from the segment's margins.
//
// A query on a segment whose layout for the current device is not current, or exceeds the
// worksheet, answers nothing: its boxes are not to be read.
#pragma once

#include <cstdint>

#include "core/model/construct.h"
#include "render/canvas.h"

namespace zent {

// Modes of the first-visible search: what of each construct must be visible.
enum FirstVisibleMode : std::int16_t {
  FIRST_VISIBLE_PIXEL = 0,  // its top-left pixel
  FIRST_VISIBLE_ROW = 1,    // its full width, one pixel high
  FIRST_VISIBLE_BOX = 2,    // any part of its box
};

struct PositionQuery {
  Canvas* dc;                // visibility tests and the measures of header texts and labels
  Construct* stop;           // the segment being shown: its own list ends a walk; as list head the walk starts inside it
  Construct* result;         // the construct found, null when none
  std::int32_t result_x;     // its top-left corner
  std::int32_t result_y;
  Point hit_point;           // the query point, copied when a hit test succeeds
  // The input, by query:
  Point point;               // hit test
  const Construct* target;   // position lookup
  std::int16_t mode;         // first-visible search (FirstVisibleMode)
};

// A walker called once per child list with the list's origin.
using ChildListVisitor = void (*)(Construct* list, std::int32_t x, std::int32_t y, PositionQuery* query);

// Calls `visit` for each child list of the construct at (x, y), in the order painting
// draws them, and returns as soon as the query holds a result. Kinds without child lists
// do nothing.
void visit_child_lists(ChildListVisitor visit, Construct* c, std::int32_t x, std::int32_t y, PositionQuery* query);

// The innermost selectable construct of the list (or, with the stop segment as the list,
// of its title and body) whose rectangle holds query->point.
void hit_test_construct(Construct* list, std::int32_t x, std::int32_t y, PositionQuery* query);

// The top-left corner of query->target within the list and everything below it.
void find_construct_position(Construct* list, std::int32_t x, std::int32_t y, PositionQuery* query);

// The first selectable construct in document order (a construct before its children,
// its children before its successor) whose test rectangle (query->mode) is visible.
void first_visible_construct(Construct* list, std::int32_t x, std::int32_t y, PositionQuery* query);

// The rectangle of a construct at (x, y), right and bottom outside: the title extent for
// the first construct of `segment`'s title, else its box, for the current output_device.
Rect construct_box_rect(const Construct* segment, const Construct* c, std::int32_t x, std::int32_t y);

}  // namespace zent
