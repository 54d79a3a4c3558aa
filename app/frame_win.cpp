// The frame window procedure (one named function per message), the command dispatcher, the
// batch messages and the message loop.
#include "app/frame_win.h"

#include <shellapi.h>

#include <string>
#include <vector>

#include "app/addin_messages_win.h"
#include "app/addin.h"
#include "app/addin_win.h"
#include "app/app_state.h"
#include "app/batch_requests_win.h"
#include "app/browser_client_win.h"
#include "app/command_line.h"
#include "app/context_menu_win.h"
#include "app/dispatch.h"
#include "app/export_command.h"
#include "app/external_editor_win.h"
#include "app/file_commands.h"
#include "app/file_dialogs.h"
#include "app/file_prompts.h"
#include "app/frame_helpers.h"
#include "app/frame_helpers_win.h"
#include "app/frame_host_win.h"
#include "app/frame_state.h"
#include "app/frame_views_win.h"
#include "app/help_status.h"
#include "app/help_status_win.h"
#include "app/help_text.h"
#include "app/help_text_win.h"
#include "app/input_hooks.h"
#include "app/key_filters.h"
#include "app/program_dialogs_win.h"
#include "app/program_list.h"
#include "app/program_run.h"
#include "app/program_run_win.h"
#include "app/recent_files.h"
#include "app/resources/frame_ids.h"
#include "app/resources/toolbar_ids.h"
#include "app/settings_dialogs_win.h"
#include "app/startup_win.h"
#include "app/toolbar_host_win.h"
#include "app/transfer_client_win.h"
#include "core/document/document.h"
#include "core/document/edition_hooks.h"
#include "core/formats/text_stream.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/settings/font_spec.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/inplace_edit_win.h"
#include "editor/menu_state_win.h"
#include "editor/mouse_modes.h"
#include "editor/overview_win.h"
#include "editor/print_job.h"
#include "editor/printer_setup_win.h"
#include "editor/search_win.h"
#include "editor/structure_list_win.h"
#include "editor/text_edit.h"
#include "editor/view.h"
#include "editor/view_commands.h"
#include "editor/view_host.h"
#include "editor/tool_windows.h"
#include "render/fonts.h"
#include "render/representation_dialog_win.h"

