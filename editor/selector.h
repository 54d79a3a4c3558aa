// The one-line selector control without its window: its list of strings, the shown index,
// the steps of clicks and arrow keys, the text a parent reads back, the positions of symbol
// and text, and the cycle symbol's bitmap.
//
// Each string is a moveable global block of its own (core/platform/global_memory.h), so a
// failed allocation leaves the list as it was. editor/selector_win.cpp keeps one model per
// control window and turns messages into these calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/model/construct.h"  // Rect
#include "core/platform/global_memory.h"

namespace zent {

// The window class and its private messages (WM_USER + n).
constexpr const char* kSelectorClassName = "select";
enum SelectorMessage : unsigned {
  SELECTOR_ADD = 0x0400 + 1,        // lParam: string; appends a copy; 0, or -1 when memory is short
  SELECTOR_SET_INDEX = 0x0400 + 7,  // wParam: index; -1 <= index < count shows it; repaint, notify; 0
  SELECTOR_GET_INDEX = 0x0400 + 9,  // the current index (-1: none)
  SELECTOR_GET_TEXT = 0x0400 + 10,  // LOWORD(wParam) index, HIWORD(wParam) buffer size, lParam buffer
  SELECTOR_GET_COUNT = 0x0400 + 12, // the number of strings
};
// The notification code of a step or set-index: WM_COMMAND MAKEWPARAM(id, 1), lParam = handle.
constexpr unsigned kSelectorNotifyStep = 1;

// The 16 x 16 cycle symbol: one row per line from the top, most significant bit leftmost,
// 0 = drawn (a circle of two arrows).
extern const std::uint16_t kSelectorCycleRows[16];
// The rows as monochrome bitmap bits (2 bytes per row, word-aligned), high byte first.
void selector_cycle_bitmap_bits(std::uint8_t out[32]);

// A step of the selector: +1 (click, Left, Up), -1 (Right, Down), 0 (other keys).
enum : int { SELECTOR_STEP_UP = 1, SELECTOR_STEP_DOWN = -1 };
// The step of a key released (virtual-key code); 0 for keys that do nothing.
int selector_step_for_key(unsigned virtual_key);

struct SelectorModel {
  std::int16_t symbol_y = 0;     // top of the symbol: (client height - 16) / 2
  std::int16_t text_y = 0;       // top of the text: (client height - line height) / 2
  std::int16_t average_char_width = 0;
  std::int16_t line_height = 0;  // tmHeight + tmExternalLeading
  Rect text_rect = {0, 0, 0, 0};  // left 20, text y - 2 .. text y + line height + 2, to the right edge
  std::int16_t focused = 0;
  std::int16_t index = -1;       // shown string; -1 none
  std::int16_t count = 0;
  GlobalHandle strings = nullptr;  // block of `count` handles, one block per string
};

// Positions from the client size and the font's line height (and average width).
void selector_set_metrics(SelectorModel* model, int client_width, int client_height,
                          int line_height, int average_char_width);
// Appends a copy of `text` (null counts as empty): 0, or -1 with nothing changed when a block
// cannot be had.
int selector_add(SelectorModel* model, const char* text);
// Steps +1 (wrapping to 0 past the last) or -1 (wrapping to the last below 0); with no
// strings the index stays -1. Returns the new index.
int selector_step(SelectorModel* model, int step);
// -1 <= index < count: the index is shown, true; else nothing changes, false.
bool selector_set_index(SelectorModel* model, int index);
// Copies string `index` into `buffer` (at most `size` bytes, terminated): 0. A negative index
// or one not below the count empties the buffer (when it has room) and answers -1.
int selector_get_text(const SelectorModel* model, int index, char* buffer, std::size_t size);
// The whole text of string `index` into *out; false (out emptied) outside the list.
bool selector_string(const SelectorModel* model, int index, std::string* out);
// Frees every string and the list.
void selector_clear(SelectorModel* model);

}  // namespace zent
