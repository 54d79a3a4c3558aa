// The source parser: the diagram a text becomes, the messages of broken texts, and the parse of a document's file.
#include "core/source/source_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/platform/dos_file.h"
#include "core/formats/element_stream.h"
#include "core/source/error_file.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/platform/profile.h"
#include "core/settings/settings.h"
#include "core/source/source_header.h"
#include "core/source/source_markers.h"
#include "core/source/source_scanner.h"
#include "core/tests/message_box_support.h"
#include "core/tests/profile_support.h"
#include "core/tests/tree_support.h"
#include "core/formats/text_stream.h"

namespace zent {
namespace {

using testing_support::TempSettingsDir;

// The input of one parse beside its text. The case tables fill it by position, in the order java,
// flags, push_functions, push_classes, keywords, so {false, 0, false, true, {}} keeps functions in
// place and pushes classes down. Swapping two of the bool fields would still compile and silently
// change what the cases test.
struct Options {
  bool java = false;
  // READ_ flags. parse() hands them whole to parse_driver and also derives two of the scanner's
  // options from them.
  std::uint16_t flags = 0;
  bool push_functions = true;
  bool push_classes = true;
  // Each entry is given to UserKeywords::add as written. An entry may carry a parameter list, as
  // in TRACE(level), which then matches TRACE(3) in the source.
  std::vector<std::string> keywords;
};

// What is left of a parse once its tree is freed. The result itself stays usable: top_texts loads
// a second tree from it.
struct Parsed {
  ParseResult result;
  std::string tree;                   // the tree read back; empty when there is none
  std::vector<std::string> messages;  // the error file's lines
  std::vector<std::uint32_t> ids;     // segment ids, depth first
};

// Appends the id of each segment before it descends into that segment's child lists, so an outer
// segment precedes the ones inside it and siblings keep their list order. A null list adds
// nothing, which ends the recursion.
void collect_ids(const Construct* list, std::vector<std::uint32_t>* ids) {
  for (const Construct* c = list; c; c = c->next) {
    if (c->kind == KIND_SEGMENT && segment_info(c)) ids->push_back(segment_info(c)->segment_id);
    // The walk takes a mutable construct, hence the cast; the callback only reads.
    for_each_child_list(0, const_cast<Construct*>(c), [&](Construct* child) {
      collect_ids(child, ids);
      return 1;
    });
  }
}

// Splits at CR LF without keeping the line ends. A text that ends in CR LF gives no empty last
// entry, and an empty text gives an empty vector, which the tests read as "no messages".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t e = text.find("\r\n", p);
    if (e == std::string::npos) e = text.size();
    out.push_back(text.substr(p, e - p));
    // At the last line without a line end this goes past the end of the text: for "a\r\nb" the
    // steps are p = 0, 3, 6 with a size of 4. The loop condition only compares, so nothing is read
    // there.
    p = e + 2;
  }
  return out;
}

// The text with its lines ended by CR LF, as the source stream delivers it.
std::string crlf(const std::string& text) {
  // Expects bare line feeds. A text that already has CR LF would come out with CR CR LF, because a
  // CR is put before each line feed without a look at what precedes it.
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Runs a text through scanner and parse_driver in memory, with only the error file on disk, and
// turns the outcome into values that can be compared. ParseFileTest builds on it for parses that
// start from a real file.
class SourceParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // last_level_id is global to the program and supplies the ids of new segments. Starting each
    // test at 0 makes the expected ids independent of the tests that ran before; TearDown puts the
    // old value back.
    saved_level_id_ = last_level_id;
    last_level_id = 0;
  }
  void TearDown() override { last_level_id = saved_level_id_; }

  // Scans and parses the source, closes the error file, reads the messages back from it, and then
  // loads the tree from the result, describes it and frees it. The caller gets plain values and
  // has nothing to free.
  Parsed parse(const std::string& source, const Options& o = Options()) {
    Parsed p;
    const std::string text = crlf(source);
    const std::string document = dir_.path("doc.c");
    const std::string error_path = dir_.path("doc.ERR");
    // Several tests call parse() more than once with the same file names. Without the deletion, a
    // parse that writes no message could be credited with the messages of the one before.
    delete_file(error_path.c_str());
    // The scanner is given the address of this object, so it is declared outside the inner block
    // and outlives the scanner.
    UserKeywords keywords;
    for (const std::string& k : o.keywords) keywords.add(k.c_str());
    ScannerOptions so;
    so.words = make_marker_words("Zentavir", "Alt");
    so.java_mode = o.java;
    so.user_keywords = &keywords;
    so.no_header_values = (o.flags & READ_NO_HEADER_VALUES) != 0;
    // Either flag asks for new segment ids, but only READ_NO_HEADER_VALUES drops the header's
    // values. With READ_NEW_SEGMENT_IDS alone the header values are still taken.
    so.new_segment_ids = (o.flags & (READ_NO_HEADER_VALUES | READ_NEW_SEGMENT_IDS)) != 0;
    SourceHeaderValues header;
    {
      // The scanner holds pointers to the error file and the header values, so it is declared
      // after them and is destroyed first.
      ErrorFile errors(error_path, document);
      Scanner scanner(so, &errors, &header);
      EXPECT_TRUE(scanner.set_text(text.data(), text.size()));
      ParseSettings settings;
      settings.push_down_functions = o.push_functions;
      settings.push_down_classes = o.push_classes;
      parse_driver(scanner, o.flags, settings, 0, &p.result);
      // The messages are read back from disk below, so the file has to be closed before that.
      errors.close();
    }
    header.release();
    p.messages = lines_of(TempSettingsDir::read(error_path));
    // A parse with errors yields a null tree here. p.tree and p.ids then stay empty, which is how
    // the tests recognise that no diagram was made.
    Construct* tree = load_parse_result(nullptr, p.result, READ_KEEP_LINES);
    if (tree) {
      p.tree = tree::describe(tree);
      collect_ids(tree, &p.ids);
    }
    free_construct_list(nullptr, tree);
    return p;
  }

  TempSettingsDir dir_;
  ScopedRecordingHost boxes_;
  std::uint32_t saved_level_id_ = 0;
};

// --- Texts without markers ------------------------------------------------------------------

struct ShapeCase {
  // Printed through SCOPED_TRACE, so a failing check names its row of the table.
  const char* name;
  const char* source;
  Options options;
  // Written in the notation of tree::describe. The number after SEGMENT# is not the segment id:
  // the marker test below has the ids 3, 12 and 13, and each of its segments prints as #0. Ids are
  // compared through Parsed::ids instead.
  const char* tree;  // the body of the top segment that wraps every plain file
};

