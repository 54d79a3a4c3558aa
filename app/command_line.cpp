// The command line of ZENT-CPP: words, options, the file argument and batch target names.
#include "app/command_line.h"

#include <cctype>
#include <cstring>
#include <new>

#include "app/app_state.h"
#include "app/file_dialogs.h"
#include "core/document/document.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"

namespace zent {

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_option_start(char c) { return c == '-' || c == '/'; }

// A word that names a file although it starts with '/': an absolute path as a Unix shell
// passes it under Wine ("/home/me/A.CPP"). An option's name never holds a '/' (a value
// after '=' may).
bool is_slash_path(const char* word) {
  // "/home/me/A.CPP" has a second slash and no '=', so it is a path. "/i=C:/X.INI" has its slash
  // after the '=', and "/ro" has no second one, so both remain options. A file directly under the
  // root, "/A.CPP", also reads as an option.
  if (word[0] != '/') return false;
  const char* equals = std::strchr(word, '=');
  const char* slash = std::strchr(word + 1, '/');
  return slash && (!equals || slash < equals);
}

// Compares at most n characters, so a longer word with the same beginning counts as equal; callers
// check the lengths themselves. The casts keep characters above 127 from reaching toupper as
// negative values.
bool equal_nocase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
    if (!a[i]) return true;
  }
  return true;
}

// Takes the value of an action option as the batch target unless one is set already.
void take_value(const char* word) {
  // The first value wins. read_action_options does not reset batch_target, so a value taken in one
  // scan also stays through the next.
  const char* value = option_value(word);
  if (value && !app_state->batch_target) app_state->batch_target = pool_strdup(value);
}

void clear_addin_request() {
  if (!addin_connection) return;
  addin_connection->requested = 0;
  addin_connection->attached = 0;
  addin_connection->window = nullptr;
  addin_connection->process_id = 0;
  // The connection owns the process handle from the add-in check, so it is released here before
  // the pointer is dropped.
  release_addin_process(addin_connection->process);
  addin_connection->process = nullptr;
}

// Word i when it may be an option: a word that began with a quote is a name.
const char* option_word(const CommandWords& words, int i) {
  const char* w = words.words[i];
  return w && !words.quoted[i] ? w : nullptr;
}

// Options that may stand in front of the word "Embedding".
bool is_leading_action_option(const char* word) {
  // "o", "ai", "ro" and "prj" are not in this list, so find_embedding_word does not look past
  // them: "/p Embedding" is recognised, "/ro Embedding" is not.
  return match_option(word, "p", OptionValue::none) ||
         match_option(word, "print", OptionValue::none) ||
         match_option(word, "ps", OptionValue::optional) ||
         match_option(word, "printstructure", OptionValue::optional) ||
         match_option(word, "g", OptionValue::optional) ||
         match_option(word, "generate", OptionValue::optional) ||
         match_option(word, "ga", OptionValue::none) ||
         match_option(word, "generateall", OptionValue::none) ||
         match_option(word, "s", OptionValue::optional) ||
         match_option(word, "save", OptionValue::optional) ||
         match_option(word, "e", OptionValue::optional) ||
         match_option(word, "export", OptionValue::optional) ||
         match_option(word, "l", OptionValue::required) ||
         match_option(word, "line", OptionValue::required) ||
         match_option(word, "i", OptionValue::required) ||
         match_option(word, "inifile", OptionValue::required);
}

}  // namespace

CommandWords* split_command_line(const char* command_line) {
  // The object lives in a pool block and is later freed without a destructor call, so CommandWords
  // must not gain members that need one.
  void* memory = alloc_block(sizeof(CommandWords));
  if (!memory) return nullptr;
  CommandWords* words = new (memory) CommandWords();
  std::size_t length = safe_strlen(command_line);
  words->text = static_cast<char*>(alloc_block(static_cast<std::uint32_t>(length + 1)));
  if (!words->text) {
    free_block(words);
    return nullptr;
  }
  // Copies character by character into the pool copy, dropping quotes, and ends each word
  // with a NUL; the copy never grows, so it fits.
  const char* in = command_line ? command_line : "";
  char* out = words->text;
  // Words beyond kMaxCommandWords are dropped without a message.
  while (*in && words->count < kMaxCommandWords) {
    while (is_separator(*in)) ++in;
    if (!*in) break;
    // Only a quote at the very start marks the word as a name. In /i="C:\My Dir\Z.INI" the quotes
    // merely hold the blank, and the word is still read as an option.
    words->quoted[words->count] = *in == '"';
    words->words[words->count++] = out;
    bool quoted = false;
    while (*in && (quoted || !is_separator(*in))) {
      // A quote toggles the state anywhere in a word, so an unclosed one makes the rest of the
      // line part of that word. A bare "" gives an empty word that still counts.
      if (*in == '"') quoted = !quoted;
      else *out++ = *in;
      ++in;
    }
    *out++ = '\0';
  }
  return words;
}

