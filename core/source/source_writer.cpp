// Source file writer: the construct tree as C, C++ or Java text with marker comments, the work file's element stream in the same pass, or the copy without markers.
#include "core/source/source_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/model/factory.h"
#include "core/settings/font_spec.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/formats/segment_bodies.h"
#include "core/settings/settings.h"
#include "core/formats/text_stream.h"
#include "core/platform/texts.h"

namespace zent {

namespace {

// --- Writer state ------------------------------------------------------------------------------

struct WriterState {
  std::uint32_t line = 1;
  bool cr_written = false;  // the last character written was a CR (a pair may be split)
  TextStream* out = nullptr;
  TextStream* work = nullptr;
  WindowRef window = nullptr;
  std::uint16_t flags = 0;
  std::uint16_t copy_flags = 0;
  unsigned replaced = 0;
  unsigned removed = 0;
  MarkerWords words;
  SourceLayout layout;
  bool java = false;
  int nesting = 0;
  // A body statement whose leading directive lines were written before the body's "{":
  // only the rest of its text is written, its element carries the line of those lines.
  const Construct* hoisted = nullptr;
  std::size_t hoisted_length = 0;
  std::uint32_t hoisted_line = 0;
};

WriterState g;
SourceWriterHost g_host;

bool markers() { return (g.flags & SOURCE_WRITE_MARKERS) != 0; }
bool to_work_file() { return (g.flags & SOURCE_WRITE_WORK_FILE) != 0 && g.work; }

std::uint16_t line16(std::uint32_t line) {
  return line > 0xFFFFu ? static_cast<std::uint16_t>(0xFFFFu) : static_cast<std::uint16_t>(line);
}

// --- Output ------------------------------------------------------------------------------------

void put(const char* text, std::size_t n) { write_source_text(g.out, text, static_cast<int>(n)); }
void put(const char* text) { put(text, std::strlen(text)); }
void put(const std::string& text) { put(text.data(), text.size()); }
void newline() { put("\r\n", 2); }

void blanks(int n) {
  static const char kBlanks[] = "                                                                ";
  constexpr int kChunk = static_cast<int>(sizeof kBlanks) - 1;
  while (n > 0) {
    int k = n < kChunk ? n : kChunk;
    put(kBlanks, static_cast<std::size_t>(k));
    n -= k;
  }
}

int indent_columns(int depth) { return depth > 0 ? depth * g.layout.indent : 0; }
void write_indent(int depth) { blanks(indent_columns(depth)); }

void put_marker(char letter) { put(marker_comment(g.words, letter)); }

// The words of the raw markers around a text whose lines are written at column `base`: the
// configured word, unless a line of the text would be its whole raw end marker
// ("/* " word " > */", which would end the block there: a line of a Java text block, say);
// then the alternative word, the built-in word or the built-in word with a text in
// parentheses, which the reader accepts as well. False (with the configured word) when
// every word clashes.
bool raw_marker_words(const char* text, int base, MarkerWords* out) {
  *out = g.words;
  // Indented lines cannot begin with the end marker; the lines that go on with a literal
  // are written in their own place, which may be column 1.
  if (base > 0) {
    std::vector<std::uint8_t> literal;
    scan_literals(text, std::strlen(text), g.java, &literal);
    bool verbatim = false;
    for (std::uint8_t f : literal) verbatim = verbatim || (f & LITERAL_LINE_START) != 0;
    if (!verbatim) return true;
  }
  // Last, the built-in word with a text in parentheses, which the reader accepts too.
  const std::string candidates[4] = {g.words.word, g.words.alt_word, kBuiltInMarkerWord,
                                     std::string(kBuiltInMarkerWord) + "(raw)"};
  for (const std::string& word : candidates) {
    if (word.empty()) continue;
    const std::string end = marker_comment(MarkerWords{word, std::string()}, MARKER_RAW_END);
    bool clash = false;
    for (const char* line = text; line && !clash;) {
      clash = std::strncmp(line, end.c_str(), end.size()) == 0;
      line = std::strchr(line, '\n');
      if (line) ++line;
    }
    if (!clash) {
      *out = MarkerWords{word, std::string()};
      return true;
    }
  }
  return false;
}

void put_marker_opening(char letter) { put(marker_opening(g.words, letter)); }

void empty_line_before_marker() {
  if (markers() && g.layout.empty_line_before_marker) newline();
}

// The element of a construct at a line, when the work file is written.
void element_at(Construct* c, std::uint32_t line) {
  if (to_work_file()) write_tree_element_at_line(g.work, c, line16(line));
}
void list_end() {
  if (to_work_file()) write_tree_element(g.work, nullptr);
}

// A failed stream or exhausted memory stops the write; the stream's drive is kept for the
// disk-full message.
bool can_go_on() {
  if (out_of_memory()) {
    write_ok = 0;
    return false;
  }
  if (stream_failed(g.out)) {
    full_disk_drive = stream_drive(g.out);
    write_ok = 0;
    return false;
  }
  if (to_work_file() && stream_failed(g.work)) {
    full_disk_drive = stream_drive(g.work);
    write_ok = 0;
    return false;
  }
  return true;
}

// --- Texts -------------------------------------------------------------------------------------

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool blank_text(const char* t) {
  if (!t) return true;
  for (; *t; ++t)
    if (!is_blank(*t) && *t != '\r' && *t != '\n') return false;
  return true;
}

// Trailing blanks and tabs go, but a text keeps at least two characters.
void cut_trailing_blanks(char* t) {
  std::size_t n = std::strlen(t);
  while (n > 2 && is_blank(t[n - 1])) t[--n] = '\0';
}

bool ends_with_backslash(const char* t) {
  std::size_t n = std::strlen(t);
  return n > 0 && t[n - 1] == '\\';
}

std::size_t leading_blanks(const char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n && is_blank(p[i])) ++i;
  return i;
}

void trim_surrounding_space(char* t) {
  const auto space = [](char c) { return is_blank(c) || c == '\r' || c == '\n'; };
  std::size_t n = std::strlen(t);
  while (n > 0 && space(t[n - 1])) --n;
  std::size_t b = 0;
  while (b < n && space(t[b])) ++b;
  std::memmove(t, t + b, n - b);
  t[n - b] = '\0';
}

// Whether only blanks stand before offset `i` on its line of the text: a "#" there begins a
// preprocessor line for the reader.
bool first_on_its_line(const char* t, std::size_t i) {
  while (i > 0 && is_blank(t[i - 1])) --i;
  return i == 0 || t[i - 1] == '\n';
}

bool ends_with_colon(const char* t) {
  std::size_t n = std::strlen(t);
  while (n > 0 && (is_blank(t[n - 1]) || t[n - 1] == '\r' || t[n - 1] == '\n')) --n;
  return n > 0 && t[n - 1] == ':';
}

bool first_line_is_preprocessor(const char* t) {
  const char* e = std::strstr(t, "\r\n");
  bool continues = false;
  return is_preprocessor_line(t, e ? static_cast<std::size_t>(e - t) : std::strlen(t), &continues);
}

// Writes the lines of a text, separated by CR LF. Every line is preceded by `base` blanks,
// except the first when its place has been prepared already (`first_prefixed`). With
// preprocessor rules: when `PreprocessorColumn` is above 0, a "#" line stands with its "#"
// in that column and its backslash continuations move with it; when it is 0 and
// `column_zero_rule` holds (conditions and headers), "#" lines and their continuations are
// written as they are. Empty lines get no blanks. A line that continues a string or
// character literal after a backslash is part of the literal and is written exactly as it
// stands, whatever the rules.
void write_text_lines(const char* text, int base, bool first_prefixed, bool preprocessor_rules,
                      bool column_zero_rule) {
  const int pc = g.layout.preprocessor_column;
  bool continues = false;
  int shift = 0;
  bool first = true;
  const char* p = text;
  std::vector<std::uint8_t> literal;
  scan_literals(text, std::strlen(text), g.java, &literal);
  for (;;) {
    const char* e = std::strstr(p, "\r\n");
    const std::size_t len = e ? static_cast<std::size_t>(e - p) : std::strlen(p);
    const bool continuation = preprocessor_rules && continues;
    const bool directive = preprocessor_rules && is_preprocessor_line(p, len, &continues);
    const std::size_t lead = leading_blanks(p, len);
    int n = base;
    std::size_t skip = 0;
    if (len > 0 && (literal[static_cast<std::size_t>(p - text)] & LITERAL_LINE_START)) {
      n = 0;
    } else if (pc > 0 && directive) {
      n = pc - 1;
      skip = lead;
      shift = pc - 1 - static_cast<int>(lead);
    } else if (pc > 0 && continuation) {
      n = static_cast<int>(lead) + shift;
      if (n < 0) n = 0;
      skip = lead;
    } else if (pc == 0 && column_zero_rule && (directive || continuation)) {
      n = 0;
    }
    if (first && first_prefixed && !(pc > 0 && directive)) n = 0;
    if (len > skip) {
      blanks(n);
      put(p + skip, len - skip);
    }
    if (!e) break;
    newline();
    p = e + 2;
    first = false;
  }
}

// --- Text tests --------------------------------------------------------------------------------

bool is_digit(char c) { return c >= '0' && c <= '9'; }

enum KeywordUse : unsigned {
  USE_RAW_TESTS = 1,  // statement, class header and tail, function header
  USE_RETURN = 2,     // return expression
  JAVA_PLAIN = 4,     // does not count in Java mode
  JAVA_ONLY = 8,      // counts only in Java mode
  ACCESS_WORD = 16,   // never counts in a class header
};

struct KeywordEntry {
  const char* word;
  unsigned use;
};

constexpr KeywordEntry kKeywords[] = {
    {"break", USE_RAW_TESTS | USE_RETURN | JAVA_PLAIN},
    {"case", USE_RAW_TESTS | USE_RETURN},
    {"class", USE_RETURN},
    {"continue", USE_RAW_TESTS | USE_RETURN | JAVA_PLAIN},
    {"default", USE_RAW_TESTS | USE_RETURN},
    {"do", USE_RAW_TESTS | USE_RETURN},
    {"else", USE_RAW_TESTS | USE_RETURN},
    {"for", USE_RAW_TESTS | USE_RETURN},
    {"if", USE_RAW_TESTS | USE_RETURN},
    {"interface", USE_RETURN | JAVA_ONLY},
    {"private", USE_RAW_TESTS | USE_RETURN | JAVA_PLAIN | ACCESS_WORD},
    {"protected", USE_RAW_TESTS | USE_RETURN | JAVA_PLAIN | ACCESS_WORD},
    {"public", USE_RAW_TESTS | USE_RETURN | JAVA_PLAIN | ACCESS_WORD},
    {"return", USE_RAW_TESTS | USE_RETURN},
    {"struct", USE_RETURN},
    {"switch", USE_RAW_TESTS | USE_RETURN},
    {"union", USE_RETURN},
    {"while", USE_RAW_TESTS | USE_RETURN},
};

bool word_equals(const char* p, std::size_t n, const char* word) {
  return std::strlen(word) == n && std::memcmp(p, word, n) == 0;
}

// "asm" with any leading underscores, and the word of `InlineAssembler` likewise: the
// scanner reads what follows it as assembler text.
bool is_assembler_word(const char* p, std::size_t n) {
  while (n > 0 && *p == '_') {
    ++p;
    --n;
  }
  if (word_equals(p, n, "asm")) return true;
  const char* configured = settings.inline_assembler;
  while (*configured == '_') ++configured;
  return *configured && word_equals(p, n, configured);
}

bool is_raw_keyword(const char* p, std::size_t n, SourceTextTest test, bool java) {
  if (is_assembler_word(p, n)) return true;
  const unsigned use = test == TEXT_TEST_RETURN ? USE_RETURN : USE_RAW_TESTS;
  for (const KeywordEntry& k : kKeywords) {
    if (!(k.use & use) || !word_equals(p, n, k.word)) continue;
    if (java && (k.use & JAVA_PLAIN)) return false;
    if (!java && (k.use & JAVA_ONLY)) return false;
    if (test == TEXT_TEST_CLASS_HEADER && (k.use & ACCESS_WORD)) return false;
    return true;
  }
  return false;
}

// A "break" or "continue" with only blanks and line ends before its ";": in Java mode the
// reader takes such a statement for a construct of its own.
bool is_bare_jump(const char* t, std::size_t start, std::size_t end) {
  if (!word_equals(t + start, end - start, "break") &&
      !word_equals(t + start, end - start, "continue"))
    return false;
  std::size_t i = end;
  while (is_blank(t[i]) || t[i] == '\r' || t[i] == '\n') ++i;
  return t[i] == ';';
}

const char* block_comment_end(const char* t, std::size_t from) { return std::strstr(t + from, "*/"); }

// Offset behind the literal that opens with the quote at `i`; kNoEnd when it does not
// close (closed_literal_end).
constexpr std::size_t kNoEnd = static_cast<std::size_t>(-1);
std::size_t literal_end(const char* t, std::size_t i, bool java) {
  return closed_literal_end(t, i, kNoEnd, java);
}

SourceTextVerdict scan_text(const char* t, SourceTextTest test, bool java, const MarkerWords& words) {
  SourceTextVerdict v;
  const auto raw = [&v]() {
    v.raw = v.new_line = v.ends_open = true;
    return v;
  };
  const bool statement_like = test == TEXT_TEST_STATEMENT || test == TEXT_TEST_CLASS_TAIL;
  const bool backslash_test = test != TEXT_TEST_RETURN;
  const bool semicolon_raw =
      test == TEXT_TEST_CONDITION || test == TEXT_TEST_CASE_LABEL || test == TEXT_TEST_RETURN;
  const std::size_t length = std::strlen(t);
  int parens = 0;
  int questions = 0;
  // What precedes a Java switch: the last character of code before it (comments and line
  // ends passed over) and whether that was the word "return".
  char last = test == TEXT_TEST_STATEMENT || test == TEXT_TEST_CLASS_TAIL ? ';' : '(';
  bool last_return = test == TEXT_TEST_RETURN;
  const auto note_code = [&last, &last_return](char c, bool is_return = false) {
    last = c;
    last_return = is_return;
  };
  bool code_after_end = false;  // an identifier character after the last ";" or single ":"
  bool first_line = true;
  const auto note_braces = [&v, t](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && !v.quoted_brace; ++k)
      v.quoted_brace = t[k] == '{' || t[k] == '}';
  };
  std::size_t i = 0;
  while (const char c = t[i]) {
    if (c == '\r' || c == '\n') {
      first_line = false;
      ++i;
    } else if (c == '"' || c == '\'') {
      std::size_t e = literal_end(t, i, java);
      if (e == kNoEnd) return raw();
      code_after_end = true;
      note_braces(i, e);
      i = e;
      note_code('"');
    } else if (c == '/' && t[i + 1] == '/') {
      const std::size_t from = i;
      while (t[i] && t[i] != '\r' && t[i] != '\n') ++i;
      note_braces(from, i);
      if (!t[i]) v.ends_open = true;
    } else if (c == '/' && t[i + 1] == '*') {
      const char* e = block_comment_end(t, i + 2);
      if (!e) return raw();
      const std::size_t from = i;
      i = static_cast<std::size_t>(e - t) + 2;
      note_braces(from, i);
    } else if (c == '#' && first_on_its_line(t, i)) {
      if (first_line || test == TEXT_TEST_RETURN) v.new_line = true;
      // The rest of the line with its backslash continuations.
      std::size_t j = i + 1;
      for (;;) {
        const char d = t[j];
        if (d == '\0') {
          v.ends_open = true;
          break;
        }
        if (d == '\\' && t[j + 1] == '\r' && t[j + 2] == '\n') {
          j += 3;
        } else if (d == '\r' || d == '\n') {
          break;
        } else if (d == '/' && t[j + 1] == '*') {
          const char* e = block_comment_end(t, j + 2);
          if (!e) return raw();
          j = static_cast<std::size_t>(e - t) + 2;
        } else if (d == '/' && t[j + 1] == '/') {
          j += 2;
          while (t[j] && t[j] != '\r' && t[j] != '\n') {
            if (t[j] == '\\' && t[j + 1] == '\r' && t[j + 2] == '\n') ++j;
            ++j;
          }
        } else if (d == '"' || d == '\'') {
          // Literals of a directive need not close ("#error don't"); they only hide what
          // looks like a comment. One closes on its line or on one that a backslash line
          // end leads to; the quote of one that does not close is plain, and the directive
          // still goes on over a backslash line end after it, as the scanner reads it.
          const std::size_t e = java && opens_text_block(t, j, length)
                                    ? closed_literal_end(t, j, length, true)
                                    : continued_literal_end(t, j, length);
          j = e == std::string::npos ? j + 1 : e;
        } else {
          ++j;
        }
      }
      note_braces(i, j);
      i = j;
    } else if (c == '(') {
      ++parens;
      code_after_end = true;
      ++i;
      note_code(c);
    } else if (c == ')') {
      if (parens == 0) return raw();
      --parens;
      code_after_end = true;
      ++i;
      note_code(c);
    } else if (c == '{' || c == '}') {
      return raw();
    } else if (c == ';') {
      if (semicolon_raw) return raw();
      code_after_end = false;
      ++i;
      note_code(c);
    } else if (c == ':') {
      if (t[i + 1] == ':') {
        if (test == TEXT_TEST_CASE_LABEL && questions == 0) return raw();
        i += 2;
        continue;
      }
      if (test == TEXT_TEST_CASE_LABEL) {
        if (questions == 0) return raw();
        --questions;
      }
      code_after_end = false;
      ++i;
      note_code(c);
    } else if (c == '?') {
      ++questions;
      code_after_end = true;
      ++i;
      note_code(c);
    } else if (c == '\\') {
      if (t[i + 1] == '\r' && t[i + 2] == '\n') {
        i += 1;  // the line end is taken by the next round
      } else {
        if (backslash_test) return raw();
        ++i;
      }
    } else if (is_identifier_char(c)) {
      // A word of the scanner's identifier characters; a number keeps its digit separators.
      const bool number = is_digit(c);
      std::size_t j = i;
      while (is_identifier_char(t[j]) || (number && t[j] == '\'' && is_identifier_char(t[j + 1])))
        ++j;
      code_after_end = true;
      if (!number && java && word_equals(t + i, j - i, "switch")) {
        // A switch that the reader keeps as text, braces and all; like the "}" of a Java
        // enum it leaves no statement open.
        const bool in_expression = last_return || java_expression_char(last);
        const std::size_t e = java_text_switch_end(t, i, length, in_expression, words);
        if (e > 0) {
          code_after_end = false;
          i = e;
          note_code('}');
          continue;
        }
      }
      // A keyword that the reader takes for a construct of its own; in a condition, a
      // header or a label it ends the text (an old file let it stand there).
      if (!number && is_raw_keyword(t + i, j - i, test, java)) return raw();
      if (!number && java && test == TEXT_TEST_STATEMENT && is_bare_jump(t, i, j)) return raw();
      note_code(t[j - 1], word_equals(t + i, j - i, "return"));
      i = j;
    } else {
      // Not only a word: any code after the last ";" ("/", "-") leaves the statement open
      // for the reader, so it is kept between raw markers.
      if (!is_blank(c)) {
        code_after_end = true;
        note_code(c);
      }
      ++i;
    }
  }
  if (parens != 0) return raw();
  if (test == TEXT_TEST_CASE_LABEL && questions > 0) return raw();
  if (statement_like && code_after_end) return raw();
  v.ends_in_label = statement_like && last == ':';
  return v;
}

