// Source scanner: turns the text of a C, C++ or Java file into the tokens the statement parser reads.
#include "core/source/source_scanner.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/source/error_file.h"
#include "core/model/pool.h"
#include "core/settings/settings.h"
#include "core/source/source_header.h"
#include "core/formats/text_stream.h"
#include "core/platform/texts.h"

namespace zent {

// Error for a source that holds a byte 0 before its end.
constexpr unsigned kNulByteMessage = 433;


namespace {

// NUL bytes kept behind the text so that looking a few characters ahead needs no checks.
constexpr std::size_t kPadding = 8;
// A text must leave room for npos and for offsets behind it.
constexpr std::size_t kMaxText = 0x7FFFFFF0u;
// Call bodies nested deeper than this are not tracked (their keywords forget the call),
// so that a text made of little else than "({" cannot take unbounded memory.
constexpr std::size_t kMaxCallBodies = 4096;

// Line ends are left out on purpose: loops built on this stay on their line, while those built on
// is_space cross it.
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct KeywordEntry {
  const char* word;
  TokenKind kind;
};

// struct, union and interface share the kind of class; classify_word later turns some of these
// back into plain text, depending on language and context.
constexpr KeywordEntry kKeywords[] = {
    {"if", TOKEN_IF},           {"else", TOKEN_ELSE},       {"while", TOKEN_WHILE},
    {"for", TOKEN_FOR},         {"do", TOKEN_DO},           {"switch", TOKEN_SWITCH},
    {"case", TOKEN_CASE},       {"default", TOKEN_DEFAULT}, {"break", TOKEN_BREAK},
    {"continue", TOKEN_CONTINUE}, {"return", TOKEN_RETURN}, {"class", TOKEN_CLASS},
    {"struct", TOKEN_CLASS},    {"union", TOKEN_CLASS},     {"interface", TOKEN_CLASS},
    {"public", TOKEN_PUBLIC},   {"private", TOKEN_PRIVATE}, {"protected", TOKEN_PROTECTED},
};

// Makes spellings such as "_asm", "__asm" and "asm" equal. A word of underscores alone gives an
// empty string, which callers have to expect.
std::string strip_underscores(const char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n && p[i] == '_') ++i;
  return std::string(p + i, n - i);
}

}  // namespace

// Relies on the order of TokenKind: the marker kinds must stay behind all others, with
// TOKEN_MARKER_HEADER as the first of them. scan_token makes the same comparison.
bool is_marker_token(TokenKind kind) { return kind >= TOKEN_MARKER_HEADER; }

ScannerOptions scanner_options_from_settings() {
  ScannerOptions o;
  o.words = marker_words_from_settings();
  o.java_mode = settings.java_mode != 0;
  o.preprocessor_column = settings.preprocessor_column;
  o.inline_assembler = settings.inline_assembler;
  return o;
}

std::uint16_t source_stream_flags() {
  // Tabs are expanded by the scanner itself, which keeps those inside literals.
  std::uint16_t flags = STREAM_NORMALIZE_LINE_ENDS;
  if (settings.source_oem) flags |= STREAM_OEM;
  return flags;
}

// The length is compared first, so "do" does not match the beginning of "double".
bool Scanner::Word::is(const char* data, const char* w) const {
  std::size_t n = std::strlen(w);
  return end - start == n && std::memcmp(data + start, w, n) == 0;
}

// Even before a text is set there is padding to look at and one line start, so the current
// character can be read and line_of answers at least 1.
Scanner::Scanner(ScannerOptions options, ErrorFile* errors, SourceHeaderValues* header)
    : options_(std::move(options)), error_file_(errors), header_(header) {
  text_.assign(kPadding, '\0');
  line_starts_.push_back(0);
}

bool Scanner::set_text(const char* text, std::size_t length) {
  if (!text) length = 0;
  // The text ends at the first byte 0 or end-of-file character.
  std::size_t n = 0;
  while (n < length && text[n] != '\0' && text[n] != '\x1A') ++n;
  if (n > kMaxText) {
    set_out_of_memory();
    return false;
  }
  try {
    // Copy and line table are built aside and swapped in together; if memory runs out halfway, the
    // previous text and its lines stay intact and still match each other.
    std::vector<char> copy(n + kPadding, '\0');
    if (n) std::memcpy(copy.data(), text, n);
    std::vector<std::uint32_t> starts;
    starts.push_back(0);
    // A line starts behind each line feed: "a\nb" gives the starts 0 and 2. A line feed at the
    // very end adds a start equal to the length, so the end position lies on a line of its own.
    for (std::size_t i = 0; i < n; ++i)
      if (copy[i] == '\n') starts.push_back(static_cast<std::uint32_t>(i + 1));
    text_.swap(copy);
    line_starts_.swap(starts);
  } catch (const std::bad_alloc&) {
    set_out_of_memory();
    return false;
  }
  length_ = static_cast<std::uint32_t>(n);
  pos_ = 0;
  line_ = 1;
  return true;
}

