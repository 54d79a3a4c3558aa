// The platform's message-box host on Windows: MessageBoxA and the system cursors.
#include "core/platform/message_box.h"

#include <windows.h>

namespace zent {
namespace {

// Knows no frame window: until the application installs its own host (once the frame, the
// help manager and the tool windows exist) boxes have no owner and nothing else is
// disabled, which is what start-up before the frame needs.
class PlatformHost final : public MessageBoxHost {
 public:
  bool frame_exists() override { return false; }
  bool frame_visible() override { return false; }
  bool frame_enabled() override { return false; }
  void enable_frame(bool) override {}
  WindowRef focus_window() override { return GetFocus(); }
  void set_focus_window(WindowRef window) override {
    HWND w = static_cast<HWND>(window);
    if (w && IsWindow(w)) SetFocus(w);
  }
  void push_context(std::uint32_t, std::uint16_t) override {}
  void pop_context(std::uint16_t) override {}
  std::uint32_t disable_tool_windows() override { return 0; }
  void restore_tool_windows(std::uint32_t) override {}
  int show_box(const char* text, const char* caption, std::uint16_t style) override {
    return MessageBoxA(nullptr, text, caption, style);
  }
  void set_arrow_cursor() override { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }
  // Without diagram windows the cursor they would show is the arrow.
  void set_current_cursor() override { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }
  bool print_progress_open() override { return false; }
  CursorRef shown_cursor() override { return GetCursor(); }
  CursorRef hourglass_cursor() override { return LoadCursor(nullptr, IDC_WAIT); }
  bool load_request_served() override { return false; }
};

}  // namespace

MessageBoxHost* platform_message_box_host() {
  static PlatformHost host;
  return &host;
}

}  // namespace zent