// --- Construct texts ---------------------------------------------------------------------------

bool closes_with_paren(std::uint16_t kind) {
  return kind == KIND_IF || kind == KIND_WHILE || kind == KIND_FOR || kind == KIND_DO_WHILE ||
         kind == KIND_SWITCH;
}

// Kinds whose text is followed on its line by a closing ")", ":" or ";".
bool closes_on_its_line(std::uint16_t kind) {
  return closes_with_paren(kind) || kind == KIND_CASE || kind == KIND_RETURN;
}

// The text of the first construct of a text list, when it is a text that writes something.
char* written_text(Construct* first) {
  if (!first || (first->kind != KIND_STATEMENT && first->kind != KIND_FREE_FORMAT)) return nullptr;
  char* t = get_construct_text(first);
  return blank_text(t) ? nullptr : t;
}

// An empty title is no title: its statement becomes the placeholder of the title role.
void turn_into_title_placeholder(Construct* c, std::uint16_t owner_kind) {
  free_block(get_construct_text(c));
  set_construct_text(c, nullptr);
  for (int i = 0; i < 3; ++i) set_statement_word(c, i, 0);
  c->kind = KIND_PLACEHOLDER;
  set_placeholder_place(c, owner_kind, ROLE_HEADER);
}

// Writes the text that hangs at a text role of a construct of `owner_kind` at column `c`,
// with the element of that list in the work file. Returns whether a text was written.
bool write_construct_text(Construct* list, std::uint16_t owner_kind, int depth, int c,
                          bool class_header) {
  const bool mk = markers();
  const bool title = owner_kind == KIND_BLOCK || owner_kind == KIND_SEGMENT;
  if (closes_with_paren(owner_kind)) put("(");

  Construct* first = list;
  if (title && first && first->kind == KIND_STATEMENT) {
    if (char* t = get_construct_text(first)) {
      strip_comment_delimiters(t, g.words, &g.removed, &g.replaced);
      // A removed delimiter may leave blanks or line ends at either end, which the reader
      // trims: the title is kept as it reads back.
      trim_surrounding_space(t);
    }
    if (blank_text(get_construct_text(first))) turn_into_title_placeholder(first, owner_kind);
  }

  char* text = written_text(first);
  if (!text) {
    if (first && to_work_file()) first->line = 0;
    if (to_work_file()) write_tree_list(g.window, first, nullptr, g.work);
    if (owner_kind == KIND_CASE) put(":");
    if (closes_with_paren(owner_kind)) put(")");
    return false;
  }

  SourceTextVerdict v;
  bool title_written = true;
  switch (owner_kind) {
    case KIND_IF:
    case KIND_WHILE:
    case KIND_DO_WHILE:
    case KIND_SWITCH:
      v = test_source_text(text, TEXT_TEST_CONDITION, g.java, g.words, &g.replaced);
      break;
    case KIND_FOR:
      v = test_source_text(text, TEXT_TEST_FOR_HEADER, g.java, g.words, &g.replaced);
      break;
    case KIND_CASE:
      v = test_source_text(text, TEXT_TEST_CASE_LABEL, g.java, g.words, &g.replaced);
      break;
    case KIND_RETURN:
      put(" ");
      v = test_source_text(text, TEXT_TEST_RETURN, g.java, g.words, &g.replaced);
      break;
    case KIND_FUNCTION:
      v = test_source_text(text, TEXT_TEST_FUNCTION_HEADER, g.java, g.words, &g.replaced);
      v.new_line = true;
      break;
    case KIND_CLASS:
      if (class_header) {
        v = test_source_text(text, TEXT_TEST_CLASS_HEADER, g.java, g.words, &g.replaced);
        v.new_line = true;
      } else {
        v = test_source_text(text, TEXT_TEST_CLASS_TAIL, g.java, g.words, &g.replaced);
        if (!v.raw && std::strcmp(text, ";") != 0) {
          if (std::strstr(text, "\r\n"))
            v.new_line = true;
          else if (!is_blank(text[0]) && text[0] != ';')
            put(" ");
        }
      }
      break;
    case KIND_BLOCK:
    case KIND_SEGMENT:
      if (mk) {
        newline();
        blanks(c);
      } else if (owner_kind == KIND_BLOCK && (g.copy_flags & COPY_BLOCK_COMMENT)) {
        write_indent(depth);
        put("/* ");
      } else if (owner_kind == KIND_SEGMENT && (g.copy_flags & COPY_SEGMENT_HEADER)) {
        newline();
        write_indent(depth);
        put("/* ");
      } else {
        title_written = false;
      }
      break;
    default:
      break;
  }

  const bool pc_directive_first = g.layout.preprocessor_column > 0 && first_line_is_preprocessor(text);
  MarkerWords raw_words;
  if (!title) {
    if (v.raw && mk) {
      g.replaced += escape_raw_end_look_alikes(text, g.words, g.java);
      raw_marker_words(text, c, &raw_words);
      newline();
      put(marker_comment(raw_words, MARKER_RAW_START));
      newline();
      if (!pc_directive_first) blanks(c);
    } else if (v.new_line) {
      newline();
      if (!pc_directive_first) blanks(c);
    }
  }

  cut_trailing_blanks(text);
  element_at(first, g.line);
  if (title_written) write_text_lines(text, c, true, !title, true);
  if (title_written && ends_with_backslash(text)) newline();

  if (!title) {
    if (v.raw && mk) {
      newline();
      put(marker_comment(raw_words, MARKER_RAW_END));
    } else if ((v.raw || v.ends_open) && closes_on_its_line(owner_kind)) {
      newline();
      blanks(c - 1);
    }
  } else if (title_written && !mk) {
    put(" */");
    newline();
  }

  // A label that ends in ":" ("a ?:") keeps a blank before the label's own, which would
  // otherwise read back as "::".
  if (owner_kind == KIND_CASE) put(!v.raw && ends_with_colon(text) ? " :" : ":");
  if (closes_with_paren(owner_kind)) put(")");
  if (to_work_file()) write_tree_list(g.window, first->next, nullptr, g.work);
  return title_written;
}

