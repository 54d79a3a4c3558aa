// The file dialogs' rules: filter lists, patterns, proposed names, extensions, the checks of
// the save dialogs at OK and the preview of a selected file.
#include "app/file_dialogs.h"

#include "core/document/document.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/formats/text_stream.h"
#include "core/platform/codepage.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"
#include "core/source/source_header.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace zent {

namespace {

// The extension of generated files: a text of its own, empty in this edition.
constexpr unsigned kGenerateExtensionId = 197;

// Works on its own copy, char by char through ansi_upper_char, so the caller's text stays as it
// was and the length does not change.
std::string upper(std::string s) {
  for (char& c : s) c = ansi_upper_char(c);
  return s;
}

std::string lower(std::string s) {
  for (char& c : s) c = ansi_lower_char(c);
  return s;
}

// The filter and extension rules compare through this, so "*.vr" and "*.VR" count as one pattern.
bool same_nocase(const std::string& a, const std::string& b) {
  return same_text_nocase(a.c_str(), b.c_str());
}

// The colon counts as well, so in "C:NAME.VR" the last component is "NAME.VR" and not the whole
// text.
bool is_path_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

// Where the last path component of a name starts.
std::size_t last_component(const char* name) {
  // Ends as the index just after the last separator: 7 for "C:\SRC\A.VR", 0 for a bare name. A
  // name ending in a separator gives its full length, that is, an empty component.
  std::size_t start = 0;
  for (std::size_t i = 0; name[i]; ++i)
    if (is_path_separator(name[i])) start = i + 1;
  return start;
}

// The name without its extension (file_name_extension), and the extension.
std::string without_extension(const std::string& name) {
  // The returned pointer lies inside name, so the difference of the two pointers is the length to
  // keep: "C:\A.B\NAME.VR" keeps "C:\A.B\NAME". A name with no dot in its last component comes
  // back whole.
  const char* ext = file_name_extension(name.c_str());
  return ext ? name.substr(0, static_cast<std::size_t>(ext - name.c_str())) : name;
}

// The dot belongs to the result. "NAME." gives "." while "NAME" gives an empty string, and the
// pattern code relies on that difference.
std::string extension_of(const std::string& name) {
  const char* ext = file_name_extension(name.c_str());
  return ext ? ext : "";
}

// The name with `extension` (with its dot, or empty for none) in place of its own.
std::string with_extension(const std::string& name, const std::string& extension) {
  return without_extension(name) + extension;
}

std::string file_name_only(const std::string& path) {
  return path.substr(last_component(path.c_str()));
}

// "vr" becomes ".vr" and ".vr" stays. An empty extension stays empty instead of turning into a
// lone dot, so adding it to a name changes nothing.
std::string dotted(std::string extension) {
  if (!extension.empty() && extension[0] != '.') extension.insert(extension.begin(), '.');
  return extension;
}

// --- Filter lists ----------------------------------------------------------------------------

std::string source_description() {
  return text(settings.java_mode ? IDS_FILTER_JAVA_SOURCE_FILES : IDS_FILTER_SOURCE_FILES);
}

std::string edition_pattern() {
  return "*" + text(settings.java_mode ? IDS_JAVA_EXTENSION : IDS_DEFAULT_EXTENSION);
}
std::string interchange_pattern() { return "*" + text(IDS_WDX_EXTENSION); }
std::string default_extension_pattern() { return std::string("*") + settings.default_extension; }

bool is_c_pattern(const std::string& p) {
  return same_nocase(p, "*" + text(IDS_CXX_EXTENSION)) ||
         same_nocase(p, "*" + text(IDS_C_EXTENSION)) || same_nocase(p, "*" + text(IDS_H_EXTENSION));
}

// Patterns that get no extra entry of their own from the given, save or configured pattern in
// build_file_filter. With java_mode set the C, C++ and header patterns do not count, because the
// list then has no fixed entries for them.
bool is_standard_pattern(const std::string& p) {
  return same_nocase(p, text(IDS_ALL_FILES_PATTERN)) || same_nocase(p, default_extension_pattern()) ||
         same_nocase(p, edition_pattern()) || same_nocase(p, interchange_pattern()) ||
         (!settings.java_mode && is_c_pattern(p)) || same_nocase(p, "*.VR") ||
         same_nocase(p, "*.VRX");
}

// A standard description made to name another pattern: the text from its first '*' up to
// its ')' is replaced by the pattern.
std::string described(const std::string& description, const std::string& pattern) {
  // A description of the form "Text (*.A;*.B)" with pattern "*.C" becomes "Text (*.C)". Without a
  // star the description is returned unchanged; without a later ')' everything from the star on is
  // replaced.
  std::size_t star = description.find('*');
  if (star == std::string::npos) return description;
  std::size_t close = description.find(')', star);
  if (close == std::string::npos) close = description.size();
  return description.substr(0, star) + pattern + description.substr(close);
}

// Writes the list form the Windows file dialogs take: description NUL pattern NUL for each entry,
// one more NUL at the end. The caller owns the buffer, which must hold at least two bytes for
// finish.
class FilterList {
 public:
  FilterList(char* buffer, std::size_t size) : buffer_(buffer), size_(size) {}

