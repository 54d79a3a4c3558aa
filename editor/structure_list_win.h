// The Structure list window: modeless dialog 601 with its grey bar, the type combo box and
// the list of rows, registered in the tool-window registry while it is open.
//
// The frame routes command 7510 to `structure_list_command`, and calls
// `refresh_structure_list_selection` after every command (through its menu-state update);
// `refresh_tool_windows` refills the list after changes of the diagram.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/model/construct.h"
#include "editor/structure_list.h"

namespace zent {

// The rows of a list box: list 161 of the Structure list, and the Print dialog's preview
// list. The box must not sort its rows.
class ListBoxRows : public StructureRows {
 public:
  explicit ListBoxRows(HWND list) : list_(list) {}
  int count() const override { return static_cast<int>(SendMessageA(list_, LB_GETCOUNT, 0, 0)); }
  void text(int index, char* buffer, std::size_t size) const override {
    if (!buffer || size == 0) return;
    buffer[0] = '\0';
    const LRESULT length = SendMessageA(list_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == LB_ERR || length < 0) return;
    if (static_cast<std::size_t>(length) < size) {  // rows are bounded: the usual case
      SendMessageA(list_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
      return;
    }
    std::vector<char> whole(static_cast<std::size_t>(length) + 1, '\0');
    SendMessageA(list_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(whole.data()));
    lstrcpynA(buffer, whole.data(), static_cast<int>(size));
  }
  void delete_from(int index) override {
    for (int i = count() - 1; i >= index && i >= 0; --i) SendMessageA(list_, LB_DELETESTRING, static_cast<WPARAM>(i), 0);
  }
  void append(const char* text) override {
    SendMessageA(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : ""));
  }
  int current() const override { return static_cast<int>(SendMessageA(list_, LB_GETCURSEL, 0, 0)); }
  void set_current(int index) override { SendMessageA(list_, LB_SETCURSEL, static_cast<WPARAM>(index), 0); }
  void set_redraw(bool on) override { SendMessageA(list_, WM_SETREDRAW, on ? TRUE : FALSE, 0); }
  std::intptr_t item_data(int index) const override {
    const LRESULT data = SendMessageA(list_, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    return data == LB_ERR ? 0 : static_cast<std::intptr_t>(data);
  }
  void set_item_data(int index, std::intptr_t data) override {
    SendMessageA(list_, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
  }

 private:
  HWND list_;
};

// Command 7510: opens the list (menu item 7510 checked) or, when it is open, closes it.
// 1 when the window is open afterwards or was closed as asked.
int structure_list_command(HWND frame);
// Opens dialog 601 modeless, owned by the frame; the open window when it already is.
HWND open_structure_list(HWND frame);
// Closes it as its WM_CLOSE does (menu item unchecked, command states updated).
void close_structure_list();
// Creates dialog 601 without showing it, for printing and the Print dialog, which need its
// rows; the open window when it already exists. Menu item 7510 stays as it is.
HWND create_hidden_structure_list(HWND frame);
// Closes the list when it exists but is hidden (it was made only for printing).
void close_hidden_structure_list();
// The list's window, 0 while it is not open.
HWND structure_list_window();

// Refills list 161 of the dialog for `root` (null: empties it).
void refresh_structure_list(HWND dialog, Construct* root, bool incremental);
// After a command: for classes and functions only the highlighted row follows the
// selection (an incremental refill). Nothing while the list is closed or lists segments.
void refresh_structure_list_selection();

// Prints the rows of the open list (the Print command's area "structure list"): nothing
// while it is closed or empty, or while no list printer is installed. 1 when printed.
int print_structure_list(HWND owner, bool with_header, unsigned start_page);

}  // namespace zent

extern "C" {
INT_PTR CALLBACK LEVELLISTDLGPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CALLBACK LEVELLISTGRAYBARPROC(HWND bar, UINT message, WPARAM wparam, LPARAM lparam);
}
