// Replacing search hits: limits, replaced texts, Replace and Replace all as command groups,
// and the confirmation bar's placement, button states and commands without a window.
#include "editor/replace.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/formats/segment_bodies.h"
#include "core/model/pool.h"
#include "core/platform/helpers.h"
#include "editor/edit_commands.h"
#include "editor/menu_state.h"
#include "editor/search.h"
#include "editor/search_state.h"
#include "editor/selection.h"
#include "editor/undo.h"
#include "editor/view.h"
#include "editor/view_host.h"
#include "render/layout.h"

namespace zent {

namespace {

const char* search_text() { return search_state ? search_state->search_text : ""; }
const char* replacement_text() { return search_state ? search_state->replacement : ""; }
std::int32_t search_length() { return static_cast<std::int32_t>(std::strlen(search_text())); }
std::int32_t replacement_length() {
  return static_cast<std::int32_t>(std::strlen(replacement_text()));
}

bool in_replace_all_mode(const SearchWalk* walk) { return walk && walk->replace_all_mode; }

// The (column, line) of a character offset in the construct's text.
TextPosition position_in_text(const Construct* c, int offset) {
  const char* text = get_construct_text(c);
  if (!text) return {0, 0};
  return count_line_breaks(text, offset);
}

// The shown segment is laid out again; for the first element of a segment title also the
// segment that lays that title out (the one around the shown segment when the title is the
// shown segment's own, else the titled segment, whose box the shown segment draws).
void invalidate_replaced_layout(const Construct* replaced, Construct* shown) {
  invalidate_segment_layout(shown);
  if (!replaced || !is_segment_title(replaced)) return;
  Construct* titled = get_owner(replaced, nullptr);
  if (titled == shown)
    invalidate_segment_layout(get_enclosing_segment(shown));
  else
    invalidate_segment_layout(titled);
}

std::uint16_t replace_group_command() {
  const std::uint16_t command =
      view_host().current_command ? view_host().current_command() : 0;
  if (command == kSearchReplaceCommand || command == kContinueSearchCommand) return command;
  return kSearchReplaceCommand;
}

}  // namespace

// --- Text limits ---------------------------------------------------------------------------------

std::int32_t replacement_text_limit(const Construct* construct) {
  if (!construct) return 0;
  if (construct->kind == KIND_STATEMENT) {
    // The statement's first two in-memory words shrink its limit; computed in 32 bits, so
    // that large words cannot wrap into a big limit, and never below one character.
    const std::int32_t w1 = statement_word(construct, 0);
    const std::int32_t w2 = statement_word(construct, 1);
    const std::int64_t limit =
        static_cast<std::int64_t>(kLongTextLimit) - static_cast<std::int64_t>(std::max(w1 - 6, 0)) * w2;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(limit, 1, kLongTextLimit));
  }
  if (construct->kind == KIND_FREE_FORMAT || has_composed_text(construct)) return kLongTextLimit;
  return kHeaderTextLimit;
}

// --- Replacing in one text -------------------------------------------------------------------------

std::int32_t replacement_fits(const Construct* construct, const char* text, int offset,
                              SearchWalk* walk) {
  if (!construct || !text) return 0;
  if (walk) walk->replace_enabled = walk->replace_all_enabled = 1;
  const std::int32_t limit = replacement_text_limit(construct);
  const std::int32_t length = static_cast<std::int32_t>(std::strlen(text));
  const std::int32_t grow = replacement_length() - search_length();
  if (grow == 0) return length;
  const std::int32_t one = length + grow;
  if (one >= limit) {
    if (walk) walk->replace_enabled = walk->replace_all_enabled = 0;
    return -1;
  }
  offset = std::clamp(offset, 0, length);
  const std::int64_t all =
      static_cast<std::int64_t>(length) +
      static_cast<std::int64_t>(count_matches(text + offset, search_text())) * grow;
  if (all >= limit && walk) {
    walk->replace_all_enabled = 0;
    if (walk->replace_all_mode) return -1;
  }
  return in_replace_all_mode(walk) ? static_cast<std::int32_t>(all) : one;
}

