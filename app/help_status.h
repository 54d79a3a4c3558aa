// The help and status-line manager's rules without windows: the prompt and help context
// stacks, menu prompts, the context that F1 opens, the panes of the status bar and their
// layout. The status bar itself and the system's help engine are app/help_status_win.h.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zent {

// --- Numbers the manager shares with the rest of the program -------------------------------

// Flags of push_context / pop_context (the low three match CONTEXT_STATUS, CONTEXT_HELP and
// CONTEXT_HELP_OVERRIDE of core/platform/message_box.h).
enum : std::uint16_t {
  HPM_STATUS = 0x0001,            // the status prompt stack
  HPM_HELP = 0x0002,              // the help context stack
  HPM_OVERRIDE = 0x0004,          // (with HPM_HELP) a message box shows: F1 takes the top entry
  HPM_REPLACE = 0x0008,           // replace the top entry instead of pushing
  HPM_NO_SHOW = 0x0010,           // (with HPM_STATUS) leave the bar's text as it is
  HPM_DIALOG = 0x0020,            // (with HPM_HELP) the help context of a dialog
  HPM_SHOW_OVER_WINDOW = 0x0040,  // (with HPM_STATUS) show even while a tool window's prompt is up
};

// Prompts and help contexts.
enum : std::uint16_t {
  PROMPT_DIALOG_HELP = 10101,         // "Press F1 for dialog window help"
  PROMPT_READY = 10102,               // "Ready"
  PROMPT_MESSAGE_HELP = 10104,        // "Press F1 for message window help"
  PROMPT_INSERTION_POINT = 10106,     // "Set valid insertion point with ..."
  PROMPT_SELECT_VISIBLE_AREA = 10118, // the Overview while its frame is dragged
  PROMPT_OVERVIEW = 10119,
  PROMPT_STRUCTURE_LIST = 10121,
  PROMPT_RESULT_WINDOW = 10126,
  PROMPT_REFER_TO_MANUAL = 10127,
  PROMPT_PAGE_PREVIEW = 10130,
  PROMPT_DIAGRAM_WINDOW = 10138,      // diagram windows: only their menu prompts are handled
  PROMPT_TOOLBOX = 10139,
  PROMPT_ADDIN_POPUP = 9500,          // the Add-In popup; the add-in's own text while attached
  PROMPT_ADDIN_NONE = 9599,           // the Add-In popup's items while no add-in is attached
};
constexpr std::uint32_t HELP_CONTEXT_INDEX = 12000;       // bottom of the help stack
constexpr std::uint32_t HELP_CONTEXT_MENU_IN_DIALOG = 10600;  // F1 in a menu while a dialog shows
constexpr std::uint32_t HELP_CONTEXT_MENU_IN_MESSAGE = 10601; // ... while a message box shows
constexpr std::uint16_t ADDIN_COMMAND_FIRST = 9501;
constexpr std::uint16_t ADDIN_COMMAND_LAST = 9598;

// Labels of the panes.
enum : std::uint16_t {
  PANE_NUM = 10300,
  PANE_CAPS = 10301,
  PANE_SCRL = 10302,
  PANE_PAGES = 10303,          // "W x H %u x %u"
  PANE_PAGES_UNKNOWN = 10304,  // "W x H ? x ?"
  PANE_OVR = 10305,
};

// --- The help state ----------------------------------------------------------------------

constexpr int kContextSlots = 33;             // entries 0 (the bottom) to 32
constexpr std::uint8_t kMaxStoredDepth = 32;  // deeper pushes are counted, not stored

struct StatusTextCopy;  // a copy of the bar's text (save_status_text)

struct HelpState {
  std::uint16_t status_stack[kContextSlots];
  // Index of the top entry. Counts on above 32 (those entries are neither stored nor
  // shown) and stops at 255 instead of wrapping to 0.
  std::uint8_t status_depth;
  std::uint32_t help_stack[kContextSlots];
  std::uint8_t help_depth;  // as status_depth
  std::uint8_t help_override;
  std::uint32_t dialog_help_context;  // of the dialog open now, 0 when none
  std::uint32_t dialog_context_stack[kContextSlots];
  std::uint8_t dialog_context_depth;  // stops at 32: the last slot is then overwritten
  std::uint16_t window_prompt;        // prompt of the active tool window, 0 when none
  std::uint16_t mode_prompt_active;   // an interactive mode shows its own prompt
  std::uint16_t last_menu_item;       // while a menu is open: id last reported; else 0
  std::uint8_t help_from_filter;      // F1 came through the message filter hook
  StatusTextCopy* saved_menu_text;    // the bar's text from before the menu opened
  std::uint8_t menu_text_saved;       // a menu prompt was shown since the menu opened
};

// The program's one help state.
extern HelpState help_state;

