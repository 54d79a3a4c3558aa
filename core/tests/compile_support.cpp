// A check that a text compiles with the compiler of its language.
#include "core/tests/compile_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace zent {
namespace testing_support {

void expect_compiles(const std::string& text, const char* file_name, const std::string& command) {
#if defined(_WIN32)
  (void)text;
  (void)file_name;
  (void)command;
#else
  const std::string tool = command.substr(0, command.find(' '));
  if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0) {
    std::printf("%s is not installed: %s not compiled\n", tool.c_str(), file_name);
    return;
  }
  char dir[] = "/tmp/zent-writer-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/" + file_name;
  {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  const std::string log = std::string(dir) + "/log.txt";
  int rc = std::system(("cd " + std::string(dir) + " && " + command + " " + file_name + " >" + log +
                        " 2>&1")
                           .c_str());
  std::ifstream in(log);
  std::stringstream messages;
  messages << in.rdbuf();
  EXPECT_EQ(rc, 0) << file_name << ":\n" << messages.str() << "\n" << text;
  std::system(("rm -rf " + std::string(dir)).c_str());
#endif
}

}  // namespace testing_support
}  // namespace zent
