// The program's settings: the records every subsystem reads, loading them from the settings
// file at start-up, and writing them back by the mask of the Save settings command.
//
// Settings changed in dialogs stay in memory; only Save settings writes the general keys.
// What belongs to a higher subsystem (colours, fonts, transfer options, the program list,
// the add-in menu, the tool windows, the frame's menus) is reached through `SettingsHooks`,
// which those subsystems install at start-up.
#pragma once

#include <cstdint>
#include <string>

namespace zent {

// A rectangle in screen pixels, as stored in the settings file.
struct WindowRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
bool operator==(const WindowRect& a, const WindowRect& b);
inline bool operator!=(const WindowRect& a, const WindowRect& b) { return !(a == b); }

// How the text of a stored rectangle separates its numbers.
enum class RectSyntax {
  // The edit-window and tool-window keys: a comma ends each number; blanks before a number
  // are skipped and anything else after it up to the next comma is ignored. Any text reads.
  commas,
  // The frame's `WindowCoordinates`: commas or blanks and nothing else. A text without a
  // number, with anything but signed numbers and separators, with a fifth number or with a
  // number beyond 16 bits cannot be read (the frame then stays where it was made).
  commas_or_blanks,
};

// Reads up to four signed decimal numbers, left, top, right, bottom; a missing number is 0
// and each is kept within 16 bits. False (and *rect unchanged) when the text cannot be read.
bool parse_rect(const char* text, RectSyntax syntax, WindowRect* rect);

// The rectangle as stored: "%d,%d,%d,%d".
std::string rect_text(const WindowRect& rect);

// Standard directories and patterns of the file dialogs. A directory has no trailing '\'
// except for a root such as C:\; a pattern is a file name with wildcards.
struct FilePaths {
  char save_dir[260];
  char save_pattern[13];
  char insert_dir[260];
  char insert_pattern[13];
  std::uint16_t insert_filter_index;
  char source_dir[260];
  char source_pattern[13];
  char export_dir[260];
  char export_pattern[13];
  char open_dir[260];
  char open_pattern[13];
  char filter_list[300];
  char custom_filter[100];
};

// One block, allocated at start-up; null until then.
extern FilePaths* file_paths;

// The five directories empty and the five patterns "*".
void init_file_paths(FilePaths* paths);

// The editor commands and the default text editor.
struct EditorSettings {
  char external_editor[520];     // construct-text editor; holds %TEMPFILE% when not empty
  char source_file_editor[780];  // editor of invalid sources and interchange files
  char error_file_editor[780];   // editor of error files
  std::uint16_t editor_end_message;  // id of the registered message "AppTermMsg"
  std::uint16_t default_editor;      // 0 direct editing, 1 edit window, 2 external editor
};

// One block, allocated at start-up; null until then.
extern EditorSettings* editor_settings;

// The print settings of the print job (section Settings, keys Prt...).
struct PrintSettings {
  std::int16_t PrtArea = 4;           // 1 current segment, 3 selection, 4 entire diagram, 6 list
  std::int16_t PrtLowerSegments = 1;
  std::int16_t PrtMaxDepth = -1;      // -1: unlimited
  std::int16_t PrtPageHeader = 1;
  std::uint16_t PrtStartPageNum = 1;
  std::int16_t PrtFitIntoPage = 0;
  std::int16_t PrtMinFontSize = 60;   // tenths of a point
  std::int16_t PrtPreviewList = 0;
  std::int16_t PrtSaveSpace = 1;
};

extern PrintSettings print_settings;

// The tool windows whose rectangles are kept, with their commands and keys.
enum ToolWindow : int {
  TOOL_OVERVIEW,
  TOOL_STRUCTURE_LIST,
  TOOL_PAGE_PREVIEW,
  TOOL_RESULT,
  TOOL_TOOLBOX,
  TOOL_WINDOW_COUNT
};

struct ToolWindowKey {
  std::uint16_t command;  // the frame command that opens or closes the window
  std::uint16_t key_id;   // its key in section Settings
};

extern const ToolWindowKey tool_window_keys[TOOL_WINDOW_COUNT];

// Bits of `Settings::copy_options`: what the copy without diagram comments keeps.
enum CopyOption : std::uint16_t {
  COPY_LAST_MODIFICATION = 1,
  COPY_SHORT_INFORMATION = 2,
  COPY_SEGMENT_HEADER = 4,
  COPY_BLOCK_COMMENT = 8
};

// Bits of the Save settings mask.
enum SaveSettingsMask : unsigned {
  SAVE_OPTIONS = 1,
  SAVE_SOURCE_PATH = 2,
  SAVE_INSERT_PATH = 4,
  SAVE_EDITING_WINDOWS = 0x20,
  SAVE_EXPORT_PATH = 0x40,
  SAVE_OPEN_TYPE = 0x80
};

// The general settings. The initial values are those of an empty settings file, except the
// marker words, which `load_settings` or `set_marker_words` fill.
struct Settings {
  std::uint16_t repeat_commands = 0;
  std::uint16_t toolbar_shown = 1;
  std::uint16_t status_bar_shown = 1;
  std::uint16_t page_numbers_shown = 1;
  std::uint16_t levellist_type = 0;     // type of the Structure list
  std::uint16_t indent = 3;             // indent of generated source, 0-16
  std::uint16_t wdx_oem = 1;            // interchange files are OEM
  std::uint16_t curly_bracket_indent = 1;
  std::uint16_t source_oem = 1;         // source files are OEM
  std::uint16_t copy_without_comment = 0;
  std::uint16_t unix_line_ends = 0;     // written sources end their lines with LF alone
  std::uint16_t copy_options = COPY_LAST_MODIFICATION | COPY_SHORT_INFORMATION |
                               COPY_SEGMENT_HEADER | COPY_BLOCK_COMMENT;
  char default_extension[5] = ".JAV";
  std::uint16_t java_mode = 0;

