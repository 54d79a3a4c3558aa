// The find settings of the whole run: search text, replacement, case, area and the flag that
// tells the search dialog whether to take its first text from the selection.
#pragma once

#include <cstdint>

#include "core/model/work_buffers.h"

namespace zent {

// Where a search looks (the area chosen in the search dialog).
enum SearchArea : std::int16_t {
  SEARCH_SEGMENT = 1,         // the shown segment
  SEARCH_TO_SEGMENT_END = 2,  // from the selection to the end of the shown segment
  SEARCH_SELECTION = 3,       // the selected constructs
  SEARCH_DIAGRAM = 4,         // the whole diagram
  SEARCH_TO_DIAGRAM_END = 5,  // from the selection to the end of the diagram
};

constexpr int kSearchTextSize = 80;

struct SearchState {
  char search_text[kSearchTextSize];  // at most 79 characters
  char replacement[kSearchTextSize];  // at most 79 characters
  std::int16_t match_case;            // letters must agree in case
  std::int16_t replace;               // hits are offered for replacement
  std::int16_t area;                  // SearchArea
  std::int16_t lower_segments;        // segments below the searched ones are searched too
  std::int16_t text_confirmed;        // 1 after OK in the search dialog; 0: prefill from the selection
};

// The record of the run; null until the editor buffers are allocated.
extern SearchState* search_state;

// Empty texts, case and replace off, the whole diagram, lower segments on, not confirmed.
void init_search_state(SearchState* state);

// The work-buffer client that makes and frees `search_state` with the other buffers.
const EditorBufferClient& search_state_client();
// Registers that client (before the buffers are allocated); false when the list is full.
bool install_search_state();

// The text editors committed while a run of text was selected: the next search dialog takes
// its text from the selection again.
void clear_search_text_confirmed();

}  // namespace zent
