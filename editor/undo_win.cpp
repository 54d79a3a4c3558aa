// The Win32 side of undo: activating the window a step names, redrawing a selection
// highlight, and the Undo item of the frame's menu.
#include <windows.h>

#include <cstring>

#include "editor/undo.h"
#include "editor/undo_platform.h"
#include "editor/view_host.h"
#include "editor/view_win.h"

namespace zent {

namespace {

constexpr UINT kNewCommand = 2200;      // first item of the File popup
constexpr int kEnclosePosition = 13;    // the Enclose popup inside the Edit popup
constexpr int kMenuTextLimit = 80;

// The position of the File popup in the menu bar (a maximised MDI child puts its system menu
// in front of it).
int file_popup_position(HMENU menu) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    HMENU popup = GetSubMenu(menu, i);
    if (popup && GetMenuState(popup, kNewCommand, MF_BYCOMMAND) != static_cast<UINT>(-1)) return i;
  }
  return -1;
}

}  // namespace

void activate_diagram_window(WindowRef window) {
  HWND child = static_cast<HWND>(window);
  HWND client = static_cast<HWND>(view_host().mdi_client);
  if (child && client) SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
}

void redraw_selection_highlight(ViewWindow* view) {
  if (!view || !view->window) return;
  HWND window = static_cast<HWND>(view->window);
  if (HDC dc = get_view_dc(window)) {
    update_selection_highlight(window, dc, view);
    release_view_dc(window, dc);
  }
}

bool undo_menu_source_text(WindowRef frame, const UndoTextSource& source, char* buffer,
                           std::size_t size) {
  bool found = false;
  if (undo_lookup_text(source, buffer, size, &found)) return found;
  if (!buffer || size == 0) return false;
  buffer[0] = '\0';
  HMENU menu = frame ? GetMenu(static_cast<HWND>(frame)) : nullptr;
  if (!menu) return false;
  int limit = static_cast<int>(size < kMenuTextLimit + 1 ? size : kMenuTextLimit + 1);
  int got = 0;
  if (source.kind == UNDO_TEXT_ITEM) {
    got = GetMenuStringA(menu, static_cast<UINT>(source.id), buffer, limit, MF_BYCOMMAND);
  } else if (source.kind == UNDO_TEXT_POPUP) {
    int file = file_popup_position(menu);
    if (file < 0) return false;
    if (source.id == UNDO_POPUP_INSERT) {
      got = GetMenuStringA(menu, static_cast<UINT>(file + 2), buffer, limit, MF_BYPOSITION);
    } else if (HMENU edit = GetSubMenu(menu, file + 1)) {
      got = GetMenuStringA(edit, kEnclosePosition, buffer, limit, MF_BYPOSITION);
    }
  }
  buffer[size - 1] = '\0';
  return got > 0;
}

void set_undo_menu_item(WindowRef frame, const char* text, bool enabled) {
  HMENU menu = frame ? GetMenu(static_cast<HWND>(frame)) : nullptr;
  if (!menu || !text) return;
  UINT state = GetMenuState(menu, kUndoCommand, MF_BYCOMMAND);
  if (state == static_cast<UINT>(-1)) return;
  UINT flags = MF_BYCOMMAND | MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED);
  ModifyMenuA(menu, kUndoCommand, flags, kUndoCommand, text);
  DrawMenuBar(static_cast<HWND>(frame));
}

}  // namespace zent
