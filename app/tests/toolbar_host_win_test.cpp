// The toolbar host against the built ZENT-TB.DLL, without the program: the bars made from
// the tables and strips of this executable's resources inside a test frame, the button
// states the hooks and the menu state read and set, the toolbox's first place and its
// remembered rectangle after its close, and nothing of it without the library.
#include "app/toolbar_host_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/startup_win.h"
#include "app/tests/gui_support.h"
#include "core/settings/settings.h"
#include "editor/tool_windows.h"
#include "toolbar/toolbar_api.h"

namespace zent {
namespace {

// The frame stand-in passes the bars' notifications on as the dispatcher does.
LRESULT CALLBACK test_frame_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND && LOWORD(wparam) == 8605) return toolbox_notification(window, message, wparam, lparam);
  if (message == WM_COMMAND && LOWORD(wparam) == 8606) return toolbar_frame_message(window, message, wparam, lparam);
  return DefWindowProcA(window, message, wparam, lparam);
}

class ToolbarHostWin : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_instance_ = app_instance;
    saved_rect_ = settings.tool_window_rects[TOOL_TOOLBOX];
    app_instance = GetModuleHandleA(nullptr);  // the tables and strips are in this executable
    WNDCLASSA wc = {};
    wc.lpfnWndProc = test_frame_proc;
    wc.hInstance = app_instance;
    wc.lpszClassName = "ZentToolbarHostTest";
    RegisterClassA(&wc);
    frame_ = CreateWindowExA(0, wc.lpszClassName, "frame", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 60, 40, 500,
                             300, nullptr, nullptr, app_instance, nullptr);
    ASSERT_NE(frame_, nullptr);
    settings.tool_window_rects[TOOL_TOOLBOX] = WindowRect{-1000, -1000, -1000, -1000};
  }
  void TearDown() override {
    if (frame_) DestroyWindow(frame_);
    forget_tool_bars();
    if (toolbar_library) FreeLibrary(toolbar_library);
    toolbar_library = nullptr;
    app_instance = saved_instance_;
    settings.tool_window_rects[TOOL_TOOLBOX] = saved_rect_;
  }
  void load_library() {
    toolbar_library = LoadLibraryW((gui::bin_folder() + L"ZENT-TB.DLL").c_str());
    ASSERT_NE(toolbar_library, nullptr) << "ZENT-TB.DLL is not beside the tests";
  }

  HWND frame_ = nullptr;
  HINSTANCE saved_instance_ = nullptr;
  WindowRect saved_rect_;
};

TEST_F(ToolbarHostWin, WithoutTheLibraryThereAreNoBarsAndNoButtons) {
  EXPECT_EQ(toolbar_library, nullptr);
  EXPECT_FALSE(create_toolbar(frame_));
  EXPECT_FALSE(create_toolbox(frame_));
  EXPECT_EQ(toolbar_window, nullptr);
  EXPECT_EQ(toolbox_window, nullptr);
  EXPECT_EQ(tool_button_state(2200), -1);
  EXPECT_EQ(check_tool_button(toolbar_window, 2380, true), 0);
  enable_tool_button(2200, false);  // nothing to tell
  cancel_tool_press(toolbar_window);
}

TEST_F(ToolbarHostWin, TheToolbarsButtonsAnswerTheirStates) {
  load_library();
  ASSERT_NE(toolbar_library, nullptr);
  ASSERT_TRUE(create_toolbar(frame_));
  ASSERT_NE(toolbar_window, nullptr);
  EXPECT_EQ(GetParent(toolbar_window), frame_);
  EXPECT_FALSE(IsWindowVisible(toolbar_window)) << "hidden until shown";
  RECT r;
  GetWindowRect(toolbar_window, &r);
  EXPECT_EQ(r.bottom - r.top, kToolbarHeight);

  EXPECT_EQ(tool_button_state(2200), BTNSTATE_ENABLED);
  EXPECT_EQ(tool_button_state(9999), -1) << "no button has the command";
  enable_tool_button(2200, false);
  EXPECT_EQ(tool_button_state(2200), 0);
  enable_tool_button(2200, true);
  EXPECT_EQ(tool_button_state(2200), BTNSTATE_ENABLED);
  EXPECT_EQ(check_tool_button(toolbar_window, 2380, true), 1);
  EXPECT_EQ(tool_button_state(2380), BTNSTATE_ENABLED | BTNSTATE_CHECKED);
  EXPECT_EQ(check_tool_button(toolbar_window, 9999, true), 0);
}

TEST_F(ToolbarHostWin, TheToolboxOpensBesideTheFrameAndKeepsItsRectangleWhenClosed) {
  load_library();
  ASSERT_TRUE(create_toolbox(frame_));
  HWND box = toolbox_window;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(tool_window_of(TOOL_TOOLBOX), box) << "known as a tool window";
  EXPECT_TRUE(IsWindowVisible(box));
  RECT frame_rect, box_rect;
  GetWindowRect(frame_, &frame_rect);
  GetWindowRect(box, &box_rect);
  EXPECT_EQ(box_rect.left, frame_rect.left + 5);
  EXPECT_EQ(box_rect.top, frame_rect.top + 100);
  EXPECT_EQ(tool_button_state(8600), BTNSTATE_ENABLED | BTNSTATE_CHECKED);
  EXPECT_EQ(tool_button_state(3000), BTNSTATE_ENABLED) << "the toolbox answers without a toolbar";

  // A chosen construct checks its button (the group lets go of 8600); after the end of that
  // insertion (8600 again) a command without a button lets go of 8600: none is checked.
  show_toolbox_button(3100);
  EXPECT_EQ(tool_button_state(3100), BTNSTATE_ENABLED | BTNSTATE_CHECKED);
  EXPECT_EQ(tool_button_state(8600), BTNSTATE_ENABLED);
  show_toolbox_button(8600);
  EXPECT_EQ(tool_button_state(3100), BTNSTATE_ENABLED);
  show_toolbox_button(2630);
  EXPECT_EQ(tool_button_state(8600), BTNSTATE_ENABLED);
  EXPECT_EQ(tool_button_state(3100), BTNSTATE_ENABLED);

  MoveWindow(box, 210, 180, box_rect.right - box_rect.left, box_rect.bottom - box_rect.top, TRUE);
  SendMessageA(box, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(box));
  EXPECT_EQ(toolbox_window, nullptr);
  EXPECT_EQ(tool_window_of(TOOL_TOOLBOX), nullptr);
  const WindowRect kept = settings.tool_window_rects[TOOL_TOOLBOX];
  EXPECT_EQ(kept.left, 210);
  EXPECT_EQ(kept.top, 180);
  EXPECT_EQ(kept.right - kept.left, box_rect.right - box_rect.left);

  ASSERT_TRUE(create_toolbox(frame_));
  GetWindowRect(toolbox_window, &box_rect);
  EXPECT_EQ(box_rect.left, 210) << "reopened where it was";
  EXPECT_EQ(box_rect.top, 180);
}

}  // namespace
}  // namespace zent
