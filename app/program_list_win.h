// The Execute submenu of the File menu: one item per program of the list, with the
// Ctrl-digit keys of the accelerator table, and the menu search it is found by.
#pragma once

#include <windows.h>

namespace zent {

// Rebuilds the Execute submenu (the one holding command 9000) of `frame`'s menu from
// `program_list`: item 9000 + i per program with its key text; with no program one gray
// "Compiler" item 9000 and the Execute popup gray. 1.
int build_compiler_menu(HWND frame);

// Enables or grays the popup that holds the Execute submenu (found by its command 9000).
void enable_execute_popup(HMENU menu, bool enable);

// Depth-first search of `menu`'s tree. With `submenu` given: the menu that holds that
// submenu, with its position; with null: the menu that holds command `id` as a plain item,
// with its position. Null when not found (`position` untouched).
HMENU find_menu_item(HMENU menu, HMENU submenu, UINT id, WORD* position);

// Adds the program list's reader and writer to the settings hooks: the list is read with
// the settings at start-up and written by Save settings.
void install_program_list_settings_hooks();

}  // namespace zent
