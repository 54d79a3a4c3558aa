// Marker words, marker comments, escaping of marker-like comments, raw block ends and user keywords.
#include "core/source/source_markers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/model/construct.h"
#include "core/platform/profile.h"
#include "core/tests/profile_support.h"

namespace zent {
namespace {

using testing_support::TempSettingsDir;

TEST(SourceMarkersTest, MarkerWordsAreChecked) {
  struct Case {
    const char* word;
    bool valid;
  };
  const std::string longest(kMaxMarkerWordLength, 'W');
  const std::string too_long(kMaxMarkerWordLength + 1, 'W');
  const Case cases[] = {
      {"Zentavir", true},     {"My_Word$2", true},  {longest.c_str(), true},
      {too_long.c_str(), false}, {"", false},       {nullptr, false},
      {"two words", false},   {"end*/", false},     {"a/b", false},
      {"tab\tword", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word ? c.word : "(null)");
    EXPECT_EQ(is_valid_marker_word(c.word), c.valid);
  }
  // An unusable configured word falls back to the default texts, a usable one is kept.
  MarkerWords w = make_marker_words("bad word */", "");
  EXPECT_EQ(w.word, "Zentavir");
  EXPECT_EQ(w.alt_word, "Zentavir");
  w = make_marker_words("Diagram", "Old_Word");
  EXPECT_EQ(w.word, "Diagram");
  EXPECT_EQ(w.alt_word, "Old_Word");
  EXPECT_EQ(w.blank_form(), " Diagram ");
  EXPECT_EQ(w.underscore_form(), "_Diagram_");
  EXPECT_EQ(marker_comment(w, MARKER_SEPARATOR), "/* Diagram - */");
  EXPECT_EQ(marker_opening(w, MARKER_SEGMENT_START), "/* Diagram (");
}

TEST(SourceMarkersTest, RecognisesMarkerComments) {
  const MarkerWords words = make_marker_words("Mark", "Older");
  struct Case {
    std::string text;
    bool found;
    char letter;
    MarkerWordKind word;
  };
  const Case cases[] = {
      {"/* Mark F */", true, 'F', MARKER_WORD_CONFIGURED},
      {"/* Older - */", true, '-', MARKER_WORD_ALTERNATIVE},
      {"/* Zentavir ( 3 */", true, '(', MARKER_WORD_BUILT_IN},
      {"/* Zentavir(C++) V6.0 */", true, 'V', MARKER_WORD_BUILT_IN},
      {"/* Zentavir(anything)xO", true, 'O', MARKER_WORD_BUILT_IN},
      {"/* Mark > */", true, '>', MARKER_WORD_CONFIGURED},
      {"/* Marks F */", false, 0, MARKER_WORD_CONFIGURED},
      {"/* Mar F */", false, 0, MARKER_WORD_CONFIGURED},
      {"/* Mark X */", false, 0, MARKER_WORD_CONFIGURED},
      {"/* Mark(C) F */", false, 0, MARKER_WORD_CONFIGURED},  // editions: built-in word only
      {"/*  Mark F */", false, 0, MARKER_WORD_CONFIGURED},
      {"/* Zentavir(C++)\r\nV */", false, 0, MARKER_WORD_CONFIGURED},
      {"/* Zentavir(C++ V */", false, 0, MARKER_WORD_CONFIGURED},
      {"/* Mark ", false, 0, MARKER_WORD_CONFIGURED},  // the text ends before the letter
      {"// Mark F", false, 0, MARKER_WORD_CONFIGURED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MarkerMatch m = match_marker_comment(c.text.data(), c.text.size(), 0, words);
    EXPECT_EQ(m.found, c.found);
    if (!c.found) continue;
    EXPECT_EQ(m.letter, c.letter);
    EXPECT_EQ(m.word, c.word);
    EXPECT_EQ(c.text[m.letter_pos], c.letter);
  }
}

TEST(SourceMarkersTest, EscapesMarkerLikeCommentsOnly) {
  const MarkerWords words = make_marker_words("Mark", "Older");
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
    unsigned count;
  };
  const Case cases[] = {
      {"function marker in a comment", "x = 1; /* Zentavir F */", "x = 1; /*_Zentavir_F */", 1},
      {"edition form", "/* Zentavir(C) V */", "/*_Zentavir_C) V */", 1},
      {"configured and alternative words", "/* Mark - */ a; /* Older = */",
       "/*_Mark_- */ a; /*_Older_= */", 2},
      {"string literal is the user's code", "s = \"/* Zentavir F */\";",
       "s = \"/* Zentavir F */\";", 0},
      {"character literal with a quote", "c = '\"'; /* Mark F */", "c = '\"'; /*_Mark_F */", 1},
      {"line comment is the user's", "// /* Zentavir F */\r\n/* Zentavir C */",
       "// /* Zentavir F */\r\n/*_Zentavir_C */", 1},
      {"first further occurrence of each form inside the comment",
       "/* see Zentavir rules, Zentavir again, Mark too */",
       "/* see_Zentavir_rules, Zentavir again,_Mark_too */", 2},
      {"comment without end", "a; /* Zentavir E", "a; /*_Zentavir_E", 1},
      {"not marker-like", "/* Zentavirs F */ /*Zentavir F*/", "/* Zentavirs F */ /*Zentavir F*/",
       0},
      {"digit separator is no literal", "n = 1'000; /* Mark F */", "n = 1'000; /*_Mark_F */", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> buffer(c.text.begin(), c.text.end());
    buffer.push_back('\0');
    EXPECT_EQ(escape_marker_comments(buffer.data(), words), c.count);
    EXPECT_EQ(std::string(buffer.data()), c.expected);
  }
}

// Escaping the text it made again changes nothing: a comment with several forms is not
// escaped one occurrence further by each save.
TEST(SourceMarkersTest, EscapingAnEscapedTextChangesNothing) {
  const MarkerWords words = make_marker_words("Mark", "Older");
  struct Case {
    const char* name;
    std::string text;
    std::string once;
  };
  const Case cases[] = {
      {"two occurrences", "/* a Zentavir b Zentavir c */", "/* a_Zentavir_b Zentavir c */"},
      {"three occurrences after a form at the start", "/* Zentavir x Zentavir y Zentavir z */",
       "/*_Zentavir_x_Zentavir_y Zentavir z */"},
      {"every form several times",
       "/* Mark 1 Mark 2 Older 3 Older 4 Zentavir( 5 Zentavir( 6 Zentavir 7 Zentavir 8 */",
       "/*_Mark_1_Mark_2_Older_3 Older 4_Zentavir_ 5 Zentavir( 6_Zentavir_7 Zentavir 8 */"},
      {"a form escaped before its first occurrence by another form",
       "/* p Zentavir( q Zentavir r Zentavir( s */", "/* p_Zentavir_ q_Zentavir_r Zentavir( s */"},
      {"two comments", "a; /* Mark F Mark G */ b; /* x Older y Older */",
       "a; /*_Mark_F_Mark_G */ b; /* x_Older_y Older */"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<char> buffer(c.text.begin(), c.text.end());
    buffer.push_back('\0');
    EXPECT_GT(escape_marker_comments(buffer.data(), words), 0u);
    EXPECT_EQ(std::string(buffer.data()), c.once);
    for (int again = 0; again < 3; ++again) {
      EXPECT_EQ(escape_marker_comments(buffer.data(), words), 0u);
      EXPECT_EQ(std::string(buffer.data()), c.once);
    }
  }
}

TEST(SourceMarkersTest, StripsCommentDelimitersFromTitles) {
  const MarkerWords words = make_marker_words("Zentavir", "Zentavir");
  struct Case {
    std::string text;
    std::string expected;
    unsigned removed;
    unsigned escaped;
  };
  const Case cases[] = {
      {"Title", "Title", 0, 0},
      {"a /* b */ c", "a  b  c", 2, 0},
      {"ends the comment */ early", "ends the comment  early", 1, 0},
      {"x//**/y", "x/y", 2, 0},      // the second one forms when the first is removed
      {"a/**/b", "ab", 2, 0},
      {"t/* Zentavir F", "t_Zentavir_F", 1, 1},
      {"/*/*/", "/", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<char> buffer(c.text.begin(), c.text.end());
    buffer.push_back('\0');
    unsigned removed = 0, escaped = 0;
    strip_comment_delimiters(buffer.data(), words, &removed, &escaped);
    EXPECT_EQ(std::string(buffer.data()), c.expected);
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(escaped, c.escaped);
  }
}

TEST(SourceMarkersTest, RawBlockEnds) {
  const std::string start = "/* Zentavir(C++) < */";
  const std::string end = raw_end_marker_text(start.c_str(), start.find('<'));
  EXPECT_EQ(end, "/* Zentavir(C++) >");
  struct Case {
    const char* name;
    std::string text;
    std::size_t expected;
  };
  const std::string m = "/* Zentavir(C++) > */";
  const Case cases[] = {
      {"at a line start", "a;\r\n" + m, 4},
      {"a quoted copy before it is passed over", "s = \"" + m + "\";\r\n" + m, 5 + m.size() + 4},
      {"without one at a line start the first counts", "x " + m + " y " + m, 2},
      {"another word's end marker does not count", "a;\r\n/* Zentavir > */", std::string::npos},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(find_raw_end(c.text.data(), c.text.size(), 0, end), c.expected);
  }
}

TEST(SourceMarkersTest, UserKeywords) {
  UserKeywords k;
  ASSERT_TRUE(k.add("  BEGIN_BLOCK  "));
  ASSERT_TRUE(k.add("CALL(args)"));
  ASSERT_TRUE(k.add(std::string(80, 'K').c_str()));
  ASSERT_TRUE(k.add("   "));
  EXPECT_EQ(k.size(), 3u);
  struct Case {
    std::string word;
    UserKeywords::Match expected;
  };
  const Case cases[] = {
      {"BEGIN_BLOCK", UserKeywords::KEYWORD},
      {"CALL", UserKeywords::KEYWORD_WITH_ARGUMENTS},
      {"begin_block", UserKeywords::NONE},
      {"BEGIN", UserKeywords::NONE},
      {std::string(kMaxUserKeywordLength, 'K'), UserKeywords::KEYWORD},
      {"", UserKeywords::NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(k.match(c.word.data(), c.word.size()), c.expected);
  }

  // From the settings file, until the first empty value.
  TempSettingsDir dir;
  const std::string file = dir.path("keys.ini");
  dir.write(file, "[Settings]\r\nKeyword1=ENTER\r\nKeyword2=LOG(x)\r\nKeyword4=LOST\r\n");
  ASSERT_TRUE(k.load(file.c_str()));
  EXPECT_EQ(k.size(), 2u);
  EXPECT_EQ(k.match("LOG", 3), UserKeywords::KEYWORD_WITH_ARGUMENTS);
  EXPECT_EQ(k.match("LOST", 4), UserKeywords::NONE);
  EXPECT_EQ(k.match("BEGIN_BLOCK", 11), UserKeywords::NONE);
}


TEST(SourceMarkersTest, TextColumnsOfTheLayout) {
  struct Case {
    std::uint16_t kind;
    int column;
  };
  const Case cases[] = {
      {KIND_IF, 4},    {KIND_WHILE, 7},   {KIND_FOR, 5},      {KIND_DO_WHILE, 7},
      {KIND_SWITCH, 8}, {KIND_CASE, 5},   {KIND_RETURN, 7},   {KIND_BLOCK, 3},
      {KIND_SEGMENT, 3}, {KIND_FUNCTION, 0}, {KIND_CLASS, 0}, {KIND_STATEMENT, -1},
      {KIND_DEFAULT, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(text_column_offset(c.kind), c.column);
  }
}

// Which bytes the readers take as literal, comment or text block, which lines continue a literal.
TEST(SourceMarkersTest, LiteralsAndTheirContinuations) {
  struct Case {
    const char* text;
    const char* marks;  // per byte: 'L' literal, 'S' a line a literal continues, 'C' comment,
                        // 'T' text block, '.' other
    bool java;
  } const cases[] = {
      {"x = \"a\tb\";", ".....LLL..", false},
      {"c = '\\'';", ".....LL..", false},
      {"\"a\\\r\nb\";", ".LLLLS..", false},
      {"1'000 + 'x'", ".........L.", false},
      {"/* \"a\" */ '", "CCCCCCCCC..", false},
      {"#if\"/*\r\n*/", "....CCCCCC", false},
      {"// 'a\r\n\tx", "CCCCC....", false},
      {"s = \"\"\"\n\t'x\n\"\"\";", ".......TTTTT....", true},
      // A backslash with only blanks behind it up to the line end goes on over it (a save
      // cuts the blanks at the end of a text); a quote opens a literal only where it
      // closes, also after such a line end, never at the end of the text.
      {"\"a\\ \r\nb\";", ".LLLLLS..", false},
      {"#if'\"b\";\\", ".....L...", false},
      {"#if'\"b\";\\ ", ".....L....", false},
      {"#if'\"b\";\\ x", ".....L.....", false},
      {"#if'a\\\r\nb", ".........", false},
      {"#if'a\\\r\nb'", "....LLLLS.", false},
      // Three quotes at the end of a Java text open a text block, as they do once a save
      // has put a line end behind them; elsewhere they are an empty string and a quote.
      {"#if\"\"\" \t", "......TT", true},
      {"#if\"\"\" \t", "........", false},
      {"#if\"\"\" x", "........", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::uint8_t> flags;
    const std::string text = c.text;
    scan_literals(text.data(), text.size(), c.java, &flags);
    std::string got;
    for (std::uint8_t f : flags)
      got += (f & LITERAL_LINE_START)   ? 'S'
             : (f & LITERAL_BYTE)       ? 'L'
             : (f & LITERAL_COMMENT)    ? 'C'
             : (f & LITERAL_TEXT_BLOCK) ? 'T'
                                        : '.';
    EXPECT_EQ(got, c.marks);
  }
  // Tabs are expanded to the next multiple of 8 outside literals only.
  EXPECT_EQ(expand_tabs_outside_literals("a\tb = \"\t\";\tc", 12, false), "a       b = \"\t\";      c");
  EXPECT_EQ(expand_tabs_outside_literals("\t/*\t*/", 6, false), "        /*      */");
}

// Conditional directives that belong to a group outside the text, and which of them can be
// written before the braces of a body.
TEST(SourceMarkersTest, ConditionalDirectivesAroundABody) {
  struct Case {
    const char* text;
    bool straddles, fixable;
    const char* hoisted;
    bool java = false;
  } const cases[] = {
      {"x = 1;", false, false, ""},
      {"#ifdef A\r\nx = 1;\r\n#endif\r\ny;", false, false, ""},
      {"#define A 1\r\nx = 1;", false, false, ""},
      {"#endif\r\nr = 2;", true, true, "#endif"},
      {"#if B\r\nr = 1;", true, true, "#if B"},
      {"#endif\r\n#if B\r\nr = 1;", true, true, "#endif\r\n#if B"},
      {"#endif\r\n#ifdef B\r\nx;\r\n#endif\r\ny;", true, true, "#endif"},
      {"#ifdef B\r\nx;\r\n#else", true, false, ""},
      {"r += 1\r\n#ifdef A\r\n+ 1;", true, false, ""},
      {"  #  else\r\nx;", true, true, "  #  else"},
      {"/*\r\n#endif */ x;", false, false, ""},
      {"#error don't \\\r\n#endif\r\nx;", false, false, ""},
      {"#if\"/*\r\n*/\r\nx;", true, true, "#if\"/*\r\n*/"},
      {"#if A /* a\r\nb */\r\nx;", true, true, "#if A /* a\r\nb */"},
      // A directive ends where the scanner ends it: a backslash ending a line comment is
      // the comment's, one in a block comment or in the code goes on; in Java a text
      // block begun in it runs over its lines.
      {"#if//\\\r\n;", true, true, "#if//\\"},
      {"#if A // note \\\r\nx;", true, true, "#if A // note \\", true},
      {"#if A /* \\\r\n*/\r\nx;", true, true, "#if A /* \\\r\n*/"},
      {"#if A \\\r\n&& B\r\nx;", true, true, "#if A \\\r\n&& B"},
      {"#if\"\"\"\r\n\"\"\"\r\n;", true, true, "#if\"\"\"\r\n\"\"\"", true},
      {"#if\"\"\"\r\n\"\"\"\r\n;", true, true, "#if\"\"\"", false},
      {"#if \"\"\" \r\nA\r\n\"\"\" \r\n#endif\r\n;", false, false, "", true},
      // A literal going on over a line end takes the next line into the directive; a quote
      // whose literal does not close is plain, and a comment after it ends the directive.
      {"#if \"a\\\r\n\" // \"\r\ny();", true, true, "#if \"a\\\r\n\" // \""},
      // A backslash with blanks or an empty line behind it could go on to another line
      // once they are cut: such lines are not moved.
      {"#if \"a // \\ \r\ny();", true, false, ""},
      {"#if A \\ \r\ny();", true, false, ""},
      {"#if A /* a\r\n */ \\\t\r\ny();", true, false, ""},
      {"#if \" // \\\r\n\r\n\"y\";", true, false, ""},
      {"#if \" // \\\r\n\"y\";", true, true, "#if \" // \\\r\n\"y\";"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DirectiveBalance b = conditional_balance(c.text, std::strlen(c.text), c.java);
    EXPECT_EQ(b.straddles, c.straddles);
    EXPECT_EQ(b.fixable, c.fixable);
    if (b.fixable) {
      EXPECT_EQ(std::string(c.text, b.hoist), c.hoisted);
    }
  }
}

}  // namespace
}  // namespace zent