  // An entry that does not fit (with the final NUL after it) is left out, and so is every
  // later one: the list stays in its order.
  void add(const std::string& description, const std::string& pattern) {
    if (full_) return;
    std::size_t need = description.size() + 1 + pattern.size() + 1;
    // The extra 1 keeps a byte free for the NUL that finish writes. With 10 bytes, "A" and "*.*"
    // need 6 and fit (7 in all); a second such entry would need 13, so the list is closed at 6.
    if (used_ + need + 1 > size_) {
      full_ = true;
      return;
    }
    std::memcpy(buffer_ + used_, description.c_str(), description.size() + 1);
    used_ += description.size() + 1;
    std::memcpy(buffer_ + used_, pattern.c_str(), pattern.size() + 1);
    used_ += pattern.size() + 1;
  }

  // The list ends with one more NUL; an empty list is two NULs.
  std::size_t finish() {
    // add has kept this byte free, so the write stays inside the buffer. The returned count
    // includes the closing NUL.
    buffer_[used_] = '\0';
    if (used_ == 0) {
      buffer_[1] = '\0';
      return 2;
    }
    return used_ + 1;
  }

 private:
  char* buffer_;
  std::size_t size_;
  std::size_t used_ = 0;
  bool full_ = false;
};

// Empty for dialog types that initial_dialog_pattern has no settings for, and callers test for
// that before adding an entry.
std::string configured_pattern(FileDialogType type) {
  char buffer[260];
  initial_dialog_pattern(buffer, sizeof buffer, type);
  return buffer;
}

// --- Proposed names --------------------------------------------------------------------------

DocumentFile* target_file(int kind) {
  // Kinds 1, 2 and 5 are the current, generated and exported file. The result can be null for
  // these too when no record is set, so callers check it before reading the path.
  switch (kind) {
    case 1: return current_file;
    case 2: return generate_file;
    case 5: return export_file;
    default: return nullptr;
  }
}

// "*.ABC" and a bare "ABC" both give ".ABC". "*.*", "*." and a null pattern leave nothing usable
// and return the fallback, which is passed on as it is and must already carry its dot.
std::string pattern_extension(const char* pattern, const std::string& fallback) {
  std::string p = pattern ? pattern : "";
  std::size_t dot = p.rfind('.');
  std::string ext = dot == std::string::npos ? p : p.substr(dot + 1);
  // A wildcard is no extension to give a file.
  if (ext.find_first_of("*?") != std::string::npos) ext.clear();
  return ext.empty() ? fallback : "." + ext;
}

// The extension each target kind gives its files: Save as that of the save pattern, Export
// as that of the export pattern, Generate as the generate extension.
std::string target_extension(int kind) {
  switch (kind) {
    case 1: return pattern_extension(file_paths ? file_paths->save_pattern : "", settings.default_extension);
    case 2: return dotted(text(kGenerateExtensionId));
    case 5:
      return pattern_extension(file_paths ? file_paths->export_pattern : "", text(IDS_WDX_EXTENSION));
    default: return "";
  }
}

// --- Preview ---------------------------------------------------------------------------------

// The program-wide values that reading a diagram header changes, kept for the preview: the
// file's description and the load's outcome.
class ReaderStateScope {
 public:
  // The format_ member is declared first, so it is built before the two flags are copied and
  // destroyed after they are put back. Copying is disabled because a second object would restore
  // the same globals again.
  ReaderStateScope() : load_ok_(load_ok), reported_(format_error_reported) {}
  ~ReaderStateScope() {
    load_ok = load_ok_;
    format_error_reported = reported_;
  }
  ReaderStateScope(const ReaderStateScope&) = delete;
  ReaderStateScope& operator=(const ReaderStateScope&) = delete;

