// `message_box`, the single way in which the main program shows a message, with its queue for
// times when nobody can answer, the emergency memory reserve, and the busy cursor.
//
// The portable side formats the message, applies the style rules, queues, and frees the
// emergency reserve around a box when memory ran out. Everything that touches windows goes
// through a `MessageBoxHost`: by default the platform's own (Windows: MessageBoxA and the
// system cursors; native: the message on stderr), which knows nothing of a frame window;
// the application installs its own host once the frame, the help manager and the tool
// windows exist.
#pragma once

#include <cstdint>

namespace zent {

using WindowRef = void*;  // a window handle, opaque to portable code
using CursorRef = void*;  // a cursor handle, opaque to portable code

// Box styles and buttons, with the values of the system's MB_ and ID constants.
enum : std::uint16_t {
  BOX_OK = 0x0000,
  BOX_OK_CANCEL = 0x0001,
  BOX_ABORT_RETRY_IGNORE = 0x0002,
  BOX_YES_NO_CANCEL = 0x0003,
  BOX_YES_NO = 0x0004,
  BOX_RETRY_CANCEL = 0x0005,
  BOX_BUTTON_MASK = 0x0007,  // a style with none of these bits has only an OK button
  BOX_ICON_HAND = 0x0010,
  BOX_ICON_QUESTION = 0x0020,
  BOX_ICON_EXCLAMATION = 0x0030,
  BOX_ICON_ASTERISK = 0x0040,
  BOX_DEFAULT_BUTTON_2 = 0x0100,
  BOX_DEFAULT_BUTTON_3 = 0x0200,
  BOX_SYSTEM_MODAL = 0x1000,
  BOX_TASK_MODAL = 0x2000,
};
enum : int {
  BUTTON_OK = 1,
  BUTTON_CANCEL = 2,
  BUTTON_ABORT = 3,
  BUTTON_RETRY = 4,
  BUTTON_IGNORE = 5,
  BUTTON_YES = 6,
  BUTTON_NO = 7,
};

// Help-manager flags passed to push_context / pop_context (the help and status-line manager
// defines their meaning): 1 status stack, 2 help stack, 4 (with 2) help override.
enum : std::uint16_t {
  CONTEXT_STATUS = 0x0001,
  CONTEXT_HELP = 0x0002,
  CONTEXT_HELP_OVERRIDE = 0x0004,
};

// What `message_box` needs from the windowing side. For one box it calls, in this order:
// frame_exists, load_request_served (a queued message ends here), set_arrow_cursor, then
// with a frame push_context, frame_visible / focus_window, frame_enabled, enable_frame(false);
// disable_tool_windows, show_box, restore_tool_windows; with a frame enable_frame,
// pop_context, set_focus_window; last set_current_cursor. A host never calls `message_box`
// from a member.
struct MessageBoxHost {
  virtual ~MessageBoxHost() = default;

  // Whether the frame window has been created (and not yet destroyed). Asked first for every
  // box: without a frame the box is neither task- nor system-modal, has no owner, and the
  // frame members below are not called.
  virtual bool frame_exists() = 0;
  // Whether the frame window is visible; only then is the focus window remembered.
  virtual bool frame_visible() = 0;
  // Whether the frame window is enabled now (asked before it is disabled for the box).
  virtual bool frame_enabled() = 0;
  // Enables or disables the frame window: false before the box, the remembered state after.
  virtual void enable_frame(bool enable) = 0;
  // The window that has the keyboard focus (null when none); asked before the box while the
  // frame is visible, and given back with set_focus_window after it.
  virtual WindowRef focus_window() = 0;
  virtual void set_focus_window(WindowRef window) = 0;

  // The help and status-line manager's context stacks: before the box, push(10127, 7) for a
  // system-modal box, else push(help id, 6) and push(10104, 1); after it the matching pops
  // (7, or 6 and then 1). Called only while the frame exists.
  virtual void push_context(std::uint32_t id, std::uint16_t flags) = 0;
  virtual void pop_context(std::uint16_t flags) = 0;

  // Disables the modeless tool windows (Overview, Structure list, Page preview, Result
  // window, toolbox) and answers what restore_tool_windows needs to give each its former
  // state back. Called around every box that is shown, with or without a frame.
  virtual std::uint32_t disable_tool_windows() = 0;
  virtual void restore_tool_windows(std::uint32_t states) = 0;

  // Shows the box modally and answers the button chosen (BUTTON_OK ...), or 0 when the box
  // could not be shown. The owner is the frame's last active popup when the frame exists,
  // else none; `style` is final (BOX_ values).
  virtual int show_box(const char* text, const char* caption, std::uint16_t style) = 0;

  // Shows the arrow cursor (before a box).
  virtual void set_arrow_cursor() = 0;
  // Shows the cursor that diagram windows show now (after a box); the arrow while there are
  // none.
  virtual void set_current_cursor() = 0;
  // For busy_cursor: whether the progress dialog of a print job is open, the cursor shown now,
  // and the system's hourglass.
  virtual bool print_progress_open() = 0;
  virtual CursorRef shown_cursor() = 0;
  virtual CursorRef hourglass_cursor() = 0;

