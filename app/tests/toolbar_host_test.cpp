// The toolbar host's window-free rules: button tables read within their resource, the
// toolbox's place on the screen, the bars' notifications and the WM_MENUSELECT forms.
#include "app/toolbar_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "app/resources/toolbar_ids.h"
#endif

namespace zent {
namespace {

// One table entry as the resource holds it.
void put_entry(std::vector<std::uint8_t>& bytes, std::uint16_t image, std::uint16_t command,
               std::uint8_t state, std::uint8_t style) {
  // Words are stored low byte first: command 2225 is 0x08B1 and becomes B1 08.
  const std::uint8_t entry[8] = {static_cast<std::uint8_t>(image), static_cast<std::uint8_t>(image >> 8),
                                 static_cast<std::uint8_t>(command), static_cast<std::uint8_t>(command >> 8),
                                 state, 0xEE, style, 0xEE};  // filler bytes are never read
  bytes.insert(bytes.end(), entry, entry + 8);
}

// Four entries of 8 bytes, 32 in all: a button, a separator, a checked toggle button and the end
// entry. The size cases below are worked out from this layout.
std::vector<std::uint8_t> two_button_table() {
  std::vector<std::uint8_t> bytes;
  put_entry(bytes, 3, 2225, BTNSTATE_ENABLED, 0);
  put_entry(bytes, 0xFFFF, 0, 0, BTNSTYLE_SEPARATOR);
  put_entry(bytes, 27, 2380, BTNSTATE_ENABLED | BTNSTATE_CHECKED, BTNSTYLE_CHECK);
  put_entry(bytes, kButtonTableEnd, 0, 0, 0);
  return bytes;
}

// The end entry itself gives no button, so four entries make three.
TEST(ButtonTable, EntriesBeforeTheEndEntryBecomeButtons) {
  const std::vector<std::uint8_t> bytes = two_button_table();
  const ButtonTable table = load_button_table(bytes.data(), bytes.size());
  ASSERT_TRUE(table.ok);
  ASSERT_EQ(table.buttons.size(), 3u);
  EXPECT_EQ(table.buttons[0].image, 3);
  EXPECT_EQ(table.buttons[0].command, 2225);
  EXPECT_EQ(table.buttons[0].state, BTNSTATE_ENABLED);
  EXPECT_EQ(table.buttons[0].style, 0);
  // The word 0xFFFF reads as -1. It marks a separator and must not be mistaken for the end of the
  // table, as the button after it shows.
  EXPECT_EQ(table.buttons[1].image, -1) << "a separator's image word is signed";
  EXPECT_EQ(table.buttons[1].style, BTNSTYLE_SEPARATOR);
  EXPECT_EQ(table.buttons[2].command, 2380);
  EXPECT_EQ(table.buttons[2].state, BTNSTATE_ENABLED | BTNSTATE_CHECKED);
  EXPECT_EQ(table.buttons[2].style, BTNSTYLE_CHECK);
}

TEST(ButtonTable, ReadsNothingBeyondTheResourceSize) {
  const std::vector<std::uint8_t> whole = two_button_table();
  struct Case {
    const char* what;
    std::size_t size;
    bool ok;
    std::size_t buttons;
  };
  // The end entry occupies bytes 24 to 31. A size of 26 still holds its first word and is
  // accepted, 24 holds none of it, and 13 stops 5 bytes into the second entry. Without an end
  // entry the result is not ok and has no buttons, not even those read in full.
  const Case cases[] = {
      {"the whole table", whole.size(), true, 3},
      {"the end entry's first word is enough", whole.size() - 6, true, 3},
      {"the end entry cut off", whole.size() - 8, false, 0},
      {"cut inside a button entry", 13, false, 0},
      {"one byte", 1, false, 0},
      {"nothing", 0, false, 0},
  };
  for (const Case& c : cases) {
    // The bytes past `size` are copied away, so that a read beyond the size would be seen by
    // the sanitizers as well as by the result.
    std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size));
    // An empty vector's data() may or may not be null, so null is passed explicitly for the case
    // of size 0.
    const ButtonTable table = load_button_table(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    EXPECT_EQ(table.ok, c.ok) << c.what;
    EXPECT_EQ(table.buttons.size(), c.buttons) << c.what;
  }
  // An end entry just past the size does not count, also where the bytes behind the size are
  // there to be read: a reader that looked past it would find the end entry and take the
  // table, which shows without a sanitizer (under Wine) too.
  const ButtonTable cut = load_button_table(whole.data(), whole.size() - 8);
  EXPECT_FALSE(cut.ok);
  // A null pointer gives no buttons even when the size claims 64 bytes.
  EXPECT_TRUE(load_button_table(nullptr, 64).buttons.empty());
}

// An end entry alone is a valid table: ok is true with no buttons, unlike a table that was cut
// off.
TEST(ButtonTable, AnEmptyTableGivesNoButtons) {
  std::vector<std::uint8_t> bytes;
  put_entry(bytes, kButtonTableEnd, 0, 0, 0);
  const ButtonTable table = load_button_table(bytes.data(), bytes.size());
  EXPECT_TRUE(table.ok);
  EXPECT_TRUE(table.buttons.empty());
}

#ifdef _WIN32
// The program's own tables, as its resources hold them.
ButtonTable program_table(unsigned id) {
  // A null name means the running program, so the resources have to be linked into the test
  // executable itself.
  HMODULE self = GetModuleHandleA(nullptr);
  // Type 10 is RT_RCDATA, raw bytes that Windows hands over unchanged.
  HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(10));
  if (!found) return {};
  const void* data = LockResource(LoadResource(self, found));
  // The resource's own size is the reader's limit. The locked memory belongs to the module and is
  // not freed here.
  return load_button_table(static_cast<const std::uint8_t*>(data), SizeofResource(self, found));
}

