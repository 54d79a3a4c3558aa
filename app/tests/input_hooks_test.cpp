// The input hooks' decisions (which context menu a gesture asks for, what the keyboard hook
// does with a key), the context-menu tables and the context-menu builder.
#include "app/input_hooks.h"

#include <gtest/gtest.h>

#include <map>

namespace zent {
namespace {

using W = HookWindow;

// The facts every gesture has: the window, the mouse mode and a pending request.
ContextFacts gesture(W window, int mode, bool pending) {
  // Facts not set here keep the defaults of ContextFacts. The mouse test adds client_hit and
  // left_button, the keyboard test adds shift, ctrl and alt, so a row's outcome can be traced to
  // the columns of its own table.
  ContextFacts facts;
  facts.window = window;
  facts.mouse_mode = mode;
  facts.pending = pending;
  return facts;
}

// Rows are filled by position, and client, left and pending are neighbouring bools: reordering
// them would still compile and quietly change what the rows test. A menu of 0 means that the click
// must ask for no menu.
struct MouseCase {
  const char* name;
  W window;
  int mode;
  bool client, left, pending;
  unsigned menu;
};

// The window picks the menu, but the windows differ in the mode they demand: the diagram gives
// 9901 in mode 0 and nothing in modes 1 and 2, the in-place field gives 9904 in mode 2 and nothing
// in mode 0, and the tool window still gives 9902 in mode 1. A click outside the client area, a
// held left button or a pending request turns the answer to 0 even where the window has a menu.
TEST(ContextRequests, RightClickChoosesTheMenuOfTheWindowUnderTheMouse) {
  const MouseCase cases[] = {
      {"diagram window", W::diagram, 0, true, false, false, 9901},
      {"diagram window in insertion mode", W::diagram, 1, true, false, false, 0},
      {"diagram window while editing in place", W::diagram, 2, true, false, false, 0},
      {"minimized diagram window (classified as none)", W::none, 0, true, false, false, 0},
      {"tool window", W::tool, 1, true, false, false, 9902},
      {"MDI background", W::mdi_client, 0, true, false, false, 9903},
      {"in-place field while editing", W::inplace_field, 2, true, false, false, 9904},
      {"in-place field without an edit", W::inplace_field, 0, true, false, false, 0},
      {"caption of a diagram window", W::diagram, 0, false, false, false, 0},
      {"with the left button held", W::diagram, 0, true, true, false, 0},
      {"while a request is pending", W::mdi_client, 0, true, false, true, 0},
      {"no window of ours", W::none, 0, true, false, false, 0},
  };
  for (const MouseCase& c : cases) {
    ContextFacts facts = gesture(c.window, c.mode, c.pending);
    facts.client_hit = c.client;
    facts.left_button = c.left;
    EXPECT_EQ(context_menu_for_mouse(facts), c.menu) << c.name;
  }
}

// The menu and taken are separate outcomes: taken with a menu of 0 means that the key stops at the
// hook although nothing opens. The focus column is compared with focus_field, which only the
// in-place row expects to be set.
struct KeyboardCase {
  const char* name;
  W window;
  int mode;
  bool shift, ctrl, alt, pending;
  unsigned menu;
  bool taken, focus;
};

// The gesture is Shift without Ctrl or Alt. Once it is recognized the key is taken whether or not
// a menu follows, so an early return for insertion mode or a pending request must still report
// taken. The three rows that are not the gesture expect both no menu and an untaken key.
TEST(ContextRequests, ShiftF10ChoosesTheFocusWindowsMenuAndIsAlwaysSwallowed) {
  const KeyboardCase cases[] = {
      {"diagram window", W::diagram, 0, true, false, false, false, 9901, true, false},
      {"MDI background", W::mdi_client, 0, true, false, false, false, 9903, true, false},
      {"tool window", W::tool, 0, true, false, false, false, 9902, true, false},
      {"in-place field gets the focus", W::inplace_field, 2, true, false, false, false, 9904, true, true},
      {"diagram in insertion mode: swallowed, no menu", W::diagram, 1, true, false, false, false, 0, true, false},
      {"pending request: swallowed, no menu", W::diagram, 0, true, false, false, true, 0, true, false},
      {"plain F10 reaches the menu bar", W::diagram, 0, false, false, false, false, 0, false, false},
      {"Ctrl+Shift+F10 is not the gesture", W::diagram, 0, true, true, false, false, 0, false, false},
      {"Alt+Shift+F10 is not the gesture", W::mdi_client, 0, true, false, true, false, 0, false, false},
  };
  for (const KeyboardCase& c : cases) {
    ContextFacts facts = gesture(c.window, c.mode, c.pending);
    facts.shift = c.shift;
    facts.ctrl = c.ctrl;
    facts.alt = c.alt;
    const KeyboardContext got = context_menu_for_keyboard(facts);
    EXPECT_EQ(got.menu, c.menu) << c.name;
    EXPECT_EQ(got.taken, c.taken) << c.name;
    EXPECT_EQ(got.focus_field, c.focus) << c.name;
  }
}

// A message seen with HC_NOREMOVE stays in the queue and comes to the hook again when it is
// removed, so acting on both would ask for one menu twice. Negative codes are to be passed on
// without processing, by the rules for Windows hooks.
TEST(MouseHook, OnlyARightButtonPressTakenFromTheQueueIsLookedAt) {
  const struct {
    const char* name;
    int code;
    unsigned message;
    bool considered;
  } cases[] = {
      {"press, HC_ACTION", 0, HOOK_WM_RBUTTONDOWN, true},
      {"press, HC_GETNEXT", 1, HOOK_WM_RBUTTONDOWN, true},
      {"press peeked (HC_NOREMOVE)", 3, HOOK_WM_RBUTTONDOWN, false},
      {"negative code", -1, HOOK_WM_RBUTTONDOWN, false},
      {"release", 0, 0x0205, false},
      {"move", 0, 0x0200, false},
      {"left press", 0, 0x0201, false},
  };
  for (const auto& c : cases) EXPECT_EQ(mouse_hook_considers(c.code, c.message), c.considered) << c.name;
}

// --- The keyboard hook ----------------------------------------------------------------------

constexpr std::uint32_t kFresh = 1;
// The low 16 bits of a key message's data are its repeat count, so this is three presses merged
// into one message, with the previous-state and release bits clear.
constexpr std::uint32_t kRepeat = 3;
constexpr std::uint32_t kHeldDown = 0x40000001;  // bit 30: was down already; count 1
// Bits 31 and 30 are set, as for a release, but the count is still 1. A check of the count alone
// would therefore take a release for a fresh press.
constexpr std::uint32_t kKeyUp = 0xC0000001;

// The command is 0 unless the action is send_command, and it is compared in every row, so a
// decision that passes a key on must not leave a command behind.
struct KeyCase {
  const char* name;
  KeyFacts facts;
  KeyAction action;
  unsigned command;
};

// The defaults describe a fresh press taken from the queue (count 1, code 0). Rows name only what
// differs, and facts not set here keep the defaults of KeyFacts.
KeyFacts key(unsigned vk, std::uint32_t data = kFresh, int code = 0) {
  KeyFacts f;
  f.key = vk;
  f.data = data;
  f.code = code;
  return f;
}
// The facts come by value, so the change stays in the returned copy. Nested calls apply the inner
// change first: a row can start from searching, which sets search_text, and clear it again in the
// outer call. A plain function pointer accepts only lambdas without captures.
KeyFacts with(KeyFacts f, void (*change)(KeyFacts&)) {
  change(f);
  return f;
}

// The keys differ in what counts as a press, so one shared check for all of them would break rows.
// F10 accepts codes 0 and 1, Insert only 0. A count of 3 stops F10, F1 and Insert, but not F3 in
// the Search box. Insert does not look at bit 30 alone: kHeldDown toggles again, while kKeyUp,
// which also has bit 31, does not.
TEST(KeyboardHook, EachKeyGestureAsTheTableSays) {
  using A = KeyAction;
  auto alt = [](KeyFacts& f) { f.alt = true; };
  auto help_on = [](KeyFacts& f) { f.alt = true; f.help_item_enabled = true; };
  // In mode 2 the toolbar button decides instead of the menu item, and the command changes with
  // it: 2383 here, 8150 with help_on.
  auto inplace_help = [](KeyFacts& f) { f.alt = true; f.mouse_mode = 2; f.help_button_enabled = true; };
  auto no_button = [](KeyFacts& f) { f.alt = true; f.mouse_mode = 2; f.help_button_enabled = false; };
  auto searching = [](KeyFacts& f) { f.mouse_mode = 2; f.search_text = true; };
  // The dialog is told apart by its help context alone. 567 and 532 lead to send_f3, while the row
  // with 500 expects the key to be passed on.
  auto search_box = [](KeyFacts& f) { f.dialog_help_context = 567; };
  auto replace_box = [](KeyFacts& f) { f.dialog_help_context = 532; };
  // With these facts a letter is taken, but Backspace, Enter, Tab and Esc go on, and so does the
  // letter when Ctrl is added or the count is above 1.
  auto editing_alt = [](KeyFacts& f) { f.alt = true; f.mouse_mode = 2; f.inplace_focused = true; };
  auto menu = [](KeyFacts& f) { f.menu_active = true; };
  auto pending = [](KeyFacts& f) { f.pending = true; };
  auto shift = [](KeyFacts& f) { f.shift = true; };
  auto ctrl = [](KeyFacts& f) { f.ctrl = true; };
  // Alt and the enabled help item are set too, so that the held mouse button is the only thing
  // left that can stop the command.
  auto right_button = [](KeyFacts& f) { f.right_button = true; f.help_item_enabled = true; f.alt = true; };
  const KeyCase cases[] = {
      {"F10 fresh press asks for a keyboard request", key(HOOK_VK_F10), A::keyboard_request, 0},
      {"F10 repeat is left alone", key(HOOK_VK_F10, kRepeat), A::pass, 0},
      {"F10 held (count 1, key up) is left alone", key(HOOK_VK_F10, kKeyUp), A::pass, 0},
      {"F10 with code HC_GETNEXT", key(HOOK_VK_F10, kFresh, 1), A::keyboard_request, 0},
      {"F10 peeked (HC_NOREMOVE)", key(HOOK_VK_F10, kFresh, 3), A::pass, 0},
      {"F10 negative code", key(HOOK_VK_F10, kFresh, -1), A::pass, 0},
      {"F10 while a menu is active", with(key(HOOK_VK_F10), menu), A::pass, 0},
      {"F10 while a request is pending", with(key(HOOK_VK_F10), pending), A::pass, 0},
      {"Alt+F1 with 8150 enabled", with(key(HOOK_VK_F1), help_on), A::send_command, 8150},
      {"Alt+F1 with 8150 gray", with(key(HOOK_VK_F1), alt), A::pass, 0},
      {"Alt+F1 repeat", with(key(HOOK_VK_F1, kRepeat), help_on), A::pass, 0},
      {"Alt+F1 with a mouse button down", with(key(HOOK_VK_F1), right_button), A::pass, 0},
      {"Alt+F1 in place with button 2383 enabled", with(key(HOOK_VK_F1), inplace_help), A::send_command, 2383},
      {"Alt+F1 in place without an enabled button", with(key(HOOK_VK_F1), no_button), A::pass, 0},
      {"Alt+F1 peeked", with(key(HOOK_VK_F1, kFresh, 3), help_on), A::pass, 0},
      {"F3 in place with a search text", with(key(HOOK_VK_F3), searching), A::send_command, 2335},
      {"F3 in place without a search text", with(with(key(HOOK_VK_F3), searching),
                                               [](KeyFacts& f) { f.search_text = false; }), A::pass, 0},
      {"Shift+F3 in place", with(with(key(HOOK_VK_F3), searching), shift), A::pass, 0},
      {"F3 in the Search box, also repeated", with(key(HOOK_VK_F3, kRepeat), search_box), A::send_f3, 0},
      {"F3 in the Replace box", with(key(HOOK_VK_F3), replace_box), A::send_f3, 0},
      {"F3 released in the Search box", with(key(HOOK_VK_F3, kKeyUp), search_box), A::pass, 0},
      {"F3 peeked in the Search box", with(key(HOOK_VK_F3, kFresh, 3), search_box), A::pass, 0},
      {"F3 in another dialog", with(key(HOOK_VK_F3), [](KeyFacts& f) { f.dialog_help_context = 500; }), A::pass, 0},
      {"Insert toggles", key(HOOK_VK_INSERT), A::toggle_overwrite, 0},
      {"Insert toggles with a menu open", with(key(HOOK_VK_INSERT), menu), A::toggle_overwrite, 0},
      {"Insert peeked does not toggle", key(HOOK_VK_INSERT, kFresh, 3), A::pass, 0},
      {"Insert with HC_GETNEXT does not toggle", key(HOOK_VK_INSERT, kFresh, 1), A::pass, 0},
      {"Insert repeated does not toggle", key(HOOK_VK_INSERT, kRepeat), A::pass, 0},
      {"Insert auto-repeated one at a time is a press again", key(HOOK_VK_INSERT, kHeldDown), A::toggle_overwrite, 0},
      {"Insert released", key(HOOK_VK_INSERT, kKeyUp), A::pass, 0},
      {"Shift+Insert is Paste", with(key(HOOK_VK_INSERT), shift), A::pass, 0},
      {"Ctrl+Insert is Copy", with(key(HOOK_VK_INSERT), ctrl), A::pass, 0},
      {"Alt+letter in the in-place field is taken", with(key('E'), editing_alt), A::take, 0},
      {"Alt+Backspace in the field goes on", with(key(HOOK_VK_BACK), editing_alt), A::pass, 0},
      {"Alt+Enter in the field goes on", with(key(HOOK_VK_RETURN), editing_alt), A::pass, 0},
      {"Alt+Tab in the field goes on", with(key(HOOK_VK_TAB), editing_alt), A::pass, 0},
      {"Alt+Esc in the field goes on", with(key(HOOK_VK_ESCAPE), editing_alt), A::pass, 0},
      {"Alt+letter repeated in the field", with(key('E', kRepeat), editing_alt), A::pass, 0},
      {"Alt+letter outside the field", with(key('E'), alt), A::pass, 0},
      {"Ctrl+Alt+letter in the field", with(with(key('E'), editing_alt), ctrl), A::pass, 0},
      {"a plain letter", key('E'), A::pass, 0},
  };
  for (const KeyCase& c : cases) {
    const KeyDecision got = keyboard_hook_decision(c.facts);
    EXPECT_EQ(got.action, c.action) << c.name;
    EXPECT_EQ(got.command, c.command) << c.name;
  }
}

// The hook gathers the menu, toolbar and window facts only for the keys that need them: any
// other key must come out the same whatever those facts are.
TEST(KeyboardHook, KeysDecidedWithoutProgramStateDoNotDependOnIt) {
  // The needs column is the expected answer of key_needs_program_state. Alt is part of the
  // question: 'E' needs the facts with Alt, because the in-place field may take it, and does not
  // need them without.
  const struct {
    unsigned key;
    bool alt;
    bool needs;
  } keys[] = {
      {HOOK_VK_F10, false, true}, {HOOK_VK_F1, false, true},      {HOOK_VK_F3, false, true},
      {'E', true, true},          {HOOK_VK_BACK, true, true},     {HOOK_VK_INSERT, false, false},
      {'E', false, false},        {HOOK_VK_RETURN, false, false}, {HOOK_VK_ESCAPE, false, false},
      {0x71 /* F2 */, false, false},
  };
  // Each entry turns on one group of facts that the hook would otherwise have to gather. A new
  // fact that can change a decision belongs here too, or this test cannot notice that a key
  // depends on it.
  void (*states[])(KeyFacts&) = {
      [](KeyFacts& f) { f.menu_active = true; },
      [](KeyFacts& f) { f.pending = true; },
      [](KeyFacts& f) { f.mouse_mode = 2; f.inplace_focused = true; f.search_text = true; },
      [](KeyFacts& f) { f.help_item_enabled = true; f.help_button_enabled = true; },
      [](KeyFacts& f) { f.dialog_help_context = 567; },
      [](KeyFacts& f) { f.left_button = true; f.right_button = true; },
  };
  for (const auto& k : keys) {
    EXPECT_EQ(key_needs_program_state(k.key, k.alt), k.needs) << k.key << (k.alt ? " with Alt" : "");
    // Keys that need the facts may well be decided differently by them, so only the others go on
    // to the comparison. These rows all have alt false, which is why k.alt is not copied into the
    // facts below.
    if (k.needs) continue;
    // Four data values, three codes and six states make 72 comparisons for each of the five
    // remaining keys, including the combinations in which the key is passed on.
    for (std::uint32_t data : {kFresh, kRepeat, kHeldDown, kKeyUp}) {
      for (int code : {0, 1, 3}) {
        KeyFacts bare = key(k.key, data, code);
        bare.shift = k.key == 'E';  // with and without a modifier the hook reads first
        const KeyDecision alone = keyboard_hook_decision(bare);
        for (auto state : states) {
          const KeyDecision full = keyboard_hook_decision(with(bare, state));
          EXPECT_EQ(full.action, alone.action) << k.key << " data " << data << " code " << code;
          EXPECT_EQ(full.command, alone.command) << k.key;
        }
      }
    }
  }
}

// --- Tables -----------------------------------------------------------------------------

ContextEntry command(std::int16_t id, std::uint8_t flags = 0) { return {id, -1, flags, 0}; }

// The conversion to unsigned is modulo 65536, so negative values get their two's complement bytes.
// The low byte goes first: 2375 is 0x0947 and is written as 47 09.
void put_i16(std::vector<std::uint8_t>& out, std::int16_t value) {
  const auto u = static_cast<std::uint16_t>(value);
  out.push_back(static_cast<std::uint8_t>(u & 0xFF));
  out.push_back(static_cast<std::uint8_t>(u >> 8));
}

// A table's bytes as the resource script writes them, ended by three zero words.
std::vector<std::uint8_t> encode_context_table(const std::vector<ContextEntry>& entries) {
  std::vector<std::uint8_t> out;
  for (const ContextEntry& e : entries) {
    put_i16(out, e.a);
    put_i16(out, e.b);
    out.push_back(e.flags);
    out.push_back(e.flags2);
  }
  // The end entry is as long as any other, six bytes, which makes the four entries of the test
  // below 4 * 6 + 6 = 30 bytes.
  out.insert(out.end(), 6, 0);
  return out;
}
ContextEntry popup_entry(std::int16_t a, std::int16_t b) { return {a, b, CONTEXT_ENTRY_POPUP, 0}; }
// The separator mark is in the second flag byte, unlike the popup and in-place marks, which are in
// the first.
ContextEntry separator() { return {-1, -1, 0, CONTEXT_ENTRY_SEPARATOR}; }

TEST(ContextTables, EntriesAreReadUpToTheirEndAndWithinTheResource) {
  const std::vector<ContextEntry> table = {command(2320), popup_entry(1, 13), separator(),
                                           command(2375, CONTEXT_ENTRY_INPLACE)};
  const std::vector<std::uint8_t> bytes = encode_context_table(table);
  ASSERT_EQ(bytes.size(), 30u);
  // Little-endian, six bytes each: 2320 = 0x0910; -1 = FF FF.
  EXPECT_EQ(bytes[0], 0x10);
  EXPECT_EQ(bytes[1], 0x09);
  EXPECT_EQ(bytes[2], 0xFF);
  EXPECT_EQ(bytes[3], 0xFF);
  // The second entry starts at byte 6, so its first flag byte is 6 + 4 = 10. The third starts at
  // 12, so its second flag byte is 12 + 5 = 17.
  EXPECT_EQ(bytes[10], CONTEXT_ENTRY_POPUP);
  EXPECT_EQ(bytes[17], CONTEXT_ENTRY_SEPARATOR);

  // The size is what the parser is told, the entries are what it must return. Only whole entries
  // count: 15 bytes hold two of them and three bytes of a third, which is dropped. The end entry
  // may be absent, as with 24 bytes, where the size alone ends the table.
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t entries;
  } cases[] = {
      {"whole table", bytes.size(), 4},
      {"without its end entry", 24, 4},
      {"cut inside the third entry", 15, 2},
      {"shorter than one entry", 5, 0},
      {"empty", 0, 0},
  };
  for (const Case& c : cases) {
    // A copy of exactly the resource's size, so that a read beyond it is caught.
    std::vector<std::uint8_t> resource(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.size));
    // The data pointer of an empty vector need not be null, so null is passed explicitly: a null
    // pointer with size 0 must give an empty table.
    const auto parsed = parse_context_table(resource.empty() ? nullptr : resource.data(), resource.size());
    EXPECT_EQ(parsed.size(), c.entries) << c.name;
  }
  const auto parsed = parse_context_table(bytes.data(), bytes.size());
  EXPECT_EQ(parsed[1].a, 1);
  EXPECT_EQ(parsed[1].b, 13);
  EXPECT_TRUE(parsed[2].separator());
  EXPECT_EQ(parsed[3].flags, CONTEXT_ENTRY_INPLACE);

