// The in-place edit's rules without a window: growth of the edited construct, the
// formatting rectangle, the commands that pass an edit, the edit device of a window and
// the toolbar record the edit swaps and reads back at commit.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "editor/inplace_edit.h"
#include "render/output_device.h"

namespace zent {
namespace {

// Checks the rules behind in-place editing by calling them directly with made-up extents, handles
// and settings, so no real window is opened. Tables of cases are run through one function at a
// time and compared with values worked out by hand. The edited range, the toolbar record and the
// sink that mirrors it outlive a single test, so the fixture puts them back both before and after
// each one. Tests that watch the toolbar install a sink which writes into file-level maps, then
// compare those maps with the record itself.
class InplaceEditTest : public ::testing::Test {
 protected:
  void SetUp() override { restore(); }
  void TearDown() override { restore(); }
  // The sink is replaced by an empty one before the record is reset, so the reset cannot call into
  // a sink that a test left behind.
  static void restore() {
    clear_inplace_edit_target();
    set_inplace_toolbar_sink(InplaceToolbarSink{});
    reset_inplace_toolbar();
  }
};

// Turns an extent into text such as "130x24", so one comparison covers both sides and a failure
// prints them readably.
std::string show(Extent e) { return std::to_string(e.w) + "x" + std::to_string(e.h); }

// --- Growth --------------------------------------------------------------------------------

TEST_F(InplaceEditTest, GrowthFollowsTheOverflowTheReservesAndTheTextOffset) {
  using A = InplaceGrowthAction;
  constexpr int kAve = 7;
  constexpr int kLine = 16;
  // One growth step: the size the text needs, the edit extent so far and the construct's laid-out
  // size go in; the action, the new edit extent and the remaining text offset come out.
  struct Case {
    const char* name;
    Extent needed, edit;
    // Distance of the text below the box's top. A text 56 high at offset 20 needs 76 of a box 64
    // high; the 12 too many are covered by the offset, which then drops to 0 rather than to 8.
    int offset;
    Extent construct;
    // A reserve of n adds n - 1 units, and only in the direction that overflows: 8 adds 7 * 7 = 49
    // to a width of 130, giving 179, while 3 adds 2 * 16 = 32 to a height of 40, giving 72.
    int width_reserve, height_reserve;
    bool first;
    // The action can be relayout although the edit extent stays the same: a construct still 120
    // wide has to be laid out again for an edit extent of 100.
    A action;
    Extent result;
    int result_offset;
  } cases[] = {
      {"typing past the right edge: overflow + 7 average widths", {130, 24}, {100, 24}, 0,
       {100, 24}, 8, 1, false, A::relayout, {100 + 30 + 7 * kAve, 24}, 0},
      {"the first call adds no reserve", {130, 24}, {100, 24}, 0, {100, 24}, 8, 1, true,
       A::relayout, {130, 24}, 0},
      {"a reserve of 1 adds nothing", {130, 24}, {100, 24}, 0, {100, 24}, 1, 1, false,
       A::relayout, {130, 24}, 0},
      {"a narrower text changes nothing", {60, 20}, {100, 24}, 0, {100, 24}, 8, 1, false, A::none,
       {100, 24}, 0},
      {"no overflow, but the box differs from the edit extent", {60, 20}, {100, 24}, 0,
       {120, 24}, 8, 1, false, A::relayout, {100, 24}, 0},
      {"a new line grows the box by one line", {100, 40}, {100, 24}, 0, {100, 24}, 8, 1, false,
       A::relayout, {100, 40}, 0},
      {"the height reserve adds lines beyond the first", {100, 40}, {100, 24}, 0, {100, 24}, 8, 3,
       false, A::relayout, {100, 40 + 2 * kLine}, 0},
      {"a centred text moves into the free space without enlarging the box", {100, 56}, {100, 64},
       20, {100, 64}, 8, 3, false, A::caret_only, {100, 64}, 0},
      {"an offset too small is used up and the rest grows", {100, 71}, {100, 64}, 5, {100, 64}, 8,
       3, false, A::relayout, {100, 64 + 7}, 0},
      {"the offset is used up while the box widens", {130, 56}, {100, 64}, 20, {100, 64}, 1, 1,
       false, A::relayout, {130, 64}, 0},
      {"the text still fits below the offset", {100, 40}, {100, 64}, 20, {100, 64}, 8, 1, false,
       A::none, {100, 64}, 20},
      {"the width saturates at 0x7FFF", {0x7FF0 + 100, 24}, {0x7FF0, 24}, 0, {0x7FF0, 24}, 8, 1,
       false, A::relayout, {0x7FFF, 24}, 0},
      {"the height saturates at 0x7FFF", {100, 0x7FFF}, {100, 0x7F00}, 0, {100, 0x7F00}, 8, 8,
       false, A::relayout, {100, 0x7FFF}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InplaceGrowthInput in{c.needed, c.edit, c.offset, c.construct, kAve, kLine,
                          c.width_reserve, c.height_reserve, c.first};
    InplaceGrowth g = compute_inplace_growth(in);
    EXPECT_EQ(g.action, c.action);
    EXPECT_EQ(show(g.edit), show(c.result));
    EXPECT_EQ(g.text_offset, c.result_offset);
  }
}

// The reserve counts from 1, which adds nothing, so zero and negative settings are raised to 1 and
// large ones are capped at 32767.
TEST_F(InplaceEditTest, ReservesBelowOneCountAsOne) {
  struct Case {
    int setting;
    int reserve;
  } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {8, 8}, {40000, 0x7FFF}};
  for (const Case& c : cases) EXPECT_EQ(edit_reserve_from_setting(c.setting), c.reserve) << c.setting;
  // EditRedimX = 0: a construct widens by its overflow alone.
  InplaceGrowthInput in{{150, 24}, {100, 24}, 0, {100, 24}, 7, 16, edit_reserve_from_setting(0), 1,
                        false};
  // The overflow is 150 - 100 = 50 and the reserve adds (1 - 1) * 7 = 0, so the width ends exactly
  // at what the text needs.
  EXPECT_EQ(compute_inplace_growth(in).edit.w, 150);
}

// --- Formatting rectangle --------------------------------------------------------------------

TEST_F(InplaceEditTest, FormattingRectangleStartsAtTheInsetAndNeverWraps) {
  // Left and top are the inset less one, with the text offset added to the top: 2 - 1 + 10 = 11.
  // Right and bottom are 32767 less the field's screen position, so 100 gives 32667; a negative
  // position counts as 0, since subtracting it would pass 32767.
  struct Case {
    const char* name;
    Extent inset;
    int offset, left, top;
    EditRect rect;
  } cases[] = {
      {"at the screen's corner", {4, 2}, 0, 0, 0, {3, 1, 32767, 32767}},
      {"further in", {4, 2}, 0, 100, 200, {3, 1, 32667, 32567}},
      {"a text below the box's top", {4, 2}, 10, 100, 200, {3, 11, 32667, 32567}},
      {"a field partly off the screen", {4, 2}, 0, -50, -20, {3, 1, 32767, 32767}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditRect r = inplace_format_rect(c.inset, c.offset, c.left, c.top);
    EXPECT_EQ(r.left, c.rect.left);
    EXPECT_EQ(r.top, c.rect.top);
    EXPECT_EQ(r.right, c.rect.right);
    EXPECT_EQ(r.bottom, c.rect.bottom);
  }
}

// --- Commands that pass an edit --------------------------------------------------------------

TEST_F(InplaceEditTest, OnlyTheListedCommandsPassARunningEdit) {
  // The two lists hold neighbours on both sides of an edge, such as 211 and 212 or 2369 and 2370,
  // so a range that is off by one shows up. 8600 passes while 8601 does not, so that group is no
  // single range.
  const unsigned passing[] = {200, 205, 211, 2370, 2375, 2380, 2383, 8450, 8458,
                              8600, 8605, 8606, 8620, 9901, 9904};
  const unsigned ending[] = {199, 212, 2210, 2320, 2323, 2365, 2369, 2384, 8150,
                             8449, 8459, 8601, 8604, 8607, 9900, 9905};
  for (unsigned id : passing) EXPECT_TRUE(is_command_allowed_while_editing(id)) << id;
  for (unsigned id : ending) EXPECT_FALSE(is_command_allowed_while_editing(id)) << id;
}

// --- The edited range and the edit device ----------------------------------------------------

TEST_F(InplaceEditTest, TheEditedRangeAndDeviceBelongToTheHostingWindowOnly) {
  Construct first{};
  Construct last{};
  // Invented handles: no window exists behind them, and they serve only to tell the hosting window
  // from another one.
  WindowRef host = reinterpret_cast<WindowRef>(0x100);
  WindowRef other = reinterpret_cast<WindowRef>(0x200);
  Construct* f = nullptr;
  Construct* l = nullptr;
  Extent e{};
  EXPECT_FALSE(inplace_edit_layout_range(&f, &l, &e)) << "no edit";
  EXPECT_EQ(show(get_inplace_edit_extent()), "0x0");

  set_inplace_edit_target(host, &first, &last, Extent{120, 40});
  ASSERT_TRUE(inplace_edit_layout_range(&f, &l, &e));
  EXPECT_EQ(f, &first);
  EXPECT_EQ(l, &last);
  EXPECT_EQ(show(e), "120x40");
  EXPECT_EQ(inplace_device_for_window(host), DEVICE_SCREEN) << "until the construct grew";

  // 0x9000 is 36864, above the limit of 32767, so the width is cut while the height of 50 passes
  // through.
  set_inplace_edit_extent(Extent{0x9000, 50});
  EXPECT_EQ(show(get_inplace_edit_extent()), "32767x50") << "the extent saturates";
  // The edit device needs both this flag and the hosting window: the other window and a null one
  // keep the plain screen device.
  set_inplace_layout_changed(true);
  EXPECT_EQ(inplace_device_for_window(host), DEVICE_SCREEN_EDITING);
  EXPECT_EQ(inplace_device_for_window(other), DEVICE_SCREEN);
  EXPECT_EQ(inplace_device_for_window(nullptr), DEVICE_SCREEN);

  // Clearing the target also takes the host back to the screen device, without a separate call for
  // the layout flag.
  clear_inplace_edit_target();
  EXPECT_FALSE(inplace_edit_layout_range(&f, &l, &e));
  EXPECT_EQ(inplace_device_for_window(host), DEVICE_SCREEN);
}

// --- The toolbar record ------------------------------------------------------------------------

std::map<std::uint16_t, bool> mirrored_hidden;
// Both maps are at file level because the sinks' lambdas capture nothing. They keep their entries
// from test to test, so a test clears the one it uses before installing its sink.
std::map<std::uint16_t, bool> mirrored_checked;

TEST_F(InplaceEditTest, EditingSwapsTheButtonSetsAndTheToolbarMirrorsThem) {
  mirrored_hidden.clear();
  InplaceToolbarSink sink;
  sink.hide = [](std::uint16_t id, bool hidden) { mirrored_hidden[id] = hidden; };
  set_inplace_toolbar_sink(sink);
  std::size_t hidden_count = 0;
  std::size_t shown_count = 0;
  const std::uint16_t* hidden = buttons_hidden_while_editing(&hidden_count);
  const std::uint16_t* shown = buttons_shown_while_editing(&shown_count);
  // The loops below run over whatever the lists hold, so a shortened list would still pass them;
  // the fixed counts catch that.
  ASSERT_EQ(hidden_count, 25u);
  ASSERT_EQ(shown_count, 12u);

  // An id the record does not hold counts as not hidden, so the checks for hidden buttons fail on
  // it instead of reading through null.
  auto is_hidden = [](std::uint16_t id) {
    const ToolbarButtonState* b = toolbar_button_state(id);
    return b && b->hidden;
  };
  for (std::size_t i = 0; i < shown_count; ++i) EXPECT_TRUE(is_hidden(shown[i])) << shown[i];

  // False starts the edit state and true ends it. The second argument chooses the default editor,
  // which shows only once the edit is over.
  set_toolbar_for_inplace_edit(false, 0);
  for (std::size_t i = 0; i < hidden_count; ++i) {
    EXPECT_TRUE(is_hidden(hidden[i])) << hidden[i];
    EXPECT_TRUE(mirrored_hidden[hidden[i]]) << hidden[i];
  }
  for (std::size_t i = 0; i < shown_count; ++i) {
    EXPECT_FALSE(is_hidden(shown[i])) << shown[i];
    EXPECT_FALSE(mirrored_hidden[shown[i]]) << shown[i];
  }
  for (std::uint16_t id : {2320, 2323, 2325}) EXPECT_TRUE(is_hidden(id)) << id;

  set_toolbar_for_inplace_edit(true, 1);
  // Every button of the hidden list comes back here, while 2320 and 2325 are expected to stay
  // hidden below. Those two are therefore not in the list and are governed by the default editor.
  for (std::size_t i = 0; i < hidden_count; ++i) EXPECT_FALSE(is_hidden(hidden[i])) << hidden[i];
  for (std::size_t i = 0; i < shown_count; ++i) EXPECT_TRUE(mirrored_hidden[shown[i]]) << shown[i];
  EXPECT_FALSE(is_hidden(2323)) << "the editor window is the default editor";
  EXPECT_TRUE(is_hidden(2320));
  EXPECT_TRUE(is_hidden(2325));
}

TEST_F(InplaceEditTest, OnlyTheDefaultEditorsButtonStandsOutsideAnEdit) {
  // Settings 0, 1 and 2 choose 2320, 2323 and 2325; a value outside that range, such as 7 or -1,
  // falls back to 2320.
  struct Case {
    int default_editor;
    std::uint16_t shown;
  } cases[] = {{0, 2320}, {1, 2323}, {2, 2325}, {7, 2320}, {-1, 2320}};
  for (const Case& c : cases) {
    enable_edit_text_buttons(false, c.default_editor);
    for (std::uint16_t id : {2320, 2323, 2325})
      EXPECT_EQ(toolbar_button_state(id)->hidden, id != c.shown) << c.default_editor << " " << id;
    // During an edit the default editor no longer matters: all three buttons are hidden.
    enable_edit_text_buttons(true, c.default_editor);
    for (std::uint16_t id : {2320, 2323, 2325}) EXPECT_TRUE(toolbar_button_state(id)->hidden);
  }
}

TEST_F(InplaceEditTest, TheCommitReadsTheChoicesTheEditStartedWith) {
  mirrored_checked.clear();
  InplaceToolbarSink sink;
  sink.check = [](std::uint16_t id, bool checked) { mirrored_checked[id] = checked; };
  set_inplace_toolbar_sink(sink);
  // A choice is read back only when it was offered. With COBOL on, toggled off and not offered the
  // option stays 1; offered, the same toggle gives 0.
  struct Case {
    const char* name;
    bool capitalize, cobol;       // at the start
    bool toggle_capitalize, toggle_cobol;
    bool offer_capitalize, offer_cobol;
    std::uint16_t capitalize_after, cobol_after;
  } cases[] = {
      {"Capitalize on and untouched stays on", true, true, false, false, true, false, 1, 1},
      {"Capitalize off and untouched stays off", false, true, false, false, true, false, 0, 1},
      {"toggling Capitalize turns it off", true, true, true, false, true, false, 0, 1},
      {"toggling Capitalize turns it on", false, true, true, false, true, false, 1, 1},
      {"a COBOL choice not offered keeps the option", true, true, false, true, true, false, 1, 1},
      {"an offered COBOL choice is read back", true, true, false, true, true, true, 1, 0},
      {"a Capitalize choice not offered keeps the option", true, false, true, false, false, true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The options start at the values the edit began with, because the read leaves a choice that
    // was not offered as it finds it.
    std::uint16_t capitalize = c.capitalize;
    std::uint16_t cobol = c.cobol;
    // Sets the checks afresh for each case, so a toggle made in the case before does not carry
    // over.
    begin_inplace_toolbar_choices(c.capitalize, c.cobol, false);
    EXPECT_EQ(mirrored_checked[INPLACE_CMD_CAPITALIZE], c.capitalize);
    if (c.toggle_capitalize) toggle_toolbar_button(INPLACE_CMD_CAPITALIZE);
    if (c.toggle_cobol) toggle_toolbar_button(INPLACE_CMD_COBOL);
    read_inplace_commit_choices(c.offer_capitalize, c.offer_cobol, &capitalize, &cobol);
    EXPECT_EQ(capitalize, c.capitalize_after);
    EXPECT_EQ(cobol, c.cobol_after);
    // Holds after a toggle as well, so toggling has to report to the sink and not just change the
    // record.
    EXPECT_EQ(mirrored_checked[INPLACE_CMD_CAPITALIZE], is_toolbar_button_checked(INPLACE_CMD_CAPITALIZE));
  }
  begin_inplace_toolbar_choices(false, false, true);
  EXPECT_TRUE(is_toolbar_button_checked(INPLACE_CMD_OVERWRITE));
  EXPECT_FALSE(is_toolbar_button_checked(9999)) << "a button the record does not hold";
}

TEST_F(InplaceEditTest, EditButtonsFollowTheFieldsSelectionClipboardAndUndo) {
  // Select All needs text that is not yet wholly selected; Cut, Copy and Delete need two different
  // selection ends, in either order, so 10 to 0 counts as everything. Help on text needs a help
  // file and either a selection or a caret in a word.
  struct Case {
    const char* name;
    EditButtonsInput in;
    bool paste, select_all, cut, help_on_text, undo;
  } cases[] = {
      {"empty field, nothing on the clipboard", {false, 0, 0, 0, false, true, false},
       false, false, false, false, false},
      {"caret in a word, text on the clipboard", {true, 10, 3, 3, true, true, false},
       true, true, false, true, false},
      {"part selected, no help file", {false, 10, 2, 6, false, false, true},
       false, true, true, false, true},
      {"all selected backwards", {false, 10, 10, 0, false, true, false},
       false, false, true, true, false},
      {"caret between words", {false, 10, 4, 4, false, true, false},
       false, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    update_edit_control_buttons(c.in);
    EXPECT_EQ(toolbar_button_state(INPLACE_CMD_PASTE)->enabled, c.paste);
    EXPECT_EQ(toolbar_button_state(INPLACE_CMD_SELECT_ALL)->enabled, c.select_all);
    for (std::uint16_t id : {INPLACE_CMD_DELETE, INPLACE_CMD_CUT, INPLACE_CMD_COPY})
      EXPECT_EQ(toolbar_button_state(id)->enabled, c.cut) << id;
    EXPECT_EQ(toolbar_button_state(INPLACE_CMD_HELP_ON_TEXT)->enabled, c.help_on_text);
    EXPECT_EQ(toolbar_button_state(INPLACE_CMD_UNDO)->enabled, c.undo);
    // These do not depend on the field's state and stay enabled in every case, even for an empty
    // field.
    for (std::uint16_t id : {INPLACE_CMD_OK, INPLACE_CMD_CANCEL, INPLACE_CMD_HELP})
      EXPECT_TRUE(toolbar_button_state(id)->enabled) << id;
  }
}

}  // namespace
}  // namespace zent