// Pins the program's table entry by entry. The groups end at separators, and the last one is
// followed by three in a row.
TEST(ButtonTable, TheToolbarTableHoldsItsSevenGroups) {
  const ButtonTable table = program_table(IDR_TOOLBAR_BUTTONS);
  ASSERT_TRUE(table.ok);
  // image -> command; -1 a separator.
  const int expected[][2] = {
      {0, 2200}, {1, 2205}, {2, 2210}, {3, 2225}, {25, 2375}, {26, 2376}, {-1, 0},
      {5, 2320}, {5, 2323}, {5, 2325}, {22, 2328}, {7, 2330}, {28, 2335}, {27, 2380}, {-1, 0},
      {21, 2365}, {8, 2610}, {9, 2620}, {10, 2630}, {21, 2370}, {8, 2371}, {9, 2372}, {10, 2373}, {-1, 0},
      {11, 2310}, {11, 2374}, {-1, 0},
      {12, 2670}, {13, 2680}, {14, 2690}, {30, 2381}, {-1, 0},
      {15, 6000}, {16, 6100}, {17, 6200}, {18, 6300}, {-1, 0},
      {20, 12000}, {20, 2382}, {29, 8150}, {29, 2383}, {-1, 0}, {-1, 0}, {-1, 0},
  };
  // ASSERT, because the loop below indexes `expected` by the table's own count.
  ASSERT_EQ(table.buttons.size(), std::size(expected));
  for (std::size_t i = 0; i < table.buttons.size(); ++i) {
    const ToolbarButton& b = table.buttons[i];
    EXPECT_EQ(b.image, expected[i][0]) << i;
    // For a separator only image and style are checked; the 0 beside it in the list is a
    // placeholder.
    if (expected[i][0] < 0) {
      EXPECT_EQ(b.style, BTNSTYLE_SEPARATOR) << i;
      continue;
    }
    EXPECT_EQ(b.command, expected[i][1]) << i;
    EXPECT_EQ(b.state, BTNSTATE_ENABLED) << i;
    // Command 2380 is the only button that stays down when pressed; the others have no style bits.
    EXPECT_EQ(b.style, b.command == 2380 ? BTNSTYLE_CHECK : 0) << i;
    // Several commands may share a picture, as the three with image 5 do, but each index must lie
    // within the strip.
    EXPECT_LT(b.image, TOOLBAR_IMAGE_COUNT) << i;
  }
}

