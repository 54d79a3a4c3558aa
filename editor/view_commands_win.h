// The View commands on Win32: the Line dialog (552) with its procedure, the system's hooks
// of the View commands, and the dialog helper that enables a control.
#pragma once

#include <windows.h>

#include "editor/line_search.h"
#include "editor/view_commands.h"

namespace zent {

// Dialog procedure of dialog 552; the init value is the LineNumberDialogValues it fills.
// OK is enabled exactly while field 71 holds a valid line; an invalid OK beeps and keeps
// the dialog with the field's text selected.
INT_PTR CALLBACK POS_NUM_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Dialog 552 over `owner`, opened with `values` and filled by OK: 1 for OK, else 0.
int run_line_number_dialog(HWND owner, LineNumberDialogValues* values);

// Changes the control's enabled state only when it differs; when it becomes enabled the
// dialog focus moves to it and then the focus to `focus_control`.
void enable_dialog_control(HWND dialog, int control, int focus_control, bool enable);

// The system's hooks: the Line dialog, the frame's enabled state, WM_INITMENU, InSendMessage,
// the frame menu's item texts and the selection highlight. The add-in's attached flag is the
// frame's to add before set_view_command_hooks.
ViewCommandHooks system_view_command_hooks();

}  // namespace zent