bool Scanner::load(TextStream* stream) {
  if (!stream) return false;
  // A stream that expands tabs would also expand those in literals, which are the user's
  // data: the text is read with its tabs and expanded here outside literals.
  if ((stream->flags & STREAM_EXPAND_TABS) &&
      stream_set_flags(stream, static_cast<std::uint16_t>(stream->flags & ~STREAM_EXPAND_TABS)) != 0)
    return false;
  std::vector<char> all;
  try {
    char chunk[4096];
    for (;;) {
      int got = stream_read(stream, chunk, sizeof chunk);
      if (got < 0) return false;
      if (got == 0) break;
      // Checked before the insert, so the collected text never grows past what a 32-bit position
      // can address.
      if (all.size() + static_cast<std::size_t>(got) > kMaxText) {
        set_out_of_memory();
        return false;
      }
      all.insert(all.end(), chunk, chunk + got);
    }
  } catch (const std::bad_alloc&) {
    set_out_of_memory();
    return false;
  }
  // The text ends at the first byte 0 or end-of-file character. Tabs are expanded in that
  // text alone: a quote behind its end must not close a literal of the text, whose tabs
  // would then be kept here and expanded once a save has cut the rest off.
  const std::size_t stop = static_cast<std::size_t>(
      std::find_if(all.begin(), all.end(), [](char c) { return c == '\0' || c == '\x1A'; }) - all.begin());
  const bool nul_before_end = stop < all.size() && all[stop] == '\0';
  std::string expanded;
  try {
    expanded = expand_tabs_outside_literals(all.data(), stop, options_.java_mode);
  } catch (const std::bad_alloc&) {
    set_out_of_memory();
    return false;
  }
  // Expanding tabs makes the text longer, so the limit has to be tested again although the raw
  // text passed it.
  if (expanded.size() > kMaxText) {
    set_out_of_memory();
    return false;
  }
  if (!set_text(expanded.data(), expanded.size())) return false;
  // The text ends at an end-of-file character; a byte 0 before it is not text. Reading
  // on as if the file ended there would let the next save drop everything behind it.
  if (nul_before_end) report(kNulByteMessage, line_of(length_), 0, true);
  return true;
}

// --- Positions --------------------------------------------------------------------------------

std::uint32_t Scanner::line_of(std::uint32_t pos) const {
  auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), pos);
  return static_cast<std::uint32_t>(it - line_starts_.begin());
}

std::uint32_t Scanner::line_start(std::uint32_t pos) const {
  return line_starts_[line_of(pos) - 1];
}

// Steps one character and keeps line_ in step by counting the line feed it leaves. Loops that may
// run over line ends use this or advance_to; setting pos_ alone would leave line_ behind.
void Scanner::advance() {
  if (pos_ >= length_) return;
  if (text_[pos_] == '\n') ++line_;
  ++pos_;
}

// Looks the line up afresh, so it may also move backwards; a position behind the text is cut to
// its end.
void Scanner::advance_to(std::uint32_t pos) {
  if (pos > length_) pos = length_;
  pos_ = pos;
  line_ = line_of(pos);
}

// Searches only up to length_, never in the padding. An empty search text and a start at or behind
// the end both give npos.
std::uint32_t Scanner::find(const char* s, std::uint32_t from) const {
  std::size_t n = std::strlen(s);
  if (n == 0 || from >= length_) return npos;
  const char* begin = text_.data() + from;
  const char* end = text_.data() + length_;
  const char* hit = std::search(begin, end, s, s + n);
  return hit == end ? npos : static_cast<std::uint32_t>(hit - text_.data());
}

void Scanner::skip_line_end() {
  if (cur() == '\r') advance();
  if (cur() == '\n') advance();
}

bool Scanner::first_nonblank_on_line(std::uint32_t pos) const {
  for (std::uint32_t p = pos; p > 0; --p) {
    char c = text_[p - 1];
    if (c == '\n') return true;
    if (!is_blank(c)) return false;
  }
  return true;
}

// --- Messages --------------------------------------------------------------------------------

void Scanner::report(unsigned n, std::uint32_t line, std::uint32_t value, bool is_error) {
  if (is_error)
    ++errors_;
  else
    ++warnings_;
  if (options_.report_errors && error_file_)
    error_file_->report_parse_error(n, line, value, is_error);
}

// --- Comments, literals, preprocessor lines ------------------------------------------------------

void Scanner::add_comment_span(const CommentSpan& span) {
  // With a limit of 4 the slots 0, 1 and 2 are used; the next span reports error 414 and starts
  // over at slot 0, where old spans are overwritten one by one.
  if (span_next_ + 1 >= options_.max_comment_spans) {
    report(414, span.last_line, 0, true);
    span_next_ = 0;
  }
  if (span_next_ < spans_.size())
    spans_[span_next_] = span;
  else
    spans_.push_back(span);
  ++span_next_;
}

const CommentSpan* Scanner::comment_span_at(std::uint32_t pos) const {
  for (const CommentSpan& s : spans_)
    if (pos >= s.start && pos < s.end) return &s;
  return nullptr;
}

bool Scanner::skip_block_comment() {
  const std::uint32_t start = pos_;
  const std::uint32_t first_line = line_;
  std::uint32_t end = find("*/", pos_ + 2);
  if (end == npos) {
    report(405, first_line, 0, true);
    advance_to(length_);
    return false;
  }
  advance_to(end + 2);
  // Comments within one line are not recorded; the table holds those that cross a line end.
  if (line_ != first_line) add_comment_span({first_line, line_, start, pos_});
  return true;
}

void Scanner::skip_line_comment() {
  while (pos_ < length_ && cur() != '\r' && cur() != '\n') advance();
}

std::uint32_t Scanner::directive_literal_end(std::uint32_t pos) const {
  const std::size_t end = continued_literal_end(text_.data(), pos, length_);
  return end == std::string::npos ? npos : static_cast<std::uint32_t>(end);
}

void Scanner::skip_literal() {
  // A Java text block opens with three quotes and may span lines, so it has to be tested before
  // the ordinary literal, which would take the first two quotes for an empty string.
  if (options_.java_mode && opens_text_block(text_.data(), pos_, length_)) {
    bool closed = false;
    const std::uint32_t end =
        static_cast<std::uint32_t>(text_block_end(text_.data(), pos_, length_, &closed));
    while (pos_ < end) advance();
    if (!closed) report(401, line_, 0, true);
    return;
  }
  const char quote = cur();
  advance();
  for (;;) {
    if (pos_ >= length_) {
      report(401, line_, 0, true);
      return;
    }
    char c = cur();
    // A backslash hides the character behind it, so an escaped quote does not close the literal.
    // Before a line end it continues the literal on the next line, which gives warning 424 and no
    // error.
    if (c == '\\') {
      if (peek(1) == '\r' || peek(1) == '\n') {
        report(424, line_, 0, false);
        advance();
        skip_line_end();
        continue;
      }
      advance();
      if (pos_ < length_) advance();
      continue;
    }
    // The literal ends here with error 406 and the line end is left unread, so a forgotten quote
    // spoils one line and not the rest of the text.
    if (c == '\r' || c == '\n') {
      report(406, line_, 0, true);
      return;
    }
    advance();
    if (c == quote) return;
  }
}

