// The source scanner's tokens, markers, header candidates and texts, and the parser's error file.
#include "core/source/source_scanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/dos_file.h"
#include "core/source/error_file.h"
#include "core/settings/settings.h"
#include "core/source/source_header.h"
#include "core/tests/message_box_support.h"
#include "core/tests/profile_support.h"
#include "core/tests/stream_support.h"
#include "core/formats/text_stream.h"

namespace zent {
namespace {

using testing_support::TempSettingsDir;

// Both marker words are given by hand, so scanners built from these options do not depend on the
// global settings. Each caller gets its own copy and changes single fields of it, such as
// java_mode, before handing it to a Scanner.
ScannerOptions plain_options() {
  ScannerOptions o;
  o.words = make_marker_words("Zentavir", "Zentavir");
  return o;
}

// The tokens of a text as one line: keyword and brace tokens in brackets, plain text as
// it stands, markers as <letter>, the end as "$".
std::string render(Scanner& s, int limit = 400) {
  // The limit stops a scanner that fails to reach the end of the text: the line then lacks its
  // closing "$" and the comparison fails, where an open loop would hang the whole test run. Tokens
  // are joined by one blank whatever stood between them in the source, so blanks kept inside a
  // piece show that it came as one token.
  std::string out;
  for (int i = 0; i < limit; ++i) {
    Token t = s.scan_token();
    std::string piece;
    switch (t.kind) {
      case TOKEN_END: piece = "$"; break;
      // start and end are offsets into the scanner's own text and end lies behind the last
      // character, so the difference is the length.
      case TOKEN_OTHER: piece = std::string(s.data() + t.start, t.end - t.start); break;
      case TOKEN_OPEN_BRACE: piece = "[{]"; break;
      case TOKEN_CLOSE_BRACE: piece = "[}]"; break;
      case TOKEN_SEMICOLON: piece = "[;]"; break;
      case TOKEN_USER_KEYWORD: piece = "[kw]"; break;
      case TOKEN_USER_KEYWORD_ARGS: piece = "[kw()]"; break;
      case TOKEN_MARKER_HEADER: piece = "<V>"; break;
      case TOKEN_MARKER_OPTIONS: piece = "<O>"; break;
      case TOKEN_MARKER_SEGMENT_START: piece = "<(>"; break;
      case TOKEN_MARKER_SEGMENT_END: piece = "<)>"; break;
      case TOKEN_MARKER_RAW: piece = "<raw>"; break;
      case TOKEN_MARKER_SEPARATOR: piece = "<->"; break;
      case TOKEN_MARKER_BLOCK_TITLE: piece = "<:>"; break;
      case TOKEN_MARKER_EMPTY_STATEMENT: piece = "<=>"; break;
      case TOKEN_MARKER_FUNCTION: piece = "<F>"; break;
      case TOKEN_MARKER_CLASS_START: piece = "<C>"; break;
      case TOKEN_MARKER_CLASS_END: piece = "<E>"; break;
      // Construct keywords come here and show the source text in brackets. That sets the keyword
      // "[if]" apart from plain text that merely reads "if", as in the body of an initialiser.
      default: piece = "[" + std::string(s.data() + t.start, t.end - t.start) + "]"; break;
    }
    if (!out.empty()) out += ' ';
    out += piece;
    // The test for the end comes after the piece is appended, so the "$" is part of the line.
    if (t.kind == TOKEN_END) break;
  }
  return out;
}

// The Java flag stands last and has a default, so the C++ cases can leave it out.
struct TokenCase {
  const char* name;
  std::string text;
  std::string expected;
  bool java = false;
};

// Each text scans to its tokens without a message.
template <std::size_t N>
void expect_tokens(const TokenCase (&cases)[N]) {
  // An ASSERT in this helper leaves the helper but not the test that called it: the remaining
  // cases are skipped, while statements behind the call still run.
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Options and scanner are made anew for each case, so neither the Java mode nor anything the
    // scanner remembers of one text reaches the next.
    ScannerOptions o = plain_options();
    o.java_mode = c.java;
    Scanner s(o);
    ASSERT_TRUE(s.set_text(c.text.data(), c.text.size()));
    EXPECT_EQ(render(s), c.expected);
    EXPECT_EQ(s.error_count(), 0u);
  }
}

// Brackets in the expected line carry the point of many cases. In "int a[] = {1, {2}}; {x;}" the
// braces behind "=" print bare because they are text of the statement; the ";" ends that
// statement, so the next "{" prints as "[{]", a block. In the lambda case the inner ";" are bare
// for the same reason and the last one alone is "[;]".
TEST(SourceScannerTest, TokensOfPlainSource) {
  const TokenCase cases[] = {
      {"keywords and braces", "if (a) { b = 1; } else c;",
       "[if] ( a ) [{] b = 1 [;] [}] [else] c [;] $"},
      {"keywords match with case", "If (x) Return; WHILE;", "If ( x ) Return [;] WHILE [;] $"},
      {"keyword inside an identifier", "ifx = do_it; return_value;",
       "ifx = do_it [;] return_value [;] $"},
      {"aggregate initialiser stays text", "int a[] = {1, {2}}; {x;}",
       "int a [ ] = { 1 , { 2 } } [;] [{] x [;] [}] $"},
      {"comparison is no initialiser", "if (a == b) {x;}",
       "[if] ( a == b ) [{] x [;] [}] $"},
      {"default argument is no initialiser", "void f(int a = 0) { }",
       "void f ( int a = 0 ) [{] [}] $"},
      {"initialiser holds statements and keywords", "auto f = [](int x) { if (x) return 1; return 2; };",
       "auto f = [ ] ( int x ) { if ( x ) return 1 ; return 2 ; } [;] $"},
      {"enum body is a declaration", "enum E { A, B }; enum E f(void) { }",
       "enum E { A , B } [;] enum E f ( void ) [{] [}] $"},
      {"enum class is no class", "enum class E : int { A };", "enum class E : int { A } [;] $"},
      {"comments and preprocessor lines are skipped",
       "a /* c */ b // d\r\n  #define X { \\\r\n  }\r\nc;", "a b c [;] $"},
      {"class header with base list", "class A : public B { public: int x; };",
       "[class] A : public B [{] [public] : int x [;] [}] [;] $"},
      {"class keyword inside parentheses", "f((struct S*)p);",
       "f ( ( struct S * ) p ) [;] $"},
      {"template parameters are no class", "template <class T> class A { };",
       "template < class T > [class] A [{] [}] [;] $"},
      {"interface is no keyword outside Java", "interface I { };", "interface I [{] [}] [;] $"},
      {"Java: interface, access words are text", "public interface I extends J { }",
       "public [interface] I extends J [{] [}] $", true},
      {"digit separators", "n = 1'000'000;", "n = 1'000'000 [;] $"},
      {"string and character literals", "s = \"{ } ;\"; c = '}';",
       "s = \"{ } ;\" [;] c = '}' [;] $"},
      {"scope operator is one token", "A::f(); x ? a : b;",
       "A :: f ( ) [;] x ? a : b [;] $"},
      {"inline assembler with braces", "__asm { mov ax, 1 ; } not the end\r\n }\r\nx;",
       "__asm { mov ax, 1 ; } not the end\r\n } x [;] $"},
      {"inline assembler to the line end", "asm mov ax, 1; more\r\ny;",
       "asm mov ax, 1; more y [;] $"},
      {"every construct keyword", "do switch case default break continue return while for",
       "[do] [switch] [case] [default] [break] [continue] [return] [while] [for] $"},
  };
  expect_tokens(cases);
}

TEST(SourceScannerTest, UserKeywordsAndInlineAssemblerSetting) {
  // The options take the address of this table, so it is declared before the scanner and outlives
  // it.
  UserKeywords keywords;
  ASSERT_TRUE(keywords.add("BEGIN_SECTION"));
  // A keyword added with a parameter list gives the token kind shown as "[kw()]". Its actual
  // arguments still follow as ordinary text tokens, here "( 1 )".
  ASSERT_TRUE(keywords.add("TRACE(level)"));
  ScannerOptions o = plain_options();
  o.user_keywords = &keywords;
  o.inline_assembler = "";  // off: "asm" is an identifier
  // The last word repeats the first keyword in small letters and must stay text: user keywords
  // match with case.
  const std::string text = "BEGIN_SECTION x; TRACE(1) asm; begin_section;";
  Scanner s(o);
  ASSERT_TRUE(s.set_text(text.data(), text.size()));
  EXPECT_EQ(render(s), "[kw] x [;] [kw()] ( 1 ) asm [;] begin_section [;] $");
}

// The text runs over six lines: "a" on 1, a comment on 2, "#if" on 3, "b" on 4, a line comment on
// 5 and "c" on 6. What is skipped between two tokens is recorded in the token behind it.
TEST(SourceScannerTest, GapFlagsAndLines) {
  const std::string text = "a;\r\n/* c */\r\n#if X\r\nb;\r\n  // d\r\nc;";
  Scanner s(plain_options());
  ASSERT_TRUE(s.set_text(text.data(), text.size()));
  Token a = s.scan_token();
  EXPECT_EQ(a.line, 1u);
  s.scan_token();  // ;
  Token b = s.scan_token();
  EXPECT_EQ(std::string(s.data() + b.start, 1), "b");
  EXPECT_EQ(b.line, 4u);
  EXPECT_TRUE(b.comment_before);
  EXPECT_TRUE(b.preprocessor_before);
  // "a" and ";" take offsets 0 and 1, so the gap before "b" begins at 2, at the line end and ahead
  // of the comment and the "#if".
  EXPECT_EQ(b.gap_start, 2u);
  s.scan_token();  // ;
  Token c = s.scan_token();
  EXPECT_EQ(c.line, 6u);
  EXPECT_TRUE(c.comment_before);
  // The flags describe the gap of one token. The "#if" before "b" must not show up again at "c",
  // whose gap holds a comment alone.
  EXPECT_FALSE(c.preprocessor_before);
  // Columns count from 0, while lines count from 1.
  EXPECT_EQ(s.column_of(c.start), 0u);
}

// The two flags are independent. bare says that no label follows the keyword; java_plain depends
// on whether a marker has come earlier in the text, with or without a label. The four cases are
// the four combinations.
TEST(SourceScannerTest, JavaBreakAndContinue) {
  struct Case {
    const char* name;
    std::string text;
    bool bare;
    bool java_plain;
  };
  const Case cases[] = {
      {"bare break before any marker", "break ;", true, false},
      {"labelled continue", "continue outer;", false, false},
      {"after a marker", "/* Zentavir - */ break;", true, true},
      {"labelled after a marker", "/* Zentavir = */ break outer;", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScannerOptions o = plain_options();
    o.java_mode = true;
    Scanner s(o);
    ASSERT_TRUE(s.set_text(c.text.data(), c.text.size()));
    Token t = s.scan_token();
    // Two of the texts begin with a marker, which arrives as a token of its own. Scanning it is
    // what changes java_plain for the keyword behind it.
    if (is_marker_token(t.kind)) t = s.scan_token();
    ASSERT_TRUE(t.kind == TOKEN_BREAK || t.kind == TOKEN_CONTINUE);
    EXPECT_EQ(t.bare, c.bare);
    EXPECT_EQ(t.java_plain, c.java_plain);
  }
}

// In Java a "switch" behind ")" can go either way. After the cast "(S)" it continues the
// expression and stays text, while after the call "f(1)" it starts a new statement and becomes a
// keyword, although the statement before it has no ";".
TEST(SourceScannerTest, StatementStartEndsAnUnfinishedInitialiser) {
  // A "{" after "=" opens an initialiser only while the statement of the "=" goes on; a
  // keyword or a marker starts a new statement, whose "{" is a block again.
  const TokenCase cases[] = {
      {"range for after a statement without its end", "x = 1: for (auto v : l) { y(); }",
       "x = 1 : [for] ( auto v : l ) [{] y ( ) [;] [}] $"},
      {"while and if after one", "x = y while (a) { if (b) { c; } }",
       "x = y [while] ( a ) [{] [if] ( b ) [{] c [;] [}] [}] $"},
      {"return and a class after one", "x = 1 return { a; } y = 2 class C { };",
       "x = 1 [return] [{] a [;] [}] y = 2 [class] C [{] [}] [;] $"},
      {"marker after one", "x = 1 /* Zentavir - */ { y; }", "x = 1 <-> [{] y [;] [}] $"},
      {"marker after an enum head", "enum E /* Zentavir = */ { y; }",
       "enum E <=> [{] y [;] [}] $"},
      {"array initialiser stays one statement", "x = new int[] {1, 2}; {y;}",
       "x = new int [ ] { 1 , 2 } [;] [{] y [;] [}] $"},
      {"lambda in an initialiser keeps its keywords as text",
       "r = () -> { if (a) return; for (;;) b(); }; {c;}",
       "r = ( ) - > { if ( a ) return ; for ( ; ; ) b ( ) ; } [;] [{] c [;] [}] $", true},
      {"anonymous class in an initialiser",
       "Runnable r = new Runnable() { public void run() { while (x) y(); } };",
       "Runnable r = new Runnable ( ) { public void run ( ) { while ( x ) y ( ) ; } } [;] $",
       true},
      {"Java: a switch expression is text",
       "int k = switch (n) { case 1 -> 2; default -> 3; }; {c;}",
       "int k = switch (n) { case 1 -> 2; default -> 3; } [;] [{] c [;] [}] $", true},
      {"Java: a switch expression after a cast",
       "S s = (S) switch (n) { default -> t; }; {c;}",
       "S s = ( S ) switch (n) { default -> t; } [;] [{] c [;] [}] $", true},
      {"Java: a switch statement after an unfinished one", "x = f(1) switch (n) { }",
       "x = f ( 1 ) [switch] ( n ) [{] [}] $", true},
  };
  expect_tokens(cases);
}

// The blanks in the expected lines tell the two outcomes apart. A switch taken as one text token
// keeps the spacing of its source, "switch (k) {", while a switch scanned as a construct falls
// into pieces joined by blanks, "[switch] ( k ) [{]".
TEST(SourceScannerTest, JavaSwitchesOfArrowRulesAndInExpressionsAreText) {
  // One text token from "switch" to its closing "}" (a case construct cannot say "->", and
  // a switch that yields a value is part of its expression); other switches are keywords.
  const TokenCase cases[] = {
      {"arrow rules", "switch (k) { case 1, 2 -> a(); default -> { b(); } } c();",
       "switch (k) { case 1, 2 -> a(); default -> { b(); } } c ( ) [;] $", true},
      {"labels with colons stay a construct", "switch (k) { case 1: a(); }",
       "[switch] ( k ) [{] [case] 1 : a ( ) [;] [}] $", true},
      {"after return", "return switch (k) { case 1: yield 2; default: yield 3; };",
       "[return] switch (k) { case 1: yield 2; default: yield 3; } [;] $", true},
      {"as an argument", "f(switch (k) { default -> \"}\"; /* } */ });",
       "f ( switch (k) { default -> \"}\"; /* } */ } ) [;] $", true},
      {"nested", "x = switch (a) { case 1 -> switch (b) { default -> 2; }; default -> 3; };",
       "x = switch (a) { case 1 -> switch (b) { default -> 2; }; default -> 3; } [;] $", true},
      {"without its body the keyword reports what is missing", "switch (k) case 1 -> a();",
       "[switch] ( k ) [case] 1 - > a ( ) [;] $", true},
      {"not in C++", "switch (k) { case 1 -> a(); }",
       "[switch] ( k ) [{] [case] 1 - > a ( ) [;] [}] $"},
  };
  expect_tokens(cases);
  // Lines go on counting through the text; the token needs no ";" after it.
  ScannerOptions o = plain_options();
  o.java_mode = true;
  Scanner s(o);
  const std::string text = "switch (k) {\r\n  case 1 -> a();\r\n}\r\nb;";
  ASSERT_TRUE(s.set_text(text.data(), text.size()));
  const Token sw = s.scan_token();
  // The token has the same kind as any other text, so text_switch is what lets a caller recognise
  // it and accept that no ";" follows.
  EXPECT_EQ(sw.kind, TOKEN_OTHER);
  EXPECT_TRUE(sw.text_switch);
  EXPECT_EQ(sw.line, 1u);
  EXPECT_EQ(s.scan_token().line, 4u);
}

TEST(SourceScannerTest, JavaTextBlocksRunOverLines) {
  ScannerOptions o = plain_options();
  o.java_mode = true;
  Scanner s(o);
  const std::string text = "s = \"\"\"\r\n  a \"quoted\" { /* line\r\n  \\\"\"\" still\"\"\";\r\nt;";
  ASSERT_TRUE(s.set_text(text.data(), text.size()));
  EXPECT_EQ(render(s), "s = \"\"\"\r\n  a \"quoted\" { /* line\r\n  \\\"\"\" still\"\"\" [;] t [;] $");
  EXPECT_EQ(s.error_count(), 0u);
  // Unclosed: the end of the text comes first.
  Scanner u(o);
  const std::string open = "s = \"\"\"\r\nabc;\r\n";
  ASSERT_TRUE(u.set_text(open.data(), open.size()));
  // The rendered line is of no interest here; the call drives the scanner to the end of the text,
  // which is where the missing quotes are noticed.
  render(u);
  EXPECT_EQ(u.error_count(), 1u);
}

TEST(SourceScannerTest, BodiesInsideACallKeepItsParentheses) {
  // Per brace, semicolon and ")" token: the parenthesis count the parser sees with it.
  // A "{" inside a call must still show the call open (its braces are statement text),
  // and the keywords of the body must not forget the call's "(".
  struct Case {
    const char* name;
    std::string text;
    bool java;
    std::string depths;
    unsigned errors;
  };
  // In the first case "foo(" makes the count 1 and "Runnable(" makes it 2, so its ")" is noted as
  // ")1" and the "{" behind it as "{1". With the unclosed call, "if (a(" leaves 2 open through the
  // block; "while" starts again from 0, so the ")" of "(c)" gives 0 and no error is counted.
  const Case cases[] = {
      {"Java anonymous class", "foo(new Runnable() { public void run() { if (x) y(); } });",
       true, ")1 {1 )1 {1 )1 )1 ;1 }1 }1 )0 ;0", 0},
      {"Java lambda", "list.forEach(e -> { if (e) f(); });", true,
       "{1 )1 )1 ;1 }1 )0 ;0", 0},
      {"C++ lambda with a switch",
       "std::for_each(a, b, [](int x) { switch (x) { case 1: f(); } }); if (c) d();", false,
       ")1 {1 )1 {1 )1 ;1 }1 }1 )0 ;0 )0 )0 ;0", 0},
      {"bodies in nested and following arguments",
       "a(b(() -> { while (c) d(); }), e -> { return; }); g();", true,
       ")2 {2 )2 )2 ;2 }2 )1 {1 ;1 }1 )0 ;0 )0 ;0", 0},
      {"an unclosed call is forgotten at the next keyword", "if (a( { b; } while (c) d;", false,
       "{2 ;2 }2 )0 ;0", 0},
      {"a stray ) is still reported", "f(() -> { g(); })); h();", true,
       ")1 {1 )1 ;1 }1 )0 )0 ;0 )0 ;0", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScannerOptions o = plain_options();
    o.java_mode = c.java;
    Scanner s(o);
    ASSERT_TRUE(s.set_text(c.text.data(), c.text.size()));
    std::string depths;
    // The count is asked for after the token has been scanned, so a ")" is noted with the
    // parentheses still open once it has closed its own.
    for (Token t = s.scan_token(); t.kind != TOKEN_END; t = s.scan_token()) {
      // A parenthesis has no token kind of its own; it is plain text that can be told by its
      // character.
      const bool other_paren = t.kind == TOKEN_OTHER && t.ch == ')';
      if (t.kind != TOKEN_OPEN_BRACE && t.kind != TOKEN_CLOSE_BRACE &&
          t.kind != TOKEN_SEMICOLON && !other_paren)
        continue;
      if (!depths.empty()) depths += ' ';
      depths += s.data()[t.start];
      depths += std::to_string(s.paren_depth());
    }
    EXPECT_EQ(depths, c.depths);
    EXPECT_EQ(s.error_count(), c.errors);
  }
}

// --- Markers ------------------------------------------------------------------------------------

struct MarkerCase {
  // One text that begins with a marker, and what its first token must hold. An id of 0 goes with
  // has_id false in these cases, so the id says something only together with the flag.
  const char* name;
  std::string text;
  std::string configured;  // configured word
  TokenKind kind;
  bool has_id;
  std::uint32_t id;
  // A title or raw text without its surrounding blanks and line ends and without the common
  // indentation: "My title" and "second line" both lose the six blanks in front of them.
  std::string marker_text;
  std::string after;  // the next tokens
};

// A raw block is copied up to an end marker that stands as a comment by itself. An end marker
// inside a string literal is part of the copied text, since cutting there would lose the rest of
// the line.
TEST(SourceScannerTest, MarkerComments) {
  const MarkerCase cases[] = {
      {"segment with id and title", "   /* Zentavir ( 12\r\n      My title\r\n      second line */\r\nx;",
       "Zentavir", TOKEN_MARKER_SEGMENT_START, true, 12, "My title\r\nsecond line", "x [;] $"},
      {"segment without id", "/* Zentavir ( */ x;", "Zentavir", TOKEN_MARKER_SEGMENT_START, false, 0,
       "", "x [;] $"},
      {"segment title on the marker line", "/* Zentavir ( 3 Title */", "Zentavir",
       TOKEN_MARKER_SEGMENT_START, true, 3, "Title", "$"},
      {"block title", "/* Zentavir :\r\n   Block title */\r\n{", "Zentavir", TOKEN_MARKER_BLOCK_TITLE,
       false, 0, "Block title", "[{] $"},
      {"raw text", "/* Zentavir < */\r\nint x = {1};\r\n/* Zentavir > */ y;", "Zentavir",
       TOKEN_MARKER_RAW, false, 0, "int x = {1};", "y [;] $"},
      {"raw text ends only at its own end marker",
       "/* Zentavir < */\r\ns = \"/* Zentavir > */\";\r\n/* Zentavir > */\r\nz;", "Zentavir",
       TOKEN_MARKER_RAW, false, 0, "s = \"/* Zentavir > */\";", "z [;] $"},
      {"raw block of the built-in word with an edition",
       "/* Zentavir(C++) < */\r\na {\r\n/* Zentavir(C++) > */", "Other", TOKEN_MARKER_RAW, false, 0,
       "a {", "$"},
      {"configured word", "/* Other F */ int f()", "Other", TOKEN_MARKER_FUNCTION, false, 0, "",
       "int f ( ) $"},
      {"built-in word while another is configured", "/* Zentavir C */", "Other",
       TOKEN_MARKER_CLASS_START, false, 0, "", "$"},
      {"separator", "/* Zentavir - */", "Zentavir", TOKEN_MARKER_SEPARATOR, false, 0, "", "$"},
      {"empty statement", "/* Zentavir = */", "Zentavir", TOKEN_MARKER_EMPTY_STATEMENT, false, 0, "",
       "$"},
      {"class end", "/* Zentavir E */", "Zentavir", TOKEN_MARKER_CLASS_END, false, 0, "", "$"},
      {"segment end", "/* Zentavir ) */", "Zentavir", TOKEN_MARKER_SEGMENT_END, false, 0, "", "$"},
  };
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScannerOptions o = plain_options();
    // With "Other" configured, neither word passed here is the built-in one. The cases that still
    // find its markers show that it is accepted beside the configured word, so sources written
    // under another setting keep their structure.
    o.words = make_marker_words(c.configured.c_str(), "Alt");
    Scanner s(o);
    ASSERT_TRUE(s.set_text(c.text.data(), c.text.size()));
    Token t = s.scan_token();
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.has_id, c.has_id);
    EXPECT_EQ(t.id, c.id);
    EXPECT_EQ(s.marker_text(t), c.marker_text);
    EXPECT_TRUE(s.markers_seen());
    // render goes on behind the token already taken, so the expected rest does not repeat the
    // marker. It also shows that the scanner resumed at the right place, for instance behind the
    // end marker of a raw block.
    EXPECT_EQ(render(s), c.after);
    EXPECT_EQ(s.error_count(), 0u);
  }
}

TEST(SourceScannerTest, OrdinaryCommentsThatLookLikeMarkers) {
  const std::string texts[] = {
      "/* Zentaviz F */ a",    // last letter differs
      "/* Zentavir X */ a",    // letter not in the table
      "/*Zentavir F */ a",     // no blank after "/*"
      "/* Zentavir  F */ a",   // two blanks
      "/* ZentavirF */ a",     // no blank after the word
      "/* Zentavir > */ a",    // a raw end without a start
      "/* Zentavir(C++ V */ a" // edition without ")"
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Scanner s(plain_options());
    ASSERT_TRUE(s.set_text(text.data(), text.size()));
    Token t = s.scan_token();
    EXPECT_EQ(t.kind, TOKEN_OTHER);
    // The comment is skipped but not forgotten: it is recorded in the gap before "a", the first
    // token.
    EXPECT_TRUE(t.comment_before);
    EXPECT_FALSE(s.markers_seen());
  }
}

// --- Messages -----------------------------------------------------------------------------------

class ErrorFileTest : public ::testing::Test {
 protected:
  // Simulated disk failures are global state. They are cleared on both sides of a test, so that a
  // failure left armed neither enters this test nor reaches the next one.
  ErrorFileTest() { dos_file_clear_failures(); }
  ~ErrorFileTest() override {
    dos_file_clear_failures();
    // A write that meets a full disk sets this global, and later tests must not start with it set.
    full_disk_drive = 0;
  }
  TempSettingsDir dir_;
  // Message boxes are collected in a list for the tests to compare.
  ScopedRecordingHost boxes_;
};

struct ErrorCase {
  const char* name;
  std::string text;
  std::string expected;  // the error file's contents
  bool old_file = false;
  // Handed to the scanner as it is. The value 1 in the preprocessor case is a column counted from
  // 1: "#define X" behind two blanks starts in column 3 and is reported, "#define Y" at the start
  // of its line is not.
  std::int16_t preprocessor_column = -1;
};

TEST_F(ErrorFileTest, BrokenInputsGiveTheirExactLines) {
  const ErrorCase cases[] = {
      {"comment without end", "a;\r\n/* x\r\ny", "Line 2: error: end of comment not found.\r\n"},
      {"string exceeds line", "s = \"abc\r\n;", "Line 1: error: string exceeds line.\r\n"},
      {"character literal exceeds line", "c = 'a\r\n;", "Line 1: error: string exceeds line.\r\n"},
      {"suppressed line feed in a string", "s = \"ab\\\r\ncd\";",
       "Line 1: warning: String after suppressed line feed has wrong indent.\r\n"},
      {"end of file in a string", "x;\r\ns = \"abc",
       "Line 2: error: unexpected end of file.\r\n"},
      {"unexpected close parenthesis", "a);\r\nb;", "Line 1: error: unexpected ')' found.\r\n"},
      {"preprocessor column", "x;\r\n  #define X 1\r\n#define Y 2\r\n",
       "Line 2: warning: Preprocessor statement starting in column 3.\r\n", false, 1},
      {"options block without end", "/* Zentavir V6.0 */\r\n/* Zentavir O\r\nIf=vertical\r\n",
       "Line 2: error: Zentavir O - comment cannot be scanned.\r\n"},
      {"later version", "/* Zentavir V7.0 */\r\nx;",
       "Line 1: warning: Source of this format may be not correctly analysed.\r\n"},
      {"old version", "/* Zentavir V2.9 */\r\nx;",
       "Line 1: warning: Source of this format may be not correctly analysed.\r\n", true},
      {"two-digit major version is later, not older", "/* Zentavir V10.0 */",
       "Line 1: warning: Source of this format may be not correctly analysed.\r\n"},
      {"segment id beyond 32 bits", "x;\r\n/* Zentavir ( 4294967296 */",
       "Line 2: error: Unexpected Zentavir comment.\r\n"},
      {"marker right after inline assembler", "__asm /* Zentavir - */ x;",
       "Line 1: error: Unexpected Zentavir comment.\r\n"},
      {"raw block without end", "/* Zentavir < */\r\nabc\r\n",
       "Line 3: error: unexpected end of file.\r\n"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a document path of its own, and so its own error file; the messages of one
    // case cannot be taken for those of another.
    const std::string doc = dir_.fresh_path() + ".CPP";
    const std::string err = make_error_file_name(doc.c_str());
    {
      ErrorFile errors(err, doc);
      ScannerOptions o = plain_options();
      o.preprocessor_column = c.preprocessor_column;
      SourceHeaderValues values;
      Scanner s(o, &errors, &values);
      ASSERT_TRUE(s.set_text(c.text.data(), c.text.size()));
      // The tokens are thrown away; the loop runs to the end so that the scanner meets and reports
      // what is wrong.
      while (s.scan_token().kind != TOKEN_END) {
      }
      EXPECT_EQ(s.old_file(), c.old_file);
      EXPECT_TRUE(errors.exists());
      // The file is closed before it is read back below, so the comparison sees everything that
      // was written; 0 means that closing worked.
      EXPECT_EQ(errors.close(), 0);
      values.release();
    }
    EXPECT_EQ(TempSettingsDir::read(err), c.expected);
  }
  // While the error file can be written, messages go there and no box appears.
  EXPECT_TRUE(boxes_.host.boxes.empty());
}

// The comment table grows with the file: a source with hundreds of documentation comments
// opens; only a table bound that is reached gives error 414, at the comment that reaches it.
TEST_F(ErrorFileTest, ManyMultiLineCommentsOpenUntilTheTableBound) {
  std::string many_comments;
  for (int i = 0; i < 300; ++i) many_comments += "/* a\r\nb */ x;\r\n";
  struct Case {
    std::size_t bound;
    std::string expected;
  };
  const Case cases[] = {
      {kMaxCommentSpans, ""},
      {256, "Line 512: error: too many multi-line comments.\r\n"},
  };
  for (const Case& c : cases) {
    const std::string doc = dir_.fresh_path() + ".CPP";
    const std::string err = make_error_file_name(doc.c_str());
    ErrorFile errors(err, doc);
    ScannerOptions o = plain_options();
    o.max_comment_spans = c.bound;
    SourceHeaderValues values;
    Scanner s(o, &errors, &values);
    ASSERT_TRUE(s.set_text(many_comments.data(), many_comments.size()));
    while (s.scan_token().kind != TOKEN_END) {
    }
    // No message means no error file: the object alone creates nothing, so the case that expects
    // an empty text must find no file either.
    EXPECT_EQ(errors.exists(), !c.expected.empty()) << c.bound;
    errors.close();
    values.release();
    if (!c.expected.empty()) {
      EXPECT_EQ(TempSettingsDir::read(err), c.expected);
    }
  }
}

// Of the five reports three are written. The second 401 is dropped without being counted, and the
// 402 after stop() neither reaches the file nor changes a count, which leaves one error and two
// warnings.
TEST_F(ErrorFileTest, CountsFirstLineAndOnceOnlyEndOfFile) {
  const std::string doc = dir_.fresh_path() + ".CPP";
  const std::string err = make_error_file_name(doc.c_str());
  ASSERT_EQ(err.substr(err.size() - 4), ".ERR");
  ErrorFile errors(err, doc);
  // The file comes into being with the first message.
  EXPECT_FALSE(errors.exists());
  errors.report_parse_error(12, 7, 0, false);    // 412 as a warning
  errors.report_parse_error(401, 9, 0, true);
  errors.report_parse_error(1, 11, 0, true);     // 401 again: not written
  // The third argument is the number that goes into the text of the message, here the column 5.
  errors.report_parse_error(432, 12, 5, false);
  errors.stop();
  errors.report_parse_error(402, 13, 0, true);   // after a fatal stop: nothing
  EXPECT_EQ(errors.errors(), 1u);
  EXPECT_EQ(errors.warnings(), 2u);
  EXPECT_EQ(errors.first_error_line(), 7u);
  EXPECT_EQ(errors.close(), 0);
  EXPECT_EQ(TempSettingsDir::read(err),
            "Line 7: warning: unable to assign preprocessor command to a construct.\r\n"
            "Line 9: error: unexpected end of file.\r\n"
            "Line 12: warning: Preprocessor statement starting in column 5.\r\n");
}

TEST_F(ErrorFileTest, FilesThatCannotBeWrittenAreNamedOnceAndMessagesCountAsErrors) {
  struct Case {
    const char* name;
    std::string document;
    std::string error_file;
  };
  const std::string doc_err = dir_.path("LISTING.err");
  // A document that already ends in .ERR would share its name, apart from case, with its own error
  // file. The messages must not be written over the source, which is why the document's contents
  // are compared at the end.
  const Case cases[] = {
      {"document named *.ERR", doc_err, make_error_file_name(doc_err.c_str())},
      {"directory missing", dir_.path("x.cpp"), dir_.path("missing") + "/" + "x.ERR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.write(c.document, "original");
    // The recorder lives as long as the fixture, so boxes of the previous case have to go before
    // this one is counted.
    boxes_.host.boxes.clear();
    {
      ErrorFile errors(c.error_file, c.document);
      // Reported as a warning, yet counted as an error below: a message that cannot be written
      // down counts as an error, whatever its own severity.
      errors.report_parse_error(430, 1, 0, false);
      errors.report_parse_error(411, 4, 0, true);
      EXPECT_FALSE(errors.exists());
      EXPECT_EQ(errors.errors(), 2u);
      EXPECT_EQ(errors.warnings(), 0u);
    }
    // The count is taken after the ErrorFile has been destroyed, so a second box shown while
    // closing would be noticed too. It is an ASSERT because the next line reads the first element.
    ASSERT_EQ(boxes_.host.boxes.size(), 1u);
    EXPECT_EQ(boxes_.host.boxes[0].text, "Unable to open " + c.error_file + ".");
    EXPECT_EQ(TempSettingsDir::read(c.document), "original");
  }
}

TEST_F(ErrorFileTest, FullDiskMakesTheFileUnusable) {
  const std::string doc = dir_.fresh_path() + ".CPP";
  ErrorFile errors(make_error_file_name(doc.c_str()), doc);
  errors.report_parse_error(404, 2, 0, true);
  // The failure is armed after the first message, so that one line is already in the file when the
  // disk fills up.
  dos_file_fail_at(DOS_OP_WRITE, 1, DOS_ERROR_DISK_FULL, true);
  errors.report_parse_error(430, 3, 0, false);
  EXPECT_NE(full_disk_drive, 0);
  errors.report_parse_error(430, 4, 0, false);  // only counted now, as an error
  EXPECT_EQ(errors.errors(), 2u);
  EXPECT_EQ(errors.warnings(), 1u);
  // The failure is lifted before closing and reading back, so neither is disturbed and the file
  // shows what had reached it.
  dos_file_clear_failures();
  errors.close();
  // The message that met the full disk leaves no partial line behind.
  EXPECT_EQ(TempSettingsDir::read(errors.path()), "Line 2: error: 'else' without matching 'if'.\r\n");
}

// --- Header candidates -------------------------------------------------------------------------

class SettingsGuard {
 public:
  // The copy is made in the initialiser list, before the body empties the marker words, so the
  // destructor brings back the words as they were.
  SettingsGuard() : saved_(settings) { set_marker_words("", ""); }
  ~SettingsGuard() { settings = saved_; }

 private:
  Settings saved_;
};

// Three searches over the same header text, each giving an offset and a length. Qualifiers are
// left out of a function name ("~A" for "A::~A()"), while an operator keeps its symbols, even the
// parentheses of "operator()". For classes, a "class" within template brackets does not count, and
// of "EXPORT_API Widget" the second word is the name.
TEST(SourceScannerTest, NameFinders) {
  SettingsGuard guard;
  struct Case {
    const char* text;
    bool java;
    std::string function;
    std::string class_name;
    std::string class_keyword;
  };
  const Case cases[] = {
      {"int main(int argc, char** argv)", false, "main", "", ""},
      {"/* doc */ static int\r\ncount_lines(const char* t) const", false, "count_lines", "", ""},
      {"A::~A()", false, "~A", "", ""},
      {"bool operator==(const A& o) const", false, "operator==", "", ""},
      {"void operator()(int x)", false, "operator()", "", ""},
      {"void* operator new[](size_t n)", false, "operator new[]", "", ""},
      {"int _far __export f(void)", false, "f", "", ""},
      {"(*fp)(int)", false, "", "", ""},
      {"int f(\"abc)", false, "", "", ""},  // the scan finds an error
      {"class A : public B", false, "", "A", "class"},
      {"template <class T> struct Box", false, "", "Box", "struct"},
      {"struct S final : Base", false, "", "S", "struct"},
      {"class EXPORT_API Widget", false, "", "Widget", "class"},
      {"public class List<T> extends Base<T> implements I", true, "", "List", "class"},
      {"interface Shape", true, "", "Shape", "interface"},
      {"typedef struct", false, "", "", "struct"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The finders take no options, so the Java mode reaches them through the global settings; the
    // guard above puts the old value back.
    settings.java_mode = c.java;
    std::size_t offset = 99;
    // A length of 0 stands for "no name found" and compares equal to the empty string in the
    // table.
    std::size_t n = find_function_name(c.text, &offset);
    EXPECT_EQ(std::string(c.text + offset, n), c.function);
    n = find_class_name(c.text, &offset);
    EXPECT_EQ(std::string(c.text + offset, n), c.class_name);
    n = find_class_keyword(c.text, &offset);
    EXPECT_EQ(std::string(c.text + offset, n), c.class_keyword);
  }
}

// A candidate may be present and still not acceptable. An initialiser list, a throw clause, a
// preprocessor line before the "{" or an operator behind the ")" each rule it out, but the range
// of the header is filled in all the same. A trailing "const" belongs to the header unless a
// comment stands between it and the ")".
TEST(SourceScannerTest, FunctionHeaderTails) {
  struct Case {
    const char* text;
    bool acceptable;
    std::string header;  // header_start to header_end
  };
  const Case cases[] = {
      {"int f(int a) const {", true, "int f(int a) const"},
      {"x = 1;\r\nvoid g() {", true, "void g()"},
      {"A::A() : x(1) {", false, "A::A()"},
      {"void f() throw() {", false, "void f() throw"},
      {"void f() /* note */ const {", true, "void f()"},
      {"R operator()() {", true, "R operator()()"},
      {"int f()\r\n#ifdef X\r\n{", false, "int f()"},
      {"a = b(c) + 1 {", false, "a = b(c)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Scanner s(plain_options());
    ASSERT_TRUE(s.set_text(c.text, std::strlen(c.text)));
    Token t;
    // The candidate describes the statement scanned so far, so it is read as soon as the first "{"
    // has been returned.
    do t = s.scan_token();
    while (t.kind != TOKEN_OPEN_BRACE && t.kind != TOKEN_END);
    const FunctionCandidate& f = s.function_candidate();
    ASSERT_TRUE(f.present);
    EXPECT_EQ(f.acceptable(), c.acceptable);
    EXPECT_EQ(std::string(s.data() + f.header_start, f.header_end - f.header_start), c.header);
  }
}

// Two statements with "struct" in different roles. In the first, "typedef" stands before the
// keyword, so keyword_first is false; in the second the keyword opens the statement but merely
// names the return type of a function.
TEST(SourceScannerTest, ClassCandidateOfAStatement) {
  const std::string text = "typedef struct tag { int a; } T;\r\nstruct S *make(void) {";
  Scanner s(plain_options());
  ASSERT_TRUE(s.set_text(text.data(), text.size()));
  Token t = s.scan_token();  // typedef
  t = s.scan_token();
  ASSERT_EQ(t.kind, TOKEN_CLASS);
  t = s.scan_token();  // tag
  t = s.scan_token();
  ASSERT_EQ(t.kind, TOKEN_OPEN_BRACE);
  EXPECT_FALSE(s.class_candidate().keyword_first);
  EXPECT_EQ(std::string(s.data() + s.class_candidate().name_start, 3), "tag");
  // Passes over the members up to the "}". Testing for the end as well keeps a scanner that loses
  // the brace from looping forever.
  while ((t = s.scan_token()).kind != TOKEN_CLOSE_BRACE && t.kind != TOKEN_END) {
  }
  s.scan_token();  // T
  ASSERT_EQ(s.scan_token().kind, TOKEN_SEMICOLON);
  t = s.scan_token();
  ASSERT_EQ(t.kind, TOKEN_CLASS);
  while ((t = s.scan_token()).kind != TOKEN_OPEN_BRACE && t.kind != TOKEN_END) {
  }
  // The ";" before this statement started a new candidate, so nothing of "typedef struct tag" may
  // be left in it.
  EXPECT_TRUE(s.class_candidate().keyword_first);
  EXPECT_TRUE(s.class_candidate().paren_seen);
  // Class and function candidate are filled side by side for one statement. Here the "(" of
  // "(void)" sets paren_seen, and the function header is the acceptable reading.
  EXPECT_TRUE(s.function_candidate().acceptable());
}

// --- The whole file in memory -------------------------------------------------------------------

TEST(SourceScannerTest, LongFileIsReadWholeWithItsLinesAndColumns) {
  TempSettingsDir dir;
  // Filler lines with tabs and LF alone, then a function header that straddles offset
  // 30,000 and a statement beyond 60,000.
  std::string file;
  int lines = 0;
  // Each filler line has 8 bytes, so the loop stops after 3,749 lines at 29,992 bytes. The first
  // line of the header is 30 characters long and thus crosses offset 30,000 of the file.
  while (file.size() < 29990) {
    file += "\tx = 1;\n";
    ++lines;
  }
  file += "int straddling_function(int a,\n\t\t\tint b)\n{\n";
  lines += 3;
  // lines counts the complete lines so far, and the "{" stands on the last of the three just
  // added, so the count is its line number.
  const std::uint32_t brace_line = static_cast<std::uint32_t>(lines);
  while (file.size() < 70000) {
    file += "\ty = 2;\n";
    ++lines;
  }
  file += "}\nlast;\n";
  const std::string path = dir.path("long.cpp");
  dir.write(path, file);

  TextStream* stream = stream_open(path.c_str(), nullptr, DOS_OPEN_READ, STREAM_EXPAND_TABS | STREAM_NORMALIZE_LINE_ENDS);
  ASSERT_NE(stream, nullptr);
  Scanner s(plain_options());
  ASSERT_TRUE(s.load(stream));
  // The stream can go before the first token is scanned, because load has taken the whole text
  // into memory.
  stream_close(stream);

  Token t;
  std::uint32_t braces = 0;
  while ((t = s.scan_token()).kind != TOKEN_END) {
    if (t.kind == TOKEN_OPEN_BRACE) {
      ++braces;
      const FunctionCandidate& f = s.function_candidate();
      ASSERT_TRUE(f.acceptable());
      EXPECT_EQ(std::string(s.data() + f.name_start, f.name_end - f.name_start),
                "straddling_function");
      // The file was written with LF and three tabs before "int b". The stream turns these into CR
      // LF and 24 blanks, and as the header itself starts in column 0 there is no common
      // indentation to remove.
      EXPECT_EQ(s.construct_text(f.header_start, f.header_end),
                "int straddling_function(int a,\r\n" + std::string(24, ' ') + "int b)");
      EXPECT_EQ(t.line, brace_line);
    }
    if (t.kind == TOKEN_OTHER && std::string(s.data() + t.start, t.end - t.start) == "last") {
      // The "}" stands on the line after the last filler line and "last" on the one after that,
      // hence plus 2.
      EXPECT_EQ(t.line, static_cast<std::uint32_t>(lines + 2));
      EXPECT_EQ(s.column_of(t.start), 0u);
    }
  }
  // The checks within the loop run once per "{", so this count also proves that they ran at all.
  EXPECT_EQ(braces, 1u);
  EXPECT_EQ(s.error_count(), 0u);
  EXPECT_EQ(s.column_of(s.find("y = 2", 0)), 8u);  // the tab expanded
}

TEST(SourceScannerTest, NameFinderRunsWhileAParseIsUnderWay) {
  SettingsGuard guard;
  const std::string text = "int outer(void) { if (a) { b(); } }";
  Scanner s(plain_options());
  ASSERT_TRUE(s.set_text(text.data(), text.size()));
  // Six tokens: "int", "outer", "(", "void", ")" and "{".
  for (int i = 0; i < 6; ++i) s.scan_token();  // up to "{"
  ASSERT_TRUE(s.function_candidate().acceptable());
  std::size_t offset = 0;
  // "static " and "long " take 7 and 5 characters, so the name starts at offset 12 and has 5
  // letters.
  EXPECT_EQ(find_function_name("static long inner(char c)", &offset), 5u);
  EXPECT_EQ(offset, 12u);
  const FunctionCandidate& f = s.function_candidate();
  // Read again after the finder has scanned a text of its own: the candidate of the running parse
  // must still name "outer", and the tokens below go on behind the first "{".
  EXPECT_EQ(std::string(s.data() + f.name_start, f.name_end - f.name_start), "outer");
  EXPECT_EQ(render(s), "[if] ( a ) [{] b ( ) [;] [}] [}] $");
}

// --- Texts ------------------------------------------------------------------------------------

TEST(SourceScannerTest, ConstructTextsLoseTheirCommonIndentation) {
  // The smallest indentation is taken off every line, and the first line counts with its column in
  // the file even where the cut starts behind other text. In "x; { y(1," the "y" stands in column
  // 5 and the next line is indented by 6, so one blank stays. Preprocessor lines do not take part
  // in finding the smallest value; one with less indentation, such as "#if X" in column 2 against
  // 6, loses just the blanks it has.
  struct Case {
    const char* name;
    std::string text;
    std::string from;  // the text is cut from the first occurrence of this to the end
    std::string expected;
  };
  const Case cases[] = {
      {"first line measured from its original column", "      a = 1;\r\n      b = 2;\r\n", "a",
       "a = 1;\r\nb = 2;"},
      {"deeper lines keep the difference", "   f(a,\r\n     b);", "f", "f(a,\r\n  b);"},
      {"first character after other text on its line", "x; { y(1,\r\n      2);", "y",
       "y(1,\r\n 2);"},
      {"preprocessor lines lose the same indentation",
       "      a;\r\n      #ifdef X\r\n      b;\r\n        #endif\r\n", "a",
       "a;\r\n#ifdef X\r\nb;\r\n  #endif"},
      {"preprocessor lines do not set it", "      a;\r\n  #if X\r\n      b;", "a",
       "a;\r\n#if X\r\nb;"},
      {"continuations of preprocessor lines", "   a;\r\n   #define M(x) \\\r\n    x\r\n   b;", "a",
       "a;\r\n#define M(x) \\\r\n x\r\nb;"},
      {"only preprocessor lines", "    #if A\r\n    #endif", "#", "#if A\r\n#endif"},
      {"blank lines inside", "   a;\r\n\r\n   \r\n   b;", "a", "a;\r\n\r\n\r\nb;"},
      {"surrounding blanks and line ends cut", "\r\n   \r\n   a;  \r\n\r\n", "\r", "a;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scanner s(plain_options());
    ASSERT_TRUE(s.set_text(c.text.data(), c.text.size()));
    std::uint32_t start = s.find(c.from.c_str(), 0);
    ASSERT_NE(start, Scanner::npos);
    EXPECT_EQ(s.construct_text(start, s.length()), c.expected);
  }
}

TEST(SourceScannerTest, CommentsOnTheSameLine) {
  const std::string text = "a = 1; /* one */ // two\r\nb; /* Zentavir - */\r\nc; /* open\r\n";
  Scanner s(plain_options());
  ASSERT_TRUE(s.set_text(text.data(), text.size()));
  // Offsets count from the start of the text, and the search begins right behind the ";". No token
  // has been scanned, so the loaded text is enough for this call.
  std::uint32_t after_a = s.find(";", 0) + 1;
  // Both comments behind the statement are taken, and the result stops before the line end.
  EXPECT_EQ(s.end_of_line_comments(after_a), s.find("\r\n", 0));
  std::uint32_t after_b = s.find("b;", 0) + 2;
  // Getting back the offset that was passed in means that no comment belongs to the statement.
  EXPECT_EQ(s.end_of_line_comments(after_b), after_b);  // a marker is no user comment
  std::uint32_t after_c = s.find("c;", 0) + 2;
  EXPECT_EQ(s.end_of_line_comments(after_c), after_c);  // a comment without end
}

TEST(SourceScannerTest, MultiLineCommentTable) {
  const std::string text = "a; /* one\r\n two */ b; /* single */\r\nc /* x\r\n\r\n y */;";
  Scanner s(plain_options());
  ASSERT_TRUE(s.set_text(text.data(), text.size()));
  // The table is filled while tokens are scanned, so the whole text is read before it is examined.
  while (s.scan_token().kind != TOKEN_END) {
  }
  // Four comments are in the text but two entries are expected: one that begins and ends on the
  // same line is not entered, and a search inside it gives null.
  ASSERT_EQ(s.comment_spans().size(), 2u);
  EXPECT_EQ(s.comment_spans()[0].first_line, 1u);
  EXPECT_EQ(s.comment_spans()[0].last_line, 2u);
  EXPECT_EQ(s.comment_spans()[1].first_line, 3u);
  EXPECT_EQ(s.comment_spans()[1].last_line, 5u);
  EXPECT_NE(s.comment_span_at(s.find("two", 0)), nullptr);
  EXPECT_EQ(s.comment_span_at(s.find("single", 0)), nullptr);
}

TEST(SourceScannerTest, TextEndsAtNulOrEndOfFileCharacter) {
  // The blank behind \x1A also ends the escape; a "b" directly after it would be read as another
  // hexadecimal digit.
  const char text[] = "a;\x1A b;";
  Scanner s(plain_options());
  // The size is passed without the byte 0 that the compiler adds, so in this first text the
  // end-of-file character is the one thing that can cut it.
  ASSERT_TRUE(s.set_text(text, sizeof text - 1));
  EXPECT_EQ(render(s), "a [;] $");
  const char with_nul[] = "x\0y;";
  // The same scanner takes a second text and starts over with it; nothing of the end reached
  // before may remain.
  ASSERT_TRUE(s.set_text(with_nul, sizeof with_nul - 1));
  EXPECT_EQ(render(s), "x $");
}

// A text read from a stream ends at its first byte 0 or end-of-file character, and its tabs
// are expanded as that text alone reads: a quote behind the end closes no literal of it. A
// byte 0 before the end is an error; an end-of-file character is not.
TEST(SourceScannerTest, TabsOfATextCutAtItsEndAreExpandedAsItReads) {
  struct Case {
    const char* name;
    // May hold a byte 0 in the middle, hence the string literals with the suffix s, which keep
    // their full length.
    std::string bytes;
    std::string text;
    unsigned errors;
  };
  using namespace std::string_literals;
  // A tab within a closed literal stays a tab, one within an open literal is expanded to the next
  // multiple of 8. In the first case the only closing quote lies behind the end of the text, so
  // the literal counts as open: four characters stand before the tab and it becomes four blanks.
  // In the second there are five characters and three blanks.
  const Case cases[] = {
      {"open quote cut by end of file", "asm\"\t\xdc\x1a\""s, "asm\"    \xdc", 0},
      {"open char quote cut by end of file", "c = '\t\x1a'"s, "c = '   ", 0},
      {"open quote cut by a byte 0", "s(\"\t\0\""s, "s(\"     ", 1},
      {"closed literal before end of file", "s(\"\t\");\x1a\""s, "s(\"\t\");", 0},
      {"closed literal before a byte 0", "s(\"\t\");\0\"x"s, "s(\"\t\");", 1},
      {"tab behind the end", "x;\x1a\"\t\""s, "x;", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteSource source(ByteVector(c.bytes.begin(), c.bytes.end()));
    ASSERT_NE(source.stream, nullptr);
    // The flags have to be set before load, since the tabs are expanded while the stream is read.
    ASSERT_EQ(stream_set_flags(source.stream, STREAM_EXPAND_TABS | STREAM_NORMALIZE_LINE_ENDS), 0);
    Scanner s(plain_options());
    ASSERT_TRUE(s.load(source.stream));
    EXPECT_EQ(std::string(s.data(), s.length()), c.text);
    EXPECT_EQ(s.error_count(), c.errors);
  }
}


// --- Fixtures -----------------------------------------------------------------------------------

std::string fixture(const char* name) {
  // Read in binary mode so that line ends arrive as they are stored. A missing file gives an empty
  // string and no message here; it shows in the expectations of the test.
  std::ifstream in(std::string(ZENT_TEST_DATA_DIR) + "/source/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Loads a fixture through a file stream as a parse reads a source (tabs expanded, CR LF).
bool load_fixture(Scanner& s, const char* name, TempSettingsDir& dir) {
  const std::string path = dir.path(name);
  dir.write(path, fixture(name));
  TextStream* stream =
      stream_open(path.c_str(), nullptr, DOS_OPEN_READ, STREAM_EXPAND_TABS | STREAM_NORMALIZE_LINE_ENDS);
  // Reported through the result, so the caller's ASSERT_TRUE ends the test before anything is
  // scanned.
  if (!stream) return false;
  bool ok = s.load(stream);
  stream_close(stream);
  return ok;
}

// As render, with the arguments of markers.
std::string render_with_markers(Scanner& s) {
  // Unlike render it has no limit on the number of tokens and relies on the scanner reaching the
  // end. Titles, raw texts, segment ids and the lines of opening braces are printed as well, so a
  // single comparison covers them.
  std::string out;
  for (;;) {
    Token t = s.scan_token();
    std::string piece;
    switch (t.kind) {
      case TOKEN_MARKER_SEGMENT_START:
        // A dash stands for a segment without an id, which would otherwise look the same as one
        // with the id 0.
        piece = "<(" + (t.has_id ? std::to_string(t.id) : std::string("-")) + ":" + s.marker_text(t) + ">";
        break;
      case TOKEN_MARKER_BLOCK_TITLE: piece = "<::" + s.marker_text(t) + ">"; break;
      case TOKEN_MARKER_RAW: piece = "<raw:" + s.marker_text(t) + ">"; break;
      case TOKEN_MARKER_HEADER: piece = "<V>"; break;
      case TOKEN_MARKER_OPTIONS: piece = "<O>"; break;
      case TOKEN_MARKER_SEGMENT_END: piece = "<)>"; break;
      case TOKEN_MARKER_SEPARATOR: piece = "<->"; break;
      case TOKEN_MARKER_EMPTY_STATEMENT: piece = "<=>"; break;
      case TOKEN_MARKER_FUNCTION: piece = "<F>"; break;
      case TOKEN_OPEN_BRACE: piece = "[{]@" + std::to_string(t.line); break;
      case TOKEN_CLOSE_BRACE: piece = "[}]"; break;
      case TOKEN_SEMICOLON: piece = "[;]"; break;
      case TOKEN_END: piece = "$"; break;
      case TOKEN_OTHER: piece = std::string(s.data() + t.start, t.end - t.start); break;
      default: piece = "[" + std::string(s.data() + t.start, t.end - t.start) + "]"; break;
    }
    // A function header is complete when its "{" has been returned, so the candidate is asked at
    // that point. At the brace of an "if" it is not acceptable and nothing is added.
    if (t.kind == TOKEN_OPEN_BRACE && s.function_candidate().acceptable()) {
      const FunctionCandidate& f = s.function_candidate();
      piece += "(function " + std::string(s.data() + f.name_start, f.name_end - f.name_start) + ")";
    }
    if (!out.empty()) out += ' ';
    out += piece;
    if (t.kind == TOKEN_END) return out;
  }
}

TEST(SourceScannerTest, WrittenFileFixture) {
  TempSettingsDir dir;
  // Filled by the scanner as it passes the header and options markers, so the values are compared
  // after the text has been rendered to its end.
  SourceHeaderValues values;
  Scanner s(plain_options(), nullptr, &values);
  ASSERT_TRUE(load_fixture(s, "marked.cpp", dir));
  EXPECT_EQ(render_with_markers(s),
            "<V> <O> <(1:Top level> <-> static int count [;] <F> int main ( int argc , char * * argv ) "
            "[{]@19(function main) <(2:Arguments\r\nof the program> [if] ( argc > 1 ) [{]@24 "
            "<raw:printf(\"{%s}\\n\", argv[1]);> [}] <)> <::Counting> [{]@32 count + + [;] <-> <=> [}] "
            "[return] 0 [;] [}] <)> $");
  EXPECT_EQ(s.error_count() + s.warning_count(), 0u);
  EXPECT_FALSE(s.old_file());
  // The texts are pointers that may be null, and comparing null as a string would fail without
  // saying that the value is missing; hence the ASSERT first.
  ASSERT_NE(values.last_modification, nullptr);
  EXPECT_STREQ(values.last_modification, "02.03.2024 14:05 Anna");
  ASSERT_NE(values.short_info, nullptr);
  EXPECT_STREQ(values.short_info,
               "Fixture of a written file; its short information has a line that was broken after "
               "its 79th character.");
  EXPECT_EQ(values.if_vertical, 1);
  EXPECT_EQ(values.level_numbers, 1);
  EXPECT_EQ(values.line_numbers, 0);
  // The flag tells an id that was read from the file from a value that was merely left at its
  // start.
  EXPECT_TRUE(values.last_level_id_read);
  EXPECT_EQ(values.last_level_id, 4u);
  values.release();
}

TEST(SourceScannerTest, TabsAreExpandedBeforeColumnsCount) {
  TempSettingsDir dir;
  Scanner s(plain_options());
  ASSERT_TRUE(load_fixture(s, "plain_tabs.c", dir));
  Token t;
  while ((t = s.scan_token()).kind != TOKEN_OPEN_BRACE && t.kind != TOKEN_END) {
  }
  ASSERT_TRUE(s.function_candidate().acceptable());
  const FunctionCandidate& f = s.function_candidate();
  // "int" and five blanks put "sum" in column 8, a tab stop. Header texts are thus made of blanks,
  // and their columns do not depend on the tab width of whoever shows them.
  EXPECT_EQ(s.construct_text(f.header_start, f.header_end), "int     sum(int a,\r\n            int b)");
  t = s.scan_token();  // return
  EXPECT_EQ(s.column_of(t.start), 8u);
  EXPECT_EQ(s.end_of_line_comments(s.find(";", t.start) + 1), s.find("*/", 0) + 2);
}

}  // namespace
}  // namespace zent
