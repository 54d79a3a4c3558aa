// The add-in's special lines through the layout and paint hooks: which text lines a painted
// segment draws in the special-lines colour, as the set changes, as the layout changes and as
// the window shows another segment; and the set's refusals.
#include "editor/special_lines.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/model/pool.h"
#include "editor/selection.h"
#include "core/platform/helpers.h"
#include "editor/tests/line_search_on_file.h"
#include "editor/tests/navigation_test_trees.h"
#include "editor/tests/view_support.h"
#include "render/colors.h"
#include "render/layout.h"
#include "render/output_device.h"
#include "render/paint.h"

namespace zent {
namespace {

using test::stmt;
using test::titled;

class SpecialLinesTest : public ::testing::Test {
 protected:
  SpecialLinesTest() : saved_layout_(layout_hooks()), saved_paint_(paint_hooks()) {
    install_special_line_hooks();
    // top (1): a 100, x/y/z 119-121, b 130, segment sub 140 (g 141).
    sub_ = titled("sub", 140, stmt("g", 141));
    Construct* top = titled("top", 1, test::list({stmt("a", 100), stmt("x\r\ny\r\nz", 119), stmt("b", 130), sub_}));
    set_back_links(top, nullptr);
    set_diagram_root(top);
    view_ = state_.add_view(1, top);
    lay_out(top);
  }
  ~SpecialLinesTest() override {
    clear_special_lines();
    test::free_shown_diagram();
    set_layout_hooks(saved_layout_);
    set_paint_hooks(saved_paint_);
  }
  Construct* top() { return diagram_root(); }
  Construct* body(int n) {
    Construct* c = segment_body(top());
    while (c && n-- > 0) c = c->next;
    return c;
  }
  void lay_out(Construct* segment) {
    OutputScope screen(DEVICE_SCREEN, OUTPUT_WINDOW);
    invalidate_segment_layout(segment);
    layout_segment(&state_.system.canvas, segment, segment);
  }
  // The text lines the window's painting of `segment` draws in the special-lines colour.
  std::set<std::string> marked(Construct* segment, OutputDevice device = DEVICE_SCREEN) {
    OutputScope screen(device, OUTPUT_WINDOW);
    test::RecordingCanvas& dc = state_.system.canvas;
    dc.clear();
    EXPECT_EQ(paint_diagram(&dc, segment, segment), segment);
    std::set<std::string> texts;
    for (const test::CanvasCall& call : dc.calls_of(test::CanvasCall::TEXT))
      if (call.state.text_color == color_scheme.colors[COLOR_SPECIAL_LINES]) texts.insert(call.text);
    return texts;
  }
  bool set(std::vector<std::uint32_t> lines) {
    return set_special_lines(static_cast<std::uint32_t>(lines.size()), lines.data());
  }

