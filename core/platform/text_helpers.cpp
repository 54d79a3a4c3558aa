// Null-safe text operations, bounded copies, line offsets and insertion into bounded buffers.
#include "core/platform/codepage.h"
#include "core/platform/helpers.h"

#include <cstring>
#include <string>

namespace zent {
namespace {

// Length of the text, but no more than `max`; never reads behind the terminator or beyond
// `max` bytes.
std::size_t length_within(const char* text, std::size_t max) {
  std::size_t n = 0;
  while (n < max && text[n]) ++n;
  return n;
}

// Length of the buffer's text, or `size` when no terminator lies within its size bytes.
std::size_t bounded_length(const char* buffer, std::size_t size) { return length_within(buffer, size); }

// Going through unsigned char makes bytes from 0x80 up positive, so the sign of compare_texts
// stays right for them.
int first_char(const char* text) { return static_cast<unsigned char>(text[0]); }

}  // namespace

// --- Null-safe standard operations ----------------------------------------------------------

std::size_t safe_strlen(const char* text) { return text ? std::strlen(text) : 0; }

// Copies without a limit: dst must have room for src and its terminator.
char* safe_strcpy(char* dst, const char* src) {
  if (!dst || !src) return nullptr;
  return std::strcpy(dst, src);
}

// As with strncpy, a src of n or more characters leaves dst without a terminator, and a shorter
// one is padded with zeros up to n.
char* safe_strncpy(char* dst, const char* src, std::size_t n) {
  if (!dst || !src) return nullptr;
  return std::strncpy(dst, src, n);
}

// Here n limits the characters appended, not the size of dst: up to n + 1 bytes are written behind
// the present text.
char* safe_strncat(char* dst, const char* src, std::size_t n) {
  if (!dst || !src) return nullptr;
  return std::strncat(dst, src, n);
}

char* safe_strchr(char* text, int c) { return text ? std::strchr(text, c) : nullptr; }
const char* safe_strchr(const char* text, int c) { return text ? std::strchr(text, c) : nullptr; }

char* safe_strstr(char* text, const char* pattern) {
  return text && pattern ? std::strstr(text, pattern) : nullptr;
}
const char* safe_strstr(const char* text, const char* pattern) {
  return text && pattern ? std::strstr(text, pattern) : nullptr;
}

void* copy_bytes(void* dst, const void* src, std::size_t n) {
  if (!dst || !src) return nullptr;
  // memmove allows the two ranges to overlap.
  return std::memmove(dst, src, n);
}

void* fill_bytes(void* dst, int value, std::size_t n) {
  if (!dst) return nullptr;
  return std::memset(dst, value, n);
}

// A null text sorts like an empty one: null against "A" gives -65, null against "" or null gives
// 0.
int compare_texts(const char* a, const char* b) {
  if (!a && !b) return 0;
  if (!a) return -first_char(b);
  if (!b) return first_char(a);
  return ansi_compare(a, b);
}

int compare_prefix(const char* a, const char* b, std::size_t n) {
  if (!a || !b) return compare_texts(a, b);
  // ansi_compare takes no length, so both beginnings are copied into terminated strings first;
  // with n = 3, "abcX" and "abcY" both become "abc" and compare equal.
  std::string pa(a, length_within(a, n)), pb(b, length_within(b, n));
  return ansi_compare(pa.c_str(), pb.c_str());
}

// --- Bounded copies -------------------------------------------------------------------------

char* copy_bounded(char* buffer, const char* text, std::size_t size) {
  if (!buffer || !text || size == 0) return nullptr;
  // One byte is kept for the terminator: size 4 turns "hello" into "hel". Size 0 has returned
  // above, so size - 1 cannot wrap.
  std::size_t n = length_within(text, size - 1);
  std::memmove(buffer, text, n);
  buffer[n] = '\0';
  return buffer;
}

char* append_bounded(char* buffer, const char* text, std::size_t size) {
  if (!buffer || !text || size == 0) return nullptr;
  std::size_t have = bounded_length(buffer, size);
  // True for a full buffer and also for one without a terminator, where have equals size; the
  // latter loses its last byte to the terminator.
  if (have >= size - 1) {
    buffer[size - 1] = '\0';
    return buffer;
  }
  std::size_t n = length_within(text, size - 1 - have);
  std::memmove(buffer + have, text, n);
  buffer[have + n] = '\0';
  return buffer;
}

// Returns 1 when the text was cut and 0 when it fitted. With size 8 and "abc" in the buffer,
// "defg" fits exactly, while "defgh" stops at the h and leaves "abcd...".
int append_with_ellipsis(char* buffer, const char* text, std::size_t size) {
  if (!buffer || !text || size == 0) return 0;
  std::size_t pos = bounded_length(buffer, size);
  for (const char* p = text;; ++p) {
    // The end of the text is tested before the room, so a text that fills the buffer exactly does
    // not count as cut.
    if (*p == '\0') {
      if (pos < size) {
        buffer[pos] = '\0';
        return 0;
      }
      break;  // the buffer held no terminated text: it is full
    }
    if (pos >= size - 1) break;
    buffer[pos++] = *p;
  }
  buffer[size - 1] = '\0';
  // The dots overwrite the last three characters in front of the terminator; a buffer of fewer
  // than 4 bytes has no room for them and is just cut.
  if (size - 1 > 2) std::memcpy(buffer + size - 4, "...", 3);
  return 1;
}

int append_with_ellipsis_4096(char* buffer, const char* text) {
  return append_with_ellipsis(buffer, text, 4096);
}

int append_with_ellipsis_30000(char* buffer, const char* text) {
  return append_with_ellipsis(buffer, text, 30000);
}

// --- Searching and lines ------------------------------------------------------------------

const char* find_text_nocase(const char* text, const char* pattern) {
  if (!text || !pattern) return nullptr;
  std::string t(text), p(pattern);
  ansi_upper(&t[0]);
  ansi_upper(&p[0]);
  std::size_t at = t.find(p);
  // The offset found in the upper-case copy is applied to the original, which relies on ansi_upper
  // leaving each character at its place.
  return at == std::string::npos ? nullptr : text + at;
}

char* find_text_nocase(char* text, const char* pattern) {
  // The cast to const selects the other overload; without it this function would call itself.
  return const_cast<char*>(find_text_nocase(static_cast<const char*>(text), pattern));
}

std::size_t count_occurrences(const char* text, const char* pattern) {
  // An empty pattern would match at every place without moving on.
  if (!text || !pattern || !*pattern) return 0;
  std::size_t count = 0, step = std::strlen(pattern);
  // The search goes on behind the whole match, so matches do not overlap: "aa" is counted twice in
  // "aaaa", not three times.
  for (const char* p = std::strstr(text, pattern); p; p = std::strstr(p + step, pattern))
    ++count;
  return count;
}

std::size_t line_end_offset(const char* text, std::size_t n) {
  if (!text || n == 0) return 0;
  std::size_t line = 1;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '\r' && p[1] == '\n') {
      if (line == n) return static_cast<std::size_t>(p - text);
      ++line;
    }
  }
  return std::strlen(text);
}

