// The blocks that cross between the program and its add-in as WM_COPYDATA: a little-endian
// header of the message's former wParam and lParam (32 bits each), then an ANSI name ended
// by NUL or n 32-bit line numbers. Shared by the program and the test add-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zent {

constexpr std::size_t ADDIN_BLOCK_HEADER_SIZE = 8;
constexpr std::size_t ADDIN_NAME_SIZE = 260;          // a name of 259 characters at most
constexpr std::uint32_t ADDIN_MAX_SPECIAL_LINES = 65535;

// Which registered message a block stands for; its dwData is that message's registered id.
enum class AddInBlockKind { load_file, set_special_lines, changed_file };

std::vector<std::uint8_t> encode_name_block(std::uint32_t wparam, std::uint32_t lparam,
                                            const std::string& name);
std::vector<std::uint8_t> encode_lines_block(std::uint32_t wparam, std::uint32_t lparam,
                                             const std::vector<std::uint32_t>& lines);

struct NameBlock {
  std::uint32_t wparam = 0, lparam = 0;
  std::string name;
};

// False for a block shorter than the header, without a NUL within `size`, with a name of 260
// characters or more, or with an empty name unless `empty_name_allowed`. Never reads beyond
// `size` bytes; `out` is untouched on failure.
bool decode_name_block(const void* data, std::size_t size, NameBlock* out,
                       bool empty_name_allowed);

struct LinesBlock {
  std::uint32_t wparam = 0;  // n, the number of lines
  std::uint32_t lparam = 0;
  std::vector<std::uint32_t> lines;
};

// False for a block shorter than the header, n above 65535 or fewer than 4n bytes after the
// header. n = 0 is valid (it clears the special lines). `out` is untouched on failure.
bool decode_lines_block(const void* data, std::size_t size, LinesBlock* out);

}  // namespace zent
