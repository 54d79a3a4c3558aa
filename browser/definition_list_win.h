// The list of definitions that both the library's choice dialog and the program's result
// list show: tab stops from the list's width and the dialog font's base unit, and rows whose
// kind and path are shortened to their columns with the list's own font.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "browser/pv_library.h"

namespace zent {

// Sets the two tab stops of list `list_id` of `dialog` and gives the columns they make.
DefinitionColumns set_definition_tab_stops(HWND dialog, int list_id);

// Adds one row: `kind` and `path` (null: empty) shortened to `columns`, formatted by
// `format` (see format_definition_row) in `row`, with `data` as the item's data. False when
// the list takes no more rows.
bool add_definition_row(HWND dialog, int list_id, const DefinitionColumns& columns, const char* format,
                        const char* kind, const char* path, std::uint32_t line, LPARAM data, char* row,
                        std::size_t row_size);

}  // namespace zent