// Rows with {} as options have both push-downs on, so a function or class in them appears inside a
// segment headed by its name, such as "main". Rows about other matters often switch a push-down
// off to keep the expected tree short. Line ends inside an expected text are CR LF, since the
// source is converted before it is scanned.
const ShapeCase kPlainShapes[] = {
    {"function pushed down into its own segment",
     "#include <stdio.h>\n"
     "\n"
     "int main(void)\n"
     "{\n"
     "  if (argc > 1) {\n"
     "    puts(\"x\");\n"
     "  } else\n"
     "    return 1;\n"
     "  return 0;\n"
     "}\n",
     {},
     "STATEMENT\"#include <stdio.h>\", SEGMENT#0{HEADER:[STATEMENT\"main\"] "
     "BODY:[FUNCTION{HEADER:[STATEMENT\"int main(void)\"] BODY:[IF{CONDITION:[STATEMENT\"argc > 1\"] "
     "THEN:[STATEMENT\"puts(\"x\");\"] ELSE:[RETURN{HEADER:[STATEMENT\"1\"]}]}, "
     "RETURN{HEADER:[STATEMENT\"0\"]}]}]}"},
    {"function stays in its list when push-down is off",
     "int f(int a) { return a; }\n",
     {false, 0, false, true, {}},
     "FUNCTION{HEADER:[STATEMENT\"int f(int a)\"] BODY:[RETURN{HEADER:[STATEMENT\"a\"]}]}"},
    {"simple statements in a row form one statement",
     "a = 1;\nb = 2; // two\n",
     {},
     "STATEMENT\"a = 1;\r\nb = 2; // two\""},
    {"the description above a function is part of its header",
     "x = 1;\n\n/* Adds one. */\nint inc(int a) { return a + 1; }\n",
     {false, 0, false, true, {}},
     "STATEMENT\"x = 1;\", FUNCTION{HEADER:[STATEMENT\"/* Adds one. */\r\nint inc(int a)\"] "
     "BODY:[RETURN{HEADER:[STATEMENT\"a + 1\"]}]}"},
    {"a brace after = is an initialiser, not a block",
     "int v[] = { 1, 2 };\n",
     {},
     "STATEMENT\"int v[] = { 1, 2 };\""},
    {"a brace initialiser after a name stays in the statement",
     "void f() {\n  T cb { nullptr };\n  g(T{1});\n}\n",
     {false, 0, false, true, {}},
     "FUNCTION{HEADER:[STATEMENT\"void f()\"] BODY:[STATEMENT\"T cb { nullptr };\r\ng(T{1});\"]}"},
    {"a block inside a function, with its text before it",
     "void f() {\n  namespace_like x\n  {\n    y();\n  }\n}\n",
     {false, 0, false, true, {}},
     "FUNCTION{HEADER:[STATEMENT\"void f()\"] BODY:[STATEMENT\"namespace_like x\", "
     "BLOCK{HEADER:[PLACEHOLDER(BLOCK, HEADER)] BODY:[STATEMENT\"y();\"]}]}"},
    {"loops, do-while and empty bodies get their placeholders",
     "while (i < n) i++;\nfor (;;) {}\ndo { x--; } while (x);\n",
     {},
     "WHILE{CONDITION:[STATEMENT\"i < n\"] BODY:[STATEMENT\"i++;\"]}, "
     "FOR{HEADER:[STATEMENT\";;\"] BODY:[PLACEHOLDER(FOR, BODY)]}, "
     "DO_WHILE{BODY:[STATEMENT\"x--;\"] CONDITION:[STATEMENT\"x\"]}"},
    {"else if chains nest in the else list",
     "if (a) x(); else if (b) y(); else z();\n",
     {},
     "IF{CONDITION:[STATEMENT\"a\"] THEN:[STATEMENT\"x();\"] ELSE:[IF{CONDITION:[STATEMENT\"b\"] "
     "THEN:[STATEMENT\"y();\"] ELSE:[STATEMENT\"z();\"]}]}"},
    {"comments between a condition and its braces open the body",
     "if (a) // why\n{\n  b();\n}\n",
     {},
     "IF{CONDITION:[STATEMENT\"a\"] THEN:[STATEMENT\"// why\r\nb();\"] ELSE:[PLACEHOLDER(IF, ELSE)]}"},
    {"a try after if without braces keeps its catch inside the then part",
     "if (a) try { b(); } catch (E e) { c(); }\nd();\n",
     {},
     "IF{CONDITION:[STATEMENT\"a\"] THEN:[STATEMENT\"try\", BLOCK{HEADER:[PLACEHOLDER(BLOCK, HEADER)] "
     "BODY:[STATEMENT\"b();\"]}, STATEMENT\"catch (E e)\", BLOCK{HEADER:[PLACEHOLDER(BLOCK, HEADER)] "
     "BODY:[STATEMENT\"c();\"]}] ELSE:[PLACEHOLDER(IF, ELSE)]}, STATEMENT\"d();\""},
    {"switch: text before the first case stays in the branch list",
     "switch (k) {\n  // keys\n  case 1: case A::B: f(); break;\n  default: g();\n}\n",
     {},
     "SWITCH{HEADER:[STATEMENT\"k\"] BRANCHES:[STATEMENT\"// keys\", "
     "CASE{HEADER:[STATEMENT\"1\"] BRANCH_BODY:[PLACEHOLDER(CASE, BRANCH_BODY)]}, "
     "CASE{HEADER:[STATEMENT\"A::B\"] BRANCH_BODY:[STATEMENT\"f();\", BREAK]}, "
     "DEFAULT{BRANCH_BODY:[STATEMENT\"g();\"]}]}"},
    {"a case label with a conditional operator runs to its own colon",
     "switch (k) { case a ? 1 : 2: f(); }\n",
     {},
     "SWITCH{HEADER:[STATEMENT\"k\"] BRANCHES:[CASE{HEADER:[STATEMENT\"a ? 1 : 2\"] "
     "BRANCH_BODY:[STATEMENT\"f();\"]}]}"},
    {"default outside a label is text",
     "struct S { S() = default; };\n",
     {false, 0, true, false, {}},
     "CLASS{HEADER:[STATEMENT\"struct S\"] BODY:[STATEMENT\"S() = default;\"] "
     "TRAILING_DECLARATIONS:[STATEMENT\";\"]}"},
    {"class with access specifiers and a member function",
     "class A : public B {\npublic:\n  int get() const { return x; }\nprivate:\n  int x;\n} a;\n",
     {false, 0, false, true, {}},
     "SEGMENT#0{HEADER:[STATEMENT\"A\"] BODY:[CLASS{HEADER:[STATEMENT\"class A : public B\"] "
     "BODY:[PUBLIC, FUNCTION{HEADER:[STATEMENT\"int get() const\"] "
     "BODY:[RETURN{HEADER:[STATEMENT\"x\"]}]}, PRIVATE, STATEMENT\"int x;\"] "
     "TRAILING_DECLARATIONS:[STATEMENT\"a;\"]}]}"},
    {"a function returning a struct is a function",
     "struct P *make(void) { return 0; }\n",
     {false, 0, false, true, {}},
     "FUNCTION{HEADER:[STATEMENT\"struct P *make(void)\"] BODY:[RETURN{HEADER:[STATEMENT\"0\"]}]}"},
    {"Java: class with modifiers, interface, bare and labelled jumps",
     "public final class K extends L implements M {\n"
     "  void run() {\n"
     "    outer: for (;;) { if (a) break outer; continue; }\n"
     "  }\n"
     "}\n"
     "interface N { void f(); }\n",
     {true, 0, false, false, {}},
     "CLASS{HEADER:[STATEMENT\"public final class K extends L implements M\"] "
     "BODY:[FUNCTION{HEADER:[STATEMENT\"void run()\"] BODY:[STATEMENT\"outer:\", "
     "FOR{HEADER:[STATEMENT\";;\"] BODY:[IF{CONDITION:[STATEMENT\"a\"] THEN:[STATEMENT\"break outer;\"] "
     "ELSE:[PLACEHOLDER(IF, ELSE)]}, CONTINUE]}]}] TRAILING_DECLARATIONS:[PLACEHOLDER(CLASS, "
     "TRAILING_DECLARATIONS)]}, CLASS{HEADER:[STATEMENT\"interface N\"] BODY:[STATEMENT\"void f();\"] "
     "TRAILING_DECLARATIONS:[PLACEHOLDER(CLASS, TRAILING_DECLARATIONS)]}"},
    {"Java: an enum ends without a semicolon before the next member",
     "class K {\n  enum E { A, B }\n  void f() { }\n}\n",
     {true, 0, false, false, {}},
     "CLASS{HEADER:[STATEMENT\"class K\"] BODY:[STATEMENT\"enum E { A, B }\", "
     "FUNCTION{HEADER:[STATEMENT\"void f()\"] BODY:[PLACEHOLDER(FUNCTION, BODY)]}] "
     "TRAILING_DECLARATIONS:[PLACEHOLDER(CLASS, TRAILING_DECLARATIONS)]}"},
    {"user keywords are statements of their own",
     "a(); TRACE(3) b(); BEGIN_BLOCK c();\n",
     {false, 0, true, true, {"TRACE(level)", "BEGIN_BLOCK"}},
     "STATEMENT\"a();\", STATEMENT\"TRACE(3)\", STATEMENT\"b();\", STATEMENT\"BEGIN_BLOCK\", "
     "STATEMENT\"c();\""},
    {"a form feed between declarations is layout",
     "struct S { int a;\n\f\n};\n",
     {false, 0, true, false, {}},
     "CLASS{HEADER:[STATEMENT\"struct S\"] BODY:[STATEMENT\"int a;\r\n\f\"] "
     "TRAILING_DECLARATIONS:[STATEMENT\";\"]}"},
    {"a comment begun in a directive is no description of the function after it",
     "#define X 1 /* begins here\n/* and ends here */\nint f(void)\n{\n}\n",
     {false, 0, false, true, {}},
     "STATEMENT\"#define X 1 /* begins here\r\n/* and ends here */\", "
     "FUNCTION{HEADER:[STATEMENT\"int f(void)\"] BODY:[PLACEHOLDER(FUNCTION, BODY)]}"},
    {"macro invocations need no semicolon before a closing brace",
     "namespace n {\n_BEGIN\nint f();\n_END\n}\nstruct S {\n  int a;\n  RESTORE(x, \")\")\n};\n",
     {false, 0, false, false, {}},
     "STATEMENT\"namespace n\", BLOCK{HEADER:[PLACEHOLDER(BLOCK, HEADER)] "
     "BODY:[STATEMENT\"_BEGIN\r\nint f();\r\n_END\"]}, CLASS{HEADER:[STATEMENT\"struct S\"] "
     "BODY:[STATEMENT\"int a;\r\nRESTORE(x, \")\")\"] TRAILING_DECLARATIONS:[STATEMENT\";\"]}"},
    {"an enum parameter leaves the function body a block",
     "int f(enum color c)\n{\n  return c;\n}\n",
     {false, 0, false, false, {}},
     "FUNCTION{HEADER:[STATEMENT\"int f(enum color c)\"] BODY:[RETURN{HEADER:[STATEMENT\"c\"]}]}"},
    {"a header macro without semicolon may end the file",
     "int f(void);\n__END_DECLS\n",
     {},
     "STATEMENT\"int f(void);\r\n__END_DECLS\""},
};

