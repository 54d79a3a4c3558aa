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

// Hands generated source texts to real command-line compilers through the shell and reports the
// outcome as gtest failures. A run makes a new directory under /tmp, writes the texts there,
// starts the compilers and reads their logs, exit codes and outputs back from files, so the file
// system carries the results between the helpers. The comparing functions put the original first
// and use its output as the reference for the others. Objects are compared from cheap to costly:
// whole file, then section by section, then the compiler's intermediate dump. Under Windows the
// public functions do nothing, and where a tool is missing they print a note and return without
// failing.
void expect_compiles(const std::string& text, const char* file_name, const std::string& command) {
#if defined(_WIN32)
  (void)text;
  (void)file_name;
  (void)command;
#else
  // The program is the part before the first space: "g++ -c -w" gives "g++". Without a space, find
  // returns npos and the whole command is taken.
  const std::string tool = command.substr(0, command.find(' '));
  if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0) {
    std::printf("%s is not installed: %s not compiled\n", tool.c_str(), file_name);
    return;
  }
  // A writable array, because mkdtemp replaces the six X characters in place.
  char dir[] = "/tmp/zent-writer-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/" + file_name;
  {
    // The inner block closes the stream, so the text is flushed to disk before the compiler reads
    // it. Binary mode keeps the line ends as given.
    std::ofstream out(path, std::ios::binary);
    out << text;
  }
  const std::string log = std::string(dir) + "/log.txt";
  // Changing directory first makes files the compiler drops beside its input land in the directory
  // that is removed below.
  int rc = std::system(("cd " + std::string(dir) + " && " + command + " " + file_name + " >" + log +
                        " 2>&1")
                           .c_str());
  std::ifstream in(log);
  std::stringstream messages;
  messages << in.rdbuf();
  // EXPECT, not ASSERT: after a failed compile the function must go on to the removal.
  EXPECT_EQ(rc, 0) << file_name << ":\n" << messages.str() << "\n" << text;
  std::system(("rm -rf " + std::string(dir)).c_str());
#endif
}

