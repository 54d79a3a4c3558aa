// The program list: reading it from the settings file, writing it back, sorting, lookups,
// the Execute menu texts and the small text rules the program dialogs share.
#include "app/program_list.h"

#include <cstring>
#include <new>

#include "core/platform/codepage.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/settings/font_spec.h"

namespace zent {

// Keeps the user's programs in memory as one heap list and moves them between the settings file
// and the fields of ProgramEntry. Loading frees the old list, reads the numbered names up to the
// first empty one, fills an entry from the section of each name and sorts the result. Writing goes
// the other way and first clears the old numbered names. One table of keys drives both directions,
// with a few keys that are only read. The remaining functions work on a list or text the caller
// passes, so a dialog can work on a copy.
ProgramList* program_list = nullptr;

namespace {

// Values are read through a buffer of this size: longer ones are cut to 1023 bytes.
constexpr int kValueSize = 1024;

struct Value {
  char text[kValueSize] = "";
};

std::string program_section(const char* name) {
  return text(IDS_KEY_PROGRAM) + "-" + name;
}

std::string numbered_key(unsigned key_id, int n) { return text(key_id) + std::to_string(n); }

Value read_value(const std::string& section, const std::string& key, const char* file) {
  Value value;
  profile_get_string(section.c_str(), key.c_str(), "", value.text, kValueSize, file);
  return value;
}

std::uint16_t read_flag(const std::string& section, unsigned key_id, const char* file) {
  return static_cast<std::uint16_t>(read_profile_bool_in(key_id, section.c_str(), file, 0) ? 1 : 0);
}

// The ParsePattern<n>/OutPattern<n> pairs up to the first empty ParsePattern, then the
// ExtensionExchange<n> values up to the first empty one or one that is not "a,b".
void read_node_lists(ProgramEntry& entry, const std::string& section, const char* file) {
  // The numbers have to run without gaps: with ParsePattern 1, 2 and 4 present, reading stops at 3
  // and number 4 is not seen. An empty OutPattern does not stop it.
  for (int n = 1;; ++n) {
    Value parse = read_value(section, numbered_key(IDS_KEY_PARSE_PATTERN, n), file);
    if (!parse.text[0]) break;
    Value out = read_value(section, numbered_key(IDS_KEY_OUT_PATTERN, n), file);
    entry.patterns.push_back({parse.text, out.text});
  }
  for (int n = 1;; ++n) {
    Value pair = read_value(section, numbered_key(IDS_KEY_EXTENSION_EXCHANGE, n), file);
    const char* comma = std::strchr(pair.text, ',');
    // The split is at the first comma: "c,obj" gives c and obj, "a,b,c" gives a and "b,c", while
    // ",obj" and "c," end the list.
    if (!pair.text[0] || !comma || comma == pair.text || !comma[1]) break;
    entry.extensions.push_back({std::string(pair.text, static_cast<std::size_t>(comma - pair.text)), comma + 1});
  }
}

// The keys of a program's section in the order they are written; ParseResultFile and the
// node lists are read only.
enum class KeyKind { type, command, text, flag };
// One row per key; the kind tells which member pointer is set. A text row fits only arrays of
// PROGRAM_TEXT_SIZE, so the shorter command_line has a kind of its own, and so has the type, which
// is stored as a word.
struct SectionKey {
  unsigned key;
  KeyKind kind;
  char (ProgramEntry::*text)[PROGRAM_TEXT_SIZE];
  std::uint16_t ProgramEntry::*flag;
};
constexpr SectionKey type_key(unsigned key) { return {key, KeyKind::type, nullptr, nullptr}; }
constexpr SectionKey command_key(unsigned key) { return {key, KeyKind::command, nullptr, nullptr}; }
constexpr SectionKey text_key(unsigned key, char (ProgramEntry::*field)[PROGRAM_TEXT_SIZE]) {
  return {key, KeyKind::text, field, nullptr};
}
constexpr SectionKey flag_key(unsigned key, std::uint16_t ProgramEntry::*field) {
  return {key, KeyKind::flag, nullptr, field};
}
const SectionKey kSectionKeys[] = {
    type_key(IDS_KEY_PROGRAM_TYPE),
    command_key(IDS_KEY_COMMAND_LINE),
    text_key(IDS_KEY_WORKING_DIRECTORY, &ProgramEntry::working_directory),
    flag_key(IDS_KEY_RUN_MINIMIZED, &ProgramEntry::run_minimized),
    flag_key(IDS_KEY_SAVE_FILE, &ProgramEntry::save_file),
    flag_key(IDS_KEY_EXPORT_FILE, &ProgramEntry::export_file),
    flag_key(IDS_KEY_TERMINATION_MESSAGE, &ProgramEntry::termination_message),
    text_key(IDS_KEY_REDIRECTION_PROGRAM, &ProgramEntry::redirection_program),
    flag_key(IDS_KEY_STDIN_REDIRECTION, &ProgramEntry::stdin_redirection),
    flag_key(IDS_KEY_STDOUT_REDIRECTION, &ProgramEntry::stdout_redirection),
    flag_key(IDS_KEY_STDERR_REDIRECTION, &ProgramEntry::stderr_redirection),
    text_key(IDS_KEY_STDIN_TARGET, &ProgramEntry::stdin_target),
    text_key(IDS_KEY_STDOUT_TARGET, &ProgramEntry::stdout_target),
    text_key(IDS_KEY_STDERR_TARGET, &ProgramEntry::stderr_target),
    text_key(IDS_KEY_PROGRAM_RESULT_FILE, &ProgramEntry::result_file),
    flag_key(IDS_KEY_SHOW_RESULT_FILE, &ProgramEntry::show_result_file),
    flag_key(IDS_KEY_RESULT_IS_ANSI, &ProgramEntry::result_is_ansi),
    flag_key(IDS_KEY_SHOW_FILE, &ProgramEntry::show_file),
    text_key(IDS_KEY_SHOW_FILE_NAME, &ProgramEntry::show_file_name),
    flag_key(IDS_KEY_DONT_SHOW_RESULT_IF_EMPTY, &ProgramEntry::dont_show_result_if_empty),
};

void read_program_section(ProgramEntry& entry, const char* file) {
  const std::string section = program_section(entry.name);
  for (const SectionKey& k : kSectionKeys) {
    switch (k.kind) {
      case KeyKind::type: {
        Value type = read_value(section, text(k.key), file);
        entry.program_type = same_text_nocase(type.text, text(IDS_WORD_PROGRAM_WINDOWS).c_str())
                                 ? PROGRAM_WINDOWS
                                 : PROGRAM_DOS;
        break;
      }
      case KeyKind::command:
        read_profile_string_in(k.key, section.c_str(), file, entry.command_line,
                               static_cast<int>(sizeof entry.command_line));
        break;
      case KeyKind::text:
        read_profile_string_in(k.key, section.c_str(), file, entry.*(k.text),
                               static_cast<int>(PROGRAM_TEXT_SIZE));
        break;
      case KeyKind::flag:
        entry.*(k.flag) = read_flag(section, k.key, file);
        break;
    }
  }
  // Read outside the table, so write_program_section leaves these keys in the file as they stand.
  entry.parse_result_file = read_flag(section, IDS_KEY_PARSE_RESULT_FILE, file);
  read_node_lists(entry, section, file);
}

// Names compared as the user sees them: without '&', without regard to case, in the
// system's collation.
int compare_program_names(const char* a, const char* b) {
  char left[PROGRAM_NAME_SIZE];
  char right[PROGRAM_NAME_SIZE];
  copy_without_ampersands(left, a, sizeof left);
  copy_without_ampersands(right, b, sizeof right);
  ansi_upper(left);
  ansi_upper(right);
  return ansi_compare(left, right);
}

// Whether `name`, as it stands in the settings file, is still the name of a program: the
// names compared as written ('&' included), without regard to case, as the settings file
// compares section names.
bool program_name_listed(const char* name, const ProgramList& list) {
  for (int i = 0; i < list.count; ++i)
    if (list.entries[i] && same_text_nocase(list.entries[i]->name, name)) return true;
  return false;
}

// The settings file drops one pair of quotes round a value when it is read, so a value
// that starts and ends with a quote ("C:\TOOLS\CC.EXE" -c "%FILE%") is written inside one
// more pair to come back as it was.
std::string stored_form(const char* value) {
  const std::size_t length = std::strlen(value);
  if (length >= 2 && value[0] == '"' && value[length - 1] == '"')
    return "\"" + std::string(value) + "\"";
  return value;
}

int write_program_section(const ProgramEntry& entry, const char* file) {
  const std::string section = program_section(entry.name);
  int ok = 1;
  // A failed write clears ok but does not stop the rest, so as much as possible reaches the file
  // and the caller still learns of the failure.
  auto put = [&](unsigned key_id, const char* value) {
    if (!profile_put_string(section.c_str(), text(key_id).c_str(), stored_form(value).c_str(), file))
      ok = 0;
  };
  const std::string yes = text(IDS_WORD_YES);
  const std::string no = text(IDS_WORD_NO);
  const std::string type =
      text(entry.program_type == PROGRAM_WINDOWS ? IDS_WORD_PROGRAM_WINDOWS : IDS_WORD_PROGRAM_DOS);
  for (const SectionKey& k : kSectionKeys) {
    switch (k.kind) {
      case KeyKind::type:
        put(k.key, type.c_str());
        break;
      case KeyKind::command:
        put(k.key, entry.command_line);
        break;
      case KeyKind::text:
        put(k.key, entry.*(k.text));
        break;
      case KeyKind::flag:
        put(k.key, (entry.*(k.flag) ? yes : no).c_str());
        break;
    }
  }
  return ok;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void init_program_entry(ProgramEntry& entry) {
  entry = ProgramEntry();
  entry.program_type = PROGRAM_DOS;
  entry.save_file = 1;
  copy_bounded(entry.redirection_program, text(IDS_DEFAULT_REDIRECTION_PROGRAM).c_str(),
               sizeof entry.redirection_program);
}

int load_program_list(void*, const char* file) {
  // The old list goes first, so when the allocation below fails, program_list is null and not the
  // old list. Pointers to old entries are invalid after this call.
  release_program_list();
  ProgramList* list = new (std::nothrow) ProgramList();
  if (!list) return 0;
  program_list = list;
  const std::string settings_section = text(IDS_SECTION_SETTINGS);
  copy_bounded(list->result_file,
               read_value(settings_section, text(IDS_KEY_RESULT_FILE), file).text,
               sizeof list->result_file);
  list->pattern_matching =
      static_cast<std::uint16_t>(read_profile_bool(IDS_KEY_PATTERN_MATCHING, IDS_SECTION_SETTINGS, file, 0));

  const std::string programs = text(IDS_SECTION_PROGRAMS);
  for (int n = 1; n <= MAX_PROGRAMS; ++n) {
    Value name = read_value(programs, numbered_key(IDS_KEY_PROGRAM, n), file);
    if (!name.text[0]) break;
    ProgramEntry* entry = new (std::nothrow) ProgramEntry();
    if (!entry) break;  // the programs read so far stay
    copy_bounded(entry->name, name.text, sizeof entry->name);
    // An entry counts only once it is fully read: when memory runs out in the middle, the
    // half-filled one is deleted and those before it stay in the list.
    try {
      read_program_section(*entry, file);
    } catch (const std::bad_alloc&) {
      delete entry;
      break;
    }
    list->entries[list->count++] = entry;
  }
  // The order in memory comes from the names and not from the numbers in the file; the next write
  // numbers the programs anew in this order.
  sort_program_list(*list);
  for (std::string& answer : list->prompt_answers) answer.clear();
  return 1;
}

int write_program_list(const char* file) {
  if (!program_list) return 1;
  const ProgramList& list = *program_list;
  const std::string programs = text(IDS_SECTION_PROGRAMS);
  int ok = 1;
  // Old numbers are cleared before new ones are written: going from five programs to three would
  // otherwise leave numbers 4 and 5 for the next load. Each name is read before its key is
  // deleted, since it also names the section.
  for (int n = 1; n <= MAX_PROGRAMS; ++n) {
    const std::string key = numbered_key(IDS_KEY_PROGRAM, n);
    Value old_name = read_value(programs, key, file);
    if (!old_name.text[0]) break;
    if (!profile_put_string(programs.c_str(), key.c_str(), nullptr, file)) ok = 0;
    // The section of a name still listed is overwritten key by key and not deleted, because it may
    // hold ParseResultFile and the pattern and extension keys, which are not written back.
    if (!program_name_listed(old_name.text, list) &&
        !profile_put_string(program_section(old_name.text).c_str(), nullptr, nullptr, file))
      ok = 0;
  }
  for (int i = 0; i < list.count; ++i) {
    const ProgramEntry* entry = list.entries[i];
    if (!entry) continue;
    if (!profile_put_string(programs.c_str(), numbered_key(IDS_KEY_PROGRAM, i + 1).c_str(),
                            stored_form(entry->name).c_str(), file))
      ok = 0;
    if (!write_program_section(*entry, file)) ok = 0;
  }
  return ok;
}

void release_program_list() {
  if (!program_list) return;
  for (ProgramEntry*& entry : program_list->entries) {
    delete entry;
    entry = nullptr;
  }
  delete program_list;
  program_list = nullptr;
}

// Each pass carries the greatest remaining name to position last. Only a strictly greater name
// moves, so equal names keep their order, and with 0 or 1 entries no pass runs. The slots below
// count must not be null.
void sort_program_list(ProgramList& list) {
  for (int last = list.count - 1; last > 0; --last)
    for (int i = 0; i < last; ++i)
      if (compare_program_names(list.entries[i]->name, list.entries[i + 1]->name) > 0) {
        ProgramEntry* swap = list.entries[i];
        list.entries[i] = list.entries[i + 1];
        list.entries[i + 1] = swap;
      }
}

// A null name matches nothing. The result MAX_PROGRAMS (32) lies past the last slot, so callers
// must test for it before they index with it. Case counts here, unlike in the sort.
int find_program_by_name(const char* name, const ProgramList& list) {
  for (int i = 0; i < list.count; ++i) {
    char plain[PROGRAM_NAME_SIZE];
    copy_without_ampersands(plain, list.entries[i]->name, sizeof plain);
    if (name && std::strcmp(plain, name) == 0) return i;
  }
  return MAX_PROGRAMS;
}

int trim_blanks(char* text) {
  if (!text) return 0;
  char* start = text;
  while (is_blank(*start)) ++start;
  std::size_t length = std::strlen(start);
  while (length > 0 && is_blank(start[length - 1])) --length;
  // Source and target may overlap, hence memmove. For "  cc " start is at offset 2 and length is
  // 2, so "cc" moves to the front and the terminator goes to index 2.
  std::memmove(text, start, length);
  text[length] = '\0';
  return length ? 1 : 0;
}

void copy_without_ampersands(char* buffer, const char* text, std::size_t size) {
  if (!buffer || size == 0) return;
  // The marks go first, so that the size counts the characters that are shown.
  std::string plain = text ? text : "";
  // Works in place and can shorten the text, which is why the copy below goes by c_str() and not
  // by the string's unchanged size.
  strip_accelerator_marks(&plain[0]);
  copy_bounded(buffer, plain.c_str(), size);
}

// An empty name is valid. Otherwise the name must be a path without extension: C:\TOOLS\RUN
// passes, while RUN.PIF, A B, A/B, A\B:C and a trailing backslash or colon are refused.
bool is_valid_pif_name(const char* name) {
  if (!name || !*name) return true;
  const std::size_t length = std::strlen(name);
  if (name[length - 1] == '\\' || name[length - 1] == ':') return false;
  bool after_separator = false;  // a '\' or ':' has been seen
  char previous = '\0';
  for (std::size_t i = 0; i < length; ++i) {
    const char c = name[i];
    if (c == '%') {
      // A placeholder stands for a text the run supplies: not checked.
      const char* close = std::strchr(name + i + 1, '%');
      if (!close) return false;
      i = static_cast<std::size_t>(close - name);
      // Resetting previous lets a backslash stand on both sides of a placeholder, as in
      // C:\%NAME%\RUN; otherwise the second one would count as doubled.
      previous = '%';
      continue;
    }
    if (c == '.' || c == ' ' || c == '/') return false;
    if (c == ':') {
      if (i == 0 || after_separator) return false;
      after_separator = true;
    } else if (c == '\\') {
      if (after_separator && previous == '\\') return false;
      after_separator = true;
    }
    previous = c;
  }
  return true;
}

bool copy_program_list(const ProgramList& from, ProgramList& to) {
  // The target's entries are deleted first, so it must own them and must not be the source. Only
  // the entries and pattern_matching are copied: the run state, with its handles and file names,
  // stays with the source.
  free_program_list_copy(to);
  to.pattern_matching = from.pattern_matching;
  for (int i = 0; i < from.count; ++i) {
    ProgramEntry* entry = nullptr;
    try {
      entry = new ProgramEntry(*from.entries[i]);
    } catch (const std::bad_alloc&) {
      // All or nothing: a copy cut short by lack of memory would lose programs if it later
      // replaced the original.
      free_program_list_copy(to);
      return false;
    }
    to.entries[to.count++] = entry;
  }
  return true;
}

void free_program_list_copy(ProgramList& copy) {
  for (ProgramEntry*& entry : copy.entries) {
    delete entry;
    entry = nullptr;
  }
  copy.count = 0;
}

std::string program_menu_text(const char* name, int index) {
  std::string item = name ? name : "";
  item += '\t';
  item += text(IDS_HOT_KEY_CTRL) + "+";
  if (index >= 10 && index < 20) item += text(IDS_HOT_KEY_SHIFT) + "+";
  if (index >= 20 && index < 30) item += text(IDS_HOT_KEY_ALT) + "+";
  if (index >= 30) item += text(IDS_HOT_KEY_SHIFT) + "+" + text(IDS_HOT_KEY_ALT) + "+";
  // Index 0 gives digit 1, index 9 gives 10 mod 10 = 0, index 10 starts again at 1 with SHIFT, and
  // index 31 gives 2 with SHIFT and ALT.
  item += static_cast<char>('0' + (index + 1) % 10);
  return item;
}

}  // namespace zent
