// The navigation commands of a diagram window: refused while the mouse is held or a text is
// edited in place, Enter and Shift+Enter while a place is picked, every other key a move.
#include "editor/mouse_modes.h"
#include "editor/navigation.h"
#include "editor/range_edit.h"

namespace zent {

bool view_navigation_command(unsigned command, ViewWindow* view) {
  const bool insert = command == CMD_INSERT_BEFORE_SELECTION || command == CMD_INSERT_AFTER_SELECTION;
  if (!insert && (command < kFirstNavigationCommand || command > kLastNavigationCommand))
    return false;
  if (!view || navigation_refused(command, view_capture_active != 0, current_mouse_mode))
    return true;
  if (insert) {
    insert_pending_at_selection(view, command == CMD_INSERT_AFTER_SELECTION ? 1 : 0);
    return true;
  }
  NavigationStep step = navigation_step(command, view->selection_direction);
  navigate_selection(view, step.action, step.reveal);
  return true;
}

}  // namespace zent
