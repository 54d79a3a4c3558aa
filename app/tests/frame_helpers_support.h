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
class CapturedBoxes : public MessageBoxHost {
 public:
  CapturedBoxes();
  ~CapturedBoxes() override;
  CapturedBoxes(const CapturedBoxes&) = delete;
  CapturedBoxes& operator=(const CapturedBoxes&) = delete;

  std::vector<ShownBox> boxes;
  std::vector<int> answers;  // the buttons of the next boxes, first the first

  bool frame_exists() override { return true; }
  bool frame_visible() override { return false; }
  bool frame_enabled() override { return true; }
  void enable_frame(bool) override {}
  WindowRef focus_window() override { return nullptr; }
  void set_focus_window(WindowRef) override {}
  void push_context(std::uint32_t, std::uint16_t) override {}
  void pop_context(std::uint16_t) override {}
  std::uint32_t disable_tool_windows() override { return 0; }
  void restore_tool_windows(std::uint32_t) override {}
  int show_box(const char* text, const char*, std::uint16_t style) override;
  void set_arrow_cursor() override {}
  void set_current_cursor() override {}
  bool print_progress_open() override { return false; }
  CursorRef shown_cursor() override { return nullptr; }
  CursorRef hourglass_cursor() override { return nullptr; }
  bool load_request_served() override { return false; }

 private:
  MessageBoxHost* previous_host_;
  std::uint16_t previous_queue_flag_;
};

}  // namespace zent
