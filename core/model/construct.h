// Construct tree model: the `Construct` record, kind codes, child roles and the
// (kind, role) slot table, `SegmentInfo`, `ConstructRange`, and the operations that every
// other module uses to walk and query the tree.
//
// Everything here works on what is in memory: a segment body is looked at only when it is
// in memory (`SEGMENT_BODY_LOADED` or `SEGMENT_SKELETON`) and is never loaded here (loading
// is core/formats/segment_bodies.h). Creation is core/model/factory.h, copying and freeing core/model/copy_free.h. Null constructs
// are legal almost everywhere: operations given null do nothing and return null or 0.
//
// The payload of a construct depends on its kind. It is reached only through the accessor
// functions below, which check the kind: an accessor asked for a field that the kind does
// not have reads null/0 and writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace zent {

struct Construct;
struct SegmentInfo;

// --- Kind codes ----------------------------------------------------------------------------
// One code space for the model, the binary element stream (core/formats/element_stream.h), the parser's element
// stream (the source parser) and the interchange import (the import driver). This edition creates 1, 3, 4,
// 13, 14, 15, 18, 19, 22, 23, 29 to 32, 48 and 65 to 68; the others belong to other editions.
enum ConstructKind : std::uint16_t {
  KIND_NONE = 0,  // a zeroed (or freed) record; no construct has it
  KIND_PLACEHOLDER = 1,
  KIND_VRK_COMMAND = 2,
  KIND_IF = 3,
  KIND_WHILE = 4,
  KIND_CYCLE = 5,
  KIND_WHEN_EXIT = 6,
  KIND_ON_CONDITION = 7,
  KIND_ON_CONDITION_BRANCH = 8,
  KIND_AND = 9,
  KIND_OR = 10,
  KIND_NOT = 11,
  KIND_LUM_COND = 12,
  KIND_BLOCK = 13,
  KIND_SEGMENT = 14,
  KIND_STATEMENT = 15,
  KIND_ON_SELECTOR = 16,
  KIND_ON_SELECTOR_BRANCH = 17,
  KIND_FOR = 18,
  KIND_DO_WHILE = 19,
  KIND_CALL = 20,
  KIND_WHEN_LEAVE = 21,
  KIND_BREAK = 22,
  KIND_CONTINUE = 23,
  KIND_LEAVE = 24,
  KIND_IF_ERROR = 25,
  KIND_ACTION_BLOCK = 26,
  KIND_LUM_PROC = 27,
  KIND_FREE_FORMAT = 28,
  KIND_SWITCH = 29,
  KIND_CASE = 30,
  KIND_DEFAULT = 31,
  KIND_RETURN = 32,
  KIND_VARIABLE = 33,
  KIND_COB_PROGRAM = 34,
  KIND_SECTION = 35,
  KIND_PARAGRAPH = 36,
  KIND_PERFORM_INLINE = 37,
  KIND_PERFORM_TIMES = 38,
  KIND_PERFORM_AFTER_VARYING = 39,
  KIND_EXIT_PERFORM = 40,
  KIND_EXIT_TO_TEST = 41,
  KIND_EXIT_PROGRAM = 42,
  KIND_EXTERNAL_CALL = 43,
  KIND_EXCEPTION = 44,
  KIND_EVALUATE = 45,
  KIND_SEARCH = 46,
  KIND_ENTRY = 47,
  KIND_FUNCTION = 48,
  KIND_CHOICE = 49,
  KIND_ITERATION = 50,
  KIND_FRAME = 51,
  KIND_BEGIN_BLOCK = 52,
  KIND_RIX_ACTION_BLOCK = 53,
  KIND_JUMP_RESTART = 54,
  KIND_RIX_FOR = 55,
  KIND_RIX_WHILE = 56,
  KIND_RIX_REPEAT = 57,
  KIND_RIX_IF = 58,
  KIND_RIX_ELSE = 59,
  KIND_IF_CMD_ERROR = 60,
  KIND_IF_BLOCK_ERROR = 61,
  KIND_XOR = 62,
  KIND_RIX_PROCEDURE = 63,
  KIND_RIX_IF_BRANCH = 64,
  KIND_CLASS = 65,
  KIND_PRIVATE = 66,
  KIND_PUBLIC = 67,
  KIND_PROTECTED = 68,
  KIND_PROGRAM_CALL = 69,
  KIND_RESOURCE = 70,
  KIND_VARIANT = 71,
  KIND_THRU = 72,
  KIND_ASM_CYCLE = 73,
  KIND_ASM_CASE = 74,
  KIND_ASM_EXIT = 75,
  KIND_INTERNAL_PROCEDURE = 76,
  KIND_VR_FUNCTION = 77,
};
constexpr std::uint16_t kLastConstructKind = 77;

