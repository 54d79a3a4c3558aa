// The transfer options block: its creation, the rules of every settings key, loading with the older keys as defaults, and saving.
#include "transfer/transfer_options.h"

#include <cstring>
#include <limits>
#include <string>

#include "core/platform/helpers.h"
#include "core/platform/profile.h"

namespace zent {
namespace {

// The older keys of one follow-up command, whose value is the default of both newer ones.
struct CommandKeys {
  // Read first in each load and deleted by each save, so a section holds this key only until its
  // first save.
  const char* older;
  const char* send_key;
  const char* receive_key;
  // Byte offsets into TransferOptions let one loop serve all four commands. Both fields of a row
  // must have the width given in size, since that one number bounds both copies.
  std::size_t send_offset;
  std::size_t receive_offset;
  std::size_t size;
};

// The row order is also the order in which saving deletes the older keys and writes the newer
// pairs. A row with a wrong offset or size would make loading write over neighbouring fields.
const CommandKeys kCommandKeys[] = {
    {"FtLocalSuccessProcessing", "FtLocalSuccessProcessingSend", "FtLocalSuccessProcessingReceive",
     offsetof(TransferOptions, local_success_send), offsetof(TransferOptions, local_success_receive),
     kFtLocalCommandSize},
    {"FtLocalFailureProcessing", "FtLocalFailureProcessingSend", "FtLocalFailureProcessingReceive",
     offsetof(TransferOptions, local_failure_send), offsetof(TransferOptions, local_failure_receive),
     kFtLocalCommandSize},
    {"FtRemoteSuccessProcessing", "FtRemoteSuccessProcessingSend",
     "FtRemoteSuccessProcessingReceive", offsetof(TransferOptions, remote_success_send),
     offsetof(TransferOptions, remote_success_receive), kFtRemoteCommandSize},
    {"FtRemoteFailureProcessing", "FtRemoteFailureProcessingSend",
     "FtRemoteFailureProcessingReceive", offsetof(TransferOptions, remote_failure_send),
     offsetof(TransferOptions, remote_failure_receive), kFtRemoteCommandSize},
};

// The offset must come from offsetof on TransferOptions, and the pointer is good only while the
// block stays locked.
char* field(TransferOptions* o, std::size_t offset) { return reinterpret_cast<char*>(o) + offset; }

// A key read into a field of `size` bytes. The value is read whole first: the system cuts a
// value to the buffer before it takes away its quotes, so a quoted value as long as the
// field would lose its last characters.
void read_key(const char* section, const char* key, const char* default_text, char* out,
              std::size_t size, const char* path) {
  char value[1024] = "";
  profile_get_string(section, key, default_text, value, sizeof value, path);
  // The cut to the field's width happens here, after the quotes are gone, and leaves at most size
  // - 1 characters.
  copy_bounded(out, value, size);
}

// A boolean key: at most 19 characters, the boolean rule with the default yes.
std::uint16_t read_bool_key(const char* section, const char* key, const char* path) {
  char value[20] = "";
  read_key(section, key, "", value, sizeof value, path);
  // A missing or empty key arrives as an empty string and so counts as yes.
  return read_bool_setting(value, 1);
}

// A value as written: up to its first line break, so that it cannot add lines of its own.
int write_key(const char* section, const char* key, const char* value, const char* path) {
  // A null value is passed on as null, which deletes the key; an empty string would leave the key
  // in place with no value.
  if (!value) return profile_put_string(section, key, nullptr, path);
  std::string line(value, std::strcspn(value, "\r\n"));
  return profile_put_string(section, key, line.c_str(), path);
}

// The line break is cut before quoting. If that were left to write_key, the cut would also take
// the closing quote.
int write_quoted_key(const char* section, const char* key, const char* command, const char* path) {
  const char* c = command ? command : "";
  const std::string line(c, std::strcspn(c, "\r\n"));
  // The longest command field holds 255 characters; with two quotes and the NUL that makes 258, so
  // 259 bytes keep the closing quote.
  char quoted[kFtVnxCommandSize + 3] = "";
  quote_command_setting(line.c_str(), quoted, sizeof quoted);
  return write_key(section, key, quoted, path);
}

// An empty section name passes; only a null one is refused.
bool usable_path(const char* section, const char* path) { return section && path && path[0]; }

}  // namespace

GlobalHandle init_transfer_options() {
  GlobalHandle handle = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, sizeof(TransferOptions));
  if (!handle) return nullptr;
  LockedBlock<TransferOptions> o(handle);
  // If the lock fails, the handle is still returned, with every field zero. Otherwise the lock
  // ends on return, and the caller gets an unlocked block.
  if (o) {
    o->text = 1;
    o->send = 1;
    o->overwrite = 1;
    o->compress = 1;
    o->use_profile = 0;
  }
  return handle;
}

