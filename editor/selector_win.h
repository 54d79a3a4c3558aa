// The selector control on Win32: the window class "select" and its window procedure.
#pragma once

#include <windows.h>

namespace zent {

// Window procedure of the class "select": paints the cycle symbol and the shown string, steps
// on clicks and arrow keys, answers the private messages of editor/selector.h and notifies
// its parent with WM_COMMAND MAKEWPARAM(id, 1), lParam = the control's handle.
LRESULT CALLBACK SELECTWNDPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Registers the class (CS_HREDRAW | CS_VREDRAW, background COLOR_WINDOW + 1, two pointer-sized
// window slots: the control's data and its size). True when registered or already there.
bool register_selector_class(HINSTANCE instance);

}  // namespace zent
