// Portable logic of the libraries' language resources and shared helpers.
#include "transfer/langres.h"

#include <algorithm>
#include <initializer_list>
#include <cctype>
#include <cstring>

namespace zent {

// Turns a language code into resource ids, with English as the fallback, and composes filter
// strings, shortened paths and message texts. Resources are reached only through the function
// pointers passed in, so nothing here keeps state between calls. The code taken from the resource
// bytes is meant for the string and dialog lookups, which add it to an id or to a hundred times an
// id.
std::uint16_t language_code_of_resource(const void* data, std::size_t size) {
  if (!data || size < 2) return kLanguageEnglish;
  const unsigned char* b = static_cast<const unsigned char*>(data);
  const std::uint16_t code = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  return code == kLanguageGerman ? kLanguageGerman : kLanguageEnglish;
}

int load_localized_string_with(ResourceStringLoader load, void* module, unsigned id,
                               std::uint16_t code, char* buf, int size) {
  if (!buf || size <= 0) return 0;
  buf[0] = '\0';
  if (!load) return 0;
  // With code 49, id 3300 is tried as 3349 and then as 3344; code 0 goes straight to 3344. With
  // code 44 a miss is final, because a second try would ask for the same id.
  int n = code ? load(module, id + code, buf, size) : 0;
  if (n <= 0 && code != kLanguageEnglish) n = load(module, id + kLanguageEnglish, buf, size);
  if (n <= 0) {
    buf[0] = '\0';
    return 0;
  }
  return n;
}

const char* library_text_resource(const LibraryText* texts, std::size_t count, unsigned resource_id) {
  for (std::size_t i = 0; i < count; ++i) {
    if (resource_id == texts[i].id + kLanguageEnglish) return texts[i].english;
    if (resource_id == texts[i].id + kLanguageGerman) return texts[i].german;
  }
  return nullptr;
}

unsigned localized_dialog_id(ResourceExists exists, void* module, unsigned n, std::uint16_t code) {
  const unsigned localized = n * 100 + code;
  // Dialog 12 with code 49 gives 1249 if that exists, else 1244; the English id is returned
  // without asking whether it exists.
  if (code && exists && exists(module, localized)) return localized;
  return n * 100 + kLanguageEnglish;
}

char* build_filter_string(char* buf, std::size_t size, const char* text, const char* pattern) {
  if (!buf || size < 3) return nullptr;
  // Room for the text's NUL, the pattern's NUL and the final NUL.
  std::size_t text_len = text ? std::min<std::size_t>(std::strlen(text), 99) : 0;
  text_len = std::min(text_len, size - 3);
  std::memcpy(buf, text ? text : "", text_len);
  buf[text_len] = '\0';
  std::size_t at = text_len + 1;
  std::size_t pattern_len = pattern ? std::strlen(pattern) : 0;
  // The text was cut to size - 3, so at is at most size - 2 and this unsigned subtraction cannot
  // wrap. With size 10 and a 20-character text, 7 characters stay, at is 8 and the pattern gets 0.
  pattern_len = std::min(pattern_len, size - at - 2);
  std::memcpy(buf + at, pattern ? pattern : "", pattern_len);
  at += pattern_len;
  buf[at] = '\0';
  buf[at + 1] = '\0';
  return buf;
}

const char* file_name_part(const char* path) {
  if (!path) return nullptr;
  const char* name = path;
  // A colon counts only as the second character, so C:a.txt gives a.txt. A path ending in a
  // backslash gives an empty name, not null.
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || (*p == ':' && p == path + 1)) name = p + 1;
  return name;
}

namespace {

// Length of a directory text without a trailing '\' (a root's "X:\" keeps its '\').
std::size_t directory_length(const char* dir, std::size_t n) {
  if (n > 0 && dir[n - 1] == '\\' && !(n == 3 && dir[1] == ':')) --n;
  return n;
}

bool same_text_nocase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

const char* shorten_to_current_directory(const char* path, const char* current_directory) {
  if (!path || !current_directory) return path;
  const char* name = file_name_part(path);
  std::size_t dir_len = static_cast<std::size_t>(name - path);
  if (dir_len == 0) return path;
  dir_len = directory_length(path, dir_len);
  std::size_t cur_len = directory_length(current_directory, std::strlen(current_directory));
  // Comparing the lengths first keeps the text comparison within both strings. C:\Data\a.txt and
  // c:\data both measure 7, so the result is a.txt, a pointer into path itself.
  if (dir_len != cur_len || !same_text_nocase(path, current_directory, dir_len)) return path;
  return name;
}

std::string compose_transfer_message(const char* first, const char* inserted, const char* second) {
  std::string text;
  for (const char* part : {first, inserted, second})
    if (part) text += part;
  // The cut falls at the end, so the second string is lost before the inserted text.
  if (text.size() > kTransferMessageMax) text.resize(kTransferMessageMax);
  return text;
}

std::uint32_t transfer_message_box_style(std::uint32_t type) {
  if (type == 0) return kBoxOk | kBoxIconExclamation | kBoxTaskModal;
  if (type & kBoxSystemModal) return type;
  return type | kBoxTaskModal;
}

}  // namespace zent
