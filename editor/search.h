// Find: matching of construct texts, the scan of segment records on file, the walk over the
// diagram that finds the next hit, and the state of the search dialog as a plain record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/model/construct.h"
#include "editor/search_state.h"
#include "editor/view.h"
#include "render/canvas.h"

namespace zent {

// The running search. The working view is a private copy of the window's record through
// which the walk moves from segment to segment; a hit is stored in its `search_hit`,
// `search_hit_offset`, `anchor` and `caret`.
struct SearchWalk {
  ViewWindow* working_view;
  std::int16_t start_reached;        // set when the walk meets the start construct
  std::int16_t end_reached;          // set after the end construct has been walked
  std::int16_t replace_enabled;      // state of button 3 of the Replace bar
  std::int16_t replace_all_enabled;  // state of button 5 of the Replace bar
  std::int16_t replace_all_mode;     // 1 while Replace all runs
  Construct* scope;                  // the segment whose subtree is walked
  Construct* start_segment;          // the segment that holds the start
  Construct* start_construct;        // nothing is compared before it
  Construct* end_construct;          // null: to the end of the scope
  std::int32_t replacement_count;    // replacements made by the last Replace all
  // Set when a segment body could not be loaded during the walk: the search ends as
  // finding nothing, and the command says nothing about the text not being found.
  std::int16_t load_failed;
};

// The walk of the running search.
extern SearchWalk search_walk;
// A copy of the window's record taken when a first hit has been found, kept while the bar is
// open; showing a hit takes the window origin from it and then updates it. Null otherwise.
extern ViewWindow* search_previous_view;

// --- Matching (case as `search_state` says; without a state case is ignored) ---------------

// 1 when the two bytes are equal; otherwise 0 when match case is set; otherwise 1 exactly
// when the smaller lies in 0x41-0x5A or 0xC0-0xDE and the larger is 0x20 above it.
int chars_match(unsigned char x, unsigned char y);
// The same with the case rule given (the replacement code passes the state's flag).
int chars_match_case(unsigned char x, unsigned char y, bool match_case);

// The first place in the NUL-terminated text where the whole search text matches; null when
// none, for null arguments and for an empty search text.
const char* find_in_text(const char* text, const char* search);
// The same over `count` bytes that need not end with a NUL: a comparison ends at a NUL byte
// of the buffer and never reads at or past buffer + count, so a match must lie wholly inside
// the bytes given.
const char* find_in_buffer(const char* buffer, const char* search, std::size_t count);
// Number of matches of `search` in the text, each next search starting behind the previous
// match (matches do not overlap). 0 for null or an empty search text.
std::int32_t count_matches(const char* text, const char* search);

// Offset of the first match at or after `offset` in the construct's own text, or -1 (null
// construct, no text, offset outside the text, no match). Composed texts never match in this
// edition.
int search_construct_text(const Construct* construct, int offset);

// --- The record scan of segments whose body lies on file -------------------------------------

// Size of the window in which records are scanned.
constexpr std::size_t kSearchScanWindow = 4096;

// 1 when the body must be walked: it is in memory, or its stored record may contain the
// search text (`search_length` bytes of `search_state`'s text), or the record cannot be read
// in full (a short read, a record longer than the file): the load then reports the error.
// 0 for null, a non-segment, a segment without record, or when no match can lie in the
// record. A segment file that cannot be opened answers 1 for a body on file, so that the
// load reports it instead of the segment being skipped silently.
int search_segment_source(Construct* segment, int search_length);

// Keeps the segment file open while it lives: opened when it was closed, and closed again at
// the end exactly when it was opened here. A walk holds it, so that the scans of its records
// and the loads of its bodies seek in one open file instead of opening it per segment.
class SegmentFileHold {
 public:
  SegmentFileHold();
  ~SegmentFileHold();
  SegmentFileHold(const SegmentFileHold&) = delete;
  SegmentFileHold& operator=(const SegmentFileHold&) = delete;

