// The directory chooser's hook over the system's old-style Open dialog.
#include "core/platform/directory_chooser_win.h"

#include <dlgs.h>

#include <initializer_list>

namespace zent {

namespace {
const char kFocusDirectoriesProperty[] = "ZentFocusDirectories";
}  // namespace

UINT_PTR directory_chooser_hook(HWND dialog, UINT message) {
  switch (message) {
    case WM_INITDIALOG:
      // File type, file name and file list mean nothing when a directory is chosen.
      for (int id : {stc2, cmb1, stc3, edt1, lst1})
        if (HWND c = GetDlgItem(dialog, id)) ShowWindow(c, SW_HIDE);
      // Any name will do: the dialog returns the directory it was in with it.
      SetDlgItemTextA(dialog, edt1, "Junk");
      SetPropA(dialog, kFocusDirectoriesProperty, reinterpret_cast<HANDLE>(1));
      return TRUE;
    case WM_PAINT:
      // The system's dialog sets its own focus after the hook; the first paint comes later.
      if (GetPropA(dialog, kFocusDirectoriesProperty)) {
        RemovePropA(dialog, kFocusDirectoriesProperty);
        SetFocus(GetDlgItem(dialog, lst2));
      }
      return FALSE;
    case WM_DESTROY:
      RemovePropA(dialog, kFocusDirectoriesProperty);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace zent
