// Start-up, the message loop and shut-down of ZENT-CPP.
#include "app/startup_win.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/addin_win.h"
#include "app/app_state.h"
#include "app/browser_client_win.h"
#include "app/child_process_win.h"
#include "app/command_line.h"
#include "app/dispatch.h"
#include "app/file_commands.h"
#include "app/file_prompts.h"
#include "app/frame_helpers.h"
#include "app/frame_helpers_win.h"
#include "app/frame_placement_win.h"
#include "app/frame_host_win.h"
#include "app/frame_state.h"
#include "app/frame_views_win.h"
#include "app/frame_win.h"
#include "app/help_status.h"
#include "app/help_status_win.h"
#include "app/help_text_win.h"
#include "app/input_hooks_win.h"
#include "app/key_filters.h"
#include "app/program_list_win.h"
#include "app/program_run_win.h"
#include "app/recent_files_win.h"
#include "app/resources/frame_ids.h"
#include "app/shell_registration_win.h"
#include "app/toolbar_host_win.h"
#include "core/document/document.h"
#include "core/model/pool.h"
#include "core/model/work_buffers.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"
#include "editor/list_print_win.h"
#include "editor/search_state.h"
#include "editor/selector_win.h"
#include "editor/text_edit.h"
#include "editor/selected_text_win.h"
#include "editor/text_edit_win.h"
#include "editor/printer_setup_win.h"
#include "render/printer_win.h"
#include "toolbar/toolbar_api.h"

