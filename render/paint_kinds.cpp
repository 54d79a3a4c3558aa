// Painting of a laid-out segment: the picture of every construct kind, this edition's first, then those of the other editions.
#include <algorithm>

#include "core/document/edition_hooks.h"
#include "render/colors.h"
#include "render/drawing.h"
#include "render/keywords.h"
#include "render/layout.h"
#include "render/layout_geometry.h"
#include "render/output_device.h"
#include "render/paint.h"

namespace zent {

namespace {

// What every picture reads: the construct's box, the device's measures and the origins of
// its child lists.
struct Picture {
  // Borrowed pointers, nothing is owned. A Picture lives on the stack for the drawing of one
  // construct and is rebuilt for each.
  Canvas* dc;
  Construct* segment;
  Construct* c;
  // The A and B parts mean different things from kind to kind. Ah is the height of the text in a
  // text construct, of the body in a class and of the then list in a vertical if; Bw and Bh mostly
  // belong to the header or condition. Look at how the kind uses them before reusing a formula
  // elsewhere.
  std::int32_t x, y, w, h, Aw, Ah, Bw, Bh;
  std::int32_t rh, bw, ac, inset_x;
  Point px;
  ChildListPlaces places;

  // Dereferences the construct at once, so callers test it for null first. The numbers come from
  // the layout record of the current device, which the layout passes must have filled in before.
  Picture(Canvas* dc_, Construct* segment_, Construct* c_, std::int32_t x_, std::int32_t y_)
      : dc(dc_), segment(segment_), c(c_), x(x_), y(y_) {
    DeviceMeasures m = device_measures();
    const LayoutBox& box = c->layout[m.d];
    w = box.extent.w;
    h = box.extent.h;
    Aw = box.part_a.w;
    Ah = box.part_a.h;
    Bw = box.part_b.w;
    Bh = box.part_b.h;
    rh = m.rh;
    bw = m.bw;
    ac = m.ac;
    inset_x = m.inset.w;
    // A mode at or past OUTPUT_MODE_COUNT falls back to entry 0, so that pixel_size is not read
    // beyond its end.
    int mode = output_mode < OUTPUT_MODE_COUNT ? output_mode : 0;
    px = Point{draw_metrics.pixel_size[mode].w, draw_metrics.pixel_size[mode].h};
    // Computed once, so that list() and origin() work from the same positions throughout the
    // picture.
    places = child_list_places(dc, segment, c, x, y);
  }

  // Paints the child list of that role at the origin the geometry gives it.
  void list(std::uint16_t role) const {
    // The loop does not stop at the first match, and a role without a list draws nothing. Pictures
    // may therefore ask for roles that the construct does not have.
    for (int i = 0; i < places.count; ++i)
      if (places.places[i].role == role)
        paint_construct_list(dc, segment, places.places[i].list, places.places[i].x, places.places[i].y);
  }
  // The origin of the child list of that role, or `fallback` when the list is absent.
  Point origin(std::uint16_t role, Point fallback) const {
    for (int i = 0; i < places.count; ++i)
      if (places.places[i].role == role) return Point{places.places[i].x, places.places[i].y};
    return fallback;
  }
  // Uses whatever pen is selected at the moment; a caller that wants another one selects and
  // restores it itself.
  void line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) const {
    dc->move_to(x0, y0);
    dc->line_to(x1, y1);
  }
  void number_box(std::int32_t right, std::int32_t top) const { draw_number_box(dc, c, right, top); }
  Extent frame(Extent inner) const { return measure_construct_frame(dc, segment, c, inner); }
  Extent label() const { return measure_number_label(dc, c); }

