// Tests of the line search: which numbers the Line dialog takes, which construct a line
// belongs to, the bound that keeps unrelated bodies on file, and the caret on the line.
#include "editor/line_search.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/formats/segment_bodies.h"
#include "editor/selection.h"
#include "editor/tests/edit_tree_support.h"
#include "editor/tests/line_search_on_file.h"
#include "editor/tests/navigation_test_trees.h"
#include "editor/tests/view_support.h"

namespace zent {
namespace {

using test::list;
using test::segment;
using test::statement;

using test::at;
using test::stmt;
using test::text_of;
using test::titled;

// --- Numbers of the Line dialog ---------------------------------------------------------------

TEST(LineNumberText, TakesOnlyPlainNumbersInsideTheDiagramsLines) {
  test::TreeOwner tree(titled("top", 5, stmt("a", 6)));
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"5", true},      {"6", true},      {"32767", true},  {"00012", true},
      {"0", false},     {"32768", false}, {"99999", false}, {"4", false},
      {"12a", false},   {"abc", false},   {"", false},      {"000012", false},
      {"-1", false},    {" 12", false},   {"+7", false},
  };
  for (const Case& c : cases) {
    std::uint16_t line = 0;
    EXPECT_EQ(parse_line_number_text(c.text, tree.top, &line), c.valid) << c.text;
  }
}

TEST(LineNumberText, OkKeepsTheAcceptedTextForNextTimeAndARefusalChangesNothing) {
  test::TreeOwner tree(titled("top", 1, stmt("a", 2)));
  reset_line_number_text();
  EXPECT_STREQ(line_number_dialog_start().text, "");
  LineNumberDialogValues v = line_number_dialog_start();
  EXPECT_FALSE(accept_line_number_text("40000", tree.top, &v));
  EXPECT_STREQ(line_number_dialog_start().text, "");
  ASSERT_TRUE(accept_line_number_text("120", tree.top, &v));
  EXPECT_EQ(v.line, 120);
  EXPECT_STREQ(line_number_dialog_start().text, "120");
  EXPECT_FALSE(accept_line_number_text("x", tree.top, &v));
  EXPECT_STREQ(v.text, "120");
  reset_line_number_text();
}

TEST(LineNumberValidity, WantsLineNumbersInTheDiagram) {
  test::TreeOwner with(titled("top", 1, stmt("a", 2)));
  test::TreeOwner without(segment("top", statement("a")));
  EXPECT_TRUE(is_valid_line_number(with.top, 2));
  EXPECT_FALSE(is_valid_line_number(with.top, 0));
  EXPECT_FALSE(is_valid_line_number(with.top, 32768));
  EXPECT_FALSE(is_valid_line_number(without.top, 2));
  EXPECT_FALSE(is_valid_line_number(nullptr, 2));
}

TEST(LineMatchPreference, AStatementKeepsItsLineAgainstOthersUnlessALaterStatementFollowsAShortOne) {
  test::TreeOwner t(list({stmt("one", 1), stmt("two\r\nlines", 1), stmt("x\r\ny\r\nz", 1)}));
  Construct* one = t.top;
  Construct* two = one->next;
  Construct* three = two->next;
  Construct* loop = test::node(KIND_WHILE);
  EXPECT_TRUE(is_preferable_line_match(nullptr, one));
  EXPECT_TRUE(is_preferable_line_match(one, two));      // the later statement wins
  EXPECT_TRUE(is_preferable_line_match(two, three));    // one break is still short
  EXPECT_FALSE(is_preferable_line_match(three, one));   // three lines keep the line
  EXPECT_FALSE(is_preferable_line_match(one, loop));    // a statement beats a non-statement
  EXPECT_TRUE(is_preferable_line_match(loop, one));
  free_construct_list(nullptr, loop);
}

// --- The bound of one body -------------------------------------------------------------------------

