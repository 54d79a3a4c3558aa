// The Win32 side of the command line: whether an add-in's window belongs to a running
// program, and the start of a second instance.
#include "app/command_line.h"

#include <windows.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "core/platform/message_box.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"

namespace zent {

std::string own_program_path() {
  std::vector<char> path(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return std::string();
    if (n < path.size()) return std::string(path.data(), n);
    if (path.size() >= 32768) return std::string();
    path.resize(path.size() * 2);
  }
}

bool addin_window_check(std::uintptr_t handle, std::uint32_t* process_id, void** process) {
  HWND window = reinterpret_cast<HWND>(handle);
  if (!handle || !process_id || !process || !IsWindow(window)) return false;
  // A window of a program that is just ending may still pass IsWindow: its process must
  // still run as well. The handle stays open so the end of that process can be seen.
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (!owner) return false;
  HANDLE opened = OpenProcess(SYNCHRONIZE, FALSE, owner);
  if (!opened) return false;
  if (WaitForSingleObject(opened, 0) != WAIT_TIMEOUT) {
    CloseHandle(opened);
    return false;
  }
  *process_id = owner;
  *process = opened;
  return true;
}

void release_addin_process(void* process) {
  if (process) CloseHandle(static_cast<HANDLE>(process));
}

bool start_new_instance(const char* file, std::uint32_t line, bool read_only) {
  const std::string program = own_program_path();
  const char* project =
      app_state && app_state->browser_loaded && app_state->project_name[0] ? app_state->project_name : nullptr;
  std::string command = program.empty() ? std::string()
                                        : second_instance_command_line(program.c_str(), settings_file_name,
                                                                       file, line, read_only, project);
  bool started = false;
  if (!command.empty()) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process = {};
    // CreateProcessA may write into the command line: it gets its own copy.
    std::vector<char> buffer(command.begin(), command.end());
    buffer.push_back('\0');
    started = CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process) != 0;
    if (started) {
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
  }
  if (!started) message_box(IDS_MSG_PRINTER_OUT_OF_MEMORY, 0, 0);
  return started;
}

}  // namespace zent
