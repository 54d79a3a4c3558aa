// The Execute submenu built from the program list.
#include "app/program_list_win.h"

#include <string>

#include "app/program_list.h"
#include "app/resources/frame_ids.h"
#include "core/settings/settings.h"

namespace zent {

// Fills the Execute submenu from program_list and grays or enables the popup entry that holds it.
// The submenu is located by its first command and not by its position: one search finds the menu
// holding that command, a second finds the parent of that menu. The installed settings hooks let
// the list be loaded and saved along with the settings.
HMENU find_menu_item(HMENU menu, HMENU submenu, UINT id, WORD* position) {
  if (!menu) return nullptr;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    HMENU sub = GetSubMenu(menu, i);
    const bool found = submenu ? sub == submenu : !sub && GetMenuItemID(menu, i) == id;
    if (found) {
      if (position) *position = static_cast<WORD>(i);
      return menu;
    }
    if (sub)
      if (HMENU holder = find_menu_item(sub, submenu, id, position)) return holder;
  }
  return nullptr;
}

void enable_execute_popup(HMENU menu, bool enable) {
  HMENU execute = find_menu_item(menu, nullptr, CMD_PROGRAM_FIRST, nullptr);
  WORD position = 0;
  // A popup has no command of its own, so it is grayed through its parent, by position.
  if (HMENU parent = execute ? find_menu_item(menu, execute, 0, &position) : nullptr)
    EnableMenuItem(parent, position, MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
}

int build_compiler_menu(HWND frame) {
  HMENU menu = frame ? GetMenu(frame) : nullptr;
  // The Execute submenu is found by its first item, which is always there.
  HMENU execute = find_menu_item(menu, nullptr, CMD_PROGRAM_FIRST, nullptr);
  if (!execute) return 1;
  while (GetMenuItemCount(execute) > 0) DeleteMenu(execute, 0, MF_BYPOSITION);
  const int count = program_list ? program_list->count : 0;
  for (int i = 0; i < count; ++i) {
    const std::string item = program_menu_text(program_list->entries[i]->name, i);
    AppendMenuA(execute, MF_STRING, CMD_PROGRAM_FIRST + i, item.c_str());
  }
  // Keeps an item with the first command in the submenu, so that the next rebuild can find it.
  if (count == 0) AppendMenuA(execute, MF_STRING, CMD_PROGRAM_FIRST, "Compiler");
  enable_execute_popup(menu, count > 0);
  if (frame) DrawMenuBar(frame);
  return 1;
}

void install_program_list_settings_hooks() {
  // Starts from the hooks already installed, so the others stay set.
  SettingsHooks hooks = settings_hooks();
  hooks.load_program_list = load_program_list;
  hooks.save_program_list = write_program_list;
  set_settings_hooks(hooks);
}

}  // namespace zent
