// Win32 side of program runs: the program commands, the prompt dialog, timer 1 that watches
// a started program, the program menus, and the clean-up of the program list at exit.
#pragma once

#include <windows.h>

#include <cstddef>

namespace zent {

// Command 2270 toggles the Result file window; 9000 + i runs program i (nothing while a
// program is watched or without such a program). `code` is the WM_COMMAND notification code
// (1 from an accelerator: held keys are then not taken as a choice). 1 when done.
int program_menu_command(HWND frame, unsigned command, unsigned code);

// Runs program `index` of the program list for `frame`. 1 when a program was started.
int run_program(int index, HWND frame);

// Timer 1 of the frame (WM_TIMER): the end of a watched program. 0.
LRESULT poll_program_end(HWND frame, UINT_PTR timer);

// Grays or enables command 7650 and the Execute popup.
void enable_program_menus(HWND frame, bool enable);

// At exit: deletes the run's files, stops timer 1 and releases the program list.
void free_program_list(HWND frame);

// The full path of `path` in `buffer` (`size` bytes); null when it cannot be made or does
// not fit.
char* make_full_path(char* buffer, const char* path, std::size_t size);

// Makes the path's drive and directory current (a missing final backslash is added); 0
// without a drive letter or when the directory cannot be made current.
int change_directory(const char* path);

// Installs the frame's host of program runs (files, dialogs, the Result file window).
void install_program_run_host(HWND frame);

// Dialog procedure of dialog 580 "Execute program"; the init value is the PromptRequest,
// whose answer is kept for prompt_answer. Ends with 1 on OK, 0 on Cancel.
INT_PTR CALLBACK PROMPTBOXDLGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Hook of the prompt dialog's browse dialog: the buttons' labels and the file-type list.
UINT_PTR CALLBACK STDBROWSERHOOKPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace zent
