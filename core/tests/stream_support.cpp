// Shared test fixtures: streams over memory blocks, and guards for the file-format and writer globals.
#include "core/tests/stream_support.h"

#include "core/formats/diagram_file.h"
#include "core/model/factory.h"

namespace zent {

// The open may fail and leave `stream` null, so the destructor keeps `block_` as a fallback
// handle.
ByteSink::ByteSink() {
  block_ = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, 16);
  stream = stream_open_memory(block_, 0, MEMORY_STREAM_RAW, 0);
}

ByteSink::~ByteSink() {
  // The handle must be taken before the close, because the stream can no longer be asked for it
  // afterwards.
  GlobalHandle block = stream ? stream->global_handle : block_;
  if (stream) stream_close(stream);
  global_free(block);
}

void ByteSink::pad(std::size_t n) {
  ByteVector zeros(n, 0);
  stream_write(stream, zeros.data(), static_cast<int>(n));
}

ByteVector ByteSink::bytes() {
  // Written bytes wait in the stream's buffer, so without this flush `block` and `used` would lag
  // behind the last writes.
  stream_flush(stream, true);
  return ByteVector(stream->block, stream->block + stream->used);
}

std::string ByteSink::text() {
  ByteVector b = bytes();
  return std::string(b.begin(), b.end());
}

ByteSource::ByteSource(const ByteVector& data) {
  block_ = global_alloc(GLOBAL_MOVEABLE, static_cast<std::uint32_t>(data.size() + 1));
  void* p = global_lock(block_);
  if (!data.empty()) std::memcpy(p, data.data(), data.size());
  global_unlock(block_);
  // Empty data is opened over the one spare byte, and `used` is then set to 0 so that the first
  // read already finds the end.
  stream = stream_open_memory(block_, data.empty() ? 1 : static_cast<std::uint32_t>(data.size()),
                              MEMORY_STREAM_RAW, 0);
  if (data.empty() && stream) stream->used = 0;
}

ByteSource::~ByteSource() {
  if (stream) stream_close(stream);
  global_free(block_);
}

// The caller must make sure that `at + 3` lies inside `v`, since nothing is checked here. The
// bytes 78 56 34 12 (hex) give 0x12345678.
std::uint32_t u32_at(const ByteVector& v, std::size_t at) {
  return static_cast<std::uint32_t>(v[at]) | (static_cast<std::uint32_t>(v[at + 1]) << 8) |
         (static_cast<std::uint32_t>(v[at + 2]) << 16) | (static_cast<std::uint32_t>(v[at + 3]) << 24);
}

std::string crlf(const std::string& lf) {
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

SavedFileFormat::SavedFileFormat()
    : subversion_(file_format_subversion), level_id_(last_level_id) {
  std::memcpy(edition_, file_edition, 4);
  std::memcpy(version_, file_version, 4);
}

SavedFileFormat::~SavedFileFormat() {
  std::memcpy(file_edition, edition_, 4);
  std::memcpy(file_version, version_, 4);
  file_format_subversion = subversion_;
  last_level_id = level_id_;
}

// Only the pointers of the two texts are kept, so a test must not free the texts that were in
// force when the guard was made.
SavedWriterSettings::SavedWriterSettings()
    : settings_(settings), short_info_(short_info), last_modification_(last_modification) {}

SavedWriterSettings::~SavedWriterSettings() {
  settings = settings_;
  short_info = short_info_;
  last_modification = last_modification_;
}

void use_writer_test_settings() {
  settings.indent = 3;
  settings.curly_bracket_indent = 1;
  settings.java_mode = 0;
  settings.preprocessor_column = -1;
  set_marker_words("", "");
}

// Clearing four bytes and copying at most three keeps both globals terminated: "1234" is stored as
// "123". `last_level_id` is left as it was.
void use_file(const char* edition, const char* version, std::uint16_t subversion) {
  std::memset(file_edition, 0, 4);
  std::memset(file_version, 0, 4);
  std::strncpy(file_edition, edition, 3);
  std::strncpy(file_version, version, 3);
  file_format_subversion = subversion;
}

}  // namespace zent
