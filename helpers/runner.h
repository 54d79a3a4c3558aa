// The run of the redirection runner ZENT-RE: one command with redirected standard files.
//
// The order of the run, its exit codes and the texts it leaves live here; the system
// calls it makes go through RunnerSystem, so that the Win32 program and the tests share
// one algorithm.
#pragma once

#include <string>

namespace zent {

// Exit codes of the runner.
constexpr int RUNNER_EXIT_DONE = 0;         // the parameter file was deleted at the end
constexpr int RUNNER_EXIT_NO_ARGUMENT = 20;
constexpr int RUNNER_EXIT_FAILED = 255;     // parameter file unreadable, vanished or not deletable

// Result recorded when the command was not run.
constexpr long long RUNNER_NOT_RUN = -1;

enum class StandardStream { output, input, error };

struct CommandOutcome {
    bool started = false;
    long long exit_code = 0;  // the command interpreter's result, when started
    int error_number = 0;     // C library error number of a failed start (2, 7, 8, 12, other)
};

// What the runner needs from the operating system. Every file name and the command line
// are the bytes of the parameter file (OEM); the system side converts them.
class RunnerSystem {
public:
    virtual ~RunnerSystem() = default;
    // Up to REDIRECTION_READ_LIMIT bytes of the parameter file; false when it cannot be opened.
    virtual bool read_parameter_file(std::string& bytes) = 0;
    virtual bool parameter_file_exists() = 0;
    virtual bool delete_parameter_file() = 0;
    // Makes `file` the runner's standard file `stream` (output and error: created empty
    // for writing; input: opened for reading). The command inherits it.
    virtual bool redirect(StandardStream stream, const std::string& file) = 0;
    // Runs the command line through the command interpreter and waits for it.
    virtual CommandOutcome run_command(const std::string& command_line) = 0;
    // Creates the status file and writes `text` to it; false when it cannot.
    virtual bool write_status_file(const std::string& file, const std::string& text) = 0;
    // Text-mode writes to the runner's current standard output and error ("\n" ends a line).
    virtual void write_standard_output(const std::string& text) = 0;
    virtual void write_standard_error(const std::string& text) = 0;
};

// The whole run; returns the runner's exit code.
int run_redirection(RunnerSystem& system, bool has_argument);

// The two lines of the status file as written in text mode (CR LF ends).
std::string runner_status_text(bool redirection_failed, long long result);

// The line written to standard error when the command interpreter could not be started
// ("Execution error: " and the text for the error number, with its line feed).
std::string execution_error_line(int error_number);

// The command line that starts `interpreter` on `command`. The interpreter's path is
// quoted. The Win32 command interpreter strips quotes from a plain /c command by its own
// rules, so it is told (/S) to take the quoted command exactly as written; any other
// interpreter gets " /c " and the command as it stands.
std::wstring interpreter_command_line(const std::wstring& interpreter, const std::wstring& command);

}  // namespace zent
