// The list of definitions that both the library's choice dialog and the program's result
// list show: tab stops from the list's width and the dialog font's base unit, and rows whose
// kind and path are shortened to their columns with the list's own font.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "browser/pv_library.h"
#include "core/platform/text_fit_win.h"

namespace zent {

// One filling of list `list_id` of `dialog`: made, it sets the list's two tab stops; each
// row then goes in through add(), measured with the one DC the filling holds.
class DefinitionListFill {
 public:
  // `format` (see format_definition_row) must live as long as the filling.
  DefinitionListFill(HWND dialog, int list_id, const char* format);

  // Adds one row: `kind` and `path` (null: empty) shortened to the columns, formatted in
  // `row`, with `data` as the item's data. False when the list takes no more rows.
  bool add(const char* kind, const char* path, std::uint32_t line, LPARAM data, char* row, std::size_t row_size);

 private:
  HWND list_;
  const char* format_;
  DefinitionColumns columns_;
  WindowTextWidth measure_;
};

}  // namespace zent
