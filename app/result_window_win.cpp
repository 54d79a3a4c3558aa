// The Result file window on Win32: dialog 602 with the result file of the last program run in
// a read-only edit control, toggled by command 2270, where Enter or a double click goes to
// the source line whose number is under the caret.
#include <windows.h>

#include "app/result_window_win.h"

#include "app/program_list.h"
#include "app/resources/result_window_ids.h"
#include "app/result_file.h"
#include "core/formats/text_stream.h"
#include "core/platform/message_box.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"
#include "editor/edit_positions_win.h"
#include "editor/overview_win.h"  // the helpers of every tool window
#include "editor/tool_windows.h"
#include "editor/view_commands.h"
#include "editor/view_host.h"

namespace zent {

namespace {

constexpr std::uint16_t kResultHelpId = 10126;  // "Press F1 for Result window help"
constexpr UINT kResultCommand = 2270;
constexpr UINT kReloadCommand = 1000;
constexpr std::uint16_t kTooLongMessage = IDS_RESULT_TEXT_TOO_LONG;
// Where the window stands until a rectangle is read from the settings or it is moved.
constexpr WindowRect kDefaultRect{250, 192, 640, 410};

struct ResultWindow {
  HWND window = nullptr;
  WNDPROC edit_previous = nullptr;
};
ResultWindow g_result;

HWND frame_window() { return static_cast<HWND>(view_host().frame_window); }
HWND text_control(HWND dialog) { return GetDlgItem(dialog, IDC_RESULT_TEXT); }

void check_command(bool checked) {
  HMENU menu = frame_window() ? GetMenu(frame_window()) : nullptr;
  if (menu) CheckMenuItem(menu, kResultCommand, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void update_states() {
  const ViewHost& host = view_host();
  if (host.update_command_states) host.update_command_states(host.frame_window);
}

const char* result_file_name() { return program_list ? program_list->result_file : ""; }

void fit_control(HWND dialog, bool repaint) {
  RECT client{};
  GetClientRect(dialog, &client);
  MoveWindow(text_control(dialog), 0, 0, client.right, client.bottom, repaint ? TRUE : FALSE);
}

// The line and column of the selection's start. The text holds at most 29998 characters, so
// both fit the 16 bits they are kept in and are never negative.
TextPosition selection_start_position(HWND edit, DWORD* start, DWORD* end) {
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(start), reinterpret_cast<LPARAM>(end));
  return edit_position_of_index(edit, static_cast<int>(*start));
}

// The caret's line and column, kept in the program list while the window is closed.
void save_view_position(HWND dialog) {
  if (!program_list) return;
  DWORD start = 0, end = 0;
  const TextPosition at = selection_start_position(text_control(dialog), &start, &end);
  program_list->result_line = static_cast<std::uint16_t>(at.line);
  program_list->result_column = static_cast<std::uint16_t>(at.column);
}

// Enter or a double click: the line number under the caret, and there in the diagram.
void jump_to_line_under_caret(HWND edit) {
  capture_modifier_keys(false);
  DWORD start = 0, end = 0;
  const TextPosition at = selection_start_position(edit, &start, &end);
  char text[RESULT_LINE_BUFFER] = "";
  // EM_GETLINE takes the buffer's size in its first word and does not terminate the line.
  *reinterpret_cast<WORD*>(text) = static_cast<WORD>(sizeof text - 1);
  const LRESULT count = SendMessageA(edit, EM_GETLINE, static_cast<WPARAM>(at.line), reinterpret_cast<LPARAM>(text));
  const int used = count > 0 && count < static_cast<LRESULT>(sizeof text) ? static_cast<int>(count) : 0;
  text[used] = '\0';
  const int first = at.column;
  const int last = first + static_cast<int>(end - start);
  const unsigned number = pick_line_number(text, used, first, last);
  // The frame is activated before the diagram window takes the keyboard (a focus set into
  // another top-level window activates it only on the side); its activation puts the tool
  // windows above it again.
  HWND frame = frame_window();
  if (frame && GetActiveWindow() != frame) SetActiveWindow(frame);
  go_to_line(frame, number, true, true, use_separate_window_for_segments());
}

// The title "<program> - <result file>" while the program list names a result file; else the
// title stays.
void set_result_window_title(HWND dialog) {
  const std::string title = result_window_title(text(IDS_PROGRAM_NAME).c_str(), result_file_name());
  if (!title.empty()) SetWindowTextA(dialog, title.c_str());
}

// Fills control `control` of `dialog` with the result file (through `stream` when given, else
// opened here with sharing allowed). The text is kept in a buffer of the window's own. 1 when
// shown (or when no result file is named), 0 when the file could not be had (the control is
// emptied).
int load_result_file(HWND dialog, int control, TextStream* stream) {
  const char* name = result_file_name();
  if (!*name) return 1;
  HWND edit = GetDlgItem(dialog, control);
  TextStream* opened = nullptr;
  if (!stream) {
    opened = open_result_file(name, program_list->result_stream_flags);
    stream = opened;
  }
  ResultText shown;
  const bool read = stream && read_result_text(stream, &shown);
  if (opened) stream_close(opened);
  if (!read) {
    SetWindowTextA(edit, "");
    return 0;
  }
  // The text is the control's before the message comes up: what the windows repaint behind
  // the box is already there.
  SetWindowTextA(edit, shown.text.c_str());
  const ResultCaret caret = result_caret_position(shown.text, program_list->result_line, program_list->result_column);
  SendMessageA(edit, EM_SETSEL, caret.index, caret.index);
  const EditScroll scroll = compute_edit_scroll(dialog, control, static_cast<int>(caret.line),
                                                static_cast<int>(caret.column), 0);
  SendMessageA(edit, EM_LINESCROLL, scroll.columns, scroll.lines);
  if (shown.too_long) message_box(kTooLongMessage, BOX_OK | BOX_ICON_EXCLAMATION, 0, name);
  return 1;
}

// --- Messages --------------------------------------------------------------------------------

BOOL on_init_dialog(HWND dialog, LPARAM lparam) {
  g_result.window = dialog;
  HWND edit = text_control(dialog);
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(SYSTEM_FIXED_FONT)), FALSE);
  g_result.edit_previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RESULT_EDIT_PROC)));
  set_tool_window(TOOL_RESULT, dialog);
  WindowRect& saved = settings.tool_window_rects[TOOL_RESULT];
  if (saved.left == saved.right) saved = kDefaultRect;
  place_window_on_screen(dialog, saved);
  fit_control(dialog, true);
  load_result_file(dialog, IDC_RESULT_TEXT, reinterpret_cast<TextStream*>(lparam));
  set_result_window_title(dialog);
  // The focus goes back to the diagram window once the window is up; the text takes it when
  // the user activates the window.
  PostMessageA(dialog, end_initdialog_message(), 0, 0);
  return FALSE;
}

