// Win32 side of the transfer-list files: reading and writing with the hourglass, and the messages of a refused file.
#pragma once

#include <windows.h>

#include <cstddef>

#include "transfer/ft_file.h"
#include "transfer/langres.h"

namespace zent {

// LOAD_TRANSFERLIST with its status: the hourglass while reading; a refused file is reported
// (string 400, the name shortened to the current directory, and 2500, or 2300, the version
// and 2400) in a box with `caption` and the help procedures of `context` (may be null).
FtReadResult load_transfer_list_reporting(const char* path, const TransferContext* context,
                                          const char* caption, char* pre_processing,
                                          char* post_processing, std::size_t buffer_size);

// STORE_TRANSFERLIST: 1 when every byte was written and the file is in place, else 0 (the old
// file as it was); the hourglass meanwhile, no message.
int store_transfer_list_with_cursor(GlobalHandle first, const char* path,
                                    const char* pre_processing, const char* post_processing);

}  // namespace zent
