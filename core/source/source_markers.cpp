// The diagram-comment format of source files: marker words, marker comments, escaping, raw blocks and layout rules.
#include "core/source/source_markers.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/model/construct.h"
#include "core/platform/profile.h"
#include "core/settings/settings.h"
#include "core/platform/texts.h"

namespace zent {

bool is_identifier_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '$';
}

bool is_valid_marker_word(const char* word) {
  if (!word || !*word) return false;
  std::size_t n = 0;
  for (; word[n]; ++n) {
    if (n >= kMaxMarkerWordLength || !is_identifier_char(word[n])) return false;
  }
  return true;
}

namespace {

std::string usable_word(const char* word, unsigned default_id) {
  if (is_valid_marker_word(word)) return word;
  std::string fallback = text(default_id);
  if (is_valid_marker_word(fallback.c_str())) return fallback;
  return kBuiltInMarkerWord;
}

bool starts_with(const char* p, const std::string& s) {
  return !s.empty() && std::strncmp(p, s.c_str(), s.size()) == 0;
}

}  // namespace

MarkerWords make_marker_words(const char* word, const char* alt_word) {
  MarkerWords w;
  w.word = usable_word(word, IDS_MARKER_WORD);
  w.alt_word = usable_word(alt_word, IDS_ALT_MARKER_WORD);
  return w;
}

MarkerWords marker_words_from_settings() {
  return make_marker_words(settings.marker_word, settings.alt_marker_word);
}

bool is_marker_letter(char c) {
  switch (c) {
    case MARKER_HEADER:
    case MARKER_OPTIONS:
    case MARKER_SEGMENT_START:
    case MARKER_SEGMENT_END:
    case MARKER_BLOCK_TITLE:
    case MARKER_FUNCTION:
    case MARKER_CLASS_START:
    case MARKER_CLASS_END:
    case MARKER_SEPARATOR:
    case MARKER_EMPTY_STATEMENT:
    case MARKER_RAW_START:
    case MARKER_RAW_END:
      return true;
    default:
      return false;
  }
}

MarkerMatch match_marker_comment(const char* text, std::size_t length, std::size_t pos,
                                 const MarkerWords& words) {
  MarkerMatch m;
  if (!text || pos + 3 > length || text[pos] != '/' || text[pos + 1] != '*' ||
      text[pos + 2] != ' ')
    return m;
  const std::size_t start = pos + 3;
  auto word_here = [&](const std::string& w) {
    return !w.empty() && start + w.size() < length &&
           std::memcmp(text + start, w.data(), w.size()) == 0;
  };
  auto letter_at = [&](std::size_t at, MarkerWordKind kind) {
    if (at < length && is_marker_letter(text[at])) {
      m.found = true;
      m.letter = text[at];
      m.letter_pos = at;
      m.word = kind;
    }
    return m.found;
  };

  // Whole word followed by one blank: the configured, the alternative, the built-in word.
  const std::string candidates[3] = {words.word, words.alt_word, kBuiltInMarkerWord};
  const MarkerWordKind kinds[3] = {MARKER_WORD_CONFIGURED, MARKER_WORD_ALTERNATIVE,
                                   MARKER_WORD_BUILT_IN};
  for (int i = 0; i < 3; ++i) {
    const std::string& w = candidates[i];
    if (word_here(w) && text[start + w.size()] == ' ' &&
        letter_at(start + w.size() + 1, kinds[i]))
      return m;
  }

  // The built-in word with an edition: "(" text ")" on the same line, one character, the
  // letter.
  const std::size_t bw = std::strlen(kBuiltInMarkerWord);
  if (word_here(kBuiltInMarkerWord) && text[start + bw] == '(') {
    for (std::size_t i = start + bw + 1; i < length; ++i) {
      char c = text[i];
      if (c == '\r' || c == '\n' || c == '\0') break;
      if (c == '*' && i + 1 < length && text[i + 1] == '/') break;
      if (c == ')') {
        if (i + 2 < length && text[i + 1] != '\r' && text[i + 1] != '\n')
          letter_at(i + 2, MARKER_WORD_BUILT_IN);
        break;
      }
    }
  }
  return m;
}

