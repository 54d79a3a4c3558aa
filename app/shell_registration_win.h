// Shell registration in the system: the class registry (the machine's classes, or the
// user's where the machine's refuse) and WIN.INI.
#pragma once

namespace zent {

class RegistrationStore;

// The registry and WIN.INI of the system.
RegistrationStore& system_registration_store();

// Registers the file types of this program (its module path, the default extension of the
// settings, the registration string list `registration_strings`); without force what is
// present stays. 0 only when the registration strings are missing.
int register_file_types(bool force);

}  // namespace zent
