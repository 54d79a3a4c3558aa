// Test fixtures: a small builder of construct trees, a printer that shows a tree as one line
// of text, a guard that frees a tree, and a check that a test left no pool memory behind.
//
// Trees are built bottom-up, children first, with the allocator the program uses
// (`alloc_construct`, `pool_strdup`, core/platform/helpers.h), so that they can be handed to any code of
// the program. Every builder sets the back links of what it links, so a tree built only with
// these functions passes `back_links_consistent`. A builder returns null when memory ran out.
//
//   using namespace zent::tree;
//   PoolBalance balance;
//   TreeGuard tree(segment(1, chain({statement("title")}),
//                          chain({statement("a"),
//                                 make(KIND_IF, {chain({statement("c")}), nullptr, nullptr})})));
//   EXPECT_EQ(describe(tree.root),
//             "SEGMENT#1{HEADER:[STATEMENT\"title\"] BODY:[STATEMENT\"a\", "
//             "IF{CONDITION:[STATEMENT\"c\"] THEN:[] ELSE:[]}]}");
//
// `free_tree` stands in for `free_construct_list` (core/model/copy_free.h) in tests: it frees child lists,
// texts, and a segment's SegmentInfo with its number text and its body when in memory; it
// does not free side records (the builders make none).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/model/construct.h"

namespace zent {
namespace tree {

// A construct of `kind` with nothing in it. A segment (14) gets a zeroed SegmentInfo and
// SEGMENT_BODY_LOADED, so that its body slot can be set.
Construct* make(std::uint16_t kind);

// A construct of `kind` whose child lists, given in slot order (`kind_child_roles`), are the
// lists passed (null = empty list); more lists than the kind has are freed and ignored.
Construct* make(std::uint16_t kind, std::initializer_list<Construct*> lists);

// A construct of a header-text kind (3, 4, 13 ...) with its header text and lists.
Construct* make_with_header_text(std::uint16_t kind, const char* header_text,
                                 std::initializer_list<Construct*> lists);

// A statement (15) with a copy of the text (null: no text).
Construct* statement(const char* text);

// A placeholder recording the owner kind and the role of the list it stands in.
Construct* placeholder(std::uint16_t owner_kind, std::uint16_t role);

// Links the elements into one list in the order given (null entries are skipped): next
// fields and back links to the predecessor; the first keeps its back link. Returns the first.
Construct* chain(std::initializer_list<Construct*> elements);

// A segment with its number, title and body, flags and segment id.
Construct* segment(std::uint16_t number, Construct* title, Construct* body,
                   std::uint8_t flags = SEGMENT_BODY_LOADED, std::uint32_t id = 0);

// Replaces the list at `role` of the owner by `list`, freeing what was there with
// free_construct_list (for owners the factory made with their default children). Returns
// the owner.
Construct* with(Construct* owner, std::uint16_t role, Construct* list);
// The same with a new statement of the text as the list.
Construct* with_text(Construct* owner, std::uint16_t role, const char* text);

// Frees the list and everything below it (see above). Null is fine.
void free_tree(Construct* list);

// One line of text for a list: elements separated by ", ", each its kind name without
// "KIND_", then `"text"` when it has a text, `#n` for a segment's number, `(owner kind, role)`
// for a placeholder, then `{ROLE:[...] ...}` with its lists in slot order (role names without
// "ROLE_"); a segment's body that is not in memory shows as `BODY:<on file>`.
std::string describe(const Construct* list);

// Owns a tree for the length of a test and frees it at the end.
struct TreeGuard {
  explicit TreeGuard(Construct* tree = nullptr) : root(tree) {}
  ~TreeGuard() { free_tree(root); }
  TreeGuard(const TreeGuard&) = delete;
  TreeGuard& operator=(const TreeGuard&) = delete;
  Construct* root;
};

// Owns a list for the length of a test and frees it with the program's own
// free_construct_list, side records included (for lists the program itself built).
struct Owned {
  explicit Owned(Construct* list = nullptr) : root(list) {}
  ~Owned();
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Construct* root;
};

// Checks at the end of its scope that the pool holds as many chunks and global blocks as
// when it was made: a test that frees all it allocated leaves the pool as it found it. Make
// it before the trees it watches (as the first member of a fixture, or the first local).
class PoolBalance {
 public:
  PoolBalance();
  ~PoolBalance();
  PoolBalance(const PoolBalance&) = delete;
  PoolBalance& operator=(const PoolBalance&) = delete;

 private:
  int live_allocations_before_;
};

}  // namespace tree
}  // namespace zent
