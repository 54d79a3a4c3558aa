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

// Opens the printer by its device name in place of the handle opened before, which is
// closed (the driver's settings functions work on that handle); kept when driver and device
// are those already open, and an empty driver name keeps it too. 0 on failure (message
// 20044 when memory ran out).
HANDLE load_printer_driver(const char* driver, const char* device);
// The handle opened for the chosen printer, 0 when none.
HANDLE printer_driver_handle();
// Closes the handle (at exit).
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
