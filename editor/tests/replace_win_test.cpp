// The confirmation bars on a window of the test's own: the Replace bar opens below its owner
// flush right, a disabled Replace or Replace all hands its focus and default on to its
// fallback, the Search bar has only Continue and Cancel, and F3 typed on a focused button
// reaches the bar in a modal run; with a screenshot of each bar.
#include <windows.h>

#include <gtest/gtest.h>

#include "editor/replace.h"
#include "editor/replace_win.h"
#include "editor/resources/replace_bars_ids.h"
#include "editor/search.h"
#include "editor/search_state.h"
#include "render/tests/dialog_test_driver_win.h"
#include "render/tests/key_input_win.h"

namespace zent {
namespace {

constexpr char kOwnerClass[] = "ZentReplaceBarOwner";

class ReplaceBarWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_state_ = search_state;
    init_search_state(&state_);
    search_state = &state_;
    saved_walk_ = search_walk;
    search_walk = SearchWalk{};
    search_walk.replace_enabled = search_walk.replace_all_enabled = 1;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kOwnerClass;
    RegisterClassA(&wc);
    owner_ = CreateWindowExA(0, kOwnerClass, "Bar owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 60,
                             520, 360, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(owner_, nullptr);
  }
  void TearDown() override {
    if (bar_) DestroyWindow(bar_);
    DestroyWindow(owner_);
    search_walk = saved_walk_;
    search_state = saved_state_;
  }

