// The frame's side of the five batch requests ("Drucken&Beenden", "Generieren&Beenden",
// "AllesGenerieren&Beenden", "Speichern&Beenden", "Exportieren&Beenden"): each runs its
// command and then ends the program, while the program is idle; one that comes while it is
// busy waits on a 350 ms timer of the frame until it is idle (see app/batch_requests.h).
#pragma once

#include <windows.h>

namespace zent {

// True when `message` is one of the five batch requests; *result is then 0.
bool batch_request_message(HWND frame, UINT message, LRESULT* result);

}  // namespace zent
