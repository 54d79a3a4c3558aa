// Source scanner: turns the text of a C, C++ or Java file into the tokens the statement parser reads.
//
// The scanner holds the whole source in memory (read through its TextStream with tab
// expansion and CR LF line ends, so it sees no tabs and every line ends in CR LF) and
// hands out one token at a time: a keyword, a brace, a semicolon, a marker comment, the
// end of the text, or "other" for everything that is plain statement text. Blanks,
// comments and preprocessor lines between tokens are skipped; they stay in the text, and
// the parser keeps them by cutting its statement texts out of the buffer by position
// (`construct_text`). Every position is an offset into that one buffer, so nothing the
// parser still needs is ever overwritten, and the original column of any character is
// known (`column_of`).
//
// A Scanner is an object: several can run at once (the name finders below scan a copy of
// a header text while a parse is under way). Errors and warnings go to the parse's
// ErrorFile when one is given, and are counted by the scanner either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/source/source_markers.h"

namespace zent {

class ErrorFile;
struct SourceHeaderValues;
struct TextStream;

enum TokenKind : std::uint16_t {
  TOKEN_END,          // byte 0, 0x1A or the end of the text
  // Plain statement text: one identifier, number, literal, "::", "==" or other character;
  // also a whole inline-assembler part, and every token inside initialiser braces (after
  // "=" or "enum"), keywords and ";" included, so that an initialiser stays in its statement;
  // and in Java mode a whole switch that is kept as text (see Token::complete).
  TOKEN_OTHER,
  TOKEN_OPEN_BRACE,   // "{" that is not part of an initialiser
  TOKEN_CLOSE_BRACE,  // "}" that closes no initialiser brace
  TOKEN_SEMICOLON,
  TOKEN_IF,
  TOKEN_ELSE,
  TOKEN_WHILE,
  TOKEN_FOR,
  TOKEN_DO,
  TOKEN_SWITCH,
  TOKEN_CASE,
  TOKEN_DEFAULT,
  TOKEN_BREAK,
  TOKEN_CONTINUE,
  TOKEN_RETURN,
  TOKEN_CLASS,        // "class", "struct", "union" (and "interface" in Java mode)
  TOKEN_PUBLIC,
  TOKEN_PRIVATE,
  TOKEN_PROTECTED,
  TOKEN_USER_KEYWORD,
  TOKEN_USER_KEYWORD_ARGS,  // a user keyword that takes an argument list
  // Marker comments, by letter.
  TOKEN_MARKER_HEADER,           // V: read by the scanner (header values)
  TOKEN_MARKER_OPTIONS,          // O: read by the scanner (options block)
  TOKEN_MARKER_SEGMENT_START,    // (: `has_id`, `id`, title in the text range
  TOKEN_MARKER_SEGMENT_END,      // )
  TOKEN_MARKER_RAW,              // <: the verbatim text in the text range (error 401 without end)
  TOKEN_MARKER_SEPARATOR,        // -
  TOKEN_MARKER_BLOCK_TITLE,      // :: title in the text range; `line` is the block's line
  TOKEN_MARKER_EMPTY_STATEMENT,  // =
  TOKEN_MARKER_FUNCTION,         // F
  TOKEN_MARKER_CLASS_START,      // C
  TOKEN_MARKER_CLASS_END,        // E
};

bool is_marker_token(TokenKind kind);

struct Token {
  TokenKind kind = TOKEN_END;
  std::uint32_t start = 0;  // offset of its first character (of "/*" for a marker)
  std::uint32_t end = 0;    // offset behind it (behind the marker's "*/", behind a raw block's end marker)
  std::uint32_t line = 0;   // line of its first character, from 1
  char ch = 0;              // TOKEN_OTHER: its first character ('"' for a string, '(' ...)

  // What was skipped between the previous token and this one.
  std::uint32_t gap_start = 0;       // offset behind the previous token
  bool comment_before = false;       // a comment
  bool preprocessor_before = false;  // a preprocessor line

