// Random edit sequences on random trees: after every insert, copy, move, delete, enclose,
// push down and pull up the tree is sound, Undo gives back exactly the tree before the
// command and Redo exactly the tree after it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "editor/drop_rules.h"
#include "editor/range_edit.h"
#include "editor/tests/edit_tree_support.h"
#include "editor/undo.h"

namespace zent {
namespace {

using test::EditWorld;

// EDIT_KIND_COUNT must stay last: it bounds the random choice of a kind and sizes the array of
// counters.
enum EditKind { EDIT_INSERT, EDIT_COPY, EDIT_MOVE, EDIT_DELETE, EDIT_ENCLOSE, EDIT_PUSH_DOWN,
                EDIT_PULL_UP, EDIT_KIND_COUNT };

// A command that makes the enclosing construct, paired with the child list of it that receives the
// enclosed range.
struct EncloseChoice {
  std::uint16_t insert;
  std::uint16_t role;
};
// run_one draws an index from 0 to 9 for these ten entries, so that bound must change together
// with the table.
const EncloseChoice kEncloses[] = {{3100, ROLE_THEN},     {3100, ROLE_ELSE},     {3200, ROLE_BODY},
                                   {3720, ROLE_BODY},     {3710, ROLE_BODY},     {4400, ROLE_BRANCHES},
                                   {4400, ROLE_OTHERWISE}, {3650, ROLE_BODY},    {3740, ROLE_BODY},
                                   {4710, ROLE_BODY}};

// Pull up of one segment with the range operations the command uses: its body (when it has
// one that does not begin with a placeholder) moved out behind it, then the segment deleted.
bool pull_up(EditWorld& world, Construct* segment) {
  // The move and the deletion share one command group, so a single undo has to reverse both.
  if (!world.begin(2690)) return false;
  Construct* body = segment_body(segment);
  bool ok = true;
  if (body && body->kind != KIND_PLACEHOLDER) {
    move_source_range = range_place(body, last_in_list(body));
    // The first two fields are the range being moved; the anchor is the segment itself, and
    // ROLE_NEXT puts the range behind it as siblings.
    insert_target_range = {body, last_in_list(body), segment, ROLE_NEXT};
    ok = complete_move(world.view) != 0;
  }
  // The segment is deleted only after its body has left it; after a failed move the deletion is
  // skipped and the group is aborted.
  if (ok) ok = delete_range(world.view, segment, segment) != 0;
  if (ok)
    end_command_group(nullptr, world.view);
  else
    abort_command_group(nullptr, world.view, current_undo_group);
  return ok;
}

class EditPropertyTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world.state.ok()); }

  // A construct of the tree other than the top segment, or null.
  Construct* pick(std::mt19937& rng) {
    // The list is in pre-order with the top segment at index 0, so drawing from 1 leaves it out.
    // With fewer than two constructs that range would be empty, hence the early return.
    std::vector<Construct*> all = test::all_constructs(world.top());
    if (all.size() < 2) return nullptr;
    return all[std::uniform_int_distribution<std::size_t>(1, all.size() - 1)(rng)];
  }
  // A place next to a random construct as the pointer picks it.
  bool pick_place(std::mt19937& rng, const ConstructRange& pending, std::uint16_t command,
                  Construct** anchor, std::uint16_t* role) {
    Construct* near = pick(rng);
    if (!near) return false;
    // Half of the tries ask for the place after the construct, the other half for the one before
    // it. A null anchor from target_for_element means that the pending range may not go there.
    bool after = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
    *anchor = target_for_element(world.top(), near, &pending, role, after, command);
    return *anchor != nullptr;
  }

  // One random command; true when it changed the tree.
  bool run_one(std::mt19937& rng, EditKind kind) {
    Construct* first = pick(rng);
    if (!first) return false;
    // The count includes the first construct, so 1 gives a range of one; near the end of a list
    // the range is simply shorter.
    Construct* last = test::nth_sibling(first, std::uniform_int_distribution<int>(1, 3)(rng));
    // Copy, move and delete turn down a range that starts with such a placeholder, before any
    // command group is opened.
    bool placeholder_outside_condition =
        first->kind == KIND_PLACEHOLDER && placeholder_role(first) != ROLE_CONDITION;
    Construct* anchor = nullptr;
    std::uint16_t role = 0;
    switch (kind) {
      case EDIT_INSERT: {
        // Depth 1 allows one compound construct whose bodies hold only leaves.
        Construct* made = test::make_random_construct(rng, 1);
        if (!made) return false;
        ConstructRange pending{made, made, nullptr, 0};
        if (!pick_place(rng, pending, 3000, &anchor, &role)) {
          // Until drop is called the new construct belongs to this function, so it must be freed
          // when no place is found. The last argument of drop, true, hands the ownership over.
          free_construct_list(nullptr, made);
          return false;
        }
        return world.drop(3000, made, made, anchor, role, true);
      }
      case EDIT_COPY: {
        if (placeholder_outside_condition) return false;
        // The copy is a separate list outside the tree, with the same ownership rule as an
        // inserted construct: freed here without a place, handed to drop otherwise.
        Construct* copy = copy_construct_list(nullptr, first, last, COPY_RANGE | COPY_SEGMENT_BODIES);
        if (!copy) return false;
        ConstructRange pending{copy, last_in_list(copy), nullptr, 0};
        if (!pick_place(rng, pending, 2340, &anchor, &role)) {
          free_construct_list(nullptr, copy);
          return false;
        }
        return world.drop(2340, copy, nullptr, anchor, role, true);
      }
      case EDIT_MOVE: {
        if (placeholder_outside_condition) return false;
        // The pending range is the original constructs, still linked in the tree, so a refusal
        // leaves nothing to free.
        ConstructRange pending{first, last, nullptr, 0};
        if (!pick_place(rng, pending, 2360, &anchor, &role)) return false;
        return world.move(first, last, anchor, role);
      }
      case EDIT_DELETE:
        if (placeholder_outside_condition) return false;
        return world.remove(first, last);
      case EDIT_ENCLOSE: {
        if (!can_enclose_range(first, last)) return false;
        const EncloseChoice& e = kEncloses[std::uniform_int_distribution<int>(0, 9)(rng)];
        return world.enclose(first, last, e.insert, e.role) != nullptr;
      }
      case EDIT_PUSH_DOWN:
        if (!can_push_down_range(first, last)) return false;
        // Pushing down is enclosing with a new segment as the container and the range as its body.
        return world.enclose(first, last, FACTORY_SEGMENT, ROLE_BODY) != nullptr;
      case EDIT_PULL_UP: {
        // Pull up ignores the range picked above and draws from the segments below the top one
        // that have a back link.
        std::vector<Construct*> segments;
        for (Construct* c : test::all_constructs(world.top()))
          if (c->kind == KIND_SEGMENT && c != world.top() && c->back) segments.push_back(c);
        if (segments.empty()) return false;
        return pull_up(world, segments[std::uniform_int_distribution<std::size_t>(
                                  0, segments.size() - 1)(rng)]);
      }
      default:
        return false;
    }
  }

  EditWorld world;
};

