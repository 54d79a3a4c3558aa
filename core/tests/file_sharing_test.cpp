// Tests of the sharing rules of document files: which paths stay locked, the opens for reading and writing with their refusals and messages, the keep-open trio around a save, and write-protected targets.
#include "core/document/file_sharing.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/document/document.h"
#include "core/document/document_internal.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/formats/text_stream.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "core/platform/path_helpers.h"
#include "core/settings/settings.h"
#include "core/source/source_parser.h"
#include "core/tests/document_support.h"
#include "core/tests/message_box_support.h"
#include "core/tests/profile_support.h"
#include "core/tests/tree_support.h"

namespace zent {
namespace {

using namespace tree;
using testing_support::TempSettingsDir;
namespace fs = std::filesystem;

// An arbitrary non-null handle. The tests only pass it on and never look behind it.
WindowRef const kWindow = reinterpret_cast<WindowRef>(0x100);

// --- Which paths stay locked ---------------------------------------------------------------------

unsigned remote_n_and_r(char letter) {
  // Only the upper-case letters count as remote here, so the lower-case "n:" row below can expect
  // 1 only if the letter is raised to upper case before this source is asked.
  return letter == 'N' || letter == 'R' ? DRIVE_TYPE_REMOTE : DRIVE_TYPE_FIXED;
}

// Swaps the drive type source and keeps a copy of the global settings for each test. Both outlive
// a test, so TearDown has to put them back or later tests would see N and R as network drives and
// the lists of the last row.
class LockRequirementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = settings;
    set_drive_type_source(remote_n_and_r);
  }
  void TearDown() override {
    set_drive_type_source(nullptr);
    settings = saved_;
  }
  Settings saved_;
};

// Each row fills both lists, then asks about one path. The lists are sets of letters: "DC"
// requires a lock for C:\DOCS\PROG.JAV because C occurs somewhere in it. The two lists do not
// mirror each other: N in both gives 0 on the network drive, while C in UnLockDrives alone changes
// nothing for a local path, which is 0 anyway.
TEST_F(LockRequirementTest, NetworkPathsUnlessUnlockedOtherPathsOnlyWhenListed) {
  struct Case {
    const char* path;
    const char* lock_drives;
    const char* unlock_drives;
    int required;
  };
  const Case cases[] = {
      {"\\\\SERVER\\SHARE\\PROG.JAV", "", "", 1},       // UNC paths are network paths
      {"\\\\SERVER\\SHARE\\PROG.JAV", "", "NR", 1},     // ... not named by a letter
      {"\\\\SERVER\\SHARE\\PROG.JAV", "", "\\", 0},     // unless UnLockDrives holds a backslash
      {"N:\\DOCS\\PROG.JAV", "", "", 1},                // a remote drive
      {"n:\\docs\\prog.jav", "", "", 1},                // ... in any case
      {"N:\\DOCS\\PROG.JAV", "", "RN", 0},              // listed in UnLockDrives
      {"N:\\DOCS\\PROG.JAV", "N", "N", 0},              // UnLockDrives wins on a network drive
      {"R:\\PROG.JAV", "", "r", 0},                     // the lists are read without case
      {"C:\\DOCS\\PROG.JAV", "", "", 0},                // a local drive
      {"C:\\DOCS\\PROG.JAV", "DC", "", 1},              // listed in LockDrives
      {"c:\\docs\\prog.jav", "c", "", 1},
      {"C:\\DOCS\\PROG.JAV", "", "C", 0},               // UnLockDrives means nothing locally
      {"N:\\DOCS\\PROG.JAV", "N", "", 1},
      {"/home/user/prog.jav", "", "", 0},               // no drive letter: a local path
      {"/home/user/prog.jav", "/", "", 1},              // its first character listed
      {"", "C", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " lock=" + c.lock_drives + " unlock=" + c.unlock_drives);
    // Both lists are written for every row, even when empty, so that no letter of the row before
    // can decide this one.
    copy_bounded(settings.lock_drives, c.lock_drives, sizeof settings.lock_drives);
    copy_bounded(settings.unlock_drives, c.unlock_drives, sizeof settings.unlock_drives);
    EXPECT_EQ(is_lock_required(c.path), c.required);
  }
  // A null path is a valid question and is answered with "no lock", just like the empty path in
  // the table.
  EXPECT_EQ(is_lock_required(nullptr), 0);
}

