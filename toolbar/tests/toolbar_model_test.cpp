// The toolbar and toolbox rules without a window: strips, separators, layout, rectangles, hit
// test, state messages and the mouse press and release.
#include "toolbar/toolbar_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zent {
namespace {

// Drives ToolbarModel directly with hand-made button records and checks its return values, its
// public fields and the result objects it fills. Small builders make a bar or a box, and most
// tests walk a table of cases with a fresh model for each, so that one case cannot colour the
// next. Mouse input goes in as coordinates and comes back as messages, a capture order and buttons
// to redraw, while the model remembers the held button between calls. A press therefore has to
// come before the release or cancel that is being checked, and a box needs a layout before its
// cells can be hit.
ToolbarButton button(std::uint16_t command, std::uint8_t state = BTNSTATE_ENABLED,
                     std::uint8_t style = 0, std::int16_t image = 0) {
  return ToolbarButton{image, command, state, style};
}

// A separator keeps its width in the image field, so `width` goes where a button has its image
// index. It has command 0 and no state bits, not even the enabled one.
ToolbarButton separator(std::int16_t width) {
  return ToolbarButton{width, 0, 0, BTNSTYLE_SEPARATOR};
}

// A toolbar of `count` enabled buttons with commands 100, 101, ...
ToolbarModel bar_of(int count) {
  ToolbarModel model;
  // A count of 0 skips the loop and gives an empty model, which the empty box test relies on.
  for (int i = 0; i < count; ++i) {
    ToolbarButton b = button(static_cast<std::uint16_t>(100 + i));
    model.add_buttons(&b, 1);
  }
  return model;
}

// The layout call is what fills in `rows`, so it has to follow make_toolbox; a caller that hides a
// button later must call layout again. The first two arguments of make_toolbox are not checked by
// any test here.
ToolbarModel box_of(int count, int columns) {
  ToolbarModel model = bar_of(count);
  model.make_toolbox(5, 0x12345678, columns);
  model.layout();
  return model;
}

// The messages as text: "N201=100" for a notification, "C100" for a click.
std::string messages_text(const ToolbarMouseResult& result) {
  // The order of the messages is kept, so comparing the text catches a swapped message as well as
  // a missing or extra one. An empty string means that nothing was sent.
  std::string text;
  for (const ToolbarMessage& m : result.messages) {
    if (!text.empty()) text += ' ';
    if (m.click) {
      text += "C" + std::to_string(m.value);
    } else {
      // The code is written in hexadecimal but the value in decimal: code 0x201 with value 100
      // gives "N201=100". The buffer holds seven digits and the terminator, and snprintf cuts off
      // anything longer.
      char code[8];
      std::snprintf(code, sizeof code, "%X", m.code);
      text += std::string("N") + code + "=" + std::to_string(m.value);
    }
  }
  return text;
}

// --- Buttons and separators ------------------------------------------------------------

TEST(ToolbarButtons, SeparatorWidthsOfZeroOrLessBecomeEight) {
  struct Case {
    std::int16_t given;
    std::int16_t kept;
  } cases[] = {{0, 8}, {-1, 8}, {-300, 8}, {1, 1}, {12, 12}};
  // Each width goes in both by add_buttons and by insert_button, because the two ways in must
  // apply the same rule. The smallest positive width, 1, has to survive unchanged.
  for (const Case& c : cases) {
    ToolbarModel added;
    ToolbarButton s = separator(c.given);
    ASSERT_TRUE(added.add_buttons(&s, 1));
    ToolbarModel inserted = bar_of(2);
    ASSERT_TRUE(inserted.insert_button(1, s));
    ToolbarButton got{};
    ASSERT_TRUE(added.get_button(0, got));
    EXPECT_EQ(got.image, c.kept) << "added, width " << c.given;
    ASSERT_TRUE(inserted.get_button(1, got));
    EXPECT_EQ(got.image, c.kept) << "inserted, width " << c.given;
  }
  // A button's image index of 0 is an image, not a width.
  ToolbarModel plain = bar_of(1);
  ToolbarButton got{};
  plain.get_button(0, got);
  EXPECT_EQ(got.image, 0);
}

// Indices outside the list are treated differently by the two calls: insert_button clamps them to
// the nearest end, while delete_button and get_button refuse them.
TEST(ToolbarButtons, InsertDeleteGetAndCommandIndex) {
  ToolbarModel model = bar_of(3);  // 100 101 102
  ToolbarButton extra = button(200);
  EXPECT_TRUE(model.insert_button(0, extra));     // 200 100 101 102
  EXPECT_TRUE(model.insert_button(99, extra));    // past the end appends
  EXPECT_TRUE(model.insert_button(-5, button(201)));  // before the first
  // The order is now 201 200 100 101 102 200. Two buttons may share a command, and a lookup by
  // command then finds the lower index, here 1 and not 5.
  EXPECT_EQ(model.button_count(), 6);
  EXPECT_EQ(model.command_to_index(201), 0);
  EXPECT_EQ(model.command_to_index(200), 1);  // the first of two
  EXPECT_EQ(model.command_to_index(102), 4);
  EXPECT_EQ(model.command_to_index(999), -1);
  ToolbarMouseResult ended;
  EXPECT_FALSE(model.delete_button(6, ended));
  EXPECT_FALSE(model.delete_button(-1, ended));
  // Taking out 201 leaves 200 100 101 102 200, so the last valid index is 4 and asking for 5 fails
  // below.
  EXPECT_TRUE(model.delete_button(0, ended));
  ToolbarButton got{};
  EXPECT_TRUE(model.get_button(0, got));
  EXPECT_EQ(got.command, 200);
  EXPECT_FALSE(model.get_button(5, got));
  // A null record pointer is refused even with a count of 2, and the count checked next shows that
  // nothing was added.
  EXPECT_FALSE(model.add_buttons(nullptr, 2));
  EXPECT_EQ(model.button_count(), 5);
}

TEST(ToolbarButtons, UnknownCommandsAnswerMinusOneOrZero) {
  ToolbarModel model = bar_of(2);
  // One repaint record is passed to every failing call, so finding it untouched at the end shows
  // that none of them asked for a redraw or a layout.
  ToolbarRepaint repaint;
  const std::uint8_t bits[] = {BTNSTATE_ENABLED, BTNSTATE_CHECKED, BTNSTATE_PRESSED,
                               BTNSTATE_HIDDEN, BTNSTATE_INDETERMINATE};
  for (std::uint8_t bit : bits) {
    // For an unknown command state_bit gives -1, which differs from the 0 of a known button whose
    // bit is off. The setters answer 0 for failure instead. The cast to int makes a failure print
    // a number and not a character.
    EXPECT_EQ(model.state_bit(777, bit), -1) << int(bit);
    EXPECT_EQ(model.set_state_bit(777, bit, true, repaint), 0) << int(bit);
  }
  EXPECT_EQ(model.get_state(777), -1);
  EXPECT_EQ(model.set_state(777, 0, repaint), 0);
  EXPECT_EQ(model.command_to_index(777), -1);
  EXPECT_FALSE(repaint.layout);
  EXPECT_EQ(repaint.buttons[0], -1);
  // A known button answers its bit, or 0.
  EXPECT_EQ(model.state_bit(100, BTNSTATE_ENABLED), BTNSTATE_ENABLED);
  EXPECT_EQ(model.state_bit(100, BTNSTATE_CHECKED), 0);
  EXPECT_EQ(model.get_state(101), BTNSTATE_ENABLED);
}

// The result is 1 even when the bit already had the wanted value; only the repaint record tells
// whether anything changed. Hiding asks for a layout and names no single button, since the buttons
// after it move.
TEST(ToolbarButtons, StateChangesRedrawOrLayOutOnlyWhenSomethingChanged) {
  struct Case {
    const char* what;
    std::uint8_t bit;
    bool on;
    int result;
    bool layout;
    // An index and not a command: button 101 is at index 1. The value -1 means no button to
    // redraw.
    int redrawn;
  } cases[] = {
      {"enable an enabled button", BTNSTATE_ENABLED, true, 1, false, -1},
      {"disable", BTNSTATE_ENABLED, false, 1, false, 1},
      {"check", BTNSTATE_CHECKED, true, 1, false, 1},
      {"uncheck an unchecked button", BTNSTATE_CHECKED, false, 1, false, -1},
      {"press", BTNSTATE_PRESSED, true, 1, false, 1},
      {"hide", BTNSTATE_HIDDEN, true, 1, true, -1},
      {"indeterminate", BTNSTATE_INDETERMINATE, true, 1, false, 1},
  };
  for (const Case& c : cases) {
    ToolbarModel model = bar_of(3);
    ToolbarRepaint repaint;
    EXPECT_EQ(model.set_state_bit(101, c.bit, c.on, repaint), c.result) << c.what;
    EXPECT_EQ(repaint.layout, c.layout) << c.what;
    EXPECT_EQ(repaint.buttons[0], c.redrawn) << c.what;
    // state_bit answers with the mask itself when the bit is set, so it is compared with 0 before
    // it is matched with a bool.
    EXPECT_EQ(model.state_bit(101, c.bit) != 0, c.on) << c.what;
  }
  ToolbarModel model = bar_of(2);
  ToolbarRepaint repaint;
  // set_state replaces the whole state byte, so the enabled bit has to be passed again to be kept.
  // The newly set hidden bit is what calls for the layout.
  EXPECT_EQ(model.set_state(100, BTNSTATE_ENABLED | BTNSTATE_HIDDEN, repaint), 1);
  EXPECT_TRUE(repaint.layout);
  EXPECT_EQ(model.get_state(100), BTNSTATE_ENABLED | BTNSTATE_HIDDEN);
}

// A run is an unbroken row of neighbouring group buttons. Button 2 has the check style but not the
// group style, so it cuts button 1 off from the run 3, 4, 5.
TEST(ToolbarButtons, CheckingAGroupButtonUnchecksTheOtherOfItsRunOnly) {
  const std::uint8_t group = BTNSTYLE_CHECK | BTNSTYLE_GROUP;
  ToolbarModel model;
  ToolbarButton records[] = {
      button(1, BTNSTATE_ENABLED | BTNSTATE_CHECKED, group),   // another run
      button(2, BTNSTATE_ENABLED, BTNSTYLE_CHECK),              // breaks the run
      button(3, BTNSTATE_ENABLED, group),
      button(4, BTNSTATE_ENABLED | BTNSTATE_CHECKED, group),
      button(5, BTNSTATE_ENABLED, group),
  };
  model.add_buttons(records, 5);
  ToolbarRepaint repaint;
  EXPECT_EQ(model.set_state_bit(5, BTNSTATE_CHECKED, true, repaint), 1);
  EXPECT_EQ(model.state_bit(4, BTNSTATE_CHECKED), 0);
  EXPECT_EQ(model.state_bit(5, BTNSTATE_CHECKED), BTNSTATE_CHECKED);
  EXPECT_EQ(model.state_bit(1, BTNSTATE_CHECKED), BTNSTATE_CHECKED);  // not adjacent
  // The slots hold indices: first the button that was set (command 5 at index 4), then the one
  // that lost its check (command 4 at index 3).
  EXPECT_EQ(repaint.buttons[0], 4);
  EXPECT_EQ(repaint.buttons[1], 3);
}

// --- Strips -------------------------------------------------------------------------------

TEST(ToolbarStrips, AddBitmapReusesAndGrows) {
  // Only the addresses of these ints matter; they stand for two different modules.
  int module_a = 0;
  int module_b = 0;
  ToolbarModel model;
  // The answer is the index of the strip's first image in the numbering that all strips share, so
  // the first strip starts at 0.
  EXPECT_EQ(model.add_strip(25, &module_a, 27001, nullptr), 0);
  EXPECT_EQ(model.add_strip(25, &module_a, 27001, nullptr), 0);  // reused, nothing added
  EXPECT_EQ(model.add_strip(10, &module_a, 27001, nullptr), 0);  // fewer: reused
  ASSERT_EQ(model.strips.size(), 1u);
  EXPECT_EQ(model.add_strip(31, &module_a, 27001, nullptr), 0);  // the last strip grows
  ASSERT_EQ(model.strips.size(), 1u);
  EXPECT_EQ(model.strips[0].count, 31);
  // Each new strip starts where the one before it ends: 31 images put this one at 31, then 31 + 25
  // = 56 and 56 + 25 = 81.
  EXPECT_EQ(model.add_strip(25, &module_a, 27002, nullptr), 31);  // another id: new strip
  EXPECT_EQ(model.add_strip(25, &module_b, 27002, nullptr), 56);  // another module: new strip
  // The first strip cannot grow to 40 in place, because image 31 and those after it already belong
  // to the next strip. The whole request becomes a new strip at the end.
  EXPECT_EQ(model.add_strip(40, &module_a, 27001, nullptr), 81);  // not last: a new strip
  ASSERT_EQ(model.strips.size(), 4u);
  EXPECT_EQ(model.strips[3].first, 81);
  // A negative count is refused with -1, which cannot be mistaken for a first image index.
  EXPECT_EQ(model.add_strip(-1, &module_a, 1, nullptr), -1);

  // Strips given by handle are told apart by the handle, not by an id.
  int bitmap_one = 0;
  int bitmap_two = 0;
  ToolbarModel handles;
  EXPECT_EQ(handles.add_strip(4, nullptr, 0, &bitmap_one), 0);
  EXPECT_EQ(handles.add_strip(4, nullptr, 0, &bitmap_two), 4);
  // An earlier strip is still reused when it has enough images; being the last one matters only
  // for growing.
  EXPECT_EQ(handles.add_strip(4, nullptr, 0, &bitmap_one), 0);
  EXPECT_EQ(handles.strips[1].bitmap_handle, &bitmap_two);
}

TEST(ToolbarStrips, ImageIndexFindsItsStrip) {
  int module = 0;
  ToolbarModel model;
  model.add_strip(25, &module, 27001, nullptr);
  model.add_strip(25, &module, 27002, nullptr);
  // The strips cover images 0..24 and 25..49, and the cases sit on both sides of each boundary.
  struct Case {
    int image;
    int strip;
  } cases[] = {{0, 0}, {24, 0}, {25, 1}, {49, 1}, {50, -1}, {-1, -1}};
  for (const Case& c : cases) EXPECT_EQ(model.strip_of_image(c.image), c.strip) << c.image;
}

// --- Layout, rectangles and hit test ---------------------------------------------------------

TEST(ToolbarGeometry, BarHitTestUsesTheSharedColumnForTheNextButton) {
  ToolbarModel model = bar_of(5);
  // Buttons start 23 pixels apart but their rectangles are 24 wide, so neighbours overlap by one
  // column. For k = 0, x = 8 and x = 30 hit button 0 and the shared x = 31 hits button 1. The loop
  // stops at 3 so that button k + 1 exists.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(model.hit_test(8 + 23 * k, 10), k) << k;
    EXPECT_EQ(model.hit_test(8 + 23 * k + 22, 10), k) << k;
    EXPECT_EQ(model.hit_test(8 + 23 * k + 23, 10), k + 1) << k;
  }
  // Two kinds of miss are told apart: -1 is outside the strip of buttons, while ~n is inside it
  // but on no button. Past the last of five buttons the answer is ~5, that is -6.
  struct Case {
    int x, y, hit;
  } cases[] = {
      {7, 10, -1},         // left of the first button
      {10, 2, -1},         // above
      {10, 3, 0},          // top row of the buttons
      {10, 24, 0},         // bottom row (y' = 21)
      {10, 25, -1},        // below
      {8 + 23 * 5, 10, ~5},  // past the last button
  };
  for (const Case& c : cases) EXPECT_EQ(model.hit_test(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(ToolbarGeometry, BarSeparatorsAndHiddenButtons) {
  // The given width of 0 becomes 8, so the separator takes 31..39. The hidden button takes no
  // room, which puts button 4 at 39 + 23 = 62, yet it still counts as an index: button 4 stays
  // index 4 and the place past the end is ~5.
  ToolbarModel model;
  ToolbarButton records[] = {button(1), separator(0), button(2),
                             button(3, BTNSTATE_ENABLED | BTNSTATE_HIDDEN), button(4)};
  model.add_buttons(records, 5);
  // 1 at 8, separator 31..39, 2 at 39, (3 hidden), 4 at 62.
  EXPECT_EQ(model.hit_test(31, 10), ~1);
  EXPECT_EQ(model.hit_test(38, 10), ~1);
  EXPECT_EQ(model.hit_test(39, 10), 2);
  EXPECT_EQ(model.hit_test(62, 10), 4);
  EXPECT_EQ(model.hit_test(85, 10), ~5);
  // right and bottom are exclusive. The separator's rectangle is exactly its width, 39 - 31 = 8,
  // whereas a button's is 24 wide, one more than the step to the next button.
  ToolbarRect rect;
  ASSERT_TRUE(model.button_rect(1, rect));
  EXPECT_EQ(rect.left, 31);
  EXPECT_EQ(rect.right, 39);
  ASSERT_TRUE(model.button_rect(4, rect));
  EXPECT_EQ(rect.left, 62);
  EXPECT_EQ(rect.right, 86);
  EXPECT_EQ(rect.top, 3);
  EXPECT_EQ(rect.bottom, 25);
  EXPECT_FALSE(model.button_rect(3, rect));  // hidden
  EXPECT_FALSE(model.button_rect(5, rect));  // past the end
}

// The row count is rounded up: 19 buttons in 2 columns need 10 rows, which leaves one of the 20
// cells empty.
TEST(ToolbarGeometry, BoxOfNineteenButtonsInTwoColumnsHasTenRows) {
  ToolbarModel model = bar_of(19);
  model.make_toolbox(1, 0, 2);
  ToolboxSize size = model.layout();
  EXPECT_EQ(model.rows, 10);
  // A column takes 23 pixels, a row 21, and the frame adds 5 each way, so this box is 51 by 215.
  EXPECT_EQ(size.width, 2 * 23 + 5);
  EXPECT_EQ(size.height, 10 * 21 + 5);
  // Column by column: the second column holds buttons 10..18 and an empty cell.
  EXPECT_EQ(model.hit_test(3 + 5, 3 + 5), 0);
  EXPECT_EQ(model.hit_test(3 + 5, 3 + 21 * 9 + 5), 9);
  EXPECT_EQ(model.hit_test(3 + 23 + 5, 3 + 5), 10);
  EXPECT_EQ(model.hit_test(3 + 23 + 5, 3 + 21 * 8 + 5), 18);
  // Column 1, row 9 is cell 1 * 10 + 9 = 19, one past the last button. It answers ~19, while a
  // point outside the grid answers -1.
  EXPECT_EQ(model.hit_test(3 + 23 + 5, 3 + 21 * 9 + 5), ~19);
  EXPECT_EQ(model.hit_test(3 + 46 + 5, 10), -1);   // no third column
  EXPECT_EQ(model.hit_test(10, 3 + 21 * 10), -1);  // no eleventh row
  EXPECT_EQ(model.hit_test(1, 10), -1);
  ToolbarRect rect;
  ASSERT_TRUE(model.button_rect(18, rect));
  // Button 18 is 1 * 10 + 8, so column 1, row 8. Its rectangle is 25..49 by 170..194: it starts at
  // offset 2 where the hit test starts at 3, and is 24 by 24 in a cell of 23 by 21, so it overlaps
  // its neighbours.
  EXPECT_EQ(rect.left, 23 + 2);
  EXPECT_EQ(rect.top, 21 * 8 + 2);
  EXPECT_EQ(rect.right, 23 + 26);
  EXPECT_EQ(rect.bottom, 21 * 8 + 26);
}

TEST(ToolbarGeometry, BoxWithoutColumnsIsLaidOutInOne) {
  // Zero and negative column counts are both raised to 1, and the corrected value is stored in the
  // model.
  for (int columns : {0, -3}) {
    ToolbarModel model = box_of(4, columns);
    EXPECT_EQ(model.columns, 1) << columns;
    EXPECT_EQ(model.rows, 4) << columns;
    EXPECT_EQ(model.hit_test(10, 3 + 21 * 3 + 5), 3) << columns;
    ToolbarRect rect;
    EXPECT_TRUE(model.button_rect(3, rect));
    EXPECT_EQ(model.layout().width, 23 + 5);
  }
  // An empty box has no rows and no hits.
  ToolbarModel empty = box_of(0, 3);
  // With no buttons the hit test answers -1 and not ~0, because there is no cell for the point to
  // fall in.
  EXPECT_EQ(empty.rows, 0);
  EXPECT_EQ(empty.hit_test(10, 10), -1);
}

TEST(ToolbarGeometry, HiddenButtonsTakeNoCellOfTheBox) {
  ToolbarModel model = box_of(5, 2);  // 3 rows
  ToolbarRepaint repaint;
  model.set_state_bit(100, BTNSTATE_HIDDEN, true, repaint);
  EXPECT_TRUE(repaint.layout);
  // Setting the bit only reports that a layout is due; the rows stay as they were until this call.
  model.layout();
  // Four visible buttons now fill two rows as 101 102 | 103 104. The last cell is the fourth, but
  // the hit test answers 4, the index of 104 in the whole list, hidden button included.
  EXPECT_EQ(model.rows, 2);
  EXPECT_EQ(model.hit_test(10, 10), 1);  // 101 moved into the first cell
  EXPECT_EQ(model.hit_test(3 + 23 + 5, 3 + 21 + 5), 4);
}

TEST(ToolbarGeometry, BarResizeInvalidatesTheOldOrNewRightColumn) {
  // One model runs through all the cases in order, because each width is compared with the one
  // before. The redrawn column is the smaller width minus 1: 600 to 800 gives 599, 800 to 500
  // gives 499.
  ToolbarModel model;
  struct Case {
    int width;
    int column;
  } cases[] = {{600, -1},   // from nothing: no old edge to redraw
               {800, 599},  // grew: the old right edge
               {800, -1},   // same
               {500, 499}}; // shrank: the new right edge
  for (const Case& c : cases) {
    ToolbarResize resize = model.resize(c.width);
    EXPECT_EQ(resize.invalidate_x, c.column) << c.width;
    EXPECT_EQ(resize.width, c.width);
    EXPECT_EQ(resize.height, 29);
  }
}

// --- Mouse ----------------------------------------------------------------------------------

// One step of a mouse scenario on a bar of buttons 100 (enabled), 101 (disabled), 102 (check),
// 103 and 104 (a group, 103 checked).
struct MouseStep {
  enum Kind { down, move, up, cancel } kind;
  int button;          // the button the pointer is over, -1 off every button
  const char* sent;    // the messages of the step
  bool pressed_after;  // whether the button the scenario started on is drawn pressed after
};

struct MouseScenario {
  const char* what;
  // With -1 no button was pressed, so the check of the pressed look is skipped.
  int start;  // the button pressed first
  std::vector<MouseStep> steps;
};

// Indices 0..4 hold commands 100..104. Button 103 starts out checked, so a click on it and a click
// on 104 show the two outcomes of a group.
ToolbarModel mouse_bar() {
  ToolbarModel model;
  const std::uint8_t group = BTNSTYLE_CHECK | BTNSTYLE_GROUP;
  ToolbarButton records[] = {
      button(100), button(101, 0), button(102, BTNSTATE_ENABLED, BTNSTYLE_CHECK),
      button(103, BTNSTATE_ENABLED | BTNSTATE_CHECKED, group),
      button(104, BTNSTATE_ENABLED, group)};
  model.add_buttons(records, 5);
  return model;
}

// Five pixels into the button, well clear of the shared column: index 2 gives 59. It holds only
// for bars without separators or hidden buttons. A negative index gives 400, right of the bars
// used here.
int x_of(int index) { return index < 0 ? 400 : 8 + 23 * index + 5; }

TEST(ToolbarMouse, PressDragAndReleaseScenarios) {
  using S = MouseStep;
  // Each press or release first reports the number it was called with (1, 0, or 7 for the cancel),
  // then the command of the held button, then the click if there is one. A click needs an enabled
  // button and a release over the same button that was pressed; releasing over button 2 clicks
  // neither 0 nor 2. The group's checked button gets its press and release but no click, as
  // nothing would change.
  const MouseScenario scenarios[] = {
      {"click", 0,
       {{S::down, 0, "N205=1 N201=100", true}, {S::up, 0, "N206=0 N202=100 C100", false}}},
      {"drag off and release", 0,
       {{S::down, 0, "N205=1 N201=100", true},
        {S::move, -1, "", false},
        {S::up, -1, "N206=0 N202=100", false}}},
      {"drag off and back", 0,
       {{S::down, 0, "N205=1 N201=100", true},
        {S::move, 1, "", false},
        {S::move, 0, "", true},
        {S::up, 0, "N206=0 N202=100 C100", false}}},
      {"release elsewhere without a move", 0,
       {{S::down, 0, "N205=1 N201=100", true}, {S::up, 2, "N206=0 N202=100", false}}},
      {"disabled button", 1,
       {{S::down, 1, "N205=1 N201=101", false},
        {S::move, 1, "", false},
        {S::up, 1, "N206=0 N202=101", false}}},
      {"press outside every button", -1,
       {{S::down, -1, "N205=1", false}, {S::up, -1, "N206=0", false}}},
      {"check button", 2,
       {{S::down, 2, "N205=1 N201=102", true}, {S::up, 2, "N206=0 N202=102 C102", false}}},
      {"group's checked button", 3,
       {{S::down, 3, "N205=1 N201=103", true}, {S::up, 3, "N206=0 N202=103", false}}},
      {"group's other button", 4,
       {{S::down, 4, "N205=1 N201=104", true}, {S::up, 4, "N206=0 N202=104 C104", false}}},
      {"cancelled press", 0,
       {{S::down, 0, "N205=1 N201=100", true}, {S::cancel, 0, "N206=7 N202=100", false}}},
  };
  for (const MouseScenario& scenario : scenarios) {
    ToolbarModel model = mouse_bar();
    for (const MouseStep& step : scenario.steps) {
      // A cancel ignores the pointer, so `x` is unused in that step.
      ToolbarMouseResult result;
      int x = x_of(step.button);
      switch (step.kind) {
        case S::down: result = model.left_button_down(x, 10, 1); break;
        case S::move: result = model.mouse_move(x, 10); break;
        case S::up: result = model.left_button_up(x, 10, 0); break;
        case S::cancel: result = model.cancel_press(7); break;
      }
      EXPECT_EQ(messages_text(result), step.sent) << scenario.what;
      if (scenario.start >= 0) {
        EXPECT_EQ(model.buttons[scenario.start].state & BTNSTATE_PRESSED ? 1 : 0,
                  step.pressed_after ? 1 : 0)
            << scenario.what << " step " << messages_text(result);
      }
    }
    // Every scenario ends in a release or a cancel, and either must leave no button held.
    EXPECT_EQ(model.held, -1) << scenario.what;
  }
}

TEST(ToolbarMouse, ClicksChangeTheCheckedBits) {
  ToolbarModel model = mouse_bar();
  // Two full clicks: the first sets the check, the second clears it. No set_state_bit call is
  // involved; the model changes the bit itself.
  model.left_button_down(x_of(2), 10, 1);
  model.left_button_up(x_of(2), 10, 0);
  EXPECT_EQ(model.state_bit(102, BTNSTATE_CHECKED), BTNSTATE_CHECKED);
  model.left_button_down(x_of(2), 10, 1);
  model.left_button_up(x_of(2), 10, 0);
  EXPECT_EQ(model.state_bit(102, BTNSTATE_CHECKED), 0);

  // The group: clicking the checked one keeps it; clicking the other moves the check.
  model.left_button_down(x_of(3), 10, 1);
  ToolbarMouseResult kept = model.left_button_up(x_of(3), 10, 0);
  EXPECT_EQ(model.state_bit(103, BTNSTATE_CHECKED), BTNSTATE_CHECKED);
  EXPECT_EQ(kept.repaint.buttons[0], 3);  // the pressed look goes
  model.left_button_down(x_of(4), 10, 1);
  // The check moves from 103 to 104, so both are redrawn, the clicked button first and the one
  // that lost its check second.
  ToolbarMouseResult moved = model.left_button_up(x_of(4), 10, 0);
  EXPECT_EQ(model.state_bit(103, BTNSTATE_CHECKED), 0);
  EXPECT_EQ(model.state_bit(104, BTNSTATE_CHECKED), BTNSTATE_CHECKED);
  EXPECT_EQ(moved.repaint.buttons[0], 4);
  EXPECT_EQ(moved.repaint.buttons[1], 3);
}

TEST(ToolbarMouse, PressTakesCaptureAndShowsAtOnceOnlyWhenEnabled) {
  ToolbarModel model = mouse_bar();
  ToolbarMouseResult enabled = model.left_button_down(x_of(0), 10, 1);
  EXPECT_EQ(enabled.capture, ToolbarMouseResult::Capture::take);
  EXPECT_TRUE(enabled.update_now);
  EXPECT_EQ(enabled.repaint.buttons[0], 0);
  EXPECT_EQ(model.left_button_up(x_of(0), 10, 0).capture,
            ToolbarMouseResult::Capture::release);
  // A disabled button is still held and takes the capture, so its release is reported too. It is
  // not drawn pressed, so there is nothing to redraw or to show at once.
  ToolbarMouseResult disabled = model.left_button_down(x_of(1), 10, 1);
  EXPECT_EQ(disabled.capture, ToolbarMouseResult::Capture::take);
  EXPECT_FALSE(disabled.update_now);
  EXPECT_EQ(disabled.repaint.buttons[0], -1);
  // This release has to come first: with button 1 still held, the next press would end that hold
  // and answer `release` and not `keep`.
  model.left_button_up(x_of(1), 10, 0);
  ToolbarMouseResult none = model.left_button_down(x_of(-1), 10, 1);
  EXPECT_EQ(none.capture, ToolbarMouseResult::Capture::keep);
}

// The held button is remembered by index, so the index must follow the list. Inserting at or
// before it moves 1 to 2, and deleting before it moves 1 to 0. Deleting the held button ends the
// press at once, and the later release then has no command left to report.
TEST(ToolbarMouse, HeldButtonFollowsInsertAndDelete) {
  struct Case {
    const char* what;
    bool insert;     // insert a button, else delete one
    int index;       // where
    int held_after;  // -1: the press is gone
    const char* ended;    // sent by the change itself
    const char* release;
  } cases[] = {
      {"insert before", true, 0, 2, "", "N206=0 N202=101"},
      {"insert at the held one", true, 1, 2, "", "N206=0 N202=101"},
      {"insert after", true, 3, 1, "", "N206=0 N202=101"},
      {"delete before", false, 0, 0, "", "N206=0 N202=101"},
      {"delete the held one", false, 1, -1, "N202=101", "N206=0"},
      {"delete after", false, 2, 1, "", "N206=0 N202=101"},
  };
  for (const Case& c : cases) {
    ToolbarModel model = bar_of(3);  // 100 101 102
    model.left_button_down(x_of(1), 10, 1);
    ASSERT_EQ(model.held, 1);
    // Only delete_button fills this in. After an insert it keeps its initial values, which the
    // checks below read as no message and no change of capture.
    ToolbarMouseResult ended;
    if (c.insert)
      ASSERT_TRUE(model.insert_button(c.index, button(300)));
    else
      ASSERT_TRUE(model.delete_button(c.index, ended));
    EXPECT_EQ(model.held, c.held_after) << c.what;
    EXPECT_EQ(messages_text(ended), c.ended) << c.what;
    // Only the end of the held button's press lets the mouse go.
    EXPECT_EQ(ended.capture, c.held_after < 0 ? ToolbarMouseResult::Capture::release
                                              : ToolbarMouseResult::Capture::keep)
        << c.what;
    // Released off every button, so that no click depends on where the buttons went.
    EXPECT_EQ(messages_text(model.left_button_up(400, 10, 0)), c.release) << c.what;
    // No button is left drawn down.
    for (const ToolbarButton& b : model.buttons)
      EXPECT_EQ(b.state & BTNSTATE_PRESSED, 0) << c.what << " " << b.command;
  }
  // A press on a button that moved still clicks that button where it now is.
  ToolbarModel model = bar_of(3);
  // Button 102 is pressed at index 2, and deleting index 0 moves it to 1. Releasing over index 1
  // therefore counts as over the held button and gives the click.
  model.left_button_down(x_of(2), 10, 1);
  ToolbarMouseResult ended;
  model.delete_button(0, ended);
  EXPECT_EQ(messages_text(ended), "");
  EXPECT_EQ(messages_text(model.left_button_up(x_of(1), 10, 0)), "N206=0 N202=102 C102");
}

TEST(ToolbarMouse, ButtonDisabledWhileHeldIsNotLeftDrawnDown) {
  // The owner may disable the button in its answer to TBN_BUTTON_DOWN (an edit command that
  // no longer applies); the end of the press takes the pressed look away all the same.
  enum class End { release_over, release_off, cancel };
  struct Case {
    const char* what;
    End end;
    const char* sent;
  } cases[] = {
      {"released over it", End::release_over, "N206=0 N202=100"},
      {"released off it", End::release_off, "N206=0 N202=100"},
      {"cancelled", End::cancel, "N206=3 N202=100"},
  };
  for (const Case& c : cases) {
    ToolbarModel model = bar_of(2);
    model.left_button_down(x_of(0), 10, 1);
    ASSERT_NE(model.state_bit(100, BTNSTATE_PRESSED), 0) << c.what;
    // Kept apart from the result of the release, so that the redraw checked below can only come
    // from the end of the press.
    ToolbarRepaint disabled;
    model.set_state_bit(100, BTNSTATE_ENABLED, false, disabled);
    ToolbarMouseResult result;
    switch (c.end) {
      case End::release_over: result = model.left_button_up(x_of(0), 10, 0); break;
      case End::release_off: result = model.left_button_up(x_of(-1), 10, 0); break;
      case End::cancel: result = model.cancel_press(3); break;
    }
    EXPECT_EQ(messages_text(result), c.sent) << c.what;  // never a click
    EXPECT_EQ(model.state_bit(100, BTNSTATE_PRESSED), 0) << c.what;
    EXPECT_EQ(result.repaint.buttons[0], 0) << c.what;  // redrawn raised
    EXPECT_EQ(result.capture, ToolbarMouseResult::Capture::release) << c.what;
    EXPECT_EQ(model.held, -1) << c.what;
  }
}

// The old press is closed before the new one opens: the new press reports itself, then 100 is
// released, then the new button goes down. The first button gets no click, even when the second
// press lands on it again.
TEST(ToolbarMouse, SecondPressWithoutReleaseEndsTheFirst) {
  struct Case {
    const char* what;
    int second;  // where the second press lands
    const char* sent;
    // A press on a button takes the capture again, while one off every button gives it up, since
    // nothing is held any more.
    ToolbarMouseResult::Capture capture;
    int held;
  } cases[] = {
      {"on another button", 2, "N205=1 N202=100 N201=102", ToolbarMouseResult::Capture::take, 2},
      {"on the same button", 0, "N205=1 N202=100 N201=100", ToolbarMouseResult::Capture::take, 0},
      {"off every button", -1, "N205=1 N202=100", ToolbarMouseResult::Capture::release, -1},
  };
  for (const Case& c : cases) {
    ToolbarModel model = bar_of(3);
    model.left_button_down(x_of(0), 10, 1);
    ToolbarMouseResult result = model.left_button_down(x_of(c.second), 10, 1);
    EXPECT_EQ(messages_text(result), c.sent) << c.what;
    EXPECT_EQ(result.capture, c.capture) << c.what;
    EXPECT_EQ(model.held, c.held) << c.what;
    // Only the newly held button may look pressed; with `held` at -1 no index matches and every
    // button must be up.
    for (int i = 0; i < model.button_count(); ++i)
      EXPECT_EQ(model.buttons[i].state & BTNSTATE_PRESSED, i == c.held ? BTNSTATE_PRESSED : 0)
          << c.what << " button " << i;
  }
}

TEST(ToolbarMouse, BoxPressUsesTheBoxHitTest) {
  ToolbarModel model = box_of(4, 2);  // 100 101 | 102 103
  // The point is (31, 29), column 1 and row 1, so index 1 * 2 + 1 = 3. On a bar y = 29 would lie
  // below the buttons and hit nothing, so a held index of 3 shows that the box geometry was used.
  model.left_button_down(3 + 23 + 5, 3 + 21 + 5, 1);
  EXPECT_EQ(model.held, 3);
  EXPECT_EQ(messages_text(model.left_button_up(3 + 23 + 5, 3 + 21 + 5, 0)),
            "N206=0 N202=103 C103");
}

TEST(ToolbarMenuSelect, ValueOfTheMenuSelection) {
  // A closed menu gives 0 and a popup gives 1 whatever its item number, here 3. Any other item
  // gives its own number.
  struct Case {
    unsigned item, flags;
    bool has_menu;
    std::uint32_t value;
  } cases[] = {
      {0, 0xFFFF, false, 0},     // the menu closed
      {3, 0x0010, true, 1},      // a popup
      {0xF060, 0x0080, true, 0xF060},  // an item (SC_CLOSE with MF_MOUSESELECT)
      {5, 0, true, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(menu_select_value(c.item, c.flags, c.has_menu), c.value) << c.item;
}

}  // namespace
}  // namespace zent