  // The "<" at the left edge through which return, break and continue leave.
  void exit_point(bool from_bottom) const {
    // Both branches join the same three points, only in opposite directions. The tip lies at half
    // height on the left edge and the arms are bw wide: with h = 40 the tip is at y + 20. Texts of
    // these kinds start at x + bw to stay clear of it.
    if (from_bottom) {
      dc->move_to(x + bw, y + h);
      dc->line_to(x, y + h / 2);
      dc->line_to(x + bw, y);
    } else {
      dc->move_to(x + bw, y);
      dc->line_to(x, y + h / 2);
      dc->line_to(x + bw, y + h);
    }
  }
};

std::int32_t kw_width(int index) { return keyword_extent(index).w; }
std::int32_t kw_height(int index) { return keyword_extent(index).h; }

// Sums the stored heights for the current device; an empty list gives 0. Needed where neither the
// A nor the B part holds the height of a list, as with the declarations in paint_lum_proc.
std::int32_t list_height(const Construct* list) {
  int d = device_measures().d;
  std::int32_t h = 0;
  for (const Construct* c = list; c; c = c->next) h += c->layout[d].extent.h;
  return h;
}

// Null counts as no access specifier.
bool is_access_specifier(const Construct* c) {
  return c && (c->kind == KIND_PRIVATE || c->kind == KIND_PUBLIC || c->kind == KIND_PROTECTED);
}

// The text of kinds 27 and 33 is drawn in the colour of texts.
void draw_text_in_text_color(const Picture& p, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  // The colour is set between save and restore, so that keywords and lists drawn afterwards do not
  // inherit it.
  int saved = p.dc->save_state();
  set_output_text_color(p.dc, color_scheme.colors[text_color_slot(p.c)]);
  draw_construct_text(p.dc, p.segment, p.c, x, y, w, h);
  restore_output_dc(p.dc, saved);
}

// --- This edition's kinds ------------------------------------------------------------------

void paint_placeholder(const Picture& p) {
  // A placeholder without extent shows nothing at all, not even its number box.
  if (p.w == 0 || p.h == 0) return;
  p.number_box(p.x + p.w, p.y);
  std::uint16_t role = 0;
  // Without an owner there is no slot to read the role from, so it is derived from the placeholder
  // itself. Only the condition and text roles show a prompt; in the others the number box is all
  // that is drawn here.
  if (!get_owner(p.c, &role)) role = placeholder_role(p.c);
  if (role == ROLE_CONDITION || is_text_role(role)) draw_construct_text(p.dc, p.segment, p.c, p.x, p.y, p.w, p.h);
}

void paint_text_construct(const Picture& p) {
  p.number_box(p.x + p.w, p.y);
  // The text occupies the lowest Ah of the box and whatever the box has in excess stays free above
  // it: h = 60 and Ah = 40 put the text at y + 20.
  draw_construct_text(p.dc, p.segment, p.c, p.x, p.y + p.h - p.Ah, p.w, p.Ah);
}

void paint_while(const Picture& p) {
  // T is (0, 0) without a header text, so the keyword, the number box and the fallback origin then
  // move up to y by themselves.
  Extent T = draw_header_text(p.dc, p.c, p.x, p.y);
  draw_keyword(p.dc, KW_WHILE, p.x, p.y + T.h);
  // The fallback places the closing punctuation directly behind the keyword when there is no
  // condition list.
  Point cond = p.origin(ROLE_CONDITION, Point{p.x + kw_width(KW_WHILE), p.y + T.h});
  paint_condition(p.dc, p.segment, p.c, cond.x, cond.y);
  draw_construct_edges(p.dc, p.c, p.x, p.y);
  p.number_box(p.x + p.w, p.y + T.h);
  p.list(ROLE_BODY);
}

void paint_for(const Picture& p) {
  draw_keyword(p.dc, KW_FOR, p.x, p.y);
  p.list(ROLE_HEADER);
  // Sits on the last row of the header: Bh = 60 and rh = 20 give y + 40. Left-aligned text is
  // inset by the device, so inset_x is taken off beforehand to make the parenthesis follow the
  // header without a gap.
  draw_punctuation(p.dc, ")", p.x + p.Bw + kw_width(KW_FOR) - p.inset_x, p.y + p.Bh - p.rh, 2 * p.ac, p.rh,
                   kAlignLeft);
  p.number_box(p.x + p.w, p.y);
  p.list(ROLE_BODY);
}

void paint_do_while(const Picture& p) {
  Extent column = p.frame(Extent{0, 0});  // the "do" column
  // The right edge of the box is moved left by Aw, unlike in the other loops, where it is the
  // right edge of the construct.
  p.number_box(p.x + p.w - p.Aw, p.y);
  // The frame around an empty extent gives the size of the column, and the keyword takes its
  // bottom row.
  draw_keyword(p.dc, KW_DO, p.x, p.y + column.h - p.rh);
  p.list(ROLE_BODY);
  // Ah is the height above the closing row, so the keyword, the fallback origin of the condition
  // and the separating line all use y + Ah and have to change together.
  draw_keyword(p.dc, KW_DO_WHILE_END, p.x, p.y + p.Ah);
  Point cond = p.origin(ROLE_CONDITION, Point{p.x + kw_width(KW_DO_WHILE_END), p.y + p.Ah});
  paint_condition(p.dc, p.segment, p.c, cond.x, cond.y);
  // Starts to the right of the "do" column, which stays open towards the closing row.
  p.line(p.x + column.w, p.y + p.Ah, p.x + p.w, p.y + p.Ah);
}

void paint_switch(const Picture& p) {
  p.number_box(p.x + p.w, p.y);
  draw_keyword(p.dc, KW_SWITCH, p.x, p.y);
  p.list(ROLE_HEADER);
  draw_punctuation(p.dc, ")", p.x + p.Bw + kw_width(KW_SWITCH) - p.inset_x, p.y + p.Bh - p.rh, 2 * p.ac, p.rh,
                   kAlignLeft);
  p.list(ROLE_BRANCHES);
}

void paint_case(const Picture& p) {
  draw_keyword(p.dc, KW_CASE, p.x, p.y);
  p.list(ROLE_HEADER);
  // Right-aligned in a box of 2 * ac behind the header. No inset is taken off as for the
  // parentheses, because right-aligned text is not inset on the left.
  draw_punctuation(p.dc, ":", p.x + p.Bw + kw_width(KW_CASE), p.y + p.Bh - p.rh, 2 * p.ac, p.rh, kAlignRight);
  p.number_box(p.x + p.w, p.y);
  p.list(ROLE_BRANCH_BODY);
}

void paint_default(const Picture& p) {
  // Centred in the height Bh: with Bh = 50 and rh = 20 the keyword starts at y + 15.
  draw_keyword(p.dc, KW_OTHERWISE, p.x, p.y + (p.Bh - p.rh) / 2);
  p.number_box(p.x + p.w, p.y);
  p.list(ROLE_BRANCH_BODY);
}

void paint_return(const Picture& p) {
  // Space left over by the header is split evenly above and below: h = 60 and Bh = 20 give v = 20.
  // The keyword uses v directly, and the semicolon adds Bh - rh to reach the last row of the
  // header.
  std::int32_t v = (p.h - p.Bh) / 2;
  draw_keyword(p.dc, KW_RETURN, p.x + p.bw, p.y + v);
  p.list(ROLE_HEADER);
  draw_punctuation(p.dc, ";", p.x + p.bw + kw_width(KW_RETURN) + p.Bw, p.y + v + p.Bh - p.rh, 2 * p.ac, p.rh,
                   kAlignRight);
  p.number_box(p.x + p.w, p.y);
  p.exit_point(true);
}

void paint_break_continue(const Picture& p) {
  draw_keyword(p.dc, p.c->kind == KIND_BREAK ? KW_BREAK : KW_CONTINUE, p.x + p.bw, p.y + (p.h - p.rh) / 2);
  p.number_box(p.x + p.w, p.y);
  p.exit_point(false);
}

void paint_block(const Picture& p) {
  Extent T = draw_header_text(p.dc, p.c, p.x, p.y);
  p.number_box(p.x + p.w, p.y);
  // Reckoned from the bottom edge upwards: one closing row, the body of height Ah, then the
  // comment of height Bh. With h = 200, Ah = 100, Bh = 20 and rh = 20 the marks are at y + 60. The
  // height of the header text is not needed this way.
  std::int32_t ty = p.y + p.h - p.Ah - p.Bh - p.rh;
  draw_comment_marks(p.dc, p.x + 3 * p.ac + p.bw, ty, p.Bw, p.Bh);
  draw_keyword(p.dc, KW_BLOCK, p.x, p.y + T.h);
  p.list(ROLE_HEADER);
  p.list(ROLE_BODY);
  // Separates the body from the closing row, which is one rh high.
  p.line(p.x + p.bw, p.y + p.h - p.rh, p.x + p.w, p.y + p.h - p.rh);
}

void paint_function(const Picture& p, int keyword) {
  p.number_box(p.x + p.w, p.y);
  draw_keyword(p.dc, keyword, p.x, p.y);
  p.list(ROLE_HEADER);
  p.list(ROLE_BODY);
  p.line(p.x + p.bw, p.y + p.h - p.rh, p.x + p.w, p.y + p.h - p.rh);
}

void paint_refinement(const Picture& p) {
  // The fill covers the whole box, so it has to come before everything else in this picture.
  fill_output_rect(p.dc, output_color_object(COLOR_SEGMENTS), p.x, p.y, p.w, p.h);
  std::int32_t Lh = p.label().h;
  std::int32_t tx = p.x + (p.w - p.Bw) / 2;
  // The row of the number label is set aside first and the text centred in the rest: h = 100, Bh =
  // 20 and Lh = 20 give y + 20 + 30 = y + 50.
  std::int32_t ty = p.y + Lh + (p.h - p.Bh - Lh) / 2;
  // Overview and page preview draw no texts, so the box stays in one colour there instead of
  // showing an empty patch.
  if (output_mode != OUTPUT_OVERVIEW && output_mode != OUTPUT_PAGE_PREVIEW)
    fill_output_rect(p.dc, output_color_object(COLOR_BACKGROUND), tx, ty, p.Bw, p.Bh);
  draw_comment_marks(p.dc, tx, ty, p.Bw, p.Bh);
  p.number_box(p.x + p.w, p.y);
  p.list(ROLE_HEADER);
  // Comes after the fill, which starts exactly at (x, y) and would cover edges drawn before it.
  draw_top_left_edges(p.dc, p.x, p.y, p.h, p.w);
}

void paint_class(const Picture& p) {
  p.number_box(p.x + p.w, p.y);
  p.list(ROLE_HEADER);
  p.list(ROLE_BODY);
  const Construct* body = get_child(p.c, ROLE_BODY);
  // A body that ends with an access specifier gets no closing line.
  if (!is_access_specifier(last_in_list(body))) {
    // The body ends where its list ends, whatever rows the header takes.
    Point origin = p.origin(ROLE_BODY, Point{p.x + p.bw, p.y + p.frame(Extent{static_cast<std::uint16_t>(p.Bw),
                                                                                static_cast<std::uint16_t>(p.Bh)})
                                                                    .h});
    p.line(p.x + p.bw, origin.y + p.Ah, p.x + p.w, origin.y + p.Ah);
  }
  p.list(ROLE_TRAILING_DECLARATIONS);
}

void paint_access_specifier(const Picture& p) {
  int keyword = p.c->kind == KIND_PRIVATE ? KW_PRIVATE : p.c->kind == KIND_PUBLIC ? KW_PUBLIC : KW_PROTECTED;
  draw_keyword(p.dc, keyword, p.x, p.y + (p.h - p.rh) / 2);
  p.number_box(p.x + p.w, p.y);
}

// --- Kinds of other editions ------------------------------------------------------------------

void paint_cycle(const Picture& p) {
  Extent T = draw_header_text(p.dc, p.c, p.x, p.y);
  p.number_box(p.x + p.w, p.y + T.h);
  draw_keyword(p.dc, KW_CYCLE, p.x, p.y + T.h);
  p.list(ROLE_BODY);
}

void paint_when_exit(const Picture& p) {
  std::int32_t top = p.y + (p.h - p.Bh) / 2;
  draw_keyword(p.dc, KW_WHEN, p.x + p.bw, top);
  // Painted as a plain list, not through paint_condition, so there is neither closing punctuation
  // nor a dotted frame.
  p.list(ROLE_CONDITION);
  draw_construct_edges(p.dc, p.c, p.x, p.y);
  // Follows the condition on its last row, hence top + Bh - rh.
  draw_keyword(p.dc, KW_WHEN_EXIT, p.x + p.bw + kw_width(KW_WHEN) + p.Bw, top + p.Bh - p.rh);
  p.number_box(p.x + p.w, p.y);
  p.exit_point(false);
}

void paint_multi_way(const Picture& p) {
  Extent T = draw_header_text(p.dc, p.c, p.x, p.y);
  p.number_box(p.x + p.w, p.y + T.h);
  // The condition form shares its keyword with the case of a switch.
  draw_keyword(p.dc, p.c->kind == KIND_ON_CONDITION ? KW_CASE : KW_SELECTOR, p.x, p.y + T.h);
  p.list(ROLE_HEADER);  // the selector of kind 16
  p.list(ROLE_BRANCHES);
  p.list(ROLE_OTHERWISE);
}

void paint_branch(const Picture& p) {
  Extent T = draw_header_text(p.dc, p.c, p.x, p.y);
  draw_keyword(p.dc, keyword_for_kind(p.c), p.x, p.y + T.h);
  p.list(p.c->kind == KIND_ON_CONDITION_BRANCH ? ROLE_CONDITION : ROLE_HEADER);  // absent in an otherwise slot
  p.number_box(p.x + p.w, p.y + T.h);
  p.list(ROLE_BRANCH_BODY);
}

void paint_operator(const Picture& p) {
  int keyword = p.c->kind == KIND_AND ? KW_AND : p.c->kind == KIND_OR ? KW_OR : p.c->kind == KIND_NOT ? KW_NOT : KW_XOR;
  Extent L = p.label();
  p.number_box(p.x + L.w, p.y);
  // With fewer than two rows the keyword stands beside the label, otherwise below it. For rh = 20,
  // Ah = 39 puts it beside and Ah = 40 below.
  if (p.Ah < 2 * p.rh)
    draw_keyword(p.dc, keyword, p.x + L.w, p.y);
  else
    draw_keyword(p.dc, keyword, p.x, p.y + L.h);
  p.list(ROLE_CONDITION);
}

void paint_call(const Picture& p) {
  std::int32_t Lh = p.label().h;
  p.number_box(p.x + p.w - p.ac, p.y);
  // The largest of three offsets wins, so the keyword stays below the number label and at least
  // half a row down even when centring would put it higher: rh = 20, Lh = 24, h = 60 and Ah = 40
  // compare 10, 24 and 10 and give y + 24.
  std::int32_t top = p.y + std::max({p.rh / 2, Lh, (p.h - p.Ah) / 2});
  draw_keyword(p.dc, KW_CALL, p.x + 2 * p.ac, top);
  p.list(ROLE_HEADER);
  // The two side bars stand ac inside the box and stop about half a row short of its top and
  // bottom. The number box ends at the right bar for the same reason, and the keyword starts one
  // ac behind the left one.
  p.line(p.x + p.ac, p.y + p.h - p.rh / 2, p.x + p.ac, p.y + p.rh / 2 - 1);
  p.line(p.x + p.w - p.ac, p.y + p.h - p.rh / 2, p.x + p.w - p.ac, p.y + p.rh / 2 - 1);
}

void paint_when_leave(const Picture& p) {
  // The height left by both parts is shared out above, between and below them. With h = 120 and Ah
  // = Bh = 30 a third is 20: the condition part starts at y + 20, the leave part at y + 70, and 20
  // remain at the bottom.
  std::int32_t third = (p.h - p.Ah - p.Bh) / 3;
  draw_keyword(p.dc, KW_WHEN, p.x + p.bw, p.y + third);
  p.list(ROLE_CONDITION);
  draw_construct_edges(p.dc, p.c, p.x, p.y);
  p.number_box(p.x + p.w, p.y);
  draw_keyword(p.dc, KW_LEAVE, p.x + p.bw, p.y + 2 * third + p.Bh);
  p.list(ROLE_HEADER);
  p.exit_point(false);
}

void paint_leave(const Picture& p) {
  draw_keyword(p.dc, KW_LEAVE, p.x + p.bw, p.y + (p.h - p.Bh) / 2);
  p.list(ROLE_HEADER);
  p.number_box(p.x + p.w, p.y);
  p.exit_point(false);
}

void paint_action_block(const Picture& p) {
  Extent f = p.frame(Extent{static_cast<std::uint16_t>(p.Bw), static_cast<std::uint16_t>(p.Bh)});
  draw_keyword(p.dc, KW_ACTION_BLOCK, p.x, p.y);
  p.list(ROLE_HEADER);
  p.number_box(p.x + p.w, p.y);
  p.list(ROLE_BODY);
  // Lower end of the body: the framed header of height f.h, then Ah. With f.h = 40 and Ah = 100
  // the line and the keyword below it are at y + 140.
  std::int32_t below = p.y + f.h + p.Ah;
  p.line(p.x + p.bw, below, p.x + p.w, below);
  draw_keyword(p.dc, KW_ABNORMAL_END, p.x, below);
  p.list(ROLE_ABNORMAL_END);
}

void paint_lum_proc(const Picture& p) {
  Extent f = p.frame(Extent{static_cast<std::uint16_t>(p.Bw), static_cast<std::uint16_t>(p.Bh)});
  draw_text_in_text_color(p, p.x, p.y, p.w, f.h);
  p.number_box(p.x + p.w, p.y);
  // From here `row` runs down the sections, each a title row plus its list. With f.h = 40, rh =
  // 20, declarations of 60 and Ah = 100 the titles stand at y + 40, y + 120 and y + 240. A change
  // in one section shifts all that follow.
  std::int32_t row = p.y + f.h;
  draw_keyword(p.dc, KW_DECLARATIONS, p.x, row);
  p.list(ROLE_DECLARATIONS);
  row += p.rh + list_height(get_child(p.c, ROLE_DECLARATIONS));
  p.line(p.x, row, p.x + p.w, row);
  draw_keyword(p.dc, KW_PROCEDURE_BODY, p.x, row);
  p.list(ROLE_BODY);
  row += p.rh + p.Ah;
  p.line(p.x, row, p.x + p.w, row);
  draw_keyword(p.dc, KW_ABNORMAL_END, p.x, row);
  p.list(ROLE_ABNORMAL_END);
  // Taken from the bottom edge instead of being added up, so the height of the abnormal-end list
  // need not be known.
  row = p.y + p.h - p.rh;
  p.line(p.x, row, p.x + p.w, row);
  // Null leaves the options row empty; its upper line is drawn all the same.
  if (const char* options = lum_proc_options_text(p.c)) draw_text_block(p.dc, options, p.x, row, p.w, p.rh, kAlignLeft);
}

void paint_variable(const Picture& p) {
  // The text gets only the height above the body list, which takes the lowest Ah.
  draw_text_in_text_color(p, p.x, p.y, p.w, p.h - p.Ah);
  p.number_box(p.x + p.w, p.y);
  p.list(ROLE_BODY);
}

void paint_jump_restart(const Picture& p) {
  draw_keyword(p.dc, KW_JUMP_RESTART, p.x, p.y + (p.h - p.rh) / 2);
  // The point is on the right edge here, the mirror image of exit_point, so the number box moves
  // left by bw to leave room for it.
  p.number_box(p.x + p.w - p.bw, p.y);
  p.dc->move_to(p.x + p.w - p.bw, p.y);
  p.dc->line_to(p.x + p.w, p.y + p.h / 2);
  p.dc->line_to(p.x + p.w - p.bw, p.y + p.h);
}

}  // namespace

