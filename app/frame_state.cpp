// State the frame's parts share and the bridges to the diagram windows.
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

}  // namespace zent
