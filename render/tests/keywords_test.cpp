// Tests of the keywords, the placeholder prompts, the keyword extents and the condition offset of a horizontal if.
#include "render/keywords.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "core/model/copy_free.h"
#include "core/platform/helpers.h"
#include "core/model/work_buffers.h"
#include "render/layout.h"
#include "render/output_device.h"
#include "render/tests/canvas_support.h"
#include "render/tests/layout_support.h"

namespace zent {
namespace {

using test::FixedPitchMeasurer;
using test::RenderStateGuard;
using test::node;
using test::ph;
using test::same;
using test::segment;
using test::stmt;
using test::StringLists;

// Owns a tree and sets its back links.
struct Tree {
  // The links are set once the tree is complete, because what a construct shows can depend on its
  // place: the otherwise branches and the prompts below are told apart by what stands above them.
  // The null parent makes r the root.
  explicit Tree(Construct* r) : root(r) { set_back_links(root, nullptr); }
  // Frees the whole tree, so the bare pointers that tests keep into it, such as branch8 or asked,
  // are good only while the Tree stands.
  ~Tree() { free_construct_list(nullptr, root); }
  Construct* root;
};

// Row height 24, inset 7: a keyword of n letters measures (7n + 8, 24).
class KeywordTest : public ::testing::Test {
 protected:
  void SetUp() override { install_keyword_support(); }
  void TearDown() override { free_keyword_extents(); }
  // Declared first and so destroyed last, after the lists have put the earlier tables back.
  RenderStateGuard guard;
  // Loaded while the fixture is constructed, before SetUp, and freed after TearDown, so the
  // keyword texts are there for the measurements in a test body.
  StringLists lists{true};
  FixedPitchMeasurer dc;
};

TEST_F(KeywordTest, ExtentsOfTheDevice) {
  compute_device_metrics(&dc);
  struct Case {
    int index;
    Extent expected;
  } cases[] = {
      {KW_IF, {36, 24}},     {KW_BREAK, {50, 24}}, {KW_OTHERWISE, {64, 24}}, {KW_PROTECTED, {78, 24}},
      {KW_BLOCK, {0, 0}},    {24, {0, 0}},         {KW_NONE, {0, 0}},
      // and, or, not line up at the widest of them; the empty xor keeps no height.
      {KW_AND, {29, 24}},    {KW_OR, {29, 24}},    {KW_XOR, {29, 0}},        {KW_NOT, {29, 24}},
      {-1, {0, 0}},          {kKeywordExtentCount, {0, 0}},
  };
  // The texts carry their punctuation: the 36 of KW_IF is 4 * 7 + 8 for "if (". An index outside
  // the table, here -1 and the count itself, yields a zero extent.
  for (const Case& c : cases) EXPECT_TRUE(same(keyword_extent(c.index), c.expected)) << c.index;

  // A later computation refills the device's own table.
  KeywordExtents* table = draw_metrics.keyword_extents[DEVICE_SCREEN];
  ASSERT_NE(table, nullptr);
  // Only the width per letter changes: the four characters of "if (" go from 28 + 8 to 40 + 8,
  // while the height stays 24.
  dc.set_char_width(10);
  compute_device_metrics(&dc);
  // The same pointer shows that the refill happens in place, so a table pointer fetched earlier
  // stays good.
  EXPECT_EQ(draw_metrics.keyword_extents[DEVICE_SCREEN], table);
  EXPECT_TRUE(same(keyword_extent(KW_IF), Extent{48, 24}));
  EXPECT_EQ(draw_metrics.keyword_extents[DEVICE_PRINTER], nullptr) << "only the current device";
}

TEST_F(KeywordTest, WithoutKeywordListEveryExtentIsZero) {
  // Puts null lists in place of the fixture's. As a local it goes before the fixture does, so the
  // loaded lists are back in time to be freed.
  StringLists none(false);
  // A null table asks for a new block, which the caller then owns and gives back with free_block.
  KeywordExtents* table = build_keyword_extents(&dc, nullptr);
  ASSERT_NE(table, nullptr);
  for (const Extent& e : table->extents) EXPECT_TRUE(same(e, Extent{0, 0}));
  // Nothing is measured without a device: the table comes back as it was.
  table->extents[3] = Extent{5, 6};
  EXPECT_EQ(build_keyword_extents(nullptr, table), table);
  EXPECT_TRUE(same(table->extents[3], Extent{5, 6}));
  free_block(table);
  // Without a list the text is an empty string, not null.
  EXPECT_STREQ(keyword_text(KW_IF), "");
}

TEST(KeywordForKind, ByKindAndSlot) {
  struct Case {
    std::uint16_t kind;
    int keyword;
  } cases[] = {
      {KIND_IF, KW_IF},          {KIND_WHILE, KW_WHILE},   {KIND_DO_WHILE, KW_DO},     {KIND_FOR, KW_FOR},
      {KIND_CASE, KW_CASE},      {KIND_DEFAULT, KW_OTHERWISE}, {KIND_SWITCH, KW_SWITCH}, {KIND_RETURN, KW_RETURN},
      {KIND_BREAK, KW_BREAK},    {KIND_CONTINUE, KW_CONTINUE}, {KIND_BLOCK, KW_BLOCK}, {KIND_FUNCTION, KW_FUNCTION},
      {KIND_PRIVATE, KW_PRIVATE}, {KIND_PUBLIC, KW_PUBLIC}, {KIND_PROTECTED, KW_PROTECTED},
      {KIND_IF_ERROR, KW_IFERROR}, {KIND_CALL, KW_CALL},    {KIND_XOR, KW_XOR},         {KIND_VR_FUNCTION, KW_VR_FUNCTION},
      {KIND_STATEMENT, KW_NONE}, {KIND_SEGMENT, KW_NONE},  {KIND_CLASS, KW_NONE},      {KIND_PLACEHOLDER, KW_NONE},
  };
  for (const Case& c : cases) {
    // A lone construct is enough here, as these kinds give their keyword without a parent.
    Tree t(node(c.kind));
    EXPECT_EQ(keyword_for_kind(t.root), c.keyword) << construct_kind_name(c.kind);
  }
  EXPECT_EQ(keyword_for_kind(nullptr), KW_NONE);

  // A branch shows the otherwise keyword of its kind in the otherwise slot only.
  Construct* branch8 = node(KIND_ON_CONDITION_BRANCH);
  Construct* other8 = node(KIND_ON_CONDITION_BRANCH);
  // Both branches are of the same kind, so only the list they hang in tells them apart.
  Tree on(node(KIND_ON_CONDITION, {{ROLE_BRANCHES, branch8}, {ROLE_OTHERWISE, other8}}));
  EXPECT_EQ(keyword_for_kind(branch8), KW_CONDITION_BRANCH);
  EXPECT_EQ(keyword_for_kind(other8), KW_OTHERWISE);
  Construct* branch17 = node(KIND_ON_SELECTOR_BRANCH);
  Construct* other17 = node(KIND_ON_SELECTOR_BRANCH);
  // The selector kind has an otherwise keyword of its own, while the condition kind shares
  // KW_OTHERWISE with KIND_DEFAULT.
  Tree sel(node(KIND_ON_SELECTOR, {{ROLE_BRANCHES, branch17}, {ROLE_OTHERWISE, other17}}));
  EXPECT_EQ(keyword_for_kind(branch17), KW_SELECTOR_BRANCH);
  EXPECT_EQ(keyword_for_kind(other17), KW_SELECTOR_OTHERWISE);
}

TEST_F(KeywordTest, PromptsOfThePlaces) {
  // Each case builds a tree and names the construct whose prompt is asked.
  struct Case {
    const char* expected;
    // Returns the root and stores the construct to ask about through the pointer. The assignment
    // inside the child list does both at once: its value is the node that goes into the tree.
    Construct* (*build)(Construct** asked);
  } cases[] = {
      {"<statement>", [](Construct** a) { return node(KIND_WHILE, {{ROLE_BODY, *a = ph(KIND_WHILE, ROLE_BODY)}}); }},
      {"<statement>", [](Construct** a) { return segment(nullptr, *a = stmt(nullptr)); }},
      {"<expression>",
       [](Construct** a) { return node(KIND_WHILE, {{ROLE_CONDITION, *a = ph(KIND_WHILE, ROLE_CONDITION)}}); }},
      // A statement placeholder anywhere below a condition asks for an expression.
      {"<expression>",
       [](Construct** a) {
         // segment sets links with itself as the root. Tree then sets them again from the if, so
         // that the way up from the placeholder reaches the condition slot.
         return node(KIND_IF, {{ROLE_CONDITION, segment(nullptr, *a = ph(KIND_SEGMENT, ROLE_BODY))}});
       }},
      {"<expression>", [](Construct** a) { return node(KIND_SWITCH, {{ROLE_HEADER, *a = ph(KIND_SWITCH, ROLE_HEADER)}}); }},
      {"<expression>", [](Construct** a) { return node(KIND_RETURN, {{ROLE_HEADER, *a = ph(KIND_RETURN, ROLE_HEADER)}}); }},
      {"<for statement>", [](Construct** a) { return node(KIND_FOR, {{ROLE_HEADER, *a = ph(KIND_FOR, ROLE_HEADER)}}); }},
      {"<value>", [](Construct** a) { return node(KIND_CASE, {{ROLE_HEADER, *a = ph(KIND_CASE, ROLE_HEADER)}}); }},
      {"<block comment>", [](Construct** a) { return node(KIND_BLOCK, {{ROLE_HEADER, *a = ph(KIND_BLOCK, ROLE_HEADER)}}); }},
      {"<header>", [](Construct** a) { return segment(*a = ph(KIND_SEGMENT, ROLE_HEADER), nullptr); }},
      {"<function header>",
       [](Construct** a) { return node(KIND_FUNCTION, {{ROLE_HEADER, *a = ph(KIND_FUNCTION, ROLE_HEADER)}}); }},
      {"<class header>", [](Construct** a) { return node(KIND_CLASS, {{ROLE_HEADER, *a = ph(KIND_CLASS, ROLE_HEADER)}}); }},
      {"<declarations>",
       [](Construct** a) {
         return node(KIND_CLASS, {{ROLE_TRAILING_DECLARATIONS, *a = ph(KIND_CLASS, ROLE_TRAILING_DECLARATIONS)}});
       }},
      {"", [](Construct** a) { return *a = node(KIND_BREAK); }},
  };
  for (const Case& c : cases) {
    Construct* asked = nullptr;
    Tree t(c.build(&asked));
    EXPECT_STREQ(placeholder_text(asked, 0), c.expected);
  }
  Tree t(node(KIND_FOR, {{ROLE_HEADER, ph(KIND_FOR, ROLE_HEADER)}}));
  // Form 1 is the same prompt without its angle brackets.
  EXPECT_STREQ(placeholder_text(get_child(t.root, ROLE_HEADER), 1), "for statement");
  EXPECT_STREQ(placeholder_text(nullptr, 0), "");
  StringLists none(false);
  // The tree is unchanged; with the lists gone, the same placeholder that had a prompt above now
  // gives an empty string.
  EXPECT_STREQ(placeholder_text(get_child(t.root, ROLE_HEADER), 0), "");
}

TEST_F(KeywordTest, ConditionOffsetInTheTriangle) {
  // Fills the keyword extents first: the lower limit of 36 is the measured width of "if (".
  compute_device_metrics(&dc);
  struct Case {
    std::uint16_t kind;
    Extent box, then_part, condition;
    bool line_number;
    int16_t expected;
  } cases[] = {
      // The condition divides the free width as the split point divides the box.
      {KIND_IF, {200, 72}, {100, 24}, {20, 24}, false, 90},
      {KIND_IF, {99, 72}, {49, 24}, {21, 24}, false, 39},
      // Never left of "if (".
      {KIND_IF, {400, 72}, {10, 24}, {20, 24}, false, 36},
      // A triangle narrower than its condition: the keyword's width, limited by the free width.
      {KIND_IF, {100, 72}, {50, 24}, {100, 24}, false, -14},
      // The number label takes free width too: 100 - 14 - 20 - 26.
      {KIND_IF, {100, 72}, {90, 24}, {20, 24}, true, 40},
      {KIND_IF_ERROR, {200, 72}, {100, 24}, {0, 0}, false, 72},
  };
  // First case: the free width is 200 - 20 = 180, and 180 * 100 / 200 = 90. Second: 78 * 49 / 99
  // is 38.6 and comes out as 39. Third: 380 * 10 / 400 would be under 10, so the keyword's 36
  // wins. Fourth: the upper limit 100 - 14 - 100 = -14 is applied after the lower one, so the
  // result may be negative.
  for (const Case& c : cases) {
    line_numbers_shown = c.line_number;
    Tree t(node(c.kind));
    // Any line but 0 gives a label once line numbers are shown. One digit makes it 7 + 14 + 5 = 26
    // wide, the 26 in the fifth case.
    t.root->line = 7;
    LayoutBox& b = t.root->layout[DEVICE_SCREEN];
    // The box is filled by hand instead of by a layout, so each case controls the three widths
    // that the offset is computed from.
    b.extent = c.box;
    b.part_a = c.then_part;
    b.part_b = c.condition;
    EXPECT_EQ(if_condition_offset(&dc, t.root), c.expected) << c.box.w << "/" << c.then_part.w;
  }
  EXPECT_EQ(if_condition_offset(&dc, nullptr), 0);
}

TEST(TextConstruct, ByKind) {
  struct Case {
    std::uint16_t kind;
    bool text;
  } cases[] = {
      {KIND_PLACEHOLDER, true}, {KIND_STATEMENT, true}, {KIND_FREE_FORMAT, true}, {KIND_VARIABLE, true},
      {KIND_LUM_PROC, true},    {KIND_VARIANT, true},   {KIND_IF, false},         {KIND_SEGMENT, false},
      {KIND_BREAK, false},      {KIND_CLASS, false},
  };
  for (const Case& c : cases) {
    Tree t(node(c.kind));
    EXPECT_EQ(is_text_construct(t.root), c.text) << construct_kind_name(c.kind);
  }
  Tree cond(node(KIND_LUM_COND));
  // For this kind the kind alone does not decide: the same construct counts as text with subkind 7
  // and not with subkind 8.
  set_lum_cond_subkind(cond.root, 7);
  EXPECT_TRUE(is_text_construct(cond.root));
  set_lum_cond_subkind(cond.root, 8);
  EXPECT_FALSE(is_text_construct(cond.root));
  EXPECT_FALSE(is_text_construct(nullptr));
}

}  // namespace
}  // namespace zent
