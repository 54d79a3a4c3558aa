// Win32 side of the "File transfer settings" dialog: SET_DEFAULT_TRANSFER_OPTIONS, its dialog procedure, the follow-up commands over the defaults and the directory chooser.
#pragma once

#include <windows.h>

#include "transfer/transfer_dialog_win.h"
#include "transfer/transfer_list.h"

extern "C" {
// Shows the settings dialog over the options; 1 after OK (the options changed), 0 after
// Cancel (nothing changed).
WORD WINAPI SET_DEFAULT_TRANSFER_OPTIONS(HWND owner, HGLOBAL options, const char* title,
                                         zent::HelpSetContextProc set_context,
                                         zent::HelpRestoreContextProc restore_context,
                                         zent::EnableModelessProc enable_modeless, WORD hide_flag);

INT_PTR CALLBACK FTDLGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK DEF_FOLGE_VER_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
UINT_PTR CALLBACK HOOK_DIR_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
}
