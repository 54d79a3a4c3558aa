// Tests of saving a document: the backup copy, the copy without markers, and a failure injected at every step of a save.
#include "core/document/document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/model/copy_free.h"
#include "core/formats/diagram_file.h"
#include "core/platform/dos_file.h"
#include "core/formats/element_stream.h"
#include "core/model/factory.h"
#include "core/platform/helpers.h"
#include "core/model/pool.h"
#include "core/platform/profile.h"
#include "core/formats/segment_bodies.h"
#include "core/settings/settings.h"
#include "core/source/source_parser.h"
#include "core/tests/document_support.h"
#include "core/tests/message_box_support.h"
#include "core/tests/profile_support.h"
#include "core/tests/tree_support.h"
#include "core/formats/text_stream.h"
#include "core/model/work_buffers.h"

namespace zent {
namespace {

using namespace tree;
using testing_support::TempSettingsDir;
namespace fs = std::filesystem;

// An arbitrary non-null handle value; the tests hand it to the code under test and nothing in this
// file dereferences it.
WindowRef const kWindow = reinterpret_cast<WindowRef>(0x100);

// The host callbacks are plain lambdas without captures, so they reach the running test through
// the static `self`, set in the constructor and cleared in the destructor. The fixture owns `tree`
// and lends it to the save through the host's `document_tree`.
class DocumentSaveTest : public ::testing::Test {
 protected:
  DocumentSaveTest() { self = this; }
  ~DocumentSaveTest() override { self = nullptr; }

  void SetUp() override {
    // A fatal failure here skips the rest of SetUp and the test body, but GoogleTest still runs
    // TearDown, which then meets a null `tree`.
    ASSERT_TRUE(env_.set_up(dir.path("zent.ini")));
    // `file_paths` already points at this same structure after `set_up`, so the directory takes
    // effect at once. Messages show file names relative to it.
    std::strcpy(env_.paths().open_dir, dir.dir().c_str());
    settings.source_oem = 0;
    settings.java_mode = 1;
    SourceParseHost parse_host;
    fill_document_parse_host(&parse_host);
    set_source_parse_host(parse_host);
    fs::create_directories(work_dir());

    DocumentHost h;
    h.document_tree = [] { return self->tree; };
    // The counter is raised before it is used, so the names run W1.TMP, W2.TMP and so on and a new
    // work file can't collide with the one still in use. The callback makes up a name but creates
    // no file.
    h.make_temp_file_name = [](char* buffer) {
      std::string name =
          (fs::path(self->work_dir()) / ("W" + std::to_string(++self->temps) + ".TMP")).string();
      std::strcpy(buffer, name.c_str());
    };
    // Other commands are ignored; the tests look at the line command alone.
    h.enable_command = [](std::uint16_t command, bool enable) {
      if (command == kLineCommand) self->line_command = enable ? 1 : 0;
    };
    // Counts the renames of a save and makes the chosen one fail with -1 and EACCES, without
    // touching the disk. The count is raised first, so it is at least 1 when compared and a
    // `fail_rename_at` of 0 lets all renames through.
    h.rename_file = [](const char* from, const char* to) {
      if (++self->renames == self->fail_rename_at) {
        errno = EACCES;
        return -1;
      }
      return rename_file(from, to);
    };
    set_document_host(h);

    // Both segments are marked as loaded because the tree is built in memory and no work file
    // exists yet to read a body from. Their ids are 8 and 9.
    tree =
        segment(1, statement("top"),
                chain({statement("int a = 1;"),
                       make_with_header_text(
                           KIND_IF, nullptr,
                           {statement("a"), statement("b();"), placeholder(KIND_IF, ROLE_ELSE)}),
                       segment(1, statement("part"), statement("c();"), SEGMENT_BODY_LOADED, 9)}),
                SEGMENT_BODY_LOADED, 8);
    set_back_links(tree, nullptr);
  }

  void TearDown() override {
    // The tree has to go before the environment, whose `tear_down` expects the test to have freed
    // it already.
    free_construct_list(nullptr, tree);
    tree = nullptr;
    env_.tear_down();
  }

  std::string work_dir() const { return (fs::path(dir.dir()) / "work").string(); }
  std::string doc(const char* name) const { return (fs::path(dir.dir()) / "docs" / name).string(); }
  // A missing folder gives an empty list instead of an exception. The names are sorted because a
  // directory iterator returns them in no fixed order, and the tests compare whole lists.
  static std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& e : fs::directory_iterator(folder))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string read(const std::string& path) { return TempSettingsDir::read(path); }

