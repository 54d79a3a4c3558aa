// The File commands over a planned file dialog: the Save as and Open runs, the questions
// before another program's change is overwritten or reloaded, creating a missing file, and
// the small helpers. Real files in a temporary folder; the dialog answers as planned.
#include "app/file_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/file_dialogs.h"
#include "app/file_prompts.h"
#include "app/tests/frame_helpers_support.h"
#include "core/document/document.h"
#include "core/formats/diagram_file.h"
#include "core/formats/segment_bodies.h"
#include "core/formats/text_stream.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/model/work_buffers.h"
#include "core/platform/codepage.h"
#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "core/platform/message_box.h"
#include "core/settings/settings.h"
#include "core/source/source_parser.h"
#include "editor/edit_commands.h"
#include "editor/view.h"
#include "editor/view_commands.h"
#include "render/colors.h"

namespace zent {
namespace {

namespace fs = std::filesystem;

std::string data_file(const char* name) {
  return std::string(ZENT_TEST_DATA_DIR) + "/filecmd/" + name;
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// One planned answer of the file dialog.
struct DialogAnswer {
  int ok = 0;
  std::string path;
  bool read_only = false;
  bool writable = true;
  std::string directory;  // empty: the folder of `path`
};

// What a run was given.
struct SeenRun {
  unsigned title;
  FileDialogRun run;
  bool reserve_present;
};

struct Planned {
  std::vector<DialogAnswer> answers;
  std::vector<SeenRun> runs;
  std::vector<std::string> instances;
  std::vector<std::string> notices;
  std::vector<unsigned> frame_commands;
  std::uint16_t held_keys = 0;
  bool sent_request = false;
  std::uint32_t free_kb = 0;
  std::vector<std::uint32_t> about_boxes;
  bool reserve_during_about = true;
};
Planned planned;

// The frame the commands run in: a diagram window exists for the document to be shown in.
int frame_token;
WindowRef const frame = &frame_token;

int planned_dialog(WindowRef, unsigned title, FileDialogRun* run) {
  planned.runs.push_back({title, *run, emergency_reserve != nullptr});
  if (planned.runs.size() > planned.answers.size()) return 0;
  const DialogAnswer& a = planned.answers[planned.runs.size() - 1];
  if (!a.ok) return 0;
  copy_bounded(run->path, a.path.c_str(), sizeof run->path);
  std::string dir = a.directory.empty() ? fs::path(a.path).parent_path().string() : a.directory;
  copy_bounded(run->directory, dir.c_str(), sizeof run->directory);
  run->read_only_checked = a.read_only;
  run->writable = a.writable;
  return 1;
}

class FileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    planned = Planned();
    saved_settings_ = settings;
    ASSERT_EQ(allocate_global_blocks(), 1);
    dos_file_clear_failures();
    ASSERT_EQ(alloc_editor_buffers(), 1);
    ASSERT_EQ(alloc_document_files(), 1);
    install_segment_body_manager();
    install_document_hooks();
    install_view_hooks();
    DiagramWindowHooks windows{};
    windows.has_diagram_window = [](WindowRef window) { return window == frame; };
    windows.show_tree_in_views = [](WindowRef, Construct* top) { show_tree_in_views(top); };
    set_diagram_window_hooks(windows);
    SourceParseHost parse;
    fill_document_parse_host(&parse);
    set_source_parse_host(parse);
    DocumentHost documents;
    documents.document_tree = diagram_root;
    documents.serving_sent_request = [] { return planned.sent_request; };
    fill_file_command_document_host(&documents);
    set_document_host(documents);

    FileCommandHost h;
    h.run_file_dialog = planned_dialog;
    h.start_new_instance = [](const char* path, bool read_only) {
      planned.instances.push_back(std::string(path ? path : "") + (read_only ? " ro" : ""));
      return true;
    };
    h.send_frame_command = [](WindowRef, unsigned command) { planned.frame_commands.push_back(command); };
    h.notify_addin = [](const char* path) { planned.notices.push_back(path); };
    h.free_memory_kb = [] { return planned.free_kb; };
    h.show_about_box = [](WindowRef, std::uint32_t kb) {
      planned.about_boxes.push_back(kb);
      planned.reserve_during_about = emergency_reserve != nullptr;
    };
    set_file_command_host(h);
    EditCommandPlatform keys;
    keys.held_keys = [] { return static_cast<unsigned>(planned.held_keys); };
    set_edit_command_platform(keys);

    // The start-up file moves the current directory; each test puts it back.
    saved_directory_ = fs::current_path();
    static int folder_counter = 0;
    dir_ = fs::temp_directory_path() /
           ("zent file commands " + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + std::to_string(++folder_counter));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    dir_text_ = dir_.string();
    copy_bounded(file_paths->save_dir, dir_text_.c_str(), sizeof file_paths->save_dir);
    copy_bounded(file_paths->open_dir, dir_text_.c_str(), sizeof file_paths->open_dir);
    copy_bounded(file_paths->save_pattern, "*.CPP", sizeof file_paths->save_pattern);
    copy_bounded(file_paths->open_pattern, "*.CPP", sizeof file_paths->open_pattern);
    alloc_emergency_reserve();
    new_document(frame, nullptr);
  }