void Scanner::skip_preprocessor_line() {
  const std::uint32_t start = pos_;
  read_preprocessor_line();
  // Appending only behind the last start keeps the list sorted, as the binary search in
  // directive_end requires, and a directive that is read a second time is not entered twice.
  if (directives_.empty() || directives_.back().first < start)
    directives_.emplace_back(start, pos_);
}

std::uint32_t Scanner::directive_end(std::uint32_t start) const {
  // Paired with 0, the key sorts no later than any entry with the same start, so lower_bound lands
  // on that entry if there is one.
  auto it = std::lower_bound(directives_.begin(), directives_.end(),
                             std::make_pair(start, std::uint32_t{0}));
  return it != directives_.end() && it->first == start ? it->second : npos;
}

// Reads to the line end that closes the directive and leaves it unread. Backslash line ends and
// block comments carry it over several lines; a line comment ends it. A column other than the
// configured one gives warning 432, and a setting of 0 or less turns that check off.
void Scanner::read_preprocessor_line() {
  const std::uint32_t column = column_of(pos_) + 1;
  if (options_.preprocessor_column > 0 &&
      column != static_cast<std::uint32_t>(options_.preprocessor_column))
    report(432, line_, column, false);
  advance();  // "#"
  while (pos_ < length_) {
    char c = cur();
    if (c == '\r' || c == '\n') return;
    if (c == '\\' && (peek(1) == '\r' || peek(1) == '\n')) {
      advance();
      skip_line_end();
      continue;
    }
    if (c == '/' && peek(1) == '*') {
      skip_block_comment();
      continue;
    }
    if (c == '/' && peek(1) == '/') {
      skip_line_comment();
      return;
    }
    // A word, and in a number a "'" between its digits (1'000), as in code.
    if (is_identifier_char(c)) {
      const bool number = is_digit(c);
      while (pos_ < length_ &&
             (is_identifier_char(cur()) || (number && cur() == '\'' && is_identifier_char(peek(1)))))
        advance();
      continue;
    }
    // A literal closes on its line or on one a backslash line end leads to, as the writer
    // and the readers of literals take it; a quote of one that does not close is plain.
    if (c == '"' || c == '\'') {
      const std::uint32_t end = directive_literal_end(pos_);
      if (end != npos) {
        if (options_.java_mode && opens_text_block(text_.data(), pos_, length_))
          skip_literal();
        else
          advance_to(end);
        continue;
      }
    }
    advance();
  }
}

// Closes a marker comment from the current position, behind whatever the marker's reader has
// taken. Unlike skip_block_comment it records no span; the caller passes the line on which the
// comment began for the message.
bool Scanner::finish_comment(std::uint32_t start_line) {
  std::uint32_t end = find("*/", pos_);
  if (end == npos) {
    report(405, start_line, 0, true);
    advance_to(length_);
    return false;
  }
  advance_to(end + 2);
  return true;
}

// --- Markers ------------------------------------------------------------------------------

void Scanner::read_marker(const MarkerMatch& match, Token& t) {
  // Stays set for the tokens that follow: in Java it changes how classify_word marks break and
  // continue.
  markers_seen_ = true;
  t.start = pos_;
  t.line = line_;
  const std::uint32_t letter = static_cast<std::uint32_t>(match.letter_pos);
  switch (match.letter) {
    case MARKER_HEADER:
      t.kind = TOKEN_MARKER_HEADER;
      advance_to(letter + 1);
      while (cur() == ' ') advance();
      check_header_version(*this);
      finish_comment(t.line);
      break;
    case MARKER_OPTIONS:
      t.kind = TOKEN_MARKER_OPTIONS;
      advance_to(letter + 1);
      // The comment is finished here only when the block's reader answers true.
      if (read_options_block(*this)) finish_comment(t.line);
      break;
    case MARKER_SEGMENT_START: {
      t.kind = TOKEN_MARKER_SEGMENT_START;
      advance_to(letter + 1);
      while (cur() == ' ') advance();
      std::uint32_t value = 0;
      // The answer is the number of digits taken. A negative one gives error 423 and the digits
      // are skipped without setting an id; 0 means the marker carries no id, which is no error.
      int digits = text_to_int(text_.data() + pos_, length_ - pos_, &value);
      if (digits < 0) {
        report(423, t.line, 0, true);
        while (is_digit(cur())) advance();
      } else if (digits > 0) {
        t.has_id = true;
        t.id = value;
        advance_to(pos_ + static_cast<std::uint32_t>(digits));
      }
      std::uint32_t end = find("*/", pos_);
      // In an old file the text behind the id is not taken, so both bounds keep their defaults and
      // the segment gets no title from it.
      if (!old_file_) {
        t.text_start = pos_;
        t.text_end = end == npos ? length_ : end;
      }
      finish_comment(t.line);
      break;
    }
    case MARKER_BLOCK_TITLE: {
      t.kind = TOKEN_MARKER_BLOCK_TITLE;
      advance_to(letter + 1);
      std::uint32_t end = find("*/", pos_);
      t.text_start = pos_;
      t.text_end = end == npos ? length_ : end;
      finish_comment(t.line);
      break;
    }
    case MARKER_RAW_START: {
      t.kind = TOKEN_MARKER_RAW;
      // The end marker is built from the characters this marker has before its letter, so it
      // follows the spelling of its own start marker.
      const std::string end_marker = raw_end_marker_text(text_.data() + t.start, letter - t.start);
      advance_to(letter + 1);
      if (!finish_comment(t.line)) break;
      std::uint32_t end = find_raw_end_here(end_marker);
      t.text_start = pos_;
      if (end == npos) {
        t.text_end = length_;
        advance_to(length_);
        report(401, line_, 0, true);
        break;
      }
      t.text_end = end;
      // Moving to the end marker first sets line_, so that an end marker without its closing
      // characters is reported on its own line and not on that of the start.
      advance_to(t.text_end);
      const std::uint32_t end_line = line_;
      advance_to(t.text_end + static_cast<std::uint32_t>(end_marker.size()));
      finish_comment(end_line);
      break;
    }
    default:
      switch (match.letter) {
        case MARKER_SEGMENT_END: t.kind = TOKEN_MARKER_SEGMENT_END; break;
        case MARKER_SEPARATOR: t.kind = TOKEN_MARKER_SEPARATOR; break;
        case MARKER_EMPTY_STATEMENT: t.kind = TOKEN_MARKER_EMPTY_STATEMENT; break;
        case MARKER_FUNCTION: t.kind = TOKEN_MARKER_FUNCTION; break;
        case MARKER_CLASS_START: t.kind = TOKEN_MARKER_CLASS_START; break;
        // Takes whatever letter the cases above leave. The raw end letter does not get here,
        // because read_token passes such a comment over as an ordinary one.
        default: t.kind = TOKEN_MARKER_CLASS_END; break;
      }
      advance_to(letter + 1);
      finish_comment(t.line);
      break;
  }
  t.end = pos_;
}