  // Entries behind the end entry are not part of the table.
  std::vector<std::uint8_t> extra = bytes;
  // This adds a complete second table with an end entry of its own. A parser that skipped the
  // first end entry would return five entries instead of four.
  const auto more = encode_context_table({command(7500)});
  extra.insert(extra.end(), more.begin(), more.end());
  EXPECT_EQ(parse_context_table(extra.data(), extra.size()).size(), 4u);
}

// --- The menu builder ------------------------------------------------------------------

MenuItem item(const char* text, unsigned id, unsigned flags = 0) {
  MenuItem m;
  m.text = text;
  m.id = id;
  m.flags = flags;
  return m;
}
MenuItem sep() { return item("", 0, MENU_SEPARATOR); }
// The id is all ones, which is also what GetMenuItemID returns for an item that opens a submenu.
// Further flags are combined with MENU_POPUP, so a popup can be gray as well.
MenuItem popup(const char* text, MenuModel children, unsigned flags = 0) {
  MenuItem m = item(text, 0xFFFFFFFFu, MENU_POPUP | flags);
  m.children = std::move(children);
  return m;
}

// The texts of a menu, with "-" for separators and "{...}" for popups.
std::string shape(const MenuModel& menu) {
  // An item with an empty text still gets the space before it unless nothing has been written yet,
  // so it shows up as a trailing or doubled space. The star of a checked item comes before the
  // braces of its children.
  std::string out;
  for (const MenuItem& m : menu) {
    if (!out.empty()) out += ' ';
    if (m.separator()) out += '-';
    else out += m.text;
    if (m.flags & MENU_CHECKED) out += '*';
    if (m.popup()) out += '{' + shape(m.children) + '}';
  }
  return out;
}