void free_command_words(CommandWords* words) {
  if (!words) return;
  free_block(words->text);
  free_block(words);
}

// The whole remaining text has to be the word: leading blanks and option marks and trailing
// separators are ignored, but a file name after it makes the lengths differ and the answer 0.
int is_initialize_command(const char* command_line) {
  if (!command_line) return 0;
  const char* p = command_line;
  while (*p == ' ' || *p == '\t' || is_option_start(*p)) ++p;
  std::size_t n = std::strlen(p);
  while (n > 0 && is_separator(p[n - 1])) --n;
  std::string word = text(IDS_INITIALIZE_WORD);
  // Without the test for an empty text, a missing resource would make an empty command line match.
  return !word.empty() && n == word.size() && equal_nocase(p, word.c_str(), n);
}

// For the name "s", "/s" matches unless a value is required, and "/s=X.JAV" matches unless none is
// allowed. "/save" does not match it, because the character after the name is neither the end nor
// '='.
int match_option(const char* word, const char* name, OptionValue value) {
  if (!word || !name || !is_option_start(word[0])) return 0;
  const char* rest = word + 1;
  std::size_t n = std::strlen(name);
  if (value != OptionValue::required && std::strlen(rest) == n && equal_nocase(rest, name, n))
    return 1;
  if (value == OptionValue::none) return 0;
  return std::strlen(rest) > n && equal_nocase(rest, name, n) && rest[n] == '=' ? 1 : 0;
}

// Splits at the first '=', so the value may contain more of them. "/s=" gives an empty string and
// "/s" gives null, which read_action_options tells apart for "ps".
const char* option_value(const char* word) {
  const char* equals = word ? std::strchr(word, '=') : nullptr;
  return equals ? equals + 1 : nullptr;
}

// The first such option wins. It has to be read before read_action_options, which looks up the
// print setting in settings_file_name.
int read_inifile_option(const CommandWords& words) {
  for (int i = 0; i < words.count && words.words[i]; ++i) {
    const char* w = option_word(words, i);
    if (!w) continue;
    if (match_option(w, "i", OptionValue::required) ||
        match_option(w, "inifile", OptionValue::required)) {
      copy_bounded(settings_file_name, option_value(w), sizeof settings_file_name);
      return 1;
    }
  }
  return 0;
}

