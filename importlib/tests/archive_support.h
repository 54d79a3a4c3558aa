// Reading single files out of a zip archive (the JDK's src.zip), so that tests under Windows, where no unzip program runs, read the same sources as natively.
#pragma once

#include <cstddef>
#include <string>

namespace zent {
namespace test {

// The file `entry` of the zip archive at `archive`, stored or deflated, checked against the
// archive's size and CRC-32 of it. False when the archive or the entry cannot be read, the
// entry is compressed in another way, or its data is damaged.
bool read_zip_entry(const std::string& archive, const std::string& entry, std::string* out);

// Deflated data (raw, without a zlib or gzip wrapper) expanded into `out`; false for damaged
// data or data that ends before its last block.
bool inflate_raw(const unsigned char* data, std::size_t size, std::string* out);

// The CRC-32 of zip archives (polynomial 0xEDB88320).
unsigned long crc32_of(const std::string& data);

}  // namespace test
}  // namespace zent
