// Source parser: the statement grammar over the scanner's tokens and the element stream it writes.
#include "core/source/source_parser.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/model/construct.h"
#include "core/formats/element_stream.h"
#include "core/source/error_file.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/platform/profile.h"
#include "core/source/source_header.h"
#include "core/source/source_markers.h"
#include "core/source/source_scanner.h"
#include "core/platform/texts.h"
#include "core/model/tree_fixup.h"

namespace zent {

ParseSettings parse_settings_from_profile() {
  ParseSettings s;
  s.push_down_classes =
      read_profile_bool(IDS_KEY_PUSH_DOWN_CLASSES, IDS_SECTION_SETTINGS, settings_file_name, 1) != 0;
  s.push_down_functions = read_profile_bool(IDS_KEY_PUSH_DOWN_FUNCTIONS, IDS_SECTION_SETTINGS,
                                            settings_file_name, 1) != 0;
  return s;
}

namespace {

constexpr std::uint32_t npos = Scanner::npos;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Where a list stands; it decides where the list ends and what it may hold.
enum Context {
  CTX_FILE,        // the whole file: ends at the end of the text
  CTX_BRACES,      // statements between "{" and "}"
  CTX_SEGMENT,     // between a segment start and end marker
  CTX_CLASS_BODY,  // members of a class, up to its "}"
  CTX_SWITCH,      // the branches between a switch's braces
  CTX_CASE,        // the statements of one case or default branch
};

// The element stream being written. After a fatal error it takes nothing more.
class Emitter {
 public:
  std::vector<std::uint8_t> bytes;
  bool stopped = false;

  void u8(std::uint8_t v) {
    if (!stopped) bytes.push_back(v);
  }
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v & 0xFF));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(v & 0xFFFF));
    u16(static_cast<std::uint16_t>(v >> 16));
  }
  // A tree string: count (length + 1, 0 for none) and the characters.
  void string(const char* text, std::size_t n) {
    u16(static_cast<std::uint16_t>(n + 1));
    if (!stopped) bytes.insert(bytes.end(), text, text + n);
  }
  void null_string() { u16(0); }
  std::size_t size() const { return bytes.size(); }
  void patch_u32(std::size_t at, std::uint32_t v) {
    if (stopped || at + 4 > bytes.size()) return;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
};

struct OpenSegment {
  std::size_t record = 0;  // offset of the record header in the stream
};

class Parser {
 public:
  Parser(Scanner& scanner, std::uint16_t flags, const ParseSettings& settings,
         std::uint32_t first_level_id, char* text_buffer)
      : sc_(scanner),
        flags_(flags),
        settings_(settings),
        counter_(first_level_id),
        text_buffer_(text_buffer),
        java_(scanner.options().java_mode) {}

  void run(ParseResult* result);

 private:
  // --- Tokens ---
  void next() { tok_ = sc_.scan_token(); }
  bool is_single(const Token& t, char c) const {
    return t.kind == TOKEN_OTHER && t.ch == c && t.end == t.start + 1;
  }
  bool old() const { return sc_.old_file(); }
  // The line of the first preprocessor line skipped before the token.
  std::uint32_t pp_line(const Token& t) const {
    const char* d = sc_.data();
    for (std::uint32_t p = t.gap_start; p < t.start; ++p)
      if (d[p] == '#' && first_nonspace(sc_.line_start(p), p) == p) return sc_.line_of(p);
    return t.line;
  }

  // --- Messages ---
  void report(unsigned n, std::uint32_t line, bool is_error = true, std::uint32_t value = 0) {
    if (first_line_ == 0) first_line_ = line ? line : 1;
    sc_.report(n, line, value, is_error);
  }
  void fatal(unsigned n, std::uint32_t line) {
    if (out_.stopped) return;
    report(n, line);
    out_.stopped = true;
    if (ErrorFile* f = sc_.error_file()) f->stop();
  }

  // --- Lists and elements ---
  bool begin_list(std::uint32_t line);
  void end_list(std::uint16_t owner_kind, std::uint16_t role);
  void element(std::uint16_t kind, std::uint32_t line) {
    if (!counts_.empty()) ++counts_.back();
    out_.u8(ELEMENT_MARK);
    out_.u16(kind);
    out_.u16(static_cast<std::uint16_t>(std::min<std::uint32_t>(line, 0xFFFF)));
  }
  void placeholder(std::uint16_t owner_kind, std::uint16_t role) {
    element(KIND_PLACEHOLDER, 0);
    out_.u16(owner_kind);
    out_.u16(role);
  }
  void statement(const std::string& text, std::uint32_t line);
  // A list holding one text (condition, header, label, title), or its placeholder.
  void text_list(const std::string& text, std::uint32_t line, std::uint16_t owner_kind,
                 std::uint16_t role);
  OpenSegment begin_segment(std::uint32_t line, std::uint32_t id, const std::string& title,
                            std::uint32_t title_line);
  void end_segment(const OpenSegment& s);
  std::uint32_t new_segment_id() {
    if (flags_ & READ_NEW_SEGMENT_IDS) return 0;
    return ++counter_;
  }

  // --- Texts ---
  std::uint32_t first_nonspace(std::uint32_t from, std::uint32_t to) const {
    const char* d = sc_.data();
    while (from < to && is_space(d[from])) ++from;
    return from;
  }
  // Whether a raw text is all there is between `from` and `to`: only the raw text is
  // kept, so code or comments beside its markers would be dropped on the next save.
  bool raw_stands_alone(const Token& raw, std::uint32_t from, std::uint32_t to) const {
    return first_nonspace(from, raw.start) == raw.start && first_nonspace(raw.end, to) == to;
  }
  std::uint32_t line_at(std::uint32_t from, std::uint32_t to) const {
    return sc_.line_of(first_nonspace(from, to));
  }
  void reset_statement() {
    pending_tokens_ = false;
    last_semicolon_ = false;
    last_init_close_ = false;
    stmt_start_ = npos;
    stmt_gap_ = npos;
  }
  void note_text(const Token& t) {
    // A form feed or another control character between statements is layout, not text
    // that a statement would still have to end.
    if (t.kind == TOKEN_OTHER && t.end == t.start + 1 &&
        static_cast<unsigned char>(t.ch) < 0x20)
      return;
    if (stmt_start_ == npos) {
      stmt_start_ = t.start;
      stmt_gap_ = std::max(t.gap_start, text_from_);
    }
    pending_tokens_ = true;
    last_token_start_ = t.start;
    last_token_end_ = t.end;
    last_semicolon_ = t.kind == TOKEN_SEMICOLON;
    last_init_close_ = t.kind == TOKEN_OTHER && (t.ch == '}' || t.text_switch);
  }
  // Whether the pending statement is only macro invocations (words, each perhaps with an
  // argument list: "_END_NAMESPACE", "DECLARE_THING(x)"), which need no ";".
  bool pending_is_macro_statement() const;
  bool pending_unfinished() const {
    if (!pending_tokens_ || last_semicolon_) return false;
    // A Java enum needs no ";" after its constants.
    if (java_ && last_init_close_) return false;
    return true;
  }
  void absorb_gap(std::uint32_t from, std::uint32_t to) {
    if (first_nonspace(from, to) < to) carry_.emplace_back(from, to);
  }
  // The carried comments and the pending text [text_from_, upto) as one statement.
  void flush_pending(std::uint32_t upto);
  void emit_statement_text(std::string text, std::uint32_t line);
  std::uint32_t header_start_with_comments(std::uint32_t header_end) const;