// The enumerator's name ("KIND_IF"), or "KIND_UNKNOWN" outside 0..77; for messages and tests.
const char* construct_kind_name(std::uint16_t kind);

// --- Child roles -----------------------------------------------------------------------------
enum ChildRole : std::uint16_t {
  ROLE_ROOT = 0,        // no owner: the root list (in `ConstructRange`)
  ROLE_NEXT = 1,        // the element's own successor (its next field)
  ROLE_THEN = 2,
  ROLE_ELSE = 3,
  ROLE_BODY = 4,
  ROLE_BRANCHES = 5,
  ROLE_OTHERWISE = 6,
  ROLE_BRANCH_BODY = 7,
  ROLE_CONDITION = 8,
  ROLE_HEADER = 9,      // header or title list
  ROLE_EXCEPTION = 10,
  ROLE_ON_EXCEPTION = 11,
  ROLE_DECLARATIONS = 12,
  ROLE_PARAMETERS = 13,
  ROLE_ENVIRONMENT_DIVISION = 14,
  ROLE_DATA_DIVISION = 15,
  ROLE_ABNORMAL_END = 16,
  ROLE_SECOND_HEADER = 17,
  ROLE_TRAILING_DECLARATIONS = 18,
  ROLE_OPTIONS = 19,
  ROLE_PROCEDURE_PARAMETERS = 20,
  ROLE_RIX_FOR_HEADER = 21,
  ROLE_INTERNAL_PROCEDURES = 22,
};
constexpr std::uint16_t kLastChildRole = 22;

// The enumerator's name ("ROLE_THEN"), or "ROLE_UNKNOWN" outside 0..22.
const char* child_role_name(std::uint16_t role);

// The child lists of a kind in slot order: the order in which `for_each_child_list` visits
// them, the tree writer writes them and the tree reader reads them (core/formats/element_stream.h). A segment's
// second slot is its body, held in its `SegmentInfo`.
struct KindSlots {
  int count;
  ChildRole roles[3];
};
KindSlots kind_child_roles(std::uint16_t kind);
// Whether the kind has a child list at `role` (never for ROLE_ROOT and ROLE_NEXT).
bool kind_has_role(std::uint16_t kind, std::uint16_t role);

// --- Segment flags ---------------------------------------------------------------------------
enum SegmentFlags : std::uint8_t {
  SEGMENT_BODY_LOADED = 0x01,    // the full body list is in memory
  SEGMENT_BODY_ON_FILE = 0x02,   // the body lies in the segment file at the record offset
  SEGMENT_SKELETON = 0x04,       // only the skeleton of the body is in memory (core/formats/segment_bodies.h)
  SEGMENT_CLEAN = 0x10,          // the body in memory equals its record in the segment file
  SEGMENT_LINES_INVALID = 0x20,  // line fields inside are not valid; the only bit stored in files
};

// --- Geometry records ------------------------------------------------------------------------
constexpr int kLayoutDeviceCount = 4;  // one LayoutBox per OutputDevice (render/output_device.h)

// A width and height in 16-bit units of an output device. Layout compares them as unsigned
// numbers; a half of 0x8000 or more means "too large to lay out" (render/layout.h).
struct Extent {
  std::uint16_t w;
  std::uint16_t h;
};

// Written by the layout passes (render/layout.h): extent = the whole natural size, part A = the main
// child part, part B = the head part, part C = reset by every measure and otherwise unused.
struct LayoutBox {
  Extent extent;
  Extent part_a;
  Extent part_b;
  std::uint32_t part_c;
};
static_assert(sizeof(LayoutBox) == 16, "a LayoutBox is 16 bytes");

