// The frame window: its window procedure, the command dispatcher behind WM_COMMAND, the
// batch messages, and the message loop with its key filters.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zent {

// The WM_COMMAND handler: memory guard, edition filter, in-place edit, the handler of the
// command, then the out-of-memory and out-of-disk-space reports. `code` is the command's
// notification code (1 accelerator, 0 menu, 0xFFFF a toolbar button), `control` the
// sending control. Returns 1 when the command ran and did its work, 0 when it was dropped,
// failed or is not part of the program yet (batch runs end non-zero on 0).
int dispatch_command(HWND frame, unsigned id, unsigned code, LPARAM control);

// The changed-on-disk check (CMD_CHECK_CHANGED) posted to the frame when it is enabled and
// not minimised (1 when posted); otherwise left pending for the frame's next activation or
// restore (0).
int post_or_defer_change_check(HWND frame);

// Ends a run without a person: the frame closes without questions once the loop gets to
// it, and the process ends with the exit code noted so far.
void end_batch_run(HWND frame);

// The message loop; returns the WM_QUIT code.
int run_message_loop();

// The loop's filters; each true when it used the message.
bool translate_addin_function_key(MSG* message);
bool translate_navigation_key(MSG* message);
bool bypasses_accelerators(const MSG* message);

// Marks the commands whose handlers the program has, so that the rest stays gray.
void mark_built_commands();

}  // namespace zent

extern "C" LRESULT CALLBACK LUM_WINDOW_PROC(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam);
