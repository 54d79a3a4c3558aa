// Texts from the program's STRINGTABLE resource.
#include "core/platform/texts.h"

#include <windows.h>

namespace zent {
namespace {
HINSTANCE g_text_module = nullptr;
HINSTANCE text_module() { return g_text_module ? g_text_module : GetModuleHandleA(nullptr); }
}  // namespace

int load_text(unsigned id, char* buf, int size) {
  if (!buf || size <= 0) return 0;
  buf[0] = '\0';
  return LoadStringA(text_module(), id, buf, size);
}

std::string text(unsigned id) {
  // A string-table entry holds at most 4097 characters.
  char buf[4100];
  int n = load_text(id, buf, sizeof buf);
  return std::string(buf, n > 0 ? n : 0);
}

void set_text_module(void* module_handle) { g_text_module = static_cast<HINSTANCE>(module_handle); }

}  // namespace zent
