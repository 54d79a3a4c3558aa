// Painting of a laid-out segment: the walk over the lists, the edges, the texts, keywords and number boxes.
#include "render/paint.h"

#include <algorithm>
#include <cstring>

#include "core/settings/font_spec.h"
#include "core/platform/helpers.h"
#include "core/model/work_buffers.h"
#include "render/colors.h"
#include "render/drawing.h"
#include "render/keywords.h"
#include "render/layout.h"
#include "render/layout_geometry.h"
#include "render/output_device.h"
#include "render/position_query.h"

namespace zent {

// Paints a laid-out segment, or one list of it, onto a canvas. paint_diagram checks the sizes,
// clears the background and starts paint_construct_list, which walks the siblings downwards, draws
// their edges and hands them to paint_construct_picture; paint_diagram then closes the outer
// border. Texts, keywords and number labels all pass through draw_text_block to draw_text_lines.
// The routines read boxes and metrics through output_device and output_mode, so both must be set
// first, and construct and header texts share the single text_work_buffer.
std::uint32_t special_lines_segment_id = 0;

namespace {

PaintHooks g_hooks = {};

// Gives the logical size of one device pixel, which the callers use to grow or shrink rectangles
// by one pixel. A mode outside the table reads entry 0.
Point pixel_size() {
  int mode = output_mode < OUTPUT_MODE_COUNT ? output_mode : 0;
  Extent p = draw_metrics.pixel_size[mode];
  return Point{p.w, p.h};
}

// The overview and the page preview show the diagram's shape, not its texts.
bool texts_hidden() { return output_mode == OUTPUT_OVERVIEW || output_mode == OUTPUT_PAGE_PREVIEW; }

void draw_line(Canvas* dc, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  dc->move_to(x0, y0);
  dc->line_to(x1, y1);
}

// The role of the list the construct stands in; a placeholder that hangs nowhere yet
// tells the role it was made for.
std::uint16_t list_role(const Construct* c) {
  std::uint16_t role = 0;
  if (get_owner(c, &role)) return role;
  return c && c->kind == KIND_PLACEHOLDER ? placeholder_role(c) : role;
}

bool is_access_specifier(const Construct* c) {
  return c && (c->kind == KIND_PRIVATE || c->kind == KIND_PUBLIC || c->kind == KIND_PROTECTED);
}

// The predecessor in the list, null for the first construct.
const Construct* previous_in_list(const Construct* c) {
  // The back pointer of a first construct leads elsewhere, for a title to the construct it titles,
  // so it counts as a predecessor only if its next is c.
  return c && c->back && c->back->next == c ? c->back : nullptr;
}

int text_height() { return draw_metrics.text_metrics[device_measures().d].tmHeight; }

// Index of the text line at `dy` below the top of the first line; never negative.
std::int32_t line_at(std::int32_t dy, int line_height) { return dy <= 0 ? 0 : dy / line_height; }

}  // namespace

void set_paint_hooks(const PaintHooks& hooks) { g_hooks = hooks; }
const PaintHooks& paint_hooks() { return g_hooks; }

// --- The walk ------------------------------------------------------------------------------

Extent segment_list_extent(const Construct* segment, const Construct* list_head) {
  const SegmentInfo* info = segment_info(segment);
  if (!info || !list_head) return Extent{0, 0};
  int d = device_measures().d;
  const SegmentGeometry& g = info->geometry[d];
  // The whole segment has its total stored by layout. For another list the heights are added up
  // but the width is taken from the head alone; heights 30 and 50 with margin 10 give 100. The
  // additions saturate, so an oversized list cannot wrap round to a small extent.
  if (list_head == segment) return g.total;
  std::uint16_t h = 0;
  for (const Construct* c = list_head; c; c = c->next) h = add_extent_saturated(h, c->layout[d].extent.h);
  std::uint16_t w = list_head->layout[d].extent.w;
  return Extent{add_extent_saturated(w, static_cast<std::uint16_t>(2 * g.margins.w)),
                add_extent_saturated(h, static_cast<std::uint16_t>(2 * g.margins.h))};
}

Construct* paint_diagram(Canvas* dc, Construct* segment, Construct* list_head) {
  if (!dc || !segment || !list_head || segment->kind != KIND_SEGMENT) return nullptr;
  SegmentInfo* info = segment_info(segment);
  if (!info) return nullptr;
  const int d = device_measures().d;
  const bool whole = list_head == segment;

  // draw_text_lines passes this id to the special-line hook. Passes in other modes leave the id of
  // the last painted window segment in place.
  if (output_mode == OUTPUT_WINDOW) special_lines_segment_id = info->segment_id;
  // Must come before the walk, which uses the pixel size for its visibility tests, fills and
  // number boxes.
  update_pixel_size(dc);

  // A whole segment whose boxes are not from a layout for this device would be drawn
  // from stale numbers.
  if (whole && !is_layout_current(segment, d)) return nullptr;
  const Extent total = segment_list_extent(segment, list_head);
  if (total.w == 0 || total.h == 0 || !worksheet_extent_fits(total)) return nullptr;
  const std::int32_t W = total.w, H = total.h;
  const std::int32_t mx = info->geometry[d].margins.w, my = info->geometry[d].margins.h;

  // Has to precede the walk, since the fill covers the full extent including the margins.
  fill_output_rect(dc, output_color_object(COLOR_BACKGROUND), 0, 0, W, H);
  paint_construct_list(dc, segment, list_head, mx, my);

  if (!segment_has_body(segment)) return list_head;

  // Branches and access specifiers draw no left edge of their own.
  bool open_left = false;
  for (const Construct* c = whole ? segment_body(segment) : list_head; c && !open_left; c = c->next)
    open_left = is_branch(c);
  for (const Construct* c = segment_body(segment); c && !open_left; c = c->next) open_left = is_access_specifier(c);
  // Supplies the left and top edges once for the whole area inside the margins.
  if (open_left) draw_top_left_edges(dc, mx, my, H - 2 * my, W - 2 * mx);

  // A text standing in a text role gets no edges from draw_construct_edges, and so no closing
  // border here either.
  bool text_head = (list_head->kind == KIND_PLACEHOLDER || list_head->kind == KIND_STATEMENT ||
                    list_head->kind == KIND_FREE_FORMAT) &&
                   is_text_role(list_role(list_head));
  if (!text_head) {
    // Constructs draw top and left edges, so the right and bottom ones are closed here in one
    // stroke. For a whole segment the right edge starts below the title frame.
    std::int32_t top = my;
    if (whole) top += measure_construct_frame(dc, segment, segment, info->geometry[d].title).h;
    dc->move_to(W - mx, top);
    dc->line_to(W - mx, H - my);
    dc->line_to(mx, H - my);
  }
  return list_head;
}

void paint_construct_list(Canvas* dc, Construct* segment, Construct* list, std::int32_t x, std::int32_t y) {
  if (!dc || !list) return;
  const int d = device_measures().d;

  if (list == segment && segment->kind == KIND_SEGMENT) {
    const SegmentInfo* info = segment_info(segment);
    if (!info) return;
    const SegmentGeometry& g = info->geometry[d];
    // The incoming corner lies inside the margins, while child_list_places expects the outer
    // corner of the shown segment, so the margins are taken off again.
    ChildListPlaces places = child_list_places(dc, segment, segment, x - g.margins.w, y - g.margins.h);
    // The places list the title before the body, but painting goes body, number box, title; hence
    // two passes that filter by role.
    for (int i = 0; i < places.count; ++i)
      if (places.places[i].role == ROLE_BODY)
        paint_construct_list(dc, segment, places.places[i].list, places.places[i].x, places.places[i].y);
    // Right-aligned to the inner edge: with x 10, total width 300 and margin 10 the box ends at
    // 290.
    draw_number_box(dc, segment, x + g.total.w - 2 * g.margins.w, y);
    for (int i = 0; i < places.count; ++i)
      if (places.places[i].role == ROLE_HEADER)
        paint_construct_list(dc, segment, places.places[i].list, places.places[i].x, places.places[i].y);
    return;
  }

  // While a text is edited in place its edit control stands for the edited range.
  Construct* edit_first = nullptr;
  Construct* edit_last = nullptr;
  Extent edit_extent{0, 0};
  const LayoutHooks& hooks = layout_hooks();
  // Editing needs the editing device, an installed hook, a true answer from it and a first
  // construct; otherwise the list is painted in full.
  const bool editing = output_device == DEVICE_SCREEN_EDITING && hooks.in_place_edit &&
                       hooks.in_place_edit(&edit_first, &edit_last, &edit_extent) && edit_first;
  bool in_edit = false;
  const Point px = pixel_size();

  // The step down sits in the loop header, so each continue below still moves y past the skipped
  // construct.
  for (Construct* c = list; c; y += c->layout[d].extent.h, c = c->next) {
    if (editing && c == edit_first) {
      draw_construct_edges(dc, c, x, y);
      // The first edited construct keeps its edges but gets no picture. If it is also the last one
      // the range ends here; otherwise the following constructs are skipped up to and including
      // edit_last.
      in_edit = c != edit_last;
      continue;
    }
    if (in_edit) {
      if (c == edit_last) in_edit = false;
      continue;
    }
    Rect r = construct_box_rect(segment, c, x, y);
    if (r.right == r.left || r.bottom == r.top) continue;
    // One extra pixel each way keeps a construct in the walk when only the line along its right or
    // lower rim needs repainting.
    r.right += px.x;
    r.bottom += px.y;
    if (!dc->rect_visible(r)) continue;
    draw_construct_edges(dc, c, x, y);
    paint_construct_picture(dc, segment, c, x, y);
  }
}

// --- Edges ---------------------------------------------------------------------------------

void draw_top_left_edges(Canvas* dc, std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t width) {
  if (!dc) return;
  dc->move_to(x, y + height);
  dc->line_to(x, y);
  dc->line_to(x + width, y);
}

// Draws the full corner for a branch outside a multi-branch owner, and inside one just a line that
// separates it from what stands before it.
void draw_case_edge(Canvas* dc, Construct* c, std::int32_t x, std::int32_t y) {
  if (!dc || !c) return;
  const LayoutBox& box = c->layout[device_measures().d];
  std::uint16_t role = 0;
  const Construct* owner = get_owner(c, &role);
  if (!owner || !is_multi_branch_kind(owner) || (role != ROLE_BRANCHES && role != ROLE_OTHERWISE)) {
    draw_top_left_edges(dc, x, y, box.extent.h, box.extent.w);
    return;
  }
  const Construct* before = nullptr;
  if (role == ROLE_OTHERWISE) {
    // The otherwise branch stands in a list of its own, so what precedes it on the drawing is the
    // end of the branches list, which previous_in_list could not find.
    before = last_in_list(get_child(owner, ROLE_BRANCHES));
  } else {
    before = previous_in_list(c);
    if (!before) return;  // the first of the case list hangs from its owner's bar
  }
  if (before && before->kind == KIND_FRAME) return;
  // After another branch the line starts one bar width in: with x 100, bar 24 and width 200 it
  // runs from 124 to 300, after anything else from 100.
  std::int32_t from = before && is_branch(before) ? x + device_measures().bw : x;
  draw_line(dc, from, y, x + box.extent.w, y);
}

void draw_construct_edges(Canvas* dc, Construct* c, std::int32_t x, std::int32_t y) {
  if (!dc || !c) return;
  const LayoutBox& box = c->layout[device_measures().d];
  const std::int32_t w = box.extent.w, h = box.extent.h;
  switch (c->kind) {
    case KIND_PLACEHOLDER:
      // An empty placeholder box has nothing to outline, and one in a text role is drawn as plain
      // text.
      if (w == 0 || h == 0 || is_text_role(list_role(c))) return;
      draw_top_left_edges(dc, x, y, h, w);
      return;
    case KIND_VRK_COMMAND:
    case KIND_LUM_COND:
    case KIND_STATEMENT:
    case KIND_FREE_FORMAT:
    case KIND_PROGRAM_CALL:
    case KIND_RESOURCE:
    case KIND_VARIANT:
      if (is_text_role(list_role(c))) return;
      draw_top_left_edges(dc, x, y, h, w);
      return;
    case KIND_SEGMENT:
      return;  // a refinement draws its edges over its fill
    case KIND_CASE:
    case KIND_DEFAULT:
    case KIND_ON_CONDITION_BRANCH:
    case KIND_ON_SELECTOR_BRANCH:
    case KIND_FRAME:
    case KIND_RIX_ELSE:
    case KIND_RIX_IF_BRANCH:
      draw_case_edge(dc, c, x, y);
      return;
    case KIND_AND:
    case KIND_OR:
    case KIND_NOT:
    case KIND_XOR:
      // The top edge stops where child_list_places starts the operand list, at x + w - Aw: with w
      // 120 and Aw 90 it is 30 long, and the operands draw their own edges from there.
      draw_top_left_edges(dc, x, y, h, w - box.part_a.w);
      return;
    case KIND_PRIVATE:
    case KIND_PUBLIC:
    case KIND_PROTECTED: {
      const Construct* before = previous_in_list(c);
      // A line separates a specifier from the member before it. The first construct of a list and
      // a specifier directly after another get none.
      if (before && !is_access_specifier(before)) draw_line(dc, x, y, x + w, y);
      return;
    }
    default:
      draw_top_left_edges(dc, x, y, h, w);
      return;
  }
}

// --- Texts ---------------------------------------------------------------------------------

std::size_t copy_text_for_drawing(char* buffer, std::size_t size, const char* text) {
  if (!buffer || size == 0) return 0;
  std::size_t out = 0;
  const std::size_t limit = size - 1;
  // Source and destination advance on their own: a shortened soft line break moves the
  // source by three and the copy by two.
  for (std::size_t in = 0; text && text[in] && out < limit;) {
    char ch = text[in];
    if (ch == '\r' && text[in + 1] == '\n') {
      if (out + 2 > limit) break;  // a line break is never cut in half
      buffer[out++] = '\r';
      buffer[out++] = '\n';
      in += 2;
    } else if (ch == '\r' && text[in + 1] == '\r' && text[in + 2] == '\n') {
      if (out + 2 > limit) break;
      buffer[out++] = '\r';
      buffer[out++] = '\n';
      in += 3;
    } else if (ch == '\r') {
      ++in;
    } else if (ch == '\n') {
      buffer[out++] = ' ';
      ++in;
    } else {
      buffer[out++] = ch;
      ++in;
    }
  }
  buffer[out] = '\0';
  return out;
}

// Splits the text at CR LF and draws line by line from r.left. An empty line draws nothing but
// still moves the position down. The rectangle's lower edge does not end the loop; it only bounds
// the area given to the special-line hook.
void draw_text_lines(Canvas* dc, const char* text, std::size_t length, const Rect& r, Point clip) {
  if (!dc || !text) return;
  const int line_height = text_height();
  const DrawObject background = output_color_object(COLOR_BACKGROUND);
  std::int32_t top = r.top;
  std::size_t i = 0;
  while (i < length && text[i]) {
    std::size_t end = i;
    while (end < length && text[end] && !(text[end] == '\r' && end + 1 < length && text[end + 1] == '\n')) ++end;
    int n = static_cast<int>(end - i);
    if (n > 0) {
      Rect line{r.left, top, r.right, std::min(r.bottom, top + line_height)};
      // With the default clip point (0, 0) each line at or below 0 passes. While printing, the
      // hook can supply the page's origin, and a line above it is drawn only if the tested point
      // is visible.
      if (dc->point_visible(clip.x + 1, top) || top >= clip.y) {
        int saved = dc->save_state();
        int mode = get_output_bk_mode(dc);
        // In opaque mode the background is filled here in the output colour and the text is drawn
        // transparently over it, after which the mode is put back for the next line.
        if (mode == BK_OPAQUE) {
          set_output_bk_mode(dc, BK_TRANSPARENT);
          Extent e = output_text_extent(dc, text + i, n);
          fill_output_rect(dc, background, r.left, top, e.w, e.h);
        }
        // Set inside the saved state, so the special colour ends with this line.
        if (g_hooks.rect_has_special_line && g_hooks.rect_has_special_line(special_lines_segment_id, &line))
          set_output_text_color(dc, color_scheme.colors[COLOR_SPECIAL_LINES]);
        dc->text_out(r.left, top, text + i, n);
        if (mode == BK_OPAQUE) set_output_bk_mode(dc, mode);
        restore_output_dc(dc, saved);
      }
    }
    top += line_height;
    // Stops at the end of the text or when no full CR LF pair is left; otherwise the next line
    // starts two characters on.
    if (end + 2 > length || !text[end]) break;
    i = end + 2;
  }
}

void draw_text_block(Canvas* dc, const char* text, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                     int alignment) {
  if (!dc || !text || !*text || texts_hidden()) return;
  const Extent inset = draw_metrics.text_inset[device_measures().d];
  // For right alignment the inset moves from the left to the right side, so the text starts at x
  // itself.
  Rect r = alignment == kAlignRight ? Rect{x, y + inset.h, x + w - inset.w, y + h}
                                    : Rect{x + inset.w, y + inset.h, x + w, y + h};
  Point clip{0, 0};
  if (output_mode == OUTPUT_PRINTING && g_hooks.print_page_origin) clip = g_hooks.print_page_origin();
  draw_text_lines(dc, text, std::strlen(text), r, clip);
}

// Draws a construct's text centred vertically in the given box, or its placeholder text in the
// meta colour when it has none. The page preview shades critical constructs instead, and the
// overview draws nothing.
void draw_construct_text(Canvas* dc, Construct* segment, Construct* c, std::int32_t x, std::int32_t y, std::int32_t w,
                         std::int32_t h) {
  if (!dc || !c || output_mode == OUTPUT_OVERVIEW) return;
  if (output_mode == OUTPUT_PAGE_PREVIEW) {
    if (is_critical_construct(dc, segment, c))
      fill_construct_rect(dc, output_color_object(COLOR_CRITICAL_CONSTRUCTS), x, y, w, h);
    return;
  }
  char* buffer = text_work_buffer;
  if (!buffer) return;

  char* text = acquire_construct_text(c, 0);
  const bool has_text = text && *text;
  // The text is copied before it is released, so nothing below depends on the acquired pointer.
  std::size_t n = has_text ? copy_text_for_drawing(buffer, kTextWorkBufferSize, text) : 0;
  release_construct_text(c, text);
  // Zero means that no state was saved, which restore_output_dc ignores; only the placeholder path
  // saves one.
  int saved = 0;
  if (!has_text) {
    saved = dc->save_state();
    set_output_text_color(dc, color_scheme.colors[COLOR_META_STRINGS]);
    n = copy_text_for_drawing(buffer, kTextWorkBufferSize, placeholder_text(c, 0));
  }
  if (n == 0) {
    restore_output_dc(dc, saved);
    return;
  }

  const int d = device_measures().d;
  // Leaves take the text height kept by layout, others are measured now. Capping it at h keeps the
  // centring offset from going negative.
  std::int32_t th = is_text_leaf(c) ? c->layout[d].part_b.h : measure_text_lines(dc, buffer, -1).h;
  th = std::min(th, h);

  const bool oem = is_oem_font(output_mode == OUTPUT_PRINTING ? &printer_font : &screen_font);
  const bool previous_oem = oem ? dc->set_oem_conversion(true) : false;

  // Only the lines that meet the clip box are drawn.
  const char* start = buffer;
  std::int32_t first = 0;
  const int line_height = text_height();
  if ((output_mode == OUTPUT_WINDOW || output_mode == OUTPUT_PRINTING) && is_text_leaf(c) && line_height > 0) {
    Rect clip = dc->clip_box();
    std::int32_t text_top = y + (h - th) / 2 + draw_metrics.text_inset[d].h;
    first = line_at(clip.top - text_top, line_height);
    std::int32_t last = line_at(clip.bottom - text_top, line_height);
    buffer[line_end_offset(buffer, static_cast<std::size_t>(last) + 2)] = '\0';
    if (first >= 1) start = buffer + line_start_offset(buffer, static_cast<std::size_t>(first));
  }
  // The skipped lines are added to y and taken from the height, so visible lines keep their
  // positions and the lower edge stays at y + h. With h 100, th 60 and 48 skipped, the top is y +
  // 68 and the height 32.
  draw_text_block(dc, start, x, y + (h - th) / 2 + first * line_height, w, (th - h) / 2 + h - first * line_height,
                  kAlignLeft);

  if (oem) dc->set_oem_conversion(previous_oem);
  restore_output_dc(dc, saved);
}

// Returns the keyword's extent even when nothing is drawn, so a caller can go on placing items in
// views that hide texts.
Extent draw_keyword(Canvas* dc, int index, std::int32_t x, std::int32_t y) {
  Extent k = keyword_extent(index);
  const char* text = keyword_text(index);
  if (!dc || !*text || texts_hidden()) return k;
  int saved = dc->save_state();
  set_output_text_color(dc, color_scheme.colors[COLOR_KEYWORDS]);
  draw_text_block(dc, text, x, y, k.w, k.h, kAlignLeft);
  restore_output_dc(dc, saved);
  return k;
}

void draw_punctuation(Canvas* dc, const char* text, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                      int alignment) {
  if (!dc || !text || !*text || texts_hidden()) return;
  int saved = dc->save_state();
  set_output_text_color(dc, color_scheme.colors[COLOR_KEYWORDS]);
  draw_text_block(dc, text, x, y, w, h, alignment);
  restore_output_dc(dc, saved);
}

// Overwrites text_work_buffer, so a text still needed from it must be drawn first. The measured
// extent is returned even when texts are hidden, which keeps offsets equal to those of
// child_list_places.
Extent draw_header_text(Canvas* dc, Construct* c, std::int32_t x, std::int32_t y) {
  const char* header = has_header_text(c) ? get_header_text(c) : nullptr;
  if (!dc || !header || !*header) return Extent{0, 0};
  if (!texts_hidden() && text_work_buffer &&
      copy_text_for_drawing(text_work_buffer, kTextWorkBufferSize, header) > 0) {
    DeviceMeasures m = device_measures();
    int saved = dc->save_state();
    set_output_text_color(dc, color_scheme.colors[COLOR_HEADER_TEXT]);
    draw_text_block(dc, text_work_buffer, x, y, c->layout[m.d].extent.w, m.rh, kAlignLeft);
    restore_output_dc(dc, saved);
  }
  return measure_header_text(dc, c);
}

void draw_number_box(Canvas* dc, Construct* c, std::int32_t right, std::int32_t top) {
  if (!dc || !c || texts_hidden()) return;
  char label[kNumberLabelSize];
  if (!number_label_text(label, c)) return;
  const Extent L = measure_number_label(dc, c);
  const Point px = pixel_size();
  // Anchored at its right end and drawn slightly inside the label's extent: with right 200, label
  // width 40 and a pixel size of 1, the box spans 161 to 199.
  const Rect r{right - L.w + px.x, top + 2 * px.y, right - px.x, top + L.h - px.y};
  if (!dc->rect_visible(r)) return;
  const int slot = c->kind == KIND_SEGMENT ? COLOR_SEGMENT_NUMBERS : COLOR_LINE_NUMBERS;
  const std::int32_t rh = device_measures().rh;
  int saved = dc->save_state();
  set_output_rop2(dc, ROP2_COPYPEN);
  select_output_object(dc, output_color_object(slot));
  set_output_text_color(dc, color_scheme.colors[slot]);
  select_output_brush(dc, output_color_object(COLOR_BACKGROUND));
  set_output_bk_mode(dc, BK_OPAQUE);
  dc->round_rect(r, rh, rh);
  // Must be switched back before the label is drawn, because in opaque mode draw_text_lines would
  // fill a rectangle behind the text and could cover the outline.
  set_output_bk_mode(dc, BK_TRANSPARENT);
  draw_text_block(dc, label, right - L.w + 2 * px.x, top, L.w, L.h, kAlignLeft);
  restore_output_dc(dc, saved);
}

// The marks lie outside the box: the opening one ends at x on the first row, the closing one
// starts at x + w on the last row.
void draw_comment_marks(Canvas* dc, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  if (!dc || texts_hidden()) return;
  const std::int32_t rh = device_measures().rh;
  const std::int32_t open_w = measure_text_lines(dc, "/*", -1).w;
  const std::int32_t close_w = measure_text_lines(dc, "*/", -1).w;
  int saved = dc->save_state();
  set_output_bk_mode(dc, BK_TRANSPARENT);
  draw_punctuation(dc, "/*", x - open_w, y, open_w, rh, kAlignRight);
  draw_punctuation(dc, "*/", x + w, y + h - rh, close_w, rh, kAlignLeft);
  restore_output_dc(dc, saved);
}

// --- Helpers -------------------------------------------------------------------------------

bool is_critical_construct(Canvas* dc, Construct* segment, Construct* c) {
  if (!c) return false;
  const int d = device_measures().d;
  const LayoutBox& box = c->layout[d];
  switch (c->kind) {
    case KIND_PLACEHOLDER:
    case KIND_STATEMENT:
      if (is_segment_title(c)) {
        Construct* titled = c->back;
        Extent frame = measure_construct_frame(dc, segment, titled, box.extent);
        if (titled == segment) {
          const SegmentInfo* info = segment_info(segment);
          if (!info) return false;
          const SegmentGeometry& g = info->geometry[d];
          // The frame excludes the margins, so they are added on both sides: 280 + 2 * 10 matches
          // a total of 300.
          return static_cast<std::int32_t>(frame.w) + 2 * g.margins.w == g.total.w;
        }
        return frame.w == titled->layout[d].extent.w;
      }
      return box.part_a.w == box.part_b.w;
    case KIND_VRK_COMMAND:
    case KIND_LUM_COND:
    case KIND_FREE_FORMAT:
    case KIND_PROGRAM_CALL:
    case KIND_RESOURCE:
    case KIND_VARIANT:
      return box.part_a.w == box.part_b.w;
    case KIND_LUM_PROC:
    case KIND_VARIABLE:
      return measure_construct_text(dc, c, -1).w == box.part_b.w;
    default:
      return false;
  }
}

void fill_construct_rect(Canvas* dc, const DrawObject& brush, std::int32_t x, std::int32_t y, std::int32_t w,
                         std::int32_t h) {
  if (!dc) return;
  const Point px = pixel_size();
  // Starting one pixel in and shrinking by the same pixel leaves the top and left edge lines
  // uncovered.
  fill_output_rect(dc, brush, x + px.x, y + px.y, w - px.x, h - px.y);
}

// Ignoring 0 lets callers restore unconditionally, whether or not they saved a state.
void restore_output_dc(Canvas* dc, int saved) {
  if (dc && saved != 0) dc->restore_state(saved);
}

}  // namespace zent
