// Context menus on the system's menus: the frame's menu bar and menu 9900 read into the
// portable menu model, the menu built by the tables and tracked at the pending request, and
// whether any menu of the program is active.
#include "app/context_menu_win.h"

#include <string>
#include <vector>

#include "app/dispatch.h"
#include "app/frame_helpers_win.h"
#include "app/help_status.h"
#include "app/input_hooks.h"
#include "app/resources/context_menus_ids.h"
#include "app/resources/frame_ids.h"
#include "app/startup_win.h"
#include "app/toolbar_host_win.h"
#include "editor/menu_state_win.h"

namespace zent {

namespace {

bool g_tracking = false;

// The tables 9901-9904, read from their resources at start-up.
std::vector<ContextEntry> g_tables[4];

constexpr DWORD kMenuDelayMs = 200;   // a right button released sooner keeps the menu open

std::string menu_item_text(HMENU menu, int position) {
  const int length = GetMenuStringA(menu, static_cast<UINT>(position), nullptr, 0, MF_BYPOSITION);
  if (length <= 0) return std::string();
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
  GetMenuStringA(menu, static_cast<UINT>(position), buffer.data(), length + 1, MF_BYPOSITION);
  return std::string(buffer.data());
}

// The items of a system menu as the model holds them; `gray_unbuilt` grays the commands
// the program has no handler for, as the frame's popups show them.
MenuModel model_from_menu(HMENU menu, bool gray_unbuilt) {
  MenuModel model;
  const int count = menu ? GetMenuItemCount(menu) : 0;
  for (int i = 0; i < count; ++i) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state == 0xFFFFFFFFu) continue;
    MenuItem item;
    if (HMENU sub = GetSubMenu(menu, i)) {
      // A popup's state holds its item count in the high byte.
      item.flags = (state & 0xFF) | MENU_POPUP;
      item.id = 0xFFFFFFFFu;
      item.children = model_from_menu(sub, gray_unbuilt);
    } else {
      item.flags = state & (MENU_GRAYED | MENU_DISABLED | MENU_BITMAP | MENU_CHECKED |
                            MENU_OWNERDRAW | MENU_SEPARATOR);
      item.id = GetMenuItemID(menu, i);
      if (gray_unbuilt && !item.separator() && command_shown_gray(item.id)) item.flags |= MENU_GRAYED;
    }
    if (!item.separator() && !(item.flags & (MENU_BITMAP | MENU_OWNERDRAW)))
      item.text = menu_item_text(menu, i);
    model.push_back(std::move(item));
  }
  return model;
}

HMENU menu_from_model(const MenuModel& model, HMENU bar);

// The submenu a context menu shows for a popup of the menu bar: a copy of the bar's popup
// without accelerator texts and without what cannot be chosen; null when nothing is left.
HMENU bar_popup_copy(HMENU bar, const MenuItem& item) {
  HMENU source = GetSubMenu(bar, item.bar_position);
  if (source && item.inner_position >= 0) source = GetSubMenu(source, item.inner_position);
  HMENU copy = source ? copy_popup_menu(source) : nullptr;
  if (!copy) return nullptr;
  strip_menu_accelerators(copy);
  return prune_menu(copy);
}

// Appends the model's items to `menu`; the popups of the menu bar are copied from `bar`.
void append_items(HMENU menu, const MenuModel& model, HMENU bar) {
  for (const MenuItem& item : model) {
    const UINT state = item.flags & (MENU_GRAYED | MENU_DISABLED | MENU_CHECKED);
    if (item.separator()) {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    } else if (item.popup()) {
      HMENU sub = bar && item.bar_position >= 0 ? bar_popup_copy(bar, item) : menu_from_model(item.children, nullptr);
      if (!sub) continue;  // a popup whose copy fails or holds nothing to choose is left out
      if (!AppendMenuA(menu, MF_POPUP | MF_STRING | state, reinterpret_cast<UINT_PTR>(sub), item.text.c_str()))
        DestroyMenu(sub);
    } else {
      AppendMenuA(menu, MF_STRING | state, item.id, item.text.c_str());
    }
  }
}

// A new popup with the model's items; null when the system refuses one.
HMENU menu_from_model(const MenuModel& model, HMENU bar) {
  HMENU menu = CreatePopupMenu();
  if (menu) append_items(menu, model, bar);
  return menu;
}

// Empties `menu` (destroying its submenus) and fills it with the model's items.
void refill_menu(HMENU menu, const MenuModel& model) {
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  append_items(menu, model, nullptr);
}

void discard_mouse_messages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
  }
}

// Waits until the request is `kMenuDelayMs` old; the time left is slept, never spun.
void wait_menu_delay(DWORD tick) {
  const DWORD elapsed = GetTickCount() - tick;  // unsigned: right across the wrap
  if (elapsed < kMenuDelayMs) Sleep(kMenuDelayMs - elapsed);
}

