// The transfer options: the defaults of every transfer, kept in a global block the program holds by handle, loaded from and saved to its settings file.
//
// The program treats the block as opaque and frees it with GlobalFree at its end; inside the
// library the dialogs and the transfer lists read and change it through this record. The
// passwords and the admission profile are only ever kept in memory: saving never writes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/platform/global_memory.h"
#include "transfer/transfer_records.h"

namespace zent {

// What GETFTDLLVERSION answers; the program accepts the library only with exactly this.
constexpr int kFtDllVersion = 17;

// The default transfer product, and the older name of it that loading replaces.
constexpr const char* kDefaultTransferSystem = "DURMEX (KRV)";
constexpr const char* kOldDefaultTransferSystem = "DURMEX (QUENDAL)";

// The admission value that stands for "identify by admission profile".
constexpr const char* kProfileAdmission = "VELD";

struct TransferOptions {
  char transfer_system[50];     // product name (one of the twelve); empty: none
  char product_directory[260];  // FtDirectory
  char processor_name[9];       // FtProcessorName
  char partner[kFtHostSize];    // FtPartnerName
  char user_id[kFtUserIdSize];
  char account[kFtAccountSize];
  char logon_password[kFtLogonPasswordSize];  // never saved
  char remote_file[kFtRemoteFileSize];        // FtRemoteFileName
  char file_password[kFtFilePasswordSize];    // never saved
  char local_file[kFtLocalFileSize];          // shown by the add dialog; never set here
  char remote_success_send[kFtRemoteCommandSize];
  char remote_failure_send[kFtRemoteCommandSize];
  char local_success_send[kFtLocalCommandSize];
  char local_failure_send[kFtLocalCommandSize];
  char remote_success_receive[kFtRemoteCommandSize];
  char remote_failure_receive[kFtRemoteCommandSize];
  char local_success_receive[kFtLocalCommandSize];
  char local_failure_receive[kFtLocalCommandSize];
  char profile[kFtProfileSize];  // admission profile ("VELD" mode); never saved
  std::uint16_t text;            // FtFileType: 1 text, 0 binary
  std::uint16_t send;            // FtDirection: 1 send, 0 receive
  std::uint16_t overwrite;       // FtOverwrite
  std::uint16_t compress;        // FtCompress
  std::uint16_t use_profile;     // identify by profile instead of user ID and account
  std::uint16_t show_iconic;     // FtShowIconic
  char pre_processing[kFtLocalCommandSize];   // FtPreProcessing
  char post_processing[kFtLocalCommandSize];  // FtPostProcessing
  std::uint16_t ctl3d_flag;      // the caller uses 3-D dialog controls
  void* ctl3d_library;           // module of the 3-D control library, or null
  char ft_file_directory[260];   // FtFileDirectory
  char wft_record_size[6];       // FtWFTRecSize
  char wft_record_format[2];     // FtWFTRecForm
  std::uint32_t ftos_wait_ms;    // FtFTOSWaitTime (seconds) times 1000
  char dos_command[260];         // FtCommand
  char vnx_command[kFtVnxCommandSize];  // FtVNXCommand; copied into every new transfer
  char aws_directory[260];       // FtAWSDir
};

// INIT_FILETRANSFER: a new zeroed options block with text, send, overwrite and compress 1;
// null when out of memory.
GlobalHandle init_transfer_options();

// PROCESS_LOAD_TRANSFER_OPTIONS from the settings file `path` (section `section`): every key
// with its default and rule, the older command keys as defaults of the new ones. The 3-D
// flag and library are stored as given. Nothing happens for a null handle, one that cannot
// be locked, a null section or a null or empty path (there is no WIN.INI branch). Returns
// the handle.
GlobalHandle process_load_transfer_options(GlobalHandle options, const char* section,
                                           const char* path, std::uint16_t ctl3d_flag,
                                           void* ctl3d_library);

// PROCESS_SAVE_TRANSFER_OPTIONS: writes the saved keys in their order, deletes the four
// older command keys. Nonzero when the key FileTransfer was written (0 also for an empty
// product name, a null handle or path).
int process_save_transfer_options(GlobalHandle options, const char* section, const char* path);

// The rules of the single keys, for the dialogs and the tests.

// FtTransferAdmission: "user,account", ",account" or "VELD". Each token is cut to 8
// characters; "VELD" as user token gives both empty and use_profile 1.
void parse_transfer_admission(const char* value, char* user_id, char* account,
                              std::uint16_t* use_profile);
// The value saved: "VELD" with use_profile, else user ID ',' account.
void format_transfer_admission(const TransferOptions& options, char* out, std::size_t size);

// Boolean rule: empty or null gives the default; else (at most 19 characters, upper-cased)
// "YES", "1", "TRUE" are true and anything else false.
std::uint16_t read_bool_setting(const char* value, std::uint16_t default_value);

// FtFTOSWaitTime: decimal seconds (blanks and a sign allowed) in milliseconds, saturating at
// the largest u32; negative and non-numbers give 0.
std::uint32_t parse_ftos_wait_time(const char* value);

// A command as saved: in single quotes unless it already begins with one. out holds size
// bytes (the result is cut to fit).
void quote_command_setting(const char* command, char* out, std::size_t size);

// The paths of the DOS command files ~FT.BAT and ~FT1.BAT, upper-cased, in the directory of
// `temp_file_name` (everything up to its last backslash: a temporary file name, or the
// temporary directory itself with its closing backslash). False when they do not fit.
bool make_command_file_paths(const char* temp_file_name, char* ft_bat, char* ft1_bat,
                             std::size_t size);

// RAII lock of a global block as a record (null when the handle cannot be locked).
template <typename T>
class LockedBlock {
 public:
  explicit LockedBlock(GlobalHandle handle)
      : handle_(handle), p_(handle ? static_cast<T*>(global_lock(handle)) : nullptr) {}
  ~LockedBlock() {
    if (p_) global_unlock(handle_);
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  GlobalHandle handle_;
  T* p_;
};

}  // namespace zent