// --- Lists -------------------------------------------------------------------------------------

bool write_source_list(Construct* list, int depth);

bool write_braced_list(Construct* list, int depth) {
  const int b = depth + g.layout.brace_depth;
  write_indent(b);
  put("{");
  newline();
  bool ok = write_source_list(list, depth + 1);
  write_indent(b);
  put("}");
  newline();
  return ok;
}

// The statement text that stays inside the braces after directive lines went before the
// "{": it reads back on its own, its lines without the indentation they share. When it
// begins with a directive line, which does not count, the lines after it may share
// indentation that the lines before the "{" made up for: it is taken off here, in place,
// so that the text reads back as it is.
void drop_rest_indentation(char* text) {
  if (!first_line_is_preprocessor(text)) return;
  std::vector<std::uint8_t> literal;
  const std::size_t n = std::strlen(text);
  scan_literals(text, n, g.java, &literal);
  struct Line {
    std::size_t begin, end, indent;
    bool counts;
  };
  std::vector<Line> lines;
  bool continued = false;  // a directive line ending in a backslash came before
  std::size_t common = std::string::npos;
  for (std::size_t p = 0; p <= n;) {
    const char* e = std::strstr(text + p, "\r\n");
    const std::size_t end = e ? static_cast<std::size_t>(e - text) : n;
    std::size_t q = p;
    while (q < end && text[q] == ' ') ++q;
    const bool in_literal = p < n && (literal[p] & LITERAL_LINE_START);
    const bool directive = continued || (q < end && text[q] == '#');
    continued = directive && end > p && text[end - 1] == '\\';
    const Line l{p, end, q - p, !lines.empty() && q < end && !in_literal && !directive};
    if (l.counts) common = std::min(common, l.indent);
    lines.push_back(l);
    if (!e) break;
    p = end + 2;
  }
  if (common == std::string::npos || common == 0) return;
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    std::size_t from = l.begin;
    if (i > 0) {
      out += "\r\n";
      const bool in_literal = l.begin < n && (literal[l.begin] & LITERAL_LINE_START);
      if (!in_literal) from += std::min(common, l.indent);
    }
    out.append(text + from, l.end - from);
  }
  std::memcpy(text, out.c_str(), out.size() + 1);
}