std::string marker_opening(const MarkerWords& words, char letter) {
  std::string s = "/* ";
  s += words.word;
  s += ' ';
  s += letter;
  return s;
}

std::string marker_comment(const MarkerWords& words, char letter) {
  return marker_opening(words, letter) + " */";
}

std::string raw_end_marker_text(const char* start, std::size_t letter_offset) {
  if (!start || letter_offset < 2) return std::string();
  std::string end(start, letter_offset);
  end += MARKER_RAW_END;
  return end;
}

std::size_t find_raw_end(const char* text, std::size_t length, std::size_t from,
                         const std::string& end_marker) {
  if (!text || end_marker.empty() || from >= length) return std::string::npos;
  const std::size_t n = end_marker.size();
  std::size_t first = std::string::npos;
  std::size_t first_at_line_start = std::string::npos;
  for (std::size_t i = from; i + n <= length; ++i) {
    if (first != std::string::npos && i - first > kRawEndSearchWindow) break;
    if (text[i] != '/' || std::memcmp(text + i, end_marker.data(), n) != 0) continue;
    if (i == 0 || text[i - 1] == '\n') {
      if (is_whole_raw_end(text, length, i, n)) return i;
      if (first_at_line_start == std::string::npos) first_at_line_start = i;
    }
    if (first == std::string::npos) first = i;
  }
  return first_at_line_start != std::string::npos ? first_at_line_start : first;
}

bool is_whole_raw_end(const char* text, std::size_t length, std::size_t at, std::size_t n) {
  return at + n + 3 <= length && std::memcmp(text + at + n, " */", 3) == 0;
}

std::size_t marker_form_at(const char* p, const MarkerWords& words, std::string* escaped) {
  if (!p) return 0;
  struct Form {
    std::string search;
    std::string replacement;
  };
  const Form forms[4] = {{kBuiltInBlankForm, kBuiltInUnderscoreForm},
                         {kBuiltInParenForm, kBuiltInUnderscoreForm},
                         {words.blank_form(), words.underscore_form()},
                         {words.alt_blank_form(), words.alt_underscore_form()}};
  for (const Form& f : forms) {
    if (f.search.size() > 2 && starts_with(p, f.search)) {
      if (escaped) *escaped = f.replacement;
      return f.search.size();
    }
  }
  return 0;
}

unsigned escape_marker_form(char* p, const MarkerWords& words) {
  std::string escaped;
  std::size_t n = marker_form_at(p, words, &escaped);
  if (n == 0 || escaped.size() != n) return 0;
  std::memcpy(p, escaped.data(), n);
  return 1;
}

bool opens_text_block(const char* t, std::size_t i, std::size_t n) {
  if (i + 3 > n || t[i] != '"' || t[i + 1] != '"' || t[i + 2] != '"') return false;
  std::size_t p = i + 3;
  while (p < n && (t[p] == ' ' || t[p] == '\t')) ++p;
  // At the end of a text: every save puts a line end behind it.
  return p == n || t[p] == '\r' || t[p] == '\n';
}

std::size_t text_block_end(const char* t, std::size_t i, std::size_t n, bool* closed) {
  if (closed) *closed = true;
  std::size_t p = i + 3;
  while (p < n && t[p]) {
    if (t[p] == '\\') {
      p += (p + 1 < n && t[p + 1]) ? 2 : 1;
      continue;
    }
    if (t[p] == '"' && p + 2 < n && t[p + 1] == '"' && t[p + 2] == '"') return p + 3;
    ++p;
  }
  if (closed) *closed = false;
  return p;
}

bool java_expression_char(char c) { return c != '\0' && std::strchr("=(,?+-*/%!&|^~<>[", c); }

