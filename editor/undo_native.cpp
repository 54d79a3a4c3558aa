// The native stand-ins of undo's screen side: no windows to activate or draw, and the Undo
// item's text kept for the tests with the menu texts they give.
#include <cstring>

#include "editor/undo.h"
#include "editor/undo_platform.h"

namespace zent {

namespace {
UndoMenuTextLookup g_lookup = nullptr;
int g_highlight_redraws = 0;
WindowRef g_last_activated = nullptr;
}  // namespace

void set_native_undo_menu_texts(UndoMenuTextLookup lookup) { g_lookup = lookup; }
int native_highlight_redraws() { return g_highlight_redraws; }
WindowRef native_last_activated_window() { return g_last_activated; }

void activate_diagram_window(WindowRef window) { g_last_activated = window; }

void redraw_selection_highlight(ViewWindow* view) {
  if (view) ++g_highlight_redraws;
}

bool undo_menu_source_text(WindowRef, const UndoTextSource& source, char* buffer,
                           std::size_t size) {
  if (!buffer || size == 0) return false;
  buffer[0] = '\0';
  const char* text = g_lookup ? g_lookup(source) : nullptr;
  if (!text) return false;
  std::strncpy(buffer, text, size - 1);
  buffer[size - 1] = '\0';
  return true;
}

void set_undo_menu_item(WindowRef, const char*, bool) {}

}  // namespace zent
