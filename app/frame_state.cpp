// State the frame's parts share, the bridges to the diagram windows, and Save under the
// document's own name.
#include "app/frame_state.h"

#include "app/file_prompts.h"
#include "core/document/document.h"
#include "core/model/pool.h"
#include "core/platform/message_box.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/undo.h"

namespace zent {

std::uint16_t current_command = 0;
std::uint16_t pending_change_check = 0;
std::uint16_t printer_report_armed = 1;
std::uint16_t window_shown = 0;
char help_file_path[260] = "";
HotKey structure_list_hot_key;
HotKey result_window_hot_key;

void note_window_shown() { window_shown = 1; }

const char* open_directory() { return file_paths ? file_paths->open_dir : ""; }

bool save_current_document(void* frame) {
  if (!current_file || !current_file->path[0]) return false;
  // The new work file keeps only what the tree holds: what Undo may bring back is read in
  // first, or, when it cannot be, Undo is no longer offered.
  if (!hold_bodies_of_undo_steps()) clear_undo_history(frame);
  if (!save_document(frame, current_file->path, false)) return false;
  set_document_modified(0, 0);
  last_write_ok = 1;
  return true;
}

}  // namespace zent