  // Markers with arguments: segment title, block title, raw text (between the raw
  // markers), as offsets; empty when there is none.
  std::uint32_t text_start = 0;
  std::uint32_t text_end = 0;
  bool has_id = false;  // segment start: an id was given (and fits 32 bits)
  std::uint32_t id = 0;

  // TOKEN_BREAK and TOKEN_CONTINUE: "bare" when ";" follows directly (only blanks
  // between); "java_plain" in Java mode once the file has shown a marker comment: the
  // keyword is then statement text unless it stands alone as a bare statement.
  bool bare = false;
  bool java_plain = false;

  // TOKEN_OTHER in Java mode: a whole switch kept as text (java_text_switch_end). Like a
  // Java enum's "}", it needs no ";" after it; where it begins a statement, its "}" ends
  // that statement as a ";" would.
  bool text_switch = false;
};

// A block comment that spans lines (the parser closes and reopens it when it splits a text).
struct CommentSpan {
  std::uint32_t first_line = 0;
  std::uint32_t last_line = 0;
  std::uint32_t start = 0;  // offset of "/*"
  std::uint32_t end = 0;    // offset behind "*/"
};
// The table of multi-line comments grows with the file; the bound only stops a file made
// of little else than comments from taking unbounded memory (error 414). Real sources with
// hundreds of documentation comments open normally.
constexpr std::size_t kMaxCommentSpans = std::size_t{1} << 20;

// The possible function header of the statement being scanned: the identifier before the
// statement's first "(" and the text up to the ")" that closes it. `present` once that
// ")" was met; `tail_ok` while what followed it holds only identifiers, blanks, "::", "~"
// and comments (a comment there ends the header: `header_end` stays before it).
struct FunctionCandidate {
  bool present = false;
  std::uint32_t name_start = 0, name_end = 0;      // the name ("~Name", "operator==" included)
  std::uint32_t header_start = 0, header_end = 0;  // first token of the statement to ")" and tail
  bool tail_ok = false;
  bool has_operator = false;  // "operator" in the header: always acceptable
  bool acceptable() const { return present && (tail_ok || has_operator); }
};

// The possible class header: the class keyword and the name after it (up to ":", "{", or
// in Java "extends" and "implements"; the last identifier outside "<" ">" and parentheses).
struct ClassCandidate {
  bool present = false;
  std::uint32_t keyword_start = 0, keyword_end = 0;
  std::uint32_t name_start = 0, name_end = 0;  // empty when no name was seen
  bool keyword_first = false;  // the keyword was the statement's first token
  bool paren_seen = false;     // a "(" followed the keyword at its level
};

struct ScannerOptions {
  MarkerWords words;
  bool java_mode = false;                 // `JavaMode`
  std::int16_t preprocessor_column = -1;  // `PreprocessorColumn`
  std::string inline_assembler = "asm";   // `InlineAssembler`; empty: off
  const UserKeywords* user_keywords = nullptr;
  bool no_header_values = false;  // header and options are checked but not taken
  bool new_segment_ids = false;   // the options' segment-id counter is not taken
  bool report_errors = true;      // off: errors are only counted
  std::size_t max_comment_spans = kMaxCommentSpans;  // error 414 beyond this many
};

// Options from the program's settings (marker words checked); no user keywords.
ScannerOptions scanner_options_from_settings();

// Stream flags with which a source is read: CR LF line ends, and OEM conversion when
// `SourceFileFormat` says OEM. Tabs are expanded by Scanner::load, outside literals only.
std::uint16_t source_stream_flags();

class Scanner {
 public:
  explicit Scanner(ScannerOptions options, ErrorFile* errors = nullptr,
                   SourceHeaderValues* header = nullptr);

  // Reads the rest of the stream into memory (its flags as the caller set them, but for
  // tab expansion: tabs are expanded here, outside string and character literals and Java
  // text blocks only). False when reading fails or memory runs out (then the out-of-memory
  // flag is set).
  bool load(TextStream* stream);
  // Takes a copy of the text. False when memory runs out.
  bool set_text(const char* text, std::size_t length);

  // The next token; skips blanks, comments and preprocessor lines. At the end of the text
  // TOKEN_END comes again and again.
  Token scan_token();

