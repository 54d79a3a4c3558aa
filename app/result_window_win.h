// Win32 side of the Result file window: the modeless tool window (dialog 602) that shows the
// result file of the last program run, with a read-only edit control whose Enter or double
// click sends the diagram to the source line under the caret.
#pragma once

#include <windows.h>

namespace zent {

struct TextStream;

// Closes the window when it is open (null is returned); otherwise checks menu item 2270 and
// creates the window as a modeless child of `frame`. `stream` is an already opened stream on
// the result file (the caller keeps and closes it); null: the window opens the result file of
// the program list itself. Returns the new window (null when it could not be made).
HWND toggle_result_window(HWND frame, TextStream* stream);

// Reloads an open window from the start of the result file (WM_COMMAND 1000: the caret goes
// back to line 0, column 0). Does nothing while the window is closed.
void reload_result_window();

// True while the window exists.
bool result_window_open();

}  // namespace zent

// Dialog procedure of dialog 602 and the subclass procedure of its edit control 71 (exported).
extern "C" {
INT_PTR CALLBACK RESULT_DLG_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK RESULT_EDIT_PROC(HWND edit, UINT message, WPARAM wparam, LPARAM lparam);
}
