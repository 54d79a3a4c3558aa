// Going to a source line: the line rules of the Line dialog and the walk that finds the
// construct a source line came from.
#include "editor/line_search.h"

#include <algorithm>
#include <cstring>

#include "core/formats/segment_bodies.h"
#include "editor/selection.h"
#include "editor/view_commands.h"

namespace zent {

namespace {

// Turns a typed line number into a construct shown and selected in a working view. Typed text is
// first checked against the valid range. The search then copies the current view, moves the copy
// to the top segment and walks the diagram depth first, so the segment the copy shows is always
// the one whose list is being walked. Candidates gather in the query while the walk runs, and a
// body that still has to be read is entered in the first pass only when sorted line numbers say
// the line can lie there. The caret helpers work on the query's view afterwards, so they must run
// before free_line_query. A line of 0, also returned for a null construct, means no line.
std::uint16_t line_of(const Construct* c) { return c ? c->line : 0; }

LineNumberDialogValues g_last_line_text{};

}  // namespace

// --- Line rules --------------------------------------------------------------------------------

bool is_valid_line_range(const Construct* root, unsigned long line) {
  return line != 0 && line <= kMaxSourceLine && line >= line_of(root);
}

// The cheap range check runs first, since has_line_numbers may have to read bodies from file.
bool is_valid_line_number(Construct* root, unsigned long line) {
  return root && is_valid_line_range(root, line) && has_line_numbers(root) == 1;
}

bool parse_line_number_text(const char* text, const Construct* root, std::uint16_t* line) {
  if (!text || !*text) return false;
  unsigned long value = 0;
  std::size_t digits = 0;
  for (const char* p = text; *p; ++p) {
    // Leading zeros count as digits: "00012" gives 12, while "000012" is refused. Stopping at the
    // sixth digit also keeps value at 99999 or less, so the multiplication cannot overflow.
    if (*p < '0' || *p > '9' || ++digits > kLineNumberDigits) return false;
    value = value * 10 + static_cast<unsigned long>(*p - '0');
  }
  if (!is_valid_line_range(root, value)) return false;
  // The range check has capped value at 32767, so the cast loses nothing.
  if (line) *line = static_cast<std::uint16_t>(value);
  return true;
}

LineNumberDialogValues line_number_dialog_start() { return g_last_line_text; }

bool accept_line_number_text(const char* field_text, const Construct* root,
                             LineNumberDialogValues* values) {
  std::uint16_t line = 0;
  if (!values || !parse_line_number_text(field_text, root, &line)) return false;
  // Clearing the whole field first supplies the terminator, which the memcpy below does not copy.
  // field_text must therefore not point into values->text.
  std::memset(values->text, 0, sizeof values->text);
  std::memcpy(values->text, field_text, std::strlen(field_text));  // at most five digits
  values->line = line;
  g_last_line_text = *values;
  return true;
}

void reset_line_number_text() { g_last_line_text = LineNumberDialogValues{}; }

// A lone CR or LF is not counted: "a\r\nb\r\nc" gives 2, that is, three lines. Reading p[1] stays
// inside the text because p[0] is not the terminator.
int count_text_line_breaks(const char* text) {
  int n = 0;
  for (const char* p = text; p && *p; ++p)
    if (p[0] == '\r' && p[1] == '\n') ++n;
  return n;
}

bool is_preferable_line_match(const Construct* earlier, const Construct* candidate) {
  if (!earlier) return true;
  if (earlier->kind != KIND_STATEMENT) return true;
  // A statement keeps its line against what is not a statement, and a statement of three
  // or more lines keeps it against later statements too.
  return candidate && candidate->kind == KIND_STATEMENT &&
         count_text_line_breaks(get_construct_text(earlier)) < 2;
}

// --- The bound of one body ------------------------------------------------------------------------

namespace {

void collect_lines(const Construct* list, const Construct* title_of,
                   std::vector<BodyLineIndex::Entry>* out);

}  // namespace

void BodyLineIndex::build(const Construct* body) {
  entries_.clear();
  collect_lines(body, nullptr, &entries_);
  // Entries with equal lines may end up in either order; the bound depends only on the line value,
  // so this does not matter.
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.line < b.line; });
  built_ = true;
}

