// Printer device contexts on Windows: the chosen printer opened with its stored settings,
// the DEVMODE setting as a global block, and telling the program's other instances.
#pragma once

#include <windows.h>

#include "render/printer.h"

namespace zent {

// A printer device context (CreateDC) or information context (CreateIC) on the chosen
// printer, saved; 0 without one (messages 20039, 20040 once, 20044, 20054).
HDC open_printer_dc(HWND window, char kind);
HDC create_printer_dc(HWND window);
HDC create_printer_ic(HWND window);
// RestoreDC(-1) and DeleteDC; `open_dc_count` down when deleted. Nothing for 0.
void release_printer_dc(HDC dc);

// Closes the handle the chosen printer was opened with (at exit); the next context opens
// it again.
void free_printer_driver();

// The stored `DevMode` of the device as a moveable global block holding a DEVMODE, or 0.
HGLOBAL read_devmode_setting(const char* device_name);

// Sends WM_DEVMODECHANGE to the frame of every other instance of the program (through
// INFORMOTHERSCALLBACK); the own frame `window` is skipped.
void notify_other_instances(HWND window);

// Installs these routines as the printer contexts of fonts, layout and printing.
void install_printer_contexts();

}  // namespace zent

extern "C" BOOL CALLBACK INFORMOTHERSCALLBACK(HWND window, LPARAM own_frame);