// The top status prompt, 0 when the depth is beyond the stored entries.
std::uint16_t top_status_prompt();
// The top help context, 0 when the depth is beyond the stored entries.
std::uint32_t top_help_context();

// --- The bar as the rules see it ---------------------------------------------------------

// What the rules need of the status bar window. The Windows side installs the real bar
// (app/help_status_win.h); tests install a recording one. Without one nothing is shown.
struct StatusBarSink {
  virtual ~StatusBarSink() = default;
  // Whether the bar window exists (created and not destroyed).
  virtual bool exists() = 0;
  // The bar's text now (at most 255 characters are compared).
  virtual std::string text() = 0;
  // Sets the bar's text and paints it at once. Called only when the text changes.
  virtual void set_text(const char* text) = 0;
  // Makes the bar visible (reset_contexts with flag 1).
  virtual void show_bar() = 0;
};
void set_status_bar_sink(StatusBarSink* sink);  // null: no bar
StatusBarSink* status_bar_sink();

// --- What the manager needs of the rest of the program ------------------------------------

// Add-in help of one add-in command (looked up by the command's own id).
struct AddInHelp {
  bool found = false;      // the add-in is attached and has a record for the id
  std::string help_file;   // empty: the program's own help file
  std::uint32_t context = 0;  // in that file; 0 = its index
};

// Filled by the frame at start-up. Every member may be null: it is then skipped and the
// answer given in its comment is taken.
struct HelpStatusHooks {
  // `overwrite_mode` of the program state: the text editors type over (OVR pane). Asked by
  // every refresh of the key panes. Null: off.
  bool (*overwrite_mode)() = nullptr;
  // `embedded_start`: the program serves an embedded object (Save shows 2215). Null: off.
  bool (*embedded_start)() = nullptr;
  // Ends insertion mode; called for every menu selection that the frame or a window
  // reports, before its prompt is shown.
  void (*cancel_insertion_mode)() = nullptr;
  // Disables the modeless tool windows and answers their former states; restore gives each
  // its state back. Called around every modal dialog of the wrappers and by
  // EXENABLEMODELESSWINDOWS. Null: nothing is disabled.
  std::uint32_t (*disable_tool_windows)() = nullptr;
  void (*restore_tool_windows)(std::uint32_t states) = nullptr;
  // Refreshes the state of the Paste command; every 350 ms.
  void (*update_paste_command)() = nullptr;
  // Whether a diagram window is maximized (its system menu then stands first in the menu
  // bar). Null: none is.
  bool (*diagram_window_maximized)() = nullptr;
  // Pages across and down of the shown segment for the page-count pane; false (or null)
  // when not known, shown as "? x ?".
  bool (*count_pages)(int* across, int* down) = nullptr;
  // The program's help file (its own path with the extension .HLP). Null or empty: the
  // help engine is not called and message 20041 is shown.
  const char* (*help_file_path)() = nullptr;

  // The add-in connection. Null members: no add-in is attached.
  bool (*addin_attached)() = nullptr;
  // Text of the Add-In popup while an add-in is attached (its own or string 9500).
  std::string (*addin_popup_help_text)() = nullptr;
  // Prompt of add-in command `id`; false when the attached add-in has no record for it.
  bool (*addin_command_prompt)(std::uint16_t id, std::string* prompt) = nullptr;
  // Help of add-in command `id` (9501-9598).
  AddInHelp (*addin_command_help)(std::uint16_t id) = nullptr;
  // Whether an attached add-in drives the program (a load request served for another
  // task) while messages wait in the queue: the frame then flashes every 350 ms.
  bool (*addin_driving_with_messages_waiting)() = nullptr;
  // The attached add-in's window and its process (null / 0 when none is attached with a
  // window); the 350 ms timer detaches the add-in when that window has gone or belongs to
  // another process.
  void* (*addin_window)(std::uint32_t* process_id) = nullptr;
  // Whether the attached add-in's process has ended (the timer then detaches it as well).
  // Null: never asked.
  bool (*addin_process_ended)() = nullptr;
  // Detaches the add-in: clears the special lines, removes the add-in menu, repaints the
  // diagram windows and forgets window and process.
  void (*detach_addin)() = nullptr;
};
void set_help_status_hooks(const HelpStatusHooks& hooks);
const HelpStatusHooks& help_status_hooks();

// --- Context stacks ----------------------------------------------------------------------

