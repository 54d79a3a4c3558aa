// The Export commands over a planned Export as dialog: the name asked once and remembered, the recent list and the exported flag, and a failure at every write, the open and the close, each of which must leave the previous .WDX file as it was.
#include "app/export_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/file_commands.h"
#include "app/file_dialogs.h"
#include "app/tests/frame_helpers_support.h"
#include "core/document/document.h"
#include "core/document/file_sharing.h"
#include "core/formats/diagram_file.h"
#include "core/formats/element_stream.h"
#include "core/formats/segment_bodies.h"
#include "core/formats/text_stream.h"
#include "core/formats/wdx_writer.h"
#include "core/model/copy_free.h"
#include "core/model/factory.h"
#include "core/model/pool.h"
#include "core/platform/dos_file.h"
#include "core/platform/helpers.h"
#include "core/platform/texts.h"
#include "core/settings/settings.h"

namespace zent {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

struct Planned {
  std::vector<std::string> answers;  // the dialog's chosen paths; "" cancels
  std::vector<FileDialogRun> runs;
  std::vector<unsigned> titles;
  std::vector<std::string> recent;
  std::vector<unsigned> statuses;
  int titles_renewed = 0;
  int busy = 0;
};
Planned planned;

int token;
WindowRef const frame = &token;

int planned_dialog(WindowRef, unsigned title, FileDialogRun* run) {
  planned.titles.push_back(title);
  planned.runs.push_back(*run);
  if (planned.runs.size() > planned.answers.size()) return 0;
  const std::string& answer = planned.answers[planned.runs.size() - 1];
  if (answer.empty()) return 0;
  copy_bounded(run->path, answer.c_str(), sizeof run->path);
  return 1;
}

const char kStamp[] = "27.12.2026 13:00";

// A diagram large enough that its file takes several writes of the stream's buffer.
Construct* sample_tree(int statements) {
  Construct* body = nullptr;
  Construct* last = nullptr;
  for (int i = 0; i < statements; ++i) {
    Construct* s = create_construct(nullptr, FACTORY_STATEMENT);
    std::string text = "value_" + std::to_string(i) + " = compute(value_" + std::to_string(i) + ");";
    char* old = get_construct_text(s);
    free_block(old);
    set_construct_text(s, pool_strdup(text.c_str()));
    s->line = static_cast<std::uint16_t>(i + 1);
    if (last) {
      last->next = s;
      s->back = last;
    } else {
      body = s;
    }
    last = s;
  }
  Construct* top = wrap_in_segment(body, true);
  return top;
}

class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    planned = Planned();
    saved_settings_ = settings;
    ASSERT_EQ(allocate_global_blocks(), 1);
    ASSERT_EQ(alloc_document_files(), 1);
    dos_file_clear_failures();
    install_segment_body_manager();
    install_document_hooks();

