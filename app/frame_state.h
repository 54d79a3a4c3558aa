// State of the running frame that several of its parts share, and the bridges from the
// frame to the diagram windows.
#pragma once

#include <cstdint>

#include "app/key_filters.h"

namespace zent {

struct Construct;

// The command being run (set by the dispatcher for the commands that mark themselves).
extern std::uint16_t current_command;
// A changed-on-disk check came due while the frame was disabled or minimized.
extern std::uint16_t pending_change_check;
// The missing-default-printer message may be shown while set.
extern std::uint16_t printer_report_armed;
// A diagram window has painted while visible: only then is the frame placement stored.
extern std::uint16_t window_shown;
void note_window_shown();
// The help file: the program's path with the extension .HLP.
extern char help_file_path[260];
// Hot keys of the Structure list and the Result file window, from their menu texts.
extern HotKey structure_list_hot_key;
extern HotKey result_window_hot_key;

// --- Bridges to the diagram windows; each does nothing while there are none --------------

// The command that waits for a place in insertion mode, 0 when none.
std::uint16_t pending_insert_command();
// Commits a construct text edited in place; false when it cannot be.
bool end_inplace_edit_for_command();
void cancel_insertion_mode();
void refresh_diagram_windows(bool layout_stale);
void screen_font_changed();
void renew_window_titles();
// The Save command and the titles follow the document's modified state.
void document_state_changed();
// The modeless tool windows disabled around a modal box, and their states given back.
std::uint32_t disable_modeless_tool_windows();
void restore_modeless_tool_windows(std::uint32_t states);

// The document's side of the diagram windows: its tree is the windows' root; a discarded
// document takes its windows' state with it (all but the current window unless kept).
Construct* document_tree_of_views();
void refresh_document_views(void* window);
void document_changed_views(void* window);

// The directory file names are shown relative to (the Open directory).
const char* open_directory();

}  // namespace zent
