// Job files, job records, program command files and command lines of the job and program products, byte for byte, and what a program's end means for the run.
#include "transfer/ft_jobs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace zent {
namespace {

// N is deduced from the array, so a bare pointer does not compile and the limit is the field's
// real size. A text needs room for its terminator, hence strictly less than N. A failed ASSERT
// returns from this helper alone: the caller goes on with the field unchanged.
template <std::size_t N>
void set(char (&field)[N], const char* text) {
  ASSERT_LT(std::strlen(text), N);
  std::strcpy(field, text);
}

// A send of C:\SRC\PROG.C, text, overwrite, user U1 and account A1, with every follow-up
// command set and naming the file.
TransferEntry send_entry() {
  // The value-initialisation zeroes all fields, so whatever is not set below counts as empty or
  // off. The two "never" texts sit in receive commands: a builder that picks a command for the
  // wrong direction puts "never" into its output and fails the comparison.
  TransferEntry e{};
  set(e.host, "HOST");
  set(e.vnx_command, "VNX NET 4");
  set(e.user_id, "U1");
  set(e.account, "A1");
  set(e.remote_file, "%LOCNAME%.SRC");
  set(e.local_file, "C:\\SRC\\PROG.C");
  set(e.remote_success_send, "OK %3");
  set(e.remote_failure_send, "BAD %REMFILE%");
  set(e.local_success_send, "copy %LOCFULLNAME% %LOCPATH%\\DONE");
  set(e.local_failure_send, "del %LOCFILE%");
  set(e.remote_success_receive, "never");
  set(e.local_failure_receive, "never");
  e.text = 1;
  e.send = 1;
  e.overwrite = 1;
  return e;
}

// The values differ from those of send_entry, so an expected text shows where a part came from.
// OPW in an output means the entry's own password was empty and the options' one stood in.
TransferOptions options() {
  TransferOptions o{};
  set(o.partner, "OPTPARTNER");
  set(o.user_id, "OU");
  set(o.account, "OA");
  set(o.logon_password, "OPW");
  set(o.profile, "OPROF");
  set(o.processor_name, "PROC1");
  set(o.product_directory, "C:\\WFT");
  return o;
}

// --- LOG-FT job files -----------------------------------------------------------------------

TEST(LogFtJobText, QltSendHasEveryLineInOrder) {
  TransferEntry e = send_entry();
  std::string text;
  // Left uninitialised on purpose of the check below: the builder has to write none on success
  // too, not just a reason on refusal.
  FieldProblem problem;
  // With true the connection is the entry's VNX command; with false it is the host name. The
  // remote name is expanded first (%LOCNAME% gives PROG, so PROG.SRC), and %3 and %REMFILE% in the
  // commands then stand for that expanded name.
  ASSERT_TRUE(logft_job_text(e, options(), true, &text, &problem));
  EXPECT_EQ(problem, FieldProblem::none);
  EXPECT_EQ(text,
            "-connect \"VNX NET 4\"\r\n"
            "-ident \"U1,A1,OPW\"\r\n"
            "-remote PROG.SRC\r\n"
            "-local \"C:\\SRC\\PROG.C\"\r\n"
            "-trans S\r\n"
            "-data t\r\n"
            "-write r\r\n"
            "-compress n\r\n"
            "-success \"OK PROG.SRC\"\r\n"
            "-fail \"BAD PROG.SRC\"\r\n"
            "-usuccess \"copy C:\\SRC\\PROG.C C:\\SRC\\DONE\"\r\n"
            "-ufail \"del PROG.C\"\r\n");
}

TEST(LogFtJobText, TcpReceiveWithPortProfileAndFilePassword) {
  TransferEntry e{};
  set(e.host, "HOST!2000");
  set(e.remote_file, "DATA.SET");
  set(e.local_file, "D:\\IN\\DATA.TXT");
  set(e.file_password, "FPW");
  set(e.profile, "MYPROF");
  set(e.remote_failure_receive, "X");
  // A profile replaces user, account and password in -ident. The fields left at zero give the
  // other branch of each switch: receive is R, binary is b and no overwrite is n. Commands that
  // are empty produce no line at all.
  e.use_profile = 1;
  e.compress = 1;
  std::string text;
  // "HOST!2000" is split at the exclamation mark into the -rinet and -rport lines. The null last
  // argument shows that a caller may leave out the reason.
  ASSERT_TRUE(logft_job_text(e, options(), false, &text, nullptr));
  EXPECT_EQ(text,
            "-rinet HOST\r\n"
            "-rport 2000\r\n"
            "-ident \"MYPROF\"\r\n"
            "-remote DATA.SET\r\n"
            "-password \"FPW\"\r\n"
            "-local \"D:\\IN\\DATA.TXT\"\r\n"
            "-trans R\r\n"
            "-data b\r\n"
            "-write n\r\n"
            "-compress y\r\n"
            "-fail \"X\"\r\n");
}

TEST(LogFtJobText, HostWithoutPortAndIdentWithoutAnyPassword) {
  TransferEntry e = send_entry();
  TransferOptions o = options();
  o.logon_password[0] = 0;
  std::string text;
  ASSERT_TRUE(logft_job_text(e, o, false, &text, nullptr));
  // Cutting the text at "-remote" compares the connection and identity lines alone. Without a port
  // there is no -rport line, and without a password -ident ends after the account, with no
  // trailing comma.
  EXPECT_EQ(text.substr(0, text.find("-remote")), "-rinet HOST\r\n-ident \"U1,A1\"\r\n");
  // The profile of the options stands in for an empty one of the entry.
  e.use_profile = 1;
  ASSERT_TRUE(logft_job_text(e, o, true, &text, nullptr));
  EXPECT_NE(text.find("-ident \"OPROF\"\r\n"), std::string::npos);
}

struct RefusedCase {
  const char* what;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*change)(TransferEntry*);
  FieldProblem problem;
};

