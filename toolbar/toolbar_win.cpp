// ZENT-TB.DLL: the window class "ZentTb" (toolbar and toolbox), its window procedure and
// the library's exported functions. The rules live in the model; this file moves messages.
#include <windows.h>

#include <climits>
#include <new>
#include <type_traits>

#include "toolbar/toolbar_api.h"
#include "toolbar/toolbar_model.h"
#include "toolbar/toolbar_paint_win.h"

namespace zent {
namespace {

// Registers the window class when the library loads and turns window messages into calls on a
// ToolbarModel. The window procedure finds the ToolbarWindow that on_create stored in window word
// 0 and passes the message to a handler; the model answers with repaints, capture changes and
// owner messages, which are carried out here as Win32 calls. Sends to the owner are synchronous
// and may destroy the window, so its data must not be used afterwards without a fresh check. A
// window holds one use of the shared drawing objects and one of the dither brush from on_create to
// on_destroy.
HINSTANCE library_instance = nullptr;
// Stays false when LIBMAIN finds the class already present, so that DllMain only unregisters a
// class that this library registered itself.
bool class_registered_here = false;

// What window word 0 points to.
struct ToolbarWindow {
  HWND owner = nullptr;  // receives the notifications and the forwarded messages
  ToolbarModel model;
};

// Null until on_create has stored the data and again once on_destroy has cleared it. The system
// sends messages in both of those phases, so callers test the result.
ToolbarWindow* window_data(HWND window) {
  return reinterpret_cast<ToolbarWindow*>(GetWindowLongPtrA(window, 0));
}

// --- Messages to the owner ----------------------------------------------------------------

// Sends one message of the model to the owner. False when the window did not survive it
// (an owner may destroy a toolbox on a click).
bool send_to_owner(HWND window, const ToolbarMessage& message) {
  // The owner is read before the send, because the data may be gone when SendMessageA returns.
  // After it, `data` is only compared, never dereferenced.
  ToolbarWindow* data = window_data(window);
  if (!data) return false;
  HWND owner = data->owner;
  // A click looks like a menu command: the button's value in the low word, kClickCode in the high
  // word, lParam 0. Other notifications carry the bar's own id in the low word, the code in the
  // high word and the value in lParam.
  if (message.click) {
    SendMessageA(owner, WM_COMMAND, MAKEWPARAM(message.value, kClickCode), 0);
  } else {
    SendMessageA(owner, WM_COMMAND, MAKEWPARAM(data->model.id, message.code),
                 static_cast<LPARAM>(message.value));
  }
  // IsWindow alone is not enough, since a destroyed window's handle can be reused; the data
  // pointer must also be the one from before the send.
  return IsWindow(window) && window_data(window) == data;
}

// Drops the survival result of send_to_owner, so a caller that goes on using the window afterwards
// has to test it with IsWindow.
void notify_owner(HWND window, std::uint16_t code, std::uint32_t value) {
  ToolbarWindow* data = window_data(window);
  if (data) send_to_owner(window, data->model.notify(code, value));
}

// --- Redrawing and layout -----------------------------------------------------------------

void redraw_buttons(HWND window, const ToolbarModel& model, const ToolbarRepaint& repaint) {
  // Only marks areas for a later WM_PAINT. Negative indexes and buttons for which the model gives
  // no rectangle are skipped.
  for (int index : repaint.buttons) {
    ToolbarRect rect;
    if (index < 0 || !model.button_rect(index, rect)) continue;
    RECT area = {rect.left, rect.top, rect.right, rect.bottom};
    InvalidateRect(window, &area, TRUE);
  }
}

// Lays the window out again: a toolbox takes the size of its columns and rows.
void lay_out(HWND window, ToolbarModel& model) {
  ToolboxSize size = model.layout();
  if (model.is_toolbox) {
    RECT outer;
    RECT inner;
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    // The model's size is for the client area, while SetWindowPos wants the outer size, so the
    // frame is measured from the live window. With an outer size of 106 x 130 and a client area of
    // 100 x 104 the frame is 6 x 26, and a layout of 48 x 44 gives a window of 54 x 70.
    int frame_width = (outer.right - outer.left) - (inner.right - inner.left);
    int frame_height = (outer.bottom - outer.top) - (inner.bottom - inner.top);
    SetWindowPos(window, nullptr, 0, 0, size.width + frame_width, size.height + frame_height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(window, nullptr, TRUE);
}

// A new layout invalidates the whole window, so the single buttons listed in `repaint` need no
// separate treatment in that case.
void apply_repaint(HWND window, ToolbarModel& model, const ToolbarRepaint& repaint) {
  if (repaint.layout)
    lay_out(window, model);
  else
    redraw_buttons(window, model, repaint);
}

// Carries out what the model decided for a mouse event, in its order.
void run_mouse_result(HWND window, const ToolbarMouseResult& result) {
  ToolbarWindow* data = window_data(window);
  if (!data) return;
  if (result.capture == ToolbarMouseResult::Capture::take) SetCapture(window);
  // The capture is let go only if this window still has it. When on_capture_changed cancels a
  // press, another window may already be the holder and must keep it.
  if (result.capture == ToolbarMouseResult::Capture::release && GetCapture() == window)
    ReleaseCapture();
  redraw_buttons(window, data->model, result.repaint);
  // Paints at once, before the messages go out: the owner may run a long command or a modal box
  // inside SendMessageA, and the button should show its new look by then.
  if (result.update_now) UpdateWindow(window);
  // Sending comes last because the owner may destroy the window. The loop reads only `result`,
  // which does not live in the window's data, and stops as soon as the window is gone.
  for (const ToolbarMessage& message : result.messages)
    if (!send_to_owner(window, message)) return;
}

// --- One function per message -------------------------------------------------------------

LRESULT on_create(HWND window, const CREATESTRUCTA* create) {
  // Each failure gives back what was taken before it and returns -1, which makes CreateWindowExA
  // return null. No data is attached at that point, so on_destroy does not run for this window and
  // cannot release the same uses twice.
  if (!create_dither_brush(false)) return -1;
  if (!acquire_draw_objects()) {
    release_dither_brush();
    return -1;
  }
  ToolbarWindow* data = new (std::nothrow) ToolbarWindow;
  if (!data) {
    release_draw_objects();
    release_dither_brush();
    return -1;
  }
  data->owner = create->hwndParent;
  // The menu parameter of a popup is a real menu handle, so a toolbox gets its id through
  // ToolboxCreateData. For a child window the same parameter is the control id, which the other
  // branch reads.
  if ((create->style & WS_POPUP) && create->lpCreateParams) {
    const auto* box = static_cast<const ToolboxCreateData*>(create->lpCreateParams);
    data->model.make_toolbox(box->id, box->value, box->columns);
  } else {
    data->model.id = static_cast<std::uint16_t>(reinterpret_cast<UINT_PTR>(create->hMenu));
  }
  SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(data));
  return 0;
}

void on_destroy(HWND window) {
  ToolbarWindow* data = window_data(window);
  if (!data) return;
  // A press ends silently with the window: nothing is sent to an owner that may be going too.
  data->model.held = -1;
  // ReleaseCapture sends WM_CAPTURECHANGED before it returns, while the data is still attached.
  // With `held` already at -1, on_capture_changed sends nothing.
  if (GetCapture() == window) ReleaseCapture();
  // Must come before release_draw_objects: a strip bitmap may still be selected in the shared
  // image DC, and it has to be taken out of that DC before it can be deleted.
  delete_strip_bitmaps(data->model);
  // Word 0 is cleared before the delete, so that later messages such as WM_NCDESTROY find no data
  // and go to DefWindowProcA.
  SetWindowLongPtrA(window, 0, 0);
  delete data;
  release_draw_objects();
  release_dither_brush();
}

// Fits a bar to the width of its parent's client area; a toolbox has its size from lay_out and is
// left alone. Also serves TBM_AUTO_SIZE, which an owner can send after its own size has changed.
void on_size(HWND window, ToolbarWindow& data) {
  if (data.model.is_toolbox) return;
  HWND parent = GetParent(window);
  if (!parent) return;
  RECT client;
  GetClientRect(parent, &client);
  ToolbarResize resize = data.model.resize(client.right - client.left);
  // A negative invalidate_x means that no column needs repainting; otherwise a strip one pixel
  // wide is marked over the full height.
  if (resize.invalidate_x >= 0) {
    RECT column = {resize.invalidate_x, 0, resize.invalidate_x + 1, resize.height};
    InvalidateRect(window, &column, TRUE);
  }
  // A changed size brings another WM_SIZE and so a nested call of on_size. This ends once the
  // model asks for the size that the window already has.
  MoveWindow(window, 0, 0, resize.width, resize.height, TRUE);
}

void on_close(HWND window, ToolbarWindow& data) {
  if (data.model.is_toolbox) notify_owner(window, TBN_CLOSE, 0);
  // The owner may have destroyed the box while handling TBN_CLOSE, hence the test. `data` must not
  // be used after the notification.
  if (IsWindow(window)) DestroyWindow(window);
}

// The state bits of TBM_ENABLE_BUTTON ... TBM_SET_INDETERMINATE and, in the same order, of
// TBM_IS_ENABLED ... TBM_IS_INDETERMINATE.
constexpr std::uint8_t kStateBits[] = {BTNSTATE_ENABLED, BTNSTATE_CHECKED, BTNSTATE_PRESSED,
                                       BTNSTATE_HIDDEN, BTNSTATE_INDETERMINATE};
constexpr UINT kStateBitCount = sizeof kStateBits / sizeof kStateBits[0];
// Both message ranges index kStateBits by subtraction, so each must span exactly five numbers. The
// asserts check the length only; the order within the ranges has to be kept in step with the table
// by hand.
static_assert(TBM_SET_INDETERMINATE - TBM_ENABLE_BUTTON + 1 == kStateBitCount);
static_assert(TBM_IS_INDETERMINATE - TBM_IS_ENABLED + 1 == kStateBitCount);

LRESULT on_set_state_bit(HWND window, ToolbarWindow& data, UINT message, WPARAM wparam,
                         LPARAM lparam) {
  ToolbarRepaint repaint;
  // The message number selects the bit: TBM_ENABLE_BUTTON gives index 0 and TBM_SET_INDETERMINATE
  // index 4. Only the low word of lParam counts as the flag, so 0x00010000 clears the bit and 1
  // sets it.
  int result = data.model.set_state_bit(static_cast<unsigned>(wparam),
                                        kStateBits[message - TBM_ENABLE_BUTTON],
                                        LOWORD(lparam) != 0, repaint);
  apply_repaint(window, data.model, repaint);
  return result;
}

LRESULT on_set_state(HWND window, ToolbarWindow& data, WPARAM wparam, LPARAM lparam) {
  ToolbarRepaint repaint;
  int result = data.model.set_state(static_cast<unsigned>(wparam),
                                    static_cast<std::uint8_t>(lparam & 0xFF), repaint);
  apply_repaint(window, data.model, repaint);
  return result;
}

LRESULT on_add_bitmap(ToolbarWindow& data, WPARAM wparam, LPARAM lparam) {
  const auto* strip = reinterpret_cast<const BitmapStrip*>(lparam);
  // The count is checked before it is narrowed to int, as a larger WPARAM could turn negative.
  // Failure is -1 here, not the 0 of the button messages.
  if (!strip || wparam > static_cast<WPARAM>(INT_MAX)) return -1;
  return data.model.add_strip(static_cast<int>(wparam), strip->instance, strip->id,
                              strip->instance ? nullptr : strip->bitmap);
}

LRESULT on_add_buttons(HWND window, ToolbarWindow& data, WPARAM wparam, LPARAM lparam) {
  if (wparam > static_cast<WPARAM>(INT_MAX)) return 0;
  if (!data.model.add_buttons(reinterpret_cast<const ToolbarButton*>(lparam),
                              static_cast<int>(wparam)))
    return 0;
  lay_out(window, data.model);
  return 1;
}

LRESULT on_insert_button(HWND window, ToolbarWindow& data, WPARAM wparam, LPARAM lparam) {
  const auto* record = reinterpret_cast<const ToolbarButton*>(lparam);
  if (!record) return 0;
  // An index too large for int becomes INT_MAX instead of wrapping to a negative number, and the
  // model decides what to do with it. Deleting and reading refuse such an index outright.
  int index = wparam > static_cast<WPARAM>(INT_MAX) ? INT_MAX : static_cast<int>(wparam);
  if (!data.model.insert_button(index, *record)) return 0;
  lay_out(window, data.model);
  return 1;
}

LRESULT on_delete_button(HWND window, ToolbarWindow& data, WPARAM wparam) {
  if (wparam > static_cast<WPARAM>(INT_MAX)) return 0;
  ToolbarMouseResult ended;
  if (!data.model.delete_button(static_cast<int>(wparam), ended)) return 0;
  // The layout is done first because run_mouse_result may send a message on which the owner
  // destroys the window, and `data` with it.
  lay_out(window, data.model);
  run_mouse_result(window, ended);  // the deleted button's press: capture and TBN_BUTTON_UP
  return 1;
}

LRESULT on_get_button(ToolbarWindow& data, WPARAM wparam, LPARAM lparam) {
  auto* record = reinterpret_cast<ToolbarButton*>(lparam);
  if (!record || wparam > static_cast<WPARAM>(INT_MAX)) return 0;
  return data.model.get_button(static_cast<int>(wparam), *record) ? 1 : 0;
}

LRESULT on_mouse(HWND window, ToolbarWindow& data, UINT message, WPARAM wparam, LPARAM lparam) {
  // The coordinates are signed 16-bit values: while the window has the capture, the pointer can be
  // left of it or above it. A low word of 0xFFFB must become -5, not 65531.
  int x = static_cast<short>(LOWORD(lparam));
  int y = static_cast<short>(HIWORD(lparam));
  auto flags = static_cast<std::uint32_t>(wparam);
  switch (message) {
    case WM_LBUTTONDOWN:
      run_mouse_result(window, data.model.left_button_down(x, y, flags));
      break;
    case WM_MOUSEMOVE:
      run_mouse_result(window, data.model.mouse_move(x, y));
      break;
    case WM_LBUTTONUP:
      run_mouse_result(window, data.model.left_button_up(x, y, flags));
      break;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // The right and middle buttons are only reported to the owner; they neither start a press in
      // the model nor take the capture.
      notify_owner(window, TBN_MOUSE_DOWN, flags);
      break;
    default:  // WM_RBUTTONUP, WM_MBUTTONUP
      notify_owner(window, TBN_MOUSE_UP, flags);
      break;
  }
  return 0;
}

// Another window took the mouse (a modal box, a task switch) while a button was held: the
// press ends without a click, as by TBM_CANCEL_PRESS. The window's own release clears the
// held button before it lets the capture go, so that one ends here with nothing to do.
LRESULT on_capture_changed(HWND window, ToolbarWindow& data, LPARAM lparam) {
  if (reinterpret_cast<HWND>(lparam) != window && data.model.held >= 0)
    run_mouse_result(window, data.model.cancel_press(0));
  return 0;
}

LRESULT on_menu_select(HWND window, WPARAM wparam, LPARAM lparam) {
  notify_owner(window, TBN_MENU_SELECT,
               menu_select_value(LOWORD(wparam), HIWORD(wparam), lparam != 0));
  return 0;
}

// The pointer in lParam is passed on unchanged, so what the owner writes into the structure of
// WM_MEASUREITEM reaches the sender. The owner's return value is not passed on; the answer is 0.
LRESULT forward_to_owner(ToolbarWindow& data, UINT message, WPARAM wparam, LPARAM lparam) {
  SendMessageA(data.owner, message, wparam, lparam);
  return 0;
}

LRESULT private_message(HWND window, ToolbarWindow& data, UINT message, WPARAM wparam,
                        LPARAM lparam) {
  auto command = static_cast<unsigned>(wparam);
  switch (message) {
    case TBM_ENABLE_BUTTON:
    case TBM_CHECK_BUTTON:
    case TBM_PRESS_BUTTON:
    case TBM_HIDE_BUTTON:
    case TBM_SET_INDETERMINATE:
      return on_set_state_bit(window, data, message, wparam, lparam);
    case TBM_IS_ENABLED:
    case TBM_IS_CHECKED:
    case TBM_IS_PRESSED:
    case TBM_IS_HIDDEN:
    case TBM_IS_INDETERMINATE:
      return data.model.state_bit(command, kStateBits[message - TBM_IS_ENABLED]);
    case TBM_SET_STATE: return on_set_state(window, data, wparam, lparam);
    case TBM_GET_STATE: return data.model.get_state(command);
    case TBM_ADD_BITMAP: return on_add_bitmap(data, wparam, lparam);
    case TBM_ADD_BUTTONS: return on_add_buttons(window, data, wparam, lparam);
    case TBM_INSERT_BUTTON: return on_insert_button(window, data, wparam, lparam);
    case TBM_DELETE_BUTTON: return on_delete_button(window, data, wparam);
    case TBM_GET_BUTTON: return on_get_button(data, wparam, lparam);
    case TBM_BUTTON_COUNT: return data.model.button_count();
    case TBM_COMMAND_TO_INDEX: return data.model.command_to_index(command);
    case TBM_AUTO_SIZE: on_size(window, data); return 0;
    case TBM_CANCEL_PRESS:
      run_mouse_result(window, data.model.cancel_press(static_cast<std::uint32_t>(wparam)));
      return 0;
    default: return DefWindowProcA(window, message, wparam, lparam);
  }
}

LRESULT window_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Handled before the lookup, since this is the message that creates the data. Messages that
  // arrive even earlier, such as WM_NCCREATE, find word 0 still zero and get the default handling.
  if (message == WM_CREATE) return on_create(window, reinterpret_cast<CREATESTRUCTA*>(lparam));
  ToolbarWindow* data = window_data(window);
  if (!data) return DefWindowProcA(window, message, wparam, lparam);
  switch (message) {
    case WM_DESTROY: on_destroy(window); return 0;
    case WM_PAINT: paint_toolbar(window, data->model); return 0;
    case WM_SIZE: on_size(window, *data); return 0;
    case WM_CLOSE: on_close(window, *data); return 0;
    case WM_MOVE:
      notify_owner(window, TBN_MOVE, 0);
      return DefWindowProcA(window, message, wparam, lparam);
    case WM_ACTIVATE:
      notify_owner(window, TBN_ACTIVATE, static_cast<std::uint32_t>(wparam));
      // The owner may destroy the window while it handles TBN_ACTIVATE; the default handling is
      // then skipped.
      return IsWindow(window) ? DefWindowProcA(window, message, wparam, lparam) : 0;
    case WM_MENUSELECT: return on_menu_select(window, wparam, lparam);
    case WM_CAPTURECHANGED: return on_capture_changed(window, *data, lparam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return on_mouse(window, *data, message, wparam, lparam);
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_COMMAND:
      return forward_to_owner(*data, message, wparam, lparam);
    default:
      if (message >= TBM_ENABLE_BUTTON && message <= TBM_CANCEL_PRESS)
        return private_message(window, *data, message, wparam, lparam);
      return DefWindowProcA(window, message, wparam, lparam);
  }
}

}  // namespace
}  // namespace zent

// --- Exports ----------------------------------------------------------------------------------

extern "C" {

// The 0 returned when memory runs out also reads as failure for TBM_ADD_BUTTONS, so CREATETOOLBAR
// and CREATETOOLBOX then destroy the window and return null.
LRESULT CALLBACK TOOLBARWNDPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    return zent::window_message(window, message, wparam, lparam);
  } catch (const std::bad_alloc&) {
    // Out of memory inside a message: nothing may unwind into the system's dispatch.
    return 0;
  }
}

