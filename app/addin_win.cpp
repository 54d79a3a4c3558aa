// The attached add-in on the Win32 side. The section AddIn is read into the command records
// by app/addin.cpp; here the records become the Add-In popup's items and toolbox buttons,
// hot keys and double clicks are posted to the add-in, and the add-in is detached once its
// window or process has gone.
//
// Toolbox images live in the add-in's executable, which this process cannot reach by the
// add-in's instance: the executable is loaded here as a data file for as long as buttons use
// it.
#include "app/addin_win.h"

#include <string>

#include "app/addin.h"
#include "app/app_state.h"
#include "app/command_line.h"
#include "app/frame_host_win.h"
#include "app/frame_state.h"
#include "app/frame_views_win.h"
#include "app/help_status.h"
#include "app/startup_win.h"
#include "app/toolbar_host_win.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/special_lines.h"
#include "toolbar/toolbar_api.h"

namespace zent {
namespace {

constexpr UINT kFirstFileCommand = 2200;  // New: its popup is the File menu
constexpr int kAddInPopupAfterFile = 4;

// Sources of ZentAddInCmd: the WM_COMMAND codes of accelerators and double clicks.
constexpr std::uint16_t kSourceAccelerator = 1;
constexpr std::uint16_t kSourceDoubleClick = 0x8000;

// The add-in's executable loaded as a data file for the toolbox images; null while no
// button of the add-in needs it.
HMODULE addin_image = nullptr;

// Position in `menu` of the popup holding command 2200 plus 4; -1 when there is none.
int addin_position_in(HMENU menu) {
  if (!menu) return -1;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    HMENU popup = GetSubMenu(menu, i);
    if (popup && GetMenuState(popup, kFirstFileCommand, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
      const int position = i + kAddInPopupAfterFile;
      return position < count ? position : -1;
    }
  }
  return -1;
}

std::string menu_title(HMENU menu, int position) {
  char title[ADDIN_TEXT_SIZE] = "";
  GetMenuStringA(menu, static_cast<UINT>(position), title, sizeof title, MF_BYPOSITION);
  return title;
}

// Puts `popup` with `title` at `position` of the menu bar in place of what stands there
// (that popup is destroyed unless `keep_old`).
void replace_popup(HMENU bar, int position, HMENU popup, const std::string& title, bool keep_old) {
  const UINT at = static_cast<UINT>(position);
  if (keep_old)
    RemoveMenu(bar, at, MF_BYPOSITION);
  else
    DeleteMenu(bar, at, MF_BYPOSITION);
  InsertMenuA(bar, at, MF_BYPOSITION | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
              title.c_str());
}

// The add-in's executable as a data file, loaded on first need.
HMODULE addin_image_module() {
  if (addin_image || !addin_connection || !addin_connection->process_id) return addin_image;
  HANDLE process =
      OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, addin_connection->process_id);
  if (!process) return nullptr;
  char path[MAX_PATH] = "";
  DWORD size = sizeof path;
  const bool named = QueryFullProcessImageNameA(process, 0, path, &size) != 0;
  CloseHandle(process);
  if (named) addin_image = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  return addin_image;
}

void free_addin_image() {
  if (addin_image) FreeLibrary(addin_image);
  addin_image = nullptr;
}

// One toolbox button for the record's image; nothing when the image is not found.
void add_tool_button(HWND toolbox, const AddInCommand& command) {
  if (SendMessageA(toolbox, TBM_COMMAND_TO_INDEX, command.id, 0) != -1) return;
  HMODULE image = addin_image_module();
  if (!image) return;
  const BitmapStrip strip = {reinterpret_cast<HINSTANCE>(image), command.image_id, 1};
  const LRESULT index = SendMessageA(toolbox, TBM_ADD_BITMAP, 1, reinterpret_cast<LPARAM>(&strip));
  if (index < 0) return;
  ToolbarButton button = {};
  button.image = static_cast<std::int16_t>(index);
  button.command = command.id;
  button.state = BTNSTATE_ENABLED;
  button.style = 0;
  SendMessageA(toolbox, TBM_ADD_BUTTONS, 1, reinterpret_cast<LPARAM>(&button));
}

bool load_words(AddInWords* words) {
  words->ctrl = text(IDS_WORD_CTRL);
  words->shift = text(IDS_WORD_SHIFT);
  words->alt = text(IDS_WORD_ALT);
  return !words->ctrl.empty() && !words->shift.empty() && !words->alt.empty();
}

// --- The help manager's view of the add-in -------------------------------------------------

std::string popup_help_text() { return addin_table().popup_help_text; }

bool command_prompt(std::uint16_t id, std::string* prompt) {
  const AddInCommand* command = find_addin_command(id);
  if (!command) return false;
  *prompt = command->prompt;
  return true;
}

AddInHelp command_help(std::uint16_t id) {
  AddInHelp help;
  const AddInCommand* command = find_addin_command(id);
  if (!command) return help;
  help.found = true;
  help.help_file = command->help_file;
  help.context = command->help_context;
  return help;
}

void* watched_addin_window(std::uint32_t* process_id) {
  if (!addin_connection || !addin_connection->attached || !addin_connection->window)
    return nullptr;
  *process_id = addin_connection->process_id;
  return addin_connection->window;
}

bool addin_process_ended() {
  if (!addin_connection || !addin_connection->attached || !addin_connection->process)
    return false;
  return WaitForSingleObject(static_cast<HANDLE>(addin_connection->process), 0) != WAIT_TIMEOUT;
}

int load_menu_from_settings(void*, const char* file) { return load_addin_menu(file); }

}  // namespace