 private:
  FormatScope format_;
  std::uint16_t load_ok_;
  std::uint16_t reported_;
};

// A tree string at the stream's position that may not reach beyond `end`.
std::string bounded_tree_string(TextStream* s, std::int64_t end) {
  // The limit is program-wide, so the previous one is put back right after the read; otherwise
  // later reads would still stop at this chunk's end. The text is copied before its block is
  // freed, and a read that cleared load_ok yields an empty string, not a partial one.
  std::int64_t previous = set_element_read_limit(end);
  char* t = read_tree_string(nullptr, s);
  set_element_read_limit(previous);
  std::string result = t && load_ok ? t : "";
  free_block(t);
  return result;
}

void read_binary_preview(TextStream* s, FilePreview* preview) {
  // The header is read into a throwaway record, so previewing a file does not overwrite the record
  // of the open document. load_ok is set first because the code below takes a zero in it as a
  // failure of this read.
  DocumentFile probe{};
  load_ok = 1;
  if (!read_diagram_header(s, &probe, false, DOC_SOURCE_FILE)) return;
  // Files before 3.0 keep these strings in a fixed order right after the header, with no chunk
  // length to bound them, hence the -1. Version 2.0 gives neither string, 2.2 only the short
  // information, 2.4 both. The first string must be read even to reach the second.
  if (compare_versions(file_version, "3.0") < 0) {
    file_format_subversion = 1;
    if (compare_versions(file_version, "2.1") >= 0) {
      preview->short_info = bounded_tree_string(s, -1);
      if (!load_ok) return;
    }
    if (compare_versions(file_version, "2.4") >= 0)
      preview->last_modification = bounded_tree_string(s, -1);
    return;
  }
  // From 3.0 on the file is a run of chunks, which may come in any order. The loop ends at ENDI,
  // at a header that cannot be read, or at the first failed read or skip; strings found before
  // that stay in the preview.
  while (load_ok) {
    char tag[4];
    std::uint16_t version = 0;
    std::uint32_t length = 0;
    if (read_chunk_header(s, tag, &version, &length) != 0) return;
    // The position just after the chunk header, from which both the end of the body and the later
    // skip are counted.
    std::int32_t body = stream_tell(s);
    // Added in 64 bits because length is an unsigned 32-bit value from the file and the sum could
    // wrap. A body at 100 with length 40 ends at 140; an end above INT32_MAX cannot be a stream
    // position here and stops the preview.
    const std::int64_t end = static_cast<std::int64_t>(body) + length;
    if (body < 0 || end > INT32_MAX) return;
    if (std::memcmp(tag, "ENDI", 4) == 0) return;
    // The tag is four bytes without a NUL, so it is compared with memcmp. A KINF or DATE chunk of
    // a newer version than tested here is not read, just skipped like an unknown one.
    if (std::memcmp(tag, "KINF", 4) == 0 && version == 1)
      preview->short_info = bounded_tree_string(s, end);
    else if (std::memcmp(tag, "DATE", 4) == 0 && version <= 2)
      preview->last_modification = bounded_tree_string(s, end);
    // The skip starts from the body's position and length, not from where the string read stopped,
    // so a chunk holding more than its string still leads to the next header.
    if (!load_ok || skip_chunk(s, body, length) != 0) return;
  }
}

// Picks the reader by the detected kind: binary diagrams go through their header and chunks, the
// rest through the source header. A VRX binary can be previewed but is marked as not writable.
void read_stream_preview(TextStream* s, FilePreview* preview) {
  const FileKind kind = detect_file_kind(s);
  if (kind == FILE_KIND_BINARY || kind == FILE_KIND_VRX_BINARY) {
    read_binary_preview(s, preview);
    if (kind == FILE_KIND_VRX_BINARY) preview->writable = false;
    return;
  }
  // Both start as null because the header may supply just one of them or none. The blocks belong
  // to this function, which copies them into the preview and then frees them, also when the header
  // was not read.
  char* info = nullptr;
  char* stamp = nullptr;
  if (read_source_header(s, &info, &stamp)) {
    if (info) preview->short_info = info;
    if (stamp) preview->last_modification = stamp;
  }
  free_block(info);
  free_block(stamp);
}

}  // namespace

