// Checks that a text compiles with the compiler of its language, and that texts compile to the same program.
#pragma once

#include <string>
#include <vector>

namespace zent {
namespace testing_support {

// Runs `command` on the text written to `file_name` in a new directory. Skipped where the
// compiler is not installed (and under Windows, where the tests run without them).
void expect_compiles(const std::string& text, const char* file_name, const std::string& command);

// Whether `tool` (a program name) can be run here: never under Windows.
bool tool_available(const char* tool);

// A text to compare with the original, and what to call it in messages.
struct ComparedText {
  std::string label;
  std::string text;
};

// Compiles the original and each other text as `file_name` (each in a directory of its own,
// side by side) with `compiler` (gcc or g++) and `flags`, __LINE__ held at 0 and no debug
// information, and expects the same object: every section of code and data the same
// bytes. Where code sections differ, the compiler's intermediate form (-fdump-tree-gimple)
// must still be the same and every data section equal. With a `driver` (a C or C++ text
// that includes "file_name"), the texts are headers: the driver is compiled against each
// (inline functions kept), and the macros they define must be the same as well. Skipped
// where the compiler is missing.
void expect_same_object(const std::string& original, const std::vector<ComparedText>& others,
                        const char* file_name, const std::string& compiler, const std::string& flags,
                        const std::string& driver = std::string());

// Compiles the original and each other text as `file_name` (a path below the source root,
// as the package asks) with the javac of the JDK in directory `jdk` (empty: the one on the
// path), -g:none and `flags` (e.g. "--patch-module java.base=."), and expects the same class
// files, byte for byte (constant pool included); a difference is shown as the javap -v
// output of both. Skipped where javac is missing.
void expect_same_classes(const std::string& original, const std::vector<ComparedText>& others,
                         const char* file_name, const std::string& jdk, const std::string& flags);

}  // namespace testing_support
}  // namespace zent
