// The command dispatcher's routing table and memory guard.
#include "app/dispatch.h"

#include <algorithm>
#include <bitset>
#include <initializer_list>

#include "core/model/pool.h"
#include "core/platform/message_box.h"
#include "core/platform/texts.h"
#include "editor/inplace_edit.h"

namespace zent {

namespace {

bool in(unsigned id, std::initializer_list<unsigned> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}
// Both ends belong to the range.
bool between(unsigned id, unsigned first, unsigned last) { return id >= first && id <= last; }

bool is_edit_command(unsigned id) {
  return in(id, {2310, 2320, 2323, 2325, 2328, 2329, 2340, 2350, 2360, 2365, 2600, 2660, 2670,
                 2680, 2690});
}

bool is_enclose_command(unsigned id) {
  return in(id, {2461, 2462}) || between(id, 2481, 2505) || between(id, 2519, 2527) ||
         between(id, 2529, 2535);
}

bool is_insert_command(unsigned id) {
  if (in(id, {2630, 2640, 3000, 3100, 3150, 3200, 3300, 3400, 3500, 3600, 3650, 3700, 3710,
              3720, 3730, 3733, 3735, 3737, 3740, 3745, 3750, 3760, 3770, 3775, 3780, 3790,
              3800, 3810, 3820, 3830, 3840, 3850, 3860, 3870, 3875, 3880, 3890, 3895, 3900,
              3905, 4210, 4220, 4230, 4240, 4310, 4320, 4330, 4340, 4350, 4400, 4500, 4600,
              4700, 4710, 4720, 4730, 4740, 4800, 4810, 4815, 5000, 5100, 5200, 5300, 5350,
              5400, 5500, 5505}))
    return true;
  // The second range takes the multiples of ten: 4820, 4830 and so on up to 4950, but not 4825.
  return between(id, 3805, 3807) || (between(id, 4820, 4950) && id % 10 == 0);
}

FreeMemorySource free_memory_source = nullptr;
// One bit for each 16-bit command ID, all clear at start, so no command counts as built until it
// is marked.
std::bitset<65536> built_commands;

}  // namespace

// Tests the ID against the groups in order, and the first match wins. With three programs and none
// running, 9000 to 9002 are program commands and 9003 matches nothing. While a program runs, 9001
// matches nothing either, but 2270 still goes to the program group.
CommandRoute route_command(unsigned id, unsigned program_count, bool program_running) {
  using G = CommandGroup;
  // An ID that matches no branch keeps the defaults: group mdi_default and all flags false.
  CommandRoute r;
  // Fills the group and the two flags that each branch decides. The rarer flags stay false unless
  // a branch assigns them after this call.
  auto set = [&r](G group, bool mark, bool prompt_off) {
    r.group = group;
    r.mark = mark;
    r.prompt_off = prompt_off;
  };
  if (between(id, 200, 211)) set(G::scroll_view, false, false);
  else if (in(id, {2200, 2205, 2225, 2280, 2285})) {
    set(G::file, true, true);
    // Of the five IDs in this branch, 2225 alone arms the message.
    r.arm_printer_report = id == 2225;
  } else if (in(id, {2210, 2220, 2290})) {
    set(G::file_save, true, true);
    // Clearing the result first keeps an earlier successful write from being taken for the outcome
    // of this save.
    r.clear_last_write = true;
  } else if (id == 2230) {
    set(G::printer_setup, false, false);
    // Here mark is false and mark_after true, so the previous command stays the current one while
    // the handler runs.
    r.mark_after = true;
  } else if (in(id, {2235, 2240})) set(G::generate, false, false);
  else if (id == 2245) set(G::generate_all, false, false);
  else if (in(id, {2250, 2255})) set(G::export_file, false, false);
  else if (id == 2260) set(G::transfer, true, false);
  else if (id == 2270 || (id >= 9000 && id < 9000 + program_count && !program_running))
    set(G::program, true, true);
  else if (is_edit_command(id)) set(G::edit, true, true);
  else if (in(id, {2330, 2335})) set(G::search, true, true);
  else if (between(id, 2370, 2374)) set(G::inplace_message, false, false);
  else if (id == 2375) set(G::inplace_ok, false, false);
  else if (id == 2376) set(G::inplace_cancel, false, false);
  else if (between(id, 2377, 2379)) set(G::inplace_toggle, false, false);
  else if (id == 2380) set(G::overwrite, false, false);
  else if (id == 2381) set(G::inplace_select_all, false, false);
  else if (id == 2382) set(G::context_help, false, false);
  else if (in(id, {2383, 8150})) set(G::help_on_text, false, false);
  else if (is_enclose_command(id)) set(G::enclose, true, true);
  else if (in(id, {2610, 2620})) set(G::clipboard_copy, false, false);
  else if (is_insert_command(id)) {
    set(G::insert, true, false);
    // The insert commands 8400 to 8408 have a branch of their own further down, which removes the
    // prompt but does not set this flag.
    r.cancel_insertion = true;
  } else if (in(id, {6000, 6100, 6200, 6300, 6350})) set(G::view, false, false);
  else if (in(id, {6320, 6330})) set(G::browse, false, false);
  else if (id == 6400) set(G::new_window, false, false);
  else if (in(id, {6401, 6402, 6404})) set(G::mdi_arrange, false, false);
  else if (id == 6403) set(G::mdi_close, false, false);
  else if (id == 7100) set(G::repeat, false, false);
  else if (id == 7300) set(G::representation, false, false);
  else if (in(id, {7400, 7450})) {
    set(G::fonts, false, false);
    r.arm_printer_report = id == 7450;
  } else if (in(id, {7500, 7505, 7510})) set(G::tool_window, false, true);
  else if (id == 7520) set(G::status_bar, false, true);
  else if (id == 7525) set(G::page_numbers, false, true);
  else if (id == 7530) set(G::transfer_options, false, false);
  else if (id == 7540) set(G::project, false, false);
  else if (id == 7570) set(G::source_attributes, false, false);
  else if (id == 7600) set(G::save_settings, false, false);
  else if (id == 7650) set(G::program_linking, false, false);
  else if (id == 7675) set(G::editors, false, false);
  else if (id == 7701) set(G::toolbar, false, true);
  else if (id == 7702) set(G::toolbox, false, true);
  else if (id == 8160) set(G::about, true, false);
  else if (id == 8170) set(G::system_info, false, false);
  else if (in(id, {8200, 12003, 12007, 12009, 12010, 12011})) set(G::help_topic, false, false);
  else if (id == 12000) set(G::help_index, false, false);
  else if (between(id, 8300, 8308)) {
    set(G::recent_open, true, true);
    r.capture_modifiers = true;
  } else if (between(id, 8400, 8408)) set(G::insert, true, true);
  else if (between(id, 8450, 8458)) set(G::help_file_entry, false, false);
  else if (id == 8600) set(G::escape, false, false);
  else if (id == 8601) set(G::double_click, false, false);
  else if (id == 8620) set(G::check_changed, false, false);
  else if (between(id, 9501, 9598)) set(G::addin_command, false, false);
  else if (between(id, 9901, 9904)) set(G::context_menu, false, false);
  return r;
}

// This list is separate from the routing table, so a command's group says nothing about its memory
// need: 2205 is heavy, while 2200 in the same group is not.
bool is_heavy_command(unsigned id) {
  return in(id, {2205, 2225, 2230, 2235, 2240, 2245, 2260, 2320, 2323, 2325, 2330, 2335, 2340,
                 2350, 2610, 2620, 2630, 2640, 2680, 2690, 5505, 6000, 6300, 6350, 7300, 7400,
                 7450, 7500, 7505, 7510});
}

unsigned required_memory_kb(unsigned id) { return is_heavy_command(id) ? 50 : 10; }

void set_free_memory_source(FreeMemorySource source) { free_memory_source = source; }

// Without an installed source the answer is the largest 32-bit value, so the memory guard lets
// each command pass.
std::uint32_t free_memory_kb() {
  return free_memory_source ? free_memory_source() : 0xFFFFFFFFu;
}

int has_memory_for_command(unsigned id) {
  // Exactly the required amount is enough: command 2225 passes with 50 KB free and fails with 49.
  if (free_memory_kb() >= required_memory_kb(id)) return 1;
  // No message appears here. The flag stays set until report_out_of_memory shows the box and
  // clears it.
  set_out_of_memory();
  return 0;
}

void report_out_of_memory() {
  // Without this test the box would appear after commands that had memory enough.
  if (!out_of_memory()) return;
  // The box needs memory of its own: message_box frees the emergency reserve around it
  // while the flag is set, so the flag is cleared only afterwards.
  message_box(IDS_OUT_OF_MEMORY, BOX_SYSTEM_MODAL | BOX_ICON_EXCLAMATION, 0);
  clear_out_of_memory();
}

bool cut_may_delete(bool copied, bool memory_ran_out, char full_disk) {
  // Any one of the three conditions is enough to keep the selection; a full_disk other than 0
  // means that a disk ran full.
  return copied && !memory_ran_out && full_disk == 0;
}

// The range test must come first, because indexing a bitset beyond its size is undefined. IDs from
// 65536 on count as not built.
bool is_command_built(unsigned id) { return id < built_commands.size() && built_commands[id]; }

void set_commands_built(unsigned first, unsigned last, bool built) {
  // Both ends are included, and a first above last changes nothing. The size test also ends the
  // loop when last is the largest unsigned value, where id <= last alone would stay true forever.
  for (unsigned id = first; id <= last && id < built_commands.size(); ++id)
    built_commands[id] = built;
}

void clear_built_commands() { built_commands.reset(); }

}  // namespace zent
