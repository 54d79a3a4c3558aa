// A check that a text compiles with the compiler of its language.
#pragma once

#include <string>

namespace zent {
namespace testing_support {

// Runs `command` on the text written to `file_name` in a new directory. Skipped where the
// compiler is not installed (and under Windows, where the tests run without them).
void expect_compiles(const std::string& text, const char* file_name, const std::string& command);

}  // namespace testing_support
}  // namespace zent