TEST_F(LockRequirementTest, DocumentsAskTheSameRuleUnlessTheHostPutsAnother) {
  settings.lock_drives[0] = '\0';
  settings.unlock_drives[0] = '\0';
  const DocumentHost saved = document_host();
  // A host without callbacks leaves the question to the shared rule, which gives 1 for N and 0 for
  // C with both lists empty.
  set_document_host(DocumentHost{});
  EXPECT_EQ(document_detail::is_lock_required("N:\\A.JAV"), 1);
  EXPECT_EQ(document_detail::is_lock_required("C:\\A.JAV"), 0);
  DocumentHost own;
  // The callback says 1 for any path. The rule itself gives 0 for C:\A.JAV, so a 1 there can only
  // come from the host.
  own.is_lock_required = [](const char*) { return 1; };
  set_document_host(own);
  EXPECT_EQ(document_detail::is_lock_required("C:\\A.JAV"), 1);
  // The fixture restores the settings and the drive source but not the host, so the test does it
  // itself. The checks above are EXPECTs, which do not leave the test early, so this line is
  // reached even after a failed one.
  set_document_host(saved);
}

// --- Opens, reopens and the records --------------------------------------------------------------

class FileSharingTest : public ::testing::Test {
 protected:
  FileSharingTest() { self = this; }
  ~FileSharingTest() override { self = nullptr; }

  void SetUp() override {
    // Must come first, because the paths and settings changed below belong to the environment set
    // up here. A failure ends SetUp at once.
    ASSERT_TRUE(env_.set_up(dir.path("zent.ini")));
    // Messages name files relative to the open directory, so it is pointed at the temporary
    // directory that the test files live in. message() relies on the same value.
    copy_bounded(env_.paths().open_dir, dir.dir().c_str(), sizeof env_.paths().open_dir);
    settings.lock_drives[0] = '\0';
    settings.unlock_drives[0] = '\0';
    // A held lock is retried after a delay. The tests that run into one would be slow with the
    // 1000 that TearDown puts back.
    dos_file_set_lock_retry_delay(1);
  }
  void TearDown() override {
    // Closes what a failed assertion may have left open, before the environment goes away. It
    // covers only the fixture's own record, so tests that open current_file or export_file must
    // close those themselves.
    close_record(&record);
    dos_file_set_lock_retry_delay(1000);
    env_.tear_down();
  }

  // Clearing the pointer makes a second call harmless, which TearDown counts on after tests that
  // have closed the record already. Path and flags stay as they are.
  static void close_record(DocumentFile* r) {
    if (r->stream) stream_close(r->stream);
    r->stream = nullptr;
  }
  // Gives the texts in the order the boxes were shown. Comparing with a list of one text therefore
  // checks the wording and also that no second box appeared.
  std::vector<std::string> box_texts() const {
    std::vector<std::string> texts;
    for (const ShownBox& b : boxes.host.boxes) texts.push_back(b.text);
    return texts;
  }
  // The message with its %s replaced by the file's name as messages show it.
  static std::string message(std::string text, const std::string& path) {
    // The text must contain "%s": without it find() returns npos and replace() throws. Only the
    // first one is replaced.
    text.replace(text.find("%s"), 2, path_relative_to(path.c_str(), file_paths->open_dir));
    return text;
  }
  static std::string read(const std::string& path) { return TempSettingsDir::read(path); }

  static FileSharingTest* self;

  // Declared first, so it is constructed before the other members and destroyed after them. What
  // they release in their destructors is released by the time its own destructor runs.
  PoolBalance balance;
  ScopedRecordingHost boxes;
  TempSettingsDir dir;
  // Zeroed, so that stream is null and TearDown can pass it to close_record() even if the test
  // never opened a file.
  DocumentFile record = {};

 private:
  DocumentEnvironment env_;
};

FileSharingTest* FileSharingTest::self = nullptr;

// The expected texts are spelled out here instead of being taken from the program, so that a
// changed wording makes a test fail.
const char kInUseAsk[] = "File %s in use. Open file with write protection?";
const char kWriteProtected[] = "File %s is write protected.";
const char kAlreadyInUse[] =
    "File %s is already in use.\r\nUse a new filename or close the file in use by another "
    "application.";
const char kUnableToOpen[] = "Unable to open %s.";
const char kLockForReading[] = "File %s in use - unable to open file.";
const char kLost[] =
    "File %s lost to other user after opening/saving. File remains open with write protection.";
const char kInUse[] = "File %s in use.";
const char kUnableToCreate[] = "Unable to create file %s.";
const char kLockForWriting[] = "File %s in use - unable to write to file.";
const char kSaveElsewhere[] =
    "File %s opened with write protection. Please save under a different name.";

