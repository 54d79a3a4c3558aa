// Real sources from outside the project (the system headers, googletest and JDK sources that the source benchmark reads): opened as documents, exported as interchange files and imported back, they give the same tree without a message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/document/document.h"
#include "core/document/interchange_import.h"
#include "core/formats/element_stream.h"
#include "core/formats/text_stream.h"
#include "core/model/copy_free.h"
#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "core/settings/settings.h"
#include "core/source/source_parser.h"
#include "core/tests/message_box_support.h"
#include "importlib/tests/wdx_roundtrip_support.h"

namespace zent {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct RealSource {
  std::string name;  // shown in failures
  std::string text;
  bool java;
};

// The sources of the source benchmark that this machine has.
std::vector<RealSource> real_sources(const std::string& scratch) {
  std::vector<RealSource> sources;
  for (const char* path : {"/usr/src/googletest/googletest/src/gtest.cc", "/usr/src/googletest/googletest/src/gtest-port.cc",
                           "/usr/include/sqlite3.h", "/usr/include/xcb/xproto.h", "/usr/include/linux/nl80211.h",
                           "/usr/include/GL/glext.h", "/usr/include/z3_api.h", "/usr/include/curses.h",
                           "/usr/include/elf.h"}) {
    std::string text = read_file(path);
    if (!text.empty()) sources.push_back({path, std::move(text), false});
  }
  for (const char* archive : {"/usr/lib/jvm/java-17-openjdk-amd64/lib/src.zip", "/usr/lib/jvm/openjdk-17/lib/src.zip"}) {
    if (read_file(archive).empty()) continue;
    for (const char* entry : {"java.base/java/util/concurrent/ConcurrentHashMap.java", "java.base/java/util/HashMap.java"}) {
      std::system(("unzip -p '" + std::string(archive) + "' '" + entry + "' >'" + scratch + "' 2>/dev/null").c_str());
      std::string text = read_file(scratch);
      if (!text.empty()) sources.push_back({std::string("jdk:") + entry, std::move(text), true});
    }
    break;
  }
  return sources;
}

class WdxRealFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(env.set_up()); }
  void TearDown() override { env.tear_down(); }

  // The source opened as a document opens it: the parse with every body read.
  Construct* open_source(const std::string& path) {
    DocumentFile doc{};
    copy_bounded(doc.path, path.c_str(), sizeof doc.path);
    doc.stream = stream_open(doc.path, nullptr, DOS_OPEN_READ, 0);
    if (!doc.stream) return nullptr;
    Construct* tree = parse_source_file(LOAD_OPEN, READ_KEEP_LINES, &doc, nullptr);
    stream_close(doc.stream);
    return tree;
  }

  ScopedRecordingHost boxes;
  test::ImportEnvironment env;
};

TEST_F(WdxRealFilesTest, RealSourcesExportAndImportToTheSameTree) {
  const std::vector<RealSource> sources = real_sources(env.dir().path("unzipped.java"));
  if (sources.empty()) GTEST_SKIP() << "none of the benchmark's sources is here";
  int compared = 0;
  for (const RealSource& source : sources) {
    SCOPED_TRACE(source.name);
    settings.java_mode = source.java ? 1 : 0;
    settings.source_oem = 0;
    const std::string path = env.dir().path(source.java ? "source.java" : "source.cpp");
    env.dir().write(path, source.text);
    Construct* opened = open_source(path);
    // A source that the parser refuses (braces split by directives) has no tree to export.
    boxes.host.boxes.clear();
    if (!opened) continue;
    ++compared;
    const std::string wdx = env.dir().path("source.WDX");
    EXPECT_TRUE(env.export_file(wdx, opened));
    Construct* imported = env.import_file(wdx, LOAD_OPEN, READ_KEEP_LINES);
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(test::dump(imported), test::dump(opened));
    EXPECT_FALSE(last_import_report().error_file_written) << read_file(last_import_report().error_file);
    EXPECT_EQ(last_import_report().errors + last_import_report().warnings, 0u);
    EXPECT_TRUE(boxes.host.boxes.empty()) << boxes.host.boxes.front().text;
    free_construct_list(nullptr, imported);
    free_construct_list(nullptr, opened);
  }
  EXPECT_GE(compared, 5);
}

}  // namespace
}  // namespace zent
