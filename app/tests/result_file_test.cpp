// The result file as the Result file window shows it: real files read with their line ends
// and code page, the size limits with message 20630, the caret put back and the line number
// picked under the caret.
#include "app/result_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/formats/text_stream.h"

namespace zent {
namespace {

namespace fs = std::filesystem;

class ResultFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    std::ostringstream name;
    name << "zent result " << std::hex << rd() << "-"
         << (std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFFFF);
    dir_ = fs::temp_directory_path() / name.str();
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string write(const char* name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // What the window shows of the file read with `flags`; false when it could not be had.
  static bool shown(const std::string& path, std::uint16_t flags, ResultText* text) {
    TextStream* stream = open_result_file(path.c_str(), flags);
    if (!stream) return false;
    const bool read = read_result_text(stream, text);
    stream_close(stream);
    return read;
  }

  fs::path dir_;
};

TEST_F(ResultFileOnDisk, AListingOfMixedLineEndsComesOutLineByLineInTheAnsiSet) {
  const std::string fixture = (fs::path(ZENT_TEST_DATA_DIR) / "resultwin" / "mixed.lst").string();
  ResultText text;
  ASSERT_TRUE(shown(fixture, STREAM_OEM, &text));
  // LF-only and CR LF lines alike end in CR LF; the lone CR is dropped; the OEM u-umlaut
  // of the compiler's message reads as the ANSI one.
  EXPECT_EQ(text.text,
            "main.cpp(3): warning: unused x\r\n"
            "main.cpp(12): error: \xFC expected\r\n"
            "lonecr\r\n"
            "last line without end");
  EXPECT_FALSE(text.too_long);
  // A program that writes ANSI (ResultIsANSI): the byte stays.
  ASSERT_TRUE(shown(fixture, 0, &text));
  EXPECT_NE(text.text.find("error: \x81 expected"), std::string::npos);
}

TEST_F(ResultFileOnDisk, AFileThatCannotBeOpenedGivesNoStream) {
  EXPECT_EQ(open_result_file((dir_ / "missing.lst").string().c_str(), STREAM_OEM), nullptr);
  EXPECT_EQ(open_result_file("", STREAM_OEM), nullptr);
  ResultText text;
  text.text = "old";
  EXPECT_FALSE(read_result_text(nullptr, &text));
  EXPECT_TRUE(text.text.empty());
}

TEST_F(ResultFileOnDisk, TheFileIsReadWhileTheProgramStillHoldsItOpenForWriting) {
  const std::string path = write("held.lst", "a.c(1): error\n");
  std::ofstream writer(path, std::ios::binary | std::ios::app);
  ASSERT_TRUE(writer.is_open());
  ResultText text;
  ASSERT_TRUE(shown(path, STREAM_OEM, &text));
  EXPECT_EQ(text.text, "a.c(1): error\r\n");
}

// Sizes around the window's limit: files without line ends, and LF-only lines whose CR
// insertion passes 29998 characters.
TEST_F(ResultFileOnDisk, SizesAroundTheLimit) {
  std::string lines;  // 1000 lines of 28 characters: 29000 bytes, 30000 with their CRs
  for (int i = 0; i < 1000; ++i) lines += std::string(28, 'y') + "\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::size_t shown_size;
    bool too_long;
  } cases[] = {
      {"29998 bytes", std::string(29998, 'x'), 29998, false},
      {"29999 bytes", std::string(29999, 'x'), 29998, true},
      {"30000 bytes", std::string(30000, 'x'), 29998, true},
      {"40000 bytes", std::string(40000, 'x'), 29998, true},
      // 999 whole lines and the last one's text: its line end no longer fits.
      {"1000 LF lines of 29000 bytes", lines, 29998, true},
      // 14999 empty LF lines make 29998 characters with their CRs: all of them fit.
      {"14999 empty LF lines", std::string(14999, '\n'), 29998, false},
  };
  for (const Case& c : cases) {
    const std::string path = write("size.lst", c.bytes);
    ResultText text;
    ASSERT_TRUE(shown(path, STREAM_OEM, &text)) << c.what;
    EXPECT_EQ(text.text.size(), c.shown_size) << c.what;
    EXPECT_EQ(text.too_long, c.too_long) << c.what;
    // Never a CR without its LF at the cut.
    EXPECT_NE(text.text.back(), '\r') << c.what;
  }
}

TEST(ResultText, LineEndsAndBytesAsTheControlShowsThem) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\rb", "ab"},
      {"a\n\rb", "a\r\nb"},
      {"\r\r\n", "\r\n"},
      {std::string("a\0b", 3), "a b"},
      {"", ""},
  };
  for (const Case& c : cases) {
    const ResultText text = make_result_text(c.in.data(), c.in.size());
    EXPECT_EQ(text.text, c.out);
    EXPECT_FALSE(text.too_long);
  }
  // A CR LF pair whose LF would be character 29999 stays out whole.
  std::string in(29997, 'z');
  in += "\r\n";
  const ResultText cut = make_result_text(in.data(), in.size());
  EXPECT_EQ(cut.text, std::string(29997, 'z'));
  EXPECT_TRUE(cut.too_long);
}