TEST_F(SourceParserTest, PlainTextsBecomeTheirConstructs) {
  for (const ShapeCase& c : kPlainShapes) {
    SCOPED_TRACE(c.name);
    Parsed p = parse(c.source, c.options);
    EXPECT_TRUE(p.result.ok());
    // The message operand is evaluated only when the check fails, and it fails only when there is
    // at least one message, so the index 0 is valid whenever it is used.
    EXPECT_TRUE(p.messages.empty()) << p.messages[0];
    // Each row lists only the body; the segment around it, with a placeholder as header, is the
    // one a text without markers gets. It is added here so that the table need not repeat it.
    EXPECT_EQ(p.tree, std::string("SEGMENT#0{HEADER:[PLACEHOLDER(SEGMENT, HEADER)] BODY:[") +
                          c.tree + "]}");
  }
}

TEST_F(SourceParserTest, IndentationIsMeasuredFromTheFirstCharactersColumn) {
  // The condition starts at column 4; its second line is as deep, so it loses all of it.
  // The preprocessor line of the statement loses the common indentation as well.
  Parsed p = parse("void f() {\n  if (a &&\n      b) {\n      x = 1;\n      #ifdef Y\n        y();\n      #endif\n  }\n}\n",
                   {false, 0, false, true, {}});
  // In the source `a` stands behind six characters and `b` behind six blanks, so nothing is left
  // before `b`. In the then part `x = 1;` sets the common indentation at six blanks: the two
  // directives lose all of theirs, and `y();` with eight keeps two.
  EXPECT_EQ(p.tree,
            "SEGMENT#0{HEADER:[PLACEHOLDER(SEGMENT, HEADER)] BODY:[FUNCTION{HEADER:[STATEMENT\"void f()\"] "
            "BODY:[IF{CONDITION:[STATEMENT\"a &&\r\nb\"] THEN:[STATEMENT\"x = 1;\r\n#ifdef Y\r\n  y();\r\n#endif\"] "
            "ELSE:[PLACEHOLDER(IF, ELSE)]}]}]}");
}

// --- Texts with markers -----------------------------------------------------------------------