HWND attached_addin_window() {
  if (!addin_connection || !addin_connection->attached) return nullptr;
  HWND window = static_cast<HWND>(addin_connection->window);
  return window && IsWindow(window) ? window : nullptr;
}

int addin_menu_position(HWND frame) {
  if (!frame) return -1;
  return addin_position_in(GetMenu(frame));
}

void add_addin_tool_buttons(HWND toolbox) {
  if (!toolbox || !addin_attached()) return;
  for (const auto& command : addin_table().commands)
    if (command->has_image) add_tool_button(toolbox, *command);
}

int load_addin_menu(const char* settings_file) {
  addin_table().popup_help_text = text(PROMPT_ADDIN_POPUP);
  if (!addin_attached()) return 1;
  HMENU bar = frame_window ? GetMenu(frame_window) : nullptr;
  const int position = addin_position_in(bar);
  HMENU popup = position >= 0 ? GetSubMenu(bar, position) : nullptr;
  AddInWords words;
  if (!popup || !load_words(&words)) return 0;

  const AddInSectionRead read = read_addin_section(settings_file, words);
  if (read.has_menu) {
    replace_popup(bar, position, popup, read.title, true);
    addin_table().popup_help_text = read.help_text;
  }
  for (const AddInCommand* command : read.menu_commands)
    AppendMenuA(popup, MF_STRING, command->id, command->menu_text);
  if (toolbox_window)
    for (const AddInCommand* command : read.menu_commands)
      if (command->has_image) add_tool_button(toolbox_window, *command);
  if (GetMenuItemCount(popup) > 1) DeleteMenu(popup, ADDIN_EMPTY_ITEM, MF_BYCOMMAND);
  DrawMenuBar(frame_window);
  return read.ok ? 1 : 0;
}

