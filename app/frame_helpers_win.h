// System side of the frame's small helpers: loading libraries, starting programs, System
// info and the window procedure of the picture controls.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "app/dispatch.h"
#include "app/frame_helpers.h"

namespace zent {

// Loads a library, named by `file_name` or, when that is null or empty, by text
// `string_id`. With a non-empty `directory` (which ends with its backslash) only
// directory + name is tried. Without one the copy in the installation directory is
// preferred; the system's search is used only for libraries that are not the system's
// own (is_own_library). Error boxes of the system are suppressed meanwhile. Returns the
// module or null; a failure is reported here: lack of memory through the out-of-memory
// state, anything else by message 20036 with the name and the system's error code.
HMODULE load_dynamic_library(unsigned string_id, const char* file_name, const char* directory);

// An export of a loaded library as the procedure type it has; null when there is no module
// or no such export. The system compares export names by case: give them exactly.
template <typename Proc>
Proc library_entry(HMODULE module, const char* name) {
  FARPROC proc = module ? GetProcAddress(module, name) : nullptr;
  return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(proc));
}

// The bytes of RCDATA resource `id` of `module` and their count; false when it is not there.
// The bytes are the module's own and read-only: copy them to change them.
inline bool rcdata_bytes(HMODULE module, unsigned id, const std::uint8_t** data, std::size_t* size) {
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_RCDATA));
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return false;
  *data = static_cast<const std::uint8_t*>(bytes);
  *size = SizeofResource(module, found);
  return true;
}

// Whether a menu item with this id is shown gray whatever the menu state says: a command the
// program has no handler for (separators and popups, ids 0 and -1, are no commands).
inline bool command_shown_gray(UINT id) { return id != 0 && id != 0xFFFFFFFFu && !is_command_built(id); }

// Checks or unchecks the command's item of the frame's menu.
inline void check_menu(HWND frame, UINT id, bool on) {
  CheckMenuItem(GetMenu(frame), id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

// Starts a program: text `string_id` when it is not 0, else `program_name`, with
// `arguments` and the show command. With a non-empty `directory` only directory +
// program is started; without one the copy in the installation directory is preferred,
// else the system's search finds the program. A program path with blanks is quoted, and
// a command line longer than 515 characters is refused rather than cut. Returns the new
// process's handle, which the caller owns and closes with CloseHandle (it can wait on it
// to learn when the program has ended), or null; a failure is reported here: lack of
// memory through the out-of-memory state, anything else by message 20042 with the
// program text.
HANDLE start_program(unsigned string_id, const char* program_name, const char* arguments,
                     const char* directory, int show_command);

// Command 8170: starts the system-information program that WIN.INI names (section text
// 780, key text 781); message 20042 when there is none or it does not start.
void system_info_command(HWND frame);

// Window procedure of the class "RBdbl": a small picture control whose clicks reach its
// parent as the parent's own WM_LBUTTONDOWN / WM_LBUTTONDBLCLK with wParam = the control.
LRESULT CALLBACK RBWINDOWPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace zent
