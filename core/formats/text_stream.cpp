// Buffered streams over DOS files and global memory blocks, with OEM, tab and line-end translation.
#include "core/formats/text_stream.h"

#include "core/platform/codepage.h"
#include "core/platform/helpers.h"

#include <cstring>

namespace zent {

uint8_t last_stream_error = 0;
char last_closed_drive = 0;
char full_disk_drive = 0;

namespace {

// DOS error 7 ("memory control blocks destroyed") is what a block that cannot be locked reports.
constexpr uint8_t kBlockNotLockable = 7;
// A memory stream that is opened for writing without a size gets room for this much.
constexpr uint32_t kRawWriteRoom = 16;
constexpr uint32_t kMinGrowth = 4096;
constexpr uint32_t kMaxGrowth = 65536;

// The stream record is a pool block, so it fails like every allocation once memory ran out.
TextStream* new_stream_record(uint16_t flags) {
  TextStream* s = static_cast<TextStream*>(alloc_block(sizeof(TextStream)));
  if (!s) return nullptr;
  s->handle = -1;
  s->buffer_start = s->buffer;
  s->buffer_pointer = s->buffer;
  s->buffer_size = STREAM_BUFFER_SIZE;
  s->flags = flags;
  return s;
}

void free_stream_record(TextStream* s) { free_block(s); }

bool is_memory(const TextStream* s) { return (s->state & STREAM_STATE_MEMORY) != 0; }
bool is_writing(const TextStream* s) { return (s->state & STREAM_STATE_WRITING) != 0; }
bool has_failed(const TextStream* s) { return (s->state & STREAM_STATE_ERROR) != 0; }
void set_failed(TextStream* s) { s->state |= STREAM_STATE_ERROR; }

uint32_t buffered_bytes(const TextStream* s) { return static_cast<uint32_t>(s->buffer_pointer - s->buffer_start); }
uint32_t unread_bytes(const TextStream* s) { return s->count - buffered_bytes(s); }

void reset_translation(TextStream* s) {
  s->column = 0;
  s->pending_blanks = 0;
  s->line_end_state = 0;
}

void empty_buffer(TextStream* s) {
  s->count = 0;
  s->buffer_pointer = s->buffer_start;
}

// A write-only file cannot be read ahead after a seek.
bool is_readable(const TextStream* s) {
  return is_memory(s) || (s->open_mode & DOS_OPEN_ACCESS_MASK) != DOS_OPEN_WRITE;
}

// Memory streams -----------------------------------------------------------------------

uint64_t memory_data_size(const TextStream* s) {
  return s->used > s->header_size ? s->used - s->header_size : 0;
}

// Makes room for `needed` bytes (header included). A failed reallocation leaves the
// block as it was, still locked, so that its owner can go on using and free it.
bool grow_block(TextStream* s, uint64_t needed) {
  uint64_t step = s->allocated < kMaxGrowth ? s->allocated : kMaxGrowth;
  if (step < kMinGrowth) step = kMinGrowth;
  // Past twice the 64 KB step a block grows by half its size, so that writing a large
  // block costs time in proportion to its size rather than to its square.
  if (step < s->allocated / 2) step = s->allocated / 2;
  uint64_t size = static_cast<uint64_t>(s->allocated) + step;
  if (size < needed) size = needed;
  if (size > UINT32_MAX) return false;

  GlobalHandle old = s->global_handle;
  global_unlock(old);
  s->block = nullptr;
  GlobalHandle grown = global_realloc(old, static_cast<uint32_t>(size), GLOBAL_MOVEABLE | GLOBAL_ZEROINIT);
  if (!grown) {
    s->block = static_cast<uint8_t*>(global_lock(old));
    return false;
  }
  s->global_handle = grown;
  s->block = static_cast<uint8_t*>(global_lock(grown));
  if (!s->block) return false;
  s->allocated = static_cast<uint32_t>(size);
  return true;
}

bool memory_write(TextStream* s, const uint8_t* data, uint32_t n) {
  uint64_t end = static_cast<uint64_t>(s->header_size) + s->position + n;
  if (end > UINT32_MAX) return false;
  if (s->global_handle) {
    if (!s->block) return false;
    if (end > s->allocated && !grow_block(s, end)) return false;
    std::memcpy(s->block + s->header_size + s->position, data, n);
  }
  // Without a block only the sizes move: the stream measures what would be written.
  s->position += n;
  if (end > s->used) s->used = static_cast<uint32_t>(end);
  return true;
}

int32_t memory_read(TextStream* s, uint8_t* buffer, uint32_t n) {
  uint64_t size = memory_data_size(s);
  uint64_t left = size > s->position ? size - s->position : 0;
  if (n > left) n = static_cast<uint32_t>(left);
  if (n && !s->block) return -1;
  if (n) std::memcpy(buffer, s->block + s->header_size + s->position, n);
  s->position += n;
  return static_cast<int32_t>(n);
}

// From the start to any position; relative only within the used bytes; to the end.
int32_t memory_seek(TextStream* s, int32_t offset, int origin) {
  int64_t target;
  int64_t size = static_cast<int64_t>(memory_data_size(s));
  if (origin == DOS_SEEK_SET) {
    target = offset;
    if (target < 0) target = -1;
  } else if (origin == DOS_SEEK_CUR) {
    target = static_cast<int64_t>(s->position) + offset;
    if (target > size) target = -1;
  } else {
    target = size;
  }
  if (target < 0 || target > INT32_MAX) {
    dos_set_last_error(DOS_ERROR_INVALID_CALL);
    return -1;
  }
  s->position = static_cast<uint32_t>(target);
  return static_cast<int32_t>(target);
}

// The system side: the file or the memory block --------------------------------------

bool system_write(TextStream* s, const uint8_t* data, uint32_t n) {
  if (is_memory(s)) return memory_write(s, data, n);
  return dos_write(s->handle, data, n) == static_cast<int32_t>(n);
}

int32_t system_read(TextStream* s, uint8_t* buffer, uint32_t n) {
  if (is_memory(s)) return memory_read(s, buffer, n);
  return dos_read(s->handle, buffer, n);
}

int32_t system_seek(TextStream* s, int32_t offset, int origin) {
  if (is_memory(s)) return memory_seek(s, offset, origin);
  return dos_seek(s->handle, offset, origin);
}

int32_t system_position(TextStream* s) {
  if (is_memory(s)) return static_cast<int32_t>(s->position);
  return dos_seek(s->handle, 0, DOS_SEEK_CUR);
}

// Buffer ------------------------------------------------------------------------------

// OEM conversion in place under the stream's flags: users' files round-trip every byte,
// files for DOS programs get the system's conversion.
void to_oem(uint16_t flags, char* bytes, size_t n) {
  if (flags & STREAM_DOS_OEM)
    ansi_to_oem_buff(bytes, bytes, n);
  else
    file_ansi_to_oem_buff(bytes, bytes, n);
}

void to_ansi(uint16_t flags, char* bytes, size_t n) {
  if (flags & STREAM_DOS_OEM)
    oem_to_ansi_buff(bytes, bytes, n);
  else
    file_oem_to_ansi_buff(bytes, bytes, n);
}

bool flush_writes(TextStream* s) {
  uint32_t n = buffered_bytes(s);
  s->buffer_pointer = s->buffer_start;
  if (n == 0) return true;
  char* bytes = reinterpret_cast<char*>(s->buffer_start);
  if (s->flags & STREAM_OEM) to_oem(s->flags, bytes, n);
  if (s->flags & STREAM_UNIX_LINE_ENDS) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i)
      if (bytes[i] != '\r') bytes[kept++] = bytes[i];
    n = kept;
  }
  if (n && !system_write(s, s->buffer_start, n)) {
    set_failed(s);
    return false;
  }
  return true;
}