// A rectangle in device units, laid out like the Win32 RECT.
struct Rect {
  std::int32_t left, top, right, bottom;
};

// --- The record ------------------------------------------------------------------------------

// The payload storage. Its fields mean what the kind's row of the payload table says and
// are read and written only through the accessors below (the tree code in core/construct*.cpp
// excepted). Which kinds use which field:
//   text      statement and free-format text; header text of the header-text kinds; text of
//             kind 12 with subkind 7
//   lists     child-list heads in slot order (`kind_child_roles`); a segment keeps only its
//             title here (its body is in its SegmentInfo)
//   record    side record (kinds 2, 12 other than subkind 7, 27, 33, 71) or the SegmentInfo
//   words     placeholder: owner kind, role; statement: its three in-memory words; function:
//             its unused word; segment: its number; kind 12: its subkind
//   flags     segment: its SegmentFlags
struct ConstructPayload {
  char* text;
  Construct* lists[3];
  void* record;
  std::uint16_t words[3];
  std::uint8_t flags;
};

// One diagram element; a class-0 slot of the pool allocator (zero-filled when created). No
// file stores this record: its size follows the platform (the slot size follows it).
struct Construct {
  std::uint16_t kind;        // ConstructKind
  Construct* next;           // next element of the same list; null at the end
  Construct* back;           // previous element, or the owner for a list's first element
  std::uint16_t line;        // source line at which it was last written (the source writer); 0 = none
  ConstructPayload payload;  // by kind: use the accessors
  LayoutBox layout[kLayoutDeviceCount];
};

// Descriptor of one segment (a pool block owned by its segment construct).
struct SegmentGeometry {
  Extent total;    // total extent including the margins
  Extent margins;  // x = bar width / 2, y = row height / 2
  Extent title;    // extent of the title list
};

struct SegmentInfo {
  Construct* body;                 // first element of the body (its back link is the segment)
  std::uint32_t record_offset;     // of the segment's record in the segment file; 0 = none
  std::uint32_t kept_record_offset;
  std::uint32_t source_position;   // place in an imported interchange file (the import driver)
  std::uint32_t source_length;
  std::uint32_t segment_id;        // stable identity (core/model/factory.h `create_segment_info`)
  char* number_text;               // cached dotted number (pool string), null until computed
  std::uint16_t font_ids[kLayoutDeviceCount];
  std::uint16_t layout_valid;      // one bit per output device (render/layout.h)
  SegmentGeometry geometry[kLayoutDeviceCount];
};

// The unit of edit operations and undo steps (operations: the range edits). ROLE_NEXT: the range
// follows the anchor in the anchor's list; another role: the range is (or is to become) the
// head of the anchor's child list at that role; ROLE_ROOT: front of the root list, no anchor.
struct ConstructRange {
  Construct* first;
  Construct* last;  // in the same list as first
  Construct* anchor;
  std::uint16_t role;
};

// --- Side records of other editions' kinds ---------------------------------------------------
// This edition creates none of them; the model keeps, copies, frees and writes them (Parts
// 1.105, 1.108). Texts are pool strings owned by the record.

struct VrkOperand;
struct VrkValue {            // one value of an operand's value list
  char* text;
  VrkOperand* operands;
  VrkValue* next;
};
struct VrkOperand {          // one operand of a kind-2 command
  char* text;
  VrkValue* values;
  std::uint16_t value16;
  std::uint8_t value8;
  VrkOperand* next;
};
struct VrkCommandRecord {    // kind 2
  std::uint16_t type;        // 1 command, 2 statement
  std::uint8_t value8;
  char* text1;
  char* text2;               // type 2 only
  VrkOperand* operands;
};

// Kind 12 for subkinds 1 to 6; each subkind uses these fields, in this order in files:
//   1: values[0], texts[0]          2: values[0..1], texts[0]
//   3: values[0], texts[0..2], values[1..2], texts[3..5]
//   4: values[0..1], texts[0..2]    5: bytes               6: bytes, texts[0]
struct LumCondRecord {
  std::uint16_t values[3];
  char* texts[6];
  std::uint8_t bytes[64];
};

