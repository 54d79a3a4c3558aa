// The frame's toolbar and toolbox on Win32: both bars are windows of the toolbar library,
// bound at start-up; the frame lays the MDI client out below the toolbar and turns the bars'
// notifications into status prompts, insertion-mode ends and the toolbox's remembered place.
#include "app/toolbar_host_win.h"

#include "app/addin_win.h"
#include "app/frame_helpers_win.h"
#include "app/frame_placement_win.h"
#include "app/help_status.h"
#include "app/help_status_win.h"
#include "app/resources/frame_ids.h"
#include "app/resources/toolbar_ids.h"
#include "app/startup_win.h"
#include "app/toolbar_host.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/inplace_edit.h"
#include "editor/menu_state_win.h"
#include "editor/mouse_modes.h"
#include "editor/print_job.h"
#include "editor/tool_windows.h"

namespace zent {

HWND toolbar_window = nullptr;
HWND toolbox_window = nullptr;

namespace {

// Measured once in create_toolbar and 0 without a toolbar. Both WM_SIZE handlers use it, one to
// shorten the client height and the other to place the MDI client.
int g_toolbar_height = 0;
// Has to change before the frame is laid out again, because the WM_SIZE handlers read it through
// toolbar_shown.
bool g_toolbar_shown = false;

// The button table `id` of the program's resources; refused when it cannot be found.
ButtonTable resource_button_table(unsigned id) {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  if (!rcdata_bytes(app_instance, id, &data, &size)) return {};
  return load_button_table(data, size);
}

// The library's maker of a bar and the buttons of its table; null without the library, the
// entry or any button (the bar is then not made).
template <typename Proc>
Proc bar_maker(unsigned table_id, const char* export_name, ButtonTable* table) {
  if (!toolbar_library) return nullptr;
  *table = resource_button_table(table_id);
  // This one test covers a missing resource, a truncated table and an empty one, since a refused
  // table comes back without buttons.
  if (table->buttons.empty()) return nullptr;
  return library_entry<Proc>(toolbar_library, export_name);
}

// The frame lays itself out again for its present client size.
void send_frame_size(HWND frame) {
  RECT client;
  GetClientRect(frame, &client);
  // The frame's own size has not changed, so Windows would send no WM_SIZE by itself. The full
  // client size goes in here; toolbar_frame_prefilter takes the toolbar's height off on the way.
  // SendMessageA returns only when the layout is done.
  SendMessageA(frame, WM_SIZE, IsZoomed(frame) ? SIZE_MAXIMIZED : SIZE_RESTORED,
               MAKELPARAM(client.right, client.bottom));
}

void send_menu_select(HWND frame, const MenuSelectMessage& m) {
  SendMessageA(frame, WM_MENUSELECT, m.wparam, m.lparam);
}

// The toolbox's window rectangle becomes the remembered one (the settings write it).
void remember_toolbox_rect() {
  RECT r;
  // Without a window or a readable rectangle the last remembered place stays. The close
  // notification must therefore call this before it clears `toolbox_window`.
  if (!toolbox_window || !GetWindowRect(toolbox_window, &r)) return;
  settings.tool_window_rects[TOOL_TOOLBOX] = WindowRect{static_cast<int>(r.left), static_cast<int>(r.top),
                                                        static_cast<int>(r.right), static_cast<int>(r.bottom)};
}

int send_button_message(HWND window, UINT message, unsigned command, bool on) {
  if (!window) return 0;
  return static_cast<int>(SendMessageA(window, message, command, on ? 1 : 0));
}

int button_state(HWND window, unsigned command) {
  // -1 stands apart from every state byte, 0 included, so tool_button_state can tell "no button
  // here" from "a button with no state bits" and go on to the toolbox.
  if (!window) return -1;
  return static_cast<int>(SendMessageA(window, TBM_GET_STATE, command, 0));
}

int default_editor() { return editor_settings ? editor_settings->default_editor : 0; }

// The in-place edit's record is mirrored on the toolbar.
void hide_inplace_button(std::uint16_t command, bool hidden) {
  send_button_message(toolbar_window, TBM_HIDE_BUTTON, command, hidden);
}
// Unlike enable_tool_button, this reaches the toolbar alone; a toolbox button with the same
// command keeps its state.
void enable_inplace_button(std::uint16_t command, bool enabled) {
  send_button_message(toolbar_window, TBM_ENABLE_BUTTON, command, enabled);
}
void check_inplace_button(std::uint16_t command, bool checked) {
  send_button_message(toolbar_window, TBM_CHECK_BUTTON, command, checked);
}

// Takes effect only when create_toolbar has run before the settings are loaded, as show_toolbar
// returns at once without a window.
void toolbar_loaded(void*, unsigned, int shown) { show_toolbar(shown != 0); }

}  // namespace

int tool_button_state(unsigned command) {
  const int state = button_state(toolbar_window, command);
  return state >= 0 ? state : button_state(toolbox_window, command);
}

// Both bars are addressed without a check here, because send_button_message ignores a null window.
// install_toolbar_seams hands this function out as the command button sink.
void enable_tool_button(unsigned command, bool enable) {
  send_button_message(toolbar_window, TBM_ENABLE_BUTTON, command, enable);
  send_button_message(toolbox_window, TBM_ENABLE_BUTTON, command, enable);
}

int check_tool_button(HWND window, unsigned command, bool checked) {
  return send_button_message(window, TBM_CHECK_BUTTON, command, checked);
}

void cancel_tool_press(HWND window) {
  if (window) SendMessageA(window, TBM_CANCEL_PRESS, 0, 0);
}

// An answer of 0 from the first call means no such button or no toolbox at all; in the second case
// the call for CMD_ESCAPE does nothing either.
void show_toolbox_button(std::uint16_t command) {
  // A command without a button of its own lets go of "quit insert mode".
  if (!check_tool_button(toolbox_window, command, true))
    check_tool_button(toolbox_window, CMD_ESCAPE, false);
}

bool toolbar_shown() { return toolbar_window && g_toolbar_shown; }

bool create_toolbar(HWND frame) {
  // Everything is reset before the first step that can fail, so after a false result the layout
  // code sees no toolbar and a height of 0.
  toolbar_window = nullptr;
  g_toolbar_height = 0;
  g_toolbar_shown = false;
  ButtonTable table;
  auto create = bar_maker<CreateToolbarProc>(IDR_TOOLBAR_BUTTONS, kTbExportCreateToolbar, &table);
  if (!create) return false;
  toolbar_window = create(frame, 0, ID_TOOLBAR_NOTIFY, TOOLBAR_IMAGE_COUNT, app_instance,
                          IDB_TOOLBAR_IMAGES, table.buttons.data(), static_cast<int>(table.buttons.size()));
  if (!toolbar_window) return false;
  RECT r;
  GetWindowRect(toolbar_window, &r);
  // Taken from the window itself, since the library picks the height: top 100 and bottom 128 give
  // 28. The bar stays out of the layout until show_toolbar turns it on.
  g_toolbar_height = r.bottom - r.top;
  return true;
}

void show_toolbar(bool on) {
  // A repeated request ends here, without another layout or any change to the menu and the
  // settings.
  if (!toolbar_window || g_toolbar_shown == on) return;
  // Set ahead of send_frame_size below, whose WM_SIZE is handled before that call returns and must
  // already find the new state.
  g_toolbar_shown = on;
  settings.toolbar_shown = on ? 1 : 0;
  HWND frame = GetParent(toolbar_window);
  check_menu(frame, CMD_TOOLBAR, on);
  ShowWindow(toolbar_window, on ? SW_SHOWNA : SW_HIDE);
  send_frame_size(frame);
  // The button set of the mode: the edit's own buttons only while an edit runs.
  if (current_mouse_mode != MOUSE_MODE_INPLACE_EDIT) set_toolbar_for_inplace_edit(true, default_editor());
}

// Changes `lparam` in place and answers 0, so the message goes on and whoever handles WM_SIZE
// afterwards sees the shortened height. With a toolbar of 28, a client area of 800 x 600 is passed
// on as 800 x 572.
LRESULT toolbar_frame_prefilter(HWND, UINT message, WPARAM, LPARAM& lparam) {
  if (message == WM_SIZE && toolbar_shown()) {
    const int height = HIWORD(lparam);
    // A frame lower than the toolbar gets 0. A negative rest would wrap in the 16-bit word: 20 -
    // 28 would be read back as 65528.
    const int rest = height > g_toolbar_height ? height - g_toolbar_height : 0;
    lparam = MAKELPARAM(LOWORD(lparam), rest);
  }
  return 0;
}

LRESULT toolbar_frame_message(HWND frame, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE) {
    // The library fits the toolbar to the frame's width and its own height.
    if (toolbar_window) MoveWindow(toolbar_window, 0, 0, 10000, 10000, FALSE);
    // The frame can be sized before its MDI client exists; the answer 0 then leaves the message
    // unhandled.
    if (!mdi_client_window) return 0;
    // Drawing in the frame is held back during the move. The lock lasts until the call with
    // nullptr, so no return may come between the two.
    LockWindowUpdate(frame);
    // The height in `lparam` has already been shortened by toolbar_frame_prefilter, so only the
    // top is shifted here: top 28 and height 572 fill a client area of 600. Taking the toolbar off
    // again would leave a gap at the bottom.
    MoveWindow(mdi_client_window, 0, toolbar_shown() ? g_toolbar_height : 0, LOWORD(lparam),
               HIWORD(lparam), TRUE);
    LockWindowUpdate(nullptr);
    return -1;
  }
  if (message != WM_COMMAND || LOWORD(wparam) != ID_TOOLBAR_NOTIFY) return 0;
  const std::uint32_t value = static_cast<std::uint32_t>(lparam);
  const ToolNotifyDecision d = toolbar_notify_decision(HIWORD(wparam), value,
                                                       current_mouse_mode == MOUSE_MODE_INSERTION_POINT);
  switch (d.action) {
    case ToolNotifyAction::show_prompt:
      if (d.refresh_paste) refresh_edit_menu(frame);
      send_menu_select(frame, menu_select_for_button(static_cast<std::uint16_t>(value), false));
      break;
    case ToolNotifyAction::restore_status:
      send_menu_select(frame, menu_select_closed());
      break;
    case ToolNotifyAction::cancel_insertion:
      // A print job walks the tree that ending the insertion's group would change.
      if (print_job_running()) break;
      cancel_insertion_mode(frame);
      // What the ended group changed (Undo among them) shows in the menu and on the buttons.
      update_command_states(frame);
      break;
    default:
      break;
  }
  // Notifications without an action are answered as handled too, so no later handler takes them
  // for a command of the frame.
  return -1;
}