int WINAPI WEP(int /*reserved*/) { return 1; }

int WINAPI LIBMAIN(HINSTANCE instance) {
  // Set before the early return below, because the creation functions need the instance even when
  // the class already exists.
  zent::library_instance = instance;
  WNDCLASSA existing;
  if (GetClassInfoA(instance, zent::kToolbarClassName, &existing)) return 1;
  WNDCLASSA wc = {};
  // CS_GLOBALCLASS lets other modules of the process create windows of this class without naming
  // this library's instance.
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = TOOLBARWNDPROC;
  wc.cbClsExtra = 0;
  // Room for a full pointer. The system fills the extra bytes with zero, which is what makes
  // window_data return null before on_create.
  wc.cbWndExtra = sizeof(LONG_PTR);  // word 0: the window's data
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  // A system colour given as a class brush is passed as its index plus one, so that index 0 is not
  // taken for "no brush".
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  wc.lpszClassName = zent::kToolbarClassName;
  if (!RegisterClassA(&wc)) return 0;
  zent::class_registered_here = true;
  return 1;
}

int WINAPI TBDLLVERSION() { return 1; }

HWND WINAPI CREATETOOLBAR(HWND parent, DWORD style, UINT id, int image_count,
                          HINSTANCE bitmap_instance, UINT bitmap_id,
                          const zent::ToolbarButton* buttons, int button_count) {
  // The 10 x 10 size is only a start: on_size moves a bar to the top left of its parent and gives
  // it the size that the model works out.
  HWND window = CreateWindowExA(0, zent::kToolbarClassName, nullptr, style | WS_CHILD, 0, 0, 10,
                                10, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                zent::library_instance, nullptr);
  if (!window) return nullptr;
  zent::BitmapStrip strip = {bitmap_instance, static_cast<std::uint16_t>(bitmap_id),
                             static_cast<std::uint16_t>(image_count)};
  // A negative count is sent as 0, because as a WPARAM it would become a huge number. `strip` may
  // live on the stack, since SendMessageA returns only after the message has been handled.
  SendMessageA(window, zent::TBM_ADD_BITMAP, static_cast<WPARAM>(image_count < 0 ? 0 : image_count),
               reinterpret_cast<LPARAM>(&strip));
  if (button_count > 0 &&
      !SendMessageA(window, zent::TBM_ADD_BUTTONS, static_cast<WPARAM>(button_count),
                    reinterpret_cast<LPARAM>(buttons))) {
    DestroyWindow(window);  // a bar without its buttons is no bar
    return nullptr;
  }
  return window;
}

