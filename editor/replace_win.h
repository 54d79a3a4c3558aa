// The confirmation bars on Win32: the one-row modal dialogs 532 "Replace" and 567 "Search"
// that stay on the screen while a search shows its hits, placed below the owner clear of
// top-most windows, with F3 reaching them through a message-filter hook.
#pragma once

#include <windows.h>

namespace zent {

// The bar of the running search: 532 when `search_state` asks to replace, else 567, modal to
// `owner` (the frame). 1 when it ended with a result other than 0 (the search ran out, a
// Replace all succeeded, memory ran out after a Replace), 0 after Cancel (the hit stays
// selected and a following F3 continues behind it).
int run_confirmation_bar(HWND owner);

// Buttons 3 and 5 of the Replace bar follow the running walk's Replace enabled and Replace
// all enabled; the focus and the default move off a button before it is disabled. Nothing
// for a bar without buttons 3, 4 and 5.
void update_bar_buttons(HWND bar);

}  // namespace zent

// Dialog procedure of both bars (exported by name).
extern "C" INT_PTR CALLBACK ERSETZEN_PROC(HWND bar, UINT message, WPARAM wparam, LPARAM lparam);
