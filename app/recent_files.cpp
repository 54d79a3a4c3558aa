// The frame's recent-file lists: item texts and the commands that choose an entry.
#include "app/recent_files.h"

#include "app/app_state.h"
#include "app/file_commands.h"
#include "app/file_prompts.h"
#include "app/frame_state.h"
#include "app/resources/frame_ids.h"
#include "core/document/document.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"

namespace zent {

// The keys held at a command reach wants_separate_instance in the editor's bits.
static_assert(unsigned{HELD_SHIFT} == unsigned{HELD_KEY_SHIFT} &&
                  unsigned{HELD_CTRL} == unsigned{HELD_KEY_CTRL},
              "held-key bits differ");

// These two objects hold the state that the pushes, the menu texts and the choosing commands
// share; kPlaces stores their addresses.
RecentList open_recent_list;
RecentList insert_recent_list;

namespace {

// The row order is fixed by recent_list_place: row 0 is the Open list, row 1 the Insert list.
const RecentListPlace kPlaces[] = {
    {&open_recent_list, IDS_KEY_OPEN_FILE, IDS_KEY_OPEN_FILE_LIST_LENGTH, kOpenRecentFirst,
     CMD_OPEN},
    {&insert_recent_list, IDS_KEY_INSERT_FILE, IDS_KEY_INSERT_FILE_LIST_LENGTH,
     FACTORY_INSERT_RECENT_FIRST, CMD_INSERT_FILE},
};

}  // namespace

// A kind other than RECENT_INSERT gets the Open row, so the index stays inside the table.
const RecentListPlace& recent_list_place(int kind) {
  return kPlaces[kind == RECENT_INSERT ? 1 : 0];
}

const char* recent_base_directory(int kind) {
  if (!file_paths) return "";
  return kind == RECENT_INSERT ? file_paths->insert_dir : file_paths->open_dir;
}

// Item 3 with the relative path "R&D.txt" becomes "&3 R&&D.txt". A null path gives just the number
// and a blank, a null base counts as "".
std::string recent_menu_item_text(int n, const char* path, const char* base) {
  std::string item = "&" + std::to_string(n) + " ";
  for (const char* c = path_relative_to(path ? path : "", base ? base : ""); *c; ++c) {
    if (*c == '&') item += '&';
    item += *c;
  }
  return item;
}

std::vector<std::string> recent_menu_items(const RecentList* list, const char* base) {
  std::vector<std::string> items;
  // Entries count from 1, and the same n becomes the item's digit, so menu order and list order
  // agree.
  for (int n = 1; const char* entry = recent_entry(list, n); ++n)
    items.push_back(recent_menu_item_text(n, entry, base));
  return items;
}

// One sign of a user is enough to let the lists change: an attended run, a visible frame or a
// diagram window shown earlier.
bool recent_lists_kept(bool frame_visible) {
  return is_unattended_run() && !frame_visible && !window_shown;
}

int push_recent_entry(int kind, const char* path, bool frame_visible) {
  return push_recent_path(recent_list_place(kind).list, path, recent_lists_kept(frame_visible));
}

int open_recent_file(WindowRef frame, unsigned command) {
  const char* entry = recent_command_entry(&open_recent_list, command, kOpenRecentFirst);
  if (!entry) return 0;
  // The open pushes the name and so moves the entries: the name is taken first.
  char path[kRecentPathSize] = "";
  copy_bounded(path, entry, sizeof path);
  const FileCommandHost& host = file_command_host();
  // This comes before may_replace_document because a second instance leaves the current document
  // alone. Without a start_new_instance host the result is 0; the file is not opened here instead.
  if (wants_separate_instance(app_state ? app_state->held_modifiers : 0u))
    return host.start_new_instance && host.start_new_instance(path, false) ? 1 : 0;
  if (!may_replace_document(frame)) return 0;
  EnsureFileInfo info = ENSURE_NOT_OPENED;
  // A file that is gone (and was created now, or not) is not opened: nothing more happens.
  if (ensure_file_exists(frame, path, true, &info) != 0) return 0;
  open_document(frame, path, 0, 0);
  notify_file_changed(nullptr);
  end_embedding();
  if (host.arrow_cursor) host.arrow_cursor();
  return 1;
}

// Index 2 stands for command 8402. A negative index is refused first, since the cast to unsigned
// would turn it into a huge number.
bool insert_recent_path(int index, char* buffer, std::size_t size) {
  if (index < 0 || !buffer || size == 0) return false;
  const char* entry = recent_command_entry(
      &insert_recent_list, FACTORY_INSERT_RECENT_FIRST + static_cast<unsigned>(index),
      FACTORY_INSERT_RECENT_FIRST);
  // The >= keeps room for the terminating zero: a path of 259 characters needs 260 bytes. A longer
  // one is refused, not cut.
  if (!entry || safe_strlen(entry) >= size) return false;
  copy_bounded(buffer, entry, size);
  return true;
}

}  // namespace zent
