// The help and status-line manager's rules: context stacks, menu prompts, F1 contexts,
// the help call plan, modal contexts and the panes of the status bar.
#include "app/help_status.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/platform/texts.h"

namespace zent {

// Decides what the status line says, which help topic F1 opens and where the status bar's panes
// stand, without touching a window. Callers push and pop contexts or report menu selections. The
// outcome is kept in `help_state` and turned into text that reaches the bar through the installed
// sink, while the F1 functions read the same state to choose a topic. Facts about the rest of the
// program come through the hooks. `reset_contexts` has to fill the bottom entries of both stacks
// before they mean anything, because they start as 0. Pane layout works on the `StatusPanes`
// passed in.
HelpState help_state = {};
// `gap` and `bar_height` are inputs: they must be set before `layout_panes` runs, which only reads
// them.
StatusPanes status_panes = {};

// Owned by whoever holds the pointer: `save_status_text` allocates it, and `restore_status_text`
// or `clear_help_state` frees it.
struct StatusTextCopy {
  std::string text;
};

namespace {

// Not owned: the sink is never deleted here, so it must outlive its use or be replaced by null
// first.
StatusBarSink* g_sink = nullptr;
HelpStatusHooks g_hooks;

// Depths are 8-bit: a push beyond 255 keeps 255 rather than wrapping to 0, which would make
// the bottom entry look like the top and lose every later pop.
void raise_depth(std::uint8_t& depth) {
  if (depth < 0xFF) ++depth;
}
void lower_depth(std::uint8_t& depth) {
  if (depth > 0) --depth;
}

// Depth is an index, not a count: 0 is the bottom entry and 32 the last of the 33 slots. Test it
// before indexing either stack.
bool stored(std::uint8_t depth) { return depth <= kMaxStoredDepth; }

bool addin_attached() { return g_hooks.addin_attached && g_hooks.addin_attached(); }

int format_text(char* out, std::size_t size, unsigned id, ...) {
  va_list arguments;
  va_start(arguments, id);
  int n = format_status_text(out, size, id, arguments);
  va_end(arguments);
  return n;
}

}  // namespace

// --- Stacks -----------------------------------------------------------------------------

std::uint16_t top_status_prompt() {
  return stored(help_state.status_depth) ? help_state.status_stack[help_state.status_depth] : 0;
}

std::uint32_t top_help_context() {
  return stored(help_state.help_depth) ? help_state.help_stack[help_state.help_depth] : 0;
}

void set_status_bar_sink(StatusBarSink* sink) { g_sink = sink; }
StatusBarSink* status_bar_sink() { return g_sink; }

// The hooks are copied, so later changes to the caller's struct have no effect until it is set
// again.
void set_help_status_hooks(const HelpStatusHooks& hooks) { g_hooks = hooks; }
const HelpStatusHooks& help_status_hooks() { return g_hooks; }

// When the top entry lies beyond the stored depth and no window prompt applies, nothing is shown
// and the bar keeps its former text.
void show_current_prompt(bool over_window) {
  HelpState& s = help_state;
  if (s.window_prompt != 0 && !s.mode_prompt_active && !over_window) {
    show_status_prompt(s.window_prompt);
  } else if (stored(s.status_depth)) {
    show_status_prompt(s.status_stack[s.status_depth]);
  }
}

// With both HPM_HELP and HPM_STATUS the same `id` goes on both stacks, whole on the help stack and
// cut to 16 bits on the status stack. HPM_OVERRIDE wins over HPM_DIALOG when both are given. A
// help push beyond depth 32 is only counted: it sets neither the override nor a dialog context.
void push_context(std::uint32_t id, std::uint16_t flags) {
  HelpState& s = help_state;
  if (flags & HPM_HELP) {
    if (!(flags & HPM_REPLACE)) raise_depth(s.help_depth);
    if (stored(s.help_depth)) {
      s.help_stack[s.help_depth] = id;
      if (flags & HPM_OVERRIDE) {
        s.help_override = 1;
      } else if (flags & HPM_DIALOG) {
        // The outer dialog's context waits on its own stack; beyond 32 the last slot is
        // overwritten, so the innermost dialogs still come back in order.
        if (s.dialog_context_depth < kMaxStoredDepth) ++s.dialog_context_depth;
        // The depth was raised first, so the first dialog saves into slot 1. `pop_context` reads
        // the slot at the current depth and then lowers it, which mirrors this order.
        s.dialog_context_stack[s.dialog_context_depth] = s.dialog_help_context;
        // Cleared before the nested push, since `show_current_prompt` would otherwise prefer the
        // window prompt to the dialog's. The nested call carries HPM_STATUS alone, so the
        // recursion ends after one level.
        s.window_prompt = 0;
        s.dialog_help_context = id;
        push_context(PROMPT_DIALOG_HELP, HPM_STATUS);
      }
    }
  }
  if (flags & HPM_STATUS) {
    if (!(flags & HPM_REPLACE)) raise_depth(s.status_depth);
    if (stored(s.status_depth)) {
      s.status_stack[s.status_depth] = static_cast<std::uint16_t>(id & 0xFFFF);
      if (!(flags & HPM_NO_SHOW)) show_current_prompt((flags & HPM_SHOW_OVER_WINDOW) != 0);
    }
  }
}

void pop_context(std::uint16_t flags) {
  HelpState& s = help_state;
  // A dialog push beyond the stored depth changed nothing, so its pop must not either.
  bool help_entry_stored = stored(s.help_depth);
  // Whether the entry was stored had to be read before this line: popping from 33 gives 32, which
  // would look stored although the push at 33 had saved no dialog context.
  if (flags & HPM_HELP) lower_depth(s.help_depth);
  if ((flags & HPM_STATUS) && s.status_depth > 0) {
    --s.status_depth;
    if (stored(s.status_depth) && !(flags & HPM_NO_SHOW))
      show_current_prompt((flags & HPM_SHOW_OVER_WINDOW) != 0);
  }
  if (flags & HPM_OVERRIDE) {
    s.help_override = 0;
  } else if ((flags & HPM_DIALOG) && help_entry_stored) {
    // Removes the PROMPT_DIALOG_HELP entry that the dialog push added by itself, so callers pass
    // HPM_DIALOG with HPM_HELP and no HPM_STATUS of their own for it.
    pop_context(HPM_STATUS);
    s.dialog_help_context = s.dialog_context_stack[s.dialog_context_depth];
    if (s.dialog_context_depth > 0) --s.dialog_context_depth;
  }
}

void set_mode_prompt(std::uint16_t id) {
  HelpState& s = help_state;
  if (id != 0) {
    if (id == top_status_prompt()) return;
    if (!s.mode_prompt_active) {
      // Set before the push, so that the mode's prompt is shown even while a tool window has one.
      s.mode_prompt_active = 1;
      push_context(id, HPM_STATUS | HPM_HELP);
    } else {
      // A mode that changes its prompt replaces its entry, so one pop is enough to end it however
      // often the prompt changed.
      push_context(id, HPM_STATUS | HPM_HELP | HPM_REPLACE);
    }
  } else if (s.mode_prompt_active) {
    pop_context(HPM_STATUS | HPM_HELP);
    s.mode_prompt_active = 0;
  }
}

void reset_contexts(std::uint16_t flags) {
  HelpState& s = help_state;
  if (flags & HPM_HELP) {
    s.help_depth = 0;
    s.help_stack[0] = HELP_CONTEXT_INDEX;
    s.help_override = 0;
    s.window_prompt = 0;
    s.dialog_help_context = 0;
    s.mode_prompt_active = 0;
  }
  if (flags & HPM_STATUS) {
    s.status_depth = 0;
    s.status_stack[0] = PROMPT_READY;
    if (!(flags & HPM_NO_SHOW)) {
      // Shown directly and not through `show_current_prompt`, because a window prompt survives a
      // reset of the status side alone and would be shown instead. With 0x13 both stacks are
      // reset, but HPM_NO_SHOW leaves the text and the bar's visibility alone.
      show_status_prompt(PROMPT_READY);
      if (g_sink && g_sink->exists()) g_sink->show_bar();
    }
  }
}

// --- Texts --------------------------------------------------------------------------------

int format_status_text(char* out, std::size_t size, unsigned id, va_list arguments) {
  // The arguments must fit the format specifiers of text `id`. `arguments` is used up here, and
  // the caller still has to call `va_end`.
  if (!out || size == 0) return 0;
  char format[kStatusFormatSize];
  load_text(id, format, static_cast<int>(sizeof format));
  int n = std::vsnprintf(out, size, format, arguments);
  if (n < 0) {
    out[0] = '\0';
    return 0;
  }
  // `vsnprintf` returns the length the whole text would have had, so the cut result is measured
  // instead: 300 characters into a 256-byte buffer give 255, not 300.
  return static_cast<int>(std::strlen(out));
}

void show_status_string(const char* text) {
  if (!g_sink || !g_sink->exists()) return;
  std::string now = g_sink->text();
  // Only the copy used for comparing is cut. A `text` longer than 255 characters therefore never
  // compares equal and is set again on each call.
  if (now.size() > kStatusTextSize - 1) now.resize(kStatusTextSize - 1);
  if (now != (text ? text : "")) g_sink->set_text(text ? text : "");
}

void show_status_text(unsigned id, ...) {
  if (!g_sink || !g_sink->exists()) return;
  char text[kStatusTextSize];
  va_list arguments;
  va_start(arguments, id);
  format_status_text(text, sizeof text, id, arguments);
  va_end(arguments);
  show_status_string(text);
}

void show_status_prompt(unsigned id) {
  if (!g_sink || !g_sink->exists()) return;
  char prompt[kStatusFormatSize];
  load_text(id, prompt, static_cast<int>(sizeof prompt));
  show_status_string(prompt);
}

// Returns null both without a bar and without memory; the caller owns the result.
StatusTextCopy* save_status_text() {
  if (!g_sink || !g_sink->exists()) return nullptr;
  try {
    return new StatusTextCopy{g_sink->text()};
  } catch (const std::bad_alloc&) {
    return nullptr;  // the caller goes on without a copy; nothing comes back later
  }
}

void restore_status_text(StatusTextCopy* copy) {
  if (!copy) return;
  show_status_string(copy->text.c_str());
  delete copy;
}

// --- Menu prompts ----------------------------------------------------------------------------

std::uint16_t menu_item_prompt_id(std::uint16_t item, std::uint16_t flags,
                                  SystemPromptOffsets offsets, bool embedded_start) {
  // The low four bits are dropped before the offset is added. With the frame's offsets, 0xF063
  // becomes 0xF060 when MENU_FLAG_SYSMENU is set and 0xF061 when it is not.
  if (item >= kFirstSystemCommand) {
    std::uint16_t base = item & 0xFFF0;
    return static_cast<std::uint16_t>(
        base + ((flags & MENU_FLAG_SYSMENU) ? offsets.system_menu : offsets.menu_bar));
  }
  struct Range {
    std::uint16_t first, last;
  };
  static const Range kShared[] = {
      {9000, 9099},  // Execute: the programs of the program list
      {8500, 8510},  // Window: the diagram windows
      {8300, 8308},  // File: the recent Open list
      {8400, 8408},  // File: the recent Insert list
      {8450, 8458},  // help files for help on selected text
  };
  // Both ends belong to the range: 8510 gives 8500, while 8511 matches no range and keeps its own
  // id.
  for (const Range& r : kShared)
    if (item >= r.first && item <= r.last) return r.first;
  if (item == 2210 && embedded_start) return 2215;
  return item;
}

std::string menu_prompt_text(std::uint16_t id) {
  if (id == 0) return std::string();
  if (id == PROMPT_ADDIN_POPUP) {
    if (addin_attached() && g_hooks.addin_popup_help_text) return g_hooks.addin_popup_help_text();
    return text(PROMPT_ADDIN_POPUP);
  }
  if (id >= ADDIN_COMMAND_FIRST && id <= ADDIN_COMMAND_LAST) {
    if (!addin_attached()) return text(PROMPT_ADDIN_NONE);
    std::string prompt;
    // An attached add-in without a record for the command gives an empty prompt; text 9599 is only
    // for the case that none is attached.
    if (g_hooks.addin_command_prompt && g_hooks.addin_command_prompt(id, &prompt)) return prompt;
    return std::string();
  }
  char buffer[kStatusFormatSize];
  load_text(id, buffer, static_cast<int>(sizeof buffer));
  return buffer;
}

void end_menu_prompts() {
  HelpState& s = help_state;
  if (s.menu_text_saved) {
    StatusTextCopy* copy = s.saved_menu_text;
    // The fields are cleared before the copy is freed, so `help_state` never points to a freed
    // copy and a second call, after the menu has already been ended, restores nothing.
    s.saved_menu_text = nullptr;
    s.menu_text_saved = 0;
    restore_status_text(copy);
  }
  s.last_menu_item = 0;
}

bool menu_prompt_active() { return help_state.last_menu_item != 0; }

void handle_menu_select(const MenuSelect& select, SystemPromptOffsets offsets) {
  if (g_hooks.cancel_insertion_mode) g_hooks.cancel_insertion_mode();
  // This test must come before the popup test, because 0xFFFF also contains the MENU_FLAG_POPUP
  // bit.
  if (select.flags == kMenuClosedFlags && !select.has_menu) {
    end_menu_prompts();
    return;
  }
  std::uint16_t prompt;
  if (select.flags & MENU_FLAG_POPUP) {
    prompt = select.popup_prompt;
  } else {
    bool embedded = g_hooks.embedded_start && g_hooks.embedded_start();
    prompt = menu_item_prompt_id(select.item, select.flags, offsets, embedded);
  }
  HelpState& s = help_state;
  // The mapped prompt id is remembered, not the raw item, and F1 uses it as the help context: item
  // 8305 opens the help of 8300.
  s.last_menu_item = prompt;
  std::string shown = menu_prompt_text(prompt);
  // The text is saved once per opened menu. Saving at each selection would replace the original
  // text with the previous item's prompt.
  if (!s.menu_text_saved) {
    // Without memory for the copy the prompt still shows; nothing comes back later.
    s.saved_menu_text = save_status_text();
    s.menu_text_saved = s.saved_menu_text != nullptr;
  }
  show_status_string(shown.c_str());
}

namespace {

// Pre-order walk of the popups below `menu`, `level` 1 for the bar's own popups; popups of
// level 3 are counted but not entered.
bool find_popup(const MenuTreeView& tree, MenuRef menu, MenuRef popup, int level, int* count) {
  // `count` ends as the number of popups passed before the match, the match itself excluded. When
  // nothing matches it holds all popups visited, so it means something only when the result is
  // true.
  int n = tree.item_count(menu);
  for (int i = 0; i < n; ++i) {
    MenuRef sub = tree.popup_at(menu, i);
    if (!sub) continue;
    if (sub == popup) return true;
    ++*count;
    if (level < 3 && find_popup(tree, sub, popup, level + 1, count)) return true;
  }
  return false;
}

}  // namespace

int popup_table_index(const MenuTreeView& tree, MenuRef bar, MenuRef popup,
                      bool is_frame_system_menu, bool diagram_maximized) {
  if (is_frame_system_menu) return 0;
  if (!bar || !popup) return -1;
  int count = 0;
  // The -1 can go straight to `popup_prompt_id`, which answers 0 for it, meaning no prompt.
  if (!find_popup(tree, bar, popup, 1, &count)) return -1;
  // Say the bar holds popup A with one submenu, then popup B. Looking for B passes two popups, so
  // the index is 3, and 4 after the step for the missing system menu. With a diagram maximized its
  // system menu is passed too, which gives 4 directly, so B keeps one table place in both cases.
  int index = count + 1;
  // Without a maximized diagram window its system menu is missing from the bar's first
  // place, and the table keeps that place for it.
  if (!diagram_maximized && index >= 1) ++index;
  return index;
}

std::uint16_t popup_prompt_id(const std::vector<std::uint16_t>& table, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return 0;
  return table[static_cast<std::size_t>(index)];
}

bool parse_prompt_table(const unsigned char* bytes, std::size_t size,
                        std::vector<std::uint16_t>* table) {
  if (!bytes || size < 1 || !table) return false;
  std::size_t count = bytes[0];
  // Two entries need 1 + 2 * 2 = 5 bytes; further bytes are ignored. The table is cleared only
  // after this check, so a block that is too short leaves its former contents. An entry of bytes
  // 0x75, 0x27 reads as 0x2775, which is 10101.
  if (size < 1 + 2 * count) return false;
  table->clear();
  for (std::size_t i = 0; i < count; ++i)
    table->push_back(static_cast<std::uint16_t>(bytes[1 + 2 * i] | (bytes[2 + 2 * i] << 8)));
  return true;
}

// --- F1 -------------------------------------------------------------------------------------

F1Action frame_key_action(unsigned virtual_key, bool ctrl_down, bool shift_down,
                          bool alt_context_bit) {
  constexpr unsigned kF1 = 0x70;
  // Ctrl and Alt are tested before Shift, so Ctrl+Shift+F1 is passed on and not swallowed.
  if (virtual_key != kF1 || ctrl_down || alt_context_bit) return F1Action::pass;
  return shift_down ? F1Action::swallow : F1Action::help;
}

// Prompt ids double as help contexts, which is why the menu item and the window prompt are
// returned unchanged.
std::uint32_t frame_help_context() {
  const HelpState& s = help_state;
  if (s.last_menu_item != 0) return s.last_menu_item;
  if (s.window_prompt != 0 &&
      (!s.mode_prompt_active || s.window_prompt == PROMPT_SELECT_VISIBLE_AREA))
    return s.window_prompt;
  return top_help_context();
}

std::uint32_t dialog_help_context_for_f1() {
  const HelpState& s = help_state;
  if (s.window_prompt != 0) return s.window_prompt;
  if (s.help_override) {
    std::uint32_t top = top_help_context();
    // A top entry of 0, which is also the answer for a depth beyond the stored entries, falls back
    // to the dialog's context.
    if (top != 0) return top;
  }
  return s.dialog_help_context;
}

std::uint32_t menu_help_context_for_f1() {
  const HelpState& s = help_state;
  if (s.window_prompt == 0) {
    if (s.help_override) return HELP_CONTEXT_MENU_IN_MESSAGE;
    if (s.dialog_help_context != 0) return HELP_CONTEXT_MENU_IN_DIALOG;
  }
  return s.last_menu_item;
}

HelpCall plan_help_call(unsigned command, std::uint32_t context, bool mouse_button_down) {
  HelpState& s = help_state;
  HelpCall call;
  if (g_hooks.help_file_path) {
    const char* path = g_hooks.help_file_path();
    if (path) call.file = path;
  }
  call.command = command;
  call.context = context;
  // Reads `help_from_filter` before the next statement clears it: the flag holds for one planned
  // call only.
  call.end_mouse_mode = (mouse_button_down || s.mode_prompt_active) && !s.help_from_filter &&
                        command != HELP_CMD_QUIT;
  s.help_from_filter = 0;
  if (command == HELP_CMD_CONTEXT && context >= ADDIN_COMMAND_FIRST &&
      context <= ADDIN_COMMAND_LAST) {
    // Every add-in command shares one topic of the program's help, unless the add-in names
    // a help file of its own for that very command.
    call.context = ADDIN_COMMAND_FIRST;
    if (addin_attached() && g_hooks.addin_command_help) {
      // The lookup uses the command's own id, not the shared 9501 just put into the call. If 9510
      // has a help file with context 0, the call opens that file's index; without a file of its
      // own it stays at topic 9501 of the program's help.
      AddInHelp help = g_hooks.addin_command_help(static_cast<std::uint16_t>(context));
      if (help.found && !help.help_file.empty()) {
        call.file = help.help_file;
        call.context = help.context;
        if (help.context == 0) call.command = HELP_CMD_INDEX;
      }
    }
  }
  return call;
}

// --- Modal dialogs ------------------------------------------------------------------------

ModalContext begin_modal_context(std::uint32_t help_id) {
  HelpState& s = help_state;
  // The outer context travels in the returned value and not on `dialog_context_stack`, so nested
  // modal dialogs must be ended in reverse order, each with its own `ModalContext`.
  ModalContext context{s.dialog_help_context, 0};
  if (g_hooks.disable_tool_windows) context.tool_window_states = g_hooks.disable_tool_windows();
  s.window_prompt = 0;
  s.dialog_help_context = help_id;
  push_context(PROMPT_DIALOG_HELP, HPM_STATUS);
  return context;
}

void end_modal_context(const ModalContext& context) {
  if (g_hooks.restore_tool_windows) g_hooks.restore_tool_windows(context.tool_window_states);
  pop_context(HPM_STATUS);
  help_state.dialog_help_context = context.kept_dialog_context;
}

// Returns 0 only for a null `states`. Without hooks it still succeeds, storing 0 when disabling
// and doing nothing when restoring.
int enable_modeless_windows(int restore, std::uint32_t* states) {
  if (!states) return 0;
  if (!restore) {
    *states = g_hooks.disable_tool_windows ? g_hooks.disable_tool_windows() : 0;
    help_state.window_prompt = 0;
  } else if (g_hooks.restore_tool_windows) {
    g_hooks.restore_tool_windows(*states);
  }
  return 1;
}

// --- Panes ----------------------------------------------------------------------------------

void layout_panes(StatusPanes& panes, int count, const std::uint16_t* ids,
                  const int* label_widths) {
  if (count < 0) count = 0;
  // `ids` and `label_widths` need an entry for each pane up to this limit.
  if (count > kMaxPanes) count = kMaxPanes;
  panes.count = count;
  int x = panes.gap;
  for (int i = 0; i < count; ++i) {
    StatusPane& p = panes.panes[i];
    p.label_id = ids[i];
    // All labels start as off, so the next `apply_key_states` reports the keys that are on as
    // changed.
    p.on = 0;
    p.shown = 1;
    p.rect.left = static_cast<std::int16_t>(x);
    // With a gap of 6 and label widths 20 and 30, the first pane runs from 6 to 30 and the second
    // from 36 to 70.
    p.rect.right = static_cast<std::int16_t>(x + label_widths[i] + 4);
    p.rect.top = 4;
    p.rect.bottom = static_cast<std::int16_t>(panes.bar_height - 4);
    x = p.rect.right + panes.gap;
  }
}

void align_panes_right(StatusPanes& panes, int client_width) {
  int x = client_width - panes.gap;
  for (int i = panes.count - 1; i >= 0; --i) {
    StatusPane& p = panes.panes[i];
    // Only the widths from `layout_panes` are kept, so that must have run before. In a client
    // width of 400 with gap 6, panes 24 and 34 wide land at 330 to 354 and 360 to 394, and the
    // prompt area ends at 324.
    int width = p.rect.right - p.rect.left;
    p.rect.right = static_cast<std::int16_t>(x);
    p.rect.left = static_cast<std::int16_t>(x - width);
    p.shown = 1;
    x = p.rect.left - panes.gap;
  }
  panes.prompt_left = 3;
  int right = panes.count > 0 ? panes.panes[0].rect.left - panes.gap : client_width - panes.gap;
  panes.prompt_right = right < 3 ? 3 : right;
}

bool cover_panes(StatusPanes& panes, int text_end) {
  bool changed = false;
  if (panes.count > 0) {
    int right = panes.panes[0].rect.left - panes.gap;
    for (int i = 0; i < panes.count; ++i) {
      StatusPane& p = panes.panes[i];
      // The text must end before the gap in front of the pane. With panes at 330 to 354 and 360 to
      // 394 and gap 6, a text ending at 330 hides the first and moves `prompt_right` to 354; one
      // ending at 360 hides both and gives 394 + 6 = 400.
      std::uint8_t shown = (p.rect.left - panes.gap > text_end) ? 1 : 0;
      if (!shown) right = p.rect.right;
      if (shown != p.shown) changed = true;
      p.shown = shown;
    }
    if (!panes.panes[panes.count - 1].shown) right += panes.gap;
    panes.prompt_right = right < 3 ? 3 : right;
  }
  return changed;
}

void apply_key_states(StatusPanes& panes, const KeyStates& keys, std::vector<int>* changed) {
  for (int i = panes.count - 1; i >= 0; --i) {
    StatusPane& p = panes.panes[i];
    // Panes are hidden from the left, so everything further left is hidden too. Hidden panes keep
    // their old state and are brought up to date by the first call after they show again.
    if (!p.shown) break;
    bool on;
    switch (p.label_id) {
      case PANE_OVR: on = keys.overwrite; break;
      case PANE_SCRL: on = keys.scroll; break;
      case PANE_CAPS: on = keys.caps; break;
      case PANE_NUM: on = keys.num; break;
      default: continue;  // the page-count pane is always drawn
    }
    if (p.on != (on ? 1 : 0)) {
      p.on = on ? 1 : 0;
      // Indices are appended from right to left, and the list is not emptied first.
      if (changed) changed->push_back(i);
    }
  }
}

std::string page_count_text(int across, int down) {
  char out[kStatusTextSize];
  // One unknown count makes the whole text unknown; 0 counts as known and is printed.
  if (across < 0 || down < 0) {
    format_text(out, sizeof out, PANE_PAGES_UNKNOWN);
  } else {
    format_text(out, sizeof out, PANE_PAGES, static_cast<unsigned>(across),
                static_cast<unsigned>(down));
  }
  return out;
}

void clear_help_state() {
  // Freed first, since the assignment below overwrites the only pointer to the copy. The sink and
  // the hooks stay installed.
  delete help_state.saved_menu_text;
  help_state = HelpState{};
  status_panes = StatusPanes{};
}

}  // namespace zent
