// Tests of ZENT-RE.EXE itself: real commands with redirected standard files, status files and exit codes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "helpers/redirection_params.h"
#include "helpers/tests/program_launch_win.h"

namespace zent {
namespace {

// Converts in two calls: the first, given no buffer, returns the byte count, and the second fills
// a string of that size. Lengths are passed explicitly, so no terminator is counted. Empty text
// returns early because WideCharToMultiByte fails on a length of zero.
std::string to_oem(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string oem(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()), &oem[0], n,
                        nullptr, nullptr);
    return oem;
}

// The search goes on behind the inserted text, so a replacement that itself contains the pattern
// is not expanded again. The pattern must not be empty: it would match at every position and the
// loop would not end.
void replace_all(std::wstring& text, const std::wstring& from, const std::wstring& to) {
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

class RunnerProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = temp_folder(L"zent-re-");
        runner_ = program_folder() + L"ZENT-RE.EXE";
        // A fatal failure in SetUp skips the test body, while TearDown still runs.
        ASSERT_NE(GetFileAttributesW(runner_.c_str()), INVALID_FILE_ATTRIBUTES);
        // The probe runs from a folder as deep as a deep checkout gives, so that the command
        // lines hold long paths as they do in use.
        probe_root_ = temp_folder(L"zent-probe-");
        probe_dir_ = deep_folder(probe_root_, 200);
        probe_ = probe_dir_ + L"probe.exe";
        ASSERT_TRUE(CopyFileW((program_folder() + L"std_probe.exe").c_str(), probe_.c_str(), FALSE));
    }
    void TearDown() override {
        remove_folder(dir_);
        remove_folder(probe_root_);
    }

    // Gives a table row an empty folder, so that files of the row before cannot satisfy its
    // checks. The path changes, so "$D" must be expanded after this call, as write_params() does.
    void fresh_folder() {
        remove_folder(dir_);
        dir_ = temp_folder(L"zent-re-");
    }

