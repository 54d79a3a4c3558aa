// The records behind the Save settings and Source attributes dialogs: their start values,
// the checks of OK and taking an accepted record over into the settings.
#include "app/settings_dialogs.h"

#include "core/platform/codepage.h"
#include "core/platform/message_box.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"

#include <cstring>
#include <string>

namespace zent {

namespace {

// Until a host is installed both members are null, so code that calls through this record has to
// test each one first.
SettingsDialogHost g_host;

// Cuts the text to fit and terminates it: with size 8 a text of 10 characters keeps its first 7
// and the NUL. A null buffer or a size below 1 writes nothing.
void copy_text(char* out, int size, const std::string& s) {
  if (!out || size <= 0) return;
  size_t n = s.size() < static_cast<size_t>(size) ? s.size() : static_cast<size_t>(size) - 1;
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// Where the directory of a path ends: at its last separator, which is kept only when it
// follows a drive colon (a root such as C:\).
std::string directory_part(const std::string& path, size_t last) {
  if (last == 0) return path.substr(0, 1);  // "\NAME": the root of the current drive
  // The last separator of "C:\A.CPP" is at 2, right after the colon, so "C:\" comes back; that of
  // "C:\SRC\A.CPP" is at 6 and gives "C:\SRC". Without its separator a root would turn into "C:",
  // the drive's current directory.
  if (path[last - 1] == ':') return path.substr(0, last + 1);
  return path.substr(0, last);
}

size_t last_separator(const std::string& s) {
  // The index runs one ahead of the character it tests, because an unsigned index could not drop
  // below 0 to end the loop.
  for (size_t i = s.size(); i > 0; --i)
    if (is_separator(s[i - 1])) return i - 1;
  return std::string::npos;
}

}  // namespace

// The record is copied whole, so a null member in a later call also replaces the function
// installed before.
void set_settings_dialog_host(const SettingsDialogHost& host) { g_host = host; }
const SettingsDialogHost& settings_dialog_host() { return g_host; }

// --- Save settings ----------------------------------------------------------------------------

SaveSettingsChoice save_settings_begin() {
  // Zeroed first, so that without file paths the three texts are empty and the type is 0, while
  // the mask still has its boxes checked.
  SaveSettingsChoice c{};
  c.mask = SAVE_OPTIONS | SAVE_SOURCE_PATH | SAVE_INSERT_PATH | SAVE_EDITING_WINDOWS |
           SAVE_EXPORT_PATH | SAVE_OPEN_TYPE;
  if (!file_paths) return c;
  const FilePaths& fp = *file_paths;
  join_dir_pattern(fp.save_dir, fp.save_pattern, c.source_text, sizeof c.source_text);
  join_dir_pattern(fp.insert_dir, fp.insert_pattern, c.insert_text, sizeof c.insert_text);
  join_dir_pattern(fp.export_dir, fp.export_pattern, c.export_text, sizeof c.export_text);
  int type = open_pair_type();
  c.open_type = type < 0 ? 0 : type;
  return c;
}

std::vector<OpenTypeEntry> open_type_entries(bool (*has_box)(int check_box, void* data),
                                             void* data) {
  // The types are not list positions: type 3 stands third here, and moves up when an earlier box
  // is missing.
  static const OpenTypeEntry all[] = {{52, 0}, {54, 1}, {57, 3}};
  std::vector<OpenTypeEntry> entries;
  for (const OpenTypeEntry& e : all)
    if (!has_box || has_box(e.check_box, data)) entries.push_back(e);
  return entries;
}

// Returns a position in the list, not a type. With boxes 52 and 57 only, open type 3 gives 1. An
// empty list gives 0 too, so 0 does not prove that an entry exists.
int initial_open_type_index(const std::vector<OpenTypeEntry>& entries) {
  int type = open_pair_type();
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].type == type) return static_cast<int>(i);
  return 0;
}

void save_settings_take(const SaveSettingsChoice& choice) {
  if (!file_paths) return;
  FilePaths& fp = *file_paths;
  split_dir_pattern(choice.source_text, fp.save_dir, sizeof fp.save_dir, fp.save_pattern,
                    sizeof fp.save_pattern);
  split_dir_pattern(choice.insert_text, fp.insert_dir, sizeof fp.insert_dir, fp.insert_pattern,
                    sizeof fp.insert_pattern);
  split_dir_pattern(choice.export_text, fp.export_dir, sizeof fp.export_dir, fp.export_pattern,
                    sizeof fp.export_pattern);
  // Comes after the three splits, so that the open pair is copied from the newly typed directories
  // and patterns and not from the old ones.
  select_open_pair(choice.open_type);
}

int save_settings_write(void* frame, unsigned mask, void (*progress)(int begin)) {
  if (!mask) return 0;
  if (progress) progress(1);
  int ok = save_settings_keys(frame, mask);
  // Ends the busy state before the result is looked at, so it is over on failure too and before
  // the message box waits for the user.
  if (progress) progress(0);
  if (ok) return 1;
  message_box(IDS_MSG_UNABLE_TO_WRITE, 0, 0, settings_file_name);
  return 0;
}

