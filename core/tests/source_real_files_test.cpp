// Real sources from outside the project (system headers, googletest, the JDK), opened and saved: the saved file and the copy without diagram comments compile to the same program, data included, or the source is refused and left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/settings/settings.h"
#include "core/tests/compile_support.h"
#include "core/tests/source_files_support.h"
#include "core/tests/tree_support.h"

namespace zent {
namespace {

using testing_support::ComparedText;
using testing_support::read_file;
using testing_support::SourceFiles;

// What one source gave: refused (the file left as it was), or the two texts written.
struct Written {
  bool opened = false;
  std::string saved;
  std::string copy;
};

class RealSourceTest : public ::testing::Test, protected SourceFiles {
 protected:
  void SetUp() override { set_up(false); }
  void TearDown() override { tear_down(); }

  // Opens a copy of `text` named `name` with the default settings (sources in the OEM set)
  // and writes it back; a second open of what was saved must save the same bytes again.
  Written round_trip(const std::string& name, const std::string& text, bool java) {
    settings.source_oem = 1;
    settings.java_mode = java ? 1 : 0;
    Written w;
    const std::string path = dir_.path(name);
    dir_.write(path, text);
    tree::TreeGuard first(open(path));
    EXPECT_EQ(read_file(path), text) << name << ": opening changed the file";
    if (!first.root) return w;
    w.opened = true;
    w.saved = save(first.root, dir_.path("saved-" + name));
    w.copy = save_copy(first.root, dir_.path("copy-" + name));
    tree::TreeGuard second(open(dir_.path("saved-" + name)));
    EXPECT_NE(second.root, nullptr) << name << ": the saved file does not open again";
    if (second.root) {
      EXPECT_EQ(save(second.root, dir_.path("saved2-" + name)), w.saved) << name;
    }
    return w;
  }
};

std::string base_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// --- System headers --------------------------------------------------------------------

// C headers of the C library and of common libraries; those missing here are passed over.
const char* const kCHeaders[] = {
    "assert.h", "ctype.h",    "dirent.h", "dlfcn.h",  "errno.h",   "fcntl.h",  "fenv.h",
    "float.h",  "getopt.h",   "glob.h",   "iconv.h",  "inttypes.h", "langinfo.h", "libintl.h",
    "limits.h", "locale.h",   "malloc.h", "math.h",   "netdb.h",   "poll.h",   "pthread.h",
    "pwd.h",    "regex.h",    "sched.h",  "search.h", "semaphore.h", "setjmp.h", "signal.h",
    "spawn.h",  "stdint.h",   "stdio.h",  "stdlib.h", "string.h",  "strings.h", "syslog.h",
    "termios.h", "threads.h", "time.h",   "uchar.h",  "unistd.h",  "utmp.h",   "wchar.h",
    "wctype.h", "zlib.h",     "curses.h", "expat.h",  "ffi.h",     "gmp.h",    "jpeglib.h",
};

TEST_F(RealSourceTest, SystemHeadersSaveToTheSameProgram) {
  if (!testing_support::tool_available("gcc")) GTEST_SKIP() << "gcc is not installed";
  int compared = 0;
  for (const char* header : kCHeaders) {
    const std::string original = read_file(std::string("/usr/include/") + header);
    if (original.empty()) continue;
    SCOPED_TRACE(header);
    const Written w = round_trip(header, original, false);
    if (!w.opened) continue;
    ++compared;
    // Through a file that includes the header; jpeglib.h wants stdio.h first.
    const std::string driver = std::string("#include <stdio.h>\n#include \"") + header + "\"\nint zent_anchor;\n";
    testing_support::expect_same_object(original, {{"saved", w.saved}, {"copy", w.copy}}, header, "gcc", "",
                                        driver);
  }
  EXPECT_GT(compared, 20);
}

// --- googletest --------------------------------------------------------------------------

const char kGoogletest[] = "/usr/src/googletest";

TEST_F(RealSourceTest, GoogletestSourcesSaveToTheSameObject) {
  const std::string root = kGoogletest;
  if (read_file(root + "/googletest/src/gtest-port.cc").empty()) GTEST_SKIP() << "no googletest sources";
  if (!testing_support::tool_available("g++")) GTEST_SKIP() << "g++ is not installed";
  const std::string flags = "-std=c++17 -I" + root + "/googletest/include -I" + root + "/googletest -I" + root +
                            "/googlemock/include -I" + root + "/googlemock";
  const char* const sources[] = {
      "googletest/src/gtest-port.cc",          "googletest/src/gtest-printers.cc",
      "googletest/src/gtest-filepath.cc",      "googletest/src/gtest-test-part.cc",
      "googletest/src/gtest-typed-test.cc",    "googletest/src/gtest-matchers.cc",
      "googlemock/src/gmock-spec-builders.cc", "googlemock/src/gmock-internal-utils.cc",
      "googlemock/src/gmock-cardinalities.cc", "googlemock/src/gmock-matchers.cc",
      // Braces in one branch of a directive and its partner in another: refused.
      "googletest/src/gtest.cc",               "googletest/src/gtest-death-test.cc",
  };
  int opened = 0;
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    const std::string original = read_file(root + "/" + source);
    ASSERT_FALSE(original.empty());
    const Written w = round_trip(base_name(source), original, false);
    if (!w.opened) continue;
    ++opened;
    testing_support::expect_same_object(original, {{"saved", w.saved}, {"copy", w.copy}},
                                        base_name(source).c_str(), "g++", flags);
  }
  EXPECT_GE(opened, 10);