// --- The ifs and conditions -------------------------------------------------------------------

int paint_condition(Canvas* dc, Construct* segment, Construct* c, std::int32_t x, std::int32_t y) {
  if (!dc || !c) return 0;
  DeviceMeasures m = device_measures();
  const LayoutBox& box = c->layout[m.d];
  const std::int32_t Bw = box.part_b.w, Bh = box.part_b.h;
  // Drawn before the condition is looked up, so it appears even without one. The box is 3 * ac
  // wide to hold the two characters of a do-while end.
  draw_punctuation(dc, c->kind == KIND_DO_WHILE ? ");" : ")", x + Bw - m.inset.w, y + Bh - m.rh, 3 * m.ac, m.rh,
                   kAlignLeft);
  Construct* condition = get_child(c, ROLE_CONDITION);
  if (!condition) return 0;
  // A single text needs no frame and is drawn right here, bypassing the list walk. A second
  // construct in the list, or any other kind such as an operator, leads to the framed form below.
  if (!condition->next && (condition->kind == KIND_PLACEHOLDER || condition->kind == KIND_STATEMENT ||
                           condition->kind == KIND_LUM_COND)) {
    const LayoutBox& cb = condition->layout[m.d];
    draw_number_box(dc, condition, x + cb.extent.w, y);
    // Bottom-aligned in its box by the same rule as in paint_text_construct.
    draw_construct_text(dc, segment, condition, x, y + cb.extent.h - cb.part_a.h, cb.extent.w, cb.part_a.h);
    return 0;
  }
  // Saved before the dotted pen is selected; without the restore at the end the caller's edges and
  // inner lines would come out dotted too.
  int saved = dc->save_state();
  select_output_object(dc, output_color_object(COLOR_CONDITION_LINES));
  paint_construct_list(dc, segment, condition, x, y);
  // One stroke along the bottom and up the right side; the top and left sides are not part of it.
  dc->move_to(x, y + Bh);
  dc->line_to(x + Bw, y + Bh);
  dc->line_to(x + Bw, y);
  restore_output_dc(dc, saved);
  return 1;
}

