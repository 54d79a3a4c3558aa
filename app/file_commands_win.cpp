// The Win32 side of the File commands: common dialogs, the second instance, the frame's
// commands, the add-in's notice, the user's date and time formats and the About box.
#include "app/file_commands_win.h"

#include <cstring>
#include <string>

#include "app/addin_messages_win.h"
#include "app/app_state.h"
#include "app/command_line.h"
#include "app/file_commands.h"
#include "app/file_dialogs.h"
#include "app/file_dialogs_win.h"
#include "app/frame_host_win.h"
#include "app/frame_state.h"
#include "app/help_status_win.h"
#include "app/resources/about_box_ids.h"
#include "app/startup_win.h"
#include "core/document/document.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "editor/list_print.h"
#include "editor/print_job_win.h"

namespace zent {

namespace {

// "6.0" and "E": the version and its edition letter.
constexpr unsigned kVersionTextId = 157;

int dialog_run(WindowRef owner, unsigned title_id, FileDialogRun* run) {
  return run_file_dialog(static_cast<HWND>(owner), title_id, run);
}

// A second ZENT-CPP on `path` with this run's settings file, at no particular line.
bool start_second_instance(const char* path, bool read_only) {
  return start_new_instance(path, 0, read_only);
}

void send_frame_command(WindowRef frame, unsigned command) {
  if (frame) SendMessageA(static_cast<HWND>(frame), WM_COMMAND, command, 0);
}

void close_frame(WindowRef frame) {
  if (frame) SendMessageA(static_cast<HWND>(frame), WM_CLOSE, 0, 0);
}

void about_box(WindowRef frame, std::uint32_t free_kb) {
  show_about_box(static_cast<HWND>(frame), free_kb);
}

// The add-in hears the name in a WM_COPYDATA block.
void notify_addin(const char* path) { send_changed_file(path); }

void arrow_cursor() { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }

bool change_directory(const char* path) { return SetCurrentDirectoryA(path) != 0; }

// --- The About box -----------------------------------------------------------------------

INT_PTR about_init(HWND dialog, LPARAM free_kb) {
  std::string memory = text(IDS_FREE_MEMORY) + std::to_string(static_cast<unsigned long>(free_kb)) + " KB";
  SetDlgItemTextA(dialog, IDC_ABOUT_FREE_MEMORY, memory.c_str());
  char version[64] = "";
  GetDlgItemTextA(dialog, IDC_ABOUT_VERSION, version, sizeof version);
  std::string full = std::string(version) + text(kVersionTextId) + text(IDS_VERSION_LETTER);
  SetDlgItemTextA(dialog, IDC_ABOUT_VERSION, full.c_str());
  SetFocus(GetDlgItem(dialog, IDOK));
  return FALSE;  // the focus is set
}

INT_PTR about_command(HWND dialog, WPARAM wparam) {
  const unsigned id = LOWORD(wparam);
  if (id != IDOK && id != IDCANCEL) return FALSE;
  EndDialog(dialog, id);
  return TRUE;
}

// While Print runs the status line says a printout is prepared, and F1 opens its topic.
constexpr std::uint32_t kPrintHelpContext = 500;

// A print job's page on the status line, and the prompt and help context of the command.
void install_print_status() {
  PrintStatusHooks status;
  status.show_text = show_status_string;
  status.begin = [] {
    push_context(IDS_STATUS_PREPARING_PRINTOUT, CONTEXT_STATUS);
    push_context(kPrintHelpContext, CONTEXT_HELP);
  };
  status.end = [] { pop_context(CONTEXT_STATUS | CONTEXT_HELP); };
  status.batch_request = [] {
    BatchPrintRequest request;
    if (!app_state) return request;
    request.batch_print = app_state->batch_print != 0;
    request.mode = app_state->print_structure_mode;
    request.has_start_line = app_state->start_line != 0;
    return request;
  };
  status.set_structure_list_type = [](int type) {
    if (app_state) app_state->levellist_type = static_cast<std::uint16_t>(type);
  };
  set_print_status_hooks(status);
}

}  // namespace

void fill_file_command_host(FileCommandHost* host) {
  if (!host) return;
  host->run_file_dialog = dialog_run;
  host->start_new_instance = start_second_instance;
  host->send_frame_command = send_frame_command;
  host->close_frame = close_frame;
  host->show_about_box = about_box;
  host->free_memory_kb = system_free_memory_kb;
  host->notify_addin = notify_addin;
  host->renew_titles = renew_window_titles;
  host->arrow_cursor = arrow_cursor;
  host->change_directory = change_directory;
  host->print_command = [](WindowRef frame) { return print_command(static_cast<HWND>(frame)); };
  install_print_job_platform(nullptr);
  install_print_status();
}

// The stamp (seconds since 1970, UTC) in the user's short date and time formats of WIN.INI
// [intl], as print dates are written.
char* format_user_time_stamp(std::uint32_t time) {
  char text[64];
  format_intl_date_time(kIntlDate | kIntlTime, sizeof text, text, time);
  return pool_strdup(text);
}

void show_about_box(HWND frame, unsigned long free_kb) {
  hpm_dialog_box_param(app_instance, MAKEINTRESOURCEA(IDD_ABOUT_BOX), frame, INFOBOX_PROC,
                       static_cast<LPARAM>(free_kb), IDD_ABOUT_BOX);
}

}  // namespace zent

extern "C" INT_PTR CALLBACK INFOBOX_PROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      return zent::about_init(dialog, lparam);
    case WM_COMMAND:
      return zent::about_command(dialog, wparam);
    default:
      return FALSE;
  }
}
