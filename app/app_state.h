// The program-wide run state built at start-up: command line and batch options, clipboard
// formats, modified flags, names, the temporary file and the project and edition options.
#pragma once

#include <cstdint>

namespace zent {

// Bits of `AppState::held_modifiers`.
enum : std::uint16_t { HELD_SHIFT = 1, HELD_CTRL = 2 };

struct AppState {
  char* command_line = nullptr;       // the command line as passed to the program
  std::uint16_t show_command = 1;     // 0: the frame stays hidden (batch options)
  std::uint16_t clipboard_formats[4] = {};
  std::uint16_t document_modified = 1;  // 1 until the first document is loaded
  std::uint16_t not_generated = 0;
  std::uint16_t not_exported = 0;
  std::uint16_t embedded_start = 0;   // the command line holds the word "Embedding"
  std::uint16_t batch_print = 0;
  std::uint16_t print_structure_mode = 0;
  std::uint16_t start_line = 0;
  std::uint16_t batch_generate = 0;
  std::uint16_t batch_generate_all = 0;
  std::uint16_t batch_save = 0;
  std::uint16_t batch_export = 0;
  std::uint16_t open_dialog_at_start = 0;
  std::uint16_t read_only_start = 0;
  char* batch_target = nullptr;       // pool copy of the value of option s, e or o
  char* start_directory = nullptr;    // pool copy of the current directory at start-up
  char menu_name[9] = "";
  char child_class_name[9] = "";
  char marker_word[256] = "";
  char alt_marker_word[256] = "";
  char temp_file_name[260] = "";      // this instance's temporary file, deleted at exit
  char lock_drives[40] = "";
  char unlock_drives[40] = "";
  std::uint16_t structure_list_shown = 0;
  std::uint16_t levellist_type = 0;
  std::uint16_t overwrite_mode = 0;
  std::uint16_t held_modifiers = 0;   // HELD_SHIFT, HELD_CTRL when the command started
  std::uint16_t program_open_separate = 0;
  std::uint16_t program_open_pending = 0;
  std::uint16_t program_ctrl_held = 0;
  std::uint16_t project_given = 0;
  std::uint16_t browser_loaded = 0;
  std::uint16_t browser_definition = 0;
  std::uint16_t browser_references = 0;
  char project_name[260] = "";
  char inline_assembler[64] = "";
  std::uint16_t empty_line_before_marker = 0;
  std::int16_t preprocessor_column = -1;
  std::uint16_t java_mode = 0;
};

// The block, allocated by start-up and freed by the final clean-up; null before and after.
extern AppState* app_state;

// What the add-in connection holds of the command line (the protocol itself lives with the
// add-in messages).
struct AddInConnection {
  std::uint16_t requested = 0;   // the command line asked for an add-in
  std::uint16_t attached = 0;
  std::uint16_t driven = 0;      // the program serves a request the add-in sent
  void* window = nullptr;        // the add-in's window
  std::uint32_t process_id = 0;  // the process that owned it when it was attached
  void* process = nullptr;       // that process, opened for waiting on its end; closed on detach
};

extern AddInConnection* addin_connection;

// Allocates the program-wide blocks (AppState, AddInConnection, the settings blocks of
// the settings file and the file dialogs) in one go. 1 when every block exists; 0 when one
// is missing, and then nothing of them is kept.
int allocate_global_blocks();
// Frees every block that exists and clears its pointer. Safe to call more than once.
void free_global_blocks();

// Whether this run must not wait for a person: an embedded start, a batch option, a line,
// a project or read-only option, or an add-in that asked to drive the program.
int is_unattended_run();

}  // namespace zent