// The check and group styles together make a radio group: pressing one button releases the others.
// There are no separators, since one would split the group.
TEST(ButtonTable, TheToolboxTableIsOneRadioGroup) {
  const ButtonTable table = program_table(IDR_TOOLBOX_BUTTONS);
  ASSERT_TRUE(table.ok);
  const int expected[][2] = {
      {0, 8600}, {1, 3000}, {5, 3100}, {10, 4400}, {11, 4500}, {13, 4600}, {18, 3710},
      {15, 3200}, {16, 3720}, {20, 3780}, {49, 3790}, {26, 4700}, {58, 4710}, {59, 4720},
      {60, 4730}, {61, 4740}, {40, 3740}, {62, 3650}, {57, 5500},
  };
  ASSERT_EQ(table.buttons.size(), std::size(expected));
  for (std::size_t i = 0; i < table.buttons.size(); ++i) {
    const ToolbarButton& b = table.buttons[i];
    EXPECT_EQ(b.image, expected[i][0]) << i;
    EXPECT_EQ(b.command, expected[i][1]) << i;
    EXPECT_EQ(b.state, BTNSTATE_ENABLED) << i;
    EXPECT_EQ(b.style, BTNSTYLE_CHECK | BTNSTYLE_GROUP) << i;
    // Image numbers run on across the three strips, so the limit is three times one strip's count.
    EXPECT_LT(b.image, 3 * TOOLBOX_STRIP_IMAGE_COUNT) << i;
  }
}

// The strips are as wide as their images and 15 pixels high, in 16 colours.
TEST(ButtonTable, TheImageStripsHoldTheirImages) {
  const struct {
    unsigned id;
    int images;
  } strips[] = {{IDB_TOOLBAR_IMAGES, TOOLBAR_IMAGE_COUNT},
                {IDB_TOOLBOX_IMAGES_1, TOOLBOX_STRIP_IMAGE_COUNT},
                {IDB_TOOLBOX_IMAGES_2, TOOLBOX_STRIP_IMAGE_COUNT},
                {IDB_TOOLBOX_IMAGES_3, TOOLBOX_STRIP_IMAGE_COUNT}};
  HMODULE self = GetModuleHandleA(nullptr);
  for (const auto& s : strips) {
    HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(s.id), MAKEINTRESOURCEA(2));  // RT_BITMAP
    ASSERT_NE(found, nullptr) << s.id;
    // The size is checked before the header is read. A bitmap resource starts directly with its
    // info header, without the file header that a .bmp file has.
    ASSERT_GE(SizeofResource(self, found), sizeof(BITMAPINFOHEADER)) << s.id;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(self, found)));
    // Each image is 16 pixels wide, so adding a picture means widening the strip and raising its
    // count together.
    EXPECT_EQ(header->biWidth, 16 * s.images) << s.id;
    EXPECT_EQ(header->biHeight, 15) << s.id;
    EXPECT_EQ(header->biBitCount, 4) << s.id;
  }
}
#endif

// --- Toolbox placement ------------------------------------------------------------------------

TEST(ToolboxPlacement, KeepsTheTopLeftCornerOnTheScreen) {
  // 1024 x 768, borders 1, caption buttons 18: left at most 1024 - 1 - 18 - 3 = 1002, top at
  // most 768 - 1 - 3 = 764.
  ScreenMetrics screen;
  screen.screen_width = 1024;
  screen.screen_height = 768;
  screen.border_width = 1;
  screen.border_height = 1;
  screen.size_width = 18;
  // The value for a toolbox that has not been placed yet. A left edge of -1000 or less means no
  // remembered place; top, right and bottom do not matter for that.
  const WindowRect none{-1000, -1000, -1000, -1000};
  struct Case {
    const char* what;
    WindowRect remembered;
    int frame_left, frame_top;
    WindowRect expected;
  };
  // A first opening goes 5 right of and 100 below the frame's corner: 40, 30 gives 45, 130. The
  // result is then clamped like a remembered place, so a frame at 1000, 700 gives 1005, 800 and
  // ends at 1002, 764. The value -999 counts as remembered and is clamped to 0. Only the corner is
  // kept on the screen; the rest may reach past the edge.
  const Case cases[] = {
      {"first opening: beside the frame", none, 40, 30, {45, 130, 105, 330}},
      {"first opening below -1000 too", {-5000, 7, 0, 0}, 40, 30, {45, 130, 105, 330}},
      {"remembered place", {300, 200, 360, 400}, 40, 30, {300, 200, 360, 400}},
      {"-999 is a place", {-999, 10, 0, 0}, 40, 30, {0, 10, 60, 210}},
      {"beyond the right edge", {1500, 200, 0, 0}, 0, 0, {1002, 200, 1062, 400}},
      {"beyond the bottom", {100, 900, 0, 0}, 0, 0, {100, 764, 160, 964}},
      {"left of and above the screen", {-300, -50, 0, 0}, 0, 0, {0, 0, 60, 200}},
      {"a frame off the screen's top left", none, -400, -300, {0, 0, 60, 200}},
      {"a frame at the bottom right", none, 1000, 700, {1002, 764, 1062, 964}},
  };
  for (const Case& c : cases) {
    // Width 60 and height 200 come from the caller. The remembered right and bottom are ignored,
    // so {1500, 200, 0, 0} still yields a window 60 wide.
    const WindowRect r = place_toolbox(c.remembered, c.frame_left, c.frame_top, 60, 200, screen);
    EXPECT_EQ(r.left, c.expected.left) << c.what;
    EXPECT_EQ(r.top, c.expected.top) << c.what;
    EXPECT_EQ(r.right, c.expected.right) << c.what;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.what;
  }
}