 private:
  bool opened_ = false;
};

// What the scans of one run have cost (the benchmark and the tests read them).
struct SearchScanCounters {
  std::uint64_t bytes_scanned;    // bytes read from segment records
  std::uint64_t records_scanned;  // records looked at on file
  std::uint64_t bodies_loaded;    // bodies the walk made resident
};
extern SearchScanCounters search_scan_counters;
void reset_search_scan_counters();

// --- The walk --------------------------------------------------------------------------------

// The walk over `list` from its head, depth first: a construct's own text, then its child
// lists, then its next sibling; nothing is compared before the start construct and nothing
// after the end construct. 1 when a hit was found (stored in the working view).
int walk_search(Construct* list, SearchWalk* walk);
// Starts a walk at the scope: 1 with the hit selected in the working view (anchor and caret
// around it, the Replace bar's button states set when replacing), 0 when none is left (the
// working view's hit cleared).
int find_next_match(SearchWalk* walk);
// The view selects its search hit, the hit's characters (the search text's length from the
// hit offset) as its text selection. Nothing without a hit.
void select_search_hit(ViewWindow* view);
// The busy cursor while a walk runs, the arrow afterwards.
void show_search_cursor(bool busy);

// The steps of the walk at a segment other than the scope, shared with Replace all. Entering:
// 1 when its body is to be walked (the working view then shows it, its body resident), 0 when
// it is skipped, -1 when its body could not be loaded (the walk then ends as failed). A
// segment on the way to the shown segment is always entered (the start lies inside), others
// only when lower segments are searched, the start has been reached and their stored record
// may hold the search text.
// A walk that knows the segment whose body holds `segment` passes it as `around`: when the
// working view shows that one, `segment` cannot enclose it and nothing walks back to tell.
// `around_number`, when given, is that segment's dotted number, with which the body is loaded.
int search_enter_segment(Construct* segment, SearchWalk* walk, const Construct* around = nullptr,
                         const char* around_number = nullptr);
// Leaving an entered segment: the working view goes up one level unless it shows the scope,
// giving up a clean body that no window shows. A walk that went down from the scope passes
// the segment it leaves as `left` and the one around it as `around`: when the view shows
// `left`, it lies inside the scope and the view goes up to `around`.
void search_leave_segment(SearchWalk* walk, const Construct* left = nullptr, Construct* around = nullptr);

// The walk's scope, start segment, start and end construct for dialog 563's area (OK), from
// the view's shown segment and selection (`root` the diagram root). The hit offset becomes 0,
// or for areas 2 and 5 the text caret's offset in the first selected construct.
void set_search_area(SearchWalk* walk, ViewWindow* view, Construct* root, int area);
// The same for Continue search with the stored area: the start is the first selected
// construct, from the caret when the hit offset is 0. 0 when nothing is selected.
int set_continue_area(SearchWalk* walk, ViewWindow* view, Construct* root, int area);

// The text of the view's text selection (between anchor and caret), cut to size - 1
// characters; empty without one. Returns the buffer.
char* selected_search_text(const ViewWindow* view, char* buffer, std::size_t size);

// --- Showing a hit ---------------------------------------------------------------------------------

// The bounding box of the hit's text selection where the hit construct lies in the laid-out
// shown segment (on `dc`); the empty rectangle when there is none.
Rect search_hit_area(Canvas* dc, const ViewWindow* view);
// Moves the view's origin so that the rectangle is centred, a rectangle larger than the window
// from its left or top edge, then keeps the origin inside the segment. Nothing when a component
// of the window or viewport extent is 0 or the rectangle is empty.
void centre_view_on_area(Canvas* dc, ViewWindow* view, const Rect& area);

// --- The search dialog's state --------------------------------------------------------------

// Radio buttons of the areas, in the order of SearchArea 1..5.
int search_area_radio(int area);
// The area of a radio button; 0 for another id.
int search_radio_area(int radio);

// What the dialog shows and edits: a copy of `search_state` and of the capitalize flag,
// stored only on OK.
struct SearchDialogState {
  SearchState state;    // its replace flag is box 51, lower segments 52, match case 53
  bool capitalize;      // box 54
  bool has_selection;   // something is selected: every area is offered
  bool has_text_caret;  // radios 34 and 35 read "From Caret"
};

// Fills the dialog's record: the state copied, the selected text (when not confirmed) taken as
// the search text, cut to 79 characters; with nothing selected an area other than 1 becomes
// 4; areas 4 and 5 search lower segments; box 51 checked when `retain_replace` and replace.
void init_search_dialog(SearchDialogState* dialog, const SearchState& state, bool capitalize,
                        bool has_selection, bool has_text_caret, const char* selected_text,
                        bool retain_replace);
// A radio button was clicked: the area is taken; 33 and 35 check lower segments.
void search_dialog_pick_area(SearchDialogState* dialog, int radio);
// Box 52 was toggled: unchecked while area 4 or 5 is chosen switches to area 1.
void search_dialog_toggle_lower(SearchDialogState* dialog);
// OK: the record's texts (cut to 79 characters), area and checks go into `state`, text
// confirmed := 1, and the capitalize flag into `*capitalize`. False (nothing stored) for an
// empty search text.
bool apply_search_dialog(const SearchDialogState& dialog, SearchState* state, bool* capitalize);

// --- The commands, without the windows ---------------------------------------------------------

// What the commands need of the windows. Every member may be null: no dialog (2330 then does
// nothing), nothing shown, no bar, no menu update.
struct SearchCommandHooks {
  // Dialog 563 over the frame on `dialog` (filled by init_search_dialog); 1 after OK with the
  // record's state holding what was typed, 0 for Cancel.
  int (*run_dialog)(WindowRef frame, SearchDialogState* dialog) = nullptr;
  // show_search_hit of the current window.
  int (*show_hit)(WindowRef window) = nullptr;
  // The confirmation bar (run_confirmation_bar).
  int (*run_bar)(WindowRef frame) = nullptr;
  void (*update_command_states)(WindowRef frame) = nullptr;
  // Whether `RetainReplaceCheckboxState` is yes. Null: yes.
  bool (*retain_replace)() = nullptr;
};

// The walk's area for the command on `current_view`: for 2330 dialog 563 (1 after OK with a
// text), for 2335 the stored area from the selection (0 when nothing is selected).
int prepare_search(WindowRef frame, unsigned command, const SearchCommandHooks& hooks);

// Search/Replace (2330) and Continue search (2335) on `current_view`: the area from the
// dialog or the stored state, the first hit shown and the bar run until it ends; nothing
// found: message 20404 (not when a body could not be loaded: its load reported that). Cancel
// or an empty text starts nothing (the dialog stores only on OK). Returns 1.
int run_search_command(WindowRef frame, unsigned command, const SearchCommandHooks& hooks);

// The message of a search that finds nothing.
constexpr std::uint16_t kSearchNotFoundMessage = 20404;  // "Search text not found."

}  // namespace zent
