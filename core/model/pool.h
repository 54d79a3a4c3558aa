// Pool allocator: all dynamic memory of the main program, packed into chunks
// by size class, with the process-wide sticky out-of-memory flag.
//
// Only the counted wrappers of core/platform/helpers.h (`alloc_block`, `alloc_construct`, `free_block`,
// core/platform/helpers.h) call `pool_alloc` and `pool_free`; everything else goes through them.
//
// Size classes: 0 = one `Construct` slot (its size follows sizeof(Construct), core/model/construct.h);
// 1..9 = 2^k bytes (2 ... 512); 10 = exactly the requested size (more than 512 bytes), one
// slot per chunk. Classes 0..9 have 32 slots a chunk. Each class keeps a circular list of
// its chunks and a head at which the next search starts.
//
// Every pointer handed out points at a slot's data; the two bytes in front of it are the
// slot prefix, whose first byte holds the size class (other code may rely on that). The
// allocator itself never trusts that byte: `pool_free` first looks the address up among
// the chunks, so a foreign pointer, a pointer into the middle of a slot or a double free is
// refused (the pointer comes back) and nothing is touched.
//
// Chunk memory comes from std::calloc; `pool_fail_after` injects a failure for tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zent {

constexpr int kPoolClassCount = 11;       // classes 0..10
constexpr int kPoolSlotsPerChunk = 32;    // classes 0..9
constexpr int kPoolLargeClass = 10;       // one slot of exactly the requested size
constexpr std::uint32_t kPoolLargestSmallBlock = 512;

// Data size of one slot of class 0..9 (class 0: sizeof(Construct)); 0 for class 10 and
// for numbers outside 0..10.
std::size_t pool_class_data_size(int size_class);

// The class that `pool_alloc` uses for a request of `size` bytes (0 = a Construct).
int pool_class_for_size(std::uint32_t size);

// A zero-filled block of `size` bytes (0 asks for a Construct slot), or null: always null
// while the out-of-memory flag is set; a failed system allocation sets the flag.
void* pool_alloc(std::uint32_t size);

// Gives a block back. Null for null and when the block was freed; `p` itself when `p` is
// not the data address of a slot in use in one of the pool's chunks (foreign pointer,
// pointer into a slot, already freed slot). A chunk whose last slot is freed is released
// at once.
void* pool_free(void* p);

// A zero-filled block of `size` bytes outside the size classes, or null: null while the out-of-memory flag is set; a failed
// allocation sets it. Give it back with `free_global_block`, never with `pool_free`.
void* alloc_global_block(std::uint32_t size);

// Null when `p` came from `alloc_global_block` and is now freed; `p` itself otherwise
// (including a pool slot, a foreign pointer and a second free). Null for null.
void* free_global_block(void* p);

// The process-wide sticky flag. Set by every failed system allocation, and by the command
// dispatcher when its free-memory guard refuses a command (the command dispatcher); cleared only by
// `report_out_of_memory` after the command (the command dispatcher). While it is set every allocation
// of this file returns null at once.
bool out_of_memory();
void set_out_of_memory();
void clear_out_of_memory();

// --- Test support -------------------------------------------------------------------------

// Lets the next `successes` system allocations (chunks and global blocks) succeed and
// makes the one after them fail (which sets the out-of-memory flag as a real failure
// would); the injection then disarms itself. A negative value disarms it at once.
void pool_fail_after(int successes);

// Number of chunks that class `size_class` holds now (0 for numbers outside 0..10).
int pool_chunk_count(int size_class);

// Number of chunks of all classes plus global blocks alive now.
int pool_live_allocations();

// Identity of the chunk that holds the slot in use at `p` (null when none), and of the
// head chunk of a class (null when the class has no chunk). For comparing only.
const void* pool_chunk_of(const void* p);
const void* pool_head(int size_class);

// The class of the slot in use at `p`, or -1 when `p` is not a slot in use. Looks the
// address up first, like `pool_free`.
int pool_slot_class(const void* p);

}  // namespace zent
