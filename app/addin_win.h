// The attached add-in on the Win32 side: its Add-In menu, toolbox buttons, hot keys and
// double clicks, the commands posted to it, and detaching it when it has gone.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zent {

// Reads the section AddIn of the settings file and builds the Add-In popup's title and items
// and the toolbox buttons. 1 also when no add-in is attached; 0 when the modifier words are
// missing, the popup is not found or memory ran out.
int load_addin_menu(const char* settings_file);

// Puts the Add-In popup of the menu resource back in place of the add-in's and removes the
// add-in's toolbox buttons. Returns the number of command records (they stay).
int remove_addin_menu();

// The attached add-in's window; null when none is attached or the window is gone.
HWND attached_addin_window();

// Detaches the add-in: clears the special lines, removes the add-in menu, repaints the
// diagram windows, forgets window and process and closes the process handle.
void detach_addin();

// Menu-bar position of the Add-In popup: that of the popup holding command 2200 plus 4;
// -1 without frame or menu.
int addin_menu_position(HWND frame);

// Grays or enables add-in command `id` (menu item and toolbox button); only MF_GRAYED and
// MF_DISABLED of `flags` are taken, always by command. The previous state of the item (-1
// when it is missing); 0 for an id without record or menu text; -1 for an id outside
// 9501-9598 or without frame menu.
LRESULT enable_addin_command(HWND frame, WPARAM id, LPARAM flags);

// A key-down of F1-F24 in a diagram window, the Overview, the Page preview or the toolbox
// that is an add-in hot key: posted to the add-in as from an accelerator. True when the key
// was taken.
bool addin_function_key(const MSG* message);

// A left double click with these keys held (HeldKeyBits of editor/edit_commands.h) that is
// an add-in mouse command: posted to the add-in as a double click. True when it was taken.
bool addin_double_click(unsigned keys);

// Posts ZentAddInCmd to the attached add-in: wParam the frame window, lParam the id and the
// source (0 menu, 1 accelerator or key, 0xFFFF toolbar or toolbox, 0x8000 double click).
void post_addin_command(std::uint16_t id, std::uint16_t source);

// A toolbox just made gets the buttons of the attached add-in's commands that have images.
void add_addin_tool_buttons(HWND toolbox);

// Puts the add-in's loader into the settings hooks and its records, window and detaching
// into the help manager's hooks (after both were installed).
void install_addin_hooks();

}  // namespace zent
