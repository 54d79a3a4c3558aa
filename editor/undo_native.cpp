// The native stand-ins of undo's screen side: no windows to activate or draw, no menu (the
// Undo item's text comes from the tests' lookup alone).
#include "editor/undo.h"
#include "editor/undo_platform.h"

namespace zent {

void activate_diagram_window(WindowRef) {}

void redraw_selection_highlight(ViewWindow*) {}

bool undo_menu_source_text(WindowRef, const UndoTextSource& source, char* buffer,
                           std::size_t size) {
  bool found = false;
  undo_lookup_text(source, buffer, size, &found);
  return found;
}

void set_undo_menu_item(WindowRef, const char*, bool) {}

}  // namespace zent
