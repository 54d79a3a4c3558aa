// The Structure list window: modeless dialog 601 with its grey bar, the type combo box and
// the list of rows, registered in the tool-window registry while it is open.
//
// The frame routes command 7510 to `structure_list_command`, and calls
// `refresh_structure_list_selection` after every command (through its menu-state update);
// `refresh_tool_windows` refills the list after changes of the diagram.
#pragma once

#include <windows.h>

#include "core/model/construct.h"

namespace zent {

// Command 7510: opens the list (menu item 7510 checked) or, when it is open, closes it.
// 1 when the window is open afterwards or was closed as asked.
int structure_list_command(HWND frame);
// Opens dialog 601 modeless, owned by the frame; the open window when it already is.
HWND open_structure_list(HWND frame);
// Closes it as its WM_CLOSE does (menu item unchecked, command states updated).
void close_structure_list();

// Refills list 161 of the dialog for `root` (null: empties it).
void refresh_structure_list(HWND dialog, Construct* root, bool incremental);
// After a command: for classes and functions only the highlighted row follows the
// selection (an incremental refill). Nothing while the list is closed or lists segments.
void refresh_structure_list_selection();

// Prints the rows of the open list (the Print command's area "structure list"): nothing
// while it is closed or empty, or while no list printer is installed. 1 when printed.
int print_structure_list(HWND owner, bool with_header, unsigned start_page);

}  // namespace zent

extern "C" {
INT_PTR CALLBACK LEVELLISTDLGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK LEVELLISTGRAYBARPROC(HWND bar, UINT message, WPARAM wparam, LPARAM lparam);
}