// Texts that would add a line, end a quote early or be cut are refused, never written.
const RefusedCase kRefusedJobs[] = {
    {"line break in the password", [](TransferEntry* e) { set(e->logon_password, "a\r\n-local"); },
     FieldProblem::control_character},
    {"line break in the remote name", [](TransferEntry* e) { set(e->remote_file, "A\nB"); },
     FieldProblem::control_character},
    {"quote in the remote success command", [](TransferEntry* e) { set(e->remote_success_send, "say \"hi\""); },
     FieldProblem::quote},
    {"expansion beyond 1023 characters",
     [](TransferEntry* e) {
       // Nine times a local path of 200 characters.
       set(e->local_file, ("C:\\" + std::string(190, 'D') + "\\PROG.C").c_str());
       // The typed text is 9 times 13, or 117 characters, and passes the length check of set. It
       // is the expansion, 9 times 200 or 1800 characters, that exceeds 1023, so the limit has to
       // be applied after the placeholders are replaced.
       std::string many;
       for (int i = 0; i < 9; ++i) many += "%LOCFULLNAME%";
       set(e->local_success_send, many.c_str());
     },
     FieldProblem::too_long},
};

TEST(LogFtJobText, RefusesWhatCannotBePassedOn) {
  for (const RefusedCase& c : kRefusedJobs) {
    TransferEntry e = send_entry();
    c.change(&e);
    // The old content proves that a refusal empties the output, so a caller that overlooks the
    // result cannot write a leftover or half-built job.
    std::string text = "stale";
    FieldProblem problem = FieldProblem::none;
    EXPECT_FALSE(logft_job_text(e, options(), true, &text, &problem)) << c.what;
    EXPECT_EQ(problem, c.problem) << c.what;
    EXPECT_TRUE(text.empty()) << c.what;
  }
}