// The same answer as find_raw_end from the scanner's position, without searching the
// rest of the file again for every raw block: the line starts that hold the end marker
// are collected once per marker text.
std::uint32_t Scanner::find_raw_end_here(const std::string& end_marker) {
  if (end_marker.empty()) return npos;
  if (end_marker != raw_marker_) {
    raw_marker_ = end_marker;
    raw_marker_lines_.clear();
    const std::size_t n = end_marker.size();
    for (std::uint32_t start : line_starts_) {
      if (start + n <= length_ && std::memcmp(text_.data() + start, end_marker.data(), n) == 0)
        raw_marker_lines_.push_back(start);
    }
  }
  // As find_raw_end, over the lines that begin with the end marker text.
  const std::uint32_t first = find(end_marker.c_str(), pos_);
  if (first == npos) return npos;
  // The starts were collected in ascending order, so the search can begin at the first one not
  // before the hit, and the differences from it cannot go below zero. Preferred is a start whose
  // line is a whole end marker, then the nearest start, both within the window; failing these, the
  // plain hit is the answer.
  auto it = std::lower_bound(raw_marker_lines_.begin(), raw_marker_lines_.end(), first);
  const auto line_start = it;
  for (; it != raw_marker_lines_.end() && *it - first <= kRawEndSearchWindow; ++it)
    if (is_whole_raw_end(text_.data(), length_, *it, end_marker.size())) return *it;
  if (line_start != raw_marker_lines_.end() && *line_start - first <= kRawEndSearchWindow)
    return *line_start;
  return first;
}

// --- Header candidates -----------------------------------------------------------------------

void Scanner::reset_candidates() {
  function_ = FunctionCandidate();
  class_ = ClassCandidate();
  fn_state_ = FN_NAMING;
  fn_open_depth_ = 0;
  fn_last_is_name_ = false;
  fn_tail_frozen_ = false;
  fn_tilde_ = npos;
  class_naming_ = false;
  class_angle_ = 0;
  class_paren_base_ = 0;
  statement_has_token_ = false;
  template_pending_ = false;
  template_angle_ = 0;
  reset_pending_ = false;
}

// A comment behind the parameter list freezes the end of the header: later words such as const
// still pass as a tail, but header_end no longer moves over the comment.
void Scanner::note_tail_comment() {
  if (fn_state_ == FN_TAIL) fn_tail_frozen_ = true;
}

// A preprocessor line between the parameter list and the body disqualifies the tail, where a
// comment merely freezes it.
void Scanner::note_tail_break() {
  if (fn_state_ == FN_TAIL) function_.tail_ok = false;
}

// The leading underscore is required: "_far" and "__far" are modifiers, while a plain "far" may be
// the name of something.
bool Scanner::is_modifier(const Word& w) const {
  const char* p = text_.data() + w.start;
  std::size_t n = w.end - w.start;
  if (n == 0 || p[0] != '_') return false;
  std::string rest = strip_underscores(p, n);
  return rest == "near" || rest == "far" || rest == "export";
}

bool Scanner::is_inline_assembler(const Word& w) const {
  if (options_.inline_assembler.empty()) return false;
  std::string want =
      strip_underscores(options_.inline_assembler.data(), options_.inline_assembler.size());
  if (want.empty()) return false;
  return strip_underscores(text_.data() + w.start, w.end - w.start) == want;
}