// Each key read here overwrites its field even when the key is absent, because the default is then
// stored. The passwords, local_file and profile have no key and keep what they held.
GlobalHandle process_load_transfer_options(GlobalHandle options, const char* section,
                                           const char* path, std::uint16_t ctl3d_flag,
                                           void* ctl3d_library) {
  if (!usable_path(section, path)) return options;
  LockedBlock<TransferOptions> o(options);
  if (!o) return options;

  read_key(section, "FileTransfer", kDefaultTransferSystem, o->transfer_system,
           sizeof o->transfer_system, path);
  // The match is exact and case-sensitive. The new name goes into the block only; the settings
  // file changes at the next save.
  if (std::strcmp(o->transfer_system, kOldDefaultTransferSystem) == 0)
    copy_bounded(o->transfer_system, kDefaultTransferSystem, sizeof o->transfer_system);

  // One scratch buffer serves every key that needs parsing, so each value must be used before the
  // next read.
  char value[512] = "";
  read_key(section, "FtFTOSWaitTime", "5", value, sizeof value, path);
  // With the key missing, "5" becomes 5000 milliseconds.
  o->ftos_wait_ms = parse_ftos_wait_time(value);
  read_key(section, "FtDirectory", "", o->product_directory, sizeof o->product_directory, path);
  read_key(section, "FtProcessorName", "PCSYSTEM", o->processor_name, sizeof o->processor_name,
           path);
  read_key(section, "FtPartnerName", "", o->partner, sizeof o->partner, path);
  read_key(section, "FtRemoteFileName", "", o->remote_file, sizeof o->remote_file, path);
  read_key(section, "FtTransferAdmission", "", value, sizeof value, path);
  parse_transfer_admission(value, o->user_id, o->account, &o->use_profile);

  for (const CommandKeys& keys : kCommandKeys) {
    // Sized for the wider of the two command widths, so keys.size fits for every row.
    char older[kFtRemoteCommandSize] = "";
    read_key(section, keys.older, "", older, keys.size, path);
    // With the older key "A", no send key and a receive key "B", the send field becomes "A" and
    // the receive field "B".
    read_key(section, keys.send_key, older, field(o.get(), keys.send_offset), keys.size, path);
    read_key(section, keys.receive_key, older, field(o.get(), keys.receive_offset), keys.size,
             path);
  }

  read_key(section, "FtFileType", "text", value, sizeof value, path);
  // Only the exact lower-case word selects binary; "Binary" or an unknown word gives text. The
  // direction below follows the same pattern, with send as the fallback.
  o->text = std::strcmp(value, "binary") == 0 ? 0 : 1;
  read_key(section, "FtDirection", "send", value, sizeof value, path);
  o->send = std::strcmp(value, "receive") == 0 ? 0 : 1;
  o->overwrite = read_bool_key(section, "FtOverwrite", path);
  o->compress = read_bool_key(section, "FtCompress", path);
  read_key(section, "FtPreProcessing", "", o->pre_processing, sizeof o->pre_processing, path);
  read_key(section, "FtPostProcessing", "", o->post_processing, sizeof o->post_processing, path);
  // A missing key gives 1 here, whereas a newly created block holds 0 until it is loaded.
  o->show_iconic = read_bool_key(section, "FtShowIconic", path);
  read_key(section, "FtFileDirectory", "", o->ft_file_directory, sizeof o->ft_file_directory, path);
  read_key(section, "FtWFTRecSize", "", o->wft_record_size, sizeof o->wft_record_size, path);
  // The field has two bytes, so a single character is kept.
  read_key(section, "FtWFTRecForm", "", o->wft_record_format, sizeof o->wft_record_format, path);
  read_key(section, "FtCommand", "", o->dos_command, sizeof o->dos_command, path);
  read_key(section, "FtVNXCommand", "", o->vnx_command, sizeof o->vnx_command, path);
  read_key(section, "FtAWSDir", "", o->aws_directory, sizeof o->aws_directory, path);

  o->ctl3d_flag = ctl3d_flag;
  o->ctl3d_library = ctl3d_library;
  return options;
}