namespace zent {

namespace {

// Closing without questions: set by end_batch_run, read by WM_CLOSE.
bool closing_unattended = false;

// A changed printer that reached the frame while a print job served its messages would
// have worked on the job's printer context: it waits for the job's end. (Batch requests wait
// for the program to be idle on their own.)
bool held_printer_change = false;
// WM_DEVMODECHANGE carries a string and so cannot be posted: the held change comes as this.
constexpr UINT kHeldPrinterChange = WM_APP + 0x50;

// The print job has ended: what it held back comes again as the messages it came as.
void take_up_held_messages() {
  HWND frame = frame_window;
  if (frame && IsWindow(frame)) {
    if (held_printer_change) PostMessageA(frame, kHeldPrinterChange, 0, 0);
  }
  held_printer_change = false;
}

KeyModifiers held_modifiers() {
  KeyModifiers held;
  held.shift = GetKeyState(VK_SHIFT) < 0;
  held.ctrl = GetKeyState(VK_CONTROL) < 0;
  held.alt = GetKeyState(VK_MENU) < 0;
  return held;
}

bool frame_minimized() { return frame_window && IsIconic(frame_window); }

// --- Command handlers -----------------------------------------------------------------------
// Each returns 1 when the command did its work.

int escape_command(HWND frame, LPARAM) {
  // The Overview's "select visible area" prompt gives way to its help prompt.
  StatusBarSink* bar = status_bar_sink();
  const bool area_prompt = bar && bar->exists() && bar->text() == text(10118);
  push_context(HELP_CONTEXT_INDEX, HPM_HELP | HPM_REPLACE);
  show_status_text(area_prompt ? 10119 : 10102);
  // A button held on either bar is let go without its click.
  cancel_tool_press(toolbox_window);
  cancel_tool_press(toolbar_window);
  if (diagram_capture_active()) {
    HWND view = current_diagram_window();
    if (view) SendMessageA(view, registered_messages.cancel_mouse_mode, 0, 0);
    return 1;
  }
  // A drag of the Overview's rectangle ends with the rectangle put back.
  if (HWND captured = GetCapture(); captured && captured == overview_window()) {
    SendMessageA(captured, registered_messages.cancel_mouse_mode, 0, 0);
    return 1;
  }
  // Esc ends a pending insertion first; only without one does it clear the selection.
  if (current_mouse_mode == MOUSE_MODE_INSERTION_POINT) {
    cancel_insertion_mode(frame);
    return 1;
  }
  clear_current_selection();
  return 1;
}

// Enter in the frame: the double-click command of the current selection.
int double_click_command(HWND frame) {
  if (!GetMenu(frame) || diagram_capture_active() || GetActiveWindow() != frame ||
      !current_diagram_window() || !current_view || !current_view->selection_first)
    return 0;
  // The menu states first, so that the command's item tells whether it may run.
  SendMessageA(frame, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(frame)), 0);
  Construct* first = current_view->selection_first;
  Construct* last = current_view->selection_last ? current_view->selection_last : first;
  return run_double_click_command(frame, first, last) ? 1 : 0;
}

// A program run keeps the frame disabled, and a minimised frame waits for its restore.
bool change_check_may_run(HWND frame) { return IsWindowEnabled(frame) && !IsIconic(frame); }

int check_changed_command(HWND frame) {
  if (!change_check_may_run(frame)) {
    pending_change_check = 1;
    return 0;
  }
  check_changed_on_disk(frame);
  return 1;
}

int run_handler(HWND frame, const CommandRoute& route, unsigned id, unsigned code, LPARAM control) {
  using G = CommandGroup;
  switch (route.group) {
    case G::scroll_view: {
      HWND view = current_diagram_window();
      if (!view) return 0;
      SendMessageA(view, WM_COMMAND, MAKEWPARAM(id, code), control);
      return 1;
    }
    case G::file:
    case G::file_save:
    case G::about:
      return file_command(frame, id, code);
    case G::recent_open:
      return open_recent_file(frame, id);
    case G::generate:
      return generate_command(frame, static_cast<std::uint16_t>(id));
    case G::export_file:
      return run_export(frame, id);
    case G::overwrite:
      // The editors' flag is the frame's own (start-up points it at AppState).
      toggle_overwrite_mode();
      update_key_panes();
      inplace_frame_command(frame, static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(code));
      return 1;
    case G::inplace_message:
    case G::inplace_ok:
    case G::inplace_cancel:
    case G::inplace_toggle:
    case G::inplace_select_all:
      inplace_frame_command(frame, static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(code));
      return 1;
    case G::context_help:
      SendMessageA(frame, WM_KEYDOWN, VK_F1, 0);
      return 1;
    case G::clipboard_copy:
      return clipboard_command(frame, static_cast<std::uint16_t>(id));
    case G::edit:
      return edit_command(frame, static_cast<std::uint16_t>(id), control);
    case G::insert:
      return insert_command(frame, static_cast<std::uint16_t>(id), control);
    case G::enclose:
      return enclose_command(frame, static_cast<std::uint16_t>(id));
    case G::view:
      return view_command(frame, static_cast<std::uint16_t>(id), code);
    case G::search:
      return search_command(frame, id);
    case G::new_window:
      return open_new_diagram_window() ? 1 : 0;
    case G::mdi_arrange: {
      UINT message = id == CMD_TILE ? WM_MDITILE : id == CMD_CASCADE ? WM_MDICASCADE : WM_MDIICONARRANGE;
      SendMessageA(mdi_client_window, message, 0, 0);
      return 1;
    }
    case G::mdi_close: {
      HWND view = current_diagram_window();
      // The document keeps at least one window, however the command arrives.
      if (!view || !may_close_current_diagram_window()) return 0;
      SendMessageA(mdi_client_window, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);
      return 1;
    }
    case G::repeat:
      settings.repeat_commands = settings.repeat_commands ? 0 : 1;
      check_menu(frame, CMD_REPEAT, settings.repeat_commands != 0);
      return 1;
    case G::representation:
      if (!representation_command(frame)) return 0;
      notify_document_modified(1, 1);
      settings.settings_changed = 1;
      return 1;
    case G::printer_setup:
      return printer_setup_command(frame);
    case G::fonts:
      if (!choose_font_command(frame, static_cast<int>(id))) return 0;
      if (id == CMD_PRINTER_FONT) printer_layout_changed();
      notify_document_modified(1, 1);
      return 1;
    case G::tool_window:
      if (id == CMD_STRUCTURE_LIST) return structure_list_command(frame);
      if (int done = overview_command(frame, id)) return done;
      return 0;
    case G::status_bar:
      return toggle_status_bar(frame);
    case G::page_numbers:
      return toggle_page_numbers(frame);
    case G::toolbar:
      if (!toolbar_window) return 0;
      show_toolbar(!toolbar_shown());
      return 1;
    case G::toolbox:
      if (toolbox_window) {
        SendMessageA(toolbox_window, WM_CLOSE, 0, 0);
        return 1;
      }
      return create_toolbox(frame) ? 1 : 0;
    case G::transfer:
      return transfer_command(frame, transfer_options);
    case G::transfer_options:
      return transfer_settings_command(frame);
    case G::source_attributes:
      if (!source_attributes_command(frame)) return 0;
      settings.settings_changed = 1;
      return 1;
    case G::save_settings:
      return save_settings_command(frame);
    case G::program:
      return program_menu_command(frame, id, code);
    case G::program_linking:
      if (!program_list_command(frame)) return 0;
      settings.settings_changed = 1;
      return 1;
    case G::editors:
      if (!editors_command(frame)) return 0;
      settings.settings_changed = 1;
      return 1;
    case G::system_info:
      system_info_command(frame);
      return 1;
    case G::help_topic:
      return show_help(HELP_CONTEXT, id) ? 1 : 0;
    case G::help_index:
      return show_help(HELP_INDEX, 0) ? 1 : 0;
    case G::help_on_text:
      return help_on_selected_text(current_view, nullptr) ? 1 : 0;
    case G::help_file_entry:
      help_file_menu_command(frame, id, control);
      return 1;
    case G::escape:
      return escape_command(frame, control);
    case G::double_click:
      return double_click_command(frame);
    case G::check_changed:
      return check_changed_command(frame);
    case G::addin_command: {
      // The add-in's own commands go to the add-in with the command's code as their source
      // (menu, accelerator, toolbox), then as any other id.
      const bool attached = attached_addin_window() != nullptr;
      post_addin_command(static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(code));
      DefFrameProcA(frame, mdi_client_window, WM_COMMAND, id, 0);
      return attached ? 1 : 0;
    }
    case G::browse:
      return browse_command(frame, id, code);
    case G::project:
      if (!project_command(frame)) return 0;
      settings.settings_changed = 1;
      return 1;
    case G::context_menu:
      return show_context_menu(frame, id, control) ? 1 : 0;
    case G::mdi_default:
      DefFrameProcA(frame, mdi_client_window, WM_COMMAND, id, 0);
      return 1;
    default:
      // Not part of the program yet: its menu item is gray.
      return 0;
  }
}

// --- Messages ----------------------------------------------------------------------------

LRESULT frame_create(HWND frame) {
  frame_window = frame;
  set_print_job_end_hook(take_up_held_messages);
  // The toolbar is made hidden; the ToolBar setting shows it.
  create_toolbar(frame);
  CLIENTCREATESTRUCT client = {};
  client.hWindowMenu = GetSubMenu(GetMenu(frame), WINDOW_MENU_POSITION);
  client.idFirstChild = FIRST_MDI_CHILD_ID;
  mdi_client_window = CreateWindowExA(0, "MDICLIENT", nullptr,
                                      WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL,
                                      0, 0, 0, 0, frame, nullptr, app_instance, &client);
  if (!mdi_client_window) return -1;
  ShowWindow(mdi_client_window, SW_SHOW);
  DragAcceptFiles(frame, TRUE);
  return 0;
}

LRESULT frame_destroy(HWND frame) {
  DragAcceptFiles(frame, FALSE);
  stop_hpm(frame);
  frame_destroy_cleanup(app_instance, frame);
  free_program_list(frame);
  forget_tool_bars();
  frame_window = nullptr;
  mdi_client_window = nullptr;
  // The process ends with WM_QUIT's wParam: 0, or why a batch run did not do its work.
  PostQuitMessage(batch_exit_code());
  return 0;
}

LRESULT frame_size(HWND frame, WPARAM type, LPARAM size) {
  if (pending_change_check && !(type & SIZE_MINIMIZED)) {
    pending_change_check = 0;
    PostMessageA(frame, WM_COMMAND, CMD_CHECK_CHANGED, 0);
  }
  if (type == SIZE_MINIMIZED) return 0;
  toolbar_frame_message(frame, WM_SIZE, type, size);
  return 0;
}

// A check owed while a modal box had the frame disabled is made once it is enabled again.
LRESULT frame_enable(HWND frame, WPARAM enabled) {
  if (enabled && pending_change_check && !IsIconic(frame)) {
    pending_change_check = 0;
    PostMessageA(frame, WM_COMMAND, CMD_CHECK_CHANGED, 0);
  }
  return 0;
}

LRESULT frame_close(HWND frame) {
  if (closing_unattended) {
    mark_program_closing();
    DestroyWindow(frame);
  } else if (close_query(frame)) {
    DestroyWindow(frame);
  } else {
    // A close refused because the text edited in place could not be committed for lack of
    // memory says why (and lets allocations succeed again).
    report_out_of_memory();
  }
  return 0;
}

LRESULT frame_query_end_session(HWND frame) {
  return ask_save_changes(frame) && ask_save_settings(frame) ? 1 : 0;
}

LRESULT frame_end_session(HWND frame, WPARAM ending) {
  if (!ending) return 0;
  closing_unattended = true;
  mark_program_closing();
  DestroyWindow(frame);
  final_cleanup(app_instance);
  return 0;
}

LRESULT frame_activate_app(HWND frame, WPARAM active) {
  if (!active) return 0;
  if (addin_connection && addin_connection->attached && addin_connection->driven &&
      message_queue.count) {
    FlashWindow(frame, FALSE);
    show_queued_messages(&addin_connection->driven);
  }
  if (addin_connection) addin_connection->driven = 0;
  post_or_defer_change_check(frame);
  return 0;
}

LRESULT frame_char(HWND frame, WPARAM character, LPARAM data) {
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  if ((data & 0xFFFF) <= 1 && ((character == 13 && !ctrl) || (character == 10 && ctrl))) {
    SendMessageA(frame, WM_COMMAND, MAKEWPARAM(CMD_DOUBLE_CLICK, 1), 0);
    return 0;
  }
  return -1;
}

// A dropped file: the first of them, its whole path.
LRESULT frame_drop_files(HWND frame, HDROP drop) {
  UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  bool go = count > 0;
  if (count > 1)
    go = message_box(IDS_ONLY_ONE_FILE, BOX_OK_CANCEL | BOX_ICON_EXCLAMATION, 0) == BUTTON_OK;
  std::string path;
  if (go) {
    UINT length = DragQueryFileA(drop, 0, nullptr, 0);
    std::vector<char> buffer(length + 1, '\0');
    DragQueryFileA(drop, 0, buffer.data(), length + 1);
    path.assign(buffer.data());
  }
  DragFinish(drop);
  if (!go || path.empty()) return 0;
  SetActiveWindow(frame);
  // A path longer than a document's name can hold is refused, never cut: a cut path would
  // name another file.
  if (path.size() >= sizeof current_file->path) {
    message_box(IDS_UNABLE_TO_OPEN, 0, 0, path.c_str());
    return 0;
  }
  if (!may_replace_document(frame)) return 0;
  open_document(frame, path.c_str(), 0, 0);
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  if (app_state) app_state->embedded_start = 0;
  renew_window_titles();
  return 0;
}

LRESULT frame_command(HWND frame, WPARAM wparam, LPARAM lparam) {
  unsigned id = LOWORD(wparam);
  // The bars' notifications (wParam (id, code), lParam the value) are no commands: they pass
  // no gate of the dispatcher, or a toolbox closed during a print job would stay "open" here
  // after the library destroyed it, and each move of the toolbox would update every command.
  if (id == ID_TOOLBAR_NOTIFY) return toolbar_frame_message(frame, WM_COMMAND, wparam, lparam);
  if (id == ID_TOOLBOX_NOTIFY) return toolbox_notification(frame, WM_COMMAND, wparam, lparam);
  dispatch_command(frame, id, HIWORD(wparam), lparam);
  // After Save an attached add-in may put its special lines back.
  if (id == CMD_SAVE) request_special_lines();
  return 0;
}

// The printer changed: its font is made again and what was laid out for it is stale. While a
// print job runs, its font is selected into the job's context and the job walks those
// layouts: the change waits for the job's end.
LRESULT frame_devmode_change(HWND frame) {
  if (print_job_running()) {
    held_printer_change = true;
    return 0;
  }
  printer_report_armed = 0;
  realize_font_spec(kPrinterFontCommandId, &printer_font, kRealizeMatch | kRealizeCreate, frame);
  printer_layout_changed();
  notify_document_modified(1, 1);
  printer_report_armed = 1;
  return 0;
}

LRESULT frame_win_ini_change(HWND frame, LPARAM section) {
  const char* changed = reinterpret_cast<const char*>(section);
  if (!changed) return 0;
  if (lstrcmpiA(changed, text(IDS_SECTION_PRINTER_PORTS).c_str()) == 0 ||
      lstrcmpiA(changed, text(IDS_SECTION_WINDOWS).c_str()) == 0)
    return frame_devmode_change(frame);
  return 0;
}

// Fonts were added or removed: a font that is gone is replaced and the windows follow.
LRESULT frame_font_change(HWND frame) {
  printer_report_armed = 0;
  if (realize_font_spec(kScreenFontCommandId, &screen_font, kRealizeMatch, frame)) {
    screen_font_changed();
    notify_document_modified(1, 1);
  }
  if (realize_font_spec(kPrinterFontCommandId, &printer_font, kRealizeMatch, frame)) {
    printer_layout_changed();
    notify_document_modified(1, 1);
  }
  printer_report_armed = 1;
  return 0;
}

LRESULT frame_sys_color_change() {
  using ColorChange = BOOL(WINAPI*)();
  HMODULE ctl3d = static_cast<HMODULE>(ctl3d_library);
  if (ctl3d && ctl3d_enabled) {
    FARPROC proc = GetProcAddress(ctl3d, "Ctl3dColorChange");
    if (proc) reinterpret_cast<ColorChange>(reinterpret_cast<void (*)()>(proc))();
  }
  return 0;
}

// A key of a tool window's hot key, addressed to that window or a child or grandchild of
// it with exactly the hot key's modifiers: the window's command closes it as from the menu.
bool translate_tool_hot_key(const MSG* message, HWND tool, const HotKey& hot_key, UINT command) {
  if (!tool || !hot_key.key) return false;
  if (message->message != WM_KEYDOWN && message->message != WM_KEYUP) return false;
  HWND target = message->hwnd;
  bool inside = target == tool || (target && (GetParent(target) == tool ||
                                              (GetParent(target) && GetParent(GetParent(target)) == tool)));
  if (!inside) return false;
  if (!hot_key_matches(hot_key, static_cast<unsigned>(message->wParam), held_modifiers())) return false;
  if (message->message == WM_KEYDOWN)
    SendMessageA(frame_window, WM_COMMAND, MAKEWPARAM(command, 1), 0);
  return true;
}

LRESULT frame_init_menu_popup(HWND frame, HMENU popup) {
  // The Edit popup and its Enclose submenu are refined as they open.
  HMENU edit = edit_popup(GetMenu(frame));
  if (edit && popup == edit) update_edit_popup(frame, popup);
  else if (edit && popup == enclose_popup(edit)) update_enclose_menu(frame, popup);
  // Commands without their handler stay gray whatever else set the popup's states.
  int count = GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    UINT id = GetMenuItemID(popup, i);
    if (command_shown_gray(id)) EnableMenuItem(popup, id, MF_BYCOMMAND | MF_GRAYED);
  }
  return 0;
}

}  // namespace

