// Generator of C, C++ and Java sources of a chosen length, for the benchmark and the scaling test.
#include "core/bench/source_generator.h"

#include <string>

namespace zent {
namespace {

// Constructs nest three deep at most: function bodies start at depth 1, each nested body adds one,
// and at depth 4 statement() writes only plain text. Without this bound the mutual recursion of
// statement() and body() would have no fixed end.
constexpr int kMaxDepth = 4;

// Writes one source text for one set of options. run() writes the file head, then the routine for
// the chosen shape, which adds units until the line count nears the goal. All text passes through
// eol(), so lines_ is the running length the loops test. All choices draw from the one state_, so
// an added or removed draw changes everything after it. The counters are raised beside the text
// they describe; a new kind of text has to do the same.
class Generator {
 public:
  explicit Generator(const GeneratedSourceOptions& options)
      : o_(options), java_(options.language == GeneratedLanguage::JAVA),
        cpp_(options.language == GeneratedLanguage::CPP), state_(options.seed * 2654435761u + 1u) {
    // Zero is a fixed point of the shifts and xors in next(): from there every draw would be 0 and
    // each choice would take its first branch.
    if (state_ == 0) state_ = 1;
  }

  // Meant to be called once per object, since it moves the text out and leaves the counters as
  // they are.
  GeneratedSource run() {
    // A text of n lines is about 30 n bytes; reserving keeps the generator itself linear.
    out_.reserve(o_.lines * 34 + 256);
    // The head counts towards the requested lines, so a very small request may leave no room for
    // anything more.
    file_head();
    switch (o_.shape) {
      case GeneratedShape::ONE_FUNCTION: one_function(); break;
      case GeneratedShape::ONE_CLASS:
        // C has no classes, so this shape falls back to a mix of functions and structs.
        if (o_.language == GeneratedLanguage::C)
          many();
        else
          one_class();
        break;
      case GeneratedShape::MANY_FUNCTIONS: many(); break;
      case GeneratedShape::STATEMENT_RUN: statement_run(); break;
      case GeneratedShape::DEFINITIONS: definitions(); break;
    }
    GeneratedSource s;
    s.text = std::move(out_);
    s.lines = lines_;
    s.functions = functions_;
    s.classes = classes_;
    s.constructs = constructs_;
    return s;
  }

