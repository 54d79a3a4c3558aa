// Dialog helpers on real controls: combo list height, text selection, browse buttons.
#include "app/dialog_helpers_win.h"

#include "app/frame_helpers.h"

#include <gtest/gtest.h>

namespace zent {
namespace {

// Runs the dialog helpers against a real window holding a combo box, an edit field and a button,
// and reads the effect back from the controls. The helpers find a control by its id, so the ids
// given in SetUp (141, 71 and 3) must match those in the tests. A replaced window procedure
// records the height asked of the combo box, and the two ctl3d globals, restored after each test,
// decide whether the browse button moves.
class DialogHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZentDialogHelpersTest";
    // Runs again for each test. Once the class exists a further registration fails, but the class
    // stays usable, so the result is not checked; the window creation below is.
    RegisterClassA(&wc);
    dialog_ = CreateWindowA("ZentDialogHelpersTest", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                            400, 300, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(dialog_, nullptr);
    combo_ = child("COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 150, 24, 141);
    edit_ = child("EDIT", ES_AUTOHSCROLL | WS_BORDER, 10, 60, 200, 22, 71);
    button_ = child("BUTTON", BS_PUSHBUTTON, 300, 200, 60, 30, 3);
    saved_enabled_ = ctl3d_enabled;
    saved_library_ = ctl3d_library;
  }
  void TearDown() override {
    ctl3d_enabled = saved_enabled_;
    ctl3d_library = saved_library_;
    // Destroys the three child controls along with their parent.
    DestroyWindow(dialog_);
  }
  HWND child(const char* cls, DWORD style, int x, int y, int w, int h, int id) {
    // For a child window the menu argument carries the control id.
    HWND c = CreateWindowA(cls, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, y, w, h,
                           dialog_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(c, nullptr) << cls;
    return c;
  }
  RECT client_rect_of(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    // Two points are converted, both corners of the rectangle, from screen to dialog coordinates,
    // so results compare directly with the positions used in SetUp.
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  HWND dialog_ = nullptr, combo_ = nullptr, edit_ = nullptr, button_ = nullptr;
  std::uint16_t saved_enabled_ = 0;
  void* saved_library_ = nullptr;
};

// The first height asked of the combo box: the system then sizes a drop-down combo back to
// its closed height and keeps the rest as its list.
WNDPROC g_combo_proc = nullptr;
// -1 means that no height has been asked yet.
int g_asked_height = -1;
LRESULT CALLBACK recording_combo_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_WINDOWPOSCHANGING) {
    const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lp);
    // With SWP_NOSIZE the height in the structure means nothing, so such moves are skipped. The
    // test against 0 keeps the first request and ignores later ones.
    if (!(pos->flags & SWP_NOSIZE) && g_asked_height < 0) g_asked_height = pos->cy;
  }
  // Everything still goes to the original procedure, without which the combo box would not work.
  return CallWindowProcA(g_combo_proc, w, msg, wp, lp);
}

TEST_F(DialogHelpers, ComboListIsAsHighAsItsItems) {
  g_combo_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      combo_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(recording_combo_proc)));
  for (int items : {1, 3, 7}) {
    g_asked_height = -1;
    SendMessageA(combo_, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < items; ++i) SendMessageA(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("entry"));
    fit_combo_list(dialog_, 141);
    int item = static_cast<int>(SendMessageA(combo_, CB_GETITEMHEIGHT, 0, 0));
    // Index -1 asks for the height of the closed field instead of a list item.
    int field = static_cast<int>(SendMessageA(combo_, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    // The items, half an item to spare, the field and two borders. With items of 16, a field of 18
    // and borders of 1, three items give 48 + 8 + 18 + 2 = 76.
    EXPECT_EQ(g_asked_height, item * items + item / 2 + field + 2 * GetSystemMetrics(SM_CYBORDER))
        << items << " items";
  }
  g_asked_height = -1;
  fit_combo_list(dialog_, 999);  // no such control: nothing happens
  EXPECT_EQ(g_asked_height, -1);
}

TEST_F(DialogHelpers, SelectsTheWholeTextOfTheControl) {
  SetWindowTextA(edit_, "C:\\WORK\\*.JAV");
  // Puts the focus elsewhere first, so that finding it on the edit field proves the call moved it.
  SetFocus(button_);
  select_control_text(dialog_, 71);
  EXPECT_EQ(GetFocus(), edit_);
  DWORD start = 0, end = 0;
  SendMessageA(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  // The text has 13 characters, so the selection runs from 0 to its end.
  EXPECT_EQ(end, 13u);
}

TEST_F(DialogHelpers, BrowseButtonMovesBesideItsFieldOnlyWithThreeDimensionalControls) {
  const RECT before = client_rect_of(button_);
  const RECT field = client_rect_of(edit_);
  static int fake_library;
  struct Case {
    std::uint16_t enabled;
    void* library;
    // The moving row comes last, because the others compare with the button's starting place.
    bool moved;
  } cases[] = {{0, &fake_library, false}, {1, nullptr, false}, {1, &fake_library, true}};
  for (const Case& c : cases) {
    ctl3d_enabled = c.enabled;
    ctl3d_library = c.library;
    place_browse_button(dialog_, 71, 3);
    RECT r = client_rect_of(button_);
    if (!c.moved) {
      EXPECT_TRUE(EqualRect(&r, &before)) << c.enabled;
      continue;
    }
    // The field spans 10 to 210 across and 60 to 82 down, so the button lands at left 212, top 59
    // and bottom 83. Its width then follows its height, turning 60 by 30 into 24 by 24.
    EXPECT_EQ(r.left, field.right + 2);
    EXPECT_EQ(r.top, field.top - 1);
    EXPECT_EQ(r.bottom, field.bottom + 1);
    EXPECT_EQ(r.right - r.left, r.bottom - r.top);
  }
}

}  // namespace
}  // namespace zent
