// Starting a command line as a process and waiting for it while the caller's windows keep being served.
#pragma once

#include <windows.h>

#include <string>

namespace zent {

// The 8.3 form of a local file for a command line. A file still to be received has none of
// its own, so its folder's form is taken with the name as it is. False when there is none.
bool local_short_path(const std::string& long_path, std::string* short_path);

// Starts `command_line` (CreateProcess, searched on PATH like a typed command) with the given
// show command (SW_SHOWNORMAL, SW_SHOWMINNOACTIVE, ...), in a console of its own when
// `new_console`. Returns the process handle (the caller closes it), null on failure.
HANDLE start_process(const char* command_line, int show, bool new_console);

// How a wait ended.
constexpr DWORD kWaitProcessEnded = 0;  // the process ended; *exit_code holds its code
constexpr DWORD kWaitMessage = 1;       // `end_message` arrived; *message holds it
constexpr DWORD kWaitQuit = 2;          // WM_QUIT arrived: posted again for the caller's loop
constexpr DWORD kWaitTimedOut = 3;      // `timeout_ms` passed (INFINITE: never)
constexpr DWORD kWaitFailed = 4;

// Waits for `process` (may be null: then only for the message or the time) and dispatches
// every other message meanwhile. A thread message or window message numbered `end_message`
// (0: none) ends the wait as well. The time-out is measured by tick subtraction, so it also
// ends when no message comes at all.
DWORD wait_process_pumping(HANDLE process, DWORD timeout_ms, DWORD* exit_code,
                           UINT end_message = 0, MSG* message = nullptr);

}  // namespace zent