void discard_reads(TextStream* s) {
  empty_buffer(s);
  reset_translation(s);
}

bool refill(TextStream* s) {
  empty_buffer(s);
  int32_t n = system_read(s, s->buffer_start, s->buffer_size);
  if (n < 0) {
    set_failed(s);
    return false;
  }
  s->count = static_cast<uint16_t>(n);
  if (n == 0) {
    s->state |= STREAM_STATE_EOF;
  } else {
    s->state &= ~STREAM_STATE_EOF;
    if (s->flags & STREAM_OEM) to_ansi(s->flags, reinterpret_cast<char*>(s->buffer_start), static_cast<size_t>(n));
  }
  return true;
}

bool switch_to_reading(TextStream* s) {
  if (!is_writing(s)) return true;
  bool ok = flush_writes(s);
  s->state &= ~STREAM_STATE_WRITING;
  discard_reads(s);
  return ok;
}

// Bytes read ahead lie behind the logical position; the first write goes where the
// reader stood, not behind the read-ahead.
bool switch_to_writing(TextStream* s) {
  if (is_writing(s)) return true;
  uint32_t ahead = unread_bytes(s);
  if (ahead && system_seek(s, -static_cast<int32_t>(ahead), DOS_SEEK_CUR) < 0) {
    set_failed(s);
    return false;
  }
  discard_reads(s);
  s->state |= 1;
  return true;
}

