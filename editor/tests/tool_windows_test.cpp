// The tool-window registry: what is open, what follows the diagram, and which dialog gets keys.
#include "editor/tool_windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace zent {
namespace {

struct ToolWindowsTest : ::testing::Test {
  void SetUp() override { clear_tool_windows(); }
  void TearDown() override { clear_tool_windows(); }
};

std::vector<int> refreshed;
void refresh_overview(Construct*) { refreshed.push_back(TOOL_OVERVIEW); }
void refresh_list(Construct*) { refreshed.push_back(TOOL_STRUCTURE_LIST); }

TEST_F(ToolWindowsTest, ClosingAWindowDropsItsRefreshAndReleasesTheKeys) {
  int overview = 0, list = 0;
  set_tool_window(TOOL_OVERVIEW, &overview);
  set_tool_window(TOOL_STRUCTURE_LIST, &list);
  set_tool_window_refresh(TOOL_OVERVIEW, refresh_overview);
  set_tool_window_refresh(TOOL_STRUCTURE_LIST, refresh_list);
  set_active_modeless_dialog(&list);
  EXPECT_EQ(tool_window_kind(&list), TOOL_STRUCTURE_LIST);
  EXPECT_EQ(tool_window_kind(nullptr), TOOL_WINDOW_COUNT);

  refreshed.clear();
  refresh_tool_windows(nullptr);
  EXPECT_EQ(refreshed, (std::vector<int>{TOOL_OVERVIEW, TOOL_STRUCTURE_LIST}));

  // The list closes while it is the active dialog: the loop must not route keys to a dead window,
  // and a later list window starts without the old refresh.
  set_tool_window(TOOL_STRUCTURE_LIST, nullptr);
  EXPECT_EQ(active_modeless_dialog(), nullptr);
  EXPECT_EQ(tool_window_of(TOOL_STRUCTURE_LIST), nullptr);
  set_tool_window(TOOL_STRUCTURE_LIST, &list);
  refreshed.clear();
  refresh_tool_windows(nullptr);
  EXPECT_EQ(refreshed, (std::vector<int>{TOOL_OVERVIEW}));
}

TEST_F(ToolWindowsTest, OnlyTheActiveDialogReleasesTheSlot) {
  int a = 0, b = 0;
  set_active_modeless_dialog(&a);
  release_active_modeless_dialog(&b);  // b went inactive after a became active
  EXPECT_EQ(active_modeless_dialog(), &a);
  release_active_modeless_dialog(&a);
  EXPECT_EQ(active_modeless_dialog(), nullptr);
}

TEST_F(ToolWindowsTest, KindsOutsideTheTableAreIgnored) {
  int w = 0;
  set_tool_window(static_cast<ToolWindow>(TOOL_WINDOW_COUNT), &w);
  set_tool_window(static_cast<ToolWindow>(-1), &w);
  EXPECT_EQ(tool_window_kind(&w), TOOL_WINDOW_COUNT);
  EXPECT_EQ(tool_window_of(static_cast<ToolWindow>(TOOL_WINDOW_COUNT)), nullptr);
}

}  // namespace
}  // namespace zent
