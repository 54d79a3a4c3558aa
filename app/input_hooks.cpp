// The input hooks' decisions, the context-menu tables and the context-menu builder, kept
// apart from the hooks and menus of the system so that each rule is tested natively.
#include "app/input_hooks.h"

#include "app/resources/context_menus_ids.h"
#include "app/resources/frame_ids.h"
#include "toolbar/toolbar_api.h"

namespace zent {

// The resource script numbers the menus and writes the entry flags as one word.
static_assert(CONTEXT_MENU_DIAGRAM == IDR_CONTEXT_DIAGRAM && CONTEXT_MENU_TOOLS == IDR_CONTEXT_TOOLS &&
                  CONTEXT_MENU_MDI_CLIENT == IDR_CONTEXT_MDI_CLIENT && CONTEXT_MENU_INPLACE == IDR_CONTEXT_INPLACE,
              "context menu numbers");
// Each entry stores its flags as two bytes, low byte first. The popup and in-place flags are
// therefore compared with the low byte of the resource constants, and the separator flag with the
// high byte.
static_assert(CONTEXT_ENTRY_POPUP == (CTX_POPUP & 0xFF) && CONTEXT_ENTRY_INPLACE == (CTX_INPLACE & 0xFF) &&
                  CONTEXT_ENTRY_SEPARATOR == (CTX_SEPARATOR >> 8),
              "context entry flags");

namespace {

// The single request slot. Its contents count only while g_pending is set; clearing the flag
// leaves the old values here until the next claim overwrites them.
ContextRequest g_request;
bool g_pending = false;

constexpr unsigned kInplaceHelpOnText = 2383;
constexpr unsigned kContinueSearch = 2335;
constexpr std::uint32_t kSearchBoxContext = 567;
constexpr std::uint32_t kReplaceBoxContext = 532;

std::int16_t read_i16(const std::uint8_t* p) {
  // The bytes are joined as unsigned and then converted to signed, so FF FF becomes 65535 and then
  // -1, the value that marks a separator in a and "no inner position" in b.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

// Appends a separator only behind something that is not one.
void append_separator(MenuModel& menu) {
  // An empty menu counts like one that ends in a separator, so a leading separator is never added.
  if (!menu.empty() && !menu.back().separator()) {
    MenuItem separator;
    separator.flags = MENU_SEPARATOR;
    menu.push_back(separator);
  }
}

// A menu of nothing but separators is emptied by the first loop; the erase below then gets an
// empty range, which is valid.
void trim_separators(MenuModel& menu) {
  while (!menu.empty() && menu.back().separator()) menu.pop_back();
  std::size_t lead = 0;
  while (lead < menu.size() && menu[lead].separator()) ++lead;
  menu.erase(menu.begin(), menu.begin() + static_cast<std::ptrdiff_t>(lead));
}

// The popup an entry names: the menu-bar popup at a (counted from File), or with b >= 0 the
// popup at b inside it.
const MenuItem* entry_popup(const ContextEntry& entry, const ContextMenuSources& sources) {
  if (!sources.menu_bar || entry.a < 0) return nullptr;
  // With File at bar position 1, an entry with a = 2 names position 3. The sum is checked against
  // the bar before it is used as an index.
  const long position = static_cast<long>(sources.file_position) + entry.a;
  if (position < 0 || position >= static_cast<long>(sources.menu_bar->size())) return nullptr;
  const MenuItem* popup = &(*sources.menu_bar)[static_cast<std::size_t>(position)];
  if (!popup->popup()) return nullptr;
  // Any negative b, not just -1, stands for the bar popup itself.
  if (entry.b >= 0) {
    if (static_cast<std::size_t>(entry.b) >= popup->children.size()) return nullptr;
    popup = &popup->children[static_cast<std::size_t>(entry.b)];
    if (!popup->popup()) return nullptr;
  }
  return popup;
}

// The item a popup entry adds, or false when it is left out.
bool popup_item(const ContextEntry& entry, const ContextMenuSources& sources, MenuItem* out) {
  const MenuItem* popup = entry_popup(entry, sources);
  if (!popup || popup->unavailable()) return false;
  // Text and children are cut and pruned on a copy, because the source is the shared model of the
  // menu bar and later entries still read it.
  MenuItem copy = *popup;
  copy.text = menu_text_without_accelerator(copy.text);
  if (copy.text.empty()) return false;
  strip_accelerators(copy.children);
  // A popup whose items are all grayed or disabled would open empty, so the whole entry is
  // dropped.
  if (!prune(copy.children)) return false;
  // Only the check mark survives from the source flags; bitmap and owner-draw bits are removed and
  // the item is shown by its text.
  copy.flags = MENU_POPUP | (copy.flags & MENU_CHECKED);
  // This is the same sum that entry_popup has already checked against the bar, so it is a valid
  // position here.
  copy.bar_position = sources.file_position + entry.a;
  copy.inner_position = entry.b >= 0 ? entry.b : -1;
  *out = std::move(copy);
  return true;
}

// The item a command entry adds, or false when it is left out.
bool command_item(const ContextEntry& entry, const ContextMenuSources& sources, MenuItem* out) {
  const bool inplace = (entry.flags & CONTEXT_ENTRY_INPLACE) != 0;
  const MenuModel* source = inplace ? sources.inplace_items : sources.menu_bar;
  // Command 0 and negative numbers are refused before the conversion to unsigned, which would turn
  // -5 into a huge id.
  if (!source || entry.a <= 0) return false;
  const auto command = static_cast<unsigned>(entry.a);
  const MenuItem* item = find_command(*source, command);
  if (!item || item->popup()) return false;
  MenuItem made;
  made.text = menu_text_without_accelerator(item->text);
  made.id = command;
  if (made.text.empty()) return false;
  if (inplace) {
    // No toolbar, no such button, a hidden or a disabled one: the item is gray.
    const int state = sources.tool_button_state ? sources.tool_button_state(command) : -1;
    // In-place items take their state from the toolbar button alone; gray flags in their menu
    // model are not looked at. A state of -1 has to be caught first, since all of its bits are set
    // and the enabled test would pass.
    if (state < 0 || (state & BTNSTATE_HIDDEN) || !(state & BTNSTATE_ENABLED)) return false;
    if (state & BTNSTATE_CHECKED) made.flags |= MENU_CHECKED;
  } else {
    if (item->unavailable()) return false;
    made.flags |= item->flags & MENU_CHECKED;
  }
  *out = std::move(made);
  return true;
}

}  // namespace

ContextRequest& context_request() { return g_request; }
bool context_request_pending() { return g_pending; }
void set_context_request_pending(bool pending) { g_pending = pending; }

// The hooks run on the one thread they are installed for, so test and set need no lock. Whoever
// claims must see to it that the flag is cleared again, as post_request does when posting fails;
// while it stays set, later claims are refused and most keyboard gestures are ignored.
bool claim_context_request(const ContextRequest& request) {
  if (g_pending) return false;
  g_request = request;
  g_pending = true;
  return true;
}

// The result points into the shared slot, so its contents change with the next successful claim.
const ContextRequest* pending_context_request(unsigned command) {
  return g_pending && is_context_menu_command(command) && g_request.command == command ? &g_request : nullptr;
}

bool is_context_menu_command(unsigned id) {
  // The range test relies on the four menu numbers being consecutive.
  return id >= CONTEXT_MENU_DIAGRAM && id <= CONTEXT_MENU_INPLACE;
}

// --- Requests -----------------------------------------------------------------------------

unsigned context_menu_for_mouse(const ContextFacts& facts) {
  // A held left button may belong to a drag or selection in progress, so no menu is offered then.
  if (facts.window == HookWindow::none || !facts.client_hit || facts.left_button || facts.pending)
    return 0;
  switch (facts.window) {
    case HookWindow::diagram:
      return facts.mouse_mode == 0 ? CONTEXT_MENU_DIAGRAM : 0;
    case HookWindow::tool:
      return CONTEXT_MENU_TOOLS;
    case HookWindow::mdi_client:
      return CONTEXT_MENU_MDI_CLIENT;
    case HookWindow::inplace_field:
      return facts.mouse_mode == 2 ? CONTEXT_MENU_INPLACE : 0;
    default:
      return 0;
  }
}

KeyboardContext context_menu_for_keyboard(const ContextFacts& facts) {
  KeyboardContext result;
  // Ctrl or Alt together with Shift+F10 gives neither a menu nor a taken key.
  const bool shift_only = facts.shift && !facts.ctrl && !facts.alt;
  if (shift_only && !facts.left_button && !facts.pending) {
    switch (facts.window) {
      case HookWindow::diagram:
        if (facts.mouse_mode == 0) result.menu = CONTEXT_MENU_DIAGRAM;
        break;
      case HookWindow::tool:
        result.menu = CONTEXT_MENU_TOOLS;
        break;
      case HookWindow::mdi_client:
        result.menu = CONTEXT_MENU_MDI_CLIENT;
        break;
      case HookWindow::inplace_field:
        // The field has a menu only in in-place edit mode. It is also the only case that asks the
        // caller to set the focus before the request is posted.
        if (facts.mouse_mode == 2) {
          result.menu = CONTEXT_MENU_INPLACE;
          result.focus_field = true;
        }
        break;
      default:
        break;
    }
  }
  // Shift+F10 is swallowed even without a menu; plain F10 goes on to the menu bar.
  result.taken = result.menu != 0 || shift_only;
  return result;
}

bool mouse_hook_considers(int code, unsigned message) {
  // Code 3, a message that is only peeked at and stays in the queue, is refused.
  return (code == 0 || code == 1) && message == HOOK_WM_RBUTTONDOWN;
}

// --- Keys ---------------------------------------------------------------------------------

bool is_fresh_press(std::uint32_t data) {
  // For example, 0x00000001 passes, 0x00000002 (two presses merged into one message) does not, and
  // 0xC0000001 (a release) does not.
  return (data & 0x80000000u) == 0 && (data & 0xFFFFu) == 1;
}

bool key_needs_program_state(unsigned key, bool alt) {
  // This must cover every key whose rule below reads more than code, key, data and modifiers. For
  // other keys key_facts leaves the remaining facts at their defaults, so a rule for a new key
  // would see mouse mode 0 and no pending request.
  return alt || key == HOOK_VK_F10 || key == HOOK_VK_F1 || key == HOOK_VK_F3;
}

// The rules are tried in order and the first match wins; a key that matches none is passed on. The
// function only decides, and run_key_decision carries the result out.
KeyDecision keyboard_hook_decision(const KeyFacts& f) {
  KeyDecision decision;
  if (f.code < 0) return decision;
  // Codes beyond HC_GETNEXT (a peeked key, a system-modal loop) take no part in the
  // gestures; the Insert toggle and the dialogs' F3 need a key that is really taken from
  // the queue, or a peeked key would count twice.
  const bool gestures = f.code == 0 || f.code == 1;
  const bool fresh = is_fresh_press(f.data);
  const bool idle = !f.menu_active && !f.pending;
  const bool buttons_up = !f.left_button && !f.right_button;
  const bool no_modifiers = !f.alt && !f.shift && !f.ctrl;

  // Modifiers are not tested here: context_menu_for_keyboard checks them later and lets plain F10
  // through to the menu bar.
  if (gestures && f.key == HOOK_VK_F10 && fresh && idle) {
    decision.action = KeyAction::keyboard_request;
    return decision;
  }
  // The mouse mode selects which help command applies. If that command is disabled, the key falls
  // through and is passed on, because the last rule exempts F1.
  if (gestures && f.key == HOOK_VK_F1 && f.alt && !f.shift && !f.ctrl && buttons_up && fresh && idle) {
    if (f.mouse_mode == 0 && f.help_item_enabled) {
      decision = {KeyAction::send_command, CMD_HELP_ON_TEXT};
      return decision;
    }
    if (f.mouse_mode == 2 && f.help_button_enabled) {
      decision = {KeyAction::send_command, kInplaceHelpOnText};
      return decision;
    }
  }
  if (gestures && f.key == HOOK_VK_F3 && no_modifiers && buttons_up && fresh && idle &&
      f.mouse_mode == 2 && f.search_text) {
    decision = {KeyAction::send_command, kContinueSearch};
    return decision;
  }
  // Menu and pending state are not tested, since key_facts does not gather them for Insert without
  // Alt.
  if (f.code == 0 && f.key == HOOK_VK_INSERT && no_modifiers && fresh) {
    decision.action = KeyAction::toggle_overwrite;
    return decision;
  }
  // Only the key-up bit is tested, not the repeat count, so a held F3 keeps reaching the search
  // and replace boxes.
  if (f.code == 0 && f.key == HOOK_VK_F3 && (f.data & 0x80000000u) == 0 && idle &&
      (f.dialog_help_context == kSearchBoxContext || f.dialog_help_context == kReplaceBoxContext)) {
    decision.action = KeyAction::send_f3;
    return decision;
  }
  // Alt combinations are kept from the in-place field, except for the keys listed below. Ctrl+Alt
  // is left alone, which is also what AltGr reports on keyboards that use it to type characters.
  if (gestures && f.alt && !f.ctrl && buttons_up && fresh && idle && f.inplace_focused &&
      f.mouse_mode == 2) {
    switch (f.key) {
      case HOOK_VK_BACK:
      case HOOK_VK_TAB:
      case HOOK_VK_RETURN:
      case HOOK_VK_ESCAPE:
      case HOOK_VK_F1:
        break;
      default:
        decision.action = KeyAction::take;
        return decision;
    }
  }
  return decision;
}

// --- Tables -------------------------------------------------------------------------------

std::vector<ContextEntry> parse_context_table(const std::uint8_t* data, std::size_t size) {
  std::vector<ContextEntry> entries;
  if (!data) return entries;
  // The size >= 6 test comes first because size - 6 would wrap to a huge number for a shorter
  // table. With 14 bytes, entries are read at 0 and 6 and the last two bytes are ignored.
  for (std::size_t at = 0; size >= 6 && at <= size - 6; at += 6) {
    const std::uint8_t* p = data + at;
    ContextEntry entry;
    entry.a = read_i16(p);
    entry.b = read_i16(p + 2);
    entry.flags = p[4];
    entry.flags2 = p[5];
    // All six bytes must be zero to end the table; an entry with a = 0 and anything else set is
    // kept.
    if (entry.a == 0 && entry.b == 0 && entry.flags == 0 && entry.flags2 == 0) break;
    entries.push_back(entry);
  }
  return entries;
}

// --- Menus --------------------------------------------------------------------------------

std::string menu_text_without_accelerator(const std::string& text) {
  // Without a TAB, find returns npos and substr gives the whole text.
  return text.substr(0, text.find('\t'));
}

void strip_accelerators(MenuModel& menu) {
  for (MenuItem& item : menu) {
    // The skip comes before the recursion, so the children of a bitmap or owner-drawn popup keep
    // their accelerators too.
    if (item.flags & (MENU_SEPARATOR | MENU_BITMAP | MENU_OWNERDRAW)) continue;
    item.text = menu_text_without_accelerator(item.text);
    if (item.popup()) strip_accelerators(item.children);
  }
}

bool prune(MenuModel& menu) {
  MenuModel kept;
  for (MenuItem& item : menu) {
    if (item.separator()) {
      // Separators go through append_separator, so those left side by side by a dropped item
      // merge: A, separator, grayed B, separator, C becomes A, separator, C.
      append_separator(kept);
      continue;
    }
    if (item.unavailable()) continue;
    // The children are pruned in place before the item is moved, so the kept popup carries its
    // shortened list.
    if (item.popup() && !prune(item.children)) continue;
    kept.push_back(std::move(item));
  }
  trim_separators(kept);
  menu = std::move(kept);
  return !menu.empty();
}

// A popup's own id is never compared, only its children are searched. The pointer refers into the
// given model and is valid only while that model is unchanged.
const MenuItem* find_command(const MenuModel& menu, unsigned id) {
  for (const MenuItem& item : menu) {
    if (item.popup()) {
      if (const MenuItem* found = find_command(item.children, id)) return found;
    } else if (!item.separator() && item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

MenuModel build_context_menu(const std::vector<ContextEntry>& table, const ContextMenuSources& sources) {
  MenuModel menu;
  for (const ContextEntry& entry : table) {
    // Separators are tested before the popup flag, because their a of -1 names neither a popup nor
    // a command.
    if (entry.separator()) {
      append_separator(menu);
      continue;
    }
    MenuItem item;
    const bool made = (entry.flags & CONTEXT_ENTRY_POPUP) ? popup_item(entry, sources, &item)
                                                         : command_item(entry, sources, &item);
    // An entry that cannot be made is skipped without failing the build; the separators around it
    // merge or are trimmed below.
    if (made) menu.push_back(std::move(item));
  }
  trim_separators(menu);
  return menu;
}

}  // namespace zent
