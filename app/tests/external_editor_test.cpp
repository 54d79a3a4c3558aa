// The external editor without windows: the Editors dialog's checks, the editor's command
// line, reading edited files back (real files in a temporary folder) and whole editing
// passes with a recording stand-in for the editor process.
#include "app/external_editor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/child_process.h"
#include "app/tests/frame_helpers_support.h"
#include "core/platform/message_box.h"
#include "core/platform/texts.h"

namespace zent {
namespace {

namespace fs = std::filesystem;

// --- The Editors dialog ----------------------------------------------------------------------

struct ChoiceCase {
  // One row of the dialog check: the three commands and the default editor that go in, and the
  // refusal expected back.
  const char* name;
  const char* external;
  const char* source;
  const char* error;
  std::uint16_t default_editor;
  // Otherwise it is the id of the refused control: 71, 72 and 73 are the three command fields, 141
  // the default editor choice.
  int field;          // 0: OK passes
  unsigned message;
  // The placeholder that the message names as missing; empty for a message without one and for an
  // accepted choice.
  const char* argument;
};

// Builds settings from short literals. The copies are unbounded, so each command must fit its
// array with the terminating zero: 520 bytes for the external editor, 780 for the other two.
EditorSettings settings_with(const char* external, const char* source, const char* error,
                             std::uint16_t default_editor) {
  // Zeroed first, so that members without a parameter have a known value.
  EditorSettings s{};
  std::strcpy(s.external_editor, external);
  std::strcpy(s.source_file_editor, source);
  std::strcpy(s.error_file_editor, error);
  s.default_editor = default_editor;
  return s;
}

TEST(EditorsChoice, OkChecksTheFieldsInOrder) {
  // An empty command passes, a command that is not empty needs its own placeholder. The fields are
  // checked as 71, 72, 73: three times "ed" reports only 71. Default 2 needs an external command,
  // or 141 is refused.
  const ChoiceCase cases[] = {
      {"all empty", "", "", "", 0, 0, 0, ""},
      {"placeholders in any case", "ed %tempfile%", "ed %SourceFile%", "ed %ERRFILE% %LN%", 1, 0, 0, ""},
      {"external without %TEMPFILE%", "ed file.txt", "", "", 0, 71, 20625, "%TEMPFILE%"},
      {"blanks are a command", "   ", "", "", 0, 71, 20625, "%TEMPFILE%"},
      {"source without %SOURCEFILE%", "ed %TEMPFILE%", "ed %ERRFILE%", "", 0, 72, 20625, "%SOURCEFILE%"},
      {"error without %ERRFILE%", "", "ed %SOURCEFILE%", "ed %FN%", 0, 73, 20625, "%ERRFILE%"},
      {"first failing field wins", "ed", "ed", "ed", 2, 71, 20625, "%TEMPFILE%"},
      {"external default without a command", "", "", "", 2, 141, 20093, ""},
      {"external default with a command", "ed %TEMPFILE%", "", "", 2, 0, 0, ""},
  };
  for (const ChoiceCase& c : cases) {
    const EditorSettings choice = settings_with(c.external, c.source, c.error, c.default_editor);
    const EditorsCheck check = check_editors_choice(choice);
    EXPECT_EQ(check.field, c.field) << c.name;
    EXPECT_EQ(check.message, c.message) << c.name;
    EXPECT_EQ(check.argument, c.argument) << c.name;
    // Message 0 means accepted and has no text to look up; a refusal's message must exist in the
    // text table.
    if (c.message) {
      EXPECT_FALSE(text(c.message).empty()) << c.name;
    }
  }
}

TEST(EditorsChoice, AnAcceptedChoiceStoresAllAndTellsWhetherTheDefaultChanged) {
  // The default starts at 2, so that storing a choice with default 1 counts as a change.
  EditorSettings settings = settings_with("old %TEMPFILE%", "old %SOURCEFILE%", "", 2);
  settings.editor_end_message = 0xC123;
  // Field 71 is fine, field 72 is not: the dialog stays open. (That the settings keep
  // every value then is the dialog's part: its program test cancels after a refused OK.)
  EditorSettings choice = settings;
  std::strcpy(choice.external_editor, "new %TEMPFILE%");
  std::strcpy(choice.source_file_editor, "new");
  ASSERT_EQ(check_editors_choice(choice).field, 72);

  std::strcpy(choice.source_file_editor, "new %SOURCEFILE%");
  std::strcpy(choice.error_file_editor, "view %ERRFILE%");
  choice.default_editor = 1;
  ASSERT_EQ(check_editors_choice(choice).field, 0);
  // True because the default went from 2 to 1. The result tells only of the default: the commands
  // are stored whatever it says.
  EXPECT_TRUE(store_editors_choice(choice, settings));
  EXPECT_STREQ(settings.external_editor, "new %TEMPFILE%");
  EXPECT_STREQ(settings.source_file_editor, "new %SOURCEFILE%");
  EXPECT_STREQ(settings.error_file_editor, "view %ERRFILE%");
  EXPECT_EQ(settings.default_editor, 1);
  EXPECT_EQ(settings.editor_end_message, 0xC123);
  // The same default again is no change of the buttons.
  EXPECT_FALSE(store_editors_choice(choice, settings));
}

TEST(EditorsChoice, EachFieldEditsItsOwnSettingToItsFullLength) {
  // A full-length command written through each field's row lands whole in its own setting
  // and nowhere else.
  const struct {
    int field;
    int button;
    const char* placeholder;
    // The array size with the terminating zero, so the longest command has one character less: 519
    // for field 71, 779 for the others.
    std::size_t size;
  } expected[] = {{71, 3, "%TEMPFILE%", 520}, {72, 4, "%SOURCEFILE%", 780}, {73, 5, "%ERRFILE%", 780}};
  // The loop uses one index for both tables, so a field added to only one of them must stop the
  // test here.
  ASSERT_EQ(std::size(expected), std::size(editors_fields));
  for (std::size_t i = 0; i < std::size(editors_fields); ++i) {
    const EditorsField& f = editors_fields[i];
    EXPECT_EQ(f.field, expected[i].field);
    EXPECT_EQ(f.button, expected[i].button);
    EXPECT_EQ(text(f.placeholder), expected[i].placeholder);
    ASSERT_EQ(f.size, expected[i].size);
    EditorSettings settings{};
    // Each field gets its own fill letter, 'a', 'b' or 'c', so text that lands in the wrong
    // setting is recognised.
    std::string command(f.size - 1, static_cast<char>('a' + i));
    // Overwrites as many characters as the placeholder has, so the length stays at the maximum and
    // the command still passes the check below.
    command.replace(0, std::strlen(expected[i].placeholder), expected[i].placeholder);
    // The extra byte is the terminating zero; together they fill the array to its last byte.
    std::memcpy(f.text(settings), command.c_str(), command.size() + 1);
    const std::string external = settings.external_editor, source = settings.source_file_editor,
                      error = settings.error_file_editor;
    EXPECT_EQ(external, i == 0 ? command : "") << f.field;
    EXPECT_EQ(source, i == 1 ? command : "") << f.field;
    EXPECT_EQ(error, i == 2 ? command : "") << f.field;
    // The two other commands are empty and the default editor is 0, which the check accepts.
    EXPECT_EQ(check_editors_choice(settings).field, 0) << f.field;
  }
}

TEST(EditorsChoice, BrowseButtonsAndDoubleClicksFindTheirField) {
  // A field is found by its Browse button (3, 4, 5) as well as by its own id (71, 72, 73). Other
  // controls give null, which the loop turns into 0 to compare with the row.
  const struct {
    int control, field, button;
  } rows[] = {{3, 71, 3}, {71, 71, 3}, {4, 72, 4}, {72, 72, 4}, {5, 73, 5}, {73, 73, 5},
              {1, 0, 0}, {2, 0, 0}, {141, 0, 0}};
  for (const auto& r : rows) {
    const EditorsField* f = find_editors_field(r.control);
    EXPECT_EQ(f ? f->field : 0, r.field) << r.control;
    EXPECT_EQ(f ? f->button : 0, r.button) << r.control;
  }
}

// --- The command line ----------------------------------------------------------------------

TEST(ExternalEditorCommand, PlaceholdersFollowTheirCaseAndTheCaret) {
  // The spelling of the placeholder decides the case of the path: all lower or all upper converts
  // it, mixed case leaves it as it is. A path with a blank gets quotes unless the template already
  // has them.
  const struct {
    const char* name;
    const char* templ;
    const char* temp;
    TextPosition caret;
    const char* expected;
  } cases[] = {
      {"caret at line 0, column 4", "ed -l%LINE% -c%COLUMN% %TEMPFILE%", "C:\\T\\ZE1.TMP", {4, 0},
       "ed -l1 -c5 C:\\T\\ZE1.TMP"},
      {"no caret", "ed +%LINE%:%Column% %TEMPFILE%", "C:\\T\\ZE1.TMP", kNoTextPosition,
       "ed +1:1 C:\\T\\ZE1.TMP"},
      {"lower-case placeholder", "ed %tempfile%", "C:\\T\\ZE1.TMP", kNoTextPosition, "ed c:\\t\\ze1.tmp"},
      {"upper-case placeholder, blank in the path", "ed %TEMPFILE% -x", "C:\\My Temp\\ZE1.TMP", {0, 2},
       "ed \"C:\\MY TEMP\\ZE1.TMP\" -x"},
      {"template quotes it", "ed \"%TempFile%\"", "C:\\My Temp\\ZE1.TMP", {0, 2},
       "ed \"C:\\My Temp\\ZE1.TMP\""},
      {"two occurrences", "%TEMPFILE% %TEMPFILE%", "A", {0, 9}, "A A"},
      {"line 12, column 1", "ed %LINE%,%COLUMN%", "A", {0, 11}, "ed 12,1"},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(external_editor_command(c.templ, c.temp, c.caret, out)) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(ExternalEditorCommand, WhatDoesNotFitIsRefusedNotCut) {
  // 3 + 250 + 8 = 261 characters without a blank, so no quotes are added to the length.
  const std::string temp = "C:\\" + std::string(250, 'T') + "\\ZE1.TMP";
  // 519 characters fit exactly, one more does not.
  std::string templ = "%TEMPFILE% ";
  std::string out;
  // The path and the blank take 262 of the 519 characters, which leaves 257 for the filler.
  templ += std::string(519 - temp.size() - 1, 'x');
  ASSERT_TRUE(external_editor_command(templ.c_str(), temp.c_str(), kNoTextPosition, out));
  EXPECT_EQ(out.size(), 519u);
  templ += "x";
  // The limit holds for the expanded command: the template itself has only 269 characters here.
  EXPECT_FALSE(external_editor_command(templ.c_str(), temp.c_str(), kNoTextPosition, out));
  // The output still held the 519 characters of the call before; a refusal must clear it.
  EXPECT_TRUE(out.empty());
  // Occurrences past the first 260 characters are replaced too.
  templ = std::string(300, ' ') + "%TEMPFILE%";
  ASSERT_TRUE(external_editor_command(templ.c_str(), "C:\\Z.TMP", kNoTextPosition, out));
  EXPECT_EQ(out, std::string(300, ' ') + "C:\\Z.TMP");
}

// --- Files in a temporary folder ----------------------------------------------------------------

class EditorFiles : public ::testing::Test {
 public:
  // Each test gets its own folder. The blanks in its name matter: paths below it need quotes on a
  // command line, which the editing passes check.
  void SetUp() override {
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("zent ext editor " + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            std::to_string(++counter));
    // An earlier run may have left a folder of the same name behind.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code the removal does not throw, so a file that cannot be deleted does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  // Replaces the whole file. The stream closes on return, so a reader that follows sees all the
  // bytes.
  static void write(const std::string& path, const std::string& bytes) {
    // Binary, or Windows would turn each LF into CR LF and spoil the line ends and byte counts
    // under test.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // Returns the bytes unchanged; a file that cannot be opened gives an empty string.
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

// --- Reading back -----------------------------------------------------------------------------

using ReadBack = EditorFiles;

// Each line has its own letter, counted up from `fill`, so a part shows which line it came from.
// There is no line end after the last line: three lines of 15000 make 45004 bytes.
std::string lines_of(int count, int width, char fill) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i) out += "\r\n";
    out += std::string(static_cast<std::size_t>(width), static_cast<char>(fill + i));
  }
  return out;
}

TEST_F(ReadBack, PartsFollowTheLimitsAndLineEnds) {
  const std::string x29989(29989, 'x');
  // One statement may have 29989 bytes. With splitting, a read takes 29990 and is cut after its
  // last line end, which is dropped. For lines of 15000 the first read ends inside the b's, so the
  // cut falls after the a's and the next read starts with the first b. A text that fits one read
  // keeps its final line end.
  const struct {
    const char* name;
    std::string bytes;
    // False for a single statement: a text over the limit is then refused instead of cut.
    bool may_split;
    ReadBackStatus status;
    std::vector<std::string> parts;
  } cases[] = {
      {"tabs to multiples of 8", "a\tb\r\n12345678\tc\r\n\td", false, ReadBackStatus::parts,
       {"a       b\r\n12345678        c\r\n        d"}},
      {"three lines into five stay one part", "1\r\n2\r\n3\r\n4\r\n5", false, ReadBackStatus::parts,
       {"1\r\n2\r\n3\r\n4\r\n5"}},
      {"LF-only lines become CR LF", "a\nb\n", true, ReadBackStatus::parts, {"a\r\nb\r\n"}},
      {"empty file", "", false, ReadBackStatus::parts, {""}},
      {"29989 bytes for one statement", x29989, false, ReadBackStatus::parts, {x29989}},
      {"29990 bytes for one statement", x29989 + "y", false, ReadBackStatus::too_long, {}},
      {"29990 bytes without a line end", x29989 + "y", true, ReadBackStatus::parts, {x29989 + "y"}},
      {"cut after the last line end of each read", lines_of(3, 15000, 'a'), true, ReadBackStatus::parts,
       {std::string(15000, 'a'), std::string(15000, 'b'), std::string(15000, 'c')}},
      {"a CR as last byte of a read takes its LF along", x29989 + "\r\ntail", true,
       ReadBackStatus::parts, {x29989, "tail"}},
      {"a lone CR is a line end", std::string(20000, 'p') + "\rq" + std::string(15000, 'r'),
       true, ReadBackStatus::parts, {std::string(20000, 'p'), "q" + std::string(15000, 'r')}},
  };
  for (const auto& c : cases) {
    const std::string file = path("edited.tmp");
    write(file, c.bytes);
    ReadBackParts out;
    ASSERT_EQ(read_edited_text(file.c_str(), c.may_split, out), c.status) << c.name;
    // The indexing below relies on equal counts. A refused text must leave no parts at all.
    ASSERT_EQ(out.parts.size(), c.parts.size()) << c.name;
    for (std::size_t i = 0; i < c.parts.size(); ++i)
      EXPECT_EQ(std::string(out.parts[i]), c.parts[i]) << c.name << " part " << i;
  }
}

TEST_F(ReadBack, MoreThanThePartLimitIsUnreadable) {
  const std::string x29989(29989, 'x');
  const struct {
    const char* name;
    std::string bytes;
    // The most parts allowed. A cut that uses up the file starts no empty part, so 29989
    // characters and CR LF fit a limit of 1, while one more character needs a second part and
    // fails the whole read.
    std::size_t limit;
    ReadBackStatus status;
    std::size_t parts;
  } cases[] = {
      {"ends with a cut at the last allowed part", x29989 + "\r\n", 1, ReadBackStatus::parts, 1},
      {"one character after that cut", x29989 + "\r\ny", 1, ReadBackStatus::unreadable, 0},
      {"three parts, three allowed", lines_of(3, 15000, 'a'), 3, ReadBackStatus::parts, 3},
      {"three parts, two allowed", lines_of(3, 15000, 'a'), 2, ReadBackStatus::unreadable, 0},
      {"two full reads, two allowed", x29989 + "\r\n" + x29989 + "\r\n", 2, ReadBackStatus::parts, 2},
  };
  for (const auto& c : cases) {
    const std::string file = path("edited.tmp");
    write(file, c.bytes);
    ReadBackParts out;
    const ReadBackStatus status = read_edited_text(file.c_str(), true, out, c.limit);
    EXPECT_EQ(status, c.status) << c.name;
    if (status == ReadBackStatus::parts) {
      EXPECT_EQ(out.parts.size(), c.parts) << c.name;
    }
  }
}

TEST_F(ReadBack, AMissingFileIsUnreadable) {
  ReadBackParts out;
  EXPECT_EQ(read_edited_text(path("none.tmp").c_str(), true, out), ReadBackStatus::unreadable);
  EXPECT_TRUE(out.parts.empty());
}

// --- Editing passes -----------------------------------------------------------------------------

// The editor process as the seam sees it: each start is recorded, and its wait runs the
// next planned action on the temporary file (what the user did in the editor).
struct FakeEditor {
  // Recorded as the seam gets them: the program already split from its arguments and without its
  // quotes.
  struct Start {
    std::string program, arguments;
  };
  std::vector<Start> starts;
  std::vector<std::function<void()>> actions;  // one per start; missing: the editor changed nothing
  bool fail_start = false;
  // Makes the wait return false, as if WM_QUIT had ended it; the planned action has run by then.
  bool quit_in_wait = false;
  int waits = 0, closes = 0, raised = 0;
  bool windows_enabled = true;
  // Stays set once a wait has begun with the windows enabled, so one check after the pass covers
  // every wait.
  bool enabled_while_waiting = false;

  // The seam's functions are static and carry no object, so they find the fake of the running test
  // here.
  static FakeEditor* current;
  static void* start(const char* program, const char* arguments, ChildShow) {
    // Recorded before the failure is looked at, so a failed start counts as a start too.
    current->starts.push_back({program, arguments});
    if (current->fail_start) {
      message_box(IDS_CANNOT_EXECUTE, BOX_OK, 0, program);
      return nullptr;
    }
    // Serves only as a handle that is not null; the other functions ignore it and use `current`.
    return current;
  }
  static bool wait(void*) {
    FakeEditor& f = *current;
    if (f.windows_enabled) f.enabled_while_waiting = true;
    // The first wait takes action 0. Waits are counted, not starts: a start that failed has no
    // wait and uses up no action.
    const std::size_t n = static_cast<std::size_t>(f.waits++);
    // Runs inside the wait, so the file has its new content before the pass goes on to read it.
    if (n < f.actions.size() && f.actions[n]) f.actions[n]();
    return !f.quit_in_wait;
  }
  static void bring_to_top(void*) { ++current->raised; }
  static void close(void*) { ++current->closes; }
};
FakeEditor* FakeEditor::current = nullptr;

class EditingPass : public EditorFiles {
 public:
  void SetUp() override {
    // Must come first: path() below needs the folder.
    EditorFiles::SetUp();
    // The seam is global; TearDown puts this one back so that later tests do not call into a fake
    // that is gone.
    saved_seam_ = child_process();
    FakeEditor::current = &editor_;
    ChildProcess seam;
    seam.start = &FakeEditor::start;
    seam.wait = &FakeEditor::wait;
    seam.bring_to_top = &FakeEditor::bring_to_top;
    seam.close = &FakeEditor::close;
    set_child_process(seam);
    // The quoted program has a blank in its path, and the mixed-case placeholder keeps the file's
    // path as it is spelled.
    edit_.command_template = "\"C:\\Tools\\My Ed.exe\" -n%LINE% %TempFile%";
    edit_.temp_file = path("ZE 1.TMP");
    edit_.text = "int a;\r\nint b;";
    edit_.caret = {0, 1};
    host_.enable_windows = [this](bool enable) { editor_.windows_enabled = enable; };
    host_.replace_selection = [this](std::vector<char*>& parts) {
      // Counted even when the answer is a refusal, so tests can tell a refused edit from one that
      // was never offered.
      ++replaced_calls_;
      // Copies the text, so the checks do not depend on how long the buffers live.
      for (char*& p : parts) replaced_.emplace_back(p);
      return replace_answer_;
    };
  }
  void TearDown() override {
    set_child_process(saved_seam_);
    FakeEditor::current = nullptr;
    EditorFiles::TearDown();
  }
  // An action for one wait. The bytes are captured by value because it runs later; the file name
  // is read only then, so it follows a change of edit_.temp_file.
  std::function<void()> editor_writes(const std::string& bytes) {
    return [this, bytes] { write(edit_.temp_file, bytes); };
  }

  // These members are public because the failure cases reach them through an EditingPass&, which
  // protected access would not allow from a test's derived class.
  FakeEditor editor_;
  ExternalEdit edit_;
  ExternalEditorHost host_;
  std::vector<std::string> replaced_;
  int replaced_calls_ = 0;
  bool replace_answer_ = true;
  ChildProcess saved_seam_;
  CapturedBoxes boxes_;
};

TEST_F(EditingPass, AnEditComesBackIntoTheDiagram) {
  std::string seen_by_editor;
  editor_.actions.push_back([&] {
    // Reading during the wait shows that the text was in the file before the user could edit it.
    seen_by_editor = read(edit_.temp_file);
    write(edit_.temp_file, "int a;\r\n\tint c;\r\nint b;");
  });
  EXPECT_EQ(run_external_edit(edit_, host_), 1);
  EXPECT_EQ(seen_by_editor, "int a;\r\nint b;");
  ASSERT_EQ(editor_.starts.size(), 1u);
  EXPECT_EQ(editor_.starts[0].program, "C:\\Tools\\My Ed.exe");
  EXPECT_EQ(editor_.starts[0].arguments, "-n2 \"" + edit_.temp_file + "\"");
  EXPECT_EQ(editor_.raised, 1);
  EXPECT_EQ(editor_.closes, 1);
  EXPECT_FALSE(editor_.enabled_while_waiting);
  EXPECT_TRUE(editor_.windows_enabled);
  ASSERT_EQ(replaced_.size(), 1u);
  // The tab stood at column 0 and became eight blanks.
  EXPECT_EQ(replaced_[0], "int a;\r\n        int c;\r\nint b;");
  EXPECT_TRUE(boxes_.boxes.empty());
  // The temporary file stays for the next use (deleted at exit).
  EXPECT_TRUE(fs::exists(edit_.temp_file));
}

TEST_F(EditingPass, AnUnchangedTextOrAnEditorThatEndsAtOnceAppliesNothing) {
  // No action is planned, so the file still holds the text it was given; the pass finds no
  // difference and returns 0.
  EXPECT_EQ(run_external_edit(edit_, host_), 0);
  EXPECT_EQ(editor_.starts.size(), 1u);
  EXPECT_EQ(replaced_calls_, 0);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_TRUE(editor_.windows_enabled);
}

TEST_F(EditingPass, ALongTextOffersRetryAndCancelEndsTheLoop) {
  edit_.may_split = false;
  // One character over the 29989 that a single statement may have.
  const std::string long_text(29990, 'L');
  // Retry: the editor runs again on the same file; Cancel: it ends with nothing applied.
  editor_.actions = {editor_writes(long_text), nullptr, nullptr};
  // Used in order. The second start changes nothing, so the text is still too long and the
  // question comes again.
  boxes_.answers = {BUTTON_RETRY, BUTTON_CANCEL};
  EXPECT_EQ(run_external_edit(edit_, host_), 0);
  EXPECT_EQ(editor_.starts.size(), 2u);
  ASSERT_EQ(boxes_.boxes.size(), 2u);
  for (const ShownBox& box : boxes_.boxes) {
    EXPECT_EQ(box.text, text(IDS_MSG_TEXT_TOO_LONG));
    EXPECT_EQ(box.style & BOX_BUTTON_MASK, BOX_RETRY_CANCEL);
  }
  EXPECT_EQ(replaced_calls_, 0);
  // A retry does not write the original text again, so the user goes on from the long one.
  EXPECT_EQ(read(edit_.temp_file), long_text);
}

TEST_F(EditingPass, RetryLetsTheUserShortenTheText) {
  edit_.may_split = false;
  editor_.actions = {editor_writes(std::string(30000, 'L')), editor_writes("short")};
  // One answer is enough: the second text fits and brings no box.
  boxes_.answers = {BUTTON_RETRY};
  EXPECT_EQ(run_external_edit(edit_, host_), 1);
  EXPECT_EQ(editor_.starts.size(), 2u);
  ASSERT_EQ(replaced_.size(), 1u);
  EXPECT_EQ(replaced_[0], "short");
}

TEST_F(EditingPass, ALongTextOfAStatementListBecomesSeveralParts) {
  // 40002 bytes do not fit one read of 29990, so the text is cut after its only line end.
  editor_.actions = {editor_writes(lines_of(2, 20000, 'a'))};
  EXPECT_EQ(run_external_edit(edit_, host_), 1);
  ASSERT_EQ(replaced_.size(), 2u);
  EXPECT_EQ(replaced_[0], std::string(20000, 'a'));
  EXPECT_EQ(replaced_[1], std::string(20000, 'b'));
}

std::string upper(std::string text) {
  // The cast to unsigned char is needed: toupper is undefined for negative values, which a plain
  // char above 127 can have.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST_F(EditingPass, FailuresShowTheirMessageAndApplyNothing) {
  struct Case {
    const char* name;
    // Changes the defaults that the loop has just set up, so a case states only what differs.
    std::function<void(EditingPass&)> arrange;
    // The whole text of the one box shown; empty: no box from the pass itself.
    std::function<std::string(EditingPass&)> expected;
    // 0 when the pass fails before it reaches the editor, 1 when the failure comes with the start
    // or after it.
    std::size_t starts;
  };
  auto no_box = [](EditingPass&) { return std::string(); };
  const Case cases[] = {
      {"temporary file cannot be made",
       [](EditingPass& t) { t.edit_.temp_file = t.path("no such folder/ZE.TMP"); },
       // The command line as it would have run: %TEMPFILE% upper-cased, quoted for its blanks.
       [](EditingPass& t) {
         return "Unable to execute program ed \"" + upper(t.edit_.temp_file) +
                "\". Error creating temporary file.";
       },
       0},
      {"command does not fit",
       [](EditingPass& t) {
         t.edit_.command_template = "ed %TEMPFILE% -x";
         // The file name alone passes the 519 characters of a command line. The message then shows
         // the template, as there is no expanded command.
         t.edit_.temp_file = t.path("T") + std::string(520, 'T');
       },
       [](EditingPass& t) { return "Unable to execute program " + t.edit_.command_template + "."; }, 0},
      // The seam reports its own failure (the fake as the real one does, with the program).
      {"editor cannot be started", [](EditingPass& t) { t.editor_.fail_start = true; },
       [](EditingPass&) { return std::string("Unable to execute program ed."); }, 1},
      {"edited file gone",
       [](EditingPass& t) { t.editor_.actions = {[&t] { fs::remove(t.edit_.temp_file); }}; },
       [](EditingPass& t) { return "Unable to open " + t.edit_.temp_file + "."; }, 1},
      {"wait ended by WM_QUIT",
       [](EditingPass& t) {
         // The file is changed and readable, yet a wait that ended this way must apply nothing.
         t.editor_.quit_in_wait = true;
         t.editor_.actions = {t.editor_writes("changed")};
       },
       no_box, 1},
      {"diagram refuses the parts",
       [](EditingPass& t) {
         // The parts are offered and turned down: the pass returns 0 and adds no box of its own.
         t.replace_answer_ = false;
         t.editor_.actions = {t.editor_writes("changed")};
       },
       no_box, 1},
  };
  for (const Case& c : cases) {
    // Assigned in place, so FakeEditor::current still points at it. replaced_calls_ is
    // deliberately left alone: its total is checked after the loop.
    editor_ = FakeEditor{};
    edit_.command_template = "ed %TEMPFILE%";
    edit_.temp_file = path("ZE.TMP");
    replace_answer_ = true;
    boxes_.boxes.clear();
    c.arrange(*this);
    EXPECT_EQ(run_external_edit(edit_, host_), 0) << c.name;
    EXPECT_EQ(editor_.starts.size(), c.starts) << c.name;
    // Every way out must enable the windows again, or the program would stay locked after a
    // failure.
    EXPECT_TRUE(editor_.windows_enabled) << c.name;
    // Built after the pass, from the command and file name that the case arranged.
    const std::string expected = c.expected(*this);
    if (!expected.empty()) {
      ASSERT_EQ(boxes_.boxes.size(), 1u) << c.name;
      EXPECT_EQ(boxes_.boxes[0].text, expected) << c.name;
    } else {
      EXPECT_TRUE(boxes_.boxes.empty()) << c.name;
    }
  }
  // Only the last case reached the diagram.
  EXPECT_EQ(replaced_calls_, 1);
}

}  // namespace
}  // namespace zent
