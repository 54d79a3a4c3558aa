// Selection of a diagram window: the run of one sibling list, the text anchor and caret
// inside a selected text, the conversions between text positions and coordinates, and the
// rectangles that show the selection.
#pragma once

#include <cstdint>
#include <vector>

#include "core/model/construct.h"
#include "editor/view.h"
#include "render/measurer.h"
#include "render/position_query.h"

namespace zent {

enum SelectionDirection : std::int16_t {
  SELECT_SINGLE = 0,            // one construct, or a range made in one step
  SELECT_EXTENDED_BACK = 1,     // extended toward the front: first is the moving end
  SELECT_EXTENDED_FORWARD = 2,  // last is the moving end
};

// --- The selection -------------------------------------------------------------------------

// first..last (last = first when null). Without a search hit the text positions become
// (0, 0), the caret before the first character. The direction becomes SELECT_SINGLE.
void set_view_selection(ViewWindow* view, Construct* first, Construct* last);
// Nothing selected, no text positions.
void clear_view_selection(ViewWindow* view);

// Puts a and b of one sibling list in list order into first and last; false (both null)
// when either is null or they are not in the same list.
bool order_sibling_range(Construct* a, Construct* b, Construct** first, Construct** last);
// Whether the view's selection still holds: first lies in the shown segment and last
// follows first in the same list.
bool selection_still_valid(const ViewWindow* view);

// Kinds whose text can carry a caret: placeholder, statement, free format.
bool is_caret_text_kind(const Construct* c);
// The view shows a segment and exactly one construct of a caret text kind is selected.
bool can_edit_selection_text(const ViewWindow* view);
// can_edit_selection_text and a caret.
bool has_text_caret(const ViewWindow* view);
// The construct whose text the view's text positions refer to: the search hit, else the
// first selected construct.
const Construct* text_construct(const ViewWindow* view);
// The text construct (the search hit, else the selection) has a text, both positions are
// set, and a single construct is selected or a search hit exists.
bool has_text_position(const ViewWindow* view);
// The earlier and the later of anchor and caret (by line, then column); false when there
// is no text position or anchor equals caret. The out pointers may be null.
bool get_text_selection(const ViewWindow* view, TextPosition* start, TextPosition* end);

// --- Text positions ------------------------------------------------------------------------

// (characters after the last CR LF, number of CR LF pairs) within the first `length`
// characters (-1: all); (-1, -1) for a null text.
TextPosition count_line_breaks(const char* text, int length);
// Character offset of a position: start of its line + min(extra, the line's length) + its
// column, at most the text length. 0 for a null text and for a position with any negative
// part; a line beyond the text counts as the last line.
int text_offset_of_position(const char* text, TextPosition position, int extra);
// Start and length of line `line` (-1: the last line; beyond the text: the last line).
void text_line_span(const char* text, int line, int* start, int* length);

// --- Coordinates inside a construct (on the current output device) -------------------------

// Vertical offset of the text area inside the construct's box: 0 for the title of the shown
// segment and for kinds that are not text leaves; else the text centred in its part.
std::int32_t get_text_y_offset(const Construct* c, const Construct* shown_segment);
// x of a column of a line (line -1: the last, column -1: end of line), never less than the
// text inset.
std::int32_t get_column_x(Measurer* dc, const Construct* c, int line, int column);
// y of a line from the construct's top (line -1: the last), clamped to the box height.
std::int32_t get_line_y(Measurer* dc, const Construct* c, int line, const Construct* shown_segment);
// The line under an offset y from the construct's top; never negative.
int line_at_y(Measurer* dc, const Construct* c, std::int32_t y, const Construct* shown_segment);
// The column nearest to x in a line; 0 left of the inset, the line's length at or beyond
// its end. The column stays within the line at every step of the search.
int column_at_x(Measurer* dc, const Construct* c, int line, std::int32_t x);

// Top-left of a construct in the laid-out segment; (-1, -1) when not found.
Point get_construct_position(Canvas* dc, Construct* segment, const Construct* c);
// The whole position record of that search (result null when not found).
PositionQuery query_construct_position(Canvas* dc, Construct* segment, const Construct* c);
// Logical point of the text caret: behind a final CR LF it stands at the end of the line
// before. (-1, -1) without caret or position.
Point get_caret_point(Canvas* dc, const ViewWindow* view);

// --- Highlight rectangles ------------------------------------------------------------------

bool is_rect_set(const Rect& r);
// The rectangle of first..last at the construct position (x, y): the title frame for the
// segment's title, the box of a single construct, or the first's width by the summed
// heights of a range.
Rect set_range_rect(const Construct* segment, const Construct* first, const Construct* last,
                    std::int32_t x, std::int32_t y);
// Moves the top-left corner in by one logical unit (one device pixel in the scaled
// views); an emptied rectangle keeps one pixel.
void inset_highlight_rect(Measurer* dc, Rect* r);
// The highlight rectangle of first..last in the laid-out segment; kNoRect when none.
Rect get_range_rect(Canvas* dc, Construct* segment, Construct* first, Construct* last);
// The rectangles to invert so that `old_rect` becomes `new_rect` (either may be unset):
// with the same left and right and overlapping vertically only the two differing bands,
// else both whole. Empty ones are left out.
std::vector<Rect> highlight_change_rects(const Rect& old_rect, const Rect& new_rect);
// The rectangles of the text selection (one per line) for a construct at (x, y); none
// without a text selection.
std::vector<Rect> text_selection_rects(Measurer* dc, const ViewWindow* view, std::int32_t x,
                                       std::int32_t y);
// Forgets the highlight kept for an output mode: OUTPUT_WINDOW the screen's (and the text
// region), OUTPUT_PAGE_PREVIEW the Page preview's, OUTPUT_OVERVIEW the Overview's.
void reset_highlight_rect(ViewWindow* view, int mode);

}  // namespace zent
