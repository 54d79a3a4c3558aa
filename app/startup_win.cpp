// Start-up, the message loop and shut-down of ZENT-CPP.
#include "app/startup_win.h"

#include "app/app_state.h"
#include "app/frame_win.h"
#include "core/platform/texts.h"

namespace zent {

HINSTANCE app_instance = nullptr;
HWND frame_window = nullptr;
HWND mdi_client_window = nullptr;
HACCEL accelerator_table = nullptr;

namespace {
bool cleanup_done = false;
}

int register_window_classes(HINSTANCE instance) {
  char class_name[10] = "";
  load_text(IDS_PROGRAM_NAME, class_name, sizeof class_name);
  WNDCLASSA frame_class = {};
  frame_class.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_BYTEALIGNCLIENT;
  frame_class.lpfnWndProc = LUM_WINDOW_PROC;
  frame_class.hInstance = instance;
  frame_class.hIcon = LoadIconA(instance, "zuzared");
  frame_class.lpszMenuName = app_state->menu_name;
  frame_class.lpszClassName = class_name;
  return RegisterClassA(&frame_class) != 0;
}

int init_instance(HINSTANCE instance, HINSTANCE) {
  char class_name[10] = "";
  char title[15] = "";
  load_text(IDS_PROGRAM_NAME, class_name, sizeof class_name);
  load_text(IDS_PROGRAM_TITLE, title, sizeof title);
  accelerator_table = LoadAcceleratorsA(instance, app_state->menu_name);
  frame_window = CreateWindowExA(0, class_name, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 nullptr, nullptr, instance, nullptr);
  if (!frame_window || !mdi_client_window || !accelerator_table || !GetMenu(frame_window))
    return 0;
  ShowWindow(frame_window, app_state->show_command);
  UpdateWindow(frame_window);
  return 1;
}

int init_application(HINSTANCE instance, HINSTANCE previous, LPSTR command_line,
                     int show_command) {
  if (!allocate_global_blocks()) return 0;
  app_instance = instance;
  frame_window = nullptr;
  app_state->command_line = command_line;
  app_state->show_command = static_cast<std::uint16_t>(show_command);
  load_text(IDS_MENU_NAME, app_state->menu_name, sizeof app_state->menu_name);
  load_text(IDS_CHILD_CLASS_NAME, app_state->child_class_name,
            sizeof app_state->child_class_name);
  if (!register_window_classes(instance)) return 0;
  return init_instance(instance, previous);
}

int frame_destroy_cleanup(HINSTANCE, HWND) { return 1; }

int final_cleanup(HINSTANCE) {
  if (cleanup_done) return 1;
  cleanup_done = true;
  free_global_blocks();
  return 1;
}

int run_program(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show_command) {
  if (!init_application(instance, previous, command_line, show_command)) {
    final_cleanup(instance);
    return 1;
  }
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (mdi_client_window && TranslateMDISysAccel(mdi_client_window, &msg)) continue;
    if (frame_window && TranslateAcceleratorA(frame_window, accelerator_table, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  final_cleanup(instance);
  return static_cast<int>(msg.wParam);
}

}  // namespace zent
