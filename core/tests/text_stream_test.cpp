// Text streams over files and memory blocks: translations, block growth, sticky errors, seeks and locks.
#include "core/formats/text_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/dos_file.h"
#include "core/platform/global_memory.h"
#include "core/model/pool.h"

namespace zent {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t N = STREAM_NORMALIZE_LINE_ENDS;
constexpr uint16_t T = STREAM_EXPAND_TABS;
constexpr uint16_t O = STREAM_OEM;
constexpr uint16_t U = STREAM_UNIX_LINE_ENDS;
constexpr uint16_t kReadWrite = DOS_OPEN_READWRITE | DOS_SHARE_DENY_NONE;
constexpr uint16_t kCreate = DOS_OPEN_CREATE | DOS_OPEN_READWRITE;

std::string blanks(size_t n) { return std::string(n, ' '); }
std::string xs(size_t n) { return std::string(n, 'x'); }

// A block holding a MemoryStreamHeader and the given data.
GlobalHandle block_with(uint32_t size, uint32_t allocated, uint32_t used, const std::string& data) {
  // Nothing is checked against `size`, so a caller that passes data must leave room for it behind
  // the 8 header bytes. `allocated` and `used` are written as given, even when they contradict the
  // block, which the header test needs. A block too small for a header gets none.
  GlobalHandle h = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, size);
  uint8_t* p = static_cast<uint8_t*>(global_lock(h));
  if (size >= MEMORY_STREAM_HEADER_SIZE) write_memory_stream_header(p, {allocated, used});
  if (!data.empty()) std::memcpy(p + MEMORY_STREAM_HEADER_SIZE, data.data(), data.size());
  global_unlock(h);
  return h;
}

// Header fields and the used data of a block, as the stream left them.
struct BlockContents {
  MemoryStreamHeader header;
  std::string data;
};

BlockContents contents_of(GlobalHandle h) {
  const uint8_t* p = static_cast<const uint8_t*>(global_lock(h));
  BlockContents c{read_memory_stream_header(p), {}};
  // A `used` outside the block would make the copy read foreign memory, so `data` then stays empty
  // and the caller's comparison fails instead.
  if (c.header.used >= MEMORY_STREAM_HEADER_SIZE && c.header.used <= global_size(h))
    c.data.assign(reinterpret_cast<const char*>(p) + MEMORY_STREAM_HEADER_SIZE, c.header.used - MEMORY_STREAM_HEADER_SIZE);
  global_unlock(h);
  return c;
}

// Reads until the end, `chunk` bytes per call.
std::string read_all(TextStream* s, int chunk) {
  // `chunk` must be at least 1, or the first call would look like the end. A failed read ends the
  // loop too, but it is recorded as a test failure and the text read so far is returned.
  std::string out;
  std::vector<char> buf(chunk);
  for (;;) {
    int n = stream_read(s, buf.data(), chunk);
    if (n <= 0) {
      EXPECT_EQ(n, 0);
      break;
    }
    out.append(buf.data(), n);
  }
  return out;
}

std::string pattern(size_t n) {
  std::string s(n, '\0');
  // The letters run a, h, o, v, c and repeat only after 26 bytes. As 4096 is not a multiple of 26,
  // data shifted by a whole buffer does not compare equal.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7) % 26);
  return s;
}

