// The import library's entry without the library module: the portable parse over the document's open file, as the import driver's library for the native build, its tests, fuzzing and benchmarks.
#pragma once

#include <cstdint>

#include "core/formats/parser_interface.h"

namespace zent {

// One parse as ZENT_PARSE does it, with the record's `file_handle` holding the DOS handle
// of the file (positioned at its start), the program's own texts and the English messages.
std::uint16_t portable_zent_parse(ParserInterface* record);

// Installs it as the import driver's library (set_parser_library_host): it always loads,
// its entry is portable_zent_parse and the file goes in by its DOS handle.
void install_portable_parser_library();

}  // namespace zent