// --- Extensions ----------------------------------------------------------------------------

const char* file_name_extension(const char* name) {
  // Searches the last component alone, so a dot in a directory name is no extension: "C:\A.B\NAME"
  // gives null. The result points into name at the last dot, ".GZ" for "A.TAR.GZ", and is valid
  // only as long as name is.
  if (!name) return nullptr;
  const char* component = name + last_component(name);
  return std::strrchr(component, '.');
}

bool is_file_pattern(const char* name) { return name && std::strpbrk(name, "*?"); }

int is_allowed_extension(const char* name, int show_message) {
  // Wildcard patterns and names without an extension pass, since there is no extension to judge
  // yet. The save check therefore adds the default extension before it comes here.
  if (!name || is_file_pattern(name)) return 1;
  const char* dot = file_name_extension(name);
  if (!dot) return 1;
  const std::string ext = upper(dot);
  // The clean copy texts are stored without a dot, unlike the others in the list, so one is put in
  // front.
  const std::string clean_copy =
      "." + text(settings.java_mode ? IDS_JAVA_CLEAN_COPY_EXTENSION : IDS_CLEAN_COPY_EXTENSION);
  const std::string refused[] = {
      text(IDS_ERROR_FILE_EXTENSION), text(IDS_PROGRAM_EXTENSION), text(IDS_LIBRARY_EXTENSION),
      text(IDS_JOB_FILE_EXTENSION),   text(IDS_JOB_ERROR_EXTENSION), clean_copy,
  };
  for (const std::string& r : refused) {
    // An empty text, or a lone dot left by an empty clean copy text, must not refuse anything;
    // otherwise "NAME." would be rejected. The message gets the extension without its dot.
    if (r.size() < 2 || ext != upper(r)) continue;
    if (show_message) message_box(IDS_MSG_EXTENSION_NOT_ALLOWED, BOX_OK, 0, ext.c_str() + 1);
    return 0;
  }
  return 1;
}

// Returns 1 only when the name was changed. "NAME" with "vr" becomes "NAME.vr"; "NAME." already
// counts as having an extension and stays. If the result and its NUL do not fit in size, the name
// is left whole rather than cut.
int add_default_extension(char* name, std::size_t size, const char* extension) {
  if (!name || !extension || !*extension) return 0;
  if (file_name_extension(name)) return 0;
  std::string result = std::string(name) + dotted(extension);
  if (result.size() + 1 > size) return 0;
  std::memcpy(name, result.c_str(), result.size() + 1);
  return 1;
}

void complete_file_pattern(char* text_buffer, std::size_t size) {
  if (!text_buffer || file_name_extension(text_buffer)) return;
  // Two characters and the NUL are added, hence n + 3: "ABC" becomes "ABC.*" and needs 6 bytes.
  // Without the room the text stays as typed.
  std::size_t n = std::strlen(text_buffer);
  if (n + 3 > size) return;
  std::memcpy(text_buffer + n, ".*", 3);
}