class TextStreamTest : public ::testing::Test {
 protected:
  // The injected failures, call counts and retry delay are global, so they are reset both before
  // and after each test. The object's address in the directory name keeps fixtures that live at
  // the same time apart. The short delay keeps the refused lock from slowing the tests.
  TextStreamTest() {
    dir_ = fs::temp_directory_path() / ("zent_stream_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::create_directories(dir_);
    dos_file_clear_failures();
    global_memory_clear_failures();
    dos_file_set_lock_retry_delay(1);
  }
  ~TextStreamTest() override {
    dos_file_clear_failures();
    global_memory_clear_failures();
    dos_file_set_lock_retry_delay(1000);
    // With an error code the removal cannot throw out of the destructor, for example when a failed
    // test still holds a file open.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string path(const char* name) const { return (dir_ / name).string(); }

  void put_file(const char* name, const std::string& bytes) const {
    // Binary mode matters here and in `file_bytes`: text mode on Windows would change the very
    // line ends under test.
    std::ofstream out(dir_ / name, std::ios::binary);
    out << bytes;
  }

  std::string file_bytes(const char* name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

struct ReadCase {
  const char* name;
  uint16_t flags;
  std::string input;
  std::string expected;
};

// With N, two different line-end characters in a row make one line end, and two equal ones make
// two. Pairs are taken from the left, so LF CR LF is one pair and a single LF, which gives two
// line ends. The long cases put 4095 letters first, so that the pair is split between two fillings
// of the 4096-byte buffer.
const std::vector<ReadCase>& read_cases() {
  // Tabs fill up to the next multiple of 8 and always give at least one blank: from column 3 five
  // blanks, from column 8 eight. After 4094 letters the column is 6 within its group of eight, so
  // two blanks follow.
  static const std::vector<ReadCase> cases = {
      {"LF", N, "a\nb", "a\r\nb"},
      {"CR", N, "a\rb", "a\r\nb"},
      {"CR LF", N, "a\r\nb", "a\r\nb"},
      {"LF CR", N, "a\n\rb", "a\r\nb"},
      {"LF LF", N, "a\n\nb", "a\r\n\r\nb"},
      {"CR CR", N, "a\r\rb", "a\r\n\r\nb"},
      {"CR LF CR LF", N, "a\r\n\r\nb", "a\r\n\r\nb"},
      {"LF CR LF", N, "a\n\r\nb", "a\r\n\r\nb"},
      {"ends in LF", N, "a\n", "a\r\n"},
      {"ends in CR", N, "a\r", "a\r\n"},
      {"ends in CR LF", N, "a\r\n", "a\r\n"},
      {"ends in LF CR", N, "a\n\r", "a\r\n"},
      {"ends in LF LF", N, "a\n\n", "a\r\n\r\n"},
      {"only an LF", N, "\n", "\r\n"},
      {"only a CR", N, "\r", "\r\n"},
      {"CR LF across the buffer border", N, xs(4095) + "\r\nb", xs(4095) + "\r\nb"},
      {"LF CR across the buffer border", N, xs(4095) + "\n\rb", xs(4095) + "\r\nb"},
      {"CR as the last byte of a full buffer", N, xs(4095) + "\r", xs(4095) + "\r\n"},
      {"line ends untouched without the flag", 0, "a\nb\rc\n\r", "a\nb\rc\n\r"},
      {"tab after three characters", T, "abc\tx", "abc" + blanks(5) + "x"},
      {"tab at column 8", T, "12345678\tx", "12345678" + blanks(8) + "x"},
      {"tab at the start", T, "\tx", blanks(8) + "x"},
      {"two tabs", T, "a\t\tb", "a" + blanks(15) + "b"},
      {"a line end starts the columns again", T, "abc\r\n\tx", "abc\r\n" + blanks(8) + "x"},
      {"tab and normalised line end", T | N, "ab\n\tx", "ab\r\n" + blanks(8) + "x"},
      {"tab across the buffer border", T, xs(4094) + "\ty", xs(4094) + blanks(2) + "y"},
      {"tab untouched without the flag", 0, "a\tb", "a\tb"},
      {"OEM letters", O, "\x81\x84\x94\xE1", "\xFC\xE4\xF6\xDF"},
      {"OEM with tabs and line ends", O | T | N, "\x81\t\n", "\xFC" + blanks(7) + "\r\n"},
      {"OEM bytes untouched without the flag", 0, "\x81\xE1", "\x81\xE1"},
  };
  return cases;
}

// Every case through a file, a raw memory block and a block with header, one byte per
// call (the translation state must survive between calls) and in large reads.
TEST_F(TextStreamTest, ReadTranslatesLineEndsTabsAndOem) {
  enum Source { kFile, kRawBlock, kHeaderBlock };
  for (const ReadCase& c : read_cases()) {
    for (Source source : {kFile, kRawBlock, kHeaderBlock}) {
      // With a chunk of 1, the CR and LF made from a single byte are handed out by separate calls,
      // and so are the blanks of one tab. 10000 is larger than any expected text, so one call has
      // to cross the buffer border by itself.
      for (int chunk : {1, 3, 10000}) {
        SCOPED_TRACE(std::string(c.name) + " source " + std::to_string(source) + " chunk " + std::to_string(chunk));
        TextStream* s = nullptr;
        GlobalHandle h = nullptr;
        uint32_t size = static_cast<uint32_t>(c.input.size());
        if (source == kFile) {
          put_file("in.txt", c.input);
          s = stream_open(path("in.txt").c_str(), nullptr, DOS_OPEN_READ, c.flags);
        } else if (source == kRawBlock) {
          h = global_alloc(GLOBAL_MOVEABLE, size);
          std::memcpy(global_lock(h), c.input.data(), size);
          global_unlock(h);
          s = stream_open_memory(h, size, MEMORY_STREAM_RAW, c.flags);
        } else {
          // The 8 extra bytes are the header. Size 0 in the open below makes the stream take its
          // sizes from that header, whereas the raw block above is given its size directly.
          h = block_with(size + 8, size + 8, size + 8, c.input);
          s = stream_open_memory(h, 0, 0, c.flags);
        }
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(read_all(s, chunk), c.expected);
        EXPECT_TRUE(stream_at_end(s));
        EXPECT_FALSE(stream_failed(s));
        EXPECT_EQ(stream_close(s), 0);
        if (h) {
          EXPECT_EQ(global_free(h), nullptr);
        }
      }
    }
  }
}

struct WriteCase {
  const char* name;
  uint16_t flags;
  std::string written;
  std::string expected;
};

std::string repeated(const std::string& piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

TEST_F(TextStreamTest, WriteTranslatesOemAndDropsCarriageReturns) {
  // The written pieces are cut every 777 bytes without regard to line ends. The last case writes
  // 9000 bytes, of which 8000 remain once the carriage returns are dropped, so the translation has
  // to go on correctly over several buffers.
  const WriteCase cases[] = {
      {"UNIX line ends", U, "ab\r\n", "ab\n"},
      {"line ends kept", 0, "ab\r\n", "ab\r\n"},
      {"OEM", O, "\xFC\xE4\xDF", "\x81\x84\xE1"},
      {"OEM and UNIX line ends", O | U, "\xFC\r\n", "\x81\n"},
      {"UNIX line ends over several buffers", U, repeated("abcdefg\r\n", 1000), repeated("abcdefg\n", 1000)},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextStream* s = stream_open(path("out.txt").c_str(), nullptr, kCreate, c.flags);
    ASSERT_NE(s, nullptr);
    // In uneven pieces, so that pieces straddle the buffer border.
    for (size_t at = 0; at < c.written.size(); at += 777)
      EXPECT_EQ(stream_write(s, c.written.data() + at, static_cast<int>(std::min<size_t>(777, c.written.size() - at))), 0);
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(file_bytes("out.txt"), c.expected);

    // Of these 16 bytes the header takes 8, so the longest case has to grow the block on the way.
    // `h` may still be used after the close because a moveable block keeps its handle when it
    // grows.
    GlobalHandle h = global_alloc(GLOBAL_MOVEABLE, 16);
    s = stream_open_memory(h, 16, 0, c.flags);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_write(s, c.written.data(), static_cast<int>(c.written.size())), 0);
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(contents_of(h).data, c.expected);
    EXPECT_EQ(global_free(h), nullptr);
  }
}

TEST_F(TextStreamTest, WriteOfNegativeLengthTakesTheTextWithoutItsTerminator) {
  GlobalHandle h = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, 64);
  TextStream* s = stream_open_memory(h, 64, MEMORY_STREAM_RAW, 0);
  EXPECT_EQ(stream_write(s, "line\r\n", -1), 0);
  EXPECT_EQ(stream_write(s, "", -1), 0);
  // Six is the four letters plus CR and LF. Neither terminator was counted, and the empty text
  // added nothing.
  EXPECT_EQ(stream_tell(s), 6);
  EXPECT_EQ(stream_close(s), 0);
  EXPECT_EQ(std::string(static_cast<char*>(global_lock(h)), 7), std::string("line\r\n\0", 7));
  global_unlock(h);
  EXPECT_EQ(global_free(h), nullptr);
}

struct GrowthCase {
  uint32_t block_size;
  uint32_t written;
  uint32_t allocated;  // after close, in the header and as the block's size
};

TEST_F(TextStreamTest, MemoryBlockGrowsByItsOwnSizeBetween4KAnd64K) {
  // The space needed is the written bytes plus the 8-byte header. 100 bytes need 108, so 16 grows
  // once by 4096 to 4112. 10000 bytes need 10008, so 4112 and 8224 are still too small and 16448
  // is the first that holds them. 300000 bytes need 300008, and 262144 plus its half is 393216.
  const GrowthCase cases[] = {
      {16, 8, 16},               // fits exactly
      {16, 100, 4112},           // small blocks grow by 4096
      {4096, 5000, 8192},        // once, to twice the size
      {16, 10000, 16448},        // 4112, then 8224, then 16448
      {100000, 100000, 165536},  // large blocks grow by 64 KB
      {262144, 300000, 393216},  // beyond 128 KB by half their size
  };
  for (const GrowthCase& c : cases) {
    SCOPED_TRACE("block " + std::to_string(c.block_size) + " written " + std::to_string(c.written));
    GlobalHandle h = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, c.block_size);
    TextStream* s = stream_open_memory(h, c.block_size, 0, 0);
    ASSERT_NE(s, nullptr);
    std::string data = pattern(c.written);
    EXPECT_EQ(stream_write(s, data.data(), static_cast<int>(data.size())), 0);
    // The handle is read while the stream still exists, since `s` may not be used after the close.
    GlobalHandle now = s->global_handle;
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(now, h);  // a moveable block keeps its handle
    BlockContents got = contents_of(h);
    EXPECT_EQ(got.header.allocated, c.allocated);
    EXPECT_EQ(got.header.used, c.written + 8);
    EXPECT_EQ(global_size(h), c.allocated);
    EXPECT_EQ(got.data, data);
    EXPECT_EQ(global_free(h), nullptr);
  }
}

// The count includes the 8 bytes of a header that is never stored, so writing nothing gives 8 and
// not 0. The flush is needed before `used` is read. The pattern holds no carriage return, so the U
// flag drops nothing from the count.
TEST_F(TextStreamTest, CountingStreamMeasuresWithoutABlock) {
  for (uint32_t n : {0u, 5u, 5000u}) {
    SCOPED_TRACE(n);
    TextStream* s = stream_open_memory(nullptr, 0, MEMORY_STREAM_NEW, U);
    ASSERT_NE(s, nullptr);
    std::string data = pattern(n);
    EXPECT_EQ(stream_write(s, data.data(), static_cast<int>(n)), 0);
    EXPECT_EQ(stream_flush(s, true), 0);
    EXPECT_EQ(s->used, 8 + n);
    EXPECT_EQ(s->global_handle, nullptr);
    EXPECT_EQ(stream_close(s), 0);
  }
}

TEST_F(TextStreamTest, FailedGrowthFailsTheStreamAndKeepsTheOldBlock) {
  GlobalHandle h = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, 16);
  TextStream* s = stream_open_memory(h, 16, 0, 0);
  ASSERT_NE(s, nullptr);
  // The header and these eight bytes fill the block of 16 exactly, so this flush needs no growth
  // and the next one does.
  EXPECT_EQ(stream_write(s, "abcdefgh", 8), 0);
  EXPECT_EQ(stream_flush(s, false), 0);
  global_memory_fail_at(GLOBAL_OP_REALLOC, 1);
  EXPECT_EQ(stream_write(s, pattern(100).data(), 100), 0);  // still buffered
  // The failure only comes to light here, because the 100 bytes fitted into the buffer and the
  // write could report success. A caller must therefore check the flush or the close as well.
  EXPECT_EQ(stream_flush(s, false), -1);
  EXPECT_TRUE(stream_failed(s));
  EXPECT_EQ(stream_write(s, "x", 1), -1);
  EXPECT_EQ(stream_close(s), -1);

  // The block and its header still agree after the failure: 16 bytes, all used, with the first
  // eight letters intact. None of the later 100 bytes may be counted in the header.
  EXPECT_EQ(global_size(h), 16u);
  BlockContents got = contents_of(h);
  EXPECT_EQ(got.header.allocated, 16u);
  EXPECT_EQ(got.header.used, 16u);
  EXPECT_EQ(got.data, "abcdefgh");
  EXPECT_EQ(global_free(h), nullptr);
}

struct HeaderCase {
  const char* name;
  uint32_t block_size;
  uint32_t allocated;
  uint32_t used;
  bool opens;
};

TEST_F(TextStreamTest, BlockWithoutSizeIsOpenedOnlyWhenItsHeaderFitsTheBlock) {
  // The header is accepted when 8 <= used <= allocated <= block size, with equality allowed at
  // each step. In the 4 GB row used is below allocated, so it is the comparison with the real
  // block size that turns it down.
  const HeaderCase cases[] = {
      {"empty", 16, 16, 8, true},
      {"full", 16, 16, 16, true},
      {"smaller than the block", 32, 16, 12, true},
      {"used below the header", 16, 16, 7, false},
      {"used beyond allocated", 16, 8, 16, false},
      {"allocated beyond the block", 16, 32, 16, false},
      {"sizes near 4 GB", 16, 0xFFFFFFFFu, 0xFFFFFFF0u, false},
      {"block too small for a header", 4, 0, 0, false},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    GlobalHandle h = block_with(c.block_size, c.allocated, c.used, c.block_size >= 16 ? "ABCDEFGH" : "");
    TextStream* s = stream_open_memory(h, 0, 0, 0);
    if (c.opens) {
      ASSERT_NE(s, nullptr);
      // `used` includes the header, so 12 leaves four bytes and "ABCD" is read, although the block
      // holds more letters behind them.
      EXPECT_EQ(read_all(s, 100), std::string("ABCDEFGH").substr(0, c.used - 8));
      EXPECT_EQ(stream_close(s), 0);
    } else {
      EXPECT_EQ(s, nullptr);
      EXPECT_EQ(last_stream_error, DOS_ERROR_INVALID_DATA);
    }
    EXPECT_FALSE(global_unlock(h)) << "the block was left locked";
    EXPECT_EQ(global_free(h), nullptr);
  }
}

TEST_F(TextStreamTest, BlockThatCannotBeLockedGivesError7) {
  GlobalHandle h = block_with(16, 16, 8, "");
  // The failure is set only after `block_with` has done its own locking, so it strikes the lock
  // taken by the open.
  global_memory_fail_at(GLOBAL_OP_LOCK, 1);
  EXPECT_EQ(stream_open_memory(h, 0, 0, 0), nullptr);
  EXPECT_EQ(last_stream_error, 7);
  EXPECT_EQ(global_free(h), nullptr);
}

// A write that fails at any flush fails the stream for good; the close reports it.
TEST_F(TextStreamTest, FailedWriteAtEachFlushIsSticky) {
  const std::string data = pattern(10000);
  // The pieces go on after a failure, so that the results show each later write being refused too.
  auto write_all = [&](TextStream* s, std::vector<int>* results) {
    for (size_t at = 0; at < data.size(); at += 1000) results->push_back(stream_write(s, data.data() + at, 1000));
  };
  TextStream* s = stream_open(path("out.bin").c_str(), nullptr, kCreate, 0);
  std::vector<int> results;
  write_all(s, &results);
  EXPECT_EQ(stream_close(s), 0);
  // Two full buffers and the rest at the close.
  const uint32_t flushes = dos_file_call_count(DOS_OP_WRITE);
  // 10000 bytes make writes of 4096, 4096 and 1808. The stages below are built on this count, so
  // the test stops here if it differs.
  ASSERT_EQ(flushes, 3u);

  for (uint32_t stage = 1; stage <= flushes; ++stage) {
    SCOPED_TRACE(stage);
    dos_file_clear_failures();
    dos_file_fail_at(DOS_OP_WRITE, stage, DOS_ERROR_DISK_FULL);
    s = stream_open(path("out.bin").c_str(), nullptr, kCreate, 0);
    results.clear();
    write_all(s, &results);
    // The buffer fills during the 5th and the 9th piece.
    size_t first_failure = stage == 1 ? 4 : stage == 2 ? 8 : results.size();
    // Piece 4 brings the total to 5000, past the first 4096 bytes, and piece 8 brings it to 9000,
    // past 8192. In the last stage the failing write happens in the close, so all pieces succeed,
    // the stream is not yet failed and the tell is still 10000.
    for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], i < first_failure ? 0 : -1) << "piece " << i;
    EXPECT_EQ(stream_failed(s), stage < flushes);
    EXPECT_EQ(stream_tell(s), stage < flushes ? -1 : 10000);
    EXPECT_EQ(stream_close(s), -1);
    // The count equals the stage, so nothing was written after the failure, not even by the close.
    EXPECT_EQ(dos_file_call_count(DOS_OP_WRITE), stage);
  }
}