  // --- Grammar ---
  void parse_list(Context ctx, bool functions, bool members);
  void end_of_list(Context ctx);
  void parse_single();
  // How a preprocessor line right before a body is judged.
  enum BodyCheck {
    BODY_AFTER_PAREN,  // after ")": before "{" an error, before a statement a warning
    BODY_AFTER_DO,     // after "do": a warning
    BODY_THEN_ELSE,    // then and else parts: before "{" an error, the if judges the rest
  };
  void parse_body(std::uint16_t owner_kind, std::uint16_t role, BodyCheck check);
  bool read_paren_list(std::uint16_t owner_kind, std::uint16_t role, bool for_header);
  void parse_if();
  void parse_while();
  void parse_for();
  void parse_do();
  void parse_switch();
  void parse_case(bool is_default);
  bool parse_jump();
  void parse_return();
  void parse_access();
  void parse_user_keyword();
  void parse_segment_marker(bool functions, bool members);
  void at_open_brace(bool in_list, bool functions);
  void drop_construct_marker();
  void add_text_range(std::uint32_t from, std::uint32_t to, std::string* text, std::uint32_t* first) const;
  void parse_block(const Token& brace);
  // The header text of a function or class whose body opens at `brace` (from the raw
  // marker when one came before it) and its line; the raw marker is used up.
  std::string take_named_header(std::uint32_t header_begin, const Token& brace,
                                std::uint32_t* line);
  // The segment that a pushed-down function or class opens, titled with its name.
  OpenSegment begin_named_segment(const std::string& header, std::uint32_t line,
                                  std::size_t (*find_name)(const char*, std::size_t*));
  void parse_function(std::uint32_t header_begin, const Token& brace, bool pushed);
  void parse_class(std::uint32_t header_begin, const Token& brace, bool marked, bool pushed);
  void parse_class_tail(bool marked);
  bool absorb_braces(bool pending);
  bool default_is_label(const Token& t) const;
  bool continues_after_braces() const;
  bool brace_initialiser(const Token& brace, bool after_parameters) const;
  bool list_marker(Context ctx, bool functions, bool members, bool* end_list);
  void skip_to_end();

  Scanner& sc_;
  const std::uint16_t flags_;
  const ParseSettings& settings_;
  std::uint32_t counter_;
  char* text_buffer_;
  const bool java_;

  Emitter out_;
  Token tok_;
  std::vector<int> counts_;  // elements written into each open list
  std::uint32_t first_line_ = 0;

  // The pending statement text.
  std::uint32_t text_from_ = 0;
  bool pending_tokens_ = false;
  bool last_semicolon_ = false;
  bool last_init_close_ = false;
  std::uint32_t stmt_start_ = npos;  // first token of the statement being scanned
  std::uint32_t stmt_gap_ = npos;    // end of the token before it
  std::uint32_t last_token_start_ = 0, last_token_end_ = 0;  // last token of the text
  // Comments skipped between the parts of a construct, for the next statement text.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> carry_;

  // Construct starts announced by markers.
  bool function_marker_ = false;
  bool class_marker_ = false;
  bool title_pending_ = false;
  Token title_token_;
  bool raw_header_ = false;
  Token raw_header_token_;
  // Where the "{" of a body ends whose directive lines before it were carried into the
  // body (0: none): a raw text right behind it goes on from those lines.
  std::uint32_t hoisted_brace_end_ = 0;
  // The source range of those directive lines, read as directive lines.
  std::pair<std::uint32_t, std::uint32_t> hoisted_gap_{npos, npos};
};

// --- Lists and elements ------------------------------------------------------------------------

bool Parser::begin_list(std::uint32_t line) {
  if (static_cast<int>(counts_.size()) >= kMaxParseNesting && !out_.stopped) {
    fatal(426, line ? line : sc_.line());
    skip_to_end();
  }
  counts_.push_back(0);
  return !out_.stopped;
}

void Parser::end_list(std::uint16_t owner_kind, std::uint16_t role) {
  if (counts_.empty()) return;
  if (counts_.back() == 0 && owner_kind != 0) placeholder(owner_kind, role);
  counts_.pop_back();
  out_.u8(LIST_END);
}

void Parser::skip_to_end() {
  // Deeper text is not parsed at all: the callers unwind at the end of the text.
  while (tok_.kind != TOKEN_END) next();
}

void Parser::statement(const std::string& given, std::uint32_t line) {
  // Reading kept the tabs of literals. A literal that ran on past the end of this text
  // (over a marker behind it) is no literal of the text, which reads back without it: its
  // tabs become blanks now, as they would on the next reading.
  std::string expanded;
  if (given.find('\t') != std::string::npos)
    expanded = expand_tabs_outside_literals(given.data(), given.size(), java_);
  const std::string& text = expanded.empty() ? given : expanded;
  if (text.size() > kMaxTreeTextLength) {
    fatal(431, line);
    return;
  }
  if (out_.stopped) return;
  // Every text passes the text buffer on its way out, so that its size is the buffer's.
  std::memcpy(text_buffer_, text.data(), text.size());
  text_buffer_[text.size()] = '\0';
  element(KIND_STATEMENT, line);
  out_.string(text_buffer_, text.size());
}

void Parser::text_list(const std::string& text, std::uint32_t line, std::uint16_t owner_kind,
                       std::uint16_t role) {
  begin_list(line);
  if (!text.empty()) statement(text, line);
  end_list(owner_kind, role);
}

OpenSegment Parser::begin_segment(std::uint32_t line, std::uint32_t id, const std::string& title,
                                  std::uint32_t title_line) {
  OpenSegment s;
  element(KIND_SEGMENT, line);
  out_.u8(0);
  out_.u32(id);
  text_list(title, title_line, KIND_SEGMENT, ROLE_HEADER);
  s.record = out_.size();
  out_.u32(0);  // record length, patched at the end
  out_.u32(0);  // source length
  out_.u32(0);  // source position
  begin_list(line);
  return s;
}

void Parser::end_segment(const OpenSegment& s) {
  end_list(0, 0);  // an empty segment body stays empty
  out_.patch_u32(s.record, static_cast<std::uint32_t>(out_.size() - s.record));
}

// --- Texts ---------------------------------------------------------------------------------------

// Where a long statement text may be split: at the end of the line that crosses the split
// length (counted from `from`), passing over line ends that lie inside a literal (a Java
// text block) or follow a backslash (a continued string or directive). The text is read as
// the scanner reads it (text blocks only with `java`) from `from`, which lies outside
// comments and literals, or inside a block comment when `from_in_comment`. Returns the
// offset of the CR LF, npos when there is no such line end before the text's end;
// `in_comment` tells whether it lies inside a block comment (which the split then closes
// and opens again).
std::size_t find_split(const std::string& text, std::size_t from, bool from_in_comment, bool java,
                       bool* in_comment) {
  enum { CODE, BLOCK, LINE, STRING, CHAR, TEXT_BLOCK } state = from_in_comment ? BLOCK : CODE;
  const char* t = text.c_str();
  const std::size_t n = text.size();
  for (std::size_t i = from; i < n; ++i) {
    const char c = t[i];
    const char d = t[i + 1];
    if (c == '\r' && d == '\n') {
      if (state != TEXT_BLOCK && state != STRING && state != CHAR &&
          i - from > kStatementSplitLength && !(i > from && t[i - 1] == '\\')) {
        *in_comment = state == BLOCK;
        return i;
      }
      const bool continued = i > from && t[i - 1] == '\\';
      if ((state == LINE || state == STRING || state == CHAR) && !continued) state = CODE;
      ++i;
      continue;
    }
    switch (state) {
      case CODE:
        if (c == '/' && d == '*') {
          state = BLOCK;
          ++i;
        } else if (c == '/' && d == '/') {
          state = LINE;
          ++i;
        } else if (c == '"' && java && opens_text_block(t, i, n)) {
          state = TEXT_BLOCK;
          i += 2;
        } else if (c == '"') {
          state = STRING;
        } else if (c == '\'') {
          state = CHAR;
        } else if (c >= '0' && c <= '9') {
          // A "'" between digits is a digit separator (1'000'000).
          while (is_identifier_char(t[i + 1]) || (t[i + 1] == '\'' && is_identifier_char(t[i + 2])))
            ++i;
        } else if (is_identifier_char(c)) {
          while (is_identifier_char(t[i + 1])) ++i;
        }
        break;
      case BLOCK:
        if (c == '*' && d == '/') {
          state = CODE;
          ++i;
        }
        break;
      case LINE:
        break;
      case STRING:
      case CHAR:
        if (c == '\\' && d != '\r')
          ++i;
        else if (c == (state == STRING ? '"' : '\''))
          state = CODE;
        break;
      case TEXT_BLOCK:
        if (c == '\\' && d != '\r')
          ++i;
        else if (c == '"' && d == '"' && t[i + 2] == '"')
          state = CODE, i += 2;
        break;
    }
  }
  return std::string::npos;
}

std::size_t skip_leading_space(const std::string& text, std::size_t from) {
  while (from < text.size() && is_space(text[from])) ++from;
  return from;
}

std::uint32_t count_line_ends(const std::string& text, std::size_t from, std::size_t to) {
  std::uint32_t n = 0;
  for (std::size_t i = from; i < to && i < text.size(); ++i)
    if (text[i] == '\n') ++n;
  return n;
}

