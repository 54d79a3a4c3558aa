// The interchange import's Windows side: the import library bound for each import, the report's editors started through the program's starter, and the parser callbacks and do-nothing procedures exported under their names.
#include "app/import_exports_win.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "app/frame_helpers_win.h"
#include "core/document/interchange_import.h"
#include "core/platform/dos_file.h"

namespace zent {
namespace {

void* load_import_library(const char* path, WindowRef) {
  // The loader reports a missing or unusable library itself (20036).
  return reinterpret_cast<void*>(load_dynamic_library(0, path, nullptr));
}

ZentParseProc bind_import_entry(void* library) {
  // GetProcAddress compares case: the entry is asked for as the library exports it.
  return reinterpret_cast<ZentParseProc>(
      reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), "ZENT_PARSE")));
}

void free_import_library(void* library) {
  if (library) FreeLibrary(static_cast<HMODULE>(library));
}

void* system_file_handle(int dos_handle) {
  return reinterpret_cast<void*>(dos_system_handle(dos_handle));
}

bool start_editor(const char* command) {
  std::string program, arguments;
  split_program_and_arguments(command, program, arguments);
  HANDLE process = start_program(0, program.c_str(), arguments.c_str(), nullptr, SW_SHOWNORMAL);
  if (!process) return false;
  CloseHandle(process);
  return true;
}

}  // namespace

void install_interchange_import(void (*adopt_font)(int command, const FontSpec& stored)) {
  ParserLibraryHost library;
  library.load_library = load_import_library;
  library.bind_entry = bind_import_entry;
  library.free_library = free_import_library;
  library.file_handle = system_file_handle;
  set_parser_library_host(library);
  InterchangeImportHost host;
  host.start_command = start_editor;
  host.adopt_font = adopt_font;
  set_interchange_import_host(host);
}

void remove_interchange_import() {
  set_interchange_import_host({});
  set_parser_library_host({});
}

}  // namespace zent

// --- Exports ------------------------------------------------------------------------------------
// The seven callbacks of the import library, under the names app/zent-cpp.def gives them.
extern "C" {
int WRITE_ELEMENT_V2(void* user, std::uint16_t line, std::uint16_t type, std::uint16_t reserved1,
                     std::uint16_t wdx_line, const char* text, std::uint32_t reserved2,
                     const void* reserved3, std::uint32_t reserved4, const void* reserved5,
                     std::uint16_t param1, std::uint16_t param2) {
  return zent::WRITE_ELEMENT_V2(user, line, type, reserved1, wdx_line, text, reserved2, reserved3,
                                reserved4, reserved5, param1, param2);
}
int WRITE_LEVEL_START_V2(void* user, std::uint16_t level_line, std::uint16_t offset,
                         std::uint16_t title_line, const char* title, std::uint32_t* position,
                         std::uint32_t level_id, std::uint32_t reserved, const char* entry_name) {
  return zent::WRITE_LEVEL_START_V2(user, level_line, offset, title_line, title, position, level_id,
                                    reserved, entry_name);
}
int WRITE_LEVEL_END(void* user, std::uint32_t position, std::uint32_t source_position,
                    std::uint32_t source_length, std::uint16_t lines) {
  return zent::WRITE_LEVEL_END(user, position, source_position, source_length, lines);
}
int WRITE_TREE_START(void* user, std::uint16_t owner_kind, std::uint16_t role) {
  return zent::WRITE_TREE_START(user, owner_kind, role);
}
int WRITE_TREE_END(void* user) { return zent::WRITE_TREE_END(user); }
int PARSE_ERROR_V2(std::uint16_t line, const char* text, std::uint16_t continues) {
  return zent::PARSE_ERROR_V2(line, text, continues);
}
int WRITE_DEBUG(const char* text) { return zent::WRITE_DEBUG(text); }

// Callbacks of interface version 1 and of an older card-reader parser interface, and the
// dialog procedures of other editions: nothing of the system binds them any more.
int WRITE_ELEMENT() { return 0; }
int WRITE_LEVEL_START() { return 0; }
int PARSE_ERROR() { return 0; }
int GETCARD() { return 0; }
int TELLERROR() { return 0; }
int REINITGETCARD() { return 0; }
int QUERYCONTINUE() { return 0; }
int SY_GET_CARD() { return 0; }
int SY_TELL_ERROR() { return 0; }
int SY_REINIT_GET_CARD() { return 0; }
int SY_QUERY_CONTINUE() { return 0; }
INT_PTR CALLBACK ERRORLISTDLGPROC(HWND, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR CALLBACK GENERATEDLGPROC(HWND, UINT, WPARAM, LPARAM) { return 0; }
}
