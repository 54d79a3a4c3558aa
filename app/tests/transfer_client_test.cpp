// The Transfer command over a recording stand-in of the file-transfer library: which question it asks, what Yes, No and Cancel do, the default list it hands over with its list file, and what it leaves behind when the library lacks an export or the frame is disabled.
#include "app/transfer_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/frame_state.h"
#include "core/document/document.h"
#include "core/formats/diagram_file.h"
#include "core/platform/global_memory.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/settings/settings.h"
#include "transfer/transfer_chain.h"
#include "transfer/transfer_records.h"

namespace zent {
namespace {

// --- The question -------------------------------------------------------------------------

TEST(TransferQuestion, OffersOnlyTheStepsThatHaveAFileToWrite) {
  struct Case {
    const char* what;
    TransferDocumentState state;
    const char* words;  // what message 20061 shows before " current changes?"
  };
  // The four flags go in the order not_exported, has_export_name, modified, has_current_name. All
  // are plain bools, so a swapped pair in the table below still compiles and quietly tests another
  // document.
  auto state = [](bool not_exported, bool export_name, bool modified, bool current_name) {
    TransferDocumentState s;
    s.not_exported = not_exported;
    s.has_export_name = export_name;
    s.modified = modified;
    s.has_current_name = current_name;
    return s;
  };
  // A step needs both its flag and its file name. With not_exported and modified set but neither
  // name present, the fifth row still yields an empty string, while the last row has both pairs
  // complete and yields "Export/Save".
  const Case cases[] = {
      {"nothing to do", state(false, false, false, true), ""},
      {"modified with a name", state(false, false, true, true), "Save"},
      {"modified but untitled", state(false, false, true, false), ""},
      {"not exported with an export name", state(true, true, false, true), "Export"},
      {"not exported without an export name", state(true, false, true, false), ""},
      {"export and save", state(true, true, true, true), "Export/Save"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The two functions are tested as a chain: the state becomes a mask of step bits, and the mask
    // becomes the words. An empty string stands for a mask without steps.
    EXPECT_EQ(transfer_step_words(transfer_update_steps(c.state)), c.words);
  }
}

TEST(TransferQuestion, WordsKeepTheOrderOfTheSteps) {
  // Save is named first in the mask, yet Export comes first in the text, which is also the order
  // in which the command runs the two steps.
  EXPECT_EQ(transfer_step_words(TRANSFER_STEP_SAVE | TRANSFER_STEP_EXPORT), "Export/Save");
  EXPECT_EQ(transfer_step_words(TRANSFER_STEP_SAVE), "Save");
  EXPECT_EQ(transfer_step_words(0), "");
}

// --- The default list ---------------------------------------------------------------------

TEST(DefaultTransferList, CurrentThenExportFileWithTheListFileBesideTheCurrent) {
  struct Case {
    const char* what;
    const char* current;
    const char* exported;
    const char* directory;
    std::vector<std::string> entries;  // "path|name"
    const char* list_file;             // null: none
  };
  // The list file takes the current file's path with its extension replaced by ".FT". Only a dot
  // after the last backslash counts: "C:\MY.DIR\README" becomes "C:\MY.DIR\README.FT", not
  // "C:\MY.FT". The directory keeps its trailing backslash and is empty for a bare name. Without a
  // current file there is neither directory nor list file, even if an export file is listed.
  const Case cases[] = {
      {"both", "C:\\WORK\\PROG.JAV", "C:\\EXPORT\\PROG.WDX", "C:\\WORK\\",
       {"C:\\WORK\\PROG.JAV|PROG.JAV", "C:\\EXPORT\\PROG.WDX|PROG.WDX"}, "C:\\WORK\\PROG.FT"},
      {"current only", "C:\\WORK\\PROG.JAV", "", "C:\\WORK\\", {"C:\\WORK\\PROG.JAV|PROG.JAV"},
       "C:\\WORK\\PROG.FT"},
      {"no extension, dotted folder", "C:\\MY.DIR\\README", nullptr, "C:\\MY.DIR\\",
       {"C:\\MY.DIR\\README|README"}, "C:\\MY.DIR\\README.FT"},
      {"blank in the path", "C:\\MY WORK\\A B.JAV", nullptr, "C:\\MY WORK\\",
       {"C:\\MY WORK\\A B.JAV|A B.JAV"}, "C:\\MY WORK\\A B.FT"},
      {"no directory", "PROG.JAV", nullptr, "", {"PROG.JAV|PROG.JAV"}, "PROG.FT"},
      {"export only: no list file", "", "C:\\EXPORT\\PROG.WDX", "",
       {"C:\\EXPORT\\PROG.WDX|PROG.WDX"}, nullptr},
      {"neither", nullptr, nullptr, "", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DefaultTransferList list = default_transfer_list(c.current, c.exported);
    EXPECT_EQ(list.directory, c.directory);
    std::vector<std::string> entries;
    // Path and name are joined with "|", which cannot occur in a Windows file name, so one string
    // comparison checks both fields and the order of the entries.
    for (const DefaultTransferEntry& e : list.entries) entries.push_back(e.local_file + "|" + e.name);
    EXPECT_EQ(entries, c.entries);
    // The flag is checked apart from the text because a null list_file in the table means that no
    // list file is expected at all; the text is compared only when there is one.
    EXPECT_EQ(list.has_list_file, c.list_file != nullptr);
    if (c.list_file) {
      EXPECT_EQ(list.list_file, c.list_file);
    }
  }
}

TEST(DefaultTransferList, AListFileThatWouldNotFitIsLeftOut) {
  // 256 characters and no extension: ".FT" makes 259 characters and still fits 260 bytes;
  // one more does not.
  std::string path = "C:\\" + std::string(253, 'A');
  EXPECT_TRUE(default_transfer_list(path.c_str(), nullptr).has_list_file);
  // Now 257 characters: with ".FT" the name has 260, and its terminator would need a 261st byte.
  path += 'A';
  const DefaultTransferList list = default_transfer_list(path.c_str(), nullptr);
  EXPECT_FALSE(list.has_list_file);
  // Dropping the list file does not drop the transfer: the current file is still offered as an
  // entry.
  EXPECT_EQ(list.entries.size(), 1u);
}

// --- The command --------------------------------------------------------------------------

GlobalHandle new_entry(const char* local_file, const char* remote) {
  // GLOBAL_ZEROINIT leaves next null and text and send at 0. A 1 seen later in text or send was
  // therefore set by the code under test, not by this helper.
  GlobalHandle h = global_alloc(GLOBAL_MOVEABLE | GLOBAL_ZEROINIT, sizeof(TransferEntry));
  auto* e = static_cast<TransferEntry*>(global_lock(h));
  copy_bounded(e->local_file, local_file, sizeof e->local_file);
  copy_bounded(e->remote_file, remote, sizeof e->remote_file);
  global_unlock(h);
  return h;
}

// Records every call in order and plays the library: entries are real blocks, the dialog
// reads the chain and frees it as the library does.
class RecordingPlatform : public TransferClientPlatform {
 public:
  std::vector<std::string> calls;
  // Handles stay here after their blocks are freed, so that all_freed() can probe each of them at
  // the end of a test.
  std::vector<GlobalHandle> made;  // every entry handed out
  bool loaded = true;
  // The defaults describe the smooth run: library loaded, Yes answered, both writes succeeding and
  // all three exports present. A test changes only the member it is about.
  int answer = BUTTON_YES;
  int export_result = 1, save_result = 1;
  bool list_export = true, create_export = true, dialog_export = true;
  int preset_entries = 0;  // entries "create_list_of_transfers" gives for the empty chain
  int change_check_result = 1;  // 0: the frame left the check pending
  int drive = 3;                // C:
  // What the dialog got.
  std::vector<std::string> shown;  // "local|remote|text|send"
  // The "?" remains if the dialog never ran, which keeps that case apart from "(null)", a dialog
  // that ran without a list file.
  std::string list_file = "?";
  std::string working_directory;

  bool library_loaded() override { return loaded; }
  int ask(const std::string& words) override {
    calls.push_back("ask " + words);
    return answer;
  }
  int export_file() override {
    calls.push_back("export");
    return export_result;
  }
  int save() override {
    calls.push_back("save");
    return save_result;
  }
  GlobalHandle create_list_of_transfers(GlobalHandle, const char* directory, bool* found) override {
    *found = list_export;
    // A missing export returns before anything is recorded, so calls holds only library functions
    // that really ran. The caller learns of it through found, since a null handle alone may also
    // be an empty chain.
    if (!list_export) return nullptr;
    calls.push_back(std::string("list ") + directory);
    GlobalHandle first = nullptr;
    // The chain is built from its end by putting each new entry in front. With preset_entries = 2
    // the loop makes PRESET1, then PRESET0 pointing to it, so the chain reads PRESET0, PRESET1.
    for (int i = preset_entries; i-- > 0;) {
      GlobalHandle h = new_entry(("C:\\PRESET" + std::to_string(i)).c_str(), "P");
      made.push_back(h);
      auto* e = static_cast<TransferEntry*>(global_lock(h));
      e->next = first;
      global_unlock(h);
      first = h;
    }
    return first;
  }
  bool has_create_new_transfer() override {
    // The lookup is recorded too, so that tests can check that it comes before the question.
    calls.push_back("lookup create_new_transfer");
    return create_export;
  }
  GlobalHandle create_new_transfer(GlobalHandle, const char* local_file, const char* name) override {
    calls.push_back(std::string("new ") + local_file + " " + name);
    GlobalHandle h = new_entry(local_file, name);
    made.push_back(h);
    return h;
  }
  bool run_transfer_dialog(GlobalHandle first, GlobalHandle, const char* list, const char* dir) override {
    // On false the chain is left untouched and still belongs to the caller, which has to free it.
    // On true this method has freed every entry, and the caller must not use the chain again.
    if (!dialog_export) return false;
    calls.push_back("dialog");
    list_file = list ? list : "(null)";
    working_directory = dir ? dir : "(null)";
    for (GlobalHandle at = first; at;) {
      auto* e = static_cast<TransferEntry*>(global_lock(at));
      shown.push_back(std::string(e->local_file) + "|" + e->remote_file + "|" +
                      std::to_string(e->text) + "|" + std::to_string(e->send));
      // The link is copied out before the entry is freed, because it lies inside the block that
      // goes away.
      GlobalHandle next = e->next;
      global_unlock(at);
      global_free(at);
      at = next;
    }
    // Changing the drive here makes the restoring call observable: without it, drive would end at
    // 4 instead of 3. A drive of 0 stays 0, which the test without a current drive relies on.
    if (drive > 0) drive = 4;  // the library's file dialogs went to D:
    return true;
  }
  int current_drive() override {
    calls.push_back("drive " + std::to_string(drive));
    return drive;
  }
  void set_current_drive(int d) override {
    calls.push_back("set drive " + std::to_string(d));
    drive = d;
  }
  int post_or_defer_change_check() override {
    calls.push_back("check 8620");
    return change_check_result;
  }
  // Every entry made is freed by now (a freed handle no longer locks).
  bool all_freed() const {
    // With no entries made the result is true, so tests that expect an empty list can use the same
    // check.
    for (GlobalHandle h : made)
      if (global_lock(h)) {
        // The successful probe took a lock of its own, which is given back before reporting the
        // leak.
        global_unlock(h);
        return false;
      }
    return true;
  }
};

class TransferCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The blocks must exist before document() or the command touches app_state, the settings or
    // the file paths; the fatal assertions stop a test before it would use a null block.
    ASSERT_EQ(allocate_global_blocks(), 1);
    ASSERT_EQ(alloc_document_files(), 1);
    pending_change_check = 0;
    ASSERT_NE(file_paths, nullptr);
    // A folder different from those of the documents, so that the dialog's working directory can
    // be seen to come from open_dir and not from the current file's path.
    copy_bounded(file_paths->open_dir, "C:\\OPEN", sizeof file_paths->open_dir);
  }
  void TearDown() override {
    pending_change_check = 0;
    free_document_files();
    free_global_blocks();
  }
  // A document: its name (empty: untitled), its export name, and its flags.
  void document(const char* current, const char* exported, bool modified, bool not_exported) {
    copy_bounded(current_file->path, current, sizeof current_file->path);
    copy_bounded(export_file->path, exported, sizeof export_file->path);
    app_state->document_modified = modified ? 1 : 0;
    app_state->not_exported = not_exported ? 1 : 0;
  }
};

using Calls = std::vector<std::string>;

TEST_F(TransferCommand, YesExportsAndSavesThenHandsBothFilesOver) {
  document("C:\\WORK\\PROG.JAV", "C:\\EXPORT\\PROG.WDX", true, true);
  RecordingPlatform p;
  EXPECT_EQ(transfer_command(p, nullptr), 1);  // the post's result
  // The order matters. Both writes precede the list, so the files handed over are up to date. The
  // drive is read just before the dialog and set back right after it, and the change check comes
  // last, once the dialog is done.
  EXPECT_EQ(p.calls, (Calls{"lookup create_new_transfer", "ask Export/Save", "export", "save",
                            "list C:\\WORK\\", "new C:\\WORK\\PROG.JAV PROG.JAV",
                            "new C:\\EXPORT\\PROG.WDX PROG.WDX", "drive 3", "dialog", "set drive 3",
                            "check 8620"}));
  EXPECT_EQ(p.shown, (Calls{"C:\\WORK\\PROG.JAV|PROG.JAV|1|1", "C:\\EXPORT\\PROG.WDX|PROG.WDX|1|1"}));
  EXPECT_EQ(p.list_file, "C:\\WORK\\PROG.FT");
  EXPECT_EQ(p.working_directory, "C:\\OPEN");
  EXPECT_EQ(p.drive, 3);
  EXPECT_TRUE(p.all_freed());
}

TEST_F(TransferCommand, NoOrCancelOrAFailedStep) {
  struct Case {
    const char* what;
    int answer;
    int export_result, save_result;
    Calls steps;       // what ran after the question
    bool dialog;
  };
  // The steps form a chain that stops at the first failure: an export result of 0 prevents the
  // save, and a save result of 0 prevents the dialog. No skips both writes but still goes on to
  // the dialog.
  const Case cases[] = {
      {"No: the dialog without writing", BUTTON_NO, 1, 1, {}, true},
      {"Cancel: nothing", BUTTON_CANCEL, 1, 1, {}, false},
      {"a box that could not be shown counts as Cancel", 0, 1, 1, {}, false},
      {"the export fails: no save, no dialog", BUTTON_YES, 0, 1, {"export"}, false},
      {"the save fails: no dialog", BUTTON_YES, 1, 0, {"export", "save"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets the document up again, so that no flag or name left by the previous run
    // decides the question.
    document("C:\\WORK\\PROG.JAV", "C:\\EXPORT\\PROG.WDX", true, true);
    RecordingPlatform p;
    p.answer = c.answer;
    p.export_result = c.export_result;
    p.save_result = c.save_result;
    const int result = transfer_command(p, nullptr);
    // Guards the fixed positions used next: calls[0] is the export lookup, calls[1] the question,
    // and everything from index 2 on is what the answer led to.
    ASSERT_GE(p.calls.size(), 2u);
    EXPECT_EQ(p.calls[1], "ask Export/Save");
    Calls after(p.calls.begin() + 2, p.calls.end());
    Calls steps;
    for (const std::string& call : after)
      if (call == "export" || call == "save") steps.push_back(call);
    EXPECT_EQ(steps, c.steps);
    const bool dialog = std::find(after.begin(), after.end(), "dialog") != after.end();
    EXPECT_EQ(dialog, c.dialog);
    // The 1 is the result of the change check, which only runs on the way through the dialog; a
    // command that ends earlier returns 0.
    EXPECT_EQ(result, c.dialog ? 1 : 0);
    if (c.dialog) {
      EXPECT_EQ(p.shown.size(), 2u);
    }
    EXPECT_TRUE(p.all_freed());
  }
}

TEST_F(TransferCommand, AnUntitledModifiedDocumentIsNotAskedAndGetsAnEmptyList) {
  // Both flags are set, but without names no step can be offered, so the question is skipped and
  // the dialog still opens. The library is asked for its list with an empty directory, hence "list
  // " with nothing behind it.
  document("", "", true, true);
  RecordingPlatform p;
  EXPECT_EQ(transfer_command(p, nullptr), 1);
  EXPECT_EQ(p.calls, (Calls{"lookup create_new_transfer", "list ", "drive 3", "dialog",
                            "set drive 3", "check 8620"}));
  EXPECT_TRUE(p.shown.empty());
  EXPECT_EQ(p.list_file, "(null)");
}

TEST_F(TransferCommand, ANotGeneratedDocumentGoesStraightToTheDialog) {
  document("C:\\WORK\\PROG.JAV", "", false, false);
  copy_bounded(generate_file->path, "C:\\WORK\\PROG.OUT", sizeof generate_file->path);
  // document() does not touch this flag, so the test sets it and clears it again itself. The
  // generated file has a name here and yet neither causes a question nor appears in the list.
  app_state->not_generated = 1;
  RecordingPlatform p;
  EXPECT_EQ(transfer_command(p, nullptr), 1);
  // rfind with position 0 matches only at the start of the string, so this is a prefix test: no
  // recorded call may begin with "ask".
  for (const std::string& call : p.calls) EXPECT_NE(call.rfind("ask", 0), 0u) << call;
  EXPECT_EQ(p.shown, (Calls{"C:\\WORK\\PROG.JAV|PROG.JAV|1|1"}));
  app_state->not_generated = 0;
}

TEST_F(TransferCommand, MissingExportsSkipTheirStepsAndLeaveNothingBehind) {
  struct Case {
    const char* what;
    bool list, create, dialog;
    Calls shown;
  };
  const Case cases[] = {
      {"no create_new_transfer: an empty list", true, false, true, {}},
      {"no create_list_of_transfers: the entries alone", false, true, true,
       {"C:\\WORK\\PROG.JAV|PROG.JAV|1|1"}},
      {"no Transferieren: the list is freed here", true, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    document("C:\\WORK\\PROG.JAV", "", false, false);
    RecordingPlatform p;
    p.list_export = c.list;
    p.create_export = c.create;
    p.dialog_export = c.dialog;
    transfer_command(p, nullptr);
    EXPECT_EQ(p.shown, c.shown);
    // Without the dialog, list_file still holds its initial "?", so there is nothing to compare.
    if (c.dialog) {
      EXPECT_EQ(p.list_file, "C:\\WORK\\PROG.FT");
    }
    if (!c.create) {
      for (const std::string& call : p.calls) EXPECT_NE(call.rfind("new ", 0), 0u) << call;
    }
    EXPECT_TRUE(p.all_freed());
    // The drive is given back in every case.
    EXPECT_EQ(p.calls[p.calls.size() - 2], "set drive 3");
  }
}

// Neither flag is set, yet the export file is listed: the names decide what goes into the list,
// while the flags only decide the question.
TEST_F(TransferCommand, EntriesJoinBehindWhatTheLibraryListed) {
  document("C:\\WORK\\PROG.JAV", "C:\\EXPORT\\PROG.WDX", false, false);
  RecordingPlatform p;
  p.preset_entries = 2;
  transfer_command(p, nullptr);
  ASSERT_EQ(p.shown.size(), 4u);
  EXPECT_EQ(p.shown[0].rfind("C:\\PRESET0|", 0), 0u) << p.shown[0];
  EXPECT_EQ(p.shown[1].rfind("C:\\PRESET1|", 0), 0u) << p.shown[1];
  EXPECT_EQ(p.shown[2], "C:\\WORK\\PROG.JAV|PROG.JAV|1|1");
  EXPECT_EQ(p.shown[3], "C:\\EXPORT\\PROG.WDX|PROG.WDX|1|1");
  EXPECT_TRUE(p.all_freed());
}

TEST_F(TransferCommand, AChangeCheckLeftPendingMakesTheCommandsResult) {
  document("C:\\WORK\\PROG.JAV", "", false, false);
  RecordingPlatform p;
  p.change_check_result = 0;
  // The command passes on the 0 of the change check although the dialog ran, so a result of 0 does
  // not by itself mean that nothing was transferred.
  EXPECT_EQ(transfer_command(p, nullptr), 0);
  EXPECT_EQ(std::count(p.calls.begin(), p.calls.end(), "check 8620"), 1);
  EXPECT_EQ(std::count(p.calls.begin(), p.calls.end(), "dialog"), 1);
  EXPECT_EQ(p.calls.back(), "check 8620");
}

TEST_F(TransferCommand, OffAnyDriveNoDriveIsMadeCurrent) {
  document("C:\\WORK\\PROG.JAV", "", false, false);
  RecordingPlatform p;
  // Drive 0 stands for no current drive. There is nothing to return to then, so the command must
  // not set one after the dialog.
  p.drive = 0;
  transfer_command(p, nullptr);
  for (const std::string& call : p.calls) EXPECT_NE(call.rfind("set drive", 0), 0u) << call;
  EXPECT_EQ(std::count(p.calls.begin(), p.calls.end(), "dialog"), 1);
}

TEST_F(TransferCommand, WithoutTheLibraryNothingHappens) {
  document("C:\\WORK\\PROG.JAV", "C:\\EXPORT\\PROG.WDX", true, true);
  RecordingPlatform p;
  p.loaded = false;
  EXPECT_EQ(transfer_command(p, nullptr), 0);
  // Not even the export lookup or the question may happen: the loaded check comes before every
  // other call that is recorded.
  EXPECT_TRUE(p.calls.empty());
  EXPECT_EQ(pending_change_check, 0);
}

TEST(AppendDefaultEntry, SetsTextAndSendAndKeepsTheChainsOrder) {
  GlobalHandle first = nullptr;
  const char* names[] = {"C:\\A", "C:\\B", "C:\\C"};
  for (const char* name : names) {
    GlobalHandle h = new_entry(name, "R");
    auto* e = static_cast<TransferEntry*>(global_lock(h));
    e->text = 0;
    e->send = 0;
    global_unlock(h);
    // The result must be taken over as the new head: for an empty chain it is the entry itself,
    // and later calls return the same head with the entry linked at the end.
    first = append_default_entry(first, h);
  }
  std::vector<std::string> seen;
  for (GlobalHandle at = first; at;) {
    auto* e = static_cast<TransferEntry*>(global_lock(at));
    ASSERT_NE(e, nullptr);
    seen.push_back(std::string(e->local_file) + (e->text == 1 && e->send == 1 ? "" : " unset"));
    GlobalHandle next = e->next;
    global_unlock(at);
    at = next;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"C:\\A", "C:\\B", "C:\\C"}));
  // A null entry, as from a failed allocation, leaves the chain as it is and returns its head.
  EXPECT_EQ(append_default_entry(first, nullptr), first);
  free_transfer_chain(first, global_free);
  EXPECT_EQ(global_lock(first), nullptr);
}

TEST(AppendDefaultEntry, AnEntryThatCannotBeLinkedIsFreedAndTheChainKept) {
  // The chain's second entry is gone: its link cannot be read, so nothing can follow it.
  GlobalHandle first = new_entry("C:\\A", "R");
  GlobalHandle gone = new_entry("C:\\B", "R");
  {
    auto* e = static_cast<TransferEntry*>(global_lock(first));
    e->next = gone;
    global_unlock(first);
  }
  // Made before the second entry goes, so that it cannot take over its handle.
  GlobalHandle entry = new_entry("C:\\C", "R");
  global_free(gone);
  // The function owns the entry once it is passed in. Returning first keeps the caller's head
  // valid, and freeing the entry avoids a block that nobody holds a handle to.
  EXPECT_EQ(append_default_entry(first, entry), first);
  EXPECT_EQ(global_lock(entry), nullptr) << "the entry that could not be linked was not freed";
  auto* e = static_cast<TransferEntry*>(global_lock(first));
  ASSERT_NE(e, nullptr);
  // The unreadable link is left as found; the failed append does not cut or repair the chain.
  EXPECT_EQ(e->next, gone);
  e->next = nullptr;
  global_unlock(first);
  global_free(first);
}

}  // namespace
}  // namespace zent
