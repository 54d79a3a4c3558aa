// Text positions in the edit controls of the construct text editors: indices, selection,
// scrolling and points, with lines fetched from the control always terminated.
#pragma once

#include <windows.h>

#include "editor/view.h"

namespace zent {

// Scroll amounts for EM_LINESCROLL.
struct EditScroll {
  int lines;
  int columns;
};

// EM_LINEINDEX of the position's line plus column + extra, kept within that line; 0 for a
// position with a negative part.
int edit_index_of_position(HWND dialog, int control, int extra, TextPosition position);
// Selects from the anchor to the caret (the caret at the moving end) and scrolls the caret
// into view; the anchor's index. Nothing (0) without dialog or with a negative caret.
int select_in_edit_control(TextPosition caret, TextPosition anchor, int extra, int control, HWND dialog);
// Lines and columns to scroll so that (line, column + extra) is visible, neither below 0.
EditScroll compute_edit_scroll(HWND dialog, int control, int line, int column, int extra);
// The moving end of the selection: without a remembered end (-1) the end; when the end is
// the remembered one the start; otherwise the start is remembered and the end returned.
int get_edit_caret_index(HWND control, int* remembered_end);
TextPosition edit_position_of_index(HWND control, int index);
// Point of a position in the control: formatting-rectangle left + the width of the line's
// first `column` characters, top + line * font height.
POINT edit_point_of_position(HWND dialog, int control, int line, int column);

}  // namespace zent
