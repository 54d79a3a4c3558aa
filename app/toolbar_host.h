// The toolbar host's rules that need no window: the button tables of the resources, where the
// toolbox opens, what the bars' notifications make the frame do, and the WM_MENUSELECT forms
// by which a held button's prompt reaches the status line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/frame_placement.h"  // ScreenMetrics
#include "core/settings/settings.h"  // WindowRect
#include "toolbar/toolbar_api.h"

namespace zent {

// --- Button tables --------------------------------------------------------------------------

// First word of the entry that ends a button table.
constexpr std::uint16_t kButtonTableEnd = 0xFFF6;
// Bytes of one table entry: image (i16), command (u16), state, 0, style, 0.
constexpr std::size_t kButtonTableEntrySize = 8;

// The buttons of a table resource of `size` bytes at `data`, the entries before the end
// entry. Nothing is read beyond `size`: a table whose end entry does not lie within it (a
// truncated resource) is refused as a whole, so that no bar is made of half a table.
struct ButtonTable {
  bool ok = false;                      // a complete table (possibly empty)
  std::vector<ToolbarButton> buttons;   // empty for an empty or refused table
};
ButtonTable load_button_table(const std::uint8_t* data, std::size_t size);

// --- Toolbox placement ----------------------------------------------------------------------

// Where the toolbox of `width` x `height` opens: at its remembered rectangle, or, before it
// had one (left -1000 or less), 5 pixels right of and 100 below the frame's top-left corner.
// The top-left corner is kept on the screen on every side: at most a caption button and a
// border from the right edge, a border from the bottom, and never left of or above 0.
WindowRect place_toolbox(const WindowRect& remembered, int frame_left, int frame_top, int width,
                         int height, const ScreenMetrics& screen);

// --- WM_MENUSELECT forms ----------------------------------------------------------------------

// A WM_MENUSELECT as the frame reads it: wParam MAKEWPARAM(item, flags), lParam the menu.
struct MenuSelectMessage {
  std::uint32_t wparam = 0;
  std::intptr_t lparam = 0;
};

constexpr std::uint16_t kMenuSelectClosedFlags = 0xFFFF;
constexpr std::uint16_t kMenuFlagPopup = 0x0010;     // MF_POPUP
constexpr std::uint16_t kMenuFlagSysMenu = 0x2000;   // MF_SYSMENU

MenuSelectMessage menu_select(std::uint16_t item, std::uint16_t flags, std::intptr_t menu);
// The menu-closed form, which puts the status line back.
MenuSelectMessage menu_select_closed();
// A held toolbar button's prompt (its command, menu 0) or toolbox button's (menu 1).
MenuSelectMessage menu_select_for_button(std::uint16_t command, bool toolbox);
// TBN_MENU_SELECT of the toolbox's system menu as the help manager's tool-window handler
// reads it: 0 closed, 1 a popup, any other value the item of the system menu.
MenuSelectMessage menu_select_for_toolbox_menu(std::uint32_t value);

// --- Notifications ----------------------------------------------------------------------------

enum class ToolNotifyAction {
  none,
  show_prompt,        // WM_MENUSELECT for the button's command
  restore_status,     // the menu-closed WM_MENUSELECT
  cancel_insertion,   // insertion mode ends
  close,              // toolbox: remember its rectangle, forget the window, uncheck 7702
  remember_rect,      // toolbox: remember its rectangle
  menu_select_help,   // toolbox: its system menu's WM_MENUSELECT to the help manager
  activate_help,      // toolbox: WM_ACTIVATE to the help manager
};

struct ToolNotifyDecision {
  ToolNotifyAction action = ToolNotifyAction::none;
  bool refresh_paste = false;  // the Paste states are brought up to date first
};

// What a toolbar notification (code, value) does; `insertion_mode` is mouse mode 1.
ToolNotifyDecision toolbar_notify_decision(std::uint16_t code, std::uint32_t value,
                                           bool insertion_mode);
// What a toolbox notification does; `toolbox_exists` is whether its window is still known.
ToolNotifyDecision toolbox_notify_decision(std::uint16_t code, bool toolbox_exists);

}  // namespace zent
