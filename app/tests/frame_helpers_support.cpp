// A message-box host for tests that records the boxes shown.
#include "app/tests/frame_helpers_support.h"

namespace zent {

// The initialisers save the old host and flag before the body overwrites them.
CapturedBoxes::CapturedBoxes()
    : previous_host_(message_box_host()), previous_queue_flag_(startup_queue_active) {
  startup_queue_active = 0;
  set_message_box_host(this);
}

CapturedBoxes::~CapturedBoxes() {
  set_message_box_host(previous_host_);
  startup_queue_active = previous_queue_flag_;
}

int CapturedBoxes::show_box(const char* text, const char*, std::uint16_t style) {
  // A null text is recorded as an empty string, because building a std::string from null is
  // undefined.
  boxes.push_back({text ? text : "", style});
  if (answers.empty()) return BUTTON_OK;
  int answer = answers.front();
  answers.erase(answers.begin());
  return answer;
}

}  // namespace zent