TEST_F(TextStreamTest, FailedReadOrSeekIsSticky) {
  put_file("in.txt", pattern(9000));
  for (DosFileOp op : {DOS_OP_READ, DOS_OP_SEEK}) {
    SCOPED_TRACE(op);
    dos_file_clear_failures();
    TextStream* s = stream_open(path("in.txt").c_str(), nullptr, DOS_OPEN_READ, 0);
    char buf[100];
    ASSERT_EQ(stream_read(s, buf, 10), 10);
    // The failure counts calls from here on, so the read that filled the buffer above does not use
    // it up. With the read as the failing operation the seek itself succeeds, and the reading
    // ahead behind it fails.
    dos_file_fail_at(op, 1, DOS_ERROR_ACCESS_DENIED);
    EXPECT_EQ(stream_seek(s, 8000), -1);  // outside the buffer: seeks and reads ahead
    EXPECT_TRUE(stream_failed(s));
    EXPECT_EQ(stream_read(s, buf, 10), -1);
    EXPECT_EQ(stream_seek(s, 0), -1);
    EXPECT_EQ(stream_write(s, "x", 1), -1);
    EXPECT_EQ(stream_close(s), -1);
  }
}

// A null from a failed open can be passed on to these calls. Both queries answer true, so a loop
// that runs until the end or until a failure stops at once.
TEST_F(TextStreamTest, NullStreamFailsEverything) {
  char buf[4];
  EXPECT_EQ(stream_close(nullptr), -1);
  EXPECT_EQ(stream_write(nullptr, "x", 1), -1);
  EXPECT_EQ(stream_read(nullptr, buf, 4), -1);
  EXPECT_EQ(stream_flush(nullptr, true), -1);
  EXPECT_EQ(stream_tell(nullptr), -1);
  EXPECT_EQ(stream_seek(nullptr, 0), -1);
  EXPECT_EQ(stream_skip(nullptr, 0), -1);
  EXPECT_EQ(stream_truncate(nullptr), -1);
  EXPECT_EQ(stream_set_flags(nullptr, 0), -1);
  EXPECT_EQ(stream_lock(nullptr, STREAM_LOCK), -1);
  EXPECT_TRUE(stream_failed(nullptr));
  EXPECT_TRUE(stream_at_end(nullptr));
}

