// Generator of C, C++ and Java sources of a chosen length, for the benchmark and the scaling test.
//
// The text is made by a small deterministic random walk over the constructs the parser
// knows (functions with if/else chains, loops, switch, blocks, return, break and
// continue; classes with access specifiers and methods) mixed with what it must keep as
// plain text (declarations, initialiser braces, line and block comments, preprocessor
// lines, string literals holding braces). The same options always give the same text, so
// that sizes can be compared with each other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zent {

enum class GeneratedLanguage { C, CPP, JAVA };

// How the constructs are spread over the file.
enum class GeneratedShape {
  MANY_FUNCTIONS,  // many functions (and classes) of 10 to 60 lines each
  ONE_FUNCTION,    // one function whose body holds everything: one long list
  ONE_CLASS,       // one class holding every method (C: like MANY_FUNCTIONS)
  STATEMENT_RUN,   // one function whose body is one run of plain statements, no construct
  DEFINITIONS,     // a header: macros, prototypes, typedefs and comments, no body at all
                   // (Java: one class of constants)
};

struct GeneratedSourceOptions {
  GeneratedLanguage language = GeneratedLanguage::C;
  GeneratedShape shape = GeneratedShape::MANY_FUNCTIONS;
  std::size_t lines = 1000;  // at least this many; the last function is finished
  std::uint32_t seed = 1;
  bool crlf = true;          // CR LF line ends (as the scanner sees a file); else LF
};

struct GeneratedSource {
  std::string text;
  std::size_t lines = 0;      // line ends in the text
  std::size_t functions = 0;  // function and method definitions
  std::size_t classes = 0;    // class, struct and interface definitions with a body
  std::size_t constructs = 0; // if, loops, switch, case, block, return, break, continue
};

GeneratedSource generate_source(const GeneratedSourceOptions& options);

const char* generated_language_name(GeneratedLanguage language);
const char* generated_shape_name(GeneratedShape shape);

}  // namespace zent
