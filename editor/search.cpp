// Find without the windows: matching, the scan of stored segment records, the walk over the
// diagram, the search dialog's record and the flow of the two search commands.
#include "editor/search.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/document/document.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/formats/segment_bodies.h"
#include "core/formats/text_stream.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/replace.h"
#include "editor/selection.h"
#include "editor/view_commands.h"

namespace zent {

// Shared state of one running search. run_search_command has the area set first (scope, start and
// end), then attaches the private view copy, and find_next_match clears the progress flags before
// each walk. The copy belongs to the command and is freed at its end, when the pointers are
// cleared too.
SearchWalk search_walk = {};
ViewWindow* search_previous_view = nullptr;
SearchScanCounters search_scan_counters = {};

void reset_search_scan_counters() { search_scan_counters = SearchScanCounters{}; }

namespace {

// Also the index of a text buffer's last byte, where init_search_dialog puts the terminator.
constexpr std::size_t kMaxSearchLength = kSearchTextSize - 1;

bool match_case_set() { return search_state && search_state->match_case; }

// Reads exactly n bytes of a record, counted; false for a short read or a failure.
bool read_counted(TextStream* stream, unsigned char* buffer, std::size_t n) {
  // The counter moves only after a full read, so a short read adds nothing to it.
  if (!read_record_bytes(stream, buffer, n)) return false;
  search_scan_counters.bytes_scanned += n;
  return true;
}

// The scan of one record at `offset`: 0 when the search text cannot lie in it, 1 when it may
// or when the record cannot be read in full (the load then reports what is wrong).
int scan_record(TextStream* stream, std::uint32_t offset, const char* search, std::size_t n) {
  // Counted before the seek, so a record that turns out to be unreadable is included.
  ++search_scan_counters.records_scanned;
  std::uint32_t record_length = 0;
  // Every failure on the way to the first window answers 1, never 0: a 0 would make the walk skip
  // the segment without a word.
  if (stream_seek(stream, static_cast<std::int32_t>(offset)) != static_cast<std::int32_t>(offset) ||
      !read_record_u32(stream, &record_length))
    return 1;
  search_scan_counters.bytes_scanned += sizeof record_length;
  // A length of 0 (read at once) or one shorter than the length itself bounds nothing.
  if (record_length < sizeof record_length) return 1;
  // The stored length includes its own four bytes: a length of 104 leaves 100 bytes to scan. The
  // check before this keeps the unsigned subtraction from wrapping.
  std::uint32_t remaining = record_length - static_cast<std::uint32_t>(sizeof record_length);

  // Windows of 4096 bytes, each beginning n - 1 bytes before the end of the one before, so
  // that a match across a border lies wholly in the next window. Only the bytes read in this
  // record are ever compared.
  unsigned char buffer[kSearchScanWindow];
  // Needs n of at least 1, which search_segment_source ensures; with 0 the subtraction would wrap
  // to a huge number.
  const std::size_t keep = n - 1;
  std::size_t have = std::min<std::size_t>(remaining, kSearchScanWindow);
  if (!read_counted(stream, buffer, have)) return 1;
  remaining -= static_cast<std::uint32_t>(have);
  for (;;) {
    // The raw record bytes are compared, whatever they mean, so a match here only says that the
    // text may be there. The walk over the loaded constructs decides.
    if (find_in_buffer(reinterpret_cast<const char*>(buffer), search, have)) return 1;
    if (remaining == 0) return 0;
    const std::size_t kept = std::min(keep, have);
    // With n = 5 and 5000 bytes to scan, the first window holds bytes 0 to 4095. The last 4 move
    // to the front and the remaining 904 follow, which makes 908. A match at bytes 4094 to 4098 is
    // cut by the first border and found at index 2 of the second window.
    std::memmove(buffer, buffer + have - kept, kept);
    const std::size_t more = std::min<std::size_t>(remaining, kSearchScanWindow - kept);
    // Reads go behind the kept bytes; the limit of the window size minus `kept` keeps them inside
    // the buffer.
    if (!read_counted(stream, buffer + kept, more)) return 1;
    remaining -= static_cast<std::uint32_t>(more);
    have = kept + more;
  }
}

}  // namespace

// --- Matching -------------------------------------------------------------------------------------

int chars_match_case(unsigned char x, unsigned char y, bool match_case) {
  // Equal bytes match under either rule, so only unequal ones reach the case test.
  if (x == y) return 1;
  if (match_case) return 0;
  const unsigned char lo = std::min(x, y);
  const unsigned char hi = std::max(x, y);
  // The range test on the smaller byte is needed besides the distance: 0x41 and 0x61 match, while
  // 0x5B and 0x7B are also 0x20 apart but are no letter pair.
  const bool letter = (lo >= 0x41 && lo <= 0x5A) || (lo >= 0xC0 && lo <= 0xDE);
  return letter && hi - lo == 0x20 ? 1 : 0;
}

int chars_match(unsigned char x, unsigned char y) { return chars_match_case(x, y, match_case_set()); }

const char* find_in_text(const char* text, const char* search) {
  if (!text || !search || !*search) return nullptr;
  // The case rule is read once here and then passed along, so it cannot differ between two
  // characters of one search.
  const bool exact = match_case_set();
  // After a mismatch the search restarts one byte further on, not behind the bytes already
  // compared. "aab" in "aaab" fails at 0 on its third character and is found at 1.
  for (const char* start = text; *start; ++start) {
    const char* t = start;
    const char* s = search;
    while (*s && *t && chars_match_case(static_cast<unsigned char>(*t), static_cast<unsigned char>(*s), exact)) {
      ++t;
      ++s;
    }
    if (!*s) return start;
    if (!*t) return nullptr;  // the rest of the text is shorter than the search text
  }
  return nullptr;
}

const char* find_in_buffer(const char* buffer, const char* search, std::size_t count) {
  if (!buffer || !search || !*search) return nullptr;
  const std::size_t n = std::strlen(search);
  if (n > count) return nullptr;
  const bool exact = match_case_set();
  // The bound start + n <= count keeps every index below `count`. With 10 bytes and a search text
  // of 4, the last start is 6.
  for (std::size_t start = 0; start + n <= count; ++start) {
    std::size_t i = 0;
    // A NUL ends only the comparison at this start. The outer loop goes on behind it, which lets
    // scan_record find text that follows zero bytes in a record.
    while (i < n && buffer[start + i] &&
           chars_match_case(static_cast<unsigned char>(buffer[start + i]),
                            static_cast<unsigned char>(search[i]), exact))
      ++i;
    if (i == n) return buffer + start;
  }
  return nullptr;
}

std::int32_t count_matches(const char* text, const char* search) {
  if (!text || !search || !*search) return 0;
  const std::size_t n = std::strlen(search);
  std::int32_t count = 0;
  // Stepping by the whole search length keeps matches apart: "aa" in "aaaa" counts 2, at 0 and 2.
  // at + n is at most the terminator, where find_in_text returns null and the loop ends.
  for (const char* at = find_in_text(text, search); at; at = find_in_text(at + n, search)) ++count;
  return count;
}

int search_construct_text(const Construct* construct, int offset) {
  if (!construct || !search_state) return -1;
  // Composed texts come from the edition's composition hook, which supplies none here.
  if (has_composed_text(construct)) return -1;
  const char* text = get_construct_text(construct);
  // An offset equal to the length is refused as well, so an empty text gives -1 even for offset 0.
  if (!text || offset < 0 || static_cast<std::size_t>(offset) >= std::strlen(text)) return -1;
  const char* at = find_in_text(text + offset, search_state->search_text);
  // The result counts from the start of the text, not from `offset`: "foo" in "foo bar foo" from
  // offset 1 gives 8.
  return at ? static_cast<int>(at - text) : -1;
}

// --- The record scan -----------------------------------------------------------------------------

int search_segment_source(Construct* segment, int search_length) {
  if (!segment || segment->kind != KIND_SEGMENT || !search_state) return 0;
  const std::uint8_t flags = segment_flags(segment);
  // A body in memory is walked without looking at its record, which need not match what is in
  // memory.
  if (flags & SEGMENT_BODY_LOADED) return 1;
  // A skeleton's record tells nothing of a body below it that was changed in memory.
  if ((flags & SEGMENT_SKELETON) && !resident_body_unchanged(segment_body(segment))) return 1;
  const SegmentInfo* info = segment_info(segment);
  // A body neither in memory nor on file has nothing to load.
  if (!(flags & SEGMENT_BODY_ON_FILE) || !info || info->record_offset == 0) return 0;
  const char* search = search_state->search_text;
  // The length scanned for is taken from the stored text itself; `search_length` only has to be
  // positive.
  const std::size_t n = std::strlen(search);
  if (n == 0 || search_length <= 0) return 0;
  bool opened = false;
  // `opened` tells whether this call opened the file. During find_next_match a SegmentFileHold
  // normally has it open already, so it stays open from one record to the next.
  TextStream* stream = open_segment_file(&opened);
  // The load that follows reports the file that cannot be opened.
  if (!stream) return 1;
  const int result = scan_record(stream, info->record_offset, search, n);
  // The position moved behind the stream's back: what it buffered is stale.
  stream_flush(stream, false);
  if (opened) close_segment_file();
  return result;
}

// The stream itself is not kept, since each scan asks for it again; only the duty to close is
// remembered. If opening fails here, the scan makes its own attempt and answers 1 when that fails
// too.
SegmentFileHold::SegmentFileHold() { open_segment_file(&opened_); }

SegmentFileHold::~SegmentFileHold() {
  if (opened_) close_segment_file();
}

// --- The walk --------------------------------------------------------------------------------------

int search_enter_segment(Construct* segment, SearchWalk* walk, const Construct* around,
                         const char* around_number) {
  if (!segment || !walk || !walk->working_view || !search_state) return 0;
  ViewWindow* view = walk->working_view;
  // The start lies in the shown segment: the segments around it are always walked, as they
  // are in memory. (Loading one that is only a skeleton would replace segment constructs the
  // working view and the walk point at; the windows keep such a segment loaded anyway.)
  const bool shows_around = around && view->shown_segment == around;
  // A segment on the way to the shown one is entered without moving the view, which already stands
  // deeper inside it.
  if (!shows_around && segment_encloses(segment, view->shown_segment)) return 1;
  // Before the start has been met, any other segment can be skipped whole, because the start does
  // not lie in it.
  if (!search_state->lower_segments || !walk->start_reached) return 0;
  const int length = static_cast<int>(std::strlen(search_state->search_text));
  if (!search_segment_source(segment, length)) return 0;
  // Taken before anything is loaded, since showing the segment may load its body; afterwards it
  // could not be told whether the walk brought it in.
  const bool resident = (segment_flags(segment) & SEGMENT_BODY_LOADED) != 0;
  // Loaded here as showing it would load it, numbered below the number the walk carried.
  if (!resident && around && around_number && !load_segment_body_below(segment, around_number) &&
      (segment_flags(segment) & (SEGMENT_BODY_ON_FILE | SEGMENT_SKELETON)))
    return -1;
  if (!set_view_segment(view, segment, 0)) return -1;
  if (!resident) ++search_scan_counters.bodies_loaded;
  return 1;
}

void search_leave_segment(SearchWalk* walk, const Construct* left, Construct* around) {
  if (!walk || !walk->working_view) return;
  ViewWindow* view = walk->working_view;
  // At the scope the view stays where it is; going up further would take the walk out of the area
  // being searched.
  if (view->shown_segment == walk->scope) return;
  if (left && around && view->shown_segment == left)
    view_segment_above(view, around, VIEW_UP_DISCARD);
  else if (segment_encloses(walk->scope, view->shown_segment))
    view_enclosing_segment(view, VIEW_UP_DISCARD);
}

// Recursive, with two different ways to stop. A hit returns 1 through all levels without leaving
// any segment, so the working view still shows the segment of the hit. A failed load returns 0
// with `load_failed` set, which each level checks so that it does not go on to the next construct.
int walk_search(Construct* list, SearchWalk* walk) {
  if (!walk || !walk->working_view) return 0;
  ViewWindow* view = walk->working_view;
  for (Construct* p = list; p && !walk->end_reached; p = p->next) {
    // Set before the comparison, so the start construct itself is searched.
    if (p == walk->start_construct) walk->start_reached = 1;
    if (walk->start_reached) {
      // For the start construct this offset is the one the area set, such as the caret's. It is
      // reset to 0 after that construct, or the next one would lose its first characters.
      const int at = search_construct_text(p, view->search_hit_offset);
      if (at != -1) {
        view->search_hit_offset = static_cast<std::int16_t>(at);
        view->search_hit = p;
        return 1;
      }
      view->search_hit_offset = 0;  // every later construct is searched from its start
    }
    // The scope itself takes the other branch: the view need not move for it, and entering or
    // leaving it does not apply.
    if (p->kind == KIND_SEGMENT && p != walk->scope) {
      // Titles are searched whether lower segments are or not.
      if (walk_search(get_child(p, ROLE_HEADER), walk)) return 1;
      // Without this check a failed load inside the title would look like a title without a hit.
      if (walk->load_failed) return 0;
      const int entered = search_enter_segment(p, walk);
      if (entered < 0) {
        walk->load_failed = 1;
        return 0;
      }
      if (entered) {
        if (walk_search(segment_body(p), walk)) return 1;
        if (walk->load_failed) return 0;
        // Undoes the move made on entering, so that the next sibling is met with the view back at
        // this level.
        search_leave_segment(walk);
      }
    } else {
      const int found = for_each_child_list(1, p, [walk](Construct* child) { return walk_search(child, walk); });
      if (found == 1) return 1;
      if (walk->load_failed) return 0;
    }
    // Set only after the children have been walked, so the whole subtree of the end construct is
    // searched. The loops of all outer levels then stop at their own condition.
    if (p == walk->end_construct) walk->end_reached = 1;
    // The walk begins with the scope as the head of its list; without this stop it would run on
    // into the scope's siblings.
    if (p == walk->scope) break;
  }
  return 0;
}

int find_next_match(SearchWalk* walk) {
  if (!walk || !walk->working_view || !search_state) return 0;
  ViewWindow* view = walk->working_view;
  // Only the progress is reset. Scope, start, end and the view's hit offset must have been set
  // before, as they decide where this walk begins.
  walk->start_reached = walk->end_reached = 0;
  walk->load_failed = 0;
  // What the window last painted stays the window's: the walk shows segments only in its copy.
  Construct* painted = view->painted_segment;
  const std::int16_t pending = view->paint_pending;
  show_search_cursor(true);
  int found = 0;
  {
    // The hold lives in its own block, so the segment file is released before the result is dealt
    // with.
    SegmentFileHold hold;
    found = walk_search(walk->scope, walk);
  }
  // The saved values describe the segment the window painted, so they are put back only if the
  // walk ended in that same segment.
  if (view->shown_segment == painted) {
    view->painted_segment = painted;
    view->paint_pending = pending;
  }
  if (!found) {
    view->search_hit = nullptr;
    show_search_cursor(false);
    return 0;
  }
  Construct* hit = view->search_hit;
  // Called for what it sets in the walk, the states of the bar's buttons; the result is not used
  // here.
  if (search_state->replace) replacement_fits(hit, get_construct_text(hit), view->search_hit_offset, walk);
  show_search_cursor(false);
  select_search_hit(view);
  return 1;
}

void select_search_hit(ViewWindow* view) {
  if (!view || !view->search_hit) return;
  const char* text = get_construct_text(view->search_hit);
  const int offset = view->search_hit_offset;
  const int length = search_state ? static_cast<int>(std::strlen(search_state->search_text)) : 0;
  set_view_selection(view, view->search_hit, nullptr);
  // The hit becomes an ordinary text selection: for offset 4 and length 3, the anchor is the
  // position of offset 4 and the caret that of offset 7. A hit without text gets both at 0, 0.
  view->anchor = text ? count_line_breaks(text, offset) : TextPosition{0, 0};
  view->caret = text ? count_line_breaks(text, offset + length) : TextPosition{0, 0};
}

void show_search_cursor(bool busy) {
  const EditCommandPlatform& platform = edit_command_platform();
  if (platform.show_cursor) platform.show_cursor(busy ? EditCursor::busy : EditCursor::arrow, nullptr);
}

// --- Areas -----------------------------------------------------------------------------------------

namespace {

int caret_offset(const ViewWindow* view) {
  // Without a text caret, the search begins at the start of the first selected construct.
  if (!has_text_caret(view)) return 0;
  return text_offset_of_position(get_construct_text(view->selection_first), view->caret, 0);
}

bool area_needs_selection(int area) {
  return area == SEARCH_TO_SEGMENT_END || area == SEARCH_SELECTION || area == SEARCH_TO_DIAGRAM_END;
}

}  // namespace

void set_search_area(SearchWalk* walk, ViewWindow* view, Construct* root, int area) {
  if (!walk || !view) return;
  Construct* shown = view->shown_segment;
  Construct* first = view->selection_first;
  Construct* last = view->selection_last ? view->selection_last : first;
  view->search_hit_offset = 0;
  // An area that starts at the selection has nothing to start at without one.
  if (!first && area_needs_selection(area)) area = SEARCH_DIAGRAM;
  walk->end_construct = nullptr;
  switch (area) {
    case SEARCH_SEGMENT:
      // Start and scope are the same construct, so the start is reached at the first step and
      // everything in the segment is compared.
      walk->start_construct = walk->scope = walk->start_segment = shown;
      break;
    case SEARCH_SELECTION:
      walk->start_construct = first;
      walk->end_construct = last;
      walk->scope = walk->start_segment = shown;
      break;
    case SEARCH_TO_SEGMENT_END:
      view->search_hit_offset = static_cast<std::int16_t>(caret_offset(view));
      walk->start_construct = first;
      walk->scope = walk->start_segment = shown;
      break;
    case SEARCH_TO_DIAGRAM_END:
      view->search_hit_offset = static_cast<std::int16_t>(caret_offset(view));
      walk->start_construct = first;
      // The walk runs from the root down to the selection. It enters the segments on that path but
      // compares nothing until it meets `first`.
      walk->scope = root;
      walk->start_segment = shown;
      break;
    default:
      walk->start_construct = walk->scope = walk->start_segment = root;
      break;
  }
}

int set_continue_area(SearchWalk* walk, ViewWindow* view, Construct* root, int area) {
  if (!walk || !view || !view->selection_first) return 0;
  // An offset already set is kept, so the search resumes there; the caret is consulted only when
  // it is 0.
  if (view->search_hit_offset == 0) view->search_hit_offset = static_cast<std::int16_t>(caret_offset(view));
  Construct* shown = view->shown_segment;
  walk->start_construct = view->selection_first;
  walk->end_construct = nullptr;
  walk->start_segment = shown;
  switch (area) {
    case SEARCH_SEGMENT:
    case SEARCH_TO_SEGMENT_END:
      walk->scope = shown;
      break;
    case SEARCH_DIAGRAM:
    case SEARCH_TO_DIAGRAM_END:
      // Unlike a new search over the diagram, continuing starts at the selection and only takes
      // its scope from the root.
      walk->scope = root;
      break;
    default:
      walk->scope = shown;
      walk->end_construct = view->selection_last ? view->selection_last : view->selection_first;
      break;
  }
  return 1;
}

char* selected_search_text(const ViewWindow* view, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return buffer;
  // Emptied first, so each early return leaves a valid empty string.
  buffer[0] = '\0';
  TextPosition start, end;
  if (!view || !view->selection_first || !get_text_selection(view, &start, &end)) return buffer;
  const Construct* c = view->search_hit ? view->search_hit : view->selection_first;
  const char* text = get_construct_text(c);
  if (!text) return buffer;
  const int from = text_offset_of_position(text, start, 0);
  const int to = text_offset_of_position(text, end, 0);
  // Five selected characters with a size of 4 are cut to 3, leaving a byte for the terminator.
  // Positions in reverse order give 0 instead of a negative length that would turn huge as
  // unsigned.
  const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(to - from, 0)), size - 1);
  std::memcpy(buffer, text + from, n);
  buffer[n] = '\0';
  return buffer;
}

