// The frame's toolbar and toolbox: binding the toolbar library, building both bars from the
// button tables, the frame layout under the toolbar, the bars' notifications and the toggles.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zent {

// The toolbar (a child of the frame) and the floating toolbox; null when there is none.
extern HWND toolbar_window;
extern HWND toolbox_window;

// The state byte (BTNSTATE_*) of the toolbar's button for `command` (the toolbox's when the
// toolbar has none); -1 when there is no toolbar or no such button.
int tool_button_state(unsigned command);

// Enables or disables the command's button on the toolbar and on the toolbox, each when open.
void enable_tool_button(unsigned command, bool enable);

// Lets go of a held button of `window` (toolbar or toolbox) without a click; nothing when the
// window is null.
void cancel_tool_press(HWND window);

// Checks or unchecks the command's button of `window`; the library's answer, 0 without window.
int check_tool_button(HWND window, unsigned command, bool checked);

// The frame's WM_CREATE: creates the hidden toolbar from the program's button table. Whether
// the toolbar exists.
bool create_toolbar(HWND frame);

// Shows or hides the toolbar and lays the frame out again (command 7701, the ToolBar setting).
void show_toolbar(bool on);
bool toolbar_shown();

// First filter of the frame window procedure: takes the toolbar's height off the client
// height of WM_SIZE while the toolbar is shown. Answers 0.
LRESULT toolbar_frame_prefilter(HWND frame, UINT message, WPARAM wparam, LPARAM& lparam);

// The frame's WM_SIZE (toolbar and MDI client) and WM_COMMAND 8606 (toolbar notifications):
// -1 when handled, else 0.
LRESULT toolbar_frame_message(HWND frame, UINT message, WPARAM wparam, LPARAM lparam);

// Opens the toolbox beside the frame (command 7702 while it is closed). Whether it opened.
bool create_toolbox(HWND frame);
// WM_COMMAND 8605 from the toolbox; answers -1.
LRESULT toolbox_notification(HWND frame, UINT message, WPARAM wparam, LPARAM lparam);

// Command 7520: shows or hides the status bar, with the page pane's menu item following.
int toggle_status_bar(HWND frame);
// Command 7525: shows or hides the status bar's page pane (start-up lays the panes out by the
// StatusPages setting itself).
int toggle_page_numbers(HWND frame);

// The toolbox shows the button of the command being inserted as chosen; for a command
// without a button it lets go of 8600 (the editing commands' platform calls it).
void show_toolbox_button(std::uint16_t command);

// Installs the menu state's, the in-place edit's and the settings' toolbar seams (before the
// frame is made), and takes them out again at the end of the run.
void install_toolbar_seams();
void remove_toolbar_seams();

// The frame and its bars are gone: the handles are forgotten before the library goes.
void forget_tool_bars();

}  // namespace zent
