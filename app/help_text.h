// The rules of help on selected text that need no window: the entries of the help-file list
// ("title,file"), the items of the help-file popup, the entry a popup command stands for,
// and the text that goes to the keyword search.
#pragma once

#include <string>
#include <vector>

#include "core/settings/recent_list.h"

namespace zent {

constexpr int kHelpFileListCapacity = 9;
constexpr unsigned kHelpFileCommandFirst = 8450;
constexpr unsigned kHelpFileCommandLast = 8458;

// Capacity 9, newest index 0, then the entries HelpFile1..9 of section HelpFileList of
// `file`, empty values skipped (the entries of an earlier load freed first). False only for
// a null record.
bool load_help_file_list(RecentList* list, const char* file);

// One entry split at its first ',': the title before it, the file after it. Without a ','
// the whole entry is the file and its own title; with a leading ',' the file is the title.
struct HelpFileEntry {
  std::string title;
  std::string file;
};
HelpFileEntry split_help_file_entry(const char* entry);

// An item of the help-file popup: its title and command 8450 + the entry's index.
struct HelpPopupItem {
  std::string title;
  unsigned command;
};
// The popup of the list: for each entry in order, up to the first empty slot, one item when
// both its title and its file are non-empty.
std::vector<HelpPopupItem> help_popup_items(const RecentList& list);

// The help file that command `command` (8450-8458) of the popup stands for: the file of the
// (command - 8449)-th newest entry. Empty for a command outside the range, a list that is off,
// a command beyond the entries present (they end at the first empty slot) and an entry
// without a file.
std::string help_file_for_command(const RecentList& list, unsigned command);

// What help on selected text does without a help file of its caller.
enum class HelpFileChoice {
  none,       // no entries: nothing to do
  use_file,   // the only entry's file (in `file`; empty when the entry names none)
  show_popup, // several entries: the popup chooses
};
HelpFileChoice choose_help_file(const RecentList& list, std::string* file);

// The text to look up: `text` without its leading and trailing blanks (spaces and tabs);
// empty when nothing else is in it.
std::string help_lookup_text(const char* text);

}  // namespace zent