// --- Filter lists and patterns -------------------------------------------------------------

std::size_t build_file_filter(char* buffer, std::size_t size, FileDialogType type,
                              const char* pattern_text) {
  // FilterList::finish may write two bytes, so a smaller buffer is refused here with 0 and nothing
  // is written.
  if (!buffer || size < 2) return 0;
  FilterList list(buffer, size);
  const std::string given = pattern_text ? pattern_text : "";
  const bool java = settings.java_mode != 0;
  const bool save_like = type == FILE_DIALOG_OPEN || type == FILE_DIALOG_SAVE_AS ||
                         type == FILE_DIALOG_INSERT;
  const std::uint16_t insert_index = file_paths ? file_paths->insert_filter_index : 0;
  // In the Insert dialog the given pattern belongs to the group chosen last: index 0 makes it a
  // source pattern, index 3 an export pattern further down. This keeps an export pattern from
  // being listed under the source description.
  const bool insert_sources = type != FILE_DIALOG_INSERT || insert_index == 0;
  const std::string configured = configured_pattern(type);
  const std::string source_desc = source_description();
  const std::string wdx = interchange_pattern();

  if (save_like) {
    // A given pattern equal to the configured one is left to the configured entry below, so
    // "*.TXT" in both appears once. Entries are added in order of preference, and
    // find_filter_index returns the first match.
    if (!given.empty() && !is_standard_pattern(given) && !same_nocase(given, configured) &&
        insert_sources)
      list.add(described(source_desc, given), given);
    if (type == FILE_DIALOG_INSERT && file_paths) {
      const std::string save = file_paths->save_pattern;
      if (!save.empty() && !same_nocase(save, given) && !is_standard_pattern(save))
        list.add(described(source_desc, save), save);
    }
    if (!configured.empty() && !is_standard_pattern(configured) && insert_sources)
      list.add(described(source_desc, configured), configured);
    // The default extension gets its own entry only when it differs from the patterns named here.
    // In Java mode a C, C++ or header default does get one, because the three fixed entries for
    // them are not added.
    const std::string def = default_extension_pattern();
    if (!same_nocase(def, text(IDS_ALL_FILES_PATTERN)) && !same_nocase(def, edition_pattern()) &&
        !same_nocase(def, wdx) && (java || !is_c_pattern(def)))
      list.add(described(source_desc, def), def);
    list.add(described(source_desc, edition_pattern()), edition_pattern());
    if (!java) {
      list.add(text(IDS_FILTER_CXX_FILES), "*" + text(IDS_CXX_EXTENSION));
      list.add(text(IDS_FILTER_C_FILES), "*" + text(IDS_C_EXTENSION));
      list.add(text(IDS_FILTER_H_FILES), "*" + text(IDS_H_EXTENSION));
    }
  }
  if (type == FILE_DIALOG_OPEN || type == FILE_DIALOG_INSERT) list.add(text(IDS_FILTER_VRX_FILES), "*.VRX");
  if (type == FILE_DIALOG_OPEN || type == FILE_DIALOG_INSERT || type == FILE_DIALOG_EXPORT_AS) {
    // The export description serves the given pattern, the saved export pattern and the
    // interchange pattern in turn, with each comparison keeping a repeated pattern out.
    const std::string export_desc = text(IDS_FILTER_EXPORT_FILES);
    if ((type == FILE_DIALOG_EXPORT_AS || (type == FILE_DIALOG_INSERT && insert_index == 3)) &&
        !given.empty() && !same_nocase(given, wdx))
      list.add(described(export_desc, given), given);
    if (type != FILE_DIALOG_EXPORT_AS && file_paths) {
      const std::string exp = file_paths->export_pattern;
      if (!exp.empty() && !same_nocase(exp, given) && !same_nocase(exp, wdx))
        list.add(described(export_desc, exp), exp);
    }
    list.add(described(export_desc, wdx), wdx);
  }
  if (type == FILE_DIALOG_PROGRAM)
    list.add(text(IDS_FILTER_PROGRAMS), text(IDS_FILTER_PROGRAM_PATTERNS));
  // The host editions' files (type 7) have no description in this edition, and an empty
  // description would end the list there (it reads as the final NUL): no entry for them.
  list.add(text(IDS_FILTER_ALL_FILES), text(IDS_ALL_FILES_PATTERN));
  return list.finish();
}

