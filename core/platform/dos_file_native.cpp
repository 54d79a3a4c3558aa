// Native stand-in for the system side of the DOS file layer, over POSIX calls.
//
// Two things DOS has are missing here. Sharing modes: POSIX has none, so the sharing
// bits of the mode word are accepted and not enforced. Drives: POSIX has one tree, which
// stands for drive C, so that disk messages have a letter to name. Region locks are open
// file description locks where the system has them, so that two opens of one file in
// the same process exclude each other as two DOS users would; POSIX grants an exclusive
// lock only on a descriptor open for writing, so a read-only open takes a shared one.
#include "core/platform/dos_file_system.h"

#include "core/platform/dos_file.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zent {
namespace dos_system {
namespace {

uint16_t dos_error(int e) {
  switch (e) {
    case ENOENT: return DOS_ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG: return DOS_ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return DOS_ERROR_TOO_MANY_FILES;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS: return DOS_ERROR_ACCESS_DENIED;
    case EBADF: return DOS_ERROR_INVALID_HANDLE;
    case ENOMEM: return DOS_ERROR_NO_MEMORY;
    case EAGAIN: return DOS_ERROR_LOCK_VIOLATION;
    case ENOSPC:
    case EDQUOT: return DOS_ERROR_DISK_FULL;
    default: return DOS_ERROR_INVALID_CALL;
  }
}

// Drops "." parts and folds ".." parts of an absolute path.
std::string normalise(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The length of the root of a name rooted the DOS way: "X:\" (or "X:/"), or the server and
// share of "\\server\share"; 0 for any other name.
size_t dos_root_length(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && is_separator(path[2])) return 3;
  if (path.size() < 2 || !is_separator(path[0]) || !is_separator(path[1])) return 0;
  size_t i = 2;
  for (int names = 0; names < 2 && i < path.size(); ++names) {
    if (names) ++i;
    while (i < path.size() && !is_separator(path[i])) ++i;
  }
  return i;
}

// A DOS-rooted name in the one spelling the system gives it: backslashes, no "." parts,
// ".." parts folded (never above the root).
std::string normalise_dos(const std::string& path, size_t root) {
  std::string out = path.substr(0, root);
  for (char& c : out)
    if (c == '/') c = '\\';
  std::vector<std::string> parts;
  size_t i = root;
  while (i < path.size()) {
    size_t j = i;
    while (j < path.size() && !is_separator(path[j])) ++j;
    const std::string part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k || out.back() != '\\') out += '\\';
    out += parts[k];
  }
  return out;
}

#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLock = F_SETLK;
#endif

}  // namespace

uint16_t full_path(const char* path, char* out, size_t size) {
  std::string p = path;
  // A name with a drive or a share is already complete, as on the system; it is not a name
  // below the current directory.
  if (const size_t root = dos_root_length(p)) {
    p = normalise_dos(p, root);
  } else {
    if (p[0] != '/') {
      char cwd[4096];
      if (!getcwd(cwd, sizeof cwd)) return DOS_ERROR_PATH_NOT_FOUND;
      p = std::string(cwd) + "/" + p;
    }
    p = normalise(p);
  }
  if (p.size() + 1 > size) return DOS_ERROR_PATH_NOT_FOUND;
  std::memcpy(out, p.c_str(), p.size() + 1);
  return 0;
}

uint16_t open(const char* path, unsigned access, unsigned share, bool create, SystemFile* file) {
  static const int kAccess[] = {O_RDONLY, O_WRONLY, O_RDWR};
  int flags = kAccess[access] | O_CLOEXEC;
  if (create) flags |= O_CREAT | O_TRUNC;
  int fd = ::open(path, flags, 0666);
  if (fd < 0) {
    int e = errno;
    // DOS tells a missing directory from a missing file.
    if (e == ENOENT) {
      std::string dir = path;
      dir.erase(dir.find_last_of('/') + 1);
      struct stat st;
      if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DOS_ERROR_PATH_NOT_FOUND;
    }
    return dos_error(e);
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return DOS_ERROR_ACCESS_DENIED;
  }
  *file = fd;
  return 0;
}

uint16_t read(SystemFile file, void* buffer, uint32_t n, uint32_t* done) {
  ssize_t r;
  do r = ::read(static_cast<int>(file), buffer, n);
  while (r < 0 && errno == EINTR);
  if (r < 0) return dos_error(errno);
  *done = static_cast<uint32_t>(r);
  return 0;
}

uint16_t write(SystemFile file, const void* data, uint32_t n, uint32_t* done) {
  uint32_t total = 0;
  const char* p = static_cast<const char*>(data);
  while (total < n) {
    ssize_t r = ::write(static_cast<int>(file), p + total, n - total);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      // A full disk shows as a short write, as DOS reports it.
      if (errno == ENOSPC || errno == EDQUOT) break;
      return dos_error(errno);
    }
    if (r == 0) break;
    total += static_cast<uint32_t>(r);
  }
  *done = total;
  return 0;
}

uint16_t seek(SystemFile file, int64_t offset, int origin, int64_t* position) {
  static const int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  off_t r = ::lseek(static_cast<int>(file), static_cast<off_t>(offset), kWhence[origin]);
  if (r < 0) return dos_error(errno);
  *position = r;
  return 0;
}

uint16_t set_size(SystemFile file, uint64_t size) {
  if (::ftruncate(static_cast<int>(file), static_cast<off_t>(size)) != 0) return dos_error(errno);
  return 0;
}

uint16_t lock(SystemFile file, bool lock, uint32_t offset, uint32_t length) {
  int fd = static_cast<int>(file);
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  if (lock) {
    int mode = fcntl(fd, F_GETFL);
    fl.l_type = (mode >= 0 && (mode & O_ACCMODE) != O_RDONLY) ? F_WRLCK : F_RDLCK;
  } else {
    fl.l_type = F_UNLCK;
  }
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  if (fcntl(fd, kSetLock, &fl) == 0) return 0;
  int e = errno;
  if (e == EAGAIN || e == EACCES) return DOS_ERROR_LOCK_VIOLATION;
  // No locking on this file system (or this call): what DOS without locking answers.
  return DOS_ERROR_INVALID_CALL;
}

uint16_t close(SystemFile file) {
  if (::close(static_cast<int>(file)) != 0) return dos_error(errno);
  return 0;
}

bool is_fixed_disk(const char*) { return true; }

char drive_of(const char* full_path) {
  if (full_path[0] && full_path[1] == ':') return full_path[0];
  return 'C';
}

void sleep_ms(unsigned milliseconds) {
  struct timespec ts;
  ts.tv_sec = milliseconds / 1000;
  ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace dos_system
}  // namespace zent