TEST(BodyLineIndex, ALineLiesInASegmentUpToTheNextLineOfItsBody) {
  // Body: a (5), S (10; title lines 10 and 12), b (20), T (no line), U (30), nothing after.
  Construct* s = titled("S", 10, stmt("s", 11));
  get_child(s, ROLE_HEADER)->next = stmt("title 2", 12);
  set_back_links(get_child(s, ROLE_HEADER), s);
  Construct* t = segment("T", stmt("t", 25));
  Construct* u = titled("U", 30, stmt("u", 31));
  test::TreeOwner body(list({stmt("a", 5), s, stmt("b", 20), t, u}));
  BodyLineIndex index;
  index.build(body.top);
  struct Case {
    const Construct* segment;
    unsigned line;
    bool can;
  } cases[] = {
      {s, 9, false}, {s, 10, true}, {s, 15, true}, {s, 19, true}, {s, 20, false}, {s, 400, false},
      {t, 1, true},  {t, 9999, true}, {u, 29, false}, {u, 30, true}, {u, 32767, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(index.line_can_lie_in(c.segment, c.line), c.can) << text_of(get_child(c.segment, ROLE_HEADER)) << " " << c.line;
}

// --- Searching a diagram ----------------------------------------------------------------------------

class LineSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(state.ok()); }
  void TearDown() override {
    free_line_query(&query);
    test::free_shown_diagram();
    file.reset();
  }
  void show(Construct* top) {
    set_diagram_root(top);
    view = state.add_view(1, top);
  }
  // The tree written and read back with every body on file.
  void show_on_file(Construct* top) {
    file = std::make_unique<test::OnFileDiagram>(top);
    ASSERT_NE(file->root(), nullptr);
    show(file->root());
  }
  Construct* find(unsigned line) {
    EXPECT_EQ(find_line_element(line, &query, false), 1) << line;
    return query.exact;
  }
  int loaded_segments() {
    int n = 0;
    for (Construct* c : test::all_constructs(diagram_root()))
      if (c->kind == KIND_SEGMENT && c != diagram_root() && (segment_flags(c) & SEGMENT_BODY_LOADED)) ++n;
    return n;
  }

  test::ViewState state;
  std::unique_ptr<test::OnFileDiagram> file;
  ViewWindow* view = nullptr;
  LineQuery query;
};


TEST_F(LineSearchTest, ALineInsideAStatementOfSeveralLinesFindsThatStatement) {
  show(titled("top", 1, list({stmt("a", 100), stmt("x\r\ny\r\nz", 119), stmt("b", 130)})));
  Construct* three = segment_body(diagram_root())->next;
  EXPECT_EQ(find(120), three);
  EXPECT_EQ(query.view->selection_first, three);
  set_caret_to_line(120, &query);
  EXPECT_EQ(query.view->caret.line, 1);
  EXPECT_EQ(query.view->caret.column, 0);
  EXPECT_EQ(query.view->anchor.line, 1);
  EXPECT_EQ(query.view->anchor.column, 1);
  // A line past the text's end keeps the caret on its last line.
  set_caret_to_line(125, &query);
  EXPECT_EQ(query.view->caret.line, 2);
  EXPECT_EQ(query.view->anchor.column, 1);
}

TEST_F(LineSearchTest, SharedLinesGoToTheStatementThatKeepsThem) {
  // line 50: a statement and a following if (its condition carries no line of its own);
  // line 60: two one-line statements; line 70: a three-line statement, then a statement.
  Construct* branch = test::node(KIND_IF, {{ROLE_CONDITION, statement("c")},
                                           {ROLE_THEN, stmt("t", 51)},
                                           {ROLE_ELSE, stmt("e", 52)}});
  show(titled("top", 1,
              list({stmt("s50", 50), at(branch, 50), stmt("first60", 60), stmt("second60", 60),
                    stmt("x\r\ny\r\nz", 70), stmt("after70", 70)})));
  EXPECT_EQ(text_of(find(50)), "s50");
  EXPECT_EQ(text_of(find(60)), "second60");
  EXPECT_EQ(text_of(find(70)), "x\r\ny\r\nz");
  EXPECT_EQ(text_of(find(52)), "e");
}

