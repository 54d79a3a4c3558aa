// The frame's message-box host and the seams it installs into the libraries below.
#include "app/frame_host_win.h"

#include <cstring>
#include <string>

#include "app/addin_win.h"
#include "app/app_state.h"
#include "app/command_line.h"
#include "app/dispatch.h"
#include "app/external_editor_win.h"
#include "app/file_commands.h"
#include "app/file_commands_win.h"
#include "app/file_prompts.h"
#include "app/frame_helpers.h"
#include "app/frame_state.h"
#include "app/frame_views_win.h"
#include "app/help_status.h"
#include "app/help_status_win.h"
#include "app/import_exports_win.h"
#include "app/program_list_win.h"
#include "app/recent_files_win.h"
#include "app/settings_dialogs_win.h"
#include "app/startup_win.h"
#include "app/toolbar_host_win.h"
#include "app/transfer_client_win.h"
#include "app/frame_win.h"
#include "core/document/document.h"
#include "core/document/edition_hooks.h"
#include "core/document/file_sharing.h"
#include "core/document/interchange_import.h"
#include "core/formats/clipboard_block.h"
#include "core/formats/diagram_file.h"
#include "core/formats/host_conversion.h"
#include "core/formats/segment_bodies.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/settings/font_spec.h"
#include "core/settings/settings.h"
#include "core/source/source_parser.h"
#include "core/source/source_writer.h"
#include "editor/special_lines.h"
#include "render/colors.h"
#include "render/fonts.h"
#include "render/keywords.h"
#include "render/representation_dialog_win.h"

