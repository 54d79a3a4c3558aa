// The diagram-comment format of source files: marker words, marker comments, escaping, raw blocks and layout rules.
//
// A diagram lives inside a C, C++ or Java source file. Everything the source text alone
// cannot carry (segments, block titles, function and class bounds, statement separation,
// verbatim texts, the header and the display options) is written as marker comments:
//
//     "/* " word " " letter arguments " */"
//
// The writer writes the configured word; the reader also accepts the alternative word
// and the built-in word "Zentavir", the latter also as "Zentavir(" edition ")". The
// definitions here are shared by the writer and the readers so that both sides agree on
// every byte: which comments are markers, how a user's marker-like comment is made
// harmless, where a raw text ends, how deep each construct's text stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zent {

// --- Marker words -----------------------------------------------------------------------------

// The word the readers always accept, whatever the settings say.
constexpr const char* kBuiltInMarkerWord = "Zentavir";
// Its fixed forms: searched for ("/*" followed by one of the first two is marker-like) and
// the escaped form, of the same length, that replaces either of them.
constexpr const char* kBuiltInBlankForm = " Zentavir ";
constexpr const char* kBuiltInParenForm = " Zentavir(";
constexpr const char* kBuiltInUnderscoreForm = "_Zentavir_";

// Longest marker word accepted from the settings.
constexpr std::size_t kMaxMarkerWordLength = 64;

// Identifier characters of the source languages: letters, digits, "_" and "$".
bool is_identifier_char(char c);

// A marker word from the settings is usable when it is 1 to kMaxMarkerWordLength
// identifier characters: a blank, "*" or "/" in it would make markers that cannot be
// recognised again, or comments that end early.
bool is_valid_marker_word(const char* word);

// The configured and the alternative word with the forms derived from them.
struct MarkerWords {
  std::string word;      // written by the writer and recognised
  std::string alt_word;  // recognised only

  // " " word " " and "_" word "_" (same length): the form searched for and its escape.
  std::string blank_form() const { return " " + word + " "; }
  std::string underscore_form() const { return "_" + word + "_"; }
  std::string alt_blank_form() const { return " " + alt_word + " "; }
  std::string alt_underscore_form() const { return "_" + alt_word + "_"; }
};

// Both words as given; an empty or unusable word is replaced by string 990 (configured)
// or 991 (alternative), and by the built-in word when that text is unusable too.
MarkerWords make_marker_words(const char* word, const char* alt_word);

// The words from the program's settings (`ZVComment`, `AltZVComment`), checked as above.
MarkerWords marker_words_from_settings();

// --- Marker comments -------------------------------------------------------------------------

// The marker letters.
enum MarkerLetter : char {
  MARKER_HEADER = 'V',
  MARKER_OPTIONS = 'O',
  MARKER_SEGMENT_START = '(',
  MARKER_SEGMENT_END = ')',
  MARKER_BLOCK_TITLE = ':',
  MARKER_FUNCTION = 'F',
  MARKER_CLASS_START = 'C',
  MARKER_CLASS_END = 'E',
  MARKER_SEPARATOR = '-',
  MARKER_EMPTY_STATEMENT = '=',
  MARKER_RAW_START = '<',
  MARKER_RAW_END = '>',
};

// Whether `c` is one of the twelve letters above.
bool is_marker_letter(char c);

// Which word a recognised marker uses.
enum MarkerWordKind { MARKER_WORD_CONFIGURED, MARKER_WORD_ALTERNATIVE, MARKER_WORD_BUILT_IN };

struct MarkerMatch {
  bool found = false;
  char letter = 0;
  std::size_t letter_pos = 0;  // offset of the letter in the text
  MarkerWordKind word = MARKER_WORD_CONFIGURED;
};

