// A message-box host for tests: records every box that message_box shows, as if the
// frame window existed, and answers with the buttons planned in `answers`, then OK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/message_box.h"

namespace zent {

struct ShownBox {
  std::string text;
  std::uint16_t style;
};

// While it lives, message_box shows its boxes at once (the start-up queue is off) and
// they land in `boxes`; the previous host and queue flag come back afterwards.
class CapturedBoxes : public FramelessMessageBoxHost {
 public:
  CapturedBoxes();
  ~CapturedBoxes() override;
  CapturedBoxes(const CapturedBoxes&) = delete;
  CapturedBoxes& operator=(const CapturedBoxes&) = delete;

  std::vector<ShownBox> boxes;
  std::vector<int> answers;  // the buttons of the next boxes, first the first

  bool frame_exists() override { return true; }
  bool frame_enabled() override { return true; }
  int show_box(const char* text, const char*, std::uint16_t style) override;

 private:
  MessageBoxHost* previous_host_;
  std::uint16_t previous_queue_flag_;
};

}  // namespace zent
