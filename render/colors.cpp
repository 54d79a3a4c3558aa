// Colour slots, their defaults and settings, the objects painting gets for them, and the Representation dialog's choices.
#include "render/colors.h"

#include <cstdio>
#include <cstring>

#include "core/platform/texts.h"
#include "render/output_device.h"

namespace zent {

// These globals hold the display settings in force. read_display_settings fills them,
// representation_apply changes them and write_display_settings stores them.
ColorScheme color_scheme = {};
bool if_vertical = false;
bool line_numbers_shown = false;
bool segment_numbers_shown = false;
bool file_in_separate_window = false;
bool segment_in_separate_window = false;

namespace {

// What painting needs for a slot: nothing when only the colour itself is used, otherwise a brush
// or a pen. The style of a DISPLAY_PEN is settled only in slot_object_style, from the number of
// colours of the display.
enum ObjectKind : uint8_t { NO_OBJECT, SOLID_BRUSH, SOLID_PEN, DOTTED_PEN, DISPLAY_PEN };

struct SlotDefault {
  Color color;
  ObjectKind object;
};

// Indexed by slot number, so the order of the rows must follow the COLOR_ constants. Rows missing
// at the end would be zero: black, without an object.
const SlotDefault kSlots[COLOR_SLOT_COUNT] = {
    {rgb(255, 255, 255), SOLID_BRUSH},  //  0 background
    {rgb(0, 0, 0), SOLID_PEN},          //  1 construct lines
    {rgb(0, 0, 192), DOTTED_PEN},       //  2 condition frames
    {rgb(192, 192, 192), SOLID_BRUSH},  //  3 segments
    {rgb(0, 0, 0), SOLID_PEN},          //  4 line numbers
    {rgb(0, 0, 0), NO_OBJECT},          //  5
    {rgb(0, 0, 0), SOLID_PEN},          //  6 segment numbers
    {rgb(0, 0, 255), SOLID_PEN},        //  7 keywords
    {rgb(128, 0, 128), NO_OBJECT},      //  8 header text
    {rgb(0, 0, 0), SOLID_PEN},          //  9 text
    {rgb(0, 128, 0), NO_OBJECT},        // 10
    {rgb(0, 0, 0), NO_OBJECT},          // 11
    {rgb(0, 0, 0), NO_OBJECT},          // 12
    {rgb(0, 0, 0), NO_OBJECT},          // 13
    {rgb(0, 0, 0), NO_OBJECT},          // 14
    {rgb(0, 0, 0), NO_OBJECT},          // 15
    {rgb(0, 128, 0), SOLID_PEN},        // 16 symbolic names
    {rgb(192, 192, 192), SOLID_BRUSH},  // 17 edit frame
    {rgb(255, 0, 0), DISPLAY_PEN},      // 18 current view
    {rgb(0, 255, 0), DISPLAY_PEN},      // 19 page delimiters
    {rgb(255, 0, 0), SOLID_BRUSH},      // 20 critical constructs
    {rgb(255, 0, 0), SOLID_PEN},        // 21 special lines
};

bool valid_slot(int slot) { return slot >= 0 && slot < COLOR_SLOT_COUNT; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A signed decimal number at the start of `p` (after blanks), as a COLORREF; false when
// there is no digit. Numbers beyond 32 bits keep their low 32 bits.
bool parse_color_number(const char*& p, Color* out) {
  while (is_blank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // On failure p has already moved past the blanks and the sign; a caller that needs the old
  // position must keep it, as parse_custom_colors does.
  if (*p < '0' || *p > '9') return false;
  uint32_t value = 0;
  while (*p >= '0' && *p <= '9') {
    // Unsigned arithmetic wraps, which gives the low 32 bits. "16711680" is 0xFF0000, pure blue in
    // a COLORREF, and "-1" becomes 0xFFFFFFFF.
    value = value * 10u + static_cast<uint32_t>(*p - '0');
    ++p;
  }
  *out = negative ? 0u - value : value;
  return true;
}

bool has_text(unsigned id) {
  // Room for one character and the terminator is enough, since only the presence of a text
  // matters.
  char buf[2];
  return load_text(id, buf, sizeof buf) > 0;
}

// Writes a flag as the word "yes" or "no".
bool write_flag(unsigned key_id, bool on, const char* file) {
  return write_profile_value_id(IDS_SECTION_SETTINGS, key_id, on ? IDS_WORD_YES : IDS_WORD_NO, file) != 0;
}

}  // namespace

void set_default_colors(Color colors[COLOR_SLOT_COUNT]) {
  if (!colors) return;
  for (int i = 0; i < COLOR_SLOT_COUNT; ++i) colors[i] = kSlots[i].color;
}

SlotObjectStyle slot_object_style(int slot, int display_colors) {
  // Where no pen is made, the pen style in the result has no meaning; a solid one is filled in.
  if (!valid_slot(slot)) return SlotObjectStyle{SlotObjectStyle::NONE, PEN_STYLE_SOLID};
  switch (kSlots[slot].object) {
    case SOLID_BRUSH:
      return SlotObjectStyle{SlotObjectStyle::BRUSH, PEN_STYLE_SOLID};
    case SOLID_PEN:
      return SlotObjectStyle{SlotObjectStyle::PEN, PEN_STYLE_SOLID};
    case DOTTED_PEN:
      return SlotObjectStyle{SlotObjectStyle::PEN, PEN_STYLE_DOT};
    case DISPLAY_PEN: {
      // A display with a colour table of fewer than 3 entries shows a red or green line
      // like any other, so it is dotted; -1 means a display without a table, with more
      // colours than a table could hold.
      bool few_colors = display_colors >= 0 && display_colors < 3;
      return SlotObjectStyle{SlotObjectStyle::PEN, few_colors ? PEN_STYLE_DOT : PEN_STYLE_SOLID};
    }
    case NO_OBJECT:
      break;
  }
  return SlotObjectStyle{SlotObjectStyle::NONE, PEN_STYLE_SOLID};
}

DrawObject color_object(int slot) {
  // The result names the slot and carries no handle, so resolve_draw_object picks up whatever pen
  // or brush color_scheme holds when the drawing is done.
  if (!valid_slot(slot) || kSlots[slot].object == NO_OBJECT) return DrawObject::none();
  return DrawObject::color_slot(slot);
}

bool printing_in_mono() { return output_mode == OUTPUT_PRINTING && color_scheme.print_mono != 0; }

DrawObject output_color_object(int slot) {
  // The substitution applies only while a monochrome print is running; the screen keeps its
  // colours even when print_mono is set.
  if (!printing_in_mono()) return color_object(slot);
  switch (slot) {
    case COLOR_BACKGROUND:
      return DrawObject::stock(DrawObject::STOCK_WHITE_BRUSH);
    case COLOR_LINES:
    case COLOR_LINE_NUMBERS:
    case COLOR_SEGMENT_NUMBERS:
    case COLOR_KEYWORDS:
    case COLOR_TEXT:
    case COLOR_META_STRINGS:
      return DrawObject::stock(DrawObject::STOCK_BLACK_PEN);
    case COLOR_CONDITION_LINES:
      return DrawObject::stock(DrawObject::MONO_PEN);
    case COLOR_SEGMENTS:
      return DrawObject::stock(DrawObject::STOCK_LTGRAY_BRUSH);
    default:
      // Slots not listed above have no counterpart in black and white. Selecting the result
      // changes nothing and filling with it draws nothing, so the pen selected before stays in
      // use.
      return DrawObject::none();
  }
}

// Without a construct the result is slot 0, the background.
int text_color_slot(const Construct* construct) { return construct ? COLOR_TEXT : 0; }

// --- Settings -------------------------------------------------------------------------

void read_color_list(Color colors[COLOR_SLOT_COUNT], const char* settings_file) {
  if (!colors) return;
  for (int slot = 0; slot < COLOR_SLOT_COUNT; ++slot) {
    char buf[80];
    // A missing or empty key keeps the colour the caller passed in, as does an unreadable one
    // below. The array must therefore hold the defaults before this call.
    if (read_profile_string(IDS_SECTION_SETTINGS, color_key_id(slot), "", buf, sizeof buf, settings_file) <= 0)
      continue;
    const char* p = buf;
    Color value;
    // Only the start of the value is read: "255abc" counts as 255.
    if (parse_color_number(p, &value)) colors[slot] = value;
  }
}

bool write_color_list(const Color colors[COLOR_SLOT_COUNT], const char* settings_file) {
  if (!colors) return false;
  bool ok = true;
  for (int slot = 0; slot < COLOR_SLOT_COUNT; ++slot) {
    // Slots without a key name have no place in the settings file. They are skipped and do not
    // count as failures.
    if (!has_text(color_key_id(slot))) continue;
    char buf[16];
    // Written as a signed number, which parse_color_number reads back to the same 32 bits:
    // 0xFFFFFFFF goes out as "-1", white as "16777215". The longest text, "-2147483648", takes 12
    // bytes with its terminator.
    std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(static_cast<int32_t>(colors[slot])));
    // A failed write does not stop the loop; the other colours are still stored.
    if (!write_profile_string(IDS_SECTION_SETTINGS, color_key_id(slot), buf, settings_file)) ok = false;
  }
  return ok;
}

void parse_custom_colors(const char* text, Color custom[CUSTOM_COLOR_COUNT]) {
  if (!custom) return;
  // White comes first, so a null text, a short list or a skipped field needs no further handling.
  for (int i = 0; i < CUSTOM_COLOR_COUNT; ++i) custom[i] = COLOR_WHITE_RGB;
  if (!text) return;
  // Position by position: a black colour (0) is a colour like any other and keeps its
  // place; only an empty or unreadable field leaves its position white.
  const char* p = text;
  // For "255,,0 65280" the positions become 255, white, 0 and 65280. Fields beyond
  // CUSTOM_COLOR_COUNT are ignored.
  int index = 0;
  while (*p && index < CUSTOM_COLOR_COUNT) {
    Color value;
    const char* start = p;
    if (parse_color_number(p, &value)) {
      custom[index] = value;
    } else {
      // The failed parse may have moved p past blanks or a sign; the field is skipped from its
      // start instead.
      p = start;
    }
    // Skip the rest of this field; a comma or a blank between numbers ends it.
    while (*p && *p != ',' && !is_blank(*p)) ++p;
    while (is_blank(*p)) ++p;
    // Takes one comma only, so that a second one directly after it makes an empty field. Every
    // round consumes at least one character, which ends the loop.
    if (*p == ',') ++p;
    ++index;
  }
}

void read_display_settings(const char* settings_file) {
  char word[80];
  read_profile_string(IDS_SECTION_SETTINGS, IDS_KEY_IF, "", word, sizeof word, settings_file);
  // Any other word, and a missing key as well, means horizontal.
  if_vertical = std::strcmp(word, text(IDS_WORD_VERTICAL).c_str()) == 0;
  line_numbers_shown = read_profile_bool(IDS_KEY_LINE_NUMBERS, IDS_SECTION_SETTINGS, settings_file, 0) != 0;
  segment_numbers_shown = read_profile_bool(IDS_KEY_LEVEL_NUMBERS, IDS_SECTION_SETTINGS, settings_file, 0) != 0;
  file_in_separate_window = read_profile_bool(IDS_KEY_FILE_IN_SEP_WND, IDS_SECTION_SETTINGS, settings_file, 0) != 0;
  segment_in_separate_window = read_profile_bool(IDS_KEY_SEG_IN_SEP_WND, IDS_SECTION_SETTINGS, settings_file, 0) != 0;
  color_scheme.print_mono =
      static_cast<int16_t>(read_profile_bool(IDS_KEY_PRINT_MONO, IDS_SECTION_SETTINGS, settings_file, 0) != 0);

  // Defaults must come first: read_color_list overwrites only the slots for which the file has a
  // number.
  set_default_colors(color_scheme.colors);
  read_color_list(color_scheme.colors, settings_file);

  // Static, which keeps 4 KB off the stack but makes all calls share one buffer.
  static char list[4096];
  read_profile_string(IDS_SECTION_SETTINGS, IDS_KEY_CUSTOM_COLORS, "", list, sizeof list, settings_file);
  parse_custom_colors(list, color_scheme.custom_colors);
}

bool write_display_settings(const char* settings_file) {
  bool ok = true;
  // With &= the call on the right runs whatever ok holds, so each key is written even after an
  // earlier one failed; && would stop at the first failure.
  ok &= write_flag(IDS_KEY_LINE_NUMBERS, line_numbers_shown, settings_file);
  ok &= write_flag(IDS_KEY_LEVEL_NUMBERS, segment_numbers_shown, settings_file);
  ok &= write_flag(IDS_KEY_FILE_IN_SEP_WND, file_in_separate_window, settings_file);
  ok &= write_flag(IDS_KEY_SEG_IN_SEP_WND, segment_in_separate_window, settings_file);
  ok &= write_flag(IDS_KEY_PRINT_MONO, color_scheme.print_mono != 0, settings_file);
  ok &= write_profile_value_id(IDS_SECTION_SETTINGS, IDS_KEY_IF,
                               if_vertical ? IDS_WORD_VERTICAL : IDS_WORD_HORIZONTAL, settings_file) != 0;
  ok &= write_color_list(color_scheme.colors, settings_file);

  // Only white at the end is cut off, because parse_custom_colors fills missing positions with
  // white. With colours at positions 0 and 2, count is 3 and the white between them is written
  // too, to keep the places.
  int count = CUSTOM_COLOR_COUNT;
  while (count > 0 && color_scheme.custom_colors[count - 1] == COLOR_WHITE_RGB) --count;
  if (count == 0) {
    // All white is what a missing key reads as; an older list must not come back.
    ok &= write_profile_string(IDS_SECTION_SETTINGS, IDS_KEY_CUSTOM_COLORS, nullptr, settings_file) != 0;
  } else {
    uint32_t values[CUSTOM_COLOR_COUNT];
    for (int i = 0; i < count; ++i) values[i] = color_scheme.custom_colors[i];
    ok &= write_profile_long_list(IDS_SECTION_SETTINGS, IDS_KEY_CUSTOM_COLORS, values, count, settings_file) != 0;
  }
  return ok;
}

// --- Representation dialog ---------------------------------------------------------------

RepresentationChoice representation_begin() {
  // The dialog works on this copy; the settings in force stay as they are until
  // representation_apply gets it back.
  RepresentationChoice c{};
  c.line_numbers = line_numbers_shown;
  c.segment_numbers = segment_numbers_shown;
  c.if_vertical = if_vertical;
  c.file_in_separate_window = file_in_separate_window;
  c.segment_in_separate_window = segment_in_separate_window;
  std::memcpy(c.colors, color_scheme.colors, sizeof c.colors);
  return c;
}

void representation_defaults(RepresentationChoice* choice) {
  if (!choice) return;
  // Touches only the dialog's choice, so defaults take effect no sooner than any other choice.
  set_default_colors(choice->colors);
  choice->line_numbers = false;
  choice->segment_numbers = false;
  choice->file_in_separate_window = false;
  choice->segment_in_separate_window = false;
  choice->if_vertical = false;
}

RepresentationOutcome representation_apply(const RepresentationChoice& choice) {
  RepresentationOutcome o{};
  // Compared before the globals are overwritten further down. These two flags alone ask for
  // neither a repaint nor a new layout.
  if (choice.file_in_separate_window != file_in_separate_window ||
      choice.segment_in_separate_window != segment_in_separate_window) {
    o.settings_changed = true;
    o.changed = true;
  }
  // Must also be worked out before the assignments below, after which old and new values would be
  // equal.
  bool shape_changed = choice.line_numbers != line_numbers_shown ||
                       choice.segment_numbers != segment_numbers_shown || choice.if_vertical != if_vertical;
  line_numbers_shown = choice.line_numbers;
  segment_numbers_shown = choice.segment_numbers;
  if_vertical = choice.if_vertical;
  file_in_separate_window = choice.file_in_separate_window;
  segment_in_separate_window = choice.segment_in_separate_window;

  for (int slot = 0; slot < COLOR_SLOT_COUNT; ++slot) {
    if (choice.colors[slot] == color_scheme.colors[slot]) continue;
    color_scheme.colors[slot] = choice.colors[slot];
    // One bit for each slot, so slot 18 sets 0x40000; slot numbers must stay below 32. Pens and
    // brushes are not remade here: the mask tells the caller which slots have a new colour.
    o.changed_slots |= 1u << slot;
    o.settings_changed = true;
  }
  if (o.changed_slots) {
    o.refresh_frame = true;
    o.changed = true;
  }
  // Numbers and the direction of ifs change the shape of the diagram, so its layout becomes stale;
  // a new colour needs only the repaint.
  if (shape_changed) {
    o.refresh_frame = true;
    o.layout_stale = true;
    o.changed = true;
  }
  return o;
}

std::vector<ColorListEntry> representation_color_entries(bool addin_attached,
                                                         const char* addin_special_lines_label) {
  std::vector<ColorListEntry> entries;
  for (int slot = 0; slot < COLOR_SLOT_COUNT; ++slot) {
    std::string name = text(color_name_id(slot));
    // A slot without a name is not offered for choice.
    if (name.empty()) continue;
    if (slot == COLOR_SPECIAL_LINES) {
      // Special lines are marked only by an add-in, so only then is their colour offered,
      // named as the add-in names them.
      if (!addin_attached) continue;
      if (addin_special_lines_label && *addin_special_lines_label) name = addin_special_lines_label;
    }
    // The slot is stored with the name because skipped slots make the position in the list differ
    // from the slot number.
    entries.push_back(ColorListEntry{name, slot});
  }
  return entries;
}

Rect color_sample_rect(const Rect& client, bool pressed) {
  // Pressing moves the sample one pixel right and down without changing its size: a 40 by 20
  // client gives (8, 8, 32, 12), and (9, 9, 33, 13) when pressed. A client less than 16 pixels
  // wide or high gives a reversed rectangle.
  int lead = pressed ? 9 : 8;
  int trail = pressed ? 7 : 8;
  return Rect{client.left + lead, client.top + lead, client.right - trail, client.bottom - trail};
}

}  // namespace zent
