// Starting transfers: symbolic names, batch escaping, the dispatch by product, and the DOS products' command files byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "transfer/ft_start.h"
#include "transfer/transfer_dialog.h"

namespace zent {
namespace {

// --- Symbolic names -----------------------------------------------------------------------------

struct ExpandCase {
  const char* text;
  const char* local;
  const char* remote;
  // The two switches work apart from each other. %LOCNAME%, %LOCEXT%, %LOCFILE%, %1 and %2 are
  // replaced even with both off; %3 and %REMFILE% need with_remote, and %LOCPATH%, %LOCDRIVE% and
  // %LOCFULLNAME% need with_path.
  bool with_remote, with_path;
  const char* expected;
};

// The rows pin down how a path is cut up. A root folder keeps its backslash ("C:\") while a deeper
// one loses it ("C:\SRC"), a bare file name has an empty path, and the dot in D:\A.B\FILE belongs
// to the folder, so the extension is empty. The ARC.TAR.GZ row holds whichever dot divides name
// from extension, so it does not settle that question.
TEST(SymbolicNames, ReplacesEachNameByItsValue) {
  const ExpandCase cases[] = {
      {"%LOCNAME%.SRC", "C:\\SRC\\PROG.C", "", false, false, "PROG.SRC"},
      {"%1.%2|%LOCEXT%|%LOCFILE%", "C:\\SRC\\PROG.C", "", false, false, "PROG.C|C|PROG.C"},
      {"%LOCPATH%", "C:\\PROG.C", "", false, true, "C:\\"},
      {"%LOCPATH%", "C:\\SRC\\PROG.C", "", false, true, "C:\\SRC"},
      {"[%LOCPATH%]", "PROG.C", "", false, true, "[]"},
      {"%LOCNAME%|%LOCEXT%|", "D:\\A.B\\FILE", "", false, true, "FILE||"},
      {"%1.%2", "C:\\SRC\\ARC.TAR.GZ", "", false, false, "ARC.TAR.GZ"},
      {"%LOCDRIVE% %LOCFULLNAME%", "C:\\SRC\\PROG.C", "", false, true, "C: C:\\SRC\\PROG.C"},
      // Without path names those stay as written; so do remote names without remote names.
      {"%LOCPATH% %LOCDRIVE% %LOCFULLNAME%", "C:\\SRC\\PROG.C", "", false, false,
       "%LOCPATH% %LOCDRIVE% %LOCFULLNAME%"},
      {"%3 %REMFILE%", "C:\\SRC\\PROG.C", "P.SRC", false, true, "%3 %REMFILE%"},
      {"del %3; rm %REMFILE%", "C:\\SRC\\PROG.C", "P.SRC", true, false, "del P.SRC; rm P.SRC"},
      // Lower case is no name; a name followed by digits is still the name.
      {"%locname% %10", "C:\\X.Y", "", false, false, "%locname% X0"},
      // One pass: a value holding a name is not searched again.
      {"%1", "C:\\D\\%2X.C", "", false, false, "%2X"},
      {"%3", "C:\\A.B", "%LOCNAME%", true, false, "%LOCNAME%"},
      {"%LOCFULLNAME%", "C:\\%LOCNAME%\\Q.C", "", false, true, "C:\\%LOCNAME%\\Q.C"},
      {"100% sure", "C:\\A.B", "", true, true, "100% sure"},
  };
  for (const ExpandCase& c : cases) {
    // Starts as false so that the check below passes only when the call itself has written true.
    bool fits = false;
    EXPECT_EQ(expand_symbolic_names(c.text, c.local, c.remote, c.with_remote, c.with_path, &fits), c.expected)
        << c.text << " for " << c.local;
    EXPECT_TRUE(fits) << c.text;
  }
  bool fits = false;
  // Null pointers for the text, the local path and the remote name count as empty strings, and an
  // empty result still fits.
  EXPECT_EQ(expand_symbolic_names(nullptr, nullptr, nullptr, true, true, &fits), "");
  EXPECT_TRUE(fits);
}

TEST(SymbolicNames, AResultBeyond1023CharactersIsRefusedNotCut) {
  // The length is chosen for the arithmetic below: 3 for the drive and root, 95 for the folder and
  // 4 for the rest. Changing the path means working out the limits again.
  const std::string local = "C:\\" + std::string(95, 'D') + "\\F.C";  // 102 characters
  bool fits = false;
  // 10 full names and 3 more characters: exactly 1023.
  std::string text;
  // Ten names are 130 characters as written and 1020 once replaced, so the limit is met by the
  // result and not by the text passed in.
  for (int i = 0; i < 10; ++i) text += "%LOCFULLNAME%";
  EXPECT_EQ(expand_symbolic_names((text + "abc").c_str(), local.c_str(), "", false, true, &fits).size(), 1023u);
  EXPECT_TRUE(fits);
  // One character more makes 1024. The result is then empty instead of the first 1023 characters,
  // because a shortened command could still run and do something else.
  EXPECT_EQ(expand_symbolic_names((text + "abcd").c_str(), local.c_str(), "", false, true, &fits), "");
  EXPECT_FALSE(fits);
  // The limit also holds for text without any name in it, where nothing grows.
  EXPECT_EQ(expand_symbolic_names(std::string(1024, 'x').c_str(), "C:\\A", "", false, false, &fits), "");
  EXPECT_FALSE(fits);
}

TEST(SymbolicNames, ForABatchLineOnlyTheInsertedValuesAreEscaped) {
  std::string out;
  // The same folder goes in twice with different results. Outside quotes R&D becomes R^&D; between
  // the quotes a caret would be taken literally, so '&' stays as it is. '%' is doubled, and the
  // '>' typed by the user keeps its meaning as a redirection.
  ASSERT_EQ(expand_symbolic_names_for_batch("copy %LOCFULLNAME% \"%LOCPATH%\\OLD\" >nul", "C:\\R&D\\A%B.C",
                                            nullptr, false, true, &out),
            FieldProblem::none);
  EXPECT_EQ(out, "copy C:\\R^&D\\A%%B.C \"C:\\R&D\\OLD\" >nul");
  // Each refusal names its own cause; the limit counts the escaped line, so a command that
  // fits only before '%' is doubled does not fit.
  const std::string near_limit = std::string(1000, 'x') + "%LOCFILE%";
  const struct {
    std::string text;
    const char* local;
    FieldProblem problem;
  } cases[] = {
      {std::string(1024, 'x'), "C:\\A", FieldProblem::too_long},
      {near_limit, "C:\\%%%%%%%%%%%%.C", FieldProblem::too_long},
      {"type %LOCFULLNAME%", "C:\\A\"B.C", FieldProblem::quote},
      {"type %LOCFULLNAME%", "C:\\MY FILES\\A.C", FieldProblem::blank},
  };
  for (const auto& c : cases) {
    // The filler shows that a refusal empties the output. This differs from escape_batch_field,
    // which leaves its output untouched when it refuses.
    out = "unchanged";
    EXPECT_EQ(expand_symbolic_names_for_batch(c.text.c_str(), c.local, nullptr, false, true, &out), c.problem)
        << c.local;
    EXPECT_EQ(out, "") << c.local;
  }
  // Six '%' instead of the longer run above bring the same command back under the limit.
  EXPECT_EQ(expand_symbolic_names_for_batch(near_limit.c_str(), "C:\\%%%%%%.C", nullptr, false, true, &out),
            FieldProblem::none);
  // 1000 characters, six '%' doubled to twelve and ".C" make 1014, which shows that the escaped
  // length is what was measured.
  EXPECT_EQ(out.size(), 1014u);
  // Inside quotes a blank stays part of the one argument.
  EXPECT_EQ(expand_symbolic_names_for_batch("type \"%LOCFULLNAME%\"", "C:\\MY FILES\\A.C", nullptr, false, true,
                                            &out),
            FieldProblem::none);
  EXPECT_EQ(out, "type \"C:\\MY FILES\\A.C\"");
}

// --- Escaping -------------------------------------------------------------------------------------

TEST(BatchEscaping, DataFieldsArriveUnchangedThroughTheInterpreter) {
  struct Case {
    const char* field;
    // Tells whether the caller will put the field between quotes. The interpreter reads & | < > ^
    // as plain characters there, so they get no caret, but it still replaces '%' there, so that is
    // doubled in both cases. A blank is accepted only when quoted, and a quote in neither case,
    // since it would end or open the quoted part.
    bool quoted;
    FieldProblem problem;
    // Null marks a refused field, for which the output has to keep its former content.
    const char* expected;
  } cases[] = {
      {"a%b&c", false, FieldProblem::none, "a%%b^&c"},
      {"a%b&c", true, FieldProblem::none, "a%%b&c"},
      {"R&D.C", false, FieldProblem::none, "R^&D.C"},
      {"x^y|z<w>v", false, FieldProblem::none, "x^^y^|z^<w^>v"},
      {"x^y|z<w>v", true, FieldProblem::none, "x^y|z<w>v"},
      {"plain.txt", false, FieldProblem::none, "plain.txt"},
      {"", false, FieldProblem::none, ""},
      {"say \"hi\"", true, FieldProblem::quote, nullptr},
      {"a\"b", false, FieldProblem::quote, nullptr},
      {"pw\r\ndel *.*", false, FieldProblem::control_character, nullptr},
      {"tab\there", true, FieldProblem::control_character, nullptr},
      {"del\x7f", false, FieldProblem::control_character, nullptr},
      {"a b", false, FieldProblem::blank, nullptr},  // would split into two arguments
      {"a b", true, FieldProblem::none, "a b"},
  };
  for (const Case& c : cases) {
    // The filler makes an untouched output visible; with an empty string a refusal could not be
    // told from the empty field, which is accepted.
    std::string out = "unchanged";
    EXPECT_EQ(escape_batch_field(c.field, c.quoted, &out), c.problem) << c.field;
    EXPECT_EQ(out, c.expected ? c.expected : "unchanged") << c.field;
  }
  // ftp reads its script itself: nothing is escaped there, a blank would split a field.
  EXPECT_EQ(check_script_field("a%b&c\"x\""), FieldProblem::none);
  // A line break would end the script line, and the rest would be read as a command of its own.
  EXPECT_EQ(check_script_field("pw\nquit"), FieldProblem::control_character);
  EXPECT_EQ(check_script_field("A B.C"), FieldProblem::blank);
}

// Quoting is not limited to blanks: the '&' in R&D also brings quotes, in place of a caret. A '%'
// is doubled and needs no quotes.
TEST(BatchEscaping, TheLibrarysOwnPathsAreQuotedWhenTheyHoldABlank) {
  EXPECT_EQ(batch_library_path("C:\\TEMP\\~FT.BAT"), "C:\\TEMP\\~FT.BAT");
  EXPECT_EQ(batch_library_path("C:\\Program Files\\Zent\\~ASK.COM"), "\"C:\\Program Files\\Zent\\~ASK.COM\"");
  EXPECT_EQ(batch_library_path("C:\\R&D\\~FT.BAT"), "\"C:\\R&D\\~FT.BAT\"");
  EXPECT_EQ(batch_library_path("C:\\100%\\~FT.BAT"), "C:\\100%%\\~FT.BAT");
}

TEST(BatchEscaping, ALocalPathWithABlankTakesItsShortForm) {
  // Stands in for the system's lookup of short names. It knows two paths and reports failure for
  // others; the second answer still holds a blank, so the caller has to check the short form and
  // not just the return value.
  const ShortPathSeam seam = [](const std::string& path, std::string* out) {
    if (path == "C:\\MY FILES\\A.C") *out = "C:\\MYFILE~1\\A.C";
    else if (path == "C:\\BAD SHORT\\A.C") *out = "C:\\BAD SH~1\\A.C";
    else return false;
    return true;
  };
  std::string out;
  // A path without a blank passes through unchanged, and no lookup function is needed for it.
  EXPECT_EQ(local_path_for_command_line("C:\\SRC\\A.C", nullptr, &out), FieldProblem::none);
  EXPECT_EQ(out, "C:\\SRC\\A.C");
  EXPECT_EQ(local_path_for_command_line("C:\\MY FILES\\A.C", seam, &out), FieldProblem::none);
  EXPECT_EQ(out, "C:\\MYFILE~1\\A.C");
  // Three ways lead to the same refusal: no lookup function at all, a lookup that fails, and a
  // short form that is itself not free of blanks.
  EXPECT_EQ(local_path_for_command_line("C:\\MY FILES\\A.C", nullptr, &out), FieldProblem::blank_without_short_form);
  EXPECT_EQ(local_path_for_command_line("C:\\NO FORM\\A.C", seam, &out), FieldProblem::blank_without_short_form);
  EXPECT_EQ(local_path_for_command_line("C:\\BAD SHORT\\A.C", seam, &out), FieldProblem::blank_without_short_form);
  // A control character is reported as such, although the lookup would also fail for this path.
  EXPECT_EQ(local_path_for_command_line("C:\\A\nB.C", seam, &out), FieldProblem::control_character);
}

// --- Dispatch -------------------------------------------------------------------------------------

TEST(StartDispatch, EachProductGoesToItsDriver) {
  // Names are compared without regard to case but as a whole: "DURMEX" without its bracketed part
  // matches no product and gives no route, just as an empty name does.
  const struct {
    const char* name;
    StartRoute route;
  } cases[] = {
      {"DURMEX (KRV)", StartRoute::dos_command_file},
      {"durmex (krv)", StartRoute::dos_command_file},
      {"LOG-FT QLT/KRX4 (LOGICS)", StartRoute::job_files},
      {"LOG-FT TCP/IP (LOGICS)", StartRoute::job_files},
      {"DFT (INTRA-SYS)", StartRoute::dos_command_file},
      {"WFT QLT (INTRA-SYS)", StartRoute::program_per_file},
      {"WFT TCP/IP (INTRA-SYS)", StartRoute::program_per_file},
      {"TORVAN-WIN 481x (CO&KOM)", StartRoute::job_library},
      {"KOVA-FT-DOS (COMPUTER-KONTOR)", StartRoute::dos_command_file},
      {"RDAC (CONWARE)", StartRoute::dos_command_file},
      {"LAN (Schneider&Koch)", StartRoute::dos_command_file},
      {"lan (excelan)", StartRoute::dos_command_file},
      {"FTOS (CCOM)", StartRoute::program_per_file},
      {"", StartRoute::none},
      {"DURMEX", StartRoute::none},
  };
  for (const auto& c : cases) EXPECT_EQ(start_route(product_from_name(c.name)), c.route) << c.name;
}

// --- DOS command files ----------------------------------------------------------------------------

// A list of entries and the options of one start, with the paths of a C:\TEMP temporary folder.
class DosCommandFileTest : public ::testing::Test {
 public:
  // The default paths hold no blanks or special characters, so they appear unquoted in the
  // expected lines. The partner is the host used for entries that leave their own host empty.
  DosCommandFileTest() {
    env.ft_bat = "C:\\TEMP\\~FT.BAT";
    env.ft1_bat = "C:\\TEMP\\~FT1.BAT";
    env.library_ask = "C:\\ZENT\\~ASK.COM";
    env.temp_ask = "C:\\TEMP\\~ASK.COM";
    put_text(options.partner, "HOST");
  }

