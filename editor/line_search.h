// Going to a source line: which construct a line of the source file came from, found by
// walking the diagram with a working window record, and the line validity rules of the
// Line dialog.
//
// The search enters a segment whose body is only on file when the wanted line can lie in
// it. That bound is computed once per enclosing body (its line numbers sorted once), so one
// search reads only the bodies on the way to the line and stays linear in the diagram.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/model/construct.h"
#include "editor/view.h"

namespace zent {

constexpr unsigned kMaxSourceLine = 32767;
constexpr std::size_t kLineNumberDigits = 5;

// A line is one the diagram can hold: not 0, not above 32767 and not below the line of the
// top segment (`root`). `is_valid_line_number` also wants line numbers in the diagram
// (`has_line_numbers`); `is_valid_line_range` does not look at them.
bool is_valid_line_range(const Construct* root, unsigned long line);
bool is_valid_line_number(Construct* root, unsigned long line);

// The text of the Line dialog's field read as a line: an unsigned decimal number of at most
// five digits (no sign, no blanks, no other characters) that `is_valid_line_range` accepts
// for `root`. The number in *line (may be null) when valid.
bool parse_line_number_text(const char* text, const Construct* root, std::uint16_t* line);

// The Line dialog's values: the text typed last (prefills the field next time) and the
// accepted line.
struct LineNumberDialogValues {
  char text[kLineNumberDigits + 1];
  std::uint16_t line;
};
// The values the dialog opens with: the last accepted text (empty at first).
LineNumberDialogValues line_number_dialog_start();
// OK with the field's text: true when it is valid; the values then hold it and it becomes
// the last accepted text. False leaves everything as it was (the dialog stays open).
bool accept_line_number_text(const char* field_text, const Construct* root,
                             LineNumberDialogValues* values);
// Forgets the last accepted text (a new document; tests).
void reset_line_number_text();

// Whether `candidate` replaces `earlier` as the construct of a line (both with that line):
// yes unless `earlier` is a statement and either the candidate is not one or the earlier
// statement's text holds two or more line breaks. A null `earlier` is always replaced.
bool is_preferable_line_match(const Construct* earlier, const Construct* candidate);

// Number of CR LF pairs in a text (0 for null).
int count_text_line_breaks(const char* text);

// --- The "line can lie in this segment" bound ---------------------------------------------------

// The line numbers met in one body, sorted once: every construct of the body with its child
// lists and the title lists of the segments in it, not their bodies. The title lines of a
// segment are tagged with it, so that its own title is left out of its bound.
class BodyLineIndex {
 public:
  struct Entry {
    std::uint16_t line;
    const Construct* title_of;  // the segment whose title holds it, else null
  };
  // Collects the lines of the body `body` (the first construct of a list).
  void build(const Construct* body);
  bool built() const { return built_; }
  // Whether line `line` can lie in the unloaded segment `segment` of this body: when the
  // segment has no line, or when `line` is not below the segment's line and below the next
  // line of the body after the segment's line (the segment's own title not counted); with
  // no such next line it can.
  bool line_can_lie_in(const Construct* segment, unsigned line) const;

 private:
  std::vector<Entry> entries_;
  bool built_ = false;
};

// --- One query -----------------------------------------------------------------------------------

struct LineQuery {
  ViewWindow* view = nullptr;          // working record: a copy of the current window's, moved
                                       // through the segments (owned; free_line_query)
  Construct* exact = nullptr;          // the construct of the line, null when none
  Construct* exact_segment = nullptr;  // the segment the working view showed when found
  Construct* preceding = nullptr;      // greatest line below the wanted one, null when none
  Construct* preceding_segment = nullptr;  // the segment the working view showed then
  bool first_pass = true;
  // Set by a caller that has already found line numbers in the diagram (has_line_numbers
  // may read every body on file): the search then checks only the line's range.
  bool line_numbers_checked = false;
  // Bodies this query read from the segment file (a measure for tests and the benchmark).
  unsigned long bodies_loaded = 0;
};

// Frees the working record (the query can be used again).
void free_line_query(LineQuery* query);

// Looks for the construct of `line` from the top segment, starting from a copy of `source`
// (the current window's record) moved to the top: a pass that enters unloaded bodies only
// where the line can lie, then, unless `no_second_pass` or when the first found something, a
// pass that enters every body. 0 for an invalid line (or no memory for the working record);
// else 1, and the query tells what was found: an exact match is selected in the working
// view, which shows its segment; without one the preceding candidate is kept.
int find_line_element(unsigned line, LineQuery* query, bool no_second_pass, const ViewWindow* source);
// The same from `current_view`.
int find_line_element(unsigned line, LineQuery* query, bool no_second_pass);

// The working view selects `line` inside the exact match's text: the caret at the start of
// that line and the anchor at its end (line = line - the match's line, kept inside the text's
// lines). Nothing without an exact match.
void set_caret_to_line(unsigned line, LineQuery* query);

// The working view's caret and anchor go to column 0 of the last line of the selected text.
void set_caret_to_last_line(LineQuery* query);

// The preceding candidate becomes the match: the working view shows the segment it was met
// in, with it selected. False (nothing changed) without a candidate or when that segment
// cannot be shown.
bool select_preceding_match(LineQuery* query);

// The title list of the top segment selected in the working view (nothing else to show).
void select_top_title(LineQuery* query);

}  // namespace zent