namespace {

// Offset behind the identifier or number at `i`; a "'" between the digits of a number is
// a digit separator (1'000'000), not a character literal.
std::size_t skip_word(const char* t, std::size_t i) {
  const bool number = t[i] >= '0' && t[i] <= '9';
  while (is_identifier_char(t[i]) || (number && t[i] == '\'' && is_identifier_char(t[i + 1]))) ++i;
  return i;
}

// Offset behind the blanks, line ends and comments at `p`; npos at an unclosed comment or
// at a marker comment of `words` (when given).
std::size_t skip_gap(const char* t, std::size_t p, std::size_t n, const MarkerWords* words = nullptr) {
  for (;;) {
    while (p < n && (t[p] == ' ' || t[p] == '\t' || t[p] == '\r' || t[p] == '\n' || t[p] == '\f')) ++p;
    if (p + 1 < n && t[p] == '/' && t[p + 1] == '*') {
      if (words && match_marker_comment(t, n, p, *words).found) return std::string::npos;
      const char* e = nullptr;
      for (std::size_t q = p + 2; q + 1 < n && t[q]; ++q)
        if (t[q] == '*' && t[q + 1] == '/') {
          e = t + q;
          break;
        }
      if (!e) return std::string::npos;
      p = static_cast<std::size_t>(e - t) + 2;
    } else if (p + 1 < n && t[p] == '/' && t[p + 1] == '/') {
      while (p < n && t[p] && t[p] != '\r' && t[p] != '\n') ++p;
    } else {
      return p;
    }
  }
}

}  // namespace

std::size_t closed_literal_end(const char* t, std::size_t i, std::size_t n, bool java) {
  if (java && opens_text_block(t, i, n)) {
    bool closed = false;
    const std::size_t e = text_block_end(t, i, n, &closed);
    return closed ? e : std::string::npos;
  }
  const char quote = t[i++];
  while (i < n && t[i] && t[i] != '\r' && t[i] != '\n') {
    if (t[i] == '\\') {
      i += (t[i + 1] && t[i + 1] != '\n') ? 2 : 1;
      continue;
    }
    if (t[i++] == quote) return i;
  }
  return std::string::npos;
}

namespace {

// Where the line that a backslash at `p` continues ends: the offset of the line end (n
// at the end of the text) when only blanks stand between them, npos when the backslash
// escapes the byte after it. Blanks behind it and the end of the text count as a save
// leaves them: it cuts the blanks at the end of a text and puts a line end behind it.
std::size_t continued_line_end(const char* t, std::size_t p, std::size_t n) {
  std::size_t e = p + 1;
  while (e < n && (t[e] == ' ' || t[e] == '\t')) ++e;
  return e == n || t[e] == '\r' || t[e] == '\n' ? e : std::string::npos;
}

}  // namespace

std::size_t continued_literal_end(const char* t, std::size_t i, std::size_t n) {
  const char quote = t[i];
  for (std::size_t p = i + 1; p < n; ++p) {
    const char c = t[p];
    if (c == '\r' || c == '\n') return std::string::npos;
    if (c == '\\') {
      std::size_t e = continued_line_end(t, p, n);
      if (e == std::string::npos) {
        ++p;  // the escaped byte
        continue;
      }
      if (e >= n) return std::string::npos;
      if (t[e] == '\r' && e + 1 < n && t[e + 1] == '\n') ++e;
      p = e;
      continue;
    }
    if (c == quote) return p + 1;
  }
  return std::string::npos;
}

namespace {

// Whether the quote at `i` opens a literal: one that closes, on its line or on one that a
// backslash line end leads to. A lone quote is a plain character to the scanner (in a
// directive's text: "#error don't", "#if"), and what follows it is read as code.
bool opens_literal(const char* t, std::size_t i, std::size_t n) {
  return continued_literal_end(t, i, n) != std::string::npos;
}

}  // namespace

