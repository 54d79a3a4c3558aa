// Keyboard navigation on Win32: the window command handling and the redraw of a moved
// selection.
#include <windows.h>

#include "editor/navigation_win.h"

#include "editor/menu_state.h"
#include "editor/navigation.h"
#include "editor/selection.h"
#include "editor/view_win.h"
#include "render/output_device.h"

namespace zent {

namespace {

// A moved selection: when the window scrolled its picture is repainted with the new
// highlight, otherwise only the highlight (and caret) change; then the menus follow.
void selection_moved(ViewWindow* view, bool scrolled) {
  HWND window = static_cast<HWND>(view->window);
  if (window) {
    if (scrolled) {
      reset_highlight_rect(view, OUTPUT_WINDOW);
      refresh_view(view->window, view, REFRESH_FRAME);
    } else {
      update_selection_highlight(window, nullptr, view);
    }
  }
  request_command_states();
}

void install_display_once() {
  static bool installed = false;
  if (installed) return;
  NavigationDisplay display;
  display.selection_moved = selection_moved;
  set_navigation_display(display);
  installed = true;
}

}  // namespace

bool handle_navigation_command(HWND window, UINT command) {
  const bool navigation = (command >= kFirstNavigationCommand && command <= kLastNavigationCommand) ||
                          command == CMD_INSERT_BEFORE_SELECTION || command == CMD_INSERT_AFTER_SELECTION;
  if (!navigation) return false;
  install_display_once();
  view_navigation_command(command, view_of_window(window));
  return true;
}

}  // namespace zent