void on_reload(HWND dialog) {
  if (program_list) {
    program_list->result_line = 0;
    program_list->result_column = 0;
  }
  load_result_file(dialog, IDC_RESULT_TEXT, nullptr);
  set_result_window_title(dialog);
}

void on_activate(HWND dialog, WPARAM wparam) {
  if (LOWORD(wparam) == WA_INACTIVE) {
    release_active_modeless_dialog(dialog);
    return;
  }
  SetFocus(text_control(dialog));
  set_active_modeless_dialog(dialog);
}

void on_size(HWND dialog) {
  fit_control(dialog, false);
  note_tool_window_rect(dialog, TOOL_RESULT);
  InvalidateRect(dialog, nullptr, TRUE);
}

void on_close(HWND dialog) {
  save_view_position(dialog);
  note_tool_window_rect(dialog, TOOL_RESULT);
  DestroyWindow(dialog);
  check_command(false);
  update_states();
}

void on_destroy(HWND dialog) {
  HWND edit = text_control(dialog);
  if (edit && g_result.edit_previous)
    SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_result.edit_previous));
  g_result.edit_previous = nullptr;
  release_active_modeless_dialog(dialog);
  set_tool_window(TOOL_RESULT, nullptr);
  g_result.window = nullptr;
}

// The control is read-only, so that no key (Delete, paste) changes the text; it is painted as
// a writable one would be, black on the window colour.
INT_PTR on_text_colour(HWND dialog, HDC dc, HWND control) {
  if (control != text_control(dialog)) return FALSE;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
}

