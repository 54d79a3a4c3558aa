// A stand-in file-transfer library for the program's tests: it answers the version
// question with ZENT_FT_VERSION and has nothing else.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI GetFtDllVersion() { return ZENT_FT_VERSION; }
