// Walking, joining and freeing chains of TransferEntry blocks, header-only so that the program and the file-transfer library share one form without the program linking the library.
//
// A chain is linked by the entries' `next` handles. An entry that cannot be locked ends a
// walk there (its link is unknown), so every walk stops.
#pragma once

#include "core/platform/global_memory.h"
#include "transfer/transfer_options.h"
#include "transfer/transfer_records.h"

namespace zent {

// The entry behind `entry` (null at the end, or when `entry` cannot be locked).
inline GlobalHandle next_transfer_in_chain(GlobalHandle entry) {
  LockedBlock<TransferEntry> e(entry);
  return e ? e->next : nullptr;
}

// Links `next` behind `entry` (nothing when `entry` cannot be locked).
inline void link_transfer_in_chain(GlobalHandle entry, GlobalHandle next) {
  LockedBlock<TransferEntry> e(entry);
  if (e) e->next = next;
}

// The last entry of a chain (null for an empty one).
inline GlobalHandle last_transfer_in_chain(GlobalHandle first) {
  GlobalHandle last = first;
  for (GlobalHandle e = first; e; e = next_transfer_in_chain(e)) last = e;
  return last;
}

// Links `rest` behind the last entry of `first`; the head (`rest` when `first` is null).
inline GlobalHandle append_transfer_chain(GlobalHandle first, GlobalHandle rest) {
  if (!first) return rest;
  link_transfer_in_chain(last_transfer_in_chain(first), rest);
  return first;
}

// Frees every entry of a chain with `free_one` (the owner's way of freeing one block).
template <typename FreeOne>
void free_transfer_chain(GlobalHandle first, FreeOne free_one) {
  while (first) {
    const GlobalHandle next = next_transfer_in_chain(first);
    free_one(first);
    first = next;
  }
}

}  // namespace zent
