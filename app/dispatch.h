// The command dispatcher's routing table: which handler group a command goes to, what
// happens before it, how much free memory it needs, which commands pass an in-place edit,
// and which commands the program has built (the others are gray in the menu).
#pragma once

#include <cstdint>

namespace zent {

enum class CommandGroup {
  scroll_view,        // 200-211: to the current diagram window
  file,               // New, Open, Print, Exit, 2285
  file_save,          // Save, Save as, 2290
  printer_setup,
  generate,
  generate_all,
  export_file,
  transfer,
  program,            // Result file and the programs of the Execute menu
  edit,
  search,
  inplace_message,    // 2370-2374: clear, cut, copy, paste, undo of the in-place edit
  inplace_ok,
  inplace_cancel,
  inplace_toggle,     // 2377-2379
  overwrite,
  inplace_select_all,
  context_help,       // 2382
  help_on_text,       // 2383, 8150
  enclose,
  clipboard_copy,     // 2610 Cut, 2620 Copy
  insert,
  view,
  browse,
  new_window,
  mdi_arrange,        // 6401, 6402, 6404
  mdi_close,          // 6403
  repeat,
  representation,
  fonts,
  tool_window,        // Overview, Page preview, Structure list
  status_bar,
  page_numbers,
  transfer_options,
  project,
  source_attributes,
  save_settings,
  program_linking,
  editors,
  toolbar,
  toolbox,
  about,
  system_info,
  help_topic,
  help_index,
  recent_open,        // 8300-8308
  help_file_entry,    // 8450-8458
  escape,
  double_click,
  check_changed,
  addin_command,      // 9501-9598
  context_menu,       // 9901-9904
  mdi_default,        // anything else: the MDI child of the Window menu
};

// What the dispatcher does before the handler runs.
struct CommandRoute {
  CommandGroup group = CommandGroup::mdi_default;
  bool mark = false;                // current_command := id
  bool mark_after = false;          // current_command := id after the handler
  bool prompt_off = false;          // the status line's mode prompt is removed
  bool clear_last_write = false;    // last_write_ok := 0
  bool arm_printer_report = false;  // the missing-printer message may be shown
  bool capture_modifiers = false;   // Shift and Ctrl held are noted (not for accelerators)
  bool cancel_insertion = false;    // insertion mode ends unless a window has the mouse
};

// The route of a command. `program_count` programs are in the Execute menu; while
// `program_running` their commands 9000+ are no program commands.
CommandRoute route_command(unsigned id, unsigned program_count, bool program_running);

// --- The memory guard ---------------------------------------------------------------------

// The commands that need 50 KB of free memory; every other command needs 10 KB.
bool is_heavy_command(unsigned id);
unsigned required_memory_kb(unsigned id);

// The free memory in KB, from the installed source (start-up installs the system's).
using FreeMemorySource = std::uint32_t (*)();
void set_free_memory_source(FreeMemorySource source);
std::uint32_t free_memory_kb();

// Whether there is memory enough for the command. When not, the out-of-memory flag is set,
// so that the report after the command tells the user.
int has_memory_for_command(unsigned id);

// Message 20066 "Out of memory. Job cancelled." (system-modal, exclamation) when the
// out-of-memory flag is set, then the flag is cleared.
void report_out_of_memory();

// --- Cut ------------------------------------------------------------------------------------

// Whether Cut may go on to delete the selection: only after its copy reached the
// clipboard, and not when memory or a disk ran out meanwhile (`full_disk_drive` holds the
// drive's letter), so that nothing is lost that the clipboard does not hold.
bool cut_may_delete(bool copied, bool memory_ran_out, char full_disk);

// --- Built commands -----------------------------------------------------------------------

// Whether the program has the handler of a command yet. Start-up marks the commands whose
// handlers it binds; every other menu item stays gray.
bool is_command_built(unsigned id);
void set_commands_built(unsigned first, unsigned last, bool built);
void clear_built_commands();

}  // namespace zent