// The number is written as four lower-case hexadecimal digits with leading zeros, so 0xabc becomes
// 0abc. A backslash is added to the folder just when it has none.
TEST(JobFileNames, PathAndPatternWithAndWithoutClosingBackslash) {
  EXPECT_EQ(job_file_path("C:\\AWS", 1, kJobFileExtension), "C:\\AWS\\~ft0001.0");
  EXPECT_EQ(job_file_path("C:\\AWS\\", 0xabc, ".TMP"), "C:\\AWS\\~ft0abc.TMP");
  EXPECT_EQ(job_file_pattern("C:\\AWS", 0xfffe), "C:\\AWS\\~ftfffe.*");
}

// A folder that holds the given names: a pattern "~ftNNNN.*" finds any of its extensions.
JobFileExists folder_with(std::set<std::string> names) {
  // The set is captured by value because the returned function outlives the parameter.
  return [names](const std::string& pattern) {
    // Takes the part after the last backslash and drops the final asterisk. In "C:\AWS\~ft0001.*"
    // the backslash is at 6 and the size is 16, so 8 characters from 7 are kept: "~ft0001.". The
    // dot stays in the stem, so the whole number has to match.
    const std::string stem = pattern.substr(pattern.rfind('\\') + 1, pattern.size() - pattern.rfind('\\') - 2);
    for (const std::string& n : names) {
      if (n.compare(0, stem.size(), stem) == 0) return true;
    }
    return false;
  };
}

TEST(JobFileNames, FreeNumberSkipsEveryExtension) {
  // The search takes the lowest free number, not the one after the highest: with 1 and 2 in use it
  // gives 3, and with just 2 in use it gives 1. The optional third argument is where it starts.
  EXPECT_EQ(find_free_job_number("C:\\AWS", folder_with({"~ft0001.0", "~ft0002.TMP"})), 3);
  EXPECT_EQ(find_free_job_number("C:\\AWS", folder_with({"~ft0002.0"})), 1);
  EXPECT_EQ(find_free_job_number("C:\\AWS", folder_with({"~ft0001.0", "~ft0003.x"}), 2), 2);
  // Numbers run in hexadecimal: 9 is followed by a.
  std::set<std::string> nine;
  // Appending the decimal digit to three zeros gives a valid four-digit name for 1 to 9 only,
  // where decimal and hexadecimal agree.
  for (int i = 1; i <= 9; ++i) nine.insert("~ft000" + std::to_string(i) + ".0");
  EXPECT_EQ(find_free_job_number("C:\\AWS", folder_with(nine)), 0xa);
  // 0xfffe is the last number tried. When it is taken the result is 0, which is therefore never a
  // valid job number.
  EXPECT_EQ(find_free_job_number("C:\\AWS", folder_with({"~ftfffe.0"}), 0xfffe), 0) << "no number left";
}

// --- The job record ---------------------------------------------------------------------------

// The record's fields in order: offset and size (a size of 2 is a little-endian word).
constexpr std::size_t kRecordLayout[][2] = {
    {0, 2},      {2, 9},      {11, 2},    {13, 260},  {273, 55},   {328, 256},
    {584, 256},  {840, 129},  {969, 129}, {1098, 2},  {1100, 2},   {1102, 9},
    {1111, 9},   {1120, 70},  {1190, 20}, {1210, 10}, {1220, 2},
};
// The 17 fields adjoin without gaps: each offset plus its size is the next offset, up to 1220 + 2
// = 1222. That is why checking field by field covers every byte of the record.
constexpr std::size_t kRecordFields = sizeof kRecordLayout / sizeof kRecordLayout[0];

// The expected value of one field: a word, or a text followed by zeros to the field's end.
struct FieldValue {
  // Both constructors are implicit so that a braced list can mix words and texts. Words need the u
  // suffix: a plain 0 would fit the number and the pointer constructor equally well and not
  // compile.
  FieldValue(unsigned w) : word(w), is_word(true) {}
  FieldValue(const char* t) : text(t) {}
  unsigned word = 0;
  std::string text;
  bool is_word = false;
};

