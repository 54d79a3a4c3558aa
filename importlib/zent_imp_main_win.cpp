// ZENT-IMP.DLL: the interchange import library's three exports and its start-up.
#include <windows.h>

#include "core/formats/parser_interface.h"
#include "importlib/import_host_win.h"

extern "C" {

__declspec(dllexport) std::uint16_t ZENT_PARSE(zent::ParserInterface* record) {
  return zent::zent_parse_with(record, zent::win_import_host());
}

// Kept for callers of the old start-up and exit procedures; DllMain does the work.
__declspec(dllexport) int LIBMAIN(HINSTANCE, WORD, WORD, LPSTR) { return 1; }
__declspec(dllexport) int WEP(int) { return 1; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    zent::set_import_library_module(instance);
  }
  return TRUE;
}

}  // extern "C"
