// The Program linking command and its dialogs (the program list and one program's settings),
// with the hook of the program browse dialogs that the external-editor dialog shares.
#pragma once

#include <windows.h>

namespace zent {

// Command 7650: runs dialog 556 on a copy of the program list. 1 when the user confirmed
// changes (the list is replaced and the Execute submenu rebuilt); 0 when cancelled, and
// always 0 (nothing shown) while a started program is being watched.
int program_list_command(HWND frame);

// Dialog procedure of dialog 556 "Programs"; ends with 1 on OK, 0 on Cancel.
INT_PTR CALLBACK DLGPROGLIST(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Dialog procedure of dialog 555 "Program Settings"; the init value is the ProgramEntry to
// edit, changed only on OK (ends with 1), left as it was on Cancel (0).
INT_PTR CALLBACK DLGPROGCONFIG(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Hook of the Open dialogs that browse for a program: relabels OK and Cancel with strings
// 909 and 910 and makes the file-type list show all its entries.
UINT_PTR CALLBACK HOOK_PROGRAM_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Lets the user browse for a program starting from the program of `command_line` (its
// quote-aware first word), with title string `title_id` and help context `help_id`. On OK
// `command_line` (of `size` bytes) becomes the chosen path, quoted when it holds a blank,
// followed by the old arguments, and the result is 1; 0 when cancelled or when the result
// would not fit.
int browse_for_program(HWND owner, char* command_line, int size, unsigned title_id,
                       unsigned help_id);

}  // namespace zent
