// The Win32 side of the list printer: its surface on the printer's device context (fonts
// made from a copy of the printer font's LOGFONT, texts, rules) with the GDI print calls, the
// engine installed into the Structure list, and the Print command's structure-list area.
#pragma once

#include <windows.h>

namespace zent {

// Installs the list printer for the program's frame at start-up: the GDI print calls of
// jobs owned by `frame`, the surface, and the Structure list's engine. `show_status` shows a
// text in the status line (the frame's); null shows none.
void install_list_printer(HWND frame, void (*show_status)(const char* text));

// The Print command's area "structure list": prints list 161 of the Structure list with
// the page header and start page of the print settings. A list that is not open is made
// hidden for the job; print_command closes it afterwards. 1 when the job ran to its end.
int print_structure_list_window(HWND window);

}  // namespace zent
