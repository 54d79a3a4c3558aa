// Text replacement, construct lines, the disk-space argument, and the rules that decide
// where libraries and programs are looked for.
#include "app/frame_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/tests/frame_helpers_support.h"
#include "core/model/construct.h"

namespace zent {
namespace {

// --- replace_all_occurrences ---------------------------------------------------------------

struct ReplaceCase {
  const char* name;
  const char* text;
  const char* search;
  const char* replacement;
  std::size_t size;  // the buffer is exactly this large, so an overrun is caught
  // The number of replacements, 0 when nothing was found, or -1 when the result would not fit.
  int result;
  const char* after;
};

TEST(ReplaceAllOccurrences, ReplacesEveryOccurrenceOrNothing) {
  // Sizes count the terminator. Two times 12345 is 10 characters and fits 11 bytes; two times
  // 123456 needs 13 and is refused at 12. In the row with three placeholders, the text after two
  // replacements would need 28 of the 30 bytes and only the third brings it to 35. The expected
  // unchanged text means that the final length must be known before the first byte is changed. The
  // row x.x shows that inserted text is not searched again, as that would never end.
  const ReplaceCase cases[] = {
      {"two placeholders", "edit %FN% /l %FN%", "%FN%", "A.CPP", 64, 2, "edit A.CPP /l A.CPP"},
      {"exact case only", "%fn% %FN%", "%FN%", "X", 32, 1, "%fn% X"},
      {"shrinking", "<<long>> and <<long>>", "<<long>>", "s", 22, 2, "s and s"},
      {"deleting", "a--b--c", "--", "", 8, 2, "abc"},
      {"none found", "abc", "x", "yyyy", 4, 0, "abc"},
      {"replacement holds the search text", "x.x", "x", "xx", 6, 2, "xx.xx"},
      {"occurrences do not overlap", "aaa", "aa", "b", 4, 1, "ba"},
      {"result fills the buffer exactly", "%A%%A%", "%A%", "12345", 11, 2, "1234512345"},
      {"result one byte too long changes nothing", "%A%%A%", "%A%", "123456", 12, -1,
       "%A%%A%"},
      {"the last occurrence no longer fits: nothing changes", "x %V% %V% %V%", "%V%",
       "0123456789", 30, -1, "x %V% %V% %V%"},
      {"whole text replaced", "%V%", "%V%", "value", 6, 1, "value"},
  };
  for (const ReplaceCase& c : cases) {
    std::vector<char> buffer(c.size, '\0');
    // Strictly less, because the copy below takes the terminator along and needs one byte more
    // than the text.
    ASSERT_LT(std::strlen(c.text), c.size) << c.name;
    std::memcpy(buffer.data(), c.text, std::strlen(c.text) + 1);
    EXPECT_EQ(replace_all_occurrences(buffer.data(), c.search, c.replacement, c.size), c.result)
        << c.name;
    EXPECT_STREQ(buffer.data(), c.after) << c.name;
  }
}

TEST(ReplaceAllOccurrences, RefusesMissingArgumentsAndUnterminatedText) {
  char text[16] = "a %X% b";
  EXPECT_EQ(replace_all_occurrences(nullptr, "%X%", "1", 16), 0);
  EXPECT_EQ(replace_all_occurrences(text, nullptr, "1", sizeof text), 0);
  EXPECT_EQ(replace_all_occurrences(text, "%X%", nullptr, sizeof text), 0);
  // An empty search text would match at every position, so it counts as a missing argument.
  EXPECT_EQ(replace_all_occurrences(text, "", "1", sizeof text), 0);
  // A size of 0 gives 0, like a missing argument, and not the -1 of a text that does not end
  // within its size.
  EXPECT_EQ(replace_all_occurrences(text, "%X%", "1", 0), 0);
  EXPECT_STREQ(text, "a %X% b");

  // A size smaller than the text: the text does not end inside the buffer it claims.
  EXPECT_EQ(replace_all_occurrences(text, "%X%", "1", 5), -1);
  // The text has 7 characters, so the 5 bytes claimed above hold no terminator. The call gives up
  // without writing.
  EXPECT_STREQ(text, "a %X% b");
}

// --- construct_line, disk-space argument ---------------------------------------------------

TEST(ConstructLine, GivesTheKeptLineAndZeroForNull) {
  Construct construct{};
  construct.kind = KIND_STATEMENT;
  // 40321 lies above 32767: a result squeezed into a signed 16-bit number would come back as
  // -25215.
  construct.line = 40321;
  EXPECT_EQ(construct_line(&construct), 40321);
  construct.line = 0;
  EXPECT_EQ(construct_line(&construct), 0);
  // Null gives the same 0 as a construct whose line is 0, so a caller cannot tell the two apart by
  // the result.
  EXPECT_EQ(construct_line(nullptr), 0);
}

TEST(DiskSpaceArgument, OnlyLettersNameADrive) {
  struct Case {
    unsigned char drive;
    int result;
    const char* text;
  };
  // The refused characters include the direct neighbours of the letter ranges: @ before A, [ after
  // Z, the backquote before a and { after z. A comparison that is off by one shows up here. 0xC4
  // checks that a byte beyond ASCII is no drive letter.
  const Case cases[] = {
      {'C', 1, "C: "}, {'a', 1, "a: "}, {'Z', 1, "Z: "}, {'z', 1, "z: "},
      {0, 0, ""},      {'@', 0, ""},    {'[', 0, ""},    {'`', 0, ""},
      {'{', 0, ""},    {'3', 0, ""},    {':', 0, ""},    {0xC4, 0, ""},
  };
  for (const Case& c : cases) {
    // Filled beforehand, so a refused drive has to write the empty text itself. The longest
    // result, such as "C: " with its terminator, takes exactly these four bytes.
    char out[4] = "xyz";
    EXPECT_EQ(disk_space_argument(c.drive, out), c.result) << int(c.drive);
    EXPECT_STREQ(out, c.text) << int(c.drive);
  }
}

TEST(ReportOutOfDiskSpace, NamesTheDriveSystemModalOrShowsNothing) {
  struct Case {
    unsigned char drive;
    const char* message;  // null: no box
  };
  // The blank before the closing bracket belongs to the drive argument, "C: ". A character that is
  // no letter yields no argument, and then no box is shown.
  const Case cases[] = {
      {'C', "Out of disk space (drive C: ). Job cancelled."},
      {'d', "Out of disk space (drive d: ). Job cancelled."},
      {0, nullptr},
      {'5', nullptr},
      {'\\', nullptr},
  };
  for (const Case& c : cases) {
    // Built anew for each row, so the list starts empty and the previous host returns at the end
    // of the pass, also on the continue.
    CapturedBoxes captured;
    report_out_of_disk_space(c.drive);
    if (!c.message) {
      EXPECT_TRUE(captured.boxes.empty()) << int(c.drive);
      continue;
    }
    ASSERT_EQ(captured.boxes.size(), 1u) << int(c.drive);
    EXPECT_EQ(captured.boxes[0].text, c.message);
    EXPECT_EQ(captured.boxes[0].style, BOX_SYSTEM_MODAL | BOX_ICON_EXCLAMATION);
  }
}

// --- Libraries -----------------------------------------------------------------------------

TEST(OwnLibraries, AreKnownByFileNameInAnyCase) {
  struct Case {
    const char* name;
    int own;
  };
  // Only the part after the last backslash, slash or colon counts, and it must match as a whole:
  // one letter more in front or behind makes another library. The extension may be missing, but
  // .EXE or a further .OLD is not accepted.
  const Case cases[] = {
      {"ZENT-TB.DLL", 1},  {"zent-ftl.dll", 1},           {"Zent-Imp.Dll", 1},
      {"ZENT-PV.DLL", 1},  {"ZENT-TB", 1},                {"C:\\PROG\\ZENT-FTL.DLL", 1},
      {"sub/zent-pv.dll", 1}, {"D:zent-imp.dll", 1},      {"CTL3D.DLL", 0},
      {"ZENT-TBX.DLL", 0}, {"XZENT-TB.DLL", 0},           {"ZENT-TB.EXE", 0},
      {"ZENT-TB.DLL.OLD", 0}, {"", 0},                    {nullptr, 0},
  };
  // A null char pointer must not be streamed, so the label puts a word in its place.
  for (const Case& c : cases) EXPECT_EQ(is_own_library(c.name), c.own) << (c.name ? c.name : "null");
}

// A fake file system: the set of paths that exist.
std::set<std::string> g_existing;
// The comparison is exact, also in upper and lower case, so a row must spell its existing paths
// the way the plan builds them.
bool fake_exists(const char* path) { return g_existing.count(path) != 0; }

struct LoadCase {
  const char* name;
  const char* file;
  const char* directory;
  const char* install;
  std::vector<std::string> existing;
  // The places to try, in this order. In the rows below a refusal always goes with an empty list.
  std::vector<std::string> candidates;
  LoadRefusal refusal;
};

TEST(LibraryLoadPlan, FollowsTheSearchRules) {
  // The directory has 254 characters, so with BROWSE.DLL the path reaches 264. The name alone has
  // 260 and is refused already.
  const std::string long_dir = "C:\\" + std::string(250, 'd') + "\\";
  const std::string long_name = std::string(260, 'n');
  // Several rows place a tempting file that must not be used. In the first, the installed copy
  // exists, yet the given directory stays the only candidate. For ZENT-FTL.DLL the bare name
  // exists too but is not offered, since own libraries never go to the system's search. An
  // installation path that is too long therefore ends differently: BROWSE.DLL falls back to the
  // search, while ZENT-TB.DLL is refused.
  const LoadCase cases[] = {
      {"a directory is the only place tried", "BROWSE.DLL", "D:\\LIB\\", "C:\\ZENT\\",
       {"C:\\ZENT\\BROWSE.DLL"}, {"D:\\LIB\\BROWSE.DLL"}, LoadRefusal::none},
      {"a directory also rules for own libraries", "ZENT-TB.DLL", "D:\\LIB\\", "C:\\ZENT\\",
       {}, {"D:\\LIB\\ZENT-TB.DLL"}, LoadRefusal::none},
      {"installed copy first, then the search", "BROWSE.DLL", nullptr, "C:\\ZENT\\",
       {"C:\\ZENT\\BROWSE.DLL"}, {"C:\\ZENT\\BROWSE.DLL", "BROWSE.DLL"}, LoadRefusal::none},
      {"empty directory counts as none", "BROWSE.DLL", "", "C:\\ZENT\\", {}, {"BROWSE.DLL"},
       LoadRefusal::none},
      {"not installed: the system's search", "CTL3D.DLL", nullptr, "C:\\ZENT\\", {},
       {"CTL3D.DLL"}, LoadRefusal::none},
      {"own library from the installation directory only", "ZENT-FTL.DLL", nullptr,
       "C:\\ZENT\\", {"C:\\ZENT\\ZENT-FTL.DLL", "ZENT-FTL.DLL"}, {"C:\\ZENT\\ZENT-FTL.DLL"},
       LoadRefusal::none},
      {"own library missing there is never searched for", "zent-tb.dll", nullptr,
       "C:\\ZENT\\", {"zent-tb.dll"}, {}, LoadRefusal::not_in_installation_directory},
      {"own library without an installation directory", "ZENT-PV.DLL", nullptr, "", {}, {},
       LoadRefusal::not_in_installation_directory},
      {"a full path is taken as it stands", "C:\\ZENT\\zent-imp.dll", nullptr, "C:\\ZENT\\",
       {}, {"C:\\ZENT\\zent-imp.dll"}, LoadRefusal::none},
      {"a UNC path is taken as it stands", "\\\\srv\\share\\ZENT-TB.DLL", nullptr,
       "C:\\ZENT\\", {}, {"\\\\srv\\share\\ZENT-TB.DLL"}, LoadRefusal::none},
      {"installation path too long is not tried", "BROWSE.DLL", nullptr, long_dir.c_str(),
       {long_dir + "BROWSE.DLL"}, {"BROWSE.DLL"}, LoadRefusal::none},
      {"own library behind a too long installation path", "ZENT-TB.DLL", nullptr,
       long_dir.c_str(), {long_dir + "ZENT-TB.DLL"}, {}, LoadRefusal::name_too_long},
      {"directory and name too long", "BROWSE.DLL", long_dir.c_str(), "C:\\ZENT\\", {}, {},
       LoadRefusal::name_too_long},
      {"name too long is refused, not cut", long_name.c_str(), nullptr, "C:\\ZENT\\", {}, {},
       LoadRefusal::name_too_long},
      {"no name", "", nullptr, "C:\\ZENT\\", {}, {}, LoadRefusal::no_name},
      {"null name", nullptr, nullptr, "C:\\ZENT\\", {}, {}, LoadRefusal::no_name},
  };
  for (const LoadCase& c : cases) {
    // Replaces the whole set, so files of the row before do not exist for this one.
    g_existing = std::set<std::string>(c.existing.begin(), c.existing.end());
    LibraryLoadPlan plan = plan_library_load(c.file, c.directory, c.install, fake_exists);
    EXPECT_EQ(plan.candidates, c.candidates) << c.name;
    EXPECT_EQ(plan.refusal, c.refusal) << c.name;
  }
  // Leaves no files behind for a later test that uses the same fake.
  g_existing.clear();
}

// --- Programs ------------------------------------------------------------------------------

TEST(CommandLine, QuotesPathsWithBlanksAndRefusesOverlongLines) {
  struct Case {
    const char* program;
    const char* arguments;
    int result;
    std::string line;
  };
  const std::string args_fitting(515 - 8, 'a');  // with "tool.ex" and the blank: 515
  // The last two rows mark the limit: "tool.ex", a blank and 507 letters make 515 and pass, one
  // letter more in the program makes 516 and is refused. A tab in the path calls for quotes just
  // as a blank does, a path already in quotes gets no second pair, and null or empty arguments add
  // no trailing blank.
  const Case cases[] = {
      {"NOTEPAD.EXE", "A.CPP", 1, "NOTEPAD.EXE A.CPP"},
      {"C:\\Program Files\\Ed\\ed.exe", "/l 3 A.CPP", 1, "\"C:\\Program Files\\Ed\\ed.exe\" /l 3 A.CPP"},
      {"C:\\Tab\there\\x.exe", nullptr, 1, "\"C:\\Tab\there\\x.exe\""},
      {"\"C:\\Already Quoted\\x.exe\"", "-q", 1, "\"C:\\Already Quoted\\x.exe\" -q"},
      {"X.EXE", "", 1, "X.EXE"},
      {"X.EXE", nullptr, 1, "X.EXE"},
      {"tool.ex", args_fitting.c_str(), 1, "tool.ex " + args_fitting},
      {"tool.exe", args_fitting.c_str(), 0, ""},
  };
  for (const Case& c : cases) {
    // The old content shows that the line is written in every case: a refusal leaves it empty, not
    // unchanged.
    std::string line = "old";
    EXPECT_EQ(build_command_line(c.program, c.arguments, line), c.result) << c.program;
    EXPECT_EQ(line, c.line) << c.program;
    EXPECT_LE(line.size(), kMaxCommandLine);
  }
}

// A command line is started as its program and the rest of the line; a quoted program path
// keeps its blanks.
TEST(CommandLineSplit, TheProgramIsTheFirstWordOrTheQuotedPath) {
  struct Case {
    const char* command;
    const char* program;
    const char* arguments;
  };
  // The closing quote ends the program even when no blank follows, as in the row with -c directly
  // behind it. A missing closing quote lets the program run to the end of the line. Blanks and
  // tabs between program and arguments are dropped, but quotes within the arguments stay.
  const Case cases[] = {
      {"notepad.exe C:\\A.ERR", "notepad.exe", "C:\\A.ERR"},
      {"\"C:\\Program Files\\Ed\\ed.exe\" /l5 \"C:\\My Work\\A.WDX\"",
       "C:\\Program Files\\Ed\\ed.exe", "/l5 \"C:\\My Work\\A.WDX\""},
      {"cc.exe \t  -c x", "cc.exe", "-c x"},
      {"  ed", "ed", ""},
      {"\"unterminated path", "unterminated path", ""},
      {"\"C:\\CC.EXE\"-c", "C:\\CC.EXE", "-c"},
      {"", "", ""},
      {nullptr, "", ""},
  };
  for (const Case& c : cases) {
    // Both outputs start with old content, so a null or empty command has to clear them.
    std::string program = "old", arguments = "old";
    split_program_and_arguments(c.command, program, arguments);
    EXPECT_EQ(program, c.program) << (c.command ? c.command : "(null)");
    EXPECT_EQ(arguments, c.arguments) << (c.command ? c.command : "(null)");
  }
}

struct StartCase {
  const char* name;
  const char* program;
  const char* arguments;
  const char* directory;
  const char* install;
  std::vector<std::string> existing;
  // Complete command lines in the order in which they are tried, with the path already quoted
  // where it has blanks.
  std::vector<std::string> lines;
  StartRefusal refusal;
};

TEST(ProgramStartPlan, FollowsTheSearchRules) {
  // Longer than the limit of 515 on its own, so no program name, however short, can make the line
  // fit.
  const std::string long_args(520, 'x');
  // Behind "ZENT-RE " the line has exactly 515 characters; behind "C:\ZENT\ZENT-RE " it would have
  // 523. The bare line would fit, but the plan must refuse instead of quietly starting a different
  // copy from the search.
  const std::string args_for_short_only(515 - 8, 'y');  // fits behind "ZENT-RE " only
  const std::string long_program(260, 'p');
  // The row with the full program path lists the installation directory and that path glued
  // together as an existing file. A plan that joined the two without looking would find it and
  // produce a second line. The empty directory in the same row counts as none.
  const StartCase cases[] = {
      {"a directory is the only place tried", "CC.EXE", "-c A.C", "D:\\BIN\\", "C:\\ZENT\\",
       {"C:\\ZENT\\CC.EXE"}, {"D:\\BIN\\CC.EXE -c A.C"}, StartRefusal::none},
      {"a directory with blanks is quoted", "CC.EXE", "A.C", "D:\\My Tools\\", "C:\\ZENT\\",
       {}, {"\"D:\\My Tools\\CC.EXE\" A.C"}, StartRefusal::none},
      {"installed copy first, then the search", "ZENT-RE.PIF", "C:\\TMP\\P.TMP", nullptr,
       "C:\\Zent Files\\", {"C:\\Zent Files\\ZENT-RE.PIF"},
       {"\"C:\\Zent Files\\ZENT-RE.PIF\" C:\\TMP\\P.TMP", "ZENT-RE.PIF C:\\TMP\\P.TMP"},
       StartRefusal::none},
      {"not installed: the system's search", "NOTEPAD.EXE", "A.CPP", nullptr, "C:\\ZENT\\", {},
       {"NOTEPAD.EXE A.CPP"}, StartRefusal::none},
      {"a full program path is not looked for in the installation directory",
       "C:\\Ed\\ed.exe", nullptr, "", "C:\\ZENT\\", {"C:\\ZENT\\C:\\Ed\\ed.exe"},
       {"C:\\Ed\\ed.exe"}, StartRefusal::none},
      {"too long for every place", "CC.EXE", long_args.c_str(), nullptr, "C:\\ZENT\\", {}, {},
       StartRefusal::line_too_long},
      {"too long for the installed copy: nothing else is started", "ZENT-RE",
       args_for_short_only.c_str(), nullptr, "C:\\ZENT\\", {"C:\\ZENT\\ZENT-RE"}, {},
       StartRefusal::line_too_long},
      {"too long with a directory", "CC.EXE", long_args.c_str(), "D:\\BIN\\", "", {}, {},
       StartRefusal::line_too_long},
      {"program text too long", long_program.c_str(), nullptr, nullptr, "C:\\ZENT\\", {}, {},
       StartRefusal::name_too_long},
      {"no program", "", "x", nullptr, "C:\\ZENT\\", {}, {}, StartRefusal::no_program},
  };
  for (const StartCase& c : cases) {
    g_existing = std::set<std::string>(c.existing.begin(), c.existing.end());
    ProgramStartPlan plan =
        plan_program_start(c.program, c.arguments, c.directory, c.install, fake_exists);
    EXPECT_EQ(plan.command_lines, c.lines) << c.name;
    EXPECT_EQ(plan.refusal, c.refusal) << c.name;
  }
  g_existing.clear();
}

TEST(InstallationDirectory, KeepsWhatFitsAndRefusesLongerTexts) {
  // The trailing backslash is part of the text, as file names are appended to it directly.
  ASSERT_EQ(set_installation_directory("C:\\ZENT\\"), 1);
  EXPECT_STREQ(installation_directory(), "C:\\ZENT\\");
  EXPECT_EQ(set_installation_directory(std::string(260, 'x').c_str()), 0);
  // A refused text leaves the earlier directory in force.
  EXPECT_STREQ(installation_directory(), "C:\\ZENT\\");
  // Null clears the directory, which also leaves the global empty for the tests that follow.
  ASSERT_EQ(set_installation_directory(nullptr), 1);
  EXPECT_STREQ(installation_directory(), "");
}

}  // namespace
}  // namespace zent