// The scan ends at the first action option it accepts, so "/l=12 /s" sets the start line and
// leaves batch_save at 0. Options that may accompany an action belong in read_open_options, which
// goes through all the words.
void read_action_options(const CommandWords& words, AddInWindowCheck check) {
  AppState& s = *app_state;
  s.batch_print = s.batch_generate = s.batch_generate_all = 0;
  s.batch_save = s.batch_export = s.open_dialog_at_start = 0;
  s.start_line = 0;
  clear_addin_request();
  char directory[kPathBufferSize] = "";
  // Recorded again at each scan; make_batch_target_name resolves relative targets against it, so
  // they do not depend on a later change of the current directory.
  s.start_directory = static_cast<char*>(free_block(s.start_directory));
  if (get_current_dir(directory, sizeof directory)) s.start_directory = pool_strdup(directory);

  for (int i = 0; i < words.count && words.words[i]; ++i) {
    const char* w = option_word(words, i);
    if (!w) continue;
    if (match_option(w, "p", OptionValue::none) || match_option(w, "print", OptionValue::none)) {
      s.batch_print = 1;
      s.show_command = 0;
      s.print_structure_mode =
          read_profile_bool(IDS_KEY_PRINT_FILE_STANDARD, IDS_SECTION_SETTINGS,
                            settings_file_name, 1) ? 7 : 8;
      return;
    }
    if (match_option(w, "ps", OptionValue::optional) ||
        match_option(w, "printstructure", OptionValue::optional)) {
      s.batch_print = 1;
      s.show_command = 0;
      const char* value = option_value(w);
      if (!value) {
        s.print_structure_mode = 6;
      } else {
        std::uint16_t n = parse_int(value);
        char probe[4];
        // A number is accepted only if text 100 + n exists. "/ps=3" loads text 103 and keeps 3 if
        // that has any characters, otherwise the mode becomes 0. The small buffer serves just to
        // see whether something is there.
        s.print_structure_mode = load_text(100u + n, probe, sizeof probe) > 0 ? n : 0;
      }
      return;
    }
    if (match_option(w, "s", OptionValue::optional) ||
        match_option(w, "save", OptionValue::optional)) {
      s.batch_save = 1;
      s.show_command = 0;
      take_value(w);
      return;
    }
    if (match_option(w, "e", OptionValue::optional) ||
        match_option(w, "export", OptionValue::optional)) {
      s.batch_export = 1;
      s.show_command = 0;
      take_value(w);
      return;
    }
    if (match_option(w, "l", OptionValue::required) ||
        match_option(w, "line", OptionValue::required)) {
      s.start_line = parse_int(option_value(w));
      return;
    }
    if (match_option(w, "o", OptionValue::optional) ||
        match_option(w, "openfiledlg", OptionValue::optional)) {
      s.open_dialog_at_start = 1;
      take_value(w);
      return;
    }
    if (addin_connection && (match_option(w, "ai", OptionValue::required) ||
                             match_option(w, "addin", OptionValue::required))) {
      // A handle of an earlier scan is given back before the new one is taken.
      clear_addin_request();
      std::uintptr_t handle = parse_long(option_value(w));
      std::uint32_t process_id = 0;
      void* process = nullptr;
      // An add-in option that fails this check does not end the scan: the request stays cleared
      // and the following words are still tried.
      if (handle && check && check(handle, &process_id, &process) && process) {
        addin_connection->requested = 1;
        addin_connection->attached = 1;
        addin_connection->window = reinterpret_cast<void*>(handle);
        addin_connection->process_id = process_id;
        addin_connection->process = process;
        return;
      }
    }
  }
}

void read_open_options(const CommandWords& words) {
  AppState& s = *app_state;
  s.read_only_start = 0;
  s.project_given = 0;
  for (int i = 0; i < words.count && words.words[i]; ++i) {
    const char* w = option_word(words, i);
    if (!w) continue;
    if (match_option(w, "ro", OptionValue::none) || match_option(w, "readonly", OptionValue::none)) {
      s.read_only_start = 1;
    } else if (match_option(w, "prj", OptionValue::required) ||
               match_option(w, "project", OptionValue::required)) {
      // A later project option replaces an earlier one, as the loop does not stop here.
      copy_bounded(s.project_name, option_value(w), sizeof s.project_name);
      // load_browser_library reads this flag: when it is set, the settings take over this name
      // instead of overwriting it.
      s.project_given = 1;
    }
  }
}

void scan_command_options(const CommandWords& words, AddInWindowCheck check) {
  read_action_options(words, check);
  read_open_options(words);
}

int find_embedding_word(const CommandWords& words) {
  if (words.count == 0 || !words.words[0]) return 0;
  const char* first = option_word(words, 0);
  const int index = first && is_leading_action_option(first) ? 1 : 0;
  // A quoted word is a name: a file called "Embedding" is opened, not served.
  if (index >= words.count || !words.words[index] || words.quoted[index]) return 0;
  const char* word = words.words[index];
  // The word may stand with or without an option mark, as in "-Embedding". Unlike the options, it
  // is then compared with regard to case.
  if (is_option_start(*word)) ++word;
  std::string embedding = text(IDS_REG_EMBEDDING);
  return !embedding.empty() && embedding == word ? 1 : 0;
}

const char* first_file_argument(const CommandWords& words) {
  for (int i = 0; i < words.count && words.words[i]; ++i) {
    const char* w = words.words[i];
    // "initialize A.CPP" is a normal start on A.CPP: the registration word names no file.
    if (!words.quoted[i] && is_initialize_command(w)) continue;
    // A word is a file if it was quoted, has no option mark or is a slash path. The returned
    // pointer lies in the words' own text and ends with free_command_words.
    if (!option_word(words, i) || !is_option_start(w[0]) || is_slash_path(w)) return w;
  }
  return nullptr;
}

