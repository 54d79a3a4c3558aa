// Construct tree model: kind names, the (kind, role) slot table, payload
// accessors, child access, the child walker and the geometry accessors.
#include "core/model/construct.h"

namespace zent {
namespace {

// Indexed by kind code, so the order must follow ConstructKind: entry 3 is "KIND_IF". A name left
// out would shift those after it and leave a null pointer at the end.
const char* const kKindNames[kLastConstructKind + 1] = {
    "KIND_NONE",
    "KIND_PLACEHOLDER",
    "KIND_VRK_COMMAND",
    "KIND_IF",
    "KIND_WHILE",
    "KIND_CYCLE",
    "KIND_WHEN_EXIT",
    "KIND_ON_CONDITION",
    "KIND_ON_CONDITION_BRANCH",
    "KIND_AND",
    "KIND_OR",
    "KIND_NOT",
    "KIND_LUM_COND",
    "KIND_BLOCK",
    "KIND_SEGMENT",
    "KIND_STATEMENT",
    "KIND_ON_SELECTOR",
    "KIND_ON_SELECTOR_BRANCH",
    "KIND_FOR",
    "KIND_DO_WHILE",
    "KIND_CALL",
    "KIND_WHEN_LEAVE",
    "KIND_BREAK",
    "KIND_CONTINUE",
    "KIND_LEAVE",
    "KIND_IF_ERROR",
    "KIND_ACTION_BLOCK",
    "KIND_LUM_PROC",
    "KIND_FREE_FORMAT",
    "KIND_SWITCH",
    "KIND_CASE",
    "KIND_DEFAULT",
    "KIND_RETURN",
    "KIND_VARIABLE",
    "KIND_COB_PROGRAM",
    "KIND_SECTION",
    "KIND_PARAGRAPH",
    "KIND_PERFORM_INLINE",
    "KIND_PERFORM_TIMES",
    "KIND_PERFORM_AFTER_VARYING",
    "KIND_EXIT_PERFORM",
    "KIND_EXIT_TO_TEST",
    "KIND_EXIT_PROGRAM",
    "KIND_EXTERNAL_CALL",
    "KIND_EXCEPTION",
    "KIND_EVALUATE",
    "KIND_SEARCH",
    "KIND_ENTRY",
    "KIND_FUNCTION",
    "KIND_CHOICE",
    "KIND_ITERATION",
    "KIND_FRAME",
    "KIND_BEGIN_BLOCK",
    "KIND_RIX_ACTION_BLOCK",
    "KIND_JUMP_RESTART",
    "KIND_RIX_FOR",
    "KIND_RIX_WHILE",
    "KIND_RIX_REPEAT",
    "KIND_RIX_IF",
    "KIND_RIX_ELSE",
    "KIND_IF_CMD_ERROR",
    "KIND_IF_BLOCK_ERROR",
    "KIND_XOR",
    "KIND_RIX_PROCEDURE",
    "KIND_RIX_IF_BRANCH",
    "KIND_CLASS",
    "KIND_PRIVATE",
    "KIND_PUBLIC",
    "KIND_PROTECTED",
    "KIND_PROGRAM_CALL",
    "KIND_RESOURCE",
    "KIND_VARIANT",
    "KIND_THRU",
    "KIND_ASM_CYCLE",
    "KIND_ASM_CASE",
    "KIND_ASM_EXIT",
    "KIND_INTERNAL_PROCEDURE",
    "KIND_VR_FUNCTION",
};

// Indexed by role code in the same way; entry 9 is "ROLE_HEADER".
const char* const kRoleNames[kLastChildRole + 1] = {
    "ROLE_ROOT",        "ROLE_NEXT",          "ROLE_THEN",
    "ROLE_ELSE",        "ROLE_BODY",          "ROLE_BRANCHES",
    "ROLE_OTHERWISE",   "ROLE_BRANCH_BODY",   "ROLE_CONDITION",
    "ROLE_HEADER",      "ROLE_EXCEPTION",     "ROLE_ON_EXCEPTION",
    "ROLE_DECLARATIONS", "ROLE_PARAMETERS",   "ROLE_ENVIRONMENT_DIVISION",
    "ROLE_DATA_DIVISION", "ROLE_ABNORMAL_END", "ROLE_SECOND_HEADER",
    "ROLE_TRAILING_DECLARATIONS", "ROLE_OPTIONS", "ROLE_PROCEDURE_PARAMETERS",
    "ROLE_RIX_FOR_HEADER", "ROLE_INTERNAL_PROCEDURES",
};

// The (kind, role) slot table, lists in slot order.
//
// Kinds 49 and 50 are added here although the Part's slot table leaves them out: its payload
// table gives their lists (49: alternatives (5); 50: header (9), body (4), second header
// (17)), the factory creates them with those lists (core/model/factory.h, commands 4930 to 4950) and
// the tree reader reads them (core/formats/element_stream.h). Without a row they would be loaded with lists that
// nothing could walk, free, copy or save. The slot order of 50 is the order in which the
// reader reads and the factory lists them: header, second header, body.
KindSlots slots_of(std::uint16_t kind) {
  // A role's position in its row is also its index in payload.lists. KIND_WHILE keeps its
  // condition in lists[0] and its body in lists[1], KIND_DO_WHILE the other way round. Reordering
  // a row therefore changes both the meaning of lists in memory and the order in files. A row
  // holds at most three roles.
  switch (kind) {
    case KIND_IF: return {3, {ROLE_CONDITION, ROLE_THEN, ROLE_ELSE}};
    case KIND_WHILE: return {2, {ROLE_CONDITION, ROLE_BODY}};
    case KIND_CYCLE:
    case KIND_VARIABLE: return {1, {ROLE_BODY}};
    case KIND_WHEN_EXIT:
    case KIND_AND:
    case KIND_OR:
    case KIND_NOT:
    case KIND_XOR: return {1, {ROLE_CONDITION}};
    case KIND_ON_CONDITION: return {2, {ROLE_BRANCHES, ROLE_OTHERWISE}};
    case KIND_ON_CONDITION_BRANCH: return {2, {ROLE_CONDITION, ROLE_BRANCH_BODY}};
    case KIND_BLOCK:
    case KIND_SEGMENT:  // the body slot is the SegmentInfo's, visited when in memory
    case KIND_FOR:
    case KIND_VR_FUNCTION:
    case KIND_FUNCTION: return {2, {ROLE_HEADER, ROLE_BODY}};
    case KIND_ON_SELECTOR: return {3, {ROLE_HEADER, ROLE_BRANCHES, ROLE_OTHERWISE}};
    case KIND_ON_SELECTOR_BRANCH:
    case KIND_CASE: return {2, {ROLE_HEADER, ROLE_BRANCH_BODY}};
    case KIND_DO_WHILE: return {2, {ROLE_BODY, ROLE_CONDITION}};
    case KIND_CALL:
    case KIND_LEAVE:
    case KIND_RETURN: return {1, {ROLE_HEADER}};
    case KIND_WHEN_LEAVE: return {2, {ROLE_CONDITION, ROLE_HEADER}};
    case KIND_IF_ERROR: return {2, {ROLE_THEN, ROLE_ELSE}};
    case KIND_ACTION_BLOCK: return {3, {ROLE_HEADER, ROLE_BODY, ROLE_ABNORMAL_END}};
    case KIND_LUM_PROC: return {3, {ROLE_DECLARATIONS, ROLE_BODY, ROLE_ABNORMAL_END}};
    case KIND_SWITCH: return {2, {ROLE_HEADER, ROLE_BRANCHES}};
    case KIND_DEFAULT: return {1, {ROLE_BRANCH_BODY}};
    case KIND_CHOICE: return {1, {ROLE_BRANCHES}};
    case KIND_ITERATION: return {3, {ROLE_HEADER, ROLE_SECOND_HEADER, ROLE_BODY}};
    case KIND_FRAME:
    case KIND_CLASS: return {3, {ROLE_HEADER, ROLE_BODY, ROLE_TRAILING_DECLARATIONS}};
    // Kinds without a row, and codes outside the enumeration, count as leaves: loops over their
    // slots do not run.
    default: return {0, {}};
  }
}

// Index of `role` in the kind's slots, or -1.
int slot_index(std::uint16_t kind, std::uint16_t role) {
  KindSlots slots = slots_of(kind);
  for (int i = 0; i < slots.count; ++i)
    if (slots.roles[i] == role) return i;
  // No row contains ROLE_ROOT or ROLE_NEXT, so both end here; callers that accept ROLE_NEXT must
  // handle it before the lookup.
  return -1;
}

// The one slot whose head is not in payload.lists. Code that turns a slot index into a list must
// ask this first, or it would use lists[1] of a segment, where no body is kept.
bool is_segment_body_slot(std::uint16_t kind, std::uint16_t role) {
  return kind == KIND_SEGMENT && role == ROLE_BODY;
}

// Covers null as well, so the accessors need no test of their own. The kind must be checked
// because kinds share the payload fields: words[0] is an owner kind in a placeholder but a number
// in a segment.
bool is_kind(const Construct* c, std::uint16_t kind) { return c && c->kind == kind; }

// With both members null the device is 0 and no segment is shown.
GeometryContext geometry_context = {nullptr, nullptr};
// One record shared by every view without a SegmentInfo; what a caller writes here is seen by the
// next.
SegmentInfo default_view_segment_info = {};

int current_device() {
  int device = geometry_context.output_device ? geometry_context.output_device() : 0;
  // The result indexes arrays of kLayoutDeviceCount entries, so a device of 4 or more falls back
  // to 0.
  return device >= 0 && device < kLayoutDeviceCount ? device : 0;
}

}  // namespace

const char* construct_kind_name(std::uint16_t kind) {
  // The code is unsigned, so the upper bound is enough: 77 is the last name and 78 gives
  // "KIND_UNKNOWN".
  return kind <= kLastConstructKind ? kKindNames[kind] : "KIND_UNKNOWN";
}

const char* child_role_name(std::uint16_t role) {
  return role <= kLastChildRole ? kRoleNames[role] : "ROLE_UNKNOWN";
}

KindSlots kind_child_roles(std::uint16_t kind) { return slots_of(kind); }

bool kind_has_role(std::uint16_t kind, std::uint16_t role) {
  return role > ROLE_NEXT && slot_index(kind, role) >= 0;
}

// --- Payload accessors ---------------------------------------------------------------------

std::uint16_t placeholder_owner_kind(const Construct* c) {
  return is_kind(c, KIND_PLACEHOLDER) ? c->payload.words[0] : 0;
}
std::uint16_t placeholder_role(const Construct* c) {
  return is_kind(c, KIND_PLACEHOLDER) ? c->payload.words[1] : 0;
}
void set_placeholder_place(Construct* c, std::uint16_t owner_kind, std::uint16_t role) {
  if (!is_kind(c, KIND_PLACEHOLDER)) return;
  c->payload.words[0] = owner_kind;
  c->payload.words[1] = role;
}

std::uint16_t statement_word(const Construct* c, int index) {
  // The index bound matches the three entries of payload.words.
  if (!is_kind(c, KIND_STATEMENT) || index < 0 || index > 2) return 0;
  return c->payload.words[index];
}
void set_statement_word(Construct* c, int index, std::uint16_t value) {
  if (!is_kind(c, KIND_STATEMENT) || index < 0 || index > 2) return;
  c->payload.words[index] = value;
}

std::uint16_t function_word(const Construct* c) {
  return is_kind(c, KIND_FUNCTION) ? c->payload.words[0] : 0;
}
void set_function_word(Construct* c, std::uint16_t value) {
  if (is_kind(c, KIND_FUNCTION)) c->payload.words[0] = value;
}

std::uint16_t segment_number(const Construct* c) {
  return is_kind(c, KIND_SEGMENT) ? c->payload.words[0] : 0;
}
void set_segment_number(Construct* c, std::uint16_t number) {
  if (is_kind(c, KIND_SEGMENT)) c->payload.words[0] = number;
}
std::uint8_t segment_flags(const Construct* c) {
  return is_kind(c, KIND_SEGMENT) ? c->payload.flags : 0;
}
// Replaces the whole byte. To change one bit, start from segment_flags: clearing
// SEGMENT_BODY_ON_FILE in 0x03 means storing 0x01.
void set_segment_flags(Construct* c, std::uint8_t flags) {
  if (is_kind(c, KIND_SEGMENT)) c->payload.flags = flags;
}
SegmentInfo* segment_info(const Construct* c) {
  return is_kind(c, KIND_SEGMENT) ? static_cast<SegmentInfo*>(c->payload.record) : nullptr;
}
// Stores the pointer only; the former SegmentInfo is neither freed nor returned, so a caller that
// still needs it must fetch it first.
void set_segment_info(Construct* c, SegmentInfo* info) {
  if (is_kind(c, KIND_SEGMENT)) c->payload.record = info;
}
Construct* segment_body(const Construct* c) {
  SegmentInfo* info = segment_info(c);
  return info ? info->body : nullptr;
}
// Either bit is enough: flags 0x06, a skeleton that is also on file, give true, while 0x02 alone
// gives false.
bool segment_body_in_memory(const Construct* c) {
  return is_kind(c, KIND_SEGMENT) &&
         (c->payload.flags & (SEGMENT_BODY_LOADED | SEGMENT_SKELETON)) != 0;
}

std::uint16_t lum_cond_subkind(const Construct* c) {
  return is_kind(c, KIND_LUM_COND) ? c->payload.words[0] : 0;
}
void set_lum_cond_subkind(Construct* c, std::uint16_t subkind) {
  if (is_kind(c, KIND_LUM_COND)) c->payload.words[0] = subkind;
}
LumCondRecord* lum_cond_record(const Construct* c) {
  std::uint16_t subkind = lum_cond_subkind(c);
  // Null and other kinds read as subkind 0, so this range test also serves as the kind check.
  // Subkind 7 is left out because it has a text instead of a record.
  if (subkind < 1 || subkind > 6) return nullptr;
  return static_cast<LumCondRecord*>(c->payload.record);
}
// The subkind must be set before the record; while it is still 0 the pointer is dropped without
// notice.
void set_lum_cond_record(Construct* c, LumCondRecord* record) {
  std::uint16_t subkind = lum_cond_subkind(c);
  if (subkind >= 1 && subkind <= 6) c->payload.record = record;
}

// The side records share the untyped payload.record, and the kind test is what makes each cast
// here and below valid. The setters overwrite the pointer without freeing the former record.
VrkCommandRecord* vrk_command_record(const Construct* c) {
  return is_kind(c, KIND_VRK_COMMAND) ? static_cast<VrkCommandRecord*>(c->payload.record)
                                      : nullptr;
}
void set_vrk_command_record(Construct* c, VrkCommandRecord* record) {
  if (is_kind(c, KIND_VRK_COMMAND)) c->payload.record = record;
}
LumProcOptions* lum_proc_options(const Construct* c) {
  return is_kind(c, KIND_LUM_PROC) ? static_cast<LumProcOptions*>(c->payload.record) : nullptr;
}
void set_lum_proc_options(Construct* c, LumProcOptions* record) {
  if (is_kind(c, KIND_LUM_PROC)) c->payload.record = record;
}
VariableRecord* variable_record(const Construct* c) {
  return is_kind(c, KIND_VARIABLE) ? static_cast<VariableRecord*>(c->payload.record) : nullptr;
}
void set_variable_record(Construct* c, VariableRecord* record) {
  if (is_kind(c, KIND_VARIABLE)) c->payload.record = record;
}
VariantRecord* variant_record(const Construct* c) {
  return is_kind(c, KIND_VARIANT) ? static_cast<VariantRecord*>(c->payload.record) : nullptr;
}
void set_variant_record(Construct* c, VariantRecord* record) {
  if (is_kind(c, KIND_VARIANT)) c->payload.record = record;
}

// --- Child access --------------------------------------------------------------------------

int for_each_child_list(int stop, ChildListCallback callback, Construct* c, void* context) {
  // Only drops the role on the way to the callback. The rule that skips segment bodies not in
  // memory stays in for_each_child_slot alone.
  return for_each_child_slot(stop, c, [&](Construct* list, ChildRole) {
    return callback(list, context);
  });
}

// Unlike the child walker, this returns a segment's body pointer whatever the flags say. Callers
// that care whether the body is in memory must ask segment_body_in_memory.
Construct* get_child(const Construct* c, std::uint16_t role) {
  if (!c || role == ROLE_ROOT) return nullptr;
  if (role == ROLE_NEXT) return c->next;
  int i = slot_index(c->kind, role);
  if (i < 0) return nullptr;
  if (is_segment_body_slot(c->kind, role)) return segment_body(c);
  return c->payload.lists[i];
}

// Overwrites the place without freeing or relinking what was there: the former head keeps its back
// link to c. Use prepend_child_list to keep the former list.
int set_child(Construct* list, Construct* c, std::uint16_t role) {
  if (!c || role == ROLE_ROOT) return 0;
  if (role == ROLE_NEXT) {
    c->next = list;
  } else {
    int i = slot_index(c->kind, role);
    // The failing returns come before any write, so a result of 0 leaves both the list and c as
    // they were.
    if (i < 0) return 0;
    if (is_segment_body_slot(c->kind, role)) {
      SegmentInfo* info = segment_info(c);
      if (!info) return 0;
      info->body = list;
    } else {
      c->payload.lists[i] = list;
    }
  }
  // Only the first element is relinked, since the others point back at their predecessors. A null
  // list just empties the place.
  if (list) list->back = c;
  return 1;
}

int prepend_child_list(Construct* list, Construct* c, std::uint16_t role) {
  if (!list || !c || role == ROLE_ROOT) return 0;
  // ROLE_NEXT is let through separately because kind_has_role refuses it.
  if (role != ROLE_NEXT && !kind_has_role(c->kind, role)) return 0;
  // Must be read before set_child overwrites the place, or the former list would be lost. With A,
  // B at the role and X, Y prepended, the result is X, Y, A, B, and the back link of A moves from
  // c to Y.
  Construct* former = get_child(c, role);
  Construct* last = last_in_list(list);
  // Can still fail for the body of a segment without SegmentInfo; the end of the new list has not
  // been touched by then.
  if (!set_child(list, c, role)) return 0;
  last->next = former;
  if (former) former->back = last;
  return 1;
}

std::uint16_t role_in_owner(const Construct* c) {
  if (!c || !c->back) return 0;
  const Construct* b = c->back;
  // A back link leads to a predecessor or to an owner, and this test tells them apart.
  if (b->next == c) return ROLE_NEXT;
  KindSlots slots = slots_of(b->kind);
  // Goes through get_child rather than payload.lists so that a segment's body is found in its
  // SegmentInfo.
  for (int i = 0; i < slots.count; ++i)
    if (get_child(b, slots.roles[i]) == c) return slots.roles[i];
  // Reached when the back link is stale, for example after set_child put another list in the slot
  // that held c.
  return 0;
}

// --- Geometry ------------------------------------------------------------------------------

void set_geometry_context(const GeometryContext& context) { geometry_context = context; }

Extent get_construct_extent_for(const Construct* c, int device, const Construct* shown_segment) {
  if (!c || device < 0 || device >= kLayoutDeviceCount) return Extent{0, 0};
  // The back link alone is not enough: the first body element and the segment's own successor
  // point back at the segment too. Only the head of the title list passes both tests.
  if (shown_segment && c->back == shown_segment && get_child(shown_segment, ROLE_HEADER) == c) {
    // Without a SegmentInfo the title falls through to its own layout box.
    if (SegmentInfo* info = segment_info(shown_segment)) return info->geometry[device].title;
  }
  return c->layout[device].extent;
}

Extent get_construct_extent(const Construct* c) {
  // Asked anew on each call, so the answer follows the diagram window without any notification.
  const Construct* shown = geometry_context.shown_segment ? geometry_context.shown_segment() : nullptr;
  return get_construct_extent_for(c, current_device(), shown);
}

SegmentInfo* get_view_segment_info(const Construct* shown_segment) {
  if (SegmentInfo* info = segment_info(shown_segment)) return info;
  // The shared default may hold a total from an earlier caller. Only the current device's total is
  // reset; its margins and title and the other devices keep their values.
  default_view_segment_info.geometry[current_device()].total = Extent{0, 0};
  return &default_view_segment_info;
}

Extent* store_pair(std::uint32_t value, Extent* place) {
  if (!place) return place;
  // A value of 0x00500078 gives width 0x78 (120) and height 0x50 (80).
  place->w = static_cast<std::uint16_t>(value & 0xFFFFu);
  place->h = static_cast<std::uint16_t>(value >> 16);
  return place;
}

void clear_rect(Rect* r) {
  if (r) *r = Rect{0, 0, 0, 0};
}

bool rects_equal(const Rect* a, const Rect* b) {
  // Two null pointers count as equal, one null and one rectangle do not.
  if (!a || !b) return a == b;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

}  // namespace zent