void split_browse_text(const char* text_in, char* dir, int dir_size, char* pattern,
                       int pattern_size) {
  std::string s = text_in ? text_in : "";
  // The cut comes before the search, so a separator beyond the first 517 characters does not count
  // for the split.
  if (s.size() > 517) s.resize(517);
  size_t last = last_separator(s);
  if (last == std::string::npos) {
    // No directory typed: a drive alone ("C:*.CPP") starts on that drive.
    size_t colon = s.size() >= 2 && s[1] == ':' ? 2 : 0;
    copy_text(dir, dir_size, s.substr(0, colon));
    copy_text(pattern, pattern_size, s.substr(colon));
    return;
  }
  copy_text(dir, dir_size, directory_part(s, last));
  copy_text(pattern, pattern_size, s.substr(last + 1));
}

void browse_result_text(const char* chosen_dir, const char* pattern, char* out, int size) {
  std::string s = chosen_dir ? chosen_dir : "";
  // A root such as "C:\" already ends in its separator and gets no second one. An empty directory
  // gets none either, which leaves the pattern alone instead of moving it to the root.
  if (!s.empty() && !is_separator(s.back())) s += '\\';
  s += pattern ? pattern : "";
  copy_text(out, size, s);
}

void chosen_directory(const char* path, char* out, int size) {
  std::string s = path ? path : "";
  size_t last = last_separator(s);
  copy_text(out, size, last == std::string::npos ? std::string() : directory_part(s, last));
}

// Field 71 gives string 42 and field 74 gives 45. Ids up to 29 give 0, since the subtraction would
// otherwise reach 0 or wrap to a huge unsigned value.
unsigned browse_title_id(int edit_id) { return edit_id > 29 ? static_cast<unsigned>(edit_id - 29) : 0; }

// --- Source attributes --------------------------------------------------------------------------

SourceAttributes source_attributes_begin() {
  SourceAttributes a{};
  const char* ext = settings.default_extension;
  if (*ext == '.') ++ext;
  copy_text(a.extension, sizeof a.extension, ext);
  copy_text(a.indent, sizeof a.indent, std::to_string(settings.indent));
  a.oem = settings.source_oem;
  a.unix_line_ends = settings.unix_line_ends;
  a.curly_bracket_indent = settings.curly_bracket_indent;
  a.copy_without_comment = settings.copy_without_comment;
  a.copy_options = settings.copy_options;
  return a;
}

SourceAttributesCheck check_source_attributes(const SourceAttributes& typed, bool java_mode,
                                              std::uint16_t* indent, char* extension,
                                              int extension_size) {
  if (!parse_indent_text(typed.indent, indent)) return SourceAttributesCheck::bad_indent;
  // Emptied before the mode is looked at, so Java mode returns ok with an empty extension, which
  // apply_source_attributes leaves unused. A bad indent returns earlier and does not touch the
  // buffer.
  if (extension && extension_size > 0) extension[0] = '\0';
  if (java_mode) return SourceAttributesCheck::ok;
  char ext[16];
  normalize_extension_text(typed.extension, ext, sizeof ext);
  // An empty field would leave files without any extension; the check refuses it as it
  // refuses a forbidden one.
  if (!ext[0] || !is_allowed_extension(ext, 1)) return SourceAttributesCheck::bad_extension;
  copy_text(extension, extension_size, ext);
  return SourceAttributesCheck::ok;
}

int apply_source_attributes(const SourceAttributes& typed, bool java_mode, std::uint16_t indent,
                            const char* extension) {
  // Copies taken before the first assignment are what the comparison at the end works against. The
  // save pattern needs its own, as it lives in the file paths and not in the settings.
  Settings before = settings;
  char save_pattern_before[sizeof file_paths->save_pattern] = "";
  if (file_paths) std::memcpy(save_pattern_before, file_paths->save_pattern, sizeof save_pattern_before);

  if (!java_mode && extension && *extension) set_default_extension(extension);
  settings.indent = indent;
  settings.source_oem = typed.oem ? 1 : 0;
  // Only list index 1 means UNIX; any other value is stored as 0. The neighbouring flags take any
  // nonzero value as 1.
  settings.unix_line_ends = typed.unix_line_ends == 1 ? 1 : 0;
  settings.curly_bracket_indent = typed.curly_bracket_indent ? 1 : 0;
  settings.copy_without_comment = typed.copy_without_comment ? 1 : 0;
  settings.copy_options = typed.copy_options & (COPY_LAST_MODIFICATION | COPY_SHORT_INFORMATION |
                                                COPY_SEGMENT_HEADER | COPY_BLOCK_COMMENT);

  bool changed = std::strcmp(before.default_extension, settings.default_extension) != 0 ||
                 before.indent != settings.indent || before.source_oem != settings.source_oem ||
                 before.unix_line_ends != settings.unix_line_ends ||
                 before.curly_bracket_indent != settings.curly_bracket_indent ||
                 before.copy_without_comment != settings.copy_without_comment ||
                 before.copy_options != settings.copy_options ||
                 (file_paths && std::strcmp(save_pattern_before, file_paths->save_pattern) != 0);
  // Set but not cleared here, so a change noted earlier and not yet saved survives an OK that
  // alters nothing.
  if (changed) settings.settings_changed = 1;
  return changed ? 1 : 0;
}

}  // namespace zent