// Bookkeeping of the candidates for a plain-text token outside initialisers.
void Scanner::note_other(const Token& t, bool identifier) {
  const char* d = text_.data();
  const Word w{t.start, t.end};
  const bool single = t.end - t.start == 1;

  if (identifier && w.is(d, "operator")) function_.has_operator = true;

  // Function: the identifier before the statement's first "(", and what follows its ")".
  switch (fn_state_) {
    case FN_NAMING:
      if (identifier) {
        if (is_modifier(w)) break;
        // A "~" directly before the name belongs to it: in "A::~A(" the tilde's position plus 1 is
        // the start of the second A, so the name becomes "~A". With a blank between them the tilde
        // is left out.
        function_.name_start = fn_tilde_ != npos && fn_tilde_ + 1 == t.start ? fn_tilde_ : t.start;
        function_.name_end = t.end;
        fn_last_is_name_ = true;
        fn_tilde_ = npos;
      } else if (single && t.ch == '(') {
        if (fn_last_is_name_) {
          fn_state_ = FN_PARAMS;
          // read_token has already counted this "(", so the depth outside it is one less. In
          // "f(int (*g)(int))" the outer depth is 0; the inner closings leave 1 and only the last
          // one returns to 0, which ends the parameters.
          fn_open_depth_ = paren_depth_ - 1;
        } else {
          // A "(" without a name before it, as in "(*f)(int)", rules out a function until the
          // candidates are reset.
          fn_state_ = FN_DEAD;
        }
      } else {
        fn_tilde_ = single && t.ch == '~' ? t.start : npos;
        fn_last_is_name_ = false;
      }
      break;
    case FN_PARAMS:
      if (single && t.ch == ')' && paren_depth_ == fn_open_depth_) {
        fn_state_ = FN_TAIL;
        function_.present = true;
        function_.tail_ok = true;
        function_.header_start = statement_start_;
        function_.header_end = t.end;
      }
      break;
    case FN_TAIL: {
      // Words, "~" and "::" may follow the parameters, a single ":" may not. For "A() const" the
      // header therefore ends behind const; for "A() : x(1)" it stays at the ")" and tail_ok turns
      // false.
      bool fits = identifier || (single && t.ch == '~') || (t.ch == ':' && !single);
      if (!fits)
        function_.tail_ok = false;
      else if (!fn_tail_frozen_ && function_.tail_ok)
        function_.header_end = t.end;
      break;
    }
    case FN_DEAD:
      break;
  }

  // Class: the name after the keyword.
  if (class_naming_) {
    const bool java = options_.java_mode;
    if (single && t.ch == '(' && paren_depth_ - 1 == class_paren_base_) class_.paren_seen = true;
    if (paren_depth_ != class_paren_base_) return;
    if (identifier && class_angle_ == 0) {
      if (java && (w.is(d, "extends") || w.is(d, "implements"))) {
        class_naming_ = false;
      } else if (!w.is(d, "final")) {
        // Each further word replaces the one before, so in "class _export Foo : public Bar" the
        // name is Foo: the ":" ends the naming before the base classes come. Words between angle
        // brackets or in deeper parentheses do not count.
        class_.name_start = t.start;
        class_.name_end = t.end;
      }
    } else if (single && t.ch == '<') {
      ++class_angle_;
    } else if (single && t.ch == '>') {
      if (class_angle_ > 0) --class_angle_;
    } else if (single && t.ch == ':') {
      class_naming_ = false;
    }
  }
}

// Takes the symbol together with the word operator, so that its characters do not act as tokens of
// their own: the "=" of "operator=" must not announce an initialiser, and the "()" of
// "operator()(int)" must not pass for the parameter list. The NUL padding ends the loops that look
// ahead.
void Scanner::read_operator_symbol() {
  while (is_blank(cur())) advance();
  char c = cur();
  if (c == '(') {
    std::uint32_t p = pos_ + 1;
    while (is_blank(text_[p])) ++p;
    if (text_[p] == ')') advance_to(p + 1);
    return;
  }
  if (c == '[') {
    std::uint32_t p = pos_ + 1;
    while (is_blank(text_[p])) ++p;
    if (text_[p] == ']') advance_to(p + 1);
    return;
  }
  if (is_identifier_char(c)) {
    // new, delete, a conversion's type; new[] and delete[].
    while (is_identifier_char(cur())) advance();
    std::uint32_t p = pos_;
    while (is_blank(text_[p])) ++p;
    if (text_[p] == '[') {
      std::uint32_t q = p + 1;
      while (is_blank(text_[q])) ++q;
      if (text_[q] == ']') advance_to(q + 1);
    }
    return;
  }
  static const char kOperatorChars[] = "+-*/%^&|~!=<>,";
  // The NUL has to be tested first, because strchr would find it as the terminator of the list.
  while (cur() && std::strchr(kOperatorChars, cur())) {
    // "/*" and "//" start comments, not operators.
    if (cur() == '/' && (peek(1) == '*' || peek(1) == '/')) break;
    advance();
  }
}

void Scanner::read_inline_assembler(Token& t) {
  // Statement text: with "{" everything up to the next "}" (";" there starts an
  // assembler comment to the line end); otherwise the rest of the line.
  std::uint32_t p = pos_;
  while (p < length_ && is_space(text_[p])) ++p;
  // Only looked at here: the position stays behind the assembler word, so the next token is the
  // marker itself.
  if (text_[p] == '/' && text_[p + 1] == '*' &&
      match_marker_comment(text_.data(), length_, p, options_.words).found) {
    report(423, line_of(p), 0, true);
    return;
  }
  if (text_[p] == '{') {
    advance_to(p + 1);
    while (pos_ < length_ && cur() != '}') {
      // A "}" inside such an assembler comment does not end the block.
      if (cur() == ';') {
        skip_line_comment();
        continue;
      }
      advance();
    }
    if (pos_ < length_) advance();
  } else {
    skip_line_comment();
  }
  t.end = pos_;
}

