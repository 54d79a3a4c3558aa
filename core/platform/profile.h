// Settings-file access: the profile functions and the readers and writers by numbered string.
//
// All configuration lives in one private settings file. Section names, key names and the
// words of values are numbered texts, so every caller names them by id. The lowest layer
// has the semantics of the Windows profile functions: section and key names compare
// without regard to case, values lose their surrounding blanks and one pair of enclosing
// quotes, a missing key gives the default, and a file name without a directory is kept in
// the Windows directory. A null or empty file name means WIN.INI. The Windows build calls
// the system's profile functions; the native build has its own INI-file implementation
// with the same behaviour.
#pragma once

#include <cstdint>
#include <string>

namespace zent {

// Name of the program's settings file: the program's file name with extension INI and no
// directory (kept in the Windows directory), or the file named by the `i` option.
extern char settings_file_name[260];

// Makes the settings-file name from the program's module path: its file name without
// drive and directory, with the extension INI. Returns the length.
int make_settings_file_name(const char* module_path, char* out, int size);

// ---------------------------------------------------------------------------------------
// The profile functions (Windows semantics). A null or empty `file` means WIN.INI.

// GetPrivateProfileString: copies the value of `key` in `section` (or the default, without
// its trailing blanks, when the key is missing) into the buffer, cut to size - 1
// characters; returns the number of characters copied. A key that is present with an
// empty value gives the empty text, not the default.
int profile_get_string(const char* section, const char* key, const char* default_text,
                       char* buffer, int size, const char* file);

// GetPrivateProfileInt: the decimal number at the start of the value (blanks and a sign
// allowed); the default when the key is missing or its value empty; 0 for a value that
// does not start with a number.
int profile_get_int(const char* section, const char* key, int default_value, const char* file);

// WritePrivateProfileString: sets `key` of `section` to `value`; a null value deletes the
// key, a null key deletes the whole section. Creates the file and the section when needed.
// Returns nonzero on success.
int profile_put_string(const char* section, const char* key, const char* value,
                       const char* file);

// The directory in which a file name without a directory is kept (the Windows directory).
std::string profile_directory();

#if !defined(_WIN32)
// Native build: the directory that stands in for the Windows directory (WIN.INI and bare
// settings-file names live there). Initially the current directory.
void set_profile_directory(const std::string& directory);
#endif

// ---------------------------------------------------------------------------------------
// Access by string id. Section and key names are loaded from their ids (at most 79
// characters each); when either is empty the function does nothing and returns 0 (the
// default for the readers of numbers and flags). `file` as above.

int read_profile_string(unsigned section_id, unsigned key_id, const char* default_text,
                        char* buffer, int size, const char* file);
int read_profile_string_def_id(unsigned section_id, unsigned key_id, unsigned default_id,
                               char* buffer, int size, const char* file);
int read_profile_string_keyname(unsigned section_id, const char* key_name,
                                const char* default_text, char* buffer, int size,
                                const char* file);
// The value (empty default) of a key in a section given as text; the buffer's last byte is
// always NUL. Returns the buffer.
char* read_profile_string_in(unsigned key_id, const char* section, const char* file,
                             char* buffer, int size);

int read_profile_int(unsigned section_id, unsigned key_id, int default_value, const char* file);
int read_profile_int_keyname(unsigned section_id, const char* key_name, int default_value,
                             const char* file);

// 1 for "yes", "true" or "1"; 0 for "no", "false" or "0" (any case); the default for an
// empty value and for anything else.
int read_profile_bool(unsigned key_id, unsigned section_id, const char* file, int default_value);
int read_profile_bool_in(unsigned key_id, const char* section, const char* file,
                         int default_value);

// As the boolean readers, and 2 when the value is the text of `third_word_id` (any case).
int read_profile_bool3(unsigned key_id, unsigned section_id, const char* file,
                       unsigned third_word_id, unsigned unused1, unsigned unused2,
                       int default_value);
int read_profile_bool3_in(unsigned key_id, const char* section, const char* file,
                          unsigned third_word_id, unsigned unused1, unsigned unused2,
                          int default_value);

// 1 for "OEM", 0 for "ANSI" (any case, at most 19 characters compared), else the default.
int read_profile_ansi_oem(unsigned key_id, const char* section, const char* file,
                          int default_value);
// 1 for "UNIX", 0 for "DOS" (any case), else the default.
int read_profile_dos_unix(unsigned key_id, const char* section, const char* file,
                          int default_value);

// Fills `values` with `fill`, then stores the non-zero decimal numbers of the value
// (separated by commas or blanks; at most 4095 characters read) in order, at most `count`.
// Returns the number stored.
int read_profile_long_list(unsigned section_id, unsigned key_id, std::uint32_t* values,
                           int count, std::uint32_t fill, const char* file);

// Writers. A null text deletes the key. A value is stored up to its first line break, so
// that it cannot add lines of its own to the file. Results: nonzero on success.
int write_profile_string(unsigned section_id, unsigned key_id, const char* text,
                         const char* file);
int write_profile_string_keyname(unsigned section_id, const char* key_name, const char* text,
                                 const char* file);
// Writes the text of `value_id`; 0 when any of the three texts is empty.
int write_profile_value_id(unsigned section_id, unsigned key_id, unsigned value_id,
                           const char* file);
int write_profile_uint(unsigned section_id, unsigned key_id, std::uint16_t value,
                       const char* file);
// The values as unsigned decimals separated by ",".
int write_profile_long_list(unsigned section_id, unsigned key_id, const std::uint32_t* values,
                            int count, const char* file);

}  // namespace zent
