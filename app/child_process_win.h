// The system's side of the child-process seam: programs started by process handle, polled
// and waited for without the processor, their windows found by process id.
#pragma once

#include <windows.h>

namespace zent {

// Installs the Win32 seam (start_program, WaitForSingleObject, MsgWaitForMultipleObjects,
// EnumWindows). Start-up calls it once before anything starts a program.
void install_child_process_win();

// Waits for `process` while serving the thread's message queue; false when WM_QUIT came
// first (it is posted again, so the message loop still ends).
bool wait_serving_messages(HANDLE process);

// Brings the visible top-level windows of process `process_id` to the top; the first one
// found becomes the foreground window. false when the process has no such window.
bool bring_process_windows_to_top(DWORD process_id);

}  // namespace zent
