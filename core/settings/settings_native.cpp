// The native side of the settings: there are no drive letters and no screen.
#include "core/settings/settings.h"

namespace zent {

int drive_current_directory(char, char* buffer, int size) {
  if (buffer && size > 0) buffer[0] = '\0';
  return 0;
}

int system_screen_size(int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  return 0;
}

}  // namespace zent