TEST_F(SourceParserTest, MarkersGiveTheStructureBack) {
  // The marker "-" keeps `a();` and `b();` apart, which would otherwise form one statement, and
  // "=" becomes an empty statement. The text after ":" is the block's header. The lines between
  // "<" and ">" are taken as raw text, so the brace in the string cannot disturb the nesting. F
  // stands before a function, C and E stand around a class, and "(" and ")" enclose segments, with
  // an optional id and title.
  const char* source =
      "/* Zentavir V6.0 today\nshort */\n"
      "/* Zentavir O\nIf=horizontal\nLastLevelId=7 */\n"
      "/* Zentavir ( 3\n   Top */\n"
      "a();\n"
      "/* Zentavir - */\n"
      "b();\n"
      "/* Zentavir = */\n"
      "/* Zentavir ( 12 */\n"
      "/* Zentavir F */\n"
      "void f()\n"
      "   {\n"
      "   /* Zentavir :\n      Checks */\n"
      "   {\n"
      "/* Zentavir < */\n"
      "   g(\"{\");\n"
      "/* Zentavir > */\n"
      "   }\n"
      "   }\n"
      "/* Zentavir ) */\n"
      "/* Zentavir ( */\n"
      "/* Zentavir C */\n"
      "struct S\n   {\n   int a;\n   } s;\n"
      "/* Zentavir E */\n"
      "/* Zentavir ) */\n"
      "/* Zentavir ) */\n";
  Parsed p = parse(source);
  EXPECT_TRUE(p.result.ok());
  // No flags are passed here, so the outer segment belongs to the document itself and is not to be
  // removed.
  EXPECT_FALSE(p.result.unwrap);
  EXPECT_EQ(p.tree,
            "SEGMENT#0{HEADER:[STATEMENT\"Top\"] BODY:[STATEMENT\"a();\", STATEMENT\"b();\", STATEMENT\"\", "
            "SEGMENT#0{HEADER:[PLACEHOLDER(SEGMENT, HEADER)] BODY:[FUNCTION{HEADER:[STATEMENT\"void f()\"] "
            "BODY:[BLOCK{HEADER:[STATEMENT\"Checks\"] BODY:[STATEMENT\"g(\"{\");\"]}]}]}, "
            "SEGMENT#0{HEADER:[PLACEHOLDER(SEGMENT, HEADER)] BODY:[CLASS{HEADER:[STATEMENT\"struct S\"] "
            "BODY:[STATEMENT\"int a;\"] TRAILING_DECLARATIONS:[STATEMENT\"s;\"]}]}]}");
  // Ids as written; the segment without an id takes the next value after the largest.
  EXPECT_EQ(p.ids, (std::vector<std::uint32_t>{3, 12, 13}));
  // The options block says LastLevelId=7, but the file uses the id 12. The counter follows the
  // larger value, so the segment without an id gets 13 and the counter ends there. Taking 7 as it
  // stands would hand out ids that may already be in use.
  EXPECT_EQ(p.result.last_level_id, 13u);
}

TEST_F(SourceParserTest, RawTextsFillConditionsLabelsAndHeaders) {
  // Each raw text holds something that the normal scan would refuse or read differently. `x; y` as
  // a condition is an example: without the markers, `if (a; b)` is an error in broken_cases().
  const char* source =
      "/* Zentavir V6.0 */\n"
      "if (\n/* Zentavir < */\n    x; y\n/* Zentavir > */)\n   {\n   }\n"
      "switch (k)\n   {\n   case \n/* Zentavir < */\n     A::B\n/* Zentavir > */:\n   }\n"
      "/* Zentavir F */\n/* Zentavir < */\nint f() try\n/* Zentavir > */\n   {\n   }\n";
  Parsed p = parse(source);
  // A parse can fail without a message, so the operand checks for an empty list before it takes
  // the first entry.
  EXPECT_TRUE(p.result.ok()) << (p.messages.empty() ? "" : p.messages[0]);
  // The text has a current header but no segment marker, and its constructs stand at the top level
  // without a segment around them.
  EXPECT_EQ(p.tree,
            "IF{CONDITION:[STATEMENT\"x; y\"] THEN:[PLACEHOLDER(IF, THEN)] ELSE:[PLACEHOLDER(IF, ELSE)]}, "
            "SWITCH{HEADER:[STATEMENT\"k\"] BRANCHES:[CASE{HEADER:[STATEMENT\"A::B\"] "
            "BRANCH_BODY:[PLACEHOLDER(CASE, BRANCH_BODY)]}]}, "
            "FUNCTION{HEADER:[STATEMENT\"int f() try\"] BODY:[PLACEHOLDER(FUNCTION, BODY)]}");
}

TEST_F(SourceParserTest, JavaBareJumpsKeepTheirKindOnceMarkersWereSeen) {
  // After a marker, jumps are plain text unless they stand alone as "break;".
  const char* source =
      "/* Zentavir V6.0 */\n/* Zentavir ( 1 */\n"
      "while (a)\n   {\n   x();\n   break;\n   continue outer;\n   }\n"
      "/* Zentavir ) */\n";
  // `break;` alone becomes a BREAK construct, while `continue outer;` carries a label and stays a
  // statement. The BREAK between them is also why `x();` and the labelled jump do not merge into
  // one statement.
  Parsed p = parse(source, {true, 0, true, true, {}});
  EXPECT_EQ(p.tree,
            "SEGMENT#0{HEADER:[PLACEHOLDER(SEGMENT, HEADER)] BODY:[WHILE{CONDITION:[STATEMENT\"a\"] "
            "BODY:[STATEMENT\"x();\", BREAK, STATEMENT\"continue outer;\"]}]}");
}

// One text read under given flags, with the whole expected tree, because these cases differ in
// whether there is an outer segment at all.
struct FlagCase {
  const char* name;
  const char* source;
  std::uint16_t flags;
  // Expected value of ParseResult::unwrap. It is a message to the caller: in the first case it is
  // true and the loaded tree still has its outer segment, so removing that is left to whoever
  // inserts the constructs.
  bool unwrap;
  const char* tree;
};

// The first two rows read a text as an insertion: with a header it brings its own segment, which
// is marked for unwrapping, and without one no segment is put around it. The last row has no flags
// and an old header, and gets a wrapping segment although a header is present.
const FlagCase kFlagCases[] = {
    {"inserted file with a header is unwrapped", "/* Zentavir V6.0 */\n/* Zentavir ( 4 */\nx;\n/* Zentavir ) */\n",
     READ_NO_HEADER_VALUES | READ_NEW_SEGMENT_IDS, true,
     "SEGMENT#0{HEADER:[PLACEHOLDER(SEGMENT, HEADER)] BODY:[STATEMENT\"x;\"]}"},
    {"inserted file without a header is not wrapped", "x;\nint f() { }\n",
     READ_NO_HEADER_VALUES | READ_NEW_SEGMENT_IDS, false,
     "STATEMENT\"x;\", SEGMENT#0{HEADER:[STATEMENT\"f\"] BODY:[FUNCTION{HEADER:[STATEMENT\"int f()\"] "
     "BODY:[PLACEHOLDER(FUNCTION, BODY)]}]}"},
    {"an old header wraps the file", "/* Zentavir V3.10 */\nx;\n", 0, false,
     "SEGMENT#0{HEADER:[PLACEHOLDER(SEGMENT, HEADER)] BODY:[STATEMENT\"x;\"]}"},
};

