// Shell registration: the file class of diagram sources with its open and print commands
// in the system's class registry, and the older [Extensions] entry of WIN.INI.
#pragma once

#include <string>

namespace zent {

// The texts registration is made of: the title (text 3) and document kind (text 23), and
// from the registration string list (texts 1800 on) the own class (1814), the class and
// extension of the older format (1815, 1816), the key words "shell", "print", "open",
// "command" (1825-1828) and the older format's mark "(old format)" (1830).
struct RegistrationTexts {
  std::string title;
  std::string document_kind;
  std::string file_class;
  std::string old_file_class;
  std::string old_extension;
  std::string shell;
  std::string print;
  std::string open;
  std::string command;
  std::string old_format;
};

// Fills the texts from the registration string list (31 entries from text 1800; a null
// list, as when it could not be allocated, gives empty registration texts).
RegistrationTexts registration_texts(char* const* registration_strings);

// One class to register, filled for one call of register_file_types.
struct FileTypeRegistration {
  std::string description;
  std::string class_name;
  std::string program_path;
  std::string extension;  // the default extension with its dot
};

// The class descriptions: title, blank, document kind ("Zentavir(JAV) Structure Diagram");
// for the older format the title's text after its first '(' becomes the older extension
// without its dot, upper-cased, and ")", followed by the document kind and the mark.
std::string own_format_description(const RegistrationTexts& texts);
std::string old_format_description(const RegistrationTexts& texts);

// The key of a verb's command: class\shell\<verb>\command.
std::string verb_command_key(const RegistrationTexts& texts, const std::string& class_name,
                             const std::string& verb);
// The commands, with the program path and the file each quoted, so that a path with blanks
// reaches the program as one word: "path" "%1" and "path" /p "%1".
std::string open_command(const std::string& program_path);
std::string print_command(const std::string& program_path);

// The [Extensions] entry: key the extension without its dot, value "path ^.EXT".
std::string extensions_key(const std::string& extension);
std::string extensions_value(const std::string& program_path, const std::string& extension);

// The registry under the classes root and WIN.INI as registration uses them; the program
// has the system's, tests a recording one.
class RegistrationStore {
 public:
  virtual ~RegistrationStore() = default;
  // Whether the key (a path under the classes root, parts separated by '\') can be opened.
  virtual bool key_exists(const std::string& key) = 0;
  // Creates the key (with the keys above it) and sets its default value as a string with
  // its terminating NUL. A key that cannot be created gives false and nothing changes; a
  // value that cannot be set deletes the key created and gives false.
  virtual bool set_key_value(const std::string& key, const std::string& value) = 0;
  // The value of a key of the WIN.INI section `Extensions` (text 189), empty when none.
  virtual std::string extension_entry(const std::string& key) = 0;
  virtual bool set_extension_entry(const std::string& key, const std::string& value) = 0;
};

// Sets the default value of key path + subkey. Without force a key that exists is left as
// it is (1). Otherwise 1 when written, 0 when the key could not be created or set.
int set_class_value(RegistrationStore& store, const std::string& path,
                    const std::string& subkey, const std::string& value, bool force);

// Writes the keys of one class: class = description, extension = the record's class name,
// class\shell\print\command and class\shell\open\command. With `extension_only` (the
// older format whose class is the own class) only the extension key is written, so the
// own class is never described as the older format. A key that cannot be written stays
// missing and the others are written all the same (registration failures are silent): 0
// only when the record or the call has no class name.
int register_file_type(RegistrationStore& store, const RegistrationTexts& texts,
                       const FileTypeRegistration& record, const std::string& class_name,
                       const std::string& extension, bool force, bool extension_only);

// The [Extensions] entry of the default extension; without force a non-empty entry stays.
void register_extension(RegistrationStore& store, const FileTypeRegistration& record,
                        bool force);

// Registers the [Extensions] entry, the older format's extension (and its class, when it
// is another one) and the own class with the default extension. 0 only when there is no
// class name text; the result of the own class otherwise.
int register_file_types(RegistrationStore& store, const RegistrationTexts& texts,
                        const std::string& program_path, const std::string& default_extension,
                        bool force);

}  // namespace zent
