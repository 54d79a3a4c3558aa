// Help on selected text on Win32: the help-file list read at start-up, command 8150 (and the
// in-place edit's 2383) looking the selected text up through WinHelp's keyword search, and
// the help-file popup with its commands 8450-8458.
#pragma once

#include <windows.h>

#include "core/settings/recent_list.h"
#include "editor/view.h"

namespace zent {

// The program's help-file list (capacity 9, newest 0), filled at start-up.
extern RecentList help_file_list;

// Capacity 9, newest index 0, then the entries HelpFile1..9 of section HelpFileList of the
// settings file (earlier entries freed first). False only for a null record.
bool load_help_file_list(RecentList* list);
// Whether the program's list holds an entry (8150 stays gray without one).
bool help_file_list_has_entries();

// Command 8150/2383: without a help file, the list's only entry's file, or a popup of the
// entries (the choice comes back as 8450-8458; true then). With one, the selected text
// (mode 1) trimmed of blanks goes to WinHelp's keyword search; message 20041 when that fails.
// True when a text was found or the popup was shown.
bool help_on_selected_text(ViewWindow* view, const char* help_file);

// A choice 8450-8458 of the popup: the entry's file looked up for the current view. A
// command outside the range or naming no entry (or one without a file) does nothing.
void help_file_menu_command(HWND frame, unsigned command, LPARAM lparam);

// True while the help-file popup is tracked (the frame's WM_INITMENU then leaves in-place
// editing and insertion alone).
bool help_popup_active();

// The menu state's other input of 8150 (the first is help_file_list_has_entries): the current
// view has a text or keyword to look up (find_selected_text mode 1).
bool current_view_has_text_or_word();

}  // namespace zent
