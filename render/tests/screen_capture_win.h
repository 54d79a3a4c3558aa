// What the screen shows of a window, for the screenshots that the Windows tests save.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace zent {

// 24-bit pixels, rows top to bottom, `stride` bytes a row (BGR, as a DIB holds them).
struct ScreenPicture {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<std::uint8_t> bgr;
};

// Brings `window` to the front, lets it paint and copies its whole window rectangle from
// the screen. False when the window is gone or has no size.
inline bool capture_window(HWND window, ScreenPicture* picture) {
  if (!IsWindow(window) || !picture) return false;
  SetForegroundWindow(window);
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // What was painted reaches the screen when the thread looks at its queue; looking without
  // taking anything leaves the test's messages where they are (a held mouse button too).
  for (int round = 0; round < 3; ++round) {
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    Sleep(100);
  }
  RECT r;
  GetWindowRect(window, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (bitmap && bits) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    ok = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY) != 0;
    GdiFlush();
    SelectObject(memory, old);
    if (ok) {
      picture->width = width;
      picture->height = height;
      picture->stride = ((width * 3) + 3) & ~3;
      const auto* first = static_cast<const std::uint8_t*>(bits);
      picture->bgr.assign(first, first + static_cast<std::size_t>(picture->stride) * height);
    }
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace zent
