// The toolbar host's window-free rules: button tables, toolbox placement, notification
// decisions and the WM_MENUSELECT forms.
#include "app/toolbar_host.h"

#include <algorithm>

#include "app/resources/frame_ids.h"

namespace zent {

namespace {

// Puts the two bytes together low byte first, whatever the machine's byte order or the pointer's
// alignment: F6 FF reads as 0xFFF6, the end word.
std::uint16_t read_u16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

ButtonTable load_button_table(const std::uint8_t* data, std::size_t size) {
  ButtonTable table;
  if (!data) return table;
  // Gathered apart from the result and moved over only at the end entry, so a table that breaks
  // off leaves `buttons` empty as well as `ok` false.
  std::vector<ToolbarButton> buttons;
  // Asks for two bytes only, because the end entry may consist of its first word alone: in 10
  // bytes, one button at 0 and the end word at 8 make a complete table.
  for (std::size_t offset = 0; offset + 2 <= size; offset += kButtonTableEntrySize) {
    const std::uint8_t* entry = data + offset;
    if (read_u16(entry) == kButtonTableEnd) {
      table.ok = true;
      table.buttons = std::move(buttons);
      return table;
    }
    // A button entry must lie whole within the resource.
    if (offset + kButtonTableEntrySize > size) break;
    ToolbarButton button{};
    // The signed cast keeps negative image numbers: 0xFFFF becomes -1, not 65535.
    button.image = static_cast<std::int16_t>(read_u16(entry));
    button.command = read_u16(entry + 2);
    button.state = entry[4];
    button.style = entry[6];
    buttons.push_back(button);
  }
  return table;
}

WindowRect place_toolbox(const WindowRect& remembered, int frame_left, int frame_top, int width,
                         int height, const ScreenMetrics& screen) {
  int left = remembered.left;
  int top = remembered.top;
  // The left edge alone decides. A frame at 200,150 gives 205,250, and the remembered top is then
  // ignored; a left of -300 still counts as a place and is brought to 0 below.
  if (left <= -1000) {
    left = frame_left + 5;
    top = frame_top + 100;
  }
  // With a screen 1920 wide, a border of 1 and a `size_width` of 30, left stops at 1886. Only the
  // corner is limited, so the rest of the toolbox may hang over the edge.
  left = std::min(left, screen.screen_width - screen.border_width - screen.size_width - 3);
  top = std::min(top, screen.screen_height - screen.border_height - 3);
  // The lower limit comes last so that it wins on a screen too small for the upper one, where the
  // subtraction goes below 0.
  left = std::max(left, 0);
  top = std::max(top, 0);
  return WindowRect{left, top, left + width, top + height};
}

MenuSelectMessage menu_select(std::uint16_t item, std::uint16_t flags, std::intptr_t menu) {
  MenuSelectMessage m;
  // Item in the low word, flags in the high: the closed form, item 0 with flags 0xFFFF, becomes
  // 0xFFFF0000.
  m.wparam = static_cast<std::uint32_t>(item) | (static_cast<std::uint32_t>(flags) << 16);
  m.lparam = menu;
  return m;
}

MenuSelectMessage menu_select_closed() { return menu_select(0, kMenuSelectClosedFlags, 0); }

MenuSelectMessage menu_select_for_button(std::uint16_t command, bool toolbox) {
  // Menu 1 is no menu: the status line takes the item's prompt without looking a popup up.
  return menu_select(command, 0, toolbox ? 1 : 0);
}

MenuSelectMessage menu_select_for_toolbox_menu(std::uint32_t value) {
  if (value == 0) return menu_select_closed();
  if (value == 1) return menu_select(0, kMenuFlagPopup, 0);
  return menu_select(static_cast<std::uint16_t>(value), kMenuFlagSysMenu, 0xFFFF);
}

ToolNotifyDecision toolbar_notify_decision(std::uint16_t code, std::uint32_t value,
                                           bool insertion_mode) {
  ToolNotifyDecision d;
  switch (code) {
    case TBN_BUTTON_DOWN:
      d.action = ToolNotifyAction::show_prompt;
      d.refresh_paste = value == CMD_PASTE;
      break;
    case TBN_BUTTON_UP:
      d.action = ToolNotifyAction::restore_status;
      break;
    case TBN_MOUSE_DOWN:
      if (insertion_mode) d.action = ToolNotifyAction::cancel_insertion;
      break;
    default:
      break;
  }
  return d;
}

ToolNotifyDecision toolbox_notify_decision(std::uint16_t code, bool toolbox_exists) {
  ToolNotifyDecision d;
  switch (code) {
    case TBN_BUTTON_DOWN:
      d.action = ToolNotifyAction::show_prompt;
      break;
    case TBN_BUTTON_UP:
      d.action = ToolNotifyAction::restore_status;
      break;
    case TBN_CLOSE:
      // Once the window is forgotten, a late close or move stays `none`, so no rectangle is asked
      // of a window that is gone.
      if (toolbox_exists) d.action = ToolNotifyAction::close;
      break;
    case TBN_MOVE:
      if (toolbox_exists) d.action = ToolNotifyAction::remember_rect;
      break;
    case TBN_MENU_SELECT:
      d.action = ToolNotifyAction::menu_select_help;
      break;
    case TBN_ACTIVATE:
      d.action = ToolNotifyAction::activate_help;
      break;
    default:
      break;
  }
  return d;
}

}  // namespace zent
