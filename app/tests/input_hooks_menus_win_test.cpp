// The context menus on the system's menus: copying, dropping accelerator texts and pruning
// real menus, the menu shown for a request on a frame of the test's own, the highlight
// check, and the tables and in-place items as the program's resources hold them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/context_menu_win.h"
#include "app/dispatch.h"
#include "app/frame_helpers_win.h"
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

// Marks commands as built (or not) for one test and puts back what they were.
class BuiltCommands {
 public:
  BuiltCommands(std::initializer_list<unsigned> built, std::initializer_list<unsigned> unbuilt) {
    for (unsigned id : built) set(id, true);
    for (unsigned id : unbuilt) set(id, false);
  }
  ~BuiltCommands() {
    for (const auto& saved : saved_) set_commands_built(saved.first, saved.first, saved.second);
  }

 private:
  void set(unsigned id, bool built) {
    saved_.emplace_back(id, is_command_built(id));
    set_commands_built(id, id, built);
  }
  std::vector<std::pair<unsigned, bool>> saved_;
};

TEST(ContextMenusOnSystemMenus, CopyStripAndPruneKeepIdsAndDropWhatCannotBeChosen) {
  BuiltCommands built({1, 2, 3, 4, 5}, {6});
  HMENU menu = sample_menu();
  // A command the program has no handler for, enabled in the popup: the copy shows it gray.
  AppendMenuA(menu, MF_STRING, 6, "&Unmade");
  HMENU copy = copy_popup_menu(menu);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(shape(copy), shape(menu));
  EXPECT_NE(GetSubMenu(copy, 5), GetSubMenu(menu, 5));  // submenus are copies too
  EXPECT_EQ(GetMenuState(copy, 3, MF_BYPOSITION) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(copy, 8, MF_BYPOSITION) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(menu, 8, MF_BYPOSITION) & MF_GRAYED, 0u);

  HMENU inner = GetSubMenu(copy, 5);
  strip_menu_accelerators(copy);
  EXPECT_EQ(shape(copy), "&Repeat* - - &Split - Cli&pboard{&Cut &Paste} Encl&ose{&Loop} - &Unmade");
  EXPECT_EQ(GetSubMenu(copy, 5), inner);  // only texts change
  EXPECT_EQ(GetMenuItemID(copy, 0), 1u);

  EXPECT_EQ(prune_menu(copy), copy);
  EXPECT_EQ(shape(copy), "&Repeat* - Cli&pboard{&Cut}");
  EXPECT_EQ(GetMenuItemID(copy, 0), 1u);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(copy, 2), 0), 3u);
  // The original is untouched.
  EXPECT_EQ(text_at(menu, 0), "&Repeat\tCtrl+R");
  EXPECT_EQ(GetMenuItemCount(menu), 9);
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
  set_context_request_pending(true);
  EXPECT_FALSE(show_context_menu(nullptr, 9901, 0));  // no frame: no menu, and not pending after
  EXPECT_FALSE(context_request_pending());
}

// What the menu on the screen holds, read while its loop runs; the menu is then closed.
std::string g_shown_menu;
bool g_menu_seen = false;
void CALLBACK read_and_close_menu(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  for (HWND w = FindWindowExA(nullptr, nullptr, "#32768", nullptr); w; w = FindWindowExA(nullptr, w, "#32768", nullptr)) {
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(w)) continue;
    g_menu_seen = true;
    if (HMENU shown = reinterpret_cast<HMENU>(SendMessageA(w, 0x01E1 /* MN_GETHMENU */, 0, 0)))
      g_shown_menu = shape(shown);
  }
  EndMenu();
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
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    if (!rcdata_bytes(program_, id, &bytes, &size)) return {};
    return parse_context_table(bytes, size);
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
  for (unsigned id = 9901; id <= 9904; ++id) {
    for (const ContextEntry& e : table(id)) {
      if (!(e.flags & CONTEXT_ENTRY_POPUP)) {
        EXPECT_EQ(e.b, -1) << id;
      }
    }
  }
}