int remove_addin_menu() {
  HMENU bar = frame_window ? GetMenu(frame_window) : nullptr;
  const int position = addin_position_in(bar);
  HMENU fresh = app_state ? LoadMenuA(app_instance, app_state->menu_name) : nullptr;
  const int fresh_position = addin_position_in(fresh);
  if (position >= 0 && fresh_position >= 0) {
    HMENU popup = GetSubMenu(fresh, fresh_position);
    const std::string title = menu_title(fresh, fresh_position);
    // Taken out of the copy first, so that destroying the copy leaves it alone.
    RemoveMenu(fresh, static_cast<UINT>(fresh_position), MF_BYPOSITION);
    replace_popup(bar, position, popup, title, false);
    DrawMenuBar(frame_window);
  }
  if (fresh) DestroyMenu(fresh);
  addin_table().popup_help_text = text(PROMPT_ADDIN_POPUP);
  const auto& commands = addin_table().commands;
  if (toolbox_window) {
    for (const auto& command : commands) {
      LRESULT index;
      while ((index = SendMessageA(toolbox_window, TBM_COMMAND_TO_INDEX, command->id, 0)) >= 0)
        if (!SendMessageA(toolbox_window, TBM_DELETE_BUTTON, static_cast<WPARAM>(index), 0)) break;
    }
  }
  free_addin_image();
  return static_cast<int>(commands.size());
}

void detach_addin() {
  if (!addin_connection) return;
  clear_special_lines();
  remove_addin_menu();
  refresh_diagram_windows(false);
  addin_connection->attached = 0;
  addin_connection->driven = 0;
  addin_connection->window = nullptr;
  addin_connection->process_id = 0;
  release_addin_process(addin_connection->process);
  addin_connection->process = nullptr;
}

LRESULT enable_addin_command(HWND frame, WPARAM id, LPARAM flags) {
  if (id < FIRST_ADDIN_COMMAND || id > LAST_ADDIN_COMMAND) return -1;
  HMENU bar = frame ? GetMenu(frame) : nullptr;
  if (!bar) return -1;
  const AddInCommand* command = find_addin_command(static_cast<std::uint16_t>(id));
  if (!command) return 0;
  const UINT state = LOWORD(flags) & (MF_GRAYED | MF_DISABLED);
  if (command->has_image || command->has_button_text)
    enable_tool_button(command->id, state == MF_ENABLED);
  if (!command->menu_text[0]) return 0;
  return EnableMenuItem(bar, command->id, MF_BYCOMMAND | state);
}

bool addin_function_key(const MSG* message) {
  if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN) return false;
  const unsigned key = static_cast<unsigned>(message->wParam);
  if (key < VK_F1 || key > VK_F24 || !addin_attached()) return false;
  if (!frame_window || IsIconic(frame_window)) return false;
  HWND target = message->hwnd;
  if (!target || (target != current_diagram_window() && !is_tool_window(target))) return false;
  const std::uint16_t id = addin_command_for_key(key, GetKeyState(VK_SHIFT) < 0,
                                                 GetKeyState(VK_CONTROL) < 0,
                                                 GetKeyState(VK_MENU) < 0);
  if (!id) return false;
  post_addin_command(id, kSourceAccelerator);
  return true;
}

bool addin_double_click(unsigned keys) {
  const std::uint16_t id = addin_command_for_double_click(
      true, (keys & HELD_KEY_SHIFT) != 0, (keys & HELD_KEY_CTRL) != 0, (keys & HELD_KEY_ALT) != 0);
  if (!id) return false;
  post_addin_command(id, kSourceDoubleClick);
  return true;
}

void post_addin_command(std::uint16_t id, std::uint16_t source) {
  HWND addin = attached_addin_window();
  if (addin)
    PostMessageA(addin, registered_messages.addin_command, reinterpret_cast<WPARAM>(frame_window),
                 MAKELPARAM(id, source));
}

void install_addin_hooks() {
  SettingsHooks settings = settings_hooks();
  settings.load_addin_menu = load_menu_from_settings;
  set_settings_hooks(settings);

  HelpStatusHooks help = help_status_hooks();
  help.addin_popup_help_text = popup_help_text;
  help.addin_command_prompt = command_prompt;
  help.addin_command_help = command_help;
  help.addin_window = watched_addin_window;
  help.addin_process_ended = addin_process_ended;
  help.detach_addin = detach_addin;
  set_help_status_hooks(help);
}

}  // namespace zent