namespace zent {

HINSTANCE app_instance = nullptr;
HWND frame_window = nullptr;
HWND mdi_client_window = nullptr;
HACCEL accelerator_table = nullptr;
HMODULE toolbar_library = nullptr;
HMODULE transfer_library = nullptr;
void* transfer_options = nullptr;
bool transfer_library_unusable = false;
bool transfer_wrong_version = false;
bool status_bar_started = false;

namespace {

bool cleanup_done = false;
// What start-up got so far: the shut-down writes only what was loaded.
bool settings_loaded = false;
bool display_objects_made = false;
HCURSOR arrow_cursor = nullptr;
CommandWords* command_words = nullptr;
// The frame's class name (text 0) and the program title (text 3).
char program_name[10] = "";
char program_title[15] = "";

using Ctl3dProc = BOOL(WINAPI*)(HINSTANCE);

void unload_library(HMODULE& module) {
  if (module) FreeLibrary(module);
  module = nullptr;
}

// The installation directory: text 37 up to its first '*'; the installer's placeholder
// "magic_path" stands for the program's own directory.
void set_program_directories() {
  char directory[260] = "";
  load_text(IDS_INSTALLATION_DIRECTORY, directory, sizeof directory);
  if (char* star = std::strchr(directory, '*')) *star = '\0';
  const char magic[] = "magic_path";
  if (_strnicmp(directory, magic, sizeof magic - 1) == 0) {
    std::string path = own_program_path();
    std::size_t slash = path.find_last_of("\\/");
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    copy_bounded(directory, dir.c_str(), sizeof directory);
  }
  set_installation_directory(directory);
}

void make_settings_and_help_names() {
  std::string path = own_program_path();
  make_settings_file_name(path.c_str(), settings_file_name, sizeof settings_file_name);
  std::size_t dot = path.rfind('.');
  std::size_t slash = path.find_last_of("\\/");
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  path += ".HLP";
  copy_bounded(help_file_path, path.c_str(), sizeof help_file_path);
}

void load_ctl3d(HINSTANCE instance) {
  if (!read_profile_bool(IDS_KEY_CTL3D, IDS_SECTION_SETTINGS, settings_file_name, 0)) return;
  UINT previous = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA("CTL3D.DLL");
  SetErrorMode(previous);
  if (!module) return;
  ctl3d_library = module;
  if (auto reg = library_entry<Ctl3dProc>(module, "Ctl3dRegister"))
    ctl3d_enabled = reg(instance) ? 1 : 0;
  if (ctl3d_enabled) {
    if (auto auto_subclass = library_entry<Ctl3dProc>(module, "Ctl3dAutoSubClass"))
      auto_subclass(instance);
  }
}

void unload_ctl3d(HINSTANCE instance) {
  HMODULE module = static_cast<HMODULE>(ctl3d_library);
  if (module && ctl3d_enabled) {
    if (auto unreg = library_entry<Ctl3dProc>(module, "Ctl3dUnregister"))
      unreg(instance);
  }
  ctl3d_enabled = 0;
  unload_library(module);
  ctl3d_library = nullptr;
}

// Where an own library would lie: the installation directory and its file name.
std::string installed_library_path(const char* file_name) {
  return std::string(installation_directory()) + file_name;
}

// The toolbar library (text 180): its absence is the normal case and says nothing. The
// version entry is bound by its exported name exactly, as the system compares case.
void load_toolbar_library() {
  const std::string name = text(IDS_TOOLBAR_LIBRARY);
  if (GetFileAttributesA(installed_library_path(name.c_str()).c_str()) == INVALID_FILE_ATTRIBUTES) return;
  toolbar_library = load_dynamic_library(0, name.c_str(), installation_directory());
  auto version = library_entry<TbDllVersionProc>(toolbar_library, kTbExportVersion);
  if (!version || version() <= 0) unload_library(toolbar_library);
}

void delete_menu_items(HMENU menu, std::initializer_list<UINT> ids) {
  for (UINT id : ids) DeleteMenu(menu, id, MF_BYCOMMAND);
}
void gray_menu_items(HMENU menu, std::initializer_list<UINT> ids) {
  for (UINT id : ids) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
}

void load_transfer_library(HMENU menu) {
  if (!read_profile_bool(IDS_KEY_FT_AVAILABLE, IDS_SECTION_SETTINGS, settings_file_name, 1)) {
    delete_menu_items(menu, {CMD_TRANSFER, CMD_FILE_TRANSFER});
    transfer_library_unusable = true;
    return;
  }
  transfer_library = load_dynamic_library(0, "ZENT-FTL.DLL", installation_directory());
  if (!transfer_library) {
    delete_menu_items(menu, {CMD_TRANSFER, CMD_FILE_TRANSFER});
    return;
  }
  if (!check_transfer_library(transfer_library)) {
    unload_library(transfer_library);
    transfer_library_unusable = true;
    transfer_wrong_version = true;
    // Gray for the whole run (the start-up's graying of unbuilt commands and every menu
    // refresh go by this): no later refresh may offer what cannot run.
    set_commands_built(CMD_TRANSFER, CMD_TRANSFER, false);
    set_commands_built(CMD_FILE_TRANSFER, CMD_FILE_TRANSFER, false);
    return;
  }
  using InitProc = void*(WINAPI*)(HWND, const char*, const char*);
  if (auto init = library_entry<InitProc>(transfer_library, "init_filetransfer"))
    transfer_options = init(frame_window, program_name, settings_file_name);
}

void free_transfer_options() {
  if (transfer_options) GlobalFree(static_cast<HGLOBAL>(transfer_options));
  transfer_options = nullptr;
}

// The browser library: only when one of its commands is asked for.
void bind_browser_library(HMENU menu) {
  app_state->browser_definition = static_cast<std::uint16_t>(
      read_profile_bool(IDS_KEY_BROWSER_SUPPORT_DEF, IDS_SECTION_SETTINGS, settings_file_name, 0));
  app_state->browser_references = static_cast<std::uint16_t>(
      read_profile_bool(IDS_KEY_BROWSER_SUPPORT_REF, IDS_SECTION_SETTINGS, settings_file_name, 0));
  if (!app_state->browser_definition) DeleteMenu(menu, CMD_VIEW_DEFINITION, MF_BYCOMMAND);
  if (!app_state->browser_references) DeleteMenu(menu, CMD_VIEW_REFERENCES, MF_BYCOMMAND);
  if (!app_state->browser_definition && !app_state->browser_references) {
    DeleteMenu(menu, CMD_PROJECT, MF_BYCOMMAND);
    app_state->browser_loaded = 0;
    return;
  }
  app_state->browser_loaded = load_browser_library() ? 1 : 0;
  if (!app_state->browser_loaded) {
    // For the whole run: no later refresh may offer what cannot run.
    for (UINT id : {CMD_VIEW_DEFINITION, CMD_VIEW_REFERENCES, CMD_PROJECT})
      set_commands_built(id, id, false);
    gray_menu_items(menu, {CMD_VIEW_DEFINITION, CMD_VIEW_REFERENCES, CMD_PROJECT});
  }
}

// The Java edition has no access-specifier, break and continue inserts; the others show
// only the first word of "Class/Interface".
void adapt_edition_menu(HMENU menu) {
  if (app_state->java_mode) {
    delete_menu_items(menu, {CMD_INSERT_PRIVATE, CMD_INSERT_PUBLIC, CMD_INSERT_PROTECTED,
                             CMD_INSERT_BREAK, CMD_INSERT_CONTINUE});
    return;
  }
  for (UINT id : {CMD_INSERT_CLASS, CMD_ENCLOSE_CLASS}) {
    char item[128] = "";
    if (!GetMenuStringA(menu, id, item, sizeof item, MF_BYCOMMAND)) continue;
    if (char* slash = std::strchr(item, '/')) *slash = '\0';
    ModifyMenuA(menu, id, MF_BYCOMMAND | MF_STRING, id, item);
  }
}

HotKey menu_hot_key(HMENU menu, UINT id) {
  char item[128] = "";
  if (!GetMenuStringA(menu, id, item, sizeof item, MF_BYCOMMAND)) return HotKey{};
  return parse_hot_key(item);
}

bool is_existing_file(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void post_registered(HWND frame, UINT message, bool when) {
  if (when && message) PostMessageA(frame, message, 0, 0);
}

// Gray every menu item whose command this program does not have yet.
void gray_unbuilt_commands(HMENU menu) {
  int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      gray_unbuilt_commands(sub);
      continue;
    }
    UINT id = GetMenuItemID(menu, i);
    if (id == 0 || id == 0xFFFFFFFFu) continue;
    if (!is_command_built(id)) EnableMenuItem(menu, id, MF_BYCOMMAND | MF_GRAYED);
  }
}

// The failure path of init_instance: what the steps so far made is released.
int fail_start(HINSTANCE instance, int step) {
  char note[64];
  std::snprintf(note, sizeof note, "ZENT-CPP: start-up ended at step %d\n", step);
  OutputDebugStringA(note);
  if (step > 24 && display_objects_made) release_display_objects();
  if (step > 18) free_transfer_options();
  unload_library(transfer_library);
  free_editor_buffers();
  if (frame_window) {
    HWND frame = frame_window;
    DestroyWindow(frame);
  }
  unload_library(toolbar_library);
  unload_browser_library();
  unload_ctl3d(instance);
  free_command_words(command_words);
  command_words = nullptr;
  return 0;
}

// A temporary file of this instance's own: a fresh name that no other run uses, so the
// clean-up at exit deletes nothing of another instance.
void make_instance_temp_file_name(char* buffer) {
  buffer[0] = '\0';
  char dir[MAX_PATH] = "";
  DWORD n = GetTempPathA(sizeof dir, dir);
  if (n == 0 || n >= sizeof dir) return;
  char name[MAX_PATH] = "";
  if (GetTempFileNameA(dir, "ZEN", 0, name)) copy_bounded(buffer, name, 260);
}

// "initialize": names and strings of the registration, then the program ends.
int registration_start(HINSTANCE instance) {
  app_instance = instance;
  load_text(IDS_PROGRAM_NAME, program_name, sizeof program_name);
  load_text(IDS_PROGRAM_TITLE, program_title, sizeof program_title);
  std::string path = own_program_path();
  make_settings_file_name(path.c_str(), settings_file_name, sizeof settings_file_name);
  load_default_extension(settings_file_name);
  // The registration strings live only for this run's forced registration.
  registration_strings = load_string_list(kFirstRegistrationStringId, kRegistrationStringCount);
  register_file_types(true, path);
  registration_strings = free_string_list(registration_strings, kRegistrationStringCount);
  return EXIT_DONE;
}

// What the run writes back at its end, each only when it was loaded by this run: the
// result file of the program list, the frame placement (only after a diagram window was
// shown), the recent-file lists.
void write_exit_settings() {
  // A run that never showed a diagram window (a batch run) leaves the placement alone.
  if (window_shown) save_window_placement(app_instance, frame_window);
  save_recent_file_lists();
}

}  // namespace