struct LumProcOptions {      // kind 27
  std::uint16_t values[3];
  std::uint8_t byte1;
  std::uint8_t byte2;
  std::uint16_t value_after_bytes;
  char* texts[9];
  std::uint16_t value_after_texts;
  std::uint8_t final_byte;
};

struct VariableRecord {      // kind 33
  std::uint16_t value;
  char* text1;
  char* text2;
};

struct VariantRecord {       // kind 71
  char* text1;
  char* text2;
};

// --- Payload accessors -----------------------------------------------------------------------
// Each checks the kind; for another kind (or null) get gives 0/null and set does nothing.

// Placeholder (1): the kind of the construct that owns its list, and that list's role.
std::uint16_t placeholder_owner_kind(const Construct* c);
std::uint16_t placeholder_role(const Construct* c);
void set_placeholder_place(Construct* c, std::uint16_t owner_kind, std::uint16_t role);

// Statement (15): its three in-memory words (index 0..2), copied with it, never stored.
std::uint16_t statement_word(const Construct* c, int index);
void set_statement_word(Construct* c, int index, std::uint16_t value);

// Function (48): its word that this system does not use.
std::uint16_t function_word(const Construct* c);
void set_function_word(Construct* c, std::uint16_t value);

// Segment (14): number, flags, descriptor. `segment_body` is the body in the descriptor
// (null without one), whatever the flags say.
std::uint16_t segment_number(const Construct* c);
void set_segment_number(Construct* c, std::uint16_t number);
std::uint8_t segment_flags(const Construct* c);
void set_segment_flags(Construct* c, std::uint8_t flags);
SegmentInfo* segment_info(const Construct* c);
void set_segment_info(Construct* c, SegmentInfo* info);
Construct* segment_body(const Construct* c);
// Whether the construct is a segment whose body is in memory (BODY_LOADED or SKELETON).
bool segment_body_in_memory(const Construct* c);

// Kind 12: subkind 1..7; its record for subkinds 1 to 6 (subkind 7 has a text instead).
std::uint16_t lum_cond_subkind(const Construct* c);
void set_lum_cond_subkind(Construct* c, std::uint16_t subkind);
LumCondRecord* lum_cond_record(const Construct* c);
void set_lum_cond_record(Construct* c, LumCondRecord* record);

// Side records of kinds 2, 27, 33 and 71.
VrkCommandRecord* vrk_command_record(const Construct* c);
void set_vrk_command_record(Construct* c, VrkCommandRecord* record);
LumProcOptions* lum_proc_options(const Construct* c);
void set_lum_proc_options(Construct* c, LumProcOptions* record);
VariableRecord* variable_record(const Construct* c);
void set_variable_record(Construct* c, VariableRecord* record);
VariantRecord* variant_record(const Construct* c);
void set_variant_record(Construct* c, VariantRecord* record);

// --- Walking and child access ----------------------------------------------------------------

// Called once per child list with its head (null for an empty list); returns 0 or 1.
using ChildListCallback = int (*)(Construct* list, void* context);

// Calls `callback(list head, context)` for each list of `c` in slot order, also for empty
// lists; a segment's body only when it is in memory. Returns `stop` (0 or 1) as soon as a
// callback returns it, else its negation; null or a kind without lists: the negation.
// Callers use stop 1 to search (stop when found) and 0 to check (stop at the first failure).
int for_each_child_list(int stop, ChildListCallback callback, Construct* c, void* context);

// The same with any callable `int f(Construct* list)`.
template <typename F>
int for_each_child_list(int stop, Construct* c, F&& f) {
  using Fn = std::remove_reference_t<F>;
  return for_each_child_list(
      stop, [](Construct* list, void* context) { return (*static_cast<Fn*>(context))(list); }, c,
      const_cast<void*>(static_cast<const void*>(std::addressof(f))));
}

