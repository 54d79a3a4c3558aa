// Text positions in a multi-line edit control: indices, selection, points and scrolling.
#include <windows.h>

#include <gtest/gtest.h>

#include "editor/edit_positions_win.h"

namespace zent {
namespace {

// Most functions under test find the control through its parent and this identifier, so SetUp must
// create the edit control with the same number.
constexpr int kEdit = 101;

class EditPositionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent, nullptr);
    // For a child window the menu argument carries the control identifier. Each "\r\n" counts as
    // two characters, so the three lines start at indices 0, 7 and 20.
    edit = CreateWindowExA(0, "EDIT", "first\r\nsecond line\r\nx", WS_CHILD | WS_VISIBLE | ES_MULTILINE |
                           ES_AUTOHSCROLL | ES_AUTOVSCROLL, 0, 0, 120, 40, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEdit)), GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
  }
  // Destroying the parent also destroys its child, the edit control.
  void TearDown() override { DestroyWindow(parent); }

  HWND parent = nullptr;
  HWND edit = nullptr;
};

TEST_F(EditPositionsTest, IndicesStayWithinTheirLineAndRefuseNegativeParts) {
  struct Case {
    TextPosition position;
    int extra;
    int expected;
  } cases[] = {
      {{0, 0}, 0, 0},  {{3, 1}, 0, 10}, {{40, 1}, 0, 18}, {{1, 1}, 2, 10},
      {{0, 2}, 0, 20}, {{-1, -1}, 0, 0}, {{2, -1}, 0, 0}, {{-3, 1}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position.column << "," << c.position.line);
    EXPECT_EQ(edit_index_of_position(parent, kEdit, c.extra, c.position), c.expected);
  }
  TextPosition p = edit_position_of_index(edit, 10);
  EXPECT_EQ(p.line, 1);
  EXPECT_EQ(p.column, 3);
}

TEST_F(EditPositionsTest, SelectionPutsTheCaretAtTheMovingEnd) {
  EXPECT_EQ(select_in_edit_control({2, 1}, {1, 0}, 0, kEdit, parent), 1);
  DWORD start = 0, end = 0;
  // EM_GETSEL reports the lower index first, here 1 and then 7 + 2 = 9, whichever end was passed
  // first.
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 1u);
  EXPECT_EQ(end, 9u);
  int remembered = -1;
  EXPECT_EQ(get_edit_caret_index(edit, &remembered), 9);
  // With 9 remembered, the answer is the other end of the selection.
  remembered = 9;
  EXPECT_EQ(get_edit_caret_index(edit, &remembered), 1);
  EXPECT_EQ(select_in_edit_control({-1, -1}, {0, 0}, 0, kEdit, parent), 0);
  EXPECT_EQ(select_in_edit_control({0, 0}, {0, 0}, 0, kEdit, nullptr), 0);
}

TEST_F(EditPositionsTest, PointsAndScrollsComeFromTheLineText) {
  POINT start = edit_point_of_position(parent, kEdit, 1, 0);
  POINT later = edit_point_of_position(parent, kEdit, 1, 6);
  POINT beyond = edit_point_of_position(parent, kEdit, 1, 500);
  POINT whole = edit_point_of_position(parent, kEdit, 1, 11);
  EXPECT_GT(later.x, start.x);
  EXPECT_EQ(beyond.x, whole.x) << "only the characters the control gave are measured";
  EXPECT_GT(start.y, edit_point_of_position(parent, kEdit, 0, 0).y);
  EditScroll none = compute_edit_scroll(parent, kEdit, 0, 0, 0);
  EXPECT_EQ(none.lines, 0);
  EXPECT_EQ(none.columns, 0);
  EditScroll below = compute_edit_scroll(parent, kEdit, 2, 0, 0);
  // The exact count depends on the font height, so one line is the least to expect.
  EXPECT_GE(below.lines, 1);
}

}  // namespace
}  // namespace zent
