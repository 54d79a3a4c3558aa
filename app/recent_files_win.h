// The recent-file lists on the frame's menu: building their items, pushing a file, and the
// start-up and shut-down steps that load and save both lists.
#pragma once

#include <windows.h>

#include "core/settings/recent_list.h"

namespace zent {

struct DocumentHost;
struct FileCommandHost;
struct SettingsDialogHost;

// Takes the list's items of the last build (from the item `first_command` to the end of its
// submenu, with the separator before it) out of the menu, then appends a separator and one
// item "&n name" per entry (ids from `first_command`) to the submenu that holds
// `anchor_command`; an empty list adds nothing. 1 built, 0 without a frame menu or when the
// list is off.
int rebuild_recent_menu(HWND frame, unsigned first_command, unsigned anchor_command,
                        RecentList* list, const char* base_directory);

// Pushes `path` onto the list of `kind` (RECENT_OPEN, RECENT_INSERT) and rebuilds its menu.
// 0 (nothing changes) without a frame menu, for an empty path or a list that is off, while
// the lists are kept as they are (recent_lists_kept: an unattended run nobody has seen), and
// for a path whose full form does not fit 260 bytes; else 1.
int push_recent_file(HWND frame, int kind, const char* path);

// Start-up: loads the Open list and then the Insert list from the settings file and builds
// both menus (after Open, after Insert > File).
void load_recent_file_lists(HWND frame);
// Both menus again, against the current directories (after Save settings took new ones).
void rebuild_recent_menus();
// Shut-down: writes both lists (Open, then Insert) into the settings file and frees them.
void save_recent_file_lists();

// The documents' push and Insert-list members, on the program's frame.
void fill_recent_document_host(DocumentHost* host);
// The file commands' rebuild of the Open-list menu.
void fill_recent_file_command_host(FileCommandHost* host);
// The settings dialog's rebuild of both menus (after Save settings took new directories).
void fill_recent_settings_host(SettingsDialogHost* host);

}  // namespace zent
