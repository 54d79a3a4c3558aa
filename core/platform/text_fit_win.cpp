// Measuring the shortened column texts with a control's own font.
#include "core/platform/text_fit_win.h"

namespace zent {
namespace {

using PortableFit = void (*)(const TextWidth&, const char*, int, char*, std::size_t);

// Builds the measuring object once and keeps it for the whole fit, so the many measurements share
// one DC with the font already selected.
void fit_in_control(PortableFit fit, HWND dialog, int control, const char* text, int width,
                    char* output, std::size_t output_size) {
  const WindowTextWidth measure(dialog ? GetDlgItem(dialog, control) : nullptr);
  // Without a DC each width would be 0 and a text of any length would seem to fit, so the output
  // is emptied instead.
  if (!measure.ready()) {
    if (output && output_size) output[0] = '\0';
    return;
  }
  fit([&measure](const std::string& t) { return measure(t); }, text, width, output,
      output_size);
}

}  // namespace

WindowTextWidth::WindowTextWidth(HWND window) : window_(window) {
  if (!window_) return;
  dc_ = GetDC(window_);
  if (!dc_) return;
  const HFONT font = reinterpret_cast<HFONT>(SendMessageA(window_, WM_GETFONT, 0, 0));
  // Keeps the object that was selected before, for the destructor to put back.
  if (font) old_font_ = SelectObject(dc_, font);
}

WindowTextWidth::~WindowTextWidth() {
  if (!dc_) return;
  // The control's font must leave the DC before the DC is released.
  if (old_font_) SelectObject(dc_, old_font_);
  ReleaseDC(window_, dc_);
}

int WindowTextWidth::operator()(const std::string& text) const {
  SIZE size{0, 0};
  if (!dc_ || !GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size))
    return 0;
  return size.cx;
}

void fit_text_with_ellipsis(HWND dialog, int control, const char* text, int width,
                            char* output, std::size_t output_size) {
  // The name is overloaded; the PortableFit parameter type picks the portable form here, not this
  // function itself.
  fit_in_control(fit_text_with_ellipsis, dialog, control, text, width, output, output_size);
}

void fit_path_with_ellipsis(HWND dialog, int control, const char* path, int width,
                            char* output, std::size_t output_size) {
  fit_in_control(fit_path_with_ellipsis, dialog, control, path, width, output, output_size);
}

}  // namespace zent
