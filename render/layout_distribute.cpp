// Distribute pass of layout: every construct gets the width of its column and a share of the spare height of its list.
#include <algorithm>
#include <cstdint>

#include "render/colors.h"
#include "render/keywords.h"
#include "render/layout.h"
#include "render/output_device.h"

namespace zent {

namespace {

using u16 = std::uint16_t;

// Brings a signed 64-bit result back into the 16-bit extent range: zero and below become 0, 1 to
// 0x7FFF pass unchanged, and more than that becomes the overflow mark. So 0x7FFF + 1 gives 0x8000
// and 20 - 35 gives 0 instead of wrapping to a huge unsigned size.
u16 clamp16(std::int64_t v) {
  if (v <= 0) return 0;
  return v > 0x7FFF ? kExtentOverflow : static_cast<u16>(v);
}

u16 sub(std::int64_t a, std::int64_t b) { return clamp16(a - b); }

// Sums the list's own boxes along `next` in 32 bits, so a long list of 16-bit heights does not
// wrap. It gives the natural height only until the list has been distributed, because that
// overwrites the same extents.
std::uint32_t natural_height(const Construct* list, int d) {
  std::uint32_t sum = 0;
  for (const Construct* c = list; c; c = c->next) sum += c->layout[d].extent.h;
  return sum;
}

// Declared ahead because the pass is mutually recursive: a list distributes its constructs, each
// construct hands its child lists on through distribute_child, and that comes back here one level
// deeper.
void distribute_list(Measurer* dc, Construct* segment, Construct* list, std::uint32_t width, std::uint32_t height);

// Clamps the size at this one point, so callers may pass differences that came out negative. A
// role without a child list is skipped, which lets the rules name optional parts without testing
// for them.
void distribute_child(Measurer* dc, Construct* segment, const Construct* c, std::uint16_t role, std::int64_t w,
                      std::int64_t h) {
  Construct* list = get_child(c, role);
  if (list) distribute_list(dc, segment, list, clamp16(w), clamp16(h));
}

bool in_otherwise_slot(const Construct* c) {
  std::uint16_t role = 0;
  get_owner(c, &role);
  return role == ROLE_OTHERWISE;
}

// Whether the construct's column is wider than what its head needs: the slack mark.
bool has_slack(Measurer* dc, Construct* segment, const Construct* c, const LayoutBox& box, std::uint32_t W,
               const Decorations& deco, int d) {
  // Must run before any child list of the construct is distributed, since the selector case reads
  // the selector's boxes, which still have to hold their natural sizes.
  switch (c->kind) {
    case KIND_SEGMENT: return false;
    case KIND_DO_WHILE:
    case KIND_PERFORM_AFTER_VARYING:
    case KIND_RIX_ACTION_BLOCK:
    case KIND_RIX_REPEAT: return W > measure_closing_row(dc, segment, c, box.part_b).w;
    // Part B of this kind holds the branches and not the head, so the head's extent is rebuilt
    // here from the selector list itself.
    case KIND_ON_SELECTOR: {
      const Construct* selector = get_child(c, ROLE_HEADER);
      Extent inner{max_list_width(selector, 0), clamp16(natural_height(selector, d))};
      return W > frame_of(dc, segment, c, inner, deco).w;
    }
    default: return W > frame_of(dc, segment, c, box.part_b, deco).w;
  }
}

// For the kinds listed, distribute_one skips measuring the label and header text, and their slack
// mark stays 0.
bool needs_decorations(std::uint16_t kind) {
  switch (kind) {
    case KIND_SEGMENT:
    case KIND_BREAK:
    case KIND_CONTINUE:
    case KIND_PRIVATE:
    case KIND_PUBLIC:
    case KIND_PROTECTED:
    case KIND_JUMP_RESTART:
    case KIND_DEFAULT:
    case KIND_AND:
    case KIND_OR:
    case KIND_NOT:
    case KIND_XOR:
    case KIND_CALL:
      return false;  // their rules use neither the mark nor a frame
    default:
      return true;
  }
}

// The kind's own rule: child lists distributed, parts A and B set. `h` is the natural
// height, `u` the extra height, `NH` = h + u.
void distribute_one(Measurer* dc, Construct* segment, Construct* c, std::uint32_t W, std::uint32_t h,
                    std::uint32_t u, std::uint32_t NH) {
  DeviceMeasures m = device_measures();
  int d = m.d;
  // The box is read as the measure pass left it and written only at the end of the function. A and
  // B are copies, so the rules keep working with natural sizes while they fill a and b.
  LayoutBox& box = c->layout[d];
  const Extent A = box.part_a;
  const Extent B = box.part_b;
  const std::int64_t bw = m.bw, rh = m.rh;
  // Part A grown in proportion to the whole construct: with h = 40, u = 10 and A.h = 20 it becomes
  // 20 + 20 * 10 / 40 = 25. A construct of natural height 0 keeps A.h, which avoids dividing by
  // zero.
  u16 scaled_a = h ? clamp16(A.h + static_cast<std::int64_t>(static_cast<std::uint64_t>(A.h) * u / h)) : A.h;

  Decorations deco{};
  if (needs_decorations(c->kind)) deco = measure_decorations(dc, c);
  // One unit of extra width for the head when the column is wider than the head's frame needs. It
  // reaches the head's child list and the stored part B through Bm.
  u16 mark = needs_decorations(c->kind) && has_slack(dc, segment, c, box, W, deco, d) ? 1 : 0;
  const Extent Bm{static_cast<u16>(B.w + mark), B.h};
  const Extent zero{0, 0};
  Extent a = A, b = B;
  const u16 body_w = sub(W, bw);
  // Gives the whole extra height to the body, while scaled_a gives only a proportional share.
  // Rules using this one leave their head at its natural height.
  const u16 body_grown = clamp16(static_cast<std::int64_t>(A.h) + u);

  switch (c->kind) {
    case KIND_PLACEHOLDER:
      // Only placeholders standing for a condition or a text get a stretched part A; others keep
      // their measured parts.
      if (placeholder_role(c) == ROLE_CONDITION || is_text_role(placeholder_role(c))) a = Extent{Bm.w, scaled_a};
      break;
    case KIND_STATEMENT:
    case KIND_VRK_COMMAND:
    case KIND_LUM_COND:
    case KIND_FREE_FORMAT:
    case KIND_PROGRAM_CALL:
    case KIND_RESOURCE:
    case KIND_VARIANT:
      a = Extent{Bm.w, scaled_a};
      break;
    case KIND_BREAK:
    case KIND_CONTINUE:
    case KIND_PRIVATE:
    case KIND_PUBLIC:
    case KIND_PROTECTED:
    case KIND_JUMP_RESTART:
      break;

    case KIND_IF:
    case KIND_IF_ERROR: {
      if (c->kind == KIND_IF) distribute_child(dc, segment, c, ROLE_CONDITION, Bm.w, Bm.h);
      const Construct* then_list = get_child(c, ROLE_THEN);
      const Construct* else_list = get_child(c, ROLE_ELSE);
      if (if_vertical) {
        std::int64_t fh = frame_of(dc, segment, c, B, deco).h;
        std::int64_t hT = A.h;
        // In the stacked form the else branch's height is not stored in the box, so it is what
        // remains of h after the frame, the then branch and two rows. With h = 100, rh = 15, hT =
        // 30 and fh = 20 it is 20.
        std::int64_t hE = std::max<std::int64_t>(0, static_cast<std::int64_t>(h) - 2 * rh - hT - fh);
        std::int64_t hE2 = hE, hT2 = hT;
        // Both branches empty: nothing to share, and nothing to divide by.
        if (hT + hE != 0) {
          hE2 = hE + hE * static_cast<std::int64_t>(u) / (hT + hE);
          hT2 = hT + (hT + hE2 != 0 ? hT * static_cast<std::int64_t>(u) / (hT + hE2) : 0);
        }
        distribute_child(dc, segment, c, ROLE_THEN, body_w, hT2);
        distribute_child(dc, segment, c, ROLE_ELSE, body_w, hE2);
        a = Extent{body_w, clamp16(hT2)};
      } else {
        std::int64_t wT = A.w;
        // Read before the else list is distributed, which would replace its natural widths. The
        // else keyword's width is the minimum, so an absent or narrow branch still counts with
        // that much.
        std::int64_t wE = max_list_width(else_list, keyword_extent(KW_ELSE).w);
        std::int64_t g = wT;
        // Side by side, spare width is shared in proportion to the natural widths: W = 300, wT =
        // 100 and wE = 50 give g = 100 + 150 * 100 / 150 = 200, leaving 100 for else. If either
        // branch is missing, g stays at wT.
        if (then_list && else_list && wT + wE != 0)
          g = wT + (static_cast<std::int64_t>(W) - wT - wE) * wT / (wE + wT);
        // Keeps the split inside the column, so the else branch's width W - g cannot go negative.
        g = std::clamp<std::int64_t>(g, 0, W);
        distribute_child(dc, segment, c, ROLE_THEN, g, scaled_a);
        distribute_child(dc, segment, c, ROLE_ELSE, static_cast<std::int64_t>(W) - g, scaled_a);
        a = Extent{clamp16(g), scaled_a};
      }
      b = Bm;
      break;
    }
    case KIND_WHILE: {
      distribute_child(dc, segment, c, ROLE_CONDITION, Bm.w, Bm.h);
      std::int64_t fh = frame_of(dc, segment, c, Bm, deco).h;
      // The body takes everything below the head, so frame and body together fill NH exactly as
      // long as the frame fits in it.
      a = Extent{body_w, sub(NH, fh)};
      distribute_child(dc, segment, c, ROLE_BODY, a.w, a.h);
      b = Bm;
      break;
    }
    case KIND_FOR:
    case KIND_CASE: {
      distribute_child(dc, segment, c, ROLE_HEADER, Bm.w, Bm.h);
      a = Extent{body_w, sub(NH, B.h)};
      distribute_child(dc, segment, c, c->kind == KIND_FOR ? ROLE_BODY : ROLE_BRANCH_BODY, a.w, a.h);
      b = Bm;
      break;
    }
    case KIND_SWITCH: {
      distribute_child(dc, segment, c, ROLE_HEADER, Bm.w, Bm.h);
      a = Extent{body_w, body_grown};
      distribute_child(dc, segment, c, ROLE_BRANCHES, a.w, a.h);
      b = Bm;
      break;
    }
    case KIND_DEFAULT:
      a = Extent{body_w, sub(NH, B.h)};
      distribute_child(dc, segment, c, ROLE_BRANCH_BODY, a.w, a.h);
      break;
    case KIND_RETURN:
      distribute_child(dc, segment, c, ROLE_HEADER, Bm.w, Bm.h);
      b = Bm;
      break;
    case KIND_BLOCK:
    case KIND_FUNCTION:
    case KIND_VR_FUNCTION:
      distribute_child(dc, segment, c, ROLE_HEADER, Bm.w, Bm.h);
      a = Extent{body_w, body_grown};
      distribute_child(dc, segment, c, ROLE_BODY, a.w, a.h);
      b = Bm;
      break;
    case KIND_DO_WHILE: {
      distribute_child(dc, segment, c, ROLE_CONDITION, Bm.w, Bm.h);
      // The frame around an empty extent gives the width that is taken beside the body, used here
      // instead of the bar width.
      std::int64_t column = frame_of(dc, segment, c, zero, deco).w;
      a = Extent{sub(W, column), sub(NH, B.h)};
      distribute_child(dc, segment, c, ROLE_BODY, a.w, a.h);
      b = Bm;
      break;
    }
    case KIND_SEGMENT:
      // A segment met inside a list only has its own parts adjusted; its body is not entered from
      // here.
      a = Extent{A.w, scaled_a};
      break;
    case KIND_CLASS:
    case KIND_FRAME: {
      distribute_child(dc, segment, c, ROLE_HEADER, Bm.w, Bm.h);
      a = Extent{body_w, body_grown};
      distribute_child(dc, segment, c, ROLE_BODY, a.w, a.h);
      if (c->kind == KIND_FRAME || shows_class_sections(c)) {
        const Construct* trailing = get_child(c, ROLE_TRAILING_DECLARATIONS);
        std::uint32_t tw = max_list_width(trailing, 0);
        // The trailing list is as wide as its widest construct plus one unit where the column has
        // room. It is passed its natural height, so it receives no extra; the body has already
        // taken all of u.
        if (tw < W) ++tw;
        distribute_child(dc, segment, c, ROLE_TRAILING_DECLARATIONS, tw, natural_height(trailing, d));
      }
      b = Bm;
      break;
    }

    // Kinds of other editions.
    case KIND_CYCLE: {
      std::int64_t fh0 = frame_of(dc, segment, c, zero, deco).h;
      a = Extent{body_w, sub(NH, fh0)};
      distribute_child(dc, segment, c, ROLE_BODY, a.w, a.h);
      b = zero;
      break;
    }
    case KIND_WHEN_EXIT:
    case KIND_LEAVE:
      distribute_child(dc, segment, c, c->kind == KIND_WHEN_EXIT ? ROLE_CONDITION : ROLE_HEADER, Bm.w, Bm.h);
      b = Bm;
      break;
    case KIND_ON_CONDITION: {
      std::int64_t fh0 = frame_of(dc, segment, c, zero, deco).h;
      // The otherwise part takes its proportional share first and the branches get the rest below
      // the frame, so rounding differences end up in the branches. Part A then describes the
      // otherwise list and part B the branches.
      u16 branches_h = sub(static_cast<std::int64_t>(NH) - scaled_a, fh0);
      distribute_child(dc, segment, c, ROLE_BRANCHES, body_w, branches_h);
      distribute_child(dc, segment, c, ROLE_OTHERWISE, body_w, scaled_a);
      a = Extent{body_w, scaled_a};
      b = Extent{body_w, branches_h};
      break;
    }
    case KIND_ON_CONDITION_BRANCH:
    case KIND_ON_SELECTOR_BRANCH: {
      std::uint16_t role = c->kind == KIND_ON_CONDITION_BRANCH ? ROLE_CONDITION : ROLE_HEADER;
      // A branch in the otherwise slot does not have its condition or header list distributed.
      if (!in_otherwise_slot(c)) distribute_child(dc, segment, c, role, Bm.w, Bm.h);
      std::int64_t fh = frame_of(dc, segment, c, Bm, deco).h;
      a = Extent{body_w, sub(NH, fh)};
      distribute_child(dc, segment, c, ROLE_BRANCH_BODY, a.w, a.h);
      b = Bm;
      break;
    }
    case KIND_AND:
    case KIND_OR:
    case KIND_NOT:
    case KIND_XOR:
      a = Extent{sub(W, B.w), A.h};
      distribute_child(dc, segment, c, ROLE_CONDITION, a.w, a.h);
      break;
    case KIND_ON_SELECTOR: {
      const Construct* selector = get_child(c, ROLE_HEADER);
      // The selector keeps its natural height and widest natural width, plus the slack mark. Both
      // arguments are computed before the call overwrites the selector's boxes.
      distribute_child(dc, segment, c, ROLE_HEADER, max_list_width(selector, 0) + mark, natural_height(selector, d));
      u16 branches_h = h ? clamp16(B.h + static_cast<std::int64_t>(static_cast<std::uint64_t>(B.h) * u / h)) : B.h;
      distribute_child(dc, segment, c, ROLE_BRANCHES, body_w, branches_h);
      distribute_child(dc, segment, c, ROLE_OTHERWISE, body_w, scaled_a);
      a = Extent{body_w, scaled_a};
      b = Extent{body_w, branches_h};
      break;
    }
    case KIND_CALL: {
      // The header gets what the column leaves after the keyword and four average character
      // widths, or 0 when they do not fit.
      a = Extent{sub(static_cast<std::int64_t>(W) - keyword_extent(KW_CALL).w, 4 * static_cast<std::int64_t>(m.ac)), A.h};
      distribute_child(dc, segment, c, ROLE_HEADER, a.w, a.h);
      break;
    }
    case KIND_WHEN_LEAVE: {
      // This kind has two rows with separate slack: this unit is for the closing row around part
      // A, while Bm carries the one for the condition.
      u16 one = measure_closing_row(dc, segment, c, A).w < W ? 1 : 0;
      a = Extent{static_cast<u16>(A.w + one), A.h};
      distribute_child(dc, segment, c, ROLE_HEADER, a.w, a.h);
      distribute_child(dc, segment, c, ROLE_CONDITION, Bm.w, Bm.h);
      b = Bm;
      break;
    }
    case KIND_ACTION_BLOCK:
      distribute_child(dc, segment, c, ROLE_HEADER, Bm.w, Bm.h);
      a = Extent{body_w, body_grown};
      distribute_child(dc, segment, c, ROLE_BODY, a.w, a.h);
      // The abnormal-end list stays at its natural height, because body_grown has already given
      // the body all the extra.
      distribute_child(dc, segment, c, ROLE_ABNORMAL_END, body_w, natural_height(get_child(c, ROLE_ABNORMAL_END), d));
      b = Bm;
      break;
    case KIND_LUM_PROC:
      distribute_child(dc, segment, c, ROLE_DECLARATIONS, body_w, natural_height(get_child(c, ROLE_DECLARATIONS), d));
      a = Extent{body_w, body_grown};
      distribute_child(dc, segment, c, ROLE_BODY, a.w, a.h);
      distribute_child(dc, segment, c, ROLE_ABNORMAL_END, body_w, natural_height(get_child(c, ROLE_ABNORMAL_END), d));
      b = Bm;
      break;
    case KIND_VARIABLE:
      if (get_child(c, ROLE_BODY)) {
        a = Extent{body_w, body_grown};
        distribute_child(dc, segment, c, ROLE_BODY, a.w, a.h);
      }
      b = Bm;
      break;
    default:
      a = Extent{A.w, scaled_a};
      b = Bm;
      break;
  }
  // The extent takes the full column width whatever the construct's natural width was, so all
  // constructs distributed in a list end up equally wide.
  box.extent = Extent{clamp16(W), clamp16(NH)};
  box.part_a = a;
  box.part_b = b;
}

void distribute_list(Measurer* dc, Construct* segment, Construct* list, std::uint32_t width, std::uint32_t height) {
  int d = device_measures().d;
  std::uint32_t N = natural_height(list, d);
  // Covers an empty list and one whose constructs all have height 0; the boxes of such a list stay
  // as measured, including their widths.
  if (N == 0) return;

  Construct* edit_first = nullptr;
  Construct* edit_last = nullptr;
  Extent edit_extent{0, 0};
  const LayoutHooks& hooks = layout_hooks();
  // An in-place edit matters only on the editing screen device; on the others the range is
  // distributed normally.
  bool editing = d == DEVICE_SCREEN_EDITING && hooks.in_place_edit &&
                 hooks.in_place_edit(&edit_first, &edit_last, &edit_extent) && edit_first;
  bool in_edit = false;

  std::uint32_t H = height;
  for (Construct* c = list; c; c = c->next) {
    std::uint32_t h = c->layout[d].extent.h;
    // H and N are the height and natural height still to be handed out. Recomputing the spare each
    // round corrects earlier rounding: three constructs of 10 in a height of 34 get 12, 11 and 11.
    // A column shorter than N gives no extra, and constructs are never shrunk.
    std::uint32_t extra = H > N ? H - N : 0;
    // The last construct takes all that is left, so the list fills the column exactly when there
    // is height to spare.
    std::uint32_t u = extra;
    if (c->next) {
      // Rounded up, so that the earlier constructs never get less than their share; the
      // product is taken in 64 bits so that large lists cannot wrap it.
      u = N ? static_cast<std::uint32_t>((static_cast<std::uint64_t>(h) * extra + N - 1) / N) : 0;
      u = std::min(u, extra);
    }
    std::uint32_t NH = h + u;
    H = H > NH ? H - NH : 0;
    N -= std::min(N, h);

    if (editing && c == edit_first) in_edit = true;
    if (in_edit) {
      // The edit control stands for the edited range; its constructs keep what the
      // measure pass gave them, stretched to the column.
      c->layout[d].extent = Extent{clamp16(width), clamp16(NH)};
      // Cleared after the box is written, so the last construct of the range is included. If it
      // does not occur in this list, the range runs to the list's end.
      if (c == edit_last) in_edit = false;
      continue;
    }
    distribute_one(dc, segment, c, width, h, u, NH);
  }
}

}  // namespace

std::uint16_t max_list_width(const Construct* list, std::uint16_t start) {
  int d = device_measures().d;
  std::uint16_t w = start;
  for (const Construct* c = list; c; c = c->next) w = max_unsigned(w, c->layout[d].extent.w);
  return w;
}

void distribute_layout(Measurer* dc, Construct* segment, Construct* list, std::uint16_t width, std::uint16_t height) {
  if (!list) return;
  // For a whole segment the title's frame is taken off the height and the body list gets the
  // remainder at full width. The segment's own box is not written here.
  if (list == segment && list->kind == KIND_SEGMENT) {
    SegmentInfo* info = segment_info(segment);
    if (!info) return;
    Extent title = info->geometry[device_measures().d].title;
    std::uint16_t fh = measure_construct_frame(dc, segment, segment, title).h;
    // The body is fetched only when it is already in memory; otherwise there is nothing to
    // distribute.
    Construct* body = segment_body_in_memory(segment) ? segment_body(segment) : nullptr;
    if (body) distribute_list(dc, segment, body, width, sub(height, fh));
    return;
  }
  distribute_list(dc, segment, list, width, height);
}

}  // namespace zent
