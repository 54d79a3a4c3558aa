// Pool allocator: size classes, chunks of 32 slots, class heads, and the sticky
// out-of-memory flag. Chunk memory comes from std::calloc.
#include "core/model/pool.h"

#include "core/model/construct.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <new>

// Under AddressSanitizer the data of free slots is poisoned, so that a stale pointer into a
// partly used chunk is caught in the tests instead of reading a recycled slot.
#if defined(__SANITIZE_ADDRESS__)
#define ZENT_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZENT_POOL_ASAN 1
#endif
#endif
#ifdef ZENT_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define ZENT_POISON(addr, size) ASAN_POISON_MEMORY_REGION((addr), (size))
#define ZENT_UNPOISON(addr, size) ASAN_UNPOISON_MEMORY_REGION((addr), (size))
#else
#define ZENT_POISON(addr, size) ((void)(addr), (void)(size))
#define ZENT_UNPOISON(addr, size) ((void)(addr), (void)(size))
#endif

namespace zent {
namespace {

// Slot data is aligned for any type (constructs, side records hold pointers); the 2-byte
// prefix lies directly in front of the data, in the padding after the previous slot.
constexpr std::size_t kAlign = alignof(std::max_align_t);
constexpr std::size_t kPrefix = 2;
constexpr std::uint32_t kAllSlotsUsed = 0xFFFFFFFFu;

constexpr std::size_t align_up(std::size_t n, std::size_t a) { return (n + a - 1) / a * a; }

struct PoolChunk {
  std::uint32_t used;          // bit i set = slot i in use (class 10: bit 0 only)
  PoolChunk* prev;             // circular list of the chunks of one class
  PoolChunk* next;
  int size_class;
  int slot_count;              // 32, or 1 for class 10
  std::size_t data_size;       // bytes of data per slot
  std::size_t stride;          // distance between the data of two slots
  std::size_t total_bytes;     // of the whole calloc block
  unsigned char* first_data;   // slot 0's data
};

constexpr std::size_t kFirstDataOffset = align_up(sizeof(PoolChunk) + kPrefix, kAlign);
constexpr std::size_t kGlobalHeader = align_up(kPrefix, kAlign);

struct PoolState {
  PoolChunk* heads[kPoolClassCount] = {};
  int chunk_counts[kPoolClassCount] = {};
  // Free slots over all chunks of a class. When there are none, the search for a slot
  // would only walk full chunks, so a new chunk is made at once; without this, filling
  // memory with many blocks of one class would cost time in the square of their number.
  std::size_t free_slots[kPoolClassCount] = {};
  // Every chunk by the address of its slot 0's data; a pointer is looked up here before
  // anything in front of it is read.
  std::map<std::uintptr_t, PoolChunk*> chunks;
  // Every live block of `alloc_global_block` by its data address.
  std::map<std::uintptr_t, std::size_t> global_blocks;
  bool out_of_memory = false;
  int fail_after = -1;
};

PoolState& pool() {
  static PoolState state;
  return state;
}

std::uintptr_t address_of(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// The one place where system memory is taken, so that failures can be injected.
void* system_calloc(std::size_t bytes) {
  PoolState& s = pool();
  if (s.fail_after == 0) {
    s.fail_after = -1;
    return nullptr;
  }
  if (s.fail_after > 0) --s.fail_after;
  return std::calloc(1, bytes);
}

unsigned char* slot_data(const PoolChunk* c, int i) { return c->first_data + c->stride * i; }

// The chunk and slot index of `p` when it is the data address of a slot in use; null
// otherwise. Reads only the allocator's own records.
PoolChunk* find_used_slot(const void* p, int* index) {
  PoolState& s = pool();
  std::uintptr_t a = address_of(p);
  auto it = s.chunks.upper_bound(a);
  if (it == s.chunks.begin()) return nullptr;
  PoolChunk* c = std::prev(it)->second;
  std::uintptr_t offset = a - address_of(c->first_data);
  if (offset % c->stride != 0) return nullptr;
  std::uintptr_t i = offset / c->stride;
  if (i >= static_cast<std::uintptr_t>(c->slot_count)) return nullptr;
  if ((c->used & (1u << i)) == 0) return nullptr;
  *index = static_cast<int>(i);
  return c;
}

// A new chunk of `slot_count` slots of `data_size` bytes, linked in front of the class head
// and made the head, slot 0 in use with its class byte; null (flag set) on failure.
PoolChunk* new_chunk(int size_class, std::size_t data_size, int slot_count) {
  PoolState& s = pool();
  std::size_t stride = align_up(data_size + kPrefix, kAlign);
  std::size_t total = kFirstDataOffset + stride * (slot_count - 1) + data_size;
  if (data_size > (static_cast<std::size_t>(-1) >> 2)) {  // a size no chunk can hold
    s.out_of_memory = true;
    return nullptr;
  }
  void* memory = system_calloc(total);
  if (!memory) {
    s.out_of_memory = true;
    return nullptr;
  }
  auto* c = new (memory) PoolChunk{};
  c->size_class = size_class;
  c->slot_count = slot_count;
  c->data_size = data_size;
  c->stride = stride;
  c->total_bytes = total;
  c->first_data = static_cast<unsigned char*>(memory) + kFirstDataOffset;
  try {
    s.chunks.emplace(address_of(c->first_data), c);
  } catch (const std::bad_alloc&) {
    std::free(memory);
    s.out_of_memory = true;
    return nullptr;
  }
  PoolChunk* head = s.heads[size_class];
  if (head) {
    c->next = head;
    c->prev = head->prev;
    head->prev->next = c;
    head->prev = c;
  } else {
    c->next = c->prev = c;
  }
  s.heads[size_class] = c;
  ++s.chunk_counts[size_class];
  for (int i = 1; i < slot_count; ++i) ZENT_POISON(slot_data(c, i), data_size);
  c->used = 1;
  c->first_data[-2] = static_cast<unsigned char>(size_class);
  return c;
}

void release_chunk(PoolChunk* c) {
  PoolState& s = pool();
  int k = c->size_class;
  if (c != s.heads[k]) {
    c->prev->next = c->next;
    c->next->prev = c->prev;
  } else if (c->next == c) {
    s.heads[k] = nullptr;
  } else {
    s.heads[k] = c->next;
    c->prev->next = c->next;
    c->next->prev = c->prev;
  }
  --s.chunk_counts[k];
  s.chunks.erase(address_of(c->first_data));
  void* memory = c;
  ZENT_UNPOISON(memory, c->total_bytes);
  std::free(memory);
}

}  // namespace

std::size_t pool_class_data_size(int size_class) {
  if (size_class == 0) return sizeof(Construct);
  if (size_class >= 1 && size_class <= 9) return std::size_t{1} << size_class;
  return 0;
}

int pool_class_for_size(std::uint32_t size) {
  if (size == 0) return 0;
  std::uint32_t v = size - 1;
  int halvings = 0;
  while (v > 1) {
    v >>= 1;
    ++halvings;
  }
  int size_class = halvings + 1;
  return size_class > 9 ? kPoolLargeClass : size_class;
}

void* pool_alloc(std::uint32_t size) {
  PoolState& s = pool();
  if (s.out_of_memory) return nullptr;
  int k = pool_class_for_size(size);
  if (k == kPoolLargeClass) {
    PoolChunk* c = new_chunk(k, size, 1);
    return c ? c->first_data : nullptr;
  }
  std::size_t data_size = pool_class_data_size(k);
  if (PoolChunk* head = s.free_slots[k] ? s.heads[k] : nullptr) {
    PoolChunk* c = head;
    do {
      if (c->used != kAllSlotsUsed) {
        int i = 0;
        while (c->used & (1u << i)) ++i;
        c->used |= 1u << i;
        --s.free_slots[k];
        s.heads[k] = c;
        unsigned char* data = slot_data(c, i);
        ZENT_UNPOISON(data, data_size);
        std::memset(data - kPrefix, 0, data_size + kPrefix);
        data[-2] = static_cast<unsigned char>(k);
        return data;
      }
      c = c->next;
    } while (c != head);
  }
  PoolChunk* c = new_chunk(k, data_size, kPoolSlotsPerChunk);
  if (!c) return nullptr;
  s.free_slots[k] += kPoolSlotsPerChunk - 1;
  return c->first_data;
}

void* pool_free(void* p) {
  if (!p) return nullptr;
  int i = 0;
  PoolChunk* c = find_used_slot(p, &i);
  if (!c) return p;
  // Only now is the prefix known to be ours; a class byte that disagrees with its chunk
  // means the prefix was overwritten, and the block is left alone.
  signed char class_byte = static_cast<signed char>(static_cast<unsigned char*>(p)[-2]);
  if (class_byte > kPoolLargeClass || class_byte != c->size_class) return p;
  c->used &= ~(1u << i);
  PoolState& s = pool();
  if (c->size_class != kPoolLargeClass) ++s.free_slots[c->size_class];
  if (c->used != 0) {
    s.heads[c->size_class] = c;
    ZENT_POISON(p, c->data_size);
    return nullptr;
  }
  if (c->size_class != kPoolLargeClass) s.free_slots[c->size_class] -= c->slot_count;
  release_chunk(c);
  return nullptr;
}

void* alloc_global_block(std::uint32_t size) {
  PoolState& s = pool();
  if (s.out_of_memory) return nullptr;
  std::size_t total = kGlobalHeader + size;
  void* memory = system_calloc(total);
  if (!memory) {
    s.out_of_memory = true;
    return nullptr;
  }
  auto* data = static_cast<unsigned char*>(memory) + kGlobalHeader;
  try {
    s.global_blocks.emplace(address_of(data), total);
  } catch (const std::bad_alloc&) {
    std::free(memory);
    s.out_of_memory = true;
    return nullptr;
  }
  // Where Windows kept the block's handle; no class byte of 0..10 can be read there.
  data[-2] = 0xFF;
  data[-1] = 0xFF;
  return data;
}

void* free_global_block(void* p) {
  if (!p) return nullptr;
  PoolState& s = pool();
  auto it = s.global_blocks.find(address_of(p));
  if (it == s.global_blocks.end()) return p;
  s.global_blocks.erase(it);
  std::free(static_cast<unsigned char*>(p) - kGlobalHeader);
  return nullptr;
}

bool out_of_memory() { return pool().out_of_memory; }
void set_out_of_memory() { pool().out_of_memory = true; }
void clear_out_of_memory() { pool().out_of_memory = false; }

void pool_fail_after(int successes) { pool().fail_after = successes < 0 ? -1 : successes; }

int pool_chunk_count(int size_class) {
  if (size_class < 0 || size_class >= kPoolClassCount) return 0;
  return pool().chunk_counts[size_class];
}

int pool_live_allocations() {
  const PoolState& s = pool();
  return static_cast<int>(s.chunks.size() + s.global_blocks.size());
}

const void* pool_chunk_of(const void* p) {
  int i = 0;
  return p ? find_used_slot(p, &i) : nullptr;
}

const void* pool_head(int size_class) {
  if (size_class < 0 || size_class >= kPoolClassCount) return nullptr;
  return pool().heads[size_class];
}

int pool_slot_class(const void* p) {
  int i = 0;
  const PoolChunk* c = p ? find_used_slot(p, &i) : nullptr;
  return c ? c->size_class : -1;
}

}  // namespace zent
