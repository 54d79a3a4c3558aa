// Edits that change only the diagram's structure, not the code: a source read, pushed down,
// pulled up and moved there and back still compiles to the same object when saved, with
// and without its diagram comments, and Undo gives the saved text back exactly.
#include <gtest/gtest.h>

#include <string>

#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/settings/settings.h"
#include "core/tests/compile_support.h"
#include "core/tests/source_files_support.h"
#include "editor/edit_commands.h"
#include "editor/mouse_modes.h"
#include "editor/range_edit.h"
#include "editor/selection.h"
#include "editor/tests/view_support.h"
#include "editor/undo.h"
#include "editor/view_host.h"

namespace zent {
namespace {

// main returns twice(1) + 2, so 4, and it names both statics and twice. A definition that an edit
// lost, or put behind its use, would stop the saved text from compiling.
constexpr const char* kSource =
    "static int a = 1;\n"
    "static int b = 2;\n"
    "\n"
    "int twice(int n)\n"
    "{\n"
    "  return 2 * n;\n"
    "}\n"
    "\n"
    "int main()\n"
    "{\n"
    "  return twice(a) + b;\n"
    "}\n";

class SourceEdits : public ::testing::Test, protected testing_support::SourceFiles {
 protected:
  test::ViewState state;
  ViewWindow* view = nullptr;
  Construct* top = nullptr;

  void SetUp() override {
    ASSERT_TRUE(state.ok());
    set_up(false);
    set_edit_command_platform(EditCommandPlatform{});
    ViewHost host;
    host.frame_window = test::fake_window(99);
    set_view_host(host);
    const std::string path = dir_.path("edit.cpp");
    dir_.write(path, kSource);
    Construct* tree = open(path);
    ASSERT_NE(tree, nullptr);
    // A lone segment serves as the top as it is. A list, or a construct of another kind, is
    // wrapped, so top is one segment whose body nth() can count through.
    top = tree->kind == KIND_SEGMENT && !tree->next ? tree : wrap_in_segment(tree, false);
    // The links are set after the wrap, so that they cover the wrapping segment too.
    set_back_links(top, nullptr);
    set_diagram_root(top);
    view = state.add_view(1, top);
    ASSERT_NE(view, nullptr);
  }
  void TearDown() override {
    clear_undo_history(nullptr);
    current_mouse_mode = MOUSE_MODE_NORMAL;
    set_edit_command_platform(EditCommandPlatform{});
    // The history is cleared before this, while the tree still exists, and the global root is
    // unset before the list is freed, so it does not point at freed constructs.
    Construct* root = diagram_root();
    set_diagram_root(nullptr);
    free_construct_list(nullptr, root);
    tear_down();
  }

  // Counts from 0 in the shown body and gives null when the list is shorter than that.
  Construct* nth(int n) {
    Construct* c = segment_body(view->shown_segment);
    while (c && n-- > 0) c = c->next;
    return c;
  }
  std::string saved(const char* name) { return save(top, dir_.path(name)); }
  std::string copied(const char* name) { return save_copy(top, dir_.path(name)); }
  int edit(std::uint16_t command) { return edit_command(test::fake_window(99), command, 0); }
  int undo() { return undo_command(test::fake_window(99), view); }
  void expect_same_program(const std::string& label, const std::string& saved_text,
                           const std::string& copy_text) {
    // Both texts are compared with the object of kSource. The label tells in a failure whether the
    // save or the copy differed.
    testing_support::expect_same_object(kSource, {{label, saved_text}, {label + " copy", copy_text}},
                                        "edit.cpp", "g++", "");
  }
};

TEST_F(SourceEdits, PushDownPullUpAndAMoveThereAndBackKeepTheProgram) {
  const std::string before = saved("before.cpp");
  ASSERT_GE(segment_body(top) ? 1 : 0, 1) << before;

  // The first construct (the declarations) into a segment of its own.
  set_view_selection(view, nth(0), nth(0));
  ASSERT_EQ(edit(EDIT_CMD_PUSH_DOWN), 1);
  ASSERT_EQ(nth(0)->kind, KIND_SEGMENT);
  const std::string pushed = saved("pushed.cpp");
  // The new segment must leave a trace in the saved text. Otherwise the later comparisons with
  // pushed would prove nothing about Undo or the move.
  EXPECT_NE(pushed, before);
  expect_same_program("pushed down", pushed, copied("pushed_copy.cpp"));

  // And out of it again.
  set_view_selection(view, nth(0), nth(0));
  ASSERT_EQ(edit(EDIT_CMD_PULL_UP), 1);
  const std::string pulled = saved("pulled.cpp");
  expect_same_program("pulled up", pulled, copied("pulled_copy.cpp"));
  // Undo takes back only the pull up, so the move below starts from the pushed-down tree.
  ASSERT_EQ(undo(), 1);
  EXPECT_EQ(saved("pulled_undone.cpp"), pushed);

  // The last construct moved in front of the first and back.
  Construct* last = nth(0);
  while (last->next) last = last->next;
  set_view_selection(view, last, last);
  // The command only marks the range. The insert that follows carries the move out, with 0 for in
  // front of the selection and 1 for behind it.
  ASSERT_EQ(edit(EDIT_CMD_MOVE), 1);
  set_view_selection(view, nth(0), nth(0));
  insert_pending_at_selection(view, 0);
  // The pointer is compared, not the text: the construct itself has moved.
  ASSERT_EQ(nth(0), last);
  set_view_selection(view, last, last);
  ASSERT_EQ(edit(EDIT_CMD_MOVE), 1);
  // The end is looked up again, since the former last construct is now the first.
  Construct* end = nth(0);
  while (end->next) end = end->next;
  set_view_selection(view, end, end);
  insert_pending_at_selection(view, 1);
  EXPECT_EQ(saved("moved_back.cpp"), pushed);
  expect_same_program("moved there and back", saved("moved_back2.cpp"), copied("moved_copy.cpp"));
}

}  // namespace
}  // namespace zent
