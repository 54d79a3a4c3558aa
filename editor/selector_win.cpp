// The selector control on Win32: one window per model, painting, keys, clicks and the
// private messages.
#include <windows.h>

#include "editor/selector_win.h"

#include <new>
#include <string>

#include "editor/selector.h"

namespace zent {

namespace {

// Window slots: the control's data and the size of its string list in bytes.
constexpr int kDataSlot = 0;
// The second slot starts right after the first, at byte 8 where LONG_PTR has 8 bytes. The class
// reserves room for exactly these two in cbWndExtra.
constexpr int kSizeSlot = static_cast<int>(sizeof(LONG_PTR));

// One exists per window, from on_create to on_destroy. The symbol belongs to it and is deleted
// with it; the font stays its sender's property and is never deleted here.
struct SelectorWindow {
  SelectorModel model;
  HFONT font = nullptr;      // null: the system font
  HBITMAP symbol = nullptr;  // the cycle symbol, made with the control
};

// Null before on_create has stored the data, after a failed allocation and once on_destroy has
// run.
SelectorWindow* data_of(HWND window) {
  return reinterpret_cast<SelectorWindow*>(GetWindowLongPtrA(window, kDataSlot));
}

void note_size(HWND window, const SelectorWindow* data) {
  SetWindowLongPtrA(window, kSizeSlot,
                    static_cast<LONG_PTR>(sizeof(SelectorWindow) + sizeof(GlobalHandle) * data->model.count));
}

// Must run again whenever the client size or the font changes, since painting uses the places the
// model derives from these numbers. A fresh DC holds the system font, so the control's own has to
// be selected before measuring.
void measure(HWND window, SelectorWindow* data) {
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, data->font ? static_cast<HGDIOBJ>(data->font) : GetStockObject(SYSTEM_FONT));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  RECT client{};
  GetClientRect(window, &client);
  selector_set_metrics(&data->model, client.right, client.bottom, tm.tmHeight + tm.tmExternalLeading,
                       tm.tmAveCharWidth);
}

// Posted, not sent: the parent reacts after the current message is done, and may by then find a
// later index than the one that caused the notice.
void notify_parent(HWND window) {
  HWND parent = GetParent(window);
  if (parent)
    PostMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), kSelectorNotifyStep),
                 reinterpret_cast<LPARAM>(window));
}

// The background is erased too, because the text is drawn transparently and the previous string
// would show through.
void repaint_text(HWND window, const SelectorWindow* data) {
  const Rect& r = data->model.text_rect;
  RECT rect{r.left, r.top, r.right, r.bottom};
  InvalidateRect(window, &rect, TRUE);
}

void step(HWND window, SelectorWindow* data, int delta) {
  selector_step(&data->model, delta);
  repaint_text(window, data);
  notify_parent(window);
}

LRESULT on_create(HWND window) {
  auto* data = new (std::nothrow) SelectorWindow;
  // Without memory the control stays without data and ignores what needs it.
  if (!data) return 0;
  SetWindowLongPtrA(window, kDataSlot, reinterpret_cast<LONG_PTR>(data));
  // 16 rows of 16 one-bit pixels, 2 bytes a row, make 32 bytes.
  std::uint8_t bits[32];
  selector_cycle_bitmap_bits(bits);
  // Without it the control works and shows no symbol.
  data->symbol = CreateBitmap(16, 16, 1, 1, bits);
  note_size(window, data);
  measure(window, data);
  return 0;
}

void draw_symbol(HDC dc, HBITMAP bitmap, int y) {
  if (!bitmap) return;
  HDC memory = CreateCompatibleDC(dc);
  if (memory) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // The drawn bits are 0: black through SRCAND, the others leave the background.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, 2, y, 16, 16, memory, 0, 0, SRCAND);
    // The bitmap must leave the memory DC before that is deleted, and on_destroy can delete it
    // only while no DC holds it.
    SelectObject(memory, old);
  }
  if (memory) DeleteDC(memory);
}

