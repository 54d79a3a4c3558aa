// The context menus on the system's menus: copying, dropping accelerator texts and pruning
// real menus, the highlight check, and the tables and in-place items as the program's
// resources hold them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/context_menu_win.h"
#include "app/frame_win.h"
#include "app/input_hooks.h"
#include "app/tests/gui_support.h"
#include "editor/print_job.h"

namespace zent {
namespace {

std::string text_at(HMENU menu, int position) {
  char buffer[128] = "";
  GetMenuStringA(menu, static_cast<UINT>(position), buffer, sizeof buffer, MF_BYPOSITION);
  return buffer;
}

// The items of a menu: texts, "-" for separators, "*" for checked, "{...}" for popups.
std::string shape(HMENU menu) {
  std::string out;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (!out.empty()) out += ' ';
    if (state & MF_SEPARATOR) out += '-';
    else out += text_at(menu, i);
    if (state & MF_CHECKED) out += '*';
    if (HMENU sub = GetSubMenu(menu, i)) out += '{' + shape(sub) + '}';
  }
  return out;
}

// A File-like popup: doubled separators, gray items, a popup with a gray item, a popup with
// only gray items, a trailing separator.
HMENU sample_menu() {
  HMENU menu = CreatePopupMenu();
  HMENU inner = CreatePopupMenu();
  AppendMenuA(inner, MF_STRING, 3, "&Cut\tShift+Del");
  AppendMenuA(inner, MF_STRING | MF_DISABLED, 4, "&Paste");
  HMENU gray = CreatePopupMenu();
  AppendMenuA(gray, MF_STRING | MF_GRAYED, 5, "&Loop");
  AppendMenuA(menu, MF_STRING | MF_CHECKED, 1, "&Repeat\tCtrl+R");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING | MF_GRAYED, 2, "&Split");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "Cli&pboard\tx");
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(gray), "Encl&ose");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  return menu;
}

TEST(ContextMenusOnSystemMenus, CopyStripAndPruneKeepIdsAndDropWhatCannotBeChosen) {
  HMENU menu = sample_menu();
  HMENU copy = copy_popup_menu(menu);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(shape(copy), shape(menu));
  EXPECT_NE(GetSubMenu(copy, 5), GetSubMenu(menu, 5));  // submenus are copies too
  EXPECT_EQ(GetMenuState(copy, 3, MF_BYPOSITION) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));

  HMENU inner = GetSubMenu(copy, 5);
  strip_menu_accelerators(copy);
  EXPECT_EQ(shape(copy), "&Repeat* - - &Split - Cli&pboard{&Cut &Paste} Encl&ose{&Loop} -");
  EXPECT_EQ(GetSubMenu(copy, 5), inner);  // only texts change
  EXPECT_EQ(GetMenuItemID(copy, 0), 1u);

  EXPECT_EQ(prune_menu(copy), copy);
  EXPECT_EQ(shape(copy), "&Repeat* - Cli&pboard{&Cut}");
  EXPECT_EQ(GetMenuItemID(copy, 0), 1u);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(copy, 2), 0), 3u);
  // The original is untouched.
  EXPECT_EQ(text_at(menu, 0), "&Repeat\tCtrl+R");
  EXPECT_EQ(GetMenuItemCount(menu), 8);
  DestroyMenu(copy);
  DestroyMenu(menu);
}

TEST(ContextMenusOnSystemMenus, AMenuWithNothingToChooseIsDestroyed) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_STRING | MF_GRAYED, 2, "&Split");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  EXPECT_EQ(prune_menu(menu), nullptr);
  EXPECT_FALSE(IsMenu(menu));
  EXPECT_EQ(prune_menu(nullptr), nullptr);
  EXPECT_EQ(copy_popup_menu(nullptr), nullptr);
}

