// The confirmation bars 532 and 567 on Win32: placement on the screen, the button states,
// the commands (decided by editor/replace.cpp) and F3 through a message-filter hook.
#include "editor/replace_win.h"

#include "core/platform/message_box.h"
#include "editor/menu_state_win.h"
#include "editor/replace.h"
#include "editor/resources/replace_bars_ids.h"
#include "editor/search.h"
#include "editor/search_state.h"
#include "editor/search_win.h"
#include "editor/view.h"
#include "render/representation_dialog_win.h"

namespace zent {

namespace {

// The bar that is open (one at a time: it is modal) and the window it was opened for.
struct OpenBar {
  HWND bar = nullptr;
  HWND owner = nullptr;
  HHOOK filter = nullptr;
};
OpenBar g_open;

Rect rect_of(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return {r.left, r.top, r.right, r.bottom};
}

// Windows 3.95 and later know top-most windows such as a task bar.
bool knows_topmost_windows() {
  const DWORD version = GetVersion();
  const int major = LOBYTE(LOWORD(version));
  const int minor = HIBYTE(LOWORD(version));
  return major >= 4 || (major == 3 && minor >= 95);
}

bool topmost_window_at(void*, std::int32_t x, std::int32_t y, Rect* rect) {
  POINT pt{x, y};
  HWND hit = WindowFromPoint(pt);
  if (!hit) return false;
  // A child control under the point belongs to the top-level window that is top-most.
  HWND top = GetAncestor(hit, GA_ROOT);
  if (!top) top = hit;
  if (!(GetWindowLongPtrA(top, GWL_EXSTYLE) & WS_EX_TOPMOST)) return false;
  *rect = rect_of(top);
  return true;
}

BarButtonState button_state(HWND bar, int id) {
  BarButtonState s{};
  HWND button = GetDlgItem(bar, id);
  if (!button) return s;
  s.exists = true;
  s.enabled = IsWindowEnabled(button) != FALSE;
  s.has_focus = GetFocus() == button;
  s.is_default = (GetWindowLongPtrA(button, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
  return s;
}

void init_bar(HWND bar) {
  g_open.bar = bar;
  // The bar's parent is the window it was opened for.
  HWND owner = GetParent(bar);
  if (owner) g_open.owner = owner;
  owner = g_open.owner;
  const Rect bar_rect = rect_of(bar);
  const Rect owner_rect = owner ? rect_of(owner) : Rect{0, 0, 0, 0};
  BarScreenProbe probe;
  probe.topmost_window_at = topmost_window_at;
  const BarPoint at = place_confirmation_bar(owner_rect, bar_rect, GetSystemMetrics(SM_CXSCREEN),
                                             GetSystemMetrics(SM_CYSCREEN),
                                             knows_topmost_windows() ? &probe : nullptr);
  MoveWindow(bar, at.x, at.y, bar_rect.right - bar_rect.left, bar_rect.bottom - bar_rect.top, TRUE);
  update_bar_buttons(bar);
  HWND replace = GetDlgItem(bar, BAR_REPLACE);
  const int focus = initial_bar_focus(replace != nullptr, replace && IsWindowEnabled(replace));
  if (HWND target = GetDlgItem(bar, focus)) SetFocus(target);
}

void bar_command(HWND bar, int control) {
  const BarOutcome out = confirmation_bar_command(g_open.owner, control);
  if (out.update_buttons) update_bar_buttons(bar);
  if (out.show_hit && current_view)
    show_search_hit(static_cast<HWND>(current_view->window));
  if (out.update_command_states) update_command_states(g_open.owner);
  if (out.too_long_message) message_box(kTextTooLongMessage, 0, 0);
  if (out.count_message)
    message_box(kReplacedCountMessage, BOX_OK | BOX_ICON_ASTERISK, 0,
                static_cast<long>(out.replacement_count));
  if (out.end_bar) EndDialog(bar, out.result);
}

// Keys go to the focused button, not to the bar: F3 is caught in the dialog's message loop.
LRESULT CALLBACK bar_key_filter(int code, WPARAM wparam, LPARAM lparam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lparam);
  if (code == MSGF_DIALOGBOX && msg && g_open.bar && msg->message == WM_KEYDOWN &&
      msg->wParam == VK_F3 && (msg->hwnd == g_open.bar || IsChild(g_open.bar, msg->hwnd))) {
    SendMessageA(g_open.bar, WM_COMMAND, MAKEWPARAM(BAR_SKIP, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(g_open.bar, BAR_SKIP)));
    return 1;
  }
  return CallNextHookEx(g_open.filter, code, wparam, lparam);
}

// Before a button is disabled its focus and its default style move to its fallback.
void apply_button_change(HWND bar, const BarButtonChange& change) {
  HWND button = GetDlgItem(bar, change.control);
  if (!button) return;
  if (!change.enable) {
    if (change.move_focus_to)
      if (HWND to = GetDlgItem(bar, change.move_focus_to)) SetFocus(to);
    if (change.move_default_to) {
      SendMessageA(button, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      SendMessageA(bar, DM_SETDEFID, change.move_default_to, 0);
      if (HWND to = GetDlgItem(bar, change.move_default_to))
        SendMessageA(to, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      InvalidateRect(button, nullptr, TRUE);
      UpdateWindow(button);
    }
  }
  EnableWindow(button, change.enable ? TRUE : FALSE);
}

}  // namespace

void update_bar_buttons(HWND bar) {
  if (!bar) return;
  const BarButtonPlan plan =
      plan_bar_buttons(button_state(bar, BAR_REPLACE), button_state(bar, BAR_SKIP),
                       button_state(bar, BAR_REPLACE_ALL), search_walk.replace_enabled != 0,
                       search_walk.replace_all_enabled != 0);
  for (int i = 0; i < plan.count; ++i) apply_button_change(bar, plan.changes[i]);
}

int run_confirmation_bar(HWND owner) {
  const bool replacing = search_state && search_state->replace;
  const OpenBar outer = g_open;
  g_open = OpenBar{};
  g_open.owner = owner;
  g_open.filter = SetWindowsHookExA(WH_MSGFILTER, bar_key_filter, nullptr, GetCurrentThreadId());
  // Through the help manager's wrapper, which keeps the tool windows disabled meanwhile.
  const INT_PTR result =
      run_render_dialog(owner, replacing ? IDD_REPLACE_BAR : IDD_SEARCH_BAR, ERSETZEN_PROC, 0, 0);
  if (g_open.filter) UnhookWindowsHookEx(g_open.filter);
  g_open = outer;
  return result != 0 ? 1 : 0;
}

}  // namespace zent

extern "C" INT_PTR CALLBACK ERSETZEN_PROC(HWND bar, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      zent::init_bar(bar);
      return FALSE;  // the focus is set
    case WM_KEYDOWN:
      if (wparam != VK_F3) return FALSE;
      zent::bar_command(bar, zent::BAR_SKIP);
      return TRUE;
    case WM_COMMAND:
      zent::bar_command(bar, LOWORD(wparam));
      return TRUE;
    default:
      return FALSE;
  }
}