// A part of a split text as it reads back on its own: cut of surrounding blanks and line
// ends, and its lines without their common indentation (the first line counting as not
// indented), by the same rules as a text cut out of the source.
std::string normalize_part(const std::string& text, bool java) {
  std::size_t b = 0, e = text.size();
  while (b < e && is_space(text[b])) ++b;
  while (e > b && is_space(text[e - 1])) --e;
  struct Line {
    std::size_t begin, end, indent;
    bool blank, preprocessor, in_literal;
  };
  std::vector<Line> lines;
  std::vector<std::uint8_t> literal;
  scan_literals(text.data() + b, e - b, java, &literal);
  bool continued = false;
  for (std::size_t p = b; p <= e;) {
    std::size_t q = text.find('\n', p);
    if (q == std::string::npos || q > e) q = e;
    std::size_t content_end = q;
    if (content_end > p && text[content_end - 1] == '\r') --content_end;
    std::size_t r = p;
    while (r < content_end && text[r] == ' ') ++r;
    Line l{p, content_end, lines.empty() ? 0 : r - p, r == content_end, false,
           p < e && (literal[p - b] & LITERAL_LINE_START) != 0};
    l.preprocessor = continued || (r < content_end && text[r] == '#');
    continued = l.preprocessor && content_end > p && text[content_end - 1] == '\\';
    lines.push_back(l);
    p = q + 1;
  }
  std::size_t common = std::string::npos, common_pp = std::string::npos;
  for (const Line& l : lines) {
    if (l.blank || l.in_literal) continue;
    std::size_t& c = l.preprocessor ? common_pp : common;
    c = std::min(c, l.indent);
  }
  if (common == std::string::npos) common = common_pp == std::string::npos ? 0 : common_pp;
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::size_t from = lines[i].begin;
    if (i > 0) {
      out += "\r\n";
      for (std::size_t d = 0; !lines[i].in_literal && d < common && from < lines[i].end && text[from] == ' '; ++d)
        ++from;
    }
    out.append(text, from, lines[i].end - from);
  }
  return out;
}

void Parser::emit_statement_text(std::string text, std::uint32_t line) {
  // The part not yet written starts at `at` and stays in place: each part is copied out
  // and normalised only when it is written, so a long text costs time in proportion to its
  // length however often it is split.
  std::size_t at = 0;
  bool reopened = false;     // the part at `at` goes on with a comment the last part closed
  bool stands_alone = false; // the part at `at` no longer reads back as a piece of `text`
  while (text.size() - at > kStatementSplitLength && !out_.stopped) {
    bool in_comment = false;
    const std::size_t split = find_split(text, at, reopened, java_, &in_comment);
    if (split == std::string::npos) break;
    const std::size_t rest = skip_leading_space(text, split + 2);
    if (rest >= text.size()) break;
    std::size_t first_end = split;
    while (first_end > at && is_space(text[first_end - 1])) --first_end;
    std::string first = reopened ? "/*" : "";
    first.append(text, at, first_end - at);
    // A comment that spans the split is closed in the first part and opened again.
    if (in_comment) first += "*/";
    // Each part is one statement of its own from now on: it reads back as it is kept.
    statement(normalize_part(first, java_), line);
    line += count_line_ends(text, at, rest);
    at = rest;
    reopened = in_comment;
    // A comment opened again or a first line that does not count for the indentation
    // changes how the rest reads back on its own.
    stands_alone = stands_alone || in_comment || text[at] == '#';
  }
  std::string last = reopened ? "/*" : "";
  last.append(text, at, std::string::npos);
  statement(stands_alone ? normalize_part(last, java_) : last, line);
}

// Appends `part` to the text as a line of its own. A text that ends in a backslash went
// on over a line that held nothing and was cut from the end of its range: that line is put
// back, or the part would read back as the rest of a directive. A backslash that ends a
// line comment continues nothing, and no such line was there.
void append_line(std::string* text, const std::string& part, bool java) {
  if (!text->empty())
    *text += ends_in_line_continuation(text->data(), text->size(), java) ? "\r\n\r\n" : "\r\n";
  *text += part;
}

// Appends the text of the source range as a line of its own; *first becomes the offset of
// the first character of the first range that holds any.
void Parser::add_text_range(std::uint32_t from, std::uint32_t to, std::string* text, std::uint32_t* first) const {
  const bool hoisted = from == hoisted_gap_.first && to == hoisted_gap_.second;
  std::string part = sc_.construct_text(from, to, true, hoisted);
  if (part.empty()) return;
  if (*first == npos) *first = first_nonspace(from, to);
  append_line(text, part, java_);
}

void Parser::flush_pending(std::uint32_t upto) {
  std::string text;
  std::uint32_t first = npos;
  for (const auto& range : carry_) add_text_range(range.first, range.second, &text, &first);
  carry_.clear();
  if (upto > text_from_) add_text_range(text_from_, upto, &text, &first);
  text_from_ = std::max(text_from_, upto);
  reset_statement();
  if (!text.empty()) emit_statement_text(std::move(text), sc_.line_of(first));
}

// The first token of a function or class header, moved back over the comments that stand
// right above it (each first on its line, no empty line between them and the header), so
// that a function keeps its description when it is pushed down.
std::uint32_t Parser::header_start_with_comments(std::uint32_t header_end) const {
  if (stmt_start_ == npos) return text_from_;
  const char* d = sc_.data();
  const std::uint32_t from = stmt_gap_ == npos ? stmt_start_ : stmt_gap_;
  struct Item {
    std::uint32_t start, end;
    bool comment;
  };
  std::vector<Item> items;
  std::uint32_t p = from;
  while (p < stmt_start_) {
    if (is_space(d[p])) {
      ++p;
      continue;
    }
    const std::uint32_t s = p;
    if (d[p] == '/' && d[p + 1] == '*') {
      std::uint32_t e = sc_.find("*/", p + 2);
      if (e == npos || e + 2 > stmt_start_) return stmt_start_;
      p = e + 2;
      items.push_back({s, p, true});
    } else if (d[p] == '/' && d[p + 1] == '/') {
      while (p < stmt_start_ && d[p] != '\r' && d[p] != '\n') ++p;
      items.push_back({s, p, true});
    } else if (d[p] == '#') {
      // A preprocessor line with its continuations and a comment begun in it.
      const std::uint32_t e = sc_.directive_end(p);
      if (e == npos || e > stmt_start_) return stmt_start_;
      p = e;
      items.push_back({s, p, false});
    } else {
      return stmt_start_;
    }
  }
  auto line_breaks = [&](std::uint32_t a, std::uint32_t b) {
    int n = 0;
    for (std::uint32_t i = a; i < b; ++i)
      if (d[i] == '\n') ++n;
    return n;
  };
  std::uint32_t begin = stmt_start_;
  for (std::size_t i = items.size(); i-- > 0;) {
    const Item& it = items[i];
    if (!it.comment || line_breaks(it.end, begin) > 1) break;
    // Only a comment that is the first thing on its line.
    std::uint32_t q = it.start;
    while (q > 0 && (d[q - 1] == ' ' || d[q - 1] == '\t')) --q;
    if (q > 0 && d[q - 1] != '\n') break;
    if (q < from) break;
    // A description too long for a header stays a statement, which can be split.
    if (header_end - it.start > kStatementSplitLength) break;
    begin = it.start;
  }
  return begin;
}

// --- Grammar -------------------------------------------------------------------------------------

void Parser::run(ParseResult* result) {
  const std::string version =
      read_header_version(sc_.data(), sc_.length(), sc_.options().words);
  const bool no_header_values = (flags_ & READ_NO_HEADER_VALUES) != 0;
  const bool wrap = !no_header_values &&
                    (version.empty() || compare_versions(version.c_str(), kMarkedFileVersion) < 0);

  counts_.push_back(0);  // the root list
  next();
  text_from_ = 0;
  OpenSegment top;
  if (wrap) top = begin_segment(1, new_segment_id(), std::string(), 0);
  parse_list(CTX_FILE, true, false);
  if (wrap) end_segment(top);
  counts_.clear();
  out_.u8(LIST_END);
  if (tok_.kind != TOKEN_END) report(402, tok_.line);

  result->unwrap = no_header_values && !version.empty();
  result->stopped = out_.stopped;
  // Output stopped half way is no diagram: none is handed out.
  if (!out_.stopped) result->tree.swap(out_.bytes);
  result->errors = sc_.error_count();
  result->warnings = sc_.warning_count();
  result->first_error_line =
      sc_.error_file() && sc_.error_file()->first_error_line() ? sc_.error_file()->first_error_line()
                                                                : first_line_;
  if (result->first_error_line == 0 && result->errors + result->warnings > 0)
    result->first_error_line = 1;
  result->last_level_id = counter_;
}