// The body of an if, else, while, for or do, in the braces that the writer adds. A body
// that followed a conditional directive in the source without braces (the "#endif" between
// "else" and its statement) begins with directive lines that belong to a group outside it:
// inside the braces they would leave the "{" and the "}" in different branches, so they
// are written before the "{", where they stood.
bool write_body_list(Construct* list, int depth) {
  char* text = list && list->kind == KIND_STATEMENT ? get_construct_text(list) : nullptr;
  // Marker-like comments are escaped first, those in the lines written before the "{" too.
  if (text) g.replaced += escape_marker_comments(text, g.words, g.java);
  const DirectiveBalance balance =
      text ? conditional_balance(text, std::strlen(text), g.java) : DirectiveBalance();
  if (!balance.fixable) return write_braced_list(list, depth);
  const int b = depth + g.layout.brace_depth;
  // The reader takes the lines before a "{" and the text after it apart, each without the
  // blanks and empty lines around it: the text is made so, in place, so that it reads back
  // as it is.
  std::size_t hoist = balance.hoist;
  while (hoist > 0 && (text[hoist - 1] == ' ' || text[hoist - 1] == '\t')) --hoist;
  std::size_t rest = hoist;
  while (text[rest] == ' ' || text[rest] == '\t' || text[rest] == '\r' || text[rest] == '\n') ++rest;
  const std::size_t gap = text[rest] ? 2 : 0;  // one CR LF between them
  std::size_t skip = rest;
  if (rest - hoist >= gap) {
    std::memmove(text + hoist + gap, text + rest, std::strlen(text + rest) + 1);
    if (gap) std::memcpy(text + hoist, "\r\n", 2);
    skip = hoist + gap;
  }
  drop_rest_indentation(text + skip);
  const std::string lines(text, hoist);
  g.hoisted = list;
  g.hoisted_line = g.line;
  g.hoisted_length = skip;
  write_text_lines(lines.c_str(), indent_columns(b), false, true, false);
  // A directive continued onto the next line would take the "{" in: it gets an empty one.
  if (ends_in_line_continuation(lines.data(), lines.size(), g.java)) newline();
  newline();
  const bool ok = write_braced_list(list, depth);
  g.hoisted = nullptr;
  return ok;
}