TEST_F(SourceParserTest, ReadFlagsDecideWrappingAndUnwrapping) {
  for (const FlagCase& c : kFlagCases) {
    SCOPED_TRACE(c.name);
    Parsed p = parse(c.source, {false, c.flags, true, true, {}});
    EXPECT_TRUE(p.result.ok());
    EXPECT_EQ(p.result.unwrap, c.unwrap);
    EXPECT_EQ(p.tree, c.tree);
  }
}

TEST_F(SourceParserTest, NewSegmentIdsWriteNoIdOfTheFile) {
  // A start value far from the ids in the file shows where the new ids come from: the segments
  // written as 4 and 9 get 41 and 42, outer segment first.
  last_level_id = 40;
  Parsed p = parse("/* Zentavir V6.0 */\n/* Zentavir ( 4 */\nx;\n/* Zentavir ( 9 */\ny;\n/* Zentavir ) */\n/* Zentavir ) */\n",
                   {false, READ_NEW_SEGMENT_IDS, true, true, {}});
  // Every segment takes the program's next id when it is read.
  EXPECT_EQ(p.ids, (std::vector<std::uint32_t>{41, 42}));
}

// --- Long texts -----------------------------------------------------------------------------------

// The texts of the statements in the top segment's body of a parse.
std::vector<std::string> top_texts(const ParseResult& result) {
  // Loads its own tree from the result and copies the texts out before freeing it. Meant for
  // parses that give a tree with a top segment.
  std::vector<std::string> out;
  Construct* tree = load_parse_result(nullptr, result, 0);
  // A construct without text is listed as its kind in angle brackets, so it still counts in the
  // size checks and shows up in a failure.
  for (Construct* c = segment_body(tree); c; c = c->next)
    out.push_back(get_construct_text(c) ? get_construct_text(c) : "<" + std::to_string(c->kind) + ">");
  free_construct_list(nullptr, tree);
  return out;
}

TEST_F(SourceParserTest, LongStatementsAreSplitAtALineEnd) {
  std::string source;
  // The lines are simple statements in a row, which would normally form a single statement. Only
  // the length limit can divide them.
  for (int i = 0; i < 2000; ++i) source += "x" + std::to_string(i) + " = 1;\n";  // about 20 kB
  Parsed p = parse(source);
  ASSERT_TRUE(p.result.ok());
  std::vector<std::string> texts = top_texts(p.result);
  ASSERT_EQ(texts.size(), 2u);
  // The first ends with the line that crossed the limit; nothing is lost.
  EXPECT_GT(texts[0].size(), kStatementSplitLength);
  // The longest line, `x1999 = 1;`, has 10 characters, or 12 with its CR LF. A split at the first
  // line end after the limit therefore overshoots by less than 12.
  EXPECT_LT(texts[0].size(), kStatementSplitLength + 12);
  EXPECT_EQ(texts[0].back(), ';');
  // Only the line end at the split and the one at the end of the text are missing from the two
  // parts. Put back, they give the source again character by character.
  EXPECT_EQ(texts[0] + "\r\n" + texts[1] + "\r\n", crlf(source));

  // A line end inside a string that goes on over lines (a backslash before the line end,
  // or a Java text block) is no place to split: the first line end after the string is
  // taken. Strings that close on their line are no obstacle.
  struct QuotedCase {
    const char* name;
    bool java;
    const char* open;     // the line that opens the long string (line 1400)
    const char* inside;   // the lines inside it (1401 to 1469), across the split length
    const char* close;    // the line that closes it (1470)
  };
  // The 1400 lines before the string come to 200 * 10 + 1200 * 11 = 15200 characters with their
  // line ends. The closing line starts at 16037 in the first case and at 16106 in the second. The
  // split length has to fall between these points; if it is changed, the line numbers 1400 and
  // 1470 must move with it.
  const QuotedCase quoted_cases[] = {
      {"backslash continuation", false, "s = \"a\\", "bcdefghij\\", "z\";"},
      {"text block", true, "s = \"\"\"", "  text line", "  \"\"\";"},
  };
  for (const QuotedCase& c : quoted_cases) {
    SCOPED_TRACE(c.name);
    std::string quoted;
    for (int i = 0; i < 2000; ++i) {
      // 1400 and 1470 are multiples of 7 themselves, so the lines of the long string must be
      // chosen before the i % 7 test, or short closed strings would take their place.
      if (i == 1400) quoted += std::string(c.open) + "\n";
      else if (i > 1400 && i < 1470) quoted += std::string(c.inside) + "\n";
      else if (i == 1470) quoted += std::string(c.close) + "\n";
      else quoted += i % 7 == 0 ? "t = \"q\";\n" : "x = 1234;\n";
    }
    Options o;
    o.java = c.java;
    p = parse(quoted, o);
    ASSERT_TRUE(p.result.ok());
    texts = top_texts(p.result);
    ASSERT_EQ(texts.size(), 2u);
    // The first part has to end with the line that closes the string. Ending earlier would mean a
    // split inside the string, ending later that a usable line end was passed over.
    EXPECT_EQ(texts[0].substr(texts[0].size() - std::strlen(c.close)), c.close);
  }
  // Without such a string, a line holding a closed string is a place to split like any.
  std::string strings;
  // The counterpart to the cases above: each line has quotes, but each string is closed on its
  // line, so the split comes as early as it does for lines without strings.
  for (int i = 0; i < 2000; ++i) strings += "s = \"q\";\n";
  p = parse(strings);
  texts = top_texts(p.result);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_LT(texts[0].size(), kStatementSplitLength + 12);

  // A split inside a comment closes it in the first part and opens it in the second.
  std::string comment = "/*\n";
  // The comment and the `x;` after it form one statement text, so the two expected parts come from
  // the split alone.
  for (int i = 0; i < 2000; ++i) comment += " line " + std::to_string(i) + "\n";
  comment += "*/\nx;\n";
  p = parse(comment);
  texts = top_texts(p.result);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].substr(texts[0].size() - 2), "*/");
  // The reopened comment continues directly with the text of the next line; the blank that stood
  // before "line" in the source is gone.
  EXPECT_EQ(texts[1].substr(0, 6), "/*line");
}

TEST_F(SourceParserTest, TooLongTextsStopTheOutput) {
  // The string is a single line of more than 31000 characters, so it offers no line end to split
  // at. The parse stops there: one message, no tree, and nothing reported for the `y;` that
  // follows.
  Parsed p = parse("x = \"" + std::string(31000, 'a') + "\";\ny;\n");
  EXPECT_FALSE(p.result.ok());
  EXPECT_TRUE(p.result.stopped);
  EXPECT_EQ(p.tree, "");
  EXPECT_EQ(p.messages,
            (std::vector<std::string>{"Line 1: error: Text exceeds maximum length and cannot be split."}));
}