TEST(ContextMenusOnSystemMenus, AHighlightedItemOfAMenuBarMeansAMenuIsActive) {
  HWND window = CreateWindowExA(0, "STATIC", "menu owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 1, "&One");
  AppendMenuA(bar, MF_STRING, 2, "&Two");
  SetMenu(window, bar);
  EXPECT_FALSE(menu_has_hilite(bar));
  HiliteMenuItem(window, bar, 1, MF_BYPOSITION | MF_HILITE);
  EXPECT_TRUE(menu_has_hilite(bar));
  EXPECT_FALSE(menu_has_hilite(nullptr));
  DestroyWindow(window);  // destroys its menu bar too
}

TEST(ContextMenuCommands, OneTheDispatcherDropsWhileBusyClearsThePendingRequest) {
  set_context_request_pending(true);
  {
    // A print job serves messages while it runs: the commands that reach the frame then are
    // left out, a context menu's too.
    PrintJobRunning job;
    EXPECT_EQ(dispatch_command(nullptr, 9902, 0, 0), 0);
  }
  EXPECT_FALSE(context_request_pending()) << "a dropped menu command kept its request pending";
  // Without a pending request a 9901-9904 shows nothing, whatever its lParam.
  EXPECT_FALSE(show_context_menu(nullptr, 9901, static_cast<LPARAM>(0x5A5A5A5A)));
  set_context_request_pending(true);
  EXPECT_FALSE(show_context_menu(nullptr, 9901, 0));  // no frame: no menu, and not pending after
  EXPECT_FALSE(context_request_pending());
}

// The program's own resources, read from ZENT-CPP.EXE as data.
class ProgramContextResources : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = LoadLibraryExW(gui::program_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program_, nullptr) << gui::narrow(gui::program_path());
  }
  void TearDown() override {
    if (program_) FreeLibrary(program_);
  }
  std::vector<ContextEntry> table(unsigned id) const {
    HRSRC found = FindResourceA(program_, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));
    HGLOBAL loaded = found ? LoadResource(program_, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {};
    return parse_context_table(static_cast<const std::uint8_t*>(bytes), SizeofResource(program_, found));
  }
  // A table as text: command ids, "-" separators, "P a.b" popups, "I id" in-place items.
  std::string describe(unsigned id) const {
    std::string out;
    for (const ContextEntry& e : table(id)) {
      if (!out.empty()) out += ' ';
      if (e.separator()) out += '-';
      else if (e.flags & CONTEXT_ENTRY_POPUP) out += "P" + std::to_string(e.a) + "." + std::to_string(e.b);
      else if (e.flags & CONTEXT_ENTRY_INPLACE) out += "I" + std::to_string(e.a);
      else out += std::to_string(e.a);
    }
    return out;
  }
  HMODULE program_ = nullptr;
};

TEST_F(ProgramContextResources, TablesHoldTheMenusEntriesInOrder) {
  EXPECT_EQ(describe(9901),
            "2320 2323 2325 2328 2329 2340 2350 2360 2365 P1.13 2600 P1.15 - 2670 2680 2690 - 6000 6320 6330");
  EXPECT_EQ(describe(9902), "7500 7505 7510 2270 7702 - 7701 7520 7525");
  EXPECT_EQ(describe(9903),
            "6400 6402 6401 6404 6403 - 8500 8501 8502 8503 8504 8505 8506 8507 8508 8509 8510");
  EXPECT_EQ(describe(9904),
            "I2375 I2376 - I2380 I2377 I2379 I2378 - I2370 I2371 I2372 I2373 - I2374 - I2381 - I2383");
  // Every entry's b is -1 but the popups'.
  for (unsigned id = 9901; id <= 9904; ++id)
    for (const ContextEntry& e : table(id))
      if (!(e.flags & CONTEXT_ENTRY_POPUP)) EXPECT_EQ(e.b, -1) << id;
}

TEST_F(ProgramContextResources, InplaceItemsMenuHoldsTheEditorsCommands) {
  HMENU menu = LoadMenuA(program_, MAKEINTRESOURCEA(9900));
  ASSERT_NE(menu, nullptr);
  HMENU items = GetSubMenu(menu, 0);
  ASSERT_NE(items, nullptr);
  const unsigned expected[] = {2375, 2376, 2380, 2377, 2379, 2378, 2370, 2371, 2372, 2373, 2374, 2381, 2383};
  ASSERT_EQ(GetMenuItemCount(items), static_cast<int>(sizeof expected / sizeof expected[0]));
  for (int i = 0; i < GetMenuItemCount(items); ++i) EXPECT_EQ(GetMenuItemID(items, i), expected[i]) << i;
  EXPECT_EQ(text_at(items, 0), "&Ok");
  EXPECT_EQ(text_at(items, 12), "Help on selected te&xt");
  DestroyMenu(menu);
}

}  // namespace
}  // namespace zent
