// The help and status-line manager's windows: the status bar (class "HpmStatus"), the
// frame's and tool windows' filters for menu prompts and F1, the message filter hook for
// dialogs and menus, the help engine, the modal dialog wrappers and the library callbacks.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstdint>

#include "app/help_status.h"
#include "app/resources/help_status_ids.h"

namespace zent {

// --- Start and end --------------------------------------------------------------------------

// After the frame exists: registers the bar's class and the filter hook, creates the bar,
// lays out the panes for the stored page-numbers choice and loads the popup prompt table.
// 0 when a step fails: the caller then treats the bar as off and grays command 7520.
int start_hpm(HWND frame, int later_instance, bool page_numbers_shown);
// The first instance registers class "HpmStatus"; every instance installs the WH_MSGFILTER
// hook FHHPMFILTER for its thread. 1/0.
int register_status_class(int later_instance);
// The bar: child of the frame with id 25006, no title, size 0. Null on failure.
HWND create_status_bar(HWND frame);
// The frame's WM_DESTROY: show_help(HELP_QUIT), the filter hook removed, the popup prompt
// table freed. (The bar's own WM_DESTROY stops the timer and deletes its font.)
void stop_hpm(HWND frame);
// The bar window (null when none).
HWND status_bar_window();
// Whether the bar is on is `settings.status_bar_shown` (setting `StatusBar`, command 7520):
// while it is off, the frame's WM_SIZE keeps the bar hidden and takes no height off.

// --- Panes ----------------------------------------------------------------------------------

// Refreshes NUM, CAPS, SCRL and OVR from the keyboard and the overwrite mode.
void update_key_panes();
// Sets pane `index` on or off, repainting it only when that changed.
void set_pane_state(int index, int on);
// Lays out `count` panes (4 or 5) with labels `ids`; the frame's WM_SIZE then aligns them.
// With 5 the first is the page-count pane.
void layout_status_panes(int count, const std::uint16_t* ids);
// While page numbers and the bar are shown: asks for the pages of the shown segment and
// repaints the first pane.
void update_page_count_pane();

// --- Filters ------------------------------------------------------------------------------

// Called first by the window procedure of every tool window and diagram window with its
// help id (10119 Overview, 10121 Structure list, 10126 Result window, 10130 Page preview,
// 10138 diagram window, 10139 Toolbox). Answers 0.
LRESULT hpm_window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                           std::uint16_t window_help_id);
// Called first by the frame window procedure for every message (after the toolbar host's
// pre-filter); 1 when handled. WM_SIZE: *lparam's height loses the bar's height. Handles
// WM_MENUSELECT, WM_EXITMENULOOP, F1 (WM_KEYDOWN), WM_COMMAND 20209 (and restores a saved
// text before any other command but 8605 and 8606) and the 350 ms timer 11.
int hpm_frame_message(HWND frame, UINT message, WPARAM wparam, LPARAM* lparam);
// Called by the message loop for every message, first; 1 when consumed. Refreshes the key
// panes on key presses and hands F1 key-downs of any window to the frame.
int hpm_filter_message(MSG* message);

// --- Help ----------------------------------------------------------------------------------

// The help engine's call: WinHelpA by default; tests install a recorder. Null puts the
// default back.
using WinHelpCall = BOOL (*)(HWND window, const char* file, UINT command, ULONG_PTR data);
void set_winhelp_call(WinHelpCall call);
// The installed engine called directly, for a help file of the caller's (help on selected
// text); no message here.
BOOL call_winhelp(HWND window, const char* file, UINT command, ULONG_PTR data);
// Opens help `context` with `command` (HELP_CONTEXT, HELP_INDEX, HELP_QUIT); ends the mouse
// mode first when a button is down or a mode prompt is active (not for F1 from the hook).
// Message 20041 when the engine fails. Answers the engine's result.
BOOL show_help(UINT command, ULONG_PTR context);

// --- Modal wrappers -----------------------------------------------------------------------
// Each takes the system call's arguments and a help id (0: the dialog template's number),
// sets the dialog's help context, disables the tool windows, runs the call, restores, and
// answers the call's result.

INT_PTR hpm_dialog_box_param(HINSTANCE instance, LPCSTR template_name, HWND owner,
                             DLGPROC procedure, LPARAM init_param, DWORD help_id);
INT_PTR hpm_dialog_box(HINSTANCE instance, LPCSTR template_name, HWND owner,
                       DLGPROC procedure, DWORD help_id);
INT_PTR hpm_dialog_box_indirect_param(HINSTANCE instance, LPCDLGTEMPLATEA dialog_template,
                                      HWND owner, DLGPROC procedure, LPARAM init_param,
                                      DWORD help_id);
BOOL hpm_choose_color(CHOOSECOLORA* choose, DWORD help_id);
BOOL hpm_choose_font(CHOOSEFONTA* choose, DWORD help_id);
short hpm_get_file_title(LPCSTR file, LPSTR title, WORD size, DWORD help_id);
HWND hpm_find_text(FINDREPLACEA* find, DWORD help_id);
HWND hpm_replace_text(FINDREPLACEA* replace, DWORD help_id);
BOOL hpm_get_open_file_name(OPENFILENAMEA* open, DWORD help_id);
BOOL hpm_get_save_file_name(OPENFILENAMEA* save, DWORD help_id);
BOOL hpm_print_dlg(PRINTDLGA* print, DWORD help_id);

// --- Exported procedures ----------------------------------------------------------------------

extern "C" {
// Window procedure of the status bar class "HpmStatus".
LRESULT CALLBACK FWHPMSTATUS(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The WH_MSGFILTER hook: F1 in dialogs and menus, Alt+Enter in the text editors' field.
LRESULT CALLBACK FHHPMFILTER(int code, WPARAM wparam, LPARAM lparam);
// Font enumeration callback of the bar's font choice.
int CALLBACK HPMENUM(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD font_type,
                     LPARAM data);

// The three callbacks handed to the file-transfer and project-browser libraries (plain
// function pointers; no procedure instances are needed). Around a dialog of their own:
// EXENABLEMODELESSWINDOWS(0, &states), EXHPMSETCONTEXT(help id, 0x22), the dialog,
// EXHPMRESTORECONTEXT(0x22), EXENABLEMODELESSWINDOWS(1, &states); around a message box:
// EXHPMSETCONTEXT(help id, 6), EXHPMSETCONTEXT(10104, 1) ... EXHPMRESTORECONTEXT(6),
// EXHPMRESTORECONTEXT(1).
void WINAPI EXHPMSETCONTEXT(DWORD id, WORD flags);
void WINAPI EXHPMRESTORECONTEXT(WORD flags);
WORD WINAPI EXENABLEMODELESSWINDOWS(WORD restore, std::uint32_t* states);
}

using HpmSetContextProc = void(WINAPI*)(DWORD id, WORD flags);
using HpmRestoreContextProc = void(WINAPI*)(WORD flags);
using HpmEnableModelessProc = WORD(WINAPI*)(WORD restore, std::uint32_t* states);

// The text editors' edit field that has the focus (Alt+Enter in a dialog posts IDOK to its
// parent); the edit subclass sets it on focus and clears it on loss.
void set_focused_editor_field(HWND field);

}  // namespace zent
