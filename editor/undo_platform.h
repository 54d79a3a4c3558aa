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

// Native build only (undo_native.cpp): the menu texts the tests give, by source; null
// answers "none".
using UndoMenuTextLookup = const char* (*)(const UndoTextSource& source);
void set_native_undo_menu_texts(UndoMenuTextLookup lookup);
// Counts of the native stand-ins (tests).
int native_highlight_redraws();
WindowRef native_last_activated_window();

}  // namespace zent
