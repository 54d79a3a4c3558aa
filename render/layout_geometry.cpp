// Origins of the child lists of a laid-out construct, shared by painting and the positional queries.
#include "render/layout_geometry.h"

#include <algorithm>

#include "render/colors.h"
#include "render/keywords.h"
#include "render/layout.h"
#include "render/output_device.h"

namespace zent {

namespace {

// Turns the boxes that layout stored for a construct into the top-left corners of its child lists.
// child_list_places picks a case by kind, builds offsets from the box, its two parts, keyword
// widths and freshly measured header, label and frame heights, and passes each to Places::add,
// which looks the list up by role. The order of the add calls is the order of the result, which
// callers walk as it stands. The current output device selects the box, so it must be set before
// the call.
struct Places {
  ChildListPlaces out{};
  const Construct* owner;

  // A missing list takes no slot, so a place's index says nothing about its role and callers must
  // test the role field. The limit of 3 is the size of ChildListPlaces::places; a kind given a
  // fourth list would lose it silently unless both grow.
  void add(std::uint16_t role, std::int64_t x, std::int64_t y) {
    Construct* list = get_child(owner, role);
    if (!list || out.count >= 3) return;
    out.places[out.count++] = ChildListPlace{list, role, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
  }
};

bool in_otherwise_slot(const Construct* c) {
  std::uint16_t role = 0;
  get_owner(c, &role);
  return role == ROLE_OTHERWISE;
}

}  // namespace

ChildListPlaces child_list_places(Measurer* dc, Construct* segment, Construct* c, std::int32_t x0,
                                  std::int32_t y0) {
  // The owner starts out null and is filled in before the first add, which reads it.
  Places p{};
  p.owner = c;
  if (!c) return p.out;
  DeviceMeasures m = device_measures();
  const LayoutBox& box = c->layout[m.d];
  // Widened to 64 bits so that sums of several parts cannot wrap; the result is narrowed only in
  // add.
  const std::int64_t x = x0, y = y0;
  const std::int64_t w = box.extent.w, h = box.extent.h;
  const std::int64_t Aw = box.part_a.w, Ah = box.part_a.h, Bw = box.part_b.w, Bh = box.part_b.h;
  const std::int64_t rh = m.rh, bw = m.bw, ac = m.ac;
  auto KW = [](int i) { return static_cast<std::int64_t>(keyword_extent(i).w); };
  // These lambdas measure on demand, so a kind that needs no header, label or frame height causes
  // no measuring.
  auto header_h = [&]() { return static_cast<std::int64_t>(measure_header_text(dc, c).h); };
  auto label_h = [&]() { return static_cast<std::int64_t>(measure_number_label(dc, c).h); };
  auto frame_h = [&](Extent inner) {
    return static_cast<std::int64_t>(measure_construct_frame(dc, segment, c, inner).h);
  };

  switch (c->kind) {
    case KIND_IF:
    case KIND_IF_ERROR: {
      std::int64_t th = header_h();
      // Stacked form: with fh 20, rh 18 and Ah 40, the first list starts at y + 38 and ends at y +
      // 78, and the second starts one row lower at y + 96.
      if (if_vertical) {
        std::int64_t fh = frame_h(box.part_b);
        p.add(ROLE_CONDITION, x + KW(KW_IF), y + th);
        p.add(ROLE_THEN, x + bw, y + fh + rh);
        p.add(ROLE_ELSE, x + bw, y + fh + 2 * rh + Ah);
      } else {
        // Side-by-side form: both lists start at the same height, Ah above the lower edge, and the
        // second begins Aw to the right of the first.
        p.add(ROLE_CONDITION, x + if_condition_offset(dc, c), y + th);
        p.add(ROLE_THEN, x, y + h - Ah);
        p.add(ROLE_ELSE, x + Aw, y + h - Ah);
      }
      break;
    }
    case KIND_WHILE:
      p.add(ROLE_CONDITION, x + KW(KW_WHILE), y + header_h());
      // Counting up from the lower edge makes a list of height Ah end exactly on it, whatever
      // height the header came to.
      p.add(ROLE_BODY, x + bw, y + h - Ah);
      break;
    case KIND_FOR:
      p.add(ROLE_HEADER, x + KW(KW_FOR), y);
      p.add(ROLE_BODY, x + bw, y + h - Ah);
      break;
    case KIND_SWITCH:
      p.add(ROLE_HEADER, x + KW(KW_SWITCH), y);
      p.add(ROLE_BRANCHES, x + bw, y + h - Ah);
      break;
    case KIND_CASE:
      p.add(ROLE_HEADER, x + KW(KW_CASE), y);
      p.add(ROLE_BRANCH_BODY, x + bw, y + Bh);
      break;
    case KIND_DEFAULT:
      p.add(ROLE_BRANCH_BODY, x + bw, y + h - Ah);
      break;
    case KIND_RETURN:
      // Centred vertically: with h 40 and Bh 18 the list starts 11 below the top.
      p.add(ROLE_HEADER, x + bw + KW(KW_RETURN), y + (h - Bh) / 2);
      break;
    case KIND_DO_WHILE:
      p.add(ROLE_BODY, x + w - Aw, y);
      p.add(ROLE_CONDITION, x + KW(KW_DO_WHILE_END), y + Ah);
      break;
    case KIND_BLOCK:
      // One row stays free at the bottom. With h 120, Ah 60, Bh 20 and rh 18, the body starts at y
      // + 42 and the header directly above it at y + 22.
      p.add(ROLE_HEADER, x + std::max(KW(KW_BLOCK), bw) + 3 * ac, y + h - Ah - Bh - rh);
      p.add(ROLE_BODY, x + bw, y + h - Ah - rh);
      break;
    case KIND_FUNCTION:
      p.add(ROLE_HEADER, x + std::max(KW(KW_FUNCTION), bw), y + h - Ah - Bh - rh);
      p.add(ROLE_BODY, x + bw, y + h - Ah - rh);
      break;
    case KIND_SEGMENT:
      if (c == segment) {
        const SegmentInfo* info = segment_info(c);
        if (!info) break;
        const SegmentGeometry& g = info->geometry[m.d];
        std::int64_t fh = frame_h(g.title);
        // Centred across the total width and ending half a row above the body. With margin 10, fh
        // 60, title height 20 and rh 18, it runs from y + 41 to y + 61, and the body starts at y +
        // 70.
        p.add(ROLE_HEADER, x + (static_cast<std::int64_t>(g.total.w) - g.title.w) / 2,
              y + g.margins.h + fh - g.title.h - rh / 2);
        if (segment_body_in_memory(c)) p.add(ROLE_BODY, x + g.margins.w, y + g.margins.h + fh);
      } else {
        // A segment shown inside another one has only its own box; its title is centred in the
        // height left below the number label.
        std::int64_t lh = label_h();
        p.add(ROLE_HEADER, x + (w - Bw) / 2, y + lh + (h - Bh - lh) / 2);
      }
      break;
    case KIND_CLASS:
    case KIND_FRAME: {
      // The body starts below the whole frame row, which may be taller than the header
      // list when the number label is.
      std::int64_t fh = frame_h(box.part_b);
      p.add(ROLE_HEADER, x, y);
      p.add(ROLE_BODY, x + bw, y + fh);
      if (c->kind == KIND_FRAME || shows_class_sections(c)) p.add(ROLE_TRAILING_DECLARATIONS, x, y + fh + Ah);
      break;
    }

    // Kinds of other editions.
    case KIND_CYCLE:
      p.add(ROLE_BODY, x + bw, y + h - Ah);
      break;
    case KIND_WHEN_EXIT:
      p.add(ROLE_CONDITION, x + bw + KW(KW_WHEN), y + (h - Bh) / 2);
      break;
    case KIND_LEAVE:
      p.add(ROLE_HEADER, x + bw + KW(KW_LEAVE), y + (h - Bh) / 2);
      break;
    case KIND_ON_CONDITION:
      p.add(ROLE_BRANCHES, x + bw, y + h - Ah - Bh);
      p.add(ROLE_OTHERWISE, x + bw, y + h - Ah);
      break;
    case KIND_ON_CONDITION_BRANCH:
    case KIND_ON_SELECTOR_BRANCH:
      p.add(ROLE_BRANCH_BODY, x + bw, y + h - Ah);
      if (!in_otherwise_slot(c))
        p.add(c->kind == KIND_ON_CONDITION_BRANCH ? ROLE_CONDITION : ROLE_HEADER, x + KW(keyword_for_kind(c)),
              y + header_h());
      break;
    case KIND_AND:
    case KIND_OR:
    case KIND_NOT:
    case KIND_XOR:
      p.add(ROLE_CONDITION, x + w - Aw, y);
      break;
    case KIND_ON_SELECTOR:
      p.add(ROLE_HEADER, x + KW(KW_SELECTOR), y + header_h());
      p.add(ROLE_BRANCHES, x + bw, y + h - Ah - Bh);
      p.add(ROLE_OTHERWISE, x + bw, y + h - Ah);
      break;
    case KIND_CALL:
      // The largest of three offsets wins: with rh 18, label 12, h 80 and Ah 20 they are 9, 12 and
      // 30, so the list is centred at y + 30.
      p.add(ROLE_HEADER, x + 2 * ac + KW(KW_CALL), y + std::max({rh / 2, label_h(), (h - Ah) / 2}));
      break;
    case KIND_WHEN_LEAVE: {
      // The spare height becomes three equal gaps: with h 90, Ah 20 and Bh 10 each is 20, giving y
      // + 20 and y + 50.
      std::int64_t third = (h - Ah - Bh) / 3;
      p.add(ROLE_CONDITION, x + bw + KW(KW_WHEN), y + third);
      p.add(ROLE_HEADER, x + bw + KW(KW_LEAVE), y + 2 * third + Bh);
      break;
    }
    case KIND_ACTION_BLOCK: {
      std::int64_t fh = frame_h(box.part_b);
      p.add(ROLE_HEADER, x + KW(KW_ACTION_BLOCK), y);
      p.add(ROLE_BODY, x + bw, y + fh);
      p.add(ROLE_ABNORMAL_END, x + bw, y + fh + Ah + keyword_extent(KW_ABNORMAL_END).h);
      break;
    }
    case KIND_LUM_PROC: {
      std::int64_t fh = frame_h(box.part_b);
      std::int64_t dh = 0;
      // The declarations' height is summed from their own boxes; an empty list gives 0, and the
      // body then still starts two rows below the frame.
      for (const Construct* e = get_child(c, ROLE_DECLARATIONS); e; e = e->next) dh += e->layout[m.d].extent.h;
      p.add(ROLE_DECLARATIONS, x + bw, y + fh + rh);
      p.add(ROLE_BODY, x + bw, y + fh + 2 * rh + dh);
      p.add(ROLE_ABNORMAL_END, x + bw, y + fh + 3 * rh + dh + Ah);
      break;
    }
    case KIND_VARIABLE:
      p.add(ROLE_BODY, x + bw, y + h - Ah);
      break;
    case KIND_VR_FUNCTION:
      p.add(ROLE_HEADER, x + std::max(KW(KW_VR_FUNCTION), bw), y);
      p.add(ROLE_BODY, x + bw, y + h - Ah - rh);
      break;
    default:
      break;
  }
  return p.out;
}

}  // namespace zent