void scan_literals(const char* t, std::size_t n, bool java, std::vector<std::uint8_t>* flags) {
  flags->assign(n, 0);
  enum { CODE, BLOCK, LINE, STRING, CHAR, TEXT_BLOCK } state = CODE;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = t[i];
    const char d = i + 1 < n ? t[i + 1] : '\0';
    switch (state) {
      case CODE:
        if (c == '/' && (d == '*' || d == '/')) {
          state = d == '*' ? BLOCK : LINE;
          (*flags)[i] = (*flags)[i + 1] =
              d == '*' ? LITERAL_COMMENT : LITERAL_COMMENT | LITERAL_LINE_COMMENT;
          ++i;
        } else if (c == '"' && java && opens_text_block(t, i, n)) {
          state = TEXT_BLOCK;
          i += 2;
        } else if (c == '"' && opens_literal(t, i, n)) {
          state = STRING;
        } else if (c == '\'' && opens_literal(t, i, n)) {
          state = CHAR;
        } else if (c >= '0' && c <= '9') {
          while (i + 1 < n && (is_identifier_char(t[i + 1]) ||
                               (t[i + 1] == '\'' && i + 2 < n && is_identifier_char(t[i + 2]))))
            ++i;
        } else if (is_identifier_char(c)) {
          while (i + 1 < n && is_identifier_char(t[i + 1])) ++i;
        }
        break;
      case BLOCK:
        (*flags)[i] = LITERAL_COMMENT;
        if (c == '*' && d == '/') {
          state = CODE;
          (*flags)[++i] = LITERAL_COMMENT;
        }
        break;
      case LINE:
        if (c == '\r' || c == '\n')
          state = CODE;
        else
          (*flags)[i] = LITERAL_COMMENT | LITERAL_LINE_COMMENT;
        break;
      case STRING:
      case CHAR:
        if (c == '\r' || c == '\n') {
          state = CODE;
          break;
        }
        if (c == (state == STRING ? '"' : '\'')) {
          state = CODE;
          break;
        }
        (*flags)[i] |= LITERAL_BYTE;
        if (c != '\\' || i + 1 >= n) break;
        // A backslash escapes the next byte; before a line end (blanks between) it
        // continues the literal on the next line.
        if (const std::size_t e = continued_line_end(t, i, n); e != std::string::npos) {
          if (e >= n) {
            for (std::size_t k = i + 1; k < n; ++k) (*flags)[k] = LITERAL_BYTE;
            i = n;
            break;
          }
          std::size_t next = e;
          if (t[next] == '\r' && next + 1 < n && t[next + 1] == '\n') ++next;
          for (std::size_t k = i + 1; k <= next; ++k) (*flags)[k] = LITERAL_BYTE;
          i = next;
          if (i + 1 < n) (*flags)[i + 1] = LITERAL_BYTE | LITERAL_LINE_START;
        } else {
          (*flags)[++i] |= LITERAL_BYTE;
        }
        break;
      case TEXT_BLOCK:
        if (c == '"' && d == '"' && i + 2 < n && t[i + 2] == '"') {
          state = CODE, i += 2;
          break;
        }
        (*flags)[i] |= LITERAL_TEXT_BLOCK;
        if (c == '\\' && i + 1 < n) (*flags)[++i] |= LITERAL_TEXT_BLOCK;
        break;
    }
  }
}

namespace {

enum class Conditional { none, open, middle, close };

// The kind of the directive whose "#" is at `p` (directive words after blanks).
Conditional conditional_kind(const char* p, const char* end) {
  ++p;
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  const char* w = p;
  while (p < end && is_identifier_char(*p)) ++p;
  const std::string word(w, static_cast<std::size_t>(p - w));
  if (word == "if" || word == "ifdef" || word == "ifndef") return Conditional::open;
  if (word == "elif" || word == "else" || word == "elifdef" || word == "elifndef")
    return Conditional::middle;
  if (word == "endif") return Conditional::close;
  return Conditional::none;
}

// Whether the line [begin, end) holds only blanks.
bool blank_line(const char* t, std::size_t begin, std::size_t end) {
  while (begin < end && (t[begin] == ' ' || t[begin] == '\t')) ++begin;
  return begin == end;
}

}  // namespace

