// The rules of the message loop's key filters.
#include "app/key_filters.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/platform/texts.h"

namespace zent {

namespace {

// A table cell: 0 nothing, a command id, or a scroll message with its code.
constexpr unsigned V = 0x10000;  // WM_VSCROLL to the MDI client
// The two marks lie above the low 16 bits, which hold the scroll code. A scroll cell is therefore
// never 0, even for a code of 0, and cannot be mistaken for an empty one.
constexpr unsigned H = 0x20000;  // WM_HSCROLL to the MDI client

struct KeyRow {
  unsigned key;
  // By modifiers: none, Ctrl, Shift, Ctrl+Shift.
  unsigned scroll_lock_on[4];
  unsigned scroll_lock_off[4];
};

// The search stops at the first row with the key, so each key may have one row only.
constexpr KeyRow kRows[] = {
    {KEY_HOME, {204, 200, V | MDI_SCROLL_TOP, H | MDI_SCROLL_TOP}, {250, 252, 267, 269}},
    {KEY_END, {205, 201, V | MDI_SCROLL_BOTTOM, H | MDI_SCROLL_BOTTOM}, {251, 253, 268, 270}},
    {KEY_PRIOR, {206, 202, V | MDI_SCROLL_PAGE_UP, H | MDI_SCROLL_PAGE_UP}, {0, 0, 0, 0}},
    {KEY_NEXT, {207, 203, V | MDI_SCROLL_PAGE_DOWN, H | MDI_SCROLL_PAGE_DOWN}, {0, 0, 0, 0}},
    {KEY_UP, {208, 0, V | MDI_SCROLL_LINE_UP, 0}, {255, 260, 265, 273}},
    {KEY_DOWN, {209, 0, V | MDI_SCROLL_LINE_DOWN, 0}, {256, 259, 266, 274}},
    {KEY_LEFT, {210, 0, H | MDI_SCROLL_LINE_UP, 0}, {262, 257, 0, 271}},
    {KEY_RIGHT, {211, 0, H | MDI_SCROLL_LINE_DOWN, 0}, {261, 258, 0, 272}},
    {KEY_SPACE, {0, 0, 0, 0}, {0, 254, 0, 0}},
    {KEY_TAB, {0, 0, 0, 0}, {263, 0, 264, 0}},
    {KEY_RETURN, {0, 0, 0, 0}, {298, 0, 297, 0}},  // insertion-point mode only
};

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// accented characters have where char is signed.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

bool names_modifier(const std::string& keys, unsigned text_id) {
  std::string name = text(text_id);
  // An empty name would be found in every string and set its modifier for every hot key, so it is
  // refused. The keys arrive in upper case and the name is compared as it stands.
  return !name.empty() && keys.find(name) != std::string::npos;
}

}  // namespace

NavigationAction navigation_action(unsigned key, KeyModifiers held, bool scroll_lock,
                                   int mouse_mode) {
  NavigationAction action;
  if (held.alt) return action;
  // Return has a meaning only in mode 1 with Scroll Lock off; otherwise it is left to others.
  if (key == KEY_RETURN && (scroll_lock || mouse_mode != 1)) return action;
  for (const KeyRow& row : kRows) {
    if (row.key != key) continue;
    // Ctrl adds 1 and Shift adds 2, matching the column order of KeyRow. Ctrl+Shift+Home gives
    // column 3: command 269 with Scroll Lock off, a horizontal scroll to the top position with it
    // on.
    int column = (held.ctrl ? 1 : 0) + (held.shift ? 2 : 0);
    unsigned cell = scroll_lock ? row.scroll_lock_on[column] : row.scroll_lock_off[column];
    if (cell & V) {
      action.kind = NavigationAction::vertical_scroll;
      action.value = cell & 0xFFFF;
    } else if (cell & H) {
      action.kind = NavigationAction::horizontal_scroll;
      action.value = cell & 0xFFFF;
    } else if (cell) {
      action.kind = NavigationAction::command;
      action.value = cell;
    }
    break;
  }
  return action;
}

bool bypasses_accelerators(unsigned key, KeyModifiers held, bool c_key_held) {
  switch (key) {
    case KEY_CANCEL:
    case KEY_SCROLL:
      return held.ctrl && !held.shift && !held.alt;
    case KEY_C:
      // Ctrl+C bypasses only while c_key_held is false.
      return held.ctrl && !held.shift && !held.alt && !c_key_held;
    case KEY_BACK:
    case KEY_TAB:
    case KEY_CLEAR:
    case KEY_RETURN:
    case KEY_PAUSE:
    case KEY_CAPITAL:
      // Shift and Alt make no difference for these keys, only Ctrl does; Escape below is the
      // reverse and needs Ctrl.
      return !held.ctrl;
    case KEY_ESCAPE:
      return held.ctrl;
    default:
      return false;
  }
}

HotKey parse_hot_key(const char* menu_text) {
  HotKey hot_key;
  if (!menu_text) return hot_key;
  // At most 127 characters are read, so a text without an end inside that length is not overrun.
  std::string item(menu_text, strnlen(menu_text, 127));
  std::size_t tab = item.find('\t');
  if (tab == std::string::npos) return hot_key;
  // Only the key part names keys: a '+' or a modifier word in the item's own text (for
  // example "Shift lines") must not make a hot key.
  std::string keys = item.substr(tab + 1);
  for (char& c : keys) c = upper(c);
  std::size_t plus = keys.rfind('+');
  // Without a '+', or with nothing after the last one, there is no hot key.
  if (plus == std::string::npos || plus + 1 >= keys.size()) return hot_key;
  // For "Shift lines\tCtrl+L" the key part is "CTRL+L", the last '+' is at 4 and the key is 'L'.
  // The "Shift" before the TAB plays no part.
  hot_key.key = keys[plus + 1];
  if (names_modifier(keys, IDS_HOT_KEY_SHIFT)) hot_key.modifiers |= HOT_KEY_SHIFT;
  if (names_modifier(keys, IDS_HOT_KEY_CTRL)) hot_key.modifiers |= HOT_KEY_CTRL;
  if (names_modifier(keys, IDS_HOT_KEY_ALT)) hot_key.modifiers |= HOT_KEY_ALT;
  return hot_key;
}

bool hot_key_matches(const HotKey& hot_key, unsigned key, KeyModifiers held) {
  // The comparison works because the virtual-key codes of letters and digits equal their
  // upper-case ASCII codes. An item without a hot key never matches, not even key 0.
  if (!hot_key.key || key != static_cast<unsigned char>(hot_key.key)) return false;
  // Modifiers must match exactly: Ctrl+Shift+L does not trigger a hot key of Ctrl+L.
  return held.shift == ((hot_key.modifiers & HOT_KEY_SHIFT) != 0) &&
         held.ctrl == ((hot_key.modifiers & HOT_KEY_CTRL) != 0) &&
         held.alt == ((hot_key.modifiers & HOT_KEY_ALT) != 0);
}

}  // namespace zent
