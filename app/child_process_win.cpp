// The Win32 child-process seam.
#include "app/child_process_win.h"

#include "app/child_process.h"
#include "app/frame_helpers_win.h"

namespace zent {
namespace {

// SW_SHOWMINNOACTIVE starts the program minimized without taking the activation from the editor.
void* start_child(const char* program, const char* arguments, ChildShow show) {
  return start_program(0, program, arguments, nullptr,
                       show == ChildShow::minimized ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
}

bool child_ended(void* process) {
  // A handle that cannot be waited on any more counts as ended: nothing will change it.
  return !process || WaitForSingleObject(static_cast<HANDLE>(process), 0) != WAIT_TIMEOUT;
}

bool wait_child(void* process) { return wait_serving_messages(static_cast<HANDLE>(process)); }

void bring_child_to_top(void* process) {
  if (process) bring_process_windows_to_top(GetProcessId(static_cast<HANDLE>(process)));
}

void close_child(void* process) {
  if (process) CloseHandle(static_cast<HANDLE>(process));
}

struct WindowSearch {
  DWORD process_id;
  HWND first;
};

BOOL CALLBACK raise_window_of_process(HWND window, LPARAM data) {
  WindowSearch* search = reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // Windows with an owner, such as a program's dialogs, are left out; they move in front together
  // with their owner.
  if (owner == search->process_id && IsWindowVisible(window) && !GetWindow(window, GW_OWNER)) {
    if (!search->first) search->first = window;
    BringWindowToTop(window);
  }
  // TRUE keeps the enumeration going, so all the process's matching windows are raised, not just
  // the first.
  return TRUE;
}

}  // namespace

bool wait_serving_messages(HANDLE process) {
  if (!process) return true;
  for (;;) {
    const DWORD woke = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
    // With one handle, WAIT_OBJECT_0 means the process ended and WAIT_OBJECT_0 + 1 means that
    // input arrived.
    if (woke != WAIT_OBJECT_0 + 1) return true;  // ended, or the handle failed
    MSG message;
    // The queue must be emptied before waiting again: the wait wakes for new input and would sleep
    // past messages already seen.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return false;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
}

bool bring_process_windows_to_top(DWORD process_id) {
  if (!process_id) return false;
  WindowSearch search = {process_id, nullptr};
  EnumWindows(raise_window_of_process, reinterpret_cast<LPARAM>(&search));
  // Done after the enumeration, since each raised window went above the one before it.
  if (search.first) SetForegroundWindow(search.first);
  return search.first != nullptr;
}

void install_child_process_win() {
  ChildProcess seam;
  seam.start = start_child;
  seam.ended = child_ended;
  seam.wait = wait_child;
  seam.bring_to_top = bring_child_to_top;
  seam.close = close_child;
  // set_child_process copies the structure, so this local one may go out of scope.
  set_child_process(seam);
}

}  // namespace zent
