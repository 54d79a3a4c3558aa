// Construct tree model: the predicates that edit commands and menus ask, and the
// edition hooks with constant results.
#include "core/model/construct.h"

namespace zent {
namespace {

// Checks first to last inclusive and stops at the first element that fails. An empty range passes,
// so callers that must refuse one test `first` themselves. A null `last`, or one that is not in
// the list, lets the walk run to the end of the list.
template <typename F>
bool all_in_range(const Construct* first, const Construct* last, F&& ok) {
  for (const Construct* e = first; e; e = e->next) {
    if (!ok(e)) return false;
    // Compared only after ok(e) has run, so the last element is checked too.
    if (e == last) break;
  }
  return true;
}

bool is_placeholder(const Construct* c) { return c && c->kind == KIND_PLACEHOLDER; }

// Looks at the first element only: a list that starts with a placeholder counts as empty whatever
// follows it.
bool empty_or_placeholder_first(const Construct* list) { return !list || is_placeholder(list); }

// get_owner goes back to the head of the list first, so any element yields the role of its whole
// list. The result is 0 for null and for a list without an owner.
std::uint16_t list_role(const Construct* c) {
  std::uint16_t role = 0;
  get_owner(c, &role);
  return role;
}

bool is_loaded_segment(const Construct* c) {
  return c && c->kind == KIND_SEGMENT && (segment_flags(c) & SEGMENT_BODY_LOADED);
}

}  // namespace

bool is_this_segment(const Construct* segment, const Construct* c) {
  return c && c->kind == KIND_SEGMENT && c == segment;
}

// Tests the direct back link, so a later header element whose predecessor is not a segment gives
// false.
bool is_segment_title(const Construct* c) {
  return c && c->back && c->back->kind == KIND_SEGMENT && role_in_owner(c) == ROLE_HEADER;
}

bool is_text_leaf(const Construct* c) {
  if (!c) return false;
  switch (c->kind) {
    case KIND_VRK_COMMAND: case KIND_LUM_COND: case KIND_STATEMENT: case KIND_FREE_FORMAT:
    case KIND_PROGRAM_CALL: case KIND_RESOURCE: case KIND_VARIANT: return true;
    default: return false;
  }
}

bool is_multi_branch_kind(const Construct* c) {
  if (!c) return false;
  switch (c->kind) {
    case KIND_ON_CONDITION: case KIND_ON_SELECTOR: case KIND_SWITCH: case KIND_EVALUATE:
    case KIND_SEARCH: case KIND_CHOICE: case KIND_RIX_IF: case KIND_IF_CMD_ERROR:
    case KIND_IF_BLOCK_ERROR: return true;
    default: return false;
  }
}

bool is_branch(const Construct* c) {
  if (!c) return false;
  switch (c->kind) {
    case KIND_ON_CONDITION_BRANCH: case KIND_ON_SELECTOR_BRANCH: case KIND_CASE:
    case KIND_DEFAULT: case KIND_RIX_ELSE: case KIND_RIX_IF_BRANCH: return true;
    default: return false;
  }
}

bool is_text_role(std::uint16_t role) {
  switch (role) {
    case ROLE_CONDITION: case ROLE_HEADER: case ROLE_EXCEPTION: case ROLE_ON_EXCEPTION:
    case ROLE_PARAMETERS: case ROLE_SECOND_HEADER: case ROLE_TRAILING_DECLARATIONS: return true;
    default: return false;
  }
}

bool is_condition_part(const Construct* c) { return c && list_role(c) == ROLE_CONDITION; }

// Uses all_in_range as a plain loop: the lambda returns true each time, so no element ends the
// count early. A statement, an AND and a condition placeholder give 3; other kinds add nothing.
int count_condition_parts(const Construct* first, const Construct* last) {
  int n = 0;
  all_in_range(first, last, [&n](const Construct* e) {
    switch (e->kind) {
      case KIND_AND: case KIND_OR: case KIND_NOT: case KIND_STATEMENT: case KIND_XOR: ++n; break;
      case KIND_PLACEHOLDER: if (placeholder_role(e) == ROLE_CONDITION) ++n; break;
      default: break;
    }
    return true;
  });
  return n;
}

// Says no only for a segment whose body is loaded and null. Until the body is loaded the answer
// stays true, as it does for constructs that are not segments.
bool segment_has_body(const Construct* c) {
  if (!c) return false;
  return !(is_loaded_segment(c) && !segment_body(c));
}

// A loaded segment is without content only when body and header are both empty or begin with a
// placeholder; a real header over an empty body still counts.
bool segment_has_content(const Construct* c) {
  if (!c) return false;
  return !(is_loaded_segment(c) && empty_or_placeholder_first(segment_body(c)) &&
           empty_or_placeholder_first(get_child(c, ROLE_HEADER)));
}

bool can_push_down_range(const Construct* first, const Construct* last) {
  if (!first) return false;
  // Siblings share one owner and role, so the role of the first element holds for the whole range.
  bool at_text_role = is_text_role(list_role(first));
  return all_in_range(first, last, [at_text_role](const Construct* e) {
    switch (e->kind) {
      case KIND_VARIANT: case KIND_WHEN_EXIT: case KIND_PRIVATE: case KIND_PUBLIC:
      case KIND_PROTECTED: return false;
      case KIND_PLACEHOLDER: return placeholder_role(e) == ROLE_CONDITION;
      case KIND_STATEMENT: case KIND_EXTERNAL_CALL: return !at_text_role;
      default: return !is_branch(e);
    }
  });
}

// Differs from can_push_down_range in two ways: exits and access sections may be enclosed, and
// commands and free format are refused in text roles as statements are.
bool can_enclose_range(const Construct* first, const Construct* last) {
  if (!first) return false;
  bool at_text_role = is_text_role(list_role(first));
  return all_in_range(first, last, [at_text_role](const Construct* e) {
    switch (e->kind) {
      case KIND_VARIANT: return false;
      case KIND_PLACEHOLDER: return placeholder_role(e) == ROLE_CONDITION;
      case KIND_VRK_COMMAND: case KIND_STATEMENT: case KIND_FREE_FORMAT:
      case KIND_EXTERNAL_CALL: return !at_text_role;
      default: return !is_branch(e);
    }
  });
}

// A placeholder outside a condition accepts any range. In a condition the range needs at least one
// element that is not a placeholder, must not share a list with the target, and must not come from
// a pending duplicate command.
bool can_insert_at_placeholder(const Construct* first, const Construct* last,
                               const Construct* placeholder, std::uint16_t pending_command) {
  if (!placeholder || !first) return false;
  if (placeholder_role(placeholder) != ROLE_CONDITION) return true;
  bool only_placeholders = all_in_range(first, last, is_placeholder);
  // list_contains only searches forward, so both directions are asked to cover a placeholder
  // before or after `first`.
  return !only_placeholders && !list_contains(first, placeholder) &&
         !list_contains(placeholder, first) && pending_command != kDuplicateCommand;
}

// A null entry counts as an empty string. When nothing is filled in, the result is the count and
// not 1, so a count of 0 returns 0, while a null array returns 1.
int all_texts_empty(const char* const* texts, int count) {
  if (!texts) return 1;
  for (int i = 0; i < count; ++i)
    if (texts[i] && texts[i][0]) return 0;
  return count;
}

int insert_menu_edition_hook() { return 0; }
int is_single_line_role(std::uint16_t, std::uint16_t) { return 0; }
int is_special_dialog_kind_a(const Construct*) { return 0; }
int is_special_dialog_kind_b(const Construct*) { return 0; }
int is_choice_list_kind_a(const Construct*) { return 0; }
int is_choice_list_kind_b(const Construct*) { return 0; }
int is_fixed_construct(const Construct*, std::uint16_t) { return 0; }

}  // namespace zent
