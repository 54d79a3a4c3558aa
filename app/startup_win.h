// The program's life cycle: the registration start, start-up in its fixed order, the
// message loop with its key filters, and the two-stage shut-down.
#pragma once

#include <windows.h>

namespace zent {

// Process-wide handles of the running program (null outside a run).
extern HINSTANCE app_instance;
extern HWND frame_window;
extern HWND mdi_client_window;
extern HACCEL accelerator_table;

// The body of WinMain: the exit code of the process.
int run_program(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show_command);

int init_application(HINSTANCE instance, HINSTANCE previous, LPSTR command_line,
                     int show_command);
int register_window_classes(HINSTANCE instance);
int init_instance(HINSTANCE instance, HINSTANCE previous);

// Called by the frame on WM_DESTROY; writes what the run has loaded and frees the documents.
int frame_destroy_cleanup(HINSTANCE instance, HWND frame);
// Releases everything else; runs once (after the loop, or on WM_ENDSESSION).
int final_cleanup(HINSTANCE instance);

}  // namespace zent

namespace zent {

// Libraries and their state, as start-up bound them (null / false when absent).
extern HMODULE toolbar_library;
extern HMODULE transfer_library;
extern void* transfer_options;
extern bool transfer_library_unusable;
extern bool status_bar_started;

// Whether the module's GetFtDllVersion answers exactly 17.
int check_transfer_library(HMODULE module);
// Removes System info from the Help menu unless WIN.INI names the program and it exists.
void remove_system_info_item(HWND frame);

}  // namespace zent
