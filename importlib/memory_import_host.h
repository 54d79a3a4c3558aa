// The import's surroundings without a system: the file from memory, the program's texts from the main text table, the library's texts from its list, and a language code of the caller's choosing.
//
// Used by the native build, the tests, the fuzz target and the benchmark. The record's
// `file_handle` points to a MemorySource and its `host_window` to a MemoryHostModule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "importlib/import_host.h"

namespace zent {

struct MemorySource {
  const char* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
  std::size_t largest_read = 0;  // the largest block asked for at once
  std::size_t reads = 0;
};

// The calling program as the library sees it: whether it has a LanguageResource, and its code.
struct MemoryHostModule {
  bool has_language_resource = true;
  std::uint16_t language_code = 44;
};

// The host with the library's own grammar table and malloc.
const ImportHost& memory_import_host();

}  // namespace zent