TEST_F(SourceParserTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "if (a) ";
  deep += "x;\n";
  Parsed p = parse(deep);
  EXPECT_FALSE(p.result.ok());
  EXPECT_EQ(p.tree, "");
  ASSERT_FALSE(p.messages.empty());
  EXPECT_EQ(p.messages[0], "Line 1: error: Constructs nested too deeply.");
  // Leaving thousands of open levels must not add a message for each of them.
  EXPECT_EQ(p.messages.size(), 1u);
}

// --- Broken texts ------------------------------------------------------------------------------

struct BrokenCase {
  // A text with the complete list of messages it must give. The lists are compared whole, so an
  // additional follow-up message fails the case just as a missing one does.
  const char* source;
  Options options;
  std::vector<std::string> messages;
  bool tree;  // warnings only: the diagram is still made
};

std::vector<BrokenCase> broken_cases() {
  const Options c;
  const Options java{true, 0, true, true, {}};
  // The same preprocessor text can be an error or a warning. `#define` between a condition and its
  // brace leaves no diagram, while `#if` around the whole body of a `while` still gives one. The
  // last row expects no message: `public` before a Java method is a modifier, unlike the `public:`
  // outside a class further up.
  return {
      {"x = \"abc\n", c, {"Line 1: error: string exceeds line."}, false},
      {"x = 'a", c, {"Line 1: error: unexpected end of file."}, false},
      {"int f() { x; }\n}\n", c, {"Line 2: error: '}' without matching '{'."}, false},
      {"if (a; b) x;\n", c, {"Line 1: error: end of expression not found."}, false},
      {"x;\nelse y;\n", c, {"Line 2: error: 'else' without matching 'if'."}, false},
      {"void f() {\n  x = 1\n  else y;\n}\n", c,
       {"Line 3: error: previous statement incomplete."}, false},
      {"void f() {\n  x = g(1)\n}\n", c, {"Line 3: error: previous statement incomplete."}, false},
      {"/* open\n", c, {"Line 1: error: end of comment not found."}, false},
      {"/* Zentavir V6.0 */\n/* Zentavir ) */\n", c,
       {"Line 2: error: end of segment without matching begin of segment."}, false},
      {"/* Zentavir V6.0 */\n/* Zentavir ( 1 */\nx;\n", c,
       {"Line 4: error: begin of segment without matching end of segment."}, false},
      {"while x;\n", c, {"Line 1: error: '(' expected."}, false},
      {"do x; y;\n", c, {"Line 1: error: 'while' expected."}, false},
      {"do x; while (a)\n", c, {"Line 2: error: ';' expected."}, false},
      {"void f() { return x }\n", c, {"Line 1: error: ';' expected."}, false},
      {"if (a)\n#define B\n{ x; }\n", c,
       {"Line 2: error: unable to assign preprocessor command to a construct."}, false},
      // A body that no braces can keep in one branch of its directive.
      {"while (a)\n  x = 1\n#if B\n  + 1;\n#endif\n", c,
       {"Line 2: error: unable to assign preprocessor command to a construct."}, false},
      {"switch (a) { case 1; }\n", c, {"Line 1: error: ':' expected."}, false},
      {"void f() { case 1: x; }\n", c, {"Line 1: error: 'case' or 'default' outside of 'switch'."},
       false},
      {"x = f(a));\n", c, {"Line 1: error: unexpected ')' found."}, false},
      {"/* Zentavir V6.0 */\n/* Zentavir O\nIf=vertical\n", c,
       {"Line 2: error: Zentavir O - comment cannot be scanned."}, false},
      {"if /* Zentavir - */ (a) x;\n", c, {"Line 1: error: Unexpected Zentavir comment."}, false},
      {"void f() {\n  x;\n", c, {"Line 3: error: '}' expected."}, false},
      {"public: x;\n", c,
       {"Line 1: error: 'public', 'private', or 'protected' outside class definition."}, false},
      {"struct S { int a; } f() { }\n", c,
       {"Line 1: error: Class definition as return value of function definition not allowed."},
       false},
      // Warnings still give a diagram.
      {"x = \"a\\\nb\";\n", c, {"Line 1: warning: String after suppressed line feed has wrong indent."},
       true},
      {"/* Zentavir V7.5 */\nx;\n", c,
       {"Line 1: warning: Source of this format may be not correctly analysed."}, true},
      {"switch (k) {\ncase 1:\n  x();\n#endif\ncase 2:\n  y();\n}\n", c,
       {"Line 4: warning: unable to assign preprocessor command to a construct."}, true},
      {"while (a)\n#if B\n  x;\n#endif\n", c,
       {"Line 2: warning: unable to assign preprocessor command to a construct."}, true},
      {"class K { public void f() { } }\n", java, {}, true},
  };
}

TEST_F(SourceParserTest, BrokenTextsGiveTheirMessagesByLine) {
  for (const BrokenCase& c : broken_cases()) {
    SCOPED_TRACE(c.source);
    Parsed p = parse(c.source, c.options);
    EXPECT_EQ(p.messages, c.messages);
    // Warnings leave ok() true, so one flag in the table serves for both the result and the
    // presence of a tree.
    EXPECT_EQ(p.result.ok(), c.tree);
    EXPECT_EQ(!p.tree.empty(), c.tree);
  }
}

TEST_F(SourceParserTest, PreprocessorColumnWarnsAboutOtherColumns) {
  const std::int16_t saved = settings.preprocessor_column;
  Parsed p;
  {
    // The scanner is set up by hand because parse() has no way to pass a preprocessor column.
    ScannerOptions so;
    so.words = make_marker_words("Zentavir", "Zentavir");
    so.preprocessor_column = 1;
    const std::string text = crlf("x;\n  #define A\n");
    const std::string err = dir_.path("pp.ERR");
    {
      // There is no close() here: the error file is complete once this object is destroyed at the
      // end of the inner block, and it is read only after that.
      ErrorFile errors(err, dir_.path("pp.c"));
      Scanner scanner(so, &errors);
      scanner.set_text(text.data(), text.size());
      parse_driver(scanner, 0, ParseSettings(), 0, &p.result);
    }
    // Columns count from 1. The directive stands behind two blanks, hence column 3, while the
    // options ask for column 1.
    EXPECT_EQ(lines_of(TempSettingsDir::read(err)),
              (std::vector<std::string>{"Line 2: warning: Preprocessor statement starting in column 3."}));
  }
  EXPECT_TRUE(p.result.ok());
  settings.preprocessor_column = saved;
}

// --- The parse of a document's file --------------------------------------------------------------

