// Shared test fixtures: streams over memory blocks, a little-endian byte builder, and guards for the file-format and writer globals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/platform/global_memory.h"
#include "core/settings/settings.h"
#include "core/formats/text_stream.h"

namespace zent {

using ByteVector = std::vector<std::uint8_t>;

// A raw memory stream that collects what is written. The stream may grow (and so move) its
// block; the destructor frees whichever block the stream ends with.
class ByteSink {
 public:
  ByteSink();
  ~ByteSink();
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;
  // Writes n zero bytes.
  void pad(std::size_t n);
  // Flushes, then returns everything written so far.
  ByteVector bytes();
  std::string text();
  TextStream* stream = nullptr;

 private:
  GlobalHandle block_ = nullptr;
};

// A raw memory stream that reads exactly the bytes given (none at all is allowed). The block
// is one byte larger than the data, so that even an empty source owns a real block.
class ByteSource {
 public:
  explicit ByteSource(const ByteVector& data);
  ~ByteSource();
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  TextStream* stream = nullptr;

 private:
  GlobalHandle block_ = nullptr;
};

// Builds bytes field by field, little-endian. Self is the deriving builder, so that its own
// methods chain with these; a builder adds the record shapes of its format.
template <typename Self>
struct LittleEndianBytes {
  ByteVector v;
  Self& u8(std::uint8_t b) {
    v.push_back(b);
    return self();
  }
  Self& u16(std::uint16_t x) { return u8(static_cast<std::uint8_t>(x)).u8(static_cast<std::uint8_t>(x >> 8)); }
  Self& u32(std::uint32_t x) {
    return u16(static_cast<std::uint16_t>(x)).u16(static_cast<std::uint16_t>(x >> 16));
  }
  Self& raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    v.insert(v.end(), b, b + n);
    return self();
  }
  Self& raw(const Self& other) { return raw(other.v.data(), other.v.size()); }
  // A counted text: length including the terminator, then the characters without it;
  // null is the length 0 alone.
  Self& str(const char* t) {
    if (!t) return u16(0);
    std::size_t n = std::strlen(t);
    return u16(static_cast<std::uint16_t>(n + 1)).raw(t, n);
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

// The little-endian 32-bit value at `at`.
std::uint32_t u32_at(const ByteVector& v, std::size_t at);

// The text with every "\n" made CR LF, as expected texts are written.
std::string crlf(const std::string& lf);

// Saves the file-format globals (edition, version, sub-version, last level id) and puts them
// back when it goes, so that a test may change them freely.
class SavedFileFormat {
 public:
  SavedFileFormat();
  ~SavedFileFormat();
  SavedFileFormat(const SavedFileFormat&) = delete;
  SavedFileFormat& operator=(const SavedFileFormat&) = delete;

 private:
  char edition_[4];
  char version_[4];
  std::uint16_t subversion_;
  std::uint32_t level_id_;
};

// Saves the settings and the document's short-information and last-modification texts and
// puts them back when it goes; the texts in force by then are the test's to free.
class SavedWriterSettings {
 public:
  SavedWriterSettings();
  ~SavedWriterSettings();
  SavedWriterSettings(const SavedWriterSettings&) = delete;
  SavedWriterSettings& operator=(const SavedWriterSettings&) = delete;

 private:
  Settings settings_;
  char* short_info_;
  char* last_modification_;
};

// The settings the source-writing tests start from: indent 3, braces indented 1, C rather
// than Java, no preprocessor column, the built-in marker words.
void use_writer_test_settings();

// Makes the current file one of this edition, version and sub-version.
void use_file(const char* edition, const char* version, std::uint16_t subversion);

}  // namespace zent