void write_separator(int depth) {
  if (!markers()) return;
  write_indent(depth);
  put_marker(MARKER_SEPARATOR);
  newline();
}

void write_statement(Construct* c, int depth) {
  const bool mk = markers();
  char* text = get_construct_text(c);
  if (c == g.hoisted) {
    // Its leading lines stand before the "{" already.
    text += g.hoisted_length;
    if (blank_text(text)) {
      element_at(c, g.hoisted_line);
      return;
    }
  }
  const std::uint32_t element_line = c == g.hoisted ? g.hoisted_line : g.line;
  if (blank_text(text)) {
    if (mk) {
      write_indent(depth);
      put_marker(MARKER_EMPTY_STATEMENT);
    }
    element_at(c, g.line);
    if (mk) newline();
    return;
  }
  const SourceTextVerdict v =
      test_source_text(text, TEXT_TEST_STATEMENT, g.java, g.words, &g.replaced);
  // A label needs a statement after it: at the end of its list the reader would find the
  // statement unfinished.
  const bool raw = v.raw || v.quoted_brace || (v.ends_in_label && !c->next);
  MarkerWords raw_words;
  int base = indent_columns(depth);
  bool directives_in_place = false;
  if (mk && raw) {
    g.replaced += escape_raw_end_look_alikes(text, g.words, g.java);
    // With every word clashing, the text goes one column in: the reader takes the common
    // indentation off again. Directive lines, whose indentation it keeps, stay in place.
    if (!raw_marker_words(text, base, &raw_words)) {
      base = 1;
      directives_in_place = true;
    }
    put(marker_comment(raw_words, MARKER_RAW_START));
    newline();
  }
  cut_trailing_blanks(text);
  element_at(c, element_line);
  write_text_lines(text, base, false, true, directives_in_place);
  // A text that goes on over its last line end gets an empty line to go on over, which
  // the reader cuts off again.
  if (ends_in_line_continuation(text, std::strlen(text), g.java)) newline();
  if (mk && raw) {
    newline();
    put(marker_comment(raw_words, MARKER_RAW_END));
  }
  newline();
}

