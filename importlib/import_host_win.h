// The import's surroundings on Windows: the host's module from its window, texts by LoadString, the file by ReadFile, OemToCharBuff, the library's RCDATA 1000 and GlobalAlloc.
#pragma once

#include <windows.h>

#include "importlib/import_host.h"

namespace zent {

// The module whose resources (grammar table, message strings) the library uses.
void set_import_library_module(HINSTANCE module);
const ImportHost& win_import_host();

}  // namespace zent
