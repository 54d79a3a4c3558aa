// The Print dialog (dialog 527): the print settings of the next job, and the preview list
// of the segments that need more than one page.
//
// The print command calls `run_print_dialog` before it prints; the page count calls
// `add_preview_list_entry` (editor/print_dialog.h) for every segment it counts for the list.
#pragma once

#include <windows.h>

namespace zent {

// Runs dialog 527 modally over `owner` through the help-context wrapper (help 527). 1 when
// the user chose to print: the dialog's values are then stored in the print job's settings;
// 0 otherwise (Cancel leaves them as they were; View keeps the dialog's values and shows the
// chosen segment).
int run_print_dialog(HWND owner);

// Widens the dialog to the preview list (up to marker 104's right edge) or narrows it to the
// width remembered at its start; with `init` the narrow rectangle is remembered and the
// filter texts are added to the combo box.
void show_print_preview_list(HWND dialog, bool show, bool init);
// Counts the pages of the chosen area with the dialog's values on a printer information
// context and refills the list; nothing while the list is hidden or without a printer.
void fill_print_preview_list(HWND dialog);
// Ends the dialog without printing and shows the segment of the selected row of `list_id`;
// nothing unless the frame is visible and a row is selected.
void view_listed_segment(HWND dialog, int list_id);

}  // namespace zent

extern "C" {
INT_PTR CALLBACK PRINT_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
}
