/*
 * Turns an add-in's section of the settings file into command records and finds the record that a
 * function key or double click chooses. read_addin_section fetches one value at a time,
 * split_fields cuts it up, and a parser must accept it before a record joins the single shared
 * table. Reading adds to that table without emptying it, so a fresh read needs reset_addin_table
 * first. The key and click lookups scan in reading order, so the first match wins, and they answer
 * 0 while no add-in is attached.
 */
#include "app/addin.h"

#include <cstring>
#include <new>

#include "app/app_state.h"
#include "core/model/pool.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"

namespace zent {

void* AddInCommand::operator new(std::size_t size) {
  // Both forms of new draw on the pool through the nothrow overload; this one must throw, since a
  // plain new may not yield null.
  void* block = operator new(size, std::nothrow);
  if (!block) throw std::bad_alloc();
  return block;
}

void* AddInCommand::operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // A record takes less than 1 KB, so the narrowing to 32 bits loses nothing. Because this form is
  // noexcept, a null result skips the constructor.
  return alloc_block(static_cast<std::uint32_t>(size));
}

void AddInCommand::operator delete(void* block) noexcept { free_block(block); }

namespace {

constexpr unsigned kFirstFunctionKey = 112;  // VK_F1
constexpr unsigned kLastFunctionKey = 135;   // VK_F24
constexpr std::size_t kKeyNameSize = 256;
// The longest int, -2147483648, has 11 characters.
constexpr std::size_t kNumberDigits = 12;    // what a key name may need for its number

// The quotes are stripped from the text but remembered, so that "" differs from a field left out
// and "12" from the number 12.
struct Field {
  bool quoted = false;
  std::string text;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Splits a value into its comma-separated fields. A quoted field runs from its opening to
// its closing double quote (commas inside belong to it) and may be surrounded by blanks
// only; a quote anywhere else makes the value malformed. Blanks around a plain field go.
bool split_fields(const std::string& value, std::vector<Field>* fields) {
  std::size_t i = 0;
  const std::size_t n = value.size();
  // Each round takes one field and stops at its comma or at the end: "a,b", 7 ,# gives a,b
  // (quoted), then 7, then #.
  for (;;) {
    Field field;
    while (i < n && is_blank(value[i])) ++i;
    if (i < n && value[i] == '"') {
      // There is no escape for a quote inside a text: "a""b" closes after a and is refused below,
      // as the next character is no comma.
      const std::size_t close = value.find('"', i + 1);
      if (close == std::string::npos) return false;
      field.quoted = true;
      field.text = value.substr(i + 1, close - i - 1);
      i = close + 1;
      while (i < n && is_blank(value[i])) ++i;
      if (i < n && value[i] != ',') return false;
    } else {
      const std::size_t comma = value.find(',', i);
      const std::size_t end = comma == std::string::npos ? n : comma;
      std::size_t last = end;
      while (last > i && is_blank(value[last - 1])) --last;
      field.text = value.substr(i, last - i);
      if (field.text.find('"') != std::string::npos) return false;
      i = end;
    }
    fields->push_back(std::move(field));
    // The end is tested before the comma is stepped over, so a value ending in a comma still gets
    // a last, empty field, and an empty value has one empty field.
    if (i >= n) return true;
    ++i;  // the comma
  }
}

// The fields of a value that has exactly `count` fields, the last of them the plain #.
bool closed_fields(const std::string& value, std::size_t count, std::vector<Field>* fields) {
  // The count includes the closing #, so a value cut off before it fails here.
  if (!split_fields(value, fields) || fields->size() != count) return false;
  const Field& last = fields->back();
  return !last.quoted && last.text == "#";
}

// A plain decimal number (digits only) up to `max`.
bool parse_decimal(const Field& field, std::uint32_t max, std::uint32_t* out) {
  if (field.quoted || field.text.empty()) return false;
  // Before each step the value is at most `max`, which fits 32 bits, so ten times it plus a digit
  // cannot overflow 64 bits. Testing inside the loop keeps that true for digit strings of any
  // length.
  std::uint64_t value = 0;
  for (char c : field.text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > max) return false;
  }
  *out = static_cast<std::uint32_t>(value);
  return true;
}

bool parse_command_id(const Field& field, std::uint16_t* id) {
  std::uint32_t value = 0;
  // The placeholder id 9599 lies just above the range and is refused like any other stray number.
  if (!parse_decimal(field, LAST_ADDIN_COMMAND, &value) || value < FIRST_ADDIN_COMMAND) return false;
  *id = static_cast<std::uint16_t>(value);
  return true;
}

bool empty_plain(const Field& field) { return !field.quoted && field.text.empty(); }

// Copies a text that fits `size` bytes with its terminator.
bool copy_fitting(const std::string& text, char* out, std::size_t size) {
  // Too long a text is refused, not cut: with a size of 128, 127 characters pass and 128 fail.
  if (text.size() >= size) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

// "Ctrl+Shift+F9": modifier words (any case, at least one) and F1-F24, joined by +.
bool parse_hot_key(const std::string& text, const AddInWords& words, AddInCommand* record) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t plus = text.find('+', start);
    std::string part = text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    while (!part.empty() && is_blank(part.front())) part.erase(part.begin());
    while (!part.empty() && is_blank(part.back())) part.pop_back();
    parts.push_back(part);
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  // One part means no plus sign and so no modifier: a bare F9 is refused.
  if (parts.size() < 2) return false;
  const std::string& key = parts.back();
  if (key.size() < 2 || key.size() > 3 || (key[0] != 'F' && key[0] != 'f')) return false;
  std::uint32_t number = 0;
  Field digits;
  digits.text = key.substr(1);
  // F0 and F25 fail here, while F09 passes as F9.
  if (!parse_decimal(digits, 24, &number) || number < 1) return false;
  std::uint16_t ctrl = 0, shift = 0, alt = 0;
  // The last part is the key, so the loop stops before it. Order is free, and a repeated word just
  // sets its flag again.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const char* word = parts[i].c_str();
    if (same_text_nocase(word, words.ctrl.c_str())) {
      ctrl = 1;
    } else if (same_text_nocase(word, words.shift.c_str())) {
      shift = 1;
    } else if (same_text_nocase(word, words.alt.c_str())) {
      alt = 1;
    } else {
      return false;
    }
  }
  // The record is written only now, so a text refused above leaves it unchanged.
  record->key_ctrl = ctrl;
  record->key_shift = shift;
  record->key_alt = alt;
  // F9 gives 112 + 9 - 1 = 120.
  record->virtual_key = static_cast<std::uint8_t>(kFirstFunctionKey + number - 1);
  return true;
}

