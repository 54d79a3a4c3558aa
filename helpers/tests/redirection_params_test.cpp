// Tests of the runner's parameter file: reading good and broken files, and writing them.
#include "helpers/redirection_params.h"

#include <gtest/gtest.h>

#include <string>

namespace zent {
namespace {

// The tests pass byte strings to the parameter file's parser and writer and compare the results
// field by field. A file has eight lines: the flags for output, input and error, the three file
// names in the same order, the status file's name and the command. This helper joins such lines,
// ending each part, the last one too, with the chosen line end. Two tables cover accepted and
// refused input for the parser; the writer's results are then read back through the parser, so
// that both must agree on the format.
std::string lines(std::initializer_list<const char*> parts, const char* end = "\n") {
    std::string text;
    for (const char* p : parts) {
        text += p;
        text += end;
    }
    return text;
}

// The rows below fill the members by position, so a new or moved member means changing every row.
struct GoodFile {
    const char* name;
    std::string bytes;
    bool out, in, err;  // redirected (flag set and a file named)
    const char* output_file;
    const char* input_file;
    const char* error_file;
    const char* status_file;
    std::string command;
};

TEST(RedirectionParameterFileTest, ReadsGoodFiles) {
    // Exactly at the limit and still accepted; the table of broken files uses one character more.
    const std::string longest(REDIRECTION_LINE_LIMIT, 'c');
    const GoodFile cases[] = {
        {"output only", lines({"o", "-", "-", "OUT.TXT", "-", "-", "ST.TMP", "make all"}),
         true, false, false, "OUT.TXT", "-", "-", "ST.TMP", "make all"},
        {"flag o with file -", lines({"o", "-", "-", "-", "-", "-", "ST.TMP", "x"}),
         false, false, false, "-", "-", "-", "ST.TMP", "x"},
        {"first character decides, either case",
         lines({"Output", "I", "eRR", "A.OUT", "A.IN", "A.ERR", "S", "c"}),
         true, true, true, "A.OUT", "A.IN", "A.ERR", "S", "c"},
        {"other flag characters do not redirect",
         lines({"x", "", " o", "A.OUT", "A.IN", "A.ERR", "S", "c"}),
         false, false, false, "A.OUT", "A.IN", "A.ERR", "S", "c"},
        {"file without flag is not redirected", lines({"-", "-", "-", "A.OUT", "-", "-", "S", "c"}),
         false, false, false, "A.OUT", "-", "-", "S", "c"},
        {"only a bare - means none", lines({"o", "-", "e", "- ", "-", "-x", "S", "c"}),
         true, false, true, "- ", "-", "-x", "S", "c"},
        {"CR LF line ends", lines({"o", "i", "-", "-", "IN.TXT", "-", "S", "type x"}, "\r\n"),
         false, true, false, "-", "IN.TXT", "-", "S", "type x"},
        {"last line without line end",
         lines({"-", "-", "-", "-", "-", "-", "S"}) + "echo done",
         false, false, false, "-", "-", "-", "S", "echo done"},
        {"lines after the eighth are ignored",
         lines({"-", "-", "-", "-", "-", "-", "S", "c", "whatever comes", std::string(300, 'z').c_str()}),
         false, false, false, "-", "-", "-", "S", "c"},
        {"Ctrl-Z ends the data", lines({"-", "-", "-", "-", "-", "-", "S", "c"}) + "\x1A" + "junk",
         false, false, false, "-", "-", "-", "S", "c"},
        {"empty command", lines({"-", "-", "-", "-", "-", "-", "S", ""}),
         false, false, false, "-", "-", "-", "S", ""},
        {"longest line", lines({"-", "-", "-", "-", "-", "-", "S", longest.c_str()}),
         false, false, false, "-", "-", "-", "S", longest},
        {"OEM bytes pass unchanged", lines({"o", "-", "-", "M\x81LL.TXT", "-", "-", "S", "dir \x84"}),
         true, false, false, "M\x81LL.TXT", "-", "-", "S", "dir \x84"},
    };
    for (const GoodFile& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each row, so no value from the row before can hide a field that the
        // parser did not set.
        RedirectionParameterFile p;
        const RedirectionFileCheck check = parse_redirection_parameter_file(c.bytes, p);
        EXPECT_TRUE(check.ok());
        // Zero means that no line is at fault; faulty lines are numbered from 1.
        EXPECT_EQ(check.line, 0);
        EXPECT_TRUE(check.status_file_known);
        // Redirection needs both the flag and a name other than a bare "-". Flag o with OUT.TXT
        // gives true, flag o with "-" gives false, and flag "-" with A.OUT gives false.
        EXPECT_EQ(p.output_redirected(), c.out);
        EXPECT_EQ(p.input_redirected(), c.in);
        EXPECT_EQ(p.error_redirected(), c.err);
        // Names are kept as read even when their stream is not redirected, and nothing is trimmed:
        // "- " with its blank stays a file name.
        EXPECT_EQ(p.output_file, c.output_file);
        EXPECT_EQ(p.input_file, c.input_file);
        EXPECT_EQ(p.error_file, c.error_file);
        EXPECT_EQ(p.status_file, c.status_file);
        EXPECT_EQ(p.command_line, c.command);
    }
}

struct BrokenFile {
    const char* name;
    std::string bytes;
    RedirectionFileError error;
    // Number of the first faulty line, counted from 1. When lines are missing it is the first
    // missing one: seven lines give 8, an empty file gives 1.
    int line;
    bool status_known;
    const char* status_file;  // when known
};

TEST(RedirectionParameterFileTest, RefusesBrokenFilesWithoutShiftingLines) {
    const std::string too_long(REDIRECTION_LINE_LIMIT + 1, 'x');
    // Points into too_long, which must stay alive and unchanged while the rows are built.
    const char* L = too_long.c_str();
    const BrokenFile cases[] = {
        {"empty file", "", RedirectionFileError::too_few_lines, 1, false, ""},
        {"seven lines", lines({"o", "-", "-", "OUT", "-", "-", "ST"}),
         RedirectionFileError::too_few_lines, 8, true, "ST"},
        {"Ctrl-Z before the command", lines({"-", "-", "-", "-", "-", "-", "ST"}) + "\x1A" + "cmd\n",
         RedirectionFileError::too_few_lines, 8, true, "ST"},
        {"command too long", lines({"o", "-", "-", "OUT", "-", "-", "ST", L}),
         RedirectionFileError::line_too_long, 8, true, "ST"},
        // A split line would make its tail the next line; whole-line reading keeps line 7.
        {"file name too long", lines({"o", "-", "-", L, "-", "-", "ST", "cmd"}),
         RedirectionFileError::line_too_long, 4, true, "ST"},
        {"flag line too long", lines({"o", "-", L, "OUT", "-", "-", "ST", "cmd"}),
         RedirectionFileError::line_too_long, 3, true, "ST"},
        {"status name too long", lines({"o", "-", "-", "OUT", "-", "-", L, "cmd"}),
         RedirectionFileError::line_too_long, 7, false, ""},
        {"too long with CR LF ends", lines({"-", "-", "-", "-", "-", "-", "ST", L}, "\r\n"),
         RedirectionFileError::line_too_long, 8, true, "ST"},
        {"NUL inside a file name",
         lines({"o", "-", "-", "OUT", "-", "-", "ST", "cmd"}).replace(8, 1, std::string(1, '\0')),
         RedirectionFileError::bad_character, 4, true, "ST"},
        {"lone CR in the command", lines({"-", "-", "-", "-", "-", "-", "ST", "a\rb"}),
         RedirectionFileError::bad_character, 8, true, "ST"},
        {"first fault is reported", lines({"-", L, "-", "-", "-", "-", "ST", L}),
         RedirectionFileError::line_too_long, 2, true, "ST"},
    };
    for (const BrokenFile& c : cases) {
        SCOPED_TRACE(c.name);
        RedirectionParameterFile p;
        const RedirectionFileCheck check = parse_redirection_parameter_file(c.bytes, p);
        EXPECT_FALSE(check.ok());
        EXPECT_EQ(check.error, c.error);
        EXPECT_EQ(check.line, c.line);
        EXPECT_EQ(check.status_file_known, c.status_known);
        if (c.status_known) {
            EXPECT_EQ(p.status_file, c.status_file);
        }
        // A refused file redirects nothing.
        EXPECT_FALSE(p.output_redirected());
        EXPECT_FALSE(p.input_redirected());
        EXPECT_FALSE(p.error_redirected());
        // The runner puts this text into its message, so every kind of error in the table must
        // have one.
        EXPECT_FALSE(describe_redirection_file_error(check).empty());
    }
}

TEST(RedirectionParameterFileTest, WritesEightLfLinesThatReadBack) {
    RedirectionParameterFile p;
    p.redirect_output = true;
    p.redirect_error = true;
    p.output_file = "C:\\TEMP\\~ZEN0001.TMP";
    // An empty name must not become a blank line, which would read back as a file name other than
    // "-". The writer puts "-" in its place.
    p.input_file = "";
    p.error_file = "ERR.TXT";
    p.status_file = "C:\\TEMP\\~ZEN0002.TMP";
    p.command_line = "cl /c \"main file.cpp\"";
    std::string bytes;
    ASSERT_TRUE(format_redirection_parameter_file(p, bytes).ok());
    // Pins the exact bytes: plain LF ends, also after the command, and "-" for the input flag that
    // is not set.
    EXPECT_EQ(bytes,
              "o\n-\ne\nC:\\TEMP\\~ZEN0001.TMP\n-\nERR.TXT\nC:\\TEMP\\~ZEN0002.TMP\n"
              "cl /c \"main file.cpp\"\n");

    // Read into a new object, so the values compared below can only come from the bytes.
    RedirectionParameterFile back;
    ASSERT_TRUE(parse_redirection_parameter_file(bytes, back).ok());
    EXPECT_TRUE(back.output_redirected());
    EXPECT_FALSE(back.input_redirected());
    EXPECT_TRUE(back.error_redirected());
    EXPECT_EQ(back.output_file, p.output_file);
    // The one field that does not come back as it was set: "" was written as "-". Both mean no
    // redirection.
    EXPECT_EQ(back.input_file, "-");
    EXPECT_EQ(back.error_file, p.error_file);
    EXPECT_EQ(back.status_file, p.status_file);
    EXPECT_EQ(back.command_line, p.command_line);
}

TEST(RedirectionParameterFileTest, WriterRefusesValuesThatWouldBreakTheirLine) {
    struct Case {
        const char* name;
        // The line number in the file, which is also what the writer must report as the faulty
        // line.
        int field;  // 4..8
        std::string value;
        RedirectionFileError error;
    };
    // The refused characters are those that would end a line or the data on reading, or that the
    // parser itself rejects. The NUL value gives its length of 4 explicitly, since a plain literal
    // would stop after IN.
    const Case cases[] = {
        {"longest command fits", 8, std::string(REDIRECTION_LINE_LIMIT, 'c'), RedirectionFileError::none},
        {"command too long", 8, std::string(REDIRECTION_LINE_LIMIT + 1, 'c'),
         RedirectionFileError::line_too_long},
        {"line feed in a file name", 4, "OUT\nTXT", RedirectionFileError::bad_character},
        {"CR in the status name", 7, "ST\r", RedirectionFileError::bad_character},
        {"NUL in the input name", 5, std::string("IN\0X", 4), RedirectionFileError::bad_character},
        {"Ctrl-Z in the command", 8, "echo \x1A", RedirectionFileError::bad_character},
        {"error name too long", 6, std::string(REDIRECTION_LINE_LIMIT + 1, 'e'),
         RedirectionFileError::line_too_long},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RedirectionParameterFile p;
        p.status_file = "ST";
        std::string* fields[] = {&p.output_file, &p.input_file, &p.error_file, &p.status_file,
                                 &p.command_line};
        *fields[c.field - 4] = c.value;
        // Starts with content, so that the check for empty bytes proves that a refusal clears the
        // buffer.
        std::string bytes = "stale";
        const RedirectionFileCheck check = format_redirection_parameter_file(p, bytes);
        EXPECT_EQ(check.error, c.error);
        if (c.error == RedirectionFileError::none) {
            RedirectionParameterFile back;
            // What the writer accepts the parser must accept too; the row with the longest command
            // checks that both use the same limit.
            EXPECT_TRUE(parse_redirection_parameter_file(bytes, back).ok());
        } else {
            EXPECT_EQ(check.line, c.field);
            EXPECT_TRUE(bytes.empty());
        }
    }
}

}  // namespace
}  // namespace zent
