// Deep copies of construct ranges and the one way to free a list with everything below it.
//
// A copy is independent of its original: every text and side record is duplicated, back
// links are set inside the copy, and copied segments get their own SegmentInfo. Freeing
// clears each construct before its slot goes back to the pool, so that a stale pointer
// meets a zero kind rather than old contents.
#pragma once

#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"

namespace zent {

enum CopyFlags : std::uint16_t {
  COPY_KEEP_LINES = 0x01,       // lines and segment numbers kept; without it both are 0
  COPY_SEGMENT_BODIES = 0x02,   // the bodies of all segments in the range, at every depth
  COPY_FIRST_BODIES = 0x04,     // the bodies of the segments in the range, not of those nested
  COPY_RANGE = 0x08,            // first..last (or to the end), each with all its lists
  COPY_ONE = 0x10,              // the first element only; without COPY_RANGE no lists
  COPY_KEEP_SEGMENT_IDS = 0x1000,
};

// --- Segment bodies that are not in memory -----------------------------------------------
// A copy that takes segment bodies makes an on-file body resident first and offers it back
// afterwards. The segment-file code installs these at start-up; until then (or with a null
// member) an on-file body cannot be made resident and nothing is offered back.
struct SegmentBodyAccess {
  // 1 when the segment's full body is resident afterwards, 0 when it could not be read (the
  // segment is then as it was).
  int (*load_segment_body)(Construct* segment);
  // Offers back a body that the copy loaded; discards it when it is clean and not shown.
  int (*discard_segment_body)(Construct* segment);
};
void set_segment_body_access(const SegmentBodyAccess& access);

// --- Copy ---------------------------------------------------------------------------------

// The first element of a copy of first..last with the flags above; its first element's back
// link is the owner. Null, with nothing of the copy left, when memory ran out during the
// copy (the out-of-memory flag stays set) or when a segment body that the flags ask for
// could not be made resident. The original is never changed (a body loaded for the copy is
// offered back afterwards).
Construct* copy_construct_list(Construct* owner, const Construct* first, const Construct* last,
                               std::uint16_t flags);

// The recursive worker: copies as long as the flags hold COPY_RANGE or COPY_ONE and stops
// where an allocation fails, leaving the partial copy to the caller. `body_failed` (may be
// null) is set to 1 when a body that the flags ask for could not be made resident; that body
// is left out of the copy.
Construct* deep_copy_constructs(Construct* owner, const Construct* first, const Construct* last,
                                std::uint16_t flags, int* body_failed = nullptr);

// A new construct of the same kind, line 0, nothing else copied; null for null.
Construct* new_construct_like(const Construct* construct);

// --- Free ---------------------------------------------------------------------------------

// Frees the list and everything below it: texts, side records with their texts and nested
// lists, child lists, and for a segment its title, its body when in memory, its number text
// and its SegmentInfo. A body that lies only on file is not touched. Always null, so that
// callers clear their pointer with the result. The window is not used.
Construct* free_construct_list(WindowRef window, Construct* list);

// --- Side records (each null-safe; a copy is null when memory runs out) --------------------

LumProcOptions* copy_lum_proc_payload(const LumProcOptions* record);      // kind 27
void free_lum_proc_payload(LumProcOptions* record);
VariableRecord* copy_variable_payload(const VariableRecord* record);      // kind 33
void free_variable_payload(VariableRecord* record);
VariantRecord* copy_variant_payload(const VariantRecord* record);         // kind 71
void free_variant_payload(VariantRecord* record);
// Kind 2: the fixed part, text 1, text 2 (type 2 only) and the operand list. A type other
// than 1 and 2 is reported as internal error 115 and only text 1 is copied.
VrkCommandRecord* copy_vrk_command_payload(const VrkCommandRecord* record);
void free_vrk_command_payload(VrkCommandRecord* record);
// Kind 12, subkinds 1 to 6: the fixed part and the texts that the subkind uses.
LumCondRecord* copy_lum_cond_payload(const LumCondRecord* record, std::uint16_t subkind);
void free_lum_cond_payload(LumCondRecord* record);

}  // namespace zent
