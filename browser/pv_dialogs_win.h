// The project-browser library's choice among several definitions: dialog 100 with its procedure DLGPRC_DEFLIST.
#pragma once

#include <windows.h>

#include "browser/pv_library.h"

namespace zent {

// Dialog 100 (10044 English, 10049 German) and its controls.
constexpr unsigned kDefinitionDialog = 100;
constexpr int kDefinitionList = 3;

// Runs dialog 100 over node's rows, owned by node.window, in its language and between the
// caller's callbacks (help id kPvHelpChoiceDialog): 1 with node.current the chosen row
// after OK, 0 with node.current null after Cancel.
int choose_definition_dialog(ListElem& node);

}  // namespace zent

extern "C" {
// The procedure of dialog 100; its initial parameter is the ListElem whose rows it lists.
// The list shows each row's kind text, path and line in columns; OK takes the selected row
// (and does nothing while none is selected), a double click is OK, Cancel clears the
// current row.
INT_PTR CALLBACK DLGPRC_DEFLIST(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
}
