// Test helpers that start the helper programs from the test executable's folder and collect what they print.
#pragma once

#include <windows.h>

#include <string>

namespace zent {

// Folder of the running test executable, with a trailing backslash; the programs are built there.
inline std::wstring program_folder() {
    wchar_t path[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    std::wstring folder(path, n);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

inline std::wstring temp_folder(const wchar_t* prefix) {
    static int counter = 0;
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    std::wstring folder = std::wstring(base) + prefix + std::to_wstring(GetCurrentProcessId()) +
                          L"-" + std::to_wstring(++counter) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// A folder below `root` (which ends with its backslash) whose path is longer than
// `min_length` characters, made of nested folders with blanks in their names, as a deep
// checkout would give. Ends with a backslash.
inline std::wstring deep_folder(const std::wstring& root, std::size_t min_length) {
    std::wstring folder = root;
    for (int level = 1; folder.size() <= min_length; ++level) {
        folder += L"deep folder " + std::to_wstring(level) + L" of the checkout\\";
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    return folder;
}

// Deletes the files of `folder` and its subfolders, then the folder.
inline void remove_folder(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                remove_folder(folder + name + L"\\");
            } else {
                DeleteFileW((folder + name).c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

struct ProgramRun {
    bool started = false;
    bool ended = false;
    DWORD exit_code = 0;
    std::string output;  // standard output and error together
};

// Starts `program` with `arguments` in `directory` (empty: the current one), its standard
// output and error going into one pipe that is read while it runs; a program that does
// not end within `timeout_ms` is terminated (ended stays false).
inline ProgramRun run_program(const std::wstring& program, const std::wstring& arguments,
                              const std::wstring& directory = L"", DWORD timeout_ms = 60000) {
    ProgramRun run;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return run;
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    HANDLE input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    std::wstring line = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    PROCESS_INFORMATION process = {};
    run.started = CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                 directory.empty() ? nullptr : directory.c_str(), &startup,
                                 &process) != 0;
    CloseHandle(write_end);
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (!run.started) {
        CloseHandle(read_end);
        return run;
    }
    auto drain = [&] {
        DWORD available = 0;
        while (PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            char buffer[512];
            DWORD got = 0;
            if (!ReadFile(read_end, buffer, sizeof(buffer), &got, nullptr) || got == 0) break;
            run.output.append(buffer, got);
        }
    };
    const ULONGLONG deadline = GetTickCount64() + timeout_ms;
    for (;;) {
        drain();
        if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) {
            drain();
            run.ended = true;
            break;
        }
        if (GetTickCount64() > deadline) {
            TerminateProcess(process.hProcess, 1);
            break;
        }
    }
    GetExitCodeProcess(process.hProcess, &run.exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(read_end);
    return run;
}

}  // namespace zent
