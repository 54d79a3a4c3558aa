// The program's two thread hooks (mouse and keyboard): right click and Shift+F10 become
// context-menu requests posted to the frame, and a few keys work whatever window has the
// focus (Alt+F1, F3, Insert). The hooks only post or send to the frame and return.
#pragma once

#include <windows.h>

namespace zent {

// Start-up: the mouse and keyboard hooks of this thread and the four context-menu tables.
// True when all of them exist; false leaves the program without context menus and hook keys.
bool install_input_hooks(HWND frame, HINSTANCE instance);
// Exit: unhooks both and forgets the tables. Safe when nothing was installed.
void remove_input_hooks();

// A right click (window under the mouse, hit-test code, screen point) or Shift+F10 (window
// with the focus): when a context menu fits, the request is filled, WM_COMMAND 9901-9904 is
// posted to the frame and the request is pending. True when the gesture was taken.
bool context_request_from_mouse(HWND window, int hit_test, POINT point);
bool context_request_from_keyboard(HWND window);

}  // namespace zent

// The hook procedures as the system calls them.
extern "C" LRESULT CALLBACK MOUSEFILTERPROC(int code, WPARAM message, LPARAM data);
extern "C" LRESULT CALLBACK KEYBOARDFILTERPROC(int code, WPARAM key, LPARAM data);