// Like for_each_child_list, also passing each list's role: `int f(Construct* list, ChildRole)`.
template <typename F>
int for_each_child_slot(int stop, Construct* c, F&& f) {
  if (!c) return !stop;
  KindSlots slots = kind_child_roles(c->kind);
  for (int i = 0; i < slots.count; ++i) {
    ChildRole role = slots.roles[i];
    if (c->kind == KIND_SEGMENT && role == ROLE_BODY && !segment_body_in_memory(c)) continue;
    Construct* head = nullptr;
    if (c->kind == KIND_SEGMENT && role == ROLE_BODY)
      head = segment_body(c);
    else
      head = c->payload.lists[i];
    if (f(head, role) == stop) return stop;
  }
  return !stop;
}

// The list head at `role` (ROLE_NEXT: the next field); null for null, role 0 or a role the
// kind does not have. A segment's body comes from its SegmentInfo.
Construct* get_child(const Construct* c, std::uint16_t role);

// Stores `list` at `role` (ROLE_NEXT: as next) and points a non-null list's back link at `c`.
// 1, or 0 for null `c`, role 0, a role the kind lacks, or a segment without SegmentInfo.
int set_child(Construct* list, Construct* c, std::uint16_t role);

// `list` becomes the head at `role`; the former list follows `list`'s last element.
// 0 for null arguments or a role the kind lacks, else 1.
int prepend_child_list(Construct* list, Construct* c, std::uint16_t role);

// The role by which `c` hangs from its back link: ROLE_NEXT when it is the back link's next,
// else the role of the back link's slot that holds it; 0 without back link or when no slot
// holds it.
std::uint16_t role_in_owner(const Construct* c);

// The owner of the list `c` belongs to (predecessors skipped) and that list's role; null and
// 0 for the root list. `role` may be null.
Construct* get_owner(const Construct* c, std::uint16_t* role);

// Like get_owner, but a segment body is transparent: when the owner is a segment and the role
// is ROLE_BODY, the walk goes on above the segment.
Construct* get_owner_across_segments(const Construct* c, std::uint16_t* role);

// The nearest owner (predecessors skipped) of that kind, or null.
Construct* find_owner_of_kind(const Construct* c, std::uint16_t kind);

// `c` itself when it has `kind` and `start_role` equals `role`; else the first construct up
// the back links (one link at a time, predecessors included) that has `kind` and was entered
// through a list of `role` (ROLE_NEXT: from its successor); null when none.
Construct* find_owner_of_kind_at_role(Construct* c, std::uint16_t start_role, std::uint16_t kind,
                                      std::uint16_t role);

// The nearest owner entered through a list of `role` (0: any) with `kind` (0: any).
Construct* find_ancestor(const Construct* c, std::uint16_t kind, std::uint16_t role);

// The segment whose body contains `c`; a segment's title and its successors are not inside
// it (a construct in a title list belongs to the segment around the titled segment). Null
// at the top.
Construct* get_enclosing_segment(const Construct* c);

// Whether `segment` is `c` or one of its enclosing segments.
bool segment_encloses(const Construct* segment, const Construct* c);

// Number of enclosing-segment steps from `c` up to `segment` (or to the top).
int count_segment_levels(const Construct* segment, const Construct* c);

// First element of the list at `role` whose kind is 9, 10, 11, 12, 14, 15 or 62.
Construct* find_condition_child(const Construct* c, std::uint16_t role);

// Cuts first..last out of its list (last := first when it does not follow first) and returns
// the root: the element after last when first was the root, else `root`.
Construct* unlink_range(Construct* root, Construct* first, Construct* last);

// Back link of the first element := owner, of every other := its predecessor, and the same
// for every list below (segment bodies when in memory). Returns 1.
int set_back_links(Construct* list, Construct* owner);

// 1 when every back link of the list and of all lists below is what set_back_links would set.
int back_links_consistent(const Construct* list, const Construct* owner);

// Query of range_contains_construct.
enum ContainsFlags : std::uint16_t {
  CONTAINS_LOADED_BODIES = 0x02,  // also search the bodies of segments in memory
  CONTAINS_FIRST_BODY = 0x04,     // only the body of the first segment met (dropped after it)
};
struct ContainsQuery {
  const Construct* end;     // last element of the top list searched; null = to its end
  const Construct* target;
  std::uint16_t flags;      // ContainsFlags; CONTAINS_FIRST_BODY is cleared by the search
};
// Whether the target is in `list` (up to and including `query->end`) or in any list below.
bool range_contains_construct(const Construct* list, ContainsQuery* query);

