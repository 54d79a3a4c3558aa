// Keywords and placeholder prompts of the diagram: which keyword and prompt a construct shows, and the per-device table of keyword extents.
//
// The keyword texts ("if (", "while (", "case" ...) and the prompts ("statement",
// "expression" ...) live in the string lists of core/model/work_buffers.h, loaded at start-up.
// Layout measures every frame with the extents of those keywords on the current device;
// the table of extents is made by `build_keyword_extents`, which the draw-metrics code
// calls whenever it recomputes a device (render/output_device.h).
#pragma once

#include <cstdint>

#include "core/model/construct.h"
#include "render/measurer.h"

namespace zent {

// Indices into the keyword list (keyword i is text 1500 + i). Entries that this edition
// leaves empty and that layout still reads are named too: they measure (0, 0).
enum KeywordIndex : int {
  KW_IF = 0,
  KW_THEN = 1,
  KW_ELSE = 2,
  KW_IFERROR = 3,
  KW_WHILE = 4,
  KW_DO = 5,
  KW_DO_WHILE_END = 6,
  KW_FOR = 7,
  KW_CASE = 8,
  KW_CONDITION_BRANCH = 9,
  KW_OTHERWISE = 10,
  KW_SELECTOR = 11,
  KW_SELECTOR_BRANCH = 12,
  KW_SELECTOR_OTHERWISE = 13,
  KW_CYCLE = 14,
  KW_WHEN = 15,
  KW_WHEN_EXIT = 16,
  KW_LEAVE = 17,
  KW_BREAK = 18,
  KW_CONTINUE = 19,
  KW_AND = 20,
  KW_OR = 21,
  KW_XOR = 22,
  KW_NOT = 23,
  KW_BLOCK = 25,
  KW_FUNCTION = 26,
  KW_CALL = 27,
  KW_NONE = 28,  // kinds without a keyword
  KW_SWITCH = 29,
  KW_RETURN = 30,
  KW_DECLARATIONS = 50,
  KW_PROCEDURE_BODY = 51,
  KW_ABNORMAL_END = 52,
  KW_ACTION_BLOCK = 53,
  KW_JUMP_RESTART = 57,
  KW_PRIVATE = 65,
  KW_PUBLIC = 66,
  KW_PROTECTED = 67,
  KW_VR_FUNCTION = 75,
};
constexpr int kKeywordExtentCount = 79;

// Indices into the prompt lists (prompt i is text 1700 + i).
constexpr int kPromptEmpty = 31;

// The extents of the 79 keywords on one device: cx = text width + inset x + 1, cy = the
// device's row height; an empty keyword (0, 0). The widths of and, or, xor and not are
// all the widest of the four, so that their boxes line up. 316 bytes from the counted
// allocator, as the stored record had it.
struct KeywordExtents {
  Extent extents[kKeywordExtentCount];
};
static_assert(sizeof(KeywordExtents) == 316, "79 pairs of 16-bit halves");

// Measures all keywords on `dc` for the current output_device into `table`, allocating
// one when it is null (null when that allocation fails). Without a loaded keyword list
// every entry becomes (0, 0), so layout never meets a missing table. Nothing is measured
// for a null `dc`: the table comes back as it was.
KeywordExtents* build_keyword_extents(Measurer* dc, KeywordExtents* table);

// Installs build_keyword_extents as the draw-metrics builder and has the work buffers
// release the per-device tables with the rest of the set. Safe to call more than once;
// start-up calls it before the work buffers are allocated.
void install_keyword_support();

// Frees the tables of all four devices (the work-buffer release).
void free_keyword_extents();

// KW(i) of the current output_device: (0, 0) for an index out of range or while the
// device has no table yet.
Extent keyword_extent(int index);

// The keyword text (never null; empty for a missing list or entry).
const char* keyword_text(int index);

// The keyword a construct shows: KW_NONE (28) for null and for kinds without one. A
// branch of kind 8 or 17 in an otherwise slot shows the otherwise keyword of its kind.
int keyword_for_kind(const Construct* c);

// The prompt of the place that the construct fills: form 0 the "<...>" form, form 1 the
// plain text. Never null; empty when the prompt is empty or the lists are not loaded.
const char* placeholder_text(const Construct* c, int form);

// The index into the prompt lists that placeholder_text uses.
int placeholder_prompt_index(const Construct* c);

// The same for a construct of the list at (owner, role) whose path from the top passes a
// condition list (role 8) or not: what a walk down the tree already knows, so that it
// need not look up the tree for every construct.
int prompt_index_at(const Construct* c, const Construct* owner, std::uint16_t role, bool below_condition);

// Prompt `index` in form 0 ("<...>") or 1 (plain); "" out of range or without lists.
const char* prompt_text(int index, int form);

// The x offset of the condition inside the triangle of a horizontal if (kinds 3 and 25)
// laid out for the current device, so that the condition's left edge divides the free
// width in the ratio in which the split point divides the box.
int16_t if_condition_offset(Measurer* dc, const Construct* if_construct);

// Whether the construct's content is a text: kinds 1, 2, 12 (other than subkind 8), 15,
// 27, 28, 33, 69, 70 and 71. False for null.
bool is_text_construct(const Construct* c);

}  // namespace zent
