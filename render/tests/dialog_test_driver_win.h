// Working a modal dialog from a test as a user would: the test thread opens the dialog,
// a helper thread finds it, sets its controls, presses its buttons and checks its layout;
// screenshots of dialogs go into the build folder. Header only, for the Windows tests of
// render and app.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "render/tests/screen_capture_win.h"

namespace zent {
namespace dialog_test {

// The thread that shows the dialogs (the test's own).
inline DWORD& dialog_thread() {
  static DWORD id = 0;
  return id;
}

// The window with the keyboard focus in the dialog thread.
inline HWND focus_window() {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(dialog_thread(), &info);
  return info.hwndFocus;
}

inline bool wait_for(const std::function<bool()>& done, DWORD timeout_ms) {
  DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start > timeout_ms) return false;
    Sleep(20);
  }
}

struct FoundDialog {
  std::string title;
  HWND window;
};

inline BOOL CALLBACK find_dialog_proc(HWND window, LPARAM data) {
  FoundDialog* f = reinterpret_cast<FoundDialog*>(data);
  char cls[32] = "", title[256] = "";
  GetClassNameA(window, cls, sizeof cls);
  GetWindowTextA(window, title, sizeof title);
  if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(window) && f->title == title) {
    f->window = window;
    return FALSE;
  }
  return TRUE;
}

// The visible dialog of the dialog thread with this title; null after the time-out.
inline HWND wait_dialog(const char* title, DWORD timeout_ms = 10000) {
  FoundDialog f{title, nullptr};
  wait_for(
      [&] {
        EnumThreadWindows(dialog_thread(), find_dialog_proc, reinterpret_cast<LPARAM>(&f));
        return f.window != nullptr;
      },
      timeout_ms);
  return f.window;
}

inline BOOL CALLBACK cancel_dialog_proc(HWND window, LPARAM) {
  char cls[32] = "";
  GetClassNameA(window, cls, sizeof cls);
  if (std::strcmp(cls, "#32770") == 0) PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

// Runs `open` (which shows a modal dialog) on this thread while `drive` works the dialog
// titled `title` from a helper thread. Whatever `drive` leaves open is closed by
// `close_leftovers` (called for each window of the dialog thread; by default a dialog is
// cancelled), so that a failing test never hangs.
template <typename Open>
auto with_dialog(const char* title, const std::function<void(HWND)>& drive, Open open,
                 WNDENUMPROC close_leftovers = cancel_dialog_proc) {
  dialog_thread() = GetCurrentThreadId();
  std::atomic<bool> done{false};
  std::thread helper([&] {
    HWND dialog = wait_dialog(title);
    EXPECT_NE(dialog, nullptr) << "no dialog \"" << title << "\"";
    if (dialog) {
      // The dialog in front, as the user meets it: while another program's window is in
      // front (tests run side by side) its thread may have no focus at all.
      SetForegroundWindow(dialog);
      wait_for([] { return focus_window() != nullptr; }, 2000);
      drive(dialog);
    }
    while (!done) {
      EnumThreadWindows(dialog_thread(), close_leftovers, 0);
      Sleep(200);
    }
  });
  auto result = open();
  done = true;
  helper.join();
  return result;
}

// A click on a button or check box (BN_CLICKED reaches the dialog).
inline void click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
// What a click on a push button tells its dialog, handled before this returns.
inline void press(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
inline bool is_checked(HWND dialog, int id) {
  return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
inline bool is_enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
inline std::string field(HWND dialog, int id) {
  char buf[600] = "";
  SendMessageA(GetDlgItem(dialog, id), WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
  return buf;
}
inline void set_field(HWND dialog, int id, const std::string& text) {
  SendMessageA(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}
// Still shown after Ok: the dialog refused what it was given.
inline bool still_open(HWND dialog) { return IsWindow(dialog) && IsWindowVisible(dialog); }

// A control's rectangle in its dialog's client coordinates.
inline RECT rect_in(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Visible controls of the dialog that overlap each other or stick out of its client area
// (group boxes hold others and are left out of the overlap check); "" when tidy.
inline std::string layout_faults(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  std::vector<std::pair<int, RECT>> shown;
  std::string faults;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c)) continue;
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    int id = GetDlgCtrlID(c);
    if (r.left < client.left || r.top < client.top || r.right > client.right || r.bottom > client.bottom)
      faults += " " + std::to_string(id) + " outside;";
    char cls[32] = "";
    GetClassNameA(c, cls, sizeof cls);
    LONG style = GetWindowLongA(c, GWL_STYLE);
    if (_stricmp(cls, "Button") == 0 && (style & 0x0F) == BS_GROUPBOX) continue;
    for (const auto& o : shown) {
      RECT both;
      if (IntersectRect(&both, &r, &o.second))
        faults += " " + std::to_string(id) + " overlaps " + std::to_string(o.first) + ";";
    }
    shown.push_back({id, r});
  }
  return faults;
}

// The folder of the running test executable with its trailing backslash.
inline std::string executable_folder() {
  char path[MAX_PATH] = "";
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string s(path, n);
  size_t slash = s.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

// Saves what the screen shows of `window` as a 24-bit BMP file in the build folder's
// "screenshots" folder (made when missing). True when written.
inline bool save_dialog_screenshot(HWND window, const char* name) {
  ScreenPicture picture;
  if (!capture_window(window, &picture)) return false;
  std::string folder = executable_folder() + "screenshots\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = picture.width;
  header.biHeight = picture.height;  // bottom-up rows, as a BMP file holds them
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  const DWORD size = static_cast<DWORD>(picture.stride) * static_cast<DWORD>(picture.height);
  header.biSizeImage = size;
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + size;
  FILE* out = std::fopen((folder + name).c_str(), "wb");
  bool ok = out && std::fwrite(&file, sizeof file, 1, out) == 1 &&
            std::fwrite(&header, sizeof header, 1, out) == 1;
  for (int y = picture.height - 1; ok && y >= 0; --y)
    ok = std::fwrite(&picture.bgr[static_cast<std::size_t>(y) * picture.stride], 1,
                     static_cast<std::size_t>(picture.stride), out) == static_cast<std::size_t>(picture.stride);
  if (out) ok = std::fclose(out) == 0 && ok;
  return ok;
}

}  // namespace dialog_test
}  // namespace zent