int32_t logical_position(TextStream* s) {
  int32_t position = system_position(s);
  if (position < 0) {
    set_failed(s);
    return -1;
  }
  if (is_writing(s)) return position + static_cast<int32_t>(buffered_bytes(s));
  return position - static_cast<int32_t>(unread_bytes(s));
}

bool flush_any(TextStream* s) {
  if (is_writing(s)) return flush_writes(s);
  discard_reads(s);
  return true;
}

TextStream* refuse_open(TextStream* s, uint8_t error) {
  last_stream_error = error;
  free_stream_record(s);
  return nullptr;
}

}  // namespace

void write_memory_stream_header(uint8_t* block, const MemoryStreamHeader& header) {
  const uint32_t fields[2] = {header.allocated, header.used};
  for (int f = 0; f < 2; ++f)
    for (int i = 0; i < 4; ++i) block[f * 4 + i] = static_cast<uint8_t>(fields[f] >> (8 * i));
}

MemoryStreamHeader read_memory_stream_header(const uint8_t* block) {
  uint32_t fields[2] = {0, 0};
  for (int f = 0; f < 2; ++f)
    for (int i = 0; i < 4; ++i) fields[f] |= static_cast<uint32_t>(block[f * 4 + i]) << (8 * i);
  return {fields[0], fields[1]};
}

TextStream* stream_open(const char* path, DosFileInfo* info, uint16_t open_mode, uint16_t flags) {
  last_stream_error = 0;
  TextStream* s = new_stream_record(flags);
  if (!s) {
    last_stream_error = DOS_ERROR_NO_MEMORY;
    return nullptr;
  }
  // A parse-only open yields no file to stream.
  if (open_mode & DOS_OPEN_PARSE) return refuse_open(s, DOS_ERROR_INVALID_CALL);
  int handle = dos_open(path, &s->file_info, open_mode);
  if (info) *info = s->file_info;
  if (handle < 0) {
    uint16_t error = s->file_info.error_code;
    return refuse_open(s, static_cast<uint8_t>(error ? error : uint16_t{DOS_ERROR_INVALID_CALL}));
  }
  s->handle = handle;
  s->open_mode = open_mode;
  s->drive = dos_drive_of(s->file_info.path);
  return s;
}