// The own text of an if when it is one word that the reader takes as such ("constexpr"):
// outside Java, identifier characters only, not beginning with a digit. Anything else
// (which a reader of the file would not give back) is not written.
std::string if_word(Construct* c) {
  const char* t = get_construct_text(c);
  if (g.java || !t || !*t || is_digit(*t)) return std::string();
  for (const char* p = t; *p; ++p)
    if (!is_identifier_char(*p)) return std::string();
  return t;
}

bool body_has_access_specifier(const Construct* body) {
  for (const Construct* c = body; c; c = c->next)
    if (c->kind == KIND_PRIVATE || c->kind == KIND_PUBLIC || c->kind == KIND_PROTECTED) return true;
  return false;
}

bool lone_placeholder(const Construct* list) {
  return !list || (list->kind == KIND_PLACEHOLDER && !list->next);
}

bool write_segment(Construct* s, int depth) {
  const bool mk = markers();
  SegmentInfo* info = segment_info(s);
  empty_line_before_marker();
  if (mk) {
    write_indent(depth);
    put_marker_opening(MARKER_SEGMENT_START);
    char id[16];
    std::snprintf(id, sizeof id, " %lu", static_cast<unsigned long>(info ? info->segment_id : 0));
    put(id);
  }
  if (to_work_file()) {
    write_tree_element_at_line(g.work, s, line16(g.line + 1));
    // The lines written now are valid again, whatever the segment said of its old ones.
    const std::uint8_t flags = segment_flags(s);
    set_segment_flags(s, static_cast<std::uint8_t>(flags & ~SEGMENT_LINES_INVALID));
    write_segment_flags_and_id(g.work, s);
    set_segment_flags(s, flags);
  }
  write_construct_text(get_child(s, ROLE_HEADER), KIND_SEGMENT, depth,
                       indent_columns(depth) + 3, false);
  if (mk) {
    put(" */");
    newline();
  }

  bool ok = true;
  const bool was_loaded = (segment_flags(s) & SEGMENT_BODY_LOADED) != 0;
  if (!info || !load_segment_body(s)) {
    // A body that cannot be read would leave the file without it: the write has failed.
    write_ok = 0;
  } else {
    std::int32_t record = -1;
    if (to_work_file()) record = begin_segment_record(g.work, s);
    ok = write_source_list(segment_body(s), depth);
    if (to_work_file()) {
      end_segment_record(g.work, record);
      if (ok && record >= 0 && !stream_failed(g.work)) {
        set_segment_flags(s, SEGMENT_BODY_LOADED | SEGMENT_CLEAN);
        info->record_offset = static_cast<std::uint32_t>(record);
      }
    }
    if (!was_loaded) discard_segment_body(s);
  }
  if (ok && mk) {
    write_indent(depth);
    put_marker(MARKER_SEGMENT_END);
    newline();
  }
  return ok;
}

// A kind that this edition does not write as source keeps its place in the work file.
void write_unused_kind_element(Construct* c) {
  if (!to_work_file()) return;
  write_tree_element(g.work, c);
  for_each_child_list(0, c, [](Construct* list) {
    write_tree_list(g.window, list, nullptr, g.work);
    return 1;
  });
}