bool create_toolbox(HWND frame) {
  toolbox_window = nullptr;
  ButtonTable table;
  auto create = bar_maker<CreateToolboxProc>(IDR_TOOLBOX_BUTTONS, kTbExportCreateToolbox, &table);
  if (!create) return false;
  const BitmapStrip strips[3] = {
      {app_instance, IDB_TOOLBOX_IMAGES_1, TOOLBOX_STRIP_IMAGE_COUNT},
      {app_instance, IDB_TOOLBOX_IMAGES_2, TOOLBOX_STRIP_IMAGE_COUNT},
      {app_instance, IDB_TOOLBOX_IMAGES_3, TOOLBOX_STRIP_IMAGE_COUNT},
  };
  HWND box = create(frame, 0, ID_TOOLBOX_NOTIFY, 0, 0, 0, 2, strips, 3, table.buttons.data(),
                    static_cast<int>(table.buttons.size()));
  if (!box) return false;
  // Set before the calls below, because remember_toolbox_rect and enable_tool_button find the
  // toolbox only through this variable.
  toolbox_window = box;
  set_tool_window(TOOL_TOOLBOX, box);

  RECT frame_rect, box_rect;
  GetWindowRect(frame, &frame_rect);
  GetWindowRect(box, &box_rect);
  // Only the position comes from the settings; the size is the one the library gave the new
  // window. A remembered 100,100,500,500 puts a box of 60 x 200 at 100,100,160,300.
  const WindowRect place = place_toolbox(settings.tool_window_rects[TOOL_TOOLBOX], frame_rect.left, frame_rect.top,
                                         box_rect.right - box_rect.left, box_rect.bottom - box_rect.top,
                                         system_screen_metrics());
  MoveWindow(box, place.left, place.top, place.right - place.left, place.bottom - place.top, FALSE);
  // Stored at once, so the settings hold the place really used even if the toolbox is never moved:
  // the "no place yet" value or an off-screen corner is replaced here.
  remember_toolbox_rect();

  // The toolbox starts with "quit insert mode" chosen; show_toolbox_button lets go of it for a
  // command without a button.
  check_tool_button(box, CMD_ESCAPE, true);
  add_addin_tool_buttons(box);
  // The buttons follow the Insert menu of the current window.
  update_command_states(frame);
  // SW_SHOWNA shows the box without activating it, so the keyboard focus stays where it was.
  ShowWindow(box, SW_SHOWNA);
  check_menu(frame, CMD_TOOLBOX, true);
  return true;
}

