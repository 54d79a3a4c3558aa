// File streams on Win32: the sharing modes of the open mode word and the OEM full path.
#include "core/formats/text_stream.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace zent {
namespace {

namespace fs = std::filesystem;

// Runs file streams against real files in a scratch directory that the constructor makes and the
// destructor removes. One test holds a first stream open while a second tries the same file; the
// other compares the path reported by an open, or by a mere parse, with the path Windows gives.
class TextStreamWinTest : public ::testing::Test {
 protected:
  TextStreamWinTest() {
    dir_ = fs::temp_directory_path() / "zent_stream_win";
    fs::create_directories(dir_);
  }
  ~TextStreamWinTest() override {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

// Another user's open is refused with error 32 exactly when the two sharing modes clash.
TEST_F(TextStreamWinTest, SharingModesDecideWhetherASecondOpenIsLetIn) {
  // The sharing bits lie above the access bits, so OR joins them: 64 for deny-none plus 2 for
  // read-write gives 66.
  const uint16_t kReadDenyWrite = DOS_OPEN_READ | DOS_SHARE_DENY_WRITE;      // 32
  const uint16_t kReadWriteDenyWrite = DOS_OPEN_READWRITE | DOS_SHARE_DENY_WRITE;  // 34
  const uint16_t kReadDenyNone = DOS_OPEN_READ | DOS_SHARE_DENY_NONE;        // 64
  const uint16_t kReadWriteDenyNone = DOS_OPEN_READWRITE | DOS_SHARE_DENY_NONE;
  const uint16_t kExclusive = DOS_OPEN_READ | DOS_SHARE_EXCLUSIVE;
  // A clash is judged both ways: 34 then 66 fails because the first denies the write access the
  // second wants, while 64 then 34 passes because the first only reads.
  struct Case {
    uint16_t first, second;
    bool second_opens;
  } cases[] = {
      {kReadWriteDenyWrite, kReadDenyNone, true},
      {kReadWriteDenyWrite, kReadWriteDenyNone, false},
      {kReadWriteDenyWrite, kReadWriteDenyWrite, false},
      {kReadDenyWrite, kReadDenyWrite, true},
      {kReadDenyNone, kReadWriteDenyWrite, true},
      {kReadDenyNone, kReadWriteDenyNone, true},
      {kExclusive, kReadDenyNone, false},
  };
  const std::string path = (dir_ / "shared.txt").string();
  // The modes in the table carry no create flag, so the file must exist before the loop.
  TextStream* make = stream_open(path.c_str(), nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE, 0);
  ASSERT_NE(make, nullptr);
  EXPECT_EQ(stream_write(make, "text", 4), 0);
  EXPECT_EQ(stream_close(make), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    TextStream* a = stream_open(path.c_str(), nullptr, c.first, 0);
    ASSERT_NE(a, nullptr);
    TextStream* b = stream_open(path.c_str(), nullptr, c.second, 0);
    EXPECT_EQ(b != nullptr, c.second_opens);
    if (b) {
      EXPECT_EQ(stream_close(b), 0);
    } else {
      // Read before the first stream is closed, so the code is still that of the refused open.
      EXPECT_EQ(last_stream_error, DOS_ERROR_SHARING_VIOLATION);
    }
    // Left open, this stream would decide the next case too.
    EXPECT_EQ(stream_close(a), 0);
  }
}

TEST_F(TextStreamWinTest, OpenReportsTheFullPathInOemCharacters) {
  const std::string name = "caf\xE9.txt";  // 'é' in ANSI
  const std::string path = (dir_ / "x").string();
  // Dropping the "x" leaves the directory with its separator, and the ANSI byte never passes
  // through fs::path.
  const std::string file = path.substr(0, path.size() - 1) + name;
  DosFileInfo info;
  TextStream* s = stream_open(file.c_str(), &info, DOS_OPEN_CREATE | DOS_OPEN_WRITE, 0);
  ASSERT_NE(s, nullptr);
  std::string full = info.path;
  // é is one byte in either code page (E9 in 1252, 82 in 437 and 850), so the lengths match.
  EXPECT_EQ(full.substr(full.size() - name.size()), "caf\x82.txt");
  EXPECT_EQ(full[1], ':');
  EXPECT_EQ(stream_drive(s), full[0]);
  EXPECT_EQ(stream_close(s), 0);

  // Parsing only fills in the path; no stream comes of it.
  DosFileInfo parsed;
  EXPECT_EQ(dos_open("rel.txt", &parsed, DOS_OPEN_PARSE), 0);
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  // Only a drive root already ends in a backslash, hence the conditional separator.
  EXPECT_EQ(std::string(parsed.path), std::string(cwd) + (cwd[std::strlen(cwd) - 1] == '\\' ? "" : "\\") + "rel.txt");
  EXPECT_EQ(stream_open("rel.txt", nullptr, DOS_OPEN_PARSE, 0), nullptr);
}

}  // namespace
}  // namespace zent
