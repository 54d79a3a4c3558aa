// What the frame installs into the lower layers at start-up: the message-box host with its
// log for runs without a person, and every settable seam of the libraries below.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zent {

// The registered window messages of the add-in protocol, the batch runs and the edit
// fields, in the order start-up registers them (0 until then).
struct RegisteredMessages {
  UINT pos_number, load_file, close, changed_file, app_start, app_term, get_addin_menu_pos,
      get_current_position, addin_command, enable_addin_command, get_from_line,
      set_special_lines, request_special_lines;
  UINT print_and_exit, generate_and_exit, generate_all_and_exit, save_and_exit,
      export_and_exit;
  UINT cancel_mouse_mode, correct_view, end_initdialog;
  UINT em_subinit, em_indent, em_set_my_tabstops, app_term_msg;
};
extern RegisteredMessages registered_messages;
// Registers all 25; false when one could not be.
bool register_program_messages();

// Installs the frame's message-box host: boxes are owned by the frame, set the help
// contexts, disable the tool windows, and in a batch run are written to the log (beside
// the settings file, and the error output) and answered without a person.
void install_message_box_host();

// Installs the seams of the libraries below (documents, settings, layout and painting,
// the dialogs, the help manager). Called once, before the frame window is made.
void install_program_seams();
// Takes them out again at the end of the run.
void remove_program_seams();

// The system's free memory in KB (the dispatcher's memory guard).
std::uint32_t system_free_memory_kb();

}  // namespace zent