int post_or_defer_change_check(HWND frame) {
  if (change_check_may_run(frame) && PostMessageA(frame, WM_COMMAND, CMD_CHECK_CHANGED, 0))
    return 1;
  pending_change_check = 1;
  return 0;
}

int dispatch_command(HWND frame, unsigned id, unsigned code, LPARAM control) {
  // A print job serves its messages while it runs: a command that reaches the frame then,
  // from the menu, a key, an add-in or a batch request, would run on the job's tree and
  // printer, so it is left out.
  if (print_job_running()) {
    // A context menu that does not come lets the hooks make the next request.
    if (is_context_menu_command(id)) drop_context_request();
    return 0;
  }
  int result = 0;
  // The program commands route only to programs of the list, and none while one is watched.
  CommandRoute route =
      route_command(id, program_list ? program_list->count : 0, program_is_watched());
  if (!has_memory_for_command(id)) {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
  } else if (edition_command_filter(current_file, static_cast<std::uint16_t>(id), 0) &&
             (is_command_allowed_while_editing(id) || end_inplace_edit_for_command())) {
    if (route.mark) current_command = static_cast<std::uint16_t>(id);
    if (route.prompt_off) set_mode_prompt(0);
    if (route.clear_last_write) last_write_ok = 0;
    if (route.arm_printer_report) printer_report_armed = 1;
    if (route.capture_modifiers && app_state) {
      app_state->held_modifiers = 0;
      if (code != 1) {
        if (GetAsyncKeyState(VK_SHIFT) < 0) app_state->held_modifiers |= HELD_SHIFT;
        if (GetAsyncKeyState(VK_CONTROL) < 0) app_state->held_modifiers |= HELD_CTRL;
      }
    }
    if (route.cancel_insertion && !diagram_capture_active()) cancel_insertion_mode();
    result = run_handler(frame, route, id, code, control);
    if (route.mark_after) current_command = static_cast<std::uint16_t>(id);
    // The menu (and its buttons) and the Structure list's highlight follow what the command
    // changed, through the host's hook.
    const ViewHost& host = view_host();
    if (IsWindow(frame)) {
      if (host.update_command_states) host.update_command_states(frame);
      else update_command_states(frame);
    }
  }
  // A context menu the command did not show (no memory, an edit that could not end) is
  // dropped, or its pending request would keep every later one and the hook keys dead.
  if (is_context_menu_command(id)) drop_context_request();
  report_out_of_memory();
  report_out_of_disk_space(static_cast<unsigned char>(full_disk_drive));
  full_disk_drive = 0;
  return result;
}