DirectiveBalance conditional_balance(const char* t, std::size_t n, bool java) {
  DirectiveBalance result;
  if (!t || n == 0 || !std::memchr(t, '#', n)) return result;
  std::vector<std::uint8_t> flags;
  scan_literals(t, n, java, &flags);
  struct Line {
    std::size_t begin, end;  // without its line end
    bool directive;          // a directive line or one of its continuations, or blank
    Conditional kind;
    bool continuation;       // goes on with the directive of the line before
    bool in_literal_end;     // its line end lies in a literal continued over it
  };
  std::vector<Line> lines;
  bool continued = false;
  for (std::size_t p = 0; p <= n;) {
    std::size_t e = p;
    while (e < n && t[e] != '\n') ++e;
    std::size_t content_end = e;
    if (content_end > p && t[content_end - 1] == '\r') --content_end;
    Line l{p, content_end, continued, Conditional::none, continued,
           content_end < n && (flags[content_end] & LITERAL_BYTE) != 0};
    if (!continued) {
      std::size_t q = p;
      while (q < content_end && (t[q] == ' ' || t[q] == '\t')) ++q;
      if (q == content_end) {
        l.directive = true;
      } else if (t[q] == '#' && flags[q] == 0) {
        l.directive = true;
        l.kind = conditional_kind(t + q, t + content_end);
      }
    }
    // A directive goes on over a backslash line end, and over a block comment, a literal
    // or a Java text block that goes on over its line end (the scanner reads them whole).
    // A backslash that ends a line comment is the comment's: the scanner ends the comment,
    // and the directive, at the line end.
    const bool backslash = content_end > p && t[content_end - 1] == '\\' &&
                           !(flags[content_end - 1] & LITERAL_LINE_COMMENT);
    const std::uint8_t goes_on = LITERAL_COMMENT | LITERAL_BYTE | LITERAL_TEXT_BLOCK;
    continued = l.directive && (backslash || (content_end < n && (flags[content_end] & goes_on) &&
                                              !(flags[content_end] & LITERAL_LINE_COMMENT)));
    lines.push_back(l);
    if (e >= n) break;
    p = e + 1;
  }

  // Which lines straddle, from a walk over lines [from, to).
  auto straddling = [&](std::size_t from, std::size_t to, std::vector<bool>* marks) {
    std::vector<std::size_t> open;
    bool any = false;
    for (std::size_t i = from; i < to; ++i) {
      switch (lines[i].kind) {
        case Conditional::open:
          open.push_back(i);
          break;
        case Conditional::middle:
          if (open.empty()) any = true, (*marks)[i] = true;
          break;
        case Conditional::close:
          if (open.empty())
            any = true, (*marks)[i] = true;
          else
            open.pop_back();
          break;
        case Conditional::none:
          break;
      }
    }
    for (std::size_t i : open) any = true, (*marks)[i] = true;
    return any;
  };
  std::vector<bool> marks(lines.size(), false);
  if (!straddling(0, lines.size(), &marks)) return result;
  result.straddles = true;
  std::size_t lead = 0;  // lines of the leading run of directives
  while (lead < lines.size() && lines[lead].directive) ++lead;
  std::size_t last = 0;  // one behind the last straddling line
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (marks[i]) last = i + 1;
  // With the lines that the last of them goes on over.
  while (last < lines.size() && lines[last].continuation) ++last;
  if (last > lead) return result;
  // The lines that stay inside the braces must not straddle on their own.
  std::vector<bool> rest(lines.size(), false);
  if (straddling(last, lines.size(), &rest)) return result;
  // A literal that goes on over the last line end before the "{" would take the "{" in.
  if (lines[last - 1].in_literal_end) return result;
  // The lines written before the "{" lose the blanks at their end and the empty lines
  // after them. Behind a backslash that would change what the line end goes on to (the
  // line end itself, or a literal going on over it), so such a text is not moved.
  const Line& hoisted_end = lines[last - 1];
  std::size_t cut = hoisted_end.end;
  while (cut > hoisted_end.begin && (t[cut - 1] == ' ' || t[cut - 1] == '\t')) --cut;
  if (cut > hoisted_end.begin && t[cut - 1] == '\\' &&
      (cut < hoisted_end.end || (last < lines.size() && lines[last].end < n &&
                                  blank_line(t, lines[last].begin, lines[last].end))))
    return result;
  result.fixable = true;
  result.hoist = lines[last - 1].end;
  return result;
}

