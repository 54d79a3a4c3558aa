// Tests of the source file writer: the layout of each kind, raw texts and escaping, the header, options and short information, the work file written in the same pass, failures, and whole files that must compile.
#include "core/source/source_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/model/factory.h"
#include "core/settings/font_spec.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/settings/settings.h"
#include "core/source/source_copy.h"
#include "core/source/source_header.h"
#include "core/source/source_parser.h"
#include "core/source/source_scanner.h"
#include "core/tests/compile_support.h"
#include "core/tests/message_box_support.h"
#include "core/tests/stream_support.h"
#include "core/tests/tree_support.h"
#include "core/formats/text_stream.h"
#include "core/platform/texts.h"

namespace zent {
namespace {

// --- Helpers ------------------------------------------------------------------------------------

std::string lf_only(const std::string& text) {
  std::string out;
  // Drops a CR just where an LF follows it, so a lone CR in the text survives. It undoes crlf for
  // files kept with plain LF line ends.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

using testing_support::expect_compiles;
using TextSink = ByteSink;
using tree::with;
using tree::with_text;

// --- Trees ---

Construct* stmt(const char* text) { return tree::statement(text); }
// Links the elements into one sibling list and returns the list head. The other builders take such
// a list wherever a branch or body may hold several elements.
Construct* chain(std::initializer_list<Construct*> elements) { return tree::chain(elements); }
Construct* make(std::uint16_t command) { return create_construct(nullptr, command); }

// A null list leaves that branch as create_construct made it. Without an else list the writer puts
// out no else at all, yet the else child still exists, as the work file tests check.
Construct* make_if(const char* condition, Construct* then_list, Construct* else_list) {
  Construct* c = with_text(make(FACTORY_IF), ROLE_CONDITION, condition);
  if (then_list) with(c, ROLE_THEN, then_list);
  if (else_list) with(c, ROLE_ELSE, else_list);
  return c;
}
// A null title leaves the header as the factory made it. That differs from a title of blanks,
// which is a real text that the writer itself has to turn into a placeholder.
Construct* block(const char* title) {
  Construct* b = make(FACTORY_BLOCK);
  return title ? with_text(b, ROLE_HEADER, title) : b;
}
// The tail is what follows the closing brace. C++ classes pass ";" while Java classes pass null,
// because a Java class body ends with the brace alone.
Construct* make_class(const char* header, Construct* body, const char* tail) {
  Construct* c = with(with_text(make(FACTORY_CLASS), ROLE_HEADER, header), ROLE_BODY, body);
  return tail ? with_text(c, ROLE_TRAILING_DECLARATIONS, tail) : c;
}
// With a null body the writer still puts out the pair of braces, so this builds an empty
// definition and not a declaration. A declaration has to be given as a statement, semicolon
// included.
Construct* function(const char* header, Construct* body) {
  Construct* f = with_text(make(FACTORY_FUNCTION), ROLE_HEADER, header);
  return body ? with(f, ROLE_BODY, body) : f;
}
Construct* make_return(const char* expression) {
  return with_text(make(FACTORY_RETURN), ROLE_HEADER, expression);
}
Construct* make_case(const char* label, Construct* body) {
  return with(with_text(make(FACTORY_CASE), ROLE_HEADER, label), ROLE_BRANCH_BODY, body);
}
Construct* make_default(Construct* body) { return with(make(FACTORY_DEFAULT), ROLE_BRANCH_BODY, body); }
// The id becomes the number in the opening segment marker, so it must be unique within a tree. A
// null title is given as an explicit header placeholder, and the body counts as loaded, so no
// segment file is needed to write it.
Construct* segment(std::uint32_t id, const char* title, Construct* body) {
  return tree::segment(0, title ? stmt(title) : tree::placeholder(KIND_SEGMENT, ROLE_HEADER), body,
                       SEGMENT_BODY_LOADED, id);
}
void append_to_top(Construct* top, Construct* element) {
  // The body of the top segment must hold at least one element, since its last element is used at
  // once. Both links are set, next forwards and back backwards, to keep the list whole in both
  // directions.
  Construct* last = last_in_list(segment_body(top));
  last->next = element;
  element->back = last;
}

template <typename F>
void walk(Construct* list, F&& f) {
  // Visits an element before its children, and its children before its next sibling. The next link
  // is read after the callback has run, so a callback must not free the element or unlink it.
  for (Construct* c = list; c; c = c->next) {
    f(c);
    for_each_child_list(0, c, [&](Construct* child) {
      walk(child, f);
      return 1;
    });
  }
}
template <typename F>
void walk_segments(Construct* list, F&& f) {
  walk(list, [&](Construct* c) {
    if (c->kind == KIND_SEGMENT) f(c);
  });
}
std::string lines_of(Construct* list) {
  // Joins the line numbers in visiting order, such as "1 3 4 ". Two trees of the same shape give
  // equal strings exactly when the lines of their elements agree one by one.
  std::string out;
  walk(list, [&](Construct* c) { out += std::to_string(c->line) + " "; });
  return out;
}
// Splits at CR LF and keeps empty lines, so that line n of the text is at index n - 1. For "a", an
// empty line and "b" the result is three entries. A text that ends in CR LF gets no extra empty
// entry, while a last line without CR LF is still added.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t p = 0;
  for (std::size_t e; (e = text.find("\r\n", p)) != std::string::npos; p = e + 2)
    lines.push_back(text.substr(p, e - p));
  if (p < text.size()) lines.push_back(text.substr(p));
  return lines;
}

// A plain C file: the includes in the top segment, each function pushed down into its own.
Construct* sample_c_program() {
  // The second if is the else branch of the first one, so the writer has to nest an if inside an
  // else. For "one two  three" the generated function would return 3, as the double blank leaves
  // in_word at 0 and starts no further word.
  Construct* count_words = function(
      "static int count_words(const char *s)",
      chain({stmt("int n = 0;\r\nint in_word = 0;"),
             with(with_text(make(FACTORY_WHILE), ROLE_CONDITION, "*s"), ROLE_BODY,
                  chain({make_if("*s == ' '", stmt("in_word = 0;"),
                                 make_if("!in_word", stmt("in_word = 1;\r\nn++;"), nullptr)),
                         stmt("s++;")})),
             make_return("n")}));
  // Puts a switch straight into a for body, so the continue of case 1 belongs to the loop. Traced
  // by hand, i = 0 prints zero, i = 1 continues and i = 2 lowers left to 2. The do-while then
  // takes left down to 0, and the last line prints 3 and 0.
  Construct* main_function = function(
      "int main(void)",
      chain({stmt("const char *text = \"one two  three\";\r\nint left = 3;"),
             with(with_text(make(FACTORY_FOR), ROLE_HEADER, "int i = 0; i < 3; i++"), ROLE_BODY,
                  with(with_text(make(FACTORY_SWITCH), ROLE_HEADER, "i"), ROLE_BRANCHES,
                       chain({make_case("0", chain({stmt("puts(\"zero\");"), make(FACTORY_BREAK)})),
                              make_case("1", make(FACTORY_CONTINUE)),
                              make_default(chain({stmt("left--;"), make(FACTORY_BREAK)}))}))),
             with(with_text(make(FACTORY_DO_WHILE), ROLE_CONDITION, "left > 0"), ROLE_BODY,
                  stmt("left--;")),
             with(block("Report"), ROLE_BODY,
                  stmt("printf(\"%d %d\\n\", count_words(text), left); /* the result */")),
             make_return("0")}));
  // Segments 2 and 3 lie inside segment 1. The highest id is 3, the value the fixture gives to
  // last_level_id.
  return segment(1, nullptr,
                 chain({stmt("#include <stdio.h>"), segment(2, "count_words", count_words),
                        segment(3, "main", main_function)}));
}

// C++: classes with access specifiers and member functions, one pushed down.
Construct* sample_cpp_program() {
  // Access specifiers are siblings in the body list and do not contain the members that follow
  // them. The destructor has no body list and gets empty braces, while the pure virtual function
  // is a statement because it has to end in a semicolon.
  Construct* shape = make_class(
      "class Shape",
      chain({make(FACTORY_PUBLIC), function("virtual ~Shape()", nullptr),
             stmt("virtual double area() const = 0;"),
             function("int id() const", make_return("id_")), make(FACTORY_PROTECTED),
             stmt("int id_ = 0;")}),
      ";");
  Construct* circle = make_class(
      "class Circle : public Shape",
      chain({make(FACTORY_PUBLIC), function("explicit Circle(double r) : r_(r)", nullptr),
             function("double area() const override", make_return("3.14159 * r_ * r_")),
             make(FACTORY_PRIVATE), stmt("double r_;")}),
      ";");
  // Stays directly in the top segment while Circle has a segment of its own, so one list mixes
  // plain elements with a segment that stands between them.
  Construct* main_function =
      function("int main()", chain({stmt("Circle c(2.0);\r\nstd::printf(\"%f %d\\n\", c.area(), c.id());"),
                                    make_return("0")}));
  return segment(1, nullptr,
                 chain({stmt("#include <cstdio>"), shape, segment(2, "Circle", circle), main_function}));
}

// Java: a class and an interface, with break and continue after statements.
Construct* sample_java_program() {
  // The label and the labelled break are plain statements, since the jump constructs take no
  // label. With stop 9 the first value is 1, which equals j in the second inner pass, so "break
  // outer" leaves both loops while total is still 0.
  Construct* count = function(
      "static int count(int[] values, int stop)",
      chain({stmt("int total = 0;"), stmt("outer:"),
             with(with_text(make(FACTORY_FOR), ROLE_HEADER, "int i = 0; i < values.length; i++"),
                  ROLE_BODY,
                  chain({make_if("values[i] == stop", make(FACTORY_BREAK), nullptr),
                         make_if("values[i] < 0", make(FACTORY_CONTINUE), nullptr),
                         with(with_text(make(FACTORY_FOR), ROLE_HEADER, "int j = 0; j < 2; j++"),
                              ROLE_BODY, make_if("j == values[i]", stmt("break outer;"), nullptr)),
                         stmt("total += values[i];")})),
             make_return("total")}));
  Construct* main_function = function(
      "public static void main(String[] args)",
      chain({stmt("int[] v = {1, -2, 3, 9, 4};"), stmt("System.out.println(count(v, 9));"),
             with(with_text(make(FACTORY_SWITCH), ROLE_HEADER, "v.length"), ROLE_BRANCHES,
                  chain({make_case("5", chain({stmt("System.out.println(\"five\");"), make(FACTORY_BREAK)})),
                         make_default(chain({stmt("System.out.println(\"other\");"),
                                             make(FACTORY_BREAK)}))}))}));
  Construct* sample = make_class("class Sample", chain({count, main_function}), nullptr);
  Construct* shape = make_class("interface Shape", stmt("double area();"), nullptr);
  return segment(1, nullptr, chain({sample, segment(2, "Shape", shape)}));
}

// --- Files ---

std::string golden(const char* name) {
  // Reads in binary mode so that no platform changes the line ends, then converts to CR LF as the
  // writer produces them. A file that cannot be opened gives an empty text, which makes the
  // comparison fail.
  std::ifstream in(std::string(ZENT_TEST_DATA_DIR) + "/writer/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return crlf(text.str());
}

// Compares with the expected file; with ZENT_UPDATE_GOLDEN set the file is written instead.
void expect_golden(const std::string& actual, const char* name) {
  // Being set is enough, even to an empty value. In this mode nothing is compared, so the test
  // passes whatever was written, and the new files have to be looked at by hand. They are stored
  // with LF line ends, which golden turns back.
  if (std::getenv("ZENT_UPDATE_GOLDEN")) {
    std::ofstream out(std::string(ZENT_TEST_DATA_DIR) + "/writer/" + name, std::ios::binary);
    out << lf_only(actual);
    return;
  }
  EXPECT_EQ(actual, golden(name)) << name;
}

std::string font_text(const FontSpec& spec) {
  char buffer[kFontSpecTextSize];
  font_to_text(&spec, buffer, sizeof buffer);
  return buffer;
}

// What follows the options block.
std::string body_of(const std::string& file, const std::string& word = "Zentavir") {
  // Finds the opening line of the options block and then the first comment end that closes a line.
  // The 5 skips that end: blank, star, slash, CR and LF. If either is not found, the returned text
  // cannot match an expected body and shows the cause in the failure output.
  std::size_t options = file.find("/* " + word + " O\r\n");
  std::size_t end = options == std::string::npos ? std::string::npos : file.find(" */\r\n", options);
  return end == std::string::npos ? "<no options block>" : file.substr(end + 5);
}

// Settings, document values and hosts as a fresh program has them, put back afterwards.
class WriterFixture : public testing::Test {
 protected:
  // The old fonts and the id counter are copied by the initializers, before the constructor body
  // overwrites the globals. The settings are saved by a member as well, so a value changed here
  // must be saved before the body runs.
  WriterFixture()
      : saved_screen_font_(screen_font),
        saved_printer_font_(printer_font),
        saved_last_level_id_(last_level_id) {
    use_writer_test_settings();
    settings.empty_line_before_marker = 0;
    settings.copy_options = COPY_LAST_MODIFICATION | COPY_SHORT_INFORMATION | COPY_SEGMENT_HEADER |
                            COPY_BLOCK_COMMENT;
    std::strcpy(settings.inline_assembler, "asm");
    short_info = nullptr;
    last_modification = nullptr;
    // Equals the highest segment id in the C sample. The counter is written into the options block
    // as LastLevelId, so the expected files depend on this value.
    last_level_id = 3;
    // Starts from an empty FontSpec and then sets named values. Both fonts are written into the
    // options block, so fixed ones keep the expected files the same on every machine.
    screen_font = FontSpec();
    std::strcpy(screen_font.face, "Courier New");
    screen_font.point_size = 100;
    screen_font.height = -13;
    printer_font = FontSpec();
    std::strcpy(printer_font.face, "Arial");
    std::strcpy(printer_font.style, "Bold");
    printer_font.point_size = 90;
    set_source_writer_host(SourceWriterHost());
    // write_ok is a global that a failing write sets to 0. It is set to 1 here and in the
    // destructor, so that a test which provokes a failure does not affect the next one.
    write_ok = 1;
  }
  ~WriterFixture() override {
    // Frees the pool copies and leaves both globals null, so nothing points at freed memory after
    // the test. This must happen in the destructor body, before the members are destroyed.
    set_document_texts(nullptr, nullptr);
    screen_font = saved_screen_font_;
    printer_font = saved_printer_font_;
    last_level_id = saved_last_level_id_;
    set_source_writer_host(SourceWriterHost());
    write_ok = 1;
  }

  RecordingHost& host() { return boxes_.host; }

  // The document's last-modification text and short information (copies; null: none).
  void set_document_texts(const char* modification, const char* info) {
    // The old copies are freed before the new ones are made. A caller must therefore not pass the
    // current last_modification or short_info back in, as the argument would be read after it was
    // freed.
    free_block(last_modification);
    free_block(short_info);
    last_modification = modification ? pool_strdup(modification) : nullptr;
    short_info = info ? pool_strdup(info) : nullptr;
  }

  // Each call writes into a new sink and returns just what this write produced. The call is not
  // free of side effects: the writer can change texts in the tree and sets the counters that the
  // tests read afterwards.
  std::string write(Construct* root, std::uint16_t flags = SOURCE_WRITE_MARKERS,
                    std::uint16_t copy_flags = 0, TextStream* work = nullptr) {
    TextSink out;
    write_source_file(nullptr, root, out.stream, flags, copy_flags, work);
    return out.text();
  }

 private:
  // Declared first, so it is constructed before the other members and destroyed after them. Its
  // lifetime spans the whole test, including the destructor body that frees the document texts.
  // Keep it in first place.
  tree::PoolBalance balance_;
  ScopedRecordingHost boxes_;
  SavedWriterSettings saved_settings_;
  FontSpec saved_screen_font_;
  FontSpec saved_printer_font_;
  std::uint32_t saved_last_level_id_;
};

// --- Layout of each kind ----------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  // A function and not a finished tree, so that the tree is built inside the loop and handed to a
  // guard there. Only one case's tree exists at a time.
  std::function<Construct*()> build;
  const char* expected;  // the body after the options block, "\n" standing for CR LF
};

// Adds nothing to the fixture and gives the layout, escaping, title and header tests one suite
// name.
class SourceWriterLayoutTest : public WriterFixture {};

// Compares just the part after the options block, so a change to the header or to a font does not
// touch these expectations. Most kinds are written as a root without a segment around them, which
// shows their layout at depth 0.
TEST_F(SourceWriterLayoutTest, EachKindIsWrittenInItsLayout) {
  const LayoutCase cases[] = {
      {"statement", [] { return stmt("x = 1;"); }, "x = 1;\n"},
      {"statement without text", [] { return stmt(nullptr); }, "/* Zentavir = */\n"},
      {"multi-line statement keeps its inner indentation",
       [] { return with(block(nullptr), ROLE_BODY, stmt("a = 1;\r\n  b = 2;\r\n\r\nc = 3;")); },
       "/* Zentavir : */\n   {\n   a = 1;\n     b = 2;\n\n   c = 3;\n   }\n"},
      {"if without else",
       [] { return make_if("a > 0", stmt("b = 1;"), nullptr); },
       "if (a > 0)\n   {\n   b = 1;\n   }\n"},
      {"if with else",
       [] { return make_if("a > 0", stmt("b = 1;"), stmt("b = 2;")); },
       "if (a > 0)\n   {\n   b = 1;\n   }\nelse\n   {\n   b = 2;\n   }\n"},
      {"if with empty parts", [] { return create_construct(nullptr, FACTORY_IF); },
       "if ()\n   {\n   }\n"},
      {"while",
       [] { return with(with_text(make(FACTORY_WHILE), ROLE_CONDITION, "i < n"), ROLE_BODY, stmt("i++;")); },
       "while (i < n)\n   {\n   i++;\n   }\n"},
      {"for",
       [] { return with(with_text(make(FACTORY_FOR), ROLE_HEADER, "i = 0; i < n; i++"), ROLE_BODY, stmt("s += i;")); },
       "for (i = 0; i < n; i++)\n   {\n   s += i;\n   }\n"},
      {"do-while",
       [] { return with(with_text(make(FACTORY_DO_WHILE), ROLE_CONDITION, "i < n"), ROLE_BODY, stmt("i++;")); },
       "do\n   {\n   i++;\n   }\nwhile (i < n);\n"},
      {"switch with case and default",
       [] {
         // This branch ends in its own break, so exactly one break is expected after "x = 1;". The
         // default branch below has no body at all, and the writer supplies the break for it.
         Construct* c = with(with_text(make(FACTORY_CASE), ROLE_HEADER, "1"), ROLE_BRANCH_BODY,
                             chain({stmt("x = 1;"), make(FACTORY_BREAK)}));
         return with(with_text(make(FACTORY_SWITCH), ROLE_HEADER, "c"), ROLE_BRANCHES,
                     chain({c, make(FACTORY_DEFAULT)}));
       },
       "switch (c)\n   {\n   case 1:\n      x = 1;\n      break;\n   default:\n      break;\n   }\n"},
      {"text before the first case stays inside the braces",
       [] {
         // A statement in the branch list ahead of the first case is indented like a case label,
         // by 3, and not like a branch body, by 6. The case has no body, so it is written with a
         // break.
         return with(with_text(make(FACTORY_SWITCH), ROLE_HEADER, "c"), ROLE_BRANCHES,
                     chain({stmt("int t = 0;"), with_text(make(FACTORY_CASE), ROLE_HEADER, "2")}));
       },
       "switch (c)\n   {\n   int t = 0;\n   case 2:\n      break;\n   }\n"},
      {"return with expression", [] { return with_text(make(FACTORY_RETURN), ROLE_HEADER, "x + 1"); },
       "return x + 1;\n"},
      {"return without expression", [] { return make(FACTORY_RETURN); }, "return;\n"},
      {"break and continue", [] { return chain({make(FACTORY_BREAK), make(FACTORY_CONTINUE)}); },
       "break;\ncontinue;\n"},
      {"block with title", [] { return with(block("Setup"), ROLE_BODY, stmt("x = 1;")); },
       "/* Zentavir :\n   Setup */\n   {\n   x = 1;\n   }\n"},
      {"segment with title",
       [] { return tree::segment(1, stmt("Helper"), stmt("x = 1;"), SEGMENT_BODY_LOADED, 7); },
       "/* Zentavir ( 7\n   Helper */\nx = 1;\n/* Zentavir ) */\n"},
      {"segment without title",
       [] { return tree::segment(1, nullptr, stmt("x = 1;"), SEGMENT_BODY_LOADED, 8); },
       "/* Zentavir ( 8 */\nx = 1;\n/* Zentavir ) */\n"},
      {"function",
       [] {
         return with(with_text(make(FACTORY_FUNCTION), ROLE_HEADER, "int main(void)"), ROLE_BODY,
                     with_text(make(FACTORY_RETURN), ROLE_HEADER, "0"));
       },
       "/* Zentavir F */\nint main(void)\n   {\n   return 0;\n   }\n"},
      {"function without header", [] { return make(FACTORY_FUNCTION); },
       "/* Zentavir F */\n   {\n   }\n"},
      {"class with access specifiers indents members twice",
       [] {
         // One access specifier in the list changes the indentation of the whole body. With an
         // indent of 3 the specifiers stand at column offset 3 and the members at 6, whereas a
         // class without specifiers has its members at 3.
         return make_class("class A", chain({make(FACTORY_PUBLIC), stmt("int x;"), make(FACTORY_PRIVATE),
                                             stmt("int y;")}),
                           ";");
       },
       "/* Zentavir C */\nclass A\n   {\n   public:\n      int x;\n   private:\n      int y;\n   };\n"
       "/* Zentavir E */\n"},
      {"class without access specifiers indents members once",
       [] { return make_class("struct B", stmt("int y;"), "b1, b2;"); },
       "/* Zentavir C */\nstruct B\n   {\n   int y;\n   } b1, b2;\n/* Zentavir E */\n"},
      {"class tail with a line break starts on its own line",
       [] { return make_class("struct C", stmt("int z;"), "c1,\r\nc2;"); },
       "/* Zentavir C */\nstruct C\n   {\n   int z;\n   }\nc1,\nc2;\n/* Zentavir E */\n"},
      {"class without tail", [] { return make_class("class D", stmt("int w;"), nullptr); },
       "/* Zentavir C */\nclass D\n   {\n   int w;\n   }\n/* Zentavir E */\n"},
      {"two statements get one separator", [] { return chain({stmt("a = 1;"), stmt("b = 2;")}); },
       "a = 1;\n/* Zentavir - */\nb = 2;\n"},
      {"a statement after an if gets none",
       [] { return chain({make_if("a", stmt("b;"), nullptr), stmt("c;")}); },
       "if (a)\n   {\n   b;\n   }\nc;\n"},
      {"an empty statement after a statement is still separated",
       [] { return chain({stmt("a;"), stmt(nullptr)}); }, "a;\n/* Zentavir - */\n/* Zentavir = */\n"},
      {"a free-format text is kept like a statement",
       [] {
         // Built by hand because stmt gives just the statement kind. Two neighbours of statement
         // or free-format kind need a separator marker between them, or their lines would run
         // together and could not be told apart when the file is read.
         Construct* f = tree::make(KIND_FREE_FORMAT);
         set_construct_text(f, pool_strdup("puts(\"pasted\");"));
         return chain({stmt("a();"), f});
       },
       "a();\n/* Zentavir - */\nputs(\"pasted\");\n"},
      {"a break after a statement outside Java mode", [] { return chain({stmt("a();"), make(FACTORY_BREAK)}); },
       "a();\nbreak;\n"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    tree::TreeGuard tree(c.build());
    EXPECT_EQ(body_of(write(tree.root)), crlf(c.expected));
  }
}

TEST_F(SourceWriterLayoutTest, SettingsChangeIndentationBracesAndEmptyLines) {
  // The three numbers go into the settings in the order of the fields. The same function with an
  // if inside is written for each row, so the expected texts differ solely by the setting under
  // test.
  struct Case {
    const char* name;
    std::uint16_t indent;
    std::uint16_t braces;
    std::uint16_t empty_line;
    const char* expected;
  };
  const Case cases[] = {
      {"defaults", 3, 1, 0,
       "/* Zentavir F */\nvoid f(void)\n   {\n   if (a)\n      {\n      b();\n      }\n   }\n"},
      {"braces at the construct's depth", 3, 0, 0,
       "/* Zentavir F */\nvoid f(void)\n{\n   if (a)\n   {\n      b();\n   }\n}\n"},
      {"indent of two", 2, 1, 0,
       "/* Zentavir F */\nvoid f(void)\n  {\n  if (a)\n    {\n    b();\n    }\n  }\n"},
      {"empty line before markers", 3, 1, 1,
       "\n/* Zentavir F */\nvoid f(void)\n   {\n   if (a)\n      {\n      b();\n      }\n   }\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.indent = c.indent;
    // With 1 the braces stand one step deeper than the construct, level with its body. With 0 they
    // stand at the construct's own depth, while the body keeps its extra step.
    settings.curly_bracket_indent = c.braces;
    // The empty line comes before a marker even if that marker is the first line of the body, so
    // the last row expects a leading line break.
    settings.empty_line_before_marker = c.empty_line;
    tree::TreeGuard tree(with(with_text(make(FACTORY_FUNCTION), ROLE_HEADER, "void f(void)"), ROLE_BODY,
                              make_if("a", stmt("b();"), nullptr)));
    EXPECT_EQ(body_of(write(tree.root)), crlf(c.expected));
  }
}

TEST_F(SourceWriterLayoutTest, JavaModeSeparatesJumpsFromTheStatementBefore) {
  // In this mode a statement may itself hold a jump such as "break outer;", so a break construct
  // after a statement needs a separator to stay apart from it. A break that opens a branch, or a
  // statement that follows a break, gets none.
  settings.java_mode = 1;
  tree::TreeGuard tree(chain({stmt("a();"), make(FACTORY_BREAK), stmt("b();"), make(FACTORY_CONTINUE),
                              make_if("x", make(FACTORY_BREAK), nullptr)}));
  EXPECT_EQ(body_of(write(tree.root)),
            crlf("a();\n/* Zentavir - */\nbreak;\nb();\n/* Zentavir - */\ncontinue;\n"
                 "if (x)\n   {\n   break;\n   }\n"));
}

// --- Raw texts ----------------------------------------------------------------------------------

TEST(SourceTextTestTest, VerdictsByPlaceOfTheText) {
  struct Case {
    const char* text;
    SourceTextTest test;
    bool java;
    // True if the text has to stand between raw markers because the reader could not find its end
    // or its kind otherwise. In this table a raw text also has the next two values true.
    bool raw;
    // True if the text has to begin on a line of its own. Besides raw texts this holds for ones
    // where a directive decides it, such as a condition that begins with #ifdef.
    bool new_line;
    // True if nothing may be added to the last line of the text. After a line comment or a closing
    // directive, a parenthesis or semicolon on the same line would be swallowed, so the writer
    // must put it on the next line.
    bool ends_open;
  };
  // The same characters get different verdicts by place. A semicolon is fine in a for header but
  // makes a condition, a case label or a return expression raw. In a label a colon needs a
  // question mark before it, so "a ? b : c" passes and "a : b" is raw. Keywords count as whole
  // words: "if (a) b();" is raw while "ifx" and "x_if" are not.
  const Case cases[] = {
      // Statements.
      {"x = 1;", TEXT_TEST_STATEMENT, false, false, false, false},
      {"x = 1", TEXT_TEST_STATEMENT, false, true, true, true},
      {"label:", TEXT_TEST_STATEMENT, false, false, false, false},
      {"x = a ? b : c;", TEXT_TEST_STATEMENT, false, false, false, false},
      {"std::cout << x;", TEXT_TEST_STATEMENT, false, false, false, false},
      {"#include <stdio.h>\r\n#define N 10", TEXT_TEST_STATEMENT, false, false, true, true},
      {"x = 1; // why", TEXT_TEST_STATEMENT, false, false, false, true},
      {"x = 1; /* open", TEXT_TEST_STATEMENT, false, true, true, true},
      {"x = 1; /* closed */", TEXT_TEST_STATEMENT, false, false, false, false},
      {"if (a) b();", TEXT_TEST_STATEMENT, false, true, true, true},
      {"ifx = 1; x_if = do_it();", TEXT_TEST_STATEMENT, false, false, false, false},
      {"f(a;", TEXT_TEST_STATEMENT, false, true, true, true},
      {"f(a));", TEXT_TEST_STATEMENT, false, true, true, true},
      {"s = \"abc;", TEXT_TEST_STATEMENT, false, true, true, true},
      {"c = '\\'';", TEXT_TEST_STATEMENT, false, false, false, false},
      {"s = \"a\\\"b\";", TEXT_TEST_STATEMENT, false, false, false, false},
      {"s = \"if (;\";", TEXT_TEST_STATEMENT, false, false, false, false},
      {"n = 1'000'000;", TEXT_TEST_STATEMENT, false, false, false, false},
      {"x = 1; \\ y;", TEXT_TEST_STATEMENT, false, true, true, true},
      {"asm mov ax, 1;", TEXT_TEST_STATEMENT, false, true, true, true},
      {"__asm nop;", TEXT_TEST_STATEMENT, false, true, true, true},
      {"x = 1; \xE9", TEXT_TEST_STATEMENT, false, true, true, true},
      {"break outer;", TEXT_TEST_STATEMENT, false, true, true, true},
      {"break outer;", TEXT_TEST_STATEMENT, true, false, false, false},
      {"break ;", TEXT_TEST_STATEMENT, true, true, true, true},
      {"x = 1;\r\ncontinue;", TEXT_TEST_STATEMENT, true, true, true, true},
      {"public int x;", TEXT_TEST_STATEMENT, true, false, false, false},
      {"public: int x;", TEXT_TEST_STATEMENT, false, true, true, true},
      // Conditions and for headers.
      {"a > 0 && b", TEXT_TEST_CONDITION, false, false, false, false},
      {"a; b", TEXT_TEST_CONDITION, false, true, true, true},
      {"i = 0; i < n; i++", TEXT_TEST_FOR_HEADER, false, false, false, false},
      {"a) || (b", TEXT_TEST_CONDITION, false, true, true, true},
      {"(a", TEXT_TEST_CONDITION, false, true, true, true},
      {"a \\ b", TEXT_TEST_CONDITION, false, true, true, true},
      {"a &&\\\r\nb", TEXT_TEST_CONDITION, false, false, false, false},
      {"a // first", TEXT_TEST_CONDITION, false, false, false, true},
      {"#ifdef X\r\na\r\n#else\r\nb\r\n#endif", TEXT_TEST_CONDITION, false, false, true, true},
      {"a &&\r\n#ifdef X\r\nb\r\n#endif\r\n&& c", TEXT_TEST_CONDITION, false, false, false, false},
      // Case labels.
      {"a ? b : c", TEXT_TEST_CASE_LABEL, false, false, false, false},
      {"A::B", TEXT_TEST_CASE_LABEL, false, true, true, true},
      {"x ? A::B : c", TEXT_TEST_CASE_LABEL, false, false, false, false},
      {"a ? b", TEXT_TEST_CASE_LABEL, false, true, true, true},
      {"a : b", TEXT_TEST_CASE_LABEL, false, true, true, true},
      {"1;", TEXT_TEST_CASE_LABEL, false, true, true, true},
      // Return expressions.
      {"a + b", TEXT_TEST_RETURN, false, false, false, false},
      {"x; y", TEXT_TEST_RETURN, false, true, true, true},
      {"sizeof(struct s)", TEXT_TEST_RETURN, false, true, true, true},
      {"new interface_impl()", TEXT_TEST_RETURN, true, false, false, false},
      {"x // the value", TEXT_TEST_RETURN, false, false, false, true},
      {"a +\r\n#ifdef X\r\n1\r\n#endif\r\n+ b", TEXT_TEST_RETURN, false, false, true, false},
      // Headers and tails.
      {"class A : public B", TEXT_TEST_CLASS_HEADER, false, false, false, false},
      {"class A extends B implements C", TEXT_TEST_CLASS_HEADER, true, false, false, false},
      {"class A : B \\ C", TEXT_TEST_CLASS_HEADER, false, true, true, true},
      {";", TEXT_TEST_CLASS_TAIL, false, false, false, false},
      {"x, y;", TEXT_TEST_CLASS_TAIL, false, false, false, false},
      {"x", TEXT_TEST_CLASS_TAIL, false, true, true, true},
      {"int f(int a) const", TEXT_TEST_FUNCTION_HEADER, false, false, false, false},
      {"int f(int a) \\ x", TEXT_TEST_FUNCTION_HEADER, false, true, true, true},
      {"int f(int a, {)", TEXT_TEST_FUNCTION_HEADER, false, true, true, true},
  };
  const MarkerWords words = make_marker_words("", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / test " + std::to_string(c.test) + (c.java ? " / Java" : ""));
    std::string copy = c.text;
    // The tested function gets a writable buffer, so the literal is copied first. The closing zero
    // has to be added by hand, because the copied range of the string leaves it out.
    std::vector<char> buffer(copy.begin(), copy.end());
    buffer.push_back('\0');
    SourceTextVerdict v = test_source_text(buffer.data(), c.test, c.java, words, nullptr);
    EXPECT_EQ(v.raw, c.raw);
    EXPECT_EQ(v.new_line, c.new_line);
    EXPECT_EQ(v.ends_open, c.ends_open);
  }
}

TEST_F(SourceWriterLayoutTest, RawTextsStandBetweenRawMarkers) {
  // The raw markers start in the first column at any depth, while the text between them keeps its
  // normal indentation. A condition is aligned behind its opening parenthesis, at offset 4 for an
  // if and 7 for a while. The closing parenthesis then follows the end marker on the same line.
  const LayoutCase cases[] = {
      {"statement with braces",
       [] { return with(block(nullptr), ROLE_BODY, stmt("int a[] = {1, 2};")); },
       "/* Zentavir : */\n   {\n/* Zentavir < */\n   int a[] = {1, 2};\n/* Zentavir > */\n   }\n"},
      {"a brace inside a string literal still makes it raw", [] { return stmt("s = \"{\";"); },
       "/* Zentavir < */\ns = \"{\";\n/* Zentavir > */\n"},
      {"assignment without its semicolon", [] { return stmt("x = f(y)"); },
       "/* Zentavir < */\nx = f(y)\n/* Zentavir > */\n"},
      {"condition", [] { return make_if("a) || (b", stmt("c;"), nullptr); },
       "if (\n/* Zentavir < */\n    a) || (b\n/* Zentavir > */)\n   {\n   c;\n   }\n"},
      {"function header",
       [] { return with_text(make(FACTORY_FUNCTION), ROLE_HEADER, "int f(int a) \\ x"); },
       "/* Zentavir F */\n/* Zentavir < */\nint f(int a) \\ x\n/* Zentavir > */\n   {\n   }\n"},
      {"condition holding a semicolon is raw for a while",
       [] { return with_text(make(FACTORY_WHILE), ROLE_CONDITION, "a; b"); },
       "while (\n/* Zentavir < */\n       a; b\n/* Zentavir > */)\n   {\n   }\n"},
      {"but not for a for header",
       [] { return with_text(make(FACTORY_FOR), ROLE_HEADER, "a; b"); }, "for (a; b)\n   {\n   }\n"},
      {"return ending in a line comment closes on the next line",
       [] { return with_text(make(FACTORY_RETURN), ROLE_HEADER, "x // the value"); },
       "return x // the value\n      ;\n"},
      {"case label with scope operator",
       [] { return with_text(make(FACTORY_CASE), ROLE_HEADER, "A::B"); },
       "case \n/* Zentavir < */\n     A::B\n/* Zentavir > */:\n   break;\n"},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    tree::TreeGuard tree(c.build());
    EXPECT_EQ(body_of(write(tree.root)), crlf(c.expected));
  }
}

TEST_F(SourceWriterLayoutTest, PreprocessorColumnPlacesDirectives) {
  struct Case {
    const char* name;
    // Signed, because the sign selects the rule. A positive value is the column of the # counted
    // from 1, so 3 means two blanks before it. A negative value indents directives like other
    // lines, and 0 differs from that for directives within a condition.
    std::int16_t column;
    std::function<Construct*()> build;
    const char* expected;
  };
  // A statement at depth 2 (inside a block inside a block) and a condition at depth 1.
  auto nested_statement = [](const char* text) {
    // Returns a builder that captures the text by value, so the tree is made later in the loop.
    // Two nested blocks put the statement at offset 6, which makes a directive moved to column 1
    // easy to tell from an indented one.
    return [text] { return with(block(nullptr), ROLE_BODY, with(block(nullptr), ROLE_BODY, stmt(text))); };
  };
  auto nested_if = [](const char* cond) {
    return [cond] { return with(block(nullptr), ROLE_BODY, make_if(cond, stmt("x;"), nullptr)); };
  };
  const char* kOpen = "/* Zentavir : */\n   {\n   /* Zentavir : */\n      {\n";
  const char* kClose = "      }\n   }\n";
  // In the row on continuations the directive loses its 2 leading blanks to reach column 1. The
  // continuation line is shifted by the same amount, from 5 blanks to 3, which keeps the shape of
  // the macro.
  const Case cases[] = {
      {"column 1 puts # first whatever the depth", 1,
       nested_statement("x = 1;\r\n  #ifdef A\r\ny = 2;\r\n#endif"),
       "      x = 1;\n#ifdef A\n      y = 2;\n#endif\n"},
      {"continuations move with their directive", 1,
       nested_statement("  #define M(a) \\\r\n     ((a) + 1)\r\nx = M(1);"),
       "#define M(a) \\\n   ((a) + 1)\n      x = M(1);\n"},
      {"column 3", 3, nested_statement("#if A\r\nx;\r\n#endif"), "  #if A\n      x;\n  #endif\n"},
      {"negative: directives are indented like all lines", -1,
       nested_statement("x = 1;\r\n#ifdef A\r\ny = 2;\r\n#endif"),
       "      x = 1;\n      #ifdef A\n      y = 2;\n      #endif\n"},
      {"zero: statements are indented as usual", 0,
       nested_statement("#ifdef A\r\ny = 2;\r\n#endif"), "      #ifdef A\n      y = 2;\n      #endif\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.preprocessor_column = c.column;
    tree::TreeGuard tree(c.build());
    EXPECT_EQ(body_of(write(tree.root)), crlf(std::string(kOpen) + c.expected + kClose));
  }

  struct ConditionCase {
    const char* name;
    std::int16_t column;
    const char* expected;
  };
  // The condition begins at offset 7, which is 3 for the depth and 4 for the opening of the if.
  // The text ends in a directive, so the closing parenthesis goes to the next line, one column to
  // the left of the text.
  const ConditionCase conditions[] = {
      {"zero: directives of a condition lose the column", 0,
       "   if (a &&\n#ifdef X\n       b\n#else\n       c\n#endif\n      )\n"},
      {"negative: they keep it", -1,
       "   if (a &&\n       #ifdef X\n       b\n       #else\n       c\n       #endif\n      )\n"},
      {"positive: in that column", 1,
       "   if (a &&\n#ifdef X\n       b\n#else\n       c\n#endif\n      )\n"},
  };
  for (const ConditionCase& c : conditions) {
    SCOPED_TRACE(c.name);
    settings.preprocessor_column = c.column;
    // nested_if returns a builder, and the last pair of parentheses runs it at once. The condition
    // is the same in each row and only the column setting differs.
    tree::TreeGuard tree(nested_if("a &&\r\n#ifdef X\r\nb\r\n#else\r\nc\r\n#endif")());
    EXPECT_EQ(body_of(write(tree.root)),
              crlf(std::string("/* Zentavir : */\n   {\n") + c.expected +
                   "      {\n      x;\n      }\n   }\n"));
  }

  // A condition that starts with a directive starts on a line of its own.
  settings.preprocessor_column = -1;
  tree::TreeGuard starts(make_if("#ifdef X\r\na\r\n#else\r\nb\r\n#endif", stmt("x;"), nullptr));
  EXPECT_EQ(body_of(write(starts.root)),
            crlf("if (\n    #ifdef X\n    a\n    #else\n    b\n    #endif\n   )\n   {\n   x;\n   }\n"));
}

// --- Escaping and titles ------------------------------------------------------------------------

TEST_F(SourceWriterLayoutTest, MarkerLikeCommentsAreEscapedOnlyInComments) {
  struct Case {
    const char* name;
    const char* text;
    const char* expected;
    // The number of words changed in this one write, not a running total. It also decides whether
    // a message box is expected.
    unsigned replaced;
  };
  // Escaping puts an underscore on both sides of the marker word, in place of the blank or
  // parenthesis there, so the length of the text does not change. An apostrophe after the word is
  // no boundary, and that comment stays as it is. Inside a string literal or a line comment the
  // word cannot be read as a marker and is left alone.
  const Case cases[] = {
      {"block comment", "x = 1; /* Zentavir F */", "x = 1; /*_Zentavir_F */", 1},
      {"built-in word with an edition", "x = 1; /* Zentavir(C) F */", "x = 1; /*_Zentavir_C) F */", 1},
      {"string literal", "s = \"/* Zentavir F */\";", "s = \"/* Zentavir F */\";", 0},
      {"line comment", "x = 1; // /* Zentavir F */", "x = 1; // /* Zentavir F */", 0},
      {"the word between blanks, whatever follows", "x = 1; /* Zentavir is a word */",
       "x = 1; /*_Zentavir_is a word */", 1},
      {"ordinary comment", "x = 1; /* Zentavir's word */", "x = 1; /* Zentavir's word */", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree::TreeGuard tree(stmt(c.text));
    // The recorded boxes add up over the rows, so the expectation is relative to the number before
    // this write.
    const std::size_t boxes = host().boxes.size();
    // Uses the flags of a save but takes out the work file, because no work stream is passed here
    // and asking for one without a stream makes the write fail.
    EXPECT_EQ(body_of(write(tree.root, kSaveSourceFlags & ~SOURCE_WRITE_WORK_FILE)),
              crlf(std::string(c.expected) + "\n"));
    EXPECT_EQ(source_replaced_word_count(), c.replaced);
    EXPECT_STREQ(get_construct_text(tree.root), c.expected);  // changed in the model too
    if (c.replaced) {
      ASSERT_EQ(host().boxes.size(), boxes + 1);
      EXPECT_EQ(host().boxes.back().text, "Zentavir comment replaced 1 times.");
    } else {
      EXPECT_EQ(host().boxes.size(), boxes);
    }
  }
}

TEST_F(SourceWriterLayoutTest, ConfiguredWordsAreWrittenAndBothAreEscaped) {
  // The first word is the one written in markers. The second is merely recognised, yet it must be
  // escaped as well, since a reader that knows both words would take either for a marker. Each
  // statement holds one of them, which gives the count of 2.
  set_marker_words("Diagram", "Older");
  tree::TreeGuard tree(chain({stmt("a; /* Older F */"), stmt("b; /* Diagram C */")}));
  EXPECT_EQ(body_of(write(tree.root), "Diagram"),
            crlf("a; /*_Older_F */\n/* Diagram - */\nb; /*_Diagram_C */\n"));
  EXPECT_EQ(source_replaced_word_count(), 2u);
}

TEST_F(SourceWriterLayoutTest, TitlesLoseCommentDelimiters) {
  struct Case {
    const char* name;
    const char* title;
    const char* expected;
    unsigned removed;
    bool becomes_placeholder;
  };
  // Removal has to be repeated until nothing is found. In the second row, taking out the opening
  // delimiter joins the slash before it with the star after it to a new one, so a second removal
  // is needed and the count is 2. A title that is empty or blank afterwards is written like no
  // title at all.
  const Case cases[] = {
      {"comment end", "Read */ input", "/* Zentavir :\n   Read  input */\n", 1, false},
      {"delimiter formed by a removal", "a//**/b", "/* Zentavir :\n   a/b */\n", 2, false},
      {"nothing left", "/**/", "/* Zentavir : */\n", 2, true},
      {"blank title", "   ", "/* Zentavir : */\n", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree::TreeGuard tree(block(c.title));
    std::string out = body_of(write(tree.root, kSaveSourceFlags & ~SOURCE_WRITE_WORK_FILE));
    EXPECT_EQ(out, crlf(std::string(c.expected) + "   {\n   }\n"));
    EXPECT_EQ(source_removed_delimiter_count(), c.removed);
    // Fetched after the write, because the writer may have replaced the title element in the tree
    // and an earlier pointer would then be stale.
    Construct* title = get_child(tree.root, ROLE_HEADER);
    ASSERT_NE(title, nullptr);
    if (c.becomes_placeholder) {
      EXPECT_EQ(title->kind, KIND_PLACEHOLDER);
      // The new placeholder has to carry the kind and role of the place it fills, just as a block
      // built without a title would.
      EXPECT_EQ(placeholder_owner_kind(title), KIND_BLOCK);
      EXPECT_EQ(placeholder_role(title), ROLE_HEADER);
    } else {
      EXPECT_EQ(title->kind, KIND_STATEMENT);
    }
  }
  // The last box stems from the third row, which removed 2 delimiters. The fourth row removes none
  // and so adds no box after it.
  ASSERT_FALSE(host().boxes.empty());
  EXPECT_EQ(host().boxes.back().text,
            "'/*' or '*/' in block comments, headers and in short info removed 2 times.");
}

TEST_F(SourceWriterLayoutTest, CountsAreNotReportedWhileGenerateAllRuns) {
  SourceWriterHost host_values;
  // Makes the writer believe that the command for generating all files is running. The words are
  // still replaced and counted, so the caller can read the number, but no box is shown for the
  // single file.
  host_values.current_command = [] { return kGenerateAllCommand; };
  set_source_writer_host(host_values);
  tree::TreeGuard tree(stmt("x; /* Zentavir F */"));
  write(tree.root, kSaveSourceFlags & ~SOURCE_WRITE_WORK_FILE);
  EXPECT_EQ(source_replaced_word_count(), 1u);
  EXPECT_TRUE(host().boxes.empty());
}

// --- Header, options block and short information ----------------------------------------------

TEST_F(SourceWriterLayoutTest, HeaderAndOptionsBlock) {
  SourceWriterHost host_values;
  // Answers yes to each option except the line numbers, so the block must show "LineNumbers=no"
  // between two options that are on. Answers that were all equal would not reveal a mix-up of the
  // options.
  host_values.display_option = [](int option) { return option != OPTION_LINE_NUMBERS; };
  set_source_writer_host(host_values);
  set_document_texts("21.12.2024 12:00", "First line\r\nSecond line /* x */\r\n  \r\n");
  last_level_id = 12;
  tree::TreeGuard tree(stmt("x;"));
  const std::string expected =
      "/* Zentavir V6.0 21.12.2024 12:00\nFirst line\nSecond line  x */\n/* Zentavir O\n"
      "If=vertical\nLevelNumbers=yes\nLineNumbers=no\nScreenFont=" +
      font_text(screen_font) + "\nPrinterFont=" + font_text(printer_font) +
      "\nLastLevelId=12 */\nx;\n";
  // The blank last line of the short information is left out of the file, so the comment closes
  // right behind the last line with text.
  EXPECT_EQ(write(tree.root), crlf(expected));
  EXPECT_EQ(source_removed_delimiter_count(), 2u);
  // The delimiters are removed in the document's own text too, so a later write finds none. The
  // blank last line is dropped in the output alone and stays in the document.
  EXPECT_STREQ(short_info, "First line\r\nSecond line  x \r\n  \r\n");

  // Without a last-modification text and short information.
  set_document_texts(nullptr, nullptr);
  // The empty date leaves the blank before it and the blank before the comment end, hence two
  // blanks after the version.
  std::string bare = write(tree.root);
  EXPECT_EQ(bare.substr(0, bare.find("\r\n") + 2), "/* Zentavir V6.0  */\r\n");
}

// Without a host the options block keeps the options the document's file carried, so a
// save never resets a vertical if or shown numbers.
TEST_F(SourceWriterLayoutTest, OptionsBlockKeepsTheDocumentsOptionsWithoutAHost) {
  set_source_writer_host(SourceWriterHost());
  tree::TreeGuard tree(stmt("x;"));
  // Two options are on and the middle one is off, so a host default of all yes or all no could not
  // produce the expected lines. OPTION_SEGMENT_NUMBERS is the one written as LevelNumbers.
  set_display_option(OPTION_IF_VERTICAL, true);
  set_display_option(OPTION_SEGMENT_NUMBERS, false);
  set_display_option(OPTION_LINE_NUMBERS, true);
  std::string out = write(tree.root);
  // Switched off again by hand before the result is checked, as later tests would otherwise find
  // these two options turned on.
  set_display_option(OPTION_IF_VERTICAL, false);
  set_display_option(OPTION_LINE_NUMBERS, false);
  EXPECT_NE(out.find("If=vertical\r\nLevelNumbers=no\r\nLineNumbers=yes\r\n"), std::string::npos)
      << out;
}

TEST_F(SourceWriterLayoutTest, ShortInformationIsWrittenInLines) {
  const std::string l200(200, 'a');
  const std::string l78(78, 'b');
  const std::string l79(79, 'c');
  struct Case {
    const char* name;
    std::string info;
    std::string expected;
  };
  // A backslash at a line end marks a break that the writer added, to tell it from a real one. 200
  // characters become 79, 79 and 42. A last line of 78 gets such a break as well, which moves the
  // comment end to the next line. A line of exactly 79 followed by a real break needs none.
  const Case cases[] = {
      {"a long line is broken after 79 characters", l200,
       std::string(79, 'a') + "\\\n" + std::string(79, 'a') + "\\\n" + std::string(42, 'a')},
      {"a last line of 78 characters ends its line", "x\r\n" + l78, "x\n" + l78 + "\\\n"},
      {"a line of exactly 79 characters", l79 + "\r\nz", l79 + "\nz"},
      {"soft line breaks are dropped", "ab\r\r\ncd", "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_document_texts(nullptr, c.info.c_str());
    tree::TreeGuard tree(stmt("x;"));
    std::string out = write(tree.root);
    std::string header = out.substr(0, out.find("/* Zentavir O"));
    EXPECT_EQ(header, crlf("/* Zentavir V6.0 \n" + c.expected + " */\n"));
  }
  // None of the rows comes near the length limit, so the message about cutting must not have
  // appeared.
  EXPECT_TRUE(host().boxes.empty());
}

TEST_F(SourceWriterLayoutTest, ShortInformationOverBudgetIsCutWithAMessage) {
  std::string info;
  // 400 lines of 81 characters make 32,400, well over the budget. 370 lines use 29,970, and the 19
  // characters left cannot take another line, so the cut falls between two lines.
  for (int i = 0; i < 400; ++i) info += std::string(79, 'q') + "\r\n";
  set_document_texts(nullptr, info.c_str());
  tree::TreeGuard tree(stmt("x;"));
  std::string out = write(tree.root);
  std::string header = out.substr(0, out.find("/* Zentavir O"));
  // Each line costs 81 of the 29,989 characters: 370 lines fit.
  std::size_t lines = 0;
  for (std::size_t p = header.find(std::string(79, 'q')); p != std::string::npos;
       p = header.find(std::string(79, 'q'), p + 79))
    ++lines;
  EXPECT_EQ(lines, 370u);
  ASSERT_EQ(host().boxes.size(), 1u);
  EXPECT_EQ(host().boxes[0].text,
            "Short info exceeds permitted length and will be truncated when generated.");
}

// --- Preprocessor lines -------------------------------------------------------------------------

TEST(SourcePreprocessorLineTest, DirectivesAndTheirContinuations) {
  struct Line {
    const char* text;
    // The value returned for this line: true if the line itself begins a directive. A continuation
    // line gives false, though it belongs to the directive.
    bool directive;
    // The state after this line, which is the input for the next one. It stays true as long as a
    // directive or its continuation ends in a backslash.
    bool continues_after;
  };
  // The order of the rows matters, since they are read as one text. The second to fourth rows form
  // one macro over three lines. In "y; \" the backslash ends an ordinary line and must not start a
  // continuation.
  const Line lines[] = {
      {"x = 1;", false, false},       {"  #define A \\", true, true}, {"   1 \\", false, true},
      {"   + 2", false, false},       {"#endif", true, false},        {"y; \\", false, false},
      {"#", true, false},             {"", false, false},
  };
  // Lives outside the loop because it carries the result of one line to the next. Reset it to
  // false before a new text.
  bool state = false;
  for (const Line& l : lines) {
    SCOPED_TRACE(l.text);
    EXPECT_EQ(is_preprocessor_line(l.text, std::strlen(l.text), &state), l.directive);
    EXPECT_EQ(state, l.continues_after);
  }
}

// --- The work file written in the same pass ------------------------------------------------------

class SourceWriterWorkFileTest : public WriterFixture {};

TEST_F(SourceWriterWorkFileTest, ElementsCarryTheLinesOfTheirTexts) {
  tree::TreeGuard tree(sample_c_program());
  ByteSink work;
  // One call fills both streams and stores the line numbers in the tree, so the source text, the
  // work file and the elements can be compared with each other below.
  std::string source = write(tree.root, kSaveSourceFlags, 0, work.stream);
  ASSERT_EQ(write_ok, 1);

  // Every statement's line is the line of the output at which its text starts.
  std::vector<std::string> lines = split_lines(source);
  int checked = 0;
  walk(tree.root, [&](const Construct* c) {
    const char* t = get_construct_text(c);
    // Conditions, headers and titles are held as statement elements too, so they are checked along
    // with real statements. Elements without text have no place in the output and are skipped.
    if (c->kind != KIND_STATEMENT || !t || !*t) return;
    std::string first_line(t, std::strcspn(t, "\r"));
    // Lines count from 1, and 0 means that none was set. Both assertions guard the index below.
    // Inside the lambda a failed assertion leaves just this one call, and the walk goes on.
    ASSERT_GT(c->line, 0) << first_line;
    ASSERT_LE(c->line, lines.size());
    // Searches within the line instead of comparing all of it, since indentation or the opening of
    // an if may stand before the text.
    EXPECT_NE(lines[c->line - 1].find(first_line), std::string::npos)
        << "line " << c->line << ": " << first_line;
    ++checked;
  });
  // Makes sure the walk has really compared something. Without it the test would also pass on a
  // tree whose statements were all skipped.
  EXPECT_GT(checked, 10);

  // The work file holds the same tree: header without chunks, one TREE chunk.
  std::vector<std::uint8_t> bytes = work.bytes();
  // 18 bytes come before the first element: 8 for the file header, 4 for the chunk tag, 2 for the
  // format version and 4 for the chunk length.
  ASSERT_GT(bytes.size(), 18u);
  // The literal is in two parts on purpose. In one piece the zero escape would take in the digit 6
  // and become a single octal character. The explicit length of 8 keeps the embedded zero bytes.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), std::string("JAV\0" "6.0\0", 8));
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "TREE");
  EXPECT_EQ(bytes[12] | (bytes[13] << 8), kTreeFormatSubversion);
  // The length covers what follows the 18 leading bytes. It can be known only after the elements
  // are written, so this also checks that the final value got into the header.
  EXPECT_EQ(u32_at(bytes, 14), bytes.size() - 18);

  ByteSource source_stream(bytes);
  ASSERT_EQ(stream_seek(source_stream.stream, 18), 18);
  // A global that a failed read changes, so it is set before the read and checked after it.
  load_ok = 1;
  // The stored lines and the segment bodies are both asked for, because the comparisons below
  // cover the whole tree and its line numbers.
  Construct* read = read_construct_list(nullptr, source_stream.stream, READ_KEEP_LINES | READ_BODIES_NOW);
  tree::TreeGuard read_guard(read);
  EXPECT_EQ(load_ok, 1);
  EXPECT_EQ(tree::describe(read), tree::describe(tree.root));
  EXPECT_EQ(lines_of(read), lines_of(tree.root));

  // Segments are clean now, their records at the positions written.
  walk_segments(tree.root, [&](Construct* s) {
    EXPECT_EQ(segment_flags(s), SEGMENT_BODY_LOADED | SEGMENT_CLEAN);
    // Counted from the start of the file, the 18 leading bytes included. Later loading of a body
    // relies on this position, so it has to point into the file just written.
    std::uint32_t at = segment_info(s)->record_offset;
    ASSERT_GT(at, 18u);
    ASSERT_LT(at + 12, bytes.size());
    EXPECT_GT(u32_at(bytes, at), 12u);
  });
}

TEST_F(SourceWriterWorkFileTest, LinesInvalidIsNotWrittenAndElsePlaceholderStays) {
  // The root is itself the segment, so its element starts right at byte 18 of the work file and
  // the flags can be checked at fixed offsets.
  tree::TreeGuard tree(tree::segment(0, nullptr, make_if("a", stmt("b;"), nullptr),
                                     SEGMENT_BODY_LOADED | SEGMENT_LINES_INVALID, 4));
  ByteSink work;
  write(tree.root, kSaveSourceFlags, 0, work.stream);
  std::vector<std::uint8_t> bytes = work.bytes();
  // mark, kind 14, line, flags byte, id.
  ASSERT_GT(bytes.size(), 28u);
  EXPECT_EQ(bytes[18], ELEMENT_MARK);
  EXPECT_EQ(bytes[19] | (bytes[20] << 8), KIND_SEGMENT);
  // The segment had two flags set in memory, yet neither gets into the file. After the write the
  // mark for invalid lines is gone from memory too, as the lines have just been set anew.
  EXPECT_EQ(bytes[23], 0);
  EXPECT_EQ(u32_at(bytes, 24), 4u);
  EXPECT_EQ(segment_flags(tree.root), SEGMENT_BODY_LOADED | SEGMENT_CLEAN);

  ByteSource source_stream(bytes);
  stream_seek(source_stream.stream, 18);
  load_ok = 1;
  tree::TreeGuard read(read_construct_list(nullptr, source_stream.stream, READ_KEEP_LINES | READ_BODIES_NOW));
  EXPECT_EQ(tree::describe(read.root), tree::describe(tree.root));
  // No else was written, so its placeholder has no line and keeps 0. It must survive in the tree
  // all the same, because the work file has to give back the same children.
  Construct* otherwise = get_child(segment_body(tree.root), ROLE_ELSE);
  ASSERT_NE(otherwise, nullptr);
  EXPECT_EQ(otherwise->line, 0);
}

TEST_F(SourceWriterWorkFileTest, SecondAndThirdWriteAreByteIdentical) {
  tree::TreeGuard tree(sample_c_program());
  // This text and the title below both need a change by the writer. The first write makes it in
  // the tree, so the later ones start from changed texts and must still produce the same bytes,
  // work file included.
  append_to_top(tree.root, stmt("x = 1; /* Zentavir F */"));
  append_to_top(tree.root, block("A */ title"));
  std::string outputs[3];
  std::vector<std::uint8_t> works[3];
  for (int i = 0; i < 3; ++i) {
    ByteSink work;
    // The second and third pass also start with segments that the pass before marked clean and
    // gave new record positions. Neither may show in the output.
    outputs[i] = write(tree.root, kSaveSourceFlags, 0, work.stream);
    works[i] = work.bytes();
    EXPECT_EQ(write_ok, 1);
  }
  EXPECT_EQ(outputs[1], outputs[0]);
  EXPECT_EQ(outputs[2], outputs[0]);
  EXPECT_EQ(works[1], works[0]);
  EXPECT_EQ(works[2], works[0]);
  // The counters belong to the last write and are not added up. Zero here proves that nothing was
  // left to replace after the first pass.
  EXPECT_EQ(source_replaced_word_count(), 0u);
  EXPECT_EQ(source_removed_delimiter_count(), 0u);
}

// --- Failures ------------------------------------------------------------------------------------

TEST_F(SourceWriterWorkFileTest, FailuresStopTheWriteAndAreNotReportedAsSuccess) {
  struct Case {
    const char* name;
    // Runs right before the write. Armed any earlier, the failure would hit the building of the
    // tree or of the sink.
    std::function<void()> arm;
    std::uint16_t flags;
    bool disk_full;
  };
  // All three rows must clear write_ok, but just a failing output stream counts as a full disk.
  // The last row has nothing to arm: asking for a work file without passing a stream is the
  // failure itself.
  const Case cases[] = {
      {"output stream fails", [] { global_memory_fail_at(GLOBAL_OP_REALLOC, 1); }, SOURCE_WRITE_MARKERS, true},
      {"out of memory", [] { set_out_of_memory(); }, SOURCE_WRITE_MARKERS, false},
      {"work file requested without a stream", [] {}, kSaveSourceFlags, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree::TreeGuard tree(sample_c_program());
    // 200 statements of 39 characters add 7,800 characters before line ends and separators, so
    // that the output has to grow its memory and meets the armed failure.
    for (int i = 0; i < 200; ++i) append_to_top(tree.root, stmt("padding_statement_to_fill_the_buffer();"));
    full_disk_drive = 0;
    write_ok = 1;
    TextSink out;
    c.arm();
    write_source_file(nullptr, tree.root, out.stream, c.flags, 0);
    // Both failures are cleared before the checks, so that neither they nor the release of the
    // tree run under an armed failure.
    global_memory_clear_failures();
    clear_out_of_memory();
    EXPECT_EQ(write_ok, 0);
    EXPECT_EQ(full_disk_drive != 0, c.disk_full);
    full_disk_drive = 0;
  }
}

TEST_F(SourceWriterWorkFileTest, SegmentBodyThatCannotBeLoadedFailsTheWrite) {
  // A segment whose body lies on file while there is no segment file.
  tree::TreeGuard tree(tree::segment(1, nullptr, nullptr, SEGMENT_BODY_ON_FILE, 3));
  // Restored at the end of the test. The checks in between must stay of the EXPECT kind, as a
  // failed ASSERT would return early and leave the global at null.
  DocumentFile* saved = segment_file;
  segment_file = nullptr;
  // The body is needed for the source text as well as for the work file, so the write has to fail
  // with either set of flags.
  for (std::uint16_t flags : {kSaveSourceFlags, static_cast<std::uint16_t>(0)}) {
    SCOPED_TRACE(flags);
    write_ok = 1;
    ByteSink work;
    TextSink out;
    write_source_file(nullptr, tree.root, out.stream, flags, 0, work.stream);
    EXPECT_EQ(write_ok, 0);
  }
  TextSink copy;
  // The copy writer has its own return value, 0 for failure, and must report a body that cannot be
  // loaded there too.
  EXPECT_EQ(write_source_copy(nullptr, tree.root, copy.stream, COPY_SEGMENT_HEADER), 0);
  EXPECT_EQ(write_ok, 0);
  segment_file = saved;
}

// --- Whole files ---------------------------------------------------------------------------------

class SourceWriterFileTest : public WriterFixture {};

TEST_F(SourceWriterFileTest, PlainCProgramMatchesItsLayoutAndCompiles) {
  set_document_texts("21.12.2024 12:00", "Counts the words of a text.\r\nSecond line.");
  tree::TreeGuard tree(sample_c_program());
  // Written before the copy is made from the same tree. Changes that the writer makes to texts are
  // therefore already in the tree when the copy is written.
  std::string marked = write(tree.root);
  expect_golden(marked, "c_program.c");
  TextSink copy;
  // Takes the copy options that the fixture puts into the settings, so a change there also changes
  // the expected copy files.
  ASSERT_EQ(write_source_copy(nullptr, tree.root, copy.stream, copy_flags_from_settings()), 1);
  expect_golden(copy.text(), "c_program_copy.c");
  // The markers are comments, so the marked file has to compile just like the copy. Warnings count
  // as errors, which means that the sample programs themselves must be free of them.
  expect_compiles(marked, "marked.c", "gcc -fsyntax-only -Wall -Werror");
  expect_compiles(copy.text(), "copy.c", "gcc -fsyntax-only -Wall -Werror");
}

TEST_F(SourceWriterFileTest, CppClassesMatchTheirLayoutAndCompile) {
  tree::TreeGuard tree(sample_cpp_program());
  std::string marked = write(tree.root);
  expect_golden(marked, "cpp_program.cpp");
  TextSink copy;
  ASSERT_EQ(write_source_copy(nullptr, tree.root, copy.stream, copy_flags_from_settings()), 1);
  expect_golden(copy.text(), "cpp_program_copy.cpp");
  expect_compiles(marked, "marked.cpp", "g++ -std=c++17 -fsyntax-only -Wall -Werror");
  expect_compiles(copy.text(), "copy.cpp", "g++ -std=c++17 -fsyntax-only -Wall -Werror");
}

TEST_F(SourceWriterFileTest, JavaClassesMatchTheirLayoutAndCompile) {
  // Must be set before the write, as it decides on the separators before jumps and on which texts
  // are raw.
  settings.java_mode = 1;
  tree::TreeGuard tree(sample_java_program());
  std::string marked = write(tree.root);
  expect_golden(marked, "java_program.java");
  TextSink copy;
  ASSERT_EQ(write_source_copy(nullptr, tree.root, copy.stream, copy_flags_from_settings()), 1);
  expect_golden(copy.text(), "java_program_copy.java");
  // Both versions are compiled under the same file name. The compiler writes class files into its
  // current directory, since it has no mode that checks the syntax alone.
  expect_compiles(marked, "Sample.java", "javac -Xlint:none -d .");
  expect_compiles(copy.text(), "Sample.java", "javac -Xlint:none -d .");
}

// --- Reading back what was written ------------------------------------------------------------

class SourceWriterRoundTripTest : public WriterFixture {
 protected:
  // The tree the parser reads from the text, or null (with the failure recorded).
  Construct* read_back(const std::string& text) {
    // Filled by the scanner with the values from the file's header. They are not used here, but
    // have to be released once the parser is done.
    SourceHeaderValues values;
    Scanner scanner(scanner_options_from_settings(), nullptr, &values);
    EXPECT_TRUE(scanner.set_text(text.data(), text.size()));
    ParseResult result;
    parse_driver(scanner, 0, ParseSettings(), last_level_id, &result);
    values.release();
    EXPECT_TRUE(result.ok()) << result.errors << " errors, first at line " << result.first_error_line
                             << "\n" << text;
    // On errors no tree is built and null is returned. Callers must check for it before they use
    // the tree.
    return result.ok() ? load_parse_result(nullptr, result, 0) : nullptr;
  }
};

TEST_F(SourceWriterRoundTripTest, WrittenFilesReadBackToTheSameTreeAndWriteAgainUnchanged) {
  struct Case {
    const char* name;
    bool java;
    // Has to be the same for writing and reading, since the scanner takes its options from the
    // settings as well. A column that moved directives on writing must not show up in the texts
    // read back.
    std::int16_t preprocessor_column;
    std::function<Construct*()> build;
  };
  const Case cases[] = {
      {"C", false, -1, sample_c_program},
      {"C++", false, -1, sample_cpp_program},
      {"Java", true, -1, sample_java_program},
      {"raw texts, escapes, titles and tails", false, -1,
       [] {
         // Puts the hard cases side by side in one list, so that an end found in the wrong place
         // in one of them also spoils its neighbours. Raw texts, a string that holds a marker,
         // empty elements, a tail with a line break and inner indentation all have to come back
         // unchanged.
         return segment(
             1, nullptr,
             chain({stmt("int a[] = {1, 2};"), stmt("x = f(y)"), stmt(""), stmt("y = 1; /* Zentavir F */"),
                    stmt("s = \"/* Zentavir F */ {\";"), make_if("a) || (b", stmt("c;"), nullptr),
                    with(block("Title */ here"), ROLE_BODY, stmt("#ifdef A\r\nz = 1;\r\n#endif")),
                    block(nullptr), with_text(make(FACTORY_WHILE), ROLE_CONDITION, "a; b"),
                    make_return("x // the value"),
                    make_if("a &&\r\n#ifdef X\r\nb\r\n#else\r\nc\r\n#endif", stmt("x;"), nullptr),
                    with(with_text(make(FACTORY_SWITCH), ROLE_HEADER, "c"), ROLE_BRANCHES,
                         chain({stmt("int t = 0;"), make_case("a ? b : c", make(FACTORY_BREAK)),
                                make_case("A::B", make(FACTORY_BREAK))})),
                    make_class("struct C", stmt("int z;"), "c1,\r\nc2;"),
                    make_class("struct D", stmt("int z;"), "d1;"), function("int f(int a) \\ x", nullptr),
                    stmt("x = 1;\r\n  y = 2;\r\n\r\n  z = 3;")}));
       }},
      {"directives in column 1", false, 1,
       [] {
         // The directives lose their indentation in the file while the lines around them stand at
         // offset 6. Reading has to take the 6 blanks off just the ordinary lines.
         return segment(1, nullptr,
                        with(block(nullptr), ROLE_BODY,
                             with(block(nullptr), ROLE_BODY,
                                  stmt("x = 1;\r\n#ifdef A\r\ny = 2;\r\n#endif"))));
       }},
      {"directives of conditions without column", false, 0,
       [] {
         // With column 0 the directives of the condition start at the line's edge, though the
         // condition is indented. The text read back must still be the one given here.
         return segment(1, nullptr,
                        with(block(nullptr), ROLE_BODY,
                             make_if("a &&\r\n#ifdef X\r\nb\r\n#endif", stmt("x;"), nullptr)));
       }},
      {"Java jumps after statements", true, -1,
       [] {
         // Mixes jump constructs with statements whose text is a jump. Both look alike in plain
         // source, so only the separators and raw markers let the reader build the right kind
         // again.
         return segment(1, nullptr,
                        chain({stmt("a();"), make(FACTORY_BREAK), stmt("b();"), make(FACTORY_CONTINUE),
                               stmt("break;"), stmt("x();\r\ncontinue;"), stmt("break outer;")}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.java_mode = c.java ? 1 : 0;
    settings.preprocessor_column = c.preprocessor_column;
    tree::TreeGuard tree(c.build());
    // The counter is written into the options block. It is put back before each further write, so
    // that a change made by reading cannot make the files differ.
    const std::uint32_t counter = last_level_id;
    const std::string first = write(tree.root);
    tree::TreeGuard second_tree(read_back(first));
    ASSERT_NE(second_tree.root, nullptr);
    // The description of the first tree is taken after its write, with marker words already
    // escaped and titles cleaned. Taken before, it would differ from the tree read back.
    EXPECT_EQ(tree::describe(second_tree.root), tree::describe(tree.root));
    last_level_id = counter;
    const std::string second = write(second_tree.root);
    EXPECT_EQ(second, first);
    tree::TreeGuard third_tree(read_back(second));
    ASSERT_NE(third_tree.root, nullptr);
    last_level_id = counter;
    // Compared with the first text and not the second, so a slow drift over several rounds of
    // writing and reading would show.
    EXPECT_EQ(write(third_tree.root), first);
  }
}

}  // namespace
}  // namespace zent
