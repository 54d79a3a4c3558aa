// The message loop's key rules: navigation keys, keys that skip the accelerators, and the
// hot keys taken from menu texts.
#include "app/key_filters.h"

#include <gtest/gtest.h>

namespace zent {
namespace {

// The fields are given by position as Shift, Ctrl, Alt. Swapping two of them in KeyModifiers would
// still compile and change what these constants mean.
constexpr KeyModifiers kNone{};
constexpr KeyModifiers kCtrl{false, true, false};
constexpr KeyModifiers kShift{true, false, false};
constexpr KeyModifiers kCtrlShift{true, true, false};
constexpr KeyModifiers kAlt{false, false, true};

// The meaning of value depends on kind: a command id for command, a scroll code for the two scroll
// kinds and 0 for none.
struct NavigationCase {
  const char* name;
  unsigned key;
  KeyModifiers held;
  bool scroll_lock;
  int mouse_mode;
  NavigationAction::Kind kind;
  unsigned value;
};

// Scroll Lock selects between two sets of rows: Home gives 204 with it and 250 without, and Page
// Up has rows only with it. Within a set the modifiers must match exactly, so a combination
// without a row gives none and does not fall back to the plain key: Shift+Left without Scroll Lock
// does nothing. Enter also asks for mode 1 and for Scroll Lock to be off.
TEST(NavigationKeys, EachRowAppliesOnlyWithExactlyItsModifiers) {
  using A = NavigationAction;
  const NavigationCase cases[] = {
      {"Home scrolls to the top", KEY_HOME, kNone, true, 0, A::command, 204},
      {"Ctrl+Home", KEY_HOME, kCtrl, true, 0, A::command, 200},
      {"Shift+Home scrolls the MDI client up", KEY_HOME, kShift, true, 0, A::vertical_scroll,
       MDI_SCROLL_TOP},
      {"Ctrl+Shift+Home scrolls it left", KEY_HOME, kCtrlShift, true, 0, A::horizontal_scroll,
       MDI_SCROLL_TOP},
      {"End", KEY_END, kNone, true, 0, A::command, 205},
      {"Ctrl+Shift+End", KEY_END, kCtrlShift, true, 0, A::horizontal_scroll, MDI_SCROLL_BOTTOM},
      {"Page Down with Ctrl", KEY_NEXT, kCtrl, true, 0, A::command, 203},
      {"Shift+Page Up", KEY_PRIOR, kShift, true, 0, A::vertical_scroll, MDI_SCROLL_PAGE_UP},
      {"Shift+Down a line", KEY_DOWN, kShift, true, 0, A::vertical_scroll, MDI_SCROLL_LINE_DOWN},
      {"Ctrl+Down has no scroll row", KEY_DOWN, kCtrl, true, 0, A::none, 0},
      {"Shift+Left a column", KEY_LEFT, kShift, true, 0, A::horizontal_scroll, MDI_SCROLL_LINE_UP},
      {"Right", KEY_RIGHT, kNone, true, 0, A::command, 211},
      {"Tab does not scroll", KEY_TAB, kNone, true, 0, A::none, 0},
      {"Home navigates", KEY_HOME, kNone, false, 0, A::command, 250},
      {"Ctrl+Shift+End", KEY_END, kCtrlShift, false, 0, A::command, 270},
      {"Page Up does not navigate", KEY_PRIOR, kNone, false, 0, A::none, 0},
      {"Up", KEY_UP, kNone, false, 0, A::command, 255},
      {"Ctrl+Down", KEY_DOWN, kCtrl, false, 0, A::command, 259},
      {"Ctrl+Shift+Down", KEY_DOWN, kCtrlShift, false, 0, A::command, 274},
      {"Shift+Left has no row", KEY_LEFT, kShift, false, 0, A::none, 0},
      {"Ctrl+Right", KEY_RIGHT, kCtrl, false, 0, A::command, 258},
      {"Space alone goes on", KEY_SPACE, kNone, false, 0, A::none, 0},
      {"Ctrl+Space", KEY_SPACE, kCtrl, false, 0, A::command, 254},
      {"Tab", KEY_TAB, kNone, false, 0, A::command, 263},
      {"Shift+Tab", KEY_TAB, kShift, false, 0, A::command, 264},
      {"Enter outside insertion mode goes on", KEY_RETURN, kNone, false, 0, A::none, 0},
      {"Enter in insertion mode", KEY_RETURN, kNone, false, 1, A::command, 298},
      {"Shift+Enter in insertion mode", KEY_RETURN, kShift, false, 1, A::command, 297},
      {"Enter with Scroll Lock", KEY_RETURN, kNone, true, 1, A::none, 0},
      {"Alt is never in a row", KEY_HOME, kAlt, false, 0, A::none, 0},
      {"Alt+Down with Scroll Lock", KEY_DOWN, kAlt, true, 0, A::none, 0},
      {"Another key", 'A', kNone, false, 0, A::none, 0},
  };
  for (const NavigationCase& c : cases) {
    NavigationAction a = navigation_action(c.key, c.held, c.scroll_lock, c.mouse_mode);
    EXPECT_EQ(a.kind, c.kind) << c.name;
    // The value is compared for none as well, so a key without a row must come back with value 0.
    EXPECT_EQ(a.value, c.value) << c.name;
  }
}

// c_held is separate from the modifiers. It tells whether the C key itself is held, and it decides
// between the two Ctrl+C rows.
struct BypassCase {
  const char* name;
  unsigned key;
  KeyModifiers held;
  bool c_held;
  bool bypasses;
};

// The keys do not share one modifier rule. Break, Scroll Lock and Esc bypass only with Ctrl,
// Backspace and Enter stop bypassing when Ctrl is held, and Tab bypasses with Shift down.
// Loosening the check for one key must not loosen it for the others.
TEST(BypassesAccelerators, OnlyTheListedKeysWithTheirModifiers) {
  const BypassCase cases[] = {
      {"Ctrl+Break", KEY_CANCEL, kCtrl, false, true},
      {"Ctrl+Shift+Break", KEY_CANCEL, kCtrlShift, false, false},
      {"Scroll Lock without Ctrl", KEY_SCROLL, kNone, false, false},
      {"Ctrl+Scroll Lock", KEY_SCROLL, kCtrl, false, true},
      {"Ctrl+C while C is not held", KEY_C, kCtrl, false, true},
      {"Ctrl+C while C is held goes to the accelerators", KEY_C, kCtrl, true, false},
      {"Ctrl+Shift+C", KEY_C, kCtrlShift, false, false},
      {"Backspace", KEY_BACK, kNone, false, true},
      {"Backspace with Alt (its system-key message never comes here)", KEY_BACK, kAlt, false, true},
      {"Ctrl+Backspace", KEY_BACK, kCtrl, false, false},
      {"Tab", KEY_TAB, kShift, false, true},
      {"Enter", KEY_RETURN, kNone, false, true},
      {"Ctrl+Enter", KEY_RETURN, kCtrl, false, false},
      {"Pause", KEY_PAUSE, kNone, false, true},
      {"Caps Lock", KEY_CAPITAL, kNone, false, true},
      {"Clear", KEY_CLEAR, kNone, false, true},
      {"Esc goes to the accelerators", KEY_ESCAPE, kNone, false, false},
      {"Ctrl+Esc", KEY_ESCAPE, kCtrl, false, true},
      {"Delete", 0x2E, kNone, false, false},
      {"Ctrl+N", 'N', kCtrl, false, false},
  };
  for (const BypassCase& c : cases)
    EXPECT_EQ(bypasses_accelerators(c.key, c.held, c.c_held), c.bypasses) << c.name;
}

// A key of 0 means that the text names no hot key.
struct HotKeyCase {
  const char* text;
  char key;
  std::uint8_t modifiers;
};

// The key is the character after the last '+' behind the tab, and letter case does not matter:
// "alt+k" gives 'K' with Alt. "F5" has no '+' there and "Ctrl+" has nothing after it, so neither
// gives a key.
TEST(HotKeys, ModifiersAndKeyComeOnlyFromTheTextAfterTheTab) {
  const HotKeyCase cases[] = {
      {"Stru&cture list\tCtrl+C", 'C', HOT_KEY_CTRL},
      {"R&esult file\tCtrl+E", 'E', HOT_KEY_CTRL},
      {"Item\tCtrl+Shift+X", 'X', HOT_KEY_CTRL | HOT_KEY_SHIFT},
      {"Item\talt+k", 'K', HOT_KEY_ALT},
      {"Item\tShift+Alt+F", 'F', HOT_KEY_SHIFT | HOT_KEY_ALT},
      // Words and '+' in the item's own text name no key.
      {"Shift lines+\tCtrl+L", 'L', HOT_KEY_CTRL},
      {"Alt+Ctrl view", 0, 0},
      {"C++ list\tF5", 0, 0},
      {"Item\tCtrl+", 0, 0},
      {"", 0, 0},
  };
  for (const HotKeyCase& c : cases) {
    HotKey k = parse_hot_key(c.text);
    EXPECT_EQ(k.key, c.key) << c.text;
    // Without a key the modifiers must be 0 too, even for "Ctrl+", where a modifier word was read
    // before the key turned out to be absent.
    EXPECT_EQ(k.modifiers, c.key ? c.modifiers : 0) << c.text;
  }
  // A null text is accepted and counts as a text without a hot key.
  EXPECT_EQ(parse_hot_key(nullptr).key, 0);
}

// Modifiers are compared for equality, so an extra Shift prevents the match just as a missing Ctrl
// does.
TEST(HotKeys, AMatchNeedsExactlyTheHotKeysModifiers) {
  HotKey ctrl_c = parse_hot_key("Stru&cture list\tCtrl+C");
  EXPECT_TRUE(hot_key_matches(ctrl_c, 'C', kCtrl));
  EXPECT_FALSE(hot_key_matches(ctrl_c, 'C', kNone));
  EXPECT_FALSE(hot_key_matches(ctrl_c, 'C', kCtrlShift));
  EXPECT_FALSE(hot_key_matches(ctrl_c, 'E', kCtrl));
  // An empty hot key must match nothing, even when the pressed key is 0 and no modifier is held. A
  // plain comparison of the fields would accept it, so the matcher has to rule out key 0 first.
  EXPECT_FALSE(hot_key_matches(HotKey{}, 0, kNone));
}

}  // namespace
}  // namespace zent
