// The per-window data of a toolbar or toolbox and its rules without a window: strips and
// their image ranges, the button list, state changes, layout, button rectangles, hit test,
// the mouse press and release, and the toolbar's resize.
#pragma once

#include <cstdint>
#include <vector>

#include "toolbar/toolbar_api.h"

namespace zent {

// Button cells: 24 x 22 drawn, 23 x 21 apart (neighbours share a pixel line).
constexpr int kButtonWidth = 24;
constexpr int kButtonHeight = 22;
constexpr int kButtonStepX = 23;
constexpr int kButtonStepY = 21;
// A toolbar's buttons start here; a toolbox's cells start at (2, 2).
constexpr int kToolbarFirstX = 8;
constexpr int kToolbarButtonTop = 3;
constexpr int kToolboxMargin = 2;

// One strip of images: images [first, first + count) of the window live in this bitmap.
struct ToolbarStrip {
  int count = 0;                 // images in the strip
  int first = 0;                 // the window's image index of the strip's image 0
  void* instance = nullptr;      // HINSTANCE of the bitmap resource; null: given by handle
  std::uint16_t id = 0;          // bitmap resource id (with an instance)
  void* bitmap_handle = nullptr; // HBITMAP given by the caller (null instance); never deleted
  void* cached_bitmap = nullptr; // HBITMAP loaded from the resource, null until drawn
  unsigned colors_loaded = 0;    // the drawing's colour generation cached_bitmap was made in
};

// What a change asks the window to do: redraw some buttons, or lay the window out again.
struct ToolbarRepaint {
  bool layout = false;     // lay out again (a hidden bit changed, buttons added or removed)
  int buttons[2] = {-1, -1};  // buttons whose rectangles are to be redrawn (-1: none)
  void redraw(int index);
};

// A button's rectangle in client coordinates (right and bottom exclusive).
struct ToolbarRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// One WM_COMMAND the window sends to its owner, in order.
struct ToolbarMessage {
  bool click = false;        // false: notification MAKEWPARAM(id, code), lParam value
                             // true: click MAKEWPARAM(value, kClickCode), lParam 0
  std::uint16_t code = 0;    // TBN_* (notifications)
  std::uint32_t value = 0;   // notification value, or the clicked command
};

// What a mouse event asks of the window, to be done in this order: capture, redraws (at once
// when `update_now`), then the messages.
struct ToolbarMouseResult {
  enum class Capture { keep, take, release };
  Capture capture = Capture::keep;
  bool update_now = false;  // redraw before sending (the pressed look shows while the owner works)
  ToolbarRepaint repaint;
  std::vector<ToolbarMessage> messages;
};

// The toolbar's decision at WM_SIZE: the pixel column to invalidate (-1 none) and its new
// size (always the parent's width by kToolbarHeight at (0, 0)).
struct ToolbarResize {
  int invalidate_x = -1;
  int width = 0;
  int height = kToolbarHeight;
};

// The client size a toolbox takes after a layout (the window adds its non-client size).
struct ToolboxSize {
  int width = 0;
  int height = 0;
};

struct ToolbarModel {
  bool is_toolbox = false;
  std::uint16_t id = 0;        // wParam low word of every notification
  std::uint32_t value = 0;     // the value given to CREATETOOLBOX, kept with the window
  int columns = 1;             // toolbox columns, at least 1
  int rows = 0;                // toolbox rows, from the layout
  int last_width = 0;          // toolbar width at the last resize
  std::vector<ToolbarStrip> strips;
  std::vector<ToolbarButton> buttons;
  int held = -1;               // index of the button held by the mouse, -1 none

  // Makes this a toolbox of `columns` columns (0 or less is laid out as 1).
  void make_toolbox(std::uint16_t box_id, std::uint32_t box_value, int box_columns);

  // --- Strips ---
  // TBM_ADD_BITMAP: the first image index of the strip (an existing one reused or the last
  // one grown, else a new one appended); -1 when out of memory or the count is negative.
  int add_strip(int count, void* instance, std::uint16_t bitmap_id, void* bitmap_handle);
  // The strip that holds image `image_index`, -1 none.
  int strip_of_image(int image_index) const;

