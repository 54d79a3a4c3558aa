// Checks that a text compiles with the compiler of its language, and that texts compile to the same program.
#include "core/tests/compile_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

#if !defined(_WIN32)
namespace {

int run(const std::string& command) { return std::system(command.c_str()); }

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void put_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A new directory below a private one; removed with its parent by the caller.
std::string fresh_dir(const std::string& parent, const std::string& name) {
  const std::string dir = parent + "/" + name;
  run("mkdir -p '" + dir + "'");
  return dir;
}

// The names of the sections of an object that hold code or data.
std::vector<std::string> object_sections(const std::string& object) {
  const std::string list = object + ".sections";
  run("objdump -h '" + object + "' | awk '/^ *[0-9]+ /{print $2}' >'" + list + "'");
  std::vector<std::string> names;
  std::istringstream in(slurp(list));
  for (std::string name; in >> name;) {
    if (name.rfind(".debug", 0) == 0 || name == ".comment" || name.rfind(".note", 0) == 0 ||
        name.rfind(".rela", 0) == 0 || name == ".group")
      continue;
    names.push_back(name);
  }
  return names;
}

std::string section_bytes(const std::string& object, const std::string& section) {
  const std::string out = object + ".section";
  run("objcopy -O binary --only-section='" + section + "' '" + object + "' '" + out + "' 2>/dev/null");
  return slurp(out);
}

bool is_code_section(const std::string& name) { return name.rfind(".text", 0) == 0; }

}  // namespace
#endif

bool tool_available(const char* tool) {
#if defined(_WIN32)
  (void)tool;
  return false;
#else
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
#endif
}

void expect_same_object(const std::string& original, const std::vector<ComparedText>& others,
                        const char* file_name, const std::string& compiler, const std::string& flags) {
#if defined(_WIN32)
  (void)original, (void)others, (void)file_name, (void)compiler, (void)flags;
#else
  if (!tool_available(compiler.c_str()) || !tool_available("objcopy") || !tool_available("objdump")) {
    std::printf("%s or binutils are not installed: %s not compared\n", compiler.c_str(), file_name);
    return;
  }
  char root[] = "/tmp/zent-object-XXXXXX";
  ASSERT_NE(mkdtemp(root), nullptr);
  const std::string base = compiler + " -c -g0 -w -D__LINE__=0 " + flags + " ";
  auto compile = [&](const std::string& label, const std::string& text, const std::string& extra,
                     std::string* log) {
    const std::string dir = fresh_dir(root, label);
    put_file(dir + "/" + file_name, text);
    const int rc = run("cd '" + dir + "' && " + base + extra + " " + file_name + " -o out.o >log.txt 2>&1");
    *log = slurp(dir + "/log.txt");
    return rc == 0 ? dir + "/out.o" : std::string();
  };
  std::string log;
  const std::string reference = compile("original", original, "", &log);
  ASSERT_FALSE(reference.empty()) << file_name << " does not compile as it is:\n" << log;
  const std::vector<std::string> sections = object_sections(reference);
  for (const ComparedText& other : others) {
    const std::string object = compile(other.label, other.text, "", &log);
    EXPECT_FALSE(object.empty()) << file_name << " (" << other.label << ") does not compile:\n" << log;
    if (object.empty()) continue;
    if (slurp(object) == slurp(reference)) continue;
    EXPECT_EQ(object_sections(object), sections) << file_name << " (" << other.label << ")";
    bool code_differs = false;
    for (const std::string& section : sections) {
      if (section_bytes(object, section) == section_bytes(reference, section)) continue;
      if (is_code_section(section)) {
        code_differs = true;
        continue;
      }
      ADD_FAILURE() << file_name << " (" << other.label << "): data section " << section << " differs";
    }
    if (!code_differs) continue;
    // Code placed differently (blocks, lines): the program must still say the same.
    std::string a_log, b_log;
    const std::string a = compile("original-gimple", original, "-fdump-tree-gimple", &a_log);
    const std::string b = compile(other.label + "-gimple", other.text, "-fdump-tree-gimple", &b_log);
    const std::string a_dump = a.empty() ? std::string() : a.substr(0, a.rfind('/')) + "/gimple.txt";
    const std::string b_dump = b.empty() ? std::string() : b.substr(0, b.rfind('/')) + "/gimple.txt";
    if (!a.empty()) run("cat '" + a.substr(0, a.rfind('/')) + "'/*.gimple >'" + a_dump + "'");
    if (!b.empty()) run("cat '" + b.substr(0, b.rfind('/')) + "'/*.gimple >'" + b_dump + "'");
    EXPECT_TRUE(!a_dump.empty() && !b_dump.empty() && slurp(a_dump) == slurp(b_dump))
        << file_name << " (" << other.label << "): the code differs, also in its intermediate form";
  }
  run("rm -rf '" + std::string(root) + "'");
#endif
}

void expect_same_classes(const std::string& original, const std::vector<ComparedText>& others,
                         const char* file_name, const std::string& flags) {
#if defined(_WIN32)
  (void)original, (void)others, (void)file_name, (void)flags;
#else
  if (!tool_available("javac") || !tool_available("javap")) {
    std::printf("javac is not installed: %s not compared\n", file_name);
    return;
  }
  char root[] = "/tmp/zent-classes-XXXXXX";
  ASSERT_NE(mkdtemp(root), nullptr);
  // Each text compiled into classes/ of its own directory; the listing names every class
  // file with its bytes.
  auto compile = [&](const std::string& label, const std::string& text, std::string* log) {
    const std::string dir = fresh_dir(root, label);
    const std::string source = dir + "/src/" + file_name;
    run("mkdir -p \"$(dirname '" + source + "')\" '" + dir + "/classes'");
    put_file(source, text);
    const int rc = run("cd '" + dir + "/src' && javac -g:none -nowarn -encoding ISO-8859-1 " + flags +
                       " -d ../classes " + file_name + " >../log.txt 2>&1");
    *log = slurp(dir + "/log.txt");
    if (rc != 0) return std::string();
    run("cd '" + dir + "/classes' && find . -name '*.class' | sort >../list.txt");
    std::string all;
    std::istringstream in(slurp(dir + "/list.txt"));
    for (std::string name; std::getline(in, name);)
      all += name + "\n" + slurp(dir + "/classes/" + name) + "\n";
    return all;
  };
  std::string log;
  const std::string reference = compile("original", original, &log);
  ASSERT_FALSE(reference.empty()) << file_name << " does not compile as it is:\n" << log;
  for (const ComparedText& other : others) {
    const std::string classes = compile(other.label, other.text, &log);
    EXPECT_FALSE(classes.empty()) << file_name << " (" << other.label << ") does not compile:\n" << log;
    if (classes.empty() || classes == reference) continue;
    const std::string a = std::string(root) + "/original/classes";
    const std::string b = std::string(root) + "/" + other.label + "/classes";
    run("cd '" + a + "' && find . -name '*.class' | sort | xargs javap -v -p >../javap.txt 2>&1");
    run("cd '" + b + "' && find . -name '*.class' | sort | xargs javap -v -p >../javap.txt 2>&1");
    run("diff '" + a + "/../javap.txt' '" + b + "/../javap.txt' | head -40 >'" + root + "/diff.txt'");
    ADD_FAILURE() << file_name << " (" << other.label << "): class files differ:\n"
                  << slurp(std::string(root) + "/diff.txt");
  }
  run("rm -rf '" + std::string(root) + "'");
#endif
}

}  // namespace testing_support
}  // namespace zent