void Scanner::classify_word(Token& t) {
  const char* d = text_.data();
  const Word w{t.start, t.end};
  t.kind = TOKEN_OTHER;
  // Inside an initialiser every word is plain text, keywords included, and the candidates are not
  // told of it.
  if (init_depth_ > 0) return;

  if (is_inline_assembler(w)) {
    read_inline_assembler(t);
    return;
  }

  TokenKind kind = TOKEN_OTHER;
  for (const KeywordEntry& k : kKeywords) {
    if (w.is(d, k.word)) {
      kind = k.kind;
      break;
    }
  }
  const bool java = options_.java_mode;
  if (kind == TOKEN_CLASS) {
    const bool is_interface = w.is(d, "interface");
    // These are not class declarations: "f(struct A* p)" stands in parentheses, "enum class Color"
    // follows enum, and "template <class T>" is inside the template's angle brackets.
    if ((is_interface && !java) || paren_depth_ > 0 || enum_flag_ || template_angle_ > 0)
      kind = TOKEN_OTHER;
  } else if (kind == TOKEN_PUBLIC || kind == TOKEN_PRIVATE || kind == TOKEN_PROTECTED) {
    // Base-class lists ("class A : public B") are part of the class header.
    if (java || class_.present) kind = TOKEN_OTHER;
  }
  // Built-in keywords come first; a user keyword can only match a word that is still plain here,
  // which includes those just turned back into text.
  if (kind == TOKEN_OTHER && options_.user_keywords) {
    switch (options_.user_keywords->match(d + t.start, t.end - t.start)) {
      case UserKeywords::KEYWORD: kind = TOKEN_USER_KEYWORD; break;
      case UserKeywords::KEYWORD_WITH_ARGUMENTS: kind = TOKEN_USER_KEYWORD_ARGS; break;
      default: break;
    }
  }

  // Asked before the kind is set, because a switch kept as text is consumed whole, with its
  // parentheses and braces left out of the depth counts.
  if (kind == TOKEN_SWITCH && java && read_text_switch(t)) return;

  switch (kind) {
    case TOKEN_OTHER:
      if (w.is(d, "operator")) {
        read_operator_symbol();
        t.end = pos_;
        if (fn_state_ == FN_NAMING) {
          function_.has_operator = true;
          function_.name_start = t.start;
          function_.name_end = t.end;
          fn_last_is_name_ = true;
          fn_tilde_ = npos;
          return;
        }
      } else if (w.is(d, "enum")) {
        // An enum declaration; "enum" in parentheses names a type ("f(enum color c)"),
        // whose function body is no initialiser.
        if (paren_depth_ == paren_base()) enum_flag_ = true;
      } else if (w.is(d, "template")) {
        template_pending_ = true;
      }
      note_other(t, true);
      return;
    case TOKEN_CLASS:
      t.kind = TOKEN_CLASS;
      // Without this an "=" earlier in the statement would turn the class body's "{" into the
      // start of an initialiser.
      assignment_flag_ = false;
      class_ = ClassCandidate();
      class_.present = true;
      class_.keyword_start = t.start;
      class_.keyword_end = t.end;
      // True for "class A", false for "typedef struct A", where another token opened the
      // statement.
      class_.keyword_first = t.start == statement_start_;
      class_naming_ = true;
      class_angle_ = 0;
      class_paren_base_ = paren_depth_;
      return;
    case TOKEN_BREAK:
    case TOKEN_CONTINUE: {
      t.kind = kind;
      std::uint32_t p = t.end;
      while (is_blank(d[p])) ++p;
      t.bare = d[p] == ';';
      t.java_plain = java && markers_seen_;
      if (kind == TOKEN_CONTINUE && !t.java_plain) paren_depth_ = paren_base();
      return;
    }
    case TOKEN_IF:
    case TOKEN_WHILE:
    case TOKEN_FOR:
    case TOKEN_SWITCH:
    case TOKEN_DO:
    case TOKEN_CASE:
    case TOKEN_USER_KEYWORD_ARGS:
      // These words begin a statement, so a "(" left open before them is forgotten. The base, not
      // zero, is restored, because the statement may stand in a body inside a call that is still
      // open.
      paren_depth_ = paren_base();
      t.kind = kind;
      return;
    default:
      t.kind = kind;
      return;
  }
}

// --- Tokens ---------------------------------------------------------------------------------

Token Scanner::scan_token() {
  Token t = read_token();
  if (t.kind == TOKEN_END || t.kind >= TOKEN_MARKER_HEADER) {
    // An end or a marker counts like a finished statement, so a Java switch after it is not judged
    // by the character that stood before the marker.
    last_token_char_ = ';';
  } else if (t.end > t.start) {
    last_token_char_ = text_[t.end - 1];
  }
  last_token_return_ = t.kind == TOKEN_RETURN;
  return t;
}

// A Java switch that is kept as text: read whole, with the scanner's own readers so that
// lines, comment spans and messages are counted as elsewhere.
bool Scanner::read_text_switch(Token& t) {
  const bool in_expression = last_token_return_ || java_expression_char(last_token_char_);
  const std::size_t end =
      java_text_switch_end(text_.data(), t.start, length_, in_expression, options_.words);
  if (end == 0) return false;
  // Setting the position directly is right here: the word has just been read, so the position is
  // already there and line_ fits it.
  pos_ = t.end;
  while (pos_ < end) {
    const char c = cur();
    if (c == '/' && peek(1) == '*') {
      skip_block_comment();  // no marker: the switch would be a construct
    } else if (c == '/' && peek(1) == '/') {
      skip_line_comment();
    } else if (c == '"' || c == '\'') {
      skip_literal();
    } else {
      advance();
    }
  }
  t.kind = TOKEN_OTHER;
  t.end = pos_;
  t.text_switch = true;
  return true;
}

