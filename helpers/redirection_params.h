// The parameter file that hands one redirected command to the runner: format, writer and reader.
//
// The editor writes the file and the runner reads it; both use these functions so that
// the two sides cannot drift apart. The file holds eight lines, each ended by a single LF:
//
//   1  "o" when standard output is redirected, else "-"
//   2  "i" when standard input is redirected, else "-"
//   3  "e" when standard error is redirected, else "-"
//   4  file for standard output, or "-"
//   5  file for standard input, or "-"
//   6  file for standard error, or "-"
//   7  name of the status file
//   8  the command line
//
// Texts are kept in the file's own character set (OEM); converting to and from it is the
// caller's business, so that the bytes here are exactly the bytes on disk.
#pragma once

#include <cstddef>
#include <string>

namespace zent {

// Longest line the runner takes, without its line end: the longest line the Win32 command
// interpreter runs, so that a tool path and full file names always fit.
constexpr std::size_t REDIRECTION_LINE_LIMIT = 8191;
constexpr int REDIRECTION_LINE_COUNT = 8;
// A file line that names no file.
constexpr const char* REDIRECTION_NO_FILE = "-";
// How much of a parameter file the runner needs to see: more than eight lines of the
// longest allowed length with CR LF ends, so that a longer line is always noticed.
constexpr std::size_t REDIRECTION_READ_LIMIT =
    REDIRECTION_LINE_COUNT * (REDIRECTION_LINE_LIMIT + 2) + 1;

struct RedirectionParameterFile {
    bool redirect_output = false;  // line 1
    bool redirect_input = false;   // line 2
    bool redirect_error = false;   // line 3
    std::string output_file = REDIRECTION_NO_FILE;  // line 4
    std::string input_file = REDIRECTION_NO_FILE;   // line 5
    std::string error_file = REDIRECTION_NO_FILE;   // line 6
    std::string status_file;   // line 7
    std::string command_line;  // line 8

    // A standard file is redirected only when its flag is set and its file line names a file.
    bool output_redirected() const { return redirect_output && output_file != REDIRECTION_NO_FILE; }
    bool input_redirected() const { return redirect_input && input_file != REDIRECTION_NO_FILE; }
    bool error_redirected() const { return redirect_error && error_file != REDIRECTION_NO_FILE; }
};

enum class RedirectionFileError {
    none,
    too_few_lines,   // the data ends before the eighth line
    line_too_long,   // a line holds more than REDIRECTION_LINE_LIMIT characters
    bad_character,   // a NUL, or (writer) a CR, LF or Ctrl-Z inside a value
};

struct RedirectionFileCheck {
    RedirectionFileError error = RedirectionFileError::none;
    int line = 0;  // 1-based line of the first fault; 0 when there is none
    // Line 7 was read whole and sound, so the status file can be written even when the
    // file as a whole is refused.
    bool status_file_known = false;

    bool ok() const { return error == RedirectionFileError::none; }
};

// Writes the eight lines into `out`. An empty file field is written as "-". Refuses
// (and leaves `out` empty) a value longer than the line limit or holding a character
// that would end or cut its line.
RedirectionFileCheck format_redirection_parameter_file(const RedirectionParameterFile& params,
                                                       std::string& out);

// Reads the eight lines from the bytes of the file as the C library's text mode shows
// them (CR LF is a line end, Ctrl-Z ends the data). Every line is read whole: a line over
// the limit is reported, never split into the next one. A last line without a line end
// counts as a line; anything after line 8 is ignored. Fields of lines read soundly are
// filled even when the file as a whole is refused.
RedirectionFileCheck parse_redirection_parameter_file(const std::string& bytes,
                                                      RedirectionParameterFile& params);

// A short English description of a refused file, for the runner's message.
std::string describe_redirection_file_error(const RedirectionFileCheck& check);

}  // namespace zent
