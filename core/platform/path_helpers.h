// The system side of the DOS file helpers: keeping the system's critical-error boxes away.
#pragma once

namespace zent {

// Turns the system's critical-error boxes ("drive not ready") off and answers the mode to
// give back to restore_critical_error_boxes.
unsigned suppress_critical_error_boxes();
void restore_critical_error_boxes(unsigned previous);

}  // namespace zent
