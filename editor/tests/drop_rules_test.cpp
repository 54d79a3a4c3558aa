// Where constructs may be dropped, on the sample diagram and constructs made by the factory.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "editor/drop_rules.h"
#include "render/tests/sample_diagram_support.h"

namespace zent {
namespace {

using test::EditorBuffers;
using test::SampleDiagram;

// The sample diagram and the loose constructs a case made, freed at the end.
class DropFixture {
 public:
  // Members are built in declaration order and destroyed in reverse, so the buffers exist before
  // the diagram is made and outlive it.
  EditorBuffers buffers;
  SampleDiagram d;

  // The destructor's body runs before the members are destroyed, so the loose constructs go while
  // the diagram and the buffers still exist. Each entry of loose_ must own its construct alone:
  // one that was linked into another kept construct has to be forgotten first, or it would be
  // freed twice.
  ~DropFixture() {
    for (Construct* c : loose_) free_construct_list(nullptr, c);
  }
  // A new construct of an Insert command, not in the tree.
  Construct* make(std::uint16_t command) { return keep(create_construct(nullptr, command)); }
  Construct* statement(const char* text) { return keep(new_statement(text)); }
  // Loose constructs linked into one range (kept together, freed as one list).
  Construct* range(std::initializer_list<Construct*> elements) {
    // Each element loses its own entry before the range is registered under the pointer link_list
    // returns. With an entry left for the second element, the destructor would free it once with
    // the list and once more by itself.
    for (Construct* c : elements) forget(c);
    return keep(link_list(elements));
  }
  // A new segment whose body is `body` (what the factory put there is freed).
  Construct* segment_with(Construct* body) {
    Construct* s = make(FACTORY_SEGMENT);
    // The old body is detached before it is freed, so the segment never points at freed
    // constructs, and the new body is forgotten because from then on it is freed with the segment.
    // The body must therefore not be used in a second segment.
    Construct* old = get_child(s, ROLE_BODY);
    set_child(nullptr, s, ROLE_BODY);
    free_construct_list(nullptr, old);
    forget(body);
    set_child(body, s, ROLE_BODY);
    return s;
  }
  // A switch of the factory without its default branch.
  Construct* switch_without_default() {
    Construct* s = make(FACTORY_SWITCH);
    Construct* branches = get_child(s, ROLE_BRANCHES);
    // Walks the sibling chain for the first default branch. If there is none, def ends as null and
    // the switch is returned as it was made.
    Construct* def = branches;
    while (def && def->kind != KIND_DEFAULT) def = def->next;
    if (def) {
      // What remains of the list after the cut becomes the branch list again; this matters when
      // the default was its first element, since the switch would otherwise still point at it. The
      // default's back link is cleared before it is freed, so that it no longer refers to the list
      // it came from.
      set_child(unlink_range(branches, def, def), s, ROLE_BRANCHES);
      def->back = nullptr;
      free_construct_list(nullptr, def);
    }
    return s;
  }