// --- List helpers (one list, following next fields only) -------------------------------------
int list_length(const Construct* list);
// Whether `element` is in the list from `start` on.
bool list_contains(const Construct* element, const Construct* start);
Construct* last_in_list(const Construct* list);
// Follows back links while they come from predecessors.
Construct* first_in_list(const Construct* c);
// first..last inclusive, or to the end of the list when last is null or does not follow.
Construct* find_kind_in_range(const Construct* first, const Construct* last, std::uint16_t kind);
using ConstructPredicate = bool (*)(const Construct*);
Construct* find_in_range(const Construct* first, const Construct* last, ConstructPredicate pred);
// The kind shared by all of first..last, else 0.
std::uint16_t common_kind(const Construct* first, const Construct* last);
// Sum of the heights of get_construct_extent over first..last.
std::uint32_t range_height(const Construct* first, const Construct* last);

// --- Texts -----------------------------------------------------------------------------------

// Kinds 3, 4, 5, 7, 8, 13, 16, 17, 52, 53, 55, 56, 57, 58, 60, 61, 72, 73, 74, 75.
bool has_header_text(const Construct* c);
char* get_header_text(const Construct* c);
void set_header_text(Construct* c, char* text);

// Statement and free format: their text; kind 12 subkind 7: its text; header-text kinds: the
// header text; others and null: null. Set stores the pointer there (the construct owns it);
// for other kinds it does nothing and the text is not taken.
char* get_construct_text(const Construct* c);
void set_construct_text(Construct* c, char* text);

// Kinds 2, 27, 33, 69, 70, 71, and 12 unless its subkind is 7.
bool has_composed_text(const Construct* c);
// Composed kinds: the text of the edition hook `host_construct_text` (core/document/edition_hooks.h; null in this
// edition), which the caller gives back with release_construct_text; others: get_construct_text.
char* acquire_construct_text(Construct* c, int part);
// Frees the text only for composed kinds.
void release_construct_text(const Construct* c, char* text);

// Undo support (undo): the construct and what it held before.
struct TextSwap {
  Construct* construct;
  char* previous;
};
struct PayloadSwap {
  Construct* construct;
  void* previous;
};
// Puts `text` into the construct (where get_construct_text reads) and fills the pair.
void swap_construct_text(char* text, Construct* c, TextSwap* out);
// For kinds 27 (LumProcOptions) and 33 (VariableRecord) exchanges the side record; other
// kinds: the pair gets {c, null} and nothing changes.
void swap_construct_payload(void* record, Construct* c, PayloadSwap* out);

// Joins the texts of first..last into `buffer` (which it empties first; 30000 bytes), CR LF
// between two texts unless the text so far ends with CR LF, appended with
// `append_with_ellipsis_30000` (core/platform/helpers.h). Returns the buffer.
char* join_range_texts(char* buffer, const Construct* first, const Construct* last);

// 0 when both texts begin, after leading white space, with the same identifier (ending at
// TAB, LF, CR, blank, '(', ')', ',', '.' or ';'); else 1. A null text, or one without an
// identifier (empty, blank, or beginning with one of those characters), never matches.
int compare_identifiers(const char* a, const char* b);

// --- Segment names ---------------------------------------------------------------------------
constexpr std::size_t kSegmentNameSize = 256;

// The dotted number below the top segment ("1.3"); the top segment gets "". Into a buffer of
// kSegmentNameSize bytes. Returns the buffer.
char* format_segment_number(char* buffer, const Construct* segment);
// The same number when the caller's walk knows the enclosing segment's number already:
// `enclosing_number` is that segment's dotted number ("" for the top), null when no segment
// encloses `segment`. Walks back to the enclosing segments only for numbers too long to be
// put together from the enclosing one, so a walk over a body stays linear in its length.
char* format_segment_number_below(char* buffer, const Construct* segment, const char* enclosing_number);
// Recomputes the number and caches it when it differs: 1 when it changed, else 0.
int update_segment_number_text(Construct* segment);
// The same with the enclosing segment's number known (as format_segment_number_below).
int update_segment_number_text_below(Construct* segment, const char* enclosing_number);
// Appends the cached number text (computed first when missing) to a 256-byte buffer.
char* append_segment_number(char* buffer, Construct* segment);
// The top segment: string 26 "Top"; others: string 25 "Segment " (long form) or "\xA7" (short
// form, the ANSI section sign) and the dotted number. Into a 256-byte buffer.
char* get_segment_name(char* buffer, bool long_form, Construct* segment);
char* get_segment_label(char* buffer, bool long_form, Construct* segment);