bool BodyLineIndex::line_can_lie_in(const Construct* segment, unsigned line) const {
  const unsigned own = line_of(segment);
  if (own == 0) return true;
  if (line < own) return false;
  auto it = std::upper_bound(entries_.begin(), entries_.end(), own,
                             [](unsigned l, const Entry& e) { return l < e.line; });
  // The segment's own title lies above its body in the source: it bounds nothing.
  while (it != entries_.end() && it->title_of == segment) ++it;
  return it == entries_.end() || line < it->line;
}

namespace {

// Every construct of the list and below, the title lists of segments (tagged with their
// segment) but not their bodies.
void collect_lines(const Construct* list, const Construct* title_of,
                   std::vector<BodyLineIndex::Entry>* out) {
  for (const Construct* c = list; c; c = c->next) {
    if (c->line) out->push_back({c->line, title_of});
    // The body is left out without asking for it, so building the index reads nothing from file.
    if (c->kind == KIND_SEGMENT) {
      collect_lines(get_child(c, ROLE_HEADER), c, out);
      continue;
    }
    for_each_child_list(1, const_cast<Construct*>(c), [&](Construct* child) {
      collect_lines(child, title_of, out);
      return 0;
    });
  }
}

// One walk for the wanted line.
class LineWalk {
 public:
  LineWalk(LineQuery* query, Construct* root, unsigned line) : q_(query), root_(root), line_(line) {}

  // True when the exact match was found and selected.
  bool run() {
    // Both passes start with no candidates; bodies_loaded is left alone and adds up over them.
    q_->exact = q_->exact_segment = q_->preceding = q_->preceding_segment = nullptr;
    BodyLineIndex none;
    visit_list(root_, &none, nullptr);
    return done_;
  }

 private:
  // `index` is the bound of the body the list lies in, built from `body` on first use.
  void visit_list(Construct* list, BodyLineIndex* index, const Construct* body) {
    for (Construct* c = list; c && !done_; c = c->next) visit(c, index, body);
  }

  void note(Construct* c) {
    const unsigned n = c->line;
    // A later construct on the same line can replace an earlier one, and children are visited
    // after their parent, so a match tends to move inward until a statement holds the line.
    if (n == line_ && is_preferable_line_match(q_->exact, c)) {
      q_->exact = c;
      q_->exact_segment = q_->view->shown_segment;
    }
    if (n != 0 && n < line_) {
      const unsigned have = line_of(q_->preceding);
      if (!q_->preceding || have < n || (have == n && is_preferable_line_match(q_->preceding, c))) {
        q_->preceding = c;
        q_->preceding_segment = q_->view->shown_segment;
      }
    }
  }

  void visit(Construct* c, BodyLineIndex* index, const Construct* body) {
    note(c);
    if (c->kind != KIND_SEGMENT) {
      for_each_child_list(1, c, [&](Construct* child) {
        visit_list(child, index, body);
        return done_ ? 1 : 0;
      });
      return;
    }
    // The title is walked while the enclosing segment is still shown, so a match in it is recorded
    // with that enclosing segment. For the top segment this is the top segment itself.
    visit_list(get_child(c, ROLE_HEADER), index, body);
    if (done_) return;
    const bool top = c == root_;
    // Read before the view enters the segment, because entering it can load the body and the count
    // below needs the earlier state.
    const bool loaded = (segment_flags(c) & SEGMENT_BODY_LOADED) != 0;
    if (!top && !loaded && q_->first_pass) {
      if (!index->built()) index->build(body);
      if (!index->line_can_lie_in(c, line_)) return;
    }
    if (!top) {
      // A segment that cannot be shown is passed over with its body; the walk goes on with its
      // neighbours.
      if (!set_view_segment(q_->view, c, VIEW_SEGMENT_CLEAR_SELECTION)) return;
      if (!loaded) ++q_->bodies_loaded;
    }
    BodyLineIndex inner;
    Construct* inner_body = segment_body(c);
    visit_list(inner_body, &inner, inner_body);
    if (done_) return;
    // The match is selected only after the whole body has been walked, so that later constructs
    // could still replace it, but before the view leaves the segment it belongs to.
    if (q_->exact && q_->exact_segment == c) {
      set_view_selection(q_->view, q_->exact, q_->exact);
      done_ = true;
      return;
    }
    // Going up again keeps the shown segment in step with the recursion; otherwise note would
    // record the wrong segment for the constructs that follow.
    if (q_->view->shown_segment != root_) view_enclosing_segment(q_->view, VIEW_UP_SELECT);
  }

