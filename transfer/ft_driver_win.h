// What the Win32 transfer drivers share: the one copy of the options a start works with, the writer of command files with its test seam, and the message that refuses a transfer.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "core/platform/global_memory.h"
#include "transfer/ft_start.h"
#include "transfer/transfer_list.h"
#include "transfer/transfer_options.h"

namespace zent {

// A copy of the options block, so that a start works with one set of values however long it
// runs; false when the block cannot be locked.
bool copy_transfer_options(GlobalHandle options, TransferOptions* out);

// Writes all of `bytes` into an open file through the writer seam (set_command_file_writer);
// false when the write fails. The file stays open.
bool write_command_bytes(HANDLE file, const std::string& bytes);

// Test seam for every command file a driver writes (null: the system's WriteFile): writes
// `size` bytes and says whether it succeeded.
using CommandFileWriter = bool (*)(HANDLE file, const char* data, std::size_t size);
void set_command_file_writer(CommandFileWriter writer);

// The message that a transfer cannot be passed on: string 4200 "Transfer ", the number and
// the local file in parentheses, then the problem's string (field_problem_string_id). For a
// field of the file-transfer settings string 4800 stands before the problem, for the pre- or
// post-processing string 4600.
void show_transfer_refusal(std::size_t number, const char* local_file, FieldProblem problem, bool in_options,
                           const char* caption, const TransferContext* context);

}  // namespace zent
