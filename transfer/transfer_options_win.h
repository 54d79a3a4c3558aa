// Win32 side of ZENT-FTL.DLL's start-up: the library's instance, the registered FtAppTermMsg and the paths of the DOS command files.
#pragma once

#include <windows.h>

namespace zent {

// Start-up of the library (from DllMain): keeps the instance (also as the language
// resources' own library), registers "FtAppTermMsg" and forms the paths of ~FT.BAT and
// ~FT1.BAT in the temporary directory. Returns 1.
int init_transfer_library(HINSTANCE instance);

// What start-up kept (null, 0 and empty texts before it ran).
HINSTANCE transfer_library_instance();
UINT ft_app_term_message();
const char* ft_bat_path();   // ~FT.BAT, upper case
const char* ft1_bat_path();  // ~FT1.BAT, upper case

}  // namespace zent
