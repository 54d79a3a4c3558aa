// The recent-file ring: reading and writing its keys, search and push.
#include "core/settings/recent_list.h"

#include <cstring>
#include <string>

#include "core/platform/dos_file_system.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"

namespace zent {

namespace {

constexpr int kDefaultCapacity = 4;
// The reader's buffer: a longer value is cut by the profile functions and then skipped as
// too long anyway.
constexpr int kValueBufferSize = 4096;

// The capacity as the ring uses it: 0 for a list that is off, at most the nine slots.
int capacity_of(const RecentList& list) {
  if (list.capacity < 1) return 0;
  return list.capacity > kRecentListSlots ? kRecentListSlots : list.capacity;
}

// The slot of the n-th newest entry (n from 1); only for a list that is on.
int slot_of(const RecentList& list, int n) {
  return (list.newest + n - 1) % capacity_of(list);
}

std::string key_name(unsigned key_prefix_id, int i) {
  return text(key_prefix_id) + std::to_string(i);
}

// The full path of `path` as the system completes it, so that C:\WORK\..\A.JAV and C:/A.JAV
// are the one entry C:\A.JAV. False when it does not fit.
bool complete_path(const char* path, char* out) {
  return dos_system::full_path(path, out, kRecentPathSize) == 0 && out[0] &&
         std::strlen(out) < kRecentPathSize;
}

}  // namespace

int free_recent_list(RecentList* list) {
  if (!list) return 0;
  int visited = 0;
  for (char*& entry : list->entries) {
    if (entry) free_block(entry);
    entry = nullptr;
    ++visited;
  }
  return visited;
}

int read_recent_list(unsigned section_id, unsigned key_prefix_id, RecentList* list,
                     const char* file) {
  if (!list) return 0;
  int count = 0;
  const int capacity = capacity_of(*list);
  for (int i = 1; i <= capacity; ++i) {
    char value[kValueBufferSize] = "";
    read_profile_string_keyname(section_id, key_name(key_prefix_id, i).c_str(), "", value,
                                sizeof value, file);
    // A value too long for a path buffer would be cut to another name by every user of it.
    if (!value[0] || std::strlen(value) >= kRecentPathSize) continue;
    char* copy = pool_strdup(value);
    if (!copy) break;
    if (list->entries[count]) free_block(list->entries[count]);
    list->entries[count++] = copy;
  }
  list->number_read = static_cast<std::int16_t>(count);
  return count;
}

int load_recent_list(unsigned key_prefix_id, unsigned length_key_id, RecentList* list,
                     const char* file) {
  if (!list) return 0;
  free_recent_list(list);
  list->newest = 0;
  list->number_read = 0;
  int capacity = read_profile_int(IDS_SECTION_RECENT_FILES, length_key_id, kDefaultCapacity, file);
  if (capacity < 1) {
    list->capacity = 0;
    return 0;
  }
  if (capacity > kRecentListSlots) capacity = kRecentListSlots;
  list->capacity = static_cast<std::int16_t>(capacity);
  read_recent_list(IDS_SECTION_RECENT_FILES, key_prefix_id, list, file);
  return 1;
}

int write_recent_list(unsigned section_id, unsigned key_prefix_id, const RecentList* list,
                      const char* file) {
  if (!list) return 0;
  int ok = 1;
  const int capacity = capacity_of(*list);
  for (int i = 1; i <= kRecentListSlots; ++i) {
    const char* value = i <= capacity ? list->entries[slot_of(*list, i)] : nullptr;
    const std::string key = key_name(key_prefix_id, i);
    if (!write_profile_string_keyname(section_id, key.c_str(), value, file)) ok = 0;
  }
  return ok;
}

int save_recent_list(unsigned key_prefix_id, unsigned, RecentList* list, const char* file) {
  if (!list) return 0;
  const int ok = write_recent_list(IDS_SECTION_RECENT_FILES, key_prefix_id, list, file);
  free_recent_list(list);
  return ok;
}

int find_recent_file(const RecentList* list, const char* path) {
  if (!list || !path) return -1;
  for (int i = 0; i < kRecentListSlots; ++i)
    if (list->entries[i] && same_text_nocase(list->entries[i], path)) return i;
  return -1;
}

int push_recent_path(RecentList* list, const char* path, bool hidden_unattended_run) {
  if (!list || !path || !path[0] || capacity_of(*list) == 0 || hidden_unattended_run) return 0;
  char full[kRecentPathSize] = "";
  if (!complete_path(path, full)) return 0;
  const int capacity = capacity_of(*list);
  const int found = find_recent_file(list, full);
  if (found < 0) {
    char* copy = pool_strdup(full);
    if (!copy) return 0;
    list->newest = static_cast<std::uint16_t>(list->newest == 0 ? capacity - 1 : list->newest - 1);
    if (list->entries[list->newest]) free_block(list->entries[list->newest]);
    list->entries[list->newest] = copy;
    return 1;
  }
  char* moved = list->entries[found];
  for (int i = found; i != list->newest; i = (i + capacity - 1) % capacity)
    list->entries[i] = list->entries[(i + capacity - 1) % capacity];
  list->entries[list->newest] = moved;
  return 1;
}

int recent_entry_count(const RecentList* list) {
  if (!list || capacity_of(*list) == 0) return 0;
  int n = 0;
  while (n < capacity_of(*list) && list->entries[slot_of(*list, n + 1)] &&
         list->entries[slot_of(*list, n + 1)][0])
    ++n;
  return n;
}

const char* recent_entry(const RecentList* list, int n) {
  if (n < 1 || n > recent_entry_count(list)) return nullptr;
  return list->entries[slot_of(*list, n)];
}

const char* recent_command_entry(const RecentList* list, unsigned command, unsigned first_command) {
  if (command < first_command) return nullptr;
  const unsigned n = command - first_command + 1;
  // Checked before the conversion: a command far above the first stays no entry.
  if (n > static_cast<unsigned>(kRecentListSlots)) return nullptr;
  return recent_entry(list, static_cast<int>(n));
}

}  // namespace zent