// Checks every byte of the record against the values of its fields, in layout order.
void expect_record(const TorvanJob& job, const std::vector<FieldValue>& values) {
  // The loop indexes values by field number, so a list of another length has to stop here. The
  // size check after it likewise keeps the reads inside the record.
  ASSERT_EQ(values.size(), kRecordFields);
  // Unsigned bytes matter for the word below: a signed byte above 0x7F would be extended with ones
  // and spoil the combined value.
  const auto* b = reinterpret_cast<const unsigned char*>(&job);
  ASSERT_EQ(sizeof job, kRecordLayout[kRecordFields - 1][0] + kRecordLayout[kRecordFields - 1][1]);
  for (std::size_t f = 0; f < kRecordFields; ++f) {
    const std::size_t offset = kRecordLayout[f][0], size = kRecordLayout[f][1];
    const FieldValue& v = values[f];
    if (v.is_word) {
      ASSERT_EQ(size, 2u) << "field at " << offset;
      EXPECT_EQ(b[offset] | (b[offset + 1] << 8), v.word) << "at " << offset;
      continue;
    }
    // Strictly less, so at least one zero byte must follow the text. The inner loop then demands
    // zeros up to the field's end, which catches leftovers behind a short text.
    ASSERT_LT(v.text.size(), size) << "field at " << offset;
    EXPECT_EQ(std::string(b + offset, b + offset + v.text.size()), v.text) << "at " << offset;
    for (std::size_t i = offset + v.text.size(); i < offset + size; ++i) {
      EXPECT_EQ(b[i], 0) << "byte " << i << " of the field at " << offset;
    }
  }
}

TEST(TorvanJobRecord, EveryFieldAtItsOffset) {
  TransferEntry e = send_entry();
  set(e.host, "PARTNER123");  // the product takes eight characters
  set(e.file_password, "FPW");
  e.compress = 1;
  TorvanJob job;
  // Filling the record with 0xAA first shows that fill_torvan_job writes all of it itself. A byte
  // it skipped would still hold 0xAA and fail the zero check.
  std::memset(&job, 0xAA, sizeof job);
  // The partner field has 9 bytes, so PARTNER123 is cut to 8 characters and a terminator rather
  // than refused. In the local commands %LOCFILE% is replaced, while %LOCFULLNAME% and %LOCPATH%
  // are passed on as typed.
  ASSERT_TRUE(fill_torvan_job(e, options(), &job, nullptr));
  // Local commands go to the job library without path names.
  expect_record(job, {1u, "PARTNER1", 0x16u, "C:\\SRC\\PROG.C", "PROG.SRC", "OK PROG.SRC",
                      "BAD PROG.SRC", "copy %LOCFULLNAME% %LOCPATH%\\DONE", "del PROG.C", 17u, 5u,
                      "U1", "A1", "OPW", "FPW", "", 1u});
}

TEST(TorvanJobRecord, ReceiveWithProfileAndTheOptionsDefaults) {
  TransferEntry e{};
  set(e.local_file, "C:\\IN\\A.B");
  set(e.remote_file, "REM");
  set(e.remote_success_send, "never");
  set(e.remote_failure_receive, "RF %1");
  // With a profile, its name takes the place of the logon password in the record, here OPROF from
  // the options. The entry's send command must not show up, since this is a receive.
  e.use_profile = 1;
  TorvanJob job;
  ASSERT_TRUE(fill_torvan_job(e, options(), &job, nullptr));
  // The options' partner cut to eight; no user or account with the profile.
  expect_record(job, {0u, "OPTPARTN", 0x17u, "C:\\IN\\A.B", "REM", "", "RF A", "", "", 18u, 7u, "",
                      "", "OPROF", "", "", 1u});
}

