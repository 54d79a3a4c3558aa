// Text positions in edit controls for the construct text editors.
#include "editor/edit_positions_win.h"

#include <algorithm>

#include "editor/view_win.h"

namespace zent {

namespace {

// Sizes the stack buffer in prefix_width, and callers cut their column counts to the same limit
// before asking for a width.
constexpr int kLongestFetchedLine = 1024;

// The control's font metrics, measured on a DC of the control.
struct ControlFont {
  // Without a DC nothing is measured and tm_ stays zero, so height() and average() fall back to 1.
  // A control that answers WM_GETFONT with null uses the system font, which a fresh DC already has
  // selected.
  explicit ControlFont(HWND control) : control_(control), dc_(GetDC(control)) {
    if (!dc_) return;
    if (auto font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)))
      old_ = SelectObject(dc_, font);
    GetTextMetricsA(dc_, &tm_);
  }
  // The control's font must be deselected before the DC goes back, so the old object is restored
  // first.
  ~ControlFont() {
    if (!dc_) return;
    if (old_) SelectObject(dc_, old_);
    ReleaseDC(control_, dc_);
  }
  // A copy would release the same DC a second time.
  ControlFont(const ControlFont&) = delete;
  ControlFont& operator=(const ControlFont&) = delete;

  // Both metrics serve as divisors in compute_edit_scroll, hence the lower bound of 1.
  int height() const { return std::max<int>(tm_.tmHeight, 1); }
  int average() const { return std::max<int>(tm_.tmAveCharWidth, 1); }
  // Width of the first `count` characters of the control's line; -1 when the line cannot be
  // fetched.
  int prefix_width(int line, int count) {
    char text[kLongestFetchedLine + 1];
    int got = get_edit_line(control_, line, text, sizeof text);
    LRESULT start = SendMessageA(control_, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    // EM_LINELENGTH takes a character index, not a line number, so it gets the line's start. Its
    // answer tells a failed fetch (nothing read, length above 0) from an empty line, which has the
    // valid width 0.
    if (!dc_ || start < 0 || (got == 0 && SendMessageA(control_, EM_LINELENGTH, start, 0) > 0)) return -1;
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc_, text, std::clamp(count, 0, got), &size);
    return size.cx;
  }

 private:
  HWND control_;
  HDC dc_;
  HGDIOBJ old_ = nullptr;
  TEXTMETRICA tm_{};
};

RECT formatting_rect(HWND control) {
  RECT r{0, 0, 0, 0};
  SendMessageA(control, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  return r;
}

}  // namespace

int edit_index_of_position(HWND dialog, int control, int extra, TextPosition position) {
  if (position.column < 0 || position.line < 0) return 0;
  HWND edit = GetDlgItem(dialog, control);
  if (!edit) return 0;
  LRESULT start = SendMessageA(edit, EM_LINEINDEX, static_cast<WPARAM>(position.line), 0);
  if (start < 0) start = SendMessageA(edit, EM_LINEINDEX, SendMessageA(edit, EM_GETLINECOUNT, 0, 0) - 1, 0);
  if (start < 0) return 0;
  LRESULT length = SendMessageA(edit, EM_LINELENGTH, start, 0);
  // With a line starting at 20 and 5 characters long, column 4 plus extra 3 is cut to 5 and gives
  // index 25.
  return static_cast<int>(start + std::clamp<LRESULT>(position.column + extra, 0, length));
}

int select_in_edit_control(TextPosition caret, TextPosition anchor, int extra, int control, HWND dialog) {
  if (!dialog || caret.column < 0 || caret.line < 0) return 0;
  HWND edit = GetDlgItem(dialog, control);
  if (!edit) return 0;
  int from = edit_index_of_position(dialog, control, extra, anchor);
  int to = edit_index_of_position(dialog, control, extra, caret);
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(from), to);
  // EM_SETSEL does not scroll by itself, so the caret's position is turned into scroll amounts
  // afterwards.
  EditScroll scroll = compute_edit_scroll(dialog, control, caret.line, caret.column, extra);
  SendMessageA(edit, EM_LINESCROLL, static_cast<WPARAM>(scroll.columns), scroll.lines);
  return from;
}

EditScroll compute_edit_scroll(HWND dialog, int control, int line, int column, int extra) {
  HWND edit = GetDlgItem(dialog, control);
  if (!edit) return EditScroll{0, 0};
  ControlFont font(edit);
  RECT r = formatting_rect(edit);
  int visible_columns = (r.right - r.left) / font.average();
  EditScroll out{std::max<int>(0, line + 1 - (r.bottom - r.top) / font.height()), 0};
  int count = std::min(column + extra, kLongestFetchedLine);
  // The measured width is converted to average characters: 320 pixels at 8 each are 40 columns,
  // and with 25 visible the scroll is 40 - 25 + 1 = 16. If the line cannot be fetched, the
  // character count stands in and the target lands about three quarters across: count 60 gives 60
  // - 18 = 42.
  int width = font.prefix_width(line, count);
  if (width >= 0)
    out.columns = width / font.average() - visible_columns + 1;
  else
    out.columns = count - visible_columns * 3 / 4;
  out.columns = std::max(0, out.columns);
  return out;
}

int get_edit_caret_index(HWND control, int* remembered_end) {
  DWORD start = 0, end = 0;
  SendMessageA(control, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  if (!remembered_end || *remembered_end < 0) return static_cast<int>(end);
  if (static_cast<int>(end) == *remembered_end) return static_cast<int>(start);
  *remembered_end = static_cast<int>(start);
  return static_cast<int>(end);
}

TextPosition edit_position_of_index(HWND control, int index) {
  LRESULT line = SendMessageA(control, EM_LINEFROMCHAR, static_cast<WPARAM>(index), 0);
  LRESULT start = SendMessageA(control, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
  return TextPosition{static_cast<std::int16_t>(index - start), static_cast<std::int16_t>(line)};
}

POINT edit_point_of_position(HWND dialog, int control, int line, int column) {
  HWND edit = GetDlgItem(dialog, control);
  if (!edit) return POINT{0, 0};
  ControlFont font(edit);
  RECT r = formatting_rect(edit);
  int width = font.prefix_width(line, std::min(column, kLongestFetchedLine));
  // An unreadable line is estimated at the average character width, so the caller still gets a
  // usable point.
  if (width < 0) width = column * font.average();
  return POINT{r.left + width, r.top + line * font.height()};
}

}  // namespace zent
