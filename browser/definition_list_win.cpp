#include "browser/definition_list_win.h"

namespace zent {
namespace {

// The horizontal dialog base unit of the dialog's own font (the list draws with it).
int horizontal_base_unit(HWND dialog) {
  RECT four = {0, 0, 4, 8};
  if (!MapDialogRect(dialog, &four) || four.right <= 0) return LOWORD(GetDialogBaseUnits());
  return four.right;
}

DefinitionColumns list_columns(HWND dialog, HWND list) {
  RECT client = {};
  GetClientRect(list, &client);
  return definition_columns(client.right - client.left, horizontal_base_unit(dialog));
}

}  // namespace

DefinitionListFill::DefinitionListFill(HWND dialog, int list_id, const char* format)
    : list_(GetDlgItem(dialog, list_id)), format_(format), columns_(list_columns(dialog, list_)), measure_(list_) {
  SendMessageA(list_, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(columns_.tab_stops));
}

bool DefinitionListFill::add(const char* kind, const char* path, std::uint32_t line, LPARAM data, char* row,
                             std::size_t row_size) {
  char kind_fit[128] = "";
  char path_fit[kPvPathMax] = "";
  // Without a DC of the list nothing can be measured: the columns stay empty.
  if (measure_.ready()) {
    const TextWidth width_of = [this](const std::string& text) { return measure_(text); };
    fit_text_with_ellipsis(width_of, kind, columns_.kind_width, kind_fit, sizeof kind_fit);
    if (path) fit_path_with_ellipsis(width_of, path, columns_.path_width, path_fit, sizeof path_fit);
  }
  format_definition_row(format_, kind_fit, path_fit, line, row, row_size);
  const LRESULT item = SendMessageA(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
  if (item == LB_ERR || item == LB_ERRSPACE) return false;
  SendMessageA(list_, LB_SETITEMDATA, static_cast<WPARAM>(item), data);
  return true;
}

}  // namespace zent
