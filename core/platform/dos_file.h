// DOS-style file access for the streams: open by mode word, small integer handles, region locks.
//
// Files are opened with the mode word of the system's classic open call (access in the
// low bits, the sharing mode in bits 4-6, create and parse flags above) and named by
// small integer handles. Errors are reported with DOS error numbers (2 file not found,
// 3 path not found, 5 access denied, 32 sharing violation, 33 lock violation, ...), the
// numbers callers choose their messages by. Paths come in ANSI; the full path that an
// open reports is in the OEM character set, as the system reported it to DOS programs.
//
// Every operation can be made to fail on purpose (dos_file_fail_at), so that tests can
// make a disk fill up or a file refuse to open at any chosen call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zent {

// The open mode word.
enum : uint16_t {
  DOS_OPEN_READ = 0x0000,
  DOS_OPEN_WRITE = 0x0001,
  DOS_OPEN_READWRITE = 0x0002,
  DOS_OPEN_ACCESS_MASK = 0x0003,
  DOS_SHARE_COMPAT = 0x0000,
  DOS_SHARE_EXCLUSIVE = 0x0010,
  DOS_SHARE_DENY_WRITE = 0x0020,
  DOS_SHARE_DENY_READ = 0x0030,
  DOS_SHARE_DENY_NONE = 0x0040,
  DOS_SHARE_MASK = 0x0070,
  DOS_OPEN_PARSE = 0x0100,   // only fill in the full path; nothing is opened
  DOS_OPEN_CREATE = 0x1000,  // create the file, emptying an existing one
};
// Other bits of the mode word (prompting, verification) are accepted and ignored.

// DOS error numbers that callers test.
enum : uint16_t {
  DOS_ERROR_FILE_NOT_FOUND = 2,
  DOS_ERROR_PATH_NOT_FOUND = 3,
  DOS_ERROR_TOO_MANY_FILES = 4,
  DOS_ERROR_ACCESS_DENIED = 5,
  DOS_ERROR_INVALID_HANDLE = 6,
  DOS_ERROR_NO_MEMORY = 8,
  DOS_ERROR_INVALID_ACCESS = 12,
  DOS_ERROR_INVALID_DATA = 13,
  // The run time's "invalid argument": a call refused as invalid. A system without
  // file locking answers a lock call with it.
  DOS_ERROR_INVALID_CALL = 22,
  DOS_ERROR_SHARING_VIOLATION = 32,
  DOS_ERROR_LOCK_VIOLATION = 33,
  DOS_ERROR_DISK_FULL = 39,
};

enum { DOS_SEEK_SET = 0, DOS_SEEK_CUR = 1, DOS_SEEK_END = 2 };

// Lock modes: 0 unlock, 1 lock (retried up to ten times, a second apart, while another
// user holds a conflicting lock), 2 lock without waiting.
enum { DOS_UNLOCK = 0, DOS_LOCK = 1, DOS_LOCK_NOWAIT = 2 };

constexpr size_t DOS_PATH_SIZE = 260;

// What an open reports about the file.
struct DosFileInfo {
  uint8_t bytes;        // size of this record
  uint8_t fixed_disk;   // 1 when the file is on a fixed disk
  uint16_t error_code;  // DOS error of a failed open, else 0
  char path[DOS_PATH_SIZE];  // full path, OEM characters
};

// Opens (or with DOS_OPEN_CREATE creates) a file and fills `info` (may be null).
// Returns a handle (5 or more), 0 for DOS_OPEN_PARSE, or -1 with info->error_code set.
int dos_open(const char* path, DosFileInfo* info, uint16_t mode);

// Bytes read (0 at the end of the file) or -1.
int32_t dos_read(int handle, void* buffer, uint32_t n);

// Bytes written or -1; fewer than n means the disk is full.
int32_t dos_write(int handle, const void* data, uint32_t n);

// Moves the file position; the new position or -1.
int32_t dos_seek(int handle, int32_t offset, int origin);

// Cuts or extends the file to `size` bytes; the file position stays where it was. 0 or -1.
int dos_set_size(int handle, uint32_t size);

// Locks or unlocks a byte region (mode as above); 0 or the DOS error.
int dos_lock(int handle, int mode, uint32_t offset, uint32_t length);

// 0 or -1; the handle is given back either way.
int dos_close(int handle);

// The DOS error of the last call that failed.
uint16_t dos_last_error();
void dos_set_last_error(uint16_t error);

// The drive letter of a full path as an open reports it.
char dos_drive_of(const char* full_path);

// The system's own handle of an open file (a Win32 HANDLE on Windows), for a library that
// reads the file itself; 0 for a handle that is not open. The handle stays ours.
intptr_t dos_system_handle(int handle);

// Tests. Make the nth next call (1 = the very next) of one operation fail with `error`;
// with `from_then_on`, that call and every later one fail (a disk that stays full).
// An injected write writes nothing and reports 0 bytes; an injected open reports the
// error in the open's info. nth 0 turns the operation's failure off.
enum DosFileOp {
  DOS_OP_OPEN,
  DOS_OP_READ,
  DOS_OP_WRITE,
  DOS_OP_SEEK,
  DOS_OP_SET_SIZE,
  DOS_OP_LOCK,
  DOS_OP_CLOSE,
  DOS_OP_COUNT
};
void dos_file_fail_at(DosFileOp op, uint32_t nth, uint16_t error, bool from_then_on = false);
// Turns every failure off and sets the call counts to 0.
void dos_file_clear_failures();
// Calls of an operation since the last clear, injected failures included.
uint32_t dos_file_call_count(DosFileOp op);
// Pause between the retries of DOS_LOCK (1000 ms unless a test shortens it).
void dos_file_set_lock_retry_delay(unsigned milliseconds);

}  // namespace zent