void initial_dialog_pattern(char* buffer, std::size_t size, FileDialogType type) {
  if (!buffer || size == 0) return;
  // Emptied before the switch, so a type without settings returns with an empty pattern instead of
  // old buffer contents.
  buffer[0] = '\0';
  char value[260] = "";
  switch (type) {
    // Open and Save as share one pattern: the save path's setting wins, and the open path is read
    // only when that one is empty.
    case FILE_DIALOG_OPEN:
    case FILE_DIALOG_SAVE_AS:
      read_profile_string(IDS_SECTION_SETTINGS, IDS_KEY_SAVE_PATH, "", value, sizeof value,
                          settings_file_name);
      if (!value[0])
        read_profile_string(IDS_SECTION_SETTINGS, IDS_KEY_OPEN_PATH, "", value, sizeof value,
                            settings_file_name);
      break;
    case FILE_DIALOG_GENERATE_AS:
      read_profile_string_keyname(IDS_SECTION_SETTINGS, "SourcePath", "", value, sizeof value,
                                  settings_file_name);
      break;
    case FILE_DIALOG_INSERT:
      read_profile_string(IDS_SECTION_SETTINGS, IDS_KEY_FILE_PATH, "", value, sizeof value,
                          settings_file_name);
      break;
    case FILE_DIALOG_EXPORT_AS:
      read_profile_string(IDS_SECTION_SETTINGS, IDS_KEY_EXPORT_PATH, "", value, sizeof value,
                          settings_file_name);
      break;
    default:
      return;
  }
  std::string pattern;
  if (value[0]) {
    // The setting may hold a full path, of which only the last component counts. "C:\SRC\*.vr"
    // gives "*.VR", "C:\SRC\ABC" gives "ABC.", and "C:\SRC\" gives "*.", since a missing base
    // becomes a star and a missing extension a dot.
    const std::string name = file_name_only(value);
    const std::string base = without_extension(name);
    const std::string ext = extension_of(name);
    pattern = (base.empty() ? "*" : base) + (ext.empty() ? "." : ext);
  } else if (type == FILE_DIALOG_GENERATE_AS) {
    pattern = "*" + dotted(text(kGenerateExtensionId));
  } else if (type == FILE_DIALOG_EXPORT_AS) {
    pattern = interchange_pattern();
  } else {
    pattern = default_extension_pattern();
  }
  copy_bounded(buffer, upper(pattern).c_str(), size);
}

int find_filter_index(const char* filter_list, const char* pattern) {
  // The index counts from 1, as the Windows dialogs count filters, and 1 is also the answer when
  // nothing matches. In a list with the patterns "*.VR" and "*.*", looking for "*.*" gives 2. The
  // list must end with the double NUL that FilterList writes.
  if (!filter_list || !pattern) return 1;
  const std::string wanted = pattern;
  int index = 1;
  for (const char* p = filter_list; *p; ++index) {
    const char* entry_pattern = p + std::strlen(p) + 1;
    if (same_nocase(entry_pattern, wanted)) return index;
    if (!*entry_pattern) break;  // a description without its pattern ends the list
    p = entry_pattern + std::strlen(entry_pattern) + 1;
  }
  return 1;
}