TextStream* stream_open_memory(GlobalHandle block, uint32_t size, uint16_t memory_flags, uint16_t flags) {
  last_stream_error = 0;
  TextStream* s = new_stream_record(flags);
  if (!s) {
    last_stream_error = DOS_ERROR_NO_MEMORY;
    return nullptr;
  }
  bool raw = (memory_flags & MEMORY_STREAM_RAW) != 0;
  s->state = STREAM_STATE_MEMORY | (raw ? STREAM_STATE_RAW : 0);
  s->header_size = raw ? 0 : MEMORY_STREAM_HEADER_SIZE;
  s->drive = ' ';
  if (memory_flags & MEMORY_STREAM_NEW) {
    s->used = s->header_size;
    return s;
  }

  uint8_t* p = static_cast<uint8_t*>(global_lock(block));
  if (!p) return refuse_open(s, kBlockNotLockable);
  uint32_t real = global_size(block);
  auto refuse_block = [&](uint8_t error) {
    global_unlock(block);
    return refuse_open(s, error);
  };

  // The sizes are kept within the block, so no read or write can go past its end.
  if (raw) {
    if (size) {
      s->allocated = s->used = size < real ? size : real;
    } else {
      s->allocated = kRawWriteRoom < real ? kRawWriteRoom : real;
      s->used = 0;
    }
  } else {
    if (real < MEMORY_STREAM_HEADER_SIZE) return refuse_block(DOS_ERROR_INVALID_DATA);
    if (size) {
      s->allocated = size < real ? size : real;
      if (s->allocated < MEMORY_STREAM_HEADER_SIZE) s->allocated = MEMORY_STREAM_HEADER_SIZE;
      s->used = MEMORY_STREAM_HEADER_SIZE;
    } else {
      // The header comes from outside (the clipboard): it must describe this block.
      MemoryStreamHeader h = read_memory_stream_header(p);
      if (h.used < MEMORY_STREAM_HEADER_SIZE || h.used > h.allocated || h.allocated > real)
        return refuse_block(DOS_ERROR_INVALID_DATA);
      s->allocated = h.allocated;
      s->used = h.used;
    }
  }
  s->global_handle = block;
  s->block = p;
  return s;
}

int stream_close(TextStream* stream) {
  if (!stream) return -1;
  TextStream* s = stream;
  int result = has_failed(s) ? -1 : 0;
  if (is_writing(s) && !has_failed(s) && !flush_writes(s)) result = -1;
  if (is_memory(s)) {
    if (s->block) {
      if (s->header_size) write_memory_stream_header(s->block, {s->allocated, s->used});
      global_unlock(s->global_handle);
    } else if (s->global_handle) {
      result = -1;  // the block was lost to a failed relock
    }
  } else {
    if (s->locked && dos_lock(s->handle, DOS_UNLOCK, s->lock_offset, s->lock_length) != 0) result = -1;
    if (dos_close(s->handle) != 0) result = -1;
  }
  last_closed_drive = s->drive;
  free_stream_record(s);
  return result;
}

int stream_write(TextStream* stream, const void* data, int n) {
  if (!stream || has_failed(stream)) return -1;
  TextStream* s = stream;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  size_t left = n < 0 ? (bytes ? std::strlen(static_cast<const char*>(data)) : 0) : static_cast<size_t>(n);
  if (left && !bytes) return -1;
  if (!switch_to_writing(s)) return -1;
  while (left) {
    size_t room = s->buffer_size - buffered_bytes(s);
    size_t k = left < room ? left : room;
    std::memcpy(s->buffer_pointer, bytes, k);
    s->buffer_pointer += k;
    bytes += k;
    left -= k;
    if (buffered_bytes(s) == s->buffer_size && !flush_writes(s)) return -1;
  }
  return 0;
}