int check_transfer_library(HMODULE module) {
  using VersionProc = int(WINAPI*)();
  auto version = library_entry<VersionProc>(module, "GetFtDllVersion");
  return version && version() == 17 ? 1 : 0;
}

void remove_system_info_item(HWND frame) {
  char section[64] = "";
  char key[32] = "";
  char value[260] = "";
  load_text(IDS_SYSTEM_INFO_SECTION, section, sizeof section);
  load_text(IDS_SYSTEM_INFO_KEY, key, sizeof key);
  GetProfileStringA(section, key, "", value, sizeof value);
  UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
  bool present = value[0] && is_existing_file(value);
  SetErrorMode(previous);
  if (present) return;
  DeleteMenu(GetMenu(frame), CMD_SYSTEM_INFO, MF_BYCOMMAND);
  DrawMenuBar(frame);
}

int register_window_classes(HINSTANCE instance) {
  if (!load_text(IDS_PROGRAM_NAME, program_name, sizeof program_name) ||
      !load_text(IDS_PROGRAM_TITLE, program_title, sizeof program_title))
    return 0;
  WNDCLASSA frame_class = {};
  frame_class.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_BYTEALIGNCLIENT;
  frame_class.lpfnWndProc = LUM_WINDOW_PROC;
  frame_class.hInstance = instance;
  frame_class.hIcon = LoadIconA(instance, "zuzared");
  frame_class.lpszMenuName = app_state->menu_name;
  frame_class.lpszClassName = program_name;
  if (!RegisterClassA(&frame_class)) return 0;

  WNDCLASSA picture_class = {};
  picture_class.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  picture_class.lpfnWndProc = RBWINDOWPROC;
  picture_class.hInstance = instance;
  picture_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  picture_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  picture_class.lpszClassName = "RBdbl";
  RegisterClassA(&picture_class);
  // Dialog templates may place the selector control and ZentEdit fields.
  register_selector_class(instance);
  register_edit_superclass(instance);
  return register_diagram_window_class(instance) ? 1 : 0;
}