Token Scanner::read_token() {
  // Candidates are cleared at the start of the next read and not when a statement ends. After a
  // "{" or ";" the caller can therefore still ask what the header before it was, but only until it
  // fetches another token.
  if (reset_pending_) reset_candidates();
  Token t;
  t.gap_start = pos_;

  for (;;) {
    if (pos_ >= length_) {
      t.kind = TOKEN_END;
      t.start = t.end = length_;
      t.line = line_;
      reset_pending_ = true;
      return t;
    }
    char c = cur();
    if (is_space(c)) {
      advance();
      continue;
    }
    if (c == '/' && peek(1) == '*') {
      MarkerMatch m = match_marker_comment(text_.data(), length_, pos_, options_.words);
      // A raw end marker met outside a raw block is skipped as an ordinary comment.
      if (m.found && m.letter != MARKER_RAW_END) {
        read_marker(m, t);
        // A new statement begins at a marker: an unfinished "=" or "enum" before it
        // must not turn the next block into an initialiser.
        assignment_flag_ = enum_flag_ = assignment_last_ = assignment_cast_ = false;
        reset_pending_ = true;
        return t;
      }
      skip_block_comment();
      t.comment_before = true;
      note_tail_comment();
      continue;
    }
    if (c == '/' && peek(1) == '/') {
      skip_line_comment();
      t.comment_before = true;
      note_tail_comment();
      continue;
    }
    // A "#" counts as a directive only with nothing but blanks before it on its line; elsewhere it
    // becomes a plain token.
    if (c == '#' && first_nonblank_on_line(pos_)) {
      skip_preprocessor_line();
      t.preprocessor_before = true;
      note_tail_break();
      continue;
    }
    break;
  }

  t.start = pos_;
  t.line = line_;
  const char c = cur();
  t.ch = c;
  if (!statement_has_token_) {
    statement_start_ = pos_;
    statement_has_token_ = true;
  }
  t.kind = TOKEN_OTHER;
  // The flag holds for a single token, so it is copied and cleared before this one is read. "="
  // sets it, and so does the ")" that closes a cast directly behind "=".
  const bool after_assignment = assignment_last_;
  assignment_last_ = false;

  if (is_identifier_char(c)) {
    // A "'" between the digits of a number is a digit separator (1'000'000).
    const bool number = is_digit(c);
    while (is_identifier_char(cur()) || (number && cur() == '\'' && is_identifier_char(peek(1))))
      advance();
    t.end = pos_;
    classify_word(t);
    if (t.kind != TOKEN_OTHER && t.kind != TOKEN_CLASS) {
      reset_pending_ = true;
      // A keyword begins a new statement, so a statement left without its ";" after an
      // "=" does not make the keyword's block an initialiser; only a Java switch
      // expression right after the "=" (or after a cast there) is one.
      if (!(after_assignment && t.kind == TOKEN_SWITCH && options_.java_mode))
        assignment_flag_ = enum_flag_ = false;
      assignment_cast_ = false;
    }
    return t;
  }

  const bool in_init = init_depth_ > 0;
  switch (c) {
    case '{':
      advance();
      // Braces of an initialiser only count depth. In "int a[2][2] = {{1,2},{3,4}};" the first "{"
      // sets 1, the inner pairs go to 2 and back, and the last "}" reaches 0, all as plain text;
      // brace_level_ does not move.
      if (in_init) {
        ++init_depth_;
      } else if (assignment_flag_ || enum_flag_) {
        init_depth_ = 1;
      } else {
        t.kind = TOKEN_OPEN_BRACE;
        assignment_flag_ = enum_flag_ = false;
        ++brace_level_;
        // The parser still sees the call open with this "{" (its braces are text).
        if (paren_depth_ > paren_base() && call_bodies_.size() < kMaxCallBodies)
          call_bodies_.push_back({brace_level_, paren_depth_});
      }
      break;
    case '}':
      advance();
      if (in_init) {
        if (--init_depth_ == 0) assignment_flag_ = enum_flag_ = false;
      } else {
        t.kind = TOKEN_CLOSE_BRACE;
        if (!call_bodies_.empty() && call_bodies_.back().level == brace_level_) {
          paren_depth_ = call_bodies_.back().depth;
          call_bodies_.pop_back();
        }
        if (brace_level_ > 0) --brace_level_;
      }
      break;
    case ';':
      advance();
      // Inside an initialiser a ";" is text and ends nothing, as in the body of a lambda assigned
      // to a variable.
      if (!in_init) {
        t.kind = TOKEN_SEMICOLON;
        assignment_flag_ = enum_flag_ = false;
      }
      break;
    case '(':
      advance();
      ++paren_depth_;
      // Follows a Java cast: in "x = (T) switch" the "(" directly after "=" sets the cast flag,
      // the ")" back at depth 0 renews assignment_last_, and the switch still counts as standing
      // right behind the "=".
      if (after_assignment && paren_depth_ == 1) assignment_cast_ = true;
      if (!in_init) enum_flag_ = false;
      break;
    case ')':
      advance();
      // The depth stays at 0 after error 416, so one surplus ")" does not upset the count for what
      // follows.
      if (paren_depth_ == 0)
        report(416, t.line, 0, true);
      else
        --paren_depth_;
      if (assignment_cast_ && paren_depth_ == 0) {
        assignment_cast_ = false;
        assignment_last_ = true;
      }
      break;
    case '"':
    case '\'':
      skip_literal();
      break;
    case ':':
      advance();
      // "::" becomes one token of two characters; note_other tells it from a single ":" by that
      // length.
      if (cur() == ':') advance();
      break;
    case '=': {
      const char before = t.start > 0 ? text_[t.start - 1] : '\0';
      advance();
      if (cur() == '=') {
        advance();
      } else if (!in_init && paren_depth_ == 0 && template_angle_ == 0 &&
                 !std::strchr("!<>=", before ? before : ' ')) {
        assignment_flag_ = true;
        assignment_last_ = true;
      }
      break;
    }
    case '<':
      advance();
      if (!in_init) {
        if (template_pending_) {
          template_angle_ = 1;
          template_pending_ = false;
        } else if (template_angle_ > 0) {
          ++template_angle_;
        }
      }
      break;
    case '>':
      advance();
      // ">" also occurs as an operator, so the count goes down only while a template list is open;
      // ">>" comes as two tokens and closes two levels.
      if (!in_init && template_angle_ > 0) --template_angle_;
      break;
    default:
      advance();
      break;
  }
  t.end = pos_;
  if (c != '<') template_pending_ = false;

  if (t.kind != TOKEN_OTHER) {
    reset_pending_ = true;
  } else if (!in_init) {
    note_other(t, false);
  }
  return t;
}

// --- Texts -------------------------------------------------------------------------------------

