// ZENT-TB.DLL as its callers meet it: loaded by LoadLibrary, bound by name and by ordinal,
// real toolbar and toolbox windows driven by messages and the mouse, with an owner window
// recording what the library sends it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "render/tests/dialog_test_driver_win.h"
#include "toolbar/toolbar_api.h"

namespace zent {
namespace {

std::string library_path() { return dialog_test::executable_folder() + "ZENT-TB.DLL"; }

// --- The owner window: records the WM_COMMANDs and the forwarded messages -------------------

std::vector<std::string> received;
// When set, the owner disables the pressed button in its answer to TBN_BUTTON_DOWN, as the
// program does for a command that turns out not to apply.
HWND disable_on_press = nullptr;

std::string describe(UINT message, WPARAM wparam, LPARAM lparam) {
  char text[64];
  if (message == WM_COMMAND && HIWORD(wparam) == kClickCode)
    std::snprintf(text, sizeof text, "C%u:%ld", LOWORD(wparam), static_cast<long>(lparam));
  else if (message == WM_COMMAND)
    std::snprintf(text, sizeof text, "N%u:%X=%ld", LOWORD(wparam), HIWORD(wparam),
                  static_cast<long>(lparam));
  else
    std::snprintf(text, sizeof text, "M%X:%lX:%lX", message, static_cast<unsigned long>(wparam),
                  static_cast<unsigned long>(lparam));
  return text;
}

LRESULT CALLBACK owner_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (disable_on_press && HIWORD(wparam) == TBN_BUTTON_DOWN)
        SendMessageA(disable_on_press, TBM_ENABLE_BUTTON, static_cast<WPARAM>(lparam), 0);
      received.push_back(describe(message, wparam, lparam));
      return 0;
    case WM_KEYDOWN:
    case WM_CHAR:
      received.push_back(describe(message, wparam, lparam));
      return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

std::string take_received() {
  std::string text;
  for (const std::string& s : received) text += (text.empty() ? "" : " ") + s;
  received.clear();
  return text;
}

const char kOwnerClass[] = "ZentTbTestOwner";

HWND open_owner() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = owner_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = kOwnerClass;
    registered = RegisterClassA(&wc) != 0;
  }
  HWND owner = CreateWindowExA(0, kOwnerClass, "Toolbar owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               40, 40, 420, 160, nullptr, nullptr, GetModuleHandleA(nullptr),
                               nullptr);
  if (owner) UpdateWindow(owner);
  return owner;
}

// The strip bitmaps of this executable (toolbar/tests/toolbar_paint_test.rc).
constexpr std::uint16_t kStripA = 100;  // 2 images
constexpr std::uint16_t kStripB = 101;  // 1 image

ToolbarButton make_button(std::int16_t image, std::uint16_t command, std::uint8_t state,
                          std::uint8_t style = 0) {
  return ToolbarButton{image, command, state, style};
}

