// Diagram windows without the window: the view record and its ring, scroll arithmetic,
// titles, and the refresh of the windows after the tree changed.
//
// Each diagram window has one `ViewWindow`; the records of all diagram windows of the
// document form one circular ring and `current_view` is the record of the active window.
// Everything the records need from the screen (device contexts, scroll bars, invalidation,
// regions, destroying a window) goes through a `ViewSystem`, which the Win32 side installs
// (editor/view_win.cpp) and the tests replace by a recording fake. Without a system nothing
// is shown: the functions keep the records consistent and skip the screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"  // WindowRef
#include "render/canvas.h"

namespace zent {

using RegionRef = void*;  // a region handle, opaque here

// A pair of 16-bit device or logical units: an origin or a size.
struct ViewPair {
  std::int16_t x;
  std::int16_t y;
};

// A text position inside a construct's text: 0-based column and line (lines end with
// CR LF). (-1, -1) means none.
struct TextPosition {
  std::int16_t column;
  std::int16_t line;
};
constexpr TextPosition kNoTextPosition = {-1, -1};

// The three places a selection is highlighted, index into `highlight_rects`.
enum HighlightPlace : int {
  HIGHLIGHT_SCREEN = 0,
  HIGHLIGHT_OVERVIEW = 1,
  HIGHLIGHT_PAGE_PREVIEW = 2,
};
constexpr Rect kNoRect = {-1, -1, -1, -1};

// One diagram window. Allocated zero-filled from the pool and kept in window long 0 of its
// window; its handles are opaque values owned by the Win32 side.
struct ViewWindow {
  WindowRef window;             // the MDI child window (null until created)
  std::int16_t needs_refresh;   // set by revalidate_views for windows whose layout went stale
  Construct* shown_segment;     // the segment (kind 14) shown; null: nothing shown
  std::uint32_t segment_id;     // its id, kept so that a reloaded tree can show it again
  ViewPair window_org;          // logical top-left of the client area (even after scrolling)
  ViewPair window_ext;          // client size in logical units (equal to viewport_ext)
  ViewPair viewport_org;        // always (0, 0)
  ViewPair viewport_ext;        // client size in pixels, each at least 1
  Construct* selection_first;   // selected run of one sibling list; null: none
  Construct* selection_last;
  std::int16_t selection_direction;  // SelectionDirection (editor/selection.h)
  TextPosition anchor;          // text anchor inside the selected construct's text
  TextPosition caret;           // text caret; (-1, -1): none
  RegionRef text_region;        // region of the highlighted text selection, made on demand
  Rect highlight_rects[3];      // last inverted rectangle per HighlightPlace; all -1: none
  Construct* painted_segment;   // what the last paint drew (null: nothing painted)
  std::int16_t paint_pending;   // the painted body was discarded; cleared by every paint
  Construct* search_hit;        // construct of the current search hit
  std::int16_t search_hit_offset;
  Rect search_hit_rect;
  std::int16_t caret_shown;     // 1 while the system caret is shown in this window
  ViewWindow* prev;             // ring links; a record alone points at itself
  ViewWindow* next;
};

// The record of the active diagram window; null when none is active.
extern ViewWindow* current_view;

// The tree the windows show (the document's top segment), set when a tree is installed
// (`show_tree_in_views`) and cleared by `close_diagram_views`. Null: no diagram.
Construct* diagram_root();
void set_diagram_root(Construct* root);

// --- What the records need from the screen -------------------------------------------------

// Scroll bars and scroll codes, with the system's values.
enum ScrollBar : int { SCROLL_HORIZONTAL = 0, SCROLL_VERTICAL = 1 };
enum ScrollCode : int {
  SCROLL_LINE_UP = 0,
  SCROLL_LINE_DOWN = 1,
  SCROLL_PAGE_UP = 2,
  SCROLL_PAGE_DOWN = 3,
  SCROLL_THUMB_POSITION = 4,
  SCROLL_THUMB_TRACK = 5,
  SCROLL_TOP = 6,
  SCROLL_BOTTOM = 7,
  SCROLL_END = 8,
};

class ViewSystem {
 public:
  virtual ~ViewSystem() = default;
  // A canvas on the client area of the view's window, prepared with the view's mapping
  // and the screen font (get_view_dc); null when there is none. Give it back with
  // close_canvas.
  virtual Canvas* open_canvas(ViewWindow* view) = 0;
  virtual void close_canvas(ViewWindow* view, Canvas* canvas) = 0;
  // Sets the window origin of the canvas's mapping (logical units).
  virtual void set_window_origin(Canvas* canvas, ViewPair origin) = 0;
  // The client size of the window in pixels (0, 0 for none).
  virtual ViewPair client_size(WindowRef window) = 0;
  virtual bool is_iconic(WindowRef window) = 0;
  // Range 0 .. max of a scroll bar (max 0 hides it) and its position.
  virtual void set_scroll_bar(WindowRef window, ScrollBar bar, int max, int position) = 0;
  // Moves the client area's picture by (dx, dy) pixels and repaints what was uncovered.
  virtual void scroll_window(WindowRef window, int dx, int dy) = 0;
  virtual void invalidate(WindowRef window) = 0;
  virtual void update_window(WindowRef window) = 0;
  virtual void set_title(WindowRef window, const char* title) = 0;
  // Destroys a diagram window (its record is freed by its WM_DESTROY).
  virtual void destroy_window(WindowRef window) = 0;
  // A new region equal to `region` (null for null), and deleting one.
  virtual RegionRef copy_region(RegionRef region) = 0;
  virtual void delete_region(RegionRef region) = 0;
  // The pending delayed click of the window is forgotten and its timer stopped.
  virtual void stop_click_timer(WindowRef window) = 0;
  // The screen font changed: a shown caret of the view is hidden, a caret of the new row
  // height made and the text caret put in place again.
  virtual void renew_caret(ViewWindow* view) = 0;
};

// The system in force (not owned); null: none.
void set_view_system(ViewSystem* system);
ViewSystem* view_system();

// --- Ring and records ----------------------------------------------------------------------

// A record for `window`: a copy of `source` (copy_view_state) or, without one, cleared (no
// segment, no selection, no region, origins and extents 0, no highlight). A ring of one.
// Null when memory runs out.
ViewWindow* new_view(WindowRef window, const ViewWindow* source);
// As new_view without a ring member; else a copy of `source` with `window`, needs_refresh
// 0, linked in as the predecessor of `ring_member`. Null when memory runs out.
ViewWindow* insert_new_view(WindowRef window, ViewWindow* ring_member, const ViewWindow* source);
// Every field but the ring links; the destination's own region is deleted first and the
// source's is duplicated, so that two records never share a region.
void copy_view_state(ViewWindow* dest, const ViewWindow* source);
// Unlinks the record, deletes its region, frees it. The next record, or null when it was
// alone. current_view is left to the caller.
ViewWindow* free_view(ViewWindow* view);
// The first record from `start` on that matches every non-null criterion.
ViewWindow* find_view(ViewWindow* start, const ViewWindow* view, WindowRef window,
                      const Construct* segment);
// The view's own shown segment when another record of the ring shows a different segment,
// else null.
Construct* find_view_of_other_segment(const ViewWindow* view);
// Number of records in the ring of `view` (0 for null).
int view_ring_size(const ViewWindow* view);
// Any record of the document's ring; null while no diagram window exists.
ViewWindow* view_ring();
// The window of the record is gone (its WM_DESTROY): current_view is cleared when it was
// this record, and the record freed. The record left over when it is alone in its ring
// (that window is then maximised and locked again), else null.
ViewWindow* view_window_destroyed(ViewWindow* view);

// The document is being discarded. Every other record: with keep_windows its selection and
// shown segment are cleared, otherwise its window is destroyed (after the walk). Every
// remaining record, the current one included, loses its selection, search hit, text region
// and highlight. Without keep_windows the current record's segment id becomes 0. The old
// tree is freed; the current record shows and has painted nothing; the tool windows are
// refreshed and the current window invalidated.
void close_diagram_views(Construct* old_root, bool keep_windows);

// Bookkeeping of a window switch: the tool windows are refreshed. Returns `activated`
// (which becomes current_view); nothing when it is null or equal to `deactivated`.
ViewWindow* activate_view(ViewWindow* deactivated, ViewWindow* activated);
// The window is being deactivated (its WM_MDIACTIVATE comes before the activated window's,
// and before the focus moves): while a place is picked under the held button, the pick is
// handed over here, the earlier switch's undo step taken out first, and `activate_view`
// then goes on with the window that takes over.
void view_losing_activation(ViewWindow* deactivated);

// Flags of set_view_segment.
enum ViewSegmentFlags : std::uint16_t {
  VIEW_SEGMENT_CLEAR_SELECTION = 0x02,
};
// The record shows `segment` (its id remembered, its body made resident), scrolled to the
// top-left; with
// VIEW_SEGMENT_CLEAR_SELECTION its selection, text positions and highlight are cleared.
// 1 when shown; 0 for a null record or when the body cannot be read (the record is then
// left as it was).
int set_view_segment(ViewWindow* view, Construct* segment, std::uint16_t flags);

// Each record of the ring, from the current one: the segment with the id it remembers when
// `top` holds it (bodies on the path made resident), else `top` with the selection cleared.
// `top` becomes the diagram root.
void show_tree_in_views(Construct* top);

// Installs the view ring into the segment-body manager, the diagram-window hooks of the
// factory and the geometry context (output device and shown segment). Start-up, once.
void install_view_hooks();
// Takes them out again (tests, exit).
void remove_view_hooks();

// --- Scroll arithmetic ---------------------------------------------------------------------

// The output device the window paints with: 3 while it hosts an in-place edit, else 0.
int view_device(const ViewWindow* view);

// Per axis: when the segment's extent is smaller than the window, half the (negative)
// difference, else `origin`. Set on the canvas when one is given. Returns the origin.
ViewPair set_centred_window_org(Canvas* dc, Extent extent, ViewPair window_size, ViewPair origin);
// Keeps the origin inside the laid-out segment (a record without segment gets 0, 0) and
// centres a segment smaller than the window. Sets it on the canvas when one is given.
void clamp_view_origin(ViewWindow* view, Canvas* dc);

// The new origin on one axis for a scroll code: line steps of `step`, pages of
// `window_size`, the thumb position, top 0 and bottom extent - window size; the thumb track
// and other codes leave it.
std::int32_t scroll_origin_for_code(int code, std::int32_t origin, std::int32_t step,
                                    std::int32_t window_size, std::int32_t extent,
                                    std::int32_t thumb_position);
// WM_HSCROLL and WM_VSCROLL of a diagram window; nothing scrolls while the segment is not
// larger than the window. True when the window scrolled.
bool scroll_view_horizontally(WindowRef window, ViewWindow* view, int code, std::int32_t position);
bool scroll_view_vertically(WindowRef window, ViewWindow* view, int code, std::int32_t position);
// Moves the origin by (dx, dy), clamped, each actual movement rounded toward zero to an
// even number; the screen moves by exactly that movement. True when it moved.
bool scroll_view_by(WindowRef window, ViewWindow* view, std::int32_t dx, std::int32_t dy);

// One scroll bar: range 0 .. extent - window size at `position` while the window is
// smaller than the extent (unsigned), else hidden. Returns the client size afterwards.
ViewPair set_view_scroll_bar(WindowRef window, ScrollBar bar, std::int16_t position,
                             std::int16_t window_size, std::uint16_t extent);
// Horizontal, vertical and horizontal again (showing one bar changes the other size); the
// last client size becomes the window extent, which is returned.
ViewPair update_scroll_bars(WindowRef window, Canvas* dc, ViewWindow* view);
// Unless the window is iconic: viewport extent = client size (a zero side becomes 1),
// window extent = viewport extent.
void update_view_extents(ViewWindow* view);

// Flags of scroll_to_element.
enum ScrollToFlags : std::uint16_t {
  SCROLL_TO_FIRST_HEIGHT = 0x01,  // the height of `first` alone
  SCROLL_TO_LAST = 0x02,          // `last` is the reference, with its height alone
  SCROLL_TO_TOP = 0x10,           // its top one row below the window's top
  SCROLL_TO_BOTTOM = 0x40,        // its bottom one row above the window's bottom
  SCROLL_TO_RIGHT = 0x80,         // its right edge one character inside the right edge
  SCROLL_TO_LEFT = 0x100,         // its left edge one character inside the left edge
};
// Moves the origin so that the range (or, for a single text construct with a caret, the
// caret point, centred) is visible. Nothing without extents or without first and last.
void scroll_to_element(Canvas* dc, ViewWindow* view, Construct* first, Construct* last,
                       const TextPosition* caret, std::uint16_t flags);

// --- Refresh -------------------------------------------------------------------------------

enum RefreshFlags : std::uint16_t {
  REFRESH_LAYOUT = 0x01,
  REFRESH_LAYOUT_STALE = 0x02,
  REFRESH_REVEAL = 0x04,
  REFRESH_FRAME = 0x08,
  REFRESH_PAINT = 0x10,
  REFRESH_UNDOABLE = 0x20,
  REFRESH_SCREEN_FONT = 0x40,
};

// Refreshes one window as the flags say (nothing for a null record, one without segment or
// window, or when no canvas can be had).
void refresh_view(WindowRef window, ViewWindow* view, std::uint16_t flags);
// Every record that shows the segment of the starting record (every record when `window`
// is the frame), ending with the starting one.
void refresh_diagram_views(WindowRef window, std::uint16_t flags);
// After a command changed the tree: windows whose segment left the diagram are destroyed
// (after the walk), selections that no longer hold are cleared, segments renumbered, stale
// windows refreshed with REFRESH_LAYOUT | REFRESH_REVEAL | REFRESH_FRAME, `view` last.
void revalidate_views(WindowRef window, ViewWindow* view, std::uint16_t flags);
// Numbers the segments of the list per level, depth first, marking the layout of each
// segment whose label changed invalid and telling the edition hook about segments without
// printer layout. Returns the counter after the list.
std::uint16_t renumber_segments(Construct* list, std::uint16_t counter);

// Whether `target` lies in the list (bodies in memory included).
bool diagram_contains(const Construct* list, const Construct* target);

// --- The list cut of a printed area --------------------------------------------------------

// While a selected area is printed or shown alone, its list ends after its last construct.
// A non-null construct is remembered. With `cut` the remembered construct's successor is
// saved and its link cleared (nothing when it has none or a cut is in force); without it a
// saved link is put back, and with a construct given the remembered one is forgotten (with
// null it stays remembered, so that the same place can be cut again).
void cut_list_after(Construct* construct, bool cut);
// Whether a cut is in force (painting of a diagram window puts the list back first).
bool list_cut_active();

// --- Titles --------------------------------------------------------------------------------

constexpr std::size_t kTitleSize = 135;  // 134 characters and the terminator

// Program title (string 3, at most 15 characters) + " - " + the path shown relative to
// `open_directory` and " (Read only)" (string 259) when write-protected, or "(Untitled)"
// (string 11) for a document without path; cut to 134 characters.
char* format_frame_title(char* buffer, const char* path, const char* open_directory,
                         bool read_only);
// The segment's label, and for a title beginning with a statement that has a text ":" and
// the text's first line; cut to 134 characters. Buffer of kTitleSize bytes.
char* format_view_title(Construct* segment, char* buffer);
// Removes every '&' and cuts at the first TAB.
char* strip_menu_text(char* buffer);

}  // namespace zent
