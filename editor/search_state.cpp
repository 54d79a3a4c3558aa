// The find settings record, made and freed with the editor's work buffers.
#include "editor/search_state.h"

#include <cstring>

#include "core/platform/helpers.h"

namespace zent {

// Holds one find settings record for the whole run, created and freed by the two callbacks of a
// work-buffer client. Register the client before the buffers are allocated; until then the pointer
// is null, so code using the shared record has to test it.
SearchState* search_state = nullptr;

namespace {

int alloc_search_state() {
  // A repeated call keeps the existing record and its settings.
  if (search_state) return 1;
  auto* state = static_cast<SearchState*>(alloc_block(sizeof(SearchState)));
  if (!state) return 0;
  init_search_state(state);
  search_state = state;
  return 1;
}

void release_search_state() {
  free_block(search_state);
  search_state = nullptr;
}

const EditorBufferClient kClient = {alloc_search_state, release_search_state};

}  // namespace

void init_search_state(SearchState* state) {
  if (!state) return;
  // Zeroing empties both texts and clears the flags; only the two non-zero defaults follow.
  std::memset(state, 0, sizeof(*state));
  state->area = SEARCH_DIAGRAM;
  state->lower_segments = 1;
}

const EditorBufferClient& search_state_client() { return kClient; }

bool install_search_state() { return add_editor_buffer_client(kClient); }

void clear_search_text_confirmed() {
  if (search_state) search_state->text_confirmed = 0;
}

}  // namespace zent
