// A message-box host for tests: records what message_box asks of the windowing side and
// answers with scripted buttons, so that no real box ever appears.
#pragma once

#include "core/platform/message_box.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zent {

struct ShownBox {
  std::string text;
  std::string caption;
  std::uint16_t style;
  bool reserve_present;  // whether the emergency reserve existed while the box was shown
};

struct RecordingHost : MessageBoxHost {
  // The world as the host reports it.
  bool frame = false;
  bool visible = false;
  bool enabled = true;
  bool serving_load_request = false;
  bool printing = false;
  WindowRef focus = reinterpret_cast<WindowRef>(0x1234);
  CursorRef shown = reinterpret_cast<CursorRef>(0x10);
  CursorRef hourglass = reinterpret_cast<CursorRef>(0x20);
  int answer = BUTTON_OK;
  std::function<void()> during_box;  // runs while the box is "open"

  // What message_box did, in order ("push 10104 1", "show", "enable 0", ...).
  std::vector<std::string> calls;
  std::vector<ShownBox> boxes;

  bool frame_exists() override { return frame; }
  bool frame_visible() override { return visible; }
  bool frame_enabled() override { return enabled; }
  void enable_frame(bool enable) override;
  WindowRef focus_window() override;
  void set_focus_window(WindowRef window) override;
  void push_context(std::uint32_t id, std::uint16_t flags) override;
  void pop_context(std::uint16_t flags) override;
  std::uint32_t disable_tool_windows() override;
  void restore_tool_windows(std::uint32_t states) override;
  int show_box(const char* text, const char* caption, std::uint16_t style) override;
  void set_arrow_cursor() override;
  void set_current_cursor() override;
  bool print_progress_open() override { return printing; }
  CursorRef shown_cursor() override { return shown; }
  CursorRef hourglass_cursor() override { return hourglass; }
  bool load_request_served() override { return serving_load_request; }
};

// Installs a RecordingHost for one test with start-up over (boxes are shown, not queued)
// and an empty queue; puts the previous host, flag and an empty queue back afterwards.
class ScopedRecordingHost {
 public:
  ScopedRecordingHost();
  ~ScopedRecordingHost();
  ScopedRecordingHost(const ScopedRecordingHost&) = delete;
  ScopedRecordingHost& operator=(const ScopedRecordingHost&) = delete;

  RecordingHost host;

 private:
  MessageBoxHost* previous_host_;
  std::uint16_t previous_startup_flag_;
};

}  // namespace zent