  // Marker words of diagram comments, with the forms blank-word-blank and
  // underscore-word-underscore that the source reader and writer look for.
  char marker_word[256] = "";
  char alt_marker_word[256] = "";
  char marker_blank_form[258] = "";
  char marker_underscore_form[258] = "";
  std::uint16_t marker_form_length = 0;
  char alt_marker_blank_form[258] = "";
  char alt_marker_underscore_form[258] = "";
  std::uint16_t alt_marker_form_length = 0;

  char project_name[260] = "";
  std::uint16_t project_given = 0;      // the command line named the project
  char lock_drives[40] = "";
  char unlock_drives[40] = "";

  WindowRect multi_line_edit;
  WindowRect single_line_edit;
  std::uint16_t capitalize_text = 0;

  // Remembered rectangles of the tool windows, by `ToolWindow`; the tool box starts
  // without a position (-1000 everywhere).
  WindowRect tool_window_rects[TOOL_WINDOW_COUNT] = {
      {}, {}, {}, {}, {-1000, -1000, -1000, -1000}};

  char inline_assembler[64] = "asm";
  std::uint16_t empty_line_before_marker = 0;
  std::int16_t preprocessor_column = -1;

  std::uint16_t settings_changed = 0;   // a dialog changed settings not yet saved
  std::uint16_t tool_windows_reopened = 0;  // the tool windows of the last run were reopened
};

extern Settings settings;

// What the settings code reaches in the higher subsystems. A null entry is skipped: a
// loader or writer that is not there reads or writes nothing, and a missing program-list
// or add-in loader counts as success.
struct SettingsHooks {
  // Reading, in the order of `load_settings`.
  void (*repeat_loaded)(void* frame, int on) = nullptr;  // checks menu item 7100
  void (*load_colours)(const char* file) = nullptr;      // colour and representation keys
  void (*load_fonts)(const char* file) = nullptr;        // ScreenFont, PrinterFont
  void (*toolbar_loaded)(void* frame, unsigned show_command, int shown) = nullptr;
  // Called only when the file-transfer library is usable; the hook decides that.
  void (*load_transfer_options)(void* frame, const char* section, const char* file) = nullptr;
  int (*load_program_list)(void* frame, const char* file) = nullptr;  // 0 fails the load
  int (*load_addin_menu)(void* frame, const char* file) = nullptr;    // result of the load