  test::ViewState state_;
  LayoutHooks saved_layout_;
  PaintHooks saved_paint_;
  Construct* sub_ = nullptr;
  ViewWindow* view_ = nullptr;
};

using Marks = std::set<std::string>;

TEST_F(SpecialLinesTest, TheNamedLinesArePaintedInTheirColourAndTheWindowKeepsItsCaret) {
  ASSERT_TRUE(view_);
  ASSERT_NE(color_scheme.colors[COLOR_SPECIAL_LINES], color_scheme.colors[COLOR_TEXT]);
  set_view_selection(view_, body(2), body(2));
  view_->caret = view_->anchor = TextPosition{0, 0};
  EXPECT_EQ(marked(top()), Marks{});
  ASSERT_TRUE(set({120, 100}));
  EXPECT_EQ(special_line_count(), 2u);
  EXPECT_EQ(marked(top()), (Marks{"y", "a"}));
  // The search put a caret on each line in its own record only.
  EXPECT_EQ(view_->selection_first, body(2));
  EXPECT_EQ(view_->caret.line, 0);
  EXPECT_EQ(view_->caret.column, 0);
  EXPECT_EQ(view_->anchor.column, 0);
  EXPECT_EQ(view_ring_size(view_), 1);
}

TEST_F(SpecialLinesTest, ASetReplacesTheOldOneWholeAndAnEmptyOneClearsIt) {
  struct Step {
    std::vector<std::uint32_t> lines;
    Marks marks;
  } steps[] = {
      {{100, 121, 130}, {"a", "z", "b"}},
      {{119}, {"x"}},
      {{125, 5000}, {}},  // lines without a construct of their own mark nothing
      {{130, 130}, {"b"}},
      {{}, {}},
  };
  for (const Step& s : steps) {
    ASSERT_TRUE(set(s.lines));
    EXPECT_EQ(special_line_count(), s.lines.size());
    EXPECT_EQ(marked(top()), s.marks) << s.lines.size();
  }
  ASSERT_TRUE(set({130}));
  clear_special_lines();
  EXPECT_EQ(special_line_count(), 0u);
  EXPECT_EQ(marked(top()), Marks{});
}

TEST_F(SpecialLinesTest, TheMarksFollowEveryScreenLayout) {
  ASSERT_TRUE(set({130}));
  // "a" grows by two lines: "b" moves down and the text now at its old place is not marked.
  set_construct_text(body(0), pool_strdup("a\r\na2\r\na3"));
  lay_out(top());
  EXPECT_EQ(marked(top()), Marks{"b"});
  // Lines of another segment are placed once the window shows it and it is laid out.
  ASSERT_TRUE(set({141, 100}));
  EXPECT_EQ(marked(top()), Marks{"a"});
  ASSERT_EQ(set_view_segment(view_, sub_, VIEW_SEGMENT_CLEAR_SELECTION), 1);
  lay_out(sub_);
  EXPECT_EQ(marked(sub_), Marks{"g"});
  // Back in the top segment its lines are found again when it is laid out.
  ASSERT_EQ(set_view_segment(view_, top(), VIEW_SEGMENT_CLEAR_SELECTION), 1);
  lay_out(top());
  EXPECT_EQ(marked(top()), Marks{"a"});
}

TEST_F(SpecialLinesTest, WhileAnEditedTextChangesTheLayoutTheMarksFollowThatLayout) {
  ASSERT_TRUE(set({130}));
  // "a" is edited into three lines: the window lays out and paints with the editing device,
  // where "b" lies lower, while the plain screen layout stays as it was.
  char* const before = get_construct_text(body(0));
  char* const edited = pool_strdup("a\r\na2\r\na3");
  set_construct_text(body(0), edited);
  {
    OutputScope editing(DEVICE_SCREEN_EDITING, OUTPUT_WINDOW);
    segment_info(top())->font_ids[DEVICE_SCREEN_EDITING] = 0;
    layout_segment(&state_.system.canvas, top(), top());
  }
  EXPECT_EQ(marked(top(), DEVICE_SCREEN_EDITING), Marks{"b"});
  {
    // A set that arrives during the edit is placed in both layouts.
    OutputScope editing(DEVICE_SCREEN_EDITING);
    ASSERT_TRUE(set({130, 121}));
  }
  EXPECT_EQ(marked(top(), DEVICE_SCREEN_EDITING), (Marks{"b", "z"}));
  // The edit is cancelled: the text is back and the plain layout's places still hold.
  set_construct_text(body(0), before);
  free_block(edited);
  EXPECT_EQ(marked(top()), (Marks{"b", "z"}));
}

TEST_F(SpecialLinesTest, OnlyTheScreenPlacesLinesAndOnlyTheWindowShowsThem) {
  {
    // Set while another device is in force: the positions are still the screen's.
    OutputScope printer(DEVICE_PRINTER, OUTPUT_PRINTING);
    ASSERT_TRUE(set({100, 141}));
  }
  EXPECT_EQ(output_device, DEVICE_SCREEN);
  EXPECT_EQ(marked(top()), Marks{"a"});
  const std::uint32_t id = segment_info(top())->segment_id;
  Rect everything{-100000, -100000, 100000, 100000};
  EXPECT_TRUE(rect_has_special_line(id, &everything));
  EXPECT_FALSE(rect_has_special_line(id, nullptr));
  EXPECT_FALSE(rect_has_special_line(segment_info(sub_)->segment_id, &everything));
  for (OutputMode mode : {OUTPUT_PRINTING, OUTPUT_PAGE_PREVIEW, OUTPUT_OVERVIEW}) {
    OutputScope other(DEVICE_SCREEN, mode);
    EXPECT_FALSE(rect_has_special_line(id, &everything)) << mode;
  }
  // The window now shows the nested segment: a recomputation for the printer places nothing.
  ASSERT_EQ(set_view_segment(view_, sub_, VIEW_SEGMENT_CLEAR_SELECTION), 1);
  lay_out(sub_);
  clear_special_lines();
  ASSERT_TRUE(set({141}));
  {
    OutputScope printer(DEVICE_PRINTER, OUTPUT_PRINTING);
    EXPECT_EQ(update_special_line_positions(nullptr), 1);
  }
  EXPECT_EQ(marked(sub_), Marks{"g"});
  clear_special_lines();
  EXPECT_EQ(update_special_line_positions(nullptr), 0);
  EXPECT_FALSE(rect_has_special_line(id, &everything));
}

TEST_F(SpecialLinesTest, RunningOutOfMemoryClearsTheSet) {
  // Big enough that every array needs memory of its own from the system.
  std::vector<std::uint32_t> many(1000, 100);
  for (int successes = 0; successes < 3; ++successes) {
    ASSERT_TRUE(set({130}));
    pool_fail_after(successes);
    EXPECT_FALSE(set(many)) << successes;
    pool_fail_after(-1);
    clear_out_of_memory();
    EXPECT_EQ(special_line_count(), 0u) << successes;
    EXPECT_EQ(marked(top()), Marks{}) << successes;
  }
  // More lines than the set can count are refused the same way.
  ASSERT_TRUE(set({130}));
  std::uint32_t one = 130;
  EXPECT_FALSE(set_special_lines(0x10000, &one));
  EXPECT_EQ(special_line_count(), 0u);
  ASSERT_TRUE(set(many));
  EXPECT_EQ(marked(top()), Marks{"a"});
}

}  // namespace
}  // namespace zent
