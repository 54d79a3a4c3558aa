// Most-recently-used file lists kept in the settings file: a ring of at most nine pool texts,
// its reading and writing by numbered key names, and the moves of an entry to the front.
//
// The n-th newest entry (n from 1) lies in slot (newest + n - 1) mod capacity. A list with
// capacity 0 is switched off: it holds nothing, and writing it deletes its keys.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zent {

constexpr int kRecentListSlots = 9;
// An entry is a full path that fits the system's 260-byte path buffers with its NUL.
constexpr std::size_t kRecentPathSize = 260;

struct RecentList {
  std::int16_t capacity = 0;            // slots in use, 1-9; 0: switched off
  std::uint16_t newest = 0;             // slot of the newest entry
  std::int16_t number_read = 0;         // entries found by the last read_recent_list
  char* entries[kRecentListSlots] = {}; // pool texts; null for an empty slot
};

// Reads the capacity from `length_key_id` of section RecentFileList (default 4, above 9 counts
// as 9), sets newest to 0 and reads the entries. 1 loaded, 0 switched off (below 1). Entries
// of an earlier load are freed first.
int load_recent_list(unsigned key_prefix_id, unsigned length_key_id, RecentList* list,
                     const char* file);

// For i from 1 to the capacity reads key prefix+i of the section; each non-empty value (at
// most 259 characters: longer ones are skipped) goes as a pool copy into the next free slot,
// so empty keys leave no gap. Returns the number read (also kept in number_read).
int read_recent_list(unsigned section_id, unsigned key_prefix_id, RecentList* list,
                     const char* file);

// Writes the entries newest first under key prefix+1 onwards; an empty slot deletes its key,
// and the keys behind the capacity up to 9 are deleted (all nine for a list switched off).
// 1 when every write succeeded.
int write_recent_list(unsigned section_id, unsigned key_prefix_id, const RecentList* list,
                      const char* file);

// write_recent_list into section RecentFileList, then free_recent_list. Returns the write's
// result.
int save_recent_list(unsigned key_prefix_id, unsigned length_key_id, RecentList* list,
                     const char* file);

// Gives every entry back to the pool. Returns the number of slots visited.
int free_recent_list(RecentList* list);

// The first slot from 0 up whose text names the path, without regard to case as the file
// system compares names; -1 when none.
int find_recent_file(const RecentList* list, const char* path);

// The ring operation of a push: `path` completed to a full path becomes the newest entry (a
// new one replaces the oldest; a present one moves to the front, the ones before it moving
// one place back). 0 and the list unchanged when the list is off, the path empty, the run is
// a hidden unattended one, or the full path does not fit 260 bytes; else 1.
int push_recent_path(RecentList* list, const char* path, bool hidden_unattended_run);

// The n-th newest entry (n from 1); null for an n beyond the entries present (they end at the
// first empty slot) and for a list that is off.
const char* recent_entry(const RecentList* list, int n);

// The number of entries present (newest first, up to the first empty slot).
int recent_entry_count(const RecentList* list);

// The entry that command `command` of a menu numbered from `first_command` stands for; null
// when the command lies beyond the entries present or the list is off.
const char* recent_command_entry(const RecentList* list, unsigned command, unsigned first_command);

}  // namespace zent
