// The mouse and keyboard hooks of the program's thread. They gather the facts of a gesture,
// let the portable rules decide, and only post to the frame (or toggle the overwrite flag)
// before they return: no command, menu or box runs inside a hook.
#include "app/input_hooks_win.h"

#include "app/context_menu_win.h"
#include "app/help_status.h"
#include "app/help_status_win.h"
#include "app/input_hooks.h"
#include "app/resources/frame_ids.h"
#include "app/startup_win.h"
#include "app/toolbar_host_win.h"
#include "editor/inplace_edit_win.h"
#include "editor/mouse_modes.h"
#include "editor/overview_win.h"
#include "editor/search_state.h"
#include "editor/structure_list_win.h"
#include "editor/text_edit.h"
#include "editor/tool_windows.h"
#include "toolbar/toolbar_api.h"

namespace zent {

namespace {

HHOOK g_mouse_hook = nullptr;
HHOOK g_keyboard_hook = nullptr;
HWND g_frame = nullptr;

constexpr UINT kInplaceHelpButton = 2383;

bool down(int key) { return GetKeyState(key) < 0; }

// One of the tool windows or bars (Overview, Structure list, Page preview, Result file,
// tool box, toolbar, status bar).
bool is_tool_or_bar(HWND window) {
  if (!window) return false;
  if (tool_window_kind(window) != TOOL_WINDOW_COUNT) return true;
  return window == overview_window() || window == page_preview_window() ||
         window == structure_list_window() || window == toolbar_window ||
         window == toolbox_window || window == status_bar_window();
}

HookWindow classify(HWND window) {
  if (!window || !IsWindow(window)) return HookWindow::none;
  if (mdi_client_window && window == mdi_client_window) return HookWindow::mdi_client;
  // A minimized diagram window has no context menu.
  if (mdi_client_window && GetParent(window) == mdi_client_window)
    return IsIconic(window) ? HookWindow::none : HookWindow::diagram;
  HWND field = inplace_edit_window();
  if (field && window == field && IsWindowVisible(field)) return HookWindow::inplace_field;
  if (is_tool_or_bar(window) || is_tool_or_bar(GetParent(window))) return HookWindow::tool;
  return HookWindow::none;
}

// Fills the request, posts its command to the frame and marks it pending.
void post_request(unsigned menu, HWND window, POINT point, int hit_test, bool from_mouse) {
  ContextRequest request;
  request.x = static_cast<std::int16_t>(point.x);
  request.y = static_cast<std::int16_t>(point.y);
  request.tick = GetTickCount();
  request.window = window;
  request.hit_test = static_cast<std::int16_t>(hit_test);
  request.from_mouse = from_mouse;
  request.command = menu;
  if (!claim_context_request(request)) return;
  // The command carries no address: the menu reads the program's own request.
  if (!PostMessageA(g_frame, WM_COMMAND, MAKEWPARAM(menu, 0), 0)) set_context_request_pending(false);
}

bool menu_item_enabled(HWND frame, UINT command) {
  HMENU menu = frame ? GetMenu(frame) : nullptr;
  const UINT state = menu ? GetMenuState(menu, command, MF_BYCOMMAND) : 0xFFFFFFFFu;
  return state != 0xFFFFFFFFu && !(state & (MF_GRAYED | MF_DISABLED));
}

// Whether a toolbar button is there and enabled (-1: no toolbar or no such button).
bool tool_button_enabled(UINT command) {
  const int state = tool_button_state(command);
  return state >= 0 && (state & BTNSTATE_ENABLED);
}

// The facts of a key event. The menus, the toolbar and the windows are asked only for the
// few keys whose rules need them: the hook runs for every key down, up, repeat and peek.
KeyFacts key_facts(int code, WPARAM key, LPARAM data) {
  KeyFacts facts;
  facts.code = code;
  facts.key = static_cast<unsigned>(key);
  facts.data = static_cast<std::uint32_t>(data);
  facts.shift = down(VK_SHIFT);
  facts.ctrl = down(VK_CONTROL);
  facts.alt = down(VK_MENU);
  if (!key_needs_program_state(facts.key, facts.alt)) return facts;
  facts.left_button = down(VK_LBUTTON);
  facts.right_button = down(VK_RBUTTON);
  facts.menu_active = is_menu_active();
  facts.pending = context_request_pending();
  facts.mouse_mode = current_mouse_mode;
  facts.dialog_help_context = help_state.dialog_help_context;
  facts.search_text = search_state && search_state->search_text[0] != '\0';
  facts.help_item_enabled = menu_item_enabled(g_frame, CMD_HELP_ON_TEXT);
  facts.help_button_enabled = tool_button_enabled(kInplaceHelpButton);
  HWND field = inplace_edit_window();
  facts.inplace_focused = field && GetFocus() == field;
  return facts;
}

// True when the key is taken.
bool run_key_decision(const KeyDecision& decision, LPARAM data) {
  switch (decision.action) {
    case KeyAction::keyboard_request:
      return context_request_from_keyboard(last_active_target(g_frame));
    case KeyAction::send_command:
      PostMessageA(g_frame, WM_COMMAND, MAKEWPARAM(decision.command, 0), 0);
      return true;
    case KeyAction::send_f3: {
      HWND popup = GetLastActivePopup(g_frame);
      if (popup) PostMessageA(popup, WM_KEYDOWN, VK_F3, data);
      return true;
    }
    case KeyAction::toggle_overwrite:
      // Every edit field types with the frame's flag; the key goes on to the window.
      toggle_overwrite_mode();
      update_key_panes();
      return false;
    case KeyAction::take:
      return true;
    case KeyAction::pass:
    default:
      return false;
  }
}

}  // namespace

bool context_request_from_mouse(HWND window, int hit_test, POINT point) {
  ContextFacts facts;
  facts.window = classify(window);
  facts.mouse_mode = current_mouse_mode;
  facts.client_hit = hit_test == HTCLIENT;
  facts.left_button = down(VK_LBUTTON);
  facts.pending = context_request_pending();
  const unsigned menu = context_menu_for_mouse(facts);
  if (!menu || !g_frame) return false;
  SetFocus(window);
  post_request(menu, window, point, hit_test, true);
  return true;
}

bool context_request_from_keyboard(HWND window) {
  ContextFacts facts;
  facts.window = classify(window);
  facts.mouse_mode = current_mouse_mode;
  facts.left_button = down(VK_LBUTTON);
  facts.pending = context_request_pending();
  facts.shift = down(VK_SHIFT);
  facts.ctrl = down(VK_CONTROL);
  facts.alt = down(VK_MENU);
  const KeyboardContext decision = context_menu_for_keyboard(facts);
  if (decision.menu && g_frame) {
    if (decision.focus_field) SetFocus(window);
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    post_request(decision.menu, window, cursor, 0, false);
  }
  return decision.taken;
}

bool install_input_hooks(HWND frame, HINSTANCE instance) {
  remove_input_hooks();
  g_frame = frame;
  const bool tables = load_context_menu_tables(instance);
  const DWORD thread = GetCurrentThreadId();
  g_mouse_hook = SetWindowsHookExA(WH_MOUSE, MOUSEFILTERPROC, nullptr, thread);
  g_keyboard_hook = SetWindowsHookExA(WH_KEYBOARD, KEYBOARDFILTERPROC, nullptr, thread);
  return tables && g_mouse_hook && g_keyboard_hook;
}

void remove_input_hooks() {
  if (g_mouse_hook) UnhookWindowsHookEx(g_mouse_hook);
  if (g_keyboard_hook) UnhookWindowsHookEx(g_keyboard_hook);
  g_mouse_hook = nullptr;
  g_keyboard_hook = nullptr;
  free_context_menu_tables();
  set_context_request_pending(false);
  g_frame = nullptr;
}

}  // namespace zent

extern "C" LRESULT CALLBACK MOUSEFILTERPROC(int code, WPARAM message, LPARAM data) {
  using namespace zent;
  const auto* mouse = reinterpret_cast<const MOUSEHOOKSTRUCT*>(data);
  if (mouse && mouse_hook_considers(code, static_cast<unsigned>(message)) && !context_request_pending() &&
      !is_menu_active() && context_request_from_mouse(mouse->hwnd, static_cast<int>(mouse->wHitTestCode), mouse->pt))
    return 1;  // the press is discarded: the menu takes its place
  return CallNextHookEx(g_mouse_hook, code, message, data);
}

extern "C" LRESULT CALLBACK KEYBOARDFILTERPROC(int code, WPARAM key, LPARAM data) {
  using namespace zent;
  if (code >= 0 && g_frame && run_key_decision(keyboard_hook_decision(key_facts(code, key, data)), data))
    return 1;
  return CallNextHookEx(g_keyboard_hook, code, key, data);
}
