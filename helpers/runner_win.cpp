// Win32 side of the redirection runner: files, standard handles and the command interpreter.
#include "helpers/runner_win.h"

#include <windows.h>

#include <string>
#include <vector>

#include "helpers/redirection_params.h"
#include "helpers/runner.h"

namespace zent {

namespace {

// Error numbers of the C library, as the runner's messages name them.
constexpr int NUMBER_NO_FILE = 2;
constexpr int NUMBER_ARGUMENTS_TOO_LONG = 7;
constexpr int NUMBER_NOT_EXECUTABLE = 8;
constexpr int NUMBER_NO_MEMORY = 12;
// execution_error_line has no text for this number or the next. This one still matters in
// run_command, where it lets the next interpreter be tried.
constexpr int NUMBER_NO_ACCESS = 13;
constexpr int NUMBER_OTHER = 22;

// Folds the Win32 errors into the few numbers that run_command and execution_error_line tell
// apart. Moving a case to another group can change both the message and whether the fallback
// interpreter is tried.
int error_number_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
        return NUMBER_NO_FILE;
    // CreateProcessW also gives this error for a command line that is too long.
    case ERROR_FILENAME_EXCED_RANGE:
        return NUMBER_ARGUMENTS_TOO_LONG;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_BAD_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_INVALID_EXE_SIGNATURE:
    case ERROR_EXE_MARKED_INVALID:
        return NUMBER_NOT_EXECUTABLE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_COMMITMENT_LIMIT:
        return NUMBER_NO_MEMORY;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return NUMBER_NO_ACCESS;
    default:
        return NUMBER_OTHER;
    }
}

// Names and the command line in the parameter file are in the OEM character set.
std::wstring from_oem(const std::string& text) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered before the
    // call.
    if (text.empty()) return std::wstring();
    // The first call only measures. Because the length is passed explicitly, n counts no
    // terminator and the string needs no trimming afterwards.
    const int n = MultiByteToWideChar(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
    return wide;
}

