// Transfer-list files: the reader of versions 3.2 to 6.01, the writer, the scrambling of the secret fields and the save through a file beside the target.
#include "transfer/ft_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "transfer/transfer_list.h"

namespace zent {
namespace {

// Two passes of exclusive or; together they make the key 0x1F, a control character. The
// secret fields hold no control character, so no character becomes NUL and every one reads
// back.
constexpr unsigned char kScrambleFirst = 0x5A;
constexpr unsigned char kScrambleSecond = 0x45;
static_assert((kScrambleFirst ^ kScrambleSecond) < 0x20, "the combined key must be a control character");

constexpr std::size_t kChunk = 4096;

// --- Reading ---------------------------------------------------------------------------

class Reader {
 public:
  explicit Reader(FtByteSource& source) : source_(source) {}

  // The next byte, or -1 at the end.
  int byte() {
    if (at_ == filled_) {
      filled_ = ended_ ? 0 : source_.read(buffer_, sizeof buffer_);
      at_ = 0;
      if (filled_ == 0) {
        ended_ = true;
        return -1;
      }
    }
    return static_cast<unsigned char>(buffer_[at_++]);
  }

  // A string up to its NUL, of which the first size - 1 characters are kept (size 0: none).
  // False when the input ends first.
  bool string(char* out, std::size_t size) {
    std::size_t n = 0;
    for (;;) {
      const int c = byte();
      if (c < 0) {
        if (out && size) out[n] = '\0';
        return false;
      }
      if (c == 0) break;
      if (out && n + 1 < size) out[n++] = static_cast<char>(c);
    }
    if (out && size) out[n] = '\0';
    return true;
  }

  bool word(std::uint16_t* value) {
    const int lo = byte();
    const int hi = lo < 0 ? -1 : byte();
    if (hi < 0) return false;
    *value = static_cast<std::uint16_t>(lo | (hi << 8));
    return true;
  }

 private:
  FtByteSource& source_;
  char buffer_[kChunk];
  std::size_t filled_ = 0;
  std::size_t at_ = 0;
  bool ended_ = false;
};

template <std::size_t N>
bool read_field(Reader& in, char (&field)[N]) {
  return in.string(field, N);
}

template <std::size_t N>
bool read_secret(Reader& in, char (&field)[N]) {
  if (!in.string(field, N)) return false;
  scramble_text(field);
  // A stored byte equal to the key reads as NUL and ends the text there; so does any other
  // control character (only a file this library did not write has one), so that every list
  // that is read can be saved again.
  std::size_t n = 0;
  while (n < N && static_cast<unsigned char>(field[n]) >= 0x20) ++n;
  std::memset(field + n, 0, N - n);
  return true;
}

// The fields of one entry by the file's version; false when the input ends inside it.
bool read_entry(Reader& in, TransferEntry* e, const char* version) {
  const bool v601 = std::strcmp(version, "6.01") >= 0;
  const bool v50 = std::strcmp(version, "5.0") >= 0;
  const bool v32 = std::strcmp(version, "3.2") >= 0;
  if (v601 && !read_field(in, e->vnx_command)) return false;
  if (!read_field(in, e->host) || !read_field(in, e->user_id) || !read_field(in, e->account) ||
      !read_secret(in, e->logon_password) || !read_field(in, e->remote_file) ||
      !read_secret(in, e->file_password) || !read_field(in, e->local_file))
    return false;
  if (v50) {
    if (!read_field(in, e->local_success_send) || !read_field(in, e->local_failure_send) ||
        !read_field(in, e->local_success_receive) || !read_field(in, e->local_failure_receive))
      return false;
  } else if (v32) {
    // One local command of each kind, for both directions.
    if (!read_field(in, e->local_success_send) || !read_field(in, e->local_failure_send))
      return false;
    std::memcpy(e->local_success_receive, e->local_success_send, sizeof e->local_success_send);
    std::memcpy(e->local_failure_receive, e->local_failure_send, sizeof e->local_failure_send);
  }
  if (!read_field(in, e->remote_success_send) || !read_field(in, e->remote_failure_send))
    return false;
  if (v50) {
    if (!read_field(in, e->remote_success_receive) || !read_field(in, e->remote_failure_receive))
      return false;
  } else {
    std::memcpy(e->remote_success_receive, e->remote_success_send, sizeof e->remote_success_send);
    std::memcpy(e->remote_failure_receive, e->remote_failure_send, sizeof e->remote_failure_send);
  }
  if (!read_secret(in, e->profile)) return false;
  return in.word(&e->text) && in.word(&e->send) && in.word(&e->overwrite) &&
         in.word(&e->compress) && in.word(&e->use_profile);
}

class DosFileSource : public FtByteSource {
 public:
  explicit DosFileSource(int handle) : handle_(handle) {}
  std::size_t read(void* buffer, std::size_t n) override {
    const std::int32_t got = dos_read(handle_, buffer, static_cast<std::uint32_t>(n));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
  }

