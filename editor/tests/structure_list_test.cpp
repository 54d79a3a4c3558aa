// Tests of the Structure list without its window: row texts, the refill that keeps the rows
// before a change, the construct behind a row, opening a row in the current or a new window
// (bodies on file), and printing the rows through a recording list printer.
#include "editor/structure_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/formats/segment_bodies.h"
#include "core/platform/helpers.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/mouse_modes.h"
#include "editor/selection.h"
#include "editor/tests/line_search_on_file.h"
#include "editor/tests/navigation_test_trees.h"
#include "editor/tests/view_support.h"
#include "editor/undo.h"
#include "editor/view_commands.h"

namespace zent {
namespace {

using test::list;
using test::node;
using test::statement;
using test::text_of;

// A class or function with one header statement and a body.
Construct* with_header(std::uint16_t kind, const char* header, Construct* body = nullptr) {
  // Without a body the construct gets the statement "x;", so the role ROLE_BODY is filled in
  // either case.
  return node(kind, {{ROLE_HEADER, statement(header)}, {ROLE_BODY, body ? body : statement("x;")}});
}
Construct* klass(const char* header, Construct* body = nullptr) { return with_header(KIND_CLASS, header, body); }
Construct* function(const char* header, Construct* body = nullptr) {
  return with_header(KIND_FUNCTION, header, body);
}
Construct* seg(const char* title, Construct* body) { return test::segment(title, body); }

// The rows as a vector, with what the refill did to them.
class VectorRows : public StructureRows {
 public:
  // The rows outlive a refill, so the next one meets the rows of the last. The counters tell
  // whether it rewrote them or left them alone.
  std::vector<std::string> rows;
  int selected = -1;
  int deletes = 0;
  // Keeps the index of the first deletion since forget_changes(); later deletions leave it as it
  // is. -1 means that nothing was deleted.
  int first_deleted = -1;
  int appends = 0;
  int redraw_offs = 0;
  int current_sets = 0;  // times the current row was set

  int count() const override { return static_cast<int>(rows.size()); }
  void text(int index, char* buffer, std::size_t size) const override {
    // An index outside the rows gives an empty text, and a text longer than the buffer is cut with
    // its end mark kept.
    std::snprintf(buffer, size, "%s", index >= 0 && index < count() ? rows[index].c_str() : "");
  }
  void delete_from(int index) override {
    ++deletes;
    if (first_deleted < 0) first_deleted = index;
    // Drops the row at the index and all after it; with 5 rows, delete_from(2) leaves rows 0 and
    // 1.
    rows.resize(static_cast<std::size_t>(index));
  }
  void append(const char* text) override {
    ++appends;
    rows.push_back(text);
  }
  int current() const override { return selected; }
  void set_current(int index) override {
    ++current_sets;
    selected = index;
  }
  void set_redraw(bool on) override {
    if (!on) ++redraw_offs;
  }
  // Leaves the rows, the highlight, redraw_offs and current_sets alone, so a test that counts
  // highlight changes has to reset current_sets itself.
  void forget_changes() {
    deletes = appends = 0;
    first_deleted = -1;
  }
};

// What the fake command platform answers and what it was asked to do: a test sets the held keys
// and the refusal to end an edit, and reads the views opened.
struct Recorded {
  unsigned keys = 0;
  std::vector<ViewWindow*> new_views;
  bool inplace_refuses = false;
};
// The platform's lambdas capture nothing, so they reach the running test's record through this
// pointer. SetUp sets it before installing them.
Recorded* g_rec = nullptr;

class StructureListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(state.ok());
    g_rec = &rec;
    saved_separate_ = segment_in_separate_window;
    // Switched off, so that the tests start from the same setting whatever was there before;
    // TearDown restores it.
    segment_in_separate_window = false;
    EditCommandPlatform p;
    p.held_keys = [] { return g_rec->keys; };
    p.end_inplace_edit = [] { return !g_rec->inplace_refuses; };
    p.open_new_view = [](ViewWindow* source) -> ViewWindow* {
      // Each new view gets its own fake window: the first 50, the second 51. These stay apart from
      // the view made with 1 and the frame made with 99 as long as fewer than 49 are opened.
      ViewWindow* v = insert_new_view(test::fake_window(50 + static_cast<int>(g_rec->new_views.size())),
                                      current_view, source);
      g_rec->new_views.push_back(v);
      return v;
    };
    set_edit_command_platform(p);
  }
  void TearDown() override {
    // The shown diagram is freed while its file object still exists; only then is the file
    // released.
    test::free_shown_diagram();
    file_.reset();
    // The platform is emptied before g_rec becomes null, because its lambdas read through that
    // pointer without a check.
    set_edit_command_platform(EditCommandPlatform{});
    segment_in_separate_window = saved_separate_;
    capture_modifier_keys(true);
    g_rec = nullptr;
  }