  // --- Positions ---------------------------------------------------------------------------
  const char* data() const { return text_.data(); }
  std::uint32_t length() const { return length_; }
  std::uint32_t pos() const { return pos_; }
  std::uint32_t line() const { return line_; }           // current line, from 1
  std::uint32_t line_of(std::uint32_t pos) const;        // line of any offset, from 1
  std::uint32_t line_start(std::uint32_t pos) const;     // offset of that line's first character
  std::uint32_t column_of(std::uint32_t pos) const { return pos - line_start(pos); }  // from 0

  // Reading primitives (used by the header reader; the parser normally needs only tokens).
  char cur() const { return text_[pos_]; }
  char peek(std::uint32_t n) const { return pos_ + n < length_ ? text_[pos_ + n] : '\0'; }
  void advance();                       // one character; counts lines
  void advance_to(std::uint32_t pos);   // forward or back; the line follows
  // Offset of `s` at or after `from`; npos (0xFFFFFFFF) when absent.
  std::uint32_t find(const char* s, std::uint32_t from) const;
  static constexpr std::uint32_t npos = 0xFFFFFFFFu;

  // --- Texts ---------------------------------------------------------------------------
  // The text of [start, end) as a construct keeps it: leading and trailing blanks, CR and
  // LF cut; every line but the first loses the common indentation of the text, measured
  // with the first character's original column. With `preprocessor_rules` the lines that
  // start with "#" and their backslash continuations do not count for the common
  // indentation (unless the text has no others) but lose it as well, as far as they are
  // indented.
  // With `directive_lines` (the directive lines that a save wrote before the "{" of a
  // body) the lines that a block comment, a literal or a Java text block begun in a
  // directive goes on over are taken as lines of the directive too: written with the directive's
  // indentation before them, they lose that and keep their own.
  std::string construct_text(std::uint32_t start, std::uint32_t end,
                             bool preprocessor_rules = true, bool directive_lines = false) const;
  // The title or raw text of a marker token, cut as above.
  std::string marker_text(const Token& token) const;

  // Offset behind the comments that start on the same line at or after `pos` (blanks
  // between them); `pos` when there are none. Marker comments do not count.
  std::uint32_t end_of_line_comments(std::uint32_t pos) const;

  // --- State the parser reads ------------------------------------------------------------
  int paren_depth() const { return paren_depth_; }
  bool markers_seen() const { return markers_seen_; }
  bool old_file() const { return old_file_; }
  void set_old_file(bool old) { old_file_ = old; }
  const FunctionCandidate& function_candidate() const { return function_; }
  const ClassCandidate& class_candidate() const { return class_; }
  // Forgets both candidates; the next token starts a new statement. The scanner does this
  // by itself after every token that ends or begins a statement (all but TOKEN_OTHER and
  // TOKEN_CLASS).
  void reset_candidates();

  // Where the preprocessor line whose "#" stands at `start` ends (its continuations and a
  // block comment begun in it included), as the scanner read it; npos when it read none
  // there.
  std::uint32_t directive_end(std::uint32_t start) const;

  // Block comments that span lines, at most kMaxCommentSpans (the table starts again
  // after error 414); the one holding `pos`, or null.
  const std::vector<CommentSpan>& comment_spans() const { return spans_; }
  const CommentSpan* comment_span_at(std::uint32_t pos) const;

  // --- Messages -----------------------------------------------------------------------------
  // Reports message `n` (as ErrorFile::report_parse_error) unless reporting is off; counts it.
  void report(unsigned n, std::uint32_t line, std::uint32_t value, bool is_error);
  unsigned error_count() const { return errors_; }
  unsigned warning_count() const { return warnings_; }
  ErrorFile* error_file() const { return error_file_; }

  const ScannerOptions& options() const { return options_; }
  SourceHeaderValues* header_values() const { return header_; }

 private:
  struct Word {
    std::uint32_t start, end;
    bool is(const char* data, const char* w) const;
  };