void paint_if_vertical(Canvas* dc, Construct* segment, Construct* c, std::int32_t x, std::int32_t y) {
  if (!dc || !c) return;
  Picture p(dc, segment, c, x, y);
  Extent T = draw_header_text(dc, c, x, y);
  p.number_box(x + p.w, y + T.h);
  std::int32_t keyword_h = 0;
  if (c->kind == KIND_IF) {
    draw_keyword(dc, KW_IF, x, y + T.h);
    Point cond = p.origin(ROLE_CONDITION, Point{x + kw_width(KW_IF), y + T.h});
    paint_condition(dc, segment, c, cond.x, cond.y);
    draw_construct_edges(dc, c, x, y);
    keyword_h = kw_height(KW_IF);
  } else {
    draw_keyword(dc, KW_IFERROR, x, y + T.h);
    keyword_h = kw_height(KW_IFERROR);
  }
  // The then row starts below the taller of condition and keyword, so a low or missing condition
  // cannot pull it up into the keyword: T.h = 20, Bh = 20 and a keyword of 30 give y + 50.
  std::int32_t r = y + T.h + std::max(p.Bh, keyword_h);
  Extent then_keyword = draw_keyword(dc, KW_THEN, x, r);
  p.list(ROLE_THEN);
  // Ah is the height of the then list here, so s is where it ends and the else row begins.
  std::int32_t s = r + then_keyword.h + p.Ah;
  p.line(x + p.bw, s, x + p.w, s);
  draw_keyword(dc, KW_ELSE, x, s);
  p.list(ROLE_ELSE);
}

