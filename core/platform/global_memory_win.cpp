// Global memory blocks on the system's own global heap, so that handles can be shared.
#include "core/platform/global_memory.h"

#include <windows.h>

namespace zent {

GlobalHandle global_alloc(uint32_t flags, uint32_t size) {
  if (global_memory_failure_due(GLOBAL_OP_ALLOC)) return nullptr;
  return GlobalAlloc(flags, size);
}

GlobalHandle global_realloc(GlobalHandle block, uint32_t size, uint32_t flags) {
  if (!block) return nullptr;
  if (global_memory_failure_due(GLOBAL_OP_REALLOC)) return nullptr;
  // GlobalReAlloc leaves the block untouched when it fails, which is what callers rely on.
  return GlobalReAlloc(static_cast<HGLOBAL>(block), size, flags | GMEM_MOVEABLE);
}

void* global_lock(GlobalHandle block) {
  if (!block) return nullptr;
  if (global_memory_failure_due(GLOBAL_OP_LOCK)) return nullptr;
  return GlobalLock(static_cast<HGLOBAL>(block));
}

bool global_unlock(GlobalHandle block) {
  if (!block) return false;
  // GlobalUnlock answers FALSE both for the last lock taken back and for a failure;
  // only the last error tells them apart.
  SetLastError(NO_ERROR);
  if (GlobalUnlock(static_cast<HGLOBAL>(block))) return true;
  return GetLastError() == NO_ERROR;
}

uint32_t global_size(GlobalHandle block) {
  if (!block) return 0;
  return static_cast<uint32_t>(GlobalSize(static_cast<HGLOBAL>(block)));
}

GlobalHandle global_free(GlobalHandle block) {
  if (!block) return nullptr;
  return GlobalFree(static_cast<HGLOBAL>(block));
}

}  // namespace zent