std::string Scanner::construct_text(std::uint32_t start, std::uint32_t end,
                                    bool preprocessor_rules, bool directive_lines) const {
  if (end > length_) end = length_;
  while (start < end && is_space(text_[start])) ++start;
  while (end > start && is_space(text_[end - 1])) --end;
  if (start >= end) return std::string();

  struct Line {
    std::uint32_t begin, end;  // without CR LF
    std::uint32_t indent;      // leading blanks (the first line: its original column)
    bool blank;
    bool preprocessor;
    bool in_literal;  // continues a literal: kept exactly as it stands
  };
  std::vector<Line> lines;
  std::vector<std::uint8_t> literal;
  scan_literals(text_.data() + start, end - start, options_.java_mode, &literal);
  bool continued = false;  // the previous line was a preprocessor line ending in "\"
  for (std::uint32_t p = start; p <= end;) {
    std::uint32_t e = p;
    while (e < end && text_[e] != '\n') ++e;
    std::uint32_t content_end = e;
    if (content_end > p && text_[content_end - 1] == '\r') --content_end;
    Line l{p, content_end, 0, true, false,
           p < end && (literal[p - start] & LITERAL_LINE_START) != 0};
    std::uint32_t q = p;
    while (q < content_end && text_[q] == ' ') ++q;
    // The trimmed first line has lost its blanks, so its column in the source is used. If it stood
    // at column 4 and the next line has 8 blanks, 4 are common and the second line keeps 4.
    l.indent = lines.empty() ? column_of(start) : q - p;
    l.blank = q == content_end;
    l.preprocessor = continued || (q < content_end && text_[q] == '#');
    // A backslash at the line end carries the directive to the next line. With directive_lines, an
    // open block comment, literal or text block at the line end does so too, but a line comment
    // does not.
    if (l.preprocessor)
      continued = (content_end > p && text_[content_end - 1] == '\\') ||
                  (directive_lines && content_end < end &&
                   (literal[content_end - start] & (LITERAL_COMMENT | LITERAL_BYTE | LITERAL_TEXT_BLOCK)) &&
                   !(literal[content_end - start] & LITERAL_LINE_COMMENT));
    else
      continued = false;
    lines.push_back(l);
    p = e + 1;
  }

  std::uint32_t common = npos;
  std::uint32_t common_pp = npos;
  for (const Line& l : lines) {
    if (l.blank || l.in_literal) continue;
    // Directives are measured apart, so a "#" at column 0 does not stop the code around it from
    // being shifted left. Their indentation is used only when no other line gives one.
    if (preprocessor_rules && l.preprocessor)
      common_pp = std::min(common_pp, l.indent);
    else
      common = std::min(common, l.indent);
  }
  if (common == npos) common = common_pp == npos ? 0 : common_pp;

  std::string out;
  out.reserve(end - start + 2 * lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    std::uint32_t from = l.begin;
    if (i > 0) {
      std::uint32_t drop = 0;
      // A line with fewer blanks than the common indentation, such as a directive or an empty
      // line, loses only those it has.
      while (!l.in_literal && drop < common && from < l.end && text_[from] == ' ') {
        ++from;
        ++drop;
      }
      out += "\r\n";
    }
    out.append(text_.data() + from, l.end - from);
  }
  return out;
}

std::string Scanner::marker_text(const Token& token) const {
  if (token.text_end <= token.text_start) return std::string();
  // The preprocessor rules apply to raw texts alone; in titles a "#" line is measured like any
  // other.
  return construct_text(token.text_start, token.text_end, token.kind == TOKEN_MARKER_RAW);
}

std::uint32_t Scanner::end_of_line_comments(std::uint32_t pos) const {
  std::uint32_t result = pos;
  std::uint32_t p = pos;
  for (;;) {
    while (p < length_ && is_blank(text_[p])) ++p;
    if (p + 1 >= length_ || text_[p] != '/') return result;
    if (text_[p + 1] == '/') {
      while (p < length_ && text_[p] != '\r' && text_[p] != '\n') ++p;
      return p;
    }
    if (text_[p + 1] != '*' || match_marker_comment(text_.data(), length_, p, options_.words).found)
      return result;
    std::uint32_t e = find("*/", p + 2);
    if (e == npos) return result;
    p = result = e + 2;
  }
}

// --- Name finders -----------------------------------------------------------------------------

namespace {

enum class Wanted { function_name, class_name, class_keyword };

std::size_t find_name(const char* header_text, std::size_t* offset, Wanted wanted) {
  if (offset) *offset = 0;
  if (!header_text) return 0;
  ScannerOptions options = scanner_options_from_settings();
  options.report_errors = false;
  options.no_header_values = true;
  options.new_segment_ids = true;
  Scanner s(options);
  if (!s.set_text(header_text, std::strlen(header_text))) return 0;
  // Stops at the "{" without reading on, so the candidates of the header are still there. A ";"
  // does not stop the loop, and the read after it clears them: "int f();" therefore gives 0, "int
  // f()" gives the name.
  for (;;) {
    Token t = s.scan_token();
    if (t.kind == TOKEN_END || t.kind == TOKEN_OPEN_BRACE) break;
  }
  // A text with any scanner error gives no name, as its candidates may rest on a misread part.
  if (s.error_count() > 0) return 0;
  std::uint32_t begin = 0, end = 0;
  switch (wanted) {
    case Wanted::function_name:
      if (!s.function_candidate().present) return 0;
      begin = s.function_candidate().name_start;
      end = s.function_candidate().name_end;
      break;
    case Wanted::class_name:
      if (!s.class_candidate().present) return 0;
      begin = s.class_candidate().name_start;
      end = s.class_candidate().name_end;
      break;
    case Wanted::class_keyword:
      if (!s.class_candidate().present) return 0;
      begin = s.class_candidate().keyword_start;
      end = s.class_candidate().keyword_end;
      break;
  }
  // Covers a candidate without a name, such as a class whose "{" follows the keyword at once. The
  // offset then keeps the 0 set at the start, so callers have to test the length and not the
  // offset.
  if (end <= begin) return 0;
  if (offset) *offset = begin;
  return end - begin;
}

}  // namespace

std::size_t find_function_name(const char* header_text, std::size_t* offset) {
  return find_name(header_text, offset, Wanted::function_name);
}

std::size_t find_class_name(const char* header_text, std::size_t* offset) {
  return find_name(header_text, offset, Wanted::class_name);
}

std::size_t find_class_keyword(const char* header_text, std::size_t* offset) {
  return find_name(header_text, offset, Wanted::class_keyword);
}

}  // namespace zent
