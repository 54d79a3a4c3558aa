// The portable entry of the import library over a DOS file handle.
#include "importlib/portable_parser_entry.h"

#include <cstdint>

#include "core/document/interchange_import.h"
#include "core/platform/dos_file.h"
#include "importlib/memory_import_host.h"

namespace zent {
namespace {

std::size_t read_dos_file(void* handle, char* buf, std::size_t n) {
  const int dos = static_cast<int>(reinterpret_cast<std::intptr_t>(handle));
  std::size_t done = 0;
  while (done < n) {
    const std::int32_t got = dos_read(dos, buf + done, static_cast<std::uint32_t>(n - done));
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

const ImportHost& dos_import_host() {
  static const ImportHost host = [] {
    ImportHost h = memory_import_host();
    h.read_file = read_dos_file;
    return h;
  }();
  return host;
}

// A token that stands for the loaded library.
int g_library_token = 0;

}  // namespace

std::uint16_t portable_zent_parse(ParserInterface* record) {
  if (!record) return PARSE_ERRORS;
  // The memory host takes its texts and language from a module record in place of the
  // host window's instance.
  static MemoryHostModule module;
  void* const window = record->host_window;
  record->host_window = &module;
  const std::uint16_t result = zent_parse_with(record, dos_import_host());
  record->host_window = window;
  return result;
}

void install_portable_parser_library() {
  ParserLibraryHost host;
  host.load_library = [](const char*, WindowRef) -> void* { return &g_library_token; };
  host.bind_entry = [](void*) -> ZentParseProc { return portable_zent_parse; };
  host.free_library = [](void*) {};
  set_parser_library_host(host);
}

}  // namespace zent
