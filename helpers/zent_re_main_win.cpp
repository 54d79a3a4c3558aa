// Entry of ZENT-RE.EXE: runs the command of the parameter file named as its argument.
#include <windows.h>
#include <shellapi.h>

#include "helpers/runner_win.h"

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const int code = zent::run_redirection_program(argv != nullptr && argc > 1 ? argv[1] : nullptr);
    LocalFree(argv);
    return code;
}