 private:
  // Null is not registered, so a construct that could not be made reaches the caller as null and
  // leaves nothing for the destructor.
  Construct* keep(Construct* c) {
    if (c) loose_.push_back(c);
    return c;
  }
  // Entries equal to the construct are nulled first and the others are then copied to a new
  // vector, which keeps their order. A construct that was not registered leaves the list as it is,
  // and nothing is freed here: the caller takes over the ownership.
  void forget(Construct* c) {
    for (auto& l : loose_)
      if (l == c) l = nullptr;
    std::vector<Construct*> left;
    for (Construct* l : loose_)
      if (l) left.push_back(l);
    loose_ = left;
  }
  std::vector<Construct*> loose_;
};

// One question to the rules: the range from first to last and the place it should go to. The rows
// give a null last for a range of one construct. With ROLE_NEXT the place is right behind the
// anchor; with another role it is the head of that child list of the anchor.
struct Drop {
  Construct* first;
  Construct* last;
  Construct* anchor;
  std::uint16_t role;
};

// The row holds a function rather than a finished Drop because its constructs belong to a fixture,
// and that is created only when the row is run.
struct DropCase {
  const char* name;
  std::function<Drop(DropFixture&)> make;
  bool allowed;
};

// Rows often come in pairs that differ in one point, so that a refusal can be put down to that
// point. The test only asks for the verdict and carries out no drop, which is why new constructs
// stay loose and are freed by the fixture.
TEST(DropRulesTest, LegalityTable) {
  const DropCase cases[] = {
      // A range onto itself or into itself.
      {"while after itself",
       [](DropFixture& f) { return Drop{f.d.while_construct, nullptr, f.d.while_construct, ROLE_NEXT}; },
       false},
      {"while where it stands",
       [](DropFixture& f) { return Drop{f.d.while_construct, nullptr, f.d.if_construct, ROLE_NEXT}; },
       false},
      {"while into its own body",
       [](DropFixture& f) { return Drop{f.d.while_construct, nullptr, f.d.while_body, ROLE_NEXT}; },
       false},
      {"while and for into the while's body",
       [](DropFixture& f) {
         // The anchor is the range's own first construct and the role its body, so the place lies
         // inside what would be moved.
         return Drop{f.d.while_construct, f.d.for_construct, f.d.while_construct, ROLE_BODY};
       },
       false},
      {"while after the for", [](DropFixture& f) {
         // With a null last the for is not part of the moved range, so it can serve as the anchor,
         // unlike in the row before.
         return Drop{f.d.while_construct, nullptr, f.d.for_construct, ROLE_NEXT}; },
       true},
      // Cases and defaults.
      {"case into an if's then",
       [](DropFixture& f) { return Drop{f.make(FACTORY_CASE), nullptr, f.d.if_construct, ROLE_THEN}; },
       false},
      {"case after a statement of a function body",
       [](DropFixture& f) { return Drop{f.make(FACTORY_CASE), nullptr, f.d.two_lines, ROLE_NEXT}; },
       false},
      {"case after the first case",
       [](DropFixture& f) { return Drop{f.make(FACTORY_CASE), nullptr, f.d.first_case, ROLE_NEXT}; },
       true},
      {"case at the head of the branch list",
       [](DropFixture& f) {
         // The switch itself is the anchor here, which is how the place in front of its first case
         // is expressed.
         return Drop{f.make(FACTORY_CASE), nullptr, f.d.switch_construct, ROLE_BRANCHES};
       },
       true},
      {"second default into a switch that has one",
       [](DropFixture& f) { return Drop{f.make(FACTORY_DEFAULT), nullptr, f.d.first_case, ROLE_NEXT}; },
       false},
      {"the switch's own default moved before the second case",
       [](DropFixture& f) {
         // The switch already has a default, but it is the one being moved, so there is still just
         // one afterwards. The row also shows that a default may stand ahead of a case.
         return Drop{f.d.default_branch, nullptr, f.d.first_case, ROLE_NEXT};
       },
       true},
      {"one default into a switch without one",
       [](DropFixture& f) {
         Construct* s = f.switch_without_default();
         return Drop{f.make(FACTORY_DEFAULT), nullptr, get_child(s, ROLE_BRANCHES), ROLE_NEXT};
       },
       true},
      {"a range of two defaults into a switch without one",
       [](DropFixture& f) {
         // The switch has no default, and a single one was accepted in the row above, so the
         // number of defaults in the range is what decides. The last remaining branch is the
         // anchor.
         Construct* s = f.switch_without_default();
         Construct* two = f.range({f.make(FACTORY_DEFAULT), f.make(FACTORY_DEFAULT)});
         return Drop{two, two->next, last_in_list(get_child(s, ROLE_BRANCHES)), ROLE_NEXT};
       },
       false},
      {"a case before the default keeps the order",
       [](DropFixture& f) { return Drop{f.make(FACTORY_CASE), nullptr, f.d.second_case, ROLE_NEXT}; },
       true},
      {"a statement after a case of the branch list",
       [](DropFixture& f) { return Drop{f.statement("x = 1;"), nullptr, f.d.first_case, ROLE_NEXT}; },
       false},
      {"a case and a statement after the first case",
       [](DropFixture& f) {
         Construct* r = f.range({f.make(FACTORY_CASE), f.statement("y;")});
         return Drop{r, r->next, f.d.first_case, ROLE_NEXT};
       },
       false},
      {"a statement and a case before the cases",
       [](DropFixture& f) {
         // The same two kinds as in the row above, in the other order and at the head of the list:
         // the statement comes before the cases here, while above it would have followed one.
         Construct* r = f.range({f.statement("y;"), f.make(FACTORY_CASE)});
         return Drop{r, r->next, f.d.switch_construct, ROLE_BRANCHES};
       },
       true},
      // Statements and conditions in condition lists.
      {"statement into the filled condition of an if",
       [](DropFixture& f) { return Drop{f.statement("a"), nullptr, f.d.if_construct, ROLE_CONDITION}; },
       false},
      {"statement after the filled condition",
       [](DropFixture& f) { return Drop{f.statement("a"), nullptr, f.d.if_condition, ROLE_NEXT}; },
       false},
      {"statement onto the condition placeholder of a do-while",
       [](DropFixture& f) { return Drop{f.statement("n > 0"), nullptr, f.d.do_condition, ROLE_NEXT}; },
       true},
      {"statement without text onto the condition placeholder",
       [](DropFixture& f) { return Drop{f.statement(""), nullptr, f.d.do_condition, ROLE_NEXT}; },
       false},
      {"two statements onto the condition placeholder",
       [](DropFixture& f) {
         // One statement with text may take this placeholder, as the row for "n > 0" shows; a
         // range of two may not.
         Construct* r = f.range({f.statement("a"), f.statement("b")});
         return Drop{r, r->next, f.d.do_condition, ROLE_NEXT};
       },
       false},
      {"statement beside a filled operand of an and",
       [](DropFixture& f) {
         // Puts a filled operand in front of the condition child that the factory gave the and.
         // The old child is fetched before set_child replaces the head of the list, then linked
         // behind the operand in both directions. An and takes a further statement beside a filled
         // operand, where the if above refuses one.
         Construct* a = f.make(4320);
         Construct* operand = new_statement("p");  // freed with the and
         Construct* old = get_child(a, ROLE_CONDITION);
         set_child(operand, a, ROLE_CONDITION);
         operand->next = old;
         if (old) old->back = operand;
         return Drop{f.statement("q"), nullptr, operand, ROLE_NEXT};
       },
       true},
      {"and onto the condition placeholder of a do-while",
       [](DropFixture& f) { return Drop{f.make(4320), nullptr, f.d.do_condition, ROLE_NEXT}; },
       true},
      {"or into the filled condition of an if",
       [](DropFixture& f) { return Drop{f.make(4330), nullptr, f.d.if_construct, ROLE_CONDITION}; },
       false},
      {"an and and an or onto one condition placeholder",
       [](DropFixture& f) {
         // Each of the two is a construct for a condition list, and a single and was accepted at
         // this very place, so the refusal is due to there being two.
         Construct* r = f.range({f.make(4320), f.make(4330)});
         return Drop{r, r->next, f.d.do_condition, ROLE_NEXT};
       },
       false},
      {"xor into the body of a function",
       [](DropFixture& f) { return Drop{f.make(4340), nullptr, f.d.two_lines, ROLE_NEXT}; },
       false},
      {"if into a condition list",
       [](DropFixture& f) { return Drop{f.make(FACTORY_IF), nullptr, f.d.do_condition, ROLE_NEXT}; },
       false},
      {"if onto the else placeholder",
       [](DropFixture& f) { return Drop{f.make(FACTORY_IF), nullptr, f.d.else_placeholder, ROLE_NEXT}; },
       true},
      {"while into a for header",
       [](DropFixture& f) { return Drop{f.make(FACTORY_WHILE), nullptr, f.d.for_construct, ROLE_HEADER}; },
       false},
      // Functions and access specifiers.
      {"function into an if's then",
       [](DropFixture& f) { return Drop{f.make(FACTORY_FUNCTION), nullptr, f.d.if_construct, ROLE_THEN}; },
       false},
      {"function into the body of a refinement inside a function",
       [](DropFixture& f) { return Drop{f.make(FACTORY_FUNCTION), nullptr, f.d.refinement, ROLE_BODY}; },
       false},
      {"function after the top-level function",
       [](DropFixture& f) { return Drop{f.make(FACTORY_FUNCTION), nullptr, f.d.function, ROLE_NEXT}; },
       true},
      {"function into a class body",
       [](DropFixture& f) { return Drop{f.make(FACTORY_FUNCTION), nullptr, f.d.public_section, ROLE_NEXT}; },
       true},
      {"private into a function body",
       [](DropFixture& f) { return Drop{f.make(FACTORY_PRIVATE), nullptr, f.d.two_lines, ROLE_NEXT}; },
       false},
      {"protected at top level",
       [](DropFixture& f) { return Drop{f.make(FACTORY_PROTECTED), nullptr, f.d.function, ROLE_NEXT}; },
       false},
      {"public after a section of the class",
       [](DropFixture& f) { return Drop{f.make(FACTORY_PUBLIC), nullptr, f.d.public_section, ROLE_NEXT}; },
       true},
      {"public at the head of the class body",
       [](DropFixture& f) { return Drop{f.make(FACTORY_PUBLIC), nullptr, f.d.class_construct, ROLE_BODY}; },
       true},
      // Segments are judged by their bodies too.
      {"a segment holding a case into a while body",
       [](DropFixture& f) {
         // The segment wraps a case, which has no place in a while body; the next row keeps the
         // segment and the target and changes only the content to a statement.
         return Drop{f.segment_with(f.make(FACTORY_CASE)), nullptr, f.d.while_body, ROLE_NEXT};
       },
       false},
      {"a segment holding a statement into a while body",
       [](DropFixture& f) {
         return Drop{f.segment_with(f.statement("s;")), nullptr, f.d.while_body, ROLE_NEXT};
       },
       true},
      {"a segment into a switch's branch list",
       [](DropFixture& f) {
         // The content is the same statement that was accepted in the while body, so here the
         // branch list as the target makes the difference.
         return Drop{f.segment_with(f.statement("s;")), nullptr, f.d.switch_construct, ROLE_BRANCHES};
       },
       false},
      // Ordinary constructs.
      {"break after a statement of a while body",
       [](DropFixture& f) { return Drop{f.make(FACTORY_BREAK), nullptr, f.d.while_body, ROLE_NEXT}; },
       true},
      {"statement into the refinement's body",
       [](DropFixture& f) { return Drop{f.statement("z;"), nullptr, f.d.refinement, ROLE_BODY}; },
       true},
      {"nothing to drop",
       [](DropFixture& f) { return Drop{nullptr, nullptr, f.d.function, ROLE_NEXT}; },
       false},
      {"no anchor",
       [](DropFixture& f) { return Drop{f.statement("a;"), nullptr, nullptr, ROLE_NEXT}; },
       false},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each row keeps what one row built or relinked from reaching the next, and
    // frees it at the end of the pass.
    DropFixture f;
    // A failed ASSERT leaves the whole test, so no later row runs. Both checks have to come before
    // the row's function, which follows pointers of the sample diagram; a wrong verdict below is
    // only an EXPECT and lets the remaining rows run.
    ASSERT_TRUE(f.buffers.ok());
    ASSERT_NE(f.d.top, nullptr);
    Drop drop = c.make(f);
    EXPECT_EQ(can_drop_range_at(drop.first, drop.last, drop.anchor, drop.role), c.allowed);
  }
}

// A range counts as being at the target both when the anchor lies inside it, at a deeper level
// too, and when the place is the one it already occupies. The first row has its anchor in the
// refinement's body, while the range itself runs from the block to the refinement one level up.
TEST(DropRulesTest, RangeAtTargetFindsConstructsInsideLoadedSegments) {
  DropFixture f;
  ASSERT_NE(f.d.top, nullptr);
  Construct* body = segment_body(f.d.refinement);
  ASSERT_NE(body, nullptr);
  struct Case {
    const char* name;
    Construct* first;
    Construct* last;
    Construct* anchor;
    std::uint16_t role;
    bool expected;
  } cases[] = {
      {"the refinement's body inside a range holding the refinement", f.d.block, f.d.refinement,
       body, ROLE_NEXT, true},
      {"the range's own place", f.d.refinement, nullptr, f.d.block, ROLE_NEXT, true},
      {"the first of a list at its own head", f.d.two_lines, nullptr, f.d.function, ROLE_BODY, true},
      {"another place of the same list", f.d.two_lines, nullptr, f.d.if_construct, ROLE_NEXT, false},
      {"a construct after the range", f.d.block, f.d.refinement, f.d.return_construct, ROLE_NEXT,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_range_at_target(c.first, c.last, c.anchor, c.role), c.expected);
  }
}

TEST(DropRulesTest, CasesAndDefaultsOfARange) {
  DropFixture f;
  ASSERT_NE(f.d.top, nullptr);
  Construct* first_case = f.d.first_case;
  EXPECT_TRUE(all_case_or_default(first_case, f.d.default_branch));
  EXPECT_EQ(find_case_or_default(first_case, nullptr), first_case);
  // An empty range passes the test for "all" although it holds no case, so a true answer alone
  // does not prove that there is one; the search answers null for the same range.
  EXPECT_TRUE(all_case_or_default(nullptr, nullptr));
  EXPECT_EQ(find_case_or_default(nullptr, nullptr), nullptr);
  // The default is the second element: the search over both has to step past the statement to find
  // it, and with the statement as both first and last it must stop before it.
  Construct* mixed = f.range({f.statement("a;"), f.make(FACTORY_DEFAULT)});
  EXPECT_FALSE(all_case_or_default(mixed, mixed->next));
  EXPECT_EQ(find_case_or_default(mixed, mixed->next), mixed->next);
  EXPECT_EQ(find_case_or_default(mixed, mixed), nullptr);  // the range ends before the default
}

TEST(DropRulesTest, TargetNextToAConstruct) {
  DropFixture f;
  ASSERT_NE(f.d.top, nullptr);
  Construct* statement = f.statement("x;");
  Construct* and_construct = f.make(4320);
  // This child still belongs to the and and is freed with it, so it is not registered with the
  // fixture on its own.
  Construct* placeholder_only = get_child(and_construct, ROLE_CONDITION);
  ConstructRange pending{statement, statement, nullptr, 0};
  ConstructRange pending_placeholder{placeholder_only, placeholder_only, nullptr, 0};
  // For a place before a construct the expected anchor is its predecessor with ROLE_NEXT, or the
  // parent with the list's role when the construct is the first. A placeholder that the pending
  // range can replace is itself the anchor, whatever the value of after.
  struct Case {
    const char* name;
    Construct* construct;
    const ConstructRange* pending;
    bool after;
    Construct* anchor;
    std::uint16_t role;
  } cases[] = {
      {"after the while", f.d.while_construct, &pending, true, f.d.while_construct, ROLE_NEXT},
      {"before the while: after its predecessor", f.d.while_construct, &pending, false,
       f.d.if_construct, ROLE_NEXT},
      {"before the first of a body: the head of the list", f.d.two_lines, &pending, false,
       f.d.function, ROLE_BODY},
      {"a replaceable placeholder even before", f.d.else_placeholder, &pending, false,
       f.d.else_placeholder, ROLE_NEXT},
      {"a condition placeholder cannot take only placeholders", f.d.do_condition,
       &pending_placeholder, false, f.d.do_while, ROLE_CONDITION},
      {"no construct", nullptr, &pending, true, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The role starts at 99, which no row expects, so a call that left it unwritten would fail the
    // comparison. The row without a construct relies on this: it wants 0 to be written along with
    // the null anchor.
    std::uint16_t role = 99;
    EXPECT_EQ(target_for_element(f.d.top, c.construct, c.pending, &role, c.after, 0), c.anchor);
    EXPECT_EQ(role, c.role);
  }
  // The same while and pending range gave an anchor in the first row; with null in place of the
  // top construct the answer must be null and the role 0.
  std::uint16_t role = 99;
  EXPECT_EQ(target_for_element(nullptr, f.d.while_construct, &pending, &role, true, 0), nullptr);
  EXPECT_EQ(role, 0);
}

}  // namespace
}  // namespace zent