void end_batch_run(HWND frame) {
  closing_unattended = true;
  PostMessageA(frame, WM_CLOSE, 0, 0);
}

void mark_built_commands() {
  clear_built_commands();
  set_commands_built(CMD_NEW, CMD_SAVE, true);
  // The add-in's commands, while one is attached and has put them on its popup.
  set_commands_built(FIRST_ADDIN_COMMAND, LAST_ADDIN_COMMAND, true);
  set_commands_built(CMD_SAVE_AS, CMD_SAVE_AS, true);
  set_commands_built(CMD_SAVE_AS_OTHER, CMD_SAVE_AS_OTHER, true);
  set_commands_built(CMD_EXPORT, CMD_EXPORT_AS, true);
  set_commands_built(CMD_ABOUT, CMD_ABOUT, true);
  set_commands_built(CMD_EXIT, CMD_EXIT, true);
  set_commands_built(CMD_REPEAT, CMD_REPEAT, true);
  set_commands_built(CMD_STATUS_BAR, CMD_PAGE_NUMBERS, true);
  set_commands_built(CMD_TOOLBAR, CMD_TOOLBOX, true);
  set_commands_built(CMD_REPRESENTATION, CMD_REPRESENTATION, true);
  set_commands_built(CMD_SCREEN_FONT, CMD_SCREEN_FONT, true);
  set_commands_built(CMD_PRINTER_FONT, CMD_PRINTER_FONT, true);
  set_commands_built(CMD_PRINT, CMD_PRINT, true);
  set_commands_built(CMD_PRINTER_SETUP, CMD_PRINTER_SETUP, true);
  set_commands_built(CMD_SOURCE_ATTRIBUTES, CMD_SOURCE_ATTRIBUTES, true);
  set_commands_built(CMD_TRANSFER, CMD_TRANSFER, true);
  set_commands_built(CMD_FILE_TRANSFER, CMD_FILE_TRANSFER, true);
  set_commands_built(CMD_SAVE_SETTINGS, CMD_SAVE_SETTINGS, true);
  set_commands_built(CMD_PROGRAM_LINKING, CMD_PROGRAM_LINKING, true);
  set_commands_built(CMD_RESULT_FILE, CMD_RESULT_FILE, true);
  // The program items and their Ctrl-digit keys, which reach 9039.
  set_commands_built(CMD_PROGRAM_FIRST, CMD_PROGRAM_FIRST + 39, true);
  set_commands_built(CMD_EDITORS, CMD_EDITORS, true);
  set_commands_built(CMD_OVERVIEW, CMD_OVERVIEW, true);
  set_commands_built(CMD_PAGE_PREVIEW, CMD_PAGE_PREVIEW, true);
  set_commands_built(CMD_STRUCTURE_LIST, CMD_STRUCTURE_LIST, true);
  set_commands_built(CMD_NEW_WINDOW, CMD_ARRANGE_ICONS, true);
  set_commands_built(CMD_SYSTEM_INFO, CMD_SYSTEM_INFO, true);
  for (unsigned id : {CMD_HELP_INDEX, CMD_HELP_HOW_TO_USE, CMD_HELP_PROCEDURES,
                      CMD_HELP_KEYBOARD, CMD_HELP_GLOSSARY, CMD_HELP_ON_HELP})
    set_commands_built(id, id, true);
  set_commands_built(200, 211, true);
  set_commands_built(2370, 2382, true);
  // Help on selected text: 8150 and the in-place edit's 2383, and the help-file popup.
  set_commands_built(CMD_HELP_ON_TEXT, CMD_HELP_ON_TEXT, true);
  set_commands_built(INPLACE_CMD_HELP_ON_TEXT, INPLACE_CMD_HELP_ON_TEXT, true);
  set_commands_built(kHelpFileCommandFirst, kHelpFileCommandLast, true);
  set_commands_built(CMD_ESCAPE, CMD_DOUBLE_CLICK, true);
  set_commands_built(CMD_CHECK_CHANGED, CMD_CHECK_CHANGED, true);
  // The editing commands: every edit, insert, enclose and clipboard command the dispatcher
  // routes to them, but the header text's editor. The external editor (2325) stays gray
  // while none is configured (the menu state asks for it).
  for (unsigned id = 2300; id <= 5600; ++id) {
    const CommandGroup group = route_command(id, 0, false).group;
    const bool editing = group == CommandGroup::edit || group == CommandGroup::insert ||
                         group == CommandGroup::enclose || group == CommandGroup::clipboard_copy;
    if (editing && id != EDIT_CMD_HEADER_TEXT) set_commands_built(id, id, true);
  }
  set_commands_built(FACTORY_INSERT_RECENT_FIRST, FACTORY_INSERT_RECENT_LAST, true);
  set_commands_built(kOpenRecentFirst, kOpenRecentLast, true);
  // The Window menu's list of diagram windows (and the context menu that shows it).
  set_commands_built(FIRST_MDI_CHILD_ID, FIRST_MDI_CHILD_ID + 99, true);
  set_commands_built(kSearchCommand, kSearchCommand, true);
  set_commands_built(kContinueSearchCommand, kContinueSearchCommand, true);
  // The View commands; Definition, References and Project are unbuilt again at start-up
  // when the browser library cannot be bound.
  for (unsigned id : {VIEW_CMD_DOWN, VIEW_CMD_UP, VIEW_CMD_TOP, VIEW_CMD_LINE, VIEW_CMD_CALLED_FUNCTION})
    set_commands_built(id, id, true);
  for (unsigned id : {CMD_VIEW_DEFINITION, CMD_VIEW_REFERENCES, CMD_PROJECT}) set_commands_built(id, id, true);
}

