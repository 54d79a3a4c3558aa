// The platform's message-box host of the native build: the message goes to stderr and the
// box's default button is the answer, as if the user pressed Enter.
#include "core/platform/message_box.h"

#include <cstdio>

namespace zent {
namespace {

int default_button(std::uint16_t style) {
  static const int kButtons[6][3] = {
      {BUTTON_OK, 0, 0},
      {BUTTON_OK, BUTTON_CANCEL, 0},
      {BUTTON_ABORT, BUTTON_RETRY, BUTTON_IGNORE},
      {BUTTON_YES, BUTTON_NO, BUTTON_CANCEL},
      {BUTTON_YES, BUTTON_NO, 0},
      {BUTTON_RETRY, BUTTON_CANCEL, 0},
  };
  int set = style & BOX_BUTTON_MASK;
  if (set > 5) set = 0;
  int index = (style >> 8) & 3;
  while (index > 0 && kButtons[set][index] == 0) --index;
  return kButtons[set][index];
}

class PlatformHost final : public MessageBoxHost {
 public:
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
  int show_box(const char* text, const char* caption, std::uint16_t style) override {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return default_button(style);
  }
  void set_arrow_cursor() override {}
  void set_current_cursor() override {}
  bool print_progress_open() override { return false; }
  CursorRef shown_cursor() override { return nullptr; }
  CursorRef hourglass_cursor() override { return nullptr; }
  bool load_request_served() override { return false; }
};

}  // namespace

MessageBoxHost* platform_message_box_host() {
  static PlatformHost host;
  return &host;
}

}  // namespace zent
