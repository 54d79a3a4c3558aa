// Outside programs started by the editor (program runs, the external editor), behind a seam so
// that starting, polling and waiting can be driven by a recording fake in native tests.
#pragma once

namespace zent {

enum class ChildShow { normal, minimized };

// What the editor needs of the system to run another program. The Win32 side is
// `install_child_process_win` (app/child_process_win.h); tests install a fake.
struct ChildProcess {
  // Starts `program` (a path, or a name looked for in the installation directory first and
  // then as the system searches it) with `arguments`, in the current directory. Returns the
  // process handle, or null; a failure has been reported (20042 with the program's text).
  void* (*start)(const char* program, const char* arguments, ChildShow show) = nullptr;
  // Whether the process has ended. Never blocks.
  bool (*ended)(void* process) = nullptr;
  // Waits until the process has ended while the program keeps serving its message queue,
  // without using the processor. False when the wait was ended by WM_QUIT, which has then
  // been posted again for the message loop.
  bool (*wait)(void* process) = nullptr;
  // Brings the process's top-level windows to the top.
  void (*bring_to_top)(void* process) = nullptr;
  // Releases the handle (the process goes on if it still runs).
  void (*close)(void* process) = nullptr;
};

void set_child_process(const ChildProcess& seam);
const ChildProcess& child_process();

}  // namespace zent