std::int32_t replace_all_occurrences(char* destination, const char* source, const char* search,
                                     const char* replacement) {
  if (!destination || !source) return 0;
  const std::size_t search_len = search ? std::strlen(search) : 0;
  const std::size_t replacement_len = replacement ? std::strlen(replacement) : 0;
  std::int32_t count = 0;
  char* out = destination;
  const char* rest = source;
  for (const char* hit = search_len ? find_in_text(rest, search) : nullptr; hit;
       hit = find_in_text(rest, search)) {
    const std::size_t before = static_cast<std::size_t>(hit - rest);
    std::memcpy(out, rest, before);
    out += before;
    if (replacement_len) std::memcpy(out, replacement, replacement_len);
    out += replacement_len;
    rest = hit + search_len;
    ++count;
  }
  const std::size_t tail = std::strlen(rest);
  std::memcpy(out, rest, tail + 1);
  return count;
}

std::int32_t replace_chars(char* destination, const char* source, char search, char replacement) {
  if (!destination || !source) return 0;
  std::int32_t count = 0;
  for (; *source; ++source, ++destination) {
    if (chars_match(static_cast<unsigned char>(*source), static_cast<unsigned char>(search))) {
      *destination = replacement;
      ++count;
    } else {
      *destination = *source;
    }
  }
  *destination = '\0';
  return count;
}

char* build_replaced_text(const Construct* construct, const char* text, int offset,
                          SearchWalk* walk) {
  if (!construct || !text) return nullptr;
  const std::int32_t n = replacement_fits(construct, text, offset, walk);
  if (n < 0) return nullptr;
  char* result = static_cast<char*>(alloc_block(static_cast<std::uint32_t>(n) + 1));
  if (!result) return nullptr;
  const std::int32_t length = static_cast<std::int32_t>(std::strlen(text));
  offset = std::clamp(offset, 0, length);
  std::memcpy(result, text, static_cast<std::size_t>(offset));
  const char* search = search_text();
  const char* replacement = replacement_text();
  if (in_replace_all_mode(walk)) {
    std::int32_t count;
    if (std::strlen(search) == 1 && std::strlen(replacement) == 1)
      count = replace_chars(result + offset, text + offset, search[0], replacement[0]);
    else
      count = replace_all_occurrences(result + offset, text + offset, search, replacement);
    walk->replacement_count += count;
  } else {
    const std::int32_t rlen = replacement_length();
    std::memcpy(result + offset, replacement, static_cast<std::size_t>(rlen));
    const std::int32_t behind = std::min(offset + search_length(), length);
    std::memcpy(result + offset + rlen, text + behind, static_cast<std::size_t>(length - behind) + 1);
  }
  return result;
}

Construct* replace_in_construct(Construct* construct, int offset, SearchWalk* walk) {
  if (!construct) return nullptr;
  char* replaced = build_replaced_text(construct, get_construct_text(construct), offset, walk);
  if (!replaced) return nullptr;
  if (!replaced[0]) {
    free_block(replaced);
    if (construct->kind == KIND_STATEMENT || construct->kind == KIND_FREE_FORMAT)
      return replace_with_placeholder(construct, construct);
    // A header text (or the text of a condition part) emptied by the replacement leaves the
    // construct where it is, without text, as the text editors leave it: the branches and
    // bodies it holds stay.
    return replace_text_recorded(construct, nullptr) ? construct : nullptr;
  }
  if (!replace_text_recorded(construct, replaced)) {
    free_block(replaced);
    return nullptr;
  }
  return construct;
}

// --- Replace and Replace all ------------------------------------------------------------------------

int replace_current_match(WindowRef owner, ViewWindow* view) {
  if (!view || !view->search_hit) return 0;
  if (!begin_command_group(owner, view, current_undo_group, replace_group_command())) return 0;
  const int offset = view->search_hit_offset;
  Construct* holder = replace_in_construct(view->search_hit, offset, nullptr);
  if (!holder) {
    abort_command_group(owner, view, current_undo_group);
    return 0;
  }
  view->search_hit = holder;
  if (get_construct_text(holder)) {
    const TextPosition anchor = position_in_text(holder, offset);
    const TextPosition caret = position_in_text(holder, offset + replacement_length());
    select_range_undoable(view, holder, nullptr, &anchor, &caret);
  } else if (view->selection_first != holder) {
    select_range_undoable(view, holder, nullptr, nullptr, nullptr);
  }
  mark_segments_modified(holder, false);
  invalidate_replaced_layout(holder, view->shown_segment);
  return 1;
}

