// The tables of the editing commands: the enclose table, the insertion cursors' names, the
// division of an edited text, and the double-click command of a selection.
#include <cstring>
#include <initializer_list>

#include "core/formats/segment_bodies.h"
#include "core/platform/helpers.h"
#include "core/settings/settings.h"
#include "editor/edit_commands.h"
#include "editor/menu_state.h"
#include "editor/text_edit.h"
#include "render/colors.h"
#include "render/keywords.h"

namespace zent {

namespace {

// The enclose commands of every edition: this edition's menu issues 2461, 2462, 2481-2483,
// 2487, 2488, 2494, 2496 and 2504; the others find their insert command creating nothing.
constexpr EncloseEntry kEncloseTable[] = {
    {2411, 4900, 11}, {2412, 4900, 2},  {2413, 4900, 3},  {2421, 4800, 12}, {2422, 4800, 14},
    {2423, 4800, 15}, {2430, 4810, 4},  {2440, 4815, 4},  {2451, 4820, 4},  {2452, 4840, 4},
    {2456, 4850, 4},  {2461, 3100, 2},  {2462, 3100, 3},  {2471, 4910, 5},  {2472, 4910, 4},
    {2473, 4920, 4},  {2474, 4920, 5},  {2481, 3200, 4},  {2482, 3720, 4},  {2483, 3710, 4},
    {2484, 3500, 4},  {2485, 3300, 5},  {2486, 3300, 6},  {2487, 4400, 5},  {2488, 4400, 6},
    {2489, 3775, 9},  {2490, 4320, 8},  {2491, 4330, 8},  {2493, 4350, 8},  {2494, 3650, 4},
    {2495, 5000, 4},  {2496, 3740, 4},  {2497, 3733, 4},  {2498, 3150, 2},  {2499, 3150, 3},
    {2500, 4930, 5},  {2501, 4940, 4},  {2502, 4950, 4},  {2503, 3700, 4},  {2504, 4710, 4},
    {2505, 3745, 4},  {2519, 3875, 4},  {2520, 3800, 4},  {2521, 3805, 4},  {2522, 3810, 5},
    {2523, 3810, 6},  {2524, 3840, 4},  {2525, 3850, 4},  {2526, 3860, 4},  {2527, 3870, 4},
    {2529, 3900, 5},  {2530, 3900, 6},  {2531, 3890, 5},  {2532, 3890, 6},
};

// The enclose command whose role depends on the range: 22 when it holds an internal procedure.
constexpr std::uint16_t kEncloseProgram = 2527;
constexpr std::uint16_t kInternalProceduresRole = 22;

struct CursorGroup {
  const char* name;
  std::initializer_list<std::uint16_t> commands;
};

// Commands with a cursor of their own; every other command shows "rect". The if commands
// and 4900 depend on the If setting and are handled in front of the table.
const CursorGroup kCursorGroups[] = {
    {"copy", {2340}},
    {"move", {2360}},
    {"clip", {2630, 2640}},
    {"altif", {5000}},
    {"while", {3200, 3710, 4210, 4220, 4230, 4840, 4940, 4950}},
    {"repeat", {3720, 4850}},
    {"case", {3300, 3750, 4400, 4910, 4920, 4930}},
    {"case_br", {3400, 3760, 3820, 3830, 3895, 3905, 4500, 4600}},
    {"cycle", {3500}},
    {"cycle_ex", {3600}},
    {"block", {3650, 3700, 3740, 3745, 3800, 3810, 3840, 3850, 3860, 3890, 3900, 4710, 4810,
               4815, 4820}},
    {"call", {3730, 3806, 3807, 4830}},
    {"leave", {3770, 3775, 3780, 3790, 4240, 4700, 4860, 4870, 4880}},
    {"cobprog", {3870, 3875, 4800}},
    {"jmprest", {3880}},
    {"frage", {4310}},
    {"and", {4320}},
    {"or", {4330}},
    {"xor", {4340}},
    {"not", {4350}},
    {"entry", {4890}},
    {"bst", {5500, 5505, 8400, 8401, 8402, 8403, 8404, 8405, 8406, 8407, 8408}},
};

}  // namespace

const EncloseEntry* find_enclose_entry(std::uint16_t command) {
  for (const EncloseEntry& e : kEncloseTable)
    if (e.enclose == command) return &e;
  return nullptr;
}

bool enclose_command_target(std::uint16_t command, const Construct* first, const Construct* last,
                            std::uint16_t* insert, std::uint16_t* role) {
  const EncloseEntry* entry = find_enclose_entry(command);
  if (!entry) return false;
  std::uint16_t r = entry->role;
  if (command == kEncloseProgram && first &&
      find_kind_in_skeleton(const_cast<Construct*>(first), const_cast<Construct*>(last),
                            KIND_INTERNAL_PROCEDURE))
    r = kInternalProceduresRole;
  if (insert) *insert = entry->insert;
  if (role) *role = r;
  return true;
}

const char* insertion_cursor_base_name(std::uint16_t command, bool vertical) {
  if (command == 3100 || command == 3150) return vertical ? "altif" : "if";
  if (command == 4900) return vertical ? "aexcept" : "except";
  for (const CursorGroup& g : kCursorGroups)
    for (std::uint16_t id : g.commands)
      if (id == command) return g.name;
  return "rect";
}

const char* get_insertion_cursor_name(std::uint16_t command) {
  return insertion_cursor_base_name(command, if_vertical);
}

char* insertion_cursor_resource(char* buffer, std::size_t size, std::uint16_t command, int variant) {
  if (!buffer || size == 0) return buffer;
  const char* suffix = variant == 1 ? "a_cur" : variant == 2 ? "b_cur" : "_cur";
  buffer[0] = '\0';
  std::strncat(buffer, get_insertion_cursor_name(command), size - 1);
  std::strncat(buffer, suffix, size - 1 - std::strlen(buffer));
  return buffer;
}

// --- Edited texts ------------------------------------------------------------------------------

bool split_edited_text(const char* text, int split_offset, TextParts* out) {
  out->part[0] = out->part[1] = nullptr;
  if (!text) text = "";
  const std::size_t length = std::strlen(text);
  if (split_offset < 0) {
    out->count = 1;
    out->part[0] = pool_strndup(text, length);
    return out->part[0] != nullptr;
  }
  out->count = 2;
  std::size_t offset = static_cast<std::size_t>(split_offset) < length ? split_offset : length;
  // A line end at the split stays with the first part: the second begins on the next line.
  if (offset < length && text[offset] == '\r' && text[offset + 1] == '\n') offset += 2;
  if (offset > 0) {
    out->part[0] = pool_strndup(text, offset);
    if (!out->part[0]) return false;
  }
  if (offset < length) {
    std::size_t line_start = offset;
    while (line_start > 0 && text[line_start - 1] != '\n') --line_start;
    out->part[1] = pool_strndup(text + line_start, length - line_start);
    if (!out->part[1]) {
      free_text_parts(out);
      return false;
    }
    // The characters in front of the split on its line become blanks: the second part
    // keeps its column.
    std::memset(out->part[1], ' ', offset - line_start);
  }
  return true;
}

void free_text_parts(TextParts* parts) {
  for (char*& p : parts->part) {
    free_block(p);
    p = nullptr;
  }
}

// --- Double click ----------------------------------------------------------------------------

std::uint16_t get_double_click_command(const Construct* first, const Construct* last, unsigned keys) {
  if (!first) return 0;
  if (!last) last = first;
  if (first == last && first->kind == KIND_SEGMENT) return EDIT_CMD_VIEW_DOWN;
  if (first == last && first->kind == KIND_CALL) return EDIT_CMD_VIEW_CALLED_FUNCTION;
  if (first != last && (keys & (HELD_KEY_SHIFT | HELD_KEY_CTRL | HELD_KEY_ALT)) == 0 &&
      can_join_selection(first, last))
    return EDIT_CMD_JOIN;
  if (first == last && is_text_construct(first))
    return edit_command_from_keys(keys, editor_settings ? editor_settings->default_editor : 0);
  return 0;
}

}  // namespace zent
