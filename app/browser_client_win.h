// The project-browser library as the program uses it: loading it and binding its seven
// entry points, Options > Project... (7540), View > Definition (6320) and References (6330)
// with their result list (dialogs 586 and 587).
#pragma once

#include <windows.h>

namespace zent {

// At start-up: reads BrowserDLL, loads that library and binds PTK_GetDBName, PTK_Browse,
// PTK_GetFirst, PTK_GetPrevious, PTK_GetNext, PTK_GetLast and PTK_Close by their exact
// names. False (nothing kept loaded) when the setting is empty, the library cannot be
// loaded or one entry point is missing.
bool load_browser_library();
// At exit and on a failed start: frees the library and what loading kept.
void unload_browser_library();

// Command 7540: the library's project dialog; the chosen project is written into the
// program's project name. 1 when a project was chosen (the settings changed), else 0.
int project_command(HWND frame);

// Commands 6320 (definitions) and 6330 (references) for the selected text or the word at
// the caret; `code` 1 means the command came from an accelerator (held keys do not count).
// A word that may not be looked up is not sent to the library. One result opens at once,
// several are listed; the chosen one opens its file at its line (with Ctrl held, in a
// second instance when it is another file).
int browse_command(HWND frame, unsigned command, unsigned code);

// The dialog procedure of the result lists 586 and 587.
INT_PTR CALLBACK DLGBROWSELIST(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace zent