 private:
  int handle_;
};

// --- Writing ---------------------------------------------------------------------------

void put_text(std::string* out, const char* text, std::size_t width) {
  out->append(text, strnlen(text, width));
  out->push_back('\0');
}

template <std::size_t N>
void put_field(std::string* out, const char (&field)[N]) {
  put_text(out, field, N);
}

template <std::size_t N>
bool put_secret(std::string* out, const char (&field)[N]) {
  char copy[N + 1];
  std::memcpy(copy, field, N);
  copy[N] = '\0';
  if (!is_scramblable_text(copy)) return false;
  scramble_text(copy);
  put_text(out, copy, N);
  return true;
}

void put_word(std::string* out, std::uint16_t value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>(value >> 8));
}

bool put_entry(std::string* out, const TransferEntry& e) {
  out->push_back(static_cast<char>(0xFF));
  put_field(out, e.vnx_command);
  put_field(out, e.host);
  put_field(out, e.user_id);
  put_field(out, e.account);
  if (!put_secret(out, e.logon_password)) return false;
  put_field(out, e.remote_file);
  if (!put_secret(out, e.file_password)) return false;
  put_field(out, e.local_file);
  put_field(out, e.local_success_send);
  put_field(out, e.local_failure_send);
  put_field(out, e.local_success_receive);
  put_field(out, e.local_failure_receive);
  put_field(out, e.remote_success_send);
  put_field(out, e.remote_failure_send);
  put_field(out, e.remote_success_receive);
  put_field(out, e.remote_failure_receive);
  if (!put_secret(out, e.profile)) return false;
  for (std::uint16_t w : {e.text, e.send, e.overwrite, e.compress, e.use_profile}) put_word(out, w);
  return true;
}

int default_replace_step(const char* from, const char* to) { return rename_file(from, to); }
FtReplaceStep g_replace_step = default_replace_step;

bool exists(const char* path) { return file_access(path, 0) == 0; }

// A name for a new file in the directory of `target` that no file has yet.
bool sibling_name(const char* target, std::string* name) {
  const std::string path = target;
  const std::size_t slash = path.find_last_of("\\/:");
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    char leaf[16];
    std::snprintf(leaf, sizeof leaf, "~FT%05X.TMP", (counter++) & 0xFFFFFu);
    *name = directory + leaf;
    if (name->size() < DOS_PATH_SIZE && !exists(name->c_str())) return true;
  }
  return false;
}

// Writes the bytes to a new file; false when any write or the close falls short.
bool write_new_file(const char* path, const std::string& bytes, bool* created) {
  *created = false;
  const int handle = dos_open(path, nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE | DOS_SHARE_EXCLUSIVE);
  if (handle < 0) return false;
  *created = true;
  bool complete = true;
  for (std::size_t at = 0; at < bytes.size() && complete; at += kChunk) {
    const std::uint32_t n = static_cast<std::uint32_t>(std::min(kChunk, bytes.size() - at));
    complete = dos_write(handle, bytes.data() + at, n) == static_cast<std::int32_t>(n);
  }
  if (dos_close(handle) != 0) complete = false;
  return complete;
}

// Puts `temp` in the place of `target`: an existing target is moved aside first and deleted
// only once the new file has its name; on failure the target is back as it was.
bool put_in_place(const char* temp, const char* target) {
  std::string aside;
  if (exists(target)) {
    if (!sibling_name(target, &aside) || g_replace_step(target, aside.c_str()) != 0) return false;
  }
  if (g_replace_step(temp, target) != 0) {
    if (!aside.empty()) g_replace_step(aside.c_str(), target);
    return false;
  }
  if (!aside.empty()) delete_file(aside.c_str());
  return true;
}

}  // namespace

bool is_scramblable_text(const char* text) {
  if (!text) return true;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 0x20) return false;
  }
  return true;
}

void scramble_text(char* text) {
  if (!text) return;
  // Both passes over the characters before the first NUL as it stands now: the first pass
  // alone may make a NUL that must not end the second.
  const std::size_t n = std::strlen(text);
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(text[i] ^ kScrambleFirst);
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>(text[i] ^ kScrambleSecond);
}

