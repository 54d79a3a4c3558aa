// The registry of open tool windows and the active modeless dialog.
#include "editor/tool_windows.h"

namespace zent {

namespace {

// Keeps one slot per tool window kind, holding its handle and an optional refresh function, plus a
// separate slot for the active modeless dialog. A registration lasts until null is recorded for
// its kind, which also drops the refresh. Closing a tool window releases the dialog slot too when
// it holds the same handle.
struct Registered {
  WindowRef window = nullptr;
  ToolWindowRefresh refresh = nullptr;
};

Registered tool_windows[TOOL_WINDOW_COUNT];
WindowRef active_dialog = nullptr;

bool valid(ToolWindow which) { return which >= 0 && which < TOOL_WINDOW_COUNT; }

}  // namespace

void set_tool_window(ToolWindow which, WindowRef window) {
  if (!valid(which)) return;
  Registered& entry = tool_windows[which];
  // Must run before entry.window is overwritten, since the old handle tells whether the closing
  // window was the active dialog.
  if (!window && entry.window == active_dialog) active_dialog = nullptr;
  entry.window = window;
  if (!window) entry.refresh = nullptr;
}

WindowRef tool_window_of(ToolWindow which) { return valid(which) ? tool_windows[which].window : nullptr; }

ToolWindow tool_window_kind(WindowRef window) {
  // Closed kinds hold null, so null would otherwise match one of them.
  if (!window) return TOOL_WINDOW_COUNT;
  for (int i = 0; i < TOOL_WINDOW_COUNT; ++i)
    if (tool_windows[i].window == window) return static_cast<ToolWindow>(i);
  return TOOL_WINDOW_COUNT;
}

void set_tool_window_refresh(ToolWindow which, ToolWindowRefresh refresh) {
  if (valid(which)) tool_windows[which].refresh = refresh;
}

void refresh_tool_windows(Construct* root) {
  for (const Registered& entry : tool_windows)
    if (entry.window && entry.refresh) entry.refresh(root);
}

void set_active_modeless_dialog(WindowRef dialog) { active_dialog = dialog; }

WindowRef active_modeless_dialog() { return active_dialog; }

void release_active_modeless_dialog(WindowRef dialog) {
  if (active_dialog == dialog) active_dialog = nullptr;
}

void clear_tool_windows() {
  for (Registered& entry : tool_windows) entry = Registered();
  active_dialog = nullptr;
}

}  // namespace zent