  // Links and numbers the tree, then makes it the shown diagram. With on_file the root shown is
  // the one the file object returns, so tests must look their constructs up from diagram_root()
  // and not keep pointers to what they built.
  void show(Construct* top, bool on_file = false) {
    set_back_links(top, nullptr);
    renumber_segments(top, 0);
    if (on_file) {
      file_ = std::make_unique<test::OnFileDiagram>(top);
      top = file_->root();
      ASSERT_NE(top, nullptr);
    }
    set_diagram_root(top);
    // The first call adds the view, and a later call in the same test would reuse it with its
    // selection cleared.
    if (!view) view = state.add_view(1, top);
    else ASSERT_TRUE(set_view_segment(view, top, VIEW_SEGMENT_CLEAR_SELECTION));
    view->paint_pending = 0;
  }
  // Returns a copy of the row texts and leaves the outcome in last. The highlight is worked out
  // from current_view, not from the fixture's view member.
  std::vector<std::string> refill(std::uint16_t kind, bool incremental = false) {
    last = refill_structure_rows(&rows, diagram_root(), kind, current_view, incremental);
    return rows.rows;
  }

  // top: "a;", 1 "One" (1.1 "Inner" (class A { class B { m() } }), 1.2 "Second"), 2 "Two"
  //      (function f, class C { class D { class E { g() } } })
  void show_sample(bool on_file = false) {
    Construct* b = klass("class B", function("void m()"));
    Construct* a = klass("class A", b);
    Construct* inner = seg("Inner", a);
    // The title has two lines on purpose: a row shows only "Second", while the construct keeps the
    // whole text.
    Construct* second = seg("Second\r\nmore", statement("s;"));
    Construct* one = seg("One", list({inner, second}));
    Construct* e = klass("class E", function("int g(int x)"));
    // The third class level is what makes the path of g long enough to be shortened to
    // "C::...::E::g".
    Construct* d = klass("class D", e);
    Construct* c = klass("class C", d);
    Construct* two = seg("Two", list({function("void f()"), c}));
    show(seg("main", list({statement("a;"), one, two})), on_file);
  }

  test::ViewState state;
  Recorded rec;
  VectorRows rows;
  StructureRefill last;
  ViewWindow* view = nullptr;
  WindowRef frame = test::fake_window(99);

 private:
  std::unique_ptr<test::OnFileDiagram> file_;
  bool saved_separate_ = false;
};

// --- Types and row texts ---------------------------------------------------------------------