std::string expand_tabs_outside_literals(const char* t, std::size_t n, bool java) {
  if (!t || n == 0) return std::string();
  if (!std::memchr(t, '\t', n)) return std::string(t, n);
  std::string out;
  std::vector<std::uint8_t> flags;
  scan_literals(t, n, java, &flags);
  out.reserve(n + n / 8);
  std::size_t column = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = t[i];
    if (c == '\r' || c == '\n') {
      column = 0;
      out += c;
    } else if (c == '\t') {
      const std::size_t width = 8 - column % 8;
      if (flags[i] & (LITERAL_BYTE | LITERAL_TEXT_BLOCK))
        out += c;
      else
        out.append(width, ' ');
      column += width;
    } else {
      out += c;
      ++column;
    }
  }
  return out;
}

bool ends_in_line_continuation(const char* t, std::size_t n, bool java) {
  if (!t || n == 0 || t[n - 1] != '\\') return false;
  std::vector<std::uint8_t> flags;
  scan_literals(t, n, java, &flags);
  return !(flags[n - 1] & LITERAL_LINE_COMMENT);
}

std::size_t java_text_switch_end(const char* t, std::size_t i, std::size_t n, bool in_expression,
                                 const MarkerWords& words) {
  constexpr std::size_t npos = std::string::npos;
  std::size_t p = skip_gap(t, i + 6, n, &words);
  if (p == npos || p >= n || t[p] != '(') return 0;
  // The selector, then the body; braces, parentheses and brackets counted together with
  // what the scanner would read as comments and literals.
  int parens = 0;
  int braces = 0;
  bool in_body = false;
  enum { NO_LABEL, IN_LABEL, LABEL_DONE } label = NO_LABEL;
  bool arrow = false;
  while (p < n && t[p]) {
    const char c = t[p];
    const char d = p + 1 < n ? t[p + 1] : '\0';
    if (c == '/' && d == '*' && match_marker_comment(t, n, p, words).found) return 0;
    if (c == '/' && (d == '*' || d == '/')) {
      p = skip_gap(t, p, n);
      if (p == npos) return 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      p = closed_literal_end(t, p, n, true);
      if (p == npos) return 0;
      continue;
    }
    if (is_identifier_char(c)) {
      std::size_t e = skip_word(t, p);
      if (e > n) e = n;
      if (in_body && braces == 1 && parens == 0 && label == NO_LABEL &&
          ((e - p == 4 && std::memcmp(t + p, "case", 4) == 0) ||
           (e - p == 7 && std::memcmp(t + p, "default", 7) == 0)))
        label = IN_LABEL;
      p = e;
      continue;
    }
    if (label == IN_LABEL && parens == 0) {
      if (c == '-' && d == '>') {
        arrow = true;
        label = LABEL_DONE;
      } else if (c == ':' && d == ':') {
        p += 2;
        continue;
      } else if (c == ':') {
        // A switch of labels: a construct, unless it stands in an expression.
        if (!in_expression) return 0;
        label = LABEL_DONE;
      }
    }
    ++p;
    if (c == '(' || c == '[') {
      ++parens;
    } else if (c == ')' || c == ']') {
      if (--parens < 0) return 0;
      if (parens == 0 && !in_body && c == ')') {
        // The selector is read: the body's "{" comes next.
        p = skip_gap(t, p, n, &words);
        if (p == npos || p >= n || t[p] != '{') return 0;
        in_body = true;
      }
    } else if (c == '{') {
      if (!in_body) return 0;
      ++braces;
    } else if (c == '}') {
      if (--braces < 0) return 0;
      if (braces == 0) return (arrow || in_expression) ? p : 0;
    }
  }
  return 0;
}