bool write_construct(Construct* c, int depth) {
  const bool mk = markers();
  const int col = indent_columns(depth);
  switch (c->kind) {
    case KIND_PLACEHOLDER:
      element_at(c, 0);
      return true;

    case KIND_STATEMENT:
    case KIND_FREE_FORMAT:
      // A pasted free-format text is code of the user's like a statement; left out it
      // would be lost with the save.
      write_statement(c, depth);
      return true;

    case KIND_IF: {
      element_at(c, g.line);
      write_indent(depth);
      put("if ");
      // A C++ if's own word ("constexpr") stands before the condition.
      const std::string word = if_word(c);
      if (!word.empty()) put(word + " ");
      write_construct_text(get_child(c, ROLE_CONDITION), KIND_IF, depth,
                           col + 4 + static_cast<int>(word.empty() ? 0 : word.size() + 1), false);
      newline();
      if (!write_body_list(get_child(c, ROLE_THEN), depth)) return false;
      Construct* otherwise = get_child(c, ROLE_ELSE);
      if (lone_placeholder(otherwise)) {
        if (otherwise && to_work_file()) otherwise->line = 0;
        if (to_work_file()) write_tree_list(g.window, otherwise, nullptr, g.work);
        return true;
      }
      write_indent(depth);
      put("else");
      newline();
      return write_body_list(otherwise, depth);
    }

    case KIND_WHILE:
    case KIND_FOR: {
      const bool is_for = c->kind == KIND_FOR;
      element_at(c, g.line);
      write_indent(depth);
      put(is_for ? "for " : "while ");
      write_construct_text(get_child(c, is_for ? ROLE_HEADER : ROLE_CONDITION), c->kind, depth,
                           col + (is_for ? 5 : 7), false);
      newline();
      return write_body_list(get_child(c, ROLE_BODY), depth);
    }

    case KIND_DO_WHILE:
      element_at(c, g.line);
      write_indent(depth);
      put("do");
      newline();
      if (!write_body_list(get_child(c, ROLE_BODY), depth)) return false;
      write_indent(depth);
      put("while ");
      write_construct_text(get_child(c, ROLE_CONDITION), KIND_DO_WHILE, depth, col + 7, false);
      put(";");
      newline();
      return true;

    case KIND_SWITCH:
      element_at(c, g.line);
      write_indent(depth);
      put("switch ");
      write_construct_text(get_child(c, ROLE_HEADER), KIND_SWITCH, depth, col + 8, false);
      newline();
      return write_braced_list(get_child(c, ROLE_BRANCHES), depth);

    case KIND_CASE:
      element_at(c, g.line);
      write_indent(depth);
      put("case ");
      write_construct_text(get_child(c, ROLE_HEADER), KIND_CASE, depth, col + 5, false);
      newline();
      return write_source_list(get_child(c, ROLE_BRANCH_BODY), depth + 1);

    case KIND_DEFAULT:
      element_at(c, g.line);
      write_indent(depth);
      put("default:");
      newline();
      return write_source_list(get_child(c, ROLE_BRANCH_BODY), depth + 1);

    case KIND_RETURN:
      element_at(c, g.line);
      write_indent(depth);
      put("return");
      write_construct_text(get_child(c, ROLE_HEADER), KIND_RETURN, depth, col + 7, false);
      put(";");
      newline();
      return true;

    case KIND_BREAK:
    case KIND_CONTINUE:
      element_at(c, g.line);
      write_indent(depth);
      put(c->kind == KIND_BREAK ? "break;" : "continue;");
      newline();
      return true;

    case KIND_BLOCK:
      empty_line_before_marker();
      element_at(c, g.line + 1);
      if (mk) {
        write_indent(depth);
        put_marker_opening(MARKER_BLOCK_TITLE);
      }
      write_construct_text(get_child(c, ROLE_HEADER), KIND_BLOCK, depth, col + 3, false);
      if (mk) {
        put(" */");
        newline();
      }
      return write_braced_list(get_child(c, ROLE_BODY), depth);

    case KIND_SEGMENT:
      return write_segment(c, depth);

    case KIND_FUNCTION: {
      empty_line_before_marker();
      if (mk) {
        write_indent(depth);
        put_marker(MARKER_FUNCTION);
      }
      element_at(c, g.line + 1);
      bool header = write_construct_text(get_child(c, ROLE_HEADER), KIND_FUNCTION, depth, col, false);
      if (mk || header) newline();
      return write_braced_list(get_child(c, ROLE_BODY), depth);
    }

    case KIND_CLASS: {
      empty_line_before_marker();
      if (mk) {
        write_indent(depth);
        put_marker(MARKER_CLASS_START);
      }
      element_at(c, g.line + 1);
      bool header = write_construct_text(get_child(c, ROLE_HEADER), KIND_CLASS, depth, col, true);
      if (mk || header) newline();
      const int b = depth + g.layout.brace_depth;
      write_indent(b);
      put("{");
      newline();
      Construct* body = get_child(c, ROLE_BODY);
      if (!write_source_list(body, depth + (body_has_access_specifier(body) ? 2 : 1))) return false;
      write_indent(b);
      put("}");
      write_construct_text(get_child(c, ROLE_TRAILING_DECLARATIONS), KIND_CLASS, depth, col, false);
      newline();
      if (mk) {
        write_indent(depth);
        put_marker(MARKER_CLASS_END);
        newline();
      }
      return true;
    }

    case KIND_PRIVATE:
    case KIND_PUBLIC:
    case KIND_PROTECTED:
      element_at(c, g.line);
      write_indent(depth - 1);
      put(c->kind == KIND_PRIVATE ? "private:" : c->kind == KIND_PUBLIC ? "public:" : "protected:");
      newline();
      return true;

    default:
      write_unused_kind_element(c);
      return true;
  }
}

// Writes one list of constructs with their child lists; false when the write stopped.
bool write_source_list(Construct* list, int depth) {
  if (!can_go_on()) return false;
  if (g.nesting >= kMaxListNesting) {
    // Deeper lists could not be read back from the work file.
    write_ok = 0;
    return false;
  }
  ++g.nesting;
  std::uint16_t previous = KIND_PLACEHOLDER;
  bool ok = true;
  for (Construct* c = list; c; c = c->next) {
    if (!can_go_on()) {
      ok = false;
      break;
    }
    const std::uint16_t kind = c->kind == KIND_FREE_FORMAT ? std::uint16_t{KIND_STATEMENT} : c->kind;
    if (previous == KIND_STATEMENT &&
        (kind == KIND_STATEMENT ||
         // In Java mode a jump written right after a statement would be read as its text.
         (g.java && (kind == KIND_BREAK || kind == KIND_CONTINUE))))
      write_separator(depth);
    if (!write_construct(c, depth)) {
      ok = false;
      break;
    }
    previous = kind;
  }
  --g.nesting;
  if (ok) list_end();
  return ok;
}

void write_options_block() {
  auto option = [](int which) {
    return g_host.display_option ? g_host.display_option(which) : display_option(which);
  };
  auto line = [](unsigned key, const std::string& value) {
    put(text(key));
    put("=");
    put(value);
  };
  const std::string yes = text(IDS_WORD_YES);
  const std::string no = text(IDS_WORD_NO);
  put_marker_opening(MARKER_OPTIONS);
  newline();
  line(IDS_KEY_IF, text(option(OPTION_IF_VERTICAL) ? IDS_WORD_VERTICAL : IDS_WORD_HORIZONTAL));
  newline();
  line(IDS_KEY_LEVEL_NUMBERS, option(OPTION_SEGMENT_NUMBERS) ? yes : no);
  newline();
  line(IDS_KEY_LINE_NUMBERS, option(OPTION_LINE_NUMBERS) ? yes : no);
  newline();
  char font[kFontSpecTextSize];
  font_to_text(&screen_font, font, sizeof font);
  line(IDS_KEY_SCREEN_FONT, font);
  newline();
  font_to_text(&printer_font, font, sizeof font);
  line(IDS_KEY_PRINTER_FONT, font);
  newline();
  char id[16];
  std::snprintf(id, sizeof id, "%lu", static_cast<unsigned long>(last_level_id));
  line(IDS_KEY_LAST_LEVEL_ID, id);
  put(" */");
  newline();
}

}  // namespace

