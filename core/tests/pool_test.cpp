// Pool allocator: size classes, chunk growth and heads, refused frees, and the
// sticky out-of-memory flag.
#include "core/model/pool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/model/construct.h"
#include "core/tests/tree_support.h"

namespace zent {
namespace {

class PoolTest : public ::testing::Test {
 protected:
  ~PoolTest() override {
    for (void* p : blocks_) EXPECT_EQ(pool_free(p), nullptr);
    pool_fail_after(-1);
    clear_out_of_memory();
  }

  void* take(std::uint32_t size) {
    void* p = pool_alloc(size);
    if (p) blocks_.push_back(p);
    return p;
  }

  void give_back(void* p) {
    for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
      if (*it == p) {
        blocks_.erase(it);
        break;
      }
    }
    EXPECT_EQ(pool_free(p), nullptr);
  }

  // Takes blocks of `size` until one of them opens a new chunk and returns that block: it is
  // slot 0 of a fresh chunk, which is now the head of its class, whatever other tests left.
  void* open_fresh_chunk(std::uint32_t size) {
    int k = pool_class_for_size(size);
    int before = pool_chunk_count(k);
    for (;;) {
      void* p = take(size);
      if (!p) return nullptr;
      if (pool_chunk_count(k) != before) return p;
    }
  }

  tree::PoolBalance balance_;
  std::vector<void*> blocks_;
};

TEST_F(PoolTest, RequestSizesGiveTheirClasses) {
  struct Row {
    std::uint32_t size;
    int size_class;
    std::size_t data_size;
  };
  const Row rows[] = {
      {0, 0, sizeof(Construct)}, {1, 1, 2},     {2, 1, 2},     {3, 2, 4},     {4, 2, 4},
      {5, 3, 8},                 {8, 3, 8},     {9, 4, 16},    {16, 4, 16},   {17, 5, 32},
      {33, 6, 64},               {65, 7, 128},  {129, 8, 256}, {256, 8, 256}, {257, 9, 512},
      {512, 9, 512},             {513, 10, 0},  {70000, 10, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.size);
    EXPECT_EQ(pool_class_for_size(row.size), row.size_class);
    EXPECT_EQ(pool_class_data_size(row.size_class), row.data_size);
    auto* p = static_cast<unsigned char*>(take(row.size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pool_slot_class(p), row.size_class);
    // The slot prefix: the class byte two places in front of the data, then a zero byte.
    EXPECT_EQ(p[-2], row.size_class);
    EXPECT_EQ(p[-1], 0);
    std::size_t usable = row.size_class == 10 ? row.size : pool_class_data_size(row.size_class);
    for (std::size_t i = 0; i < usable; ++i) ASSERT_EQ(p[i], 0) << "byte " << i;
    std::memset(p, 0xAB, usable);  // the whole slot is usable (caught by ASan otherwise)
  }
}

TEST_F(PoolTest, ConstructSlotFollowsTheRecord) {
  EXPECT_EQ(pool_class_data_size(0), sizeof(Construct));
  auto* c = static_cast<Construct*>(take(0));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c) % alignof(Construct), 0u);
  EXPECT_EQ(c->kind, 0);
  EXPECT_EQ(c->next, nullptr);
}

