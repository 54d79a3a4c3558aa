// The project-browser library over fixture projects: definition and reference searches, their results, result lists per instance, row access, kind texts, out-of-memory at every step, and the path and text helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browser/pv_kit.h"
#include "browser/pv_kit_testing.h"
#include "browser/pv_library.h"
#include "browser/tests/pv_library_support.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"

namespace zent {
namespace {

using test::handle;
using test::ProjectFolder;
using test::project_text;
using test::RecordingHost;
using test::shapes_project;

// Drives the library through its public calls over a fixture project and compares results, copied
// rows, reported checks and the path buffer. A search goes through the fixture's browse, which
// fills a request around one shared path buffer; the rows it leaves in the library are then read
// back one step at a time. The kit's log and the injected failures are state outside the fixture,
// so it resets them around each test and finally demands balanced opens and closes and no memory
// left. Path and text helpers are tested without the fixture, on plain buffers.
struct Row {
  std::string kind, file;
  std::uint32_t line;
  bool operator==(const Row& o) const { return kind == o.kind && file == o.file && line == o.line; }
};
// Lets a failed comparison print the rows' contents; it has to stand in Row's namespace to be
// found by the test framework.
std::ostream& operator<<(std::ostream& out, const Row& r) {
  return out << "{" << r.kind << ", " << r.file << ", " << r.line << "}";
}

// Windows 1 and 2 belong to one English instance, window 3 to a German one; window 9 has
// no instance.
class PvBrowse : public ::testing::Test {
 protected:
  // Failures and log are cleared before the library is built, so the counts taken in TearDown
  // cover this test alone. The path buffer is set last, ready for the first search.
  void SetUp() override {
    pv_kit_clear_failures();
    global_memory_clear_failures();
    pv_kit_reset_log();
    project_ = folder_.write("APP.PVX", project_text(shapes_project()));
    host_.add_window(handle(1), handle(100));
    host_.add_window(handle(2), handle(100));
    host_.add_window(handle(3), handle(200), 49);
    library_ = std::make_unique<PvLibrary>(host_);
    set_project(project_);
  }
  void TearDown() override {
    // Failures still armed by a test that stopped early must not hit the clean-up below.
    global_memory_clear_failures();
    pv_kit_clear_failures();
    // The library goes before the count because its result lists hold memory blocks; counted
    // earlier, each test that left rows behind would fail.
    library_.reset();
    EXPECT_EQ(allocated_memory_blocks(), 0);
    expect_project_closed_once();
    EXPECT_EQ(host_.waits_open, 0);
  }

  void set_project(const std::string& path) { std::strcpy(path_, path.c_str()); }

  // Passes path_ itself and not a copy, because the library writes a project chosen in the dialog
  // back into this buffer. A test that causes that has to call set_project again if it needs the
  // old path.
  std::uint16_t browse(const char* symbol, std::uint16_t kind, void* window = handle(1)) {
    BrowseRequest request;
    request.window = window;
    request.lpszBrowser = path_;
    request.size = sizeof path_;
    request.symbol = symbol;
    request.eDefRef = kind;
    return library_->browse(request);
  }

  // Every row of the window's instance, read as the list dialog reads them.
  std::vector<Row> rows(void* window = handle(1)) {
    std::vector<Row> out;
    // Stops at the first result other than PTK_OK, so an empty list and a missing one both come
    // back as no rows. Where that difference matters, tests call get and look at the result. The
    // walk also moves the instance's current row.
    for (std::uint16_t r = get(RowStep::First, window); r == PTK_OK; r = get(RowStep::Next, window))
      out.push_back(last_row_);
    return out;
  }

  std::uint16_t get(RowStep step, void* window = handle(1)) {
    // The junk texts and 12345 make an output that a successful call left unwritten show up as a
    // wrong row. last_row_ is replaced on failure too, so it means something only after PTK_OK.
    char kind[50] = "junk", file[kPvPathMax] = "junk";
    std::uint32_t line = 12345;
    std::uint16_t r = library_->get_row(step, window, kind, sizeof kind, file, sizeof file, &line);
    last_row_ = {kind, file, line};
    return r;
  }

  Row row(const char* kind, const char* relative, std::uint32_t line) const {
    // An empty name stays empty instead of becoming the bare folder path: a definition without
    // source, "-" in the project file, is listed with no path.
    return {kind, *relative ? folder_.source(relative) : "", line};
  }

