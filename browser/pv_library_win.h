// The project-browser library on Win32: the one library of the process over its system host, the caller's language, and the help and modeless callbacks around the library's dialogs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "browser/browser_api.h"
#include "browser/pv_library.h"

namespace zent {

// Loading of the library (module: its own instance): makes the library, which loads its
// version text. Unloading frees every result list; blocks left then are reported to the
// debugger output, since no box may be shown while the system loader runs.
void start_pv_library(HINSTANCE module);
void stop_pv_library();

// The library between start and stop, else null.
PvLibrary* pv_library();
HINSTANCE pv_library_module();

// The language code (44 or 49) of the program `window` belongs to: the LanguageResource of
// the window's instance; English for no window or a program without one.
std::uint16_t pv_language_code(HWND window);

// The library's text `id` in the language of `language_window` (id + code, else id + 44;
// the version text 100 as it stands). Its length; 0 and an empty buffer when there is none.
int load_pv_string(HWND language_window, unsigned id, char* buffer, int size);

// The consistency-check box of the library (see PvLibraryHost::consistency_check).
void pv_consistency_check(const char* condition, int line);

// The request record of the exports as the library reads it.
BrowseRequest browse_request_of(BrowserData& data);

// Runs a dialog of the library between the caller's callbacks: enable-modeless (0, states)
// and set-context (help id, 0x22) before, restore-context (0x22) and enable-modeless
// (1, states) after. A null procedure is skipped; the help calls need both help procedures.
INT_PTR run_with_dialog_context(const CallerProcedures& procedures, std::uint16_t help_id,
                                const std::function<INT_PTR()>& dialog);

}  // namespace zent
