// The drivers of the job-file, job-library and program-run transfer products: write the job files, hand job records to the job library, run WFT and FTD per transfer.
#include "transfer/ft_jobs_win.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/path_helpers.h"
#include "transfer/ft_driver_win.h"
#include "transfer/ft_entries.h"
#include "transfer/ft_process_win.h"
#include "transfer/langres_win.h"
#include "transfer/product_table.h"

namespace zent {
namespace {

// Help contexts of the messages of these drivers.
enum : std::uint16_t {
  kHelpJobFileNotCreated = 10418,
  kHelpNoAwsDirectory = 10419,
  kHelpJobFilesCreated = 10420,
  kHelpLibraryMissing = 10405,
  kHelpWftFailed = 10413,
  kHelpFtdFailed = 10415,
  kHelpFtosErrorLast = 10416,
  kHelpFtosErrorContinue = 10417,
};

// Checks every transfer with `check` (false and the problem when one cannot be passed on)
// before anything of the run happens; the first refused one is shown.
template <typename Check>
bool every_transfer_passes(const std::vector<ChainRun>& runs, Check check, const char* caption,
                           const TransferContext* context) {
  for (const ChainRun& run : runs) {
    FieldProblem problem = FieldProblem::none;
    if (!check(*run.entry, &problem)) {
      show_transfer_refusal(run.number, run.entry->local_file, problem, false, caption, context);
      return false;
    }
  }
  return true;
}

bool job_file_exists(const std::string& pattern) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

bool already_exists(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// Writes `text` through the drivers' one writer and closes the file; false when either fails.
bool write_whole_file(HANDLE h, const std::string& text) {
  const bool ok = write_command_bytes(h, text);
  return CloseHandle(h) && ok;
}

// One job file under the first free number from *next on: written under the temporary
// extension (created exclusively, so two runs never share a number) and renamed to ".0" when
// whole. *path is the job file's name for a message.
bool write_job_file(const char* directory, std::uint16_t* next, const std::string& text,
                    std::string* path) {
  for (;;) {
    const std::uint16_t n = *next ? find_free_job_number(directory, job_file_exists, *next) : 0;
    if (n == 0) {
      *path = job_file_path(directory, kLastJobNumber, kJobFileExtension);
      return false;
    }
    *next = n == kLastJobNumber ? 0 : static_cast<std::uint16_t>(n + 1);
    const std::string temporary = job_file_path(directory, n, kJobFileTemporaryExtension);
    *path = job_file_path(directory, n, kJobFileExtension);
    HANDLE h = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      if (already_exists(GetLastError())) continue;  // taken meanwhile by another run
      return false;
    }
    if (!write_whole_file(h, text)) {
      DeleteFileA(temporary.c_str());
      return false;
    }
    if (!MoveFileA(temporary.c_str(), path->c_str())) {
      const DWORD error = GetLastError();
      DeleteFileA(temporary.c_str());
      if (already_exists(error)) continue;
      return false;
    }
    return true;
  }
}

// The WinExec-like result of a failed start (below 32).
std::uint16_t start_failure() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND: return 2;
    case ERROR_PATH_NOT_FOUND: return 3;
    case ERROR_BAD_EXE_FORMAT: return 11;
    default: return 0;
  }
}

// run_and_wait, telling whether a WM_QUIT ended the wait.
std::uint16_t run_and_wait_noting_quit(const char* command, bool* quit) {
  HANDLE process = start_process(command, SW_SHOWNORMAL, false);
  if (!process) return start_failure();
  const DWORD r = wait_process_pumping(process, INFINITE, nullptr);
  CloseHandle(process);
  if (r == kWaitQuit) *quit = true;
  return 33;
}

// What the check before a program run built of one transfer, kept for its run.
struct PreparedRun {
  std::string command_file;
  std::string local_success, local_failure;  // expanded
};

// What one program product needs to run a transfer.
class ProgramRun {
 public:
  ProgramRun(HWND owner, const TransferOptions& options, TransferProduct product)
      : owner_(owner), options_(options), ftos_(product == TransferProduct::ftos),
        tcpip_(product == TransferProduct::wft_tcp) {
    char value[MAX_PATH];
    directory_ = program_directory(
        options, get_environment_value(program_directory_variable(ftos_), value, sizeof value) ? value : nullptr);
    get_current_directory(current_, sizeof current_);
  }
  // The short-path seam refers to this object.
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  bool ftos() const { return ftos_; }
  unsigned failure_id() const { return ftos_ ? 3650 : 3600; }
  std::uint16_t failure_help() const { return ftos_ ? kHelpFtdFailed : kHelpWftFailed; }