// The result reflects the FileTransfer write alone; the outcome of the later writes is not
// reported. FtDirectory, FtFTOSWaitTime, FtShowIconic, FtWFTRecSize, FtWFTRecForm and FtCommand
// are loaded but not written, so their entries in the file stay as they are.
int process_save_transfer_options(GlobalHandle options, const char* section, const char* path) {
  if (!usable_path(section, path)) return 0;
  LockedBlock<TransferOptions> o(options);
  if (!o) return 0;

  int result = 0;
  // An empty product name leaves any existing FileTransfer entry alone, and the other keys are
  // still written.
  if (o->transfer_system[0]) {
    const std::string quoted = std::string("'") + o->transfer_system + "'";
    result = write_key(section, "FileTransfer", quoted.c_str(), path);
  }
  write_key(section, "FtProcessorName", o->processor_name, path);
  write_key(section, "FtPartnerName", o->partner, path);
  write_key(section, "FtRemoteFileName", o->remote_file, path);
  // Eight characters, a comma, eight more and the NUL need 18 bytes; the buffer has 19.
  char admission[kFtUserIdSize + kFtAccountSize + 1] = "";
  format_transfer_admission(*o.get(), admission, sizeof admission);
  write_key(section, "FtTransferAdmission", admission, path);
  // The block already holds these values in its send and receive fields. An older key left behind
  // would become the default again whenever a newer key is missing.
  for (const CommandKeys& keys : kCommandKeys) write_key(section, keys.older, nullptr, path);
  for (const CommandKeys& keys : kCommandKeys) {
    write_quoted_key(section, keys.send_key, field(o.get(), keys.send_offset), path);
    write_quoted_key(section, keys.receive_key, field(o.get(), keys.receive_offset), path);
  }
  write_key(section, "FtFileType", o->text ? "text" : "binary", path);
  write_key(section, "FtDirection", o->send ? "send" : "receive", path);
  write_key(section, "FtOverwrite", o->overwrite ? "yes" : "no", path);
  write_key(section, "FtCompress", o->compress ? "yes" : "no", path);
  write_quoted_key(section, "FtPreProcessing", o->pre_processing, path);
  write_quoted_key(section, "FtPostProcessing", o->post_processing, path);
  write_key(section, "FtFileDirectory", o->ft_file_directory, path);
  write_quoted_key(section, "FtVNXCommand", o->vnx_command, path);
  write_key(section, "FtAWSDir", o->aws_directory, path);
  return result;
}

void parse_transfer_admission(const char* value, char* user_id, char* account,
                              std::uint16_t* use_profile) {
  const std::string v = value ? value : "";
  std::string user_token;
  std::string account_token;
  bool has_user = !v.empty() && v[0] != ',';
  if (!has_user) {
    // For ",ACCT,x" the token starts at 1 and the next comma is at 5, giving "ACCT". Without a
    // second comma the length is huge and substr stops at the end of the text.
    const std::size_t start = v.empty() ? 0 : 1;
    account_token = v.substr(start, v.find(',', start) - start);
  } else {
    const std::size_t comma = v.find(',');
    user_token = v.substr(0, comma);
    if (comma != std::string::npos)
      account_token = v.substr(comma + 1, v.find(',', comma + 1) - comma - 1);
  }
  // The whole user token must match, in this case, before any cut to the field width. "VELD,ACCT"
  // therefore selects the profile and drops the account, while "VELDX" is an ordinary user ID. A
  // value that starts with a comma cannot match.
  const bool profile = (has_user ? user_token : v) == kProfileAdmission;
  if (profile) {
    user_token.clear();
    account_token.clear();
  }
  // Each output pointer may be null, and that result is then skipped.
  if (user_id) copy_bounded(user_id, user_token.c_str(), kFtUserIdSize);
  if (account) copy_bounded(account, account_token.c_str(), kFtAccountSize);
  if (use_profile) *use_profile = profile ? 1 : 0;
}

