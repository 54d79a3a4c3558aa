// Tests of the runner's run: order of its steps, status texts, messages and exit codes.
#include "helpers/runner.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "helpers/redirection_params.h"

namespace zent {
namespace {

// Records every step that the run takes on the system, in order.
class FakeRunnerSystem : public RunnerSystem {
public:
    // The defaults describe a system on which everything succeeds; a test sets what should differ
    // before the run.
    bool readable = true;
    std::string bytes;
    std::set<std::string> failing_files;  // redirections to these fail
    // In order: whether the interpreter started, the command's exit code, and the number of the
    // execution error. {true, 3, 0} puts 3 into the status file; {false, 0, 2} gives the message
    // that the interpreter cannot be found.
    CommandOutcome outcome{true, 0, 0};
    // The answer given after the command has run. False stands for a command that removed the
    // parameter file; the run must then write no status and delete nothing.
    bool exists_at_end = true;
    bool status_creatable = true;
    bool deletable = true;

    // Reading the parameter file and asking whether it exists leave no entry, so the expected
    // lists say nothing about when these happen.
    std::vector<std::string> steps;
    std::string standard_output, standard_error;

    // A failed read leaves the caller's string untouched.
    bool read_parameter_file(std::string& out) override {
        if (!readable) return false;
        out = bytes;
        return true;
    }
    bool parameter_file_exists() override { return exists_at_end; }
    // The attempt is recorded even when it fails, so a row with deletable false still expects
    // "delete".
    bool delete_parameter_file() override {
        steps.push_back("delete");
        return deletable;
    }
    bool redirect(StandardStream stream, const std::string& file) override {
        // Indexed by the value of the stream, so the order must match the enumeration: output 0,
        // input 1, error 2.
        const char* names[] = {"output", "input", "error"};
        steps.push_back(std::string("redirect ") + names[static_cast<int>(stream)] + " " + file);
        // The step is recorded before this answer, so a failing redirection is still the last
        // redirect entry in the list.
        return failing_files.count(file) == 0;
    }
    CommandOutcome run_command(const std::string& command_line) override {
        steps.push_back("run " + command_line);
        return outcome;
    }
    bool write_status_file(const std::string& file, const std::string& text) override {
        // The text goes in unchanged with its CR LF ends, so the expected entries check the status
        // file's exact content.
        steps.push_back("status " + file + " " + text);
        return status_creatable;
    }
    // Messages are collected apart from the steps; their place among them is not checked.
    void write_standard_output(const std::string& text) override { standard_output += text; }
    void write_standard_error(const std::string& text) override { standard_error += text; }
};

// Builds a whole parameter file from three flag characters in the order output, input, error; the
// status name is fixed as ST.TMP. params("o--", "OUT.TXT", "-", "-") gives
// "o\n-\n-\nOUT.TXT\n-\n-\nST.TMP\nmake\n".
std::string params(const char* flags, const char* out, const char* in, const char* err,
                   const std::string& command = "make") {
    std::string text;
    // Begins with a string because a char plus a literal would be pointer arithmetic, not joining.
    // The flags must have at least three characters.
    text += std::string(1, flags[0]) + "\n" + flags[1] + "\n" + flags[2] + "\n";
    text += std::string(out) + "\n" + in + "\n" + err + "\nST.TMP\n" + command + "\n";
    return text;
}

// The first members set up the fake system and the last four are the expected results. The rows
// fill them by position, so the order must not change alone.
struct RunCase {
    const char* name;
    bool has_argument = true;
    bool readable = true;
    std::string bytes;
    std::set<std::string> failing_files;
    CommandOutcome outcome{true, 0, 0};
    bool exists_at_end = true;
    bool status_creatable = true;
    bool deletable = true;
    // The runner's own exit code, not the command's: a command that ends with 3 still gives
    // RUNNER_EXIT_DONE, and the 3 appears only in the status file.
    int exit_code;
    std::vector<std::string> steps;
    std::string standard_output;
    std::string standard_error;
};

TEST(RedirectionRunnerTest, RunsTheStepsInOrder) {
    const std::string too_long(REDIRECTION_LINE_LIMIT + 1, 'x');
    // The first status line is 1 when the parameter file or a redirection failed, otherwise 0; the
    // second is the command's exit code, or -1 when nothing ran. An interpreter that did not start
    // therefore gives 0 and -1. After a failed redirection the later ones are not tried and the
    // command is not run, yet the status is written and the parameter file deleted. Without a
    // known status name, as in the short file, only the deletion remains.
    const std::vector<RunCase> cases = {
        {"no argument", false, true, "", {}, {}, true, true, true, RUNNER_EXIT_NO_ARGUMENT, {}, "", ""},
        {"parameter file not readable", true, false, "", {}, {}, true, true, true, RUNNER_EXIT_FAILED,
         {}, "Cannot open parameterfile. Aborting.\n", ""},
        {"output redirected, input and error unchanged", true, true,
         params("o--", "OUT.TXT", "-", "-"), {}, {true, 0, 0}, true, true, true, RUNNER_EXIT_DONE,
         {"redirect output OUT.TXT", "run make", "status ST.TMP 0\r\n0\r\n", "delete"}, "", ""},
        {"flag without file redirects nothing", true, true, params("o--", "-", "-", "-"), {},
         {true, 0, 0}, true, true, true, RUNNER_EXIT_DONE,
         {"run make", "status ST.TMP 0\r\n0\r\n", "delete"}, "", ""},
        {"all three in the file's order", true, true, params("oie", "A.OUT", "A.IN", "A.ERR"), {},
         {true, 0, 0}, true, true, true, RUNNER_EXIT_DONE,
         {"redirect output A.OUT", "redirect input A.IN", "redirect error A.ERR", "run make",
          "status ST.TMP 0\r\n0\r\n", "delete"}, "", ""},
        {"failed redirection stops the rest and the run", true, true,
         params("oie", "A.OUT", "NODIR\\A.IN", "A.ERR"), {"NODIR\\A.IN"}, {true, 0, 0}, true, true,
         true, RUNNER_EXIT_DONE,
         {"redirect output A.OUT", "redirect input NODIR\\A.IN", "status ST.TMP 1\r\n-1\r\n",
          "delete"}, "", ""},
        {"command's own failure is no execution error", true, true, params("---", "-", "-", "-"),
         {}, {true, 3, 0}, true, true, true, RUNNER_EXIT_DONE,
         {"run make", "status ST.TMP 0\r\n3\r\n", "delete"}, "", ""},
        {"interpreter not started", true, true, params("--e", "-", "-", "A.ERR"), {},
         {false, 0, 2}, true, true, true, RUNNER_EXIT_DONE,
         {"redirect error A.ERR", "run make", "status ST.TMP 0\r\n-1\r\n", "delete"}, "",
         "Execution error: Command interpreter cannot be found.\n"},
        {"parameter file gone after the run", true, true, params("---", "-", "-", "-"), {},
         {true, 0, 0}, false, true, true, RUNNER_EXIT_FAILED, {"run make"}, "", ""},
        {"status file not creatable", true, true, params("---", "-", "-", "-"), {}, {true, 1, 0},
         true, false, true, RUNNER_EXIT_DONE, {"run make", "status ST.TMP 0\r\n1\r\n", "delete"}, "",
         ""},
        {"parameter file not deletable", true, true, params("---", "-", "-", "-"), {}, {true, 0, 0},
         true, true, false, RUNNER_EXIT_FAILED, {"run make", "status ST.TMP 0\r\n0\r\n", "delete"},
         "", ""},
        {"longest command runs", true, true,
         params("---", "-", "-", "-", std::string(REDIRECTION_LINE_LIMIT, 'c')), {}, {true, 0, 0},
         true, true, true, RUNNER_EXIT_DONE,
         {"run " + std::string(REDIRECTION_LINE_LIMIT, 'c'), "status ST.TMP 0\r\n0\r\n", "delete"},
         "", ""},
        {"command too long fails the run", true, true, params("o--", "OUT.TXT", "-", "-", too_long),
         {}, {true, 0, 0}, true, true, true, RUNNER_EXIT_DONE,
         {"status ST.TMP 1\r\n-1\r\n", "delete"},
         "Invalid parameterfile: line 8 is longer than " + std::to_string(REDIRECTION_LINE_LIMIT) + " characters. Aborting.\n", ""},
        {"file name too long fails the run", true, true, params("o--", too_long.c_str(), "-", "-"),
         {}, {true, 0, 0}, true, true, true, RUNNER_EXIT_DONE,
         {"status ST.TMP 1\r\n-1\r\n", "delete"},
         "Invalid parameterfile: line 4 is longer than " + std::to_string(REDIRECTION_LINE_LIMIT) + " characters. Aborting.\n", ""},
        {"short file: no status name, nothing run", true, true, "o\n-\n-\nOUT\n", {}, {true, 0, 0},
         true, true, true, RUNNER_EXIT_DONE, {"delete"},
         "Invalid parameterfile: it ends before line 5. Aborting.\n", ""},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each row, so steps and messages start out empty.
        FakeRunnerSystem system;
        system.readable = c.readable;
        system.bytes = c.bytes;
        system.failing_files = c.failing_files;
        system.outcome = c.outcome;
        system.exists_at_end = c.exists_at_end;
        system.status_creatable = c.status_creatable;
        system.deletable = c.deletable;
        EXPECT_EQ(run_redirection(system, c.has_argument), c.exit_code);
        // Compares the whole list, so an extra, missing or swapped step fails the row.
        EXPECT_EQ(system.steps, c.steps);
        // Complaints about the parameter file belong on standard output, execution errors on
        // standard error; checking both catches a message sent to the wrong one.
        EXPECT_EQ(system.standard_output, c.standard_output);
        EXPECT_EQ(system.standard_error, c.standard_error);
    }
}

TEST(RedirectionRunnerTest, StatusAndErrorTexts) {
    EXPECT_EQ(runner_status_text(false, 0), "0\r\n0\r\n");
    // The marker for a command that was not run must appear as -1, a value that the unsigned exit
    // codes of Win32 cannot take.
    EXPECT_EQ(runner_status_text(true, RUNNER_NOT_RUN), "1\r\n-1\r\n");
    // A Win32 exit code above 2^31 stays distinct from "not run".
    EXPECT_EQ(runner_status_text(false, 3221225477LL), "0\r\n3221225477\r\n");

    // The last row has a number without a text of its own: the prefix and the line end are still
    // written.
    const struct {
        int number;
        std::string line;
    } errors[] = {
        {2, "Execution error: Command interpreter cannot be found.\n"},
        {7, "Execution error: Argument list exceeds " + std::to_string(REDIRECTION_LINE_LIMIT) + " Byte.\n"},
        {8, "Execution error: Command interpreter file is not executable.\n"},
        {12, "Execution error: Not enough memory or memory corrupted.\n"},
        {13, "Execution error: \n"},
    };
    // The number is added to a failure's output, since no trace names the row here.
    for (const auto& e : errors) EXPECT_EQ(execution_error_line(e.number), e.line) << e.number;
}

TEST(RedirectionRunnerTest, InterpreterKeepsTheCommandAsWritten) {
    // An interpreter whose file name is cmd.exe, in either case and after either kind of slash,
    // gets /S /C and the command in an extra pair of quotes. With /S it strips just the first and
    // last quote, so a quoted program followed by a quoted argument survives. Others get /c and
    // the bare command; mycmd.exe shows that the whole file name must match, not only its end. The
    // interpreter's path is quoted in both forms because it may contain blanks.
    const struct {
        const wchar_t* interpreter;
        const wchar_t* command;
        const wchar_t* line;
    } cases[] = {
        {L"C:\\WINDOWS\\system32\\cmd.exe", L"\"C:\\Program Files\\cc.exe\" \"a b.c\"",
         L"\"C:\\WINDOWS\\system32\\cmd.exe\" /S /C \"\"C:\\Program Files\\cc.exe\" \"a b.c\"\""},
        {L"c:/tools/CMD.EXE", L"dir /w", L"\"c:/tools/CMD.EXE\" /S /C \"dir /w\""},
        {L"C:\\DOS\\COMMAND.COM", L"dir > x", L"\"C:\\DOS\\COMMAND.COM\" /c dir > x"},
        {L"D:\\tools\\mycmd.exe", L"dir", L"\"D:\\tools\\mycmd.exe\" /c dir"},
        {L"C:\\Program Files\\shell\\cmd.exe", L"", L"\"C:\\Program Files\\shell\\cmd.exe\" /S /C \"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(interpreter_command_line(c.interpreter, c.command), c.line);
    }
}

}  // namespace
}  // namespace zent
