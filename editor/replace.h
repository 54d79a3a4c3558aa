// Replacing search hits: the length limits of construct texts, the replaced text of one hit
// or of every match behind it, Replace and Replace all as undoable commands, and the
// decisions of the confirmation bar (its place on the screen, its button states and what
// each of its commands does) kept apart from the dialog so that they run without a window.
//
// The running search is `search_walk` (editor/search.h); the settings are `search_state`
// (editor/search_state.h). Every change goes through the command groups of editor/undo.h:
// one Replace is one group, begun here and committed by the bar; a whole Replace all is one
// group from its first replacement to its end.
#pragma once

#include <cstdint>

#include "core/model/construct.h"
#include "core/platform/message_box.h"  // WindowRef

namespace zent {

struct SearchWalk;  // editor/search.h
struct ViewWindow;  // editor/view.h

// --- Text limits ------------------------------------------------------------------------------

// A text must stay shorter than its limit after a replacement.
constexpr std::int32_t kLongTextLimit = 29989;   // statements (before the words' share), free format
constexpr std::int32_t kHeaderTextLimit = 33;    // header texts and the other texts

// The limit of the construct's text: a statement 29989 - max(w1 - 6, 0) * w2 (w1, w2 its
// first two in-memory words, computed in 32 bits and kept within 1..29989); free format and
// composed texts 29989; every other text 33. 0 for null.
std::int32_t replacement_text_limit(const Construct* construct);

// --- Replacing in one text --------------------------------------------------------------------

// The length the construct's text `text` gets when the hit at `offset` (or, in replace-all
// mode, every match from `offset` on) is replaced by the replacement of `search_state`; -1
// when that length would reach the limit (or for a null construct or text: 0). With a walk,
// its Replace enabled and Replace all enabled first become 1 and are lowered for this hit:
// both when the single replacement does not fit, Replace all alone when replacing every
// remaining match would not fit.
std::int32_t replacement_fits(const Construct* construct, const char* text, int offset,
                              SearchWalk* walk);
// A new pool text: `text` with the hit at `offset` replaced, or (replace-all mode of the
// walk) every match from `offset` on, whose number is added to the walk's replacement count.
// Null when it does not fit or memory ran out.
char* build_replaced_text(const Construct* construct, const char* text, int offset,
                          SearchWalk* walk);
// Copies `source` into `destination` with every match of `search` (by `chars_match`, left to
// right, the search going on behind each match) replaced by `replacement`; returns the number
// of replacements. `destination` must hold the result and its NUL.
std::int32_t replace_all_occurrences(char* destination, const char* source, const char* search,
                                     const char* replacement);
// Copies `source` with every character that matches `search` replaced by `replacement`;
// returns the number of replacements.
std::int32_t replace_chars(char* destination, const char* source, char search, char replacement);

// Replaces in the construct's text (recorded in the running group): the construct that now
// holds the text, or null when it does not fit or memory ran out (nothing changed then). A
// statement or free-format text that becomes empty gives the construct's place to its
// placeholder or an empty statement, which is returned; an emptied header text (or kind-12
// text) leaves the construct in place without text, as the text editors do.
Construct* replace_in_construct(Construct* construct, int offset, SearchWalk* walk);

// --- Replace and Replace all ------------------------------------------------------------------

// Replace: opens a command group and replaces the view's search hit, which then becomes the
// construct holding the text, with the replacement as its text selection; the shown segment
// (and the segment that lays out a replaced segment title) is laid out again. 1 when done
// (the caller commits the group), 0 when the view has no hit or the replacement failed (the
// group is aborted then).
int replace_current_match(WindowRef owner, ViewWindow* view);
// Walks `list` like the search walk and replaces every match from the walk's start on.
// 1 to go on (the list is exhausted, or no walk or working view); 0 on failure (a text that
// would reach its limit, memory, a body that cannot be loaded), which ends the whole walk.
int replace_all_matches(Construct* list, SearchWalk* walk);
// Replace all: the shown hit of the current view, then every further match of the area, as
// one command group committed at the end. 1 when it ran to the end (or memory ran out), 0 when
// it stopped at a text that would reach its limit or at a body that could not be loaded: the
// replacements made so far stay, and the current view then shows the hit where it stopped.
int run_replace_all(WindowRef owner, SearchWalk* walk);

// --- The confirmation bar ---------------------------------------------------------------------

// Control ids of the bars (the Replace bar 532 and the Search bar 567).
enum ConfirmationBarControl : int {
  BAR_CANCEL = 2,
  BAR_REPLACE = 3,
  BAR_SKIP = 4,         // "Do not replace" in the Replace bar, "Continue" in the Search bar
  BAR_REPLACE_ALL = 5,
};
constexpr std::uint16_t kReplaceBarId = 532;
constexpr std::uint16_t kSearchBarId = 567;

// What the screen looks like to the bar: the windows met at screen points.
struct BarScreenProbe {
  // Whether the window under the screen point (x, y) is top-most (a task bar); when it is,
  // its window rectangle is stored. Null: no top-most windows are looked for.
  bool (*topmost_window_at)(void* context, std::int32_t x, std::int32_t y, Rect* rect) = nullptr;
  void* context = nullptr;
};

// The bar's top-left: just below the owner, flush with its right edge, inside the screen;
// with a probe, also clear of the top-most windows along the screen's edges. Each probe steps
// over the top-most windows met at its point and stops where it would not move on.
struct BarPoint {
  std::int32_t x;
  std::int32_t y;
};
BarPoint place_confirmation_bar(const Rect& owner, const Rect& bar, std::int32_t screen_width,
                                std::int32_t screen_height, const BarScreenProbe* probe);

// The state of one bar button to be brought in line with its flag.
struct BarButtonState {
  bool exists;
  bool enabled;
  bool has_focus;
  bool is_default;
};
// What update_bar_buttons does to the buttons 3 (Replace) and 5 (Replace all) of the bar:
// each gets its enabled state; before one is disabled, its focus and its default style move
// to its fallback (5 to 3, 3 to 4).
struct BarButtonChange {
  int control;           // 3 or 5
  bool enable;
  int move_focus_to;     // 0: the focus stays
  int move_default_to;   // 0: the default stays
};
struct BarButtonPlan {
  int count;  // 0 when the bar lacks button 3, 4 or 5 (the Search bar)
  BarButtonChange changes[2];  // 5 first, then 3
};
BarButtonPlan plan_bar_buttons(const BarButtonState& replace, const BarButtonState& skip,
                               const BarButtonState& replace_all, bool replace_enabled,
                               bool replace_all_enabled);

// The button that gets the focus when the bar opens: 3 when it exists and is enabled, else 4.
int initial_bar_focus(bool replace_exists, bool replace_enabled);

// What the bar's window has to do after one of its commands, in this order: bring its
// buttons in line, show the current hit, update the menus, message 20000, message 20405 with
// `replacement_count`, and end with `result` when `end_bar` is set.
struct BarOutcome {
  bool update_buttons = false;
  bool show_hit = false;
  bool update_command_states = false;
  bool too_long_message = false;
  bool count_message = false;
  std::int32_t replacement_count = 0;
  bool end_bar = false;
  int result = 0;
};
// Runs command `control` of the bar owned by `owner` on the current view and the running
// walk: Replace, Do not replace / Continue, Replace all, Cancel. Other ids do nothing.
BarOutcome confirmation_bar_command(WindowRef owner, int control);

// Messages of the bar.
constexpr std::uint16_t kReplacedCountMessage = 20405;  // "Search text was replaced %ld times."
constexpr std::uint16_t kTextTooLongMessage = 20000;    // "Resulting text too long. ..."

}  // namespace zent