#if !defined(_WIN32)
namespace {

int run(const std::string& command) { return std::system(command.c_str()); }

// A file that cannot be opened reads as an empty string, so a caller has to tell missing from
// empty by other means, such as the exit code in rc.txt.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void put_file(const std::string& path, const std::string& text) {
  // `path` may hold directories of its own, such as the package path of a Java source, so its
  // parents are made before the stream opens it.
  run("mkdir -p \"$(dirname '" + path + "')\"");
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// One compile: a command run in a directory; its exit code and output are kept there.
struct Job {
  // Also receives log.txt and rc.txt, so two jobs run together must not share a directory.
  std::string dir;
  std::string command;
};

// Runs the jobs side by side and waits for all; true for each that succeeded.
std::vector<bool> run_jobs(const std::vector<Job>& jobs) {
  // Builds one shell line of background subshells, "(job 0) & (job 1) & wait". The subshells keep
  // one job's cd from affecting the next.
  std::string script;
  for (std::size_t i = 0; i < jobs.size(); ++i)
    script += "(cd '" + jobs[i].dir + "' && " + jobs[i].command + " >log.txt 2>&1; echo $? >rc.txt) & ";
  run(script + "wait");
  std::vector<bool> ok;
  // echo ends its output with a newline, so success reads "0\n". A missing rc.txt reads as empty
  // and counts as failure. Result i belongs to job i.
  for (const Job& job : jobs) ok.push_back(slurp(job.dir + "/rc.txt") == "0\n");
  return ok;
}

// The names of the sections of an object that hold code or data.
std::vector<std::string> object_sections(const std::string& object) {
  const std::string list = object + ".sections";
  // Keeps the rows of the objdump table that begin with an index: "  0 .text 0000002a ..." gives
  // ".text", while the flag rows below them begin with a word and are dropped.
  run("objdump -h '" + object + "' | awk '/^ *[0-9]+ /{print $2}' >'" + list + "'");
  std::vector<std::string> names;
  std::istringstream in(slurp(list));
  for (std::string name; in >> name;) {
    // rfind(prefix, 0) == 0 tests for a prefix. Debug data, compiler notes, relocations and group
    // records are left out of the comparison.
    if (name.rfind(".debug", 0) == 0 || name == ".comment" || name.rfind(".note", 0) == 0 ||
        name.rfind(".rela", 0) == 0 || name == ".group")
      continue;
    names.push_back(name);
  }
  return names;
}

std::string section_bytes(const std::string& object, const std::string& section) {
  // One output file per object, reused for the next section, so its bytes are read back at once.
  const std::string out = object + ".section";
  run("objcopy -O binary --only-section='" + section + "' '" + object + "' '" + out + "' 2>/dev/null");
  return slurp(out);
}

// The prefix also takes in names such as .text.startup.
bool is_code_section(const std::string& name) { return name.rfind(".text", 0) == 0; }

// Where one text is compiled: its directory below the root, named by its label.
struct Place {
  // Becomes a directory name, so labels must differ from each other and from "original", or one
  // text would overwrite another.
  std::string label;
  std::string dir;
};

// Writes each text into a directory of its own (the original first) as `file_name`, or,
// with a driver, as inc/`file_name` beside the driver that includes it.
std::vector<Place> place_texts(const std::string& root, const std::string& original,
                               const std::vector<ComparedText>& others, const char* file_name,
                               const std::string& driver) {
  std::vector<Place> places;
  auto place = [&](const std::string& label, const std::string& text) {
    const std::string dir = root + "/" + label;
    put_file(dir + (driver.empty() ? "/" : "/inc/") + file_name, text);
    if (!driver.empty()) put_file(dir + "/driver.cc", driver);
    places.push_back({label, dir});
  };
  // The original goes in first: compare_objects relies on index 0 being the reference.
  place("original", original);
  for (const ComparedText& other : others) place(other.label, other.text);
  return places;
}

// Compiles the places together, then judges each against place 0. A difference in data fails at
// once; a difference in code is only noted and then settled by comparing the gimple dumps.
void compare_objects(const std::string& root, const std::string& original,
                     const std::vector<ComparedText>& others, const char* file_name,
                     const std::string& compiler, const std::string& flags, const std::string& driver) {
  const std::vector<Place> places = place_texts(root, original, others, file_name, driver);
  const std::string source = driver.empty() ? std::string(file_name) : std::string("-Iinc driver.cc");
  // The driver is named .cc, which gcc would take for C++, so the language is forced to C for gcc.
  const std::string language = driver.empty() ? "" : (compiler == "gcc" ? "-x c " : "-x c++ ");
  // Holding __LINE__ at 0 keeps shifted lines from changing constants. Keeping inline functions
  // makes the compiler emit those the driver does not call, so a change in them shows in the
  // object.
  const std::string base = compiler + " -c -g0 -w -D__LINE__=0 " +
                           (driver.empty() ? "" : "-fkeep-inline-functions ") + flags + " " + language;
  std::vector<Job> jobs;
  for (const Place& p : places) jobs.push_back({p.dir, base + source + " -o out.o"});
  if (!driver.empty()) {
    // The macros each header defines, with their texts, must be the same too.
    for (const Place& p : places) {
      // The preprocessor job runs beside the compile of the same place, so it needs a directory of
      // its own for its log.txt and rc.txt.
      run("mkdir -p '" + p.dir + "/macros'");
      jobs.push_back({p.dir + "/macros", compiler + " -E -dM -w -D__LINE__=0 " + flags + " " + language +
                                             "-I../inc ../driver.cc -o macros.txt"});
    }
  }
  const std::vector<bool> ok = run_jobs(jobs);
  // The ASSERT leaves only this function; the caller still removes the root directory.
  ASSERT_TRUE(ok[0]) << file_name << " does not compile as it is:\n" << slurp(places[0].dir + "/log.txt");
  const std::string reference = places[0].dir + "/out.o";
  const std::vector<std::string> sections = object_sections(reference);
  for (std::size_t i = 1; i < places.size(); ++i) {
    const Place& p = places[i];
    EXPECT_TRUE(ok[i]) << file_name << " (" << p.label << ") does not compile:\n" << slurp(p.dir + "/log.txt");
    if (!ok[i]) continue;
    if (!driver.empty()) {
      // Sorting both lists makes the order of the definitions irrelevant.
      run("sort '" + places[0].dir + "/macros/macros.txt' >'" + places[0].dir + "/macros/sorted.txt'");
      run("sort '" + p.dir + "/macros/macros.txt' >'" + p.dir + "/macros/sorted.txt'");
      EXPECT_TRUE(slurp(p.dir + "/macros/sorted.txt") == slurp(places[0].dir + "/macros/sorted.txt"))
          << file_name << " (" << p.label << "): its macros differ";
    }
    const std::string object = p.dir + "/out.o";
    if (slurp(object) == slurp(reference)) continue;
    EXPECT_EQ(object_sections(object), sections) << file_name << " (" << p.label << ")";
    bool code_differs = false;
    for (const std::string& section : sections) {
      if (section_bytes(object, section) == section_bytes(reference, section)) continue;
      if (is_code_section(section)) {
        code_differs = true;
        continue;
      }
      ADD_FAILURE() << file_name << " (" << p.label << "): data section " << section << " differs";
    }
    if (!code_differs) continue;
    // Code placed differently (blocks, lines): the program must still say the same.
    const std::vector<bool> dumped = run_jobs({{places[0].dir, base + "-fdump-tree-gimple " + source + " -o g.o"},
                                               {p.dir, base + "-fdump-tree-gimple " + source + " -o g.o"}});
    // The star stands outside the quotes so that the shell expands it, as the compiler picks the
    // dump's name. The result ends in .txt and so is not matched itself.
    run("cat '" + places[0].dir + "'/*.gimple >'" + places[0].dir + "/gimple.txt' 2>/dev/null");
    run("cat '" + p.dir + "'/*.gimple >'" + p.dir + "/gimple.txt' 2>/dev/null");
    const std::string a = slurp(places[0].dir + "/gimple.txt");
    // Two missing dumps would compare equal as empty strings, hence the test that `a` is not
    // empty.
    EXPECT_TRUE(dumped[0] && dumped[1] && !a.empty() && a == slurp(p.dir + "/gimple.txt"))
        << file_name << " (" << p.label << "): the code differs, also in its intermediate form";
  }
}

}  // namespace
#endif

