// The add-in's requests to the frame (registered messages and WM_COPYDATA blocks) and the
// frame's notices to the add-in. What goes to the add-in carries the frame window in wParam.
#pragma once

#include <windows.h>

namespace zent {

// The program may serve a request now: the mouse mode is normal, the left button is up, no
// menu is active, the frame is enabled (no modal dialog) and no print job runs.
bool addin_program_idle();

// Handles a registered request of the add-in protocol (ZentPosNumber, ZentLoadFile,
// ZentClose, ZentGetCurrentPosition, ZentGetFromLine, ZentGetAddInMenuPos,
// ZentEnableAddInCmd, ZentSetSpecialLines) or a WM_COPYDATA block sent to the frame. True
// when the message was one of them; *result is then the reply. The plain forms of
// ZentLoadFile and ZentSetSpecialLines reply 0: their handles are never dereferenced.
bool addin_request_message(HWND frame, UINT message, WPARAM wparam, LPARAM lparam,
                           LRESULT* result);

// Tells the attached add-in which document is open ("*" after a failed load request):
// ZentChangedFile with the name in a WM_COPYDATA block. A hung add-in delays the program by
// at most a few seconds.
void send_changed_file(const char* path);

// Asks the attached add-in for its special lines after a Save (ZentRequestSpecialLines),
// with the same bounded wait.
void request_special_lines();

}  // namespace zent