LRESULT pass_to_edit(HWND edit, UINT message, WPARAM wparam, LPARAM lparam) {
  return g_result.edit_previous ? CallWindowProcA(g_result.edit_previous, edit, message, wparam, lparam)
                                : DefWindowProcA(edit, message, wparam, lparam);
}

}  // namespace

// --- Interface -------------------------------------------------------------------------------

HWND toggle_result_window(HWND frame, TextStream* stream) {
  if (g_result.window) {
    SendMessageA(g_result.window, WM_CLOSE, 0, 0);
    return nullptr;
  }
  HINSTANCE instance = static_cast<HINSTANCE>(view_host().instance);
  if (!instance) instance = GetModuleHandleA(nullptr);
  check_command(true);
  HWND dialog = CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_RESULT_WINDOW), frame, RESULT_DLG_PROC,
                                   reinterpret_cast<LPARAM>(stream));
  if (!dialog) {
    check_command(false);
    return nullptr;
  }
  // Shown without taking the activation: the diagram window keeps the keyboard.
  ShowWindow(dialog, SW_SHOWNA);
  update_states();
  return dialog;
}

void reload_result_window() {
  if (g_result.window) SendMessageA(g_result.window, WM_COMMAND, kReloadCommand, 0);
}

bool result_window_open() { return g_result.window != nullptr; }

}  // namespace zent

extern "C" INT_PTR CALLBACK RESULT_DLG_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  using namespace zent;
  const ViewHost& host = view_host();
  if (host.window_message)
    if (std::intptr_t answer = host.window_message(dialog, message, wparam, lparam, kResultHelpId))
      return static_cast<INT_PTR>(answer);
  if (tool_window_common_message(dialog, message, wparam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      return on_init_dialog(dialog, lparam);
    case WM_COMMAND:
      if (LOWORD(wparam) == kReloadCommand) on_reload(dialog);
      return TRUE;
    case WM_ACTIVATE:
      on_activate(dialog, wparam);
      return TRUE;
    case WM_SETFOCUS:
      SetFocus(text_control(dialog));
      return TRUE;
    case WM_MOVE:
      note_tool_window_rect(dialog, TOOL_RESULT);
      return TRUE;
    case WM_SIZE:
      on_size(dialog);
      return TRUE;
    case WM_CLOSE:
      on_close(dialog);
      return TRUE;
    case WM_DESTROY:
      on_destroy(dialog);
      return TRUE;
    case kCtl3dSubclassQuery:
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
      return TRUE;
    case WM_CTLCOLORSTATIC:
      return on_text_colour(dialog, reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
      return TRUE;
    default:
      return FALSE;
  }
}

extern "C" LRESULT CALLBACK RESULT_EDIT_PROC(HWND edit, UINT message, WPARAM wparam, LPARAM lparam) {
  using namespace zent;
  switch (message) {
    case WM_CHAR:
      // The control is read-only: every other character (Ctrl+C copies) goes on to it.
      if (wparam != VK_RETURN) return pass_to_edit(edit, message, wparam, lparam);
      jump_to_line_under_caret(edit);
      return 0;
    case WM_LBUTTONDOWN:
      // A click never extends the selection.
      return pass_to_edit(edit, message, wparam & ~static_cast<WPARAM>(MK_SHIFT), lparam);
    case WM_LBUTTONDBLCLK:
      jump_to_line_under_caret(edit);
      return 0;
    case WM_GETDLGCODE:
      // Enter reaches the control as a character, never the dialog's default button.
      return pass_to_edit(edit, message, wparam, lparam) | DLGC_WANTALLKEYS;
    default:
      return pass_to_edit(edit, message, wparam, lparam);
  }
}