// button_state has no parameter through which a fixture could be handed in, so the states it reads
// must be global. The fixture clears them before and after each test.
std::map<unsigned, int> g_buttons;
// A button that is not in the map reports -1, so an empty map stands for a missing toolbar.
int button_state(unsigned command) {
  auto it = g_buttons.find(command);
  return it == g_buttons.end() ? -1 : it->second;
}

// A frame menu: a maximized window's system menu first, then File, Edit (with Enclose at 2
// and Clipboard at 3) and Window.
class ContextMenuBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    g_buttons.clear();
    bar_ = {
        popup("", {item("&Restore", 0xF120)}),
        popup("&File", {item("&New", 2200), item("&Open...\tCtrl+O", 2210), sep(),
                        item("E&xit\tAlt+F4", 2280)}),
        popup("&Edit", {item("&Undo\tAlt+Backspace", 2320), item("&Text...\tEnter", 2323, MENU_GRAYED),
                        popup("Encl&ose", {item("&Loop\tCtrl+L", 2700), item("&Branch", 2710, MENU_GRAYED)}),
                        popup("Cli&pboard", {item("Cu&t", 2610, MENU_GRAYED), sep(),
                                             item("&Copy", 2620, MENU_DISABLED)}),
                        item("&Repeat", 2600, MENU_CHECKED)}),
        popup("&Window", {item("&Cascade\tShift+F5", 6402), item("&1 A.JAV", 8500, MENU_CHECKED)}),
    };
    inplace_ = {item("&Ok", 2375), item("C&ancel", 2376), item("O&verwrite\tIns", 2380),
                item("Help on selected te&xt", 2383)};
    sources_.menu_bar = &bar_;
    sources_.inplace_items = &inplace_;
    // The system menu takes position 0, so File is at 1, and the tables count from File: a table
    // position of 1 means 1 + 1 = 2 in the bar, which is Edit.
    sources_.file_position = 1;
    sources_.tool_button_state = button_state;
  }
  void TearDown() override { g_buttons.clear(); }

  MenuModel bar_, inplace_;
  ContextMenuSources sources_;
};