// Whether the comment that starts with "/*" at `pos` of `text` (`length` characters,
// need not be terminated) is a marker: "/*", one blank, one of the three words in full,
// one blank (the built-in word: or "(" text ")" on the same line and one more character),
// then a marker letter. Anything else is an ordinary comment.
MarkerMatch match_marker_comment(const char* text, std::size_t length, std::size_t pos,
                                 const MarkerWords& words);

// "/* " word " " letter: the opening that the arguments of a letter follow.
std::string marker_opening(const MarkerWords& words, char letter);
// "/* " word " " letter " */": a whole marker without arguments.
std::string marker_comment(const MarkerWords& words, char letter);

// The text that ends a raw block begun by the start marker `start` (which begins with "/*"
// and holds the raw start letter at `letter_offset`): "/*", the start marker's text
// between "/*" and the letter, and the raw end letter. A reader forms it from the marker
// it met, so that a block opened with the alternative or built-in word ends with it too.
std::string raw_end_marker_text(const char* start, std::size_t letter_offset);

// Where the raw block's text that starts at `from` ends: the offset of the end marker
// text. An end marker standing at the start of a line is preferred (the writer puts raw
// markers in column 1), a whole one (the end marker text and " */") before others, so that
// a quoted copy of the end marker inside the text (a line of a string over lines, which no
// escape may change) does not cut it short; without one the first occurrence anywhere
// counts. A raw text is at most one statement text long, so a line-start occurrence is
// looked for only up to kRawEndSearchWindow characters behind the first occurrence. npos
// when there is none.
std::size_t find_raw_end(const char* text, std::size_t length, std::size_t from,
                         const std::string& end_marker);
// Whether the end marker text of `n` characters at `at` is followed by " */".
bool is_whole_raw_end(const char* text, std::size_t length, std::size_t at, std::size_t n);
constexpr std::size_t kRawEndSearchWindow = 65536;

// --- Java text blocks -----------------------------------------------------------------------

// Three double quotes with nothing but blanks after them on their line open a Java text
// block, a literal that runs over lines up to the next three double quotes that no
// backslash escapes. No C or C++ text that compiles holds such a line.
bool opens_text_block(const char* t, std::size_t i, std::size_t n);

// Offset behind the closing quotes of the text block that opens at `i`; `n` (or the
// offset of a byte 0 before it) when the block does not close. `closed` (may be null)
// tells which.
std::size_t text_block_end(const char* t, std::size_t i, std::size_t n, bool* closed = nullptr);

// Offset behind the literal whose quote is at `i` in `t` (n bytes, or up to a byte 0), with
// `java` also a text block; npos when it does not close: at a line end (one after a
// backslash included) or at the end of the text.
std::size_t closed_literal_end(const char* t, std::size_t i, std::size_t n, bool java);

// Offset behind the string or character literal whose quote is at `i` in `t` (n bytes)
// when it closes: on its line, or on a later line that a backslash at a line end leads to
// (blanks may stand between them); npos when it does not close. This is how the scanner
// takes a quote in a directive's text, and how scan_literals takes every quote.
std::size_t continued_literal_end(const char* t, std::size_t i, std::size_t n);

// --- Literals the readers and the writer keep byte for byte ---------------------------------

// What scan_literals says of each byte of a text.
enum : std::uint8_t {
  LITERAL_BYTE = 1,        // inside a string or character literal (between its quotes)
  LITERAL_LINE_START = 2,  // the first byte of a line that a literal continues: the line
                           // before ends in a backslash inside the literal
  LITERAL_COMMENT = 4,     // part of a block or line comment, its delimiters included
  LITERAL_TEXT_BLOCK = 8,  // inside a Java text block (between its quotes)
  LITERAL_LINE_COMMENT = 16,  // with LITERAL_COMMENT: the comment is a line comment
};