class ParseFileTest : public SourceParserTest {
 protected:
  // Points the global settings at a file in the test's own directory, so that a parse neither
  // reads nor changes the user's settings. The base SetUp runs first and the base TearDown last,
  // because this fixture relies on the directory and the id counter the base provides.
  void SetUp() override {
    SourceParserTest::SetUp();
    saved_source_oem_ = settings.source_oem;
    settings.source_oem = 0;
    std::strcpy(saved_settings_file_, settings_file_name);
    const std::string ini = dir_.path("settings.ini");
    // The path must fit the global name buffer, as strcpy does not check. The old name is saved
    // one line above and copied back in TearDown.
    std::strcpy(settings_file_name, ini.c_str());
    set_source_parse_host(SourceParseHost());
  }
  void TearDown() override {
    // Hooks installed by a test are global, so they are replaced by an empty host before the next
    // test can meet them.
    set_source_parse_host(SourceParseHost());
    std::strcpy(settings_file_name, saved_settings_file_);
    settings.source_oem = saved_source_oem_;
    // A successful parse leaves the file's header texts in these two globals. They are freed here
    // so that they neither leak nor reach the next test.
    short_info = static_cast<char*>(free_block(short_info));
    last_modification = static_cast<char*>(free_block(last_modification));
    SourceParserTest::TearDown();
  }

  // Parses the file at `path` as the document.
  // `fail_after` >= 0 makes a system allocation of the parse fail.
  Construct* open(const std::string& path, std::uint16_t flags = READ_KEEP_LINES, int fail_after = -1) {
    // The stream is opened and closed here and only lent to the parse. The returned tree belongs
    // to the caller, who frees it with free_construct_list; it is null when the file did not load.
    DocumentFile doc{};
    std::strcpy(doc.path, path.c_str());
    doc.stream = stream_open(path.c_str(), nullptr, DOS_OPEN_READ, 0);
    EXPECT_NE(doc.stream, nullptr) << path << " " << int(last_stream_error);
    // Set only after the stream is open, so that the count covers allocations of the parse alone,
    // and switched off with -1 right after it, so that closing and checking work normally.
    pool_fail_after(fail_after);
    // The 3 is the purpose of the parse. It comes back unchanged as the first value given to
    // report_import_result, which the error test checks.
    Construct* tree = parse_source_file(3, flags, &doc, nullptr);
    pool_fail_after(-1);
    stream_close(doc.stream);
    return tree;
  }

  std::uint16_t saved_source_oem_ = 0;
  // Holds a copy of settings_file_name during the test, so it must be large enough for any name
  // stored there.
  char saved_settings_file_[260] = "";
};

TEST_F(ParseFileTest, AGoodFileLoadsAndTakesItsHeaderValues) {
  const std::string path = dir_.path("good.c");
  dir_.write(path, crlf("/* Zentavir V6.0 now\nabout */\n/* Zentavir O\nLastLevelId=5 */\n"
                        "/* Zentavir ( 2 */\nint f() { return 1; }\n/* Zentavir ) */\n"));
  Construct* tree = open(path);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree::describe(tree),
            "SEGMENT#0{HEADER:[PLACEHOLDER(SEGMENT, HEADER)] BODY:[SEGMENT#0{HEADER:[STATEMENT\"f\"] "
            "BODY:[FUNCTION{HEADER:[STATEMENT\"int f()\"] BODY:[RETURN{HEADER:[STATEMENT\"1\"]}]}]}]}");
  EXPECT_STREQ(short_info, "about");
  EXPECT_STREQ(last_modification, "now");
  // The pushed-down function took the id after the file's counter.
  EXPECT_EQ(last_level_id, 6u);
  // An error file exists only when there was something to report.
  EXPECT_FALSE(TempSettingsDir::exists(dir_.path("good.ERR")));
  free_construct_list(nullptr, tree);
}

// Without a host the display options of the options block become the document's; a key
// without a value, and a file that does not load, leave them as they were.
TEST_F(ParseFileTest, TheOptionsBlockSetsTheDisplayOptions) {
  // The display options belong to the program and TearDown does not restore them. The test saves
  // them here and puts them back at the end; it uses only EXPECT checks, so that a failing case
  // does not skip the restore.
  bool saved[3];
  for (int o = 0; o < 3; ++o) saved[o] = display_option(o);
  struct Case {
    const char* name;
    const char* options;
    const char* body;
    // Indexed by option: 0 is set by If, 1 by LevelNumbers, 2 by LineNumbers. In the fourth case
    // all three start as true; `If=` has no value and LevelNumbers is absent, so both stay true,
    // and only `LineNumbers=no` changes its option.
    bool before[3];
    bool after[3];
  };
  const Case cases[] = {
      {"all three on", "If=vertical\nLevelNumbers=yes\nLineNumbers=yes\n", "x;\n",
       {false, false, false}, {true, true, true}},
      {"all three off", "If=horizontal\nLevelNumbers=no\nLineNumbers=no\n", "x;\n",
       {true, true, true}, {false, false, false}},
      {"mixed, blanks before the keys", "  If=vertical\n\tLevelNumbers=no\nLineNumbers=yes\n",
       "x;\n", {false, true, false}, {true, false, true}},
      {"keys without values keep the settings", "If=\nLineNumbers=no\n", "x;\n",
       {true, true, true}, {true, true, false}},
      {"a file that does not load", "If=vertical\nLevelNumbers=yes\nLineNumbers=yes\n", "}\n",
       {false, false, false}, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int o = 0; o < 3; ++o) set_display_option(o, c.before[o]);
    const std::string path = dir_.path("options.c");
    dir_.write(path, crlf(std::string("/* Zentavir V6.0 now */\n/* Zentavir O\n") + c.options +
                          "LastLevelId=1 */\n/* Zentavir ( 1 */\n" + c.body + "/* Zentavir ) */\n"));
    Construct* tree = open(path);
    // `x;` is the only body in the table that loads; the lone `}` is an error, so that case must
    // give no tree and leave the options alone.
    EXPECT_EQ(tree != nullptr, std::strcmp(c.body, "x;\n") == 0);
    for (int o = 0; o < 3; ++o) EXPECT_EQ(display_option(o), c.after[o]) << "option " << o;
    free_construct_list(nullptr, tree);
  }
  for (int o = 0; o < 3; ++o) set_display_option(o, saved[o]);
}

// What the host members of one test saw.
std::string g_temp_path;
// Written by Hooks::report as one line. The test clears it first, so text from an earlier run
// cannot pass for a new report.
std::string g_reported;

// The hooks are static functions without an object to keep state in, so they exchange their values
// with the test through the two globals above.
struct Hooks {
  static bool name(char* buffer, std::size_t size) {
    return copy_bounded(buffer, g_temp_path.c_str(), size) != nullptr;
  }
  static void report(std::uint16_t purpose, std::uint32_t line, unsigned warnings,
                     unsigned errors, const char* file, DocumentFile*, WindowRef) {
    g_reported = std::to_string(purpose) + " " + std::to_string(line) + " " +
                 std::to_string(warnings) + " " + std::to_string(errors) + " " + file;
  }
};

