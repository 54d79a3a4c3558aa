// The system's side of the settings: the current directory of a drive and the screen size.
#include "core/settings/settings.h"

#include <windows.h>

namespace zent {

int drive_current_directory(char drive, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (!drive) return 0;
  char root[4] = {drive, ':', '\\', '\0'};
  UINT type = GetDriveTypeA(root);
  if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) return 0;
  // "X:." names the current directory of drive X.
  char spec[4] = {drive, ':', '.', '\0'};
  DWORD n = GetFullPathNameA(spec, static_cast<DWORD>(size), buffer, nullptr);
  if (n == 0 || n >= static_cast<DWORD>(size)) {
    buffer[0] = '\0';
    return 0;
  }
  return 1;
}

int system_screen_size(int* width, int* height) {
  int w = GetSystemMetrics(SM_CXSCREEN);
  int h = GetSystemMetrics(SM_CYSCREEN);
  if (width) *width = w;
  if (height) *height = h;
  return w > 0 && h > 0;
}

}  // namespace zent
