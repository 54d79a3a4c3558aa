// Menu state on Win32: the running program's state gathered for the calculator, and the
// result applied to the frame's menu and handed to the toolbar seam.
#include <windows.h>

#include "editor/menu_state_win.h"

#include <cstring>

#include "core/formats/clipboard_block.h"
#include "core/platform/helpers.h"
#include "core/platform/text_fit.h"
#include "editor/mouse_modes.h"
#include "editor/search_state.h"
#include "editor/selected_text.h"
#include "editor/undo.h"
#include "editor/view.h"
#include "editor/view_host.h"

namespace zent {

namespace {

// Reads the program's state into one MenuStateInput, has the compute functions turn it into
// command states, and writes those into the frame's menu. Command states go through
// enable_command, so the button sink hears the same answer as the menu item. The sources and the
// sink are shared by the whole module and take effect at the next gather or change. Items have to
// be set before popups, because a popup's gray state is worked out from the current states of the
// items below it.
MenuStateSources g_sources;
CommandButtonSink g_button_sink = nullptr;

constexpr UINT kFileNew = 2200;            // the File popup holds it; Edit follows, Insert after
constexpr UINT kUndo = 2310;               // the Edit popup holds it
constexpr int kEnclosePosition = 13;       // of the Edit popup
constexpr UINT kRepeatCommand = 7100;

bool ask(bool (*source)()) { return source && source(); }

// The Edit and Insert popups by their place after the File popup.
int file_position(HMENU menu) { return find_menu_position(menu, kFileNew); }

// The calculator's flag and the command filter must both agree; a command the filter rejects is
// grayed even when the calculator allows it.
void apply_state(HMENU menu, const CommandState& s) {
  const bool enabled = (s.flags & COMMAND_ENABLED) && command_passes_filter(s.id);
  enable_command(menu, s.id, enabled);
  // Only this command carries a check mark; COMMAND_CHECKED on another id has no effect here.
  if (s.id == kRepeatCommand)
    CheckMenuItem(menu, s.id, MF_BYCOMMAND | ((s.flags & COMMAND_CHECKED) ? MF_CHECKED : MF_UNCHECKED));
}

// A submenu keeps itself enabled whatever its items say; its own submenus are grayed when
// none of their items is enabled.
void keep_popup_enabled(HMENU parent, int position) {
  if (!parent || position < 0) return;
  // This call may gray the popup itself because of its items, so the enabling line has to come
  // second. The nested submenus keep the state computed here.
  enable_popup_if_any(parent, position);
  EnableMenuItem(parent, static_cast<UINT>(position), MF_BYPOSITION | MF_ENABLED);
}

void apply(HWND frame, const MenuStates& states, bool insert_menu) {
  HMENU menu = frame ? GetMenu(frame) : nullptr;
  if (!menu) return;
  // The items come first, since the popup passes below read their states back from the menu.
  for (int i = 0; i < states.count; ++i) apply_state(menu, states.items[i]);
  // Edit and Insert are found relative to File because the bar can shift: with a maximized MDI
  // child's system menu at position 0, File is at 1, Edit at 2 and Insert at 3.
  int file = file_position(menu);
  if (file < 0) return;
  HMENU edit = GetSubMenu(menu, file + 1);
  if (edit) keep_popup_enabled(edit, kEnclosePosition);
  if (insert_menu) keep_popup_enabled(menu, file + 2);
}

bool is_enabled_item(HMENU menu, UINT position) {
  // For a position that does not exist GetMenuState returns -1, which counts as not enabled.
  UINT state = GetMenuState(menu, position, MF_BYPOSITION);
  return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

}  // namespace

// The whole struct is replaced, so a member left null falls back to its default even if an earlier
// call had filled it.
void set_menu_state_sources(const MenuStateSources& sources) { g_sources = sources; }
// A new sink is not told the states set before it; it learns them from the next update.
void set_command_button_sink(CommandButtonSink sink) { g_button_sink = sink; }

MenuStateInput gather_menu_state_input() {
  MenuStateInput in;
  ViewWindow* view = current_view;
  in.root = diagram_root();
  in.has_window = view && view->window;
  // Without a current view these fields keep the defaults of MenuStateInput.
  if (view) {
    in.shown_segment = view->shown_segment;
    in.first = view->selection_first;
    in.last = view->selection_last;
    in.caret = view->caret;
    in.other_segment_shown = find_view_of_other_segment(view) != nullptr;
  }
  in.clipboard_has_diagram = has_clipboard_diagram();
  in.clipboard_has_text = IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_OEMTEXT);
  in.undo = g_sources.undo_state ? g_sources.undo_state() : undo_group_state();
  in.mouse_mode = g_sources.mouse_mode ? g_sources.mouse_mode() : current_mouse_mode;
  // Depends on in.mouse_mode set just above: without a source the host is asked only while an
  // insertion point is being picked.
  if (g_sources.pending_command) {
    in.pending_command = g_sources.pending_command();
  } else if (in.mouse_mode == MOUSE_MODE_INSERTION_POINT && view_host().current_command) {
    in.pending_command = view_host().current_command();
  }
  in.external_editor_configured = ask(g_sources.external_editor_configured);
  in.text_editor_is_dialog = ask(g_sources.text_editor_is_dialog);
  // Continue search needs a stored search text.
  in.search_text_set = search_state && search_state->search_text[0];
  in.help_on_text_option = ask(g_sources.help_on_text_option);
  in.has_text_or_word = ask(g_sources.has_text_or_word);
  // The source decides if there is one, then the host's tool window; with neither the list counts
  // as closed.
  in.structure_list_open = g_sources.structure_list_open
                               ? g_sources.structure_list_open()
                               : view_host().tool_window && view_host().tool_window(TOOL_STRUCTURE_LIST);
  in.repeat_commands = ask(g_sources.repeat_commands);
  in.browser_loaded = ask(g_sources.browser_loaded);
  // The word is copied only when a loaded browser could use it, so both answers must be gathered
  // before this test.
  if (in.browser_loaded && in.has_text_or_word && current_view) {
    char* word = copy_selected_text(current_view, 0xFFFF, 0);
    in.browsable_word = is_browsable_word(word);
    // The copied word belongs to this function and is released once tested.
    if (word) free_block(word);
  }
  in.definition_support = ask(g_sources.definition_support);
  in.references_support = ask(g_sources.references_support);
  return in;
}

void update_command_states(HWND frame) {
  MenuStates states;
  compute_menu_states(gather_menu_state_input(), &states);
  apply(frame, states, true);
}

void refresh_edit_menu(HWND frame) {
  MenuStates states;
  compute_edit_menu_states(gather_menu_state_input(), &states);
  // Passing false leaves the Insert popup's own state as it is.
  apply(frame, states, false);
}

void command_states_hook(WindowRef frame) { update_command_states(static_cast<HWND>(frame)); }

void update_edit_popup(HWND frame, HMENU popup) {
  if (!frame || !popup) return;
  MenuStates states;
  MenuStateInput in = gather_menu_state_input();
  compute_edit_menu_states(in, &states);
  HMENU menu = GetMenu(frame);
  // Of the computed Edit states just Paste is applied, by command through the frame's bar; the
  // other commands keep what an earlier update gave them.
  if (const CommandState* paste = find_command_state(states, 2630)) apply_state(menu, *paste);
  keep_popup_enabled(popup, kEnclosePosition);
}

void update_enclose_menu(HWND frame, HMENU popup) {
  if (!frame || !popup) return;
  MenuStateInput in = gather_menu_state_input();
  std::uint16_t role = 0;
  // The owner and the role it fills in decide below whether the selection may be enclosed.
  Construct* owner = in.first ? get_owner(in.first, &role) : nullptr;
  // Otherwise the items keep what the Edit menu's update gave them.
  if (!in.has_window || !may_enclose_selection(in.shown_segment, in.first, in.last, owner, role)) return;
  MenuStates states;
  compute_enclose_states(in, &states);
  for (int i = 0; i < states.count; ++i) apply_state(popup, states.items[i]);
  // Runs after the items are set, because each nested submenu takes its gray state from them.
  for (int i = 0, n = GetMenuItemCount(popup); i < n; ++i)
    if (GetSubMenu(popup, i)) enable_popup_if_any(popup, i);
}

HMENU edit_popup(HMENU bar) {
  const int position = find_menu_position(bar, kUndo);
  return position >= 0 ? GetSubMenu(bar, position) : nullptr;
}

HMENU enclose_popup(HMENU edit) { return edit ? GetSubMenu(edit, kEnclosePosition) : nullptr; }

void refresh_edit_popups(HWND frame) {
  HMENU edit = frame ? edit_popup(GetMenu(frame)) : nullptr;
  if (!edit) return;
  // The Enclose items are set first, so the pass update_edit_popup makes over that submenu already
  // sees their new states.
  if (HMENU enclose = enclose_popup(edit)) update_enclose_menu(frame, enclose);
  update_edit_popup(frame, edit);
}

void enable_command(HMENU menu, UINT id, bool enable) {
  // The sink is called even when the menu is null or lacks the id, so a button without a menu item
  // still follows.
  if (g_button_sink) g_button_sink(id, enable);
  if (menu) EnableMenuItem(menu, id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

// The index belongs to the level of this call; the recursion's own result only says found or not.
// An id nested anywhere in the third popup of a bar gives 2.
int find_menu_position(HMENU menu, UINT id) {
  if (!menu) return -1;
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      if (find_menu_position(sub, id) >= 0) return i;
    } else if (GetMenuItemID(menu, i) == id) {
      return i;
    }
  }
  return -1;
}

// The flag runs opposite to enable_command: true grays. The outermost submenu's own entry in
// `menu` is not touched, while nested entries change along with their contents.
void enable_popup_items(HMENU menu, int position, bool gray) {
  HMENU sub = menu ? GetSubMenu(menu, position) : nullptr;
  if (!sub) return;
  for (int i = 0, n = GetMenuItemCount(sub); i < n; ++i) {
    if (GetSubMenu(sub, i)) {
      enable_popup_items(sub, i, gray);
    } else {
      UINT id = GetMenuItemID(sub, i);
      // Separators have id 0, and -1 means no command id, so neither is reported.
      if (id && id != static_cast<UINT>(-1) && g_button_sink) g_button_sink(id, !gray);
    }
    EnableMenuItem(sub, static_cast<UINT>(i), MF_BYPOSITION | (gray ? MF_GRAYED : MF_ENABLED));
  }
}

bool enable_popup_if_any(HMENU menu, int position) {
  if (!menu || position < 0) return false;
  HMENU sub = GetSubMenu(menu, position);
  // A plain item only reports its state and is not changed.
  if (!sub) return is_enabled_item(menu, static_cast<UINT>(position));
  bool any = false;
  for (int i = 0, n = GetMenuItemCount(sub); i < n; ++i) {
    UINT id = GetMenuItemID(sub, i);
    if (id == 0) continue;  // separators
    // There is no early exit once the answer is known, because the submenus still to come need
    // their own gray state set too.
    if (enable_popup_if_any(sub, i)) any = true;
  }
  // A submenu that is empty or holds only separators ends up gray.
  EnableMenuItem(menu, static_cast<UINT>(position), MF_BYPOSITION | (any ? MF_ENABLED : MF_GRAYED));
  return any;
}

bool truncate_menu_text(HMENU menu, UINT id, char character) {
  char text[256] = "";
  // At most 255 characters are read, so a longer text is also shortened to that when it is written
  // back.
  const int length = menu ? GetMenuStringA(menu, id, text, sizeof text, MF_BYCOMMAND) : 0;
  if (length <= 0) return false;
  // Cutting at a tab turns an Undo text followed by a tab and its shortcut into plain Undo. A text
  // without the character is written back unchanged and still counts as success.
  if (char* cut = std::strchr(text, character)) *cut = '\0';
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = text;
  return SetMenuItemInfoA(menu, id, FALSE, &info) != 0;
}

}  // namespace zent
