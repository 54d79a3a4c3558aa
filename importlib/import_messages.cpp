// Message lines of the import (error and warning prefixes with the line, the message with its arguments, saturating counters) and the keyword pool.
#include <cstring>

#include "importlib/import_session.h"
#include "importlib/import_texts.h"

namespace zent {
namespace imp {
namespace {

// Appends src to out (capacity size with the NUL), keeping it terminated.
void append(char* out, std::size_t size, std::size_t& len, const char* src) {
  for (; src && *src && len + 1 < size; ++src) out[len++] = *src;
  out[len] = '\0';
}

// Fills the library's own pattern: %u takes the number, each %s the next argument, %% a
// percent sign; anything else stands as it is, so that no text can steer the formatting.
void format_pattern(const char* pattern, unsigned number, const char* arg1, const char* arg2,
                    char* out, std::size_t size, std::size_t& len) {
  const char* args[2] = {arg1, arg2};
  int next_arg = 0;
  for (const char* p = pattern; *p && len + 1 < size; ++p) {
    if (p[0] == '%' && p[1] == 'u') {
      char digits[12];
      int n = 0;
      unsigned v = number;
      do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
      } while (v);
      char text[12];
      for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
      text[n] = '\0';
      append(out, size, len, text);
      ++p;
    } else if (p[0] == '%' && p[1] == 's') {
      append(out, size, len, next_arg < 2 ? args[next_arg] : "");
      ++next_arg;
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      out[len++] = '%';
      ++p;
    } else {
      out[len++] = *p;
    }
  }
  out[len] = '\0';
}

// The message pattern in the host's language; each is loaded once in a call.
const char* pattern_of(Session& s, unsigned id) {
  for (int i = 0; i < s.pattern_count; ++i)
    if (s.patterns[i].id == id) return s.patterns[i].text;
  Session::CachedPattern slot;
  slot.id = id;
  s.host->load_message(s.instance, id, slot.text, sizeof slot.text);
  const int n = s.pattern_count < 16 ? s.pattern_count++ : 15;
  s.patterns[n] = slot;
  return s.patterns[n].text;
}

void bump(std::uint16_t& counter) {
  if (counter < 0xFFFF) ++counter;
}

void send_line(Session& s, bool error, std::uint16_t line, unsigned id, bool continues,
               const char* arg1, const char* arg2) {
  if (s.state) return;
  char text[256];
  const std::size_t size = error ? 256 : 128;
  std::size_t len = 0;
  text[0] = '\0';
  format_pattern(pattern_of(s, error ? IDS_IMP_ERROR_PREFIX : IDS_IMP_WARNING_PREFIX), line, nullptr, nullptr,
                 text, size, len);
  format_pattern(pattern_of(s, id), 0, arg1, arg2, text, size, len);
  if (error) {
    bump(s.errors);
    if (s.record->error_count) *s.record->error_count = s.errors;
    if (!continues) s.state |= STATE_STOP;
  } else {
    bump(s.warnings);
    if (s.record->warning_count) *s.record->warning_count = s.warnings;
  }
  if (s.record->parse_error) s.record->parse_error(line, text, continues ? 1 : 0);
}

}  // namespace

void report_error(Session& s, std::uint16_t line, unsigned id, bool continues, const char* arg1,
                  const char* arg2) {
  send_line(s, true, line, id, continues, arg1, arg2);
}

void report_warning(Session& s, std::uint16_t line, unsigned id, const char* arg1, const char* arg2) {
  send_line(s, false, line, id, true, arg1, arg2);
}

void* keyword_pool_alloc(Session& s, long size) {
  if (size == -1) {
    if (s.pool) s.host->release(s.pool);
    s.pool = nullptr;
    s.pool_used = 0;
    s.pool_failed = false;
    return nullptr;
  }
  if (size <= 0 || s.pool_failed) return nullptr;
  if (!s.pool) {
    s.pool = static_cast<char*>(s.host->alloc(kKeywordPoolSize));
    if (!s.pool) {
      s.pool_failed = true;
      return nullptr;
    }
  }
  const std::size_t n = static_cast<std::size_t>(size);
  if (s.pool_used + n > kKeywordPoolSize) {
    s.pool_failed = true;
    return nullptr;
  }
  void* at = s.pool + s.pool_used;
  s.pool_used += n;
  return at;
}

const char* shown_edition(const Session& s, const char* code) {
  if (code && s.cpp_code[0] && std::strcmp(code, s.cpp_code) == 0 && s.cpp_display[0]) return s.cpp_display;
  return code ? code : "";
}

const char* keyword_text(const Session& s, std::uint16_t index) {
  if (s.table && index < kKeywordCount && s.table[index].text) return s.table[index].text;
  return keyword_spelling(index);
}

}  // namespace imp
}  // namespace zent
