// Critical-error boxes of the system, turned off around a file test.
#include "core/platform/path_helpers.h"

#include <windows.h>

namespace zent {

unsigned suppress_critical_error_boxes() {
  return SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

void restore_critical_error_boxes(unsigned previous) { SetErrorMode(previous); }

}  // namespace zent
