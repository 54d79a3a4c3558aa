// Zip entries for the tests: the archive's directory, stored and deflated data, and the check of each entry's CRC.
#include "importlib/tests/archive_support.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace zent {
namespace test {
namespace {

// Bits of a deflate stream, lowest bit first.
class BitReader {
 public:
  BitReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  bool failed() const { return failed_; }

  // The first bit read becomes the lowest bit of the value. Reading past the end returns 0 and
  // sets `failed_`, which is never reset, so callers may read several fields and test failed()
  // once. A count of 0 reads nothing and gives 0, which suits the symbols without extra bits.
  unsigned bits(int count) {
    unsigned value = 0;
    for (int i = 0; i < count; ++i) {
      if (byte_ >= size_) {
        failed_ = true;
        return 0;
      }
      value |= ((data_[byte_] >> bit_) & 1u) << i;
      if (++bit_ == 8) {
        bit_ = 0;
        ++byte_;
      }
    }
    return value;
  }
  // Stored blocks start at the next whole byte.
  void align() {
    if (bit_) {
      bit_ = 0;
      ++byte_;
    }
  }
  bool take_bytes(std::size_t n, std::string* out) {
    // Expects a byte boundary, since `bit_` is ignored here. The second test covers the wrap of
    // the unsigned subtraction if `byte_` were beyond `size_`.
    if (size_ - byte_ < n || byte_ > size_) {
      failed_ = true;
      return false;
    }
    out->append(reinterpret_cast<const char*>(data_ + byte_), n);
    byte_ += n;
    return true;
  }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t byte_ = 0;
  int bit_ = 0;
  bool failed_ = false;
};

// A canonical Huffman code: how many codes each length has, and the symbols by code order.
struct Huffman {
  int count[16] = {};
  std::vector<int> symbols;

  // False for a set of lengths that gives more codes than the bits allow.
  bool build(const std::vector<int>& lengths) {
    // The lengths index `count`, so they must lie in 0 to 15. Length 0 means that the symbol has
    // no code, hence its count is cleared again.
    std::memset(count, 0, sizeof count);
    for (int l : lengths) ++count[l];
    count[0] = 0;
    // `left` is the number of codes still free at each length. Three codes of length 1 give 2 - 3
    // = -1 and are refused; a set that leaves codes free is accepted, and decode() returns -1 for
    // those.
    int left = 1;
    for (int l = 1; l < 16; ++l) {
      left = left * 2 - count[l];
      if (left < 0) return false;
    }
    // offset[l] is where the symbols of length l start in `symbols`. Within one length they follow
    // in rising order, which is what makes the code canonical: lengths {2, 1, 0, 2} give the
    // symbols 1, 0, 3.
    int offset[16] = {};
    for (int l = 1; l < 15; ++l) offset[l + 1] = offset[l] + count[l];
    symbols.assign(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s)
      if (lengths[s]) symbols[static_cast<std::size_t>(offset[lengths[s]]++)] = static_cast<int>(s);
    return true;
  }