char* propose_target_name(char* buffer, std::size_t size, int kind, const char* pattern,
                          const char* base_directory) {
  if (!buffer || size == 0) return buffer;
  // Sources for the name are tried in this order: the target's own file, another open file, the
  // converted file, the pattern. The first one that has a name wins.
  const std::string ext = target_extension(kind);
  const char* base = base_directory ? base_directory : "";
  std::string name;
  DocumentFile* own = target_file(kind);
  if (own && own->path[0]) {
    name = path_relative_to(own->path, base);
  } else {
    // Only the file name is taken from another record, without its directory, and the target's
    // extension replaces its own. For an export while "C:\SRC\A.VR" is open, the proposal is "A"
    // with the export extension.
    for (int other : {1, 2, 5}) {
      DocumentFile* file = target_file(other);
      if (other == kind || !file || !file->path[0]) continue;
      name = with_extension(file_name_only(file->path), ext);
      break;
    }
    if (name.empty() && converted_file_name[0])
      name = with_extension(path_relative_to(converted_file_name, base), ext);
    if (name.empty()) {
      name = pattern ? pattern : "";
      const std::string own_ext = extension_of(name);
      // A pattern whose extension belongs to another kind of target would propose the wrong sort
      // of file, so its extension is exchanged: "*.VR" for an export becomes "*" with the export
      // extension. An extension that no kind claims is kept.
      bool foreign = same_nocase(own_ext, ".VR") || same_nocase(own_ext, ".VRX");
      for (int other : {1, 2, 5})
        if (other != kind && !own_ext.empty() && same_nocase(own_ext, target_extension(other)))
          foreign = true;
      if (foreign) name = with_extension(name, ext);
    }
  }
  copy_bounded(buffer, name.c_str(), size);
  return buffer;
}

int take_pattern_from_name(char* pattern_field, std::size_t field_size, const char* name) {
  if (!pattern_field || !name) return 0;
  // "C:\SRC\A.cpp" gives "*.CPP" and a name without an extension gives "*.". If that does not fit,
  // the field keeps its old pattern and the result is 0.
  const std::string pattern = upper("*" + (extension_of(name).empty() ? "." : extension_of(name)));
  if (pattern.size() + 1 > field_size) return 0;
  std::memcpy(pattern_field, pattern.c_str(), pattern.size() + 1);
  return 1;
}

// --- The checks of the save dialogs ---------------------------------------------------------

WriteProbe probe_target_file(const char* path) {
  // Opens for reading first, so that a missing file, a held file and an unreadable one can be told
  // apart before write access is tried. An empty name counts as missing.
  if (!path || !*path) return WriteProbe::missing;
  DosFileInfo info{};
  // Opening without the create flag never makes or empties a file; nothing is written.
  int reading = dos_open(path, &info, DOS_OPEN_READ | DOS_SHARE_DENY_NONE);
  if (reading < 0) {
    const std::uint16_t error = info.error_code;
    if (error == DOS_ERROR_FILE_NOT_FOUND || error == DOS_ERROR_PATH_NOT_FOUND)
      return WriteProbe::missing;
    if (error == DOS_ERROR_SHARING_VIOLATION || error == DOS_ERROR_LOCK_VIOLATION)
      return WriteProbe::sharing_violation;
    return WriteProbe::unreadable;
  }
  dos_close(reading);
  // The read-only attribute counts even where the system would let this user write anyway.
  if (file_access(path, 2) != 0 && errno == EACCES) return WriteProbe::write_protected;
  DosFileInfo write_info{};
  // Read-write access is requested just to see whether it is granted, and the handle is closed at
  // once. Any failure other than a sharing or lock violation is reported as write-protected.
  int writing = dos_open(path, &write_info, DOS_OPEN_READWRITE | DOS_SHARE_DENY_NONE);
  if (writing >= 0) {
    dos_close(writing);
    return WriteProbe::writable;
  }
  const std::uint16_t error = write_info.error_code;
  if (error == DOS_ERROR_SHARING_VIOLATION || error == DOS_ERROR_LOCK_VIOLATION)
    return WriteProbe::sharing_violation;
  return WriteProbe::write_protected;
}

// The limit of 260 includes the final NUL, so 259 characters pass and 260 do not.
bool is_path_too_long(const char* name) { return name && std::strlen(name) >= 260; }