// --- Notifications ----------------------------------------------------------------------------

TEST(ToolNotifications, ToolbarCodes) {
  using A = ToolNotifyAction;
  struct Case {
    std::uint16_t code;
    std::uint32_t value;
    bool insertion;
    A action;
    bool refresh_paste;
  };
  // The paste state is refreshed only when button 2630 goes down, not when it comes up or for
  // another button. A mouse press cancels an insertion only while one is under way. Unknown codes
  // such as 0x1234 do nothing.
  const Case cases[] = {
      {TBN_BUTTON_DOWN, 2210, false, A::show_prompt, false},
      {TBN_BUTTON_DOWN, 2630, false, A::show_prompt, true},
      {TBN_BUTTON_UP, 2630, false, A::restore_status, false},
      {TBN_MOUSE_DOWN, 1, true, A::cancel_insertion, false},
      {TBN_MOUSE_DOWN, 1, false, A::none, false},
      {TBN_MOUSE_UP, 0, true, A::none, false},
      {TBN_MOVE, 0, false, A::none, false},
      {TBN_CLOSE, 0, false, A::none, false},
      {0x1234, 0, true, A::none, false},
  };
  for (const Case& c : cases) {
    const ToolNotifyDecision d = toolbar_notify_decision(c.code, c.value, c.insertion);
    EXPECT_EQ(d.action, c.action) << std::hex << c.code;
    EXPECT_EQ(d.refresh_paste, c.refresh_paste) << std::hex << c.code;
  }
}

TEST(ToolNotifications, ToolboxCodes) {
  using A = ToolNotifyAction;
  struct Case {
    std::uint16_t code;
    bool exists;
    A action;
  };
  // Close and move act only while the toolbox exists, so a late notification for a window already
  // gone is ignored. The prompt codes match the toolbar's, but a mouse press does nothing here.
  const Case cases[] = {
      {TBN_BUTTON_DOWN, true, A::show_prompt},    {TBN_BUTTON_UP, true, A::restore_status},
      {TBN_CLOSE, true, A::close},                {TBN_CLOSE, false, A::none},
      {TBN_MOVE, true, A::remember_rect},         {TBN_MOVE, false, A::none},
      {TBN_MOUSE_DOWN, true, A::none},            {TBN_MOUSE_UP, true, A::none},
      {TBN_MENU_SELECT, true, A::menu_select_help}, {TBN_ACTIVATE, true, A::activate_help},
      {0x200, true, A::none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(toolbox_notify_decision(c.code, c.exists).action, c.action) << std::hex << c.code << c.exists;
}

TEST(ToolNotifications, MenuSelectForms) {
  struct Case {
    const char* what;
    MenuSelectMessage m;
    std::uint32_t wparam;
    std::intptr_t lparam;
  };
  // The low word of wparam is the item and the high word the menu flags. Flags of 0xFFFF with
  // lparam 0 report a closed menu. A popup gives 0x0010, and a system menu item gives 0x2000
  // joined to its command, so 0xF060 becomes 0x2000F060. For buttons the flags are 0, and lparam
  // tells the toolbox (1) from the toolbar (0).
  const Case cases[] = {
      {"closed", menu_select_closed(), 0xFFFF0000u, 0},
      {"toolbar button", menu_select_for_button(2210, false), 2210u, 0},
      {"toolbox button", menu_select_for_button(3100, true), 3100u, 1},
      {"system menu closed", menu_select_for_toolbox_menu(0), 0xFFFF0000u, 0},
      {"system menu popup", menu_select_for_toolbox_menu(1), 0x00100000u, 0},
      {"system menu item", menu_select_for_toolbox_menu(0xF060), 0x2000F060u, 0xFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.m.wparam, c.wparam) << c.what;
    EXPECT_EQ(c.m.lparam, c.lparam) << c.what;
  }
}

}  // namespace
}  // namespace zent