namespace {

// The segments around a list of the walk, outermost first, with their dotted numbers.
struct SegmentsAround {
  std::vector<Construct*> segments;
  std::vector<std::string> numbers;

  Construct* innermost() const { return segments.empty() ? nullptr : segments.back(); }
  const char* innermost_number() const { return numbers.empty() ? nullptr : numbers.back().c_str(); }
  void enter(Construct* segment) {
    char number[kSegmentNameSize];
    numbers.emplace_back(format_segment_number_below(number, segment, innermost_number()));
    segments.push_back(segment);
  }
  void leave() {
    segments.pop_back();
    numbers.pop_back();
  }
};

// replace_all_matches with the segments around `list` carried down the walk, so that
// marking them modified and entering or loading a segment never walk back over the
// constructs before it. `in_scope`: `list` lies in the body of the walk's scope, a segment,
// so that each segment entered lies inside the scope.
int replace_all_in(Construct* list, SearchWalk* walk, SegmentsAround& around, bool in_scope) {
  ViewWindow* working = walk->working_view;
  for (Construct* p = list; p && !walk->end_reached; p = p->next) {
    if (p == walk->start_construct) walk->start_reached = 1;
    if (walk->start_reached) {
      const int offset = search_construct_text(p, working->search_hit_offset);
      if (offset != -1) {
        working->search_hit = p;
        working->search_hit_offset = static_cast<std::int16_t>(offset);
        Construct* holder = replace_in_construct(p, offset, walk);
        if (!holder) return 0;
        if (holder != p) {
          if (walk->end_construct == p) walk->end_construct = holder;
          ViewWindow* shown = current_view;
          if (shown && shown->selection_first == p) {
            const TextPosition anchor = shown->anchor;
            const TextPosition caret = shown->caret;
            select_range_undoable(shown, holder, nullptr, &anchor, &caret);
          }
          working->search_hit = holder;
          p = holder;
        }
        for (Construct* s : around.segments) mark_segment_modified(s);
        invalidate_replaced_layout(p, working->shown_segment);
      }
      working->search_hit_offset = 0;
    }
    if (p->kind == KIND_SEGMENT && p != walk->scope) {
      Construct* outside = around.innermost();
      if (!replace_all_in(get_child(p, ROLE_HEADER), walk, around, in_scope)) return 0;
      if (out_of_memory()) return 0;
      const int entered = search_enter_segment(p, walk, outside, around.innermost_number());
      if (entered < 0) {
        walk->load_failed = 1;
        return 0;
      }
      if (entered) {
        around.enter(p);
        const int went_on = replace_all_in(segment_body(p), walk, around, in_scope);
        around.leave();
        if (!went_on) return 0;
        search_leave_segment(walk, in_scope ? p : nullptr, outside);
      }
    } else if (for_each_child_list(0, p, [&](Construct* child) {
                 // A segment's body (the scope's own) lies inside it.
                 const bool body = p->kind == KIND_SEGMENT && child && child == segment_body(p);
                 if (body) around.enter(p);
                 const int went_on = replace_all_in(child, walk, around, in_scope || (body && p == walk->scope));
                 if (body) around.leave();
                 return went_on;
               }) == 0) {
      return 0;
    }
    if (p == walk->end_construct) walk->end_reached = 1;
    if (p == walk->scope) break;
  }
  return 1;
}

}  // namespace

int replace_all_matches(Construct* list, SearchWalk* walk) {
  if (!walk || !walk->working_view) return 1;
  SegmentsAround around;
  for (Construct* s = list ? get_enclosing_segment(list) : nullptr; s; s = get_enclosing_segment(s))
    around.segments.insert(around.segments.begin(), s);
  for (Construct* s : around.segments) {
    char number[kSegmentNameSize];
    around.numbers.emplace_back(format_segment_number(number, s));
  }
  return replace_all_in(list, walk, around, false);
}