  // The next symbol, -1 for a code that the table does not hold.
  int decode(BitReader& in) const {
    // `first` is the lowest code of the current length and `index` the place of its symbol. With
    // the lengths {2, 1, 0, 2}, the bits 1, 1 miss at length 1 (1 - 0 is not below 1), then give
    // code 3, first 2, index 1 and so symbols[2], which is 3.
    int code = 0, first = 0, index = 0;
    for (int l = 1; l < 16; ++l) {
      code |= static_cast<int>(in.bits(1));
      // Tested before the lookup, because the 0 returned at the end of the data could complete a
      // valid code.
      if (in.failed()) return -1;
      const int n = count[l];
      if (code - first < n) return symbols[static_cast<std::size_t>(index + code - first)];
      index += n;
      first = (first + n) << 1;
      code <<= 1;
    }
    return -1;
  }
};

// Indexed by symbol - 257, with the extra bits added to the base: symbol 266 has base 13 and one
// extra bit, so it means 13 or 14.
const int kLengthBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Works as the length tables do: distance symbol 4 means 5 or 6, and symbol 29 reaches 24577 +
// 8191 = 32768.
const int kDistanceBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385,
                               513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// One block's literals, lengths and distances until its end code.
bool inflate_codes(BitReader& in, const Huffman& literals, const Huffman& distances, std::string* out) {
  for (;;) {
    const int symbol = literals.decode(in);
    if (symbol < 0) return false;
    if (symbol < 256) {
      out->push_back(static_cast<char>(symbol));
      continue;
    }
    if (symbol == 256) return true;
    const int l = symbol - 257;
    // The fixed code also has the symbols 286 and 287, which stand for no length.
    if (l >= 29) return false;
    const std::size_t length = static_cast<std::size_t>(kLengthBase[l]) + in.bits(kLengthExtra[l]);
    const int d = distances.decode(in);
    if (d < 0 || d >= 30) return false;
    const std::size_t distance = static_cast<std::size_t>(kDistanceBase[d]) + in.bits(kDistanceExtra[d]);
    // A distance may reach back into earlier blocks, as `out` holds the output of all of them, but
    // not before its start.
    if (in.failed() || distance > out->size()) return false;
    // Byte by byte: a copy may overlap what it writes.
    for (std::size_t i = 0; i < length; ++i) out->push_back((*out)[out->size() - distance]);
  }
}

// All 288 literal symbols take part, even the two that inflate_codes refuses, because leaving them
// out would give an incomplete code. The 30 distance codes of 5 bits leave two of the 32 patterns
// unused, and these decode to -1.
bool fixed_codes(Huffman* literals, Huffman* distances) {
  std::vector<int> lengths(288);
  for (int s = 0; s < 288; ++s) lengths[static_cast<std::size_t>(s)] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  return literals->build(lengths) && distances->build(std::vector<int>(30, 5));
}

bool dynamic_codes(BitReader& in, Huffman* literals, Huffman* distances) {
  const int literal_count = static_cast<int>(in.bits(5)) + 257;
  const int distance_count = static_cast<int>(in.bits(5)) + 1;
  const int length_code_count = static_cast<int>(in.bits(4)) + 4;
  // Five bits could give as many as 288 literal and 32 distance codes, more than the format has
  // symbols for.
  if (in.failed() || literal_count > 286 || distance_count > 30) return false;
  // The lengths arrive in this order, and those not sent stay 0.
  static const int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::vector<int> code_lengths(19, 0);
  for (int i = 0; i < length_code_count; ++i) code_lengths[static_cast<std::size_t>(kOrder[i])] = static_cast<int>(in.bits(3));
  Huffman length_code;
  if (in.failed() || !length_code.build(code_lengths)) return false;
  // Literal and distance lengths form one sequence, so a repeat may run across the border between
  // them. It is split only at the end.
  std::vector<int> lengths;
  const std::size_t total = static_cast<std::size_t>(literal_count + distance_count);
  while (lengths.size() < total) {
    const int symbol = length_code.decode(in);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths.push_back(symbol);
      continue;
    }
    int repeat = 0, value = 0;
    // Symbol 16 repeats the previous length 3 to 6 times, 17 gives 3 to 10 zeros and 18 gives 11
    // to 138 zeros.
    if (symbol == 16) {
      if (lengths.empty()) return false;
      value = lengths.back();
      repeat = 3 + static_cast<int>(in.bits(2));
    } else if (symbol == 17) {
      repeat = 3 + static_cast<int>(in.bits(3));
    } else {
      repeat = 11 + static_cast<int>(in.bits(7));
    }
    if (in.failed() || lengths.size() + static_cast<std::size_t>(repeat) > total) return false;
    lengths.insert(lengths.end(), static_cast<std::size_t>(repeat), value);
  }
  if (lengths[256] == 0) return false;  // a block without an end code
  return literals->build(std::vector<int>(lengths.begin(), lengths.begin() + literal_count)) &&
         distances->build(std::vector<int>(lengths.begin() + literal_count, lengths.end()));
}

// Low byte first: 0x50, 0x4B gives 0x4B50. The casts keep bytes from 0x80 up from being
// sign-extended. There is no range check, so the caller makes sure that both bytes exist.
std::uint32_t u16_at(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}
std::uint32_t u32_at(const std::string& b, std::size_t at) { return u16_at(b, at) | u16_at(b, at + 2) << 16; }

bool read_range(std::ifstream& in, std::uint64_t at, std::size_t n, std::string* out) {
  out->assign(n, '\0');
  // An earlier read that hit the end of the file leaves the stream failed, and seekg would then do
  // nothing.
  in.clear();
  in.seekg(static_cast<std::streamoff>(at));
  in.read(&(*out)[0], static_cast<std::streamsize>(n));
  return static_cast<std::size_t>(in.gcount()) == n;
}

}  // namespace