// Each row arms the errors of the first open and perhaps of the second, then checks result,
// message, record and number of opens. Take "held, Yes": the first open fails with a sharing
// violation, the second one works, the question is answered Yes, and the result is 1 with write
// protection after 2 opens. "held, No" also counts 2 opens, so the fallback is tried whatever the
// answer is.
TEST_F(FileSharingTest, OpenForReadingFallsBackToWriteProtectionAsTheFirstRefusalSays) {
  const std::string path = dir.path("PROG.JAV");
  write_all(path, "int a;\r\n");
  struct Case {
    const char* name;
    // With 1 there is no weaker access to fall back to, so the "read only asked, held" row expects
    // a single open and a plain refusal instead of the question.
    int read_only;
    std::uint16_t first_error;  // 0: the first open works
    bool second_fails;          // the fallback open is refused too (with the same error)
    int answer;                 // to a question
    // Together with first_error this decides whether the user is told: a read-only file opens
    // write-protected in both rows, but the message appears only when the frame is visible.
    bool frame_visible;
    bool sent_request;
    int result;
    int write_protected;
    const char* shown;  // the message, or null for none
    // Opens expected in this row alone: 1 when the first attempt settles it, 2 when the fallback
    // was tried.
    std::uint32_t opens;
  };
  const Case cases[] = {
      {"opens for writing later", 0, 0, false, BUTTON_OK, true, false, 1, 0, nullptr, 1},
      {"read only asked", 1, 0, false, BUTTON_OK, true, false, 1, 1, nullptr, 1},
      {"missing file", 0, DOS_ERROR_FILE_NOT_FOUND, false, BUTTON_OK, true, false, 0, 0,
       kUnableToOpen, 1},
      {"missing path", 0, DOS_ERROR_PATH_NOT_FOUND, false, BUTTON_OK, true, false, 0, 0,
       kUnableToOpen, 1},
      {"held, Yes", 0, DOS_ERROR_SHARING_VIOLATION, false, BUTTON_YES, true, false, 1, 1, kInUseAsk,
       2},
      {"held, No", 0, DOS_ERROR_SHARING_VIOLATION, false, BUTTON_NO, true, false, 0, 0, kInUseAsk,
       2},
      {"held, add-in request", 0, DOS_ERROR_SHARING_VIOLATION, false, BUTTON_NO, true, true, 1, 1,
       nullptr, 2},
      {"read-only file, frame shown", 0, DOS_ERROR_ACCESS_DENIED, false, BUTTON_OK, true, false, 1,
       1, kWriteProtected, 2},
      {"read-only file, batch run", 0, DOS_ERROR_ACCESS_DENIED, false, BUTTON_OK, false, false, 1,
       1, nullptr, 2},
      {"held for reading too", 0, DOS_ERROR_SHARING_VIOLATION, true, BUTTON_YES, true, false, 0, 0,
       kAlreadyInUse, 2},
      {"denied for reading too", 0, DOS_ERROR_ACCESS_DENIED, true, BUTTON_YES, true, false, 0, 0,
       kAlreadyInUse, 2},
      {"other error both times", 0, DOS_ERROR_INVALID_ACCESS, true, BUTTON_YES, true, false, 0, 0,
       kUnableToOpen, 2},
      {"read only asked, held", 1, DOS_ERROR_SHARING_VIOLATION, false, BUTTON_YES, true, false, 0,
       0, kAlreadyInUse, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.host.boxes.clear();
    boxes.host.frame = true;
    boxes.host.visible = c.frame_visible;
    boxes.host.serving_load_request = c.sent_request;
    boxes.host.answer = c.answer;
    // Drops what the row before armed and has to start the call count again as well, since the
    // opens are compared per row and not as a running total.
    dos_file_clear_failures();
    // Fails the first open from here on. With second_fails the error stays in force, so the
    // fallback open meets it too.
    if (c.first_error) dos_file_fail_at(DOS_OP_OPEN, 1, c.first_error, c.second_fails);
    record = {};
    // Marker values that no successful open would leave behind. If they are still there after a
    // refusal, the record was not touched at all, not merely reset to zeros.
    std::strcpy(record.path, "untouched");
    record.write_protected = 7;

    const int result = open_document_file(kWindow, &record, path.c_str(), c.read_only);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(dos_file_call_count(DOS_OP_OPEN), c.opens);
    if (c.shown) {
      EXPECT_EQ(box_texts(), std::vector<std::string>{message(c.shown, path)});
    } else if (!c.sent_request) {
      EXPECT_TRUE(box_texts().empty());
    }
    // Compares pointers, which works because the table holds the address of this very array. The
    // texts themselves were compared above.
    if (c.shown == kInUseAsk) {
      ASSERT_EQ(boxes.host.boxes.size(), 1u);
      // The style may carry other bits as well. Only the button set and the question icon matter
      // here, so the rest is masked out.
      EXPECT_EQ(boxes.host.boxes[0].style & (BOX_BUTTON_MASK | BOX_ICON_QUESTION),
                BOX_YES_NO | BOX_ICON_QUESTION);
    }
    if (result) {
      ASSERT_NE(record.stream, nullptr);
      EXPECT_TRUE(is_same_file(record.path, path.c_str()));
      EXPECT_EQ(record.write_protected, c.write_protected);
      // Six characters are read, and the seventh byte stays zero to end the string for the
      // comparison.
      char first[7] = {};
      EXPECT_EQ(stream_read(record.stream, first, 6), 6);
      EXPECT_STREQ(first, "int a;");
      // Needed before the next row, which overwrites the whole record and would lose an open
      // stream.
      close_record(&record);
    } else {
      EXPECT_EQ(record.stream, nullptr);
      EXPECT_STREQ(record.path, "untouched");
      EXPECT_EQ(record.write_protected, 7);
    }
  }
}

TEST_F(FileSharingTest, OpenForReadingLocksTheFileAndKeepsItWithoutLockOnlyWhereLockingIsMissing) {
  const std::string path = dir.path("PROG.JAV");
  write_all(path, "int a;\r\n");
  boxes.host.frame = true;
  boxes.host.visible = true;

  ASSERT_EQ(open_document_file(kWindow, &record, path.c_str(), 0), 1);
  // The file is still locked when the open returns. It is reopen_document_file() that later trades
  // this for an open without lock.
  EXPECT_EQ(record.stream->locked, 1);
  close_record(&record);

  // A system without file locking refuses the lock call as invalid: the file opens all the
  // same.
  dos_file_fail_at(DOS_OP_LOCK, 1, DOS_ERROR_INVALID_CALL, true);
  // The refusal is armed for every lock call, so retrying could not get round it. The open must
  // accept it and report an unlocked stream without a message or write protection.
  ASSERT_EQ(open_document_file(kWindow, &record, path.c_str(), 0), 1);
  EXPECT_EQ(record.stream->locked, 0);
  EXPECT_EQ(record.write_protected, 0);
  EXPECT_TRUE(box_texts().empty());
  close_record(&record);
  // The armed refusal would otherwise also hit the holder's lock below, which has to succeed.
  dos_file_clear_failures();

  // Another user's lock (here another open of this program) is waited for, then refused.
  DosFileInfo info = {};
  // Opened with DENY_NONE so that the second open is not refused by the sharing mode. The conflict
  // then arises at the lock, which is the step under test and has its own message.
  TextStream* holder = stream_open(path.c_str(), &info, DOS_OPEN_READ | DOS_SHARE_DENY_NONE, 0);
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(stream_lock(holder, STREAM_LOCK_NOWAIT), 0);
  std::strcpy(record.path, "untouched");
  EXPECT_EQ(open_document_file(kWindow, &record, path.c_str(), 0), 0);
  EXPECT_EQ(box_texts(), std::vector<std::string>{message(kLockForReading, path)});
  EXPECT_EQ(record.stream, nullptr);
  EXPECT_STREQ(record.path, "untouched");
  stream_close(holder);
}

TEST_F(FileSharingTest, OpenForWritingEmptiesAFileOnlyOnceItIsOpenAndLocked) {
  const std::string path = dir.path("OUT.JAV");
  const std::string old_content = "the other program's content\r\n";

  // A new file is created; an existing one is opened and emptied.
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "existing" : "new");
    // The old content is 29 bytes and the new text 4, so a file that was not emptied would show
    // leftovers behind "new".
    if (exists) write_all(path, old_content);
    else fs::remove(path);
    ASSERT_EQ(open_file_for_writing(&record, path.c_str(), STREAM_UNIX_LINE_ENDS), 1);
    EXPECT_TRUE(is_same_file(record.path, path.c_str()));
    EXPECT_EQ(record.write_protected, 0);
    EXPECT_EQ(record.stream->locked, 1);
    EXPECT_EQ(record.stream->flags & STREAM_UNIX_LINE_ENDS, STREAM_UNIX_LINE_ENDS);
    // The text is written with "\r\n" and read back as "new\n", which shows that the flag passed
    // to the open takes effect on the stream.
    EXPECT_EQ(stream_write(record.stream, "new\r\n", -1), 0);
    EXPECT_EQ(stream_close(record.stream), 0);
    // The stream was closed directly in order to check the result. Without this line TearDown
    // would close it a second time.
    record.stream = nullptr;
    EXPECT_EQ(read(path), "new\n");
  }
  EXPECT_TRUE(box_texts().empty());

  // Refusals leave the file as it was and the record without stream and path.
  struct Case {
    const char* name;
    // The call that is refused. A failing lock is the telling case: the file is already open by
    // then, and its content must still be intact.
    DosFileOp op;
    std::uint16_t error;
    const char* shown;
  };
  const Case cases[] = {
      {"held by another program", DOS_OP_OPEN, DOS_ERROR_SHARING_VIOLATION, kInUse},
      {"read-only file", DOS_OP_OPEN, DOS_ERROR_ACCESS_DENIED, kUnableToCreate},
      {"locked by another user", DOS_OP_LOCK, DOS_ERROR_LOCK_VIOLATION, kLockForWriting},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_all(path, old_content);
    boxes.host.boxes.clear();
    dos_file_clear_failures();
    dos_file_fail_at(c.op, 1, c.error);
    // Unlike open_document_file(), which leaves a refused record alone, this open clears it. The
    // path set here must be gone afterwards.
    std::strcpy(record.path, "a path");
    EXPECT_EQ(open_file_for_writing(&record, path.c_str(), 0), 0);
    EXPECT_EQ(record.stream, nullptr);
    EXPECT_STREQ(record.path, "");
    EXPECT_EQ(box_texts(), std::vector<std::string>{message(c.shown, path)});
    // This holds only if the file is emptied after the lock was obtained. Emptying it as part of
    // the open would destroy the content in the "locked by another user" row.
    EXPECT_EQ(read(path), old_content);
  }
  dos_file_clear_failures();

  // A lock refused as invalid (no locking on the drive) still lets the file be written.
  dos_file_fail_at(DOS_OP_LOCK, 1, DOS_ERROR_INVALID_CALL);
  ASSERT_EQ(open_file_for_writing(&record, path.c_str(), 0), 1);
  EXPECT_EQ(record.stream->locked, 0);
  close_record(&record);
  // Nothing was written, yet the old content is gone: once the missing lock is accepted, the file
  // is emptied as usual.
  EXPECT_EQ(read(path), "");
}

