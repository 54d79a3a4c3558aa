// Loading and saving the general settings, the file-dialog directories and the tool-window
// rectangles.
#include "core/settings/settings.h"

#include "core/source/source_markers.h"

#include "core/platform/codepage.h"
#include "core/platform/helpers.h"
#include "core/platform/path_parts.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zent {

// Both pointers stay null until other code sets them. load_settings needs both and returns 0
// without them, while save_settings_keys needs only file_paths and skips the editor keys when
// editor_settings is null.
FilePaths* file_paths = nullptr;
EditorSettings* editor_settings = nullptr;
PrintSettings print_settings;
Settings settings;

// The rows must stand in the order of the ToolWindow values: the loops below use one index for
// this table, for settings.tool_window_rects and, by a cast, for the window passed to the
// tool_window_open hook. The first number of a row is the command that read_window_setting posts
// to reopen the window.
const ToolWindowKey tool_window_keys[TOOL_WINDOW_COUNT] = {
    {7500, IDS_KEY_OVERVIEW},  {7510, IDS_KEY_LEVELLIST}, {7505, IDS_KEY_PRINTGRID},
    {2270, IDS_KEY_RESULT},    {7702, IDS_KEY_TOOL_BOX},
};

namespace {

// A hook may be left null. It is tested before the call, and a load or save then goes on as if
// that step had succeeded.
SettingsHooks g_hooks;

constexpr unsigned S = IDS_SECTION_SETTINGS;

// Cuts the text to N - 1 characters and always ends it with a NUL: a 15-character pattern going
// into a 13-byte buffer keeps its first 12.
template <size_t N>
void copy_to(char (&dst)[N], const std::string& src) {
  size_t n = src.size() < N ? src.size() : N - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

// The same for a buffer whose size is known only at run time. With a null buffer or a size below 1
// nothing is written, not even the NUL.
void copy_to(char* dst, int size, const std::string& src) {
  if (!dst || size <= 0) return;
  size_t n = src.size() < static_cast<size_t>(size) ? src.size() : static_cast<size_t>(size) - 1;
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

std::string upper(std::string s) {
  for (char& c : s) c = ansi_upper_char(c);
  return s;
}


bool is_separator(char c) { return c == '\\' || c == '/'; }

// Drive and directory without the directory's trailing separator, unless it is a root.
std::string directory_of(const PathParts& p) {
  std::string d = p.drive + p.dir;
  // The popped character is the separator that ends p.dir. "C:\WORK\" has 'K' before its last
  // character and becomes "C:\WORK"; "C:\" has ':' there and keeps its separator, since "C:" alone
  // would mean the current directory of the drive.
  if (!p.dir.empty() && !(d.size() >= 2 && d[d.size() - 2] == ':')) d.pop_back();
  return d;
}

// The current directory of a drive, or of the current drive for 0; empty when unreadable.
std::string current_directory(char drive = 0) {
  char buf[260] = "";
  if (drive) return drive_current_directory(drive, buf, sizeof buf) ? buf : "";
  return get_current_dir(buf, sizeof buf) ? buf : "";
}

enum class DirectoryKey { save, insert, exports };

// The value of SavePath, FilePath or ExportPath into its directory and pattern.
void apply_directory_key(const char* value, DirectoryKey kind, char (&dir)[260],
                         char (&pattern)[13]) {
  // settings.default_extension must already be loaded here. load_settings does not read it, so
  // load_default_extension has to run earlier for the patterns to follow its key.
  const std::string wdx = text(IDS_WDX_EXTENSION);
  const std::string def_ext = kind == DirectoryKey::exports ? wdx : settings.default_extension;
  if (!*value) {
    // An empty SavePath means the current directory, and the other two keys fall back on the save
    // directory. This is why load_settings applies SavePath first.
    if (kind == DirectoryKey::save) copy_to(dir, current_directory());
    else copy_to(dir, std::string(file_paths->save_dir));
    copy_to(pattern, "*" + def_ext);
    return;
  }
  PathParts p = split_path(value);
  copy_to(dir, directory_of(p));
  // The pattern is built in two steps, name and then extension. With the default extension ".C",
  // "C:\WORK\" gives "*.C" and "C:\WORK\PLAN" gives "PLAN.C". For ExportPath a value without an
  // extension drops its name as well, so "C:\OUT\PLAN" gives "*" plus the export extension.
  std::string pat = "*";
  if (!p.name.empty()) pat = p.name;
  if (!p.ext.empty()) pat += p.ext;
  else if (kind == DirectoryKey::exports) pat = "*" + wdx;
  else pat += def_ext;
  copy_to(pattern, pat);
}

// Reads from the global settings_file_name, not from a file passed in, so only loaders that work
// on that file may use it.
int read_bool(unsigned key_id, int default_value) {
  return read_profile_bool(key_id, S, settings_file_name, default_value);
}

int write_bool(unsigned key_id, int on) {
  return write_profile_value_id(S, key_id, on ? IDS_WORD_YES : IDS_WORD_NO, settings_file_name);
}

// Limits instead of casting: 40000 becomes 32767, where a plain cast would turn it into -25536.
std::int16_t clamp16(long v) {
  if (v < -32768) return -32768;
  if (v > 32767) return 32767;
  return static_cast<std::int16_t>(v);
}

WindowRect read_rect(unsigned key_id) {
  char value[80] = "";
  read_profile_string(S, key_id, "0,0,0,0", value, sizeof value, settings_file_name);
  WindowRect r;
  // The result needs no check: with the comma syntax and non-null arguments parse_rect always
  // returns true, and numbers it doesn't find stay 0.
  parse_rect(value, RectSyntax::commas, &r);
  return r;
}

// Shifts the rectangle without changing its size. On a screen 1024 wide, left -20 and right 280
// give dx = 20 and so 0 to 300; left 900 and right 1100 give dx = -76 and so 824 to 1024. When the
// screen size is unknown, only negative left and top values are corrected.
void moved_onto_screen(WindowRect* r) {
  int width = 0, height = 0;
  int known = g_hooks.screen_size ? g_hooks.screen_size(&width, &height)
                                  : system_screen_size(&width, &height);
  int dx = 0, dy = 0;
  if (r->left < 0) dx = -r->left;
  if (r->top < 0) dy = -r->top;
  // The far edge wins: a window wider than the screen keeps its right edge visible.
  if (known && width > 0 && r->right > width) dx = width - r->right;
  if (known && height > 0 && r->bottom > height) dy = height - r->bottom;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}

// Only the word is upper-cased here, so the caller must pass a value that already is. It is a
// prefix test, which lets the word be followed by a comma and the rectangle. An empty word is
// refused because it would match every value.
bool starts_with_word(const std::string& value, unsigned word_id) {
  std::string w = upper(text(word_id));
  return !w.empty() && value.compare(0, w.size(), w) == 0;
}

}  // namespace

void init_file_paths(FilePaths* paths) {
  if (!paths) return;
  // Clears the whole record, leaving the directories empty and the filter index 0. The patterns
  // must be set after it. FilePaths has to remain plain data for this to be valid.
  std::memset(paths, 0, sizeof *paths);
  std::strcpy(paths->save_pattern, "*");
  std::strcpy(paths->insert_pattern, "*");
  std::strcpy(paths->source_pattern, "*");
  std::strcpy(paths->export_pattern, "*");
  std::strcpy(paths->open_pattern, "*");
}

// The hooks are copied, so the caller's record need not outlive the call. They have to be set
// before load_settings for its hook steps to run.
void set_settings_hooks(const SettingsHooks& hooks) { g_hooks = hooks; }

const SettingsHooks& settings_hooks() { return g_hooks; }

// Stores both words together with the forms and lengths derived from them. Change the words only
// through this function, or the forms no longer agree with them.
void set_marker_words(const char* word, const char* alt_word) {
  // A word that cannot stand in a marker comment (not an identifier, or too long) would
  // make files that read back as something else: the built-in words take its place.
  copy_to(settings.marker_word,
          is_valid_marker_word(word) ? std::string(word) : text(IDS_MARKER_WORD));
  copy_to(settings.alt_marker_word,
          is_valid_marker_word(alt_word) ? std::string(alt_word) : text(IDS_ALT_MARKER_WORD));
  // Read back from the stored fields, so that forms and lengths match what actually fitted there.
  std::string m = settings.marker_word;
  std::string a = settings.alt_marker_word;
  copy_to(settings.marker_blank_form, " " + m + " ");
  copy_to(settings.marker_underscore_form, "_" + m + "_");
  // Both forms add one character on each side, so one length serves the two: a 5-letter word gives
  // 7.
  settings.marker_form_length = static_cast<std::uint16_t>(m.size() + 2);
  copy_to(settings.alt_marker_blank_form, " " + a + " ");
  copy_to(settings.alt_marker_underscore_form, "_" + a + "_");
  settings.alt_marker_form_length = static_cast<std::uint16_t>(a.size() + 2);
}

// In Java mode the extension comes from the program's texts and the key is not read.
// save_settings_keys likewise leaves the key alone in that mode, so the user's own extension
// survives it.
void load_default_extension(const char* file) {
  settings.java_mode = static_cast<std::uint16_t>(read_profile_bool(IDS_KEY_JAVA_MODE, S, file, 0));
  // Room for four characters and the NUL, which fits a dot and a three-letter extension.
  char ext[5] = "";
  if (settings.java_mode)
    load_text(IDS_JAVA_EXTENSION, ext, sizeof ext);
  else
    read_profile_string_def_id(S, IDS_KEY_DEFAULT_EXTENSION, IDS_DEFAULT_EXTENSION, ext,
                               sizeof ext, file);
  // A key that is present but empty would leave no extension at all.
  if (!ext[0]) load_text(IDS_DEFAULT_EXTENSION, ext, sizeof ext);
  copy_to(settings.default_extension, std::string(ext));
}

void load_source_options(const char* file) {
  read_profile_string(S, IDS_KEY_INLINE_ASSEMBLER, "asm", settings.inline_assembler,
                      sizeof settings.inline_assembler, file);
  settings.empty_line_before_marker =
      static_cast<std::uint16_t>(read_profile_bool(IDS_KEY_EMPTY_LINE_BEFORE_ZV_COMMENT, S, file, 0));
  settings.preprocessor_column = clamp16(read_profile_int(S, IDS_KEY_PREPROCESSOR_COLUMN, -1, file));
}

// Reads the general settings in an order that matters, since later steps use earlier results.
// Returns 0 when a record is missing or the program list fails; otherwise the result is that of
// the add-in menu hook, or 1 without one.
int load_settings(void* frame, unsigned show_command) {
  if (!file_paths || !editor_settings) return 0;
  const char* file = settings_file_name;
  FilePaths& fp = *file_paths;

  char open_path[260] = "";
  char value[260] = "";
  // OpenPath only supplies the default for SavePath. Once the source path is saved,
  // save_settings_keys writes SavePath and deletes OpenPath.
  read_profile_string(S, IDS_KEY_OPEN_PATH, "", open_path, sizeof open_path, file);
  read_profile_string(S, IDS_KEY_SAVE_PATH, open_path, value, sizeof value, file);
  apply_directory_key(value, DirectoryKey::save, fp.save_dir, fp.save_pattern);
  read_profile_string(S, IDS_KEY_FILE_PATH, "", value, sizeof value, file);
  apply_directory_key(value, DirectoryKey::insert, fp.insert_dir, fp.insert_pattern);
  fp.insert_filter_index = static_cast<std::uint16_t>(read_profile_int(S, IDS_KEY_FILE_TYPE, 0, file));
  read_profile_string(S, IDS_KEY_EXPORT_PATH, "", value, sizeof value, file);
  apply_directory_key(value, DirectoryKey::exports, fp.export_dir, fp.export_pattern);
  // Must follow the directory keys, because it copies one of the finished pairs into open_dir and
  // open_pattern.
  select_open_pair(read_profile_int(S, IDS_KEY_OPEN_TYPE, 0, file));

  settings.repeat_commands = static_cast<std::uint16_t>(read_bool(IDS_KEY_REPEAT, 0));
  if (g_hooks.repeat_loaded) g_hooks.repeat_loaded(frame, settings.repeat_commands);
  if (g_hooks.load_colours) g_hooks.load_colours(file);
  if (g_hooks.load_fonts) g_hooks.load_fonts(file);
  settings.levellist_type =
      static_cast<std::uint16_t>(read_profile_int(S, IDS_KEY_LEVELLIST_TYPE, 0, file));
  // A project name that was already given wins over the key. Saving the options later writes
  // whichever name is then in project_name.
  if (!settings.project_given)
    read_profile_string(S, IDS_KEY_PROJECT, "", settings.project_name,
                        sizeof settings.project_name, file);

  EditorSettings& es = *editor_settings;
  read_profile_string(S, IDS_KEY_EXTERNAL_EDITOR, "", es.external_editor,
                      sizeof es.external_editor, file);
  read_profile_string(S, IDS_KEY_SOURCE_FILE_EDITOR, "", es.source_file_editor,
                      sizeof es.source_file_editor, file);
  read_profile_string(S, IDS_KEY_ERR_FILE_EDITOR, "", es.error_file_editor,
                      sizeof es.error_file_editor, file);
  es.default_editor = static_cast<std::uint16_t>(read_profile_int(S, IDS_KEY_DEFAULT_EDITOR, 0, file));
  // Choice 2 needs an external editor command; with an empty one the choice falls back to 0. The
  // command must therefore be read before this test.
  if (es.default_editor == 2 && !es.external_editor[0]) es.default_editor = 0;

  settings.toolbar_shown = static_cast<std::uint16_t>(read_bool(IDS_KEY_TOOL_BAR, 1));
  if (g_hooks.toolbar_loaded) g_hooks.toolbar_loaded(frame, show_command, settings.toolbar_shown);
  settings.status_bar_shown = static_cast<std::uint16_t>(read_bool(IDS_KEY_STATUS_BAR, 1));
  settings.page_numbers_shown = static_cast<std::uint16_t>(read_bool(IDS_KEY_STATUS_PAGES, 1));

  // The conversion to unsigned lets one comparison cover both ends: -1 becomes a huge number and
  // ends up as 16, just as 20 does.
  unsigned indent = static_cast<unsigned>(read_profile_int(S, IDS_KEY_INDENT, 3, file));
  settings.indent = static_cast<std::uint16_t>(indent > 16 ? 16 : indent);

  const std::string section = text(S);
  settings.wdx_oem =
      static_cast<std::uint16_t>(read_profile_ansi_oem(IDS_KEY_WDX_FILE_FORMAT, section.c_str(), file, 1));
  settings.curly_bracket_indent = static_cast<std::uint16_t>(read_bool(IDS_KEY_CURLY_BRACKET_INDENT, 1));
  // This yes/no key only supplies the default for the source file format read next, so an explicit
  // format wins. Saving the options writes the format and deletes this key.
  int oem_default = read_bool(IDS_KEY_ANSI_TO_OEM_CONVERT, 1);
  settings.source_oem = static_cast<std::uint16_t>(
      read_profile_ansi_oem(IDS_KEY_SOURCE_FILE_FORMAT, section.c_str(), file, oem_default));
  settings.copy_without_comment = static_cast<std::uint16_t>(read_bool(IDS_KEY_COPY_WITHOUT_COMMENT, 0));
  settings.unix_line_ends = static_cast<std::uint16_t>(
      read_profile_dos_unix(IDS_KEY_LINE_BREAK_CODING, section.c_str(), file, 0));
  // Four separate yes/no keys are gathered into one bit set. A missing key counts as yes, so a
  // settings file without them selects all four.
  std::uint16_t copy = 0;
  if (read_bool(IDS_KEY_COPY_LAST_MODIFICATION, 1)) copy |= COPY_LAST_MODIFICATION;
  if (read_bool(IDS_KEY_COPY_SHORT_INFORMATION, 1)) copy |= COPY_SHORT_INFORMATION;
  if (read_bool(IDS_KEY_COPY_SEGMENT_HEADER, 1)) copy |= COPY_SEGMENT_HEADER;
  if (read_bool(IDS_KEY_COPY_BLOCK_COMMENT, 1)) copy |= COPY_BLOCK_COMMENT;
  settings.copy_options = copy;

  char word[256] = "";
  char alt_word[256] = "";
  read_profile_string(S, IDS_KEY_ZV_COMMENT, "", word, sizeof word, file);
  read_profile_string(S, IDS_KEY_ALT_ZV_COMMENT, "", alt_word, sizeof alt_word, file);
  // Goes through set_marker_words instead of reading straight into the settings, so that unusable
  // words are replaced and the derived forms are rebuilt.
  set_marker_words(word, alt_word);

  if (g_hooks.load_transfer_options) g_hooks.load_transfer_options(frame, section.c_str(), file);
  // A failing program list ends the load here: the edit rectangles, drive lists, print settings
  // and add-in menu are then not read.
  if (g_hooks.load_program_list && !g_hooks.load_program_list(frame, file)) return 0;

  settings.multi_line_edit = read_rect(IDS_KEY_MULTI_LINE_EDIT);
  settings.single_line_edit = read_rect(IDS_KEY_SINGLE_LINE_EDIT);
  // The current value is the default, so a missing key leaves the setting as it was.
  settings.capitalize_text =
      static_cast<std::uint16_t>(read_bool(IDS_KEY_EDIT_UPPERCASE, settings.capitalize_text));

  read_profile_string(IDS_SECTION_NETWORK, IDS_KEY_LOCK_DRIVES, "", settings.lock_drives,
                      sizeof settings.lock_drives, file);
  read_profile_string(IDS_SECTION_NETWORK, IDS_KEY_UNLOCK_DRIVES, "", settings.unlock_drives,
                      sizeof settings.unlock_drives, file);
  ansi_upper(settings.lock_drives);
  ansi_upper(settings.unlock_drives);

  load_print_settings();
  return g_hooks.load_addin_menu ? g_hooks.load_addin_menu(frame, file) : 1;
}

// Reads the print keys and forces each number into the range its field can hold, since the
// settings file may contain any text.
void load_print_settings() {
  const char* file = settings_file_name;
  PrintSettings& ps = print_settings;
  int area = read_profile_int(S, IDS_KEY_PRT_AREA, 4, file);
  // Only these areas can be printed; anything else prints the whole diagram.
  ps.PrtArea = static_cast<std::int16_t>(area == 1 || area == 3 || area == 4 || area == 6 ? area : 4);
  ps.PrtLowerSegments = static_cast<std::int16_t>(read_bool(IDS_KEY_PRT_LOWER_SEGMENTS, 1));
  int depth = read_profile_int(S, IDS_KEY_PRT_MAX_DEPTH, -1, file);
  ps.PrtMaxDepth = static_cast<std::int16_t>(depth <= 0 || depth > 32767 ? -1 : depth);
  ps.PrtPageHeader = static_cast<std::int16_t>(read_bool(IDS_KEY_PRT_PAGE_HEADER, 1));
  int start = read_profile_int(S, IDS_KEY_PRT_START_PAGE_NUM, 1, file);
  // A negative number falls back to 1, and 70000 is cut to 65535, the most the unsigned 16-bit
  // field holds. 0 is kept.
  ps.PrtStartPageNum = static_cast<std::uint16_t>(start < 0 ? 1 : start > 65535 ? 65535 : start);
  ps.PrtFitIntoPage = static_cast<std::int16_t>(read_bool(IDS_KEY_PRT_FIT_INTO_PAGE, 0));
  // Points, held in tenths; the Print dialog takes at most three digits.
  int points = read_profile_int(S, IDS_KEY_PRT_MIN_FONT_SIZE, 6, file);
  if (points < 1) points = 1;
  if (points > 999) points = 999;
  // The limits above keep the product within 16 bits: the default 6 is stored as 60, and the
  // largest value, 999, as 9990.
  ps.PrtMinFontSize = static_cast<std::int16_t>(points * 10);
  ps.PrtPreviewList = clamp16(read_profile_int(S, IDS_KEY_PRT_PREVIEW_LIST, 0, file));
  ps.PrtSaveSpace = static_cast<std::int16_t>(read_bool(IDS_KEY_PRT_SAVE_SPACE, 1));
}

// Writes the groups of keys chosen by the bits of mask. A failed write doesn't stop the rest; it
// only makes the final result 0.
int save_settings_keys(void* frame, unsigned mask) {
  if (!file_paths) return 0;
  const char* file = settings_file_name;
  const FilePaths& fp = *file_paths;
  int ok = 1;
  auto check = [&ok](int result) {
    if (!result) ok = 0;
  };
  // Large enough for the longest pair: 259 characters of directory, a separator, 12 of pattern and
  // the NUL make 273.
  char joined[280];

  if (mask & SAVE_SOURCE_PATH) {
    join_dir_pattern(fp.save_dir, fp.save_pattern, joined, sizeof joined);
    check(write_profile_string(S, IDS_KEY_SAVE_PATH, joined, file));
    // A null value deletes the key. SavePath has just taken over its content, and load_settings
    // would otherwise keep reading it as a default.
    check(write_profile_string(S, IDS_KEY_OPEN_PATH, nullptr, file));
  }
  if (mask & SAVE_INSERT_PATH) {
    join_dir_pattern(fp.insert_dir, fp.insert_pattern, joined, sizeof joined);
    check(write_profile_string(S, IDS_KEY_FILE_PATH, joined, file));
    check(write_profile_uint(S, IDS_KEY_FILE_TYPE, fp.insert_filter_index, file));
  }
  if (mask & SAVE_EXPORT_PATH) {
    join_dir_pattern(fp.export_dir, fp.export_pattern, joined, sizeof joined);
    check(write_profile_string(S, IDS_KEY_EXPORT_PATH, joined, file));
  }
  if (mask & SAVE_OPEN_TYPE) {
    // -1 means that the open pair matches none of the known pairs. The key then keeps its earlier
    // value.
    int type = open_pair_type();
    if (type >= 0) check(write_profile_uint(S, IDS_KEY_OPEN_TYPE, static_cast<std::uint16_t>(type), file));
  }
  if (mask & SAVE_OPTIONS) {
    check(write_bool(IDS_KEY_REPEAT, settings.repeat_commands));
    if (g_hooks.save_colours) check(g_hooks.save_colours(file));
    if (g_hooks.save_fonts) check(g_hooks.save_fonts(file));
    // Without the tool_window_open hook the window keys remain untouched, but the type of the
    // structure list is still written on its turn.
    for (int i = 0; i < TOOL_WINDOW_COUNT; ++i) {
      if (g_hooks.tool_window_open) {
        WindowRect r;
        // The rectangle matters only for an open window; write_window_setting ignores it for a
        // closed one.
        int open = g_hooks.tool_window_open(static_cast<ToolWindow>(i), &r);
        check(write_window_setting(open, r, tool_window_keys[i].key_id, file));
      }
      if (i == TOOL_STRUCTURE_LIST)
        check(write_profile_uint(S, IDS_KEY_LEVELLIST_TYPE, settings.levellist_type, file));
    }
    check(write_bool(IDS_KEY_STATUS_BAR, settings.status_bar_shown));
    check(write_bool(IDS_KEY_STATUS_PAGES, settings.page_numbers_shown));
    check(write_bool(IDS_KEY_TOOL_BAR, settings.toolbar_shown));
    if (editor_settings) {
      // The quotes keep the commands' leading blanks, which the file would lose.
      const EditorSettings& es = *editor_settings;
      check(write_profile_string(S, IDS_KEY_EXTERNAL_EDITOR,
                                 ("'" + std::string(es.external_editor) + "'").c_str(), file));
      check(write_profile_string(S, IDS_KEY_SOURCE_FILE_EDITOR,
                                 ("'" + std::string(es.source_file_editor) + "'").c_str(), file));
      check(write_profile_string(S, IDS_KEY_ERR_FILE_EDITOR,
                                 ("'" + std::string(es.error_file_editor) + "'").c_str(), file));
    }
    check(write_profile_uint(S, IDS_KEY_INDENT, settings.indent, file));
    check(write_profile_string(S, IDS_KEY_PROJECT, settings.project_name, file));
    if (g_hooks.save_transfer_options)
      check(g_hooks.save_transfer_options(frame, text(S).c_str(), file));
    check(write_profile_value_id(S, IDS_KEY_WDX_FILE_FORMAT,
                                 settings.wdx_oem ? IDS_WORD_OEM : IDS_WORD_ANSI, file));
    check(write_bool(IDS_KEY_CURLY_BRACKET_INDENT, settings.curly_bracket_indent));
    // Deleted because the source file format written next holds the decision this key only gave a
    // default for.
    check(write_profile_string(S, IDS_KEY_ANSI_TO_OEM_CONVERT, nullptr, file));
    check(write_profile_value_id(S, IDS_KEY_SOURCE_FILE_FORMAT,
                                 settings.source_oem ? IDS_WORD_OEM : IDS_WORD_ANSI, file));
    check(write_profile_value_id(S, IDS_KEY_LINE_BREAK_CODING,
                                 settings.unix_line_ends ? IDS_WORD_UNIX : IDS_WORD_DOS, file));
    check(write_bool(IDS_KEY_COPY_WITHOUT_COMMENT, settings.copy_without_comment));
    // In Java mode default_extension holds the built-in Java extension, and writing it would
    // overwrite the one the user set for normal mode.
    if (!settings.java_mode)
      check(write_profile_string(S, IDS_KEY_DEFAULT_EXTENSION, settings.default_extension, file));
    check(write_bool(IDS_KEY_COPY_LAST_MODIFICATION, settings.copy_options & COPY_LAST_MODIFICATION));
    check(write_bool(IDS_KEY_COPY_SHORT_INFORMATION, settings.copy_options & COPY_SHORT_INFORMATION));
    check(write_bool(IDS_KEY_COPY_SEGMENT_HEADER, settings.copy_options & COPY_SEGMENT_HEADER));
    check(write_bool(IDS_KEY_COPY_BLOCK_COMMENT, settings.copy_options & COPY_BLOCK_COMMENT));
    if (g_hooks.save_program_list) check(g_hooks.save_program_list(file));
    if (editor_settings)
      check(write_profile_uint(S, IDS_KEY_DEFAULT_EDITOR, editor_settings->default_editor, file));
    settings.settings_changed = 0;
  }
  if (mask & SAVE_EDITING_WINDOWS) {
    check(write_profile_string(S, IDS_KEY_MULTI_LINE_EDIT, rect_text(settings.multi_line_edit).c_str(), file));
    check(write_profile_string(S, IDS_KEY_SINGLE_LINE_EDIT, rect_text(settings.single_line_edit).c_str(), file));
    check(write_bool(IDS_KEY_EDIT_UPPERCASE, settings.capitalize_text));
  }
  return ok;
}

namespace {

// A signed decimal number (blanks in front allowed), kept within 16 bits: `beyond` tells
// that it had to be cut, `digits` that it had any.
struct Coordinate {
  int value = 0;
  bool digits = false;
  bool beyond = false;
};

// Moves p past the number and stops at the first character that doesn't belong to it. Without
// digits the value is 0, and p may still have passed blanks and a sign.
Coordinate read_coordinate(const char*& p) {
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  Coordinate c;
  long n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    c.digits = true;
    n = n * 10 + (*p - '0');
    // Cutting at every digit keeps n from overflowing however long the number is. The limit is
    // 32768, not 32767, so that "-32768" passes uncut.
    if (n > 32768) {
      n = 32768;
      c.beyond = true;
    }
  }
  if (negative) n = -n;
  // Only a positive number can still be too large here: "32768" becomes 32767 and is marked as
  // cut, whereas "-40000" was cut in the loop and ends as -32768.
  if (n > 32767) {
    n = 32767;
    c.beyond = true;
  }
  c.value = static_cast<int>(n);
  return c;
}

bool is_rect_separator(char c) { return c == ',' || c == ' ' || c == '\t'; }

}  // namespace

bool operator==(const WindowRect& a, const WindowRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Works on local values and stores them only at the end, so a rejected text leaves *rect
// unchanged. The comma syntax is lenient and accepts whatever a settings file holds; the other one
// refuses malformed text.
bool parse_rect(const char* text, RectSyntax syntax, WindowRect* rect) {
  if (!text || !rect) return false;
  int v[4] = {0, 0, 0, 0};
  const char* p = text;
  if (syntax == RectSyntax::commas) {
    for (int i = 0; i < 4 && p; ++i) {
      v[i] = read_coordinate(p).value;
      // Skipping to the next comma ignores anything behind a number and keeps positions fixed:
      // "10,,30" gives 10, 0, 30, 0. When no comma is left, p becomes null and ends the loop.
      p = std::strchr(p, ',');
      if (p) ++p;
    }
  } else {
    int count = 0;
    for (;;) {
      while (is_rect_separator(*p)) ++p;
      if (!*p) break;
      // One to four numbers are accepted, and the missing ones stay 0: "10 20" gives 10, 20, 0, 0.
      // A fifth is an error.
      if (count == 4) return false;
      const Coordinate c = read_coordinate(p);
      // Refuses a piece without digits, a number that had to be cut to 16 bits, and one with other
      // characters attached, such as "10x".
      if (!c.digits || c.beyond || (*p && !is_rect_separator(*p))) return false;
      v[count++] = c.value;
    }
    if (count == 0) return false;
  }
  *rect = WindowRect{v[0], v[1], v[2], v[3]};
  return true;
}

std::string rect_text(const WindowRect& r) {
  // Four numbers of at most 11 characters, three commas and the NUL need 48 bytes.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d,%d,%d,%d", r.left, r.top, r.right, r.bottom);
  return buf;
}

// Writes the yes word, a comma and the four numbers for an open window, and just the no word for a
// closed one, whose earlier position is thereby dropped. read_window_setting depends on this
// layout.
int write_window_setting(int open, const WindowRect& rect, unsigned key_id, const char* file) {
  std::string value = text(open ? IDS_WORD_YES : IDS_WORD_NO);
  if (open) value += "," + rect_text(rect);
  return write_profile_string(S, key_id, value.c_str(), file);
}

// Returns 0 with *rect unchanged and no command posted unless the value starts with one of the
// three affirmative words. A missing key reads as the no word.
int read_window_setting(unsigned command, WindowRect* rect, unsigned key_id, const char* file) {
  char value[80] = "";
  std::string no = text(IDS_WORD_NO);
  read_profile_string(S, key_id, no.c_str(), value, sizeof value, file);
  // Needed by starts_with_word, which compares with upper-case words.
  ansi_upper(value);
  std::string v = value;
  if (!starts_with_word(v, IDS_WORD_YES) && !starts_with_word(v, IDS_WORD_TRUE) &&
      !starts_with_word(v, IDS_WORD_ONE))
    return 0;
  const char* comma = std::strchr(value, ',');
  WindowRect r;
  if (comma) parse_rect(comma + 1, RectSyntax::commas, &r);
  // The stored position may come from a larger screen, so it is corrected before it is handed out
  // and before the command is posted.
  moved_onto_screen(&r);
  if (rect) *rect = r;
  if (g_hooks.post_frame_command) g_hooks.post_frame_command(command);
  return 1;
}

void reopen_tool_windows() {
  if (settings.tool_windows_reopened) return;
  // Set before the loop, so that a second call, even one made while the windows are being
  // reopened, does nothing.
  settings.tool_windows_reopened = 1;
  for (int i = 0; i < TOOL_WINDOW_COUNT; ++i)
    read_window_setting(tool_window_keys[i].command, &settings.tool_window_rects[i],
                        tool_window_keys[i].key_id, settings_file_name);
}

// The extension must bring its own dot. "A.JAV" with ".TXT" finds the dot at index 1 and becomes
// "A.TXT". On a result of 0 the path is unchanged.
int replace_extension_in_place(char* path, const char* extension, int size) {
  if (!path || !*path || !extension || !*extension || size <= 0) return 0;
  size_t len = std::strlen(path);
  size_t i = len;
  while (i > 0) {
    char c = path[i - 1];
    // Reaching a separator first means that the file name has no extension. The dot in
    // "C:\A.B\FILE" belongs to a directory and must not be touched.
    if (c == ':' || c == '\\' || c == '/') return 0;
    if (c == '.') break;
    --i;
  }
  if (i == 0) return 0;
  size_t dot = i - 1;
  size_t ext_len = std::strlen(extension);
  // The NUL needs a place too: "A.TXT" has 1 + 4 = 5 characters and is refused for a size of 5 but
  // fits in 6.
  if (dot + ext_len >= static_cast<size_t>(size)) return 0;
  std::memcpy(path + dot, extension, ext_len + 1);
  return 1;
}

// Builds the upper-case text that the path keys store: "c:\work" and "*.c" give "C:\WORK\*.C". A
// directory that already ends in a separator gets no second one.
void join_dir_pattern(const char* dir, const char* pattern, char* out, int size) {
  std::string s = dir ? dir : "";
  // An empty directory stays empty: a lone '\' would name the root instead.
  if (!s.empty() && !is_separator(s.back())) s += '\\';
  s += pattern ? pattern : "";
  copy_to(out, size, upper(s));
}

void split_dir_pattern(const char* text_in, char* dir, int dir_size, char* pattern,
                       int pattern_size) {
  std::string typed = text_in ? text_in : "";
  if (typed.size() > 517) typed.resize(517);
  // The typed text goes through the OEM character set, as a DOS name would.
  std::vector<char> buf(typed.begin(), typed.end());
  buf.push_back('\0');
  ansi_upper(buf.data());
  ansi_to_oem(buf.data(), buf.data());
  oem_to_ansi(buf.data(), buf.data());
  PathParts p = split_path(buf.data());

  // Without a typed directory the current one is used, that of the typed drive if there is one:
  // "D:*.C" takes the current directory of D.
  std::string d = p.dir.empty() ? current_directory(p.drive.empty() ? 0 : p.drive[0]) : "";
  if (d.empty()) {
    d = p.drive + p.dir;
    // Drops the trailing separator except for a root: "C:\WORK\" becomes "C:\WORK", while "C:\"
    // has a one-character directory part and stays.
    if (p.dir.size() > 1) d.pop_back();
  }
  copy_to(dir, dir_size, d);
  copy_to(pattern, pattern_size, p.name + p.ext);
}

// Gives the number under which select_open_pair would choose the current open pair again, so the
// two must be changed together. Of several equal pairs the first tested wins, the save pair before
// the others.
int open_pair_type() {
  if (!file_paths) return -1;
  const FilePaths& fp = *file_paths;
  auto equals = [&fp](const char* dir, const char* pattern) {
    return same_text_nocase(fp.open_dir, dir) && same_text_nocase(fp.open_pattern, pattern);
  };
  if (equals(fp.save_dir, fp.save_pattern)) return 0;
  if (equals(fp.source_dir, fp.source_pattern)) return 1;
  if (equals(fp.export_dir, fp.export_pattern)) return 3;
  return -1;
}

void select_open_pair(int type) {
  if (!file_paths) return;
  FilePaths& fp = *file_paths;
  // The save pair is the default for every type other than 1 and 3, so an unknown number in the
  // settings file still gives a usable pair.
  const char* dir = fp.save_dir;
  const char* pattern = fp.save_pattern;
  if (type == 1) {
    dir = fp.source_dir;
    pattern = fp.source_pattern;
  } else if (type == 3) {
    dir = fp.export_dir;
    pattern = fp.export_pattern;
  }
  copy_to(fp.open_dir, std::string(dir));
  copy_to(fp.open_pattern, std::string(pattern));
}

// "txt" and ".txt" both give ".TXT" and the result 4. The result is the length actually stored, so
// a text cut by a small buffer counts with its cut length; empty input gives 0 and an empty text.
int normalize_extension_text(const char* typed, char* out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = '\0';
  if (!typed || !*typed) return 0;
  std::string s = typed;
  if (s[0] != '.') s = "." + s;
  copy_to(out, size, upper(s));
  return static_cast<int>(std::strlen(out));
}

// Takes the extension as it is, so the caller must supply the dot. The save pattern follows the
// change, even when the new extension is empty.
void set_default_extension(const char* extension) {
  std::string ext = extension ? extension : "";
  copy_to(settings.default_extension, ext);
  if (!file_paths) return;
  std::string pattern = file_paths->save_pattern;
  size_t dot = pattern.rfind('.');
  // Only the part from the last dot on is replaced: "PLAN.C" with ".JAV" gives "PLAN.JAV". A
  // pattern without a dot is replaced as a whole, so "PLAN" gives "*.JAV".
  pattern = dot == std::string::npos ? "*" + ext : pattern.substr(0, dot) + ext;
  copy_to(file_paths->save_pattern, pattern);
}

// Accepts a number from 0 to 16 with blanks around it and nothing else. *indent is written only on
// success, and a null indent makes the call a mere check.
int parse_indent_text(const char* text_in, std::uint16_t* indent) {
  if (!text_in) return 0;
  const char* p = text_in;
  while (*p == ' ') ++p;
  unsigned n = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Digits stop being added once n is above 16, so a long number cannot overflow: "99999" stays
    // at 99 and is refused below, while "007" gives 7.
    if (n <= 16) n = n * 10 + static_cast<unsigned>(*p - '0');
    ++digits;
  }
  while (*p == ' ') ++p;
  if (!digits || *p || n > 16) return 0;
  if (indent) *indent = static_cast<std::uint16_t>(n);
  return 1;
}

}  // namespace zent
