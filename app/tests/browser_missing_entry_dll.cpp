// A project-browser library that lacks PTK_GetLast and has the other six entry points: the
// program must not bind it at all.
#include <windows.h>

extern "C" {
__declspec(dllexport) WORD WINAPI PTK_GetDBName(void*) { return 1; }
__declspec(dllexport) WORD WINAPI PTK_Browse(void*) { return 1; }
__declspec(dllexport) WORD WINAPI PTK_GetFirst(HWND, char*, WORD, char*, WORD, DWORD*) { return 2; }
__declspec(dllexport) WORD WINAPI PTK_GetPrevious(HWND, char*, WORD, char*, WORD, DWORD*) { return 2; }
__declspec(dllexport) WORD WINAPI PTK_GetNext(HWND, char*, WORD, char*, WORD, DWORD*) { return 2; }
// Spelled as the program does not bind it: names are compared by case.
__declspec(dllexport) WORD WINAPI PTK_GETLAST(HWND, char*, WORD, char*, WORD, DWORD*) { return 2; }
__declspec(dllexport) WORD WINAPI PTK_Close(HWND) { return 0; }
}
