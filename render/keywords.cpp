// Keywords and placeholder prompts of the constructs and the per-device keyword extents.
#include "render/keywords.h"

#include <algorithm>

#include "core/platform/helpers.h"
#include "core/model/work_buffers.h"
#include "render/layout.h"
#include "render/output_device.h"

namespace zent {

namespace {

// Supplies the keyword and prompt texts of constructs and the sizes their keywords take on each
// output device. Constructs are mapped to table indexes by kind, role and owner, and the text
// lookups answer a bad index or missing entry with an empty string. The extents are built per
// device by a builder registered at start-up, kept in draw_metrics and read for the current
// device, so they are zero until that device's table has been built. Freeing clears the table
// pointers. The layout helpers at the end use these widths to place an IF condition.
const char* list_entry(char** list, int count, int index) {
  if (!list || index < 0 || index >= count || !list[index]) return "";
  return list[index];
}

const DrawMetrics& metrics() { return draw_metrics; }

// An output device outside the table range falls back to device 0, so the per-device arrays can be
// indexed without further checks.
int current_device() {
  int d = output_device;
  return d >= 0 && d < DEVICE_COUNT ? d : 0;
}

int alloc_keyword_tables() { return 1; }  // made at the first metrics computation

EditorBufferClient keyword_buffer_client() { return EditorBufferClient{alloc_keyword_tables, free_keyword_extents}; }

// Start-up calls install_keyword_support itself; this makes sure that every program that
// lays out (and so links this file) has keyword extents even before it does.
struct AutoInstall {
  AutoInstall() { install_keyword_support(); }
} g_auto_install;

bool in_otherwise_slot(const Construct* c) {
  std::uint16_t role = 0;
  get_owner(c, &role);
  return role == ROLE_OTHERWISE;
}

bool in_prompt_range(int i) { return i >= 0 && i < kPlaceholderTextCount; }

}  // namespace

// Allocates a table when none is passed and otherwise refills the given one. Null means that the
// allocation failed. Without a measurer the table is returned unmeasured.
KeywordExtents* build_keyword_extents(Measurer* dc, KeywordExtents* table) {
  if (!table) {
    table = static_cast<KeywordExtents*>(alloc_block(sizeof(KeywordExtents)));
    if (!table) return nullptr;
  }
  if (!dc) return table;
  int16_t row = metrics().row_height[current_device()];
  uint16_t inset_x = metrics().text_inset[current_device()].w;
  for (int i = 0; i < kKeywordExtentCount; ++i) {
    // The extents table may have more entries than there are keywords; those beyond the last word
    // get a zero extent, as do empty words.
    const char* word = i < kKeywordCount ? list_entry(keyword_table, kKeywordCount, i) : "";
    if (!*word) {
      table->extents[i] = Extent{0, 0};
      continue;
    }
    Extent e = measure_text_lines(dc, word, -1);
    // The measured width holds two insets; a keyword box keeps one of them and one pixel.
    int32_t cx = static_cast<int32_t>(e.w) + 1 - inset_x;
    // A width at the overflow limit stays at the limit, so the inset correction cannot make it
    // look like a valid smaller one.
    if (e.w >= kExtentOverflow) cx = kExtentOverflow;
    // With a measured width of 50 and an inset of 4 the box is 50 + 1 - 4 = 47 wide. A width below
    // zero becomes 0 before the unsigned cast, which would otherwise wrap to a huge value. The
    // height is the device's row height, not the measured one.
    table->extents[i] = Extent{static_cast<uint16_t>(std::max<int32_t>(cx, 0)), static_cast<uint16_t>(row)};
  }
  uint16_t widest = 0;
  // The keywords from KW_AND to KW_NOT share the widest width, so their boxes line up. Widths of
  // 30, 22 and 28 all become 30. The loop relies on these indexes being consecutive.
  for (int i = KW_AND; i <= KW_NOT; ++i) widest = max_unsigned(widest, table->extents[i].w);
  for (int i = KW_AND; i <= KW_NOT; ++i) table->extents[i].w = widest;
  return table;
}

void install_keyword_support() {
  set_keyword_extents_builder(build_keyword_extents);
  add_editor_buffer_client(keyword_buffer_client());
}

// Walks the pointers by reference so that each freed one is also set to null. A repeated call then
// finds nothing to free.
void free_keyword_extents() {
  for (KeywordExtents*& table : draw_metrics.keyword_extents) {
    if (!table) continue;
    free_block(table);
    table = nullptr;
  }
}

// A zero extent stands both for a bad index and for a table not built yet, so callers get no sign
// of which it was.
Extent keyword_extent(int index) {
  const KeywordExtents* table = metrics().keyword_extents[current_device()];
  if (!table || index < 0 || index >= kKeywordExtentCount) return Extent{0, 0};
  return table->extents[index];
}

const char* keyword_text(int index) { return list_entry(keyword_table, kKeywordCount, index); }

int keyword_for_kind(const Construct* c) {
  if (!c) return KW_NONE;
  switch (c->kind) {
    case KIND_IF: return KW_IF;
    case KIND_WHILE: return KW_WHILE;
    case KIND_CYCLE: return KW_CYCLE;
    case KIND_WHEN_EXIT: return KW_WHEN_EXIT;
    case KIND_ON_CONDITION:
    case KIND_CASE: return KW_CASE;
    // The same kind serves ordinary branches and the otherwise branch; the slot it occupies in its
    // owner decides which keyword is shown.
    case KIND_ON_CONDITION_BRANCH: return in_otherwise_slot(c) ? KW_OTHERWISE : KW_CONDITION_BRANCH;
    case KIND_DEFAULT: return KW_OTHERWISE;
    case KIND_AND: return KW_AND;
    case KIND_OR: return KW_OR;
    case KIND_NOT: return KW_NOT;
    case KIND_BLOCK: return KW_BLOCK;
    case KIND_ON_SELECTOR: return KW_SELECTOR;
    case KIND_ON_SELECTOR_BRANCH:
      return in_otherwise_slot(c) ? KW_SELECTOR_OTHERWISE : KW_SELECTOR_BRANCH;
    case KIND_FOR: return KW_FOR;
    case KIND_DO_WHILE: return KW_DO;
    case KIND_CALL: return KW_CALL;
    case KIND_WHEN_LEAVE: return KW_WHEN;
    case KIND_BREAK: return KW_BREAK;
    case KIND_CONTINUE: return KW_CONTINUE;
    case KIND_LEAVE: return KW_LEAVE;
    case KIND_IF_ERROR: return KW_IFERROR;
    case KIND_ACTION_BLOCK: return KW_ACTION_BLOCK;
    case KIND_SWITCH: return KW_SWITCH;
    case KIND_RETURN: return KW_RETURN;
    case KIND_FUNCTION: return KW_FUNCTION;
    case KIND_JUMP_RESTART: return KW_JUMP_RESTART;
    case KIND_XOR: return KW_XOR;
    case KIND_PRIVATE: return KW_PRIVATE;
    case KIND_PUBLIC: return KW_PUBLIC;
    case KIND_PROTECTED: return KW_PROTECTED;
    case KIND_VR_FUNCTION: return KW_VR_FUNCTION;
    default: return KW_NONE;
  }
}

// The role is looked at first, then the condition, and the construct's own kind last. The header
// of a FOR therefore gives 4 whatever kind stands there, while a statement in a role without a
// case of its own gives 14. A missing owner is accepted only with role 0.
int prompt_index_at(const Construct* c, const Construct* owner, std::uint16_t role, bool below_condition) {
  if (!c) return kPromptEmpty;
  if (!owner && role != 0) return kPromptEmpty;
  uint16_t owner_kind = owner ? owner->kind : 0;
  switch (role) {
    case ROLE_HEADER:
      switch (owner_kind) {
        case KIND_BLOCK: return 2;
        case KIND_SEGMENT: return 0;
        case KIND_ON_SELECTOR:
        case KIND_SWITCH:
        case KIND_RETURN:
        case KIND_PERFORM_TIMES:
        case KIND_EVALUATE: return 5;
        case KIND_ON_SELECTOR_BRANCH:
        case KIND_CASE: return 6;
        case KIND_FOR:
        case KIND_PERFORM_AFTER_VARYING: return 4;
        case KIND_CALL: return 1;
        case KIND_WHEN_LEAVE:
        case KIND_LEAVE: return 8;
        case KIND_ACTION_BLOCK:
        case KIND_RIX_ACTION_BLOCK: return 14;
        case KIND_SECTION:
        case KIND_EXTERNAL_CALL:
        case KIND_ENTRY: return 9;
        case KIND_PARAGRAPH: return 10;
        case KIND_SEARCH: return 11;
        case KIND_FUNCTION:
        case KIND_INTERNAL_PROCEDURE: return 3;
        case KIND_FRAME:
        case KIND_CLASS: return 17;
        case KIND_VR_FUNCTION: return 33;
        default: return kPromptEmpty;
      }
    case ROLE_TRAILING_DECLARATIONS:
      return owner_kind == KIND_FRAME || owner_kind == KIND_CLASS ? 18 : kPromptEmpty;
    case ROLE_SECOND_HEADER: return kPromptEmpty;
    case ROLE_PARAMETERS:
      return owner_kind == KIND_COB_PROGRAM || owner_kind == KIND_EXTERNAL_CALL || owner_kind == KIND_ENTRY
                 ? 12
                 : kPromptEmpty;
    case ROLE_EXCEPTION:
      if (owner_kind == KIND_EXCEPTION) return 13;
      if (owner_kind == KIND_BEGIN_BLOCK || owner_kind == KIND_RIX_ACTION_BLOCK) return 32;
      return kPromptEmpty;
    case ROLE_ON_EXCEPTION: return owner_kind == KIND_EXCEPTION ? 14 : kPromptEmpty;
    case ROLE_RIX_FOR_HEADER: return owner_kind == KIND_RIX_FOR ? 4 : kPromptEmpty;
    default: break;
  }
  // Anything in or below a condition shares one prompt. The roles handled in the switch above have
  // returned by now, so they are not affected by below_condition.
  if (role == ROLE_CONDITION || below_condition) return 5;
  switch (c->kind) {
    case KIND_PLACEHOLDER:
    case KIND_STATEMENT: return 14;
    case KIND_VRK_COMMAND: {
      const VrkCommandRecord* r = vrk_command_record(c);
      // A command without a record gets the same prompt as one whose type is not 2.
      return r && r->type == 2 ? 26 : 25;
    }
    case KIND_LUM_PROC: return 23;
    case KIND_FREE_FORMAT: return 24;
    case KIND_VARIABLE: return 22;
    case KIND_PROGRAM_CALL: return 19;
    case KIND_RESOURCE: return 20;
    case KIND_VARIANT: return 21;
    default: return kPromptEmpty;
  }
}

int placeholder_prompt_index(const Construct* c) {
  if (!c) return kPromptEmpty;
  std::uint16_t role = 0;
  const Construct* owner = get_owner(c, &role);
  // The condition may be any number of levels up, so the ancestors are searched and not just the
  // direct owner.
  return prompt_index_at(c, owner, role, find_ancestor(c, 0, ROLE_CONDITION) != nullptr);
}

const char* prompt_text(int index, int form) {
  if (!in_prompt_range(index)) return "";
  // Form 0 reads placeholder_forms; every other value reads placeholder_texts.
  return form == 0 ? list_entry(placeholder_forms, kPlaceholderTextCount, index)
                   : list_entry(placeholder_texts, kPlaceholderTextCount, index);
}

const char* placeholder_text(const Construct* c, int form) { return prompt_text(placeholder_prompt_index(c), form); }

// Finds the horizontal offset of the condition within an IF or IF_ERROR box. With box width 200,
// part_a width 100 and condition width 80, the offset is 100 - 100 * 80 / 200 = 60. It is then
// raised to at least the IF keyword's width and limited by the free space on the right. Other
// kinds give 0.
int16_t if_condition_offset(Measurer* dc, const Construct* c) {
  if (!c || (c->kind != KIND_IF && c->kind != KIND_IF_ERROR)) return 0;
  int d = current_device();
  const LayoutBox& box = c->layout[d];
  int32_t w = box.extent.w;
  int32_t then_w = box.part_a.w;
  int32_t cond_w = box.part_b.w;
  int32_t label_w = measure_number_label(dc, const_cast<Construct*>(c)).w;
  int32_t ac = metrics().text_metrics[d].tmAveCharWidth;
  int32_t inset_x = metrics().text_inset[d].w;

  int32_t b = c->kind == KIND_IF ? cond_w : keyword_extent(KW_IFERROR).w;
  int32_t o = 0;
  // The product is formed in 64 bits so that it cannot overflow, and a zero box width is kept out
  // of the division. A condition as wide as the box leaves the offset at 0.
  if (cond_w < w && w != 0) o = then_w - static_cast<int32_t>(static_cast<int64_t>(then_w) * std::max(ac, b) / w);
  if (c->kind == KIND_IF) o = std::max<int32_t>(o, keyword_extent(KW_IF).w);
  // Two insets, the condition and the number label must still fit beside the offset. With insets
  // of 4 and a label of 10 in the example above, 200 - 8 - 80 - 10 = 102 remain, so 60 stands.
  int32_t free_right = w - 2 * inset_x - cond_w - label_w;
  if (o >= free_right) o = free_right;
  return static_cast<int16_t>(std::clamp<int32_t>(o, INT16_MIN, INT16_MAX));
}

bool is_text_construct(const Construct* c) {
  if (!c) return false;
  switch (c->kind) {
    case KIND_PLACEHOLDER:
    case KIND_VRK_COMMAND:
    case KIND_STATEMENT:
    case KIND_LUM_PROC:
    case KIND_FREE_FORMAT:
    case KIND_VARIABLE:
    case KIND_PROGRAM_CALL:
    case KIND_RESOURCE:
    case KIND_VARIANT: return true;
    // This kind counts as text or not depending on its subkind; subkind 8 is the one exception.
    case KIND_LUM_COND: return lum_cond_subkind(c) != 8;
    default: return false;
  }
}

}  // namespace zent
