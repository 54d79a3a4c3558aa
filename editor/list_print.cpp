// The list printer's engine: job set-up and its undoing by stages, lazily started pages,
// wrapped text with a hanging indent, the page header from a template, and the user's date
// and time format.
#include "editor/list_print.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <optional>

#include "core/document/document.h"
#include "core/formats/diagram_file.h"
#include "core/platform/codepage.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "editor/print_calls.h"
#include "editor/print_job.h"
#include "editor/structure_list.h"
#include "render/fonts.h"

namespace zent {

// Prints lists page by page through a replaceable pair of back ends, one for printer calls and one
// for drawing and measuring. set_list_print_backend must come first; begin_list_print then opens
// the job and the first page, text is printed at the current position, and end_list_print finishes
// the last page and the document. The whole engine shares one request, one printer record and that
// record's device, so only one job can run at a time. The device's stage tells the clean-up how
// far set-up got, and its error flag together with print_aborted decides whether the document is
// printed or taken back. Pages are numbered when positioned but started only by their first
// output, which is why a list leaves no blank sheet behind.
ListPrintRequest* list_print_request = nullptr;
ListPrinter* list_printer = nullptr;
bool list_header_enabled = false;
char list_header_template[kListTemplateSize] = {};

namespace {

constexpr unsigned kDocumentNameText = 378;
constexpr unsigned kPageToken = 379;
constexpr unsigned kRightAlignToken = 380;
// Placeholders with two ids have two spellings in the string table; expand_print_placeholders
// replaces both with the same value.
constexpr unsigned kApplicationTokens[2] = {383, 384};
constexpr unsigned kVersionTokens[2] = {385, 386};
constexpr unsigned kFileNameTokens[2] = {387, 388};
constexpr unsigned kPathTokens[2] = {389, 390};
constexpr unsigned kSaveDateTokens[2] = {391, 392};
constexpr unsigned kSaveTimeTokens[2] = {393, 394};
constexpr unsigned kPrintDateTokens[2] = {395, 396};
constexpr unsigned kPrintTimeTokens[2] = {397, 398};
constexpr unsigned kProgramNameText = 0;
constexpr unsigned kProgramTitleText = 3;
constexpr unsigned kUntitledText = 11;
constexpr unsigned kVersionText = 157;
constexpr unsigned kVersionLetterText = 86;
constexpr unsigned kSettingsSection = 650;
constexpr unsigned kPrintDelayKey = 834;
constexpr unsigned kPrintingStatusText = 10109;
// Texts longer than this are never placeholders' values (a string-table token, a date).
constexpr std::size_t kValueBufferSize = 4096;
// A list needs room for this many average characters across.
constexpr int kMinTextColumns = 20;

// Borrowed from set_list_print_backend and never freed here, so both objects must outlive the job.
PrintCalls* g_calls = nullptr;
ListPrintSurface* g_surface = nullptr;
// Held from the request to its end, so that nothing measures or prints on the job's DC
// while its abort procedure pumps messages.
std::optional<PrintJobRunning> g_job_guard;

template <typename T>
T* alloc_record() {
  // T() gives the members their initial values, which the raw block does not have. The result is
  // null when there is no memory.
  void* block = alloc_block(static_cast<std::uint32_t>(sizeof(T)));
  return block ? new (block) T() : nullptr;
}

// No destructor runs, so a record type must not own anything that its destructor would have to
// release.
void free_record(void* record) { free_block(record); }

void report_spooler_failure(int result) {
  // Once error is set no further page starts, and end_list_print_job aborts the document instead
  // of ending it. After Cancel the failure is expected, so no message is shown.
  if (list_printer && list_printer->device) list_printer->device->error = true;
  if (!print_aborted && g_calls) g_calls->report_error(result);
}

// The width of a text run measured on the surface (the wrapping's measure).
int surface_width(const char* text, std::size_t n, void*) {
  return g_surface ? g_surface->text_width(text, n) : 0;
}

// Where the blanks from `from` and the word behind them end, looking no further than `limit`.
std::size_t blanks_and_word_end(const char* text, std::size_t from, std::size_t limit) {
  // Example: in "ab  cd ef" from 2 the blanks end at 4 and the word at 6, so 6 is returned. A
  // limit of 5 would cut the word and return 5.
  std::size_t j = from;
  while (j < limit && text[j] == ' ') ++j;
  while (j < limit && text[j] != ' ') ++j;
  return j;
}

// A wrapping's measure: the width function with its data.
struct WidthMeasure {
  TextWidthFunction width;
  void* data;
  int operator()(const char* text, std::size_t n) const { return width(text, n, data); }
};

// Where the blanks from `from` and the word behind them end, with the width of the text from
// `origin` to there in `*w`. The scan looks no further than `limit`: only a cut run that
// still measures within `max_w` (characters of no width) is followed on to `n`.
std::size_t measured_word_end(const char* text, std::size_t origin, std::size_t from,
                              std::size_t limit, std::size_t n, int max_w, int* w,
                              const WidthMeasure& measure) {
  std::size_t end = blanks_and_word_end(text, from, limit);
  *w = measure(text + origin, end - origin);
  if (end == limit && limit < n && *w <= max_w) {
    end = blanks_and_word_end(text, from, n);
    *w = measure(text + origin, end - origin);
  }
  return end;
}

// The StartPage that a page's first output makes: a page is started exactly when it has
// output, so one that is not empty any more has been started.
bool ensure_page_started() {
  // The caller must print right after a success and then clear page_empty. As long as the flag
  // stays set, another call would start the page a second time.
  ListPrintDevice* device = list_printer ? list_printer->device : nullptr;
  if (!device || !g_calls || device->error) return false;
  if (!device->page_empty) return true;
  if (print_aborted) return false;
  const int result = g_calls->start_page();
  if (result <= 0) {
    report_spooler_failure(result);
    return false;
  }
  return true;
}

// Prints n characters of text (see print_list_text).
int print_list_run(const char* text, std::size_t n, int x, int right, int flags) {
  ListPrinter* lp = list_printer;
  if (!lp || !lp->device || !g_surface) return 0;
  // Nothing to print counts as success and starts no page, so an empty text cannot turn an empty
  // page into a printed one.
  if (n == 0 || x >= right) {
    if (flags & kListTextMove) lp->x = x;
    return 1;
  }
  // Output after Cancel changes nothing on paper; it starts no page either.
  if (print_aborted) return 1;
  if (!ensure_page_started()) return 0;
  const bool clipped = (flags & kListTextClip) != 0;
  if (g_surface->oem_font()) {
    // The caller's text stays ANSI: the OEM form goes to the printer from a copy.
    std::string copy(text, n);
    // The conversion keeps the length, so n and the character positions stay valid for the copy.
    ansi_to_oem_buff(copy.data(), &copy[0], n);
    g_surface->text_out(x, lp->y, right, lp->y + lp->line_height, copy.data(), n, clipped);
  } else {
    g_surface->text_out(x, lp->y, right, lp->y + lp->line_height, text, n, clipped);
  }
  if (flags & kListTextMove) {
    // Example: a run 80 units wide from x 100 with right 150 leaves the position at 150 when
    // clipped and at 180 when not.
    int end = x + g_surface->text_width(text, n);
    if (clipped) end = std::min(end, right);
    lp->x = end;
  }
  // From here on the page counts as used: finish_list_page will end it and start_list_page will
  // advance the page number.
  lp->device->page_empty = false;
  return 1;
}

// Fonts, metrics and margins of the job (stage 2); false when the text area is too small.
bool set_up_page(ListPrinter* lp) {
  // The fonts must exist before the DC is reset to one of them, and the metrics read below are
  // those of the normal font. Line height stays the same for the whole job, whichever font is
  // selected later.
  g_surface->create_fonts();
  lp->current_font = kListFontNormal;
  reset_list_dc();
  const ListFontMetrics metrics = g_surface->font_metrics();
  lp->line_height = metrics.height;
  lp->external_leading = metrics.external_leading;
  lp->average_char_width = metrics.average_width;

  const ListPageGeometry page = g_surface->geometry();
  // The borders are the strips of paper the printer cannot reach. With a physical width of 2480, a
  // printable width of 2400 and offset 40, the right border is 2480 - 2400 - 40 = 40.
  const int border_left = page.offset_x;
  const int border_top = page.offset_y;
  const int border_right = page.physical_width - page.horzres - page.offset_x;
  const int border_bottom = page.physical_height - page.vertres - page.offset_y;
  int margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0, unused = 0;
  // The conversion takes y before x but returns x before y, so the top margin goes in first and
  // comes out last.
  tenths_mm_to_device(page, lp->has_header ? kListMarginTopHeader : kListMarginTopPlain,
                      kListMarginLeft, &margin_left, &margin_top);
  tenths_mm_to_device(page, lp->has_footer ? kListMarginBottomFooter : kListMarginBottomPlain,
                      kListMarginRight, &margin_right, &margin_bottom);
  // Margins count from the paper's edge, coordinates from the printable area. A margin of 118
  // behind a border of 40 leaves 78; one narrower than its border becomes 0, since printing cannot
  // start further out.
  margin_left = std::max(0, margin_left - border_left);
  margin_top = std::max(0, margin_top - border_top);
  margin_right = std::max(0, margin_right - border_right);
  margin_bottom = std::max(0, margin_bottom - border_bottom);
  lp->left = margin_left;
  lp->top = margin_top;
  lp->right = page.horzres - margin_right;
  lp->bottom = page.vertres - margin_bottom;
  lp->text_left = lp->left;
  lp->text_top = lp->top;
  lp->text_right = lp->right;
  lp->text_bottom = lp->bottom;
  // The header keeps its place at top, and the list's text begins one line and one band below it.
  // The footer takes the same kind of space from the bottom.
  if (lp->has_header) {
    int band = 0;
    tenths_mm_to_device(page, kListHeaderBand, 0, &unused, &band);
    lp->text_top += band + lp->line_height;
  }
  if (lp->has_footer) {
    int band = 0;
    tenths_mm_to_device(page, kListFooterBand, 0, &unused, &band);
    lp->text_bottom -= band + lp->line_height;
  }
  // The narrowest usable area holds 20 average characters and one line: with an average width of
  // 25 the text needs 500 units across. A smaller area fails the set-up, since wrapping and page
  // breaks need room to move on.
  const long columns = static_cast<long>(kMinTextColumns) * lp->average_char_width;
  return lp->text_right - lp->text_left >= columns &&
         lp->text_bottom - lp->text_top >= lp->line_height && lp->line_height > 0;
}

// Waits until Cancel or until PrintDelay seconds have passed since the document started,
// keeping the progress dialog served.
void wait_print_delay(ListPrintDevice* device) {
  const std::uint32_t delay =
      print_delay_ms(read_profile_int(kSettingsSection, kPrintDelayKey, 0, settings_file_name));
  for (;;) {
    // Asked at least once even when the delay is 0, so a Cancel waiting in the queue still takes
    // effect before the document is ended.
    g_calls->query_abort();  // serves the dialog; Cancel ends the wait
    if (print_aborted) break;
    // The difference is kept in 32 bits, so it stays right when the tick counter wraps: from
    // 0xFFFFFF00 to 0x100 it gives 512.
    const std::uint32_t elapsed = g_calls->tick_count() - device->start_tick;
    if (elapsed >= delay) break;
    // Waits only for what is left. The wait may end early for a message, so the loop measures the
    // time again.
    g_calls->wait_messages(delay - elapsed);
  }
}

}  // namespace

// --- Dates and times --------------------------------------------------------------------

char* format_intl_fields(int flags, std::size_t size, char* out, const IntlDateFields& when,
                         const char* short_date, const char* time_separator) {
  if (!out || size == 0) return out;
  // Smaller buffers get an empty string rather than a cut date or time.
  if (size < kIntlDateTimeMinSize) {
    out[0] = '\0';
    return out;
  }
  std::memset(out, 0, size);
  std::string result;
  if (flags & kIntlDate) {
    std::string pattern(short_date ? short_date : "");
    if (pattern.size() > kShortDatePatternLength) pattern.resize(kShortDatePatternLength);
    // Where the run of `letter` that starts at `at` ends.
    auto run_end = [&pattern](std::size_t at, char letter) {
      while (at < pattern.size() && pattern[at] == letter) ++at;
      return at;
    };
    // Day and month are written with two digits: their first run becomes two letters.
    auto fix_run = [&pattern, &run_end](char letter) {
      const std::size_t at = pattern.find(letter);
      if (at != std::string::npos) pattern.replace(at, run_end(at, letter) - at, 2, letter);
    };
    // Example for 5 March 2024: "M/d/yy" becomes "M/dd/yy", then "MM/dd/yy", then "MM/dd/yyyy",
    // and the filling below makes "03/05/2024" of it.
    fix_run('d');
    fix_run('M');
    // The year has four digits, from a two-letter run or one of five or more as well.
    const std::size_t year_at = pattern.find("yy");
    // A run of four is already right. Longer runs are shortened because fill replaces just four
    // letters and would leave the others in the date.
    if (year_at != std::string::npos) {
      const std::size_t run = run_end(year_at, 'y') - year_at;
      if (run == 2 || run >= 5) pattern.replace(year_at, run, "yyyy");
    }
    char number[16];
    auto fill = [&pattern, &number](const char* field) {
      // Only the first occurrence is filled. The digits put in contain no pattern letters, so a
      // later field cannot match inside an earlier number.
      const std::size_t at = pattern.find(field);
      if (at != std::string::npos) pattern.replace(at, std::strlen(field), number);
    };
    std::snprintf(number, sizeof number, "%02d", when.day);
    fill("dd");
    std::snprintf(number, sizeof number, "%02d", when.month0 + 1);
    fill("MM");
    std::snprintf(number, sizeof number, "%04d", when.year_since_1900 + 1900);
    fill("yyyy");
    result = pattern;
  }
  if ((flags & kIntlDate) && (flags & kIntlTime)) result += ' ';
  if (flags & kIntlTime) {
    std::string separator(time_separator ? time_separator : "");
    if (separator.size() > kTimeSeparatorLength) separator.resize(kTimeSeparatorLength);
    // Without a separator the digits would run together; the colon gives, for example, "13:05:09".
    if (separator.empty()) separator = ":";
    char clock[64];
    std::snprintf(clock, sizeof clock, "%02d%s%02d%s%02d", when.hour, separator.c_str(),
                  when.minute, separator.c_str(), when.second);
    result += clock;
  }
  copy_bounded(out, result.c_str(), size);
  return out;
}

char* format_intl_date_time(int flags, std::size_t size, char* out, std::uint32_t time) {
  if (!out || size == 0) return out;
  // The same check as in format_intl_fields, made here before the clock and the profile are
  // consulted.
  if (size < kIntlDateTimeMinSize) {
    out[0] = '\0';
    return out;
  }
  const std::time_t stamp = static_cast<std::time_t>(time);
  // localtime returns storage that a later call may overwrite, so the fields are copied at once.
  // When it fails, the fields keep their initial values.
  const std::tm* local = std::localtime(&stamp);
  IntlDateFields when;
  if (local) {
    when.year_since_1900 = local->tm_year;
    when.month0 = local->tm_mon;
    when.day = local->tm_mday;
    when.hour = local->tm_hour;
    when.minute = local->tm_min;
    when.second = local->tm_sec;
  }
  char short_date[kShortDatePatternLength + 1] = "";
  char separator[kTimeSeparatorLength + 1] = "";
  // The profile is read on each call, so a changed setting shows at once. With no entry the date
  // pattern is empty and gives an empty date, while the time falls back to colons.
  profile_get_string("intl", "sShortDate", "", short_date, sizeof short_date, nullptr);
  profile_get_string("intl", "sTime", "", separator, sizeof separator, nullptr);
  return format_intl_fields(flags, size, out, when, short_date, separator);
}

// --- Template texts ----------------------------------------------------------------------

const char* find_text_ci(const char* text, const char* token) {
  // An empty token counts as not found; otherwise it would match everywhere and replacing it would
  // have no end.
  if (!text || !token || !*token) return nullptr;
  return find_text_nocase(text, token);
}

// Example: with "##" replaced by "xyz", "a##b##" becomes "axyzbxyz" in a buffer of 10. In a buffer
// of 8 the second value would leave no room for the terminator, so its token is just removed,
// giving "axyzb". Both results count 2, because removed tokens are counted too.
int replace_text_ci(char* text, const char* token, const char* value, std::size_t size) {
  if (!text || !token || !*token || size == 0) return 0;
  const std::size_t token_length = std::strlen(token);
  const std::size_t value_length = value ? std::strlen(value) : 0;
  int count = 0;
  char* from = text;
  while (char* at = const_cast<char*>(find_text_ci(from, token))) {
    const std::size_t length = std::strlen(text);
    // The value goes in only when the text still ends inside the buffer.
    const std::size_t inserted =
        length - token_length + value_length >= size ? 0 : value_length;
    // The tail moves together with its terminator, hence the + 1, and before the value is written,
    // so the value cannot overwrite text that is still needed.
    std::memmove(at + inserted, at + token_length, length - (at - text) - token_length + 1);
    if (inserted) std::memcpy(at, value, inserted);
    ++count;
    // The search goes on behind the value, so a value that contains the token is not replaced
    // again and the loop ends.
    from = at + inserted;
  }
  return count;
}

// The token's spelling comes from the string table, so it can differ between languages; an empty
// text there replaces nothing.
int replace_placeholder(char* text, unsigned token_id, const char* value, std::size_t size) {
  char token[kValueBufferSize];
  load_text(token_id, token, sizeof token);
  return replace_text_ci(text, token, value, size);
}

void expand_print_placeholders(char* out, std::size_t size, const char* template_text) {
  if (!out || size == 0) return;
  copy_bounded(out, template_text ? template_text : "", size);
  // The request's time is preferred, so the date and the time in the header belong to the same
  // moment, the start of printing.
  const std::uint32_t print_time =
      list_print_request ? list_print_request->print_time
                         : (g_surface ? g_surface->now()
                                      : static_cast<std::uint32_t>(std::time(nullptr)));
  const char* path = document_path();
  const std::string untitled = text(kUntitledText);
  char print_date[kValueBufferSize], print_clock[kValueBufferSize];
  format_intl_date_time(kIntlDate, sizeof print_date, print_date, print_time);
  format_intl_date_time(kIntlTime, sizeof print_clock, print_clock, print_time);
  // Nothing in the program stamps the time of a save for the header: both stay empty.
  const std::string values[8] = {
      text(kVersionText) + text(kVersionLetterText),
      text(kProgramTitleText),
      path ? std::string(path_file_name(path)) : untitled,
      path ? std::string(path) : untitled,
      std::string(),
      std::string(),
      print_date,
      print_clock};
  // Token pairs and values are matched by position: both arrays must keep the same order and
  // length when a placeholder is added.
  const unsigned* tokens[8] = {kVersionTokens,  kApplicationTokens, kFileNameTokens,
                               kPathTokens,     kSaveDateTokens,    kSaveTimeTokens,
                               kPrintDateTokens, kPrintTimeTokens};
  for (int i = 0; i < 8; ++i)
    for (int form = 0; form < 2; ++form)
      replace_placeholder(out, tokens[i][form], values[i].c_str(), size);
}

HeaderLineParts split_header_line(const char* template_text, unsigned page) {
  HeaderLineParts parts;
  if (!template_text || !*template_text) return parts;
  char line[kListTemplateSize];
  copy_bounded(line, template_text, sizeof line);
  char number[16];
  std::snprintf(number, sizeof number, "%u", page);
  // The page number is filled in here and not with the other placeholders, because it changes from
  // page to page. Doing it before the split serves both halves of the line.
  replace_placeholder(line, kPageToken, number, sizeof line);
  char separator[kValueBufferSize];
  load_text(kRightAlignToken, separator, sizeof separator);
  const char* at = find_text_ci(line, separator);
  if (!at) {
    parts.left = line;
    return parts;
  }
  // The first separator divides the line: what precedes it goes left and what follows it goes
  // right. Any further separator stays in the right part as plain text.
  parts.left.assign(line, at - line);
  parts.right = at + std::strlen(separator);
  return parts;
}

// --- Wrapping ----------------------------------------------------------------------------

std::size_t wrap_text_to_width(const char* text, std::size_t n, int w1, int w2, int* extent,
                               TextWidthFunction width, void* data) {
  // The result is the number of characters for this line, which has w1 units; w2 is the width of
  // the lines that follow. With text to place it is at least 1, so a caller that cuts off the
  // result piece by piece always comes to an end.
  if (extent) *extent = 0;
  if (!text || n == 0 || !width) return 0;
  // A run of more characters than a line has units is wider than the line: looking further
  // tells nothing, so a long word costs a line's scan and measure, not its own length.
  const std::size_t cap = static_cast<std::size_t>(std::max(std::max(w1, w2), 0)) + 1;
  // fit is the end of the last word that still fits, with fit_width its measure from the start of
  // the text.
  std::size_t fit = 0;
  int fit_width = 0;
  bool any_word = false;
  const WidthMeasure measure{width, data};
  for (std::size_t i = 0; i < n;) {
    int w = 0;
    // The width is measured from the start of the text, not summed word by word, so it is that of
    // the run as it will be printed.
    const std::size_t j = measured_word_end(text, 0, i, std::min(n, fit + cap), n, w1, &w, measure);
    if (w <= w1) {
      fit = j;
      fit_width = w;
      any_word = true;
    }
    i = j;
    // A line that is exactly full stops here too, without measuring a word that could not fit any
    // more.
    if (w >= w1) break;
  }
  std::size_t count = fit;
  if (!any_word && text[0] != ' ') {
    // Not even the first word fits: the line gets as many of its characters as it holds.
    count = 1;
    while (count < n && width(text, count + 1, data) <= w1) ++count;
  } else if (fit < n) {
    while (count < n && text[count] == ' ') ++count;
    // Blanks after the last fitting word stay on this line, so the next one begins with a word.
    // Example at 10 units a character, w1 and w2 100: "ab " before an 8-letter word gives 3, as
    // the word fits on the next line. Before a 15-letter word, too wide for any line, it gives 10:
    // the word is broken and seven of its letters fill this line.
    int alone = 0;
    const std::size_t word_end =
        measured_word_end(text, count, count, std::min(n, count + cap), n, w2, &alone, measure);
    if (word_end > count && alone > w2)
      while (count < word_end && width(text, count + 1, data) <= w1) ++count;
  }
  // Measured again only when blanks or part of a word were added behind the last fitting word.
  if (extent) *extent = count == fit ? fit_width : width(text, count, data);
  return count;
}

// --- The printer's surface ---------------------------------------------------------------

std::uint32_t ListPrintSurface::now() { return static_cast<std::uint32_t>(std::time(nullptr)); }

void ListPrintSurface::report_out_of_memory(WindowRef) { message_box(IDS_OUT_OF_MEMORY, 0, 0); }

void set_list_print_backend(PrintCalls* calls, ListPrintSurface* surface) {
  g_calls = calls;
  g_surface = surface;
}

void list_bold_logfonts(const LogFont16& base, LogFont16* bold, LogFont16* title) {
  LogFont16 copy = base;
  // A base font that is already bold goes to 900, so the bold faces still stand out from it. The
  // title font is this bolder one with an underline.
  copy.lfWeight = static_cast<std::int16_t>(base.lfWeight >= 700 ? 900 : 700);
  if (bold) *bold = copy;
  copy.lfUnderline = 1;
  if (title) *title = copy;
}

// --- The engine --------------------------------------------------------------------------

void tenths_mm_to_device(const ListPageGeometry& page, int y, int x, int* out_x, int* out_y) {
  // Multiplying before dividing keeps the precision, and 64 bits keep the product from
  // overflowing. Example: 2400 units over 203 mm make 236 units of 20 mm (x = 200). A device that
  // reports no size gives 0 instead of a division by zero.
  const std::int64_t across = page.horzsize_mm > 0
                                  ? static_cast<std::int64_t>(page.horzres) * x / page.horzsize_mm / 10
                                  : 0;
  const std::int64_t down = page.vertsize_mm > 0
                                ? static_cast<std::int64_t>(page.vertres) * y / page.vertsize_mm / 10
                                : 0;
  if (out_x) *out_x = static_cast<int>(across);
  if (out_y) *out_y = static_cast<int>(down);
}

void enable_frame_windows(bool enable) {
  if (g_calls) g_calls->enable_frame(enable);
}

std::string list_document_name() {
  char name[kValueBufferSize];
  load_text(kDocumentNameText, name, sizeof name);
  const char* path = document_path();
  const std::string program = text(kProgramNameText);
  const std::string file = path ? std::string(path) : text(kUntitledText);
  replace_text_ci(name, "%AP%", program.c_str(), sizeof name);
  // The file name goes in last, so a path that happens to contain %AP% is left as it is.
  replace_text_ci(name, "%FN%", file.c_str(), sizeof name);
  return name;
}

void reset_list_dc() {
  if (g_surface && list_printer) g_surface->reset_dc(list_printer->current_font);
}

int select_list_font(int index, int* previous) {
  // On failure neither the font nor *previous changes, so callers set *previous beforehand or
  // check the result before restoring.
  ListPrinter* lp = list_printer;
  if (!lp || !g_surface || index < 0 || index > kListFontBold || !g_surface->has_font(index))
    return 0;
  g_surface->select_font(index);
  if (previous) *previous = lp->current_font;
  lp->current_font = index;
  return 1;
}

void set_list_position(int x, int y) {
  if (!list_printer) return;
  list_printer->x = x;
  list_printer->y = y;
}

int list_text_width(const char* text, std::size_t n) {
  if (!list_printer || !list_printer->device || !g_surface || !text) return 0;
  // n may exceed the text's length; only the characters up to the terminator are measured.
  return g_surface->text_width(text, std::min(n, std::strlen(text)));
}

// Each stage is recorded once its step has something to undo, and any failure falls through to
// end_list_print_job, which undoes just that much. On a return of 0 the device is therefore gone
// already.
int start_list_print_job() {
  ListPrinter* lp = list_printer;
  if (!lp || !g_calls || !g_surface) return 0;
  ListPrintDevice* device = alloc_record<ListPrintDevice>();
  if (!device) {
    g_surface->report_out_of_memory(lp->owner);
    return 0;
  }
  lp->device = device;
  // Not empty, so that the first start_list_page counts page 1.
  device->page_empty = false;
  bool ok = g_calls->create_dc('D') > 0;
  if (ok) {
    device->stage = LIST_STAGE_DC;
    ok = set_up_page(lp);
    // Set even when set_up_page finds the text area too small, because the fonts exist by then and
    // must be deleted.
    device->stage = LIST_STAGE_FONTS;
  }
  if (ok) {
    // Clears a Cancel left from an earlier job. It has to happen before the dialog appears, or a
    // Cancel in this job could be lost.
    print_aborted = false;
    g_surface->arrow_cursor();
    g_calls->create_progress_dialog(0);
    // Set before the abort procedure is installed, so that a failure there still closes the
    // dialog.
    device->stage = LIST_STAGE_DIALOG;
    const int result = g_calls->set_abort_proc();
    if (result <= 0) {
      report_spooler_failure(result);
      ok = false;
    }
  }
  if (ok) {
    const std::string name = list_document_name();
    // The PrintDelay wait counts from this moment, so time spent on printing the pages is part of
    // the delay.
    device->start_tick = g_calls->tick_count();
    const int result = g_calls->start_doc(name.c_str());
    if (result <= 0) {
      report_spooler_failure(result);
      ok = false;
    } else {
      device->error = false;
      device->stage = LIST_STAGE_DOCUMENT;
    }
  }
  if (ok) {
    // The frame goes off only when the document is open; on the failure paths above it was never
    // disabled and is not enabled again.
    enable_frame_windows(false);
    device->stage = LIST_STAGE_FRAME_OFF;
  }
  if (!ok) end_list_print_job();
  return ok ? 1 : 0;
}

// Returns 1 only when EndDoc succeeded. A failed or cancelled document, and a job that never
// opened one, give 0 although they are cleaned up completely.
int end_list_print_job() {
  ListPrinter* lp = list_printer;
  ListPrintDevice* device = lp ? lp->device : nullptr;
  if (!device) return 0;
  const int stage = device->stage;
  int ended = 0;
  if (stage >= LIST_STAGE_DOCUMENT) {
    if (device->error || print_aborted) {
      // A document that a failed call or Cancel left open is taken back, not printed.
      g_calls->abort_doc();
    } else {
      wait_print_delay(device);
      // Cancel still works during the wait, so it is checked once more before the document is
      // handed over.
      if (print_aborted) {
        g_calls->abort_doc();
      } else {
        const int result = g_calls->end_doc();
        if (result <= 0)
          report_spooler_failure(result);
        else
          ended = 1;
      }
    }
  }
  // The frame stays off through the PrintDelay wait: its messages are pumped with the
  // document still open, and no command may run inside the job.
  if (stage >= LIST_STAGE_FRAME_OFF) enable_frame_windows(true);
  // The frame is enabled before the dialog goes, so Windows has an enabled window of the program
  // to activate when the dialog closes.
  if (stage >= LIST_STAGE_DIALOG) g_calls->destroy_progress_dialog();
  if (stage >= LIST_STAGE_DC) {
    // The fonts go before the DC they were made for.
    if (stage >= LIST_STAGE_FONTS) g_surface->delete_fonts();
    g_calls->release_dc();
  }
  // The printer forgets the device before it is freed, so a second call finds nothing to do and
  // returns 0.
  lp->device = nullptr;
  free_record(device);
  return ended;
}

int start_list_page() {
  ListPrinter* lp = list_printer;
  ListPrintDevice* device = lp ? lp->device : nullptr;
  if (!device) return 0;
  // A page that got nothing is used again; the next page is counted only when the last one
  // had output. Its StartPage waits for the page's first output.
  if (!device->page_empty) ++lp->page_counter;
  // A new job comes here with page_counter 0 and page_empty false, so its first page becomes 1.
  // The flag then stays set until print_list_run prints something.
  device->page_empty = true;
  set_list_position(lp->text_left, lp->text_top);
  return device->error || print_aborted ? 0 : 1;
}

int finish_list_page() {
  ListPrinter* lp = list_printer;
  ListPrintDevice* device = lp ? lp->device : nullptr;
  if (!device) return 0;
  // A page without output was never started, so it must not be ended either; it gets no header and
  // counts as finished.
  if (device->page_empty) return 1;
  if (device->error) return 0;
  char status[kValueBufferSize];
  char format[kValueBufferSize];
  load_text(kPrintingStatusText, format, sizeof format);
  // The loaded text is the format here, so it must take just the page number.
  std::snprintf(status, sizeof status, format, lp->page_counter);
  g_surface->show_status(status);
  // The header and footer come last, when it is certain that the page has text. Their positions
  // are absolute, so the order of output does not show on paper.
  print_list_header_footer();
  if (device->error) return 0;
  // 0 means that the user cancelled: the page is then left unended and 0 is returned, so the
  // caller stops.
  int result = g_calls->query_abort();
  if (result) {
    const int ended = g_calls->end_page();
    // Asked again because Cancel may have been pressed while the page was being ended.
    result = g_calls->query_abort();
    // Ending a page can leave the DC with default attributes, so the current font is put back
    // before the next page measures or prints.
    reset_list_dc();
    if (ended <= 0) {
      report_spooler_failure(ended);
      return 0;
    }
  }
  return result ? 1 : 0;
}

int list_new_page() {
  const int finished = finish_list_page();
  return finished ? start_list_page() : 0;
}

int list_new_line() {
  ListPrinter* lp = list_printer;
  if (!lp || !lp->device) return 0;
  lp->x = lp->text_left;
  lp->y += lp->line_height + lp->external_leading;
  // The whole line must fit. With height 50, leading 5 and text_bottom 3000, a line at 2945 is
  // followed by one at 3000, which would end at 3050, so a new page begins and the position goes
  // to its top left.
  if (lp->y + lp->line_height > lp->text_bottom) return list_new_page();
  return 1;
}

int print_list_text(const char* text, int x, int right, int flags) {
  // A null text has length 0 and so counts as printed.
  return print_list_run(text, text ? std::strlen(text) : 0, x, right, flags);
}

void print_header_line(const char* template_text) {
  ListPrinter* lp = list_printer;
  if (!lp || !template_text || !*template_text) return;
  const HeaderLineParts parts = split_header_line(template_text, lp->page_counter);
  print_list_text(parts.left.c_str(), lp->text_left, lp->text_right, kListTextMove | kListTextClip);
  if (parts.right.empty()) return;
  const int width = g_surface->text_width(parts.right.data(), parts.right.size());
  // The right part ends at the right edge unless it would run into the left part, whose end lp->x
  // holds. With text_right 2000 and width 300 it starts at 1700, or at 1800 when the left part
  // reaches there, and is then clipped at 2000.
  const int x = std::max(lp->text_right - width, lp->x);
  print_list_text(parts.right.c_str(), x, lp->text_right, kListTextClip);
}

void print_list_header_footer() {
  ListPrinter* lp = list_printer;
  if (!lp || !lp->device || !g_surface) return;
  // The font and the position belong to the list's text; both are saved and put back, so the
  // caller does not notice that the header was printed in between.
  int previous = lp->current_font;
  select_list_font(kListFontNormal, &previous);
  int unused = 0, thickness = 0, distance = 0;
  const ListPageGeometry page = g_surface->geometry();
  tenths_mm_to_device(page, kListRuleThickness, 0, &unused, &thickness);
  tenths_mm_to_device(page, kListRuleDistance, 0, &unused, &distance);
  // On a coarse device the thickness can round down to 0, which would leave no rule to draw.
  thickness = std::max(thickness, 1);
  const int x = lp->x, y = lp->y;
  if (lp->has_header) {
    set_list_position(lp->left, lp->top);
    print_header_line(lp->header_template);
    g_surface->rule(lp->left, lp->right, lp->top + lp->line_height + distance, thickness);
  }
  if (lp->has_footer) {
    // The footer's line stands on the bottom margin with its rule above it, the mirror image of
    // the header.
    set_list_position(lp->left, lp->bottom - lp->line_height);
    print_header_line(lp->footer_template);
    g_surface->rule(lp->left, lp->right, lp->bottom - lp->line_height - distance, thickness);
  }
  set_list_position(x, y);
  select_list_font(previous, nullptr);
}

int print_wrapped_text(const char* text, int x, int hanging_indent) {
  ListPrinter* lp = list_printer;
  if (!lp || !lp->device || !g_surface || !text) return 0;
  // Moves only forwards: text printed earlier on this line is continued, not overprinted.
  if (lp->x < x) lp->x = x;
  // With x 100 and a hanging indent of 200, the text starts at 100 and the lines after it start at
  // 300.
  const int continuation = x + hanging_indent;
  bool first_portion = true;
  const char* line = text;
  for (;;) {
    const char* line_end = std::strstr(line, "\r\n");
    std::size_t rest = line_end ? static_cast<std::size_t>(line_end - line) : std::strlen(line);
    const char* portion = line;
    while (rest > 0) {
      int start = continuation;
      if (first_portion) {
        // An earlier text may have filled the line completely; this one then begins on a new line,
        // at the continuation indent.
        if (lp->x >= lp->text_right) {
          if (!list_new_line()) return 0;
        } else {
          start = lp->x;
        }
        first_portion = false;
      }
      int extent = 0;
      // The first width is what is left of this line and the second is a full continuation line,
      // which tells the wrapping whether a long word is better moved down or broken.
      const std::size_t count = wrap_text_to_width(portion, rest, lp->text_right - start,
                                                   lp->text_right - continuation, &extent,
                                                   surface_width, nullptr);
      // Without the move flag the run is not measured a second time; the position is set from the
      // extent the wrapping has already worked out.
      if (!print_list_run(portion, count, start, lp->text_right, 0)) return 0;
      lp->x = start + extent;
      portion += count;
      rest -= count;
      // No new line follows the last portion, so a later call can continue on the same line.
      if (rest > 0 && !list_new_line()) return 0;
    }
    if (!line_end) break;
    if (!list_new_line()) return 0;
    // Text after a CR LF starts at the continuation indent even when nothing stood before the
    // break. An empty line just moves the position down.
    first_portion = false;
    line = line_end + 2;
  }
  // Blanks kept at the end of a line can carry the position past the right edge. Moving on here
  // gives the next text a usable start.
  if (lp->x > lp->text_right) {
    if (!list_new_line()) return 0;
    lp->x = continuation;
  }
  return 1;
}

int print_list_title(const char* text) {
  int previous = kListFontNormal;
  // Without a title font the text is printed in the current one, and there is then no font to
  // restore.
  const bool selected = select_list_font(kListFontTitle, &previous) != 0;
  const int printed = list_printer ? print_wrapped_text(text, list_printer->text_left, 0) : 0;
  if (selected) select_list_font(previous, nullptr);
  return printed && list_new_line() ? 1 : 0;
}

int open_list_printer(WindowRef owner, const char* header, const char* footer) {
  ListPrinter* lp = alloc_record<ListPrinter>();
  if (!lp) {
    if (g_surface) g_surface->report_out_of_memory(owner);
    return 0;
  }
  // Published before the job starts, because the start-up functions reach the printer through this
  // global.
  list_printer = lp;
  lp->owner = owner;
  lp->page_counter = 0;
  if (header) {
    lp->has_header = true;
    copy_bounded(lp->header_template, header, sizeof lp->header_template);
  }
  if (footer) {
    lp->has_footer = true;
    copy_bounded(lp->footer_template, footer, sizeof lp->footer_template);
  }
  if (start_list_print_job() && start_list_page()) return 1;
  // Needed when the job started but its first page did not. When the job itself failed it has
  // already cleaned up, and this call does nothing.
  end_list_print_job();
  list_printer = nullptr;
  free_record(lp);
  return 0;
}

int close_list_printer() {
  ListPrinter* lp = list_printer;
  if (!lp) return 0;
  int result = 0;
  if (lp->device) {
    // A job that failed, was cancelled or could not be ended did not print: 0, never 1.
    const int finished = !lp->device->error && !print_aborted ? finish_list_page() : 0;
    const int ended = end_list_print_job();
    // Both parts must succeed: a last page that could not be ended makes the result 0 even if the
    // document was closed.
    result = finished && ended ? 1 : 0;
  }
  list_printer = nullptr;
  free_record(lp);
  return result;
}

int begin_list_print(WindowRef owner) {
  // A second request is refused while one is active, since both would share the same globals.
  if (list_print_request || !g_calls || !g_surface) return 0;
  ListPrintRequest* request = alloc_record<ListPrintRequest>();
  if (!request) {
    g_surface->report_out_of_memory(owner);
    return 0;
  }
  request->owner = owner;
  request->print_time = g_surface->now();
  // Set before the header is expanded, which takes its date and time from the request.
  list_print_request = request;
  g_job_guard.emplace();
  char header[kListTemplateSize];
  if (list_header_enabled) expand_print_placeholders(header, sizeof header, list_header_template);
  if (open_list_printer(owner, list_header_enabled ? header : nullptr, nullptr)) return 1;
  // Undoes the steps above in reverse; open_list_printer has already removed its own printer and
  // device.
  g_job_guard.reset();
  list_print_request = nullptr;
  free_record(request);
  return 0;
}

int end_list_print() {
  if (!list_print_request) return 0;
  const int result = close_list_printer();
  // Released only after the document is closed, because closing it can still pump messages during
  // the PrintDelay wait.
  g_job_guard.reset();
  free_record(list_print_request);
  list_print_request = nullptr;
  return result;
}

// --- The Structure list's engine ----------------------------------------------------------

namespace {

void engine_set_page_header(bool enabled, const char* header_template) {
  // The template is expanded by begin_list_print, so a change made during a job shows only in the
  // next one. Switching the header off also empties the template.
  list_header_enabled = enabled;
  copy_bounded(list_header_template, enabled && header_template ? header_template : "",
               sizeof list_header_template);
}
void engine_set_page_counter(unsigned page) {
  // Renumbers the current page, and the following pages count on from there. Before
  // begin_list_print there is no printer and the call has no effect.
  if (list_printer) list_printer->page_counter = page;
}
// The layout values exist only between begin_list_print and end_list_print; outside a job they
// read as 0.
int engine_text_left() { return list_printer ? list_printer->text_left : 0; }
int engine_text_right() { return list_printer ? list_printer->text_right : 0; }
int engine_average_char_width() { return list_printer ? list_printer->average_char_width : 0; }

}  // namespace

void fill_list_print_engine(ListPrintEngine* engine) {
  // The table holds plain functions without a context pointer, so whoever uses it works on the one
  // job held in the globals above.
  if (!engine) return;
  engine->set_page_header = engine_set_page_header;
  engine->begin_list_print = begin_list_print;
  engine->set_page_counter = engine_set_page_counter;
  engine->print_list_title = print_list_title;
  engine->print_wrapped_text = print_wrapped_text;
  engine->list_new_line = list_new_line;
  engine->end_list_print = end_list_print;
  engine->text_width = list_text_width;
  engine->text_left = engine_text_left;
  engine->text_right = engine_text_right;
  engine->average_char_width = engine_average_char_width;
}

}  // namespace zent
