// Native text table: the same lists that the Windows build compiles into its STRINGTABLE.
#include "core/platform/texts.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zent {
namespace {

// Answers text lookups from an array built at compile time out of the text lists. load_text and
// text both search it with find_text, a linear scan that returns the first entry with the id; one
// copies into the caller's buffer, the other returns a string.
struct TextEntry {
  unsigned id;
  const char* text;
};

const TextEntry kTexts[] = {
#define ZENT_TEXT(id, name, text) {id, text},
#include "core/platform/main_texts.def"
#undef ZENT_TEXT
};

const char* find_text(unsigned id) {
  for (const TextEntry& e : kTexts)
    if (e.id == id) return e.text;
  return nullptr;
}

}  // namespace

int load_text(unsigned id, char* buf, int size) {
  if (!buf || size <= 0) return 0;
  buf[0] = '\0';
  const char* t = find_text(id);
  if (!t) return 0;
  // A longer text is cut and the copied length returned: "Hello" with size 4 gives "Hel" and 3.
  size_t n = std::min(std::strlen(t), static_cast<size_t>(size - 1));
  std::memcpy(buf, t, n);
  buf[n] = '\0';
  return static_cast<int>(n);
}

std::string text(unsigned id) {
  const char* t = find_text(id);
  return t ? std::string(t) : std::string();
}

void set_text_module(void*) {}

}  // namespace zent