    DocumentHost documents;
    documents.format_time_stamp = [](std::uint32_t) { return pool_strdup(kStamp); };
    documents.push_recent_file = [](int list, const char* path) {
      planned.recent.push_back(std::to_string(list) + " " + path);
    };
    documents.show_status = [](unsigned id) { planned.statuses.push_back(id); };
    documents.restore_status = [] { planned.statuses.push_back(0); };
    documents.busy_cursor = [](bool on) { planned.busy += on ? 1 : -1; };
    set_document_host(documents);
    FileCommandHost commands;
    commands.run_file_dialog = planned_dialog;
    commands.renew_titles = [] { ++planned.titles_renewed; };
    set_file_command_host(commands);

    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("zent export " + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            std::to_string(++counter));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    copy_bounded(file_paths->export_dir, dir_.string().c_str(), sizeof file_paths->export_dir);
    copy_bounded(file_paths->export_pattern, "*.WDX", sizeof file_paths->export_pattern);
    copy_bounded(file_paths->open_dir, dir_.string().c_str(), sizeof file_paths->open_dir);
    saved_short_info_ = short_info;
    saved_last_modification_ = last_modification;
    short_info = nullptr;
    last_modification = nullptr;
    tree_ = sample_tree(400);
    ASSERT_NE(tree_, nullptr);
  }

  void TearDown() override {
    free_construct_list(nullptr, tree_);
    free_block(short_info);
    free_block(last_modification);
    short_info = saved_short_info_;
    last_modification = saved_last_modification_;
    set_file_command_host({});
    set_document_host({});
    remove_segment_body_manager();
    free_document_files();
    dos_file_clear_failures();
    clear_out_of_memory();
    free_global_blocks();
    export_aborted = false;
    write_ok = 0;
    full_disk_drive = 0;
    settings = saved_settings_;
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The chosen name as the dialog hands it back (upper-cased where case does not count).
  std::string target(const char* name) const {
    std::string path = (dir_ / name).string();
    normalize_path_case(path.data());
    return path;
  }
  // A fresh attempt at an export to `path` over a file holding `previous`: no name
  // remembered, the dialog choosing `path`, no boxes and no failures yet.
  void start_attempt(const std::string& path, const std::string& previous) {
    write_bytes(path, previous);
    std::memset(export_file, 0, sizeof *export_file);
    planned = Planned();
    planned.answers = {path};
    boxes_.boxes.clear();
    dos_file_clear_failures();
    app_state->not_exported = 1;
  }
  // What a failed export leaves: no name remembered, nothing on the recent list, the titles
  // as they were, and the document still counts as not exported.
  void expect_nothing_taken(const std::string& what) const {
    EXPECT_EQ(export_file->path[0], '\0') << what;
    EXPECT_TRUE(planned.recent.empty()) << what;
    EXPECT_EQ(planned.titles_renewed, 0) << what;
    EXPECT_EQ(app_state->not_exported, 1) << what;
  }
  // Files in the test folder, by name.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  CapturedBoxes boxes_;
  Settings saved_settings_;
  fs::path dir_;
  Construct* tree_ = nullptr;
  char* saved_short_info_ = nullptr;
  char* saved_last_modification_ = nullptr;
};

