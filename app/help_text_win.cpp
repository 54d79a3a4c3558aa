// Help on selected text: the help-file list, the keyword search through WinHelp and the
// help-file popup.
#include "app/help_text_win.h"

#include <string>
#include <vector>

#include "app/help_status_win.h"
#include "app/help_text.h"
#include "app/startup_win.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "editor/selected_text.h"

namespace zent {

RecentList help_file_list;

namespace {

// 1 while the help-file popup is tracked.
bool g_popup_tracking = false;

// The popup of the list at the mouse cursor, owned by the frame; the choice comes back as
// a command. False when no entry gives an item.
bool track_help_file_popup(HWND frame) {
  const std::vector<HelpPopupItem> items = help_popup_items(help_file_list);
  if (items.empty() || !frame) return false;
  HMENU popup = CreatePopupMenu();
  if (!popup) return false;
  for (const HelpPopupItem& item : items)
    AppendMenuA(popup, MF_STRING, item.command, item.title.c_str());
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  g_popup_tracking = true;
  TrackPopupMenu(popup, TPM_LEFTBUTTON, cursor.x, cursor.y, 0, frame, nullptr);
  g_popup_tracking = false;
  DestroyMenu(popup);
  return true;
}

// The keyword search for `key` in `help_file`, with message 20041 when the engine fails.
void look_up_keyword(HWND frame, const char* help_file, const std::string& key) {
  SetCursor(static_cast<HCURSOR>(busy_cursor()));
  const BOOL ok = call_winhelp(frame, help_file, HELP_KEY, reinterpret_cast<ULONG_PTR>(key.c_str()));
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  if (!ok) message_box(IDS_HELP_ENGINE_FAILED, BOX_SYSTEM_MODAL | BOX_ICON_EXCLAMATION, 0);
}

}  // namespace

bool load_help_file_list(RecentList* list) {
  return load_help_file_list(list, settings_file_name);
}

bool help_file_list_has_entries() { return recent_entry_count(&help_file_list) > 0; }

bool help_on_selected_text(ViewWindow* view, const char* help_file) {
  HWND frame = frame_window;
  std::string chosen;
  if (!help_file) {
    switch (choose_help_file(help_file_list, &chosen)) {
      case HelpFileChoice::none:
        return false;
      case HelpFileChoice::show_popup:
        return track_help_file_popup(frame);
      case HelpFileChoice::use_file:
        help_file = chosen.c_str();
        break;
    }
  }
  if (!*help_file) return false;
  char* text = copy_selected_text(view, 0xFFFF, SELECTED_TEXT_OR_KEYWORD);
  if (!text) return false;
  const std::string key = help_lookup_text(text);
  free_block(text);
  if (!key.empty()) look_up_keyword(frame, help_file, key);
  return true;
}

void help_file_menu_command(HWND, unsigned command, LPARAM) {
  const std::string file = help_file_for_command(help_file_list, command);
  if (file.empty()) return;
  help_on_selected_text(current_view, file.c_str());
}

bool help_popup_active() { return g_popup_tracking; }

bool current_view_has_text_or_word() {
  return find_selected_text(current_view, nullptr, SELECTED_TEXT_OR_KEYWORD) != nullptr;
}

}  // namespace zent
