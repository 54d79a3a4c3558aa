// The Win32 driver of START_FILE_TRANSFER: the dispatch to the job, job-library and program drivers, and the DOS path through the command files and the command interpreter.
#include "transfer/ft_start_win.h"

#include <string>
#include <vector>

#include "transfer/ft_driver_win.h"
#include "transfer/ft_entries.h"
#include "transfer/ft_jobs_win.h"
#include "transfer/ft_process_win.h"
#include "transfer/ft_start.h"
#include "transfer/langres_win.h"
#include "transfer/transfer_dialog.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_options_win.h"

namespace zent {
namespace {

// Help contexts of the start's own messages (the others are the dialogs').
constexpr std::uint16_t kHelpCannotLoad = 10402;
constexpr std::uint16_t kHelpNoSystem = 10414;

InterpreterStarter g_starter = nullptr;

std::string library_string(unsigned id) {
  char text[kTransferMessageMax + 1] = "";
  load_localized_string(transfer_library_instance(), id, text, sizeof text);
  return text;
}

// The folder part of a path with its closing backslash.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

DosBatchEnvironment dos_environment() {
  DosBatchEnvironment env;
  env.ft_bat = ft_bat_path();
  env.ft1_bat = ft1_bat_path();
  char module[MAX_PATH] = "";
  const DWORD n = GetModuleFileNameA(transfer_library_instance(), module, sizeof module);
  const std::string ask = library_string(3300);
  env.library_ask = folder_of(std::string(module, n < sizeof module ? n : 0)) + ask;
  env.temp_ask = folder_of(env.ft_bat) + ask;
  env.ask_question = library_string(3400);
  env.answer_no = library_string(3500);
  env.short_path = local_short_path;
  return env;
}

// The command interpreter: COMSPEC when set, else cmd.exe by the search path; empty when
// neither is there.
std::string find_interpreter(std::string* name) {
  char buffer[MAX_PATH] = "";
  const DWORD n = GetEnvironmentVariableA("COMSPEC", buffer, sizeof buffer);
  if (n > 0 && n < sizeof buffer) {
    *name = buffer;
    return GetFileAttributesA(buffer) != INVALID_FILE_ATTRIBUTES ? std::string(buffer) : std::string();
  }
  *name = "cmd.exe";
  char* part = nullptr;
  const DWORD found = SearchPathA(nullptr, "cmd.exe", nullptr, sizeof buffer, buffer, &part);
  return found > 0 && found < sizeof buffer ? std::string(buffer) : std::string();
}

// Creates `path` and writes `bytes`; the message of a failure is shown here. *created tells
// whether the file was made (then the caller deletes the command files after a failure). An
// `exclusive` file that exists already belongs to a run still going on (or broken off): it is
// neither overwritten nor deleted.
bool write_command_file(const std::string& path, const std::string& bytes, bool exclusive, const char* caption,
                        const TransferContext* context, bool* created) {
  *created = false;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, exclusive ? CREATE_NEW : CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (GetLastError() == ERROR_FILE_EXISTS)
      transfer_message_box(1300, path.c_str(), 1400, 0, caption, kHelpCommandFileExists, context);
    else
      transfer_message_box(300, path.c_str(), 0, 0, caption, kHelpUnableToOpen, context);
    return false;
  }
  *created = true;
  const bool written = write_command_bytes(file, bytes);
  const bool closed = CloseHandle(file) != FALSE;
  if (written && closed) return true;
  DeleteFileA(path.c_str());
  transfer_message_box(400, path.c_str(), 1500, 0, caption, kHelpUnableToCreate, context);
  return false;
}

// A clear-text password must not stay behind, and a stale ~FT.BAT would block the next start.
void delete_command_files(const DosBatchEnvironment& env) {
  DeleteFileA(env.ft_bat.c_str());
  if (!env.ft1_bat.empty()) DeleteFileA(env.ft1_bat.c_str());
}

HANDLE start_interpreter(const char* command_line) {
  return g_starter ? g_starter(command_line) : start_process(command_line, SW_SHOWNORMAL, true);
}

}  // namespace

void set_interpreter_starter(InterpreterStarter starter) { g_starter = starter; }