  // --- Buttons ---
  // TBM_ADD_BUTTONS / TBM_INSERT_BUTTON: separators of width 0 or less become 8 wide; an
  // index past the end appends. False (nothing changed) when out of memory.
  bool add_buttons(const ToolbarButton* records, int count);
  bool insert_button(int index, const ToolbarButton& record);
  // TBM_DELETE_BUTTON: false when out of range. A held button that is deleted is let go
  // first: `ended` gets its capture release, TBN_BUTTON_UP and redraw (end_hold).
  bool delete_button(int index, ToolbarMouseResult& ended);
  // TBM_GET_BUTTON: false when out of range.
  bool get_button(int index, ToolbarButton& record) const;
  int button_count() const { return static_cast<int>(buttons.size()); }
  // TBM_COMMAND_TO_INDEX: first button with the command, -1 none.
  int command_to_index(unsigned command) const;

  // --- State messages ---
  // TBM_ENABLE/CHECK/PRESS/HIDE_BUTTON, TBM_SET_INDETERMINATE: sets or clears `bit`. 1, or 0
  // when no button has the command. Checking a group button unchecks the group's other one.
  int set_state_bit(unsigned command, std::uint8_t bit, bool on, ToolbarRepaint& repaint);
  // TBM_SET_STATE: 1, 0 when no button.
  int set_state(unsigned command, std::uint8_t state, ToolbarRepaint& repaint);
  // TBM_IS_*: the bit when set, 0 when clear, -1 when no button has the command.
  int state_bit(unsigned command, std::uint8_t bit) const;
  // TBM_GET_STATE: the state byte, -1 when no button.
  int get_state(unsigned command) const;
  // Unchecks the first other checked button of the group run around `index`; its index or -1.
  int uncheck_group_others(int index);
  // Gives button `index` (in range) the state byte and asks for its redraw or a layout.
  void set_state_at(int index, std::uint8_t state, ToolbarRepaint& repaint);

  // --- Geometry ---
  // Lays a toolbox out: rows from the visible buttons and the columns; its client size.
  ToolboxSize layout();
  // The rectangle of button `index`; false for a hidden button or an index past the end.
  bool button_rect(int index, ToolbarRect& rect) const;
  // A toolbar's x just past its last visible button or separator.
  int buttons_end() const;
  // The button at (x, y): its index; -1 outside the button area; ~i past the last button
  // (i = count) or on separator i.
  int hit_test(int x, int y) const;
  // WM_SIZE / TBM_AUTO_SIZE of a toolbar with the parent's client width.
  ToolbarResize resize(int parent_width);

  // --- Mouse ---
  ToolbarMouseResult left_button_down(int x, int y, std::uint32_t key_flags);
  ToolbarMouseResult mouse_move(int x, int y);
  ToolbarMouseResult left_button_up(int x, int y, std::uint32_t key_flags);
  // TBM_CANCEL_PRESS, and the capture taken by another window: lets go of a held button
  // without a click.
  ToolbarMouseResult cancel_press(std::uint32_t key_flags);
  // Ends the hold of the held button, if any: capture release, TBN_BUTTON_UP, its pressed
  // bit cleared (also when it was disabled meanwhile) into `result`. The index of the
  // button when it is enabled (a release over it clicks), else -1.
  int end_hold(ToolbarMouseResult& result);
  // Notification of the window itself (TBN_MOVE, TBN_MOUSE_DOWN of other buttons ...).
  ToolbarMessage notify(std::uint16_t code, std::uint32_t notify_value) const;
};

// TBN_MENU_SELECT's value for WM_MENUSELECT(item, flags, menu): 0 when the menu closed
// (flags 0xFFFF and no menu), 1 for a popup, else the item id.
std::uint32_t menu_select_value(unsigned item, unsigned flags, bool has_menu);

}  // namespace zent
