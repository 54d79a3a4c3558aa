// What the portable import needs from its surroundings: the host's texts and language, the file's bytes, code-page conversion, the library's grammar resource and memory.
//
// The Windows library fills it from the system (import_host_win.h); the native build and the
// tests use the memory host (memory_import_host.h).
#pragma once

#include <cstddef>

#include "core/formats/parser_interface.h"

namespace zent {

struct ImportHost {
  // The host's module for a host window; null when there is none.
  void* (*host_instance)(void* host_window);
  // A text of the host by its plain number; its length, 0 when it has none.
  int (*load_host_string)(void* instance, unsigned id, char* buf, int size);
  // A text of the library by message id in the language of the host `instance` (English
  // when the host says none or is null); its length.
  int (*load_message)(void* instance, unsigned id, char* buf, int size);
  // Up to n bytes of the interchange file from its current position; 0 at its end.
  std::size_t (*read_file)(void* file_handle, char* buf, std::size_t n);
  // OEM to ANSI in place.
  void (*oem_to_ansi)(char* buf, std::size_t n);
  // The bytes of the library's RCDATA 1000; null when the library has none.
  const unsigned char* (*grammar_resource)(std::size_t* size);
  void* (*alloc)(std::size_t n);
  void (*release)(void* block);
};

// One whole parse as ZENT_PARSE does it: the record's file against the grammar, delivered
// through the record's callbacks. Every call starts from a fresh state.
std::uint16_t zent_parse_with(ParserInterface* record, const ImportHost& host);

}  // namespace zent
