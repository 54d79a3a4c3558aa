// The choice among several definitions: dialog 100, its column layout measured with the list's own font, and its procedure.
#include "browser/pv_dialogs_win.h"

#include <cstring>

#include "browser/definition_list_win.h"
#include "browser/pv_library_win.h"
#include "browser/pv_texts.h"
#include "transfer/langres.h"

namespace zent {
namespace {

// The node the dialog lists, kept in one pointer-sized property of the dialog.
const char kNodeProperty[] = "ZentPvNode";
// Room for one formatted row of kind text, path and line; a single buffer serves all rows of a
// filling.
constexpr std::uint32_t kLineBufferSize = 2 * kPvPathMax;
// Plain text for the consistency report; it does not follow kLineBufferSize when that changes.
const char kCheckLineBufferText[] = "lpBuffer = alloc_memory (2 * _MAX_PATH)";

// Null before init_dialog has set the property and after WM_DESTROY has removed it, so callers
// must check.
ListElem* node_of(HWND dialog) { return static_cast<ListElem*>(GetPropA(dialog, kNodeProperty)); }

bool dialog_exists(void* module, unsigned id) {
  // MAKEINTRESOURCE keeps only 16 bits: without the range check, id 65636 would be looked up as
  // 100. Type 5 is RT_DIALOG.
  return id <= 0xFFFF &&
         FindResourceA(static_cast<HINSTANCE>(module), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5)) != nullptr;
}

void fill_definition_list(HWND dialog, const ListElem& node, char* line) {
  char format[128] = "";
  load_pv_string(static_cast<HWND>(node.window), IDS_PV_DEFINITION_ROW, format, sizeof format);
  // The filling keeps the pointer to format, so the array has to be declared before it and outlive
  // it.
  DefinitionListFill fill(dialog, kDefinitionList, format);
  HWND language = GetParent(dialog);
  PvLibrary* library = pv_library();
  for (ResultElem* row = node.first; row; row = row->next) {
    char kind[128] = "";
    if (library) library->object_kind_text(language, row->kind, kind, sizeof kind);
    // The item's data is the row's address inside node, so the rows must stay in place while the
    // dialog is open. When the list takes no more, the rows already added remain usable.
    if (!fill.add(kind, row->path, row->line, reinterpret_cast<LPARAM>(row), line, kLineBufferSize)) break;
  }
}

BOOL init_dialog(HWND dialog, ListElem* node) {
  auto* line = static_cast<char*>(alloc_memory(kLineBufferSize));
  if (!line || !node) {
    free_memory(line);
    // Only the failed allocation is reported; a null node ends the dialog quietly. Both end it
    // with 0, which the caller sees as no choice.
    if (!line) pv_consistency_check(kCheckLineBufferText, kCheckLineBuffer);
    EndDialog(dialog, 0);
    return TRUE;
  }
  SetPropA(dialog, kNodeProperty, node);
  fill_definition_list(dialog, *node, line);
  free_memory(line);
  node->current = nullptr;
  // Nothing is selected yet; the LBN_SELCHANGE branch enables OK once a row is.
  EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
  SetFocus(GetDlgItem(dialog, kDefinitionList));
  return FALSE;  // the focus is set
}

void choose_selected(HWND dialog) {
  ListElem* node = node_of(dialog);
  const LRESULT selected = SendDlgItemMessageA(dialog, kDefinitionList, LB_GETCURSEL, 0, 0);
  // Without a selected line there is nothing to take: the dialog stays.
  if (!node || selected == LB_ERR) return;
  const LRESULT data = SendDlgItemMessageA(dialog, kDefinitionList, LB_GETITEMDATA, WPARAM(selected), 0);
  if (data == LB_ERR || data == 0) return;
  node->current = reinterpret_cast<ResultElem*>(data);
  EndDialog(dialog, 1);
}

}  // namespace

int choose_definition_dialog(ListElem& node) {
  HWND owner = static_cast<HWND>(node.window);
  // A window destroyed in the meantime would make the dialog fail to open, so it then runs without
  // an owner.
  if (owner && !IsWindow(owner)) owner = nullptr;
  HINSTANCE module = pv_library_module();
  const unsigned id = localized_dialog_id(dialog_exists, module, kDefinitionDialog, pv_language_code(owner));
  node.current = nullptr;
  const INT_PTR result = run_with_dialog_context(node.procedures, kPvHelpChoiceDialog, [&] {
    return DialogBoxParamA(module, MAKEINTRESOURCEA(id), owner, DLGPRC_DEFLIST, reinterpret_cast<LPARAM>(&node));
  });
  // Windows answers -1 when the dialog cannot be created, so everything but 1 counts as no choice
  // and clears the current row.
  if (result != 1) node.current = nullptr;
  return result == 1 ? 1 : 0;
}

}  // namespace zent

extern "C" INT_PTR CALLBACK DLGPRC_DEFLIST(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  using namespace zent;
  switch (message) {
    case WM_INITDIALOG:
      return init_dialog(dialog, reinterpret_cast<ListElem*>(lparam));
    case WM_COMMAND:
      switch (LOWORD(wparam)) {
        case IDOK:
          choose_selected(dialog);
          return TRUE;
        // Esc and the close box arrive here too, as the dialog manager turns both into IDCANCEL.
        case IDCANCEL:
          if (ListElem* node = node_of(dialog)) node->current = nullptr;
          EndDialog(dialog, 0);
          return TRUE;
        case kDefinitionList:
          if (HIWORD(wparam) == LBN_SELCHANGE) {
            const LRESULT selected = SendDlgItemMessageA(dialog, kDefinitionList, LB_GETCURSEL, 0, 0);
            EnableWindow(GetDlgItem(dialog, IDOK), selected != LB_ERR);
          } else if (HIWORD(wparam) == LBN_DBLCLK) {
            // A double click takes the same path as the button, so the selection checks in
            // choose_selected hold for it too.
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
          }
          return TRUE;
      }
      break;
    case WM_DESTROY:
      // Windows expects a window's properties to be removed before the window is gone.
      RemovePropA(dialog, kNodeProperty);
      break;
  }
  return FALSE;
}