void paint_if_triangle(Canvas* dc, Construct* segment, Construct* c, std::int32_t x, std::int32_t y) {
  if (!dc || !c) return;
  Picture p(dc, segment, c, x, y);
  // Ah is the height of the branches below the triangle: h = 200 and Ah = 140 leave t = 60. Aw is
  // the width of the then column, so the apex lies at (x + Aw, y + t), off centre when the columns
  // differ in width.
  const std::int32_t t = p.h - p.Ah;  // height of the triangle
  // An absent branch has no constructs to draw its edges, so its outline is drawn here; the else
  // column needs its left side as well as its top.
  if (!get_child(c, ROLE_THEN)) p.line(x, y + t, x + p.Aw, y + t);
  if (!get_child(c, ROLE_ELSE)) {
    dc->move_to(x + p.Aw, y + p.h);
    dc->line_to(x + p.Aw, y + t);
    dc->line_to(x + p.w, y + t);
  }
  dc->move_to(x, y);
  dc->line_to(x + p.Aw, y + t);
  dc->line_to(x + p.w, y);
  // Divides the two branches from the apex down to the bottom edge.
  p.line(x + p.Aw, y + t, x + p.Aw, y + p.h);
  p.list(ROLE_THEN);
  p.list(ROLE_ELSE);

  // Offset at which the condition starts. The if keyword is placed to end there, while the error
  // form puts its keyword at the offset itself.
  std::int32_t o = if_condition_offset(dc, c);
  Extent T = draw_header_text(dc, c, x, y);
  Point cond = p.origin(ROLE_CONDITION, Point{x + o, y + T.h});
  paint_condition(dc, segment, c, cond.x, cond.y);
  draw_construct_edges(dc, c, x, y);
  p.number_box(x + p.w, y + T.h);
  if (c->kind == KIND_IF)
    draw_keyword(dc, KW_IF, x + o - kw_width(KW_IF), y + T.h);
  else
    draw_keyword(dc, KW_IFERROR, x + o, y + T.h);
  draw_keyword(dc, KW_THEN, x, y + t - p.rh);
  // Aligned to the right edge of the else column, on the last row above the branches. With w =
  // 200, a keyword width of 40, inset_x = 4 and px.x = 1 it starts at x + 157.
  draw_keyword(dc, KW_ELSE, x + p.w - kw_width(KW_ELSE) - p.inset_x + p.px.x, y + t - p.rh);
}