TEST_F(EditPropertyTest, RandomSequencesKeepTheTreeSoundAndUndoRestoresItExactly) {
  // The fixed seed makes a failing sequence and step come up again on the next run with the same
  // library.
  std::mt19937 rng(20261227);
  int changed[EDIT_KIND_COUNT] = {};
  const int kSequences = 3000;
  const int kStepsPerSequence = 6;
  for (int sequence = 0; sequence < kSequences; ++sequence) {
    // Each sequence starts with a fresh tree, and show also clears the undo history, so no undo
    // can reach into the previous sequence.
    world.show(test::build_random_tree(rng, std::uniform_int_distribution<int>(2, 7)(rng), 2));
    ASSERT_NE(world.top(), nullptr);
    for (int step = 0; step < kStepsPerSequence; ++step) {
      auto kind = static_cast<EditKind>(std::uniform_int_distribution<int>(0, EDIT_KIND_COUNT - 1)(rng));
      SCOPED_TRACE(testing::Message() << "sequence " << sequence << " step " << step << " kind " << kind);
      const std::string before = test::serialise_tree(world.top());
      // The description is taken before the edit, because afterwards the starting tree can no
      // longer be printed.
      const std::string described = test::describe_tree(world.top());
      bool done = run_one(rng, kind);
      ASSERT_EQ(test::check_tree(world.top()), "") << described;
      if (!done) {
        ASSERT_EQ(test::serialise_tree(world.top()), before) << "a refused edit changed the tree\n"
                                                             << described;
        continue;
      }
      // Refused edits do not reach this line, so the final check counts only commands that changed
      // the tree.
      ++changed[kind];
      const std::string after = test::serialise_tree(world.top());
      ASSERT_TRUE(world.undo()) << described;
      ASSERT_EQ(test::check_tree(world.top()), "");
      ASSERT_EQ(test::serialise_tree(world.top()), before)
          << "undo\n" << described << "\nnow\n" << test::describe_tree(world.top());
      // A second undo right after the first reverses it, so the tree must match the state after
      // the command again.
      ASSERT_TRUE(world.undo());  // redo
      ASSERT_EQ(test::check_tree(world.top()), "");
      ASSERT_EQ(test::serialise_tree(world.top()), after) << "redo\n" << described;
      // Now and then go on from the undone state.
      if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
        ASSERT_TRUE(world.undo());
        ASSERT_EQ(test::serialise_tree(world.top()), before);
      }
    }
  }
  // Every kind of edit really ran, many times.
  for (int k = 0; k < EDIT_KIND_COUNT; ++k) EXPECT_GT(changed[k], 20) << "kind " << k;
}

}  // namespace
}  // namespace zent