// An export as its function type (through void*: FARPROC has no parameters).
template <typename Function>
Function bind(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

LPARAM point(int x, int y) { return MAKELPARAM(x, y); }

// --- The library's exports ---------------------------------------------------------------

TEST(ToolbarLibrary, ExportsTheSixFunctionsByNameAndOrdinal) {
  HMODULE library = LoadLibraryA(library_path().c_str());
  ASSERT_NE(library, nullptr) << library_path();
  struct Export {
    const char* name;
    unsigned ordinal;
  } exports[] = {{kTbExportWep, 1},           {kTbExportWndProc, 2},
                 {kTbExportLibMain, 3},       {kTbExportCreateToolbar, 7},
                 {kTbExportCreateToolbox, 8}, {kTbExportVersion, 9}};
  for (const Export& e : exports) {
    FARPROC by_name = GetProcAddress(library, e.name);
    FARPROC by_ordinal = GetProcAddress(library, MAKEINTRESOURCEA(e.ordinal));
    EXPECT_NE(by_name, nullptr) << e.name;
    EXPECT_EQ(by_name, by_ordinal) << e.name;
  }
  // The names are matched with their case: a lower-case spelling binds nothing.
  EXPECT_EQ(GetProcAddress(library, "createtoolbar"), nullptr);
  EXPECT_EQ(GetProcAddress(library, "TbDllVersion"), nullptr);

  auto version = bind<TbDllVersionProc>(library, kTbExportVersion);
  auto wep = bind<TbWepProc>(library, kTbExportWep);
  auto lib_main = bind<TbLibMainProc>(library, kTbExportLibMain);
  ASSERT_TRUE(version && wep && lib_main);
  EXPECT_GT(version(), 0);
  EXPECT_EQ(wep(0), 1);
  EXPECT_EQ(lib_main(library), 1);  // the class is there already: kept, still 1

  WNDCLASSEXA info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetClassInfoExA(library, kToolbarClassName, &info));
  EXPECT_TRUE(info.style & CS_GLOBALCLASS);
  EXPECT_FALSE(info.style & CS_DBLCLKS);
  EXPECT_EQ(info.cbWndExtra, static_cast<int>(sizeof(LONG_PTR)));
  EXPECT_EQ(info.hbrBackground, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  EXPECT_EQ(reinterpret_cast<void*>(info.lpfnWndProc),
            reinterpret_cast<void*>(GetProcAddress(library, kTbExportWndProc)));
  EXPECT_TRUE(FreeLibrary(library));
}

TEST(ToolbarLibrary, LoadedAgainItMakesWindowsWithItsNewProcedure) {
  // The class leaves with the library, so a second load registers its own procedure.
  for (int round = 0; round < 2; ++round) {
    HMODULE library = LoadLibraryA(library_path().c_str());
    ASSERT_NE(library, nullptr);
    auto create = bind<CreateToolbarProc>(library, kTbExportCreateToolbar);
    HWND owner = open_owner();
    ToolbarButton one = make_button(0, 500, BTNSTATE_ENABLED);
    HWND bar = create(owner, WS_VISIBLE, 77, 2, GetModuleHandleA(nullptr), kStripA, &one, 1);
    ASSERT_NE(bar, nullptr) << round;
    EXPECT_EQ(SendMessageA(bar, TBM_BUTTON_COUNT, 0, 0), 1) << round;
    DestroyWindow(owner);  // takes the bar with it
    EXPECT_FALSE(IsWindow(bar));
    EXPECT_TRUE(FreeLibrary(library));
    // A reload usually lands at the same address, where a class left behind would still
    // work: that the class is gone shows that the next load registers its own.
    WNDCLASSA left{};
    EXPECT_FALSE(GetClassInfoA(GetModuleHandleA(nullptr), kToolbarClassName, &left)) << round;
    received.clear();
  }
}

// --- Windows of the library ----------------------------------------------------------------

class ToolbarWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = LoadLibraryA(library_path().c_str());
    ASSERT_NE(library_, nullptr) << library_path();
    create_toolbar_ = bind<CreateToolbarProc>(library_, kTbExportCreateToolbar);
    create_toolbox_ = bind<CreateToolboxProc>(library_, kTbExportCreateToolbox);
    ASSERT_TRUE(create_toolbar_ && create_toolbox_);
    owner_ = open_owner();
    ASSERT_NE(owner_, nullptr);
    received.clear();
  }
  void TearDown() override {
    disable_on_press = nullptr;
    if (IsWindow(owner_)) DestroyWindow(owner_);
    received.clear();
    if (library_) FreeLibrary(library_);
  }

  // A bar of 500 (enabled), a separator of width 0, 501 (check), 502 (disabled).
  HWND open_bar(bool auto_size = true) {
    ToolbarButton buttons[] = {make_button(0, 500, BTNSTATE_ENABLED),
                               make_button(0, 0, 0, BTNSTYLE_SEPARATOR),
                               make_button(1, 501, BTNSTATE_ENABLED, BTNSTYLE_CHECK),
                               make_button(0, 502, 0)};
    HWND bar = create_toolbar_(owner_, WS_VISIBLE, 77, 2, GetModuleHandleA(nullptr), kStripA,
                               buttons, 4);
    if (bar && auto_size) SendMessageA(bar, TBM_AUTO_SIZE, 0, 0);
    received.clear();
    return bar;
  }

  // A box of `count` enabled buttons with commands 600... in `columns` columns.
  HWND open_box(int count, int columns, DWORD style = WS_VISIBLE) {
    std::vector<ToolbarButton> buttons;
    for (int i = 0; i < count; ++i)
      buttons.push_back(make_button(static_cast<std::int16_t>(i % 3),
                                    static_cast<std::uint16_t>(600 + i), BTNSTATE_ENABLED));
    BitmapStrip strips[] = {{GetModuleHandleA(nullptr), kStripA, 2},
                            {GetModuleHandleA(nullptr), kStripB, 1}};
    HWND box = create_toolbox_(owner_, style, 55, 500, 120, 0xABCD1234u, columns, strips, 2,
                               buttons.data(), count);
    received.clear();
    return box;
  }

  static SIZE client_size(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
  }

  HMODULE library_ = nullptr;
  CreateToolbarProc create_toolbar_ = nullptr;
  CreateToolboxProc create_toolbox_ = nullptr;
  HWND owner_ = nullptr;
};