int stream_read(TextStream* stream, void* buffer, int n) {
  if (!stream || has_failed(stream)) return -1;
  TextStream* s = stream;
  if (n <= 0) return 0;
  if (!buffer) return -1;
  if (!switch_to_reading(s)) return -1;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  const bool normalise = (s->flags & STREAM_NORMALIZE_LINE_ENDS) != 0;
  const bool expand = (s->flags & STREAM_EXPAND_TABS) != 0;
  int got = 0;
  while (got < n) {
    if (s->pending_blanks == 0 && s->buffer_pointer >= s->buffer_start + s->count) {
      if (!refill(s)) return -1;
      if (s->count == 0) {
        // The input ended inside a line end: complete it, so the last line keeps its end.
        if (normalise && s->line_end_state != 0) {
          out[got++] = '\n';
          s->line_end_state = 0;
          continue;
        }
        break;
      }
    }
    if (s->pending_blanks) {
      out[got++] = ' ';
      ++s->column;
      --s->pending_blanks;
      continue;
    }
    uint8_t c = *s->buffer_pointer;
    if (c == '\r' || c == '\n') {
      s->column = 0;
      if (!normalise) {
        out[got++] = c;
        ++s->buffer_pointer;
        continue;
      }
      switch (s->line_end_state) {
        case 0:  // the first byte of a line end always comes out as CR
          out[got++] = '\r';
          ++s->buffer_pointer;
          s->line_end_state = c == '\n' ? 2 : 1;
          break;
        case 1:  // after a CR: an LF completes the pair, a CR begins the next line end
          out[got++] = '\n';
          if (c == '\n') ++s->buffer_pointer;
          s->line_end_state = 0;
          break;
        default:  // after an LF given as CR: a CR completes the pair, an LF begins the next
          out[got++] = '\n';
          if (c == '\r') ++s->buffer_pointer;
          s->line_end_state = 0;
          break;
      }
      continue;
    }
    if (normalise && s->line_end_state != 0) {
      out[got++] = '\n';
      s->line_end_state = 0;
      continue;
    }
    ++s->buffer_pointer;
    if (c == '\t' && expand) {
      s->pending_blanks = static_cast<uint16_t>(7 - s->column % 8);
      out[got++] = ' ';
      ++s->column;
      continue;
    }
    out[got++] = c;
    if (c != '\t') ++s->column;
  }
  return got;
}

int stream_flush(TextStream* stream, bool final) {
  if (!stream || has_failed(stream)) return -1;
  return flush_any(stream) ? 0 : -1;
}

int32_t stream_tell(TextStream* stream) {
  if (!stream || has_failed(stream)) return -1;
  return logical_position(stream);
}

int32_t stream_seek(TextStream* stream, int32_t position) {
  if (!stream || has_failed(stream)) return -1;
  TextStream* s = stream;
  // The translation state belongs to the bytes before the old position.
  reset_translation(s);
  if (position < 0) {
    dos_set_last_error(DOS_ERROR_INVALID_CALL);
    set_failed(s);
    return -1;
  }
  if (is_writing(s)) {
    if (!flush_writes(s)) return -1;
    if (system_seek(s, position, DOS_SEEK_SET) < 0) {
      set_failed(s);
      return -1;
    }
    return position;
  }
  if (s->count) {
    int32_t end = system_position(s);
    if (end < 0) {
      set_failed(s);
      return -1;
    }
    int32_t start = end - s->count;
    if (position >= start && position <= end) {
      s->buffer_pointer = s->buffer_start + (position - start);
      return position;
    }
  }
  if (system_seek(s, position, DOS_SEEK_SET) < 0) {
    empty_buffer(s);
    set_failed(s);
    return -1;
  }
  empty_buffer(s);
  if (is_readable(s) && !refill(s)) return -1;
  return position;
}

int32_t stream_skip(TextStream* stream, int32_t distance) {
  if (!stream || has_failed(stream)) return -1;
  TextStream* s = stream;
  if (is_writing(s) && !flush_writes(s)) return -1;
  int32_t here = logical_position(s);
  if (here < 0) return -1;
  int64_t target = static_cast<int64_t>(here) + distance;
  int64_t limit = is_memory(s) ? static_cast<int64_t>(memory_data_size(s)) : INT32_MAX;
  if (target < 0 || target > limit) {
    dos_set_last_error(DOS_ERROR_INVALID_CALL);
    set_failed(s);
    return -1;
  }
  return stream_seek(s, static_cast<int32_t>(target));
}

