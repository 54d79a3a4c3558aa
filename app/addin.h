// The add-in's commands: the section AddIn of the settings file read into command records,
// and the lookups of the hot keys and double clicks that choose them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace zent {

constexpr std::uint16_t FIRST_ADDIN_COMMAND = 9501;
constexpr std::uint16_t LAST_ADDIN_COMMAND = 9598;
constexpr std::uint16_t ADDIN_EMPTY_ITEM = 9599;    // "<empty>" placeholder of the popup
constexpr std::size_t ADDIN_TEXT_SIZE = 128;        // menu text, prompt, button text: 127
constexpr std::size_t ADDIN_HELP_FILE_SIZE = 260;   // 259 characters
constexpr std::size_t ADDIN_LABEL_SIZE = 81;        // the special-lines label: 80
constexpr std::size_t ADDIN_VALUE_SIZE = 4096;      // a value of the section: 4095

// One add-in command, kept from start-up to the end of the run. Texts are NUL-terminated.
// Records live in the program's pool, so that running out of memory there is seen here too;
// new throws std::bad_alloc when the pool has no room (new (std::nothrow) gives null).
struct AddInCommand {
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* block) noexcept;

  std::uint16_t id = 0;                       // 9501-9598
  char menu_text[ADDIN_TEXT_SIZE] = {};       // empty: no menu item (a mouse-only record)
  char prompt[ADDIN_TEXT_SIZE] = {};          // status prompt while the item is highlighted
  std::uint16_t mouse_ctrl = 0, mouse_shift = 0, mouse_alt = 0;  // double-click modifiers
  std::uint16_t key_ctrl = 0, key_shift = 0, key_alt = 0;        // hot-key modifiers
  std::uint8_t virtual_key = 0;               // 112 (F1) to 135 (F24); 0: no hot key
  std::uint16_t has_image = 0;                // the button field was a number
  std::uint16_t image_id = 0;                 // bitmap id in the add-in's executable
  std::uint16_t has_button_text = 0;          // the button field was a quoted text
  char button_text[ADDIN_TEXT_SIZE] = {};     // kept, not shown
  char help_file[ADDIN_HELP_FILE_SIZE] = {};  // empty: the program's own help file
  std::uint32_t help_context = 0;             // 0: the help file's index

  bool has_mouse_modifiers() const { return mouse_ctrl || mouse_shift || mouse_alt; }
};

// The modifier words of hot keys and mouse commands (texts 829-831).
struct AddInWords {
  std::string ctrl, shift, alt;
};

// AddInMenu: "title","help text",#. False for any other form.
bool parse_addin_menu(const std::string& value, std::string* title, std::string* help_text);

// AddInCmd<n>: "menu text",id,hot key,button,"prompt",help file,help context,#. False when
// the value does not have that form or a field is out of its range; `out` is then untouched.
bool parse_addin_command(const std::string& value, const AddInWords& words, AddInCommand* out);

// MouseCmd<n>: id,modifier words,#. False for an id outside 9501-9598, fewer than two
// modifier words or no # as the third field.
bool parse_mouse_command(const std::string& value, const AddInWords& words, std::uint16_t* id,
                         std::uint16_t* ctrl, std::uint16_t* shift, std::uint16_t* alt);

// Reads the key <prefix><number> of `section` (WIN.INI when settings_file is null) into the
// buffer and returns the length; 0 with an empty buffer when the key name would not fit 256
// bytes (the prefix plus 12 characters).
std::size_t read_numbered_profile_string(const char* section, const char* prefix, int number,
                                         const char* fallback, const char* settings_file,
                                         char* buffer, std::size_t size);

// What the run keeps of the add-in: the popup's help text, the label of the special lines and
// the command records in the order read.
struct AddInTable {
  std::string popup_help_text;
  std::string special_lines_label;
  std::vector<std::unique_ptr<AddInCommand>> commands;
};
AddInTable& addin_table();
// Empties the table (popup help text back to text 9500); for start-up and tests.
void reset_addin_table();

// The result of reading the section: `menu_commands` are the records that got a menu item,
// in order; the caller builds the menu items and toolbox buttons from them.
struct AddInSectionRead {
  bool ok = false;        // false: memory ran out (message 20044 shown, the rest not read)
  bool has_menu = false;  // AddInMenu had its full form: title and help_text hold it
  std::string title, help_text;
  std::vector<AddInCommand*> menu_commands;
};

// Reads SpecialLines, AddInMenu, AddInCmd<n> and MouseCmd<n> of section AddIn into
// addin_table(). Malformed entries are skipped without a message; of two entries with one
// id the first counts; a MouseCmd sets the mouse modifiers of an existing record that has
// none yet, or adds a record with only the id and the modifiers.
AddInSectionRead read_addin_section(const char* settings_file, const AddInWords& words);

// The record of command `id`; null for ids outside 9501-9598 and ids without a record.
AddInCommand* find_addin_command(std::uint16_t id);

// An add-in is attached (the command line's `ai` option, until it is detached).
bool addin_attached();

// The command of function key `vk` (VK_F1-VK_F24) with exactly these modifiers pressed;
// 0 when none or no add-in is attached.
std::uint16_t addin_command_for_key(unsigned vk, bool shift, bool ctrl, bool alt);

// The command of a left double click with exactly these modifiers (at least one pressed);
// 0 when none, for any other click or when no add-in is attached.
std::uint16_t addin_command_for_double_click(bool left_double_click, bool shift, bool ctrl,
                                             bool alt);

}  // namespace zent
