// What a source says survives open and save: the bytes of its comments and literals in every code page setting, tabs and continued strings in literals.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/settings/settings.h"
#include "core/tests/compile_support.h"
#include "core/tests/source_files_support.h"
#include "core/tests/tree_support.h"

namespace zent {
namespace {

using testing_support::read_file;
using testing_support::SourceFiles;

// Every byte from 0x80 to 0xFF, in order.
std::string high_bytes() {
  std::string s;
  for (int c = 0x80; c <= 0xFF; ++c) s += static_cast<char>(c);
  return s;
}

// A source made of fixed lines and of the user's texts (comments and literals) that must
// come back byte for byte. Lines end in CR LF, as the writer writes them.
struct Fixture {
  std::string text;
  std::vector<std::string> kept;  // every comment and literal of the text, whole
};

// Appends `piece` to the text and remembers it as a text that must be kept.
void keep(Fixture* f, const std::string& piece) {
  f->text += piece;
  f->kept.push_back(piece);
}

// The user's texts of a C and of a Java source: a comment and a string of every high byte,
// a tab in a string and in a character literal, and strings continued after a backslash
// (one whose continuation starts in column 1, one whose continuation is indented) in a
// statement, an initialiser and a return expression. `utf8` adds comments and strings in
// UTF-8 (e acute, micro, right quote, CJK).
Fixture make_fixture(bool java) {
  Fixture f;
  const std::string high = high_bytes();
  keep(&f, "/* high " + high + " */");
  f.text += "\r\n";
  if (java) f.text += "class A {\r\n";
  f.text += java ? "String f(int k)\r\n{\r\n   String all = " : "const char* f(int k)\r\n{\r\n   const char* all = ";
  keep(&f, "\"" + high + "\"");
  f.text += ";\r\n   " + std::string(java ? "String" : "const char*") + " tab = ";
  keep(&f, "\"a\tb\t\tc\"");
  f.text += "; char c = ";
  keep(&f, "'\t'");
  f.text += "; ";
  keep(&f, "// " + high);
  f.text += "\r\n";
  if (!java) {
    f.text += "   const char* cont = ";
    keep(&f, "\"abc\\\r\ndef\"");
    f.text += ";\r\n   static const char table[] = ";
    keep(&f, "\"x\\\r\n  y\tz\"");
    f.text += ";\r\n   if (k > 0)\r\n      return ";
    keep(&f, "\"\\\r\nfirst column\"");
    f.text += ";\r\n";
  }
  f.text += "   return tab;\r\n}\r\n";
  if (java) f.text += "}\r\n";
  return f;
}

Fixture make_utf8_fixture(bool java) {
  Fixture f;
  keep(&f, "/* caf\xC3\xA9 \xC2\xB5s \xE2\x80\x99quoted\xE2\x80\x99 \xE4\xB8\xAD\xE6\x96\x87 */");
  f.text += "\r\n";
  if (java) f.text += "class A {\r\n";
  f.text += java ? "String f()\r\n{\r\n   String s = " : "const char* f(void)\r\n{\r\n   const char* s = ";
  keep(&f, "\"caf\xC3\xA9 \xC2\xB5s \xE2\x80\x99 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\"");
  f.text += "; ";
  keep(&f, "// \xC3\xA9\xC2\xB5\xE2\x80\x99\xE4\xB8\xAD");
  f.text += "\r\n   return s;\r\n}\r\n";
  if (java) f.text += "}\r\n";
  return f;
}

std::size_t occurrences(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

struct Setting {
  const char* name;
  bool oem;
};

struct FidelityCase {
  const char* name;
  bool java;
  bool utf8;
  Setting setting;
};

class SourceFidelityTest : public ::testing::TestWithParam<FidelityCase>, protected SourceFiles {
 protected:
  void SetUp() override {
    set_up(GetParam().java);
    settings.source_oem = GetParam().setting.oem ? 1 : 0;
  }
  void TearDown() override { tear_down(); }
};

// The saved file, the copy without diagram comments and a second save hold every comment
// and literal of the original exactly as often and exactly as it was.
TEST_P(SourceFidelityTest, CommentsAndLiteralsComeBackByteForByte) {
  const FidelityCase& c = GetParam();
  const Fixture f = c.utf8 ? make_utf8_fixture(c.java) : make_fixture(c.java);
  const std::string name = c.java ? "A.java" : "a.c";
  const std::string path = dir_.path(name);
  dir_.write(path, f.text);

  tree::TreeGuard first(open(path));
  ASSERT_NE(first.root, nullptr) << read_file(dir_.path(c.java ? "A.ERR" : "a.ERR"));
  const std::string saved = save(first.root, dir_.path("save1" + name));
  const std::string copy = save_copy(first.root, dir_.path("copy" + name));
  for (const std::string& piece : f.kept) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(occurrences(saved, piece), occurrences(f.text, piece)) << saved;
    EXPECT_EQ(occurrences(copy, piece), occurrences(f.text, piece)) << copy;
  }

  tree::TreeGuard second(open(dir_.path("save1" + name)));
  ASSERT_NE(second.root, nullptr);
  EXPECT_EQ(tree::describe(second.root), tree::describe(first.root));
  EXPECT_EQ(save(second.root, dir_.path("save2" + name)), saved);

  if (!c.java && !c.utf8) {
    testing_support::expect_compiles(saved, "saved.c", "gcc -c -Wall -Wno-unused-variable");
    testing_support::expect_compiles(copy, "copy.c", "gcc -c -Wall -Wno-unused-variable");
  } else if (c.java && c.utf8) {
    testing_support::expect_compiles(saved, "A.java", "javac -encoding UTF-8 -d .");
    testing_support::expect_compiles(copy, "A.java", "javac -encoding UTF-8 -d .");
  }
}

const Setting kDefault{"default_OEM", true};
const Setting kAnsi{"ANSI", false};

INSTANTIATE_TEST_SUITE_P(
    Sources, SourceFidelityTest,
    ::testing::Values(FidelityCase{"C", false, false, kDefault}, FidelityCase{"C", false, false, kAnsi},
                      FidelityCase{"Java", true, false, kDefault}, FidelityCase{"Java", true, false, kAnsi},
                      FidelityCase{"C_UTF8", false, true, kDefault}, FidelityCase{"C_UTF8", false, true, kAnsi},
                      FidelityCase{"Java_UTF8", true, true, kDefault},
                      FidelityCase{"Java_UTF8", true, true, kAnsi}),
    [](const ::testing::TestParamInfo<FidelityCase>& info) {
      return std::string(info.param.name) + "_" + info.param.setting.name;
    });

class SourceTextBlockTest : public ::testing::Test, protected SourceFiles {
 protected:
  void SetUp() override { set_up(true); }
  void TearDown() override { tear_down(); }
};

// Tabs in a Java text block are its text: kept in its lines, indentation and content alike,
// so the saved class says the same; the compiler strips the indentation the lines share,
// which the writer changes for all of them at once.
TEST_F(SourceTextBlockTest, TabsInTextBlocksAreKept) {
  const std::string original =
      "class T {\r\n\tString f() {\r\n\t\tString s = \"\"\"\r\n\t\t\tname\tvalue\r\n\t\t\t  two\r\n\t\t\t\"\"\";\r\n"
      "\t\treturn s;\r\n\t}\r\n}\r\n";
  const std::string path = dir_.path("T.java");
  dir_.write(path, original);
  tree::TreeGuard tree(open(path));
  ASSERT_NE(tree.root, nullptr) << read_file(dir_.path("T.ERR"));
  const std::string saved = save(tree.root, dir_.path("saved.java"));
  EXPECT_NE(saved.find("\t\t\tname\tvalue\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\t\t\t  two\r\n"), std::string::npos) << saved;
  const std::string copy = save_copy(tree.root, dir_.path("copy.java"));
  tree::TreeGuard again(open(dir_.path("saved.java")));
  ASSERT_NE(again.root, nullptr);
  EXPECT_EQ(save(again.root, dir_.path("saved2.java")), saved);
  testing_support::expect_same_classes(original, {{"saved", saved}, {"copy", copy}}, "T.java", "", "");
}

class SourceCodePageTest : public ::testing::Test, protected SourceFiles {
 protected:
  void SetUp() override {
    set_up(false);
    settings.source_oem = 1;
  }
  void TearDown() override { tear_down(); }
};

// A source in the OEM set shows its umlauts as the ANSI letters in the diagram, and its box
// drawing comes back as it was.
TEST_F(SourceCodePageTest, OemUmlautsShowAsAnsiLetters) {
  const std::string path = dir_.path("oem.c");
  dir_.write(path, "/* Gr\x81\x8E\x65 \x84\x94\x81\xE1 \xDA\xC4\xBF */\r\nint x;\r\n");
  tree::TreeGuard tree(open(path));
  ASSERT_NE(tree.root, nullptr);
  const std::string shown = tree::describe(tree.root);
  EXPECT_NE(shown.find("Gr\xFC\xC4" "e \xE4\xF6\xFC\xDF"), std::string::npos) << shown;
  const std::string saved = save(tree.root, dir_.path("saved.c"));
  EXPECT_NE(saved.find("/* Gr\x81\x8E\x65 \x84\x94\x81\xE1 \xDA\xC4\xBF */"), std::string::npos) << saved;
}

// A tab in code and indentation is still expanded; a tab inside a literal stays a tab in the
// diagram's text.
TEST_F(SourceCodePageTest, TabsExpandOutsideLiteralsOnly) {
  settings.source_oem = 0;
  const std::string path = dir_.path("tabs.c");
  dir_.write(path, "int f(void)\r\n{\r\n\tint\tx = '\t';\r\n\treturn x + \"\t\"[0];\r\n}\r\n");
  tree::TreeGuard tree(open(path));
  ASSERT_NE(tree.root, nullptr);
  const std::string shown = tree::describe(tree.root);
  EXPECT_NE(shown.find("int     x = '\t';"), std::string::npos) << shown;
  EXPECT_NE(shown.find("x + \"\t\"[0]"), std::string::npos) << shown;
  const std::string saved = save(tree.root, dir_.path("saved.c"));
  EXPECT_NE(saved.find("   int     x = '\t';\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("x + \"\t\"[0]"), std::string::npos) << saved;
}

// A function or class marker that marks nothing (a titled block takes its "{", or no "{"
// follows) leaves the raw text after it where it stands instead of taking it for a header
// and losing it.
TEST_F(SourceCodePageTest, RawTextAfterAMarkerThatMarksNothingIsKept) {
  settings.source_oem = 0;
  const char* const texts[] = {
      "/* Zentavir V6.0 */\r\n/* Zentavir ( 1 */\r\nvoid f()\r\n{\r\n/* Zentavir : */\r\nx;\r\n"
      "/* Zentavir F */\r\n{\r\n/* Zentavir < */\r\nc(\"a\");\r\n/* Zentavir > */\r\n}\r\n}\r\n/* Zentavir ) */\r\n",
      "/* Zentavir C */\r\n/* Zentavir < */\r\nc(\"a\");\r\n/* Zentavir > */\r\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const std::string path = dir_.path("marks.c");
    dir_.write(path, text);
    tree::TreeGuard tree(open(path));
    ASSERT_NE(tree.root, nullptr);
    const std::string saved = save(tree.root, dir_.path("saved.c"));
    EXPECT_NE(saved.find("c(\"a\");"), std::string::npos) << saved;
    tree::TreeGuard again(open(dir_.path("saved.c")));
    ASSERT_NE(again.root, nullptr);
    EXPECT_EQ(tree::describe(again.root), tree::describe(tree.root));
  }
}

// --- Braces around bodies after a preprocessor line ----------------------------------------------

struct DirectiveCase {
  const char* file;
  bool opens;  // else refused, the file left as it was
};

class SourceDirectiveTest : public ::testing::TestWithParam<DirectiveCase>, protected SourceFiles {
 protected:
  void SetUp() override { set_up(false); }
  void TearDown() override { tear_down(); }
};

// A body written without braces after a conditional directive gets braces that stay in
// one branch: what is saved, and the copy without diagram comments, compile to the same
// object as the original with the macro undefined and defined to 1 and 2; a source where
// no braces can do that is refused and stays as it was.
TEST_P(SourceDirectiveTest, SavedFilesCompileAsTheOriginalOrAreRefused) {
  const DirectiveCase& c = GetParam();
  const std::string original =
      read_file(std::string(ZENT_TEST_DATA_DIR) + "/parser/preprocessor/" + c.file);
  ASSERT_FALSE(original.empty());
  const std::string path = dir_.path(c.file);
  dir_.write(path, original);
  tree::TreeGuard first(open(path));
  const std::string errors = read_file(dir_.path(std::string(c.file).substr(0, std::strlen(c.file) - 2) + ".ERR"));
  EXPECT_EQ(read_file(path), original);
  if (!c.opens) {
    EXPECT_EQ(first.root, nullptr);
    EXPECT_NE(errors.find(": error"), std::string::npos) << errors;
    return;
  }
  ASSERT_NE(first.root, nullptr) << errors;
  EXPECT_EQ(errors.find(": error"), std::string::npos) << errors;
  const std::string saved = save(first.root, dir_.path("saved.c"));
  const std::string copy = save_copy(first.root, dir_.path("copy.c"));
  tree::TreeGuard second(open(dir_.path("saved.c")));
  ASSERT_NE(second.root, nullptr) << read_file(dir_.path("saved.ERR")) << saved;
  EXPECT_EQ(tree::describe(second.root), tree::describe(first.root));
  EXPECT_EQ(save(second.root, dir_.path("saved2.c")), saved);
  for (const char* macro : {"", "-DWITH_FAST=1", "-DWITH_FAST=2"}) {
    SCOPED_TRACE(macro);
    testing_support::expect_same_object(original, {{"saved", saved}, {"copy", copy}}, "body.c", "gcc", macro);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SourceDirectiveTest,
    ::testing::Values(DirectiveCase{"else_after_directive.c", true}, DirectiveCase{"if_without_else.c", true},
                      DirectiveCase{"while_body.c", true}, DirectiveCase{"for_body.c", true},
                      DirectiveCase{"nested_if.c", true}, DirectiveCase{"else_if_after_directive.c", true},
                      DirectiveCase{"body_in_branches.c", true}, DirectiveCase{"then_in_branches.c", true},
                      DirectiveCase{"directive_inside_braces.c", true},
                      DirectiveCase{"blocks_in_branches.c", true},
                      DirectiveCase{"braced_bodies_in_branches.c", true},
                      // No braces can stand in one branch: refused.
                      DirectiveCase{"branch_inside_statement.c", false}, DirectiveCase{"do_body.c", false},
                      DirectiveCase{"nested_branches_then.c", false}),
    [](const ::testing::TestParamInfo<DirectiveCase>& info) {
      std::string name = info.param.file;
      name = name.substr(0, name.size() - 2);
      return name;
    });

// The failures that a check reports, as one text (empty when it reports none).
template <typename Check>
std::string failures_of(Check check) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    check();
  }
  std::string all;
  for (int i = 0; i < results.size(); ++i) all += results.GetTestPartResult(i).message() + std::string("\n");
  return all;
}

// The comparison of compiled texts that the checks above and those on real files rely on
// sees a changed literal, a changed table and a changed macro, and takes added braces and
// lines for no change.
TEST(CompiledTextComparisonTest, SeesChangedDataAndMacros) {
  if (!testing_support::tool_available("gcc") || !testing_support::tool_available("objcopy"))
    GTEST_SKIP() << "gcc or binutils are not installed";
  const std::string original =
      "const char* s = \"a\tb\";\nstatic const int t[] = {1, 2};\nint f(void) { return t[1]; }\n";
  auto compare = [&](const std::string& other) {
    return failures_of([&] { testing_support::expect_same_object(original, {{"other", other}}, "data.c", "gcc", ""); });
  };
  EXPECT_NE(compare("const char* s = \"a       b\";\nstatic const int t[] = {1, 2};\nint f(void) { return t[1]; }\n")
                .find("data section"),
            std::string::npos);
  EXPECT_NE(compare("const char* s = \"a\tb\";\nstatic const int t[] = {1, 3};\nint f(void) { return t[1]; }\n")
                .find("differs"),
            std::string::npos);
  EXPECT_EQ(compare("/* x */\n\nconst char* s = \"a\tb\";\nstatic const int t[] = {1, 2};\n"
                    "int f(void)\n{\n  {\n    return t[1];\n  }\n}\n"),
            "");
  EXPECT_NE(failures_of([] {
              testing_support::expect_same_object("#define M \"a\tb\"\n", {{"other", "#define M \"a b\"\n"}}, "m.h",
                                                  "gcc", "", "#include \"m.h\"\n");
            }).find("macros differ"),
            std::string::npos);
}

}  // namespace
}  // namespace zent
