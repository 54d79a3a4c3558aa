// Path helpers (relative display, backup and other extensions) and the DOS file helpers.
#include "core/platform/path_helpers.h"

#include "core/platform/helpers.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace zent {

const char* path_relative_to(const char* path, const char* directory) {
  if (!path || !*path || !directory) return path;

  // The directory part: behind a drive, up to the last backslash; a lone backslash right
  // behind the drive is the root and stays part of it.
  std::size_t drive = (path[0] && path[1] == ':') ? 2 : 0;
  const char* last = std::strrchr(path + drive, '\\');
  std::size_t dir_len;
  if (!last)
    dir_len = drive;
  else if (last == path + drive)
    dir_len = drive + 1;
  else
    dir_len = static_cast<std::size_t>(last - path);

  // "C:NAME" is relative to the current directory of drive C:.
  if (!last && drive == 2 && std::strncmp(directory, path, 2) == 0) return path + 2;

  if (dir_len > 0 && std::strlen(directory) == dir_len &&
      std::strncmp(path, directory, dir_len) == 0)
    return path + dir_len + (path[dir_len - 1] == '\\' ? 0 : 1);
  return path;
}

char* replace_extension(char* destination, const char* source, const char* extension,
                        std::size_t size) {
  if (!destination || size == 0) return nullptr;
  std::string result;
  if (source && *source && source != destination) {
    result = source;
  } else {
    std::size_t n = 0;
    while (n < size && destination[n]) ++n;
    result.assign(destination, n);
  }

  // The dot of the last path component; the first character does not count (".PROFILE").
  std::size_t dot = std::string::npos;
  for (std::size_t i = result.size(); i-- > 1;) {
    if (result[i] == '\\') break;
    if (result[i] == '.') {
      dot = i;
      break;
    }
  }

  bool backup = !extension || !*extension;
  if (dot != std::string::npos) {
    std::string old = result.substr(dot + 1, 2);
    result.erase(dot + 1);
    if (backup)
      result += "~" + old;
    else
      result += extension;
  } else {
    result += backup ? ".~" : std::string(".") + extension;
  }

  if (result.size() + 1 > size) return nullptr;
  std::memcpy(destination, result.c_str(), result.size() + 1);
  return destination;
}

char* get_current_dir(char* buffer, std::size_t size) {
  if (!buffer || size < kPathBufferSize) return nullptr;
#ifdef _WIN32
  int n = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
  return _getcwd(buffer, n);
#else
  return getcwd(buffer, size);
#endif
}

int delete_file(const char* path) {
  if (!path) {
    errno = ENOENT;
    return -1;
  }
#ifdef _WIN32
  return _unlink(path) == 0 ? 0 : -1;
#else
  return unlink(path) == 0 ? 0 : -1;
#endif
}

int rename_file(const char* old_path, const char* new_path) {
  if (!old_path || !new_path) {
    errno = ENOENT;
    return -1;
  }
#ifndef _WIN32
  // Here rename would replace an existing file; the callers expect a refusal (their backup
  // logic removes the old backup first and must never lose a file by a rename).
  struct stat st;
  if (stat(new_path, &st) == 0) {
    errno = EEXIST;
    return -1;
  }
#endif
  return std::rename(old_path, new_path) == 0 ? 0 : -1;
}

int file_access(const char* path, int mode) {
  if (!path) {
    errno = ENOENT;
    return -1;
  }
  unsigned previous = suppress_critical_error_boxes();
  struct stat st;
  int result = stat(path, &st);
  int error = errno;
  restore_critical_error_boxes(previous);
  if (result != 0) {
    errno = error;
    return -1;
  }
  if ((mode & 2) && !(st.st_mode & S_IWUSR)) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

}  // namespace zent
