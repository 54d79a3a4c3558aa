// The window entries of the mouse modes without windows: no message reaches a window, and
// what the entries do to the records (selection, caret, capture flag, prompt and cursor
// name) happens as on Windows, with the canvases of the installed view system.
#include "editor/mouse_modes.h"

#include "editor/drop_rules.h"
#include "editor/edit_commands.h"
#include "editor/selection.h"
#include "editor/undo.h"
#include "editor/view_host.h"

namespace zent {

namespace {

ViewWindow* view_of(WindowRef window) {
  return window ? find_view(view_ring(), nullptr, window, nullptr) : nullptr;
}

std::uint16_t picking_command() {
  if (UndoGroup* group = running_undo_group()) return group->command;
  const ViewHost& host = view_host();
  return host.current_command ? host.current_command() : 0;
}

}  // namespace

bool dispatch_view_mouse(WindowRef, unsigned, std::uintptr_t, std::intptr_t) { return false; }

void view_capture_lost(WindowRef) { view_capture_active = 0; }

void picking_window_switch(WindowRef, bool) {}

void set_insertion_cursor(const ConstructRange* pending, Construct* anchor, std::uint16_t role,
                          bool insert_after) {
  std::uint16_t command = picking_command();
  char name[32];
  std::uint16_t prompt = insertion_cursor_choice(
      get_insertion_cursor_name(command), anchor != nullptr,
      target_replaces_placeholder(pending, anchor, role, command), insert_after, name, sizeof name);
  const EditCommandPlatform& platform = edit_command_platform();
  if (platform.set_mode_prompt) platform.set_mode_prompt(prompt);
  remember_insertion_cursor(name, prompt);
}

void extend_selection_to(WindowRef window, void*, const HitRecord& anchor, const HitRecord& end, bool) {
  select_press_range(view_of(window), anchor.construct, end.construct);
}

void finish_selection(WindowRef window, void*, const HitRecord& anchor, const HitRecord& end) {
  view_capture_active = 0;
  ViewWindow* view = view_of(window);
  if (!view || !anchor.construct) return;
  Canvas* canvas = view_system() ? view_system()->open_canvas(view) : nullptr;
  finish_press_selection(view, canvas, anchor, end);
  if (canvas) view_system()->close_canvas(view, canvas);
}

bool start_click_timer(WindowRef, void*, ViewWindow*, Construct*) { return false; }

void stop_click_timer(WindowRef) {}

}  // namespace zent