// The same refusal as in the table above, but with a real lock held through a second stream
// instead of an armed error, so the retries are run through as well.
TEST_F(FileSharingTest, OpenForWritingRefusedByAHeldLockLeavesTheFileUnchanged) {
  const std::string path = dir.path("HELD.JAV");
  const std::string content = "kept by another user\r\n";
  write_all(path, content);
  TextStream* holder = stream_open(path.c_str(), nullptr, DOS_OPEN_READ | DOS_SHARE_DENY_NONE, 0);
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(stream_lock(holder, STREAM_LOCK_NOWAIT), 0);

  EXPECT_EQ(open_file_for_writing(&record, path.c_str(), 0), 0);
  EXPECT_EQ(box_texts(), std::vector<std::string>{message(kLockForWriting, path)});
  EXPECT_EQ(record.stream, nullptr);
  // Released before the content is read, so that the lock cannot get in the way of the check.
  stream_close(holder);
  EXPECT_EQ(read(path), content);
}

// Follows one record through both outcomes of a reopen. It starts open and locked. On success it
// is open without lock and the file carries the given time; on failure it has no stream and is
// write-protected, and the user is told.
TEST_F(FileSharingTest, ReopenStampsTheFileAndKeepsItOpenOrMakesTheDocumentWriteProtected) {
  const std::string path = dir.path("PROG.JAV");
  write_all(path, "int a;\r\n");
  ASSERT_EQ(open_document_file(kWindow, &record, path.c_str(), 0), 1);
  const std::uint32_t stamp = 1000000000u;  // 2001-09-09
  ASSERT_EQ(reopen_document_file(stamp, &record), 1);
  ASSERT_NE(record.stream, nullptr);
  EXPECT_EQ(record.stream->locked, 0);
  EXPECT_EQ(file_modification_time(path.c_str()), stamp);
  EXPECT_EQ(record.write_protected, 0);
  EXPECT_TRUE(box_texts().empty());

  // A file that cannot be opened again (another user took it meanwhile).
  dos_file_fail_at(DOS_OP_OPEN, 1, DOS_ERROR_SHARING_VIOLATION);
  EXPECT_EQ(reopen_document_file(0, &record), 0);
  EXPECT_EQ(record.stream, nullptr);
  EXPECT_EQ(record.write_protected, 1);
  EXPECT_EQ(box_texts(), std::vector<std::string>{message(kLost, path)});
}

