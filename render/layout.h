// Layout of a segment per output device: the entry that skips a layout still current, the measure pass, the frames of every kind, text measuring, number labels and the worksheet bound.
//
// A segment is laid out for the current `output_device` in two passes over its tree. The
// measure pass (this header, render/layout.cpp) stores each construct's natural size in
// its LayoutBox of that device, bottom-up; the distribute pass (render/layout_distribute.cpp)
// then gives every construct the width of its column and a share of spare height. After
// both, for each construct: extent = its box, part A = its main child part (body,
// branches, or its text area), part B = its head part (header, condition, or its text).
//
// Extents are pairs of 16-bit halves compared as unsigned numbers. Sums saturate: a part
// too large to lay out is 0x8000, and that mark propagates up to the segment. A segment
// whose total extent reaches `kWorksheetLimit` in either half exceeds the worksheet:
// layout skips its distribute pass, painting draws nothing, printing refuses it and the
// positional queries answer nothing (`worksheet_extent_fits`).
//
// Layout measures through a `Measurer` only (render/measurer.h); a null measurer is "no
// device context", with which nothing is measured and nothing is marked current.
#pragma once

#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"
#include "render/measurer.h"

namespace zent {

// --- The worksheet bound --------------------------------------------------------------

// The one bound for the worksheet: an extent with a half of this value or more is too
// large, in layout, painting and printing alike.
constexpr std::uint16_t kWorksheetLimit = 0x7FFF;
// The mark of a part too large to lay out.
constexpr std::uint16_t kExtentOverflow = 0x8000;

// True when both halves are below kWorksheetLimit.
bool worksheet_extent_fits(Extent e);

// --- Extent arithmetic ----------------------------------------------------------------

// a + b, or 0x8000 when either operand or the unsigned sum exceeds 0x7FFF.
std::uint16_t add_extent_saturated(std::uint16_t a, std::uint16_t b);
// The larger of the two as unsigned numbers.
std::uint16_t max_unsigned(std::uint16_t a, std::uint16_t b);

// --- What layout needs from outside subsystem 2 ----------------------------------------
// The windowing side installs these at start-up; a null member counts as absent: no
// in-place edit, no special lines, no cursor changes, empty lists never hidden.
struct LayoutHooks {
  // The construct range being edited in place in the current diagram window and the
  // extent of its edit control, while that control exists; false otherwise.
  bool (*in_place_edit)(Construct** first, Construct** last, Extent* control_extent);
  // Updates the drawing positions of the add-in's special lines of the segment just laid out.
  void (*update_special_line_positions)(Construct* segment);
  // Shows a cursor and returns the one shown before (as the system's SetCursor).
  CursorRef (*set_cursor)(CursorRef cursor);
  // The program's option that hides a class's trailing declarations while they are empty.
  bool (*hide_empty_lists)();
};
void set_layout_hooks(const LayoutHooks& hooks);
const LayoutHooks& layout_hooks();

// A class (65) or frame (51) whose trailing-declarations list exists and is shown: the
// option that hides empty lists is off, or the list does not begin with a placeholder.
bool shows_class_sections(const Construct* c);

// --- The entry ------------------------------------------------------------------------

// Lays out the segment for output_device. `list_head` is the segment itself for a whole
// segment, or the first construct of a sub-list of its body (printing a selection).
//
// A whole segment that is still current is skipped. Without a device context nothing is
// done (for the printer a printer information context is made for the call, and released
// after it). Only a whole segment that was measured is marked current for the device; a
// sub-list's layout overwrites the boxes of its constructs, so it marks the segment's
// layout for the device stale instead.
void layout_segment(Measurer* dc, Construct* segment, Construct* list_head);

// True when the segment's layout for the device is current: its valid bit is set (for
// the printer devices also while counting pages for the Print dialog) and its stored font
// id equals the device's font generation and is not 0. Null segment: false.
bool is_layout_current(const Construct* segment, int device);

// True when the segment's layout for the device is current and fits the worksheet: the
// boxes may be read (painting, positional queries).
bool is_layout_usable(const Construct* segment, int device);

// For a segment: clears its font ids of all four devices, so that the next layout on any
// device lays it out anew. Nothing for other kinds.
void invalidate_segment_layout(Construct* c);

// --- The measure pass -----------------------------------------------------------------

// Measures one list (or, when `list` is the segment itself, the whole segment: its title
// and its body, without touching the segment's own box) and returns its extent: the
// widest construct by the summed heights; (0x8000, 0x8000) as soon as either passes 0x7FFF.
Extent measure_construct_list(Measurer* dc, Construct* segment, Construct* list);

// The frame of the construct's kind around `inner`: the part drawn around its header,
// condition or text (keyword, closing punctuation, number label). (0x8000, 0x8000) when a
// half passes 0x7FFF; (0, 0) for kinds without a frame.
Extent measure_construct_frame(Measurer* dc, Construct* segment, const Construct* c, Extent inner);

// The bottom row of a do-while around its condition extent (also kinds 21, 53 and 57);
// `inner` unchanged for other kinds.
Extent measure_closing_row(Measurer* dc, Construct* segment, const Construct* c, Extent inner);

// --- Texts ------------------------------------------------------------------------------

// Extent of the construct's text, at most `max_lines` lines (-1: all): its composed text
// when it has one (released after measuring), its own text, or, without a text, its
// "<...>" prompt.
Extent measure_construct_text(Measurer* dc, Construct* c, int max_lines);

// Extent of a text of CR LF lines, at most `max_lines` (-1: all): the widest non-empty
// line plus twice the inset, by text_lines_height of the lines taken. A lone CR or LF does
// not split and a CR LF at the very end starts no further line. (0, 0) for null or "".
Extent measure_text_lines(Measurer* dc, const char* text, int max_lines);

// Extent of the first `count` characters of the text's first line: (their width + inset
// x, row height); (0, 0) when there are none. For the caret.
Extent measure_text_line(Measurer* dc, const char* text, int count);

// n lines: n * tmHeight + tmDescent + inset y of the current device (one line is exactly
// the row height); 0x8000 (as a 16-bit value) when that passes 0x7FFF.
int16_t text_lines_height(int lines);

// Extent of the construct's header text (kinds with one), (0, 0) without one.
Extent measure_header_text(Measurer* dc, const Construct* c);

// --- Number labels ----------------------------------------------------------------------

constexpr std::size_t kNumberLabelSize = kSegmentNameSize;

// The label text into a buffer of kNumberLabelSize bytes: for a segment with a title
// while segment numbers are shown its long label ("Segment 1.2", "Top"); for any other
// construct while line numbers are shown and its line is above 0 the line number. Null
// (buffer emptied) when there is none.
char* number_label_text(char* buffer, Construct* c);

// The label's extent with 5 added to its width; (0, 0) without a label.
Extent measure_number_label(Measurer* dc, Construct* c);

// --- Segments --------------------------------------------------------------------------

// 1 when the extent fits the worksheet. Otherwise restores the cursor, reports it (the
// screen devices: message 20056; the printer devices only while printing: 20057, each
// with "(" + segment label + ")") and returns 0.
int check_worksheet_extent(Construct* segment, Extent extent);

// For a segment the extent plus twice the margins of the current device (bar width / 2,
// row height / 2), saturating; other constructs: unchanged.
Extent add_segment_margins(const Construct* c, std::uint16_t width, std::uint16_t height);

// --- The distribute pass (render/layout_distribute.cpp) --------------------------------

// Distributes one list into the column (width, height), or with the segment itself as
// the list the whole segment into its pass-1 extent.
void distribute_layout(Measurer* dc, Construct* segment, Construct* list, std::uint16_t width,
                       std::uint16_t height);

// The widest extent of the list's constructs on the current device, at least `start`.
std::uint16_t max_list_width(const Construct* list, std::uint16_t start);

// --- Measures shared by the layout files ---------------------------------------------

// The draw metrics of the current output_device that every rule uses.
struct DeviceMeasures {
  int d;             // the device
  std::int32_t rh;   // row height
  std::int32_t bw;   // bar width
  std::int32_t ac;   // average character width
  Extent es;         // empty size
  Extent inset;      // text inset
};
DeviceMeasures device_measures();

// What a frame draws besides its keyword: the number label L and the header text T.
struct Decorations {
  Extent label;
  Extent header;
};
Decorations measure_decorations(Measurer* dc, const Construct* c);

// measure_construct_frame with the decorations already measured.
Extent frame_of(Measurer* dc, Construct* segment, const Construct* c, Extent inner, const Decorations& deco);

// Counts, for tests and the benchmark, how many constructs the measure pass has measured
// since the program started (each construct of each measured list once per layout).
std::uint64_t measured_construct_count();

}  // namespace zent
