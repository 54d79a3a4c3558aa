// Memory running out at each allocation of a Move, a Copy, a Delete and an Undo: the tree
// stays as it was before the command (and the out-of-memory flag tells the dispatcher to
// tell the user), or the command is done and, when a step could not be kept, the group says
// so and the user is told.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "editor/range_edit.h"
#include "editor/tests/edit_tree_support.h"
#include "editor/undo.h"

namespace zent {
namespace {

using test::EditWorld;

// Fills the pool so that the next allocations of `size_class` find exactly `free_slots` free
// slots before a new chunk is needed, while every other class still has room (a chunk with
// free slots); then arms the failure of the next chunk. The held blocks go back at the end.
class PoolSqueeze {
 public:
  PoolSqueeze(int size_class, int free_slots) {
    for (int c = 0; c < kPoolLargeClass; ++c) fill_to_new_chunk(c);
    // The new chunk of the squeezed class holds one block; leave `free_slots` of it free.
    std::uint32_t size = request_size(size_class);
    for (int i = 1; i < kPoolSlotsPerChunk - free_slots; ++i) hold(pool_alloc(size));
    pool_fail_after(0);
  }
  ~PoolSqueeze() {
    pool_fail_after(-1);
    clear_out_of_memory();
    for (void* p : held_) pool_free(p);
  }

 private:
  static std::uint32_t request_size(int size_class) {
    return size_class == 0 ? 0 : static_cast<std::uint32_t>(pool_class_data_size(size_class));
  }
  // Allocates until the class gets a new chunk: every older chunk is full then.
  void fill_to_new_chunk(int size_class) {
    const int chunks = pool_chunk_count(size_class);
    std::uint32_t size = request_size(size_class);
    while (pool_chunk_count(size_class) == chunks) {
      void* p = pool_alloc(size);
      if (!p) return;
      hold(p);
    }
  }
  void hold(void* p) {
    if (p) held_.push_back(p);
  }
  std::vector<void*> held_;
};

class UndoAllocTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world.state.ok()); }

  // A top segment with a while holding two statements, a switch and a statement after them.
  void show_fixture() {
    Construct* w = create_construct(nullptr, FACTORY_WHILE);
    Construct* ph = get_child(w, ROLE_BODY);
    replace_range_with_list(ph, ph, link_list({new_statement("a;"), new_statement("b;")}), false);
    Construct* top = wrap_in_segment(
        link_list({w, create_construct(nullptr, FACTORY_SWITCH), new_statement("end;")}), true);
    set_back_links(top, nullptr);
    world.show(top);
  }
  Construct* body() { return segment_body(world.top()); }
  Construct* while_body() { return get_child(body(), ROLE_BODY); }

  // Runs `command` at every squeeze of every class and checks the outcome each time.
  void at_every_allocation(const char* name, const std::function<bool()>& command) {
    int failures = 0;
    int successes = 0;
    for (int size_class = 0; size_class < kPoolLargeClass; ++size_class) {
      for (int free_slots = 0; free_slots < 12; ++free_slots) {
        SCOPED_TRACE(testing::Message() << name << " class " << size_class << " free " << free_slots);
        show_fixture();
        const std::string before = test::serialise_tree(world.top());
        world.messages.clear();
        bool done;
        bool memory_ran_out;
        {
          PoolSqueeze squeeze(size_class, free_slots);
          done = command();
          memory_ran_out = out_of_memory();
        }
        ASSERT_EQ(test::check_tree(world.top()), "");
        const std::string after = test::serialise_tree(world.top());
        if (!done) {
          ++failures;
          EXPECT_TRUE(memory_ran_out);
          EXPECT_EQ(after, before) << "a failed command changed the tree";
          EXPECT_EQ(insert_target_range.first, nullptr);
          continue;
        }
        ++successes;
        EXPECT_NE(after, before);
        if (current_undo_group && (current_undo_group->state & UNDO_GROUP_INCOMPLETE)) {
          EXPECT_TRUE(memory_ran_out);
          EXPECT_FALSE(undo_available(world.view));
          EXPECT_EQ(world.messages.size(), 1u) << "the user is told once";
        } else {
          ASSERT_TRUE(world.undo());
          EXPECT_EQ(test::serialise_tree(world.top()), before);
        }
      }
    }
    // The squeezes reached the command's allocations, and enough room let it through.
    EXPECT_GT(failures, 0);
    EXPECT_GT(successes, 0);
  }

  EditWorld world;
};

TEST_F(UndoAllocTest, AMoveIsWhollyDoneOrNotAtAll) {
  at_every_allocation("move", [&] {
    Construct* a = while_body();
    Construct* b = a->next;
    Construct* end = last_in_list(body());
    return world.move(a, b, end, ROLE_NEXT);  // the emptied body needs its placeholder
  });
}

TEST_F(UndoAllocTest, ACopyIsWhollyDoneOrNotAtAll) {
  at_every_allocation("copy", [&] {
    Construct* first = body();
    Construct* copy = copy_construct_list(nullptr, first, first->next, COPY_RANGE | COPY_SEGMENT_BODIES);
    if (!copy) return false;
    Construct* a = while_body();
    return world.drop(2340, copy, nullptr, a, ROLE_NEXT, true);
  });
}

TEST_F(UndoAllocTest, ADeleteIsWhollyDoneOrNotAtAll) {
  at_every_allocation("delete", [&] {
    Construct* a = while_body();
    return world.remove(a, a->next);
  });
}

TEST_F(UndoAllocTest, UndoAndRedoNeedNoMemory) {
  for (int size_class = 0; size_class < kPoolLargeClass; ++size_class) {
    SCOPED_TRACE(size_class);
    show_fixture();
    const std::string before = test::serialise_tree(world.top());
    Construct* a = while_body();
    ASSERT_TRUE(world.move(a, a->next, last_in_list(body()), ROLE_NEXT));
    const std::string moved = test::serialise_tree(world.top());
    bool undone;
    {
      PoolSqueeze squeeze(size_class, 0);
      undone = world.undo();
    }
    ASSERT_TRUE(undone);
    EXPECT_EQ(test::serialise_tree(world.top()), before);
    {
      PoolSqueeze squeeze(size_class, 0);
      undone = world.undo();
    }
    ASSERT_TRUE(undone);
    EXPECT_EQ(test::serialise_tree(world.top()), moved);
    EXPECT_EQ(test::check_tree(world.top()), "");
  }
}

}  // namespace
}  // namespace zent