void Parser::parse_list(Context ctx, bool functions, bool members) {
  reset_statement();
  for (;;) {
    const Token t = tok_;
    switch (t.kind) {
      case TOKEN_OTHER:
      case TOKEN_CLASS:
        note_text(t);
        // In Java the constants of an enum end its declaration without a ";", and so does
        // a switch of arrow rules.
        if (java_ && (t.ch == '}' || t.text_switch) && sc_.paren_depth() == 0) {
          stmt_start_ = npos;
          stmt_gap_ = npos;
        }
        next();
        break;
      case TOKEN_SEMICOLON:
        note_text(t);
        stmt_start_ = npos;
        stmt_gap_ = npos;
        next();
        break;
      case TOKEN_OPEN_BRACE:
        if (sc_.paren_depth() > 0) {
          absorb_braces(true);
        } else {
          at_open_brace(true, functions);
        }
        break;
      case TOKEN_CLOSE_BRACE:
      case TOKEN_END:
        end_of_list(ctx);
        return;
      case TOKEN_IF:
        flush_pending(t.start);
        parse_if();
        break;
      case TOKEN_WHILE:
        flush_pending(t.start);
        parse_while();
        break;
      case TOKEN_FOR:
        flush_pending(t.start);
        parse_for();
        break;
      case TOKEN_DO:
        flush_pending(t.start);
        parse_do();
        break;
      case TOKEN_SWITCH:
        flush_pending(t.start);
        parse_switch();
        break;
      case TOKEN_ELSE:
        if (!old()) report(pending_unfinished() ? 417 : 404, t.line);
        note_text(t);
        next();
        break;
      case TOKEN_CASE:
      case TOKEN_DEFAULT:
        if (t.kind == TOKEN_DEFAULT && !default_is_label(t)) {
          note_text(t);
          next();
          break;
        }
        if (ctx == CTX_CASE) {
          if (t.preprocessor_before) report(412, pp_line(t), false);
          flush_pending(t.start);
          return;
        }
        if (ctx == CTX_SWITCH) {
          flush_pending(t.start);
          parse_case(t.kind == TOKEN_DEFAULT);
          break;
        }
        report(415, t.line);
        note_text(t);
        next();
        break;
      case TOKEN_BREAK:
      case TOKEN_CONTINUE:
        parse_jump();
        break;
      case TOKEN_RETURN:
        flush_pending(t.start);
        parse_return();
        break;
      case TOKEN_PUBLIC:
      case TOKEN_PRIVATE:
      case TOKEN_PROTECTED:
        if (!members) {
          report(428, t.line);
          note_text(t);
          next();
          break;
        }
        flush_pending(t.start);
        parse_access();
        break;
      case TOKEN_USER_KEYWORD:
      case TOKEN_USER_KEYWORD_ARGS:
        flush_pending(t.start);
        parse_user_keyword();
        break;
      default: {
        bool done = false;
        list_marker(ctx, functions, members, &done);
        if (done) return;
        break;
      }
    }
  }
}

bool Parser::pending_is_macro_statement() const {
  if (!pending_tokens_ || stmt_start_ == npos) return false;
  const char* d = sc_.data();
  const std::uint32_t end = last_token_end_;
  bool words = false;
  std::uint32_t p = stmt_start_;
  while (p < end) {
    const char c = d[p];
    if (is_space(c)) {
      ++p;
    } else if (c == '/' && d[p + 1] == '*') {
      const std::uint32_t e = sc_.find("*/", p + 2);
      if (e == npos) return false;
      p = e + 2;
    } else if (c == '/' && d[p + 1] == '/') {
      while (p < end && d[p] != '\n') ++p;
    } else if (c == '#') {
      const std::uint32_t e = sc_.directive_end(p);
      if (e == npos) return false;
      p = e;
    } else if (is_identifier_char(c) && !(c >= '0' && c <= '9')) {
      while (p < end && is_identifier_char(d[p])) ++p;
      words = true;
      std::uint32_t q = p;
      while (q < end && (d[q] == ' ' || d[q] == '\t')) ++q;
      if (q < end && d[q] == '(') {
        // The argument list, to its closing parenthesis (literals passed over).
        int depth = 0;
        for (p = q; p < end; ++p) {
          if (d[p] == '"' || d[p] == '\'') {
            const std::size_t e = closed_literal_end(d, p, end, java_);
            if (e == std::string::npos) return false;
            p = static_cast<std::uint32_t>(e) - 1;
          } else if (d[p] == '(') {
            ++depth;
          } else if (d[p] == ')' && --depth == 0) {
            break;
          }
        }
        if (p >= end) return false;
        ++p;
      }
    } else {
      return false;
    }
  }
  return words;
}

void Parser::end_of_list(Context ctx) {
  const Token t = tok_;
  // The file's own end finishes its last statement (headers end with a macro such as
  // "__END_DECLS"): nothing follows that the statement could take in. So does a "}" a
  // statement of macro invocations ("_END_NAMESPACE }").
  const bool file_end = ctx == CTX_FILE && t.kind == TOKEN_END;
  if (pending_unfinished() && !old() && !file_end && !pending_is_macro_statement())
    report(417, t.line);
  drop_construct_marker();
  flush_pending(t.start);
  if (t.kind == TOKEN_END) {
    switch (ctx) {
      case CTX_BRACES:
      case CTX_CLASS_BODY:
      case CTX_SWITCH:
        report(425, t.line);
        break;
      case CTX_SEGMENT:
        report(408, t.line);
        break;
      default:
        break;
    }
  } else if (ctx == CTX_SEGMENT) {
    report(408, t.line);
  }
}

// Markers met in a list. *end_list is set when the marker ends it (the segment end of a
// segment's body).
bool Parser::list_marker(Context ctx, bool functions, bool members, bool* end_list) {
  const Token t = tok_;
  switch (t.kind) {
    case TOKEN_MARKER_HEADER:
      flush_pending(t.start);
      text_from_ = t.end;
      next();
      return true;
    case TOKEN_MARKER_OPTIONS:
      flush_pending(t.start);
      if (const SourceHeaderValues* v = sc_.header_values())
        if (v->last_level_id_read) counter_ = v->last_level_id;
      text_from_ = t.end;
      next();
      return true;
    case TOKEN_MARKER_SEGMENT_START:
      flush_pending(t.start);
      parse_segment_marker(functions, members);
      return true;
    case TOKEN_MARKER_SEGMENT_END:
      drop_construct_marker();
      flush_pending(t.start);
      text_from_ = t.end;
      next();
      if (ctx == CTX_SEGMENT)
        *end_list = true;
      else
        report(407, t.line);
      return true;
    case TOKEN_MARKER_RAW:
      if (hoisted_brace_end_ && t.gap_start == hoisted_brace_end_ && !pending_tokens_ && !carry_.empty() &&
          !function_marker_ && !class_marker_) {
        // The writer put the leading directive lines of this raw text before the "{".
        std::string text;
        std::uint32_t first = npos;
        for (const auto& range : carry_) add_text_range(range.first, range.second, &text, &first);
        carry_.clear();
        hoisted_brace_end_ = 0;
        const std::string raw = sc_.marker_text(t);
        if (!raw.empty()) append_line(&text, raw, java_);
        statement(text, first != npos ? sc_.line_of(first) : line_at(t.text_start, t.text_end));
        text_from_ = t.end;
        next();
        return true;
      }
      flush_pending(t.start);
      if ((function_marker_ || class_marker_) && !raw_header_) {
        raw_header_ = true;
        raw_header_token_ = t;
      } else {
        statement(sc_.marker_text(t), line_at(t.text_start, t.text_end));
      }
      text_from_ = t.end;
      next();
      return true;
    case TOKEN_MARKER_SEPARATOR:
      flush_pending(t.start);
      text_from_ = t.end;
      next();
      return true;
    case TOKEN_MARKER_BLOCK_TITLE:
      flush_pending(t.start);
      title_pending_ = true;
      title_token_ = t;
      text_from_ = t.end;
      next();
      return true;
    case TOKEN_MARKER_EMPTY_STATEMENT:
      flush_pending(t.start);
      statement(std::string(), t.line);
      text_from_ = t.end;
      next();
      return true;
    case TOKEN_MARKER_FUNCTION:
    case TOKEN_MARKER_CLASS_START:
      flush_pending(t.start);
      function_marker_ = t.kind == TOKEN_MARKER_FUNCTION;
      class_marker_ = t.kind == TOKEN_MARKER_CLASS_START;
      raw_header_ = false;
      text_from_ = t.end;
      next();
      return true;
    case TOKEN_MARKER_CLASS_END:
    default:
      // A class end that ends no class tail.
      flush_pending(t.start);
      report(423, t.line);
      text_from_ = t.end;
      next();
      return true;
  }
}

