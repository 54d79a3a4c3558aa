// What every transfer driver reads of a list entry: its texts for the direction it runs, an entry's text or the options' default, and the locked chain of a start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/platform/global_memory.h"
#include "transfer/transfer_records.h"

namespace zent {

// The follow-up commands of the direction the entry runs (send or receive).
inline const char* remote_success(const TransferEntry& e) {
  return e.send ? e.remote_success_send : e.remote_success_receive;
}
inline const char* remote_failure(const TransferEntry& e) {
  return e.send ? e.remote_failure_send : e.remote_failure_receive;
}
inline const char* local_success(const TransferEntry& e) {
  return e.send ? e.local_success_send : e.local_success_receive;
}
inline const char* local_failure(const TransferEntry& e) {
  return e.send ? e.local_failure_send : e.local_failure_receive;
}
inline const char* local_command(const TransferEntry& e, bool success) {
  return success ? local_success(e) : local_failure(e);
}

// An entry's text, else the options' default (an empty text when neither is given).
inline const char* entry_or_option(const char* entry_value, const char* option_value) {
  if (entry_value && *entry_value) return entry_value;
  return option_value ? option_value : "";
}

// The entries a run handles: every one, or with `all` 0 only the selected ones.
inline bool entry_is_run(const TransferEntry& entry, std::uint16_t all) {
  return all != 0 || entry.selected != 0;
}

// One transfer that is run, with its number in the list (from 1, counting the entries that
// are not run too).
struct ChainRun {
  const TransferEntry* entry;
  std::size_t number;
};

// Locks every entry of a chain for the time of a start, so that the drivers read the
// entries in place instead of copying them. An entry that cannot be locked ends the chain.
class LockedChain {
 public:
  explicit LockedChain(GlobalHandle first) {
    for (GlobalHandle h = first; h;) {
      auto* e = static_cast<TransferEntry*>(global_lock(h));
      if (!e) break;
      handles_.push_back(h);
      entries_.push_back(e);
      h = e->next;
    }
  }
  ~LockedChain() {
    for (GlobalHandle h : handles_) global_unlock(h);
  }
  LockedChain(const LockedChain&) = delete;
  LockedChain& operator=(const LockedChain&) = delete;

  // Every entry in order (unselected ones too).
  const std::vector<const TransferEntry*>& entries() const { return entries_; }

  // The entries run with `all` (see entry_is_run), each with its number.
  std::vector<ChainRun> runs(std::uint16_t all) const {
    std::vector<ChainRun> out;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (entry_is_run(*entries_[i], all)) out.push_back({entries_[i], i + 1});
    return out;
  }

 private:
  std::vector<GlobalHandle> handles_;
  std::vector<const TransferEntry*> entries_;
};

}  // namespace zent
