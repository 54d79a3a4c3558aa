// Real sources from outside the project (the system headers, googletest and JDK sources that the source benchmark reads): opened as documents, exported as interchange files and imported back, they give the same tree without a message.
#include <gtest/gtest.h>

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
#include "importlib/tests/archive_support.h"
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

// Where a file of this machine lies for the program: under Windows (Wine) the machine's
// root is drive Z:, whatever drive the test runs from.
std::string machine_path(const char* unix_path) {
#if defined(_WIN32)
  std::string path = std::string("Z:") + unix_path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
#else
  return unix_path;
#endif
}

const char* const kJdkArchives[] = {"/usr/lib/jvm/java-17-openjdk-amd64/lib/src.zip", "/usr/lib/jvm/openjdk-17/lib/src.zip"};
const char* const kJdkEntries[] = {"java.base/java/util/concurrent/ConcurrentHashMap.java", "java.base/java/util/HashMap.java"};

// The JDK's source archive of this machine; empty when there is none.
std::string jdk_archive() {
  for (const char* archive : kJdkArchives)
    if (std::ifstream(machine_path(archive), std::ios::binary)) return machine_path(archive);
  return std::string();
}

// The sources of the source benchmark that this machine has. The Java sources are read out
// of the archive here, not by an unzip program, which does not run under Windows.
std::vector<RealSource> real_sources() {
  std::vector<RealSource> sources;
  for (const char* path : {"/usr/src/googletest/googletest/src/gtest.cc", "/usr/src/googletest/googletest/src/gtest-port.cc",
                           "/usr/include/sqlite3.h", "/usr/include/xcb/xproto.h", "/usr/include/linux/nl80211.h",
                           "/usr/include/GL/glext.h", "/usr/include/z3_api.h", "/usr/include/curses.h",
                           "/usr/include/elf.h"}) {
    std::string text = read_file(machine_path(path));
    if (!text.empty()) sources.push_back({path, std::move(text), false});
  }
  const std::string archive = jdk_archive();
  if (!archive.empty()) {
    for (const char* entry : kJdkEntries) {
      std::string text;
      // An archive that is there but cannot be read is a fault of the reader, not a source less.
      EXPECT_TRUE(test::read_zip_entry(archive, entry, &text)) << archive << ": " << entry;
      if (!text.empty()) sources.push_back({std::string("jdk:") + entry, std::move(text), true});
    }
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
  const std::vector<RealSource> sources = real_sources();
  if (sources.empty()) GTEST_SKIP() << "none of the benchmark's sources is here";
  int java_compared = 0;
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
    if (source.java) ++java_compared;
    // Which sources a run compared is kept in the test's report (--gtest_output).
    RecordProperty("compared_" + std::to_string(compared), source.name);
    const std::string wdx = env.dir().path("source.WDX");
    EXPECT_TRUE(env.export_file(wdx, opened));
    Construct* imported = env.import_file(wdx, LOAD_OPEN, READ_KEEP_LINES);
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(test::dump(imported), test::dump(opened));
    EXPECT_FALSE(last_import().error_file_written()) << read_file(last_import().error_file);
    EXPECT_EQ(last_import().errors + last_import().warnings, 0);
    EXPECT_TRUE(boxes.host.boxes.empty()) << boxes.host.boxes.front().text;
    free_construct_list(nullptr, imported);
    free_construct_list(nullptr, opened);
  }
  EXPECT_GE(compared, 5);
  // Both Java sources parse; they are the benchmark's Java half.
  if (!jdk_archive().empty()) {
    EXPECT_EQ(java_compared, 2);
  }
}

// The archive reader the Java sources come through: each kind of deflate block, and damaged data.
TEST(ZipEntryTest, InflateGivesBackEveryBlockKindAndRefusesDamagedData) {
  std::string lines;
  for (int i = 0; i < 40; ++i)
    lines += "line " + std::to_string(i * i % 97) + ": if (count > 0) total += count;\r\n";
  struct Case {
    const char* name;
    const char* packed_hex;
    std::string expected;
    bool ok;
  };
  const std::string dynamic_hex =
      "8dd4410ac2500c04d0bde01db254dcb4bffdbfbf8ade4544a150da4dbdbfd813bc6d183299c924f3b4bca3b9c6f489d36bfd2e5b3ca2"
      "39c7b66ecf392ef7d86bb7e361fee35ac4f5881b95b72030650476dab1d7198b8aaeea62a7a295b91f103824a55629aab968c79137ad"
      "360e7c053a6356ea91d3c897c5a7ca332a75561fab6642579d34df55a9b38a4e9a89caff84df84dad36ac7aa712c00fc01";
  const Case cases[] = {
      {"empty, fixed codes", "0300", "", true},
      {"fixed codes with a copy that overlaps itself", "4b4c4a4e44450a1500", "abcabcabcabcabcabc x", true},
      {"stored block", "011200edff73746f7265642c206e6f74207061636b6564", "stored, not packed", true},
      {"dynamic codes", dynamic_hex.c_str(), lines, true},
      {"stored block whose length check does not match", "011200eeff73746f7265642c206e6f74207061636b6564", "", false},
      {"ends before its last block", "8dd4410ac2500c04d0bde01db254dcb4", "", false},
      {"block type 3", "07", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string packed;
    for (const char* h = c.packed_hex; h[0] && h[1]; h += 2) packed += static_cast<char>(std::stoi(std::string(h, 2), nullptr, 16));
    std::string out;
    const bool ok = test::inflate_raw(reinterpret_cast<const unsigned char*>(packed.data()), packed.size(), &out);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
      EXPECT_EQ(out, c.expected);
    }
  }
  EXPECT_EQ(test::crc32_of("123456789"), 0xCBF43926ul);
  EXPECT_EQ(test::crc32_of(lines), 0x927B5C7Ful);
}

}  // namespace
}  // namespace zent