bool tool_available(const char* tool) {
#if defined(_WIN32)
  (void)tool;
  return false;
#else
  // command -v accepts a name on the path as well as a full path such as jdk + "/bin/javac".
  return std::system(("command -v '" + std::string(tool) + "' >/dev/null 2>&1").c_str()) == 0;
#endif
}

void expect_same_object(const std::string& original, const std::vector<ComparedText>& others,
                        const char* file_name, const std::string& compiler, const std::string& flags,
                        const std::string& driver) {
#if defined(_WIN32)
  (void)original, (void)others, (void)file_name, (void)compiler, (void)flags, (void)driver;
#else
  if (!tool_available(compiler.c_str()) || !tool_available("objcopy") || !tool_available("objdump")) {
    std::printf("%s or binutils are not installed: %s not compared\n", compiler.c_str(), file_name);
    return;
  }
  char root[] = "/tmp/zent-object-XXXXXX";
  ASSERT_NE(mkdtemp(root), nullptr);
  compare_objects(root, original, others, file_name, compiler, flags, driver);
  run("rm -rf '" + std::string(root) + "'");
#endif
}

void expect_same_classes(const std::string& original, const std::vector<ComparedText>& others,
                         const char* file_name, const std::string& jdk, const std::string& flags) {
#if defined(_WIN32)
  (void)original, (void)others, (void)file_name, (void)jdk, (void)flags;
#else
  const std::string javac = jdk.empty() ? std::string("javac") : jdk + "/bin/javac";
  const std::string javap = jdk.empty() ? std::string("javap") : jdk + "/bin/javap";
  if (!tool_available(javac.c_str()) || !tool_available(javap.c_str())) {
    std::printf("javac is not installed: %s not compared\n", file_name);
    return;
  }
  char root[] = "/tmp/zent-classes-XXXXXX";
  ASSERT_NE(mkdtemp(root), nullptr);
  std::vector<Place> places;
  places.push_back({"original", std::string(root) + "/original"});
  for (const ComparedText& other : others) places.push_back({other.label, std::string(root) + "/" + other.label});
  std::vector<Job> jobs;
  for (std::size_t i = 0; i < places.size(); ++i) {
    // others[i - 1] because place 0 is the original.
    put_file(places[i].dir + "/src/" + file_name, i == 0 ? original : others[i - 1].text);
    run("mkdir -p '" + places[i].dir + "/classes'");
    // ISO-8859-1 gives every byte a character, so no byte in a text is refused as malformed. The
    // job runs in src, which makes ../classes its sibling.
    jobs.push_back({places[i].dir + "/src", "'" + javac + "' -g:none -nowarn -encoding ISO-8859-1 " + flags +
                                                " -d ../classes " + file_name});
  }
  const std::vector<bool> ok = run_jobs(jobs);
  // The class files of a text, each name with its bytes.
  auto classes_of = [&](const Place& p) {
    // Sorted so that the listing order of the file system does not matter. The list lies outside
    // classes.
    run("cd '" + p.dir + "/classes' && find . -name '*.class' | sort >../list.txt");
    std::string all;
    std::istringstream in(slurp(p.dir + "/list.txt"));
    // Including the name makes an added, lost or renamed class count as a difference too.
    for (std::string name; std::getline(in, name);) all += name + "\n" + slurp(p.dir + "/classes/" + name) + "\n";
    return all;
  };
  ASSERT_TRUE(ok[0]) << file_name << " does not compile as it is:\n" << slurp(places[0].dir + "/src/log.txt");
  const std::string reference = classes_of(places[0]);
  for (std::size_t i = 1; i < places.size(); ++i) {
    const Place& p = places[i];
    EXPECT_TRUE(ok[i]) << file_name << " (" << p.label << ") does not compile:\n" << slurp(p.dir + "/src/log.txt");
    if (!ok[i] || classes_of(p) == reference) continue;
    // The cast gives both list entries the same type, which the deduced initializer list needs.
    for (const Place* q : {static_cast<const Place*>(&places[0]), &p})
      run("cd '" + q->dir + "/classes' && find . -name '*.class' | sort | xargs '" + javap + "' -v -p >../javap.txt 2>&1");
    // At most 40 lines of the difference go into the failure message.
    run("diff '" + places[0].dir + "/javap.txt' '" + p.dir + "/javap.txt' | head -40 >'" + root + "/diff.txt'");
    ADD_FAILURE() << file_name << " (" << p.label << "): class files differ:\n" << slurp(std::string(root) + "/diff.txt");
  }
  run("rm -rf '" + std::string(root) + "'");
#endif
}

}  // namespace testing_support
}  // namespace zent