TEST_F(ExportCommand, ExportAsAsksAndExportUnderTheRememberedNameAsksNothing) {
  const std::string path = target("OUT.WDX");
  planned.answers = {path};
  app_state->not_exported = 1;
  ASSERT_EQ(export_command(frame, tree_, kExportAsCommand), 1);
  ASSERT_EQ(planned.runs.size(), 1u);
  EXPECT_EQ(planned.titles[0], static_cast<unsigned>(IDS_EXPORT_AS_DIALOG_TITLE));
  EXPECT_EQ(planned.runs[0].type, FILE_DIALOG_EXPORT_AS);
  EXPECT_STREQ(planned.runs[0].directory, file_paths->export_dir);
  EXPECT_STREQ(planned.runs[0].pattern, "*.WDX");
  EXPECT_NE(planned.runs[0].flags & 0x0002, 0) << "the dialog asks before it replaces a file";
  EXPECT_NE(planned.runs[0].flags & 0x0800, 0) << "the path must exist";
  const std::string first = read_bytes(path);
  EXPECT_EQ(first.rfind(std::string("Zentavir=JAV V6.0 ") + kStamp + "\r\n", 0), 0u) << first.substr(0, 200);
  EXPECT_NE(first.find("Line=value_399 = compute(value_399);\r\n"), std::string::npos);
  EXPECT_STREQ(export_file->path, path.c_str());
  EXPECT_EQ(planned.recent, std::vector<std::string>{"0 " + path});
  EXPECT_EQ(planned.titles_renewed, 1);
  EXPECT_EQ(app_state->not_exported, 0);
  EXPECT_EQ(planned.statuses, (std::vector<unsigned>{IDS_STATUS_EXPORTING, 0}));
  EXPECT_EQ(planned.busy, 0);

  // The second time under the remembered name: no dialog, the new content, the first export
  // kept as the backup.
  short_info = pool_strdup("changed");
  app_state->not_exported = 1;
  ASSERT_EQ(export_command(frame, tree_, kExportCommand), 1);
  EXPECT_EQ(planned.runs.size(), 1u);
  EXPECT_NE(read_bytes(path).find("Line=changed\r\n"), std::string::npos);
  EXPECT_EQ(files(), (std::vector<std::string>{"OUT.WDX", "OUT.~WD"}));
  EXPECT_EQ(read_bytes(dir_ / "OUT.~WD"), first);
  EXPECT_EQ(planned.titles_renewed, 2);
  EXPECT_EQ(app_state->not_exported, 0);
  EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(ExportCommand, ExportWithoutARememberedNameAsksAndCancelChangesNothing) {
  write_bytes(dir_ / "OLD.WDX", "old");
  planned.answers = {""};
  EXPECT_EQ(export_command(frame, tree_, kExportCommand), 0);
  EXPECT_EQ(planned.runs.size(), 1u);
  EXPECT_EQ(export_file->path[0], '\0');
  EXPECT_EQ(files(), std::vector<std::string>{"OLD.WDX"});
  EXPECT_TRUE(planned.recent.empty());
}

TEST_F(ExportCommand, LastModificationTextShowsTheExportTime) {
  last_modification = pool_strdup("01.01.1990 10:00");
  planned.answers = {target("STAMP.WDX")};
  ASSERT_EQ(export_command(frame, tree_, kExportAsCommand), 1);
  ASSERT_NE(last_modification, nullptr);
  EXPECT_STREQ(last_modification, kStamp);
}

// Each step of an export that fails leaves the previous file as it was, with no backup name
// left behind, and the name is not remembered.
TEST_F(ExportCommand, FailureAtEveryWriteLeavesThePreviousFile) {
  const std::string path = target("KEEP.WDX");
  const std::string previous = "Zentavir=JAV V6.0 01.01.1990 10:00\r\nthe previous export\r\n";
  // How many writes a whole export takes.
  write_bytes(path, previous);
  planned.answers = {path};
  dos_file_clear_failures();
  ASSERT_EQ(export_command(frame, tree_, kExportAsCommand), 1);
  const std::uint32_t writes = dos_file_call_count(DOS_OP_WRITE);
  ASSERT_GE(writes, 3u) << "the sample must take several writes";

  for (std::uint32_t n = 1; n <= writes; ++n) {
    start_attempt(path, previous);
    dos_file_fail_at(DOS_OP_WRITE, n, DOS_ERROR_DISK_FULL, true);
    EXPECT_EQ(export_command(frame, tree_, kExportAsCommand), 0) << "write " << n;
    dos_file_clear_failures();
    EXPECT_EQ(read_bytes(path), previous) << "write " << n;
    EXPECT_EQ(files(), std::vector<std::string>{"KEEP.WDX"}) << "write " << n;
    expect_nothing_taken("write " + std::to_string(n));
    EXPECT_NE(full_disk_drive, 0) << "the dispatcher reports the full disk, write " << n;
    full_disk_drive = 0;
  }
}

TEST_F(ExportCommand, FailedOpenOrCloseLeavesThePreviousFile) {
  const std::string path = target("KEEP.WDX");
  const std::string previous = "the previous export\r\n";
  struct Case {
    const char* name;
    DosFileOp op;
    bool message;  // 20045 names the file
  } cases[] = {{"open after the backup", DOS_OP_OPEN, true}, {"close", DOS_OP_CLOSE, false}};
  for (const Case& c : cases) {
    start_attempt(path, previous);
    // The backup's own open comes first; the failure hits the stream's open or close.
    if (c.op == DOS_OP_OPEN)
      dos_file_fail_at(DOS_OP_OPEN, 2, DOS_ERROR_ACCESS_DENIED);
    else
      dos_file_fail_at(DOS_OP_CLOSE, 2, DOS_ERROR_DISK_FULL, true);
    EXPECT_EQ(export_command(frame, tree_, kExportAsCommand), 0) << c.name;
    dos_file_clear_failures();
    EXPECT_EQ(read_bytes(path), previous) << c.name;
    EXPECT_EQ(files(), std::vector<std::string>{"KEEP.WDX"}) << c.name;
    expect_nothing_taken(c.name);
    if (c.message) {
      ASSERT_EQ(boxes_.boxes.size(), 1u) << c.name;
      EXPECT_NE(boxes_.boxes[0].text.find("KEEP.WDX"), std::string::npos) << boxes_.boxes[0].text << " / " << path;
    }
    full_disk_drive = 0;
  }
}

// The document kept open on the file being replaced is closed for the backup; whatever the
// export's outcome, it holds its file again afterwards (the new export after success, the
// previous one after a failure), write-protected by nobody.
TEST_F(ExportCommand, DocumentKeptOpenOnTheTargetHoldsItAgainAfterTheExport) {
  const std::string path = target("OPEN.WDX");
  const std::string previous = "Zentavir=JAV V6.0 01.01.1990 10:00\r\nthe document's own file\r\n";
  struct Case {
    const char* name;
    bool fail_write;
    int result;
  } cases[] = {{"successful export", false, 1}, {"failed write", true, 0}};
  for (const Case& c : cases) {
    start_attempt(path, previous);
    ASSERT_EQ(open_document_file(frame, current_file, path.c_str(), 0), 1) << c.name;
    ASSERT_NE(current_file->stream, nullptr) << c.name;
    if (c.fail_write) dos_file_fail_at(DOS_OP_WRITE, 1, DOS_ERROR_DISK_FULL, true);
    EXPECT_EQ(export_command(frame, tree_, kExportAsCommand), c.result) << c.name;
    dos_file_clear_failures();
    full_disk_drive = 0;

    EXPECT_EQ(current_file->closed_for_now, 0) << c.name;
    EXPECT_EQ(current_file->write_protected, 0) << c.name;
    EXPECT_TRUE(is_same_file(current_file->path, path.c_str())) << c.name << ": " << current_file->path;
    ASSERT_NE(current_file->stream, nullptr) << c.name << ": the document's file was left closed";
    // The stream the record holds reads the file now under the name.
    char head[40] = "";
    ASSERT_EQ(stream_seek(current_file->stream, 0), 0) << c.name;
    const int n = stream_read(current_file->stream, head, static_cast<int>(sizeof head - 1));
    ASSERT_GT(n, 0) << c.name;
    const std::string expected = c.fail_write ? previous : read_bytes(path);
    EXPECT_EQ(std::string(head, static_cast<std::size_t>(n)), expected.substr(0, static_cast<std::size_t>(n))) << c.name;
    if (!c.fail_write) {
      EXPECT_NE(read_bytes(path), previous) << c.name;
    }
    EXPECT_TRUE(boxes_.boxes.empty()) << c.name << ": " << boxes_.boxes.front().text;
    stream_close(current_file->stream);
    std::memset(current_file, 0, sizeof *current_file);
  }
}

TEST_F(ExportCommand, FailedExportOfANewNameLeavesNoHalfWrittenFile) {
  const std::string path = target("NEW.WDX");
  planned.answers = {path};
  app_state->not_exported = 1;
  dos_file_fail_at(DOS_OP_WRITE, 2, DOS_ERROR_DISK_FULL, true);
  EXPECT_EQ(export_command(frame, tree_, kExportAsCommand), 0);
  dos_file_clear_failures();
  EXPECT_TRUE(files().empty());
  expect_nothing_taken("new name");
}

TEST_F(ExportCommand, BodyThatCannotBeLoadedFailsAndRestoresThePreviousFile) {
  const std::string path = target("BODY.WDX");
  write_bytes(path, "previous");
  // A segment whose body lies on file at a record no segment file holds.
  Construct* lost = wrap_in_segment(nullptr, false);
  ASSERT_NE(lost, nullptr);
  free_construct_list(nullptr, segment_body(lost));
  segment_info(lost)->body = nullptr;
  set_segment_flags(lost, SEGMENT_BODY_ON_FILE);
  segment_info(lost)->record_offset = 4321;
  Construct* last = last_in_list(segment_body(tree_));
  last->next = lost;
  lost->back = last;
  planned.answers = {path};
  app_state->not_exported = 1;
  EXPECT_EQ(export_command(frame, tree_, kExportAsCommand), 0);
  EXPECT_EQ(read_bytes(path), "previous");
  EXPECT_EQ(files(), std::vector<std::string>{"BODY.WDX"});
  expect_nothing_taken("body not loaded");
}

TEST_F(ExportCommand, AbortedExportIsAFailure) {
  const std::string path = target("ABORT.WDX");
  write_bytes(path, "previous");
  planned.answers = {path};
  // The flag is cleared before the write; whoever stops the export sets it while it runs.
  DocumentHost documents = document_host();
  documents.show_status = [](unsigned) { export_aborted = true; };
  set_document_host(documents);
  app_state->not_exported = 1;
  EXPECT_EQ(export_command(frame, tree_, kExportAsCommand), 0);
  EXPECT_EQ(read_bytes(path), "previous");
  expect_nothing_taken("aborted");
}

}  // namespace
}  // namespace zent
