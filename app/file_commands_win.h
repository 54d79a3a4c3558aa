// The Win32 side of the File commands: the host the frame installs (common dialogs, second
// instance, the add-in's notice, the user's date and time formats) and the About box.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zent {

struct FileCommandHost;

// Fills the host with the frame's members: the dialogs of template 535, the keyboard, the
// second instance, the frame's commands, the About box, the add-in's notice.
void fill_file_command_host(FileCommandHost* host);

// A time stamp in the user's short date and time formats as a pool string: the documents'
// host formats its stamps with it.
char* format_user_time_stamp(std::uint32_t time);

// The About box (dialog 540) owned by `frame`, telling `free_kb`.
void show_about_box(HWND frame, unsigned long free_kb);

}  // namespace zent

// The About box's dialog procedure: text 101 "Free memory: N KB" (N from the init
// parameter), text 102 completed with the version, any Ok or Cancel ends it.
extern "C" INT_PTR CALLBACK INFOBOX_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