TEST_F(TextStreamTest, SeekInsideTheBufferReadsNothingAgain) {
  const std::string data = pattern(10000);
  put_file("in.txt", data);
  TextStream* s = stream_open(path("in.txt").c_str(), nullptr, DOS_OPEN_READ, 0);
  char buf[8];
  ASSERT_EQ(stream_read(s, buf, 8), 8);
  EXPECT_EQ(stream_tell(s), 8);
  // The first read has filled the buffer with bytes 0 to 4095. The three seeks below stay within
  // it, the second one on its very last byte, so this count must not rise.
  uint32_t reads = dos_file_call_count(DOS_OP_READ);
  EXPECT_EQ(stream_seek(s, 3), 3);
  EXPECT_EQ(stream_seek(s, 4095), 4095);
  EXPECT_EQ(stream_seek(s, 2), 2);
  EXPECT_EQ(dos_file_call_count(DOS_OP_READ), reads);
  ASSERT_EQ(stream_read(s, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), data.substr(2, 2));
  EXPECT_EQ(stream_tell(s), 4);

  EXPECT_EQ(stream_seek(s, 5000), 5000);  // outside: read again from there
  EXPECT_EQ(dos_file_call_count(DOS_OP_READ), reads + 1);
  ASSERT_EQ(stream_read(s, buf, 1), 1);
  EXPECT_EQ(buf[0], data[5000]);
  // The read above moved the position from 5000 to 5001, and 5001 - 4991 is 10. The skip counts
  // from the reader's place and not from the end of what was read ahead.
  EXPECT_EQ(stream_skip(s, -4991), 10);
  ASSERT_EQ(stream_read(s, buf, 1), 1);
  EXPECT_EQ(buf[0], data[10]);
  EXPECT_EQ(stream_close(s), 0);
}