  void skip_line_end();
  bool first_nonblank_on_line(std::uint32_t pos) const;
  bool skip_block_comment();
  void skip_line_comment();
  void skip_preprocessor_line();
  void read_preprocessor_line();
  void skip_literal();
  // Offset behind the literal whose quote is at `pos` in a directive; npos when it
  // does not close.
  std::uint32_t directive_literal_end(std::uint32_t pos) const;
  bool finish_comment(std::uint32_t start_line);
  void add_comment_span(const CommentSpan& span);
  void read_marker(const MarkerMatch& match, Token& token);
  Token read_token();
  void classify_word(Token& token);
  bool read_text_switch(Token& token);
  void read_inline_assembler(Token& token);
  void read_operator_symbol();
  void note_other(const Token& token, bool identifier);
  void note_tail_comment();
  void note_tail_break();
  bool is_modifier(const Word& w) const;
  bool is_inline_assembler(const Word& w) const;
  std::uint32_t find_raw_end_here(const std::string& end_marker);

  ScannerOptions options_;
  ErrorFile* error_file_;
  SourceHeaderValues* header_;

  std::vector<char> text_;                 // the text and NUL padding
  std::vector<std::pair<std::uint32_t, std::uint32_t>> directives_;  // preprocessor lines read
  std::uint32_t length_ = 0;               // up to the first 0 or 0x1A
  std::vector<std::uint32_t> line_starts_;
  std::uint32_t pos_ = 0;
  std::uint32_t line_ = 1;

  unsigned errors_ = 0;
  unsigned warnings_ = 0;
  bool markers_seen_ = false;
  bool old_file_ = false;

  int paren_depth_ = 0;
  int init_depth_ = 0;           // initialiser braces open
  bool assignment_flag_ = false;
  bool assignment_last_ = false;  // the last token was the "=" that set the flag (or a cast after it)
  bool assignment_cast_ = false;  // a "(" right after that "=" is open
  bool enum_flag_ = false;
  bool template_pending_ = false;
  int template_angle_ = 0;       // "<" of a template parameter list open

  // Bodies of lambdas and anonymous classes opened inside a call: their brace level and
  // the call's parenthesis count, to which the body's keywords go back and which its
  // "}" restores (the call goes on after the body).
  struct CallBody {
    std::uint32_t level;
    int depth;
  };
  std::vector<CallBody> call_bodies_;
  std::uint32_t brace_level_ = 0;  // block braces open
  int paren_base() const { return call_bodies_.empty() ? 0 : call_bodies_.back().depth; }

  // The token before: the last character of its text, and whether it was "return" (a
  // Java switch after either may stand in an expression).
  char last_token_char_ = ';';
  bool last_token_return_ = false;

  bool reset_pending_ = true;    // the next token starts a statement
  bool statement_has_token_ = false;
  std::uint32_t statement_start_ = 0;

  enum FunctionState { FN_NAMING, FN_PARAMS, FN_TAIL, FN_DEAD };
  FunctionState fn_state_ = FN_NAMING;
  int fn_open_depth_ = 0;
  bool fn_last_is_name_ = false;
  bool fn_tail_frozen_ = false;
  std::uint32_t fn_tilde_ = npos;  // offset of a "~" right before the next identifier
  FunctionCandidate function_;

  int class_angle_ = 0;
  int class_paren_base_ = 0;
  bool class_naming_ = false;
  ClassCandidate class_;

  std::vector<CommentSpan> spans_;
  std::size_t span_next_ = 0;

  // Where a raw end marker stands at a line start, for the marker text last asked for.
  std::string raw_marker_;
  std::vector<std::uint32_t> raw_marker_lines_;
};

// Name finders over a header text, scanned with the settings' options and reporting off:
// the length of the function name, class name or class keyword ("class", "struct",
// "union", "interface") and its offset in `*offset`; 0 when none is found or the scan
// found an error.
std::size_t find_function_name(const char* header_text, std::size_t* offset);
std::size_t find_class_name(const char* header_text, std::size_t* offset);
std::size_t find_class_keyword(const char* header_text, std::size_t* offset);

}  // namespace zent
