// System side of the frame's small helpers: libraries, programs, System info and the
// "RBdbl" picture controls.
#include "app/frame_helpers_win.h"

#include <string>
#include <vector>

#include "core/platform/message_box.h"
#include "core/platform/texts.h"

namespace zent {

namespace {

// Loads libraries and starts programs by working through a plan from the portable helpers:
// candidates are tried in order, the first success ends the loop, and the error of the last
// failure decides the report. Lack of memory goes to note_out_of_memory, other failures to a
// message box. System info skips the planning and launches the one program its profile entry
// names. file_exists is the probe both planners receive; a directory with the wanted name does not
// count. The picture controls' window procedure stands apart and uses the 3-D library state.
bool file_exists(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool is_memory_error(DWORD error) {
  return error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY;
}

// Keeps the system's critical-error and open-file boxes away while something is loaded
// or started; a missing file is reported by our own message instead.
class QuietErrors {
 public:
  // The error mode belongs to the whole process, so the old value is kept and put back by the
  // destructor. The callers hold this object in an inner block so that the mode is restored before
  // they show their own message.
  QuietErrors() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX)) {}
  ~QuietErrors() { SetErrorMode(previous_); }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  UINT previous_;
};

DWORD refusal_code(LoadRefusal refusal) {
  return refusal == LoadRefusal::name_too_long ? ERROR_FILENAME_EXCED_RANGE : ERROR_MOD_NOT_FOUND;
}

// Starts one command line; the process handle, or null with the system's error code.
HANDLE launch(const std::string& command_line, int show_command, DWORD& error) {
  // CreateProcessA takes a non-const pointer for the command line, hence a private writable copy
  // with its own NUL.
  std::vector<char> line(command_line.begin(), command_line.end());
  line.push_back('\0');
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show_command);
  PROCESS_INFORMATION process = {};
  // With a null application name the system takes the program from the front of the line, so a
  // path with blanks must arrive quoted. The child inherits no handles but gets this process's
  // environment and current directory.
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    error = GetLastError();
    return nullptr;
  }
  CloseHandle(process.hThread);
  error = 0;
  return process.hProcess;
}

}  // namespace

HMODULE load_dynamic_library(unsigned string_id, const char* file_name, const char* directory) {
  std::string name = (file_name && *file_name) ? file_name : text(string_id);
  LibraryLoadPlan plan =
      plan_library_load(name.c_str(), directory, installation_directory(), file_exists);

  HMODULE module = nullptr;
  // Stands only when the plan has no candidates; otherwise the first failed load overwrites it.
  DWORD error = refusal_code(plan.refusal);
  {
    QuietErrors quiet;
    for (const std::string& candidate : plan.candidates) {
      // A library taken by its full path finds its own companions beside it.
      DWORD flags = is_qualified_path(candidate.c_str()) ? LOAD_WITH_ALTERED_SEARCH_PATH : 0;
      module = LoadLibraryExA(candidate.c_str(), nullptr, flags);
      if (module) break;
      // Read at once, before another candidate or the restored error mode can change the thread's
      // last error.
      error = GetLastError();
    }
  }
  if (module) return module;
  if (is_memory_error(error)) {
    note_out_of_memory();
    return nullptr;
  }
  message_box(IDS_DLL_NOT_FOUND, 0, 0, name.c_str(), static_cast<int>(error));
  return nullptr;
}

HANDLE start_program(unsigned string_id, const char* program_name, const char* arguments,
                     const char* directory, int show_command) {
  // A non-zero string_id wins over program_name here, while load_dynamic_library prefers the file
  // name. Null becomes an empty string because std::string must not be built from null.
  std::string program = string_id ? text(string_id) : std::string(program_name ? program_name : "");
  ProgramStartPlan plan = plan_program_start(program.c_str(), arguments, directory,
                                             installation_directory(), file_exists);
  HANDLE process = nullptr;
  // Kept when the plan was refused and nothing was launched, which leads to the message box below.
  DWORD error = ERROR_FILE_NOT_FOUND;
  {
    QuietErrors quiet;
    for (const std::string& line : plan.command_lines) {
      process = launch(line, show_command, error);
      if (process) break;
    }
  }
  if (process) return process;
  if (is_memory_error(error)) {
    note_out_of_memory();
    return nullptr;
  }
  message_box(IDS_CANNOT_EXECUTE, 0, 0, program.c_str());
  return nullptr;
}

void system_info_command(HWND) {
  char program[kMaxPath] = "";
  GetProfileStringA(text(IDS_SYSTEM_INFO_SECTION).c_str(), text(IDS_SYSTEM_INFO_KEY).c_str(), "",
                    program, sizeof program);
  std::string line;
  HANDLE process = nullptr;
  DWORD error = 0;
  if (program[0] && build_command_line(program, nullptr, line))
    process = launch(line, SW_SHOWNORMAL, error);
  if (process) {
    CloseHandle(process);  // nobody waits for it
    return;
  }
  message_box(IDS_CANNOT_EXECUTE, 0, 0, program);
}

LRESULT CALLBACK RBWINDOWPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      return 0;
    case WM_LBUTTONDOWN:
      // The wParam, normally the key state, is replaced by the control's handle so that the parent
      // can tell which picture was hit; lparam keeps coordinates relative to the control.
      PostMessageA(GetParent(window), WM_LBUTTONDOWN, reinterpret_cast<WPARAM>(window), lparam);
      return 0;
    case WM_LBUTTONDBLCLK:
      PostMessageA(GetParent(window), WM_LBUTTONDBLCLK, reinterpret_cast<WPARAM>(window), 0);
      return 0;
    case WM_ERASEBKGND:
      if (ctl3d_enabled && ctl3d_library) {
        // The 3-D controls library colours dialog backgrounds; the picture sits on one.
        using CtlColorEx = HBRUSH(WINAPI*)(UINT, WPARAM, LPARAM);
        auto ctl_color = reinterpret_cast<CtlColorEx>(reinterpret_cast<void*>(
            GetProcAddress(static_cast<HMODULE>(ctl3d_library), "Ctl3dCtlColorEx")));
        HDC dc = reinterpret_cast<HDC>(wparam);
        // Win32 form of the colour query: WM_CTLCOLORDLG with the context and the window.
        HBRUSH brush =
            ctl_color ? ctl_color(WM_CTLCOLORDLG, wparam, reinterpret_cast<LPARAM>(window)) : nullptr;
        if (brush) {
          RECT rect;
          GetClientRect(window, &rect);
          // FillRect leaves out the right and bottom edges, so a 32 by 32 client area is filled as
          // 33 by 33.
          ++rect.right;
          ++rect.bottom;
          FillRect(dc, &rect, brush);
          // Non-zero tells the system that the background is done; without a brush the default
          // procedure erases it.
          return -1;
        }
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace zent