int is_batch_run() {
  if (!app_state) return 0;
  const AppState& s = *app_state;
  return s.batch_print || s.batch_generate || s.batch_generate_all || s.batch_save ||
                 s.batch_export
             ? 1
             : 0;
}

namespace {

void upper_case(char* text) {
  for (; *text; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

// directory, a '\' unless it ends in one, and the name.
std::string joined_path(const char* directory, const char* name) {
  // "C:\SRC" and "A.CPP" give "C:\SRC\A.CPP", and "C:\" gets no second backslash. A null or empty
  // directory returns the name alone.
  std::string joined = directory ? directory : "";
  if (!joined.empty() && joined.back() != '\\') joined += '\\';
  return joined + name;
}

}  // namespace

int make_batch_target_name(char* path, std::size_t size, const char* proposed,
                           const char* directory) {
  if (!path || size == 0) return 0;
  // Emptied first, so the caller finds an empty string whenever the result is 0.
  path[0] = '\0';
  const char* target = app_state ? app_state->batch_target : nullptr;
  const char* start = app_state ? app_state->start_directory : nullptr;
  std::string made;
  if (target && *target) {
    const char* colon = std::strchr(target, ':');
    // A target with a backslash is taken as it stands, and a bare "X.JAV" goes into the start
    // directory. With a start directory of "C:\SRC", "C:X.JAV" becomes "C:\SRC\X.JAV", while
    // "D:X.JAV" goes into drive D's current directory. A colon anywhere but second leaves the name
    // empty, which gives 0.
    if (std::strchr(target, '\\')) {
      made = target;
    } else if (!colon) {
      made = joined_path(start, target);
    } else if (colon == target + 1) {
      char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(target[0])));
      char start_drive =
          start ? static_cast<char>(std::toupper(static_cast<unsigned char>(start[0]))) : 0;
      char drive_directory[kPathBufferSize] = "";
      if (drive == start_drive)
        made = joined_path(start, colon + 1);
      else if (drive_current_directory(drive, drive_directory, sizeof drive_directory))
        made = joined_path(drive_directory, colon + 1);
    }
  } else if (proposed && *proposed) {
    // Used only without a batch target. A proposed name that already holds a backslash is not
    // joined to the directory.
    made = joined_path(std::strchr(proposed, '\\') ? nullptr : directory, proposed);
  }
  if (made.empty()) return 0;
  // A name that does not fit is refused: cut, it would name another file.
  if (made.size() >= size || is_path_too_long(made.c_str())) {
    message_box(IDS_MSG_FILE_NAME_TOO_LONG, BOX_OK, 0, made.c_str());
    return 0;
  }
  std::memcpy(path, made.c_str(), made.size() + 1);
  upper_case(path);
  return 1;
}

int check_batch_target(const char* path, int kind) {
  // An empty path is refused here, so a failed make_batch_target_name can be passed straight on.
  if (!path || !*path) return 0;
  return check_target_rules(path, kind == 5) == SaveTargetCheck::ok ? 1 : 0;
}

std::string second_instance_command_line(const char* program, const char* settings_file,
                                         const char* file, std::uint32_t line, bool read_only,
                                         const char* project) {
  // Every value goes between quotes; one holding a quote itself cannot be passed whole.
  for (const char* value : {program, settings_file, file, project})
    if (value && std::strchr(value, '"')) return std::string();
  std::string command = "\"" + std::string(program ? program : "") + "\"";
  // The quotes come after the '=', so split_command_line sees a word starting with '/' and keeps
  // it an option even when the path contains blanks.
  if (settings_file && *settings_file) command += " /i=\"" + std::string(settings_file) + "\"";
  if (read_only) command += " /ro";
  if (line) command += " /l=" + std::to_string(line);
  if (project && *project) command += " /prj=\"" + std::string(project) + "\"";
  if (file && *file) {
    // A quoted word spelling an option with its value ("-s=X.JAV", "/s=X.JAV") would read as
    // that option. ".\" keeps a relative name starting with '-' the same file; a name rooted
    // by '/' means the same with '\' in its place.
    std::string name = file;
    if (name[0] == '-') name.insert(0, ".\\");
    else if (name[0] == '/') name[0] = '\\';
    // Here the quote comes first, which marks the word as a name, so option_word does not take it
    // for an option.
    command += " \"" + name + "\"";
  }
  return command;
}

}  // namespace zent