  // The bar opened without its modal loop, so that the test can look at it.
  HWND open_bar(int id) {
    bar_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), owner_, ERSETZEN_PROC, 0);
    if (bar_) ShowWindow(bar_, SW_SHOW);
    return bar_;
  }
  HWND button(int id) const { return GetDlgItem(bar_, id); }
  int default_id() const { return LOWORD(SendMessageA(bar_, DM_GETDEFID, 0, 0)); }
  bool has_default_style(int id) const {
    return (GetWindowLongA(button(id), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
  }

  HWND owner_ = nullptr;
  HWND bar_ = nullptr;
  SearchState state_;
  SearchState* saved_state_ = nullptr;
  SearchWalk saved_walk_{};
};

TEST_F(ReplaceBarWindow, TheReplaceBarOpensBelowItsOwnerFlushRightWithReplaceFocused) {
  ASSERT_NE(open_bar(IDD_REPLACE_BAR), nullptr);
  RECT owner_rect, bar_rect;
  GetWindowRect(owner_, &owner_rect);
  GetWindowRect(bar_, &bar_rect);
  EXPECT_EQ(bar_rect.right, owner_rect.right);
  EXPECT_EQ(bar_rect.top, owner_rect.bottom);
  EXPECT_EQ(GetFocus(), button(BAR_REPLACE));
  EXPECT_EQ(default_id(), BAR_REPLACE);
  for (int id : {BAR_REPLACE, BAR_SKIP, BAR_REPLACE_ALL, BAR_CANCEL})
    EXPECT_TRUE(IsWindowEnabled(button(id))) << id;
  EXPECT_TRUE(dialog_test::save_dialog_screenshot(bar_, "replace_bar_532.bmp"));
}

TEST_F(ReplaceBarWindow, ADisabledButtonHandsItsFocusAndDefaultToItsFallback) {
  ASSERT_NE(open_bar(IDD_REPLACE_BAR), nullptr);
  // Replace all is the default and has the focus; then it may not be offered.
  SendMessageA(button(BAR_REPLACE), BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  SendMessageA(bar_, DM_SETDEFID, BAR_REPLACE_ALL, 0);
  SendMessageA(button(BAR_REPLACE_ALL), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  SetFocus(button(BAR_REPLACE_ALL));
  search_walk.replace_all_enabled = 0;
  update_bar_buttons(bar_);
  EXPECT_FALSE(IsWindowEnabled(button(BAR_REPLACE_ALL)));
  EXPECT_EQ(GetFocus(), button(BAR_REPLACE));
  EXPECT_EQ(default_id(), BAR_REPLACE);
  EXPECT_FALSE(has_default_style(BAR_REPLACE_ALL));
  EXPECT_TRUE(has_default_style(BAR_REPLACE));
  // Replace goes too: Do not replace takes over.
  search_walk.replace_enabled = 0;
  update_bar_buttons(bar_);
  EXPECT_FALSE(IsWindowEnabled(button(BAR_REPLACE)));
  EXPECT_EQ(GetFocus(), button(BAR_SKIP));
  EXPECT_EQ(default_id(), BAR_SKIP);
  EXPECT_TRUE(has_default_style(BAR_SKIP));
  EXPECT_TRUE(dialog_test::save_dialog_screenshot(bar_, "replace_bar_532_only_skip.bmp"));
  // Offered again at the next hit: both buttons come back.
  search_walk.replace_enabled = search_walk.replace_all_enabled = 1;
  update_bar_buttons(bar_);
  EXPECT_TRUE(IsWindowEnabled(button(BAR_REPLACE)));
  EXPECT_TRUE(IsWindowEnabled(button(BAR_REPLACE_ALL)));
}

TEST_F(ReplaceBarWindow, AReplaceBarOpenedWithoutReplaceFocusesDoNotReplace) {
  search_walk.replace_enabled = search_walk.replace_all_enabled = 0;
  ASSERT_NE(open_bar(IDD_REPLACE_BAR), nullptr);
  EXPECT_FALSE(IsWindowEnabled(button(BAR_REPLACE)));
  EXPECT_FALSE(IsWindowEnabled(button(BAR_REPLACE_ALL)));
  EXPECT_EQ(GetFocus(), button(BAR_SKIP));
  EXPECT_EQ(default_id(), BAR_SKIP);
}

TEST_F(ReplaceBarWindow, TheSearchBarHasContinueAndCancelAndNoReplaceButtons) {
  search_walk.replace_enabled = search_walk.replace_all_enabled = 0;
  ASSERT_NE(open_bar(IDD_SEARCH_BAR), nullptr);
  EXPECT_EQ(button(BAR_REPLACE), nullptr);
  EXPECT_EQ(button(BAR_REPLACE_ALL), nullptr);
  update_bar_buttons(bar_);  // nothing to change
  EXPECT_TRUE(IsWindowEnabled(button(BAR_SKIP)));
  EXPECT_EQ(GetFocus(), button(BAR_SKIP));
  RECT owner_rect, bar_rect;
  GetWindowRect(owner_, &owner_rect);
  GetWindowRect(bar_, &bar_rect);
  EXPECT_EQ(bar_rect.right, owner_rect.right);
  EXPECT_EQ(bar_rect.top, owner_rect.bottom);
  EXPECT_TRUE(dialog_test::save_dialog_screenshot(bar_, "search_bar_567.bmp"));
}

// The modal run: F3 typed while the Replace button has the focus reaches the bar as
// Continue; with no current window the search then ends and the bar closes with 1. Cancel
// typed as Esc ends it with 0.
struct ModalRun {
  static HWND bar;
  static INT_PTR guard_result;  // what the bar ends with when the keys did not end it
  static void type(WORD key) {
    bar = FindWindowA("#32770", "Replace");
    if (!bar) return;
    SetForegroundWindow(bar);
    test::send_key_chord({}, key);
  }
  static void CALLBACK press_f3(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    type(VK_F3);
  }
  static void CALLBACK press_escape(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    type(VK_ESCAPE);
  }
  static void CALLBACK guard(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (HWND open = FindWindowA("#32770", "Replace")) EndDialog(open, guard_result);
  }
};
HWND ModalRun::bar = nullptr;
INT_PTR ModalRun::guard_result = 0;

TEST_F(ReplaceBarWindow, F3OnAFocusedButtonReachesTheBarAndEscCancels) {
  state_.replace = 1;
  ModalRun::bar = nullptr;
  ModalRun::guard_result = 0;
  SetTimer(nullptr, 0, 300, ModalRun::press_f3);
  UINT_PTR guard = SetTimer(nullptr, 0, 8000, ModalRun::guard);
  EXPECT_EQ(run_confirmation_bar(owner_), 1) << "F3 did not reach the bar";
  EXPECT_NE(ModalRun::bar, nullptr);
  KillTimer(nullptr, guard);
  ModalRun::guard_result = 1;
  SetTimer(nullptr, 0, 300, ModalRun::press_escape);
  guard = SetTimer(nullptr, 0, 8000, ModalRun::guard);
  EXPECT_EQ(run_confirmation_bar(owner_), 0) << "Esc did not cancel";
  KillTimer(nullptr, guard);
}

}  // namespace
}  // namespace zent