void on_paint(HWND window, SelectorWindow* data) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  HGDIOBJ old_font = SelectObject(dc, data->font ? static_cast<HGDIOBJ>(data->font) : GetStockObject(SYSTEM_FONT));
  const SelectorModel& m = data->model;
  draw_symbol(dc, data->symbol, m.symbol_y);
  std::string text;
  if (selector_string(&m, m.index, &text)) {
    SetBkMode(dc, TRANSPARENT);
    // Set after draw_symbol, which leaves the DC's text colour black.
    SetTextColor(dc, GetSysColor(IsWindowEnabled(window) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    TextOutA(dc, m.text_rect.left + 2, m.text_y, text.c_str(), static_cast<int>(text.size()));
  }
  // Without a string the text is empty and its extent 0, so the focus frame is still drawn, 4
  // pixels wide.
  if (m.focused) {
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    RECT focus{m.text_rect.left, m.text_rect.top, m.text_rect.left + extent.cx + 4, m.text_rect.bottom};
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, old_font);
  EndPaint(window, &ps);
}

LRESULT on_get_text(SelectorWindow* data, WPARAM wparam, LPARAM lparam) {
  // The index is signed: a negative one is refused like one past the end.
  const int index = static_cast<short>(LOWORD(wparam));
  // The buffer size travels in the high word, so it is at most 65535; MAKEWPARAM(2, 80) asks for
  // string 2 in an 80-byte buffer.
  const std::size_t size = HIWORD(wparam);
  return selector_get_text(&data->model, index, reinterpret_cast<char*>(lparam), size);
}

void on_destroy(HWND window, SelectorWindow* data) {
  selector_clear(&data->model);
  if (data->symbol) DeleteObject(data->symbol);
  delete data;
  // Messages still follow WM_DESTROY, such as WM_NCDESTROY; the zeroed slot sends them to
  // DefWindowProcA instead of to freed memory.
  SetWindowLongPtrA(window, kDataSlot, 0);
}

}  // namespace

LRESULT CALLBACK SELECTWNDPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CREATE) return on_create(window);
  if (message == WM_COMMAND) return 0;
  // Inside a dialog the arrow keys would otherwise move the focus and never reach WM_KEYUP here.
  if (message == WM_GETDLGCODE) return DLGC_WANTARROWS;
  // Pressing either button only takes the focus; the step comes when the left one is released.
  if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
    SetFocus(window);
    return 0;
  }
  SelectorWindow* data = data_of(window);
  if (!data) return DefWindowProcA(window, message, wparam, lparam);
  switch (message) {
    case WM_PAINT:
      on_paint(window, data);
      return 0;
    case WM_SIZE:
      measure(window, data);
      return 0;
    case WM_SETFONT:
      data->font = reinterpret_cast<HFONT>(wparam);
      // Measured before the repaint is requested, so that painting finds the places for the new
      // font.
      measure(window, data);
      if (lparam) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(data->font);
    case WM_SETFOCUS:
      data->model.focused = 1;
      repaint_text(window, data);
      return 0;
    case WM_KILLFOCUS:
      // The control makes no child window that could keep the focus look.
      data->model.focused = 0;
      repaint_text(window, data);
      return 0;
    case WM_ENABLE:
      // The text colour depends on the enabled state.
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_LBUTTONUP:
      step(window, data, SELECTOR_STEP_UP);
      return 0;
    case WM_KEYUP:
      // A result of 0 means the key does not step, and then nothing is repainted or notified.
      if (int delta = selector_step_for_key(static_cast<unsigned>(wparam))) step(window, data, delta);
      return 0;
    case SELECTOR_ADD: {
      const int result = selector_add(&data->model, reinterpret_cast<const char*>(lparam));
      // The count may have grown, and the size slot is derived from it.
      note_size(window, data);
      return result;
    }
    case SELECTOR_SET_INDEX: {
      // An index outside -1 .. count - 1 changes nothing, but the control still repaints
      // and notifies.
      const INT_PTR index = static_cast<INT_PTR>(wparam);
      if (index >= -1 && index < data->model.count) selector_set_index(&data->model, static_cast<int>(index));
      repaint_text(window, data);
      notify_parent(window);
      return 0;
    }
    case SELECTOR_GET_INDEX:
      return data->model.index;
    case SELECTOR_GET_TEXT:
      return on_get_text(data, wparam, lparam);
    case SELECTOR_GET_COUNT:
      return data->model.count;
    case WM_DESTROY:
      on_destroy(window, data);
      return 0;
    default:
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

bool register_selector_class(HINSTANCE instance) {
  WNDCLASSA existing;
  // Registering the same class twice would fail, so a repeated call ends here with success.
  if (GetClassInfoA(instance, kSelectorClassName, &existing)) return true;
  WNDCLASSA wc{};
  // Any size change invalidates the whole window, which is why WM_SIZE only measures.
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = SELECTWNDPROC;
  wc.cbWndExtra = 2 * static_cast<int>(sizeof(LONG_PTR));
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = kSelectorClassName;
  return RegisterClassA(&wc) != 0;
}

}  // namespace zent