// 2323 is gray and 9999 is unknown, so both vanish and the separators around them meet. What is
// left is Undo, one separator and Cascade; the separators at both ends have no item to divide.
TEST_F(ContextMenuBuilder, SeparatorsAreNeverDoubledLeadingOrTrailing) {
  const std::vector<ContextEntry> table = {separator(), command(2320), separator(), separator(),
                                           command(2323) /* gray */, separator(), command(6402),
                                           separator(), command(9999) /* not in any menu */, separator()};
  EXPECT_EQ(shape(build_context_menu(table, sources_)), "&Undo - &Cascade");
}

// The three commands lie in File, Edit and Window, so an entry is looked up in the whole bar by
// its id and not by a position.
TEST_F(ContextMenuBuilder, AcceleratorTextsAreDroppedAndCheckedStatesKept) {
  const auto menu = build_context_menu({command(2210), command(2600), command(8500)}, sources_);
  EXPECT_EQ(shape(menu), "&Open... &Repeat* &1 A.JAV*");
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_EQ(menu[0].id, 2210u);  // chosen, it sends the same command as the menu bar
}

// Pruning also works inside a copied popup: Enclose loses its gray Branch and keeps Loop. Of the
// entries that give nothing, (0, 0) does reach an item, but File's item 0 is New, a command and
// not a popup.
TEST_F(ContextMenuBuilder, PopupsAreCopiedByPositionFromFileAndPruned) {
  // Edit is position 1 from File; Enclose 2 and Clipboard 3 inside it.
  const auto menu = build_context_menu({popup_entry(1, 2), popup_entry(1, 3), command(2280)}, sources_);
  // The Clipboard popup has only gray items and is left out.
  EXPECT_EQ(shape(menu), "Encl&ose{&Loop} E&xit");
  // Where the shown popup stands in the bar (File at 1, Edit at 2, Enclose at 2 in it).
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[0].bar_position, 2);
  EXPECT_EQ(menu[0].inner_position, 2);
  // An entry made from a command has no popup to point back to, so its position is -1.
  EXPECT_EQ(menu[1].bar_position, -1);
  // The bar's own popups are untouched.
  EXPECT_EQ(bar_[2].children[2].children[0].text, "&Loop\tCtrl+L");
  // A position past the bar, or inside a popup past its items, gives nothing.
  EXPECT_TRUE(build_context_menu({popup_entry(7, -1), popup_entry(1, 40), popup_entry(0, 0)}, sources_).empty());
  // The popup itself, without b.
  const auto window = build_context_menu({popup_entry(2, -1)}, sources_);
  EXPECT_EQ(shape(window), "&Window{&Cascade &1 A.JAV*}");
  ASSERT_EQ(window.size(), 1u);
  // Window is at 2 counted from File, hence 1 + 2 = 3 in the bar. Without b there is no inner
  // position, and that stays -1.
  EXPECT_EQ(window[0].bar_position, 3);
  EXPECT_EQ(window[0].inner_position, -1);
}