int init_instance(HINSTANCE instance, HINSTANCE previous) {
  int step = 1;
  arrow_cursor = LoadCursor(nullptr, IDC_ARROW);
  SetCursor(LoadCursor(nullptr, IDC_WAIT));
  set_program_directories();                                 // 2
  make_settings_and_help_names();                            // 3
  command_words = split_command_line(app_state->command_line);  // 4
  if (!command_words) return 0;
  read_inifile_option(*command_words);
  // 5: the help callbacks are plain function pointers here.
  load_ctl3d(instance);                                      // 6
  load_toolbar_library();                                    // 7
  step = 8;
  // The find settings come with the editor's buffers; the text editors toggle the frame's
  // overwrite mode.
  install_search_state();
  set_overwrite_mode_flag(&app_state->overwrite_mode);
  if (!alloc_editor_buffers()) return fail_start(instance, step);
  register_program_messages();                               // 9
  make_instance_temp_file_name(app_state->temp_file_name);   // 10
  for (int i = 0; i < 4; ++i) {                              // 11
    char name[64] = "";
    if (load_text(120u + i, name, sizeof name))
      app_state->clipboard_formats[i] = static_cast<std::uint16_t>(RegisterClipboardFormatA(name));
  }
  accelerator_table = LoadAcceleratorsA(instance, app_state->menu_name);  // 12
  step = 13;
  CreateWindowExA(0, program_name, program_title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                  instance, nullptr);
  if (!frame_window || !mdi_client_window || !accelerator_table || !GetMenu(frame_window))
    return fail_start(instance, step);
  HWND frame = frame_window;
  HMENU menu = GetMenu(frame);
  install_message_box_host();
  install_diagram_windows(frame);
  install_list_printer(frame, show_status_string);
  mark_built_commands();

  EnableWindow(frame, FALSE);                                // 14
  SendMessageA(frame, WM_SYSCOLORCHANGE, 0, 0);
  remove_system_info_item(frame);
  if (!toolbar_library) gray_menu_items(menu, {CMD_TOOLBAR, CMD_TOOLBOX});
  scan_command_options(*command_words, addin_window_check);  // 15
  app_state->embedded_start = static_cast<std::uint16_t>(find_embedding_word(*command_words));
  show_queued_messages(&startup_queue_active);               // 16
  load_default_extension(settings_file_name);                // 17
  app_state->java_mode = settings.java_mode;
  step = 18;
  load_transfer_library(menu);
  step = 19;
  if (!load_settings(frame, app_state->show_command)) return fail_start(instance, step);
  settings_loaded = true;
  build_compiler_menu(frame);
  // Programs of the list and outside editors start, and are watched, by process handle.
  install_child_process_win();
  install_program_run_host(frame);
  step = 20;
  // Window classes and hooks belong to one process on Win32: every instance makes its own.
  status_bar_started = start_hpm(frame, 0, settings.page_numbers_shown != 0) != 0;
  if (!status_bar_started) {
    settings.status_bar_shown = 0;
    EnableMenuItem(menu, CMD_STATUS_BAR, MF_BYCOMMAND | MF_GRAYED);
  } else {
    if (settings.status_bar_shown) CheckMenuItem(menu, CMD_STATUS_BAR, MF_BYCOMMAND | MF_CHECKED);
    if (settings.page_numbers_shown && settings.status_bar_shown)
      CheckMenuItem(menu, CMD_PAGE_NUMBERS, MF_BYCOMMAND | MF_CHECKED);
    if (!settings.status_bar_shown) {
      CheckMenuItem(menu, CMD_PAGE_NUMBERS, MF_BYCOMMAND | MF_UNCHECKED);
      EnableMenuItem(menu, CMD_PAGE_NUMBERS, MF_BYCOMMAND | MF_GRAYED);
    }
    if (!settings.status_bar_shown) ShowWindow(status_bar_window(), SW_HIDE);
  }
  reset_contexts(19);                                        // 21
  // Without the hooks the program runs without context menus and the hook keys.
  install_input_hooks(frame, instance);
  show_loading_titles();                                     // 22
  restore_window_placement(frame);                           // 23
  step = 24;
  if (!open_first_diagram_window(frame)) return fail_start(instance, step);
  display_objects_made = make_display_objects(frame);        // 25
  step = 26;
  adapt_edition_menu(menu);
  load_recent_file_lists(frame);                             // 27
  // The help files of help on selected text, and the system's letters for its words.
  load_help_file_list(&help_file_list);
  install_selected_text_platform();
  DeleteMenu(menu, CMD_GENERATE_ALL, MF_BYCOMMAND);
  if (!register_file_types(false, own_program_path())) return fail_start(instance, step);  // 28
  bind_browser_library(menu);                                // 29
  load_source_options(settings_file_name);                   // 30
  copy_bounded(app_state->inline_assembler, settings.inline_assembler,
               sizeof app_state->inline_assembler);
  app_state->empty_line_before_marker = settings.empty_line_before_marker;
  app_state->preprocessor_column = settings.preprocessor_column;
  gray_unbuilt_commands(menu);
  DrawMenuBar(frame);
  // 31: a plain start (the shell's normal show, or a caller's default) shows the frame
  // as it was left: maximized when it was closed maximized.
  if (app_state->show_command == SW_SHOWNORMAL || app_state->show_command == SW_SHOWDEFAULT)
    app_state->show_command = static_cast<std::uint16_t>(stored_show_command(instance));
  if (app_state->show_command && !app_state->embedded_start) {
    ShowWindow(frame, app_state->show_command);
    UpdateWindow(frame);
  }
  if (transfer_wrong_version && !is_batch_run())             // 32
    message_box(IDS_WRONG_LIBRARY_VERSION, 0, 0, "ZENT-FTL.DLL");
  step = 33;
  structure_list_hot_key = menu_hot_key(menu, CMD_STRUCTURE_LIST);
  result_window_hot_key = menu_hot_key(menu, CMD_RESULT_FILE);
  step = 34;
  if (!alloc_document_files()) return fail_start(instance, step);
  int opened = 0;                                            // 35
  if (!app_state->batch_generate_all)
    opened = zent::open_command_line_file(frame, first_file_argument(*command_words));
  reset_contexts(1);                                         // 36
  free_command_words(command_words);
  command_words = nullptr;
  show_queued_messages(&startup_queue_active);
  if (app_state->show_command) reopen_tool_windows();        // 37
  EnableWindow(frame, TRUE);                                 // 38
  focus_current_diagram_window();
  update_save_command(frame);
  SetCursor(arrow_cursor);
  const AppState& s = *app_state;                            // 39
  if (opened || s.batch_generate_all || s.open_dialog_at_start) {
    if (opened && s.start_line) go_to_start_line(frame, s.start_line);
    if (s.open_dialog_at_start) PostMessageA(frame, WM_COMMAND, CMD_OPEN, 0);
    const RegisteredMessages& m = registered_messages;
    post_registered(frame, m.print_and_exit, s.batch_print);
    post_registered(frame, m.generate_all_and_exit, s.batch_generate_all);
    post_registered(frame, m.generate_and_exit, s.batch_generate);
    post_registered(frame, m.save_and_exit, s.batch_save);
    post_registered(frame, m.export_and_exit, s.batch_export);
  } else if (is_batch_run()) {
    // The file of a batch run did not open: nobody would ever end this run, so it ends
    // now and says so by its exit code.
    note_batch_failure(EXIT_FILE_NOT_OPENED);
    end_batch_run(frame);
  }
  return 1;                                                  // 40
}

