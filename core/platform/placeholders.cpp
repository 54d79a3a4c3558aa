// Placeholder replacement that follows the case of each occurrence.
#include "core/platform/placeholders.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/platform/texts.h"

namespace zent {
namespace {

enum class Spelling { lower, upper, mixed };

// Only the letters count: "%ln%" is lower, "%LN%" upper, "%Ln%" mixed.
Spelling spelling_of(const char* occurrence, std::size_t n) {
  bool lower = false, upper = false;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(occurrence[i]);
    if (std::islower(c)) lower = true;
    if (std::isupper(c)) upper = true;
  }
  if (lower && !upper) return Spelling::lower;
  if (upper && !lower) return Spelling::upper;
  return Spelling::mixed;
}

std::string cased(const char* value, Spelling spelling) {
  std::string out = value ? value : "";
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (spelling == Spelling::lower) c = static_cast<char>(std::tolower(u));
    if (spelling == Spelling::upper) c = static_cast<char>(std::toupper(u));
  }
  return out;
}

bool same_nocase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

int replace_placeholder_text_cased(char* text, const char* placeholder, const char* value,
                                   std::size_t size, bool quote_blanks) {
  if (!text || !placeholder || !*placeholder || size == 0) return 0;
  const std::size_t n = std::strlen(placeholder);
  const std::size_t length = strnlen(text, size);
  std::string out;
  out.reserve(length);
  bool replaced = false;
  std::size_t i = 0;
  while (i < length) {
    if (i + n <= length && same_nocase(text + i, placeholder, n)) {
      std::string piece = cased(value, spelling_of(text + i, n));
      const bool quoted_already = i > 0 && text[i - 1] == '"';
      if (quote_blanks && !quoted_already && piece.find_first_of(" \t") != std::string::npos)
        piece = "\"" + piece + "\"";
      // What the rest needs beside the piece: a text that outgrows the limit loses the
      // occurrence instead.
      if (out.size() + piece.size() + (length - i - n) <= kPlaceholderTextLimit) out += piece;
      replaced = true;
      i += n;
      continue;
    }
    out += text[i++];
  }
  if (!replaced) return 0;
  if (out.size() > size - 1) out.resize(size - 1);
  std::memcpy(text, out.data(), out.size());
  text[out.size()] = '\0';
  return 1;
}

}  // namespace

int replace_placeholder_cased(char* text, unsigned id, const char* value, std::size_t size,
                              bool quote_blanks) {
  const std::string placeholder = zent::text(id);
  return replace_placeholder_text_cased(text, placeholder.c_str(), value, size, quote_blanks);
}

}  // namespace zent
