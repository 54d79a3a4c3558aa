// The add-in's special lines: the set, the search of each line's segment and drawing
// position, and the layout and paint hooks that keep the marks in step with the screen.
#include "editor/special_lines.h"

#include <cstring>

#include "core/platform/helpers.h"
#include "editor/line_search.h"
#include "editor/selection.h"
#include "editor/view.h"
#include "render/layout.h"
#include "render/output_device.h"
#include "render/paint.h"

namespace zent {

namespace {

// A diagram window lays out and paints with one of two screen devices: the plain one, and
// the one in force while an edited text has changed the layout. Each keeps its own places.
constexpr int kScreenLayouts = 2;

// The screen layout `device` stands for; -1 for any other device.
int screen_layout(int device) {
  if (device == DEVICE_SCREEN) return 0;
  if (device == DEVICE_SCREEN_EDITING) return 1;
  return -1;
}

// The one set: n lines with, per line and screen layout, the segment it was found in
// (0: none) and the logical point of its text line in that segment's layout ((-1, -1): not
// placed). The places of layout k are the n entries from k * n.
struct SpecialLineSet {
  std::uint32_t count;
  std::uint32_t* lines;
  Point* positions;
  std::uint32_t* segment_ids;
};

// The set holds a 16-bit count.
constexpr std::uint32_t kMaxSpecialLines = 0xFFFF;

SpecialLineSet* g_set = nullptr;
// Set while positions are computed: the line search may lay out a segment itself, and that
// layout's hook call must not start another round.
bool g_locating = false;

constexpr Point kNoPoint = {-1, -1};

bool is_placed(const Point& p) { return !(p.x == -1 && p.y == -1); }

void free_set(SpecialLineSet* set) {
  if (!set) return;
  free_block(set->lines);
  free_block(set->positions);
  free_block(set->segment_ids);
  free_block(set);
}

// The segment id of the segment the current view shows when the construct of `line` lies in
// it, with the point of that line's text in *position; else 0 and (-1, -1). The search runs
// on a working copy of the view, so the window's own selection and caret stay as they are.
std::uint32_t locate_line(Canvas* dc, std::uint32_t line, Point* position) {
  *position = kNoPoint;
  ViewWindow* view = current_view;
  if (!view || !view->shown_segment || line > kMaxSourceLine) return 0;
  std::uint32_t id = 0;
  LineQuery query;
  if (find_line_element(static_cast<unsigned>(line), &query, false) && query.view && query.exact &&
      query.exact_segment == view->shown_segment && query.view->shown_segment == view->shown_segment) {
    set_caret_to_line(static_cast<unsigned>(line), &query);
    *position = get_caret_point(dc, query.view);
    if (is_placed(*position)) {
      const SegmentInfo* info = segment_info(view->shown_segment);
      id = info ? info->segment_id : 0;
    }
  }
  free_line_query(&query);
  if (!id) *position = kNoPoint;
  return id;
}

void layout_hook(Construct* segment) { update_special_line_positions(segment); }

}  // namespace

void clear_special_lines() {
  free_set(g_set);
  g_set = nullptr;
}

std::size_t special_line_count() { return g_set ? g_set->count : 0; }

bool set_special_lines(std::uint32_t count, const std::uint32_t* lines) {
  clear_special_lines();
  if (count == 0) return true;
  if (!lines || count > kMaxSpecialLines) return false;
  auto* set = static_cast<SpecialLineSet*>(alloc_block(sizeof(SpecialLineSet)));
  if (!set) return false;
  const std::uint32_t places = kScreenLayouts * count;
  set->lines = static_cast<std::uint32_t*>(alloc_block(count * sizeof(std::uint32_t)));
  set->positions = set->lines ? static_cast<Point*>(alloc_block(places * sizeof(Point))) : nullptr;
  set->segment_ids = set->positions ? static_cast<std::uint32_t*>(alloc_block(places * sizeof(std::uint32_t))) : nullptr;
  if (!set->segment_ids) {
    free_set(set);
    return false;
  }
  set->count = count;
  std::memcpy(set->lines, lines, count * sizeof(std::uint32_t));
  for (std::uint32_t i = 0; i < places; ++i) {
    set->positions[i] = kNoPoint;
    set->segment_ids[i] = 0;
  }
  g_set = set;
  // The positions are those of the screen, whatever the output device is at the moment;
  // while an edited text has changed the window's layout, those of that layout too.
  const bool editing = output_device == DEVICE_SCREEN_EDITING;
  {
    OutputScope screen(DEVICE_SCREEN);
    update_special_line_positions(nullptr);
  }
  if (editing) update_special_line_positions(nullptr);
  return true;
}

int update_special_line_positions(Construct* segment) {
  if (!g_set) return 0;
  const int count = static_cast<int>(g_set->count);
  const int layout = screen_layout(output_device);
  if (layout < 0 || g_locating) return count;
  const SegmentInfo* info = segment ? segment_info(segment) : nullptr;
  if (segment && !info) return count;
  ViewSystem* system = view_system();
  ViewWindow* view = current_view;
  if (!system || !view) return count;
  // From here on a layout that the canvas or the search runs leaves the positions alone.
  g_locating = true;
  if (Canvas* dc = system->open_canvas(view)) {
    Point* positions = g_set->positions + layout * g_set->count;
    std::uint32_t* segment_ids = g_set->segment_ids + layout * g_set->count;
    for (std::uint32_t i = 0; i < g_set->count; ++i) {
      if (segment && segment_ids[i] != info->segment_id && is_placed(positions[i])) continue;
      segment_ids[i] = locate_line(dc, g_set->lines[i], &positions[i]);
    }
    system->close_canvas(view, dc);
  }
  g_locating = false;
  return count;
}

bool rect_has_special_line(std::uint32_t segment_id, const Rect* rect) {
  if (!g_set || output_mode != OUTPUT_WINDOW || !rect) return false;
  const int layout = screen_layout(output_device);
  if (layout < 0) return false;
  const Point* positions = g_set->positions + layout * g_set->count;
  const std::uint32_t* segment_ids = g_set->segment_ids + layout * g_set->count;
  for (std::uint32_t i = 0; i < g_set->count; ++i) {
    const Point& p = positions[i];
    if (segment_ids[i] != segment_id || !is_placed(p)) continue;
    if (p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom) return true;
  }
  return false;
}

void install_special_line_hooks() {
  LayoutHooks layout = layout_hooks();
  layout.update_special_line_positions = layout_hook;
  set_layout_hooks(layout);
  PaintHooks paint = paint_hooks();
  paint.rect_has_special_line = rect_has_special_line;
  set_paint_hooks(paint);
}

}  // namespace zent