TEST(TorvanJobRecord, AnExpansionBeyondItsFieldRefusesTheTransfer) {
  TransferEntry e = send_entry();
  // 30 + 30 characters do not fit the remote name's 54.
  set(e.local_file, "C:\\IN\\ABCDEFGHIJKLMNOPQRSTUVWXYZ.ABC");
  set(e.remote_file, "%LOCFILE%%LOCFILE%");
  // The typed remote name has just 18 characters; the limit applies to the 60 it expands to.
  // Unlike the partner name, such a text is refused and not cut, since a shortened name would
  // address another file.
  TorvanJob job;
  FieldProblem problem;
  EXPECT_FALSE(fill_torvan_job(e, options(), &job, &problem));
  EXPECT_EQ(problem, FieldProblem::too_long);
  // A local command that grows beyond 128 characters likewise.
  e = send_entry();
  set(e.local_success_send, "%LOCFILE%%LOCFILE%%LOCFILE%%LOCFILE%%LOCFILE%%LOCFILE%%LOCFILE%%LOCFILE%%LOCFILE%%LOCFILE%");
  set(e.local_file, "C:\\IN\\ABCDEFGHIJKLMNOPQRSTUVWXYZ.ABC");
  // Ten names of 30 characters make 300, although the typed command is 90 long. Starting again
  // from send_entry keeps the remote name within its field, so the local command is the one cause.
  EXPECT_FALSE(fill_torvan_job(e, options(), &job, &problem));
  EXPECT_EQ(problem, FieldProblem::too_long);
  e = send_entry();
  set(e.logon_password, "a\rb");
  EXPECT_FALSE(fill_torvan_job(e, options(), &job, &problem));
  EXPECT_EQ(problem, FieldProblem::control_character);
}

// --- WFT and FTOS -----------------------------------------------------------------------------

TEST(WftCommandFile, QltSendAndTcpReceiveWithProfile) {
  TransferEntry e = send_entry();
  set(e.file_password, "FPW");
  e.overwrite = 0;
  e.compress = 1;
  TransferOptions o = options();
  std::string text;
  // False gives an -adr line and true an -hpar line for the host. Neither the logon password nor
  // the local commands appear in this file; the password travels on the command line instead.
  ASSERT_TRUE(wft_command_file(e, o, false, &text, nullptr));
  EXPECT_EQ(text,
            "-loc C:\\SRC\\PROG.C\r\n"
            "-rem PROG.SRC\r\n"
            "-type char\r\n"
            "-recf v\r\n"
            "-partner PROC1\r\n"
            "-adr HOST\r\n"
            "-user U1\r\n"
            "-account A1\r\n"
            "-rempwd FPW\r\n"
            "-compr on\r\n"
            "-mode n\r\n"
            "-scmd OK PROG.SRC\r\n"
            "-fcmd BAD PROG.SRC\r\n"
            "-batch on\r\n"
            "-list on\r\n");

  TransferEntry r{};
  set(r.host, "TCPHOST");
  set(r.local_file, "C:\\IN\\B.BIN");
  set(r.remote_file, "B");
  // With a profile the -user and -account lines are left out. Overwriting needs no line, whereas
  // its absence above gave "-mode n". The record format, "v" when the options have none, is now
  // taken from them.
  r.use_profile = 1;
  r.overwrite = 1;
  set(o.wft_record_format, "f");
  set(o.wft_record_size, "2048");
  ASSERT_TRUE(wft_command_file(r, o, true, &text, nullptr));
  EXPECT_EQ(text,
            "-dir from\r\n"
            "-loc C:\\IN\\B.BIN\r\n"
            "-rem B\r\n"
            "-recf f\r\n"
            "-partner PROC1\r\n"
            "-hpar TCPHOST\r\n"
            "-batch on\r\n"
            "-list on\r\n"
            "-spt off\r\n"
            "-len 2048\r\n");
}

