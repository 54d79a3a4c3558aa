// The frame's two recent-file lists (Open and Insert): their menu items, and what choosing
// one does. Portable: the menus themselves are built by app/recent_files_win.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/message_box.h"
#include "core/settings/recent_list.h"

namespace zent {

// The Open list (files opened, saved or exported) and the Insert list (files inserted).
extern RecentList open_recent_list;
extern RecentList insert_recent_list;

enum RecentListKind : int { RECENT_OPEN = 0, RECENT_INSERT = 1 };

// The commands of the lists' items: "Open specified structure diagram", "Insert specified
// file".
// (The Insert list's commands are FACTORY_INSERT_RECENT_FIRST to _LAST.)
constexpr unsigned kOpenRecentFirst = 8300;
constexpr unsigned kOpenRecentLast = 8308;

// How each list is kept and shown.
struct RecentListPlace {
  RecentList* list;
  unsigned key_prefix_id;    // "OpenFile" / "InsertFile"
  unsigned length_key_id;    // "OpenFileListLength" / "InsertFileListLength"
  unsigned first_command;    // 8300 / 8400
  unsigned anchor_command;   // the item whose submenu gets the list: Open / Insert file
};
const RecentListPlace& recent_list_place(int kind);

// The base directory the list's names are shown against: open_dir, insert_dir ("" before
// the file paths exist).
const char* recent_base_directory(int kind);

// The text of item n (from 1): "&n " and the path relative to `base`, each '&' of the path
// doubled so that it shows as itself and not as a mnemonic.
std::string recent_menu_item_text(int n, const char* path, const char* base);

// The texts of the items of the list, newest first, up to the first empty slot.
std::vector<std::string> recent_menu_items(const RecentList* list, const char* base);

// Whether the lists stay as they are in this run: an unattended run nobody has seen (its
// frame is not visible and no diagram window was ever shown) pushes no file and writes no
// list back, so that a hidden batch run leaves the user's lists and settings file alone.
bool recent_lists_kept(bool frame_visible);

// Pushes `path` onto the list of `kind` unless recent_lists_kept(frame_visible) says the
// lists stay (push_recent_path does the rest). 1 when the list changed and its menu is to be
// built again.
int push_recent_entry(int kind, const char* path, bool frame_visible);

// Commands 8300-8308: the entry goes to a second instance (wants_separate_instance with the
// keys held at the command), or,
// when the document may be replaced and the file is there (the user is asked to create a
// missing one), becomes the document. 1 when it was opened or handed on; 0 when the command
// names no entry (beyond those present, or the list is off) or nothing was opened.
int open_recent_file(WindowRef frame, unsigned command);

// The path of entry `index` (command - 8400) of the Insert list into `buffer`; false when
// the command names no entry or it does not fit.
bool insert_recent_path(int index, char* buffer, std::size_t size);

}  // namespace zent
