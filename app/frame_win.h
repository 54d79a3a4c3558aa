// The frame window: its window procedure and the command dispatcher behind WM_COMMAND.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zent {

// The WM_COMMAND handler: memory guard, in-place edit, the handler of the command, then
// the out-of-memory and out-of-disk-space reports. `code` is the notification code of the
// command (1 accelerator, 0 menu, 0xFFFF a toolbar button); `control` the sending control.
void dispatch_command(HWND frame, unsigned id, unsigned code, LPARAM control);

}  // namespace zent

extern "C" LRESULT CALLBACK LUM_WINDOW_PROC(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam);