  bool command_file(const TransferEntry& e, std::string* out, FieldProblem* problem) const {
    return ftos_ ? ftos_command_file(e, out, problem)
                 : wft_command_file(e, options_, tcpip_, out, problem);
  }
  bool command_line(const TransferEntry& e, const std::string& file, UINT message, std::string* out,
                    FieldProblem* problem) const {
    if (!ftos_) return wft_command_line(directory_, file, e, options_, out, problem);
    return ftos_command_line(directory_, file, e, options_, current_, short_path_,
                             static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(owner_)),
                             message, out, problem);
  }
  // Everything of a transfer that is built from its texts, checked before the first run and
  // kept for it in *prepared: the command file and both local commands. The command line is
  // only checked (the command file's path is not known yet; a long one of the same form
  // stands in) and built again for the run.
  bool passes(const TransferEntry& e, PreparedRun* prepared, FieldProblem* problem) const {
    if (!command_file(e, &prepared->command_file, problem)) return false;
    std::string line;
    if (!command_line(e, "C:\\TEMP\\WFT0000.TMP", 0xFFFF, &line, problem)) return false;
    for (bool success : {true, false}) {
      std::string& command = success ? prepared->local_success : prepared->local_failure;
      *problem = expand_for_transfer(local_command(e, success), e, ExpandMode::local_path, 0, &command);
      if (*problem != FieldProblem::none) return false;
    }
    return true;
  }

 private:
  HWND owner_;
  const TransferOptions& options_;
  bool ftos_, tcpip_;
  std::string directory_;
  char current_[MAX_PATH] = "";
  // The check and the run name the same local files: each 8.3 form is asked of the disk once.
  mutable std::map<std::string, std::pair<bool, std::string>> short_forms_;
  const ShortPathSeam short_path_ = [this](const std::string& long_path, std::string* out) {
    auto found = short_forms_.find(long_path);
    if (found == short_forms_.end()) {
      std::string form;
      const bool ok = local_short_path(long_path, &form);
      found = short_forms_.emplace(long_path, std::make_pair(ok, form)).first;
    }
    *out = found->second.second;
    return found->second.first;
  };
};

// A command file for one run in the temporary folder; false (after its messages) when it
// cannot be made.
bool make_command_file(const ProgramRun& run, const std::string& text, std::string* path,
                       const char* caption, const TransferContext* context) {
  char folder[MAX_PATH] = "";
  char file[MAX_PATH] = "";
  const DWORD n = GetTempPathA(sizeof folder, folder);
  bool ok = n > 0 && n < sizeof folder && GetTempFileNameA(folder, "WFT", 0, file) != 0;
  HANDLE h = ok ? CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                : INVALID_HANDLE_VALUE;
  if (h == INVALID_HANDLE_VALUE) {
    transfer_message_box(300, file[0] ? file : folder, 0, 0, caption, 10400, context);
    ok = false;
  } else {
    ok = write_whole_file(h, text);
  }
  if (!ok) {
    if (file[0]) DeleteFileA(file);
    transfer_message_box(run.failure_id(), nullptr, 0, 0, caption, run.failure_help(), context);
    return false;
  }
  *path = file;
  return true;
}

// Runs a transfer's local success or failure command as the check expanded it.
void run_local_command(const PreparedRun& prepared, bool success, bool* quit) {
  const std::string& command = success ? prepared.local_success : prepared.local_failure;
  if (!command.empty()) run_and_wait_noting_quit(command.c_str(), quit);
}

// FTOS's error box; false when the user chose not to go on.
bool ftos_error_goes_on(DWORD code, bool later_entry, const char* caption, const TransferContext* context) {
  const std::string number = std::to_string(code);
  if (!later_entry) {
    transfer_message_box(3660, number.c_str(), 0, 0, caption, kHelpFtosErrorLast, context);
    return true;
  }
  return transfer_message_box(3660, number.c_str(), 3670, MB_YESNO | MB_ICONQUESTION, caption,
                              kHelpFtosErrorContinue, context) != IDNO;
}

}  // namespace