// --- The dispatch ----------------------------------------------------------------------------

void paint_construct_picture(Canvas* dc, Construct* segment, Construct* c, std::int32_t x, std::int32_t y) {
  // The segment being painted is not a picture of its own; its title and body belong to
  // paint_construct_list. A different construct of kind KIND_SEGMENT does get through and appears
  // as a refinement box.
  if (!dc || !c || c == segment) return;
  switch (c->kind) {
    case KIND_IF:
    case KIND_IF_ERROR:
      // Handled before the Picture below is built, since both if functions build their own and the
      // child origins would otherwise be computed twice.
      if (if_vertical)
        paint_if_vertical(dc, segment, c, x, y);
      else
        paint_if_triangle(dc, segment, c, x, y);
      return;
    default:
      break;
  }
  Picture p(dc, segment, c, x, y);
  switch (c->kind) {
    case KIND_PLACEHOLDER: paint_placeholder(p); return;
    case KIND_STATEMENT:
    case KIND_VRK_COMMAND:
    case KIND_LUM_COND:
    case KIND_FREE_FORMAT:
    case KIND_PROGRAM_CALL:
    case KIND_RESOURCE:
    case KIND_VARIANT: paint_text_construct(p); return;
    case KIND_WHILE: paint_while(p); return;
    case KIND_FOR: paint_for(p); return;
    case KIND_DO_WHILE: paint_do_while(p); return;
    case KIND_SWITCH: paint_switch(p); return;
    case KIND_CASE: paint_case(p); return;
    case KIND_DEFAULT: paint_default(p); return;
    case KIND_RETURN: paint_return(p); return;
    case KIND_BREAK:
    case KIND_CONTINUE: paint_break_continue(p); return;
    case KIND_BLOCK: paint_block(p); return;
    case KIND_FUNCTION: paint_function(p, KW_FUNCTION); return;
    case KIND_SEGMENT: paint_refinement(p); return;
    case KIND_CLASS:
    case KIND_FRAME: paint_class(p); return;
    case KIND_PRIVATE:
    case KIND_PUBLIC:
    case KIND_PROTECTED: paint_access_specifier(p); return;

    case KIND_CYCLE: paint_cycle(p); return;
    case KIND_WHEN_EXIT: paint_when_exit(p); return;
    case KIND_ON_CONDITION:
    case KIND_ON_SELECTOR: paint_multi_way(p); return;
    case KIND_ON_CONDITION_BRANCH:
    case KIND_ON_SELECTOR_BRANCH: paint_branch(p); return;
    case KIND_AND:
    case KIND_OR:
    case KIND_NOT:
    case KIND_XOR: paint_operator(p); return;
    case KIND_CALL: paint_call(p); return;
    case KIND_WHEN_LEAVE: paint_when_leave(p); return;
    case KIND_LEAVE: paint_leave(p); return;
    case KIND_ACTION_BLOCK: paint_action_block(p); return;
    case KIND_LUM_PROC: paint_lum_proc(p); return;
    case KIND_VARIABLE: paint_variable(p); return;
    case KIND_JUMP_RESTART: paint_jump_restart(p); return;
    case KIND_VR_FUNCTION: paint_function(p, KW_VR_FUNCTION); return;
    default: return;  // the edges are all there is of it
  }
}

}  // namespace zent
