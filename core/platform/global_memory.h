// Moveable global memory blocks passed by handle: memory streams, the clipboard and library boundaries.
//
// A block is named by its handle for its whole life; its address is only valid between
// global_lock and the matching global_unlock, and may change when the block is
// reallocated. The Windows build maps these calls one to one onto GlobalAlloc and its
// siblings, so a handle made here can go onto the clipboard or across a library
// boundary and be freed there with GlobalFree. The native build keeps a table of live
// blocks of its own: every call checks the handle against it, so a stale or foreign
// handle fails instead of touching memory, and a reallocation always moves the data,
// so that an address kept across it is caught by the sanitizers.
#pragma once

#include <cstdint>

namespace zent {

using GlobalHandle = void*;

// Allocation flags, with the values of the system's GMEM_ flags.
enum : uint32_t {
  GLOBAL_FIXED = 0x0000,
  GLOBAL_MOVEABLE = 0x0002,
  GLOBAL_ZEROINIT = 0x0040,  // new bytes (also those added by a reallocation) are zero
  GLOBAL_SHARE = 0x2000,     // the block may be handed to another program (clipboard)
};

// A new block of `size` bytes, or null.
GlobalHandle global_alloc(uint32_t flags, uint32_t size);

// Gives the block a new size and returns its handle (for a moveable block the same
// handle). Null on failure, and then the block is left exactly as it was: same handle,
// same size, same contents, still lockable and freeable by its owner.
GlobalHandle global_realloc(GlobalHandle block, uint32_t size, uint32_t flags);

// The block's address, counting one more lock; null for a null or unknown handle.
void* global_lock(GlobalHandle block);

// Takes back one lock; false when the handle is unknown or the block was not locked.
bool global_unlock(GlobalHandle block);

// The size of the block in bytes (the system may round it up); 0 for an unknown handle.
uint32_t global_size(GlobalHandle block);

// Frees the block; null on success, else the handle.
GlobalHandle global_free(GlobalHandle block);

// Tests: make the nth next call (1 = the very next) of one operation fail as the
// system would, without touching any block; 0 turns that operation's failure off.
enum GlobalMemoryOp { GLOBAL_OP_ALLOC, GLOBAL_OP_REALLOC, GLOBAL_OP_LOCK, GLOBAL_OP_COUNT };
void global_memory_fail_at(GlobalMemoryOp op, uint32_t nth);
void global_memory_clear_failures();

// Shared by both sides: true when the armed failure of `op` is due now.
bool global_memory_failure_due(GlobalMemoryOp op);

}  // namespace zent
