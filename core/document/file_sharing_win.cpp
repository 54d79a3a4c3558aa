// The system side of the sharing rules on Win32: the type of a drive.
#include "core/document/file_sharing.h"

#include <windows.h>

namespace zent {

unsigned system_drive_type(char letter) {
  const char root[4] = {letter, ':', '\\', '\0'};
  return GetDriveTypeA(root);
}

}  // namespace zent