std::uint16_t write_logft_job_files(GlobalHandle first, const TransferOptions& options, const char* caption,
                                    TransferDialogContext* context, std::uint16_t all, bool qlt) {
  if (!options.aws_directory[0]) {
    transfer_message_box(4000, nullptr, 0, 0, caption, kHelpNoAwsDirectory, context);
    return 1;
  }
  const LockedChain chain(first);
  const std::vector<ChainRun> runs = chain.runs(all);
  // The texts the check builds are the ones written.
  std::vector<std::string> texts;
  texts.reserve(runs.size());
  auto check = [&](const TransferEntry& e, FieldProblem* p) {
    texts.emplace_back();
    return logft_job_text(e, options, qlt, &texts.back(), p);
  };
  if (!every_transfer_passes(runs, check, caption, context)) return 1;
  std::uint16_t next = 1;
  for (const std::string& text : texts) {
    std::string path;
    if (!write_job_file(options.aws_directory, &next, text, &path)) {
      transfer_message_box(400, path.c_str(), 1500, 0, caption, kHelpJobFileNotCreated, context);
      return 1;
    }
  }
  transfer_message_box(4100, nullptr, 0, MB_ICONINFORMATION, caption, kHelpJobFilesCreated, context);
  return 0;
}

std::uint16_t write_logft_job_files(GlobalHandle first, GlobalHandle options_handle, const char* caption,
                                    TransferDialogContext* context, std::uint16_t all, bool qlt) {
  TransferOptions options{};
  if (!copy_transfer_options(options_handle, &options)) return 1;
  return write_logft_job_files(first, options, caption, context, all, qlt);
}

std::uint16_t send_torvan_jobs(GlobalHandle first, const TransferOptions& options, const char* caption,
                               TransferDialogContext* context, std::uint16_t all) {
  char name[260] = "";
  GetProfileStringA(kTorvanSection, kTorvanKey, kTorvanDefaultLibrary, name, sizeof name);
  HMODULE library = nullptr;
  if (name[0]) {
    // A missing library is our message, not the system's box.
    const unsigned previous = suppress_critical_error_boxes();
    library = LoadLibraryA(name);
    restore_critical_error_boxes(previous);
  }
  if (!library) {
    transfer_message_box(2800, name, 2900, 0, caption, kHelpLibraryMissing, context);
    return 0;
  }
  auto send = reinterpret_cast<TorvanJobProc>(
      reinterpret_cast<void*>(GetProcAddress(library, "FiletransferJobToTorvanWin")));
  if (!send) {
    FreeLibrary(library);
    transfer_message_box(2800, kTorvanDefaultLibrary, 2900, 0, caption, kHelpLibraryMissing, context);
    return 0;
  }
  std::vector<TorvanJob> jobs;
  {
    const LockedChain chain(first);
    const std::vector<ChainRun> runs = chain.runs(all);
    // The records the check fills are the ones handed over.
    jobs.reserve(runs.size());
    auto check = [&](const TransferEntry& e, FieldProblem* p) {
      jobs.emplace_back();
      return fill_torvan_job(e, options, &jobs.back(), p);
    };
    if (!every_transfer_passes(runs, check, caption, context)) {
      FreeLibrary(library);
      return 0;
    }
  }
  for (const TorvanJob& job : jobs) send(&job);
  FreeLibrary(library);
  return 1;
}

std::uint16_t send_torvan_jobs(GlobalHandle first, GlobalHandle options_handle, const char* caption,
                               TransferDialogContext* context, std::uint16_t all) {
  TransferOptions options{};
  if (!copy_transfer_options(options_handle, &options)) return 0;
  return send_torvan_jobs(first, options, caption, context, all);
}

