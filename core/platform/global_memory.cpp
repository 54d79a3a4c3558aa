// Failure injection for the global memory calls, shared by the Windows and native sides.
#include "core/platform/global_memory.h"

namespace zent {
namespace {
uint32_t g_fail_countdown[GLOBAL_OP_COUNT] = {};
}  // namespace

void global_memory_fail_at(GlobalMemoryOp op, uint32_t nth) {
  if (op >= 0 && op < GLOBAL_OP_COUNT) g_fail_countdown[op] = nth;
}

void global_memory_clear_failures() {
  for (uint32_t& c : g_fail_countdown) c = 0;
}

bool global_memory_failure_due(GlobalMemoryOp op) {
  if (op < 0 || op >= GLOBAL_OP_COUNT || g_fail_countdown[op] == 0) return false;
  return --g_fail_countdown[op] == 0;
}

}  // namespace zent
