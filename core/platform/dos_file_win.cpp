// The system side of the DOS file layer on Win32: sharing modes, region locks and DOS error numbers.
#include "core/platform/dos_file_system.h"

#include "core/platform/dos_file.h"

#include <windows.h>

namespace zent {
namespace dos_system {
namespace {

HANDLE handle_of(SystemFile file) { return reinterpret_cast<HANDLE>(file); }

// Win32 error numbers below 100 are the DOS ones; the few later ones callers meet are folded.
uint16_t dos_error(DWORD e) {
  switch (e) {
    case ERROR_DISK_FULL: return DOS_ERROR_DISK_FULL;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return DOS_ERROR_PATH_NOT_FOUND;
    case ERROR_NEGATIVE_SEEK: return DOS_ERROR_INVALID_CALL;
    default: return e ? static_cast<uint16_t>(e) : uint16_t{DOS_ERROR_INVALID_CALL};
  }
}

}  // namespace

uint16_t full_path(const char* path, char* out, size_t size) {
  DWORD n = GetFullPathNameA(path, static_cast<DWORD>(size), out, nullptr);
  if (n == 0) return dos_error(GetLastError());
  if (n >= size) return DOS_ERROR_PATH_NOT_FOUND;
  return 0;
}

uint16_t open(const char* path, unsigned access, unsigned share, bool create, SystemFile* file) {
  static const DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
  // Compatibility mode lets other opens in, as the system's own open call does.
  static const DWORD kShare[] = {
      FILE_SHARE_READ | FILE_SHARE_WRITE,  // compatibility
      0,                                   // exclusive
      FILE_SHARE_READ,                     // deny write
      FILE_SHARE_WRITE,                    // deny read
      FILE_SHARE_READ | FILE_SHARE_WRITE,  // deny none
  };
  HANDLE h = CreateFileA(path, kAccess[access], kShare[share], nullptr,
                         create ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return dos_error(GetLastError());
  *file = reinterpret_cast<SystemFile>(h);
  return 0;
}

uint16_t read(SystemFile file, void* buffer, uint32_t n, uint32_t* done) {
  DWORD got = 0;
  if (!ReadFile(handle_of(file), buffer, n, &got, nullptr)) return dos_error(GetLastError());
  *done = got;
  return 0;
}

uint16_t write(SystemFile file, const void* data, uint32_t n, uint32_t* done) {
  DWORD put = 0;
  if (!WriteFile(handle_of(file), data, n, &put, nullptr)) {
    DWORD e = GetLastError();
    // A full disk shows as a short write, as DOS reports it.
    if (e != ERROR_DISK_FULL && e != ERROR_HANDLE_DISK_FULL) return dos_error(e);
  }
  *done = put;
  return 0;
}

uint16_t seek(SystemFile file, int64_t offset, int origin, int64_t* position) {
  static const DWORD kMethod[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(handle_of(file), distance, &result, kMethod[origin])) return dos_error(GetLastError());
  *position = result.QuadPart;
  return 0;
}

uint16_t set_size(SystemFile file, uint64_t size) {
  HANDLE h = handle_of(file);
  LARGE_INTEGER zero, here, target;
  zero.QuadPart = 0;
  if (!SetFilePointerEx(h, zero, &here, FILE_CURRENT)) return dos_error(GetLastError());
  target.QuadPart = static_cast<LONGLONG>(size);
  uint16_t error = 0;
  if (!SetFilePointerEx(h, target, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) error = dos_error(GetLastError());
  SetFilePointerEx(h, here, nullptr, FILE_BEGIN);
  return error;
}

uint16_t lock(SystemFile file, bool lock, uint32_t offset, uint32_t length) {
  BOOL ok = lock ? LockFile(handle_of(file), offset, 0, length, 0) : UnlockFile(handle_of(file), offset, 0, length, 0);
  if (ok) return 0;
  DWORD e = GetLastError();
  if (e == ERROR_LOCK_VIOLATION) return DOS_ERROR_LOCK_VIOLATION;
  // No locking on this drive: what DOS without locking answers.
  if (e == ERROR_INVALID_FUNCTION || e == ERROR_NOT_SUPPORTED) return DOS_ERROR_INVALID_CALL;
  return dos_error(e);
}

uint16_t close(SystemFile file) {
  if (!CloseHandle(handle_of(file))) return dos_error(GetLastError());
  return 0;
}

bool is_fixed_disk(const char* full_path) {
  if (!full_path[0] || full_path[1] != ':') return false;
  char root[4] = {full_path[0], ':', '\\', '\0'};
  return GetDriveTypeA(root) == DRIVE_FIXED;
}

// The first character of the full path, as the disk messages have always named it.
char drive_of(const char* full_path) { return full_path[0] ? full_path[0] : ' '; }

void sleep_ms(unsigned milliseconds) { Sleep(milliseconds); }

}  // namespace dos_system
}  // namespace zent