  // Writing under mask bit 1; each returns 0 when a write failed.
  int (*save_colours)(const char* file) = nullptr;
  int (*save_fonts)(const char* file) = nullptr;
  int (*save_transfer_options)(void* frame, const char* section, const char* file) = nullptr;
  int (*save_program_list)(const char* file) = nullptr;
  // Whether the tool window is open, and then its rectangle. Without it the tool-window
  // keys are left as they are.
  int (*tool_window_open)(ToolWindow which, WindowRect* rect) = nullptr;

  // Reopening the tool windows: posts WM_COMMAND `command` to the frame.
  void (*post_frame_command)(unsigned command) = nullptr;
  // Screen size in pixels; without it the system's is asked.
  int (*screen_size)(int* width, int* height) = nullptr;
};

void set_settings_hooks(const SettingsHooks& hooks);
const SettingsHooks& settings_hooks();

// Loads the general settings from `settings_file_name` at start-up. Returns 0 when the
// blocks are missing or the program list cannot be loaded, else the add-in menu's result.
int load_settings(void* frame, unsigned show_command);

// Writes the keys of the Save settings mask to `settings_file_name`, in the order of the
// command. Every key is tried; returns 0 when any write failed. Clears `settings_changed`
// when bit 1 is written.
int save_settings_keys(void* frame, unsigned mask);

// The print settings from the settings file.
void load_print_settings();

// The setting `JavaMode` and the default extension it implies: string 995 in Java mode,
// else the setting `DefaultExtension` (default string 22), at most 4 characters.
void load_default_extension(const char* file);

// `InlineAssembler` (at most 63 characters), `EmptyLineBeforeZVComment`, `PreprocessorColumn`.
void load_source_options(const char* file);

// Sets both marker words (an empty word gives string 990, respectively 991) and their forms.
void set_marker_words(const char* word, const char* alt_word);

// Tool-window keys: "yes,l,t,r,b" while the window is open, else "no". Returns the write's
// result.
int write_window_setting(int open, const WindowRect& rect, unsigned key_id, const char* file);

// Reads a tool-window key; when it starts with yes, true or 1 the rectangle is taken (moved
// onto the screen) and `command` is posted to the frame. Returns 1 when it was posted.
int read_window_setting(unsigned command, WindowRect* rect, unsigned key_id, const char* file);

// Reopens the tool windows that were open at the last exit; once per program run.
void reopen_tool_windows();

// Replaces the extension of the path's file name (from its '.') by `extension`; 0 and the
// path unchanged when the file name has none, an argument is empty, or the result would not
// fit the path's buffer of `size` bytes.
int replace_extension_in_place(char* path, const char* extension, int size);

// Directory and pattern joined with '\' (unless the directory ends in one), upper-cased.
void join_dir_pattern(const char* dir, const char* pattern, char* out, int size);

// Splits a typed "directory\pattern" into its directory (without a trailing '\', except a
// root; the current directory of its drive when it names none) and pattern.
void split_dir_pattern(const char* text, char* dir, int dir_size, char* pattern,
                       int pattern_size);

// Which pair of `file_paths` the open pair equals (without regard to case): 0 the save
// pair, 1 the source pair, 3 the export pair; -1 when none.
int open_pair_type();

// Makes the open pair a copy of the pair of `type` (1 source, 3 export, otherwise save).
void select_open_pair(int type);

// The source-attributes extension as typed: a '.' put in front when it has none,
// upper-cased. Returns its length (0 for an empty text).
int normalize_extension_text(const char* typed, char* out, int size);

// Makes `extension` the default extension and the extension of the save pattern (the
// pattern becomes "*" and the extension when it has no '.').
void set_default_extension(const char* extension);

// The indent typed in the source-attributes dialog: 1 and the value for a number 0-16,
// else 0.
int parse_indent_text(const char* text, std::uint16_t* indent);

// Platform side: the current directory of drive `drive` ('A'-'Z') into the buffer. Returns 0
// when it cannot be read (the native build has no drives).
int drive_current_directory(char drive, char* buffer, int size);

// Platform side: the screen size in pixels; 0 when there is no screen.
int system_screen_size(int* width, int* height);

}  // namespace zent