// In-place entries take their text from inplace_items but their state from the toolbar button with
// the same id, so these items need no flags of their own in the fixture.
TEST_F(ContextMenuBuilder, InplaceItemsFollowTheToolbarButtons) {
  const std::vector<ContextEntry> table = {
      command(2375, CONTEXT_ENTRY_INPLACE), command(2376, CONTEXT_ENTRY_INPLACE), separator(),
      command(2380, CONTEXT_ENTRY_INPLACE), separator(), command(2383, CONTEXT_ENTRY_INPLACE)};
  // No toolbar (every state -1): no item, so no menu.
  EXPECT_TRUE(build_context_menu(table, sources_).empty());
  // Hidden wins over enabled: 0x0C has the enabled bit 0x04 as well as 0x08, yet 2383 is dropped.
  // The separator before it then ends the menu and goes too.
  g_buttons = {{2375, 0x04}, {2376, 0x00 /* disabled */}, {2380, 0x05 /* enabled, checked */},
               {2383, 0x0C /* hidden */}};
  EXPECT_EQ(shape(build_context_menu(table, sources_)), "&Ok - O&verwrite*");
  // Without any toolbar seam the items are gray too.
  sources_.tool_button_state = nullptr;
  EXPECT_TRUE(build_context_menu(table, sources_).empty());
}

