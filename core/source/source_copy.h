// The copy without markers: the diagram's source as plain text, written beside the document when it is saved.
//
// It is the source writer's walk with every marker comment left out; what it keeps of the
// header, the short information and the segment and block titles (as ordinary comments)
// is chosen by the copy options. A copy that lacks a segment body, or whose stream failed,
// is reported as failed: the file would not mean what the diagram says.
#pragma once

#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"

namespace zent {

struct TextStream;

// The copy options of the settings (`CopyLastModification`, `CopyShortInformation`,
// `CopySegmentHeader`, `CopyBlockComment`: the CopyOption bits of core/settings/settings.h).
std::uint16_t copy_flags_from_settings();

// Writes the copy of the root list into `stream` (opened for writing, empty) and flushes
// it. 1 when the copy was written whole: `write_ok` still set, memory left, the stream
// intact (a failed flush leaves its drive in `full_disk_drive`). `write_ok` is set to 1
// first and cleared by any failure, a segment body that cannot be made resident included.
int write_source_copy(WindowRef window, Construct* root, TextStream* stream,
                      std::uint16_t copy_flags);

}  // namespace zent