TEST_F(LineSearchTest, ALineBetweenConstructsFindsNothingButKeepsThePrecedingOne) {
  show(titled("top", 1, list({stmt("p1\r\np2", 10), stmt("q", 20)})));
  EXPECT_EQ(find(15), nullptr);
  EXPECT_EQ(text_of(query.preceding), "p1\r\np2");
  // Line 11 is the preceding statement's second line.
  EXPECT_EQ(text_of(find(11)), "p1\r\np2");
  EXPECT_EQ(find_line_element(0, &query, false), 0);
  EXPECT_EQ(find_line_element(32768, &query, false), 0);
}

TEST_F(LineSearchTest, OnlyTheBodiesOnTheWayToTheLineAreRead) {
  // top: a (2), A (10: a1 11, B (15: b1 16, b2 17), a2 19), C (20: c 21 .. 29), D (30: d 31)
  Construct* b = titled("B", 15, list({stmt("b1", 16), stmt("b2", 17)}));
  Construct* a = titled("A", 10, list({stmt("a1", 11), b, stmt("a2", 19)}));
  Construct* c = titled("C", 20, list({stmt("c1", 21), stmt("c5", 25), stmt("c9", 29)}));
  Construct* d = titled("D", 30, stmt("d1", 31));
  show_on_file(titled("top", 1, list({stmt("a", 2), a, c, d})));
  EXPECT_EQ(loaded_segments(), 0);
  struct Case {
    unsigned line;
    const char* text;
    const char* segment;  // title of the segment the working view shows
    unsigned long loaded;
  } cases[] = {
      {2, "a", "top", 0}, {25, "c5", "C", 1}, {17, "b2", "B", 2}, {31, "d1", "D", 1}, {19, "a2", "A", 1},
  };
  for (const Case& k : cases) {
    query.bodies_loaded = 0;
    EXPECT_EQ(text_of(find(k.line)), k.text) << k.line;
    EXPECT_EQ(query.bodies_loaded, k.loaded) << k.line;
    EXPECT_EQ(text_of(get_child(query.view->shown_segment, ROLE_HEADER)), k.segment) << k.line;
    EXPECT_EQ(query.view->selection_first, query.exact);
    free_line_query(&query);
    discard_clean_segments(diagram_root());
    EXPECT_EQ(loaded_segments(), 0) << k.line;
  }
}

TEST_F(LineSearchTest, ASecondPassEntersEveryBodyWhenTheBoundMisses) {
  // A segment whose body holds a line below its own: the first pass cannot find it there.
  Construct* odd = titled("odd", 40, stmt("early", 5));
  show_on_file(titled("top", 1, list({stmt("a", 2), odd, stmt("z", 50)})));
  EXPECT_EQ(find_line_element(5, &query, true), 1);
  EXPECT_EQ(query.exact, nullptr);
  EXPECT_EQ(text_of(find(5)), "early");
}

TEST_F(LineSearchTest, InAGeneratedDiagramOnlyTheBodiesOnThePathAreRead) {
  // About 10,000 constructs in 85 segments, four levels, every body on file.
  test::LineDiagramGenerator generator(120, 4, 3);
  Construct* tree = generator.build();
  ASSERT_NE(tree, nullptr);
  ASSERT_GT(generator.constructs(), 10000);
  const std::vector<test::LineProbe> probes = generator.probes();
  show_on_file(tree);
  int checked = 0;
  for (std::size_t i = 0; i < probes.size(); i += 7) {
    const test::LineProbe& p = probes[i];
    query.bodies_loaded = 0;
    Construct* found = find(p.line);
    ASSERT_NE(found, nullptr) << p.line;
    EXPECT_EQ(found->line, p.line);
    EXPECT_EQ(query.bodies_loaded, static_cast<unsigned long>(p.depth)) << p.line;
    EXPECT_EQ(loaded_segments(), p.depth) << p.line;
    free_line_query(&query);
    discard_clean_segments(diagram_root());
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

}  // namespace
}  // namespace zent
