// The questions before a document or the settings are lost, and what a run without a
// person answers and logs.
#include "app/file_prompts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/tests/frame_helpers_support.h"
#include "core/settings/settings.h"

namespace zent {
namespace {

// The fake host's memory: the callbacks installed in SetUp add to the counters and return the
// flags, so a test sets a flag before the call under test and reads the counts after it. By
// default a save succeeds, no sent request is being served and an in-place edit can end.
struct Calls {
  int saves = 0;
  int settings_saves = 0;
  bool save_result = true;
  bool sent_request = false;
  bool inplace_ends = true;
};
// The callbacks capture nothing, so they reach this through the global. SetUp replaces it with a
// fresh value, which keeps counts from one test out of the next.
Calls calls;

class FilePrompts : public ::testing::Test {
 protected:
  // The settings are copied before a test body can change them, and the global blocks are
  // allocated before a body writes through app_state. The message boxes are captured already,
  // because host_ is a member and is constructed before SetUp runs.
  void SetUp() override {
    calls = Calls();
    saved_settings_ = settings;
    ASSERT_EQ(allocate_global_blocks(), 1);
    FilePromptHost h;
    h.end_inplace_edit = [] { return calls.inplace_ends; };
    h.in_sent_request = [] { return calls.sent_request; };
    h.save_document = [](WindowRef) {
      ++calls.saves;
      return calls.save_result;
    };
    h.save_settings = [](WindowRef) {
      ++calls.settings_saves;
      return true;
    };
    h.document_name = [] { return std::string("A.CPP"); };
    set_file_prompt_host(h);
    reset_program_closing();
  }
  // Undoes SetUp. The closing state is reset here as well, because a test can end after a
  // close_query that left it set.
  void TearDown() override {
    set_file_prompt_host({});
    free_global_blocks();
    settings = saved_settings_;
    reset_program_closing();
  }
  // Asked questions land in host_.boxes; host_.answers plans the buttons.
  CapturedBoxes host_;
  // The settings are a global that SetUp does not rebuild. Without this copy, a settings_changed
  // set by one test would still be set in the next.
  Settings saved_settings_;
};

TEST_F(FilePrompts, AnUnchangedDocumentGoesWithoutAQuestion) {
  app_state->document_modified = 0;
  EXPECT_EQ(ask_save_changes(nullptr), 1);
  EXPECT_TRUE(host_.boxes.empty());
}

TEST_F(FilePrompts, TheAnswerToSaveChangesDecides) {
  struct Case {
    int answer;
    bool save_result;
    int allowed;
    int saves;
  };
  // No and Yes both give 1, so the number of saves is what tells them apart: 0 after No, 1 after
  // Yes. Cancel gives 0 without trying a save.
  const Case cases[] = {
      {BUTTON_NO, true, 1, 0},
      {BUTTON_CANCEL, true, 0, 0},
      {BUTTON_YES, true, 1, 1},
      {BUTTON_YES, false, 0, 1},  // a failed save keeps the document
  };
  for (const Case& c : cases) {
    // Counts start again for each row. Otherwise the fourth row would find 2 saves, its own and
    // the one of the third row, where it expects 1.
    calls = Calls();
    calls.save_result = c.save_result;
    app_state->document_modified = 1;
    host_.boxes.clear();
    host_.answers = {c.answer};
    EXPECT_EQ(ask_save_changes(nullptr), c.allowed) << c.answer;
    EXPECT_EQ(calls.saves, c.saves) << c.answer;
    // An assertion, not an expectation: with no box recorded, the access to boxes[0] below would
    // be out of range.
    ASSERT_EQ(host_.boxes.size(), 1u);
    EXPECT_EQ(host_.boxes[0].text, "Save changes in A.CPP?");
  }
}

TEST_F(FilePrompts, NobodyIsAskedInASentRequestABatchRunOrAnEmbeddedStart) {
  // What the changes question answers without a person, by the document's state and who
  // asked: an add-in's request never loses changes (it refuses), an embedded start and a
  // batch run let the document go unsaved.
  struct Case {
    std::uint16_t modified;
    bool sent_request;
    std::uint16_t embedded;
    std::uint16_t batch_save;
    int allowed;
  };
  // One row is refused: a modified document, a sent request and no embedded start. With the same
  // request but embedded set to 1 the answer turns to 1, so the embedded start outranks the
  // request.
  const Case cases[] = {
      {0, false, 0, 0, 1}, {0, true, 0, 0, 1}, {1, true, 0, 0, 0},
      {1, false, 1, 0, 1}, {1, true, 1, 0, 1}, {1, false, 0, 1, 1},
  };
  for (const Case& c : cases) {
    app_state->document_modified = c.modified;
    app_state->embedded_start = c.embedded;
    app_state->batch_save = c.batch_save;
    calls.sent_request = c.sent_request;
    const std::string label = "modified " + std::to_string(c.modified) + " request " +
                              std::to_string(c.sent_request) + " embedded " +
                              std::to_string(c.embedded) + " batch " + std::to_string(c.batch_save);
    // The three entry points must agree when no person is asked, so each row puts the same
    // expected value to all of them.
    EXPECT_EQ(ask_save_changes(nullptr), c.allowed) << label;
    EXPECT_EQ(may_replace_document(nullptr), c.allowed) << label;
    EXPECT_EQ(close_query(nullptr), c.allowed) << label;
    // A close that is allowed can leave program_closing() set, so it is cleared before the next
    // row.
    reset_program_closing();
  }
  app_state->embedded_start = 0;
  app_state->batch_save = 0;
  // Boxes and saves are not cleared between the rows, so one check after the loop covers them all.
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(calls.saves, 0);
}

TEST_F(FilePrompts, AnInplaceEditThatCannotEndRefusesTheClose) {
  calls.inplace_ends = false;
  // With an unmodified document the save question cannot be the cause of the refusal; the 0 has to
  // come from the in-place edit.
  app_state->document_modified = 0;
  EXPECT_EQ(close_query(nullptr), 0);
  EXPECT_FALSE(program_closing());
}

TEST_F(FilePrompts, SettingsAreAskedAfterTheDocumentAndOnlyWhenChanged) {
  app_state->document_modified = 1;
  settings.settings_changed = 1;
  // Answers are used up in order: No goes to the document and Yes to the settings. The text of the
  // second box proves that order.
  host_.answers = {BUTTON_NO, BUTTON_YES};
  EXPECT_EQ(close_query(nullptr), 1);
  ASSERT_EQ(host_.boxes.size(), 2u);
  EXPECT_EQ(host_.boxes[1].text, "Save settings?");
  EXPECT_EQ(calls.settings_saves, 1);
  EXPECT_TRUE(program_closing());

  // Without this reset the check after the cancelled close would read the state left by the
  // successful one.
  reset_program_closing();
  host_.boxes.clear();
  // The document is unmodified now, so this single answer goes to the settings question. That
  // question still comes because the fake save only counts and leaves settings_changed at 1.
  host_.answers = {BUTTON_CANCEL};
  app_state->document_modified = 0;
  EXPECT_EQ(close_query(nullptr), 0);
  EXPECT_FALSE(program_closing());

  // A batch run leaves its settings file as it was.
  host_.boxes.clear();
  app_state->batch_print = 1;
  EXPECT_EQ(ask_save_settings(nullptr), 1);
  EXPECT_TRUE(host_.boxes.empty());
  // Still the one save from the first close; the batch run added none.
  EXPECT_EQ(calls.settings_saves, 1);
}

TEST_F(FilePrompts, TheModifiedStateMarksGenerateAndExportOnlyWithTheFlag) {
  app_state->document_modified = 0;
  // Both marks start at 0, so a 1 found later can only come from the call with the flag.
  app_state->not_generated = app_state->not_exported = 0;
  // The result is not the new state: this call sets 1 and gives 0, while the last one sets 0 and
  // gives 1.
  EXPECT_EQ(set_document_modified(1, 0), 0);
  EXPECT_EQ(app_state->not_generated, 0);
  EXPECT_EQ(set_document_modified(1, 1), 1);
  EXPECT_EQ(app_state->not_generated, 1);
  EXPECT_EQ(app_state->not_exported, 1);
  EXPECT_EQ(set_document_modified(0, 1), 1);
  EXPECT_EQ(app_state->document_modified, 0);
}

TEST(Unattended, QuestionsGetTheAnswerThatGoesNoFurther) {
  // The icon bits share the style value with the button set and must not change the answer.
  EXPECT_EQ(unattended_answer(BOX_OK | BOX_ICON_EXCLAMATION), BUTTON_OK);
  EXPECT_EQ(unattended_answer(BOX_OK_CANCEL), BUTTON_CANCEL);
  EXPECT_EQ(unattended_answer(BOX_YES_NO | BOX_ICON_QUESTION), BUTTON_NO);
  EXPECT_EQ(unattended_answer(BOX_YES_NO_CANCEL), BUTTON_CANCEL);
  EXPECT_EQ(unattended_answer(BOX_RETRY_CANCEL), BUTTON_CANCEL);
  EXPECT_EQ(unattended_answer(BOX_ABORT_RETRY_IGNORE), BUTTON_ABORT);
}

TEST(Unattended, TheLogLiesBesideTheSettingsFile) {
  EXPECT_EQ(batch_log_path("C:\\RUN\\ZENT.INI", "C:\\WINDOWS"), "C:\\RUN\\ZENT.LOG");
  // A bare file name takes the directory of the second argument; a name with its own directory
  // ignores that argument.
  EXPECT_EQ(batch_log_path("ZENT-CPP.INI", "C:\\WINDOWS"), "C:\\WINDOWS\\ZENT-CPP.LOG");
  // The dot in the directory A.B is no extension. Only the last part of the path is looked at, and
  // having none it gets .LOG added.
  EXPECT_EQ(batch_log_path("C:\\A.B\\SETTINGS", "X"), "C:\\A.B\\SETTINGS.LOG");
  EXPECT_EQ(batch_log_path("/tmp/run/zent.ini", "/w"), "/tmp/run/zent.LOG");
}

TEST(Unattended, EachMessageIsOneLineOfTheLog) {
  std::string path = ::testing::TempDir() + "zent_batch_log_test.LOG";
  // The log is appended to, so a file left by an interrupted run would put old lines before the
  // two read here.
  std::remove(path.c_str());
  // Each of the two line-break characters becomes a blank, hence the two blanks in "open  A.CPP."
  // below.
  ASSERT_TRUE(log_batch_message(path, "Zentavir(JAV)", "Unable to open\r\nA.CPP.", BOX_OK));
  ASSERT_TRUE(log_batch_message(path, "Zentavir(JAV)", "Save changes in A.CPP?", BOX_YES_NO_CANCEL));
  std::ifstream in(path);
  std::string first, second, third;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_FALSE(std::getline(in, third));
  EXPECT_NE(first.find("Zentavir(JAV): Unable to open  A.CPP."), std::string::npos) << first;
  // The logged answer is the one unattended_answer gives for this style, Cancel for Yes/No/Cancel.
  EXPECT_NE(second.find("Save changes in A.CPP? [answered Cancel]"), std::string::npos) << second;
  std::remove(path.c_str());
  EXPECT_FALSE(log_batch_message(::testing::TempDir() + "no/such/dir/x.LOG", "c", "t", 0));
}

TEST(BatchExitCode, TheFirstFailureCounts) {
  // The code outlives a single test, so it is reset before the first check and again at the end.
  reset_batch_exit_code();
  EXPECT_EQ(batch_exit_code(), EXIT_DONE);
  note_batch_failure(EXIT_FILE_NOT_OPENED);
  note_batch_failure(EXIT_COMMAND_FAILED);
  EXPECT_EQ(batch_exit_code(), EXIT_FILE_NOT_OPENED);
  reset_batch_exit_code();
}

}  // namespace
}  // namespace zent
