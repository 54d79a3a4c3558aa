// The frame window procedure: one named function per message, commands to the dispatcher.
#include "app/frame_win.h"

#include <shellapi.h>

#include "app/resources/frame_ids.h"
#include "app/startup_win.h"

namespace zent {

namespace {

LRESULT frame_create(HWND frame) {
  CLIENTCREATESTRUCT client = {};
  client.hWindowMenu = GetSubMenu(GetMenu(frame), WINDOW_MENU_POSITION);
  client.idFirstChild = FIRST_MDI_CHILD_ID;
  mdi_client_window = CreateWindowExA(0, "MDICLIENT", nullptr,
                                      WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL,
                                      0, 0, 0, 0, frame, nullptr, app_instance, &client);
  if (!mdi_client_window) return -1;
  ShowWindow(mdi_client_window, SW_SHOW);
  DragAcceptFiles(frame, TRUE);
  return 0;
}

LRESULT frame_destroy(HWND frame) {
  DragAcceptFiles(frame, FALSE);
  frame_destroy_cleanup(app_instance, frame);
  frame_window = nullptr;
  PostQuitMessage(0);
  return 0;
}

}  // namespace

void dispatch_command(HWND frame, unsigned id, unsigned code, LPARAM control) {
  if (id == CMD_EXIT) {
    SendMessageA(frame, WM_CLOSE, 0, 0);
    return;
  }
  DefFrameProcA(frame, mdi_client_window, WM_COMMAND, id, 0);
}

}  // namespace zent

extern "C" LRESULT CALLBACK LUM_WINDOW_PROC(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
  using namespace zent;
  switch (message) {
    case WM_CREATE:
      return frame_create(window);
    case WM_DESTROY:
      return frame_destroy(window);
    case WM_SIZE:
      if (mdi_client_window)
        MoveWindow(mdi_client_window, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
      return 0;
    case WM_COMMAND:
      dispatch_command(window, LOWORD(wparam), HIWORD(wparam), lparam);
      return 0;
    default:
      return DefFrameProcA(window, mdi_client_window, message, wparam, lparam);
  }
}
