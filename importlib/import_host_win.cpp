// The Windows host of the import library.
#include "importlib/import_host_win.h"

#include "importlib/grammar.h"
#include "transfer/langres_win.h"

namespace zent {
namespace {

// Implements the import's surroundings with Windows calls and gathers them in one function table
// that the portable code calls through. The module handle kept here must be set before a parse,
// because the grammar lookup uses it; the same call passes it on to the language library.
HINSTANCE g_module = nullptr;

void* instance_of(void* window) {
  // A window handle that is no longer valid gives no instance, and host_string then answers with
  // empty texts.
  HWND hwnd = static_cast<HWND>(window);
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  return reinterpret_cast<void*>(GetWindowLongPtrA(hwnd, GWLP_HINSTANCE));
}

int host_string(void* instance, unsigned id, char* buf, int size) {
  if (buf && size > 0) buf[0] = '\0';
  if (!instance || id > 0xFFFF) return 0;
  return LoadStringA(static_cast<HINSTANCE>(instance), id, buf, size);
}

int message(void* instance, unsigned id, char* buf, int size) {
  // The language follows the host for this one load and is reset afterwards, so the setting does
  // not outlast the call.
  set_language_main_program(static_cast<HINSTANCE>(instance));
  const int n = load_localized_string(language_library_instance(), id, buf, size);
  set_language_main_program(nullptr);
  return n;
}

std::size_t read_file(void* handle, char* buf, std::size_t n) {
  DWORD got = 0;
  if (!handle || handle == INVALID_HANDLE_VALUE) return 0;
  // A failed read looks like the end of the file to the caller.
  if (!ReadFile(static_cast<HANDLE>(handle), buf, static_cast<DWORD>(n), &got, nullptr)) return 0;
  return got;
}

void oem_to_ansi(char* buf, std::size_t n) { OemToCharBuffA(buf, buf, static_cast<DWORD>(n)); }

const unsigned char* grammar(std::size_t* size) {
  *size = 0;
  // Type 10 is RT_RCDATA.
  HRSRC found = FindResourceA(g_module, MAKEINTRESOURCEA(kGrammarResourceId), MAKEINTRESOURCEA(10));
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(g_module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return nullptr;
  *size = SizeofResource(g_module, found);
  return static_cast<const unsigned char*>(data);
}

void* allocate(std::size_t n) { return reinterpret_cast<void*>(GlobalAlloc(GMEM_FIXED, n)); }
void release(void* p) { GlobalFree(reinterpret_cast<HGLOBAL>(p)); }

}  // namespace

void set_import_library_module(HINSTANCE module) {
  g_module = module;
  set_language_library_instance(module);
}

const ImportHost& win_import_host() {
  static const ImportHost host = {instance_of, host_string, message, read_file,
                                  oem_to_ansi, grammar, allocate, release};
  return host;
}

}  // namespace zent
