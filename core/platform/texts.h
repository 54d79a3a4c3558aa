// Numbered texts of the main program (string resources), looked up by id.
//
// Every text has one source: the X-macro lists `*/<folder>_texts.def`, gathered by
// core/platform/main_texts.def. The Windows build compiles them into the program's STRINGTABLE
// (core/platform/texts.rc) and reads them with LoadString; the native build compiles them into
// a sorted table. Code names a text by its IDS_ constant or by the number the
// documentation gives.
#pragma once

#include <cstddef>
#include <string>

namespace zent {

enum TextId : unsigned {
#define ZENT_TEXT(id, name, text) name = id,
#include "core/platform/main_texts.def"
#undef ZENT_TEXT
};

// Copies text `id` into `buf` (at most size - 1 characters, always terminated) and
// returns its length; 0 with an empty buffer when there is no such text.
int load_text(unsigned id, char* buf, int size);

// The whole text `id`; empty when there is none.
std::string text(unsigned id);

// Windows build: the module whose string table is read (default: the program itself).
void set_text_module(void* module_handle);

}  // namespace zent
