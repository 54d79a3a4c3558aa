// The drivers of the job-file, job-library and program-run transfer products: write the job files, hand job records to the job library, run WFT and FTD per transfer.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/platform/global_memory.h"
#include "transfer/ft_jobs.h"
#include "transfer/product_table.h"
#include "transfer/transfer_list.h"

namespace zent {

// The job library's entry point "FiletransferJobToTorvanWin": one job record per call (its
// result is not used).
using TorvanJobProc = void(__stdcall*)(const TorvanJob* job);
constexpr const char* kTorvanSection = "TORVAN-WIN 481x";
constexpr const char* kTorvanKey = "Zentavir";
constexpr const char* kTorvanDefaultLibrary = "ZENTCS.DLL";

// LOG-FT: one job file per transfer that is run, in the options' AWS directory, each created
// exclusively under a free number with a temporary extension and renamed to ".0" when whole.
// 0 when every job file was written, 1 after an error (shown to the user). Every transfer is
// checked first: one that cannot be written refuses the run before any job file exists.
std::uint16_t write_logft_job_files(GlobalHandle first, GlobalHandle options, const char* caption,
                                    TransferDialogContext* context, std::uint16_t all, bool qlt);
// The same with the copy of the options the start took.
std::uint16_t write_logft_job_files(GlobalHandle first, const TransferOptions& options, const char* caption,
                                    TransferDialogContext* context, std::uint16_t all, bool qlt);

// TORVAN-WIN: the job library named in WIN.INI gets one job record per transfer. 1 done, 0 when
// the library or its function is missing (strings 2800/2900 shown) or a transfer is refused
// (then no record is handed over).
std::uint16_t send_torvan_jobs(GlobalHandle first, GlobalHandle options, const char* caption,
                               TransferDialogContext* context, std::uint16_t all);
std::uint16_t send_torvan_jobs(GlobalHandle first, const TransferOptions& options, const char* caption,
                               TransferDialogContext* context, std::uint16_t all);

// WFT QLT, WFT TCP/IP and FTOS: one program run per transfer, waited for, with the follow-up
// commands run here. The owner is disabled meanwhile. 1 when the list was worked through (also
// after failed transfers or a stop), 0 when a program could not be started or a transfer was
// refused before the first run. A WM_QUIT during any wait stops the run and is posted again.
std::uint16_t run_wft_transfers(HWND owner, GlobalHandle first, GlobalHandle options,
                                const char* caption, TransferDialogContext* context,
                                std::uint16_t all, const char* pre_processing,
                                const char* post_processing);
// The same with the copy of the options the start took and the product the dispatch found
// (wft_qlt, wft_tcp or ftos).
std::uint16_t run_wft_transfers(HWND owner, GlobalHandle first, const TransferOptions& options,
                                TransferProduct product, const char* caption, TransferDialogContext* context,
                                std::uint16_t all, const char* pre_processing, const char* post_processing);

// Starts a command (shown normally) and returns when it has ended: 32 and up after a start,
// the start failure (below 32) when it could not be started.
std::uint16_t run_and_wait(const char* command);

// 1 and the value in `buffer` when the environment holds `name` and its value is shorter than
// `size`; 0 otherwise.
std::uint16_t get_environment_value(const char* name, char* buffer, std::uint16_t size);

}  // namespace zent

// The notification callback the library exports; it never handles a notification.
extern "C" std::uint16_t __stdcall FTNOTIFYHANDLER(std::uint16_t id, std::uint32_t data);