std::uint16_t run_wft_transfers(HWND owner, GlobalHandle first, const TransferOptions& options,
                                TransferProduct product, const char* caption, TransferDialogContext* context,
                                std::uint16_t all, const char* pre_processing, const char* post_processing) {
  const ProgramRun run(owner, options, product);
  // The chain stays locked for the run: the entries are read in place.
  const LockedChain chain(first);
  const std::vector<ChainRun> runs = chain.runs(all);
  std::vector<PreparedRun> prepared(runs.size());
  std::size_t checked = 0;
  auto check = [&](const TransferEntry& e, FieldProblem* p) { return run.passes(e, &prepared[checked++], p); };
  if (!every_transfer_passes(runs, check, caption, context)) return 0;

  EnableWindow(owner, FALSE);
  bool quit = false;
  if (pre_processing && *pre_processing) run_and_wait_noting_quit(pre_processing, &quit);
  const UINT term_message = run.ftos() ? RegisterWindowMessageA("FTOSTerm") : 0;
  bool ended_before = false;
  DWORD last_end = 0;
  for (std::size_t i = 0; i < runs.size() && !quit; ++i) {
    const TransferEntry& e = *runs[i].entry;
    if (run.ftos() && ended_before) {
      // The pause between two FTD runs is measured from the end of the previous one.
      const DWORD elapsed = GetTickCount() - last_end;
      if (elapsed < options.ftos_wait_ms &&
          wait_process_pumping(nullptr, options.ftos_wait_ms - elapsed, nullptr) == kWaitQuit) {
        quit = true;
        break;
      }
    }
    std::string file, line;
    if (!make_command_file(run, prepared[i].command_file, &file, caption, context)) continue;
    run.command_line(e, file, term_message, &line, nullptr);
    HANDLE process = start_process(line.c_str(), options.show_iconic ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL, false);
    if (!process) {
      DeleteFileA(file.c_str());
      EnableWindow(owner, TRUE);
      transfer_message_box(run.failure_id(), nullptr, 0, 0, caption, run.failure_help(), context);
      return 0;
    }
    DWORD code = 0;
    MSG report = {};
    const DWORD end = wait_process_pumping(process, INFINITE, &code, term_message, &report);
    CloseHandle(process);
    DeleteFileA(file.c_str());
    if (end == kWaitQuit || end == kWaitFailed) {
      // A broken wait tells nothing of the program's end: like a quit, it ends the run
      // without the post-processing, which would otherwise start beside a running transfer.
      quit = true;
      break;
    }
    last_end = GetTickCount();
    ended_before = true;
    if (end == kWaitMessage) code = static_cast<DWORD>(report.wParam);
    const RunOutcome outcome = end == kWaitMessage ? ftos_outcome(code) : program_exit_outcome(code);
    bool stop = outcome == RunOutcome::stop;
    if (outcome == RunOutcome::success) run_local_command(prepared[i], true, &quit);
    if (outcome == RunOutcome::error) {
      if (run.ftos()) stop = !ftos_error_goes_on(code, i + 1 < runs.size(), caption, context);
      run_local_command(prepared[i], false, &quit);
    }
    if (stop) break;
  }
  if (!quit && post_processing && *post_processing) {
    if (HANDLE post = start_process(post_processing, SW_SHOWNORMAL, false)) CloseHandle(post);
  }
  EnableWindow(owner, TRUE);
  SetActiveWindow(owner);
  return 1;
}

std::uint16_t run_wft_transfers(HWND owner, GlobalHandle first, GlobalHandle options_handle,
                                const char* caption, TransferDialogContext* context,
                                std::uint16_t all, const char* pre_processing,
                                const char* post_processing) {
  TransferOptions options{};
  if (!copy_transfer_options(options_handle, &options)) return 0;
  return run_wft_transfers(owner, first, options, product_from_name(options.transfer_system), caption, context, all,
                           pre_processing, post_processing);
}

std::uint16_t run_and_wait(const char* command) {
  bool quit = false;
  return run_and_wait_noting_quit(command, &quit);
}

std::uint16_t get_environment_value(const char* name, char* buffer, std::uint16_t size) {
  if (!name || !buffer || size == 0) return 0;
  SetLastError(ERROR_SUCCESS);
  const DWORD n = GetEnvironmentVariableA(name, buffer, size);
  if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
    buffer[0] = '\0';
    return 0;
  }
  if (n >= size) {
    buffer[0] = '\0';
    return 0;
  }
  return 1;
}

}  // namespace zent

extern "C" std::uint16_t __stdcall FTNOTIFYHANDLER(std::uint16_t, std::uint32_t) { return 0; }