  LineQuery* q_;
  Construct* root_;
  unsigned line_;
  bool done_ = false;
};

// One search for `line`; a line between constructs that the preceding one's text reaches
// lies in that construct, which the walk has already met: it is shown where it was met.
bool search_line(LineQuery* query, Construct* root, unsigned line) {
  if (LineWalk(query, root, line).run()) return true;
  Construct* before = query->preceding;
  return !query->exact && before &&
         line_of(before) + static_cast<unsigned>(count_text_line_breaks(get_construct_text(before))) >= line &&
         select_preceding_match(query);
}

}  // namespace

// --- The query ------------------------------------------------------------------------------------

void free_line_query(LineQuery* query) {
  if (!query || !query->view) return;
  // The window came from the source view, so it is taken out of the record before the record is
  // freed.
  query->view->window = nullptr;
  free_view(query->view);
  query->view = nullptr;
}

int find_line_element(unsigned line, LineQuery* query, bool no_second_pass, const ViewWindow* source) {
  Construct* root = diagram_root();
  if (!query || !root) return 0;
  if (query->line_numbers_checked ? !is_valid_line_range(root, line) : !is_valid_line_number(root, line)) return 0;
  // A record left by an earlier search is released first, which lets callers reuse a query.
  free_line_query(query);
  query->view = new_view(source ? source->window : nullptr, source);
  if (!query->view) return 0;
  ViewWindow* view = query->view;
  if (!source || !view->shown_segment) set_view_segment(view, root, VIEW_SEGMENT_CLEAR_SELECTION);
  view_top_segment(view, root, 0);
  if (view->shown_segment != root) return 0;
  // What the window last painted stays the window's: the walk shows segments only in its copy.
  Construct* painted = source ? source->painted_segment : nullptr;
  // Saved before the walk, since showing segments may change the paint state of the copy; both
  // values are put back after the passes.
  const std::int16_t pending = source ? source->paint_pending : 0;
  query->first_pass = true;
  bool found = search_line(query, root, line);
  if (!found && !no_second_pass) {
    // With first_pass off, visit no longer asks the line bound and enters bodies the first pass
    // left out. This finds lines that do not follow the order of the diagram.
    query->first_pass = false;
    found = search_line(query, root, line);
  }
  view->painted_segment = painted;
  view->paint_pending = pending;
  return 1;
}

int find_line_element(unsigned line, LineQuery* query, bool no_second_pass) {
  return find_line_element(line, query, no_second_pass, current_view);
}

void set_caret_to_line(unsigned line, LineQuery* query) {
  if (!query || !query->view || !query->exact) return;
  const char* text = get_construct_text(query->exact);
  if (!text) return;
  const int last = count_text_line_breaks(text);
  int wanted = static_cast<int>(line) - static_cast<int>(query->exact->line);
  wanted = std::max(0, std::min(wanted, last));
  int start = 0, length = 0;
  text_line_span(text, wanted, &start, &length);
  query->view->caret = TextPosition{0, static_cast<std::int16_t>(wanted)};
  query->view->anchor = TextPosition{static_cast<std::int16_t>(length), static_cast<std::int16_t>(wanted)};
}

void set_caret_to_last_line(LineQuery* query) {
  if (!query || !query->view || !query->view->selection_first) return;
  const char* text = get_construct_text(query->view->selection_first);
  if (!text) return;
  const TextPosition at{0, static_cast<std::int16_t>(count_text_line_breaks(text))};
  query->view->caret = at;
  query->view->anchor = at;
}

bool select_preceding_match(LineQuery* query) {
  if (!query || !query->view || !query->preceding || !query->preceding_segment) return false;
  // The view moves before the query changes, so a failure leaves the old match in place.
  if (query->view->shown_segment != query->preceding_segment &&
      !set_view_segment(query->view, query->preceding_segment, VIEW_SEGMENT_CLEAR_SELECTION))
    return false;
  query->exact = query->preceding;
  query->exact_segment = query->preceding_segment;
  set_view_selection(query->view, query->exact, query->exact);
  return true;
}

void select_top_title(LineQuery* query) {
  Construct* root = diagram_root();
  if (!query || !query->view || !root) return;
  Construct* title = get_child(root, ROLE_HEADER);
  if (title) set_view_selection(query->view, title, last_in_list(title));
}

}  // namespace zent
