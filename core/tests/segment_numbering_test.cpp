// Tests of the segment numbers carried down a walk: the number put together from the
// enclosing segment's one, and the numbering of a list or a loaded body, give what the
// number found by walking up from each segment gives.
#include "core/model/construct.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/model/factory.h"
#include "core/tests/tree_support.h"

namespace zent {
namespace {

using namespace zent::tree;

// Every segment below and in `list`, depth first, with the segment around it (null for one
// that no segment encloses).
void collect_segments(Construct* list, Construct* around,
                      std::vector<std::pair<Construct*, Construct*>>* out) {
  for (Construct* e = list; e; e = e->next) {
    if (e->kind == KIND_SEGMENT) {
      out->emplace_back(e, around);
      collect_segments(get_child(e, ROLE_HEADER), around, out);
      collect_segments(segment_body(e), e, out);
      continue;
    }
    for_each_child_list(0, e, [&](Construct* child) {
      collect_segments(child, around, out);
      return 1;
    });
  }
}

std::string number_of(const Construct* segment) {
  char buffer[kSegmentNameSize];
  return format_segment_number(buffer, segment);
}

// top: "a", 1 (if: then 1.1, else 1.2), 2 (56 nested, each numbered 1234), "z"
struct NumberedTree {
  Construct* in_then = segment(1, statement("then"), statement("t"));
  Construct* in_else = segment(2, statement("else"), statement("e"));
  Construct* first = segment(1, statement("first"),
                             chain({make(KIND_IF, {statement("c"), in_then, in_else}), statement("after")}));
  Construct* deepest = segment(1234, nullptr, statement("deep"));
  Construct* second = nullptr;
  Construct* top = nullptr;
  TreeGuard guard;

  NumberedTree() {
    Construct* inner = deepest;
    for (int i = 0; i < 55; ++i) inner = segment(1234, nullptr, inner);
    second = segment(2, statement("second"), inner);
    top = segment(1, statement("top"), chain({statement("a"), first, second, statement("z")}));
    guard.root = top;
  }
};

TEST(SegmentNumbering, ANumberBelowItsEnclosingOneIsTheNumberFoundByWalkingUp) {
  PoolBalance balance;
  NumberedTree t;
  char buffer[kSegmentNameSize];
  const struct {
    const char* what;
    const Construct* segment;
    const char* enclosing;
    const char* number;
  } cases[] = {
      {"the top", t.top, nullptr, ""},
      {"below the top", t.first, "", "1"},
      {"inside an if's branch", t.in_then, "1", "1.1"},
      {"the other branch", t.in_else, "1", "1.2"},
      {"not a segment", get_child(t.top, ROLE_HEADER), "1", ""},
  };
  for (const auto& k : cases) {
    EXPECT_STREQ(format_segment_number_below(buffer, k.segment, k.enclosing), k.number) << k.what;
    EXPECT_EQ(std::string(buffer), number_of(k.segment)) << k.what;
  }
  // Every segment, the deep ones too, whose numbers are cut to the buffer from the inside.
  std::vector<std::pair<Construct*, Construct*>> segments;
  collect_segments(t.top, nullptr, &segments);
  ASSERT_EQ(segments.size(), 61u);
  for (const auto& [segment, around] : segments) {
    const std::string enclosing = around ? number_of(around) : std::string();
    format_segment_number_below(buffer, segment, around ? enclosing.c_str() : nullptr);
    EXPECT_EQ(std::string(buffer), number_of(segment)) << "enclosing " << enclosing;
  }
  const std::string deep = number_of(t.deepest);
  EXPECT_GT(deep.size(), 250u) << "the deep chain reaches the cut";
}

TEST(SegmentNumbering, NumberingAListOrABodyCachesTheNumbersFoundByWalkingUp) {
  PoolBalance balance;
  NumberedTree t;
  std::vector<std::pair<Construct*, Construct*>> segments;
  collect_segments(t.top, nullptr, &segments);
  const struct {
    const char* what;
    void (*number)(const NumberedTree&);
  } cases[] = {
      {"the top's body", [](const NumberedTree& n) { number_segments(segment_body(n.top), 0); }},
      {"a segment and its body", [](const NumberedTree& n) { renumber_segment(n.top); }},
  };
  for (const auto& k : cases) {
    // Stale numbers and texts first: the numbering puts both right.
    for (const auto& entry : segments) {
      set_segment_number(entry.first, 77);
      update_segment_number_text(entry.first);
    }
    set_segment_number(t.top, 1);
    k.number(t);
    EXPECT_EQ(segment_number(t.in_then), 1) << k.what;
    EXPECT_EQ(segment_number(t.in_else), 2) << k.what << ": one counter through the if's lists";
    EXPECT_EQ(segment_number(t.second), 2) << k.what;
    for (const auto& entry : segments) {
      const SegmentInfo* info = segment_info(entry.first);
      ASSERT_NE(info->number_text, nullptr) << k.what;
      EXPECT_EQ(std::string(info->number_text), number_of(entry.first)) << k.what;
    }
    EXPECT_STREQ(segment_info(t.in_else)->number_text, "1.2") << k.what;
  }
  // A nested body numbered on its own gets its enclosing segment's number in front.
  set_segment_number(t.in_else, 9);
  update_segment_number_text(t.in_else);
  number_segments(segment_body(t.first), 0);
  EXPECT_EQ(segment_number(t.in_else), 2);
  EXPECT_STREQ(segment_info(t.in_else)->number_text, "1.2");
}

}  // namespace
}  // namespace zent
