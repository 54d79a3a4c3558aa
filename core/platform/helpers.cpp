// Counted allocation over the pool allocator.
#include "core/platform/helpers.h"

#include "core/model/construct.h"
#include "core/model/pool.h"
#include "core/platform/codepage.h"

#include <cstring>

namespace zent {

void* alloc_block(std::uint32_t size) {
  // Size 0 is refused here because pool_alloc takes 0 as the request for a Construct slot, which
  // is how alloc_construct calls it.
  if (size == 0 || out_of_memory()) return nullptr;
  return pool_alloc(size);
}

Construct* alloc_construct(std::uint16_t kind) {
  if (out_of_memory()) return nullptr;
  Construct* c = static_cast<Construct*>(pool_alloc(0));
  if (c) c->kind = kind;
  return c;
}

void* free_block(void* p) {
  if (!p) return nullptr;
  return pool_free(p);
}

char* pool_strdup(const char* text) {
  if (!text) return nullptr;
  // Counting the terminator makes even an empty text ask for 1 byte, so alloc_block does not
  // refuse it as size 0.
  std::size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(alloc_block(static_cast<std::uint32_t>(n)));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

char* pool_strndup(const char* text, std::size_t length) {
  if (!text) return nullptr;
  char* copy = static_cast<char*>(alloc_block(static_cast<std::uint32_t>(length + 1)));
  if (!copy) return nullptr;
  // This does not stop at a terminator, so `text` must have `length` readable bytes.
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

bool same_text_nocase(const char* a, const char* b) {
  if (!a || !b) return a == b;
  for (; *a && *b; ++a, ++b)
    if (ansi_upper_char(*a) != ansi_upper_char(*b)) return false;
  // At least one text has ended here: "ab" against "ABC" compares NUL with 'C' and is unequal.
  return *a == *b;
}

}  // namespace zent
