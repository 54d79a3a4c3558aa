// Settings-file readers and writers that name sections, keys and words by string id.
#include "core/platform/profile.h"

#include "core/platform/codepage.h"
#include "core/platform/texts.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace zent {

// Turns string ids into section, key and word texts and hands them to the three profile functions,
// which do the file access. The id variants load their names and pass on to the variants that take
// a name as text, where empty names are caught. Flags and choices are read as text and then
// matched against numbered words. The writers all end in put, which keeps a name or value from
// adding structure to the file. Nothing is cached here: names are loaded again on each call.
char settings_file_name[260];

namespace {

// Section and key names are loaded into buffers of this size.
constexpr int kNameSize = 80;

struct Name {
  char text[kNameSize];
  bool empty() const { return text[0] == '\0'; }
};

// Returned by value, so the text lives in the caller's local variable; keep that variable until
// the call that uses its pointer has returned.
Name name_of(unsigned id) {
  Name n;
  load_text(id, n.text, kNameSize);
  return n;
}

bool empty_text(const char* s) { return !s || !*s; }

// Words compare without regard to case, the way the system compares ANSI texts.
bool same_word(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (ansi_upper_char(*a) != ansi_upper_char(*b)) return false;
    if (!*a) return true;
  }
}

bool is_word(const char* value, unsigned word_id) {
  Name w = name_of(word_id);
  // An empty word text matches nothing; without this test it would equal an empty value.
  return !w.empty() && same_word(value, w.text);
}

// The value of `key` in `section`, with an empty default, into a fixed buffer.
struct Value {
  char text[kNameSize];
};

Value read_value(const char* section, const char* key, const char* file) {
  Value v;
  // Starts out as an empty text, so there is a valid string whatever the read does.
  v.text[0] = '\0';
  profile_get_string(section, key, "", v.text, kNameSize, file);
  return v;
}

int bool_of(const char* value, int default_value) {
  // An empty value stands for a missing key too, since read_value passes an empty default.
  if (!*value) return default_value;
  if (is_word(value, IDS_WORD_YES) || is_word(value, IDS_WORD_TRUE) ||
      is_word(value, IDS_WORD_ONE))
    return 1;
  if (is_word(value, IDS_WORD_NO) || is_word(value, IDS_WORD_FALSE) ||
      is_word(value, IDS_WORD_ZERO))
    return 0;
  return default_value;
}

int bool3_of(const char* value, unsigned third_word_id, int default_value) {
  // -1 cannot come from a word, so it marks "neither yes nor no". With third word "auto", "YES"
  // gives 1, "Auto" gives 2 and "maybe" gives the default.
  int b = bool_of(value, -1);
  if (b >= 0) return b;
  if (*value && is_word(value, third_word_id)) return 2;
  return default_value;
}

// One of two words, compared upper-cased over at most 19 characters.
int choice_of(unsigned key_id, const char* section, const char* file, unsigned word0,
              unsigned word1, int default_value) {
  Name key = name_of(key_id);
  if (key.empty() || empty_text(section)) return default_value;
  // Room for 19 characters and the terminator; a longer value arrives cut and is compared in that
  // form.
  char value[20] = "";
  profile_get_string(section, key.text, "", value, sizeof value, file);
  ansi_upper(value);
  Name w1 = name_of(word1);
  Name w0 = name_of(word0);
  ansi_upper(w1.text);
  ansi_upper(w0.text);
  // word1 is tried first, so it wins if both words have the same text. A missing key leaves the
  // value empty, which matches neither word and ends in the default.
  if (!w1.empty() && std::strcmp(value, w1.text) == 0) return 1;
  if (!w0.empty() && std::strcmp(value, w0.text) == 0) return 0;
  return default_value;
}

// A value ends at its first line break: the file keeps one line per key.
std::string one_line(const char* text) {
  std::string s(text);
  // Either character ends the value: "red", CR, LF, "Size=9" is stored as "red", so the second
  // line cannot become a key.
  size_t cut = s.find_first_of("\r\n");
  if (cut != std::string::npos) s.erase(cut);
  return s;
}