// The body of an if, else, while, for or do: a list in braces, or one statement.
//
// A body written without braces gets them when it is saved. Where its text holds
// conditional directives of a group begun or ended outside it, those braces would stand in
// two branches: directives among its first lines are written before the "{" (and read back
// from there in a file with markers), any other such body is refused like the other
// directives that cannot be assigned.
void Parser::parse_body(std::uint16_t owner_kind, std::uint16_t role, BodyCheck check) {
  begin_list(tok_.line);
  if (tok_.kind == TOKEN_OPEN_BRACE && sc_.paren_depth() == 0) {
    if (tok_.preprocessor_before) {
      const DirectiveBalance gap =
          conditional_balance(sc_.data() + text_from_, tok_.start - text_from_, java_);
      if (!gap.fixable)
        report(412, pp_line(tok_), check != BODY_AFTER_DO);
      else if (check != BODY_THEN_ELSE)
        report(412, pp_line(tok_), false);
      if (gap.fixable) {
        hoisted_brace_end_ = tok_.end;
        hoisted_gap_ = {text_from_, tok_.start};
      }
    }
    absorb_gap(text_from_, tok_.start);
    text_from_ = tok_.end;
    next();
    parse_list(CTX_BRACES, false, false);
    if (tok_.kind == TOKEN_CLOSE_BRACE) {
      text_from_ = tok_.end;
      next();
    }
  } else {
    if (tok_.preprocessor_before && check != BODY_THEN_ELSE) report(412, pp_line(tok_), false);
    const std::uint32_t from = text_from_;
    const std::uint32_t line = tok_.line;
    parse_single();
    const std::uint32_t to = std::max(from, text_from_);
    const DirectiveBalance body = conditional_balance(sc_.data() + from, to - from, java_);
    if (body.straddles && !body.fixable) report(412, line);
  }
  end_list(owner_kind, role);
}

// One statement: up to its ";", or one construct.
void Parser::parse_single() {
  reset_statement();
  for (;;) {
    const Token t = tok_;
    switch (t.kind) {
      case TOKEN_OTHER:
      case TOKEN_CLASS:
        if (!(t.text_switch && stmt_start_ == npos)) {
          note_text(t);
          next();
          continue;
        }
        // A switch kept as text that begins the statement ends it as a ";" would.
        [[fallthrough]];
      case TOKEN_SEMICOLON: {
        note_text(t);
        const std::uint32_t end = sc_.end_of_line_comments(t.end);
        next();
        flush_pending(end);
        return;
      }
      case TOKEN_OPEN_BRACE:
        if (sc_.paren_depth() > 0) {
          absorb_braces(true);
          continue;
        }
        if (!pending_tokens_ && !title_pending_ && !function_marker_ && !class_marker_) {
          absorb_gap(text_from_, t.start);
          text_from_ = t.end;
          next();
          parse_list(CTX_BRACES, false, false);
          if (tok_.kind == TOKEN_CLOSE_BRACE) {
            text_from_ = tok_.end;
            next();
          }
          return;
        }
        at_open_brace(false, false);
        // The statement goes on after the braces when what follows continues it
        // ("catch", "finally", "}.start();"), so that none of it leaves the body.
        if (continues_after_braces()) continue;
        return;
      case TOKEN_IF:
        flush_pending(t.start);
        parse_if();
        return;
      case TOKEN_WHILE:
        flush_pending(t.start);
        parse_while();
        return;
      case TOKEN_FOR:
        flush_pending(t.start);
        parse_for();
        return;
      case TOKEN_DO:
        flush_pending(t.start);
        parse_do();
        return;
      case TOKEN_SWITCH:
        flush_pending(t.start);
        parse_switch();
        return;
      case TOKEN_RETURN:
        flush_pending(t.start);
        parse_return();
        return;
      case TOKEN_BREAK:
      case TOKEN_CONTINUE:
        if (parse_jump()) return;
        continue;
      case TOKEN_DEFAULT:
        if (!default_is_label(t)) {
          note_text(t);
          next();
          continue;
        }
        [[fallthrough]];
      case TOKEN_ELSE:
      case TOKEN_CLOSE_BRACE:
      case TOKEN_END:
      case TOKEN_CASE: {
        // The statement ends without its ";" (or there is none).
        if (pending_unfinished() && !old()) report(417, t.line);
        const bool had_text = pending_tokens_ || !carry_.empty();
        if (t.kind == TOKEN_END && !had_text) report(401, t.line);
        flush_pending(t.start);
        return;
      }
      case TOKEN_PUBLIC:
      case TOKEN_PRIVATE:
      case TOKEN_PROTECTED:
        report(428, t.line);
        note_text(t);
        next();
        continue;
      case TOKEN_USER_KEYWORD:
      case TOKEN_USER_KEYWORD_ARGS:
        flush_pending(t.start);
        parse_user_keyword();
        return;
      case TOKEN_MARKER_RAW:
        flush_pending(t.start);
        statement(sc_.marker_text(t), line_at(t.text_start, t.text_end));
        text_from_ = t.end;
        next();
        return;
      case TOKEN_MARKER_SEGMENT_START:
        flush_pending(t.start);
        parse_segment_marker(false, false);
        return;
      case TOKEN_MARKER_EMPTY_STATEMENT:
        flush_pending(t.start);
        statement(std::string(), t.line);
        text_from_ = t.end;
        next();
        return;
      case TOKEN_MARKER_SEGMENT_END:
        // Ends the enclosing segment; the statement ends here.
        flush_pending(t.start);
        return;
      case TOKEN_MARKER_SEPARATOR:
      case TOKEN_MARKER_BLOCK_TITLE:
      case TOKEN_MARKER_FUNCTION:
      case TOKEN_MARKER_CLASS_START: {
        bool done = false;
        list_marker(CTX_BRACES, false, false, &done);
        continue;
      }
      default:
        flush_pending(t.start);
        report(423, t.line);
        text_from_ = t.end;
        next();
        continue;
    }
  }
}

// "(" text ")" after if, while, for, switch and the while of a do-while, as a list.
bool Parser::read_paren_list(std::uint16_t owner_kind, std::uint16_t role, bool for_header) {
  if (is_marker_token(tok_.kind) && tok_.kind != TOKEN_MARKER_RAW) {
    report(423, tok_.line);
    text_from_ = tok_.end;
    next();
  }
  if (!is_single(tok_, '(')) {
    report(409, tok_.line);
    text_list(std::string(), 0, owner_kind, role);
    return false;
  }
  if (tok_.preprocessor_before) report(412, pp_line(tok_));
  absorb_gap(text_from_, tok_.start);
  const std::uint32_t open_end = tok_.end;
  next();
  bool raw = false;
  Token raw_token;
  bool broken = false;
  char last = '(';  // the last character of the token before
  for (;;) {
    const Token t = tok_;
    if (t.kind == TOKEN_OTHER) {
      if (t.ch == ')' && t.end == t.start + 1 && sc_.paren_depth() == 0) break;
      last = sc_.data()[t.end - 1];
      next();
      continue;
    }
    if (t.kind == TOKEN_OPEN_BRACE && !old() &&
        (last == '>' || last == ')' || last == ']' || is_identifier_char(last) ||
         sc_.paren_depth() > 1)) {
      // The body of a lambda or an anonymous class, or an array or brace initialiser, in
      // the expression ("e -> { }", "new int[] {1, 2}", "max({1, 2})"): text of the
      // expression.
      if (!absorb_braces(false)) {
        broken = true;
        break;
      }
      last = '}';
      continue;
    }
    // Java's "break" and "continue" are plain text once the file has shown a marker.
    if (t.kind == TOKEN_CLASS || (t.kind == TOKEN_SEMICOLON && for_header) ||
        ((t.kind == TOKEN_BREAK || t.kind == TOKEN_CONTINUE) && t.java_plain)) {
      last = sc_.data()[t.end - 1];
      next();
      continue;
    }
    if (t.kind == TOKEN_MARKER_RAW && !raw) {
      raw = true;
      raw_token = t;
      next();
      continue;
    }
    if (t.kind == TOKEN_END) {
      report(old() ? 401 : 403, t.line);
      broken = true;
      break;
    }
    if (old() && !is_marker_token(t.kind)) {
      next();
      continue;
    }
    report(403, t.line);
    broken = true;
    break;
  }
  const Token close = tok_;
  if (raw && !broken && !raw_stands_alone(raw_token, open_end, close.start)) {
    report(403, raw_token.line);
    broken = true;
  }
  std::string text = raw ? sc_.marker_text(raw_token) : sc_.construct_text(open_end, close.start);
  std::uint32_t line = raw ? line_at(raw_token.text_start, raw_token.text_end)
                           : line_at(open_end, close.start);
  text_list(text, line, owner_kind, role);
  if (broken) {
    text_from_ = close.start;
    return false;
  }
  text_from_ = close.end;
  next();
  if (is_marker_token(tok_.kind)) {
    report(423, tok_.line);
    text_from_ = tok_.end;
    next();
  }
  return true;
}