  void TearDown() override {
    discard_document(frame, false);
    set_file_command_host({});
    set_edit_command_platform({});
    capture_modifier_keys(true);
    set_document_host({});
    set_source_parse_host({});
    remove_view_hooks();
    remove_segment_body_manager();
    free_document_files();
    free_editor_buffers();
    free_emergency_reserve();
    dos_file_clear_failures();
    clear_out_of_memory();
    free_global_blocks();
    settings = saved_settings_;
    std::error_code ignored;
    fs::current_path(saved_directory_, ignored);
    fs::remove_all(dir_, ignored);
  }

  // A fixture copied into the folder; its path there.
  std::string fixture(const char* name) {
    std::string to = (dir_ / name).string();
    write_bytes(to, read_bytes(data_file(name)));
    return to;
  }
  std::string at(const char* name) const { return (dir_ / name).string(); }


  // Opens the file as the document, as the Open dialog's choice would.
  // How messages name the document and a given file: relative to the Open directory (under
  // Windows its bare name; natively the full path, with '/' that no relative name cuts).
  std::string shown_document() const {
    return path_relative_to(current_file->path, file_paths->open_dir);
  }
  // How messages name a file chosen in the test folder by a dialog: relative to that folder,
  // both in the case form of document names.
  std::string shown(const char* name) const {
    std::string path = at(name);
    std::string folder = dir_text_;
    normalize_path_case(path.data());
    normalize_path_case(folder.data());
    return path_relative_to(path.c_str(), folder.c_str());
  }
  // Messages then name the document relative to its folder, as after the Open dialog.
  void open(const std::string& path, std::uint16_t flags = 0) {
    ASSERT_EQ(open_document(frame, path.c_str(), 0, flags), 1) << path;
    ASSERT_NE(current_file->time_stamp, 0u);
    std::string folder = current_file->path;
    folder.erase(folder.find_last_of("\\/"));
    copy_bounded(file_paths->open_dir, folder.c_str(), sizeof file_paths->open_dir);
  }
  // Another program writes the file: new content and a later modification time.
  void rewrite_elsewhere(const std::string& path, const std::string& bytes) {
    write_bytes(path, bytes);
    set_file_modification_time(path.c_str(), current_file->time_stamp + 10);
  }

