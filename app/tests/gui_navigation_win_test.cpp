// Keyboard navigation and menu state in the real program: the arrow keys move the
// selection through the diagram and the Edit menu follows each move, as the user sees it
// when opening the menu; screenshots of the moves go to the build folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/tests/gui_reload_support.h"
#include "app/tests/gui_support.h"

namespace zent {
namespace {

using gui::Program;
using gui::TempFolder;

constexpr unsigned CMD_UNDO = 2310;
constexpr unsigned CMD_SAVE = 2210;
constexpr unsigned CMD_DELETE = 2365;
constexpr unsigned CMD_DUPLICATE = 2350;
constexpr unsigned CMD_REFINE = 2670;
constexpr unsigned CMD_EXTRACT = 2600;
constexpr unsigned CMD_ENCLOSE_BLOCK = 2494;
constexpr unsigned CMD_INSERT_STATEMENT = 3000;
constexpr unsigned CMD_INSERT_AFTER_SELECTION = 298;
constexpr unsigned CMD_QUIT_INSERT_MODE = 8600;

// The top body: a statement, an if with a condition, a then and an else statement, and a
// last statement.
constexpr char kSource[] =
    "a = 1;\r\n"
    "if (a) {\r\n"
    "  b();\r\n"
    "} else {\r\n"
    "  c();\r\n"
    "}\r\n"
    "d();\r\n";

class NavigationProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::write_file(dir_.at(L"ZENT.INI"), "[Settings]\r\nFtAvailable=no\r\n"));
    ASSERT_TRUE(gui::write_file(file(), kSource));
    ASSERT_TRUE(program_.start(L"-i=\"" + dir_.at(L"ZENT.INI") + L"\" \"" + file() + L"\"", dir_.path()));
    HWND view = program_.active_diagram_window();
    ASSERT_NE(view, nullptr);
    SetForegroundWindow(program_.frame());
    ASSERT_TRUE(program_.idle());
  }
  void TearDown() override {
    // Nothing is to be saved: the document is as it was loaded.
    program_.exit_or_kill();
  }
  std::wstring file() const { return dir_.at(L"NAV.CPP"); }
  void key(WORD k, std::initializer_list<WORD> modifiers = {}) {
    program_.press_key(k, modifiers);
    ASSERT_TRUE(program_.idle());
  }
  bool enabled(unsigned id) const {
    return program_.item_enabled(id);
  }
  void screenshot(const wchar_t* name) {
    gui::expect_screenshot(program_.frame(), name);
  }
  // What Save writes now, without the first line that tells the time of the save.
  std::string saved() {
    EXPECT_TRUE(program_.send_command(CMD_SAVE));
    const std::string text = gui::read_file(file());
    return text.substr(text.find('\n') + 1);
  }

  TempFolder dir_{L"zent-nav-"};
  Program program_;
};