int run_replace_all(WindowRef owner, SearchWalk* walk) {
  ViewWindow* view = current_view;
  if (!walk || !walk->working_view || !view) return 0;
  // The count shown afterwards says how many were replaced: none when the first failed.
  walk->replacement_count = 0;
  // Out of memory the bar ends as after a Replace: the dispatcher then reports it.
  if (!replace_current_match(owner, view)) return out_of_memory() ? 1 : 0;
  view->search_hit_offset = static_cast<std::int16_t>(view->search_hit_offset + replacement_length());
  walk->replacement_count = 1;
  ViewWindow* working = walk->working_view;
  copy_view_state(working, view);
  show_search_cursor(true);
  walk->replace_all_mode = 1;
  walk->start_reached = walk->end_reached = 0;
  walk->load_failed = 0;
  walk->start_construct = working->search_hit;
  int went_on = 0;
  {
    SegmentFileHold hold;
    went_on = replace_all_matches(walk->scope, walk);
  }
  const int result = went_on || out_of_memory() ? 1 : 0;
  walk->replace_all_mode = 0;
  if (result) {
    working->search_hit = nullptr;
    view->search_hit = nullptr;
  } else {
    // Stopped at a text that would reach its limit (or a body that could not be read): the
    // window takes the place where the walk stopped, so that the bar shows that hit.
    select_search_hit(working);
    copy_view_state(view, working);
  }
  // The selection's last construct may have been given away to a placeholder.
  if (view->selection_first && view->selection_last &&
      !list_contains(view->selection_last, view->selection_first))
    view->selection_last = view->selection_first;
  end_command_group(owner, view);
  show_search_cursor(false);
  return result;
}

// --- The confirmation bar -----------------------------------------------------------------------------

namespace {

// One probe from a point along an axis: while a top-most window lies under the point, the
// point steps over it (by `step` of its rectangle); a step that does not move the point on
// ends the probe, so that a window reaching past the screen cannot hold it.
template <typename Step>
std::int32_t probe_edge(const BarScreenProbe& probe, std::int32_t x, std::int32_t y, bool horizontal,
                        std::int32_t start, Step step, bool (*go_on)(std::int32_t, std::int32_t),
                        std::int32_t bound) {
  std::int32_t at = start;
  Rect r{};
  while (go_on(at, bound) &&
         probe.topmost_window_at(probe.context, horizontal ? at : x, horizontal ? y : at, &r)) {
    const std::int32_t next = step(r);
    if (start <= bound ? next <= at : next >= at) break;
    at = next;
  }
  return at;
}

}  // namespace

BarPoint place_confirmation_bar(const Rect& owner, const Rect& bar, std::int32_t screen_width,
                                std::int32_t screen_height, const BarScreenProbe* probe) {
  const std::int32_t width = bar.right - bar.left;
  const std::int32_t height = bar.bottom - bar.top;
  BarPoint p;
  p.x = std::max(std::min(owner.right - width, screen_width - width), 0);
  p.y = std::max(std::min(owner.bottom, screen_height - height), 0);
  if (!probe || !probe->topmost_window_at) return p;
  const std::int32_t mid_x = screen_width / 2;
  const std::int32_t mid_y = screen_height / 2;
  auto below = [](std::int32_t at, std::int32_t bound) { return at < bound; };
  auto above = [](std::int32_t at, std::int32_t bound) { return at > bound; };
  const std::int32_t left = probe_edge(*probe, 0, mid_y, true, 0,
                                       [](const Rect& r) { return r.right + 1; }, +below, screen_width);
  const std::int32_t right = probe_edge(*probe, 0, mid_y, true, screen_width - 1,
                                        [](const Rect& r) { return r.left - 1; }, +above, 0);
  const std::int32_t top = probe_edge(*probe, mid_x, 0, false, 0,
                                      [](const Rect& r) { return r.bottom + 1; }, +below, screen_height);
  const std::int32_t bottom = probe_edge(*probe, mid_x, 0, false, screen_height - 1,
                                         [](const Rect& r) { return r.top - 1; }, +above, 0);
  p.x = std::min(std::max(p.x, left), std::min(right - width, screen_width - width - 1));
  p.y = std::min(std::max(p.y, top), std::min(bottom - height, screen_height - height - 1));
  return p;
}