  // Saves under the name and reports what the file and its folder hold afterwards.
  int save(const std::string& path, bool keep_stamp = false) {
    // Both globals can still hold the result of an earlier failed save, so they are reset before
    // each attempt. The value returned is that of `save_document`: 1 for a save, 0 for a failure.
    full_disk_drive = 0;
    write_ok = 1;
    return save_document(kWindow, path.c_str(), keep_stamp);
  }

  static DocumentSaveTest* self;

  // Declared first, so it is constructed before the other members and destroyed after them.
  PoolBalance balance;
  ScopedRecordingHost boxes;
  TempSettingsDir dir;
  Construct* tree = nullptr;
  int temps = 0;
  // -1 means that the line command was neither enabled nor disabled yet, which keeps that apart
  // from the 0 of a disabling.
  int line_command = -1;
  int renames = 0;
  // Number of the rename that fails, counted from 1; 0 for none.
  int fail_rename_at = 0;

 private:
  DocumentEnvironment env_;
};

DocumentSaveTest* DocumentSaveTest::self = nullptr;

TEST_F(DocumentSaveTest, SaveKeepsTheOldFileAsBackupAndReplacesAnOldBackup) {
  fs::create_directories(fs::path(dir.dir()) / "docs");
  const std::string prog = doc("PROG.JAV");
  // The backup's extension is a tilde followed by the first two letters of the old one: JAV
  // becomes ~JA.
  const std::string backup = doc("PROG.~JA");
  write_all(prog, "old content\r\n");

  ASSERT_EQ(save(prog), 1);
  EXPECT_TRUE(boxes.host.boxes.empty());
  EXPECT_EQ(read(backup), "old content\r\n");
  // Kept to compare with the backup after the second save, which must hold exactly these bytes.
  const std::string first = read(prog);
  EXPECT_NE(first.find("int a = 1;"), std::string::npos);
  EXPECT_NE(first.find("/* Zentavir V"), std::string::npos);
  EXPECT_TRUE(is_same_file(current_file->path, prog.c_str()));
  // After a save the diagram pages its bodies from the work file, not from the file the user sees.
  EXPECT_EQ(segment_file, work_file);
  EXPECT_TRUE(fs::exists(work_file->path));
  EXPECT_EQ(line_command, 1);
  EXPECT_NE(get_child(tree, ROLE_HEADER)->line, 0);  // the title's line in the new file

  // The second save replaces the backup with the first save's file.
  std::string first_work = work_file->path;
  ASSERT_EQ(save(prog), 1);
  EXPECT_EQ(read(backup), first);
  EXPECT_FALSE(fs::exists(first_work));  // the old work file went with the save
  // An exact list, so a temporary file left beside the document would fail the test as well.
  EXPECT_EQ(names_in(doc("")), (std::vector<std::string>{"PROG.JAV", "PROG.~JA"}));
  EXPECT_EQ(names_in(work_dir()).size(), 1u);
}

TEST_F(DocumentSaveTest, KeptOpenDocumentIsSavedAndKeptOpenAgain) {
  fs::create_directories(fs::path(dir.dir()) / "docs");
  const std::string prog = doc("PROG.JAV");
  write_all(prog, "old content\r\n");
  // Starts from the host that SetUp installed and replaces one callback, so the tree, the work
  // file names and the renames keep working.
  DocumentHost h = document_host();
  h.is_lock_required = [](const char*) { return 1; };
  set_document_host(h);
  // The document as an open on a locked drive leaves it: open for reading, others may not
  // write.
  char full[260];
  std::strcpy(full, prog.c_str());
  std::strcpy(current_file->path, full);
  // The save has to get past this open stream to turn the file into the backup, and must leave a
  // stream on the new file behind.
  current_file->stream = stream_open(full, nullptr, DOS_OPEN_READ | DOS_SHARE_DENY_WRITE, 0);
  ASSERT_NE(current_file->stream, nullptr);

  ASSERT_EQ(save(prog), 1);
  EXPECT_EQ(read(doc("PROG.~JA")), "old content\r\n");
  EXPECT_NE(read(prog).find("int a = 1;"), std::string::npos);
  ASSERT_NE(current_file->stream, nullptr);  // open again, on the new file
  // One byte more than is read, and zeroed, so the text stays terminated. `rfind` with position 0
  // tests whether it begins with the marker, which only the new file does.
  char first[16] = {};
  EXPECT_EQ(stream_read(current_file->stream, first, 15), 15);
  EXPECT_EQ(std::string(first).rfind("/* Zentavir", 0), 0u);
}

TEST_F(DocumentSaveTest, CopyWithoutCommentsGetsTheDocumentsStamp) {
  fs::create_directories(fs::path(dir.dir()) / "docs");
  settings.copy_without_comment = 1;
  struct Case {
    std::uint16_t java_mode;
    const char* copy;
  };
  // The copy's extension follows the mode, not the document's name: PROG.JAV gives PROG.JCP in
  // Java mode and PROG.CCP otherwise.
  const Case cases[] = {{1, "PROG.JCP"}, {0, "PROG.CCP"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copy);
    settings.java_mode = c.java_mode;
    const std::string prog = doc("PROG.JAV");
    ASSERT_EQ(save(prog), 1);
    const std::string copy = doc(c.copy);
    ASSERT_TRUE(fs::exists(copy));
    const std::string text = read(copy);
    EXPECT_NE(text.find("int a = 1;"), std::string::npos);
    EXPECT_EQ(text.find("Zentavir"), std::string::npos);
    // The copy is a separate file, so its time has to be set to match; the document's own time
    // must also be the one remembered in `last_modification_time`.
    EXPECT_EQ(file_modification_time(copy.c_str()), file_modification_time(prog.c_str()));
    EXPECT_EQ(file_modification_time(prog.c_str()), last_modification_time);
    fs::remove(copy);
  }
}

TEST_F(DocumentSaveTest, DocumentWithTheCopysExtensionIsNotOverwrittenByItsCopy) {
  fs::create_directories(fs::path(dir.dir()) / "docs");
  settings.copy_without_comment = 1;
  // In Java mode the copy of this document would get the document's own name. The marker in the
  // file shows that the full document was kept, not the stripped text.
  const std::string prog = doc("PROG.JCP");
  ASSERT_EQ(save(prog), 1);
  EXPECT_NE(read(prog).find("/* Zentavir V"), std::string::npos);
  EXPECT_EQ(names_in(doc("")), (std::vector<std::string>{"PROG.JCP"}));
}

// Each stage repeats the save with the first, second, third and later call failing, until a save
// succeeds without reaching the failure. If a save makes three writes, n = 1 to 3 must fail and n
// = 4 gets through and ends the loop.
TEST_F(DocumentSaveTest, FailureAtAnyStepLeavesTheOriginalFile) {
  struct Stage {
    const char* what;
    bool rename;  // a rename fails, else a DOS call
    // Not used when `rename` is set; those stages fill it with a placeholder value.
    DosFileOp op;
    int answer;     // to "save without backup copy?"
    bool existing;  // the target exists before the save
  };
  const Stage stages[] = {
      {"rename, answer no", true, DOS_OP_OPEN, BUTTON_NO, true},
      {"rename, answer yes", true, DOS_OP_OPEN, BUTTON_YES, true},
      {"open", false, DOS_OP_OPEN, BUTTON_NO, true},
      {"write", false, DOS_OP_WRITE, BUTTON_NO, true},
      {"close", false, DOS_OP_CLOSE, BUTTON_NO, true},
      {"rename of a new file", true, DOS_OP_OPEN, BUTTON_NO, false},
      {"write of a new file", false, DOS_OP_WRITE, BUTTON_NO, false},
  };
  for (const Stage& s : stages) {
    SCOPED_TRACE(s.what);
    fs::remove_all(fs::path(dir.dir()) / "docs");
    fs::create_directories(fs::path(dir.dir()) / "docs");
    const std::string prog = doc("PROG.JAV");
    const std::string original = "original\r\nbytes\r\n";
    if (s.existing) write_all(prog, original);
    boxes.host.answer = s.answer;

    bool saved = false;
    int failures = 0;
    for (int n = 1; n < 400 && !saved; ++n) {
      SCOPED_TRACE(n);
      // A save can succeed in spite of the failure, for instance without a backup after the answer
      // yes, and then the target has changed. The original bytes are put back and the backup
      // removed before the next n.
      if (s.existing) write_all(prog, original);
      fs::remove(doc("PROG.~JA"));
      dos_file_clear_failures();
      renames = 0;
      fail_rename_at = s.rename ? n : 0;
      if (!s.rename) dos_file_fail_at(s.op, static_cast<std::uint32_t>(n), DOS_ERROR_DISK_FULL);
      boxes.host.boxes.clear();
      int result = save(prog);
      // Tells whether the save got as far as the nth call; a smaller count means that the failure
      // was never triggered.
      bool hit =
          s.rename ? renames >= n : dos_file_call_count(s.op) >= static_cast<std::uint32_t>(n);
      dos_file_clear_failures();

      std::vector<std::string> left = names_in(doc(""));
      if (result == 1) {
        // A failed write must never pass for a save.
        if (!s.rename && s.op == DOS_OP_WRITE) {
          EXPECT_FALSE(hit);
        }
        EXPECT_NE(read(prog).find("int a = 1;"), std::string::npos);
        // The backup PROG.~JA may stay after a success, but no name containing ~Z may.
        for (const std::string& name : left) EXPECT_EQ(name.find("~Z"), std::string::npos) << name;
        // A success that ran into the failure doesn't end the loop, since later calls are still to
        // be tried.
        saved = !hit;
        continue;
      }
      ASSERT_TRUE(hit) << "a save failed without a failure";
      ++failures;
      if (s.existing) {
        // A failed save has to undo its renames too: the target holds its old bytes and no backup
        // or temporary file is beside it.
        EXPECT_EQ(read(prog), original);
        EXPECT_EQ(left, std::vector<std::string>{"PROG.JAV"});
      } else {
        EXPECT_TRUE(left.empty());
      }
      // The work file in use may remain. If none is in use its path is empty, and then any file in
      // the folder counts as stray.
      for (const std::string& name : names_in(work_dir()))
        EXPECT_TRUE(fs::path(work_file->path).filename() == name) << "stray work file " << name;
    }
    EXPECT_TRUE(saved) << "the save never got through";
    // Guards against a stage that passes without having tested a single failure.
    EXPECT_GE(failures, 1);
  }
}

TEST_F(DocumentSaveTest, TargetInUseStopsBeforeAnythingIsWritten) {
  fs::create_directories(fs::path(dir.dir()) / "docs");
  const std::string prog = doc("PROG.JAV");
  write_all(prog, "kept");
  struct Case {
    std::uint16_t error;
    const char* message;
  };
  const Case cases[] = {
      {DOS_ERROR_SHARING_VIOLATION, "File %PROG.JAV in use."},
      {DOS_ERROR_ACCESS_DENIED, "Unable to create file %PROG.JAV."},
  };
  for (const Case& c : cases) {
    boxes.host.boxes.clear();
    dos_file_fail_at(DOS_OP_OPEN, 1, c.error);
    // A value the function wouldn't produce, so the 0 expected below proves that it was written.
    int made = 7;
    EXPECT_EQ(make_backup_copy(prog.c_str(), &made), 0);
    EXPECT_EQ(made, 0);
    ASSERT_EQ(boxes.host.boxes.size(), 1u);
    // The message names the file (shown as the Open directory makes it).
    std::string message = c.message;
    std::size_t gap = message.find('%');
    const std::string& shown = boxes.host.boxes[0].text;
    EXPECT_EQ(shown.rfind(message.substr(0, gap), 0), 0u) << shown;
    EXPECT_NE(shown.find(message.substr(gap + 1)), std::string::npos) << shown;
    EXPECT_EQ(read(prog), "kept");
    dos_file_clear_failures();
  }
  int made = 0;
  EXPECT_EQ(make_backup_copy(doc("NEW.JAV").c_str(), &made), 1);  // nothing to keep
  EXPECT_EQ(made, 0);
}

TEST_F(DocumentSaveTest, FailedWriteInvalidatesTheLines) {
  fs::create_directories(fs::path(dir.dir()) / "docs");
  const std::string prog = doc("PROG.JAV");
  ASSERT_EQ(save(prog), 1);
  // The first save has to leave a line number, or the 0 expected after the failure would prove
  // nothing.
  ASSERT_NE(get_child(tree, ROLE_HEADER)->line, 0);
  dos_file_fail_at(DOS_OP_WRITE, 1, DOS_ERROR_DISK_FULL, true);
  EXPECT_EQ(save(prog), 0);
  dos_file_clear_failures();
  // Line numbers no longer match a file after a failed write, so the command is disabled, the
  // title's line is cleared and the segment is flagged.
  EXPECT_EQ(line_command, 0);
  EXPECT_EQ(get_child(tree, ROLE_HEADER)->line, 0);
  EXPECT_TRUE(segment_flags(tree) & SEGMENT_LINES_INVALID);
  // The last good save is still on disk and the diagram still pages from its work file.
  EXPECT_NE(read(prog).find("int a = 1;"), std::string::npos);
  EXPECT_TRUE(fs::exists(work_file->path));
}

}  // namespace
}  // namespace zent
