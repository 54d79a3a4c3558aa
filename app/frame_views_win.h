// What the frame asks of the diagram windows: their class, the first window, the display
// objects, titles, the current window and the Window menu's commands.
#pragma once

#include <windows.h>

namespace zent {

// The class of the diagram windows (`child_class_name`).
bool register_diagram_window_class(HINSTANCE instance);
// Hands the frame's windows and callbacks to the diagram windows; after the frame and its
// MDI client exist, before the first window opens.
void install_diagram_windows(HWND frame);
// The first window (maximised, the only one of the ring); false when it could not be made.
bool open_first_diagram_window(HWND frame);
// Colour pens and brushes, the Undo text, screen and printer fonts; released at the end.
bool make_display_objects(HWND frame);
void release_display_objects();
// The titles while the program loads: the program title, " - " and "Loading program...".
void show_loading_titles();

// The window of the current diagram view (null when none).
HWND current_diagram_window();
void focus_current_diagram_window();
// Save (and its button) enabled exactly while the document is marked modified.
void update_save_command(HWND frame);
// Whether the current diagram window is maximized (its system menu then leads the menu bar).
bool diagram_window_maximized();
// The Overview, Page preview or tool box window.
bool is_tool_window(HWND window);
// The Result file window while it is open (null otherwise); the Structure list's is
// structure_list_window (editor/structure_list_win.h).
HWND structure_list_window();
HWND result_file_window();
// Command 6400: a new window on the current view. False when none could be made.
bool open_new_diagram_window();
// Whether the current diagram window may close: never the last one of the document.
bool may_close_current_diagram_window();
// Whether a diagram window has the mouse captured.
bool diagram_capture_active();
// Esc in mouse mode 0: the current view's selection is cleared.
void clear_current_selection();
// The line of the l option (no editing, no new window).
void go_to_start_line(HWND frame, unsigned line);

}  // namespace zent
