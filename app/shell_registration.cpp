// Shell registration: descriptions, key paths and command values of the file classes, and
// the order in which they are written.
#include "app/shell_registration.h"

#include "core/model/work_buffers.h"
#include "core/platform/codepage.h"
#include "core/platform/helpers.h"
#include "core/platform/texts.h"

namespace zent {

namespace {

// Registration string i of the list is text 1800 + i.
std::string registration_string(char* const* strings, unsigned id) {
  if (!strings) return std::string();
  // An id below the first one wraps round to a huge unsigned index, so the single comparison that
  // follows rejects ids on both sides. Id 1814 gives index 14.
  const unsigned index = id - kFirstRegistrationStringId;
  if (index >= static_cast<unsigned>(kRegistrationStringCount)) return std::string();
  const char* s = strings[index];
  return s ? std::string(s) : std::string();
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

// The title and document kind come from the text table and are there even when the list is null.
// The file class is then empty, which makes register_file_types stop with 0.
RegistrationTexts registration_texts(char* const* strings) {
  RegistrationTexts t;
  t.title = text(IDS_PROGRAM_TITLE);
  t.document_kind = text(IDS_STRUCTURE_DIAGRAM);
  t.file_class = registration_string(strings, IDS_REG_FILE_CLASS);
  t.old_file_class = registration_string(strings, IDS_REG_OLD_FILE_CLASS);
  t.old_extension = registration_string(strings, IDS_REG_OLD_EXTENSION);
  t.shell = registration_string(strings, IDS_REG_SHELL);
  t.print = registration_string(strings, IDS_REG_PRINT);
  t.open = registration_string(strings, IDS_REG_OPEN);
  t.command = registration_string(strings, IDS_REG_COMMAND);
  t.old_format = registration_string(strings, IDS_REG_OLD_FORMAT);
  return t;
}

std::string own_format_description(const RegistrationTexts& t) {
  return t.title + " " + t.document_kind;
}

std::string old_format_description(const RegistrationTexts& t) {
  std::string title = t.title;
  const std::size_t open = title.find('(');
  // Everything from the first '(' on is replaced: "Name(JAV)" with the older extension ".abc"
  // becomes "Name(ABC)". A title without a parenthesis is used unchanged.
  if (open != std::string::npos) {
    std::string extension = t.old_extension;
    if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
    for (char& c : extension) c = ansi_upper_char(c);
    title = title.substr(0, open + 1) + extension + ")";
  }
  return title + " " + t.document_kind + " " + t.old_format;
}

std::string verb_command_key(const RegistrationTexts& t, const std::string& class_name,
                             const std::string& verb) {
  return class_name + "\\" + t.shell + "\\" + verb + "\\" + t.command;
}

std::string open_command(const std::string& program_path) {
  // The shell puts the path of the file to open in place of %1.
  return quoted(program_path) + " " + quoted("%1");
}

std::string print_command(const std::string& program_path) {
  return quoted(program_path) + " /p " + quoted("%1");
}

std::string extensions_key(const std::string& extension) {
  // Only a leading dot goes: ".jav" gives "jav", while "jav" and an empty text come back as they
  // are.
  return !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
}

std::string extensions_value(const std::string& program_path, const std::string& extension) {
  // Unlike the key, the value keeps the dot, and the path is not quoted as it is in the commands:
  // "C:\P.EXE ^.jav".
  return program_path + " ^" + extension;
}

int set_class_value(RegistrationStore& store, const std::string& path,
                    const std::string& subkey, const std::string& value, bool force) {
  // The parts are joined without a separator, so a nonempty subkey must bring its own backslash.
  const std::string key = path + subkey;
  if (key.empty()) return 0;
  // Only the key's existence counts. One that holds another value, or none, is also left alone and
  // reported as success.
  if (!force && store.key_exists(key)) return 1;
  return store.set_key_value(key, value) ? 1 : 0;
}

// Two class names are in play: `class_name` is the class whose keys are written,
// `record.class_name` the one the extension leads to. They differ when the older format has its
// own class.
int register_file_type(RegistrationStore& store, const RegistrationTexts& t,
                       const FileTypeRegistration& record, const std::string& class_name,
                       const std::string& extension, bool force, bool extension_only) {
  if (record.class_name.empty() || class_name.empty()) return 0;
  // A key that cannot be written stays missing; the others are written all the same.
  if (!extension_only) set_class_value(store, class_name, "", record.description, force);
  // Written in both modes; an empty extension is skipped, since there would be no key to name.
  if (!extension.empty()) set_class_value(store, extension, "", record.class_name, force);
  if (extension_only) return 1;
  set_class_value(store, verb_command_key(t, class_name, t.print), "",
                  print_command(record.program_path), force);
  set_class_value(store, verb_command_key(t, class_name, t.open), "",
                  open_command(record.program_path), force);
  return 1;
}

void register_extension(RegistrationStore& store, const FileTypeRegistration& record,
                        bool force) {
  const std::string key = extensions_key(record.extension);
  if (key.empty()) return;
  // Without force, an entry that names another program is kept too.
  if (!force && !store.extension_entry(key).empty()) return;
  store.set_extension_entry(key, extensions_value(record.program_path, record.extension));
}

int register_file_types(RegistrationStore& store, const RegistrationTexts& t,
                        const std::string& program_path, const std::string& default_extension,
                        bool force) {
  FileTypeRegistration record;
  record.description = own_format_description(t);
  record.class_name = t.file_class;
  record.program_path = program_path;
  record.extension = default_extension;
  // Tested before the program path, so a missing class gives 0 even when the path is missing as
  // well.
  if (record.class_name.empty()) return 0;
  // Without the program's own path no command could start it: nothing is written.
  if (record.program_path.empty()) return 1;
  register_extension(store, record, force);
  // The older format's extension leads to the current class. Its own class is described
  // as the older format only when it is another class than the current one.
  record.description = old_format_description(t);
  // The result is ignored, so an empty older class, which is refused with 0, does not stop the own
  // class from being registered. The comparison ignores case because registry key names do: "Doc"
  // and "DOC" are one class.
  register_file_type(store, t, record, t.old_file_class, t.old_extension, force,
                     same_text_nocase(t.old_file_class.c_str(), record.class_name.c_str()));
  // The record is reused, so the description must be set back here; otherwise the own class would
  // be described as the older format.
  record.description = own_format_description(t);
  return register_file_type(store, t, record, record.class_name, record.extension, force,
                            false);
}

}  // namespace zent