// Pushes (or with HPM_REPLACE replaces) `id` on the stacks named by `flags`, and shows the
// resulting prompt unless HPM_NO_SHOW. The libraries reach it as EXHPMSETCONTEXT.
void push_context(std::uint32_t id, std::uint16_t flags);
// Pops the stacks named by `flags`; HPM_DIALOG also gives the outer dialog's help context
// back. The libraries reach it as EXHPMRESTORECONTEXT.
void pop_context(std::uint16_t flags);
// The prompt of an interactive mode (insertion point); 0 removes it.
void set_mode_prompt(std::uint16_t id);
// Empties the help side (flag 2) and the status side (flag 1; shows "Ready" and the bar
// unless 0x10). Start-up calls it with 0x13.
void reset_contexts(std::uint16_t flags);
// Shows what the bar shows when nothing else speaks: the window prompt when one is set and
// no mode prompt is active (or `over_window`), else the top status entry.
void show_current_prompt(bool over_window = false);

// --- Status texts --------------------------------------------------------------------------

constexpr std::size_t kStatusFormatSize = 129;  // a status string with its end
constexpr std::size_t kStatusTextSize = 256;    // a formatted status text with its end

// Formats text `id` (cut at 128 characters) with the printf-style `arguments` into `out`;
// the result is cut to size - 1 characters and always terminated. Returns its length.
int format_status_text(char* out, std::size_t size, unsigned id, va_list arguments);
// Formats text `id` with the arguments and shows it when it differs from the bar's text.
void show_status_text(unsigned id, ...);
// Shows `text` as it stands when it differs from the bar's text.
void show_status_string(const char* text);
// Shows text `id` as it stands (a prompt from the stacks is never formatted, so a '%' in
// it reads no arguments).
void show_status_prompt(unsigned id);

// A copy of the bar's text (null when there is no bar); restore puts it back and frees it
// (null does nothing).
StatusTextCopy* save_status_text();
void restore_status_text(StatusTextCopy* copy);

// --- Menu prompts ------------------------------------------------------------------------

constexpr std::uint16_t kMenuClosedFlags = 0xFFFF;
constexpr std::uint16_t MENU_FLAG_POPUP = 0x0010;    // MF_POPUP
constexpr std::uint16_t MENU_FLAG_SYSMENU = 0x2000;  // MF_SYSMENU
constexpr std::uint16_t kFirstSystemCommand = 0xF000;

// One WM_MENUSELECT as the window reported it.
struct MenuSelect {
  std::uint16_t item;    // command id, or popup position
  std::uint16_t flags;   // MF_ flags; 0xFFFF with no menu: the menu closed
  bool has_menu;         // lParam was not null
  std::uint16_t popup_prompt;  // for a popup: its prompt (popup_prompt_id), else unused
};
// System-command prompts: (id & 0xFFF0) + offset. The frame passes 0 for its own system
// menu and 1 for the maximized diagram window's menu in the menu bar; a tool window passes
// its own offset for both.
struct SystemPromptOffsets {
  std::uint16_t system_menu;
  std::uint16_t menu_bar;
};
constexpr SystemPromptOffsets kFrameSystemOffsets = {0, 1};

// The prompt id of an item (not a popup): ranges share one prompt, system commands get
// the offset, 2210 becomes 2215 while serving an embedded object.
std::uint16_t menu_item_prompt_id(std::uint16_t item, std::uint16_t flags,
                                  SystemPromptOffsets offsets, bool embedded_start);
// The text shown for prompt id `id`: 9500 the add-in's popup text, 9501-9598 the add-in
// command's prompt (9599 while none is attached), 0 empty, any other id its string.
std::string menu_prompt_text(std::uint16_t id);
// WM_MENUSELECT: ends insertion mode; a closed menu restores the text from before it
// opened; else shows the prompt and remembers it as the last menu item.
void handle_menu_select(const MenuSelect& select, SystemPromptOffsets offsets);
// The menu loop ended (WM_EXITMENULOOP), or a command came: put back the text from before
// the menu and forget the menu item, so that no menu counts as open any longer.
void end_menu_prompts();
// Whether a menu item is reported open (the help manager's part of is_menu_active).
bool menu_prompt_active();

// A menu tree as the popup walk sees it.
using MenuRef = const void*;
struct MenuTreeView {
  virtual ~MenuTreeView() = default;
  virtual int item_count(MenuRef menu) const = 0;
  // The popup at `position`, null when that item is no popup.
  virtual MenuRef popup_at(MenuRef menu, int position) const = 0;
};
// Index of `popup` in the popup prompt table: 0 for the frame's system menu; else its
// place in the pre-order walk of the bar (three levels deep) + 1, and one more when no
// diagram window is maximized; 0 when not found.
int popup_table_index(const MenuTreeView& tree, MenuRef bar, MenuRef popup,
                      bool is_frame_system_menu, bool diagram_maximized);
// The prompt of table index `index`, 0 beyond the table.
std::uint16_t popup_prompt_id(const std::vector<std::uint16_t>& table, int index);
// RCDATA 10050: a count byte, then that many 16-bit little-endian prompt ids. False for a
// block too short for its count.
bool parse_prompt_table(const unsigned char* bytes, std::size_t size,
                        std::vector<std::uint16_t>* table);

