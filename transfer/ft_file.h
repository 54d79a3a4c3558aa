// Transfer-list files (*.FT): writing a list with its pre- and post-processing, and reading the versions 3.2, 5.0 and 6.01 back.
//
// Layout: "FT " NUL, a 5-byte version ("6.01" NUL), the pre- and post-processing strings,
// then each entry as the byte 0xFF and its fields, and a final 0x00. Strings are
// NUL-terminated ANSI, numbers little-endian. The logon password, the file password and the
// profile are stored scrambled: that only keeps them from being read at a glance (lists
// move between users and machines), it is no encryption. The scrambling key is a control
// character and those three fields never hold one, so no scrambled byte is NUL.
//
// Saving writes a temporary file beside the target and puts it in place of the old one only
// when every byte was written; a failed save leaves the old file as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/platform/global_memory.h"
#include "transfer/transfer_records.h"

namespace zent {

constexpr char kFtSignature[4] = {'F', 'T', ' ', '\0'};
constexpr const char* kFtCurrentVersion = "6.01";

// How reading a list file ended. The program's messages: kFtBadFormat is string 400, the
// name and string 2500 (help 10408); kFtUnsupportedVersion is 400, name, 2300, the version
// and 2400 (help 10407); kFtCannotOpen has no message.
enum FtReadStatus {
  kFtReadOk,              // the entries (possibly none) were read
  kFtCannotOpen,          // missing or unreadable file
  kFtBadFormat,           // wrong signature, or a wrong byte before or between entries
  kFtUnsupportedVersion,  // a version above 6.01
  kFtOutOfMemory,         // an entry could not be allocated; nothing is returned
};

struct FtReadResult {
  FtReadStatus status = kFtCannotOpen;
  GlobalHandle first = nullptr;  // the entries read (only with kFtReadOk)
  char version[5] = "";          // the version text of the file, NUL-forced
};

// Where the bytes of a list file come from; read answers the bytes given (0 at the end).
class FtByteSource {
 public:
  virtual ~FtByteSource() = default;
  virtual std::size_t read(void* buffer, std::size_t n) = 0;
};

// Reads a whole list from `source`. The pre- and post-processing strings of versions 3.2 and
// later go into the buffers (each of `buffer_size` bytes, cut to fit; either may be null)
// and stay as far as they were read when the file is refused. An entry cut off by the end of
// the input is dropped; the entries before it are the result.
FtReadResult read_transfer_list(FtByteSource& source, char* pre_processing,
                                char* post_processing, std::size_t buffer_size);

// LOAD_TRANSFERLIST without its messages: the same from the file at `path` (through the DOS
// file layer).
FtReadResult load_transfer_list_file(const char* path, char* pre_processing,
                                     char* post_processing, std::size_t buffer_size);

// How a save ended.
enum FtWriteStatus {
  kFtWriteOk,
  kFtWriteCannotCreate,       // the temporary file beside the target could not be made
  kFtWriteIncomplete,         // a write or the close failed; the old file stands
  kFtWriteCannotReplace,      // the old file could not be replaced; it stands
  kFtWriteControlCharacter,   // a password or profile holds a control character
  kFtWriteOutOfMemory,        // an entry could not be locked
};

// The bytes of a list file for the chain: kFtWriteOk, or why there are none (a scrambled
// field holding a control character; an entry that cannot be locked).
FtWriteStatus format_transfer_list(GlobalHandle first, const char* pre_processing,
                                   const char* post_processing, std::string* out);

// STORE_TRANSFERLIST without the cursor: 1 (kFtWriteOk) only when every byte was written and
// the file is in place.
FtWriteStatus store_transfer_list_file(const char* path, GlobalHandle first,
                                       const char* pre_processing, const char* post_processing);

// True when the text can go into a scrambled field: it holds no control character
// (below 0x20). The dialogs refuse such passwords and profiles.
bool is_scramblable_text(const char* text);

// The scrambling of the three secret fields (its own inverse), applied to the characters
// before the first NUL.
void scramble_text(char* text);

// Tests: the step that puts the temporary file in place of the target (rename_file of the
// platform helpers by default); null restores the default.
using FtReplaceStep = int (*)(const char* from, const char* to);
void set_ft_replace_step(FtReplaceStep step);

}  // namespace zent