TEST_F(ToolbarWindowTest, BarIsAChildAsWideAsItsParentAndAnswersItsMessages) {
  // Creation itself fits the bar to its parent (the WM_SIZE of CreateWindowEx), so a caller
  // reads the bar's height right after creating it.
  HWND bar = open_bar(false);
  ASSERT_NE(bar, nullptr);
  char name[32] = {};
  GetClassNameA(bar, name, sizeof name);
  EXPECT_STREQ(name, kToolbarClassName);
  EXPECT_TRUE(GetWindowLongA(bar, GWL_STYLE) & WS_CHILD);
  EXPECT_EQ(GetDlgCtrlID(bar), 77);
  EXPECT_EQ(client_size(bar).cx, client_size(owner_).cx);
  EXPECT_EQ(client_size(bar).cy, kToolbarHeight);
  dialog_test::save_dialog_screenshot(owner_, "toolbar-win-bar.bmp");

  // The parent grows and shrinks; the bar follows at TBM_AUTO_SIZE.
  for (int width : {520, 300}) {
    SetWindowPos(owner_, nullptr, 0, 0, width, 160, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageA(bar, TBM_AUTO_SIZE, 0, 0);
    EXPECT_EQ(client_size(bar).cx, client_size(owner_).cx) << width;
    EXPECT_EQ(client_size(bar).cy, kToolbarHeight) << width;
  }

  EXPECT_EQ(SendMessageA(bar, TBM_BUTTON_COUNT, 0, 0), 4);
  ToolbarButton got{};
  EXPECT_EQ(SendMessageA(bar, TBM_GET_BUTTON, 1, reinterpret_cast<LPARAM>(&got)), 1);
  EXPECT_EQ(got.image, 8);  // a separator of width 0 is 8 wide
  EXPECT_EQ(SendMessageA(bar, TBM_GET_BUTTON, 4, reinterpret_cast<LPARAM>(&got)), 0);
  EXPECT_EQ(SendMessageA(bar, TBM_COMMAND_TO_INDEX, 501, 0), 2);
  EXPECT_EQ(SendMessageA(bar, TBM_COMMAND_TO_INDEX, 999, 0), -1);
  EXPECT_EQ(SendMessageA(bar, TBM_IS_ENABLED, 500, 0), BTNSTATE_ENABLED);
  EXPECT_EQ(SendMessageA(bar, TBM_IS_ENABLED, 502, 0), 0);
  EXPECT_EQ(SendMessageA(bar, TBM_IS_ENABLED, 999, 0), -1);
  EXPECT_EQ(SendMessageA(bar, TBM_GET_STATE, 999, 0), -1);
  EXPECT_EQ(SendMessageA(bar, TBM_ENABLE_BUTTON, 999, 1), 0);

  EXPECT_EQ(SendMessageA(bar, TBM_ENABLE_BUTTON, 502, 1), 1);
  EXPECT_EQ(SendMessageA(bar, TBM_IS_ENABLED, 502, 0), BTNSTATE_ENABLED);
  EXPECT_EQ(SendMessageA(bar, TBM_SET_STATE, 502, BTNSTATE_CHECKED), 1);
  EXPECT_EQ(SendMessageA(bar, TBM_GET_STATE, 502, 0), BTNSTATE_CHECKED);
  // Only the low word of lParam says set or clear.
  EXPECT_EQ(SendMessageA(bar, TBM_CHECK_BUTTON, 502, MAKELPARAM(0, 1)), 1);
  EXPECT_EQ(SendMessageA(bar, TBM_IS_CHECKED, 502, 0), 0);

  ToolbarButton inserted = make_button(1, 503, BTNSTATE_ENABLED);
  EXPECT_EQ(SendMessageA(bar, TBM_INSERT_BUTTON, 0, reinterpret_cast<LPARAM>(&inserted)), 1);
  EXPECT_EQ(SendMessageA(bar, TBM_COMMAND_TO_INDEX, 503, 0), 0);
  EXPECT_EQ(SendMessageA(bar, TBM_DELETE_BUTTON, 0, 0), 1);
  EXPECT_EQ(SendMessageA(bar, TBM_DELETE_BUTTON, 9, 0), 0);
  EXPECT_EQ(SendMessageA(bar, TBM_BUTTON_COUNT, 0, 0), 4);

  // Strips: the bar's own strip is reused; another bitmap starts after its images.
  BitmapStrip same = {GetModuleHandleA(nullptr), kStripA, 2};
  BitmapStrip other = {GetModuleHandleA(nullptr), kStripB, 1};
  EXPECT_EQ(SendMessageA(bar, TBM_ADD_BITMAP, 2, reinterpret_cast<LPARAM>(&same)), 0);
  EXPECT_EQ(SendMessageA(bar, TBM_ADD_BITMAP, 1, reinterpret_cast<LPARAM>(&other)), 2);
  EXPECT_EQ(SendMessageA(bar, TBM_ADD_BITMAP, 1, 0), -1);
  EXPECT_EQ(take_received(), "");
}

TEST_F(ToolbarWindowTest, MousePressesNotifyTheOwnerAndClick) {
  HWND bar = open_bar();
  ASSERT_NE(bar, nullptr);
  const int x500 = 8 + 5, x501 = 8 + 23 + 8 + 5, x502 = 8 + 23 + 8 + 23 + 5, y = 10;

  // Press, drag off, back on, release: one click.
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, point(x500, y));
  EXPECT_EQ(take_received(), "N77:205=1 N77:201=500");
  EXPECT_EQ(GetCapture(), bar);
  EXPECT_EQ(SendMessageA(bar, TBM_IS_PRESSED, 500, 0), BTNSTATE_PRESSED);
  SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, point(350, y));
  EXPECT_EQ(SendMessageA(bar, TBM_IS_PRESSED, 500, 0), 0);
  SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, point(x500, y));
  EXPECT_EQ(SendMessageA(bar, TBM_IS_PRESSED, 500, 0), BTNSTATE_PRESSED);
  SendMessageA(bar, WM_LBUTTONUP, 0, point(x500, y));
  EXPECT_EQ(take_received(), "N77:206=0 N77:202=500 C500:0");
  EXPECT_NE(GetCapture(), bar);
  EXPECT_EQ(SendMessageA(bar, TBM_IS_PRESSED, 500, 0), 0);

  // Press, drag off, release: no click.
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, point(x500, y));
  SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, point(x500, 40));
  SendMessageA(bar, WM_LBUTTONUP, 0, point(x500, 40));
  EXPECT_EQ(take_received(), "N77:205=1 N77:201=500 N77:206=0 N77:202=500");

  // A check button toggles; a disabled one never presses nor clicks.
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, point(x501, y));
  SendMessageA(bar, WM_LBUTTONUP, 0, point(x501, y));
  EXPECT_EQ(take_received(), "N77:205=1 N77:201=501 N77:206=0 N77:202=501 C501:0");
  EXPECT_EQ(SendMessageA(bar, TBM_IS_CHECKED, 501, 0), BTNSTATE_CHECKED);
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, point(x502, y));
  EXPECT_EQ(SendMessageA(bar, TBM_IS_PRESSED, 502, 0), 0);
  SendMessageA(bar, WM_LBUTTONUP, 0, point(x502, y));
  EXPECT_EQ(take_received(), "N77:205=1 N77:201=502 N77:206=0 N77:202=502");

  // Other mouse buttons only notify.
  SendMessageA(bar, WM_RBUTTONDOWN, MK_RBUTTON, point(x500, y));
  SendMessageA(bar, WM_RBUTTONUP, 0, point(x500, y));
  EXPECT_EQ(take_received(), "N77:205=2 N77:206=0");
}

