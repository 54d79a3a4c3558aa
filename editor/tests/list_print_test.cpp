// List printer: the user's date and time format, template texts and placeholders, wrapping
// with a hanging indent, margins, lazily started pages and the undoing of a job by stages,
// over a recording printer.
#include "editor/list_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/document.h"
#include "core/formats/diagram_file.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/model/pool.h"
#include "core/platform/codepage.h"
#include "editor/print_job.h"
#include "editor/structure_list.h"
#include "editor/tests/list_print_support.h"

namespace zent {
namespace {

using test::FixedWidthSurface;

// --- Dates and times ---------------------------------------------------------------------

struct DateCase {
  const char* short_date;
  const char* separator;
  int flags;
  IntlDateFields when;
  const char* expected;
};

const IntlDateFields kMarch7 = {96, 2, 7, 14, 5, 9};

TEST(IntlDateTime, FormatsTheShortDatePatternAndTime) {
  const DateCase cases[] = {
      {"d.M.yy", "", kIntlDate, kMarch7, "07.03.1996"},
      {"M/d/yyyy", "", kIntlDate, kMarch7, "03/07/1996"},
      {"", "", kIntlTime, kMarch7, "14:05:09"},
      {"d.M.yy", ".", kIntlDate | kIntlTime, kMarch7, "07.03.1996 14.05.09"},
      // Longer runs are cut: a weekday's "dddd" becomes the day, five "y" four.
      {"dddd, MMMM yyyyy", "", kIntlDate, kMarch7, "07, 03 1996"},
      // One or three "y" are not a year the pattern can hold; other letters stay.
      {"y-M-d", "", kIntlDate, kMarch7, "y-03-07"},
      {"yyy/MM/dd", "", kIntlDate, kMarch7, "yyy/03/07"},
      // Years before 1910 and after 2099 keep their century.
      {"d.M.yyyy", "", kIntlDate, {5, 0, 1, 0, 0, 0}, "01.01.1905"},
      {"d.M.yyyy", "", kIntlDate, {105, 11, 31, 23, 59, 59}, "31.12.2005"},
      {"d.M.yyyy", "", kIntlDate, {201, 5, 2, 0, 0, 0}, "02.06.2101"},
      // The separator is at most three characters.
      {"", " h ", kIntlTime, kMarch7, "14 h 05 h 09"},
      {"", "::::", kIntlTime, kMarch7, "14:::05:::09"},
  };
  for (const DateCase& c : cases) {
    char out[64];
    std::memset(out, 'x', sizeof out);
    format_intl_fields(c.flags, sizeof out, out, c.when, c.short_date, c.separator);
    EXPECT_STREQ(out, c.expected) << c.short_date << " / " << c.separator;
  }
}

TEST(IntlDateTime, RoomIsCheckedByTheRealLength) {
  // The longest pattern, every field widened, and the longest separator need 36 bytes.
  const char* pattern = "d/M/yy ..........x";  // 18 characters
  ASSERT_EQ(std::strlen(pattern), kShortDatePatternLength);
  const std::string full = "07/03/1996 ..........x 14:::05:::09";
  ASSERT_EQ(full.size() + 1, 36u);
  char out[64];
  format_intl_fields(kIntlDate | kIntlTime, 36, out, kMarch7, pattern, ":::");
  EXPECT_EQ(std::string(out), full);

  // A smaller buffer gets what fits and stays terminated; nothing is written past it.
  char small[40];
  std::memset(small, '#', sizeof small);
  format_intl_fields(kIntlDate | kIntlTime, 31, small, kMarch7, pattern, ":::");
  EXPECT_EQ(std::string(small), full.substr(0, 30));
  for (std::size_t i = 31; i < sizeof small; ++i) EXPECT_EQ(small[i], '#') << i;

  // Below 30 bytes the text is empty.
  std::memset(small, '#', sizeof small);
  format_intl_fields(kIntlDate, 29, small, kMarch7, "d.M.yy", "");
  EXPECT_STREQ(small, "");
  EXPECT_EQ(small[1], '#');
}

// The user's settings in WIN.INI [intl], put back afterwards.
class IntlSettings : public ::testing::Test {
 protected:
  void SetUp() override {
#if !defined(_WIN32)
    folder_ = test::fresh_folder("zent intl");
    set_profile_directory(folder_.string());
#endif
    for (const char* key : {"sShortDate", "sTime"}) {
      char value[64] = "";
      const bool had = profile_get_string("intl", key, "\x01", value, sizeof value, nullptr) &&
                       std::strcmp(value, "\x01") != 0;
      saved_.push_back({key, had ? value : "", had});
    }
  }
  void TearDown() override {
    for (const Saved& s : saved_)
      profile_put_string("intl", s.key, s.had ? s.value.c_str() : nullptr, nullptr);
#if !defined(_WIN32)
    set_profile_directory(".");
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
#endif
  }
  struct Saved {
    const char* key;
    std::string value;
    bool had;
  };
  std::vector<Saved> saved_;
  std::filesystem::path folder_;
};

TEST_F(IntlSettings, DateAndTimeOfAStampFollowWinIni) {
  std::tm local = {};
  local.tm_year = 96;
  local.tm_mon = 2;
  local.tm_mday = 7;
  local.tm_hour = 14;
  local.tm_min = 5;
  local.tm_sec = 9;
  local.tm_isdst = -1;
  const std::uint32_t stamp = static_cast<std::uint32_t>(std::mktime(&local));

  ASSERT_TRUE(profile_put_string("intl", "sShortDate", "d.M.yy", nullptr));
  ASSERT_TRUE(profile_put_string("intl", "sTime", "", nullptr));
  char out[64];
  EXPECT_STREQ(format_intl_date_time(kIntlDate | kIntlTime, sizeof out, out, stamp),
               "07.03.1996 14:05:09");
  ASSERT_TRUE(profile_put_string("intl", "sShortDate", "M/d/yyyy", nullptr));
  ASSERT_TRUE(profile_put_string("intl", "sTime", ".", nullptr));
  EXPECT_STREQ(format_intl_date_time(kIntlDate, sizeof out, out, stamp), "03/07/1996");
  EXPECT_STREQ(format_intl_date_time(kIntlTime, sizeof out, out, stamp), "14.05.09");
  EXPECT_STREQ(format_intl_date_time(kIntlTime, 29, out, stamp), "");
}

// --- Template texts ----------------------------------------------------------------------

TEST(TemplateTexts, FindTextComparesExactlyTheTokenAnyCase) {
  struct Case {
    const char* text;
    const char* token;
    int at;  // -1: not found
  } cases[] = {
      {"left %->% right", "%->%", 5},
      {"%pd% %PD%", "%Pd%", 0},
      {"page %##", "%##%", -1},      // the text ends inside the token
      {"ab%-", "%->%", -1},
      {"%", "%->%", -1},
      {"x%PRINTDATE%", "%printdate%", 1},
      {"%PD", "%PD%", -1},
      {"abc", "", -1},
      {"", "%##%", -1},
  };
  for (const Case& c : cases) {
    const char* found = find_text_ci(c.text, c.token);
    if (c.at < 0)
      EXPECT_EQ(found, nullptr) << c.text;
    else
      EXPECT_EQ(found, c.text + c.at) << c.text;
  }
  EXPECT_EQ(find_text_ci(nullptr, "%"), nullptr);
  EXPECT_EQ(find_text_ci("%", nullptr), nullptr);
}

TEST(TemplateTexts, ReplacesEveryTokenAndDropsAValueWithoutRoom) {
  struct Case {
    const char* text;
    const char* token;
    const char* value;
    std::size_t size;
    const char* expected;
    int count;
  } cases[] = {
      {"a %FN% b %fn%", "%FN%", "X.ZDG", 256, "a X.ZDG b X.ZDG", 2},
      // A value holding its own token is not replaced again.
      {"%FN%", "%FN%", "<%FN%>", 256, "<%FN%>", 1},
      {"none", "%FN%", "X", 256, "none", 0},
      // "a 12345 b" needs 10 bytes: in 9 the value is left out.
      {"a %FN% b", "%FN%", "12345", 9, "a  b", 1},
      {"a %FN% b", "%FN%", "12345", 10, "a 12345 b", 1},
      {"%FN%%FN%", "%FN%", "", 256, "", 2},
  };
  for (const Case& c : cases) {
    char text[256];
    std::strcpy(text, c.text);
    EXPECT_EQ(replace_text_ci(text, c.token, c.value, c.size), c.count) << c.text;
    EXPECT_STREQ(text, c.expected) << c.text << " size " << c.size;
  }
}

// The document's path for a placeholder test, the descriptors put back afterwards.
class DocumentPath {
 public:
  explicit DocumentPath(const char* path) {
    had_files_ = current_file != nullptr;
    if (!had_files_) alloc_document_files();
    copy_bounded(saved_, current_file->path, sizeof saved_);
    copy_bounded(current_file->path, path, sizeof current_file->path);
  }
  ~DocumentPath() {
    copy_bounded(current_file->path, saved_, sizeof current_file->path);
    if (!had_files_) free_document_files();
  }

