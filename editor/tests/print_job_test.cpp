// Printing diagrams without a printer: the page grid, centring, save space, fitting, the walks
// over segments, the page counts and a failure or cancel at each stage of a job.
#include "editor/print_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/settings/settings.h"
#include "editor/print_calls.h"
#include "editor/tests/recording_print_calls.h"
#include "editor/tests/view_support.h"
#include "editor/view.h"
#include "render/output_device.h"
#include "render/tests/canvas_support.h"
#include "render/tests/layout_support.h"

namespace zent {
namespace {

using testing_support::RecordingPrintCalls;

// --- Pure arithmetic --------------------------------------------------------------------

struct GridCase {
  const char* name;
  GridWalk walk;
  int columns;
  int pages;
  std::vector<std::pair<std::int32_t, std::int32_t>> first_origins;  // in visiting order
};

bool collect(const GridPage& page, void* context) {
  static_cast<std::vector<GridPage>*>(context)->push_back(page);
  return true;
}

TEST(PageGrid, ColumnsLeftToRightPagesTopToBottomAndEveryWalkEnds) {
  // A page of 1000 x 1500 with a font 7 wide and 16 high: steps 994 and 1485, so
  // neighbouring pages overlap by the font's widest character less one and by a line less one.
  const std::vector<GridCase> cases = {
      {"2.5 x 1.2 pages", {2500, 1800, {0, 0}, 994, 1485, 7, 16, 0, 0}, 3, 6,
       {{0, 0}, {0, 1485}, {994, 0}, {994, 1485}, {1988, 0}, {1988, 1485}}},
      {"smaller than the page, centred", {400, 300, {-300, -600}, 994, 1485, 7, 16, 0, 0}, 1, 1,
       {{-300, -600}}},
      {"margins leave no room for a second column", {1000, 100, {0, 0}, 994, 1485, 7, 16, 0, 0},
       1, 1, {{0, 0}}},
      {"a step below 1 gives no pages", {5000, 5000, {0, 0}, 0, 1485, 7, 16, 0, 0}, 0, 0, {}},
      {"steps of 1 down a diagram beyond the origin's limit: the walk ends at the limit",
       {100, 40000, {0, 0}, 994, 1, 7, 16, 0, 0}, 1, 32767, {{0, 0}, {0, 1}}},
      {"an origin that cannot advance ends the column", {65000, 10, {32000, 0}, 994, 1485, 7, 1,
        0, 0}, 1, 1, {{32000, 0}}},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GridPage> pages;
    const PageGrid grid = walk_page_grid(c.walk, collect, &pages);
    EXPECT_EQ(grid.columns, c.columns);
    EXPECT_EQ(grid.pages, c.pages);
    ASSERT_EQ(pages.size(), static_cast<std::size_t>(c.pages));
    for (std::size_t i = 0; i < c.first_origins.size(); ++i) {
      EXPECT_EQ(pages[i].origin_x, c.first_origins[i].first) << i;
      EXPECT_EQ(pages[i].origin_y, c.first_origins[i].second) << i;
    }
  }
}

TEST(PageGrid, CentringOnlyWhatIsSmallerThanThePage) {
  struct Case {
    Extent e;
    bool down;
    PageOrigin want;
  };
  const Case cases[] = {
      {{400, 300}, true, {-300, -600}},
      {{400, 300}, false, {-300, 0}},   // save space while printing centres only across
      {{2500, 300}, true, {0, -600}},
      {{1000, 1500}, true, {0, 0}},
  };
  for (const Case& c : cases) {
    PageOrigin o = centred_page_origin(c.e, 1000, 1500, c.down);
    EXPECT_EQ(o.x, c.want.x);
    EXPECT_EQ(o.y, c.want.y);
  }
}

TEST(SaveSpace, WhereTheNextSegmentGoes) {
  struct Case {
    const char* name;
    bool open;
    std::int32_t used, w, h;
    SaveSpacePlace place;
    bool keep_open, same_number;
  };
  // Page 1000 wide, usable height 1000, header 60.
  const Case cases[] = {
      {"first small segment starts an open page", false, 0, 500, 300, SAVE_SPACE_BELOW, true, false},
      {"second goes below with the same number", true, 360, 500, 300, SAVE_SPACE_BELOW, true, true},
      {"no room for its header: last on the page", true, 700, 500, 250, SAVE_SPACE_LAST_ON_PAGE,
       false, true},
      {"no room at all: a new page that stays open", true, 700, 500, 350, SAVE_SPACE_NEW_PAGE,
       true, false},
      {"too wide: a new page, closed after it", true, 100, 1200, 100, SAVE_SPACE_NEW_PAGE, false,
       false},
      {"higher than a page", false, 0, 500, 5000, SAVE_SPACE_NEW_PAGE, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SaveSpaceDecision d = decide_save_space(c.open, c.used, c.w, c.h, 1000, 1000, 60);
    EXPECT_EQ(d.place, c.place);
    EXPECT_EQ(d.keep_open, c.keep_open);
    EXPECT_EQ(d.same_number, c.same_number);
  }
}

TEST(FitFont, NextHeightShrinksByAtLeastAPointOrPixelAndStopsAtTheMinimum) {
  struct Case {
    const char* name;
    std::int32_t h, w_diagram, h_diagram;
    int type;
    std::int32_t want;
  };
  // Page 1000 x 1000; one point is 4 pixels; the minimum 25 pixels.
  const Case cases[] = {
      {"half the width: about half the height", -100, 2000, 500, 0, -51},
      {"ratio from the height", 100, 500, 4000, 0, 26},
      {"just too large: one pixel smaller", 100, 1001, 100, 0, 99},
      {"raster font: a whole point smaller", 100, 1001, 100, 1, 96},
      {"not below the minimum", -100, 100000, 100, 0, -25},
      {"already at the minimum stays", 25, 100000, 100, 0, 25},
      {"no extent: one pixel smaller", 40, 0, 0, 0, 39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(next_fit_font_height(c.h, c.w_diagram, c.h_diagram, 1000, 1000, c.type, 4, 25),
              c.want);
  }
}

TEST(PrintTexts, FileNamesTokensAndHeaderLines) {
  EXPECT_STREQ(path_file_name("C:\\WORK\\PROJ\\MAIN.JAV"), "MAIN.JAV");
  EXPECT_STREQ(path_file_name("A:MAIN.JAV"), "MAIN.JAV");
  EXPECT_STREQ(path_file_name("MAIN.JAV"), "MAIN.JAV");
  EXPECT_STREQ(path_file_name("C:\\DIR\\"), "");
  EXPECT_STREQ(path_file_name(nullptr), "");

  char text[16] = "%N% is sent";
  EXPECT_TRUE(replace_token_bounded(text, sizeof text, "%N%", "A-VERY-LONG-FILE-NAME.JAV"));
  EXPECT_EQ(std::strlen(text), 15u);  // cut to the buffer, never past it
  EXPECT_STREQ(text, "A-VERY-LONG-FIL");
  char other[32] = "to %P%.";
  EXPECT_TRUE(replace_token_bounded(other, sizeof other, "%P%", "ZentPS on CUPS"));
  EXPECT_STREQ(other, "to ZentPS on CUPS.");
  EXPECT_FALSE(replace_token_bounded(other, sizeof other, "%N%", "x"));

  EXPECT_EQ(choose_header_line(1000, 300, 300, 300), HEADER_TITLE_DATE_PAGE);
  EXPECT_EQ(choose_header_line(800, 300, 300, 300), HEADER_TITLE_PAGE);
  EXPECT_EQ(choose_header_line(500, 300, 300, 300), HEADER_PAGE_ONLY);
  EXPECT_STREQ(header_line_tail("C:\\WORK\\MAIN.JAV Top "), "MAIN.JAV Top ");
  EXPECT_STREQ(header_line_tail("(Untitled) Top "), "(Untitled) Top ");
}

TEST(BatchPrint, CommandLineModesChooseTheArea) {
  struct Case {
    bool batch;
    int mode;
    bool start_line;
    int area_before, area_after, lower_after, list_type;
  };
  const Case cases[] = {
      {false, 7, true, 3, 3, 0, -1},  // not a batch print: nothing changes
      {true, 7, true, 3, 1, 1, -1},
      {true, 8, true, 4, 1, 1, -1},
      {true, 7, false, 3, 4, 0, -1},  // the selection of a batch print is the whole diagram
      {true, 8, false, 3, 3, 0, -1},
      {true, 6, false, 1, 6, 0, -1},
      {true, 2, false, 1, 6, 0, 2},
  };
  for (const Case& c : cases) {
    PrintSettings s;
    s.PrtArea = static_cast<std::int16_t>(c.area_before);
    s.PrtLowerSegments = 0;
    BatchPrintRequest r{c.batch, c.mode, c.start_line};
    EXPECT_EQ(apply_command_line_print_options(r, &s), c.list_type) << c.mode;
    EXPECT_EQ(s.PrtArea, c.area_after) << c.mode;
    EXPECT_EQ(s.PrtLowerSegments, c.lower_after) << c.mode;
  }
}

// --- A printer stand-in -------------------------------------------------------------------

// A page device whose segments have the sizes the test gives them (scaled with a fitted
// font) and which records every page it draws.
class FakePageDevice : public PrintPageDevice {
 public:
  FakePageDevice() : measurer_(test::font_metrics(16, 3, 7)) {
    measurer_.caps[DEVCAP_HORZRES] = 1000;
    measurer_.caps[DEVCAP_VERTRES] = 1500;
    measurer_.caps[DEVCAP_VERTSIZE] = 0;
  }
  std::map<const Construct*, Extent> sizes;
  std::int32_t printer_height = -40;
  std::int32_t fitted_height = 0;  // 0: the printer font is in use
  std::int32_t smallest_font = 0;  // select_fitted_font fails below this |height|
  std::vector<std::string> pages;  // "n origin_x,origin_y used"
  std::vector<std::string> preview;

  Measurer* measurer() override { return &measurer_; }
  Extent layout(Construct* segment, Construct* list) override {
    const Construct* key = list != segment && sizes.count(list) ? list : segment;
    Extent e = sizes.count(key) ? sizes[key] : Extent{100, 100};
    if (fitted_height) {
      e.w = static_cast<std::uint16_t>(e.w * std::abs(fitted_height) / std::abs(printer_height));
      e.h = static_cast<std::uint16_t>(e.h * std::abs(fitted_height) / std::abs(printer_height));
    }
    return e;
  }
  std::int32_t printer_font_height() override { return printer_height; }
  int printer_font_type() override { return 0; }
  std::int32_t points_to_pixels(std::int32_t points) override { return points * 4; }
  bool select_fitted_font(std::int32_t height) override {
    if (std::abs(height) < smallest_font) return false;
    fitted_height = height;
    return true;
  }
  void drop_fitted_font() override { fitted_height = 0; }
  void draw_page(Construct*, Construct*, std::uint32_t page) override {
    pages.push_back(std::to_string(page) + " " + std::to_string(print_job.origin_x) + "," +
                    std::to_string(print_job.origin_y) + " " + std::to_string(print_job.used_height));
  }
  void add_preview_entry(Construct* segment, int across, int down) override {
    preview.push_back(std::string(segment == nullptr ? "-" : "s") + " " + std::to_string(across) +
                      "x" + std::to_string(down));
  }
  int check_extent(Construct*, Extent) override { return 1; }

 private:
  test::FixedPitchMeasurer measurer_;
};

FakePageDevice* g_device = nullptr;
RecordingPrintCalls* g_calls = nullptr;

PrintPageDevice* open_fake_device(PrintCalls*) { return g_device; }
PrintPageDevice* fake_device_for_dc(void*) { return g_device; }
void close_fake_device(PrintPageDevice*) {}
PrintCalls* open_fake_calls() { return g_calls; }
void close_fake_calls(PrintCalls*) {}
void cancel_job() { print_aborted = true; }

// A document: the top segment holding a statement and two segments, the first of which holds
// a third; the top is shown in a diagram window; the stand-ins are installed; the print
// settings, job and platform are put back at the end.
class PrintJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_settings_ = print_settings;
    saved_platform_ = print_job_platform();
    print_settings = PrintSettings();
    print_settings.PrtPageHeader = 0;
    print_settings.PrtSaveSpace = 0;
    print_job = PrintJob();
    print_aborted = false;

    deep_ = test::segment(test::stmt("deep"), test::stmt("d1"));
    first_ = test::segment(test::stmt("first"), deep_);
    second_ = test::segment(test::stmt("second"), test::stmt("s1"));
    Construct* body = test::stmt("top statement");
    body->next = first_;
    first_->next = second_;
    top_ = test::segment(test::stmt("top"), body);
    statement_ = body;
    set_diagram_root(top_);
    view_ = state_.add_view(1, top_);

    device_.sizes[top_] = Extent{2500, 1800};  // 3 x 2 pages
    device_.sizes[first_] = Extent{400, 300};
    device_.sizes[second_] = Extent{400, 300};
    device_.sizes[deep_] = Extent{400, 300};
    g_device = &device_;
    g_calls = &calls_;
    PrintJobPlatform platform;
    platform.open_calls = open_fake_calls;
    platform.close_calls = close_fake_calls;
    platform.open_device = open_fake_device;
    platform.device_for_dc = fake_device_for_dc;
    platform.close_device = close_fake_device;
    set_print_job_platform(platform);
    calls_.on_cancel = cancel_job;
  }
  void TearDown() override {
    set_diagram_root(nullptr);
    free_construct_list(nullptr, top_);
    g_device = nullptr;
    g_calls = nullptr;
    set_print_job_platform(saved_platform_);
    print_settings = saved_settings_;
    print_job = PrintJob();
    print_aborted = false;
    set_print_job_dc(nullptr);
  }

  // Every stage that was reached was undone: the document is neither open nor half done,
  // the dialog gone, the frame enabled, the context released, no job marked running.
  void expect_all_undone() {
    EXPECT_FALSE(calls_.doc_open);
    EXPECT_FALSE(calls_.page_open) << "a page was left started";
    EXPECT_FALSE(calls_.dialog_open);
    EXPECT_TRUE(calls_.frame_enabled);
    EXPECT_FALSE(calls_.dc_open);
    EXPECT_FALSE(print_job_running());
    EXPECT_EQ(print_job_dc(), nullptr);
  }

  test::ViewState state_;
  FakePageDevice device_;
  RecordingPrintCalls calls_;
  Construct* top_ = nullptr;
  Construct* first_ = nullptr;
  Construct* second_ = nullptr;
  Construct* deep_ = nullptr;
  Construct* statement_ = nullptr;
  ViewWindow* view_ = nullptr;

 private:
  PrintSettings saved_settings_;
  PrintJobPlatform saved_platform_;
};

TEST_F(PrintJobTest, AWideSegmentPrintsItsGridInColumnOrderAndEndsTheDocument) {
  print_settings.PrtArea = 1;
  print_settings.PrtLowerSegments = 0;
  ASSERT_TRUE(state_.ok());
  EXPECT_EQ(run_diagram_print_job(&calls_, "C:\\WORK\\MAIN.JAV", 0), 1);
  const std::vector<std::string> want = {"1 0,0 0",       "2 0,1485 0",   "3 994,0 0",
                                         "4 994,1485 0", "5 1988,0 0",   "6 1988,1485 0"};
  EXPECT_EQ(device_.pages, want);
  EXPECT_EQ(calls_.count("start_page"), 6);
  EXPECT_EQ(calls_.count("end_page"), 6);
  EXPECT_TRUE(calls_.has("start_doc C:\\WORK\\MAIN.JAV"));
  // The order of the stages and of their undoing.
  std::vector<std::string> stages;
  for (const std::string& c : calls_.calls)
    if (c != "start_page" && c != "end_page") stages.push_back(c);
  const std::vector<std::string> want_stages = {
      "create_dc D", "enable_frame 0", "set_abort_proc", "start_doc C:\\WORK\\MAIN.JAV",
      "create_progress_dialog 1", "end_doc", "enable_frame 1", "destroy_progress_dialog",
      "release_dc"};
  EXPECT_EQ(stages, want_stages);
  expect_all_undone();
}

TEST_F(PrintJobTest, TheWholeDiagramPrintsEverySegmentAndTheMaximumDepthLimitsIt) {
  struct Case {
    std::int16_t depth;
    int pages;
  };
  // top: 6 pages, first, deep and second one each. Depth 1 leaves out the segment in first.
  const Case cases[] = {{-1, 9}, {0, 9}, {1, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    print_settings.PrtArea = 4;
    print_settings.PrtMaxDepth = c.depth;
    device_.pages.clear();
    calls_ = RecordingPrintCalls();
    calls_.on_cancel = cancel_job;
    EXPECT_EQ(run_diagram_print_job(&calls_, "doc", 0), 1);
    EXPECT_EQ(static_cast<int>(device_.pages.size()), c.pages);
    EXPECT_EQ(calls_.count("end_page"), c.pages);
    expect_all_undone();
  }
}

TEST_F(PrintJobTest, SaveSpacePutsSmallSegmentsOnOnePageWithOneNumber) {
  print_settings.PrtArea = 1;
  print_settings.PrtSaveSpace = 1;
  print_settings.PrtPageHeader = 1;
  print_settings.PrtStartPageNum = 7;
  view_->shown_segment = first_;
  EXPECT_EQ(run_diagram_print_job(&calls_, "doc", 0), 1);
  // Header 48: first at the top of page 7, deep below it at 300 + 48, on the same page,
  // centred across only.
  const std::vector<std::string> want = {"7 -300,0 0", "7 -300,0 348"};
  EXPECT_EQ(device_.pages, want);
  EXPECT_EQ(calls_.count("start_page"), 1);
  EXPECT_EQ(calls_.count("end_page"), 1);
  expect_all_undone();
}

TEST_F(PrintJobTest, SaveSpaceAfterAWideSegmentStartsAPageThatTheNextSegmentsShare) {
  // top (small) shares nothing with first (three pages wide); deep below first and second
  // after it share the page after first's.
  print_settings.PrtArea = 4;
  print_settings.PrtSaveSpace = 1;
  print_settings.PrtPageHeader = 1;
  device_.sizes[top_] = Extent{400, 300};
  device_.sizes[first_] = Extent{2500, 300};
  EXPECT_EQ(run_diagram_print_job(&calls_, "doc", 0), 1);
  const std::vector<std::string> want = {"1 -300,0 0",  "2 0,0 0",     "3 994,0 0",
                                         "4 1988,0 0", "5 -300,0 0", "5 -300,0 348"};
  EXPECT_EQ(device_.pages, want);
  EXPECT_EQ(calls_.count("start_page"), 5);
  EXPECT_EQ(calls_.count("end_page"), 5);
}

TEST_F(PrintJobTest, FitIntoPageShrinksTheFontUntilTheSegmentFitsOrCannotShrink) {
  print_settings.PrtArea = 1;
  print_settings.PrtLowerSegments = 0;
  print_settings.PrtFitIntoPage = 1;
  print_settings.PrtMinFontSize = 20;  // 2 points: 8 pixels
  EXPECT_EQ(run_diagram_print_job(&calls_, "doc", 0), 1);
  ASSERT_EQ(device_.pages.size(), 1u) << "fitted into one page";
  EXPECT_EQ(device_.fitted_height, 0) << "the printer font is back after the segment";
  EXPECT_EQ(output_device, DEVICE_SCREEN);

  // A font that cannot be made smaller than 30 pixels: the grid prints several pages.
  device_.pages.clear();
  device_.smallest_font = 30;
  device_.sizes[top_] = Extent{4000, 1800};
  calls_ = RecordingPrintCalls();
  EXPECT_EQ(run_diagram_print_job(&calls_, "doc", 0), 1);
  EXPECT_GT(device_.pages.size(), 1u);
  EXPECT_EQ(device_.fitted_height, 0);
}

TEST_F(PrintJobTest, AFailureAtEachStageUndoesExactlyWhatWasReached) {
  struct Case {
    const char* fail;
    int at;
    bool started;      // the document had been started
    bool abandoned;    // AbortDoc (a started document a failure left open)
  };
  print_settings.PrtArea = 1;
  print_settings.PrtLowerSegments = 0;
  const Case cases[] = {
      {"create_dc", 1, false, false},
      {"set_abort_proc", 1, false, false},
      {"start_doc", 1, false, false},
      // Without its dialog the job could not be cancelled: the document is taken back.
      {"create_progress_dialog", 1, true, true},
      {"start_page", 1, true, true},
      {"end_page", 1, true, true},
      {"start_page", 3, true, true},
      {"end_page", 4, true, true},
      {"end_doc", 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fail) + " #" + std::to_string(c.at));
    calls_ = RecordingPrintCalls();
    calls_.fail_name = c.fail;
    calls_.fail_at = c.at;
    device_.pages.clear();
    const int ended = run_diagram_print_job(&calls_, "doc", 0);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(calls_.has("abort_doc"), c.abandoned);
    // A failed EndDoc is the document's end too; otherwise only an untouched job ends it.
    EXPECT_EQ(calls_.has("end_doc"), std::string(c.fail) == "end_doc");
    EXPECT_EQ(calls_.has("start_doc doc"), c.started || std::string(c.fail) == "start_doc");
    if (std::string(c.fail) == "create_dc") {
      EXPECT_EQ(calls_.calls, std::vector<std::string>{"create_dc D"});
    } else {
      EXPECT_EQ(calls_.calls.back(), "release_dc");
      EXPECT_EQ(calls_.count("release_dc"), 1);
      EXPECT_EQ(calls_.count("enable_frame 1"), 1);
    }
    // The grid stops at the failure: no page is drawn after it.
    if (std::string(c.fail) == "end_page") EXPECT_EQ(static_cast<int>(device_.pages.size()), c.at);
    expect_all_undone();
  }
}

TEST_F(PrintJobTest, CancelBeforeTheFirstPageEndsAbandonsLaterEndsWithThePagesSoFar) {
  print_settings.PrtArea = 1;
  print_settings.PrtLowerSegments = 0;
  struct Case {
    int cancel_at;  // the abort procedure's call that reports the cancel
    bool abandoned;
    int pages_ended;
    int pages_drawn;
  };
  // One call before the grid, then one after each page's content. A cancel after the third
  // page's content: no call drops that page alone, so it is ended, complete, as the last.
  const Case cases[] = {{1, true, 0, 0}, {2, true, 0, 1}, {4, false, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cancel_at);
    calls_ = RecordingPrintCalls();
    device_.pages.clear();
    calls_.cancel_at = c.cancel_at;
    calls_.on_cancel = cancel_job;
    print_aborted = false;
    EXPECT_EQ(run_diagram_print_job(&calls_, "doc", 0), c.abandoned ? 0 : 1);
    EXPECT_EQ(calls_.has("abort_doc"), c.abandoned);
    EXPECT_EQ(calls_.has("end_doc"), !c.abandoned);
    EXPECT_EQ(calls_.pages_ended, c.pages_ended);
    EXPECT_EQ(static_cast<int>(device_.pages.size()), c.pages_drawn) << "no page is drawn after the cancel";
    if (!c.abandoned) {
      // The last page is ended before the document, never by the document's end.
      const auto last_page = std::find(calls_.calls.rbegin(), calls_.calls.rend(), "end_page");
      const auto end = std::find(calls_.calls.rbegin(), calls_.calls.rend(), "end_doc");
      EXPECT_GT(last_page, end);
    }
    EXPECT_TRUE(calls_.reported.empty()) << "a cancel is not an error";
    expect_all_undone();
  }
}

TEST_F(PrintJobTest, ThePrintDelayHoldsTheDocumentOpenWaitingForMessages) {
  print_settings.PrtArea = 1;
  print_settings.PrtLowerSegments = 0;
  calls_.record_polls = true;
  EXPECT_EQ(run_diagram_print_job(&calls_, "doc", 3000), 1);
  // The waits add up to the delay from the job's start; the document ends after them.
  const auto wait = std::find(calls_.calls.begin(), calls_.calls.end(), "wait_messages");
  const auto end = std::find(calls_.calls.begin(), calls_.calls.end(), "end_doc");
  ASSERT_NE(wait, calls_.calls.end());
  EXPECT_LT(wait, end);
  EXPECT_GE(calls_.now, 1000u + 3000u);
  EXPECT_LT(calls_.count("wait_messages"), 5) << "waits for the time left, no busy loop";

  // A cancel during the wait after the pages were ended still ends the document.
  calls_ = RecordingPrintCalls();
  calls_.cancel_at = 8;  // after the grid's seven calls: a message arrived after 500 ms
  calls_.wait_step = 500;
  calls_.on_cancel = cancel_job;
  print_aborted = false;
  EXPECT_EQ(run_diagram_print_job(&calls_, "doc", 60000), 1);
  EXPECT_EQ(calls_.now, 1000u + 500u);
  expect_all_undone();
}

TEST_F(PrintJobTest, ASelectionPrintsOnlyItsConstructsAndItsCutIsAlwaysUndone) {
  print_settings.PrtArea = 3;
  print_settings.PrtLowerSegments = 1;
  view_->selection_first = first_;
  view_->selection_last = first_;
  device_.sizes[first_] = Extent{400, 300};
  struct Case {
    const char* fail;
    int pages;
  };
  // The selection's list (first) and the segments inside it (first, deep); not second,
  // which follows the selection.
  const Case cases[] = {{"", 3}, {"start_page", 0}, {"end_page", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail);
    calls_ = RecordingPrintCalls();
    calls_.fail_name = c.fail;
    calls_.fail_at = *c.fail ? 1 : 0;
    device_.pages.clear();
    run_diagram_print_job(&calls_, "doc", 0);
    EXPECT_EQ(static_cast<int>(device_.pages.size()), c.pages);
    EXPECT_EQ(first_->next, second_) << "the list goes on after the selection again";
    EXPECT_FALSE(list_cut_active());
    EXPECT_FALSE(printing_selection());
    expect_all_undone();
  }
}

// The page device's own layout: the printer layout of the whole segment, or of a selection
// whose list is cut after its last construct.
class LaidOutPageDevice : public FakePageDevice {
 public:
  Extent layout(Construct* segment, Construct* list) override {
    return PrintPageDevice::layout(segment, list);
  }
};

TEST_F(PrintJobTest, ThePrinterLayoutGivesTheSegmentsOrTheSelectionsExtent) {
  test::StringLists lists;
  LaidOutPageDevice device;
  OutputScope scope(DEVICE_PRINTER, OUTPUT_COUNT_PAGES_DIALOG);
  const Extent whole = device.layout(top_, top_);
  EXPECT_GT(whole.w, 0);
  EXPECT_GT(whole.h, 0);
  EXPECT_EQ(whole.w, segment_info(top_)->geometry[DEVICE_PRINTER].total.w);

  // The selection "first": laid out with the whole list, measured as its own height.
  cut_list_after(first_, true);
  const Extent selected = device.layout(top_, first_);
  EXPECT_TRUE(list_cut_active()) << "the cut is in force again after the layout";
  cut_list_after(first_, false);
  EXPECT_EQ(first_->next, second_);
  const Extent margins = segment_info(top_)->geometry[DEVICE_PRINTER].margins;
  EXPECT_EQ(selected.h, first_->layout[DEVICE_PRINTER].extent.h + 2 * margins.h);
  EXPECT_EQ(selected.w, first_->layout[DEVICE_PRINTER].extent.w + 2 * margins.w);
  EXPECT_LT(selected.h, whole.h);
}

TEST_F(PrintJobTest, StatusCountsTheShownSegmentAndLeavesARunningJobAlone) {
  int across = 5, down = 5;
  count_pages_for_status(&across, &down);
  EXPECT_EQ(across, 3);
  EXPECT_EQ(down, 2);
  EXPECT_TRUE(calls_.has("create_dc I"));
  EXPECT_FALSE(calls_.dc_open);
  EXPECT_EQ(print_job_dc(), nullptr);

  // A segment smaller than the page: one page.
  view_->shown_segment = second_;
  count_pages_for_status(&across, &down);
  EXPECT_EQ(across, 1);
  EXPECT_EQ(down, 1);

  // While a job runs the count touches neither the printer nor the job's record.
  {
    PrintJobRunning running;
    print_job.page.page_width = 12345;
    calls_ = RecordingPrintCalls();
    count_pages_for_status(&across, &down);
    EXPECT_EQ(across, 1);
    EXPECT_EQ(down, 1);
    EXPECT_TRUE(calls_.calls.empty());
    EXPECT_EQ(print_job.page.page_width, 12345);
  }

  // No printer: not countable. No window: nothing.
  g_calls = nullptr;
  count_pages_for_status(&across, &down);
  EXPECT_EQ(across, -1);
  EXPECT_EQ(down, -1);
  g_calls = &calls_;
  ViewWindow* saved = current_view;
  current_view = nullptr;
  count_pages_for_status(&across, &down);
  EXPECT_EQ(across, 0);
  EXPECT_EQ(down, 0);
  current_view = saved;
}

TEST_F(PrintJobTest, APageWithoutRoomCountsNothingAndPrintsNothing) {
  // A page no higher than its bottom strip and header.
  print_settings.PrtPageHeader = 1;
  FakePageDevice& d = device_;
  static_cast<test::FixedPitchMeasurer*>(d.measurer())->caps[DEVCAP_VERTRES] = 40;
  int across = 0, down = 0;
  count_pages_for_status(&across, &down);
  EXPECT_EQ(across, -1);
  EXPECT_EQ(down, -1);
  print_settings.PrtArea = 1;
  EXPECT_EQ(run_diagram_print_job(&calls_, "doc", 0), 1);
  EXPECT_TRUE(device_.pages.empty());
  EXPECT_EQ(calls_.count("end_page"), 0);
}

TEST_F(PrintJobTest, AFontWiderOrHigherThanThePageGivesNoGridInsteadOfAPagePerPixel) {
  struct Case {
    const char* name;
    int max_char_width, height;
  };
  // The page is 1000 x 1500; the shown segment 2500 x 1800.
  const Case cases[] = {
      {"wider than the page", 1001, 16},
      {"higher than the page", 7, 1501},
      {"both", 2000, 2000},
  };
  auto* measurer = static_cast<test::FixedPitchMeasurer*>(device_.measurer());
  const TextMetrics font = measurer->metrics;
  print_settings.PrtArea = 1;
  print_settings.PrtLowerSegments = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    measurer->metrics = font;
    measurer->metrics.tmMaxCharWidth = c.max_char_width;
    measurer->metrics.tmHeight = c.height;
    int across = 0, down = 0;
    count_pages_for_status(&across, &down);
    EXPECT_EQ(across, -1) << "not countable";
    EXPECT_EQ(down, -1);

    device_.preview.clear();
    {
      OutputScope scope(DEVICE_PRINTER, OUTPUT_COUNT_PAGES_DIALOG);
      EXPECT_EQ(print_selected_area(static_cast<void*>(&device_)), 0);
    }
    EXPECT_EQ(device_.preview, std::vector<std::string>{"s -1x-1"});

    calls_ = RecordingPrintCalls();
    device_.pages.clear();
    EXPECT_EQ(run_diagram_print_job(&calls_, "doc", 0), 1);
    EXPECT_TRUE(device_.pages.empty());
    EXPECT_EQ(calls_.count("start_page"), 0);
    expect_all_undone();
  }
  measurer->metrics = font;
}

TEST_F(PrintJobTest, ThePrintDialogCountEntersEverySegmentWithItsPages) {
  print_settings.PrtArea = 4;
  device_.sizes[second_] = Extent{2600, 300};
  OutputScope scope(DEVICE_PRINTER, OUTPUT_COUNT_PAGES_DIALOG);
  const int pages = print_selected_area(static_cast<void*>(&device_));
  EXPECT_EQ(pages, 6 + 1 + 1 + 3);
  const std::vector<std::string> want = {"s 3x2", "s 1x1", "s 1x1", "s 3x1"};
  EXPECT_EQ(device_.preview, want);
  EXPECT_TRUE(calls_.calls.empty()) << "counting makes no spooler call";
}

}  // namespace
}  // namespace zent
