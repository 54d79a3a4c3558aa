// The Win32 driver of START_FILE_TRANSFER: hands each product to its driver and runs the DOS products through ~FT.BAT (and ~FT1.BAT) in the command interpreter.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "core/platform/global_memory.h"
#include "transfer/ft_driver_win.h"
#include "transfer/transfer_list.h"

namespace zent {

// What START_FILE_TRANSFER runs (installed at the library's start-up): LOG-FT to the job
// files, TORVAN-WIN to the job library, WFT and FTOS to one program run per transfer, the DOS
// products to start_dos_transfer; without a product string 3700 and 0.
std::uint16_t run_file_transfer(void* owner, GlobalHandle first, GlobalHandle options, const char* caption,
                                TransferDialogContext* context, std::uint16_t all, const char* pre_processing,
                                const char* post_processing);

// Installs run_file_transfer as the driver of START_FILE_TRANSFER.
void install_file_transfer_driver();

// The DOS products (0 for any other): builds the command files (a refused field: a message naming the
// transfer, nothing written), writes ~FT.BAT (and ~FT1.BAT for the LAN products) into the
// temporary directory and starts the interpreter (COMSPEC, else cmd.exe) with /C and the
// quoted command file in a new console, not waited for. Every failure after ~FT.BAT was
// created deletes both command files and shows its message (a failed write: strings 400, the
// path, 1500). 1 when the interpreter was started, 0 otherwise.
std::uint16_t start_dos_transfer(HWND owner, GlobalHandle first, GlobalHandle options, const char* caption,
                                 TransferDialogContext* context, std::uint16_t all, const char* pre_processing,
                                 const char* post_processing);

// Test seam (null: the system's): starts the interpreter's command line and returns its
// process handle or null. The command files' writer seam is set_command_file_writer
// (transfer/ft_driver_win.h).
using InterpreterStarter = HANDLE (*)(const char* command_line);
void set_interpreter_starter(InterpreterStarter starter);

}  // namespace zent
