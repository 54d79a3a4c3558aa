// Layout of a segment: the entry with its currency rule, the measure pass and the frames of every kind.
#include "render/layout.h"

#include <algorithm>
#include <cstdio>

#include "core/platform/helpers.h"
#include "core/platform/texts.h"
#include "render/colors.h"
#include "render/drawing.h"
#include "render/keywords.h"
#include "render/output_device.h"

namespace zent {

namespace {

// Zero-initialised, so each hook is null until set_layout_hooks copies a set in. The hooks are
// optional: the code here tests a pointer before calling through it, and a new call site must do
// the same.
LayoutHooks g_hooks = {};
// Counts the constructs that measure_list visits, including those whose size comes from the
// in-place editor. Nothing here resets it, so the cost of one pass is the difference between two
// readings.
std::uint64_t g_measured = 0;

// The valid bit of each device in a SegmentInfo, indexed by OutputDevice.
constexpr std::uint16_t kValidBit[DEVICE_COUNT] = {0x01, 0x02, 0x08, 0x04};

// Both halves carry the marker even when only one is too large. A marker that enters a later sum
// keeps it at 0x8000 or more, so finish returns the marker again and an overflow deep in the tree
// reaches the total.
constexpr Extent kOverflow{kExtentOverflow, kExtentOverflow};

// The list being measured: its owner and role, and whether a condition list lies on the
// path down to it. Kept while the walk is inside the list, so that the prompts of empty
// texts need no walk up the tree.
struct ListPlace {
  const Construct* owner;
  std::uint16_t role;
  bool below_condition;
};
// Valid only while measure_list is running. It saves and restores this around its loop, so after a
// nested list returns, the place is again that of the outer list.
ListPlace g_place = {};

// Declared early because the pass is recursive: measure_list calls measure_one, which calls
// list_extent for a child list, which comes back here.
Extent measure_list(Measurer* dc, Construct* segment, Construct* list, const ListPlace& place);

// For the entry into a pass, where nothing is known about the surroundings yet. It pays for one
// walk up the tree; below that point list_extent derives the place from the outer one.
ListPlace place_of_list(const Construct* list) {
  std::uint16_t role = 0;
  const Construct* owner = get_owner(list, &role);
  return ListPlace{owner, role, find_ancestor(list, 0, ROLE_CONDITION) != nullptr};
}

// A child list of `c`, which stands in the list being measured.
Extent list_extent(Measurer* dc, Construct* segment, const Construct* c, std::uint16_t role) {
  // Once set, the flag stays set for all deeper lists. The operands of an "and" inside an if
  // condition are therefore still below a condition, whatever role their own list has.
  ListPlace place{c, role, g_place.below_condition || role == ROLE_CONDITION};
  // A missing child list needs no check by the caller: measure_list returns (0, 0) for null.
  return measure_list(dc, segment, get_child(c, role), place);
}

// measure_construct_text for a construct of the list being measured.
Extent measure_own_text(Measurer* dc, Construct* c, int max_lines) {
  // Needs g_place to describe the list that holds `c`, since the prompt for an empty text is
  // chosen from it. Outside a measure pass use measure_construct_text, which finds the place by
  // itself.
  char* text = acquire_construct_text(c, 0);
  Extent e{0, 0};
  if (text && *text)
    e = measure_text_lines(dc, text, max_lines);
  else
    e = measure_text_lines(dc, prompt_text(prompt_index_at(c, g_place.owner, g_place.role, g_place.below_condition), 0),
                           max_lines);
  // The release gets whatever the acquire returned, null and empty text included, so no path
  // between the two may return early.
  release_construct_text(c, text);
  return e;
}

// The placeholders that are one row high instead of the height of an empty statement.
bool is_one_row_placeholder(const Construct* c) {
  // An empty then or else shrinks to one row only when the opposite branch has content. With
  // "then" filled and "else" a placeholder, the else takes one row; with both empty, both keep the
  // height of an empty statement.
  std::uint16_t role = placeholder_role(c);
  std::uint16_t owner_kind = placeholder_owner_kind(c);
  const Construct* owner = get_owner(c, nullptr);
  // Looks at the first construct alone: a null list, or one that begins with a placeholder, counts
  // as empty.
  auto holds_content = [](const Construct* list) { return list && list->kind != KIND_PLACEHOLDER; };
  switch (role) {
    case ROLE_THEN: return owner && holds_content(get_child(owner, ROLE_ELSE));
    case ROLE_ELSE: return owner && holds_content(get_child(owner, ROLE_THEN));
    case ROLE_OTHERWISE:
    case ROLE_BRANCH_BODY:
    case ROLE_ENVIRONMENT_DIVISION:
    case ROLE_DATA_DIVISION:
    case ROLE_ABNORMAL_END: return true;
    case ROLE_BODY:
      return owner_kind == KIND_VARIABLE || owner_kind == KIND_SECTION || owner_kind == KIND_PARAGRAPH ||
             owner_kind == KIND_EVALUATE || owner_kind == KIND_SEARCH;
    default: return false;
  }
}

// The role belongs to the list that `c` stands in, so this holds for every construct of an
// otherwise list, not just its first.
bool in_otherwise_slot(const Construct* c) {
  std::uint16_t role = 0;
  get_owner(c, &role);
  return role == ROLE_OTHERWISE;
}

// A computed frame or box as an extent: (0x8000, 0x8000) when a half does not fit 15 bits.
Extent finish(std::int64_t w, std::int64_t h) {
  // Sums arrive in 64 bits, so nothing has wrapped before these checks. Negative values become 0;
  // a width of 0x8000 with a height of 20 gives the marker in both halves, not a wide but low box.
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  if (w >= kExtentOverflow || h >= kExtentOverflow) return kOverflow;
  return Extent{static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)};
}

// The parameters are 64-bit so that 16-bit halves, ints and 64-bit sums can be mixed in one call;
// std::max itself insists on a single type.
std::int64_t mx(std::int64_t a, std::int64_t b) { return std::max(a, b); }
std::int64_t mx(std::int64_t a, std::int64_t b, std::int64_t c) { return std::max({a, b, c}); }
std::int64_t mx(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) { return std::max({a, b, c, d}); }

// The frame of `c` around `d` with its label L and header text T already measured.
Extent frame_with(Measurer* dc, const Construct* segment, const Construct* c, Extent d, const Decorations& deco) {
  // `d` is the size of the inner content, such as the condition or the text. The result covers the
  // head of the construct only; bodies and branches are added by measure_one.
  if (!c) return Extent{0, 0};
  DeviceMeasures m = device_measures();
  std::int64_t dw = d.w, dh = d.h;
  std::int64_t Lw = deco.label.w, Lh = deco.label.h, Tw = deco.header.w, Th = deco.header.h;
  std::int64_t rh = m.rh, bw = m.bw, ac = m.ac;
  auto KW = [](int i) { return keyword_extent(i); };

  switch (c->kind) {
    case KIND_PLACEHOLDER:
      if (placeholder_role(c) == ROLE_CONDITION || is_text_role(placeholder_role(c))) {
        // An empty prompt measures (0, 0), and the empty-statement width and one row then stand
        // in, so the box stays visible.
        std::int64_t w = (dw != 0 && dh != 0) ? dw + Lw : m.es.w + Lw;
        std::int64_t h = dh != 0 ? dh : rh;
        return finish(w, mx(h, Lh));
      } else {
        std::int64_t h = is_one_row_placeholder(c) ? rh : m.es.h;
        return finish(mx(m.es.w, Lw), mx(h, Lh));
      }

    case KIND_STATEMENT:
    case KIND_VRK_COMMAND:
    case KIND_LUM_COND:
    case KIND_FREE_FORMAT:
    case KIND_PROGRAM_CALL:
    case KIND_RESOURCE:
    case KIND_VARIANT: {
      // No height means that neither a text nor a prompt was there to measure.
      if (dh == 0) return finish(m.es.w + Lw, mx(rh, Lh));
      std::int64_t w = dw + Lw;
      // In a text of several lines the label shares the width with the first two lines only. With
      // a label of 30, a text 200 wide and first lines of 150, the width is max(200, 30 + 150) =
      // 200 instead of 230.
      if (dh > rh) {
        Extent two = measure_construct_text(dc, const_cast<Construct*>(c), 2);
        w = mx(dw, Lw + two.w);
      }
      return finish(w, mx(dh, Lh));
    }

    case KIND_IF:
    case KIND_IF_ERROR: {
      Extent k = KW(c->kind == KIND_IF ? KW_IF : KW_IFERROR);
      if (if_vertical) return finish(mx(dw + 2 * ac + Lw + k.w, Tw), mx(k.h, dh) + Th);
      // An empty condition lets the keyword take its place, and `kk` becomes 0 so the keyword is
      // not counted twice. With ac 8, keyword 20 and no label, a condition of 100 gives 100 + 48 +
      // 20 = 168, an empty one 20 + 48 = 68.
      std::int64_t dw2 = dw == 0 ? k.w : dw;
      std::int64_t kk = dw == 0 ? 0 : k.w;
      return finish(mx(dw2 + 6 * ac + Lw + kk, Tw), mx(k.h, dh) + rh + Th);
    }

    case KIND_WHILE: {
      Extent k = KW(KW_WHILE);
      // The header text lies above the row: its width competes with that of the row, while its
      // height is added.
      return finish(mx(dw + 2 * ac + k.w + Lw, Tw), mx(k.h, dh) + Th);
    }
    case KIND_FOR: {
      Extent k = KW(KW_FOR);
      return finish(dw + 2 * ac + k.w + Lw, mx(k.h, dh));
    }
    case KIND_SWITCH: {
      Extent k = KW(KW_SWITCH);
      return finish(dw + 2 * ac + k.w + Lw, mx(k.h, dh, Lh));
    }
    case KIND_CASE: {
      Extent k = KW(KW_CASE);
      return finish(dw + 2 * ac + k.w + Lw, mx(k.h, dh, Lh));
    }
    case KIND_DEFAULT: {
      Extent k = KW(KW_OTHERWISE);
      return finish(k.w + Lw, mx(k.h, Lh));
    }
    case KIND_RETURN: {
      Extent k = KW(KW_RETURN);
      return finish(dw + 2 * ac + k.w + bw + Lw, mx(k.h, dh, Lh));
    }
    case KIND_BREAK:
    case KIND_CONTINUE:
    case KIND_JUMP_RESTART: {
      int i = c->kind == KIND_BREAK ? KW_BREAK : c->kind == KIND_CONTINUE ? KW_CONTINUE : KW_JUMP_RESTART;
      Extent k = KW(i);
      return finish(k.w + bw + Lw, mx(k.h, Lh, rh));
    }
    case KIND_PRIVATE:
    case KIND_PUBLIC:
    case KIND_PROTECTED: {
      int i = c->kind == KIND_PRIVATE ? KW_PRIVATE : c->kind == KIND_PUBLIC ? KW_PUBLIC : KW_PROTECTED;
      Extent k = KW(i);
      return finish(k.w + Lw, mx(k.h, Lh, rh));
    }
    case KIND_BLOCK: {
      Extent k = KW(KW_BLOCK);
      // The keyword column is never narrower than the bar, since the bar runs down the same side
      // as the keyword.
      std::int64_t kx = mx(k.w, bw);
      std::int64_t g = dw + kx + 7 * ac;
      // With a header text the label stands beside that text and the two share the upper row;
      // without one the label widens the keyword row itself. Hence Lw is added to Tw in one case
      // and to `g` in the other.
      bool header = Tw != 0 && Th != 0;
      std::int64_t w = header ? mx(Tw + Lw, g) : g + Lw;
      std::int64_t mm = mx(k.h, dh);
      std::int64_t h = header ? mx(Th, Lh) + mm : mx(Lh, mm);
      return finish(w, mx(h, rh));
    }
    case KIND_FUNCTION: {
      Extent k = KW(KW_FUNCTION);
      return finish(dw + mx(k.w, bw) + Lw, mx(k.h, dh, Lh, rh));
    }
    case KIND_CLASS:
    case KIND_FRAME: return finish(dw + Lw, mx(dh, Lh, rh));
    case KIND_SEGMENT:
      // The segment being laid out shows its title as a heading, with a spare row below unless
      // title and label are both empty. Any other segment is a refinement inside it and gets a box
      // with 8 character widths and one row of extra room.
      if (c == segment) {
        std::int64_t h = dh + Lh;
        if (h != 0) h += rh;
        return finish(mx(Lw, dw), h);
      }
      return finish(mx(Lw, dw + 8 * ac), rh + Lh + dh);
    case KIND_DO_WHILE: {
      Extent k = KW(KW_DO);
      // This is the left column beside the body, with the label stacked on the keyword; the
      // condition goes into the closing row, see measure_closing_row.
      return finish(mx(k.w, bw, Lw), k.h + Lh);
    }

    // Kinds of other editions.
    case KIND_CYCLE: {
      Extent k = KW(KW_CYCLE);
      return finish(mx(k.w + Lw, Tw), mx(k.h, Lh, rh) + Th);
    }
    case KIND_WHEN_EXIT: {
      Extent k = KW(KW_WHEN), k2 = KW(KW_WHEN_EXIT);
      return finish(dw + k.w + k2.w + bw + Lw, mx(k.h, dh, Lh, k2.h));
    }
    case KIND_LEAVE: {
      Extent k = KW(KW_LEAVE);
      return finish(dw + k.w + bw + Lw, mx(k.h, dh, Lh));
    }
    case KIND_ON_CONDITION: {
      Extent k = KW(KW_CASE);
      return finish(mx(k.w + Lw, Tw), mx(Th + mx(k.h, Lh, rh), rh));
    }
    case KIND_ON_CONDITION_BRANCH:
    case KIND_ON_SELECTOR_BRANCH: {
      // Asks keyword_for_kind rather than using a fixed index, because a branch in an otherwise
      // slot shows a different keyword.
      Extent k = KW(keyword_for_kind(c));
      return finish(mx(k.w + Lw + dw, Tw), mx(mx(k.h, dh, Lh) + Th, rh));
    }
    case KIND_AND:
    case KIND_OR:
    case KIND_NOT:
    case KIND_XOR: {
      int i = c->kind == KIND_AND ? KW_AND : c->kind == KIND_OR ? KW_OR : c->kind == KIND_NOT ? KW_NOT : KW_XOR;
      Extent k = KW(i);
      // Emptiness is the keyword's text: the widths of these four are made equal, so an
      // empty one has a width but no height.
      if (!*keyword_text(i)) return finish(mx(m.es.w / 2, Lw), mx(rh, Lh));
      // Operands taller than the keyword leave room to stack the label on it; otherwise the label
      // goes beside it. For a keyword of 30 x 16 and a label of 20 x 14, operands 40 high give 30
      // x 30, operands 16 high give 50 x 16.
      if (k.h < dh) return finish(mx(k.w, Lw), k.h + Lh);
      return finish(Lw + k.w, mx(k.h, Lh));
    }
    case KIND_ON_SELECTOR: {
      Extent k = KW(KW_SELECTOR);
      return finish(mx(k.w + Lw + dw, Tw), mx(mx(k.h, Lh, dh) + Th, rh));
    }
    case KIND_CALL: {
      Extent k = KW(KW_CALL);
      // Half a row is reserved on top, then another half row or the label, whichever is higher.
      // With a row of 20 and no label that puts 10 + 10 = 20 above the content.
      return finish(mx(dw + k.w, Lw) + 4 * ac, rh / 2 + mx(rh / 2, Lh) + mx(k.h, dh));
    }
    case KIND_WHEN_LEAVE: {
      Extent k = KW(KW_WHEN);
      return finish(dw + k.w + bw + Lw, mx(k.h, dh, Lh));
    }
    case KIND_ACTION_BLOCK: {
      Extent k = KW(KW_ACTION_BLOCK);
      return finish(dw + k.w + Lw, mx(k.h, Lh, dh));
    }
    case KIND_LUM_PROC:
    case KIND_VARIABLE: return finish(Lw + dw, mx(Lh, dh));
    case KIND_VR_FUNCTION: {
      Extent k = KW(KW_VR_FUNCTION);
      return finish(dw + mx(k.w, bw) + Lw, mx(k.h, Lh, dh));
    }
    default: return Extent{0, 0};
  }
}

// Sets the box of one construct; every child list is measured first.
void measure_one(Measurer* dc, Construct* segment, Construct* c) {
  // A construct holds one box per device, so measuring for the printer leaves the screen's boxes
  // as they are. The index comes from device_measures and is in range even when output_device is
  // not.
  LayoutBox& box = c->layout[device_measures().d];
  DeviceMeasures m = device_measures();
  std::int64_t rh = m.rh, bw = m.bw;
  auto KW = [](int i) { return keyword_extent(i); };
  auto set = [&box](Extent extent, Extent a, Extent b) {
    box.extent = extent;
    box.part_a = a;
    box.part_b = b;
  };
  // Measures label and header text afresh on each call, so call it once per construct. Kinds that
  // need the decorations for something else too fetch them directly.
  auto frame = [&](Extent d) {
    Decorations deco = measure_decorations(dc, c);
    return frame_with(dc, segment, c, d, deco);
  };
  const Extent zero{0, 0};

  switch (c->kind) {
    case KIND_PLACEHOLDER: {
      // A placeholder for a text or a condition is sized by its prompt. Elsewhere its parts stay
      // zero and the frame falls back on the empty-statement size.
      if (placeholder_role(c) == ROLE_CONDITION || is_text_role(placeholder_role(c))) {
        Extent b = measure_own_text(dc, c, -1);
        Extent f = frame(b);
        set(f, b, b);
      } else {
        set(frame(zero), zero, zero);
      }
      return;
    }
    case KIND_STATEMENT:
    case KIND_VRK_COMMAND:
    case KIND_LUM_COND:
    case KIND_FREE_FORMAT:
    case KIND_PROGRAM_CALL:
    case KIND_RESOURCE:
    case KIND_VARIANT: {
      Extent b = measure_own_text(dc, c, -1);
      set(frame(b), b, b);
      return;
    }
    case KIND_IF:
    case KIND_IF_ERROR: {
      // The other kind handled here has no condition, so its frame is built around (0, 0) and the
      // keyword fills the head.
      Extent b = c->kind == KIND_IF ? list_extent(dc, segment, c, ROLE_CONDITION) : zero;
      const Construct* then_list = get_child(c, ROLE_THEN);
      const Construct* else_list = get_child(c, ROLE_ELSE);
      Extent t = list_extent(dc, segment, c, ROLE_THEN);
      Extent e = list_extent(dc, segment, c, ROLE_ELSE);
      Extent f = frame(b);
      // A branch without a list still takes the width of a bar. The test is on the list pointer,
      // so a list that exists but measures 0 wide keeps its 0.
      std::int64_t tw = then_list ? t.w : bw;
      std::int64_t ew = else_list ? e.w : bw;
      if (if_vertical) {
        // The branches are stacked: part_a is the wider branch with the height of "then" alone.
        // With bw 16, rh 20, then 100 x 40, else 80 x 30 and head 90 x 20, the box is max(116, 90)
        // = 116 wide and 20 + 40 + 30 + 40 = 130 high.
        Extent a = finish(mx(tw, ew), t.h);
        Extent ext = finish(mx(bw + a.w, f.w), static_cast<std::int64_t>(f.h) + t.h + e.h + 2 * rh);
        set(ext, a, b);
      } else {
        // The branches stand side by side: part_a is the width of the then column and the common
        // height. With then 100 x 60, else 20 x 45, keywords 30 and 35 wide and a head of 150 x
        // 40, part_a is 100 x 60 and the box max(100 + 35, 150) = 150 by 100.
        Extent a = finish(mx(tw, KW(KW_THEN).w), mx(t.h, e.h));
        Extent ext = finish(mx(static_cast<std::int64_t>(a.w) + mx(ew, KW(KW_ELSE).w), f.w),
                            static_cast<std::int64_t>(f.h) + a.h);
        set(ext, a, b);
      }
      return;
    }
    case KIND_WHILE:
    case KIND_FOR:
    case KIND_SWITCH:
    case KIND_CASE: {
      // The four kinds share one shape, a head row above an indented body, and differ only in the
      // roles that hold the two lists.
      std::uint16_t head = c->kind == KIND_WHILE ? ROLE_CONDITION : ROLE_HEADER;
      std::uint16_t body = c->kind == KIND_SWITCH ? ROLE_BRANCHES : c->kind == KIND_CASE ? ROLE_BRANCH_BODY : ROLE_BODY;
      Extent b = list_extent(dc, segment, c, head);
      Extent a = list_extent(dc, segment, c, body);
      Extent f = frame(b);
      set(finish(mx(f.w, bw + a.w), static_cast<std::int64_t>(f.h) + a.h), a, b);
      return;
    }
    case KIND_DEFAULT: {
      Extent b = frame(zero);
      Extent a = list_extent(dc, segment, c, ROLE_BRANCH_BODY);
      set(finish(mx(b.w, bw + a.w), static_cast<std::int64_t>(b.h) + a.h), a, b);
      return;
    }
    case KIND_BLOCK:
    case KIND_FUNCTION:
    case KIND_VR_FUNCTION: {
      Extent b = list_extent(dc, segment, c, ROLE_HEADER);
      Extent a = list_extent(dc, segment, c, ROLE_BODY);
      // The row height added to the box below leaves a closing row under the body.
      Extent f = frame(b);
      set(finish(mx(f.w, bw + a.w), static_cast<std::int64_t>(f.h) + a.h + rh), a, b);
      return;
    }
    case KIND_DO_WHILE: {
      Extent b = list_extent(dc, segment, c, ROLE_CONDITION);
      Extent a = list_extent(dc, segment, c, ROLE_BODY);
      Decorations deco = measure_decorations(dc, c);
      // The inner size is passed as zero because the condition of this loop is not in the keyword
      // column but in the row below the body.
      Extent column = frame_with(dc, segment, c, zero, deco);
      Extent row = measure_closing_row(dc, segment, c, b);
      // A short body is raised to the height of the keyword column beside it. The comparison is
      // unsigned, so the marker 0x8000 wins over any real height; as a signed 16-bit value it
      // would be negative and lose.
      a.h = max_unsigned(a.h, column.h);
      set(finish(mx(static_cast<std::int64_t>(a.w) + column.w, row.w), static_cast<std::int64_t>(row.h) + a.h), a, b);
      return;
    }
    case KIND_RETURN:
    case KIND_LEAVE:
    case KIND_WHEN_EXIT:
    case KIND_CALL: {
      std::uint16_t role = c->kind == KIND_WHEN_EXIT ? ROLE_CONDITION : ROLE_HEADER;
      Extent b = list_extent(dc, segment, c, role);
      Extent a = (c->kind == KIND_RETURN || c->kind == KIND_CALL) ? b : zero;
      set(frame(b), a, b);
      return;
    }
    case KIND_BREAK:
    case KIND_CONTINUE:
    case KIND_PRIVATE:
    case KIND_PUBLIC:
    case KIND_PROTECTED:
    case KIND_JUMP_RESTART: {
      // There is no content to record, so part_b keeps the frame itself.
      Extent f = frame(zero);
      set(f, zero, f);
      return;
    }
    case KIND_SEGMENT: {  // a refinement: its title stands for it, its body is laid out on its own
      Extent b = list_extent(dc, segment, c, ROLE_HEADER);
      set(frame(b), zero, b);
      return;
    }
    case KIND_CLASS:
    case KIND_FRAME: {
      Extent b = list_extent(dc, segment, c, ROLE_HEADER);
      const Construct* body = get_child(c, ROLE_BODY);
      Extent a = list_extent(dc, segment, c, ROLE_BODY);
      // A missing body measures 0 wide, and a bar's width stands in for it.
      if (!body) a.w = static_cast<std::uint16_t>(bw);
      Extent r{0, static_cast<std::uint16_t>(rh)};
      // At least one row is kept below the body. A frame always has its trailing declarations
      // measured, a class only when shows_class_sections says they are visible; skipped ones keep
      // their old boxes.
      if (c->kind == KIND_FRAME || shows_class_sections(c)) {
        Extent t = list_extent(dc, segment, c, ROLE_TRAILING_DECLARATIONS);
        r = Extent{t.w, max_unsigned(static_cast<std::uint16_t>(rh), t.h)};
      }
      Extent f = frame(b);
      set(finish(mx(bw + a.w, f.w, r.w), add_extent_saturated(f.h, add_extent_saturated(a.h, r.h))), a, b);
      return;
    }

    // Kinds of other editions.
    case KIND_CYCLE: {
      Extent a = list_extent(dc, segment, c, ROLE_BODY);
      Extent f = frame(zero);
      set(finish(mx(f.w, bw + a.w), static_cast<std::int64_t>(f.h) + a.h), a, zero);
      return;
    }
    case KIND_ON_CONDITION:
    case KIND_ON_SELECTOR: {
      // Here part_b is the list of branches and part_a the otherwise list, stacked below the head.
      Extent b = list_extent(dc, segment, c, ROLE_BRANCHES);
      Extent a = list_extent(dc, segment, c, ROLE_OTHERWISE);
      Extent inner = c->kind == KIND_ON_SELECTOR ? list_extent(dc, segment, c, ROLE_HEADER) : zero;
      Extent f = frame(inner);
      set(finish(mx(mx(a.w, b.w) + bw, f.w), static_cast<std::int64_t>(f.h) + a.h + b.h), a, b);
      return;
    }
    case KIND_ON_CONDITION_BRANCH:
    case KIND_ON_SELECTOR_BRANCH: {
      Extent a = list_extent(dc, segment, c, ROLE_BRANCH_BODY);
      Extent b = zero;
      bool otherwise = in_otherwise_slot(c);
      std::uint16_t role = c->kind == KIND_ON_CONDITION_BRANCH ? ROLE_CONDITION : ROLE_HEADER;
      // Measuring also fills the boxes inside the list. A condition branch in an otherwise slot
      // therefore still has its condition measured, though its size is dropped on the next line; a
      // selector branch skips its header there.
      if (c->kind == KIND_ON_CONDITION_BRANCH || !otherwise) b = list_extent(dc, segment, c, role);
      if (otherwise) b = zero;
      Extent f = frame(b);
      set(finish(mx(f.w, bw + a.w), static_cast<std::int64_t>(f.h) + a.h), a, b);
      return;
    }
    case KIND_AND:
    case KIND_OR:
    case KIND_NOT:
    case KIND_XOR: {
      Extent ops = list_extent(dc, segment, c, ROLE_CONDITION);
      Extent b = frame(ops);
      // part_b is the operator's own box and part_a the operands at the height of the whole row,
      // so operator and operands line up at the lower edge.
      Extent a = finish(ops.w, mx(b.h, ops.h));
      set(finish(static_cast<std::int64_t>(b.w) + ops.w, a.h), a, b);
      return;
    }
    case KIND_WHEN_LEAVE: {
      Extent b = list_extent(dc, segment, c, ROLE_CONDITION);
      Extent a = list_extent(dc, segment, c, ROLE_HEADER);
      Extent f = frame(b);
      // The header list is shown in the closing row next to the leave keyword, so it is sized
      // through measure_closing_row and not as an indented body.
      Extent row = measure_closing_row(dc, segment, c, a);
      set(finish(mx(f.w, row.w), static_cast<std::int64_t>(f.h) + row.h), a, b);
      return;
    }
    case KIND_ACTION_BLOCK: {
      Extent b = list_extent(dc, segment, c, ROLE_HEADER);
      Extent a = list_extent(dc, segment, c, ROLE_BODY);
      Extent e = list_extent(dc, segment, c, ROLE_ABNORMAL_END);
      Extent f = frame(b);
      // The abnormal-end keyword has a line of its own between body and handler, so its height is
      // added even when the handler list is empty.
      Extent k = KW(KW_ABNORMAL_END);
      set(finish(mx(mx(k.w, bw + e.w), bw + a.w, f.w), static_cast<std::int64_t>(f.h) + a.h + e.h + k.h), a, b);
      return;
    }
    case KIND_LUM_PROC: {
      Extent b = measure_own_text(dc, c, -1);
      Extent dcl = list_extent(dc, segment, c, ROLE_DECLARATIONS);
      Extent a = list_extent(dc, segment, c, ROLE_BODY);
      Extent e = list_extent(dc, segment, c, ROLE_ABNORMAL_END);
      Extent f = frame(b);
      // The three section keywords count toward the width even when their lists are empty, so none
      // of them is cut off. Four rows are added to the content heights in every case.
      std::int64_t w = std::max<std::int64_t>({f.w, KW(KW_DECLARATIONS).w, bw + dcl.w, KW(KW_PROCEDURE_BODY).w, bw + a.w,
                                               KW(KW_ABNORMAL_END).w, bw + e.w});
      set(finish(w, static_cast<std::int64_t>(f.h) + dcl.h + a.h + e.h + 3 * rh + rh), a, b);
      return;
    }
    case KIND_VARIABLE: {
      Extent b = measure_own_text(dc, c, -1);
      Extent a = list_extent(dc, segment, c, ROLE_BODY);
      Extent f = frame(b);
      set(finish(mx(static_cast<std::int64_t>(a.w) + bw, f.w), static_cast<std::int64_t>(f.h) + a.h), a, b);
      return;
    }
    default:
      return;  // no rule: the box keeps what it holds
  }
}

Extent measure_segment(Measurer* dc, Construct* segment) {
  SegmentInfo* info = segment_info(segment);
  bool below_condition = find_ancestor(segment, 0, ROLE_CONDITION) != nullptr;
  Extent title = measure_list(dc, segment, get_child(segment, ROLE_HEADER),
                              ListPlace{segment, ROLE_HEADER, below_condition});
  if (info) info->geometry[device_measures().d].title = title;
  // A body that is not in memory is not fetched for measuring; it passes as null and counts as (0,
  // 0).
  Construct* body = segment_body_in_memory(segment) ? segment_body(segment) : nullptr;
  Extent b = measure_list(dc, segment, body, ListPlace{segment, ROLE_BODY, below_condition});
  // Segment and construct are the same here, which selects the heading rule in frame_with. A title
  // of 120 x 20 without label and a row of 20 give a frame of 120 x 40; with a body of 300 x 500
  // the result is 300 x 540.
  Extent f = measure_construct_frame(dc, segment, segment, title);
  return finish(mx(f.w, b.w), static_cast<std::int64_t>(f.h) + b.h);
}

Extent measure_list(Measurer* dc, Construct* segment, Construct* list, const ListPlace& place) {
  Extent result{0, 0};
  if (!list) return result;
  // The loop below leaves by `break` and not by `return`, so the restore at the end is reached on
  // overflow too.
  ListPlace outer = g_place;
  g_place = place;
  int d = device_measures().d;
  Construct* edit_first = nullptr;
  Construct* edit_last = nullptr;
  Extent edit_extent{0, 0};
  // The editor's size matters on the editing device alone. Other devices measure the stored text
  // even while an edit is open.
  bool editing = d == DEVICE_SCREEN_EDITING && g_hooks.in_place_edit &&
                 g_hooks.in_place_edit(&edit_first, &edit_last, &edit_extent) && edit_first;
  bool replaced = false;  // inside the edited range, behind its first construct
  std::uint32_t width = 0, height = 0;
  for (Construct* c = list; c; c = c->next) {
    LayoutBox& box = c->layout[d];
    box.part_c = 0;
    ++g_measured;
    if (editing && c == edit_first) {
      // The first construct of the edited range stands for the whole range and those behind it
      // shrink to nothing. With constructs A, B, C and an edit over A to B, A gets the editor's
      // size, B gets (0, 0) and C is measured normally. A range of one construct never sets
      // `replaced`.
      box.extent = box.part_a = box.part_b = edit_extent;
      replaced = c != edit_last;
    } else if (replaced) {
      box.extent = box.part_a = box.part_b = Extent{0, 0};
      if (c == edit_last) replaced = false;
    } else {
      measure_one(dc, segment, c);
    }
    std::uint16_t h = box.extent.h;
    width = std::max<std::uint32_t>(width, box.extent.w);
    height += h;
    // Widths are compared and heights added in 32 bits, so one more 16-bit height cannot wrap the
    // sum. After an overflow the rest of the list is not visited and its boxes keep what they
    // held.
    if (width > 0x7FFF || height > 0x7FFF || h > 0x7FFF) {
      result = kOverflow;
      break;
    }
  }
  if (result.w != kExtentOverflow) result = Extent{static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
  g_place = outer;
  return result;
}

}  // namespace

// --- Shared with the other layout files ---------------------------------------------------

DeviceMeasures device_measures() {
  DeviceMeasures m{};
  int d = output_device;
  // An output_device out of range falls back to index 0, so the array reads below stay in bounds.
  m.d = d >= 0 && d < DEVICE_COUNT ? d : 0;
  m.rh = draw_metrics.row_height[m.d];
  m.bw = draw_metrics.bar_width[m.d];
  m.ac = draw_metrics.text_metrics[m.d].tmAveCharWidth;
  m.es = draw_metrics.empty_size[m.d];
  m.inset = draw_metrics.text_inset[m.d];
  return m;
}

Decorations measure_decorations(Measurer* dc, const Construct* c) {
  Decorations deco{};
  deco.label = measure_number_label(dc, const_cast<Construct*>(c));
  deco.header = measure_header_text(dc, c);
  return deco;
}

// For callers that already hold the decorations; measure_construct_frame is the variant that
// measures them itself.
Extent frame_of(Measurer* dc, Construct* segment, const Construct* c, Extent inner, const Decorations& deco) {
  return frame_with(dc, segment, c, inner, deco);
}

// --- Worksheet and arithmetic -------------------------------------------------------------

bool worksheet_extent_fits(Extent e) { return e.w < kWorksheetLimit && e.h < kWorksheetLimit; }

std::uint16_t add_extent_saturated(std::uint16_t a, std::uint16_t b) {
  // The sum is formed in 32 bits, so 0x7000 + 0x1000 = 0x8000 is seen as too large. An operand
  // that is already the marker keeps the result a marker.
  std::uint32_t sum = static_cast<std::uint32_t>(a) + b;
  return (a > 0x7FFF || b > 0x7FFF || sum > 0x7FFF) ? kExtentOverflow : static_cast<std::uint16_t>(sum);
}

std::uint16_t max_unsigned(std::uint16_t a, std::uint16_t b) { return a > b ? a : b; }

// --- Hooks ---------------------------------------------------------------------------------

void set_layout_hooks(const LayoutHooks& hooks) { g_hooks = hooks; }
const LayoutHooks& layout_hooks() { return g_hooks; }

bool shows_class_sections(const Construct* c) {
  if (!c || (c->kind != KIND_CLASS && c->kind != KIND_FRAME)) return false;
  const Construct* trailing = get_child(c, ROLE_TRAILING_DECLARATIONS);
  if (!trailing) return false;
  // Without the hook nothing is hidden. With hiding on, a trailing list that starts with a
  // placeholder is treated as empty and not shown.
  bool hide = g_hooks.hide_empty_lists && g_hooks.hide_empty_lists();
  return !hide || trailing->kind != KIND_PLACEHOLDER;
}

// --- The entry -----------------------------------------------------------------------------

bool is_layout_current(const Construct* segment, int device) {
  // Two things must agree: the valid bit of the device and the font generation the boxes were
  // measured with. Raising the generation thus outdates the layouts of a device without visiting
  // any segment.
  const SegmentInfo* info = segment_info(segment);
  if (!info || device < 0 || device >= DEVICE_COUNT) return false;
  bool valid = (info->layout_valid & kValidBit[device]) != 0;
  // In this mode the printer bits are ignored, but the font id below must still match, so a
  // segment never laid out for the printer is not taken as current.
  if ((device == DEVICE_PRINTER || device == DEVICE_PRINTER_FITTED) && output_mode == OUTPUT_COUNT_PAGES_DIALOG)
    valid = true;
  std::uint16_t id = info->font_ids[device];
  return valid && id != 0 && id == draw_metrics.font_generation[device];
}

bool is_layout_usable(const Construct* segment, int device) {
  if (!is_layout_current(segment, device)) return false;
  // A layout can be current and still not usable: one that is too large is marked current so that
  // it is not measured again, yet its frames were never distributed.
  return worksheet_extent_fits(segment_info(segment)->geometry[device].total);
}

void invalidate_segment_layout(Construct* c) {
  SegmentInfo* info = segment_info(c);
  if (!info) return;
  // Clearing the ids is enough for all devices, because is_layout_current rejects an id of 0
  // whatever the valid bits say.
  for (std::uint16_t& id : info->font_ids) id = 0;
}

void layout_segment(Measurer* dc, Construct* segment, Construct* list_head) {
  if (!segment || !list_head) return;
  SegmentInfo* info = segment_info(segment);
  if (!info) return;
  int d = output_device;
  if (d < 0 || d >= DEVICE_COUNT) return;
  bool whole = list_head == segment;
  // The shortcut holds for the whole segment only. A sub-list is measured on each call, since the
  // marks say nothing about it.
  if (whole && is_layout_current(segment, d)) return;

  Measurer* made = nullptr;
  MeasureContextSource* source = measure_context_source();
  // `made` is set only for a measurer opened here, so the close at the end never touches one that
  // belongs to the caller.
  if (d == DEVICE_PRINTER && !dc && source) dc = made = source->open_printer_measurer();
  // Without a device there is nothing to measure on, so nothing is laid out and the
  // segment stays stale; it is laid out once a device is there.
  if (!dc) return;

  // A bar width of 0 means that the metrics of this device were not computed yet. This has to come
  // before the margins and the measuring, which read them.
  if (draw_metrics.bar_width[d] == 0) compute_device_metrics(dc);
  // A generation is never 0 once something was laid out for the device, so that a
  // cleared font id always means "not laid out".
  if (draw_metrics.font_generation[d] == 0) bump_font_generation(static_cast<OutputDevice>(d));

  CursorRef previous = g_hooks.set_cursor ? g_hooks.set_cursor(busy_cursor()) : nullptr;

  SegmentGeometry& geometry = info->geometry[d];
  // Each margin is half a bar or half a row, rounded down. add_segment_margins must use the same
  // halves, or the total would not match the margins stored here.
  geometry.margins = Extent{static_cast<std::uint16_t>(draw_metrics.bar_width[d] / 2),
                            static_cast<std::uint16_t>(draw_metrics.row_height[d] / 2)};
  Extent extent = measure_construct_list(dc, segment, list_head);
  geometry.total = add_segment_margins(list_head, extent.w, extent.h);
  if (worksheet_extent_fits(geometry.total)) {
    // Receives the extent without margins, and is skipped for a segment that is too large, so its
    // boxes then hold measured sizes only.
    distribute_layout(dc, segment, list_head, extent.w, extent.h);
  }

  if (whole) {
    info->layout_valid |= kValidBit[d];
    info->font_ids[d] = draw_metrics.font_generation[d];
  } else {
    // The boxes now hold the sub-list's layout, not the segment's.
    info->layout_valid &= static_cast<std::uint16_t>(~kValidBit[d]);
  }
  // The special lines read the finished layout, so they follow once it is marked current.
  if (worksheet_extent_fits(geometry.total) && g_hooks.update_special_line_positions)
    g_hooks.update_special_line_positions(segment);

  if (g_hooks.set_cursor) g_hooks.set_cursor(previous);
  if (made) source->close_measurer(made);
}

// --- The measure pass ----------------------------------------------------------------------

Extent measure_construct_list(Measurer* dc, Construct* segment, Construct* list) {
  // A segment that heads the list and is also the one being laid out is measured with title and
  // body. Any other segment met in a list goes through measure_one as a refinement.
  if (list && list == segment && list->kind == KIND_SEGMENT) return measure_segment(dc, segment);
  return measure_list(dc, segment, list, place_of_list(list));
}

Extent measure_construct_frame(Measurer* dc, Construct* segment, const Construct* c, Extent inner) {
  if (!c) return Extent{0, 0};
  return frame_with(dc, segment, c, inner, measure_decorations(dc, c));
}

Extent measure_closing_row(Measurer* dc, Construct* segment, const Construct* c, Extent inner) {
  if (!c) return inner;
  DeviceMeasures m = device_measures();
  std::int64_t w = inner.w, h = inner.h;
  switch (c->kind) {
    case KIND_DO_WHILE:
    case KIND_RIX_REPEAT: {
      Extent k = keyword_extent(KW_DO_WHILE_END);
      // The closing row holds the end keyword and the condition with three character widths
      // between and around them: for a condition of 100, ac 8 and a keyword of 40 that is 100 + 24
      // + 40 = 164.
      return finish(w + 3 * m.ac + k.w, mx(k.h, h));
    }
    case KIND_WHEN_LEAVE: {
      Extent k = keyword_extent(KW_LEAVE);
      return finish(w + k.w + m.bw, mx(k.h, h));
    }
    case KIND_RIX_ACTION_BLOCK: return finish(w + m.bw, h);
    default: return inner;
  }
}

std::uint64_t measured_construct_count() { return g_measured; }

// --- Texts ---------------------------------------------------------------------------------

int16_t text_lines_height(int lines) {
  DeviceMeasures m = device_measures();
  const TextMetrics& tm = draw_metrics.text_metrics[m.d];
  // The descent and the inset are added once, not per line. Two lines of 16 with descent 4 and
  // inset 2 give 32 + 4 + 2 = 38.
  std::int64_t h = static_cast<std::int64_t>(lines) * tm.tmHeight + tm.tmDescent + m.inset.h;
  if (h > 0x7FFF) h = kExtentOverflow;
  if (h < 0) h = 0;
  // The marker 0x8000 turns negative in the signed return type. Callers have to cast back to
  // unsigned before they compare, as measure_text_lines does.
  return static_cast<int16_t>(static_cast<std::uint16_t>(h));
}

Extent measure_text_lines(Measurer* dc, const char* text, int max_lines) {
  // A limit of 0 asks for no lines and gives (0, 0); a negative one means no limit.
  if (!text || !*text || max_lines == 0) return Extent{0, 0};
  DeviceMeasures m = device_measures();
  std::uint32_t widest = 0;
  int lines = 0;
  const char* p = text;
  while (max_lines < 0 || lines < max_lines) {
    const char* end = p;
    while (*end && !(end[0] == '\r' && end[1] == '\n')) ++end;
    ++lines;
    // An empty line adds to the height but has nothing to measure.
    if (end > p) {
      Extent e = output_text_extent(dc, p, static_cast<int>(end - p));
      widest = std::max<std::uint32_t>(widest, e.w);
    }
    if (!*end) break;
    p = end + 2;
    // "a" CR LF therefore counts as one line, while "a" CR LF CR LF counts as two, the second one
    // empty.
    if (!*p) break;  // a CR LF at the very end starts no further line
  }
  // The inset is added on both sides here, whereas measure_text_line adds it once.
  std::uint32_t w = widest + 2u * m.inset.w;
  std::uint16_t h = static_cast<std::uint16_t>(text_lines_height(lines));
  if (widest > 0x7FFF || w > 0x7FFF || h > 0x7FFF) return kOverflow;
  return Extent{static_cast<std::uint16_t>(w), h};
}

Extent measure_text_line(Measurer* dc, const char* text, int count) {
  if (!text || count <= 0) return Extent{0, 0};
  // Stops at the first CR LF, at the terminator or after `count` characters, whichever comes
  // first. An empty first line gives (0, 0), not a row of height.
  int n = 0;
  while (n < count && text[n] && !(text[n] == '\r' && text[n + 1] == '\n')) ++n;
  if (n == 0) return Extent{0, 0};
  DeviceMeasures m = device_measures();
  Extent e = output_text_extent(dc, text, n);
  std::uint32_t w = static_cast<std::uint32_t>(e.w) + m.inset.w;
  if (e.w > 0x7FFF || w > 0x7FFF) w = kExtentOverflow;
  return Extent{static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(m.rh)};
}

Extent measure_construct_text(Measurer* dc, Construct* c, int max_lines) {
  if (!c) return Extent{0, 0};
  char* text = acquire_construct_text(c, 0);
  Extent e{0, 0};
  if (text && *text)
    e = measure_text_lines(dc, text, max_lines);
  else
    e = measure_text_lines(dc, placeholder_text(c, 0), max_lines);
  release_construct_text(c, text);
  return e;
}

Extent measure_header_text(Measurer* dc, const Construct* c) {
  if (!has_header_text(c)) return Extent{0, 0};
  return measure_text_lines(dc, get_header_text(c), -1);
}

// --- Number labels -------------------------------------------------------------------------

char* number_label_text(char* buffer, Construct* c) {
  if (!buffer) return nullptr;
  // The buffer is a valid empty string even when null is returned for "no label". It must hold
  // kNumberLabelSize characters, and the returned pointer is the buffer itself, so the caller owns
  // it.
  buffer[0] = '\0';
  if (!c) return nullptr;
  // A segment with a title list shows its segment label or nothing. One without a title falls
  // through to the line number like any other construct.
  if (c->kind == KIND_SEGMENT && get_child(c, ROLE_HEADER)) {
    if (!segment_numbers_shown) return nullptr;
    get_segment_label(buffer, true, c);
    return buffer[0] ? buffer : nullptr;
  }
  if (!line_numbers_shown || c->line == 0) return nullptr;
  std::snprintf(buffer, kNumberLabelSize, "%d", static_cast<int>(c->line));
  return buffer;
}

Extent measure_number_label(Measurer* dc, Construct* c) {
  if (!c || (!line_numbers_shown && !segment_numbers_shown)) return Extent{0, 0};
  char buffer[kNumberLabelSize];
  const char* label = number_label_text(buffer, c);
  if (!label) return Extent{0, 0};
  Extent e = measure_text_lines(dc, label, -1);
  // The gap of 5 between label and content is added only to a label that has a width, so an absent
  // label moves nothing. The saturated sum keeps an overflow marker intact.
  if (e.w != 0) e.w = add_extent_saturated(e.w, 5);
  return e;
}

// --- Segments ------------------------------------------------------------------------------

int check_worksheet_extent(Construct* segment, Extent extent) {
  if (worksheet_extent_fits(extent)) return 1;
  char label[kSegmentNameSize];
  get_segment_label(label, true, segment);
  // Three more characters leave room for the two parentheses and the terminator.
  char text[kSegmentNameSize + 3];
  std::snprintf(text, sizeof text, "(%s)", label);
  if (MessageBoxHost* host = message_box_host()) host->set_current_cursor();
  // The user is told for the screen devices and while printing. In other modes the caller just
  // gets 0 and has to act on it.
  int d = output_device;
  if (d == DEVICE_SCREEN || d == DEVICE_SCREEN_EDITING)
    message_box(IDS_MSG_EXCEEDS_WORKSHEET, 0, 0, text);
  else if (output_mode == OUTPUT_PRINTING)
    message_box(IDS_MSG_EXCEEDS_WORKSHEET_PRINTED, 0, 0, text);
  return 0;
}

Extent add_segment_margins(const Construct* c, std::uint16_t width, std::uint16_t height) {
  if (!c || c->kind != KIND_SEGMENT) return Extent{width, height};
  DeviceMeasures m = device_measures();
  // Halving first and then doubling matches the two margins of layout_segment: a bar of 17 gives 8
  // on each side, 16 in all, not 17.
  std::uint16_t mx2 = static_cast<std::uint16_t>(2 * (m.bw / 2));
  std::uint16_t my2 = static_cast<std::uint16_t>(2 * (m.rh / 2));
  return Extent{add_extent_saturated(width, mx2), add_extent_saturated(height, my2)};
}

}  // namespace zent
