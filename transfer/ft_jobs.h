// The job files, job records, command files and command lines of the job-file, job-library and program-run transfer products, and the rules for what a program's exit code means.
//
// Everything here is portable and builds text or bytes only: the Win32 side
// (transfer/ft_jobs_win.h) writes the files, loads the job library and starts the programs.
// Symbolic names in remote names and follow-up commands are expanded with
// expand_symbolic_names (transfer/ft_start.h). A transfer whose texts cannot be passed on is
// refused before anything of the run is written or started: an expansion that does not fit
// its place (a cut remote name would name another data set), a control character in any
// field (a line break would add a line to a job or command file), a '"' inside a quoted
// job-file field or a command-line value. The partner name of a job record is cut to eight
// characters as the product expects; a command-line value with a blank is quoted, a local
// file on a command line is its 8.3 form when it holds a blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "transfer/ft_entries.h"
#include "transfer/ft_start.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_records.h"

namespace zent {

// Which symbolic names an expansion replaces: remote file names are expanded plain, remote
// follow-up commands with the remote names, local follow-up commands with the local path
// names.
enum class ExpandMode { plain, remote, local_path };

// A text of a transfer with its symbolic names replaced (the remote names stand for the
// entry's expanded remote file). too_long when the result does not fit kSymbolicResultMax or
// `limit` characters (0: no own limit), control_character when it holds one.
FieldProblem expand_for_transfer(const char* text, const TransferEntry& entry, ExpandMode mode,
                                 std::size_t limit, std::string* out);

// The texts that depend on the admission mode: with the admission profile the profile (the
// entry's, else the options'); otherwise the logon password (the entry's, else the options').
const char* effective_profile(const TransferEntry& entry, const TransferOptions& options);
const char* effective_logon_password(const TransferEntry& entry, const TransferOptions& options);
// The entry's flag decides whether it identifies by admission profile.
inline bool uses_profile(const TransferEntry& entry) { return entry.use_profile != 0; }

// --- LOG-FT job files -------------------------------------------------------------------------

// The content of one job file, every line ending in CR LF, in ANSI. `qlt` selects the
// QLT/KRX4 form (-connect with the VNX command); otherwise TCP/IP (-rinet host, and -rport
// when the host is written host!port). False with `problem` set when a text cannot be passed on.
bool logft_job_text(const TransferEntry& entry, const TransferOptions& options, bool qlt,
                    std::string* out, FieldProblem* problem);

// The name of job file `number`: "~ft" + four lower-case hex digits + `extension` (".0" or the
// temporary one), in `directory` with a backslash added unless it ends in one.
std::string job_file_path(const char* directory, std::uint16_t number, const char* extension);
// The search pattern that finds job file `number` with any extension.
std::string job_file_pattern(const char* directory, std::uint16_t number);
// The extension a job file has while it is written; renamed to ".0" when complete, so the
// product never reads half a job.
constexpr const char* kJobFileTemporaryExtension = ".TMP";
constexpr const char* kJobFileExtension = ".0";
constexpr std::uint16_t kLastJobNumber = 0xFFFE;

// The first number from `first` up to kLastJobNumber for which `exists` (given the pattern of
// job_file_pattern, hidden, system and read-only files and folders counting) finds nothing;
// 0 when every number is taken.
using JobFileExists = std::function<bool(const std::string& pattern)>;
std::uint16_t find_free_job_number(const char* directory, const JobFileExists& exists,
                                   std::uint16_t first = 1);

// --- The job record of the job library --------------------------------------------------------

constexpr std::uint16_t kTorvanSend = 0x16, kTorvanReceive = 0x17;
constexpr std::uint16_t kTorvanText = 17, kTorvanBinary = 18;
constexpr std::uint16_t kTorvanOverwrite = 5, kTorvanKeep = 7;

#pragma pack(push, 1)
// One transfer as the job library takes it: 1222 bytes, little-endian, texts NUL-terminated.
struct TorvanJob {
  std::uint16_t compress;         // 1 compressed
  char partner[9];                // at most eight characters
  std::uint16_t direction;        // kTorvanSend / kTorvanReceive
  char local_file[260];
  char remote_file[55];           // expanded plain
  char remote_success[256];       // of the direction, expanded with remote names
  char remote_failure[256];
  char local_success[129];        // of the direction, expanded plain
  char local_failure[129];
  std::uint16_t file_type;        // kTorvanText / kTorvanBinary
  std::uint16_t overwrite;        // kTorvanOverwrite / kTorvanKeep
  char user_id[9];                // empty with the admission profile
  char account[9];                // empty with the admission profile
  char password_or_profile[70];   // the profile with the admission profile, else the logon password
  char file_password[20];
  char reserved[10];              // zero
  std::uint16_t version;          // 1
};
#pragma pack(pop)
static_assert(sizeof(TorvanJob) == 1222, "job record size");
static_assert(offsetof(TorvanJob, partner) == 2 && offsetof(TorvanJob, direction) == 11 &&
                  offsetof(TorvanJob, local_file) == 13 && offsetof(TorvanJob, remote_file) == 273 &&
                  offsetof(TorvanJob, remote_success) == 328 &&
                  offsetof(TorvanJob, remote_failure) == 584 &&
                  offsetof(TorvanJob, local_success) == 840 &&
                  offsetof(TorvanJob, local_failure) == 969 && offsetof(TorvanJob, file_type) == 1098 &&
                  offsetof(TorvanJob, overwrite) == 1100 && offsetof(TorvanJob, user_id) == 1102 &&
                  offsetof(TorvanJob, account) == 1111 &&
                  offsetof(TorvanJob, password_or_profile) == 1120 &&
                  offsetof(TorvanJob, file_password) == 1190 && offsetof(TorvanJob, reserved) == 1210 &&
                  offsetof(TorvanJob, version) == 1220,
              "job record offsets");
// The record's numbers are stored as the machine holds them: only little-endian machines.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the record's words are written in the machine's order");

// Fills a job record for one transfer (zeroed first). False with `problem` set when an
// expanded text does not fit its field or a text holds a control character.
bool fill_torvan_job(const TransferEntry& entry, const TransferOptions& options, TorvanJob* job,
                     FieldProblem* problem);

// --- WFT and FTOS program runs ------------------------------------------------------------------

// The program directory: the options' FtDirectory, else `environment_value` (WFTDIR or FTC97,
// may be null), with a backslash appended to a non-empty directory that lacks one.
std::string program_directory(const TransferOptions& options, const char* environment_value);
// The environment variable that names the program directory: FTC97 for FTOS, else WFTDIR.
const char* program_directory_variable(bool ftos);

// The command file of one run (CR LF after every line). False with `problem` set when a
// text cannot be passed on.
bool wft_command_file(const TransferEntry& entry, const TransferOptions& options, bool tcpip,
                      std::string* out, FieldProblem* problem);
bool ftos_command_file(const TransferEntry& entry, std::string* out, FieldProblem* problem);

// The command lines. The program (directory and name) and the command file are quoted when
// they hold a blank. `current_directory` shortens FTOS's local file to its name when it lies
// there; a local file with a blank becomes its 8.3 form through `short_path`; `window` and
// `message` are the owner window's 32-bit value and the "FTOSTerm" number.
bool wft_command_line(const std::string& program_dir, const std::string& command_file,
                      const TransferEntry& entry, const TransferOptions& options, std::string* out,
                      FieldProblem* problem);
bool ftos_command_line(const std::string& program_dir, const std::string& command_file,
                       const TransferEntry& entry, const TransferOptions& options,
                       const char* current_directory, const ShortPathSeam& short_path,
                       std::uint32_t window, std::uint32_t message, std::string* out,
                       FieldProblem* problem);

// What a program's end means for the run.
enum class RunOutcome {
  success,          // local success command, next entry
  nothing_further,  // next entry, no follow-up command
  stop,             // no follow-up command, no further entry
  error,            // local failure command (FTOS asks first), next entry
  no_report,        // ended without report (crashed or killed): no follow-up, next entry
};
// A program's exit code (WFT's, or FTD's when it ended without posting "FTOSTerm"): 0
// success, 3 nothing further, 51 or 0xFFFF stop, an exception code (0xC0000000 and up) no
// report, any other an error.
RunOutcome program_exit_outcome(std::uint32_t exit_code);
// FTOS's result of its "FTOSTerm" message: 0 success, 1 nothing further, other an error.
RunOutcome ftos_outcome(std::uint32_t result);

}  // namespace zent
