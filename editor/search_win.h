// Find on Win32: the two search commands, dialog 563 with its procedure, and showing a hit
// in the diagram window (highlight, centring, the Overview rectangle).
#pragma once

#include <windows.h>

#include "editor/search.h"

namespace zent {

// Search/Replace (2330) and Continue search (2335) for the frame window. Returns 1.
constexpr UINT kSearchCommand = 2330;
constexpr UINT kContinueSearchCommand = 2335;
int search_command(HWND frame, UINT command);

// Shows the current view's hit in `window`: in place (1) when that window shows the
// segment on the screen, else the window is refreshed and revealed (0).
int show_search_hit(HWND window);

// Bounding box of the hit's text selection region (the region is made when missing); the
// empty rectangle when there is none.
void search_hit_bounds(HDC dc, ViewWindow* view, RECT* out);

// Moves the view's origin so that the rectangle is centred (a rectangle larger than the
// window from its left or top edge), then clamps it. Nothing without extents or for an
// empty rectangle.
void centre_view_on_rect(HDC dc, ViewWindow* view, const RECT& rect);

}  // namespace zent

// Dialog procedure of dialog 563; the init value is the SearchDialogState it edits.
extern "C" INT_PTR CALLBACK SUCHEN_PROC(HWND dialog, UINT message, WPARAM wparam,
                                        LPARAM lparam);