TEST(StructureListTypes, KindsAndTextsOfTheTypes) {
  struct Case {
    // The type is the position in the list of types, kind is what the refill takes. Java mode
    // changes only the text for type 1, not its kind.
    int type;
    bool java;
    std::uint16_t kind;
    const char* text;
  } cases[] = {
      {0, false, KIND_SEGMENT, "Segments"},
      {1, false, KIND_CLASS, "Classes"},
      {1, true, KIND_CLASS, "Classes/Interfaces"},
      {2, false, KIND_FUNCTION, "Functions"},
  };
  char buffer[64];
  for (const Case& c : cases) {
    EXPECT_EQ(levellist_kind(c.type), c.kind) << c.type;
    ASSERT_TRUE(levellist_type_text(c.type, c.java, buffer, sizeof buffer)) << c.type;
    EXPECT_STREQ(buffer, c.text) << c.type;
  }
  // The list of types ends at the first empty text.
  EXPECT_FALSE(levellist_type_text(3, false, buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(levellist_type_text(-1, false, buffer, sizeof buffer));
  // A type outside the list falls back to segments, although it has no text.
  EXPECT_EQ(levellist_kind(7), KIND_SEGMENT);
}

TEST_F(StructureListTest, RowTextsOfSegmentsClassesAndFunctions) {
  show_sample();
  Construct* top = diagram_root();
  // The body of the top starts with the statement "a;", so segment 1 is the construct after it.
  Construct* one = segment_body(top)->next;
  Construct* inner = segment_body(one);
  Construct* second = inner->next;
  Construct* a = segment_body(inner);
  Construct* b = get_child(a, ROLE_BODY);
  Construct* m = get_child(b, ROLE_BODY);
  Construct* two = one->next;
  Construct* f = segment_body(two);
  Construct* c = f->next;
  Construct* d = get_child(c, ROLE_BODY);
  Construct* e = get_child(d, ROLE_BODY);
  Construct* g = get_child(e, ROLE_BODY);
  struct Case {
    const char* what;
    Construct* c;
    const char* row;
  } cases[] = {
      {"the top segment", top, "Top"},
      {"a segment below the top", one, "1 One"},
      {"a nested segment", inner, "1.1 Inner"},
      {"only the title's first line", second, "1.2 Second"},
      {"an outer class", a, "class A"},
      {"a class in one class", b, "A::class B"},
      {"a method in two classes", m, "A::B::m"},
      {"a function in no class", f, "f"},
      {"a class in two classes", e, "C::D::class E"},
      {"a method in three classes", g, "C::...::E::g"},
      {"not listed", segment_body(top), ""},
  };
  char row[kStructureRowSize];
  // Up to two enclosing classes are written out, as in "A::B::m". From three on, only the
  // outermost and the nearest stay, with "..." between them. A class row keeps its header text,
  // while a function row is cut to the name.
  for (const Case& k : cases) EXPECT_STREQ(format_structure_row(k.c, row), k.row) << k.what;
}

TEST_F(StructureListTest, HeadersWithoutNamesTextsOrAnEndAreShownAsTheyAre) {
  // 400 characters, more than a row holds, so that the cut at kStructureRowLength shows.
  std::string long_header(400, 'x');
  Construct* nameless = klass("{");
  Construct* lines = function("a b\r\nc d");
  // A header not yet filled in: its row is the prompt in angle brackets, never an empty text.
  Construct* placeholder_header = node(KIND_FUNCTION, {{ROLE_HEADER, test::placeholder(KIND_FUNCTION, ROLE_HEADER)},
                                                       {ROLE_BODY, statement("x;")}});
  Construct* too_long = function(long_header.c_str());
  show(seg("main", list({nameless, lines, placeholder_header, too_long})));
  char row[kStructureRowSize];
  EXPECT_STREQ(format_structure_row(nameless, row), "{") << "no class name: the whole header";
  // Copied into a string because the next call writes into the same row buffer.
  const std::string joined = format_structure_row(lines, row);
  EXPECT_EQ(joined.find('\r'), std::string::npos) << joined;
  EXPECT_EQ(joined.find('\n'), std::string::npos) << joined;
  const std::string prompt = format_structure_row(placeholder_header, row);
  ASSERT_FALSE(prompt.empty());
  EXPECT_EQ(prompt.front(), '<') << prompt;
  EXPECT_EQ(prompt.back(), '>') << prompt;
  // Exact equality: the row is filled to its limit, not merely kept below it.
  EXPECT_EQ(std::string(format_structure_row(too_long, row)).size(), kStructureRowLength);
}

// --- Refill ----------------------------------------------------------------------------------

TEST_F(StructureListTest, OneSegmentListsTopAlone) {
  show(seg("main", statement("a;")));
  EXPECT_EQ(refill(KIND_SEGMENT), (std::vector<std::string>{"Top"}));
  EXPECT_EQ(last.select_row, 0) << "the window shows the top";
  EXPECT_EQ(rows.selected, 0);
  EXPECT_TRUE(last.changed);
  EXPECT_EQ(refill(KIND_FUNCTION), std::vector<std::string>{}) << "no function";
  // The row "Top" of the refill before has to go too, and with no rows left there is no highlight.
  EXPECT_EQ(rows.selected, -1);
}

// The refill carries each row's surroundings down its walk (the enclosing segment's number,
// the classes around): its rows are the rows made one by one by walking up from each
// construct, also for classes around segments, segments inside statements' lists and
// deep segment numbers.
TEST_F(StructureListTest, RowsOfTheRefillAreTheRowsMadeOneByOne) {
  Construct* deep = seg("Deep", function("void deep()"));
  // Each turn wraps the last segment in a new one, giving 60 "Level" segments around "Deep". The
  // outermost is 2.1, so the number of "Deep" is 2 followed by 61 times ".1".
  for (int i = 0; i < 60; ++i) deep = seg("Level", list({statement("x;"), deep}));
  Construct* in_branch = seg("In branch", function("void h()"));
  // A segment inside a branch is counted like one directly in the body: it becomes 1.2, after
  // "Methods".
  Construct* branching = node(KIND_IF, {{ROLE_CONDITION, statement("c")}, {ROLE_THEN, in_branch}});
  // Here the segment lies between the class and its functions. The rows "K::k1" and "K::k2" show
  // that a class outside the segment still counts as enclosing.
  Construct* around_segment = klass("class K", seg("Methods", list({function("void k1()"), function("void k2()")})));
  Construct* one = seg("One", list({around_segment, branching}));
  show(seg("main", list({statement("a;"), one, seg("Two", list({function("void f()"), deep}))})), true);
  for (std::uint16_t kind : {KIND_SEGMENT, KIND_CLASS, KIND_FUNCTION}) {
    const std::vector<std::string> refilled = refill(kind);
    ASSERT_FALSE(refilled.empty()) << kind;
    char row[kStructureRowSize];
    for (std::size_t i = 0; i < refilled.size(); ++i) {
      // Row i of the refill must be construct i of the lookup. If the two walks took a different
      // order, a click would open another construct than the row names.
      Construct* listed = find_listed_construct(diagram_root(), kind, static_cast<int>(i));
      ASSERT_NE(listed, nullptr) << kind << " row " << i;
      EXPECT_EQ(refilled[i], format_structure_row(listed, row)) << kind << " row " << i;
    }
  }
  const std::vector<std::string> functions = refill(KIND_FUNCTION);
  // Only the start is compared: "deep" comes last, after "f".
  EXPECT_EQ(std::vector<std::string>(functions.begin(), functions.begin() + 4),
            (std::vector<std::string>{"K::k1", "K::k2", "h", "f"}));
  const std::vector<std::string> segments = refill(KIND_SEGMENT);
  EXPECT_EQ(std::vector<std::string>(segments.begin(), segments.begin() + 5),
            (std::vector<std::string>{"Top", "1 One", "1.1 Methods", "1.2 In branch", "2 Two"}));
  // Top, One, Methods, In branch and Two make 5; the 60 "Level" segments and "Deep" make the other
  // 61.
  EXPECT_EQ(segments.size(), 5u + 61u);
}

TEST_F(StructureListTest, EachTypeListsItsKindInWalkOrder) {
  show_sample(true);
  EXPECT_EQ(refill(KIND_SEGMENT),
            (std::vector<std::string>{"Top", "1 One", "1.1 Inner", "1.2 Second", "2 Two"}));
  // An outer class comes before the classes inside it. The rows of the segment refill just before
  // are replaced, since the same list serves every kind.
  EXPECT_EQ(refill(KIND_CLASS),
            (std::vector<std::string>{"class A", "A::class B", "class C", "C::class D", "C::D::class E"}));
  EXPECT_EQ(refill(KIND_FUNCTION), (std::vector<std::string>{"A::B::m", "f", "C::...::E::g"}));
  EXPECT_GT(rows.redraw_offs, 0) << "the list does not redraw while it is filled";
}

TEST_F(StructureListTest, RenamingATitleRewritesThatRowAndThoseAfterIt) {
  show_sample();
  refill(KIND_SEGMENT);
  // The first refill built the rows and was counted; the counters start again so that only the
  // second one is seen.
  rows.forget_changes();
  EXPECT_EQ(refill(KIND_SEGMENT).size(), 5u);
  EXPECT_FALSE(last.changed) << "nothing changed: nothing rewritten";
  EXPECT_EQ(rows.deletes + rows.appends, 0);

  Construct* inner = segment_body(segment_body(diagram_root())->next);
  Construct* title = get_child(inner, ROLE_HEADER);
  set_construct_text(title, pool_strdup("Renamed"));
  rows.forget_changes();
  EXPECT_EQ(refill(KIND_SEGMENT),
            (std::vector<std::string>{"Top", "1 One", "1.1 Renamed", "1.2 Second", "2 Two"}));
  EXPECT_TRUE(last.changed);
  // The refill compares from the top: "Top" and "1 One" still match, row 2 does not, so it deletes
  // from 2 and appends the remaining 3 of 5 rows.
  EXPECT_EQ(rows.first_deleted, 2) << "rows before 1.1 stay";
  EXPECT_EQ(rows.appends, 3) << "1.1 and every row after it";
}

TEST_F(StructureListTest, ARemovedSegmentDropsTheRowsLeftOver) {
  show_sample();
  refill(KIND_SEGMENT);
  Construct* one = segment_body(diagram_root())->next;
  Construct* two = one->next;
  // Cut out by hand and kept in two, not freed; the segment has to be linked back below so that it
  // belongs to the tree again before TearDown.
  one->next = nullptr;  // segment 2 leaves the diagram
  renumber_segments(diagram_root(), 0);
  // The four rows left equal the first four of the old list, so the only difference is the surplus
  // row at the end.
  EXPECT_EQ(refill(KIND_SEGMENT), (std::vector<std::string>{"Top", "1 One", "1.1 Inner", "1.2 Second"}));
  one->next = two;
  EXPECT_EQ(refill(KIND_SEGMENT, false).size(), 5u);
  refill_structure_rows(&rows, nullptr, KIND_SEGMENT, view, false);
  EXPECT_TRUE(rows.rows.empty()) << "no diagram, no rows";
  EXPECT_EQ(rows.selected, -1);
}

TEST_F(StructureListTest, TheHighlightedRowFollowsTheWindow) {
  show_sample();
  Construct* one = segment_body(diagram_root())->next;
  Construct* inner = segment_body(one);
  Construct* a = segment_body(inner);
  Construct* m = get_child(get_child(a, ROLE_BODY), ROLE_BODY);
  // The default body "x;" of m: a selection inside the function, not the function itself.
  Construct* in_m = get_child(m, ROLE_BODY);
  ASSERT_TRUE(set_view_segment(view, inner, VIEW_SEGMENT_CLEAR_SELECTION));
  refill(KIND_SEGMENT);
  // Segment rows follow the segment the window shows, while function and class rows follow the
  // selection.
  EXPECT_EQ(rows.selected, 2) << "the shown segment 1.1";

  set_view_selection(view, in_m, in_m);
  refill(KIND_FUNCTION);
  EXPECT_EQ(rows.selected, 0) << "the function around the selection";
  refill(KIND_CLASS);
  EXPECT_EQ(rows.selected, 1) << "the nearest class around the selection (B)";

  // Incremental: nothing rebuilt, only the highlight moves.
  set_view_selection(view, a, a);
  rows.forget_changes();
  rows.current_sets = 0;
  // An incremental call relies on the rows already there, so it must ask for the same kind as the
  // refill before it, here classes.
  last = refill_structure_rows(&rows, diagram_root(), KIND_CLASS, view, true);
  EXPECT_EQ(rows.deletes + rows.appends, 0);
  EXPECT_EQ(rows.selected, 0) << "class A itself selected";
  EXPECT_EQ(rows.current_sets, 1);
  last = refill_structure_rows(&rows, diagram_root(), KIND_CLASS, view, true);
  EXPECT_EQ(rows.current_sets, 1) << "already there: the row is not set again";
  clear_view_selection(view);
  refill(KIND_CLASS);
  // Without a selection no class is highlighted, although the window still shows the segment that
  // holds class A.
  EXPECT_EQ(rows.selected, -1);
}

TEST_F(StructureListTest, ARowFindsItsConstructThroughSkeletonsOnFile) {
  show_sample(true);
  Construct* two = segment_body(diagram_root())->next->next;
  // Makes sure that the body of segment 2 is still on file; otherwise the lookup below would prove
  // nothing about skeletons.
  ASSERT_FALSE(segment_flags(two) & SEGMENT_BODY_LOADED);
  Construct* g = find_listed_construct(diagram_root(), KIND_FUNCTION, 2);
  ASSERT_NE(g, nullptr);
  char row[kStructureRowSize];
  EXPECT_STREQ(format_structure_row(g, row), "C::...::E::g");
  EXPECT_FALSE(segment_flags(two) & SEGMENT_BODY_LOADED) << "the skeleton is enough";
  // The sample has three functions, so index 3 is the first one past the end. Bad indexes and a
  // missing diagram give null.
  EXPECT_EQ(find_listed_construct(diagram_root(), KIND_FUNCTION, 3), nullptr);
  EXPECT_EQ(find_listed_construct(diagram_root(), KIND_FUNCTION, -1), nullptr);
  EXPECT_EQ(find_listed_construct(nullptr, KIND_FUNCTION, 0), nullptr);
}

// --- Opening rows --------------------------------------------------------------------------

TEST_F(StructureListTest, AFunctionRowOpensItsSegmentWithTheFunctionSelected) {
  show_sample(true);
  refill(KIND_FUNCTION);
  capture_modifier_keys(false);
  // Row 2 is the method g, three classes deep in segment 2, which the window does not show yet.
  ASSERT_EQ(open_structure_list_item(frame, rows.rows[2].c_str(), 2, KIND_FUNCTION, true), 1);
  EXPECT_TRUE(rec.new_views.empty());
  ASSERT_NE(view->shown_segment, nullptr);
  EXPECT_EQ(text_of(get_child(view->shown_segment, ROLE_HEADER)), "Two");
  ASSERT_NE(view->selection_first, nullptr);
  EXPECT_EQ(view->selection_first, view->selection_last);
  char row[kStructureRowSize];
  EXPECT_STREQ(format_structure_row(view->selection_first, row), "C::...::E::g");
  // Compared by pointer: a node left from a tree since replaced could have the same text and pass
  // the check above, but not this one.
  EXPECT_EQ(view->selection_first, find_listed_construct(diagram_root(), KIND_FUNCTION, 2))
      << "the selection is in the tree as it is now";
}

TEST_F(StructureListTest, CtrlOpensTheRowInANewWindow) {
  show_sample(true);
  refill(KIND_FUNCTION);
  // The keys are set before they are captured, and captured before the row is opened; opening goes
  // by the captured state.
  rec.keys = HELD_KEY_CTRL;
  capture_modifier_keys(false);
  ASSERT_EQ(open_structure_list_item(frame, rows.rows[0].c_str(), 0, KIND_FUNCTION, true), 1);
  ASSERT_EQ(rec.new_views.size(), 1u);
  ViewWindow* made = rec.new_views[0];
  // Row 0 is the method m; its class A stands in the segment "Inner", so that is what the new
  // window shows.
  EXPECT_EQ(text_of(get_child(made->shown_segment, ROLE_HEADER)), "Inner");
  char row[kStructureRowSize];
  ASSERT_NE(made->selection_first, nullptr);
  EXPECT_STREQ(format_structure_row(made->selection_first, row), "A::B::m");
  EXPECT_EQ(view->shown_segment, diagram_root()) << "the current window stays";
  // Without permission for a new window (the Print dialog's View) it is the current one.
  ASSERT_EQ(open_structure_list_item(frame, rows.rows[1].c_str(), 1, KIND_FUNCTION, false), 1);
  // Ctrl still counts as held, so it is the false in the last argument alone that keeps the number
  // of windows at one. Row 1 is "f" in segment 2.
  EXPECT_EQ(rec.new_views.size(), 1u);
  EXPECT_EQ(text_of(get_child(view->shown_segment, ROLE_HEADER)), "Two");
}

TEST_F(StructureListTest, SegmentRowsOpenByNumberAndTheShownOneIsKnown) {
  show_sample(true);
  refill(KIND_SEGMENT);
  capture_modifier_keys(false);
  EXPECT_TRUE(structure_row_is_shown(rows.rows[0].c_str(), KIND_SEGMENT, view)) << "Top";
  EXPECT_FALSE(structure_row_is_shown(rows.rows[3].c_str(), KIND_SEGMENT, view));
  ASSERT_EQ(open_structure_list_item(frame, rows.rows[3].c_str(), 3, KIND_SEGMENT, true), 1);
  // The row reads "1.2 Second", yet the right segment is found, because segments are found by the
  // number and not by the title.
  EXPECT_EQ(text_of(get_child(view->shown_segment, ROLE_HEADER)), "Second\r\nmore");
  EXPECT_TRUE(structure_row_is_shown(rows.rows[3].c_str(), KIND_SEGMENT, view));
  EXPECT_FALSE(structure_row_is_shown(rows.rows[0].c_str(), KIND_SEGMENT, view));
  EXPECT_FALSE(structure_row_is_shown(rows.rows[3].c_str(), KIND_FUNCTION, view))
      << "only segment rows are compared";
  // The top has no number; its row is recognised by the word "Top".
  ASSERT_EQ(open_structure_list_item(frame, "Top", 0, KIND_SEGMENT, true), 1);
  EXPECT_EQ(view->shown_segment, diagram_root());
  // A number no segment has opens nothing; an edit that cannot end keeps everything.
  EXPECT_EQ(open_structure_list_item(frame, "7 Gone", 5, KIND_SEGMENT, true), 0);
  EXPECT_EQ(view->shown_segment, diagram_root());
  // From here the platform answers that the edit cannot end. Row 1 is a good row, so the 0 comes
  // from this refusal.
  rec.inplace_refuses = true;
  EXPECT_EQ(open_structure_list_item(frame, rows.rows[1].c_str(), 1, KIND_SEGMENT, true), 0);
  EXPECT_EQ(view->shown_segment, diagram_root());
}

TEST_F(StructureListTest, OpeningARowWhileAMoveWaitsForItsPlaceIsPartOfTheMove) {
  show_sample(true);
  refill(KIND_SEGMENT);
  // The statement "a;" stands in the top segment, so the Move starts there and has to continue in
  // another segment.
  Construct* moved = segment_body(diagram_root());
  set_view_selection(view, moved, moved);
  UndoGroup* group = begin_command_group(frame, view, current_undo_group, kMoveCommandId);
  ASSERT_NE(group, nullptr);
  // The mouse mode is global and the fixture does not restore it, so the test has to do so itself.
  const std::int16_t saved_mode = current_mouse_mode;
  current_mouse_mode = MOUSE_MODE_INSERTION_POINT;
  capture_modifier_keys(false);
  // Row 4 is "2 Two". In this mode the row changes the shown segment as a step of the open group.
  EXPECT_EQ(open_structure_list_item(frame, rows.rows[4].c_str(), 4, KIND_SEGMENT, true), 1);
  EXPECT_EQ(text_of(get_child(view->shown_segment, ROLE_HEADER)), "Two");
  EXPECT_EQ(group->segment, view->shown_segment) << "the Move goes on in the new segment";
  EXPECT_EQ(view->selection_first, nullptr);
  bool recorded = false;
  // The steps are linked from the newest to the oldest, and the one sought may be anywhere among
  // them.
  for (UndoStep* step = group->steps; step; step = step->older) recorded |= step->op == UNDO_SHOWN_SEGMENT;
  EXPECT_TRUE(recorded);
  EXPECT_FALSE(segment_flags(diagram_root()) & SEGMENT_CLEAN) << "the Move may leave the top";
  current_mouse_mode = saved_mode;
  abort_command_group(frame, view, group);
  // Follows from the recorded step checked above: taking the group back also undoes the change of
  // segment.
  EXPECT_EQ(view->shown_segment, diagram_root()) << "the Move taken back shows the top again";
  clear_undo_history(frame);
}

// --- Printing --------------------------------------------------------------------------------

struct PrintLog {
  // One string for each printing call, in the order made, so a test can compare a whole job at
  // once. The measuring members are not logged.
  std::vector<std::string> calls;
  // What begin_list_print returns; 0 plays a print job that could not be started.
  int begin_answer = 1;
};
PrintLog* g_print = nullptr;

ListPrintEngine recording_engine() {
  ListPrintEngine e;
  e.set_page_header = [](bool on, const char* t) {
    g_print->calls.push_back(std::string("header ") + (on ? t : "off"));
  };
  e.begin_list_print = [](WindowRef) {
    g_print->calls.push_back("begin");
    return g_print->begin_answer;
  };
  e.set_page_counter = [](unsigned page) { g_print->calls.push_back("page " + std::to_string(page)); };
  e.print_list_title = [](const char* t) {
    g_print->calls.push_back(std::string("title ") + t);
    return 1;
  };
  e.print_wrapped_text = [](const char* t, int x, int indent) {
    // Written as the text, then @ with the left position, then + with the hanging indent of the
    // wrapped lines.
    g_print->calls.push_back(std::string("text ") + t + " @" + std::to_string(x) + " +" + std::to_string(indent));
    return 1;
  };
  e.list_new_line = [] {
    g_print->calls.push_back("line");
    return 1;
  };
  e.end_list_print = [] {
    g_print->calls.push_back("end");
    return 1;
  };
  // These fixed measures make the expected indents easy to work out: 10 a character, a text area
  // from 100 to 300, so 200 wide with a half of 100, and an average character of 8.
  e.text_width = [](const char*, std::size_t n) { return static_cast<int>(10 * n); };  // 10 a character
  e.text_left = [] { return 100; };
  e.text_right = [] { return 300; };
  e.average_char_width = [] { return 8; };
  return e;
}

class StructurePrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_print = &log;
    set_list_print_engine(recording_engine());
    saved_java_ = settings.java_mode;
    // Java mode changes the title for classes, so the tests begin with it off and switch it on
    // where they need it.
    settings.java_mode = 0;
  }
  void TearDown() override {
    // The engine is emptied before g_print is cleared, because its members write through that
    // pointer.
    set_list_print_engine(ListPrintEngine{});
    settings.java_mode = saved_java_;
    g_print = nullptr;
  }
  PrintLog log;
  VectorRows rows;
  std::uint16_t saved_java_ = 0;
};