HWND WINAPI CREATETOOLBOX(HWND owner, DWORD style, UINT id, int x, int y, DWORD value,
                          int columns, const zent::BitmapStrip* strips, int strip_count,
                          const zent::ToolbarButton* buttons, int button_count) {
  zent::ToolboxCreateData create = {};
  create.value = value;
  // Clamped, not truncated, to 16 bits: 70000 columns become 65535 and -1 becomes 0, where a plain
  // cast would give 4464 and 65535.
  create.columns = static_cast<std::uint16_t>(columns < 0 ? 0 : (columns > 0xFFFF ? 0xFFFF : columns));
  create.id = static_cast<std::uint16_t>(id);
  // WS_VISIBLE is held back so that the box does not appear at its provisional 100 x 100 size
  // before the buttons have set the real one. WS_POPUP is forced because on_create recognises a
  // toolbox by it.
  DWORD box_style = (style & ~static_cast<DWORD>(WS_VISIBLE)) | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  HWND window = CreateWindowExA(0, zent::kToolbarClassName, nullptr, box_style, x, y, 100, 100,
                                owner, nullptr, zent::library_instance, &create);
  if (!window) return nullptr;
  for (int i = 0; strips && i < strip_count; ++i)
    SendMessageA(window, zent::TBM_ADD_BITMAP, strips[i].count,
                 reinterpret_cast<LPARAM>(&strips[i]));
  if (button_count > 0 &&
      !SendMessageA(window, zent::TBM_ADD_BUTTONS, static_cast<WPARAM>(button_count),
                    reinterpret_cast<LPARAM>(buttons))) {
    DestroyWindow(window);
    return nullptr;
  }
  // SW_SHOWNA shows the box without activating it, so the user's current window keeps the
  // activation.
  if (style & WS_VISIBLE) ShowWindow(window, SW_SHOWNA);
  return window;
}

// The library's start: LIBMAIN's work when a process loads it; the class goes with the
// library, so that a later load at another address registers its own procedure.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    // FALSE makes the load of the library fail, so no process runs with it while the window class
    // is missing.
    return LIBMAIN(instance) ? TRUE : FALSE;
  }
  // `reserved` is null when the library is unloaded by FreeLibrary and not null when the process
  // is ending; in the latter case the class is left to the system.
  if (reason == DLL_PROCESS_DETACH && !reserved && zent::class_registered_here)
    UnregisterClassA(zent::kToolbarClassName, instance);
  return TRUE;
}

}  // extern "C"

// Ties each export to the function pointer type declared for it, so that a changed parameter or
// return type stops the build instead of breaking callers that use those types.
static_assert(std::is_same_v<decltype(&TBDLLVERSION), zent::TbDllVersionProc>);
static_assert(std::is_same_v<decltype(&CREATETOOLBAR), zent::CreateToolbarProc>);
static_assert(std::is_same_v<decltype(&CREATETOOLBOX), zent::CreateToolboxProc>);
static_assert(std::is_same_v<decltype(&LIBMAIN), zent::TbLibMainProc>);
static_assert(std::is_same_v<decltype(&WEP), zent::TbWepProc>);