TEST(ResultCaret, TheSavedPositionIsKeptWithinTheText) {
  const std::string text = "first\r\nsecond line\r\n\r\nlast";
  struct Case {
    unsigned line, column;
    std::size_t index;
    unsigned shown_line, shown_column;
  } cases[] = {
      {0, 0, 0, 0, 0},      {0, 3, 3, 0, 3},     {1, 7, 14, 1, 7},
      {1, 99, 18, 1, 11},   {2, 5, 20, 2, 0},    {3, 2, 24, 3, 2},
      {3, 9, 26, 3, 4},     {9, 1, 23, 3, 1},    {65535, 65535, 26, 3, 4},
  };
  for (const Case& c : cases) {
    const ResultCaret caret = result_caret_position(text, c.line, c.column);
    EXPECT_EQ(caret.index, c.index) << c.line << "," << c.column;
    EXPECT_EQ(caret.line, c.shown_line) << c.line << "," << c.column;
    EXPECT_EQ(caret.column, c.shown_column) << c.line << "," << c.column;
  }
  EXPECT_EQ(result_caret_position("", 4, 4).index, 0u);
}

TEST(ResultLineJump, TheNumberUnderTheCaret) {
  const std::string line = "file.c(123): error";  // digits at columns 7-9
  struct Case {
    int start, end;
    unsigned expected;
  } cases[] = {
      // No selection: before the first digit, inside, just after them.
      {7, 7, 123},  {8, 8, 123},  {9, 9, 123}, {10, 10, 123},
      // Left of them and in the word error: no digits there.
      {6, 6, 0},    {0, 0, 0},    {15, 15, 0}, {18, 18, 0},
      // A selection: digits from its start up to its end.
      {7, 10, 123}, {7, 9, 12},   {8, 10, 23}, {6, 10, 0},
      // Columns past the line.
      {40, 40, 0},  {-1, -1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(pick_line_number(line.c_str(), static_cast<int>(line.size()), c.start, c.end), c.expected)
        << c.start << "-" << c.end;
  // A selection of a blank, 42 and a letter; one that begins with a letter before the digits.
  const std::string listing = "x 42a";
  EXPECT_EQ(pick_line_number(listing.c_str(), 5, 1, 5), 42u);
  EXPECT_EQ(pick_line_number(listing.c_str(), 5, 0, 5), 0u);
}

TEST(ResultLineJump, OnlyWhatTheLineHoldsCountsAndTooLargeGivesZero) {
  // The buffer goes on with digits beyond what EM_GETLINE copied: they are not part of the line.
  const char buffer[] = "main.cpp(12)345";
  EXPECT_EQ(pick_line_number(buffer, 11, 9, 9), 12u);
  EXPECT_EQ(pick_line_number(buffer, 11, 9, 15), 12u);
  struct Case {
    const char* digits;
    unsigned expected;
  } cases[] = {
      {"4294967295", 4294967295u}, {"4294967296", 0}, {"99999999999999999999", 0}, {"0007", 7},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("e(") + c.digits + ")";
    EXPECT_EQ(pick_line_number(text.c_str(), static_cast<int>(text.size()), 2, 2), c.expected) << c.digits;
  }
  // A line longer than the 1023 characters used: digits from column 1022 on are not read.
  std::string wide(1020, ' ');
  wide += "98765";
  EXPECT_EQ(pick_line_number(wide.c_str(), static_cast<int>(wide.size()), 1021, 1021), 98u);
  EXPECT_EQ(pick_line_number(wide.c_str(), static_cast<int>(wide.size()), 1020, 1030), 987u);
}

TEST(ResultTitle, ProgramAndFileWhenAFileIsNamed) {
  EXPECT_EQ(result_window_title("zuzared", "C:\\WORK\\OUT.LST"), "zuzared - C:\\WORK\\OUT.LST");
  EXPECT_EQ(result_window_title("zuzared", ""), "");
  EXPECT_EQ(result_window_title("zuzared", nullptr), "");
}

}  // namespace
}  // namespace zent
