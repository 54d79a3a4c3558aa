// Starting a command line as a process and waiting for it while the caller's windows keep being served.
#include "transfer/ft_process_win.h"

#include <string>
#include <vector>

namespace zent {
namespace {

bool existing_short_path(const std::string& long_path, std::string* short_path) {
  char buf[MAX_PATH];
  const DWORD n = GetShortPathNameA(long_path.c_str(), buf, sizeof buf);
  if (n == 0 || n >= sizeof buf) return false;
  *short_path = buf;
  return true;
}

}  // namespace

bool local_short_path(const std::string& long_path, std::string* short_path) {
  if (existing_short_path(long_path, short_path)) return true;
  const std::size_t slash = long_path.find_last_of('\\');
  if (slash == std::string::npos || !existing_short_path(long_path.substr(0, slash), short_path)) return false;
  if (short_path->empty() || short_path->back() != '\\') *short_path += '\\';
  *short_path += long_path.substr(slash + 1);
  return true;
}

HANDLE start_process(const char* command_line, int show, bool new_console) {
  if (!command_line || !*command_line) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // CreateProcess may write into the command line.
  std::vector<char> line(command_line, command_line + std::char_traits<char>::length(command_line) + 1);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE,
                      new_console ? CREATE_NEW_CONSOLE : 0, nullptr, nullptr, &startup, &info)) {
    return nullptr;
  }
  CloseHandle(info.hThread);
  return info.hProcess;
}

namespace {

// Takes the waited-for message off the queue when it is there.
bool take_end_message(UINT end_message, MSG* message) {
  MSG m;
  if (!end_message || !PeekMessageA(&m, nullptr, end_message, end_message, PM_REMOVE)) return false;
  if (message) *message = m;
  return true;
}

}  // namespace

DWORD wait_process_pumping(HANDLE process, DWORD timeout_ms, DWORD* exit_code, UINT end_message,
                           MSG* message) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        // The caller's own loop must still see it and end.
        PostQuitMessage(static_cast<int>(m.wParam));
        return kWaitQuit;
      }
      if (end_message && m.message == end_message) {
        if (message) *message = m;
        return kWaitMessage;
      }
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    DWORD wait = INFINITE;
    if (timeout_ms != INFINITE) {
      // Unsigned subtraction stays right across the tick counter's wrap.
      const DWORD elapsed = GetTickCount() - start;
      if (elapsed >= timeout_ms) return kWaitTimedOut;
      wait = timeout_ms - elapsed;
    }
    const DWORD handles = process ? 1 : 0;
    const DWORD r = MsgWaitForMultipleObjects(handles, process ? &process : nullptr, FALSE, wait,
                                              QS_ALLINPUT);
    if (process && r == WAIT_OBJECT_0) {
      // A program that reports its result and then ends: the report counts.
      if (take_end_message(end_message, message)) return kWaitMessage;
      DWORD code = 0;
      if (!GetExitCodeProcess(process, &code)) return kWaitFailed;
      if (exit_code) *exit_code = code;
      return kWaitProcessEnded;
    }
    if (r == WAIT_FAILED) return kWaitFailed;
  }
}

}  // namespace zent