// Here n is the number of line breaks in front of the wanted start, so n gives the start of line n
// + 1: in "a\r\nbc" 0 gives 0 and 1 gives 3.
std::size_t line_start_offset(const char* text, std::size_t n) {
  if (!text || n == 0) return 0;
  std::size_t end = line_end_offset(text, n);
  // A '\r' at this place means that a line break was found; otherwise end is at the terminator and
  // must not be moved.
  return text[end] == '\r' ? end + 2 : end;
}

std::size_t line_length(const char* text, std::size_t n) {
  if (!text || n == 0) return 0;
  std::size_t start = line_start_offset(text, n - 1);
  std::size_t end = line_end_offset(text, n);
  return end > start ? end - start : 0;
}

// --- Insertion ----------------------------------------------------------------------------

int insert_text_n(char* buffer, const char* text, std::size_t position, std::size_t n,
                  std::size_t size) {
  if (!buffer || !text || size == 0) return 0;
  std::size_t have = bounded_length(buffer, size);
  if (have >= size) return 0;
  std::size_t add = length_within(text, n);
  // Inserts the whole piece or nothing: a buffer of 8 holding "abcde" takes 2 more bytes and
  // refuses 3. The check above ensures have < size, so the subtraction cannot wrap.
  if (add > size - 1 - have) return 0;
  if (position > have) position = have;
  std::string inserted(text, add);  // the text may lie in the buffer itself
  // The + 1 moves the terminator along with the tail.
  std::memmove(buffer + position + add, buffer + position, have - position + 1);
  std::memcpy(buffer + position, inserted.data(), add);
  return 1;
}

int insert_text(char* buffer, const char* text, std::size_t position, std::size_t size) {
  return text ? insert_text_n(buffer, text, position, std::strlen(text), size) : 0;
}

int insert_text_near(char* buffer, const char* text, std::size_t position, std::size_t size) {
  return insert_text(buffer, text, position, size);
}

// --- Numbers --------------------------------------------------------------------------------

namespace {

// Skips leading white space and takes digits up to the first other character. A sign is not
// accepted, so "-5" gives 0, and a value too large wraps modulo 2^32.
std::uint32_t parse_digits(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  std::uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<std::uint32_t>(*text - '0');
  return value;
}

}  // namespace

// Keeps the low 16 bits: "65537" gives 1.
std::uint16_t parse_int(const char* text) { return static_cast<std::uint16_t>(parse_digits(text)); }

std::uint32_t parse_long(const char* text) { return parse_digits(text); }

}  // namespace zent