bool has_line_break(const char* s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

// Names that would change the file's structure are refused, not written.
bool writable_names(const char* section, const char* key) {
  // A ']' in a section name could end its header early, and a line break would start a new line.
  if (has_line_break(section) || std::strchr(section, ']')) return false;
  // A '=' would move the split between key and value: key "A=B" with value 1 would read back as
  // key "A" with value "B=1". A null key has nothing to test.
  if (key && (has_line_break(key) || std::strchr(key, '='))) return false;
  return true;
}

int put(const char* section, const char* key, const char* text, const char* file) {
  // The names are tested before the null text is looked at, so a deletion with a refused name does
  // nothing either.
  if (!writable_names(section, key)) return 0;
  if (!text) return profile_put_string(section, key, nullptr, file);
  return profile_put_string(section, key, one_line(text).c_str(), file);
}

}  // namespace

int make_settings_file_name(const char* module_path, char* out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = '\0';
  if (!module_path) return 0;
  const char* name = module_path;
  for (const char* p = module_path; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  // The dot is searched only after the directories are gone, so a dot in a directory name does no
  // harm: C:\V1.2\EDIT gives EDIT.INI, and C:\BIN\EDIT.EXE gives the same.
  std::string s(name);
  size_t dot = s.rfind('.');
  if (dot != std::string::npos) s.erase(dot);
  s += ".INI";
  // Cuts the name to leave room for the terminator: EDIT.INI has 8 characters, so with size 6 the
  // result is "EDIT." and the length 5.
  int n = static_cast<int>(s.size()) < size ? static_cast<int>(s.size()) : size - 1;
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
  return n;
}

int read_profile_string(unsigned section_id, unsigned key_id, const char* default_text,
                        char* buffer, int size, const char* file) {
  Name key = name_of(key_id);
  // An empty key name is not tested here; the called function refuses it.
  return read_profile_string_keyname(section_id, key.text, default_text, buffer, size, file);
}

int read_profile_string_def_id(unsigned section_id, unsigned key_id, unsigned default_id,
                               char* buffer, int size, const char* file) {
  // Held in a local string so that the pointer passed on stays valid during the call.
  std::string def = text(default_id);
  return read_profile_string(section_id, key_id, def.c_str(), buffer, size, file);
}

int read_profile_string_keyname(unsigned section_id, const char* key_name,
                                const char* default_text, char* buffer, int size,
                                const char* file) {
  Name section = name_of(section_id);
  // Returns before the buffer is touched, unlike read_profile_string_in, which empties it first.
  if (section.empty() || empty_text(key_name)) return 0;
  return profile_get_string(section.text, key_name, default_text, buffer, size, file);
}

char* read_profile_string_in(unsigned key_id, const char* section, const char* file,
                             char* buffer, int size) {
  if (!buffer || size <= 0) return buffer;
  // Emptied before the names are tested, so a missing name gives an empty text and not old buffer
  // contents.
  buffer[0] = '\0';
  Name key = name_of(key_id);
  if (!key.empty() && !empty_text(section))
    profile_get_string(section, key.text, "", buffer, size, file);
  buffer[size - 1] = '\0';
  return buffer;
}

int read_profile_int(unsigned section_id, unsigned key_id, int default_value, const char* file) {
  Name key = name_of(key_id);
  return read_profile_int_keyname(section_id, key.text, default_value, file);
}

int read_profile_int_keyname(unsigned section_id, const char* key_name, int default_value,
                             const char* file) {
  Name section = name_of(section_id);
  // A missing name counts as a missing key, so the caller gets its default and not 0.
  if (section.empty() || empty_text(key_name)) return default_value;
  return profile_get_int(section.text, key_name, default_value, file);
}

int read_profile_bool(unsigned key_id, unsigned section_id, const char* file,
                      int default_value) {
  Name section = name_of(section_id);
  return read_profile_bool_in(key_id, section.text, file, default_value);
}

int read_profile_bool_in(unsigned key_id, const char* section, const char* file,
                         int default_value) {
  Name key = name_of(key_id);
  if (key.empty() || empty_text(section)) return default_value;
  // The temporary Value lives until the end of the whole expression, so its text is still valid
  // while bool_of reads it.
  return bool_of(read_value(section, key.text, file).text, default_value);
}

int read_profile_bool3(unsigned key_id, unsigned section_id, const char* file,
                       unsigned third_word_id, unsigned unused1, unsigned unused2,
                       int default_value) {
  Name section = name_of(section_id);
  return read_profile_bool3_in(key_id, section.text, file, third_word_id, unused1, unused2,
                               default_value);
}

int read_profile_bool3_in(unsigned key_id, const char* section, const char* file,
                          unsigned third_word_id, unsigned, unsigned, int default_value) {
  Name key = name_of(key_id);
  if (key.empty() || empty_text(section)) return default_value;
  // The yes and no words are tried before the third word, so a third word equal to one of them
  // never gives 2.
  return bool3_of(read_value(section, key.text, file).text, third_word_id, default_value);
}

int read_profile_ansi_oem(unsigned key_id, const char* section, const char* file,
                          int default_value) {
  // The order of the word ids sets the result: the first gives 0, the second 1.
  return choice_of(key_id, section, file, IDS_WORD_ANSI, IDS_WORD_OEM, default_value);
}

int read_profile_dos_unix(unsigned key_id, const char* section, const char* file,
                          int default_value) {
  return choice_of(key_id, section, file, IDS_WORD_DOS, IDS_WORD_UNIX, default_value);
}

int read_profile_long_list(unsigned section_id, unsigned key_id, std::uint32_t* values,
                           int count, std::uint32_t fill, const char* file) {
  if (!values || count <= 0) return 0;
  // Filled before the names are tested, so the whole array is defined even when nothing can be
  // read.
  for (int i = 0; i < count; ++i) values[i] = fill;
  Name section = name_of(section_id);
  Name key = name_of(key_id);
  if (section.empty() || key.empty()) return 0;
  std::string value(4096, '\0');
  int len = profile_get_string(section.text, key.text, "", &value[0], 4096, file);
  // Drops the unused zero bytes behind the value, so that the loops below stop at its real end.
  value.resize(len > 0 ? len : 0);

  int stored = 0;
  size_t i = 0;
  while (i < value.size() && stored < count) {
    while (i < value.size() && (value[i] == ',' || value[i] == ' ')) ++i;
    // A number is the run of digits at the start of its item; the rest of the item is
    // passed over. Numbers beyond 32 bits keep the largest value.
    std::uint64_t n = 0;
    while (i < value.size() && value[i] >= '0' && value[i] <= '9') {
      // n is at most 0xFFFFFFFF before this step, so ten times n plus a digit fits in 64 bits; the
      // next line brings it back into range.
      n = n * 10 + static_cast<unsigned>(value[i] - '0');
      if (n > 0xFFFFFFFFu) n = 0xFFFFFFFFu;
      ++i;
    }
    while (i < value.size() && value[i] != ',' && value[i] != ' ') ++i;
    // Zero means "no number here" as well as a written 0, and neither takes a slot: "10, 0,abc,25"
    // stores 10 and 25 and returns 2. Positions in the file are therefore not kept.
    if (n != 0) values[stored++] = static_cast<std::uint32_t>(n);
  }
  return stored;
}

int write_profile_string(unsigned section_id, unsigned key_id, const char* text,
                         const char* file) {
  Name key = name_of(key_id);
  return write_profile_string_keyname(section_id, key.text, text, file);
}

int write_profile_string_keyname(unsigned section_id, const char* key_name, const char* text,
                                 const char* file) {
  Name section = name_of(section_id);
  // An empty name must stop here: further down, a null key would mean deleting the whole section.
  if (section.empty() || empty_text(key_name)) return 0;
  return put(section.text, key_name, text, file);
}

int write_profile_value_id(unsigned section_id, unsigned key_id, unsigned value_id,
                           const char* file) {
  Name value = name_of(value_id);
  // An empty value text is refused, so a string that cannot be loaded does not overwrite the
  // setting with nothing.
  if (value.empty()) return 0;
  return write_profile_string(section_id, key_id, value.text, file);
}

int write_profile_uint(unsigned section_id, unsigned key_id, std::uint16_t value,
                       const char* file) {
  // The largest value, 65535, needs five digits and the terminator.
  char buf[8];
  std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(value));
  return write_profile_string(section_id, key_id, buf, file);
}

int write_profile_long_list(unsigned section_id, unsigned key_id, const std::uint32_t* values,
                            int count, const char* file) {
  std::string s;
  // A null array or a count of zero or less leaves the text empty; the key is then written with an
  // empty value, not deleted.
  for (int i = 0; values && i < count; ++i) {
    // The largest value, 4294967295, needs ten digits and the terminator.
    char buf[12];
    std::snprintf(buf, sizeof buf, "%lu", static_cast<unsigned long>(values[i]));
    if (i) s += ',';
    s += buf;
  }
  return write_profile_string(section_id, key_id, s.c_str(), file);
}

}  // namespace zent
