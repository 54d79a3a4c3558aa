// Tests of the Print dialog's rules: number fields, the values it opens with, which controls
// it enables (and what it checks instead), the order and checks of storing, and the rows of
// the page-count preview list written into a list of rows.
#include "editor/print_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/settings/settings.h"
#include "editor/tests/navigation_test_trees.h"
#include "editor/view.h"

namespace zent {
namespace {

constexpr int kTenPoints = 100;  // the printer font: 10 pt, held in tenths

// --- Number fields ---------------------------------------------------------------------------

TEST(PrintDialogNumbers, DialogNumbersAreWholeNumbersFrom1To65535InTheFirstFiveCharacters) {
  // The answer 0 means "not a number", which works because 0 is itself out of range. Blanks around
  // the digits are accepted, a blank or any other character between them is not. Only five
  // characters are read, so "123456" gives 12345, while "99999" exceeds 65535 and gives 0.
  struct Case {
    const char* text;
    unsigned number;
  } cases[] = {
      {"1", 1},          {"65535", 65535}, {"65536", 0},  {"0", 0},     {"00007", 7},
      {"", 0},           {"   ", 0},       {"  12", 12},  {"12 ", 12},  {"1 2", 0},
      {"12a", 0},        {"-1", 0},        {"+1", 0},     {"1.5", 0},   {"123456", 12345},
      {"99999", 0},      {"4294967297", 42949},  // a 32-bit reader of the whole text would wrap to 1
  };
  for (const Case& c : cases) EXPECT_EQ(read_dialog_number(c.text), c.number) << '"' << c.text << '"';
}

// An empty or blank text yields 0xFFFF and is valid; a bad text yields 0. The separate flag tells
// the two outcomes apart, so callers need not read meaning into the number.
TEST(PrintDialogNumbers, OptionalNumbersAreUnlimitedWhenEmpty) {
  struct Case {
    const char* text;
    unsigned number;
    bool valid;
  } cases[] = {
      {"", 0xFFFF, true}, {"   ", 0xFFFF, true}, {"5", 5, true},
      {"0", 0, false},    {"x", 0, false},       {"70000", 0, false},
  };
  for (const Case& c : cases) {
    // Starting from the opposite of the expected flag makes the test fail if the call does not
    // write it.
    bool valid = !c.valid;
    EXPECT_EQ(read_optional_number(c.text, &valid), c.number) << '"' << c.text << '"';
    EXPECT_EQ(valid, c.valid) << '"' << c.text << '"';
  }
}

// The arguments come in the order start page, font, depth. Storing checks the fields in another
// order: depth, start page, font.
PrintDialogValues numbers(const char* start, const char* font, const char* depth) {
  PrintDialogValues v;
  v.start_page = start;
  v.min_font = font;
  v.max_depth = depth;
  return v;
}

// The font is compared in whole points: a printer font of 105 tenths counts as 10 points, so 11 is
// refused, while 10 against 100 tenths is still accepted.
TEST(PrintDialogNumbers, ValidationOfTheThreeFieldsAgainstThePrinterFont) {
  struct Case {
    const char* name;
    PrintDialogValues values;
    int printer_tenths;
    // The flags stand for start page, font and depth in that order. Left empty, all three fields
    // are checked.
    PrintNumberFields in_use;
    bool valid;
  } cases[] = {
      {"all valid", numbers("1", "6", ""), kTenPoints, {}, true},
      {"font at the printer's size", numbers("1", "10", "3"), kTenPoints, {}, true},
      {"font of 12 with a 10 pt printer font", numbers("1", "12", ""), kTenPoints, {}, false},
      {"half points of the printer font do not count", numbers("1", "11", ""), 105, {}, false},
      {"font 0", numbers("1", "0", ""), kTenPoints, {}, false},
      {"start page 0", numbers("0", "6", ""), kTenPoints, {}, false},
      {"start page empty", numbers("", "6", ""), kTenPoints, {}, false},
      {"depth 0", numbers("1", "6", "0"), kTenPoints, {}, false},
      // Fields not in use are not looked at.
      {"bad start page not in use", numbers("0", "6", ""), kTenPoints, {false, true, true}, true},
      {"bad font not in use", numbers("1", "12", ""), kTenPoints, {true, false, true}, true},
      {"bad depth not in use", numbers("1", "6", "0"), kTenPoints, {true, true, false}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(validate_print_numbers(c.values, c.printer_tenths, c.in_use), c.valid) << c.name;
}

// --- Opening the dialog ------------------------------------------------------------------------

TEST(PrintDialogOpen, FieldsAndChecksFromTheSettings) {
  // The settings' area numbers are not the radio buttons' numbers: 1, 3, 4 and 6 select the
  // current segment, the selection, the diagram and the list. Area 2 matches no button and gives
  // 0. Fonts are stored in tenths, so 60 shows as "6", and 140 is cut to the printer's 100 and
  // shows as "10".
  struct Case {
    const char* name;
    std::int16_t area, lower, depth, min_font;
    std::uint16_t start;
    int radio;
    bool lower_checked;
    // A stored depth of -1 means unlimited and is shown as an empty field.
    const char* depth_text;
    const char* font_text;
    const char* start_text;
  } cases[] = {
      {"current segment", 1, 0, -1, 60, 1, PD_AREA_CURRENT, false, "", "6", "1"},
      {"selection with depth", 3, 1, 4, 60, 7, PD_AREA_SELECTED, true, "4", "6", "7"},
      {"entire diagram sets lower segments", 4, 0, -1, 60, 1, PD_AREA_DIAGRAM, true, "", "6", "1"},
      {"list", 6, 0, -1, 60, 65535, PD_AREA_LIST, false, "", "6", "65535"},
      {"font above the printer's opens at its size", 1, 0, -1, 140, 1, PD_AREA_CURRENT, false, "", "10", "1"},
      {"unknown area checks no radio", 2, 1, -1, 60, 1, 0, true, "", "6", "1"},
  };
  for (const Case& c : cases) {
    PrintSettings job;
    job.PrtArea = c.area;
    job.PrtLowerSegments = c.lower;
    job.PrtMaxDepth = c.depth;
    job.PrtMinFontSize = c.min_font;
    job.PrtStartPageNum = c.start;
    const PrintDialogValues v = initial_print_dialog_values(&job, kTenPoints);
    EXPECT_EQ(v.area, c.radio) << c.name;
    // The radio button that is checked also gets the focus, so one column serves both checks.
    EXPECT_EQ(initial_print_dialog_focus(v), c.radio) << c.name;
    EXPECT_EQ(v.lower_segments, c.lower_checked) << c.name;
    // The call also writes to the settings: for the entire diagram the lower-segments setting goes
    // in as 0 and comes back set.
    EXPECT_EQ(job.PrtLowerSegments != 0, c.lower_checked) << c.name;
    EXPECT_EQ(v.max_depth, c.depth_text) << c.name;
    EXPECT_EQ(v.min_font, c.font_text) << c.name;
    EXPECT_EQ(v.start_page, c.start_text) << c.name;
    EXPECT_EQ(v.filter, -1) << c.name;  // set when the list is first shown
  }
}

// --- Enabling -------------------------------------------------------------------------------------

struct Shown {
  // The answer that the callback below will give.
  bool too_large = false;
  // Counts the questions, so that a test can tell that the size was not needed at all.
  int asked = 0;
};
// The context must point to a Shown, because the cast cannot check it.
bool shown_too_large(void* context) {
  Shown* s = static_cast<Shown*>(context);
  ++s->asked;
  return s->too_large;
}

// The number fields start out valid, so only what a test overrides can make them fail. The area is
// a radio button's control number, such as 31, not the settings' value 1.
PrintDialogValues checked(int area, bool lower, bool header, bool fit, bool save) {
  PrintDialogValues v = numbers("1", "6", "");
  v.area = area;
  v.lower_segments = lower;
  v.page_header = header;
  v.fit_into_page = fit;
  v.save_space = save;
  return v;
}

// The update corrects the values in place and returns what to enable. A segment too large to print
// has two outcomes: without lower segments, fit into page is switched on and locked; with them,
// the current segment gives way to the entire diagram, but a chosen structure list stays.
TEST(PrintDialogEnablingRules, WhatIsCheckedInsteadAndWhatIsDisabled) {
  struct Case {
    const char* name;
    PrintDialogValues values;
    bool selection, list_empty, lower_segments, too_large, preview;
    // The type decides whether an empty list matters: type 1 with an empty list falls back to the
    // entire diagram, type 0 keeps the list selected.
    int list_type;
    // expected
    int area;
    bool fit;
    // Only the case without a selection expects the focus to move, to 33. The other cases expect
    // 0, even where the area was changed to 33.
    int focus;
    // The digits are control numbers: 31, 32 and 34 are the area buttons, 51 lower segments, 53
    // fit into page, 54 save space, 3 the preview button, and 71 to 73 the start page, font and
    // depth fields. A font or depth field is enabled only while its check box is both checked and
    // enabled, so a forced, locked fit leaves 72 disabled.
    bool e31, e32, e34, e51, e53, e54, e3, field71, field72, field73;
  } cases[] = {
      {"plain current segment", checked(31, true, true, false, true), true, false, true, false, false, 0,
       31, false, 0, true, true, true, true, true, true, true, true, false, true},
      {"no selection: selected area becomes the entire diagram", checked(32, false, false, false, false),
       false, false, true, false, false, 0, 33, false, 33, true, false, true, true, true, true, true, false,
       false, false},
      {"empty class list: structure list becomes the entire diagram", checked(34, false, false, false, false),
       true, true, true, false, false, 1, 33, false, 0, true, true, false, true, true, true, true, false,
       false, false},
      {"empty list of segments is not asked for", checked(34, false, false, false, false), true, true, true,
       false, false, 0, 34, false, 0, true, true, true, false, false, false, false, false, false, false},
      {"too large without lower segments forces fit into page", checked(31, false, true, false, true), true,
       false, false, true, false, 0, 31, true, 0, true, true, true, true, false, true, true, true, false,
       false},
      {"too large with lower segments prints the entire diagram", checked(31, true, true, false, true), true,
       false, true, true, false, 0, 33, false, 0, false, false, true, false, true, true, true, true, false,
       false},
      {"too large with lower segments keeps the structure list", checked(34, true, false, false, false), true,
       false, true, true, false, 0, 34, false, 0, false, false, true, false, false, false, false, false,
       false, false},
      {"structure list disables 51, 53, 54 and the preview", checked(34, true, true, true, true), true, false,
       true, false, false, 0, 34, true, 0, true, true, true, false, false, false, false, true, false, false},
      {"shown preview disables its button", checked(33, true, false, true, false), true, false, true, false,
       true, 0, 33, true, 0, true, true, true, true, true, true, false, false, true, true},
  };
  for (const Case& c : cases) {
    // The update changes the values, so it works on a copy and the table stays as written.
    PrintDialogValues v = c.values;
    Shown shown{c.too_large};
    PrintDialogFacts facts;
    facts.has_selection = c.selection;
    facts.list_type = c.list_type;
    facts.structure_list_empty = c.list_empty;
    facts.has_lower_segments = c.lower_segments;
    facts.segment_too_large = shown_too_large;
    facts.context = &shown;
    facts.preview_visible = c.preview;
    const PrintDialogEnabling e = update_print_dialog(&v, facts, kTenPoints);
    EXPECT_EQ(v.area, c.area) << c.name;
    EXPECT_EQ(v.fit_into_page, c.fit) << c.name;
    EXPECT_EQ(e.focus, c.focus) << c.name;
    EXPECT_EQ(e.area_current, c.e31) << c.name;
    EXPECT_EQ(e.area_selected, c.e32) << c.name;
    EXPECT_EQ(e.area_list, c.e34) << c.name;
    EXPECT_EQ(e.lower_segments, c.e51) << c.name;
    EXPECT_EQ(e.fit_into_page, c.e53) << c.name;
    EXPECT_EQ(e.save_space, c.e54) << c.name;
    EXPECT_EQ(e.preview, c.e3) << c.name;
    EXPECT_EQ(e.start_page, c.field71) << c.name;
    EXPECT_EQ(e.min_font, c.field72) << c.name;
    EXPECT_EQ(e.max_depth, c.field73) << c.name;
  }
}

// The callback stands for a costly layout. With fitting on and lower segments present, its answer
// could change nothing, so it must not be called.
TEST(PrintDialogEnablingRules, TheSegmentIsLaidOutOnlyWhenItsSizeCanMatter) {
  PrintDialogFacts facts;
  facts.has_selection = true;
  Shown shown{true};
  facts.segment_too_large = shown_too_large;
  facts.context = &shown;
  facts.has_lower_segments = true;
  PrintDialogValues fit = checked(31, true, true, true, true);
  update_print_dialog(&fit, facts, kTenPoints);
  EXPECT_EQ(shown.asked, 0);
  EXPECT_EQ(fit.area, 31);  // fitting takes a segment of any size
  // Without lower segments a too large segment also locks the fit box, so now the size has to be
  // known even though fitting is already on.
  facts.has_lower_segments = false;
  update_print_dialog(&fit, facts, kTenPoints);
  // The counter was not reset, so 1 means that the first call asked nothing and this one asked
  // once.
  EXPECT_EQ(shown.asked, 1);
}

// The first six cases are pairs with the same bad text, first with the check box that uses the
// field, then without it.
TEST(PrintDialogEnablingRules, OkFollowsOnlyTheNumberFieldsInUse) {
  PrintDialogFacts facts;
  facts.has_selection = true;
  struct Case {
    const char* name;
    PrintDialogValues values;
    bool ok;
  } cases[] = {
      {"bad start page with headers", checked(31, false, true, false, false), false},
      {"bad start page without headers", checked(31, false, false, false, false), true},
      {"font too large while fitting", checked(31, false, false, true, false), false},
      {"font too large without fitting", checked(31, false, false, false, false), true},
      {"depth 0 with lower segments", checked(31, true, false, false, false), false},
      {"depth 0 without lower segments", checked(31, false, false, false, false), true},
      // The structure list disables 51 and 53: their fields do not count.
      {"list with bad depth and font", checked(34, true, false, true, false), true},
  };
  // The texts are set here because the helper fills in valid ones.
  cases[0].values.start_page = "0";
  cases[1].values.start_page = "0";
  cases[2].values.min_font = "12";
  cases[3].values.min_font = "12";
  cases[4].values.max_depth = "0";
  cases[5].values.max_depth = "0";
  cases[6].values.max_depth = "0";
  cases[6].values.min_font = "12";
  for (Case& c : cases) EXPECT_EQ(update_print_dialog(&c.values, facts, kTenPoints).ok, c.ok) << c.name;

  // Toggling a check box turns its field's check on and off again.
  PrintDialogValues v = checked(31, false, false, false, false);
  // The bad text stays for all three calls; only the header box decides whether it blocks OK.
  v.start_page = "0";
  EXPECT_TRUE(update_print_dialog(&v, facts, kTenPoints).ok);
  v.page_header = true;
  EXPECT_FALSE(update_print_dialog(&v, facts, kTenPoints).ok);
  v.page_header = false;
  EXPECT_TRUE(update_print_dialog(&v, facts, kTenPoints).ok);
}

// --- Storing ---------------------------------------------------------------------------------

PrintSettings stored_defaults() {
  // Depth 9, start page 5 and preview filter 2 are values that none of the tests store, so finding
  // them afterwards shows that the setting was not written.
  PrintSettings job;
  job.PrtArea = 1;
  job.PrtLowerSegments = 0;
  job.PrtMaxDepth = 9;
  job.PrtPageHeader = 0;
  job.PrtStartPageNum = 5;
  job.PrtFitIntoPage = 0;
  job.PrtMinFontSize = 80;
  job.PrtPreviewList = 2;
  job.PrtSaveSpace = 0;
  return job;
}

// The radio button 33 is turned back into area 4 and the font from points into tenths, 8 * 10 =
// 80. The unlimited depth is 0xFFFF, which is -1 in a signed 16-bit setting.
TEST(PrintDialogStore, AllValidValuesAreStored) {
  PrintSettings job = stored_defaults();
  PrintDialogValues v = checked(33, true, true, true, true);
  v.max_depth = "";
  v.start_page = "12";
  v.min_font = "8";
  v.filter = 1;
  const PrintDialogRead r = read_print_dialog(v, &job, true, kTenPoints);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.invalid_control, 0);
  EXPECT_EQ(job.PrtArea, 4);
  EXPECT_EQ(job.PrtLowerSegments, 1);
  EXPECT_EQ(job.PrtMaxDepth, -1);  // empty: unlimited
  EXPECT_EQ(job.PrtPreviewList, 1);
  EXPECT_EQ(job.PrtPageHeader, 1);
  EXPECT_EQ(job.PrtStartPageNum, 12);
  EXPECT_EQ(job.PrtFitIntoPage, 1);
  EXPECT_EQ(job.PrtMinFontSize, 80);
  EXPECT_EQ(job.PrtSaveSpace, 1);
}

// Values are stored one by one in the order lower segments, depth, header, start page, fit, font,
// save space, and nothing is rolled back. A check box is stored before its number: with depth 3
// and start page 0, the depth becomes 3 and the header 1, the start page stays 5 and fitting stays
// 0.
TEST(PrintDialogStore, AValidatingStoreStopsAtTheFirstInvalidField) {
  struct Case {
    const char* name;
    const char* depth;
    const char* start;
    const char* font;
    int invalid;
    // what was stored before it stopped
    std::int16_t depth_stored, header_stored;
    std::uint16_t start_stored;
    std::int16_t fit_stored, save_stored;
  } cases[] = {
      {"depth 0 stops before the header", "0", "0", "12", PD_MAX_DEPTH, 9, 0, 5, 0, 0},
      {"start page stops before fitting", "3", "0", "12", PD_START_PAGE, 3, 1, 5, 0, 0},
      {"font above the printer's stops before save space", "3", "4", "12", PD_MIN_FONT, 3, 1, 4, 1, 0},
  };
  for (const Case& c : cases) {
    PrintSettings job = stored_defaults();
    // All the boxes are checked so that all three number fields are in use. The first case has
    // three bad numbers, and only the first one met is reported.
    PrintDialogValues v = checked(31, true, true, true, true);
    v.max_depth = c.depth;
    v.start_page = c.start;
    v.min_font = c.font;
    const PrintDialogRead r = read_print_dialog(v, &job, true, kTenPoints);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.invalid_control, c.invalid) << c.name;
    EXPECT_EQ(job.PrtLowerSegments, 1) << c.name;
    EXPECT_EQ(job.PrtMaxDepth, c.depth_stored) << c.name;
    EXPECT_EQ(job.PrtPageHeader, c.header_stored) << c.name;
    EXPECT_EQ(job.PrtStartPageNum, c.start_stored) << c.name;
    EXPECT_EQ(job.PrtFitIntoPage, c.fit_stored) << c.name;
    // The font of 12 is either not reached or refused, so the old 80 remains in each case.
    EXPECT_EQ(job.PrtMinFontSize, 80) << c.name;
    EXPECT_EQ(job.PrtSaveSpace, c.save_stored) << c.name;
  }
}

// Storing goes on to the end here. A bad number leaves its old setting, so depth stays 9 and start
// page 5, but a font above the printer's is not dropped: 14 * 10 = 140 is cut to 100.
TEST(PrintDialogStore, WithoutValidationInvalidFieldsAreSkippedAndTheFontIsCut) {
  PrintSettings job = stored_defaults();
  PrintDialogValues v = checked(32, true, true, true, true);
  v.max_depth = "0";
  v.start_page = "x";
  v.min_font = "14";
  const PrintDialogRead r = read_print_dialog(v, &job, false, kTenPoints);
  // The result still says that something was invalid, but names no control, since the store did
  // not stop at one.
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.invalid_control, 0);
  EXPECT_EQ(job.PrtArea, 3);
  EXPECT_EQ(job.PrtMaxDepth, 9);
  EXPECT_EQ(job.PrtStartPageNum, 5);
  EXPECT_EQ(job.PrtPageHeader, 1);
  EXPECT_EQ(job.PrtMinFontSize, 100);  // at most the printer font's size
  EXPECT_EQ(job.PrtSaveSpace, 1);
}

// A number whose box is unchecked is neither stored nor checked, so three zeros pass even with
// validation on.
TEST(PrintDialogStore, UncheckedBoxesLeaveTheirNumbersAndNoRadioLeavesTheArea) {
  PrintSettings job = stored_defaults();
  job.PrtArea = 6;
  PrintDialogValues v = checked(0, false, false, false, false);
  v.max_depth = "0";
  v.start_page = "0";
  v.min_font = "0";
  EXPECT_TRUE(read_print_dialog(v, &job, true, kTenPoints).ok);
  EXPECT_EQ(job.PrtArea, 6);
  EXPECT_EQ(job.PrtMaxDepth, 9);
  EXPECT_EQ(job.PrtStartPageNum, 5);
  EXPECT_EQ(job.PrtMinFontSize, 80);
  EXPECT_EQ(job.PrtPreviewList, 2);  // the combo had no selection
}

TEST(PrintDialogStore, AFieldTheUserCannotReachIsNeverRejected) {
  // Fit into page forced on and disabled: its font field is disabled too.
  PrintSettings job = stored_defaults();
  PrintDialogValues v = checked(31, false, false, true, false);
  // An empty font reads as 0 and would be refused if the field were in use.
  v.min_font = "";
  PrintDialogFacts facts;
  facts.has_selection = true;
  Shown shown{true};
  facts.segment_too_large = shown_too_large;
  facts.context = &shown;
  const PrintDialogEnabling e = update_print_dialog(&v, facts, kTenPoints);
  // The rest proves something only if the field really is disabled, hence an ASSERT.
  ASSERT_FALSE(e.min_font);
  // The enabling result goes along as the last argument. The fit box alone would put the font
  // field in use; the enabling shows that the user cannot reach it.
  const PrintDialogRead r = read_print_dialog(v, &job, true, kTenPoints, &e);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(job.PrtFitIntoPage, 1);
  EXPECT_EQ(job.PrtMinFontSize, 80);  // kept
}

// --- The preview list ----------------------------------------------------------------------------

TEST(PrintPreviewRows, PrefixesAndFilter) {
  // The prefix ends with two blanks, and a count of -1 is written as a question mark.
  EXPECT_EQ(preview_row_prefix(3, 1), "3 x 1  ");
  EXPECT_EQ(preview_row_prefix(12, 140), "12 x 140  ");
  EXPECT_EQ(preview_row_prefix(-1, -1), "? x ?  ");
  struct Case {
    // Filter 0 lists segments more than one page across, 1 those more than one page down, 2 both
    // kinds, and other values none. Uncountable segments, -1 by -1, are listed under each filter
    // tested.
    int filter, across, down;
    bool listed;
  } cases[] = {
      {0, 3, 1, true},   {0, 1, 2, false},  {0, 1, 1, false}, {1, 3, 1, false}, {1, 1, 2, true},
      {2, 3, 1, true},   {2, 1, 2, true},   {2, 1, 1, false}, {-1, 3, 3, false}, {5, 3, 3, false},
      {0, -1, -1, true}, {1, -1, -1, true}, {-1, -1, -1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(preview_lists_segment(c.filter, c.across, c.down), c.listed)
        << c.filter << ": " << c.across << " x " << c.down;
  // The second argument is the length of the prefix: "3 x 1  " is 7 characters. An offset beyond
  // the end of the text gives the whole text instead of reading past it.
  EXPECT_STREQ(row_text_after_prefix("3 x 1  1 One", 7), "1 One");
  EXPECT_STREQ(row_text_after_prefix("Top", 0), "Top");
  EXPECT_STREQ(row_text_after_prefix("short", 40), "short");
}

// Rows with item data, and what was done to them.
class Rows : public StructureRows {
 public:
  // The rows and their data are parallel and must keep the same length, so adding and deleting
  // change both.
  std::vector<std::string> rows;
  std::vector<std::intptr_t> data;
  int deletes = 0;
  int count() const override { return static_cast<int>(rows.size()); }
  // An index outside the list gives an empty text, and snprintf cuts a long row to the buffer and
  // ends it with a zero.
  void text(int index, char* buffer, std::size_t size) const override {
    std::snprintf(buffer, size, "%s", index >= 0 && index < count() ? rows[index].c_str() : "");
  }
  // Removes the row at the index and all after it. The index must lie between 0 and the count,
  // since a larger one would make resize add empty rows.
  void delete_from(int index) override {
    ++deletes;
    rows.resize(static_cast<std::size_t>(index));
    data.resize(static_cast<std::size_t>(index));
  }
  void append(const char* text) override {
    rows.push_back(text);
    data.push_back(0);
  }
  int current() const override { return -1; }
  void set_current(int) override {}
  // With at() a wrong index throws and fails the test instead of reading outside the vector.
  std::intptr_t item_data(int index) const override { return data.at(static_cast<std::size_t>(index)); }
  void set_item_data(int index, std::intptr_t value) override { data.at(static_cast<std::size_t>(index)) = value; }
};

class PrintPreviewListTest : public ::testing::Test {
 protected:
  // top (1 "Wide" (1.1 "Tall"), 2 "Both")
  void SetUp() override {
    // Inner segments are made first because each one is handed to its parent. Links and numbers
    // follow once the tree is complete; the numbers 1, 1.1 and 2 appear in the expected rows.
    tall = test::segment("Tall", test::statement("t;"));
    wide = test::segment("Wide", tall);
    both = test::segment("Both", test::statement("b;"));
    wide->next = both;
    // The title "main" does not appear in the list: the expected rows call this segment "Top".
    top = test::segment("main", wide);
    set_back_links(top, nullptr);
    renumber_segments(top, 0);
    owner = std::make_unique<test::TreeOwner>(top);
    target.rows = &rows;
  }
  // The registered target is a member of this fixture, so it is taken back before the fixture goes
  // and leaves a dangling pointer.
  void TearDown() override { set_preview_list_target(nullptr); }

  // One count as the dialog runs it: row count from 0, rows after the last written deleted.
  void count(int filter, std::initializer_list<std::tuple<Construct*, int, int>> segments) {
    target.filter = filter;
    // Only the write position goes back to 0. The rows of the previous count stay, so each new
    // entry can be compared with the one already there.
    target.row_count = 0;
    target.changed = false;
    set_preview_list_target(&target);
    for (const auto& s : segments) add_preview_list_entry(std::get<0>(s), std::get<1>(s), std::get<2>(s));
    set_preview_list_target(nullptr);
    // Rows left over from a longer earlier count are removed here, since only at the end is it
    // known which row was the last.
    end_preview_count(&target);
  }

  Construct *top = nullptr, *wide = nullptr, *tall = nullptr, *both = nullptr;
  std::unique_ptr<test::TreeOwner> owner;
  Rows rows;
  PreviewListTarget target;
};

TEST_F(PrintPreviewListTest, TooHighListsOnlySegmentsOfSeveralPagesDown) {
  count(1, {{top, 1, 1}, {wide, 3, 1}, {tall, 1, 2}, {both, -1, -1}});
  EXPECT_EQ(rows.rows, (std::vector<std::string>{"1 x 2  1.1 Tall", "? x ?  2 Both"}));
  // The item data is the length of the row's prefix: both "1 x 2  " and "? x ?  " have 7
  // characters.
  EXPECT_EQ(rows.data, (std::vector<std::intptr_t>{7, 7}));
  EXPECT_TRUE(target.changed);
}

TEST_F(PrintPreviewListTest, ARecountKeepsTheRowsThatStayAndReplacesFromTheFirstChange) {
  count(2, {{top, 2, 1}, {wide, 3, 1}, {tall, 1, 2}});
  ASSERT_EQ(rows.rows, (std::vector<std::string>{"2 x 1  Top", "3 x 1  1 Wide", "1 x 2  1.1 Tall"}));
  rows.deletes = 0;
  // The same count again must leave the list untouched: no deletion and no change reported, so it
  // need not be redrawn.
  count(2, {{top, 2, 1}, {wide, 3, 1}, {tall, 1, 2}});
  EXPECT_FALSE(target.changed);
  EXPECT_EQ(rows.deletes, 0);
  // The second row differs, so the rows from there on are written anew. Its prefix "12 x 1  " is
  // one character longer, which makes its data 8.
  count(2, {{top, 2, 1}, {wide, 12, 1}, {tall, 1, 2}});
  EXPECT_TRUE(target.changed);
  EXPECT_EQ(rows.rows, (std::vector<std::string>{"2 x 1  Top", "12 x 1  1 Wide", "1 x 2  1.1 Tall"}));
  EXPECT_EQ(rows.data, (std::vector<std::intptr_t>{7, 8, 7}));
  // The last segment drops out, the rows before it stay: only the tail goes, and the
  // list counts as changed so that it is redrawn.
  rows.deletes = 0;
  count(2, {{top, 2, 1}, {wide, 12, 1}});
  EXPECT_TRUE(target.changed);
  EXPECT_EQ(rows.deletes, 1);
  EXPECT_EQ(rows.rows, (std::vector<std::string>{"2 x 1  Top", "12 x 1  1 Wide"}));
  EXPECT_EQ(rows.data, (std::vector<std::intptr_t>{7, 8}));
  // Fewer listed segments: the rows after the last are deleted.
  count(0, {{top, 1, 1}, {wide, 3, 1}, {tall, 1, 2}});
  // Filter 0 wants more than one page across, so the segments 1 x 1 and 1 x 2 drop out and only
  // the one of 3 x 1 remains.
  EXPECT_EQ(rows.rows, (std::vector<std::string>{"3 x 1  1 Wide"}));
  // A count that lists nothing empties the list.
  count(0, {{top, 1, 1}});
  EXPECT_TRUE(target.changed);
  EXPECT_TRUE(rows.rows.empty());
}

TEST_F(PrintPreviewListTest, NothingIsListedWithoutTheDialog) {
  set_preview_list_target(nullptr);
  // Without a registered target the entry is dropped, although this segment would pass a filter
  // for wide ones.
  add_preview_list_entry(wide, 3, 1);
  EXPECT_TRUE(rows.rows.empty());
  // No filter selected: nothing but uncountable segments.
  count(-1, {{wide, 3, 3}});
  EXPECT_TRUE(rows.rows.empty());
}

// The title alone is longer than a row, so the cut falls inside it and the prefix and the segment
// number stay whole.
TEST_F(PrintPreviewListTest, ALongTitleIsCutToTheRowLength) {
  const std::string title(400, 'w');
  Construct* long_one = test::segment(title.c_str(), test::statement("l;"));
  both->next = long_one;
  // The tree has grown, so links and numbers are made again; the new segment comes after number 2
  // and becomes 3.
  set_back_links(top, nullptr);
  renumber_segments(top, 0);
  count(0, {{long_one, 20, 1}});
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(rows.rows[0].size(), kStructureRowLength);
  // Eight characters of prefix, "3 " for the number and the first letter of the title make 11.
  EXPECT_EQ(rows.rows[0].substr(0, 11), "20 x 1  3 w");
  // Cutting the row does not affect the stored prefix length, so the text after it still starts at
  // offset 8.
  EXPECT_STREQ(row_text_after_prefix(rows.rows[0].c_str(), rows.data[0]), rows.rows[0].c_str() + 8);
}

}  // namespace
}  // namespace zent
