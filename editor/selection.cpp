// Selection rules of a diagram window, text positions and their coordinates, and the
// rectangles of the highlight.
#include "editor/selection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "render/layout.h"
#include "render/output_device.h"
#include "render/position_query.h"

namespace zent {

namespace {

// Keeps a view's selection consistent and turns it into coordinates and rectangles to draw. A
// selection is a run of siblings in the ViewWindow, and text positions inside one construct are
// (column, line) pairs counted over CR LF breaks. Text functions go from position to line span to
// measured width, while position queries walk the laid-out segment to find where a construct
// stands. Both are combined for the caret point and the highlight. Measurements read the global
// output device at the moment of the call, so the segment must be laid out for that device first.
bool is_none(TextPosition p) { return p.column == -1 && p.line == -1; }

int device() { return output_device; }

const Extent& inset() { return draw_metrics.text_inset[device()]; }

const TextMetrics& metrics() { return draw_metrics.text_metrics[device()]; }

// Width of the first `count` characters of a line, the inset included (the text inset
// alone for none).
std::int32_t prefix_width(Measurer* dc, const char* line, int count) {
  // The inset is the floor for each width, so column 0 and an empty line share the same x, and a
  // selection rectangle over no characters comes out with left equal to right.
  if (count <= 0) return inset().w;
  return std::max<std::int32_t>(measure_text_line(dc, line, count).w, inset().w);
}

// Doubles as the index of the last line, since lines count from 0: "ab\r\ncd" gives 1. The -1 that
// a null text yields is turned into 0.
int count_pairs(const char* text) {
  TextPosition p = count_line_breaks(text, -1);
  return p.line < 0 ? 0 : p.line;
}

// The header child of the shown segment is drawn as its title, so its offset and its frame follow
// other rules than those of an ordinary construct.
bool is_shown_title(const Construct* c, const Construct* shown_segment) {
  return shown_segment && c && get_child(shown_segment, ROLE_HEADER) == c;
}

}  // namespace

const Construct* text_construct(const ViewWindow* view) {
  return view->search_hit ? view->search_hit : view->selection_first;
}

// --- The selection -------------------------------------------------------------------------

void set_view_selection(ViewWindow* view, Construct* first, Construct* last) {
  if (!view) return;
  view->selection_first = first;
  view->selection_last = last ? last : first;
  // With a search hit, text_construct refers the positions to the hit and not to the selection, so
  // anchor, caret and offset must survive a change of selection.
  if (!view->search_hit) {
    view->search_hit_offset = 0;
    view->anchor = {0, 0};
    view->caret = {0, 0};
  }
  view->selection_direction = SELECT_SINGLE;
}

void clear_view_selection(ViewWindow* view) { set_view_selection(view, nullptr, nullptr); }

bool order_sibling_range(Construct* a, Construct* b, Construct** first, Construct** last) {
  *first = nullptr;
  *last = nullptr;
  if (!a || !b) return false;
  // list_contains takes the element sought and then the one to start from: b reachable from a
  // means that a comes first.
  if (list_contains(b, a)) {
    *first = a;
    *last = b;
  } else if (list_contains(a, b)) {
    *first = b;
    *last = a;
  } else {
    return false;
  }
  return true;
}

bool selection_still_valid(const ViewWindow* view) {
  if (!view || !view->selection_first) return true;
  const Construct* shown = view->shown_segment;
  const Construct* first = view->selection_first;
  // Pointers are compared before any is followed: a construct that left the tree may be freed.
  if (!shown || !diagram_contains(shown, first) || !diagram_contains(shown, view->selection_last))
    return false;
  // Constructs in the list of the header are exempt from the test below. For the others, the
  // nearest enclosing segment must be the shown one, so a construct that belongs to another
  // segment inside the diagram is refused.
  bool in_title = list_contains(first, get_child(shown, ROLE_HEADER));
  if (!in_title && get_enclosing_segment(first) != shown) return false;
  return list_contains(view->selection_last, first);
}

bool is_caret_text_kind(const Construct* c) {
  return c && (c->kind == KIND_PLACEHOLDER || c->kind == KIND_STATEMENT || c->kind == KIND_FREE_FORMAT);
}

bool can_edit_selection_text(const ViewWindow* view) {
  return view && view->shown_segment && view->selection_first &&
         view->selection_first == view->selection_last && is_caret_text_kind(view->selection_first);
}

// Does not ask for a text, so a construct that is still empty can hold a caret, whereas
// has_text_position refuses an empty text.
bool has_text_caret(const ViewWindow* view) {
  return can_edit_selection_text(view) && !is_none(view->caret);
}

bool has_text_position(const ViewWindow* view) {
  if (!view) return false;
  const char* text = get_construct_text(text_construct(view));
  if (!text || !*text) return false;
  if (is_none(view->caret) || is_none(view->anchor)) return false;
  return view->search_hit ||
         (view->selection_first && view->selection_first == view->selection_last);
}

bool get_text_selection(const ViewWindow* view, TextPosition* start, TextPosition* end) {
  if (!has_text_position(view)) return false;
  TextPosition a = view->anchor;
  TextPosition c = view->caret;
  if (a.column == c.column && a.line == c.line) return false;
  // The line decides before the column: anchor (5, 1) and caret (2, 3) give the anchor as start
  // although its column is larger. The out pointers are written only when true is returned.
  bool anchor_first = a.line < c.line || (a.line == c.line && a.column < c.column);
  if (start) *start = anchor_first ? a : c;
  if (end) *end = anchor_first ? c : a;
  return true;
}

// --- Text positions ------------------------------------------------------------------------

TextPosition count_line_breaks(const char* text, int length) {
  if (!text) return kNoTextPosition;
  int n = 0;
  int after = 0;
  for (int i = 0; text[i] && (length < 0 || i < length); ++i) {
    // A pair counts only when both characters lie within the length. For "ab\r\ncd" the whole text
    // gives (2, 1), but a length of 3 cuts the pair, so the CR counts as an ordinary character and
    // the result is (3, 0).
    if (text[i] == '\r' && text[i + 1] == '\n' && (length < 0 || i + 1 < length)) {
      ++n;
      after = 0;
      ++i;
    } else {
      ++after;
    }
  }
  // TextPosition holds 16-bit parts, so both counts stop at 32767 rather than wrap to negative
  // values, which other functions take as unset.
  return TextPosition{static_cast<std::int16_t>(std::min(after, 32767)),
                      static_cast<std::int16_t>(std::min(n, 32767))};
}

void text_line_span(const char* text, int line, int* start, int* length) {
  *start = 0;
  *length = 0;
  if (!text) return;
  int begin = 0;
  int index = 0;
  int i = 0;
  for (; text[i]; ++i) {
    if (text[i] == '\r' && text[i + 1] == '\n') {
      if (index == line) break;
      ++index;
      begin = i + 2;
      ++i;
    }
  }
  // Stopped at the wanted line's break, or ran to the end: then the last line is taken.
  *start = begin;
  *length = i - begin;
}

int text_offset_of_position(const char* text, TextPosition position, int extra) {
  if (!text || position.column < 0 || position.line < 0) return 0;
  int start = 0;
  int length = 0;
  text_line_span(text, position.line, &start, &length);
  // For "ab\r\ncd", position (1, 1) with extra 0 gives 4 + 0 + 1 = 5. Extra is held between 0 and
  // the line's length before the column is added.
  int offset = start + std::min(std::max(extra, 0), length) + position.column;
  return std::min(offset, static_cast<int>(std::strlen(text)));
}

// --- Coordinates inside a construct --------------------------------------------------------

std::int32_t get_text_y_offset(const Construct* c, const Construct* shown_segment) {
  if (!c || is_shown_title(c, shown_segment) || !is_text_leaf(c)) return 0;
  const LayoutBox& box = c->layout[device()];
  std::int32_t h = box.extent.h;
  std::int32_t m = box.part_a.h;
  std::int32_t t = std::min<std::int32_t>(box.part_b.h, m);
  // The text part is the bottom strip of height m in a box of height h, and the text is centred in
  // that strip. With h 50, m 30 and t 20 the offset is 5 + 20 = 25. Limiting t to m keeps the
  // centring term from going negative.
  return (m - t) / 2 + h - m;
}

std::int32_t get_column_x(Measurer* dc, const Construct* c, int line, int column) {
  const char* text = get_construct_text(c);
  if (!text) return inset().w;
  int start = 0;
  int length = 0;
  text_line_span(text, line, &start, &length);
  int count = column < 0 ? length : std::min(column, length);
  return prefix_width(dc, text + start, count);
}

std::int32_t get_line_y(Measurer*, const Construct* c, int line, const Construct* shown_segment) {
  if (!c) return 0;
  if (line < 0) line = count_pairs(get_construct_text(c));
  std::int32_t y = get_text_y_offset(c, shown_segment) + inset().h + line * metrics().tmHeight;
  std::int32_t height = get_construct_extent_for(c, device(), shown_segment).h;
  // The upper bound is raised to 0 at least, because std::clamp requires its bounds to be in
  // order.
  return std::clamp<std::int32_t>(y, 0, std::max<std::int32_t>(height, 0));
}

int line_at_y(Measurer*, const Construct* c, std::int32_t y, const Construct* shown_segment) {
  if (!c) return 0;
  const std::int32_t offset = get_text_y_offset(c, shown_segment);
  const std::int32_t text_top = offset + inset().h;
  const std::int32_t font_height = std::max<std::int32_t>(metrics().tmHeight, 1);
  const std::int32_t height = get_construct_extent_for(c, device(), shown_segment).h;
  const char* text = get_construct_text(c);
  int last = text ? count_pairs(text)
                  : std::max<std::int32_t>((height - text_top) / font_height - 1, 0);
  if (y < text_top) return 0;
  if (y <= height + offset - metrics().tmDescent)
    return std::max<std::int32_t>((y - text_top) / font_height, 0);
  return std::max(last, 0);
}

int column_at_x(Measurer* dc, const Construct* c, int line, std::int32_t x) {
  const char* text = get_construct_text(c);
  if (!text || x <= inset().w) return 0;
  int start = 0;
  int length = 0;
  text_line_span(text, line, &start, &length);
  const char* chars = text + start;
  // Past this test x lies strictly between the inset and the line's full width, so the line has at
  // least one character and the search starts with a column on either side of x.
  if (x >= prefix_width(dc, chars, length)) return length;
  const std::int32_t ave = std::max<std::int32_t>(metrics().tmAveCharWidth, 1);

  // Successive approximation: each step is the distance in average characters, shorter
  // than the one before, until the search turns round after a step of one.
  int column = std::min<std::int32_t>(length, x / ave);
  int previous_step = 32767;
  int direction = 0;
  int last_column = -1, before_column = -1;
  std::int32_t last_width = 0, before_width = 0;
  for (int guard = 0; guard <= length + 64; ++guard) {
    std::int32_t w = prefix_width(dc, chars, column);
    before_column = last_column;
    before_width = last_width;
    last_column = column;
    last_width = w;
    int new_direction = w > x ? -1 : 1;
    // A turn after a step of one means that the last two columns tried are neighbours with x
    // between them, so only the choice of the nearer remains. Direction 0 marks the first pass,
    // which has nothing to turn from.
    if (direction != 0 && new_direction != direction && previous_step <= 1) break;
    int step = static_cast<int>(std::abs(w - x) / ave);
    // Each step is at least one column and, until it reaches one, smaller than the one before:
    // after a step of 5 at most 4 follow. That stops the search from swinging between two distant
    // columns when character widths vary.
    step = std::clamp(step, 1, std::max(previous_step - 1, 1));
    // Every column tried lies within the line.
    int next = std::clamp(column + new_direction * step, 0, length);
    // The step is never 0, so only the clamp can hold the column in place: the search has reached
    // an end of the line.
    if (next == column) return column;
    direction = new_direction;
    previous_step = step;
    column = next;
  }
  if (before_column < 0) return last_column;
  int lo = std::min(last_column, before_column);
  int hi = std::max(last_column, before_column);
  std::int32_t lo_w = lo == last_column ? last_width : before_width;
  std::int32_t hi_w = hi == last_column ? last_width : before_width;
  // Twice the distance against the whole gap, so that an odd gap has no false midpoint.
  std::int32_t twice = 2 * (x - lo_w);
  // With widths 20 and 27, x 23 gives 6 against 7 and takes the lower column, while x 24 gives 8
  // and takes the higher. An exact tie goes to the column measured last.
  if (twice > hi_w - lo_w) return hi;
  if (twice < hi_w - lo_w) return lo;
  return last_column;
}

PositionQuery query_construct_position(Canvas* dc, Construct* segment, const Construct* c) {
  PositionQuery q{};
  q.dc = dc;
  q.stop = segment;
  q.target = c;
  // The record starts zeroed, so a null segment or construct leaves result null, which callers
  // read as not found.
  if (segment && c) find_construct_position(segment, 0, 0, &q);
  return q;
}

Point get_construct_position(Canvas* dc, Construct* segment, const Construct* c) {
  PositionQuery q = query_construct_position(dc, segment, c);
  if (!q.result) return Point{-1, -1};
  return Point{q.result_x, q.result_y};
}

Point get_caret_point(Canvas* dc, const ViewWindow* view) {
  if (!view || !view->selection_first || is_none(view->caret)) return Point{-1, -1};
  Construct* c = view->selection_first;
  Point p = get_construct_position(dc, view->shown_segment, c);
  if (p.x < 0) return p;
  const char* text = get_construct_text(c);
  std::size_t n = text ? std::strlen(text) : 0;
  int line = view->caret.line;
  bool behind_final_break = n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n' &&
                            text_offset_of_position(text, view->caret, 0) == static_cast<int>(n);
  if (behind_final_break && line > 0) {
    --line;
    p.x += get_column_x(dc, c, line, -1);
  } else {
    p.x += get_column_x(dc, c, line, view->caret.column);
  }
  p.y += get_line_y(dc, c, line, view->shown_segment);
  return p;
}

// --- Highlight rectangles ------------------------------------------------------------------

bool is_rect_set(const Rect& r) {
  return !(r.left == -1 && r.top == -1 && r.right == -1 && r.bottom == -1);
}

Rect set_range_rect(const Construct* segment, const Construct* first, const Construct* last,
                    std::int32_t x, std::int32_t y) {
  Extent e;
  if (first == last && is_shown_title(first, segment) && segment_info(segment)) {
    e = segment_info(segment)->geometry[device()].title;
    return Rect{x, y, x + e.w, y + e.h};
  }
  if (first == last) {
    e = first->layout[device()].extent;
    return Rect{x, y, x + e.w, y + e.h};
  }
  // The sum is capped while still unsigned, so a very tall range cannot turn into a negative
  // height. The width is that of the first construct alone.
  std::int32_t h = static_cast<std::int32_t>(std::min<std::uint32_t>(range_height(first, last), 0x7FFF));
  return Rect{x, y, x + first->layout[device()].extent.w, y + h};
}

void inset_highlight_rect(Measurer* dc, Rect* r) {
  if (!dc || !r) return;
  Extent pixel = draw_metrics.pixel_size[output_mode];
  std::int32_t px = std::max<std::int32_t>(pixel.w, 1);
  std::int32_t py = std::max<std::int32_t>(pixel.h, 1);
  bool scaled = output_mode == OUTPUT_PAGE_PREVIEW || output_mode == OUTPUT_OVERVIEW;
  r->left += scaled ? px : 1;
  r->top += scaled ? py : 1;
  // A rectangle from 10 to 12 with a pixel of 3 moves its left to 13, past the right edge, and is
  // set back to 9 so that one pixel stays visible.
  if (r->left >= r->right) r->left = r->right - px;
  if (r->top >= r->bottom) r->top = r->bottom - py;
}

Rect get_range_rect(Canvas* dc, Construct* segment, Construct* first, Construct* last) {
  if (!first || !last || !segment) return kNoRect;
  Point p = get_construct_position(dc, segment, first);
  if (p.x < 0 && p.y < 0) return kNoRect;
  Rect r = set_range_rect(segment, first, last, p.x, p.y);
  inset_highlight_rect(dc, &r);
  return r;
}

std::vector<Rect> highlight_change_rects(const Rect& old_rect, const Rect& new_rect) {
  std::vector<Rect> out;
  auto add = [&out](Rect r) {
    if (r.left < r.right && r.top < r.bottom) out.push_back(r);
  };
  bool had = is_rect_set(old_rect);
  if (!is_rect_set(new_rect)) {
    if (had) add(old_rect);
    return out;
  }
  // From 10..50 to 20..70 the bands are 10..20 and 50..70, and the shared 20..50 stays untouched.
  // Where an edge did not move, its band is empty and add drops it.
  if (had && old_rect.left == new_rect.left && old_rect.right == new_rect.right &&
      std::max(old_rect.top, new_rect.top) <= std::min(old_rect.bottom, new_rect.bottom)) {
    // Inversion is its own inverse: only the bands that differ need drawing.
    add(Rect{new_rect.left, std::min(old_rect.top, new_rect.top), new_rect.right,
             std::max(old_rect.top, new_rect.top)});
    add(Rect{new_rect.left, std::min(old_rect.bottom, new_rect.bottom), new_rect.right,
             std::max(old_rect.bottom, new_rect.bottom)});
    return out;
  }
  if (had) add(old_rect);
  add(new_rect);
  return out;
}

std::vector<Rect> text_selection_rects(Measurer* dc, const ViewWindow* view, std::int32_t x,
                                       std::int32_t y) {
  std::vector<Rect> out;
  TextPosition start, end;
  if (!get_text_selection(view, &start, &end)) return out;
  const Construct* c = text_construct(view);
  const char* text = get_construct_text(c);
  const std::int32_t oy = y + get_text_y_offset(c, view->shown_segment);
  const std::int32_t descent = metrics().tmDescent;
  for (int line = start.line; line <= end.line; ++line) {
    int s = 0;
    int length = 0;
    text_line_span(text, line, &s, &length);
    int from = line == start.line ? std::min<int>(start.column, length) : 0;
    int to = line == end.line ? std::min<int>(end.column, length) : length;
    Rect r{x + prefix_width(dc, text + s, from), oy + text_lines_height(line) - descent,
           x + prefix_width(dc, text + s, to), oy + text_lines_height(line + 1) - descent};
    if (r.left < r.right && r.top < r.bottom) out.push_back(r);
  }
  return out;
}

void reset_highlight_rect(ViewWindow* view, int mode) {
  if (!view) return;
  int place;
  switch (mode) {
    case OUTPUT_WINDOW: place = HIGHLIGHT_SCREEN; break;
    case OUTPUT_PAGE_PREVIEW: place = HIGHLIGHT_PAGE_PREVIEW; break;
    case OUTPUT_OVERVIEW: place = HIGHLIGHT_OVERVIEW; break;
    default: return;
  }
  // An unset rectangle makes highlight_change_rects return only the new one, so nothing is
  // inverted at the old place. Modes without a stored highlight return before this and leave the
  // view unchanged.
  view->highlight_rects[place] = kNoRect;
  if (place == HIGHLIGHT_SCREEN && view->text_region) {
    if (view_system()) view_system()->delete_region(view->text_region);
    // Cleared along with the region, so that a second reset does not delete the same handle again.
    view->text_region = nullptr;
  }
}

}  // namespace zent
