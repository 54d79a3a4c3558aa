// A segment whose body lies on file, judged as the moved range at every place a drag passes:
// its body decides, is read from the file once, and goes with the other clean bodies at the end.
#include <gtest/gtest.h>

#include <memory>

#include "core/formats/segment_bodies.h"
#include "editor/drop_rules.h"
#include "editor/tests/line_search_on_file.h"
#include "editor/tests/navigation_test_trees.h"
#include "editor/tests/view_support.h"

namespace zent {
namespace {

using test::list;
using test::node;
using test::statement;

bool body_loaded(const Construct* segment) {
  return (segment_flags(const_cast<Construct*>(segment)) & SEGMENT_BODY_LOADED) != 0;
}

TEST(DropRulesOnFile, ASegmentOnFileIsReadOnceForEveryPlaceADragAsksAbout) {
  test::ViewState state;
  ASSERT_TRUE(state.ok());
  // top: the segment S holding a function, and a while loop; S's body is on file.
  Construct* function = node(KIND_FUNCTION, {{ROLE_HEADER, statement("f()")}, {ROLE_BODY, statement("x;")}});
  Construct* loop = node(KIND_WHILE, {{ROLE_CONDITION, statement("busy")}, {ROLE_BODY, statement("wait();")}});
  auto file = std::make_unique<test::OnFileDiagram>(
      test::segment("top", list({test::segment("S", function), loop})));
  Construct* top = file->root();
  ASSERT_NE(top, nullptr);
  set_diagram_root(top);
  state.add_view(1, top);
  static int reads = 0;
  reads = 0;
  SegmentFileHost host;
  host.show_busy_cursor = [](bool busy) { reads += busy ? 1 : 0; };
  set_segment_file_host(host);

  Construct* s = segment_body(top);
  Construct* while_loop = s->next;
  ASSERT_EQ(s->kind, KIND_SEGMENT);
  ASSERT_FALSE(body_loaded(s));
  // A drag over the loop's body and back to the top level, several moves each.
  struct Place {
    Construct* anchor;
    std::uint16_t role;
    bool allowed;
  } places[] = {
      {get_child(while_loop, ROLE_BODY), ROLE_NEXT, false},  // a function inside a loop
      {while_loop, ROLE_NEXT, true},                          // top level takes it
  };
  for (int move = 0; move < 3; ++move)
    for (const Place& p : places)
      EXPECT_EQ(can_drop_range_at(s, s, p.anchor, p.role), p.allowed) << "move " << move;
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(body_loaded(s));

  // The pick's end lets the clean body go that no window shows.
  discard_clean_segments(top);
  EXPECT_FALSE(body_loaded(s));

  set_segment_file_host(SegmentFileHost{});
  test::free_shown_diagram();
  file.reset();
}

}  // namespace
}  // namespace zent
