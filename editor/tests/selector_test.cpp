// Tests of the selector model: steps with wrap-around, set index, the text read back with
// its bounds, a failed add, positions and the cycle symbol.
#include "editor/selector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/platform/global_memory.h"

namespace zent {
namespace {

class SelectorTest : public ::testing::Test {
 protected:
  // A test that an ASSERT ends early can leave a memory failure armed, so it is disarmed here
  // before it reaches the next test.
  void TearDown() override {
    global_memory_clear_failures();
    selector_clear(&model);
  }
  // A failing ASSERT leaves only this helper; the calling test goes on.
  void fill(std::initializer_list<const char*> texts) {
    for (const char* t : texts) ASSERT_EQ(selector_add(&model, t), 0);
  }
  std::string shown() {
    std::string s;
    return selector_string(&model, model.index, &s) ? s : "<none>";
  }
  SelectorModel model;
};

// With three strings a step up from 2 gives 0 and a step down from 0 gives 2. From -1, nothing
// shown, up enters at the first string and down at the last, which plain arithmetic would miss for
// down: -1 - 1 is -2.
TEST_F(SelectorTest, StepsWrapAroundBothWays) {
  fill({"zero", "one", "two"});
  struct Case {
    int start;
    int step;
    int index;
  } cases[] = {
      {2, SELECTOR_STEP_UP, 0}, {0, SELECTOR_STEP_DOWN, 2}, {0, SELECTOR_STEP_UP, 1},
      {1, SELECTOR_STEP_DOWN, 0}, {-1, SELECTOR_STEP_UP, 0}, {-1, SELECTOR_STEP_DOWN, 2},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(selector_set_index(&model, c.start));
    EXPECT_EQ(selector_step(&model, c.step), c.index) << c.start << " " << c.step;
    EXPECT_EQ(model.index, c.index);
  }
  ASSERT_TRUE(selector_set_index(&model, 2));
  selector_step(&model, selector_step_for_key(0x25));  // a click or Left: on to the first
  EXPECT_EQ(shown(), "zero");
  selector_step(&model, selector_step_for_key(0x27));  // Right: back to the last
  EXPECT_EQ(shown(), "two");
}

TEST_F(SelectorTest, KeysStepUpWithLeftAndUpAndDownWithRightAndDown) {
  struct Case {
    unsigned key;
    int step;
  } cases[] = {{0x25, 1}, {0x26, 1}, {0x27, -1}, {0x28, -1}, {0x0D, 0}, {0x20, 0}, {'A', 0}};
  for (const Case& c : cases) EXPECT_EQ(selector_step_for_key(c.key), c.step) << c.key;
}

// With a count of zero there is nothing to wrap around to, so the index has to stay -1.
TEST_F(SelectorTest, WithoutStringsAStepLeavesNothingShown) {
  EXPECT_EQ(selector_step(&model, SELECTOR_STEP_UP), -1);
  EXPECT_EQ(selector_step(&model, SELECTOR_STEP_DOWN), -1);
  EXPECT_EQ(model.index, -1);
}

// A refused index leaves the current one untouched, while -1 is a valid value that shows nothing.
TEST_F(SelectorTest, SetIndexTakesMinusOneToCountLessOne) {
  fill({"a", "b"});
  EXPECT_TRUE(selector_set_index(&model, 1));
  EXPECT_FALSE(selector_set_index(&model, 2));
  EXPECT_EQ(model.index, 1);
  EXPECT_FALSE(selector_set_index(&model, -2));
  EXPECT_TRUE(selector_set_index(&model, -1));
  EXPECT_EQ(shown(), "<none>");
}

// The size includes the terminator: 6 just holds "alpha", 3 leaves "al" and 1 only the empty
// string. Cutting still answers 0. A refused index answers -1 but empties the buffer too.
TEST_F(SelectorTest, GetTextCopiesAtMostTheBufferAndRefusesIndexesOutside) {
  fill({"alpha", ""});
  char buffer[8];
  struct Case {
    int index;
    std::size_t size;
    int result;
    const char* text;
  } cases[] = {
      {0, 8, 0, "alpha"}, {0, 6, 0, "alpha"}, {0, 3, 0, "al"}, {0, 1, 0, ""}, {1, 8, 0, ""},
      {2, 8, -1, ""},     {-1, 8, -1, ""},    {-300, 8, -1, ""},
  };
  for (const Case& c : cases) {
    // Refilled for each case, so that a write past the given size shows up as a changed 'X'.
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(selector_get_text(&model, c.index, buffer, c.size), c.result) << c.index << "/" << c.size;
    EXPECT_STREQ(buffer, c.text) << c.index << "/" << c.size;
    // Nothing is written past the size given.
    for (std::size_t i = c.size; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 'X') << i;
  }
}

TEST_F(SelectorTest, AnAddThatFindsNoMemoryAnswersMinusOneAndChangesNothing) {
  fill({"kept"});
  ASSERT_TRUE(selector_set_index(&model, 0));
  // Fails the first allocation and then the first reallocation, so an add is refused whichever of
  // the two it needs.
  for (GlobalMemoryOp op : {GLOBAL_OP_ALLOC, GLOBAL_OP_REALLOC}) {
    global_memory_fail_at(op, 1);
    EXPECT_EQ(selector_add(&model, "lost"), -1);
    global_memory_clear_failures();
    EXPECT_EQ(model.count, 1);
    EXPECT_EQ(shown(), "kept");
  }
  // Success is 0 and not the new string's index, which here is 1.
  EXPECT_EQ(selector_add(&model, "next"), 0);
  EXPECT_EQ(model.count, 2);
  std::string s;
  EXPECT_TRUE(selector_string(&model, 1, &s));
  EXPECT_EQ(s, "next");
}

// A 16 high font in a height of 24 leaves 8, half of it above: 4. The text rectangle keeps 2 free
// at top and bottom, 24 - 2 = 22, and runs to the full width of 120.
TEST_F(SelectorTest, PositionsFollowTheClientHeightAndTheFont) {
  selector_set_metrics(&model, 120, 24, 16, 7);
  EXPECT_EQ(model.symbol_y, 4);
  EXPECT_EQ(model.text_y, 4);
  EXPECT_EQ(model.text_rect.left, 20);
  EXPECT_EQ(model.text_rect.top, 2);
  EXPECT_EQ(model.text_rect.right, 120);
  EXPECT_EQ(model.text_rect.bottom, 22);
  EXPECT_EQ(model.average_char_width, 7);
}

// Each row takes two bytes, so the 32 bytes hold 16 rows and bytes 24 and 25 are row 12.
TEST(SelectorBitmap, RowsAreStoredHighByteFirst) {
  std::uint8_t bits[32];
  selector_cycle_bitmap_bits(bits);
  EXPECT_EQ(bits[0], 0xFE);
  EXPECT_EQ(bits[1], 0xFF);
  EXPECT_EQ(bits[2], 0xFE);
  EXPECT_EQ(bits[3], 0x7F);
  EXPECT_EQ(bits[24], 0xFC);
  EXPECT_EQ(bits[25], 0xCF);
}

}  // namespace
}  // namespace zent