// --- The message loop --------------------------------------------------------------------

bool translate_addin_function_key(MSG* message) { return addin_function_key(message); }

bool translate_navigation_key(MSG* message) {
  if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN) return false;
  HWND view = current_diagram_window();
  if (!view || frame_minimized()) return false;
  if (message->hwnd != view && !is_tool_window(message->hwnd)) return false;
  bool scroll_lock = (GetKeyState(VK_SCROLL) & 1) != 0;
  // Enter and Shift+Enter pick the place of a pending insertion (mouse mode 1).
  NavigationAction action = navigation_action(static_cast<unsigned>(message->wParam),
                                              held_modifiers(), scroll_lock, current_mouse_mode);
  switch (action.kind) {
    case NavigationAction::command:
      SendMessageA(view, WM_COMMAND, MAKEWPARAM(action.value, 1), 0);
      return true;
    case NavigationAction::vertical_scroll:
      if (GetWindowLongA(mdi_client_window, GWL_STYLE) & WS_VSCROLL)
        SendMessageA(mdi_client_window, WM_VSCROLL, action.value, 0);
      return true;
    case NavigationAction::horizontal_scroll:
      if (GetWindowLongA(mdi_client_window, GWL_STYLE) & WS_HSCROLL)
        SendMessageA(mdi_client_window, WM_HSCROLL, action.value, 0);
      return true;
    default:
      return false;
  }
}

