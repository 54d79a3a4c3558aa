// The decisions of the input hooks and of the context menus, over plain records: which
// context menu a right click or Shift+F10 asks for, what the keyboard hook does with a key,
// the context-menu tables, and the menu builder over a small menu model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zent {

// --- The program-wide request --------------------------------------------------------------

// Filled by the hooks, read by the context menu while the request is pending.
struct ContextRequest {
  std::int16_t x = 0, y = 0;    // screen point: the mouse, or the cursor for Shift+F10
  std::uint32_t tick = 0;       // when the gesture came (milliseconds)
  void* window = nullptr;       // under the mouse, or with the focus
  std::int16_t hit_test = 0;    // 0 for the keyboard
  bool from_mouse = false;
  unsigned command = 0;         // 9901-9904 posted for it
};

ContextRequest& context_request();
// Set when a request has been posted, cleared when it was served or dropped; no new request
// is made while it is set.
bool context_request_pending();
void set_context_request_pending(bool pending);
// A new request is taken only while none is pending: it is stored and pending then. False
// leaves the request that is pending as it was.
bool claim_context_request(const ContextRequest& request);
// The request a 9901-9904 serves: the pending one made for that command; null for a command
// posted from elsewhere or one that comes after its request was served or dropped.
const ContextRequest* pending_context_request(unsigned command);

// The context menus.
constexpr unsigned CONTEXT_MENU_DIAGRAM = 9901;
constexpr unsigned CONTEXT_MENU_TOOLS = 9902;
constexpr unsigned CONTEXT_MENU_MDI_CLIENT = 9903;
constexpr unsigned CONTEXT_MENU_INPLACE = 9904;
bool is_context_menu_command(unsigned id);

// --- Which window a gesture is over --------------------------------------------------------

enum class HookWindow {
  none,              // no window, or one no context menu belongs to (a minimized diagram window)
  diagram,           // a child of the MDI client
  tool,              // a tool window or bar (or a direct child of one)
  mdi_client,
  inplace_field,     // the in-place edit field, visible
};

// The facts a context-menu request is decided on.
struct ContextFacts {
  HookWindow window = HookWindow::none;
  int mouse_mode = 0;         // 0 normal, 1 insertion, 2 in-place edit
  bool client_hit = true;     // mouse: hit-test code HTCLIENT
  bool left_button = false;   // the left button is down
  bool pending = false;       // a request is pending
  bool shift = false, ctrl = false, alt = false;  // keyboard
};

// The menu a right click asks for (9901-9904), or 0 for none.
unsigned context_menu_for_mouse(const ContextFacts& facts);

// Shift+F10: the menu (0 for none) and whether the key is taken (Shift+F10 is swallowed
// even when no menu fits; plain F10 reaches the menu bar).
struct KeyboardContext {
  unsigned menu = 0;
  bool taken = false;
  bool focus_field = false;  // the in-place field gets the focus first
};
KeyboardContext context_menu_for_keyboard(const ContextFacts& facts);

// --- The mouse hook -------------------------------------------------------------------------

constexpr unsigned HOOK_WM_RBUTTONDOWN = 0x0204;

// Whether the mouse hook looks further at the message for a context menu: a right button
// press taken from the queue (HC_ACTION, HC_NOREMOVE aside). Only then are the menus and the
// pending request asked, which is too costly for every mouse move.
bool mouse_hook_considers(int code, unsigned message);

// --- The keyboard hook ----------------------------------------------------------------------

constexpr unsigned HOOK_VK_BACK = 0x08, HOOK_VK_TAB = 0x09, HOOK_VK_RETURN = 0x0D,
                   HOOK_VK_ESCAPE = 0x1B, HOOK_VK_INSERT = 0x2D, HOOK_VK_F1 = 0x70,
                   HOOK_VK_F3 = 0x72, HOOK_VK_F10 = 0x79;

struct KeyFacts {
  int code = 0;               // the hook code (0 HC_ACTION, 3 HC_NOREMOVE, < 0 pass at once)
  unsigned key = 0;           // virtual key
  std::uint32_t data = 1;     // the key's lParam: repeat count in the low word, bit 31 key up
  bool shift = false, ctrl = false, alt = false;
  bool left_button = false, right_button = false;
  bool menu_active = false;
  bool pending = false;
  int mouse_mode = 0;
  unsigned dialog_help_context = 0;  // the open dialog's help context, 0 when none
  bool search_text = false;          // the search text is not empty
  bool help_item_enabled = false;    // menu item 8150
  bool help_button_enabled = false;  // toolbar button 2383 is there and enabled
  bool inplace_focused = false;      // the focus is on the in-place edit field
};

