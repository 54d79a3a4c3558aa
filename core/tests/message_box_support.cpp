// A message-box host for tests that records every request and shows nothing.
#include "core/tests/message_box_support.h"

namespace zent {

// Turns the calls a message box makes on its host into short texts in `calls`, in the order they
// come, so that a test can compare a whole sequence at once. The scope class swaps such a host in
// after emptying the queue and ending start-up, and undoes that in its destructor.
void RecordingHost::enable_frame(bool enable) {
  calls.push_back(std::string("enable ") + (enable ? "1" : "0"));
  enabled = enable;
}

WindowRef RecordingHost::focus_window() {
  calls.push_back("get focus");
  return focus;
}

void RecordingHost::set_focus_window(WindowRef window) {
  calls.push_back(window == focus ? "set focus" : "set other focus");
}

void RecordingHost::push_context(std::uint32_t id, std::uint16_t flags) {
  calls.push_back("push " + std::to_string(id) + " " + std::to_string(flags));
}

void RecordingHost::pop_context(std::uint16_t flags) {
  calls.push_back("pop " + std::to_string(flags));
}

std::uint32_t RecordingHost::disable_tool_windows() {
  calls.push_back("tools off");
  // Recorded by restore_tool_windows in decimal, 0x15 reads as "tools back 21", which shows that
  // the value was handed through.
  return 0x15;
}

void RecordingHost::restore_tool_windows(std::uint32_t states) {
  calls.push_back("tools back " + std::to_string(states));
}

int RecordingHost::show_box(const char* text, const char* caption, std::uint16_t style) {
  calls.push_back("show");
  // Null texts become empty strings, and the reserve is sampled before during_box can change it.
  boxes.push_back({text ? text : "", caption ? caption : "", style, emergency_reserve != nullptr});
  if (during_box) during_box();
  return answer;
}

void RecordingHost::set_arrow_cursor() { calls.push_back("arrow"); }

void RecordingHost::set_current_cursor() { calls.push_back("current cursor"); }

ScopedRecordingHost::ScopedRecordingHost()
    : previous_host_(message_box_host()), previous_startup_flag_(startup_queue_active) {
  discard_queued_messages();
  startup_queue_active = 0;
  set_message_box_host(&host);
}

ScopedRecordingHost::~ScopedRecordingHost() {
  discard_queued_messages();
  startup_queue_active = previous_startup_flag_;
  set_message_box_host(previous_host_ == platform_message_box_host() ? nullptr : previous_host_);
}

}  // namespace zent