namespace zent {

// Connects the frame to the libraries below it, which reach menus, windows, prompts and settings
// through tables of function pointers. Small adapters in the unnamed namespace bring frame state
// such as frame_window, current_command and addin_connection into the signatures those tables
// want. install_program_seams fills the tables and hands them over; remove_program_seams puts
// empty ones in their place. The message-box host has its own install call but is taken off with
// the rest. Adapters read the shared pointers when they are called, so a later change of frame or
// add-in connection takes effect without installing again.
RegisteredMessages registered_messages = {};

// Windows gives the same id to every program of the session that registers the same text. The
// names are therefore a contract with other programs: changing the spelling, even of the German
// ones, would cut the connection without any error here.
bool register_program_messages() {
  struct Entry {
    UINT* id;
    const char* name;
  };
  RegisteredMessages& m = registered_messages;
  const Entry entries[] = {
      {&m.pos_number, "ZentPosNumber"},
      {&m.load_file, "ZentLoadFile"},
      {&m.close, "ZentClose"},
      {&m.changed_file, "ZentChangedFile"},
      {&m.app_start, "ZentAppStart"},
      {&m.app_term, "ZentAppTerm"},
      {&m.get_addin_menu_pos, "ZentGetAddInMenuPos"},
      {&m.get_current_position, "ZentGetCurrentPosition"},
      {&m.addin_command, "ZentAddInCmd"},
      {&m.enable_addin_command, "ZentEnableAddInCmd"},
      {&m.get_from_line, "ZentGetFromLine"},
      {&m.set_special_lines, "ZentSetSpecialLines"},
      {&m.request_special_lines, "ZentRequestSpecialLines"},
      {&m.print_and_exit, "Drucken&Beenden"},
      {&m.generate_and_exit, "Generieren&Beenden"},
      {&m.generate_all_and_exit, "AllesGenerieren&Beenden"},
      {&m.save_and_exit, "Speichern&Beenden"},
      {&m.export_and_exit, "Exportieren&Beenden"},
      {&m.cancel_mouse_mode, "Mausmodus abbrechen"},
      {&m.correct_view, "Korrigiere Ausschnitt"},
      {&m.end_initdialog, "Beende INITDIALOG"},
      {&m.em_subinit, "LUM_EM_SUBINIT"},
      {&m.em_indent, "LUM_EM_INDENT"},
      {&m.em_set_my_tabstops, "LUM_EM_SETMYTABSTOPS"},
      {&m.app_term_msg, "AppTermMsg"},
  };
  // A failure does not end the loop, so the remaining messages still get their ids; the result is
  // false as soon as one id came back 0.
  bool all = true;
  for (const Entry& e : entries) {
    *e.id = RegisterWindowMessageA(e.name);
    all = all && *e.id != 0;
  }
  // Must follow the loop, which sets app_term_msg. The narrowing loses nothing, as registered
  // messages lie between 0xC000 and 0xFFFF. When editor_settings is still null at this point,
  // nothing is stored.
  if (editor_settings) editor_settings->editor_end_message = static_cast<std::uint16_t>(m.app_term_msg);
  return all;
}

// Available physical memory in KB, or 0 when the system query fails, so a caller cannot tell a
// failure from no free memory.
std::uint32_t system_free_memory_kb() {
  MEMORYSTATUSEX status = {};
  // The system call fails unless the structure's size is filled in beforehand.
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return 0;
  unsigned long long kb = status.ullAvailPhys / 1024;
  // 8 GB gives 8388608 and passes unchanged; from 4 TB on the count no longer fits 32 bits and is
  // held at the largest value instead of wrapping to a small one.
  return kb > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(kb);
}

namespace {

// --- The message-box host -----------------------------------------------------------------

class FrameMessageBoxHost final : public MessageBoxHost {
 public:
  // The handle may outlive its window, so a non-null value alone does not prove that the frame
  // exists.
  bool frame_exists() override { return frame_window && IsWindow(frame_window); }
  bool frame_visible() override { return frame_window && IsWindowVisible(frame_window); }
  bool frame_enabled() override { return frame_window && IsWindowEnabled(frame_window); }
  void enable_frame(bool enable) override {
    if (frame_window) EnableWindow(frame_window, enable);
  }
  WindowRef focus_window() override { return GetFocus(); }
  void set_focus_window(WindowRef window) override {
    HWND w = static_cast<HWND>(window);
    // The window that had the focus may have been destroyed while the box was open.
    if (w && IsWindow(w)) SetFocus(w);
  }
  // The zent:: prefix is needed: without it the name would find this method itself and recurse
  // without end.
  void push_context(std::uint32_t id, std::uint16_t flags) override { zent::push_context(id, flags); }
  void pop_context(std::uint16_t flags) override { zent::pop_context(flags); }
  // The returned states have to be handed back to restore_tool_windows, which passes them on to
  // bring the windows back as they were.
  std::uint32_t disable_tool_windows() override { return disable_modeless_tool_windows(); }
  void restore_tool_windows(std::uint32_t states) override { restore_modeless_tool_windows(states); }
  // Nobody sits in front of a batch run: its messages go to the log and get the answer
  // that writes and discards nothing.
  int answer_unattended(std::uint16_t id, const char* text, const char* caption,
                        std::uint16_t style) override {
    // 0 means that nobody answered and a real box is needed; show_box relies on this and takes any
    // other value as the button pressed.
    if (!is_batch_run()) return 0;
    log_batch_message(batch_log_path(settings_file_name, profile_directory()), caption, text,
                      style, id);
    return unattended_answer(style, id);
  }
  int show_box(const char* text, const char* caption, std::uint16_t style) override {
    // A box shown directly, not through message_box, is answered the same way.
    if (int answer = answer_unattended(0, text, caption, style)) return answer;
    // With a dialog open over the frame, the dialog becomes the owner, so the box appears above it
    // and blocks it. Before the frame exists the box has no owner.
    HWND owner = frame_exists() ? GetLastActivePopup(frame_window) : nullptr;
    return MessageBoxA(owner, text, caption, style);
  }
  void set_arrow_cursor() override { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }
  void set_current_cursor() override { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }
  bool print_progress_open() override { return false; }
  CursorRef shown_cursor() override { return GetCursor(); }
  CursorRef hourglass_cursor() override { return LoadCursor(nullptr, IDC_WAIT); }
  bool load_request_served() override { return addin_connection && addin_connection->driven; }
};

// A static object, because the message-box code is given its address; install_message_box_host
// hands it over and remove_program_seams withdraws it.
FrameMessageBoxHost frame_box_host;

// --- Settings ----------------------------------------------------------------------------

void repeat_loaded(void* frame, int on) {
  HMENU menu = GetMenu(static_cast<HWND>(frame));
  // Repeat is a menu command whose check mark has to follow the value just loaded from the
  // settings; a frame without a menu is left alone.
  if (menu) CheckMenuItem(menu, 7100, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}
void load_colours(const char* file) { read_display_settings(file); }
int save_colours(const char* file) { return write_display_settings(file) ? 1 : 0; }
void load_fonts(const char* file) {
  read_font_setting(&screen_font, IDS_KEY_SCREEN_FONT, file);
  read_font_setting(&printer_font, IDS_KEY_PRINTER_FONT, file);
}
int save_fonts(const char* file) {
  write_font_setting(&screen_font, IDS_KEY_SCREEN_FONT, file);
  write_font_setting(&printer_font, IDS_KEY_PRINTER_FONT, file);
  return 1;
}
void post_frame_command(unsigned command) {
  // Posted rather than sent, so the command runs from the message loop after the caller has
  // returned, not in the middle of its work.
  if (frame_window) PostMessageA(frame_window, WM_COMMAND, command, 0);
}

// --- Documents ---------------------------------------------------------------------------

void show_document_status(unsigned text_id) { show_status_text(text_id); }
void restore_document_status() { show_current_prompt(); }
void document_mode_prompt(unsigned text_id) { set_mode_prompt(static_cast<std::uint16_t>(text_id)); }
void document_busy_cursor(bool busy) {
  SetCursor(LoadCursor(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}
// This getter and the setter below are shared by several hosts, so the document, parser and writer
// code all see the frame's one current_command.
std::uint16_t get_current_command() { return current_command; }
void put_current_command(std::uint16_t command) { current_command = command; }
bool serving_sent_request() {
  // InSendMessage is true while this thread handles a message sent from another thread. The
  // attached add-in is required as well, so a message sent by some other program does not count by
  // itself.
  return addin_connection && addin_connection->attached && InSendMessage();
}
// Directory of the running executable with its trailing backslash. On false the buffer has not
// been touched.
bool program_directory(char* buffer, std::size_t size) {
  char module[MAX_PATH] = "";
  DWORD n = GetModuleFileNameA(nullptr, module, sizeof module);
  // A path that does not fit is cut and reported with the full buffer size, so a count that
  // reaches the size is refused as well as 0.
  if (n == 0 || n >= sizeof module) return false;
  char* slash = std::strrchr(module, '\\');
  if (!slash) return false;
  // Cutting behind the last backslash keeps it: C:\App\prog.exe becomes C:\App\, 7 characters,
  // which the next check accepts from a size of 8 upwards because of the NUL.
  slash[1] = '\0';
  if (std::strlen(module) >= size) return false;
  copy_bounded(buffer, module, size);
  return true;
}
void enable_document_command(std::uint16_t command, bool enable) {
  HMENU menu = frame_window ? GetMenu(frame_window) : nullptr;
  // MF_GRAYED both greys the item and blocks it. Without a frame or menu the request is dropped,
  // not remembered.
  if (menu) EnableMenuItem(menu, command, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}
bool document_display_option(int option) { return display_option(option); }

// --- Prompts ---------------------------------------------------------------------------------

// Yes to the changes question: Save, or Save as for an untitled document.
bool prompt_save_document(WindowRef frame) {
  // A null path stands for having no current document; the int result becomes true for anything
  // but 0.
  return save_document_as(frame, current_file ? current_file->path : nullptr) != 0;
}
bool prompt_save_settings(WindowRef frame) {
  return save_settings_command(static_cast<HWND>(frame)) != 0;
}
std::string prompt_document_name() {
  // A document without a path counts as untitled and gets the fixed text. Otherwise the path is
  // given relative to the open directory, or to an empty base while file_paths is not set.
  if (current_file && current_file->path[0]) {
    const char* base = file_paths ? file_paths->open_dir : "";
    return path_relative_to(current_file->path, base);
  }
  return text(IDS_UNTITLED);
}

// --- Help manager ------------------------------------------------------------------------------

bool overwrite_mode_on() { return app_state && app_state->overwrite_mode; }
bool embedded_start_on() { return app_state && app_state->embedded_start; }
const char* help_file() { return help_file_path; }
bool addin_is_attached() { return addin_connection && addin_connection->attached; }

// --- Fonts of a file read ----------------------------------------------------------------

// A font stored in a diagram file is taken for its device when it is installed there; the
// windows then lay out with it.
void adopt_file_font(int command, const FontSpec& stored) {
  // Any command other than the screen font's selects the printer font, so callers must pass one of
  // the two font commands.
  FontSpec* current = command == kScreenFontCommandId ? &screen_font : &printer_font;
  // The order matters: adoption runs first, and the windows are laid out again only when it
  // succeeded for the screen font. A printer font leaves them as they are.
  if (adopt_font_spec(command, frame_window, current, &stored) && command == kScreenFontCommandId)
    screen_font_changed();
}

// The display options of a diagram file are the layout's own switches.
bool* display_switch(int option) {
  // Returns the address of the layout's variable, so the getter and setter below share one
  // mapping. An unknown option gives null, which reads as off and is ignored when set.
  switch (option) {
    case OPTION_IF_VERTICAL: return &if_vertical;
    case OPTION_SEGMENT_NUMBERS: return &segment_numbers_shown;
    case OPTION_LINE_NUMBERS: return &line_numbers_shown;
    default: return nullptr;
  }
}
bool get_display_switch(int option) {
  bool* on = display_switch(option);
  return on && *on;
}
void set_display_switch(int option, bool value) {
  if (bool* on = display_switch(option)) *on = value;
}

// --- Dialogs -------------------------------------------------------------------------------------

int run_font_dialog(void* choose_font, unsigned help_context) {
  // The host interface passes an untyped pointer; it must point to a CHOOSEFONTA, since nothing
  // checks it here.
  return hpm_choose_font(static_cast<CHOOSEFONTA*>(choose_font), help_context);
}

}  // namespace

// Separate from install_program_seams, so message boxes can be given their host without the other
// seams being in place.
void install_message_box_host() { set_message_box_host(&frame_box_host); }

// Each table starts zeroed, so an entry nobody fills stays null, and is handed over by its set
// call after the last entry is filled. A new hook has to be assigned before that call.
void install_program_seams() {
  set_free_memory_source(system_free_memory_kb);
  set_out_of_memory_report(report_out_of_memory);
  set_document_modified_handler(set_document_modified);

  SettingsHooks settings_hooks = {};
  settings_hooks.repeat_loaded = repeat_loaded;
  settings_hooks.load_colours = load_colours;
  settings_hooks.load_fonts = load_fonts;
  settings_hooks.save_colours = save_colours;
  settings_hooks.save_fonts = save_fonts;
  settings_hooks.post_frame_command = post_frame_command;
  set_settings_hooks(settings_hooks);
  install_transfer_settings_hooks();
  install_program_list_settings_hooks();
  install_toolbar_seams();

  // Segment bodies on demand, old element conversion, the documents' own hooks.
  install_segment_body_manager();
  install_host_conversion();
  install_document_hooks();
  install_keyword_support();
  // The add-in's special lines follow each screen layout and colour the painted lines.
  install_special_line_hooks();

  FactorySources sources = {};
  fill_clipboard_factory_sources(&sources);
  fill_document_factory_sources(&sources);
  // Assigned after both fill calls, so this entry stands whatever they put there.
  sources.pending_command = pending_insert_command;
  set_factory_sources(sources);

  DocumentHost documents = {};
  documents.show_status = show_document_status;
  documents.restore_status = restore_document_status;
  documents.set_mode_prompt = document_mode_prompt;
  documents.busy_cursor = document_busy_cursor;
  documents.enable_command = enable_document_command;
  documents.current_command = get_current_command;
  documents.set_current_command = put_current_command;
  documents.serving_sent_request = serving_sent_request;
  documents.report_out_of_memory = report_out_of_memory;
  documents.program_directory = program_directory;
  documents.document_tree = document_tree_of_views;
  documents.refresh_views = refresh_document_views;
  documents.document_changed = document_changed_views;
  // The fill functions get the table with the entries above already in it, and the two assignments
  // after them have the last word on their own entries.
  fill_file_command_document_host(&documents);
  fill_recent_document_host(&documents);
  documents.format_time_stamp = format_user_time_stamp;
  documents.read_interchange_file = read_interchange_file;
  set_document_host(documents);
  // The same function serves the diagram file host below, so fonts from an imported file and from
  // a diagram file are adopted by the same rule.
  install_interchange_import(adopt_file_font);
  // Alt+Enter's outside editor of construct texts.
  install_external_editor();

  DiagramFileHost diagram_files = {};
  // Reading and writing diagram files go straight to the layout's switches through display_switch,
  // whereas the source writer below asks display_option.
  diagram_files.get_option = get_display_switch;
  diagram_files.set_option = set_display_switch;
  diagram_files.adopt_font = adopt_file_font;
  diagram_files.show_busy_cursor = document_busy_cursor;
  set_diagram_file_host(diagram_files);

  SourceParseHost parse = {};
  fill_document_parse_host(&parse);
  parse.current_command = get_current_command;
  parse.report_import_result = report_import_result;
  set_source_parse_host(parse);

  SourceWriterHost writer = {};
  writer.display_option = document_display_option;
  writer.current_command = get_current_command;
  set_source_writer_host(writer);

  FilePromptHost prompts = {};
  prompts.end_inplace_edit = end_inplace_edit_for_command;
  // The document host uses this function too, so prompts and documents agree on whether a sent
  // request is being served.
  prompts.in_sent_request = serving_sent_request;
  prompts.save_document = prompt_save_document;
  prompts.save_settings = prompt_save_settings;
  prompts.document_name = prompt_document_name;
  prompts.document_state_changed = document_state_changed;
  set_file_prompt_host(prompts);

  FileCommandHost file_commands = {};
  fill_file_command_host(&file_commands);
  fill_recent_file_command_host(&file_commands);
  set_file_command_host(file_commands);

  HelpStatusHooks help = {};
  help.overwrite_mode = overwrite_mode_on;
  help.embedded_start = embedded_start_on;
  help.cancel_insertion_mode = cancel_insertion_mode;
  help.disable_tool_windows = disable_modeless_tool_windows;
  help.restore_tool_windows = restore_modeless_tool_windows;
  help.help_file_path = help_file;
  help.diagram_window_maximized = diagram_window_maximized;
  help.addin_attached = addin_is_attached;
  set_help_status_hooks(help);
  install_addin_hooks();

  RenderDialogHost render_dialogs = {};
  render_dialogs.dialog_box_param = hpm_dialog_box_param;
  render_dialogs.choose_color = hpm_choose_color;
  render_dialogs.refresh_diagram_windows = refresh_diagram_windows;
  render_dialogs.addin_attached = addin_is_attached;
  set_render_dialog_host(render_dialogs);

  FontDialogHost font_dialogs = {};
  font_dialogs.run_font_dialog = run_font_dialog;
  // Also called by adopt_file_font, so a screen font chosen in the dialog and one taken from a
  // file renew the windows the same way.
  font_dialogs.screen_font_changed = screen_font_changed;
  set_font_dialog_host(font_dialogs);

  SettingsDialogHost settings_dialogs = {};
  settings_dialogs.window_titles_changed = renew_window_titles;
  fill_recent_settings_host(&settings_dialogs);
  set_settings_dialog_host(settings_dialogs);
}

// Replaces the tables with empty ones, so the libraries hold no pointers into the frame afterwards
// for these seams. Code that runs later must not count on a hook being set.
void remove_program_seams() {
  remove_toolbar_seams();
  set_settings_dialog_host({});
  set_font_dialog_host({});
  set_render_dialog_host({});
  set_help_status_hooks({});
  set_file_command_host({});
  set_file_prompt_host({});
  set_source_writer_host({});
  set_source_parse_host({});
  remove_interchange_import();
  set_document_host({});
  set_diagram_file_host({});
  set_factory_sources({});
  remove_host_conversion();
  remove_segment_body_manager();
  set_settings_hooks({});
  set_document_modified_handler(nullptr);
  // From here on note_out_of_memory only sets the flag, because no report is installed any more.
  set_out_of_memory_report(nullptr);
  set_free_memory_source(nullptr);
  // Comes last, so a message raised by one of the steps above still finds its host.
  set_message_box_host(nullptr);
}

}  // namespace zent
