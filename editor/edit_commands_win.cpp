// The Win32 members of the editing commands' platform: WM_COMMAND to the frame, the frame
// menu's item states, held keys, cursors, the beep, window updates, the clipboard, new
// diagram windows and the text caret.
#include <windows.h>

#include <initializer_list>

#include "core/formats/clipboard_block.h"
#include "editor/edit_commands.h"
#include "editor/mouse_modes.h"
#include "editor/view_host.h"
#include "editor/view_win.h"

namespace zent {

namespace {

HWND as_hwnd(WindowRef w) { return static_cast<HWND>(w); }

void post_command(WindowRef frame, std::uint16_t id) {
  if (frame) PostMessageA(as_hwnd(frame), WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void send_command(WindowRef frame, std::uint16_t id) {
  if (frame) SendMessageA(as_hwnd(frame), WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

bool command_enabled(WindowRef frame, std::uint16_t id) {
  HMENU menu = frame ? GetMenu(as_hwnd(frame)) : nullptr;
  // A command without a menu item counts as enabled (the toolbox's own commands).
  if (!menu || GetMenuState(menu, id, MF_BYCOMMAND) == static_cast<UINT>(-1)) return true;
  return is_menu_item_enabled(menu, id);
}

unsigned held_keys() {
  unsigned keys = 0;
  if (GetKeyState(VK_SHIFT) < 0) keys |= HELD_KEY_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) keys |= HELD_KEY_CTRL;
  if (GetKeyState(VK_MENU) < 0) keys |= HELD_KEY_ALT;
  return keys;
}

// Whether the pointer is over the client area of a window of the MDI client (a diagram
// window), where an insertion cursor shows at once.
bool pointer_over_diagram_window() {
  POINT p;
  if (!GetCursorPos(&p)) return false;
  HWND under = WindowFromPoint(p);
  HWND client = as_hwnd(view_host().mdi_client);
  if (!under || !client || GetParent(under) != client) return false;
  return SendMessageA(under, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)) == HTCLIENT;
}

void show_cursor(EditCursor which, const char* resource) {
  switch (which) {
    case EditCursor::arrow:
      current_cursor = nullptr;
      SetCursor(LoadCursor(nullptr, IDC_ARROW));
      break;
    case EditCursor::busy:
      SetCursor(LoadCursor(nullptr, IDC_WAIT));
      break;
    case EditCursor::insertion: {
      HINSTANCE instance = static_cast<HINSTANCE>(view_host().instance);
      HCURSOR c = resource ? LoadCursorA(instance, resource) : nullptr;
      if (!c) c = LoadCursor(nullptr, IDC_CROSS);
      current_cursor = c;
      if (pointer_over_diagram_window()) SetCursor(c);
      break;
    }
  }
}

void beep() { MessageBeep(0); }

void update_windows(WindowRef window) {
  if (window) UpdateWindow(as_hwnd(window));
  if (current_view && current_view->window) UpdateWindow(as_hwnd(current_view->window));
  const ViewHost& host = view_host();
  if (!host.tool_window) return;
  for (int which : {TOOL_OVERVIEW, TOOL_PAGE_PREVIEW, TOOL_STRUCTURE_LIST})
    if (WindowRef tool = host.tool_window(which)) UpdateWindow(as_hwnd(tool));
}

bool put_clipboard_block(WindowRef frame, GlobalHandle block) {
  if (!block) return false;
  UINT format = private_clipboard_format();
  if (!format || !OpenClipboard(as_hwnd(frame))) {
    GlobalFree(static_cast<HGLOBAL>(block));
    return false;
  }
  EmptyClipboard();
  const bool put = SetClipboardData(format, static_cast<HANDLE>(block)) != nullptr;
  CloseClipboard();
  // The clipboard owns the block once it took it; otherwise it is ours to free.
  if (!put) GlobalFree(static_cast<HGLOBAL>(block));
  return put;
}

void update_caret(ViewWindow* view) {
  if (!view || !view->window) return;
  HWND window = as_hwnd(view->window);
  if (HDC dc = get_view_dc(window)) {
    update_text_caret(dc, view);
    release_view_dc(window, dc);
  }
}

// open_new_view keeps the current window when no new one can be made; the commands want
// to know, so that they show the segment in the current window instead.
ViewWindow* open_separate_view(ViewWindow* source) {
  ViewWindow* before = current_view;
  ViewWindow* made = open_new_view(source);
  return made && made != before ? made : nullptr;
}

}  // namespace

bool end_modes_for_menu(WindowRef frame) {
  stop_click_timer(nullptr);
  const bool has_window = current_view != nullptr;
  if (view_capture_active) return has_window;
  const EditCommandPlatform& p = edit_command_platform();
  if (p.end_inplace_edit && !p.end_inplace_edit()) return has_window;
  cancel_insertion_mode(frame);
  return has_window;
}

EditCommandPlatform system_edit_command_platform() {
  EditCommandPlatform p;
  p.post_command = post_command;
  p.send_command = send_command;
  p.command_enabled = command_enabled;
  p.held_keys = held_keys;
  p.show_cursor = show_cursor;
  p.beep = beep;
  p.update_windows = update_windows;
  p.put_clipboard_block = put_clipboard_block;
  p.open_new_view = open_separate_view;
  p.update_caret = update_caret;
  return p;
}

}  // namespace zent
