// Reader and lexer of interchange files: two 15,000-byte halves, OEM conversion, keyword lines with one keyword of lookahead, joined continuation lines, decimal entries.
#include <cstring>
#include <initializer_list>

#include "importlib/import_session.h"
#include "importlib/import_texts.h"

namespace zent {
namespace imp {
namespace {

void fill_input_buffer(Session& s, int half) {
  const std::size_t start = half == 1 ? 0 : kInputHalf;
  std::size_t n = s.host->read_file(s.record->file_handle, s.input + start, kInputHalf);
  if (n > kInputHalf) n = kInputHalf;
  if (n && (s.record->version < 3 || s.record->oem_flag)) s.host->oem_to_ansi(s.input + start, n);
  s.pos = start;
  s.end = start + n;
  s.half = half;
  if (n < kInputHalf) s.eof = true;
  // A NUL after the valid data ends the quick scans below; the other half is not read until
  // this one is used up, so the byte may be spent.
  s.input[s.end] = '\0';
}

// Bytes from the read position up to the first of `stops` or a NUL, within the valid data.
std::size_t run_length(const Session& s, const char* stops) {
  return s.pos < s.end ? std::strcspn(s.input + s.pos, stops) : 0;
}

// Character classes by table: the lexer asks for every byte of the file.
enum CharClass : unsigned char { CHAR_WHITE = 1, CHAR_ALNUM = 2, CHAR_SEPARATOR = 4 };
struct CharClasses {
  unsigned char of[256] = {};
  CharClasses() {
    for (int c : {' ', '\t', '\r', '\n', '\v', '\f'}) of[c] = CHAR_WHITE;
    for (int c = '0'; c <= '9'; ++c) of[c] = CHAR_ALNUM;
    for (int c = 'A'; c <= 'Z'; ++c) of[c] = of[c + 'a' - 'A'] = CHAR_ALNUM;
    for (int c : {':', ';', '='}) of[c] = CHAR_SEPARATOR;
  }
};
const CharClasses kClasses;
bool is_white(int c) { return kClasses.of[c & 0xFF] & CHAR_WHITE; }
bool is_alnum(int c) { return kClasses.of[c & 0xFF] & CHAR_ALNUM; }
bool is_separator(int c) { return kClasses.of[c & 0xFF] & CHAR_SEPARATOR; }

// Step 4 of a read: the entry up to the end of its line.
void collect_entry(Session& s, bool& overflow) {
  for (;;) {
    if (s.pending < 0) {
      // The run of plain characters at once; what ends it is read one by one below.
      std::size_t n = run_length(s, "\r\n\x1A");
      const std::size_t room = kEntryMax - s.entry_len;
      if (n > room) n = room;
      std::memcpy(s.entry + s.entry_len, s.input + s.pos, n);
      s.entry_len += n;
      s.entry[s.entry_len] = '\0';
      s.pos += n;
    }
    int c = s.pending >= 0 ? s.pending : next_input_char(s);
    s.pending = -1;
    if (c == '\r' || c == '\n' || c == '\0') return;
    if (c == kCtrlZ) {
      s.pending = c;
      return;
    }
    if (s.entry_len >= kEntryMax) {
      if (!overflow) {
        overflow = true;
        report_error(s, s.message_line, IDS_IMP_ENTRY_TOO_LONG, true);
      }
      s.pending = c;
      skip_rest_of_line(s);
      return;
    }
    s.entry[s.entry_len++] = static_cast<char>(c);
    s.entry[s.entry_len] = '\0';
  }
}

bool joins_lines(std::uint16_t keyword) {
  return keyword == KW_Line || keyword == KW_EntryName || keyword == KW_Label;
}

// Value of a decimal text modulo 2^32, as the standard conversion reads it.
std::uint32_t decimal_value(const char* text) {
  if (!text) return 0;
  const char* limit = text;
  while (*limit && limit - text < 128) ++limit;
  const char* p = text;
  while (p < limit && (*p == ' ' || *p == '\t')) ++p;
  bool negative = false;
  if (p < limit && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::uint32_t v = 0;
  for (; p < limit && *p >= '0' && *p <= '9'; ++p) v = v * 10u + static_cast<std::uint32_t>(*p - '0');
  return negative ? 0u - v : v;
}

}  // namespace

int next_input_char(Session& s) {
  for (;;) {
    if (s.pos < s.end) {
      const unsigned char c = static_cast<unsigned char>(s.input[s.pos++]);
      if (c == '\n') ++s.line;
      return c;
    }
    if (s.eof) return kCtrlZ;
    fill_input_buffer(s, s.half == 1 ? 2 : 1);
  }
}

int scan_keyword(Session& s, std::uint16_t* index) {
  int c = s.pending >= 0 ? s.pending : next_input_char(s);
  s.pending = -1;
  while (is_white(c)) c = next_input_char(s);
  s.scan_line = s.line;
  if (c == kCtrlZ) {
    s.pending = c;
    return 2;
  }
  char word[34];
  std::size_t n = 0;
  while (is_alnum(c) && n < 33) {
    word[n++] = static_cast<char>(c);
    c = next_input_char(s);
  }
  word[n] = '\0';
  if (!is_separator(c)) {
    s.pending = c;
    return 1;
  }
  for (std::size_t at = keyword_slot(word); s.keyword_slots[at] != kNoLookahead;
       at = (at + 1) % Session::kKeywordSlots) {
    const std::uint16_t i = s.keyword_slots[at];
    if (std::strcmp(s.table[i].text, word) == 0) {
      *index = i;
      return 0;
    }
  }
  return 1;
}

void skip_rest_of_line(Session& s) {
  int c = s.pending >= 0 ? s.pending : next_input_char(s);
  s.pending = -1;
  while (c != '\n' && c != '\0' && c != kCtrlZ) {
    s.pos += run_length(s, "\n\x1A");
    c = next_input_char(s);
  }
  if (c == kCtrlZ) s.pending = c;
}

ReadResult read_entry(Session& s, std::size_t start) {
  if (start == 0 || start > s.entry_len) start = 0;
  s.entry_len = start;
  s.entry[start] = '\0';
  std::uint16_t keyword = 0;
  if (s.lookahead == kNoLookahead) {
    const int r = scan_keyword(s, &keyword);
    if (r == 1) {
      s.message_line = s.scan_line;
      report_error(s, s.message_line, IDS_IMP_INVALID_KEYWORD, true);
      skip_rest_of_line(s);
      return {-1, false};
    }
    if (r == 2) {
      s.message_line = s.line;
      report_error(s, s.message_line, IDS_IMP_UNEXPECTED_END, false);
      return {-1, false};
    }
  } else if (s.lookahead == kInvalidLookahead) {
    s.message_line = s.scan_line;
    s.lookahead = kNoLookahead;
    report_error(s, s.message_line, IDS_IMP_INVALID_KEYWORD, true);
    skip_rest_of_line(s);
    return {-1, false};
  } else {
    keyword = s.lookahead;
  }
  s.lookahead = kNoLookahead;
  s.message_line = s.scan_line;

  bool overflow = false;
  for (;;) {
    collect_entry(s, overflow);
    std::uint16_t next = 0;
    const int r = scan_keyword(s, &next);
    s.lookahead = r == 0 ? next : r == 1 ? kInvalidLookahead : kNoLookahead;
    if (!joins_lines(keyword) || s.lookahead != keyword) break;
    s.lookahead = kNoLookahead;
    if (!overflow) {
      if (s.entry_len + 2 <= kEntryMax) {
        s.entry[s.entry_len++] = '\r';
        s.entry[s.entry_len++] = '\n';
        s.entry[s.entry_len] = '\0';
      } else {
        overflow = true;
        report_error(s, s.message_line, IDS_IMP_ENTRY_TOO_LONG, true);
      }
    }
  }
  if (s.table[keyword].entry_empty && s.entry_len > start)
    report_warning(s, s.message_line, IDS_IMP_ENTRY_NOT_EMPTY, keyword_text(s, keyword));
  return {keyword, !overflow};
}

std::int16_t entry_int(const char* text) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(decimal_value(text) & 0xFFFFu));
}

std::int32_t entry_long(const char* text) { return static_cast<std::int32_t>(decimal_value(text)); }

}  // namespace imp
}  // namespace zent
