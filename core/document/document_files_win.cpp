// The system side of the document files: modification times and the temporary directory over the Win32 file calls.
#include "core/document/document.h"

#include <windows.h>

#include <cstring>

#include "core/platform/codepage.h"

namespace zent {

namespace {

// Seconds since 1970 and the system's 100-ns units since 1601.
constexpr unsigned long long kEpochOffset = 11644473600ULL;
constexpr unsigned long long kTicksPerSecond = 10000000ULL;

}  // namespace

std::uint32_t file_modification_time(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  // The attributes are read without opening the file; a null path and a failed query both give 0.
  if (!path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
  unsigned long long ticks =
      (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
      data.ftLastWriteTime.dwLowDateTime;
  // A stamp before 1970 gives 0 here, because the unsigned subtraction below would wrap to a huge
  // time.
  if (ticks / kTicksPerSecond < kEpochOffset) return 0;
  return static_cast<std::uint32_t>(ticks / kTicksPerSecond - kEpochOffset);
}

int set_file_modification_time(const char* path, std::uint32_t time) {
  if (!path) return -1;
  // OPEN_EXISTING keeps a missing file from being created, and only the right to change attributes
  // is requested.
  HANDLE file = CreateFileA(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  // The sum needs 64 bits: time 0 becomes 11644473600 seconds, which is 116444736000000000 ticks.
  unsigned long long ticks =
      (static_cast<unsigned long long>(time) + kEpochOffset) * kTicksPerSecond;
  FILETIME stamp;
  stamp.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFULL);
  stamp.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  // The null arguments leave the creation and access times as they were.
  BOOL ok = SetFileTime(file, nullptr, nullptr, &stamp);
  CloseHandle(file);
  return ok ? 0 : -1;
}

bool temporary_directory(char* buffer, std::size_t size) {
  if (!buffer || size < 2) return false;
  DWORD n = GetTempPathA(static_cast<DWORD>(size), buffer);
  // On success n excludes the terminator; for a buffer that is too small it is the size needed,
  // hence the second test.
  if (n == 0 || n >= size) return false;
  if (buffer[n - 1] != '\\' && buffer[n - 1] != '/') {
    // The added separator moves the terminator to index n + 1, which must still lie inside the
    // buffer.
    if (n + 1 >= size) return false;
    buffer[n] = '\\';
    buffer[n + 1] = '\0';
  }
  return true;
}

void normalize_path_case(char* path) {
  if (path) ansi_upper(path);
}

}  // namespace zent
