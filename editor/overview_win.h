// The Overview (command 7500) and Page preview (7505) windows on Win32, and the helpers every
// tool window uses: placing it on the screen, giving the focus back to the diagram window,
// and the reaction to a new printer or printer font.
//
// Both windows are modeless dialog 603 owned by the frame, registered in the tool-window
// registry (editor/tool_windows.h) while open. The Page preview reaches the printer only
// through the printer context source of render/fonts.h: without one, 7505 opens nothing.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/settings/settings.h"
#include "editor/tool_windows.h"
#include "editor/view.h"
#include "render/gdi_canvas.h"

namespace zent {

constexpr UINT kOverviewCommand = 7500;
constexpr UINT kPagePreviewCommand = 7505;
constexpr std::uint16_t kOverviewHelpId = 10119;
constexpr std::uint16_t kPagePreviewHelpId = 10130;

// The open windows, or null.
HWND overview_window();
HWND page_preview_window();

// 7500 and 7505 from the frame: opens the window (its menu item checked) or, when it is
// open, closes it. 1 when something was done; 0 for other ids and for a Page preview that
// cannot open because no printer information context can be made.
int overview_command(HWND frame, unsigned id);
int open_overview_window(HWND frame);
int open_page_preview(HWND frame);

// Recomputes and redraws the Overview rectangle of `view`, erasing the old outline; after a
// diagram window scrolled or was painted. Nothing when the Overview is closed, `view` is not
// the current view or shows no segment, and nothing while the rectangle is being dragged.
// It draws on a DC of the Overview's own: `dc` (which may be null) is the caller's, of
// another window, and is left alone.
void update_overview_rectangle(HDC dc, ViewWindow* view);
// The selection of `view` changed: the Overview and the Page preview show it anew.
void highlight_in_overview(ViewWindow* view);

// After painting a window of the diagram: the highlight saved for `place` inverted again,
// or the selection's rectangle found anew (on `canvas`, mapped as the window paints).
void show_range_highlight(GdiCanvas* canvas, ViewWindow* view, HighlightPlace place);
// The selection moved: only what differs between the highlight saved for `place` and the
// selection's rectangle now is inverted, and the new one saved. Areas about to be
// repainted are to be excluded from `canvas` first.
void move_range_highlight(GdiCanvas* canvas, ViewWindow* view, HighlightPlace place);

// The 3-D controls library asks each dialog whether it may subclass its controls.
constexpr UINT kCtl3dSubclassQuery = WM_USER + 3568;
// The message a tool window posts itself at the end of WM_INITDIALOG ("Beende INITDIALOG"):
// on it the focus goes back to the diagram window.
UINT end_initdialog_message();
// The settings keep tool window `which`'s rectangle after a move or size (not while iconic).
void note_tool_window_rect(HWND window, ToolWindow which);
// A tool window is titled as the frame is.
void take_frame_title(HWND window);

// Moves a tool window to its saved rectangle, brought onto the screen (see
// placed_window_rect); a rectangle with left = right leaves the window where it is.
void place_window_on_screen(HWND window, const WindowRect& saved);
// The focus goes to the current diagram window, or to the frame when there is none or it
// is iconic.
void focus_current_view();
// The open tool windows are owned by the frame, so the system keeps them above it; Wine does
// not always. When the frame is activated while one of them is active its X11 driver raises the
// frame's window after the activation's messages, and as the frame comes up at start-up, or
// when the already active frame is brought forward, the frame's window is raised without any
// message at all (neither the frame nor the tool window gets a WM_WINDOWPOSCHANGED for it): the
// window order follows the X windows and the frame hides them. So the frame's activation gives
// each open tool window the one-shot timer kKeepAboveTimer (keep_tool_windows_above_frame, from
// the frame's WM_ACTIVATE), which comes after that raise, and every tool window checks on timer
// kKeepAbovePoll (started by its end-of-init message) whether the frame lies above it. Both
// call raise_above_owner.
constexpr UINT_PTR kKeepAboveTimer = 0x5A01;
constexpr UINT_PTR kKeepAbovePoll = 0x5A02;
constexpr UINT kKeepAbovePollInterval = 200;
void keep_tool_windows_above_frame();
// A visible tool window that its owner lies over is put right above the owner (not above other
// programs' windows). A disabled one (a modal dialog is up) stays where it is: raised, it would
// cover the dialog.
void raise_above_owner(HWND tool);
// What every tool window's procedure does first: the end-of-init message gives the focus back
// to the diagram window (unless the window was made hidden meanwhile, e.g. for printing) and
// starts kKeepAbovePoll; both keep-above timers raise it. True when `message` was one of these.
bool tool_window_common_message(HWND tool, UINT message, WPARAM wparam);

// After a printer set-up, a printer-font change or a change of the printer: the printer
// layouts become stale, the Page preview forgets its highlight and repaints (a preview
// that lost its printer paints again), the page count is recounted.
void printer_layout_changed();

// Test runs only: when the settings file holds [Test] DisplayPrinter=yes at start-up (read
// once), the display's information context stands in for the printer's; printer device
// contexts for print jobs are never made by it. Start-up, before the printer font is made.
// True when the stand-in was installed.
bool install_test_printer_if_configured(const char* settings_file);
// Tests only: the registered message "ZentTestPrinterPresent" to the frame takes the stand-in
// printer away (wparam 0) or gives it back (1); 2 starts a stand-in print job (its DC the
// display's, *result 1), 3 ends it (*result 1 when the job still had its own DC, 2 when it
// was taken). Taken (true) only when the stand-in was installed at start-up; otherwise the
// message is not this function's (false).
bool handle_preview_test_message(UINT message, WPARAM wparam, LRESULT* result);

}  // namespace zent

extern "C" INT_PTR CALLBACK OVERVIEWDLGPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
extern "C" INT_PTR CALLBACK PRINTGRIDDLGPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