// --- Showing a hit -----------------------------------------------------------------------------------

Rect search_hit_area(Canvas* dc, const ViewWindow* view) {
  const Rect none{0, 0, 0, 0};
  if (!dc || !view || !view->shown_segment) return none;
  const Construct* c = view->search_hit ? view->search_hit : view->selection_first;
  if (!c) return none;
  const Point at = get_construct_position(dc, view->shown_segment, c);
  // A position with both coordinates negative is taken to mean that the construct was not placed.
  if (at.x < 0 && at.y < 0) return none;
  const std::vector<Rect> rects = text_selection_rects(dc, view, at.x, at.y);
  if (rects.empty()) return none;
  // A selection can consist of several rectangles, for instance over more than one line; the box
  // starts as the first and grows to hold them all.
  Rect box = rects.front();
  for (const Rect& r : rects) {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  return box;
}

void centre_view_on_area(Canvas* dc, ViewWindow* view, const Rect& area) {
  if (!view || view->window_ext.x == 0 || view->window_ext.y == 0 || view->viewport_ext.x == 0 ||
      view->viewport_ext.y == 0 || area.right <= area.left || area.bottom <= area.top)
    return;
  const std::int32_t cx = area.left + (area.right - area.left) / 2;
  const std::int32_t cy = area.top + (area.bottom - area.top) / 2;
  // The smaller value wins, so the left edge is never scrolled out. In a window 100 wide, an area
  // from 40 to 60 gives 50 - 50 = 0 and is centred; one from 40 to 240 would give 140 - 50 = 90,
  // so 40 is taken.
  const std::int32_t x = std::min<std::int32_t>(cx - view->window_ext.x / 2, area.left);
  const std::int32_t y = std::min<std::int32_t>(cy - view->window_ext.y / 2, area.top);
  // The origin has 16 bits per coordinate; limiting the value first keeps a large result from
  // wrapping to the other side.
  view->window_org.x = static_cast<std::int16_t>(std::clamp<std::int32_t>(x, -32768, 32767));
  view->window_org.y = static_cast<std::int16_t>(std::clamp<std::int32_t>(y, -32768, 32767));
  clamp_view_origin(view, dc);
}

// --- The search dialog's record ----------------------------------------------------------------

namespace {

// The index is the area minus 1, so the order matters: area 2 is radio 34 and area 4 is radio 33.
// Both lookup functions read this one table.
constexpr int kAreaRadios[] = {31, 34, 32, 33, 35};  // areas 1..5

}  // namespace

int search_area_radio(int area) {
  return area >= 1 && area <= 5 ? kAreaRadios[area - 1] : 0;
}

int search_radio_area(int radio) {
  for (int area = 1; area <= 5; ++area)
    if (kAreaRadios[area - 1] == radio) return area;
  // No area has the value 0, so search_dialog_pick_area can ignore any other control id.
  return 0;
}

void init_search_dialog(SearchDialogState* dialog, const SearchState& state, bool capitalize,
                        bool has_selection, bool has_text_caret, const char* selected_text,
                        bool retain_replace) {
  if (!dialog) return;
  dialog->state = state;
  dialog->capitalize = capitalize;
  dialog->has_selection = has_selection;
  dialog->has_text_caret = has_text_caret;
  // A text confirmed by an earlier OK is kept; only an unconfirmed one gives way to the selected
  // text.
  if (!state.text_confirmed && selected_text && *selected_text)
    copy_bounded(dialog->state.search_text, selected_text, kSearchTextSize);
  SearchState& s = dialog->state;
  // Both texts are closed at their last byte, whatever the copied state held, so later string
  // calls stay inside the buffers.
  s.search_text[kMaxSearchLength] = '\0';
  s.replacement[kMaxSearchLength] = '\0';
  // The order of these corrections matters: an invalid area becomes the diagram, then an area
  // without its selection does, and only then are lower segments switched on for the final area.
  if (s.area < SEARCH_SEGMENT || s.area > SEARCH_TO_DIAGRAM_END) s.area = SEARCH_DIAGRAM;
  if (!has_selection && s.area != SEARCH_SEGMENT) s.area = SEARCH_DIAGRAM;
  if (s.area == SEARCH_DIAGRAM || s.area == SEARCH_TO_DIAGRAM_END) s.lower_segments = 1;
  s.replace = retain_replace && state.replace ? 1 : 0;
}

void search_dialog_pick_area(SearchDialogState* dialog, int radio) {
  if (!dialog) return;
  const int area = search_radio_area(radio);
  if (!area) return;
  // Without a selection only the segment and the diagram can be chosen, the same rule that
  // init_search_dialog applies.
  if (!dialog->has_selection && area != SEARCH_SEGMENT && area != SEARCH_DIAGRAM) return;
  dialog->state.area = static_cast<std::int16_t>(area);
  if (area == SEARCH_DIAGRAM || area == SEARCH_TO_DIAGRAM_END) dialog->state.lower_segments = 1;
}

void search_dialog_toggle_lower(SearchDialogState* dialog) {
  if (!dialog) return;
  SearchState& s = dialog->state;
  s.lower_segments = s.lower_segments ? 0 : 1;
  // Keeps the rule that the diagram areas search lower segments. Unchecking the box with area 5
  // chosen moves to area 1; checking it again does not bring area 5 back.
  if (!s.lower_segments && (s.area == SEARCH_DIAGRAM || s.area == SEARCH_TO_DIAGRAM_END))
    s.area = SEARCH_SEGMENT;
}

bool apply_search_dialog(const SearchDialogState& dialog, SearchState* state, bool* capitalize) {
  // Tested before anything is stored, so an empty text leaves the earlier state as it was.
  if (!state || !dialog.state.search_text[0]) return false;
  *state = dialog.state;
  state->text_confirmed = 1;
  if (capitalize) *capitalize = dialog.capitalize;
  return true;
}

// --- The commands ----------------------------------------------------------------------------------

namespace {

void update_states(WindowRef frame, const SearchCommandHooks& hooks) {
  if (hooks.update_command_states) hooks.update_command_states(frame);
}

// A working copy of a window record that is not in the document's ring.
ViewWindow* copy_of_view(const ViewWindow* view) { return new_view(view->window, view); }

void free_copy(ViewWindow* copy) {
  if (!copy) return;
  copy->window = nullptr;  // the window is the original's
  free_view(copy);
}

bool prepare_dialog_search(WindowRef frame, ViewWindow* view, Construct* root,
                           const SearchCommandHooks& hooks) {
  if (!hooks.run_dialog) return false;
  char selected[kSearchTextSize];
  selected_search_text(view, selected, sizeof selected);
  const bool retain = hooks.retain_replace ? hooks.retain_replace() : true;
  SearchDialogState dialog{};
  init_search_dialog(&dialog, *search_state, settings.capitalize_text != 0,
                     view->selection_first != nullptr, has_text_caret(view), selected, retain);
  // Up to here only the dialog's own record has been changed, so Cancel leaves the stored state
  // and the settings untouched.
  if (hooks.run_dialog(frame, &dialog) != 1) return false;
  bool capitalize = false;
  if (!apply_search_dialog(dialog, search_state, &capitalize)) return false;
  settings.capitalize_text = capitalize ? 1 : 0;
  // Must follow apply_search_dialog, since it reads the area just chosen.
  set_search_area(&search_walk, view, root, search_state->area);
  return true;
}

}  // namespace

int prepare_search(WindowRef frame, unsigned command, const SearchCommandHooks& hooks) {
  ViewWindow* view = current_view;
  Construct* root = diagram_root();
  if (!view || !root || !search_state) return 0;
  // Any command number other than 2330 is treated as continuing.
  if (command == 2330) return prepare_dialog_search(frame, view, root, hooks) ? 1 : 0;
  return set_continue_area(&search_walk, view, root, search_state->area);
}

int run_search_command(WindowRef frame, unsigned command, const SearchCommandHooks& hooks) {
  ViewWindow* view = current_view;
  Construct* root = diagram_root();
  if (!view || !view->shown_segment || !root || !segment_has_content(root) || !search_state) return 1;
  const bool prepared = prepare_search(frame, command, hooks) == 1;
  if (!prepared || !search_state->search_text[0]) return 1;
  // Copied after prepare_search, which writes the start offset into the window's record; a copy
  // taken earlier would miss it.
  ViewWindow* working = copy_of_view(view);
  if (!working) return 1;
  search_walk.working_view = working;
  // A search over the whole diagram starts at the root, whatever segment the window shows, so the
  // working view is moved there first.
  if (search_walk.start_segment == root) view_top_segment(working, root, 0);
  // Both buttons start as enabled; find_next_match passes the walk to replacement_fits when
  // replacing, which may then change them.
  search_walk.replace_enabled = search_walk.replace_all_enabled = 1;
  search_walk.replace_all_mode = 0;
  if (!find_next_match(&search_walk)) {
    update_states(frame, hooks);
    // A body that could not be loaded has had its load report it.
    if (!search_walk.load_failed) message_box(kSearchNotFoundMessage, BOX_ICON_ASTERISK, 0);
  } else {
    // Taken before the next step overwrites the window's record with the hit, as this copy keeps
    // the origin from before the search.
    search_previous_view = copy_of_view(view);
    copy_view_state(view, working);
    if (hooks.show_hit) hooks.show_hit(view->window);
    if (hooks.run_bar) hooks.run_bar(frame);
    // Freed only after the bar has ended, because showing further hits uses it while the bar is
    // open.
    free_copy(search_previous_view);
    search_previous_view = nullptr;
  }
  free_copy(search_walk.working_view);
  // Nothing of the walk outlives the command: the next one sets its area anew.
  search_walk.working_view = nullptr;
  search_walk.scope = search_walk.start_segment = nullptr;
  search_walk.start_construct = search_walk.end_construct = nullptr;
  return 1;
}

}  // namespace zent