// Whether the decision on a key needs more than its code, key, data and modifiers: F10, F1,
// F3 and keys with Alt do. Every other key (Insert among them) is decided on those alone, so
// the hook gathers the menu, toolbar and window facts only for these few key events.
bool key_needs_program_state(unsigned key, bool alt);

enum class KeyAction {
  pass,              // CallNextHookEx
  keyboard_request,  // F10: the keyboard request decides whether it is taken
  send_command,      // send the frame WM_COMMAND `command`; taken
  send_f3,           // send WM_KEYDOWN F3 to the frame's last active popup; taken
  toggle_overwrite,  // toggle the overwrite mode, then pass the key on
  take,              // swallow the key
};

struct KeyDecision {
  KeyAction action = KeyAction::pass;
  unsigned command = 0;
};

// A fresh press: key down with a repeat count of exactly 1.
bool is_fresh_press(std::uint32_t data);
KeyDecision keyboard_hook_decision(const KeyFacts& facts);

// --- The context-menu tables ----------------------------------------------------------------

constexpr std::uint8_t CONTEXT_ENTRY_POPUP = 0x10;    // first flag byte: a popup as submenu
constexpr std::uint8_t CONTEXT_ENTRY_INPLACE = 0x80;  // from menu 9900, state from the toolbar
constexpr std::uint8_t CONTEXT_ENTRY_SEPARATOR = 0x08;  // second flag byte

struct ContextEntry {
  std::int16_t a = 0;    // command, or menu-bar position counted from the File popup; -1 separator
  std::int16_t b = -1;   // -1, or a position inside the popup named by a
  std::uint8_t flags = 0;
  std::uint8_t flags2 = 0;
  bool separator() const { return a == -1 || (flags2 & CONTEXT_ENTRY_SEPARATOR) != 0; }
};

// The 6-byte little-endian entries up to the entry of three zero words, read only within
// `size`; a table without its end gives the whole entries that fit.
std::vector<ContextEntry> parse_context_table(const std::uint8_t* data, std::size_t size);

// --- The menu model ----------------------------------------------------------------------

// Menu item flags, with the values the system's menus use.
constexpr unsigned MENU_GRAYED = 0x0001, MENU_DISABLED = 0x0002, MENU_BITMAP = 0x0004,
                   MENU_CHECKED = 0x0008, MENU_POPUP = 0x0010, MENU_OWNERDRAW = 0x0100,
                   MENU_SEPARATOR = 0x0800;

struct MenuItem {
  std::string text;
  unsigned id = 0;
  unsigned flags = 0;
  std::vector<MenuItem> children;  // a popup's items
  // A popup of the menu bar a context menu shows: its position in the bar and, for a popup
  // inside it, the position there (-1: the bar's popup itself). -1 for every other item.
  int bar_position = -1;
  int inner_position = -1;
  bool separator() const { return (flags & MENU_SEPARATOR) != 0; }
  bool popup() const { return (flags & MENU_POPUP) != 0; }
  bool unavailable() const { return (flags & (MENU_GRAYED | MENU_DISABLED)) != 0; }
};
using MenuModel = std::vector<MenuItem>;

// The text up to its first TAB.
std::string menu_text_without_accelerator(const std::string& text);
// Cuts the texts at TAB, recursively (separators, bitmaps and owner-drawn items untouched).
void strip_accelerators(MenuModel& menu);
// Drops grayed and disabled items, empty popups, doubled, leading and trailing separators,
// recursively. False when nothing is left.
bool prune(MenuModel& menu);
// The first item with the command, searched depth first; null when none.
const MenuItem* find_command(const MenuModel& menu, unsigned id);

// What the builder reads: the frame's menu bar, menu 9900, and the toolbar's button state.
struct ContextMenuSources {
  const MenuModel* menu_bar = nullptr;
  const MenuModel* inplace_items = nullptr;
  int file_position = 0;                       // the menu-bar position of the File popup
  int (*tool_button_state)(unsigned command) = nullptr;  // BTNSTATE_* byte, -1 none
};

// Builds the context menu of a table: separators never doubled, leading or trailing; grayed
// items and items without text left out; accelerator texts dropped; popups copied and
// pruned. An empty result (no item but separators) means no menu.
MenuModel build_context_menu(const std::vector<ContextEntry>& table, const ContextMenuSources& sources);

}  // namespace zent