// Tracks the built menu at the request. True when it was shown.
bool track_menu(HWND frame, HMENU menu, const ContextRequest& request) {
  int at_x = request.x, at_y = request.y;
  if (request.from_mouse) {
    wait_menu_delay(request.tick);
    discard_mouse_messages();
    if (GetAsyncKeyState(VK_RBUTTON) < 0) {
      // Held: the menu stands one pixel beside the point, so that the release (TPM_RIGHTBUTTON
      // lets the right button choose) comes over no item and chooses nothing: it is the
      // offset that keeps the menu open, the system takes no area to ignore here.
      at_x = request.x + 1;
      at_y = request.y + 1;
    } else {
      // The press was swallowed: the thread must not think the button is still down.
      BYTE keys[256];
      if (GetKeyboardState(keys)) {
        keys[VK_RBUTTON] &= 0x7F;
        SetKeyboardState(keys);
      }
    }
  }
  g_tracking = true;
  TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at_x, at_y, 0, frame, nullptr);
  g_tracking = false;
  discard_mouse_messages();
  return true;
}

bool build_and_track(HWND frame, const ContextRequest& request) {
  const unsigned command = request.command;
  const std::vector<ContextEntry>& table = g_tables[command - CONTEXT_MENU_DIAGRAM];
  if (table.empty()) return false;
  HMENU bar = GetMenu(frame);
  if (command != CONTEXT_MENU_INPLACE) refresh_edit_popups(frame);
  HMENU items = LoadMenuA(app_instance, MAKEINTRESOURCEA(IDM_CONTEXT_INPLACE_ITEMS));
  const MenuModel bar_model = model_from_menu(bar, true);
  const MenuModel item_model = model_from_menu(items, false);
  ContextMenuSources sources;
  sources.menu_bar = &bar_model;
  sources.inplace_items = &item_model;
  sources.file_position = bar ? find_menu_position(bar, CMD_NEW) : -1;
  sources.tool_button_state = tool_button_state;
  bool shown = false;
  if (sources.file_position >= 0) {
    const MenuModel model = build_context_menu(table, sources);
    if (!model.empty()) {
      if (HMENU menu = menu_from_model(model, bar)) {
        shown = track_menu(frame, menu, request);
        DestroyMenu(menu);
      }
    }
  }
  if (items) DestroyMenu(items);
  return shown;
}

}  // namespace

bool load_context_menu_tables(HINSTANCE instance) {
  bool all = true;
  for (unsigned i = 0; i < 4; ++i) {
    g_tables[i].clear();
    const std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    if (rcdata_bytes(instance, CONTEXT_MENU_DIAGRAM + i, &bytes, &size)) g_tables[i] = parse_context_table(bytes, size);
    else all = false;
  }
  return all;
}

void free_context_menu_tables() {
  for (auto& table : g_tables) table.clear();
}

bool context_menu_tracking_active() { return g_tracking; }

HWND last_active_target(HWND frame) {
  HWND popup = frame ? GetLastActivePopup(frame) : nullptr;
  if (!popup || popup == frame) popup = GetFocus();
  return popup;
}

bool menu_has_hilite(HMENU menu) {
  const int count = menu ? GetMenuItemCount(menu) : 0;
  for (int i = 0; i < count; ++i) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state != 0xFFFFFFFFu && (state & MF_HILITE)) return true;
  }
  return false;
}

bool is_menu_active() {
  if (menu_prompt_active() || g_tracking) return true;
  HWND frame = frame_window;
  if (!frame) return false;
  HWND target = last_active_target(frame);
  if (target && (GetWindowLongA(target, GWL_STYLE) & WS_SYSMENU) &&
      menu_has_hilite(GetSystemMenu(target, FALSE)))
    return true;
  return menu_has_hilite(GetSystemMenu(frame, FALSE)) || menu_has_hilite(GetMenu(frame));
}

bool show_context_menu(HWND frame, unsigned command, LPARAM) {
  bool shown = false;
  // Only the program's own pending request is served: a 9901-9904 from elsewhere, or one
  // that arrives after its request was served, finds none and does nothing. The request
  // stays pending while its menu is built and tracked, so that no gesture meanwhile makes
  // another.
  const ContextRequest* request = pending_context_request(command);
  if (request && frame && IsWindow(frame)) shown = build_and_track(frame, *request);
  set_context_request_pending(false);
  return shown;
}

void drop_context_request() { set_context_request_pending(false); }

HMENU copy_popup_menu(HMENU menu) {
  if (!menu || !IsMenu(menu)) return nullptr;
  return menu_from_model(model_from_menu(menu, true), nullptr);
}

void strip_menu_accelerators(HMENU menu) {
  const int count = menu ? GetMenuItemCount(menu) : 0;
  for (int i = count - 1; i >= 0; --i) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state == 0xFFFFFFFFu || (state & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW))) continue;
    std::string cut = menu_text_without_accelerator(menu_item_text(menu, i));
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;  // the text only: id, state and submenu stay
    info.dwTypeData = &cut[0];
    SetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
    if (HMENU sub = GetSubMenu(menu, i)) strip_menu_accelerators(sub);
  }
}

HMENU prune_menu(HMENU menu) {
  if (!menu || !IsMenu(menu)) return nullptr;
  MenuModel model = model_from_menu(menu, false);
  if (!prune(model)) {
    DestroyMenu(menu);
    return nullptr;
  }
  refill_menu(menu, model);
  return menu;
}

}  // namespace zent
