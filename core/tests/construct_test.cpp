// Construct tree model: the slot table for every kind, child access, owners and
// enclosing segments, back links, unlinking, containment, predicates, texts and segment names.
#include "core/model/construct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/tests/tree_support.h"
#include "core/platform/texts.h"

namespace zent {
namespace {

using namespace zent::tree;

// The slot table as the tree model defines it, written out independently of the code, with kinds
// 49 and 50 added from the payload table (in the order the reader reads kind 50).
const std::map<int, std::vector<ChildRole>>& expected_slots() {
  // The order inside a row matters: the walker is expected to visit the lists in just this order.
  // A kind without a row is expected to own no child list. The static map is built on the first
  // call and shared afterwards.
  static const std::map<int, std::vector<ChildRole>> table = {
      {3, {ROLE_CONDITION, ROLE_THEN, ROLE_ELSE}},
      {4, {ROLE_CONDITION, ROLE_BODY}},
      {5, {ROLE_BODY}},
      {33, {ROLE_BODY}},
      {6, {ROLE_CONDITION}},
      {9, {ROLE_CONDITION}},
      {10, {ROLE_CONDITION}},
      {11, {ROLE_CONDITION}},
      {62, {ROLE_CONDITION}},
      {7, {ROLE_BRANCHES, ROLE_OTHERWISE}},
      {8, {ROLE_CONDITION, ROLE_BRANCH_BODY}},
      {13, {ROLE_HEADER, ROLE_BODY}},
      {14, {ROLE_HEADER, ROLE_BODY}},
      {16, {ROLE_HEADER, ROLE_BRANCHES, ROLE_OTHERWISE}},
      {17, {ROLE_HEADER, ROLE_BRANCH_BODY}},
      {18, {ROLE_HEADER, ROLE_BODY}},
      {77, {ROLE_HEADER, ROLE_BODY}},
      {19, {ROLE_BODY, ROLE_CONDITION}},
      {20, {ROLE_HEADER}},
      {24, {ROLE_HEADER}},
      {32, {ROLE_HEADER}},
      {21, {ROLE_CONDITION, ROLE_HEADER}},
      {25, {ROLE_THEN, ROLE_ELSE}},
      {26, {ROLE_HEADER, ROLE_BODY, ROLE_ABNORMAL_END}},
      {27, {ROLE_DECLARATIONS, ROLE_BODY, ROLE_ABNORMAL_END}},
      {29, {ROLE_HEADER, ROLE_BRANCHES}},
      {30, {ROLE_HEADER, ROLE_BRANCH_BODY}},
      {31, {ROLE_BRANCH_BODY}},
      {48, {ROLE_HEADER, ROLE_BODY}},
      {49, {ROLE_BRANCHES}},
      {50, {ROLE_HEADER, ROLE_SECOND_HEADER, ROLE_BODY}},
      {51, {ROLE_HEADER, ROLE_BODY, ROLE_TRAILING_DECLARATIONS}},
      {65, {ROLE_HEADER, ROLE_BODY, ROLE_TRAILING_DECLARATIONS}},
  };
  return table;
}

// Uses find, so a kind without a row gives an empty vector instead of an error, and asking does
// not add a row.
std::vector<ChildRole> expected_roles(int kind) {
  auto it = expected_slots().find(kind);
  return it == expected_slots().end() ? std::vector<ChildRole>{} : it->second;
}

// Copies the role array and its count into a vector, so that gtest can compare it with the
// expected row and print both on a mismatch.
std::vector<ChildRole> table_roles(std::uint16_t kind) {
  KindSlots slots = kind_child_roles(kind);
  return std::vector<ChildRole>(slots.roles, slots.roles + slots.count);
}

// Membership test for the predicate tables below, where the kinds and roles are written as plain
// numbers.
bool in(std::uint16_t kind, std::initializer_list<int> kinds) {
  for (int k : kinds)
    if (k == kind) return true;
  return false;
}

// gtest makes a new fixture object for each test, so balance_ spans the whole test body and is
// destroyed after the trees that are local to it.
class ConstructTest : public ::testing::Test {
 protected:
  // The geometry callbacks outlive a test, so they are taken out here even when an ASSERT has left
  // the test early. Otherwise the next test would measure with the callbacks of the previous one.
  ~ConstructTest() override { set_geometry_context(GeometryContext{nullptr, nullptr}); }
  PoolBalance balance_;
};

// --- Kinds and the slot table ------------------------------------------------------------

TEST_F(ConstructTest, EveryKindIsNamedOnce) {
  // insert(...).second is false for a name already in the set, which is how two kinds sharing a
  // name are caught.
  std::set<std::string> names;
  for (std::uint16_t kind = 1; kind <= kLastConstructKind; ++kind) {
    std::string name = construct_kind_name(kind);
    EXPECT_EQ(name.rfind("KIND_", 0), 0u) << kind;
    EXPECT_NE(name, "KIND_UNKNOWN") << kind;
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  EXPECT_STREQ(construct_kind_name(KIND_IF), "KIND_IF");
  // Fixed numbers pin the numbering itself, which the loop above cannot notice if kinds are
  // renamed together. 78 must stay unknown, so a further kind has to be entered here as well.
  EXPECT_STREQ(construct_kind_name(34), "KIND_COB_PROGRAM");
  EXPECT_STREQ(construct_kind_name(76), "KIND_INTERNAL_PROCEDURE");
  EXPECT_STREQ(construct_kind_name(77), "KIND_VR_FUNCTION");
  EXPECT_STREQ(construct_kind_name(78), "KIND_UNKNOWN");
  EXPECT_STREQ(child_role_name(ROLE_TRAILING_DECLARATIONS), "ROLE_TRAILING_DECLARATIONS");
  // The first number past the known roles gives a fallback text, not null.
  EXPECT_STREQ(child_role_name(23), "ROLE_UNKNOWN");
}

TEST_F(ConstructTest, RecordKeepsTheSixteenBitFields) {
  // The sizes are checked at compile time; `c` serves only to name the members inside sizeof.
  Construct c{};
  static_assert(sizeof(c.kind) == 2 && sizeof(c.line) == 2, "16-bit kind and line");
  static_assert(sizeof(c.layout) == 4 * 16, "four 16-byte layout boxes");
  static_assert(sizeof(Extent) == 4, "16-bit width and height");
  // Pool class 0 must have exactly the size of a Construct, so adding a field to the record means
  // changing that class too.
  EXPECT_EQ(pool_class_data_size(0), sizeof(Construct));
}

TEST_F(ConstructTest, SlotTableOfEveryKind) {
  // Starts at 0 and runs past the last named kind, 77, so that numbers that are no kind are also
  // checked to have no slots.
  for (int kind = 0; kind <= 80; ++kind) {
    SCOPED_TRACE(construct_kind_name(static_cast<std::uint16_t>(kind)));
    EXPECT_EQ(table_roles(static_cast<std::uint16_t>(kind)), expected_roles(kind));
  }
  // The largest 16-bit value checks that the lookup tests its range before it indexes.
  EXPECT_EQ(kind_child_roles(0xFFFF).count, 0);
}

TEST_F(ConstructTest, EveryKindWalksAndAccessesItsLists) {
  // Builds one construct per kind with its expected lists filled, then tries every role on it:
  // those in the table must work and the others must be refused without a side effect.
  for (std::uint16_t kind = 1; kind <= kLastConstructKind; ++kind) {
    SCOPED_TRACE(construct_kind_name(kind));
    std::vector<ChildRole> roles = expected_roles(kind);
    // lists[i] belongs to roles[i]. Each list has two elements, since the head and its successor
    // answer role and owner questions differently.
    std::vector<Construct*> lists;
    for (std::size_t i = 0; i < roles.size(); ++i)
      lists.push_back(chain({statement("first"), statement("second")}));
    TreeGuard tree(make(kind));
    Construct* c = tree.root;
    ASSERT_NE(c, nullptr);
    // An accepted list passes to the tree and is not freed by the test.
    for (std::size_t i = 0; i < roles.size(); ++i) EXPECT_EQ(set_child(lists[i], c, roles[i]), 1);

    // The walker visits the lists in slot order.
    std::vector<Construct*> visited;
    // The callback returns 0 and so never meets the stop value 1. The walk runs to its end and
    // gives the negation of 1.
    EXPECT_EQ(for_each_child_list(1, c, [&](Construct* list) {
                visited.push_back(list);
                return 0;
              }),
              0);
    EXPECT_EQ(visited, lists);

    for (std::uint16_t role = 0; role <= kLastChildRole; ++role) {
      SCOPED_TRACE(child_role_name(role));
      auto slot = std::find(roles.begin(), roles.end(), role);
      // The link to the next sibling is readable on every kind. It is null here because `c` stands
      // alone.
      if (role == ROLE_NEXT) {
        EXPECT_EQ(get_child(c, role), nullptr);
      } else if (slot == roles.end()) {
        // For a role the kind lacks, set_child must return 0 and leave the back link alone. The
        // stray then still belongs to the test, which frees it.
        EXPECT_FALSE(kind_has_role(kind, role));
        EXPECT_EQ(get_child(c, role), nullptr);
        Construct* stray = statement("stray");
        EXPECT_EQ(set_child(stray, c, role), 0);
        EXPECT_EQ(stray->back, nullptr);
        free_tree(stray);
      } else {
        // The position in `roles` is also the position in `lists`, as both were filled in step.
        Construct* list = lists[slot - roles.begin()];
        EXPECT_TRUE(kind_has_role(kind, role));
        EXPECT_EQ(get_child(c, role), list);
        // Only the head of a list is held by the owner's slot. The second element is held by the
        // first, so its role is ROLE_NEXT, while get_owner goes back past the head and reports the
        // slot.
        EXPECT_EQ(role_in_owner(list), role);
        EXPECT_EQ(role_in_owner(list->next), ROLE_NEXT);
        std::uint16_t owner_role = 0;
        EXPECT_EQ(get_owner(list->next, &owner_role), c);
        EXPECT_EQ(owner_role, role);
      }
    }
    EXPECT_EQ(back_links_consistent(c, nullptr), 1);
  }
}

// The first argument is the stop value. A callback that returns it ends the walk with that value;
// otherwise the result is the opposite one. So 1 asks whether some list matches, and 0 whether all
// lists pass.
TEST_F(ConstructTest, WalkerStopsAtTheStopValue) {
  TreeGuard tree(make(KIND_IF, {statement("c"), statement("t"), statement("e")}));
  int calls = 0;
  // Search: stop (1) as soon as the second list is met.
  EXPECT_EQ(for_each_child_list(1, tree.root, [&](Construct*) { return ++calls == 2 ? 1 : 0; }), 1);
  // An if has three lists; two calls prove that the third was not visited after the stop.
  EXPECT_EQ(calls, 2);
  // Check: every callback passes (1), so the walk ends with the negation of stop 0.
  calls = 0;
  EXPECT_EQ(for_each_child_list(0, tree.root, [&](Construct*) { return ++calls, 1; }), 1);
  // The comma expression counts the call and then returns 1, so the three lists are seen before
  // the walk reports success.
  EXPECT_EQ(calls, 3);
  // Check fails at the first list.
  EXPECT_EQ(for_each_child_list(0, tree.root, [](Construct*) { return 0; }), 0);
  // Null and kinds without lists give the negation at once.
  EXPECT_EQ(for_each_child_list(1, nullptr, [](Construct*) { return 1; }), 0);
  EXPECT_EQ(for_each_child_list(0, nullptr, [](Construct*) { return 0; }), 1);
  TreeGuard brk(make(KIND_BREAK));
  // A break has no slots, so the callback must not run, not even once with a null list.
  calls = 0;
  EXPECT_EQ(for_each_child_list(1, brk.root, [&](Construct*) { return ++calls, 1; }), 0);
  EXPECT_EQ(calls, 0);
  // Empty lists are visited too, with a null head.
  TreeGuard empty_if(make(KIND_IF));
  std::vector<Construct*> heads;
  for_each_child_list(1, empty_if.root, [&](Construct* list) { return heads.push_back(list), 0; });
  EXPECT_EQ(heads, (std::vector<Construct*>{nullptr, nullptr, nullptr}));
  // The function-pointer form.
  int count = 0;
  // A lambda without captures converts to a function pointer, so the counter has to come in
  // through the context argument.
  auto counter = [](Construct*, void* context) { return ++*static_cast<int*>(context), 0; };
  EXPECT_EQ(for_each_child_list(1, counter, tree.root, &count), 0);
  EXPECT_EQ(count, 3);
}

// Walks the same segment under three flag states. The body stays linked throughout, so the flags
// alone decide whether it is visited.
TEST_F(ConstructTest, SegmentBodyIsVisitedOnlyWhenInMemory) {
  TreeGuard tree(segment(2, statement("title"), statement("body")));
  Construct* s = tree.root;
  std::vector<std::string> seen;
  // Returns 0, so it stops a search (stop value 1) nowhere and gathers the text of each visited
  // head.
  auto collect = [&](Construct* list) { return seen.push_back(get_construct_text(list)), 0; };

  for_each_child_list(1, s, collect);
  EXPECT_EQ(seen, (std::vector<std::string>{"title", "body"}));

  seen.clear();
  // With the skeleton flag beside it, the on-file flag does not hide the body. With the on-file
  // flag alone it does.
  set_segment_flags(s, SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON);
  for_each_child_list(1, s, collect);
  EXPECT_EQ(seen, (std::vector<std::string>{"title", "body"}));

  // Only on file: the title, then the negation of the stop value.
  seen.clear();
  set_segment_flags(s, SEGMENT_BODY_ON_FILE);
  // The title's callback does not stop either walk, so the skipped body must give the usual
  // negation: 0 for a search and 1 for a check.
  EXPECT_EQ(for_each_child_list(1, s, collect), 0);
  EXPECT_EQ(for_each_child_list(0, s, [](Construct*) { return 1; }), 1);
  EXPECT_EQ(seen, (std::vector<std::string>{"title"}));
  EXPECT_EQ(describe(s), "SEGMENT#2{HEADER:[STATEMENT\"title\"] BODY:<on file>}");
  // The body is still linked, so it is marked as loaded again before the guard goes out of scope.
  set_segment_flags(s, SEGMENT_BODY_LOADED);
}

// --- Child access --------------------------------------------------------------------------

TEST_F(ConstructTest, ChildAccessEdgeCases) {
  TreeGuard seg(segment(1, nullptr, statement("in body")));
  // The body of a segment hangs in its SegmentInfo, not in the construct's own slots, yet
  // get_child must reach it by role as for other kinds.
  EXPECT_EQ(get_child(seg.root, ROLE_BODY), segment_info(seg.root)->body);
  EXPECT_STREQ(get_construct_text(get_child(seg.root, ROLE_BODY)), "in body");

  TreeGuard fn(make(KIND_FUNCTION, {statement("int f()"), statement("return;")}));
  EXPECT_STREQ(get_construct_text(get_child(fn.root, ROLE_HEADER)), "int f()");

  // Gives the break a successor, to show that ROLE_NEXT works for a kind without child slots while
  // the other roles give null.
  TreeGuard brk(chain({make(KIND_BREAK), statement("after")}));
  for (std::uint16_t role = 0; role <= kLastChildRole; ++role)
    if (role != ROLE_NEXT) {
      EXPECT_EQ(get_child(brk.root, role), nullptr) << role;
    }
  EXPECT_STREQ(get_construct_text(get_child(brk.root, ROLE_NEXT)), "after");
  EXPECT_EQ(get_child(nullptr, ROLE_BODY), nullptr);

  // A null list clears the slot; a role the kind lacks changes nothing.
  Construct* header = get_child(fn.root, ROLE_HEADER);
  // Clearing the slot does not free the list: `header` is used again and put back below.
  EXPECT_EQ(set_child(nullptr, fn.root, ROLE_HEADER), 1);
  EXPECT_EQ(get_child(fn.root, ROLE_HEADER), nullptr);
  // Three refusals in a row: a role of another kind, the root role and a null owner. Since nothing
  // is stored, `header` is still free to be attached.
  EXPECT_EQ(set_child(header, fn.root, ROLE_THEN), 0);
  EXPECT_EQ(set_child(header, fn.root, ROLE_ROOT), 0);
  EXPECT_EQ(set_child(header, nullptr, ROLE_HEADER), 0);
  EXPECT_EQ(set_child(header, fn.root, ROLE_HEADER), 1);
  EXPECT_EQ(header->back, fn.root);

  // A segment without SegmentInfo has no body slot to set.
  Construct* bare = alloc_construct(KIND_SEGMENT);
  // Both stay unattached after the refusal, so they are freed separately.
  Construct* s = statement("s");
  EXPECT_EQ(set_child(s, bare, ROLE_BODY), 0);
  EXPECT_EQ(get_child(bare, ROLE_BODY), nullptr);
  free_tree(s);
  free_block(bare);
}

// Covers the three answers: the slot for a head, ROLE_NEXT for a later element, and 0 where
// nothing holds the construct.
TEST_F(ConstructTest, RoleInOwner) {
  Construct* x = statement("x");
  Construct* y = statement("y");
  TreeGuard tree(make(KIND_IF, {nullptr, chain({x, y}), nullptr}));
  EXPECT_EQ(role_in_owner(x), ROLE_THEN);
  EXPECT_EQ(role_in_owner(y), ROLE_NEXT);
  // The root has no back link, so there is no owner to search; null gives the same answer.
  EXPECT_EQ(role_in_owner(tree.root), 0);
  EXPECT_EQ(role_in_owner(nullptr), 0);
  // A back link whose construct holds it nowhere gives 0.
  Construct* stray = statement("stray");
  // The link is forged by hand: the if does not hold the stray in a slot or as its successor. It
  // is cleared before the stray is freed.
  stray->back = tree.root;
  EXPECT_EQ(role_in_owner(stray), 0);
  stray->back = nullptr;
  free_tree(stray);
}

// The condition list starts out empty and the body holds two elements, so both ways of prepending
// are tested on one loop.
TEST_F(ConstructTest, PrependChildList) {
  Construct* x = statement("x");
  Construct* y = statement("y");
  TreeGuard tree(make(KIND_WHILE, {nullptr, chain({x, y})}));
  Construct* p = statement("p");
  Construct* q = statement("q");
  // The old list is joined behind the new one: p, q, then x, y. That takes two changed back links:
  // p gets the owner, and x, formerly the head, gets q.
  EXPECT_EQ(prepend_child_list(chain({p, q}), tree.root, ROLE_BODY), 1);
  EXPECT_EQ(describe(get_child(tree.root, ROLE_BODY)),
            "STATEMENT\"p\", STATEMENT\"q\", STATEMENT\"x\", STATEMENT\"y\"");
  EXPECT_EQ(p->back, tree.root);
  EXPECT_EQ(x->back, q);
  EXPECT_EQ(back_links_consistent(tree.root, nullptr), 1);
  // Into an empty list.
  Construct* c = statement("c");
  // With nothing to join, the new list simply becomes the child list and its end stays null.
  EXPECT_EQ(prepend_child_list(c, tree.root, ROLE_CONDITION), 1);
  EXPECT_EQ(get_child(tree.root, ROLE_CONDITION), c);
  EXPECT_EQ(c->next, nullptr);
  EXPECT_EQ(prepend_child_list(nullptr, tree.root, ROLE_BODY), 0);
  Construct* r = statement("r");
  // A missing owner and a role that a while lacks are both refused, so `r` is still the test's to
  // free.
  EXPECT_EQ(prepend_child_list(r, nullptr, ROLE_BODY), 0);
  EXPECT_EQ(prepend_child_list(r, tree.root, ROLE_ELSE), 0);
  free_tree(r);
}

// --- Payload accessors ---------------------------------------------------------------------

TEST_F(ConstructTest, PayloadAccessorsCheckTheKind) {
  // The place of a placeholder is a pair: the kind that owns the gap and the role of the gap in
  // it.
  TreeGuard ph(placeholder(KIND_IF, ROLE_CONDITION));
  EXPECT_EQ(placeholder_owner_kind(ph.root), KIND_IF);
  EXPECT_EQ(placeholder_role(ph.root), ROLE_CONDITION);

  TreeGuard st(statement("s"));
  EXPECT_EQ(placeholder_role(st.root), 0);
  // Uses the setters of other kinds on a statement. The kinds share the payload space, so a setter
  // that did not check the kind would write over the statement's text.
  set_placeholder_place(st.root, 3, 8);
  set_segment_number(st.root, 9);
  set_segment_flags(st.root, 0xFF);
  set_function_word(st.root, 5);
  EXPECT_EQ(segment_number(st.root), 0);
  EXPECT_EQ(segment_flags(st.root), 0);
  EXPECT_EQ(segment_info(st.root), nullptr);
  EXPECT_EQ(function_word(st.root), 0);
  EXPECT_STREQ(get_construct_text(st.root), "s");  // nothing above overwrote the text

  // A statement has words 0 to 2. Writing word 3 has no effect and reading it gives 0, as does
  // reading word 1, which was not set.
  set_statement_word(st.root, 0, 11);
  set_statement_word(st.root, 2, 33);
  set_statement_word(st.root, 3, 44);
  EXPECT_EQ(statement_word(st.root, 0), 11);
  EXPECT_EQ(statement_word(st.root, 1), 0);
  EXPECT_EQ(statement_word(st.root, 2), 33);
  EXPECT_EQ(statement_word(st.root, 3), 0);
  // The getter checks the kind as well: a placeholder has no statement words and gives 0.
  EXPECT_EQ(statement_word(ph.root, 0), 0);

  TreeGuard fn(make(KIND_FUNCTION));
  set_function_word(fn.root, 7);
  EXPECT_EQ(function_word(fn.root), 7);

  // The last two arguments are the flags and the segment id, which are read back below.
  TreeGuard seg(segment(4, nullptr, nullptr, SEGMENT_BODY_LOADED | SEGMENT_CLEAN, 77));
  EXPECT_EQ(segment_number(seg.root), 4);
  EXPECT_EQ(segment_flags(seg.root), SEGMENT_BODY_LOADED | SEGMENT_CLEAN);
  EXPECT_EQ(segment_info(seg.root)->segment_id, 77u);
  EXPECT_TRUE(segment_body_in_memory(seg.root));
  set_segment_flags(seg.root, SEGMENT_BODY_ON_FILE);
  EXPECT_FALSE(segment_body_in_memory(seg.root));
  // A construct that is no segment has no body in memory, whatever its payload holds.
  EXPECT_FALSE(segment_body_in_memory(st.root));
}

TEST_F(ConstructTest, SideRecordsOnlyForTheirKinds) {
  // These live on the stack, because only their addresses are stored and compared; the constructs
  // here are not freed either.
  VrkCommandRecord vrk{};
  LumProcOptions options{};
  VariableRecord variable{};
  VariantRecord variant{};
  LumCondRecord cond{};

  Construct c{};
  for (std::uint16_t kind = 0; kind <= kLastConstructKind; ++kind) {
    // Starts each kind from zero, so a pointer stored for the previous kind cannot pass for one
    // stored now.
    c = Construct{};
    c.kind = kind;
    // Calls the four setters on the same construct, though at most one matches its kind. An
    // unchecked setter would overwrite the pointer of the matching one, as they share the payload.
    set_vrk_command_record(&c, &vrk);
    set_lum_proc_options(&c, &options);
    set_variable_record(&c, &variable);
    set_variant_record(&c, &variant);
    EXPECT_EQ(vrk_command_record(&c), kind == KIND_VRK_COMMAND ? &vrk : nullptr) << kind;
    EXPECT_EQ(lum_proc_options(&c), kind == KIND_LUM_PROC ? &options : nullptr) << kind;
    EXPECT_EQ(variable_record(&c), kind == KIND_VARIABLE ? &variable : nullptr) << kind;
    EXPECT_EQ(variant_record(&c), kind == KIND_VARIANT ? &variant : nullptr) << kind;
  }

  c = Construct{};
  c.kind = KIND_LUM_COND;
  for (std::uint16_t subkind = 0; subkind <= 8; ++subkind) {
    set_lum_cond_subkind(&c, subkind);
    // Clears the pointer left by the previous subkind before the setter is tried again. Subkinds 1
    // to 6 have a record; 0, 7 and 8 have none.
    c.payload.record = nullptr;
    set_lum_cond_record(&c, &cond);
    bool has_record = subkind >= 1 && subkind <= 6;
    EXPECT_EQ(lum_cond_subkind(&c), subkind);
    EXPECT_EQ(lum_cond_record(&c), has_record ? &cond : nullptr) << subkind;
  }
}

// --- Owners and enclosing segments ---------------------------------------------------------

// top segment #1 { title: [top_title], body: [a, seg_a, z] }
// seg_a #1 { title: [t, t2], body: [iff, seg_b] }
// iff { condition: [c], then: [x, y], else: [] }
// seg_b #3 { title: [tb], body: [w] }
struct SampleTree {
  // The initializers run in the order of declaration, so a construct must stand below the ones it
  // takes: c, x and y before iff, iff and seg_b before seg_a. Moving a line up would pass an
  // uninitialized pointer.
  Construct* top_title = statement("top title");
  Construct* a = statement("a");
  Construct* z = statement("z");
  Construct* t = statement("A");
  Construct* t2 = statement("A2");
  Construct* c = statement("c");
  Construct* x = statement("x");
  Construct* y = statement("y");
  Construct* iff = make(KIND_IF, {c, chain({x, y}), nullptr});
  Construct* tb = statement("B");
  Construct* w = statement("w");
  // The arguments are number, title, body, flags and segment id.
  Construct* seg_b = segment(3, tb, w, SEGMENT_BODY_LOADED, 30);
  Construct* seg_a = segment(1, chain({t, t2}), chain({iff, seg_b}), SEGMENT_BODY_LOADED, 20);
  Construct* top = segment(1, top_title, chain({a, seg_a, z}), SEGMENT_BODY_LOADED, 10);
  // Holds the whole tree through its top. A test that unlinks a construct takes it out of this
  // guard's reach and has to free it itself.
  TreeGuard guard{top};
};

TEST_F(ConstructTest, SampleTreeIsWhatItSays) {
  SampleTree s;
  // Checks the fixture before others rely on it, so a failure here points at the builders and not
  // at the functions tested below.
  EXPECT_EQ(describe(s.top),
            "SEGMENT#1{HEADER:[STATEMENT\"top title\"] BODY:[STATEMENT\"a\", "
            "SEGMENT#1{HEADER:[STATEMENT\"A\", STATEMENT\"A2\"] BODY:["
            "IF{CONDITION:[STATEMENT\"c\"] THEN:[STATEMENT\"x\", STATEMENT\"y\"] ELSE:[]}, "
            "SEGMENT#3{HEADER:[STATEMENT\"B\"] BODY:[STATEMENT\"w\"]}]}, STATEMENT\"z\"]}");
  EXPECT_EQ(back_links_consistent(s.top, nullptr), 1);
}

TEST_F(ConstructTest, Owners) {
  SampleTree s;
  // 99 is no role, so a call that forgot to write the role would be noticed.
  std::uint16_t role = 99;
  // y is the second statement: the way back goes over x to the if, and the role reported is that
  // of the list, not ROLE_NEXT.
  EXPECT_EQ(get_owner(s.y, &role), s.iff);
  EXPECT_EQ(role, ROLE_THEN);
  EXPECT_EQ(get_owner(s.c, &role), s.iff);
  EXPECT_EQ(role, ROLE_CONDITION);
  EXPECT_EQ(get_owner(s.iff, &role), s.seg_a);
  EXPECT_EQ(role, ROLE_BODY);
  EXPECT_EQ(get_owner(s.t2, &role), s.seg_a);
  EXPECT_EQ(role, ROLE_HEADER);
  EXPECT_EQ(get_owner(s.z, &role), s.top);
  EXPECT_EQ(role, ROLE_BODY);
  // At the root the owner is null and the role must be reset to 0, not left at the value of the
  // previous call.
  EXPECT_EQ(get_owner(s.top, &role), nullptr);
  EXPECT_EQ(role, 0);
  EXPECT_EQ(get_owner(nullptr, &role), nullptr);
  // A caller that needs no role may pass null for it.
  EXPECT_EQ(get_owner(s.y, nullptr), s.iff);

  // Segment bodies are transparent; titles are not.
  EXPECT_EQ(get_owner_across_segments(s.c, &role), s.iff);
  EXPECT_EQ(role, ROLE_CONDITION);
  // iff lies in the body of seg_a, which lies in the body of top. Both are passed over, which
  // leaves no owner and the role 0.
  EXPECT_EQ(get_owner_across_segments(s.iff, &role), nullptr);
  EXPECT_EQ(role, 0);
  EXPECT_EQ(get_owner_across_segments(s.tb, &role), s.seg_b);
  EXPECT_EQ(role, ROLE_HEADER);

  // The search begins at the owner, not at the construct itself: asked for an if, iff finds none,
  // and seg_b finds seg_a, not itself.
  EXPECT_EQ(find_owner_of_kind(s.y, KIND_IF), s.iff);
  EXPECT_EQ(find_owner_of_kind(s.y, KIND_SEGMENT), s.seg_a);
  EXPECT_EQ(find_owner_of_kind(s.iff, KIND_IF), nullptr);
  EXPECT_EQ(find_owner_of_kind(s.w, KIND_SEGMENT), s.seg_b);
  EXPECT_EQ(find_owner_of_kind(s.seg_b, KIND_SEGMENT), s.seg_a);

  // A 0 for kind or role matches anything. From y, any role gives iff, while ROLE_BODY passes iff,
  // which holds y in its then branch, and gives seg_a.
  EXPECT_EQ(find_ancestor(s.y, 0, 0), s.iff);
  EXPECT_EQ(find_ancestor(s.y, 0, ROLE_BODY), s.seg_a);
  EXPECT_EQ(find_ancestor(s.y, KIND_SEGMENT, 0), s.seg_a);
  // Kind and role must match at the same step. An if is above y, but not as the owner of a body.
  EXPECT_EQ(find_ancestor(s.y, KIND_IF, ROLE_BODY), nullptr);
  EXPECT_EQ(find_ancestor(s.w, KIND_SEGMENT, ROLE_BODY), s.seg_b);

  // With 0 as the second argument the search starts from the construct's own place, so x and y are
  // found in the then branch and not in the else.
  EXPECT_EQ(find_owner_of_kind_at_role(s.y, 0, KIND_IF, ROLE_THEN), s.iff);
  EXPECT_EQ(find_owner_of_kind_at_role(s.y, 0, KIND_IF, ROLE_ELSE), nullptr);
  // With a role given, the construct itself is the first candidate, paired with that role, so iff
  // is found at once.
  EXPECT_EQ(find_owner_of_kind_at_role(s.iff, ROLE_BODY, KIND_IF, ROLE_BODY), s.iff);
  // This search moves one back link at a time, so a sibling counts as well: x holds y at
  // ROLE_NEXT.
  EXPECT_EQ(find_owner_of_kind_at_role(s.y, 0, KIND_STATEMENT, ROLE_NEXT), s.x);
  EXPECT_EQ(find_owner_of_kind_at_role(s.w, 0, KIND_SEGMENT, ROLE_BODY), s.seg_b);
  EXPECT_EQ(find_owner_of_kind_at_role(s.seg_b, 0, KIND_SEGMENT, ROLE_BODY), s.seg_a);
  EXPECT_EQ(find_owner_of_kind_at_role(s.seg_a, 0, KIND_SEGMENT, ROLE_BODY), s.top);
  // t stands in the title of seg_a, so seg_a is met at ROLE_HEADER and passed by; top holds seg_a
  // in its body and is the answer.
  EXPECT_EQ(find_owner_of_kind_at_role(s.t, 0, KIND_SEGMENT, ROLE_BODY), s.top);
  EXPECT_EQ(find_owner_of_kind_at_role(nullptr, 0, KIND_SEGMENT, ROLE_BODY), nullptr);
}

TEST_F(ConstructTest, EnclosingSegments) {
  SampleTree s;
  EXPECT_EQ(get_enclosing_segment(s.y), s.seg_a);
  EXPECT_EQ(get_enclosing_segment(s.iff), s.seg_a);
  EXPECT_EQ(get_enclosing_segment(s.w), s.seg_b);
  // A title belongs to the segment around the titled segment, also its later elements.
  EXPECT_EQ(get_enclosing_segment(s.t), s.top);
  EXPECT_EQ(get_enclosing_segment(s.t2), s.top);
  EXPECT_EQ(get_enclosing_segment(s.tb), s.seg_a);
  // A segment's successor is not inside it.
  EXPECT_EQ(get_enclosing_segment(s.z), s.top);
  EXPECT_EQ(get_enclosing_segment(s.seg_a), s.top);
  // Nothing surrounds the top segment, so neither it nor its title has an enclosing segment.
  EXPECT_EQ(get_enclosing_segment(s.top), nullptr);
  EXPECT_EQ(get_enclosing_segment(s.top_title), nullptr);
  EXPECT_EQ(get_enclosing_segment(nullptr), nullptr);

  EXPECT_TRUE(segment_encloses(s.top, s.y));
  EXPECT_TRUE(segment_encloses(s.seg_a, s.y));
  // A segment counts as enclosing itself, though not its own title, which belongs to the segment
  // outside it.
  EXPECT_TRUE(segment_encloses(s.seg_a, s.seg_a));
  EXPECT_FALSE(segment_encloses(s.seg_a, s.t));
  EXPECT_FALSE(segment_encloses(s.seg_b, s.y));
  EXPECT_FALSE(segment_encloses(nullptr, s.y));

  // Counts from the enclosing segment of w up to the given one, both included: seg_b, seg_a, top
  // make 3. With null the count runs to the outermost segment, which is 3 here too.
  EXPECT_EQ(count_segment_levels(s.top, s.w), 3);
  EXPECT_EQ(count_segment_levels(s.seg_a, s.w), 2);
  EXPECT_EQ(count_segment_levels(s.seg_b, s.w), 1);
  EXPECT_EQ(count_segment_levels(nullptr, s.w), 3);
  EXPECT_EQ(count_segment_levels(s.top, s.top), 0);
  // seg_a is not met on the way up, so the count simply ends at the outermost segment.
  EXPECT_EQ(count_segment_levels(s.seg_a, s.t), 1);  // t is in top, not below seg_a
}

TEST_F(ConstructTest, FindConditionChild) {
  // Kept in a variable, as the search must pass over the placeholder before it and return this
  // one.
  Construct* and_ = make(KIND_AND);
  TreeGuard tree(make(KIND_WHILE, {chain({placeholder(KIND_WHILE, ROLE_CONDITION), and_}),
                                   make(KIND_BREAK)}));
  EXPECT_EQ(find_condition_child(tree.root, ROLE_CONDITION), and_);
  // A break is no condition, so a filled list can still give null.
  EXPECT_EQ(find_condition_child(tree.root, ROLE_BODY), nullptr);
  EXPECT_EQ(find_condition_child(nullptr, ROLE_CONDITION), nullptr);
}

// --- Back links and unlinking --------------------------------------------------------------

TEST_F(ConstructTest, BackLinksAreSetAndChecked) {
  SampleTree s;
  // Breaks one link by hand; the check must notice it, and set_back_links must rebuild it from the
  // forward links.
  s.y->back = nullptr;
  EXPECT_EQ(back_links_consistent(s.top, nullptr), 0);
  EXPECT_EQ(set_back_links(s.top, nullptr), 1);
  EXPECT_EQ(s.y->back, s.x);
  EXPECT_EQ(back_links_consistent(s.top, nullptr), 1);

  // Inside a loaded segment body.
  s.w->back = s.seg_a;
  // The damaged link lies two segment bodies below the top, so the check has to descend that far
  // to see it.
  EXPECT_EQ(back_links_consistent(s.top, nullptr), 0);
  set_back_links(s.top, nullptr);
  EXPECT_EQ(s.w->back, s.seg_b);

  // A wrong owner of the top list.
  EXPECT_EQ(back_links_consistent(s.top, s.a), 0);

  // A body that is not in memory is not looked at.
  s.w->back = nullptr;
  // With the body marked as on file, neither the check nor the repair enters it: the null link of
  // w passes unnoticed and stays null.
  set_segment_flags(s.seg_b, SEGMENT_BODY_ON_FILE);
  EXPECT_EQ(back_links_consistent(s.top, nullptr), 1);
  set_back_links(s.top, nullptr);
  EXPECT_EQ(s.w->back, nullptr);
  // Order matters: the body must count as loaded before the repair, or w would keep its null link.
  set_segment_flags(s.seg_b, SEGMENT_BODY_LOADED);
  set_back_links(s.top, nullptr);
  EXPECT_EQ(back_links_consistent(s.top, nullptr), 1);
}

// unlink_range returns the root of what remains, which may be another construct or null, so the
// caller has to take over the result.
TEST_F(ConstructTest, UnlinkRange) {
  Construct* a = statement("a");
  Construct* b = statement("b");
  Construct* c = statement("c");
  Construct* root = chain({a, b, c});

  // A middle element.
  root = unlink_range(root, b, b);
  EXPECT_EQ(root, a);
  // The neighbours are joined in both directions and the removed element loses both of its links.
  // It then belongs to the test.
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(c->back, a);
  EXPECT_EQ(b->back, nullptr);
  EXPECT_EQ(b->next, nullptr);
  free_tree(b);

  // The root element: its successor becomes the root, without back link.
  root = unlink_range(root, a, a);
  EXPECT_EQ(root, c);
  EXPECT_EQ(c->back, nullptr);
  free_tree(a);

  // The whole root list: null.
  Construct* d = statement("d");
  // Joins c, the current root, and d, so that the next call removes the complete list.
  root = chain({root, d});
  EXPECT_EQ(unlink_range(root, c, d), nullptr);
  EXPECT_EQ(d->next, nullptr);
  free_tree(c);

  EXPECT_EQ(unlink_range(root, nullptr, nullptr), root);
}

// Within a child list the owner's slot has to be updated, while the root of the tree stays the
// same.
TEST_F(ConstructTest, UnlinkRangeInAChildList) {
  SampleTree s;
  // The head of a then-branch: its successor takes its place.
  Construct* root = unlink_range(s.top, s.x, s.x);
  EXPECT_EQ(root, s.top);
  // y moves up into the then slot, so its back link changes from x to the if.
  EXPECT_EQ(get_child(s.iff, ROLE_THEN), s.y);
  EXPECT_EQ(s.y->back, s.iff);
  free_tree(s.x);
  // A last that does not follow first counts as first.
  Construct* v = statement("v");
  set_child(chain({s.y, v}), s.iff, ROLE_THEN);
  // The arguments are in the wrong order on purpose: y stands before v, so the end is never
  // reached from v, and v alone is removed.
  unlink_range(s.top, v, s.y);
  EXPECT_EQ(get_child(s.iff, ROLE_THEN), s.y);
  EXPECT_EQ(s.y->next, nullptr);
  free_tree(v);
  // The whole body of a segment.
  unlink_range(s.top, s.iff, s.seg_b);
  // Taking out the complete list leaves the slot null, not pointing at a removed construct.
  EXPECT_EQ(get_child(s.seg_a, ROLE_BODY), nullptr);
  EXPECT_EQ(s.iff->back, nullptr);
  free_tree(s.iff);
  EXPECT_EQ(back_links_consistent(s.top, nullptr), 1);
}

TEST_F(ConstructTest, RangeContainsConstruct) {
  SampleTree s;
  Construct* list = s.a;  // the top segment's body
  // The fields are the last element of the range (null for the end of the list), the construct
  // sought and the flags.
  ContainsQuery q{nullptr, s.t, 0};
  EXPECT_TRUE(range_contains_construct(list, &q));  // a title is searched always
  q = {nullptr, s.y, 0};
  EXPECT_FALSE(range_contains_construct(list, &q));  // bodies are not, by default
  q = {nullptr, s.y, CONTAINS_LOADED_BODIES};
  // The flag holds at any depth: y is one body down and w, checked next, two.
  EXPECT_TRUE(range_contains_construct(list, &q));
  q = {nullptr, s.w, CONTAINS_LOADED_BODIES};
  EXPECT_TRUE(range_contains_construct(list, &q));
  q = {nullptr, s.y, CONTAINS_FIRST_BODY};
  EXPECT_TRUE(range_contains_construct(list, &q));
  // The permission covers one body: that of seg_a, the first segment met. seg_b lies inside it, so
  // its body stays closed.
  q = {nullptr, s.w, CONTAINS_FIRST_BODY};  // seg_b's body is below the first segment met
  EXPECT_FALSE(range_contains_construct(list, &q));
  // The search uses up the flag in the query itself, so a query must be filled again before the
  // next call, as is done throughout this test.
  EXPECT_EQ(q.flags, 0);
  q = {nullptr, s.tb, CONTAINS_FIRST_BODY};  // seg_b's title lies in seg_a's body
  EXPECT_TRUE(range_contains_construct(list, &q));

  // The top list ends at the end element.
  q = {s.a, s.z, 0};
  EXPECT_FALSE(range_contains_construct(list, &q));
  q = {s.seg_a, s.z, 0};
  EXPECT_FALSE(range_contains_construct(list, &q));
  q = {s.seg_a, s.seg_a, 0};
  // The end element itself belongs to the range.
  EXPECT_TRUE(range_contains_construct(list, &q));
  q = {nullptr, s.z, 0};
  EXPECT_TRUE(range_contains_construct(list, &q));

  // Bodies that are not in memory are not searched.
  set_segment_flags(s.seg_a, SEGMENT_BODY_ON_FILE);
  q = {nullptr, s.y, CONTAINS_LOADED_BODIES};
  EXPECT_FALSE(range_contains_construct(list, &q));
  // Puts seg_a back to loaded, as its body is still linked.
  set_segment_flags(s.seg_a, SEGMENT_BODY_LOADED);

  // A missing list or a missing query means that nothing is found.
  EXPECT_FALSE(range_contains_construct(nullptr, &q));
  EXPECT_FALSE(range_contains_construct(list, nullptr));
}

// --- List helpers --------------------------------------------------------------------------

TEST_F(ConstructTest, ListHelpers) {
  SampleTree s;
  // a, seg_a and z make 3; what lies below seg_a is not counted.
  EXPECT_EQ(list_length(s.a), 3);
  EXPECT_EQ(list_length(nullptr), 0);
  EXPECT_TRUE(list_contains(s.z, s.a));
  EXPECT_TRUE(list_contains(s.z, s.z));
  // The search runs forward from the given element, and a stands before seg_a.
  EXPECT_FALSE(list_contains(s.a, s.seg_a));
  EXPECT_FALSE(list_contains(s.y, s.a));  // not below, only along the list
  EXPECT_FALSE(list_contains(nullptr, s.a));
  EXPECT_EQ(last_in_list(s.a), s.z);
  EXPECT_EQ(last_in_list(nullptr), nullptr);
  EXPECT_EQ(first_in_list(s.z), s.a);
  // Goes back only as long as the role is ROLE_NEXT: from y to x, where it stops because x is held
  // by the then slot.
  EXPECT_EQ(first_in_list(s.y), s.x);
  EXPECT_EQ(first_in_list(s.x), s.x);
  EXPECT_EQ(first_in_list(s.top), s.top);

  EXPECT_EQ(find_kind_in_range(s.a, s.z, KIND_SEGMENT), s.seg_a);
  // The end is included and nothing behind it is looked at, so a range of one statement holds no
  // segment.
  EXPECT_EQ(find_kind_in_range(s.a, s.a, KIND_SEGMENT), nullptr);
  EXPECT_EQ(find_kind_in_range(s.a, nullptr, KIND_IF), nullptr);
  EXPECT_EQ(find_in_range(s.a, nullptr, [](const Construct* e) { return e->kind == KIND_SEGMENT; }),
            s.seg_a);
  EXPECT_EQ(find_in_range(s.a, nullptr, nullptr), nullptr);
  // The kind shared by the range, or 0 when kinds are mixed, as with the segment between a and z,
  // or when the range is empty.
  EXPECT_EQ(common_kind(s.x, s.y), KIND_STATEMENT);
  EXPECT_EQ(common_kind(s.a, s.z), 0);
  EXPECT_EQ(common_kind(s.a, s.a), KIND_STATEMENT);
  EXPECT_EQ(common_kind(nullptr, nullptr), 0);
}

// --- Geometry ------------------------------------------------------------------------------

std::uint16_t device_for_test = 0;
// At namespace scope, so that the callbacks below can read both variables without capturing
// anything. The test changes them between measurements.
Construct* shown_for_test = nullptr;

TEST_F(ConstructTest, ExtentsFollowDeviceAndShownSegment) {
  SampleTree s;
  // Gives every device its own numbers, such as 10 + d for the width of t, so that a measurement
  // for the wrong device gives a wrong value.
  for (int d = 0; d < kLayoutDeviceCount; ++d) {
    s.t->layout[d].extent = Extent{static_cast<std::uint16_t>(10 + d), 5};
    s.t2->layout[d].extent = Extent{20, static_cast<std::uint16_t>(6 + d)};
    segment_info(s.seg_a)->geometry[d].title = Extent{static_cast<std::uint16_t>(100 + d), 50};
  }
  set_geometry_context({[] { return device_for_test; }, [] { return shown_for_test; }});
  device_for_test = 2;
  shown_for_test = nullptr;
  // Device 2 and no shown segment: the width comes from the construct's own layout box, 10 + 2 =
  // 12.
  EXPECT_EQ(get_construct_extent(s.t).w, 12);
  shown_for_test = s.seg_a;
  EXPECT_EQ(get_construct_extent(s.t).w, 102);  // the shown segment's title extent
  EXPECT_EQ(get_construct_extent(s.t).h, 50);
  // t2 is also in the title but not at its head, so it keeps its own height, 6 + 2 = 8.
  EXPECT_EQ(get_construct_extent(s.t2).h, 8);  // only the first element of the title
  EXPECT_EQ(get_construct_extent(nullptr).w, 0);
  // seg_a is still shown, so t counts with the title's height of 50 and t2 with its own 8.
  EXPECT_EQ(range_height(s.t, s.t2), 50u + 8u);
  // This form takes device and segment as arguments and ignores the callbacks: device 1 gives 10 +
  // 1, or 100 + 1 for the title of seg_a.
  EXPECT_EQ(get_construct_extent_for(s.t, 1, nullptr).w, 11);
  EXPECT_EQ(get_construct_extent_for(s.t, 1, s.seg_a).w, 101);
  // The layout has four boxes, 0 to 3, so device 4 has to give an empty extent and not read past
  // the end.
  EXPECT_EQ(get_construct_extent_for(s.t, 4, nullptr).w, 0);

  // The default SegmentInfo has its total extent for the current device reset.
  SegmentInfo* fallback = get_view_segment_info(nullptr);
  ASSERT_NE(fallback, nullptr);
  // Leaves a size in the shared default record for device 2, the current one; the next request
  // must hand the record out with it cleared.
  fallback->geometry[2].total = Extent{9, 9};
  EXPECT_EQ(get_view_segment_info(nullptr)->geometry[2].total.w, 0);
  EXPECT_EQ(get_view_segment_info(s.seg_a), segment_info(s.seg_a));

  set_geometry_context({nullptr, nullptr});
  // Without callbacks, device 0 is assumed: 10 + 0.
  EXPECT_EQ(get_construct_extent(s.t).w, 10);  // device 0, nothing shown
}

TEST_F(ConstructTest, PairsAndRects) {
  Extent e{};
  // The low 16 bits are the width and the high 16 bits the height: 0x00050003 gives 3 and 5. The
  // result is the destination pointer itself.
  EXPECT_EQ(store_pair(0x00050003u, &e), &e);
  EXPECT_EQ(e.w, 3);
  EXPECT_EQ(e.h, 5);
  Rect a{1, 2, 3, 4};
  Rect b{1, 2, 3, 4};
  EXPECT_TRUE(rects_equal(&a, &b));
  clear_rect(&b);
  EXPECT_FALSE(rects_equal(&a, &b));
  EXPECT_EQ(b.left + b.top + b.right + b.bottom, 0);
}

// --- Predicates ----------------------------------------------------------------------------

TEST_F(ConstructTest, KindPredicates) {
  Construct c{};
  // Covers kind 0 and one number past the last kind, which must belong to no group. Only the kind
  // is set, so these predicates must not need a payload.
  for (std::uint16_t kind = 0; kind <= kLastConstructKind + 1; ++kind) {
    SCOPED_TRACE(kind);
    c.kind = kind;
    EXPECT_EQ(is_text_leaf(&c), in(kind, {2, 12, 15, 28, 69, 70, 71}));
    EXPECT_EQ(is_multi_branch_kind(&c), in(kind, {7, 16, 29, 45, 46, 49, 58, 60, 61}));
    EXPECT_EQ(is_branch(&c), in(kind, {8, 17, 30, 31, 59, 64}));
    EXPECT_EQ(has_header_text(&c), in(kind, {3, 4, 5, 7, 8, 13, 16, 17, 52, 53, 55, 56, 57, 58,
                                             60, 61, 72, 73, 74, 75}));
    // This kind is left out because its answer depends on the subkind; TextsByKind checks it.
    if (kind != KIND_LUM_COND) {
      EXPECT_EQ(has_composed_text(&c), in(kind, {2, 27, 33, 69, 70, 71}));
    }
  }
  EXPECT_FALSE(is_text_leaf(nullptr));
  EXPECT_FALSE(is_branch(nullptr));
  EXPECT_FALSE(is_multi_branch_kind(nullptr));
  // Runs one past the last role, so a number that is no role must not count as a text role either.
  for (std::uint16_t role = 0; role <= kLastChildRole + 1; ++role)
    EXPECT_EQ(is_text_role(role), in(role, {8, 9, 10, 11, 13, 17, 18})) << role;
}

TEST_F(ConstructTest, SegmentPredicates) {
  SampleTree s;
  EXPECT_TRUE(is_this_segment(s.seg_a, s.seg_a));
  EXPECT_FALSE(is_this_segment(s.seg_b, s.seg_a));
  // Being the same construct is not enough; it must also be a segment.
  EXPECT_FALSE(is_this_segment(s.a, s.a));
  EXPECT_TRUE(is_segment_title(s.t));
  // Only the head of the title list counts as the title, the same rule as for the extents above.
  EXPECT_FALSE(is_segment_title(s.t2));
  EXPECT_FALSE(is_segment_title(s.iff));  // the body, not the title
  EXPECT_FALSE(is_segment_title(s.x));

  EXPECT_FALSE(segment_has_body(nullptr));
  // A construct that is no segment counts as having a body; only null and an empty segment do not.
  EXPECT_TRUE(segment_has_body(s.a));
  EXPECT_TRUE(segment_has_body(s.seg_a));
  TreeGuard empty(segment(1, placeholder(KIND_SEGMENT, ROLE_HEADER), nullptr));
  EXPECT_FALSE(segment_has_body(empty.root));
  EXPECT_FALSE(segment_has_content(empty.root));
  // The body pointer is still null here. The flag alone must be enough, as a body on file has
  // content that is not loaded.
  set_segment_flags(empty.root, SEGMENT_BODY_ON_FILE);
  EXPECT_TRUE(segment_has_body(empty.root));
  EXPECT_TRUE(segment_has_content(empty.root));

  TreeGuard placeholders(segment(1, placeholder(KIND_SEGMENT, ROLE_HEADER),
                                 placeholder(KIND_SEGMENT, ROLE_CONDITION)));
  // A placeholder fills the body list, so there is a body, but it does not count as content.
  EXPECT_TRUE(segment_has_body(placeholders.root));
  EXPECT_FALSE(segment_has_content(placeholders.root));
  TreeGuard titled(segment(1, statement("title"), nullptr));
  // A real title is content even without a body.
  EXPECT_TRUE(segment_has_content(titled.root));
  EXPECT_FALSE(segment_has_content(nullptr));
  EXPECT_TRUE(segment_has_content(s.a));
}

TEST_F(ConstructTest, ConditionParts) {
  SampleTree s;
  // c and x are both statements; what sets them apart is the role, condition against then branch.
  EXPECT_TRUE(is_condition_part(s.c));
  EXPECT_FALSE(is_condition_part(s.x));
  EXPECT_FALSE(is_condition_part(s.top));
  EXPECT_FALSE(is_condition_part(nullptr));

  TreeGuard parts(chain({make(KIND_AND), make(KIND_OR), make(KIND_NOT), statement("s"),
                         make(KIND_XOR), placeholder(KIND_IF, ROLE_CONDITION),
                         placeholder(KIND_IF, ROLE_THEN), make(KIND_BREAK)}));
  // The three operators, the statement, the xor and the condition placeholder make 6. The
  // placeholder for a then branch and the break are left out.
  EXPECT_EQ(count_condition_parts(parts.root, nullptr), 6);
  // The end is included: the and plus the or.
  EXPECT_EQ(count_condition_parts(parts.root, parts.root->next), 2);
  EXPECT_EQ(count_condition_parts(nullptr, nullptr), 0);
}

TEST_F(ConstructTest, PushDownAndEnclose) {
  Construct* h1 = statement("h");
  Construct* b1 = statement("b1");
  Construct* b2 = statement("b2");
  Construct* pub = make(KIND_PUBLIC);
  Construct* ext = make(KIND_EXTERNAL_CALL);
  Construct* trailing_ph = placeholder(KIND_CLASS, ROLE_TRAILING_DECLARATIONS);
  // One class provides the places to test: a text role (header), a body with mixed kinds and a
  // trailing placeholder.
  TreeGuard cls(make(KIND_CLASS, {h1, chain({b1, b2, pub, ext}), trailing_ph}));
  EXPECT_TRUE(can_push_down_range(b1, b2));
  EXPECT_TRUE(can_enclose_range(b1, b2));
  // The range runs from b1 to pub, so a single unsuitable element refuses the whole range.
  EXPECT_FALSE(can_push_down_range(b1, pub));  // access labels are not pushed down
  EXPECT_TRUE(can_enclose_range(b1, pub));
  EXPECT_TRUE(can_push_down_range(ext, ext));   // 43 outside a text role
  EXPECT_FALSE(can_push_down_range(h1, h1));    // a statement at a text role (header)
  EXPECT_FALSE(can_enclose_range(h1, h1));
  EXPECT_FALSE(can_push_down_range(trailing_ph, trailing_ph));  // not a condition placeholder
  EXPECT_FALSE(can_enclose_range(trailing_ph, trailing_ph));
  EXPECT_FALSE(can_push_down_range(nullptr, nullptr));
  EXPECT_FALSE(can_enclose_range(nullptr, nullptr));

  Construct* cond_ph = placeholder(KIND_WHILE, ROLE_CONDITION);
  TreeGuard loop(make(KIND_WHILE, {cond_ph, make(KIND_BREAK)}));
  // A condition placeholder is the exception to the refusal of placeholders seen above.
  EXPECT_TRUE(can_push_down_range(cond_ph, cond_ph));
  EXPECT_TRUE(can_enclose_range(cond_ph, cond_ph));

  TreeGuard sw(make(KIND_SWITCH, {nullptr, chain({make(KIND_CASE), make(KIND_DEFAULT)})}));
  Construct* cs = get_child(sw.root, ROLE_BRANCHES);
  // A null end means up to the end of the list, so case and default are both in the range;
  // branches can be neither pushed down nor enclosed.
  EXPECT_FALSE(can_push_down_range(cs, nullptr));
  EXPECT_FALSE(can_enclose_range(cs, nullptr));

  for (std::uint16_t kind : {KIND_VARIANT, KIND_WHEN_EXIT, KIND_PRIVATE, KIND_PROTECTED}) {
    TreeGuard one(make(kind));
    EXPECT_FALSE(can_push_down_range(one.root, one.root)) << kind;
    // None of these can be pushed down, but three of the four may still be enclosed; the variant
    // may not.
    EXPECT_EQ(can_enclose_range(one.root, one.root), kind != KIND_VARIANT) << kind;
  }
  // At a text role, enclose also refuses kinds 2 and 28.
  Construct* vrk = make(KIND_VRK_COMMAND);
  Construct* free_format = make(KIND_FREE_FORMAT);
  TreeGuard ret(make(KIND_RETURN, {chain({vrk, free_format})}));
  EXPECT_FALSE(can_enclose_range(vrk, vrk));
  EXPECT_FALSE(can_enclose_range(free_format, free_format));
  // Pushing down is less strict at this place: the same two kinds that may not be enclosed here
  // are accepted.
  EXPECT_TRUE(can_push_down_range(vrk, free_format));
}

TEST_F(ConstructTest, InsertAtPlaceholder) {
  Construct* body_ph = placeholder(KIND_WHILE, ROLE_BODY);
  Construct* cond_ph = placeholder(KIND_WHILE, ROLE_CONDITION);
  Construct* later = statement("later");
  // The condition list is the placeholder followed by `later`, which serves as a source standing
  // behind the target in the same list.
  TreeGuard loop(make(KIND_WHILE, {chain({cond_ph, later}), body_ph}));
  // These lists are used in several checks, as the function only answers and moves nothing.
  TreeGuard stmts(chain({statement("s1"), statement("s2")}));
  TreeGuard phs(chain({placeholder(KIND_IF, ROLE_CONDITION), placeholder(KIND_IF, ROLE_CONDITION)}));

  // Not a condition placeholder: anything may go there, even for Duplicate.
  EXPECT_TRUE(can_insert_at_placeholder(phs.root, nullptr, body_ph, kDuplicateCommand));
  EXPECT_TRUE(can_insert_at_placeholder(stmts.root, nullptr, body_ph, 0));

  EXPECT_TRUE(can_insert_at_placeholder(stmts.root, nullptr, cond_ph, 0));
  EXPECT_FALSE(can_insert_at_placeholder(phs.root, nullptr, cond_ph, 0));  // placeholders only
  EXPECT_FALSE(can_insert_at_placeholder(stmts.root, nullptr, cond_ph, kDuplicateCommand));
  EXPECT_FALSE(can_insert_at_placeholder(later, later, cond_ph, 0));  // behind it in its list
  // The range includes the target placeholder itself, which therefore cannot be the place to
  // insert at.
  EXPECT_FALSE(can_insert_at_placeholder(cond_ph, later, cond_ph, 0));
  EXPECT_FALSE(can_insert_at_placeholder(stmts.root, nullptr, nullptr, 0));
}

TEST_F(ConstructTest, AllTextsEmpty) {
  // Without an array the answer is a plain 1, whatever the count says.
  EXPECT_EQ(all_texts_empty(nullptr, 5), 1);
  const char* empty[] = {"", nullptr, ""};
  // If all the texts are empty or null, the result is their number, here 3.
  EXPECT_EQ(all_texts_empty(empty, 3), 3);
  const char* some[] = {"", "x"};
  EXPECT_EQ(all_texts_empty(some, 2), 0);
  // Looks at the first entry only, so the "x" behind it does not matter.
  EXPECT_EQ(all_texts_empty(some, 1), 1);
  // A count of 0 gives 0, the same value as for a text that is not empty, so a caller cannot tell
  // the two apart.
  EXPECT_EQ(all_texts_empty(some, 0), 0);
}

TEST_F(ConstructTest, EditionHooksAnswerZero) {
  TreeGuard st(statement("s"));
  // These hooks must answer 0 even for arguments that look suitable, such as the condition of an
  // if.
  EXPECT_EQ(insert_menu_edition_hook(), 0);
  EXPECT_EQ(is_single_line_role(KIND_IF, ROLE_CONDITION), 0);
  EXPECT_EQ(is_special_dialog_kind_a(st.root), 0);
  EXPECT_EQ(is_special_dialog_kind_b(st.root), 0);
  EXPECT_EQ(is_choice_list_kind_a(st.root), 0);
  EXPECT_EQ(is_choice_list_kind_b(st.root), 0);
  EXPECT_EQ(is_fixed_construct(st.root, ROLE_BODY), 0);
}

// --- Texts ---------------------------------------------------------------------------------

TEST_F(ConstructTest, TextsByKind) {
  TreeGuard st(statement("x = 1;"));
  EXPECT_STREQ(get_construct_text(st.root), "x = 1;");

  TreeGuard ff(make(KIND_FREE_FORMAT));
  // The text is copied into a pool block first, as the construct keeps the pointer it is given.
  set_construct_text(ff.root, pool_strdup("free"));
  EXPECT_STREQ(get_construct_text(ff.root), "free");

  TreeGuard iff(make_with_header_text(KIND_IF, "header", {}));
  EXPECT_STREQ(get_header_text(iff.root), "header");
  // An if has no text of its own kind, so get_construct_text gives its header text.
  EXPECT_STREQ(get_construct_text(iff.root), "header");

  // Kinds without a text take nothing.
  TreeGuard loop(make(KIND_FOR));
  // An array on the stack, not a pool block. The loop must refuse it, so the pointer does not get
  // into a tree that is freed.
  char not_taken[] = "not taken";
  set_construct_text(loop.root, not_taken);
  set_header_text(loop.root, not_taken);
  EXPECT_EQ(get_construct_text(loop.root), nullptr);
  EXPECT_EQ(get_header_text(loop.root), nullptr);
  EXPECT_EQ(get_construct_text(nullptr), nullptr);
  set_construct_text(nullptr, not_taken);

  // Kind 12 has a text only for subkind 7.
  Construct cond{};
  cond.kind = KIND_LUM_COND;
  // The subkind has to be set before the text, as the setter goes by it.
  set_lum_cond_subkind(&cond, 7);
  set_construct_text(&cond, not_taken);
  EXPECT_EQ(get_construct_text(&cond), not_taken);
  EXPECT_FALSE(has_composed_text(&cond));
  set_lum_cond_subkind(&cond, 1);
  // The pointer is still in the payload, but with subkind 1 the text counts as composed and is no
  // longer handed out.
  EXPECT_EQ(get_construct_text(&cond), nullptr);
  EXPECT_TRUE(has_composed_text(&cond));
}

TEST_F(ConstructTest, ComposedTextsComeFromTheEditionHook) {
  TreeGuard st(statement("plain"));
  // For a plain kind, acquire lends the stored pointer itself instead of a copy, so the release
  // that follows must not free it.
  EXPECT_EQ(acquire_construct_text(st.root, 0), get_construct_text(st.root));
  release_construct_text(st.root, get_construct_text(st.root));  // not freed
  // A class of -1 means that the address is no live pool block; any other value shows that the
  // text is still allocated.
  EXPECT_NE(pool_slot_class(get_construct_text(st.root)), -1);

  TreeGuard call(make(KIND_PROGRAM_CALL));
  EXPECT_EQ(acquire_construct_text(call.root, 0), nullptr);  // null in this edition
  char* composed = pool_strdup("composed");
  // For a kind with composed text, release frees what it is given, unlike for the statement above.
  release_construct_text(call.root, composed);
  EXPECT_EQ(pool_slot_class(composed), -1);  // freed
  // Null must be accepted, since acquire can return it.
  release_construct_text(call.root, nullptr);
}

TEST_F(ConstructTest, SwapsForUndo) {
  TreeGuard st(statement("old"));
  char* old_text = get_construct_text(st.root);
  TextSwap ts{};
  // The swap stores the new text and records the construct and the old pointer, which is what an
  // undo needs to put it back. It does not free the old text.
  swap_construct_text(pool_strdup("new"), st.root, &ts);
  EXPECT_EQ(ts.construct, st.root);
  EXPECT_EQ(ts.previous, old_text);
  EXPECT_STREQ(get_construct_text(st.root), "new");
  // The construct no longer refers to the old text, so it is the test's to free.
  free_block(old_text);

  VariableRecord first{}, second{};
  Construct var{};
  var.kind = KIND_VARIABLE;
  set_variable_record(&var, &first);
  PayloadSwap ps{};
  // The same exchange for a side record: the construct ends up with `second` and the record of the
  // swap with `first`.
  swap_construct_payload(&second, &var, &ps);
  EXPECT_EQ(ps.construct, &var);
  EXPECT_EQ(ps.previous, &first);
  EXPECT_EQ(variable_record(&var), &second);

  LumProcOptions options{};
  Construct proc{};
  proc.kind = KIND_LUM_PROC;
  // `ps` still holds the values of the previous swap, so a null here shows that it was written
  // anew; the construct had no options before.
  swap_construct_payload(&options, &proc, &ps);
  EXPECT_EQ(ps.previous, nullptr);
  EXPECT_EQ(lum_proc_options(&proc), &options);

  // A statement has no side record, so nothing is exchanged. The swap still names the construct,
  // and the text in the shared payload must survive.
  swap_construct_payload(&second, st.root, &ps);
  EXPECT_EQ(ps.construct, st.root);
  EXPECT_EQ(ps.previous, nullptr);
  EXPECT_STREQ(get_construct_text(st.root), "new");
}

TEST_F(ConstructTest, JoinRangeTexts) {
  TreeGuard list(chain({statement("a"), statement("b\r\n"), statement("c"), statement(nullptr),
                        make(KIND_BREAK), statement("d")}));
  // Filled with 'x', so a missing terminator would show up as extra characters.
  std::vector<char> buffer(30000, 'x');
  EXPECT_EQ(join_range_texts(buffer.data(), list.root, nullptr), buffer.data());
  // A line end is put between texts, except after "b", which brings its own. The statement without
  // text and the break add neither text nor an empty line.
  EXPECT_STREQ(buffer.data(), "a\r\nb\r\nc\r\nd");
  join_range_texts(buffer.data(), list.root, list.root->next);
  // The closing line end is the one stored in the second text; none is added behind the last
  // element, as "a" alone shows below.
  EXPECT_STREQ(buffer.data(), "a\r\nb\r\n");
  join_range_texts(buffer.data(), list.root, list.root);
  EXPECT_STREQ(buffer.data(), "a");
  join_range_texts(buffer.data(), nullptr, nullptr);
  // An empty range must still write the terminator, or the previous result would remain.
  EXPECT_STREQ(buffer.data(), "");

  // Cut at 30000 bytes with an ellipsis.
  std::string long_text(20000, 'y');
  TreeGuard two(chain({statement(long_text.c_str()), statement(long_text.c_str())}));
  // The two texts and the line end between them come to 40002 characters. The result has 29999
  // plus the terminator, which fills the buffer exactly, and the ellipsis is counted in.
  join_range_texts(buffer.data(), two.root, nullptr);
  std::size_t n = std::strlen(buffer.data());
  EXPECT_EQ(n, 29999u);
  EXPECT_STREQ(buffer.data() + n - 3, "...");
}

TEST_F(ConstructTest, CompareIdentifiers) {
  // Leading blanks and tabs are skipped and the comparison ends at the first character that is not
  // part of the name, so both sides come down to "foo".
  EXPECT_EQ(compare_identifiers("  foo(int x)", "foo;"), 0);
  EXPECT_EQ(compare_identifiers("\tfoo bar", "foo"), 0);
  EXPECT_EQ(compare_identifiers("foo.bar", "foo,x"), 0);
  EXPECT_EQ(compare_identifiers("foo\r\nnext", "foo)"), 0);
  // A name that is only the beginning of the other is different, whichever side it stands on.
  EXPECT_NE(compare_identifiers("foo", "foobar"), 0);
  EXPECT_NE(compare_identifiers("foobar", "foo"), 0);
  EXPECT_NE(compare_identifiers("Foo", "foo"), 0);
  EXPECT_NE(compare_identifiers(nullptr, "foo"), 0);
  EXPECT_NE(compare_identifiers("foo", nullptr), 0);
  // Two empty names do not count as equal, so that nothing matches by having no name; "(" against
  // "(" is the same case, as the name ends before it starts.
  EXPECT_NE(compare_identifiers("", ""), 0);
  EXPECT_NE(compare_identifiers("(", "("), 0);
}

// --- Segment names -------------------------------------------------------------------------

TEST_F(ConstructTest, SegmentNumbers) {
  SampleTree s;
  char buffer[kSegmentNameSize];
  // The numbers are joined from the outside in: seg_a is 1 and seg_b is 3. The top segment adds
  // nothing, although it carries the number 1.
  EXPECT_STREQ(format_segment_number(buffer, s.seg_b), "1.3");
  EXPECT_STREQ(format_segment_number(buffer, s.seg_a), "1");
  EXPECT_STREQ(format_segment_number(buffer, s.top), "");
  EXPECT_STREQ(format_segment_number(buffer, s.a), "");

  // Returns 1 when the stored text had to change and 0 when it was up to date, as the repeated
  // call shows.
  EXPECT_EQ(update_segment_number_text(s.seg_b), 1);
  EXPECT_STREQ(segment_info(s.seg_b)->number_text, "1.3");
  EXPECT_EQ(update_segment_number_text(s.seg_b), 0);
  // Changing the number does not touch the stored text; only the next update brings it to "1.4".
  set_segment_number(s.seg_b, 4);
  EXPECT_EQ(update_segment_number_text(s.seg_b), 1);
  EXPECT_STREQ(segment_info(s.seg_b)->number_text, "1.4");
  EXPECT_EQ(update_segment_number_text(s.a), 0);
  EXPECT_EQ(update_segment_number_text(nullptr), 0);

  // The number is added behind what the buffer holds, so the buffer must contain a terminated
  // string beforehand.
  std::strcpy(buffer, "at ");
  EXPECT_STREQ(append_segment_number(buffer, s.seg_a), "at 1");  // computed when missing
  // The computed number is also kept in the segment, not only written to the buffer.
  EXPECT_STREQ(segment_info(s.seg_a)->number_text, "1");
}

TEST_F(ConstructTest, SegmentNamesAreMadeOfTheirTexts) {
  SampleTree s;
  char buffer[kSegmentNameSize];
  // Compares with the entries of the text table instead of fixed words, so the test holds whatever
  // these entries contain. For the top segment, long and short form are the same.
  EXPECT_EQ(std::string(get_segment_name(buffer, true, s.top)), text(26));
  EXPECT_EQ(std::string(get_segment_name(buffer, false, s.top)), text(26));
  EXPECT_EQ(std::string(get_segment_name(buffer, true, s.seg_b)), text(25) + "1.3");
  // The short form is a section sign and the number. The literal is split because a hex escape
  // would take in the digit that follows it.
  EXPECT_STREQ(get_segment_name(buffer, false, s.seg_b), "\xA7" "1.3");
  EXPECT_STREQ(get_segment_label(buffer, false, s.seg_a), "\xA7" "1");
  // The buffer still holds the previous name, so it has to be emptied for a construct that is no
  // segment, and for null.
  EXPECT_STREQ(get_segment_name(buffer, true, s.a), "");
  EXPECT_STREQ(get_segment_name(buffer, true, nullptr), "");
}

TEST_F(ConstructTest, SegmentNamesInLongForm) {
  // The expected words below depend on both entries, so the test is skipped, not failed, while one
  // of them is empty.
  if (text(25).empty() || text(26).empty())
    GTEST_SKIP() << "strings 25 \"Segment \" and 26 \"Top\" are not in the text table yet";
  SampleTree s;
  char buffer[kSegmentNameSize];
  EXPECT_STREQ(get_segment_name(buffer, true, s.top), "Top");
  EXPECT_STREQ(get_segment_name(buffer, false, s.top), "Top");
  EXPECT_STREQ(get_segment_name(buffer, true, s.seg_b), "Segment 1.3");
  EXPECT_STREQ(get_segment_label(buffer, true, s.seg_a), "Segment 1");
}

TEST_F(ConstructTest, DeepSegmentNumbersStopAt254Characters) {
  // 60 nested segments numbered 1234: each level adds ".1234".
  Construct* inner = segment(1234, nullptr, nullptr);
  // Keeps the innermost segment, since `inner` moves outward with each turn of the loop.
  Construct* deepest = inner;
  for (int i = 0; i < 60; ++i) inner = segment(1234, nullptr, inner);
  // The outermost segment adds no number. That leaves 61 numbered levels, or 61 * 4 digits and 60
  // dots: 304 characters, more than the limit allows.
  TreeGuard tree(segment(1, nullptr, inner));
  char buffer[kSegmentNameSize];
  format_segment_number(buffer, deepest);
  std::size_t n = std::strlen(buffer);
  // 51 levels take 51 * 4 + 50 = 254 characters, so the bounds demand that the space is used as
  // far as whole levels fit.
  EXPECT_GT(n, 250u);
  EXPECT_LE(n, 255u);
  // The text must end with a complete number, not in the middle of one.
  EXPECT_EQ(std::string(buffer).substr(n - 5), ".1234");
}

}  // namespace
}  // namespace zent

namespace zent {
namespace {

using namespace zent::tree;

// --- The test fixtures themselves ----------------------------------------------------------

TEST(TreeSupport, DescribesPlaceholdersHeaderTextsAndEmptyLists) {
  // These tests have no fixture, so the balance is a local variable. It is declared before the
  // tree and therefore destroyed after it.
  PoolBalance balance;
  TreeGuard tree(chain({make_with_header_text(KIND_WHILE, "w",
                                              {placeholder(KIND_WHILE, ROLE_CONDITION), nullptr}),
                        make(KIND_BREAK), statement(nullptr)}));
  // The forms to tell apart: an empty list is shown as [], a kind without slots has no braces, and
  // a statement without text has no quotes.
  EXPECT_EQ(describe(tree.root),
            "WHILE\"w\"{CONDITION:[PLACEHOLDER(WHILE, CONDITION)] BODY:[]}, BREAK, STATEMENT");
  EXPECT_EQ(back_links_consistent(tree.root, nullptr), 1);
  EXPECT_EQ(describe(nullptr), "");
}

TEST(TreeSupport, BuildersGiveNullAndFreeTheirListsWhenMemoryRunsOut) {
  PoolBalance balance;
  // Built while memory can still be had, so that make fails after it has been given a list. The
  // builder owns the list even then.
  Construct* list = chain({statement("a"), statement("b")});
  set_out_of_memory();
  EXPECT_EQ(make(KIND_IF, {list, nullptr, nullptr}), nullptr);  // list is freed
  EXPECT_EQ(statement("c"), nullptr);
  EXPECT_EQ(segment(1, nullptr, nullptr), nullptr);
  // The simulated shortage lasts until it is cleared, and would otherwise make the allocations of
  // the following tests fail.
  clear_out_of_memory();
}

TEST(TreeSupport, ExtraListsAreFreed) {
  PoolBalance balance;
  // A return has a single slot, its header. The second list has no place, so make has to free it,
  // and the description shows only "x".
  TreeGuard tree(make(KIND_RETURN, {statement("x"), statement("extra")}));
  EXPECT_EQ(describe(tree.root), "RETURN{HEADER:[STATEMENT\"x\"]}");
}

}  // namespace
}  // namespace zent
