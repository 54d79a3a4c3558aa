// The rules of the message loop's key filters: navigation keys, keys that pass by the
// accelerators, and the hot keys of the tool windows taken from their menu texts.
#pragma once

#include <cstdint>

namespace zent {

// Virtual key codes the filters look at (the system's values).
enum : unsigned {
  KEY_CANCEL = 0x03,
  KEY_BACK = 0x08,
  KEY_TAB = 0x09,
  KEY_CLEAR = 0x0C,
  KEY_RETURN = 0x0D,
  KEY_PAUSE = 0x13,
  KEY_CAPITAL = 0x14,
  KEY_ESCAPE = 0x1B,
  KEY_SPACE = 0x20,
  KEY_PRIOR = 0x21,
  KEY_NEXT = 0x22,
  KEY_END = 0x23,
  KEY_HOME = 0x24,
  KEY_LEFT = 0x25,
  KEY_UP = 0x26,
  KEY_RIGHT = 0x27,
  KEY_DOWN = 0x28,
  KEY_C = 0x43,
  KEY_SCROLL = 0x91,
};

// Scroll codes of WM_VSCROLL and WM_HSCROLL (the system's SB_ values).
enum : unsigned {
  MDI_SCROLL_LINE_UP = 0,      // SB_LINEUP, SB_LINELEFT
  MDI_SCROLL_LINE_DOWN = 1,    // SB_LINEDOWN, SB_LINERIGHT
  MDI_SCROLL_PAGE_UP = 2,      // SB_PAGEUP, SB_PAGELEFT
  MDI_SCROLL_PAGE_DOWN = 3,    // SB_PAGEDOWN, SB_PAGERIGHT
  MDI_SCROLL_TOP = 6,          // SB_TOP, SB_LEFT
  MDI_SCROLL_BOTTOM = 7,       // SB_BOTTOM, SB_RIGHT
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// What a navigation key does: a command for the current diagram window, a scroll message
// to the MDI client, or nothing (the key goes on to the next filter).
struct NavigationAction {
  enum Kind { none, command, vertical_scroll, horizontal_scroll } kind = none;
  unsigned value = 0;  // the command id, or the scroll code
};

// The action of a key pressed in a diagram or tool window. With Scroll Lock on the keys
// scroll, with it off they navigate; a row applies only with exactly its modifiers, and
// never with Alt. Enter acts only in insertion-point mode (mouse mode 1).
NavigationAction navigation_action(unsigned key, KeyModifiers held, bool scroll_lock,
                                   int mouse_mode);

// Whether a key message skips the accelerator table: Ctrl+Break, Ctrl+Scroll Lock and
// Ctrl+C (while the C key itself is not held: the character message of Ctrl+C) with
// neither Shift nor Alt; Backspace, Tab, Clear, Enter, Pause and Caps Lock without Ctrl;
// Ctrl+Esc.
bool bypasses_accelerators(unsigned key, KeyModifiers held, bool c_key_held);

// A tool window's hot key as its menu item shows it ("Stru&cture list\tCtrl+C").
enum : std::uint8_t { HOT_KEY_SHIFT = 1, HOT_KEY_CTRL = 2, HOT_KEY_ALT = 0x40 };
struct HotKey {
  char key = 0;             // the key's character (upper case); 0 when there is none
  std::uint8_t modifiers = 0;
};

// The hot key of a menu text: only the part after the tab names keys; in it (upper-cased)
// the key is the character after the last '+', and the modifiers are those whose names
// (texts 905 "SHIFT", 906 "CTRL", 907 "ALT") it contains. A text without a tab, or whose
// key part has no '+', has no hot key. At most 127 characters are looked at.
HotKey parse_hot_key(const char* menu_text);

// Whether a key with these modifiers held is exactly the hot key.
bool hot_key_matches(const HotKey& hot_key, unsigned key, KeyModifiers held);

}  // namespace zent