TEST_F(ToolbarWindowTest, PressEndsByCancelOrWhenItsButtonIsDeleted) {
  HWND bar = open_bar();
  ASSERT_NE(bar, nullptr);
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, point(13, 10));
  SendMessageA(bar, TBM_CANCEL_PRESS, 5, 0);
  EXPECT_EQ(take_received(), "N77:205=1 N77:201=500 N77:206=5 N77:202=500");
  EXPECT_NE(GetCapture(), bar);
  EXPECT_EQ(SendMessageA(bar, TBM_IS_PRESSED, 500, 0), 0);

  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, point(13, 10));
  received.clear();
  EXPECT_EQ(SendMessageA(bar, TBM_DELETE_BUTTON, 0, 0), 1);
  EXPECT_EQ(take_received(), "N77:202=500");  // the owner hears the press end
  EXPECT_NE(GetCapture(), bar);
  // What lies under the pointer now is the separator; the release sends no button's end.
  SendMessageA(bar, WM_LBUTTONUP, 0, point(13, 10));
  EXPECT_EQ(take_received(), "N77:206=0");

  // Pressing 501 (index 1 now), then inserting before it: the release still clicks 501.
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, point(8 + 8 + 5, 10));
  ToolbarButton front = make_button(0, 504, BTNSTATE_ENABLED);
  SendMessageA(bar, TBM_INSERT_BUTTON, 0, reinterpret_cast<LPARAM>(&front));
  SendMessageA(bar, WM_LBUTTONUP, 0, point(8 + 23 + 8 + 5, 10));
  EXPECT_EQ(take_received(), "N77:205=1 N77:201=501 N77:206=0 N77:202=501 C501:0");
}

