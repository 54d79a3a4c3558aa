// The records that cross between the program and ZENT-FTL.DLL: one transfer of a list and the file chain the program hands in.
//
// Both sides use this one layout (the program sets the text and send words of the entries it
// makes). Entries are moveable, zero-initialised global blocks chained by handle; handles
// and links are pointer-sized. Texts are NUL-terminated ANSI; each array's size is the
// field's width with its NUL.
#pragma once

#include <cstdint>

#include "core/platform/global_memory.h"

namespace zent {

// Widths (with the NUL) of the texts of a transfer, shared by entries and the options.
enum : unsigned {
  kFtVnxCommandSize = 256,
  kFtHostSize = 41,
  kFtUserIdSize = 9,
  kFtAccountSize = 9,
  kFtLogonPasswordSize = 20,
  kFtRemoteFileSize = 55,
  kFtFilePasswordSize = 12,
  kFtLocalFileSize = 260,
  kFtRemoteCommandSize = 251,
  kFtLocalCommandSize = 129,
  kFtProfileSize = 68,
};

// One transfer: a file sent to (send 1) or received from (send 0) the host.
struct TransferEntry {
  char vnx_command[kFtVnxCommandSize];       // network command of LOG-FT QLT/KRX4
  char host[kFtHostSize];                    // partner; LOG-FT TCP/IP: host!port
  char user_id[kFtUserIdSize];
  char account[kFtAccountSize];
  char logon_password[kFtLogonPasswordSize];  // empty: the options' default when it runs
  char remote_file[kFtRemoteFileSize];        // may hold symbolic names
  char file_password[kFtFilePasswordSize];
  char local_file[kFtLocalFileSize];          // full path
  char remote_success_send[kFtRemoteCommandSize];
  char remote_failure_send[kFtRemoteCommandSize];
  char local_success_send[kFtLocalCommandSize];
  char local_failure_send[kFtLocalCommandSize];
  char remote_success_receive[kFtRemoteCommandSize];
  char remote_failure_receive[kFtRemoteCommandSize];
  char local_success_receive[kFtLocalCommandSize];
  char local_failure_receive[kFtLocalCommandSize];
  char profile[kFtProfileSize];               // admission profile; empty: the options' default
  std::uint16_t text;         // 1 text, 0 binary
  std::uint16_t send;         // 1 PC to host, 0 host to PC
  std::uint16_t overwrite;    // overwrite an existing target
  std::uint16_t compress;     // compressed transfer
  std::uint16_t use_profile;  // identify by admission profile instead of user ID and account
  std::uint16_t selected;     // set from the list box before a "start selected" run
  GlobalHandle next;          // next entry, null at the end
};

// The chain of files the program passes to CREATE_LIST_OF_TRANSFERS (plain memory of the
// caller, not global blocks).
struct TransferFileNode {
  std::uint16_t include;  // 0: skip this node
  char name[256];         // file name relative to the directory argument
  TransferFileNode* next;  // null at the end
};

}  // namespace zent