  // Every PVInit that opened the project has its one PVEnd, and no PVEnd found it closed.
  void expect_project_closed_once() {
    EXPECT_FALSE(pv_kit_is_open());
    std::size_t opened = 0, closed = 0, refused = 0;
    for (const PvLoggedCall& c : pv_kit_log()) {
      // A PVInit that failed opened nothing and needs no PVEnd, so it is left out. The log is not
      // cleared between searches, hence the totals cover all calls since SetUp and must balance
      // whenever this is called.
      if (c.call == PvCall::Init && c.result == _OK) ++opened;
      if (c.call == PvCall::End) ++(c.result == _OK ? closed : refused);
    }
    EXPECT_EQ(opened, closed);
    EXPECT_EQ(refused, 0u);
  }

  // Joins line and condition into one string, such as "1707 n > 0", so that a whole list can be
  // compared at once. The line numbers are those the library passes to the host.
  std::vector<std::string> checks() const {
    std::vector<std::string> out;
    for (const RecordingHost::Check& c : host_.checks) out.push_back(std::to_string(c.line) + " " + c.condition);
    return out;
  }

  ProjectFolder folder_;
  std::string project_;
  RecordingHost host_;
  // Has to be destroyed while host_ still lives, since unloading can report a check to it; the
  // declaration after host_ ensures that even without TearDown.
  std::unique_ptr<PvLibrary> library_;
  char path_[kPvPathMax] = {};
  Row last_row_;
};

TEST_F(PvBrowse, DefinitionsOfOneAndOfThreeAndClassMembers) {
  struct Case {
    const char* symbol;
    std::vector<Row> rows;
  };
  // "draw" finds the member Shape::draw by its last part, while "Shape" gives the class alone and
  // not its member. "paint" matches a plain, a member and a local subroutine, listed in the order
  // of their identities 10, 11 and 12.
  const std::vector<Case> cases = {
      {"draw_box", {row("Subroutine", "SRC\\BOX.C", 12)}},
      {"draw", {row("Subroutine", "SRC\\SHAPE.C", 40)}},
      {"Shape", {row("Class", "SRC\\SHAPE.H", 3)}},
      {"paint",
       {row("Subroutine", "SRC\\GFX.C", 10), row("Subroutine", "SRC\\WIN.C", 20), row("Local subroutine", "", 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    EXPECT_EQ(browse(c.symbol, search_def), PTK_OK);
    EXPECT_EQ(rows(), c.rows);
    expect_project_closed_once();
  }
  // Several definitions are a complete answer to a definition search, so no choice is asked for;
  // the host's default choice of -1 would have cancelled it.
  EXPECT_EQ(host_.choices_shown, 0);
  EXPECT_TRUE(host_.checks.empty());
}

TEST_F(PvBrowse, ReferencesListEachReferringObjectOnceAtAKnownLine) {
  // From main twice, from init at line 0, from reset by class 0x40 alone: main once remains.
  EXPECT_EQ(browse("draw_box", search_ref), PTK_OK);
  // Shape::draw stays although its class 0x41 contains the 0x40 that shut out reset: the remaining
  // bit 1 is enough. One definition of draw_box means no choice dialog.
  EXPECT_EQ(rows(), (std::vector<Row>{row("Subroutine", "MAIN.C", 7), row("Subroutine", "SRC\\SHAPE.C", 44)}));
  EXPECT_EQ(host_.choices_shown, 0);

  struct Choice {
    int row;
    std::uint16_t result;
    std::vector<Row> rows;
  };
  const std::vector<Choice> choices = {
      {1, PTK_OK, {row("Subroutine", "MAIN.C", 15)}},
      {0, PTK_OK, {row("Subroutine", "SRC\\INIT.C", 4)}},
      {2, PTK_NOT_FOUND, {}},
      {-1, PTK_CANCELLED, {}},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.row);
    host_.choice = c.row;
    host_.choices_shown = 0;
    EXPECT_EQ(browse("paint", search_ref), c.result);
    EXPECT_EQ(host_.choices_shown, 1);
    EXPECT_EQ(host_.choice_rows.size(), 3u);
    // The empty expectations also prove that the rows of the previous choice are gone after a
    // search that failed or was cancelled.
    EXPECT_EQ(rows(), c.rows);
    expect_project_closed_once();
  }
  // The project is closed before the dialog appears and opened again afterwards, so it is not held
  // open while the user decides.
  EXPECT_FALSE(host_.project_open_during_choice);
  EXPECT_TRUE(host_.checks.empty());
}

// The choice dialog serves messages: a Definition, References, Project or close that comes
// meanwhile (a toolbar button, an add-in) must leave the rows the dialog shows alone.
TEST_F(PvBrowse, ARequestWhileTheChoiceIsShownTouchesNothing) {
  std::vector<std::uint16_t> nested;
  host_.during_choice = [&] {
    nested.push_back(browse("draw_box", search_def));
    // This one would bring up the choice again and so run this callback again without end, were it
    // not refused before reaching the dialog.
    nested.push_back(browse("paint", search_ref));
    BrowseRequest request;
    request.window = handle(1);
    request.lpszBrowser = path_;
    request.size = sizeof path_;
    nested.push_back(library_->get_db_name(request));
    nested.push_back(library_->close(handle(1)));
  };
  host_.choice = 1;
  EXPECT_EQ(browse("paint", search_ref), PTK_OK);
  // Searches and the project request are refused as cancelled. close answers PTK_OK, yet the three
  // rows checked next show that it left the dialog's list alone.
  EXPECT_EQ(nested, (std::vector<std::uint16_t>{PTK_CANCELLED, PTK_CANCELLED, PTK_CANCELLED, PTK_OK}));
  EXPECT_EQ(host_.choice_rows.size(), 3u);
  EXPECT_TRUE(host_.project_dialogs.empty());
  EXPECT_EQ(rows(), (std::vector<Row>{row("Subroutine", "MAIN.C", 15)}));
  expect_project_closed_once();
  // The callback refers to the local nested, while host_ lives on in the fixture, so it is removed
  // before the test ends.
  host_.during_choice = nullptr;
  // Once the request has ended, the next one runs as ever.
  EXPECT_EQ(browse("draw_box", search_def), PTK_OK);
  EXPECT_EQ(rows(), (std::vector<Row>{row("Subroutine", "SRC\\BOX.C", 12)}));
}

TEST_F(PvBrowse, ResultsOfEveryOutcome) {
  // Has the same contents as the first project, so a search that moves to it through the dialog
  // still finds draw_box.
  const std::string other = folder_.write("OTHER.PVX", project_text(shapes_project()));
  struct Case {
    const char* name;
    std::function<void()> arrange;
    const char* symbol;
    std::uint16_t kind;
    std::uint16_t result;
    std::vector<std::string> checks;
    const char* path_after = nullptr;  // the project the dialog gave back; null: the path stays
  };
  // Failures are armed by call number. For "project gone after the choice" the first PVInit serves
  // the lookup of the definitions and the second follows the dialog, so failing number 2 hits the
  // reopening. For "chosen project cannot be opened" the third one fails when the chosen path is
  // already in the caller's buffer, which is why path_after is set there despite the error.
  const std::vector<Case> cases = {
      {"found", [] {}, "draw_box", search_def, PTK_OK, {}},
      {"no definition", [] {}, "nothing", search_def, PTK_NOT_FOUND, {}},
      {"no reference", [] {}, "counter", search_ref, PTK_NOT_FOUND, {}},
      {"other search kind", [] {}, "draw_box", 7, PTK_NOT_FOUND,
       {"394 lpBrowserData->eDefRef == search_ref || lpBrowserData->eDefRef == search_def"}},
      {"missing project, dialog cancelled", [&] { set_project(folder_.path("GONE.PVX")); }, "draw_box", search_def,
       PTK_CANCELLED, {}},
      {"missing project, another chosen", [&] {
         set_project(folder_.path("GONE.PVX"));
         host_.project_answers = {other};
       }, "draw_box", search_def, PTK_OK, {}, other.c_str()},
      {"chosen project cannot be opened", [&] {
         set_project(folder_.path("GONE.PVX"));
         host_.project_answers = {other};
         pv_kit_fail_at(PvCall::Init, 3);
       }, "draw_box", search_def, PTK_CANNOT_OPEN,
       {"356 PVInit (lpBrowserData->lpszBrowser, ((short)'E' << 8) | OM_REF | OM_FIX) == _OK"}, other.c_str()},
      {"choice cancelled", [&] { host_.choice = -1; }, "paint", search_ref, PTK_CANCELLED, {}},
      {"project gone after the choice", [&] {
         host_.choice = 1;
         pv_kit_fail_at(PvCall::Init, 2);
       }, "paint", search_ref, PTK_CANNOT_OPEN,
       {"808 PVInit (lpListElem->lpszPrjFile, ((short)'E' << 8) | OM_REF | OM_FIX) == _OK"}},
      {"selection refused", [&] { pv_kit_fail_at(PvCall::SelectObj, 1); }, "draw_box", search_ref, PTK_NOT_FOUND,
       {"826 PVSelectObj (*lpSelObj) == _OK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the good project with no answers, checks or failures left over.
    // host_.choice is not reset, so a case that reaches the choice dialog must set it in arrange.
    set_project(project_);
    host_.checks.clear();
    host_.project_answers.clear();
    pv_kit_clear_failures();
    c.arrange();
    // Taken after arrange, which may have put the missing project's path in the buffer; that path
    // must then survive a cancelled dialog.
    const std::string before = path_;
    EXPECT_EQ(browse(c.symbol, c.kind), c.result);
    EXPECT_EQ(checks(), c.checks);
    if (c.result != PTK_OK) {
      // PTK_NOT_FOUND rather than PTK_NO_RESULTS: the instance has a list, but it is empty. The
      // rows of an earlier successful case must not show through.
      EXPECT_EQ(get(RowStep::First), PTK_NOT_FOUND);
    }
    EXPECT_EQ(std::string(path_), c.path_after ? c.path_after : before);
    expect_project_closed_once();
  }
}

TEST_F(PvBrowse, TheProjectDialogAsksAgainAfterAFileThatIsNoProject) {
  const std::string not_project = folder_.write("NOTES.TXT", "some notes\r\n");
  set_project(folder_.path("GONE.PVX"));
  // Answers are used from the front: the text file is refused with a warning, the second showing
  // then gets the real project.
  host_.project_answers = {not_project, project_};
  EXPECT_EQ(browse("draw_box", search_def), PTK_OK);
  EXPECT_EQ(std::string(path_), project_);
  ASSERT_EQ(host_.warnings.size(), 1u);
  EXPECT_EQ(host_.warnings[0].text, not_project + " is not a ProVista project.");
  EXPECT_EQ(host_.warnings[0].caption, "ProVista project");
  EXPECT_EQ(host_.warnings[0].help_id, kPvHelpNotAProject);
  // First from the caller's path, then from the refused file.
  ASSERT_EQ(host_.project_dialogs.size(), 2u);
  // The dialog is given the bare name, with the folder passed apart as its start directory.
  EXPECT_EQ(host_.project_dialogs[0].file_name, "GONE.PVX");
  EXPECT_EQ(host_.project_dialogs[1].file_name, "NOTES.TXT");
  EXPECT_EQ(host_.project_dialogs[1].limit, kPvPathMax);

  // German caller, refused file, then Cancel: 1, nothing written back.
  host_.warnings.clear();
  // One answer is queued, so the showing after the warning finds none and counts as cancelled.
  // Window 3 has language code 49, hence the German warning.
  host_.project_answers = {not_project};
  BrowseRequest request;
  request.window = handle(3);
  request.lpszBrowser = path_;
  request.size = sizeof path_;
  EXPECT_EQ(library_->get_db_name(request), PTK_CANCELLED);
  EXPECT_EQ(std::string(path_), project_);
  ASSERT_EQ(host_.warnings.size(), 1u);
  EXPECT_EQ(host_.warnings[0].text, not_project + " ist kein ProVista-Projekt.");

  // A buffer too small for the chosen path: nothing is cut into it.
  char small[8] = "A.PVX";
  request.lpszBrowser = small;
  request.size = sizeof small;
  host_.project_answers = {project_};
  EXPECT_EQ(library_->get_db_name(request), PTK_NO_MEMORY);
  EXPECT_STREQ(small, "A.PVX");
}

TEST_F(PvBrowse, RowAccessWalksTheListOfTheWindowsInstance) {
  ASSERT_EQ(browse("paint", search_def), PTK_OK);
  struct Step {
    RowStep step;
    std::uintptr_t window;
    std::uint16_t result;
    std::uint32_t line;  // of the row copied
  };
  // The rows stand in the order 10, 20, 0. Stepping back from 10 gives PTK_NOT_FOUND but keeps 10
  // as the current row: the following Next, asked through window 2, yields 20 and not 10. In the
  // same way a window without results of its own must not move the other instance's list.
  const std::vector<Step> steps = {
      {RowStep::Previous, 1, PTK_OK, 0},  // no current row: the last
      {RowStep::Previous, 1, PTK_OK, 20},
      {RowStep::Previous, 1, PTK_OK, 10},
      {RowStep::Previous, 1, PTK_NOT_FOUND, 0},  // on the first
      {RowStep::Next, 2, PTK_OK, 20},            // the instance's other window shares the list
      {RowStep::Last, 1, PTK_OK, 0},
      {RowStep::Next, 1, PTK_NOT_FOUND, 0},  // after the last
      {RowStep::First, 1, PTK_OK, 10},
      {RowStep::First, 3, PTK_NO_RESULTS, 0},  // another instance
      {RowStep::First, 9, PTK_NO_RESULTS, 0},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(get(steps[i].step, handle(steps[i].window)), steps[i].result);
    // The line is compared on success alone, as the 0 in the failing steps is a filler.
    if (steps[i].result == PTK_OK) {
      EXPECT_EQ(last_row_.line, steps[i].line);
    }
  }
  // A new search starts without a current row: Next gives the first.
  ASSERT_EQ(browse("paint", search_def), PTK_OK);
  EXPECT_EQ(get(RowStep::Next), PTK_OK);
  EXPECT_EQ(last_row_.line, 10u);

  // The other instance gets its own list, in its language.
  ASSERT_EQ(browse("draw", search_def, handle(3)), PTK_OK);
  EXPECT_EQ(rows(handle(3)), (std::vector<Row>{row("Unterprogramm", "SRC\\SHAPE.C", 40)}));
  EXPECT_EQ(rows(handle(1)).size(), 3u);
  // Closing through window 2 drops the list for window 1 as well, because both belong to instance
  // 100. The German instance keeps its row, and a window without an instance can be closed without
  // an error.
  EXPECT_EQ(library_->close(handle(2)), PTK_OK);
  EXPECT_EQ(get(RowStep::First, handle(1)), PTK_NO_RESULTS);
  EXPECT_EQ(rows(handle(3)).size(), 1u);
  EXPECT_EQ(library_->close(handle(9)), PTK_OK);
}

TEST_F(PvBrowse, RowsAreCopiedWithinTheCallersBuffers) {
  ASSERT_EQ(browse("draw_box", search_def), PTK_OK);
  // Room for 4 and 3 characters plus the terminator, so both texts must be cut while the line
  // still arrives whole.
  char kind[5], file[4];
  std::uint32_t line = 0;
  EXPECT_EQ(library_->get_row(RowStep::First, handle(1), kind, sizeof kind, file, sizeof file, &line), PTK_OK);
  EXPECT_STREQ(kind, "Subr");
  EXPECT_EQ(std::string(file), folder_.source("SRC\\BOX.C").substr(0, 3));
  EXPECT_EQ(line, 12u);
  EXPECT_TRUE(host_.checks.empty());
  // A size of 0 leaves the buffer alone, not even writing a terminator. It is reported as a check,
  // but the row is still delivered with PTK_OK.
  std::memcpy(file, "abc", 4);
  EXPECT_EQ(library_->get_row(RowStep::First, handle(1), kind, sizeof kind, file, 0, &line), PTK_OK);
  EXPECT_STREQ(file, "abc");
  EXPECT_EQ(checks(), (std::vector<std::string>{"1707 n > 0"}));
}

TEST_F(PvBrowse, KindTextsByLetterInBothLanguages) {
  struct Case {
    char kind;
    const char* english;
    const char* german;
  };
  // Letters are told apart by case: 'F' and 'f' have different texts, and 'c' is unknown although
  // 'C' is a class. Unknown letters such as 'Z' give an empty text and no check.
  const std::vector<Case> cases = {
      {'?', "(unknown)", "(unbekannt)"},
      {'P', "Project", "Projekt"},
      {'S', "Subsystem", "Subsystem"},
      {'M', "Source file", "Quelldatei"},
      {'F', "Subroutine", "Unterprogramm"},
      {'f', "Local subroutine", "Lokale Unterroutine"},
      {'D', "Global variable", "Globale Variable"},
      {'d', "Local variable", "Lokale Variable"},
      {'T', "Data type", "Datentyp"},
      {'L', "Library routine", "Bibliotheksroutine"},
      {'X', "Macro", "Makro"},
      {'I', "Include file", "Includedatei"},
      {'C', "Class", "Klasse"},
      {'Z', "", ""},
      {'c', "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    char text[50] = "junk";
    library_->object_kind_text(handle(1), std::uint16_t(c.kind), text, sizeof text);
    EXPECT_STREQ(text, c.english);
    library_->object_kind_text(handle(3), std::uint16_t(c.kind), text, sizeof text);
    EXPECT_STREQ(text, c.german);
  }
  EXPECT_TRUE(host_.checks.empty());
  char text[50] = "junk";
  // Kind 0 also empties the buffer but, unlike an unknown letter, counts as a caller's mistake and
  // is reported.
  library_->object_kind_text(handle(1), 0, text, sizeof text);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(checks(), (std::vector<std::string>{"1277 wObjType"}));
}

TEST_F(PvBrowse, OutOfMemoryAtEveryStepLeavesNoRowsAndNoBlocks) {
  struct Search {
    const char* symbol;
    std::uint16_t kind;
    int choice;
    bool project_missing;
  };
  // The four searches take different routes: several definitions, references to a single
  // definition, references after a choice, and a search that first needs the project dialog.
  const std::vector<Search> searches = {
      {"paint", search_def, -1, false},
      {"draw_box", search_ref, -1, false},
      {"paint", search_ref, 1, false},
      {"draw_box", search_def, -1, true},
  };
  for (GlobalMemoryOp op : {GLOBAL_OP_ALLOC, GLOBAL_OP_LOCK}) {
    for (const Search& s : searches) {
      host_.choice = s.choice;
      bool succeeded = false;
      // Fails operation 1, then 2 and so on until the search no longer reaches the failing number
      // and succeeds; every step before that has then been hit once. The limit of 200 ends the
      // loop if success never comes, which the check after it reports.
      for (std::uint32_t n = 1; n < 200 && !succeeded; ++n) {
        SCOPED_TRACE(std::string(s.symbol) + (s.kind == search_ref ? " references" : " definitions") +
                     (op == GLOBAL_OP_LOCK ? ", lock " : ", allocation ") + std::to_string(n));
        // Earlier rows, which the failing search must drop.
        set_project(project_);
        // Runs before the failure is armed, so its own allocations and locks do not count towards
        // n.
        ASSERT_EQ(browse("paint", search_def), PTK_OK);
        if (s.project_missing) {
          set_project(folder_.path("GONE.PVX"));
          // Assigned anew each round, since a search that fails before the dialog leaves its
          // answer in the queue.
          host_.project_answers = {project_};
        }
        global_memory_fail_at(op, n);
        std::uint16_t result = browse(s.symbol, s.kind);
        // Disarmed before the rows are read, so that a failure not yet used up cannot strike
        // there.
        global_memory_clear_failures();
        succeeded = result == PTK_OK;
        if (!succeeded) {
          EXPECT_EQ(result, PTK_NO_MEMORY);
          std::uint16_t first = get(RowStep::First);
          // Both are allowed: the failure may come when the instance has no list yet or after an
          // empty one exists.
          EXPECT_TRUE(first == PTK_NOT_FOUND || first == PTK_NO_RESULTS) << first;
        }
        expect_project_closed_once();
        // A successful search keeps its rows, so the list is closed before the blocks are counted.
        library_->close(handle(1));
        EXPECT_EQ(allocated_memory_blocks(), 0);
      }
      EXPECT_TRUE(succeeded);
    }
  }
  // Lack of memory is an expected outcome and must not be reported as a broken condition.
  EXPECT_TRUE(host_.checks.empty());
}

TEST_F(PvBrowse, UnloadingFreesEveryList) {
  ASSERT_EQ(browse("paint", search_def), PTK_OK);
  // A second instance gets a list, so unloading has more than one to free.
  ASSERT_EQ(browse("draw_box", search_ref, handle(3)), PTK_OK);
  EXPECT_GT(allocated_memory_blocks(), 0);
  library_.reset();
  EXPECT_EQ(allocated_memory_blocks(), 0);
  EXPECT_TRUE(host_.checks.empty());

  // Blocks somebody still holds at unloading are reported.
  library_ = std::make_unique<PvLibrary>(host_);
  // Stands for a block whose owner outlives the library. It is freed only after the check has been
  // compared, and must be freed before TearDown counts the blocks.
  void* held = alloc_memory(10);
  library_.reset();
  EXPECT_EQ(checks(), (std::vector<std::string>{"1769 !nAllocMem"}));
  free_memory(held);
}

TEST(PvSourcePath, ResolvesAgainstTheProjectFolderAndLeavesTheCurrentDirectory) {
  struct Case {
    const char* project;
    const char* name;
    const char* full;
  };
  const std::vector<Case> cases = {
      {"D:\\PRJ\\APP.PVX", "SRC\\MAIN.C", "D:\\PRJ\\SRC\\MAIN.C"},
      {"D:\\PRJ\\APP.PVX", ".\\SRC\\..\\MAIN.C", "D:\\PRJ\\MAIN.C"},
      {"D:\\PRJ\\APP.PVX", "..\\..\\..\\LIB\\X.C", "D:\\LIB\\X.C"},
      {"D:\\PRJ\\APP.PVX", "\\ROOT\\A.C", "D:\\ROOT\\A.C"},
      {"D:\\PRJ\\APP.PVX", "d:SRC\\M.C", "D:\\PRJ\\SRC\\M.C"},
      {"D:\\PRJ\\APP.PVX", "E:REL.C", "E:REL.C"},
      {"D:\\PRJ\\APP.PVX", "E:\\OTHER\\B.C", "E:\\OTHER\\B.C"},
      {"D:\\APP.PVX", "MAIN.C", "D:\\MAIN.C"},
      {"\\\\srv\\share\\prj\\APP.PVX", "..\\..\\X.C", "\\\\srv\\share\\X.C"},
      {"\\\\srv\\share\\prj\\APP.PVX", "\\Y.C", "\\\\srv\\share\\Y.C"},
      {"D:\\PRJ\\APP.PVX", "\\\\srv\\share\\Z.C", "\\\\srv\\share\\Z.C"},
      {"", "SRC\\MAIN.C", "SRC\\MAIN.C"},
      {nullptr, "SRC\\MAIN.C", "SRC\\MAIN.C"},
  };
  // Resolving must work on the text alone or restore the directory, because the current directory
  // belongs to the whole process.
  char before[kPathBufferSize], after[kPathBufferSize];
  ASSERT_NE(get_current_dir(before, sizeof before), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.project ? c.project : "(null)") + " + " + c.name);
    char full[kPvPathMax];
    ASSERT_TRUE(resolve_source_path(c.project, c.name, full));
    EXPECT_STREQ(full, c.full);
  }
  ASSERT_NE(get_current_dir(after, sizeof after), nullptr);
  EXPECT_STREQ(after, before);

  // Too long a result keeps the name; too long a name is refused.
  char full[kPvPathMax];
  // Joined, these would take 3 + 200 + 1 + 102 = 306 characters, more than the result may hold, so
  // the name alone is returned and the call still succeeds.
  const std::string deep = "D:\\" + std::string(200, 'P') + "\\APP.PVX";
  const std::string long_name = std::string(100, 'n') + ".C";
  ASSERT_TRUE(resolve_source_path(deep.c_str(), long_name.c_str(), full));
  EXPECT_EQ(std::string(full), long_name);
  // A name of kPvPathMax characters leaves no room for the terminator. The call fails and empties
  // the buffer, which still held the name from before.
  EXPECT_FALSE(resolve_source_path("D:\\PRJ\\APP.PVX", std::string(kPvPathMax, 'n').c_str(), full));
  EXPECT_STREQ(full, "");
  EXPECT_FALSE(resolve_source_path("D:\\PRJ\\APP.PVX", nullptr, full));
}

TEST(PvSourcePath, SplitsTheProjectPathForTheOpenDialog) {
  struct Case {
    const char* path;
    const char* directory;
    const char* file;
  };
  // The backslash before the file is dropped, except where it is the root: "D:" would mean the
  // drive's current directory, not D:\\. A path ending in a backslash has a directory and no file.
  const std::vector<Case> cases = {
      {"D:\\PRJ\\APP.PVX", "D:\\PRJ", "APP.PVX"},
      {"D:\\APP.PVX", "D:\\", "APP.PVX"},
      {"\\APP.PVX", "\\", "APP.PVX"},
      {"APP.PVX", "", "APP.PVX"},
      {"D:\\PRJ\\", "D:\\PRJ", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char directory[kPvPathMax], file[kPvPathMax];
    split_project_path(c.path, directory, sizeof directory, file, sizeof file);
    EXPECT_STREQ(directory, c.directory);
    EXPECT_STREQ(file, c.file);
  }
  // Each part is cut to its own buffer: "D:\\PRJ" to 3 characters and "APP.PVX" to "APP".
  char directory[4], file[4];
  split_project_path("D:\\PRJ\\APP.PVX", directory, sizeof directory, file, sizeof file);
  EXPECT_STREQ(directory, "D:\\");
  EXPECT_STREQ(file, "APP");
}

TEST(PvTexts, MessagesAndRowsAreFormattedWithinTheirBuffers) {
  char filter[64] = "ProVista projects (*.PVX)|*.pvx|All files (*.*)|*.*|";
  const std::size_t length = make_open_filter(filter);
  // The separators become zero characters, so both strings are built with an explicit length; a C
  // string comparison would end after the first part.
  EXPECT_EQ(std::string(filter, length), std::string("ProVista projects (*.PVX)\0*.pvx\0All files (*.*)\0*.*\0", length));

  struct Message {
    const char* format;
    std::string path;
    std::size_t size;
    std::string text;
  };
  // With size 12 the 8 characters of the path and " is" make 11, plus the terminator. The last two
  // formats do not have exactly one %s as their placeholder; they are not used for formatting, and
  // the English message takes their place.
  const std::vector<Message> messages = {
      {"%s is not a ProVista project.", "C:\\A.TXT", 100, "C:\\A.TXT is not a ProVista project."},
      {"%s ist kein ProVista-Projekt.", "C:\\A.TXT", 12, "C:\\A.TXT is"},
      {"%s is not a ProVista project.", std::string(600, 'p'), 384, std::string(383, 'p')},
      {"%s %s %n", "C:\\A.TXT", 100, "C:\\A.TXT is not a ProVista project."},
      {"%d", "C:\\A.TXT", 100, "C:\\A.TXT is not a ProVista project."},
  };
  for (const Message& m : messages) {
    SCOPED_TRACE(m.format);
    // The extra byte behind the stated size must still be 'x' afterwards, which catches a write
    // one past the end.
    std::vector<char> out(m.size + 1, 'x');
    format_not_a_project(m.format, m.path.c_str(), out.data(), m.size);
    EXPECT_EQ(std::string(out.data()), m.text);
    EXPECT_EQ(out[m.size], 'x');
  }

  struct DefinitionRow {
    const char* format;
    const char* path;
    std::uint32_t line;
    std::size_t size;
    const char* text;
  };
  const std::vector<DefinitionRow> rows = {
      {"%s\t%s\tline: %lu", "C:\\SRC\\A.C", 12, 100, "Subroutine\tC:\\SRC\\A.C\tline: 12"},
      {"%s\t%s\tZeile: %lu", "C:\\SRC\\A.C", 4000000000u, 100, "Subroutine\tC:\\SRC\\A.C\tZeile: 4000000000"},
      {"%s\t%s\tline: %lu", "C:\\SRC\\A.C", 0, 100, "Subroutine\tC:\\SRC\\A.C"},
      {"%s\t%s\tline: %lu", nullptr, 0, 100, "Subroutine\t"},
      // Cut by the buffer: the path column stays, only the line column goes.
      {"%s\t%s\tline: %lu", "C:\\SRC\\A.C", 0, 15, "Subroutine\tC:\\"},
      {"%s\t%s\tline: %lu", "C:\\SRC\\A.C", 12, 15, "Subroutine\tC:\\"},
      {"%s\t%lu", "C:\\SRC\\A.C", 12, 100, "Subroutine\tC:\\SRC\\A.C\tline: 12"},
  };
  for (const DefinitionRow& r : rows) {
    SCOPED_TRACE(r.text);
    std::vector<char> out(r.size + 1, 'x');
    format_definition_row(r.format, "Subroutine", r.path, r.line, out.data(), r.size);
    EXPECT_STREQ(out.data(), r.text);
    EXPECT_EQ(out[r.size], 'x');
  }

  // A 300-pixel list with base unit 6: p = 101 / 6 + 1 = 17, q = 151 / 6 + 1 = 26.
  DefinitionColumns columns = definition_columns(300, 6);
  EXPECT_EQ(columns.tab_stops[0], 68);
  EXPECT_EQ(columns.tab_stops[1], 68 + 104);
  EXPECT_EQ(columns.kind_width, 88);
  EXPECT_EQ(columns.path_width, 138);
}

}  // namespace
}  // namespace zent
