// Positional queries on a laid-out segment: hit test, position of a construct, first visible construct.
#include "render/position_query.h"

#include <algorithm>

#include "render/layout.h"
#include "render/layout_geometry.h"
#include "render/output_device.h"

namespace zent {

namespace {

// The boxes may be read only while the shown segment's layout for this device is current
// and within the worksheet.
bool layout_readable(const PositionQuery* q) {
  return q->stop && q->stop->kind == KIND_SEGMENT && is_layout_usable(q->stop, output_device);
}

bool in_otherwise_slot(const Construct* c) {
  std::uint16_t role = 0;
  get_owner(c, &role);
  return role == ROLE_OTHERWISE;
}

// What navigation passes over is not found either: a branch in an otherwise slot with the
// first construct of its condition or value, and the first of a class's trailing
// declarations while the class does not show them.
bool passed_over(const Construct* c) {
  std::uint16_t role = 0;
  const Construct* owner = get_owner(c, &role);
  if ((c->kind == KIND_ON_CONDITION_BRANCH || c->kind == KIND_ON_SELECTOR_BRANCH) && role == ROLE_OTHERWISE)
    return true;
  if (!owner || get_child(owner, role) != c) return false;
  if (role == ROLE_CONDITION && owner->kind == KIND_ON_CONDITION_BRANCH) return in_otherwise_slot(owner);
  if (role == ROLE_HEADER && owner->kind == KIND_ON_SELECTOR_BRANCH) return in_otherwise_slot(owner);
  if (role == ROLE_TRAILING_DECLARATIONS && owner->kind == KIND_CLASS) return !shows_class_sections(owner);
  return false;
}

bool holds(const Rect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

std::int32_t height_of(const Construct* c) { return c->layout[device_measures().d].extent.h; }

void found(PositionQuery* q, Construct* c, std::int32_t x, std::int32_t y) {
  q->result = c;
  q->result_x = x;
  q->result_y = y;
}

}  // namespace

Rect construct_box_rect(const Construct* segment, const Construct* c, std::int32_t x, std::int32_t y) {
  Extent e = get_construct_extent_for(c, device_measures().d, segment);
  return Rect{x, y, x + e.w, y + e.h};
}

void visit_child_lists(ChildListVisitor visit, Construct* c, std::int32_t x, std::int32_t y, PositionQuery* query) {
  if (!visit || !c || !query) return;
  ChildListPlaces places = child_list_places(query->dc, query->stop, c, x, y);
  for (int i = 0; i < places.count; ++i) {
    visit(places.places[i].list, places.places[i].x, places.places[i].y, query);
    if (query->result) return;
  }
}

void hit_test_construct(Construct* list, std::int32_t x, std::int32_t y, PositionQuery* query) {
  if (!query) return;
  query->result = nullptr;
  if (!list || !layout_readable(query)) return;
  if (list == query->stop) {
    visit_child_lists(hit_test_construct, list, x, y, query);
    return;
  }
  for (Construct* c = list; c; y += height_of(c), c = c->next) {
    if (!holds(construct_box_rect(query->stop, c, x, y), query->point)) continue;
    visit_child_lists(hit_test_construct, c, x, y, query);
    if (!query->result && !passed_over(c)) {
      found(query, c, x, y);
      query->hit_point = query->point;
    }
    return;
  }
}

void find_construct_position(Construct* list, std::int32_t x, std::int32_t y, PositionQuery* query) {
  if (!query) return;
  query->result = nullptr;
  if (!list || !query->target || !layout_readable(query)) return;
  for (Construct* c = list; c; y += height_of(c), c = c->next) {
    if (c == query->target) {
      found(query, c, x, y);
      return;
    }
    visit_child_lists(find_construct_position, c, x, y, query);
    if (query->result || c == query->stop) return;
  }
}

void first_visible_construct(Construct* list, std::int32_t x, std::int32_t y, PositionQuery* query) {
  if (!query) return;
  query->result = nullptr;
  if (!list || !query->dc || !layout_readable(query)) return;
  int mode = output_mode < OUTPUT_MODE_COUNT ? output_mode : 0;
  // Before the first pixel-size update a pixel is one logical unit.
  const std::int32_t px = std::max<std::int32_t>(1, draw_metrics.pixel_size[mode].w);
  const std::int32_t py = std::max<std::int32_t>(1, draw_metrics.pixel_size[mode].h);
  for (Construct* c = list; c; y += height_of(c), c = c->next) {
    Rect box = construct_box_rect(query->stop, c, x, y);
    Rect test = box;
    if (query->mode == FIRST_VISIBLE_PIXEL) test = Rect{x, y, x + px, y + py};
    if (query->mode == FIRST_VISIBLE_ROW) test = Rect{x, y, box.right, y + py};
    if (c != query->stop && !passed_over(c) && query->dc->rect_visible(test)) {
      found(query, c, x, y);
      return;
    }
    visit_child_lists(first_visible_construct, c, x, y, query);
    if (query->result || c == query->stop) return;
  }
}

}  // namespace zent
