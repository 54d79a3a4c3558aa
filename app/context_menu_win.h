// Context menus: built from the frame's menus and menu 9900 by the tables 9901-9904, shown
// at the request the hooks posted, and whether any menu of the program is active.
#pragma once

#include <windows.h>

namespace zent {

// Whether a menu is active: an item reported by WM_MENUSELECT, a tracked context menu, or a
// highlighted item in a system menu or the frame's menu bar.
bool is_menu_active();
// Set while a context menu is tracked; the frame's WM_INITMENU and WM_INITMENUPOPUP then do
// nothing.
bool context_menu_tracking_active();
// WM_COMMAND 9901-9904: builds and tracks the menu for the pending request. The request is
// the program's own record and is read only while one is pending; `lparam` is never taken as
// an address. Clears the pending flag in every case. True when a menu was tracked.
bool show_context_menu(HWND frame, unsigned command, LPARAM lparam);
// A 9901-9904 the dispatcher did not run (busy, no memory): the request is dropped so that
// new requests, menus and hook keys work again.
void drop_context_request();

// Start-up: reads the tables 9901-9904 of `instance`; false when one is missing (its menu
// is then never shown). Exit: forgets them.
bool load_context_menu_tables(HINSTANCE instance);
void free_context_menu_tables();

// The window a keyboard gesture belongs to: the frame's last active popup, or the window
// with the focus when that is the frame itself.
HWND last_active_target(HWND frame);

// Whether an item of `menu` (not its submenus) is highlighted.
bool menu_has_hilite(HMENU menu);

// How a context menu shows a popup of the menu bar: copied, its accelerator texts cut and
// pruned (an empty result is left out).
// A new popup with the items of `menu` (texts, flags, submenus copied; commands the program
// has no handler for gray, as the frame's popups show them); null when it fails.
HMENU copy_popup_menu(HMENU menu);
// Cuts every item's text at its first TAB, recursively.
void strip_menu_accelerators(HMENU menu);
// Removes grayed and disabled items, empty popups and needless separators; destroys the menu
// and returns null when nothing is left.
HMENU prune_menu(HMENU menu);

}  // namespace zent
