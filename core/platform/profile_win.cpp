// The profile functions of the settings file: the system's own, on the program's INI file.
#include "core/platform/profile.h"

#include <windows.h>

namespace zent {
namespace {
// Reads and writes settings through the Windows profile calls. A null or empty file name selects
// WIN.INI and any other name a private INI file; the three accessors ask is_win_ini for that
// choice.
bool is_win_ini(const char* file) { return !file || !*file; }
}  // namespace

int profile_get_string(const char* section, const char* key, const char* default_text,
                       char* buffer, int size, const char* file) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  // Windows takes a null section or key as a request for the list of names, so that case ends here
  // with the empty text.
  if (!section || !key) return 0;
  const char* def = default_text ? default_text : "";
  DWORD n = is_win_ini(file) ? GetProfileStringA(section, key, def, buffer, size)
                             : GetPrivateProfileStringA(section, key, def, buffer, size, file);
  return static_cast<int>(n);
}

int profile_get_int(const char* section, const char* key, int default_value, const char* file) {
  if (!section || !key) return default_value;
  UINT n = is_win_ini(file) ? GetProfileIntA(section, key, default_value)
                            : GetPrivateProfileIntA(section, key, default_value, file);
  return static_cast<int>(n);
}

int profile_put_string(const char* section, const char* key, const char* value,
                       const char* file) {
  // A null key or value goes through: Windows then deletes the whole section, or just the key.
  if (!section) return 0;
  BOOL ok = is_win_ini(file) ? WriteProfileStringA(section, key, value)
                             : WritePrivateProfileStringA(section, key, value, file);
  return ok ? 1 : 0;
}

std::string profile_directory() {
  char dir[MAX_PATH];
  UINT n = GetWindowsDirectoryA(dir, sizeof dir);
  // For a buffer that is too small the call returns the size it needs, so such an n is no length
  // of a path in dir.
  if (n == 0 || n >= sizeof dir) return std::string();
  return std::string(dir, n);
}

}  // namespace zent
