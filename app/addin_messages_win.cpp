// The add-in's requests to the frame and the frame's notices to the add-in.
//
// Names and line lists cross the process boundary as WM_COPYDATA blocks whose dwData is the
// registered id of the request; they are taken only from the attached add-in's own window.
// The plain registered forms of the block requests name no block this process could read:
// they are answered 0 and their parameters are never taken as addresses.
#include "app/addin_messages_win.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/addin_protocol.h"
#include "app/addin_win.h"
#include "app/app_state.h"
#include "app/context_menu_win.h"
#include "app/frame_host_win.h"
#include "app/frame_state.h"
#include "app/startup_win.h"
#include "core/document/document.h"
#include "editor/mouse_modes.h"
#include "editor/print_job.h"
#include "editor/related_line.h"
#include "editor/special_lines.h"
#include "editor/view.h"
#include "editor/view_commands.h"

namespace zent {
namespace {

// How long a notice may wait for the add-in; a hung add-in is given up at once.
constexpr UINT kNoticeTimeoutMs = 3000;

std::uint32_t handle_bits(HWND window) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
}

// The request comes from another thread or process and none of the program's windows is
// active: the user is elsewhere.
bool sent_while_program_inactive() {
  if (!InSendMessage()) return false;
  HWND foreground = GetForegroundWindow();
  DWORD process = 0;
  if (foreground) GetWindowThreadProcessId(foreground, &process);
  return process != GetCurrentProcessId();
}

// A request sent by another thread while the document holds unsaved changes would lose them
// unasked: refused.
bool would_drop_edits() {
  return InSendMessage() && app_state && app_state->document_modified;
}

// The block comes from the attached add-in: its window is the sender and still belongs to
// the process that was attached.
bool from_attached_addin(HWND sender) {
  HWND addin = attached_addin_window();
  if (!addin || sender != addin) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(addin, &process);
  return process != 0 && process == addin_connection->process_id;
}

LRESULT pos_number(HWND frame, WPARAM edit, LPARAM line) {
  if (!addin_program_idle()) return 0;
  const bool flag = edit != 0;
  return go_to_line(frame, static_cast<std::uint32_t>(line), flag, flag, false);
}

LRESULT load_file(HWND frame, const COPYDATASTRUCT& block) {
  NameBlock request;
  if (!decode_name_block(block.lpData, block.cbData, &request, false)) return 0;
  if (!addin_program_idle() || would_drop_edits()) return 0;
  if (sent_while_program_inactive()) addin_connection->driven = 1;
  const std::uint16_t flags = LOWORD(request.lparam) ? OPEN_READ_ONLY : 0;
  const int opened = open_document(frame, request.name.c_str(), 0, flags);
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  send_changed_file(opened && current_file ? current_file->path : "*");
  if (app_state) app_state->embedded_start = 0;
  renew_window_titles();
  return opened ? 1 : 0;
}

LRESULT close_program(HWND frame) {
  if (!addin_program_idle() || would_drop_edits()) return 1;
  return SendMessageA(frame, WM_CLOSE, 0, 0);
}

LRESULT current_position() {
  if (!addin_program_idle() || !current_view) return 0;
  const Construct* first = current_view->selection_first;
  if (!first || current_view->caret.line == -1 || first->line == 0) return 0;
  return static_cast<LRESULT>(first->line) + current_view->caret.line;
}

LRESULT get_from_line(WPARAM relation, LPARAM line) {
  if (!addin_program_idle()) return 0;
  return find_related_line(static_cast<int>(relation), static_cast<std::uint32_t>(line));
}

// Only the attached add-in gets here (copy_data).
LRESULT set_lines(const COPYDATASTRUCT& block) {
  LinesBlock request;
  if (!addin_program_idle()) return 0;
  if (!decode_lines_block(block.lpData, block.cbData, &request)) return 0;
  bool done = true;
  if (request.lines.empty()) clear_special_lines();
  else done = set_special_lines(static_cast<std::uint32_t>(request.lines.size()), request.lines.data());
  refresh_diagram_windows(false);
  return done ? 1 : 0;
}

LRESULT copy_data(HWND frame, HWND sender, const COPYDATASTRUCT* block) {
  if (!block || !from_attached_addin(sender)) return 0;
  const RegisteredMessages& m = registered_messages;
  if (m.load_file && block->dwData == m.load_file) return load_file(frame, *block);
  if (m.set_special_lines && block->dwData == m.set_special_lines) return set_lines(*block);
  return 0;
}

// The add-in hears a notice; a hung or stopped add-in holds the program up for at most the
// timeout.
void notify(HWND addin, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutA(addin, message, wparam, lparam, SMTO_ABORTIFHUNG, kNoticeTimeoutMs,
                      &ignored);
}

}  // namespace

bool addin_program_idle() {
  // The logical left button is the physical right one when the buttons are swapped.
  const int left = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  return current_mouse_mode == MOUSE_MODE_NORMAL && GetAsyncKeyState(left) >= 0 &&
         !is_menu_active() && frame_window && IsWindowEnabled(frame_window) &&
         !print_job_running();
}

bool addin_request_message(HWND frame, UINT message, WPARAM wparam, LPARAM lparam,
                           LRESULT* result) {
  const RegisteredMessages& m = registered_messages;
  if (message == WM_COPYDATA) {
    *result = copy_data(frame, reinterpret_cast<HWND>(wparam),
                        reinterpret_cast<const COPYDATASTRUCT*>(lparam));
    return true;
  }
  if (message == 0) return false;
  if (message == m.pos_number) *result = pos_number(frame, wparam, lparam);
  else if (message == m.load_file || message == m.set_special_lines) *result = 0;
  else if (message == m.close) *result = close_program(frame);
  else if (message == m.get_current_position) *result = current_position();
  else if (message == m.get_from_line) *result = get_from_line(wparam, lparam);
  else if (message == m.get_addin_menu_pos) *result = addin_menu_position(frame);
  else if (message == m.enable_addin_command) *result = enable_addin_command(frame, wparam, lparam);
  else return false;
  return true;
}

void send_changed_file(const char* path) {
  HWND addin = attached_addin_window();
  if (!addin || !registered_messages.changed_file) return;
  std::vector<std::uint8_t> data =
      encode_name_block(handle_bits(frame_window), 0, path ? path : "");
  COPYDATASTRUCT block = {};
  block.dwData = registered_messages.changed_file;
  block.cbData = static_cast<DWORD>(data.size());
  block.lpData = data.data();
  notify(addin, WM_COPYDATA, reinterpret_cast<WPARAM>(frame_window),
         reinterpret_cast<LPARAM>(&block));
}

void request_special_lines() {
  HWND addin = attached_addin_window();
  if (!addin || !registered_messages.request_special_lines || print_job_running()) return;
  notify(addin, registered_messages.request_special_lines,
         reinterpret_cast<WPARAM>(frame_window), 0);
}

}  // namespace zent