  // A run that nobody attends answers its boxes itself: the button message `id` gets (its
  // formatted text, the caption and the final style given), once the host has kept the
  // message where such runs keep them; 0 when a person may answer, and the box is queued or
  // shown as usual. Asked first for every box, before the queue. Default: 0.
  virtual int answer_unattended(std::uint16_t id, const char* text, const char* caption,
                                std::uint16_t style) {
    (void)id, (void)text, (void)caption, (void)style;
    return 0;
  }

  // Whether the program is serving a load request that an add-in sent from another task
  // (the add-in connection's driven flag); asked for every box once start-up is over: while
  // it is set boxes are queued.
  virtual bool load_request_served() = 0;
};

// A host that knows no frame, help manager, tool windows, cursors or add-in: every member
// but show_box does nothing or answers "no". Hosts that need less than the whole program
// (the native build's, tests) derive from it and say only what they add.
struct FramelessMessageBoxHost : MessageBoxHost {
  bool frame_exists() override { return false; }
  bool frame_visible() override { return false; }
  bool frame_enabled() override { return false; }
  void enable_frame(bool) override {}
  WindowRef focus_window() override { return nullptr; }
  void set_focus_window(WindowRef) override {}
  void push_context(std::uint32_t, std::uint16_t) override {}
  void pop_context(std::uint16_t) override {}
  std::uint32_t disable_tool_windows() override { return 0; }
  void restore_tool_windows(std::uint32_t) override {}
  void set_arrow_cursor() override {}
  void set_current_cursor() override {}
  bool print_progress_open() override { return false; }
  CursorRef shown_cursor() override { return nullptr; }
  CursorRef hourglass_cursor() override { return nullptr; }
  bool load_request_served() override { return false; }
};

// The platform's host: Windows shows a real box with the system cursors, natively the
// message goes to stderr and the default button is the answer. It knows no frame window,
// help manager, tool windows or add-in.
MessageBoxHost* platform_message_box_host();

// The host that message_box uses; null puts the platform's host back.
void set_message_box_host(MessageBoxHost* host);
MessageBoxHost* message_box_host();

// --- The queue -------------------------------------------------------------------------------

constexpr int kMessageQueueSize = 10;
constexpr int kMessageTextSize = 512;  // a formatted message has at most 511 characters

struct QueuedMessage {
  char* text;           // the formatted message, a pool string owned by the entry (null when
                        // it could not be allocated)
  std::uint16_t style;  // after the style rules of message_box
  std::uint16_t help_id;
};

struct MessageQueue {
  QueuedMessage entries[kMessageQueueSize];
  std::uint16_t count;  // 0 to 10; messages beyond the tenth are dropped
};

extern MessageQueue message_queue;

// Set from the start until the start-up code shows the queue; while it is set message_box
// queues.
extern std::uint16_t startup_queue_active;

// Clears *flag (startup_queue_active, or the add-in connection's driven flag), then shows
// each queued message that has only an OK button as message 20199 "%s" with its stored style
// and help id, skipping entries without a text, frees every queued text and empties the
// queue. Questions are dropped unshown (their callers already got BUTTON_OK). A message
// queued again while the queue is shown (another flag still set) stays for the next time.
void show_queued_messages(std::uint16_t* flag);

// Frees every queued text and empties the queue without showing anything (exit).
void discard_queued_messages();

// --- The box -----------------------------------------------------------------------------------

// Shows message `id` formatted with the printf-style arguments (cut at 511 characters) and
// answers the button chosen. Style 0 means exclamation and task-modal; a style without
// BOX_SYSTEM_MODAL becomes task-modal; without a frame window neither. Help id 0 means the
// message id. While start-up runs or an add-in's load request is served the message is
// queued (at most ten) and the answer is BUTTON_OK at once. When memory ran out the
// emergency reserve is freed around the box and taken again afterwards.
int message_box(std::uint16_t id, std::uint16_t style, unsigned help_id, ...);

// The cursor to show while working: the one shown now while the print progress dialog is
// open (so that its own cursor stays), else the hourglass.
CursorRef busy_cursor();

// Where the tree code meets an impossible kind or type (message 647 "Internal structure
// error." and a code: 101, 102, 115, 117). Reports nothing and returns; the caller takes its
// own failure path. Debug builds note it on stderr.
void internal_error(std::uint16_t id, std::uint16_t code);

// --- The emergency reserve ---------------------------------------------------------------------

constexpr std::uint32_t kEmergencyReserveSize = 5120;

// A block held only to be given back when memory is exhausted, so that a message box, the
// About box or the Save As dialog can still be created; null when there is none.
extern void* emergency_reserve;

// Takes the reserve when there is none; true when a reserve exists afterwards. It is taken
// also while the out-of-memory flag is set (the flag stays set); a failure sets the flag as
// every failed allocation does.
bool alloc_emergency_reserve();
// Gives the reserve back; true when there was one.
bool free_emergency_reserve();

}  // namespace zent