TEST_F(StructurePrintTest, SegmentRowsHangBehindTheirNumbers) {
  // The indent is the width up to and including the first blank: "1.12 " has 5 characters and
  // gives 50. The length of the title after it does not matter.
  rows.rows = {"Top", "1 One", "1.12 A title longer than the indent may be"};
  ASSERT_EQ(print_structure_list_rows(nullptr, &rows, true, 5, LEVELLIST_SEGMENTS), 1);
  EXPECT_EQ(log.calls, (std::vector<std::string>{
                           "header %AP%-V%VN% - %FN% %->% %PD% %PT% Page %##%", "begin",
                           "title Structure - Segments", "page 5",
                           "text Top @100 +30", "line",     // no blank: the whole row
                           "text 1 One @100 +20", "line",   // "1 "
                           "text 1.12 A title longer than the indent may be @100 +50", "line",
                           "end"}));
}

TEST_F(StructurePrintTest, OtherRowsHangFourCharactersAtMostHalfTheWidth) {
  // Function rows have no number to hang behind, so the indent is four average characters: 4 times
  // 8 is 32, below the limit of 100.
  rows.rows = {"A::B::m"};
  ASSERT_EQ(print_structure_list_rows(nullptr, &rows, false, 1, LEVELLIST_FUNCTIONS), 1);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"header off", "begin", "title Structure - Functions",
                                                 "page 1", "text A::B::m @100 +32", "line", "end"}));
  // A segment number wider than half the text area hangs at the half.
  log.calls.clear();
  // The number and its blank are 24 characters, 240 wide, which would leave no room in an area of
  // 200; the indent is held at 100.
  rows.rows = {"1.2.3.4.5.6.7.8.9.10.11 deep"};
  ASSERT_EQ(print_structure_list_rows(nullptr, &rows, false, 1, LEVELLIST_SEGMENTS), 1);
  // Entry 4 is the first row's text, after the header, begin, title and page calls.
  EXPECT_EQ(log.calls[4], "text 1.2.3.4.5.6.7.8.9.10.11 deep @100 +100");
  // The class title keeps "/Interfaces" only in Java mode.
  log.calls.clear();
  settings.java_mode = 1;
  ASSERT_EQ(print_structure_list_rows(nullptr, &rows, false, 1, LEVELLIST_CLASSES), 1);
  EXPECT_EQ(log.calls[2], "title Structure - Classes/Interfaces");
}

TEST_F(StructurePrintTest, NothingIsPrintedForNoRowsOrWithoutAPrinter) {
  // The rows are still empty here; the result is 0 and not even the page header is set.
  EXPECT_EQ(print_structure_list_rows(nullptr, &rows, true, 1, LEVELLIST_SEGMENTS), 0);
  EXPECT_TRUE(log.calls.empty()) << "an empty list opens no job";
  rows.rows = {"Top"};
  log.begin_answer = 0;
  EXPECT_EQ(print_structure_list_rows(nullptr, &rows, true, 1, LEVELLIST_SEGMENTS), 0);
  // No "end" follows, as a job that did not begin must not be ended.
  EXPECT_EQ(log.calls.back(), "begin") << "a job that does not start prints nothing more";
  log.calls.clear();
  set_list_print_engine(ListPrintEngine{});
  EXPECT_FALSE(list_print_engine_ready());
  // An engine without members is noticed before the first call, so there is a row to print but the
  // log stays empty.
  EXPECT_EQ(print_structure_list_rows(nullptr, &rows, true, 1, LEVELLIST_SEGMENTS), 0);
  EXPECT_TRUE(log.calls.empty());
}

}  // namespace
}  // namespace zent