// Each move is checked by the commands that tell the selected constructs apart: Refine
// only for a statement with a text outside a condition, Enclose never in a condition,
// Duplicate not below a condition, Delete for everything but a placeholder.
TEST_F(NavigationProgram, ArrowKeysMoveTheSelectionAndTheMenuFollows) {
  struct Step {
    const wchar_t* what;
    WORD key;
    WORD modifier;  // 0: none
    bool refine, enclose, duplicate, del;
  };
  const Step steps[] = {
      {L"nav_1_first_statement", VK_HOME, VK_CONTROL, true, true, true, true},
      {L"nav_2_the_if", VK_DOWN, 0, false, true, true, true},
      {L"nav_3_then_statement", VK_RIGHT, VK_CONTROL, true, true, true, true},
      {L"nav_4_the_condition", VK_UP, VK_CONTROL, false, false, false, true},
      {L"nav_5_then_again", VK_DOWN, VK_CONTROL, true, true, true, true},
      {L"nav_6_else_statement", VK_DOWN, VK_CONTROL, true, true, true, true},
      {L"nav_7_back_to_the_if", VK_LEFT, VK_CONTROL, false, true, true, true},
      {L"nav_8_condition_in_order", VK_RIGHT, 0, false, false, false, true},
      {L"nav_9_last_statement", VK_END, VK_CONTROL, true, true, true, true},
      {L"nav_10_tab_at_the_end_stays", VK_TAB, 0, true, true, true, true},
      {L"nav_11_range_of_two", VK_UP, VK_SHIFT, false, true, true, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(gui::narrow(s.what));
    if (s.modifier)
      key(s.key, {s.modifier});
    else
      key(s.key);
    EXPECT_EQ(enabled(CMD_REFINE), s.refine);
    EXPECT_EQ(enabled(CMD_ENCLOSE_BLOCK), s.enclose);
    EXPECT_EQ(enabled(CMD_DUPLICATE), s.duplicate);
    EXPECT_EQ(enabled(CMD_DELETE), s.del);
    screenshot(s.what);
  }
  // Shift+Down shrinks the range again from its front: a single statement is left.
  key(VK_DOWN, {VK_SHIFT});
  EXPECT_TRUE(enabled(CMD_REFINE));
  // Extract of the then-branch's statement is offered; looking does not change the tree.
  const std::string before = saved();
  key(VK_HOME, {VK_CONTROL});
  key(VK_DOWN);
  key(VK_RIGHT, {VK_CONTROL});
  EXPECT_TRUE(enabled(CMD_EXTRACT));
  EXPECT_EQ(saved(), before);
}

// Enter while a place is picked inserts after the selection, Shift+Enter before it; Undo
// takes it out again. A save leaves nothing to undo: each Undo is tried on the insert done
// again on the file as it was first saved (reloaded).
TEST_F(NavigationProgram, EnterInsertsThePendingStatementAfterTheSelection) {
  const std::string before = saved();
  const std::string first_file = gui::read_file(file());
  auto back_to_first = [&] {
    ASSERT_TRUE(gui::reload_document_from(program_, file(), first_file)) << "no reload offered";
    ASSERT_TRUE(program_.idle());
  };
  // The statement waits for its place after the first statement is selected; `place` gives it.
  auto insert = [&](const std::function<void()>& place) {
    key(VK_HOME, {VK_CONTROL});
    program_.post_command(CMD_INSERT_STATEMENT);
    ASSERT_TRUE(program_.idle());
    place();
  };
  auto enter = [&] {
    // Undo waits while the statement waits for its place.
    EXPECT_FALSE(enabled(CMD_UNDO));
    key(VK_RETURN);
  };
  insert(enter);
  screenshot(L"nav_enter_inserted");
  // The source between the selected statement and the if holds the new statement now.
  auto between = [](const std::string& text, const char* from, const char* to) {
    const std::size_t start = text.find(from);
    return text.substr(start, text.find(to) - start);
  };
  // The insert placed by the key ends its command with the next one.
  ASSERT_TRUE(program_.send_command(CMD_QUIT_INSERT_MODE));
  EXPECT_TRUE(enabled(CMD_UNDO));
  const std::string after = saved();
  EXPECT_NE(between(after, "a = 1;", "if (a)"), between(before, "a = 1;", "if (a)"));
  EXPECT_EQ(after.substr(0, after.find("a = 1;")), before.substr(0, before.find("a = 1;")));
  EXPECT_FALSE(enabled(CMD_UNDO)) << "Undo after the save";
  back_to_first();
  insert(enter);
  ASSERT_TRUE(program_.send_command(CMD_UNDO));
  EXPECT_EQ(saved(), before);
  // Shift+Enter puts it in front of the selection.
  auto shift_enter = [&] { key(VK_RETURN, {VK_SHIFT}); };
  insert(shift_enter);
  const std::string in_front = saved();
  EXPECT_NE(in_front.substr(0, in_front.find("a = 1;")), before.substr(0, before.find("a = 1;")));
  EXPECT_EQ(between(in_front, "a = 1;", "if (a)"), between(before, "a = 1;", "if (a)"));
  back_to_first();
  insert(shift_enter);
  ASSERT_TRUE(program_.send_command(CMD_UNDO));
  EXPECT_EQ(saved(), before);
  // The window command itself, as the key filter sends it, does the same.
  auto window_command = [&] {
    SendMessageTimeoutW(program_.active_diagram_window(), WM_COMMAND,
                        MAKEWPARAM(CMD_INSERT_AFTER_SELECTION, 1), 0, SMTO_NORMAL, 10000, nullptr);
    ASSERT_TRUE(program_.idle());
  };
  insert(window_command);
  EXPECT_NE(saved(), before);
  back_to_first();
  insert(window_command);
  ASSERT_TRUE(program_.send_command(CMD_UNDO));
  EXPECT_EQ(saved(), before);
  program_.post_command(CMD_QUIT_INSERT_MODE);
}

}  // namespace
}  // namespace zent