SaveTargetCheck check_target_rules(const char* name, bool not_the_source) {
  // The extension comes first, and is_allowed_extension shows its own message, so one refusal does
  // not bring up two boxes.
  if (!is_allowed_extension(name, 1)) return SaveTargetCheck::bad_extension;
  // A generated or exported file must never take the place of the source being edited.
  if (not_the_source && current_file && current_file->path[0] &&
      is_same_file(current_file->path, name)) {
    message_box(IDS_MSG_CURRENT_SOURCE_TARGET, BOX_OK, 0);
    return SaveTargetCheck::current_source;
  }
  return SaveTargetCheck::ok;
}

SaveTargetCheck check_save_target(char* name, std::size_t size, FileDialogType type,
                                  bool no_custom_data, const char* default_extension,
                                  WriteProbe (*probe)(const char* path), WriteProbe* probed) {
  // Set before any return, so the caller finds a defined value even when a check fails before the
  // file is probed.
  if (probed) *probed = WriteProbe::missing;
  if (!name) return SaveTargetCheck::too_long;
  // Changes the caller's buffer: on return it holds the upper-case name with the extension that
  // was checked, and that is the name to save under.
  ansi_upper(name);
  const char* ext = default_extension && *default_extension ? default_extension
                                                            : settings.default_extension;
  add_default_extension(name, size, ext);
  // Tested after the extension is added, since that can push a name over the limit: 257 characters
  // plus ".CPP" make 261, if the buffer had room for them.
  if (is_path_too_long(name)) {
    message_box(IDS_MSG_FILE_NAME_TOO_LONG, BOX_OK, 0, name);
    return SaveTargetCheck::too_long;
  }
  const SaveTargetCheck rules = check_target_rules(
      name, type == FILE_DIALOG_GENERATE_AS || type == FILE_DIALOG_EXPORT_AS || no_custom_data);
  if (rules != SaveTargetCheck::ok) return rules;
  // A caller may pass its own probe; null uses the real file. Only write_protected refuses the
  // target here; a sharing violation or an unreadable file still returns ok, and the caller learns
  // of it through probed.
  const WriteProbe found = (probe ? probe : probe_target_file)(name);
  if (probed) *probed = found;
  if (found == WriteProbe::write_protected) {
    // The text is formatted here and handed straight to the host because the box carries the Save
    // as title. snprintf cuts a long message to the buffer's size.
    char message[kMessageTextSize];
    std::snprintf(message, sizeof message, text(IDS_MSG_TARGET_WRITE_PROTECTED).c_str(),
                  lower(name).c_str());
    message_box_host()->show_box(message, text(IDS_SAVE_AS_DIALOG_TITLE).c_str(),
                                 BOX_OK | BOX_ICON_EXCLAMATION | BOX_TASK_MODAL);
    return SaveTargetCheck::write_protected;
  }
  return SaveTargetCheck::ok;
}

// --- The preview ---------------------------------------------------------------------------

void read_file_preview(const char* path, FilePreview* preview) {
  if (!preview) return;
  // The caller may reuse one preview for several files, so old values are cleared before any early
  // return. A file that cannot be opened or locked thus shows empty texts and stays marked
  // writable.
  preview->short_info.clear();
  preview->last_modification.clear();
  preview->writable = true;
  if (!path || !*path) return;
  // Asked without a message, because a preview should not raise a box. Such a file is not opened
  // at all.
  if (!is_allowed_extension(path, 0)) {
    preview->writable = false;
    return;
  }
  DosFileInfo info{};
  TextStream* s = stream_open(path, &info, DOS_OPEN_READ | DOS_SHARE_DENY_NONE, 0);
  if (!s) return;
  // Only a file nobody holds locked is read; a system without locks answers 22.
  if (stream_lock(s, STREAM_LOCK_NOWAIT) == 0 || last_stream_error == DOS_ERROR_INVALID_CALL) {
    // Lives just for this block, so the load flags are back to the open document's values before
    // the stream is closed.
    ReaderStateScope keep;
    read_stream_preview(s, preview);
  }
  stream_close(s);
}

}  // namespace zent
