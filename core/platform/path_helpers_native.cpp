// Critical-error boxes: the native build has no such boxes, so there is nothing to turn off.
#include "core/platform/path_helpers.h"

namespace zent {

unsigned suppress_critical_error_boxes() { return 0; }

void restore_critical_error_boxes(unsigned) {}

}  // namespace zent
