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

class PlatformHost final : public FramelessMessageBoxHost {
 public:
  int show_box(const char* text, const char* caption, std::uint16_t style) override {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    return default_button(style);
  }
};

}  // namespace

MessageBoxHost* platform_message_box_host() {
  static PlatformHost host;
  return &host;
}

}  // namespace zent
