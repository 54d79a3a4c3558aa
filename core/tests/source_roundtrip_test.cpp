// Source files read, written back with diagram comments and read again: the same diagram, and the same bytes from the first save on.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/platform/dos_file.h"
#include "core/formats/element_stream.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "core/platform/profile.h"
#include "core/settings/settings.h"
#include "core/source/source_copy.h"
#include "core/source/source_parser.h"
#include "core/source/source_writer.h"
#include "core/tests/compile_support.h"
#include "core/tests/source_files_support.h"
#include "core/tests/message_box_support.h"
#include "core/tests/profile_support.h"
#include "core/tests/tree_support.h"
#include "core/formats/text_stream.h"

namespace zent {
namespace {

using testing_support::holds_kind;
using testing_support::read_file;
using testing_support::SourceFiles;

class SourceRoundTripTest : public ::testing::TestWithParam<const char*>, protected SourceFiles {
 protected:
  void SetUp() override { set_up(std::strstr(GetParam(), ".java") != nullptr); }
  void TearDown() override { tear_down(); }
};

class SourceRoundTripJavaTest : public ::testing::Test, protected SourceFiles {
 protected:
  void SetUp() override { set_up(true); }
  void TearDown() override { tear_down(); }
};

TEST_P(SourceRoundTripTest, ReadsBackEqualAndSavesStably) {
  const std::string name = GetParam();
  const std::string original = std::string(ZENT_TEST_DATA_DIR) + "/parser/" + name;
  const std::string copy = dir_.path(name);
  dir_.write(copy, read_file(original));

  tree::TreeGuard first(open(copy));
  ASSERT_NE(first.root, nullptr) << read_file(dir_.path(name.substr(0, name.rfind('.')) + ".ERR"));
  EXPECT_FALSE(last_parse_report().error_file_written);
  const std::string saved1 = save(first.root, dir_.path("save1" + name));
  EXPECT_NE(saved1.find("/* Zentavir ( "), std::string::npos);

  tree::TreeGuard second(open(dir_.path("save1" + name)));
  ASSERT_NE(second.root, nullptr);
  EXPECT_EQ(tree::describe(second.root), tree::describe(first.root));
  const std::string saved2 = save(second.root, dir_.path("save2" + name));
  EXPECT_EQ(saved2, saved1);

  tree::TreeGuard third(open(dir_.path("save2" + name)));
  ASSERT_NE(third.root, nullptr);
  EXPECT_EQ(save(third.root, dir_.path("save3" + name)), saved1);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SourceRoundTripTest,
                         ::testing::Values("program.c", "classes.cpp", "Program.java",
                                           "long_definitions.h", "split_in_comment.h",
                                           "form_feed.h", "long_description.cpp",
                                           "brace_init.cpp", "unfinished_assignment.cpp",
                                           "CallBodies.java", "call_lambda.cpp", "Modern.java",
                                           "modern.cpp"));

// Texts whose first save did not read back, or read back to a second save that differed;
// and texts a save could not keep, which are refused with the file left as it was.
struct TextCase {
  const char* name;
  bool java;
  const char* text;
  bool refused = false;
  const char* kept = nullptr;  // a text the first save must hold as it stood
};

class SourceTextRoundTripTest : public ::testing::TestWithParam<TextCase>, protected SourceFiles {
 protected:
  void SetUp() override { set_up(GetParam().java); }
  void TearDown() override { tear_down(); }
};

TEST_P(SourceTextRoundTripTest, SavesReadBackAndSaveAgainUnchanged) {
  const std::string path = dir_.path("text.c");
  dir_.write(path, GetParam().text);
  tree::TreeGuard first(open(path));
  if (GetParam().refused) {
    EXPECT_EQ(first.root, nullptr);
    EXPECT_EQ(read_file(path), GetParam().text);
    EXPECT_NE(read_file(dir_.path("text.ERR")).find(": error"), std::string::npos);
    return;
  }
  ASSERT_NE(first.root, nullptr) << read_file(dir_.path("text.ERR"));
  const std::string saved1 = save(first.root, dir_.path("save1.c"));
  if (GetParam().kept) {
    EXPECT_NE(saved1.find(GetParam().kept), std::string::npos) << saved1;
  }
  tree::TreeGuard second(open(dir_.path("save1.c")));
  ASSERT_NE(second.root, nullptr) << read_file(dir_.path("save1.ERR")) << saved1;
  EXPECT_EQ(tree::describe(second.root), tree::describe(first.root));
  EXPECT_EQ(save(second.root, dir_.path("save2.c")), saved1);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SourceTextRoundTripTest,
    ::testing::Values(
        // The label "a ?:" followed by its own ":" must not come back as "::".
        TextCase{"label ending in a colon", false, "void f(int k)\n{\n  switch (k) { case a ?: :x(); }\n}\n"},
        // A comment line that begins like the raw end marker inside a raw text (the comment's
        // first look-alike was escaped by an earlier save, so this one is not).
        TextCase{"raw end look-alike in a comment", false,
                 "int a[] = {1, /* a _Zentavir_ note\n/* Zentavir > inside it */ 2};\n"},
        // The same as a line of a text block at the top level, where no escape may change it.
        TextCase{"raw end marker in a text block", true,
                 "String s = \"\"\"\n/* Zentavir > */\n{ }\n\"\"\";\n"},
        // A block title whose last line is only a removed comment opening.
        TextCase{"title ending in a delimiter", false, "/* Zentavir : first\n  /* */\n{\n  x;\n}\n"},
        // A "#" inside a line is no directive: the braces after it still make the header raw.
        TextCase{"hash inside a function header", false,
                 "struct S {\n  int x#y{1}+\n  void f() { g(); }\n};\n"},
        // A switch without braces whose body is a rule: written with braces, it is no text.
        TextCase{"Java switch of one rule without braces", true,
                 "class A {\n  void f(int d) {\n    switch (d) default -> g();\n  }\n}\n"},
        // Old files let a keyword stand in a for header, code follow the last ";" and a
        // label end a list; the file written is of the current format.
        TextCase{"keyword in an old for header", false, "/* Zentavir V2.0 old */\nint f(void)\n{\n  for (i = 0; return x) { }\n}\n"},
        TextCase{"parenthesis after the last semicolon", false, "/* Zentavir V2.0 old */\nint f(void)\n{\n  p(a\n  ;)\n}\n"},
        TextCase{"label at the end of a list", false, "/* Zentavir V2.0 old */\nint f(void)\n{\n  x;\n done:\n}\n"},
        // Once markers were seen, Java's "break" is plain text, also in a for header.
        TextCase{"Java break in a for header", true,
                 "/* Zentavir V6.0 */\nclass A {\n  void f() {\n    for (x = 0; break; ) { }\n  }\n}\n"},
        // A body after a directive of a group outside it: the directive goes before the
        // "{" and reads back as the start of the body's text, also when it ends in blanks,
        // goes on over a backslash or a comment, is followed by an empty line, or the rest
        // of the body is raw.
        TextCase{"directive with blanks before a body", false, "while (x)\n#if A\t \n  y();\n#endif\n"},
        TextCase{"continued directive before a body", false, "while (x)\n#if A \\\n  && B\n  y();\n#endif\n"},
        TextCase{"directive with a comment before a body", false, "while (x)\n#if A /* a\nb */\n  y();\n#endif\n"},
        TextCase{"empty line after a directive before a body", false, "while (x)\n#if A\n\n  y();\n#endif\n"},
        TextCase{"raw body after a directive", false, "while (x)\n#if A\n  (;\n#endif\n"},
        // A directive going on over an empty line: the body must not become its rest.
        TextCase{"directive continued over an empty line before a body", false,
                 "while (x)\n#if A\\\n\n  y();\n#endif\n"},
        TextCase{"directive continued over an empty line before a raw body", false,
                 "while (x)\n#if A\\\n\n  (;\n#endif\n"},
        TextCase{"marker-like comment in a directive before a body", false,
                 "while (x)\n#if A /* Zentavir F */\n  y();\n#endif\n"},
        // A string going on in column 1 with a line that is a raw end marker: the raw
        // markers take a word that does not clash.
        TextCase{"continued string holding a raw end marker", false,
                 "int f(void)\n{\n  s = \"\\\n/* Zentavir > */\";\n  (;\n}\n"},
        // Raw markers keep only the text between them: a header, label or expression that
        // has code or comments beside them is refused rather than saved without it. Raw
        // markers with only blanks beside them, as a save writes them, still read back.
        TextCase{"raw markers after a string in a for header", false,
                 "for(\"{\"/* Zentavir <*//* Zentavir >*/);\n", true},
        TextCase{"raw markers after a string in a while header", false,
                 "while(\"}\"/* Zentavir <*//* Zentavir >*/);\n", true},
        TextCase{"code after raw markers in a for header", false,
                 "for(/* Zentavir <*/i = 0;;/* Zentavir >*/ /* note */);\n", true},
        TextCase{"raw markers after a string in a case label", false,
                 "int f(int k)\n{\n  switch (k) { case \"{\"/* Zentavir <*//* Zentavir >*/: x(); }\n}\n", true},
        TextCase{"raw markers after a string in a return", false,
                 "int f(void)\n{\n  return \"{\"/* Zentavir <*//* Zentavir >*/;\n}\n", true},
        TextCase{"raw markers alone in a for header", false,
                 "for (\n/* Zentavir < */\n  i = 0; i < \"}\"; ++i\n/* Zentavir > */) x();\n"},
        // A backslash at the end of a line comment in a directive before a body ends the
        // comment and the directive with the line: the body is the next line, not more of
        // the directive (which made the next save add an empty block).
        TextCase{"line comment with a backslash in a directive before a body", true, "if()\n#if//\\\r;"},
        TextCase{"line comment with a backslash in a C directive before a body", false, "if ()\n#if//\\\n  ;\n"},
        TextCase{"line comment with a backslash before a loop body", false, "while (x) // note \\\n  y();\n"},
        TextCase{"noted directive before a loop body", false,
                 "while (x)\n#if A // note \\\n  y();\n#endif\n", false, "#if A // note \\\r\n"},
        // A Java text block begun in a directive before a body is part of the directive:
        // the "{" goes behind its end, not into it.
        TextCase{"text block in a directive before a body", true, "while()\n#if\"\"\"\r\"\"\"\n;"},
        TextCase{"text block over lines in a directive before a loop body", true,
                 "while (x)\n#if \"\"\"\n  A\n  \"\"\"\n  y();\n#endif\n"},
        // The text ends at an end-of-file character: a quote behind it closes no literal,
        // so a tab after an open quote is expanded on the first reading as on every later
        // one, and a tab in a literal closed before it is kept.
        TextCase{"tab after an open quote cut by end of file", false, "asm\"\t\xdc\x1a\""},
        TextCase{"tab after an open quote of a directive cut by end of file", false,
                 "x;\n#error \"a\tb\x1a\"", false, "#error \"a       b"},
        TextCase{"tab in a literal closed before end of file", false, "s = \"a\tb\";\n\x1a\"", false,
                 "s = \"a\tb\";"},
        TextCase{"tab in a character literal closed before end of file", true, "c = '\t';\x1a'", false,
                 "c = '\t';"},
        // The lines that a block comment or a text block begun in a directive before a body
        // goes on over keep their indentation when they read back from before the "{".
        TextCase{"indented text block in a directive before a body", true,
                 "while()\n#if \"\"\"\n A\n \"\"\"\n;"},
        TextCase{"indented comment in a directive before a body", false,
                 "while (x)\n#if A /* a\n b */\n;\n#endif\n"},
        TextCase{"comment indented past the body in a directive before it", false,
                 "while (x)\n  #if A /* a\n      b */\n  y();\n#endif\n"},
        // Three quotes at the end of a Java file would open a text block once saved, and a
        // literal going on over the line end before a body's "{" would take the "{" in: both
        // are refused.
        TextCase{"three quotes at the end of a Java file", true, "\t\n#if\"\"\"", true},
        // A quote in a directive opens a literal only where the literal closes, also after
        // a backslash with blanks behind it; the directive goes on over the literal.
        TextCase{"backslash and a blank ending a directive before a body", false,
                 "while (x)\n#if A /* a\n */ \\ \n  y();\n#endif\n", true},
        TextCase{"lone quote and a comment ending in a backslash and a blank before a body", false,
                 "while (x)\n#if \"a // \\ \n  y();\n#endif\n", true},
        TextCase{"comment ending in a backslash and an empty line before a body", false,
                 "while (x)\n#if \"a // \\\n\n  \"y\";\n#endif\n", true},
        // A return expression ending in a directive whose lone quote stands before a
        // backslash line end: the ";" goes on a line of its own, not into the directive.
        TextCase{"return ending in a directive continued after a lone quote", false, "return\n#\"\\\n\x0e\n;"},
        TextCase{"return ending in a continued directive with a comment", false,
                 "int f(void)\n{\n  return 1\n#error don't \\\n  /* x */ go\n  ;\n}\n"},
        // What stays in the braces after the directive lines went before the "{" reads
        // back on its own: a directive first and an indented line after it.
        TextCase{"comment line of a directive before an indented rest", false, "while()\n#if/*\n*/\n#\n ;"},
        TextCase{"directive line before an indented rest of a loop body", false,
                 "while (x)\n#if A /*\n*/\n#define B\n    y();\n    z();\n#endif\n"},
        // In a directive as in code a "'" between the digits of a number separates them:
        // the directive still goes on over the backslash behind it.
        TextCase{"digit separator in a directive ending in a backslash", true, "#4'n//'\\"},
        TextCase{"digit separator in a C directive ending in a backslash", false, "x;\n#if 1'000 // '\\\n\ny;\n"},
        // A literal that runs on past a raw text's end marker is no literal of the raw
        // text: its tab becomes blanks on the first reading, as on the next.
        TextCase{"tab of a literal running past a raw end marker", false,
                 "x;\n/* Zentavir < */\n#if \"\ty/* Zentavir > \" */\n#endif\n", false, "#if \"   y\r\n"},
        TextCase{"literal going on over a backslash and a blank before a body", false,
                 "while (x)\n#if \"a\\ \nb\"\n  y();\n#endif\n", false, "#if \"a\\ \r\nb\""}),
    [](const ::testing::TestParamInfo<TextCase>& info) {
      std::string name;
      for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

class SourceRoundTripCppTest : public ::testing::Test, protected SourceFiles {
 protected:
  void SetUp() override { set_up(false); }
  void TearDown() override { tear_down(); }
};

TEST_F(SourceRoundTripCppTest, NewerCppKeepsItsMeaning) {
  // "if constexpr" keeps its word; lambdas and brace initialisers stand in conditions.
  // What is saved, and the copy without diagram comments, still compile.
  const std::string copy = dir_.path("modern.cpp");
  dir_.write(copy, read_file(std::string(ZENT_TEST_DATA_DIR) + "/parser/modern.cpp"));
  tree::TreeGuard tree(open(copy));
  ASSERT_NE(tree.root, nullptr) << read_file(dir_.path("modern.ERR"));
  const std::string saved = save(tree.root, dir_.path("saved.cpp"));
  EXPECT_NE(saved.find("   if constexpr (sizeof(T) == 1)\r\n"), std::string::npos);
  EXPECT_NE(saved.find("   if ZENT_CONSTEXPR (sizeof(T) > 8)\r\n"), std::string::npos);
  testing_support::expect_compiles(saved, "saved.cpp", "g++ -std=c++17 -fsyntax-only -Wall -Werror");
  testing_support::expect_compiles(save_copy(tree.root, dir_.path("copy.cpp")), "copy.cpp",
                                   "g++ -std=c++17 -fsyntax-only -Wall -Werror");
}

TEST_F(SourceRoundTripJavaTest, NewerJavaKeepsItsMeaning) {
  // Switches of arrow rules and switch expressions stay text, braces and all (a case
  // construct cannot say "->"); text blocks and lambdas inside parentheses are read whole.
  // What is saved, and the copy without diagram comments, still compile.
  const std::string copy = dir_.path("Modern.java");
  dir_.write(copy, read_file(std::string(ZENT_TEST_DATA_DIR) + "/parser/Modern.java"));
  tree::TreeGuard tree(open(copy));
  ASSERT_NE(tree.root, nullptr) << read_file(dir_.path("Modern.ERR"));
  EXPECT_TRUE(holds_kind(tree.root, KIND_FOR));
  EXPECT_TRUE(holds_kind(tree.root, KIND_WHILE));
  EXPECT_FALSE(holds_kind(tree.root, KIND_SWITCH));
  EXPECT_FALSE(holds_kind(tree.root, KIND_CASE));
  const std::string saved = save(tree.root, dir_.path("saved.java"));
  EXPECT_NE(saved.find("      switch (d) {\r\n          case MON, TUE -> count++;\r\n"), std::string::npos);
  EXPECT_NE(saved.find("          \"\"\";\r\n"), std::string::npos);
  testing_support::expect_compiles(saved, "Modern.java", "javac -Xlint:none -d .");
  testing_support::expect_compiles(save_copy(tree.root, dir_.path("copy.java")), "Modern.java",
                                   "javac -Xlint:none -d .");
}

// The parameter is a function body of a file from before 3.0, whose reader lets a statement
// go without its ";". Code after the last ";" that is no word ("/", "-", "()") must come back
// between raw markers, or the saved file no longer reads.
class SourceOpenStatementTest : public SourceRoundTripTest {};

TEST_P(SourceOpenStatementTest, OldFileStatementsWithoutSemicolonReadBack) {
  const std::string path = dir_.path("open.c");
  dir_.write(path, std::string("/* Zentavir V1.56.0 old\nshort */\nint f(int x)\n{\n") + GetParam() +
                       "\n    return x;\n}\n");
  tree::TreeGuard first(open(path));
  ASSERT_NE(first.root, nullptr) << read_file(dir_.path("open.ERR"));
  const std::string saved1 = save(first.root, dir_.path("save1.c"));
  EXPECT_NE(saved1.find("/* Zentavir < */"), std::string::npos) << saved1;

  tree::TreeGuard second(open(dir_.path("save1.c")));
  ASSERT_NE(second.root, nullptr) << saved1 << read_file(dir_.path("save1.ERR"));
  EXPECT_FALSE(last_parse_report().error_file_written);
  EXPECT_EQ(tree::describe(second.root), tree::describe(first.root));
  EXPECT_EQ(save(second.root, dir_.path("save2.c")), saved1);
}

INSTANTIATE_TEST_SUITE_P(Bodies, SourceOpenStatementTest,
                         ::testing::Values("    x++; /", "    /", "    ()", "    \"text\"",
                                           "    x--; -", "    [x] ~", "    x++; \xAF",
                                           "    if (x) { x--; * }"));

// The parameter is the configured marker word; the alternative word is "Older".
class SourceMarkerWordTest : public SourceRoundTripTest {};

// A user's comment that holds several marker-like forms is escaped once, on the first save:
// later saves neither escape one more form nor change the text the diagram shows.
TEST_P(SourceMarkerWordTest, CommentsWithSeveralMarkerFormsSaveStably) {
  std::strcpy(settings.marker_word, GetParam());
  std::strcpy(settings.alt_marker_word, "Older");
  const char* const comments[] = {
      "/* see Zentavir one, Zentavir two */",
      "/* Zentavir and Zentavir and Zentavir */",
      "/* x Zentavir 1 Zentavir 2 Zentavir 3 Mark 4 Mark 5 Mark 6 Older 7 Older 8 */",
      "/* Zentavir( 1 Zentavir(2) Zentavir( 3 Zentavir 4 Zentavir 5 */",
      "/* a Mark Zentavir Mark Zentavir Older Older Older */",
  };
  std::string source = "int f(int a)\r\n{\r\n";
  for (const char* c : comments) source += std::string("   ") + c + "\r\n   a = a + 1;\r\n";
  source += std::string("   if (a ") + comments[1] + " > 0 " + comments[2] + ")\r\n      a = 2;\r\n";
  source += "   return a;\r\n}\r\n";
  const std::string path = dir_.path("marks.c");
  dir_.write(path, source);

  tree::TreeGuard first(open(path));
  ASSERT_NE(first.root, nullptr) << read_file(dir_.path("marks.ERR"));
  const std::string saved1 = save(first.root, dir_.path("save1.c"));
  // The first save escapes what the rules say and keeps the rest of the user's text.
  EXPECT_NE(saved1.find("/* see_Zentavir_one, Zentavir two */"), std::string::npos) << saved1;
  EXPECT_NE(saved1.find("/*_Zentavir_and_Zentavir_and Zentavir */"), std::string::npos) << saved1;

  tree::TreeGuard second(open(dir_.path("save1.c")));
  ASSERT_NE(second.root, nullptr);
  EXPECT_EQ(tree::describe(second.root), tree::describe(first.root));
  const std::string saved2 = save(second.root, dir_.path("save2.c"));
  EXPECT_EQ(saved2, saved1);

  tree::TreeGuard third(open(dir_.path("save2.c")));
  ASSERT_NE(third.root, nullptr);
  EXPECT_EQ(tree::describe(third.root), tree::describe(second.root));
  EXPECT_EQ(save(third.root, dir_.path("save3.c")), saved1);
}

INSTANTIATE_TEST_SUITE_P(Words, SourceMarkerWordTest, ::testing::Values("Zentavir", "Mark"));

class SourceShapeTest : public SourceRoundTripTest {};

TEST_P(SourceShapeTest, HasTheConstructsOfItsLanguage) {
  const std::string name = GetParam();
  const std::string copy = dir_.path(name);
  dir_.write(copy, read_file(std::string(ZENT_TEST_DATA_DIR) + "/parser/" + name));
  tree::TreeGuard tree(open(copy));
  ASSERT_NE(tree.root, nullptr);
  // Every plain file becomes one top segment, its functions pushed down below it.
  ASSERT_EQ(tree.root->kind, KIND_SEGMENT);
  EXPECT_EQ(tree.root->next, nullptr);
  Construct* body = segment_body(tree.root);
  if (name == "program.c") {
    EXPECT_EQ(body->kind, KIND_STATEMENT);
    EXPECT_EQ(body->next->kind, KIND_SEGMENT);
    EXPECT_STREQ(get_construct_text(get_child(body->next, ROLE_HEADER)), "main");
    for (std::uint16_t kind : {KIND_FUNCTION, KIND_IF, KIND_RETURN, KIND_SWITCH, KIND_CASE,
                               KIND_DEFAULT, KIND_BREAK, KIND_FOR, KIND_DO_WHILE, KIND_WHILE})
      EXPECT_TRUE(holds_kind(tree.root, kind)) << construct_kind_name(kind);
  } else if (name == "classes.cpp") {
    for (std::uint16_t kind : {KIND_CLASS, KIND_PUBLIC, KIND_PROTECTED, KIND_PRIVATE, KIND_FUNCTION})
      EXPECT_TRUE(holds_kind(tree.root, kind)) << construct_kind_name(kind);
  } else {
    for (std::uint16_t kind : {KIND_CLASS, KIND_FUNCTION, KIND_BREAK, KIND_CONTINUE, KIND_SWITCH})
      EXPECT_TRUE(holds_kind(tree.root, kind)) << construct_kind_name(kind);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, SourceShapeTest,
                         ::testing::Values("program.c", "classes.cpp", "Program.java"));

}  // namespace
}  // namespace zent