BarButtonPlan plan_bar_buttons(const BarButtonState& replace, const BarButtonState& skip,
                               const BarButtonState& replace_all, bool replace_enabled,
                               bool replace_all_enabled) {
  BarButtonPlan plan{};
  if (!replace.exists || !skip.exists || !replace_all.exists) return plan;
  // Button 5 first: when it gives its focus or default to 3, 3 is then checked in turn.
  BarButtonChange all{BAR_REPLACE_ALL, replace_all_enabled, 0, 0};
  bool replace_focus = replace.has_focus;
  bool replace_default = replace.is_default;
  if (!replace_all_enabled) {
    if (replace_all.has_focus) {
      all.move_focus_to = BAR_REPLACE;
      replace_focus = true;
    }
    if (replace_all.is_default) {
      all.move_default_to = BAR_REPLACE;
      replace_default = true;
    }
  }
  BarButtonChange one{BAR_REPLACE, replace_enabled, 0, 0};
  if (!replace_enabled) {
    if (replace_focus) one.move_focus_to = BAR_SKIP;
    if (replace_default) one.move_default_to = BAR_SKIP;
  }
  plan.count = 2;
  plan.changes[0] = all;
  plan.changes[1] = one;
  return plan;
}

int initial_bar_focus(bool replace_exists, bool replace_enabled) {
  return replace_exists && replace_enabled ? BAR_REPLACE : BAR_SKIP;
}

namespace {

// The search goes on from the current view's hit: a further hit is shown and the bar stays;
// none ends the bar with 1, without a message.
BarOutcome continue_search() {
  BarOutcome out;
  ViewWindow* view = current_view;
  ViewWindow* working = search_walk.working_view;
  if (!view || !working) {
    out.end_bar = true;
    out.result = 1;
    return out;
  }
  search_walk.start_construct = view->search_hit;
  copy_view_state(working, view);
  if (find_next_match(&search_walk)) {
    out.update_buttons = true;
    copy_view_state(view, working);
    out.show_hit = true;
    return out;
  }
  view->search_hit = nullptr;
  out.show_hit = true;
  out.end_bar = true;
  out.result = 1;
  return out;
}

BarOutcome replace_command(WindowRef owner) {
  ViewWindow* view = current_view;
  if (!view) return continue_search();
  Construct* hit = view->search_hit;
  if (replace_current_match(owner, view)) {
    end_command_group(owner, view);
    view->search_hit_offset = static_cast<std::int16_t>(view->search_hit_offset + replacement_length());
    if (view->search_hit != hit && search_walk.end_construct == hit)
      search_walk.end_construct = view->search_hit;
  } else {
    view->search_hit_offset = static_cast<std::int16_t>(view->search_hit_offset + search_length());
  }
  if (out_of_memory()) {
    BarOutcome out;
    view->search_hit = nullptr;
    out.show_hit = true;
    out.end_bar = true;
    out.result = 1;
    return out;
  }
  return continue_search();
}

BarOutcome replace_all_command(WindowRef owner) {
  BarOutcome out;
  if (run_replace_all(owner, &search_walk)) {
    out.update_command_states = true;
    out.end_bar = true;
    out.result = 1;
  } else {
    out.update_buttons = true;
    out.show_hit = true;
    out.too_long_message = search_walk.replace_all_enabled == 0;
  }
  out.count_message = true;
  out.replacement_count = search_walk.replacement_count;
  return out;
}

BarOutcome cancel_command() {
  BarOutcome out;
  out.end_bar = true;
  out.result = 0;
  ViewWindow* view = current_view;
  if (!view) return out;
  if (view->search_hit) set_view_selection(view, view->search_hit, nullptr);
  view->search_hit_offset = static_cast<std::int16_t>(view->search_hit_offset + search_length());
  view->search_hit = nullptr;
  if (!can_edit_selection_text(view)) {
    view->anchor = view->caret;
    out.show_hit = true;
  }
  return out;
}

}  // namespace

BarOutcome confirmation_bar_command(WindowRef owner, int control) {
  switch (control) {
    case BAR_REPLACE:
      return replace_command(owner);
    case BAR_SKIP:
      if (ViewWindow* view = current_view) {
        const bool replacing = search_state && search_state->replace;
        view->search_hit_offset =
            static_cast<std::int16_t>(view->search_hit_offset + (replacing ? 1 : search_length()));
      }
      return continue_search();
    case BAR_REPLACE_ALL:
      return replace_all_command(owner);
    case BAR_CANCEL:
      return cancel_command();
    default:
      return BarOutcome{};
  }
}

}  // namespace zent
