// The parameter file that hands one redirected command to the runner: format, writer and reader.
#include "helpers/redirection_params.h"

namespace zent {

namespace {

// End-of-data mark shared by both directions: the writer refuses it inside a value because the
// reader would stop there and lose the remaining lines.
constexpr char CTRL_Z = 0x1A;

bool value_fits_line(const std::string& value) {
    if (value.size() > REDIRECTION_LINE_LIMIT) return false;
    for (char c : value) {
        if (c == '\0' || c == '\r' || c == '\n' || c == CTRL_Z) return false;
    }
    return true;
}

RedirectionFileCheck fault(RedirectionFileError error, int line) {
    RedirectionFileCheck check;
    check.error = error;
    check.line = line;
    return check;
}

// Only the first character decides, in either case: for 'o' (111) the other accepted code is 111 -
// 32 = 79, 'O'. An empty line, as left by a refused or absent one, leaves the flag off.
bool flag_set(const std::string& line, char lower) {
    return !line.empty() && (line[0] == lower || line[0] == lower - ('a' - 'A'));
}

}  // namespace

RedirectionFileCheck format_redirection_parameter_file(const RedirectionParameterFile& params,
                                                       std::string& out) {
    out.clear();
    // Only the three file fields get the "-" substitute; an empty status file or command line is
    // written as an empty line, which still keeps the later lines in place.
    auto file_or_none = [](const std::string& file) {
        return file.empty() ? std::string(REDIRECTION_NO_FILE) : file;
    };
    // Index i is line i + 1 of the file; the reader picks its fields by the same positions, so the
    // order must change on both sides together.
    const std::string lines[REDIRECTION_LINE_COUNT] = {
        params.redirect_output ? "o" : REDIRECTION_NO_FILE,
        params.redirect_input ? "i" : REDIRECTION_NO_FILE,
        params.redirect_error ? "e" : REDIRECTION_NO_FILE,
        file_or_none(params.output_file),
        file_or_none(params.input_file),
        file_or_none(params.error_file),
        params.status_file,
        params.command_line,
    };
    std::string text;
    for (int i = 0; i < REDIRECTION_LINE_COUNT; ++i) {
        // Tested ahead of value_fits_line, which also refuses long values, so that length is
        // reported as line_too_long and not as bad_character.
        if (lines[i].size() > REDIRECTION_LINE_LIMIT) {
            return fault(RedirectionFileError::line_too_long, i + 1);
        }
        if (!value_fits_line(lines[i])) return fault(RedirectionFileError::bad_character, i + 1);
        text += lines[i];
        text += '\n';
    }
    // Assigned only after all eight lines have passed, so a refusal halfway leaves the caller's
    // string empty.
    out = std::move(text);
    RedirectionFileCheck check;
    check.status_file_known = true;
    return check;
}

RedirectionFileCheck parse_redirection_parameter_file(const std::string& bytes,
                                                      RedirectionParameterFile& params) {
    // Clears what the caller's object held before, so fields whose lines never arrive keep their
    // defaults.
    params = RedirectionParameterFile();
    // Text mode: the data ends at the first Ctrl-Z.
    const std::size_t end = bytes.find(CTRL_Z) == std::string::npos ? bytes.size()
                                                                      : bytes.find(CTRL_Z);
    std::string lines[REDIRECTION_LINE_COUNT];
    RedirectionFileCheck check;
    std::size_t pos = 0;
    int count = 0;
    while (count < REDIRECTION_LINE_COUNT && pos < end) {
        std::size_t stop = bytes.find('\n', pos);
        // A line feed behind the Ctrl-Z does not count. With "ab", Ctrl-Z, LF the end is 2 and the
        // LF is found at 3, so stop becomes 2 and the line is "ab".
        if (stop == std::string::npos || stop > end) stop = end;
        std::string line = bytes.substr(pos, stop - pos);
        pos = stop < end ? stop + 1 : end;
        // CR LF reads as LF in text mode; a CR anywhere else is no part of a name or command.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const int number = count + 1;
        RedirectionFileError error = RedirectionFileError::none;
        // The CR of the line end is already gone here, so 8191 characters followed by CR LF still
        // fit.
        if (line.size() > REDIRECTION_LINE_LIMIT) {
            error = RedirectionFileError::line_too_long;
        } else if (line.find('\0') != std::string::npos || line.find('\r') != std::string::npos) {
            error = RedirectionFileError::bad_character;
        }
        if (error != RedirectionFileError::none) {
            if (check.ok()) {
                check.error = error;
                check.line = number;
            }
        } else {
            lines[count] = std::move(line);
            if (number == 7) check.status_file_known = true;
        }
        // Refused lines count too; otherwise every later line would land in the wrong field.
        ++count;
    }
    if (count < REDIRECTION_LINE_COUNT && check.ok()) {
        check.error = RedirectionFileError::too_few_lines;
        check.line = count + 1;
    }

    params.redirect_output = flag_set(lines[0], 'o');
    params.redirect_input = flag_set(lines[1], 'i');
    params.redirect_error = flag_set(lines[2], 'e');
    // Without the count tests a missing line would replace the default "-" with an empty name,
    // which output_redirected() takes for a real file.
    if (count >= 4) params.output_file = lines[3];
    if (count >= 5) params.input_file = lines[4];
    if (count >= 6) params.error_file = lines[5];
    params.status_file = lines[6];
    params.command_line = lines[7];
    if (!check.ok()) {
        // A refused file redirects nothing, whatever its sound lines say.
        params.redirect_output = params.redirect_input = params.redirect_error = false;
    }
    return check;
}

std::string describe_redirection_file_error(const RedirectionFileCheck& check) {
    const std::string line = "line " + std::to_string(check.line);
    switch (check.error) {
    case RedirectionFileError::none:
        return "";
    case RedirectionFileError::too_few_lines:
        return "it ends before " + line + ".";
    case RedirectionFileError::line_too_long:
        return line + " is longer than " + std::to_string(REDIRECTION_LINE_LIMIT) + " characters.";
    case RedirectionFileError::bad_character:
        return line + " holds a control character.";
    }
    return "";
}

}  // namespace zent