// A frame of the test's own with the program's tables: File (New, from which the tables
// count), and an Edit popup whose Enclose (13) and Clipboard (15) the diagram menu shows.
class ContextMenuOnAFrame : public ProgramContextResources {
 protected:
  void SetUp() override {
    ProgramContextResources::SetUp();
    ASSERT_TRUE(load_context_menu_tables(program_));
    frame_ = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(frame_, nullptr);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 2200, "&New");
    HMENU edit = CreatePopupMenu();
    AppendMenuA(edit, MF_STRING, 2310, "&Undo");
    AppendMenuA(edit, MF_STRING, 2320, "&Text...\tEnter");
    AppendMenuA(edit, MF_STRING, 2323, "&Window...\tCtrl+Enter");  // no handler
    while (GetMenuItemCount(edit) < 13) AppendMenuA(edit, MF_SEPARATOR, 0, nullptr);
    HMENU enclose = CreatePopupMenu();
    AppendMenuA(enclose, MF_STRING, 2700, "&Loop\tCtrl+L");
    AppendMenuA(enclose, MF_STRING | MF_GRAYED, 2710, "&Branch");
    AppendMenuA(enclose, MF_STRING, 2720, "&Case");  // no handler
    AppendMenuA(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(enclose), "Encl&ose\tx");
    AppendMenuA(edit, MF_STRING | MF_CHECKED, 2600, "&Repeat\tCtrl+R");
    HMENU clipboard = CreatePopupMenu();
    AppendMenuA(clipboard, MF_STRING, 2621, "Cop&y");  // no handler
    AppendMenuA(clipboard, MF_STRING | MF_GRAYED, 2641, "&Insert");
    AppendMenuA(edit, MF_POPUP, reinterpret_cast<UINT_PTR>(clipboard), "Cli&pboard");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), "&Edit");
    SetMenu(frame_, bar);
    ShowWindow(frame_, SW_SHOWNA);
    set_context_request_pending(false);
  }
  void TearDown() override {
    set_context_request_pending(false);
    free_context_menu_tables();
    if (frame_) DestroyWindow(frame_);
    ProgramContextResources::TearDown();
  }
  // Serves `command` on the frame; the menu it shows (if any) is read and closed by a timer.
  bool show(unsigned command, LPARAM lparam) {
    g_shown_menu.clear();
    g_menu_seen = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 300, read_and_close_menu);
    const bool shown = show_context_menu(frame_, command, lparam);
    KillTimer(nullptr, timer);
    MSG message;
    while (PeekMessageA(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
    }
    return shown;
  }
  // A request as the hooks make it for the keyboard.
  static void request(unsigned command) {
    ContextRequest r;
    r.x = 150;
    r.y = 150;
    r.command = command;
    set_context_request_pending(false);
    ASSERT_TRUE(claim_context_request(r));
  }
  BuiltCommands built_{{2200, 2310, 2320, 2600, 2700, 2710, 2641}, {2323, 2720, 2621}};
  HWND frame_ = nullptr;
};

TEST_F(ContextMenuOnAFrame, TheRequestsMenuShowsWhatCanBeChosenWithoutAcceleratorTexts) {
  request(9901);
  EXPECT_TRUE(show(9901, static_cast<LPARAM>(0x5A5A5A5A)));  // lParam is never read
  EXPECT_TRUE(g_menu_seen) << "no menu was on the screen";
  // No handler or gray: left out; Clipboard holds nothing to choose and is left out too.
  EXPECT_EQ(g_shown_menu, "&Text... Encl&ose{&Loop} &Repeat*");
  EXPECT_FALSE(context_request_pending());
  // The frame's own popups are as they were.
  HMENU edit = GetSubMenu(GetMenu(frame_), 1);
  EXPECT_EQ(text_at(edit, 1), "&Text...\tEnter");
  EXPECT_EQ(text_at(GetSubMenu(edit, 13), 0), "&Loop\tCtrl+L");
}

TEST_F(ContextMenuOnAFrame, ACommandWithoutItsPendingRequestShowsNothing) {
  // Served before: the record still names 9901, but nothing is pending.
  request(9901);
  set_context_request_pending(false);
  EXPECT_FALSE(show(9901, static_cast<LPARAM>(0x5A5A5A5A)));
  EXPECT_FALSE(g_menu_seen);
  // Pending for another menu: this command shows nothing, and the request is gone.
  request(9901);
  EXPECT_FALSE(show(9903, 0));
  EXPECT_FALSE(g_menu_seen);
  EXPECT_FALSE(context_request_pending());
  EXPECT_FALSE(show(9901, 0));
  EXPECT_FALSE(g_menu_seen);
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
