// A module that stands for a German main program in the import library's Wine test: it carries the program's texts and a LanguageResource of 49.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