TEST_F(PoolTest, ThirtyThirdBlockOpensSecondChunkWhichBecomesHead) {
  const std::uint32_t size = 24;  // class 5
  const int k = pool_class_for_size(size);
  void* first_slot = open_fresh_chunk(size);
  ASSERT_NE(first_slot, nullptr);
  const void* first_chunk = pool_chunk_of(first_slot);
  EXPECT_EQ(pool_head(k), first_chunk);
  int chunks = pool_chunk_count(k);

  std::vector<void*> in_first = {first_slot};
  for (int i = 1; i < kPoolSlotsPerChunk; ++i) {
    void* p = take(size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(pool_chunk_of(p), first_chunk) << "slot " << i;
    in_first.push_back(p);
  }
  EXPECT_EQ(pool_chunk_count(k), chunks);

  void* thirty_third = take(size);
  ASSERT_NE(thirty_third, nullptr);
  const void* second_chunk = pool_chunk_of(thirty_third);
  EXPECT_NE(second_chunk, first_chunk);
  EXPECT_EQ(pool_chunk_count(k), chunks + 1);
  EXPECT_EQ(pool_head(k), second_chunk);

  // Freeing a slot of the first chunk makes it the head again, and the next block takes the
  // slot that became free (the lowest clear bit), zeroed.
  void* freed = in_first[7];
  std::memset(freed, 0x5A, size);
  give_back(freed);
  EXPECT_EQ(pool_head(k), first_chunk);
  auto* again = static_cast<unsigned char*>(take(size));
  EXPECT_EQ(again, freed);
  for (std::uint32_t i = 0; i < size; ++i) EXPECT_EQ(again[i], 0);
}

TEST_F(PoolTest, FreeingTheLastSlotGivesTheChunkBackAtOnce) {
  const std::uint32_t size = 100;  // class 7
  const int k = pool_class_for_size(size);
  void* p = open_fresh_chunk(size);
  ASSERT_NE(p, nullptr);
  int chunks = pool_chunk_count(k);
  int live = pool_live_allocations();
  void* q = take(size);
  ASSERT_EQ(pool_chunk_of(q), pool_chunk_of(p));
  give_back(p);
  EXPECT_EQ(pool_chunk_count(k), chunks);  // q still holds the chunk
  give_back(q);
  EXPECT_EQ(pool_chunk_count(k), chunks - 1);
  EXPECT_EQ(pool_live_allocations(), live - 1);
}

TEST_F(PoolTest, LargeBlocksHaveAChunkEach) {
  int chunks = pool_chunk_count(kPoolLargeClass);
  void* a = take(600);
  void* b = take(600);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(pool_chunk_of(a), pool_chunk_of(b));
  EXPECT_EQ(pool_chunk_count(kPoolLargeClass), chunks + 2);
  EXPECT_EQ(pool_head(kPoolLargeClass), pool_chunk_of(b));
  give_back(b);
  EXPECT_EQ(pool_chunk_count(kPoolLargeClass), chunks + 1);
  EXPECT_EQ(pool_head(kPoolLargeClass), pool_chunk_of(a));
}

TEST_F(PoolTest, ForeignPointersAreRefusedAndNothingIsTouched) {
  EXPECT_EQ(pool_free(nullptr), nullptr);

  int on_stack = 7;
  EXPECT_EQ(pool_free(&on_stack), &on_stack);
  EXPECT_EQ(on_stack, 7);

  void* heap = std::calloc(1, 64);
  EXPECT_EQ(pool_free(heap), heap);
  EXPECT_EQ(pool_free(static_cast<char*>(heap) + 16), static_cast<char*>(heap) + 16);
  std::free(heap);

  // Pointers into a slot or onto its prefix are not blocks either.
  auto* p = static_cast<unsigned char*>(take(32));
  ASSERT_NE(p, nullptr);
  int live = pool_live_allocations();
  EXPECT_EQ(pool_free(p + 2), p + 2);
  EXPECT_EQ(pool_free(p - 2), p - 2);
  EXPECT_EQ(pool_slot_class(p), pool_class_for_size(32));
  EXPECT_EQ(pool_live_allocations(), live);

  // A global block is not a pool block, and a pool block is not a global block.
  void* g = alloc_global_block(40);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(pool_free(g), g);
  EXPECT_EQ(free_global_block(p), p);
  EXPECT_EQ(free_global_block(g), nullptr);
  EXPECT_EQ(free_global_block(g), g);
  EXPECT_EQ(free_global_block(nullptr), nullptr);
}

TEST_F(PoolTest, DoubleFreeIsRefused) {
  void* keep = open_fresh_chunk(12);  // class 4; keeps the chunk alive
  ASSERT_NE(keep, nullptr);
  void* p = pool_alloc(12);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(pool_chunk_of(p), pool_chunk_of(keep));
  EXPECT_EQ(pool_free(p), nullptr);
  EXPECT_EQ(pool_free(p), p);
  EXPECT_EQ(pool_slot_class(p), -1);

  // Once the chunk is gone, its addresses are foreign.
  void* alone = open_fresh_chunk(1000);
  ASSERT_NE(alone, nullptr);
  give_back(alone);
  EXPECT_EQ(pool_free(alone), alone);
}

TEST_F(PoolTest, OverwrittenClassByteIsRefused) {
  auto* p = static_cast<unsigned char*>(take(8));
  ASSERT_NE(p, nullptr);
  unsigned char saved = p[-2];
  p[-2] = 0x80;  // read as a signed byte: above 10
  EXPECT_EQ(pool_free(p), p);
  p[-2] = 5;  // a class, but not this chunk's
  EXPECT_EQ(pool_free(p), p);
  p[-2] = saved;
}

TEST_F(PoolTest, OneFailureMakesEveryAllocationFailUntilCleared) {
  void* room = open_fresh_chunk(48);  // a chunk of class 6 with 31 free slots
  ASSERT_NE(room, nullptr);
  ASSERT_FALSE(out_of_memory());

  pool_fail_after(0);
  EXPECT_EQ(take(2000), nullptr);  // needs a new chunk: the system refuses
  EXPECT_TRUE(out_of_memory());

  EXPECT_EQ(take(48), nullptr);  // the fresh chunk has room, but the flag is sticky
  EXPECT_EQ(take(0), nullptr);
  EXPECT_EQ(alloc_global_block(16), nullptr);
  EXPECT_TRUE(out_of_memory());

  clear_out_of_memory();
  void* p = take(48);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(pool_chunk_of(p), pool_chunk_of(room));
  EXPECT_NE(take(2000), nullptr);  // the injection disarmed itself after its failure
}

TEST_F(PoolTest, FailureCanBeInjectedAfterSomeSuccesses) {
  pool_fail_after(2);
  EXPECT_NE(take(3000), nullptr);
  void* g = alloc_global_block(10);
  EXPECT_NE(g, nullptr);
  EXPECT_EQ(take(3000), nullptr);
  EXPECT_TRUE(out_of_memory());
  EXPECT_EQ(free_global_block(g), nullptr);
}

TEST_F(PoolTest, SetFlagRefusesWithoutAnySystemFailure) {
  set_out_of_memory();  // as the dispatcher's free-memory guard does (the command dispatcher)
  EXPECT_EQ(take(4), nullptr);
  clear_out_of_memory();
  EXPECT_NE(take(4), nullptr);
}

TEST_F(PoolTest, FreeWorksWhileOutOfMemory) {
  void* p = pool_alloc(64);
  ASSERT_NE(p, nullptr);
  set_out_of_memory();
  EXPECT_EQ(pool_free(p), nullptr);
  clear_out_of_memory();
}

TEST_F(PoolTest, GlobalBlocksAreZeroedAndCounted) {
  int live = pool_live_allocations();
  auto* g = static_cast<unsigned char*>(alloc_global_block(100));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(pool_live_allocations(), live + 1);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(g[i], 0);
  std::memset(g, 1, 100);
  EXPECT_EQ(free_global_block(g), nullptr);
  EXPECT_EQ(pool_live_allocations(), live);
}

}  // namespace
}  // namespace zent
