// Menu state: the rules that decide which commands of the Edit, Insert and View menus are
// enabled, and the selection predicates the edit commands share with them.
#include "editor/menu_state.h"

#include <cstring>
#include <initializer_list>

#include "core/formats/segment_bodies.h"
#include "core/model/factory.h"
#include "core/model/work_buffers.h"
#include "editor/drop_rules.h"
#include "editor/view_host.h"
#include "render/keywords.h"

namespace zent {

namespace {

// Null lets every command pass. The filter is not worked into the stored flags: is_command_enabled
// applies it when asked, so code that reads the flags directly has to call command_passes_filter
// itself.
bool (*g_built_filter)(unsigned id) = nullptr;

// Commands of this edition's menus whose state the rules decide.
constexpr std::uint16_t kUndo = 2310, kEditText = 2320, kEditWindow = 2323, kExternalEditor = 2325,
                        kSplit = 2328, kJoin = 2329, kSearch = 2330, kContinueSearch = 2335,
                        kCopy = 2340, kDuplicate = 2350, kMove = 2360, kDelete = 2365,
                        kExtract = 2600, kCut = 2610, kClipboardCopy = 2620, kPaste = 2630,
                        kRefine = 2670, kPushDown = 2680, kPullUp = 2690, kPrint = 2225,
                        kInsertFile = 5500, kViewDown = 6000, kViewUp = 6100, kViewTop = 6200,
                        kViewLine = 6300, kDefinition = 6320, kReferences = 6330,
                        kCalledFunction = 6350, kHelpOnText = 8150, kRepeat = 7100;
constexpr std::uint16_t kEncloseWhenExit = 2484, kEncloseFunction = 2496, kEncloseClass = 2504;
constexpr std::uint16_t kEncloseAnd = 2490, kEncloseOr = 2491, kEncloseXor = 2492,
                        kEncloseNot = 2493;
// The Enclose submenu of this edition, and the condition enclosers of the rules.
constexpr std::uint16_t kEncloseCommands[] = {2461, 2462, 2481, 2482, 2483, 2487,
                                              2488, 2494, 2496, 2504, 2484, 2490,
                                              2491, 2492, 2493};
// The kinds of this edition's Insert menu.
constexpr std::uint16_t kInsertKinds[] = {15, 3, 29, 30, 31, 18, 4, 19, 22, 23, 32, 65, 66, 67, 68, 48, 13};
// The kinds whose Insert item follows the table outside a condition.
constexpr std::uint16_t kContextKinds[] = {6, 17, 8, 9, 10, 62, 11, 12, 33, 71, 30, 31, 66, 67, 68, 48, 64, 59};
// ... and below a condition.
constexpr std::uint16_t kConditionKinds[] = {9, 10, 62, 11, 12, 15};

// The joined text must stay below this length, so 29988 characters are the most that
// can_join_selection accepts.
constexpr int kJoinLimit = 29989;

bool one_of(std::uint16_t kind, std::initializer_list<std::uint16_t> kinds) {
  for (std::uint16_t k : kinds)
    if (k == kind) return true;
  return false;
}

template <std::size_t N>
bool in_table(std::uint16_t kind, const std::uint16_t (&table)[N]) {
  for (std::uint16_t k : table)
    if (k == kind) return true;
  return false;
}

// Writes over an entry that is already there, so a later rule overrides an earlier one.
// compute_enclose_states depends on this: it sets the whole group first and then corrects single
// items. Once the table is full, a new id is dropped without notice, so kMaxMenuStates has to
// cover all ids the rules use.
void put(MenuStates* out, unsigned id, bool enabled, bool checked = false) {
  std::uint8_t flags = (enabled ? COMMAND_ENABLED : 0) | (checked ? COMMAND_CHECKED : 0);
  for (int i = 0; i < out->count; ++i) {
    if (out->items[i].id == id) {
      out->items[i].flags = flags;
      return;
    }
  }
  if (out->count < kMaxMenuStates)
    out->items[out->count++] = CommandState{static_cast<std::uint16_t>(id), flags};
}

// An ancestor is reached through a condition list.
bool below_condition(const Construct* c) { return c && find_ancestor(c, 0, ROLE_CONDITION) != nullptr; }

bool is_placeholder(const Construct* c) { return c && c->kind == KIND_PLACEHOLDER; }

bool has_text(const Construct* c) {
  const char* text = get_construct_text(c);
  return text && *text;
}

bool range_has_kind(const Construct* first, const Construct* last, std::uint16_t kind) {
  return find_kind_in_range(first, last, kind) != nullptr;
}

// The check for a body in memory comes first, so that segment_body is asked only about a loaded
// body.
bool is_segment_body_head(const Construct* segment, const Construct* c) {
  return segment && c && segment_body_in_memory(segment) && segment_body(segment) == c;
}

// --- The Insert table ---------------------------------------------------------------------

struct KindTable {
  std::int16_t flags[kKindTableEntries] = {};
  // Flags are only ever set, so the order in which constructs are visited does not matter. Kinds
  // beyond the table are ignored.
  void mark(std::initializer_list<std::uint16_t> kinds) {
    for (std::uint16_t k : kinds)
      if (k < kKindTableEntries) flags[k] = 1;
  }
};

bool condition_list_is_placeholder(const Construct* c) {
  return is_placeholder(get_child(c, ROLE_CONDITION));
}

// What the constructs of the shown segment's body let the Insert menu offer (segments
// inside are not entered).
void mark_insertable_kinds(const Construct* list, KindTable* table) {
  // Walks the siblings and calls itself for each child list, so a construct at any depth outside
  // nested segments can enable a kind for the whole menu.
  for (const Construct* c = list; c; c = c->next) {
    const std::uint16_t k = c->kind;
    if (one_of(k, {3, 4, 6, 8, 11, 19, 21, 56, 57, 64}) && condition_list_is_placeholder(c))
      table->mark({9, 10, 62, 11});
    if (one_of(k, {5, 73})) table->mark({6});
    if (one_of(k, {7, 46})) table->mark({8});
    if (one_of(k, {9, 10, 62})) table->mark({9, 10, 11, 12, 62});
    if (one_of(k, {16, 45})) table->mark({17});
    if (k == 27) table->mark({33});
    if (k == KIND_SWITCH) {
      table->mark({30});
      // A switch without a default branch marks 30 and 31; one that has a default marks only 30.
      // Another switch in the body may still mark 31, since one place for it is enough.
      if (!range_has_kind(get_child(c, ROLE_BRANCHES), nullptr, KIND_DEFAULT)) table->mark({31});
    }
    if (k == 49) table->mark({31});
    if (k == KIND_VARIABLE && get_child(c, ROLE_BODY)) table->mark({71});
    if (k == KIND_CLASS) table->mark({66, 67, 68, 48});
    // This comes after the marks, so a nested segment counts as a construct itself while its
    // contents do not.
    if (k == KIND_SEGMENT) continue;
    // The cast only satisfies the signature of for_each_child_list; the walk itself just reads the
    // tree.
    for_each_child_list(0, const_cast<Construct*>(c), [table](Construct* child) {
      mark_insertable_kinds(child, table);
      return 1;
    });
  }
}

// Below a condition: what conditions the body holds (segments inside not entered).
void mark_condition_kinds(const Construct* list, KindTable* table) {
  for (const Construct* c = list; c; c = c->next) {
    if (c->kind == KIND_PLACEHOLDER || one_of(c->kind, {9, 10, 62})) table->mark({9, 10, 11, 62});
    // Kind 12 needs an existing 9, 10 or 62, whereas a placeholder is enough for the other
    // condition kinds.
    if (one_of(c->kind, {9, 10, 62})) table->mark({12});
    if (c->kind == KIND_SEGMENT) continue;
    for_each_child_list(0, const_cast<Construct*>(c), [table](Construct* child) {
      mark_condition_kinds(child, table);
      return 1;
    });
  }
}

void store_insert_table(const KindTable& table) {
  // The shared table may not be allocated; the menu states do not depend on it, as they are
  // decided from the local table.
  if (!insertable_kinds) return;
  for (int k = 0; k < kKindTableEntries; ++k)
    insertable_kinds[k] = static_cast<std::uint16_t>(table.flags[k]);
}

// Chooses one of three cases: a shown segment below a condition, an ordinary shown segment, or no
// usable body, where all kinds are grayed. Each case writes a state for every entry of
// kInsertKinds, so no item is left undecided.
void compute_insert_menu(const MenuStateInput& in, MenuStates* out) {
  Construct* shown = in.shown_segment;
  const bool usable = in.has_window && shown && segment_body_in_memory(shown);
  // Print depends on the document's content alone, not on an open diagram window.
  put(out, kPrint, in.root && segment_has_content(in.root));
  KindTable table;
  bool any = false;
  if (usable && below_condition(shown)) {
    mark_condition_kinds(segment_body(shown), &table);
    for (std::uint16_t kind : kInsertKinds) {
      bool on = in_table(kind, kConditionKinds) && table.flags[kind];
      put(out, insert_command_for_kind(kind, 1), on);
      any |= on;
    }
  } else if (usable) {
    std::uint16_t role = 0;
    Construct* owner = get_owner_across_segments(shown, &role);
    // Kind 48 is offered at top level, where the shown segment has no owner, and directly in a
    // class body. Elsewhere it needs a class inside the shown body, which mark_insertable_kinds
    // finds.
    if (!owner || (owner->kind == KIND_CLASS && role == ROLE_BODY)) table.mark({48});
    mark_insertable_kinds(segment_body(shown), &table);
    for (std::uint16_t kind : kInsertKinds) {
      // Kind 3 is not in kContextKinds and is therefore on in every ordinary segment. Kind 30 is
      // in it, so it is on only if the walk met a switch.
      bool on = !in_table(kind, kContextKinds) || table.flags[kind];
      put(out, insert_command_for_kind(kind, 1), on);
      any |= on;
    }
  } else {
    for (std::uint16_t kind : kInsertKinds) put(out, insert_command_for_kind(kind, 1), false);
  }
  // Without a usable body the shared table keeps what it held before.
  if (usable) store_insert_table(table);
  put(out, kInsertFile, in.has_window && shown);
  // The second half matches the Insert File item, which is enabled under the same condition even
  // when no kind can be inserted.
  out->insert_any_enabled = any || (in.has_window && shown);
}

// --- Trial cut for Extract ----------------------------------------------------------------

// Takes `target` (with everything after it when `with_rest`) out of its list and puts it
// back exactly on destruction: only links of the list change meanwhile, nothing is
// allocated, renumbered or marked.
class TrialCut {
 public:
  TrialCut(Construct* target, bool with_rest) : target_(target), rest_(with_rest) {
    owner_ = get_owner(target, &role_);
    // The first construct of a list has its owner in `back`, not a sibling, so the list head has
    // to be recognised before `back` is taken as predecessor.
    predecessor_ = first_in_list(target) == target ? nullptr : target->back;
    Construct* after = rest_ ? nullptr : target->next;
    if (predecessor_) {
      predecessor_->next = after;
      if (after) after->back = predecessor_;
      anchor_ = predecessor_;
      anchor_role_ = ROLE_NEXT;
    } else {
      // The target was the head, so the construct after it becomes the owner's child in that role;
      // with the rest cut as well, the owner is left with an empty list.
      set_child(after, owner_, role_);
      anchor_ = owner_;
      anchor_role_ = role_;
    }
  }
  // Relies on the target's own `next` being untouched by the cut. For A, B, C with B cut, A and C
  // were linked to each other; here A.next becomes B again, B.back becomes A and C.back becomes B.
  // When the rest went along, its inner links were not changed and need no repair.
  ~TrialCut() {
    if (predecessor_)
      predecessor_->next = target_;
    else
      set_child(target_, owner_, role_);
    target_->back = predecessor_ ? predecessor_ : owner_;
    if (!rest_ && target_->next) target_->next->back = target_;
  }
  // A copy would put the target back a second time, perhaps after the list has changed.
  TrialCut(const TrialCut&) = delete;
  TrialCut& operator=(const TrialCut&) = delete;