namespace {

// The DOS start with the copy of the options the start took and the DOS product the
// dispatch found.
std::uint16_t start_dos_products(GlobalHandle first, const TransferOptions& options, TransferProduct product,
                                 const char* caption, TransferDialogContext* context, std::uint16_t all,
                                 const char* pre_processing, const char* post_processing) {
  const DosBatchEnvironment env = dos_environment();
  if (env.ft_bat.empty()) {
    transfer_message_box(300, "~FT.BAT", 0, 0, caption, kHelpUnableToOpen, context);
    return 0;
  }
  DosCommandFiles files;
  {
    LockedChain chain(first);
    DosBatchInput input;
    input.product = product;
    input.options = &options;
    input.entries = chain.entries();
    input.all = all != 0;
    input.pre_processing = pre_processing ? pre_processing : "";
    input.post_processing = post_processing ? post_processing : "";
    files = build_dos_command_files(input, env);
  }
  if (!files.ok) {
    // Nothing is written: the message names the transfer that cannot be passed on.
    show_transfer_refusal(files.refused_entry, files.refused_local_file.c_str(), files.problem,
                          files.refused_in_options, caption, context);
    return 0;
  }
  bool created = false;
  if (!write_command_file(env.ft_bat, files.ft_bat, true, caption, context, &created)) {
    if (created) delete_command_files(env);
    return 0;
  }
  std::string interpreter_name;
  const std::string interpreter = find_interpreter(&interpreter_name);
  if (interpreter.empty()) {
    delete_command_files(env);
    transfer_message_box(400, interpreter_name.c_str(), 500, 0, caption, kHelpFileNotFound, context);
    return 0;
  }
  const bool lan = !files.ft1_bat.empty();
  if (lan && !write_command_file(env.ft1_bat, files.ft1_bat, false, caption, context, &created)) {
    delete_command_files(env);
    return 0;
  }
  // The outer pair of quotes is the one the interpreter strips from a /C line holding special
  // characters (a temporary folder such as "R&D (1)"); the inner pair keeps the path whole.
  const std::string command_line = "\"" + interpreter + "\" /C \"\"" + (lan ? env.ft1_bat : env.ft_bat) + "\"\"";
  HANDLE process = start_interpreter(command_line.c_str());
  if (!process) {
    delete_command_files(env);
    transfer_message_box(2000, interpreter_name.c_str(), 2100, 0, caption, kHelpCannotLoad, context);
    return 0;
  }
  // The run goes on by itself in its console; the command files delete themselves at its end.
  CloseHandle(process);
  return 1;
}

}  // namespace

std::uint16_t start_dos_transfer(HWND, GlobalHandle first, GlobalHandle options, const char* caption,
                                 TransferDialogContext* context, std::uint16_t all, const char* pre_processing,
                                 const char* post_processing) {
  TransferOptions copy{};
  if (!copy_transfer_options(options, &copy)) return 0;
  const TransferProduct product = product_from_name(copy.transfer_system);
  // Only the dispatch calls this, and only for a DOS product.
  if (start_route(product) != StartRoute::dos_command_file) return 0;
  return start_dos_products(first, copy, product, caption, context, all, pre_processing, post_processing);
}

std::uint16_t run_file_transfer(void* owner, GlobalHandle first, GlobalHandle options, const char* caption,
                                TransferDialogContext* context, std::uint16_t all, const char* pre_processing,
                                const char* post_processing) {
  // One copy of the options for the whole start: every driver works with the same values.
  TransferOptions copy{};
  const TransferProduct product =
      copy_transfer_options(options, &copy) ? product_from_name(copy.transfer_system) : TransferProduct::none;
  HWND window = static_cast<HWND>(owner);
  switch (start_route(product)) {
    case StartRoute::job_files:
      return write_logft_job_files(first, copy, caption, context, all, product == TransferProduct::log_ft_qlt);
    case StartRoute::job_library:
      return send_torvan_jobs(first, copy, caption, context, all);
    case StartRoute::program_per_file:
      return run_wft_transfers(window, first, copy, product, caption, context, all, pre_processing, post_processing);
    case StartRoute::dos_command_file:
      return start_dos_products(first, copy, product, caption, context, all, pre_processing, post_processing);
    case StartRoute::none:
      break;
  }
  transfer_message_box(3700, nullptr, 0, 0, caption, kHelpNoSystem, context);
  return 0;
}

void install_file_transfer_driver() { set_start_file_transfer_driver(run_file_transfer); }

}  // namespace zent
