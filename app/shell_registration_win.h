// Shell registration in the system: the class registry (the machine's classes, or the
// user's where the machine's refuse) and WIN.INI.
#pragma once

#include <string>

namespace zent {

// Registers the file types of the program at `program_path` (its own file) with the
// default extension of the settings and the registration string list
// `registration_strings`, in the system's registry and WIN.INI; without force what is
// present stays. 0 only when the registration strings are missing.
int register_file_types(bool force, const std::string& program_path);

}  // namespace zent
