// Win32 side of the redirection runner: the program's whole run on the real system.
#pragma once

namespace zent {

// Runs the parameter file `parameter_file` (null when the runner got no argument) and
// returns the runner's exit code.
int run_redirection_program(const wchar_t* parameter_file);

}  // namespace zent
