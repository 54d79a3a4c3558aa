// Native stand-in for the system side of the sharing rules: one tree, which counts as a fixed drive.
#include "core/document/file_sharing.h"

namespace zent {

unsigned system_drive_type(char) { return DRIVE_TYPE_FIXED; }

}  // namespace zent
