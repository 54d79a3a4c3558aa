// Win32 side of program runs: commands, the prompt dialog, timer 1 and the run's host.
#include "app/program_run_win.h"

#include <commdlg.h>

#include <cctype>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/dialog_helpers_win.h"
#include "app/file_commands.h"
#include "app/file_prompts.h"
#include "app/frame_helpers.h"
#include "app/frame_state.h"
#include "app/help_status_win.h"
#include "app/program_dialogs_win.h"
#include "app/program_list.h"
#include "app/program_list_win.h"
#include "app/program_run.h"
#include "app/recent_files.h"
#include "app/resources/frame_ids.h"
#include "app/resources/program_run_ids.h"
#include "app/result_window_win.h"
#include "core/document/document.h"
#include "core/formats/diagram_file.h"
#include "core/platform/codepage.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/selected_text.h"
#include "editor/view.h"
#include "editor/view_commands.h"
#include "render/colors.h"

namespace zent {
namespace {

constexpr UINT_PTR PROGRAM_TIMER = 1;
constexpr UINT PROGRAM_TIMER_MS = 500;

// Set by install_program_run_host. The host callbacks below take no window argument, so they reach
// the frame through this.
HWND run_frame = nullptr;

// What dialog 580 works on: the question and the answer it gives back.
struct PromptDialog {
  // Borrowed from the caller of ask_prompt, which stays inside the dialog call for as long as this
  // is used.
  const PromptRequest* request;
  // Filled only by prompt_ok, so a cancelled dialog leaves it empty.
  std::string answer;
};

std::string document_path() { return current_file ? current_file->path : ""; }
std::string export_path() { return export_file ? export_file->path : ""; }
// The member pointer picks which of the 260-character directory fields is read; without file_paths
// the result is empty.
std::string dir_of(char (FilePaths::*field)[260]) { return file_paths ? std::string(file_paths->*field) : std::string(); }

std::string selected_text() {
  if (!current_view) return "";
  char* text = copy_selected_text(current_view, 0xFFFF, 0);
  if (!text) return "";
  // The block belongs to this function: it is copied first and then given back with free_block.
  std::string copy = text;
  free_block(text);
  return copy;
}

bool ask_prompt(const PromptRequest& request, std::string& answer) {
  PromptDialog state = {&request, ""};
  const INT_PTR result =
      hpm_dialog_box_param(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PROGRAM_PROMPT), run_frame,
                           PROMPTBOXDLGPROC, reinterpret_cast<LPARAM>(&state), 0);
  // prompt_ok ends the dialog with 1 and Cancel with 0; a dialog that could not be created does
  // not give 1 either. In those cases `answer` stays untouched.
  if (result != 1) return false;
  answer = state.answer;
  return true;
}

bool save_or_export(unsigned command) {
  // Cleared first, so a command that ends without reaching a write counts as failed. SendMessageA
  // returns only after the frame has handled the command, so the flag can be read right away.
  last_write_ok = 0;
  SendMessageA(run_frame, WM_COMMAND, command, 0);
  return last_write_ok != 0;
}

bool temp_file_name(std::string& name) {
  char dir[MAX_PATH];
  char file[MAX_PATH];
  const DWORD n = GetTempPathA(sizeof dir, dir);
  // GetTempPathA returns the size it needs when the buffer is too small, hence the upper check.
  // With 0 as the unique number GetTempFileNameA also creates the file empty, so the name is taken
  // on disk from here on and the file has to be deleted later.
  if (n == 0 || n >= sizeof dir || !GetTempFileNameA(dir, "ZEN", 0, file)) return false;
  name = file;
  return true;
}

bool write_file(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  const BOOL closed = CloseHandle(file);
  // A short write and a failed close count as failures too, so true means that every byte was
  // accepted.
  return wrote && closed && written == bytes.size();
}

std::string command_interpreter() {
  char name[MAX_PATH];
  const DWORD n = GetEnvironmentVariableA("COMSPEC", name, sizeof name);
  // 0 means the variable is missing or empty; a value of sizeof name or more is the room needed,
  // with nothing usable in the buffer.
  return n > 0 && n < sizeof name ? std::string(name) : std::string();
}

std::string current_directory() {
  char dir[MAX_PATH];
  const DWORD n = GetCurrentDirectoryA(sizeof dir, dir);
  return n > 0 && n < sizeof dir ? std::string(dir) : std::string();
}

std::string full_path(const std::string& path) {
  char buffer[MAX_PATH];
  return make_full_path(buffer, path.c_str(), sizeof buffer) ? std::string(buffer) : path;
}

int first_byte(const std::string& path) {
  // Sharing for writing lets the file be opened even while another process still has it open for
  // output.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  unsigned char byte = 0;
  DWORD got = 0;
  const BOOL read = ReadFile(file, &byte, 1, &got, nullptr);
  CloseHandle(file);
  // Reading an empty file succeeds with got == 0, which gives -1. The byte is unsigned, so 0xFF
  // comes back as 255 and cannot be mistaken for -1.
  return read && got == 1 ? byte : -1;
}

void watch(bool on) {
  if (on) {
    SetTimer(run_frame, PROGRAM_TIMER, PROGRAM_TIMER_MS, nullptr);
  } else {
    KillTimer(run_frame, PROGRAM_TIMER);
  }
  // The menus are the reverse of the timer: grayed while it runs, enabled once it is stopped.
  enable_program_menus(run_frame, !on);
}

void open_show_file(const std::string& name) {
  if (name.empty()) {
    // Set before the command is sent, because the Open dialog runs inside SendMessageA.
    if (app_state) app_state->program_open_pending = 1;
    SendMessageA(run_frame, WM_COMMAND, CMD_OPEN, 0);
    return;
  }
  char file[MAX_PATH];
  copy_bounded(file, name.c_str(), sizeof file);
  ansi_upper(file);
  // Both flags were stored by program_menu_command when the program was started; by the time it
  // ends the keys may long be released. Ctrl forces a new instance, while the separate-window
  // choice counts only when the current document is not empty.
  const bool ctrl = app_state && app_state->program_ctrl_held;
  const bool separate = app_state && app_state->program_open_separate && !is_document_empty();
  if (ctrl || separate) {
    // Used up here, so the Ctrl state does not carry over to a later show file.
    if (app_state) app_state->program_ctrl_held = 0;
    start_new_instance(file, 0, false);
    return;
  }
  if (!may_replace_document(run_frame)) return;
  if (open_command_line_file(run_frame, file)) notify_file_changed(file);
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void check_changed_files() {
  // A disabled frame usually means a modal dialog is open, so the check is only marked as pending
  // instead of being posted.
  if (IsWindowEnabled(run_frame))
    PostMessageA(run_frame, WM_COMMAND, CMD_CHECK_CHANGED, 0);
  else
    pending_change_check = 1;
}

void browse_for_answer(HWND dialog, const PromptDialog& state) {
  const std::string filter_name = text(IDS_FILTER_ALL_FILES);
  const std::string pattern = text(IDS_ALL_FILES_PATTERN);
  // The dialog expects name and pattern each ended by a zero, and one more zero after the last
  // pair. The string must outlive the call, since ofn only points into it.
  std::string filter = filter_name + '\0' + pattern + '\0' + '\0';
  char file[MAX_PATH] = "";
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = state.request->question.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_SHAREAWARE | OFN_ENABLEHOOK;
  ofn.lpfnHook = STDBROWSERHOOKPROC;
  if (hpm_get_open_file_name(&ofn, IDH_PROGRAM_PROMPT_BROWSE)) {
    // A path longer than the room left would be cut: it is not taken.
    if (std::strlen(file) <= state.request->limit)
      SetDlgItemTextA(dialog, IDC_PROMPT_ANSWER, file);
    else
      MessageBeep(MB_ICONEXCLAMATION);
  }
  // Pressing Browse can leave it as the default button; this gives Enter back to OK.
  SendMessageA(dialog, DM_SETDEFID, IDOK, 0);
  select_control_text(dialog, IDC_PROMPT_ANSWER);
}

INT_PTR prompt_init(HWND dialog, PromptDialog* state) {
  // Kept in the dialog for prompt_command, since later messages do not carry the pointer.
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  const PromptRequest& request = *state->request;
  HWND edit = GetDlgItem(dialog, IDC_PROMPT_ANSWER);
  HWND button = GetDlgItem(dialog, IDC_PROMPT_BROWSE);
  if (request.browse) {
    place_browse_button(dialog, IDC_PROMPT_ANSWER, IDC_PROMPT_BROWSE);
  } else {
    // A plain question: the field takes the button's room.
    RECT field, knob;
    GetWindowRect(edit, &field);
    GetWindowRect(button, &knob);
    // GetWindowRect gives screen coordinates but MoveWindow wants the dialog's client coordinates.
    // A RECT is mapped as its two corner points, hence the 2.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&field), 2);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&knob), 2);
    ShowWindow(button, SW_HIDE);
    // Hiding alone would leave the button reachable by its keyboard mnemonic.
    EnableWindow(button, FALSE);
    // The field keeps its left edge and ends where the button ended: with a field from 10 to 200
    // and a button ending at 230, the new width is 220.
    MoveWindow(edit, field.left, field.top, knob.right - field.left, field.bottom - field.top, FALSE);
  }
  SetWindowTextA(dialog, request.title.c_str());
  SetDlgItemTextA(dialog, IDC_PROMPT_QUESTION, request.question.c_str());
  // A limit of 0 would mean the control's maximum, so the request must hold at least 1. The limit
  // binds typing and pasting but not text set by the program, which is why browse_for_answer
  // checks the length itself.
  SendMessageA(edit, EM_LIMITTEXT, request.limit, 0);
  SetFocus(edit);
  // FALSE tells the dialog manager to keep the focus set above.
  return FALSE;
}

INT_PTR prompt_ok(HWND dialog, PromptDialog* state) {
  const std::size_t limit = state->request->limit;
  // One extra character for the closing zero. With limit 5 and the answer "ab" the buffer has 6
  // characters, n is 2 and the string is cut back to 2.
  std::string answer(limit + 1, '\0');
  const int n = GetDlgItemTextA(dialog, IDC_PROMPT_ANSWER, &answer[0], static_cast<int>(limit + 1));
  answer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  state->answer = answer;
  EndDialog(dialog, 1);
  return TRUE;
}

INT_PTR prompt_command(HWND dialog, WPARAM wparam) {
  PromptDialog* state = reinterpret_cast<PromptDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
  // Controls can send WM_COMMAND before WM_INITDIALOG has stored the state.
  if (!state) return FALSE;
  switch (LOWORD(wparam)) {
    case IDOK:
      return prompt_ok(dialog, state);
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    case IDC_PROMPT_BROWSE:
      browse_for_answer(dialog, *state);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR CALLBACK PROMPTBOXDLGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return prompt_init(dialog, reinterpret_cast<PromptDialog*>(lparam));
    case WM_COMMAND:
      return prompt_command(dialog, wparam);
    default:
      return FALSE;
  }
}

UINT_PTR CALLBACK STDBROWSERHOOKPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // The same buttons and file-type list as the program browse dialogs.
  return HOOK_PROGRAM_PROC(dialog, message, wparam, lparam);
}

void install_program_run_host(HWND frame) {
  // Has to happen before any host callback runs, as they send their messages and timers to this
  // window.
  run_frame = frame;
  ProgramRunHost host;
  host.selected_text = selected_text;
  host.document_path = document_path;
  host.export_path = export_path;
  host.open_save_dir = [] { return dir_of(&FilePaths::save_dir); };
  host.insert_file_dir = [] { return dir_of(&FilePaths::insert_dir); };
  host.export_dir = [] { return dir_of(&FilePaths::export_dir); };
  host.command_interpreter = command_interpreter;
  host.prompt = ask_prompt;
  host.save_or_export = save_or_export;
  host.temp_file_name = temp_file_name;
  host.write_file = write_file;
  host.delete_file = [](const std::string& path) { DeleteFileA(path.c_str()); };
  host.current_directory = current_directory;
  host.change_directory = [](const std::string& path) { return change_directory(path.c_str()) != 0; };
  host.full_path = full_path;
  host.watch = watch;
  host.result_window_open = result_window_open;
  host.reload_result_window = reload_result_window;
  host.show_result_window = [] { toggle_result_window(run_frame, nullptr); };
  host.first_byte = first_byte;
  host.open_show_file = open_show_file;
  host.check_changed_files = check_changed_files;
  set_program_run_host(host);
}

int program_menu_command(HWND frame, unsigned command, unsigned code) {
  if (command == CMD_RESULT_FILE) {
    toggle_result_window(frame, nullptr);
    return 1;
  }
  // The dispatcher sends program commands only while no program is watched; run_program
  // refuses an index the list does not have.
  if (!program_list || command < CMD_PROGRAM_FIRST) return 0;
  // Cannot wrap below zero, because smaller commands were turned away above; CMD_PROGRAM_FIRST
  // itself is index 0.
  const unsigned index = command - CMD_PROGRAM_FIRST;
  // The keys are captured before anything else and kept in app_state, since open_show_file needs
  // them only after the program has ended. Code 1 is what WM_COMMAND carries for an accelerator.
  capture_modifier_keys(code == 1);
  const unsigned keys = captured_modifier_keys();
  if (app_state) {
    app_state->program_open_separate = use_separate_window(keys, file_in_separate_window) ? 1 : 0;
    app_state->program_ctrl_held = (keys & HELD_KEY_CTRL) ? 1 : 0;
  }
  return run_program(static_cast<int>(index), frame);
}

// The host installed at start-up works on the frame already.
int run_program(int index, HWND) {
  if (!program_list) return 0;
  // The list as second argument selects the overload of program_run.h, so this is not a recursion.
  return run_program(index, *program_list);
}

LRESULT poll_program_end(HWND, UINT_PTR timer) {
  // Ticks of other timers are ignored.
  if (timer != PROGRAM_TIMER || !program_list) return 0;
  poll_program_end(*program_list);
  return 0;
}

void enable_program_menus(HWND frame, bool enable) {
  HMENU menu = frame ? GetMenu(frame) : nullptr;
  if (!menu) return;
  EnableMenuItem(menu, CMD_PROGRAM_LINKING, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
  // An empty list keeps its popup gray.
  enable_execute_popup(menu, enable && program_list && program_list->count > 0);
  // Changes to items of the menu bar do not show until the bar is redrawn.
  DrawMenuBar(frame);
}

void free_program_list(HWND frame) {
  // A run that leaves the recent lists alone (an unattended run nobody has seen) leaves the
  // rest of the settings file alone too.
  const bool keep_settings = recent_lists_kept(frame && IsWindowVisible(frame));
  // Has to come before release_program_list, as it still works on the list; a null name leaves the
  // settings file unwritten.
  if (program_list) close_program_runs(*program_list, keep_settings ? nullptr : settings_file_name);
  if (frame) KillTimer(frame, PROGRAM_TIMER);
  if (program_list) program_list->watching = 0;
  release_program_list();
}

char* make_full_path(char* buffer, const char* path, std::size_t size) {
  if (!buffer || !path || !*path || size == 0) return nullptr;
  char* name = nullptr;
  const DWORD n = GetFullPathNameA(path, static_cast<DWORD>(size), buffer, &name);
  // A result of size or more is the room needed, not a length, so a path that does not fit fails
  // instead of being cut.
  if (n == 0 || n >= size) return nullptr;
  return buffer;
}

int change_directory(const char* path) {
  // Only paths starting with a drive letter and colon are taken; a relative path or one starting
  // with two backslashes returns 0 and leaves the directory as it was.
  if (!path || std::strlen(path) < 2 || path[1] != ':' || !std::isalpha(static_cast<unsigned char>(path[0])))
    return 0;
  std::string dir = path;
  // "C:" alone would mean the current directory of that drive; with the backslash it becomes
  // "C:\", the root. "C:\WORK" becomes "C:\WORK\".
  if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return SetCurrentDirectoryA(dir.c_str()) ? 1 : 0;
}

}  // namespace zent