void Parser::parse_if() {
  const Token t = tok_;
  element(KIND_IF, t.line);
  text_from_ = t.end;
  next();
  // C++: a word between "if" and its condition ("if constexpr", or a macro that stands for
  // it) is the if's own text, which the writer puts back in its place.
  if (!java_ && tok_.kind == TOKEN_OTHER && is_identifier_char(tok_.ch) &&
      !(tok_.ch >= '0' && tok_.ch <= '9')) {
    out_.string(sc_.data() + tok_.start, tok_.end - tok_.start);
    absorb_gap(text_from_, tok_.start);
    text_from_ = tok_.end;
    next();
  } else {
    out_.null_string();
  }
  read_paren_list(KIND_IF, ROLE_CONDITION, false);
  const bool single = !(tok_.kind == TOKEN_OPEN_BRACE && sc_.paren_depth() == 0);
  const bool first_pp = single && tok_.preprocessor_before;
  const std::uint32_t first_pp_line = first_pp ? pp_line(tok_) : 0;
  parse_body(KIND_IF, ROLE_THEN, BODY_THEN_ELSE);
  if (tok_.kind == TOKEN_ELSE) {
    // A preprocessor line in a then-part that an else follows is judged as one after ")".
    if (first_pp) report(412, first_pp_line, false);
    if (tok_.preprocessor_before) report(412, pp_line(tok_));
    absorb_gap(text_from_, tok_.start);
    text_from_ = tok_.end;
    next();
    parse_body(KIND_IF, ROLE_ELSE, BODY_THEN_ELSE);
  } else {
    // A then-part without braces that holds a directive gets braces that keep it in its
    // branch (parse_body refuses it where none can), so only one right after ")" is
    // noted, as for a loop.
    if (first_pp) report(412, first_pp_line, false);
    text_list(std::string(), 0, KIND_IF, ROLE_ELSE);
  }
}

void Parser::parse_while() {
  const Token t = tok_;
  element(KIND_WHILE, t.line);
  out_.null_string();
  text_from_ = t.end;
  next();
  read_paren_list(KIND_WHILE, ROLE_CONDITION, false);
  parse_body(KIND_WHILE, ROLE_BODY, BODY_AFTER_PAREN);
}

void Parser::parse_for() {
  const Token t = tok_;
  element(KIND_FOR, t.line);
  text_from_ = t.end;
  next();
  read_paren_list(KIND_FOR, ROLE_HEADER, true);
  parse_body(KIND_FOR, ROLE_BODY, BODY_AFTER_PAREN);
}

void Parser::parse_do() {
  const Token t = tok_;
  element(KIND_DO_WHILE, t.line);
  text_from_ = t.end;
  next();
  parse_body(KIND_DO_WHILE, ROLE_BODY, BODY_AFTER_DO);
  if (tok_.kind != TOKEN_WHILE) {
    report(410, tok_.line);
    text_list(std::string(), 0, KIND_DO_WHILE, ROLE_CONDITION);
    return;
  }
  if (tok_.preprocessor_before) report(412, pp_line(tok_));
  absorb_gap(text_from_, tok_.start);
  text_from_ = tok_.end;
  next();
  if (!read_paren_list(KIND_DO_WHILE, ROLE_CONDITION, false)) return;
  if (tok_.kind != TOKEN_SEMICOLON) {
    report(411, tok_.line);
    return;
  }
  if (tok_.preprocessor_before) report(412, pp_line(tok_));
  absorb_gap(text_from_, tok_.start);
  text_from_ = tok_.end;
  next();
}

void Parser::parse_switch() {
  const Token t = tok_;
  element(KIND_SWITCH, t.line);
  text_from_ = t.end;
  next();
  read_paren_list(KIND_SWITCH, ROLE_HEADER, false);
  begin_list(tok_.line);
  if (tok_.kind == TOKEN_OPEN_BRACE && sc_.paren_depth() == 0) {
    if (tok_.preprocessor_before) report(412, pp_line(tok_));
    absorb_gap(text_from_, tok_.start);
    text_from_ = tok_.end;
    next();
    // Text before the first case stays in the branch list, as a statement of its own.
    parse_list(CTX_SWITCH, false, false);
    if (tok_.kind == TOKEN_CLOSE_BRACE) {
      text_from_ = tok_.end;
      next();
    }
  } else {
    parse_single();
  }
  end_list(KIND_SWITCH, ROLE_BODY);
}

// Whether the "{" after a name ("T x{1}", "Base{a}", "new int[] {1, 2}") opens a brace
// initialiser rather than a block: nothing in the braces ends a statement, and what
// follows them continues an expression (a ";", ",", ")" or an operator), or, after a
// parameter list, is the body of a constructor whose member list it ends.
bool Parser::brace_initialiser(const Token& brace, bool after_parameters) const {
  if (!pending_tokens_ || stmt_start_ == npos || last_token_end_ == 0) return false;
  const char* d = sc_.data();
  const char last = d[last_token_end_ - 1];
  if (!(is_identifier_char(last) || last == '>' || last == ']')) return false;
  const std::uint32_t n = sc_.length();
  int depth = 0;
  std::uint32_t p = brace.start;
  for (; p < n; ++p) {
    const char c = d[p];
    if (c == '/' && d[p + 1] == '*') {
      const std::uint32_t e = sc_.find("*/", p + 2);
      if (e == npos) return false;
      p = e + 1;
    } else if (c == '/' && d[p + 1] == '/') {
      while (p < n && d[p] != '\n') ++p;
    } else if (java_ && opens_text_block(d, p, n)) {
      bool closed = false;
      p = static_cast<std::uint32_t>(text_block_end(d, p, n, &closed)) - 1;
      if (!closed) return false;
    } else if (c == '"' || c == '\'') {
      ++p;
      while (p < n && d[p] != c && d[p] != '\n') {
        if (d[p] == '\\') ++p;
        ++p;
      }
      if (p >= n || d[p] != c) return false;
    } else if (c == '#' && first_nonspace(sc_.line_start(p), p) == p) {
      return false;  // a preprocessor line inside: not an initialiser to keep as text
    } else if (c == ';') {
      return false;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (--depth == 0) break;
    }
  }
  if (p >= n) return false;
  // What follows the braces.
  ++p;
  for (;;) {
    while (p < n && is_space(d[p])) ++p;
    if (p + 1 < n && d[p] == '/' && d[p + 1] == '*') {
      const std::uint32_t e = sc_.find("*/", p + 2);
      if (e == npos) return false;
      p = e + 2;
      continue;
    }
    if (p + 1 < n && d[p] == '/' && d[p + 1] == '/') {
      while (p < n && d[p] != '\n') ++p;
      continue;
    }
    break;
  }
  if (p >= n) return false;
  const char next = d[p];
  if (next == '{') return after_parameters;
  return !(is_identifier_char(next) || next == '#' || next == '"' || next == '\'' || next == '}');
}

bool Parser::continues_after_braces() const {
  if (tok_.kind == TOKEN_SEMICOLON) return true;
  if (tok_.kind != TOKEN_OTHER) return false;
  const char* d = sc_.data() + tok_.start;
  const std::size_t n = tok_.end - tok_.start;
  if (!is_identifier_char(d[0])) return true;
  return (n == 5 && std::memcmp(d, "catch", 5) == 0) || (n == 7 && std::memcmp(d, "finally", 7) == 0);
}

