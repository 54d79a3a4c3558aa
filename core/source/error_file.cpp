// The parser's error file: one line per error or warning of a source parse, and the counts the import report needs.
#include "core/source/error_file.h"

#include <cstring>
#include <utility>

#include "core/platform/codepage.h"
#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "core/formats/text_stream.h"
#include "core/platform/texts.h"

namespace zent {

namespace {

constexpr unsigned kMessageBase = 400;

// Numbers below 400 are offsets and the rest are finished ids: 12 gives 412, and 412 stays 412.
// Mapping twice is therefore harmless, as happens when `report_parse_error` hands its id to
// `format_message`.
unsigned message_id(unsigned n) { return n < kMessageBase ? kMessageBase + n : n; }

std::string upper(const std::string& s) {
  std::string u = s;
  ansi_upper(&u[0]);
  return u;
}

// Replaces the next "%u" at or after `from` with `value`; returns the offset behind it.
std::size_t fill_number(std::string& s, std::size_t from, std::uint32_t value) {
  // Without a "%u" the text stays unchanged and npos tells the caller to stop filling.
  std::size_t at = s.find("%u", from);
  if (at == std::string::npos) return std::string::npos;
  std::string digits = std::to_string(value);
  s.replace(at, 2, digits);
  return at + digits.size();
}

}  // namespace

std::string make_error_file_name(const char* document_path) {
  if (!document_path || !*document_path) return std::string();
  std::string extension = text(IDS_ERROR_FILE_EXTENSION);
  if (!extension.empty() && extension[0] == '.') extension.erase(0, 1);
  // The two extra bytes leave room for a dot and the terminating zero.
  std::string buffer(std::strlen(document_path) + extension.size() + 2, '\0');
  if (!replace_extension(&buffer[0], document_path, extension.c_str(), buffer.size()))
    return std::string();
  // Cuts the unused zeros off the end, which would otherwise count as part of the name.
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

ErrorFile::ErrorFile(std::string path, std::string document_path)
    : path_(std::move(path)), document_path_(std::move(document_path)) {}

ErrorFile::~ErrorFile() { close(); }

// The first "%u" of the joined text takes the line and the second the value; a text with only one
// drops the value.
std::string ErrorFile::format_message(unsigned n, std::uint32_t line, std::uint32_t value,
                                      bool is_error) {
  std::string s = text(is_error ? IDS_PARSE_LINE_ERROR : IDS_PARSE_LINE_WARNING);
  s += text(message_id(n));
  std::size_t next = fill_number(s, 0, line);
  if (next != std::string::npos) fill_number(s, next, value);
  return s;
}

bool ErrorFile::open() {
  // Compared without regard to case, so that a path spelled like the document's is refused before
  // the open could overwrite the source.
  bool same_as_document =
      !document_path_.empty() && upper(path_) == upper(document_path_);
  if (!path_.empty() && !same_as_document) {
    stream_ = stream_open(path_.c_str(), nullptr, DOS_OPEN_CREATE | DOS_OPEN_WRITE, 0);
  }
  if (!stream_) {
    // Stays set, so later reports are only counted and the message box isn't repeated for each.
    unusable_ = true;
    message_box(IDS_UNABLE_TO_OPEN, 0, 0, path_.c_str());
    return false;
  }
  created_ = true;
  return true;
}

void ErrorFile::report_parse_error(unsigned n, std::uint32_t line, std::uint32_t value,
                                   bool is_error) {
  if (stopped_) return;
  const unsigned id = message_id(n);
  // Repeated reports of an unexpected end are neither written nor counted.
  if (id == IDS_PARSE_UNEXPECTED_END) {
    if (end_of_file_written_) return;
    end_of_file_written_ = true;
  }
  if (!created_ && !unusable_) {
    first_error_line_ = line;
    open();
  }
  // Here a warning counts as an error too.
  if (unusable_) {
    ++errors_;
    return;
  }
  std::string s = format_message(id, line, value, is_error) + "\r\n";
  if (is_error)
    ++errors_;
  else
    ++warnings_;
  // Flushing each line brings out a write failure at once; the line has already been counted by
  // then.
  if (stream_write(stream_, s.data(), static_cast<int>(s.size())) != 0 ||
      stream_flush(stream_, false) != 0) {
    full_disk_drive = stream_drive(stream_);
    unusable_ = true;
  }
}

int ErrorFile::close() {
  // A second call returns 0, so the destructor may follow an explicit close.
  if (!stream_) return 0;
  // Read before closing, because the stream can't be asked afterwards.
  char drive = stream_drive(stream_);
  bool failed_before = unusable_;
  int rc = stream_close(stream_);
  stream_ = nullptr;
  // A drive recorded by an earlier write failure is kept.
  if (rc != 0 && !failed_before) full_disk_drive = drive;
  return rc;
}

}  // namespace zent