// --- F1 -----------------------------------------------------------------------------------

// What a key-down means to the frame: not the manager's, swallowed (Shift+F1), or help.
enum class F1Action { pass, swallow, help };
F1Action frame_key_action(unsigned virtual_key, bool ctrl_down, bool shift_down,
                          bool alt_context_bit);
// The context F1 opens in the frame: the menu item while a menu is open, else the tool
// window's prompt (when no mode prompt hides it, or it is 10118), else the top help entry.
std::uint32_t frame_help_context();
// F1 in a dialog (through the filter hook): the tool window's prompt, else the top help
// entry while a message box shows, else the dialog's context; 0 means a beep.
std::uint32_t dialog_help_context_for_f1();
// F1 in a menu (through the filter hook): 10601 while a message box shows, 10600 while a
// dialog shows (both only without a window prompt), else the menu item.
std::uint32_t menu_help_context_for_f1();

// The help engine's commands used here (HELP_ values of the system).
enum : unsigned { HELP_CMD_CONTEXT = 1, HELP_CMD_QUIT = 2, HELP_CMD_INDEX = 3 };
// One call of the help engine as show_help makes it.
struct HelpCall {
  std::string file;
  unsigned command = 0;
  std::uint32_t context = 0;
  bool end_mouse_mode = false;  // send the frame command 8600 first
};
// Plans show_help(command, context): the file, the command and context (add-in commands
// take their own help file, looked up by the command's own id), whether the mouse mode
// ends first. Clears help_from_filter.
HelpCall plan_help_call(unsigned command, std::uint32_t context, bool mouse_button_down);

// --- Modal dialogs ------------------------------------------------------------------------

// Around a modal dialog: keeps the dialog help context, clears the window prompt, makes
// `help_id` the dialog's context and pushes 10101; the end pops it and puts the kept
// context back. The tool windows are disabled and restored through the hooks.
struct ModalContext {
  std::uint32_t kept_dialog_context;
  std::uint32_t tool_window_states;
};
ModalContext begin_modal_context(std::uint32_t help_id);
void end_modal_context(const ModalContext& context);
// EXENABLEMODELESSWINDOWS: 0 disables the tool windows into *states and clears the window
// prompt; 1 restores them from *states.
int enable_modeless_windows(int restore, std::uint32_t* states);

// --- Panes ---------------------------------------------------------------------------------

constexpr int kMaxPanes = 5;

struct PaneRect {
  std::int16_t left, top, right, bottom;
};
struct StatusPane {
  std::uint16_t label_id;
  std::uint8_t on;      // the key is toggled: the label is drawn
  PaneRect rect;        // in bar coordinates
  std::uint8_t shown;   // 0 while the prompt text covers the pane
};
struct StatusPanes {
  StatusPane panes[kMaxPanes];
  int count;           // 4 or 5
  int gap;             // the font's average character width
  int bar_height;
  int prompt_left;     // 3
  int prompt_right;    // up to the first shown pane
};
extern StatusPanes status_panes;

constexpr std::uint16_t kPanesWithPages[5] = {PANE_PAGES, PANE_NUM, PANE_CAPS, PANE_SCRL, PANE_OVR};
constexpr std::uint16_t kPanesWithoutPages[4] = {PANE_NUM, PANE_CAPS, PANE_SCRL, PANE_OVR};

// Lays `count` panes out left to right from x = gap, one gap apart, each as wide as
// its label's extent (`label_widths`) + 4, from y 4 to bar height - 4.
void layout_panes(StatusPanes& panes, int count, const std::uint16_t* ids,
                  const int* label_widths);
// The frame's new client width: panes from the right edge leftwards, one gap apart, the
// prompt area from 3 to the first pane - gap (at least 3), all panes shown.
void align_panes_right(StatusPanes& panes, int client_width);
// A new text ending at x `text_end`: the panes it reaches are hidden from the left, the
// prompt area grows over them (and by one gap more when the last is hidden). Answers
// whether any pane's shown flag changed.
bool cover_panes(StatusPanes& panes, int text_end);

// Key toggle states for the key panes.
struct KeyStates {
  bool num, caps, scroll, overwrite;
};
// Sets the panes' on-states from the keys, walking from the right and stopping at the
// first hidden pane; `changed` gets the indices whose state changed.
void apply_key_states(StatusPanes& panes, const KeyStates& keys, std::vector<int>* changed);
// Text of the page-count pane: "W x H %u x %u", or "W x H ? x ?" when a count is unknown
// (negative).
std::string page_count_text(int across, int down);

// Clears the help state, the panes and the saved texts (tests and shut-down).
void clear_help_state();

}  // namespace zent
