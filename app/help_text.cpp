// The help-file list's entries, the popup's items and the text to look up.
#include "app/help_text.h"

#include <cstring>

#include "core/platform/texts.h"

namespace zent {

namespace {

// Line breaks count as blanks too, so a selection ending in CR LF loses them before the keyword
// search.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool load_help_file_list(RecentList* list, const char* file) {
  if (!list) return false;
  free_recent_list(list);
  list->capacity = kHelpFileListCapacity;
  list->newest = 0;
  read_recent_list(IDS_SECTION_HELP_FILE_LIST, IDS_KEY_HELP_FILE, list, file);
  return true;
}

HelpFileEntry split_help_file_entry(const char* entry) {
  HelpFileEntry split;
  if (!entry) return split;
  const char* comma = std::strchr(entry, ',');
  if (!comma) {
    split.title = split.file = entry;
    return split;
  }
  // Only the first comma splits: "A,b.hlp,c" gives title "A" and file "b.hlp,c".
  split.title.assign(entry, static_cast<std::size_t>(comma - entry));
  split.file = comma + 1;
  if (split.title.empty()) split.title = split.file;
  return split;
}

std::vector<HelpPopupItem> help_popup_items(const RecentList& list) {
  std::vector<HelpPopupItem> items;
  const int count = recent_entry_count(&list);
  for (int i = 0; i < count; ++i) {
    // recent_entry counts from 1, while i and the command offset count from 0.
    HelpFileEntry entry = split_help_file_entry(recent_entry(&list, i + 1));
    if (entry.title.empty() || entry.file.empty()) continue;
    // The command carries the entry's index, not the item's position: when the second of three
    // entries is skipped, the items get 8450 and 8452, and help_file_for_command still finds the
    // right file.
    items.push_back({entry.title, kHelpFileCommandFirst + static_cast<unsigned>(i)});
  }
  return items;
}

std::string help_file_for_command(const RecentList& list, unsigned command) {
  // The entries the popup can show: up to the first empty slot, as help_popup_items reads them.
  if (command > kHelpFileCommandLast) return {};
  // A null entry comes out of the split with an empty file, which callers take as nothing to open.
  return split_help_file_entry(recent_command_entry(&list, command, kHelpFileCommandFirst)).file;
}

HelpFileChoice choose_help_file(const RecentList& list, std::string* file) {
  const int count = recent_entry_count(&list);
  if (count <= 0) return HelpFileChoice::none;
  // This counts entries help_popup_items may skip, so the popup can still turn out empty.
  if (count > 1) return HelpFileChoice::show_popup;
  if (file) *file = split_help_file_entry(recent_entry(&list, 1)).file;
  return HelpFileChoice::use_file;
}

std::string help_lookup_text(const char* text) {
  if (!text) return {};
  std::size_t begin = 0, end = std::strlen(text);
  while (begin < end && is_blank(text[begin])) ++begin;
  while (end > begin && is_blank(text[end - 1])) --end;
  // For "  foo \r\n" begin is 2 and end 5, giving "foo"; with blanks only, both meet and the
  // length is 0.
  return std::string(text + begin, end - begin);
}

}  // namespace zent
