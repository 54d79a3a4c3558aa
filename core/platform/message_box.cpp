// message_box: formatting, style rules, the queue for times when nobody can answer, and the
// emergency reserve around a box when memory ran out.
#include "core/platform/message_box.h"

#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/platform/texts.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace zent {

MessageQueue message_queue = {};
std::uint16_t startup_queue_active = 1;
void* emergency_reserve = nullptr;

namespace {

MessageBoxHost* g_host = nullptr;

// Status prompt, help context and help override of a system-modal box.
constexpr std::uint32_t kSystemModalContext = IDS_REFER_TO_MANUAL;
constexpr std::uint16_t kSystemModalFlags = CONTEXT_STATUS | CONTEXT_HELP | CONTEXT_HELP_OVERRIDE;
constexpr std::uint16_t kHelpFlags = CONTEXT_HELP | CONTEXT_HELP_OVERRIDE;

void queue_message(const char* message, std::uint16_t style, std::uint16_t help_id) {
  if (message_queue.count >= kMessageQueueSize) return;
  message_queue.entries[message_queue.count++] = {pool_strdup(message), style, help_id};
}

int show_message(std::uint16_t id, std::uint16_t style, std::uint16_t help_id,
                 const char* message) {
  MessageBoxHost& host = *message_box_host();
  bool frame = host.frame_exists();

  if (style == 0) style = BOX_ICON_EXCLAMATION | BOX_TASK_MODAL;
  if (!(style & BOX_SYSTEM_MODAL)) style |= BOX_TASK_MODAL;
  // Without a frame there is no task window to make modal, and a system-modal box would
  // stop the whole desktop while the program starts.
  if (!frame) style &= static_cast<std::uint16_t>(~(BOX_TASK_MODAL | BOX_SYSTEM_MODAL));
  if (help_id == 0) help_id = id;

  std::string caption = text(IDS_PROGRAM_TITLE);
  if (int answer = host.answer_unattended(id, message, caption.c_str(), style)) return answer;

  if (startup_queue_active || host.load_request_served()) {
    queue_message(message, style, help_id);
    return BUTTON_OK;
  }

  host.set_arrow_cursor();
  // The box itself needs memory; the reserve exists to make room for it.
  bool reserve_freed = out_of_memory() && free_emergency_reserve();

  bool system_modal = (style & BOX_SYSTEM_MODAL) != 0;
  bool pushed_help = false;
  WindowRef focus = nullptr;
  bool frame_was_enabled = false;
  if (frame) {
    if (system_modal) {
      host.push_context(kSystemModalContext, kSystemModalFlags);
    } else if (help_id) {
      host.push_context(help_id, kHelpFlags);
      host.push_context(IDS_MESSAGE_HELP_PROMPT, CONTEXT_STATUS);
      pushed_help = true;
    }
    if (host.frame_visible()) focus = host.focus_window();
    frame_was_enabled = host.frame_enabled();
    host.enable_frame(false);
  }

  std::uint32_t tool_states = host.disable_tool_windows();
  int button = host.show_box(message, caption.c_str(), style);
  host.restore_tool_windows(tool_states);

  if (frame) {
    host.enable_frame(frame_was_enabled);
    if (system_modal) {
      host.pop_context(kSystemModalFlags);
    } else if (pushed_help) {
      host.pop_context(kHelpFlags);
      host.pop_context(CONTEXT_STATUS);
    }
    if (focus) host.set_focus_window(focus);
  }

  if (reserve_freed) alloc_emergency_reserve();
  host.set_current_cursor();
  return button;
}

}  // namespace

MessageBoxHost* message_box_host() { return g_host ? g_host : platform_message_box_host(); }

void set_message_box_host(MessageBoxHost* host) { g_host = host; }

// The help id is taken as unsigned: the parameter before the variable arguments must be one
// that default promotion leaves as it is.
int message_box(std::uint16_t id, std::uint16_t style, unsigned help_id, ...) {
  char format[kMessageTextSize];
  load_text(id, format, sizeof format);

  // A bounded formatter: whatever the arguments, the message is cut at 511 characters.
  char message[kMessageTextSize];
  va_list args;
  va_start(args, help_id);
  int n = std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (n < 0) message[0] = '\0';
  message[sizeof message - 1] = '\0';

  return show_message(id, style, static_cast<std::uint16_t>(help_id), message);
}

void show_queued_messages(std::uint16_t* flag) {
  if (flag) *flag = 0;
  // Taken out first: a message shown now may be queued again (by the other flag) and must
  // then wait for the next time instead of being freed here.
  MessageQueue taken = message_queue;
  message_queue = {};
  for (int i = 0; i < taken.count; ++i) {
    QueuedMessage& entry = taken.entries[i];
    if (entry.text && (entry.style & BOX_BUTTON_MASK) == 0)
      message_box(IDS_QUEUED_MESSAGE, entry.style, entry.help_id, entry.text);
    free_block(entry.text);
  }
}

void discard_queued_messages() {
  for (int i = 0; i < message_queue.count; ++i) free_block(message_queue.entries[i].text);
  message_queue = {};
}

CursorRef busy_cursor() {
  MessageBoxHost& host = *message_box_host();
  return host.print_progress_open() ? host.shown_cursor() : host.hourglass_cursor();
}

void internal_error(std::uint16_t id, std::uint16_t code) {
#ifndef NDEBUG
  std::fprintf(stderr, "%s (%u)\n", text(id).c_str(), static_cast<unsigned>(code));
#else
  (void)id;
  (void)code;
#endif
}

bool alloc_emergency_reserve() {
  if (emergency_reserve) return true;
  bool flag_was_set = out_of_memory();
  if (flag_was_set) clear_out_of_memory();
  emergency_reserve = alloc_global_block(kEmergencyReserveSize);
  if (flag_was_set) set_out_of_memory();
  return emergency_reserve != nullptr;
}

bool free_emergency_reserve() {
  if (!emergency_reserve) return false;
  free_global_block(emergency_reserve);
  emergency_reserve = nullptr;
  return true;
}

}  // namespace zent
