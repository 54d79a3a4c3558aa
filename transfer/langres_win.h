// Win32 side of the libraries' language resources: the main program's code, localized strings and dialogs, the task test, the current directory and the transfer message box.
#pragma once

#include <windows.h>

#include <cstdint>

#include "transfer/langres.h"

namespace zent {

// The library's own module: strings and dialogs of this module are localized, those of any
// other module are loaded as asked.
void set_language_library_instance(HINSTANCE library);
HINSTANCE language_library_instance();

// The main program whose LanguageResource gives the code (0: none, for example between two
// calls of the import library).
void set_language_main_program(HINSTANCE program);

// 44 or 49 from the main program's RCDATA 1000 (44 when it has none or it cannot be read),
// 0 when no main program is known. Read anew on every call.
std::uint16_t get_language_code();

int load_localized_string(HINSTANCE instance, unsigned id, char* buf, int size);
INT_PTR localized_dialog_box(HINSTANCE instance, LPCSTR dialog, HWND owner, DLGPROC procedure);
INT_PTR localized_dialog_box_param(HINSTANCE instance, LPCSTR dialog, HWND owner, DLGPROC procedure,
                                   LPARAM parameter);

// 1 while the process is still running, else 0.
int is_task_running(HANDLE process);

// The current drive and directory (the system answers in ANSI already).
char* get_current_directory(char* buf, unsigned size);

// A message box of the library: texts by localized id (0: none) around an inserted text.
int transfer_message_box(unsigned first_id, const char* inserted, unsigned second_id, UINT type,
                         const char* caption, std::uint16_t help_id, const TransferContext* context);

}  // namespace zent