  // Where the selection goes in place of the target.
  Construct* anchor() const { return anchor_; }
  // ROLE_NEXT when the anchor is the predecessor, otherwise the role in which the owner held the
  // list.
  std::uint16_t anchor_role() const { return anchor_role_; }

 private:
  Construct* target_;
  bool rest_;
  Construct* owner_ = nullptr;
  std::uint16_t role_ = 0;
  Construct* predecessor_ = nullptr;
  Construct* anchor_ = nullptr;
  std::uint16_t anchor_role_ = 0;
};

// --- The edit menu ------------------------------------------------------------------------

bool is_single_call_with_statement(const Construct* first, const Construct* last) {
  if (!first || first != last || first->kind != KIND_CALL) return false;
  const Construct* header = get_child(first, ROLE_HEADER);
  return header && header->kind == KIND_STATEMENT;
}

bool may_duplicate(const Construct* first, const Construct* last, const Construct* owner,
                   std::uint16_t role) {
  if (!first || !owner) return false;
  // ROLE_CONDITION is let through here because the next test decides it.
  if (role != ROLE_CONDITION && is_text_role(role)) return false;
  // Among conditions only the parts of an AND, OR or XOR can be doubled. This returns before the
  // placeholder test below, so that test does not apply to conditions.
  if (role == ROLE_CONDITION || below_condition(first))
    return one_of(owner->kind, {KIND_AND, KIND_OR, KIND_XOR});
  if (role == ROLE_OTHERWISE) return false;
  if (range_has_kind(first, last, KIND_DEFAULT) || range_has_kind(first, last, KIND_PLACEHOLDER))
    return false;
  // A case may be duplicated only inside a switch, and only if the whole range consists of cases.
  if (range_has_kind(first, last, KIND_CASE) &&
      !(owner->kind == KIND_SWITCH && common_kind(first, last) == KIND_CASE))
    return false;
  return !one_of(first->kind, {KIND_LUM_PROC, KIND_RIX_PROCEDURE});
}

bool may_push_down(const Construct* first, const Construct* last, std::uint16_t role) {
  if (!first || is_text_role(role) || role == ROLE_BRANCHES) return false;
  if (!can_push_down_range(first, last)) return false;
  // Below a condition only a single construct can be pushed down, not a range.
  return !below_condition(first) || first == last;
}

}  // namespace

// --- Predicates ---------------------------------------------------------------------------

bool is_single_text_construct(const Construct* first, const Construct* last) {
  return first && first == last && is_text_construct(first);
}

bool can_join_selection(const Construct* first, const Construct* last) {
  if (!first || !last || first == last || !is_text_construct(first)) return false;
  if (is_condition_part(first)) return false;
  if (first->kind != KIND_STATEMENT && first->kind != KIND_FREE_FORMAT) return false;
  // One construct of another kind in the range is enough to refuse, so statements and free formats
  // do not mix.
  if (common_kind(first, last) != first->kind) return false;
  // Texts joined with CR LF between them; summed in 32 bits and stopped once past the
  // limit, so that many long texts can never wrap round to a small length.
  std::uint32_t length = 0;
  int with_text = 0;
  for (const Construct* c = first; c; c = c->next) {
    if (const char* text = get_construct_text(c)) {
      // Each text is counted with a CR LF after it; the one too many, after the last text, is
      // taken off at the end. Constructs without a text add nothing.
      length += static_cast<std::uint32_t>(std::strlen(text)) + 2;
      ++with_text;
      if (length >= static_cast<std::uint32_t>(kJoinLimit) + 2) return false;
    }
    if (c == last) break;
  }
  // Texts of 10 and 20 characters sum to 12 + 22 = 34, less 2 gives 32. The count is tested first,
  // so `length - 2` is not reached while the sum is still 0 and the unsigned subtraction cannot
  // wrap.
  return with_text >= 2 && length - 2 < static_cast<std::uint32_t>(kJoinLimit);
}

bool can_split_selection(const Construct* first, const Construct* last, std::uint16_t role,
                         TextPosition caret) {
  if (!first || first != last) return false;
  if (first->kind != KIND_STATEMENT && first->kind != KIND_FREE_FORMAT) return false;
  if (!get_construct_text(first)) return false;
  if (role == ROLE_CONDITION || is_text_role(role)) return false;
  // A value of -1 in either part means there is no caret, and so no place to split at.
  return caret.column != -1 && caret.line != -1;
}

bool is_caret_kind(const Construct* c) {
  return c && (c->kind == KIND_PLACEHOLDER || c->kind == KIND_STATEMENT || c->kind == KIND_FREE_FORMAT);
}

// Looks at the first construct only; a placeholder later in the range does not stop the command
// here.
bool may_copy_move_delete(const Construct* first) {
  if (!first || is_placeholder(first)) return false;
  std::uint16_t role = 0;
  const Construct* owner = get_owner(first, &role);
  if (role == ROLE_OTHERWISE) return false;
  return !is_fixed_construct(owner, role);
}

bool may_enclose_selection(const Construct* shown_segment, const Construct* first,
                           const Construct* last, const Construct* owner, std::uint16_t role) {
  if (!first || !owner) return false;
  if (role == ROLE_OTHERWISE || role == ROLE_CONDITION) return false;
  if (!can_enclose_range(first, last)) return false;
  // The question here concerns the shown segment, while compute_enclose_states asks about the
  // selection. A selection nested below a condition inside an ordinary segment is thus not refused
  // by this line and can get the condition items.
  return !below_condition(shown_segment);
}

Construct* extract_target(Construct* owner, std::uint16_t role, Construct* first) {
  if (!owner || !first) return nullptr;
  if (owner->kind == KIND_SEGMENT && role == ROLE_BODY) return first_in_list(first);
  if (is_branch(owner)) {
    // Replacing a single branch would leave the multi-way construct around it, so the target moves
    // one level up. A branch whose owner is not of a multi-branch kind stays the target itself.
    Construct* multi = get_owner(owner, nullptr);
    if (multi && is_multi_branch_kind(multi)) return multi;
  }
  return owner;
}

bool can_extract(Construct* segment, Construct* owner, std::uint16_t role, Construct* first,
                 Construct* last) {
  if (!first || !owner) return false;
  if (!last) last = first;
  // A selection that starts at the head of the shown body can be extracted only if something after
  // it would be removed; if it reaches the end of the list, nothing would change.
  if (is_segment_body_head(segment, first)) return last->next != nullptr;
  if ((owner->kind == KIND_SEGMENT && role == ROLE_HEADER) || is_fixed_construct(owner, role))
    return false;
  Construct* target = extract_target(owner, role, first);
  if (!target) return false;
  // In a segment body everything from the list's first construct on goes, the selection
  // then being the whole body.
  const bool whole_list = owner->kind == KIND_SEGMENT && role == ROLE_BODY;
  // The cut must stay in force while can_drop_range_at looks at the tree. The result is computed
  // before `cut` is destroyed, and its destructor then restores the links on return.
  TrialCut cut(target, whole_list);
  return can_drop_range_at(first, last, cut.anchor(), cut.anchor_role());
}

bool has_other_place_to_show(const MenuStateInput& in) {
  if (in.other_segment_shown) return true;
  // The Structure list counts only if the top body is loaded, as the search below needs it in
  // memory.
  if (!in.structure_list_open || !in.root || !segment_body_in_memory(in.root)) return false;
  return find_kind_in_segment(segment_body(in.root), nullptr, KIND_SEGMENT) == SEARCH_FOUND;
}

// --- The calculator -----------------------------------------------------------------------

void compute_enclose_states(const MenuStateInput& in, MenuStates* out) {
  // Starts each case with all items on or all off and then corrects single ones, which works
  // because put replaces earlier entries. Conditions are tested first, so a when-exit or function
  // rule does not apply below one.
  Construct* first = in.first;
  Construct* last = in.last ? in.last : first;
  auto all = [out](bool on) {
    for (std::uint16_t id : kEncloseCommands) put(out, id, on);
  };
  if (below_condition(first)) {
    all(false);
    put(out, kEncloseAnd, true);
    put(out, kEncloseOr, true);
    put(out, kEncloseXor, true);
    // NOT takes one part: two selected parts turn it off, while AND, OR and XOR stay on.
    put(out, kEncloseNot, count_condition_parts(first, last) < 2);
  } else if (range_has_kind(first, last, KIND_WHEN_EXIT)) {
    all(false);
    put(out, kEncloseWhenExit, true);
  } else {
    all(true);
    for (std::uint16_t id : {kEncloseAnd, kEncloseOr, kEncloseXor, kEncloseNot}) put(out, id, false);
    if (range_has_kind(first, last, KIND_PRIVATE) || range_has_kind(first, last, KIND_PUBLIC) ||
        range_has_kind(first, last, KIND_PROTECTED) || range_contains_function(first, last)) {
      all(false);
      put(out, kEncloseClass, true);
    } else {
      Construct* owner = get_owner_across_segments(first, nullptr);
      // No owner means top level, where Function stays enabled, as it does when the owner is a
      // class.
      if (owner && owner->kind != KIND_CLASS) put(out, kEncloseFunction, false);
    }
  }
  out->enclose_enabled = true;
}

void compute_edit_menu_states(const MenuStateInput& in, MenuStates* out) {
  Construct* shown = in.shown_segment;
  const bool window = in.has_window && shown;
  // Without a window the selection is dropped here, so `first`, `last` and `owner` are null and
  // the role is 0. Rules below that test `first` therefore include the window test. A null `last`
  // in the input stands for a selection of one construct.
  Construct* first = window ? in.first : nullptr;
  Construct* last = first ? (in.last ? in.last : first) : nullptr;
  std::uint16_t role = 0;
  Construct* owner = first ? get_owner(first, &role) : nullptr;
  const bool root_content = window && in.root && segment_has_content(in.root);
  const bool shown_content = window && segment_has_content(shown);

  const bool single_text = is_single_text_construct(first, last);
  put(out, kEditText, single_text);
  put(out, kEditWindow, single_text);
  put(out, kExternalEditor, single_text && in.external_editor_configured && is_caret_kind(first) &&
                                in.text_editor_is_dialog);
  put(out, kJoin, can_join_selection(first, last));
  put(out, kSplit, can_split_selection(first, last, role, in.caret));
  put(out, kSearch, root_content);
  put(out, kContinueSearch, root_content && first && in.search_text_set);
  // `root_content` is true only with a shown segment, so the flags are not read through a null
  // pointer.
  put(out, kViewLine, root_content && !(segment_flags(shown) & SEGMENT_LINES_INVALID));
  put(out, kCalledFunction, window && segment_has_body(in.root) && is_single_call_with_statement(first, last));

  const bool deletable = window && may_copy_move_delete(first);
  put(out, kDelete, deletable);
  // `deletable` already implies a selection, so the kind of `first` can be read. Copy asks for
  // more than Delete: the two procedure kinds can be deleted but not copied.
  const bool copyable = deletable && shown_content &&
                        !one_of(first->kind, {KIND_LUM_PROC, KIND_RIX_PROCEDURE});
  put(out, kCopy, copyable);
  bool movable = copyable;
  if (movable && is_segment_body_head(shown, first) && !last->next && !has_other_place_to_show(in)) {
    // The whole body can only go into the title, and only a statement can stand there.
    const Construct* title = get_child(shown, ROLE_HEADER);
    // The move into the title also needs the title to be still a placeholder and the statement to
    // have a text.
    movable = first == last && first->kind == KIND_STATEMENT && has_text(first) && is_placeholder(title);
  }
  put(out, kMove, movable);

  // This function does not clear `out`, so a flag from an earlier run is reset before the rule
  // decides anew.
  out->enclose_enabled = false;
  if (window && may_enclose_selection(shown, first, last, owner, role)) {
    compute_enclose_states(in, out);
  } else {
    for (std::uint16_t id : kEncloseCommands) put(out, id, false);
  }

  put(out, kRefine, first && first == last && first->kind == KIND_STATEMENT && has_text(first) &&
                        owner && owner->kind != KIND_SWITCH && !is_text_role(role));
  put(out, kExtract, window && can_extract(shown, owner, role, first, last));
  put(out, kPushDown, window && may_push_down(first, last, role));
  put(out, kPullUp, first && find_kind_in_segment(first, last, KIND_SEGMENT) == SEARCH_FOUND);
  put(out, kDuplicate, window && may_duplicate(first, last, owner, role));

  const UndoGroupState& undo = in.undo;
  // While a command waits for its place, Undo is grayed, whichever segment the group belongs to.
  const bool picking = in.mouse_mode == 1 && in.pending_command != 0;
  // An ordinary group can be undone only while its own segment is shown. The test for `shown`
  // keeps a group without a segment from matching a window that shows none.
  put(out, kUndo, in.has_window && undo.exists && !undo.incomplete && !picking &&
                      (undo.search_replace || (shown && undo.segment == shown)));

  const bool single_placeholder = first && first == last && is_placeholder(first);
  // With nothing selected this can still be true, if the shown segment has content. Cut
  // additionally needs `deletable`, which requires a selection.
  const bool clipboard_copy =
      shown_content && !single_placeholder && !(first && is_fixed_construct(owner, role));
  put(out, kClipboardCopy, clipboard_copy);
  put(out, kCut, deletable && clipboard_copy);
  // In that mode no state is written: a fresh record has no entry for Paste, and a reused one
  // keeps its old entry.
  if (in.mouse_mode != 2)  // an in-place edit has its own Paste
    put(out, kPaste, window && (in.clipboard_has_diagram || in.clipboard_has_text));

  put(out, kViewDown, first && first == last && first->kind == KIND_SEGMENT);
  // A shown segment without a `back` link hangs below nothing, so there is neither a level above
  // nor a top to go to.
  put(out, kViewUp, window && shown->back != nullptr);
  put(out, kViewTop, window && shown->back != nullptr);
  put(out, kHelpOnText, window && in.help_on_text_option && in.has_text_or_word);
  const bool lookup = in.browser_loaded && single_text && in.has_text_or_word && in.browsable_word;
  put(out, kDefinition, lookup && in.definition_support);
  put(out, kReferences, lookup && in.references_support);
  put(out, kRepeat, true, in.repeat_commands);
}

// Clears the record before both parts write into it. compute_edit_menu_states called alone updates
// its entries in an existing record and leaves the Insert entries as they were.
void compute_menu_states(const MenuStateInput& input, MenuStates* out) {
  if (!out) return;
  *out = MenuStates{};
  compute_edit_menu_states(input, out);
  compute_insert_menu(input, out);
}

// The pointer leads into `states` and is valid only as long as that record exists.
const CommandState* find_command_state(const MenuStates& states, unsigned id) {
  for (int i = 0; i < states.count; ++i)
    if (states.items[i].id == id) return &states.items[i];
  return nullptr;
}

// A command without an entry counts as disabled, and the filter can only turn an enabled command
// off, not a grayed one on.
bool is_command_enabled(const MenuStates& states, unsigned id) {
  const CommandState* s = find_command_state(states, id);
  return s && (s->flags & COMMAND_ENABLED) && command_passes_filter(id);
}

// --- Keeping the menu in step ---------------------------------------------------------------

void request_command_states() {
  const ViewHost& host = view_host();
  // The callback is optional; without one the request does nothing.
  if (host.update_command_states) host.update_command_states(host.frame_window);
}

void set_command_built_filter(bool (*is_built)(unsigned id)) { g_built_filter = is_built; }

bool command_passes_filter(unsigned id) { return !g_built_filter || g_built_filter(id); }

}  // namespace zent
