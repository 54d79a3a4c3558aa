// The parser's error file: one line per error or warning of a source parse, and the counts the import report needs.
//
// Each message is string 420 "Line %u: error" or 421 "Line %u: warning" followed by string
// 400 + n and CR LF; the line fills the first "%u", the value (when above 0) the second.
// The file is made by the first message of a parse, named by the document's path with the
// extension of string 57 (".ERR"). One ErrorFile belongs to one parse.
#pragma once

#include <cstdint>
#include <string>

namespace zent {

struct TextStream;

// The error file's name for a document: its path with the extension ".ERR".
std::string make_error_file_name(const char* document_path);

class ErrorFile {
 public:
  // `path` is the error file to make; `document_path` the source being parsed. When both
  // name the same file (without regard to case: a document that is itself called
  // "*.ERR"), the document is never overwritten: the file counts as one that cannot be
  // created.
  ErrorFile(std::string path, std::string document_path);
  ~ErrorFile();
  ErrorFile(const ErrorFile&) = delete;
  ErrorFile& operator=(const ErrorFile&) = delete;

  // Appends message `n` (401 to 432 are given as n = 1 to 32 or as 401 to 432) for
  // `line`. After stop() nothing is reported. When the file cannot be made, message 20045
  // "Unable to open %s." names it once and every message from then on is only counted, as
  // an error. Message 401 is written once per parse. A failed write records the drive as
  // full (`full_disk_drive`) and makes the file unusable.
  void report_parse_error(unsigned n, std::uint32_t line, std::uint32_t value, bool is_error);

  // A fatal stop (text buffer overflow): nothing more is reported.
  void stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }

  unsigned errors() const { return errors_; }
  unsigned warnings() const { return warnings_; }
  // Line of the first message; 0 while there is none.
  std::uint32_t first_error_line() const { return first_error_line_; }

  // Whether the file was made (and so holds messages).
  bool exists() const { return created_; }
  const std::string& path() const { return path_; }

  // Closes the file; 0, or -1 when its last writes failed (the drive is recorded as full).
  int close();

  // The line that message `n` gives (without CR LF), as it is written.
  static std::string format_message(unsigned n, std::uint32_t line, std::uint32_t value,
                                    bool is_error);

 private:
  bool open();

  std::string path_;
  std::string document_path_;
  TextStream* stream_ = nullptr;
  bool created_ = false;
  bool unusable_ = false;
  bool stopped_ = false;
  bool end_of_file_written_ = false;
  unsigned errors_ = 0;
  unsigned warnings_ = 0;
  std::uint32_t first_error_line_ = 0;
};

}  // namespace zent
