// Where the child lists of a laid-out construct start: the one origin function that painting and the positional queries share.
//
// Painting draws each child list of a construct at an origin, and the hit test, the
// position lookup and the first-visible search look for constructs at the same origins.
// Both ask `child_list_places`, so that what is hit is what was painted.
//
// Contract:
// - The geometry is that of the current output_device: the construct's LayoutBox after
//   both layout passes, the segment's margins, title extent and total extent in its
//   SegmentInfo, and the device's draw metrics and keyword extents.
// - (x, y) is the top-left corner of the construct's box in logical coordinates. For the
//   segment being shown (`c == segment`) it is the top-left corner of the segment's
//   total extent, margins included: the body then starts at the margins below the title.
// - The places come in the order in which the lists are drawn and searched; lists that
//   are absent (null head) are left out, and so are lists that are not shown: the
//   trailing declarations of a class that hides them, the condition or value of a branch
//   in an otherwise slot. Kinds without child lists give no place.
// - Header-text offsets use the measured height of the header text, as the frames do.
// - `dc` is only measured on (header texts, number labels); with a null `dc` those count
//   as absent.
// - Nothing is read from a layout that is not current: callers check is_layout_usable
//   (render/layout.h) for the segment first.
#pragma once

#include <cstdint>

#include "core/model/construct.h"
#include "render/measurer.h"

namespace zent {

struct ChildListPlace {
  Construct* list;     // head of the child list
  std::uint16_t role;  // ChildRole of the list
  std::int32_t x;      // top-left corner of its first construct
  std::int32_t y;
};

struct ChildListPlaces {
  int count;
  ChildListPlace places[3];
};

ChildListPlaces child_list_places(Measurer* dc, Construct* segment, Construct* c, std::int32_t x,
                                  std::int32_t y);

}  // namespace zent
