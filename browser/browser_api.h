// The interface of ZENT-PV.DLL for the library and its callers alike: the request record, the results, the exported names and the types of the exported functions.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace zent {

// The caller's help and modeless procedures, handed on to the library's dialogs and boxes.
using PvSetContextProc = void(WINAPI*)(DWORD help_id, WORD flags);
using PvRestoreContextProc = void(WINAPI*)(WORD flags);
using PvEnableModelessProc = WORD(WINAPI*)(WORD restore, std::uint32_t* states);

// Search kinds of BrowserData::eDefRef.
enum : WORD { kBrowseDefinitions = 0, kBrowseReferences = 1 };

// The request of PTK_GetDBName and PTK_Browse, in the one layout both sides are built with.
struct BrowserData {
  HWND owner;                            // owner of dialogs and boxes; its instance keys the results
  PvSetContextProc set_context;          // or null
  PvRestoreContextProc restore_context;  // or null
  PvEnableModelessProc enable_modeless;  // or null
  char* lpszBrowser;                     // project path: input, and output of PTK_GetDBName
  DWORD size;                            // size of the lpszBrowser buffer (260)
  const char* symbol;                    // the name to look up (PTK_Browse only)
  WORD eDefRef;                          // kBrowseDefinitions or kBrowseReferences
};

// Results of the entry points.
namespace ptk {
enum : WORD {
  ok = 0,           // a project was chosen / results found / a row was copied
  cancelled = 1,    // the user cancelled
  not_found = 2,    // nothing found, or no (further) row
  no_results = 3,   // row access: no results for the window's instance
  no_memory = 4,    // out of memory
  cannot_open = 5,  // the project cannot be opened
};
}  // namespace ptk

// The size of the project path buffer the program passes.
constexpr DWORD kBrowserPathSize = 260;

// The entry points.
using PtkRequestProc = WORD(WINAPI*)(BrowserData* request);
// PTK_GetFirst, PTK_GetNext, PTK_GetPrevious, PTK_GetLast: window, kind-text buffer and its
// size, file buffer and its size, line.
using PtkRowProc = WORD(WINAPI*)(HWND window, char* kind, WORD kind_size, char* file, WORD file_size,
                                 DWORD* line);
using PtkCloseProc = WORD(WINAPI*)(HWND window);

// The names the program binds, in its order; each is also exported under its upper-case form.
constexpr const char* kBrowserEntryNames[] = {
    "PTK_GetDBName", "PTK_Browse", "PTK_GetFirst", "PTK_GetPrevious", "PTK_GetNext", "PTK_GetLast", "PTK_Close",
};
constexpr std::size_t kBrowserEntryCount = sizeof kBrowserEntryNames / sizeof kBrowserEntryNames[0];

}  // namespace zent