TEST_F(ContextMenuBuilder, AllGrayGivesNoMenu) {
  EXPECT_TRUE(build_context_menu({separator(), command(2323), separator(), popup_entry(1, 3)}, sources_).empty());
  // Without a menu bar the lookup of 2320, an enabled item until now, must find nothing and give
  // an empty menu.
  sources_.menu_bar = nullptr;
  EXPECT_TRUE(build_context_menu({command(2320)}, sources_).empty());
}

// prune edits the menu in place and returns whether anything is left. Popups must be pruned from
// the inside out: Q loses its only item and goes, and only then is P seen to be empty. A gray
// popup goes even though its child is enabled.
TEST(MenuPruning, GrayItemsEmptyPopupsAndNeedlessSeparatorsGo) {
  struct Case {
    const char* name;
    MenuModel menu;
    const char* after;
    bool left;
  };
  const Case cases[] = {
      {"separators between removed items", {item("A", 1), sep(), item("B", 2, MENU_GRAYED), sep(), item("C", 3)}, "A - C", true},
      {"leading and trailing", {sep(), item("A", 1), sep()}, "A", true},
      {"nested popup emptied", {popup("P", {popup("Q", {item("x", 1, MENU_DISABLED)})}), item("A", 2)}, "A", true},
      {"gray popup", {popup("P", {item("x", 1)}, MENU_GRAYED)}, "", false},
      {"only separators", {sep(), sep()}, "", false},
      {"nothing", {}, "", false},
  };
  for (const Case& c : cases) {
    // The cases are const and prune changes its argument, so each row works on a copy.
    MenuModel menu = c.menu;
    EXPECT_EQ(prune(menu), c.left) << c.name;
    EXPECT_EQ(shape(menu), c.after) << c.name;
  }
}

