// The run of the redirection runner ZENT-RE: one command with redirected standard files.
#include "helpers/runner.h"

#include "helpers/redirection_params.h"

namespace zent {

namespace {

// Error numbers of the C library that the runner names (the same values on every system
// it is built for).
constexpr int ERROR_NO_FILE = 2;
constexpr int ERROR_ARGUMENTS_TOO_LONG = 7;
constexpr int ERROR_NOT_EXECUTABLE = 8;
constexpr int ERROR_NO_MEMORY = 12;

bool is_win32_command_interpreter(const std::wstring& path) {
    const std::size_t cut = path.find_last_of(L"\\/:");
    std::wstring name = cut == std::wstring::npos ? path : path.substr(cut + 1);
    for (wchar_t& c : name) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return name == L"cmd.exe" || name == L"cmd";
}

}  // namespace

std::string runner_status_text(bool redirection_failed, long long result) {
    return std::string(redirection_failed ? "1" : "0") + "\r\n" + std::to_string(result) + "\r\n";
}

std::string execution_error_line(int error_number) {
    std::string text;
    switch (error_number) {
    case ERROR_NO_FILE: text = "Command interpreter cannot be found."; break;
    case ERROR_ARGUMENTS_TOO_LONG:
        text = "Argument list exceeds " + std::to_string(REDIRECTION_LINE_LIMIT) + " Byte.";
        break;
    case ERROR_NOT_EXECUTABLE: text = "Command interpreter file is not executable."; break;
    case ERROR_NO_MEMORY: text = "Not enough memory or memory corrupted."; break;
    default: break;
    }
    return std::string("Execution error: ") + text + "\n";
}

std::wstring interpreter_command_line(const std::wstring& interpreter, const std::wstring& command) {
    std::wstring line = L"\"" + interpreter + L"\"";
    if (is_win32_command_interpreter(interpreter)) {
        line += L" /S /C \"" + command + L"\"";
    } else {
        line += L" /c " + command;
    }
    return line;
}

int run_redirection(RunnerSystem& system, bool has_argument) {
    if (!has_argument) return RUNNER_EXIT_NO_ARGUMENT;

    std::string bytes;
    if (!system.read_parameter_file(bytes)) {
        system.write_standard_output("Cannot open parameterfile. Aborting.\n");
        return RUNNER_EXIT_FAILED;
    }

    RedirectionParameterFile params;
    const RedirectionFileCheck check = parse_redirection_parameter_file(bytes, params);
    bool failed = !check.ok();
    if (failed) {
        system.write_standard_output("Invalid parameterfile: " +
                                     describe_redirection_file_error(check) + " Aborting.\n");
    }

    // Redirections in the file's order; the first one that fails ends them.
    const struct {
        StandardStream stream;
        bool wanted;
        const std::string& file;
    } redirections[] = {
        {StandardStream::output, params.output_redirected(), params.output_file},
        {StandardStream::input, params.input_redirected(), params.input_file},
        {StandardStream::error, params.error_redirected(), params.error_file},
    };
    for (const auto& r : redirections) {
        if (failed) break;
        if (r.wanted && !system.redirect(r.stream, r.file)) failed = true;
    }

    long long result = RUNNER_NOT_RUN;
    if (!failed) {
        // (A DOS runner gives its unused heap back before the run; a Win32 process has
        // its own address space, so there is nothing to give.)
        const CommandOutcome outcome = system.run_command(params.command_line);
        if (outcome.started) {
            result = outcome.exit_code;
        } else {
            // Only a command interpreter that could not be started is an execution error;
            // the command's own result is reported in the status file alone.
            system.write_standard_error(execution_error_line(outcome.error_number));
        }
    }

    if (!system.parameter_file_exists()) return RUNNER_EXIT_FAILED;
    if (check.status_file_known) {
        // A status file that cannot be made is skipped without a word.
        system.write_status_file(params.status_file, runner_status_text(failed, result));
    }
    return system.delete_parameter_file() ? RUNNER_EXIT_DONE : RUNNER_EXIT_FAILED;
}

}  // namespace zent