  // The returned reference stays valid while further entries are added, and the tests rely on this
  // when they fill in an earlier entry later on.
  TransferEntry& add(const char* local, const char* remote, std::uint16_t send) {
    entries.emplace_back();
    TransferEntry& e = entries.back();
    put_text(e.local_file, local);
    put_text(e.remote_file, remote);
    // Non-zero sends the local file to the partner, zero fetches the remote one. This also decides
    // which of the success and failure commands of an entry are used.
    e.send = send;
    e.selected = 1;
    return e;
  }

  // Builds from the current state of the fixture on every call, so a test can change entries,
  // options or paths and build again to compare.
  DosCommandFiles build(TransferProduct product, const char* pre = "", const char* post = "") {
    DosBatchInput input;
    input.product = product;
    input.options = &options;
    // The input holds pointers into the fixture's list, not copies, so the list must not lose
    // entries before the build returns.
    for (const TransferEntry& e : entries) input.entries.push_back(&e);
    input.all = all;
    input.pre_processing = pre;
    input.post_processing = post;
    return build_dos_command_files(input, env);
  }

  // The expected bytes of a file from its lines.
  static std::string lines(std::initializer_list<const char*> list) {
    std::string out;
    for (const char* line : list) {
      // The separator goes in front of each line but the first, which leaves none at the end. It
      // depends on the text so far being non-empty, so the first line in a list must not be empty.
      if (!out.empty()) out += "\r\n";
      out += line;
    }
    return out;
  }