void set_source_writer_host(const SourceWriterHost& host) { g_host = host; }

std::uint32_t source_writer_line() { return g.line; }
unsigned source_replaced_word_count() { return g.replaced; }
unsigned source_removed_delimiter_count() { return g.removed; }

void write_source_text(TextStream* stream, const char* text, int count) {
  if (!text) return;
  const std::size_t n = count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
  if (n == 0) return;
  stream_write(stream, text, static_cast<int>(n));
  for (std::size_t i = 0; i < n; ++i) {
    if (text[i] == '\n' && (i > 0 ? text[i - 1] == '\r' : g.cr_written)) ++g.line;
  }
  g.cr_written = text[n - 1] == '\r';
}

bool is_preprocessor_line(const char* line, std::size_t length, bool* continues) {
  const bool ends_with_backslash = line && length > 0 && line[length - 1] == '\\';
  if (continues && *continues) {
    *continues = ends_with_backslash;
    return false;
  }
  std::size_t i = line ? leading_blanks(line, length) : 0;
  const bool directive = line && i < length && line[i] == '#';
  if (continues) *continues = directive && ends_with_backslash;
  return directive;
}

void write_short_info(TextStream* stream, const char* text, std::size_t length) {
  if (!text) return;
  long budget = static_cast<long>(kShortInfoBudget);
  std::string current;
  bool stopped = false;
  // Ends the current line; false when it no longer fits the budget.
  auto end_line = [&](bool continued) {
    if (continued) current += '\\';
    long cost = static_cast<long>(current.size()) + 2;
    if (budget - cost < 0) return false;
    budget -= cost;
    current += "\r\n";
    write_source_text(stream, current.data(), static_cast<int>(current.size()));
    current.clear();
    return true;
  };
  for (std::size_t i = 0; i < length && !stopped; ++i) {
    const char c = text[i];
    if (c == '\r' && i + 2 < length && text[i + 1] == '\r' && text[i + 2] == '\n') {
      i += 2;  // a soft line break of a multi-line edit field
      continue;
    }
    if (c == '\r' && i + 1 < length && text[i + 1] == '\n') {
      ++i;
      stopped = !end_line(false);
      continue;
    }
    if (current.size() == kShortInfoLineLength) {
      stopped = !end_line(true);
      if (stopped) break;
    }
    current += c;
  }
  if (!stopped && !current.empty()) {
    const long cost = static_cast<long>(current.size());
    if (budget - cost < 0) {
      stopped = true;
    } else if (current.size() >= kShortInfoLineLength - 1) {
      stopped = !end_line(true);
    } else {
      write_source_text(stream, current.data(), static_cast<int>(current.size()));
    }
  }
  if (stopped) message_box(IDS_SHORT_INFO_TOO_LONG, BOX_OK, 0);
}

SourceTextVerdict test_source_text(char* text, SourceTextTest test, bool java_mode,
                                   const MarkerWords& words, unsigned* escaped) {
  if (!text) return SourceTextVerdict();
  const unsigned n = escape_marker_comments(text, words, java_mode);
  if (escaped) *escaped += n;
  return scan_text(text, test, java_mode, words);
}

bool needs_raw_markers(char* text, int which, bool java_mode, const MarkerWords& words,
                       unsigned* escaped) {
  if (which < TEXT_TEST_STATEMENT || which > TEXT_TEST_FUNCTION_HEADER) return false;
  return test_source_text(text, static_cast<SourceTextTest>(which), java_mode, words, escaped).raw;
}

void write_source_file(WindowRef window, Construct* root, TextStream* out, std::uint16_t flags,
                       std::uint16_t copy_flags, TextStream* work) {
  g = WriterState();
  g.out = out;
  g.work = work;
  g.window = window;
  g.flags = flags;
  g.copy_flags = copy_flags;
  g.words = marker_words_from_settings();
  g.layout = source_layout_from_settings();
  g.java = settings.java_mode != 0;
  if (!out) {
    write_ok = 0;
    return;
  }
  if ((flags & SOURCE_WRITE_WORK_FILE) && !work) {
    write_ok = 0;
    g.flags = static_cast<std::uint16_t>(g.flags & ~SOURCE_WRITE_WORK_FILE);
  }
  const bool mk = markers();

  std::int32_t chunk = -1;
  if (to_work_file()) {
    // The document's own segment file: the offsets of the segments written move with it.
    tree_writer_flags = static_cast<std::uint8_t>(tree_writer_flags & ~TREE_WRITE_FOREIGN_STREAM);
    write_diagram_header(g.work, HEADER_ONLY, nullptr);
    chunk = begin_chunk(g.work, "TREE", kTreeFormatSubversion);
  }

  if (mk) {
    put("/* ");
    put(g.words.word);
    put(" V");
    put(source_format_version());
    put(" ");
    if (last_modification) put(last_modification);
  } else if (copy_flags & COPY_LAST_MODIFICATION) {
    put("/* ");
    if (last_modification) put(last_modification);
    put(" */");
    newline();
  }

  if (short_info) {
    strip_comment_delimiters(short_info, g.words, &g.removed, &g.replaced);
    std::size_t n = std::strlen(short_info);
    while (n > 0 && (is_blank(short_info[n - 1]) || short_info[n - 1] == '\r' ||
                     short_info[n - 1] == '\n'))
      --n;
    if (n > 0 && mk) {
      newline();
      write_short_info(g.out, short_info, n);
    } else if (n > 0 && (copy_flags & COPY_SHORT_INFORMATION)) {
      put("/* ");
      write_short_info(g.out, short_info, n);
      put(" */");
      newline();
    }
  }

  if (mk) {
    put(" */");
    newline();
    write_options_block();
  }

  write_source_list(root, 0);
  if (to_work_file() && chunk >= 0) end_chunk(g.work, chunk);
  can_go_on();

  if ((flags & SOURCE_WRITE_REPORT) &&
      !(g_host.current_command && g_host.current_command() == kGenerateAllCommand)) {
    if (g.replaced) message_box(IDS_MARKER_WORDS_REPLACED, BOX_OK | BOX_ICON_ASTERISK, 0, g.replaced);
    if (g.removed)
      message_box(IDS_COMMENT_DELIMITERS_REMOVED, BOX_OK | BOX_ICON_ASTERISK, 0, g.removed);
  }
}

}  // namespace zent
