// The pieces of a Win32 test frame that hosts diagram windows: the message pump, the frame
// and diagram-window classes, the view host's common members, and the screen font with the
// colours that painting needs. Windows tests of the editor only.
#pragma once

#include <windows.h>

#include "core/settings/font_spec.h"
#include "editor/view_host.h"
#include "editor/view_win.h"
#include "render/colors.h"
#include "render/gdi_canvas.h"

namespace zent {
namespace test {

// Dispatches what is queued, three times with a short pause, so that posted follow-ups of
// the messages handled run too.
inline void pump_messages() {
  MSG msg;
  for (int round = 0; round < 3; ++round) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(10);
  }
}

// The MDI client of a test frame, made by the frame procedure at WM_CREATE.
inline HWND create_mdi_client(HWND frame) {
  CLIENTCREATESTRUCT ccs{};
  ccs.idFirstChild = 1000;
  return CreateWindowExA(0, "MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL,
                         0, 0, 0, 0, frame, nullptr, GetModuleHandleA(nullptr), &ccs);
}

// What every test frame procedure does with what it does not take itself: at WM_CREATE it
// makes the MDI client into `mdi_client`; everything else goes to DefFrameProc.
inline LRESULT frame_default(HWND window, UINT message, WPARAM wparam, LPARAM lparam, HWND* mdi_client) {
  if (message == WM_CREATE) {
    *mdi_client = create_mdi_client(window);
    return 0;
  }
  return DefFrameProcA(window, *mdi_client, message, wparam, lparam);
}

// Registers the frame class (with `frame_proc`) and the diagram-window class, then creates
// and shows a 640 x 480 frame with the menu. The frame procedure makes the MDI client
// (create_mdi_client).
inline HWND create_test_frame(WNDPROC frame_proc, const char* frame_class, const char* child_class,
                              const char* title, HMENU menu) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = frame_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = frame_class;
  RegisterClassA(&wc);
  register_view_class(instance, child_class);
  HWND frame = CreateWindowExA(0, frame_class, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20,
                               640, 480, nullptr, menu, instance, nullptr);
  if (frame) ShowWindow(frame, SW_SHOW);
  return frame;
}

// The view host's members that every test frame fills the same way.
inline ViewHost test_view_host(HWND frame, HWND mdi_client, const char* child_class,
                               bool (*program_closing)()) {
  ViewHost host;
  host.frame_window = frame;
  host.mdi_client = mdi_client;
  host.instance = GetModuleHandleA(nullptr);
  host.child_class_name = child_class;
  host.program_closing = program_closing;
  return host;
}

// A 13-pixel Arial as the screen font and the colour scheme's objects, for as long as the
// object lives; the previous font comes back at the end.
class TestScreenFont {
 public:
  explicit TestScreenFont(HWND frame) {
    font_ = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS,
                        "Arial");
    saved_ = screen_font.font;
    screen_font.font = font_;
    create_color_objects(frame, color_scheme.colors, -1);
  }
  ~TestScreenFont() {
    delete_color_objects();
    screen_font.font = saved_;
    DeleteObject(font_);
  }
  TestScreenFont(const TestScreenFont&) = delete;
  TestScreenFont& operator=(const TestScreenFont&) = delete;

 private:
  HFONT font_ = nullptr;
  void* saved_ = nullptr;
};

}  // namespace test
}  // namespace zent