// A seek leaves a half-given line end behind: reading again from the start gives no stray LF.
TEST_F(TextStreamTest, SeekForgetsAHalfGivenLineEnd) {
  put_file("le.txt", "ab\rcd");
  TextStream* s = stream_open(path("le.txt").c_str(), nullptr, DOS_OPEN_READ, N);
  char buf[3];
  // Three bytes end between the CR and the LF that the single CR stands for, so the stream still
  // owes an LF. If the seek kept that debt, the next read would start with it.
  ASSERT_EQ(stream_read(s, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "ab\r");
  EXPECT_EQ(stream_seek(s, 0), 0);
  EXPECT_EQ(read_all(s, 100), "ab\r\ncd");
  EXPECT_EQ(stream_close(s), 0);
}

// A file opened for writing only is never read ahead; seeks patch what was written.
TEST_F(TextStreamTest, SeeksOnAWriteOnlyFilePatchWrittenBytes) {
  TextStream* s = stream_open(path("wo.bin").c_str(), nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE, 0);
  EXPECT_EQ(stream_seek(s, 0), 0);
  EXPECT_EQ(stream_write(s, "abcd", 4), 0);
  // The seek has to bring the buffered "abcd" to the file before it moves. Reading ahead here
  // would fail on a file opened for writing only, and that failure would stick. The bytes go from
  // "abcd" to "aXcd" and then to "aXcde".
  EXPECT_EQ(stream_seek(s, 1), 1);
  EXPECT_EQ(stream_write(s, "X", 1), 0);
  EXPECT_EQ(stream_tell(s), 2);
  EXPECT_EQ(stream_seek(s, 4), 4);
  EXPECT_EQ(stream_write(s, "e", 1), 0);
  EXPECT_FALSE(stream_failed(s));
  EXPECT_EQ(stream_close(s), 0);
  EXPECT_EQ(file_bytes("wo.bin"), "aXcde");
}

TEST_F(TextStreamTest, MemorySeeksAndTheirLimits) {
  // `used` is 18, the header plus ten digits, and positions count from the first data byte. The
  // end is therefore position 10, although the block has room for more.
  GlobalHandle h = block_with(64, 64, 8 + 10, "0123456789");
  TextStream* s = stream_open_memory(h, 0, 0, 0);
  char buf[4];
  EXPECT_EQ(stream_seek(s, 7), 7);
  ASSERT_EQ(stream_read(s, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "78");
  EXPECT_EQ(stream_skip(s, -9), 0);
  EXPECT_EQ(stream_skip(s, 10), 10);  // the end is a valid place
  EXPECT_EQ(stream_read(s, buf, 4), 0);
  EXPECT_TRUE(stream_at_end(s));
  EXPECT_EQ(stream_skip(s, 1), -1);  // behind the used bytes
  EXPECT_TRUE(stream_failed(s));
  EXPECT_EQ(stream_close(s), -1);

  // From the start any position may be set; a write there extends the used size.
  s = stream_open_memory(h, 0, 0, 0);
  // Position 20 lies ten bytes behind the data. Writing two bytes there makes `used` 8 + 22 = 30.
  // The content of the gap is not checked, so nothing here promises what it holds.
  EXPECT_EQ(stream_seek(s, 20), 20);
  EXPECT_EQ(stream_write(s, "AB", 2), 0);
  EXPECT_EQ(stream_tell(s), 22);
  EXPECT_EQ(stream_close(s), 0);
  BlockContents got = contents_of(h);
  EXPECT_EQ(got.header.used, 8u + 22u);
  EXPECT_EQ(got.data.substr(20), "AB");
  EXPECT_EQ(global_free(h), nullptr);
}

// Bytes read ahead into the buffer must not move the place of the next write.
TEST_F(TextStreamTest, WriteAfterReadGoesWhereTheReaderStood) {
  put_file("rw.txt", "abcdefgh");
  TextStream* s = stream_open(path("rw.txt").c_str(), nullptr, kReadWrite, 0);
  char buf[2];
  // This read takes all eight bytes into the buffer, which leaves the file's own position at 8
  // while the reader stands at 2. The write has to go to 2, or the file would end up as
  // "abcdefghXY".
  ASSERT_EQ(stream_read(s, buf, 2), 2);
  EXPECT_EQ(stream_write(s, "XY", 2), 0);
  EXPECT_EQ(stream_tell(s), 4);
  ASSERT_EQ(stream_read(s, buf, 2), 2);  // reading after writing continues behind the write
  EXPECT_EQ(std::string(buf, 2), "ef");
  EXPECT_EQ(stream_close(s), 0);
  EXPECT_EQ(file_bytes("rw.txt"), "abXYefgh");

  // The block is exactly as large as its data, so overwriting inside it must not count as growth.
  GlobalHandle h = global_alloc(GLOBAL_MOVEABLE, 8);
  std::memcpy(global_lock(h), "abcdefgh", 8);
  global_unlock(h);
  s = stream_open_memory(h, 8, MEMORY_STREAM_RAW, 0);
  ASSERT_EQ(stream_read(s, buf, 2), 2);
  EXPECT_EQ(stream_write(s, "XY", 2), 0);
  EXPECT_EQ(stream_close(s), 0);
  EXPECT_EQ(std::string(static_cast<char*>(global_lock(h)), 8), "abXYefgh");
  global_unlock(h);
  EXPECT_EQ(global_free(h), nullptr);
}

TEST_F(TextStreamTest, TruncateEmptiesFileAndBlock) {
  put_file("t.txt", "old content");
  TextStream* s = stream_open(path("t.txt").c_str(), nullptr, kReadWrite, 0);
  char buf[3];
  ASSERT_EQ(stream_read(s, buf, 3), 3);
  // The truncation is done at the start, so the position is moved back first. If it did nothing,
  // writing "new" over "old content" would leave "new content".
  EXPECT_EQ(stream_seek(s, 0), 0);
  EXPECT_EQ(stream_truncate(s), 0);
  EXPECT_EQ(stream_write(s, "new", 3), 0);
  EXPECT_EQ(stream_close(s), 0);
  EXPECT_EQ(file_bytes("t.txt"), "new");

  GlobalHandle h = block_with(32, 32, 8 + 11, "old content");
  s = stream_open_memory(h, 0, 0, 0);
  EXPECT_EQ(stream_truncate(s), 0);
  EXPECT_EQ(stream_write(s, "new", 3), 0);
  EXPECT_EQ(stream_close(s), 0);
  BlockContents got = contents_of(h);
  // 11 is the header's 8 bytes plus the three of "new", so the old length is gone from the header
  // too.
  EXPECT_EQ(got.header.used, 11u);
  EXPECT_EQ(got.data, "new");
  EXPECT_EQ(global_free(h), nullptr);
}

// A file in the OEM set read and written again keeps every byte (box drawing and UTF-8
// sequences alike); a file for a DOS program gets the system's conversion instead.
TEST_F(TextStreamTest, OemFilesKeepEveryByteAndDosFilesTakeTheSystemConversion) {
  // Byte value i stands at index i - 1, because 0 is left out. N and T are not set, so the tab and
  // line-end bytes pass through unchanged.
  std::string all;
  for (int i = 1; i < 256; ++i) all += static_cast<char>(i);
  put_file("all.txt", all);
  TextStream* in = stream_open(path("all.txt").c_str(), nullptr, DOS_OPEN_READ, O);
  ASSERT_NE(in, nullptr);
  char read[255];
  ASSERT_EQ(stream_read(in, read, 255), 255);
  EXPECT_EQ(stream_close(in), 0);
  EXPECT_EQ(read[0x84 - 1], '\xE4');  // OEM a diaeresis reads as the ANSI letter
  TextStream* out = stream_open(path("back.txt").c_str(), nullptr, kCreate, O);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(stream_write(out, read, 255), 0);
  EXPECT_EQ(stream_close(out), 0);
  // This holds only if the translation maps no two bytes to the same letter, since one of them
  // would then come back as the other.
  EXPECT_EQ(file_bytes("back.txt"), all);

  TextStream* dos = stream_open(path("dos.txt").c_str(), nullptr, kCreate, O | STREAM_DOS_OEM);
  ASSERT_NE(dos, nullptr);
  EXPECT_EQ(stream_write(dos, "\xC0\xE4\x80", 3), 0);  // A grave, a diaeresis, euro
  EXPECT_EQ(stream_close(dos), 0);
  EXPECT_EQ(file_bytes("dos.txt"), "A\x84?");
}

// Turning STREAM_OEM on or off takes effect at the next byte, also for bytes already buffered.
TEST_F(TextStreamTest, ChangingOemTranslatesTheBufferAnew) {
  put_file("oem.txt", "\x81\x81\x81");
  // In the first two cases one byte is given out under the old flags and the two already buffered
  // under the new ones. The third changes only the tab flag, and the buffered bytes must not be
  // translated a second time because of it.
  struct Case {
    uint16_t before, after;
    const char* expected;
  } cases[] = {{0, O, "\x81\xFC\xFC"}, {O, 0, "\xFC\x81\x81"}, {O, O | T, "\xFC\xFC\xFC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    TextStream* s = stream_open(path("oem.txt").c_str(), nullptr, DOS_OPEN_READ, c.before);
    char buf[3];
    ASSERT_EQ(stream_read(s, buf, 1), 1);
    EXPECT_EQ(stream_set_flags(s, c.after), 0);
    ASSERT_EQ(stream_read(s, buf + 1, 2), 2);
    EXPECT_EQ(std::string(buf, 3), c.expected);
    EXPECT_EQ(stream_close(s), 0);
  }
}

TEST_F(TextStreamTest, LockTakesTheWholeFileAndRefusesTwice) {
  put_file("lock.txt", "0123456789");
  TextStream* a = stream_open(path("lock.txt").c_str(), nullptr, kReadWrite, 0);
  TextStream* b = stream_open(path("lock.txt").c_str(), nullptr, kReadWrite, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  char buf[3];
  // Reading first puts the position at 3, which shows that the lock below still starts at 0,
  // covers all ten bytes and does not disturb the reader.
  ASSERT_EQ(stream_read(a, buf, 3), 3);

  EXPECT_EQ(stream_lock(a, STREAM_LOCK_NOWAIT), 0);
  EXPECT_EQ(a->lock_offset, 0u);
  EXPECT_EQ(a->lock_length, 10u);
  EXPECT_EQ(stream_lock(a, STREAM_LOCK_NOWAIT), -1);
  EXPECT_EQ(last_stream_error, DOS_ERROR_INVALID_CALL);
  EXPECT_EQ(stream_lock(b, STREAM_LOCK_NOWAIT), -1);  // the first lock is still in place
  EXPECT_EQ(last_stream_error, DOS_ERROR_LOCK_VIOLATION);
  EXPECT_EQ(stream_lock(b, STREAM_LOCK), -1);  // retried, then given up
  EXPECT_EQ(last_stream_error, DOS_ERROR_LOCK_VIOLATION);
  // A refused lock is no stream failure, unlike a failed read or write. If it stuck, `b` could not
  // take the lock later on.
  EXPECT_FALSE(stream_failed(b));

  // The position survives the lock.
  ASSERT_EQ(stream_read(a, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "345");

  EXPECT_EQ(stream_lock(a, STREAM_UNLOCK), 0);
  // Unlocking without holding a lock is refused as an invalid call, just like locking twice.
  EXPECT_EQ(stream_lock(a, STREAM_UNLOCK), -1);
  EXPECT_EQ(last_stream_error, DOS_ERROR_INVALID_CALL);
  EXPECT_EQ(stream_lock(b, STREAM_LOCK), 0);
  EXPECT_EQ(stream_close(b), 0);  // the close gives the lock back
  EXPECT_EQ(stream_lock(a, STREAM_LOCK_NOWAIT), 0);
  EXPECT_EQ(stream_close(a), 0);

  // An empty file is locked for one byte; a memory stream has nothing to lock.
  put_file("empty.txt", "");
  a = stream_open(path("empty.txt").c_str(), nullptr, kReadWrite, 0);
  EXPECT_EQ(stream_lock(a, STREAM_LOCK_NOWAIT), 0);
  EXPECT_EQ(a->lock_length, 1u);
  EXPECT_EQ(stream_close(a), 0);
  TextStream* m = stream_open_memory(nullptr, 0, MEMORY_STREAM_NEW, 0);
  EXPECT_EQ(stream_lock(m, STREAM_LOCK), 0);
  // Even the second lock succeeds, so a caller can treat memory streams and files alike.
  EXPECT_EQ(stream_lock(m, STREAM_LOCK), 0);
  EXPECT_EQ(stream_close(m), 0);
}

TEST_F(TextStreamTest, OpenReportsWhyItFailedAndWhereTheFileIs) {
  struct Case {
    const char* name;
    std::string path;
    uint16_t mode;
    uint8_t error;
  } cases[] = {
      {"missing file", path("none.txt"), DOS_OPEN_READ, DOS_ERROR_FILE_NOT_FOUND},
      {"missing directory", path("nodir/none.txt"), DOS_OPEN_READ, DOS_ERROR_PATH_NOT_FOUND},
      {"create in a missing directory", path("nodir/new.txt"), kCreate, DOS_ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DosFileInfo info;
    EXPECT_EQ(stream_open(c.path.c_str(), &info, c.mode, 0), nullptr);
    EXPECT_EQ(last_stream_error, c.error);
    // The reason is given in two places that must agree: the global and the caller's info record,
    // which is filled in even though no stream is returned.
    EXPECT_EQ(info.error_code, c.error);
  }

  dos_file_fail_at(DOS_OP_OPEN, 1, DOS_ERROR_SHARING_VIOLATION);
  EXPECT_EQ(stream_open(path("x.txt").c_str(), nullptr, kCreate, 0), nullptr);
  EXPECT_EQ(last_stream_error, DOS_ERROR_SHARING_VIOLATION);

  // A successful open clears the error; creating empties an existing file.
  put_file("x.txt", "old");
  DosFileInfo info;
  TextStream* s = stream_open(path("x.txt").c_str(), &info, kCreate, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(last_stream_error, 0);
  // The stream is still open and nothing has been written, so it was the open itself that emptied
  // the file.
  EXPECT_EQ(file_bytes("x.txt"), "");
  std::string full = info.path;
  EXPECT_EQ(full.substr(full.size() - 5), "x.txt");
  EXPECT_NE(stream_drive(s), ' ');
  // The letter is kept before the close, as the stream cannot be asked afterwards. The close
  // leaves it in `last_closed_drive`, and closing a memory stream overwrites that with a blank.
  const char drive = stream_drive(s);
  EXPECT_EQ(stream_close(s), 0);
  EXPECT_EQ(last_closed_drive, drive);

  TextStream* m = stream_open_memory(nullptr, 0, MEMORY_STREAM_NEW, 0);
  EXPECT_EQ(stream_drive(m), ' ');
  EXPECT_EQ(stream_close(m), 0);
  EXPECT_EQ(last_closed_drive, ' ');
}

TEST_F(TextStreamTest, NoStreamWhileMemoryIsExhausted) {
  // This state is global and the fixture does not reset it, so it must be cleared at the end or
  // later tests could open nothing. The checks in between are EXPECTs, which do not leave the test
  // early.
  set_out_of_memory();
  EXPECT_EQ(stream_open_memory(nullptr, 0, MEMORY_STREAM_NEW, 0), nullptr);
  EXPECT_EQ(last_stream_error, DOS_ERROR_NO_MEMORY);
  // The file really exists, so the open can fail only for want of memory and not because nothing
  // was found.
  put_file("f.txt", "x");
  EXPECT_EQ(stream_open(path("f.txt").c_str(), nullptr, DOS_OPEN_READ, 0), nullptr);
  EXPECT_EQ(last_stream_error, DOS_ERROR_NO_MEMORY);
  clear_out_of_memory();
}

}  // namespace
}  // namespace zent