namespace {

// Offset behind a literal that opens with the quote at `i` (to the closing quote, or to
// the line end when it has none on its line, a backslash before a line end going on to the
// next; in Java a text block to its closing quotes).
std::size_t skip_literal(const char* t, std::size_t i, bool java) {
  constexpr std::size_t kToNul = static_cast<std::size_t>(-1);
  if (java && opens_text_block(t, i, kToNul)) return text_block_end(t, i, kToNul);
  const char quote = t[i++];
  while (t[i] && t[i] != '\r' && t[i] != '\n') {
    if (t[i] == '\\' && t[i + 1]) {
      // A backslash before a line end continues the literal on the next line.
      i += (t[i + 1] == '\r' && t[i + 2] == '\n') ? 3 : 2;
      continue;
    }
    if (t[i++] == quote) break;
  }
  return i;
}


}  // namespace

unsigned escape_raw_end_look_alikes(char* text, const MarkerWords& words, bool java) {
  if (!text) return 0;
  const std::string blank_forms[3] = {kBuiltInBlankForm, words.blank_form(), words.alt_blank_form()};
  unsigned count = 0;
  bool in_comment = false;
  bool line_start = true;
  std::size_t i = 0;
  while (text[i]) {
    if (line_start) {
      line_start = false;
      std::size_t p = i;
      while (text[p] == ' ' || text[p] == '\t') ++p;
      if (text[p] == '/' && text[p + 1] == '*') {
        for (const std::string& form : blank_forms) {
          if (form.size() > 2 && std::strncmp(text + p + 2, form.data(), form.size()) == 0 &&
              text[p + 2 + form.size()] == MARKER_RAW_END) {
            count += escape_marker_form(text + p + 2, words);
            break;
          }
        }
      }
    }
    const char c = text[i];
    if (c == '\n') {
      line_start = true;
      ++i;
    } else if (in_comment) {
      if (c == '*' && text[i + 1] == '/') {
        in_comment = false;
        ++i;
      }
      ++i;
    } else if (c == '/' && text[i + 1] == '*') {
      in_comment = true;
      i += 2;
    } else if (c == '/' && text[i + 1] == '/') {
      while (text[i] && text[i] != '\n') ++i;
    } else if (c == '"' || c == '\'') {
      i = skip_literal(text, i, java);  // a text block with its lines
    } else if (is_identifier_char(c)) {
      i = skip_word(text, i);
    } else {
      ++i;
    }
  }
  return count;
}

unsigned escape_marker_comments(char* text, const MarkerWords& words, bool java) {
  if (!text) return 0;
  unsigned count = 0;
  const std::string forms[4] = {kBuiltInBlankForm, kBuiltInParenForm, words.blank_form(),
                                words.alt_blank_form()};
  const std::string escapes[4] = {kBuiltInUnderscoreForm, kBuiltInUnderscoreForm,
                                  words.underscore_form(), words.alt_underscore_form()};
  std::size_t i = 0;
  while (text[i]) {
    char c = text[i];
    if (is_identifier_char(c)) {
      i = skip_word(text, i);
    } else if (c == '"' || c == '\'') {
      i = skip_literal(text, i, java);
    } else if (c == '/' && text[i + 1] == '/') {
      while (text[i] && text[i] != '\r' && text[i] != '\n') ++i;
    } else if (c == '/' && text[i + 1] == '*') {
      std::size_t body = i + 2;
      std::size_t end = body;
      while (text[end] && !(text[end] == '*' && text[end + 1] == '/')) ++end;
      const bool closed = text[end] != '\0';
      // The comment as it came: an escape that it already holds was made by an earlier save.
      const std::string before(text + body, end - body);
      count += escape_marker_form(text + body, words);
      // The first further occurrence of each form inside this comment. An earlier save's
      // escape of the form, met first, stands for that occurrence: the search ends there, or
      // every save of the same text would escape one more occurrence.
      for (int f = 0; f < 4; ++f) {
        bool same_as_earlier = false;
        for (int g = 0; g < f; ++g) same_as_earlier |= forms[g] == forms[f];
        if (same_as_earlier || forms[f].size() <= 2) continue;
        const std::string& escape = escapes[f];
        for (std::size_t k = body + 1; k + forms[f].size() <= end; ++k) {
          if (std::memcmp(before.data() + (k - body), escape.data(), escape.size()) == 0) break;
          if (std::memcmp(text + k, forms[f].data(), forms[f].size()) == 0) {
            count += escape_marker_form(text + k, words);
            break;
          }
        }
      }
      i = closed ? end + 2 : end;
    } else {
      ++i;
    }
  }
  return count;
}

