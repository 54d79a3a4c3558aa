// The selector control's model: strings in global blocks, the shown index and its steps,
// the text read back by the parent, positions, and the cycle symbol.
#include "editor/selector.h"

#include <cstring>

namespace zent {

const std::uint16_t kSelectorCycleRows[16] = {
    0xFEFF, 0xFE7F, 0xF83F, 0xE67F, 0xDEF7, 0xBFFB, 0x7FFD, 0x7FFD,
    0x7FFD, 0x7FFD, 0xBFFB, 0xDEF7, 0xFCCF, 0xF83F, 0xFCFF, 0xFEFF,
};

void selector_cycle_bitmap_bits(std::uint8_t out[32]) {
  // Bitmap rows are bytes from the left: the high byte of each row comes first.
  for (int i = 0; i < 16; ++i) {
    out[2 * i] = static_cast<std::uint8_t>(kSelectorCycleRows[i] >> 8);
    out[2 * i + 1] = static_cast<std::uint8_t>(kSelectorCycleRows[i] & 0xFF);
  }
}

int selector_step_for_key(unsigned virtual_key) {
  switch (virtual_key) {
    case 0x25:  // Left
    case 0x26:  // Up
      return SELECTOR_STEP_UP;
    case 0x27:  // Right
    case 0x28:  // Down
      return SELECTOR_STEP_DOWN;
    default:
      return 0;
  }
}

void selector_set_metrics(SelectorModel* model, int client_width, int client_height,
                          int line_height, int average_char_width) {
  if (!model) return;
  model->line_height = static_cast<std::int16_t>(line_height);
  model->average_char_width = static_cast<std::int16_t>(average_char_width);
  model->symbol_y = static_cast<std::int16_t>((client_height - 16) / 2);
  model->text_y = static_cast<std::int16_t>((client_height - line_height) / 2);
  model->text_rect = Rect{20, model->text_y - 2, client_width, model->text_y + line_height + 2};
}

namespace {

GlobalHandle string_at(const SelectorModel* model, int index) {
  if (!model->strings || index < 0 || index >= model->count) return nullptr;
  auto* handles = static_cast<GlobalHandle*>(global_lock(model->strings));
  if (!handles) return nullptr;
  GlobalHandle h = handles[index];
  global_unlock(model->strings);
  return h;
}

}  // namespace

int selector_add(SelectorModel* model, const char* text) {
  if (!model || model->count == 0x7FFF) return -1;
  if (!text) text = "";
  const std::uint32_t length = static_cast<std::uint32_t>(std::strlen(text));
  GlobalHandle block = global_alloc(GLOBAL_MOVEABLE, length + 1);
  if (!block) return -1;
  char* p = static_cast<char*>(global_lock(block));
  if (!p) {
    global_free(block);
    return -1;
  }
  std::memcpy(p, text, length + 1);
  global_unlock(block);
  // The list grows only once the string is had, so a failure leaves it as it was.
  const std::uint32_t size = static_cast<std::uint32_t>(model->count + 1) * sizeof(GlobalHandle);
  GlobalHandle list = model->strings ? global_realloc(model->strings, size, GLOBAL_MOVEABLE)
                                     : global_alloc(GLOBAL_MOVEABLE, size);
  if (!list) {
    global_free(block);
    return -1;
  }
  auto* handles = static_cast<GlobalHandle*>(global_lock(list));
  if (!handles) {
    // The list may have grown; the strings it holds are intact and the count is unchanged.
    model->strings = list;
    global_free(block);
    return -1;
  }
  handles[model->count] = block;
  global_unlock(list);
  model->strings = list;
  ++model->count;
  return 0;
}

int selector_step(SelectorModel* model, int step) {
  if (!model) return -1;
  if (model->count <= 0) {
    model->index = -1;
    return -1;
  }
  int index = model->index;
  if (step > 0) {
    index = index + 1 >= model->count ? 0 : index + 1;
  } else if (step < 0) {
    index = index - 1 < 0 ? model->count - 1 : index - 1;
  }
  model->index = static_cast<std::int16_t>(index);
  return index;
}

bool selector_set_index(SelectorModel* model, int index) {
  if (!model || index < -1 || index >= model->count) return false;
  model->index = static_cast<std::int16_t>(index);
  return true;
}

namespace {

// Calls f(text) with string `index` locked; false outside the list or when it cannot be locked.
template <typename F>
bool with_string(const SelectorModel* model, int index, F&& f) {
  if (!model) return false;
  GlobalHandle h = string_at(model, index);
  const char* p = h ? static_cast<const char*>(global_lock(h)) : nullptr;
  if (!p) return false;
  f(p);
  global_unlock(h);
  return true;
}

}  // namespace

bool selector_string(const SelectorModel* model, int index, std::string* out) {
  if (out) out->clear();
  return with_string(model, index, [&](const char* text) {
    if (out) *out = text;
  });
}

int selector_get_text(const SelectorModel* model, int index, char* buffer, std::size_t size) {
  const bool found = with_string(model, index, [&](const char* text) {
    if (!buffer || size == 0) return;
    std::size_t n = std::strlen(text);
    if (n > size - 1) n = size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
  });
  if (!found) {
    if (buffer && size > 0) buffer[0] = '\0';
    return -1;
  }
  return 0;
}

void selector_clear(SelectorModel* model) {
  if (!model) return;
  if (model->strings) {
    if (auto* handles = static_cast<GlobalHandle*>(global_lock(model->strings))) {
      for (int i = 0; i < model->count; ++i) global_free(handles[i]);
      global_unlock(model->strings);
    }
    global_free(model->strings);
  }
  model->strings = nullptr;
  model->count = 0;
  model->index = -1;
}

}  // namespace zent