TEST_F(ToolbarWindowTest, PressEndsWhenAnotherWindowTakesTheMouse) {
  HWND bar = open_bar();
  ASSERT_NE(bar, nullptr);
  // The owner's own capture (as a modal loop takes it), and none at all (a task switch).
  struct Case {
    const char* what;
    bool to_owner;
  } cases[] = {{"capture to the owner", true}, {"capture released", false}};
  for (const Case& c : cases) {
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, point(13, 10));
    ASSERT_EQ(GetCapture(), bar) << c.what;
    received.clear();
    if (c.to_owner)
      SetCapture(owner_);
    else
      ReleaseCapture();
    EXPECT_EQ(take_received(), "N77:206=0 N77:202=500") << c.what;
    EXPECT_EQ(SendMessageA(bar, TBM_IS_PRESSED, 500, 0), 0) << c.what;
    ReleaseCapture();
    // The press is over: a later release on the button is no click, and a new press works.
    SendMessageA(bar, WM_LBUTTONUP, 0, point(13, 10));
    EXPECT_EQ(take_received(), "N77:206=0") << c.what;
    SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, point(13, 10));
    SendMessageA(bar, WM_LBUTTONUP, 0, point(13, 10));
    EXPECT_EQ(take_received(), "N77:205=1 N77:201=500 N77:206=0 N77:202=500 C500:0") << c.what;
  }
}

TEST_F(ToolbarWindowTest, ButtonDisabledWhileHeldComesUpAtTheRelease) {
  HWND bar = open_bar();
  ASSERT_NE(bar, nullptr);
  disable_on_press = bar;
  SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, point(13, 10));
  disable_on_press = nullptr;
  ASSERT_EQ(SendMessageA(bar, TBM_IS_PRESSED, 500, 0), BTNSTATE_PRESSED);
  ASSERT_EQ(SendMessageA(bar, TBM_IS_ENABLED, 500, 0), 0);
  SendMessageA(bar, WM_LBUTTONUP, 0, point(13, 10));
  EXPECT_EQ(take_received(), "N77:205=1 N77:201=500 N77:206=0 N77:202=500");
  EXPECT_EQ(SendMessageA(bar, TBM_IS_PRESSED, 500, 0), 0);
  EXPECT_EQ(SendMessageA(bar, TBM_GET_STATE, 500, 0), 0);
  EXPECT_NE(GetCapture(), bar);
}