bool bypasses_accelerators(const MSG* message) {
  HWND w = message->hwnd;
  // The field of an in-place edit gets its keys as typed.
  if (current_mouse_mode == MOUSE_MODE_INPLACE_EDIT && w && w == inplace_edit_window()) return true;
  if (w != frame_window && w != current_diagram_window() && !is_tool_window(w)) return false;
  switch (message->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      return bypasses_accelerators(static_cast<unsigned>(message->wParam), held_modifiers(),
                                   GetKeyState('C') < 0);
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      return frame_minimized();
    default:
      return false;
  }
}

int run_message_loop() {
  MSG msg = {};
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (hpm_filter_message(&msg)) continue;
    if (translate_addin_function_key(&msg)) continue;
    if (translate_navigation_key(&msg)) continue;
    if (translate_tool_hot_key(&msg, structure_list_window(), structure_list_hot_key,
                               CMD_STRUCTURE_LIST))
      continue;
    if (translate_tool_hot_key(&msg, result_file_window(), result_window_hot_key, CMD_RESULT_FILE))
      continue;
    if (HWND dialog = static_cast<HWND>(active_modeless_dialog()))
      if (IsWindow(dialog) && IsDialogMessageA(dialog, &msg)) continue;
    if (mdi_client_window && TranslateMDISysAccel(mdi_client_window, &msg)) continue;
    if (!bypasses_accelerators(&msg) && frame_window &&
        TranslateAcceleratorA(frame_window, accelerator_table, &msg))
      continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace zent

extern "C" LRESULT CALLBACK LUM_WINDOW_PROC(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
  using namespace zent;
  toolbar_frame_prefilter(window, message, wparam, lparam);
  if (message != WM_CREATE && message != WM_NCCREATE) {
    if (int handled = hpm_frame_message(window, message, wparam, &lparam)) return handled;
  }
  switch (message) {
    case WM_CREATE:
      return frame_create(window);
    case WM_DESTROY:
      return frame_destroy(window);
    case WM_SIZE:
      return frame_size(window, wparam, lparam);
    case WM_CLOSE:
      return frame_close(window);
    case WM_ENABLE:
      return frame_enable(window, wparam);
    case WM_QUERYENDSESSION:
      return frame_query_end_session(window);
    case WM_ENDSESSION:
      return frame_end_session(window, wparam);
    case WM_ACTIVATEAPP:
      return frame_activate_app(window, wparam);
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) keep_tool_windows_above_frame();
      return DefFrameProcA(window, mdi_client_window, message, wparam, lparam);
    case WM_CHAR:
      return frame_char(window, wparam, lparam);
    case WM_COMMAND:
      return frame_command(window, wparam, lparam);
    case WM_SYSCOLORCHANGE:
      return frame_sys_color_change();
    case WM_WININICHANGE:
      return frame_win_ini_change(window, lparam);
    case WM_DEVMODECHANGE:
    case kHeldPrinterChange:
      return frame_devmode_change(window);
    case WM_FONTCHANGE:
      return frame_font_change(window);
    case WM_INITMENU:
      // A context menu is built from states already brought up to date.
      if (context_menu_tracking_active()) return 0;
      // A menu opens: a pending insertion ends, as a click elsewhere would end it.
      // The help-file popup is chosen from with the edit and the insertion left as they are.
      if (!help_popup_active()) end_modes_for_menu(window);
      return DefFrameProcA(window, mdi_client_window, message, wparam, lparam);
    case WM_INITMENUPOPUP:
      if (context_menu_tracking_active()) return 0;
      frame_init_menu_popup(window, reinterpret_cast<HMENU>(wparam));
      // The system menus (the frame's, a maximized diagram window's) keep the system's care.
      return DefFrameProcA(window, mdi_client_window, message, wparam, lparam);
    case WM_DROPFILES:
      return frame_drop_files(window, reinterpret_cast<HDROP>(wparam));
    case WM_TIMER:
      return poll_program_end(window, wparam);
    default: {
      LRESULT result = 0;
      if (addin_request_message(window, message, wparam, lparam, &result)) return result;
      if (batch_request_message(window, message, &result)) return result;
      if (handle_inplace_test_message(message, wparam, &result)) return result;
      if (handle_preview_test_message(message, wparam, &result)) return result;
      return DefFrameProcA(window, mdi_client_window, message, wparam, lparam);
    }
  }
}
