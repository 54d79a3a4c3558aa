// Menu state on Win32: gathers the running program's state for the calculator
// (editor/menu_state.h), applies the result to the frame's menu and passes every change
// to the toolbar seam.
//
// Calls: the view host's update_command_states member is `command_states_hook` (the frame
// fills it at start-up); the frame calls `update_command_states` after every command and
// `update_edit_popup` / `update_enclose_menu` from WM_INITMENUPOPUP.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/platform/message_box.h"  // WindowRef
#include "editor/menu_state.h"

namespace zent {

// What the program's other parts tell the calculator; every member may be null (then: no
// group, mode 0, no command pending, option off). The frame and the editing code fill it.
struct MenuStateSources {
  UndoGroupState (*undo_state)() = nullptr;
  int (*mouse_mode)() = nullptr;
  std::uint16_t (*pending_command)() = nullptr;
  bool (*external_editor_configured)() = nullptr;
  bool (*text_editor_is_dialog)() = nullptr;
  bool (*help_on_text_option)() = nullptr;
  bool (*has_text_or_word)() = nullptr;
  bool (*structure_list_open)() = nullptr;
  bool (*repeat_commands)() = nullptr;
  // Browser support: loaded, Definition, References.
  bool (*browser_loaded)() = nullptr;
  bool (*definition_support)() = nullptr;
  bool (*references_support)() = nullptr;
};
void set_menu_state_sources(const MenuStateSources& sources);

// The toolbar and toolbox learn each command's new state here (the toolbar host fills it
// when it comes). Null: no toolbar.
using CommandButtonSink = void (*)(unsigned id, bool enabled);
void set_command_button_sink(CommandButtonSink sink);

// The input for the current window as the program stands (clipboard formats asked of the
// system).
MenuStateInput gather_menu_state_input();

// `compute_menu_states` applied to the frame's menu: each item by command (grayed when the
// rules or the built-commands filter say so), the Enclose submenu, and the Insert popup kept
// enabled. Nothing without a frame menu. Also the edition's Save rule is left to the frame.
void update_command_states(HWND frame);
// The Edit menu part only.
void refresh_edit_menu(HWND frame);
// For the view host's member.
void command_states_hook(WindowRef frame);

// WM_INITMENUPOPUP of the Edit popup and of the Enclose submenu.
void update_edit_popup(HWND frame, HMENU popup);
void update_enclose_menu(HWND frame, HMENU popup);
// The frame menu's Edit popup (the popup holding Undo) and the Enclose submenu inside it;
// null when there is none.
HMENU edit_popup(HMENU bar);
HMENU enclose_popup(HMENU edit);
// Both brought up to date as when they open: a context menu that copies their items calls it
// before it reads them.
void refresh_edit_popups(HWND frame);

// Menu helpers by command.
void enable_command(HMENU menu, UINT id, bool enable);
// Position of the top-level popup (or item) holding the command; -1 when none.
int find_menu_position(HMENU menu, UINT id);
// Every item of the submenu at `position`, recursively, enabled or grayed.
void enable_popup_items(HMENU menu, int position, bool gray);
// Whether some item below is enabled; each submenu grayed when none of its items is.
bool enable_popup_if_any(HMENU menu, int position);
// Cuts the text of the item `id` (searched in submenus too) at the first `character`; its
// state and place stay. False when there is no such item or text.
bool truncate_menu_text(HMENU menu, UINT id, char character);

}  // namespace zent