// Classifies the bytes of the first n bytes of `t` (which begins outside comments and
// literals) as the C, C++ and Java readers see them: block and line comments, string and
// character literals with their backslash escapes and continuations, "'" between digits
// as a digit separator, and with `java` text blocks (marked apart: their lines may be
// indented like code, as the compiler strips the indentation they share). A quote whose
// literal does not close (continued_literal_end) is a plain character, as the scanner
// takes it in a directive. `flags` gets n entries of the LITERAL_ values. Tabs in
// literals and text blocks are the user's data, and a line start marked
// LITERAL_LINE_START must be written exactly as it stood.
void scan_literals(const char* t, std::size_t n, bool java, std::vector<std::uint8_t>* flags);

// The text as the scanner reads it: every TAB outside string and character literals (and
// with `java` text blocks) becomes blanks up to the next multiple of 8 columns (columns
// counted from each line's start); a TAB inside a literal is kept and moves the column as
// it would be shown.
std::string expand_tabs_outside_literals(const char* t, std::size_t n, bool java);

// Whether the last line of the n bytes of `t` goes on over its line end as the scanner
// reads it: it ends in a backslash that no line comment holds (the scanner ends a line
// comment at its line end, a backslash before it included).
bool ends_in_line_continuation(const char* t, std::size_t n, bool java);

// --- Conditional directives around the braces of a body -------------------------------------

// How the conditional directives (#if, #ifdef, #ifndef, #elif, #elifdef, #elifndef, #else,
// #endif) of a text relate to braces put around it. A directive straddles when it
// belongs to a group opened or closed outside the text: an #endif, #elif or #else whose
// #if is not in the text, or an #if whose #endif is not. Braces around such a text
// would stand on two sides of that line, and the program would change (or no longer
// compile) for one value of the macro. When every straddling directive stands among the
// text's first lines, which hold only directives, those lines can stand before the "{"
// instead, as they stood before a body written without braces.
struct DirectiveBalance {
  bool straddles = false;   // some directive straddles
  bool fixable = false;     // straddles, and `hoist` puts every straddling line before "{"
  std::size_t hoist = 0;    // length of the leading lines to write before the "{" (their
                            // last line end not included)
};
DirectiveBalance conditional_balance(const char* t, std::size_t n, bool java);

// --- Java switches kept as text ---------------------------------------------------------------

// Whether a Java "switch" that follows a token ending in `c` stands in an expression (after
// "=", "(", ",", "->", "?" or an operator), where it yields a value.
bool java_expression_char(char c);

// A Java switch that the readers keep as statement text, braces and all, instead of a
// switch construct: one of arrow rules (its first label ends in "->", which a case
// construct cannot say), and any switch that stands in an expression (`in_expression`,
// which the caller knows from what precedes it: java_expression_char, or "return"). `i` is
// the offset of the word "switch" in `t` (n bytes, or up to a byte 0). Returns the offset
// behind the switch's closing "}", or 0 when the switch is read as a construct, or when
// its parts are not all there ("(" ... ")" "{" ... "}", closed literals and comments), so
// that the construct's own messages report what is missing. A marker comment of `words`
// inside it also makes it a construct: the writer puts markers only between constructs.
std::size_t java_text_switch_end(const char* t, std::size_t i, std::size_t n, bool in_expression,
                                 const MarkerWords& words);

// --- Escaping marker-like comments -------------------------------------------------------------

// The length of the marker-like form that `p` begins with (" Zentavir ", " Zentavir(",
// blank + word + blank, blank + alternative word + blank), 0 when none, and its escaped
// replacement of the same length.
std::size_t marker_form_at(const char* p, const MarkerWords& words, std::string* escaped);

// Overwrites a marker-like form at `p` with its escape; 1 when it did, else 0.
unsigned escape_marker_form(char* p, const MarkerWords& words);

// Escapes the marker-like forms in the block comments of a text that the writer puts into
// the file (statements, conditions, headers, labels): the form right after each comment's
// "/*" and, within the same comment, the first further occurrence of each form, unless the
// comment already holds that form's escape before it (escaped text is escaped no further,
// so saving again changes nothing). String and character literals (with `java`, text blocks
// too) and "//" comments are the user's code and are never changed. Returns the number of
// forms escaped.
unsigned escape_marker_comments(char* text, const MarkerWords& words, bool java = false);

