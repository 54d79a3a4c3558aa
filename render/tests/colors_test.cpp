// Colour scheme: slot defaults and objects, black-and-white substitution, settings, and the Representation dialog's choices.
#include "render/colors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "render/output_device.h"
#include "render/tests/canvas_support.h"

namespace zent {
namespace {

using test::describe;
using test::RenderStateGuard;

// Checks the default colours and drawing objects of the slots, the reading and writing of display
// settings, and what applying a Representation choice changes. Much of this works on globals such
// as color_scheme and the display flags, so the tests that change them hold a RenderStateGuard,
// which also gives them a known start. The slot table drives the first test row by row. The
// settings tests write a file, read it into the globals and compare, while the dialog tests begin
// a choice, edit it, apply it and look at the globals again.
struct SlotCase {
  int slot;
  Color color;
  const char* key;   // "" for slots without one
  const char* name;  // display name, "" for none
  const char* object;  // "brush", "pen", "dot" or "none" (on a display with many colours)
};

// One row for each slot from 0 to 21. Slots 5, 8 and 10 to 15 have no key, name or object, yet 8
// and 10 still have a default colour other than black.
const SlotCase kSlotCases[] = {
    {0, rgb(255, 255, 255), "ColorBackground", "Structure diagram background", "brush"},
    {1, rgb(0, 0, 0), "ColorLines", "Construct lines", "pen"},
    {2, rgb(0, 0, 192), "ColorConditionLines", "Condition frames", "dot"},
    {3, rgb(192, 192, 192), "ColorSegments", "Segments", "brush"},
    {4, rgb(0, 0, 0), "ColorLineNumbers", "Line numbers", "pen"},
    {5, rgb(0, 0, 0), "", "", "none"},
    {6, rgb(0, 0, 0), "ColorSegmentNumbers", "Segment numbers", "pen"},
    {7, rgb(0, 0, 255), "ColorKeywords", "Keywords", "pen"},
    {8, rgb(128, 0, 128), "", "", "none"},
    {9, rgb(0, 0, 0), "ColorText", "Text", "pen"},
    {10, rgb(0, 128, 0), "", "", "none"},
    {11, rgb(0, 0, 0), "", "", "none"},
    {12, rgb(0, 0, 0), "", "", "none"},
    {13, rgb(0, 0, 0), "", "", "none"},
    {14, rgb(0, 0, 0), "", "", "none"},
    {15, rgb(0, 0, 0), "", "", "none"},
    {16, rgb(0, 128, 0), "ColorMetaStrings", "Symbolic names", "pen"},
    {17, rgb(192, 192, 192), "ColorEditFrame", "Edit frame", "brush"},
    {18, rgb(255, 0, 0), "ColorCurrentView", "Current view (Overview)", "pen"},
    {19, rgb(0, 255, 0), "ColorPageDelimiters", "Page delimiters (Page preview)", "pen"},
    {20, rgb(255, 0, 0), "ColorCriticalConstructs", "Critical constructs (Page preview)", "brush"},
    {21, rgb(255, 0, 0), "ColorSpecialLines", "Special lines", "pen"},
};

// Reduces a style to the word used in the table. A pen of a style other than dot counts as a plain
// pen.
std::string object_word(SlotObjectStyle s) {
  if (s.type == SlotObjectStyle::BRUSH) return "brush";
  if (s.type == SlotObjectStyle::PEN) return s.pen_style == PEN_STYLE_DOT ? "dot" : "pen";
  return "none";
}

TEST(ColorSlots, DefaultsKeysNamesAndObjects) {
  Color colors[COLOR_SLOT_COUNT] = {};
  set_default_colors(colors);
  for (const SlotCase& c : kSlotCases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(colors[c.slot], c.color);
    EXPECT_EQ(text(color_key_id(c.slot)), c.key);
    EXPECT_EQ(text(color_name_id(c.slot)), c.name);
    // 256 colours are enough for the current view and page delimiter pens to be solid, which is
    // what the table expects of slots 18 and 19.
    EXPECT_EQ(object_word(slot_object_style(c.slot, 256)), c.object);
    // The object has to be missing for exactly those slots whose style is none, so the two
    // functions cannot drift apart.
    EXPECT_EQ(color_object(c.slot).is_none(), std::string(c.object) == "none");
  }
  // The indexes just outside both ends of the table have to give an empty object.
  EXPECT_TRUE(color_object(-1).is_none());
  EXPECT_TRUE(color_object(COLOR_SLOT_COUNT).is_none());
}

// The limit lies between 2 and 3 colours. The -1 row has to count as many colours, so a bare test
// for fewer than 3 would wrongly give a dotted pen there.
TEST(ColorSlots, OverviewAndPreviewPensAreDottedOnlyWithFewColours) {
  // NUMCOLORS: 2 on a monochrome display; -1 on a display with more colours than a table holds.
  const std::pair<int, const char*> cases[] = {{0, "dot"}, {2, "dot"}, {3, "pen"}, {16, "pen"}, {-1, "pen"}};
  for (auto [colors, expected] : cases) {
    SCOPED_TRACE(colors);
    EXPECT_EQ(object_word(slot_object_style(COLOR_CURRENT_VIEW, colors)), expected);
    EXPECT_EQ(object_word(slot_object_style(COLOR_PAGE_DELIMITERS, colors)), expected);
    // The other pens do not depend on the display.
    EXPECT_EQ(object_word(slot_object_style(COLOR_LINES, colors)), "pen");
    EXPECT_EQ(object_word(slot_object_style(COLOR_CONDITION_LINES, colors)), "dot");
  }
}

TEST(OutputColorObject, StockObjectsWhilePrintingInMono) {
  RenderStateGuard guard;
  color_scheme.print_mono = 1;
  // The objects expected while printing in mono. Condition frames get the mono pen instead of a
  // stock one, and the slots listed from COLOR_EDIT_FRAME on have no object then.
  const std::pair<int, const char*> mono[] = {
      {COLOR_BACKGROUND, "white-brush"},  {COLOR_LINES, "black-pen"},
      {COLOR_CONDITION_LINES, "mono-pen"}, {COLOR_SEGMENTS, "ltgray-brush"},
      {COLOR_LINE_NUMBERS, "black-pen"},  {COLOR_SEGMENT_NUMBERS, "black-pen"},
      {COLOR_KEYWORDS, "black-pen"},      {COLOR_TEXT, "black-pen"},
      {COLOR_META_STRINGS, "black-pen"},  {COLOR_EDIT_FRAME, "none"},
      {COLOR_CURRENT_VIEW, "none"},       {COLOR_PAGE_DELIMITERS, "none"},
      {COLOR_CRITICAL_CONSTRUCTS, "none"}, {COLOR_SPECIAL_LINES, "none"},
      {COLOR_HEADER_TEXT, "none"},
  };
  for (OutputMode mode : {OUTPUT_WINDOW, OUTPUT_PRINTING, OUTPUT_PAGE_PREVIEW, OUTPUT_OVERVIEW}) {
    // Declared inside the loop, so each mode is left again before the next one is entered.
    OutputScope scope(DEVICE_PRINTER, mode);
    for (auto [slot, expected] : mono) {
      SCOPED_TRACE(mode);
      SCOPED_TRACE(slot);
      // Only OUTPUT_PRINTING swaps the objects. The other three modes have to give the slot's own
      // object although print_mono is set and the device is the printer.
      EXPECT_EQ(describe(output_color_object(slot)),
                mode == OUTPUT_PRINTING ? expected : describe(color_object(slot)));
    }
  }
  // PrintMono off: printing keeps the colour objects.
  color_scheme.print_mono = 0;
  OutputScope scope(DEVICE_PRINTER, OUTPUT_PRINTING);
  // The same two slots gave ltgray-brush and none while print_mono was on.
  EXPECT_EQ(describe(output_color_object(COLOR_SEGMENTS)), "slot3");
  EXPECT_EQ(describe(output_color_object(COLOR_CRITICAL_CONSTRUCTS)), "slot20");
}

TEST(TextColor, EveryConstructUsesTheTextSlot) {
  // Zeroed storage aligned to 8 is passed as a Construct, so the test does not have to build one.
  // Null is a case of its own and gives slot 0.
  alignas(8) unsigned char record[96] = {};
  EXPECT_EQ(text_color_slot(reinterpret_cast<const Construct*>(record)), COLOR_TEXT);
  EXPECT_EQ(text_color_slot(nullptr), 0);
}

// --- Settings -------------------------------------------------------------------------

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fixture's address is part of the name, so fixtures alive at the same time in one process
    // use different files.
    path_ = (std::filesystem::temp_directory_path() /
             ("zent_colors_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".ini"))
                .string();
    // An address can come up again in a later run, so a file left under that name is removed
    // first. A file that does not exist is no error for remove.
    std::filesystem::remove(path_);
  }
  void TearDown() override { std::filesystem::remove(path_); }

  void write_file(const std::string& content) {
    // Binary mode keeps each \r\n as written; text mode on Windows would turn it into \r\r\n.
    // Opening replaces the old content, and the stream closes at the end of the method, before the
    // settings are read.
    std::ofstream f(path_, std::ios::binary);
    f << content;
  }
  std::string value(const char* key) {
    char buf[4096];
    // The default text tells a key that is absent from one that is there with an empty value.
    profile_get_string("Settings", key, "<missing>", buf, sizeof buf, path_.c_str());
    return buf;
  }
  const char* file() const { return path_.c_str(); }

  // As a member it is built before SetUp and destroyed after TearDown, so each test starts from
  // the default globals and leaves none of its changes behind.
  RenderStateGuard guard;
  std::string path_;
};

TEST_F(SettingsFile, MissingKeysGiveTheDefaults) {
  // Three kinds of value: empty, not a number, and a number with blanks around it. Only the last
  // one is taken.
  write_file("[Settings]\r\nColorLines=\r\nColorKeywords=blue\r\nColorText= 255 \r\n");
  // Moved away from the defaults first, so the checks show that reading resets these values and
  // does not just leave them alone.
  color_scheme.colors[COLOR_LINES] = rgb(9, 9, 9);
  if_vertical = line_numbers_shown = segment_numbers_shown = true;
  color_scheme.print_mono = 1;
  read_display_settings(file());

  Color defaults[COLOR_SLOT_COUNT];
  set_default_colors(defaults);
  for (int slot = 0; slot < COLOR_SLOT_COUNT; ++slot) {
    SCOPED_TRACE(slot);
    // An empty value and one that is no number keep the default.
    EXPECT_EQ(color_scheme.colors[slot], slot == COLOR_TEXT ? rgb(255, 0, 0) : defaults[slot]);
  }
  for (Color c : color_scheme.custom_colors) EXPECT_EQ(c, COLOR_WHITE_RGB);
  EXPECT_FALSE(if_vertical);
  EXPECT_FALSE(line_numbers_shown);
  EXPECT_FALSE(segment_numbers_shown);
  EXPECT_FALSE(file_in_separate_window);
  EXPECT_FALSE(segment_in_separate_window);
  EXPECT_EQ(color_scheme.print_mono, 0);
}

TEST_F(SettingsFile, ReadsFlagsIfAndColours) {
  // Mixes the spellings of a flag: yes, TRUE and 1 all switch it on, no switches it off.
  write_file(
      "[Settings]\r\nIf=vertical\r\nLineNumbers=yes\r\nLevelNumbers=TRUE\r\nFileInSepWnd=1\r\n"
      "SegInSepWnd=no\r\nPrintMono=yes\r\nColorBackground=65535\r\nColorSegments=-1\r\n"
      "CustomColors=255,0,16777215,128\r\n");
  read_display_settings(file());
  EXPECT_TRUE(if_vertical);
  EXPECT_TRUE(line_numbers_shown);
  EXPECT_TRUE(segment_numbers_shown);
  EXPECT_TRUE(file_in_separate_window);
  EXPECT_FALSE(segment_in_separate_window);
  EXPECT_EQ(color_scheme.print_mono, 1);
  // 65535 is 0xFFFF: red 255 in the low byte, green 255 in the next, blue 0.
  EXPECT_EQ(color_scheme.colors[COLOR_BACKGROUND], rgb(255, 255, 0));
  // The number -1 keeps all 32 bits set and is not cut to the 24 bits of an ordinary colour.
  EXPECT_EQ(color_scheme.colors[COLOR_SEGMENTS], 0xFFFFFFFFu);
  // A black custom colour keeps its place.
  const Color expected[4] = {255, 0, 0xFFFFFF, 128};
  for (int i = 0; i < CUSTOM_COLOR_COUNT; ++i)
    EXPECT_EQ(color_scheme.custom_colors[i], i < 4 ? expected[i] : COLOR_WHITE_RGB) << i;
}

// The comparison is exact, so even Vertical and VERTICAL give the horizontal form, although the
// flags accept TRUE in capitals.
TEST_F(SettingsFile, IfIsVerticalOnlyWhenWrittenSo) {
  for (const char* v : {"Vertical", "VERTICAL", "horizontal", "yes", ""}) {
    write_file(std::string("[Settings]\r\nIf=") + v + "\r\n");
    // Set again for each value, so that a false result can only come from the reading.
    if_vertical = true;
    read_display_settings(file());
    EXPECT_FALSE(if_vertical) << v;
  }
}

TEST_F(SettingsFile, WrittenSettingsReadBackTheSame) {
  // The flags alternate between true and false, so two neighbours exchanged in writing or reading
  // would show up.
  if_vertical = true;
  line_numbers_shown = false;
  segment_numbers_shown = true;
  file_in_separate_window = false;
  segment_in_separate_window = true;
  color_scheme.print_mono = 1;
  color_scheme.colors[COLOR_KEYWORDS] = rgb(12, 34, 56);
  color_scheme.colors[COLOR_SEGMENTS] = 0xFFFFFFFFu;
  color_scheme.colors[5] = rgb(1, 1, 1);  // a slot without key is not written
  color_scheme.custom_colors[0] = 0;
  color_scheme.custom_colors[3] = rgb(0, 255, 0);
  ASSERT_TRUE(write_display_settings(file()));

  EXPECT_EQ(value("If"), "vertical");
  EXPECT_EQ(value("LineNumbers"), "no");
  EXPECT_EQ(value("LevelNumbers"), "yes");
  EXPECT_EQ(value("PrintMono"), "yes");
  EXPECT_EQ(value("ColorKeywords"), std::to_string(rgb(12, 34, 56)));
  // Colours are written as signed numbers: 0xFFFFFFFF appears as -1, not as 4294967295.
  EXPECT_EQ(value("ColorSegments"), "-1");
  // The list runs up to the last colour that is not white, here index 3. Black at index 0 is
  // written as 0, the two white places between are written out to keep the position, and 65280 is
  // green 255 times 256.
  EXPECT_EQ(value("CustomColors"), "0,16777215,16777215,65280");

  // Has to be copied before the next guard resets color_scheme.
  ColorScheme written = color_scheme;
  // Puts the globals back to defaults, so the checks below cannot pass on values left from the
  // writing. It ends before the fixture's guard, which then restores the state from before the
  // test.
  RenderStateGuard fresh;
  read_display_settings(file());
  EXPECT_TRUE(if_vertical);
  EXPECT_FALSE(line_numbers_shown);
  EXPECT_TRUE(segment_numbers_shown);
  EXPECT_FALSE(file_in_separate_window);
  EXPECT_TRUE(segment_in_separate_window);
  EXPECT_EQ(color_scheme.print_mono, 1);
  for (int slot = 0; slot < COLOR_SLOT_COUNT; ++slot) {
    // Slot 5 has no key, so its changed colour is lost on the way and the default black comes
    // back, as checked after the loop.
    if (slot != 5) {
      EXPECT_EQ(color_scheme.colors[slot], written.colors[slot]) << slot;
    }
  }
  EXPECT_EQ(color_scheme.colors[5], rgb(0, 0, 0));
  for (int i = 0; i < CUSTOM_COLOR_COUNT; ++i) EXPECT_EQ(color_scheme.custom_colors[i], written.custom_colors[i]) << i;
}

TEST_F(SettingsFile, AllWhiteCustomColoursLeaveNoList) {
  // The file starts with a list, so the test shows that writing removes an old key and does not
  // merely skip it.
  write_file("[Settings]\r\nCustomColors=1,2,3\r\n");
  for (Color& c : color_scheme.custom_colors) c = COLOR_WHITE_RGB;
  ASSERT_TRUE(write_display_settings(file()));
  EXPECT_EQ(value("CustomColors"), "<missing>");
  // The last colour that is not white ends the list.
  color_scheme.custom_colors[15] = 7;
  ASSERT_TRUE(write_display_settings(file()));
  // With only index 15 set, the fifteen white places before it have to be written too, or the 7
  // would be read back at index 0.
  EXPECT_EQ(value("CustomColors"),
            "16777215,16777215,16777215,16777215,16777215,16777215,16777215,16777215,"
            "16777215,16777215,16777215,16777215,16777215,16777215,16777215,7");
}

TEST(CustomColors, PositionsAreKept) {
  struct Case {
    const char* text;
    std::vector<Color> expected;  // the first colours; the rest white
  };
  // A comma fixes a place, so 5,,6 leaves index 1 white, while blanks alone also separate: 5 0 6
  // reads like 5,0,6. Blanks around a comma add no place. A word that is no number uses up its
  // place and leaves it white, and a seventeenth number is dropped.
  const Case cases[] = {
      {"", {}},
      {"0", {0}},
      {"5,0,6", {5, 0, 6}},
      {"5,,6", {5, COLOR_WHITE_RGB, 6}},
      {"5 0 6", {5, 0, 6}},
      {" 5 , 6 ", {5, 6}},
      {"x,6", {COLOR_WHITE_RGB, 6}},
      {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Left without values on purpose of the check: parse_custom_colors has to fill all the places,
    // including those the text does not reach.
    Color custom[CUSTOM_COLOR_COUNT];
    parse_custom_colors(c.text, custom);
    for (int i = 0; i < CUSTOM_COLOR_COUNT; ++i) {
      Color want = i < static_cast<int>(c.expected.size()) ? c.expected[static_cast<size_t>(i)] : COLOR_WHITE_RGB;
      EXPECT_EQ(custom[i], want) << i;
    }
  }
  Color custom[CUSTOM_COLOR_COUNT];
  // A null text is accepted and treated like an empty list.
  parse_custom_colors(nullptr, custom);
  EXPECT_EQ(custom[0], COLOR_WHITE_RGB);
}

// --- Representation dialog ---------------------------------------------------------------

TEST(Representation, OutcomeOfTheChoice) {
  struct Case {
    const char* name;
    // The lambdas in the table capture nothing, so they convert to this plain function pointer.
    void (*edit)(RepresentationChoice*);
    bool changed, settings_changed, refresh_frame, layout_stale;
    // A bit mask with bit n set for slot n: COLOR_KEYWORDS, slot 7, is 0x80.
    uint32_t slots;
  };
  // Three groups come out of the rows. Colours report changed settings and a frame refresh but
  // leave the layout valid. Line numbers, segment numbers and the if form make the layout stale
  // without reporting changed settings. The window options report changed settings and need no
  // refresh.
  const Case cases[] = {
      {"nothing", [](RepresentationChoice*) {}, false, false, false, false, 0},
      {"a colour", [](RepresentationChoice* c) { c->colors[COLOR_KEYWORDS] = rgb(1, 2, 3); }, true, true, true, false,
       1u << COLOR_KEYWORDS},
      {"two colours",
       [](RepresentationChoice* c) {
         // Black differs from the defaults of both slots, white and red. In a slot that is black
         // by default it would be no change and set no bit.
         c->colors[COLOR_BACKGROUND] = 0;
         c->colors[COLOR_SPECIAL_LINES] = 0;
       },
       true, true, true, false, (1u << COLOR_BACKGROUND) | (1u << COLOR_SPECIAL_LINES)},
      {"line numbers", [](RepresentationChoice* c) { c->line_numbers = true; }, true, false, true, true, 0},
      {"segment numbers", [](RepresentationChoice* c) { c->segment_numbers = true; }, true, false, true, true, 0},
      {"vertical if", [](RepresentationChoice* c) { c->if_vertical = true; }, true, false, true, true, 0},
      {"files in windows", [](RepresentationChoice* c) { c->file_in_separate_window = true; }, true, true, false,
       false, 0},
      {"segments in windows", [](RepresentationChoice* c) { c->segment_in_separate_window = true; }, true, true,
       false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new guard for each row, since the outcome is measured against the default globals and the
    // change of the row before would otherwise still be in force.
    RenderStateGuard guard;
    RepresentationChoice choice = representation_begin();
    c.edit(&choice);
    // The outcome describes the difference between the choice and the globals as they were before
    // this call.
    RepresentationOutcome o = representation_apply(choice);
    EXPECT_EQ(o.changed, c.changed);
    EXPECT_EQ(o.settings_changed, c.settings_changed);
    EXPECT_EQ(o.refresh_frame, c.refresh_frame);
    EXPECT_EQ(o.layout_stale, c.layout_stale);
    EXPECT_EQ(o.changed_slots, c.slots);
    // The choice is in force afterwards.
    RepresentationChoice now = representation_begin();
    // Compares the whole colour array, so a slot changed by mistake is noticed as well as one that
    // was not taken over.
    EXPECT_EQ(std::memcmp(now.colors, choice.colors, sizeof now.colors), 0);
    EXPECT_EQ(line_numbers_shown, choice.line_numbers);
    EXPECT_EQ(segment_numbers_shown, choice.segment_numbers);
    EXPECT_EQ(if_vertical, choice.if_vertical);
    EXPECT_EQ(file_in_separate_window, choice.file_in_separate_window);
    EXPECT_EQ(segment_in_separate_window, choice.segment_in_separate_window);
  }
}

TEST(Representation, DefaultButtonGivesTheHorizontalIfAfterOk) {
  RenderStateGuard guard;
  // Every flag starts switched on, so the checks for false at the end cannot pass by themselves.
  if_vertical = line_numbers_shown = segment_numbers_shown = true;
  file_in_separate_window = segment_in_separate_window = true;
  color_scheme.colors[COLOR_TEXT] = rgb(7, 7, 7);
  RepresentationChoice choice = representation_begin();
  EXPECT_TRUE(choice.if_vertical);
  EXPECT_EQ(choice.colors[COLOR_TEXT], rgb(7, 7, 7));
  // Fills the choice; the globals are compared only after representation_apply has taken it over.
  representation_defaults(&choice);
  RepresentationOutcome o = representation_apply(choice);
  EXPECT_FALSE(if_vertical);
  EXPECT_FALSE(line_numbers_shown || segment_numbers_shown || file_in_separate_window || segment_in_separate_window);
  EXPECT_EQ(color_scheme.colors[COLOR_TEXT], rgb(0, 0, 0));
  // The defaults cover all the slots, but only the text colour was different before, so only bit 9
  // is set.
  EXPECT_EQ(o.changed_slots, 1u << COLOR_TEXT);
  EXPECT_TRUE(o.layout_stale);
}

TEST(Representation, ColourListShowsSpecialLinesOnlyForAnAddIn) {
  // Joins slot and name of each entry into one text, so a single comparison covers the order, the
  // slots and the names.
  auto names = [](const std::vector<ColorListEntry>& entries) {
    std::string out;
    for (const ColorListEntry& e : entries) out += std::to_string(e.slot) + ":" + e.name + "|";
    return out;
  };
  // Slots without a display name, 5, 8 and 10 to 15, do not appear in the list.
  const std::string common =
      "0:Structure diagram background|1:Construct lines|2:Condition frames|3:Segments|4:Line numbers|"
      "6:Segment numbers|7:Keywords|9:Text|16:Symbolic names|17:Edit frame|18:Current view (Overview)|"
      "19:Page delimiters (Page preview)|20:Critical constructs (Page preview)|";
  // Without an add-in the label is ignored and slot 21 is left out.
  EXPECT_EQ(names(representation_color_entries(false, "Marked lines")), common);
  EXPECT_EQ(names(representation_color_entries(true, "Marked lines")), common + "21:Marked lines|");
  // An empty label falls back to the slot's own display name.
  EXPECT_EQ(names(representation_color_entries(true, "")), common + "21:Special lines|");
}

TEST(Representation, SampleRectFollowsThePressedState) {
  // A 60 by 30 button leaves 8 pixels on each side, giving 8,8 to 52,22. Pressed, the sample moves
  // right and down by 1 and keeps its size of 44 by 14.
  Rect client{0, 0, 60, 30};
  Rect up = color_sample_rect(client, false);
  Rect down = color_sample_rect(client, true);
  EXPECT_EQ((std::vector<int>{up.left, up.top, up.right, up.bottom}), (std::vector<int>{8, 8, 52, 22}));
  EXPECT_EQ((std::vector<int>{down.left, down.top, down.right, down.bottom}), (std::vector<int>{9, 9, 53, 23}));
}

}  // namespace
}  // namespace zent
