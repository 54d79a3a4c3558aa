// The common Open and Save dialogs with template 535 and their two hook procedures.
#pragma once

#include <windows.h>

#include "app/file_dialogs.h"

namespace zent {

// Runs the dialog of run->type (Open for 0, 3, 6 and 7; Save for 1, 2 and 5) with title
// string `title_id`, template 535 and its hook, through the help manager's wrapper. The
// filter list (build_file_filter with run->pattern) goes into the settings' filter list and
// the custom filter is the settings' one. 1 on OK with run->path filled (the hook has asked
// the replace question itself, refused results of 260 characters or more and read the Read
// only box), 0 on Cancel or when the dialog could not be shown.
int run_file_dialog(HWND owner, unsigned title_id, FileDialogRun* run);

// Both hooks take as custom data (lCustData) a record of two 16-bit words: the writable
// result, which the hook sets at OK, and the dialog type. Null custom data is allowed.
// Hook of the Open and Insert dialogs: preview of the selected file, Read only box, the
// extension check at OK (not for a program chosen to run, type 6).
extern "C" UINT_PTR CALLBACK HOOK_OPEN_BAUST_PROC(HWND dialog, UINT message, WPARAM wparam,
                                                  LPARAM lparam);
// Hook of Save as, Generate as and Export as: patterns applied at once, the short
// information field, the checks at OK.
extern "C" UINT_PTR CALLBACK HOOK_SAVE_GEN_PROC(HWND dialog, UINT message, WPARAM wparam,
                                                LPARAM lparam);

}  // namespace zent
