// ZENT-PV.DLL: the library's start-up and unloading, and its exports for choosing a project, browsing and reading the result rows.
#include <windows.h>

#include <cstdint>

#include "browser/browser_api.h"
#include "browser/pv_dialogs_win.h"
#include "browser/pv_library_win.h"

namespace {

// Both sides become int, so constants of unlike types can be compared.
constexpr bool same(int a, int b) { return a == b; }
// get_row and the other exports hand the library's result on unchanged, so the callers' numbers
// must equal the library's. A difference stops the build.
static_assert(same(zent::ptk::ok, zent::PTK_OK) && same(zent::ptk::cancelled, zent::PTK_CANCELLED) &&
                  same(zent::ptk::not_found, zent::PTK_NOT_FOUND) && same(zent::ptk::no_results, zent::PTK_NO_RESULTS) &&
                  same(zent::ptk::no_memory, zent::PTK_NO_MEMORY) && same(zent::ptk::cannot_open, zent::PTK_CANNOT_OPEN),
              "the callers' result codes are the library's");
static_assert(same(zent::kBrowseDefinitions, zent::search_def) && same(zent::kBrowseReferences, zent::search_ref),
              "the callers' search kinds are the library's");

// Process attach: the library and its version text.
BOOL LIBMAIN(HINSTANCE module) {
  zent::start_pv_library(module);
  return TRUE;
}

// Process detach: every result list freed; blocks left over go to the debugger output.
int WEP() {
  zent::stop_pv_library();
  return 1;
}

// The shared body of the four row exports, which differ only in the step they pass.
WORD get_row(zent::RowStep step, HWND window, char* kind, WORD kind_size, char* file, WORD file_size,
             DWORD* line) {
  zent::PvLibrary* library = zent::pv_library();
  // Without a library the caller gets the same code as for a window that has no results.
  if (!library) return zent::ptk::no_results;
  std::uint32_t found = 0;
  const WORD result = library->get_row(step, window, kind, kind_size, file, file_size, &found);
  // line may be null, and it is written only with a row: after not_found the caller's variable
  // keeps its old value.
  if (line && result == zent::ptk::ok) *line = found;
  return result;
}

}  // namespace

extern "C" {

WORD WINAPI PTK_GETDBNAME(zent::BrowserData* data) {
  zent::PvLibrary* library = zent::pv_library();
  // A null request and a library that is not there share one answer, no_memory.
  if (!library || !data) return zent::ptk::no_memory;
  zent::BrowseRequest request = zent::browse_request_of(*data);
  return library->get_db_name(request);
}

WORD WINAPI PTK_BROWSE(zent::BrowserData* data) {
  zent::PvLibrary* library = zent::pv_library();
  if (!library || !data) return zent::ptk::no_memory;
  zent::BrowseRequest request = zent::browse_request_of(*data);
  return library->browse(request);
}

WORD WINAPI PTK_GETFIRST(HWND window, char* kind, WORD kind_size, char* file, WORD file_size, DWORD* line) {
  return get_row(zent::RowStep::First, window, kind, kind_size, file, file_size, line);
}

WORD WINAPI PTK_GETNEXT(HWND window, char* kind, WORD kind_size, char* file, WORD file_size, DWORD* line) {
  return get_row(zent::RowStep::Next, window, kind, kind_size, file, file_size, line);
}

WORD WINAPI PTK_GETPREVIOUS(HWND window, char* kind, WORD kind_size, char* file, WORD file_size, DWORD* line) {
  return get_row(zent::RowStep::Previous, window, kind, kind_size, file, file_size, line);
}

WORD WINAPI PTK_GETLAST(HWND window, char* kind, WORD kind_size, char* file, WORD file_size, DWORD* line) {
  return get_row(zent::RowStep::Last, window, kind, kind_size, file, file_size, line);
}

WORD WINAPI PTK_CLOSE(HWND window) {
  // Closing answers ok even when there is no library, so a caller may close without knowing
  // whether a browse succeeded.
  if (zent::PvLibrary* library = zent::pv_library()) library->close(window);
  return zent::ptk::ok;
}

// The system calls this under the loader lock, so what start and stop do must not wait for other
// threads or load further libraries.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    // Switches off the calls for starting and ending threads, which this function does not use.
    DisableThreadLibraryCalls(instance);
    // The value decides the load: FALSE at attach would make LoadLibrary fail.
    return LIBMAIN(instance);
  }
  // Detach comes both when the last reference is freed and when the process ends. The third
  // parameter, which tells them apart, is not used, so WEP runs in either case and its result is
  // dropped.
  if (reason == DLL_PROCESS_DETACH) WEP();
  return TRUE;
}

}  // extern "C"
