// Painting of a laid-out segment on any canvas: the walk over the construct lists, the edges, texts, keywords, number boxes and the picture of every kind.
//
// Painting draws what the two layout passes left in the LayoutBox records of the current
// output_device; it never measures a construct again. Child lists are drawn at the
// origins that `child_list_places` (render/layout_geometry.h) gives, the same origins
// at which the positional queries (render/position_query.h) look for constructs, so
// that what is hit is what was painted.
//
// The caller prepares the canvas: the device font selected, the default drawing state
// set (`set_default_dc_state`) and the mapping in place. Colours, pens and brushes are
// chosen only through `output_color_object` and the drawing wrappers of
// render/drawing.h, so black-and-white printing and the scaled views (page preview,
// overview) need nothing of their own here. A null canvas draws nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"
#include "render/canvas.h"

namespace zent {

// --- What painting needs from outside subsystem 2 ------------------------------------
// Installed at start-up by the add-in side and the print job; a null member counts as
// absent: no special lines, a page origin of (0, 0).
struct PaintHooks {
  // Whether the rectangle holds a special line of the segment with that id.
  bool (*rect_has_special_line)(std::uint32_t segment_id, const Rect* rect);
  // Diagram coordinates of the top-left corner of the page being printed.
  Point (*print_page_origin)();
};
void set_paint_hooks(const PaintHooks& hooks);
const PaintHooks& paint_hooks();

// The id of the segment whose special lines are drawn: the segment that the diagram
// window painted last.
extern std::uint32_t special_lines_segment_id;

// Alignments of draw_text_block and draw_punctuation.
constexpr int kAlignLeft = 0;
constexpr int kAlignRight = 2;

// --- The walk ---------------------------------------------------------------------------

// Paints a whole segment (`list_head` = the segment) or a sub-list of its body at the
// segment's margins: background, constructs, outer edges. Returns the list head, or null
// when nothing was painted: no canvas, a layout that is not current, or an extent that is
// empty or exceeds the worksheet.
Construct* paint_diagram(Canvas* dc, Construct* segment, Construct* list_head);

// Paints a list downwards from (x, y); with the segment itself as the list, the segment's
// title, number box and body, (x, y) then being the top-left corner inside its margins.
// Constructs outside the clip region are skipped.
void paint_construct_list(Canvas* dc, Construct* segment, Construct* list, std::int32_t x, std::int32_t y);

// The picture of one construct's kind at (x, y): keywords, texts, inner lines, number
// box and child lists. Its top and left edges are drawn by draw_construct_edges.
void paint_construct_picture(Canvas* dc, Construct* segment, Construct* c, std::int32_t x, std::int32_t y);

// --- Edges ------------------------------------------------------------------------------

// The top and left edges that the construct's kind has (none, a top line, or both).
void draw_construct_edges(Canvas* dc, Construct* c, std::int32_t x, std::int32_t y);
// The edges of a branch: only a top line inside the case list of a multi-way construct.
void draw_case_edge(Canvas* dc, Construct* c, std::int32_t x, std::int32_t y);
// A line from (x, y + height) up to (x, y) and on to (x + width, y).
void draw_top_left_edges(Canvas* dc, std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t width);

// --- Texts --------------------------------------------------------------------------------

// The construct's text (or, without one, its "<...>" prompt in the colour of symbolic
// names) centred vertically in (x, y, w, h). In the page preview no text is drawn; a
// construct whose text sets its column's width is filled instead. Nothing in the overview.
void draw_construct_text(Canvas* dc, Construct* segment, Construct* c, std::int32_t x, std::int32_t y,
                         std::int32_t w, std::int32_t h);

// The text of CR LF lines inside the box, inset by the device's text inset (for the right
// alignment, not on the left). Nothing in the overview or page preview or for an empty text.
void draw_text_block(Canvas* dc, const char* text, std::int32_t x, std::int32_t y, std::int32_t w,
                     std::int32_t h, int alignment);

// Draws the CR LF lines among the first `length` characters of the text from the top of
// `r`, one font height apart. A line is drawn when the point (clip x + 1, its top) is
// visible or its top is not above clip y.
void draw_text_lines(Canvas* dc, const char* text, std::size_t length, const Rect& r, Point clip);

// Keyword `index` as a text block of its own extent, in the keyword colour; returns KW(index).
Extent draw_keyword(Canvas* dc, int index, std::int32_t x, std::int32_t y);
// A punctuation text (")", ":" ...) in the keyword colour.
void draw_punctuation(Canvas* dc, const char* text, std::int32_t x, std::int32_t y, std::int32_t w,
                      std::int32_t h, int alignment);
// The construct's header text, one row high at (x, y), in the header-text colour; returns
// its measured extent, or (0, 0) with nothing drawn when it has none.
Extent draw_header_text(Canvas* dc, Construct* c, std::int32_t x, std::int32_t y);

// The number label in a rounded box whose right edge is at `right` and top at `top`.
void draw_number_box(Canvas* dc, Construct* c, std::int32_t right, std::int32_t top);
// "/*" right-aligned before the area and "*/" behind its last row.
void draw_comment_marks(Canvas* dc, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

// The copy of a construct text that drawing works on: at most size - 1 characters,
// always terminated. A CR LF pair stays, the soft line break CR CR LF becomes CR LF, a
// lone LF becomes a blank and a lone CR is dropped; a CR LF is never cut in half at the
// end. Returns the number of characters written (0 for a null buffer or size 0).
std::size_t copy_text_for_drawing(char* buffer, std::size_t size, const char* text);

// --- Kind pieces ----------------------------------------------------------------------------

void paint_if_vertical(Canvas* dc, Construct* segment, Construct* c, std::int32_t x, std::int32_t y);
void paint_if_triangle(Canvas* dc, Construct* segment, Construct* c, std::int32_t x, std::int32_t y);
// The condition part of `c` with its top-left corner at (x, y): closing punctuation,
// then the condition list as plain text (a single text construct) or framed with the
// dotted pen. 1 when a condition list was framed.
int paint_condition(Canvas* dc, Construct* segment, Construct* c, std::int32_t x, std::int32_t y);

// --- Helpers --------------------------------------------------------------------------------

// Whether the construct's text sets the width of its column (the page preview shows such
// constructs as filled boxes).
bool is_critical_construct(Canvas* dc, Construct* segment, Construct* c);
// Fills (x, y)-(x + w, y + h) with its top-left corner moved in by one device pixel, so
// that the frame lines stay visible.
void fill_construct_rect(Canvas* dc, const DrawObject& brush, std::int32_t x, std::int32_t y, std::int32_t w,
                         std::int32_t h);
// Restores the drawing state saved as `saved`; nothing for 0.
void restore_output_dc(Canvas* dc, int saved);
// The extent painted for the list: the segment's total extent for the segment itself,
// else the width of the first construct and the summed heights of the list, plus the
// segment's margins on every side. Saturates at 0x8000.
Extent segment_list_extent(const Construct* segment, const Construct* list_head);

}  // namespace zent
