// What executing and replaying undo steps needs of the screen: activating a diagram window
// and redrawing a selection highlight. undo_win.cpp does it with the system; undo_native.cpp
// keeps the records only.
#pragma once

#include "core/platform/message_box.h"  // WindowRef
#include <cstddef>

#include "editor/undo.h"
#include "editor/view.h"

namespace zent {

// Makes the diagram window the active MDI child (WM_MDIACTIVATE to the MDI client).
void activate_diagram_window(WindowRef window);
// Draws the view's selection highlight again (after its rectangles were forgotten).
void redraw_selection_highlight(ViewWindow* view);

// The Undo item of the frame's menu: the text of the menu item or popup that names the last
// command (false when there is none), and setting item 2310's text and state.
bool undo_menu_source_text(WindowRef frame, const UndoTextSource& source, char* buffer,
                           std::size_t size);
void set_undo_menu_item(WindowRef frame, const char* text, bool enabled);

// Tests: menu texts by source, asked before (and instead of) the frame's menu; null puts
// the menu back in force.
using UndoMenuTextLookup = const char* (*)(const UndoTextSource& source);
void set_undo_menu_text_lookup(UndoMenuTextLookup lookup);
// The lookup's text into the buffer: false without a lookup (the menu is asked then), else
// true with the text, or an empty buffer when the lookup knows none.
bool undo_lookup_text(const UndoTextSource& source, char* buffer, std::size_t size,
                      bool* found);

}  // namespace zent