// The Paste text has two tabs and is cut at the first. The last item starts with a tab, so its
// text becomes empty, which explains the space at the end of the expected shape.
TEST(MenuAccelerators, TextsAreCutAtTheFirstTabRecursively) {
  MenuModel menu = {item("&Copy\tCtrl+Ins", 1), popup("&More\tx", {item("&Paste\tShift+Ins\tmore", 2)}),
                    item("plain", 3), item("\tonly", 4)};
  strip_accelerators(menu);
  EXPECT_EQ(shape(menu), "&Copy &More{&Paste} plain ");
}

// The x value only marks the request, so that the test can tell whose data is stored after a
// second one was refused.
ContextRequest request_for(unsigned command, std::int16_t x) {
  ContextRequest request;
  request.command = command;
  request.x = x;
  return request;
}

// The pending flag and the record are shared state that outlives a test, so the test clears the
// flag at its start and again at its end. The order matters in between: the second claim must fail
// while the first is pending, and the third succeeds only after the flag was cleared.
TEST(ContextRequestState, AMenuCommandServesOnlyThePendingRequestMadeForIt) {
  set_context_request_pending(false);
  ASSERT_TRUE(claim_context_request(request_for(9901, 10)));
  EXPECT_TRUE(context_request_pending());
  // While one is pending no other is taken, and the pending one stays as it was.
  EXPECT_FALSE(claim_context_request(request_for(9903, 20)));
  EXPECT_EQ(context_request().command, 9901u);
  EXPECT_EQ(context_request().x, 10);
  // Only its own command finds it.
  EXPECT_EQ(pending_context_request(9903), nullptr);
  EXPECT_EQ(pending_context_request(1234), nullptr);
  const ContextRequest* served = pending_context_request(9901);
  ASSERT_NE(served, nullptr);
  EXPECT_EQ(served->x, 10);
  // Served or dropped, the record is still filled, but a late or stray command finds nothing.
  set_context_request_pending(false);
  EXPECT_EQ(pending_context_request(9901), nullptr);
  // And the next gesture is taken again.
  EXPECT_TRUE(claim_context_request(request_for(9903, 30)));
  EXPECT_NE(pending_context_request(9903), nullptr);
  set_context_request_pending(false);
}

// Both ends of the range and the ids just outside it are checked, so a bound that is off by one
// fails.
TEST(ContextRequestState, TheFourMenuCommands) {
  EXPECT_TRUE(is_context_menu_command(9901));
  EXPECT_TRUE(is_context_menu_command(9904));
  EXPECT_FALSE(is_context_menu_command(9900));
  EXPECT_FALSE(is_context_menu_command(9905));
}

}  // namespace
}  // namespace zent