LRESULT toolbox_notification(HWND frame, UINT, WPARAM wparam, LPARAM lparam) {
  const std::uint32_t value = static_cast<std::uint32_t>(lparam);
  const ToolNotifyDecision d = toolbox_notify_decision(HIWORD(wparam), toolbox_window != nullptr);
  switch (d.action) {
    case ToolNotifyAction::show_prompt:
      send_menu_select(frame, menu_select_for_button(static_cast<std::uint16_t>(value), true));
      break;
    case ToolNotifyAction::restore_status:
      send_menu_select(frame, menu_select_closed());
      break;
    case ToolNotifyAction::close:
      // The order matters: the rectangle is read through `toolbox_window`, which the next line
      // clears. From then on toolbox_notify_decision is told that no toolbox exists, and
      // create_toolbox can make a new one.
      remember_toolbox_rect();
      toolbox_window = nullptr;
      set_tool_window(TOOL_TOOLBOX, nullptr);
      check_menu(frame, CMD_TOOLBOX, false);
      break;
    case ToolNotifyAction::remember_rect:
      remember_toolbox_rect();
      break;
    case ToolNotifyAction::menu_select_help: {
      const MenuSelectMessage m = menu_select_for_toolbox_menu(value);
      hpm_window_message(toolbox_window, WM_MENUSELECT, m.wparam, m.lparam, PROMPT_TOOLBOX);
      break;
    }
    case ToolNotifyAction::activate_help:
      // `value` is passed on unchanged as the wParam of WM_ACTIVATE.
      hpm_window_message(toolbox_window, WM_ACTIVATE, value, 0, PROMPT_TOOLBOX);
      break;
    default:
      break;
  }
  return -1;
}

