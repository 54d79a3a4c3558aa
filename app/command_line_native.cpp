// The native stand-in for the Win32 side of the command line: the native build has no
// windows to attach to and starts no second instance of the program.
#include "app/command_line.h"

#include "core/platform/message_box.h"
#include "core/platform/texts.h"

namespace zent {

bool addin_window_check(std::uintptr_t, std::uint32_t*, void**) { return false; }
void release_addin_process(void*) {}

bool start_new_instance(const char*, std::uint32_t, bool) {
  message_box(IDS_MSG_PRINTER_OUT_OF_MEMORY, 0, 0);
  return false;
}

}  // namespace zent