 private:
  // --- Randomness and names ------------------------------------------------------------------
  std::uint32_t next() {
    // xorshift32: small, fast and the same on every platform.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Gives 0 to n - 1 by remainder, so n must be above zero; pick(6) gives 0 to 5.
  int pick(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  // With pick(100) in 0 to 99, chance(0) is never true and chance(100) always is; a draw is used
  // up either way.
  bool chance(int percent) { return pick(100) < percent; }
  std::string num(std::size_t n) { return std::to_string(n); }
  // One counter serves every stem, so no number comes twice: compute_1 may be followed by t_2, and
  // no two results are equal even in different scopes.
  std::string fresh(const char* stem) { return std::string(stem) + "_" + num(++names_); }
  const char* var() {
    // The names are those locals() declares plus the parameters a and b, which is why every
    // generated function takes a and b. The 7 below must match the length of the list.
    static const char* const vars[] = {"i", "j", "k", "n", "sum", "a", "b"};
    return vars[pick(7)];
  }
  // Gives 1 to 97 and never 0, so the result can stand as a divisor in generated code.
  std::string small() { return num(static_cast<std::size_t>(pick(97) + 1)); }

  // --- Output --------------------------------------------------------------------------------
  void eol() {
    // A CR and LF pair still counts as one line, so the setting changes the bytes but not lines_.
    if (o_.crlf) out_ += '\r';
    out_ += '\n';
    ++lines_;
  }
  // The text must hold no line break of its own, or lines_ would fall behind the real length and
  // the shape loops would run too long.
  void line(const std::string& text) {
    // indent_ must not be negative here: the cast would turn it into a huge count. Each open() or
    // ++indent_ therefore needs its close() or --indent_.
    out_.append(static_cast<std::size_t>(indent_) * 2, ' ');
    out_ += text;
    eol();
  }
  // Used for preprocessor lines, which stand at the margin whatever the current indent.
  void column_one(const std::string& text) {
    out_ += text;
    eol();
  }
  void blank() { eol(); }
  // "{" on the line of the header or on a line of its own, as both styles are common.
  void open(const std::string& header) {
    // The second style costs one more line, so the same construct may take a different number of
    // lines. Either way the caller is left one level deeper and has to call close().
    if (chance(70)) {
      line(header + " {");
    } else {
      line(header);
      line("{");
    }
    ++indent_;
  }
  // The tail follows the brace on the same line, as the ";" of a struct or the condition of a do
  // loop does.
  void close(const char* tail = "") {
    --indent_;
    line(std::string("}") + tail);
  }

  std::string condition() {
    switch (pick(6)) {
      case 0: return std::string(var()) + " < " + small();
      // The divisor is 2 to 6, so the remainder is never taken by zero.
      case 1: return std::string(var()) + " % " + num(static_cast<std::size_t>(pick(5) + 2)) + " == 0";
      case 2: return std::string(var()) + " > " + var() + " && " + var() + " != " + small();
      case 3: return "(" + std::string(var()) + " & " + small() + ") || " + var() + " == 0";
      case 4: return java_ ? std::string("flag_") + small() + "()" : std::string("check(") + var() + ")";
      default: return std::string(var()) + " <= " + var() + " + " + small();
    }
  }

  // --- Plain text the parser keeps as statements ----------------------------------------------
  // One line or more of plain text; `one_line` where only a single line may stand (the body
  // of an if or else without braces, which a comment or preprocessor line would end).
  void simple_statement(bool one_line = false) {
    // Leaves out 3 and 4, which write comments, 6, which may write preprocessor lines, and 9,
    // which spans two lines. A new case in the switch belongs here only if it writes one line for
    // every language, and pick(10) must follow the length of the list.
    static const int single[] = {0, 1, 2, 5, 7, 8, 10, 11, 12, 13};
    switch (one_line ? single[pick(10)] : pick(14)) {
      case 0: line(std::string(var()) + " = " + var() + " + " + small() + ";"); break;
      case 1: line(std::string(var()) + " += " + var() + " * " + small() + ";"); break;
      case 2:
        // The braces stand inside string literals and open no block, so a parser has to recognise
        // strings before it matches braces.
        line(java_ ? std::string("log(\"value {\" + ") + var() + " + \"}\");"
                   : std::string("report(\"value {%d}\\n\", ") + var() + ");");
        break;
      case 3: line("// " + fresh("note") + ": keep the running total"); line(std::string("sum ^= ") + var() + ";"); break;
      case 4:
        line("/* " + fresh("step") + " spans");
        line("   more than one line */");
        line(std::string(var()) + "--;");
        break;
      case 5:
        if (java_)
          line("int[] " + fresh("t") + " = {" + small() + ", " + small() + ", " + small() + "};");
        else
          line("int " + fresh("t") + "[] = {" + small() + ", " + small() + ", " + small() + "};");
        break;
      case 6:
        if (java_) {
          // Semicolon and braces inside the literal must not end the statement or open a block.
          line("String " + fresh("s") + " = \"x; y { z }\";");
        } else {
          // The conditional is opened and closed within one statement, so it never cuts across the
          // braces around it.
          column_one("#ifdef TRACE_ALL");
          line(std::string("trace(__LINE__, ") + var() + ");");
          column_one("#endif");
        }
        break;
      case 7: line(std::string("n = compute(a, b, ") + var() + ") /* inline */;"); break;
      case 8:
        line(std::string(var()) + " = " + var() + " > " + small() + " ? " + var() + " : " + small() + ";");
        break;
      case 9:
        line(std::string("update(") + var() + ",");
        line("       " + std::string(var()) + " - " + small() + ");");
        break;
      case 10: line(std::string("k = (") + var() + " << 2) | " + small() + ";"); break;
      case 11:
        // std::vector exists only in C++; C and Java get a division instead, whose divisor small()
        // keeps above zero.
        if (cpp_)
          line("std::vector<int> " + fresh("v") + " = {" + small() + ", " + small() + "};");
        else
          line(std::string("j = ") + var() + " / " + small() + ";");
        break;
      case 12: line(std::string(var()) + "++;  // count it"); break;
      default: line("i = j = k = 0;"); break;
    }
  }

  // --- Constructs ------------------------------------------------------------------------------
  // One statement of a list at `depth`; `in_loop` allows break and continue.
  void statement(int depth, bool in_loop) {
    // One roll is compared with rising limits, so each kind's share is the gap between two limits:
    // 45 in 100 plain text, 60 - 45 = 15 an if, 68 - 60 = 8 a counting for. Moving one limit
    // changes the shares of both neighbours.
    const int roll = pick(100);
    if (depth >= kMaxDepth || roll < 45) {
      simple_statement();
      return;
    }
    // Counts the construct itself once; the branches below add only for what they write beyond it.
    ++constructs_;
    if (roll < 60) {
      if_statement(depth, in_loop);
    } else if (roll < 68) {
      open("for (i = 0; i < " + std::string(var()) + "; i++)");
      body(depth + 1, true);
      close();
    } else if (roll < 74) {
      open("while (" + condition() + ")");
      body(depth + 1, true);
      close();
    } else if (roll < 78) {
      open("do");
      body(depth + 1, true);
      // The temporary string lives until the end of the full expression, so the pointer stays
      // valid throughout close().
      close((" while (" + condition() + ");").c_str());
    } else if (roll < 86) {
      switch_statement(depth, in_loop);
    } else if (roll < 89) {
      // The range form exists in Java and C++ only, and its names match what fields() declares:
      // values in Java, values_ in C++. C gets a loop that counts down.
      if (java_)
        open("for (int v : values)");
      else if (cpp_)
        open("for (int v : " + std::string(chance(50) ? "values_" : "items") + ")");
      else
        open("for (j = n; j > 0; --j)");
      body(depth + 1, true);
      close();
    } else if (roll < 92) {
      line("{");  // a bare block
      ++indent_;
      // A bare block is no loop, so in_loop is handed on unchanged.
      body(depth + 1, in_loop);
      close();
    } else if (roll < 96 && in_loop) {
      line("if (" + condition() + ")");
      ++indent_;
      line(chance(50) ? "break;" : "continue;");
      --indent_;
      constructs_ += 2;
    } else {
      line("if (" + condition() + ") return " + small() + ";");
      constructs_ += 2;
    }
  }

  void body(int depth, bool in_loop) {
    // At least one statement is written, so a braced body is never empty.
    const int count = 1 + pick(depth <= 1 ? 5 : 3);
    for (int i = 0; i < count; ++i) statement(depth, in_loop);
  }

  void if_statement(int depth, bool in_loop) {
    // Without braces each branch may hold one statement on one line, hence simple_statement(true)
    // and no call of body(), which could write several.
    if (chance(20)) {  // without braces
      line("if (" + condition() + ")");
      ++indent_;
      simple_statement(true);
      --indent_;
      if (chance(50)) {
        line("else");
        ++indent_;
        simple_statement(true);
        --indent_;
      }
      return;
    }
    // Uses line() rather than open(), because the lines that follow close one branch and open the
    // next in the same text.
    line("if (" + condition() + ") {");
    ++indent_;
    body(depth + 1, in_loop);
    --indent_;
    // Adds none to two "else if" branches. Each raises constructs_, whereas a plain else, here or
    // without braces, does not.
    for (int chain = pick(3); chain > 0; --chain) {
      line("} else if (" + condition() + ") {");
      ++indent_;
      body(depth + 1, in_loop);
      --indent_;
      ++constructs_;
    }
    if (chance(50)) {
      line("} else {");
      ++indent_;
      body(depth + 1, in_loop);
      --indent_;
    }
    line("}");
  }

  void switch_statement(int depth, bool in_loop) {
    // The divisor is 3 to 6. It is drawn apart from the number of cases, so some labels may lie
    // beyond any remainder.
    line("switch (" + std::string(var()) + " % " + num(static_cast<std::size_t>(pick(4) + 3)) + ") {");
    const int cases = 2 + pick(4);
    // Labels are the loop counter, 0 up to at most 4, so none repeats within one switch.
    for (int c = 0; c < cases; ++c) {
      line("case " + num(static_cast<std::size_t>(c)) + ":");
      ++constructs_;
      if (chance(25)) continue;  // falls through to the next label
      ++indent_;
      const int n = 1 + pick(2);
      // in_loop describes what surrounds the switch, so a continue is only written here if a real
      // loop encloses it.
      for (int s = 0; s < n; ++s) statement(depth + 1, in_loop);
      line("break;");
      ++constructs_;
      --indent_;
    }
    if (chance(70)) {
      line("default:");
      ++indent_;
      simple_statement();
      --indent_;
      ++constructs_;
    }
    line("}");
  }

  // --- Functions and classes ---------------------------------------------------------------------
  void locals() {
    if (java_)
      line("int i = 0, j = 0, k = 0, n = a, sum = 0;");
    else
      line("int i = 0, j = 0, k = 0, n = a, sum = 0;");
  }

  // A function body of `count` top-level statements, ending in a return.
  void function_body(int count) {
    locals();
    for (int i = 0; i < count; ++i) statement(1, false);
    line("return sum;");
    ++constructs_;
  }

  void doc_comment(const std::string& name) {
    if (java_) {
      line("/**");
      line(" * " + name + " walks the table once.");
      line(" */");
    } else if (chance(50)) {
      line("/* " + name + ": one pass over the input,");
      line(" * with the totals kept as it goes. */");
    } else {
      line("// " + name + ": one pass over the input.");
    }
  }

  void free_function() {
    const std::string name = fresh("compute");
    doc_comment(name);
    // Checking cpp_ first means C and Java use up no draw for the template choice.
    if (cpp_ && chance(15)) {
      line("template <typename T>");
      open("T " + name + "(T a, T b)");
    } else {
      open(std::string(chance(50) ? "static " : "") + "int " + name + "(int a, int b)");
    }
    ++functions_;
    function_body(3 + pick(6));
    close();
    blank();
  }

  // Writes no blank line after itself; callers that want space between methods add it.
  void method() {
    const std::string name = fresh("method");
    if (java_) {
      doc_comment(name);
      static const char* const mods[] = {"public ", "private ", "protected static ", "public final "};
      open(std::string(mods[pick(4)]) + "int " + name + "(int a, int b)");
    } else {
      open("int " + name + "(int a, int b)" + (chance(50) ? " const" : ""));
    }
    ++functions_;
    function_body(2 + pick(5));
    close();
  }

  void fields() {
    if (java_) {
      line("private int " + fresh("count") + " = 0;");
      line("private final int[] values = {1, 2, 3};");
    } else {
      line("int " + fresh("count") + ";");
      if (cpp_) line("std::vector<int> values_;");
    }
  }

  void cpp_class(const std::string& name, int methods) {
    line("// " + name + " keeps a running total.");
    line("class " + name + (chance(50) ? " : public Base" : "") + " {");
    ++classes_;
    line("public:");
    ++indent_;
    for (int m = 0; m < methods; ++m) {
      method();
      // A label is written only between two methods, so it always has a method after it. It stands
      // one level to the left, hence the indent taken back and restored.
      if (m + 1 < methods && chance(30)) {
        --indent_;
        line(chance(50) ? "protected:" : "public:");
        ++indent_;
      }
    }
    --indent_;
    line("private:");
    ++indent_;
    fields();
    // The longer tail declares an object and a pointer right after the class body, so the text
    // after the brace is more than a semicolon.
    close(chance(20) ? " instance_, *pointer_;" : ";");
    blank();
    // An out-of-line member, as classes usually have some.
    const std::string out_of_line = fresh("member");
    open("int " + name + "::" + out_of_line + "(int a, int b) const");
    // A class asked for three methods therefore adds four to functions_.
    ++functions_;
    function_body(2 + pick(4));
    close();
    blank();
  }

  void java_class(const std::string& name, int methods, bool nested) {
    doc_comment(name);
    static const char* const heads[] = {"public class ", "class ", "final class "};
    // The second draw happens only if the first fails: 30 in 100 extend, 30 in 100 of the other
    // 70, that is 21, implement, and 49 do neither.
    const std::string extends = chance(30) ? " extends Base" : (chance(30) ? " implements Runnable" : "");
    line(std::string(nested ? "static class " : heads[pick(3)]) + name + extends + " {");
    ++classes_;
    ++indent_;
    fields();
    for (int m = 0; m < methods; ++m) {
      blank();
      method();
      // Inner classes are made only by outer ones, so this recursion ends after one level.
      if (!nested && chance(10)) {
        blank();
        java_class(fresh("Inner"), 1 + pick(2), true);
      }
    }
    --indent_;
    line("}");
    if (!nested) blank();
  }

  void c_struct() {
    line("struct " + fresh("record") + " {");
    // Structs count as classes in the result.
    ++classes_;
    ++indent_;
    line("int key;");
    line("int value;");
    line("char name[16];");
    close(";");
    blank();
  }

  void file_head() {
    if (java_) {
      line("package bench.generated;");
      blank();
      line("import java.util.List;");
      blank();
      return;
    }
    line("/* Generated source: many functions of every kind of construct. */");
    column_one("#include <stdio.h>");
    if (cpp_) column_one("#include <vector>");
    column_one("#define LIMIT 100");
    blank();
    // Six entries, to match the "% 6" index that statement_run() writes; change both together.
    line("static const int table[] = {1, 2, 3, 5, 8, 13};");
    line("enum colour { RED, GREEN, BLUE };");
    blank();
  }

  void many() {
    // The length is checked only between whole units, so the text may run past the goal by most of
    // a class or function. The lines field of the result holds the true length.
    while (lines_ < o_.lines) {
      if (java_) {
        java_class(fresh("Worker"), 2 + pick(8), false);
        if (chance(15)) {
          line("interface " + fresh("Visitor") + " {");
          ++classes_;
          ++indent_;
          line("void visit(int x);");
          line("int depth();");
          close();
          blank();
        }
      } else if (cpp_ && chance(35)) {
        cpp_class(fresh("Widget"), 1 + pick(5));
      } else if (!cpp_ && chance(10)) {
        c_struct();
      } else {
        free_function();
      }
    }
  }

  void one_function() {
    if (java_) {
      line("public class Everything {");
      ++classes_;
      ++indent_;
    }
    open(java_ ? "public int run(int a, int b)" : "int run(int a, int b)");
    ++functions_;
    locals();
    // Room kept for the closing lines. In C and C++ these are the return and the brace: with a
    // goal of 100 the loop stops once 98 lines stand, and the end brings it to 100, or more if the
    // last statement was long.
    const std::size_t tail = java_ ? 4 : 2;
    while (lines_ + tail < o_.lines) statement(1, false);
    line("return sum;");
    ++constructs_;
    close();
    if (java_) {
      --indent_;
      line("}");
    }
  }

  // Consecutive plain statements form one statement text, which the reader has to split
  // into pieces of bounded length: the case of long tables and declaration lists.
  void statement_run() {
    if (java_) {
      line("public class Everything {");
      ++classes_;
      ++indent_;
    }
    open(java_ ? "public int run(int a, int b)" : "int run(int a, int b)");
    ++functions_;
    locals();
    line("int total = 0;");
    const std::size_t tail = java_ ? 4 : 2;
    // Each pass writes exactly one line, so unlike the other shapes this loop never steps over its
    // limit.
    while (lines_ + tail < o_.lines) {
      // One number per pass keeps the value_ names distinct, so no declaration repeats.
      const std::string n = num(++names_);
      if (chance(50))
        line("total += weight(a, " + n + ") * table[" + n + " % 6] - offset(b, " + n + ");");
      else
        line("int value_" + n + " = compute(total, " + n + ", LIMIT) + scale(" + var() + ");");
    }
    line("return sum;");
    ++constructs_;
    close();
    if (java_) {
      --indent_;
      line("}");
    }
  }

  // What headers are made of: one long run of text outside any construct, with
  // preprocessor lines and comments that span lines, which the reader keeps as statements.
  void definitions() {
    if (java_) {
      line("public final class Constants {");
      ++classes_;
      ++indent_;
    }
    const std::size_t tail = java_ ? 2 : 0;
    while (lines_ + tail < o_.lines) {
      const std::string n = num(++names_);
      // Ranges from 0 to 65535.
      const std::string value = num(static_cast<std::size_t>(pick(65536)));
      if (java_) {
        if (chance(30)) {
          line("/** Value " + n + ": what the code means,");
          line(" *  as the peer sends it. */");
        }
        line("public static final int NAME_" + n + " = " + value + ";");
        if (chance(20)) line("public static final String TEXT_" + n + " = \"name " + n + "\";");
        continue;
      }
      switch (pick(8)) {
        case 0:
          line("/* Group " + n + ": the values a peer may send,");
          line("   with their masks. */");
          break;
        case 1: line("typedef unsigned int name_" + n + "_t;"); break;
        case 2: line("extern int name_" + n + "_lookup(int key, const char *text);"); break;
        case 3:
          // The whole conditional is written in one pass, so the text never ends inside an open
          // #if. Being three lines, it can take the total two past the goal.
          column_one("#if defined(NAME_" + n + "_EXTRA)");
          column_one("#define NAME_" + n + "_EXTRA_VALUE " + value);
          column_one("#endif");
          break;
        case 4: column_one("#define NAME_" + n + "_MASK (NAME_" + n + " << 4)"); break;
        // Takes the rolls 5 to 7, so three passes in eight give a plain define. The decimal digits
        // are also valid hexadecimal digits: 10 becomes 0x10, which reads as sixteen.
        default: column_one("#define NAME_" + n + " 0x" + value); break;
      }
    }
    if (java_) {
      --indent_;
      line("}");
    }
  }

  // run() sends C elsewhere, so a false java_ means C++ here.
  void one_class() {
    const std::string name = "Everything";
    line(std::string(java_ ? "public class " : "class ") + name + " {");
    ++classes_;
    if (!java_) line("public:");
    ++indent_;
    fields();
    // Two lines are held back for the end of the class, but a whole method is added at a time, so
    // the result may be longer than asked.
    while (lines_ + 2 < o_.lines) {
      blank();
      method();
    }
    --indent_;
    line(java_ ? "}" : "};");
  }

  // Held by value, so the generator does not depend on the caller's object staying alive.
  const GeneratedSourceOptions o_;
  const bool java_;
  const bool cpp_;
  std::uint32_t state_;
  std::string out_;
  // Counts levels, not spaces; line() writes two spaces for each.
  int indent_ = 0;
  std::size_t lines_ = 0;
  std::size_t names_ = 0;
  std::size_t functions_ = 0;
  // Includes Java interfaces and C structs, but not the enum in the file head.
  std::size_t classes_ = 0;
  // Takes in case labels, breaks and the final return as well as blocks; functions and classes
  // have counters of their own.
  std::size_t constructs_ = 0;
};

}  // namespace

// Each call builds its own generator, so calls share no random state or counters.
GeneratedSource generate_source(const GeneratedSourceOptions& options) {
  return Generator(options).run();
}

const char* generated_language_name(GeneratedLanguage language) {
  switch (language) {
    case GeneratedLanguage::C: return "C";
    case GeneratedLanguage::CPP: return "C++";
    case GeneratedLanguage::JAVA: return "Java";
  }
  // Reached only by a value outside the enumerators above. With no default in the switch, a
  // compiler can warn when a new enumerator is not handled.
  return "?";
}

// Returns string literals, which live as long as the program and are not the caller's to free.
const char* generated_shape_name(GeneratedShape shape) {
  switch (shape) {
    case GeneratedShape::MANY_FUNCTIONS: return "many_functions";
    case GeneratedShape::ONE_FUNCTION: return "one_function";
    case GeneratedShape::ONE_CLASS: return "one_class";
    case GeneratedShape::STATEMENT_RUN: return "statement_run";
    case GeneratedShape::DEFINITIONS: return "definitions";
  }
  return "?";
}

}  // namespace zent
