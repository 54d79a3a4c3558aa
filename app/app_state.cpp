// The program-wide blocks that start-up allocates and the final clean-up frees.
#include "app/app_state.h"

#include <new>

#include "core/platform/helpers.h"
#include "core/settings/settings.h"

namespace zent {

AppState* app_state = nullptr;
AddInConnection* addin_connection = nullptr;

namespace {

template <typename T>
T* new_block() {
  // The raw block holds no object yet; constructing in it applies the member initialisers, so
  // document_modified starts at 1 and preprocessor_column at -1.
  void* memory = alloc_block(sizeof(T));
  return memory ? new (memory) T() : nullptr;
}

template <typename T>
void delete_block(T*& block) {
  // The destructor is called by hand because the memory came from alloc_block, not from new;
  // clearing the caller's pointer makes a second call do nothing.
  if (!block) return;
  block->~T();
  free_block(block);
  block = nullptr;
}

}  // namespace

int allocate_global_blocks() {
  if (!app_state) app_state = new_block<AppState>();
  if (!addin_connection) addin_connection = new_block<AddInConnection>();
  if (!editor_settings) editor_settings = new_block<EditorSettings>();
  if (!file_paths) {
    file_paths = new_block<FilePaths>();
    if (file_paths) init_file_paths(file_paths);
  }
  if (app_state && addin_connection && editor_settings && file_paths) return 1;
  // One missing block undoes them all, including blocks that existed before this call.
  free_global_blocks();
  return 0;
}

void free_global_blocks() {
  if (app_state) {
    // These go first: AppState has no destructor that would free them, and their pointers are lost
    // with the block.
    app_state->batch_target = static_cast<char*>(free_block(app_state->batch_target));
    app_state->start_directory = static_cast<char*>(free_block(app_state->start_directory));
  }
  delete_block(app_state);
  delete_block(addin_connection);
  delete_block(editor_settings);
  delete_block(file_paths);
}

int is_unattended_run() {
  if (!app_state) return 0;
  const AppState& s = *app_state;
  if (s.embedded_start || s.batch_print || s.start_line || s.batch_generate ||
      s.batch_generate_all || s.batch_save || s.batch_export || s.project_given ||
      s.read_only_start)
    return 1;
  // A requested add-in counts even before it is attached.
  return addin_connection && addin_connection->requested ? 1 : 0;
}

}  // namespace zent
