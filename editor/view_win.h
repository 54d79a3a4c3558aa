// The diagram windows on Win32: window class "lumchild" and its procedure, opening and
// closing windows, device contexts, caret, highlight, titles, and the display objects.
//
// Start-up (in this order): set_view_host; register_view_class (with the other classes);
// install_view_hooks (editor/view.h) and install_view_system; open_first_view;
// init_display_objects(frame). Shut-down: the host's program_closing answers true before
// the frame destroys its children; after the message loop release_gdi_objects and
// restore_caret_blink_time.
#pragma once

#include <windows.h>

#include <cstdint>

#include "editor/view.h"

namespace zent {

// Help id of the diagram windows for the help manager.
constexpr std::uint16_t kViewWindowHelpId = 10138;
// Frame menu item "Close &window", grayed while one window is left.
constexpr UINT kCloseWindowCommand = 6403;
constexpr UINT kNewWindowCommand = 6400;

// Registers the diagram window class (double clicks, window long 0 holds the record).
bool register_view_class(HINSTANCE instance, const char* class_name);

// Installs the Win32 ViewSystem and the measuring source of the diagram windows.
void install_view_system();

// The first window: a ring of one, current, maximised, neither closable nor movable.
ViewWindow* open_first_view();
// Command 6400: a new window copying `source`; the current record when memory ran out.
ViewWindow* open_new_view(ViewWindow* source);
HWND create_view_window(ViewWindow* view);

// Sets the output device for the window, MM_TEXT, origins and extents from the record, the
// default drawing state and the screen font.
void prepare_view_dc(ViewWindow* view, HDC dc);
HDC get_view_dc(HWND window);
HDC get_current_view_dc(HWND window);
void release_view_dc(HWND window, HDC dc);
// The record kept in window long 0 (null for other windows).
ViewWindow* view_of_window(HWND window);

// The same title on the frame and on the Overview, Page preview and Structure list.
void set_window_titles(const char* text);
// Remembered enabled state of the tool windows; the flag says that they are disabled now.
struct ToolWindowStates {
  bool enabled[5];
};
extern bool tool_windows_disabled;
void enable_tool_windows(bool restore, ToolWindowStates* states);
void enable_other_views(ViewWindow* view, bool enable);
bool is_menu_item_enabled(HMENU menu, UINT id);
bool fit_listbox_extent(HWND list_box, int tab_stop);

// The system caret of the text caret.
void create_text_caret(HWND window);
bool update_text_caret(HDC dc, ViewWindow* view);
// The blink time saved once; restored when a window loses the focus and at exit.
void restore_caret_blink_time();

// Inverts the old and new selection highlight and the text selection.
void update_selection_highlight(HWND window, HDC dc, ViewWindow* view);

// A line of an edit control, terminated after the characters the control gave.
int get_edit_line(HWND control, int line, char* buffer, int size);

// Bar widths stale; with a window the colour objects, the Undo menu text and the screen and
// printer fonts. Releasing deletes them again.
void init_display_objects(HWND frame);
void release_gdi_objects();

}  // namespace zent

extern "C" LRESULT CALLBACK LUMMDICHILDWNDPROC(HWND window, UINT message, WPARAM wparam,
                                               LPARAM lparam);