int toggle_status_bar(HWND frame) {
  HWND bar = status_bar_window();
  if (!bar) return 0;
  HMENU menu = GetMenu(frame);
  if (settings.status_bar_shown) {
    ShowWindow(bar, SW_HIDE);
    settings.status_bar_shown = 0;
    check_menu(frame, CMD_STATUS_BAR, false);
    // The page item follows the bar, but `settings.page_numbers_shown` is left alone, so showing
    // the bar again brings the check mark back.
    check_menu(frame, CMD_PAGE_NUMBERS, false);
    EnableMenuItem(menu, CMD_PAGE_NUMBERS, MF_BYCOMMAND | MF_GRAYED);
  } else {
    ShowWindow(bar, SW_SHOWNORMAL);
    settings.status_bar_shown = 1;
    check_menu(frame, CMD_STATUS_BAR, true);
    EnableMenuItem(menu, CMD_PAGE_NUMBERS, MF_BYCOMMAND | MF_ENABLED);
    if (settings.page_numbers_shown) {
      update_page_count_pane();
      check_menu(frame, CMD_PAGE_NUMBERS, true);
    }
  }
  // Comes after ShowWindow and the changed setting, so the layout is worked out for the bar's new
  // state.
  send_frame_size(frame);
  if (settings.status_bar_shown && settings.page_numbers_shown) update_page_count_pane();
  return 1;
}

int toggle_page_numbers(HWND frame) {
  // The item is gray while the bar is off; a command that comes anyway changes nothing.
  if (!status_bar_window() || !settings.status_bar_shown) return 0;
  // Flipped first, because the pane layout, the check mark and the page count below all go by the
  // new value. Any value other than 0 becomes 0.
  settings.page_numbers_shown = settings.page_numbers_shown ? 0 : 1;
  if (settings.page_numbers_shown)
    layout_status_panes(5, kPanesWithPages);
  else
    layout_status_panes(4, kPanesWithoutPages);
  check_menu(frame, CMD_PAGE_NUMBERS, settings.page_numbers_shown != 0);
  send_frame_size(frame);
  if (settings.page_numbers_shown) update_page_count_pane();
  return 1;
}

void install_toolbar_seams() {
  set_command_button_sink(enable_tool_button);
  InplaceToolbarSink sink;
  sink.hide = hide_inplace_button;
  sink.enable = enable_inplace_button;
  sink.check = check_inplace_button;
  set_inplace_toolbar_sink(sink);
  // The present hooks are fetched, one field is changed and the whole set is put back, so hooks
  // installed elsewhere for other settings survive.
  SettingsHooks hooks = settings_hooks();
  hooks.toolbar_loaded = toolbar_loaded;
  set_settings_hooks(hooks);
}

void remove_toolbar_seams() {
  set_command_button_sink(nullptr);
  // A default-made sink replaces all three callbacks in one call, so none of them is left pointing
  // at the toolbar functions.
  set_inplace_toolbar_sink(InplaceToolbarSink{});
}

// Destroys nothing, it only drops the handles. Afterwards the button helpers, show_toolbar and
// remember_toolbox_rect return at their null checks instead of sending to windows that are gone.
void forget_tool_bars() {
  toolbar_window = nullptr;
  g_toolbar_shown = false;
  g_toolbar_height = 0;
  // Tested before the handle is cleared, so the tool window entry is reset only if a toolbox was
  // still open; the close notification has otherwise done it already.
  if (toolbox_window) set_tool_window(TOOL_TOOLBOX, nullptr);
  toolbox_window = nullptr;
}

}  // namespace zent
