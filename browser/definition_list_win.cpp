#include "browser/definition_list_win.h"

#include "core/platform/text_fit_win.h"

namespace zent {
namespace {

// The horizontal dialog base unit of the dialog's own font (the list draws with it).
int horizontal_base_unit(HWND dialog) {
  RECT four = {0, 0, 4, 8};
  if (!MapDialogRect(dialog, &four) || four.right <= 0) return LOWORD(GetDialogBaseUnits());
  return four.right;
}

}  // namespace

DefinitionColumns set_definition_tab_stops(HWND dialog, int list_id) {
  HWND list = GetDlgItem(dialog, list_id);
  RECT client = {};
  GetClientRect(list, &client);
  const DefinitionColumns columns = definition_columns(client.right - client.left, horizontal_base_unit(dialog));
  SendMessageA(list, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(columns.tab_stops));
  return columns;
}

bool add_definition_row(HWND dialog, int list_id, const DefinitionColumns& columns, const char* format,
                        const char* kind, const char* path, std::uint32_t line, LPARAM data, char* row,
                        std::size_t row_size) {
  char kind_fit[128] = "";
  char path_fit[kPvPathMax] = "";
  fit_text_with_ellipsis(dialog, list_id, kind ? kind : "", columns.kind_width, kind_fit, sizeof kind_fit);
  if (path) fit_path_with_ellipsis(dialog, list_id, path, columns.path_width, path_fit, sizeof path_fit);
  format_definition_row(format, kind_fit, path_fit, line, row, row_size);
  HWND list = GetDlgItem(dialog, list_id);
  const LRESULT item = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
  if (item == LB_ERR || item == LB_ERRSPACE) return false;
  SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(item), data);
  return true;
}

}  // namespace zent
