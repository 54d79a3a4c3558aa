// The toolbar and toolbox rules that need no window: strips, buttons, states, layout, hit
// test and the mouse press and release.
#include "toolbar/toolbar_model.h"

#include <algorithm>
#include <new>

namespace zent {

namespace {

bool is_hidden(const ToolbarButton& button) { return (button.state & BTNSTATE_HIDDEN) != 0; }
bool is_separator(const ToolbarButton& button) {
  return (button.style & BTNSTYLE_SEPARATOR) != 0;
}
bool is_enabled(const ToolbarButton& button) { return (button.state & BTNSTATE_ENABLED) != 0; }

// The room a visible entry takes along a toolbar.
int bar_advance(const ToolbarButton& button) {
  // A separator has no picture, so its image field holds its width: one with image 8 moves the
  // next entry 8 pixels on, where a button moves it 23.
  return is_separator(button) ? button.image : kButtonStepX;
}

// Works on its own copy, so the caller's record stays as it was. Both ways into the list pass
// through here, which keeps each stored separator's width above 0 at entry; bar_advance adds that
// width as it stands.
ToolbarButton with_separator_width(ToolbarButton button) {
  if (is_separator(button) && button.image <= 0) button.image = kDefaultSeparatorWidth;
  return button;
}

}  // namespace

// A negative index is ignored, so the result of uncheck_group_others can be passed straight in,
// and an index already noted takes no second slot. There are two slots: a third distinct index
// would be dropped, so one event must not ask for more than two buttons.
void ToolbarRepaint::redraw(int index) {
  if (index < 0) return;
  for (int& slot : buttons) {
    if (slot == index) return;
    if (slot < 0) {
      slot = index;
      return;
    }
  }
}

void ToolbarModel::make_toolbox(std::uint16_t box_id, std::uint32_t box_value, int box_columns) {
  is_toolbox = true;
  id = box_id;
  value = box_value;
  // No columns would divide the buttons among none: such a box is laid out as one column.
  columns = std::max(1, box_columns);
}

// --- Strips ---------------------------------------------------------------------------------

int ToolbarModel::add_strip(int count, void* instance, std::uint16_t bitmap_id,
                            void* bitmap_handle) {
  if (count < 0) return -1;
  int total = 0;
  for (std::size_t i = 0; i < strips.size(); ++i) {
    ToolbarStrip& strip = strips[i];
    // A strip is known by instance and resource id, or by its bitmap handle when the instance is
    // null; the key that does not apply is left out of the comparison.
    bool same = strip.instance == instance &&
                (instance ? strip.id == bitmap_id : strip.bitmap_handle == bitmap_handle);
    if (same) {
      // Here total is the sum of the counts before this strip, which equals its first. With strips
      // A (10 images) and B (5), asking for 8 of A returns 0, and asking for 8 of B grows B and
      // returns 10. Asking for 12 of A cannot grow it, since B's images would move, so the search
      // goes on and a new strip starts at 15.
      if (strip.count >= count) return total;
      if (i + 1 == strips.size()) {
        strip.count = count;  // the last strip grows; later strips have no images to move
        return total;
      }
    }
    total += strip.count;
  }
  ToolbarStrip strip;
  strip.count = count;
  strip.first = total;
  strip.instance = instance;
  // Keeps just the key that the comparison above reads for this kind of strip.
  strip.id = instance ? bitmap_id : 0;
  strip.bitmap_handle = instance ? nullptr : bitmap_handle;
  try {
    strips.push_back(strip);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return total;
}

int ToolbarModel::strip_of_image(int image_index) const {
  if (image_index < 0) return -1;
  for (std::size_t i = 0; i < strips.size(); ++i) {
    const ToolbarStrip& strip = strips[i];
    // The range is half open: a strip with first 10 and count 5 holds images 10 to 14. A strip of
    // count 0 holds none.
    if (image_index >= strip.first && image_index < strip.first + strip.count)
      return static_cast<int>(i);
  }
  return -1;
}

// --- Buttons --------------------------------------------------------------------------------

bool ToolbarModel::add_buttons(const ToolbarButton* records, int count) {
  // Tested before the pointer, so a null array with a count of 0 succeeds.
  if (count <= 0) return true;
  if (!records) return false;
  try {
    // The records are copied and adjusted in a separate vector first, so running out of memory
    // there leaves the button list untouched.
    std::vector<ToolbarButton> added;
    added.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) added.push_back(with_separator_width(records[i]));
    buttons.insert(buttons.end(), added.begin(), added.end());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool ToolbarModel::insert_button(int index, const ToolbarButton& record) {
  // A negative index inserts at the front. As the position is at least 0, a held of -1 is not
  // shifted below.
  int at = std::clamp(index, 0, button_count());
  try {
    buttons.insert(buttons.begin() + at, with_separator_width(record));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The held button is kept by index: it moves up with the buttons after the new one.
  if (held >= at) ++held;
  return true;
}

bool ToolbarModel::delete_button(int index, ToolbarMouseResult& ended) {
  if (index < 0 || index >= button_count()) return false;
  // A press on the button that goes ends first, so the owner hears its button let go.
  if (held == index) end_hold(ended);
  buttons.erase(buttons.begin() + index);
  // When the held button itself was deleted, end_hold has already set held to -1 and nothing
  // shifts. A later one follows its button down: held 4 becomes 3 when button 2 goes.
  if (held > index) --held;
  return true;
}

bool ToolbarModel::get_button(int index, ToolbarButton& record) const {
  if (index < 0 || index >= button_count()) return false;
  record = buttons[static_cast<std::size_t>(index)];
  return true;
}

// Hidden entries are searched too, so a hidden button can be found and shown again by its command.
// With duplicate commands the lowest index wins.
int ToolbarModel::command_to_index(unsigned command) const {
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].command == command) return static_cast<int>(i);
  return -1;
}

// --- State messages -------------------------------------------------------------------------

void ToolbarModel::set_state_at(int index, std::uint8_t state, ToolbarRepaint& repaint) {
  ToolbarButton& button = buttons[static_cast<std::size_t>(index)];
  std::uint8_t old = button.state;
  if (old == state) return;
  button.state = state;
  // XOR leaves the bits that differ. A changed hidden bit moves the buttons after this one, so
  // redrawing a single rectangle would not do; the layout request stands in for it even if other
  // bits changed as well.
  if ((old ^ state) & BTNSTATE_HIDDEN)
    repaint.layout = true;
  else
    repaint.redraw(index);
}

// Stores the byte as given; unlike set_state_bit, it does not touch the other buttons of a group.
int ToolbarModel::set_state(unsigned command, std::uint8_t state, ToolbarRepaint& repaint) {
  int index = command_to_index(command);
  if (index < 0) return 0;
  set_state_at(index, state, repaint);
  return 1;
}

int ToolbarModel::set_state_bit(unsigned command, std::uint8_t bit, bool on,
                                ToolbarRepaint& repaint) {
  int index = command_to_index(command);
  if (index < 0) return 0;
  ToolbarButton& button = buttons[static_cast<std::size_t>(index)];
  std::uint8_t state = on ? static_cast<std::uint8_t>(button.state | bit)
                          : static_cast<std::uint8_t>(button.state & ~bit);
  // The command exists, so this is still 1, but nothing is redrawn and the group is left alone.
  if (state == button.state) return 1;
  set_state_at(index, state, repaint);
  // Just checking a button affects its group; unchecking the chosen one leaves the group with no
  // choice made. If no other button was checked, the -1 that comes back is ignored by redraw.
  if (bit == BTNSTATE_CHECKED && on && (button.style & BTNSTYLE_GROUP))
    repaint.redraw(uncheck_group_others(index));
  return 1;
}

int ToolbarModel::state_bit(unsigned command, std::uint8_t bit) const {
  int index = command_to_index(command);
  if (index < 0) return -1;
  // The result is the bit's own value, not 1, so callers should compare with 0 and -1.
  return buttons[static_cast<std::size_t>(index)].state & bit;
}

int ToolbarModel::get_state(unsigned command) const {
  int index = command_to_index(command);
  if (index < 0) return -1;
  return buttons[static_cast<std::size_t>(index)].state;
}

// A group is an unbroken run of neighbours with the group style; an entry without it ends the run.
// If buttons 2 to 5 form a group and 4 is the new choice while 2 was checked, 2 is cleared and
// returned. One call clears one button at most.
int ToolbarModel::uncheck_group_others(int index) {
  if (index < 0 || index >= button_count()) return -1;
  auto in_group = [&](int i) {
    return (buttons[static_cast<std::size_t>(i)].style & BTNSTYLE_GROUP) != 0;
  };
  if (!in_group(index)) return -1;
  int first = index;
  while (first > 0 && in_group(first - 1)) --first;
  int last = index;
  while (last + 1 < button_count() && in_group(last + 1)) ++last;
  for (int i = first; i <= last; ++i) {
    ToolbarButton& other = buttons[static_cast<std::size_t>(i)];
    if (i != index && (other.state & BTNSTATE_CHECKED)) {
      other.state = static_cast<std::uint8_t>(other.state & ~BTNSTATE_CHECKED);
      return i;
    }
  }
  return -1;
}

// --- Geometry -------------------------------------------------------------------------------

ToolboxSize ToolbarModel::layout() {
  ToolboxSize size;
  if (!is_toolbox) return size;
  int visible = 0;
  for (const ToolbarButton& button : buttons)
    if (!is_hidden(button)) ++visible;
  // Division rounded up: 7 visible buttons in 3 columns give (7 + 2) / 3 = 3 rows, so the box is
  // 74 by 68. With nothing visible rows is 0, and hit_test then finds no cell.
  rows = (visible + columns - 1) / columns;  // make_toolbox keeps columns at 1 or more
  size.width = columns * kButtonStepX + 5;
  size.height = rows * kButtonStepY + 5;
  return size;
}

bool ToolbarModel::button_rect(int index, ToolbarRect& rect) const {
  if (index < 0 || index >= button_count()) return false;
  const ToolbarButton& target = buttons[static_cast<std::size_t>(index)];
  if (is_hidden(target)) return false;
  if (!is_toolbox) {
    int left = kToolbarFirstX;
    // Hidden entries take no room. After a button and a separator 8 wide, the next button starts
    // at 8 + 23 + 8 = 39 and ends at 63.
    for (int i = 0; i < index; ++i) {
      const ToolbarButton& button = buttons[static_cast<std::size_t>(i)];
      if (!is_hidden(button)) left += bar_advance(button);
    }
    rect.left = left;
    rect.right = left + (is_separator(target) ? target.image : kButtonWidth);
    rect.top = kToolbarButtonTop;
    rect.bottom = kToolbarButtonTop + kButtonHeight;
    return true;
  }
  int position = 0;
  for (int i = 0; i < index; ++i)
    if (!is_hidden(buttons[static_cast<std::size_t>(i)])) ++position;
  // Before the first layout rows is still 0; the minimum of 1 avoids a division by zero. Cells
  // fill each column from top to bottom: with 3 rows, position 5 is column 1, row 2, so left is 25
  // and top is 44.
  int per_column = std::max(1, rows);
  int column = position / per_column;
  int row = position % per_column;
  rect.left = kButtonStepX * column + kToolboxMargin;
  rect.top = kButtonStepY * row + kToolboxMargin;
  // The redraw rectangle of a cell is 24 x 24: it takes in the neighbour's shared lines.
  rect.right = rect.left + 24;
  rect.bottom = rect.top + 24;
  return true;
}

int ToolbarModel::buttons_end() const {
  int end = kToolbarFirstX;
  for (const ToolbarButton& button : buttons)
    if (!is_hidden(button)) end += bar_advance(button);
  return end;
}

int ToolbarModel::hit_test(int x, int y) const {
  if (!is_toolbox) {
    int dx = x - kToolbarFirstX;
    int dy = y - kToolbarButtonTop;
    if (dx < 0 || dy < 0 || dy > kButtonHeight - 1) return -1;
    for (int i = 0; i < button_count(); ++i) {
      const ToolbarButton& button = buttons[static_cast<std::size_t>(i)];
      if (is_hidden(button)) continue;
      // Each visible entry uses up its room until dx turns negative. At x 35, dx starts at 27; a
      // button leaves 4, and a separator 8 wide at index 1 makes it -4, so the result is ~1, which
      // is -2. The negative value lets callers reject separators and misses with one test.
      dx -= bar_advance(button);
      if (dx < 0) return is_separator(button) ? ~i : i;
    }
    return ~button_count();
  }
  if (x - kToolboxMargin < 0 || y - kToolboxMargin < 0) return -1;
  // At y 2, the first pixel let through, (2 - 3) / 21 truncates to 0, so it still belongs to row
  // 0. The same holds for x and column 0.
  int row = (y - 3) / kButtonStepY;
  int column = (x - 3) / kButtonStepX;
  if (row >= rows || column >= columns) return -1;
  // Must number cells column by column as button_rect does, or clicks would reach other buttons
  // than those drawn. With 3 rows, (30, 50) is column 1, row 2, so position 5.
  int wanted = column * rows + row;
  int position = 0;
  for (int i = 0; i < button_count(); ++i) {
    const ToolbarButton& button = buttons[static_cast<std::size_t>(i)];
    if (is_hidden(button)) continue;
    if (position == wanted) return is_separator(button) ? ~i : i;
    ++position;
  }
  return ~button_count();
}

ToolbarResize ToolbarModel::resize(int parent_width) {
  ToolbarResize result;
  // The column is the last one of the narrower width: 299 when growing from 300 to 400, 249 when
  // shrinking from 300 to 250. An unchanged width invalidates nothing.
  if (parent_width > last_width)
    result.invalidate_x = last_width - 1;
  else if (parent_width < last_width)
    result.invalidate_x = parent_width - 1;
  if (result.invalidate_x < 0) result.invalidate_x = -1;
  result.width = parent_width;
  last_width = parent_width;
  return result;
}

// --- Mouse ----------------------------------------------------------------------------------

ToolbarMessage ToolbarModel::notify(std::uint16_t code, std::uint32_t notify_value) const {
  ToolbarMessage message;
  message.code = code;
  message.value = notify_value;
  return message;
}

ToolbarMouseResult ToolbarModel::left_button_down(int x, int y, std::uint32_t key_flags) {
  ToolbarMouseResult result;
  result.messages.push_back(notify(TBN_MOUSE_DOWN, key_flags));
  // A press that never saw its release (a down sent without an up) ends before the new one,
  // or its button would stay sunken with its prompt shown.
  end_hold(result);
  int hit = hit_test(x, y);
  if (hit < 0 || hit >= button_count()) return result;
  // A disabled button is held as well, so its TBN_BUTTON_DOWN is matched by a TBN_BUTTON_UP later;
  // it just doesn't get the pressed look. Taking the capture here replaces a release that end_hold
  // may have asked for.
  held = hit;
  result.capture = ToolbarMouseResult::Capture::take;
  ToolbarButton& button = buttons[static_cast<std::size_t>(hit)];
  if (is_enabled(button)) {
    button.state = static_cast<std::uint8_t>(button.state | BTNSTATE_PRESSED);
    result.repaint.redraw(hit);
    result.update_now = true;
  }
  result.messages.push_back(notify(TBN_BUTTON_DOWN, button.command));
  return result;
}

ToolbarMouseResult ToolbarModel::mouse_move(int x, int y) {
  ToolbarMouseResult result;
  if (held < 0 || held >= button_count()) return result;
  ToolbarButton& button = buttons[static_cast<std::size_t>(held)];
  if (!is_enabled(button)) return result;
  bool over = hit_test(x, y) == held;
  bool pressed = (button.state & BTNSTATE_PRESSED) != 0;
  // Something changes just when the pointer crosses the button's edge; moves that stay inside or
  // outside cause no redraw.
  if (over == pressed) return result;
  button.state = static_cast<std::uint8_t>(over ? button.state | BTNSTATE_PRESSED
                                                : button.state & ~BTNSTATE_PRESSED);
  result.repaint.redraw(held);
  return result;
}

int ToolbarModel::end_hold(ToolbarMouseResult& result) {
  int index = held;
  // Cleared at once, so a second call finds nothing held and adds no message. That is why callers
  // can call this without checking for a hold.
  held = -1;
  if (index < 0 || index >= button_count()) return -1;
  result.capture = ToolbarMouseResult::Capture::release;
  ToolbarButton& button = buttons[static_cast<std::size_t>(index)];
  result.messages.push_back(notify(TBN_BUTTON_UP, button.command));
  // The pressed look goes whether or not the button is still enabled: one disabled while
  // it was held (the owner's answer to TBN_BUTTON_DOWN may do so) would stay sunken for good.
  if (button.state & BTNSTATE_PRESSED) {
    button.state = static_cast<std::uint8_t>(button.state & ~BTNSTATE_PRESSED);
    result.repaint.redraw(index);
  }
  return is_enabled(button) ? index : -1;
}

namespace {

// The end of a press, by release or by cancel: TBN_MOUSE_UP, then the held button let go.
int let_go(ToolbarModel& model, ToolbarMouseResult& result, std::uint32_t key_flags) {
  result.messages.push_back(model.notify(TBN_MOUSE_UP, key_flags));
  return model.end_hold(result);
}

}  // namespace

ToolbarMouseResult ToolbarModel::left_button_up(int x, int y, std::uint32_t key_flags) {
  ToolbarMouseResult result;
  int index = let_go(*this, result, key_flags);
  // The index is -1 if nothing was held or the button is now disabled. A release elsewhere ends
  // the press without a click or a change of check.
  if (index < 0 || hit_test(x, y) != index) return result;
  ToolbarButton& button = buttons[static_cast<std::size_t>(index)];
  result.repaint.redraw(index);
  if (button.style & BTNSTYLE_CHECK) {
    if (button.style & BTNSTYLE_GROUP) {
      // This return also skips the click message, so the owner is not told again of a choice
      // already made.
      if (button.state & BTNSTATE_CHECKED) return result;  // the group's choice stays
      button.state = static_cast<std::uint8_t>(button.state | BTNSTATE_CHECKED);
      result.repaint.redraw(uncheck_group_others(index));
    } else {
      button.state = static_cast<std::uint8_t>(button.state ^ BTNSTATE_CHECKED);
    }
  }
  ToolbarMessage click;
  click.click = true;
  click.value = button.command;
  // Goes last, so the owner gets TBN_MOUSE_UP, TBN_BUTTON_UP and then the click, with the check
  // state already updated in the model.
  result.messages.push_back(click);
  return result;
}

ToolbarMouseResult ToolbarModel::cancel_press(std::uint32_t key_flags) {
  ToolbarMouseResult result;
  // The returned index is dropped on purpose: without it, no check state changes and no click is
  // sent.
  let_go(*this, result, key_flags);
  return result;
}

std::uint32_t menu_select_value(unsigned item, unsigned flags, bool has_menu) {
  constexpr unsigned kMenuClosedFlags = 0xFFFF;
  constexpr unsigned kPopupFlag = 0x0010;  // MF_POPUP
  // Must come before the popup test, because 0xFFFF has the popup bit set too and a closed menu
  // would otherwise give 1.
  if ((flags & 0xFFFF) == kMenuClosedFlags && !has_menu) return 0;
  if (flags & kPopupFlag) return 1;
  return item & 0xFFFF;
}

}  // namespace zent