 private:
  bool had_files_ = false;
  char saved_[260] = {};
};

TEST(TemplateTexts, PlaceholdersOfTheStructureListHeader) {
  const std::string header = text(71) + text(72);
  char out[kListTemplateSize];
  {
    DocumentPath path("C:\\WORK\\SUB DIR\\DIAGRAM.STG");
    expand_print_placeholders(out, sizeof out, header.c_str());
    EXPECT_EQ(std::string(out).rfind(text(3) + "-V" + text(157) + text(86) + " - DIAGRAM.STG ", 0), 0u)
        << out;
    expand_print_placeholders(out, sizeof out, "%pathname%|%Fn%|%sd%%SAVETIME%|%AppLication%");
    EXPECT_EQ(std::string(out), "C:\\WORK\\SUB DIR\\DIAGRAM.STG|DIAGRAM.STG||" + text(3));
  }
  {
    DocumentPath path("");
    expand_print_placeholders(out, sizeof out, "%FN% %PN%");
    EXPECT_EQ(std::string(out), text(11) + " " + text(11));
  }
  // The page number and the separator stay for each page's line.
  expand_print_placeholders(out, sizeof out, "a %->% Page %##%");
  EXPECT_STREQ(out, "a %->% Page %##%");
}

TEST(TemplateTexts, AValueThatWouldPassTheLimitIsDroppedOthersStay) {
  const std::string long_path = "C:\\" + std::string(200, 'D') + "\\LONGNAME.STG";
  DocumentPath path(long_path.c_str());
  // Version, program and file name go in first; the 216-character path then would pass
  // 255 characters and is left out, the placeholders behind it are still replaced.
  const std::string tmpl = std::string(30, '-') + "%PN%%VN%%FN%[%AP%] %PN%";
  char out[kListTemplateSize];
  expand_print_placeholders(out, sizeof out, tmpl.c_str());
  const std::string expected =
      std::string(30, '-') + text(157) + text(86) + "LONGNAME.STG[" + text(3) + "] ";
  EXPECT_EQ(std::string(out), expected);
  EXPECT_LE(std::strlen(out), 255u);
}

TEST(TemplateTexts, HeaderLineSplitsAtTheSeparatorAfterThePageNumber) {
  struct Case {
    const char* tmpl;
    unsigned page;
    const char* left;
    const char* right;
  } cases[] = {
      {"Program - A.STG %->% 07.03.1996 Page %##%", 12, "Program - A.STG ", " 07.03.1996 Page 12"},
      {"left%-%>x", 1, "left%-%>x", ""},
      {"no separator page %##%", 3, "no separator page 3", ""},
      {"%->%right only", 1, "", "right only"},
      {"a %->% b %->% c", 1, "a ", " b %->% c"},
      {"A %->%", 1, "A ", ""},
  };
  for (const Case& c : cases) {
    const HeaderLineParts parts = split_header_line(c.tmpl, c.page);
    EXPECT_EQ(parts.left, c.left) << c.tmpl;
    EXPECT_EQ(parts.right, c.right) << c.tmpl;
  }
}

// --- Wrapping ----------------------------------------------------------------------------

int ten_per_char(const char*, std::size_t n, void* calls) {
  if (calls) ++*static_cast<int*>(calls);
  return static_cast<int>(n) * 10;
}

TEST(Wrapping, WordsFitCharactersFillAndBlanksStay) {
  struct Case {
    const char* text;
    int w1, w2;
    std::size_t count;
    int extent;
  } cases[] = {
      {"aaa bbb ccc", 75, 75, 8, 80},           // the blank behind "bbb" stays on the line
      {"aaa bbb ccc", 200, 200, 11, 110},       // all of it
      {"aaa bbb ccc", 110, 110, 11, 110},       // exactly the width
      {"abcdefghijkl", 55, 55, 5, 50},          // a word longer than a line is broken
      {"abcdefghijkl", 5, 55, 1, 10},           // at least one character
      {"ab verylongwordxxxx", 100, 100, 10, 100},  // the next word would not fit any line
      {"ab verylongwordxxxx", 100, 200, 3, 30},    // it fits the next line
      {"   lead", 40, 100, 3, 30},              // leading blanks stay on the first line
      {"   leading", 40, 40, 4, 40},            // and a word too long for any line is broken
      {"a", 0, 100, 1, 10},
      {"", 100, 100, 0, 0},
  };
  for (const Case& c : cases) {
    int extent = -1;
    EXPECT_EQ(wrap_text_to_width(c.text, std::strlen(c.text), c.w1, c.w2, &extent, ten_per_char,
                                 nullptr),
              c.count)
        << c.text << " in " << c.w1;
    EXPECT_EQ(extent, c.extent) << c.text << " in " << c.w1;
  }
}

TEST(Wrapping, LongWordsAreMeasuredByTheLineNotTheirLength) {
  // A 20,000-character word broken into lines of 50: each line measures a bounded prefix.
  const std::string word(20000, 'w');
  std::size_t at = 0;
  int measures = 0, lines = 0;
  while (at < word.size()) {
    int extent = 0;
    const std::size_t n = wrap_text_to_width(word.c_str() + at, word.size() - at, 500, 500,
                                             &extent, ten_per_char, &measures);
    ASSERT_GT(n, 0u);
    at += n;
    ++lines;
  }
  EXPECT_EQ(lines, 400);
  // Widths measured over the capped prefix: a few per character of a line, not per word.
  EXPECT_LT(measures, lines * 60);
}


// --- Fonts -------------------------------------------------------------------------------

TEST(ListFonts, BoldFontsComeFromACopyOfTheBase) {
  struct Case {
    std::int16_t weight;
    std::int16_t bold;
  } cases[] = {{0, 700}, {400, 700}, {699, 700}, {700, 900}, {800, 900}};
  for (const Case& c : cases) {
    LogFont16 base;
    base.lfHeight = -33;
    base.lfWeight = c.weight;
    base.lfItalic = 1;
    std::strcpy(base.lfFaceName, "Courier New");
    const LogFont16 before = base;
    LogFont16 bold, title;
    list_bold_logfonts(base, &bold, &title);
    EXPECT_EQ(bold.lfWeight, c.bold);
    EXPECT_EQ(title.lfWeight, c.bold);
    EXPECT_EQ(bold.lfUnderline, 0);
    EXPECT_EQ(title.lfUnderline, 1);
    EXPECT_EQ(bold.lfHeight, -33);
    EXPECT_EQ(bold.lfItalic, 1);
    EXPECT_STREQ(title.lfFaceName, "Courier New");
    // The printer font's own LOGFONT is untouched.
    EXPECT_EQ(std::memcmp(&base, &before, sizeof base), 0) << c.weight;
  }
}

// --- The engine over a recording printer -------------------------------------------------

using testing_support::RecordingPrintCalls;

// A recording printer and surface installed for one test, with a settings file of its own
// (PrintDelay) and everything the engine leaves set put back afterwards.
class ListPrintJob : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::fresh_folder("zent list print");
    std::memcpy(saved_settings_name_, settings_file_name, sizeof saved_settings_name_);
    const std::string ini = (folder_ / "ZENT-CPP.INI").string();
    ASSERT_LT(ini.size(), sizeof settings_file_name);
    std::strcpy(settings_file_name, ini.c_str());
    print_aborted = false;
    g_cancel_target = &print_aborted;
    set_list_print_backend(&calls, &surface);
    list_header_enabled = false;
    list_header_template[0] = '\0';
  }
  void TearDown() override {
    if (list_print_request) end_list_print();
    set_list_print_backend(nullptr, nullptr);
    list_header_enabled = false;
    list_header_template[0] = '\0';
    print_aborted = false;
    std::memcpy(settings_file_name, saved_settings_name_, sizeof saved_settings_name_);
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  void set_print_delay(const char* seconds) {
    ASSERT_TRUE(profile_put_string("Settings", "PrintDelay", seconds, settings_file_name));
  }
  static void cancel() { *g_cancel_target = true; }
  // The calls without the document's name.
  std::vector<std::string> call_names() const {
    std::vector<std::string> names;
    for (const std::string& c : calls.calls)
      names.push_back(c.compare(0, 10, "start_doc ") == 0 ? "start_doc" : c);
    return names;
  }
  // Nothing of the job is left behind.
  void expect_all_undone() {
    EXPECT_FALSE(calls.dc_open);
    EXPECT_FALSE(calls.doc_open);
    EXPECT_FALSE(calls.dialog_open);
    EXPECT_TRUE(calls.frame_enabled);
    EXPECT_EQ(list_printer, nullptr);
    EXPECT_EQ(list_print_request, nullptr);
    EXPECT_FALSE(print_job_running());
    EXPECT_EQ(surface.fonts_made, surface.fonts_deleted);
  }

  RecordingPrintCalls calls;
  test::FixedWidthSurface surface{&calls};
  static bool* g_cancel_target;

 private:
  std::filesystem::path folder_;
  char saved_settings_name_[sizeof settings_file_name] = {};
};
bool* ListPrintJob::g_cancel_target = nullptr;

TEST_F(ListPrintJob, MarginsAreCorrectedByTheUnprintableBorder) {
  struct Case {
    bool header;
    int offset_x, offset_y, physical_width, physical_height;
    int left, top, right, bottom, text_top;
  } cases[] = {
      // Borders 50 left and right, 85 top and bottom; a tenth of a millimetre is one unit.
      {false, 50, 85, 2100, 2970, 150, 65, 1900, 2715, 65},
      // With a header the top margin is 12.5 mm and the list starts 6 mm + a line lower.
      {true, 50, 85, 2100, 2970, 150, 40, 1900, 2715, 40 + 60 + 40},
      // A border wider than the margin leaves that margin at 0; the others keep theirs.
      {false, 250, 200, 2300, 3085, 0, 0, 1900, 2715, 0},
      {false, 0, 0, 2400, 3000, 200, 150, 2000, 2800, 150},
      // No border at all: the whole margin.
      {false, 0, 0, 2000, 2800, 200, 150, 1850, 2630, 150},
  };
  for (const Case& c : cases) {
    surface.page.offset_x = c.offset_x;
    surface.page.offset_y = c.offset_y;
    surface.page.physical_width = c.physical_width;
    surface.page.physical_height = c.physical_height;
    list_header_enabled = c.header;
    std::strcpy(list_header_template, "H");
    ASSERT_EQ(begin_list_print(nullptr), 1);
    EXPECT_EQ(list_printer->left, c.left);
    EXPECT_EQ(list_printer->top, c.top);
    EXPECT_EQ(list_printer->right, c.right);
    EXPECT_EQ(list_printer->bottom, c.bottom);
    EXPECT_EQ(list_printer->text_left, c.left);
    EXPECT_EQ(list_printer->text_top, c.text_top);
    EXPECT_EQ(list_printer->text_bottom, c.bottom);
    EXPECT_EQ(list_printer->x, c.left);
    EXPECT_EQ(list_printer->y, c.text_top);
    EXPECT_EQ(list_printer->page_counter, 1u);
    EXPECT_TRUE(print_job_running());
    EXPECT_EQ(end_list_print(), 1);
    expect_all_undone();
  }
}

TEST_F(ListPrintJob, ATextAreaTooSmallTakesTheJobDownWithoutMessage) {
  // 1750 units across and 2650 down: not 20 characters of 100, or not one line of 2700.
  const ListFontMetrics too_big[] = {{40, 8, 100}, {2700, 0, 10}};
  for (const ListFontMetrics& metrics : too_big) {
    calls = RecordingPrintCalls();
    surface.metrics = metrics;
    EXPECT_EQ(begin_list_print(nullptr), 0);
    EXPECT_EQ(call_names(), (std::vector<std::string>{"create_dc D", "release_dc"}));
    EXPECT_TRUE(calls.reported.empty());
    expect_all_undone();
  }
}

// The calls of a job that prints one line and ends, and of that job with one call failing.
TEST_F(ListPrintJob, AFailureAtEachStageIsUndoneExactly) {
  const std::vector<std::string> full = {
      "create_dc D", "create_progress_dialog 0", "set_abort_proc", "start_doc",
      "enable_frame 0", "start_page", "end_page", "end_doc", "enable_frame 1",
      "destroy_progress_dialog", "release_dc"};
  struct Case {
    const char* fail;
    int begun, printed, ended;
    std::vector<std::string> expected;
  } cases[] = {
      {"", 1, 1, 1, full},
      {"create_dc", 0, 0, 0, {"create_dc D"}},
      {"set_abort_proc", 0, 0, 0,
       {"create_dc D", "create_progress_dialog 0", "set_abort_proc", "report_error",
        "destroy_progress_dialog", "release_dc"}},
      {"start_doc", 0, 0, 0,
       {"create_dc D", "create_progress_dialog 0", "set_abort_proc", "start_doc", "report_error",
        "destroy_progress_dialog", "release_dc"}},
      {"start_page", 1, 0, 0,
       {"create_dc D", "create_progress_dialog 0", "set_abort_proc", "start_doc",
        "enable_frame 0", "start_page", "report_error", "abort_doc", "enable_frame 1",
        "destroy_progress_dialog", "release_dc"}},
      {"end_page", 1, 1, 0,
       {"create_dc D", "create_progress_dialog 0", "set_abort_proc", "start_doc",
        "enable_frame 0", "start_page", "end_page", "report_error", "abort_doc",
        "enable_frame 1", "destroy_progress_dialog", "release_dc"}},
      {"end_doc", 1, 1, 0,
       {"create_dc D", "create_progress_dialog 0", "set_abort_proc", "start_doc",
        "enable_frame 0", "start_page", "end_page", "end_doc", "report_error", "enable_frame 1",
        "destroy_progress_dialog", "release_dc"}},
  };
  for (const Case& c : cases) {
    calls = RecordingPrintCalls();
    calls.fail_name = c.fail;
    calls.fail_at = *c.fail ? 1 : 0;
    surface.fonts_made = surface.fonts_deleted = false;
    const int begun = begin_list_print(nullptr);
    EXPECT_EQ(begun, c.begun) << c.fail;
    if (begun) {
      EXPECT_FALSE(calls.frame_enabled);
      EXPECT_EQ(print_wrapped_text("one line", 150, 0), c.printed) << c.fail;
      EXPECT_EQ(end_list_print(), c.ended) << c.fail;
    }
    EXPECT_EQ(call_names(), c.expected) << c.fail;
    EXPECT_EQ(calls.reported.size(), *c.fail && std::strcmp(c.fail, "create_dc") ? 1u : 0u) << c.fail;
    expect_all_undone();
  }
}

TEST_F(ListPrintJob, TheDocumentIsNamedForTheStructureListOfTheFile) {
  DocumentPath path("C:\\WORK\\A B\\LIST.STG");
  ASSERT_EQ(begin_list_print(nullptr), 1);
  EXPECT_EQ(end_list_print(), 1);
  ASSERT_GE(calls.calls.size(), 4u);
  EXPECT_EQ(calls.calls[3], "start_doc " + text(0) + ": Structure list for C:\\WORK\\A B\\LIST.STG");
}

TEST_F(ListPrintJob, AnEmptyPageIsNeitherEndedNorCounted) {
  ASSERT_EQ(begin_list_print(nullptr), 1);
  // New pages on a page with nothing on it reuse it.
  EXPECT_EQ(list_new_page(), 1);
  EXPECT_EQ(list_new_page(), 1);
  EXPECT_EQ(list_printer->page_counter, 1u);
  EXPECT_FALSE(calls.has("start_page"));
  ASSERT_EQ(print_wrapped_text("text", 150, 0), 1);
  EXPECT_EQ(list_new_page(), 1);
  EXPECT_EQ(list_printer->page_counter, 2u);
  EXPECT_EQ(list_new_page(), 1);  // page 2 got nothing
  EXPECT_EQ(list_printer->page_counter, 2u);
  EXPECT_EQ(end_list_print(), 1);
  EXPECT_EQ(calls.count("start_page"), 1);
  EXPECT_EQ(calls.count("end_page"), 1);
  EXPECT_EQ(surface.statuses, (std::vector<std::string>{"Structure list is being printed...         Page 1"}));

  // A job that prints nothing starts and ends no page at all.
  calls = RecordingPrintCalls();
  ASSERT_EQ(begin_list_print(nullptr), 1);
  EXPECT_EQ(end_list_print(), 1);
  EXPECT_FALSE(calls.has("start_page"));
  EXPECT_FALSE(calls.has("end_page"));
  EXPECT_TRUE(calls.has("end_doc"));
}

TEST_F(ListPrintJob, WrappedTextHangsItsContinuationLines) {
  ASSERT_EQ(begin_list_print(nullptr), 1);
  // 175 characters fit between 150 and 1900; continuation lines hold 169.
  const std::string row = "1.2.3 " + std::string(160, 'a') + " " + std::string(100, 'b') +
                          "\r\nsecond line";
  ASSERT_EQ(print_wrapped_text(row.c_str(), 150, 60), 1);
  ASSERT_EQ(list_new_line(), 1);
  ASSERT_EQ(print_wrapped_text("next row", 150, 60), 1);
  ASSERT_EQ(end_list_print(), 1);
  ASSERT_EQ(surface.drawn.size(), 4u);
  const int step = 40 + 8;
  EXPECT_EQ(surface.drawn[0].text, "1.2.3 " + std::string(160, 'a') + " ");
  EXPECT_EQ(surface.drawn[0].x, 150);
  EXPECT_EQ(surface.drawn[0].y, 65);
  EXPECT_EQ(surface.drawn[1].text, std::string(100, 'b'));
  EXPECT_EQ(surface.drawn[1].x, 210);
  EXPECT_EQ(surface.drawn[1].y, 65 + step);
  EXPECT_EQ(surface.drawn[2].text, "second line");
  EXPECT_EQ(surface.drawn[2].x, 210);
  EXPECT_EQ(surface.drawn[2].y, 65 + 2 * step);
  EXPECT_EQ(surface.drawn[3].text, "next row");
  EXPECT_EQ(surface.drawn[3].x, 150);
  EXPECT_EQ(surface.drawn[3].y, 65 + 3 * step);
  for (const auto& d : surface.drawn) EXPECT_EQ(d.right, 1900);
}

TEST_F(ListPrintJob, TitleIsBoldUnderlinedAndTheFontComesBack) {
  ASSERT_EQ(begin_list_print(nullptr), 1);
  ASSERT_EQ(print_list_title("Structure - Segments"), 1);
  ASSERT_EQ(print_wrapped_text("row", 150, 0), 1);
  ASSERT_EQ(end_list_print(), 1);
  ASSERT_EQ(surface.drawn.size(), 2u);
  EXPECT_EQ(surface.drawn[0].font, kListFontTitle);
  EXPECT_EQ(surface.drawn[1].font, kListFontNormal);
  EXPECT_EQ(surface.drawn[1].y, 65 + 48);
}

TEST_F(ListPrintJob, OemFontsGetAConvertedCopy) {
  surface.oem = true;
  ASSERT_EQ(begin_list_print(nullptr), 1);
  char row[] = "Gr\xfc\xdf" "e \xc4rger";
  const std::string before = row;
  ASSERT_EQ(print_wrapped_text(row, 150, 0), 1);
  ASSERT_EQ(end_list_print(), 1);
  EXPECT_EQ(std::string(row), before);
  ASSERT_EQ(surface.drawn.size(), 1u);
  std::string oem = before;
  ansi_to_oem_buff(oem.data(), &oem[0], oem.size());
  EXPECT_EQ(surface.drawn[0].text, oem);
  EXPECT_NE(surface.drawn[0].text, before);
}

TEST_F(ListPrintJob, HeaderPartsLeftAndRightAligned) {
  list_header_enabled = true;
  std::strcpy(list_header_template, "%AP% list %->% Page %##%");
  ASSERT_EQ(begin_list_print(nullptr), 1);
  list_printer->page_counter = 7;  // the caller's start page
  ASSERT_EQ(print_wrapped_text("row", 150, 0), 1);
  ASSERT_EQ(list_new_page(), 1);
  ASSERT_EQ(print_wrapped_text("row", 150, 0), 1);
  ASSERT_EQ(end_list_print(), 1);
  for (int page = 1; page <= 2; ++page) {
    const auto drawn = surface.on_page(page);
    ASSERT_EQ(drawn.size(), 3u) << page;
    EXPECT_EQ(drawn[1].text, text(3) + " list ");
    EXPECT_EQ(drawn[1].x, 150);
    EXPECT_EQ(drawn[1].y, 40);
    EXPECT_TRUE(drawn[1].clipped);
    const std::string right = " Page " + std::to_string(6 + page);
    EXPECT_EQ(drawn[2].text, right);
    EXPECT_EQ(drawn[2].x, 1900 - 10 * static_cast<int>(right.size()));
    EXPECT_EQ(drawn[2].y, 40);
  }
  ASSERT_EQ(surface.rules.size(), 2u);
  EXPECT_EQ(surface.rules[0].y, 40 + 40 + 10);
  EXPECT_EQ(surface.rules[0].left, 150);
  EXPECT_EQ(surface.rules[0].right, 1900);
  EXPECT_EQ(surface.rules[0].thickness, 3);
  EXPECT_EQ(surface.rules[1].page, 2);
}

TEST_F(ListPrintJob, AWideLeftPartPushesTheRightPartWhichIsClipped) {
  list_header_enabled = true;
  const std::string left(170, 'L');  // 1700 of the 1750 units
  std::strcpy(list_header_template, (left + "%->%" + std::string(20, 'R')).c_str());
  ASSERT_EQ(begin_list_print(nullptr), 1);
  ASSERT_EQ(print_wrapped_text("row", 150, 0), 1);
  ASSERT_EQ(end_list_print(), 1);
  ASSERT_EQ(surface.drawn.size(), 3u);
  EXPECT_EQ(surface.drawn[2].text, std::string(20, 'R'));
  EXPECT_EQ(surface.drawn[2].x, 150 + 1700);
  EXPECT_TRUE(surface.drawn[2].clipped);
  EXPECT_EQ(surface.drawn[2].right, 1900);
}

TEST_F(ListPrintJob, CancelEndsNoFurtherPageAndAbortsTheDocument) {
  struct Case {
    int cancel_at;  // query_abort call that sees the cancel
    int pages_ended;
  } cases[] = {{1, 0}, {2, 1}, {3, 1}, {0, 4}};  // without Cancel "after" fills a fourth
  for (const Case& c : cases) {
    calls = RecordingPrintCalls();
    calls.cancel_at = c.cancel_at;
    calls.on_cancel = cancel;
    print_aborted = false;
    ASSERT_EQ(begin_list_print(nullptr), 1);
    int ok = 1;
    for (int page = 0; page < 3 && ok; ++page)
      ok = print_wrapped_text("row", 150, 0) && list_new_page();
    // Text handed out after Cancel changes nothing on paper.
    const std::size_t drawn = surface.drawn.size();
    print_wrapped_text("after", 150, 0);
    if (c.cancel_at) {
      EXPECT_EQ(surface.drawn.size(), drawn);
    }
    EXPECT_EQ(end_list_print(), c.cancel_at ? 0 : 1);
    EXPECT_EQ(calls.pages_ended, c.pages_ended) << c.cancel_at;
    EXPECT_EQ(calls.has("abort_doc"), c.cancel_at != 0) << c.cancel_at;
    EXPECT_EQ(calls.has("end_doc"), c.cancel_at == 0) << c.cancel_at;
    EXPECT_TRUE(calls.reported.empty());
    expect_all_undone();
    surface.drawn.clear();
  }
}

TEST_F(ListPrintJob, PrintDelayHoldsTheDocumentOpenUntilCancel) {
  struct Case {
    const char* delay;
    int cancel_at;
    bool ended;
    std::uint32_t waited_at_least;
    bool waits;
  } cases[] = {{"0", 0, true, 0, false}, {"40", 0, true, 40000, true}, {"40", 3, false, 0, false}};
  for (const Case& c : cases) {
    set_print_delay(c.delay);
    calls = RecordingPrintCalls();
    calls.record_polls = true;
    calls.on_cancel = cancel;
    print_aborted = false;
    ASSERT_EQ(begin_list_print(nullptr), 1);
    ASSERT_EQ(print_wrapped_text("row", 150, 0), 1);
    const std::uint32_t started = calls.now;
    // Cancel comes with the delay's polls, after the page was ended.
    calls.cancel_at = c.cancel_at;
    EXPECT_EQ(end_list_print(), c.ended ? 1 : 0) << c.delay;
    EXPECT_EQ(calls.has("end_doc"), c.ended);
    EXPECT_EQ(calls.has("abort_doc"), !c.ended);
    EXPECT_EQ(calls.has("wait_messages"), c.waits) << c.delay;
    // The frame comes back only once the document is ended or taken back: the wait pumps
    // messages with it off, so no command runs inside the job.
    const std::vector<std::string> names = call_names();
    const auto frame_on = std::find(names.begin(), names.end(), "enable_frame 1");
    const auto last_wait = std::find(names.rbegin(), names.rend(), "wait_messages");
    const auto closed = std::find(names.begin(), names.end(), c.ended ? "end_doc" : "abort_doc");
    ASSERT_NE(frame_on, names.end()) << c.delay;
    EXPECT_LT(closed, frame_on) << c.delay;
    if (last_wait != names.rend()) {
      EXPECT_LT(last_wait.base() - 1, frame_on) << c.delay;
    }
    EXPECT_GE(calls.now - started, c.waited_at_least);
    EXPECT_LT(calls.now - started, c.waited_at_least + 1000);
    expect_all_undone();
  }
}

TEST_F(ListPrintJob, OutOfMemoryReportsAndStartsNothing) {
  set_out_of_memory();
  EXPECT_EQ(begin_list_print(nullptr), 0);
  clear_out_of_memory();
  EXPECT_EQ(surface.out_of_memory_reports, 1);
  EXPECT_TRUE(calls.calls.empty());
  expect_all_undone();
}

// --- The Structure list's rows through the engine ----------------------------------------

class RowVector : public StructureRows {
 public:
  std::vector<std::string> rows;
  int count() const override { return static_cast<int>(rows.size()); }
  void text(int index, char* buffer, std::size_t size) const override {
    copy_bounded(buffer, index >= 0 && index < count() ? rows[index].c_str() : "", size);
  }
  void delete_from(int index) override { rows.resize(static_cast<std::size_t>(index)); }
  void append(const char* row) override { rows.push_back(row); }
  int current() const override { return -1; }
  void set_current(int) override {}
};

TEST_F(ListPrintJob, StructureListRowsPrintOnPagesWithHeaders) {
  ListPrintEngine engine;
  fill_list_print_engine(&engine);
  set_list_print_engine(engine);
  RowVector rows;
  for (int i = 1; i <= 150; ++i)
    rows.rows.push_back(std::to_string(i) + ". Segment number " + std::to_string(i) +
                        (i % 10 == 0 ? " " + std::string(200, 'w') : ""));
  const int printed = print_structure_list_rows(nullptr, &rows, true, 3, LEVELLIST_SEGMENTS);
  set_list_print_engine(ListPrintEngine{});
  EXPECT_EQ(printed, 1);
  // Lines 48 apart from 140 while a line of 40 ends above 2715: 53 a page. 150 rows, 15
  // of them on two lines, and the title.
  const int per_page = (2715 - 140 - 40) / 48 + 1;
  const int lines = 150 + 15 + 1;
  const int pages = (lines + per_page - 1) / per_page;
  ASSERT_EQ(pages, 4);
  EXPECT_EQ(calls.pages_ended, pages);
  EXPECT_EQ(calls.count("start_page"), pages);
  for (int page = 1; page <= pages; ++page) {
    const auto drawn = surface.on_page(page);
    ASSERT_GE(drawn.size(), 3u);
    // Both header parts, drawn when the page is finished: its last two texts.
    const auto& left = drawn[drawn.size() - 2];
    const auto& right = drawn[drawn.size() - 1];
    EXPECT_EQ(left.text.rfind(text(3) + "-V" + text(157) + text(86) + " - ", 0), 0u) << left.text;
    EXPECT_EQ(left.y, 40);
    const std::string page_text = "Page " + std::to_string(2 + page);
    EXPECT_EQ(right.text.substr(right.text.size() - page_text.size()), page_text);
    EXPECT_EQ(right.x + 10 * static_cast<int>(right.text.size()), 1900);
  }
  // A wrapped segment row continues under its title, behind its number.
  bool found = false;
  for (std::size_t i = 0; i + 1 < surface.drawn.size(); ++i) {
    if (surface.drawn[i].text.rfind("10. Segment", 0) == 0) {
      EXPECT_EQ(surface.drawn[i].x, 150);
      EXPECT_EQ(surface.drawn[i + 1].x, 150 + 10 * 4);  // "10. " hangs
      EXPECT_EQ(surface.drawn[i + 1].y, surface.drawn[i].y + 48);
      found = true;
    }
  }
  EXPECT_TRUE(found);
  expect_all_undone();
}

}  // namespace
}  // namespace zent
