// The recent-file lists on the frame's menu, and their loading and saving with the run.
#include "app/recent_files_win.h"

#include <string>

#include "app/app_state.h"
#include "app/file_commands.h"
#include "app/frame_state.h"
#include "app/recent_files.h"
#include "app/settings_dialogs.h"
#include "app/startup_win.h"
#include "core/document/document.h"
#include "core/document/edition_hooks.h"
#include "core/platform/profile.h"

namespace zent {

namespace {

// The submenu that directly holds the item `id` and the item's position there, searched
// through every submenu of `menu`.
bool find_item_holder(HMENU menu, UINT id, HMENU* holder, int* position) {
  for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      if (find_item_holder(sub, id, holder, position)) return true;
    } else if (GetMenuItemID(menu, i) == id) {
      *holder = menu;
      *position = i;
      return true;
    }
  }
  return false;
}

// Set by the start-up's load: a run that ended before it writes nothing back, so that the
// lists of the settings file are not replaced by empty ones.
bool lists_loaded = false;

bool frame_visible() { return frame_window && IsWindowVisible(frame_window); }

void push_onto(int kind, const char* path) {
  push_recent_file(frame_window, kind, path);
}

void rebuild_list_menu(int kind) {
  const RecentListPlace& place = recent_list_place(kind);
  rebuild_recent_menu(frame_window, place.first_command, place.anchor_command, place.list,
                      recent_base_directory(kind));
}

}  // namespace

int rebuild_recent_menu(HWND frame, unsigned first_command, unsigned anchor_command,
                        RecentList* list, const char* base_directory) {
  HMENU bar = frame ? GetMenu(frame) : nullptr;
  if (!bar || !list || list->capacity < 1) return 0;
  HMENU holder = nullptr;
  int position = 0;
  if (find_item_holder(bar, first_command, &holder, &position)) {
    for (int i = GetMenuItemCount(holder) - 1; i >= position; --i)
      DeleteMenu(holder, static_cast<UINT>(i), MF_BYPOSITION);
    if (position > 0) DeleteMenu(holder, static_cast<UINT>(position - 1), MF_BYPOSITION);
  }
  const std::vector<std::string> items = recent_menu_items(list, base_directory);
  if (!items.empty() && find_item_holder(bar, anchor_command, &holder, &position)) {
    AppendMenuA(holder, MF_SEPARATOR, 0, nullptr);
    for (std::size_t n = 0; n < items.size(); ++n)
      AppendMenuA(holder, MF_STRING, first_command + n, items[n].c_str());
  }
  edition_recent_menu_hook(bar, list, static_cast<std::uint16_t>(first_command));
  DrawMenuBar(frame);
  return 1;
}

int push_recent_file(HWND frame, int kind, const char* path) {
  if (!frame || !GetMenu(frame)) return 0;
  if (!push_recent_entry(kind, path, IsWindowVisible(frame) != 0)) return 0;
  const RecentListPlace& place = recent_list_place(kind);
  rebuild_recent_menu(frame, place.first_command, place.anchor_command, place.list,
                      recent_base_directory(kind));
  return 1;
}

void load_recent_file_lists(HWND frame) {
  lists_loaded = true;
  for (int kind : {RECENT_OPEN, RECENT_INSERT}) {
    const RecentListPlace& place = recent_list_place(kind);
    load_recent_list(place.key_prefix_id, place.length_key_id, place.list, settings_file_name);
    rebuild_recent_menu(frame, place.first_command, place.anchor_command, place.list,
                        recent_base_directory(kind));
  }
}

void rebuild_recent_menus() {
  rebuild_list_menu(RECENT_OPEN);
  rebuild_list_menu(RECENT_INSERT);
}

void save_recent_file_lists() {
  if (!lists_loaded) return;
  lists_loaded = false;
  // A run whose lists stayed as they were leaves the settings file as it was, too.
  const bool write = !recent_lists_kept(frame_visible());
  for (int kind : {RECENT_OPEN, RECENT_INSERT}) {
    const RecentListPlace& place = recent_list_place(kind);
    if (write)
      save_recent_list(place.key_prefix_id, place.length_key_id, place.list, settings_file_name);
    else
      free_recent_list(place.list);
  }
}

void fill_recent_document_host(DocumentHost* host) {
  host->push_recent_file = push_onto;
  host->rebuild_insert_recent_menu = [] { rebuild_list_menu(RECENT_INSERT); };
  host->insert_recent_path = insert_recent_path;
}

void fill_recent_file_command_host(FileCommandHost* host) {
  host->rebuild_recent_menu = [] { rebuild_list_menu(RECENT_OPEN); };
}

void fill_recent_settings_host(SettingsDialogHost* host) {
  host->rebuild_recent_menus = rebuild_recent_menus;
}

}  // namespace zent