// The menu text with each backslash-t turned into a tab.
std::string with_tabs(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 't') {
      out += '\t';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The records live in the pool: its state is made while the table is, so that it is torn
// down after the table has given its records back.
struct TableHolder {
  // Statics are destroyed in the reverse order of their finished construction. The holder is
  // finished only after this body, so a static first made by the call outlives the table.
  TableHolder() { static_cast<void>(out_of_memory()); }
  AddInTable table;
};

AddInTable& table_instance() {
  static TableHolder holder;
  return holder.table;
}

// A new record in the table; null when memory ran out (the table is as it was).
AddInCommand* add_record(std::uint16_t id) {
  AddInTable& table = table_instance();
  std::unique_ptr<AddInCommand> record(new (std::nothrow) AddInCommand());
  if (!record) return nullptr;
  record->id = id;
  // Growing the vector can throw even when the pool had room; the unique_ptr then frees the
  // record.
  try {
    table.commands.push_back(std::move(record));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // The pointer stays good as the vector grows, since only the owning pointers move, not the
  // records.
  return table.commands.back().get();
}

// Memory ran out while building the records: message 20044, and the pool's sticky flag is
// given back its state from before the section was read (nothing else reports this one).
void report_no_memory(bool flag_was_set) {
  message_box(IDS_MSG_PRINTER_OUT_OF_MEMORY, 0, 0);
  // A flag that was already set stands for an earlier shortage and must stay.
  if (!flag_was_set) clear_out_of_memory();
}

}  // namespace

bool parse_addin_menu(const std::string& value, std::string* title, std::string* help_text) {
  std::vector<Field> fields;
  // Both texts must be quoted but may be empty: "","",# is accepted.
  if (!closed_fields(value, 3, &fields) || !fields[0].quoted || !fields[1].quoted) return false;
  *title = fields[0].text;
  // The help text is the popup's status prompt, a field of 127 characters: a longer one is
  // cut there rather than refused, as the title has no such limit either.
  *help_text = fields[1].text.substr(0, ADDIN_TEXT_SIZE - 1);
  return true;
}

bool parse_addin_command(const std::string& value, const AddInWords& words, AddInCommand* out) {
  std::vector<Field> fields;
  // With Ctrl as the control word, "Count",9501,"Ctrl+F9",12,"Counts",,,# has the eight fields and
  // yields key 120, image 12, no help file and context 0.
  if (!closed_fields(value, 8, &fields)) return false;
  const Field& menu = fields[0];
  const Field& id = fields[1];
  const Field& key = fields[2];
  const Field& button = fields[3];
  const Field& prompt = fields[4];
  const Field& help_file = fields[5];
  const Field& help_context = fields[6];

  // Fields are gathered in a local record, so a failure at a late field leaves `out` alone.
  AddInCommand record;
  // The length is tested after the tabs are made: 128 characters holding one backslash-t shrink to
  // 127 and fit.
  if (!menu.quoted || !copy_fitting(with_tabs(menu.text), record.menu_text, ADDIN_TEXT_SIZE)) return false;
  if (!parse_command_id(id, &record.id)) return false;
  // A hot key may be left out, but a quoted empty one is an error, as it names no key.
  if (!empty_plain(key) && !(key.quoted && parse_hot_key(key.text, words, &record))) return false;
  // The quotes decide the kind: "12" is a button text, 12 an image id. When the field is left out,
  // neither flag is set.
  if (button.quoted) {
    if (button.text.empty() || !copy_fitting(button.text, record.button_text, ADDIN_TEXT_SIZE)) return false;
    record.has_button_text = 1;
  } else if (!button.text.empty()) {
    std::uint32_t image = 0;
    if (!parse_decimal(button, 0xFFFF, &image)) return false;
    record.has_image = 1;
    record.image_id = static_cast<std::uint16_t>(image);
  }
  if (!prompt.quoted || !copy_fitting(prompt.text, record.prompt, ADDIN_TEXT_SIZE)) return false;
  if (!empty_plain(help_file) &&
      !(help_file.quoted && copy_fitting(help_file.text, record.help_file, ADDIN_HELP_FILE_SIZE))) {
    return false;
  }
  // Left out, the context stays 0, the same as a written 0.
  if (!empty_plain(help_context) && !parse_decimal(help_context, 0xFFFFFFFFu, &record.help_context)) {
    return false;
  }
  *out = record;
  return true;
}

bool parse_mouse_command(const std::string& value, const AddInWords& words, std::uint16_t* id,
                         std::uint16_t* ctrl, std::uint16_t* shift, std::uint16_t* alt) {
  std::vector<Field> fields;
  std::uint16_t command = 0;
  if (!closed_fields(value, 3, &fields) || !parse_command_id(fields[0], &command)) return false;
  const char* modifiers = fields[1].text.c_str();
  // The words are sought anywhere in the field, so the separator, the order and quotes around them
  // do not matter. An empty word is never held, or it could match every field.
  auto holds = [modifiers](const std::string& word) {
    return !word.empty() && find_text_nocase(modifiers, word.c_str()) != nullptr;
  };
  const bool c = holds(words.ctrl), s = holds(words.shift), a = holds(words.alt);
  // Ctrl alone is refused, Ctrl+Shift is accepted; entries of the section therefore never bind a
  // double click to a single modifier.
  if (int(c) + int(s) + int(a) < 2) return false;
  *id = command;
  *ctrl = c;
  *shift = s;
  *alt = a;
  return true;
}

std::size_t read_numbered_profile_string(const char* section, const char* prefix, int number,
                                         const char* fallback, const char* settings_file,
                                         char* buffer, std::size_t size) {
  // The buffer is emptied before the other checks, so a caller that ignores the returned 0 still
  // finds a valid empty string.
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  if (!section || !prefix) return 0;
  // The key name is made in 256 bytes: the prefix, up to 12 characters of number and the
  // terminator must fit.
  if (std::strlen(prefix) + kNumberDigits + 1 > kKeyNameSize) return 0;
  const std::string key = std::string(prefix) + std::to_string(number);
  // The profile call takes an int, so a larger size is capped instead of turning negative.
  const int capacity = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
  const int length = profile_get_string(section, key.c_str(), fallback ? fallback : "", buffer,
                                        capacity, settings_file);
  return length > 0 ? static_cast<std::size_t>(length) : 0;
}

AddInTable& addin_table() { return table_instance(); }

void reset_addin_table() {
  AddInTable& table = table_instance();
  // This destroys the records: pointers from find_addin_command or an earlier read's menu_commands
  // dangle afterwards.
  table.commands.clear();
  table.popup_help_text = text(IDS_PROMPT_ADDIN_POPUP);
  table.special_lines_label.clear();
}

AddInSectionRead read_addin_section(const char* settings_file, const AddInWords& words) {
  AddInSectionRead result;
  AddInTable& table = table_instance();
  const std::string section_name = text(IDS_SECTION_ADDIN);
  const char* section = section_name.c_str();
  const bool flag_was_set = out_of_memory();

  // The default goes in first, so a missing or malformed menu entry leaves a usable help text.
  table.popup_help_text = text(IDS_PROMPT_ADDIN_POPUP);
  char label[ADDIN_LABEL_SIZE];
  read_profile_string_def_id(IDS_SECTION_ADDIN, IDS_KEY_SPECIAL_LINES,
                             IDS_COLOR_NAME_SPECIAL_LINES, label, sizeof label, settings_file);
  table.special_lines_label = label;

  char value[ADDIN_VALUE_SIZE];
  read_profile_string(IDS_SECTION_ADDIN, IDS_KEY_ADDIN_MENU, "", value, sizeof value, settings_file);
  if (parse_addin_menu(value, &result.title, &result.help_text)) {
    result.has_menu = true;
    table.popup_help_text = result.help_text;
  }

  const std::string command_key = text(IDS_KEY_ADDIN_CMD);
  // Numbers run from 1 without gaps: the first missing or empty key ends the loop, so with keys 1,
  // 2 and 4 the fourth is not read. A malformed value is passed over and the count goes on.
  for (int n = 1;; ++n) {
    if (!read_numbered_profile_string(section, command_key.c_str(), n, "", settings_file, value,
                                      sizeof value)) {
      break;
    }
    AddInCommand parsed;
    // Parsing into a local first means that rejected and duplicate entries take nothing from the
    // pool.
    if (!parse_addin_command(value, words, &parsed) || find_addin_command(parsed.id)) continue;
    AddInCommand* record = add_record(parsed.id);
    if (!record) {
      report_no_memory(flag_was_set);
      // `ok` is still false here, but the records made so far remain in the table and in the
      // result.
      return result;
    }
    *record = parsed;
    result.menu_commands.push_back(record);
  }

  const std::string mouse_key = text(IDS_KEY_MOUSE_CMD);
  // This loop must follow the one above: a mouse-only record made first would hold the id, and the
  // full command would then be dropped as a duplicate.
  for (int n = 1;; ++n) {
    if (!read_numbered_profile_string(section, mouse_key.c_str(), n, "", settings_file, value,
                                      sizeof value)) {
      break;
    }
    std::uint16_t id = 0, ctrl = 0, shift = 0, alt = 0;
    if (!parse_mouse_command(value, words, &id, &ctrl, &shift, &alt)) continue;
    AddInCommand* record = find_addin_command(id);
    // The first valid mouse entry for an id counts; later ones do not change it.
    if (record && record->has_mouse_modifiers()) continue;
    // Such a record has no menu text and is not added to menu_commands, so it gets no menu item.
    if (!record) record = add_record(id);
    if (!record) {
      report_no_memory(flag_was_set);
      return result;
    }
    record->mouse_ctrl = ctrl;
    record->mouse_shift = shift;
    record->mouse_alt = alt;
  }
  result.ok = true;
  return result;
}

AddInCommand* find_addin_command(std::uint16_t id) {
  if (id < FIRST_ADDIN_COMMAND || id > LAST_ADDIN_COMMAND) return nullptr;
  for (const auto& record : table_instance().commands) {
    if (record->id == id) return record.get();
  }
  return nullptr;
}

bool addin_attached() { return addin_connection && addin_connection->attached; }

std::uint16_t addin_command_for_key(unsigned vk, bool shift, bool ctrl, bool alt) {
  // Records without a hot key hold 0 as their key; the range test keeps a `vk` of 0 from matching
  // them.
  if (!addin_attached() || vk < kFirstFunctionKey || vk > kLastFunctionKey) return 0;
  for (const auto& record : table_instance().commands) {
    // All three modifiers must agree, so Ctrl+F9 is not found while Shift is also down.
    if (record->virtual_key == vk && bool(record->key_shift) == shift &&
        bool(record->key_ctrl) == ctrl && bool(record->key_alt) == alt) {
      return record->id;
    }
  }
  return 0;
}

std::uint16_t addin_command_for_double_click(bool left_double_click, bool shift, bool ctrl,
                                             bool alt) {
  // At least one modifier is required because records without a mouse entry have all three at 0
  // and would match a plain double click.
  if (!addin_attached() || !left_double_click || !(shift || ctrl || alt)) return 0;
  for (const auto& record : table_instance().commands) {
    if (bool(record->mouse_shift) == shift && bool(record->mouse_ctrl) == ctrl &&
        bool(record->mouse_alt) == alt) {
      return record->id;
    }
  }
  return 0;
}

}  // namespace zent