void format_transfer_admission(const TransferOptions& options, char* out, std::size_t size) {
  if (!out || !size) return;
  // The flag wins over any user ID and account still in the block; those are not written.
  if (options.use_profile) {
    copy_bounded(out, kProfileAdmission, size);
    return;
  }
  // The length is bounded by the array, so a field without a NUL is not read past its end. Two
  // empty fields give ",", which parses back to two empty tokens.
  std::string text(options.user_id, strnlen(options.user_id, sizeof options.user_id));
  text += ',';
  text.append(options.account, strnlen(options.account, sizeof options.account));
  copy_bounded(out, text.c_str(), size);
}

std::uint16_t read_bool_setting(const char* value, std::uint16_t default_value) {
  if (!value || !value[0]) return default_value;
  // Cutting at 19 characters cannot turn a longer word into a match, as the longest accepted word
  // has four. Blanks are not skipped, so " yes" is false.
  std::string word(value, strnlen(value, 19));
  for (char& c : word) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return word == "YES" || word == "1" || word == "TRUE" ? 1 : 0;
}

std::uint32_t parse_ftos_wait_time(const char* value) {
  if (!value) return 0;
  const char* p = value;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t ms = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Scaling each digit by 1000 builds milliseconds directly: "12" gives 1000, then 10000 + 2000
    // = 12000. The first character that is not a digit ends the number, so "1.5" gives 1000.
    ms = ms * 10 + static_cast<unsigned>(*p - '0') * 1000;
    // Holding the sum at kMax + 1 also keeps the next multiplication by ten well inside 64 bits.
    // 4294967 seconds still fit as 4294967000; 4294968 saturate.
    if (ms > kMax) ms = kMax + 1;  // stays above the limit however many digits follow
  }
  if (negative) return 0;
  return ms > kMax ? static_cast<std::uint32_t>(kMax) : static_cast<std::uint32_t>(ms);
}

void quote_command_setting(const char* command, char* out, std::size_t size) {
  if (!out || !size) return;
  const char* c = command ? command : "";
  // Only the first character is tested, so such a command is copied unchanged and gets no second
  // pair of quotes.
  if (c[0] == '\'') {
    copy_bounded(out, c, size);
    return;
  }
  const std::string quoted = std::string("'") + c + "'";
  copy_bounded(out, quoted.c_str(), size);
}

bool make_command_file_paths(const char* temp_file_name, char* ft_bat, char* ft1_bat,
                             std::size_t size) {
  if (!temp_file_name || !ft_bat || !ft1_bat) return false;
  const char* slash = std::strrchr(temp_file_name, '\\');
  // "C:\Temp\x.tmp" has its last backslash at index 7, so eight characters are kept and become
  // "C:\TEMP\". Without a backslash the directory is empty and the results are bare file names.
  std::string directory(temp_file_name, slash ? static_cast<std::size_t>(slash - temp_file_name + 1) : 0);
  for (char& c : directory) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const std::string first = directory + "~FT.BAT";
  const std::string second = directory + "~FT1.BAT";
  // The second path is one character longer than the first, so this test covers both, and >=
  // reserves the NUL. On failure neither output is touched.
  if (second.size() >= size) return false;
  copy_bounded(ft_bat, first.c_str(), size);
  copy_bounded(ft1_bat, second.c_str(), size);
  return true;
}

}  // namespace zent