    // Joins without a separator, so dir_ has to end in one; "$D" in commands relies on the same.
    std::wstring at(const std::wstring& name) const { return dir_ + name; }
    bool exists(const std::wstring& name) const {
        return GetFileAttributesW(at(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // Replaces an existing file. The assertion leaves only this helper, and the caller goes on.
    void write(const std::wstring& name, const std::string& bytes) const {
        HANDLE f = CreateFileW(at(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(f);
    }

    std::string read(const std::wstring& name) const {
        HANDLE f = CreateFileW(at(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        // The marker tells an absent file from an empty one, which reads as "". A file that
        // another process still holds open for writing cannot be opened with this share mode and
        // gives the marker too.
        if (f == INVALID_HANDLE_VALUE) return "<missing>";
        std::string bytes;
        char buffer[1024];
        DWORD got = 0;
        while (ReadFile(f, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
        CloseHandle(f);
        return bytes;
    }

    // "$P" in a command stands for the probe program, "$D" for the test folder.
    std::wstring command(std::wstring text) const {
        replace_all(text, L"$P", probe_);
        replace_all(text, L"$D", dir_);
        return text;
    }

    // Writes the parameter file (names relative to the test folder, where the runner runs).
    void write_params(const char* flags, const std::wstring& out, const std::wstring& in,
                      const std::wstring& err, const std::wstring& cmd,
                      const std::wstring& status = L"status.txt") const {
        RedirectionParameterFile p;
        // Flags are read by position, so the string needs three characters: "o-e" redirects output
        // and error but not input.
        p.redirect_output = flags[0] == 'o';
        p.redirect_input = flags[1] == 'i';
        p.redirect_error = flags[2] == 'e';
        p.output_file = to_oem(out);
        p.input_file = to_oem(in);
        p.error_file = to_oem(err);
        p.status_file = to_oem(status);
        // Only the command has its "$P" and "$D" expanded; the file names are written as given.
        p.command_line = to_oem(command(cmd));
        std::string bytes;
        const RedirectionFileCheck check = format_redirection_parameter_file(p, bytes);
        // A set of parameters that the formatter refuses still reaches the runner, in the same
        // order of lines, so that its own checks can be tested.
        if (check.ok()) {
            write(L"params.txt", bytes);
        } else {
            // Deliberately broken files are written by hand.
            std::string text = std::string(flags[0] == 'o' ? "o" : "-") + "\n" +
                               (flags[1] == 'i' ? "i" : "-") + "\n" + (flags[2] == 'e' ? "e" : "-") +
                               "\n" + p.output_file + "\n" + p.input_file + "\n" + p.error_file +
                               "\n" + p.status_file + "\n" + p.command_line + "\n";
            write(L"params.txt", text);
        }
    }

    // The quotes keep a path with blanks together as one argument.
    ProgramRun run_runner() const {
        return run_program(runner_, L"\"" + at(L"params.txt") + L"\"", dir_);
    }

    // fresh_folder() replaces dir_ during a test, but probe_ stays the same, so a command length
    // computed once from "$P" holds for later rows. probe_dir_ lies below probe_root_, and
    // removing the root removes both.
    std::wstring dir_, runner_, probe_root_, probe_dir_, probe_;
};

// Holds bare pointers, so strings built at run time, such as the padded commands, must outlive the
// table.
struct RedirectedRun {
    const char* name;
    const char* flags;
    const wchar_t* out;
    const wchar_t* in;
    const wchar_t* err;
    const wchar_t* command;
    const char* input;            // written to in.txt first (null: none)
    const wchar_t* out_file;      // file to check, or null
    // Compared only when out_file is set. "<missing>" demands that the file was not made, "" that
    // it exists and is empty.
    const char* out_text;
    const wchar_t* err_file;
    const char* err_text;
    // Two lines: the execution result, then the command's exit code. "0\r\n3\r\n" is a command
    // that ran and ended with 3; "1\r\n-1\r\n" means that nothing ran.
    const char* status;
    const char* console;          // what reaches the runner's own standard files (null: not
                                  // compared: the interpreter may remark on a line this long)
    bool touched;                 // ran.txt exists afterwards
};

TEST_F(RunnerProgramTest, RunsCommandsWithRedirectedStandardFiles) {
    // Commands padded with blanks to exactly the line limit and one character more.
    const std::wstring touch = L"\"$P\" --touch=ran.txt";
    // The padding is computed from the expanded command but added to the unexpanded one. With a
    // probe path of 230 characters, the 20 characters of the text become 248, and the limit less
    // 248 blanks are added. The expanded command must not exceed the limit, as the subtraction is
    // unsigned.
    const std::wstring longest = touch + std::wstring(REDIRECTION_LINE_LIMIT - command(touch).size(), L' ');
    const std::wstring padded = longest + L" ";
    const std::string too_long_message = "Invalid parameterfile: line 8 is longer than " +
                                         std::to_string(REDIRECTION_LINE_LIMIT) + " characters. Aborting.\r\n";
    // Rows that pass --touch but expect no ran.txt prove that the command was not started.
    const RedirectedRun cases[] = {
        {"output and error into files, result in the status file", "o-e", L"out.txt", L"-",
         L"err.txt", L"\"$P\" \"two words\" --stderr=oops --exit=3", nullptr, L"out.txt",
         "[two words]\r\n", L"err.txt", "oops\r\n", "0\r\n3\r\n", "", false},
        {"input from a file", "oi-", L"out.txt", L"in.txt", L"-", L"\"$P\" --stdin",
         "from file\r\nline two\r\n", L"out.txt", "from file\r\nline two\r\n", nullptr, nullptr,
         "0\r\n0\r\n", "", false},
        {"only output redirected; error stays the runner's", "o--", L"OUT.TXT", L"-", L"-",
         L"\"$P\" to-file --stderr=on-console --touch=ran.txt", nullptr, L"OUT.TXT", "[to-file]\r\n",
         nullptr, nullptr, "0\r\n0\r\n", "on-console\r\n", true},
        {"flag o with file - redirects nothing", "o--", L"-", L"-", L"-", L"\"$P\" plain", nullptr,
         nullptr, nullptr, nullptr, nullptr, "0\r\n0\r\n", "[plain]\r\n", false},
        {"command's own failure is no execution error", "--e", L"-", L"-", L"err.txt",
         L"\"$P\" --exit=5", nullptr, nullptr, nullptr, L"err.txt", "", "0\r\n5\r\n", "", false},
        {"directory missing: nothing runs", "o--", L"nodir\\out.txt", L"-", L"-",
         L"\"$P\" --touch=ran.txt", nullptr, nullptr, nullptr, nullptr, nullptr, "1\r\n-1\r\n", "",
         false},
        // Output was redirected before input failed; error was not tried.
        {"input file missing: nothing runs", "oie", L"out.txt", L"absent.txt", L"err.txt",
         L"\"$P\" --touch=ran.txt", nullptr, L"out.txt", "", L"err.txt", "<missing>",
         "1\r\n-1\r\n", "", false},
        {"OEM file name", "o--", L"M\u00fcll.txt", L"-", L"-", L"\"$P\" umlaut", nullptr,
         L"M\u00fcll.txt", "[umlaut]\r\n", nullptr, nullptr, "0\r\n0\r\n", "", false},
        {"interpreter's own syntax is the command's", "---", L"-", L"-", L"-",
         L"\"$P\" one > piped.txt & echo x> ran.txt", nullptr, L"piped.txt", "[one]\r\n",
         nullptr, nullptr, "0\r\n0\r\n", "", true},
        {"line of exactly the limit runs", "---", L"-", L"-", L"-", longest.c_str(), nullptr,
         nullptr, nullptr, nullptr, nullptr, "0\r\n0\r\n", nullptr, true},
        {"line over the limit fails the run", "o--", L"out.txt", L"-", L"-", padded.c_str(), nullptr,
         L"out.txt", "<missing>", nullptr, nullptr, "1\r\n-1\r\n",
         too_long_message.c_str(), false},
    };
    for (const RedirectedRun& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_folder();
        if (c.input) write(L"in.txt", c.input);
        write_params(c.flags, c.out, c.in, c.err, c.command);
        const ProgramRun run = run_runner();
        // A fatal failure here ends the whole test, so later rows are not tried; the EXPECT checks
        // below let them go on.
        ASSERT_TRUE(run.started);
        ASSERT_TRUE(run.ended);
        // Zero even in rows where the command fails or never starts: the outcome is told by the
        // status file alone.
        EXPECT_EQ(run.exit_code, 0u);
        // The runner deletes its parameter file, also when nothing ran.
        EXPECT_FALSE(exists(L"params.txt"));
        EXPECT_EQ(read(L"status.txt"), c.status);
        if (c.console) {
            EXPECT_EQ(run.output, c.console);
        }
        if (c.out_file) {
            EXPECT_EQ(read(c.out_file), c.out_text);
        }
        if (c.err_file) {
            EXPECT_EQ(read(c.err_file), c.err_text);
        }
        EXPECT_EQ(exists(L"ran.txt"), c.touched);
    }
}

TEST_F(RunnerProgramTest, OutputAndErrorIntoOneFileKeepBoth) {
    write_params("o-e", L"both.txt", L"-", L"both.txt", L"\"$P\" first --stderr=second");
    const ProgramRun run = run_runner();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 0u);
    const std::string both = read(L"both.txt");
    EXPECT_NE(both.find("[first]\r\n"), std::string::npos) << both;
    EXPECT_NE(both.find("second\r\n"), std::string::npos) << both;
    // The order of the two texts is left open, since the probe may hold back its buffered output
    // until its end. Each is searched for alone, and the total of 9 + 8 = 17 bytes rules out
    // overwritten or extra text.
    EXPECT_EQ(both.size(), std::string("[first]\r\nsecond\r\n").size()) << both;
}

// The steps share one folder and their order matters: status.txt must stay absent until the last
// step, the only one that leaves it.
TEST_F(RunnerProgramTest, ExitCodesWhenNoStatusCanBeLeft) {
    // Without an argument: 20 at once.
    ProgramRun run = run_program(runner_, L"", dir_);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 20u);
    EXPECT_EQ(run.output, "");

    // A missing parameter file: the message, 255, nothing else.
    run = run_runner();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 255u);
    EXPECT_EQ(run.output, "Cannot open parameterfile. Aborting.\r\n");
    EXPECT_FALSE(exists(L"status.txt"));

    // A command that removes the parameter file: 255 and no status.
    write_params("---", L"-", L"-", L"-", L"del \"$Dparams.txt\"");
    // The expanded "$Dparams.txt" is the same path that run_runner() passes, so the command
    // deletes the runner's own file.
    run = run_runner();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 255u);
    EXPECT_FALSE(exists(L"status.txt"));

    // A status file that cannot be made is skipped; the parameter file still goes.
    write_params("---", L"-", L"-", L"-", L"\"$P\" --touch=ran.txt", L"nodir\\status.txt");
    run = run_runner();
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_TRUE(exists(L"ran.txt"));
    EXPECT_FALSE(exists(L"params.txt"));

    // A parameter file that cannot be deleted: the run happens, then 255.
    write_params("---", L"-", L"-", L"-", L"\"$P\" --exit=4");
    // Sharing for reading lets the runner open the file, while the lack of FILE_SHARE_DELETE makes
    // its deletion fail as long as this handle is open.
    HANDLE held = CreateFileW(at(L"params.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    run = run_runner();
    // Closed before the assertions, so that a failure cannot leave the file locked when TearDown
    // removes the folder.
    CloseHandle(held);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 255u);
    // Unlike the step with del, the status is written here although the exit code is 255 as well.
    EXPECT_EQ(read(L"status.txt"), "0\r\n4\r\n");
    EXPECT_TRUE(exists(L"params.txt"));
}

TEST_F(RunnerProgramTest, UnusableComspecFallsBackToTheInterpreterOnThePath) {
    wchar_t saved[MAX_PATH * 2];
    // Returns 0 when the variable is not set, which the restoring call below turns into a
    // deletion.
    const DWORD had = GetEnvironmentVariableW(L"COMSPEC", saved, MAX_PATH * 2);
    SetEnvironmentVariableW(L"COMSPEC", at(L"no-such-shell.exe").c_str());
    write_params("o--", L"out.txt", L"-", L"-", L"\"$P\" fallback");
    const ProgramRun run = run_runner();
    // Restored before the first assertion, because a failed one leaves the test and later tests in
    // this process would keep the unusable value.
    SetEnvironmentVariableW(L"COMSPEC", had ? saved : nullptr);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_EQ(read(L"out.txt"), "[fallback]\r\n");
    EXPECT_EQ(read(L"status.txt"), "0\r\n0\r\n");
    // The fallback is silent: nothing reaches the runner's own standard files.
    EXPECT_EQ(run.output, "");
}

}  // namespace
}  // namespace zent