TEST_F(ToolbarWindowTest, KeysAndCommandsArePassedOnToTheOwner) {
  HWND bar = open_bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(SendMessageA(bar, WM_KEYDOWN, VK_F1, 0x003B0001), 0);
  EXPECT_EQ(SendMessageA(bar, WM_CHAR, 'a', 0x001E0001), 0);
  EXPECT_EQ(SendMessageA(bar, WM_COMMAND, MAKEWPARAM(4711, 0), 0), 0);
  EXPECT_EQ(take_received(), "M100:70:3B0001 M102:61:1E0001 N4711:0=0");
}

TEST_F(ToolbarWindowTest, BoxTakesTheSizeOfItsColumnsAndRows) {
  struct Case {
    int count, columns, width, height;
  } cases[] = {
      {19, 2, 2 * 23 + 5, 10 * 21 + 5},
      {6, 3, 3 * 23 + 5, 2 * 21 + 5},
      {3, 0, 23 + 5, 3 * 21 + 5},  // no columns: one
  };
  for (const Case& c : cases) {
    HWND box = open_box(c.count, c.columns);
    ASSERT_NE(box, nullptr) << c.count;
    EXPECT_EQ(client_size(box).cx, c.width) << c.count << "/" << c.columns;
    EXPECT_EQ(client_size(box).cy, c.height) << c.count << "/" << c.columns;
    if (c.count == 19) {
      LONG style = GetWindowLongA(box, GWL_STYLE);
      EXPECT_TRUE(style & WS_POPUP);
      EXPECT_TRUE(style & WS_CAPTION);
      EXPECT_TRUE(style & WS_SYSMENU);
      EXPECT_TRUE(IsWindowVisible(box));
      EXPECT_EQ(GetWindow(box, GW_OWNER), owner_);
      RECT r;
      GetWindowRect(box, &r);
      EXPECT_EQ(r.left, 500);
      EXPECT_EQ(r.top, 120);
      dialog_test::save_dialog_screenshot(box, "toolbox-win-box.bmp");
      // Hiding one button leaves 18: nine rows.
      SendMessageA(box, TBM_HIDE_BUTTON, 600, 1);
      EXPECT_EQ(client_size(box).cy, 9 * 21 + 5);
    }
    DestroyWindow(box);
  }
  HWND hidden = open_box(2, 1, 0);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(IsWindowVisible(hidden));
  DestroyWindow(hidden);
}

TEST_F(ToolbarWindowTest, BoxClicksMovesMenusAndClose) {
  HWND box = open_box(19, 2);
  ASSERT_NE(box, nullptr);
  // The first cell of the second column is button 10.
  SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, point(3 + 23 + 5, 3 + 5));
  SendMessageA(box, WM_LBUTTONUP, 0, point(3 + 23 + 5, 3 + 5));
  EXPECT_EQ(take_received(), "N55:205=1 N55:201=610 N55:206=0 N55:202=610 C610:0");
  // The empty last cell of the second column is no button.
  SendMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, point(3 + 23 + 5, 3 + 21 * 9 + 5));
  SendMessageA(box, WM_LBUTTONUP, 0, point(3 + 23 + 5, 3 + 21 * 9 + 5));
  EXPECT_EQ(take_received(), "N55:205=1 N55:206=0");

  SetWindowPos(box, nullptr, 520, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(take_received(), "N55:204=0");

  HMENU system_menu = GetSystemMenu(box, FALSE);
  SendMessageA(box, WM_MENUSELECT, MAKEWPARAM(SC_CLOSE, MF_SYSMENU | MF_MOUSESELECT),
               reinterpret_cast<LPARAM>(system_menu));
  SendMessageA(box, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ(take_received(), "N55:207=61536 N55:207=0");

  SendMessageA(box, WM_CLOSE, 0, 0);
  EXPECT_EQ(take_received(), "N55:203=0");
  EXPECT_FALSE(IsWindow(box));
}

}  // namespace
}  // namespace zent