TEST_F(FileSharingTest, FilesOfAPathAreClosedAroundAReplacementThenReopenedOrForgotten) {
  const std::string prog = dir.path("PROG.JAV");
  const std::string other = dir.path("OTHER.WDX");
  write_all(prog, "int a;\r\n");
  write_all(other, "int b;\r\n");
  // The program's own records are used here, not the fixture's, because closing and reopening by
  // path works on those.
  ASSERT_EQ(open_document_file(kWindow, current_file, prog.c_str(), 0), 1);
  ASSERT_EQ(reopen_document_file(0, current_file), 1);
  ASSERT_EQ(open_document_file(kWindow, export_file, other.c_str(), 0), 1);
  ASSERT_EQ(reopen_document_file(0, export_file), 1);
  // A flag set after the open, to show that the stream's state survives the close: it is kept in
  // saved_stream_flags and given to the new stream.
  stream_set_flags(current_file->stream, STREAM_OEM);

  // The path named another way (with a "." part) names the same file.
  const std::string same = (fs::path(dir.dir()) / "." / "PROG.JAV").string();
  close_files_of_path(same.c_str());
  EXPECT_EQ(current_file->stream, nullptr);
  EXPECT_EQ(current_file->closed_for_now, 1);
  EXPECT_EQ(current_file->saved_stream_flags & STREAM_OEM, STREAM_OEM);
  // Only records of the named file are closed. This one belongs to OTHER.WDX and must stay open
  // and unmarked.
  EXPECT_NE(export_file->stream, nullptr);
  EXPECT_EQ(export_file->closed_for_now, 0);
  // Closed, the file can be replaced: opened for writing by anyone.
  TextStream* writer =
      stream_open(prog.c_str(), nullptr, DOS_OPEN_READWRITE | DOS_SHARE_DENY_WRITE, 0);
  ASSERT_NE(writer, nullptr);
  stream_close(writer);

  reopen_closed_files();
  ASSERT_NE(current_file->stream, nullptr);
  EXPECT_EQ(current_file->closed_for_now, 0);
  EXPECT_EQ(current_file->stream->flags & STREAM_OEM, STREAM_OEM);
  EXPECT_EQ(current_file->write_protected, 0);
  EXPECT_TRUE(box_texts().empty());

  // The file could not be opened for writing again: the document is kept write-protected.
  close_files_of_path(prog.c_str());
  dos_file_fail_at(DOS_OP_OPEN, 1, DOS_ERROR_SHARING_VIOLATION);
  reopen_closed_files();
  EXPECT_EQ(current_file->stream, nullptr);
  EXPECT_EQ(current_file->write_protected, 1);
  // The mark is cleared even though the reopen failed, so the record no longer counts as waiting
  // to be reopened.
  EXPECT_EQ(current_file->closed_for_now, 0);
  EXPECT_EQ(box_texts(), std::vector<std::string>{message(kLost, prog)});
  dos_file_clear_failures();

  // After a successful save the records closed for it are no longer documents.
  current_file->write_protected = 0;
  ASSERT_EQ(reopen_document_file(0, current_file), 1);
  close_files_of_path(prog.c_str());
  forget_closed_files();
  // Forgetting empties the path as well as the mark, so neither a later reopen nor a comparison by
  // path can find this record. The untouched export_file keeps its stream and path.
  EXPECT_STREQ(current_file->path, "");
  EXPECT_EQ(current_file->closed_for_now, 0);
  EXPECT_NE(export_file->stream, nullptr);
  EXPECT_TRUE(is_same_file(export_file->path, other.c_str()));
  reopen_closed_files();  // nothing left to reopen
  EXPECT_EQ(current_file->stream, nullptr);
  // TearDown closes only the fixture's record. For records that have no stream the call does
  // nothing.
  for (DocumentFile* r : {current_file, generate_file, export_file}) close_record(r);
}

