// Keyboard navigation on Win32: the diagram window's WM_COMMAND for the navigation commands
// (250-274, and 297/298 while a place is picked).
#pragma once

#include <windows.h>

namespace zent {

// The navigation command of a diagram window (its WM_COMMAND, LOWORD(wParam)): handled or
// refused as editor/navigation.h says, the moved selection redrawn and the menus brought in
// line. False for any other command.
bool handle_navigation_command(HWND window, UINT command);

}  // namespace zent