int init_application(HINSTANCE instance, HINSTANCE previous, LPSTR command_line,
                     int show_command) {
  if (!allocate_global_blocks()) return 0;
  app_instance = instance;
  frame_window = nullptr;
  AppState& s = *app_state;
  s.command_line = command_line;
  s.show_command = static_cast<std::uint16_t>(show_command);
  s.document_modified = 1;
  load_text(IDS_MENU_NAME, s.menu_name, sizeof s.menu_name);
  load_text(IDS_CHILD_CLASS_NAME, s.child_class_name, sizeof s.child_class_name);
  install_program_seams();
  // Printer contexts for fonts, layout and printing; the missing-printer report follows
  // the frame's flag, and the set-up dialog runs through the help manager.
  set_printer_report_flag(&printer_report_armed);
  install_printer_contexts();
  set_print_dialog_runner(hpm_print_dlg);
  // A later instance of Win16 shared the first one's classes; a Win32 process has only its
  // own, so each registers them and runs the same start-up. What the user sees is the same:
  // another frame of the program, without a message.
  if (!register_window_classes(instance)) return 0;
  return init_instance(instance, previous);
  // (The edit-field superclass joins here once the in-place editor exists.)
}

int frame_destroy_cleanup(HINSTANCE, HWND) {
  // The documents are closed; the work file is deleted with them.
  free_document_files();
  // The run writes back only what it has loaded: a start that failed before the settings
  // were read leaves the settings file as it was.
  if (settings_loaded) write_exit_settings();
  unload_library(transfer_library);
  free_printer_driver();
  return 1;
}