// Appends to `out` without clearing it, and leaves the part expanded so far there on failure.
// Bytes after the last block are ignored.
bool inflate_raw(const unsigned char* data, std::size_t size, std::string* out) {
  BitReader in(data, size);
  for (;;) {
    const unsigned last = in.bits(1);
    const unsigned type = in.bits(2);
    if (in.failed()) return false;
    if (type == 0) {
      in.align();
      std::string header;
      if (!in.take_bytes(4, &header)) return false;
      // The length is followed by its complement: 5 comes with 0xFFFA, and the two together give
      // 0xFFFF.
      const std::uint32_t length = u16_at(header, 0);
      if ((length ^ u16_at(header, 2)) != 0xFFFFu || !in.take_bytes(length, out)) return false;
    } else if (type == 1 || type == 2) {
      Huffman literals, distances;
      if (!(type == 1 ? fixed_codes(&literals, &distances) : dynamic_codes(in, &literals, &distances)) ||
          !inflate_codes(in, literals, distances, out))
        return false;
    } else {
      return false;
    }
    if (last) return true;
  }
}

unsigned long crc32_of(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    // The subtraction makes a mask of all ones when the lowest bit is set and of zeros otherwise,
    // so the polynomial is applied without a branch. Empty data gives 0.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// Goes from the end record to the central directory and from there to the entry's local header and
// data. The first entry with exactly this name decides the result. If the final check fails, `out`
// still holds the expanded data.
bool read_zip_entry(const std::string& archive, const std::string& entry, std::string* out) {
  out->clear();
  std::ifstream in(archive, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::uint64_t size = static_cast<std::uint64_t>(in.tellg());
  // The end record lies in the last 22 bytes plus at most a 65,535-byte comment.
  const std::size_t tail_size = static_cast<std::size_t>(size < 22 + 65535 ? size : 22 + 65535);
  std::string tail;
  if (tail_size < 22 || !read_range(in, size - tail_size, tail_size, &tail)) return false;
  std::size_t end = std::string::npos;
  // Searches backwards from the last place where 22 bytes fit: a tail of 100 bytes is first tried
  // at 78. The fields read at `end` therefore lie inside the tail.
  for (std::size_t at = tail_size - 22 + 1; at-- > 0;)
    if (u32_at(tail, at) == 0x06054B50u) {
      end = at;
      break;
    }
  if (end == std::string::npos) return false;
  const std::uint32_t directory_size = u32_at(tail, end + 12);
  const std::uint32_t directory_at = u32_at(tail, end + 16);
  std::string directory;
  // Added in 64 bits, so that large 32-bit values cannot wrap past the size check.
  if (static_cast<std::uint64_t>(directory_at) + directory_size > size ||
      !read_range(in, directory_at, directory_size, &directory))
    return false;
  for (std::size_t at = 0; at + 46 <= directory.size();) {
    if (u32_at(directory, at) != 0x02014B50u) return false;
    const std::uint32_t method = u16_at(directory, at + 10);
    const std::uint32_t crc = u32_at(directory, at + 16);
    const std::uint32_t packed = u32_at(directory, at + 20);
    const std::uint32_t unpacked = u32_at(directory, at + 24);
    const std::size_t name_length = u16_at(directory, at + 28);
    const std::size_t rest = name_length + u16_at(directory, at + 30) + u16_at(directory, at + 32);
    const std::uint32_t local_at = u32_at(directory, at + 42);
    if (at + 46 + name_length > directory.size()) return false;
    if (directory.compare(at + 46, name_length, entry) == 0 && name_length == entry.size()) {
      std::string local;
      if (!read_range(in, local_at, 30, &local) || u32_at(local, 0) != 0x04034B50u) return false;
      // The name and extra lengths come from the local header, since its extra field may differ in
      // length from the directory's. The packed size and CRC are the directory's.
      const std::uint64_t data_at = local_at + 30u + u16_at(local, 26) + u16_at(local, 28);
      std::string packed_data;
      if (data_at + packed > size || !read_range(in, data_at, packed, &packed_data)) return false;
      if (method == 0) {
        *out = packed_data;
      } else if (method != 8 ||
                 !inflate_raw(reinterpret_cast<const unsigned char*>(packed_data.data()), packed_data.size(), out)) {
        return false;
      }
      return out->size() == unpacked && crc32_of(*out) == crc;
    }
    // `rest` covers name, extra field and comment, so `at` lands on the next record.
    at += 46 + rest;
  }
  return false;
}

}  // namespace test
}  // namespace zent