// --- Geometry accessors ----------------------------------------------------------------------

// What the geometry accessors need from outside: the current output device (render/output_device.h) and
// the segment shown in the current diagram window (the diagram window). Subsystems 2 and 3 install
// theirs at start-up; without them the device is 0 and no segment is shown. Each member is
// called on every accessor call and must answer at once; a null member counts as absent.
struct GeometryContext {
  std::uint16_t (*output_device)();      // 0..3
  Construct* (*shown_segment)();         // segment of the current diagram window, or null
};
void set_geometry_context(const GeometryContext& context);

// Null: zero extent; the first element of the shown segment's title: the title extent in its
// SegmentInfo; else the extent of the construct's LayoutBox; all for the current device.
Extent get_construct_extent(const Construct* c);
// The same for an explicit device and shown segment.
Extent get_construct_extent_for(const Construct* c, int device, const Construct* shown_segment);

// The SegmentInfo of `shown_segment` (the segment a diagram window shows, the diagram window), or,
// when it has none, a program-wide default whose total extent for the current device is first
// reset to zero.
SegmentInfo* get_view_segment_info(const Construct* shown_segment);

// Stores the two 16-bit halves of `value` (width = low half) and returns `place`.
Extent* store_pair(std::uint32_t value, Extent* place);
void clear_rect(Rect* r);
bool rects_equal(const Rect* a, const Rect* b);

// --- Predicates ------------------------------------------------------------------------------
bool is_this_segment(const Construct* segment, const Construct* c);
// Hangs from a segment at ROLE_HEADER: the first element of a segment's title.
bool is_segment_title(const Construct* c);
bool is_text_leaf(const Construct* c);          // 2, 12, 15, 28, 69, 70, 71
bool is_multi_branch_kind(const Construct* c);  // 7, 16, 29, 45, 46, 49, 58, 60, 61
bool is_branch(const Construct* c);             // 8, 17, 30, 31, 59, 64
bool is_text_role(std::uint16_t role);          // 8, 9, 10, 11, 13, 17, 18
// The list it belongs to has the role ROLE_CONDITION.
bool is_condition_part(const Construct* c);
// Elements of kinds 9, 10, 11, 15, 62 and placeholders whose role is ROLE_CONDITION.
int count_condition_parts(const Construct* first, const Construct* last);
// Anything but null and a loaded segment with an empty body.
bool segment_has_body(const Construct* c);
// Anything but null and a loaded segment whose body and title are each empty or begin with a
// placeholder.
bool segment_has_content(const Construct* c);
bool can_push_down_range(const Construct* first, const Construct* last);
bool can_enclose_range(const Construct* first, const Construct* last);
// `pending_command` is the command waiting for a place (insertion-point picking); 2350 is Duplicate.
constexpr std::uint16_t kDuplicateCommand = 2350;
bool can_insert_at_placeholder(const Construct* first, const Construct* last,
                               const Construct* placeholder, std::uint16_t pending_command);
// `count` when every text is null or empty (1 for a null array), else 0.
int all_texts_empty(const char* const* texts, int count);

// Edition hooks with constant results in this edition (callers rely on them): all 0.
int insert_menu_edition_hook();
int is_single_line_role(std::uint16_t owner_kind, std::uint16_t role);
int is_special_dialog_kind_a(const Construct* c);
int is_special_dialog_kind_b(const Construct* c);
int is_choice_list_kind_a(const Construct* c);
int is_choice_list_kind_b(const Construct* c);
int is_fixed_construct(const Construct* owner, std::uint16_t role);

}  // namespace zent
