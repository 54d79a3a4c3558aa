// Native stand-in for the system's global heap: blocks named by handle, checked on every call.
#include "core/platform/global_memory.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace zent {
namespace {

struct NativeBlock {
  unsigned char* data;
  uint32_t size;
  uint32_t flags;
  uint32_t locks;
};

// Live blocks; a handle is valid exactly while it is in here.
std::unordered_set<NativeBlock*>& live_blocks() {
  static std::unordered_set<NativeBlock*> blocks;
  return blocks;
}

NativeBlock* find_block(GlobalHandle handle) {
  auto* b = static_cast<NativeBlock*>(handle);
  return b && live_blocks().count(b) ? b : nullptr;
}

// At least one byte, so that a block of size 0 still has an address to lock.
unsigned char* new_data(uint32_t size) {
  return static_cast<unsigned char*>(std::malloc(size ? size : 1));
}

}  // namespace

GlobalHandle global_alloc(uint32_t flags, uint32_t size) {
  if (global_memory_failure_due(GLOBAL_OP_ALLOC)) return nullptr;
  unsigned char* data = new_data(size);
  if (!data) return nullptr;
  if (flags & GLOBAL_ZEROINIT) std::memset(data, 0, size);
  auto* b = new NativeBlock{data, size, flags, 0};
  live_blocks().insert(b);
  return b;
}

GlobalHandle global_realloc(GlobalHandle block, uint32_t size, uint32_t flags) {
  NativeBlock* b = find_block(block);
  if (!b) return nullptr;
  if (global_memory_failure_due(GLOBAL_OP_REALLOC)) return nullptr;
  // Always move, so that an address kept across a reallocation is caught.
  unsigned char* data = new_data(size);
  if (!data) return nullptr;
  uint32_t kept = b->size < size ? b->size : size;
  std::memcpy(data, b->data, kept);
  if (size > kept && (flags & GLOBAL_ZEROINIT)) std::memset(data + kept, 0, size - kept);
  std::free(b->data);
  b->data = data;
  b->size = size;
  return b;
}

void* global_lock(GlobalHandle block) {
  NativeBlock* b = find_block(block);
  if (!b) return nullptr;
  if (global_memory_failure_due(GLOBAL_OP_LOCK)) return nullptr;
  ++b->locks;
  return b->data;
}

bool global_unlock(GlobalHandle block) {
  NativeBlock* b = find_block(block);
  if (!b || b->locks == 0) return false;
  --b->locks;
  return true;
}

uint32_t global_size(GlobalHandle block) {
  NativeBlock* b = find_block(block);
  return b ? b->size : 0;
}

GlobalHandle global_free(GlobalHandle block) {
  NativeBlock* b = find_block(block);
  if (!b) return block;
  live_blocks().erase(b);
  std::free(b->data);
  delete b;
  return nullptr;
}

}  // namespace zent
