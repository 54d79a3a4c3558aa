// Placeholder replacement that follows the case of each occurrence.
#include "core/platform/placeholders.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/platform/texts.h"

namespace zent {
namespace {

// Rewrites a text by scanning it once and copying it to a new string, putting a value in place of
// each match in the letter case of that match. The tracked function does the work on strings; the
// buffer function wraps it for fixed-size C buffers. Both change the caller's text only after the
// whole result is known to fit.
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
  // Mixed also covers an occurrence without letters, such as "%1%"; its value is inserted
  // unchanged.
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

// Reads n characters of both texts without a length check, so the caller must make sure that many
// remain.
bool same_nocase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

int replace_placeholder_tracked(std::string& text, std::string* origin, const char* placeholder,
                                const char* value, std::size_t limit, bool quote_blanks,
                                char value_origin) {
  if (!placeholder || !*placeholder) return 0;
  const std::size_t n = std::strlen(placeholder);
  const std::size_t length = text.size();
  std::string out, out_origin;
  out.reserve(length);
  bool replaced = false;
  std::size_t i = 0;
  while (i < length) {
    if (i + n <= length && same_nocase(text.data() + i, placeholder, n)) {
      std::string piece = cased(value, spelling_of(text.data() + i, n));
      // Looks at the source text, not at the output, so a quote that ends an inserted value does
      // not count.
      const bool quoted_already = i > 0 && text[i - 1] == '"';
      std::string piece_origin(piece.size(), value_origin);
      if (quote_blanks && !quoted_already && piece.find_first_of(" \t") != std::string::npos) {
        piece = "\"" + piece + "\"";
        // The added quotes are marked 't' as template text, which keeps one origin byte per
        // character: value "a b" with origin 'v' becomes "tvvvt".
        piece_origin = "t" + piece_origin + "t";
      }
      out += piece;
      if (origin) out_origin += piece_origin;
      replaced = true;
      // Moving on in the source means an inserted value is not searched again, even if it contains
      // the placeholder.
      i += n;
      continue;
    }
    if (origin) out_origin += i < origin->size() ? (*origin)[i] : 't';
    out += text[i++];
  }
  if (!replaced) return 0;
  if (out.size() > limit) return PLACEHOLDER_NO_ROOM;
  text.swap(out);
  if (origin) origin->swap(out_origin);
  return 1;
}

int replace_placeholder_cased(char* text, unsigned id, const char* value, std::size_t size,
                              bool quote_blanks) {
  if (!text || size == 0) return 0;
  // The namespace is spelled out because the parameter `text` hides the function of that name.
  const std::string placeholder = zent::text(id);
  std::string work(text, strnlen(text, size));
  const int result =
      replace_placeholder_tracked(work, nullptr, placeholder.c_str(), value, size - 1, quote_blanks, 'v');
  if (result == 1) {
    std::memcpy(text, work.data(), work.size());
    text[work.size()] = '\0';
  }
  return result;
}

}  // namespace zent