void strip_comment_delimiters(char* text, const MarkerWords& words, unsigned* removed,
                              unsigned* escaped) {
  if (!text) return;
  // Copied down in place; a delimiter is removed as soon as its second character arrives,
  // so that one formed by joining the characters around an earlier removal goes too.
  std::size_t w = 0;
  for (std::size_t r = 0; text[r]; ++r) {
    text[w++] = text[r];
    if (w < 2) continue;
    const char a = text[w - 2], b = text[w - 1];
    if (!((a == '/' && b == '*') || (a == '*' && b == '/'))) continue;
    w -= 2;
    if (removed) ++*removed;
    // What follows the removed delimiter is not copied yet.
    unsigned e = escape_marker_form(text + r + 1, words);
    if (escaped) *escaped += e;
  }
  text[w] = '\0';
}

bool UserKeywords::add(const char* value) {
  if (!value) return true;
  std::string w(value);
  std::size_t paren = w.find('(');
  bool arguments = paren != std::string::npos;
  if (arguments) w.erase(paren);
  std::size_t b = w.find_first_not_of(" \t");
  if (b == std::string::npos) return true;
  w = w.substr(b, w.find_last_not_of(" \t") - b + 1);
  if (w.size() > kMaxUserKeywordLength) w.resize(kMaxUserKeywordLength);
  try {
    words_.push_back({w, arguments});
  } catch (const std::bad_alloc&) {
    return false;
  }
  first_chars_[static_cast<unsigned char>(w[0])] = true;
  return true;
}

void UserKeywords::clear() {
  words_.clear();
  std::memset(first_chars_, 0, sizeof first_chars_);
}

bool UserKeywords::load(const char* settings_file) {
  clear();
  const std::string pattern = text(IDS_KEY_USER_KEYWORD);
  if (pattern.empty()) return true;
  for (unsigned n = 1; n < 100000; ++n) {
    char key[96];
    std::snprintf(key, sizeof key, pattern.c_str(), n);
    char value[kMaxUserKeywordLength + 1] = "";
    read_profile_string_keyname(IDS_SECTION_SETTINGS, key, "", value, sizeof value,
                                settings_file);
    if (!value[0]) break;
    if (!add(value)) return false;
  }
  return true;
}

UserKeywords::Match UserKeywords::match(const char* text, std::size_t length) const {
  if (!text || length == 0 || !may_start(text[0])) return NONE;
  for (const Entry& e : words_) {
    if (e.word.size() == length && std::memcmp(e.word.data(), text, length) == 0)
      return e.arguments ? KEYWORD_WITH_ARGUMENTS : KEYWORD;
  }
  return NONE;
}

SourceLayout source_layout_from_settings() {
  SourceLayout l;
  l.indent = settings.indent > kMaxIndent ? kMaxIndent : settings.indent;
  l.brace_depth = settings.curly_bracket_indent ? 1 : 0;
  l.empty_line_before_marker = settings.empty_line_before_marker != 0;
  l.preprocessor_column = settings.preprocessor_column;
  return l;
}

const char* text_opening(std::uint16_t kind) {
  switch (kind) {
    case KIND_IF: return "if (";
    case KIND_WHILE: return "while (";
    case KIND_FOR: return "for (";
    case KIND_DO_WHILE: return "while (";
    case KIND_SWITCH: return "switch (";
    case KIND_CASE: return "case ";
    case KIND_RETURN: return "return ";
    case KIND_BLOCK:
    case KIND_SEGMENT: return "/* ";
    default: return "";
  }
}

int text_column_offset(std::uint16_t kind) {
  if (kind == KIND_FUNCTION || kind == KIND_CLASS) return 0;
  const std::size_t n = std::strlen(text_opening(kind));
  return n ? static_cast<int>(n) : -1;
}

std::string source_format_version() { return text(IDS_SOURCE_FORMAT_VERSION); }

}  // namespace zent