  // Headers through the file that includes them all: inline code and macros.
  const char* const headers[] = {"gtest/gtest-message.h", "gtest/gtest-printers.h", "gtest/gtest-matchers.h",
                                 "gtest/gtest_pred_impl.h", "gmock/gmock-actions.h", "gmock/gmock-spec-builders.h"};
  for (const char* header : headers) {
    SCOPED_TRACE(header);
    const std::string dir = std::string(header).rfind("gtest", 0) == 0 ? "/googletest/include/" : "/googlemock/include/";
    const std::string original = read_file(root + dir + header);
    ASSERT_FALSE(original.empty());
    const Written w = round_trip(base_name(header), original, false);
    ASSERT_TRUE(w.opened);
    testing_support::expect_same_object(original, {{"saved", w.saved}, {"copy", w.copy}}, header, "g++", flags,
                                        "#include <gtest/gtest.h>\n#include <gmock/gmock.h>\n");
  }
}

// --- The JDK ---------------------------------------------------------------------------------

// The first JDK here with its sources and a compiler.
std::string jdk_with_sources() {
  for (const char* jdk : {"/usr/lib/jvm/temurin-25-jdk-amd64", "/usr/lib/jvm/java-21-openjdk-amd64",
                          "/usr/lib/jvm/java-17-openjdk-amd64", "/usr/lib/jvm/default-java"}) {
    const std::string j = jdk;
    if (std::system(("test -f '" + j + "/lib/src.zip' && test -x '" + j + "/bin/javac' && command -v unzip >/dev/null")
                        .c_str()) == 0)
      return j;
  }
  return std::string();
}

std::string unzip_entry(const std::string& zip, const std::string& entry, const std::string& to) {
  std::system(("unzip -p '" + zip + "' '" + entry + "' >'" + to + "' 2>/dev/null").c_str());
  return read_file(to);
}

TEST_F(RealSourceTest, JdkSourcesSaveToTheSameClasses) {
  const std::string jdk = jdk_with_sources();
  if (jdk.empty()) GTEST_SKIP() << "no JDK with its sources";
  const char* const sources[] = {"java/util/ArrayList.java", "java/util/HashMap.java", "java/lang/Integer.java",
                                 "java/util/regex/Pattern.java", "java/text/DecimalFormat.java"};
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    const std::string original =
        unzip_entry(jdk + "/lib/src.zip", std::string("java.base/") + source, dir_.path("unzipped.java"));
    ASSERT_FALSE(original.empty());
    const Written w = round_trip(base_name(source), original, true);
    ASSERT_TRUE(w.opened) << read_file(dir_.path(base_name(source).substr(0, base_name(source).size() - 5) + ".ERR"));
    testing_support::expect_same_classes(original, {{"saved", w.saved}, {"copy", w.copy}}, source, jdk,
                                         "--patch-module java.base=.");
  }
}

}  // namespace
}  // namespace zent
