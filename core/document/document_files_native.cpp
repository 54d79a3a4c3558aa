// Native stand-in for the system side of the document files: modification times and the temporary directory over POSIX calls.
#include "core/document/document.h"

#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <utime.h>

#include "core/platform/helpers.h"

namespace zent {

std::uint32_t file_modification_time(const char* path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return 0;
  return static_cast<std::uint32_t>(st.st_mtime);
}

int set_file_modification_time(const char* path, std::uint32_t time) {
  if (!path) return -1;
  struct utimbuf times;
  times.actime = static_cast<time_t>(time);
  times.modtime = static_cast<time_t>(time);
  return utime(path, &times) == 0 ? 0 : -1;
}

bool temporary_directory(char* buffer, std::size_t size) {
  if (!buffer || size < 2) return false;
  const char* dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  copy_bounded(buffer, dir, size);
  std::size_t n = std::strlen(buffer);
  if (n + 1 >= size) return false;
  if (buffer[n - 1] != '/') {
    buffer[n] = '/';
    buffer[n + 1] = '\0';
  }
  return true;
}

// The native file system tells case apart: paths stay as they are.
void normalize_path_case(char*) {}

}  // namespace zent