int stream_truncate(TextStream* stream) {
  if (!stream || has_failed(stream)) return -1;
  TextStream* s = stream;
  if (!flush_any(s)) return -1;
  reset_translation(s);
  if (is_memory(s)) {
    s->used = s->header_size;
    s->position = 0;
    return 0;
  }
  // Back to 0 first, so that what is written next does not land behind a hole.
  if (dos_seek(s->handle, 0, DOS_SEEK_SET) < 0 || dos_set_size(s->handle, 0) != 0) {
    set_failed(s);
    return -1;
  }
  return 0;
}

int stream_set_flags(TextStream* stream, uint16_t flags) {
  if (!stream || has_failed(stream)) return -1;
  TextStream* s = stream;
  if (!is_writing(s)) {
    if (flags & STREAM_EXPAND_TABS) reset_translation(s);
    if (((flags ^ s->flags) & STREAM_OEM) && s->count) {
      // The buffer holds bytes translated under the old flags: fetch them again.
      int32_t n = s->count;
      if (system_seek(s, -n, DOS_SEEK_CUR) < 0 || system_read(s, s->buffer_start, s->count) != n) {
        empty_buffer(s);
        set_failed(s);
        return -1;
      }
      if (flags & STREAM_OEM) to_ansi(flags, reinterpret_cast<char*>(s->buffer_start), s->count);
    }
  }
  s->flags = flags;
  return 0;
}

int stream_lock(TextStream* stream, int mode) {
  if (!stream) return -1;
  TextStream* s = stream;
  if (is_memory(s)) return 0;
  if (mode < STREAM_UNLOCK || mode > STREAM_LOCK_NOWAIT) {
    last_stream_error = DOS_ERROR_INVALID_CALL;
    return -1;
  }
  // A failed stream can still give its lock back, but takes no new one.
  const bool failed = has_failed(s);
  if (failed && mode != STREAM_UNLOCK) {
    last_stream_error = DOS_ERROR_INVALID_HANDLE;
    return -1;
  }
  int32_t here = -1;
  if (!failed) {
    here = logical_position(s);
    if (here < 0 || !flush_any(s)) {
      set_failed(s);
      last_stream_error = static_cast<uint8_t>(dos_last_error());
      return -1;
    }
  }

  uint16_t error = 0;
  if (mode != STREAM_UNLOCK) {
    if (s->locked) {
      error = DOS_ERROR_INVALID_CALL;
    } else {
      int32_t size = dos_seek(s->handle, 0, DOS_SEEK_END);
      if (size < 0) {
        set_failed(s);
        error = dos_last_error();
      } else {
        uint32_t length = size > 0 ? static_cast<uint32_t>(size) : 1;
        error = static_cast<uint16_t>(dos_lock(s->handle, mode, 0, length));
        if (!error) {
          s->locked = 1;
          s->lock_offset = 0;
          s->lock_length = length;
        }
      }
    }
  } else if (!s->locked) {
    error = DOS_ERROR_INVALID_CALL;
  } else {
    error = static_cast<uint16_t>(dos_lock(s->handle, DOS_UNLOCK, s->lock_offset, s->lock_length));
    if (!error) s->locked = 0;
  }

  if (here >= 0 && dos_seek(s->handle, here, DOS_SEEK_SET) < 0) {
    set_failed(s);
    if (!error) error = dos_last_error();
  }
  if (error) {
    last_stream_error = static_cast<uint8_t>(error);
    return -1;
  }
  return 0;
}

bool stream_failed(const TextStream* stream) { return !stream || has_failed(stream); }

bool stream_at_end(const TextStream* stream) { return !stream || (stream->state & STREAM_STATE_EOF) != 0; }

char stream_drive(const TextStream* stream) { return stream ? stream->drive : ' '; }

}  // namespace zent