  fs::path saved_directory_;
  fs::path dir_;
  std::string dir_text_;
  CapturedBoxes boxes_;
  Settings saved_settings_;
};

TEST_F(FileCommands, SaveAsOffersThePatternAndTakesTheChosenNameAndFolder) {
  ASSERT_EQ(current_file->path[0], '\0');
  app_state->document_modified = 1;
  const std::string target = at("new.cpp");
  planned.answers = {{1, target}};
  EXPECT_EQ(file_command(frame, CMD_SAVE_AS, 0), 1);
  ASSERT_EQ(planned.runs.size(), 1u);
  const SeenRun& seen = planned.runs[0];
  EXPECT_EQ(seen.title, 13u);
  EXPECT_EQ(seen.run.type, FILE_DIALOG_SAVE_AS);
  EXPECT_STREQ(seen.run.path, "*.CPP");  // untitled, nothing else to name it after
  EXPECT_STREQ(seen.run.directory, dir_text_.c_str());
  EXPECT_EQ(seen.run.help_id, 548u);
  EXPECT_EQ(seen.run.flags, 0x8000 | 0x0800 | 0x0002 | 0x0004);
  EXPECT_FALSE(seen.reserve_present) << "the reserve is given back while the dialog runs";
  EXPECT_NE(emergency_reserve, nullptr) << "and taken again afterwards";

  // The name is upper-cased; the file is there and the document named after it.
  std::string upper = target;
  normalize_path_case(upper.data());
  EXPECT_STREQ(current_file->path, upper.c_str());
  EXPECT_TRUE(fs::exists(upper));
  EXPECT_EQ(app_state->document_modified, 0);
  EXPECT_EQ(planned.notices.size(), 1u) << "the add-in hears of the save";
  EXPECT_STREQ(file_paths->save_pattern, "*.CPP");
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(FileCommands, SaveAsCancelledSavesNothing) {
  app_state->document_modified = 1;
  planned.answers = {{0, ""}};
  EXPECT_EQ(file_command(frame, CMD_SAVE_AS_OTHER, 0), 0);
  EXPECT_EQ(app_state->document_modified, 1);
  EXPECT_EQ(current_file->path[0], '\0');
  EXPECT_TRUE(fs::is_empty(dir_));
  EXPECT_NE(emergency_reserve, nullptr);
}

TEST_F(FileCommands, AnotherNameForgetsTheExportTarget) {
  open(fixture("OTHER.CPP"));
  struct Case {
    const char* target;
    bool export_kept;
  };
  // The same name with another extension keeps the export's own name; another name drops it.
  for (const Case& c : {Case{"OTHER.TXT", true}, Case{"RENAMED.CPP", false}}) {
    copy_bounded(export_file->path, at("OTHER.WDX").c_str(), sizeof export_file->path);
    planned.runs.clear();
    planned.answers = {{1, at(c.target)}};
    char name[260];
    ASSERT_EQ(choose_save_name(frame, nullptr, name, sizeof name), 1) << c.target;
    EXPECT_EQ(export_file->path[0] != '\0', c.export_kept) << c.target;
  }
}

TEST_F(FileCommands, ARunWithoutAPersonNeverWaitsForTheSaveAsDialog) {
  app_state->batch_save = 1;
  app_state->document_modified = 1;
  planned.answers = {{1, at("NEVER.CPP")}};
  EXPECT_EQ(file_command(frame, CMD_SAVE, 0), 0);
  EXPECT_TRUE(planned.runs.empty());
  EXPECT_FALSE(fs::exists(at("NEVER.CPP")));
  app_state->batch_save = 0;
}

TEST_F(FileCommands, SaveWithoutANameRunsSaveAs) {
  app_state->document_modified = 1;
  planned.answers = {{1, at("FIRST.CPP")}};
  EXPECT_EQ(file_command(frame, CMD_SAVE, 0), 1);
  EXPECT_EQ(planned.runs.size(), 1u);
  EXPECT_TRUE(fs::exists(at("FIRST.CPP")));
}

TEST_F(FileCommands, AWriteProtectedDocumentIsSavedUnderAnotherNameOnly) {
  const std::string path = fixture("CHANGED.CPP");
  open(path, OPEN_READ_ONLY);
  ASSERT_EQ(current_file->write_protected, 1);
  const std::string before = read_bytes(path);
  app_state->document_modified = 1;
  // Save: 20029, then Save as; choosing the protected file again asks again.
  planned.answers = {{1, current_file->path}, {1, at("COPY.CPP")}};
  EXPECT_EQ(file_command(frame, CMD_SAVE, 0), 1);
  ASSERT_EQ(boxes_.boxes.size(), 2u);
  EXPECT_NE(boxes_.boxes[0].text.find("opened with write protection"), std::string::npos);
  EXPECT_NE(boxes_.boxes[1].text.find("opened with write protection"), std::string::npos);
  EXPECT_EQ(planned.runs.size(), 2u);
  EXPECT_EQ(read_bytes(path), before);
  EXPECT_TRUE(fs::exists(at("COPY.CPP")));
}

TEST_F(FileCommands, AnotherProgramsChangeIsOverwrittenOnlyWhenTheUserAgrees) {
  const std::string path = fixture("CHANGED.CPP");
  open(path);
  app_state->document_modified = 1;
  const std::string theirs = "int theirs() { return 2; }\r\n";
  rewrite_elsewhere(path, theirs);
  const std::uint32_t stored = current_file->time_stamp;

  struct Step {
    int answer;
    int saved;
  };
  // No and Cancel keep the other program's file and the stored time: each Save asks again.
  for (const Step& step : {Step{BUTTON_NO, 0}, Step{BUTTON_CANCEL, 0}, Step{BUTTON_YES, 1}}) {
    boxes_.boxes.clear();
    boxes_.answers = {step.answer};
    EXPECT_EQ(file_command(frame, CMD_SAVE, 0), step.saved) << step.answer;
    ASSERT_EQ(boxes_.boxes.size(), 1u) << step.answer;
    EXPECT_EQ(boxes_.boxes[0].text, "File " + shown_document() + " has been changed by another application. Overwrite anyway?");
    if (!step.saved) {
      EXPECT_EQ(read_bytes(path), theirs);
      EXPECT_EQ(current_file->time_stamp, stored);
      EXPECT_EQ(app_state->document_modified, 1);
    }
  }
  EXPECT_NE(read_bytes(path), theirs);
  EXPECT_TRUE(planned.runs.empty()) << "a named document needs no dialog";
}

TEST_F(FileCommands, AnAddInsRequestNeverOverwritesAChangeOfAModifiedDocument) {
  struct Case {
    std::uint16_t modified;
    int answer;
  };
  for (const Case& c : {Case{1, BUTTON_CANCEL}, Case{0, BUTTON_YES}}) {
    const std::string path = fixture("CHANGED.CPP");
    open(path);
    app_state->document_modified = c.modified;
    rewrite_elsewhere(path, "int theirs;\r\n");
    planned.sent_request = true;
    EXPECT_EQ(check_before_overwrite(frame), c.answer) << c.modified;
    planned.sent_request = false;
  }
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(FileCommands, AChangeOnDiskIsReportedOnceAndReloadedOnYes) {
  // By the document's state, who asks and the answer: the question, and whether the
  // other program's content becomes the diagram.
  struct Case {
    std::uint16_t modified;
    bool sent_request;
    int answer;
    const char* question;  // after the file's name; null: no box
    bool reloaded;
  };
  const Case cases[] = {
      {0, false, BUTTON_YES, " has been changed. Reload file?", true},
      {0, false, BUTTON_NO, " has been changed. Reload file?", false},
      {1, false, BUTTON_YES, " has been changed. Discard current changes and reload file?", true},
      {1, false, BUTTON_NO, " has been changed. Discard current changes and reload file?", false},
      {0, true, 0, nullptr, true},
      {1, true, 0, nullptr, false},
  };
  for (const Case& c : cases) {
    const std::string path = fixture("CHANGED.CPP");
    open(path);
    const std::string theirs = read_bytes(data_file("OTHER.CPP"));
    rewrite_elsewhere(path, theirs);
    app_state->document_modified = c.modified;
    planned.sent_request = c.sent_request;
    planned.frame_commands.clear();
    boxes_.boxes.clear();
    boxes_.answers = {c.answer};
    check_changed_on_disk(frame);
    planned.sent_request = false;
    const std::string label = std::to_string(c.modified) + "/" + std::to_string(c.sent_request) +
                              "/" + std::to_string(c.answer);
    if (c.question) {
      ASSERT_EQ(boxes_.boxes.size(), 1u) << label;
      EXPECT_EQ(boxes_.boxes[0].text, "File " + shown_document() + c.question) << label;
    } else {
      EXPECT_TRUE(boxes_.boxes.empty()) << label;
    }
    // A reload reads the file again as the document (unmodified now); otherwise the diagram
    // and its changes stay.
    ASSERT_NE(diagram_root(), nullptr) << label;
    EXPECT_EQ(planned.frame_commands == std::vector<unsigned>{CMD_ESCAPE}, c.reloaded) << label;
    EXPECT_EQ(read_bytes(path), theirs) << label << ": a reload never writes";
    EXPECT_EQ(app_state->document_modified, c.reloaded ? 0 : c.modified) << label;
    EXPECT_TRUE(is_same_file(current_file->path, path.c_str())) << label;
    // Reported once: the stored time is the file's now.
    boxes_.boxes.clear();
    check_changed_on_disk(frame);
    EXPECT_TRUE(boxes_.boxes.empty()) << label;
  }
}

TEST_F(FileCommands, AnUnchangedOrUntitledDocumentAsksNothing) {
  check_changed_on_disk(frame);
  EXPECT_EQ(check_before_overwrite(frame), BUTTON_YES);
  open(fixture("CHANGED.CPP"));
  check_changed_on_disk(frame);
  EXPECT_EQ(check_before_overwrite(frame), BUTTON_YES);
  // A file that went away has no readable time: nothing is asked.
  fs::remove(at("CHANGED.CPP"));
  check_changed_on_disk(frame);
  EXPECT_EQ(check_before_overwrite(frame), BUTTON_YES);
  EXPECT_TRUE(boxes_.boxes.empty());
  EXPECT_TRUE(planned.frame_commands.empty());
}

TEST_F(FileCommands, OpenLoadsTheChosenFileAndRemembersItsFolder) {
  const std::string path = fixture("OTHER.CPP");
  app_state->document_modified = 0;
  planned.answers = {{1, path}};
  EXPECT_EQ(file_command(frame, CMD_OPEN, 0), 1);
  ASSERT_EQ(planned.runs.size(), 1u);
  EXPECT_EQ(planned.runs[0].title, 12u);
  EXPECT_EQ(planned.runs[0].run.type, FILE_DIALOG_OPEN);
  EXPECT_EQ(planned.runs[0].run.help_id, 542u);
  EXPECT_STREQ(planned.runs[0].run.index_pattern, "*.CPP");
  EXPECT_TRUE(is_same_file(current_file->path, path.c_str()));
  EXPECT_EQ(current_file->write_protected, 0);
  EXPECT_STREQ(file_paths->open_pattern, "*.CPP");
  EXPECT_EQ(planned.notices.size(), 1u);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(FileCommands, ReadOnlyOrNotWritableOpensWriteProtected) {
  struct Case {
    bool read_only;
    bool writable;
    std::uint16_t protected_;
  };
  for (const Case& c : {Case{true, true, 1}, Case{false, false, 1}, Case{false, true, 0}}) {
    const std::string path = fixture("OTHER.CPP");
    app_state->document_modified = 0;
    planned.runs.clear();
    planned.answers = {{1, path, c.read_only, c.writable}};
    EXPECT_EQ(open_file_dialog(frame, false), 1);
    EXPECT_EQ(current_file->write_protected, c.protected_) << c.read_only << c.writable;
  }
}

TEST_F(FileCommands, AMissingFileIsCreatedOnlyWhenTheUserSaysYes) {
  const std::string missing = at("MADE.CPP");
  // No: the dialog comes again (then Cancel); Yes: the file is made and is the document.
  planned.answers = {{1, missing}, {0, ""}};
  boxes_.answers = {BUTTON_NO};
  app_state->document_modified = 0;
  EXPECT_EQ(open_file_dialog(frame, false), 0);
  EXPECT_EQ(planned.runs.size(), 2u);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text,
            "File " + shown("MADE.CPP") + "\r\ndoes not exist.\r\n\r\nCreate file?");
  EXPECT_FALSE(fs::exists(missing));

  planned.runs.clear();
  planned.answers = {{1, missing}};
  boxes_.answers = {BUTTON_YES};
  EXPECT_EQ(open_file_dialog(frame, false), 1);
  EXPECT_EQ(planned.runs.size(), 1u);
  EXPECT_TRUE(fs::exists(missing));
  EXPECT_TRUE(is_same_file(current_file->path, missing.c_str()));
  EXPECT_EQ(app_state->document_modified, 0);
}

TEST_F(FileCommands, CancelPutsTheOpenFolderBack) {
  const std::string elsewhere = (dir_ / "sub").string();
  fs::create_directories(elsewhere);
  // OK on a missing file in another folder moves the Open pair there; No to creating it
  // shows the dialog again, and its Cancel brings the folder and pattern of the start back.
  const std::string before_dir = file_paths->open_dir;
  planned.answers = {{1, (dir_ / "sub" / "GONE.TXT").string(), false, true, elsewhere}, {0, ""}};
  boxes_.answers = {BUTTON_NO};
  EXPECT_EQ(open_file_dialog(frame, false), 0);
  ASSERT_EQ(planned.runs.size(), 2u);
  std::string moved = elsewhere;
  normalize_path_case(moved.data());
  EXPECT_STREQ(planned.runs[1].run.directory, moved.c_str()) << "the second run starts there";
  EXPECT_STREQ(planned.runs[1].run.index_pattern, "*.TXT");
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_STREQ(file_paths->open_dir, before_dir.c_str());
  EXPECT_STREQ(file_paths->open_pattern, "*.CPP");

  // A file chosen outside the dialog's folder leaves the Open pair as it was.
  const std::string path = fixture("OTHER.CPP");
  planned.runs.clear();
  planned.answers = {{1, path, false, true, elsewhere}};
  app_state->document_modified = 0;
  EXPECT_EQ(open_file_dialog(frame, false), 1);
  EXPECT_STREQ(file_paths->open_dir, dir_text_.c_str());
  EXPECT_STREQ(file_paths->open_pattern, "*.CPP");
}

TEST_F(FileCommands, TheOpenOptionNamesFolderAndPatternForOneDialog) {
  const std::string wanted = (dir_ / "src").string();
  std::string target = wanted + "\\*.TXT";
  app_state->open_dialog_at_start = 1;
  app_state->batch_target = pool_strdup(target.c_str());
  planned.answers = {{0, ""}};
  open_file_dialog(frame, false);
  ASSERT_EQ(planned.runs.size(), 1u);
  std::string folder = wanted;
  normalize_path_case(folder.data());  // in the case form of document names
  EXPECT_STREQ(planned.runs[0].run.directory, folder.c_str());
  EXPECT_STREQ(planned.runs[0].run.index_pattern, "*.TXT");
  EXPECT_STREQ(file_paths->save_dir, folder.c_str()) << "the matched pair follows";
  EXPECT_EQ(app_state->open_dialog_at_start, 0);
  app_state->batch_target = static_cast<char*>(free_block(app_state->batch_target));
}

TEST_F(FileCommands, CtrlOpensInASecondInstance) {
  const std::string path = fixture("OTHER.CPP");
  planned.held_keys = HELD_KEY_CTRL;
  planned.answers = {{1, path, true, true}};
  EXPECT_EQ(file_command(frame, CMD_OPEN, 0), 1);
  ASSERT_EQ(planned.instances.size(), 1u);
  std::string upper = path;
  normalize_path_case(upper.data());
  EXPECT_EQ(planned.instances[0], upper + " ro");
  EXPECT_EQ(current_file->path[0], '\0') << "this instance keeps its document";
  // From an accelerator the keys are not looked at.
  planned.instances.clear();
  app_state->document_modified = 0;
  EXPECT_EQ(file_command(frame, CMD_NEW, 1), 1);
  EXPECT_TRUE(planned.instances.empty());
  EXPECT_EQ(file_command(frame, CMD_NEW, 0), 1);
  EXPECT_EQ(planned.instances, std::vector<std::string>{""});

  // The separate-window setting: a document that is not empty stays, one that is gives way;
  // Shift keeps the current window whatever the setting says.
  const bool saved_setting = file_in_separate_window;
  file_in_separate_window = true;
  planned.held_keys = 0;
  planned.instances.clear();
  open(path);
  EXPECT_EQ(file_command(frame, CMD_NEW, 0), 1);
  EXPECT_EQ(planned.instances.size(), 1u);
  EXPECT_TRUE(is_same_file(current_file->path, path.c_str()));
  planned.held_keys = HELD_KEY_SHIFT;
  EXPECT_EQ(file_command(frame, CMD_NEW, 0), 1);
  EXPECT_EQ(planned.instances.size(), 1u);
  EXPECT_EQ(current_file->path[0], '\0') << "Shift: New in this window";
  planned.held_keys = 0;
  app_state->document_modified = 0;
  EXPECT_EQ(file_command(frame, CMD_NEW, 0), 1);
  EXPECT_EQ(planned.instances.size(), 1u) << "an empty document gives way";
  file_in_separate_window = saved_setting;
}

TEST_F(FileCommands, EnsureFileExistsClosesItsProbeAndNamesItsResult) {
  const std::string path = fixture("OTHER.CPP");
  dos_file_clear_failures();
  EnsureFileInfo info = ENSURE_NOT_OPENED;
  EXPECT_EQ(ensure_file_exists(frame, path.c_str(), true, &info), 0);
  EXPECT_EQ(info, ENSURE_EXISTS);
  EXPECT_EQ(dos_file_call_count(DOS_OP_OPEN), dos_file_call_count(DOS_OP_CLOSE));

  // Held by another program: 20650, and nothing made.
  dos_file_fail_at(DOS_OP_OPEN, 1, DOS_ERROR_SHARING_VIOLATION);
  EXPECT_EQ(ensure_file_exists(frame, path.c_str(), true, &info), 1);
  EXPECT_EQ(info, ENSURE_IN_USE);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_NE(boxes_.boxes[0].text.find("OTHER.CPP is already in use."), std::string::npos)
      << boxes_.boxes[0].text;

  // Missing, without a person to ask (an add-in's request): created at once.
  boxes_.boxes.clear();
  planned.sent_request = true;
  EXPECT_EQ(ensure_file_exists(frame, at("QUIET.CPP").c_str(), true, &info), 1);
  planned.sent_request = false;
  EXPECT_EQ(info, ENSURE_CREATED);
  EXPECT_TRUE(fs::exists(at("QUIET.CPP")));
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(FileCommands, TheCommandLineFileGetsTheDefaultExtensionAndIsCreatedOnlyOnYes) {
  copy_bounded(settings.default_extension, ".CPP", sizeof settings.default_extension);
  fixture("OTHER.CPP");
  struct Case {
    std::string name;  // empty: none given
    int answer;        // to 20200, when asked
    int opened;
    const char* document;  // the document's file afterwards; null: untitled
    bool asked;
  };
  const Case cases[] = {
      {at("OTHER"), 0, 1, "OTHER.CPP", false},   // the default extension is added
      {at("OTHER.CPP"), 0, 1, "OTHER.CPP", false},
      {at("NEW"), BUTTON_NO, 0, nullptr, true},  // not wanted: an untitled diagram
      {at("NEW"), BUTTON_YES, 1, "NEW.CPP", true},
      {"", 0, 0, nullptr, false},
      {at("") + std::string(300, 'X') + ".CPP", 0, 0, nullptr, true},  // too long: refused whole
  };
  for (const Case& c : cases) {
    boxes_.boxes.clear();
    boxes_.answers = {c.answer};
    app_state->document_modified = 0;
    const std::string label = c.name.substr(c.name.find_last_of("\\/") + 1, 12) + "/" +
                              std::to_string(c.answer);
    EXPECT_EQ(open_command_line_file(frame, c.name.c_str()), c.opened) << label;
    EXPECT_EQ(boxes_.boxes.size(), c.asked ? 1u : 0u) << label;
    ASSERT_NE(diagram_root(), nullptr) << label << ": no diagram after the start";
    if (c.document) {
      EXPECT_TRUE(is_same_file(current_file->path, at(c.document).c_str())) << label;
      EXPECT_TRUE(fs::exists(at(c.document))) << label;
    } else {
      EXPECT_EQ(current_file->path[0], '\0') << label;
    }
    if (c.answer == BUTTON_NO) EXPECT_FALSE(fs::exists(at("NEW.CPP"))) << "made without a Yes";
  }
}

TEST_F(FileCommands, AboutMeasuresMemoryBeforeTheReserveGoes) {
  planned.free_kb = 4321;
  ASSERT_NE(emergency_reserve, nullptr);
  EXPECT_EQ(file_command(frame, CMD_ABOUT, 0), 1);
  EXPECT_EQ(planned.about_boxes, std::vector<std::uint32_t>{4321});
  EXPECT_FALSE(planned.reserve_during_about);
  EXPECT_NE(emergency_reserve, nullptr);
}

TEST_F(FileCommands, ADocumentIsEmptyOnlyUntitledUnchangedAndWithoutContent) {
  app_state->document_modified = 0;
  EXPECT_EQ(is_document_empty(), 1);
  app_state->document_modified = 1;
  EXPECT_EQ(is_document_empty(), 0);
  app_state->document_modified = 0;
  open(fixture("OTHER.CPP"));
  EXPECT_EQ(is_document_empty(), 0);
}

TEST_F(FileCommands, FileNamesInMessagesAreRelativeToTheOpenFolder) {
  char buffer[260];
  copy_bounded(file_paths->open_dir, "C:\\WORK", sizeof file_paths->open_dir);
  format_file_name(buffer, sizeof buffer, "");
  EXPECT_STREQ(buffer, "(Untitled)");
  format_file_name(buffer, sizeof buffer, "C:\\WORK\\A.CPP");
  EXPECT_STREQ(buffer, "A.CPP");
  format_file_name(buffer, sizeof buffer, "D:\\OTHER\\A.CPP");
  EXPECT_STREQ(buffer, "D:\\OTHER\\A.CPP");
}

TEST_F(FileCommands, TheFoldersTheDialogsGiveBackTakeTheCaseOfTheNames) {
  // The dialog names its folder as the file system spells it; the document's name comes back
  // in the case form of all document names. Messages still name the file by its bare name.
  const std::string path = fixture("OTHER.CPP");
  app_state->document_modified = 0;
  planned.answers = {{1, path, false, true, dir_text_}};
  ASSERT_EQ(open_file_dialog(frame, false), 1);
  std::string folder = dir_text_;
  normalize_path_case(folder.data());
  EXPECT_STREQ(file_paths->open_dir, folder.c_str());
  rewrite_elsewhere(path, "int theirs;\r\n");
  boxes_.answers = {BUTTON_NO};
  check_changed_on_disk(frame);
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].text, "File " + shown_document() + " has been changed. Reload file?");
#ifdef _WIN32
  EXPECT_EQ(shown_document(), "OTHER.CPP");
#endif

  // Save as into the folder: the save folder takes the same case form.
  planned.runs.clear();
  planned.answers = {{1, at("SAVED.CPP"), false, true, dir_text_}};
  char name[260];
  ASSERT_EQ(choose_save_name(frame, nullptr, name, sizeof name), 1);
  EXPECT_STREQ(file_paths->save_dir, folder.c_str());
}

}  // namespace
}  // namespace zent
