// The hook that turns the system's old-style Open dialog into a directory chooser: the file
// controls hidden, the directory list focused. The program and the file-transfer library
// each export their own hook procedure over it.
#pragma once

#include <windows.h>

namespace zent {

// Handles the messages of the chooser that matter to it; FALSE for every other message,
// which the system's dialog then handles. A dummy file name stands in the name field, so
// that OK returns the directory the user is in.
UINT_PTR directory_chooser_hook(HWND dialog, UINT message);

}  // namespace zent