TEST(WftCommandLine, ProfilePasswordAndBlanks) {
  TransferEntry e = send_entry();
  TransferOptions o = options();
  std::string line;
  ASSERT_TRUE(wft_command_line("C:\\WFT\\", "C:\\TEMP\\WFT1.TMP", e, o, &line, nullptr));
  EXPECT_EQ(line, "C:\\WFT\\WFT.EXE -dfl C:\\TEMP\\WFT1.TMP -passwd OPW");
  set(e.logon_password, "own pw");
  // Program, command file and password are quoted one by one, and just where they contain a blank.
  // The entry's own password wins over the options' one.
  ASSERT_TRUE(wft_command_line("C:\\Program Files\\WFT\\", "C:\\My Temp\\WFT1.TMP", e, o, &line, nullptr));
  EXPECT_EQ(line, "\"C:\\Program Files\\WFT\\WFT.EXE\" -dfl \"C:\\My Temp\\WFT1.TMP\" -passwd \"own pw\"");
  e.use_profile = 1;
  // An empty directory leaves the bare program name. The profile again displaces the password,
  // even though the entry still has one.
  ASSERT_TRUE(wft_command_line("", "W.TMP", e, o, &line, nullptr));
  EXPECT_EQ(line, "WFT.EXE -dfl W.TMP -user OPROF");
  o.logon_password[0] = 0;
  e.use_profile = 0;
  e.logon_password[0] = 0;
  ASSERT_TRUE(wft_command_line("", "W.TMP", e, o, &line, nullptr));
  EXPECT_EQ(line, "WFT.EXE -dfl W.TMP");
  set(e.logon_password, "a\"b");
  FieldProblem problem;
  // A quote is refused even in a password without blanks, which would not be quoted at all.
  EXPECT_FALSE(wft_command_line("", "W.TMP", e, o, &line, &problem));
  EXPECT_EQ(problem, FieldProblem::quote);
}

TEST(ProgramDirectory, OptionsThenEnvironmentWithClosingBackslash) {
  TransferOptions o = options();
  // The options' directory comes before the environment's, and a missing backslash is added so
  // that the program name can be appended directly. With neither, the empty result leads to a bare
  // program name on the command line.
  EXPECT_EQ(program_directory(o, "D:\\ENV"), "C:\\WFT\\");
  o.product_directory[0] = 0;
  EXPECT_EQ(program_directory(o, "D:\\ENV\\"), "D:\\ENV\\");
  EXPECT_EQ(program_directory(o, "D:\\ENV"), "D:\\ENV\\");
  EXPECT_EQ(program_directory(o, nullptr), "");
  EXPECT_STREQ(program_directory_variable(false), "WFTDIR");
  EXPECT_STREQ(program_directory_variable(true), "FTC97");
}

TEST(FtosCommandFile, UserCommandsAndBinary) {
  TransferEntry e = send_entry();
  set(e.file_password, "FPW");
  std::string text;
  // Commands stand in single quotes here, so the apostrophe is the character refused further down,
  // where the other builders refuse the double quote.
  ASSERT_TRUE(ftos_command_file(e, &text, nullptr));
  EXPECT_EQ(text, "u=U1\r\na=A1\r\nfp=FPW\r\ncmd='OK PROG.SRC'\r\ncmf='BAD PROG.SRC'\r\ncsys=R\r\n");
  TransferEntry r{};
  set(r.local_file, "C:\\B");
  r.use_profile = 1;
  ASSERT_TRUE(ftos_command_file(r, &text, nullptr));
  EXPECT_EQ(text, "ttr=BF\r\n");
  set(r.remote_failure_receive, "it's");
  FieldProblem problem;
  EXPECT_FALSE(ftos_command_file(r, &text, &problem));
  EXPECT_EQ(problem, FieldProblem::quote);
}

