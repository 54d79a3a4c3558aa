// The blocks that carry names and line numbers between the program and its add-in.
#include "app/addin_protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zent {
namespace {

// The block in heap memory of exactly `size` bytes, so that the sanitizer sees any read
// beyond it.
std::unique_ptr<std::uint8_t[]> exact_copy(const std::vector<std::uint8_t>& block, std::size_t size) {
  // A size of 0 still allocates one byte, so the decoder would get a real pointer and have to
  // refuse by the size alone.
  std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size ? size : 1]);
  // Copies the smaller of the two sizes: a `size` below the block's cuts its tail off, and one
  // above it would leave the extra bytes unset without reading past `block`.
  std::memcpy(copy.get(), block.data(), size < block.size() ? size : block.size());
  return copy;
}

TEST(AddInNameBlock, HeaderIsLittleEndianAndTheNameRoundTrips) {
  const std::vector<std::uint8_t> block = encode_name_block(0x01020304u, 0xA0B0C0D0u, "C:\\A B\\X.JAV");
  ASSERT_EQ(block.size(), 8u + 12u + 1u);
  // The wparam comes first and then the lparam, each with its low byte first, so 0x01020304 is
  // stored as 4, 3, 2, 1.
  const std::uint8_t header[] = {4, 3, 2, 1, 0xD0, 0xC0, 0xB0, 0xA0};
  EXPECT_EQ(std::memcmp(block.data(), header, sizeof header), 0);
  EXPECT_EQ(block.back(), 0);
  NameBlock decoded;
  ASSERT_TRUE(decode_name_block(block.data(), block.size(), &decoded, false));
  EXPECT_EQ(decoded.wparam, 0x01020304u);
  EXPECT_EQ(decoded.lparam, 0xA0B0C0D0u);
  EXPECT_EQ(decoded.name, "C:\\A B\\X.JAV");
}

TEST(AddInNameBlock, RefusesBlocksThatDoNotHoldAWholeName) {
  // 259 characters and the NUL make 260 bytes, the longest name accepted. The 260-character block
  // is handed over complete as well, so only its length can get it refused.
  const std::string n259(259, 'n'), n260(260, 'n');
  struct Case {
    const char* what;
    std::vector<std::uint8_t> block;
    // May be less than the block holds: "X.JAV" encodes to 8 + 5 + 1 = 14 bytes, and handing over
    // 13 drops just the NUL.
    std::size_t size;  // bytes handed over
    bool empty_allowed;
    bool ok;
  } const cases[] = {
      {"whole block", encode_name_block(1, 2, "X.JAV"), 8 + 6, false, true},
      {"short header", encode_name_block(1, 2, "X.JAV"), 7, true, false},
      {"header only", encode_name_block(1, 2, "X.JAV"), 8, true, false},
      {"no NUL within the size", encode_name_block(1, 2, "X.JAV"), 8 + 5, false, false},
      {"trailing bytes after the NUL", [] {
         auto b = encode_name_block(1, 2, "X.JAV");
         b.insert(b.end(), 300, 'z');
         return b;
       }(), 8 + 6 + 300, false, true},
      {"259 characters", encode_name_block(1, 2, n259), 8 + 260, false, true},
      {"260 characters", encode_name_block(1, 2, n260), 8 + 261, false, false},
      {"empty name refused", encode_name_block(1, 2, ""), 9, false, false},
      {"empty name allowed", encode_name_block(1, 2, ""), 9, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto data = exact_copy(c.block, c.size);
    NameBlock decoded;
    // A refused block must leave the output as it was, which this marker shows.
    decoded.name = "untouched";
    EXPECT_EQ(decode_name_block(data.get(), c.size, &decoded, c.empty_allowed), c.ok);
    if (!c.ok) {
      EXPECT_EQ(decoded.name, "untouched");
    }
  }
  NameBlock decoded;
  EXPECT_FALSE(decode_name_block(nullptr, 100, &decoded, true));
}

TEST(AddInLinesBlock, RoundTripsAndRefusesCountsTheBlockCannotHold) {
  const std::vector<std::uint8_t> three = encode_lines_block(3, 0, {10, 0x01020304u, 0xFFFFFFFFu});
  ASSERT_EQ(three.size(), 8u + 12u);
  // Offset 12 is the 8-byte header plus the first 4-byte line.
  EXPECT_EQ(three[12], 4);  // second line, low byte first
  EXPECT_EQ(three[15], 1);

  // Both `cap` and `over` really hold as many lines as they announce, so the refusal of 65536 can
  // only come from the limit on n, not from a body that is too short.
  std::vector<std::uint8_t> cap(8 + 4 * std::size_t(65535), 0);
  cap[0] = 0xFF;
  cap[1] = 0xFF;
  std::vector<std::uint8_t> over(8 + 4 * std::size_t(65536), 0);
  over[2] = 1;  // n = 65536
  // With n = 0xFFFFFFFF, 8 + 4n cut to 32 bits is 4, which would seem to fit into these 8 bytes.
  std::vector<std::uint8_t> huge = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};  // 4n wraps in 32 bits

  struct Case {
    const char* what;
    const std::vector<std::uint8_t>* block;
    std::size_t size;
    bool ok;
  } const cases[] = {
      {"three lines", &three, three.size(), true},
      {"three lines in 8 bytes", &three, 8 + 8, false},
      {"three lines in 11 bytes", &three, 8 + 11, false},
      {"short header", &three, 7, false},
      {"65535 lines", &cap, cap.size(), true},
      {"65536 lines", &over, over.size(), false},
      {"a count that wraps", &huge, huge.size(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto data = exact_copy(*c.block, c.size);
    LinesBlock decoded;
    decoded.lparam = 77;
    EXPECT_EQ(decode_lines_block(data.get(), c.size, &decoded), c.ok);
    if (!c.ok) {
      EXPECT_EQ(decoded.lparam, 77u);
    }
  }

  LinesBlock decoded;
  ASSERT_TRUE(decode_lines_block(three.data(), three.size(), &decoded));
  EXPECT_EQ(decoded.wparam, 3u);
  EXPECT_EQ(decoded.lines, (std::vector<std::uint32_t>{10, 0x01020304u, 0xFFFFFFFFu}));

  // n = 0 clears: a bare header is a whole block.
  const std::vector<std::uint8_t> none = encode_lines_block(0, 5, {});
  ASSERT_EQ(none.size(), 8u);
  auto data = exact_copy(none, none.size());
  // Content from before that decoding must replace; a decoder that only appended would leave the 1
  // in place.
  decoded.lines = {1};
  ASSERT_TRUE(decode_lines_block(data.get(), none.size(), &decoded));
  EXPECT_EQ(decoded.wparam, 0u);
  EXPECT_EQ(decoded.lparam, 5u);
  EXPECT_TRUE(decoded.lines.empty());
}

}  // namespace
}  // namespace zent
