// The frame window's placement on the Win32 screen: restored at start-up, cascaded past
// other frames of the program, saved at shut-down.
#pragma once

#include <windows.h>

#include "app/frame_placement.h"

namespace zent {

// The system's screen metrics (caption height, screen, full-screen area).
ScreenMetrics system_screen_metrics();

// Moves the frame (the program's `frame_window`) to the stored rectangle (without
// repainting), cascaded past every other frame of the program that stands on it unless the
// frame is to be shown maximized. Nothing happens when no usable rectangle is stored.
void restore_window_placement(HWND frame);

// The show command of the first show: SW_SHOWMAXIMIZED when the stored style is maximized.
int stored_show_command(HINSTANCE instance);

// Writes the frame's placement (nothing when minimized, the style only when maximized).
void save_window_placement(HINSTANCE instance, HWND frame);

// EnumWindows callback of the cascade: `rectangle` points to the candidate WindowRect.
// A visible frame of class "zuzared" (loaded by restore_window_placement) other than
// `frame_window`, neither minimized nor maximized, whose window rectangle equals the
// candidate sets the match flag and stops the enumeration (FALSE); any other window lets it
// go on (TRUE).
extern "C" BOOL CALLBACK CHECKOTHERSCALLBACK(HWND window, LPARAM rectangle);

}  // namespace zent