  // The data members are public because the table of spoiling functions further down reaches them
  // through a pointer to this class from a test derived from it; protected access would not
  // compile there.
  DosBatchEnvironment env;
  TransferOptions options{};
  // A deque, because appending to it leaves references to existing elements valid; a vector could
  // move them and break the references that add() has handed out.
  std::deque<TransferEntry> entries;
  // True runs the whole list whatever the entries' selected marks say; false runs only the marked
  // ones.
  bool all = true;
};

TEST_F(DosCommandFileTest, DurmexWritesEveryTransferWithItsErrorBranch) {
  // The three entries cover different branches. The first is text with overwriting, giving "-to",
  // and has only a local success command, so its failure branch goes straight to the question.
  TransferEntry& a = add("C:\\SRC\\PROG.C", "%LOCNAME%.SRC", 1);
  a.text = 1;
  a.overwrite = 1;
  put_text(a.host, "HOST");
  put_text(a.user_id, "U1");
  put_text(a.account, "A1");
  put_text(a.local_success_send, "copy %LOCFULLNAME% C:\\BAK");
  // A receive names the remote file first and the local one second. Compressed, binary and without
  // overwriting gives "-kbn", and DATA.%2 takes the extension of X.DAT to become DATA.DAT.
  TransferEntry& b = add("C:\\IN\\X.DAT", "DATA.%2", 0);
  b.compress = 1;
  put_text(b.host, "H2");
  put_text(b.user_id, "U2");
  put_text(b.account, "A2");
  put_text(b.file_password, "FP");
  // %3 stands for the remote name after its own expansion, so the partner gets "del DATA.DAT" and
  // not "del DATA.%2".
  put_text(b.remote_success_receive, "del %3");
  put_text(b.local_failure_receive, "echo failed %LOCFILE%");
  put_text(b.logon_password, "a%b&c");
  TransferEntry& c = add("C:\\SRC\\R&D.C", "%LOCFILE%", 1);
  c.text = 1;
  // With a profile, its quoted name from the options takes the place of user ID, account and
  // password. The entry sets no host, so the partner from the options is written.
  c.use_profile = 1;
  put_text(options.profile, "PROF");

  const DosCommandFiles files = build(TransferProduct::durmex, "echo start", "echo done");
  ASSERT_TRUE(files.ok);
  // The order of the lines matters. "if errorlevel" is true for the given code and any higher one,
  // so 111 must be tested before 110 or the second branch would catch both. The label ende stands
  // before the post-processing, which therefore runs after a stop as well. The batch file deletes
  // itself last, since the interpreter still reads lines from it until then.
  EXPECT_EQ(files.ft_bat, lines({
                              "@echo off",
                              "copy C:\\ZENT\\~ASK.COM C:\\TEMP\\~ASK.COM >nul",
                              "echo start",
                              "DOSXMV -to C:\\SRC\\PROG.C HOST!PROG.SRC U1,A1",
                              "if errorlevel 1 goto 1fail",
                              "copy C:\\SRC\\PROG.C C:\\BAK",
                              "goto 1end",
                              ":1fail",
                              "C:\\TEMP\\~ASK.COM \"Continue transfer with next file? (y/n)\"",
                              "if errorlevel 111 goto 1end",
                              "if errorlevel 110 goto ende",
                              ":1end",
                              "DOSXMV -kbn H2!DATA.DAT C:\\IN\\X.DAT U2,A2,a%%b^&c -p=FP -rs=\"del DATA.DAT\"",
                              "if errorlevel 1 goto 2fail",
                              "goto 2end",
                              ":2fail",
                              "echo failed X.DAT",
                              "C:\\TEMP\\~ASK.COM \"Continue transfer with next file? (y/n)\"",
                              "if errorlevel 111 goto 2end",
                              "if errorlevel 110 goto ende",
                              ":2end",
                              "DOSXMV -tn C:\\SRC\\R^&D.C HOST!R^&D.C \"PROF\"",
                              "if errorlevel 1 goto 3fail",
                              "goto 3end",
                              ":3fail",
                              "C:\\TEMP\\~ASK.COM \"Continue transfer with next file? (y/n)\"",
                              "if errorlevel 111 goto 3end",
                              "if errorlevel 110 goto ende",
                              ":3end",
                              ":ende",
                              "echo done",
                              "del C:\\TEMP\\~ASK.COM >nul",
                              "del C:\\TEMP\\~FT.BAT",
                          }));
  // This product needs one file only; the second is filled for the products whose ftp program
  // reads a script.
  EXPECT_EQ(files.ft1_bat, "");
}

TEST_F(DosCommandFileTest, TheTransferLineOfEachProductWithAllItsParts) {
  TransferEntry& e = add("C:\\A\\B.C", "B.%2", 1);
  e.compress = 1;
  e.overwrite = 1;
  put_text(e.host, "H");
  put_text(e.user_id, "U");
  put_text(e.account, "A");
  put_text(e.logon_password, "PW");
  put_text(e.file_password, "FP");
  put_text(e.remote_success_send, "ok %REMFILE%");
  // %1 becomes B, while the last '%' begins no name and stays. It is then doubled for the batch
  // file, giving "bad B 100%%".
  put_text(e.remote_failure_send, "bad %1 100%");
  // The products share the order of the parts but not their spelling: durmex writes -p=, -rs= and
  // -rf= with quotes around the value, while kova and dft join the value to the letter and quote
  // the whole argument. Those two also carry an extra f among the flags.
  const struct {
    TransferProduct product;
    const char* command;
    const char* line;
  } cases[] = {
      {TransferProduct::durmex, "", "DOSXMV -kbo C:\\A\\B.C H!B.C U,A,PW -p=FP -rs=\"ok B.C\" -rf=\"bad B 100%%\""},
      {TransferProduct::kova, "", "NCOPY -kbfo C:\\A\\B.C H!B.C U,A,PW -pFP \"-sok B.C\" \"-fbad B 100%%\""},
      {TransferProduct::dft, "", "DFT -kbfo C:\\A\\B.C H!B.C U,A,PW -pFP \"-sok B.C\" \"-fbad B 100%%\""},
      {TransferProduct::dft, "MYFT", "MYFT -kbfo C:\\A\\B.C H!B.C U,A,PW -pFP \"-sok B.C\" \"-fbad B 100%%\""},
  };
  for (const auto& c : cases) {
    // Set in every round because the options outlive it. An empty command leaves the product's own
    // program name, and MYFT replaces it without changing the rest of the line.
    put_text(options.dos_command, c.command);
    const DosCommandFiles files = build(c.product);
    ASSERT_TRUE(files.ok);
    // The line breaks on both sides make this match a complete line, and the check of its exit
    // code must follow directly.
    EXPECT_NE(files.ft_bat.find("\r\n" + std::string(c.line) + "\r\nif errorlevel 1 goto 1fail\r\n"),
              std::string::npos)
        << c.line << "\n" << files.ft_bat;
  }
}

// Labels carry the position in the list, not a count of the transfers that run: with the second
// entry left out, the third still jumps to 3fail.
TEST_F(DosCommandFileTest, OnlySelectedEntriesRunAndKeepTheirNumbers) {
  add("C:\\A.C", "A", 1).selected = 1;
  add("C:\\B.C", "B", 1).selected = 0;
  add("C:\\C.C", "C", 1).selected = 1;
  all = false;
  const DosCommandFiles files = build(TransferProduct::kova);
  ASSERT_TRUE(files.ok);
  EXPECT_NE(files.ft_bat.find("goto 1fail"), std::string::npos);
  EXPECT_EQ(files.ft_bat.find("C:\\B.C"), std::string::npos);
  EXPECT_EQ(files.ft_bat.find("2fail"), std::string::npos);
  EXPECT_NE(files.ft_bat.find(":3fail\r\n"), std::string::npos);
  all = true;
  // With the whole list running, the second entry's labels are back although it is still unmarked.
  EXPECT_NE(build(TransferProduct::kova).ft_bat.find(":2fail\r\n"), std::string::npos);
}

TEST_F(DosCommandFileTest, RdacExpandsTheRemoteName) {
  TransferEntry& a = add("C:\\SRC\\PROG.C", "%LOCNAME%.SRC", 1);
  a.overwrite = 1;
  put_text(a.host, "HOST");
  put_text(a.user_id, "U1");
  TransferEntry& b = add("C:\\IN\\X.DAT", "DATA.%2", 0);
  put_text(b.host, "H2");
  put_text(b.user_id, "U2");
  put_text(b.logon_password, "a%b&c");
  const DosCommandFiles files = build(TransferProduct::rdac, "echo start", "echo done");
  ASSERT_TRUE(files.ok);
  // Each transfer is a single line without an error branch, so there is no question to ask and its
  // program is not copied. The o or n after the remote name follows the overwrite mark. The first
  // entry has no password, and the '#' then follows the user ID directly.
  EXPECT_EQ(files.ft_bat, lines({
                              "echo start",
                              "RDAC put C:\\SRC\\PROG.C HOST PROG.SRC o U1 #",
                              "RDAC get C:\\IN\\X.DAT H2 DATA.DAT n U2 a%%b^&c #",
                              "RDMAIN s 1",
                              ":ende",
                              "echo done",
                              "del C:\\TEMP\\~FT.BAT",
                          }));
}

TEST_F(DosCommandFileTest, SchneiderWritesAScriptAndItsRunner) {
  add("C:\\SRC\\PROG.C", "%LOCNAME%.SRC", 1);
  add("C:\\IN\\X.DAT", "DATA.%2", 0);
  put_text(options.account, "ACC");
  put_text(options.user_id, "USR");
  put_text(options.partner, "PARTNER");
  DosCommandFiles files = build(TransferProduct::lan_schneider, "echo start", "echo done");
  ASSERT_TRUE(files.ok);
  // The first file is the script that ftp reads. The account comes from the options, as do the
  // user ID and password in the runner, and not from the entries. A put names the local file
  // first, a get the remote one.
  EXPECT_EQ(files.ft_bat, lines({"acct ACC", "put C:\\SRC\\PROG.C PROG.SRC", "get DATA.DAT C:\\IN\\X.DAT", "quit"}));
  // The second file is the batch file that runs ftp on the script and then deletes both, itself
  // last. An empty password is written as a pair of quotes, so that PARTNER does not slide into
  // its place.
  EXPECT_EQ(files.ft1_bat, lines({
                               "echo start",
                               "FTP -u USR \"\" PARTNER take C:\\TEMP\\~FT.BAT",
                               "echo done",
                               "del C:\\TEMP\\~FT.BAT",
                               "del C:\\TEMP\\~FT1.BAT",
                           }));
  // The password stands in the runner, which the interpreter reads, so it is escaped here. Fields
  // of the script itself would stay as they are.
  put_text(options.logon_password, "a%b&c");
  env.ft_bat = "C:\\MY TEMP\\~FT.BAT";
  env.ft1_bat = "C:\\MY TEMP\\~FT1.BAT";
  files = build(TransferProduct::lan_schneider);
  ASSERT_TRUE(files.ok);
  EXPECT_EQ(files.ft1_bat, lines({
                               "FTP -u USR a%%b^&c PARTNER take \"C:\\MY TEMP\\~FT.BAT\"",
                               "del \"C:\\MY TEMP\\~FT.BAT\"",
                               "del \"C:\\MY TEMP\\~FT1.BAT\"",
                           }));
}

// Three sends, each with the same host and login unless a case changes it.
class ExcelanTest : public DosCommandFileTest {
 protected:
  void add_three(const char* account) {
    // The remote names are chosen so that the first and third equal the local file name after
    // expansion, while %1.SRC turns into B.SRC and differs.
    const char* files[][2] = {{"C:\\SRC\\A.C", "A.C"}, {"C:\\SRC\\B.C", "%1.SRC"}, {"C:\\SRC\\C.C", "%LOCFILE%"}};
    for (auto& f : files) {
      TransferEntry& e = add(f[0], f[1], 1);
      e.text = 1;
      put_text(e.host, "HOST");
      put_text(e.user_id, "U");
      put_text(e.account, account);
      put_text(e.logon_password, "P");
    }
  }
};

TEST_F(ExcelanTest, TheSameHostAndLoginOpenOnce) {
  add_three("A");
  // Makes the middle file binary, so the transfer mode has to be switched there and back within
  // one login.
  entries[1].text = 0;
  const DosCommandFiles files = build(TransferProduct::lan_excelan, "echo start", "echo done");
  ASSERT_TRUE(files.ok);
  // One open and one user line serve all three transfers. A remote name equal to the local file's
  // own name is left out of the put line, so only B.SRC is written.
  EXPECT_EQ(files.ft_bat, lines({"open HOST", "user U P A", "ascii", "put C:\\SRC\\A.C", "binary",
                                 "put C:\\SRC\\B.C B.SRC", "ascii", "put C:\\SRC\\C.C", "bye"}));
  EXPECT_EQ(files.ft1_bat, lines({"echo start", "FTP < C:\\TEMP\\~FT.BAT", "echo done", "del C:\\TEMP\\~FT.BAT",
                                  "del C:\\TEMP\\~FT1.BAT"}));
}

TEST_F(ExcelanTest, AnEmptyAccountLogsInForEveryTransfer) {
  add_three("");
  const DosCommandFiles files = build(TransferProduct::lan_excelan);
  ASSERT_TRUE(files.ok);
  // The connection stays open and only the user line is repeated. The mode is set again after each
  // login, even though it was already ascii.
  EXPECT_EQ(files.ft_bat, lines({"open HOST", "user U P", "ascii", "put C:\\SRC\\A.C", "user U P", "ascii",
                                 "put C:\\SRC\\B.C B.SRC", "user U P", "ascii", "put C:\\SRC\\C.C", "bye"}));
}

TEST_F(ExcelanTest, AnotherHostIsClosedToAndLoggedInto) {
  add_three("A");
  // The hosts now run HOST, OTHER, HOST, OTHER. Each is compared with the one just before it, so
  // going back to an earlier host means close, open and a new login.
  put_text(entries[1].host, "OTHER");
  // A receive writes both names even when they are equal, unlike a put.
  TransferEntry& r = add("C:\\IN\\D.DAT", "%1.%2", 0);
  put_text(r.host, "OTHER");
  put_text(r.user_id, "U");
  put_text(r.account, "A");
  put_text(r.logon_password, "P");
  const DosCommandFiles files = build(TransferProduct::lan_excelan);
  ASSERT_TRUE(files.ok);
  EXPECT_EQ(files.ft_bat, lines({"open HOST", "user U P A", "ascii", "put C:\\SRC\\A.C",                   //
                                 "close", "open OTHER", "user U P A", "ascii", "put C:\\SRC\\B.C B.SRC",  //
                                 "close", "open HOST", "user U P A", "ascii", "put C:\\SRC\\C.C",         //
                                 "close", "open OTHER", "user U P A", "binary", "get D.DAT C:\\IN\\D.DAT", "bye"}));
}

// ftp stores a put file under the name its line gives: after the 8.3 form that is no longer
// the local file's own name, so the remote name is written.
TEST_F(ExcelanTest, AShortFormOfTheLocalNameIsFollowedByTheRemoteName) {
  // In the first path the file name itself gets a short form, in the second only the folder does.
  // The remote name is therefore needed in the first put line and left out of the second.
  for (const char* local : {"C:\\MY FILES\\LONGNAME1.C", "C:\\MY FILES\\A.C"}) {
    TransferEntry& e = add(local, "%LOCFILE%", 1);
    e.text = 1;
    put_text(e.user_id, "U");
  }
  env.short_path = [](const std::string& path, std::string* out) {
    *out = path == "C:\\MY FILES\\LONGNAME1.C" ? "C:\\MYFILE~1\\LONGNA~1.C" : "C:\\MYFILE~1\\A.C";
    return true;
  };
  const DosCommandFiles files = build(TransferProduct::lan_excelan);
  ASSERT_TRUE(files.ok);
  EXPECT_EQ(files.ft_bat, lines({"open HOST", "user U", "ascii", "put C:\\MYFILE~1\\LONGNA~1.C LONGNAME1.C",
                                 "user U", "ascii", "put C:\\MYFILE~1\\A.C", "bye"}));
}

TEST_F(DosCommandFileTest, LinesAreOemWithCrLfBetweenThemAndNoneAtTheEnd) {
  // The byte C4 is a capital A with umlaut in the Windows code page and has to arrive as 8E, its
  // OEM code, or DOS would look for another file.
  add("C:\\SRC\\M\xC4RZ.C", "%LOCFILE%", 1).text = 1;
  const DosCommandFiles files = build(TransferProduct::rdac);
  ASSERT_TRUE(files.ok);
  EXPECT_NE(files.ft_bat.find("C:\\SRC\\M\x8ERZ.C"), std::string::npos);
  EXPECT_EQ(files.ft_bat.find('\xC4'), std::string::npos);
  // Guards the subtraction below, which would wrap round for a shorter text.
  ASSERT_GE(files.ft_bat.size(), 2u);
  EXPECT_NE(files.ft_bat.substr(files.ft_bat.size() - 2), "\r\n");
  // The last line has 19 characters and the line break before it two, which makes 21.
  EXPECT_EQ(files.ft_bat.substr(files.ft_bat.size() - 21), "\r\ndel C:\\TEMP\\~FT.BAT");
}

TEST_F(DosCommandFileTest, LocalPathsWithABlankAndTheLibrarysPathsWithABlank) {
  TransferEntry& e = add("C:\\MY FILES\\A.C", "%LOCFILE%", 1);
  put_text(e.local_success_send, "echo %LOCFULLNAME%");
  env.library_ask = "C:\\Program Files\\Zent\\~ASK.COM";
  // Without a lookup function the local path cannot lose its blank, so the start is refused. The
  // blank in the library's own path is no obstacle, because that one is quoted.
  DosCommandFiles files = build(TransferProduct::durmex);
  EXPECT_FALSE(files.ok);
  EXPECT_EQ(files.problem, FieldProblem::blank_without_short_form);
  // Entries are counted from 1 here, which leaves 0 free for causes outside the list.
  EXPECT_EQ(files.refused_entry, 1u);

  env.short_path = [](const std::string& path, std::string* out) {
    *out = path == "C:\\MY FILES\\A.C" ? "C:\\MYFILE~1\\A.C" : path;
    return true;
  };
  files = build(TransferProduct::durmex);
  ASSERT_TRUE(files.ok);
  EXPECT_NE(files.ft_bat.find("\r\ncopy \"C:\\Program Files\\Zent\\~ASK.COM\" C:\\TEMP\\~ASK.COM >nul\r\n"),
            std::string::npos);
  // The remote name keeps the long name's parts; the line names the short form.
  EXPECT_NE(files.ft_bat.find("\r\nDOSXMV -bn C:\\MYFILE~1\\A.C HOST!A.C ,\r\n"), std::string::npos) << files.ft_bat;
  // The user's own command names the file as the transfer line does.
  EXPECT_NE(files.ft_bat.find("\r\necho C:\\MYFILE~1\\A.C\r\n"), std::string::npos) << files.ft_bat;
}

// A field that the interpreter would read differently refuses the start and names the transfer.
TEST_F(DosCommandFileTest, UnsafeFieldsRefuseTheStart) {
  // The text has 243 characters as written. With the 55-character remote name of the second entry
  // it grows to 27 times 55, or 1485, and passes the limit only when expanded.
  const std::string many_remote = [] {
    std::string s;
    for (int i = 0; i < 27; ++i) s += "%REMFILE%";
    return s;
  }();
  const struct {
    const char* what;
    TransferProduct product;
    // A plain function pointer, so the lambdas in the table can capture nothing; the fixture and
    // the long command are handed in as arguments instead.
    void (*spoil)(DosCommandFileTest*, const std::string&);
    FieldProblem problem;
    // The position of the refused entry from 1 on, or 0 when no entry is to blame.
    std::size_t entry;
    bool in_options = false;  // charged to the file-transfer settings
  } cases[] = {
      {"CR LF in a user ID", TransferProduct::durmex,
       [](DosCommandFileTest* t, const std::string&) { put_text(t->entries[1].user_id, "U\r\ndel"); },
       FieldProblem::control_character, 2},
      {"quote in a remote command", TransferProduct::kova,
       [](DosCommandFileTest* t, const std::string&) { put_text(t->entries[0].remote_success_send, "say \"hi\""); },
       FieldProblem::quote, 1},
      {"quote in a password", TransferProduct::rdac,
       [](DosCommandFileTest* t, const std::string&) { put_text(t->entries[1].logon_password, "a\"b"); },
       FieldProblem::quote, 2},
      {"control character in a local command", TransferProduct::dft,
       [](DosCommandFileTest* t, const std::string&) { put_text(t->entries[1].local_success_send, "echo\x1a"); },
       FieldProblem::control_character, 2},
      {"remote command longer than 1023 when expanded", TransferProduct::durmex,
       [](DosCommandFileTest* t, const std::string& s) { put_text(t->entries[1].remote_failure_send, s.c_str()); },
       FieldProblem::too_long, 2},
      {"control character in the ftp script", TransferProduct::lan_excelan,
       [](DosCommandFileTest* t, const std::string&) { put_text(t->entries[1].logon_password, "p\nquit"); },
       FieldProblem::control_character, 2},
      {"control character in the runner's password", TransferProduct::lan_schneider,
       [](DosCommandFileTest* t, const std::string&) { put_text(t->options.logon_password, "p\r\n"); },
       FieldProblem::control_character, 0, true},
      {"control character in the script's account", TransferProduct::lan_schneider,
       [](DosCommandFileTest* t, const std::string&) { put_text(t->options.account, "A\nquit"); },
       FieldProblem::control_character, 0, true},
      {"blank in a password", TransferProduct::durmex,
       [](DosCommandFileTest* t, const std::string&) { put_text(t->entries[1].logon_password, "a b"); },
       FieldProblem::blank, 2},
      {"blank in a user ID", TransferProduct::rdac,
       [](DosCommandFileTest* t, const std::string&) { put_text(t->entries[0].user_id, "U V"); },
       FieldProblem::blank, 1},
      {"blank in a remote name of the ftp script", TransferProduct::lan_schneider,
       [](DosCommandFileTest* t, const std::string&) { put_text(t->entries[1].remote_file, "A B.C"); },
       FieldProblem::blank, 2},
      {"blank in the ftp login", TransferProduct::lan_excelan,
       [](DosCommandFileTest* t, const std::string&) { put_text(t->entries[0].user_id, "U V"); },
       FieldProblem::blank, 1},
      {"local command too long only once escaped", TransferProduct::durmex,
       [](DosCommandFileTest* t, const std::string&) {
         // Nine names of 99 characters fit (891), with 40 '%' each doubled they do not (1251).
         put_text(t->entries[0].local_file, ("C:\\SRC\\" + std::string(40, '%') + std::string(50, 'x') + ".C").c_str());
         std::string command;
         for (int i = 0; i < 9; ++i) command += "%LOCFULLNAME%";
         put_text(t->entries[0].local_success_send, command.c_str());
       },
       FieldProblem::too_long, 1},
  };
  for (const auto& c : cases) {
    // Each round starts afresh. The two option fields are cleared because some cases spoil them,
    // and a leftover would make the next round's first build fail.
    entries.clear();
    options.logon_password[0] = '\0';
    options.account[0] = '\0';
    add("C:\\SRC\\A.C", "%LOCFILE%", 1);
    put_text(add("C:\\SRC\\LONGNAME.C", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABC", 1).user_id, "U");
    // The same entries must build before they are spoiled, so the refusal that follows can only
    // come from the one changed field.
    ASSERT_TRUE(build(c.product).ok) << c.what;
    c.spoil(this, many_remote);
    const DosCommandFiles files = build(c.product);
    EXPECT_FALSE(files.ok) << c.what;
    EXPECT_EQ(files.problem, c.problem) << c.what;
    EXPECT_EQ(files.refused_entry, c.entry) << c.what;
    EXPECT_EQ(files.refused_in_options, c.in_options) << c.what;
    // A refusal gives back no partial file that could be written and run by mistake.
    EXPECT_EQ(files.ft_bat, "") << c.what;
  }
  entries.clear();
  add("C:\\SRC\\A.C", "%LOCFILE%", 1);
  // A refused command before the transfers has a cause of its own kind: it is charged neither to
  // an entry nor to the file-transfer settings.
  const DosCommandFiles pre = build(TransferProduct::durmex, "echo a\r\ndel *.*");
  EXPECT_EQ(pre.problem, FieldProblem::control_character);
  EXPECT_EQ(pre.refused_entry, 0u);
  EXPECT_FALSE(pre.refused_in_options);
}

}  // namespace
}  // namespace zent