// For a text that the writer keeps between raw markers: a line that begins with the raw end
// marker text would end the block there, so a marker-like form followed by the raw end
// letter after a "/*" that stands first on a line (blanks before it allowed) is escaped
// as in escape_marker_comments, where that "/*" lies in code or in a comment (literals are
// the user's and stay). Returns the number escaped.
unsigned escape_raw_end_look_alikes(char* text, const MarkerWords& words, bool java);

// For texts that are written inside a marker comment (block and segment titles, the short
// information): removes every "/*" and "*/", also those that only form when a removal joins
// a "/" and a "*", and escapes a marker-like form right after a removed delimiter. Adds the
// delimiters removed and the forms escaped to the two counts (either may be null).
void strip_comment_delimiters(char* text, const MarkerWords& words, unsigned* removed,
                              unsigned* escaped);

// --- User keywords ---------------------------------------------------------------------------

// The settings Keyword1, Keyword2, ... (key pattern string 787, section Settings): words
// that start a statement of their own. A value holding "(" is cut there and takes an
// argument list. Each keyword is kept with at most kMaxUserKeywordLength characters.
constexpr std::size_t kMaxUserKeywordLength = 64;

class UserKeywords {
 public:
  enum Match { NONE = 0, KEYWORD = 1, KEYWORD_WITH_ARGUMENTS = 2 };

  // Reads the keywords from `settings_file` until the first empty value. False when the
  // table cannot be allocated.
  bool load(const char* settings_file);
  // Adds one value as the settings give it (blanks around it are cut; empty: nothing).
  bool add(const char* value);
  void clear();

  // Whether the identifier text[0, length) is a user keyword (compared with case).
  Match match(const char* text, std::size_t length) const;
  // Quick test: whether any keyword starts with `c`.
  bool may_start(char c) const { return first_chars_[static_cast<unsigned char>(c)]; }
  std::size_t size() const { return words_.size(); }

 private:
  struct Entry {
    std::string word;
    bool arguments;
  };
  std::vector<Entry> words_;
  bool first_chars_[256] = {};
};

// --- Layout --------------------------------------------------------------------------------

// Formatting settings of written source: `Indent` (columns per depth, at most 16),
// `CurlyBracketIndent` (braces one depth deeper), `EmptyLineBeforeZVComment`,
// `PreprocessorColumn` (above 0: "#" in that column; 0: "#" lines of conditions and headers
// without the text's column; negative: indented like all other lines).
struct SourceLayout {
  std::uint16_t indent = 3;
  std::uint16_t brace_depth = 1;
  bool empty_line_before_marker = false;
  std::int16_t preprocessor_column = -1;
};
SourceLayout source_layout_from_settings();

constexpr std::uint16_t kMaxIndent = 16;

// The column at which the text of a construct of `kind` starts, relative to the start
// of its depth's indentation: after "if (", "while (", "for (", "switch (", "case ",
// "return " and after "/* " of block and segment titles; 0 for function and class
// headers. -1 for kinds whose text has no column of its own.
int text_column_offset(std::uint16_t kind);
// What stands before that text on its line: "if (", "while (", "for (", "while (" (the
// condition of a do-while), "switch (", "case ", "return " and "/* "; empty for the others.
const char* text_opening(std::uint16_t kind);

// The version text written into the header (string 157), and the bounds of the readers:
// from "3.0" on segment titles are read and the old-file rules are off; from "3.50" on a
// file's structure comes from its markers.
constexpr const char* kOldFileVersion = "3.0";
constexpr const char* kMarkedFileVersion = "3.50";
std::string source_format_version();

// The short information's line length and its budget of written characters (CR LF
// counted); also the size of the options block a reader collects.
constexpr std::size_t kShortInfoLineLength = 79;
constexpr std::size_t kShortInfoBudget = 29989;

}  // namespace zent