// WriteFile may accept only part of the data, so the rest is offered again. A successful call that
// wrote nothing counts as failure, since the loop would otherwise never end.
bool write_all(HANDLE handle, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                       &written, nullptr) ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// WriteFile does no line end translation, so "a\n" must become three bytes here. The status text
// already carries CR LF and must not pass through this function.
std::string text_mode(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Compares volume and file index, so two spellings of one path still match. Both handles must be
// open during the call; if either query fails, the files count as different.
bool same_file(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION ia, ib;
    if (!GetFileInformationByHandle(a, &ia) || !GetFileInformationByHandle(b, &ib)) return false;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

// The caller owns the copy and must close it. It refers to the same open file as the original, so
// the two share one file position.
HANDLE inheritable_copy(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    return copy;
}

std::wstring environment_value(const wchar_t* name) {
    // The measuring call counts the terminator, the filling call does not: a value of 10
    // characters gives 11, then 10, and the resize drops the extra null.
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::wstring();
    std::wstring value(size, L'\0');
    size = GetEnvironmentVariableW(name, &value[0], size);
    value.resize(size);
    return value;
}

std::wstring search_path(const wchar_t* file) {
    // The returned sizes follow the same pattern as in environment_value. A null path makes
    // Windows use its own search order.
    DWORD size = SearchPathW(nullptr, file, nullptr, 0, nullptr, nullptr);
    if (size == 0) return std::wstring();
    std::wstring path(size, L'\0');
    size = SearchPathW(nullptr, file, nullptr, size, &path[0], nullptr);
    path.resize(size);
    return path;
}

// Holds the redirected handles from redirect() until destruction. The process's own standard
// handles are never replaced; standard_handle() and start_and_wait() look into redirected_ first
// instead.
class Win32RunnerSystem : public RunnerSystem {
public:
    explicit Win32RunnerSystem(const wchar_t* parameter_file) : parameter_file_(parameter_file) {}

    ~Win32RunnerSystem() override {
        for (HANDLE h : redirected_) {
            if (h != nullptr) CloseHandle(h);
        }
    }

    bool read_parameter_file(std::string& bytes) override {
        // Full sharing lets the open succeed even while another process has the file open for
        // writing or deletion.
        HANDLE file = CreateFileW(parameter_file_.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        // The buffer has 8 * (8191 + 2) + 1 = 65545 bytes and is cut to the bytes really read
        // after the loop.
        bytes.assign(REDIRECTION_READ_LIMIT, '\0');
        std::size_t total = 0;
        bool ok = true;
        while (total < bytes.size()) {
            DWORD got = 0;
            if (!ReadFile(file, &bytes[total], static_cast<DWORD>(bytes.size() - total), &got,
                          nullptr)) {
                ok = false;
                break;
            }
            if (got == 0) break;
            total += got;
        }
        CloseHandle(file);
        bytes.resize(total);
        return ok;
    }

    bool parameter_file_exists() override {
        return GetFileAttributesW(parameter_file_.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    bool delete_parameter_file() override { return DeleteFileW(parameter_file_.c_str()) != 0; }

    // Output must be redirected before error, as run_redirection does, because the test for a
    // common file looks only at an output handle already stored.
    bool redirect(StandardStream stream, const std::string& file) override {
        const std::wstring name = from_oem(file);
        if (name.empty()) return false;
        // The handle must be inheritable, or the command could not use it as a standard handle.
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        const bool input = stream == StandardStream::input;
        // Write sharing is needed when output and error name the same file: the second open would
        // otherwise fail before same_file could compare them.
        HANDLE handle = CreateFileW(name.c_str(), input ? GENERIC_READ : GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                    input ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;
        HANDLE output = redirected_[slot(StandardStream::output)];
        if (stream == StandardStream::error && output != nullptr && same_file(handle, output)) {
            // Both into one file: one shared position, so that neither overwrites the other.
            CloseHandle(handle);
            // A duplicate instead of the same handle value gives each slot its own handle, so the
            // destructor closes each one once.
            handle = inheritable_copy(output);
            if (handle == nullptr) return false;
        }
        redirected_[slot(stream)] = handle;
        return true;
    }

    CommandOutcome run_command(const std::string& command_line) override {
        const std::wstring command = from_oem(command_line);
        std::vector<std::wstring> interpreters;
        const std::wstring comspec = environment_value(L"COMSPEC");
        if (!comspec.empty()) interpreters.push_back(comspec);
        const std::wstring fallback = search_path(L"cmd.exe");
        if (!fallback.empty()) interpreters.push_back(fallback);

        CommandOutcome outcome;
        // Stands when the list is empty: with neither COMSPEC nor cmd.exe found, the loop does not
        // run and the missing interpreter is reported.
        outcome.error_number = NUMBER_NO_FILE;
        for (const std::wstring& interpreter : interpreters) {
            // Built anew for each candidate, because cmd.exe gets other switches and quoting than
            // a different interpreter named by COMSPEC.
            std::wstring line = interpreter_command_line(interpreter, command);
            if (start_and_wait(interpreter, line, outcome)) break;
            // Only an interpreter that is missing or cannot be opened makes way for the next.
            if (outcome.error_number != NUMBER_NO_FILE && outcome.error_number != NUMBER_NO_ACCESS) {
                break;
            }
        }
        return outcome;
    }

    bool write_status_file(const std::string& file, const std::string& text) override {
        const std::wstring name = from_oem(file);
        if (name.empty()) return false;
        HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return false;
        const bool ok = write_all(handle, text);
        // CloseHandle stands first so that it runs even after a failed write; with the operands
        // swapped, the handle would stay open.
        return CloseHandle(handle) && ok;
    }

    void write_standard_output(const std::string& text) override {
        write_all(standard_handle(StandardStream::output), text_mode(text));
    }

    // Reaches the redirected error file when there is one, so a failed start of the interpreter is
    // recorded where the command's own errors would go.
    void write_standard_error(const std::string& text) override {
        write_all(standard_handle(StandardStream::error), text_mode(text));
    }

private:
    // This order also governs streams, ids and the startup fields in start_and_wait; they must
    // change together.
    static int slot(StandardStream stream) {
        return stream == StandardStream::input ? 0 : stream == StandardStream::output ? 1 : 2;
    }

    HANDLE standard_handle(StandardStream stream) const {
        if (redirected_[slot(stream)] != nullptr) return redirected_[slot(stream)];
        static const DWORD ids[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
        return GetStdHandle(ids[slot(stream)]);
    }

    // The line is taken by value because CreateProcessW may write into the buffer it is given.
    // True means the process ran, whatever its exit code.
    bool start_and_wait(const std::wstring& interpreter, std::wstring line, CommandOutcome& outcome) {
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        HANDLE copies[3] = {nullptr, nullptr, nullptr};
        // With nothing redirected, the startup flags stay 0 and Windows gives the command its
        // standard handles in the default way.
        const bool any_redirected = redirected_[0] || redirected_[1] || redirected_[2];
        if (any_redirected) {
            // The command gets all three standard handles: the redirected ones and
            // inheritable copies of the runner's own for the rest.
            HANDLE handles[3];
            const StandardStream streams[3] = {StandardStream::input, StandardStream::output,
                                               StandardStream::error};
            for (int i = 0; i < 3; ++i) {
                if (redirected_[i] != nullptr) {
                    handles[i] = redirected_[i];
                } else {
                    HANDLE own = standard_handle(streams[i]);
                    copies[i] = inheritable_copy(own);
                    handles[i] = copies[i] != nullptr ? copies[i] : own;
                }
            }
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdInput = handles[0];
            startup.hStdOutput = handles[1];
            startup.hStdError = handles[2];
        }
        PROCESS_INFORMATION process = {};
        // Handle inheritance must be on for STARTF_USESTDHANDLES to work. The interpreter is also
        // passed as the application name, so Windows does not have to work it out from the quoted
        // line.
        const BOOL started = CreateProcessW(interpreter.c_str(), &line[0], nullptr, nullptr, TRUE, 0,
                                            nullptr, nullptr, &startup, &process);
        // Read at once, because the CloseHandle calls below could change the last error.
        const DWORD error = started ? 0 : GetLastError();
        // The child has its own inherited handles by now, so the copies can go on success and
        // failure alike; the redirected handles stay open for later messages.
        for (HANDLE h : copies) {
            if (h != nullptr) CloseHandle(h);
        }
        if (!started) {
            outcome.started = false;
            outcome.error_number = error_number_of(error);
            return false;
        }
        CloseHandle(process.hThread);
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hProcess);
        outcome.started = true;
        // The code is widened from unsigned: a command ending with -1 is recorded as 4294967295
        // and stays distinct from RUNNER_NOT_RUN.
        outcome.exit_code = static_cast<long long>(code);
        outcome.error_number = 0;
        return true;
    }

    std::wstring parameter_file_;
    // Indexed by slot(); null means not redirected. A failed open returns before the store, so
    // INVALID_HANDLE_VALUE never gets in here.
    HANDLE redirected_[3] = {nullptr, nullptr, nullptr};  // input, output, error
};

}  // namespace

// A std::wstring cannot be built from a null pointer, so an empty name stands in. It is never
// used, because run_redirection returns for a missing argument before it calls the system.
int run_redirection_program(const wchar_t* parameter_file) {
    Win32RunnerSystem system(parameter_file != nullptr ? parameter_file : L"");
    return run_redirection(system, parameter_file != nullptr);
}

}  // namespace zent
