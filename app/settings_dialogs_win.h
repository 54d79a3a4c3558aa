// The Save settings and Source attributes dialogs of the Options menu: their dialog
// procedures, the directory chooser of their browse buttons, and the commands the frame's
// dispatcher calls.
#pragma once

#include <windows.h>

#include "app/settings_dialogs.h"  // SettingsDialogHost, the records the dialogs edit

namespace zent {

// Command 7600: runs dialog 559 and writes the keys of the boxes checked. 1 when keys were
// written; 0 when the dialog was cancelled, nothing was checked or a write failed.
int save_settings_command(HWND frame);

// Command 7570: runs dialog 539. 1 when a setting changed (settings_changed is then set);
// 0 when cancelled or nothing differs. Nothing is written to the settings file.
int source_attributes_command(HWND frame);

// Dialog procedures; the init value is the record the dialog edits (SaveSettingsChoice,
// SourceAttributes). They end with 1 on OK and 0 on Cancel.
INT_PTR CALLBACK SAVE_OPTIONS_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK GENSAVEOPT_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Hook of the directory chooser (an Open dialog with template 550): hides what belongs to
// files, puts a dummy name in the name field and gives the directory list the focus.
UINT_PTR CALLBACK HOOK_DIR_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Asks for a directory starting in `start_dir`, with the title string `title_id` and help
// context `help_id`. On OK `chosen` (of `size` bytes) holds the directory and the result
// is 1.
int choose_directory(HWND owner, const char* start_dir, unsigned title_id, unsigned help_id,
                     char* chosen, int size);

}  // namespace zent