FtReadResult read_transfer_list(FtByteSource& source, char* pre_processing,
                                char* post_processing, std::size_t buffer_size) {
  FtReadResult result;
  Reader in(source);
  char signature[4];
  for (char& c : signature) {
    const int b = in.byte();
    if (b < 0) {
      result.status = kFtBadFormat;
      return result;
    }
    c = static_cast<char>(b);
  }
  if (std::memcmp(signature, kFtSignature, sizeof signature) != 0) {
    result.status = kFtBadFormat;
    return result;
  }
  for (int i = 0; i < 5; ++i) {
    const int b = in.byte();
    if (b < 0) {
      result.status = kFtBadFormat;
      result.version[0] = '\0';
      return result;
    }
    result.version[i] = static_cast<char>(b);
  }
  // At most four characters: a version without its NUL still ends inside the field.
  result.version[4] = '\0';
  if (std::strcmp(result.version, kFtCurrentVersion) > 0) {
    result.status = kFtUnsupportedVersion;
    return result;
  }
  if (std::strcmp(result.version, "3.2") >= 0) {
    if (!in.string(pre_processing, pre_processing ? buffer_size : 0) ||
        !in.string(post_processing, post_processing ? buffer_size : 0)) {
      result.status = kFtBadFormat;
      return result;
    }
  }

  GlobalHandle head = nullptr;
  GlobalHandle tail = nullptr;
  for (;;) {
    const int marker = in.byte();
    if (marker < 0 || marker == 0x00) break;  // the end, or a file cut after a whole entry
    if (marker != 0xFF) {
      free_list_of_transfers(head);
      result.status = kFtBadFormat;
      return result;
    }
    GlobalHandle entry = new_transfer_entry();
    void* place = entry ? global_lock(entry) : nullptr;
    if (!place) {
      free_transfer_entry(entry);
      free_list_of_transfers(head);
      result.status = kFtOutOfMemory;
      return result;
    }
    const bool whole = read_entry(in, static_cast<TransferEntry*>(place), result.version);
    global_unlock(entry);
    if (!whole) {
      // Cut off by the end of the file: never handed out with fields missing.
      free_transfer_entry(entry);
      break;
    }
    if (tail)
      append_transfers(tail, entry);
    else
      head = entry;
    tail = entry;
  }
  result.status = kFtReadOk;
  result.first = head;
  return result;
}

FtReadResult load_transfer_list_file(const char* path, char* pre_processing,
                                     char* post_processing, std::size_t buffer_size) {
  FtReadResult result;
  if (!path || !path[0]) return result;
  const int handle = dos_open(path, nullptr, DOS_OPEN_READ | DOS_SHARE_DENY_WRITE);
  if (handle < 0) return result;
  DosFileSource source(handle);
  result = read_transfer_list(source, pre_processing, post_processing, buffer_size);
  dos_close(handle);
  return result;
}

FtWriteStatus format_transfer_list(GlobalHandle first, const char* pre_processing,
                                   const char* post_processing, std::string* out) {
  out->clear();
  out->append(kFtSignature, sizeof kFtSignature);
  out->append(kFtCurrentVersion, 4);
  out->push_back('\0');
  out->append(pre_processing ? pre_processing : "");
  out->push_back('\0');
  out->append(post_processing ? post_processing : "");
  out->push_back('\0');
  for (GlobalHandle e = first; e;) {
    LockedBlock<TransferEntry> entry(e);
    if (!entry) return kFtWriteOutOfMemory;
    if (!put_entry(out, *entry.get())) return kFtWriteControlCharacter;
    e = entry->next;
  }
  out->push_back('\0');
  return kFtWriteOk;
}

FtWriteStatus store_transfer_list_file(const char* path, GlobalHandle first,
                                       const char* pre_processing, const char* post_processing) {
  if (!path || !path[0]) return kFtWriteCannotCreate;
  std::string bytes;
  const FtWriteStatus formatted = format_transfer_list(first, pre_processing, post_processing, &bytes);
  if (formatted != kFtWriteOk) return formatted;
  // A target that may not be written stays so: it is not replaced by a rename either.
  if (exists(path) && file_access(path, 2) != 0) return kFtWriteCannotCreate;
  std::string temp;
  if (!sibling_name(path, &temp)) return kFtWriteCannotCreate;
  bool created = false;
  const bool complete = write_new_file(temp.c_str(), bytes, &created);
  if (!created) return kFtWriteCannotCreate;
  if (!complete) {
    delete_file(temp.c_str());
    return kFtWriteIncomplete;
  }
  if (!put_in_place(temp.c_str(), path)) {
    delete_file(temp.c_str());
    return kFtWriteCannotReplace;
  }
  return kFtWriteOk;
}

void set_ft_replace_step(FtReplaceStep step) { g_replace_step = step ? step : default_replace_step; }

}  // namespace zent
