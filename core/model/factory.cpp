// Construct factory: default children by command, placeholder rules, the model-level insert,
// segment ids and numbering, wrapping into a top segment and installing a read tree.
#include "core/model/factory.h"

#include <initializer_list>

#include "core/model/copy_free.h"
#include "core/document/edition_hooks.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"

namespace zent {

// Builds constructs for commands, fills empty lists, and places, numbers and wraps the results.
// create_construct calls build, which recurses for nested branches and does not report failure
// itself; complete_or_null then checks the out_of_memory flag and frees an incomplete tree.
// make_placeholder_range yields first, last, anchor and role in the form that insert_range_at
// splices into a tree. Segment ids come from the counter kept here, while segment numbers are
// worked out anew by walks over the tree. Outside services are reached through two sets of
// function pointers installed beforehand.
std::uint32_t last_level_id = 0;

// Chains single constructs in order and skips nulls: {a, null, b} becomes a, b. It sets the links
// between neighbours only, so the first element's back link stays as it was, and an element before
// the last would lose any successor it already had.
Construct* link_list(std::initializer_list<Construct*> elements) {
  Construct* first = nullptr;
  Construct* previous = nullptr;
  for (Construct* e : elements) {
    if (!e) continue;
    if (previous) {
      previous->next = e;
      e->back = previous;
    } else {
      first = e;
    }
    previous = e;
  }
  return first;
}

Construct* new_statement(const char* text) {
  Construct* c = alloc_construct(KIND_STATEMENT);
  if (c && text) set_construct_text(c, pool_strdup(text));
  return c;
}

namespace {

FactorySources g_sources = {};
DiagramWindowHooks g_window_hooks = {};

// Gives `c` a placeholder at each role, in the order given.
Construct* with_placeholders(Construct* c, std::initializer_list<std::uint16_t> roles) {
  if (!c) return nullptr;
  for (std::uint16_t role : roles) set_child(create_placeholder(c, role), c, role);
  return c;
}

Construct* new_with_placeholders(std::uint16_t kind, std::initializer_list<std::uint16_t> roles) {
  return with_placeholders(alloc_construct(kind), roles);
}

Construct* new_segment() {
  Construct* s = alloc_construct(KIND_SEGMENT);
  if (!s) return nullptr;
  SegmentInfo* info = create_segment_info(0);
  if (!info) {
    free_block(s);
    return nullptr;
  }
  set_segment_info(s, info);
  // A new segment has nothing on file. The flag marks its empty body as resident, which copying
  // and unwrap_segment ask for before they touch the body.
  set_segment_flags(s, SEGMENT_BODY_LOADED);
  return with_placeholders(s, {ROLE_HEADER});
}

Construct* new_vrk_command(std::uint16_t type) {
  Construct* c = alloc_construct(KIND_VRK_COMMAND);
  if (!c) return nullptr;
  auto* record = static_cast<VrkCommandRecord*>(alloc_block(sizeof(VrkCommandRecord)));
  if (record) record->type = type;
  set_vrk_command_record(c, record);
  return c;
}

// The pasted text passes into the construct without another copy: from set_construct_text on,
// freeing the construct frees it. Until then this function has to free it, as it does when no
// construct can be made. No text means no construct.
Construct* new_text_construct(WindowRef window, std::uint16_t kind) {
  char* text = g_sources.paste_clipboard_text ? g_sources.paste_clipboard_text(window) : nullptr;
  if (!text) return nullptr;
  Construct* c = alloc_construct(kind);
  if (!c) {
    free_block(text);
    return nullptr;
  }
  set_construct_text(c, text);
  return c;
}

// The construct of the command, possibly incomplete when memory ran out on the way.
Construct* build(WindowRef window, std::uint16_t command) {
  // A case that needs finished children calls build again with their command. Partial results are
  // handed up as they are: link_list skips a missing child, and the caller learns of the failure
  // from the out_of_memory flag.
  switch (command) {
    // This edition's constructs.
    case FACTORY_STATEMENT: return alloc_construct(KIND_STATEMENT);
    case FACTORY_SEGMENT: return new_segment();
    case FACTORY_IF: return new_with_placeholders(KIND_IF, {ROLE_CONDITION, ROLE_THEN, ROLE_ELSE});
    case FACTORY_WHILE: return new_with_placeholders(KIND_WHILE, {ROLE_CONDITION, ROLE_BODY});
    case FACTORY_BLOCK: return new_with_placeholders(KIND_BLOCK, {ROLE_HEADER, ROLE_BODY});
    case FACTORY_FOR: return new_with_placeholders(KIND_FOR, {ROLE_HEADER, ROLE_BODY});
    case FACTORY_DO_WHILE:
      return new_with_placeholders(KIND_DO_WHILE, {ROLE_BODY, ROLE_CONDITION});
    case FACTORY_FUNCTION: return new_with_placeholders(KIND_FUNCTION, {ROLE_HEADER, ROLE_BODY});
    case FACTORY_BREAK: return alloc_construct(KIND_BREAK);
    case FACTORY_CONTINUE: return alloc_construct(KIND_CONTINUE);
    // Yields three branches, two cases and a default, each of which brings its own break as body;
    // only the cases have a header placeholder.
    case FACTORY_SWITCH: {
      Construct* c = new_with_placeholders(KIND_SWITCH, {ROLE_HEADER});
      if (c)
        set_child(link_list({build(window, FACTORY_CASE), build(window, FACTORY_CASE),
                             build(window, FACTORY_DEFAULT)}),
                  c, ROLE_BRANCHES);
      return c;
    }
    case FACTORY_CASE: {
      Construct* c = new_with_placeholders(KIND_CASE, {ROLE_HEADER});
      if (c) set_child(alloc_construct(KIND_BREAK), c, ROLE_BRANCH_BODY);
      return c;
    }
    case FACTORY_DEFAULT: {
      Construct* c = alloc_construct(KIND_DEFAULT);
      if (c) set_child(alloc_construct(KIND_BREAK), c, ROLE_BRANCH_BODY);
      return c;
    }
    case FACTORY_RETURN: return new_with_placeholders(KIND_RETURN, {ROLE_HEADER});
    case FACTORY_CLASS:
      return new_with_placeholders(KIND_CLASS,
                                   {ROLE_HEADER, ROLE_BODY, ROLE_TRAILING_DECLARATIONS});
    case FACTORY_PRIVATE: return alloc_construct(KIND_PRIVATE);
    case FACTORY_PUBLIC: return alloc_construct(KIND_PUBLIC);
    case FACTORY_PROTECTED: return alloc_construct(KIND_PROTECTED);
    case FACTORY_PASTE: return new_text_construct(window, KIND_STATEMENT);
    case FACTORY_PASTE_FREE_FORMAT: return new_text_construct(window, KIND_FREE_FORMAT);

    // The other editions' constructs; this edition's menus do not offer them.
    case 3150: return new_with_placeholders(KIND_IF_ERROR, {ROLE_THEN, ROLE_ELSE});
    case 3300: {
      Construct* c = alloc_construct(KIND_ON_CONDITION);
      if (c) {
        set_child(link_list({build(window, 3400), build(window, 3400)}), c, ROLE_BRANCHES);
        set_child(build(window, 3400), c, ROLE_OTHERWISE);
      }
      return c;
    }
    case 3400:
      return new_with_placeholders(KIND_ON_CONDITION_BRANCH, {ROLE_CONDITION, ROLE_BRANCH_BODY});
    case 3500: return new_with_placeholders(KIND_CYCLE, {ROLE_BODY});
    case 3600: return new_with_placeholders(KIND_WHEN_EXIT, {ROLE_CONDITION});
    case 3700:
      return new_with_placeholders(KIND_FRAME, {ROLE_HEADER, ROLE_BODY, ROLE_TRAILING_DECLARATIONS});
    case 3730: return new_with_placeholders(KIND_CALL, {ROLE_HEADER});
    case 3733:
      return new_with_placeholders(KIND_LUM_PROC,
                                   {ROLE_DECLARATIONS, ROLE_BODY, ROLE_ABNORMAL_END});
    case 3735: return alloc_construct(KIND_VARIABLE);
    case 3737: return alloc_construct(KIND_VARIANT);
    case 3745: return new_with_placeholders(KIND_VR_FUNCTION, {ROLE_HEADER, ROLE_BODY});
    case 3750: {
      Construct* c = new_with_placeholders(KIND_ON_SELECTOR, {ROLE_HEADER});
      if (c) {
        set_child(link_list({build(window, 3760), build(window, 3760)}), c, ROLE_BRANCHES);
        set_child(build(window, 3760), c, ROLE_OTHERWISE);
      }
      return c;
    }
    case 3760:
      return new_with_placeholders(KIND_ON_SELECTOR_BRANCH, {ROLE_HEADER, ROLE_BRANCH_BODY});
    case 3770: return new_with_placeholders(KIND_LEAVE, {ROLE_HEADER});
    case 3775: return new_with_placeholders(KIND_WHEN_LEAVE, {ROLE_CONDITION, ROLE_HEADER});
    case 3880: return alloc_construct(KIND_JUMP_RESTART);
    // A bare condition placeholder. It has no owner yet, so KIND_AND and ROLE_CONDITION are
    // entered as if it stood among the operands of an AND.
    case 4310: {
      Construct* c = alloc_construct(KIND_PLACEHOLDER);
      set_placeholder_place(c, KIND_AND, ROLE_CONDITION);
      return c;
    }
    case 4320: case 4330: case 4340: {
      std::uint16_t kind = command == 4320 ? KIND_AND : command == 4330 ? KIND_OR : KIND_XOR;
      Construct* c = alloc_construct(kind);
      if (c)
        set_child(link_list({create_placeholder(c, ROLE_CONDITION),
                             create_placeholder(c, ROLE_CONDITION)}),
                  c, ROLE_CONDITION);
      return c;
    }
    case 4350: return new_with_placeholders(KIND_NOT, {ROLE_CONDITION});
    case 4930: {
      Construct* c = alloc_construct(KIND_CHOICE);
      if (c)
        set_child(link_list({build(window, FACTORY_DEFAULT), build(window, FACTORY_DEFAULT)}), c,
                  ROLE_BRANCHES);
      return c;
    }
    case 4940:
      return new_with_placeholders(KIND_ITERATION, {ROLE_HEADER, ROLE_SECOND_HEADER, ROLE_BODY});
    case 4950: {
      Construct* c = new_with_placeholders(KIND_ITERATION, {ROLE_BODY});
      if (c) {
        set_child(new_statement("0"), c, ROLE_HEADER);
        set_child(new_statement("1"), c, ROLE_SECOND_HEADER);
      }
      return c;
    }
    case FACTORY_ACTION_BLOCK: {
      // The standard file is preferred. The block with three placeholders is the fallback for when
      // no loader is installed, the loader gives null, or the pending command is
      // kStandardFileBlockedCommand.
      bool blocked =
          g_sources.pending_command && g_sources.pending_command() == kStandardFileBlockedCommand;
      if (!blocked && g_sources.load_standard_file) {
        if (Construct* tree = g_sources.load_standard_file(window, nullptr, kStandardFileNameId))
          return tree;
      }
      return new_with_placeholders(KIND_ACTION_BLOCK,
                                   {ROLE_HEADER, ROLE_BODY, ROLE_ABNORMAL_END});
    }
    case 5100: return create_resource_construct();
    case 5200: return create_program_call_construct();
    case 5300: return new_vrk_command(1);
    case 5350: return new_vrk_command(2);
    case 5400: return alloc_construct(KIND_FREE_FORMAT);
    default: return nullptr;
  }
}

// Builds what `build` builds; when memory ran out on the way, frees it and gives null.
Construct* complete_or_null(Construct* c) {
  if (c && out_of_memory()) return free_construct_list(nullptr, c);
  return c;
}

// Number of elements of the list, counting no further than `limit`.
int count_up_to(const Construct* list, int limit) {
  int n = 0;
  for (; list && n < limit; list = list->next) ++n;
  return n;
}

bool is_operand_list_kind(std::uint16_t kind) {
  return kind == KIND_AND || kind == KIND_OR || kind == KIND_XOR;
}

// The default constructs of the lists that get more than a placeholder. Null when the
// (kind, role) has no such rule.
enum class ListFill { kPlaceholder, kNothing, kConstructs };
struct FillRule {
  std::uint16_t owner_kind;
  std::uint16_t role;
  ListFill fill;
  std::uint16_t commands[3];  // created in this order and chained; 0 = none
};

// The rules beyond "one placeholder in an empty list". Owner kinds 45, 46 and 74 have no
// lists in this model, so their rules take effect only if the slot table ever gives them.
constexpr FillRule kFillRules[] = {
    {KIND_SWITCH, ROLE_BRANCHES, ListFill::kConstructs, {FACTORY_CASE, FACTORY_CASE, FACTORY_DEFAULT}},
    {KIND_ON_CONDITION, ROLE_BRANCHES, ListFill::kConstructs, {3400, 3400, 0}},
    {KIND_ON_CONDITION, ROLE_OTHERWISE, ListFill::kConstructs, {3400, 0, 0}},
    {KIND_ON_SELECTOR, ROLE_BRANCHES, ListFill::kConstructs, {3760, 3760, 0}},
    {KIND_ON_SELECTOR, ROLE_OTHERWISE, ListFill::kConstructs, {3760, 0, 0}},
    {KIND_EVALUATE, ROLE_BRANCHES, ListFill::kConstructs, {3760, 3760, 0}},
    {KIND_SEARCH, ROLE_BRANCHES, ListFill::kConstructs, {3400, 3400, 0}},
    {KIND_CHOICE, ROLE_BRANCHES, ListFill::kConstructs, {FACTORY_DEFAULT, FACTORY_DEFAULT, 0}},
    {KIND_ASM_CASE, ROLE_BRANCHES, ListFill::kConstructs, {FACTORY_BLOCK, FACTORY_BLOCK, 0}},
};

const FillRule* find_fill_rule(std::uint16_t owner_kind, std::uint16_t role) {
  for (const FillRule& rule : kFillRules)
    if (rule.owner_kind == owner_kind && rule.role == role) return &rule;
  return nullptr;
}

// Builds without a window. For KIND_ON_CONDITION and ROLE_BRANCHES the row {3400, 3400, 0} makes
// two branches; the third entry stays null and link_list leaves it out.
Construct* build_fill(const FillRule& rule) {
  Construct* built[3] = {};
  for (int i = 0; i < 3; ++i)
    if (rule.commands[i]) built[i] = build(nullptr, rule.commands[i]);
  return link_list({built[0], built[1], built[2]});
}

}  // namespace

void set_factory_sources(const FactorySources& sources) { g_sources = sources; }
void set_diagram_window_hooks(const DiagramWindowHooks& hooks) { g_window_hooks = hooks; }

// --- Creation -----------------------------------------------------------------------------

Construct* create_construct(WindowRef window, std::uint16_t command_id) {
  return complete_or_null(build(window, command_id));
}

// A null result alone does not mean failure; `failed` tells. For a diagram in the private format
// it stays 0 even when nothing came back. For the file commands it is preset to 1, so a missing
// handler counts as failed, and the handler gets the pointer to change it. For the remaining
// commands it is 1 exactly when no construct was made.
Construct* create_insert_content(WindowRef window, std::uint16_t command_id, int* failed) {
  int ignored = 0;
  if (!failed) failed = &ignored;
  *failed = 0;
  if (command_id == FACTORY_PASTE && g_sources.private_format_available &&
      g_sources.private_format_available())
    return g_sources.get_clipboard_diagram ? g_sources.get_clipboard_diagram(window) : nullptr;
  if (command_id == FACTORY_INSERT_FILE) {
    *failed = 1;
    return g_sources.insert_file_command ? g_sources.insert_file_command(window, failed) : nullptr;
  }
  if (command_id >= FACTORY_INSERT_RECENT_FIRST && command_id <= FACTORY_INSERT_RECENT_LAST) {
    *failed = 1;
    return g_sources.insert_recent_file ? g_sources.insert_recent_file(window, command_id, failed)
                                        : nullptr;
  }
  Construct* c = create_construct(window, command_id);
  *failed = c == nullptr;
  return c;
}

// Goes from a construct back to the command that builds one like it. `variant` matters for
// KIND_VRK_COMMAND alone, where 2 gives 5350 and other values 5300. KIND_LUM_COND maps to 4310,
// which builds a condition placeholder and not a KIND_LUM_COND. A kind without a case gives 0.
std::uint16_t insert_command_for_kind(std::uint16_t kind, std::uint16_t variant) {
  switch (kind) {
    case KIND_VRK_COMMAND: return variant == 2 ? 5350 : 5300;
    case KIND_IF: return FACTORY_IF;
    case KIND_WHILE: return FACTORY_WHILE;
    case KIND_CYCLE: return 3500;
    case KIND_WHEN_EXIT: return 3600;
    case KIND_ON_CONDITION: return 3300;
    case KIND_ON_CONDITION_BRANCH: return 3400;
    case KIND_AND: return 4320;
    case KIND_OR: return 4330;
    case KIND_NOT: return 4350;
    case KIND_LUM_COND: return 4310;
    case KIND_BLOCK: return FACTORY_BLOCK;
    case KIND_SEGMENT: return FACTORY_SEGMENT;
    case KIND_STATEMENT: return FACTORY_STATEMENT;
    case KIND_ON_SELECTOR: return 3750;
    case KIND_ON_SELECTOR_BRANCH: return 3760;
    case KIND_FOR: return FACTORY_FOR;
    case KIND_DO_WHILE: return FACTORY_DO_WHILE;
    case KIND_CALL: return 3730;
    case KIND_WHEN_LEAVE: return 3775;
    case KIND_BREAK: return FACTORY_BREAK;
    case KIND_CONTINUE: return FACTORY_CONTINUE;
    case KIND_LEAVE: return 3770;
    case KIND_IF_ERROR: return 3150;
    case KIND_ACTION_BLOCK: return FACTORY_ACTION_BLOCK;
    case KIND_LUM_PROC: return 3733;
    case KIND_FREE_FORMAT: return 5400;
    case KIND_SWITCH: return FACTORY_SWITCH;
    case KIND_CASE: return FACTORY_CASE;
    case KIND_DEFAULT: return FACTORY_DEFAULT;
    case KIND_RETURN: return FACTORY_RETURN;
    case KIND_VARIABLE: return 3735;
    case KIND_FUNCTION: return FACTORY_FUNCTION;
    case KIND_FRAME: return 3700;
    case KIND_JUMP_RESTART: return 3880;
    case KIND_XOR: return 4340;
    case KIND_CLASS: return FACTORY_CLASS;
    case KIND_PRIVATE: return FACTORY_PRIVATE;
    case KIND_PUBLIC: return FACTORY_PUBLIC;
    case KIND_PROTECTED: return FACTORY_PROTECTED;
    case KIND_VARIANT: return 3737;
    case KIND_VR_FUNCTION: return 3745;
    default: return 0;
  }
}

// --- Placeholders -------------------------------------------------------------------------

Construct* create_placeholder(Construct* owner, std::uint16_t role) {
  Construct* c = alloc_construct(KIND_PLACEHOLDER);
  if (!c) return nullptr;
  set_placeholder_place(c, owner ? owner->kind : 0, role);
  // The link runs upward only. The owner's list does not hold the placeholder until the caller
  // passes it to set_child or insert_range_at.
  c->back = owner;
  return c;
}

// An AND, OR or XOR is kept at two operands or more. If `element` is the lone operand, this makes
// the second one, owned by the same construct; with two or more, or under another kind or role, it
// gives null. The placeholder is not yet in the list.
Construct* placeholder_for_short_condition(Construct* element) {
  std::uint16_t role = 0;
  Construct* owner = get_owner(element, &role);
  if (!owner || role != ROLE_CONDITION || !is_operand_list_kind(owner->kind)) return nullptr;
  if (count_up_to(get_child(owner, ROLE_CONDITION), 2) >= 2) return nullptr;
  return create_placeholder(owner, ROLE_CONDITION);
}

// Null for a segment that has no ROLE_CONDITION list above it: only the body of a segment within a
// condition starts with a placeholder.
Construct* placeholder_for_segment_body(Construct* segment) {
  if (!segment || segment->kind != KIND_SEGMENT) return nullptr;
  Construct* condition_owner = find_ancestor(segment, 0, ROLE_CONDITION);
  if (!condition_owner) return nullptr;
  Construct* c = create_placeholder(segment, ROLE_CONDITION);
  // The placeholder stands in the condition that the segment refines: it records the kind
  // that owns that condition list, as seen through segment bodies.
  set_placeholder_place(c, condition_owner->kind, ROLE_CONDITION);
  return c;
}

// Works out what an empty or short list should receive, and where it goes, without changing the
// list itself. Even when nothing is needed `out` gets the owner and the role, with a null first.
void make_placeholder_range(Construct* owner, std::uint16_t role, ConstructRange* out) {
  if (!out) return;
  *out = {nullptr, nullptr, owner, role};
  if (!owner) return;
  Construct* first = nullptr;
  if (role == ROLE_NEXT) {
    first = placeholder_for_short_condition(owner);
  } else if (kind_has_role(owner->kind, role)) {
    Construct* list = get_child(owner, role);
    if (owner->kind == KIND_VARIABLE) {
      // nothing: its variants are added one by one
    } else if (is_operand_list_kind(owner->kind)) {
      int count = count_up_to(list, 2);
      if (count == 0) {
        first = link_list({create_placeholder(owner, role), create_placeholder(owner, role)});
      } else if (count == 1) {
        // One operand is there already, and the new one is to follow it. Inserting at the owner's
        // role would put it in front; the anchor therefore becomes the existing operand, with
        // ROLE_NEXT.
        first = create_placeholder(owner, role);
        out->anchor = list;
        out->role = ROLE_NEXT;
      }
    } else if (list) {
      // a list that holds something needs nothing
    } else if (owner->kind == KIND_SEGMENT && role == ROLE_BODY) {
      // An empty list is not proof of an empty body: the body may lie on file, and then no
      // placeholder is made.
      if (segment_body_in_memory(owner)) first = placeholder_for_segment_body(owner);
    } else if (const FillRule* rule = find_fill_rule(owner->kind, role)) {
      first = build_fill(*rule);
    } else {
      first = create_placeholder(owner, role);
    }
  }
  if (first && out_of_memory()) first = free_construct_list(nullptr, first);
  out->first = first;
  out->last = last_in_list(first);
}

// --- The model-level insert ---------------------------------------------------------------

Construct* insert_range_at(std::uint16_t role, Construct* anchor, Construct* last,
                           Construct* first, Construct* root) {
  // Returns the root after the insert, which differs from `root` only for ROLE_ROOT. A refused
  // insert returns `root` as well, so the caller cannot tell from the result, and the range stays
  // the caller's.
  if (!first) return root;
  // A `last` that does not belong to the range is replaced by the true tail, since its next link
  // is overwritten below to join the rest.
  if (!last || !list_contains(last, first)) last = last_in_list(first);
  if (role == ROLE_ROOT) {
    last->next = root;
    if (root) root->back = last;
    first->back = nullptr;
    return first;
  }
  if (!anchor) return root;
  // Must be read before set_child replaces it. With A followed by C and a range X, Y inserted at A
  // with ROLE_NEXT, `former` is C and the chain ends up A, X, Y, C. At a child role the range
  // lands before the list's present elements.
  Construct* former = get_child(anchor, role);
  if (role != ROLE_NEXT && !kind_has_role(anchor->kind, role)) return root;
  if (!set_child(first, anchor, role)) return root;
  last->next = former;
  if (former) former->back = last;
  return root;
}

// --- Segments -----------------------------------------------------------------------------

std::uint32_t next_segment_id() {
  // 0 is never handed out, because create_segment_info reads it as a request for a new id: after
  // 0xFFFFFFFF the counter wraps to 0 and is moved on to 1.
  if (++last_level_id == 0) last_level_id = 1;
  return last_level_id;
}

SegmentInfo* create_segment_info(std::uint32_t segment_id) {
  auto* info = static_cast<SegmentInfo*>(alloc_block(sizeof(SegmentInfo)));
  if (!info) return nullptr;
  // A given id above the counter pulls the counter up, so that the next fresh ids do not repeat
  // it. With the counter at 5, id 9 makes the next fresh id 10, and id 3 leaves the counter at 5.
  if (segment_id == 0) {
    segment_id = next_segment_id();
  } else if (segment_id > last_level_id) {
    last_level_id = segment_id;
  }
  info->segment_id = segment_id;
  return info;
}

namespace {

// number_segments with the dotted number of the segment around `list` carried down the walk
// (null when none encloses it), so that no segment's number walks back over its siblings.
std::uint16_t number_segments_below(Construct* list, std::uint16_t counter, const char* enclosing_number) {
  // `counter` is the last number used on this level. A segment takes the next one and its body
  // starts again from 0; another construct passes the counter through its child lists. So a
  // segment, an IF holding a segment and one more segment are numbered 1, 2 and 3.
  for (Construct* e = list; e; e = e->next) {
    if (e->kind == KIND_SEGMENT) {
      set_segment_number(e, ++counter);
      char number[kSegmentNameSize];
      format_segment_number_below(number, e, enclosing_number);
      update_segment_number_text_below(e, enclosing_number);
      if (segment_body_in_memory(e)) number_segments_below(segment_body(e), 0, number);
    } else {
      for_each_child_list(0, e, [&counter, enclosing_number](Construct* child) {
        counter = number_segments_below(child, counter, enclosing_number);
        return 1;
      });
    }
  }
  return counter;
}

}  // namespace

std::uint16_t number_segments(Construct* list, std::uint16_t counter) {
  // The enclosing segment is looked up once here; below it the number text is handed down.
  // `counter` is the number before the first one to give, so 0 starts at 1, and the result is the
  // last one given.
  const Construct* enclosing = list ? get_enclosing_segment(list) : nullptr;
  char number[kSegmentNameSize];
  if (enclosing) format_segment_number(number, enclosing);
  return number_segments_below(list, counter, enclosing ? number : nullptr);
}

namespace {

// The body of a segment whose number text was just refreshed: numbered below that number.
void number_body_of(Construct* construct, const char* enclosing_number, bool known) {
  // `known` says whether enclosing_number may be used. Null cannot serve for that, since it also
  // means that no segment encloses this one.
  if (!segment_body_in_memory(construct)) return;
  // The number just cached, or (no memory for the cache) the number itself.
  const SegmentInfo* info = segment_info(construct);
  char number[kSegmentNameSize];
  const char* own = info && info->number_text ? info->number_text
                    : known ? format_segment_number_below(number, construct, enclosing_number)
                            : format_segment_number(number, construct);
  number_segments_below(segment_body(construct), 0, own);
}

}  // namespace

void renumber_segment(Construct* construct) {
  if (!construct || construct->kind != KIND_SEGMENT) return;
  update_segment_number_text(construct);
  number_body_of(construct, nullptr, false);
}

// For callers that already hold the number text of the enclosing segment. It has to be current,
// because the texts of this segment and of those below are built on it.
void renumber_segment_below(Construct* construct, const char* enclosing_number) {
  if (!construct || construct->kind != KIND_SEGMENT) return;
  update_segment_number_text_below(construct, enclosing_number);
  number_body_of(construct, enclosing_number, true);
}

// Moves `list` into the new segment's body, without copying it. On null the segment could not be
// made and the list is unchanged, still the caller's.
Construct* wrap_in_segment(Construct* list, bool keep_title) {
  Construct* segment = create_construct(nullptr, FACTORY_SEGMENT);
  if (!segment) return nullptr;
  if (!keep_title) {
    Construct* title = get_child(segment, ROLE_HEADER);
    set_child(nullptr, segment, ROLE_HEADER);
    free_construct_list(nullptr, title);
  }
  if (list) insert_range_at(ROLE_BODY, segment, last_in_list(list), list, nullptr);
  return segment;
}

Construct* unwrap_segment(Construct* tree) {
  // Only a lone, resident segment is opened; anything else comes back as it was, and so the result
  // may still be a segment.
  if (!tree || tree->kind != KIND_SEGMENT || tree->next) return tree;
  // A body that is only on file (or only a skeleton) cannot be handed out.
  if (!(segment_flags(tree) & SEGMENT_BODY_LOADED)) return tree;
  Construct* body = segment_body(tree);
  // The body must be out of the segment first, or free_construct_list would free it too. An empty
  // body makes the result null, with the segment gone all the same.
  set_child(nullptr, tree, ROLE_BODY);
  if (body) body->back = nullptr;
  free_construct_list(nullptr, tree);
  return body;
}

// The caller has to go on with the returned pointer, which is a new segment when the tree was
// wrapped. Without a diagram window the tree comes back neither wrapped nor numbered.
Construct* set_diagram_tree(WindowRef window, Construct* tree) {
  if (!window || !g_window_hooks.has_diagram_window ||
      !g_window_hooks.has_diagram_window(window))
    return tree;
  if (g_window_hooks.clear_undo_history) g_window_hooks.clear_undo_history();
  if (!tree || tree->kind != KIND_SEGMENT || tree->next) {
    Construct* wrapped = wrap_in_segment(tree, true);
    if (!wrapped) return tree;
    tree = wrapped;
  }
  // The number comes first because renumber_segment builds the cached text, and the numbers below,
  // on it. Both are done before the views show the tree.
  set_segment_number(tree, 1);
  renumber_segment(tree);
  if (g_window_hooks.show_tree_in_views) g_window_hooks.show_tree_in_views(window, tree);
  if (g_window_hooks.update_command_states) g_window_hooks.update_command_states(window);
  return tree;
}

}  // namespace zent