TEST(FtosCommandLine, InTheOrderGivenWithWindowAndMessage) {
  TransferEntry e = send_entry();
  TransferOptions o = options();
  std::string line;
  // The local file lies in the current directory passed in, so its bare name is enough; with
  // another directory the full path is written. The window and message numbers are given in
  // decimal: 0xC123 is 49443.
  ASSERT_TRUE(ftos_command_line("C:\\FT\\", "C:\\TEMP\\WFT2.TMP", e, o, "C:\\SRC", nullptr,
                                0x12345678u, 0xC123u, &line, nullptr));
  EXPECT_EQ(line, "C:\\FT\\FTD put PROG.C HOST PROG.SRC -so p=OPW -fC:\\TEMP\\WFT2.TMP win=305419896,49443");
  e.send = 0;
  e.overwrite = 0;
  e.use_profile = 1;
  ASSERT_TRUE(ftos_command_line("", "W.TMP", e, o, "C:\\OTHER", nullptr, 1, 2, &line, nullptr));
  EXPECT_EQ(line, "FTD get C:\\SRC\\PROG.C HOST PROG.SRC -s u=OPROF -fW.TMP win=1,2");
  // With use_profile set and no profile anywhere, neither u= nor p= is written: the options'
  // password does not step in.
  o.profile[0] = 0;
  ASSERT_TRUE(ftos_command_line("", "W.TMP", e, o, "C:\\OTHER", nullptr, 1, 2, &line, nullptr));
  EXPECT_EQ(line, "FTD get C:\\SRC\\PROG.C HOST PROG.SRC -s -fW.TMP win=1,2");
}

TEST(FtosCommandLine, LocalFileWithBlankIsItsShortForm) {
  TransferEntry e = send_entry();
  set(e.local_file, "C:\\My Files\\PROG.C");
  std::string line;
  FieldProblem problem;
  // This command line does not quote the local file, so a name with a blank needs a short form.
  // Without a function to supply one the transfer is refused.
  EXPECT_FALSE(ftos_command_line("", "W.TMP", e, options(), "C:\\", nullptr, 1, 2, &line, &problem));
  EXPECT_EQ(problem, FieldProblem::blank_without_short_form);
  // Answering for this one path also checks that the builder asks with the full name.
  ShortPathSeam seam = [](const std::string& path, std::string* out) {
    if (path != "C:\\My Files\\PROG.C") return false;
    *out = "C:\\MYFILE~1\\PROG.C";
    return true;
  };
  ASSERT_TRUE(ftos_command_line("", "W.TMP", e, options(), "C:\\", seam, 1, 2, &line, &problem));
  EXPECT_EQ(line, "FTD put C:\\MYFILE~1\\PROG.C HOST PROG.SRC -so p=OPW -fW.TMP win=1,2");
}

TEST(ProgramOutcome, ExitCodesAndFtosResults) {
  // The pairs around 0xC0000000 fix the border: from there on the outcome is no_report, just below
  // it is still an error.
  const struct {
    std::uint32_t code;
    RunOutcome outcome;
  } exits[] = {
      {0, RunOutcome::success},          {3, RunOutcome::nothing_further},
      {51, RunOutcome::stop},            {0xFFFF, RunOutcome::stop},
      {7, RunOutcome::error},            {1, RunOutcome::error},
      {0xBFFFFFFFu, RunOutcome::error},  {0xC0000000u, RunOutcome::no_report},
      {0xC0000005u, RunOutcome::no_report}, {0xFFFFFFFFu, RunOutcome::no_report},
  };
  for (const auto& c : exits) EXPECT_EQ(program_exit_outcome(c.code), c.outcome) << c.code;
  EXPECT_EQ(ftos_outcome(0), RunOutcome::success);
  EXPECT_EQ(ftos_outcome(1), RunOutcome::nothing_further);
  EXPECT_EQ(ftos_outcome(2), RunOutcome::error);
  // 51 stops the run as an exit code but is an ordinary error as an FTOS result, so the two
  // mappings cannot be merged.
  EXPECT_EQ(ftos_outcome(51), RunOutcome::error);
}

TEST(EntryIsRun, AllOrSelected) {
  TransferEntry e{};
  // The second argument set to 1 runs an entry whatever its selected flag says; with 0 the flag
  // decides.
  EXPECT_TRUE(entry_is_run(e, 1));
  EXPECT_FALSE(entry_is_run(e, 0));
  e.selected = 1;
  EXPECT_TRUE(entry_is_run(e, 0));
}

}  // namespace
}  // namespace zent