// A target is refused when it names the same file as a write-protected record, whichever of the
// three records that is. In "named another way" the record holds PROG.JAV in the test directory
// and the target goes through a "." part; it is refused all the same, and the message uses the
// name as the target gave it.
TEST_F(FileSharingTest, WriteProtectedDocumentsAreSavedOnlyUnderAnotherName) {
  const std::string prog = dir.path("PROG.JAV");
  const std::string other = dir.path("OTHER.JAV");
  struct Case {
    const char* name;
    DocumentFile* record;
    std::uint16_t write_protected;
    std::string target;
    int allowed;
  };
  const std::string relative_prog = (fs::path(dir.dir()) / "." / "PROG.JAV").string();
  const Case cases[] = {
      {"the document itself", current_file, 1, prog, 0},
      {"named another way", current_file, 1, relative_prog, 0},
      {"another file", current_file, 1, other, 1},
      {"not write-protected", current_file, 0, prog, 1},
      {"the interchange file", export_file, 1, prog, 0},
      {"the generate target", generate_file, 1, prog, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.host.boxes.clear();
    // All three are cleared for each row, so that only the record the row names can cause a
    // refusal.
    for (DocumentFile* r : {current_file, generate_file, export_file}) *r = {};
    copy_bounded(c.record->path, prog.c_str(), sizeof c.record->path);
    normalize_path_case(c.record->path);
    c.record->write_protected = c.write_protected;
    EXPECT_EQ(check_write_protected_target(kWindow, c.target.c_str()), c.allowed);
    if (c.allowed) {
      EXPECT_TRUE(box_texts().empty());
    } else {
      EXPECT_EQ(box_texts(), std::vector<std::string>{message(kSaveElsewhere, c.target)});
    }
  }
  // A write-protected record without a path (untitled) protects nothing.
  for (DocumentFile* r : {current_file, generate_file, export_file}) *r = {};
  current_file->write_protected = 1;
  EXPECT_EQ(check_write_protected_target(kWindow, prog.c_str()), 1);
  // An empty target does not match the empty path of the untitled record either, although the
  // texts are equal.
  EXPECT_EQ(check_write_protected_target(kWindow, ""), 1);
}

// --- Through the documents' open and save --------------------------------------------------------

class SharedDocumentTest : public FileSharingTest {
 protected:
  // The base goes first, since it sets up the environment that the hosts and hooks installed here
  // work in. They replace the program's window side, so that open_document() and save_document()
  // can run with the fixture holding the tree.
  void SetUp() override {
    FileSharingTest::SetUp();
    SourceParseHost parse_host;
    fill_document_parse_host(&parse_host);
    set_source_parse_host(parse_host);
    DocumentHost h;
    h.document_tree = [] { return shared->tree; };
    h.discard_document = [](WindowRef, bool) { discard_test_document(&shared->tree); };
    h.new_document = [](WindowRef window, const char*) {
      shared->tree = set_diagram_tree(window, wrap_in_segment(nullptr, true));
    };
    h.make_temp_file_name = [](char* buffer) {
      // The counter is raised before use, so the names run W1.TMP, W2.TMP and so on, and no two
      // temporary files of a test collide. They lie in "work", which is created further down.
      std::string name = (fs::path(shared->dir.dir()) / "work" /
                          ("W" + std::to_string(++shared->temps) + ".TMP"))
                             .string();
      std::strcpy(buffer, name.c_str());
    };
    h.rename_file = [](const char* from, const char* to) {
      int result = rename_file(from, to);
      // The last rename of a save puts the new file in place; a failure armed here hits
      // the open that keeps it open afterwards.
      if (result == 0 && shared->fail_open_after_rename_to == to)
        dos_file_fail_at(DOS_OP_OPEN, 1, DOS_ERROR_SHARING_VIOLATION);
      return result;
    };
    set_document_host(h);
    DiagramWindowHooks w{};
    w.has_diagram_window = [](WindowRef) { return true; };
    // Takes over the tree that an open has loaded, so that the host can hand it out as the
    // document's tree and TearDown can free it.
    w.show_tree_in_views = [](WindowRef, Construct* top) { shared->tree = top; };
    set_diagram_window_hooks(w);
    fs::create_directories(fs::path(dir.dir()) / "work");
    // The callbacks reach the fixture only through this pointer, so nothing may call them before
    // this line.
    shared = this;
  }
  void TearDown() override {
    // The fixture owns the tree at the end of a test. It is freed while the environment still
    // exists, before the base tears it down.
    free_construct_list(nullptr, tree);
    tree = nullptr;
    shared = nullptr;
    FileSharingTest::TearDown();
  }
  int save(const std::string& path) {
    // These two globals carry the state of writing. They are set before each save so that an
    // earlier one cannot influence the result.
    full_disk_drive = 0;
    write_ok = 1;
    return save_document(kWindow, path.c_str(), false);
  }

  // The hooks are lambdas without captures and cannot hold the fixture themselves. They find the
  // running test here.
  static SharedDocumentTest* shared;
  Construct* tree = nullptr;
  int temps = 0;
  std::string fail_open_after_rename_to;
};

SharedDocumentTest* SharedDocumentTest::shared = nullptr;

const char kSource[] = "int a = 1;\r\nint b = 2;\r\n";

TEST_F(SharedDocumentTest, OpenKeepsTheFileOnlyWhereALockIsRequiredAndNeverLocked) {
  const std::string prog = dir.path("PROG.JAV");
  write_all(prog, kSource);
  struct Case {
    const char* name;
    const char* lock_drives;
    std::uint16_t flags;
    bool kept_open;
    int write_protected;
  };
  // With no drive letter the first character decides, so a path such as /tmp/PROG.JAV is listed by
  // "/". This makes a lock required wherever the temporary directory lies.
  char listed[2] = {prog[0], '\0'};  // the first character of the fixture's path
  const Case cases[] = {
      {"no lock required", "", 0, false, 0},
      {"lock required", listed, 0, true, 0},
      {"read only asked", listed, OPEN_READ_ONLY, false, 1},
      {"closed after the load", listed, OPEN_CLOSE_AFTER_LOAD, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    copy_bounded(settings.lock_drives, c.lock_drives, sizeof settings.lock_drives);
    // The rows open one after the other without closing in between. The third row expects no
    // stream right after the second left one open, so opening a document must also let go of the
    // previous file.
    ASSERT_EQ(open_document(kWindow, prog.c_str(), 0, c.flags), 1);
    EXPECT_TRUE(box_texts().empty());
    EXPECT_EQ(current_file->write_protected, c.write_protected);
    EXPECT_EQ(current_file->stream != nullptr, c.kept_open);
    if (current_file->stream) {
      // The file is held open to keep others from taking it, but the lock used during the load is
      // gone by now.
      EXPECT_EQ(current_file->stream->locked, 0);
    }
  }
}

TEST_F(SharedDocumentTest, LockRefusedAsInvalidStillOpensAndSaves) {
  const std::string prog = dir.path("PROG.JAV");
  write_all(prog, kSource);
  char listed[2] = {prog[0], '\0'};
  copy_bounded(settings.lock_drives, listed, sizeof settings.lock_drives);
  // Stays in force for the whole test, so the open, the save and the reopen afterwards all have to
  // do without a lock.
  dos_file_fail_at(DOS_OP_LOCK, 1, DOS_ERROR_INVALID_CALL, true);

  ASSERT_EQ(open_document(kWindow, prog.c_str(), 0, 0), 1);
  EXPECT_EQ(current_file->write_protected, 0);
  ASSERT_NE(current_file->stream, nullptr);
  ASSERT_EQ(save(current_file->path), 1);
  EXPECT_TRUE(box_texts().empty());
  EXPECT_NE(read(prog).find("int b = 2;"), std::string::npos);
  EXPECT_NE(read(prog).find("/* Zentavir"), std::string::npos);
  EXPECT_NE(current_file->stream, nullptr);  // kept open again after the save
  // Makes sure that locking was really tried. Otherwise the test would also pass if no lock call
  // were ever made.
  EXPECT_GT(dos_file_call_count(DOS_OP_LOCK), 0u);
}

TEST_F(SharedDocumentTest, FailedReopenAfterSaveLeavesTheDocumentWriteProtected) {
  const std::string prog = dir.path("PROG.JAV");
  write_all(prog, kSource);
  char listed[2] = {prog[0], '\0'};
  copy_bounded(settings.lock_drives, listed, sizeof settings.lock_drives);
  ASSERT_EQ(open_document(kWindow, prog.c_str(), 0, 0), 1);
  ASSERT_NE(current_file->stream, nullptr);
  // Copied from the record, because the rename hook compares text and the record's spelling of the
  // path may differ from the one in prog.
  const std::string full = current_file->path;

  fail_open_after_rename_to = full;
  // The save counts as done once the new file is in place. Failing to keep it open afterwards does
  // not turn the result into 0, it only costs the document its write access.
  ASSERT_EQ(save(full), 1);
  EXPECT_NE(read(prog).find("/* Zentavir"), std::string::npos);  // the save itself is done
  EXPECT_EQ(current_file->stream, nullptr);
  EXPECT_EQ(current_file->write_protected, 1);
  EXPECT_EQ(box_texts(), std::vector<std::string>{message(kLost, full)});

  // Saving under its name is now refused; the file stays as saved.
  boxes.host.boxes.clear();
  const std::string saved = read(prog);
  EXPECT_EQ(check_write_protected_target(kWindow, prog.c_str()), 0);
  EXPECT_EQ(box_texts(), std::vector<std::string>{message(kSaveElsewhere, prog)});
  EXPECT_EQ(read(prog), saved);
}

}  // namespace
}  // namespace zent