bool Parser::default_is_label(const Token& t) const {
  const char* d = sc_.data();
  std::uint32_t p = t.end;
  const std::uint32_t n = sc_.length();
  for (;;) {
    while (p < n && is_space(d[p])) ++p;
    if (p + 1 < n && d[p] == '/' && d[p + 1] == '*') {
      std::uint32_t e = sc_.find("*/", p + 2);
      if (e == npos) return false;
      p = e + 2;
      continue;
    }
    if (p + 1 < n && d[p] == '/' && d[p + 1] == '/') {
      while (p < n && d[p] != '\n') ++p;
      continue;
    }
    break;
  }
  return p < n && d[p] == ':' && !(p + 1 < n && d[p + 1] == ':');
}

void Parser::parse_case(bool is_default) {
  const Token t = tok_;
  const std::uint16_t kind = is_default ? KIND_DEFAULT : KIND_CASE;
  element(kind, t.line);
  text_from_ = t.end;
  next();
  if (!is_default) {
    int questions = 0;
    bool raw = false;
    Token raw_token;
    bool found = false;
    for (;;) {
      const Token c = tok_;
      if (c.kind == TOKEN_OTHER) {
        if (is_single(c, '?')) {
          ++questions;
        } else if (is_single(c, ':')) {
          if (questions == 0) {
            found = true;
            break;
          }
          --questions;
        }
        next();
        continue;
      }
      if (c.kind == TOKEN_CLASS) {
        next();
        continue;
      }
      if (c.kind == TOKEN_MARKER_RAW && !raw) {
        raw = true;
        raw_token = c;
        next();
        continue;
      }
      report(413, c.line);
      break;
    }
    const Token colon = tok_;
    if (raw && found && !raw_stands_alone(raw_token, t.end, colon.start)) {
      report(413, raw_token.line);
      found = false;
    }
    std::string label = raw ? sc_.marker_text(raw_token) : sc_.construct_text(t.end, colon.start);
    std::uint32_t line =
        raw ? line_at(raw_token.text_start, raw_token.text_end) : line_at(t.end, colon.start);
    text_list(label, line, KIND_CASE, ROLE_HEADER);
    if (found) {
      text_from_ = colon.end;
      next();
    } else {
      text_from_ = colon.start;
    }
  } else {
    if (is_single(tok_, ':')) {
      if (tok_.preprocessor_before) report(412, pp_line(tok_), false);
      absorb_gap(text_from_, tok_.start);
      text_from_ = tok_.end;
      next();
    } else {
      report(413, tok_.line);
    }
  }
  begin_list(tok_.line);
  parse_list(CTX_CASE, false, false);
  end_list(kind, ROLE_BRANCH_BODY);
}

// break and continue; false when the keyword turned out to be plain statement text.
bool Parser::parse_jump() {
  const Token t = tok_;
  const std::uint16_t kind = t.kind == TOKEN_BREAK ? KIND_BREAK : KIND_CONTINUE;
  if (java_) {
    if (t.java_plain && !t.bare) {
      note_text(t);
      next();
      return false;
    }
    if (!t.bare) {
      // A labelled jump: the text up to ";" is a statement of its own.
      flush_pending(t.start);
      note_text(t);
      next();
      for (;;) {
        if (tok_.kind == TOKEN_OTHER || tok_.kind == TOKEN_CLASS) {
          note_text(tok_);
          next();
          continue;
        }
        if (tok_.kind == TOKEN_SEMICOLON) {
          const std::uint32_t end = sc_.end_of_line_comments(tok_.end);
          next();
          flush_pending(end);
        } else {
          report(411, tok_.line);
          flush_pending(tok_.start);
        }
        return true;
      }
    }
  }
  flush_pending(t.start);
  element(kind, t.line);
  text_from_ = t.end;
  next();
  if (tok_.kind == TOKEN_SEMICOLON) {
    if (tok_.preprocessor_before) report(412, pp_line(tok_), false);
    absorb_gap(text_from_, tok_.start);
    text_from_ = tok_.end;
    next();
  } else {
    report(411, tok_.line);
  }
  return true;
}

void Parser::parse_return() {
  const Token t = tok_;
  element(KIND_RETURN, t.line);
  next();
  int braces = 0;
  bool raw = false;
  Token raw_token;
  bool found = false;
  for (;;) {
    const Token c = tok_;
    if (c.kind == TOKEN_END) break;
    if (c.kind == TOKEN_SEMICOLON && braces == 0) {
      found = true;
      break;
    }
    if (c.kind == TOKEN_OPEN_BRACE) {
      // An initialiser list, a lambda or an anonymous class inside the expression.
      ++braces;
      next();
      continue;
    }
    if (c.kind == TOKEN_CLOSE_BRACE) {
      if (braces == 0) break;
      --braces;
      next();
      continue;
    }
    if (c.kind == TOKEN_MARKER_RAW && !raw && braces == 0) {
      raw = true;
      raw_token = c;
      next();
      continue;
    }
    if (is_marker_token(c.kind)) {
      if (braces == 0) break;
      report(423, c.line);
      next();
      continue;
    }
    if (c.kind == TOKEN_OTHER || c.kind == TOKEN_CLASS || braces > 0) {
      next();
      continue;
    }
    break;
  }
  const Token end = tok_;
  if (raw && found && !raw_stands_alone(raw_token, t.end, end.start)) found = false;
  std::string text = raw ? sc_.marker_text(raw_token) : sc_.construct_text(t.end, end.start);
  std::uint32_t line =
      raw ? line_at(raw_token.text_start, raw_token.text_end) : line_at(t.end, end.start);
  text_list(text, line, KIND_RETURN, ROLE_HEADER);
  if (found) {
    text_from_ = end.end;
    next();
  } else {
    report(411, end.line);
    text_from_ = end.start;
  }
}

void Parser::parse_access() {
  const Token t = tok_;
  element(t.kind == TOKEN_PUBLIC ? KIND_PUBLIC : t.kind == TOKEN_PRIVATE ? KIND_PRIVATE
                                                                          : KIND_PROTECTED,
          t.line);
  text_from_ = t.end;
  next();
  if (is_single(tok_, ':')) {
    if (tok_.preprocessor_before) report(412, pp_line(tok_), false);
    absorb_gap(text_from_, tok_.start);
    text_from_ = tok_.end;
    next();
  } else {
    // Words between the specifier and ":" have no place in the diagram.
    report(413, tok_.line);
  }
}

void Parser::parse_user_keyword() {
  const Token t = tok_;
  std::uint32_t end = t.end;
  next();
  if (t.kind == TOKEN_USER_KEYWORD_ARGS) {
    if (is_single(tok_, '(')) {
      next();
      for (;;) {
        if (tok_.kind == TOKEN_OTHER && is_single(tok_, ')') && sc_.paren_depth() == 0) {
          end = tok_.end;
          next();
          break;
        }
        if (tok_.kind == TOKEN_OTHER || tok_.kind == TOKEN_CLASS) {
          next();
          continue;
        }
        report(403, tok_.line);
        end = tok_.start;
        break;
      }
    } else {
      report(409, tok_.line);
    }
  }
  statement(sc_.construct_text(t.start, end), t.line);
  text_from_ = end;
  reset_statement();
}

void Parser::parse_segment_marker(bool functions, bool members) {
  const Token t = tok_;
  std::uint32_t id = 0;
  if (!(flags_ & READ_NEW_SEGMENT_IDS)) {
    if (t.has_id && t.id != 0) {
      id = t.id;
      if (id > counter_) counter_ = id;
    } else {
      id = new_segment_id();
    }
  }
  const std::string title = sc_.marker_text(t);
  const std::uint32_t title_line = line_at(t.text_start, t.text_end);
  OpenSegment s = begin_segment(t.line + 1, id, title, title_line);
  text_from_ = t.end;
  next();
  parse_list(CTX_SEGMENT, functions, members);
  end_segment(s);
}

// The tokens of "{" ... "}" that belong to the text around them (a lambda, an anonymous
// class or an initialiser inside an expression), up to the matching "}": noted as the
// pending statement's text when `pending`, else left to the parenthesised part that reads
// them. False (with error 425) when the text ends first.
bool Parser::absorb_braces(bool pending) {
  int depth = 0;
  for (;;) {
    const Token t = tok_;
    if (t.kind == TOKEN_END) {
      report(425, t.line);
      return false;
    }
    if (is_marker_token(t.kind)) {
      report(423, t.line);
    } else if (pending) {
      note_text(t);
    }
    next();
    if (t.kind == TOKEN_OPEN_BRACE) {
      ++depth;
    } else if (t.kind == TOKEN_CLOSE_BRACE && --depth == 0) {
      return true;
    }
  }
}

