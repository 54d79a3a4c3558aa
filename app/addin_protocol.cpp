/*
 * Converts names and line lists to and from the byte blocks exchanged with the add-in. Both
 * encoders build on the same header, and the decoders measure a block before reading its contents
 * and fill their output only once nothing can be refused any more.
 */
#include "app/addin_protocol.h"

#include <cstring>

namespace zent {

namespace {

void put_u32(std::vector<std::uint8_t>* out, std::uint32_t value) {
  // Lowest byte first: 9501 (0x251D) becomes 1D 25 00 00.
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t get_u32(const std::uint8_t* bytes) {
  // Reading single bytes works at any alignment, and widening before the shift keeps a high top
  // byte out of the sign bit of an int.
  return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
         std::uint32_t(bytes[3]) << 24;
}

std::vector<std::uint8_t> header(std::uint32_t wparam, std::uint32_t lparam) {
  std::vector<std::uint8_t> block;
  put_u32(&block, wparam);
  put_u32(&block, lparam);
  return block;
}

}  // namespace

std::vector<std::uint8_t> encode_name_block(std::uint32_t wparam, std::uint32_t lparam,
                                            const std::string& name) {
  std::vector<std::uint8_t> block = header(wparam, lparam);
  const char* text = name.c_str();  // up to the first NUL, which ends the name
  // The extra 1 copies the NUL the decoder looks for; an empty name makes a 9-byte block.
  block.insert(block.end(), text, text + std::strlen(text) + 1);
  return block;
}

// The decoder takes `wparam` as the number of lines, so the caller must pass the size of `lines`
// there; it is not checked here.
std::vector<std::uint8_t> encode_lines_block(std::uint32_t wparam, std::uint32_t lparam,
                                             const std::vector<std::uint32_t>& lines) {
  std::vector<std::uint8_t> block = header(wparam, lparam);
  block.reserve(block.size() + 4 * lines.size());
  for (std::uint32_t line : lines) put_u32(&block, line);
  return block;
}

bool decode_name_block(const void* data, std::size_t size, NameBlock* out,
                       bool empty_name_allowed) {
  if (!data || size < ADDIN_BLOCK_HEADER_SIZE) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const char* name = reinterpret_cast<const char*>(bytes + ADDIN_BLOCK_HEADER_SIZE);
  // The NUL must come within the block and within the 260 bytes a name may take; the search
  // goes byte by byte, so nothing beyond `size` is read.
  const std::size_t room = size - ADDIN_BLOCK_HEADER_SIZE;
  const std::size_t limit = room < ADDIN_NAME_SIZE ? room : ADDIN_NAME_SIZE;
  std::size_t length = 0;
  while (length < limit && name[length] != '\0') ++length;
  // No NUL was found in reach: 259 characters and a NUL pass, 260 characters fail.
  if (length == limit) return false;
  if (length == 0 && !empty_name_allowed) return false;
  out->wparam = get_u32(bytes);
  out->lparam = get_u32(bytes + 4);
  out->name.assign(name, length);
  return true;
}

bool decode_lines_block(const void* data, std::size_t size, LinesBlock* out) {
  if (!data || size < ADDIN_BLOCK_HEADER_SIZE) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  const std::uint32_t count = get_u32(bytes);
  // Capping the count first bounds the allocation below and keeps 4 * count at 262140 or less.
  if (count > ADDIN_MAX_SPECIAL_LINES) return false;
  const std::size_t needed = std::size_t(4) * count;
  // Two lines need 8 bytes after the header; surplus bytes are ignored.
  if (size - ADDIN_BLOCK_HEADER_SIZE < needed) return false;
  std::vector<std::uint32_t> lines(count);
  const std::uint8_t* line = bytes + ADDIN_BLOCK_HEADER_SIZE;
  for (std::uint32_t i = 0; i < count; ++i, line += 4) lines[i] = get_u32(line);
  out->wparam = count;
  out->lparam = get_u32(bytes + 4);
  out->lines = std::move(lines);
  return true;
}

}  // namespace zent
