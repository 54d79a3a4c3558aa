// The frame's side of the diagram windows: the view host it fills, the first window, the
// display objects, titles, and the document's windows when a document goes.
#include "app/frame_views_win.h"

#include <cstring>
#include <string>

#include "app/addin_win.h"
#include "app/app_state.h"
#include "app/external_editor_win.h"
#include "app/file_prompts.h"
#include "app/frame_state.h"
#include "app/help_status.h"
#include "app/help_status_win.h"
#include "app/help_text_win.h"
#include "app/resources/frame_ids.h"
#include "app/startup_win.h"
#include "app/toolbar_host_win.h"
#include "core/document/document.h"
#include "core/formats/text_stream.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "app/dispatch.h"
#include "app/file_commands.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/inplace_edit_win.h"
#include "editor/menu_state.h"
#include "editor/menu_state_win.h"
#include "editor/mouse_modes.h"
#include "editor/overview_win.h"
#include "editor/undo.h"
#include "editor/view_commands.h"
#include "editor/selection.h"
#include "editor/structure_list_win.h"
#include "editor/tool_windows.h"
#include "editor/view.h"
#include "editor/view_commands_win.h"
#include "editor/view_host.h"
#include "editor/view_win.h"

namespace zent {

namespace {

std::intptr_t view_window_message(WindowRef window, unsigned message, std::uintptr_t wparam,
                                  std::intptr_t lparam, std::uint16_t help_id) {
  return hpm_window_message(static_cast<HWND>(window), message, wparam, lparam, help_id);
}

bool closing_now() { return program_closing(); }

HWND frame() { return frame_window; }

std::uint16_t running_command() { return current_command; }

void mode_prompt(unsigned id) { set_mode_prompt(static_cast<std::uint16_t>(id)); }

// The text editors of 2320 (in place), 2323 (editor window) and 2325 (external editor).
bool edit_selection_text(WindowRef frame_handle, ViewWindow* view, std::uint16_t command) {
  if (command != EDIT_CMD_TEXT && command != EDIT_CMD_WINDOW && command != EDIT_CMD_EXTERNAL)
    return false;
  return edit_text_command(static_cast<HWND>(frame_handle), view, command) != 0;
}

// What the in-place edit shows on the status line and asks of the help files.
void install_inplace_edit_host() {
  InplaceEditHost host;
  host.show_status_text = show_status_string;
  host.push_prompt = [](unsigned id) { push_context(id, HPM_STATUS | HPM_HELP); };
  host.pop_prompt = [] { pop_context(HPM_STATUS | HPM_HELP); };
  host.report_out_of_memory = report_out_of_memory;
  host.help_files_configured = help_file_list_has_entries;
  set_inplace_edit_host(host);
  install_inplace_editing();
}

// The editing commands' platform: the system's, with the frame's mode prompt and the text
// editors.
void install_edit_commands() {
  EditCommandPlatform platform = system_edit_command_platform();
  platform.set_mode_prompt = mode_prompt;
  platform.edit_text = edit_selection_text;
  platform.end_inplace_edit = end_inplace_edit;
  platform.toolbox_button = show_toolbox_button;
  set_edit_command_platform(platform);
  install_inplace_edit_host();
}

// The View commands: the system's hooks with the add-in's attached flag.
void install_view_commands() {
  ViewCommandHooks hooks = system_view_command_hooks();
  hooks.add_in_attached = [] { return addin_connection && addin_connection->attached; };
  set_view_command_hooks(hooks);
}

// What the menu-state calculator asks of the running program.
void install_menu_state_sources() {
  MenuStateSources sources;
  sources.undo_state = undo_group_state;
  sources.mouse_mode = [] { return static_cast<int>(current_mouse_mode); };
  sources.pending_command = pending_insert_command;
  sources.structure_list_open = [] { return structure_list_window() != nullptr; };
  sources.repeat_commands = [] { return settings.repeat_commands != 0; };
  sources.external_editor_configured = external_editor_configured;
  sources.text_editor_is_dialog = selection_edited_in_dialog;
  // 8150: help files are configured and the window has a text or keyword to look up.
  sources.help_on_text_option = help_file_list_has_entries;
  sources.has_text_or_word = current_view_has_text_or_word;
  // 6320 and 6330: the browser library is bound and the command asked for by its setting.
  sources.browser_loaded = [] { return app_state && app_state->browser_loaded != 0; };
  sources.definition_support = [] { return app_state && app_state->browser_definition != 0; };
  sources.references_support = [] { return app_state && app_state->browser_references != 0; };
  set_menu_state_sources(sources);
  set_command_built_filter(is_command_built);
}

WindowRef registered_tool_window(int which) { return tool_window_of(static_cast<ToolWindow>(which)); }

// The menu follows a new selection or window, and so does the Structure list's highlight.
void update_states_and_structure_list(WindowRef frame_handle) {
  command_states_hook(frame_handle);
  refresh_structure_list_selection();
}

// Whether a tool window is open, and then where it stands: the settings keep its rectangle
// from its last move or size.
int tool_window_open(ToolWindow which, WindowRect* rect) {
  if (!tool_window_of(which)) return 0;
  if (rect) *rect = settings.tool_window_rects[which];
  return 1;
}

// Saving the settings writes the open tool windows with their rectangles.
void install_tool_window_settings() {
  SettingsHooks hooks = settings_hooks();
  hooks.tool_window_open = tool_window_open;
  set_settings_hooks(hooks);
}

// The tool windows follow the diagram, and the page count with them.
void invalidate_tool_windows(Construct* root) {
  refresh_tool_windows(root);
  update_page_count_pane();
}

}  // namespace

bool register_diagram_window_class(HINSTANCE instance) {
  return register_view_class(instance, app_state->child_class_name);
}

void install_diagram_windows(HWND frame_handle) {
  ViewHost host;
  host.frame_window = frame_handle;
  host.mdi_client = mdi_client_window;
  host.instance = app_instance;
  host.child_class_name = app_state->child_class_name;
  host.window_message = view_window_message;
  host.program_closing = closing_now;
  host.diagram_window_shown = note_window_shown;
  host.current_command = running_command;
  host.update_command_states = update_states_and_structure_list;
  host.tool_window = registered_tool_window;
  host.invalidate_tool_windows = invalidate_tool_windows;
  host.add_in_double_click = addin_double_click;
  set_view_host(host);
  install_edit_commands();
  install_view_commands();
  install_menu_state_sources();
  install_view_hooks();
  install_view_system();
  install_tool_window_settings();
  // A test's settings file may let the display stand in for the printer.
  install_test_printer_if_configured(settings_file_name);
}

bool open_first_diagram_window(HWND) { return open_first_view() != nullptr; }

bool make_display_objects(HWND frame_handle) {
  init_display_objects(frame_handle);
  return true;
}

void release_display_objects() {
  release_gdi_objects();
  restore_caret_blink_time();
}

void show_loading_titles() {
  std::string title = text(IDS_PROGRAM_TITLE) + " - " + text(IDS_LOADING_PROGRAM);
  set_window_titles(title.c_str());
}

HWND current_diagram_window() {
  return current_view ? static_cast<HWND>(current_view->window) : nullptr;
}

void focus_current_diagram_window() {
  if (HWND view = current_diagram_window()) SetFocus(view);
}

bool diagram_window_maximized() {
  HWND view = current_diagram_window();
  return view && IsZoomed(view);
}

bool is_tool_window(HWND window) {
  const ToolWindow kind = tool_window_kind(window);
  return kind == TOOL_OVERVIEW || kind == TOOL_PAGE_PREVIEW || kind == TOOL_TOOLBOX;
}

HWND result_file_window() {
  const ViewHost& host = view_host();
  return host.tool_window ? static_cast<HWND>(host.tool_window(TOOL_RESULT)) : nullptr;
}

bool open_new_diagram_window() {
  ViewWindow* before = current_view;
  if (!before) return false;
  ViewWindow* made = open_new_view(before);
  return made && made != before;
}

bool may_close_current_diagram_window() {
  return current_view && current_view->window && view_ring_size(current_view) > 1;
}

bool diagram_capture_active() {
  HWND captured = GetCapture();
  return captured && view_of_window(captured) != nullptr;
}

void clear_current_selection() {
  ViewWindow* view = current_view;
  HWND window = current_diagram_window();
  if (!view || !window || !view->selection_first) return;
  HDC dc = get_view_dc(window);
  clear_view_selection(view);
  if (dc) {
    update_selection_highlight(window, dc, view);
    release_view_dc(window, dc);
  }
}

void go_to_start_line(HWND frame, unsigned line) {
  // At start-up nobody is asked and nothing is edited; the line shows in the one window.
  go_to_line(frame, line, false, false, false);
}

// --- The bridges of frame_state.h ---------------------------------------------------------

std::uint16_t pending_insert_command() {
  return current_mouse_mode == MOUSE_MODE_INSERTION_POINT ? current_command : 0;
}
bool end_inplace_edit_for_command() { return end_inplace_edit(); }
void cancel_insertion_mode() { cancel_insertion_mode(frame()); }

void refresh_diagram_windows(bool layout_stale) {
  if (!frame()) return;
  refresh_diagram_views(frame(), static_cast<std::uint16_t>(
                                     REFRESH_FRAME | (layout_stale ? REFRESH_LAYOUT_STALE : 0)));
}

void screen_font_changed() {
  if (!frame()) return;
  refresh_diagram_views(frame(), REFRESH_SCREEN_FONT | REFRESH_LAYOUT_STALE | REFRESH_FRAME);
}

void renew_window_titles() {
  char title[kTitleSize] = "";
  const bool named = current_file && current_file->path[0];
  format_frame_title(title, named ? current_file->path : "", open_directory(),
                     named && current_file->write_protected);
  set_window_titles(title);
}

void update_save_command(HWND frame_handle) {
  HMENU menu = frame_handle ? GetMenu(frame_handle) : nullptr;
  if (!menu) return;
  // Save is offered exactly while there is something to save.
  enable_command(menu, CMD_SAVE, app_state && app_state->document_modified != 0);
}

void document_state_changed() {
  renew_window_titles();
  update_save_command(frame());
}

std::uint32_t disable_modeless_tool_windows() {
  ToolWindowStates states = {};
  enable_tool_windows(false, &states);
  std::uint32_t packed = 0;
  for (int i = 0; i < kToolWindowCount; ++i)
    if (states.enabled[i]) packed |= 1u << i;
  return packed;
}

void restore_modeless_tool_windows(std::uint32_t packed) {
  ToolWindowStates states = {};
  for (int i = 0; i < kToolWindowCount; ++i) states.enabled[i] = (packed >> i) & 1u;
  enable_tool_windows(true, &states);
}

Construct* document_tree_of_views() { return diagram_root(); }

void refresh_document_views(void*) { refresh_diagram_windows(true); }

void document_changed_views(void*) { renew_window_titles(); }

}  // namespace zent