void Parser::at_open_brace(bool in_list, bool functions) {
  const Token brace = tok_;
  const FunctionCandidate fc = sc_.function_candidate();
  const ClassCandidate cc = sc_.class_candidate();
  bool is_function = false;
  bool is_class = false;
  if (title_pending_) {
    // The block-title marker names the next block.
  } else if (function_marker_) {
    is_function = true;
  } else if (class_marker_) {
    is_class = true;
  } else if (stmt_start_ != npos) {
    const bool function_ok = fc.acceptable() && fc.name_start >= stmt_start_;
    const bool class_ok = cc.present && cc.keyword_start >= stmt_start_;
    if (functions && function_ok && !(class_ok && cc.keyword_start > fc.name_start))
      is_function = true;
    else if (class_ok && !(function_ok && cc.keyword_start < fc.name_start))
      is_class = true;
  }
  if (is_function || is_class) {
    const bool marked = function_marker_ || class_marker_;
    const std::uint32_t header_begin = marked ? text_from_ : header_start_with_comments(brace.start);
    flush_pending(header_begin);
    if (is_function)
      parse_function(header_begin, brace, settings_.push_down_functions && !marked);
    else
      parse_class(header_begin, brace, marked, settings_.push_down_classes && !marked);
    return;
  }
  if (!title_pending_ && brace_initialiser(brace, fc.present && fc.name_start >= stmt_start_)) {
    absorb_braces(true);
    return;
  }
  if (in_list || title_pending_) {
    if (sc_.markers_seen() && brace.preprocessor_before) report(412, pp_line(brace));
    drop_construct_marker();
    flush_pending(brace.start);
    parse_block(brace);
    return;
  }
  // A "{" after text in a single statement: the text and the braces' list stand in it.
  if (brace.preprocessor_before) report(412, pp_line(brace));
  flush_pending(brace.start);
  parse_block(brace);
}

// A function or class marker whose "{" a titled block has taken, or that no "{" follows
// before its list ends, marks nothing: left pending it would take the first raw text
// inside the block for its header, and that text would be lost. A raw header already
// read for it stays a statement of its own.
void Parser::drop_construct_marker() {
  if (raw_header_)
    statement(sc_.marker_text(raw_header_token_), line_at(raw_header_token_.text_start, raw_header_token_.text_end));
  function_marker_ = class_marker_ = raw_header_ = false;
}

void Parser::parse_block(const Token& brace) {
  const bool titled = title_pending_;
  title_pending_ = false;
  const std::uint32_t line = titled ? title_token_.line : brace.line;
  element(KIND_BLOCK, line);
  out_.null_string();
  if (titled)
    text_list(sc_.marker_text(title_token_),
              line_at(title_token_.text_start, title_token_.text_end), KIND_BLOCK, ROLE_HEADER);
  else
    text_list(std::string(), 0, KIND_BLOCK, ROLE_HEADER);
  text_from_ = brace.end;
  next();
  begin_list(brace.line);
  parse_list(CTX_BRACES, false, false);
  if (tok_.kind == TOKEN_CLOSE_BRACE) {
    text_from_ = tok_.end;
    next();
  }
  end_list(KIND_BLOCK, ROLE_BODY);
}

std::string Parser::take_named_header(std::uint32_t header_begin, const Token& brace,
                                      std::uint32_t* line) {
  const bool raw = raw_header_;
  raw_header_ = false;
  if (raw) {
    *line = line_at(raw_header_token_.text_start, raw_header_token_.text_end);
    return sc_.marker_text(raw_header_token_);
  }
  *line = line_at(header_begin, brace.start);
  return sc_.construct_text(header_begin, brace.start);
}

OpenSegment Parser::begin_named_segment(
    const std::string& header, std::uint32_t line,
    std::size_t (*find_name)(const char*, std::size_t*)) {
  std::size_t offset = 0;
  std::size_t n = find_name(header.c_str(), &offset);
  return begin_segment(line, new_segment_id(), n ? header.substr(offset, n) : std::string(), line);
}

void Parser::parse_function(std::uint32_t header_begin, const Token& brace, bool pushed) {
  function_marker_ = false;
  std::uint32_t line = 0;
  const std::string header = take_named_header(header_begin, brace, &line);
  OpenSegment segment;
  if (pushed) segment = begin_named_segment(header, line, find_function_name);
  element(KIND_FUNCTION, line);
  text_list(header, line, KIND_FUNCTION, ROLE_HEADER);
  text_from_ = brace.end;
  next();
  begin_list(brace.line);
  parse_list(CTX_BRACES, false, false);
  if (tok_.kind == TOKEN_CLOSE_BRACE) {
    text_from_ = tok_.end;
    next();
  }
  end_list(KIND_FUNCTION, ROLE_BODY);
  if (pushed) end_segment(segment);
}

void Parser::parse_class(std::uint32_t header_begin, const Token& brace, bool marked,
                         bool pushed) {
  class_marker_ = false;
  std::uint32_t line = 0;
  const std::string header = take_named_header(header_begin, brace, &line);
  OpenSegment segment;
  if (pushed) segment = begin_named_segment(header, line, find_class_name);
  element(KIND_CLASS, line);
  text_list(header, line, KIND_CLASS, ROLE_HEADER);
  text_from_ = brace.end;
  next();
  begin_list(brace.line);
  parse_list(CTX_CLASS_BODY, true, true);
  bool closed = false;
  if (tok_.kind == TOKEN_CLOSE_BRACE) {
    text_from_ = tok_.end;
    next();
    closed = true;
  }
  end_list(KIND_CLASS, ROLE_BODY);
  begin_list(tok_.line);
  if (closed) parse_class_tail(marked);
  end_list(KIND_CLASS, ROLE_TRAILING_DECLARATIONS);
  if (pushed) end_segment(segment);
}

void Parser::parse_class_tail(bool marked) {
  const std::uint32_t from = text_from_;
  bool raw = false;
  Token raw_token;
  auto emit = [&](std::uint32_t to) {
    std::string text = raw ? sc_.marker_text(raw_token) : sc_.construct_text(from, to);
    std::uint32_t line =
        raw ? line_at(raw_token.text_start, raw_token.text_end) : line_at(from, to);
    if (!text.empty()) statement(text, line);
  };
  if (marked) {
    for (;;) {
      const Token t = tok_;
      switch (t.kind) {
        case TOKEN_OTHER:
        case TOKEN_CLASS:
        case TOKEN_SEMICOLON:
          next();
          continue;
        case TOKEN_MARKER_RAW:
          if (!raw) {
            raw = true;
            raw_token = t;
          }
          next();
          continue;
        case TOKEN_MARKER_CLASS_END:
          emit(t.start);
          text_from_ = t.end;
          next();
          return;
        case TOKEN_END:
          report(411, t.line);
          emit(t.start);
          text_from_ = t.start;
          return;
        default:
          report(429, t.line);
          emit(t.start);
          text_from_ = t.start;
          return;
      }
    }
  }
  if (java_) return;
  for (;;) {
    const Token t = tok_;
    switch (t.kind) {
      case TOKEN_OTHER:
      case TOKEN_CLASS:
        next();
        continue;
      case TOKEN_SEMICOLON: {
        const std::uint32_t end = sc_.end_of_line_comments(t.end);
        next();
        emit(end);
        text_from_ = end;
        return;
      }
      case TOKEN_END:
        report(411, t.line);
        emit(t.start);
        text_from_ = t.start;
        return;
      default:
        // A construct, "{", "}" or an access specifier: the class is the type of what follows.
        report(429, t.line);
        emit(t.start);
        text_from_ = t.start;
        return;
    }
  }
}

}  // namespace

void parse_driver(Scanner& scanner, std::uint16_t read_flags, const ParseSettings& settings,
                  std::uint32_t first_level_id, ParseResult* result) {
  if (!result) return;
  *result = ParseResult();
  char* buffer = static_cast<char*>(alloc_block(kParseTextBufferSize));
  if (!buffer) {
    result->aborted = true;
    return;
  }
  try {
    Parser parser(scanner, read_flags, settings, first_level_id, buffer);
    parser.run(result);
  } catch (const std::bad_alloc&) {
    set_out_of_memory();
    result->aborted = true;
    result->tree.clear();
  }
  free_block(buffer);
}

}  // namespace zent
