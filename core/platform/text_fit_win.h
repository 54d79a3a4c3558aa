// The fits of core/platform/text_fit.h for a dialog's list, measured with the font the list
// itself draws with (a DC of the list as GetDC gives it holds the system font instead).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "core/platform/text_fit.h"

namespace zent {

// Widths of texts in a DC of `window` with the window's font selected (WM_GETFONT; the DC's
// own font when the window has none set). Holds the DC while it lives.
class WindowTextWidth {
 public:
  explicit WindowTextWidth(HWND window);
  ~WindowTextWidth();
  WindowTextWidth(const WindowTextWidth&) = delete;
  WindowTextWidth& operator=(const WindowTextWidth&) = delete;

  // False when the window is null or no DC could be had; every width is then 0.
  bool ready() const { return dc_ != nullptr; }
  int operator()(const std::string& text) const;

 private:
  HWND window_;
  HDC dc_ = nullptr;
  HGDIOBJ old_font_ = nullptr;
};

// `text` shortened to `width` pixels of control `control` of `dialog` into `output` (see
// the portable forms). A missing control or DC gives the empty text.
void fit_text_with_ellipsis(HWND dialog, int control, const char* text, int width,
                            char* output, std::size_t output_size);
void fit_path_with_ellipsis(HWND dialog, int control, const char* path, int width,
                            char* output, std::size_t output_size);

}  // namespace zent