// Follows a failing parse through its side effects: the document keeps its bytes, the temporary
// file is gone, the message is in the error file and in the report, and the header texts in memory
// are not replaced.
TEST_F(ParseFileTest, ErrorsGiveNoTreeAndTouchOnlyTheErrorFile) {
  g_temp_path = dir_.path("work.tmp");
  g_reported.clear();
  SourceParseHost host;
  host.make_temp_file_name = Hooks::name;
  host.report_import_result = Hooks::report;
  set_source_parse_host(host);

  const std::string path = dir_.path("bad.c");
  const std::string text = crlf("int f() {\n  x;\n}\n}\n");
  dir_.write(path, text);
  free_block(short_info);
  // A known value in place before the parse shows that a failed load does not overwrite the
  // current document's description.
  short_info = pool_strdup("kept");
  EXPECT_EQ(open(path), nullptr);
  EXPECT_EQ(TempSettingsDir::read(path), text);
  EXPECT_FALSE(TempSettingsDir::exists(g_temp_path));
  EXPECT_EQ(TempSettingsDir::read(dir_.path("bad.ERR")), "Line 4: error: '}' without matching '{'.\r\n");
  EXPECT_EQ(g_reported, "3 4 0 1 " + dir_.path("bad.ERR"));
  EXPECT_STREQ(short_info, "kept");
  EXPECT_EQ(last_parse_report().errors, 1u);
}

// A byte 0 is not text: taking the file as ending there would let the next save drop all
// that follows it. An end-of-file character still ends the text, whatever lies behind it.
TEST_F(ParseFileTest, AByteZeroBeforeTheEndIsAnError) {
  struct Case {
    const char* name;
    // A std::string built with an explicit length, since a text taken from a plain literal would
    // end at its first byte 0.
    std::string text;
    bool loads;
    // The whole content expected in the error file, line end included; empty when nothing is to be
    // reported.
    std::string errors;
  };
  const Case cases[] = {
      {"zero", std::string("int f() {\r\n  x;\r\n}\r\ny;\0rest\r\n", 23), false,
       "Line 4: error: byte 0 found; this is not a text file.\r\n"},
      {"zero behind an end-of-file character", std::string("int f() {\r\n  x;\r\n}\r\n\x1a\0", 19),
       true, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own file names, so the error file of one cannot be read as the result of
    // the next.
    const std::string base = "nul" + std::to_string(++n);
    const std::string path = dir_.path(base + ".c");
    dir_.write(path, c.text);
    Construct* tree = open(path);
    EXPECT_EQ(tree != nullptr, c.loads);
    free_construct_list(nullptr, tree);
    EXPECT_EQ(TempSettingsDir::read(path), c.text);
    EXPECT_EQ(TempSettingsDir::read(dir_.path(base + ".ERR")), c.errors);
  }
}

TEST_F(ParseFileTest, ADocumentNamedLikeItsErrorFileIsNeverOverwritten) {
  // The error file takes the document's name with the extension ERR, as bad.c and bad.ERR show
  // above. For this document that differs from its own name only in case, and the parse must treat
  // the two as the same file.
  const std::string path = dir_.path("notes.err");
  const std::string text = crlf("}\n");
  dir_.write(path, text);
  EXPECT_EQ(open(path), nullptr);
  EXPECT_EQ(TempSettingsDir::read(path), text);
  // The messages have nowhere to go, but the errors are still counted, so the caller can tell that
  // the file did not load.
  EXPECT_FALSE(last_parse_report().error_file_written);
  EXPECT_GT(last_parse_report().errors, 0u);
}

TEST_F(ParseFileTest, PushDownSettingsAreReadAtEachParse) {
  const std::string path = dir_.path("plain.cpp");
  dir_.write(path, crlf("class A { void f() { } };\n"));
  // Written to the temporary settings file that SetUp made current. Only classes are switched off
  // at first, so the method still moves into a segment "f" inside the class.
  profile_put_string("Settings", "PushDownClasses", "no", settings_file_name);
  Construct* tree = open(path);
  EXPECT_EQ(tree::describe(tree),
            "SEGMENT#0{HEADER:[PLACEHOLDER(SEGMENT, HEADER)] BODY:[CLASS{HEADER:[STATEMENT\"class A\"] "
            "BODY:[SEGMENT#0{HEADER:[STATEMENT\"f\"] BODY:[FUNCTION{HEADER:[STATEMENT\"void f()\"] "
            "BODY:[PLACEHOLDER(FUNCTION, BODY)]}]}] TRAILING_DECLARATIONS:[STATEMENT\";\"]}]}");
  free_construct_list(nullptr, tree);
  // Same file, one more setting changed: the method now stays directly in the class body. A value
  // remembered from the first parse would give the first tree again.
  profile_put_string("Settings", "PushDownFunctions", "no", settings_file_name);
  tree = open(path);
  EXPECT_EQ(tree::describe(tree),
            "SEGMENT#0{HEADER:[PLACEHOLDER(SEGMENT, HEADER)] BODY:[CLASS{HEADER:[STATEMENT\"class A\"] "
            "BODY:[FUNCTION{HEADER:[STATEMENT\"void f()\"] BODY:[PLACEHOLDER(FUNCTION, BODY)]}] "
            "TRAILING_DECLARATIONS:[STATEMENT\";\"]}]}");
  free_construct_list(nullptr, tree);
}

TEST_F(ParseFileTest, AnAbortedParseLoadsNothing) {
  const std::string path = dir_.path("abort.c");
  dir_.write(path, crlf("int f() { if (a) { b(); } }\n"));
  tree::PoolBalance balance;
  int failures = 0;
  // Lets the allocation failure come a little later in each round. A late round may meet no
  // failure at all, so a null tree is demanded only when memory did run out.
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    Construct* tree = open(path, READ_KEEP_LINES, n);
    // Read before it is cleared; the flag would otherwise carry over and make the next round look
    // failed.
    const bool failed = out_of_memory();
    clear_out_of_memory();
    if (failed) {
      ++failures;
      EXPECT_EQ(tree, nullptr);
    }
    free_construct_list(nullptr, tree);
  }
  // The first system allocation of a parse is its text buffer.
  EXPECT_GT(failures, 0);
}

TEST_F(ParseFileTest, AnUncreatableTemporaryFileIsReported) {
  // The directory does not exist, so the hook delivers a name that cannot be created.
  g_temp_path = "/nonexistent-dir/x/work.tmp";
  SourceParseHost host;
  host.make_temp_file_name = Hooks::name;
  set_source_parse_host(host);
  const std::string path = dir_.path("t.c");
  dir_.write(path, crlf("x;\n"));
  // Drops any boxes recorded earlier, so the count of one below belongs to this parse alone.
  boxes_.host.boxes.clear();
  EXPECT_EQ(open(path), nullptr);
  ASSERT_EQ(boxes_.host.boxes.size(), 1u);
  EXPECT_EQ(boxes_.host.boxes[0].text, "Unable to open /nonexistent-dir/x/work.tmp.");
}

}  // namespace
}  // namespace zent
