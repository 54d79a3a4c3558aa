// DOS file layer: handle table, open mode word, lock retries and failure injection.
#include "core/platform/dos_file.h"

#include "core/platform/codepage.h"
#include "core/platform/dos_file_system.h"

#include <cstring>
#include <vector>

namespace zent {
namespace {

// DOS hands out its first file handle behind the five standard devices; so do we, so
// that 0 never looks like an open file.
constexpr int kFirstHandle = 5;

// A closed slot stays in the table with used false, because a handle is its slot's index plus 5
// and removing an entry would renumber the open files behind it.
struct OpenFile {
  bool used;
  dos_system::SystemFile file;
};

// The countdown is the number of calls left up to and including the failing one. Once it runs out,
// tripped stays set until the operation is armed again or cleared. All zeros means off.
struct Failure {
  uint32_t countdown;
  uint16_t error;
  bool from_then_on;
  bool tripped;
};

// Built on first use, so a file can be opened even while other static objects are still being
// constructed.
std::vector<OpenFile>& open_files() {
  static std::vector<OpenFile> files;
  return files;
}

Failure g_failures[DOS_OP_COUNT] = {};
uint32_t g_calls[DOS_OP_COUNT] = {};
// One value for all handles. A successful call leaves it alone, so it means something only after a
// call has reported failure or a short write.
uint16_t g_last_error = 0;
unsigned g_lock_retry_delay_ms = 1000;
constexpr int kLockAttempts = 10;

// Counts the call and tells whether it is to fail; the error to report is then in *error.
bool injected(DosFileOp op, uint16_t* error) {
  ++g_calls[op];
  Failure& f = g_failures[op];
  // By now the countdown is 0, which the next test takes as off, so a lasting failure has to be
  // answered here first.
  if (f.tripped && f.from_then_on) {
    *error = f.error;
    return true;
  }
  // Armed with 3, the countdown goes to 2 and 1 on two passing calls and reaches 0 on the third,
  // which fails. Testing for 0 first keeps an unarmed counter from wrapping round.
  if (f.countdown == 0 || --f.countdown != 0) return false;
  f.tripped = true;
  *error = f.error;
  return true;
}

int fail(uint16_t error) {
  g_last_error = error;
  return -1;
}

// The pointer is good only until the next add_file, which may move the table.
OpenFile* find(int handle) {
  std::vector<OpenFile>& files = open_files();
  size_t i = static_cast<size_t>(handle - kFirstHandle);
  if (handle < kFirstHandle || i >= files.size() || !files[i].used) return nullptr;
  return &files[i];
}

int add_file(dos_system::SystemFile file) {
  std::vector<OpenFile>& files = open_files();
  // The lowest free slot is taken first: with slots 0 and 2 in use, the new file gets slot 1 and
  // handle 6.
  for (size_t i = 0; i < files.size(); ++i) {
    if (!files[i].used) {
      files[i] = {true, file};
      return static_cast<int>(i) + kFirstHandle;
    }
  }
  files.push_back({true, file});
  return static_cast<int>(files.size() - 1) + kFirstHandle;
}

}  // namespace

int dos_open(const char* path, DosFileInfo* info, uint16_t mode) {
  DosFileInfo local;
  if (!info) info = &local;
  std::memset(info, 0, sizeof *info);
  // The record takes 1 + 1 + 2 + 260 = 264 bytes, more than this field can hold, so 255 is stored.
  info->bytes = static_cast<uint8_t>(sizeof *info < 255 ? sizeof *info : 255);
  auto refuse = [&](uint16_t error) {
    info->error_code = error;
    return fail(error);
  };

  uint16_t error = 0;
  if (injected(DOS_OP_OPEN, &error)) return refuse(error);
  if (!path || !*path) return refuse(DOS_ERROR_FILE_NOT_FOUND);

  char full[DOS_PATH_SIZE];
  error = dos_system::full_path(path, full, sizeof full);
  if (error) return refuse(error);
  // Filled in before the open is tried, so a refused open can still name the file. The system call
  // below gets the ANSI copy.
  ansi_to_oem(full, info->path);
  info->fixed_disk = dos_system::is_fixed_disk(full) ? 1 : 0;
  if (mode & DOS_OPEN_PARSE) return 0;

  unsigned access = mode & DOS_OPEN_ACCESS_MASK;
  // Mode 0x1042 gives access 2, share 4 and create. The system side uses both numbers as table
  // indexes, so the check below must come before the call.
  unsigned share = (mode & DOS_SHARE_MASK) >> 4;
  if (access > 2 || share > 4) return refuse(DOS_ERROR_INVALID_ACCESS);

  dos_system::SystemFile file = 0;
  error = dos_system::open(full, access, share, (mode & DOS_OPEN_CREATE) != 0, &file);
  if (error) return refuse(error);
  return add_file(file);
}

intptr_t dos_system_handle(int handle) {
  const OpenFile* f = find(handle);
  return f ? f->file : 0;
}

int32_t dos_read(int handle, void* buffer, uint32_t n) {
  uint16_t error = 0;
  if (injected(DOS_OP_READ, &error)) return fail(error);
  OpenFile* f = find(handle);
  if (!f) return fail(DOS_ERROR_INVALID_HANDLE);
  if (!buffer && n) return fail(DOS_ERROR_INVALID_CALL);
  // The count is returned as a signed 32-bit number, where a larger one would look like an error.
  if (n > INT32_MAX) n = INT32_MAX;
  uint32_t done = 0;
  error = dos_system::read(f->file, buffer, n, &done);
  if (error) return fail(error);
  return static_cast<int32_t>(done);
}

int32_t dos_write(int handle, const void* data, uint32_t n) {
  uint16_t error = 0;
  // Reports 0 bytes instead of -1, the way a full disk shows itself to callers.
  if (injected(DOS_OP_WRITE, &error)) {
    g_last_error = error;
    return 0;
  }
  OpenFile* f = find(handle);
  if (!f) return fail(DOS_ERROR_INVALID_HANDLE);
  if (!data && n) return fail(DOS_ERROR_INVALID_CALL);
  if (n > INT32_MAX) n = INT32_MAX;
  uint32_t done = 0;
  error = dos_system::write(f->file, data, n, &done);
  if (error) return fail(error);
  // A short write is not a -1, so the reason is left here for callers that compare the counts.
  if (done < n) g_last_error = DOS_ERROR_DISK_FULL;
  return static_cast<int32_t>(done);
}

int32_t dos_seek(int handle, int32_t offset, int origin) {
  uint16_t error = 0;
  if (injected(DOS_OP_SEEK, &error)) return fail(error);
  OpenFile* f = find(handle);
  if (!f) return fail(DOS_ERROR_INVALID_HANDLE);
  // The system side indexes a table with origin.
  if (origin < DOS_SEEK_SET || origin > DOS_SEEK_END) return fail(DOS_ERROR_INVALID_CALL);
  int64_t position = 0;
  error = dos_system::seek(f->file, offset, origin, &position);
  if (error) return fail(error);
  if (position > INT32_MAX) return fail(DOS_ERROR_INVALID_CALL);
  return static_cast<int32_t>(position);
}

int dos_set_size(int handle, uint32_t size) {
  uint16_t error = 0;
  if (injected(DOS_OP_SET_SIZE, &error)) return fail(error);
  OpenFile* f = find(handle);
  if (!f) return fail(DOS_ERROR_INVALID_HANDLE);
  error = dos_system::set_size(f->file, size);
  return error ? fail(error) : 0;
}

int dos_lock(int handle, int mode, uint32_t offset, uint32_t length) {
  uint16_t error = 0;
  if (injected(DOS_OP_LOCK, &error)) {
    g_last_error = error;
    return error;
  }
  OpenFile* f = find(handle);
  if (!f) {
    g_last_error = DOS_ERROR_INVALID_HANDLE;
    return g_last_error;
  }
  if (mode < DOS_UNLOCK || mode > DOS_LOCK_NOWAIT) {
    g_last_error = DOS_ERROR_INVALID_CALL;
    return g_last_error;
  }
  // Ten attempts have nine pauses between them, about 9 seconds at the default delay. The injected
  // failure is tested once per call, ahead of the retries.
  int attempts = mode == DOS_LOCK ? kLockAttempts : 1;
  for (int i = 0; i < attempts; ++i) {
    if (i > 0) dos_system::sleep_ms(g_lock_retry_delay_ms);
    error = dos_system::lock(f->file, mode != DOS_UNLOCK, offset, length);
    // Only another user's lock is worth waiting for.
    if (error != DOS_ERROR_LOCK_VIOLATION) break;
  }
  if (error) g_last_error = error;
  return error;
}

int dos_close(int handle) {
  uint16_t error = 0;
  // The result is only remembered here, since the real close must still take place.
  bool inject = injected(DOS_OP_CLOSE, &error);
  OpenFile* f = find(handle);
  if (!f) return fail(DOS_ERROR_INVALID_HANDLE);
  // The handle is given back even when the close is made to fail, so tests leak nothing.
  uint16_t system_error = dos_system::close(f->file);
  f->used = false;
  if (inject) return fail(error);
  return system_error ? fail(system_error) : 0;
}

uint16_t dos_last_error() { return g_last_error; }

void dos_set_last_error(uint16_t error) { g_last_error = error; }

char dos_drive_of(const char* full_path) { return full_path ? dos_system::drive_of(full_path) : ' '; }

void dos_file_fail_at(DosFileOp op, uint32_t nth, uint16_t error, bool from_then_on) {
  if (op < 0 || op >= DOS_OP_COUNT) return;
  // Clearing tripped also ends an earlier lasting failure, which is how nth 0 switches it off.
  g_failures[op] = {nth, error, from_then_on, false};
}

void dos_file_clear_failures() {
  for (Failure& f : g_failures) f = {};
  for (uint32_t& c : g_calls) c = 0;
}

uint32_t dos_file_call_count(DosFileOp op) {
  return op >= 0 && op < DOS_OP_COUNT ? g_calls[op] : 0;
}

void dos_file_set_lock_retry_delay(unsigned milliseconds) { g_lock_retry_delay_ms = milliseconds; }

}  // namespace zent
