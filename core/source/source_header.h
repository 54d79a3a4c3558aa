// Header, version and options reading of source files with diagram comments, and the Open dialog's preview.
//
// A file written with diagram comments starts with the header marker
//     "/* " word " V" version " " last-modification [CR LF short information] " */"
// and the options block "/* " word " O" CR LF key=value lines " */". The scanner calls the
// readers here when it meets those markers; the values go into a SourceHeaderValues that
// the parse hands on to the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/source/source_markers.h"

namespace zent {

class Scanner;
struct TextStream;

// What the header and the options block of a file said.
struct SourceHeaderValues {
  bool header_read = false;           // a header marker was met and its values taken
  char* last_modification = nullptr;  // pool block (counted allocator), null when absent
  char* short_info = nullptr;         // pool block, null when absent

  bool options_read = false;          // an options block was applied
  // -1: the key had no value (the document keeps its setting), else 0 or 1.
  int if_vertical = -1;
  int level_numbers = -1;
  int line_numbers = -1;
  // The 19-field font texts as the block gave them. Reading the block also clears the file
  // font records (`file_screen_font`, `file_printer_font`) and fills each from its text
  // when that is not empty; the parse adopts them afterwards.
  std::string screen_font;
  std::string printer_font;
  bool last_level_id_read = false;    // `LastLevelId` was taken (0 when the key is missing)
  std::uint32_t last_level_id = 0;

  // Frees both texts; the values stay.
  void release();
};

// Length of the header prefix that starts `text` up to and including its "V":
// "/* Zentavir(C++) V", "/* Zentavir(CPP) V", "/* Zentavir(C) V", or "/* " followed by the
// configured, the alternative or the built-in word, a blank and "V". 0 when the text does
// not start with one.
std::size_t header_prefix_length(const char* text, std::size_t length, const MarkerWords& words);

// The version of the header that starts the text: blanks skipped after the prefix, then
// the run of digits and dots. Empty when the text has no header.
std::string read_header_version(const char* text, std::size_t length, const MarkerWords& words);

// Compares two version texts as numbers: the part before the first dot as an integer,
// the part after it as a decimal fraction ("3.5" equals "3.50", "3.6" is above "3.50",
// "10.0" above "6.0"), further dot-separated parts as integers. Negative, 0 or positive.
int compare_versions(const char* a, const char* b);

// At a header marker, with the scanner right after "V": compares the version (warning 430
// at line 1 when it is above string 157 or below "3.0"; below "3.0" the old-file rules are
// switched on), then, unless the header values are not to be taken, reads the
// last-modification text and the short information into the scanner's values.
void check_header_version(Scanner& scanner);

// From the version on: the text after the version and its blanks up to the line end, or
// up to the writer's blank before "*/". Leaves the scanner behind it (before "*/" when the
// comment ends on this line). A new pool block, null when there is none.
char* read_last_modification(Scanner& scanner);

// The lines after the header line up to "*/" (the writer's blank before it dropped),
// with backslash-CR-LF continuations removed; none when the comment ends on the header
// line. Leaves the scanner at "*/". A new pool block, null when there is none.
char* read_short_info(Scanner& scanner);

// At an options marker, with the scanner right after "O": collects the comment's text up
// to "*/" (the scanner stays there) and applies the keys "If", "LevelNumbers",
// "LineNumbers", "ScreenFont", "PrinterFont" (unless the header values are not to be
// taken; the fonts into the file font records) and "LastLevelId" (unless the header
// values are not to be taken or new segment ids are asked for). A comment without end
// gives error 422 and leaves the scanner at the end of the text. False then.
bool read_options_block(Scanner& scanner);

// Looks key `key_id` up in an options text: only where the key stands at the start of a
// line (blanks and tabs before it) and is followed by optional blanks or tabs and "=".
// The value starts right after "=" and runs to the line end, or from a single quote to
// the next one (without the quotes). At most size - 1 characters are copied; the buffer
// is empty when the key is absent. Returns 1 when the key was found.
int find_header_value(const char* options_text, unsigned key_id, char* out, std::size_t size);

// The Open dialog's preview of a source file: reads its first 31,743 bytes (source stream
// flags), and when they start with a header, the short information and the
// last-modification text as new pool blocks (null when absent). Returns 1 when the file
// has a header. The stream's position and flags are given back as they were.
int read_source_header(TextStream* stream, char** short_info, char** last_modification);
constexpr std::size_t kPreviewBytes = 31743;

// Copies at most size - 1 characters of `text`, dropping every backslash-CR-LF; returns
// the characters copied.
std::size_t copy_without_continuations(const char* text, char* out, std::size_t size);

// The decimal number at the start of text[0, length) (at most 129 characters looked at):
// the count of its digits (0: none, *value 0), or -1 when it does not fit 32 bits.
int text_to_int(const char* text, std::size_t length, std::uint32_t* value);
constexpr std::size_t kMaxNumberText = 129;

}  // namespace zent
