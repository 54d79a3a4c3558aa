// Titles that Push down gives a segment from what it holds.
#pragma once

#include "core/model/construct.h"
#include "core/platform/message_box.h"  // WindowRef

namespace zent {

// When the segment's body is exactly one construct of kind 48, 65 or 77: a new statement
// with the name of its header (`extract_header_name`) replaces the first element of the
// segment's title. True when the title was replaced. `record_undo` asks for an undo step
// once command groups exist; the replacement itself is the same.
bool title_segment_from_content(WindowRef window, Construct* segment, bool record_undo);

}  // namespace zent
