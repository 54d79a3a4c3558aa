// Buffered byte stream over a DOS file or a global memory block, with the text translations of source files.
//
// Every file and clipboard transfer of the program goes through a TextStream. On reading
// it can turn OEM characters into ANSI, expand tabs and make every line end CR LF; on
// writing it can turn ANSI into OEM and drop every CR. The binary formats use the same
// streams without translation flags.
//
// Errors are sticky: once a write, flush, refill or seek has failed, the stream stays
// failed and every further write returns -1 at once, so a writer can write a whole file
// and ask stream_failed once at the end. Every operation on a null stream fails.
#pragma once

#include "core/platform/dos_file.h"
#include "core/platform/global_memory.h"

#include <cstdint>

namespace zent {

// Translation flags (StreamFlags). Other bits are kept and ignored.
enum : uint16_t {
  STREAM_OEM = 0x0100,                  // the data holds OEM characters: converted by the
                                        // round-trip pair of users' files (codepage.h)
  STREAM_DOS_OEM = 0x0200,              // with STREAM_OEM: a file for a DOS program, converted
                                        // by the system's own tables instead
  STREAM_EXPAND_TABS = 0x0400,          // reading: a TAB becomes blanks up to the next multiple of 8 columns
  STREAM_NORMALIZE_LINE_ENDS = 0x0800,  // reading: LF, CR, CR LF and LF CR each come out as CR LF
  STREAM_UNIX_LINE_ENDS = 0x8000,       // writing: every CR is dropped
};

// StreamState: the low four bits are 1 while the last operation was a write.
enum : uint16_t {
  STREAM_STATE_WRITING = 0x000F,
  STREAM_STATE_ERROR = 0x0010,
  STREAM_STATE_EOF = 0x0020,  // the last refill read nothing
  STREAM_STATE_MEMORY = 0x0040,
  STREAM_STATE_RAW = 0x0080,  // memory block without a MemoryStreamHeader
};

// Memory flags of stream_open_memory.
enum : uint16_t {
  MEMORY_STREAM_NEW = 0x0001,  // no block yet: writes are only counted
  MEMORY_STREAM_RAW = 0x0080,  // the block has no MemoryStreamHeader
};

constexpr uint16_t STREAM_BUFFER_SIZE = 4096;

// The 8 bytes at the start of a memory block (unless raw), both fields 32-bit little-endian.
// The private clipboard block has this form.
struct MemoryStreamHeader {
  uint32_t allocated;  // allocated size of the block
  uint32_t used;       // used size, these 8 bytes included
};
constexpr uint32_t MEMORY_STREAM_HEADER_SIZE = 8;
void write_memory_stream_header(uint8_t* block, const MemoryStreamHeader& header);
MemoryStreamHeader read_memory_stream_header(const uint8_t* block);

struct TextStream {
  int handle;              // DOS file handle (file streams)
  char drive;              // drive letter of the file's full path; a blank for memory streams
  uint8_t* buffer_start;   // the stream's own buffer
  uint8_t* buffer_pointer; // next byte to read or write in the buffer
  uint16_t count;          // valid bytes in the buffer (reading)
  uint16_t buffer_size;    // STREAM_BUFFER_SIZE
  uint16_t column;         // column of the next character on reading (tab expansion)
  uint16_t pending_blanks; // blanks still to be delivered for an expanded tab
  uint16_t open_mode;      // the open mode word it was opened with
  uint16_t flags;          // StreamFlags
  uint16_t state;          // StreamState
  DosFileInfo file_info;   // as filled by the open
  uint16_t locked;         // 1 while the file is locked by stream_lock
  uint32_t lock_offset;
  uint32_t lock_length;
  GlobalHandle global_handle;  // memory streams: the block (null while counting only)
  uint32_t allocated;      // memory streams: allocated size of the block
  uint32_t used;           // memory streams: used size, header included
  uint32_t header_size;    // memory streams: 8, or 0 for a raw block
  uint8_t* block;          // memory streams: the locked block
  uint32_t position;       // memory streams: position behind the header
  uint16_t line_end_state; // line-end normalisation on reading: 0, 1 (a CR was given), 2 (an LF was given as CR)
  uint8_t buffer[STREAM_BUFFER_SIZE];
};

// The error of the last failed open or lock: the open's DOS error, 7 when a memory block
// cannot be locked, 13 when a memory block's header does not fit the block, 22 for a
// lock call on a locked or an unlocked file, else the last DOS error; 32 is a sharing
// violation.
extern uint8_t last_stream_error;
// The drive letter of the last stream closed.
extern char last_closed_drive;
// The drive of a write that ran out of disk space, or 0. Writers record it; the command
// dispatcher reports it after the command and clears it.
extern char full_disk_drive;

// Opens a file with the given open mode word; `info` (may be null) receives what the
// open reports. Null with last_stream_error set on failure (it is cleared first).
TextStream* stream_open(const char* path, DosFileInfo* info, uint16_t open_mode, uint16_t flags);

// A stream on a global memory block. With MEMORY_STREAM_NEW no block is needed and
// writes are only counted. With a header and a size, the block is to be written (used
// starts at 8); with a header and size 0, the sizes come from the block's header and
// must fit the block (8 <= used <= allocated <= block size). Raw: with a size, that
// many bytes can be read; without, the block is to be written. A size larger than the
// block is cut to the block. Null on failure.
TextStream* stream_open_memory(GlobalHandle block, uint32_t size, uint16_t memory_flags, uint16_t flags);

// Flushes, unlocks, writes a memory block's header back and unlocks the block (the block
// itself stays with its owner), or closes the file; sets last_closed_drive and frees the
// stream. -1 when anything failed or the stream had failed before, else 0.
int stream_close(TextStream* stream);

// Buffers n bytes (n < 0: a NUL-terminated text without its NUL); 0 or -1.
int stream_write(TextStream* stream, const void* data, int n);

// Up to n bytes with the read translations: the count, 0 at the end, -1 on failure.
int stream_read(TextStream* stream, void* buffer, int n);

// Writes the buffer out (write mode) or discards it (read mode); 0 or -1. `final` is
// accepted for the callers' sake: every flush writes everything it holds.
int stream_flush(TextStream* stream, bool final);

// The logical position, -1 on failure.
int32_t stream_tell(TextStream* stream);

// Absolute and relative seeks; the new position, -1 on failure.
int32_t stream_seek(TextStream* stream, int32_t position);
int32_t stream_skip(TextStream* stream, int32_t distance);

// Empties the stream and leaves it at position 0; 0 or -1.
int stream_truncate(TextStream* stream);

// Changes the translation flags; bytes already buffered are translated anew when
// STREAM_OEM changes. 0 or -1.
int stream_set_flags(TextStream* stream, uint16_t flags);

// Lock modes for stream_lock: the whole file, from offset 0.
enum { STREAM_UNLOCK = 0, STREAM_LOCK = 1, STREAM_LOCK_NOWAIT = 2 };
// 0, or -1 with last_stream_error set; memory streams: 0 at once.
int stream_lock(TextStream* stream, int mode);

bool stream_failed(const TextStream* stream);
bool stream_at_end(const TextStream* stream);
char stream_drive(const TextStream* stream);

}  // namespace zent