int final_cleanup(HINSTANCE instance) {
  if (cleanup_done) return 1;
  cleanup_done = true;
  if (display_objects_made) release_display_objects();
  display_objects_made = false;
  free_transfer_options();
  if (app_state && app_state->temp_file_name[0]) {
    DeleteFileA(app_state->temp_file_name);
    app_state->temp_file_name[0] = '\0';
  }
  free_editor_buffers();
  free_recent_list(&help_file_list);
  discard_queued_messages();
  free_global_blocks();
  unload_library(toolbar_library);
  unload_browser_library();
  unload_ctl3d(instance);
  remove_input_hooks();
  remove_program_seams();
  return 1;
}

int run_program(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show_command) {
  // Win32 passes no previous instance: a running frame of this program stands for it.
  char class_name[10] = "";
  load_text(IDS_PROGRAM_NAME, class_name, sizeof class_name);
  if (!previous && FindWindowA(class_name, nullptr)) previous = instance;

  if (is_initialize_command(command_line)) return registration_start(instance);

  if (!init_application(instance, previous, command_line, show_command)) {
    UINT app_term = RegisterWindowMessageA("ZentAppTerm");
    PostMessageA(HWND_BROADCAST, app_term, reinterpret_cast<WPARAM>(frame_window), 0);
    final_cleanup(instance);
    return EXIT_START_FAILED;
  }
  // What goes to the add-in names the frame (0 once it is gone), never this instance.
  if (HWND addin = attached_addin_window())
    PostMessageA(addin, registered_messages.app_start, reinterpret_cast<WPARAM>(frame_window),
                 reinterpret_cast<LPARAM>(frame_window));
  int code = run_message_loop();
  if (app_state) {
    if (HWND addin = attached_addin_window())
      PostMessageA(addin, registered_messages.app_term, reinterpret_cast<WPARAM>(frame_window), 0);
  } else {
    PostMessageA(HWND_BROADCAST, registered_messages.app_term,
                 reinterpret_cast<WPARAM>(frame_window), 0);
  }
  final_cleanup(instance);
  // The frame's end posts the run's exit code as WM_QUIT's wParam.
  return code;
}

}  // namespace zent
